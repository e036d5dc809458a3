// Ring area, centroid and length of 10^3 to 10^6 vertices computed from invalid caches,
// beside GEOSArea_r, GEOSGetCentroid_r and GEOSLength_r on the same coordinates. The ring
// comes from the class factory and is filled through IPointCollection; each iteration drops
// its caches through ISegmentCollection::SegmentsChanged, as a client that edited shared
// segments does, and asks again through IArea or ICurve.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <vector>

#include "BenchLibrary.h"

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
  ComPtr<IPointCollection> points;
  ComPtr<ISegmentCollection> segments;
  ComPtr<IArea> area;
  ComPtr<ICurve> curve;
  explicit VexaRing(size_t n) {
    points = bench::New<IPointCollection>(CLSID_Ring);
    std::vector<WKSPoint> p = RingPoints(n);
    if (!points || FAILED(points->AddWKSPoints(static_cast<LONG>(p.size()), p.data()))) return;
    segments = bench::As<ISegmentCollection>(points);
    area = bench::As<IArea>(points);
    curve = bench::As<ICurve>(points);
  }
  bool Ready() const { return segments && area && curve; }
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
  WKSPoint Centroid() const {
    GEOSGeometry* c = GEOSGetCentroid_r(h, polygon);
    WKSPoint p{NAN, NAN};
    GEOSGeomGetX_r(h, c, &p.X);
    GEOSGeomGetY_r(h, c, &p.Y);
    GEOSGeom_destroy_r(h, c);
    return p;
  }
};

// Two computations of one quantity in different orders agree to a few units in the last place
// of the terms' scale.
bool Agree(double vexa, double geos, double scale) { return std::fabs(vexa - geos) <= 1e-9 * scale; }

// The ring's area and length (the clockwise ring's area is positive) against GEOS's.
bool AreaAndLengthAgree(VexaRing& r, size_t n) {
  GeosPolygon g(n);
  double area = 0, length = 0, geosArea = 0, geosLength = 0;
  r.segments->SegmentsChanged();
  if (FAILED(r.area->get_Area(&area)) || FAILED(r.curve->get_Length(&length))) return false;
  GEOSArea_r(g.h, g.polygon, &geosArea);
  GEOSLength_r(g.h, g.polygon, &geosLength);
  return Agree(area, geosArea, geosArea) && Agree(length, geosLength, geosLength);
}

// A measure of the ring recomputed from invalid caches each iteration.
template <class Face>
void VexaMeasure(benchmark::State& state, ComPtr<Face> VexaRing::*face, HRESULT (Face::*measure)(double*)) {
  VexaRing r(Count(state));
  if (!bench::Check(state, r.Ready(), "no ring")) return;
  Face* f = (r.*face).Get();
  double value = 0.0;
  for (auto _ : state) {
    r.segments->SegmentsChanged();
    (f->*measure)(&value);
    benchmark::DoNotOptimize(value);
  }
  bench::Check(state, AreaAndLengthAgree(r, Count(state)), "area or length differs from GEOS's");
}

void GeosMeasure(benchmark::State& state, int (*measure)(GEOSContextHandle_t, const GEOSGeometry*, double*)) {
  GeosPolygon g(Count(state));
  double value = 0.0;
  for (auto _ : state) {
    measure(g.h, g.polygon, &value);
    benchmark::DoNotOptimize(value);
  }
  bench::Check(state, value > 0, "no positive measure");
}

void BM_RingArea_Vexa(benchmark::State& state) { VexaMeasure(state, &VexaRing::area, &IArea::get_Area); }
void BM_RingArea_Geos(benchmark::State& state) { GeosMeasure(state, GEOSArea_r); }
void BM_RingLength_Vexa(benchmark::State& state) { VexaMeasure(state, &VexaRing::curve, &ICurve::get_Length); }
void BM_RingLength_Geos(benchmark::State& state) { GeosMeasure(state, GEOSLength_r); }

// Into a point the caller holds, as GEOS makes its point each time.
void BM_RingCentroid_Vexa(benchmark::State& state) {
  VexaRing r(Count(state));
  ComPtr<IPoint> p = bench::New<IPoint>(CLSID_Point);
  if (!bench::Check(state, r.Ready() && p, "no ring")) return;
  for (auto _ : state) {
    r.segments->SegmentsChanged();
    r.area->QueryCentroid(p.Get());
    benchmark::DoNotOptimize(p.Get());
  }
  WKSPoint c{NAN, NAN};
  p->QueryCoords(&c.X, &c.Y);
  const WKSPoint want = GeosPolygon(Count(state)).Centroid();
  // The centroid sits 5e5 and 4e6 from the origin, 1e3 from every vertex.
  bench::Check(state, Agree(c.X, want.X, 1e3) && Agree(c.Y, want.Y, 1e3), "centroid differs from GEOS's");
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
