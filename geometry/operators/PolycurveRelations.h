// Polylines and polygons against one another, envelopes and lines, without the topology
// engine: the disjoint kernels of the pair table (PairKernels.h) and the polygon's
// classification of another polycurve that the horizon clipping of projected coordinate
// systems decides by. All run on the operands' boundary records (PolycurveBoundary.h), cheapest
// test first: the boxes grown by the XY tolerance, one vertex of each part against a polygon (its
// rightmost), then the segment pairs that can meet inside the common box.
#pragma once

#include <cstdint>

#include "vexa/geometry.h"

namespace KOVA {

enum class PoPbRelation : int32_t {
  Disjoint = 0,         // no boundary segments meet and no part of either lies in the other
  Meets = 1,            // the boundaries meet, or some parts start inside and some outside
  ContainsSecond = 2,   // the polygon contains the second operand
  SecondContains = 3,   // the second operand is a polygon that contains the first
};

// The relation of a polygon and a polyline or polygon under the tolerance in force, else the
// pair's (the scope closes on every way out). A failure is a segment read's (E_INVALIDARG for
// another maker's curve) or an intersection that could not be decided (E_FAIL); the relation is
// then Meets. Exceptions of the curve kernels pass, the scope closing.
HRESULT g_RelationPoPb(IGeometry* polygon, IGeometry* polycurve, PoPbRelation* relation);

}  // namespace KOVA
