// The polygon's clipping family: every form runs through QueryClippedDenseEx, which cuts the
// rings against the window without the topology engine (rings of lines and curve records as
// records, ClipLineRingsToWindow; any other through its segments,
// EditPolyBase::ClipRingsToWindow).
#include "geometry/polycurves/Polygon.h"

#include <cmath>
#include <optional>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/ClipViews.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/Ring.h"
#include "geometry/polycurves/core/Clip.h"
#include "geometry/segments/Line.h"
#include "kernel/Vector.h"

namespace KOVA {

namespace {

// Rings of lines and curve records, with their attributes, are cut as values and the result's
// rings written as records: no object a segment, and one for a curve only where the window may
// cut it. S_FALSE when the polygon holds other segments, or its cuts would take their attribute
// tolerances from each segment, for its segments to be cut.
HRESULT ClipLineRings(PolycurveRepresentation& rep, LONG awareness, IEnvelope* clipper, const WKSEnvelope& window,
                      double t, double densify, ISpatialReference* sr, IGeometryCollection* result) {
  PolyCore::ShapeView shape;
  std::vector<PolyCore::PartView> views;
  std::vector<PolyCore::SpecialView> held;
  PolyCore::PolyView poly;
  PolyCore::AttributeTolerances cut;
  if (!LineCutTolerances(sr, awareness, cut) || !LineViews(rep, awareness, shape, views, held, poly, true))
    return S_FALSE;
  std::vector<PolyCore::PartStore> rings;
  const auto lineCrossings = [](const WKSPoint& a, const WKSPoint& b, const WKSPoint& p) {
    LONG count = 0;
    Line::HorizontalCrossing(a, b, p, &count);
    return static_cast<int32_t>(count);
  };
  RecordClipCurves curves(sr, awareness, clipper, false);
  switch (PolyCore::ClipLineRingsToWindow(poly, window, t, densify, Line::c_MaxPieces, cut, lineCrossings, rings,
                                          &curves)) {
    case PolyCore::RingClip::NotSimple:
      return E_FAIL;
    case PolyCore::RingClip::Failed:
      return VX_E_KERNEL_FAILURE;
    case PolyCore::RingClip::NoRecord:
      return S_FALSE;
    case PolyCore::RingClip::Done:
      break;
  }
  return DeliverStores<Ring, IRing2>(rings, sr, awareness, result);
}

}  // namespace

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
    LONG awareness = 0;
    m_rep->get_AttributeAwareness(&awareness);
    const bool carriesZ = !forDisplay && (awareness & kovaAttrZ);
    const bool carriesM = !forDisplay && (awareness & kovaAttrM);
    std::optional<AttributeToleranceScope> attributes;
    std::optional<ToleranceScope> xy;
    const double t = BeginClipTolerances(clipper, window, forDisplay, carriesZ || carriesM, attributes, xy);
    double zDefault = 0.0;
    if (carriesZ) {
      ComPtr<IEnvelope> box;
      if (SUCCEEDED(get_Envelope(box.Address())) && box) box->get_ZMin(&zDefault);
    }
    ComPtr<IGeometryCollection> parts;
    HRESULT hr = QueryClippedIni(window, result, parts.Address());
    if (hr != S_FALSE) return hr;
    ComPtr<ISpatialReference> sr;
    m_rep->get_SpatialReference(sr.Address());
    hr = ClipLineRings(*m_rep, awareness, clipper, window, t, densifyDistance, sr.Get(), parts.Get());
    ComPtr<IEnumSegment> segments;
    if (hr == S_FALSE && SUCCEEDED(hr = get_EnumSegments(segments.Address())))
      hr = EditPolyBase::ClipRingsToWindow(segments.Get(), clipper, t, densifyDistance, carriesZ || carriesM, sr.Get(),
                                         awareness, parts.Get());
    if (hr == E_FAIL) return hr;
    if (hr == VX_E_KERNEL_FAILURE) {
      result->SetEmpty();
      return Error(VX_E_KERNEL_FAILURE, c_msgKernelFailure, 0, IID_ITopologicalOperator);
    }
    if (FAILED(hr)) return hr;
    if (carriesZ) {
      ComPtr<IZ2> z;
      if (SUCCEEDED(z.QueryFrom(result))) {
        ErrorRecordScope keep;
        hr = z->CalculateNonSimpleZs();
        if (hr == VX_E_NO_Z_TO_FILL) hr = z->SetConstantZ(zDefault);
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
