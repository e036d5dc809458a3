// The engine's overlay and polygon union through COM (the topology engine's class, slots 6 and
// 7 of its internal interface), beside GEOS's precise set operations on the same coordinates and
// the same grid (no spatial reference: the default grid of cells 2^-19). Ours reads the shape
// buffers, runs the engine and imports the result inside its timing; GEOS's copies the
// coordinate arrays in and the result's coordinates back out inside its. Seeded star polygons
// and random walks of 10^2 ... 10^5 vertices; the union of 10^3 and 10^4 overlapping small
// polygons beside GEOSUnaryUnionPrec_r, also through a polygon's ConstructUnion over a bag; two
// unit circles (one circular arc each, no GEOS peer: curves) against their lens's closed form; 1, 2 and 8 threads. Each answer is checked once,
// outside the timed loop, against GEOS's area or length.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "BenchLibrary.h"
#include "support/PolyShapeBytes.h"
#include "vexa/bag.h"
#include "vexa/clsid.h"
#include "vexa/engine.h"
#include "vexa/envelope.h"
#include "vexa/polycurve.h"

namespace {

using bench::Check;
using bench::New;
using Flat = std::vector<double>;

constexpr double c_cell = 1.0 / 524288.0;  // the default grid's cell (2^-19)

// A clockwise ring of n vertices about (cx, cy), closed, its radius jittered by about the
// spacing of its vertices, so that two of them cross a number of times that grows with n, not
// with its square.
Flat Star(uint32_t seed, double cx, double cy, double radius, int n) {
  std::mt19937 rng(seed);
  const double jitter = std::min(0.4, 3.0 / n);
  std::uniform_real_distribution<double> r((1 - jitter) * radius, radius);
  Flat ring;
  for (int i = 0; i < n; ++i) {
    const double a = -2 * M_PI * i / n;
    const double d = r(rng);
    ring.push_back(cx + d * std::cos(a));
    ring.push_back(cy + d * std::sin(a));
  }
  ring.push_back(ring[0]);
  ring.push_back(ring[1]);
  return ring;
}

// A random walk of n vertices from left to right across the star's box, wandering up and down.
Flat Walk(uint32_t seed, double radius, int n) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> step(-1, 1);
  Flat line;
  double y = 0;
  for (int i = 0; i < n; ++i) {
    y = std::clamp(y + step(rng) * 400.0 / n + 0.02 * step(rng), -radius, radius);
    line.insert(line.end(), {-radius + 2 * radius * i / (n - 1), y});
  }
  return line;
}

ComPtr<IGeometry> Make(bool polygon, const std::vector<Flat>& parts) {
  vxtest::Form f;
  f.type = polygon ? 5 : 3;
  for (const Flat& p : parts) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    f.xy.insert(f.xy.end(), p.begin(), p.end());
  }
  std::vector<unsigned char> bytes = vxtest::Build(f);
  ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
  LONG size = static_cast<LONG>(bytes.size());
  if (!shape || FAILED(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()))) return ComPtr<IGeometry>();
  return bench::As<IGeometry>(shape);
}

double Measure(IGeometry* g) {
  double v = 0;
  ComPtr<IArea> area;
  if (SUCCEEDED(g->QueryInterface(IID_IArea, area.VoidAddress())) && area) {
    area->get_Area(&v);
    return v;
  }
  ComPtr<ICurve> curve;
  if (SUCCEEDED(g->QueryInterface(IID_ICurve, curve.VoidAddress())) && curve) curve->get_Length(&v);
  return v;
}

// GEOS's side: the coordinate arrays in, the result's coordinates out.
GEOSGeometry* GeosRing(GEOSContextHandle_t h, const Flat& xy) {
  GEOSCoordSequence* s = GEOSCoordSeq_copyFromBuffer_r(h, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0);
  return GEOSGeom_createLinearRing_r(h, s);
}
GEOSGeometry* GeosPolygon(GEOSContextHandle_t h, const Flat& xy) {
  return GEOSGeom_createPolygon_r(h, GeosRing(h, xy), nullptr, 0);
}
GEOSGeometry* GeosLine(GEOSContextHandle_t h, const Flat& xy) {
  return GEOSGeom_createLineString_r(
      h, GEOSCoordSeq_copyFromBuffer_r(h, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0));
}
// Every coordinate sequence of the result copied out, as a client's arrays.
void CopyOut(GEOSContextHandle_t h, const GEOSGeometry* g, std::vector<double>& into) {
  const int type = GEOSGeomTypeId_r(h, g);
  if (type == GEOS_POLYGON) {
    CopyOut(h, GEOSGetExteriorRing_r(h, g), into);
    for (int i = 0; i < GEOSGetNumInteriorRings_r(h, g); ++i) CopyOut(h, GEOSGetInteriorRingN_r(h, g, i), into);
    return;
  }
  if (type == GEOS_LINESTRING || type == GEOS_LINEARRING) {
    const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(h, g);
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(h, s, &n);
    const size_t at = into.size();
    into.resize(at + 2 * n);
    GEOSCoordSeq_copyToBuffer_r(h, s, into.data() + at, 0, 0);
    return;
  }
  for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i) CopyOut(h, GEOSGetGeometryN_r(h, g, i), into);
}

enum class Op { Intersection, Difference, Union };

struct Pair {
  Flat a, b;
  bool line;  // a is a polyline
};

const Pair& PairOf(int n, bool line) {
  static std::mutex lock;
  static std::map<std::pair<int, bool>, Pair> made;
  std::lock_guard<std::mutex> hold(lock);
  auto it = made.find({n, line});
  if (it != made.end()) return it->second;
  Pair p{line ? Walk(7, 100, n) : Star(7, 0, 0, 100, n), Star(8, 40, 30, 100, n), line};
  return made.emplace(std::make_pair(n, line), std::move(p)).first->second;
}

GEOSGeometry* GeosRun(GEOSContextHandle_t h, Op op, const GEOSGeometry* a, const GEOSGeometry* b) {
  switch (op) {
    case Op::Intersection: return GEOSIntersectionPrec_r(h, a, b, c_cell);
    case Op::Difference: return GEOSDifferencePrec_r(h, a, b, c_cell);
    case Op::Union: return GEOSUnionPrec_r(h, a, b, c_cell);
  }
  return nullptr;
}

double GeosAnswer(Op op, const Pair& p) {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* a = p.line ? GeosLine(h, p.a) : GeosPolygon(h, p.a);
  GEOSGeometry* b = GeosPolygon(h, p.b);
  GEOSGeometry* r = GeosRun(h, op, a, b);
  double v = 0;
  if (r) p.line ? GEOSLength_r(h, r, &v) : GEOSArea_r(h, r, &v);
  for (GEOSGeometry* g : {a, b, r})
    if (g) GEOSGeom_destroy_r(h, g);
  GEOS_finish_r(h);
  return v;
}

HRESULT VexaRun(ITopologyEngineOperations* roads, Op op, IGeometry* a, IGeometry* b, ComPtr<IGeometry>& out) {
  if (op == Op::Union) {
    out = New<IGeometry>(CLSID_Polygon);
    IGeometry* inputs[] = {a, b};
    return roads->UnionPolygons(VARIANT_FALSE, out.Get(), 2, inputs, IID_ITopologicalOperator);
  }
  return roads->Overlay(op == Op::Intersection ? 17 : 49, a, b, kovaGeometryNoDimension, IID_ITopologicalOperator,
                        out.Address());
}

void Vexa(benchmark::State& state, Op op, bool line) {
  const Pair& p = PairOf(static_cast<int>(state.range(0)), line);
  ComPtr<ITopologyEngineOperations> roads = New<ITopologyEngineOperations>(CLSID_TopologyEngine);
  ComPtr<IGeometry> a = Make(!line, {p.a}), b = Make(true, {p.b});
  if (!Check(state, roads && a && b, "inputs")) return;
  ComPtr<IGeometry> out;
  if (!Check(state, VexaRun(roads.Get(), op, a.Get(), b.Get(), out) == S_OK, "run")) return;
  const double expected = GeosAnswer(op, p), got = Measure(out.Get());
  if (!Check(state, std::fabs(got - expected) <= 1e-6 * std::max(1.0, expected), "answer beside GEOS")) return;
  for (auto _ : state) {
    ComPtr<IGeometry> result;
    benchmark::DoNotOptimize(VexaRun(roads.Get(), op, a.Get(), b.Get(), result));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Geos(benchmark::State& state, Op op, bool line) {
  const Pair& p = PairOf(static_cast<int>(state.range(0)), line);
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<double> coordinates;
  for (auto _ : state) {
    GEOSGeometry* a = line ? GeosLine(h, p.a) : GeosPolygon(h, p.a);
    GEOSGeometry* b = GeosPolygon(h, p.b);
    GEOSGeometry* r = GeosRun(h, op, a, b);
    coordinates.clear();
    if (r) CopyOut(h, r, coordinates);
    benchmark::DoNotOptimize(coordinates.data());
    for (GEOSGeometry* g : {a, b, r})
      if (g) GEOSGeom_destroy_r(h, g);
  }
  GEOS_finish_r(h);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- curved inputs: two unit circles one radius apart, each one circular arc --------------

ComPtr<IGeometry> Circle(double x) {
  ComPtr<IGeometry> polygon = New<IGeometry>(CLSID_Polygon);
  ComPtr<IPoint> centre = New<IPoint>(CLSID_Point);
  ComPtr<ISegmentCollection> segments = bench::As<ISegmentCollection>(polygon);
  if (!centre || !segments) return ComPtr<IGeometry>();
  centre->PutCoords(x, 0);
  if (FAILED(segments->SetCircle(centre.Get(), 1.0))) return ComPtr<IGeometry>();
  return polygon;
}

void VexaCircles(benchmark::State& state, Op op) {
  ComPtr<ITopologyEngineOperations> roads = New<ITopologyEngineOperations>(CLSID_TopologyEngine);
  ComPtr<IGeometry> a = Circle(0), b = Circle(1);
  if (!Check(state, roads && a && b, "inputs")) return;
  ComPtr<IGeometry> out;
  if (!Check(state, VexaRun(roads.Get(), op, a.Get(), b.Get(), out) == S_OK, "run")) return;
  const double lens = 2 * M_PI / 3 - std::sqrt(3.0) / 2;  // two unit circles, centres 1 apart
  const double expected = op == Op::Intersection ? lens : op == Op::Difference ? M_PI - lens : 2 * M_PI - lens;
  if (!Check(state, std::fabs(Measure(out.Get()) - expected) <= 1e-9 * expected, "the lens's closed form")) return;
  for (auto _ : state) {
    ComPtr<IGeometry> result;
    benchmark::DoNotOptimize(VexaRun(roads.Get(), op, a.Get(), b.Get(), result));
  }
}

// ---- the union of many small overlapping polygons ------------------------------------------

// count stars of 12 vertices on a square lattice, each overlapping its neighbours.
const std::vector<Flat>& Many(int count) {
  static std::mutex lock;
  static std::map<int, std::vector<Flat>> made;
  std::lock_guard<std::mutex> hold(lock);
  auto it = made.find(count);
  if (it != made.end()) return it->second;
  std::vector<Flat> stars;
  const int side = static_cast<int>(std::ceil(std::sqrt(count)));
  for (int i = 0; i < count; ++i)
    stars.push_back(Star(static_cast<uint32_t>(i), 10.0 * (i % side), 10.0 * (i / side), 7.5, 12));
  return made.emplace(count, std::move(stars)).first->second;
}

GEOSGeometry* GeosMany(GEOSContextHandle_t h, const std::vector<Flat>& stars) {
  std::vector<GEOSGeometry*> parts;
  for (const Flat& s : stars) parts.push_back(GeosPolygon(h, s));
  return GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, parts.data(), static_cast<unsigned>(parts.size()));
}

// The area of GEOS's union of the stars on the same grid, the reference of both unions.
double GeosUnionArea(const std::vector<Flat>& stars) {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* all = GeosMany(h, stars);
  GEOSGeometry* expected = GEOSUnaryUnionPrec_r(h, all, c_cell);
  double area = 0;
  if (expected) GEOSArea_r(h, expected, &area);
  if (expected) GEOSGeom_destroy_r(h, expected);
  GEOSGeom_destroy_r(h, all);
  GEOS_finish_r(h);
  return area;
}

void VexaMany(benchmark::State& state) {
  const std::vector<Flat>& stars = Many(static_cast<int>(state.range(0)));
  ComPtr<ITopologyEngineOperations> roads = New<ITopologyEngineOperations>(CLSID_TopologyEngine);
  std::vector<ComPtr<IGeometry>> held;
  std::vector<IGeometry*> inputs;
  for (const Flat& s : stars) {
    held.push_back(Make(true, {s}));
    inputs.push_back(held.back().Get());
  }
  auto run = [&](ComPtr<IGeometry>& out) {
    out = New<IGeometry>(CLSID_Polygon);
    return roads->UnionPolygons(VARIANT_FALSE, out.Get(), static_cast<LONG>(inputs.size()), inputs.data(),
                                IID_ITopologicalOperator);
  };
  ComPtr<IGeometry> out;
  if (!Check(state, roads && run(out) == S_OK, "run")) return;
  const double area = GeosUnionArea(stars);
  if (!Check(state, std::fabs(Measure(out.Get()) - area) <= 1e-6 * area, "answer beside GEOS")) return;
  for (auto _ : state) {
    ComPtr<IGeometry> result;
    benchmark::DoNotOptimize(run(result));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same union as a client asks for it: a polygon's own ConstructUnion over a bag of the
// stars (the pair table's road to the engine's cascaded union).
void VexaConstructUnion(benchmark::State& state) {
  const std::vector<Flat>& stars = Many(static_cast<int>(state.range(0)));
  ComPtr<IGeometryCollection> bag = New<IGeometryCollection>(CLSID_GeometryBag);
  if (!Check(state, bool(bag), "bag")) return;
  for (const Flat& s : stars) bag->AddGeometry(Make(true, {s}).Get(), nullptr, nullptr);
  ComPtr<IEnumGeometry> members;
  if (!Check(state, bag.As(&members) == S_OK, "bag's enumerator")) return;
  auto run = [&](ComPtr<IGeometry>& out) {
    out = New<IGeometry>(CLSID_Polygon);
    ComPtr<ITopologicalOperator> target;
    if (!out || FAILED(out.As(&target))) return E_FAIL;
    members->Reset();
    return target->ConstructUnion(members.Get());
  };
  ComPtr<IGeometry> out;
  if (!Check(state, run(out) == S_OK, "run")) return;
  const double area = GeosUnionArea(stars);
  if (!Check(state, std::fabs(Measure(out.Get()) - area) <= 1e-6 * area, "answer beside GEOS")) return;
  for (auto _ : state) {
    ComPtr<IGeometry> result;
    benchmark::DoNotOptimize(run(result));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void GeosManyUnion(benchmark::State& state) {
  const std::vector<Flat>& stars = Many(static_cast<int>(state.range(0)));
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<double> coordinates;
  for (auto _ : state) {
    GEOSGeometry* all = GeosMany(h, stars);
    GEOSGeometry* r = GEOSUnaryUnionPrec_r(h, all, c_cell);
    coordinates.clear();
    if (r) CopyOut(h, r, coordinates);
    benchmark::DoNotOptimize(coordinates.data());
    GEOSGeom_destroy_r(h, all);
    if (r) GEOSGeom_destroy_r(h, r);
  }
  GEOS_finish_r(h);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {100, 1000, 10000, 100000}) b->Arg(n);
  b->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1)->Threads(2)->Threads(8);
}

}  // namespace

// clang-format off
BENCHMARK_CAPTURE(Vexa, PolygonIntersection, Op::Intersection, false)->Apply(Sizes)->Name("BM_OverlayPolygonIntersection_Vexa");
BENCHMARK_CAPTURE(Geos, PolygonIntersection, Op::Intersection, false)->Apply(Sizes)->Name("BM_OverlayPolygonIntersection_Geos");
BENCHMARK_CAPTURE(Vexa, PolygonDifference, Op::Difference, false)->Apply(Sizes)->Name("BM_OverlayPolygonDifference_Vexa");
BENCHMARK_CAPTURE(Geos, PolygonDifference, Op::Difference, false)->Apply(Sizes)->Name("BM_OverlayPolygonDifference_Geos");
BENCHMARK_CAPTURE(Vexa, PolygonUnion, Op::Union, false)->Apply(Sizes)->Name("BM_OverlayPolygonUnion_Vexa");
BENCHMARK_CAPTURE(Geos, PolygonUnion, Op::Union, false)->Apply(Sizes)->Name("BM_OverlayPolygonUnion_Geos");
BENCHMARK_CAPTURE(Vexa, LineIntersection, Op::Intersection, true)->Apply(Sizes)->Name("BM_OverlayLineIntersection_Vexa");
BENCHMARK_CAPTURE(Geos, LineIntersection, Op::Intersection, true)->Apply(Sizes)->Name("BM_OverlayLineIntersection_Geos");
BENCHMARK_CAPTURE(Vexa, LineDifference, Op::Difference, true)->Apply(Sizes)->Name("BM_OverlayLineDifference_Vexa");
BENCHMARK_CAPTURE(Geos, LineDifference, Op::Difference, true)->Apply(Sizes)->Name("BM_OverlayLineDifference_Geos");
BENCHMARK_CAPTURE(VexaCircles, Intersection, Op::Intersection)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1)->Threads(2)->Threads(8)->Name("BM_OverlayCirclesIntersection_Vexa");
BENCHMARK_CAPTURE(VexaCircles, Difference, Op::Difference)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1)->Threads(2)->Threads(8)->Name("BM_OverlayCirclesDifference_Vexa");
BENCHMARK_CAPTURE(VexaCircles, Union, Op::Union)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(1)->Threads(2)->Threads(8)->Name("BM_OverlayCirclesUnion_Vexa");
BENCHMARK(VexaMany)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(1)->Threads(2)->Threads(8)->Name("BM_UnionMany_Vexa");
BENCHMARK(VexaConstructUnion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Name("BM_ConstructUnionMany_Vexa");
BENCHMARK(GeosManyUnion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(1)->Threads(2)->Threads(8)->Name("BM_UnionMany_Geos");
// clang-format on
