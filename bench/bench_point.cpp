// Point shape-buffer and WKB export and import, beside GEOS's WKB writer and reader on the
// same points.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <vector>

#include "GeosWkb.h"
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
  geosbench::WriteLoop(state, c_Points, [](GEOSContextHandle_t h, int i) {
    return GEOSGeom_createPointFromXY_r(h, Coords().x[i], Coords().y[i]);
  });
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
  geosbench::ReadLoop(state, WkbPoints(), [](GEOSContextHandle_t, GEOSGeometry* g) { benchmark::DoNotOptimize(g); });
}
BENCHMARK(BM_PointWkbImport_Geos);

}  // namespace
