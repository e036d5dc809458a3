// Line against line, envelope and triangle: the intersection of two lines with end snapping
// and extensions, the merging of duplicate intersection points that every curve kernel applies
// before it answers, distances and disjointness, clipping, and the crossings of a line with an
// envelope's boundary measured along that boundary. The operations are static members of
// KOVA::Vector2D (declared in Vector.h) and live in LineIntersection.cpp.
#pragma once

#include "kernel/Vector.h"
