// Segment-pair intersection of the planar kernel beside GEOS's on the same pairs: a mix of
// crossing, touching, parallel and disjoint segments.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "kernel/LineIntersection.h"

using KOVA::GetGlobals;
using KOVA::ThreadGlobals;

namespace {

// Times one intersection call per segment pair for the planar kernel and for GEOS, both over the
// same fixed list that is built on first use. Before its timed loop the kernel's benchmark
// compares the two libraries' answers pair by pair and gives up with an error if they disagree.
// The kernel reads its tolerance from per-thread globals, so both the comparison and the kernel's
// timing hold a scoped override.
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
      // Steps of 0.01 from 0 to 99.99; the fixed seed gives the same pairs on every run.
      return static_cast<double>((state >> 8) % 10000) / 100.0;
    };
    for (int i = 0; i < c_Pairs; ++i) {
      Pair p{{next(), next()}, {next(), next()}, {next(), next()}, {next(), next()}};
      if (i % 8 == 0) p.c = p.b;                                              // touching at an end
      // Adding b - a to c gives the same direction and length: a (0,0), b (3,4), c (10,10) make d
      // (13,14).
      if (i % 8 == 1) p.d = {p.c.X + p.b.X - p.a.X, p.c.Y + p.b.Y - p.a.Y};  // parallel
      out.push_back(p);
    }
    return out;
  }();
  return pairs;
}

// The thread's XY tolerance at 1e-9 while it lives, as a geometry with a spatial reference
// would set it.
class ToleranceInForce {
 public:
  // m_g must stay declared before the saved values, since they are read through it during
  // initialisation.
  ToleranceInForce() : m_g(GetGlobals()), m_saved(m_g->xyTolerance), m_savedSet(m_g->xyToleranceSet) {
    m_g->xyTolerance = 1e-9;
    m_g->xyToleranceSet = true;
  }
  ~ToleranceInForce() {
    m_g->xyTolerance = m_saved;
    m_g->xyToleranceSet = m_savedSet;
  }
  // A copy would restore the saved values a second time, possibly while another override is in
  // force.
  ToleranceInForce(const ToleranceInForce&) = delete;
  ToleranceInForce& operator=(const ToleranceInForce&) = delete;

 private:
  ThreadGlobals* m_g;
  double m_saved;
  bool m_savedSet;
};

// Both kernels find a single point for the same pairs, at the same place.
bool SameAsGeos() {
  ToleranceInForce tolerance;
  GEOSContextHandle_t h = GEOS_init_r();
  bool same = true;
  for (const Pair& p : Pairs()) {
    double gx = 0, gy = 0;
    const int geos = GEOSSegmentIntersection_r(h, p.a.X, p.a.Y, p.b.X, p.b.Y, p.c.X, p.c.Y, p.d.X, p.d.Y, &gx, &gy);
    WKSPoint x{};
    double s = 0, t = 0;
    const KOVA::IntersectResult r = KOVA::Vector2D::Intersection(p.a, p.b, 0, p.c, p.d, 0, &x, &s, &t);
    // An overlap is not a single point, even where the count is 1.
    const bool ours = KOVA::IntersectCount(r) == 1 && (r & KOVA::c_IntersectOverlap) == 0;
    // Coordinates are compared only when the kernel reports a single point, as x is not meaningful
    // otherwise.
    if (ours != (geos == 1) || (ours && (std::fabs(x.X - gx) > 1e-9 || std::fabs(x.Y - gy) > 1e-9))) same = false;
  }
  GEOS_finish_r(h);
  return same;
}

void BM_SegmentIntersection_Vexa(benchmark::State& state) {
  if (!SameAsGeos()) {
    state.SkipWithError("the intersections differ from GEOS's");
    return;
  }
  // Needed again because SameAsGeos put the previous tolerance back when it returned.
  ToleranceInForce tolerance;
  WKSPoint x{};
  double s = 0, t = 0;
  for (auto _ : state) {
    for (const Pair& p : Pairs()) {
      benchmark::DoNotOptimize(KOVA::Vector2D::Intersection(p.a, p.b, 0, p.c, p.d, 0, &x, &s, &t));
      benchmark::DoNotOptimize(x);
    }
  }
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
