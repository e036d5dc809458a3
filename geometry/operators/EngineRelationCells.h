// The pair table's cells that the topology engine answers: the relations of polylines and
// polygons (envelopes read as polygons), reached through the engine's roads. Each takes the
// operands in the caller's order and asks the engine its own question.
#pragma once

#include "geometry/operators/PairTable.h"

namespace KOVA::EngineRelationCells {

HRESULT Touches(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);
// a contains b: the engine is asked whether b lies within a.
HRESULT Contains(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);
HRESULT Overlaps(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);
HRESULT Crosses(IGeometry* a, IGeometry* b, bool is3D, PairAnswer& answer);

}  // namespace KOVA::EngineRelationCells
