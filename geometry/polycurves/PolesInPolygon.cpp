// The poles of a projected system inside a polygon's rings: the containment test it asks is the
// polycurves', so this static of the projection planning lives here, beside its one user (the
// polycurves' projection), rather than in geometry/core with the others.
#include <new>

#include "geometry/core/Point.h"
#include "geometry/core/ProjectionOperators.h"
#include "geometry/polycurves/Containment.h"
#include "obcore/wks.h"

namespace KOVA {

HRESULT GeometryEnvironmentStatics::s_PolesInPolygon(IGeometry* polygon, IProjectedCoordinateSystem4* pcs,
                                                     int* byLocation, int* byGeometry) {
  int location = 0, geometry = 0;
  WKSEnvelope extent = WKS::EmptyEnvelope();
  ComPtr<IGeometry3> g3;
  ComPtr<IGeometryCollection> rings;
  LONG ringCount = 0;
  if (polygon && pcs && SUCCEEDED(g3.QueryFrom(polygon)) && SUCCEEDED(g3->QueryWKSEnvelope(&extent)) &&
      !WKS::IsEmpty(extent) && SUCCEEDED(rings.QueryFrom(polygon)) && SUCCEEDED(rings->get_GeometryCount(&ringCount))) {
    ComPtr<ISpatialReference> sr;
    polygon->get_SpatialReference(sr.Address());
    g_CollectPoles(
        pcs, extent,
        [&](const WKSPoint& pole) {
          auto* point = new (std::nothrow) Point(pole, sr.Get());
          if (!point) return false;
          ComPtr<IGeometry> held;
          held.Attach(static_cast<IPoint*>(point));
          bool inside = false;
          try {
            for (LONG r = 0; r < ringCount && !inside; ++r) inside = g_ContainsPoPt(polygon, held.Get(), r);
          } catch (...) {
            inside = false;  // a walk that cannot allocate finds nothing
          }
          return inside;
        },
        location, geometry);
  }
  if (byLocation) *byLocation = location;
  if (byGeometry) *byGeometry = geometry;
  return S_OK;
}

}  // namespace KOVA
