// Point-triangle and segment-triangle distances of the 3D kernel beside CGAL's exact-predicates
// kernel on the same random cases in the unit cube. CGAL measures a segment against a triangle
// as its users do: 0 when they meet, else the nearest of the ends and the edges. The distances
// are compared once, outside the timed loops.
#include <benchmark/benchmark.h>

#if __has_include(<CGAL/Exact_predicates_inexact_constructions_kernel.h>)
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/intersections.h>
#include <CGAL/squared_distance_3.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/Vector3D.h"

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using V = KOVA::Vector3DKernel;

// Length of the case table and the item count per iteration of all four benchmarks, so their items
// per second compare directly.
constexpr int c_Cases = 4096;

// One random segment, point and triangle in both kernels' types. The conversion to CGAL's types is
// done while the table is built, so the timed loops measure only distances.
struct Case {
  WKSPointZ p, q;
  KOVA::WKSTriangleZ t;
  K::Point_3 cp, cq;
  K::Triangle_3 ct;
};

// Built on the first call and kept for the whole run. The fixed seed gives each benchmark the same
// cases.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = [] {
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> u(-1, 1);
    auto point = [&] { return WKSPointZ{u(random), u(random), u(random)}; };
    std::vector<Case> out;
    for (int i = 0; i < c_Cases; ++i) {
      Case c;
      c.p = point();
      c.q = point();
      c.t.Set(point(), point(), point());
      c.cp = {c.p.X, c.p.Y, c.p.Z};
      c.cq = {c.q.X, c.q.Y, c.q.Z};
      // Read back from c.t rather than drawn again. The three point() arguments of Set may be
      // evaluated in any order, and this way both triangles have the same corners whatever that
      // order was.
      c.ct = {K::Point_3(c.t[0].X, c.t[0].Y, c.t[0].Z), K::Point_3(c.t[1].X, c.t[1].Y, c.t[1].Z),
              K::Point_3(c.t[2].X, c.t[2].Y, c.t[2].Z)};
      out.push_back(c);
    }
    return out;
  }();
  return cases;
}

// Squared distance; the callers take the root. When the two do not meet, the nearest pair has
// either an end of the segment or a point on a triangle edge in it, so two point measures and
// three edge measures cover every case.
double CgalSegmentTriangle(const Case& c) {
  const K::Segment_3 s(c.cp, c.cq);
  // Must come first: a segment through the triangle's interior is at a positive distance from the
  // edges and usually from its own ends too, so the minimum below would miss the 0.
  if (CGAL::do_intersect(s, c.ct)) return 0;
  double best = std::min(CGAL::squared_distance(c.cp, c.ct), CGAL::squared_distance(c.cq, c.ct));
  // For k = 2 the edge runs from vertex 2 to vertex(3), which CGAL takes modulo 3 as vertex 0.
  for (int k = 0; k < 3; ++k)
    best = std::min(best, CGAL::squared_distance(s, K::Segment_3(c.ct.vertex(k), c.ct.vertex(k + 1))));
  return best;
}

bool Agree(bool segments) {
  for (const Case& c : Cases()) {
    const double ours = segments ? V::Distance(c.p, c.q, c.t, true) : V::Distance(c.p, c.t, nullptr);
    const double peer = std::sqrt(segments ? CgalSegmentTriangle(c) : CGAL::squared_distance(c.cp, c.ct));
    // An absolute bound is enough: coordinates lie in [-1, 1), so no distance exceeds the cube's
    // diagonal, about 3.46.
    if (std::fabs(ours - peer) > 1e-9) return false;
  }
  return true;
}

void BM_PointTriangleDistance_Vexa(benchmark::State& state) {
  if (!Agree(false)) return state.SkipWithError("the distances differ from CGAL's");
  for (auto _ : state)
    for (const Case& c : Cases()) benchmark::DoNotOptimize(V::Distance(c.p, c.t, nullptr));
  state.SetItemsProcessed(state.iterations() * c_Cases);
}
BENCHMARK(BM_PointTriangleDistance_Vexa);

void BM_PointTriangleDistance_Cgal(benchmark::State& state) {
  for (auto _ : state)
    for (const Case& c : Cases()) benchmark::DoNotOptimize(std::sqrt(CGAL::squared_distance(c.cp, c.ct)));
  state.SetItemsProcessed(state.iterations() * c_Cases);
}
BENCHMARK(BM_PointTriangleDistance_Cgal);

void BM_SegmentTriangleDistance_Vexa(benchmark::State& state) {
  if (!Agree(true)) return state.SkipWithError("the distances differ from CGAL's");
  for (auto _ : state)
    for (const Case& c : Cases()) benchmark::DoNotOptimize(V::Distance(c.p, c.q, c.t, true));
  state.SetItemsProcessed(state.iterations() * c_Cases);
}
BENCHMARK(BM_SegmentTriangleDistance_Vexa);

void BM_SegmentTriangleDistance_Cgal(benchmark::State& state) {
  for (auto _ : state)
    for (const Case& c : Cases()) benchmark::DoNotOptimize(std::sqrt(CgalSegmentTriangle(c)));
  state.SetItemsProcessed(state.iterations() * c_Cases);
}
BENCHMARK(BM_SegmentTriangleDistance_Cgal);

}  // namespace
#endif
