// The projected image of an envelope as a list of boxes handed out in a bag: the projection's
// boxes (one or two per ring of the image), merged where a merge wastes little area and stays
// within the target's extent.
#include <cfloat>
#include <cmath>
#include <vector>

#include "geometry/core/Envelope.h"
#include "obcore/wks.h"
#include "vexa/bag.h"
#include "vexa/clsid.h"
#include "vexa/coordsys.h"
#include "vexa/geotransformation.h"
#include "vexa/spatialref.h"

namespace KOVA {

namespace {

double Area(const WKSEnvelope& e) { return (e.XMax - e.XMin) * (e.YMax - e.YMin); }

// The target's extent as an area bound: its domain, or its horizon where that is smaller.
double AreaLimit(ISpatialReference* sr) {
  double limit = DBL_MAX;
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  if (SUCCEEDED(sr->GetDomain(&x0, &x1, &y0, &y1)) && std::isfinite((x1 - x0) * (y1 - y0))) limit = (x1 - x0) * (y1 - y0);
  WKSEnvelope horizon = WKS::EmptyEnvelope();
  bool have = false;
  ComPtr<IProjectedCoordinateSystem4> pcs;
  ComPtr<IGeographicCoordinateSystem2> gcs;
  if (SUCCEEDED(pcs.QueryFrom(sr))) {
    VARIANT_BOOL flag = VARIANT_FALSE;
    ComPtr<IGeometry> polygon;
    have = SUCCEEDED(pcs->GetPCSHorizon(&horizon, &flag, polygon.Address()));
  } else if (SUCCEEDED(gcs.QueryFrom(sr))) {
    have = SUCCEEDED(gcs->GetHorizon(&horizon));
  }
  if (have && !WKS::IsEmpty(horizon) && Area(horizon) < limit) limit = Area(horizon);
  return limit;
}

// Merges the first count boxes in place and answers how many remain at the front. Two boxes
// merge when their union's area is within (1 + waste) times the sum of theirs, or while more
// than `most` remain (when it is positive), the cheapest pair first; no union larger than
// limit is made.
LONG CombineEnvelopes(WKSEnvelope* list, LONG count, double limit, double waste, LONG most) {
  if (!(waste >= 0)) waste = 0;
  while (count > 1) {
    LONG bi = -1, bj = -1;
    double best = DBL_MAX;
    for (LONG i = 0; i < count; ++i)
      for (LONG j = i + 1; j < count; ++j) {
        const WKSEnvelope u = WKS::Union(list[i], list[j]);
        const double area = Area(u);
        if (!(area <= limit)) continue;
        const double cost = area - Area(list[i]) - Area(list[j]);
        if (cost < best) best = cost, bi = i, bj = j;
      }
    if (bi < 0) break;
    const double parts = Area(list[bi]) + Area(list[bj]);
    if (!(best <= waste * parts) && !(most > 0 && count > most)) break;
    list[bi] = WKS::Union(list[bi], list[bj]);
    list[bj] = list[count - 1];
    --count;
  }
  return count;
}

}  // namespace

HRESULT Envelope::GetProjectedEnvelopes(double waste, LONG most, ISpatialReference* sr,
                                        kovaTransformDirection direction, IGeoTransformation* transformation,
                                        IGeometryBag** envelopes) {
  if (!envelopes) return E_POINTER;
  *envelopes = nullptr;
  if (!sr) return E_POINTER;
  return vxGuard(this, IID_IEnvelope3, [&]() -> HRESULT {
    WKSEnvelope list[c_MaxProjectedEnvelopes];
    for (WKSEnvelope& e : list) e = WKS::EmptyEnvelope();
    LONG count = 0;
    ComPtr<ITransformation> t;
    if (transformation) t.QueryFrom(transformation);
    HRESULT hr = ProjectExImpl(sr, direction, t.Get(), 7, &count, list);
    if (FAILED(hr)) return hr;
    if (count > c_MaxProjectedEnvelopes) count = c_MaxProjectedEnvelopes;
    if (count > 1) count = CombineEnvelopes(list, count, AreaLimit(sr), waste, most);
    ComPtr<IGeometryCollection> bag;
    if (FAILED(hr = bag.CreateInstance(CLSID_GeometryBag))) return hr;
    ComPtr<IGeometry> asGeometry;
    if (FAILED(hr = asGeometry.QueryFrom(bag.Get()))) return hr;
    asGeometry->putref_SpatialReference(sr);
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IEnvelope> box;
      box.Attach(static_cast<IEnvelope*>(new Envelope(list[i].XMin, list[i].YMin, list[i].XMax, list[i].YMax, sr)));
      ComPtr<IGeometry> member;
      if (FAILED(hr = member.QueryFrom(box.Get())) || FAILED(hr = bag->AddGeometry(member.Get(), nullptr, nullptr)))
        return hr;
    }
    return bag->QueryInterface(IID_IGeometryBag, reinterpret_cast<void**>(envelopes));
  });
}

}  // namespace KOVA
