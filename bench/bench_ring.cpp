// Ring area, centroid and length of 10^3 to 10^6 vertices computed from invalid caches,
// beside GEOSArea_r, GEOSGetCentroid_r and GEOSLength_r on the same coordinates. The ring is
// built from the static archives and its caches are dropped through its own invalidation each
// iteration: the point collection that would fill a ring through COM, and SegmentsChanged, are
// not in every tree yet.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <vector>

#include "geometry/core/Point.h"
#include "geometry/polycurves/Ring.h"

namespace {

// A clockwise star far from the origin, closed: radii vary so the terms have all magnitudes.
std::vector<WKSPoint> RingPoints(size_t n) {
  std::vector<WKSPoint> p(n + 1);
  const double step = -2.0 * 3.14159265358979323846 / static_cast<double>(n);
  for (size_t i = 0; i < n; ++i) {
    const double r = 1000.0 + 400.0 * std::sin(static_cast<double>(i) * 0.37) * std::cos(static_cast<double>(i) * 0.011);
    p[i] = {5e5 + r * std::cos(step * static_cast<double>(i)), 4e6 + r * std::sin(step * static_cast<double>(i))};
  }
  p[n] = p[0];
  return p;
}
size_t Count(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }

struct VexaRing {
  KOVA::Ring* ring = new KOVA::Ring(static_cast<IUnknown*>(nullptr));
  explicit VexaRing(size_t n) {
    std::vector<WKSPoint> p = RingPoints(n);
    ring->BuildLines(static_cast<LONG>(p.size()), p.data(), nullptr, nullptr, nullptr, 0, nullptr);
  }
  VexaRing(const VexaRing&) = delete;
  VexaRing& operator=(const VexaRing&) = delete;
  ~VexaRing() { static_cast<IRing2*>(ring)->Release(); }
};

struct GeosPolygon {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* polygon = nullptr;
  explicit GeosPolygon(size_t n) {
    std::vector<WKSPoint> p = RingPoints(n);
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(p.size()), 2);
    for (size_t i = 0; i < p.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), p[i].X, p[i].Y);
    polygon = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
  }
  GeosPolygon(const GeosPolygon&) = delete;
  GeosPolygon& operator=(const GeosPolygon&) = delete;
  ~GeosPolygon() {
    GEOSGeom_destroy_r(h, polygon);
    GEOS_finish_r(h);
  }
};

// A measure of the ring recomputed from invalid caches each iteration.
void VexaMeasure(benchmark::State& state, HRESULT (KOVA::Ring::*measure)(double*)) {
  VexaRing r(Count(state));
  double value = 0.0;
  for (auto _ : state) {
    r.ring->InvalThis(KOVA::geometryInvalAll);
    (r.ring->*measure)(&value);
    benchmark::DoNotOptimize(value);
  }
  if (!(value > 0)) state.SkipWithError("no positive measure");
}

void GeosMeasure(benchmark::State& state, int (*measure)(GEOSContextHandle_t, const GEOSGeometry*, double*)) {
  GeosPolygon g(Count(state));
  double value = 0.0;
  for (auto _ : state) {
    measure(g.h, g.polygon, &value);
    benchmark::DoNotOptimize(value);
  }
}

void BM_RingArea_Vexa(benchmark::State& state) { VexaMeasure(state, &KOVA::Ring::get_Area); }
void BM_RingArea_Geos(benchmark::State& state) { GeosMeasure(state, GEOSArea_r); }
void BM_RingLength_Vexa(benchmark::State& state) { VexaMeasure(state, &KOVA::Ring::get_Length); }
void BM_RingLength_Geos(benchmark::State& state) { GeosMeasure(state, GEOSLength_r); }

void BM_RingCentroid_Vexa(benchmark::State& state) {
  VexaRing r(Count(state));
  KOVA::Point* p = new KOVA::Point(static_cast<IUnknown*>(nullptr));
  for (auto _ : state) {
    r.ring->InvalThis(KOVA::geometryInvalAll);
    r.ring->QueryCentroid(p);
    benchmark::DoNotOptimize(p);
  }
  static_cast<IPoint*>(p)->Release();
}

void BM_RingCentroid_Geos(benchmark::State& state) {
  GeosPolygon g(Count(state));
  for (auto _ : state) {
    GEOSGeometry* c = GEOSGetCentroid_r(g.h, g.polygon);
    benchmark::DoNotOptimize(c);
    GEOSGeom_destroy_r(g.h, c);
  }
}

}  // namespace

BENCHMARK(BM_RingArea_Vexa)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RingArea_Geos)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RingCentroid_Vexa)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RingCentroid_Geos)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RingLength_Vexa)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RingLength_Geos)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
