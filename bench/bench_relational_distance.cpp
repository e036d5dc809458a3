// Distances and multipoint containment through the pair table's entries (the distance and
// relational dispatchers, called from the static archives on geometries made by the archives'
// class factories) beside GEOS on the same input: the distance of two polylines of 10^4
// segments against GEOSDistanceIndexed_r, and a 10^3-point multipoint in a 10^4-vertex polygon
// against GEOSPreparedContains_r. Our polygon's index and GEOS's prepared polygon are built
// before the timed loops; the answers are checked against GEOS's outside them.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "framework/ClassFactory.h"
#include "geometry/core/Multipoint.h"
#include "geometry/operators/DistanceDispatch.h"
#include "geometry/operators/RelationalDispatch.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "support/PolyShapeBytes.h"

using KOVA::ClassFactory;
using KOVA::ComPtr;

namespace {

using Ring = std::vector<WKSPoint>;

template <class T, class I>
ComPtr<I> Make() {
  ComPtr<IClassFactory> factory(new ClassFactory<T>());
  factory->Release();  // the pointer took its own reference
  ComPtr<I> object;
  factory->CreateInstance(nullptr, VX_IID_OF(I), object.VoidAddress());
  return object;
}


template <class T>
ComPtr<IGeometry> Poly(int32_t type, const std::vector<Ring>& parts) {
  ComPtr<IKOVAShape2> shape = Make<T, IKOVAShape2>();
  std::vector<BYTE> bytes = vxtest::BuildParts(static_cast<uint32_t>(type), parts);
  LONG size = static_cast<LONG>(bytes.size());
  shape->ImportFromKOVAShapeEx(0, &size, bytes.data());
  ComPtr<IGeometry> g;
  shape->QueryInterface(IID_IGeometry, g.VoidAddress());
  return g;
}

// A wandering line of n segments: a random walk drifting along X from x0.
Ring Walk(std::mt19937& random, double x0, double y0, int n) {
  std::uniform_real_distribution<double> step(-1, 1);
  Ring ring{{x0, y0}};
  for (int i = 0; i < n; ++i) ring.push_back({ring.back().X + 0.5 + step(random), ring.back().Y + step(random)});
  return ring;
}

// A wavy star of n vertices about the origin, clockwise.
Ring Star(std::mt19937& random, double r, int n) {
  std::uniform_real_distribution<double> jitter(0.97, 1.03);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = -2 * M_PI * i / n;
    const double radius = r * (1 + 0.2 * std::sin(37.0 * a)) * jitter(random);
    ring.push_back({radius * std::cos(a), radius * std::sin(a)});
  }
  ring.push_back(ring.front());
  return ring;
}

struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<GEOSGeometry*> owned;
  ~Geos() {
    for (GEOSGeometry* g : owned) GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
  }
  GEOSCoordSequence* Sequence(const Ring& r) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.size()), 2);
    for (size_t i = 0; i < r.size(); ++i) GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(i), r[i].X, r[i].Y);
    return s;
  }
  GEOSGeometry* Keep(GEOSGeometry* g) {
    owned.push_back(g);
    return g;
  }
};

// ---- two polylines of 10^4 segments, side by side a few units apart ----

struct LinesInput {
  Ring a, b;
};

const LinesInput& Lines() {
  static const LinesInput input = [] {
    std::mt19937 random(42042);
    LinesInput in;
    in.a = Walk(random, 0, 0, 10000);
    in.b = Walk(random, 0, 400, 10000);
    return in;
  }();
  return input;
}

double GeosLinesDistance(Geos& g, GEOSGeometry** a, GEOSGeometry** b) {
  *a = g.Keep(GEOSGeom_createLineString_r(g.h, g.Sequence(Lines().a)));
  *b = g.Keep(GEOSGeom_createLineString_r(g.h, g.Sequence(Lines().b)));
  double d = -1;
  GEOSDistanceIndexed_r(g.h, *a, *b, &d);
  return d;
}

void BM_PolylineDistance_Vexa(benchmark::State& state) {
  ComPtr<IGeometry> a = Poly<KOVA::Polyline>(3, {Lines().a}), b = Poly<KOVA::Polyline>(3, {Lines().b});
  Geos g;
  GEOSGeometry *ga, *gb;
  const double expected = GeosLinesDistance(g, &ga, &gb);
  double d = -1;
  if (KOVA::DistanceDispatch::s_BasicReturnDistance(a.Get(), b.Get(), &d, false) != S_OK ||
      std::fabs(d - expected) > 1e-12 * expected)
    state.SkipWithError("the distance differs from GEOS's");
  for (auto _ : state) {
    KOVA::DistanceDispatch::s_BasicReturnDistance(a.Get(), b.Get(), &d, false);
    benchmark::DoNotOptimize(d);
  }
  state.counters["distance"] = d;
}

void BM_PolylineDistance_Geos(benchmark::State& state) {
  Geos g;
  GEOSGeometry *a, *b;
  const double expected = GeosLinesDistance(g, &a, &b);
  double d = -1;
  for (auto _ : state) {
    GEOSDistanceIndexed_r(g.h, a, b, &d);
    benchmark::DoNotOptimize(d);
  }
  if (d != expected) state.SkipWithError("the indexed distance is not repeatable");
  state.counters["distance"] = d;
}

// ---- a multipoint of 10^3 points in a polygon of 10^4 vertices ----

struct ContainsInput {
  Ring star;
  std::vector<WKSPoint> inside;  // every point inside: the whole multipoint is tested
};

const ContainsInput& Contained() {
  static const ContainsInput input = [] {
    std::mt19937 random(20261231);
    ContainsInput in;
    in.star = Star(random, 1000, 10000);
    // Points well within the star's inner radius (at least 0.8 * 0.97 of 1000).
    std::uniform_real_distribution<double> coordinate(-520, 520);
    while (in.inside.size() < 1000) {
      const WKSPoint p{coordinate(random), coordinate(random)};
      if (std::hypot(p.X, p.Y) < 720) in.inside.push_back(p);
    }
    return in;
  }();
  return input;
}

ComPtr<IGeometry> VexaMultipoint(const std::vector<WKSPoint>& points) {
  ComPtr<IPointCollection> mp = Make<KOVA::Multipoint, IPointCollection>();
  std::vector<WKSPoint> copy = points;
  mp->AddWKSPoints(static_cast<LONG>(copy.size()), copy.data());
  ComPtr<IGeometry> g;
  mp->QueryInterface(IID_IGeometry, g.VoidAddress());
  return g;
}

GEOSGeometry* GeosMultipoint(Geos& g, const std::vector<WKSPoint>& points) {
  std::vector<GEOSGeometry*> parts;
  for (const WKSPoint& p : points) parts.push_back(GEOSGeom_createPointFromXY_r(g.h, p.X, p.Y));
  return g.Keep(GEOSGeom_createCollection_r(g.h, GEOS_MULTIPOINT, parts.data(), static_cast<unsigned>(parts.size())));
}

void BM_MultipointContains_Vexa(benchmark::State& state) {
  const ContainsInput& in = Contained();
  ComPtr<IGeometry> polygon = Poly<KOVA::Polygon>(5, {in.star});
  ComPtr<ISpatialIndex> index;
  polygon->QueryInterface(IID_ISpatialIndex, index.VoidAddress());
  index->put_AllowIndexing(VARIANT_TRUE);
  ComPtr<IGeometry> multipoint = VexaMultipoint(in.inside);
  VARIANT_BOOL contains = VARIANT_FALSE;
  // The first call builds the polygon's index; the answer is checked against GEOS's (true).
  if (KOVA::RelationalDispatch::s_Contains(polygon.Get(), multipoint.Get(), &contains) != S_OK ||
      contains != VARIANT_TRUE)
    state.SkipWithError("the multipoint is not contained");
  for (auto _ : state) {
    KOVA::RelationalDispatch::s_Contains(polygon.Get(), multipoint.Get(), &contains);
    benchmark::DoNotOptimize(contains);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.inside.size()));
}

void BM_MultipointContains_Geos(benchmark::State& state) {
  const ContainsInput& in = Contained();
  Geos g;
  GEOSGeometry* polygon = g.Keep(GEOSGeom_createPolygon_r(g.h, GEOSGeom_createLinearRing_r(g.h, g.Sequence(in.star)),
                                                          nullptr, 0));
  GEOSGeometry* multipoint = GeosMultipoint(g, in.inside);
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(g.h, polygon);
  if (GEOSPreparedContains_r(g.h, prepared, multipoint) != 1) state.SkipWithError("GEOS finds it not contained");
  char contains = 0;
  for (auto _ : state) {
    contains = GEOSPreparedContains_r(g.h, prepared, multipoint);
    benchmark::DoNotOptimize(contains);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.inside.size()));
  GEOSPreparedGeom_destroy_r(g.h, prepared);
}

}  // namespace

BENCHMARK(BM_PolylineDistance_Vexa)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PolylineDistance_Geos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultipointContains_Vexa)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultipointContains_Geos)->Unit(benchmark::kMicrosecond);
