// The point-in-polygon kernels and the point-in-envelope tests.
#include "geometry/polycurves/Containment.h"

#include <cmath>
#include <new>
#include <optional>

#include "framework/ThreadGlobals.h"
#include "framework/ThreadGlobalsInline.h"
#include "framework/Unknown.h"
#include "geometry/core/Point.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/PolycurveBoundary.h"
#include "geometry/segments/Line.h"
#include "kernel/SegmentValueRelations.h"
#include "kernel/Vector.h"
#include "obcore/wks.h"
#include "vexa/envelope.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

// NaN for an empty point (its QueryCoords error is not looked at), which every envelope test
// rejects.
WKSPoint CoordsOf(IGeometry* point) {
  WKSPoint p{c_WKSNaN, c_WKSNaN};
  ComPtr<IPoint> face;
  if (point && SUCCEEDED(point->QueryInterface(IID_IPoint, face.VoidAddress())) && face)
    face->QueryCoords(&p.X, &p.Y);
  return p;
}

WKSEnvelope EnvelopeOf(IGeometry* g) {
  WKSEnvelope e = WKS::EmptyEnvelope();
  if (PolyBase* poly = PolyBase::OwnOf(g)) {
    if (FAILED(poly->QueryWKSEnvelope(&e))) e = WKS::EmptyEnvelope();
    return e;
  }
  if (!g) return e;
  ComPtr<IGeometry3> face;
  if (SUCCEEDED(g->QueryInterface(IID_IGeometry3, face.VoidAddress())) && face) {
    if (FAILED(face->QueryWKSEnvelope(&e))) e = WKS::EmptyEnvelope();
    return e;
  }
  ComPtr<IEnvelope> box;  // parts answer only IGeometry
  if (SUCCEEDED(g->get_Envelope(box.Address())) && box && FAILED(box->QueryWKSCoords(&e))) e = WKS::EmptyEnvelope();
  return e;
}

// The result of one walk: the crossings, or the boundary hit.
struct Walk {
  LONG count = 0;
  bool boundary = false;
};

// The crossing rule over an enumerator; part and segment (may be null) receive each visited
// segment's indexes; with ring >= 0 only that part's segments count (the indexes are then
// read whatever the caller passed).
Walk WalkEnumerator(IEnumSegment* e, const WKSPoint& point, LONG ring, LONG* part, LONG* segment) {
  Walk w;
  LONG ownPart = -1;
  LONG* partOut = ring >= 0 && !part ? &ownPart : part;
  ISegment* s = nullptr;
  while (e->Next(&s, partOut, segment) == S_OK && s) {
    if (ring >= 0 && *partOut != ring) {
      s->Release();
      s = nullptr;
      continue;
    }
    WKSPoint p = point;
    VARIANT_BOOL on = VARIANT_FALSE;
    LONG crossings = 0;
    s->HorizontalIntersectionCount(&p, &on, &crossings);
    s->Release();
    s = nullptr;
    if (on != VARIANT_FALSE) {
      w.boundary = true;
      return w;
    }
    w.count += crossings;
  }
  return w;
}

// The polygon's crossings for the point: through the bands of its index when it is one of ours
// and indexed, else through its indexed enumerator (all segments when it has no index).
Walk PolygonCrossings(IGeometry* polygon, PolyBase* poly, IGeometry* point, const WKSPoint& p, LONG ring, LONG* part,
                      LONG* segment) {
  if (poly) {
    if (SpatialIndexMgr* index = poly->IndexForQuery(false)) {
      SpatialIndexMgr::Crossings c;
      if (index->PointCrossings(p, ring, c)) {
        if (c.onBoundary) {
          if (part) *part = c.part;
          if (segment) *segment = c.segment;
        }
        return Walk{c.count, c.onBoundary};
      }
    }
  }
  ComPtr<ISegmentCollection> segments;
  ComPtr<IEnumSegment> e;
  if (!polygon || FAILED(polygon->QueryInterface(IID_ISegmentCollection, segments.VoidAddress())) || !segments ||
      FAILED(segments->get_IndexedEnumSegments(point, e.Address())) || !e)
    return Walk{};
  return WalkEnumerator(e.Get(), p, ring, part, segment);
}

// Inside or on the boundary, by the boundary strips that can reach the half-line; with no
// tolerance in force every strip is visited.
bool IsPointInsidePolygon(SpatialIndexMgr* index, const WKSPoint& p) {
  const LONG n = index->BoundaryStripCount();
  const double t = Vector2D::RawTolerance();
  LONG total = 0;
  for (LONG i = 0; i < n; ++i) {
    BoundaryStripElement strip{};
    if (FAILED(index->get_BoundaryStripElement(i, strip))) continue;
    const WKSEnvelope& e = strip.envelope;
    if (e.YMin > p.Y + t || e.YMax < p.Y - t || e.XMax < p.X - t) continue;
    ComPtr<IEnumSegment> segments;
    if (FAILED(index->QueryBoundary(i, segments.Address())) || !segments) continue;
    WKSPoint q = p;
    short on = 0;
    total += g_HorizontalIntersection(&q, segments.Get(), &on);
    if (on) return true;
  }
  return (total & 1) != 0;
}

}  // namespace

LONG g_HorizontalIntersection(WKSPoint* point, IEnumSegment* segments, short* onBoundary) {
  short ignored = 0;
  short& flag = onBoundary ? *onBoundary : ignored;
  flag = 0;
  if (!point || !segments) return 0;
  Walk w = WalkEnumerator(segments, *point, -1, nullptr, nullptr);
  if (w.boundary) {
    flag = -1;
    return 1;
  }
  return w.count;
}

bool g_ContainsPoPt(IGeometry* polygon, IGeometry* point) {
  ToleranceScope scope(polygon, point, false, 0, false);
  const WKSPoint p = CoordsOf(point);
  if (!WKS::ContainsPoint(EnvelopeOf(polygon), p)) return false;
  Walk w = PolygonCrossings(polygon, PolyBase::OwnOf(polygon), point, p, -1, nullptr, nullptr);
  return !w.boundary && (w.count & 1) != 0;
}

bool g_ContainsPoPt(IGeometry* polygon, IGeometry* point, LONG ring) {
  ToleranceScope scope(polygon, point, false, 0, false);
  ComPtr<IGeometryCollection> rings;
  ComPtr<IGeometry> part;
  if (!polygon || FAILED(polygon->QueryInterface(IID_IGeometryCollection, rings.VoidAddress())) || !rings ||
      FAILED(rings->QueryGeometries(ring, 1, part.Address())) || !part)
    return false;
  const WKSPoint p = CoordsOf(point);
  if (!WKS::ContainsPoint(EnvelopeOf(part.Get()), p)) return false;
  Walk w = PolygonCrossings(polygon, PolyBase::OwnOf(polygon), point, p, ring, nullptr, nullptr);
  return !w.boundary && (w.count & 1) != 0;
}

bool g_DisjointPtPo(IGeometry* point, IGeometry* polygon, LONG* part, LONG* segment) {
  return g_DisjointPtPo(point, CoordsOf(point), polygon, EnvelopeOf(polygon), part, segment);
}

namespace {

// poly is polygon's own object, or null when polygon is not one of ours.
bool DisjointPtPo(IGeometry* point, const WKSPoint& p, IGeometry* polygon, PolyBase* poly, WKSEnvelope e, LONG* part,
                  LONG* segment) {
  double t = GetGlobalsInline()->xyTolerance;
  if (std::isnan(t)) {
    // No tolerance in force: the grown envelope takes the pair's, as the envelope test's own
    // scope would (the polygon's envelope carries its spatial reference).
    ToleranceScope scope(point, polygon, false, 0, false);
    t = Vector2D::RawTolerance();
  }
  if (std::isnan(t)) t = 0;
  if (!WKS::ContainsPointGrown(e, p, t)) return true;
  Walk w = PolygonCrossings(polygon, poly, point, p, -1, part, segment);
  if (w.boundary) return false;
  if ((w.count & 1) == 0) return true;
  if (part && segment) *part = *segment = -1;
  return false;
}

}  // namespace

bool g_DisjointPtPo(IGeometry* point, const WKSPoint& p, IGeometry* polygon, WKSEnvelope e, LONG* part,
                    LONG* segment) {
  return DisjointPtPo(point, p, polygon, PolyBase::OwnOf(polygon), e, part, segment);
}

bool g_DisjointPtPo(IGeometry* point, const WKSPoint& p, PolyBase& polygon, const WKSEnvelope& box) {
  return DisjointPtPo(point, p, static_cast<IGeometry5*>(&polygon), &polygon, box, nullptr, nullptr);
}

bool g_ContainsRiPt(IGeometry* ring, IGeometry* point) {
  ToleranceScope scope(ring, false, 0, true);
  const WKSPoint p = CoordsOf(point);
  if (!WKS::ContainsPoint(EnvelopeOf(ring), p)) return false;
  // One of the library's rings is read from its records: a line record crosses as its line
  // would, any other slot answers through its object.
  if (PathBase* path = PathBase::OwnOf(ring)) {
    try {
      Walk w;
      const PolyCore::Ends* records = path->Store().Records();
      for (LONG i = 0; i < path->SegmentCount() && !w.boundary; ++i) {
        LONG crossings = 0;
        if (path->IsLineRecord(i)) {
          w.boundary = Line::HorizontalCrossing(records[i].from, records[i].to, p, &crossings);
        } else {
          WKSPoint at = p;
          VARIANT_BOOL on = VARIANT_FALSE;
          path->SegmentAt(i)->HorizontalIntersectionCount(&at, &on, &crossings);
          w.boundary = on != VARIANT_FALSE;
        }
        if (!w.boundary) w.count += crossings;
      }
      return !w.boundary && (w.count & 1) != 0;
    } catch (const std::bad_alloc&) {
      // a curve record that cannot be promoted: the segment walk answers
    }
  }
  ComPtr<ISegmentCollection> segments;
  ComPtr<IEnumSegment> e;
  if (!ring || FAILED(ring->QueryInterface(IID_ISegmentCollection, segments.VoidAddress())) || !segments ||
      FAILED(segments->get_EnumSegments(e.Address())) || !e)
    return false;
  Walk w = WalkEnumerator(e.Get(), p, -1, nullptr, nullptr);
  return !w.boundary && (w.count & 1) != 0;
}

bool g_PolygonContainsWKSPoint(IGeometry* polygon, WKSPoint& point) {
  ToleranceScope scope(polygon, false, 0, false);
  WKSEnvelope e = EnvelopeOf(polygon);
  const double t = Vector2D::RawTolerance();
  if (!std::isnan(t)) WKS::Expand(e, t, t);
  if (!WKS::ContainsPoint(e, point)) return false;
  ComPtr<ISegmentCollection> segments;
  if (!polygon || FAILED(polygon->QueryInterface(IID_ISegmentCollection, segments.VoidAddress())) || !segments)
    return false;
  segments->get_IndexedEnumSegments(nullptr, nullptr);
  PolyBase* poly = PolyBase::OwnOf(polygon);
  SpatialIndexMgr* index = poly ? poly->get_SpatialIndexMgr() : nullptr;
  if (index) {
    // The bands answer as the strips do, without an enumerator per strip.
    SpatialIndexMgr::Crossings c;
    if (index->PointCrossings(point, -1, c)) return c.onBoundary || (c.count & 1) != 0;
    return IsPointInsidePolygon(index, point);
  }
  // Not one of ours: every segment, a boundary point counting as inside.
  ComPtr<IEnumSegment> all;
  if (FAILED(segments->get_EnumSegments(all.Address())) || !all) return false;
  Walk w = WalkEnumerator(all.Get(), point, -1, nullptr, nullptr);
  return w.boundary || (w.count & 1) != 0;
}

SpatialIndexMgr* g_GetIndex(IGeometry* shape) {
  kovaGeometryType type = kovaGeometryNull;
  if (!shape || FAILED(shape->get_GeometryType(&type)) || type != kovaGeometryPolygon) return nullptr;
  PolyBase* poly = PolyBase::OwnOf(shape);
  ComPtr<ISegmentCollection> segments;
  if (!poly || FAILED(segments.QueryFrom(shape))) return nullptr;
  segments->get_IndexedEnumSegments(nullptr, nullptr);
  return poly->get_SpatialIndexMgr();
}

HRESULT g_ContainsPoEnv(IGeometry* polygon, IGeometry* envelope, bool* contains) {
  *contains = false;
  ToleranceScope scope(polygon, envelope, false, 0, false);
  ComPtr<IEnvelope> box;
  if (FAILED(box.QueryFrom(envelope))) return E_INVALIDARG;
  WKSEnvelope e = WKS::EmptyEnvelope();
  box->QueryWKSCoords(&e);
  if (!WKS::Contains(EnvelopeOf(polygon), e)) return S_OK;
  // Its centre must lie in the interior...
  ComPtr<ISpatialReference> sr;
  envelope->get_SpatialReference(sr.Address());
  ComPtr<IGeometry> centre;
  centre.Attach(static_cast<IGeometry*>(static_cast<IPoint*>(new Point(WKS::Center(e), sr.Get()))));
  if (!g_ContainsPoPt(polygon, centre.Get())) return S_OK;
  // ... and no boundary segment may meet it: a ring inside it (a hole) or a segment crossing
  // into it leaves part of it outside.
  // Only the segments whose boxes meet it can: the records' bands find them.
  std::optional<PolycurveBoundary> local;
  HRESULT hr = S_OK;
  const PolycurveBoundary* records = g_PolycurveBoundary(polygon, local, &hr);
  if (!records) return hr;
  *contains = !records->Near(e, [&](const BoundaryRecord& r) { return !g_DisjointEnvSegValue(e, records->Ref(r)); });
  return S_OK;
}

bool g_ContainsEnvPt(IGeometry* envelope, IGeometry* point) {
  ComPtr<IEnvelope> box;
  if (!envelope || FAILED(envelope->QueryInterface(IID_IEnvelope, box.VoidAddress())) || !box) return false;
  WKSEnvelope e = WKS::EmptyEnvelope();
  box->QueryWKSCoords(&e);
  return WKS::ContainsPoint(e, CoordsOf(point));
}

bool g_DisjointPtEnv(IGeometry* point, IGeometry* envelope, bool threeD) {
  ToleranceScope scope(point, envelope, false, threeD ? kovaAttrZ : 0, false);
  ComPtr<IEnvelope> box;
  if (!envelope || FAILED(envelope->QueryInterface(IID_IEnvelope, box.VoidAddress())) || !box) return true;
  WKSEnvelope e = WKS::EmptyEnvelope();
  box->QueryWKSCoords(&e);
  const WKSPoint p = CoordsOf(point);
  WKSEnvelopeZ z{e.XMin, e.YMin, c_WKSNaN, e.XMax, e.YMax, c_WKSNaN};
  WKSPointZ pz{p.X, p.Y, c_WKSNaN};
  if (threeD) {
    ComPtr<IEnvelope2> box2;
    if (SUCCEEDED(box->QueryInterface(IID_IEnvelope2, box2.VoidAddress())) && box2)
      box2->QueryZCoords(&z.ZMin, &z.ZMax);
    ComPtr<IPoint> face;
    if (point && SUCCEEDED(point->QueryInterface(IID_IPoint, face.VoidAddress())) && face) face->get_Z(&pz.Z);
  }
  return g_DisjointPtEnvValue(pz, z, threeD);
}

bool g_DisjointPtEnvValue(const WKSPointZ& point, const WKSEnvelopeZ& envelope, bool threeD) {
  const double t = Vector2D::RawTolerance();
  if (!threeD) {
    WKSEnvelope e{envelope.XMin, envelope.YMin, envelope.XMax, envelope.YMax};
    if (!std::isnan(t)) WKS::Expand(e, t, t);
    return !WKS::ContainsPoint(e, WKSPoint{point.X, point.Y});
  }
  WKSEnvelopeZ z = envelope;
  WKS::Expand(z, std::isnan(t) ? 0.0 : t, std::isnan(t) ? 0.0 : t, GetGlobals()->zTolerance);
  return !WKS::ContainsPoint(z, point);
}

PolygonPlace g_PolygonPlaceValue(IGeometry* polygon, const WKSPoint& point) { return PolygonPlaces(polygon).At(point); }

PolygonPlaces::PolygonPlaces(IGeometry* polygon) : m_polygon(polygon), m_box(EnvelopeOf(polygon)) {
  const double t = Vector2D::RawTolerance();
  if (!std::isnan(t)) WKS::Expand(m_box, t, t);
  if (PolyBase* poly = PolyBase::OwnOf(polygon)) m_index = poly->IndexForQuery(true);
}

PolygonPlace PolygonPlaces::At(const WKSPoint& point) const {
  if (!WKS::ContainsPoint(m_box, point)) return PolygonPlace::Outside;
  Walk w;
  SpatialIndexMgr::Crossings c;
  if (m_index && m_index->PointCrossings(point, -1, c)) {
    w = Walk{c.count, c.onBoundary};
  } else {
    // Another maker's polygon, or a tolerance wider than the bands': every segment.
    ComPtr<ISegmentCollection> segments;
    ComPtr<IEnumSegment> all;
    if (!m_polygon || FAILED(m_polygon->QueryInterface(IID_ISegmentCollection, segments.VoidAddress())) ||
        !segments || FAILED(segments->get_EnumSegments(all.Address())) || !all)
      return PolygonPlace::Outside;
    w = WalkEnumerator(all.Get(), point, -1, nullptr, nullptr);
  }
  if (w.boundary) return PolygonPlace::Boundary;
  return (w.count & 1) != 0 ? PolygonPlace::Inside : PolygonPlace::Outside;
}

}  // namespace KOVA
