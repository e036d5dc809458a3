#include "geometry/polycurves/core/Clip.h"

#include <algorithm>
#include <cmath>

#include "framework/NumericConstants.h"
#include "geometry/polycurves/core/Measures.h"
#include "kernel/AttributeRule.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"

namespace KOVA::PolyCore {

namespace {

// An empty Z or M.
constexpr double c_Empty = NumericConstants::TheNaN;

}  // namespace

WKSPoint PointOnWindow(const WKSEnvelope& w, double d) {
  const double width = w.XMax - w.XMin, height = w.YMax - w.YMin;
  const double perimeter = 2 * (width + height);
  d = std::fmod(d, perimeter);
  if (d < 0) d += perimeter;
  if (d <= height) return {w.XMin, w.YMin + d};
  if (d <= height + width) return {w.XMin + d - height, w.YMax};
  if (d <= 2 * height + width) return {w.XMax, w.YMax - (d - height - width)};
  return {w.XMax - (d - 2 * height - width), w.YMin};
}

int WindowSideOf(const WKSEnvelope& w, double d) {
  const double width = w.XMax - w.XMin, height = w.YMax - w.YMin;
  if (d < height) return 0;
  if (d < height + width) return 1;
  if (d < 2 * height + width) return 2;
  return 3;
}

bool ProperlyInside(const WKSEnvelope& w, const WKSPoint& p) {
  return w.XMin < p.X && p.X < w.XMax && w.YMin < p.Y && p.Y < w.YMax;
}

const SpecialView* SpecialAt(const PartView& part, size_t i) {
  const SpecialView* end = part.specials + part.specialCount;
  const SpecialView* s = std::lower_bound(part.specials, end, i, [](const SpecialView& v, size_t index) {
    return static_cast<size_t>(v.index) < index;
  });
  return s != end && static_cast<size_t>(s->index) == i ? s : nullptr;
}

CurveValue CurveOf(const SpecialView& s) {
  switch (s.kind) {
    case SegKind::Arc: return *static_cast<const ArcImpl*>(s.value);
    case SegKind::Bezier: return *static_cast<const BezierCurveImpl*>(s.value);
    case SegKind::Elliptic: return *static_cast<const EllipticArcImpl*>(s.value);
    case SegKind::Line: break;
  }
  return CurveValue{};
}

void LineAttributesAt(const PartView& part, size_t i, EndAttributes out[2]) {
  if (part.specialCount != 0)
    if (const SpecialView* s = SpecialAt(part, i)) {
      out[0] = s->attrs[0], out[1] = s->attrs[1];
      return;
    }
  for (int end = 0; end < 2; ++end) {
    const size_t at = part.At(i, end);
    out[end] = EndAttributes{part.z ? part.z[at] : c_Empty, part.m ? part.m[at] : c_Empty, part.id ? part.id[at] : 0};
  }
}

namespace {

// The segments' rule of an attribute at a ratio; a NaN end has none.
double AttributeAt(double a, double b, double t, double tolerance) {
  return AttributeBetween(a, b, !std::isnan(a), !std::isnan(b), t, tolerance, c_Empty);
}

}  // namespace

EndAttributes AttributesAt(const EndAttributes ends[2], double t, const AttributeTolerances& tolerances) {
  EndAttributes out;
  out.z = AttributeAt(ends[0].z, ends[1].z, t, tolerances.z);
  out.m = AttributeAt(ends[0].m, ends[1].m, t, tolerances.m);
  out.id = t == 0.0 ? ends[0].id : t == 1.0 ? ends[1].id : ends[0].id == ends[1].id ? ends[0].id : 0;
  return out;
}

namespace {

// The side arrays' entries of n records from `at` on, two entries a record.
void WriteAttributes(PartStore& store, size_t at, const EndAttributes* attrs, size_t n) {
  double* z = store.ZsForWrite();
  double* m = store.MsForWrite();
  int32_t* id = store.IdsForWrite();
  for (size_t k = 0; k < 2 * n; ++k) {
    if (z) z[2 * at + k] = attrs[k].z;
    if (m) m[2 * at + k] = attrs[k].m;
    if (id) id[2 * at + k] = attrs[k].id;
  }
}

}  // namespace

void AppendPieces(PartStore& store, const Ends* ends, const EndAttributes* attrs, size_t n) {
  const size_t at = store.Count();
  std::copy(ends, ends + n, store.AppendRecords(n));
  if (attrs) WriteAttributes(store, at, attrs, n);
}

// An inside run between two outside ones (undecided runs between count for neither) begins with
// an entering crossing and ends with a leaving one.
void KeepChanges(const WindowCrossing* ring, const RingRun* runs, size_t m, std::vector<WindowCrossing>& kept) {
  bool anyInside = false, anyOutside = false;
  for (size_t k = 0; k < m; ++k) {
    anyInside = anyInside || runs[k] == RingRun::Inside;
    anyOutside = anyOutside || runs[k] == RingRun::Outside;
  }
  if (!anyInside || !anyOutside) return;
  for (size_t k = 0; k < m; ++k) {
    if (runs[k] != RingRun::Inside) continue;
    size_t before = k, after = (k + 1) % m;
    do before = (before + m - 1) % m;
    while (runs[before] == RingRun::Undecided);
    while (runs[after] == RingRun::Undecided) after = (after + 1) % m;
    if (runs[before] == RingRun::Outside) {
      kept.push_back(ring[k]);
      kept.back().entering = true;
    }
    if (runs[after] == RingRun::Outside) {
      kept.push_back(ring[(k + 1) % m]);
      kept.back().entering = false;
    }
  }
}

void LinkAlongRings(std::vector<WindowCrossing>& crossings) {
  const size_t n = crossings.size();
  for (size_t i = 0; i < n; ++i) {
    size_t next = i + 1;
    if (next == n || crossings[next].part != crossings[i].part) {
      next = i;
      while (next > 0 && crossings[next - 1].part == crossings[i].part) --next;
    }
    crossings[i].nextInPart = next;
  }
}

bool LinkAlongWindow(std::vector<WindowCrossing>& crossings, const WKSEnvelope& w, double t,
                     const std::function<double(const WindowCrossing&, int side)>& slope) {
  const size_t n = crossings.size();
  if (n == 0) return true;
  const double perimeter = 2 * ((w.XMax - w.XMin) + (w.YMax - w.YMin));
  std::vector<size_t> sorted(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = i;
  auto before = [&](size_t ia, size_t ib) {
    const WindowCrossing& a = crossings[ia];
    const WindowCrossing& b = crossings[ib];
    if (b.windowDistance > a.windowDistance + t) return true;
    if (a.windowDistance - t > b.windowDistance) return false;
    const int side = WindowSideOf(w, a.windowDistance);
    const double sa = slope(a, side), sb = slope(b, side);
    if (sa < sb - 1e-8) return true;
    if (sa > sb + 1e-8) return false;
    return a.entering && !b.entering;
  };
  std::stable_sort(sorted.begin(), sorted.end(), before);
  crossings[sorted[n - 1]].last = true;
  for (size_t k = 0; k < n; ++k) {
    WindowCrossing& earlier = crossings[sorted[k == 0 ? n - 1 : k - 1]];
    WindowCrossing& later = crossings[sorted[k]];
    if (earlier.entering == later.entering) return false;
    earlier.nextOnWindow = sorted[k];
    const double gap = std::fabs(later.windowDistance - earlier.windowDistance);
    if (gap <= t || std::fabs(gap - perimeter) <= t) later.windowDistance = earlier.windowDistance;
  }
  return true;
}

void MarkTouches(std::vector<WindowCrossing>& crossings, std::vector<int32_t>& wholeParts) {
  const size_t n = crossings.size();
  for (size_t i = 0; i < n; ++i) {
    WindowCrossing& c = crossings[i];
    const WindowCrossing& d = crossings[c.nextOnWindow];
    if (!c.entering && d.windowDistance == c.windowDistance && d.part == c.part && d.segment == c.segment &&
        d.ratio == c.ratio) {
      c.consumed = crossings[c.nextOnWindow].consumed = true;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (!crossings[i].consumed || (i > 0 && crossings[i - 1].part == crossings[i].part)) continue;
    bool all = true;
    for (size_t k = i; k < n && crossings[k].part == crossings[i].part; ++k) all = all && crossings[k].consumed;
    if (all) wholeParts.push_back(crossings[i].part);
  }
}

void WindowCornersBetween(const WKSEnvelope& w, double from, double end, double t,
                          const std::function<void(const WKSPoint&)>& corner) {
  const double width = w.XMax - w.XMin, height = w.YMax - w.YMin;
  const double perimeter = 2 * (width + height);
  const int firstSide = WindowSideOf(w, std::fmod(from, perimeter));
  double at = firstSide == 0   ? height
              : firstSide == 1 ? height + width
              : firstSide == 2 ? 2 * height + width
                               : perimeter;
  int k = firstSide + 1;
  while (at < end - t) {
    corner(WKS::Corner(w, k));
    at += (k % 2 == 1) ? width : height;
    ++k;
  }
}

namespace {

// The largest crossing count a segment kernel answers, a leading 0 and a trailing 1.
constexpr int c_LineCrossingRoom = 16;

// Where the line crosses the window's boundary, ascending, without touching pairs: two equal
// values are a touch and go together, so a run of equal values loses them in pairs and an odd
// run keeps one. Values that are not numbers are dropped.
int32_t LineWindowCrossings(const WKSPoint& a, const WKSPoint& b, const WKSEnvelope& window, bool exactWindow,
                            double* t) {
  constexpr short c_WantParameters = -1;
  LONG count = Vector2D::EnvelopeIntersection(a, b, window, c_WantParameters, t, nullptr, nullptr, exactWindow);
  return TidyCrossings(t, count, c_LineCrossingRoom);
}

}  // namespace

double AlongSide(int side, const WKSPoint& a, const WKSPoint& b) {
  static const WKSPoint directions[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
  return (b.X - a.X) * directions[side].X + (b.Y - a.Y) * directions[side].Y;
}

int NearestSide(const WKSEnvelope& w, const WKSPoint& p) {
  const double gaps[4] = {std::fabs(p.X - w.XMin), std::fabs(p.Y - w.YMax), std::fabs(p.X - w.XMax),
                          std::fabs(p.Y - w.YMin)};
  int side = 0;
  for (int k = 1; k < 4; ++k)
    if (gaps[k] < gaps[side]) side = k;
  return side;
}

int32_t TidyCrossings(double* t, int32_t count, int32_t room) {
  if (count <= 0) return 0;
  count = std::min(count, room - 2);
  double* end = std::remove_if(t, t + count, [](double v) { return std::isnan(v); });
  count = static_cast<int32_t>(end - t);
  std::sort(t, end);
  constexpr double removed = -1.0;  // crossings lie in [0, 1]
  for (int32_t i = 1; i < count; ++i)
    if (t[i] == t[i - 1]) t[i - 1] = t[i] = removed;
  end = std::remove_if(t, t + count, [](double v) { return !(v > removed); });
  return static_cast<int32_t>(end - t);
}

void AppendSortedCrossings(int32_t p, int32_t j, const double* ratios, const double* distances, int32_t count,
                           double perimeter, std::vector<WindowCrossing>& crossings) {
  count = std::min(count, c_SegmentCrossingRoom);
  int32_t order[c_SegmentCrossingRoom];
  for (int32_t k = 0; k < count; ++k) order[k] = k;
  std::sort(order, order + count, [&](int32_t x, int32_t y) { return ratios[x] < ratios[y]; });
  for (int32_t k = 0; k < count; ++k) {
    const double d = distances[order[k]] >= perimeter ? distances[order[k]] - perimeter : distances[order[k]];
    crossings.push_back(WindowCrossing{d, ratios[order[k]], p, j});
  }
}

int32_t InsidePieces(double* c, int32_t n, int32_t crossings, bool* startInside) {
  if (crossings == 0) {
    *startInside = false;
    return n;
  }
  // A crossing at the start of a segment that starts inside is that start again.
  if (*startInside && c[1] == 0.0)
    std::copy(c + 2, c + 1 + crossings, c + 1), n += crossings - 1;
  else
    n += crossings;
  if (c[n - 1] != 1.0 && n % 2 == 1) {
    c[n++] = 1.0;
    *startInside = true;
  } else {
    *startInside = false;
  }
  return n;
}

namespace {

// ClipLinesToWindow with what it reads known at compile time, so that plain line records are
// read in place, as they were before held objects and attributes were read too.
template <bool Attributed, bool Held>
bool ClipLines(const PolyView& poly, const WKSEnvelope& window, double t, bool exactWindow,
               const AttributeTolerances& attributeTolerances, std::vector<PartStore>& out, ClipCurves* curves) {
  WKSEnvelope inner = window, outer = window;
  WKS::Expand(inner, -t, -t);
  WKS::Expand(outer, t, t);
  bool open = false, startInside = false;
  auto add = [&](const WKSPoint& a, const WKSPoint& b, const EndAttributes* attrs) {
    if (!open) {
      out.emplace_back(poly.awareness, false);
      open = true;
    }
    if constexpr (Attributed) {
      const Ends piece{a, b};
      AppendPieces(out.back(), &piece, attrs, 1);
    } else {
      *out.back().AppendRecords(1) = Ends{a, b};
    }
  };
  // A curve goes in as its value, with its ends' attributes.
  auto addCurve = [&](const CurveValue& value, const EndAttributes* attrs) {
    if (!open) {
      out.emplace_back(poly.awareness, false);
      open = true;
    }
    IncomingSpecial in;
    in.curve = &value;
    SegmentRun run;
    run.count = 1;
    run.specials = &in;
    run.specialCount = 1;
    const size_t at = out.back().Count();
    out.back().Replace(at, 0, run);
    if constexpr (Attributed) WriteAttributes(out.back(), at, attrs, 1);
  };
  bool refused = false;
  // The curve at segment i of part p: kept whole by its box, else cut into its pieces inside.
  auto clipCurve = [&](int32_t p, const SpecialView& s, bool first) {
    const Ends& ends = s.ends;
    if (first) startInside = WKS::ContainsPoint(inner, ends.from);
    const WKSEnvelope box = CurveEnvelope(s);
    if (WKS::Contains(outer, box)) {
      addCurve(CurveOf(s), s.attrs);
      startInside = WKS::ContainsPoint(inner, ends.to);
      return;
    }
    double c[c_CurveCrossingRoom];
    int32_t n = 0;
    if (startInside) c[n++] = 0.0;
    // A curve wholly away from the grown window meets no part of its boundary: nothing to ask.
    const int32_t crossings = WKS::Intersects(outer, box) ? curves->Crossings(p, s, c + n) : 0;
    if (crossings == 0 || c[0] > 0.0) open = false;
    n = InsidePieces(c, n, crossings, &startInside);
    for (int32_t k = 0; k + 1 < n; k += 2) {
      CurvePiece piece;
      switch (curves->Piece(p, s, c[k], c[k + 1], &piece)) {
        case PieceAnswer::None: break;
        case PieceAnswer::NoRecord: refused = true; break;
        case PieceAnswer::Made:
          if (piece.curve)
            addCurve(piece.value, piece.attrs);
          else
            add(piece.ends.from, piece.ends.to, piece.attrs);
          break;
      }
      // The curve leaves the window there.
      if (c[k + 1] < 1.0) open = false;
    }
  };
  EndAttributes attrs[2], cut[2];
  Ends held{};
  for (int32_t p = 0; p < poly.partCount; ++p) {
    const PartView& part = poly.parts[p];
    for (int32_t i = 0; i < part.segments; ++i) {
      if constexpr (Held) {
        // One lookup serves both: a curve record goes its own way, a held line reads its ends.
        const SpecialView* s = part.specialCount != 0 ? SpecialAt(part, static_cast<size_t>(i)) : nullptr;
        if (s && s->value && !s->live) {
          clipCurve(p, *s, i == 0);
          continue;
        }
        held = s ? s->ends : Ends{part.From(static_cast<size_t>(i)), part.To(static_cast<size_t>(i))};
      }
      const WKSPoint& from = Held ? held.from : part.From(static_cast<size_t>(i));
      const WKSPoint& to = Held ? held.to : part.To(static_cast<size_t>(i));
      if constexpr (Attributed) LineAttributesAt(part, static_cast<size_t>(i), attrs);
      if (i == 0) {
        open = false;
        startInside = WKS::ContainsPoint(inner, from);
      }
      const WKSEnvelope box{std::fmin(from.X, to.X), std::fmin(from.Y, to.Y), std::fmax(from.X, to.X),
                            std::fmax(from.Y, to.Y)};
      if (WKS::Contains(outer, box)) {
        add(from, to, attrs);
        startInside = WKS::ContainsPoint(inner, to);
      } else {
        double c[c_LineCrossingRoom];
        int32_t n = 0;
        if (startInside) c[n++] = 0.0;
        const int32_t crossings = LineWindowCrossings(from, to, window, exactWindow, c + n);
        if (crossings == 0 || c[0] > 0.0) open = false;
        n = InsidePieces(c, n, crossings, &startInside);
        for (int32_t k = 0; k + 1 < n; k += 2) {
          // The piece's attributes as the line's subcurve gives them: at its start and its
          // start plus its extent.
          if constexpr (Attributed) {
            cut[0] = AttributesAt(attrs, c[k], attributeTolerances);
            cut[1] = AttributesAt(attrs, c[k] + (c[k + 1] - c[k]), attributeTolerances);
          }
          add(Vector2D::QueryPoint(from, to, 0, c[k], true), Vector2D::QueryPoint(from, to, 0, c[k + 1], true), cut);
          // The line leaves the window there.
          if (c[k + 1] < 1.0) open = false;
        }
      }
    }
    open = false;
  }
  return !refused;
}

}  // namespace

bool ClipLinesToWindow(const PolyView& poly, const WKSEnvelope& window, double tolerance, bool exactWindow,
                       const AttributeTolerances& attributeTolerances, std::vector<PartStore>& out,
                       ClipCurves* curves) {
  const double t = std::isnan(tolerance) ? 0.0 : tolerance;
  bool held = false;
  for (int32_t p = 0; p < poly.partCount; ++p) held = held || poly.parts[p].specialCount != 0;
  const auto clip = held ? (poly.awareness != 0 ? ClipLines<true, true> : ClipLines<false, true>)
                         : (poly.awareness != 0 ? ClipLines<true, false> : ClipLines<false, false>);
  return clip(poly, window, t, exactWindow, attributeTolerances, out, curves);
}

// ---- Rings of lines and curve records -------------------------------------------------------

namespace {

// A result ring being traced: its records, two entries a record of their ends' attributes when
// the rings carry them, and the curves among them with their places.
struct RingPieces {
  bool attributed = false;
  std::vector<Ends> ends;
  std::vector<EndAttributes> attrs;
  std::vector<size_t> curveAt;
  std::vector<CurveValue> curves;

  void Push(const Ends& piece, const EndAttributes* endAttrs) {
    ends.push_back(piece);
    if (!attributed) return;
    static constexpr EndAttributes none{c_Empty, c_Empty, 0};
    attrs.push_back(endAttrs ? endAttrs[0] : none);
    attrs.push_back(endAttrs ? endAttrs[1] : none);
  }
  void PushCurve(const CurveValue& value, const EndAttributes* endAttrs) {
    curveAt.push_back(ends.size());
    curves.push_back(value);
    Push(EndsOf(value), endAttrs);
  }
};

// Segment j of a ring: its ends, and the curve record there (null for a line).
struct RingSegment {
  Ends ends;
  const SpecialView* curve;
};
RingSegment SegmentOf(const PartView& part, size_t j) {
  if (part.specialCount != 0)
    if (const SpecialView* s = SpecialAt(part, j)) return {s->ends, s->value && !s->live ? s : nullptr};
  return {Ends{part.From(j), part.To(j)}, nullptr};
}

// The unit tangent of a line at a ratio; false for a line without direction.
bool LineTangentAt(const WKSPoint& a, const WKSPoint& b, double ratio, WKSPoint& p, WKSPoint& q) {
  if (a.X == b.X && a.Y == b.Y) return false;
  p = q = WKSPoint{std::nan(""), std::nan("")};
  Vector2D::QueryTangent(a, b, 0, ratio, true, 1.0, &p, &q);
  return !std::isnan(p.X);
}

// Edges of the boundary as lines no longer than the step, without attributes.
void AddWindowEdgeRecords(const WKSPoint& from, const WKSPoint& to, double step, int32_t maxPieces,
                          RingPieces& ring) {
  WindowEdgeLines(from, to, step, maxPieces,
                  [&](const WKSPoint& a, const WKSPoint& b) { ring.Push(Ends{a, b}, nullptr); });
}

// Rings of line and curve records for ClipRings: the result's rings gather as records, a curve
// kept whole as its record. A curve is asked through curves only where its box does not settle
// the answer: its crossings when the boundary may meet it, its tangent where a run or an order
// along the boundary reads it, its crossings of a half-line the box does not miss, and its
// pieces where the result cuts it or moves its end onto the boundary.
class RecordRings {
 public:
  RecordRings(const PolyView& poly, const WKSEnvelope& w, double t, double step, int32_t maxEdgePieces,
              const AttributeTolerances& attributeTolerances, const LineCrossingsFn& lineCrossings,
              ClipCurves* curves)
      : m_poly(poly), m_w(w), m_t(t), m_step(step), m_maxEdgePieces(maxEdgePieces),
        m_attributeTolerances(attributeTolerances), m_lineCrossings(lineCrossings), m_curves(curves),
        m_attributed(poly.awareness != 0) {
    m_inner = m_outer = w;
    WKS::Expand(m_inner, -t, -t);
    WKS::Expand(m_outer, t, t);
  }

  int32_t Count() const { return m_poly.partCount; }
  bool Skips(int32_t p) const { return m_poly.parts[p].segments == 0; }
  int32_t Segments(int32_t p) const { return m_poly.parts[p].segments; }

  // Where ring p meets the boundary, in ring order. A curve whose box lies away from the
  // boundary by more than the tolerance meets it nowhere: its segment's kernel answers no
  // crossing for it.
  void AppendCrossings(int32_t p, double perimeter, std::vector<WindowCrossing>& crossings) const {
    const PartView& part = m_poly.parts[p];
    for (int32_t j = 0; j < part.segments; ++j) {
      double ratios[c_SegmentCrossingRoom], distances[c_SegmentCrossingRoom];
      const RingSegment s = SegmentOf(part, static_cast<size_t>(j));
      int32_t count = 0;
      if (!s.curve) {
        count = Vector2D::EnvelopeIntersection(s.ends.from, s.ends.to, m_w, 0, ratios, distances, nullptr, false);
      } else {
        const WKSEnvelope box = CurveEnvelope(*s.curve);
        const bool within = m_inner.XMin < box.XMin && box.XMax < m_inner.XMax && m_inner.YMin < box.YMin &&
                            box.YMax < m_inner.YMax;
        if (WKS::Intersects(m_outer, box) && !within)
          count = m_curves->BoundaryCrossings(p, *s.curve, ratios, distances);
      }
      AppendSegmentCrossings(p, j, ratios, distances, count, perimeter, crossings);
    }
  }

  RingRun Run(int32_t p, const WindowCrossing& a, const WindowCrossing& b, bool wraps) const {
    const PartView& part = m_poly.parts[p];
    return RunBetween(part.segments, a, b, wraps, m_w, m_t,
                      [&](int32_t j, double ratio, WKSPoint& at, WKSPoint& q, double& length) {
                        const RingSegment s = SegmentOf(part, static_cast<size_t>(j));
                        if (s.curve) return m_curves->TangentAt(p, *s.curve, ratio, &at, &q, &length);
                        if (!LineTangentAt(s.ends.from, s.ends.to, ratio, at, q)) return false;
                        const double dx = s.ends.to.X - s.ends.from.X, dy = s.ends.to.Y - s.ends.from.Y;
                        length = std::sqrt(dx * dx + dy * dy);
                        return true;
                      });
  }

  WKSEnvelope Box(int32_t p) const {
    const PartView& part = m_poly.parts[p];
    WKSEnvelope all = WKS::EmptyEnvelope();
    for (int32_t j = 0; j < part.segments; ++j) {
      const RingSegment s = SegmentOf(part, static_cast<size_t>(j));
      const WKSPoint& a = s.ends.from;
      const WKSPoint& b = s.ends.to;
      const WKSEnvelope e = s.curve ? CurveEnvelope(*s.curve)
                                    : WKSEnvelope{std::fmin(a.X, b.X), std::fmin(a.Y, b.Y), std::fmax(a.X, b.X),
                                                  std::fmax(a.Y, b.Y)};
      all = WKS::IsEmpty(all) ? e : WKS::Union(all, e);
    }
    return all;
  }

  // The parity of the ring's crossings of the half-line from point towards increasing X. A
  // curve whose box lies above, below or right of it, farther than the tolerance and a
  // millionth of its size, crosses none.
  bool Contains(int32_t p, const WKSPoint& point) const {
    const PartView& part = m_poly.parts[p];
    int32_t sum = 0;
    for (int32_t j = 0; j < part.segments; ++j) {
      const RingSegment s = SegmentOf(part, static_cast<size_t>(j));
      if (!s.curve) {
        sum += m_lineCrossings(s.ends.from, s.ends.to, point);
        continue;
      }
      const WKSEnvelope box = CurveEnvelope(*s.curve);
      const double g = m_t + 1e-6 * std::fmax(box.XMax - box.XMin, box.YMax - box.YMin);
      if (point.Y < box.YMin - g || point.Y > box.YMax + g || point.X > box.XMax + g) continue;
      sum += m_curves->HorizontalCrossings(p, *s.curve, point);
    }
    return (sum & 1) != 0;
  }

  double Slope(const WindowCrossing& c, int side) const {
    const RingSegment s = SegmentOf(m_poly.parts[c.part], static_cast<size_t>(c.segment));
    WKSPoint a{}, b{};
    if (s.curve ? !m_curves->TangentAt(c.part, *s.curve, c.ratio, &a, &b, nullptr)
                : !LineTangentAt(s.ends.from, s.ends.to, c.ratio, a, b))
      return 0;
    return CrossingSlope(c, side, a, b);
  }

  void WindowRing() {
    Begin();
    for (int k = 0; k < 4; ++k) Edge(WKS::Corner(m_w, k), WKS::Corner(m_w, k + 1));
    End();
  }
  void Begin() {
    m_ring = RingPieces{};
    m_ring.attributed = m_attributed;
  }
  // The ring from crossing cr to crossing cx of the same ring, its cut ends moved onto the
  // boundary, a cut line's attributes as the cut gave them.
  void AlongRing(const WindowCrossing& cr, const WindowCrossing& cx) {
    const PartView& part = m_poly.parts[cr.part];
    ForEachPieceBetween(part.segments, cr, cx, [&](int32_t j, double fromRatio, double toRatio, bool first, bool last) {
      const RingSegment s = SegmentOf(part, static_cast<size_t>(j));
      if (s.curve) return AddCurvePiece(cr, cx, *s.curve, fromRatio, toRatio, first, last);
      AddLinePiece(cr, cx, part, j, s.ends, fromRatio, toRatio, first, last);
      return true;
    });
  }
  void Edge(const WKSPoint& a, const WKSPoint& b) { AddWindowEdgeRecords(a, b, m_step, m_maxEdgePieces, m_ring); }
  void End() { m_rings.push_back(std::move(m_ring)); }
  void Whole(int32_t p) {
    const PartView& part = m_poly.parts[p];
    RingPieces& ring = m_rings.emplace_back();
    ring.attributed = m_attributed;
    EndAttributes attrs[2];
    for (int32_t j = 0; j < part.segments; ++j) {
      const RingSegment s = SegmentOf(part, static_cast<size_t>(j));
      if (s.curve) {
        ring.PushCurve(CurveOf(*s.curve), s.curve->attrs);
        continue;
      }
      if (m_attributed) LineAttributesAt(part, static_cast<size_t>(j), attrs);
      ring.Push(s.ends, attrs);
    }
  }

  // A curve's piece that no record holds.
  bool Refused() const { return m_refused; }

  void Deliver(std::vector<PartStore>& out) const {
    for (const RingPieces& ring : m_rings) {
      if (ring.ends.empty()) continue;
      out.emplace_back(m_poly.awareness, true);
      if (ring.curves.empty()) {
        AppendPieces(out.back(), ring.ends.data(), m_attributed ? ring.attrs.data() : nullptr, ring.ends.size());
        continue;
      }
      // One edit brings the records and their curves in.
      std::vector<IncomingSpecial> specials(ring.curves.size());
      for (size_t k = 0; k < specials.size(); ++k) {
        specials[k].index = ring.curveAt[k];
        specials[k].curve = &ring.curves[k];
      }
      SegmentRun run;
      run.count = ring.ends.size();
      run.ends = ring.ends.data();
      run.specials = specials.data();
      run.specialCount = specials.size();
      out.back().Replace(0, 0, run);
      if (m_attributed) WriteAttributes(out.back(), 0, ring.attrs.data(), ring.ends.size());
    }
  }

 private:
  // Line j of the ring between cr and cx, from fromRatio to toRatio: whole, or cut with the
  // attributes its subcurve gives the cut ends.
  void AddLinePiece(const WindowCrossing& cr, const WindowCrossing& cx, const PartView& part, int32_t j,
                    const Ends& line, double fromRatio, double toRatio, bool firstPiece, bool lastPiece) {
    Ends piece = line;
    EndAttributes attrs[2];
    if (m_ring.attributed) LineAttributesAt(part, static_cast<size_t>(j), attrs);
    if (!(fromRatio == 0.0 && toRatio == 1.0)) {
      piece.from = Vector2D::QueryPoint(line.from, line.to, 0, fromRatio, true);
      piece.to = Vector2D::QueryPoint(line.from, line.to, 0, toRatio, true);
      if (m_ring.attributed) {
        const EndAttributes whole[2] = {attrs[0], attrs[1]};
        attrs[0] = AttributesAt(whole, fromRatio, m_attributeTolerances);
        attrs[1] = AttributesAt(whole, fromRatio + (toRatio - fromRatio), m_attributeTolerances);
      }
    }
    if (firstPiece) piece.from = PointOnWindow(m_w, cr.windowDistance);
    if (lastPiece) piece.to = PointOnWindow(m_w, cx.windowDistance);
    m_ring.Push(piece, attrs);
  }

  // The curve's piece between cr and cx: its record when the result keeps it whole where it is,
  // else as its segment cuts it and moves its ends. True when a piece went in.
  bool AddCurvePiece(const WindowCrossing& cr, const WindowCrossing& cx, const SpecialView& s, double fromRatio,
                     double toRatio, bool firstPiece, bool lastPiece) {
    if (fromRatio == 0.0 && toRatio == 1.0 && !firstPiece && !lastPiece) {
      m_ring.PushCurve(CurveOf(s), s.attrs);
      return true;
    }
    const WKSPoint from = PointOnWindow(m_w, cr.windowDistance), to = PointOnWindow(m_w, cx.windowDistance);
    CurvePiece piece;
    switch (m_curves->RingPiece(cr.part, s, fromRatio, toRatio, firstPiece ? &from : nullptr,
                                lastPiece ? &to : nullptr, &piece)) {
      case PieceAnswer::None: return false;
      case PieceAnswer::NoRecord: m_refused = true; return false;
      case PieceAnswer::Made: break;
    }
    if (piece.curve)
      m_ring.PushCurve(piece.value, piece.attrs);
    else
      m_ring.Push(piece.ends, piece.attrs);
    return true;
  }

  const PolyView& m_poly;
  const WKSEnvelope m_w;
  WKSEnvelope m_inner, m_outer;
  const double m_t, m_step;
  const int32_t m_maxEdgePieces;
  const AttributeTolerances& m_attributeTolerances;
  const LineCrossingsFn& m_lineCrossings;
  ClipCurves* const m_curves;
  const bool m_attributed;
  bool m_refused = false;
  RingPieces m_ring;
  std::vector<RingPieces> m_rings;
};

}  // namespace

RingClip ClipLineRingsToWindow(const PolyView& poly, const WKSEnvelope& w, double tolerance, double densify,
                               int32_t maxEdgePieces, const AttributeTolerances& attributeTolerances,
                               const LineCrossingsFn& lineCrossings, std::vector<PartStore>& out,
                               ClipCurves* curves) {
  const double t = std::isnan(tolerance) ? 0.0 : tolerance;
  RecordRings rings(poly, w, t, std::fabs(densify), maxEdgePieces, attributeTolerances, lineCrossings, curves);
  RingClip clip = ClipRings(rings, w, t);
  if (clip == RingClip::Done && rings.Refused()) clip = RingClip::NoRecord;
  if (clip == RingClip::Done) rings.Deliver(out);
  return clip;
}

}  // namespace KOVA::PolyCore
