// Polyline shape-buffer export and import of 10^6 vertices through IKOVAShape2, plain and with
// Z and M, beside a plain copy of the same bytes (the physical limit). The import case also
// checks, outside its timed loop, that a shape-mode polyline holds at most 1.1 times its
// buffer's bytes on the heap (the process's heap in use before and after, from mallinfo2).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <vector>

#include "BenchLibrary.h"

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

void BM_PolylineShapeExport_Vexa(benchmark::State& state) {
  const Bytes& in = Buffer(state);
  ComPtr<IKOVAShape2> s = Imported(in);
  if (!bench::Check(state, s && Count(state) == 1000000, "no polyline")) return;
  Bytes out(in.size());
  LONG size = static_cast<LONG>(out.size());
  if (!bench::Check(state, SUCCEEDED(s->ExportToKOVAShapeEx2(0, &size, out.data())) && out == in,
                    "the export writes other bytes"))
    return;
  for (auto _ : state) {
    size = static_cast<LONG>(out.size());
    s->ExportToKOVAShapeEx2(0, &size, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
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
