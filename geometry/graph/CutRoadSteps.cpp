/*
 * Reads what a cut needs from its inputs through COM queries, builds the polyline or polygon that
 * holds its result, and prepares integrated copies for a second run. Nothing is kept between
 * calls, so the caller carries the spatial reference and awareness from the inputs to the output
 * functions itself. Both output functions go through one template and differ only in the classes
 * they name. Failures come back as zero, false or an HRESULT.
 */
#include "geometry/graph/CutRoadSteps.h"

#include <cfenv>

#include "geometry/core/EngineRoads.h"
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
  // The signed count is checked before the cast, since -1 would otherwise turn into a huge size_t.
  return count > 0 ? static_cast<size_t>(count) : 0;
}

LONG g_CutAwareness(IGeometry* g) {
  ComPtr<IAttributeAwareness> aware;
  LONG awareness = 0;
  // A getter that fails may still have written its argument, so the value is set back to 0.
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
  // From here two empty inputs succeed with an empty extent; a failure further up returns with the
  // caller's extent unwritten.
  extent = WKS::EmptyEnvelope();
  if (SUCCEEDED(mine->get_IsEmpty(&empty)) && !empty)
    hr = mine->QueryCoords(&extent.XMin, &extent.YMin, &extent.XMax, &extent.YMax);
  return hr;
}

namespace {

// Once the collection holds the new object, every early return releases that reference. The
// geometry is handed to the caller before it is filled, so after a failure it may be set yet
// incomplete, and only the HRESULT tells.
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
  // This also replaces a rounding mode the calling thread had set, not just the exception flags.
  std::fesetenv(FE_DFL_ENV);
}

namespace {

// A copy of g to integrate: a polyline or polygon cloned, a path cloned into a polyline of its
// spatial reference and awareness.
bool CopyForIntegration(IGeometry* g, ComPtr<IGeometry>& copy) {
  ComPtr<IClone> source, cloned;
  if (FAILED(source.QueryFrom(g)) || FAILED(source->Clone(cloned.Address()))) return false;
  kovaGeometryType type = kovaGeometryNull;
  // The result needs no check: if the type stays null, the tests below refuse it like any other
  // unsupported type.
  g->get_GeometryType(&type);
  if (type == kovaGeometryPolyline || type == kovaGeometryPolygon) return SUCCEEDED(copy.QueryFrom(cloned.Get()));
  if (type != kovaGeometryPath) return false;
  ComPtr<ISpatialReference> sr;
  g->get_SpatialReference(sr.Address());
  ComPtr<IGeometry> part;
  if (FAILED(part.QueryFrom(cloned.Get()))) return false;
  auto* polyline = new Polyline(static_cast<IUnknown*>(nullptr));
  ComPtr<IGeometryCollection> parts;
  parts.Attach(static_cast<IGeometryCollection*>(polyline));
  ComPtr<IAttributeAwareness> aware;
  if (const LONG awareness = g_CutAwareness(g); awareness && SUCCEEDED(aware.QueryFrom(parts.Get())))
    aware->put_AttributeAwareness(awareness);
  if (FAILED(parts->AddGeometry(part.Get(), nullptr, nullptr)) || FAILED(copy.QueryFrom(parts.Get()))) return false;
  // The reference comes from the source path, because the new polyline starts without it.
  copy->putref_SpatialReference(sr.Get());
  return true;
}

}  // namespace

bool g_CutIntegrateCopies(ComPtr<IGeometry>& a, ComPtr<IGeometry>& b, const WKSEnvelope&) {
  ITopologyEngineOperations* roads = g_EngineOperations();
  if (!roads) return false;
  ComPtr<IGeometry> copies[2];
  if (!CopyForIntegration(a.Get(), copies[0]) || !CopyForIntegration(b.Get(), copies[1])) return false;
  IGeometry* both[] = {copies[0].Get(), copies[1].Get()};
  if (FAILED(roads->Integrate(2, both, 0, nullptr, VARIANT_TRUE, IID_ITopologicalOperator))) return false;
  // The inputs are replaced only now, so a failed copy or integration leaves both pointers as they
  // were, never one old and one new.
  a = copies[0];
  b = copies[1];
  return true;
}

}  // namespace KOVA
