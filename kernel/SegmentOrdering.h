// The order of two line segments across a sweep position, the Y of a line at an X, the turn
// direction at a vertex and the tests on point sets (both sides, deviation, convex position,
// the origin shift and common-scale test of the transformation fits). The operations are
// static members of KOVA::Vector2D (declared in Vector.h) and live in SegmentOrdering.cpp.
// They work on plain WKSPoint records; the per-segment-type ordering functions of the
// segment-pair dispatch are built on CompareYMonotonicSegments by the segment classes.
#pragma once

#include "kernel/Vector.h"
