// Point projection of the engine on 10^6 points (UTM zone 33N and web Mercator, both ways)
// beside PROJ's proj_trans_generic on the very operation the engine prepared for the same
// definition, and beside a plain copy of the buffer. Every case copies the source points into
// its work buffer first (the conversion runs in place), so the copy is the common floor.
// The engine reads and writes degrees; PROJ's operation takes radians, which its case is
// given ready: the difference is the engine's unit handling and its check of every point.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "qv/qv.h"
#include "qv/qv_proj.h"

namespace {

constexpr int c_Points = 1000000;
constexpr double c_RadiansPerDegree = 3.14159265358979323846 / 180.0;

struct Del {
  void operator()(qv_struct_t* p) const { qv_struct_del(p); }
};

// The definition of a code and its points: geographic (degrees and radians) about its area,
// and their projections.
struct Case {
  std::unique_ptr<qv_struct_t, Del> pcs;
  std::vector<qv_point_t> degrees, radians, plane;
  bool ok = false;
};

const Case& CaseFor(int code) {
  static Case utm, web;
  Case& c = code == 32633 ? utm : web;
  if (c.pcs) return c;
  c.pcs.reset(qv_factory_projcs(code));
  const double lon0 = code == 32633 ? 15.0 : 0.0, spanLon = code == 32633 ? 6.0 : 170.0;
  const double spanLat = 80.0;
  c.degrees.resize(c_Points);
  unsigned state = 2463534242u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state % 2000001u) / 1000000.0 - 1.0;  // [-1, 1]
  };
  for (qv_point_t& p : c.degrees) p = {lon0 + spanLon * next(), spanLat * next()};
  c.radians = c.degrees;
  for (qv_point_t& p : c.radians) p = {p.x * c_RadiansPerDegree, p.y * c_RadiansPerDegree};
  c.plane = c.degrees;
  c.ok = c.pcs && qv_geog_to_proj(c.pcs.get(), c.plane.data(), c_Points) == c_Points;
  return c;
}

// The engine's own prepared operation for the definition, on this thread.
PJ* Operation(const Case& c) { return qv::Prepared(*c.pcs, nullptr); }

void Run(benchmark::State& state, int code, bool forward, bool engine) {
  const Case& c = CaseFor(code);
  PJ* pj = c.ok ? Operation(c) : nullptr;
  if (!pj) {
    state.SkipWithError("no definition");
    return;
  }
  const std::vector<qv_point_t>& source = forward ? (engine ? c.degrees : c.radians) : c.plane;
  std::vector<qv_point_t> work(source.size());
  for (auto _ : state) {
    std::memcpy(work.data(), source.data(), source.size() * sizeof(qv_point_t));
    if (engine) {
      int n = forward ? qv_geog_to_proj(c.pcs.get(), work.data(), c_Points)
                      : qv_proj_to_geog(c.pcs.get(), work.data(), c_Points);
      benchmark::DoNotOptimize(n);
    } else {
      proj_trans_generic(pj, forward ? PJ_FWD : PJ_INV, &work[0].x, sizeof(qv_point_t), c_Points,
                         &work[0].y, sizeof(qv_point_t), c_Points, nullptr, 0, 0, nullptr, 0, 0);
    }
    benchmark::ClobberMemory();
  }
  // The last run's points against the reference, outside the timed loop: projected within
  // 1 mm, geographic within 1e-9 degree.
  const std::vector<qv_point_t>& expected = forward ? c.plane : c.degrees;
  const double scale = forward || engine ? 1.0 : 1.0 / c_RadiansPerDegree;
  const double tolerance = forward ? 1e-3 : 1e-9;
  for (int i = 0; i < c_Points; ++i) {
    if (std::fabs(work[i].x * scale - expected[i].x) > tolerance ||
        std::fabs(work[i].y * scale - expected[i].y) > tolerance) {
      state.SkipWithError("points differ");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}

void Copy(benchmark::State& state, int code) {
  const Case& c = CaseFor(code);
  std::vector<qv_point_t> work(c.degrees.size());
  for (auto _ : state) {
    std::memcpy(work.data(), c.degrees.data(), c.degrees.size() * sizeof(qv_point_t));
    benchmark::ClobberMemory();
  }
  if (std::memcmp(work.data(), c.degrees.data(), work.size() * sizeof(qv_point_t)) != 0)
    state.SkipWithError("copy differs");
  state.SetItemsProcessed(state.iterations() * c_Points);
}

void BM_QvForwardUtm_Vexa(benchmark::State& s) { Run(s, 32633, true, true); }
void BM_QvForwardUtm_Proj(benchmark::State& s) { Run(s, 32633, true, false); }
void BM_QvForwardUtm_Std(benchmark::State& s) { Copy(s, 32633); }
void BM_QvInverseUtm_Vexa(benchmark::State& s) { Run(s, 32633, false, true); }
void BM_QvInverseUtm_Proj(benchmark::State& s) { Run(s, 32633, false, false); }
void BM_QvForwardWebMercator_Vexa(benchmark::State& s) { Run(s, 3857, true, true); }
void BM_QvForwardWebMercator_Proj(benchmark::State& s) { Run(s, 3857, true, false); }
void BM_QvForwardWebMercator_Std(benchmark::State& s) { Copy(s, 3857); }
void BM_QvInverseWebMercator_Vexa(benchmark::State& s) { Run(s, 3857, false, true); }
void BM_QvInverseWebMercator_Proj(benchmark::State& s) { Run(s, 3857, false, false); }

}  // namespace

BENCHMARK(BM_QvForwardUtm_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvForwardUtm_Proj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvForwardUtm_Std)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvInverseUtm_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvInverseUtm_Proj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvForwardWebMercator_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvForwardWebMercator_Proj)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvForwardWebMercator_Std)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvInverseWebMercator_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvInverseWebMercator_Proj)->Unit(benchmark::kMillisecond);
