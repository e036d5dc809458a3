// The disjoint kernels of polylines and polygons and the polygon's classification of another
// polycurve, on the operands' boundary records.
#include "geometry/operators/PolycurveRelations.h"

#include <optional>

#include "framework/Unknown.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/operators/DispatchCommon.h"
#include "geometry/operators/PairKernels.h"
#include "geometry/operators/PairOperands.h"
#include "geometry/operators/PolycurveBoundary.h"
#include "geometry/polycurves/Containment.h"
#include "kernel/SegmentValueRelations.h"
#include "kernel/Vector.h"
#include "vexa/envelope.h"

namespace KOVA {

namespace {

using PairDispatch::BoxOf;
using PairDispatch::TypeOf;

bool IsPolygon(IGeometry* g) { return TypeOf(g) == kovaGeometryPolygon; }

WKSEnvelope Grown(WKSEnvelope e, double t) {
  WKS::Expand(e, t, t);
  return e;
}

// Both operands' records, read once for the call (or kept with their indexes).
struct RecordPair {
  std::optional<PolycurveBoundary> localA, localB;
  const PolycurveBoundary* a = nullptr;
  const PolycurveBoundary* b = nullptr;
  HRESULT Read(IGeometry* x, IGeometry* y) {
    HRESULT hr = S_OK;
    if (!(a = g_PolycurveBoundary(x, localA, &hr))) return hr;
    b = g_PolycurveBoundary(y, localB, &hr);
    return hr;
  }
};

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
    return probed.Near(Grown(r.box, t), [&](const BoundaryRecord& q) {
      bool disjoint = true;
      hr = g_DisjointSegSegValue(s, probed.Ref(q), &disjoint);
      return FAILED(hr) || !disjoint;
    });
  });
  if (FAILED(hr)) *meet = false;
  return hr;
}

// How many of the part starts lie inside the polygon or on its boundary (those outside its box
// grown by t are outside without a test).
size_t StartsInside(const PolycurveBoundary& parts, IGeometry* polygon, const WKSEnvelope& grownPolygonBox) {
  size_t inside = 0;
  for (WKSPoint p : parts.PartStarts())
    if (WKS::ContainsPoint(grownPolygonBox, p) && g_PolygonContainsWKSPoint(polygon, p)) ++inside;
  return inside;
}

bool AnyStartInside(const PolycurveBoundary& parts, IGeometry* polygon, const WKSEnvelope& grownPolygonBox) {
  for (WKSPoint p : parts.PartStarts())
    if (WKS::ContainsPoint(grownPolygonBox, p) && g_PolygonContainsWKSPoint(polygon, p)) return true;
  return false;
}

}  // namespace

namespace PairKernels {

HRESULT DisjointPbPb(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) {
  ToleranceScope scope(a, b, false, 0, false);
  const double t = Vector2D::ToleranceOrZero();
  const WKSEnvelope ga = Grown(BoxOf(a), t), gb = Grown(BoxOf(b), t);
  answer.holds = true;
  if (!WKS::Intersects(ga, gb)) return S_OK;
  RecordPair records;
  HRESULT hr = records.Read(a, b);
  if (FAILED(hr)) return hr;
  // A part of one lying in the polygon other costs one point each: tested before the walk,
  // which must visit every candidate pair to answer disjoint.
  if ((IsPolygon(a) && AnyStartInside(*records.b, a, ga)) || (IsPolygon(b) && AnyStartInside(*records.a, b, gb))) {
    answer.holds = false;
    return S_OK;
  }
  bool meet = false;
  if (FAILED(hr = BoundariesMeet(*records.a, *records.b, WKS::Intersect(ga, gb), t, &meet))) return hr;
  answer.holds = !meet;
  return S_OK;
}

HRESULT DisjointPbEnv(IGeometry* polycurve, IGeometry* envelope, bool, PairAnswer& answer) {
  ToleranceScope scope(polycurve, envelope, false, 0, false);
  const double t = Vector2D::ToleranceOrZero();
  const WKSEnvelope e = XYOf(g_ReadPairEnvelope(envelope, false));
  const WKSEnvelope grown = Grown(e, t);
  const WKSEnvelope box = BoxOf(polycurve);
  answer.holds = true;
  if (!WKS::Intersects(box, grown)) return S_OK;
  answer.holds = false;
  if (WKS::Contains(grown, box)) return S_OK;
  // A polygon round the envelope holds its centre.
  if (IsPolygon(polycurve)) {
    WKSPoint centre = WKS::Center(e);
    if (g_PolygonContainsWKSPoint(polycurve, centre)) return S_OK;
  }
  std::optional<PolycurveBoundary> local;
  HRESULT hr = S_OK;
  const PolycurveBoundary* records = g_PolycurveBoundary(polycurve, local, &hr);
  if (!records) return hr;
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
  answer.holds = true;
  if (!WKS::Intersects(Grown(BoxOf(polyline), t), reach)) return S_OK;
  std::optional<PolycurveBoundary> local;
  const PolycurveBoundary* records = g_PolycurveBoundary(polyline, local, &hr);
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
  const WKSEnvelope ga = Grown(BoxOf(polygon), t), gb = Grown(BoxOf(polycurve), t);
  if (!WKS::Intersects(ga, gb)) {
    *relation = PoPbRelation::Disjoint;
    return S_OK;
  }
  const bool secondIsPolygon = IsPolygon(polycurve);
  // Either envelope held whole by the other polygon settles it.
  for (bool reverse : {false, true}) {
    if (reverse && !secondIsPolygon) break;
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
  RecordPair records;
  HRESULT hr = records.Read(polygon, polycurve);
  if (FAILED(hr)) return hr;
  bool meet = false;
  if (FAILED(hr = BoundariesMeet(*records.a, *records.b, WKS::Intersect(ga, gb), t, &meet))) return hr;
  if (meet) return S_OK;
  // The boundaries apart, each part lies wholly inside or wholly outside the other operand:
  // its start tells which. Parts without segments have no start and are not counted.
  const size_t parts = records.b->PartStarts().size();
  const size_t inside = StartsInside(*records.b, polygon, ga);
  if (inside > 0) {
    *relation = inside == parts ? PoPbRelation::ContainsSecond : PoPbRelation::Meets;
    return S_OK;
  }
  *relation = PoPbRelation::Disjoint;
  if (!secondIsPolygon) return S_OK;
  // None of the second polygon's parts in the first: the first may lie in the second.
  const size_t ownParts = records.a->PartStarts().size();
  const size_t ownInside = StartsInside(*records.a, polycurve, gb);
  if (ownInside > 0) *relation = ownInside == ownParts ? PoPbRelation::SecondContains : PoPbRelation::Meets;
  return S_OK;
}

}  // namespace KOVA
