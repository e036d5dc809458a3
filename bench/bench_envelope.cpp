// Envelope shape-buffer and WKB export and import, beside GEOS's WKB writer and reader on the
// same boxes: an envelope's WKB is a polygon of one closed ring of five points, which GEOS
// writes and reads as such.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <vector>

#include "GeosWkb.h"
#include "geometry/core/Envelope.h"

namespace {

constexpr int c_Boxes = 1024;

WKSEnvelope BoxAt(int i) { return {1000.0 + i * 0.25, -500.0 + i * 0.125, 1010.0 + i * 0.5, -490.0 + i * 0.375}; }

struct Local : KOVA::Envelope {
  Local() : Envelope(static_cast<IUnknown*>(nullptr)) {}
};

// The shape buffers of the boxes, plain (128 bytes) or with Z and M (240 bytes).
std::vector<std::vector<BYTE>> Shapes(bool withAttributes) {
  std::vector<std::vector<BYTE>> out;
  Local e;
  if (withAttributes) {
    e.put_AttributeAwareness(kovaAttrZ | kovaAttrM);
    e.PutZCoords(1, 2);
    e.PutMCoords(3, 4);
  }
  for (int i = 0; i < c_Boxes; ++i) {
    WKSEnvelope b = BoxAt(i);
    e.PutWKSCoords(&b);
    LONG n = 240;
    std::vector<BYTE> bytes(static_cast<size_t>(n));
    e.ExportToKOVAShape(&n, bytes.data());
    bytes.resize(static_cast<size_t>(n));
    out.push_back(bytes);
  }
  return out;
}

void BM_EnvelopeShapeExport_Vexa(benchmark::State& state) {
  Local e;
  if (state.range(0)) {
    e.put_AttributeAwareness(kovaAttrZ | kovaAttrM);
    e.PutZCoords(1, 2);
    e.PutMCoords(3, 4);
  }
  BYTE buffer[240];
  for (auto _ : state) {
    for (int i = 0; i < c_Boxes; ++i) {
      WKSEnvelope b = BoxAt(i);
      e.PutWKSCoords(&b);
      LONG n = sizeof buffer;
      e.ExportToKOVAShape(&n, buffer);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * c_Boxes);
}
BENCHMARK(BM_EnvelopeShapeExport_Vexa)->Arg(0)->Arg(1);

void BM_EnvelopeShapeImport_Vexa(benchmark::State& state) {
  auto shapes = Shapes(state.range(0) != 0);
  Local e;
  for (auto _ : state) {
    for (auto& b : shapes) {
      LONG n = static_cast<LONG>(b.size());
      e.ImportFromKOVAShape(&n, b.data());
    }
    benchmark::DoNotOptimize(e);
  }
  state.SetItemsProcessed(state.iterations() * c_Boxes);
}
BENCHMARK(BM_EnvelopeShapeImport_Vexa)->Arg(0)->Arg(1);

void BM_EnvelopeWkbExport_Vexa(benchmark::State& state) {
  Local e;
  BYTE buffer[Local::c_WkbSize];
  for (auto _ : state) {
    for (int i = 0; i < c_Boxes; ++i) {
      WKSEnvelope b = BoxAt(i);
      e.PutWKSCoords(&b);
      LONG n = sizeof buffer;
      e.ExportToWkb(&n, buffer);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * c_Boxes);
}
BENCHMARK(BM_EnvelopeWkbExport_Vexa);

GEOSGeometry* GeosBox(GEOSContextHandle_t h, const WKSEnvelope& b) {
  GEOSCoordSequence* ring = GEOSCoordSeq_create_r(h, 5, 2);
  const double xy[5][2] = {{b.XMin, b.YMin}, {b.XMin, b.YMax}, {b.XMax, b.YMax}, {b.XMax, b.YMin}, {b.XMin, b.YMin}};
  for (unsigned i = 0; i < 5; ++i) GEOSCoordSeq_setXY_r(h, ring, i, xy[i][0], xy[i][1]);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, ring), nullptr, 0);
}

void BM_EnvelopeWkbExport_Geos(benchmark::State& state) {
  geosbench::WriteLoop(state, c_Boxes, [](GEOSContextHandle_t h, int i) { return GeosBox(h, BoxAt(i)); });
}
BENCHMARK(BM_EnvelopeWkbExport_Geos);

std::vector<std::vector<BYTE>> WkbBoxes() {
  std::vector<std::vector<BYTE>> out;
  Local e;
  for (int i = 0; i < c_Boxes; ++i) {
    WKSEnvelope b = BoxAt(i);
    e.PutWKSCoords(&b);
    std::vector<BYTE> bytes(Local::c_WkbSize);
    LONG n = Local::c_WkbSize;
    e.ExportToWkb(&n, bytes.data());
    out.push_back(bytes);
  }
  return out;
}

void BM_EnvelopeWkbImport_Vexa(benchmark::State& state) {
  auto wkbs = WkbBoxes();
  Local e;
  for (auto _ : state) {
    for (auto& b : wkbs) {
      LONG n = Local::c_WkbSize;
      e.ImportFromWkb(&n, b.data());
    }
    benchmark::DoNotOptimize(e);
  }
  state.SetItemsProcessed(state.iterations() * c_Boxes);
}
BENCHMARK(BM_EnvelopeWkbImport_Vexa);

// GEOS reads the same 93 bytes into a polygon, which is then dropped, and takes its extent
// as the envelope would.
void BM_EnvelopeWkbImport_Geos(benchmark::State& state) {
  geosbench::ReadLoop(state, WkbBoxes(), [](GEOSContextHandle_t h, GEOSGeometry* g) {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    GEOSGeom_getExtent_r(h, g, &xmin, &ymin, &xmax, &ymax);
    benchmark::DoNotOptimize(xmax);
  });
}
BENCHMARK(BM_EnvelopeWkbImport_Geos);

}  // namespace
