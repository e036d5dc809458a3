// A polygon's area, centroid and label point through COM beside GEOSArea_r, GEOSGetCentroid_r
// and GEOSPointOnSurface_r on the same rings: a star-shaped shell of n vertices far from the
// origin with four holes. The polygon is imported from its shape buffer and switched to the
// edit representation by the first IArea; every iteration invalidates it (SegmentsChanged), so
// each answer is computed from the rings, not read from a cache. PolygonShapeArea measures the
// whole way from the buffer to the area instead (import, IArea, area, release) beside GEOS's
// WKB read and area. Each case checks its answer against GEOS's once, outside the timed loop.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "BenchLibrary.h"
#include "GeosWkb.h"

namespace {

using bench::Bytes;

constexpr double c_pi = 3.14159265358979323846;

// The shell (clockwise) and the holes (counter-clockwise), each closed.
std::vector<std::vector<WKSPoint>> Rings(size_t n) {
  std::vector<std::vector<WKSPoint>> rings;
  const double cx = 4.5e5, cy = 5.2e6;
  // The angle runs one way round and no radius is zero, so a ring cannot cross itself. The sine
  // takes the vertex index, not the angle, which makes the outline jagged: for the shell vertex 0
  // lies at radius 750 and vertex 1 at about 914.
  auto star = [&](double x, double y, double r, size_t count, bool clockwise) {
    std::vector<WKSPoint> ring;
    for (size_t i = 0; i < count; ++i) {
      const double a = (clockwise ? -2 : 2) * c_pi * static_cast<double>(i) / static_cast<double>(count);
      const double q = r * (0.75 + 0.25 * std::sin(7.0 * static_cast<double>(i)));
      ring.push_back({x + q * std::cos(a), y + q * std::sin(a)});
    }
    // Closes the ring with an exact copy of its first point. Computing it at the full angle could
    // differ in the last bits, and GEOS makes a linear ring only from coordinates whose ends are
    // equal.
    ring.push_back(ring.front());
    rings.push_back(ring);
  };
  star(cx, cy, 1000, n, true);
  // Hole centres lie 300 from the shell's centre and hole radii are at most 100, so the holes stay
  // within 400 of it, while the shell's vertices are never nearer than 500. Neighbouring centres
  // are about 424 apart, so the holes do not touch each other either.
  for (int h = 0; h < 4; ++h) star(cx + 300 * std::cos(h * c_pi / 2), cy + 300 * std::sin(h * c_pi / 2), 100, 64, false);
  return rings;
}

// Writes the rings as a polygon shape buffer: type (4 bytes), box (32), ring and point counts (8),
// the index of each ring's first point, then all points. With n = 1000 there are 1001 + 4 * 65 =
// 1261 points, so the size is 44 + 20 + 20176 = 20240 bytes.
Bytes Buffer(const std::vector<std::vector<WKSPoint>>& rings) {
  size_t points = 0;
  for (const auto& r : rings) points += r.size();
  Bytes b(44 + 4 * rings.size() + 16 * points);
  BYTE* p = b.data();
  // Appends at p and moves it on, so the order of the calls is the layout, and the bytes put must
  // add up to the size reserved above. Copying bytes also avoids aligned writes: the box's doubles
  // start at byte 4.
  auto put = [&](const void* v, size_t bytes) {
    std::memcpy(p, v, bytes);
    p += bytes;
  };
  const uint32_t type = 5;
  const double box[4] = {0, 0, 0, 0};
  const int32_t counts[2] = {static_cast<int32_t>(rings.size()), static_cast<int32_t>(points)};
  put(&type, 4);
  put(box, 32);
  put(counts, 8);
  // Starts count points, not bytes: for n = 1000 they are 0, 1001, 1066, 1131 and 1196.
  int32_t start = 0;
  for (const auto& r : rings) {
    put(&start, 4);
    start += static_cast<int32_t>(r.size());
  }
  // Takes each ring as one block, which relies on WKSPoint being just two doubles, X then Y.
  for (const auto& r : rings) put(r.data(), 16 * r.size());
  return b;
}

// Ownership moves upward: each ring takes its coordinate sequence and the polygon takes its rings,
// so the caller destroys only the polygon. The first ring is the shell and the rest are holes;
// rings must not be empty.
GEOSGeometry* GeosPolygon(GEOSContextHandle_t h, const std::vector<std::vector<WKSPoint>>& rings) {
  std::vector<GEOSGeometry*> made;
  for (const auto& r : rings) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(r.size()), 2);
    for (size_t i = 0; i < r.size(); ++i) GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(i), r[i].X, r[i].Y);
    made.push_back(GEOSGeom_createLinearRing_r(h, s));
  }
  return GEOSGeom_createPolygon_r(h, made[0], made.data() + 1, static_cast<unsigned>(made.size() - 1));
}

// One polygon of the rings for each case, and GEOS's of the same, with GEOS's answers.
struct Setup {
  // Members are initialised in the order of their declaration, and geos is built from rings and h,
  // so those two must stay declared before it.
  explicit Setup(size_t n) : rings(Rings(n)), h(GEOS_init_r()), geos(GeosPolygon(h, rings)) {
    Bytes bytes = Buffer(rings);
    ComPtr<IKOVAShape2> s = bench::New<IKOVAShape2>(CLSID_Polygon);
    LONG size = static_cast<LONG>(bytes.size());
    // When the import fails both pointers stay null, and Ready reports it. Otherwise they are two
    // interfaces of the same polygon, so a SegmentsChanged through one affects what the other
    // returns, and they keep the polygon alive after s is gone.
    if (s && SUCCEEDED(s->ImportFromKOVAShapeEx(0, &size, bytes.data()))) {
      area = bench::As<IArea>(s);
      segments = bench::As<ISegmentCollection>(s);
    }
    GEOSArea_r(h, geos, &geosArea);
    GEOSGeometry* c = GEOSGetCentroid_r(h, geos);
    GEOSGeomGetX_r(h, c, &geosCentroid.X);
    GEOSGeomGetY_r(h, c, &geosCentroid.Y);
    GEOSGeom_destroy_r(h, c);
    GEOSGeometry* l = GEOSPointOnSurface_r(h, geos);
    GEOSGeomGetX_r(h, l, &geosLabel.X);
    GEOSGeomGetY_r(h, l, &geosLabel.Y);
    GEOSGeom_destroy_r(h, l);
  }
  ~Setup() {
    // The geometry must go before the context it was made with.
    GEOSGeom_destroy_r(h, geos);
    GEOS_finish_r(h);
  }
  bool Ready(benchmark::State& state) const { return bench::Check(state, area && segments, "no polygon"); }
  // Relative to b, the reference: for a Y near 5.2e6 the allowed difference is about 5.2e-6. A NaN
  // never passes, and neither does an area of the wrong sign.
  static bool Near(double a, double b) { return std::fabs(a - b) <= 1e-12 * std::fabs(b); }

  std::vector<std::vector<WKSPoint>> rings;
  GEOSContextHandle_t h;
  GEOSGeometry* geos;
  ComPtr<IArea> area;
  ComPtr<ISegmentCollection> segments;
  double geosArea = 0;
  WKSPoint geosCentroid{}, geosLabel{};
};

size_t Vertices(const benchmark::State& state) { return static_cast<size_t>(state.range(0)); }

void BM_PolygonArea_Vexa(benchmark::State& state) {
  Setup s(Vertices(state));
  if (!s.Ready(state)) return;
  double a = 0;
  s.segments->SegmentsChanged();
  if (!bench::Check(state, s.area->get_Area(&a) == S_OK && Setup::Near(a, s.geosArea), "the area is wrong")) return;
  for (auto _ : state) {
    s.segments->SegmentsChanged();
    s.area->get_Area(&a);
    benchmark::DoNotOptimize(a);
  }
  // Items are the shell's vertices; the 256 hole vertices are left out on both sides, so the rates
  // remain comparable.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Vertices(state)));
}

void BM_PolygonArea_Geos(benchmark::State& state) {
  Setup s(Vertices(state));
  double a = 0;
  for (auto _ : state) {
    GEOSArea_r(s.h, s.geos, &a);
    benchmark::DoNotOptimize(a);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Vertices(state)));
}

void BM_PolygonCentroid_Vexa(benchmark::State& state) {
  Setup s(Vertices(state));
  if (!s.Ready(state)) return;
  s.segments->SegmentsChanged();
  ComPtr<IPoint> c;
  WKSPoint p{};
  if (!bench::Check(state, s.area->get_Centroid(c.Address()) == S_OK && c && c->QueryCoords(&p.X, &p.Y) == S_OK &&
                               Setup::Near(p.X, s.geosCentroid.X) && Setup::Near(p.Y, s.geosCentroid.Y),
                    "the centroid is wrong"))
    return;
  for (auto _ : state) {
    s.segments->SegmentsChanged();
    s.area->get_Centroid(c.Address());
    benchmark::DoNotOptimize(c.Get());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Vertices(state)));
}

void BM_PolygonCentroid_Geos(benchmark::State& state) {
  Setup s(Vertices(state));
  for (auto _ : state) {
    GEOSGeometry* c = GEOSGetCentroid_r(s.h, s.geos);
    benchmark::DoNotOptimize(c);
    // The centroid is a new geometry owned by the caller, so its release belongs to the timed
    // work, and without it each iteration would leak one.
    GEOSGeom_destroy_r(s.h, c);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Vertices(state)));
}

void BM_PolygonLabelPoint_Vexa(benchmark::State& state) {
  Setup s(Vertices(state));
  if (!s.Ready(state)) return;
  s.segments->SegmentsChanged();
  ComPtr<IPoint> l;
  WKSPoint p{};
  // Compared exactly, unlike the area and the centroid: the label point has to be the same point
  // as GEOS's, not merely one inside the polygon.
  if (!bench::Check(state, s.area->get_LabelPoint(l.Address()) == S_OK && l && l->QueryCoords(&p.X, &p.Y) == S_OK &&
                               p.X == s.geosLabel.X && p.Y == s.geosLabel.Y,
                    "the label point is not GEOS's point on surface"))
    return;
  for (auto _ : state) {
    s.segments->SegmentsChanged();
    s.area->get_LabelPoint(l.Address());
    benchmark::DoNotOptimize(l.Get());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Vertices(state)));
}

void BM_PolygonLabelPoint_Geos(benchmark::State& state) {
  Setup s(Vertices(state));
  for (auto _ : state) {
    GEOSGeometry* l = GEOSPointOnSurface_r(s.h, s.geos);
    benchmark::DoNotOptimize(l);
    GEOSGeom_destroy_r(s.h, l);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Vertices(state)));
}

// A new polygon from the buffer, its area through IArea, and the polygon released.
double ShapeArea(IClassFactory* factory, Bytes& bytes) {
  // Both pointers are local, so the polygon is released on return and its destruction counts in
  // the timing. Any failure gives NAN, which the caller's Near check rejects.
  ComPtr<IKOVAShape2> s;
  double a = 0;
  LONG size = static_cast<LONG>(bytes.size());
  if (FAILED(factory->CreateInstance(nullptr, IID_IKOVAShape2, s.VoidAddress())) || !s ||
      FAILED(s->ImportFromKOVAShapeEx(0, &size, bytes.data())))
    return NAN;
  ComPtr<IArea> area;
  if (FAILED(s->QueryInterface(IID_IArea, area.VoidAddress())) || FAILED(area->get_Area(&a))) return NAN;
  return a;
}

void BM_PolygonShapeArea_Vexa(benchmark::State& state) {
  const std::vector<std::vector<WKSPoint>> rings = Rings(Vertices(state));
  Bytes bytes = Buffer(rings);
  ComPtr<IClassFactory> factory;
  // The factory is fetched once here, so the loop times creating the object but not finding its
  // class.
  if (!bench::Check(state, SUCCEEDED(bench::GetClassObject()(CLSID_Polygon, IID_IClassFactory, factory.VoidAddress())),
                    "no factory"))
    return;
  {
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSGeometry* g = GeosPolygon(h, rings);
    double expected = 0;
    GEOSArea_r(h, g, &expected);
    GEOSGeom_destroy_r(h, g);
    GEOS_finish_r(h);
    if (!bench::Check(state, Setup::Near(ShapeArea(factory.Get(), bytes), expected), "the area is wrong")) return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ShapeArea(factory.Get(), bytes));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Vertices(state)));
}

void BM_PolygonShapeArea_Geos(benchmark::State& state) {
  const std::vector<std::vector<WKSPoint>> rings = Rings(Vertices(state));
  // One WKB is enough, as every read parses the same polygon, so the index argument goes unused.
  const auto wkbs = geosbench::Wkbs(1, [&](GEOSContextHandle_t h, int) { return GeosPolygon(h, rings); });
  geosbench::ReadLoop(state, wkbs, [](GEOSContextHandle_t h, GEOSGeometry* g) {
    double a = 0;
    GEOSArea_r(h, g, &a);
    benchmark::DoNotOptimize(a);
  });
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Vertices(state)));
}

// Runs each case at 1000, 10000, 100000 and 1000000 shell vertices. The largest buffer is about 16
// MB, which still fits the LONG size and the 32-bit counts.
#define VX_AREA_SIZES(bm) BENCHMARK(bm)->RangeMultiplier(10)->Range(1000, 1000000)
VX_AREA_SIZES(BM_PolygonArea_Vexa);
VX_AREA_SIZES(BM_PolygonArea_Geos);
VX_AREA_SIZES(BM_PolygonCentroid_Vexa);
VX_AREA_SIZES(BM_PolygonCentroid_Geos);
VX_AREA_SIZES(BM_PolygonShapeArea_Vexa);
VX_AREA_SIZES(BM_PolygonShapeArea_Geos);
VX_AREA_SIZES(BM_PolygonLabelPoint_Vexa);
VX_AREA_SIZES(BM_PolygonLabelPoint_Geos);

}  // namespace
