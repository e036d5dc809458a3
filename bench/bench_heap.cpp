// The process-wide block heap that segment objects come from, against operator new and delete
// of the same size, on one thread and on eight. An internal building block: it is called from
// the static archives, not through COM.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "obcore/obheapalloc.h"

namespace {

constexpr size_t kObjectBytes = 128;  // about the size of a segment object
constexpr size_t kBatch = 64;

struct Pooled : ObHeapAllocated<Pooled, 65536, 2048> {
  unsigned char bytes[kObjectBytes];
};
struct Plain {
  unsigned char bytes[kObjectBytes];
};
static_assert(sizeof(Pooled) == sizeof(Plain));

// One object made and released per iteration.
template <class T>
void MakeRelease(benchmark::State& state) {
  for (auto _ : state) {
    T* object = new T;
    benchmark::DoNotOptimize(object);
    delete object;
  }
}

// A batch alive at once, released in the order made.
template <class T>
void MakeReleaseBatch(benchmark::State& state) {
  T* objects[kBatch];
  for (auto _ : state) {
    for (T*& object : objects) {
      object = new T;
      benchmark::DoNotOptimize(object);
    }
    for (T* object : objects) delete object;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBatch));
}

void BM_HeapMakeRelease_Vexa(benchmark::State& state) { MakeRelease<Pooled>(state); }
void BM_HeapMakeRelease_Std(benchmark::State& state) { MakeRelease<Plain>(state); }
void BM_HeapMakeReleaseBatch_Vexa(benchmark::State& state) { MakeReleaseBatch<Pooled>(state); }
void BM_HeapMakeReleaseBatch_Std(benchmark::State& state) { MakeReleaseBatch<Plain>(state); }

BENCHMARK(BM_HeapMakeRelease_Vexa)->Threads(1)->Threads(8);
BENCHMARK(BM_HeapMakeRelease_Std)->Threads(1)->Threads(8);
BENCHMARK(BM_HeapMakeReleaseBatch_Vexa)->Threads(1)->Threads(8);
BENCHMARK(BM_HeapMakeReleaseBatch_Std)->Threads(1)->Threads(8);

}  // namespace
