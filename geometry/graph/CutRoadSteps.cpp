#include "geometry/graph/CutRoadSteps.h"

#include <cfenv>

#include "geometry/core/Envelope.h"
#include "geometry/polycurves/ClipViews.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/Ring.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"

namespace KOVA {

size_t g_CutSegmentCount(IGeometry* g) {
  ComPtr<ISegmentCollection> segments;
  LONG count = 0;
  if (SUCCEEDED(segments.QueryFrom(g))) segments->get_SegmentCount(&count);
  return count > 0 ? static_cast<size_t>(count) : 0;
}

LONG g_CutAwareness(IGeometry* g) {
  ComPtr<IAttributeAwareness> aware;
  LONG awareness = 0;
  if (SUCCEEDED(aware.QueryFrom(g)) && FAILED(aware->get_AttributeAwareness(&awareness))) awareness = 0;
  return awareness & PolyCore::c_AwareAll;
}

HRESULT g_CutExtent(IGeometry* a, IGeometry* b, WKSEnvelope& extent) {
  ComPtr<IEnvelope> mine, theirs;
  mine.Attach(static_cast<IEnvelope*>(new Envelope(static_cast<IUnknown*>(nullptr))));
  theirs.Attach(static_cast<IEnvelope*>(new Envelope(static_cast<IUnknown*>(nullptr))));
  HRESULT hr = a->QueryEnvelope(mine.Get());
  if (SUCCEEDED(hr)) hr = b->QueryEnvelope(theirs.Get());
  if (SUCCEEDED(hr)) hr = mine->Union(theirs.Get());
  if (FAILED(hr)) return hr;
  VARIANT_BOOL empty = VARIANT_TRUE;
  extent = WKS::EmptyEnvelope();
  if (SUCCEEDED(mine->get_IsEmpty(&empty)) && !empty)
    hr = mine->QueryCoords(&extent.XMin, &extent.YMin, &extent.XMax, &extent.YMax);
  return hr;
}

namespace {

template <class Poly, class Part, class Face>
HRESULT Make(GraphOutput& parts, ISpatialReference* sr, LONG awareness, ComPtr<IGeometry>& made) {
  auto* poly = new Poly(static_cast<IUnknown*>(nullptr));
  ComPtr<IGeometryCollection> collection;
  collection.Attach(static_cast<IGeometryCollection*>(poly));
  HRESULT hr = made.QueryFrom(collection.Get());
  if (FAILED(hr)) return hr;
  if (sr && FAILED(hr = made->putref_SpatialReference(sr))) return hr;
  ComPtr<IAttributeAwareness> aware;
  if (awareness && SUCCEEDED(aware.QueryFrom(made.Get())) && FAILED(hr = aware->put_AttributeAwareness(awareness)))
    return hr;
  return DeliverStores<Part, Face>(parts.Parts(), sr, awareness, collection.Get());
}

}  // namespace

HRESULT g_CutPolyline(GraphOutput& parts, ISpatialReference* sr, LONG awareness, ComPtr<IGeometry>& made) {
  return Make<Polyline, Path, IPath>(parts, sr, awareness, made);
}

HRESULT g_CutPolygon(GraphOutput& parts, ISpatialReference* sr, LONG awareness, ComPtr<IGeometry>& made) {
  return Make<Polygon, Ring, IRing2>(parts, sr, awareness, made);
}

void g_CutResetFloatingPoint() noexcept {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetenv(FE_DFL_ENV);
}

bool g_CutIntegrateCopies(ComPtr<IGeometry>&, ComPtr<IGeometry>&, const WKSEnvelope&) { return false; }

}  // namespace KOVA
