// Projection of 10^4 to 10^6 points from geographic coordinates to UTM zone 33 north: a
// multipoint projected through IGeometry (one plan, one engine pass, each point keeping its
// outcome) and the point-array projection, each beside PROJ's proj_trans_generic on the same
// points through the same operation. The coordinate systems are small COM objects of the
// benchmark whose arithmetic is that PROJ operation, so the ratio is what the library adds
// around the engine. Both run from the static archive: the point-array projection has no
// client interface of its own yet.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/core/Multipoint.h"
#include "geometry/core/ProjectionOperators.h"
#include "GeometryProjectionFakes.h"

namespace {

using vxtest::client::FakeGCS;
using vxtest::client::FakePCS;

std::vector<WKSPoint> MakePoints(size_t n) {
  std::vector<WKSPoint> p(n);
  for (size_t i = 0; i < n; ++i)
    p[i] = {10 + static_cast<double>(i % 1000) * 0.01, 40 + static_cast<double>(i / 1000) * (20.0 / 1000)};
  return p;
}
size_t Count(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }

struct Systems {
  FakeGCS* gcs = new FakeGCS();
  FakePCS* utm = new FakePCS("EPSG:32633", 32633, gcs);
  Systems() {
    utm->centralLongitude = 15;
    utm->geoHorizon = {-75, -80, 105, 84};
  }
  ~Systems() {
    utm->Release();
    gcs->Release();
  }
  ISpatialReference* G() const { return static_cast<IGeographicCoordinateSystem2*>(gcs); }
  ISpatialReference* P() const { return static_cast<IProjectedCoordinateSystem5*>(utm); }
};

void Raw(PJ* pj, std::vector<WKSPoint>& p) {
  proj_trans_generic(pj, PJ_FWD, &p[0].X, sizeof(WKSPoint), p.size(), &p[0].Y, sizeof(WKSPoint), p.size(), nullptr,
                     0, 0, nullptr, 0, 0);
}

void BM_MultipointProject_Vexa(benchmark::State& state) {
  Systems s;
  const std::vector<WKSPoint> source = MakePoints(Count(state));
  std::vector<WKSPoint> expected = source;
  Raw(s.utm->Operation(), expected);
  for (auto _ : state) {
    state.PauseTiming();
    KOVA::Multipoint* mp = new KOVA::Multipoint(static_cast<IUnknown*>(nullptr));
    std::vector<WKSPoint> points = source;
    mp->AddWKSPoints(static_cast<LONG>(points.size()), points.data());
    mp->putref_SpatialReference(s.G());
    state.ResumeTiming();
    if (mp->Project(s.P()) != S_OK) state.SkipWithError("projection failed");
    state.PauseTiming();
    std::vector<WKSPoint> got(points.size());
    mp->QueryWKSPoints(0, static_cast<LONG>(got.size()), got.data());
    if (std::fabs(got.back().X - expected.back().X) > 1e-6) state.SkipWithError("wrong coordinates");
    mp->Release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}

void BM_MultipointProject_Proj(benchmark::State& state) {
  Systems s;
  const std::vector<WKSPoint> source = MakePoints(Count(state));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<WKSPoint> points = source;
    state.ResumeTiming();
    Raw(s.utm->Operation(), points);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}

void BM_ProjectWKSPoints_Vexa(benchmark::State& state) {
  Systems s;
  const std::vector<WKSPoint> source = MakePoints(Count(state));
  std::vector<WKSPoint> expected = source;
  Raw(s.utm->Operation(), expected);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<WKSPoint> points = source;
    state.ResumeTiming();
    LONG n = KOVA::GeometryEnvironmentStatics::s_ProjectWKSPoints(
        s.G(), s.P(), kovaTransformForward, nullptr, static_cast<LONG>(points.size()), points.data(), 7, true);
    state.PauseTiming();
    if (n != static_cast<LONG>(points.size()) || std::fabs(points.back().X - expected.back().X) > 1e-6)
      state.SkipWithError("wrong projection");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}

void BM_ProjectWKSPoints_Proj(benchmark::State& state) { BM_MultipointProject_Proj(state); }

BENCHMARK(BM_MultipointProject_Vexa)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipointProject_Proj)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectWKSPoints_Vexa)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectWKSPoints_Proj)->RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond);

}  // namespace
