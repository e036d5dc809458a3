// The elliptic arc's projection: the similarity through its projected control points. It lives
// beside the point-array projection it calls: segments/ cannot include operators/.
#include "geometry/operators/ProjectionOperators.h"
#include "geometry/segments/EllipticArc.h"
#include "vexa/iids.h"

namespace KOVA {

HRESULT EllipticArc::Project(ISpatialReference*) { return PendingAnswer(this, IID_IGeometry); }

}  // namespace KOVA
