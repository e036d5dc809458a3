// Planted for the layer check: the polycurve core stands below every COM class.
#pragma once
#include "geometry/polycurves/core/CoreTypes.h"
#include "kernel/Vector.h"
#include "vexa/platform/wintypes.h"
#include "vexa/wks.h"
#include "framework/Unknown.h"
#include "geometry/core/Wrapped.h"
#include "geometry/segments/Line.h"
#include "../PathBase.h"
#include "vexa/geometry.h"

// IUnknown named in a comment is no violation; held in code it is.
struct Planted {
  IUnknown* held;
};
