// Planar relations of a multipoint with a point, a multipoint, a polyline, a polygon or an
// envelope. The multipoint's points are read once as an array; points against points search
// the other side sorted by X; a polyline's segments are walked once, each meeting the points
// in its grown box; a polygon answers each point through its index (g_PolygonPlaceValue). The
// 3D disjointness of these pairs is Disjoint3D.h's.
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/Unknown.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/operators/DispatchCommon.h"
#include "geometry/operators/PairKernels.h"
#include "geometry/operators/PairOperands.h"
#include "geometry/operators/PointSets.h"
#include "geometry/polycurves/Containment.h"
#include "geometry/polycurves/PolycurveSegments.h"
#include "geometry/segments/SegmentPairs.h"
#include "kernel/SegmentValueRelations.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

using PairDispatch::BoxOf;

WKSEnvelope BoxOfPoints(const std::vector<WKSPointZ>& points) {
  WKSEnvelope box = WKS::EmptyEnvelope();
  for (const WKSPointZ& p : points) {
    if (std::isnan(p.X) || std::isnan(p.Y)) continue;
    const WKSEnvelope e{p.X, p.Y, p.X, p.Y};
    box = WKS::IsEmpty(box) ? e : WKS::Union(box, e);
  }
  return box;
}

WKSEnvelope Grown(WKSEnvelope e, double by) {
  WKS::Expand(e, by, by);
  return e;
}

// Some point of `points` meets a point of `others` (within the tolerance, g_DisjointPtPtValue).
bool AnyMeets(const std::vector<WKSPointZ>& points, const PointsByX& others) {
  const double reach = g_PointMeetingReach(false);
  for (const WKSPointZ& p : points)
    if (others.AnyInX(p.X - reach, p.X + reach,
                      [&](uint32_t, const WKSPointZ& q) { return !g_DisjointPtPtValue(p, q, false); }))
      return true;
  return false;
}

// Every point of b meets a point of a.
bool EveryMeets(const std::vector<WKSPointZ>& b, const PointsByX& a) {
  const double reach = g_PointMeetingReach(false);
  for (const WKSPointZ& p : b)
    if (!a.AnyInX(p.X - reach, p.X + reach,
                  [&](uint32_t, const WKSPointZ& q) { return !g_DisjointPtPtValue(p, q, false); }))
      return false;
  return true;
}

// The points of both multipoints, for body(pointsOfA, pointsOfB), in the pair's scope.
template <class Body>
HRESULT WithBothPointSets(IGeometry* a, IGeometry* b, Body&& body) {
  return g_WithPointSet(a, b, a, [&](const std::vector<WKSPointZ>& pa) -> HRESULT {
    std::vector<WKSPointZ> pb;
    const HRESULT hr = g_ReadPointSet(b, pb);
    return FAILED(hr) ? hr : body(pa, static_cast<const std::vector<WKSPointZ>&>(pb));
  });
}

// Where each point lies against a polyline: whether some segment meets it (the point's
// relation to the segment, g_DisjointPtSegValue), and what the first segment in part order
// within the tolerance says: at a part's end (ratio 0 of a part's first segment, 1 of its
// last) or on its interior.
enum class OnPolyline : uint8_t { Away, AtEnd, Interior };
struct PolylinePlaces {
  std::vector<bool> meets;
  std::vector<OnPolyline> first;
};

// Walks the segments once, each against the points in its box grown by the reach of both
// tests; with stopAtMeeting the walk ends at the first point met.
HRESULT PlacesOnPolyline(IGeometry* polyline, const std::vector<WKSPointZ>& points, bool stopAtMeeting,
                         PolylinePlaces& out) {
  out.meets.assign(points.size(), false);
  out.first.assign(points.size(), OnPolyline::Away);
  const PointsByX byX(points);
  const double t = Vector2D::ToleranceOrZero();
  bool stopped = false;
  return PolycurveSegments::Walk(polyline, false, &stopped, [&](const PolycurveSegment& s) {
    const WKSEnvelope box = g_SegmentReachBox(s.value, t);
    return byX.AnyInX(box.XMin, box.XMax, [&](uint32_t i, const WKSPointZ& q) {
      if (q.Y < box.YMin || q.Y > box.YMax) return false;
      const WKSPoint p = XYOf(q);
      if (out.first[i] == OnPolyline::Away && g_DistancePtSegValue(p, s.value) <= t) {
        const double ratio = g_SegmentNearestRatio(s.value, p);
        const bool atEnd = (s.index == 0 && ratio == 0) || (s.lastInPart && ratio == 1);
        out.first[i] = atEnd ? OnPolyline::AtEnd : OnPolyline::Interior;
      }
      if (!out.meets[i] && !g_DisjointPtSegValue(p, s.value)) {
        out.meets[i] = true;
        return stopAtMeeting;
      }
      return false;
    });
  });
}

// The multipoint's points and their places on the polyline, for body(points, places), in the
// pair's scope.
template <class Body>
HRESULT WithPlacesOnPolyline(IGeometry* polyline, IGeometry* multipoint, Body&& body) {
  return g_WithPointSet(polyline, multipoint, multipoint, [&](const std::vector<WKSPointZ>& points) -> HRESULT {
    PolylinePlaces places;
    const HRESULT hr = PlacesOnPolyline(polyline, points, false, places);
    return FAILED(hr) ? hr : body(points, static_cast<const PolylinePlaces&>(places));
  });
}

// The places of the points against a polygon, until stop(place) answers true; answers whether
// it did. Points outside the polygon's box grown by the tolerance are outside at once.
template <class Stop>
bool AnyPlace(IGeometry* polygon, const std::vector<WKSPointZ>& points, Stop&& stop) {
  const PolygonPlaces places(polygon);
  for (const WKSPointZ& p : points)
    if (stop(places.At(XYOf(p)))) return true;
  return false;
}

}  // namespace

namespace PairKernels {

HRESULT DisjointPtMpt(IGeometry* point, IGeometry* multipoint, bool, PairAnswer& answer) {
  return DisjointMptMpt(point, multipoint, false, answer);
}

HRESULT DisjointMptMpt(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) {
  return WithBothPointSets(a, b, [&](const std::vector<WKSPointZ>& pa, const std::vector<WKSPointZ>& pb) -> HRESULT {
    const double t = Vector2D::ToleranceOrZero();
    if (WKS::Disjoint(Grown(BoxOfPoints(pa), t), Grown(BoxOfPoints(pb), t))) {
      answer.holds = true;
      return S_OK;
    }
    // The smaller side searches the larger one's order.
    const bool aSmaller = pa.size() <= pb.size();
    answer.holds = !AnyMeets(aSmaller ? pa : pb, PointsByX(aSmaller ? pb : pa));
    return S_OK;
  });
}

HRESULT DisjointMptEnv(IGeometry* multipoint, IGeometry* envelope, bool, PairAnswer& answer) {
  return g_WithPointSet(multipoint, envelope, multipoint, [&](const std::vector<WKSPointZ>& points) -> HRESULT {
    const WKSEnvelopeZ e = g_ReadPairEnvelope(envelope, false);
    answer.holds = true;
    for (const WKSPointZ& p : points)
      if (!g_DisjointPtEnvValue(p, e, false)) {
        answer.holds = false;
        break;
      }
    return S_OK;
  });
}

HRESULT DisjointMptPl(IGeometry* multipoint, IGeometry* polyline, bool, PairAnswer& answer) {
  return g_WithPointSet(multipoint, polyline, multipoint, [&](const std::vector<WKSPointZ>& points) -> HRESULT {
    answer.holds = true;
    const double t = Vector2D::ToleranceOrZero();
    if (WKS::Disjoint(Grown(BoxOfPoints(points), t), Grown(BoxOf(polyline), t))) return S_OK;
    PolylinePlaces places;
    if (const HRESULT hr = PlacesOnPolyline(polyline, points, true, places); FAILED(hr)) return hr;
    for (bool meets : places.meets)
      if (meets) answer.holds = false;
    return S_OK;
  });
}

HRESULT DisjointMptPo(IGeometry* multipoint, IGeometry* polygon, bool, PairAnswer& answer) {
  return g_WithPointSet(multipoint, polygon, multipoint, [&](const std::vector<WKSPointZ>& points) -> HRESULT {
    answer.holds = !AnyPlace(polygon, points, [](PolygonPlace p) { return p != PolygonPlace::Outside; });
    return S_OK;
  });
}

HRESULT ContainsPtMpt(IGeometry* point, IGeometry* multipoint, bool, PairAnswer& answer) {
  return g_WithPointSet(point, multipoint, multipoint, [&](const std::vector<WKSPointZ>& points) -> HRESULT {
    const WKSPointZ p = g_ReadPairPoint(point, false);
    answer.holds = true;
    for (const WKSPointZ& q : points)
      if (g_DisjointPtPtValue(p, q, false)) {
        answer.holds = false;
        break;
      }
    return S_OK;
  });
}

HRESULT ContainsMptPt(IGeometry* multipoint, IGeometry* point, bool, PairAnswer& answer) {
  PairAnswer disjoint;
  HRESULT hr = DisjointMptMpt(point, multipoint, false, disjoint);
  answer.holds = !disjoint.holds;
  return hr;
}

HRESULT ContainsMptMpt(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) {
  return WithBothPointSets(a, b, [&](const std::vector<WKSPointZ>& pa, const std::vector<WKSPointZ>& pb) -> HRESULT {
    const double t = Vector2D::ToleranceOrZero();
    answer.holds = WKS::Contains(Grown(BoxOfPoints(pa), t), BoxOfPoints(pb)) && EveryMeets(pb, PointsByX(pa));
    return S_OK;
  });
}

HRESULT ContainsPlMpt(IGeometry* polyline, IGeometry* multipoint, bool, PairAnswer& answer) {
  return WithPlacesOnPolyline(polyline, multipoint, [&](const std::vector<WKSPointZ>& points,
                                                        const PolylinePlaces& places) -> HRESULT {
    // A point in the interior, and none off the polyline.
    bool interior = false, off = false;
    for (size_t i = 0; i < points.size(); ++i) {
      const bool in = places.first[i] == OnPolyline::Interior;
      interior = interior || in;
      off = off || (!in && !places.meets[i]);
    }
    answer.holds = interior && !off;
    return S_OK;
  });
}

HRESULT ContainsPoMpt(IGeometry* polygon, IGeometry* multipoint, bool, PairAnswer& answer) {
  return g_WithPointSet(polygon, multipoint, multipoint, [&](const std::vector<WKSPointZ>& points) -> HRESULT {
    // A point in the interior, and none outside; boundary points count for neither.
    bool interior = false;
    const bool outside = AnyPlace(polygon, points, [&](PolygonPlace p) {
      interior = interior || p == PolygonPlace::Inside;
      return p == PolygonPlace::Outside;
    });
    answer.holds = interior && !outside;
    return S_OK;
  });
}

HRESULT ContainsEnvMpt(IGeometry* envelope, IGeometry* multipoint, bool, PairAnswer& answer) {
  return g_WithPointSet(envelope, multipoint, multipoint, [&](const std::vector<WKSPointZ>& points) -> HRESULT {
    const double t = Vector2D::ToleranceOrZero();
    const WKSEnvelope e = XYOf(g_ReadPairEnvelope(envelope, false));
    answer.holds = false;
    if (!WKS::Contains(Grown(e, t), BoxOfPoints(points))) return S_OK;
    // Some point meets the envelope shrunk by the tolerance: lies in its interior, not only on
    // its border.
    const WKSEnvelope inner = Grown(e, -t);
    const WKSEnvelopeZ innerZ{inner.XMin, inner.YMin, c_WKSNaN, inner.XMax, inner.YMax, c_WKSNaN};
    for (const WKSPointZ& p : points)
      if (!g_DisjointPtEnvValue(p, innerZ, false)) {
        answer.holds = true;
        break;
      }
    return S_OK;
  });
}

HRESULT TouchesPlMpt(IGeometry* polyline, IGeometry* multipoint, bool, PairAnswer& answer) {
  return WithPlacesOnPolyline(polyline, multipoint, [&](const std::vector<WKSPointZ>&,
                                                        const PolylinePlaces& places) -> HRESULT {
    // A point at an end and none on the interior; points away do not matter.
    bool touch = false, interior = false;
    for (OnPolyline p : places.first) {
      touch = touch || p == OnPolyline::AtEnd;
      interior = interior || p == OnPolyline::Interior;
    }
    answer.holds = touch && !interior;
    return S_OK;
  });
}

HRESULT TouchesPoMpt(IGeometry* polygon, IGeometry* multipoint, bool, PairAnswer& answer) {
  return g_WithPointSet(polygon, multipoint, multipoint, [&](const std::vector<WKSPointZ>& points) -> HRESULT {
    bool touch = false;
    const bool inside = AnyPlace(polygon, points, [&](PolygonPlace p) {
      touch = touch || p == PolygonPlace::Boundary;
      return p == PolygonPlace::Inside;
    });
    answer.holds = touch && !inside;
    return S_OK;
  });
}

HRESULT TouchesEnvMpt(IGeometry* envelope, IGeometry* multipoint, bool, PairAnswer& answer) {
  return g_WithPointSet(envelope, multipoint, multipoint, [&](const std::vector<WKSPointZ>& points) -> HRESULT {
    const double t = Vector2D::ToleranceOrZero();
    const WKSEnvelope e = XYOf(g_ReadPairEnvelope(envelope, false));
    const WKSEnvelope outer = Grown(e, t), inner = Grown(e, -t);  // inner: empty when narrower than 2t
    bool touch = false, inside = false;
    for (size_t i = 0; i < points.size() && !inside; ++i) {
      const WKSPoint p = XYOf(points[i]);
      inside = WKS::ContainsPoint(inner, p);
      touch = touch || (!inside && WKS::ContainsPoint(outer, p));
    }
    answer.holds = touch && !inside;
    return S_OK;
  });
}

HRESULT OverlapsMptMpt(IGeometry* a, IGeometry* b, bool, PairAnswer& answer) {
  PairAnswer disjoint, ab, ba;
  HRESULT hr = DisjointMptMpt(a, b, false, disjoint);
  if (SUCCEEDED(hr)) hr = ContainsMptMpt(a, b, false, ab);
  if (SUCCEEDED(hr)) hr = ContainsMptMpt(b, a, false, ba);
  answer.holds = !disjoint.holds && !ab.holds && !ba.holds;
  return hr;
}

}  // namespace PairKernels
}  // namespace KOVA
