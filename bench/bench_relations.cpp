// The N x M relation of two geometry bags of 10^3 seeded polygons each, through COM (the bag's
// RelationEx, one engine evaluation of all pairs), beside GEOS's loop on the same coordinates:
// intersects against GEOSSTRtree_query_r with GEOSPreparedIntersects_r per candidate, GEOS's
// geometries made from the coordinate arrays inside its timing as ours are read and converted
// inside ours; interiors intersecting (what a bag's Intersects asks) and disjoint (the
// complement of the meeting pairs) beside the same GEOS loop. The pair counts are checked
// against GEOS's once, outside the timed loop.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchLibrary.h"
#include "support/GeosBuild.h"
#include "support/PolyShapeBytes.h"
#include "vexa/bag.h"
#include "vexa/clsid.h"
#include "vexa/environment.h"
#include "vexa/polycurve.h"

namespace {

using bench::New;

// The relation values of RelationEx the cases ask.
constexpr LONG c_Disjoint = 0, c_Intersects = 1, c_Interiors = 2;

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
  ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polygon);
  LONG size = static_cast<LONG>(bytes.size());
  if (!shape || FAILED(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()))) return ComPtr<IGeometry>();
  return bench::As<IGeometry>(shape);
}

ComPtr<IGeometryBag> VexaBag(const std::vector<Ring>& rings) {
  ComPtr<IGeometryCollection> bag = New<IGeometryCollection>(CLSID_GeometryBag);
  if (!bag) return ComPtr<IGeometryBag>();
  for (const Ring& r : rings) bag->AddGeometry(VexaPolygon(r).Get(), nullptr, nullptr);
  return bench::As<IGeometryBag>(bag);
}

struct Sets {
  std::vector<Ring> a = Stars(1, 1000), b = Stars(2, 1000);
  ComPtr<IGeometryBag> bagA = VexaBag(a), bagB = VexaBag(b);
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

size_t VexaPairs(const Sets& s, LONG relation) {
  const ComPtr<IRelationalOperatorNxM> nxm = bench::As<IRelationalOperatorNxM>(s.bagA);
  ComPtr<IRelationResult> result;
  LONG n = 0;
  if (!nxm || FAILED(nxm->RelationEx(s.bagB.Get(), static_cast<kovaSpatialRelationEnum>(relation), result.Address())) ||
      FAILED(result->get_RelationElementCount(&n)))
    return static_cast<size_t>(-1);
  return static_cast<size_t>(n);
}

void Vexa(benchmark::State& state, LONG option) {
  const Sets& s = TheSets();
  const size_t meets = GeosIntersectingPairs(s);
  const size_t want = option == c_Disjoint ? s.a.size() * s.b.size() - meets : meets;
  const size_t got = VexaPairs(s, option);
  // Interiors intersecting leaves out the pairs that only touch: never more than meet.
  const bool ok = option == c_Interiors ? got <= meets && got + 10 >= meets : got == want;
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

BENCHMARK_CAPTURE(Vexa, Intersects, c_Intersects)->Unit(benchmark::kMillisecond)->Name("BM_RelationsNxMIntersects_Vexa");
BENCHMARK(GeosLoop)->Unit(benchmark::kMillisecond)->Name("BM_RelationsNxMIntersects_Geos");
BENCHMARK_CAPTURE(Vexa, Interiors, c_Interiors)->Unit(benchmark::kMillisecond)->Name("BM_RelationsNxMInteriors_Vexa");
BENCHMARK(GeosLoop)->Unit(benchmark::kMillisecond)->Name("BM_RelationsNxMInteriors_Geos");
BENCHMARK_CAPTURE(Vexa, Disjoint, c_Disjoint)->Unit(benchmark::kMillisecond)->Name("BM_RelationsNxMDisjoint_Vexa");
BENCHMARK(GeosLoop)->Unit(benchmark::kMillisecond)->Name("BM_RelationsNxMDisjoint_Geos");
