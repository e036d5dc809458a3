/*
 * Answers four relations by putting each to the topology engine through Ask, which turns the
 * engine's VARIANT_BOOL into the answer's flag.
 */
#include "geometry/operators/EngineRelationCells.h"

#include "framework/Messages.h"
#include "framework/Unknown.h"
#include "geometry/core/EngineRoads.h"
#include "geometry/operators/DispatchCommon.h"
#include "vexa/iids.h"

namespace KOVA::EngineRelationCells {

namespace {

// The engine's relate options.
enum : LONG { c_touches = 20, c_within = 21, c_overlaps = 23, c_crosses = 26 };

// Without an engine the answer is E_NOTIMPL with a record. On any failure answer.holds is left
// untouched.
HRESULT Ask(LONG option, IGeometry* a, IGeometry* b, PairAnswer& answer) {
  ITopologyEngineOperations* roads = g_EngineOperations();
  if (!roads)
    return s_Error(PairDispatch::c_source, L"vexa.hlp", E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0,
                   IID_IRelationalOperatorImpl);
  VARIANT_BOOL holds = VARIANT_FALSE;
  const HRESULT hr = roads->Relation(option, a, b, IID_IRelationalOperatorImpl, &holds);
  if (FAILED(hr)) return hr;  // the run's record tells why
  // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE.
  answer.holds = holds != VARIANT_FALSE;
  return S_OK;
}

}  // namespace

HRESULT Touches(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) { return Ask(c_touches, a, b, answer); }
// The operands are swapped: for a polygon a and a line b inside it, the engine is asked whether
// the line is within the polygon.
HRESULT Contains(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) { return Ask(c_within, b, a, answer); }
HRESULT Overlaps(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) { return Ask(c_overlaps, a, b, answer); }
HRESULT Crosses(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) { return Ask(c_crosses, a, b, answer); }

}  // namespace KOVA::EngineRelationCells
