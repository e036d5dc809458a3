// Bezier intersections beside GEOS: a Bezier curve against a line segment and against another
// Bezier curve, each pair also handed to GEOSIntersection_r as line strings through the curves
// densified to chords within 1e-6 of their size (built before the timed loop). Two cases show
// the hard inputs: curves with a cusp, and pairs that run side by side, a ten-thousandth of
// their size apart, crossing at small angles.
//
// Segment intersection has no COM operation yet (it will be IConstructMultipoint's segment
// intersection, as for the arc), so the Vexa cases call BezierCurveImpl::Intersection from the
// static archives under the tolerance a curve class puts in force for a kernel call
// (KernelToleranceScope). The results are checked against GEOS outside the timed loop.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "GeosCurves.h"
#include "kernel/BezierCurveImpl.h"
#include "kernel/KernelToleranceScope.h"

namespace {

using geosbench::Agree;
using geosbench::LineString;

using KOVA::BezierCurveImpl;
using KOVA::IntersectCount;
using KOVA::IntersectResult;

constexpr int c_Pairs = 512;
constexpr double c_Extent = 100;  // the curves lie in [0, 100)^2
constexpr double c_RelativeDeviation = 1e-6;

BezierCurveImpl Curve(const WKSPoint (&p)[4]) {
  BezierCurveImpl c;
  c.PutCoords(4, p);
  return c;
}

// A cusp at u = 0.3 (the derivative's three Bernstein coefficients vanish together there),
// turned and scaled.
BezierCurveImpl CuspCurve(const WKSPoint& origin, double size, double angle) {
  const double u = 0.3, s = 0.7;
  const WKSPoint d0{1, 1}, d2{1, -1};
  const WKSPoint d1{-(d0.X * s * s + d2.X * u * u) / (2 * u * s), -(d0.Y * s * s + d2.Y * u * u) / (2 * u * s)};
  const WKSPoint local[4] = {{0, 0}, d0, {d0.X + d1.X, d0.Y + d1.Y}, {d0.X + d1.X + d2.X, d0.Y + d1.Y + d2.Y}};
  WKSPoint p[4];
  for (int i = 0; i < 4; ++i) {
    const WKSPoint r = WKS::Rotate(local[i], angle);
    p[i] = {origin.X + size * r.X, origin.Y + size * r.Y};
  }
  return Curve(p);
}

struct Pair {
  BezierCurveImpl curve, other;
  WKSPoint a, b;
};

enum class Kind { General, Cusp, SideBySide };

// Curves of size 5 to 30; each meets a line across its box and a curve near it.
std::vector<Pair> MakePairs(Kind kind) {
  std::mt19937_64 random(20261228 + static_cast<int>(kind));
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Pair> pairs;
  while (static_cast<int>(pairs.size()) < c_Pairs) {
    const double size = 5 + 25 * unit(random);
    const WKSPoint at{(c_Extent - size) * unit(random), (c_Extent - size) * unit(random)};
    Pair p;
    if (kind == Kind::Cusp) {
      p.curve = CuspCurve(at, size, 6.283185307179586 * unit(random));
    } else {
      WKSPoint q[4];
      for (WKSPoint& r : q) r = {at.X + size * unit(random), at.Y + size * unit(random)};
      p.curve = Curve(q);
    }
    if (p.curve.IsPoint() || p.curve.IsLine()) continue;
    const WKSEnvelope& e = p.curve.Envelope();
    const auto inside = [&] {
      return WKSPoint{e.XMin + (e.XMax - e.XMin) * unit(random), e.YMin + (e.YMax - e.YMin) * unit(random)};
    };
    const WKSPoint c = inside(), d = inside();
    p.a = {2 * c.X - d.X, 2 * c.Y - d.Y};
    p.b = {2 * d.X - c.X, 2 * d.Y - c.Y};
    if (kind == Kind::SideBySide) {
      // The same curve with its inner control points moved by 1e-4 of its size.
      WKSPoint q[4];
      for (int i = 0; i < 4; ++i) q[i] = p.curve.m_controlPoints[i];
      const double shift = 1e-4 * size;
      q[1] = {q[1].X + shift, q[1].Y - shift};
      q[2] = {q[2].X - shift, q[2].Y + shift};
      p.other = Curve(q);
    } else {
      // Spread over the curve's box and a half beyond: most pairs cross.
      WKSPoint q[4];
      for (WKSPoint& r : q) {
        const WKSPoint c = inside();
        r = {c.X + (c.X - 0.5 * (e.XMin + e.XMax)), c.Y + (c.Y - 0.5 * (e.YMin + e.YMax))};
      }
      p.other = Curve(q);
      if (p.other.IsPoint() || p.other.IsLine()) continue;
    }
    pairs.push_back(p);
  }
  return pairs;
}

const std::vector<Pair>& Pairs(Kind kind) {
  static const std::vector<Pair> general = MakePairs(Kind::General), cusp = MakePairs(Kind::Cusp),
                                 side = MakePairs(Kind::SideBySide);
  return kind == Kind::General ? general : kind == Kind::Cusp ? cusp : side;
}

// The chords of n steps stay within |B''| / (8 n^2) of the curve.
std::vector<WKSPoint> Densified(const BezierCurveImpl& c) {
  const WKSPoint* P = c.m_controlPoints;
  double bend = 0;
  for (int i = 0; i < 2; ++i)
    bend = std::max(bend, 6 * std::hypot(P[i].X - 2 * P[i + 1].X + P[i + 2].X, P[i].Y - 2 * P[i + 1].Y + P[i + 2].Y));
  const double deviation = c_RelativeDeviation * c.LengthControlPoints(0);
  const int n = std::max(2, static_cast<int>(std::ceil(std::sqrt(bend / (8 * deviation)))));
  std::vector<WKSPoint> points(n + 1);
  for (int i = 0; i <= n; ++i) points[i] = c.QueryPointAtU(static_cast<double>(i) / n);
  return points;
}

struct GeosInputs {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> curves, lines, others;
  explicit GeosInputs(Kind kind) {
    for (const Pair& p : Pairs(kind)) {
      curves.push_back(LineString(h, Densified(p.curve)));
      others.push_back(LineString(h, Densified(p.other)));
      lines.push_back(LineString(h, {p.a, p.b}));
    }
  }
  ~GeosInputs() {
    for (auto* list : {&curves, &lines, &others})
      for (GEOSGeometry* g : *list) GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
  }
  GeosInputs(const GeosInputs&) = delete;
  GeosInputs& operator=(const GeosInputs&) = delete;
};

using Partner = const std::vector<GEOSGeometry*>& (*)(const GeosInputs&);
const std::vector<GEOSGeometry*>& Lines(const GeosInputs& g) { return g.lines; }
const std::vector<GEOSGeometry*>& Others(const GeosInputs& g) { return g.others; }

// Times meet over every pair, then checks its points against GEOS on the chords: the share of
// pairs that agree is reported and, where required, must be high.
template <class Meet>
void VexaCase(benchmark::State& state, Kind kind, Partner partner, double required, Meet meet) {
  const KOVA::KernelToleranceScope scope(c_Extent);
  const std::vector<Pair>& pairs = Pairs(kind);
  WKSPoint points[BezierCurveImpl::c_CurveIntersectionRoom];
  double t[BezierCurveImpl::c_CurveIntersectionRoom], u[BezierCurveImpl::c_CurveIntersectionRoom];
  long found = 0;
  for (auto _ : state) {
    for (const Pair& p : pairs) found += IntersectCount(meet(p, points, t, u));
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * c_Pairs);
  GeosInputs geos(kind);
  int agreeing = 0, points_found = 0;
  for (int i = 0; i < c_Pairs; ++i) {
    const ULONG n = IntersectCount(meet(pairs[i], points, t, u));
    points_found += static_cast<int>(n);
    GEOSGeometry* g = GEOSIntersection_r(geos.h, geos.curves[i], partner(geos)[i]);
    const double size = std::max(pairs[i].curve.LengthControlPoints(0), pairs[i].other.LengthControlPoints(0));
    agreeing += g && Agree(geos.h, g, points, n, 100 * c_RelativeDeviation * size);
    if (g) GEOSGeom_destroy_r(geos.h, g);
  }
  state.counters["agreeing"] = double(agreeing) / c_Pairs;
  state.counters["points"] = double(points_found) / c_Pairs;
  if (agreeing < required * c_Pairs) state.SkipWithError("the kernel and GEOS disagree on too many pairs");
}

void GeosCase(benchmark::State& state, Kind kind, Partner partner) {
  GeosInputs geos(kind);
  const std::vector<GEOSGeometry*>& others = partner(geos);
  for (auto _ : state) {
    for (int i = 0; i < c_Pairs; ++i) GEOSGeom_destroy_r(geos.h, GEOSIntersection_r(geos.h, geos.curves[i], others[i]));
  }
  state.SetItemsProcessed(state.iterations() * c_Pairs);
}

IntersectResult WithLine(const Pair& p, WKSPoint* points, double* t, double* u) {
  return p.curve.Intersection(0, p.a, p.b, 0, points, t, u, false);
}
IntersectResult WithCurve(const Pair& p, WKSPoint* points, double* t, double* u) {
  return p.curve.Intersection(0, p.other, 0, points, t, u, false);
}

void BM_BezierLineIntersection_Vexa(benchmark::State& s) { VexaCase(s, Kind::General, Lines, 0.95, WithLine); }
void BM_BezierLineIntersection_Geos(benchmark::State& s) { GeosCase(s, Kind::General, Lines); }
void BM_BezierBezierIntersection_Vexa(benchmark::State& s) { VexaCase(s, Kind::General, Others, 0.95, WithCurve); }
void BM_BezierBezierIntersection_Geos(benchmark::State& s) { GeosCase(s, Kind::General, Others); }
void BM_BezierCuspLineIntersection_Vexa(benchmark::State& s) { VexaCase(s, Kind::Cusp, Lines, 0.95, WithLine); }
void BM_BezierCuspLineIntersection_Geos(benchmark::State& s) { GeosCase(s, Kind::Cusp, Lines); }
void BM_BezierCuspBezierIntersection_Vexa(benchmark::State& s) { VexaCase(s, Kind::Cusp, Others, 0.95, WithCurve); }
void BM_BezierCuspBezierIntersection_Geos(benchmark::State& s) { GeosCase(s, Kind::Cusp, Others); }
// Crossings at angles this small are placed by chords to within their deviation over the
// angle's sine: agreement is reported, not required.
void BM_BezierSideBySideIntersection_Vexa(benchmark::State& s) { VexaCase(s, Kind::SideBySide, Others, 0, WithCurve); }
void BM_BezierSideBySideIntersection_Geos(benchmark::State& s) { GeosCase(s, Kind::SideBySide, Others); }

BENCHMARK(BM_BezierLineIntersection_Vexa);
BENCHMARK(BM_BezierLineIntersection_Geos);
BENCHMARK(BM_BezierBezierIntersection_Vexa);
BENCHMARK(BM_BezierBezierIntersection_Geos);
BENCHMARK(BM_BezierCuspLineIntersection_Vexa);
BENCHMARK(BM_BezierCuspLineIntersection_Geos);
BENCHMARK(BM_BezierCuspBezierIntersection_Vexa);
BENCHMARK(BM_BezierCuspBezierIntersection_Geos);
BENCHMARK(BM_BezierSideBySideIntersection_Vexa);
BENCHMARK(BM_BezierSideBySideIntersection_Geos);

}  // namespace
