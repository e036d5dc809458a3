// Segment-pair intersection of the planar kernel beside GEOS's on the same pairs: a mix of
// crossing, touching, parallel and disjoint segments.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <vector>

#include "framework/ThreadGlobals.h"
#include "kernel/LineIntersection.h"

namespace {

constexpr int c_Pairs = 4096;

struct Pair {
  WKSPoint a, b, c, d;
};

const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs = [] {
    std::vector<Pair> out;
    unsigned state = 12345;
    auto next = [&state] {
      state = state * 1103515245u + 12345u;
      return static_cast<double>((state >> 8) % 10000) / 100.0;
    };
    for (int i = 0; i < c_Pairs; ++i) {
      Pair p{{next(), next()}, {next(), next()}, {next(), next()}, {next(), next()}};
      if (i % 8 == 0) p.c = p.b;                                              // touching at an end
      if (i % 8 == 1) p.d = {p.c.X + p.b.X - p.a.X, p.c.Y + p.b.Y - p.a.Y};  // parallel
      out.push_back(p);
    }
    return out;
  }();
  return pairs;
}

void BM_SegmentIntersection_Vexa(benchmark::State& state) {
  ThreadGlobals* g = GetGlobals();
  const double savedTolerance = g->xyTolerance;
  const bool savedSet = g->xyToleranceSet;
  g->xyTolerance = 1e-9;
  g->xyToleranceSet = true;
  WKSPoint x{};
  double s = 0, t = 0;
  for (auto _ : state) {
    for (const Pair& p : Pairs()) {
      benchmark::DoNotOptimize(KOVA::Vector2D::Intersection(p.a, p.b, 0, p.c, p.d, 0, &x, &s, &t));
      benchmark::DoNotOptimize(x);
    }
  }
  g->xyTolerance = savedTolerance;
  g->xyToleranceSet = savedSet;
  state.SetItemsProcessed(state.iterations() * c_Pairs);
}
BENCHMARK(BM_SegmentIntersection_Vexa);

void BM_SegmentIntersection_Geos(benchmark::State& state) {
  GEOSContextHandle_t h = GEOS_init_r();
  double cx = 0, cy = 0;
  for (auto _ : state) {
    for (const Pair& p : Pairs()) {
      benchmark::DoNotOptimize(
          GEOSSegmentIntersection_r(h, p.a.X, p.a.Y, p.b.X, p.b.Y, p.c.X, p.c.Y, p.d.X, p.d.Y, &cx, &cy));
      benchmark::DoNotOptimize(cx);
    }
  }
  GEOS_finish_r(h);
  state.SetItemsProcessed(state.iterations() * c_Pairs);
}
BENCHMARK(BM_SegmentIntersection_Geos);

}  // namespace
