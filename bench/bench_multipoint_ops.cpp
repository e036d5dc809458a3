// The multipoint's operations on 10^6 points through COM beside GEOS on the same points:
// Simplify (half of them duplicates) beside GEOSUnaryUnion_r, ConvexHull beside
// GEOSConvexHull_r, QueryClipped beside GEOSClipByRect_r, HitTest with radius -1 beside
// GEOSNearestPoints_r; and ConstructDivideLength of a 10^5-vertex polyline into 10^6 points
// beside a plain loop over its coordinates and beside setting the loop's points into a
// multipoint (the cost of the point objects alone). Each result is checked once outside the
// timed loop.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <vector>

#include "BenchLibrary.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"

namespace {

// Fills a grid of 1000 columns by 1000 rows. The expected results below (half the points, 250000
// clipped, the hull's area) depend on this size and have to change with it.
constexpr size_t c_Points = 1000000;

// Points on a jittered grid; with duplicates, the second half repeats the first.
std::vector<WKSPoint> MakePoints(size_t n, bool halfDuplicates) {
  // The jitter runs from 0 to 0.0999, less than the grid step of 1, so points with different i
  // never coincide. For i = 1 it is 919 * 1e-4 = 0.0919, giving (1.0919, 0.04595).
  std::vector<WKSPoint> p(n);
  const size_t distinct = halfDuplicates ? n / 2 : n;
  for (size_t i = 0; i < distinct; ++i) {
    const double jitter = static_cast<double>((i * 7919) % 1000) * 1e-4;
    p[i] = {static_cast<double>(i % 1000) + jitter, static_cast<double>(i / 1000) + jitter * 0.5};
  }
  // Scatters the duplicates instead of placing them in order: with 500000 distinct points, i =
  // 500000 repeats p[0] and i = 500001 repeats p[31]. As 31 shares no factor with 500000, each
  // distinct point is repeated exactly once.
  for (size_t i = distinct; i < n; ++i) p[i] = p[(i * 31) % distinct];
  return p;
}

// Works on a copy because SetWKSPoints is given a mutable pointer and the input is const. Returns
// null if creation or filling fails.
ComPtr<IPointCollection4> MakeMultipoint(const std::vector<WKSPoint>& p) {
  ComPtr<IPointCollection4> mp = bench::New<IPointCollection4>(CLSID_Multipoint);
  std::vector<WKSPoint> copy = p;
  if (mp && FAILED(mp->SetWKSPoints(static_cast<LONG>(copy.size()), copy.data()))) mp = nullptr;
  return mp;
}

// Owns one GEOS context for the length of a benchmark. Geometries made with h must be destroyed
// before this object leaves scope, which is why the benchmarks free theirs by hand before
// returning.
struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Geos() { GEOS_finish_r(h); }
  // The returned collection owns the points made here, so destroying it frees them too.
  GEOSGeometry* Multi(const std::vector<WKSPoint>& p) const {
    std::vector<GEOSGeometry*> parts(p.size());
    for (size_t i = 0; i < p.size(); ++i) parts[i] = GEOSGeom_createPointFromXY_r(h, p[i].X, p[i].Y);
    return GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, parts.data(), static_cast<unsigned>(parts.size()));
  }
};

// Gives -1 when the object has no IPointCollection, a value that matches none of the counts
// expected by the checks. g itself must not be null.
LONG PointCount(IUnknown* g) {
  ComPtr<IPointCollection> pc;
  LONG n = -1;
  if (SUCCEEDED(g->QueryInterface(IID_IPointCollection, pc.VoidAddress()))) pc->get_PointCount(&n);
  return n;
}

// ---- Simplify ----------------------------------------------------------------------------------

void BM_MultipointSimplify_Vexa(benchmark::State& state) {
  const std::vector<WKSPoint> p = MakePoints(c_Points, true);
  std::vector<WKSPoint> copy = p;
  ComPtr<IPointCollection4> mp = MakeMultipoint(p);
  ComPtr<ITopologicalOperator> topo = bench::As<ITopologicalOperator>(mp);
  // The check itself simplifies mp, leaving it with 500000 points, so the loop can't time Simplify
  // on it without refilling it first.
  if (!bench::Check(state, topo && SUCCEEDED(topo->Simplify()) && PointCount(mp.Get()) == c_Points / 2,
                    "Simplify does not keep the distinct half"))
    return;
  for (auto _ : state) {
    // Simplify changes the multipoint in place. Each pass puts the full set with its duplicates
    // back while the clock is stopped; without that, later passes would time input that is already
    // simple.
    state.PauseTiming();
    mp->SetWKSPoints(static_cast<LONG>(copy.size()), copy.data());
    state.ResumeTiming();
    topo->Simplify();
  }
}

void BM_MultipointSimplify_Geos(benchmark::State& state) {
  Geos g;
  GEOSGeometry* all = g.Multi(MakePoints(c_Points, true));
  // The union returns a new geometry and leaves its input alone, so the same input serves all
  // passes and no refill is needed as in the Simplify benchmark above.
  GEOSGeometry* check = GEOSUnaryUnion_r(g.h, all);
  const bool ok = check && GEOSGetNumGeometries_r(g.h, check) == static_cast<int>(c_Points / 2);
  if (check) GEOSGeom_destroy_r(g.h, check);
  // Only the loop hangs on the check. The input is destroyed after it on both paths, while the
  // context is still open.
  if (bench::Check(state, ok, "GEOS's union does not keep the distinct half"))
    for (auto _ : state) {
      GEOSGeometry* u = GEOSUnaryUnion_r(g.h, all);
      benchmark::DoNotOptimize(u);
      GEOSGeom_destroy_r(g.h, u);
    }
  GEOSGeom_destroy_r(g.h, all);
}

// ---- ConvexHull ----------------------------------------------------------------------------------

void BM_MultipointConvexHull_Vexa(benchmark::State& state) {
  ComPtr<IPointCollection4> mp = MakeMultipoint(MakePoints(c_Points, false));
  ComPtr<ITopologicalOperator> topo = bench::As<ITopologicalOperator>(mp);
  ComPtr<IGeometry> hull;
  double area = 0;
  // The grid spans about 999 by 999, or 998001, and the bound is 997002, so a hull that misses
  // much of the border fails. The absolute value accepts an area of either sign. The order of the
  // terms matters: hull is set only once ConvexHull has succeeded.
  if (!bench::Check(state, topo && SUCCEEDED(topo->ConvexHull(hull.Address())) &&
                               SUCCEEDED(bench::As<IArea>(hull)->get_Area(&area)) && std::fabs(area) > 998.0 * 999.0,
                    "the hull does not span the grid"))
    return;
  for (auto _ : state) {
    // Declared inside the loop so that the hull is released on each pass. Its release is timed, as
    // GEOSGeom_destroy_r is in the GEOS loop.
    ComPtr<IGeometry> h;
    topo->ConvexHull(h.Address());
    benchmark::DoNotOptimize(h.Get());
  }
}

void BM_MultipointConvexHull_Geos(benchmark::State& state) {
  Geos g;
  GEOSGeometry* all = g.Multi(MakePoints(c_Points, false));
  GEOSGeometry* check = GEOSConvexHull_r(g.h, all);
  double area = 0;
  const bool ok = check && GEOSArea_r(g.h, check, &area) && area > 998.0 * 999.0;
  if (check) GEOSGeom_destroy_r(g.h, check);
  if (bench::Check(state, ok, "GEOS's hull does not span the grid"))
    for (auto _ : state) {
      GEOSGeometry* h = GEOSConvexHull_r(g.h, all);
      benchmark::DoNotOptimize(h);
      GEOSGeom_destroy_r(g.h, h);
    }
  GEOSGeom_destroy_r(g.h, all);
}

// ---- QueryClipped ----------------------------------------------------------------------------------

// A quarter of the grid inside.
constexpr double c_Clip[4] = {-1, -1, 499.5, 499.5};

void BM_MultipointQueryClipped_Vexa(benchmark::State& state) {
  ComPtr<IPointCollection4> mp = MakeMultipoint(MakePoints(c_Points, false));
  ComPtr<ITopologicalOperator> topo = bench::As<ITopologicalOperator>(mp);
  ComPtr<IEnvelope> box = bench::New<IEnvelope>(CLSID_Envelope);
  box->PutCoords(c_Clip[0], c_Clip[1], c_Clip[2], c_Clip[3]);
  // QueryClipped writes into a geometry supplied by the caller, so one result object serves the
  // check and all passes. GEOS returns a new geometry each time, and its loop therefore includes
  // making and destroying it.
  ComPtr<IGeometry> result = bench::New<IGeometry>(CLSID_Multipoint);
  // Column 499 ends below 499.1 and column 500 starts at 500 or above, so the limit of 499.5 cuts
  // cleanly between them; the rows behave alike. That leaves 500 * 500 = 250000 points, none of
  // them on the edge of the box.
  const bool ok = topo && SUCCEEDED(topo->QueryClipped(box.Get(), result.Get())) && PointCount(result.Get()) == 250000;
  if (!bench::Check(state, ok, "the clip does not keep a quarter")) return;
  for (auto _ : state) {
    topo->QueryClipped(box.Get(), result.Get());
    benchmark::DoNotOptimize(result.Get());
  }
}

void BM_MultipointQueryClipped_Geos(benchmark::State& state) {
  Geos g;
  GEOSGeometry* all = g.Multi(MakePoints(c_Points, false));
  GEOSGeometry* check = GEOSClipByRect_r(g.h, all, c_Clip[0], c_Clip[1], c_Clip[2], c_Clip[3]);
  const bool ok = check && GEOSGetNumGeometries_r(g.h, check) == 250000;
  if (check) GEOSGeom_destroy_r(g.h, check);
  if (bench::Check(state, ok, "GEOS's clip does not keep a quarter"))
    for (auto _ : state) {
      GEOSGeometry* c = GEOSClipByRect_r(g.h, all, c_Clip[0], c_Clip[1], c_Clip[2], c_Clip[3]);
      benchmark::DoNotOptimize(c);
      GEOSGeom_destroy_r(g.h, c);
    }
  GEOSGeom_destroy_r(g.h, all);
}

// ---- HitTest ---------------------------------------------------------------------------------------

constexpr WKSPoint c_Query{123.45, 678.9};

void BM_MultipointHitTest_Vexa(benchmark::State& state) {
  ComPtr<IPointCollection4> mp = MakeMultipoint(MakePoints(c_Points, false));
  ComPtr<IHitTest> hits = bench::As<IHitTest>(mp);
  ComPtr<IPoint> query = bench::New<IPoint>(CLSID_Point);
  query->PutCoords(c_Query.X, c_Query.Y);
  double d = -1;
  VARIANT_BOOL hit = VARIANT_FALSE;
  // Compares with S_OK, so another success code does not pass. Only the distance and the hit flag
  // are asked for. The nearest point is (123.0037, 679.00185), from column 123 and row 679, about
  // 0.46 from the query and so within the bound of 1.
  const bool ok = hits && hits->HitTest(query.Get(), -1, 1, nullptr, &d, nullptr, nullptr, nullptr, &hit) == S_OK &&
                  hit && d < 1;
  if (!bench::Check(state, ok, "no nearest point")) return;
  for (auto _ : state) {
    hits->HitTest(query.Get(), -1, 1, nullptr, &d, nullptr, nullptr, nullptr, &hit);
    benchmark::DoNotOptimize(d);
  }
}

void BM_MultipointHitTest_Geos(benchmark::State& state) {
  Geos g;
  GEOSGeometry* all = g.Multi(MakePoints(c_Points, false));
  GEOSGeometry* q = GEOSGeom_createPointFromXY_r(g.h, c_Query.X, c_Query.Y);
  // The sequence holds two points, one from each geometry in argument order. Index 0 is therefore
  // the multipoint's point, and the check measures from it to the query. The caller owns the
  // sequence and has to destroy it.
  GEOSCoordSequence* check = GEOSNearestPoints_r(g.h, all, q);
  double x = 0, y = 0;
  const bool ok = check && GEOSCoordSeq_getXY_r(g.h, check, 0, &x, &y) && std::hypot(x - c_Query.X, y - c_Query.Y) < 1;
  if (check) GEOSCoordSeq_destroy_r(g.h, check);
  if (bench::Check(state, ok, "GEOS finds no nearest point"))
    for (auto _ : state) {
      GEOSCoordSequence* s = GEOSNearestPoints_r(g.h, all, q);
      benchmark::DoNotOptimize(s);
      GEOSCoordSeq_destroy_r(g.h, s);
    }
  GEOSGeom_destroy_r(g.h, q);
  GEOSGeom_destroy_r(g.h, all);
}

// ---- ConstructDivideLength ----------------------------------------------------------------------

constexpr size_t c_Vertices = 100000;

// A zigzag of 10^5 vertices with edges of length 5: 10^6 pieces of 0.5.
std::vector<WKSPoint> Zigzag() {
  // Each edge goes 3 across and 4 up or down, so its length is exactly 5, the figure that
  // c_Separation is built on.
  std::vector<WKSPoint> p(c_Vertices);
  for (size_t i = 0; i < c_Vertices; ++i) p[i] = {static_cast<double>(i) * 3.0, (i % 2) ? 4.0 : 0.0};
  return p;
}
// The 99999 edges have a total length of 499995, so the step is 0.499995 and the line divides into
// 10^6 pieces. Changing the shape of the zigzag means changing the 5.0 here.
constexpr double c_Separation = 5.0 * (c_Vertices - 1) / 1000000.0;

void BM_MultipointDivideLength_Vexa(benchmark::State& state) {
  ComPtr<IPointCollection4> line = bench::New<IPointCollection4>(CLSID_Polyline);
  std::vector<WKSPoint> p = Zigzag();
  line->SetWKSPoints(static_cast<LONG>(p.size()), p.data());
  ComPtr<ICurve> curve = bench::As<ICurve>(line);
  ComPtr<IConstructMultipoint> mp = bench::New<IConstructMultipoint>(CLSID_Multipoint);
  // 10^6 pieces have 1000001 ends. One more or less is accepted, because rounding decides whether
  // a division point lands just before or just after the end of the line.
  const bool ok = mp && SUCCEEDED(mp->ConstructDivideLength(curve.Get(), c_Separation)) &&
                  std::labs(PointCount(mp.Get()) - 1000001) <= 1;
  if (!bench::Check(state, ok, "the division does not make 10^6 points")) return;
  for (auto _ : state) {
    mp->ConstructDivideLength(curve.Get(), c_Separation);
    benchmark::DoNotOptimize(mp.Get());
  }
}

// The same points by a plain walk over the coordinates.
void PlainDivision(const std::vector<WKSPoint>& p, std::vector<WKSPoint>& out) {
  // p must hold at least one point. Clearing keeps the vector's capacity, so once out has been
  // filled, further walks over the same line don't allocate.
  out.clear();
  out.push_back(p[0]);
  // along is the length of the edges already passed, and next is the distance from the start of
  // the line to the next point to place.
  double along = 0, next = c_Separation;
  for (size_t i = 1; i < p.size(); ++i) {
    const double dx = p[i].X - p[i - 1].X, dy = p[i].Y - p[i - 1].Y, len = std::hypot(dx, dy);
    // An edge of 5 takes about ten points, and the remainder carries over: the tenth point lies at
    // 4.99995, the eleventh at 5.499945 on the second edge, where t is about 0.1. On leaving the
    // loop next is beyond the edge's end, so an edge of zero length places nothing and never
    // divides by len.
    while (next <= along + len) {
      const double t = (next - along) / len;
      out.push_back({p[i - 1].X + t * dx, p[i - 1].Y + t * dy});
      next += c_Separation;
    }
    along += len;
  }
  // The last vertex is added whatever the loop did. If the summed steps reach the end as well, it
  // is there twice, nearly or exactly, so the walk's total can vary by one.
  out.push_back(p.back());
}

void BM_MultipointDivideLength_Std(benchmark::State& state) {
  const std::vector<WKSPoint> p = Zigzag();
  std::vector<WKSPoint> out;
  // This first walk is the one that is checked, and it also grows out to full size before timing
  // starts.
  PlainDivision(p, out);
  if (!bench::Check(state, out.size() >= 1000000, "the walk does not make 10^6 points")) return;
  for (auto _ : state) {
    PlainDivision(p, out);
    benchmark::DoNotOptimize(out.data());
  }
}

// What the multipoint's point objects alone cost: the plain walk's points set into a
// multipoint through COM (one point object made, and one let go, per point).
void BM_MultipointDivideLength_SetPoints(benchmark::State& state) {
  std::vector<WKSPoint> out;
  PlainDivision(Zigzag(), out);
  ComPtr<IPointCollection4> mp = bench::New<IPointCollection4>(CLSID_Multipoint);
  // Taken from the walk's real output instead of a fixed 10^6, so the check can demand an exact
  // match.
  const LONG n = static_cast<LONG>(out.size());
  if (!bench::Check(state, mp && SUCCEEDED(mp->SetWKSPoints(n, out.data())) && PointCount(mp.Get()) == n,
                    "the multipoint does not take the points"))
    return;
  for (auto _ : state) {
    mp->SetWKSPoints(n, out.data());
    benchmark::DoNotOptimize(mp.Get());
  }
}

}  // namespace

// The sizes are constants in the code, so no range is given here; each operation runs at a single
// size and is reported in milliseconds.
BENCHMARK(BM_MultipointSimplify_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipointSimplify_Geos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipointConvexHull_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipointConvexHull_Geos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipointQueryClipped_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipointQueryClipped_Geos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipointHitTest_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipointHitTest_Geos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipointDivideLength_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipointDivideLength_Std)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultipointDivideLength_SetPoints)->Unit(benchmark::kMillisecond);
