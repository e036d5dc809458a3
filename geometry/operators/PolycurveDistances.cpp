// Planar distances in which an operand is a polyline, a polygon or a multipoint. Each operand
// is read once: a polycurve as its boundary records (PolycurveBoundary, the relations' own), a
// multipoint's points as an array. The records go into a box tree, searched nearest first and
// pruned by the best distance so far; two polycurves search both trees together. Records and
// tree are kept with a polycurve's index, built again only when the geometry changes. Their 3D forms
// are the rows of Distance3D.h.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "framework/Unknown.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/operators/BoxTree.h"
#include "geometry/operators/DispatchCommon.h"
#include "geometry/operators/PairKernels.h"
#include "geometry/operators/PairOperands.h"
#include "geometry/operators/PointSets.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/polycurves/Containment.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/PolycurveBoundary.h"
#include "geometry/polycurves/PolycurveSegments.h"
#include "geometry/segments/SegmentPairs.h"
#include "kernel/SegmentValueRelations.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

constexpr double c_Infinity = NumericConstants::TheInfinity;

HRESULT Refuse(HRESULT hr, unsigned short message) {
  return s_Error(PairDispatch::c_source, L"vexa.hlp", hr, message, 0, IID_IProximityOperator);
}

// A distance that found nothing to measure is no answer.
HRESULT Deliver(double best, PairAnswer& answer) {
  if (!(best < c_Infinity)) return Refuse(VX_E_EMPTY, c_msgEmptyGeometry);
  answer.distance = best;
  return S_OK;
}

WKSEnvelopeZ Flat(const WKSEnvelope& e) { return {e.XMin, e.YMin, 0, e.XMax, e.YMax, 0}; }
WKSEnvelopeZ Flat(const WKSPoint& p) { return {p.X, p.Y, 0, p.X, p.Y, 0}; }

// The box tree of a polycurve's boundary records, with the boxes it reads and whether curves
// are among them; kept beside the records in the polycurve's index, so that measuring an
// unchanged polycurve again builds nothing.
class DistanceTree final : public SpatialIndexAttachment {
 public:
  explicit DistanceTree(const PolycurveBoundary& boundary) {
    const std::vector<BoundaryRecord>& records = boundary.Records();
    m_boxes.reserve(records.size());
    for (const BoundaryRecord& r : records) {
      if (r.curve < 0) {
        // A line's box from its ends, NaN kept so that the item is visited and its measure decides.
        const WKSPoint& u = r.ends.from;
        const WKSPoint& v = r.ends.to;
        m_boxes.push_back({std::min(u.X, v.X), std::min(u.Y, v.Y), 0, std::max(u.X, v.X), std::max(u.Y, v.Y), 0});
        continue;
      }
      const SegmentRef value = boundary.Ref(r);
      (value.kind == SegKind::Elliptic ? m_hasElliptic : m_hasArcOrBezier) = true;
      m_boxes.push_back(Flat(g_SegmentValueEnvelope(value)));
    }
    m_tree.emplace(m_boxes);
  }
  DistanceTree(const DistanceTree&) = delete;
  DistanceTree& operator=(const DistanceTree&) = delete;

  const BoxTree& Tree() const { return *m_tree; }
  bool HasElliptic() const { return m_hasElliptic; }
  bool HasCurve() const { return m_hasArcOrBezier || m_hasElliptic; }

 private:
  std::vector<WKSEnvelopeZ> m_boxes;  // the tree reads them in place
  std::optional<BoxTree> m_tree;
  bool m_hasArcOrBezier = false, m_hasElliptic = false;
};

// The tag the tree is kept under in an index.
constexpr char c_DistanceTreeKey = 0;

// A polycurve's boundary records and their box tree: those kept with its index, else read and
// built for the call.
class MeasuredPolycurve {
 public:
  HRESULT Read(IGeometry* polycurve) {
    HRESULT hr = S_OK;
    SpatialIndexMgr* index = nullptr;
    if (!(m_boundary = g_PolycurveBoundary(polycurve, m_localBoundary, &hr, &index))) return hr;
    if (index) {
      if (auto* kept = static_cast<const DistanceTree*>(index->Attachment(&c_DistanceTreeKey))) {
        m_tree = kept;
        return S_OK;
      }
      auto made = std::make_unique<DistanceTree>(*m_boundary);
      m_tree = made.get();
      index->Attach(&c_DistanceTreeKey, std::move(made));
      return S_OK;
    }
    m_tree = &m_localTree.emplace(*m_boundary);
    return S_OK;
  }
  const BoxTree& Tree() const { return m_tree->Tree(); }
  const DistanceTree& Held() const { return *m_tree; }
  SegmentRef Ref(uint32_t i) const { return m_boundary->Ref(m_boundary->Records()[i]); }
  const std::vector<WKSPoint>& PartPoints() const { return m_boundary->PartPoints(); }

 private:
  std::optional<PolycurveBoundary> m_localBoundary;
  const PolycurveBoundary* m_boundary = nullptr;
  std::optional<DistanceTree> m_localTree;
  const DistanceTree* m_tree = nullptr;
};

// The two polycurves hold a pair of segments that no distance routine measures: an elliptic
// arc with another curve.
bool HasUnmeasurablePair(const MeasuredPolycurve& a, const MeasuredPolycurve& b) {
  return (a.Held().HasElliptic() && b.Held().HasCurve()) || (b.Held().HasElliptic() && a.Held().HasCurve());
}

bool IsPolygon(IGeometry* g) { return PairDispatch::TypeOf(g) == kovaGeometryPolygon; }

// A vertex of a part of `parts` lies inside the polygon or on it. Once the two boundaries are
// known apart, each part lies wholly inside or wholly outside, which any of its vertices tells.
bool AnyPartIn(IGeometry* polygon, const MeasuredPolycurve& parts) {
  const PolygonPlaces places(polygon);
  for (const WKSPoint& p : parts.PartPoints())
    if (places.At(p) != PolygonPlace::Outside) return true;
  return false;
}

// The nearest segment to a point, 0 within the XY tolerance of one. A polycurve large enough to
// keep an index is searched in its kept tree; a small one's segments are scanned, which costs
// less than reading them into a tree for one query.
HRESULT PointToPolycurve(IGeometry* point, IGeometry* polycurve, PairAnswer& answer) {
  const WKSPoint p = XYOf(g_ReadPairPoint(point, false, answer.first));
  double best = c_Infinity;
  if (PolyBase* own = PolyBase::OwnOf(polycurve);
      own && own->IndexSegmentCount() >= SpatialIndexMgr::s_cMinSegmentsForIndexing) {
    MeasuredPolycurve s;
    if (const HRESULT hr = s.Read(polycurve); FAILED(hr)) return hr;
    s.Tree().Nearest(Flat(p), best, [&](uint32_t k) { return g_DistancePtSegValue(p, s.Ref(k)); });
    if (Vector2D::ToleranceOrZero() >= best) best = 0;
    return Deliver(best, answer);
  }
  bool stopped = false;
  HRESULT hr = PolycurveSegments::Walk(polycurve, false, &stopped, [&](const PolycurveSegment& s) {
    const double d = g_DistancePtSegValue(p, s.value);
    if (d < best) best = d;
    return best == 0;
  });
  if (FAILED(hr)) return hr;
  if (Vector2D::ToleranceOrZero() >= best) best = 0;
  return Deliver(best, answer);
}

}  // namespace

namespace PairKernels {

HRESULT DistancePtPl(IGeometry* point, IGeometry* polycurve, bool, PairAnswer& answer) {
  ToleranceScope scope(point, polycurve, 0, answer.first, answer.second);
  return PointToPolycurve(point, polycurve, answer);
}

HRESULT DistancePtPo(IGeometry* point, IGeometry* polygon, bool, PairAnswer& answer) {
  ToleranceScope scope(point, polygon, 0, answer.first, answer.second);
  if (g_PolygonPlaceValue(polygon, XYOf(g_ReadPairPoint(point, false, answer.first))) != PolygonPlace::Outside) {
    answer.distance = 0;
    return S_OK;
  }
  return PointToPolycurve(point, polygon, answer);
}

HRESULT DistancePbEnv(IGeometry* polycurve, IGeometry* envelope, bool, PairAnswer& answer) {
  ToleranceScope scope(polycurve, envelope, false, 0, false);
  const WKSEnvelope e = XYOf(g_ReadPairEnvelope(envelope, false));
  double best = c_Infinity;
  bool stopped = false;
  HRESULT hr = PolycurveSegments::Walk(polycurve, false, &stopped, [&](const PolycurveSegment& s) {
    const double d = g_DistanceEnvSegValue(e, s.value);
    if (d < best) best = d;
    return best == 0;
  });
  if (FAILED(hr)) return hr;
  // Meeting within the tolerance, or a box wholly inside the polygon, which no segment meets:
  // its centre tells.
  if (Vector2D::ToleranceOrZero() >= best ||
      (best < c_Infinity && IsPolygon(polycurve) &&
       g_PolygonPlaceValue(polycurve, WKS::Center(e)) != PolygonPlace::Outside))
    best = 0;
  return Deliver(best, answer);
}

HRESULT DistancePbPb(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) {
  ToleranceScope scope(a, b, false, 0, false);
  MeasuredPolycurve sa, sb;
  HRESULT hr = sa.Read(a);
  if (SUCCEEDED(hr)) hr = sb.Read(b);
  if (FAILED(hr)) return hr;
  // Skipping such a pair would answer a distance too large, or none at all.
  if (HasUnmeasurablePair(sa, sb)) return Refuse(VX_E_WRONG_TYPE, c_msgWrongType);
  double best = c_Infinity;
  BoxTree::NearestPair(sa.Tree(), sb.Tree(), best,
                       [&](uint32_t i, uint32_t j) { return g_DistanceSegSegValue(sa.Ref(i), sb.Ref(j)); });
  // They meet within the tolerance; or, their boundaries apart, one lies inside a polygon.
  if (Vector2D::ToleranceOrZero() >= best ||
      (best < c_Infinity && ((IsPolygon(a) && AnyPartIn(a, sb)) || (IsPolygon(b) && AnyPartIn(b, sa)))))
    best = 0;
  return Deliver(best, answer);
}

HRESULT DistancePtMpt(IGeometry* point, IGeometry* multipoint, bool, PairAnswer& answer) {
  return g_WithPointSet(point, multipoint, multipoint, [&](const std::vector<WKSPointZ>& points) {
    const WKSPointZ p = g_ReadPairPoint(point, false);
    double best = c_Infinity;
    for (const WKSPointZ& q : points) {
      const double dx = q.X - p.X, dy = q.Y - p.Y, d = dx * dx + dy * dy;
      if (d < best) best = d;
      if (best == 0) break;
    }
    return Deliver(std::sqrt(best), answer);
  });
}

HRESULT DistanceMptMpt(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) {
  ToleranceScope scope(a, b, false, 0, false);
  std::vector<WKSPointZ> pa, pb;
  HRESULT hr = g_ReadPointSet(a, pa);
  if (SUCCEEDED(hr)) hr = g_ReadPointSet(b, pb);
  if (FAILED(hr)) return hr;
  const PointsByX byX(pb);
  double best = c_Infinity;
  for (size_t i = 0; i < pa.size() && best > 0; ++i) best = byX.NearestSquared(pa[i], false, best);
  return Deliver(std::sqrt(best), answer);
}

HRESULT DistanceMptEnv(IGeometry* multipoint, IGeometry* envelope, bool, PairAnswer& answer) {
  return g_WithPointSet(multipoint, envelope, multipoint, [&](const std::vector<WKSPointZ>& points) {
    const WKSEnvelope e = XYOf(g_ReadPairEnvelope(envelope, false));
    double best = c_Infinity;
    for (size_t i = 0; i < points.size() && best > 0; ++i) {
      const double d = WKS::Distance(e, XYOf(points[i]));
      if (d < best) best = d;
    }
    return Deliver(best, answer);
  });
}

HRESULT DistanceMptPl(IGeometry* multipoint, IGeometry* polycurve, bool, PairAnswer& answer) {
  return g_WithPointSet(multipoint, polycurve, multipoint, [&](const std::vector<WKSPointZ>& points) {
    MeasuredPolycurve s;
    if (const HRESULT hr = s.Read(polycurve); FAILED(hr)) return hr;
    double best = c_Infinity;
    for (size_t i = 0; i < points.size() && best > 0; ++i) {
      const WKSPoint p = XYOf(points[i]);
      s.Tree().Nearest(Flat(p), best, [&](uint32_t k) { return g_DistancePtSegValue(p, s.Ref(k)); });
    }
    return Deliver(best, answer);
  });
}

HRESULT DistanceMptPo(IGeometry* multipoint, IGeometry* polygon, bool is3D, PairAnswer& answer) {
  bool inside = false;
  const HRESULT hr = g_WithPointSet(multipoint, polygon, multipoint, [&](const std::vector<WKSPointZ>& points) {
    // A point in the interior answers at once; a point on the boundary measures 0 to it below.
    const PolygonPlaces places(polygon);
    for (const WKSPointZ& p : points)
      if (places.At(XYOf(p)) == PolygonPlace::Inside) {
        inside = true;
        break;
      }
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  if (!inside) return DistanceMptPl(multipoint, polygon, is3D, answer);
  answer.distance = 0;
  return S_OK;
}

}  // namespace PairKernels
}  // namespace KOVA
