/*
 * Closes longitude jumps between a part's segments, unites their boxes and works out the whole
 * turns that bring a box into a window. The walks ask LineRecord first and turn to the other
 * PartSegments methods when it gives null. RestartLinesAt instead takes the store's arrays
 * directly, so it fits only parts made wholly of line records.
 */
#include "geometry/polycurves/core/GeoNormalize.h"

#include <algorithm>
#include <cmath>

#include "geometry/polycurves/core/PartStore.h"

namespace KOVA::PolyCore {

namespace {

bool FiniteBox(const WKSEnvelope& e) {
  return std::isfinite(e.XMin) && std::isfinite(e.YMin) && std::isfinite(e.XMax) && std::isfinite(e.YMax);
}

bool FinitePoint(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// A line's box as a line object gives it.
WKSEnvelope LineBox(const Ends& r) {
  // fmin and fmax pass over a NaN when the other value is a number, so a NaN at one end does not
  // show in the box; AllFinite therefore tests the ends.
  return {std::fmin(r.from.X, r.to.X), std::fmin(r.from.Y, r.to.Y), std::fmax(r.from.X, r.to.X),
          std::fmax(r.from.Y, r.to.Y)};
}

// The segment's box and to-point, from its record or from the caller.
WKSEnvelope BoxOf(PartSegments& part, size_t i) {
  const Ends* r = part.LineRecord(i);
  return r ? LineBox(*r) : part.Box(i);
}

}  // namespace

bool AllFinite(PartSegments& part) {
  const size_t n = part.Count();
  for (size_t i = 0; i < n; ++i) {
    // A line's box is finite exactly when its ends are.
    if (const Ends* r = part.LineRecord(i)) {
      if (!FinitePoint(r->from) || !FinitePoint(r->to)) return false;
      continue;
    }
    WKSPoint from{}, to{};
    if (!part.EndsOf(i, from, to)) continue;
    if (!FinitePoint(from) || !FinitePoint(to) || !FiniteBox(part.Box(i))) return false;
  }
  return true;
}

LongitudeWalk JoinLongitudes(PartSegments& part, double e) {
  LongitudeWalk walk;
  const size_t n = part.Count();
  if (n == 0) return walk;
  if (const Ends* r = part.LineRecord(0)) {
    walk.from = r->from;
    walk.to = r->to;
  } else {
    part.EndsOf(0, walk.from, walk.to);
  }
  walk.envelope = BoxOf(part, 0);
  for (size_t i = 1; i < n; ++i) {
    Ends* r = part.LineRecord(i);
    WKSPoint from{}, to{};
    if (r)
      from = r->from;
    else
      part.EndsOf(i, from, to);
    // With the previous end at 180 and this line running from -180 to -170, g is 360 and the line
    // becomes 180 to 190. The first segment never moves, so it sets the turn for the part.
    const double g = walk.to.X - from.X;
    if (std::fabs(g) > e) {
      walk.shifted = true;
      if (r) {
        // As a line moves: both ends by (g, 0), then the from-point onto the join.
        r->from.X += g;
        r->from.Y += 0.0;
        r->to.X += g;
        r->to.Y += 0.0;
        // Adding g can round to a neighbour of the join, and Y may differ too, so the from-point
        // is set exactly.
        if (r->from.X != walk.to.X || r->from.Y != walk.to.Y) {
          r->from.X = walk.to.X;
          r->from.Y = walk.to.Y;
        }
      } else {
        part.Join(i, g, walk.to);
      }
    }
    const WKSEnvelope box = BoxOf(part, i);
    // Compared before the union, which would already include this box; on a tie the earlier
    // segment stays.
    if (box.YMin < walk.envelope.YMin) walk.lowest = static_cast<int32_t>(i);
    if (box.YMax > walk.envelope.YMax) walk.highest = static_cast<int32_t>(i);
    walk.envelope = WKS::Union(walk.envelope, box);
    // Read after the move, so the next segment is measured against the shifted end.
    if (r)
      walk.to = r->to;
    else
      part.EndsOf(i, from, walk.to);
  }
  return walk;
}

WKSEnvelope SegmentBox(PartSegments& part, size_t i) { return BoxOf(part, i); }

void SegmentEnds(PartSegments& part, size_t i, WKSPoint& from, WKSPoint& to) {
  if (const Ends* r = part.LineRecord(i)) {
    from = r->from;
    to = r->to;
    return;
  }
  part.EndsOf(i, from, to);
}

void RestartLinesAt(PartStore& part, size_t k, double shift, bool moveTail) noexcept {
  const size_t n = part.Count();
  Ends* records = part.MutableRecords();
  // Shifted before the rotation, while k still divides head from tail.
  for (size_t i = moveTail ? k : 0; i < (moveTail ? n : k); ++i) {
    Ends& r = records[i];
    r.from.X += shift;
    r.from.Y += 0.0;
    r.to.X += shift;
    r.to.Y += 0.0;
  }
  // With n = 5 and k = 2 the order becomes 2, 3, 4, 0, 1.
  std::rotate(records, records + k, records + n);
  // Two side-array entries a segment.
  if (double* z = part.MutableZs()) std::rotate(z, z + 2 * k, z + 2 * n);
  if (double* m = part.MutableMs()) std::rotate(m, m + 2 * k, m + 2 * n);
  if (int32_t* id = part.MutableIds()) std::rotate(id, id + 2 * k, id + 2 * n);
}

WKSEnvelope SegmentsBox(PartSegments& part) {
  WKSEnvelope box = WKS::EmptyEnvelope();
  const size_t n = part.Count();
  for (size_t i = 0; i < n; ++i) box = WKS::Union(box, BoxOf(part, i));
  return box;
}

// Closed form, with one correction step each for the rounding of the quotient: coordinates
// far out cost no more than near ones.
double PlacementShift(const WKSEnvelope& box, const Turns& w) {
  // Both moves can apply and cancel out. With a window from -180 to 180, t = 360 and e = 0.001, a
  // box of zero width at 180 goes one turn west to -180, fails the left test there and comes one
  // turn east again, so the shift is 0.
  double west = 0.0;
  if (box.XMin + w.e >= w.window.XMax) {
    west = std::floor((box.XMin + w.e - w.window.XMax) / w.t) + 1.0;
    if (box.XMin - west * w.t + w.e >= w.window.XMax) west += 1.0;
    if (west > 1.0 && box.XMin - (west - 1.0) * w.t + w.e < w.window.XMax) west -= 1.0;
  }
  const double xMax = box.XMax - west * w.t;
  double east = 0.0;
  if (xMax <= w.window.XMin + w.e) {
    east = std::floor((w.window.XMin + w.e - xMax) / w.t) + 1.0;
    if (xMax + east * w.t <= w.window.XMin + w.e) east += 1.0;
    if (east > 1.0 && xMax + (east - 1.0) * w.t > w.window.XMin + w.e) east -= 1.0;
  }
  return (east - west) * w.t;
}

}  // namespace KOVA::PolyCore
