/*
 * Answers the relational predicates on two geometries. Each predicate clears the result, checks
 * that the spatial references agree, settles empty operands itself and passes what is left to a
 * kernel looked up in the pair table by operation and operand types. Touches and Crosses first try
 * to decide by the boxes alone, and Contains refuses a second operand of higher dimension before
 * anything else. The general relation given as text bypasses the table: it simplifies both
 * operands and asks the shape library. Answers travel twice, in the result and as S_OK or S_FALSE,
 * so SUCCEEDED alone does not mean that a relation holds.
 */
#include "geometry/operators/RelationalDispatch.h"

#include <optional>

#include "framework/Messages.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "geometry/core/QDXWrap.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/operators/DispatchCommon.h"
#include "geometry/operators/ForgivingSimplify.h"
#include "kernel/Vector.h"
#include "vexa/iids.h"

namespace KOVA {

namespace {

using namespace PairDispatch;

// The status repeats the answer: true gives VARIANT_TRUE with S_OK, false gives VARIANT_FALSE with
// S_FALSE, and both count as success.
HRESULT Answer(bool holds, VARIANT_BOOL* result) {
  *result = holds ? VARIANT_TRUE : VARIANT_FALSE;
  return holds ? S_OK : S_FALSE;
}

bool Pre81() { return GetGlobals()->pre81Compatibility != VARIANT_FALSE; }

HRESULT Unsupported() {
  return s_Error(c_source, L"vexa.hlp", E_INVALIDARG, c_msgUnsupportedPair, 0, IID_IRelationalOperatorImpl);
}

// In the plane a multipatch is related by its XY footprint, a new polygon held for the call.
// A footprint that cannot be made fails the request: the multipatch's own failure.
HRESULT Footprint(IGeometry*& g, int& type, ComPtr<IGeometry>& held) {
  // Other types pass through untouched. For a multipatch both g and type are replaced, and g is
  // then only borrowed from held, which the caller must keep alive as long as it uses g.
  if (type != kovaGeometryMultiPatch) return S_OK;
  ComPtr<ITransform3D> projection;
  HRESULT hr = projection.QueryFrom(g);
  if (SUCCEEDED(hr)) hr = projection->ProjectToPlane(nullptr, nullptr, nullptr, held.Address());
  if (FAILED(hr)) return hr;
  if (!held) return E_FAIL;
  g = held.Get();
  type = kovaGeometryPolygon;
  return S_OK;
}

// The table's answer for the key; a key without a row is unsupported, answered with S_FALSE
// while Pre81Compatibility is on where the operation allows it. A multipatch's footprint is a
// new geometry: its facts are its own, read by the kernel.
HRESULT Dispatch(PairOperation op, PairOperand& pa, PairOperand& pb, int ta, int tb, bool is3D, bool pre81Shortcut,
                 VARIANT_BOOL* result) {
  IGeometry* a = pa.Geometry();
  IGeometry* b = pb.Geometry();
  ComPtr<IGeometry> footprintA, footprintB;
  if (!is3D) {
    // This must precede the key below, since it changes ta and tb: in the plane a multipatch and a
    // point are looked up as polygon and point. In 3D the multipatch keeps its own type and needs
    // its own row.
    HRESULT hr = Footprint(a, ta, footprintA);
    if (SUCCEEDED(hr)) hr = Footprint(b, tb, footprintB);
    if (FAILED(hr)) return hr;
  }
  const PairRow* row = g_FindPairRow(op, is3D, PairTableKey(ta, tb));
  if (!row) return pre81Shortcut && Pre81() ? S_FALSE : Unsupported();
  PairAnswer answer;
  // The facts held by an operand describe the original geometry. Once a footprint has taken its
  // place they no longer fit, so null is passed for that side.
  HRESULT hr = CallRow(*row, a, b, is3D, IID_IRelationalOperatorImpl, answer, footprintA ? nullptr : pa.Facts(),
                       footprintB ? nullptr : pb.Facts());
  return FAILED(hr) ? hr : Answer(answer.holds, result);
}

// Null pointers: E_POINTER, no record; the result cleared first.
bool Null(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) {
  // A null result must be caught before the write below; with a valid one the caller finds
  // VARIANT_FALSE even when an operand is null.
  if (!result) return true;
  *result = VARIANT_FALSE;
  return !a || !b;
}

// Uses the box already among the operand's facts where it has its own, and computes it from the
// geometry otherwise.
WKSEnvelope BoxOfOperand(PairOperand& g) { return g.Own() ? g.Facts()->box : BoxOf(g.Geometry()); }

// The envelope short-cut of Touches and Crosses: a's box grown by the tolerance in force misses
// b's box.
bool BoxesApart(PairOperand& a, PairOperand& b) {
  // Call this with the tolerance scope already open, because the growth is read from the tolerance
  // in force. Only a's box grows, by the full tolerance: with 0.5 and a ending at x = 10, a box of
  // b starting at 10.3 still goes to the kernel, while one starting at 10.6 is apart.
  WKSEnvelope x = BoxOfOperand(a);
  const double t = Vector2D::ToleranceOrZero();
  WKS::Expand(x, t, t);
  return !WKS::Intersects(x, BoxOfOperand(b));
}

}  // namespace

HRESULT RelationalDispatch::s_BasicDisjoint(IGeometry* a, IGeometry* b, VARIANT_BOOL* result, bool is3D) {
  if (Null(a, b, result)) return E_POINTER;
  return vxGuardStatic(c_source, IID_IRelationalOperatorImpl, [&]() -> HRESULT {
    PairOperand pa(a, is3D), pb(b, is3D);
    const int ta = pa.Type(), tb = pb.Type();
    ISpatialReference* common = nullptr;
    if (!g_PairReferencesAreEqual(pa, pb, &common)) return VX_E_SPATIAL_REFERENCES_DIFFER;
    ToleranceScope scope(common, pa, pb);
    // An empty operand shares no point with anything, so the pair is disjoint. Differing spatial
    // references are reported first, even for empty operands.
    if (pa.IsEmpty() || pb.IsEmpty()) return Answer(true, result);
    return Dispatch(PairOperation::Disjoint, pa, pb, ta, tb, is3D, false, result);
  });
}

HRESULT RelationalDispatch::s_Contains(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) {
  if (Null(a, b, result)) return E_POINTER;
  return vxGuardStatic(c_source, IID_IRelationalOperatorImpl, [&]() -> HRESULT {
    kovaGeometryDimension da = kovaGeometry0Dimension, db = kovaGeometry0Dimension;
    a->get_Dimension(&da);
    b->get_Dimension(&db);
    // A polygon (2) cannot lie in a polyline (1), so such a request is an error, or S_FALSE while
    // Pre81Compatibility is on. This comes before the spatial references are compared, so it wins
    // when both are wrong.
    if (static_cast<LONG>(db) > static_cast<LONG>(da))
      return Pre81() ? S_FALSE
                     : s_Error(c_source, L"vexa.hlp", E_INVALIDARG, c_msgHigherDimension, 0,
                               IID_IRelationalOperatorImpl);
    PairOperand pa(a, false), pb(b, false);
    ISpatialReference* common = nullptr;
    if (!g_PairReferencesAreEqual(pa, pb, &common)) return VX_E_SPATIAL_REFERENCES_DIFFER;
    ToleranceScope scope(common, pa, pb);
    // The order decides the case of two empty operands: an empty a contains nothing, not even an
    // empty b, while a non-empty a contains an empty b.
    if (pa.IsEmpty()) return S_FALSE;
    if (pb.IsEmpty()) return Answer(true, result);
    const int ta = pa.Type();
    return Dispatch(PairOperation::Contains, pa, pb, ta, pb.Type(), false, false, result);
  });
}

HRESULT RelationalDispatch::s_Within(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) {
  // Swapping the operands also swaps the dimension rule: here it is a that may not have the higher
  // dimension.
  return s_Contains(b, a, result);
}

HRESULT RelationalDispatch::s_Touches(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) {
  if (Null(a, b, result)) return E_POINTER;
  return vxGuardStatic(c_source, IID_IRelationalOperatorImpl, [&]() -> HRESULT {
    PairOperand pa(a, false), pb(b, false);
    // Emptiness is tested before the spatial references here, so an empty operand gives S_FALSE
    // even when the references differ; Overlaps and Crosses report the difference first.
    if (pa.IsEmpty() || pb.IsEmpty()) return S_FALSE;
    if (!g_PairReferencesAreEqual(pa, pb, nullptr)) return VX_E_SPATIAL_REFERENCES_DIFFER;
    ToleranceScope scope(a, b, false, 0, false);
    if (BoxesApart(pa, pb)) return S_OK;  // false, but answered: the boxes alone decide
    const int ta = pa.Type();
    return Dispatch(PairOperation::Touches, pa, pb, ta, pb.Type(), false, true, result);
  });
}

HRESULT RelationalDispatch::s_Overlaps(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) {
  if (Null(a, b, result)) return E_POINTER;
  return vxGuardStatic(c_source, IID_IRelationalOperatorImpl, [&]() -> HRESULT {
    PairOperand pa(a, false), pb(b, false);
    if (!g_PairReferencesAreEqual(pa, pb, nullptr)) return VX_E_SPATIAL_REFERENCES_DIFFER;
    if (pa.IsEmpty() || pb.IsEmpty()) return S_FALSE;
    // No box test comes first as in Touches and Crosses, so operands far apart are also left to
    // the kernel.
    const int ta = pa.Type();
    return Dispatch(PairOperation::Overlaps, pa, pb, ta, pb.Type(), false, true, result);
  });
}

HRESULT RelationalDispatch::s_Crosses(IGeometry* a, IGeometry* b, VARIANT_BOOL* result) {
  if (Null(a, b, result)) return E_POINTER;
  return vxGuardStatic(c_source, IID_IRelationalOperatorImpl, [&]() -> HRESULT {
    PairOperand pa(a, false), pb(b, false);
    if (!g_PairReferencesAreEqual(pa, pb, nullptr)) return VX_E_SPATIAL_REFERENCES_DIFFER;
    if (pa.IsEmpty() || pb.IsEmpty()) return S_FALSE;
    ToleranceScope scope(a, b, false, 0, false);
    // The same test as in Touches, but here boxes that lie apart are answered with S_FALSE. The
    // scope above must be open by now, as the test reads its tolerance.
    if (BoxesApart(pa, pb)) return S_FALSE;
    const int ta = pa.Type();
    return Dispatch(PairOperation::Crosses, pa, pb, ta, pb.Type(), false, true, result);
  });
}

HRESULT RelationalDispatch::s_Relation(IGeometry* a, IGeometry* b, BSTR relation, VARIANT_BOOL* result) {
  if (Null(a, b, result)) return E_POINTER;
  return vxGuardStatic(c_source, IID_IRelationalOperatorImpl, [&]() -> HRESULT {
    ComPtr<ISpatialReference> common;
    if (!g_SpatialReferencesAreEqual(a, b, common.Address(), false, false)) return VX_E_SPATIAL_REFERENCES_DIFFER;
    // The types accepted for this operation. The check follows the footprints, so a multipatch is
    // admitted as a polygon, while an envelope, for example, is refused as unsupported.
    auto readable = [](int t) {
      return t == kovaGeometryPoint || t == kovaGeometryMultipoint || t == kovaGeometryPolyline ||
             t == kovaGeometryPolygon;
    };
    int ta = TypeOf(a), tb = TypeOf(b);
    ComPtr<IGeometry> footprintA, footprintB;
    HRESULT hr = Footprint(a, ta, footprintA);
    if (SUCCEEDED(hr)) hr = Footprint(b, tb, footprintB);
    if (FAILED(hr)) return hr;
    if (!readable(ta) || !readable(tb)) return Unsupported();
    // The shape library relates simple, straight operands: copies of the caller's where needed.
    ComPtr<IGeometry> sa, sb;
    // Both operands are simplified before the library sees either, and sa and sb hold the results
    // until it has answered.
    hr = g_SimplifyNoFail(a, true, sa.Address());
    if (SUCCEEDED(hr)) hr = g_SimplifyNoFail(b, true, sb.Address());
    if (FAILED(hr)) return hr;
    short holds = VARIANT_FALSE;
    // The relation text is passed on as given. Holds is read only when the status is 0; any other
    // status is mapped to an HRESULT and recorded, and the result stays VARIANT_FALSE.
    const int status = g_DelegateGeneralRelationOpToQDX(sa.Get(), sb.Get(), relation, common.Get(), &holds);
    if (status != 0)
      return s_Error(c_source, L"vexa.hlp", g_ErrorQDXToOB(status), static_cast<unsigned short>(0), 0,
                     IID_IRelationalOperatorImpl);
    return Answer(holds != VARIANT_FALSE, result);
  });
}

}  // namespace KOVA
