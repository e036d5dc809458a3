// Relations of large polygons and polylines through the pair table's entry (the relational
// dispatch, which the geometries' relational interfaces will forward to) beside GEOS on the same
// coordinates: Disjoint of crossing, nested and apart polygons whose envelopes overlap, against
// GEOSIntersects_r and GEOSPreparedIntersects_r; Disjoint of a polygon and a polyline of 10^4
// vertices against GEOSPreparedDisjoint_r; Contains of an envelope against
// GEOSPreparedContains_r. The geometries come from the static archives' class factories, as in
// bench_pip.cpp. Each side is called once before timing (our records and indexes are built by
// that call, GEOS's prepared geometry before it) and its answer checked against GEOS's plain
// predicate there, outside the timed loop.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "framework/ClassFactory.h"
#include "geometry/core/Envelope.h"
#include "geometry/operators/RelationalDispatch.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "support/GeosBuild.h"
#include "support/PolyShapeBytes.h"

using KOVA::ClassFactory;
using KOVA::ComPtr;

namespace {

using Ring = std::vector<WKSPoint>;
using Rings = std::vector<Ring>;

// A wavy star of n vertices around (cx, cy), radii between 0.76 r and 1.26 r: clockwise, or
// counter-clockwise for a hole; open drops the closing vertex (a polyline's path).
Ring Star(std::mt19937& random, double cx, double cy, double r, int n, bool hole, bool open = false) {
  std::uniform_real_distribution<double> jitter(0.95, 1.05);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double a = (hole ? 2 : -2) * M_PI * i / n;
    const double radius = r * (1 + 0.2 * std::sin(61.0 * a)) * jitter(random);
    ring.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  if (!open) ring.push_back(ring.front());
  return ring;
}

// A zigzag of n vertices from x0 to x1 about y, amplitude h.
Ring Zigzag(double x0, double x1, double y, double h, int n) {
  Ring path;
  for (int i = 0; i < n; ++i) path.push_back({x0 + (x1 - x0) * i / (n - 1), y + (i % 2 ? h : -h)});
  return path;
}

template <class T, class I>
ComPtr<I> Make() {
  ComPtr<IClassFactory> factory(new ClassFactory<T>());
  factory->Release();  // the pointer took its own reference
  ComPtr<I> object;
  factory->CreateInstance(nullptr, VX_IID_OF(I), object.VoidAddress());
  return object;
}

// The spatial reference every operand carries, as a client's data does: its XY tolerance is
// the one the relations test within (0.001), so no call derives one from the operands' extent.
ISpatialReference* TheReference() {
  static ISpatialReference* const sr = [] {
    ComPtr<ISpatialReference> made = Make<KOVA::UnknownCoordinateSystem, ISpatialReference>();
    made->SetDomain(-5000, 5000, -5000, 5000);
    ComPtr<ISpatialReferenceTolerance> tolerance;
    made->QueryInterface(IID_ISpatialReferenceTolerance, tolerance.VoidAddress());
    tolerance->put_XYTolerance(0.001);
    return made.Detach();
  }();
  return sr;
}

// The polygon (shape type 5) or polyline (3) of the parts, imported from its shape buffer.
ComPtr<IGeometry> VexaPoly(const Rings& parts, bool polygon) {
  std::vector<BYTE> bytes = vxtest::BuildParts(polygon ? 5 : 3, parts);
  ComPtr<IKOVAShape2> shape =
      polygon ? Make<KOVA::Polygon, IKOVAShape2>() : Make<KOVA::Polyline, IKOVAShape2>();
  LONG size = static_cast<LONG>(bytes.size());
  shape->ImportFromKOVAShapeEx(0, &size, bytes.data());
  ComPtr<IGeometry> g;
  shape->QueryInterface(IID_IGeometry, g.VoidAddress());
  g->putref_SpatialReference(TheReference());
  return g;
}

ComPtr<IGeometry> VexaEnvelope(const WKSEnvelope& e) {
  ComPtr<IEnvelope> envelope = Make<KOVA::Envelope, IEnvelope>();
  envelope->PutCoords(e.XMin, e.YMin, e.XMax, e.YMax);
  ComPtr<IGeometry> g;
  envelope->QueryInterface(IID_IGeometry, g.VoidAddress());
  g->putref_SpatialReference(TheReference());
  return g;
}

GEOSContextHandle_t Geos() {
  static const GEOSContextHandle_t h = GEOS_init_r();
  return h;
}

GEOSGeometry* GeosPoly(const Rings& parts, bool polygon) {
  return polygon ? vxtest::Polygon(Geos(), parts) : vxtest::LineString(Geos(), parts[0]);
}

// One operand pair on both sides.
struct Pair {
  ComPtr<IGeometry> a, b;
  GEOSGeometry* ga = nullptr;
  GEOSGeometry* gb = nullptr;
  const GEOSPreparedGeometry* prepared = nullptr;  // of ga
};

enum Layout { Crossing, Nested, Apart, LineApart, LineCrossing, EnvelopeInside };

// The operands of a layout with polygons of n vertices, made once per layout and size: a is the
// polygon, b the other operand. Apart: b lies in a hole of a, so the envelopes overlap.
const Pair& ThePair(Layout layout, int n) {
  static std::map<std::pair<int, int>, Pair> pairs;
  Pair& p = pairs[{layout, n}];
  if (p.a) return p;
  std::mt19937 random(20261231u + static_cast<unsigned>(layout) * 7u + static_cast<unsigned>(n));
  Rings a, b;
  bool bPolygon = true;
  WKSEnvelope box{};
  switch (layout) {
    case Crossing:
      a = {Star(random, 0, 0, 1000, n, false)};
      b = {Star(random, 500, 0, 1000, n, false)};
      break;
    case Nested:
      a = {Star(random, 0, 0, 1000, n, false)};
      b = {Star(random, 0, 0, 400, n, false)};
      break;
    case Apart:
    case LineApart:
    case LineCrossing:
    case EnvelopeInside:
      a = {Star(random, 0, 0, 1000, n / 2, false), Star(random, 0, 0, 400, n / 2, true)};
      if (layout == Apart) b = {Star(random, 0, 0, 200, n, false)};
      if (layout == LineApart) b = {Star(random, 0, 0, 200, 10000, false, true)};
      if (layout == LineCrossing) b = {Zigzag(-1500, 1500, 0, 5, 10000)};
      bPolygon = layout == Apart;
      box = {560, -50, 700, 50};
      break;
  }
  p.a = VexaPoly(a, true);
  p.ga = GeosPoly(a, true);
  if (layout == EnvelopeInside) {
    p.b = VexaEnvelope(box);
    p.gb = GEOSGeom_createRectangle_r(Geos(), box.XMin, box.YMin, box.XMax, box.YMax);
  } else {
    p.b = VexaPoly(b, bPolygon);
    p.gb = GeosPoly(b, bPolygon);
  }
  p.prepared = GEOSPrepare_r(Geos(), p.ga);
  return p;
}

bool OurDisjoint(const Pair& p) {
  VARIANT_BOOL result = VARIANT_FALSE;
  KOVA::RelationalDispatch::s_BasicDisjoint(p.a.Get(), p.b.Get(), &result, false);
  return result != VARIANT_FALSE;
}

bool OurContains(const Pair& p) {
  VARIANT_BOOL result = VARIANT_FALSE;
  KOVA::RelationalDispatch::s_Contains(p.a.Get(), p.b.Get(), &result);
  return result != VARIANT_FALSE;
}

// GEOS's plain answer: what every form is checked against.
bool Intersects(const Pair& p) { return GEOSIntersects_r(Geos(), p.ga, p.gb) == 1; }

void Disjoint_Vexa(benchmark::State& state, Layout layout) {
  const Pair& p = ThePair(layout, static_cast<int>(state.range(0)));
  if (OurDisjoint(p) != !Intersects(p)) return state.SkipWithError("disjoint differs from GEOS's");
  for (auto _ : state) benchmark::DoNotOptimize(OurDisjoint(p));
}

void Disjoint_GeosPrepared(benchmark::State& state, Layout layout) {
  const Pair& p = ThePair(layout, static_cast<int>(state.range(0)));
  const bool expected = Intersects(p);
  if ((GEOSPreparedIntersects_r(Geos(), p.prepared, p.gb) == 1) != expected)
    return state.SkipWithError("prepared intersects differs");
  for (auto _ : state) benchmark::DoNotOptimize(GEOSPreparedIntersects_r(Geos(), p.prepared, p.gb));
}

void Disjoint_Geos(benchmark::State& state, Layout layout) {
  const Pair& p = ThePair(layout, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(GEOSIntersects_r(Geos(), p.ga, p.gb));
}

void PolylineDisjoint_GeosPrepared(benchmark::State& state, Layout layout) {
  const Pair& p = ThePair(layout, static_cast<int>(state.range(0)));
  if ((GEOSPreparedDisjoint_r(Geos(), p.prepared, p.gb) == 1) != !Intersects(p))
    return state.SkipWithError("prepared disjoint differs");
  for (auto _ : state) benchmark::DoNotOptimize(GEOSPreparedDisjoint_r(Geos(), p.prepared, p.gb));
}

void ContainsEnvelope_Vexa(benchmark::State& state) {
  const Pair& p = ThePair(EnvelopeInside, static_cast<int>(state.range(0)));
  if (!OurContains(p) || GEOSContains_r(Geos(), p.ga, p.gb) != 1) return state.SkipWithError("not contained");
  for (auto _ : state) benchmark::DoNotOptimize(OurContains(p));
}

void ContainsEnvelope_GeosPrepared(benchmark::State& state) {
  const Pair& p = ThePair(EnvelopeInside, static_cast<int>(state.range(0)));
  if (GEOSPreparedContains_r(Geos(), p.prepared, p.gb) != 1) return state.SkipWithError("not contained");
  for (auto _ : state) benchmark::DoNotOptimize(GEOSPreparedContains_r(Geos(), p.prepared, p.gb));
}

// The dispatch's fixed cost: two envelopes far apart, which their boxes alone decide.
struct FarEnvelopes {
  ComPtr<IGeometry> a = VexaEnvelope({0, 0, 10, 10}), b = VexaEnvelope({1000, 1000, 1010, 1010});
  GEOSGeometry* ga = GEOSGeom_createRectangle_r(Geos(), 0, 0, 10, 10);
  GEOSGeometry* gb = GEOSGeom_createRectangle_r(Geos(), 1000, 1000, 1010, 1010);
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(Geos(), ga);
};
const FarEnvelopes& TheFarEnvelopes() {
  static const FarEnvelopes f;
  return f;
}

void FarEnvelopesDisjoint_Vexa(benchmark::State& state) {
  const FarEnvelopes& f = TheFarEnvelopes();
  VARIANT_BOOL result = VARIANT_FALSE;
  if (KOVA::RelationalDispatch::s_BasicDisjoint(f.a.Get(), f.b.Get(), &result, false) != S_OK ||
      result == VARIANT_FALSE || GEOSIntersects_r(Geos(), f.ga, f.gb) != 0)
    return state.SkipWithError("not disjoint");
  for (auto _ : state) {
    KOVA::RelationalDispatch::s_BasicDisjoint(f.a.Get(), f.b.Get(), &result, false);
    benchmark::DoNotOptimize(result);
  }
}

void FarEnvelopesDisjoint_GeosPrepared(benchmark::State& state) {
  const FarEnvelopes& f = TheFarEnvelopes();
  if (GEOSPreparedIntersects_r(Geos(), f.prepared, f.gb) != 0) return state.SkipWithError("prepared intersects");
  for (auto _ : state) benchmark::DoNotOptimize(GEOSPreparedIntersects_r(Geos(), f.prepared, f.gb));
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK_CAPTURE(Disjoint_Vexa, Crossing, Crossing)->Apply(Sizes);
BENCHMARK_CAPTURE(Disjoint_GeosPrepared, Crossing, Crossing)->Apply(Sizes);
BENCHMARK_CAPTURE(Disjoint_Geos, Crossing, Crossing)->Apply(Sizes);
BENCHMARK_CAPTURE(Disjoint_Vexa, Nested, Nested)->Apply(Sizes);
BENCHMARK_CAPTURE(Disjoint_GeosPrepared, Nested, Nested)->Apply(Sizes);
BENCHMARK_CAPTURE(Disjoint_Geos, Nested, Nested)->Apply(Sizes);
BENCHMARK_CAPTURE(Disjoint_Vexa, Apart, Apart)->Apply(Sizes);
BENCHMARK_CAPTURE(Disjoint_GeosPrepared, Apart, Apart)->Apply(Sizes);
BENCHMARK_CAPTURE(Disjoint_Geos, Apart, Apart)->Apply(Sizes);
// A polygon of n vertices and a polyline of 10^4.
BENCHMARK_CAPTURE(Disjoint_Vexa, PolylineApart, LineApart)->Apply(Sizes);
BENCHMARK_CAPTURE(PolylineDisjoint_GeosPrepared, PolylineApart, LineApart)->Apply(Sizes);
BENCHMARK_CAPTURE(Disjoint_Vexa, PolylineCrossing, LineCrossing)->Apply(Sizes);
BENCHMARK_CAPTURE(PolylineDisjoint_GeosPrepared, PolylineCrossing, LineCrossing)->Apply(Sizes);
BENCHMARK(ContainsEnvelope_Vexa)->Apply(Sizes);
BENCHMARK(ContainsEnvelope_GeosPrepared)->Apply(Sizes);
BENCHMARK(FarEnvelopesDisjoint_Vexa);
BENCHMARK(FarEnvelopesDisjoint_GeosPrepared);
