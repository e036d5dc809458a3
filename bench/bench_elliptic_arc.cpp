// The elliptic-arc kernel beside GEOS and the elliptic integral. Line and arc-pair
// intersection against GEOSIntersection_r on the same arcs densified until each chord lies
// within 1e-6 of the arc's size (the chords built outside the timed loop, and the answers
// compared with GEOS's outside it); length against the incomplete elliptic integral of the
// second kind (Boost.Math's ellint_2) that gives it in closed form.
//
// No COM operation intersects two segments yet, so these cases time the value class
// EllipticArcImpl from the static archives, as bench_arc.cpp does for the circular kernel.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <boost/math/special_functions/ellint_2.hpp>
#include <cmath>
#include <random>
#include <vector>

#include "GeosCurves.h"
#include "BenchLibrary.h"
#include "kernel/EllipticArcImpl.h"
#include "kernel/KernelToleranceScope.h"

namespace {

using geosbench::Agree;
using geosbench::LineString;

using KOVA::EllipticArcImpl;
using KOVA::IntersectCount;

constexpr double c_Pi = 3.14159265358979323846;
constexpr int c_Pairs = 1024;

struct EllipseInput {
  WKSPoint center;
  double a, ratio, rotation, fromV, sweep;
  WKSPoint At(double V) const {
    const double x = a * std::cos(V), y = a * ratio * std::sin(V);
    const double c = std::cos(rotation), s = std::sin(rotation);
    return {center.X + x * c - y * s, center.Y + x * s + y * c};
  }
  EllipticArcImpl Value() const { return EllipticArcImpl(center, a, ratio, rotation, fromV, sweep); }
};

struct Pair {
  EllipseInput arc, other;
  WKSPoint a, b;  // the line
};

const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs = [] {
    std::mt19937_64 random(20261228);
    std::uniform_real_distribution<double> unit(0, 1);
    auto arc = [&](WKSPoint center) {
      return EllipseInput{center,          1 + 9 * unit(random),         0.2 + 0.8 * unit(random),
                          c_Pi * unit(random), 2 * c_Pi * unit(random), (unit(random) < 0.5 ? -1 : 1) * (0.5 + 5.5 * unit(random))};
    };
    std::vector<Pair> out;
    for (int i = 0; i < c_Pairs; ++i) {
      Pair p;
      p.arc = arc({100 * unit(random), 100 * unit(random)});
      const double r = p.arc.a;
      const auto near = [&] {
        return WKSPoint{p.arc.center.X + (3 * unit(random) - 1.5) * r, p.arc.center.Y + (3 * unit(random) - 1.5) * r};
      };
      p.a = near();
      p.b = near();
      p.other = arc(near());
      out.push_back(p);
    }
    return out;
  }();
  return pairs;
}

// The arc as chords within deviation: a parametric step dV strays at most a dV^2 / 8.
std::vector<WKSPoint> Chords(const EllipseInput& e, double deviation) {
  const double dV = std::sqrt(8 * deviation / e.a);
  const int n = static_cast<int>(std::ceil(std::fabs(e.sweep) / dV)) + 1;
  std::vector<WKSPoint> out;
  for (int i = 0; i < n; ++i) out.push_back(e.At(e.fromV + e.sweep * i / (n - 1)));
  return out;
}

struct GeosInputs {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> arcs, lines, others;
  GeosInputs() {
    for (const Pair& p : Pairs()) {
      arcs.push_back(LineString(h, Chords(p.arc, 1e-6 * p.arc.a)));
      others.push_back(LineString(h, Chords(p.other, 1e-6 * p.other.a)));
      lines.push_back(LineString(h, {p.a, p.b}));
    }
  }
  ~GeosInputs() {
    for (auto* list : {&arcs, &lines, &others})
      for (GEOSGeometry* g : *list) GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
  }
};

using Partner = GEOSGeometry* const* (*)(const GeosInputs&);
GEOSGeometry* const* Lines(const GeosInputs& g) { return g.lines.data(); }
GEOSGeometry* const* Others(const GeosInputs& g) { return g.others.data(); }

// Times meet over every pair under the tolerance a client's spatial reference would give,
// then checks the answers against GEOS's (untimed).
template <class Meet>
void KernelCase(benchmark::State& state, Meet meet, Partner partner) {
  KOVA::KernelToleranceScope scope(200);  // the inputs' extent over the grid limit
  WKSPoint points[EllipticArcImpl::c_ArcIntersectionRoom];
  double t[EllipticArcImpl::c_ArcIntersectionRoom], u[EllipticArcImpl::c_ArcIntersectionRoom];
  for (auto _ : state) {
    for (int i = 0; i < c_Pairs; ++i) benchmark::DoNotOptimize(meet(i, points, t, u));
  }
  state.SetItemsProcessed(state.iterations() * c_Pairs);
  GeosInputs geos;
  int agreeing = 0;
  const std::vector<Pair>& pairs = Pairs();
  for (int i = 0; i < c_Pairs; ++i) {
    const ULONG n = IntersectCount(meet(i, points, t, u));
    GEOSGeometry* g = GEOSIntersection_r(geos.h, geos.arcs[i], partner(geos)[i]);
    const double size = partner == Lines ? pairs[i].arc.a : std::fmax(pairs[i].arc.a, pairs[i].other.a);
    agreeing += g && Agree(geos.h, g, points, n, 40 * 1e-6 * size);
    if (g) GEOSGeom_destroy_r(geos.h, g);
  }
  state.counters["agreeing"] = double(agreeing) / c_Pairs;
  bench::Check(state, agreeing >= c_Pairs * 95 / 100, "the kernel and GEOS disagree on too many pairs");
}

void GeosCase(benchmark::State& state, Partner partner) {
  GeosInputs geos;
  for (auto _ : state) {
    for (int i = 0; i < c_Pairs; ++i) GEOSGeom_destroy_r(geos.h, GEOSIntersection_r(geos.h, geos.arcs[i], partner(geos)[i]));
  }
  state.SetItemsProcessed(state.iterations() * c_Pairs);
}

std::vector<EllipticArcImpl> Values(EllipseInput Pair::*which) {
  std::vector<EllipticArcImpl> out;
  for (const Pair& p : Pairs()) out.push_back((p.*which).Value());
  return out;
}

void BM_EllipticArcLineIntersection_Vexa(benchmark::State& state) {
  const std::vector<EllipticArcImpl> arcs = Values(&Pair::arc);
  const std::vector<Pair>& pairs = Pairs();
  KernelCase(
      state,
      [&](int i, WKSPoint* points, double* t, double* u) {
        return arcs[i].Intersection(false, false, 0, &pairs[i].a, &pairs[i].b, 0, points, t, u);
      },
      Lines);
}

void BM_EllipticArcLineIntersection_Geos(benchmark::State& state) { GeosCase(state, Lines); }

void BM_EllipticArcArcIntersection_Vexa(benchmark::State& state) {
  const std::vector<EllipticArcImpl> arcs = Values(&Pair::arc), others = Values(&Pair::other);
  KernelCase(
      state,
      [&](int i, WKSPoint* points, double* t, double* u) {
        return arcs[i].Intersection(false, 0, &others[i], 0, points, t, u);
      },
      Others);
}

void BM_EllipticArcArcIntersection_Geos(benchmark::State& state) { GeosCase(state, Others); }

// Length: a fresh copy each time, so that no cached length answers. The reference is
// a (E(V1 - pi/2, k) - E(V0 - pi/2, k)), k^2 = 1 - ratio^2, for the point (a cos V, b sin V).
double IntegralLength(const EllipseInput& e) {
  const double k = std::sqrt(1 - e.ratio * e.ratio);
  const double v0 = e.fromV - c_Pi / 2, v1 = e.fromV + e.sweep - c_Pi / 2;
  return e.a * std::fabs(boost::math::ellint_2(k, v1) - boost::math::ellint_2(k, v0));
}

void BM_EllipticArcLength_Vexa(benchmark::State& state) {
  KOVA::KernelToleranceScope scope(200);
  const std::vector<EllipticArcImpl> arcs = Values(&Pair::arc);
  for (auto _ : state) {
    for (int i = 0; i < c_Pairs; ++i) {
      EllipticArcImpl fresh = arcs[i];
      benchmark::DoNotOptimize(fresh.Length(std::nan(""), std::nan(""), false));
    }
  }
  state.SetItemsProcessed(state.iterations() * c_Pairs);
  // The integration stops on a parametric bound of the tolerance over a, well short of the
  // closed form's digits: the check is on the sixth digit.
  bool ok = true;
  for (int i = 0; i < c_Pairs; ++i) {
    const double want = IntegralLength(Pairs()[i].arc);
    ok = ok && std::fabs(EllipticArcImpl(arcs[i]).Length(std::nan(""), std::nan(""), false) - want) <= 1e-6 * want;
  }
  bench::Check(state, ok, "a length differs from the elliptic integral");
}

void BM_EllipticArcLength_Std(benchmark::State& state) {
  const std::vector<Pair>& pairs = Pairs();
  for (auto _ : state) {
    for (int i = 0; i < c_Pairs; ++i) benchmark::DoNotOptimize(IntegralLength(pairs[i].arc));
  }
  state.SetItemsProcessed(state.iterations() * c_Pairs);
}

BENCHMARK(BM_EllipticArcLineIntersection_Vexa);
BENCHMARK(BM_EllipticArcLineIntersection_Geos);
BENCHMARK(BM_EllipticArcArcIntersection_Vexa);
BENCHMARK(BM_EllipticArcArcIntersection_Geos);
BENCHMARK(BM_EllipticArcLength_Vexa);
BENCHMARK(BM_EllipticArcLength_Std);

}  // namespace
