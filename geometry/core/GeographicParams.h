// The geographic parameters of a coordinate system, as every projection and longitude
// operation of the geometries reads them.
#pragma once

#include "vexa/platform/windows.h"

namespace KOVA {

// The half turn and angle tolerance of a coordinate system's geographic system (its own, or a
// projected system's); false when it has none or answers no positive finite half turn. Either
// out-pointer may be null; a tolerance that is not a finite non-negative number comes back 0.
bool g_GetGCSParams(IUnknown* coordinateSystem, double* halfTurn, double* tolerance);

}  // namespace KOVA
