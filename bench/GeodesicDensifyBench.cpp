// Geodesic densification of a polyline of 10^3 segments in WGS 84 through IPolycurve4, beside
// PROJ's geodesic routines walking the same geodesics: for each segment the inverse problem
// (its length and azimuth, which any walk needs) and geod_direct at every inner vertex. The
// polyline is built outside the timed part; the vertices are checked against the reference
// once, outside it too.
#include <geodesic.h>

#include <cmath>
#include <vector>

#include "BenchLibrary.h"
#include "vexa/coordsys.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/srfactory.h"

namespace {

constexpr int kSegments = 1000;

// A zigzag of kSegments segments of about 180 km, from longitude -170 to 170 about latitude 40.
std::vector<WKSPoint> Route() {
  std::vector<WKSPoint> p;
  for (int i = 0; i <= kSegments; ++i) p.push_back({-170 + 0.34 * i, 40 + (i % 2 ? 0.8 : -0.8)});
  return p;
}

double MaxLength(const benchmark::State& state) { return static_cast<double>(state.range(0)); }

// The reference walk: the vertices of every segment's geodesic at equal arc lengths.
std::vector<WKSPoint> Walk(const geod_geodesic& g, const std::vector<WKSPoint>& route, double max) {
  std::vector<WKSPoint> out;
  out.reserve(route.size() * 8);
  out.push_back(route[0]);
  for (size_t i = 1; i < route.size(); ++i) {
    const WKSPoint a = route[i - 1], b = route[i];
    double s = 0, azi1 = 0, azi2 = 0;
    geod_inverse(&g, a.Y, a.X, b.Y, b.X, &s, &azi1, &azi2);
    const int n = static_cast<int>(std::ceil(s / max));
    for (int k = 1; k < n; ++k) {
      WKSPoint q{};
      geod_direct(&g, a.Y, a.X, azi1, s * k / n, &q.Y, &q.X, nullptr);
      out.push_back(q);
    }
    out.push_back(b);
  }
  return out;
}

ComPtr<ISpatialReference> Wgs84() {
  ComPtr<ISpatialReferenceFactory> env = bench::New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
  ComPtr<IGeographicCoordinateSystem> gcs;
  ComPtr<ISpatialReference> sr;
  if (env && SUCCEEDED(env->CreateGeographicCoordinateSystem(4326, gcs.Address()))) sr = bench::As<ISpatialReference>(gcs);
  return sr;
}

ComPtr<IPolycurve4> Polyline(const std::vector<WKSPoint>& route, ISpatialReference* sr) {
  ComPtr<IPointCollection> points = bench::New<IPointCollection>(CLSID_Polyline);
  std::vector<WKSPoint> copy = route;
  if (!points || FAILED(points->AddWKSPoints(static_cast<LONG>(copy.size()), copy.data()))) return {};
  bench::As<IGeometry>(points)->putref_SpatialReference(sr);
  return bench::As<IPolycurve4>(points);
}

void BM_GeodesicDensify_Vexa(benchmark::State& state) {
  const std::vector<WKSPoint> route = Route();
  ComPtr<ISpatialReference> sr = Wgs84();
  if (!bench::Check(state, static_cast<bool>(sr), "no WGS 84")) return;
  geod_geodesic g;
  geod_init(&g, 6378137.0, 1 / 298.257223563);
  const std::vector<WKSPoint> expected = Walk(g, route, MaxLength(state));
  bool checked = false;
  for (auto _ : state) {
    state.PauseTiming();
    ComPtr<IPolycurve4> line = Polyline(route, sr.Get());
    if (!bench::Check(state, static_cast<bool>(line), "no polyline")) break;
    state.ResumeTiming();
    const HRESULT hr = line->GeodesicDensify(MaxLength(state));
    state.PauseTiming();
    if (!checked) {
      ComPtr<IPointCollection> points = bench::As<IPointCollection>(line);
      LONG n = 0;
      points->get_PointCount(&n);
      std::vector<WKSPoint> got(static_cast<size_t>(n));
      if (n > 0) points->QueryWKSPoints(0, n, got.data());
      bool same = hr == S_OK && got.size() == expected.size();
      for (size_t i = 0; same && i < got.size(); ++i)
        same = std::fabs(got[i].X - expected[i].X) <= 1e-9 && std::fabs(got[i].Y - expected[i].Y) <= 1e-9;
      if (!bench::Check(state, same, "vertices differ from PROJ's geodesics")) break;
      checked = true;
    }
    line = nullptr;  // released outside the timed part
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(expected.size()));
}

void BM_GeodesicDensify_Proj(benchmark::State& state) {
  const std::vector<WKSPoint> route = Route();
  geod_geodesic g;
  geod_init(&g, 6378137.0, 1 / 298.257223563);
  size_t vertices = 0;
  for (auto _ : state) {
    std::vector<WKSPoint> out = Walk(g, route, MaxLength(state));
    vertices = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vertices));
}

// Maximum lengths of 20 km (about 9 lines a segment) and 2 km (about 90).
BENCHMARK(BM_GeodesicDensify_Vexa)->Arg(20000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeodesicDensify_Proj)->Arg(20000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
