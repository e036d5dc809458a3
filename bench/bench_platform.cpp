// Costs every interface call pays in the platform layer: BSTR traffic and GUID text.
#include <benchmark/benchmark.h>

#include <string>

#include "vexa/platform/windows.h"

namespace {

// 32 characters: past the small-string buffer, so std::wstring allocates as a BSTR does.
constexpr wchar_t kText[] = L"Vexa platform layer BSTR bench32";
static_assert(sizeof(kText) / sizeof(kText[0]) == 33, "32 characters and the terminator");

constexpr GUID kGuid = {0x6B29FC40, 0xCA47, 0x1067, {0xB3, 0x1D, 0x00, 0xDD, 0x01, 0x06, 0x62, 0xDA}};

void BM_BstrAllocFree_Vexa(benchmark::State& state) {
  for (auto _ : state) {
    BSTR text = SysAllocString(kText);
    benchmark::DoNotOptimize(text);
    SysFreeString(text);
  }
}
BENCHMARK(BM_BstrAllocFree_Vexa);

void BM_BstrAllocFree_Std(benchmark::State& state) {
  for (auto _ : state) {
    std::wstring text(kText);
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BstrAllocFree_Std);

void BM_GuidToText_Vexa(benchmark::State& state) {
  OLECHAR buffer[39];
  for (auto _ : state) {
    INT written = StringFromGUID2(kGuid, buffer, 39);
    benchmark::DoNotOptimize(written);
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_GuidToText_Vexa);

}  // namespace
