// Multipatch geometry through COM beside GEOS on the same coordinates: a ring group of 10 to
// 10^5 vertices triangulated beside GEOSConstrainedDelaunayTriangulation_r, the footprint of
// 10^3 to 10^5 triangles beside GEOSUnaryUnion_r of the same triangles, and the volume of 10^6
// triangles beside a plain summation loop over the same array; point distances to 10^5
// triangles through the multipatch's cached triangle index beside a scan of every triangle; a
// polyline's disjointness from those triangles through the environment's pair table.
// Every answer is checked once, outside the timed loop.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "BenchLibrary.h"
#include "support/MultiPatchBytes.h"
#include "support/TriangleDistance.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"

namespace {

using bench::Bytes;

// Owns a GEOS context for one benchmark run. Geometries are destroyed through the handle, so each
// must go before this object leaves scope.
struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Geos() { GEOS_finish_r(h); }
};

// A star ring of n vertices (closed), counter-clockwise.
std::vector<double> StarXY(int n) {
  // Runs one step past n so that the ring closes: i % n gives the last point the first one's
  // angle, hence exactly the same coordinates. That needs an even n, since the radius goes by i %
  // 2. For n = 10 there are 11 points, radii 60, 100, 60 and so on, and point 10 equals point 0.
  std::vector<double> xy;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * M_PI * (i % n) / n, r = i % 2 ? 100 : 60;
    xy.insert(xy.end(), {r * std::cos(a), r * std::sin(a)});
  }
  return xy;
}

// Copies nothing back and reports nothing: any failure is a null pointer, which the callers'
// checks test before use.
ComPtr<IKOVAShape2> Imported(Bytes& bytes) {
  ComPtr<IKOVAShape2> mp = bench::New<IKOVAShape2>(CLSID_MultiPatch);
  LONG n = static_cast<LONG>(bytes.size());
  if (!mp || FAILED(mp->ImportFromKOVAShapeEx(0, &n, bytes.data()))) return nullptr;
  return mp;
}

Bytes RingBuffer(const std::vector<double>& xy) {
  vxtest::MultiPatchLayout s;
  // A single part of type 5 that starts at point 0. All heights are 0, so the area seen from above
  // is the ring's whole area.
  s.parts.push_back({0, 5});
  for (size_t i = 0; i < xy.size(); i += 2) s.xyz.insert(s.xyz.end(), {xy[i], xy[i + 1], 0});
  return vxtest::CurrentForm(s);
}

// Sums the XY areas of the exported triangles and passes their number back in count. Taking each
// area's absolute value keeps triangles of opposite turn from cancelling. An overlap raises the
// sum and a gap lowers it, which is what the comparison with the ring's area relies on. A failure
// returns -1, which no positive expected area matches.
double TriangleArea(IKOVAShape2* mp, LONG* count) {
  ComPtr<ITriangulatedShape> shape;
  if (FAILED(mp->QueryInterface(IID_ITriangulatedShape, shape.VoidAddress()))) return -1;
  BYTE* block = nullptr;
  LONG size = 0;
  short allocated = 0;
  if (FAILED(shape->ExportToTriangulatedShape(count, &block, &size, &allocated))) return -1;
  // The block is read as three consecutive corners per triangle, so v moves on by 3.
  const WKSPointZ* v = reinterpret_cast<const WKSPointZ*>(block);
  double sum = 0;
  for (LONG t = 0; t < *count; ++t, v += 3)
    sum += 0.5 * std::fabs((v[1].X - v[0].X) * (v[2].Y - v[0].Y) - (v[2].X - v[0].X) * (v[1].Y - v[0].Y));
  return sum;
}

void BM_MultiPatchRingTriangles_Vexa(benchmark::State& state) {
  const std::vector<double> xy = StarXY(static_cast<int>(state.range(0)));
  Bytes bytes = RingBuffer(xy);
  Geos g;
  // GEOS takes ownership at each step: the ring owns the coordinate sequence and the polygon owns
  // the ring, so destroying the polygon frees all three. The count is points, not doubles, hence
  // the division by 2.
  GEOSGeometry* ring = GEOSGeom_createLinearRing_r(
      g.h, GEOSCoordSeq_copyFromBuffer_r(g.h, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0));
  GEOSGeometry* polygon = GEOSGeom_createPolygon_r(g.h, ring, nullptr, 0);
  // The expected area comes from GEOS. For 10 vertices the star is 10 wedges of 0.5 * 60 * 100 *
  // sin(36°), about 17633.6 in all.
  double expected = 0;
  GEOSArea_r(g.h, polygon, &expected);
  GEOSGeom_destroy_r(g.h, polygon);
  LONG count = 0;
  ComPtr<IKOVAShape2> first = Imported(bytes);
  if (!bench::Check(state, first && std::fabs(TriangleArea(first.Get(), &count) - expected) < 1e-9 * expected,
                    "triangles do not cover the ring"))
    return;
  // The time of a pass covers the import, the triangulation and the release of the multipatch.
  for (auto _ : state) {
    ComPtr<IKOVAShape2> mp = Imported(bytes);  // a fresh multipatch: no cached list
    ComPtr<ITriangulatedShape> shape;
    mp->QueryInterface(IID_ITriangulatedShape, shape.VoidAddress());
    BYTE* block = nullptr;
    LONG size = 0;
    short allocated = 0;
    shape->ExportToTriangulatedShape(&count, &block, &size, &allocated);
    benchmark::DoNotOptimize(block);
  }
  // Items are ring vertices, as in the GEOS case, so the rates compare across ring sizes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MultiPatchRingTriangles_Geos(benchmark::State& state) {
  const std::vector<double> xy = StarXY(static_cast<int>(state.range(0)));
  Geos g;
  GEOSGeometry* ring = GEOSGeom_createLinearRing_r(
      g.h, GEOSCoordSeq_copyFromBuffer_r(g.h, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0));
  GEOSGeometry* polygon = GEOSGeom_createPolygon_r(g.h, ring, nullptr, 0);
  // The polygon is made once outside the loop; a pass covers the triangulation and the release of
  // its result.
  for (auto _ : state) {
    GEOSGeometry* t = GEOSConstrainedDelaunayTriangulation_r(g.h, polygon);
    benchmark::DoNotOptimize(t);
    GEOSGeom_destroy_r(g.h, t);
  }
  GEOSGeom_destroy_r(g.h, polygon);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// n overlapping triangles in rows: a rough terrain seen from above.
Bytes TrianglesBuffer(int n, std::vector<double>* xy, double rise = 0.01) {
  // Writes the same triangles twice when xy is given: with heights into the returned buffer, and
  // as closed flat rings into xy for GEOS. Triangle i lies at height rise * i, so a rise of 0 puts
  // all of them in one plane.
  vxtest::MultiPatchLayout s;
  s.parts.push_back({0, 6});
  // Columns of a nearly square grid; the added 1 keeps the divisor above 0 and rounds up. For n =
  // 1000 there are 32 columns, so triangle 33 sits in column 1 of row 1, at (0.8, 0.7).
  const int row = static_cast<int>(std::sqrt(double(n))) + 1;
  for (int i = 0; i < n; ++i) {
    const double x = (i % row) * 0.8, y = (i / row) * 0.7;
    // Each triangle is 1.1 wide and 0.9 high while the grid steps are 0.8 and 0.7, so neighbours
    // overlap and the union has real work to do.
    const double p[6] = {x, y, x + 1.1, y + 0.1, x + 0.4, y + 0.9};
    for (int k = 0; k < 3; ++k) s.xyz.insert(s.xyz.end(), {p[2 * k], p[2 * k + 1], rise * i});
    // Four points, the first one repeated, since a GEOS ring must be closed. This is why the loops
    // over xy step by 8 doubles.
    if (xy) xy->insert(xy->end(), {p[0], p[1], p[2], p[3], p[4], p[5], p[0], p[1]});
  }
  return vxtest::CurrentForm(s);
}

// Area of the multipatch as IArea gives it, or -1 when the interface is not there, which fails the
// comparison with a positive area.
double FootprintArea(IKOVAShape2* mp) {
  ComPtr<IArea> area;
  double a = -1;
  if (SUCCEEDED(mp->QueryInterface(IID_IArea, area.VoidAddress()))) area->get_Area(&a);
  return a;
}

void BM_MultiPatchFootprint_Vexa(benchmark::State& state) {
  std::vector<double> xy;
  Bytes bytes = TrianglesBuffer(static_cast<int>(state.range(0)), &xy);
  Geos g;
  std::vector<GEOSGeometry*> parts;
  // Eight doubles are one closed triangle of four points. The ring takes the coordinate sequence
  // and the polygon takes the ring, so only the polygon is kept.
  for (size_t i = 0; i < xy.size(); i += 8)
    parts.push_back(GEOSGeom_createPolygon_r(
        g.h, GEOSGeom_createLinearRing_r(g.h, GEOSCoordSeq_copyFromBuffer_r(g.h, xy.data() + i, 4, 0, 0)), nullptr,
        0));
  // The collection takes ownership of every polygon in parts, so the vector's pointers must not be
  // destroyed separately. Its members overlap; it serves only as input to the union.
  GEOSGeometry* all =
      GEOSGeom_createCollection_r(g.h, GEOS_MULTIPOLYGON, parts.data(), static_cast<unsigned>(parts.size()));
  // The union is a new geometry with its own lifetime, so it and its input are both destroyed
  // below.
  GEOSGeometry* united = GEOSUnaryUnion_r(g.h, all);
  double expected = 0;
  GEOSArea_r(g.h, united, &expected);
  GEOSGeom_destroy_r(g.h, united);
  GEOSGeom_destroy_r(g.h, all);
  ComPtr<IKOVAShape2> first = Imported(bytes);
  // Relative to the expected area, so the same bound serves 10^3 and 10^5 triangles.
  if (!bench::Check(state, first && std::fabs(FootprintArea(first.Get()) - expected) < 1e-6 * expected,
                    "footprint differs from GEOS's union"))
    return;
  // Imports anew on each pass, so that no footprint from an earlier pass can be reused; the import
  // is part of the time.
  for (auto _ : state) {
    ComPtr<IKOVAShape2> mp = Imported(bytes);
    benchmark::DoNotOptimize(FootprintArea(mp.Get()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MultiPatchFootprint_Geos(benchmark::State& state) {
  std::vector<double> xy;
  // Called only for the rings it adds to xy; the returned buffer is dropped.
  TrianglesBuffer(static_cast<int>(state.range(0)), &xy);
  Geos g;
  std::vector<GEOSGeometry*> parts;
  for (size_t i = 0; i < xy.size(); i += 8)
    parts.push_back(GEOSGeom_createPolygon_r(
        g.h, GEOSGeom_createLinearRing_r(g.h, GEOSCoordSeq_copyFromBuffer_r(g.h, xy.data() + i, 4, 0, 0)), nullptr,
        0));
  GEOSGeometry* all =
      GEOSGeom_createCollection_r(g.h, GEOS_MULTIPOLYGON, parts.data(), static_cast<unsigned>(parts.size()));
  // The collection is built once. A pass covers the union and the release of its result.
  for (auto _ : state) {
    GEOSGeometry* united = GEOSUnaryUnion_r(g.h, all);
    benchmark::DoNotOptimize(united);
    GEOSGeom_destroy_r(g.h, united);
  }
  GEOSGeom_destroy_r(g.h, all);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// 10^6 triangles in one plane: its volume is 0, so every query sums the cached list again.
constexpr int kVolumeTriangles = 1000000;

void BM_MultiPatchVolume_Vexa(benchmark::State& state) {
  Bytes bytes = TrianglesBuffer(kVolumeTriangles, nullptr, 0.0);
  ComPtr<IKOVAShape2> mp = Imported(bytes);
  ComPtr<IVolume> volume;
  // Starts at -1 so that a call that leaves it alone cannot pass for the expected 0. The
  // comparison can be exact because every height is exactly 0, which makes every term of the
  // volume 0.
  double v = -1;
  if (!bench::Check(state, mp && SUCCEEDED(mp->QueryInterface(IID_IVolume, volume.VoidAddress())) &&
                               SUCCEEDED(volume->get_Volume(&v)) && v == 0,
                    "a flat surface encloses something"))
    return;
  // The same multipatch answers every pass, so neither import nor triangulation is timed.
  for (auto _ : state) {
    volume->get_Volume(&v);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * kVolumeTriangles);
}

// Takes the triangles from the multipatch's own export, so the plain loop works through the same
// corners as the library.
void BM_MultiPatchVolume_Std(benchmark::State& state) {
  Bytes bytes = TrianglesBuffer(kVolumeTriangles, nullptr, 0.0);
  ComPtr<IKOVAShape2> mp = Imported(bytes);
  ComPtr<ITriangulatedShape> shape;
  LONG count = 0, size = 0;
  BYTE* block = nullptr;
  short allocated = 0;
  if (!bench::Check(state, mp && SUCCEEDED(mp->QueryInterface(IID_ITriangulatedShape, shape.VoidAddress())) &&
                               SUCCEEDED(shape->ExportToTriangulatedShape(&count, &block, &size, &allocated)),
                    "no triangles"))
    return;
  // A copy of the exported corners, three per triangle, so the timed loop reads one plain array.
  std::vector<WKSPointZ> v(reinterpret_cast<WKSPointZ*>(block), reinterpret_cast<WKSPointZ*>(block) + 3 * count);
  for (auto _ : state) {
    // Every triangle forms a tetrahedron with this corner, and the signed volumes add up to the
    // enclosed volume. Triangle 0 contains the corner and would add 0, so the loop starts at 1.
    const WKSPointZ r = v[0];
    double sum = 0;
    for (LONG t = 1; t < count; ++t) {
      const WKSPointZ* p = &v[3 * static_cast<size_t>(t)];
      const double ax = p[0].X - r.X, ay = p[0].Y - r.Y, az = p[0].Z - r.Z;
      const double bx = p[1].X - r.X, by = p[1].Y - r.Y, bz = p[1].Z - r.Z;
      const double cx = p[2].X - r.X, cy = p[2].Y - r.Y, cz = p[2].Z - r.Z;
      // The triple product a · (b × c), six times the tetrahedron's signed volume. The common
      // factor 1/6 is left out, as only the cost of the sum matters here.
      sum += ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kVolumeTriangles);
}

// Point queries over 10^5 triangles: the multipatch (its triangle index made by the check
// before the timed loop) beside a scan of every triangle for each point. Items are queries.
constexpr int kQueryTriangles = 100000;

// The seed is fixed and points are drawn one after another, so a shorter list is the start of a
// longer one: the scan's 1000 queries are the first 1000 of the index's 10000.
std::vector<WKSPointZ> QueryPoints(int n) {
  std::mt19937 random(3);
  // Covers the terrain with a margin. With 10^5 triangles there are 317 columns, so X ends near
  // 253.9, Y near 221.4 and heights at 999.99; points therefore fall inside, beside, above and
  // below it.
  std::uniform_real_distribution<double> x(-5, 260), z(-10, 1010);
  std::vector<WKSPointZ> q;
  for (int i = 0; i < n; ++i) q.push_back({x(random), x(random), z(random)});
  return q;
}

// Copies the corners out, so the result does not depend on the multipatch staying alive. Empty on
// failure, which the callers notice by comparing the size with three corners per triangle.
std::vector<WKSPointZ> ExportedTriangles(IKOVAShape2* mp) {
  ComPtr<ITriangulatedShape> shape;
  LONG count = 0, size = 0;
  BYTE* block = nullptr;
  short allocated = 0;
  if (FAILED(mp->QueryInterface(IID_ITriangulatedShape, shape.VoidAddress())) ||
      FAILED(shape->ExportToTriangulatedShape(&count, &block, &size, &allocated)))
    return {};
  return {reinterpret_cast<WKSPointZ*>(block), reinterpret_cast<WKSPointZ*>(block) + 3 * count};
}

// Compares squared distances and takes a single root at the end. The bound t + 2 < size admits
// only complete triangles; with none at all the answer is infinity.
double ScanDistance(const std::vector<WKSPointZ>& v, const WKSPointZ& p) {
  double best = std::numeric_limits<double>::infinity();
  for (size_t t = 0; t + 2 < v.size(); t += 3) best = std::min(best, vxtest::SquaredDistanceToTriangle(p, v[t], v[t + 1], v[t + 2]));
  return std::sqrt(best);
}

void BM_MultiPatchPointDistance_Index(benchmark::State& state) {
  Bytes bytes = TrianglesBuffer(kQueryTriangles, nullptr);
  ComPtr<IKOVAShape2> mp = Imported(bytes);
  ComPtr<IProximityOperator3D> proximity;
  if (!bench::Check(state, mp && SUCCEEDED(mp->QueryInterface(IID_IProximityOperator3D, proximity.VoidAddress())),
                    "no proximity"))
    return;
  const std::vector<WKSPointZ> q = QueryPoints(static_cast<int>(state.range(0)));
  // The point objects are made ahead of the timed loop, so a pass measures the distance calls and
  // not object creation.
  std::vector<ComPtr<IGeometry>> points;
  for (const WKSPointZ& w : q) {
    ComPtr<IPoint> p = bench::New<IPoint>(CLSID_Point);
    ComPtr<IZAware> z;
    if (!p || FAILED(p->QueryInterface(IID_IZAware, z.VoidAddress()))) return state.SkipWithError("no point");
    z->put_ZAware(VARIANT_TRUE);
    p->PutCoords(w.X, w.Y);
    p->put_Z(w.Z);
    ComPtr<IGeometry> g;
    p->QueryInterface(IID_IGeometry, g.VoidAddress());
    points.push_back(g);
  }
  const std::vector<WKSPointZ> v = ExportedTriangles(mp.Get());
  // A wrong triangle count already settles the check and skips the comparisons below.
  bool same = v.size() == 3 * static_cast<size_t>(kQueryTriangles);
  // Compares about ten points spread over the list, since each one costs a scan of all the
  // triangles. For 10000 points the step is 1001, giving points 0, 1001 and so on to 9009. The
  // added 1 keeps the step above 0 for short lists.
  for (size_t i = 0; same && i < points.size(); i += points.size() / 10 + 1) {
    double d = -1;
    // The tolerance is close to absolute for small distances and grows in proportion for large
    // ones, so points near the surface and far from it are both judged fairly.
    same = SUCCEEDED(proximity->ReturnDistance3D(points[i].Get(), &d)) &&
           std::fabs(d - ScanDistance(v, q[i])) <= 1e-9 * (1 + d);
  }
  if (!bench::Check(state, same, "the index answers another distance than the scan")) return;
  for (auto _ : state) {
    double sum = 0;
    for (const ComPtr<IGeometry>& p : points) {
      double d = 0;
      proximity->ReturnDistance3D(p.Get(), &d);
      // Summing uses every answer, so one DoNotOptimize after the loop covers them all.
      sum += d;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MultiPatchPointDistance_Scan(benchmark::State& state) {
  Bytes bytes = TrianglesBuffer(kQueryTriangles, nullptr);
  ComPtr<IKOVAShape2> mp = Imported(bytes);
  // A failed import gives an empty list, which the next check turns into a skipped benchmark
  // instead of a null access.
  const std::vector<WKSPointZ> v = mp ? ExportedTriangles(mp.Get()) : std::vector<WKSPointZ>{};
  if (!bench::Check(state, v.size() == 3 * static_cast<size_t>(kQueryTriangles), "no triangles")) return;
  const std::vector<WKSPointZ> q = QueryPoints(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    double sum = 0;
    for (const WKSPointZ& p : q) sum += ScanDistance(v, p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A Z-aware polyline through the given points, or null when any step fails. The conditions run
// left to right, so Z awareness is set before the points with their heights are added.
ComPtr<IGeometry> PolylineZ(const std::vector<WKSPointZ>& points) {
  ComPtr<IPointCollection4> c = bench::New<IPointCollection4>(CLSID_Polyline);
  ComPtr<IZAware> z;
  ComPtr<IGeometry> g;
  // AddWKSPointZs is handed a mutable pointer, so the constant input is copied first.
  std::vector<WKSPointZ> copy(points);
  if (!c || FAILED(c->QueryInterface(IID_IZAware, z.VoidAddress())) || FAILED(z->put_ZAware(VARIANT_TRUE)) ||
      FAILED(c->AddWKSPointZs(static_cast<LONG>(copy.size()), copy.data())) ||
      FAILED(c->QueryInterface(IID_IGeometry, g.VoidAddress())))
    return nullptr;
  return g;
}

// A pair of the environment's table: the multipatch's 10^5 triangles read from its index each
// call, beside a polyline far above them (every triangle's box is asked).
void BM_MultiPatchPairDisjoint3D(benchmark::State& state) {
  Bytes bytes = TrianglesBuffer(kQueryTriangles, nullptr);
  ComPtr<IKOVAShape2> mp = Imported(bytes);
  ComPtr<IRelationalOperator3D> relation;
  if (!bench::Check(state, mp && SUCCEEDED(mp->QueryInterface(IID_IRelationalOperator3D, relation.VoidAddress())),
                    "no relation"))
    return;
  // The triangles end at height 0.01 * 99999 = 999.99, so a line at 5000 is clear of them all.
  ComPtr<IGeometry> above = PolylineZ({{10, 10, 5000}, {20, 30, 5000}});
  // A vertical line at (0.5, 0.3), which is inside the first triangle (0, 0), (1.1, 0.1), (0.4,
  // 0.9) at height 0, so it must meet the multipatch.
  ComPtr<IGeometry> through = PolylineZ({{0.5, 0.3, -10}, {0.5, 0.3, 2000}});
  // Both start at the opposite of the expected answer, so a call that leaves its result untouched
  // fails the check. Testing one disjoint and one meeting line also rules out a constant answer.
  VARIANT_BOOL apart = VARIANT_FALSE, meets = VARIANT_TRUE;
  const bool answered = above && through && SUCCEEDED(relation->Disjoint3D(above.Get(), &apart)) &&
                        SUCCEEDED(relation->Disjoint3D(through.Get(), &meets));
  if (!bench::Check(state, answered && apart == VARIANT_TRUE && meets == VARIANT_FALSE, "another disjointness"))
    return;
  for (auto _ : state) {
    VARIANT_BOOL disjoint = VARIANT_FALSE;
    relation->Disjoint3D(above.Get(), &disjoint);
    benchmark::DoNotOptimize(disjoint);
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Five sizes, 10 to 100000 in steps of ten, all even as the star ring needs in order to close.
BENCHMARK(BM_MultiPatchRingTriangles_Vexa)->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultiPatchRingTriangles_Geos)->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultiPatchFootprint_Vexa)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiPatchFootprint_Geos)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiPatchVolume_Vexa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiPatchVolume_Std)->Unit(benchmark::kMillisecond);
// Ten times the queries of the scan below. Both report queries as items, so compare items per
// second and not the time per iteration.
BENCHMARK(BM_MultiPatchPointDistance_Index)->Arg(10000)->Unit(benchmark::kMillisecond);
// The scan of 10^4 points takes about 10^9 triangle measures: a tenth of them, per query alike.
BENCHMARK(BM_MultiPatchPointDistance_Scan)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiPatchPairDisjoint3D)->Unit(benchmark::kMicrosecond);
