// The set operations of polylines and polygons (and, for the intersection, envelopes, rings,
// paths and segments), which the topology engine answers. Operators lie below the engine's
// bridge and reach it only through the thread's engine roads (EngineRoads.h); without them (a
// layer's unit test) every cell answers E_NOTIMPL with its record.
#pragma once

#include "vexa/enumerators.h"
#include "vexa/geometry.h"

namespace KOVA::SetKernels {

// The engine's cells (PairOverlayKernel, PairTable.h), operands in the caller's order; only the
// intersection reads the dimension. A failed overlay run is VX_E_KERNEL_FAILURE with nothing
// handed out (E_NOTIMPL and E_OUTOFMEMORY pass as they are). The polygons' union and symmetric
// difference give a new polygon, their failures the engine's mapped status with its record;
// the polylines' union is their paths joined and planarized.
HRESULT OverlayIntersect(IGeometry* a, IGeometry* b, kovaGeometryDimension dimension, IGeometry** result);
HRESULT OverlayDifference(IGeometry* a, IGeometry* b, kovaGeometryDimension dimension, IGeometry** result);
HRESULT OverlaySymmetricDifference(IGeometry* a, IGeometry* b, kovaGeometryDimension dimension, IGeometry** result);
HRESULT UnionPoPo(IGeometry* a, IGeometry* b, kovaGeometryDimension dimension, IGeometry** result);
HRESULT UnionPlPl(IGeometry* a, IGeometry* b, kovaGeometryDimension dimension, IGeometry** result);
HRESULT SymmetricDifferencePoPo(IGeometry* a, IGeometry* b, kovaGeometryDimension dimension, IGeometry** result);

// The target (emptied) becomes the union of the members. Polygons: through the engine, the
// members read before the target changes (it may be one of them). Polylines: every member's
// paths appended, then planarized; the target takes the first member's spatial reference and
// awareness. A member of another kind refuses the call (E_INVALIDARG with a record).
HRESULT ConstructUnionPo(IGeometry* target, IEnumGeometry* members);
HRESULT ConstructUnionPl(IGeometry* target, IEnumGeometry* members);

}  // namespace KOVA::SetKernels
