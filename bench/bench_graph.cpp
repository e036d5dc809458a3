// The planar segment graph's building blocks, from the static archives (internal classes, no
// COM). The skip list of its sweep status and event queues beside std::multiset of the same
// pointers under the same order: inserts of random keys, inserts of keys that mostly increase
// (an event queue's pattern, which the list's finger search is for), and popping the head until
// empty. Each case times only the operations named; filling and dropping the containers is not
// timed. The order and count of each result are checked once, outside the timed loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "framework/SkipList.h"

namespace {

using KOVA::SkipListIterator;

struct CompareKeys {
  int operator()(const double* a, const double* b, SkipListIterator<double>*) const { return (*a > *b) - (*a < *b); }
};
struct LessKeys {
  bool operator()(const double* a, const double* b) const { return *a < *b; }
};
using List = KOVA::SkipList<double, KOVA::SkipListStorage::Pointers, CompareKeys>;
using Peer = std::multiset<double*, LessKeys>;

constexpr size_t kBatch = 5000;  // the node batch of the graph's event queues

size_t Count(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }

// Uniform in [0, 1).
std::vector<double> RandomKeys(size_t n) {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> keys(n);
  for (double& k : keys) k = u(random);
  return keys;
}

// i + 2u: each key above the one before it seven times in eight, never more than two places
// out of order.
std::vector<double> MostlyIncreasingKeys(size_t n) {
  std::mt19937_64 random(43);
  std::uniform_real_distribution<double> u(0, 2);
  std::vector<double> keys(n);
  for (size_t i = 0; i < n; ++i) keys[i] = static_cast<double>(i) + u(random);
  return keys;
}

// The keys of one case, made once per size and kept (pointers into them are the elements).
std::vector<double>& Keys(const benchmark::State& state, bool increasing) {
  static std::vector<double> random[2] = {RandomKeys(10000), RandomKeys(100000)};
  static std::vector<double> rising[2] = {MostlyIncreasingKeys(10000), MostlyIncreasingKeys(100000)};
  const int which = Count(state) == 10000 ? 0 : 1;
  return increasing ? rising[which] : random[which];
}

// What a walk in order must give: the keys ascending.
bool InOrder(const std::vector<const double*>& walked, const std::vector<double>& keys) {
  std::vector<double> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  if (walked.size() != sorted.size()) return false;
  for (size_t i = 0; i < sorted.size(); ++i)
    if (*walked[i] != sorted[i]) return false;
  return true;
}

void Fill(List& list, std::vector<double>& keys) {
  for (double& k : keys) list.Insert(&k);
}
void Fill(Peer& set, std::vector<double>& keys) {
  for (double& k : keys) set.insert(&k);
}
std::vector<const double*> Walked(const List& list) {
  std::vector<const double*> out;
  SkipListIterator<double> it(list);
  for (const double* k = it.First(); k; k = it.Next()) out.push_back(k);
  return out;
}
std::vector<const double*> Walked(const Peer& set) { return {set.begin(), set.end()}; }

List NewList() { return List(CompareKeys{}, kBatch); }

template <class C, class Make>
void InsertLoop(benchmark::State& state, bool increasing, Make make) {
  std::vector<double>& keys = Keys(state, increasing);
  for (auto _ : state) {
    state.PauseTiming();
    {
      C container = make();
      state.ResumeTiming();
      Fill(container, keys);
      benchmark::DoNotOptimize(&container);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  C check = make();
  Fill(check, keys);
  if (!InOrder(Walked(check), keys)) state.SkipWithError("not in order");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
}

// Pops the head until the container is empty.
size_t PopAll(List& list, const double** out) {
  size_t n = 0;
  while (const double* k = list.First()) {
    out[n++] = k;
    list.RemoveCurrent();
  }
  return n;
}
size_t PopAll(Peer& set, const double** out) {
  size_t n = 0;
  while (!set.empty()) {
    out[n++] = *set.begin();
    set.erase(set.begin());
  }
  return n;
}

template <class C, class Make>
void PopLoop(benchmark::State& state, Make make) {
  std::vector<double>& keys = Keys(state, false);
  std::vector<const double*> popped(keys.size());
  size_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      C container = make();
      Fill(container, keys);
      state.ResumeTiming();
      n = PopAll(container, popped.data());
      benchmark::DoNotOptimize(popped.data());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  popped.resize(n);
  if (!InOrder(popped, keys)) state.SkipWithError("not popped in order");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
}

void BM_SkipListInsertRandom_Vexa(benchmark::State& state) { InsertLoop<List>(state, false, NewList); }
void BM_SkipListInsertRandom_Std(benchmark::State& state) { InsertLoop<Peer>(state, false, [] { return Peer(); }); }
void BM_SkipListInsertIncreasing_Vexa(benchmark::State& state) { InsertLoop<List>(state, true, NewList); }
void BM_SkipListInsertIncreasing_Std(benchmark::State& state) {
  InsertLoop<Peer>(state, true, [] { return Peer(); });
}
void BM_SkipListPopFront_Vexa(benchmark::State& state) { PopLoop<List>(state, NewList); }
void BM_SkipListPopFront_Std(benchmark::State& state) { PopLoop<Peer>(state, [] { return Peer(); }); }

BENCHMARK(BM_SkipListInsertRandom_Vexa)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkipListInsertRandom_Std)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkipListInsertIncreasing_Vexa)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkipListInsertIncreasing_Std)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkipListPopFront_Vexa)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SkipListPopFront_Std)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
