// Segment enumerators over a shape representation: its segments exist only as consecutive
// points of the buffer plus a curve record for each segment that is not straight, so each
// delivery fills the representation's flyweight segment of the needed kind.
#pragma once

#include "geometry/polycurves/ShapePolyBase.h"
#include "vexa/enumerators.h"

namespace KOVA {

// A new enumerator over all segments of owner, part by part, with its one reference; it keeps
// the geometry that aggregates owner alive. Recycling: a segment delivered earlier changes when
// a later one of its kind is delivered.
HRESULT NewShapeEnumSegment(ShapePolyBase* owner, IEnumSegment** out);

}  // namespace KOVA
