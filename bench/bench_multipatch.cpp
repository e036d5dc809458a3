// Multipatch shape-buffer export and import of 10^6 points through IKOVAShape2, beside a plain
// copy of the same bytes (the physical limit); attaching to caller memory; the packed export
// beside zlib's compress2 of the same unpacked bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "BenchLibrary.h"
#include "support/MultiPatchBytes.h"

namespace {

using bench::Bytes;

// Export flag whose output the checks below compare byte for byte with Buffer(). Flag 0 asks for
// the packed form instead.
constexpr LONG kUnpacked = kovaShapeExportMultiPatchOwn;

// 10^6 points in 100 strips of 10^4, with Ms and IDs: a terrain's worth of triangles.
Bytes MakeBuffer() {
  vxtest::MultiPatchLayout s;
  const int strips = 100, perStrip = 10000;
  s.xyz.reserve(3 * strips * perStrip);
  for (int i = 0; i < strips; ++i) {
    // A part is its first point's index and its type: strip 3 starts at point 30000.
    s.parts.push_back({i * perStrip, 0});
    for (int j = 0; j < perStrip; ++j) {
      // The integer division gives two successive points the same X while Y alternates, which
      // makes the zigzag of a strip. Strip 0 starts (0, 0), (0, 1), (0.5, 0), (0.5, 1), and strip
      // 1 takes up at Y = 1, where strip 0 ends.
      s.xyz.push_back(0.5 * (j / 2));
      s.xyz.push_back(i + (j % 2));
      s.xyz.push_back(0.001 * j);
    }
  }
  s.ms = true;
  s.ids = true;
  return vxtest::CurrentForm(s);
}

// The one reference buffer, built at first use. The import calls take a mutable pointer, so the
// benchmarks hand them a copy and compare the result with this one.
const Bytes& Buffer() {
  static const Bytes b = MakeBuffer();
  return b;
}

// Null when the object cannot be made or the import fails. With the attach flag the multipatch
// goes on using the caller's bytes, so they must outlive it.
ComPtr<IKOVAShape2> Imported(Bytes& bytes, LONG flags) {
  ComPtr<IKOVAShape2> mp = bench::New<IKOVAShape2>(CLSID_MultiPatch);
  LONG n = static_cast<LONG>(bytes.size());
  if (!mp || FAILED(mp->ImportFromKOVAShapeEx(flags, &n, bytes.data()))) return nullptr;
  return mp;
}

// Asks for the size, then exports into a buffer of that size. The export sets n to what it wrote,
// and the last resize cuts the buffer to it. A failure gives an empty result, which no check takes
// for the reference buffer.
Bytes Written(IKOVAShape2* mp, LONG flags) {
  LONG n = 0;
  if (FAILED(mp->get_KOVAShapeSizeEx2(flags, &n))) return {};
  Bytes out(static_cast<size_t>(n));
  if (FAILED(mp->ExportToKOVAShapeEx2(flags, &n, out.data()))) return {};
  out.resize(static_cast<size_t>(n));
  return out;
}

void BM_MultiPatchShapeExport_Vexa(benchmark::State& state) {
  Bytes input = Buffer();
  ComPtr<IKOVAShape2> mp = Imported(input, 0);
  if (!bench::Check(state, mp && Written(mp.Get(), kUnpacked) == Buffer(), "export differs from the input")) return;
  Bytes out(Buffer().size());
  for (auto _ : state) {
    // Set again on each pass, because the call takes the capacity in n and returns the written
    // length there.
    LONG n = static_cast<LONG>(out.size());
    mp->ExportToKOVAShapeEx2(kUnpacked, &n, out.data());
    benchmark::DoNotOptimize(out.data());
    // With the pointer escaped above, this makes the compiler treat the exported bytes as read, so
    // the writes count as used.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.size()));
}
void BM_MultiPatchShapeExport_Std(benchmark::State& state) { bench::CopyLoop(state, {Buffer()}); }

// Each pass imports into the same object, so the time includes replacing the content of the pass
// before.
void BM_MultiPatchShapeImport_Vexa(benchmark::State& state) {
  Bytes input = Buffer();
  ComPtr<IKOVAShape2> mp = bench::New<IKOVAShape2>(CLSID_MultiPatch);
  LONG n = static_cast<LONG>(input.size());
  if (!bench::Check(state, mp && SUCCEEDED(mp->ImportFromKOVAShape(&n, input.data())) &&
                               Written(mp.Get(), kUnpacked) == Buffer(),
                    "import does not read back"))
    return;
  for (auto _ : state) {
    n = static_cast<LONG>(input.size());
    mp->ImportFromKOVAShape(&n, input.data());
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}
void BM_MultiPatchShapeImport_Std(benchmark::State& state) { bench::CopyLoop(state, {Buffer()}); }

void BM_MultiPatchAttach_Vexa(benchmark::State& state) {
  // Declared before the multipatch, and so destroyed after it: the attached object never outlives
  // the bytes it refers to.
  Bytes input = Buffer();
  ComPtr<IKOVAShape2> mp = Imported(input, kovaShapeImportAttach);
  if (!bench::Check(state, mp && Written(mp.Get(), kUnpacked) == Buffer(), "attached buffer does not read back"))
    return;
  // No byte count is set, so the report gives the time per attach and no throughput.
  for (auto _ : state) {
    LONG n = static_cast<LONG>(input.size());
    mp->AttachToKOVAShape(&n, input.data());
    benchmark::DoNotOptimize(n);
  }
}

void BM_MultiPatchPackedExport_Vexa(benchmark::State& state) {
  Bytes input = Buffer();
  ComPtr<IKOVAShape2> mp = Imported(input, 0);
  // The packed bytes cannot be compared with the input directly, so the check imports them into a
  // second multipatch and compares its unpacked export. An empty result skips that import and
  // fails the check.
  Bytes packed = mp ? Written(mp.Get(), 0) : Bytes{};
  Bytes back = packed;
  ComPtr<IKOVAShape2> unpacked = packed.empty() ? nullptr : Imported(back, 0);
  if (!bench::Check(state, unpacked && Written(unpacked.Get(), kUnpacked) == Buffer(), "packed form does not read back"))
    return;
  Bytes out(Buffer().size());
  for (auto _ : state) {
    LONG n = static_cast<LONG>(out.size());
    mp->ExportToKOVAShapeEx2(0, &n, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  // Counts the unpacked bytes, not the smaller output, so the rate has the same base as the one
  // for compress2.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Buffer().size()));
}

// zlib's own compress2 at the same level on the same unpacked bytes.
void BM_MultiPatchPackedExport_Std(benchmark::State& state) {
  const Bytes& input = Buffer();
  // compressBound is the largest size compress2 can need for this input, so the call cannot run
  // out of room.
  Bytes out(compressBound(static_cast<uLong>(input.size())));
  for (auto _ : state) {
    // compress2 reads the capacity from n and overwrites it with the compressed length, so it is
    // restored before each call.
    uLongf n = static_cast<uLongf>(out.size());
    compress2(out.data(), &n, input.data(), static_cast<uLong>(input.size()), Z_DEFAULT_COMPRESSION);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
}

}  // namespace

BENCHMARK(BM_MultiPatchShapeExport_Vexa);
BENCHMARK(BM_MultiPatchShapeExport_Std);
BENCHMARK(BM_MultiPatchShapeImport_Vexa);
BENCHMARK(BM_MultiPatchShapeImport_Std);
BENCHMARK(BM_MultiPatchAttach_Vexa);
BENCHMARK(BM_MultiPatchPackedExport_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiPatchPackedExport_Std)->Unit(benchmark::kMillisecond);
