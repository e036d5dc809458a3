// The places a Bezier curve densifies at: equal division, within a deviation (generalization of
// the curve alone) or within a turn of the tangent. The lines are made by the caller, segment
// objects or line records, between consecutive places.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/NumericConstants.h"
#include "kernel/BezierCurveImpl.h"
#include "kernel/BezierSpeed.h"
#include "kernel/Generalize.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

using namespace WKS;

const double c_NaN = NumericConstants::TheNaN;
// A deviation that still asks for too many lines is doubled at most this often; beyond it (a
// closed curve needs two or three lines whatever the deviation) the curve is divided equally.
constexpr int c_MaxDoublings = 64;

// The farthest place of the curve between parameters u0 and u1 from the segment a-b, among the
// candidates where the distance can peak: the ends of the stretch, where the tangent runs with
// the chord, the points farthest from either chord end, and a few even samples as a safety net.
// Answers the distance and fills u and point when it is greater than maximum.
double FarthestFromChord(const BezierCurveImpl& curve, const WKSPoint& a, const WKSPoint& b, double u0, double u1,
                         double maximum, double* u, WKSPoint* point) {
  const auto distance = [&](const WKSPoint& p) { return Vector2D::Distance(p, a, b, 0, MetricEuclidean, nullptr); };
  double best = maximum;
  const auto take = [&](const BezierCurveImpl& piece, double w) {
    if (!(w >= 0 && w <= 1)) return;
    const WKSPoint p = piece.QueryPointAtU(w);
    const double d = distance(p);
    if (!(d > best)) return;
    best = d;
    *u = u0 + (u1 - u0) * w;
    *point = p;
  };
  if (!(u1 > u0)) {
    take(curve, u0);
    return best;
  }
  BezierCurveImpl piece = curve;
  if (u1 < 1) curve.SubDivide(u1, true, piece);
  if (u0 > 0) piece.SubDivide(u0 / u1, false);
  // The cut pieces keep their parameter exactly at the stretch's ends.
  take(piece, 0);
  take(piece, 1);
  if (piece.IsPoint()) return best;
  double w[2];
  const LONG n = piece.UOfDirection(0, Sub(b, a), w, false);
  for (LONG i = 0; i < n && i < 2; ++i) take(piece, w[i]);
  for (const WKSPoint* end : {&a, &b}) {
    double d = 0;
    take(piece, piece.FindMinMaxDistanceU(*end, false, 0, &d));
  }
  constexpr int c_Samples = 16;
  for (int k = 1; k < c_Samples; ++k) take(piece, static_cast<double>(k) / c_Samples);
  return best;
}

// The curve as a run of one segment for the generalization; places carry curve parameters.
class BezierRun final : public GeneralizeRun {
 public:
  explicit BezierRun(const BezierCurveImpl& curve) : m_curve(curve) {}

  DouglasRec FromPlace(LONG) const override { return Rec(m_curve.m_controlPoints[0], 0); }
  DouglasRec ToPlace(LONG) const override { return Rec(m_curve.m_controlPoints[3], 1); }
  double MaxDistanceFromLine(LONG, const DouglasRec& a, const DouglasRec& b, double from, double to, double maximum,
                             bool, DouglasRec* farthest) const override {
    double u = c_NaN;
    WKSPoint p{c_NaN, c_NaN};
    const double d = FarthestFromChord(m_curve, {a.x, a.y}, {b.x, b.y}, from, to, maximum, &u, &p);
    if (d > maximum && farthest) *farthest = Rec(p, u);
    return d;
  }

 private:
  static DouglasRec Rec(const WKSPoint& p, double u) {
    DouglasRec r;
    r.x = p.X;
    r.y = p.Y;
    r.parameter = u;
    r.z = c_NaN;
    return r;
  }
  const BezierCurveImpl& m_curve;
};

// ---- Equal division --------------------------------------------------------------------------

// The parameters of the interior places 1 .. n - 1 at equal lengths along a general curve, each
// handed to put(i, u) in order, in one sweep over a table of lengths at parameter steps, each
// read off the cubic Hermite interpolant of the parameter over the length (slopes 1 / speed), or
// found by Newton on the interpolant of the length where the speed nears a minimum. The steps
// are even between the minima of the speed, which are knots of their own, so that no step spans
// a cusp's kink. False, before any place is handed over, when the table's total strays from the
// curve's own length: the caller then asks per place. The parameters do not depend on the
// curve's size or place, so the table is made for a copy of unit size at the origin: no
// denormal or overflowing arithmetic whatever the coordinates.
template <class Put>
bool EqualLengthParameters(const BezierCurveImpl& curve, LONG n, Put&& put) {
  const double size = curve.LengthControlPoints(0);
  if (!(size > 0 && std::isfinite(size))) return false;
  BezierCurveImpl c(curve, curve.m_controlPoints[0]);
  for (WKSPoint& p : c.m_controlPoints) p = {p.X / size, p.Y / size};
  c.m_flags &= ~(BezierCurveImpl::FlagLengthCached | BezierCurveImpl::FlagEnvelopeCached |
                 BezierCurveImpl::FlagAreaCached);
  const BezierSpeed speed(c.m_controlPoints);
  double minima[3];
  const int found = speed.Minima(0, 1, minima);
  double knots[5] = {0};
  size_t knotCount = 1;
  for (int k = 0; k < found; ++k) knots[knotCount++] = minima[k];
  knots[knotCount++] = 1;
  // At least 256 steps in all and 16 in each span; one for every four places asked for beyond
  // that, which the interpolant's h^4 error allows.
  const double m = std::max<double>(n / 4.0, 256);
  // The step ends first, then every speed at the ends and the middles in one plain loop, then
  // the lengths by Simpson's rule on each step. One block holds the four columns.
  size_t count = 1;
  for (size_t k = 0; k + 1 < knotCount; ++k) {
    const double width = knots[k + 1] - knots[k];
    if (!(width > 0)) continue;
    count += static_cast<size_t>(static_cast<LONG>(std::max(16.0, std::ceil(m * width))));
  }
  const std::unique_ptr<double[]> table(new double[4 * count]);
  double* const t = table.get();
  double* const v = t + count;
  double* const w = v + count;
  double* const s = w + count;
  size_t filled = 0;
  t[filled++] = 0;
  for (size_t k = 0; k + 1 < knotCount; ++k) {
    const double width = knots[k + 1] - knots[k];
    if (!(width > 0)) continue;
    const LONG steps = static_cast<LONG>(std::max(16.0, std::ceil(m * width)));
    for (LONG j = 1; j < steps; ++j) t[filled++] = knots[k] + width * j / steps;
    t[filled++] = knots[k + 1];
  }
  for (size_t j = 0; j < count; ++j) v[j] = speed(t[j]);
  for (size_t j = 1; j < count; ++j) w[j] = speed(0.5 * (t[j - 1] + t[j]));
  s[0] = 0;
  for (size_t j = 1; j < count; ++j) s[j] = s[j - 1] + (t[j] - t[j - 1]) * (1.0 / 6) * (v[j - 1] + 4 * w[j] + v[j]);
  const size_t last = count - 1;
  // The curve's own length, cached; measured anew on the copy where the size is far from 1.
  const double L = size > 1e-200 && size < 1e200 ? curve.Length(0, 1) / size : c.Length(0, 1);
  if (!(std::fabs(s[last] - L) <= 1e-10 * L)) return false;
  // The step the sweep is in, with its reciprocal length and the slopes of the parameter's
  // Hermite interpolant, made when the sweep enters it: no division per place. The step's end is
  // held, so that a place that stays in the step (most do) waits on no load of the table.
  const double share = s[last] / n;
  size_t j = 0;
  double h = 0, s0 = 0, s1 = 0, e0 = 0, e1 = 0, reciprocal = 0, d0 = c_NaN, d1 = c_NaN;
  const auto enter = [&] {
    h = t[j + 1] - t[j], s0 = s[j], s1 = s[j + 1], e0 = v[j] * h, e1 = v[j + 1] * h;
    reciprocal = s1 > s0 ? 1 / (s1 - s0) : 0;
    // Where the speed stays away from 0 (within a factor 2 across the step) the parameter is a
    // smooth function of the length, with derivative 1 / speed; elsewhere NaN: Newton.
    const bool smooth = v[j] > 0 && v[j + 1] > 0 && v[j] <= 2 * v[j + 1] && v[j + 1] <= 2 * v[j];
    d0 = smooth ? (s1 - s0) / e0 : c_NaN;
    d1 = (s1 - s0) / e1;
  };
  enter();
  double previous = 0;
  for (LONG i = 1; i < n; ++i) {
    const double target = share * i;
    if (j + 1 < last && s1 <= target) {
      do ++j;
      while (j + 1 < last && s[j + 1] <= target);
      enter();
    }
    double x = (target - s0) * reciprocal;
    if (!std::isnan(d0)) {
      const double x2 = x * x, x3 = x2 * x;
      x = (x3 - 2 * x2 + x) * d0 + (-2 * x3 + 3 * x2) + (x3 - x2) * d1;
      previous = std::max(previous, t[j] + std::clamp(x, 0.0, 1.0) * h);
      put(i, previous);
      continue;
    }
    // Near a minimum of the speed: Newton on the length's interpolant from the chord's guess,
    // kept in its bracket by bisection; a length within 1e-13 of the curve's settles it (two
    // steps, as a rule).
    double lo = 0, hi = 1;
    const double settled = 1e-13 * s[last];
    for (int k = 0; k < 8; ++k) {
      const double x2 = x * x, x3 = x2 * x;
      const double f = (2 * x3 - 3 * x2 + 1) * s0 + (x3 - 2 * x2 + x) * e0 + (-2 * x3 + 3 * x2) * s1 +
                       (x3 - x2) * e1 - target;
      if (std::fabs(f) <= settled) break;
      const double df = (6 * x2 - 6 * x) * s0 + (3 * x2 - 4 * x + 1) * e0 + (-6 * x2 + 6 * x) * s1 +
                        (3 * x2 - 2 * x) * e1;
      (f < 0 ? lo : hi) = x;
      double next = df > 0 ? x - f / df : 0.5 * (lo + hi);
      if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
      x = next;
    }
    previous = std::max(previous, t[j] + x * h);
    put(i, previous);
  }
  return true;
}

// The points of a curve that is neither a point nor a line at the parameters u[0 .. n), each
// as QueryPointAtU gives it, operation for operation: one plain loop without a branch, which
// the compiler widens, then the few parameters within 1e-8 of an end set to that end.
void PointsAt(const BezierCurveImpl& c, const double* u, int n, WKSPoint* out) {
  const WKSPoint* P = c.m_controlPoints;
  // The first step's sum, 0 + P[0] (a negative zero turns positive there).
  const double x0 = 0.0 + P[0].X, y0 = 0.0 + P[0].Y;
  for (int k = 0; k < n; ++k) {
    const double t = u[k], s = 1 - t;
    const double c1 = 3 * t, c2 = c1 * 2 * t / 2, c3 = c2 * 1 * t / 3;
    const double x = s * (s * (s * x0 + c1 * P[1].X) + c2 * P[2].X) + c3 * P[3].X;
    const double y = s * (s * (s * y0 + c1 * P[1].Y) + c2 * P[2].Y) + c3 * P[3].Y;
    out[k] = {x, y};
  }
  for (int k = 0; k < n; ++k) {
    if (std::fabs(u[k]) <= 1e-8)
      out[k] = P[0];
    else if (std::fabs(u[k] - 1) <= 1e-8)
      out[k] = P[3];
  }
}

// n places at equal lengths, ratios i / n, the ends exactly the curve's: put(i, point, u, ratio)
// for i = 0 .. n, each once.
template <class Put>
void EqualDivision(const BezierCurveImpl& c, LONG n, Put&& put) {
  const WKSPoint* P = c.m_controlPoints;
  put(0, P[0], 0.0, 0.0);
  constexpr int c_Run = 128;
  double run[c_Run] = {};
  WKSPoint points[c_Run];
  int gathered = 0;
  LONG next = 1;  // the place after the last parameter gathered
  const auto flush = [&] {
    const LONG first = next - gathered;
    PointsAt(c, run, gathered, points);
    for (int k = 0; k < gathered; ++k) {
      const LONG i = first + k;
      put(i, points[k], run[k], static_cast<double>(i) / n);
    }
    gathered = 0;
  };
  if (c.IsLine() || c.IsPoint()) {
    for (LONG i = 1; i < n; ++i) {
      const double ratio = static_cast<double>(i) / n;
      put(i, c.QueryPointAtU(ratio), ratio, ratio);
    }
  } else if (!EqualLengthParameters(c, n, [&](LONG i, double u) {
               // Parameters are gathered a run at a time and the run's points evaluated after:
               // two short loops overlap their work where one long one would wait on it.
               if (gathered == c_Run) flush();
               run[gathered++] = u;
               next = i + 1;
             })) {
    for (LONG i = 1; i < n; ++i) {
      const double ratio = static_cast<double>(i) / n;
      const double t = c.Parameter(ratio, true);
      put(i, c.QueryPointAtU(t), t, ratio);
    }
  }
  flush();
  put(n, P[3], static_cast<double>(n) / n, static_cast<double>(n) / n);
}

void EqualDivision(const BezierCurveImpl& c, LONG n, std::vector<DensePlace>& places) {
  places.resize(static_cast<size_t>(n) + 1);
  DensePlace* out = places.data();
  EqualDivision(c, n, [out](LONG i, const WKSPoint& p, double u, double ratio) { out[i] = {p, u, ratio}; });
}

// ---- Within a deviation ------------------------------------------------------------------------

// The places the generalization keeps; empty when it needs more than maxLines lines.
void Generalized(const BezierCurveImpl& c, LONG maxLines, double deviation, std::vector<DensePlace>& places) {
  std::vector<DouglasRec> kept;
  places.clear();
  if (g_Generalize(BezierRun(c), 1, maxLines, deviation, kept, false) < 1) return;
  places.reserve(kept.size());
  for (const DouglasRec& r : kept) places.push_back({{r.x, r.y}, r.parameter, c_NaN});
  places.front().point = c.m_controlPoints[0];
  places.back().point = c.m_controlPoints[3];
}

// ---- Within a turn of the tangent --------------------------------------------------------------

// The places of lines along which the tangent turns by at most maxAngle, at most maxCount
// lines: a wider angle when the turn asks for more. A piece that does not turn (or whose turn
// is not a number) gives one line; fewer lines than pieces are asked for: equal division.
void ByAngle(const BezierCurveImpl& c, LONG maxCount, double maxAngle, std::vector<DensePlace>& places) {
  BezierCurveImpl pieces[3];
  double params[4];
  const int n = c.InflectionFreeSubCurves(pieces, params);
  if (maxCount < n) return EqualDivision(c, maxCount, places);
  double turn[3], total = 0, needed = 0;
  for (int i = 0; i < n; ++i) {
    turn[i] = pieces[i].SimpleAngleRange(nullptr, nullptr);
    if (!std::isfinite(turn[i])) turn[i] = 0;
    total += std::fabs(turn[i]);
    needed += std::max(1.0, std::ceil(std::fabs(turn[i]) / maxAngle));
  }
  // max(1, ceil(x)) <= x + 1, so the widened angle keeps the sum within maxCount.
  if (!(needed <= maxCount)) maxAngle = total / std::max<LONG>(maxCount - n, 1);
  places.clear();
  places.push_back({c.m_controlPoints[0], 0, 0});
  for (int i = 0; i < n; ++i) {
    const BezierCurveImpl& piece = pieces[i];
    const double k = std::max(1.0, std::ceil(std::fabs(turn[i]) / maxAngle));
    const double step = turn[i] / k;
    const auto map = [&](double w) { return params[i] + (params[i + 1] - params[i]) * w; };
    WKSPoint d = piece.Tangent(0, c_NaN);
    const double cs = std::cos(step), sn = std::sin(step);
    double last = 0;
    for (double j = 1; j < k && last < 1 && !piece.IsPoint(); ++j) {
      d = {d.X * cs - d.Y * sn, d.X * sn + d.Y * cs};
      double w[2];
      const LONG found = piece.UOfDirection(0, d, w, false);
      if (found < 1) continue;
      const double at = found > 1 && last > w[0] ? w[1] : w[0];
      if (!(at > last && at < 1)) continue;
      places.push_back({piece.QueryPointAtU(at), map(at), c_NaN});
      last = at;
    }
    places.push_back({piece.m_controlPoints[3], params[i + 1], c_NaN});
  }
  places.back().point = c.m_controlPoints[3];
}

}  // namespace

void BezierCurveImpl::DensifyPlaces(LONG most, double maxDeviation, bool byAngle, DenseFallback fallback,
                                    void* context, std::vector<DensePlace>& places) const {
  places.clear();
  if (IsPoint()) {
    // A point gives one line of no length: a query never empties the curve.
    places.push_back({m_controlPoints[0], 0, 0});
    places.push_back({m_controlPoints[3], 1, 1});
  } else if (!(maxDeviation > 0)) {
    EqualDivision(*this, most, places);
  } else if (byAngle) {
    ByAngle(*this, most, maxDeviation, places);
  } else {
    Generalized(*this, most, maxDeviation, places);
    if (places.empty()) {
      // Too many lines: from the fallback's deviation, doubled until the count fits; a
      // deviation that is no positive number, or one doubled without end, gives equal division.
      double d = fallback ? fallback(*this, most, context) : c_NaN;
      for (int k = 0; places.empty() && d > 0 && std::isfinite(d) && k < c_MaxDoublings; ++k, d *= 2)
        Generalized(*this, most, d, places);
      if (places.empty()) EqualDivision(*this, most, places);
    }
  }
  if (places.size() < 2) EqualDivision(*this, most, places);
}

void BezierCurveImpl::EqualLengthPoints(LONG n, WKSPoint* points) const {
  EqualDivision(*this, n, [points](LONG i, const WKSPoint& p, double, double) { points[i] = p; });
}

void BezierCurveImpl::EqualLengthEnds(LONG n, WKSPoint* ends) const {
  EqualDivision(*this, n, [ends, n](LONG i, const WKSPoint& p, double, double) {
    if (i > 0) ends[2 * i - 1] = p;
    if (i < n) ends[2 * i] = p;
  });
}

}  // namespace KOVA
