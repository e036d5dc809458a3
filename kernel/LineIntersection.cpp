// Line intersection, duplicate-point merging, distances, disjointness, clipping and the
// boundary crossings of a line with an envelope.
#include "kernel/LineIntersection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"

namespace KOVA {

using WKS::Add;
using WKS::Cross;
using WKS::Dot;
using WKS::Mul;
using WKS::Norm;
using WKS::Sub;

namespace {

// An exact comparison is enough: the end tests in Intersection store the literals 0 and 1 when an
// end is matched, so no rounding has to be absorbed here.
inline bool IsEnd(double t) { return t == 0 || t == 1; }

// std::fmin and std::fmax (NaN gives way to the other operand) as a compare and a select; the
// library calls cost more than the whole extent test they serve.
inline double Min(double a, double b) { return (b < a || std::isnan(a)) ? b : a; }
inline double Max(double a, double b) { return (b > a || std::isnan(a)) ? b : a; }

// Whether a point whose cross product with a line's direction is `cross` certainly lies
// farther than tol from that line, and so from every part of it: its distance to the line is
// |cross| / |direction|. The bound doubles the tolerance and adds the rounding that cancellation
// can leave in the cross product, so that it never refuses what the exact end test would find.
inline bool FarFromLine(double cross, double tol, double length, const WKSPoint& offset, const WKSPoint& direction) {
  // With an offset of (1e6, 1e6) and a direction of (100, 0) this allows 1e-14 * 2e6 * 100 = 2e-6,
  // in the units of a cross product rather than of a distance.
  const double rounding = 1e-14 * (std::fabs(offset.X) + std::fabs(offset.Y)) *
                          (std::fabs(direction.X) + std::fabs(direction.Y));
  // A NaN on either side makes the comparison false, so a doubtful point goes on to the exact test
  // instead of being skipped.
  return std::fabs(cross) > 2 * tol * length + rounding;
}

WKSEnvelope EnvelopeOf(const WKSPoint& a, const WKSPoint& b) {
  return {std::fmin(a.X, b.X), std::fmin(a.Y, b.Y), std::fmax(a.X, b.X), std::fmax(a.Y, b.Y)};
}

// Replaces the thread's stored XY tolerance value (not its in-force flag) for one call and
// puts it back on every exit.
class RawToleranceOverride {
 public:
  // The old value is read in the initializer list, before the body overwrites it. Overrides must
  // therefore end in the reverse order of their creation, as block scopes ensure.
  explicit RawToleranceOverride(double value) : m_globals(GetGlobals()), m_saved(m_globals->xyTolerance) {
    m_globals->xyTolerance = value;
  }
  ~RawToleranceOverride() { m_globals->xyTolerance = m_saved; }
  // A copy would put the saved value back a second time, possibly over a later tolerance.
  RawToleranceOverride(const RawToleranceOverride&) = delete;
  RawToleranceOverride& operator=(const RawToleranceOverride&) = delete;

 private:
  ThreadGlobals* m_globals;
  double m_saved;
};

// The nearest side of a point clamped into the envelope: 0 left, 1 top, 2 right, 3 bottom.
int NearestSide(const WKSEnvelope& e, const WKSPoint& q) {
  // The order of the four distances is the clockwise walk from the lower-left corner that
  // BoundaryDistance measures; changing it would break the side numbers in both switches.
  const double d[4] = {q.X - e.XMin, e.YMax - q.Y, e.XMax - q.X, q.Y - e.YMin};
  int side = 0;
  // The strict comparison gives ties to the lower side number, so a corner belongs to one side:
  // both left corners to the left, the upper right to the top, the lower right to the right side.
  for (int k = 1; k < 4; ++k)
    if (d[k] < d[side]) side = k;
  return side;
}

// std::clamp needs its lower bound not above its upper one, so the envelope must not be inverted.
WKSPoint Clamp(const WKSEnvelope& e, const WKSPoint& p) {
  return {std::clamp(p.X, e.XMin, e.XMax), std::clamp(p.Y, e.YMin, e.YMax)};
}

}  // namespace

// ---- envelope helpers ----

WKSPoint Envelope2D::Corner(const WKSEnvelope& e, int k) {
  // The mask wraps the index, so a loop over sides may ask for corner k + 1 with k = 3 and get
  // corner 0 again. Corners run clockwise from the lower left.
  switch (k & 3) {
    case 0: return {e.XMin, e.YMin};
    case 1: return {e.XMin, e.YMax};
    case 2: return {e.XMax, e.YMax};
    default: return {e.XMax, e.YMin};
  }
}

// Measures clockwise from the lower-left corner after moving the point into the envelope. For an
// envelope 4 wide and 2 high at the origin, (4, 0.5) is on the right side and gives 2 + 4 + 1.5 =
// 7.5, while (3, 0) is on the bottom and gives 4 + 4 + 1 = 9. The lower-left corner gives 0, not
// the perimeter 12, because ties go to the left side.
double Envelope2D::BoundaryDistance(const WKSEnvelope& e, const WKSPoint& p) {
  if (WKS::IsEmpty(e) || WKS::IsEmpty(p)) return NumericConstants::TheNaN;
  const double w = e.XMax - e.XMin;
  const double h = e.YMax - e.YMin;
  const WKSPoint q = Clamp(e, p);
  switch (NearestSide(e, q)) {
    case 0: return q.Y - e.YMin;
    case 1: return h + (q.X - e.XMin);
    case 2: return h + w + (e.YMax - q.Y);
    default: return 2 * h + w + (e.XMax - q.X);
  }
}

// Clamping alone puts an outside point on the boundary; the switch matters for an inside point,
// which moves straight to its nearest side and keeps its other coordinate.
void Envelope2D::ProjectToBoundary(const WKSEnvelope& e, WKSPoint& p) {
  if (WKS::IsEmpty(e) || WKS::IsEmpty(p)) return;
  p = Clamp(e, p);
  switch (NearestSide(e, p)) {
    case 0: p.X = e.XMin; break;
    case 1: p.Y = e.YMax; break;
    case 2: p.X = e.XMax; break;
    default: p.Y = e.YMin; break;
  }
}

// Narrows the parameter range 0 to 1 by the four sides in turn; the segment is disjoint once the
// range is used up. A mere touch is not disjoint, and an empty operand is disjoint from
// everything.
bool Envelope2D::SegmentDisjoint(const WKSEnvelope& e, const WKSPoint& a, const WKSPoint& b) {
  if (WKS::IsEmpty(e) || WKS::IsEmpty(a) || WKS::IsEmpty(b)) return true;
  const WKSPoint d = Sub(b, a);
  if (d.X == 0 && d.Y == 0) return !WKS::ContainsPoint(e, a);
  double t0 = 0, t1 = 1;
  return !(Vector2D::ClipLineAuxiliary(d.X, e.XMin - a.X, t0, t1) &&
           Vector2D::ClipLineAuxiliary(-d.X, a.X - e.XMax, t0, t1) &&
           Vector2D::ClipLineAuxiliary(d.Y, e.YMin - a.Y, t0, t1) &&
           Vector2D::ClipLineAuxiliary(-d.Y, a.Y - e.YMax, t0, t1));
}

// The answer is a set of bits: 1 the envelopes intersect, 2 they are disjoint, 4 self contains
// other, 8 other contains self. Bits 4 and 8 come only together with 1. EnvelopeIntersection reads
// bit 2.
ULONG Envelope2D::FindRelation(const WKSEnvelope& self, const WKSEnvelope& other, LONG* relation) {
  ULONG r;
  if (!WKS::Intersects(self, other)) {
    r = 2;
  } else {
    r = 1;
    if (WKS::Contains(self, other)) r |= 4;
    if (WKS::Contains(other, self)) r |= 8;
  }
  if (relation) *relation = static_cast<LONG>(r);
  return r;
}

// ---- line against line ----

IntersectResult Vector2D::Intersection(const WKSPoint& a, const WKSPoint& b, ULONG extensionAB, const WKSPoint& c,
                                       const WKSPoint& d, ULONG extensionCD, WKSPoint* point, double* tAB,
                                       double* tCD) {
  IntersectResult result = 0;
  const WKSPoint u = Sub(b, a);
  const WKSPoint w = Sub(d, c);
  // Lengths only scale the tolerances: a plain root is enough where it stays finite.
  double lenAB = std::sqrt(Dot(u, u));
  // The squares in the dot product can overflow although the length itself is finite; the next two
  // lines then take the length from Norm.
  double lenCD = std::sqrt(Dot(w, w));
  if (!std::isfinite(lenAB)) lenAB = Norm(u, 2);
  if (!std::isfinite(lenCD)) lenCD = Norm(w, 2);
  const Tolerance thread = ReadTolerance();
  const double tol = thread.InForce(0.5 * (lenAB + lenCD) * 1e-10);
  // A cross product is a distance times a length, so the tolerance is scaled by the mean length.
  // With lengths 10 and 30 and a tolerance of 0.001 the limit is 20 * 0.001 = 0.02.
  const double crossTol = 0.5 * (lenAB + lenCD) * tol;

  // The operand order matters for this one: its sign is used again below as the numerator of the
  // parameter on CD. The cross product for d is only used by magnitude.
  const double crossC = Cross(Sub(c, a), u);
  const double crossD = Cross(u, Sub(d, a));
  const bool collinear = std::fabs(crossC) <= crossTol && std::fabs(crossD) <= crossTol;

  // Two segments whose extents lie more than the tolerance apart can neither hit each other's
  // ends nor cross; all that is left to report is whether they lie on one line.
  if (extensionAB == 0 && extensionCD == 0) {
    // A gap in X or in Y alone is enough. NaN coordinates make no comparison true, so they do not
    // leave here.
    const bool apart = Min(c.X, d.X) - Max(a.X, b.X) > tol || Min(a.X, b.X) - Max(c.X, d.X) > tol ||
                       Min(c.Y, d.Y) - Max(a.Y, b.Y) > tol || Min(a.Y, b.Y) - Max(c.Y, d.Y) > tol;
    // The caller's point and parameters are left unwritten on this path.
    if (apart) return collinear ? c_IntersectCollinear : 0;
  }

  WKSPoint localPoint;
  double localAB = 0, localCD = 0;
  // Outputs the caller does not want are redirected to locals, so the steps below can write and
  // read them without null tests.
  WKSPoint& pt = point ? *point : localPoint;
  double& sAB = tAB ? *tAB : localAB;
  double& sCD = tCD ? *tCD : localCD;

  // End tests: each end within tolerance of the other line is a hit; a later hit overwrites
  // the parameters of an earlier one.
  int hits = 0;
  // Set when an end of CD meets that end of AB. Testing it again would count one contact twice,
  // and two hits on one line mean overlap. For (0,0)-(1,0) and (1,0)-(2,0), c meets b, b is then
  // skipped, and the single hit is reported as a touch.
  bool aMatched = false, bMatched = false;
  LONG location = 0;
  // An end of CD (at parameter atCD) near AB; meeting an end of AB spares that end's own test.
  // Ends far from the other line skip the exact test: most pairs that pass the extent test
  // cross or miss in the middle.
  const WKSPoint ca = Sub(c, a), da = Sub(d, a), ac = Sub(a, c), bc = Sub(b, c);
  const double crossAonCD = Cross(ac, w);
  const double crossBonCD = Cross(bc, w);
  const bool cFar = FarFromLine(crossC, tol, lenAB, ca, u);
  const bool dFar = FarFromLine(crossD, tol, lenAB, da, u);
  const bool aFar = FarFromLine(crossAonCD, tol, lenCD, ac, w);
  const bool bFar = FarFromLine(crossBonCD, tol, lenCD, bc, w);
  auto testEndOfCD = [&](const WKSPoint& end, double atCD, bool far) {
    // The comparison is strict: with a tolerance of 0 no end is ever a hit, and contacts are left
    // to the solution of the two lines below.
    if (far || !(Distance(thread, end, a, b, extensionAB, 0, &location) < tol)) return;
    ++hits;
    sCD = atCD;
    // A contact at an end of AB gets exactly 0 or 1, which IsEnd later relies on to choose how the
    // point is computed.
    if (location & RelationAtStart) {
      sAB = 0;
      aMatched = true;
    } else if (location & RelationAtEnd) {
      sAB = 1;
      bMatched = true;
    } else {
      sAB = ReturnT(thread, end, a, b, 10);
    }
  };
  // C and D must be tested before A and B, because these calls set the matched flags that the two
  // tests below depend on.
  testEndOfCD(c, 0, cFar);
  testEndOfCD(d, 1, dFar);
  if (!aMatched && !aFar && Distance(thread, a, c, d, extensionCD, 0, &location) < tol) {
    ++hits;
    sAB = 0;
    sCD = (location & RelationAtStart) ? 0 : (location & RelationAtEnd) ? 1 : ReturnT(thread, a, c, d, 10);
  }
  if (!bMatched && !bFar && Distance(thread, b, c, d, extensionCD, 0, &location) < tol) {
    ++hits;
    sAB = 1;
    sCD = (location & RelationAtStart) ? 0 : (location & RelationAtEnd) ? 1 : ReturnT(thread, b, c, d, 10);
  }

  // An overlap has no single point, so the point stays unwritten and the parameters are merely
  // those of the last hit. For (0,0)-(2,0) and (1,0)-(3,0), c lies on AB and b on CD, which makes
  // the two hits.
  if (hits >= 2 && collinear) return result | c_IntersectOverlap | c_IntersectCollinear;

  if (hits >= 1) {
    // Where two ends meet, their midpoint is used, so that neither line is preferred. Otherwise
    // the point is asked for on the line that was hit between its ends. At least one parameter is
    // an end here, since a hit stores 0 or 1 for the end it tested.
    if (IsEnd(sAB) && IsEnd(sCD)) {
      const WKSPoint& endAB = sAB == 0 ? a : b;
      const WKSPoint& endCD = sCD == 0 ? c : d;
      pt = Mul(0.5, Add(endAB, endCD));
    } else if (IsEnd(sAB)) {
      QueryPointAndDistance(thread, extensionCD, sAB == 0 ? a : b, c, d, false, &pt, nullptr, nullptr, nullptr);
    } else {
      QueryPointAndDistance(thread, extensionAB, sCD == 0 ? c : d, a, b, false, &pt, nullptr, nullptr, nullptr);
    }
    result = IntersectWithCount(result, 1);
  }

  if (collinear) {
    result |= c_IntersectCollinear;
    // Lines that share a carrier but touch at just one end: the count is set to 1 and point 0 is
    // flagged. SelectUniqueWKSPoints prefers a flagged point when it merges duplicates.
    if (hits >= 1) result = (result & c_IntersectHighBits) | 1u | IntersectPointFlagBit(0);
    return result;
  }
  // Two or more hits on lines that are not collinear go on: the solution below replaces the last
  // hit if it lies within both lines' reach; otherwise that hit remains the answer.
  if (hits == 1) return result;

  const double denom = Cross(u, w);
  // Nearly parallel lines have no stable crossing; this also keeps a zero out of the two
  // divisions.
  if (std::fabs(denom) <= crossTol) return result;
  // Solves a + s*u = c + r*w by taking cross products with w and with u. For a (0,0), b (4,0), c
  // (6,-1), d (6,1) the denominator is 8, s = 12 / 8 = 1.5 and r = 4 / 8 = 0.5: the crossing (6,0)
  // lies beyond b, and counts only if AB is extended past its end.
  const double s = Cross(ca, w) / denom;
  const double r = crossC / denom;
  // Bits 3 of an extension open the line before its start and bits 12 past its end; ClipLine reads
  // them the same way.
  if ((s < 0 && (extensionAB & 3) == 0) || (s > 1 && (extensionAB & 12) == 0)) return result;
  if ((r < 0 && (extensionCD & 3) == 0) || (r > 1 && (extensionCD & 12) == 0)) return result;
  // The crossing is computed along both lines and averaged, so the rounding of one line does not
  // decide alone.
  pt = Mul(0.5, Add(Add(a, Mul(s, u)), Add(c, Mul(r, w))));
  sAB = s;
  sCD = r;
  return IntersectWithCount(result, 1);
}

// Comparator for qsort over an array of pointers, hence the double indirection. X values within
// the tolerance count as equal and Y decides, which brings near-duplicates in a column together.
// With a NaN tolerance X is compared exactly.
int Vector2D::s_CompareWKSPoints(const void* x, const void* y) {
  const WKSPoint& p = **static_cast<const WKSPoint* const*>(x);
  const WKSPoint& q = **static_cast<const WKSPoint* const*>(y);
  const double tol = RawTolerance();
  if (!(std::fabs(p.X - q.X) <= tol)) {
    if (p.X < q.X) return -1;
    if (p.X > q.X) return 1;
  }
  if (p.Y < q.Y) return -1;
  if (p.Y > q.Y) return 1;
  return 0;
}

// Merges points that coincide within the tolerance. Pointers are sorted rather than the points, so
// that the survivors, with their parameters and flags, stay in their original order.
void Vector2D::SelectUniqueWKSPoints(IntersectResult& result, WKSPoint* points, double* t1, double* t2) {
  const ULONG n = IntersectCount(result);
  if (n < 2 || !points) return;
  const double tol = RawTolerance();

  // IntersectCount is limited by the mask, so this size holds the largest possible count.
  const WKSPoint* order[c_IntersectCountMask + 1];
  bool dropped[c_IntersectCountMask + 1] = {};
  for (ULONG i = 0; i < n; ++i) order[i] = points + i;
  std::qsort(order, n, sizeof(order[0]), &s_CompareWKSPoints);

  auto flagOf = [&](ULONG i) { return IntersectPointFlag(result, static_cast<int>(i)); };
  // The index of the current group's survivor. Each next point is compared with this survivor,
  // which may change as the group is walked.
  ULONG k = static_cast<ULONG>(order[0] - points);
  bool any = false;
  for (ULONG j = 1; j < n; ++j) {
    const ULONG i = static_cast<ULONG>(order[j] - points);
    // The negated form also covers a NaN tolerance: nothing is merged then.
    if (!(Norm(Sub(points[i], points[k]), 0) <= tol)) {
      k = i;
      continue;
    }
    any = true;
    // A flagged point wins, then the smaller first parameter, then the smaller second one if the
    // first ones are equal. With no difference left, the point later in sort order survives.
    bool dropI;
    if (flagOf(i) != flagOf(k))
      dropI = flagOf(k);  // the flagged point survives
    else if (t1 && t1[i] != t1[k])
      dropI = t1[k] < t1[i];
    else if (t2 && t2[i] > t2[k])
      dropI = true;
    else
      dropI = false;
    if (dropI) {
      dropped[i] = true;
    } else {
      dropped[k] = true;
      k = i;
    }
  }
  if (!any) return;

  // Built apart from result because flagOf still reads the old flags while points move. If point 0
  // of three is dropped and point 2 was flagged, the flag moves to position 1.
  IntersectResult compacted = result & c_IntersectHighBits;
  ULONG kept = 0;
  for (ULONG i = 0; i < n; ++i) {
    if (dropped[i]) continue;
    if (flagOf(i)) compacted |= IntersectPointFlagBit(static_cast<int>(kept));
    points[kept] = points[i];
    if (t1) t1[kept] = t1[i];
    if (t2) t2[kept] = t2[i];
    ++kept;
  }
  // The vacated point slots are emptied, but the parameter arrays keep old values there; only the
  // new count tells which are valid.
  for (ULONG i = kept; i < n; ++i) WKS::SetEmpty(points[i]);
  result = compacted | kept;
}

// For segments that do not meet, the shortest distance is reached at an end of one of them, so
// four end-to-segment distances suffice.
double Vector2D::Distance(const WKSPoint& a, const WKSPoint& b, const WKSPoint& c, const WKSPoint& d) {
  const IntersectResult r = Intersection(a, b, 0, c, d, 0, nullptr, nullptr, nullptr);
  if (r & c_IntersectMeets) return 0;
  double dist = Distance(c, a, b, 0, 2, nullptr);
  dist = std::fmin(dist, Distance(d, a, b, 0, 2, nullptr));
  dist = std::fmin(dist, Distance(a, c, d, 0, 2, nullptr));
  return std::fmin(dist, Distance(b, c, d, 0, 2, nullptr));
}

double Vector2D::Distance(const WKSPoint& a, const WKSPoint& b, const WKSEnvelope& envelope) {
  if (WKS::IsEmpty(envelope)) return 0;
  double dist = std::fmin(WKS::Distance(envelope, a), WKS::Distance(envelope, b));
  // An end in the envelope settles the matter. Otherwise the segment may still pass through, which
  // shows as a distance of 0 from some side.
  if (dist == 0) return 0;
  for (int k = 0; k < 4; ++k) {
    const double side = Distance(Envelope2D::Corner(envelope, k), Envelope2D::Corner(envelope, k + 1), a, b);
    if (side == 0) return 0;
    if (side < dist) dist = side;
  }
  return dist;
}

// Tests the ring's edges, not its area: an envelope lying wholly inside the ring without touching
// an edge counts as disjoint.
bool Vector2D::Disjoint(LONG n, const WKSPoint* ring, const WKSEnvelope& envelope) {
  if (n <= 0 || !ring) return true;
  WKSEnvelope extent{ring[0].X, ring[0].Y, ring[0].X, ring[0].Y};
  for (LONG i = 1; i < n; ++i) {
    extent.XMin = std::fmin(extent.XMin, ring[i].X);
    extent.YMin = std::fmin(extent.YMin, ring[i].Y);
    extent.XMax = std::fmax(extent.XMax, ring[i].X);
    extent.YMax = std::fmax(extent.YMax, ring[i].Y);
  }
  if (WKS::Disjoint(extent, envelope)) return true;
  for (LONG i = 0; i < n; ++i)
    if (WKS::ContainsPoint(envelope, ring[i])) return false;
  WKSPoint corners[4];
  WKS::QueryCorners(envelope, 4, corners);
  // With no ring point inside, an edge that meets the envelope crosses at least two sides
  // or passes a corner, so three sides suffice.
  for (int k = 0; k < 3; ++k)
    for (LONG i = 0; i < n; ++i) {
      const WKSPoint& p = ring[i];
      // The edge after the last point leads back to the first, so the ring need not repeat its
      // first point.
      const WKSPoint& q = ring[i + 1 < n ? i + 1 : 0];
      if (IntersectCount(Intersection(corners[k], corners[k + 1], 0, p, q, 0, nullptr, nullptr, nullptr)))
        return false;
    }
  return true;
}

// Once the extents overlap and neither end is inside, only the segment's own line can still
// separate the two. It does so when the four corners are not on both sides of it.
bool Vector2D::Disjoint(const WKSPoint& a, const WKSPoint& b, const WKSEnvelope& envelope) {
  if (WKS::Disjoint(EnvelopeOf(a, b), envelope)) return true;
  if (WKS::ContainsPoint(envelope, a) || WKS::ContainsPoint(envelope, b)) return false;
  WKSPoint corners[4];
  WKS::QueryCorners(envelope, 4, corners);
  return !PointsOnBothSides(a, b, 4, corners);
}

// Narrows t0..t1 to the parameters with p * t >= q. A positive p raises t0 and a negative one
// lowers t1: p = 4 and q = 2 give t0 = 0.5. With p = 0 the parameter has no influence and the
// condition holds or fails as a whole. Equality is accepted, so touching counts as inside.
bool Vector2D::ClipLineAuxiliary(double p, double q, double& t0, double& t1) {
  if (p == 0) return q <= 0;
  const double r = q / p;
  if (p > 0) {
    if (r > t1) return false;
    if (r > t0) t0 = r;
  } else {
    if (r < t0) return false;
    if (r < t1) t1 = r;
  }
  return true;
}

// Clips the line in place. For a (0,1), b (10,1) and an envelope from 2 to 6 in X, the range
// becomes 0.2 to 0.6 and the ends (2,1) and (6,1). When a line with length misses the envelope,
// ends and parameters are left as they were.
bool Vector2D::ClipLine(WKSPoint& a, WKSPoint& b, ULONG extension, const WKSEnvelope& envelope, double* t0,
                        double* t1) {
  const WKSPoint d = Sub(b, a);
  if (d.X == 0 && d.Y == 0) {
    if (t0 && t1) *t0 = *t1 = 0;
    return WKS::ContainsPoint(envelope, a);
  }
  const double lo = (extension & 3) ? -NumericConstants::TheInfinity : 0.0;
  const double hi = (extension & 12) ? NumericConstants::TheInfinity : 1.0;
  double s0 = lo, s1 = hi;
  if (!ClipLineAuxiliary(d.X, envelope.XMin - a.X, s0, s1) || !ClipLineAuxiliary(-d.X, a.X - envelope.XMax, s0, s1) ||
      !ClipLineAuxiliary(d.Y, envelope.YMin - a.Y, s0, s1) || !ClipLineAuxiliary(-d.Y, a.Y - envelope.YMax, s0, s1))
    return false;
  // Both ends are computed from the line as it was given.
  const WKSPoint start = a;
  // An end is rewritten only if the clip moved it, so an end already inside keeps its exact
  // coordinates. The projection removes the rounding of the multiplication and puts the new end
  // exactly on a side.
  if (s1 < hi) {
    b = Add(start, Mul(s1, d));
    Envelope2D::ProjectToBoundary(envelope, b);
  }
  if (lo < s0) {
    a = Add(start, Mul(s0, d));
    Envelope2D::ProjectToBoundary(envelope, a);
  }
  if (t0) *t0 = s0;
  if (t1) *t1 = s1;
  return true;
}

// Accepts the bounds of either interval in any order. A negative answer is the size of the gap,
// and low then exceeds high: 0..5 against 8..10 gives -3 with low 8 and high 5.
double Vector2D::IntervalsOverlap(double a0, double a1, double b0, double b1, double* low, double* high) {
  if (a1 < a0) std::swap(a0, a1);
  if (b1 < b0) std::swap(b0, b1);
  const double lo = std::max(a0, b0);
  const double hi = std::min(a1, b1);
  if (low) *low = lo;
  if (high) *high = hi;
  return hi - lo;
}

// True means that the segment runs along the line of a side, even if it lies beyond the side's
// ends. Whether they share a stretch is told by count, which becomes 2 only when t is given and
// the stretch was computed.
bool Vector2D::EnvelopeBoundaryOverlap(const WKSPoint& a, const WKSPoint& b, const WKSEnvelope& e, LONG* count,
                                       double* t, double* boundaryDistance) {
  const double tol = RawTolerance();
  const double half = 0.5 * tol;
  if (count) *count = 0;
  // Strict, so a tolerance of 0 or NaN finds no segment along a side.
  auto near = [half](double v, double side) { return std::fabs(v - side) < half; };
  bool vertical = false;
  if (std::fabs(a.X - b.X) < tol &&
      ((near(a.X, e.XMin) && near(b.X, e.XMin)) || (near(a.X, e.XMax) && near(b.X, e.XMax)))) {
    vertical = true;
  } else if (!(std::fabs(a.Y - b.Y) < tol &&
               ((near(a.Y, e.YMin) && near(b.Y, e.YMin)) || (near(a.Y, e.YMax) && near(b.Y, e.YMax))))) {
    return false;
  }
  if (!t) return true;
  const double start = vertical ? a.Y : a.X;
  const double span = vertical ? b.Y - a.Y : b.X - a.X;
  // Too short to give a direction; this also protects the divisions by span below.
  if (std::fabs(span) <= tol) return true;
  double low = 0, high = 0;
  const double length = vertical ? IntervalsOverlap(a.Y, b.Y, e.YMin, e.YMax, &low, &high)
                                 : IntervalsOverlap(a.X, b.X, e.XMin, e.XMax, &low, &high);
  if (length < 0) return true;
  if (count) *count = 2;
  // For a segment from Y 5 down to -1 and a side from 0 to 4, the parameters are -5 / -6 = 0.83
  // and -1 / -6 = 0.17. They are swapped below to run along the segment, and the boundary
  // distances must be swapped with them.
  t[0] = (low - start) / span;
  t[1] = (high - start) / span;
  double bd[2] = {0, 0};
  if (boundaryDistance) {
    bd[0] = Envelope2D::BoundaryDistance(e, vertical ? WKSPoint{a.X, low} : WKSPoint{low, a.Y});
    bd[1] = Envelope2D::BoundaryDistance(e, vertical ? WKSPoint{a.X, high} : WKSPoint{high, a.Y});
  }
  if (t[1] < t[0]) {
    std::swap(t[0], t[1]);
    std::swap(bd[0], bd[1]);
  }
  if (boundaryDistance) {
    boundaryDistance[0] = bd[0];
    boundaryDistance[1] = bd[1];
  }
  return true;
}

LONG Vector2D::EnvelopeIntersection(const WKSPoint& a, const WKSPoint& b, const WKSEnvelope& e, short wantParameters,
                                    double* t, double* boundaryDistance, LONG* relation, bool fullRelation) {
  const double w = e.XMax - e.XMin;
  const double h = e.YMax - e.YMin;
  const double m = w <= h ? w : h;
  if (m == 0) {
    const WKSPoint lowerLeft{e.XMin, e.YMin}, upperRight{e.XMax, e.YMax};
    // An envelope without width or height is a line or a point, which its diagonal represents.
    // Only the count is answered; parameters, distances and relation are not written.
    return static_cast<LONG>(IntersectCount(Intersection(a, b, 0, lowerLeft, upperRight, 0, nullptr, nullptr, nullptr)));
  }
  if (!(m > 0)) return 0;  // empty or inverted envelope: no boundary to cross

  // Without a tolerance the bands are of zero width: the crossings are then taken exactly
  // instead of coming out of NaN comparisons.
  double raw = RawTolerance();
  if (std::isnan(raw)) raw = 0;
  // The cap of a fifth of the shorter side keeps the inner window from vanishing. With a tolerance
  // of 1 and a side of 2, half the tolerance would be 0.5, so 0.4 is used and the window keeps a
  // width of 1.2.
  const double eps = 0.5 * raw > 0.2 * m ? 0.2 * m : 0.5 * raw;
  WKSEnvelope inner{e.XMin + eps, e.YMin + eps, e.XMax - eps, e.YMax - eps};
  const WKSEnvelope outer{e.XMin - eps, e.YMin - eps, e.XMax + eps, e.YMax + eps};

  if (relation) *relation = 0;
  const bool aIn = WKS::ContainsPoint(inner, a);
  const bool bIn = WKS::ContainsPoint(inner, b);
  if (aIn && bIn) return 0;

  const WKSEnvelope extent = EnvelopeOf(a, b);
  // A segment along the boundary lies outside the inner window too: what it shares with the
  // boundary is decided below before a disjoint segment is let go.
  bool disjoint = false;
  if (!fullRelation) {
    disjoint = (Envelope2D::FindRelation(extent, inner, relation) & 2) != 0;
    if (disjoint && !WKS::ContainsPoint(outer, a) && !WKS::ContainsPoint(outer, b) &&
        !(extent.XMin < e.XMin + eps && extent.XMax > e.XMin - eps) &&
        !(extent.XMin < e.XMax + eps && extent.XMax > e.XMax - eps) &&
        !(extent.YMin < e.YMin + eps && extent.YMax > e.YMin - eps) &&
        !(extent.YMin < e.YMax + eps && extent.YMax > e.YMax - eps))
      return 0;
  } else {
    // Here the relation is taken against the envelope itself and disjoint stays false, so the
    // early exits for disjoint segments do not apply.
    Envelope2D::FindRelation(extent, e, relation);
  }

  double localDistances[4];
  // The distances are needed even if the caller does not want them, because accept recognizes
  // repeated corners by them. A caller's array must have room for four values.
  double* bd = boundaryDistance ? boundaryDistance : localDistances;
  // Moves an end within eps of a side onto it. X and Y are treated separately, so an end near a
  // corner lands on the corner itself.
  auto snap = [&](const WKSPoint& x, bool in) {
    WKSPoint s = x;
    if (in || !WKS::ContainsPoint(outer, x)) return s;
    if (std::fabs(s.X - e.XMin) < eps)
      s.X = e.XMin;
    else if (std::fabs(s.X - e.XMax) < eps)
      s.X = e.XMax;
    if (std::fabs(s.Y - e.YMin) < eps)
      s.Y = e.YMin;
    else if (std::fabs(s.Y - e.YMax) < eps)
      s.Y = e.YMax;
    return s;
  };
  const WKSPoint p = snap(a, aIn);
  const WKSPoint q = snap(b, bIn);

  if (!aIn && !bIn) {
    LONG count = 0;
    bool along;
    {
      // EnvelopeBoundaryOverlap reads the raw tolerance, so the narrower band is put in force just
      // for that call; the block ends the override before the later tests.
      RawToleranceOverride scope(eps);
      along = EnvelopeBoundaryOverlap(p, q, e, &count, wantParameters ? t : nullptr, bd);
    }
    if (along) return (wantParameters && count == 2) ? 2 : 0;
  }
  if (disjoint) return 0;

  if (Envelope2D::SegmentDisjoint(inner, p, q)) return 0;

  const double dx = q.X - p.X;
  const double dy = q.Y - p.Y;
  const double s = 0.1 * eps;
  const double perimeter = 2 * w + 2 * h;
  LONG n = 0;
  // The sides are visited in the order left, top, right, bottom, so distances grow and a corner
  // shared by two sides appears twice in a row. A crossing at the upper-left corner gives h from
  // both, and the second is dropped. The results follow the boundary, not the segment.
  auto accept = [&](double distance, double param) {
    if (n > 0 && !(std::fabs(distance - bd[n - 1]) > eps)) return;
    bd[n] = distance;
    if (t) t[n] = param;
    ++n;
  };
  if (std::fabs(dx) > eps) {
    // The side is shifted inward for the crossing test, so an end snapped onto the side counts as
    // outside and a segment entering from there is found. The coordinates still use the true side.
    // For an envelope 4 by 2 at the origin and (-1,1)-(5,1), left gives distance 1 at 1/6 and
    // right gives 7 at 5/6.
    const double edge = e.XMin + eps;
    if ((p.X <= edge && edge < q.X) || (q.X <= edge && edge < p.X)) {
      const double y = p.Y + (e.XMin - p.X) * dy / dx;
      if (e.YMin - s <= y && y < e.YMax + s) accept(y - e.YMin, (e.XMin - p.X) / dx);
    }
  }
  if (std::fabs(dy) > eps) {
    const double edge = e.YMax - eps;
    if ((p.Y < edge && edge <= q.Y) || (q.Y < edge && edge <= p.Y)) {
      const double x = p.X + (e.YMax - p.Y) * dx / dy;
      if (e.XMin - s <= x && x < e.XMax + s) accept((x - e.XMin) + h, (e.YMax - p.Y) / dy);
    }
  }
  if (std::fabs(dx) > eps) {
    const double edge = e.XMax - eps;
    if ((p.X < edge && edge <= q.X) || (q.X < edge && edge <= p.X)) {
      const double y = p.Y + (e.XMax - p.X) * dy / dx;
      if (e.YMin - s < y && y <= e.YMax + s) accept((e.YMax - y) + h + w, (e.XMax - p.X) / dx);
    }
  }
  if (std::fabs(dy) > eps) {
    const double edge = e.YMin + eps;
    if ((p.Y <= edge && edge < q.Y) || (q.Y <= edge && edge < p.Y)) {
      const double x = p.X + (e.YMin - p.Y) * dx / dy;
      // At the lower-left corner this is the full perimeter while the left side gave 0. accept
      // compares only with the previous entry, so the first one is checked here.
      const double distance = (e.XMax - x) + 2 * h + w;
      // The lower-left corner is also the start of the walk.
      if (e.XMin - s < x && x <= e.XMax + s && (n == 0 || std::fabs(distance - (bd[0] + perimeter)) > eps))
        accept(distance, (e.YMin - p.Y) / dy);
    }
  }
  return n;
}

// ---- triangles ----

bool Vector2D::Intersects(const WKSPoint& p, const WKSTriangle& tri) {
  // Edge lengths without hypot's guard against overflow, which coordinates whose squares stay
  // below 1e308 never need: this test runs once per segment in the 3D triangle kernels.
  auto length = [](const WKSPoint& v) { return std::sqrt(v.X * v.X + v.Y * v.Y); };
  // The tolerance is a distance; multiplying it by the edge length below compares it with the
  // cross product without a division.
  const double tol = ToleranceInForce((length(Sub(tri[1], tri[0])) + length(Sub(tri[2], tri[0]))) * 1e-10);
  bool off[3], pos[3];
  for (int i = 0; i < 3; ++i) {
    const WKSPoint& from = tri[i];
    const WKSPoint edge = Sub(tri[(i + 1) % 3], from);
    const double len = length(edge);
    const double c = Cross(edge, Sub(p, from));
    off[i] = std::fabs(c) > len * tol;
    pos[i] = c >= 0;
  }
  // Signs are compared only between edges the point is clearly off, so a point within tolerance of
  // an edge is not refused by rounding there. As only agreement counts, the triangle may be wound
  // either way.
  if (off[0] && off[1] && pos[0] != pos[1]) return false;
  if (!off[2]) return true;
  return (pos[2] == pos[1] || !off[1]) && (pos[2] == pos[0] || !off[0]);
}

bool Vector2D::Intersects(const WKSPoint& a, const WKSPoint& b, const WKSTriangle& tri, double* t, int* count,
                          bool ray) {
  int n = 0;
  const bool wantOutputs = t || count;
  // The edge tests alone would miss a segment lying wholly inside. With outputs wanted, a start
  // inside takes the first slot with parameter 0, and the loop looks for the exit.
  if (Intersects(a, tri)) {
    if (!wantOutputs) return true;
    if (t) t[0] = 0;
    n = 1;
  }
  for (int i = 0; i < 3 && n < 2; ++i) {
    double slot = 0;
    const IntersectResult r =
        Intersection(a, b, ray ? 12 : 0, tri[i], tri[(i + 1) % 3], 0, nullptr, &slot, nullptr);
    if (r & c_IntersectMeets) {
      if (!wantOutputs) return true;
      if (t) t[n] = slot;
      ++n;
    }
  }
  // Hits are found in edge order; callers get them in order along the segment.
  if (t && n == 2 && t[1] < t[0]) std::swap(t[0], t[1]);
  if (count) *count = n;
  return n != 0;
}

bool Vector2D::Intersects(const WKSTriangle& tri1, const WKSTriangle& tri2) {
  for (int i = 0; i < 3; ++i)
    if (Intersects(tri1[i], tri1[(i + 1) % 3], tri2, nullptr, nullptr, false)) return true;
  // No side of the first triangle meets the second, so the second is either apart or wholly inside
  // the first; one vertex decides which.
  return Intersects(tri2[0], tri1);
}

}  // namespace KOVA
