// What the polyline does not do yet: each block goes to the source file it is named for.
#include "geometry/polycurves/Polyline.h"

namespace KOVA {

// ==== Polyline.cpp ====

// ==== end Polyline.cpp ====


}  // namespace KOVA
