/*
 * Runs an operation on two segment interfaces by reducing them to plain values and handing those
 * to the kernel their types select. Control goes from the two reported types to a table key, then
 * to the kernel, and only then to the operands' values, so a pair without a kernel is turned down
 * before any value is read. Kernels write points into a local buffer, and the caller's point
 * objects are filled after success. Nothing is kept between calls except the tolerance in force,
 * which the first intersection variant opens a scope for and the second expects to be set.
 */
#include "geometry/segments/SegmentPairDispatch.h"

#include "framework/ResultCodes.h"
#include "framework/Unknown.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentGeneric.h"
#include "geometry/segments/TurnDirection.h"

namespace KOVA {

namespace {

// True for a segment that reports itself empty.
bool IsEmpty(ISegment* segment) {
  VARIANT_BOOL empty = VARIANT_FALSE;
  // The answer is the return code alone: the flag is required by the signature but not read, so
  // S_FALSE and a failure both count as not empty.
  return segment->get_IsEmpty(&empty) == S_OK;
}

HRESULT TypeOf(ISegment* segment, kovaGeometryType& type) {
  type = kovaGeometryNull;
  return segment->get_GeometryType(&type);
}

// The two operands of a key, read after the key was found in the table.
HRESULT ReadPair(ISegment* a, kovaGeometryType ta, ISegment* b, kovaGeometryType tb, SegmentOperand& oa,
                 SegmentOperand& ob) {
  HRESULT hr = g_ReadSegmentOperand(a, ta, oa);
  return FAILED(hr) ? hr : g_ReadSegmentOperand(b, tb, ob);
}

// The shared body of both intersection variants, from the table lookup on.
HRESULT Intersect(ISegment* a, kovaSegmentExtension extA, ISegment* b, kovaSegmentExtension extB, short* count,
                  IPoint** points, double* ratiosA, double* ratiosB, LONG* flags, bool* overlap) {
  kovaGeometryType ta, tb;
  HRESULT hr = TypeOf(a, ta);
  if (SUCCEEDED(hr)) hr = TypeOf(b, tb);
  if (FAILED(hr)) return hr;
  // A key outside the table comes back as an entry with a null kernel, which is what the next line
  // tests.
  const PairEntry entry = g_IntersectionEntry(PairKey(ta, tb));
  if (!entry.kernel) return E_NOTIMPL;
  SegmentOperand oa, ob;
  if (FAILED(hr = ReadPair(a, ta, b, tb, oa, ob))) return hr;

  // Only the points are buffered. Ratios, flags and the overlap bit go straight from the kernel
  // into the caller's memory, and a null points array tells the kernel to leave the points out.
  WKSPoint found[c_SegmentPairRoom];
  short n = 0;
  PairIntersection out{&n, points ? found : nullptr, ratiosA, ratiosB, flags, overlap};
  try {
    if (oa.ref.kind == SegKind::Elliptic || ob.ref.kind == SegKind::Elliptic) {
      // The elliptic pairs' own scope: the spatial reference of the kernel's first operand,
      // else the pair's extent.
      ComPtr<ISpatialReference> sr;
      (entry.mirrored ? b : a)->get_SpatialReference(sr.Address());
      ToleranceScope scope(sr.Get(), g_PairMagnitude(oa.ref, ob.ref), false, 0);
      hr = g_IntersectByEntry(entry, oa.ref, extA, ob.ref, extB, out);
    } else {
      // The other pairs open no scope here and run under whatever tolerance the caller has in
      // force.
      hr = g_IntersectByEntry(entry, oa.ref, extA, ob.ref, extB, out);
    }
  } catch (...) {
    return E_FAIL;
  }
  // The room code is internal to the pair kernels, so it is translated before the general failure
  // test could pass it on.
  if (hr == c_PairRoomExceeded) return E_FAIL;
  if (FAILED(hr)) return hr;
  // S_FALSE is not a failure, so a pair that does not meet also gets here: count becomes 0, the
  // loop does nothing and S_FALSE is returned.
  if (count) *count = n;
  if (points)
    for (short i = 0; i < n; ++i)
      if (points[i]) points[i]->PutCoords(found[i].X, found[i].Y);
  return hr;
}

}  // namespace

Segment* g_ReadOwnSegment(IUnknown* segment, SegmentOperand& operand) {
  IKOVASegmentImpl* own = nullptr;
  if (!segment || FAILED(segment->QueryInterface(IID_IKOVASegmentImpl, reinterpret_cast<void**>(&own))) || !own)
    return nullptr;
  own->Release();  // the caller's reference keeps the object
  if (auto* line = dynamic_cast<Line*>(own)) {
    // The line's ends are copied into the operand and the reference points at that copy. A
    // SegmentOperand must therefore stay where it was filled: a copy of it would still refer to
    // the ends of the original.
    operand.ends = {line->From(), line->To()};
    operand.ref = {SegKind::Line, &operand.ends};
    return line;
  }
  // A curve is viewed in place, not copied, so the view holds only while the object lives and its
  // value is left alone.
  const auto curve = [&operand](auto* object, SegKind kind) -> Segment* {
    operand.ref = {kind, &object->Value()};
    return object;
  };
  if (auto* arc = dynamic_cast<Arc*>(own)) return curve(arc, SegKind::Arc);
  if (auto* bezier = dynamic_cast<BezierCurve*>(own)) return curve(bezier, SegKind::Bezier);
  if (auto* elliptic = dynamic_cast<EllipticArc*>(own)) return curve(elliptic, SegKind::Elliptic);
  return nullptr;
}

HRESULT g_ReadSegmentOperand(ISegment* segment, kovaGeometryType type, SegmentOperand& operand) {
  // A curve must be one of ours, of the type it reports; a line of another maker is read
  // through its interfaces.
  const SegKind kinds[] = {SegKind::Line, SegKind::Arc, SegKind::Bezier, SegKind::Elliptic};
  // The type code becomes an index into kinds: type 15 gives k = 2, a Bezier curve. Types below or
  // above the four give a k outside 0 to 3 and are refused before the array is indexed.
  const int k = static_cast<int>(type) - c_LineTypeCode;
  if (k < 0 || k > 3) return E_NOTIMPL;
  // Both halves matter: an object of ours whose class differs from the type it reported was
  // matched to a kernel for the wrong kind, and must not reach it. For a reported line the reading
  // below then replaces whatever was put in the operand.
  if (g_ReadOwnSegment(segment, operand) && operand.ref.kind == kinds[k]) return S_OK;
  if (kinds[k] != SegKind::Line) return E_INVALIDARG;
  HRESULT hr = segment->QueryWKSFromPoint(&operand.ends.from);
  if (SUCCEEDED(hr)) hr = segment->QueryWKSToPoint(&operand.ends.to);
  if (FAILED(hr)) return hr;
  operand.ref = {SegKind::Line, &operand.ends};
  return S_OK;
}

HRESULT SegmentPairDispatch::s_IntersectSegments(ISegment* a, kovaSegmentExtension extA, ISegment* b,
                                                 kovaSegmentExtension extB, short* count, IPoint** points,
                                                 double* ratiosA, double* ratiosB, LONG* flags) {
  if (IsEmpty(a) || IsEmpty(b)) {
    if (count) *count = 0;
    if (flags) *flags = 0;
    return S_OK;
  }
  try {
    ToleranceScope scope(static_cast<IGeometry*>(a), static_cast<IGeometry*>(b), false, 0, false);
    // This variant has no output for the overlap bit, so the kernel's answer goes to a local and
    // is dropped.
    bool overlap = false;
    return Intersect(a, extA, b, extB, count, points, ratiosA, ratiosB, flags, &overlap);
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT SegmentPairDispatch::s_IntersectSegments2(ISegment* a, kovaSegmentExtension extA, ISegment* b,
                                                  kovaSegmentExtension extB, short* count, IPoint** points,
                                                  double* ratiosA, double* ratiosB, LONG* flags, bool* overlap) {
  return Intersect(a, extA, b, extB, count, points, ratiosA, ratiosB, flags, overlap);
}

HRESULT SegmentPairDispatch::s_OrderSegmentsYMonotonic(ITopologicalSegment* a, ITopologicalSegment* b,
                                                       SegmentOrderEnum* order) {
  if (!order) return E_POINTER;
  kovaGeometryType ta, tb;
  HRESULT hr = TypeOf(a, ta);
  if (SUCCEEDED(hr)) hr = TypeOf(b, tb);
  if (FAILED(hr)) return hr;
  const OrderKernel kernel = g_OrderKernel(PairKey(ta, tb));
  if (!kernel) return E_NOTIMPL;
  SegmentOperand oa, ob;
  if (FAILED(hr = ReadPair(a, ta, b, tb, oa, ob))) return hr;
  *order = kernel(oa.ref, ob.ref);
  return S_OK;
}

HRESULT SegmentPairDispatch::s_ReturnTurnDirection(ISegment* a, ISegment* b, LONG* direction) {
  return g_ReturnTurnDirection(a, b, direction, nullptr);
}

}  // namespace KOVA
