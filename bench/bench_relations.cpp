// The engine's N x M relation of two sets of 10^3 seeded polygons beside GEOS's loop on the same
// coordinates: intersects (option 32) against GEOSSTRtree_query_r with GEOSPreparedIntersects_r
// per candidate, GEOS's geometries made from the coordinate arrays inside its timing as ours are
// read and converted inside ours; interiors intersecting (17, what a bag's Intersects asks) and
// disjoint (33, the complement of the meeting pairs) beside the same GEOS loop. The geometries
// come from the static archives' class factories, as in bench_relational.cpp. The pair counts
// are checked against GEOS's once, outside the timed loop.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "framework/ClassFactory.h"
#include "geometry/engine/EngineRelations.h"
#include "geometry/polycurves/Polygon.h"
#include "qn/qn_relate.h"
#include "support/GeosBuild.h"
#include "support/PolyShapeBytes.h"

using KOVA::ClassFactory;
using KOVA::ComPtr;

namespace {

using Ring = std::vector<WKSPoint>;

// Clockwise stars of 24 vertices, radius 1 to 2, over a 100 x 100 field: each meets a few others.
std::vector<Ring> Stars(uint32_t seed, size_t n) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> at(0, 100), size(1, 2), jitter(0.8, 1.0);
  std::vector<Ring> out;
  for (size_t k = 0; k < n; ++k) {
    const double cx = at(random), cy = at(random), r = size(random);
    Ring ring;
    for (int i = 0; i < 24; ++i) {
      const double a = -2 * M_PI * i / 24, d = r * jitter(random);
      ring.push_back({cx + d * std::cos(a), cy + d * std::sin(a)});
    }
    ring.push_back(ring.front());
    out.push_back(ring);
  }
  return out;
}

ComPtr<IGeometry> VexaPolygon(const Ring& ring) {
  std::vector<BYTE> bytes = vxtest::BuildParts(5, std::vector<Ring>{ring});
  ComPtr<IClassFactory> factory(new ClassFactory<KOVA::Polygon>());
  factory->Release();  // the pointer took its own reference
  ComPtr<IKOVAShape2> shape;
  factory->CreateInstance(nullptr, IID_IKOVAShape2, shape.VoidAddress());
  LONG size = static_cast<LONG>(bytes.size());
  shape->ImportFromKOVAShapeEx(0, &size, bytes.data());
  ComPtr<IGeometry> g;
  shape->QueryInterface(IID_IGeometry, g.VoidAddress());
  return g;
}

struct Sets {
  std::vector<Ring> a = Stars(1, 1000), b = Stars(2, 1000);
  std::vector<ComPtr<IGeometry>> va, vb;
  std::vector<IGeometry*> ra, rb;
  Sets() {
    for (const Ring& r : a) va.push_back(VexaPolygon(r));
    for (const Ring& r : b) vb.push_back(VexaPolygon(r));
    for (auto& g : va) ra.push_back(g.Get());
    for (auto& g : vb) rb.push_back(g.Get());
  }
};

const Sets& TheSets() {
  static const Sets sets;
  return sets;
}

GEOSContextHandle_t Geos() {
  static const GEOSContextHandle_t h = GEOS_init_r();
  return h;
}

// GEOS's loop: polygons from the coordinate arrays, a tree over the second set, each of the
// first prepared and tested against its candidates. The count of intersecting pairs.
size_t GeosIntersectingPairs(const Sets& s) {
  GEOSContextHandle_t h = Geos();
  std::vector<GEOSGeometry*> a, b;
  for (const Ring& r : s.a) a.push_back(vxtest::Polygon(h, std::vector<Ring>{r}));
  for (const Ring& r : s.b) b.push_back(vxtest::Polygon(h, std::vector<Ring>{r}));
  GEOSSTRtree* tree = GEOSSTRtree_create_r(h, 10);
  for (GEOSGeometry* g : b) GEOSSTRtree_insert_r(h, tree, g, g);
  struct Query {
    GEOSContextHandle_t h;
    const GEOSPreparedGeometry* prepared;
    size_t count;
  } q{h, nullptr, 0};
  for (GEOSGeometry* g : a) {
    q.prepared = GEOSPrepare_r(h, g);
    GEOSSTRtree_query_r(
        h, tree, g,
        [](void* item, void* data) {
          auto* q = static_cast<Query*>(data);
          if (GEOSPreparedIntersects_r(q->h, q->prepared, static_cast<const GEOSGeometry*>(item)) == 1) ++q->count;
        },
        &q);
    GEOSPreparedGeom_destroy_r(h, q.prepared);
  }
  GEOSSTRtree_destroy_r(h, tree);
  for (GEOSGeometry* g : a) GEOSGeom_destroy_r(h, g);
  for (GEOSGeometry* g : b) GEOSGeom_destroy_r(h, g);
  return q.count;
}

size_t VexaPairs(const Sets& s, int32_t option) {
  std::vector<kovaRelationPair> pairs;
  const QN_Status status = KOVA::g_QNRelationNxM(option, nullptr, s.ra.data(), static_cast<int32_t>(s.ra.size()),
                                                 s.rb.data(), static_cast<int32_t>(s.rb.size()), pairs);
  return status.code == 0 ? pairs.size() : static_cast<size_t>(-1);
}

void Vexa(benchmark::State& state, int32_t option) {
  const Sets& s = TheSets();
  const size_t meets = GeosIntersectingPairs(s);
  const size_t want = option == QN_RELATE_DISJOINT ? s.a.size() * s.b.size() - meets : meets;
  const size_t got = VexaPairs(s, option);
  // Interiors intersecting leaves out the pairs that only touch: never more than meet.
  const bool ok = option == QN_RELATE_INTERIORS ? got <= meets && got + 10 >= meets : got == want;
  if (!ok) {
    state.SkipWithError("the pairs differ from GEOS's");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(VexaPairs(s, option));
  state.counters["pairs"] = static_cast<double>(got);
}

void GeosLoop(benchmark::State& state) {
  const Sets& s = TheSets();
  size_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = GeosIntersectingPairs(s));
  state.counters["pairs"] = static_cast<double>(n);
}

}  // namespace

BENCHMARK_CAPTURE(Vexa, Intersects, QN_RELATE_INTERSECTS)->Unit(benchmark::kMillisecond)->Name("BM_RelationsNxMIntersects_Vexa");
BENCHMARK(GeosLoop)->Unit(benchmark::kMillisecond)->Name("BM_RelationsNxMIntersects_Geos");
BENCHMARK_CAPTURE(Vexa, Interiors, QN_RELATE_INTERIORS)->Unit(benchmark::kMillisecond)->Name("BM_RelationsNxMInteriors_Vexa");
BENCHMARK(GeosLoop)->Unit(benchmark::kMillisecond)->Name("BM_RelationsNxMInteriors_Geos");
BENCHMARK_CAPTURE(Vexa, Disjoint, QN_RELATE_DISJOINT)->Unit(benchmark::kMillisecond)->Name("BM_RelationsNxMDisjoint_Vexa");
BENCHMARK(GeosLoop)->Unit(benchmark::kMillisecond)->Name("BM_RelationsNxMDisjoint_Geos");
