// GEOS's WKB writer and reader as the reference side of the WKB benchmarks: the same loop for
// every geometry kind, so the pairs differ only in what they measure.
#pragma once

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <vector>

#include "vexa/platform/windows.h"

namespace geosbench {

// GEOS's little-endian WKB of g, the bytes ours must equal.
inline std::vector<BYTE> Wkb(GEOSContextHandle_t h, const GEOSGeometry* g) {
  GEOSWKBWriter* writer = GEOSWKBWriter_create_r(h);
  GEOSWKBWriter_setByteOrder_r(h, writer, GEOS_WKB_NDR);
  size_t n = 0;
  unsigned char* wkb = GEOSWKBWriter_write_r(h, writer, g, &n);
  std::vector<BYTE> out(wkb, wkb + n);
  GEOSFree_r(h, wkb);
  GEOSWKBWriter_destroy_r(h, writer);
  return out;
}

// GEOS's WKB of every geometry make(h, i) builds (i < count).
template <class Make>
std::vector<std::vector<BYTE>> Wkbs(int count, Make make) {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<std::vector<BYTE>> out;
  for (int i = 0; i < count; ++i) {
    GEOSGeometry* g = make(h, i);
    out.push_back(Wkb(h, g));
    GEOSGeom_destroy_r(h, g);
  }
  GEOS_finish_r(h);
  return out;
}

// Writes every geometry make(h, i) builds (i < count) as little-endian WKB once per iteration.
template <class Make>
void WriteLoop(benchmark::State& state, int count, Make make) {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> geometries;
  for (int i = 0; i < count; ++i) geometries.push_back(make(h, i));
  GEOSWKBWriter* writer = GEOSWKBWriter_create_r(h);
  GEOSWKBWriter_setByteOrder_r(h, writer, GEOS_WKB_NDR);
  for (auto _ : state) {
    for (GEOSGeometry* g : geometries) {
      size_t n = 0;
      unsigned char* wkb = GEOSWKBWriter_write_r(h, writer, g, &n);
      // Not the pointer itself: the sanitizer build then frees a stack address. The calls are
      // opaque, so the length keeps the work.
      benchmark::DoNotOptimize(n);
      GEOSFree_r(h, wkb);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
  GEOSWKBWriter_destroy_r(h, writer);
  for (GEOSGeometry* g : geometries) GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
}

// Reads every buffer once per iteration and hands the geometry to use(h, g) before dropping it.
template <class Use>
void ReadLoop(benchmark::State& state, const std::vector<std::vector<BYTE>>& wkbs, Use use) {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSWKBReader* reader = GEOSWKBReader_create_r(h);
  for (auto _ : state) {
    for (const auto& b : wkbs) {
      GEOSGeometry* g = GEOSWKBReader_read_r(h, reader, b.data(), b.size());
      use(h, g);
      GEOSGeom_destroy_r(h, g);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(wkbs.size()));
  GEOSWKBReader_destroy_r(h, reader);
  GEOS_finish_r(h);
}

}  // namespace geosbench
