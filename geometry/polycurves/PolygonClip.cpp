// The polygon's clipping family: every form runs through QueryClippedDenseEx, which cuts the
// rings against the window without the topology engine (EditPolyBase::ClipRingsToWindow).
#include "geometry/polycurves/Polygon.h"

#include <cmath>
#include <optional>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "kernel/Vector.h"

namespace KOVA {

// Crossings that do not alternate along the window come from a polygon that is not simple:
// it is simplified and clipped once more.
HRESULT Polygon::QueryClippedDenseEx(IEnvelope* clipper, double densifyDistance, short forDisplay, IGeometry* result,
                                     short) {
  HRESULT hr = ClipDenseOnce(clipper, densifyDistance, forDisplay != 0, result);
  if (hr != E_FAIL) return hr;
  if (FAILED(hr = static_cast<ITopologicalOperator5*>(this)->Simplify())) return hr;
  return ClipDenseOnce(clipper, densifyDistance, forDisplay != 0, result);
}

HRESULT Polygon::ClipDenseOnce(IEnvelope* clipper, double densifyDistance, bool forDisplay, IGeometry* result) {
  if (!clipper || !result) return E_POINTER;
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    WKSEnvelope window = WKS::EmptyEnvelope();
    VARIANT_BOOL empty = VARIANT_TRUE;
    if (clipper->get_IsEmpty(&empty) != S_OK) clipper->QueryWKSCoords(&window);
    IGeometry* self = static_cast<IGeometry5*>(this);
    ComPtr<IGeometry> clipGeometry;
    clipGeometry.QueryFrom(clipper);
    LONG awareness = 0;
    m_rep->get_AttributeAwareness(&awareness);
    const bool carriesZ = !forDisplay && (awareness & kovaAttrZ);
    const bool carriesM = !forDisplay && (awareness & kovaAttrM);
    std::optional<AttributeToleranceScope> attributes;
    if (carriesZ || carriesM) {
      const LONG bits = AttributeToleranceScope::s_GetAware(clipGeometry.Get(), self) & (kovaAttrZ | kovaAttrM);
      attributes.emplace(bits, self, false);
      attributes->SetByGeometries(attributes->Mask(), clipGeometry.Get(), self, false);
    }
    ToleranceScope xy(clipGeometry.Get(), self, forDisplay, 0, false);
    double zDefault = 0.0;
    if (carriesZ) {
      ComPtr<IEnvelope> box;
      if (SUCCEEDED(get_Envelope(box.Address())) && box) box->get_ZMin(&zDefault);
    }
    double t = Vector2D::RawTolerance();
    if (!WKS::IsEmpty(window) &&
        (forDisplay || std::fmin(WKS::Width(window), WKS::Height(window)) * 0.1 < t || std::isnan(t))) {
      xy.SetByEnvelope(window);
      t = Vector2D::RawTolerance();
    }
    ComPtr<IGeometryCollection> parts;
    HRESULT hr = QueryClippedIni(window, result, parts.Address());
    if (hr != S_FALSE) return hr;
    // The rings' segments as copies of their own: the source is only read, and the result may
    // take them over.
    std::vector<std::vector<ComPtr<ISegment>>> rings;
    ComPtr<IEnumSegment> segments;
    if (FAILED(hr = get_EnumSegments(segments.Address()))) return hr;
    for (;;) {
      _kovaSegmentInfo info{};
      if (segments->NextEx(&info) != S_OK || !info.segment) break;
      ComPtr<ISegment> segment;
      segment.Attach(info.segment);
      while (rings.size() <= static_cast<size_t>(info.partIndex)) rings.emplace_back();
      ComPtr<IClone> source, copy;
      ComPtr<ISegment> own;
      if (FAILED(hr = source.QueryFrom(segment.Get())) || FAILED(hr = source->Clone(copy.Address())) ||
          FAILED(hr = own.QueryFrom(copy.Get())))
        return hr;
      rings[static_cast<size_t>(info.partIndex)].push_back(own);
    }
    ComPtr<ISpatialReference> sr;
    m_rep->get_SpatialReference(sr.Address());
    hr = EditPolyBase::ClipRingsToWindow(rings, clipper, t, densifyDistance, carriesZ || carriesM, sr.Get(),
                                         awareness, parts.Get());
    if (hr == E_FAIL) return hr;
    if (hr == c_hrKernelFailure) {
      result->SetEmpty();
      return Error(c_hrKernelFailure, c_msgKernelFailure, 0, IID_ITopologicalOperator);
    }
    if (FAILED(hr)) return hr;
    if (carriesZ) {
      ComPtr<IZ2> z;
      if (SUCCEEDED(z.QueryFrom(result))) {
        ErrorRecordScope keep;
        hr = z->CalculateNonSimpleZs();
        if (hr == c_hrNoZToFill) hr = z->SetConstantZ(zDefault);
        if (FAILED(keep.Finish(hr))) return hr;
      }
    }
    ComPtr<ITopologicalOperator2> simple;
    if (SUCCEEDED(simple.QueryFrom(result))) simple->put_IsKnownSimple(VARIANT_TRUE);
    return S_OK;
  });
}

// Not offered by polygons.
HRESULT Polygon::ClipEx(IEnvelope*, short) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IPolygon); }

}  // namespace KOVA
