#include "geometry/polycurves/core/Measures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "framework/NumericConstants.h"
#include "kernel/KernelToleranceScope.h"
#include "geometry/polycurves/core/PartStore.h"
#include "kernel/WKSOps.h"

namespace KOVA::PolyCore {

namespace {

constexpr double c_NaN = NumericConstants::TheNaN;
constexpr WKSPoint c_EmptyEnd{c_NaN, c_NaN};

bool HasNaN(const WKSPoint& p) { return std::isnan(p.X) || std::isnan(p.Y); }

// The specials of a view, resolved already.
struct ListedSpecials {
  const SpecialView* next;
  const SpecialView* last;
  size_t NextIndex(size_t n) const { return next != last ? static_cast<size_t>(next->index) : n; }
  const SpecialView& Take() { return *next++; }
};

// The specials of a store, each resolved as it is reached, into one place.
struct StoreSpecials {
  const PartStore* store;
  bool attributes;
  size_t k = 0;
  SpecialView current{};
  size_t NextIndex(size_t n) const {
    const auto specials = store->Specials();
    return k < specials.size() ? static_cast<size_t>(specials[k].index) : n;
  }
  const SpecialView& Take() {
    // Live objects lie apart in the heap: the ends of those some places ahead are asked for
    // while the walk works on this one.
    const auto specials = store->Specials();
    if (k + c_Ahead < specials.size() && specials[k + c_Ahead].Live()) {
      const char* ends = reinterpret_cast<const char*>(store->Live(specials[k + c_Ahead]).ends);
      __builtin_prefetch(ends);
      __builtin_prefetch(ends + sizeof(Ends) - 1);
    }
    store->ResolveSpecial(k++, current, attributes);
    return current;
  }
  static constexpr size_t c_Ahead = 16;
};

// A line record's ends as its line holds them: empty when either has a NaN coordinate.
Ends LineEnds(const PartView& part, size_t i) {
  const WKSPoint& from = part.From(i);
  const WKSPoint& to = part.To(i);
  if (HasNaN(from) || HasNaN(to)) return {c_EmptyEnd, c_EmptyEnd};
  return {from, to};
}

// A part read through a view.
struct ViewPart {
  const PartView& view;
  ListedSpecials Specials() const { return {view.specials, view.specials + view.specialCount}; }
  // The ends segment i is read with (i below the segment count).
  Ends EndsAt(size_t i) const {
    const SpecialView* const last = view.specials + view.specialCount;
    const SpecialView* s = std::lower_bound(view.specials, last, i, [](const SpecialView& sv, size_t k) {
      return static_cast<size_t>(sv.index) < k;
    });
    if (s != last && static_cast<size_t>(s->index) == i) return s->ends;
    return LineEnds(view, i);
  }
};

// A part read from its store, with the view's arrays between the specials.
struct StorePart {
  const PartStore& store;
  PartView view;
  bool attributes;
  StorePart(const PartStore& s, bool withAttributes) : store(s), view(s.PlainView()), attributes(withAttributes) {}
  StoreSpecials Specials() const { return {&store, attributes}; }
  Ends EndsAt(size_t i) const {
    if (const Special* s = store.FindSpecial(i)) {
      SpecialView sv{};
      store.ResolveSpecial(static_cast<size_t>(s - store.Specials().data()), sv, false);
      return sv.ends;
    }
    return LineEnds(view, i);
  }
};

// Calls visit(from, to, special) for each segment in order; special is null for a line of the
// part's arrays, whose ends are then the empty ends when either has a NaN coordinate, as a line
// object holds them. Between specials the loop reads the arrays alone.
template <class Part, class Visit>
void ForEachSegment(const Part& part, Visit&& visit) {
  const PartView& view = part.view;
  const size_t n = static_cast<size_t>(view.segments);
  auto specials = part.Specials();
  size_t i = 0;
  while (i < n) {
    const size_t stop = specials.NextIndex(n);
    for (; i < stop; ++i) {
      const WKSPoint& from = view.From(i);
      const WKSPoint& to = view.To(i);
      if (HasNaN(from) || HasNaN(to)) [[unlikely]]
        visit(c_EmptyEnd, c_EmptyEnd, nullptr);
      else
        visit(from, to, nullptr);
    }
    if (i < n) {
      const SpecialView& special = specials.Take();
      visit(special.ends.from, special.ends.to, &special);
      ++i;
    }
  }
}

// A special read as a line: a live line, another maker's segment, or a value-less record.
bool AsLine(const SpecialView* s) { return !s || !s->value || s->kind == SegKind::Line; }

const ArcImpl& ArcOf(const SpecialView& s) { return *static_cast<const ArcImpl*>(s.value); }
const BezierCurveImpl& BezierOf(const SpecialView& s) { return *static_cast<const BezierCurveImpl*>(s.value); }
const EllipticArcImpl& EllipticOf(const SpecialView& s) { return *static_cast<const EllipticArcImpl*>(s.value); }


double LineLength(const WKSPoint& from, const WKSPoint& to) {
  const double dx = to.X - from.X, dy = to.Y - from.Y;
  return std::sqrt(dx * dx + dy * dy);
}

// The curve's area against its chord; 0 for one that adds none (an empty curve among them).
// A circular arc's value is read through a copy: its queries refresh caches in place.
double AreaCorrection(const SpecialView& s) {
  switch (s.kind) {
    case SegKind::Arc: {
      ArcImpl v = ArcOf(s);
      return v.IsEmpty() || v.IsPoint() ? 0.0 : v.Area();
    }
    case SegKind::Bezier: {
      const BezierCurveImpl& v = BezierOf(s);
      if (v.IsEmpty()) return 0.0;
      KernelToleranceScope scope(v.LengthControlPoints(0));
      v.AreaAndCentroid();
      return v.m_area;
    }
    case SegKind::Elliptic: {
      const EllipticArcImpl& v = EllipticOf(s);
      if (v.IsEmpty()) return 0.0;
      KernelToleranceScope scope(v.ScopeExtent());
      return v.Area(nullptr, nullptr);
    }
    case SegKind::Line: break;
  }
  return 0.0;
}

// The region between curve and chord: its area a and a times its centroid; all 0 when it has
// none.
struct Moment {
  double x = 0.0, y = 0.0, area = 0.0;
  bool None() const { return x == 0.0 && y == 0.0 && area == 0.0; }
};

Moment CentroidCorrection(const SpecialView& s) {
  Moment k;
  switch (s.kind) {
    case SegKind::Arc: {
      ArcImpl v = ArcOf(s);
      if (v.IsEmpty() || v.IsLine() || v.IsPoint()) break;
      const double a = v.Area();
      WKSPoint c;
      if (!v.SegmentCentroid(a, &c)) break;
      k = {c.X * a, c.Y * a, a};
      break;
    }
    case SegKind::Bezier: {
      const BezierCurveImpl& v = BezierOf(s);
      if (v.IsEmpty()) break;
      v.AreaAndCentroid();
      k = {v.m_areaMoment.X, v.m_areaMoment.Y, v.m_area};
      break;
    }
    case SegKind::Elliptic: {
      const EllipticArcImpl& v = EllipticOf(s);
      if (v.IsEmpty() || v.IsLine() || v.IsPoint()) break;
      KernelToleranceScope scope(v.ScopeExtent());
      WKSPoint c{c_NaN, c_NaN};
      double a = 0.0;
      v.QueryCentroid(false, c, a);
      k = {c.X * a, c.Y * a, a};
      break;
    }
    case SegKind::Line: break;
  }
  return k;
}

double CurveLength(const SpecialView& s) {
  switch (s.kind) {
    case SegKind::Arc: {
      ArcImpl v = ArcOf(s);
      return v.IsEmpty() ? c_NaN : v.Length();
    }
    case SegKind::Bezier: {
      const BezierCurveImpl& v = BezierOf(s);
      if (v.IsEmpty()) return c_NaN;
      KernelToleranceScope scope(v.LengthControlPoints(0));
      return v.Length(0, 1);
    }
    case SegKind::Elliptic: {
      const EllipticArcImpl& v = EllipticOf(s);
      if (v.IsEmpty()) return c_NaN;
      KernelToleranceScope scope(v.ScopeExtent());
      return v.Length(c_NaN, c_NaN, false);
    }
    case SegKind::Line: break;
  }
  return c_NaN;
}


}  // namespace

WKSEnvelope CurveEnvelope(const SpecialView& s) {
  switch (s.kind) {
    case SegKind::Arc: {
      ArcImpl v = ArcOf(s);
      return v.Envelope();
    }
    case SegKind::Bezier: {
      const BezierCurveImpl& v = BezierOf(s);
      KernelToleranceScope scope(v.LengthControlPoints(0));
      v.UpdateEnvelope();
      return v.m_envelope;
    }
    case SegKind::Elliptic: {
      const EllipticArcImpl& v = EllipticOf(s);
      if (v.IsEmpty()) return WKS::EmptyEnvelope();
      KernelToleranceScope scope(v.ScopeExtent());
      return v.Envelope(false);
    }
    case SegKind::Line: break;
  }
  return WKS::EmptyEnvelope();
}

namespace {
template <class Part>
void AddLengthsOf(const Part& part, MagnitudeSummer& lengths) {
  ForEachSegment(part, [&](const WKSPoint& from, const WKSPoint& to, const SpecialView* s) {
    if (s && s->foreign) [[unlikely]]
      lengths.Add(s->foreign->Length(s->ends));
    else
      lengths.Add(AsLine(s) ? LineLength(from, to) : CurveLength(*s));
  });
}
}  // namespace

void AddLengths(const PartView& part, MagnitudeSummer& lengths) { AddLengthsOf(ViewPart{part}, lengths); }
void AddLengths(const PartStore& part, MagnitudeSummer& lengths) { AddLengthsOf(StorePart(part, false), lengths); }

namespace {
template <class Part>
WKSEnvelope EnvelopeOf(const Part& part) {
  if (part.view.onePoint) return WKS::EnvelopeOf(part.view.vertex, part.view.vertex);
  WKSEnvelope curves = WKS::EmptyEnvelope();
  LinesBox lines;
  ForEachSegment(part, [&](const WKSPoint& from, const WKSPoint& to, const SpecialView* s) {
    if (s && s->foreign) [[unlikely]]
      curves = WKS::Union(curves, s->foreign->Envelope(s->ends));
    else if (AsLine(s))
      lines.Add(from, to);
    else
      curves = WKS::Union(curves, CurveEnvelope(*s));
  });
  if (!lines.any) return curves;
  return WKS::Union(curves, WKSEnvelope{lines.xMin, lines.yMin, lines.xMax, lines.yMax});
}
}  // namespace

// A view of lines only (a straight shape buffer) is read in one tight pass over its ends, with
// the walk's rule: a segment with an empty end adds nothing.
// A view of lines only (a straight shape buffer) is read in one branch-free pass over its ends;
// one with an empty end takes the walk, whose rule is that such a segment adds nothing.
WKSEnvelope Envelope(const PartView& part) {
  if (part.onePoint || part.specialCount != 0 || part.segments <= 0) return EnvelopeOf(ViewPart{part});
  const size_t n = static_cast<size_t>(part.segments);
  // Two sets of bounds, so that consecutive steps do not wait on each other.
  double xMin[2] = {INFINITY, INFINITY}, yMin[2] = {INFINITY, INFINITY};
  double xMax[2] = {-INFINITY, -INFINITY}, yMax[2] = {-INFINITY, -INFINITY};
  bool empty = false;
  auto add = [&](const WKSPoint& p, int k) {
    empty |= (p.X != p.X) | (p.Y != p.Y);
    xMin[k] = std::min(xMin[k], p.X);
    xMax[k] = std::max(xMax[k], p.X);
    yMin[k] = std::min(yMin[k], p.Y);
    yMax[k] = std::max(yMax[k], p.Y);
  };
  if (part.stride == 1) {
    // Consecutive segments share their ends: the vertices are the ends.
    const WKSPoint* v = part.ends;
    size_t i = 0;
    for (; i + 1 <= n; i += 2) {
      add(v[i], 0);
      add(v[i + 1], 1);
    }
    for (; i <= n; ++i) add(v[i], 0);
  } else {
    for (size_t k = 0; k < n; ++k) {
      add(part.From(k), 0);
      add(part.To(k), 1);
    }
  }
  if (empty) return EnvelopeOf(ViewPart{part});
  return {std::min(xMin[0], xMin[1]), std::min(yMin[0], yMin[1]), std::max(xMax[0], xMax[1]),
          std::max(yMax[0], yMax[1])};
}
WKSEnvelope Envelope(const PartStore& part) { return EnvelopeOf(StorePart(part, false)); }

WKSEnvelope Envelope(const PolyView& poly) {
  WKSEnvelope all = WKS::EmptyEnvelope();
  for (int32_t p = 0; p < poly.partCount; ++p) {
    const WKSEnvelope e = Envelope(poly.parts[p]);
    if (!WKS::IsEmpty(e)) all = WKS::Union(all, e);
  }
  return all;
}

// Vertex i + 1 is the end of segment i, and t0 wraps back to the last vertex.
namespace {
template <class Part>
double RingAreaOf(const Part& ring, Workspace& ws) {
  const size_t n = static_cast<size_t>(ring.view.segments);
  if (n == 0) return 0.0;
  MagnitudeSummer& terms = ws.sums[0];
  MagnitudeSummer& corrections = ws.corrections[0];
  terms.Clear();
  corrections.Clear();
  terms.Reserve(n);
  const WKSPoint last = ring.EndsAt(n - 1).to;
  WKSPoint prev = last, cur = ring.EndsAt(0).from;
  ForEachSegment(ring, [&](const WKSPoint&, const WKSPoint& next, const SpecialView* s) {
    terms.Add((next.X - prev.X) * (cur.Y - last.Y));
    prev = cur;
    cur = next;
    if (s && s->foreign) [[unlikely]]
      corrections.Add(s->foreign->AreaCorrection());
    else if (!AsLine(s))
      corrections.Add(AreaCorrection(*s));
  });
  const double correction = corrections.Sum(ws.scratch);
  return correction + 0.5 * terms.Sum(ws.scratch);
}
}  // namespace

double RingArea(const PartView& ring, Workspace& ws) { return RingAreaOf(ViewPart{ring}, ws); }
double RingArea(const PartStore& ring, Workspace& ws) { return RingAreaOf(StorePart(ring, false), ws); }

Orientation OrientationOf(double a) {
  if (a > 0.0) return Orientation::Clockwise;
  if (a < 0.0) return Orientation::CounterClockwise;
  return a == 0.0 ? Orientation::Flat : Orientation::Unknown;
}

// The fan from r, the first segment's from point: each segment's chord gives the triangle's
// doubled area c and c times the sum of its ends; each curve its region's moment against r.
namespace {
template <class Part>
WKSPoint RingCentroidOf(const Part& ring, Workspace& ws) {
  const size_t n = static_cast<size_t>(ring.view.segments);
  if (n == 0) return ring.view.onePoint ? ring.view.vertex : WKSPoint{c_NaN, c_NaN};
  MagnitudeSummer &c = ws.sums[0], &mx = ws.sums[1], &my = ws.sums[2];
  MagnitudeSummer &k = ws.corrections[0], &kx = ws.corrections[1], &ky = ws.corrections[2];
  for (MagnitudeSummer* s : {&c, &mx, &my, &k, &kx, &ky}) s->Clear();
  for (MagnitudeSummer* s : {&c, &mx, &my}) s->Reserve(n);
  const WKSPoint r = ring.EndsAt(0).from;
  ForEachSegment(ring, [&](const WKSPoint& a, const WKSPoint& b, const SpecialView* s) {
    const double ax = a.X - r.X, ay = a.Y - r.Y, bx = b.X - r.X, by = b.Y - r.Y;
    const double ci = ay * bx - ax * by;
    c.Add(ci);
    mx.Add((ax + bx) * ci);
    my.Add((ay + by) * ci);
    Moment m;
    if (s && s->foreign) [[unlikely]]
      s->foreign->CentroidCorrection(m.x, m.y, m.area);
    else if (!AsLine(s))
      m = CentroidCorrection(*s);
    if (m.None()) return;
    k.Add(m.area);
    kx.Add(m.x - m.area * r.X);
    ky.Add(m.y - m.area * r.Y);
  });
  const double sk = k.Sum(ws.scratch), skx = kx.Sum(ws.scratch), sky = ky.Sum(ws.scratch);
  const double area = 0.5 * c.Sum(ws.scratch) + sk;
  const double sx = mx.Sum(ws.scratch), sy = my.Sum(ws.scratch);
  if (area == 0.0) return {c_NaN, c_NaN};
  return {(sx / 6.0 + skx) / area + r.X, (sy / 6.0 + sky) / area + r.Y};
}
}  // namespace

WKSPoint RingCentroid(const PartView& ring, Workspace& ws) { return RingCentroidOf(ViewPart{ring}, ws); }
WKSPoint RingCentroid(const PartStore& ring, Workspace& ws) { return RingCentroidOf(StorePart(ring, false), ws); }

namespace {
template <class Part>
double Length2DOf(const Part& part, Workspace& ws) {
  MagnitudeSummer& lengths = ws.sums[0];
  lengths.Clear();
  lengths.Reserve(static_cast<size_t>(part.view.segments));
  AddLengthsOf(part, lengths);
  return lengths.Sum(ws.scratch);
}
}  // namespace

double Length2D(const PartView& part, Workspace& ws) { return Length2DOf(ViewPart{part}, ws); }
double Length2D(const PartStore& part, Workspace& ws) { return Length2DOf(StorePart(part, false), ws); }

double Length2D(const PolyView& poly, Workspace& ws) {
  MagnitudeSummer& lengths = ws.sums[0];
  lengths.Clear();
  size_t n = 0;
  for (int32_t p = 0; p < poly.partCount; ++p) n += static_cast<size_t>(poly.parts[p].segments);
  lengths.Reserve(n);
  for (int32_t p = 0; p < poly.partCount; ++p) AddLengths(poly.parts[p], lengths);
  return lengths.Sum(ws.scratch);
}

// Each line's Zs are read at its own ends: from(i) and to(i) of the part's arrays, or the
// special's.
namespace {
template <class Part>
double Length3DOf(const Part& part, Workspace& ws) {
  const PartView& view = part.view;
  MagnitudeSummer& lengths = ws.sums[0];
  lengths.Clear();
  lengths.Reserve(static_cast<size_t>(view.segments));
  size_t i = 0;
  ForEachSegment(part, [&](const WKSPoint& from, const WKSPoint& to, const SpecialView* s) {
    const size_t at = i++;
    if (s && s->foreign) [[unlikely]] {
      lengths.Add(s->foreign->Length3D());
      return;
    }
    if (s && s->kind != SegKind::Line) return;  // no length in space
    const double z0 = s ? s->attrs[0].z : view.z ? view.z[view.At(at, 0)] : c_NaN;
    const double z1 = s ? s->attrs[1].z : view.z ? view.z[view.At(at, 1)] : c_NaN;
    if (HasNaN(from) || std::isnan(z0) || std::isnan(z1)) {
      lengths.Add(c_NaN);
      return;
    }
    lengths.Add(WKS::Norm(WKS::Sub(WKSPointZ{to.X, to.Y, z1}, WKSPointZ{from.X, from.Y, z0}), 2));
  });
  return lengths.Sum(ws.scratch);
}
}  // namespace

double Length3D(const PartView& part, Workspace& ws) { return Length3DOf(ViewPart{part}, ws); }
double Length3D(const PartStore& part, Workspace& ws) { return Length3DOf(StorePart(part, true), ws); }

double PolygonArea(const PolyView& poly, Workspace& ws) {
  double total = 0.0;
  for (int32_t p = 0; p < poly.partCount; ++p) total += RingArea(poly.parts[p], ws);
  return total;
}

WKSPoint PolygonCentroid(const PolyView& poly, Workspace& ws) {
  CentroidSum sum;
  double total = 0.0;
  for (int32_t p = 0; p < poly.partCount; ++p) {
    const double a = RingArea(poly.parts[p], ws);
    total += a;
    if (a != 0.0) sum.Add(a, RingCentroid(poly.parts[p], ws));
  }
  return sum.Over(total);
}

bool HoldsCurveValues(const PartStore& part) {
  for (const Special& s : part.Specials())
    if (!s.Foreign() && s.Kind() != SegKind::Line) return true;
  return false;
}

}  // namespace KOVA::PolyCore
