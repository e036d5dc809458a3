// Point-in-polygon queries against a large polygon with holes: the containment kernel over
// the polygon's spatial index beside GEOSPreparedContains_r, on the same points: the kernel
// itself and through the pair table's entry (which the geometries' Contains will forward to),
// from the static archives on a polygon made by the archives' class factory; the index and the
// prepared geometry are built before the timed loops, and their building is a pair of its own.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "framework/ClassFactory.h"
#include "geometry/core/Point.h"
#include "geometry/operators/RelationalDispatch.h"
#include "geometry/polycurves/Containment.h"
#include "geometry/polycurves/Polygon.h"

using KOVA::ClassFactory;
using KOVA::ComPtr;

namespace {

constexpr int c_Queries = 1000000;
// TheInput makes exactly this many points, so the loops' q % c_Points stays within the vectors
// built from them.
constexpr int c_Points = 100000;  // each queried c_Queries / c_Points times per iteration

using Ring = std::vector<WKSPoint>;

// A wavy star of n vertices around (cx, cy): clockwise, or counter-clockwise for a hole.
Ring Star(std::mt19937& random, double cx, double cy, double r, int n, bool hole) {
  // The sine and the jitter keep each radius between 0.76 r and 1.26 r. The shell of 1000 thus
  // stays beyond 760 from the origin, while the holes of 200 centred at x = -400 and 400 reach at
  // most 652, so they lie inside it and apart from each other.
  std::uniform_real_distribution<double> jitter(0.95, 1.05);
  Ring ring;
  for (int i = 0; i < n; ++i) {
    // A negative angle step runs clockwise, for the shell; a positive one counter-clockwise, for a
    // hole.
    const double a = (hole ? 2 : -2) * M_PI * i / n;
    const double radius = r * (1 + 0.2 * std::sin(61.0 * a)) * jitter(random);
    ring.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  // Closing by a copy makes the last vertex bit-equal to the first, and gives the ring n + 1
  // points.
  ring.push_back(ring.front());
  return ring;
}

struct Input {
  std::vector<Ring> rings;
  std::vector<WKSPoint> points;
  std::vector<BYTE> shape;  // the polygon's shape buffer
};

const Input& TheInput() {
  // Built once, on first use, from a fixed seed. Rings and points draw from the same generator, so
  // changing the rings' order or sizes also moves every query point.
  static const Input input = [] {
    Input in;
    std::mt19937 random(20261228);
    // The shell must come first: Geos takes rings[0] as the shell and the rest as holes.
    in.rings.push_back(Star(random, 0, 0, 1000, 90000, false));
    in.rings.push_back(Star(random, -400, 0, 200, 5000, true));
    in.rings.push_back(Star(random, 400, 0, 200, 5000, true));
    std::uniform_real_distribution<double> coordinate(-1250, 1250);
    for (int i = 0; i < c_Points; ++i) in.points.push_back({coordinate(random), coordinate(random)});
    // The shape buffer: type, box, counts, part starts, points.
    auto put = [&in](const void* p, size_t n) {
      in.shape.insert(in.shape.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
    };
    // The counts include the closing points: 90001 + 5001 + 5001 = 100003.
    int32_t type = 5, parts = static_cast<int32_t>(in.rings.size()), count = 0;
    for (const Ring& r : in.rings) count += static_cast<int32_t>(r.size());
    // The box starts inside out, so the first vertex replaces all four bounds.
    double box[4] = {1e300, 1e300, -1e300, -1e300};
    for (const Ring& r : in.rings)
      for (const WKSPoint& p : r)
        box[0] = std::min(box[0], p.X), box[1] = std::min(box[1], p.Y), box[2] = std::max(box[2], p.X),
        box[3] = std::max(box[3], p.Y);
    // The fields are packed without padding: 4 bytes of type, 32 of box and two counts of 4 make
    // 44, then three part starts bring the points to offset 56.
    put(&type, 4);
    put(box, sizeof box);
    put(&parts, 4);
    put(&count, 4);
    // Starts are point indices over all rings, not byte offsets: 0, 90001 and 95002 here.
    int32_t start = 0;
    for (const Ring& r : in.rings) {
      put(&start, 4);
      start += static_cast<int32_t>(r.size());
    }
    for (const Ring& r : in.rings) put(r.data(), r.size() * sizeof(WKSPoint));
    return in;
  }();
  return input;
}

// Creates a T through its class factory and hands it back as interface I, the way a COM client
// would get it.
template <class T, class I>
ComPtr<I> Make() {
  ComPtr<IClassFactory> factory(new ClassFactory<T>());
  factory->Release();  // the pointer took its own reference
  ComPtr<I> object;
  factory->CreateInstance(nullptr, VX_IID_OF(I), object.VoidAddress());
  return object;
}

// Each call makes a polygon of its own, so an index built by one benchmark does not serve another.
ComPtr<IGeometry> VexaPolygon() {
  ComPtr<IKOVAShape2> shape = Make<KOVA::Polygon, IKOVAShape2>();
  // The import takes a writable buffer, while TheInput's bytes are const and shared, hence the
  // copy.
  std::vector<BYTE> bytes = TheInput().shape;
  LONG size = static_cast<LONG>(bytes.size());
  shape->ImportFromKOVAShapeEx(0, &size, bytes.data());
  // This is a second interface on the same object, so allowing the index here applies to the
  // geometry returned below.
  ComPtr<ISpatialIndex> index;
  shape->QueryInterface(IID_ISpatialIndex, index.VoidAddress());
  index->put_AllowIndexing(VARIANT_TRUE);
  ComPtr<IGeometry> g;
  shape->QueryInterface(IID_IGeometry, g.VoidAddress());
  return g;
}

std::vector<ComPtr<IGeometry>> VexaPoints() {
  std::vector<ComPtr<IGeometry>> out;
  for (const WKSPoint& p : TheInput().points) {
    ComPtr<IPoint> point = Make<KOVA::Point, IPoint>();
    point->PutCoords(p.X, p.Y);
    ComPtr<IGeometry> g;
    point->QueryInterface(IID_IGeometry, g.VoidAddress());
    out.push_back(g);
  }
  return out;
}

// Holds the same polygon and points as GEOS geometries. The context handle is the first member
// because the constructor's body makes everything with it.
struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSGeometry* polygon = nullptr;
  std::vector<GEOSGeometry*> points;
  Geos() {
    auto ring = [&](const Ring& r) {
      GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.size()), 2);
      for (size_t i = 0; i < r.size(); ++i) GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(i), r[i].X, r[i].Y);
      // The ring takes over the coordinate sequence, so s is not destroyed here.
      return GEOSGeom_createLinearRing_r(h, s);
    };
    const Input& in = TheInput();
    std::vector<GEOSGeometry*> holes;
    for (size_t i = 1; i < in.rings.size(); ++i) holes.push_back(ring(in.rings[i]));
    // The polygon takes ownership of the shell and the hole rings, but not of the pointer array,
    // which may go out of scope.
    polygon = GEOSGeom_createPolygon_r(h, ring(in.rings[0]), holes.data(), static_cast<unsigned>(holes.size()));
    for (const WKSPoint& p : in.points) {
      GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, 1, 2);
      GEOSCoordSeq_setXY_r(h, s, 0, p.X, p.Y);
      points.push_back(GEOSGeom_createPoint_r(h, s));
    }
  }
  // Destroying the polygon frees its rings too. The context goes last, since the destroy calls
  // need it.
  ~Geos() {
    for (GEOSGeometry* p : points) GEOSGeom_destroy_r(h, p);
    GEOSGeom_destroy_r(h, polygon);
    GEOS_finish_r(h);
  }
};

Geos& TheGeos() {
  static Geos geos;
  return geos;
}

// GEOS's answers, the reference both loops are checked against.
const std::vector<char>& Expected() {
  static const std::vector<char> expected = [] {
    Geos& g = TheGeos();
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(g.h, g.polygon);
    std::vector<char> out;
    // The call returns 2 on an exception, so comparing with 1 records only a definite yes as
    // inside.
    for (GEOSGeometry* p : g.points) out.push_back(GEOSPreparedContains_r(g.h, prepared, p) == 1);
    // The prepared geometry refers to g.polygon without owning it; only the preparation is freed
    // here.
    GEOSPreparedGeom_destroy_r(g.h, prepared);
    return out;
  }();
  return expected;
}

void BM_PointInPolygon_Vexa(benchmark::State& state) {
  ComPtr<IGeometry> polygon = VexaPolygon();
  std::vector<ComPtr<IGeometry>> points = VexaPoints();
  const std::vector<char>& expected = Expected();
  // One untimed pass counts the points that differ from GEOS. After SkipWithError the range loop
  // runs no iterations, so a wrong kernel reports no time.
  size_t wrong = 0;
  for (size_t i = 0; i < points.size(); ++i)  // builds the index before timing
    wrong += KOVA::g_ContainsPoPt(polygon.Get(), points[i].Get()) != (expected[i] != 0);
  if (wrong) state.SkipWithError("containment differs from GEOS's");
  for (auto _ : state) {
    int inside = 0;
    // Summing the answers and passing the sum to DoNotOptimize keeps the compiler from dropping
    // the queries.
    for (int q = 0; q < c_Queries; ++q) inside += KOVA::g_ContainsPoPt(polygon.Get(), points[q % c_Points].Get());
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * c_Queries);
}

// The same queries through the pair table's entry, as the geometries' Contains will forward them.
bool DispatchContains(IGeometry* polygon, IGeometry* point) {
  // A failed call counts as outside, so the check before the timed loop notices it at the points
  // GEOS finds inside.
  VARIANT_BOOL result = VARIANT_FALSE;
  return KOVA::RelationalDispatch::s_Contains(polygon, point, &result) == S_OK && result != VARIANT_FALSE;
}

void BM_PointInPolygonDispatch_Vexa(benchmark::State& state) {
  ComPtr<IGeometry> polygon = VexaPolygon();
  std::vector<ComPtr<IGeometry>> points = VexaPoints();
  const std::vector<char>& expected = Expected();
  // As for the kernel, this pass also runs the first query before the timing starts.
  size_t wrong = 0;
  for (size_t i = 0; i < points.size(); ++i)
    wrong += DispatchContains(polygon.Get(), points[i].Get()) != (expected[i] != 0);
  if (wrong) state.SkipWithError("containment differs from GEOS's");
  for (auto _ : state) {
    int inside = 0;
    for (int q = 0; q < c_Queries; ++q) inside += DispatchContains(polygon.Get(), points[q % c_Points].Get());
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * c_Queries);
}

void BM_PointInPolygon_Geos(benchmark::State& state) {
  Geos& g = TheGeos();
  // This preparation is separate from the one in Expected, so the check below compares two
  // independent runs of GEOS, and its queries warm this one up.
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(g.h, g.polygon);
  const std::vector<char>& expected = Expected();
  size_t wrong = 0;
  for (size_t i = 0; i < g.points.size(); ++i)
    wrong += (GEOSPreparedContains_r(g.h, prepared, g.points[i]) == 1) != (expected[i] != 0);
  if (wrong) state.SkipWithError("prepared containment is not repeatable");
  for (auto _ : state) {
    int inside = 0;
    for (int q = 0; q < c_Queries; ++q) inside += GEOSPreparedContains_r(g.h, prepared, g.points[q % c_Points]) == 1;
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * c_Queries);
  // Freed before the shared polygon, which lives in TheGeos until exit.
  GEOSPreparedGeom_destroy_r(g.h, prepared);
}

// Index building: the first query builds the strips and bands, as the first prepared query
// builds GEOS's edge index.
void BM_PointInPolygonBuild_Vexa(benchmark::State& state) {
  // The points are made once; only the polygon has to be new for each iteration.
  std::vector<ComPtr<IGeometry>> points = VexaPoints();
  for (auto _ : state) {
    // The index stays with its polygon, so a reused one would be timed without any building.
    // Import is paused out, leaving only the first query.
    state.PauseTiming();
    ComPtr<IGeometry> polygon = VexaPolygon();
    state.ResumeTiming();
    benchmark::DoNotOptimize(KOVA::g_ContainsPoPt(polygon.Get(), points[0].Get()));
    state.PauseTiming();
    // Releasing the polygon here keeps its destruction out of the timing; left to the end of the
    // scope, it would run after ResumeTiming.
    polygon = ComPtr<IGeometry>();
    state.ResumeTiming();
  }
}

void BM_PointInPolygonBuild_Geos(benchmark::State& state) {
  Geos& g = TheGeos();
  for (auto _ : state) {
    // Preparing is timed together with the first query, so work that GEOS puts off until then is
    // counted as well.
    const GEOSPreparedGeometry* prepared = GEOSPrepare_r(g.h, g.polygon);
    benchmark::DoNotOptimize(GEOSPreparedContains_r(g.h, prepared, g.points[0]));
    state.PauseTiming();
    GEOSPreparedGeom_destroy_r(g.h, prepared);
    state.ResumeTiming();
  }
}

}  // namespace

// Milliseconds suit iterations of a million queries, and of whole index builds.
BENCHMARK(BM_PointInPolygon_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointInPolygonDispatch_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointInPolygon_Geos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointInPolygonBuild_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointInPolygonBuild_Geos)->Unit(benchmark::kMillisecond);
