// The hit test of the edit representation: the nearest vertex, segment midpoint or boundary
// point within a search radius (-1: no limit), the polyline's part end points, and the
// polygon's centroid. Each search keeps the first of equal candidates; a first candidate
// exactly on the radius counts, so a radius found by an earlier search finds it again.
// The midpoint and boundary searches, in plan and in space, read the parts' line records in
// place (core/HitTest.h) and curve records on their values (CurveValueQueries.h); live curves
// and other makers' segments answer through their objects, and the winner's object gives the
// hit point and the side at a vertex.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/CurveValueQueries.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/VertexSide.h"
#include "geometry/polycurves/core/HitTest.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

constexpr double c_NoLimit = std::numeric_limits<double>::max();
constexpr kovaGeometryType c_LineType = static_cast<kovaGeometryType>(13);

bool Accept(double d, double best, bool found) { return PolyCore::HitAccepts(d, best, found); }

using CurveValueQueries::IsCurveRecord;
using CurveValueQueries::Measured;

// A curve record's midpoint as a candidate: its squared distance from q, in plan (a curve has
// no midpoint in space).
Measured MidpointOnValue(const PolyCore::SpecialView& s, ISpatialReference* sr, double qx, double qy, double* d2) {
  WKSPoint m{};
  if (!CurveValueQueries::Midpoint(s.kind, s.value, sr, &m)) return Measured::AskObject;
  *d2 = (m.X - qx) * (m.X - qx) + (m.Y - qy) * (m.Y - qy);
  return Measured::Distance;
}

// The midpoint of a segment measured through its object, as a candidate of the 2D search;
// false when it gives none.
bool MidpointThroughObject(ISegment* segment, Point& candidate, double qx, double qy, double* d2) {
  if (FAILED(segment->QueryPoint(static_cast<kovaSegmentExtension>(0), 0.5, VARIANT_TRUE, &candidate))) return false;
  double x = 0, y = 0;
  candidate.QueryCoords(&x, &y);
  *d2 = (x - qx) * (x - qx) + (y - qy) * (y - qy);
  return true;
}

// The distance of the query from a segment measured through its object, in 2D. Curves cost
// more to measure: only those whose box grown by the best distance so far holds the point.
bool DistanceThroughObject(ISegment* segment, IPoint* query, double qx, double qy, double best, bool wantSide,
                           double* d, bool* right) {
  kovaGeometryType type = static_cast<kovaGeometryType>(0);
  segment->get_GeometryType(&type);
  if (type != c_LineType && best != c_NoLimit) {
    ComPtr<IEnvelope> box;
    WKSEnvelope e{};
    if (SUCCEEDED(segment->get_Envelope(box.Address())) && box && SUCCEEDED(box->QueryWKSCoords(&e)) &&
        !(qx >= e.XMin - best && qx <= e.XMax + best && qy >= e.YMin - best && qy <= e.YMax + best))
      return false;
  }
  VARIANT_BOOL here = VARIANT_FALSE;
  segment->QueryPointAndDistance(static_cast<kovaSegmentExtension>(0), query, VARIANT_FALSE, nullptr, nullptr, d,
                                 wantSide ? &here : nullptr);
  *right = here == VARIANT_TRUE;
  return true;
}

// The midpoint of a segment through its object into candidate: a line's in space, any other
// segment's in plan; false when it gives none.
bool MidpointInSpaceThroughObject(ISegment* segment, IPoint* candidateFace) {
  ComPtr<ICurve3D> curve;
  const HRESULT q =
      SUCCEEDED(curve.QueryFrom(segment))
          ? curve->QueryPoint3D(static_cast<kovaSegmentExtension>(0), 0.5, VARIANT_TRUE, candidateFace)
          : segment->QueryPoint(static_cast<kovaSegmentExtension>(0), 0.5, VARIANT_TRUE, candidateFace);
  return SUCCEEDED(q);
}

// The distance of the query from a segment through its object: a line's in space, any other
// segment's in plan, a curve only where its box grown by the best distance so far holds the
// point.
bool DistanceInSpaceThroughObject(ISegment* segment, IPoint* query, double qx, double qy, double best, double* d) {
  kovaGeometryType type = static_cast<kovaGeometryType>(0);
  segment->get_GeometryType(&type);
  const bool line = type == c_LineType;
  if (!line && best != c_NoLimit) {
    ComPtr<IEnvelope> box;
    WKSEnvelope e{};
    if (SUCCEEDED(segment->get_Envelope(box.Address())) && box && SUCCEEDED(box->QueryWKSCoords(&e)) &&
        !(qx >= e.XMin - best && qx <= e.XMax + best && qy >= e.YMin - best && qy <= e.YMax + best))
      return false;
  }
  *d = NumericConstants::TheNaN;
  ComPtr<ICurve3D> curve;
  if (line && SUCCEEDED(curve.QueryFrom(segment)))
    curve->QueryPointAndDistance3D(static_cast<kovaSegmentExtension>(0), query, VARIANT_FALSE, nullptr, nullptr, d);
  else
    segment->QueryPointAndDistance(static_cast<kovaSegmentExtension>(0), query, VARIANT_FALSE, nullptr, nullptr, d,
                                   nullptr);
  return true;
}

HRESULT CopyInto(IPoint* target, IPoint* source) {
  ComPtr<IClone> clone;
  HRESULT hr = clone.QueryFrom(target);
  if (FAILED(hr)) return hr;
  ComPtr<IClone> from;
  hr = from.QueryFrom(source);
  return FAILED(hr) ? hr : clone->Assign(from.Get());
}

// Every part as a view of its records, another maker's (no records) through its objects:
// visit(part, view, objects).
template <class Visit>
void ForEachPartViewOf(const EditPolyBase& poly, PolyCore::ViewScratch& scratch, Visit&& visit) {
  for (LONG p = 0; p < poly.PartCount(); ++p) {
    EditPolyBase::PartSegments objects(poly, p);
    PolyCore::PartView view;
    if (const PathBase* own = objects.Own())
      view = own->Store().View(scratch);
    else
      view.segments = objects.Count(), view.ends = nullptr;
    visit(p, view, objects);
  }
}

// A special of a part: a curve record by onValue(s, spatial reference, best so far, &value)
// unless that asks for the object, anything else through an object by other(segment, best so
// far, &value).
template <class OnValue, class Other>
bool MeasureSpecial(EditPolyBase::PartSegments& objects, const PolyCore::SpecialView& s, double sofar, double* d,
                    OnValue&& onValue, Other&& other) {
  if (IsCurveRecord(s)) {
    const Measured m = onValue(s, objects.Own()->SpatialReference(), sofar, d);
    if (m != Measured::AskObject) return m == Measured::Distance;
  }
  const ComPtr<ISegment> segment = objects.Query(s.index);
  return segment && other(segment.Get(), sofar, d);
}

// The search in space over every part: line records by line(a, b) on their ends in space, the
// specials by MeasureSpecial.
template <class Line, class OnValue, class Other>
void SearchInSpaceOf(const EditPolyBase& poly, PolyCore::ViewScratch& scratch, PolyCore::HitBest& nearest,
                     Line&& line, OnValue&& onValue, Other&& other) {
  ForEachPartViewOf(poly, scratch, [&](LONG p, const PolyCore::PartView& view, EditPolyBase::PartSegments& objects) {
    PolyCore::NearestInSpace(view, p, nearest, line, [&](const PolyCore::SpecialView& s, double sofar, double* d) {
      return MeasureSpecial(objects, s, sofar, d, onValue, other);
    });
  });
}

// The nearest vertex of every part (squared distance, in space when threeD) that the search's
// acceptance rule takes from *best on; its part and index, and the vertex into hitPoint.
HRESULT NearestVertex(const EditPolyBase& poly, const WKSPointZ& q, bool threeD, double* best, bool* found,
                      LONG* partIndex, LONG* vertexIndex, IPoint* hitPoint) {
  LONG bestPart = -1, bestVertex = -1;
  std::vector<WKSPointZ> points;
  HRESULT hr = S_OK;
  for (LONG p = 0; p < poly.PartCount(); ++p) {
    ComPtr<IPointCollection4> vertices;
    hr = vertices.QueryFrom(poly.Part(p));
    if (FAILED(hr)) return hr;
    LONG n = 0;
    hr = vertices->get_PointCount(&n);
    if (FAILED(hr)) return hr;
    if (n <= 0) continue;
    points.assign(static_cast<size_t>(n), WKSPointZ{});
    if (threeD) {
      hr = vertices->QueryWKSPointZs(0, n, points.data());
    } else {
      std::vector<WKSPoint> xy(static_cast<size_t>(n));
      hr = vertices->QueryWKSPoints(0, n, xy.data());
      for (LONG i = 0; i < n; ++i) points[i] = WKSPointZ{xy[i].X, xy[i].Y, 0.0};
    }
    if (FAILED(hr)) return hr;
    for (LONG i = 0; i < n; ++i) {
      const WKSPointZ& v = points[i];
      double d2 = (v.X - q.X) * (v.X - q.X) + (v.Y - q.Y) * (v.Y - q.Y);
      if (threeD) d2 += (v.Z - q.Z) * (v.Z - q.Z);
      if (Accept(d2, *best, *found)) {
        *best = d2;
        bestPart = p;
        bestVertex = i;
        *found = true;
      }
    }
  }
  if (!*found) return S_OK;
  if (hitPoint) {
    ComPtr<IPointCollection4> vertices;
    hr = vertices.QueryFrom(poly.Part(bestPart));
    if (SUCCEEDED(hr)) hr = vertices->QueryPoint(bestVertex, hitPoint);
    if (FAILED(hr)) return hr;
  }
  *partIndex = bestPart;
  *vertexIndex = bestVertex;
  return S_OK;
}

// The boundary hit on segment index of part, held its object: the side (in plan, where both
// segments meeting at a vertex decide) and the hit point as the object tells them.
HRESULT FinishBoundaryHit(const EditPolyBase& poly, LONG part, LONG index, ISegment* held, IPoint* query, bool threeD,
                          bool side, VARIANT_BOOL* rightSide, IPoint* hitPoint) {
  if (rightSide && !threeD) {
    EditPolyBase::PartSegments objects(poly, part);
    IPath* path = poly.Part(part);
    side = SideAtVertex(
        held, index, objects.Count(), query, side,
        [&] {
          VARIANT_BOOL closed = VARIANT_FALSE;
          return SUCCEEDED(path->get_IsClosed(&closed)) && closed;
        },
        [&](LONG j) { return objects.Query(j); });
  }
  if (rightSide) *rightSide = side ? VARIANT_TRUE : VARIANT_FALSE;
  if (!hitPoint) return S_OK;
  ComPtr<ICurve3D> curve;
  if (threeD && SUCCEEDED(curve.QueryFrom(held)))
    return curve->QueryPointAndDistance3D(static_cast<kovaSegmentExtension>(0), query, VARIANT_FALSE, hitPoint, nullptr,
                                          nullptr);
  return held->QueryPointAndDistance(static_cast<kovaSegmentExtension>(0), query, VARIANT_FALSE, hitPoint, nullptr,
                                     nullptr, nullptr);
}

}  // namespace

HRESULT EditPolyBase::HitTest(IPoint* query, double searchRadius, LONG partTypes, IPoint* hitPoint,
                              double* hitDistance, LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide,
                              VARIANT_BOOL* hit) {
  return BasicHitTest(query, searchRadius, partTypes, hitPoint, hitDistance, partIndex, segmentIndex, rightSide, hit,
                      false);
}

// In 3D only lines have 3D measures; other segments are measured in 2D, their envelope test
// too, which is what their plan view offers.
HRESULT EditPolyBase::BasicHitTest(IPoint* query, double searchRadius, LONG partTypes, IPoint* hitPoint,
                                   double* hitDistance, LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide,
                                   VARIANT_BOOL* hit, bool threeD) {
  if (!query) return E_POINTER;
  return vxGuard(this, IID_IHitTest, [&]() -> HRESULT {
    double qx = 0, qy = 0, qz = NumericConstants::TheNaN;
    query->QueryCoords(&qx, &qy);
    if (threeD) query->get_Z(&qz);
    LONG localPart = 0, localSegment = 0;
    if (!partIndex) partIndex = &localPart;
    if (!segmentIndex) segmentIndex = &localSegment;
    VARIANT_BOOL empty = VARIANT_FALSE;
    const bool searchable = !(query->get_IsEmpty(&empty) == S_OK && empty);
    const bool unbounded = searchRadius == -1.0;
    bool found = false;
    HRESULT hr = S_OK;
    PolyCore::ViewScratch scratch;
    const auto ForEachPartView = [&](auto&& visit) { ForEachPartViewOf(*this, scratch, visit); };
    const auto SearchInSpace = [&](PolyCore::HitBest& nearest, auto&& line, auto&& onValue, auto&& other) {
      SearchInSpaceOf(*this, scratch, nearest, line, onValue, other);
    };

    if (searchable && (partTypes & (kovaGeometryPartVertex | kovaGeometryPartMidpoint))) {
      // Squared distances; one root at the end.
      double best = unbounded ? c_NoLimit : searchRadius * searchRadius;
      const auto none = static_cast<IUnknown*>(nullptr);
      Point candidate(none);
      IPoint* const candidateFace = &candidate;
      if (partTypes & kovaGeometryPartVertex) {
        hr = NearestVertex(*this, WKSPointZ{qx, qy, qz}, threeD, &best, &found, partIndex, segmentIndex, hitPoint);
        if (FAILED(hr)) return hr;
      } else if (!threeD) {
        PolyCore::HitBest nearest{best};
        ForEachPartView([&](LONG p, const PolyCore::PartView& view, PartSegments& objects) {
          PolyCore::NearestMidpoint(
              view, p, WKSPoint{qx, qy}, nearest, [&](const PolyCore::SpecialView& s, double* d2) {
                return MeasureSpecial(
                    objects, s, 0, d2,
                    [&](const PolyCore::SpecialView& c, ISpatialReference* sr, double, double* d) {
                      return MidpointOnValue(c, sr, qx, qy, d);
                    },
                    [&](ISegment* segment, double, double* d) {
                      return MidpointThroughObject(segment, candidate, qx, qy, d);
                    });
              });
        });
        if ((found = nearest.found)) {
          best = nearest.value;
          *partIndex = nearest.part;
          *segmentIndex = nearest.segment;
          if (hitPoint) {
            PartSegments objects(*this, nearest.part);
            double d2 = 0;
            if (const ComPtr<ISegment> winner = objects.Query(nearest.segment);
                winner && MidpointThroughObject(winner.Get(), candidate, qx, qy, &d2))
              CopyInto(hitPoint, candidateFace);
          }
        }
      } else {
        // In 3D: lines by their 3D midpoints, other segments in plan.
        const WKSPointZ q{qx, qy, qz};
        const auto measure = [&](ISegment* segment, double* d2) {
          if (!MidpointInSpaceThroughObject(segment, candidateFace)) return false;
          double x = 0, y = 0, z = NumericConstants::TheNaN;
          candidate.QueryCoords(&x, &y);
          *d2 = (x - qx) * (x - qx) + (y - qy) * (y - qy);
          ComPtr<ICurve3D> curve;
          if (SUCCEEDED(curve.QueryFrom(segment))) {
            candidate.get_Z(&z);
            *d2 += (z - qz) * (z - qz);
          }
          return true;
        };
        PolyCore::HitBest nearest{best};
        SearchInSpace(
            nearest, [&](const WKSPointZ& a, const WKSPointZ& b) { return PolyCore::LineMidpointDistance2(a, b, q); },
            [&](const PolyCore::SpecialView& c, ISpatialReference* sr, double, double* d2) {
              return MidpointOnValue(c, sr, qx, qy, d2);
            },
            [&](ISegment* segment, double, double* d2) { return measure(segment, d2); });
        if ((found = nearest.found)) {
          best = nearest.value;
          *partIndex = nearest.part;
          *segmentIndex = nearest.segment;
          if (hitPoint) {
            PartSegments objects(*this, nearest.part);
            if (const ComPtr<ISegment> winner = objects.Query(nearest.segment);
                winner && MidpointInSpaceThroughObject(winner.Get(), candidateFace))
              CopyInto(hitPoint, candidateFace);
          }
        }
      }
      if (found) {
        if (hitDistance) *hitDistance = std::sqrt(best);
        if (rightSide) *rightSide = VARIANT_FALSE;
      }
    } else if (searchable && (partTypes & kovaGeometryPartBoundary)) {
      ToleranceScope scope(m_spatialReference, false, m_awareness & (kovaAttrZ | kovaAttrM));
      double best = unbounded ? c_NoLimit : searchRadius;
      ComPtr<ISegment> held;
      VARIANT_BOOL side = VARIANT_FALSE;
      if (!threeD) {
        PolyCore::HitBest nearest{best};
        const bool wantSide = rightSide != nullptr;
        ForEachPartView([&](LONG p, const PolyCore::PartView& view, PartSegments& objects) {
          PolyCore::NearestBoundary(
              view, p, WKSPoint{qx, qy}, wantSide, nearest,
              [&](const PolyCore::SpecialView& s, double sofar, double* d, bool* right) {
                return MeasureSpecial(
                    objects, s, sofar, d,
                    [&](const PolyCore::SpecialView& c, ISpatialReference* sr, double best, double* value) {
                      return CurveValueQueries::BoundaryDistance(c.kind, c.value, sr, WKSPoint{qx, qy}, best,
                                                                 c_NoLimit, value, wantSide ? right : nullptr);
                    },
                    [&](ISegment* segment, double best, double* value) {
                      return DistanceThroughObject(segment, query, qx, qy, best, wantSide, value, right);
                    });
              });
        });
        if ((found = nearest.found)) {
          best = nearest.value;
          *partIndex = nearest.part;
          *segmentIndex = nearest.segment;
          side = nearest.right ? VARIANT_TRUE : VARIANT_FALSE;
          // The winner's object answers the side at a vertex and the hit point, as before.
          PartSegments objects(*this, nearest.part);
          held = objects.Query(nearest.segment);
          if (!held) return E_FAIL;
        }
      } else {
        // In 3D: lines by their 3D distance, other segments in plan, no side.
        const WKSPointZ q{qx, qy, qz};
        PolyCore::HitBest nearest{best};
        SearchInSpace(
            nearest, [&](const WKSPointZ& a, const WKSPointZ& b) { return PolyCore::LineDistance(a, b, q); },
            [&](const PolyCore::SpecialView& c, ISpatialReference* sr, double sofar, double* d) {
              return CurveValueQueries::BoundaryDistance(c.kind, c.value, sr, WKSPoint{qx, qy}, sofar, c_NoLimit, d,
                                                         nullptr);
            },
            [&](ISegment* segment, double sofar, double* d) {
              return DistanceInSpaceThroughObject(segment, query, qx, qy, sofar, d);
            });
        if ((found = nearest.found)) {
          best = nearest.value;
          *partIndex = nearest.part;
          *segmentIndex = nearest.segment;
          PartSegments objects(*this, nearest.part);
          held = objects.Query(nearest.segment);
          if (!held) return E_FAIL;
        }
      }
      if (found) {
        if (hitDistance) *hitDistance = best;
        hr = FinishBoundaryHit(*this, *partIndex, *segmentIndex, held.Get(), query, threeD, side == VARIANT_TRUE,
                               rightSide, hitPoint);
        if (FAILED(hr)) return hr;
      }
    }
    if (hit) *hit = found ? VARIANT_TRUE : VARIANT_FALSE;
    return found ? S_OK : S_FALSE;
  });
}

// Part ends are asked only as the whole request; any other mix goes to the base. Ties keep
// the earlier point, so a closed part answers with its from point.
HRESULT EditPolyline::HitTest(IPoint* query, double searchRadius, LONG partTypes, IPoint* hitPoint,
                              double* hitDistance, LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide,
                              VARIANT_BOOL* hit) {
  if (!query) return E_POINTER;
  if (partTypes != kovaGeometryPartEndpoint)
    return EditPolyBase::HitTest(query, searchRadius, partTypes, hitPoint, hitDistance, partIndex, segmentIndex,
                                 rightSide, hit);
  return vxGuard(this, IID_IHitTest, [&]() -> HRESULT {
    double best = searchRadius == -1.0 ? std::numeric_limits<double>::infinity() : searchRadius * searchRadius;
    double localDistance = 0;
    LONG localPart = 0, localSegment = 0;
    VARIANT_BOOL localSide = VARIANT_FALSE, localHit = VARIANT_FALSE;
    if (!hitDistance) hitDistance = &localDistance;
    if (!partIndex) partIndex = &localPart;
    if (!segmentIndex) segmentIndex = &localSegment;
    if (!rightSide) rightSide = &localSide;
    if (!hit) hit = &localHit;
    *hit = VARIANT_FALSE;
    double qx = 0, qy = 0;
    query->QueryCoords(&qx, &qy);
    const auto none = static_cast<IUnknown*>(nullptr);
    Point end(none);
    IPoint* const endFace = &end;
    for (LONG p = 0; p < m_parts.Count(); ++p) {
      for (int atTo = 0; atTo < 2; ++atTo) {
        if (FAILED(atTo ? m_parts[p]->QueryToPoint(endFace) : m_parts[p]->QueryFromPoint(endFace))) continue;
        double x = 0, y = 0;
        end.QueryCoords(&x, &y);
        const double d2 = (x - qx) * (x - qx) + (y - qy) * (y - qy);
        if (!(d2 < best)) continue;
        if (hitPoint) {
          HRESULT hr = CopyInto(hitPoint, endFace);
          if (FAILED(hr)) return hr;
        }
        best = d2;
        *hitDistance = std::sqrt(d2);
        *partIndex = p;
        LONG segments = 0;
        ComPtr<ISegmentCollection> collection;
        if (atTo && SUCCEEDED(collection.QueryFrom(m_parts[p]))) collection->get_SegmentCount(&segments);
        *segmentIndex = atTo ? std::max<LONG>(segments - 1, 0) : 0;
        *hit = VARIANT_TRUE;
      }
    }
    *rightSide = VARIANT_FALSE;
    return *hit ? S_OK : S_FALSE;
  });
}

// A request naming the centroid is the centroid test alone: a hit strictly inside the radius
// (-1 for none). Every other request is the base's.
HRESULT EditPolygon::HitTest(IPoint* query, double searchRadius, LONG partTypes, IPoint* hitPoint,
                             double* hitDistance, LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide,
                             VARIANT_BOOL* hit) {
  if (!query) return E_POINTER;
  if (hit) *hit = VARIANT_FALSE;
  if (!(partTypes & kovaGeometryPartCentroid))
    return EditPolyBase::HitTest(query, searchRadius, partTypes, hitPoint, hitDistance, partIndex, segmentIndex,
                                 rightSide, hit);
  return vxGuard(this, IID_IHitTest, [&]() -> HRESULT {
    double qx = 0, qy = 0;
    query->QueryCoords(&qx, &qy);
    if (rightSide) *rightSide = VARIANT_FALSE;
    // A centroid that could not be brought up to date is no answer: the one held may be stale.
    if (const HRESULT hr = UpdateCenter(); FAILED(hr)) return hr;
    const double radius = searchRadius == -1 ? std::numeric_limits<double>::infinity() : searchRadius;
    const double d = std::hypot(qx - m_centroidX, qy - m_centroidY);
    if (!(d < radius)) return S_FALSE;
    if (hitPoint) hitPoint->PutCoords(m_centroidX, m_centroidY);
    if (hitDistance) *hitDistance = d;
    if (partIndex) *partIndex = 0;
    if (segmentIndex) *segmentIndex = 0;
    if (hit) *hit = VARIANT_TRUE;
    return S_OK;
  });
}

}  // namespace KOVA
