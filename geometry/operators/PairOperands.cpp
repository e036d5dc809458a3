/*
 * Turns operands handed in as IGeometry into plain values for the pair kernels, querying each
 * object for the interface it needs. Point and planar box reads use the dispatcher's facts when
 * these suffice, otherwise the object itself. Their failures show only as NaN coordinates or an
 * empty box, while a segment read returns an HRESULT.
 */
#include "geometry/operators/PairOperands.h"

#include "framework/Unknown.h"
#include "vexa/envelope.h"
#include "vexa/segments.h"

namespace KOVA {

WKSPointZ g_ReadPairPoint(IGeometry* point, bool z) {
  WKSPointZ p{c_WKSNaN, c_WKSNaN, c_WKSNaN};
  ComPtr<IPoint> face;
  if (FAILED(face.QueryFrom(point))) return p;
  // An empty point's QueryCoords fails and leaves NaN, which no test accepts.
  if (FAILED(face->QueryCoords(&p.X, &p.Y))) p.X = p.Y = c_WKSNaN;
  if (z && FAILED(face->get_Z(&p.Z))) p.Z = c_WKSNaN;
  return p;
}

WKSPointZ g_ReadPairPoint(IGeometry* point, bool z, const PairFacts* facts) {
  facts = g_FactsOf(facts, point);
  // Facts lacking a requested Z are dropped whole, so X, Y and Z come from one source.
  if (!facts || !facts->hasPoint || (z && !facts->hasPointZ)) return g_ReadPairPoint(point, z);
  return {facts->point.X, facts->point.Y, z ? facts->point.Z : c_WKSNaN};
}

WKSEnvelopeZ g_ReadPairEnvelope(IGeometry* envelope, bool z) {
  WKSEnvelopeZ e = WKS::EmptyEnvelopeZ();
  ComPtr<IEnvelope2> face;
  if (FAILED(face.QueryFrom(envelope))) return e;
  WKSEnvelope box = WKS::EmptyEnvelope();
  if (FAILED(face->QueryWKSCoords(&box))) return e;
  e.XMin = box.XMin;
  e.YMin = box.YMin;
  e.XMax = box.XMax;
  e.YMax = box.YMax;
  if (z && FAILED(face->QueryZCoords(&e.ZMin, &e.ZMax))) e.ZMin = e.ZMax = c_WKSNaN;
  return e;
}

WKSEnvelope g_ReadPairEnvelopeXY(IGeometry* envelope, const PairFacts* facts) {
  facts = g_FactsOf(facts, envelope);
  if (facts && facts->type == kovaGeometryEnvelope) return facts->box;
  return XYOf(g_ReadPairEnvelope(envelope, false));
}

HRESULT g_ReadPairSegment(IGeometry* segment, bool z, PairSegment& out) {
  ComPtr<ISegment> face;
  if (FAILED(face.QueryFrom(segment))) return E_INVALIDARG;
  kovaGeometryType type = kovaGeometryNull;
  HRESULT hr = face->get_GeometryType(&type);
  if (FAILED(hr)) return hr;
  // A row without a kernel answers E_NOTIMPL, so an unreadable segment is reported as E_INVALIDARG
  // instead; other failures pass through.
  if (FAILED(hr = g_ReadSegmentOperand(face.Get(), type, out.value))) return hr == E_NOTIMPL ? E_INVALIDARG : hr;
  if (z) {
    ComPtr<ISegmentZ> zs;
    // Missing Zs still end in S_OK with both NaN, so a 3D caller must check g_IsZAware itself, as
    // DistancePtSeg does through RequireZ.
    if (FAILED(zs.QueryFrom(segment)) || FAILED(zs->GetZs(&out.fromZ, &out.toZ))) out.fromZ = out.toZ = c_WKSNaN;
  }
  return S_OK;
}

bool g_IsZAware(IGeometry* g) {
  ComPtr<IZAware> aware;
  VARIANT_BOOL on = VARIANT_FALSE;
  // Where IZAware exists its answer is final: a failed call counts as false and the attributes are
  // not tried.
  if (SUCCEEDED(aware.QueryFrom(g))) return SUCCEEDED(aware->get_ZAware(&on)) && on != VARIANT_FALSE;
  // Segments say it through their attribute awareness.
  ComPtr<IAttributeAwareness> attributes;
  LONG mask = 0;
  return SUCCEEDED(attributes.QueryFrom(g)) && SUCCEEDED(attributes->get_AttributeAwareness(&mask)) &&
         (mask & kovaAttrZ) != 0;
}

}  // namespace KOVA
