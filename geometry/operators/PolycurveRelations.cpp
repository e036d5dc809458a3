// The disjoint kernels of polylines and polygons and the polygon's classification of another
// polycurve, on the operands' boundary records.
#include "geometry/operators/PolycurveRelations.h"

#include <optional>

#include "framework/Unknown.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/operators/PairKernels.h"
#include "geometry/operators/PairOperands.h"
#include "geometry/polycurves/PolycurveBoundary.h"
#include "geometry/polycurves/Containment.h"
#include "kernel/SegmentValueRelations.h"
#include "kernel/Vector.h"
#include "vexa/envelope.h"

namespace KOVA {

namespace {

WKSEnvelope Grown(WKSEnvelope e, double t) {
  WKS::Expand(e, t, t);
  return e;
}

// Whether two boundaries meet within the tolerance t inside the common box: the side with fewer
// records there walks them, each probing the other's bands with its box grown by t. Every pair
// of kinds goes to its intersection kernel; one that cannot be decided fails the walk (E_FAIL),
// never counting as a meeting.
HRESULT BoundariesMeet(const PolycurveBoundary& a, const PolycurveBoundary& b, const WKSEnvelope& common, double t,
                       bool* meet) {
  const bool aWalks = a.CountWithin(common) <= b.CountWithin(common);
  const PolycurveBoundary& walker = aWalks ? a : b;
  const PolycurveBoundary& probed = aWalks ? b : a;
  HRESULT hr = S_OK;
  *meet = walker.Within(common, [&](const BoundaryRecord& r) {
    const SegmentRef s = walker.Ref(r);
    return probed.Near(Grown(walker.BoxOf(r), t), [&](const BoundaryRecord& q) {
      bool disjoint = true;
      hr = g_DisjointSegSegValue(s, probed.Ref(q), &disjoint);
      return FAILED(hr) || !disjoint;
    });
  });
  if (FAILED(hr)) *meet = false;
  return hr;
}

// How many of the parts' points the polygon holds (those outside its box grown by t are outside
// without a test); with firstOnly, stops at the first.
size_t PartsInside(const PolycurveBoundary& parts, PolycurveOperand& polygon, double t, bool firstOnly) {
  const WKSEnvelope box = polygon.Box();
  size_t inside = 0;
  for (const WKSPoint& p : parts.PartPoints()) {
    if (!WKS::ContainsPointGrown(box, p, t) || !polygon.HoldsPoint(p)) continue;
    ++inside;
    if (firstOnly) break;
  }
  return inside;
}

}  // namespace

namespace PairKernels {

HRESULT DisjointPbPb(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) {
  ToleranceScope scope(a, b, 0, answer.first, answer.second);
  const double t = Vector2D::ToleranceOrZero();
  PolycurveOperand x(a, answer.first), y(b, answer.second);
  answer.holds = true;
  if (!WKS::IntersectsGrown(x.Box(), y.Box(), t)) return S_OK;
  const WKSEnvelope gx = Grown(x.Box(), t), gy = Grown(y.Box(), t);
  HRESULT hr = S_OK;
  const PolycurveBoundary* rx = x.Records(&hr);
  const PolycurveBoundary* ry = rx ? y.Records(&hr) : nullptr;
  if (!ry) return hr;
  // A part of one lying in the other polygon costs one point of it: tested before the walk,
  // which must visit every candidate pair to answer disjoint.
  if ((x.IsPolygon() && PartsInside(*ry, x, t, true)) || (y.IsPolygon() && PartsInside(*rx, y, t, true))) {
    answer.holds = false;
    return S_OK;
  }
  bool meet = false;
  if (FAILED(hr = BoundariesMeet(*rx, *ry, WKS::Intersect(gx, gy), t, &meet))) return hr;
  answer.holds = !meet;
  return S_OK;
}

HRESULT DisjointPbEnv(IGeometry* polycurve, IGeometry* envelope, bool, PairAnswer& answer) {
  ToleranceScope scope(polycurve, envelope, false, 0, false);
  const double t = Vector2D::ToleranceOrZero();
  const WKSEnvelope e = XYOf(g_ReadPairEnvelope(envelope, false));
  const WKSEnvelope grown = Grown(e, t);
  PolycurveOperand x(polycurve);
  answer.holds = true;
  if (!WKS::Intersects(x.Box(), grown)) return S_OK;
  answer.holds = false;
  if (WKS::Contains(grown, x.Box())) return S_OK;
  HRESULT hr = S_OK;
  const PolycurveBoundary* records = x.Records(&hr);
  if (!records) return hr;
  // A polygon round the envelope holds its centre.
  if (x.IsPolygon() && x.HoldsPoint(WKS::Center(e))) return S_OK;
  // The segments the grown envelope can reach, each against the envelope itself.
  answer.holds = !records->Near(grown, [&](const BoundaryRecord& r) {
    return !g_DisjointEnvSegValue(e, records->Ref(r));
  });
  return S_OK;
}

HRESULT DisjointPlLi(IGeometry* polyline, IGeometry* line, bool, PairAnswer& answer) {
  PairSegment s;
  HRESULT hr = g_ReadPairSegment(line, false, s);
  if (FAILED(hr)) return hr;
  ToleranceScope scope(polyline, line, false, 0, false);
  const double t = Vector2D::ToleranceOrZero();
  const WKSEnvelope reach = Grown(g_SegmentValueEnvelope(s.value.ref), t);
  PolycurveOperand x(polyline);
  answer.holds = true;
  if (!WKS::Intersects(Grown(x.Box(), t), reach)) return S_OK;
  const PolycurveBoundary* records = x.Records(&hr);
  if (!records) return hr;
  const bool meet = records->Near(reach, [&](const BoundaryRecord& r) {
    bool disjoint = true;
    hr = g_DisjointSegSegValue(records->Ref(r), s.value.ref, &disjoint);
    return FAILED(hr) || !disjoint;
  });
  if (FAILED(hr)) return hr;
  answer.holds = !meet;
  return S_OK;
}

}  // namespace PairKernels

HRESULT g_RelationPoPb(IGeometry* polygon, IGeometry* polycurve, PoPbRelation* relation) {
  *relation = PoPbRelation::Meets;
  ToleranceScope scope(polygon, polycurve, false, 0, false);
  const double t = Vector2D::ToleranceOrZero();
  PolycurveOperand x(polygon), y(polycurve);
  const WKSEnvelope gx = Grown(x.Box(), t), gy = Grown(y.Box(), t);
  if (!WKS::Intersects(gx, gy)) {
    *relation = PoPbRelation::Disjoint;
    return S_OK;
  }
  // Either envelope held whole by the other polygon settles it.
  for (bool reverse : {false, true}) {
    if (reverse && !y.IsPolygon()) break;
    IGeometry* holder = reverse ? polycurve : polygon;
    IGeometry* held = reverse ? polygon : polycurve;
    ComPtr<IEnvelope> box;
    HRESULT hr = held->get_Envelope(box.Address());
    if (FAILED(hr)) return hr;
    ComPtr<IGeometry> boxGeometry;
    if (FAILED(hr = boxGeometry.QueryFrom(box.Get()))) return hr;
    bool contains = false;
    if (FAILED(hr = g_ContainsPoEnv(holder, boxGeometry.Get(), &contains))) return hr;
    if (contains) {
      *relation = reverse ? PoPbRelation::SecondContains : PoPbRelation::ContainsSecond;
      return S_OK;
    }
  }
  HRESULT hr = S_OK;
  const PolycurveBoundary* rx = x.Records(&hr);
  const PolycurveBoundary* ry = rx ? y.Records(&hr) : nullptr;
  if (!ry) return hr;
  bool meet = false;
  if (FAILED(hr = BoundariesMeet(*rx, *ry, WKS::Intersect(gx, gy), t, &meet))) return hr;
  if (meet) return S_OK;
  // The boundaries apart, each part lies wholly inside or wholly outside the other operand:
  // any of its vertices tells which. Parts without segments have none and are not counted.
  const size_t inside = PartsInside(*ry, x, t, false);
  if (inside > 0) {
    *relation = inside == ry->PartPoints().size() ? PoPbRelation::ContainsSecond : PoPbRelation::Meets;
    return S_OK;
  }
  *relation = PoPbRelation::Disjoint;
  if (!y.IsPolygon()) return S_OK;
  // None of the second polygon's parts in the first: the first may lie in the second.
  const size_t ownInside = PartsInside(*rx, y, t, false);
  if (ownInside > 0)
    *relation = ownInside == rx->PartPoints().size() ? PoPbRelation::SecondContains : PoPbRelation::Meets;
  return S_OK;
}

}  // namespace KOVA
