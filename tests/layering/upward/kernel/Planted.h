// Planted for the layer check: the numerics may not know the geometry classes.
#pragma once
#include "framework/Unknown.h"
#include "geometry/core/Point.h"
