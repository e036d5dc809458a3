/*
 * Splits the segments of a set of geometries where curves meet other segments, so that both sides
 * share a vertex, and marks geometries whose curves run too close to another segment. The segments
 * are first read as values; curves go into a spatial index, and each segment is tested against the
 * curves near it. The resulting cuts are sorted by geometry and part, then backwards along each
 * part, and that order lets them be applied one segment at a time without disturbing indexes still
 * to be used. Marks and cuts are then written to the entries themselves or to clones put in their
 * place. Pairs of straight lines are not examined.
 */
#include "geometry/engine/CurveSplitting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <tuple>
#include <utility>

#include "framework/Unknown.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/PolycurveSegments.h"
#include "geometry/polycurves/core/Clip.h"
#include "geometry/polycurves/core/PartStore.h"
#include "geometry/segments/DenseAttributes.h"
#include "geometry/segments/SegmentPairs.h"
#include "geometry/segments/SegmentValues.h"
#include "kernel/BezierCurveImpl.h"
#include "kernel/SegmentValueRelations.h"
#include "kernel/Vector.h"
#include "obcore/wks.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

double Distance(const WKSPoint& a, const WKSPoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// Strict on both sides, so a ratio at an end (0 or 1) is not inside; a NaN ratio fails as well.
bool Inside(double ratio) { return ratio > 0 && ratio < 1; }

// Compares bit patterns rather than values: 0.0 and -0.0 differ, while a NaN equals an identical
// NaN. It recognises copies of one computed point, not points that are merely close.
bool SameBits(const WKSPoint& a, const WKSPoint& b) { return std::memcmp(&a, &b, sizeof(WKSPoint)) == 0; }

bool SameSegment(const CurveCut& a, const CurveCut& b) {
  return a.geometry == b.geometry && a.part == b.part && a.index == b.index;
}

// A line is interpolated between its ends; for a curve, the start of the tangent at the ratio is
// the point on the curve.
WKSPoint PointAt(SegmentRef s, double ratio) {
  if (s.kind == SegKind::Line) {
    const Ends& e = s.AsLine();
    return {e.from.X + ratio * (e.to.X - e.from.X), e.from.Y + ratio * (e.to.Y - e.from.Y)};
  }
  WKSPoint from, to;
  g_SegmentTangent(s, ratio, 1.0, from, to);
  return from;
}

// The point of the stretch [r0, r1] of s farthest from the line through c0 and c1, among evenly
// spaced samples (a line's stretch lies on that line: any of its points serves).
WKSPoint FarthestFromChord(SegmentRef s, double r0, double r1, const WKSPoint& c0, const WKSPoint& c1) {
  // Only the 15 interior samples are tried, as the stretch's ends are the chord's own. With r0 =
  // 0.2 and r1 = 0.6, k = 8 samples ratio 0.4.
  constexpr int c_Samples = 16;
  const double dx = c1.X - c0.X, dy = c1.Y - c0.Y, length = std::hypot(dx, dy);
  WKSPoint best = PointAt(s, 0.5 * (r0 + r1));
  if (s.kind == SegKind::Line) return best;
  // Starting below zero lets the first sample win even at distance 0; samples with a NaN distance
  // never win, which leaves the midpoint.
  double bestDistance = -1;
  for (int k = 1; k < c_Samples; ++k) {
    const WKSPoint p = PointAt(s, r0 + (r1 - r0) * k / c_Samples);
    // The cross product over the chord's length is the perpendicular distance to its line. When
    // both chord points coincide there is no line, so the distance from that point is used.
    const double d = length > 0 ? std::fabs((p.X - c0.X) * dy - (p.Y - c0.Y) * dx) / length : Distance(p, c0);
    if (d > bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  return best;
}

// The crossings of two segments that lie on one another, made from the ends: each end of either
// that lies strictly inside the other, within the tolerance of it. At most four.
short OverlapCrossings(SegmentRef s, SegmentRef c, double tolerance, WKSPoint* points, double* ratiosS,
                       double* ratiosC) {
  short n = 0;
  // `own` is the end's ratio on its own segment, 0 or 1, and onS tells which output array it
  // belongs to. If c starts at ratio 0.4 of s, the entry is c's start with ratiosS 0.4 and ratiosC
  // 0, which later cuts s alone.
  const auto take = [&](const WKSPoint& p, SegmentRef other, double own, bool onS) {
    WKSPoint nearest{};
    const double r = g_SegmentNearestRatio(other, p, &nearest);
    // Ends the two segments share project to ratio 0 or 1 and are dropped here. The negated
    // comparison also rejects a NaN distance.
    if (!Inside(r) || !(Distance(p, nearest) <= tolerance)) return;
    points[n] = p;
    ratiosS[n] = onS ? own : r;
    ratiosC[n] = onS ? r : own;
    ++n;
  };
  const Ends es = EndsOf(s), ec = EndsOf(c);
  take(es.from, c, 0.0, true);
  take(es.to, c, 1.0, true);
  take(ec.from, s, 0.0, false);
  take(ec.to, s, 1.0, false);
  return n;
}

// The distance of two segments that do not cross. An elliptic arc and another curve have no
// distance routine: their distance is then the least from points spread along either to the
// other, at most a tolerance apart (up to a cap), so that a miss within the tolerance is seen.
double PairDistance(SegmentRef a, SegmentRef b, double tolerance) {
  // NaN is the signal that no routine exists for this pair of kinds; any other result is returned
  // as it is.
  const double d = g_DistanceSegSegValue(a, b);
  if (!std::isnan(d)) return d;
  const auto least = [tolerance](SegmentRef from, SegmentRef to) {
    const double length = g_SegmentLength(from);
    const double wanted = tolerance > 0 ? std::ceil(length / tolerance) : 0.0;
    // A length of 100 with tolerance 0.5 gives 200 steps; with tolerance 0.001 the 100000 wanted
    // are capped at 4096. NaN is turned into 0 before the clamp, because converting NaN to int is
    // undefined.
    const int samples = static_cast<int>(std::clamp(std::isnan(wanted) ? 0.0 : wanted, 16.0, 4096.0));
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0; k <= samples; ++k)
      best = std::fmin(best, g_DistancePtSegValue(PointAt(from, static_cast<double>(k) / samples), to));
    return best;
  };
  // Sampling runs both ways because the closest place may be an end of either segment, and the
  // ends are always among the samples.
  return std::fmin(least(a, b), least(b, a));
}

// Presents the curves' boxes to the spatial index. An item's number is its position in the vector,
// which the caller maps back to a segment through a parallel list. The vector is held by
// reference, so it must outlive the index and stay unchanged.
class CurveBoxes final : public SpatialIndexItems {
 public:
  explicit CurveBoxes(const std::vector<WKSEnvelope>& boxes) : m_boxes(boxes) {}
  LONG IndexItemCount() override { return static_cast<LONG>(m_boxes.size()); }
  WKSEnvelope IndexItemEnvelope(LONG item) override { return m_boxes[static_cast<size_t>(item)]; }

 private:
  const std::vector<WKSEnvelope>& m_boxes;
};

// Lets unique_ptr give up the index through Release rather than delete.
struct IndexRelease {
  void operator()(SpatialIndexMgr* index) const noexcept { index->Release(); }
};

}  // namespace

// Geometries and parts ascend, but indexes and ratios descend: replacing a segment by several
// shifts only the ones after it, so working from a part's end keeps the remaining cuts' indexes
// valid. NaN ratios come after all numbers on the same segment, which keeps this a strict weak
// ordering as std::sort requires.
bool g_CurveCutBefore(const CurveCut& p, const CurveCut& q) {
  if (p.geometry != q.geometry) return p.geometry < q.geometry;
  if (p.part != q.part) return p.part < q.part;
  if (p.index != q.index) return p.index > q.index;
  const bool pNaN = std::isnan(p.ratio), qNaN = std::isnan(q.ratio);
  if (pNaN || qNaN) return !pNaN && qNaN;
  return p.ratio > q.ratio;
}

// Sorts the cuts, drops those with NaN ratios and merges neighbours on one segment within the
// tolerance. Each cut is compared with the last one kept, not the last one dropped, so a chain of
// close cuts cannot drift into a single one. For cuts 0.3 apart with a tolerance of 0.5, the first
// is kept, the second dropped and the third, 0.6 from the first, kept.
void g_SortCurveCuts(std::vector<CurveCut>& cuts, double xyTolerance) {
  std::sort(cuts.begin(), cuts.end(), g_CurveCutBefore);
  // A cut dropped for the one kept beside it leaves its partner on the other segment with a
  // point of its own: the partner takes the kept point, so that the two still share a vertex.
  std::vector<std::pair<WKSPoint, WKSPoint>> moved;
  size_t kept = 0;
  for (const CurveCut& c : cuts) {
    if (std::isnan(c.ratio)) continue;
    if (kept > 0 && SameSegment(c, cuts[kept - 1]) && Distance(c.point, cuts[kept - 1].point) <= xyTolerance) {
      if (!SameBits(c.point, cuts[kept - 1].point)) moved.emplace_back(c.point, cuts[kept - 1].point);
      continue;
    }
    // Compacts in place; `kept` never passes the element being read, so no unread cut is
    // overwritten.
    cuts[kept++] = c;
  }
  cuts.resize(kept);
  if (moved.empty()) return;
  // The partner is found by its bits, which works because both cuts of a crossing were given a
  // copy of the same point. Each cut takes at most one replacement.
  for (CurveCut& c : cuts)
    for (const auto& [from, to] : moved)
      if (SameBits(c.point, from)) {
        c.point = to;
        break;
      }
}

// Tells whether two segments come close enough to leave a sliver: an end of one hangs over the
// inside of the other at more than xyTolerance but less than gap, or two consecutive crossings
// enclose a region that is thin at its widest sampled place. The ratios and points must match
// index for index.
bool g_UnsafeGap(SegmentRef a, SegmentRef b, double xyTolerance, double gap, int crossings, const WKSPoint* points,
                 const double* ratiosA, const double* ratiosB) {
  const auto over = [&](const WKSPoint& p, SegmentRef other) {
    WKSPoint nearest{};
    const double r = g_SegmentNearestRatio(other, p, &nearest);
    const double d = Distance(p, nearest);
    // A distance of xyTolerance or less counts as touching rather than as a gap. An end that
    // projects onto the other segment's end is not over it.
    return Inside(r) && xyTolerance < d && d < gap;
  };
  const Ends ea = EndsOf(a), eb = EndsOf(b);
  if (over(ea.from, b) || over(ea.to, b) || over(eb.from, a) || over(eb.to, a)) return true;
  if (crossings < 2) return false;
  // Consecutive crossings along a: the two stretches between them bound one region each.
  int order[c_SegmentPairRoom];
  // The count is capped at the size of the order array.
  const int n = std::min(crossings, c_SegmentPairRoom);
  std::iota(order, order + n, 0);
  // NaN ratios are sorted to the end, so the loop below can stop at the first one it meets.
  std::sort(order, order + n, [&](int i, int j) {
    const bool iNaN = std::isnan(ratiosA[i]), jNaN = std::isnan(ratiosA[j]);
    if (iNaN || jNaN) return !iNaN && jNaN;
    return ratiosA[i] < ratiosA[j];
  });
  for (int k = 1; k < n; ++k) {
    const int i = order[k - 1], j = order[k];
    if (std::isnan(ratiosA[j]) || std::isnan(ratiosB[i]) || std::isnan(ratiosB[j])) break;
    // Both stretches are measured from the same chord, so their farthest points face each other.
    // If a bulges 1.00 and b 1.05 at the same place on one side, the points are 0.05 apart, and a
    // gap of 0.1 makes the pair unsafe.
    const WKSPoint fa = FarthestFromChord(a, ratiosA[i], ratiosA[j], points[i], points[j]);
    // The two segments may run in opposite directions, so b's ratios are put in ascending order
    // first.
    const WKSPoint fb =
        FarthestFromChord(b, std::min(ratiosB[i], ratiosB[j]), std::max(ratiosB[i], ratiosB[j]), points[i], points[j]);
    if (Distance(fa, fb) <= gap) return true;
  }
  return false;
}

// Finds the cuts for all segments and raises marks for geometries that come too close. `marks` is
// both input and output, indexed by geometry number: it is grown if needed, entries already set
// stay set, and geometry numbers must not be negative. The cuts come back sorted and merged.
std::vector<CurveCut> g_FindCurveCuts(std::span<const SplitSegment> segments, double tolerance, double xyTolerance,
                                      std::vector<uint8_t>& marks) {
  std::vector<CurveCut> cuts;
  std::vector<size_t> curves;
  std::vector<WKSEnvelope> boxes;
  WKSEnvelope extent = WKS::EmptyEnvelope();
  int32_t lastGeometry = -1;
  for (size_t k = 0; k < segments.size(); ++k) {
    lastGeometry = std::max(lastGeometry, segments[k].geometry);
    // Only curves are indexed. Lines take part solely as the querying side below, so a pair of
    // lines is never formed.
    if (segments[k].value.kind == SegKind::Line) continue;
    const WKSEnvelope box = g_SegmentValueEnvelope(segments[k].value);
    if (WKS::IsEmpty(box)) continue;
    curves.push_back(k);
    boxes.push_back(box);
    extent = WKS::Union(extent, box);
  }
  if (marks.size() < static_cast<size_t>(lastGeometry + 1)) marks.resize(static_cast<size_t>(lastGeometry + 1), 0);
  if (curves.empty()) return cuts;

  CurveBoxes items(boxes);
  std::unique_ptr<SpatialIndexMgr, IndexRelease> index(new SpatialIndexMgr(items, extent));
  // A negative or NaN tolerance becomes 0 for growing boxes and for snapping.
  const double grow = tolerance > 0 ? tolerance : 0.0;
  const double snap = xyTolerance > 0 ? xyTolerance : 0.0;
  std::vector<int32_t> found;
  // Room for every crossing the pair kernels can report, per call.
  WKSPoint points[c_SegmentPairRoom];
  double ratiosS[c_SegmentPairRoom], ratiosC[c_SegmentPairRoom];
  const auto mark = [&marks](int32_t g) { marks[static_cast<size_t>(g)] = 1; };

  for (size_t si = segments.size(); si-- > 0;) {
    const SplitSegment& s = segments[si];
    WKSEnvelope box = g_SegmentValueEnvelope(s.value);
    // Growing the box by the tolerance also finds curves that do not cross the segment but pass
    // within reach of it.
    WKS::Expand(box, grow, grow);
    if (WKS::IsEmpty(box)) continue;
    found.clear();
    index->Query(box, found);
    const Ends endsS = EndsOf(s.value);
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
      const size_t ci = curves[static_cast<size_t>(*it)];
      // Never a segment against itself, and each pair of curves once, so that both sides of a
      // crossing take the one point the pair gave.
      if (ci == si || (s.value.kind != SegKind::Line && ci < si)) continue;
      const SplitSegment& c = segments[ci];
      // When both geometries are already marked, the closeness tests could change nothing and are
      // skipped; the cuts are still collected.
      const bool bothMarked = marks[static_cast<size_t>(s.geometry)] && marks[static_cast<size_t>(c.geometry)];
      short n = 0;
      LONG touching = 0;
      bool overlap = false;
      PairIntersection out{&n, points, ratiosS, ratiosC, &touching, &overlap};
      HRESULT hr = E_FAIL;
      try {
        hr = g_IntersectSegmentPair(s.value, 0, c.value, 0, out);
      } catch (const BezierCurveImpl::RecursiveIntersectionException&) {
        // Curves that run within the tolerance of each other: no clean crossing to cut at.
        mark(s.geometry);
        mark(c.geometry);
        continue;
      }
      if (FAILED(hr)) continue;
      // S_FALSE counts as no crossing, whatever count was written.
      if (hr == S_FALSE) n = 0;
      if (overlap) {
        // Segments lying on one another are cut at each other's ends instead. The touching bits
        // belonged to the crossings just replaced, so they are cleared.
        n = OverlapCrossings(s.value, c.value, grow, points, ratiosS, ratiosC);
        touching = 0;
      }
      const Ends endsC = EndsOf(c.value);
      bool touch = false;
      for (short k = 0; k < n; ++k) {
        // A crossing at (or within the tolerance of) an end is that end, exactly.
        WKSPoint& p = points[k];
        // With snap 0.01, a crossing 0.004 from an end counts as that end even though its ratio is
        // strictly inside; without this, a tiny piece would be cut off.
        const bool nearS = !Inside(ratiosS[k]) || Distance(p, endsS.from) <= snap || Distance(p, endsS.to) <= snap;
        const bool nearC = !Inside(ratiosC[k]) || Distance(p, endsC.from) <= snap || Distance(p, endsC.to) <= snap;
        if (nearS) {
          const bool atTo = Distance(p, endsS.to) < Distance(p, endsS.from);
          ratiosS[k] = atTo ? 1.0 : 0.0;
          p = atTo ? endsS.to : endsS.from;
        }
        if (nearC) {
          const bool atTo = Distance(p, endsC.to) < Distance(p, endsC.from);
          ratiosC[k] = atTo ? 1.0 : 0.0;
          // When the crossing is at an end of both segments, s's end has already been taken as the
          // point and is kept. When it is only at c's end, s will be cut exactly at that end.
          if (!nearS) p = atTo ? endsC.to : endsC.from;
        }
        // Bit k of the mask belongs to crossing k. A touch at an end of both segments is an
        // ordinary junction and does not count.
        if ((touching & (1L << k)) && (Inside(ratiosS[k]) || Inside(ratiosC[k]))) touch = true;
      }
      // Closeness is decided in order of cost: a touch along the inside, then, without crossings,
      // the distance between the segments, and otherwise the regions between crossings, with twice
      // the tolerance as the gap. Overlapping pairs are cut but not marked here.
      if (!overlap && !bothMarked) {
        bool close = touch;
        if (!close && n == 0) close = PairDistance(s.value, c.value, tolerance) <= tolerance;
        if (!close && n > 0)
          close = g_UnsafeGap(s.value, c.value, xyTolerance, 2 * tolerance, n, points, ratiosS, ratiosC);
        if (close) {
          mark(s.geometry);
          mark(c.geometry);
        }
      }
      // Only ratios strictly inside make a cut. With ratiosS 1 and ratiosC 0.4, s ends on c and c
      // alone is cut; a true crossing pushes two cuts carrying the same point bit for bit, which
      // g_SortCurveCuts relies on.
      for (short k = n; k-- > 0;) {
        if (Inside(ratiosS[k])) cuts.push_back({s.geometry, s.part, s.index, ratiosS[k], points[k]});
        if (Inside(ratiosC[k])) cuts.push_back({c.geometry, c.part, c.index, ratiosC[k], points[k]});
      }
    }
  }
  g_SortCurveCuts(cuts, xyTolerance);
  return cuts;
}

// ---- the geometries ---------------------------------------------------------------------------

namespace {

// Thrown to abandon the whole operation; g_SplitAtCurves turns it into its failure status.
struct SplitFailure {};

// Copies the curve held in the value. A line has no curve form and throws, so callers must test
// the kind first.
PolyCore::CurveValue AsCurve(const SegmentValue& v) {
  switch (KindOf(v)) {
    case SegKind::Arc: return std::get<ArcImpl>(v);
    case SegKind::Bezier: return std::get<BezierCurveImpl>(v);
    case SegKind::Elliptic: return std::get<EllipticArcImpl>(v);
    case SegKind::Line: break;
  }
  throw SplitFailure{};
}

PointAttributes Attributes(const PolyCore::EndAttributes& e, uint8_t awareness) {
  PointAttributes p = PointAttributes::Empty();
  p.z = e.z;
  p.m = e.m;
  p.id = e.id;
  p.awareness = awareness;
  return p;
}

// The inputs read once, as values: lines as their ends, curves as copies of their values.
class SplitInputs {
 public:
  // Appends the segments of geometry g; false (nothing kept) when its segments cannot all be
  // read as values.
  bool Read(IGeometry* geometry, int32_t g) {
    // The segment count is remembered so that a walk failing halfway can be undone. Only the
    // segment records are cut back; values already stored stay unused in the deques.
    const size_t before = m_segments.size();
    bool stopped = false;
    HRESULT hr = PolycurveSegments::Walk(geometry, false, &stopped, [&](const PolycurveSegment& s) {
      SegmentRef value{};
      if (s.value.kind == SegKind::Line) {
        m_lines.push_back(s.value.AsLine());
        value = {SegKind::Line, &m_lines.back()};
      } else {
        m_curves.push_back(g_SegmentValueOf(s.value));
        value = RefOf(m_curves.back());
      }
      m_segments.push_back({g, s.part, s.index, value});
      // Returning false lets the walk go on to the next segment; HasCurve returns true to end it
      // at the first curve.
      return false;
    });
    if (SUCCEEDED(hr)) return true;
    m_segments.resize(before);
    return false;
  }
  const std::vector<SplitSegment>& Segments() const { return m_segments; }

 private:
  // The segment records point into these two containers. A deque leaves its elements in place when
  // appended to, whereas a growing vector would move them and leave those pointers dangling.
  std::deque<Ends> m_lines;
  std::deque<SegmentValue> m_curves;
  std::vector<SplitSegment> m_segments;
};

bool HasCurve(IGeometry* geometry) {
  bool stopped = false;
  HRESULT hr = PolycurveSegments::Walk(geometry, false, &stopped,
                                       [](const PolycurveSegment& s) { return s.value.kind != SegKind::Line; });
  return SUCCEEDED(hr) && stopped;
}

// Segment `index` of the part replaced by its pieces at the cuts [first, last) (ratios
// descending), as records: the pieces of a curve are its own sub-curves, each cut point the
// vertex between two pieces, Z, M and ID there as the segment's own interpolation gives them.
// A segment that is not what the search read (another kind, other ends), or one held as another
// maker's object, is left whole.
void CutSegment(PathBase& path, const SegmentRef read, const CurveCut* first, const CurveCut* last) {
  PolyCore::ViewScratch scratch;
  const PolyCore::PartView view = path.Store().View(scratch);
  const size_t i = static_cast<size_t>(first->index);
  // The cast turns a negative index into a huge one, so this one test rejects both ends of the
  // range.
  if (i >= static_cast<size_t>(view.segments)) return;
  const PolyCore::SpecialView* special = view.specialCount ? PolyCore::SpecialAt(view, i) : nullptr;
  Ends line{};
  SegmentRef value{SegKind::Line, nullptr};
  if (special && special->kind != SegKind::Line) {
    if (!special->value) return;
    value = {special->kind, special->value};
  } else {
    line = PolyCore::LineAt(view, i);
    value = {SegKind::Line, &line};
  }
  const Ends ends = EndsOf(value), readEnds = EndsOf(read);
  // The ends are compared bit for bit: the ratios only hold for the very segment the search read.
  if (value.kind != read.kind || std::memcmp(&ends, &readEnds, sizeof(Ends)) != 0) return;

  PolyCore::EndAttributes endAttributes[2];
  if (special) {
    endAttributes[0] = special->attrs[0];
    endAttributes[1] = special->attrs[1];
  } else {
    PolyCore::LineAttributesAt(view, i, endAttributes);
  }
  const uint8_t awareness = path.Store().Awareness();
  const SegmentAttributes attributes(Attributes(endAttributes[0], awareness), Attributes(endAttributes[1], awareness));

  // n cuts make n + 1 pieces. Attributes take two slots per piece, its start at 2k and its end at
  // 2k + 1.
  const size_t pieces = static_cast<size_t>(last - first) + 1;
  std::vector<Ends> pieceEnds(pieces);
  std::vector<double> z(2 * pieces), m(2 * pieces);
  std::vector<int32_t> id(2 * pieces);
  // Sized in full beforehand because the special records keep pointers to its elements, which
  // growth would invalidate.
  std::vector<PolyCore::CurveValue> curves(value.kind == SegKind::Line ? 0 : pieces);
  std::vector<PolyCore::IncomingSpecial> specials;
  double r0 = 0;
  WKSPoint p0 = ends.from;
  for (size_t k = 0; k < pieces; ++k) {
    // For cuts at 0.75 and 0.25, k = 0 reads the last one and gives [0, 0.25], k = 1 gives [0.25,
    // 0.75], and k = 2 has no cut left and runs to the segment's end, [0.75, 1].
    const CurveCut* cut = k + 1 < pieces ? last - 1 - k : nullptr;  // ascending ratios
    const double r1 = cut ? cut->ratio : 1.0;
    const WKSPoint p1 = cut ? cut->point : ends.to;
    SegmentValue piece;
    // Giving up here leaves the segment whole, since the path is not changed until all pieces are
    // made.
    if (!g_SegmentPart(value, r0, r1, p0, p1, piece)) return;
    pieceEnds[k] = EndsOf(RefOf(piece));
    if (value.kind != SegKind::Line) {
      curves[k] = AsCurve(piece);
      PolyCore::IncomingSpecial in;
      in.index = k;
      in.kind = value.kind;
      in.curve = &curves[k];
      specials.push_back(in);
    }
    PointAttributes start, end;
    // The arguments are a start ratio and a length, not two ratios.
    DenseAttributes::Subsegment(attributes, r0, r1 - r0, start, end);
    z[2 * k] = start.z;
    z[2 * k + 1] = end.z;
    m[2 * k] = start.m;
    m[2 * k + 1] = end.m;
    id[2 * k] = start.id;
    id[2 * k + 1] = end.id;
    r0 = r1;
    p0 = p1;
  }
  // The segment's own ends keep their values exactly.
  z[0] = endAttributes[0].z;
  m[0] = endAttributes[0].m;
  id[0] = endAttributes[0].id;
  z[2 * pieces - 1] = endAttributes[1].z;
  m[2 * pieces - 1] = endAttributes[1].m;
  id[2 * pieces - 1] = endAttributes[1].id;

  // The run only points at the local vectors, so they must stay alive and unchanged until
  // ReplaceRecords has been called.
  PolyCore::SegmentRun run;
  run.count = pieces;
  run.ends = pieceEnds.data();
  run.z = z.data();
  run.m = m.data();
  run.id = id.data();
  run.specials = specials.data();
  run.specialCount = specials.size();
  // One record gives way to all the pieces, which moves every later segment of the part up by the
  // number of cuts; cuts still to come lie at lower indexes.
  path.ReplaceRecords(first->index, 1, run, 0);
}

// Hands out the geometry to modify for each entry and clones on first demand, so entries that
// receive neither a cut nor a mark are not copied.
class SplitTargets {
 public:
  SplitTargets(IGeometry** geometries, LONG count, bool copy)
      : m_geometries(geometries), m_copied(static_cast<size_t>(count), 0), m_copy(copy) {}

  // The geometry that takes the cuts and marks of entry g: a clone in its place when copies are
  // asked for (made once), else the entry itself.
  PolyBase& Target(int32_t g) {
    // A reference into the caller's array, so assigning to it replaces the caller's pointer.
    IGeometry*& entry = m_geometries[g];
    if (m_copy && !m_copied[static_cast<size_t>(g)]) {
      ComPtr<IClone> source, copy;
      HRESULT hr = source.QueryFrom(entry);
      if (SUCCEEDED(hr)) hr = source->Clone(copy.Address());
      if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
      IGeometry* made = nullptr;
      if (FAILED(hr) || !copy || FAILED(copy->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&made))) || !made)
        throw SplitFailure{};
      // The old geometry is released only once the clone's interface is in hand, so a failed clone
      // leaves the entry as it was. The array takes over the reference that QueryInterface
      // returned.
      entry->Release();
      entry = made;
      m_copied[static_cast<size_t>(g)] = 1;
    }
    PolyBase* own = PolyBase::OwnOf(entry);
    if (!own) throw SplitFailure{};
    return *own;
  }

 private:
  IGeometry** m_geometries;
  std::vector<uint8_t> m_copied;
  bool m_copy;
};

// Binary search by geometry, part and index, so the segments must be in ascending order of these.
// Returns null when the exact segment is not present.
const SplitSegment* FindSegment(const std::vector<SplitSegment>& segments, const CurveCut& cut) {
  const auto key = [](int32_t g, int32_t p, int32_t i) { return std::tuple(g, p, i); };
  const auto before = [&](const SplitSegment& s, const auto& k) { return key(s.geometry, s.part, s.index) < k; };
  auto it = std::lower_bound(segments.begin(), segments.end(), key(cut.geometry, cut.part, cut.index), before);
  if (it == segments.end() || it->geometry != cut.geometry || it->part != cut.part || it->index != cut.index)
    return nullptr;
  return &*it;
}

}  // namespace

SplitStatus g_SplitAtCurves(ISpatialReference* sr, double tolerance, bool splitCopy, LONG count,
                            IGeometry** geometries) {
  if (count <= 0 || !geometries) return {0, 0};
  try {
    // The scope has to be in place before the xy tolerance is read below, and it lasts through the
    // search and the cutting.
    ToleranceScope scope(sr, false, 0);
    std::vector<PolyBase*> own(static_cast<size_t>(count), nullptr);
    bool anyCurve = false;
    for (LONG g = 0; g < count; ++g) {
      own[static_cast<size_t>(g)] = PolyBase::OwnOf(geometries[g]);
      // Once one curve is found the remaining geometries are not walked for this test.
      if (!anyCurve && own[static_cast<size_t>(g)]) anyCurve = HasCurve(geometries[g]);
    }
    // Without a curve there is nothing to cut, and returning here leaves every entry untouched and
    // uncloned.
    if (!anyCurve) return {0, 0};

    SplitInputs inputs;
    std::vector<uint8_t> marks(static_cast<size_t>(count), 0);
    for (LONG g = 0; g < count; ++g) {
      if (!own[static_cast<size_t>(g)]) continue;
      // A geometry that cannot be read contributes no segments, so it gets neither cuts nor marks.
      // The others start with the mark they already carry.
      if (inputs.Read(geometries[g], g)) marks[static_cast<size_t>(g)] = own[static_cast<size_t>(g)]->SplitMark();
    }
    // Keeps the marks as they stood before the search, so that only geometries marked by it are
    // written to, and cloned if copies are wanted.
    const std::vector<uint8_t> marked = marks;
    const double xyTolerance = Vector2D::ReadTolerance().InForce(0.0);
    const std::vector<CurveCut> cuts = g_FindCurveCuts(inputs.Segments(), tolerance, xyTolerance, marks);

    SplitTargets targets(geometries, count, splitCopy);
    for (LONG g = 0; g < count; ++g)
      if (marks[static_cast<size_t>(g)] && !marked[static_cast<size_t>(g)]) targets.Target(g).SetSplitMark(true);

    // The outer loop takes the run of cuts of one geometry, the inner one the run of one segment,
    // all of whose cuts must be applied in a single replacement. Both depend on the sorted order.
    for (size_t a = 0; a < cuts.size();) {
      const int32_t g = cuts[a].geometry;
      size_t end = a;
      while (end < cuts.size() && cuts[end].geometry == g) ++end;
      HRESULT hr = S_OK;
      EditPolyBase* edit = targets.Target(g).EditRep(&hr);
      if (!edit) {
        if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
        throw SplitFailure{};
      }
      while (a < end) {
        size_t b = a;
        while (b < end && SameSegment(cuts[b], cuts[a])) ++b;
        PathBase* path = edit->PartImpl(cuts[a].part);
        const SplitSegment* read = FindSegment(inputs.Segments(), cuts[a]);
        if (path && read) CutSegment(*path, read->value, &cuts[a], &cuts[a] + (b - a));
        a = b;
      }
      // Called once per geometry, after all its segments have been replaced.
      edit->InvalThis(geometryInvalAll, false);
    }
    return {0, 0};
  } catch (const std::bad_alloc&) {
    // Running out of memory has a status of its own; every other exception becomes the kernel
    // failure below, so none leaves this function.
    return {0, 2};
  } catch (...) {
    return {-1, static_cast<int32_t>(VX_E_KERNEL_FAILURE)};
  }
}

}  // namespace KOVA
