// Polyline shape-buffer export and import of 10^6 vertices through IKOVAShape2, plain and with
// Z and M, beside a plain copy of the same bytes (the physical limit); the edit representation's
// switch, export and length beside GEOS (at the end). The import case also
// checks, outside its timed loop, that a shape-mode polyline holds at most 1.1 times its
// buffer's bytes on the heap (the process's heap in use before and after, from mallinfo2).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "BenchLibrary.h"
#include "GeosWkb.h"

namespace {

using bench::Bytes;

constexpr uint32_t c_PolylineZM = 13;
constexpr uint32_t c_Polyline = 3;

// One part of n vertices, with Z and M when asked; the box and ranges as a writer puts them.
Bytes PolylineBuffer(size_t n, bool zm) {
  Bytes b(44 + 4 + 16 * n + (zm ? 2 * (16 + 8 * n) : 0));
  BYTE* p = b.data();
  auto put = [&](const void* v, size_t bytes) {
    std::memcpy(p, v, bytes);
    p += bytes;
  };
  const uint32_t type = zm ? c_PolylineZM : c_Polyline;
  const double box[4] = {0, 0, static_cast<double>(n - 1) * 0.5, 249.75};
  const int32_t counts[3] = {1, static_cast<int32_t>(n), 0};
  put(&type, 4);
  put(box, 32);
  put(counts, 12);
  for (size_t i = 0; i < n; ++i) {
    const double xy[2] = {static_cast<double>(i) * 0.5, static_cast<double>(i % 1000) * 0.25};
    put(xy, 16);
  }
  if (zm) {
    for (int block = 0; block < 2; ++block) {
      const double range[2] = {0, static_cast<double>(n - 1)};
      put(range, 16);
      for (size_t i = 0; i < n; ++i) {
        const double v = static_cast<double>(i);
        put(&v, 8);
      }
    }
  }
  return b;
}

size_t Count(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }
bool WithZM(const benchmark::State& state) { return state.range(1) != 0; }

const Bytes& Buffer(const benchmark::State& state) {
  static const Bytes plain = PolylineBuffer(1000000, false), zm = PolylineBuffer(1000000, true);
  return WithZM(state) ? zm : plain;
}

size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

ComPtr<IKOVAShape2> Imported(Bytes bytes) {
  ComPtr<IKOVAShape2> s = bench::New<IKOVAShape2>(CLSID_Polyline);
  LONG size = static_cast<LONG>(bytes.size());
  if (s && FAILED(s->ImportFromKOVAShapeEx(0, &size, bytes.data()))) (void)s.Detach();
  return s;
}

// Exports the polyline once per iteration into a buffer of the expected bytes' size, after
// checking once that it writes exactly those bytes.
void ExportLoop(benchmark::State& state, IKOVAShape2* s, const Bytes& expected) {
  Bytes out(expected.size());
  LONG size = static_cast<LONG>(out.size());
  if (!bench::Check(state, s->ExportToKOVAShapeEx2(0, &size, out.data()) == S_OK && out == expected,
                    "the export writes other bytes"))
    return;
  for (auto _ : state) {
    size = static_cast<LONG>(out.size());
    s->ExportToKOVAShapeEx2(0, &size, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(expected.size()));
}

void BM_PolylineShapeExport_Vexa(benchmark::State& state) {
  const Bytes& in = Buffer(state);
  ComPtr<IKOVAShape2> s = Imported(in);
  if (!bench::Check(state, s && Count(state) == 1000000, "no polyline")) return;
  ExportLoop(state, s.Get(), in);
}

void BM_PolylineShapeImport_Vexa(benchmark::State& state) {
  Bytes in = Buffer(state);
  if (!bench::Check(state, Count(state) == 1000000, "size")) return;
  // What a shape-mode polyline holds, against its buffer, before the timing.
  const size_t before = HeapInUse();
  {
    ComPtr<IKOVAShape2> held = Imported(in);
    if (!bench::Check(state, static_cast<bool>(held), "no polyline")) return;
    const double ratio = static_cast<double>(HeapInUse() - before) / static_cast<double>(in.size());
    state.counters["heap_per_buffer_byte"] = ratio;
    if (!bench::Check(state, ratio <= 1.1, "the polyline holds more than 1.1 times its buffer")) return;
  }
  ComPtr<IKOVAShape2> s = bench::New<IKOVAShape2>(CLSID_Polyline);
  if (!bench::Check(state, static_cast<bool>(s), "no polyline")) return;
  for (auto _ : state) {
    LONG size = static_cast<LONG>(in.size());
    s->ImportFromKOVAShapeEx(0, &size, in.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

void BM_PolylineShapeExport_Std(benchmark::State& state) { bench::CopyLoop(state, {Buffer(state)}); }
void BM_PolylineShapeImport_Std(benchmark::State& state) { bench::CopyLoop(state, {Buffer(state)}); }

#define VX_POLYLINE_SIZES(bm) BENCHMARK(bm)->Args({1000000, 0})->Args({1000000, 1})
VX_POLYLINE_SIZES(BM_PolylineShapeExport_Vexa);
VX_POLYLINE_SIZES(BM_PolylineShapeExport_Std);
VX_POLYLINE_SIZES(BM_PolylineShapeImport_Vexa);
VX_POLYLINE_SIZES(BM_PolylineShapeImport_Std);

}  // namespace

// ---- The edit representation -----------------------------------------------------------------
//
// A polyline of n vertices switched to edit mode (by asking it for IPolycurve) beside GEOS's WKB
// reader of the same line, and the edit-mode shape-buffer export beside GEOS's WKB writer and a
// plain copy of the bytes. The length from invalid caches (every part told its segments
// changed, then the length asked) runs beside GEOSLength_r. Each case checks its answer once
// outside the timed loop.

namespace {

size_t Vertices(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }

// The buffers of the sizes measured, made once.
const Bytes& Plain(size_t n) {
  static std::vector<std::pair<size_t, Bytes>> made;
  for (const auto& [size, bytes] : made)
    if (size == n) return bytes;
  made.emplace_back(n, PolylineBuffer(n, false));
  return made.back().second;
}

// The same vertices as a GEOS line string.
GEOSGeometry* GeosLine(GEOSContextHandle_t h, size_t n) {
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(n), 2);
  for (size_t i = 0; i < n; ++i)
    GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), static_cast<double>(i) * 0.5,
                         static_cast<double>(i % 1000) * 0.25);
  return GEOSGeom_createLineString_r(h, seq);
}

ComPtr<IKOVAShape2> Switched(size_t n) {
  ComPtr<IKOVAShape2> s = Imported(Plain(n));
  if (s && !bench::As<IPolycurve>(s)) (void)s.Detach();
  return s;
}

void BM_PolylineEditSwitch_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  {
    ComPtr<IKOVAShape2> s = Switched(n);
    if (!bench::Check(state, s && bench::ShapeOf(s.Get()).size() == Plain(n).size(), "the switch failed")) return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    ComPtr<IKOVAShape2> s = Imported(Plain(n));
    state.ResumeTiming();
    ComPtr<IPolycurve> curve = bench::As<IPolycurve>(s);
    benchmark::DoNotOptimize(curve.Get());
    state.PauseTiming();
    curve.Reset();
    s.Reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_PolylineEditSwitch_Geos(benchmark::State& state) {
  const size_t n = Vertices(state);
  const auto wkbs = geosbench::Wkbs(1, [&](GEOSContextHandle_t h, int) { return GeosLine(h, n); });
  geosbench::ReadLoop(state, wkbs, [](GEOSContextHandle_t, GEOSGeometry* g) { benchmark::DoNotOptimize(g); });
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_PolylineEditExport_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  ComPtr<IKOVAShape2> s = Switched(n);
  if (!bench::Check(state, static_cast<bool>(s), "the switch failed")) return;
  ExportLoop(state, s.Get(), Plain(n));
}

void BM_PolylineEditExport_Geos(benchmark::State& state) {
  const size_t n = Vertices(state);
  geosbench::WriteLoop(state, 1, [&](GEOSContextHandle_t h, int) { return GeosLine(h, n); });
}

void BM_PolylineEditExport_Std(benchmark::State& state) { bench::CopyLoop(state, {Plain(Vertices(state))}); }

// Along the line of PolylineBuffer: n - 1 steps of (0.5, 0.25) but every thousandth, which
// goes back by (0.5, -249.75).
double ExpectedLength(size_t n) {
  double sum = 0;
  for (size_t i = 1; i < n; ++i) sum += (i % 1000 == 0) ? std::hypot(0.5, 249.75) : std::hypot(0.5, 0.25);
  return sum;
}

void BM_PolylineEditLength_Vexa(benchmark::State& state) {
  const size_t n = Vertices(state);
  ComPtr<IKOVAShape2> s = Switched(n);
  ComPtr<ICurve> curve = s ? bench::As<ICurve>(s) : ComPtr<ICurve>();
  ComPtr<ISegmentCollection> segments = s ? bench::As<ISegmentCollection>(s) : ComPtr<ISegmentCollection>();
  double length = 0;
  if (!bench::Check(state, curve && segments && segments->SegmentsChanged() == S_OK &&
                               curve->get_Length(&length) == S_OK,
                    "no length from the parts"))
    return;
  if (!bench::Check(state, std::fabs(length - ExpectedLength(n)) <= 1e-9 * length, "the length is wrong")) return;
  for (auto _ : state) {
    segments->SegmentsChanged();
    curve->get_Length(&length);
    benchmark::DoNotOptimize(length);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_PolylineEditLength_Geos(benchmark::State& state) {
  const size_t n = Vertices(state);
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* g = GeosLine(h, n);
  double length = 0;
  if (bench::Check(state, GEOSLength_r(h, g, &length) == 1 && std::fabs(length - ExpectedLength(n)) <= 1e-9 * length,
                   "GEOS's length is wrong")) {
    for (auto _ : state) {
      GEOSLength_r(h, g, &length);
      benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  }
  GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
}

#define VX_EDIT_SIZES(bm) BENCHMARK(bm)->RangeMultiplier(10)->Range(1000, 1000000)
VX_EDIT_SIZES(BM_PolylineEditSwitch_Vexa);
VX_EDIT_SIZES(BM_PolylineEditSwitch_Geos);
VX_EDIT_SIZES(BM_PolylineEditExport_Vexa);
VX_EDIT_SIZES(BM_PolylineEditExport_Geos);
VX_EDIT_SIZES(BM_PolylineEditExport_Std);
VX_EDIT_SIZES(BM_PolylineEditLength_Vexa);
VX_EDIT_SIZES(BM_PolylineEditLength_Geos);

}  // namespace
