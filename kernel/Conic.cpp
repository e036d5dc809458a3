/*
 * Solves small plane problems on circles and lines, in closed form where possible and by bisection
 * elsewhere. The intersections first settle separate, touching and degenerate input with the
 * thread's XY tolerance, or a fallback scaled to the input, and only then solve for two crossings.
 * The equal-distance searches accept no fallback: they bracket the answer by its ratio along the
 * line, 0 at a and 1 at b, and halve the bracket until it is one tolerance long. No state is kept
 * between calls; the thread's record is only read.
 */
#include "kernel/Conic.h"

#include <cmath>
#include <limits>

#include "framework/ThreadGlobals.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

constexpr double c_Pi = 3.14159265358979323846;
constexpr double c_Bisection = 1e-9;

// The thread's XY tolerance when one is in force, else the fallback.
double Tolerance(double fallback) {
  ThreadGlobals* g = PeekGlobals();
  if (g && g->xyToleranceSet && !std::isnan(g->xyTolerance)) return g->xyTolerance;
  return fallback;
}

// Unlike Tolerance this offers no substitute: on false e keeps its old value, so the answer must
// be tested first.
bool ThreadTolerance(double* e) {
  ThreadGlobals* g = PeekGlobals();
  if (!g || !g->xyToleranceSet || std::isnan(g->xyTolerance)) return false;
  *e = g->xyTolerance;
  return true;
}

// Weighting both ends makes s = 1 give a finite b exactly; s above 1 lies past b.
WKSPoint Along(const WKSPoint& a, const WKSPoint& b, double s) {
  return {(1 - s) * a.X + s * b.X, (1 - s) * a.Y + s * b.Y};
}

// With extension 8 a ratio of 1.5 is kept and -0.1 dropped; with extension 10 both are kept.
bool Keep(unsigned long extension, double t) {
  return ((extension & 3) || t >= 0) && ((extension & 12) || t <= 1);
}

// One point of contact: the high bits stay, count 1 and the flag of point 0.
IntersectResult SetContact(IntersectResult r) { return (r & c_IntersectHighBits) | 1u | IntersectPointFlagBit(0); }

// Within t of a or b (metric 0): exactly that end with its ratio.
void SnapToEnds(const WKSPoint& a, const WKSPoint& b, double t, WKSPoint& p, double& ratio) {
  // a is tested first, so on a line hardly longer than t a point near both ends becomes a.
  if (WKS::Norm(WKS::Sub(p, a), 0) <= t) {
    p = a;
    ratio = 0;
  } else if (WKS::Norm(WKS::Sub(p, b), 0) <= t) {
    p = b;
    ratio = 1;
  }
}

}  // namespace

// ---- Tangents and intersections ------------------------------------------------------------

long Conic2D::ConstructTangent(const WKSPoint& c, double r, const WKSPoint& p, WKSPoint* t1, WKSPoint* t2) {
  WKSPoint pc = WKS::Sub(p, c);
  double d2 = WKS::Dot(pc, pc);
  double r2 = r * r;
  // The zero test matters for r = 0 with p at the centre, where r2 / d2 would be 0 / 0.
  if (d2 < r2 || d2 == 0) return 0;
  // The chord joining the tangent points crosses the line from c to p at right angles. With r = 3
  // and p at distance 5, the foot is 9 / 5 = 1.8 from c and each tangent point 3 * 4 / 5 = 2.4 to
  // its side; 1.8 squared plus 2.4 squared is 9.
  WKSPoint foot = WKS::Add(c, WKS::Mul(r2 / d2, pc));
  WKSPoint s = WKS::Mul(r * std::sqrt(d2 - r2) / d2, WKS::Perp(WKS::Sub(c, p), true));
  if (t1) *t1 = WKS::Add(foot, s);
  if (t2) *t2 = WKS::Sub(foot, s);
  return (d2 == r2 || r == 0) ? 1 : 2;
}

IntersectResult Conic2D::Intersection(const WKSPoint& c1, double r1, const WKSPoint& c2, double r2,
                                      WKSPoint* points) {
  IntersectResult result = 0;
  double t = Tolerance((r1 + r2) * 1e-10);
  WKSPoint dc = WKS::Sub(c2, c1);
  double d = WKS::Norm(dc, 2);
  double D = r1 - r2;
  if (d > r1 + r2 + t) return result;
  // One circle lies inside the other, clear of its rim by more than t.
  if (std::fabs(D) - t > d) return result;
  if (d <= t) {
    // Coincident circles share no single point, so only flags are set and points stays untouched.
    if (std::fabs(D) <= t) result |= c_IntersectOverlap | c_IntersectCollinear;
    return result;
  }
  bool external = d > r1 + r2 - t;
  bool internal = std::fabs(D) + t > d;
  if (external || internal) {
    // The contact is put halfway between the two rims on the line of centres. Radii 3 and 2 at
    // distance 5 give (5 + 1) / 2 = 3 from c1; radii 5 and 2 at distance 3 touch inside at (3 + 7)
    // / 2 = 5. When circle 1 is the smaller, k is negative, because the contact then lies on the
    // side of c1 away from c2.
    double k = external ? D : (r1 > r2 ? r1 + r2 : -(r1 + r2));
    points[0] = WKS::Add(c1, WKS::Scale(dc, (d + k) / 2));
    result = SetContact(result);
    return result;
  }
  // a is the distance from c1 to the common chord and h half that chord: radii 5 and 5 at distance
  // 6 give a = 3 and h = 4. The division needs d above zero, which the d <= t exit has ensured.
  double a = (r1 * r1 - r2 * r2 + d * d) / (2 * d);
  double h2 = r1 * r1 - a * a;
  if (h2 < -t) return result;
  double h = h2 < 0 ? 0 : std::sqrt(h2);
  WKSPoint P = WKS::Add(c1, WKS::Mul(a / d, dc));
  WKSPoint V = WKS::Mul(h / d, WKS::Perp(WKS::Sub(c1, c2), true));
  points[0] = WKS::Add(P, V);
  points[1] = WKS::Sub(P, V);
  WKSPoint gap = WKS::Sub(points[0], points[1]);
  // Crossings closer than t count as one, at their midpoint. Both slots are written before this
  // test, so points needs room for two even then.
  if (WKS::Dot(gap, gap) < t * t) {
    points[0] = WKS::Mul(0.5, WKS::Add(points[0], points[1]));
    result = IntersectWithCount(result, 1);
  } else {
    result = IntersectWithCount(result, 2);
  }
  return result;
}

IntersectResult Conic2D::Intersection(const WKSPoint& c, double r, const WKSPoint& a, const WKSPoint& b,
                                      unsigned long extension, WKSPoint* points, double* ratios) {
  IntersectResult result = 0;
  WKSPoint localPoints[2];
  double localRatios[2];
  if (!points) points = localPoints;
  if (!ratios) ratios = localRatios;
  WKSPoint u = WKS::Sub(b, a);
  double L = WKS::Norm(u, 2);
  double t = Tolerance((r + L) * 1e-11);

  // A line this short is treated as the point a. Its ratio 0 passes every extension, so Keep isn't
  // asked.
  if (L <= t) {
    if (std::fabs(WKS::Distance(a, c) - r) <= t) {
      points[0] = a;
      ratios[0] = 0;
      result = IntersectWithCount(result, 1);
    }
    return result;
  }

  WKSPoint foot;
  double d2 = 0, tFoot = 0;
  Vector2D::QueryPointAndDistance(10, c, a, b, true, &foot, &d2, &tFoot, nullptr);
  double d = std::sqrt(d2);

  // Contact is judged by distance outside the circle but by chord length inside it. With r = 5 and
  // t = 0.001, a line at distance 4.99999 still cuts a chord of about 0.02 and goes on to the
  // two-crossing case.
  if ((r <= d && d <= r + t) || (d < r && 2 * std::sqrt(r * r - d2) <= t)) {
    WKSPoint p = foot;
    double ratio = tFoot;
    SnapToEnds(a, b, t, p, ratio);
    if (Keep(extension, ratio)) {
      points[0] = p;
      ratios[0] = ratio;
      result = SetContact(result);
    }
    return result;
  }

  WKSPoint w = WKS::Sub(a, c);
  // Putting a + s * u into the circle's equation gives A s² + B s + C = 0. For radius 5 about the
  // origin and a line from (-10, 0) to (10, 0), A = 400, B = -400 and C = 75, so q = 300 and the
  // ratios are 0.25 and 0.75.
  double A = WKS::Dot(u, u), B = 2 * WKS::Dot(u, w), C = WKS::Dot(w, w) - r * r;
  double disc = B * B - 4 * A * C;
  if (!(disc >= 0)) return result;
  // Giving the root the sign of B avoids subtracting nearly equal numbers. It also fixes the order
  // of the results: the smaller ratio comes first when B < 0, the larger otherwise, so callers
  // can't rely on ascending ratios.
  double q = -0.5 * (B + (B < 0 ? -1.0 : 1.0) * std::sqrt(disc));
  if (q == 0) return result;
  ratios[0] = C / q;
  ratios[1] = q / A;
  points[0] = WKS::Add(a, WKS::Mul(ratios[0], u));
  points[1] = WKS::Add(a, WKS::Mul(ratios[1], u));

  int count = 2;
  if (WKS::Norm(WKS::Sub(points[0], points[1]), 0) > t) {
    SnapToEnds(a, b, t, points[0], ratios[0]);
    SnapToEnds(a, b, t, points[1], ratios[1]);
    result = IntersectWithCount(result, 2);
  } else {
    points[0] = WKS::Mul(0.5, WKS::Add(points[0], points[1]));
    // The midpoint replaced both crossings, so its ratio is measured afresh before the ends are
    // tried.
    Vector2D::QueryPointAndDistance(0, points[0], a, b, true, nullptr, nullptr, &ratios[0], nullptr);
    result = SetContact(result);
    SnapToEnds(a, b, t, points[0], ratios[0]);
    count = 1;
  }

  int kept = 0;
  for (int i = 0; i < count; ++i) {
    // Survivors move to the front in place; kept never passes i, so no unread entry is
    // overwritten.
    if (!Keep(extension, ratios[i])) continue;
    points[kept] = points[i];
    ratios[kept] = ratios[i];
    ++kept;
  }
  result = IntersectWithCount(result, kept);
  return result;
}

// ---- Arc measures ----------------------------------------------------------------------------

namespace {

// Bisects (0, pi) down to c_Bisection for the half angle of an arc; `above(mid)` says the
// angle lies above mid. Answers the last midpoint.
template <class Above>
double BisectHalfAngle(Above above) {
  // `above` must hold below the wanted angle and fail beyond it. The interval needs 32 halvings to
  // reach the limit.
  double lo = 0, hi = c_Pi, mid = (lo + hi) * 0.5;
  while (hi - lo > c_Bisection) {
    mid = (lo + hi) * 0.5;
    if (above(mid))
      lo = mid;
    else
      hi = mid;
  }
  return mid;
}

// A radius is negative when the two measures it comes from differ in sign.
double SignedRadius(double radius, double a, double b) { return ((a > 0) != (b > 0)) ? -radius : radius; }

}  // namespace

double Conic2D::RadiusFromArcAndChord(double arc, double chord) {
  double A = std::fabs(arc), C = std::fabs(chord);
  if (A == 0 && C == 0) return 0;
  // An arc as long as its chord is straight; the infinity is positive whatever the signs.
  if (A == C) return std::numeric_limits<double>::infinity();
  if (C > A) return std::numeric_limits<double>::quiet_NaN();
  if (C == 0) return A / (2 * c_Pi);
  // With half angle m, the arc is 2rm and the chord 2r sin m, so sin m / m = k. Arc pi and chord 2
  // give m = pi / 2 and radius 1.
  double k = C / A;
  double mid = BisectHalfAngle([k](double m) { return !(std::sin(m) <= k * m); });
  return SignedRadius((A * 0.5) / mid, arc, chord);
}

double Conic2D::RadiusFromArcAndTangent(double arc, double tangent) {
  double A = std::fabs(arc), T = std::fabs(tangent);
  if (A <= 0 || 2 * T <= A) return 0;
  double k = 2 * T / A;
  // Here tan m / m = k. The tangent is negative beyond pi / 2 and would pass this test, but the
  // first midpoint, pi / 2 in doubles, has a huge positive tangent and sends the search into the
  // lower half.
  double mid = BisectHalfAngle([k](double m) { return std::tan(m) <= k * m; });
  return SignedRadius((A * 0.5) / mid, arc, tangent);
}

double Conic2D::RadiusFromChordAndTangent(double chord, double tangent) {
  // Chord 4.8 and tangent 4 give 19.2 / 6.4 = 3. A chord of twice the tangent gives infinity, a
  // longer one NaN.
  double radius = std::fabs(chord) * std::fabs(tangent) / std::sqrt(4 * tangent * tangent - chord * chord);
  return SignedRadius(radius, chord, tangent);
}

// h = r gives the half circle, pi * r; h outside 0 to 2r gives NaN for positive r.
double Conic2D::ArcFromRadiusAndChordheight(double r, double h) { return 2 * r * std::acos(1 - h / r); }

double Conic2D::ChordheightFromRadiusAndChordSquared(double r, double chordSquared) {
  // Measures the smaller arc: r = 5 and a chord of 8 (squared 64) give 5 - 3 = 2.
  return r - std::sqrt(r * r - 0.25 * chordSquared);
}

// ---- Equal distance ----------------------------------------------------------------------------

namespace {

// The search step along a->b: the thread's tolerance over the line's length L. False when
// there is no tolerance (x is then empty: the search would have no step at which to stop) or
// the line is no longer than it.
bool SearchStep(const WKSPoint& a, const WKSPoint& b, WKSPoint& x, double& L, double& step) {
  double e = 0;
  if (!ThreadTolerance(&e)) {
    WKS::SetEmpty(x);
    return false;
  }
  L = WKS::Distance(a, b);
  // On this exit x keeps the caller's value, unlike the exit without a tolerance.
  if (!(e < L)) return false;
  step = e / L;
  return true;
}

// Doubles u from 1 until `closer(x, u)` holds at x = Along(a, b, u); false once u reaches 100.
template <class Closer>
bool SearchOutward(const WKSPoint& a, const WKSPoint& b, WKSPoint& x, double& u, Closer closer) {
  u = 1;
  for (;;) {
    u *= 2;
    // The ratios tried are 2, 4, 8, 16, 32 and 64.
    if (u >= 100) return false;
    x = Along(a, b, u);
    if (closer(x, u)) return true;
  }
}

// Narrows [u0, u1] to `step`, keeping u1 on the side where `closer(x, u)` holds. A step below
// the spacing of doubles near u (a long ray against a fine tolerance) ends at adjacent values.
template <class Closer>
void Bisect(const WKSPoint& a, const WKSPoint& b, double u0, double u1, double step, WKSPoint& x, Closer closer) {
  // u1 may lie below u0, as when searching from b back to a, hence the absolute value.
  while (std::fabs(u1 - u0) > step) {
    double mid = (u0 + u1) * 0.5;
    if (mid == u0 || mid == u1) break;
    x = Along(a, b, mid);
    if (closer(x, mid))
      u1 = mid;
    else
      u0 = mid;
  }
}

}  // namespace

bool Conic2D::EqualDistance(const WKSPoint& a, const WKSPoint& b, bool beyond, const WKSPoint& c, double r,
                            bool outside, WKSPoint& x) {
  double L = 0, step = 0;
  if (!SearchStep(a, b, x, L, step)) return false;
  auto toCircle = [&](const WKSPoint& p) { return WKS::Distance(p, c) - r; };

  // Between a and b the far end is a itself, taken without a test: the answer is an equal-distance
  // point only if a is no farther from the circle than from b.
  double u1 = 0;
  if (beyond && outside) {
    // With a = (0, 0), b = (10, 0) and radius 4 about (30, 0), ratio 2 is 6 from the circle and 10
    // from b, so it closes the bracket; bisection then nears (18, 0), 8 from both.
    if (!SearchOutward(a, b, x, u1, [&](const WKSPoint& p, double u) { return toCircle(p) < (u - 1) * L; }))
      return false;
  } else if (beyond) {
    WKSPoint pts[2];
    double ratios[2];
    IntersectResult hits = Intersection(c, r, a, b, 8, pts, ratios);
    int i = 0;
    while (i < static_cast<int>(IntersectCount(hits)) && !(ratios[i] > 1)) ++i;
    if (i == static_cast<int>(IntersectCount(hits))) return false;
    // On the circle the distance to it is zero, so this crossing past b is a valid far end.
    u1 = ratios[i];
  }

  Bisect(a, b, 1, u1, step, x,
         [&](const WKSPoint& p, double u) { return std::fabs(toCircle(p)) <= std::fabs(u - 1) * L; });
  return true;
}

bool Conic2D::EqualDistance(const WKSPoint& a, const WKSPoint& b, bool beyond, const WKSPoint& c,
                            const WKSPoint& d, bool, WKSPoint& x) {
  double L = 0, step = 0;
  if (!SearchStep(a, b, x, L, step)) return false;
  auto toLine2 = [&](const WKSPoint& p) {
    double d2 = 0;
    Vector2D::QueryPointAndDistance(10, p, c, d, true, nullptr, &d2, nullptr, nullptr);
    return d2;
  };
  // Both distances stay squared, which keeps the comparison and spares the roots.
  auto toB2 = [&](double s) { return ((s - 1) * L) * ((s - 1) * L); };
  auto closer = [&](const WKSPoint& p, double u) { return toLine2(p) <= toB2(u); };

  double u1 = 0;
  if (beyond) {
    if (!SearchOutward(a, b, x, u1, closer)) return false;
    double p = 0;
    WKSPoint crossing;
    // Where the lines cross, the distance to the second is zero, so `closer` still holds there and
    // the bracket can shrink to it.
    if (IntersectCount(Vector2D::Intersection(a, b, 8, c, d, 10, &crossing, &p, nullptr)) >= 1 && p > 1 && p < u1) u1 = p;
  }

  Bisect(a, b, 1, u1, step, x, closer);
  return true;
}

}  // namespace KOVA
