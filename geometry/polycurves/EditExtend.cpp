// Curve extension of polylines: a copy of the source curve whose free part ends are prolonged
// along their end segments to the nearest place where the prolongation meets the target.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/IndexedEnumSegment.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/polycurves/core/PartStore.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentGeneric.h"
#include "geometry/segments/SegmentPairs.h"
#include "kernel/ArcImpl.h"
#include "kernel/BezierCurveImpl.h"
#include "kernel/Vector.h"
#include "vexa/circulararc.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {

using PolyCore::CurveValue;
using PolyCore::Ends;
using PolyCore::LiveSlot;
using PolyCore::PartStore;
using PolyCore::SegKind;
using PolyCore::Special;

constexpr int c_MeetRoom = c_SegmentPairRoom;
constexpr WKSPoint c_NoEnd{c_WKSNaN, c_WKSNaN};

kovaGeometryType TypeOf(ISegment* s) {
  kovaGeometryType type = kovaGeometryNull;
  s->get_GeometryType(&type);
  return type;
}

bool HasNaN(const WKSPoint& p) { return std::isnan(p.X) || std::isnan(p.Y); }

// A line record's ends as the line made from it holds them: a NaN anywhere empties both.
Ends AsLineHolds(const Ends& e) { return HasNaN(e.from) || HasNaN(e.to) ? Ends{c_NoEnd, c_NoEnd} : e; }

// The prolongation of a segment at one end in a form the pair kernels take: a line (with its
// extension bit), our own circular arc (on its circle) or elliptic arc (on its ellipse). A
// Bezier curve goes on along its end tangent, as a line of the curve's length from that end.
// Other kinds have none.
struct Prolongation {
  enum Kind { c_None, c_Line, c_Curve } kind = c_None;
  Ends line{};
  ULONG extension = 0;
  double shift = 0;  // added to the line's parameter to give the ratio along the segment
  SegmentValue curve;

  SegmentRef Ref() const { return kind == c_Line ? SegmentRef{SegKind::Line, &line} : RefOf(curve); }
};

// A curve's prolongation along its own circle or ellipse.
template <class V>
Prolongation CurveProlongation(const V& value, bool atFrom) {
  Prolongation p;
  p.curve = value;
  p.extension = atFrom ? kovaExtendEmbeddedAtFrom : kovaExtendEmbeddedAtTo;
  p.kind = Prolongation::c_Curve;
  return p;
}

Prolongation LineProlongation(const WKSPoint& a, const WKSPoint& b, bool atFrom) {
  Prolongation p;
  p.line.from = a;
  p.line.to = b;
  p.extension = atFrom ? kovaExtendEmbeddedAtFrom : kovaExtendEmbeddedAtTo;
  p.kind = Prolongation::c_Line;
  return p;
}

// The tangent from end to ahead, one curve length long, as the line of parameters 0 to 1 past
// the end (at the from end: 1 at the curve's start, t - 1 before it).
Prolongation TangentProlongation(const WKSPoint& end, const WKSPoint& ahead, bool atFrom) {
  Prolongation p;
  if (atFrom) {
    p.line.from = {2 * end.X - ahead.X, 2 * end.Y - ahead.Y};
    p.line.to = end;
    p.extension = kovaExtendEmbeddedAtFrom;
    p.shift = -1;
  } else {
    p.line.from = end;
    p.line.to = ahead;
    p.extension = kovaExtendEmbeddedAtTo;
    p.shift = 1;
  }
  p.kind = Prolongation::c_Line;
  return p;
}

// A segment object's prolongation, asked through its interfaces: another maker's segment, or
// one a slot holds live, which answers for itself.
Prolongation ProlongationOf(ISegment* s, bool atFrom) {
  switch (TypeOf(s)) {
    case kovaGeometryLine: {
      WKSPoint a{}, b{};
      s->QueryWKSFromPoint(&a);
      s->QueryWKSToPoint(&b);
      return LineProlongation(a, b, atFrom);
    }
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
      return TangentProlongation(end, ahead, atFrom);
    }
    case kovaGeometryCircularArc:
      if (Arc* arc = g_OwnSegment<Arc>(s)) return CurveProlongation(arc->Value(), atFrom);
      break;
    case kovaGeometryEllipticArc:
      if (EllipticArc* arc = g_OwnSegment<EllipticArc>(s); arc && !arc->Value().IsEmpty())
        return CurveProlongation(arc->Value(), atFrom);
      break;
    default:
      break;
  }
  return Prolongation{};
}

// A Bezier record's prolongation, as the curve object made from it answers its length and end
// tangent: in the path's spatial reference, under the curve's own tolerance scope.
Prolongation BezierProlongation(const BezierCurveImpl& curve, bool atFrom, ISpatialReference* sr, LONG awareness) {
  if (curve.IsEmpty()) return Prolongation{};
  const ToleranceScope scope(sr, curve.LengthControlPoints(0), false, awareness);
  const double length = curve.Length(0, 1);
  if (!(length > 0) || curve.IsPoint()) return Prolongation{};
  WKSPoint end = c_NoEnd, ahead = c_NoEnd;
  curve.QueryTangent(0, atFrom ? 0.0 : 1.0, true, length, &end, &ahead);
  // The tangent line stores a NaN anywhere as an empty line.
  if (HasNaN(end) || HasNaN(ahead)) end = ahead = c_NoEnd;
  return TangentProlongation(end, ahead, atFrom);
}

// One end segment of a source part: its record read as a value, or the object its slot holds.
struct EndSegment {
  Ends ends{c_NoEnd, c_NoEnd};
  SegKind kind = SegKind::Line;
  const void* value = nullptr;  // a curve record's kernel value
  ISegment* object = nullptr;   // a live slot's object, asked through its interfaces
};

EndSegment ReadEnd(const PartStore& store, size_t i) {
  EndSegment e;
  const Special* s = store.FindSpecial(i);
  if (!s) {
    e.ends = AsLineHolds(store.Records()[i]);
  } else if (!s->Live()) {
    const CurveValue& curve = store.Curve(*s);
    e.kind = PolyCore::KindOf(curve);
    e.value = PolyCore::ValueOf(curve);
    e.ends = PolyCore::EndsOf(curve);
    // An empty elliptic arc reports no ends, whatever it stores.
    if (const auto* elliptic = std::get_if<EllipticArcImpl>(&curve); elliptic && elliptic->IsEmpty())
      e.ends = Ends{c_NoEnd, c_NoEnd};
  } else {
    e.object = SegmentSlots::ObjectOf(store.Live(*s));
    e.object->QueryWKSFromPoint(&e.ends.from);
    e.object->QueryWKSToPoint(&e.ends.to);
  }
  return e;
}

Prolongation ProlongationOf(const EndSegment& e, bool atFrom, ISpatialReference* sr, LONG awareness) {
  if (e.object) return ProlongationOf(e.object, atFrom);
  switch (e.kind) {
    case SegKind::Line: return LineProlongation(e.ends.from, e.ends.to, atFrom);
    case SegKind::Bezier:
      return BezierProlongation(*static_cast<const BezierCurveImpl*>(e.value), atFrom, sr, awareness);
    case SegKind::Arc: return CurveProlongation(*static_cast<const ArcImpl*>(e.value), atFrom);
    case SegKind::Elliptic: {
      const auto& arc = *static_cast<const EllipticArcImpl*>(e.value);
      if (arc.IsEmpty()) break;
      return CurveProlongation(arc, atFrom);
    }
  }
  return Prolongation{};
}

// A target segment as the pair kernels meet it: a line between its ends, or a curve's value
// (our own curves, in place or copied). Another maker's curves are not met.
struct TargetPiece {
  bool valid = false;
  SegKind kind = SegKind::Line;
  Ends ends{};
  const void* value = nullptr;  // a curve's kernel value

  SegmentRef Ref() const { return kind == SegKind::Line ? SegmentRef{kind, &ends} : SegmentRef{kind, value}; }
};

// Where the prolongation meets the target piece: the points and their ratios along the
// prolonged segment, through the pair kernels. A Bezier target that the halving search cannot
// part from the prolongation (it runs along within the tolerance) is not met.
int Meet(const Prolongation& p, const TargetPiece& other, WKSPoint* points, double* ratios) {
  short count = 0;
  HRESULT hr = S_FALSE;
  try {
    hr = g_IntersectSegmentPair(p.Ref(), p.extension, other.Ref(), 0, {&count, points, ratios, nullptr, nullptr, nullptr});
  } catch (const BezierCurveImpl::RecursiveIntersectionException&) {
    return 0;
  }
  if (hr != S_OK) return 0;
  const int n = count;
  for (int i = 0; i < n; ++i) ratios[i] += p.shift;
  return n;
}

// The nearest meeting beyond the prolonged end, measured in lengths of the segment; only a
// strictly nearer one replaces *best (so of equal ones the first stays). True when it did.
bool FindClosestIntersection(const Prolongation& p, const TargetPiece& other, bool atFrom, double* best, WKSPoint* point) {
  if (p.kind == Prolongation::c_None || !other.valid) return false;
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

// The target's segments, read once per operation and walked as values in the target's order
// for every part end: the library's own polycurves and paths through their records in place,
// anything else through its interfaces once, into pieces.
class ExtensionTarget {
 public:
  // self: the geometry being extended; a target that is (or holds) its content changes under
  // the edits and is read through its objects, as they are at each walk.
  void Read(ISegmentCollection* target, const EditPolyBase* self) {
    // A polyline or polygon is here in edit mode: a client reaches its curve face only so.
    const EditPolyBase* edit = nullptr;
    if (PolyBase* poly = PolyBase::OwnOf(target))
      edit = poly->Representation() ? poly->Representation()->AsEdit() : nullptr;
    if (edit && edit != self) {
      for (LONG p = 0; p < edit->PartCount(); ++p) {
        if (const PathBase* impl = edit->PartImpl(p))
          AddStore(impl->Store());
        else
          AddThroughObjects(EditPolyBase::SegmentsOf(edit->Part(p)).Get());
      }
      return;
    }
    const PathBase* path = edit ? nullptr : PathBase::OwnOf(target);
    if (path && !IsPartOf(path, self)) {
      AddStore(path->Store());
      return;
    }
    if (edit || path) {
      // This geometry's own content: its segment objects are held and asked at every walk, so
      // that an end stretched in place is met as it is now.
      LONG n = 0;
      target->get_SegmentCount(&n);
      for (LONG j = 0; j < n; ++j) target->get_Segment(j, m_held.emplace_back().Address());
      m_sources.push_back({Source::c_Held, nullptr, m_held.size()});
      return;
    }
    AddThroughObjects(target);
  }

  template <class Visit>
  void ForEach(Visit&& visit) const {
    size_t cached = 0;
    for (const Source& source : m_sources) {
      switch (source.kind) {
        case Source::c_Store: WalkStore(*source.store, cached, visit); break;
        case Source::c_Objects:
          for (size_t k = 0; k < source.count; ++k) visit(m_cached[cached++]);
          break;
        case Source::c_Held:
          for (const ComPtr<ISegment>& s : m_held) {
            SegmentValue value;
            visit(PieceOf(s.Get(), value));
          }
          break;
      }
    }
  }

 private:
  struct Source {
    enum Kind : uint8_t { c_Store, c_Objects, c_Held } kind;
    const PartStore* store;
    size_t count;  // pieces read through objects
  };

  static bool IsPartOf(const PathBase* path, const EditPolyBase* poly) {
    for (LONG p = 0; p < poly->PartCount(); ++p)
      if (poly->PartImpl(p) == path) return true;
    return false;
  }

  // A segment object as its interfaces describe it; the value of one of our curves is copied
  // into value, which the piece points to.
  static TargetPiece PieceOf(ISegment* s, SegmentValue& value) {
    TargetPiece t;
    if (!s) return t;
    const kovaGeometryType type = TypeOf(s);
    if (type == kovaGeometryLine) {
      s->QueryWKSFromPoint(&t.ends.from);
      s->QueryWKSToPoint(&t.ends.to);
      t.valid = true;
      return t;
    }
    bool own = false;
    if (type == kovaGeometryCircularArc) {
      if (Arc* arc = g_OwnSegment<Arc>(s)) value = arc->Value(), own = true;
    } else if (type == kovaGeometryBezier3Curve) {
      if (BezierCurve* curve = g_OwnSegment<BezierCurve>(s)) value = curve->Value(), own = true;
    } else if (type == kovaGeometryEllipticArc) {
      if (EllipticArc* arc = g_OwnSegment<EllipticArc>(s)) value = arc->Value(), own = true;
    }
    if (own) t = CurvePiece(KindOf(value), RefOf(value).value);
    return t;
  }
  // Only a curve keeps its value here; every other piece is read in place.
  TargetPiece PieceOf(ISegment* s) {
    SegmentValue value;
    TargetPiece t = PieceOf(s, value);
    if (t.valid && t.kind != SegKind::Line) t.value = RefOf(m_values.emplace_back(value)).value;
    return t;
  }

  // A store's objects of other makers (and of classes derived from ours) are read here, in
  // order; the walk takes their pieces as it reaches them.
  void AddStore(const PartStore& store) {
    for (const Special& s : store.Specials()) {
      if (!s.Live()) continue;
      const LiveSlot& slot = store.Live(s);
      if (slot.foreign || s.Foreign()) m_cached.push_back(PieceOf(SegmentSlots::ObjectOf(slot)));
    }
    m_sources.push_back({Source::c_Store, &store, 0});
  }

  void AddThroughObjects(ISegmentCollection* segments) {
    LONG n = 0;
    if (!segments || FAILED(segments->get_SegmentCount(&n))) return;
    for (LONG j = 0; j < n; ++j) {
      ComPtr<ISegment> s;
      segments->get_Segment(j, s.Address());
      m_cached.push_back(PieceOf(s.Get()));
    }
    m_sources.push_back({Source::c_Objects, nullptr, static_cast<size_t>(std::max<LONG>(n, 0))});
  }

  static TargetPiece LinePiece(const Ends& e) { return TargetPiece{true, SegKind::Line, AsLineHolds(e), nullptr}; }
  static TargetPiece CurvePiece(SegKind kind, const void* value) {
    if (!value) return TargetPiece{};
    return TargetPiece{true, kind, {}, value};
  }

  template <class Visit>
  void WalkStore(const PartStore& store, size_t& cached, Visit& visit) const {
    const Ends* records = store.Records();
    const auto specials = store.Specials();
    size_t k = 0;
    for (size_t i = 0; i < store.Count(); ++i) {
      if (k == specials.size() || static_cast<size_t>(specials[k].index) != i) {
        visit(LinePiece(records[i]));
        continue;
      }
      const Special& s = specials[k++];
      if (!s.Live()) {
        visit(CurvePiece(s.Kind(), PolyCore::ValueOf(store.Curve(s))));
        continue;
      }
      const LiveSlot& slot = store.Live(s);
      if (slot.foreign || s.Foreign())
        visit(m_cached[cached++]);
      else if (slot.ends)
        visit(LinePiece(*slot.ends));
      else
        visit(CurvePiece(s.Kind(), slot.value));
    }
  }

  std::vector<Source> m_sources;
  std::vector<TargetPiece> m_cached;
  std::deque<SegmentValue> m_values;
  std::vector<ComPtr<ISegment>> m_held;
};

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
    case kovaGeometryEllipticArc: {
      // On the same ellipse, turning the same way; only our own arcs hand over theirs.
      const EllipticArc* source = g_OwnSegment<EllipticArc>(segment);
      WKSPoint a{}, b{};
      if (!source || FAILED(first->QueryCoords(&a.X, &a.Y)) || FAILED(second->QueryCoords(&b.X, &b.Y))) break;
      const EllipticArcImpl& e = source->Value();
      e.UpdateAxesClassic();
      auto* piece = new EllipticArc(e.m_center, a, b, e.m_rotation, e.m_axisRatio, e.IsCCW(), sr);
      ComPtr<ISegment> made;
      made.Attach(piece->AsSegment());
      if (!piece->Value().IsEmpty()) result = made;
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

namespace {

// The end segments of every part, two entries a part: read from the records, a part of another
// maker through its objects (held in objects while the entries name them).
void ReadEndSegments(const EditPolyBase& poly, std::vector<EndSegment>& endSegments,
                     std::vector<ComPtr<ISegment>>& objects) {
  for (LONG p = 0; p < poly.PartCount(); ++p) {
    const LONG n = poly.PartSegmentCount(p);
    if (n < 1) continue;
    EndSegment* pair = &endSegments[2 * static_cast<size_t>(p)];
    if (const PathBase* impl = poly.PartImpl(p)) {
      pair[0] = ReadEnd(impl->Store(), 0);
      pair[1] = ReadEnd(impl->Store(), static_cast<size_t>(n - 1));
      continue;
    }
    ComPtr<ISegmentCollection> segments = EditPolyBase::SegmentsOf(poly.Part(p));
    for (int e = 0; e < 2 && segments; ++e) {
      ComPtr<ISegment> s;
      segments->get_Segment(e == 0 ? 0 : n - 1, s.Address());
      if (!s) continue;
      s->QueryWKSFromPoint(&pair[e].ends.from);
      s->QueryWKSToPoint(&pair[e].ends.to);
      pair[e].object = s.Get();
      objects.push_back(std::move(s));
    }
  }
}

// A part end is connected when another part end (the same part's other end included) lies at
// exactly the same X and Y; connected ends are not prolonged. Two entries a part, as the ends.
std::vector<bool> ConnectedEnds(const EditPolyBase& poly, const std::vector<EndSegment>& endSegments) {
  std::vector<WKSPoint> ends(endSegments.size());
  std::vector<bool> connected(ends.size(), false);
  std::vector<size_t> order(ends.size());
  for (LONG p = 0; p < poly.PartCount(); ++p) {
    WKS::SetEmpty(ends[2 * p]);
    WKS::SetEmpty(ends[2 * p + 1]);
    if (poly.PartSegmentCount(p) < 1) continue;
    ends[2 * p] = endSegments[2 * p].ends.from;
    ends[2 * p + 1] = endSegments[2 * p + 1].ends.to;
  }
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  // NaN coordinates after every number: as equal to everything they would break the sort and
  // could part two equal ends.
  auto before = [&](size_t a, size_t b) { return WKS::LessXYNaNLast(ends[a], ends[b]); };
  std::sort(order.begin(), order.end(), before);
  for (size_t k = 1; k < order.size(); ++k) {
    const WKSPoint& a = ends[order[k - 1]];
    const WKSPoint& b = ends[order[k]];
    if (a.X == b.X && a.Y == b.Y) connected[order[k - 1]] = connected[order[k]] = true;
  }
  return connected;
}

// The enumerator of the segments added, over a copy of the (part, segment) pairs it takes over;
// null without memory for it. Throws std::bad_alloc without memory for the copy.
IEnumSegment* AddedSegments(EditPolyBase& poly, const std::vector<SegmentIndex>& listed) {
  auto* pairs = static_cast<SegmentIndex*>(std::malloc(std::max<size_t>(listed.size(), 1) * sizeof(SegmentIndex)));
  if (!pairs) throw std::bad_alloc();
  std::copy(listed.begin(), listed.end(), pairs);
  return IndexedEnumSegment::New(poly, static_cast<LONG>(listed.size()), pairs);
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
    ExtensionTarget targets;
    targets.Read(target.Get(), this);

    const LONG parts = PartCount();
    std::vector<EndSegment> endSegments(2 * static_cast<size_t>(parts));
    std::vector<ComPtr<ISegment>> endObjects;  // held for the parts of other makers
    ReadEndSegments(*this, endSegments, endObjects);
    const std::vector<bool> connected = ConnectedEnds(*this, endSegments);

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
      const PathBase* impl = PartImpl(i);
      ISpatialReference* partSr = impl ? impl->SpatialReference() : nullptr;
      const LONG partAwareness = impl ? impl->Awareness() : 0;
      const EndSegment& fromEnd = endSegments[2 * static_cast<size_t>(i)];
      const EndSegment& toEnd = endSegments[2 * static_cast<size_t>(i) + 1];
      // A part of another maker whose end segment it could not hand out has no such end.
      const bool freeFrom = !connected[2 * i] && (impl || fromEnd.object);
      const bool freeTo = !connected[2 * i + 1] && (impl || toEnd.object);
      double bestFrom = infinity, bestTo = infinity;
      bool foundFrom = false, foundTo = false;
      WKSPoint atFrom{}, atTo{};
      Prolongation pf, pt;
      if (freeFrom && !(flags & 8)) pf = ProlongationOf(fromEnd, true, partSr, partAwareness);
      if (freeTo && !(flags & 16)) pt = ProlongationOf(toEnd, false, partSr, partAwareness);
      if (pf.kind != Prolongation::c_None || pt.kind != Prolongation::c_None) {
        targets.ForEach([&](const TargetPiece& t) {
          if (FindClosestIntersection(pf, t, true, &bestFrom, &atFrom)) foundFrom = true;
          if (FindClosestIntersection(pt, t, false, &bestTo, &atTo)) foundTo = true;
        });
      }
      ComPtr<IGeometry> targetGeometry;
      targetGeometry.QueryFrom(to);
      ToleranceScope onTarget(targetGeometry.Get(), false, 0, false);
      const double tolerance = Vector2D::RawTolerance();
      const bool single = freeFrom && freeTo && n == 1;
      const bool closes = single && foundFrom && foundTo &&
                          std::hypot(atFrom.X - atTo.X, atFrom.Y - atTo.Y) <= (std::isnan(tolerance) ? 0.0 : tolerance);
      // Only an end that changes takes its segment object, before any segment is added.
      ComPtr<ISegment> fromSegment, toSegment;
      if (closes || (foundFrom && bestFrom != 0)) part->get_Segment(0, fromSegment.Address());
      if (!closes && foundTo && bestTo != 0) part->get_Segment(n - 1, toSegment.Address());
      if (closes && fromSegment) {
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
      if (foundFrom && bestFrom != 0 && fromSegment) {
        ComPtr<IPoint> p = NewEnd(atFrom, m_awareness);
        TakeEndAttributes(p.Get(), fromSegment.Get(), true, flags);
        if (flags & 1) {
          fromSegment->put_FromPoint(p.Get());
        } else if (ComPtr<ISegment> s = ExtendedSegment(true, fromSegment.Get(), p.Get(), sr.Get())) {
          VARIANT first = IndexVariant(0);
          if (SUCCEEDED(part->AddSegment(s.Get(), &first, nullptr))) listed.push_back({i, 0});
        }
      }
      if (foundTo && bestTo != 0 && toSegment) {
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
      *added = AddedSegments(*this, listed);
      if (!*added) return E_OUTOFMEMORY;
    } else if (!listed.empty()) {
      ErrorRecordScope keep;  // the result of the closing simplification is not looked at
      Simplify();
    }
    return any ? S_OK : S_FALSE;
  });
}

}  // namespace KOVA
