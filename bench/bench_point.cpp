// Point shape-buffer and WKB export and import, beside GEOS's WKB writer and reader on the
// same points.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <vector>

#include "geometry/core/Point.h"

namespace {

constexpr int c_Points = 1024;

struct Coordinates {
  std::vector<double> x, y;
  Coordinates() {
    for (int i = 0; i < c_Points; ++i) {
      x.push_back(1000.0 + i * 0.25);
      y.push_back(-500.0 + i * 0.125);
    }
  }
};
const Coordinates& Coords() {
  static Coordinates c;
  return c;
}

void BM_PointShapeExport_Vexa(benchmark::State& state) {
  KOVA::Point p(0, 0, nullptr);
  BYTE buffer[KOVA::Point::c_MaxShapeSize];
  for (auto _ : state) {
    for (int i = 0; i < c_Points; ++i) {
      p.PutCoords(Coords().x[i], Coords().y[i]);
      LONG n = KOVA::Point::c_MaxShapeSize;
      p.ExportToKOVAShape(&n, buffer);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}
BENCHMARK(BM_PointShapeExport_Vexa);

void BM_PointShapeImport_Vexa(benchmark::State& state) {
  std::vector<std::vector<BYTE>> shapes;
  KOVA::Point p(0, 0, nullptr);
  for (int i = 0; i < c_Points; ++i) {
    p.PutCoords(Coords().x[i], Coords().y[i]);
    std::vector<BYTE> b(20);
    LONG n = 20;
    p.ExportToKOVAShape(&n, b.data());
    shapes.push_back(b);
  }
  for (auto _ : state) {
    for (auto& b : shapes) {
      LONG n = 20;
      p.ImportFromKOVAShape(&n, b.data());
    }
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}
BENCHMARK(BM_PointShapeImport_Vexa);

void BM_PointWkbExport_Vexa(benchmark::State& state) {
  KOVA::Point p(0, 0, nullptr);
  BYTE buffer[KOVA::Point::c_WkbSize];
  for (auto _ : state) {
    for (int i = 0; i < c_Points; ++i) {
      p.PutCoords(Coords().x[i], Coords().y[i]);
      LONG n = KOVA::Point::c_WkbSize;
      p.ExportToWkb(&n, buffer);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}
BENCHMARK(BM_PointWkbExport_Vexa);

void BM_PointWkbExport_Geos(benchmark::State& state) {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> points;
  for (int i = 0; i < c_Points; ++i) points.push_back(GEOSGeom_createPointFromXY_r(h, Coords().x[i], Coords().y[i]));
  GEOSWKBWriter* writer = GEOSWKBWriter_create_r(h);
  GEOSWKBWriter_setByteOrder_r(h, writer, GEOS_WKB_NDR);
  for (auto _ : state) {
    for (GEOSGeometry* g : points) {
      size_t n = 0;
      unsigned char* wkb = GEOSWKBWriter_write_r(h, writer, g, &n);
      benchmark::DoNotOptimize(wkb);
      GEOSFree_r(h, wkb);
    }
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
  GEOSWKBWriter_destroy_r(h, writer);
  for (GEOSGeometry* g : points) GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
}
BENCHMARK(BM_PointWkbExport_Geos);

std::vector<std::vector<BYTE>> WkbPoints() {
  std::vector<std::vector<BYTE>> out;
  KOVA::Point p(0, 0, nullptr);
  for (int i = 0; i < c_Points; ++i) {
    p.PutCoords(Coords().x[i], Coords().y[i]);
    std::vector<BYTE> b(KOVA::Point::c_WkbSize);
    LONG n = KOVA::Point::c_WkbSize;
    p.ExportToWkb(&n, b.data());
    out.push_back(b);
  }
  return out;
}

void BM_PointWkbImport_Vexa(benchmark::State& state) {
  auto wkbs = WkbPoints();
  KOVA::Point p(0, 0, nullptr);
  for (auto _ : state) {
    for (auto& b : wkbs) {
      LONG n = KOVA::Point::c_WkbSize;
      p.ImportFromWkb(&n, b.data());
    }
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
}
BENCHMARK(BM_PointWkbImport_Vexa);

void BM_PointWkbImport_Geos(benchmark::State& state) {
  auto wkbs = WkbPoints();
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSWKBReader* reader = GEOSWKBReader_create_r(h);
  for (auto _ : state) {
    for (auto& b : wkbs) {
      GEOSGeometry* g = GEOSWKBReader_read_r(h, reader, b.data(), b.size());
      benchmark::DoNotOptimize(g);
      GEOSGeom_destroy_r(h, g);
    }
  }
  state.SetItemsProcessed(state.iterations() * c_Points);
  GEOSWKBReader_destroy_r(h, reader);
  GEOS_finish_r(h);
}
BENCHMARK(BM_PointWkbImport_Geos);

}  // namespace
