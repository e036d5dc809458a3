// The operands of the relation-string test as the shape library takes them: simple, and for a
// polyline or polygon with curves, straight. The caller's geometry is never changed: what
// needs work is a copy.
#pragma once

#include "vexa/geometry.h"

namespace KOVA {

// One reference for the caller in *out: the geometry itself when it is known simple (or offers
// no topological operator, so nothing can be done) and has no curves to replace, else a
// simplified clone, its curves replaced by chords within 1e-8 when densifyCurves is set.
// The simplification's own answer is not examined (a geometry it cannot mend is related as it
// is); a clone that cannot be made is a failure (E_POINTER for a null argument).
HRESULT g_SimplifyNoFail(IGeometry* geometry, bool densifyCurves, IGeometry** out);

}  // namespace KOVA
