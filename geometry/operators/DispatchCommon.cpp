/*
 * Reads type, emptiness and box from a geometry, and runs a pair-table row's kernel with its
 * operands in the order that the row wants.
 */
#include "geometry/operators/DispatchCommon.h"

#include "framework/Messages.h"
#include "framework/Unknown.h"
#include "obcore/wks.h"
#include "vexa/envelope.h"

namespace KOVA::PairDispatch {

int TypeOf(IGeometry* g) {
  kovaGeometryType type = kovaGeometryNull;
  if (FAILED(g->get_GeometryType(&type))) return 0;
  return static_cast<int>(type);
}

// The return code carries the answer: only S_OK means empty, so a failed call counts as not empty.
bool IsEmpty(IGeometry* g) {
  VARIANT_BOOL empty = VARIANT_FALSE;
  return g->get_IsEmpty(&empty) == S_OK;
}

WKSEnvelope BoxOf(IGeometry* g) {
  WKSEnvelope box = WKS::EmptyEnvelope();
  ComPtr<IGeometry3> face;
  if (SUCCEEDED(face.QueryFrom(g))) {
    if (FAILED(face->QueryWKSEnvelope(&box))) box = WKS::EmptyEnvelope();
    return box;
  }
  // Without IGeometry3 the box comes from the envelope object; if none is given, the empty box set
  // at the start stands.
  ComPtr<IEnvelope> envelope;
  if (SUCCEEDED(g->get_Envelope(envelope.Address())) && envelope && FAILED(envelope->QueryWKSCoords(&box)))
    box = WKS::EmptyEnvelope();
  return box;
}

HRESULT CallRow(const PairRow& row, IGeometry* a, IGeometry* b, bool is3D, REFIID iid, PairAnswer& answer,
                const PairFacts* factsA, const PairFacts* factsB) {
  // The row's own kernel goes first, and its engine is used only when there is none.
  const PairTableKernel kernel = row.kernel ? row.kernel : row.engine;
  if (!kernel) return s_Error(c_source, L"vexa.hlp", E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, iid);
  IGeometry* first = row.swapped ? b : a;
  IGeometry* second = row.swapped ? a : b;
  // The facts swap along with the geometries, so answer.first always describes the kernel's first
  // operand.
  answer.first = row.swapped ? factsB : factsA;
  answer.second = row.swapped ? factsA : factsB;
  const HRESULT hr = vxGuardStatic(c_source, iid, [&]() -> HRESULT { return kernel(first, second, is3D, answer); });
  // The kernels' own refusals carry no record: another maker's curve, whose value is not read,
  // and an intersection that could not be decided.
  if (hr == E_INVALIDARG) return s_Error(c_source, L"vexa.hlp", hr, VX_MSG_MISSING_INTERFACE, 0, iid);
  if (hr == E_FAIL) return s_ErrorText(c_source, L"vexa.hlp", hr, c_internalFailureText, 0, iid);
  return hr;
}

}  // namespace KOVA::PairDispatch
