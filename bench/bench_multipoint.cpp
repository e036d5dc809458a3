// Multipoint shape-buffer export and import of 10^3 to 10^6 points, beside a plain copy of the
// same bytes (the physical limit) and GEOS's WKB writer and reader on the same multipoint.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cstring>
#include <vector>

#include "geometry/core/Multipoint.h"

namespace {

std::vector<WKSPoint> MakePoints(size_t n) {
  std::vector<WKSPoint> p(n);
  for (size_t i = 0; i < n; ++i) p[i] = {static_cast<double>(i % 1000) * 0.5, static_cast<double>(i / 1000) * 0.25};
  return p;
}

KOVA::Multipoint* MakeMultipoint(size_t n) {
  auto* mp = new KOVA::Multipoint(static_cast<IUnknown*>(nullptr));
  std::vector<WKSPoint> p = MakePoints(n);
  mp->AddWKSPoints(static_cast<LONG>(n), p.data());
  return mp;
}

std::vector<BYTE> ShapeOf(KOVA::Multipoint* mp) {
  LONG n = 0;
  mp->get_KOVAShapeSize(&n);
  std::vector<BYTE> shape(static_cast<size_t>(n));
  mp->ExportToKOVAShape(&n, shape.data());
  return shape;
}

void BM_MultipointShapeExport_Vexa(benchmark::State& state) {
  KOVA::Multipoint* mp = MakeMultipoint(static_cast<size_t>(state.range(0)));
  std::vector<BYTE> shape = ShapeOf(mp);
  for (auto _ : state) {
    LONG n = static_cast<LONG>(shape.size());
    mp->ExportToKOVAShape(&n, shape.data());
    benchmark::DoNotOptimize(shape.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(shape.size()));
  mp->Release();
}

// The copy of the same bytes: what no export can beat.
void BM_MultipointShapeExport_Std(benchmark::State& state) {
  KOVA::Multipoint* mp = MakeMultipoint(static_cast<size_t>(state.range(0)));
  std::vector<BYTE> shape = ShapeOf(mp), copy(shape.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), shape.data(), shape.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(shape.size()));
  mp->Release();
}

GEOSGeometry* GeosMultipoint(GEOSContextHandle_t h, size_t n) {
  std::vector<WKSPoint> p = MakePoints(n);
  std::vector<GEOSGeometry*> parts(n);
  for (size_t i = 0; i < n; ++i) parts[i] = GEOSGeom_createPointFromXY_r(h, p[i].X, p[i].Y);
  return GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, parts.data(), static_cast<unsigned>(n));
}

void BM_MultipointShapeExport_Geos(benchmark::State& state) {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* g = GeosMultipoint(h, static_cast<size_t>(state.range(0)));
  GEOSWKBWriter* writer = GEOSWKBWriter_create_r(h);
  GEOSWKBWriter_setByteOrder_r(h, writer, GEOS_WKB_NDR);
  for (auto _ : state) {
    size_t n = 0;
    unsigned char* wkb = GEOSWKBWriter_write_r(h, writer, g, &n);
    benchmark::DoNotOptimize(wkb);
    GEOSFree_r(h, wkb);
  }
  GEOSWKBWriter_destroy_r(h, writer);
  GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
}

void BM_MultipointShapeImport_Vexa(benchmark::State& state) {
  KOVA::Multipoint* mp = MakeMultipoint(static_cast<size_t>(state.range(0)));
  std::vector<BYTE> shape = ShapeOf(mp);
  for (auto _ : state) {
    LONG n = static_cast<LONG>(shape.size());
    mp->ImportFromKOVAShape(&n, shape.data());
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(shape.size()));
  mp->Release();
}

void BM_MultipointShapeImport_Std(benchmark::State& state) { BM_MultipointShapeExport_Std(state); }

void BM_MultipointShapeImport_Geos(benchmark::State& state) {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* g = GeosMultipoint(h, static_cast<size_t>(state.range(0)));
  GEOSWKBWriter* writer = GEOSWKBWriter_create_r(h);
  size_t n = 0;
  unsigned char* wkb = GEOSWKBWriter_write_r(h, writer, g, &n);
  GEOSWKBReader* reader = GEOSWKBReader_create_r(h);
  for (auto _ : state) {
    GEOSGeometry* read = GEOSWKBReader_read_r(h, reader, wkb, n);
    benchmark::DoNotOptimize(read);
    GEOSGeom_destroy_r(h, read);
  }
  GEOSWKBReader_destroy_r(h, reader);
  GEOSFree_r(h, wkb);
  GEOSWKBWriter_destroy_r(h, writer);
  GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
}

}  // namespace

BENCHMARK(BM_MultipointShapeExport_Vexa)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_MultipointShapeExport_Std)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_MultipointShapeExport_Geos)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_MultipointShapeImport_Vexa)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_MultipointShapeImport_Std)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_MultipointShapeImport_Geos)->RangeMultiplier(10)->Range(1000, 1000000);
