// What the polyline does not do yet: each block goes to the source file it is named for.
#include "geometry/polycurves/Polyline.h"

namespace KOVA {

// ==== Polyline.cpp ====

HRESULT Polyline::ImportFromKOVAShapeEx(LONG, LONG*, BYTE*) { return PendingAnswer(this, IID_IKOVAShape2); }
// ==== end Polyline.cpp ====


}  // namespace KOVA
