// Planar distances in which an operand is a polyline, a polygon or a multipoint. Each operand
// is read once: a polycurve's segments as values with their boxes (PolycurveSegments), a
// multipoint's points as an array. Segments go into a box tree, searched nearest first and
// pruned by the best distance so far; two polycurves search both trees together. Their 3D forms
// are the rows of Distance3D.h.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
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
#include "geometry/polycurves/Containment.h"
#include "geometry/polycurves/PolyBase.h"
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

// A buffer kept on the thread between calls, so that measuring large polycurves again does not
// fault in fresh memory each time: each holder takes one, cleared, and gives it back.
template <class T>
class Scratch {
 public:
  Scratch() {
    std::vector<std::vector<T>>& pool = Pool();
    if (!pool.empty()) {
      m_items = std::move(pool.back());
      pool.pop_back();
    }
  }
  ~Scratch() {
    m_items.clear();
    std::vector<std::vector<T>>& pool = Pool();
    if (m_items.capacity() == 0 || m_items.capacity() > c_MostKept || pool.size() >= c_Buffers) return;
    try {
      pool.push_back(std::move(m_items));
    } catch (const std::bad_alloc&) {
      // not kept
    }
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::vector<T>& Items() { return m_items; }

 private:
  static constexpr size_t c_MostKept = size_t{1} << 22;
  static constexpr size_t c_Buffers = 4;
  static std::vector<std::vector<T>>& Pool() {
    thread_local std::vector<std::vector<T>> pool;
    return pool;
  }
  std::vector<T> m_items;
};

// A polycurve's segments as owned values: each one's ends, a curve's value beside them, the box
// of each, and the first vertex of each part.
struct HeldSegments {
  // A straight shape-mode polycurve is read in place: segment i runs from raw[at[i]] to the
  // point after it.
  const WKSPoint* raw = nullptr;
  Scratch<uint32_t> atStore;
  std::vector<uint32_t>& at = atStore.Items();
  std::vector<Ends> ends;
  std::vector<int32_t> curveOf;  // -1: a line
  std::vector<SegmentValue> curves;
  Scratch<WKSEnvelopeZ> boxStore;
  std::vector<WKSEnvelopeZ>& boxes = boxStore.Items();
  std::vector<WKSPoint> partStarts;
  bool hasArcOrBezier = false, hasElliptic = false;

  HRESULT Read(IGeometry* polycurve) {
    if (PolyBase* poly = PolyBase::OwnOf(polycurve); poly && poly->StraightShape()) {
      ReadRaw(*poly);
      return S_OK;
    }
    bool stopped = false;
    return PolycurveSegments::Walk(polycurve, false, &stopped, [this](const PolycurveSegment& s) {
      const Ends e = EndsOf(s.value);
      if (s.index == 0) partStarts.push_back(e.from);
      ends.push_back(e);
      if (s.value.kind == SegKind::Line) {
        curveOf.push_back(-1);
      } else {
        curveOf.push_back(static_cast<int32_t>(curves.size()));
        switch (s.value.kind) {
          case SegKind::Arc: curves.emplace_back(s.value.AsArc()); break;
          case SegKind::Bezier: curves.emplace_back(s.value.AsBezier()); break;
          default: curves.emplace_back(s.value.AsElliptic()); break;
        }
        (s.value.kind == SegKind::Elliptic ? hasElliptic : hasArcOrBezier) = true;
      }
      boxes.push_back(Flat(g_SegmentValueEnvelope(s.value)));
      return false;
    });
  }
  void ReadRaw(PolyBase& poly) {
    raw = poly.PointsReference();
    const int32_t* starts = poly.PartsReference();
    const LONG parts = poly.PartCount(), points = poly.PointCount();
    at.reserve(static_cast<size_t>(points));
    boxes.reserve(static_cast<size_t>(points));
    for (LONG p = 0; p < parts; ++p) {
      const LONG first = std::clamp<LONG>(starts[p], 0, points);
      const LONG end = std::clamp<LONG>(p + 1 < parts ? starts[p + 1] : points, first, points);
      if (end - first < 2) continue;
      partStarts.push_back(raw[first]);
      for (LONG k = first; k + 1 < end; ++k) {
        const WKSPoint& u = raw[k];
        const WKSPoint& v = raw[k + 1];
        at.push_back(static_cast<uint32_t>(k));
        boxes.push_back({std::min(u.X, v.X), std::min(u.Y, v.Y), 0, std::max(u.X, v.X), std::max(u.Y, v.Y), 0});
      }
    }
  }
  // f(the segment's value) for segment i.
  template <class F>
  double Measure(uint32_t i, F&& f) const {
    if (raw) {
      const Ends e{raw[at[i]], raw[at[i] + 1]};
      return f(SegmentRef{SegKind::Line, &e});
    }
    return f(Ref(i));
  }
  SegmentRef Ref(uint32_t i) const {
    const int32_t c = curveOf[i];
    return c < 0 ? SegmentRef{SegKind::Line, &ends[i]} : RefOf(curves[static_cast<size_t>(c)]);
  }
  bool HasCurve() const { return hasArcOrBezier || hasElliptic; }
};

// The two polycurves hold a pair of segments that no distance routine measures: an elliptic
// arc with another curve.
bool HasUnmeasurablePair(const HeldSegments& a, const HeldSegments& b) {
  return (a.hasElliptic && b.HasCurve()) || (b.hasElliptic && a.HasCurve());
}

bool IsPolygon(IGeometry* g) { return PairDispatch::TypeOf(g) == kovaGeometryPolygon; }

// A part start of `parts` lies inside the polygon or on it. Once the two boundaries are known
// apart, each part lies wholly inside or wholly outside, which its start tells.
bool AnyPartStartIn(IGeometry* polygon, const HeldSegments& parts) {
  const PolygonPlaces places(polygon);
  for (const WKSPoint& p : parts.partStarts)
    if (places.At(p) != PolygonPlace::Outside) return true;
  return false;
}

// The segment scan of a point: the nearest segment, 0 within the XY tolerance of one.
HRESULT PointToPolycurve(IGeometry* point, IGeometry* polycurve, PairAnswer& answer) {
  const WKSPoint p = XYOf(g_ReadPairPoint(point, false));
  double best = c_Infinity;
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
  ToleranceScope scope(point, polycurve, false, 0, false);
  return PointToPolycurve(point, polycurve, answer);
}

HRESULT DistancePtPo(IGeometry* point, IGeometry* polygon, bool, PairAnswer& answer) {
  ToleranceScope scope(point, polygon, false, 0, false);
  if (g_PolygonPlaceValue(polygon, XYOf(g_ReadPairPoint(point, false))) != PolygonPlace::Outside) {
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
  HeldSegments sa, sb;
  HRESULT hr = sa.Read(a);
  if (SUCCEEDED(hr)) hr = sb.Read(b);
  if (FAILED(hr)) return hr;
  // Skipping such a pair would answer a distance too large, or none at all.
  if (HasUnmeasurablePair(sa, sb)) return Refuse(VX_E_WRONG_TYPE, c_msgWrongType);
  const BoxTree ta(sa.boxes), tb(sb.boxes);
  double best = c_Infinity;
  BoxTree::NearestPair(ta, tb, best, [&](uint32_t i, uint32_t j) {
    return sa.Measure(i, [&](SegmentRef x) { return sb.Measure(j, [&](SegmentRef y) { return g_DistanceSegSegValue(x, y); }); });
  });
  // They meet within the tolerance; or, their boundaries apart, one lies inside a polygon.
  if (Vector2D::ToleranceOrZero() >= best ||
      (best < c_Infinity && ((IsPolygon(a) && AnyPartStartIn(a, sb)) || (IsPolygon(b) && AnyPartStartIn(b, sa)))))
    best = 0;
  return Deliver(best, answer);
}

HRESULT DistancePtMpt(IGeometry* point, IGeometry* multipoint, bool, PairAnswer& answer) {
  ToleranceScope scope(point, multipoint, false, 0, false);
  std::vector<WKSPointZ> points;
  HRESULT hr = g_ReadPointSet(multipoint, points);
  if (FAILED(hr)) return hr;
  const WKSPointZ p = g_ReadPairPoint(point, false);
  double best = c_Infinity;
  for (const WKSPointZ& q : points) {
    const double dx = q.X - p.X, dy = q.Y - p.Y, d = dx * dx + dy * dy;
    if (d < best) best = d;
    if (best == 0) break;
  }
  return Deliver(std::sqrt(best), answer);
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
  ToleranceScope scope(multipoint, envelope, false, 0, false);
  std::vector<WKSPointZ> points;
  HRESULT hr = g_ReadPointSet(multipoint, points);
  if (FAILED(hr)) return hr;
  const WKSEnvelope e = XYOf(g_ReadPairEnvelope(envelope, false));
  double best = c_Infinity;
  for (size_t i = 0; i < points.size() && best > 0; ++i) {
    const double d = WKS::Distance(e, XYOf(points[i]));
    if (d < best) best = d;
  }
  return Deliver(best, answer);
}

HRESULT DistanceMptPl(IGeometry* multipoint, IGeometry* polycurve, bool, PairAnswer& answer) {
  ToleranceScope scope(multipoint, polycurve, false, 0, false);
  std::vector<WKSPointZ> points;
  HeldSegments s;
  HRESULT hr = g_ReadPointSet(multipoint, points);
  if (SUCCEEDED(hr)) hr = s.Read(polycurve);
  if (FAILED(hr)) return hr;
  const BoxTree tree(s.boxes);
  double best = c_Infinity;
  for (size_t i = 0; i < points.size() && best > 0; ++i) {
    const WKSPoint p = XYOf(points[i]);
    tree.Nearest(Flat(p), best,
                 [&](uint32_t k) { return s.Measure(k, [&](SegmentRef r) { return g_DistancePtSegValue(p, r); }); });
  }
  return Deliver(best, answer);
}

HRESULT DistanceMptPo(IGeometry* multipoint, IGeometry* polygon, bool is3D, PairAnswer& answer) {
  {
    ToleranceScope scope(multipoint, polygon, false, 0, false);
    std::vector<WKSPointZ> points;
    HRESULT hr = g_ReadPointSet(multipoint, points);
    if (FAILED(hr)) return hr;
    // A point in the interior answers at once; a point on the boundary measures 0 to it below.
    const PolygonPlaces places(polygon);
    for (const WKSPointZ& p : points)
      if (places.At(XYOf(p)) == PolygonPlace::Inside) {
        answer.distance = 0;
        return S_OK;
      }
  }
  return DistanceMptPl(multipoint, polygon, is3D, answer);
}

}  // namespace PairKernels
}  // namespace KOVA
