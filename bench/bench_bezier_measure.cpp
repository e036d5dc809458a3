// The Bezier curve's length and nearest point beside GEOS on the same curves densified to a
// millionth of their size (the densification is untimed). Vexa is reached through COM: the
// uncached length is ICurve::get_Length right after PutWKSCoords (which drops the cache), the
// nearest point ICurve::QueryPointAndDistance; GEOS gets GEOSLength_r and GEOSNearestPoints_r
// on the line strings. Each result is checked against GEOS's outside the timed loop.
//
// Argument: 0 general curves, 1 curves with a cusp, 2 near-degenerate curves (inner points a
// hair off the chord, or coinciding with an end).
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchLibrary.h"
#include "vexa/bezier.h"
#include "vexa/geometry.h"
#include "vexa/segments.h"

namespace {

constexpr int c_Curves = 256;
constexpr double c_Deviation = 1e-6;  // of the control polygon's size

struct Curve4 {
  WKSPoint p[4];
};

WKSPoint At(const Curve4& c, double u) {
  const double s = 1 - u;
  const double b0 = s * s * s, b1 = 3 * u * s * s, b2 = 3 * u * u * s, b3 = u * u * u;
  return {b0 * c.p[0].X + b1 * c.p[1].X + b2 * c.p[2].X + b3 * c.p[3].X,
          b0 * c.p[0].Y + b1 * c.p[1].Y + b2 * c.p[2].Y + b3 * c.p[3].Y};
}

double Size(const Curve4& c) {
  double s = 0;
  for (int i = 0; i < 3; ++i) s += std::hypot(c.p[i + 1].X - c.p[i].X, c.p[i + 1].Y - c.p[i].Y);
  return s;
}

// A cusp at parameter u: the derivative's Bernstein coefficients d0, d1, d2 vanish together.
Curve4 CuspAt(WKSPoint o, double u, WKSPoint d0, WKSPoint d2) {
  const double s = 1 - u;
  const WKSPoint d1{-(d0.X * s * s + d2.X * u * u) / (2 * u * s), -(d0.Y * s * s + d2.Y * u * u) / (2 * u * s)};
  const WKSPoint p1{o.X + d0.X, o.Y + d0.Y}, p2{p1.X + d1.X, p1.Y + d1.Y};
  return {{o, p1, p2, {p2.X + d2.X, p2.Y + d2.Y}}};
}

struct Input {
  std::vector<Curve4> curves;
  std::vector<WKSPoint> probes;
};

const Input& Inputs(int kind) {
  static const std::vector<Input> inputs = [] {
    std::vector<Input> all(3);
    std::mt19937_64 random(20261228);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto near = [&](WKSPoint c, double r) { return WKSPoint{c.X + r * (2 * unit(random) - 1), c.Y + r * (2 * unit(random) - 1)}; };
    for (int i = 0; i < c_Curves; ++i) {
      const WKSPoint o{100 * unit(random), 100 * unit(random)};
      all[0].curves.push_back({{o, near(o, 20), near(o, 20), near(o, 20)}});
      const WKSPoint d0{10 * unit(random) + 1, 10 * unit(random) - 5}, d2{10 * unit(random) + 1, 10 * unit(random) - 5};
      all[1].curves.push_back(CuspAt(o, 0.2 + 0.6 * unit(random), d0, d2));
      const WKSPoint e = near(o, 20);
      const double h = 1e-9 * (unit(random) - 0.5);
      const WKSPoint n{-(e.Y - o.Y) * h, (e.X - o.X) * h};
      if (i % 2)
        all[2].curves.push_back({{o, {o.X + 0.3 * (e.X - o.X) + n.X, o.Y + 0.3 * (e.Y - o.Y) + n.Y},
                                  {o.X + 0.7 * (e.X - o.X) - n.X, o.Y + 0.7 * (e.Y - o.Y) - n.Y}, e}});
      else
        all[2].curves.push_back({{o, o, near(o, 20), e}});
    }
    for (Input& in : all)
      for (const Curve4& c : in.curves) in.probes.push_back(near(At(c, unit(random)), 0.3 * Size(c)));
    return all;
  }();
  return inputs[kind];
}

// The curve densified so that every chord stays within the deviation of it: each parameter
// interval is halved (at least six times) until the curve's points at its 32nds lie that close
// to its chord.
void Densify(const Curve4& c, double u0, double u1, double deviation, int depth, std::vector<WKSPoint>& out) {
  const WKSPoint a = At(c, u0), b = At(c, u1);
  const double dx = b.X - a.X, dy = b.Y - a.Y, l = std::hypot(dx, dy);
  bool straight = depth >= 40;
  for (int k = 1; k <= 31 && !straight && depth >= 6; ++k) {
    const WKSPoint q = At(c, u0 + (u1 - u0) * k / 32);
    // To the chord itself, not its line: about a cusp the curve runs on past the chord's end.
    const double t = l > 0 ? std::fmin(1.0, std::fmax(0.0, ((q.X - a.X) * dx + (q.Y - a.Y) * dy) / (l * l))) : 0;
    const double d = std::hypot(q.X - a.X - t * dx, q.Y - a.Y - t * dy);
    if (d > deviation) break;
    straight = k == 31;
  }
  if (!straight) {
    Densify(c, u0, 0.5 * (u0 + u1), deviation, depth + 1, out);
    Densify(c, 0.5 * (u0 + u1), u1, deviation, depth + 1, out);
    return;
  }
  out.push_back(b);
}

struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> lines, probes;
  explicit Geos(const Input& in, double deviation = c_Deviation) {
    for (size_t i = 0; i < in.curves.size(); ++i) {
      std::vector<WKSPoint> v{in.curves[i].p[0]};
      Densify(in.curves[i], 0, 1, deviation * Size(in.curves[i]), 0, v);
      GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(v.size()), 2);
      for (size_t k = 0; k < v.size(); ++k) GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(k), v[k].X, v[k].Y);
      lines.push_back(GEOSGeom_createLineString_r(h, s));
      probes.push_back(GEOSGeom_createPointFromXY_r(h, in.probes[i].X, in.probes[i].Y));
    }
  }
  ~Geos() {
    for (auto* list : {&lines, &probes})
      for (GEOSGeometry* g : *list) GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
  }
  double Length(size_t i) const {
    double l = std::nan("");
    GEOSLength_r(h, lines[i], &l);
    return l;
  }
  double Nearest(size_t i) const {
    GEOSCoordSequence* s = GEOSNearestPoints_r(h, lines[i], probes[i]);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    GEOSCoordSeq_getXY_r(h, s, 0, &x0, &y0);
    GEOSCoordSeq_getXY_r(h, s, 1, &x1, &y1);
    GEOSCoordSeq_destroy_r(h, s);
    return std::hypot(x1 - x0, y1 - y0);
  }
};

struct Vexa {
  ComPtr<IBezierCurve2> curve = bench::New<IBezierCurve2>(CLSID_BezierCurve);
  ComPtr<ICurve> asCurve = bench::As<ICurve>(curve);
  ComPtr<IPoint> probe = bench::New<IPoint>(CLSID_Point), out = bench::New<IPoint>(CLSID_Point);
  bool Ready() const { return curve && asCurve && probe && out; }
  double Length(const Curve4& c) {
    Curve4 copy = c;
    double l = std::nan("");
    if (FAILED(curve->PutWKSCoords(copy.p)) || FAILED(asCurve->get_Length(&l))) return std::nan("");
    return l;
  }
  double Nearest(const WKSPoint& p) {
    double along = 0, from = std::nan("");
    VARIANT_BOOL right = VARIANT_FALSE;
    if (FAILED(probe->PutCoords(p.X, p.Y)) ||
        FAILED(asCurve->QueryPointAndDistance(kovaNoExtension, probe.Get(), VARIANT_FALSE, out.Get(), &along, &from, &right)))
      return std::nan("");
    return from;
  }
};

void BM_BezierLength_Vexa(benchmark::State& state) {
  const Input& in = Inputs(static_cast<int>(state.range(0)));
  Vexa v;
  if (!bench::Check(state, v.Ready(), "no curve")) return;
  for (auto _ : state)
    for (const Curve4& c : in.curves) benchmark::DoNotOptimize(v.Length(c));
  state.SetItemsProcessed(state.iterations() * c_Curves);
  // Chords within 1e-6 of the size fall short of the length by parts in 10^6; within 1e-9, by
  // parts in 10^9.
  const Geos g(in, 1e-9);
  bool ok = true;
  for (size_t i = 0; i < in.curves.size(); ++i) {
    const double l = v.Length(in.curves[i]), r = g.Length(i);
    ok = ok && l - r >= -1e-12 * r && l - r <= 1e-8 * r;
  }
  bench::Check(state, ok, "a length differs from the densified curve's");
}

void BM_BezierLength_Geos(benchmark::State& state) {
  const Input& in = Inputs(static_cast<int>(state.range(0)));
  const Geos g(in);
  double points = 0;
  for (GEOSGeometry* line : g.lines) points += GEOSGeomGetNumPoints_r(g.h, line);
  for (auto _ : state)
    for (size_t i = 0; i < g.lines.size(); ++i) benchmark::DoNotOptimize(g.Length(i));
  state.SetItemsProcessed(state.iterations() * c_Curves);
  state.counters["vertices"] = points / c_Curves;
}

void BM_BezierNearest_Vexa(benchmark::State& state) {
  const Input& in = Inputs(static_cast<int>(state.range(0)));
  Vexa v;
  if (!bench::Check(state, v.Ready(), "no curve")) return;
  bool ok = true;
  std::vector<ComPtr<ICurve>> curves;
  for (const Curve4& c : in.curves) {
    ComPtr<IBezierCurve2> b = bench::New<IBezierCurve2>(CLSID_BezierCurve);
    Curve4 copy = c;
    ok = ok && b && SUCCEEDED(b->PutWKSCoords(copy.p));
    curves.push_back(bench::As<ICurve>(b));
  }
  if (!bench::Check(state, ok, "no curve")) return;
  for (auto _ : state)
    for (size_t i = 0; i < curves.size(); ++i) {
      double along = 0, from = 0;
      VARIANT_BOOL right = VARIANT_FALSE;
      v.probe->PutCoords(in.probes[i].X, in.probes[i].Y);
      curves[i]->QueryPointAndDistance(kovaNoExtension, v.probe.Get(), VARIANT_FALSE, v.out.Get(), &along, &from, &right);
      benchmark::DoNotOptimize(from);
    }
  state.SetItemsProcessed(state.iterations() * c_Curves);
  // The densified curve lies within the deviation of the curve: so do the distances.
  const Geos g(in);
  for (size_t i = 0; i < in.curves.size(); ++i) {
    double along = 0, from = 0;
    VARIANT_BOOL right = VARIANT_FALSE;
    v.probe->PutCoords(in.probes[i].X, in.probes[i].Y);
    curves[i]->QueryPointAndDistance(kovaNoExtension, v.probe.Get(), VARIANT_FALSE, v.out.Get(), &along, &from, &right);
    ok = ok && std::fabs(from - g.Nearest(i)) <= 2 * c_Deviation * Size(in.curves[i]);
  }
  bench::Check(state, ok, "a nearest distance differs from the densified curve's");
}

void BM_BezierNearest_Geos(benchmark::State& state) {
  const Input& in = Inputs(static_cast<int>(state.range(0)));
  const Geos g(in);
  for (auto _ : state)
    for (size_t i = 0; i < g.lines.size(); ++i) benchmark::DoNotOptimize(g.Nearest(i));
  state.SetItemsProcessed(state.iterations() * c_Curves);
}

BENCHMARK(BM_BezierLength_Vexa)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_BezierLength_Geos)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_BezierNearest_Vexa)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_BezierNearest_Geos)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
