// Box queries of the spatial index's grid over 10^4 segment records beside GEOS's STR tree on
// the same boxes. Both answer exactly the items whose envelopes meet the query box: the grid
// lists the items of the covered cells and filters them by envelope, the tree walks to its
// leaves by envelope. Index and query boxes are made before timing; the builds are their own
// pair. The segment-record source has no COM road, so the index is called from the archive.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/segments/Line.h"

namespace {

constexpr int c_Items = 10000;
constexpr int c_Queries = 1000;
constexpr double c_Side = 1000.0;

struct Input {
  std::vector<WKSEnvelope> segmentBoxes;
  std::vector<KOVA::SegmentIndex2> records;
  std::vector<WKSEnvelope> queries;
  WKSEnvelope extent{};
  Input() {
    std::mt19937_64 random(20261228);
    std::uniform_real_distribution<double> at(0.0, c_Side), angle(0.0, 6.283185307179586), length(0.5, 15.0),
        side(2.0, 40.0);
    extent = {1e300, 1e300, -1e300, -1e300};
    for (int i = 0; i < c_Items; ++i) {
      const double x = at(random), y = at(random), a = angle(random), l = length(random);
      const WKSPoint from{x, y}, to{x + l * std::cos(a), y + l * std::sin(a)};
      auto* line = new KOVA::Line(from, to, nullptr);
      records.push_back({i, 0, 0, static_cast<ISegment*>(line)});
      WKSEnvelope b{};
      line->QueryWKSEnvelope(&b);
      segmentBoxes.push_back(b);
      extent = {std::min(extent.XMin, b.XMin), std::min(extent.YMin, b.YMin), std::max(extent.XMax, b.XMax),
                std::max(extent.YMax, b.YMax)};
    }
    for (int i = 0; i < c_Queries; ++i) {
      const double x = at(random), y = at(random), s = side(random);
      queries.push_back({x, y, x + s, y + 0.5 * s});
    }
  }
  ~Input() {
    for (auto& r : records) r.segment->Release();
  }
};

Input& TheInput() {
  static Input* input = new Input;  // kept: the lines must outlive every case
  return *input;
}

KOVA::SpatialIndexMgr* BuiltGrid(Input& in) {
  auto* index = new KOVA::SpatialIndexMgr(in.records, 0.0, in.extent);
  index->BuildGridIndex();
  return index;
}

size_t GridQueries(KOVA::SpatialIndexMgr& index, const Input& in, std::vector<KOVA::SegmentIndex2*>& out) {
  size_t found = 0;
  for (const WKSEnvelope& q : in.queries) {
    out.clear();
    index.Query(q, out);
    found += out.size();
  }
  return found;
}

struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSSTRtree* tree = nullptr;
  std::vector<GEOSGeometry*> items, queries;
  std::vector<int> numbers;
  explicit Geos(const Input& in) {
    numbers.resize(in.segmentBoxes.size());
    for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<int>(i);
    for (const WKSEnvelope& b : in.segmentBoxes) items.push_back(GEOSGeom_createRectangle_r(h, b.XMin, b.YMin, b.XMax, b.YMax));
    for (const WKSEnvelope& q : in.queries) queries.push_back(GEOSGeom_createRectangle_r(h, q.XMin, q.YMin, q.XMax, q.YMax));
  }
  ~Geos() {
    if (tree) GEOSSTRtree_destroy_r(h, tree);
    for (GEOSGeometry* g : items) GEOSGeom_destroy_r(h, g);
    for (GEOSGeometry* g : queries) GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
  }
  // The tree is built by its first query, which is made here with an empty box.
  void Build() {
    if (tree) GEOSSTRtree_destroy_r(h, tree);
    tree = GEOSSTRtree_create_r(h, 10);
    for (size_t i = 0; i < items.size(); ++i) GEOSSTRtree_insert_r(h, tree, items[i], &numbers[i]);
    GEOSGeometry* probe = GEOSGeom_createRectangle_r(h, -1, -1, -1, -1);
    GEOSSTRtree_query_r(h, tree, probe, [](void*, void*) {}, nullptr);
    GEOSGeom_destroy_r(h, probe);
  }
  size_t Queries(std::vector<int*>& out) {
    size_t found = 0;
    for (GEOSGeometry* q : queries) {
      out.clear();
      GEOSSTRtree_query_r(h, tree, q, [](void* item, void* user) { static_cast<std::vector<int*>*>(user)->push_back(static_cast<int*>(item)); }, &out);
      found += out.size();
    }
    return found;
  }
};

// The exact answer, by a pass over every envelope.
size_t ExpectedCount(const Input& in) {
  size_t n = 0;
  for (const WKSEnvelope& q : in.queries)
    for (const WKSEnvelope& b : in.segmentBoxes)
      if (b.XMin <= q.XMax && q.XMin <= b.XMax && b.YMin <= q.YMax && q.YMin <= b.YMax) ++n;
  return n;
}

void BM_GridBoxQuery_Vexa(benchmark::State& state) {
  Input& in = TheInput();
  KOVA::SpatialIndexMgr* index = BuiltGrid(in);
  std::vector<KOVA::SegmentIndex2*> out;
  out.reserve(1024);
  size_t found = 0;
  for (auto _ : state) benchmark::DoNotOptimize(found = GridQueries(*index, in, out));
  if (found != ExpectedCount(in)) state.SkipWithError("the grid's answers differ from the envelopes'");
  state.counters["found"] = static_cast<double>(found);
  index->Release();
}
BENCHMARK(BM_GridBoxQuery_Vexa);

void BM_GridBoxQuery_Geos(benchmark::State& state) {
  Input& in = TheInput();
  Geos geos(in);
  geos.Build();
  std::vector<int*> out;
  out.reserve(1024);
  size_t found = 0;
  for (auto _ : state) benchmark::DoNotOptimize(found = geos.Queries(out));
  if (found != ExpectedCount(in)) state.SkipWithError("the tree's answers differ from the envelopes'");
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_GridBoxQuery_Geos);

// Building from the records (whose segment envelopes the grid reads) against inserting the same
// envelopes as prepared rectangles into the tree and building it.
void BM_GridBuild_Vexa(benchmark::State& state) {
  Input& in = TheInput();
  for (auto _ : state) {
    KOVA::SpatialIndexMgr* index = BuiltGrid(in);
    benchmark::DoNotOptimize(index->m_cellRecords.data());
    index->Release();
  }
}
BENCHMARK(BM_GridBuild_Vexa);

void BM_GridBuild_Geos(benchmark::State& state) {
  Input& in = TheInput();
  Geos geos(in);
  for (auto _ : state) {
    geos.Build();
    benchmark::DoNotOptimize(geos.tree);
  }
}
BENCHMARK(BM_GridBuild_Geos);

}  // namespace
