// A geographic coordinate system by factory code through the environment, whose cache answers
// every request after the first, beside PROJ building the same system from its database.
//
// The cached request makes a coordinate-system object over the thread's cached entry: the
// lookup by code compares integers and never asks the engine. The counter "same_entry" says
// that the manager still hands out the first request's entry after the loop, and the ratio
// against proj_create_from_database shows what every request would cost without the cache.
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cstdio>

#include "BenchLibrary.h"
#include "vexa/srfactory.h"

namespace {

constexpr LONG c_code = 4326;

void BM_GeographicByCode_Vexa(benchmark::State& state) {
  ComPtr<ISpatialReferenceFactory3> env = bench::New<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
  if (!bench::Check(state, static_cast<bool>(env), "environment")) return;
  // The first request fills the cache; it stays held so the entry stays cached.
  ComPtr<IGeographicCoordinateSystem> first;
  if (!bench::Check(state, env->CreateGeographicCoordinateSystem(c_code, first.Address()) == S_OK, "first request"))
    return;
  for (auto _ : state) {
    IGeographicCoordinateSystem* gcs = nullptr;
    env->CreateGeographicCoordinateSystem(c_code, &gcs);
    benchmark::DoNotOptimize(gcs);
    gcs->Release();
  }
  // The same entry answered every request: asking the manager by code finds it without the
  // engine and hands out the one entry the first request made.
  ComPtr<ISpatialReferenceSingletonManager> manager;
  env->QueryInterface(IID_ISpatialReferenceSingletonManager, manager.VoidAddress());
  LONG_PTR a = 0, b = 0;
  manager->FindFactoryCS(c_code, &a);
  manager->FindFactoryCS(c_code, &b);
  state.counters["same_entry"] = a != 0 && a == b ? 1 : 0;
  manager->ReleaseCoordSys(a);
  manager->ReleaseCoordSys(b);
}
BENCHMARK(BM_GeographicByCode_Vexa);

void BM_GeographicByCode_Proj(benchmark::State& state) {
  PJ_CONTEXT* context = proj_context_create();
  char code[16];
  std::snprintf(code, sizeof code, "%ld", static_cast<long>(c_code));
  PJ* check = proj_create_from_database(context, "EPSG", code, PJ_CATEGORY_CRS, 0, nullptr);
  if (!bench::Check(state, check != nullptr, "PROJ knows the code")) {
    proj_context_destroy(context);
    return;
  }
  proj_destroy(check);
  for (auto _ : state) {
    PJ* crs = proj_create_from_database(context, "EPSG", code, PJ_CATEGORY_CRS, 0, nullptr);
    benchmark::DoNotOptimize(crs);
    proj_destroy(crs);
  }
  proj_context_destroy(context);
}
BENCHMARK(BM_GeographicByCode_Proj);

}  // namespace
