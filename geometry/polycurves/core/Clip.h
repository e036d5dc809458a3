// The value steps of cutting polygon rings against a window: where a ring's crossings of the
// window's boundary lie, which of them are real changes between outside and inside, how they
// are linked along the rings and along the boundary, and the corners a result ring walks
// between two of them. Distances along the boundary run clockwise from the lower-left corner:
// up the left side, along the top, down the right, back along the bottom.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/polycurves/core/PartStore.h"
#include "geometry/polycurves/core/PolyView.h"
#include "obcore/wks.h"

namespace KOVA::PolyCore {

// A point where a ring crosses the window's boundary.
struct WindowCrossing {
  double windowDistance;  // along the boundary
  double ratio;           // along its segment
  int32_t part, segment;
  size_t nextInPart = 0, nextOnWindow = 0;
  bool entering = false, consumed = false, last = false;
};

// The point a distance along the boundary (any distance: it wraps).
WKSPoint PointOnWindow(const WKSEnvelope& w, double d);
// The side (0 left, 1 top, 2 right, 3 bottom) a distance in [0, perimeter) lies on.
int WindowSideOf(const WKSEnvelope& w, double d);
bool ProperlyInside(const WKSEnvelope& w, const WKSPoint& p);

// The clips read parts of lines whose specials, if any, are lines too (the library's own line
// objects held in a slot): segment i's ends and its ends' attributes (empty where the part
// holds none), from the special at i when there is one, else from the part's arrays.
const SpecialView* SpecialAt(const PartView& part, size_t i);
inline Ends LineAt(const PartView& part, size_t i) {
  if (part.specialCount != 0)
    if (const SpecialView* s = SpecialAt(part, i)) return s->ends;
  return Ends{part.From(i), part.To(i)};
}
void LineAttributesAt(const PartView& part, size_t i, EndAttributes out[2]);

// The Z and M tolerances the cuts interpolate with (0 for none), as the calling thread's
// record holds them while a segment is cut.
struct AttributeTolerances {
  double z = 0, m = 0;
};

// The attributes at ratio t along a segment whose ends hold ends[0] and ends[1], by the rule a
// segment's subcurve interpolates them with: Z and M linear, but a change within the tolerance
// of either end keeps that end's value and an end without a value gives none; the ID of the end
// at 0 or 1, inside the segment its ends' common ID or 0.
EndAttributes AttributesAt(const EndAttributes ends[2], double t, const AttributeTolerances& tolerances);

// Appends n line records to store, with their ends' attributes (two entries a line) written into
// the side arrays the store holds; attrs null leaves those empty.
void AppendPieces(PartStore& store, const Ends* ends, const EndAttributes* attrs, size_t n);

// The component of b - a along the clockwise direction of side (0 left, 1 top, 2 right,
// 3 bottom), and the side of the boundary nearest p.
double AlongSide(int side, const WKSPoint& a, const WKSPoint& b);
int NearestSide(const WKSEnvelope& w, const WKSPoint& p);
// The slope of the ring at crossing c against the direction of side, from its unit tangent a to
// b there (entering the window, or turned back when leaving), for ordering crossings at one place.
inline double CrossingSlope(const WindowCrossing& c, int side, const WKSPoint& a, const WKSPoint& b) {
  const double v = AlongSide(side, a, b);
  return c.entering ? v : -v;
}

// How a ring runs between two of its crossings with the boundary.
enum class RingRun { Inside, Outside, Undecided };

// The ring between crossings a and b of a ring of count segments (b after a in ring order; wraps
// when b lies before a, or is a itself): inside or outside the window, told by the middle of its
// first piece that lies off the boundary. A ring between two crossings meets the boundary
// nowhere, so one such point tells for all of it. When every piece keeps to the boundary, the
// ring runs along it: inside when it follows the window clockwise (the polygon lies right of its
// rings, so then in the window), outside when it runs against it. A stretch no longer than the
// tolerance (a vertex on the boundary, met by both its segments) is undecided. at(j, ratio, p, q,
// length) gives the point p of segment j at a ratio, the end q of its unit tangent there, and
// the segment's length; false for a segment that has none.
template <class At>
RingRun RunBetween(int32_t count, const WindowCrossing& a, const WindowCrossing& b, bool wraps, const WKSEnvelope& w,
                   double t, At&& at) {
  if (count == 0) return RingRun::Undecided;
  WKSEnvelope inner = w, outer = w;
  WKS::Expand(inner, -t, -t);
  WKS::Expand(outer, t, t);
  double along = 0;  // the longest run along the boundary, signed by its direction
  int32_t j = a.segment;
  double from = a.ratio;
  for (int32_t walked = 0; walked <= count; ++walked) {
    const bool last = j == b.segment && (walked > 0 || (!wraps && b.ratio >= from));
    const double to = last ? b.ratio : 1.0;
    WKSPoint p{}, q{};
    double length = 0;
    if (to > from && at(j, (from + to) / 2, p, q, length)) {
      if (ProperlyInside(inner, p)) return RingRun::Inside;
      if (!WKS::ContainsPoint(outer, p)) return RingRun::Outside;
      // On the boundary: along the side it is nearest to.
      const double v = AlongSide(NearestSide(w, p), p, q) * length * (to - from);
      if (std::fabs(v) > std::fabs(along)) along = v;
    }
    if (last) break;
    j = (j + 1) % count;
    from = 0.0;
  }
  if (along > t) return RingRun::Inside;
  if (along < -t) return RingRun::Outside;
  return RingRun::Undecided;
}

// The most crossings of one segment with the boundary that are read.
inline constexpr int32_t c_SegmentCrossingRoom = 16;

// Segment j of ring p meets the boundary at count ratios along it and distances along the
// boundary (as its envelope intersection answers them; at most c_SegmentCrossingRoom are read):
// appended to crossings by ratio, a distance of the whole perimeter taken as the boundary's
// start.
void AppendSortedCrossings(int32_t p, int32_t j, const double* ratios, const double* distances, int32_t count,
                           double perimeter, std::vector<WindowCrossing>& crossings);
inline void AppendSegmentCrossings(int32_t p, int32_t j, const double* ratios, const double* distances,
                                   int32_t count, double perimeter, std::vector<WindowCrossing>& crossings) {
  if (count > 0) AppendSortedCrossings(p, j, ratios, distances, count, perimeter, crossings);
}

// Of a ring's m crossings, runs[k] the ring from crossing k to the next (the last to the
// first), those where the ring changes from outside to inside (entering) or back, each once,
// into kept; nothing unless the ring runs both inside and outside somewhere.
void KeepChanges(const WindowCrossing* ring, const RingRun* runs, size_t m, std::vector<WindowCrossing>& kept);

// The crossings from partStart on, one ring's, reduced to its real changes between outside and
// inside (KeepChanges), run(a, b, last) telling how the ring runs from crossing a to crossing b.
// True when any stays; *allInside for a ring that touches the boundary but never leaves.
template <class Run>
bool SortOutRingCrossings(std::vector<WindowCrossing>& crossings, size_t partStart, Run&& run, bool* allInside) {
  *allInside = false;
  const size_t m = crossings.size() - partStart;
  if (m == 0) return false;
  std::vector<RingRun> runs(m);
  bool anyInside = false, anyOutside = false;
  for (size_t k = 0; k < m; ++k) {
    runs[k] = run(crossings[partStart + k], crossings[partStart + (k + 1) % m], k + 1 == m);
    anyInside = anyInside || runs[k] == RingRun::Inside;
    anyOutside = anyOutside || runs[k] == RingRun::Outside;
  }
  std::vector<WindowCrossing> kept;
  KeepChanges(crossings.data() + partStart, runs.data(), m, kept);
  *allInside = anyInside && !anyOutside;
  crossings.resize(partStart);
  crossings.insert(crossings.end(), kept.begin(), kept.end());
  return !kept.empty();
}

// Ring p of count segments, whose crossings with the boundary were appended from partStart on:
// they are reduced to its real changes between outside and inside (SortOutRingCrossings, run
// telling how the ring runs between two of them). A ring left without any is kept whole (its
// index appended to wholeParts) when it lies in the window, unless it runs along the boundary
// only, against the window's direction (a hole as large as the window); else it counts towards
// whether the window's centre lies in the polygon, by holdsCenter(). box() is the ring's
// envelope.
template <class Run, class Box, class HoldsCenter>
void PlaceRing(std::vector<WindowCrossing>& crossings, size_t partStart, int32_t p, int32_t count,
               const WKSEnvelope& w, Run&& run, Box&& box, HoldsCenter&& holdsCenter,
               std::vector<int32_t>& wholeParts, bool& centerInside) {
  const bool touches = crossings.size() > partStart;
  bool allInside = false;
  if (SortOutRingCrossings(crossings, partStart, run, &allInside) || count == 0) return;
  if (allInside) {
    wholeParts.push_back(p);
    return;
  }
  const WindowCrossing ringStart{0.0, 0.0, p, 0};
  if (!touches && WKS::Contains(w, box()) && run(ringStart, ringStart, true) != RingRun::Outside)
    wholeParts.push_back(p);
  else if (holdsCenter())
    centerInside = !centerInside;
}

// A segment's crossing parameters with the boundary as the pieces need them: at most room - 2
// of the count kept (room for a leading 0 and a trailing 1), values that are not numbers
// dropped, ascending, and two equal values (a touch) dropped together, so a run of equal values
// loses them in pairs and an odd run keeps one. Returns how many stay.
int32_t TidyCrossings(double* t, int32_t count, int32_t room);

// A segment's pieces inside the window from its crossings with the boundary: c holds n
// parameters, a leading 0 when the segment starts inside (n 1, else 0), then its `crossings`
// sorted parameters in [0, 1]. They become pairs bounding the pieces inside; the count is
// returned, and *startInside says whether the next segment starts inside.
int32_t InsidePieces(double* c, int32_t n, int32_t crossings, bool* startInside);

// Each crossing's nextInPart: the next of its ring, the ring's first after its last. The
// crossings lie grouped by ring.
void LinkAlongRings(std::vector<WindowCrossing>& crossings);

// Orders the crossings along the boundary (within the tolerance t of each other, by the slope
// slope(crossing, side) of the ring there against the side's direction, then entering first),
// sets each one's nextOnWindow and the last one's flag, and moves a crossing within t of the
// one before onto it. False when entering and leaving crossings do not alternate along the
// boundary (a ring that is not simple).
bool LinkAlongWindow(std::vector<WindowCrossing>& crossings, const WKSEnvelope& w, double t,
                     const std::function<double(const WindowCrossing&, int side)>& slope);

// A ring that touches the boundary from inside and turns back at once leaves and enters at one
// place: those two crossings are consumed, no cut. A ring whose crossings are all such is
// appended to wholeParts, to be kept whole.
void MarkTouches(std::vector<WindowCrossing>& crossings, std::vector<int32_t>& wholeParts);

// The corners of the boundary passed walking clockwise from distance `from` to `end` (end
// may lie past the perimeter), each handed to corner in order; a corner within t of end is not
// passed.
void WindowCornersBetween(const WKSEnvelope& w, double from, double end, double t,
                          const std::function<void(const WKSPoint&)>& corner);

// The result's rings traced from crossings linked along their rings and along the boundary
// (LinkAlongRings, LinkAlongWindow, MarkTouches): from each entering crossing not yet used, along
// its ring to where it leaves, along the boundary clockwise to the next entering crossing, and so
// on back to the start. begin() starts a result ring and end() finishes it; alongRing(cr, cx)
// appends the ring from crossing cr to crossing cx; edge(a, b) a stretch of the boundary between
// two of its points, corners in between passed one by one; two crossings at one place of one ring
// go all the way round when holdsCenter(part) says the ring holds the window's centre. False when
// a trace does not come back within the crossings' count (a kernel failure).
template <class Begin, class AlongRing, class Edge, class HoldsCenter, class End>
bool TraceRings(std::vector<WindowCrossing>& crossings, const WKSEnvelope& w, double t, Begin&& begin,
                AlongRing&& alongRing, Edge&& edge, HoldsCenter&& holdsCenter, End&& end) {
  const double perimeter = 2 * ((w.XMax - w.XMin) + (w.YMax - w.YMin));
  const size_t n = crossings.size();
  const size_t limit = n + 3;
  size_t traced = 0;
  for (size_t start = 0; start < n; ++start) {
    if (!crossings[start].entering || crossings[start].consumed) continue;
    if (traced + 1 >= limit) return false;
    begin();
    size_t r = start, pieces = 0;
    for (;;) {
      size_t x = crossings[r].nextInPart, steps = 0;
      while (crossings[x].consumed && x != start) {
        x = crossings[x].nextInPart;
        if (++steps > limit) return false;
      }
      alongRing(crossings[r], crossings[x]);
      crossings[r].consumed = true;
      size_t y = crossings[x].nextOnWindow;
      steps = 0;
      while (crossings[y].consumed && y != start) {
        y = crossings[y].nextOnWindow;
        if (++steps > limit) return false;
      }
      const WindowCrossing& cx = crossings[x];
      const WindowCrossing& cy = crossings[y];
      double along = cy.windowDistance - cx.windowDistance;
      if (along < -t) along += perimeter;
      if (std::fabs(along) <= t) along = cx.part == cy.part && holdsCenter(cx.part) ? perimeter : 0.0;
      WKSPoint at = PointOnWindow(w, cx.windowDistance);
      WindowCornersBetween(w, cx.windowDistance, cx.windowDistance + along, t, [&](const WKSPoint& c) {
        edge(at, c);
        at = c;
      });
      const WKSPoint target = PointOnWindow(w, cy.windowDistance);
      if (std::fabs(target.X - at.X) + std::fabs(target.Y - at.Y) > t) edge(at, target);
      crossings[x].consumed = true;
      r = y;
      if (y == start) break;
      if (++pieces > limit) return false;
    }
    end();
    ++traced;
  }
  return true;
}

// The pieces of a ring of count segments from its crossing cr to its crossing cx (cx after cr
// in ring order; all the way round when cx lies at or before cr on one segment): the rest of
// cr's segment, whole segments, the start of cx's, each handed to piece(j, fromRatio, toRatio,
// first, last) unless it has no extent (a whole segment always has); first while no piece went
// in before it, and piece answers whether one did.
template <class Piece>
void ForEachPieceBetween(int32_t count, const WindowCrossing& cr, const WindowCrossing& cx, Piece&& piece) {
  int32_t j = cr.segment;
  double fromRatio = cr.ratio;
  bool first = true;
  for (int32_t walked = 0; walked <= count; ++walked) {
    const bool last = j == cx.segment && (walked > 0 || cx.ratio > fromRatio);
    const double toRatio = last ? cx.ratio : 1.0;
    const bool extent = toRatio > fromRatio || (fromRatio == 0.0 && toRatio == 1.0);
    if (extent && piece(j, fromRatio, toRatio, first, last)) first = false;
    if (last) break;
    j = (j + 1) % count;
    fromRatio = 0.0;
  }
}

// A stretch of one side of the boundary from `from` to `to` as lines no longer than step (one
// line when step is 0), at most maxPieces of them, each handed to line(a, b) in order; the last
// ends exactly at to.
template <class Line>
void WindowEdgeLines(const WKSPoint& from, const WKSPoint& to, double step, int32_t maxPieces, Line&& line) {
  const bool horizontal = from.Y == to.Y;
  const double extent = horizontal ? to.X - from.X : to.Y - from.Y;
  int32_t n = 1;
  if (step > 0) {
    const double pieces = std::ceil(std::fabs(extent) / step);
    if (!(pieces >= 1)) return;
    n = pieces > static_cast<double>(maxPieces) ? maxPieces : static_cast<int32_t>(pieces);
  }
  WKSPoint at = from;
  for (int32_t k = 1; k <= n; ++k) {
    WKSPoint next = to;
    if (k < n)
      next = horizontal ? WKSPoint{from.X + extent * k / n, from.Y} : WKSPoint{from.X, from.Y + extent * k / n};
    line(at, next);
    at = next;
  }
}

// A curve record's value (a special with a value), as a store keeps it.
CurveValue CurveOf(const SpecialView& s);

// A piece of a curve as the curve's segment cuts it: a line's ends, or a curve's value, with
// the attributes the cut gave its ends (empty where the geometry is not aware).
struct CurvePiece {
  bool curve = true;
  Ends ends{};
  CurveValue value{};
  EndAttributes attrs[2] = {{NAN, NAN, 0}, {NAN, NAN, 0}};
};

// What a ring's curve gave for a piece: nothing (the segment gives none, and the piece adds
// nothing), the piece, or a piece that no record holds.
enum class PieceAnswer { None, Made, NoRecord };

// What the window clips ask of a curve record that its box does not settle, as the curve's
// segment answers.
// The line clip: its crossing parameters with the window's boundary, tidied (TidyCrossings)
// into t (room for c_CurveCrossingRoom), and its piece between two parameters.
// The ring clip: its crossings with the boundary (count ratios along it and distances along the
// boundary, at most c_SegmentCrossingRoom); its point at a ratio with the end of its unit
// tangent there, and its length (false for a curve that has none); how often the half-line
// from p towards increasing X crosses it; and its piece between two ratios (the whole curve
// for 0 to 1), an end moved onto the boundary where one is given.
// A curve's attributes are its record's; a piece's are those its segment's subcurve gives.
class ClipCurves {
 public:
  virtual int32_t Crossings(int32_t part, const SpecialView& s, double* t) = 0;
  virtual PieceAnswer Piece(int32_t part, const SpecialView& s, double from, double to, CurvePiece* piece) = 0;

  virtual int32_t BoundaryCrossings(int32_t part, const SpecialView& s, double* ratios, double* distances) = 0;
  virtual bool TangentAt(int32_t part, const SpecialView& s, double ratio, WKSPoint* p, WKSPoint* q,
                         double* length) = 0;
  virtual int32_t HorizontalCrossings(int32_t part, const SpecialView& s, const WKSPoint& p) = 0;
  virtual PieceAnswer RingPiece(int32_t part, const SpecialView& s, double from, double to, const WKSPoint* newFrom,
                                const WKSPoint* newTo, CurvePiece* piece) = 0;

 protected:
  ~ClipCurves() = default;
};
// The largest crossing count a curve answers (the Bezier curve's 12), a leading 0 and a
// trailing 1.
inline constexpr int32_t c_CurveCrossingRoom = 16;

// The window clip of lines: the parts of poly, lines (LineAt) and, with curves, curve records,
// with numbers for every coordinate. Each segment wholly within the window grown by the
// tolerance t is kept as it is (a curve by its box, CurveEnvelope, with its record's
// attributes), any other cut where it crosses the boundary (exactly on it when exactWindow; a
// curve through curves), and the pieces inside are appended to out as records of poly's
// awareness, the lines' attributes interpolated at the cuts (AttributesAt), a curve's as its
// segment gave them, a new part wherever the result leaves the window or the source part ends.
// A vertex within t of the boundary counts as outside. curves must be given when poly holds
// curve records; it is asked only about those the window may cut. False, out then to be
// discarded, when a curve's piece is one no record holds (the parts are then clipped through
// their segments).
bool ClipLinesToWindow(const PolyView& poly, const WKSEnvelope& window, double t, bool exactWindow,
                       const AttributeTolerances& attributeTolerances, std::vector<PartStore>& out,
                       ClipCurves* curves = nullptr);

// How a clip of rings ended: done, refused for crossings that do not alternate along the
// boundary (a polygon that is not simple), a trace that did not come back (a kernel failure), or
// a curve's piece that no record holds (the rings are then clipped through their segments).
enum class RingClip { Done, NotSimple, Failed, NoRecord };

// The window clip of polygon rings, over rings of either kind: each ring's crossings with the
// boundary found and sorted out, rings that do not cross placed (kept whole, or counted towards
// whether the window's centre lies in the polygon), the crossings linked along the rings and
// along the boundary, touches marked, the result's rings traced, then the whole rings kept.
// `rings` answers for ring p: Count(), Skips(p) (a ring that takes no part), Segments(p),
// AppendCrossings(p, perimeter, crossings), Run(p, a, b, wraps) (how it runs between two of its
// crossings), Box(p), Contains(p, point); and Slope(crossing, side). It builds the result through
// WindowRing() (the window itself), Begin(), AlongRing(cr, cx), Edge(a, b), End() and Whole(p);
// on any outcome but Done the caller discards what was built.
template <class Rings>
RingClip ClipRings(Rings& rings, const WKSEnvelope& w, double t) {
  const double perimeter = 2 * ((w.XMax - w.XMin) + (w.YMax - w.YMin));
  const WKSPoint center{(w.XMin + w.XMax) / 2, (w.YMin + w.YMax) / 2};
  std::vector<WindowCrossing> crossings;
  std::vector<int32_t> wholeParts;
  bool centerInside = false;
  for (int32_t p = 0; p < rings.Count(); ++p) {
    if (rings.Skips(p)) continue;
    const size_t partStart = crossings.size();
    rings.AppendCrossings(p, perimeter, crossings);
    PlaceRing(
        crossings, partStart, p, rings.Segments(p), w,
        [&](const WindowCrossing& a, const WindowCrossing& b, bool wraps) { return rings.Run(p, a, b, wraps); },
        [&] { return rings.Box(p); }, [&] { return rings.Contains(p, center); }, wholeParts, centerInside);
  }
  if (crossings.empty()) {
    if (centerInside) rings.WindowRing();  // the window lies inside the polygon
  } else {
    LinkAlongRings(crossings);
    if (!LinkAlongWindow(crossings, w, t, [&](const WindowCrossing& c, int side) { return rings.Slope(c, side); }))
      return RingClip::NotSimple;
    MarkTouches(crossings, wholeParts);
    const bool traced = TraceRings(
        crossings, w, t, [&] { rings.Begin(); },
        [&](const WindowCrossing& cr, const WindowCrossing& cx) { rings.AlongRing(cr, cx); },
        [&](const WKSPoint& a, const WKSPoint& b) { rings.Edge(a, b); },
        [&](int32_t part) { return rings.Contains(part, center); }, [&] { rings.End(); });
    if (!traced) return RingClip::Failed;
  }
  for (int32_t p : wholeParts) rings.Whole(p);
  return RingClip::Done;
}

// How often the half-line from p towards increasing X crosses the line from a to b.
using LineCrossingsFn = std::function<int32_t(const WKSPoint& a, const WKSPoint& b, const WKSPoint& p)>;

// The window clip of rings of lines (LineAt, every coordinate a number) and, with curves, curve
// records: the rings are cut where they cross the window's boundary and the
// result's rings are traced along the rings and along the boundary, whose edges are written as
// lines no longer than step (one line an edge when step is 0, at most maxEdgePieces) without
// attributes; rings that do not cross are kept whole or decide whether the window itself is the
// result, a ring winding about a point by the parity of its crossings (lineCrossings for a line).
// A cut line's attributes are interpolated (AttributesAt), a cut curve's are those its segment
// gives, and both stay with their ends when they move onto the boundary. Each result ring is
// appended to out as a store of records of poly's awareness: a curve the result keeps whole
// stays its record, with its record's attributes. curves must be given when poly
// holds curve records; it is asked only about those whose box the boundary may meet (within the
// tolerance t), and about a curve a run or a containment test must read.
RingClip ClipLineRingsToWindow(const PolyView& poly, const WKSEnvelope& window, double t, double step,
                               int32_t maxEdgePieces, const AttributeTolerances& attributeTolerances,
                               const LineCrossingsFn& lineCrossings, std::vector<PartStore>& out,
                               ClipCurves* curves = nullptr);

}  // namespace KOVA::PolyCore
