// ProjectEx5 of a polyline of 10^6 vertices in shape mode, from WGS 84 to UTM zone 33 north, all
// of it inside the horizon, beside PROJ's proj_trans_generic over the same points between the
// same EPSG systems, and beside a plain copy of the point array (the least any projection that
// keeps a way back must add). The library is reached as a client reaches it: systems from the
// spatial-reference environment by code, the polyline from its class factory, COM interfaces
// only. Each case checks its result once, outside the timed loop.
//
// Two hints: 0 (the projection alone) and 7 (the default one: the horizon clips run, and keep
// everything). The Edit pair projects the same polyline switched to the edit representation.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "BenchLibrary.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/srfactory.h"

namespace {

constexpr size_t c_Vertices = 1000000;

// A zigzag through the zone: 1000 sweeps of 1000 vertices from 12 to 18 degrees east while the
// latitude climbs from 40 to 60 degrees north.
const std::vector<WKSPoint>& Source() {
  static const std::vector<WKSPoint> points = [] {
    std::vector<WKSPoint> p(c_Vertices);
    for (size_t i = 0; i < c_Vertices; ++i) {
      const double sweep = static_cast<double>(i % 1000) / 1000;
      p[i] = {(i / 1000) % 2 ? 18 - 6 * sweep : 12 + 6 * sweep, 40 + 20 * static_cast<double>(i) / c_Vertices};
    }
    return p;
  }();
  return points;
}

struct ProjPeer {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* op = nullptr;
  ProjPeer() {
    PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4326", "EPSG:32633", nullptr);
    op = raw ? proj_normalize_for_visualization(ctx, raw) : nullptr;
    proj_destroy(raw);
  }
  ~ProjPeer() {
    proj_destroy(op);
    proj_context_destroy(ctx);
  }
  void Run(std::vector<WKSPoint>& p) const {
    proj_trans_generic(op, PJ_FWD, &p[0].X, sizeof(WKSPoint), p.size(), &p[0].Y, sizeof(WKSPoint), p.size(),
                       nullptr, 0, 0, nullptr, 0, 0);
  }
};

const std::vector<WKSPoint>& Expected() {
  static const std::vector<WKSPoint> expected = [] {
    std::vector<WKSPoint> p = Source();
    ProjPeer().Run(p);
    return p;
  }();
  return expected;
}

ComPtr<ISpatialReference> ByCode(LONG code) {
  ComPtr<ISpatialReferenceFactory2> env = bench::New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
  ComPtr<ISpatialReference> sr;
  if (env && FAILED(env->CreateSpatialReference(code, sr.Address()))) (void)sr.Detach();
  return sr;
}

// Every vertex within a millimetre of PROJ's.
bool MatchesProj(IPointCollection4* points) {
  const std::vector<WKSPoint>& expected = Expected();
  LONG n = 0;
  points->get_PointCount(&n);
  if (n != static_cast<LONG>(expected.size())) return false;
  std::vector<WKSPoint> got(expected.size());
  if (FAILED(points->QueryWKSPoints(0, n, got.data()))) return false;
  for (size_t i = 0; i < got.size(); ++i)
    if (!(std::fabs(got[i].X - expected[i].X) <= 1e-3 && std::fabs(got[i].Y - expected[i].Y) <= 1e-3)) return false;
  return true;
}

// edit: the polyline is switched to the edit representation first (outside the timing), whose
// parts project their line records.
void ProjectPolyline(benchmark::State& state, bool edit) {
  const LONG hint = static_cast<LONG>(state.range(0));
  ComPtr<ISpatialReference> wgs = ByCode(4326), utm = ByCode(32633);
  if (!bench::Check(state, wgs && utm, "no coordinate systems")) return;
  std::vector<WKSPoint> source = Source();
  bool checked = false;
  for (auto _ : state) {
    state.PauseTiming();
    ComPtr<IPointCollection4> points = bench::New<IPointCollection4>(CLSID_Polyline);
    ComPtr<IGeometry5> g = bench::As<IGeometry5>(points);
    if (!bench::Check(state, g && points->SetWKSPoints(static_cast<LONG>(source.size()), source.data()) == S_OK,
                      "no polyline"))
      return;
    g->putref_SpatialReference(wgs.Get());
    if (edit && !bench::Check(state, bool(bench::As<IPolycurve>(points)), "no edit representation")) return;
    state.ResumeTiming();
    const HRESULT hr = g->ProjectEx5(utm.Get(), kovaTransformForward, nullptr, VARIANT_FALSE, 0.0, 0.0, hint);
    state.PauseTiming();
    if (!bench::Check(state, hr == S_OK, "the projection failed")) return;
    if (!checked && !bench::Check(state, MatchesProj(points.Get()), "vertices differ from PROJ's")) return;
    checked = true;
    points = nullptr;
    g = nullptr;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c_Vertices));
}

void BM_PolyProject_Vexa(benchmark::State& state) { ProjectPolyline(state, false); }
void BM_PolyProjectEdit_Vexa(benchmark::State& state) { ProjectPolyline(state, true); }

void BM_PolyProject_Proj(benchmark::State& state) {
  ProjPeer peer;
  std::vector<WKSPoint> points;
  bool checked = false;
  for (auto _ : state) {
    state.PauseTiming();
    points = Source();
    state.ResumeTiming();
    peer.Run(points);
    state.PauseTiming();
    if (!checked && !bench::Check(state, std::memcmp(points.data(), Expected().data(),
                                                     points.size() * sizeof(WKSPoint)) == 0,
                                  "PROJ's own run differs"))
      return;
    checked = true;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c_Vertices));
}

void BM_PolyProjectEdit_Proj(benchmark::State& state) { BM_PolyProject_Proj(state); }

// The plain copy of the point array.
void BM_PolyProject_Std(benchmark::State& state) {
  const std::vector<WKSPoint>& source = Source();
  std::vector<WKSPoint> target(source.size());
  for (auto _ : state) {
    std::memcpy(static_cast<void*>(target.data()), source.data(), source.size() * sizeof(WKSPoint));
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c_Vertices));
}

// The argument is the hint; the references run under the same arguments so that each pair lines up.
BENCHMARK(BM_PolyProject_Vexa)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolyProject_Proj)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolyProject_Std)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolyProjectEdit_Vexa)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolyProjectEdit_Proj)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace
