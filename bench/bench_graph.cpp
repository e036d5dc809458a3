// The planar segment graph's building blocks, from the static archives (internal classes, no
// COM), and the graph itself through COM beside GEOS's noding (at the end). The skip list of its sweep status and event queues beside std::multiset of the same
// pointers under the same order: inserts of random keys, inserts of keys that mostly increase
// (an event queue's pattern, which the list's finger search is for), and popping the head until
// empty. Each case times only the operations named; filling and dropping the containers is not
// timed. The order and count of each result are checked once, outside the timed loop.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "BenchLibrary.h"
#include "framework/SkipList.h"
#include "geometry/graph/SegmentGraphCom.h"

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

// ---- Loading and planarizing linework, beside GEOS's noding of the same lines ----------------
// Each case's linework is a shape-mode polyline (one part per line), made before the timing and
// handed to ISegmentGraph::Load through a bag's enumeration, which empties the graph, loads,
// planarizes and joins the y-monotone pieces. GEOS nodes the same lines (GEOSNode_r on a
// multilinestring, the result freed inside the timing as the graph frees its last build). Once,
// outside the timing, the same load through the library's own class gives as many edges as
// GEOS's noded lines have segments.
namespace graphbench {

using Lines = std::vector<std::vector<WKSPoint>>;

// n segments of length up to about 14 at random places in a square that holds 10^4 of them
// per 1000 x 1000, so that every size has the same density of crossings.
Lines RandomSegments(size_t n) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> place(0, 10 * std::sqrt(static_cast<double>(n))), step(-10, 10);
  Lines lines(n);
  for (auto& l : lines) {
    const WKSPoint a{place(random), place(random)};
    l = {a, {a.X + step(random), a.Y + step(random)}};
  }
  return lines;
}

// One closed ring of n vertices going twice round a circle on two wavy radii, so that it
// crosses itself where the waves meet.
Lines SelfCrossingRing(size_t n) {
  std::vector<WKSPoint> ring(n + 1);
  const double pi = 3.14159265358979323846;
  for (size_t i = 0; i < n; ++i) {
    const double t = 4 * pi * static_cast<double>(i) / static_cast<double>(n);
    const double r = 1000 + 50 * (i < n / 2 ? std::sin(20 * t) : std::cos(20 * t));
    ring[i] = {r * std::cos(t), r * std::sin(t)};
  }
  ring[n] = ring[0];
  return {ring};
}

// m horizontal and m vertical lines across one square: m * m crossings.
Lines StripeGrid(size_t m) {
  Lines lines;
  for (size_t i = 0; i < m; ++i) {
    const double at = static_cast<double>(i) + 0.5;
    lines.push_back({{0, at}, {static_cast<double>(m), at}});
    lines.push_back({{at, 0}, {at, static_cast<double>(m)}});
  }
  return lines;
}

bench::Bytes ShapeOf(const Lines& lines) {
  size_t points = 0;
  for (const auto& l : lines) points += l.size();
  bench::Bytes b(44 + 4 * lines.size() + 16 * points);
  BYTE* p = b.data();
  auto put = [&](const void* v, size_t bytes) {
    std::memcpy(p, v, bytes);
    p += bytes;
  };
  double box[4] = {1e300, 1e300, -1e300, -1e300};
  for (const auto& l : lines)
    for (const WKSPoint& q : l) {
      box[0] = std::min(box[0], q.X), box[1] = std::min(box[1], q.Y);
      box[2] = std::max(box[2], q.X), box[3] = std::max(box[3], q.Y);
    }
  const uint32_t type = 3;
  const int32_t counts[2] = {static_cast<int32_t>(lines.size()), static_cast<int32_t>(points)};
  put(&type, 4);
  put(box, 32);
  put(counts, 8);
  int32_t start = 0;
  for (const auto& l : lines) {
    put(&start, 4);
    start += static_cast<int32_t>(l.size());
  }
  for (const auto& l : lines) put(l.data(), 16 * l.size());
  return b;
}

ComPtr<IEnumGeometry> InputsOf(const Lines& lines) {
  ComPtr<IKOVAShape2> s = bench::New<IKOVAShape2>(CLSID_Polyline);
  bench::Bytes bytes = ShapeOf(lines);
  LONG size = static_cast<LONG>(bytes.size());
  if (!s || FAILED(s->ImportFromKOVAShapeEx(0, &size, bytes.data()))) return {};
  ComPtr<IGeometryCollection> bag = bench::New<IGeometryCollection>(CLSID_GeometryBag);
  ComPtr<IGeometry> g = bench::As<IGeometry>(s);
  if (!bag || !g || FAILED(bag->AddGeometry(g.Get(), nullptr, nullptr))) return {};
  return bench::As<IEnumGeometry>(bag);
}

GEOSGeometry* GeosLines(GEOSContextHandle_t h, const Lines& lines) {
  std::vector<GEOSGeometry*> parts;
  for (const auto& l : lines) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(l.size()), 2);
    for (unsigned i = 0; i < l.size(); ++i) GEOSCoordSeq_setXY_r(h, s, i, l[i].X, l[i].Y);
    parts.push_back(GEOSGeom_createLineString_r(h, s));
  }
  return GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(), static_cast<unsigned>(parts.size()));
}

// The segments of GEOS's noded linework.
size_t GeosNodedSegments(GEOSContextHandle_t h, const GEOSGeometry* noded) {
  size_t segments = 0;
  for (int i = 0, n = GEOSGetNumGeometries_r(h, noded); i < n; ++i) {
    unsigned points = 0;
    GEOSCoordSeq_getSize_r(h, GEOSGeom_getCoordSeq_r(h, GEOSGetGeometryN_r(h, noded, i)), &points);
    if (points > 1) segments += points - 1;
  }
  return segments;
}

const Lines& Case(int which, size_t n) {
  static std::map<std::pair<int, size_t>, Lines> made;
  auto& l = made[{which, n}];
  if (l.empty()) l = which == 0 ? RandomSegments(n) : which == 1 ? SelfCrossingRing(n) : StripeGrid(n);
  return l;
}

void LoadLoop(benchmark::State& state, int which) {
  const size_t n = static_cast<size_t>(state.range(0));
  const Lines& lines = Case(which, n);
  ComPtr<IEnumGeometry> inputs = InputsOf(lines);
  ComPtr<ISegmentGraph> graph = bench::New<ISegmentGraph>(CLSID_SegmentGraph);
  if (!bench::Check(state, inputs && graph && graph->Load(inputs.Get(), VARIANT_FALSE, VARIANT_FALSE) == S_OK,
                    "the graph does not load"))
    return;
  {
    // The edge count, once, through the library's own class, beside GEOS's noding.
    KOVA::SegmentGraphCom own(nullptr);
    const bool loaded = own.Load(inputs.Get(), VARIANT_FALSE, VARIANT_FALSE) == S_OK;
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSGeometry* g = GeosLines(h, lines);
    GEOSGeometry* noded = GEOSNode_r(h, g);
    const size_t expected = noded ? GeosNodedSegments(h, noded) : 0;
    if (noded) GEOSGeom_destroy_r(h, noded);
    GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
    state.counters["edges"] = static_cast<double>(own.Graph().EdgeCount());
    if (!bench::Check(state, loaded && own.Graph().EdgeCount() == expected, "other edges than GEOS's noding"))
      return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(graph->Load(inputs.Get(), VARIANT_FALSE, VARIANT_FALSE));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void NodeLoop(benchmark::State& state, int which) {
  const size_t n = static_cast<size_t>(state.range(0));
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* g = GeosLines(h, Case(which, n));
  for (auto _ : state) {
    GEOSGeometry* noded = GEOSNode_r(h, g);
    benchmark::DoNotOptimize(noded);
    GEOSGeom_destroy_r(h, noded);
  }
  GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

}  // namespace graphbench

void BM_GraphLoadRandomSegments_Vexa(benchmark::State& state) { graphbench::LoadLoop(state, 0); }
void BM_GraphLoadRandomSegments_Geos(benchmark::State& state) { graphbench::NodeLoop(state, 0); }
void BM_GraphLoadSelfCrossingRing_Vexa(benchmark::State& state) { graphbench::LoadLoop(state, 1); }
void BM_GraphLoadSelfCrossingRing_Geos(benchmark::State& state) { graphbench::NodeLoop(state, 1); }
void BM_GraphLoadStripeGrid_Vexa(benchmark::State& state) { graphbench::LoadLoop(state, 2); }
void BM_GraphLoadStripeGrid_Geos(benchmark::State& state) { graphbench::NodeLoop(state, 2); }

BENCHMARK(BM_GraphLoadRandomSegments_Vexa)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphLoadRandomSegments_Geos)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphLoadSelfCrossingRing_Vexa)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphLoadSelfCrossingRing_Geos)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphLoadStripeGrid_Vexa)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphLoadStripeGrid_Geos)->Arg(100)->Unit(benchmark::kMillisecond);
