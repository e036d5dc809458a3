// Envelope shape-buffer and WKB export and import through IEnvelope, IKOVAShape and IWkb,
// beside GEOS's WKB writer and reader on the same boxes and a plain copy of the same bytes: an
// envelope's WKB is a polygon of one closed ring of five points, which GEOS writes and reads
// as such.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <vector>

#include "BenchLibrary.h"
#include "GeosWkb.h"
#include "vexa/envelope.h"

namespace {

using bench::Bytes;

constexpr int c_Boxes = 1024;
constexpr LONG c_MaxShapeSize = 240;  // with Z and M
constexpr LONG c_WkbSize = 93;

WKSEnvelope BoxAt(int i) { return {1000.0 + i * 0.25, -500.0 + i * 0.125, 1010.0 + i * 0.5, -490.0 + i * 0.375}; }

// A new envelope, with Z and M ranges when withAttributes.
ComPtr<IEnvelope> NewEnvelope(bool withAttributes) {
  ComPtr<IEnvelope> e = bench::New<IEnvelope>(CLSID_Envelope);
  if (e && withAttributes) {
    bench::As<IAttributeAwareness>(e)->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
    ComPtr<IEnvelope2> e2 = bench::As<IEnvelope2>(e);
    e2->PutZCoords(1, 2);
    e2->PutMCoords(3, 4);
  }
  return e;
}

// The shape buffers of the boxes, plain (128 bytes) or with Z and M (240 bytes), or their WKB.
std::vector<Bytes> Buffers(bool withAttributes, bool wkb) {
  std::vector<Bytes> out;
  ComPtr<IEnvelope> e = NewEnvelope(withAttributes);
  if (!e) return out;
  for (int i = 0; i < c_Boxes; ++i) {
    WKSEnvelope b = BoxAt(i);
    e->PutWKSCoords(&b);
    out.push_back(wkb ? bench::WkbOf(bench::As<IWkb>(e).Get()) : bench::ShapeOf(bench::As<IKOVAShape>(e).Get()));
  }
  return out;
}
std::vector<Bytes> Shapes(benchmark::State& state) { return Buffers(state.range(0) != 0, false); }

GEOSGeometry* GeosBox(GEOSContextHandle_t h, int i) {
  const WKSEnvelope b = BoxAt(i);
  GEOSCoordSequence* ring = GEOSCoordSeq_create_r(h, 5, 2);
  const double xy[5][2] = {{b.XMin, b.YMin}, {b.XMin, b.YMax}, {b.XMax, b.YMax}, {b.XMax, b.YMin}, {b.XMin, b.YMin}};
  for (unsigned k = 0; k < 5; ++k) GEOSCoordSeq_setXY_r(h, ring, k, xy[k][0], xy[k][1]);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, ring), nullptr, 0);
}

// Every buffer read back through the shape or WKB import gives box i (and the Z and M ranges
// when withAttributes).
bool ReadsBack(const std::vector<Bytes>& buffers, bool withAttributes, bool wkb) {
  ComPtr<IEnvelope> e = NewEnvelope(false);
  if (!e || buffers.size() != static_cast<size_t>(c_Boxes)) return false;
  for (int i = 0; i < c_Boxes; ++i) {
    Bytes b = buffers[static_cast<size_t>(i)];
    LONG n = static_cast<LONG>(b.size());
    HRESULT hr = wkb ? bench::As<IWkb>(e)->ImportFromWkb(&n, b.data())
                     : bench::As<IKOVAShape>(e)->ImportFromKOVAShape(&n, b.data());
    WKSEnvelope got{}, want = BoxAt(i);
    if (FAILED(hr) || FAILED(e->QueryWKSCoords(&got)) || got.XMin != want.XMin || got.YMin != want.YMin ||
        got.XMax != want.XMax || got.YMax != want.YMax)
      return false;
    if (withAttributes) {
      double zmin = 0, zmax = 0, mmin = 0, mmax = 0;
      e->get_ZMin(&zmin);
      e->get_ZMax(&zmax);
      e->get_MMin(&mmin);
      e->get_MMax(&mmax);
      if (zmin != 1 || zmax != 2 || mmin != 3 || mmax != 4) return false;
    }
  }
  return true;
}

void BM_EnvelopeShapeExport_Vexa(benchmark::State& state) {
  const bool attributes = state.range(0) != 0;
  if (!bench::Check(state, ReadsBack(Shapes(state), attributes, false), "shape buffers do not read back")) return;
  ComPtr<IEnvelope> e = NewEnvelope(attributes);
  ComPtr<IKOVAShape> shape = bench::As<IKOVAShape>(e);
  BYTE buffer[c_MaxShapeSize];
  for (auto _ : state) {
    for (int i = 0; i < c_Boxes; ++i) {
      WKSEnvelope b = BoxAt(i);
      e->PutWKSCoords(&b);
      LONG n = sizeof buffer;
      shape->ExportToKOVAShape(&n, buffer);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * c_Boxes);
}
BENCHMARK(BM_EnvelopeShapeExport_Vexa)->Arg(0)->Arg(1);

void BM_EnvelopeShapeExport_Std(benchmark::State& state) { bench::CopyLoop(state, Shapes(state)); }
BENCHMARK(BM_EnvelopeShapeExport_Std)->Arg(0)->Arg(1);

void BM_EnvelopeShapeImport_Vexa(benchmark::State& state) {
  std::vector<Bytes> shapes = Shapes(state);
  if (!bench::Check(state, ReadsBack(shapes, state.range(0) != 0, false), "shape buffers do not read back")) return;
  ComPtr<IKOVAShape> shape = bench::As<IKOVAShape>(NewEnvelope(false));
  for (auto _ : state) {
    for (Bytes& b : shapes) {
      LONG n = static_cast<LONG>(b.size());
      shape->ImportFromKOVAShape(&n, b.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c_Boxes);
}
BENCHMARK(BM_EnvelopeShapeImport_Vexa)->Arg(0)->Arg(1);

void BM_EnvelopeShapeImport_Std(benchmark::State& state) { bench::CopyLoop(state, Shapes(state)); }
BENCHMARK(BM_EnvelopeShapeImport_Std)->Arg(0)->Arg(1);

void BM_EnvelopeWkbExport_Vexa(benchmark::State& state) {
  if (!bench::Check(state, Buffers(false, true) == geosbench::Wkbs(c_Boxes, GeosBox), "WKB differs from GEOS's"))
    return;
  ComPtr<IEnvelope> e = NewEnvelope(false);
  ComPtr<IWkb> wkb = bench::As<IWkb>(e);
  BYTE buffer[c_WkbSize];
  for (auto _ : state) {
    for (int i = 0; i < c_Boxes; ++i) {
      WKSEnvelope b = BoxAt(i);
      e->PutWKSCoords(&b);
      LONG n = sizeof buffer;
      wkb->ExportToWkb(&n, buffer);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * c_Boxes);
}
BENCHMARK(BM_EnvelopeWkbExport_Vexa);

void BM_EnvelopeWkbExport_Geos(benchmark::State& state) { geosbench::WriteLoop(state, c_Boxes, GeosBox); }
BENCHMARK(BM_EnvelopeWkbExport_Geos);

void BM_EnvelopeWkbExport_Std(benchmark::State& state) { bench::CopyLoop(state, Buffers(false, true)); }
BENCHMARK(BM_EnvelopeWkbExport_Std);

// GEOS's polygons, read back through the library.
void BM_EnvelopeWkbImport_Vexa(benchmark::State& state) {
  std::vector<Bytes> wkbs = geosbench::Wkbs(c_Boxes, GeosBox);
  if (!bench::Check(state, ReadsBack(wkbs, false, true), "GEOS's WKB does not read back")) return;
  ComPtr<IWkb> wkb = bench::As<IWkb>(NewEnvelope(false));
  for (auto _ : state) {
    for (Bytes& b : wkbs) {
      LONG n = c_WkbSize;
      wkb->ImportFromWkb(&n, b.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c_Boxes);
}
BENCHMARK(BM_EnvelopeWkbImport_Vexa);

// GEOS reads the same 93 bytes into a polygon, which is then dropped, and takes its extent
// as the envelope would.
void BM_EnvelopeWkbImport_Geos(benchmark::State& state) {
  geosbench::ReadLoop(state, geosbench::Wkbs(c_Boxes, GeosBox), [](GEOSContextHandle_t h, GEOSGeometry* g) {
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    GEOSGeom_getExtent_r(h, g, &xmin, &ymin, &xmax, &ymax);
    benchmark::DoNotOptimize(xmax);
  });
}
BENCHMARK(BM_EnvelopeWkbImport_Geos);

void BM_EnvelopeWkbImport_Std(benchmark::State& state) { bench::CopyLoop(state, Buffers(false, true)); }
BENCHMARK(BM_EnvelopeWkbImport_Std);

}  // namespace
