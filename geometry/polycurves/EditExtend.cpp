// Curve extension of polylines: a copy of the source curve whose free part ends are prolonged
// along their end segments to the nearest place where the prolongation meets the target.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/IndexedEnumSegment.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentGeneric.h"
#include "kernel/ArcImpl.h"
#include "kernel/Vector.h"
#include "vexa/circulararc.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {

constexpr int c_MeetRoom = ArcImpl::c_ArcIntersectionRoom;

kovaGeometryType TypeOf(ISegment* s) {
  kovaGeometryType type = kovaGeometryNull;
  s->get_GeometryType(&type);
  return type;
}

// The prolongation of a segment at one end in a form the kernels take: a line (with its
// extension bit) or our own circular arc (on its circle). A Bezier curve goes on along its
// end tangent, as a line of the curve's length from that end. Other kinds have none.
struct Prolongation {
  enum Kind { c_None, c_Line, c_Arc } kind = c_None;
  WKSPoint a{}, b{};
  ULONG extension = 0;
  double shift = 0;  // added to the line's parameter to give the ratio along the segment
  ArcImpl arc;
};

Prolongation ProlongationOf(ISegment* s, bool atFrom) {
  Prolongation p;
  switch (TypeOf(s)) {
    case kovaGeometryLine:
      s->QueryWKSFromPoint(&p.a);
      s->QueryWKSToPoint(&p.b);
      p.extension = atFrom ? kovaExtendEmbeddedAtFrom : kovaExtendEmbeddedAtTo;
      p.kind = Prolongation::c_Line;
      break;
    case kovaGeometryBezier3Curve: {
      double length = 0;
      s->get_Length(&length);
      ComPtr<ILine> tangent;
      tangent.Attach(static_cast<ILine*>(new Line(static_cast<IUnknown*>(nullptr))));
      if (!(length > 0) ||
          FAILED(s->QueryTangent(kovaNoExtension, atFrom ? 0.0 : 1.0, VARIANT_TRUE, length, tangent.Get())))
        break;
      WKSPoint end{}, ahead{};
      ComPtr<ISegment> t;
      if (FAILED(t.QueryFrom(tangent.Get()))) break;
      t->QueryWKSFromPoint(&end);
      t->QueryWKSToPoint(&ahead);
      if (atFrom) {
        // Parameter 1 at the curve's start, t - 1 before it.
        p.a = {2 * end.X - ahead.X, 2 * end.Y - ahead.Y};
        p.b = end;
        p.extension = kovaExtendEmbeddedAtFrom;
        p.shift = -1;
      } else {
        p.a = end;
        p.b = ahead;
        p.extension = kovaExtendEmbeddedAtTo;
        p.shift = 1;
      }
      p.kind = Prolongation::c_Line;
      break;
    }
    case kovaGeometryCircularArc:
      if (Arc* arc = g_OwnSegment<Arc>(s)) {
        p.arc = arc->Value();
        p.extension = atFrom ? kovaExtendEmbeddedAtFrom : kovaExtendEmbeddedAtTo;
        p.kind = Prolongation::c_Arc;
      }
      break;
    default:
      break;
  }
  return p;
}

// Where the prolongation meets the other segment: the points and their ratios along the
// prolonged segment. Target kinds the kernels do not pair are not met.
int Meet(Prolongation& p, ISegment* other, WKSPoint* points, double* ratios) {
  double otherParams[c_MeetRoom];
  IntersectResult r = 0;
  const kovaGeometryType type = TypeOf(other);
  if (type == kovaGeometryLine) {
    WKSPoint c{}, d{};
    other->QueryWKSFromPoint(&c);
    other->QueryWKSToPoint(&d);
    if (p.kind == Prolongation::c_Line)
      r = Vector2D::Intersection(p.a, p.b, p.extension, c, d, 0, points, ratios, otherParams);
    else if (p.kind == Prolongation::c_Arc)
      r = p.arc.Intersection(p.extension, c, d, 0, points, ratios, otherParams);
  } else if (type == kovaGeometryCircularArc) {
    Arc* own = g_OwnSegment<Arc>(other);
    if (!own) return 0;
    ArcImpl target = own->Value();
    if (p.kind == Prolongation::c_Line)
      r = target.Intersection(0, p.a, p.b, p.extension, points, otherParams, ratios);
    else if (p.kind == Prolongation::c_Arc)
      r = p.arc.Intersection(p.extension, target, 0, points, ratios, otherParams);
  }
  const int n = static_cast<int>(std::min<ULONG>(IntersectCount(r), ArcImpl::c_LineIntersectionRoom));
  for (int i = 0; i < n; ++i) ratios[i] += p.shift;
  return n;
}

// The nearest meeting beyond the prolonged end, measured in lengths of the segment; only a
// strictly nearer one replaces *best (so of equal ones the first stays). True when it did.
bool FindClosestIntersection(Prolongation& p, ISegment* other, bool atFrom, double* best, WKSPoint* point) {
  if (p.kind == Prolongation::c_None) return false;
  WKSPoint points[c_MeetRoom];
  double ratios[c_MeetRoom];
  const int n = Meet(p, other, points, ratios);
  bool found = false;
  for (int i = 0; i < n; ++i) {
    const double d = atFrom ? (ratios[i] <= 0 ? -ratios[i] : c_WKSNaN) : (ratios[i] >= 1 ? ratios[i] - 1 : c_WKSNaN);
    if (d < *best) {
      *best = d;
      *point = points[i];
      found = true;
    }
  }
  return found;
}

// A new point at xy with the polyline's awareness and no attribute values.
ComPtr<IPoint> NewEnd(const WKSPoint& xy, LONG awareness) {
  ComPtr<IPoint> point;
  point.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
  ComPtr<IAttributeAwareness> aware;
  if (SUCCEEDED(aware.QueryFrom(point.Get()))) aware->put_AttributeAwareness(awareness);
  point->PutCoords(xy.X, xy.Y);
  return point;
}

// Flag 4: no attributes and no awareness; flag 2: the values of the end it replaces.
void TakeEndAttributes(IPoint* point, ISegment* segment, bool atFrom, LONG flags) {
  ComPtr<IAttributeAwareness> aware;
  if (flags & 4) {
    if (SUCCEEDED(aware.QueryFrom(point))) aware->ClearAttributesAndAwareness();
    return;
  }
  if (!(flags & 2)) return;
  ComPtr<IPoint> old;
  if (FAILED(atFrom ? segment->get_FromPoint(old.Address()) : segment->get_ToPoint(old.Address())) || !old) return;
  double z = c_WKSNaN, m = c_WKSNaN;
  LONG id = 0;
  old->get_Z(&z);
  old->get_M(&m);
  old->get_ID(&id);
  point->put_Z(z);
  point->put_M(m);
  point->put_ID(id);
}

// The segment from the new end to the segment's old end (or back), continuing the segment's
// geometry: a line for a line or a Bezier curve, an arc on the same circle turning the same
// way for a circular arc. Null for other kinds.
ComPtr<ISegment> ExtendedSegment(bool atFrom, ISegment* segment, IPoint* newEnd, ISpatialReference* sr) {
  ComPtr<ISegment> result;
  ComPtr<IPoint> end;
  if (FAILED(atFrom ? segment->get_FromPoint(end.Address()) : segment->get_ToPoint(end.Address())) || !end)
    return result;
  IPoint* first = atFrom ? newEnd : end.Get();
  IPoint* second = atFrom ? end.Get() : newEnd;
  switch (TypeOf(segment)) {
    case kovaGeometryLine:
    case kovaGeometryBezier3Curve: {
      ComPtr<ILine> line;
      line.Attach(static_cast<ILine*>(new Line(sr)));
      if (SUCCEEDED(line->PutCoords(first, second))) result.QueryFrom(line.Get());
      break;
    }
    case kovaGeometryCircularArc: {
      ComPtr<ICircularArc> source;
      ComPtr<IPoint> center;
      VARIANT_BOOL ccw = VARIANT_FALSE;
      if (FAILED(source.QueryFrom(segment)) || FAILED(source->get_CenterPoint(center.Address())) ||
          FAILED(source->get_IsCounterClockwise(&ccw)))
        break;
      ComPtr<ICircularArc> arc;
      arc.Attach(static_cast<ICircularArc*>(new Arc(sr)));
      if (SUCCEEDED(arc->PutCoords(center.Get(), first, second,
                                   ccw ? kovaArcCounterClockwise : kovaArcClockwise)))
        result.QueryFrom(arc.Get());
      break;
    }
    default:
      break;
  }
  return result;
}

VARIANT IndexVariant(LONG i) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = i;
  return v;
}

}  // namespace

HRESULT EditPolyline::ConstructExtended(ICurve* from, ICurve* to, LONG flags, VARIANT_BOOL* performed) {
  return ConstructExtendedEx(from, to, flags, performed, nullptr);
}

HRESULT EditPolyline::ConstructExtendedEx(ICurve* from, ICurve* to, LONG flags, VARIANT_BOOL* performed,
                                          IEnumSegment** added) {
  if (added) *added = nullptr;
  HRESULT hr = EditPolyBase::ConstructExtended(from, to, flags, performed);
  if (hr != S_OK) return hr;
  return vxGuard(this, IID_IConstructCurve3, [&]() -> HRESULT {
    ToleranceScope own(static_cast<IGeometry*>(static_cast<IPolycurve4*>(this)), false, m_awareness, false);
    ComPtr<ISegmentCollection> target;
    HRESULT thr = target.QueryFrom(to);
    if (FAILED(thr)) return thr;
    LONG m = 0;
    target->get_SegmentCount(&m);
    std::vector<ComPtr<ISegment>> targets(static_cast<size_t>(std::max<LONG>(m, 0)));
    for (LONG j = 0; j < m; ++j) target->get_Segment(j, targets[static_cast<size_t>(j)].Address());

    // A part end is connected when another part end (the same part's other end included) lies
    // at exactly the same X and Y; connected ends are not prolonged.
    const LONG parts = PartCount();
    std::vector<WKSPoint> ends(2 * static_cast<size_t>(parts));
    std::vector<bool> connected(ends.size(), false);
    std::vector<size_t> order(ends.size());
    for (LONG p = 0; p < parts; ++p) {
      WKS::SetEmpty(ends[2 * p]);
      WKS::SetEmpty(ends[2 * p + 1]);
      const LONG n = PartSegmentCount(p);
      if (n < 1) continue;
      PartSegment(p, 0)->QueryWKSFromPoint(&ends[2 * p]);
      PartSegment(p, n - 1)->QueryWKSToPoint(&ends[2 * p + 1]);
    }
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    // NaN coordinates after every number: as equal to everything they would break the sort
    // and could part two equal ends.
    auto before = [&](size_t a, size_t b) { return WKS::LessXYNaNLast(ends[a], ends[b]); };
    std::sort(order.begin(), order.end(), before);
    for (size_t k = 1; k < order.size(); ++k) {
      const WKSPoint& a = ends[order[k - 1]];
      const WKSPoint& b = ends[order[k]];
      if (a.X == b.X && a.Y == b.Y) connected[order[k - 1]] = connected[order[k]] = true;
    }

    bool any = false;
    // The segments added, as (part, segment) pairs in the order of adding: the caller's
    // enumerator walks them.
    std::vector<SegmentIndex> listed;
    listed.reserve(2 * static_cast<size_t>(parts));
    ComPtr<ISpatialReference> sr;
    get_SpatialReference(sr.Address());
    const double infinity = std::numeric_limits<double>::infinity();
    for (LONG i = 0; i < parts; ++i) {
      const LONG n = PartSegmentCount(i);
      if (n < 1 || (connected[2 * i] && connected[2 * i + 1])) continue;
      ComPtr<ISegmentCollection> part = SegmentsOf(Part(i));
      if (!part) continue;
      ComPtr<ISegment> fromSegment, toSegment;
      if (!connected[2 * i]) part->get_Segment(0, fromSegment.Address());
      if (!connected[2 * i + 1]) part->get_Segment(n - 1, toSegment.Address());
      double bestFrom = infinity, bestTo = infinity;
      bool foundFrom = false, foundTo = false;
      WKSPoint atFrom{}, atTo{};
      Prolongation pf, pt;
      if (fromSegment && !(flags & 8)) pf = ProlongationOf(fromSegment.Get(), true);
      if (toSegment && !(flags & 16)) pt = ProlongationOf(toSegment.Get(), false);
      for (const ComPtr<ISegment>& t : targets) {
        if (!t) continue;
        if (FindClosestIntersection(pf, t.Get(), true, &bestFrom, &atFrom)) foundFrom = true;
        if (FindClosestIntersection(pt, t.Get(), false, &bestTo, &atTo)) foundTo = true;
      }
      ComPtr<IGeometry> targetGeometry;
      targetGeometry.QueryFrom(to);
      ToleranceScope onTarget(targetGeometry.Get(), false, 0, false);
      const double tolerance = Vector2D::RawTolerance();
      const bool single = fromSegment && toSegment && n == 1;
      if (single && foundFrom && foundTo) {
        const double gap = std::hypot(atFrom.X - atTo.X, atFrom.Y - atTo.Y);
        if (gap <= (std::isnan(tolerance) ? 0.0 : tolerance)) {
          // Both prolongations reach the target at one place: the part closes there.
          ComPtr<IPoint> p = NewEnd(atFrom, m_awareness);
          TakeEndAttributes(p.Get(), fromSegment.Get(), true, flags);
          if (flags & 1) {
            ComPtr<ICurve2> curve;
            if (SUCCEEDED(curve.QueryFrom(fromSegment.Get()))) curve->PutCoordsEx(p.Get(), p.Get());
          } else {
            ComPtr<ISegment> a = ExtendedSegment(true, fromSegment.Get(), p.Get(), sr.Get());
            ComPtr<ISegment> b = ExtendedSegment(false, fromSegment.Get(), p.Get(), sr.Get());
            VARIANT first = IndexVariant(0);
            if (a && SUCCEEDED(part->AddSegment(a.Get(), &first, nullptr))) listed.push_back({i, 0});
            LONG now = 0;
            part->get_SegmentCount(&now);
            VARIANT last = IndexVariant(now - 1);
            if (b && SUCCEEDED(part->AddSegment(b.Get(), nullptr, &last))) listed.push_back({i, now});
          }
          any = true;
          continue;
        }
      }
      if (foundFrom && bestFrom != 0) {
        ComPtr<IPoint> p = NewEnd(atFrom, m_awareness);
        TakeEndAttributes(p.Get(), fromSegment.Get(), true, flags);
        if (flags & 1) {
          fromSegment->put_FromPoint(p.Get());
        } else if (ComPtr<ISegment> s = ExtendedSegment(true, fromSegment.Get(), p.Get(), sr.Get())) {
          VARIANT first = IndexVariant(0);
          if (SUCCEEDED(part->AddSegment(s.Get(), &first, nullptr))) listed.push_back({i, 0});
        }
      }
      if (foundTo && bestTo != 0) {
        ComPtr<IPoint> p = NewEnd(atTo, m_awareness);
        TakeEndAttributes(p.Get(), toSegment.Get(), false, flags);
        if (flags & 1) {
          toSegment->put_ToPoint(p.Get());
        } else if (ComPtr<ISegment> s = ExtendedSegment(false, toSegment.Get(), p.Get(), sr.Get())) {
          LONG now = 0;
          part->get_SegmentCount(&now);
          VARIANT last = IndexVariant(now - 1);
          if (SUCCEEDED(part->AddSegment(s.Get(), nullptr, &last))) listed.push_back({i, now});
        }
      }
      if (foundFrom || foundTo) any = true;
    }
    if (any) {
      *performed = VARIANT_TRUE;
      InvalThis(geometryInvalAll, true);
    }
    if (added) {
      // The enumerator takes the list over, whether or not anything was done; the pairs it
      // names would not survive a simplification, so none follows.
      auto* pairs = static_cast<SegmentIndex*>(std::malloc(std::max<size_t>(listed.size(), 1) * sizeof(SegmentIndex)));
      if (!pairs) throw std::bad_alloc();
      std::copy(listed.begin(), listed.end(), pairs);
      *added = IndexedEnumSegment::New(*this, static_cast<LONG>(listed.size()), pairs);
      if (!*added) return E_OUTOFMEMORY;
    } else if (!listed.empty()) {
      ErrorRecordScope keep;  // the result of the closing simplification is not looked at
      Simplify();
    }
    return any ? S_OK : S_FALSE;
  });
}

}  // namespace KOVA
