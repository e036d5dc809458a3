// Planted for the layer check: the formats stand below the geometry classes.
#pragma once
#include "geometry/formats/ShapeBuffer.h"
#include "../core/Point.h"
