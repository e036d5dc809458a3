// Datum transformation of the engine on 10^6 points, with the factory's definitions of two
// codes (a seven-parameter Helmert, WGS 72 to WGS 84, EPSG 1237; an NTv2 grid, DHDN to ETRS89
// with BETA2007.gsb, EPSG 15948), beside PROJ's proj_trans_generic on PROJ's own operation of
// the same code, and beside a plain copy of the buffer. Both sides read and write degrees,
// longitude first, in place; every case copies the source points into its work buffer first,
// so the copy is the common floor.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "qv/qv.h"

namespace {

constexpr int c_Points = 1000000;

struct Del {
  void operator()(qv_struct_t *p) const { qv_struct_del(p); }
};

struct Case {
  std::unique_ptr<qv_struct_t, Del> gt;
  PJ_CONTEXT *ctx = nullptr;
  PJ *reference = nullptr;  // PROJ's operation of the code, longitude first
  std::vector<qv_point_t> source, expected;
  bool built = false, ok = false;
};

const Case &CaseFor(int code) {
  static Case helmert, grid;
  Case &c = code == 1237 ? helmert : grid;
  if (c.built) return c;
  c.built = true;
  c.gt.reset(qv_factory_geogtran(code));
  const bool helmertCase = code == 1237;
  const double lon0 = helmertCase ? 0 : 10, lat0 = helmertCase ? 0 : 51;
  // NTv2: inside the grid's coverage.
  const double spanLon = helmertCase ? 179 : 3, spanLat = helmertCase ? 80 : 3;
  c.ctx = proj_context_create();
  const std::string text = std::to_string(code);
  PJ *op = proj_create_from_database(c.ctx, "EPSG", text.c_str(), PJ_CATEGORY_COORDINATE_OPERATION,
                                     0, nullptr);
  c.reference = op ? proj_normalize_for_visualization(c.ctx, op) : nullptr;
  proj_destroy(op);
  c.source.resize(c_Points);
  unsigned state = 2463534242u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state % 2000001u) / 1000000.0 - 1.0;  // [-1, 1]
  };
  for (qv_point_t &p : c.source) p = {lon0 + spanLon * next(), lat0 + spanLat * next()};
  c.expected = c.source;
  if (!c.reference || !c.gt) return c;
  proj_trans_generic(c.reference, PJ_FWD, &c.expected[0].x, sizeof(qv_point_t), c_Points,
                     &c.expected[0].y, sizeof(qv_point_t), c_Points, nullptr, 0, 0, nullptr, 0, 0);
  c.ok = qv_geogtran_load_constants(c.gt.get()) == 0;
  return c;
}

void Run(benchmark::State &state, int code, bool engine) {
  const Case &c = CaseFor(code);
  if (!c.ok) {
    state.SkipWithError("no definition or no reference");
    return;
  }
  std::vector<qv_point_t> work(c.source.size());
  for (auto _ : state) {
    std::memcpy(work.data(), c.source.data(), c.source.size() * sizeof(qv_point_t));
    if (engine) {
      int n = qv_geog1_to_geog2(c.gt.get(), c_Points, work.data(), 0);
      benchmark::DoNotOptimize(n);
    } else {
      proj_trans_generic(c.reference, PJ_FWD, &work[0].x, sizeof(qv_point_t), c_Points, &work[0].y,
                         sizeof(qv_point_t), c_Points, nullptr, 0, 0, nullptr, 0, 0);
    }
    benchmark::ClobberMemory();
  }
  // The last run's points against PROJ's, outside the timed loop: 1e-9 degree.
  for (int i = 0; i < c_Points; ++i) {
    if (!(std::fabs(work[i].x - c.expected[i].x) <= 1e-9) ||
        !(std::fabs(work[i].y - c.expected[i].y) <= 1e-9)) {
      state.SkipWithError("points differ");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}

void Copy(benchmark::State &state, int code) {
  const Case &c = CaseFor(code);
  std::vector<qv_point_t> work(c.source.size());
  for (auto _ : state) {
    std::memcpy(work.data(), c.source.data(), c.source.size() * sizeof(qv_point_t));
    benchmark::ClobberMemory();
  }
  if (std::memcmp(work.data(), c.source.data(), work.size() * sizeof(qv_point_t)) != 0)
    state.SkipWithError("copy differs");
  state.SetItemsProcessed(state.iterations() * c_Points);
}

void BM_QvGeogtranHelmert_Vexa(benchmark::State &s) { Run(s, 1237, true); }
void BM_QvGeogtranHelmert_Proj(benchmark::State &s) { Run(s, 1237, false); }
void BM_QvGeogtranHelmert_Std(benchmark::State &s) { Copy(s, 1237); }
void BM_QvGeogtranNtv2_Vexa(benchmark::State &s) { Run(s, 15948, true); }
void BM_QvGeogtranNtv2_Proj(benchmark::State &s) { Run(s, 15948, false); }
void BM_QvGeogtranNtv2_Std(benchmark::State &s) { Copy(s, 15948); }

}  // namespace

BENCHMARK(BM_QvGeogtranHelmert_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvGeogtranHelmert_Proj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvGeogtranHelmert_Std)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvGeogtranNtv2_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvGeogtranNtv2_Proj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvGeogtranNtv2_Std)->Unit(benchmark::kMillisecond);
