// The pair table as clients reach it, through the geometries' own COM interfaces (the point
// asks the thread's geometry environment), beside GEOS on the same input: Disjoint of two
// points and of a point and a polygon of 10^3 vertices against GEOSPreparedDisjoint_r, the
// distances of the same pairs against GEOSPreparedDistance_r; and the
// bag's WKB of 10^4 points written and read against GEOS's WKB writer and reader, with a copy of
// the same bytes beside. Inputs, GEOS's prepared polygon and our polygon's index are made before
// the timed loops; answers are checked outside them. The environment's ProjectWKSPoints of 10^6
// geographic points to UTM zone 33 north beside PROJ's proj_trans_generic through the same
// operation (the coordinate systems are the test fakes whose arithmetic is that operation), and a
// bag of 10^4 polylines projected beside projecting each of its members in a loop. (The bags'
// N x M relations beside GEOS's tree: bench_relations.cpp.)
#include <geos_c.h>

#include <cmath>
#include <vector>

#include "BenchLibrary.h"
#include "GeometryProjectionFakes.h"
#include "vexa/environment.h"
#include "vexa/srfactory.h"

namespace {

// Circle adds a closing vertex, so the rings built from this count hold 1001 points.
constexpr int c_polygonVertices = 1000;
constexpr int c_bagMembers = 10000;

// Returns n + 1 points: n vertices spaced evenly and then the first one again. The closing point
// is copied rather than computed at angle -2 pi, where rounding would miss the start, and GEOS
// accepts only a ring whose ends match exactly. With n = 4 and r = 100 the order is (100, 0), (0,
// -100), (-100, 0), (0, 100), (100, 0), up to rounding. n must be at least 1, as the ring's front
// is read.
std::vector<WKSPoint> Circle(int n, double r) {
  std::vector<WKSPoint> ring;
  for (int i = 0; i < n; ++i) {
    const double a = -2 * M_PI * i / n;  // clockwise
    ring.push_back({r * std::cos(a), r * std::sin(a)});
  }
  ring.push_back(ring.front());
  return ring;
}

ComPtr<IGeometry> Point(double x, double y) {
  ComPtr<IPoint> p = bench::New<IPoint>(CLSID_Point);
  if (p) p->PutCoords(x, y);
  return bench::As<IGeometry>(p);
}

// A polygon as a client receives one from outside: made by the environment's factory from its
// shape buffer, and allowed its index.
ComPtr<IGeometry> Polygon(const std::vector<WKSPoint>& ring) {
  ComPtr<IPointCollection> points = bench::New<IPointCollection>(CLSID_Polygon);
  ComPtr<IGeometryFactory> factory = bench::New<IGeometryFactory>(CLSID_GeometryEnvironment);
  if (!points || !factory) return {};
  // The cast is there because AddWKSPoints takes a non-const pointer, while the ring is shared
  // with the GEOS side as const.
  points->AddWKSPoints(static_cast<LONG>(ring.size()), const_cast<WKSPoint*>(ring.data()));
  // Runs before the export, so the buffer given to the factory describes the simplified polygon
  // and not the raw ring.
  bench::As<ITopologicalOperator>(points)->Simplify();
  bench::Bytes shape = bench::ShapeOf(bench::As<IKOVAShape>(points).Get());
  LONG size = static_cast<LONG>(shape.size());
  ComPtr<IGeometry> made;
  if (FAILED(factory->CreateGeometry(&size, shape.data(), made.Address()))) return {};
  // Indexed, as GEOS's prepared polygon is.
  bench::As<ISpatialIndex>(made)->put_AllowIndexing(VARIANT_TRUE);
  return made;
}

// Owns one GEOS context for the length of a benchmark. Whatever is made with h has to be destroyed
// before this object leaves scope, because the destructor finishes the context.
struct Geos {
  GEOSContextHandle_t h = GEOS_init_r();
  ~Geos() { GEOS_finish_r(h); }
  GEOSGeometry* Point(double x, double y) const { return GEOSGeom_createPointFromXY_r(h, x, y); }
  // The ring must already be closed. GEOS passes ownership inwards at each step: the linear ring
  // takes the coordinate sequence and the polygon takes the ring, so the caller destroys only the
  // polygon.
  GEOSGeometry* Polygon(const std::vector<WKSPoint>& ring) const {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.size()), 2);
    for (unsigned i = 0; i < ring.size(); ++i) GEOSCoordSeq_setXY_r(h, seq, i, ring[i].X, ring[i].Y);
    return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, seq), nullptr, 0);
  }
};

// Queries around the polygon's edge, so that both sides test the boundary.
std::vector<WKSPoint> Queries() {
  std::vector<WKSPoint> q;
  // The count is a power of two on purpose of the timed loops, which wrap their index with & 1023;
  // another count needs another mask there.
  for (int i = 0; i < 1024; ++i) {
    // The remainder runs through 0 to 999 in scattered order, so r lies from 90 up to 109.98
    // around the circle of radius 100. For i = 0, r is 90 and the point is inside; for i = 1, 7919
    // % 1000 = 919 gives r = 108.38, outside. Neighbouring queries thus differ in both direction
    // and side.
    const double a = 0.37 * i, r = 90 + 20 * ((i * 7919) % 1000) / 1000.0;
    q.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return q;
}

// ---- Disjoint, distance ------------------------------------------------------------------------

void BM_DisjointPointPolygon_Vexa(benchmark::State& state) {
  const std::vector<WKSPoint> ring = Circle(c_polygonVertices, 100);
  ComPtr<IGeometry> polygon = Polygon(ring);
  const std::vector<WKSPoint> queries = Queries();
  std::vector<ComPtr<IGeometry>> points;
  // The point objects are made here so that the timed loop pays for the relation alone and not for
  // creating COM objects.
  for (const WKSPoint& q : queries) points.push_back(Point(q.X, q.Y));
  ComPtr<IRelationalOperator> rel = bench::As<IRelationalOperator>(polygon);
  Geos g;
  GEOSGeometry* theirs = g.Polygon(ring);
  int agree = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    VARIANT_BOOL r = VARIANT_FALSE;
    GEOSGeometry* p = g.Point(queries[i].X, queries[i].Y);
    // A null rel or a failed call adds nothing, so agree falls short and the check below stops the
    // run before rel is used. r != 0 turns VARIANT_TRUE, which is -1, into a plain bool, and only
    // 1 from GEOS means true, since it reports an exception as 2.
    agree += rel && SUCCEEDED(rel->Disjoint(points[i].Get(), &r)) && (r != 0) == (GEOSDisjoint_r(g.h, theirs, p) == 1);
    GEOSGeom_destroy_r(g.h, p);
  }
  // Destroyed ahead of the check, whose failure returns early.
  GEOSGeom_destroy_r(g.h, theirs);
  if (!bench::Check(state, agree == static_cast<int>(points.size()), "answers as GEOS's")) return;
  size_t i = 0;
  for (auto _ : state) {
    VARIANT_BOOL r;
    // The mask walks the 1024 points in a circle: when i reaches 1024 the index is 0 again.
    rel->Disjoint(points[i++ & 1023].Get(), &r);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DisjointPointPolygon_Vexa);

void BM_DisjointPointPolygon_Geos(benchmark::State& state) {
  Geos g;
  GEOSGeometry* polygon = g.Polygon(Circle(c_polygonVertices, 100));
  // The prepared geometry refers to the polygon without owning it, so the polygon has to outlive
  // it; the cleanup below destroys them in that order.
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(g.h, polygon);
  std::vector<GEOSGeometry*> points;
  for (const WKSPoint& q : Queries()) points.push_back(g.Point(q.X, q.Y));
  GEOSPreparedDisjoint_r(g.h, prepared, points[0]);  // builds the index
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(GEOSPreparedDisjoint_r(g.h, prepared, points[i++ & 1023]));
  for (GEOSGeometry* p : points) GEOSGeom_destroy_r(g.h, p);
  GEOSPreparedGeom_destroy_r(g.h, prepared);
  GEOSGeom_destroy_r(g.h, polygon);
}
BENCHMARK(BM_DisjointPointPolygon_Geos);

// Two points, (1, 2) and (1, 2.5) or (4, 6): ask(first, second) gives the answer, the same in the
// check and in the timed loop, through COM on our side.
template <class Face, class Ask>
void OurPointPair(benchmark::State& state, WKSPoint q, Ask ask, const char* what) {
  ComPtr<IGeometry> a = Point(1, 2), b = Point(q.X, q.Y);
  // The interface is asked for once, outside the loop, so the timing holds the call through it and
  // not the query for it.
  ComPtr<Face> face = bench::As<Face>(a);
  // face is tested first, so ask never receives a null interface. Since ask returns whether the
  // answer was right, the timed loop includes that small comparison on both sides.
  if (!bench::Check(state, face && ask(face.Get(), b.Get()), what)) return;
  for (auto _ : state) benchmark::DoNotOptimize(ask(face.Get(), b.Get()));
}

// The same on GEOS's side, the first point prepared.
template <class Ask>
void GeosPointPair(benchmark::State& state, WKSPoint q, Ask ask, const char* what) {
  Geos g;
  GEOSGeometry* a = g.Point(1, 2);
  GEOSGeometry* b = g.Point(q.X, q.Y);
  // Prepared from a and still dependent on it, so it is destroyed before a below.
  const GEOSPreparedGeometry* pa = GEOSPrepare_r(g.h, a);
  // A block instead of an early return, so that the three GEOS objects are destroyed whether or
  // not the check passes.
  if (bench::Check(state, ask(g.h, pa, a, b), what)) {
    for (auto _ : state) benchmark::DoNotOptimize(ask(g.h, pa, a, b));
  }
  GEOSPreparedGeom_destroy_r(g.h, pa);
  GEOSGeom_destroy_r(g.h, a);
  GEOSGeom_destroy_r(g.h, b);
}

void BM_DisjointPointPoint_Vexa(benchmark::State& state) {
  // The points share x = 1 and differ by 0.5 in y, so a comparison of x alone cannot settle that
  // they are disjoint.
  OurPointPair<IRelationalOperator>(state, {1, 2.5}, [](IRelationalOperator* a, IGeometry* b) {
    VARIANT_BOOL r = VARIANT_FALSE;
    return a->Disjoint(b, &r) == S_OK && r;
  }, "disjoint points");
}
BENCHMARK(BM_DisjointPointPoint_Vexa);

void BM_DisjointPointPoint_Geos(benchmark::State& state) {
  // The helper hands over both the prepared and the plain first point; this form uses the prepared
  // one. Comparing with 1 keeps an exception, reported as 2, from passing as true.
  GeosPointPair(state, {1, 2.5}, [](GEOSContextHandle_t h, const GEOSPreparedGeometry* pa, GEOSGeometry*, GEOSGeometry* b) {
    return GEOSPreparedDisjoint_r(h, pa, b) == 1;
  }, "disjoint points");
}
BENCHMARK(BM_DisjointPointPoint_Geos);

void BM_DistancePointPoint_Vexa(benchmark::State& state) {
  // From (1, 2) to (4, 6) the differences are 3 and 4, so the distance is the root of 25. The
  // values are exact in double, which is why d == 5 needs no tolerance.
  OurPointPair<IProximityOperator>(state, {4, 6}, [](IProximityOperator* a, IGeometry* b) {
    double d = 0;
    return a->ReturnDistance(b, &d) == S_OK && d == 5;
  }, "the points' distance");
}
BENCHMARK(BM_DistancePointPoint_Vexa);

void BM_DistancePointPoint_Geos(benchmark::State& state) {
  GeosPointPair(state, {4, 6}, [](GEOSContextHandle_t h, const GEOSPreparedGeometry* pa, GEOSGeometry*, GEOSGeometry* b) {
    double d = 0;
    return GEOSPreparedDistance_r(h, pa, b, &d) == 1 && d == 5;
  }, "the points' distance");
}
BENCHMARK(BM_DistancePointPoint_Geos);

// GEOS's plain form, faster than its prepared one for two points.
void BM_DistancePointPoint_GeosPlain(benchmark::State& state) {
  // Uses the plain point a and leaves the prepared one alone; the helper still builds that one,
  // but outside the timed loop.
  GeosPointPair(state, {4, 6}, [](GEOSContextHandle_t h, const GEOSPreparedGeometry*, GEOSGeometry* a, GEOSGeometry* b) {
    double d = 0;
    return GEOSDistance_r(h, a, b, &d) == 1 && d == 5;
  }, "the points' distance");
}
BENCHMARK(BM_DistancePointPoint_GeosPlain);

void BM_DistancePointPolygon_Vexa(benchmark::State& state) {
  const std::vector<WKSPoint> ring = Circle(c_polygonVertices, 100);
  ComPtr<IGeometry> polygon = Polygon(ring);
  const std::vector<WKSPoint> queries = Queries();
  std::vector<ComPtr<IGeometry>> points;
  for (const WKSPoint& q : queries) points.push_back(Point(q.X, q.Y));
  ComPtr<IProximityOperator> near = bench::As<IProximityOperator>(polygon);
  Geos g;
  GEOSGeometry* theirs = g.Polygon(ring);
  int agree = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    // The two start values differ by 1, far over the tolerance, so a call that leaves its result
    // untouched cannot count as agreement.
    double ours = -1, geos = -2;
    GEOSGeometry* p = g.Point(queries[i].X, queries[i].Y);
    GEOSDistance_r(g.h, theirs, p, &geos);
    // The tolerance is 1e-12 absolute for distances up to 1 and relative above that: at a distance
    // of 8 it is 8e-12. Queries inside the polygon have distance 0 and fall under the absolute
    // part.
    agree += near && near->ReturnDistance(points[i].Get(), &ours) == S_OK &&
             std::fabs(ours - geos) <= 1e-12 * std::max(1.0, geos);
    GEOSGeom_destroy_r(g.h, p);
  }
  GEOSGeom_destroy_r(g.h, theirs);
  if (!bench::Check(state, agree == static_cast<int>(points.size()), "distances as GEOS's")) return;
  size_t i = 0;
  for (auto _ : state) {
    double d;
    near->ReturnDistance(points[i++ & 1023].Get(), &d);
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_DistancePointPolygon_Vexa);

void BM_DistancePointPolygon_Geos(benchmark::State& state) {
  Geos g;
  GEOSGeometry* polygon = g.Polygon(Circle(c_polygonVertices, 100));
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(g.h, polygon);
  std::vector<GEOSGeometry*> points;
  for (const WKSPoint& q : Queries()) points.push_back(g.Point(q.X, q.Y));
  double d = 0;
  // An untimed first call, so that what GEOS builds lazily for the prepared polygon is not charged
  // to the first iteration.
  GEOSPreparedDistance_r(g.h, prepared, points[0], &d);
  size_t i = 0;
  for (auto _ : state) {
    GEOSPreparedDistance_r(g.h, prepared, points[i++ & 1023], &d);
    benchmark::DoNotOptimize(d);
  }
  for (GEOSGeometry* p : points) GEOSGeom_destroy_r(g.h, p);
  GEOSPreparedGeom_destroy_r(g.h, prepared);
  GEOSGeom_destroy_r(g.h, polygon);
}
BENCHMARK(BM_DistancePointPolygon_Geos);

// ---- Bag WKB -----------------------------------------------------------------------------------

ComPtr<IWkb> PointBag() {
  ComPtr<IGeometryCollection> bag = bench::New<IGeometryCollection>(CLSID_GeometryBag);
  // The loop condition also tests bag, so a failed creation adds nothing. Each point is a
  // temporary whose reference is dropped at the end of the statement; member i lies at (i, -i), so
  // no two members are alike.
  for (int i = 0; bag && i < c_bagMembers; ++i) bag->AddGeometry(Point(i, -i).Get(), nullptr, nullptr);
  return bench::As<IWkb>(bag);
}

// Asks for the size first and then exports into a buffer of just that length. size goes in as the
// room available, and form must not be null.
bench::Bytes BagWkb(IWkb* form) {
  LONG size = 0;
  form->get_WkbSize(&size);
  bench::Bytes bytes(static_cast<size_t>(size));
  form->ExportToWkb(&size, bytes.data());
  return bytes;
}

void BM_BagWkbWrite_Vexa(benchmark::State& state) {
  ComPtr<IWkb> form = PointBag();
  // The collection header takes 9 bytes (byte order 1, type 4, count 4) and each 2D point 21 (byte
  // order 1, type 4, two doubles 16), so 10000 members make 210009 bytes. A bag that lost a member
  // or wrote a Z would fail here.
  if (!bench::Check(state, form && BagWkb(form.Get()).size() == 9 + 21u * c_bagMembers, "bag form")) return;
  bench::Bytes out(9 + 21u * c_bagMembers);
  for (auto _ : state) {
    // Set again on every pass because the call receives it by pointer and may change it. The
    // output buffer is reused, so no allocation for it is timed on this side.
    LONG size = static_cast<LONG>(out.size());
    form->ExportToWkb(&size, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_BagWkbWrite_Vexa);

void BM_BagWkbWrite_Geos(benchmark::State& state) {
  Geos g;
  std::vector<GEOSGeometry*> points;
  for (int i = 0; i < c_bagMembers; ++i) points.push_back(g.Point(i, -i));
  // The collection takes ownership of the points but not of the array that lists them, so
  // destroying the collection frees every point and the vector only drops its pointers.
  GEOSGeometry* collection =
      GEOSGeom_createCollection_r(g.h, GEOS_GEOMETRYCOLLECTION, points.data(), static_cast<unsigned>(points.size()));
  GEOSWKBWriter* writer = GEOSWKBWriter_create_r(g.h);
  // Two dimensions, to give the same 21 bytes per point as the bag's form.
  GEOSWKBWriter_setOutputDimension_r(g.h, writer, 2);
  for (auto _ : state) {
    size_t n = 0;
    unsigned char* out = GEOSWKBWriter_write_r(g.h, writer, collection, &n);
    benchmark::DoNotOptimize(out);
    // GEOS allocates a new buffer for each write, so allocating and freeing it belong to the time
    // measured.
    GEOSFree_r(g.h, out);
  }
  GEOSWKBWriter_destroy_r(g.h, writer);
  GEOSGeom_destroy_r(g.h, collection);
}
BENCHMARK(BM_BagWkbWrite_Geos);

void BM_BagWkbWrite_Std(benchmark::State& state) {
  ComPtr<IWkb> form = PointBag();
  // A list of one buffer: the whole bag's bytes are copied as a single block.
  bench::CopyLoop(state, {BagWkb(form.Get())});
}
BENCHMARK(BM_BagWkbWrite_Std);

void BM_BagWkbRead_Vexa(benchmark::State& state) {
  bench::Bytes bytes = BagWkb(PointBag().Get());
  ComPtr<IWkb> target = bench::As<IWkb>(bench::New<IGeometryCollection>(CLSID_GeometryBag));
  LONG size = static_cast<LONG>(bytes.size());
  // Writing the target out again and comparing the bytes covers the count, the order and the
  // coordinates of the members at once.
  if (!bench::Check(state, target && target->ImportFromWkb(&size, bytes.data()) == S_OK &&
                               BagWkb(target.Get()) == bytes, "bag read back"))
    return;
  for (auto _ : state) {
    size = static_cast<LONG>(bytes.size());
    // The same bag is the target each time and already holds members from the check, so the timing
    // covers importing into a filled bag and not into a new one.
    target->ImportFromWkb(&size, bytes.data());
    benchmark::DoNotOptimize(size);
  }
}
BENCHMARK(BM_BagWkbRead_Vexa);

void BM_BagWkbRead_Geos(benchmark::State& state) {
  // GEOS reads the bytes our bag wrote, so both readers work on identical input.
  bench::Bytes bytes = BagWkb(PointBag().Get());
  Geos g;
  GEOSWKBReader* reader = GEOSWKBReader_create_r(g.h);
  for (auto _ : state) {
    GEOSGeometry* read = GEOSWKBReader_read_r(g.h, reader, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(read);
    // Destroying the collection is part of the timed work, as each read creates a new one.
    GEOSGeom_destroy_r(g.h, read);
  }
  GEOSWKBReader_destroy_r(g.h, reader);
}
BENCHMARK(BM_BagWkbRead_Geos);

void BM_BagWkbRead_Std(benchmark::State& state) { bench::CopyLoop(state, {BagWkb(PointBag().Get())}); }
BENCHMARK(BM_BagWkbRead_Std);

// ---- Projection ----------------------------------------------------------------------------

constexpr int c_projectedPoints = 1000000;
constexpr int c_bagPolylines = 10000;
constexpr int c_polylineVertices = 10;

// Holds one reference to each fake and releases them at the end. gcs must stay declared before
// utm: members are initialised in order of declaration, and utm's initialiser uses gcs.
struct Systems {
  vxtest::client::FakeGCS* gcs = new vxtest::client::FakeGCS();
  vxtest::client::FakePCS* utm = new vxtest::client::FakePCS("EPSG:32633", 32633, gcs);
  Systems() {
    // Zone 33 spans longitudes 12 to 18, so its central meridian is 15; the horizon below reaches
    // 90 degrees to either side of it, from -75 to 105.
    utm->centralLongitude = 15;
    utm->geoHorizon = {-75, -80, 105, 84};
  }
  ~Systems() {
    utm->Release();
    gcs->Release();
  }
  // The cast names the interface through which ISpatialReference is reached. The pointer is
  // borrowed: no reference is added, so it is good only while this object lives.
  ISpatialReference* G() const { return static_cast<IGeographicCoordinateSystem2*>(gcs); }
  ISpatialReference* P() const { return static_cast<IProjectedCoordinateSystem5*>(utm); }
};

// Longitudes 10 to 20, latitudes 40 to 60 east and north: all inside the zone's horizon.
std::vector<WKSPoint> GeographicPoints(size_t n) {
  std::vector<WKSPoint> p(n);
  // Longitude moves with each point in steps of 0.01 and latitude with each thousand in steps of
  // 0.02. Point 234567 is at 10 + 567 * 0.01 = 15.67 and 40 + 234 * 0.02 = 44.68. The grid repeats
  // only after a million points.
  for (size_t i = 0; i < n; ++i)
    p[i] = {10 + static_cast<double>(i % 1000) * 0.01, 40 + static_cast<double>(i / 1000 % 1000) * 0.02};
  return p;
}

// Projects in place. X and Y lie interleaved in WKSPoint, so both are passed with the struct's
// size as stride; Z and time are absent, hence null with count 0. p must not be empty, as its
// first element is addressed.
void ProjTrans(PJ* pj, std::vector<WKSPoint>& p) {
  proj_trans_generic(pj, PJ_FWD, &p[0].X, sizeof(WKSPoint), p.size(), &p[0].Y, sizeof(WKSPoint), p.size(), nullptr,
                     0, 0, nullptr, 0, 0);
}

void BM_EnvProjectWKSPoints_Vexa(benchmark::State& state) {
  Systems s;
  ComPtr<IGeometryEnvironmentImpl> env = bench::New<IGeometryEnvironmentImpl>(CLSID_GeometryEnvironment);
  const std::vector<WKSPoint> source = GeographicPoints(c_projectedPoints);
  std::vector<WKSPoint> expected = source, points = source;
  // The reference answer comes from the very operation the fake coordinate system carries, so any
  // difference comes from the path through the environment.
  ProjTrans(s.utm->Operation(), expected);
  LONG kept = 0;
  const bool ok = env &&
                  env->ProjectWKSPoints(static_cast<LONG>(points.size()), points.data(), s.G(), s.P(), &kept,
                                        kovaTransformForward, nullptr, 7, VARIANT_TRUE) == S_OK &&
                  kept == c_projectedPoints;
  // Starts at 1 when the call failed or kept fewer points than it was given, which is over the
  // limit of 1e-6, so the check fails without looking at the coordinates.
  double worst = ok ? 0 : 1;
  for (size_t i = 0; ok && i < points.size(); ++i)
    worst = std::max({worst, std::fabs(points[i].X - expected[i].X), std::fabs(points[i].Y - expected[i].Y)});
  if (!bench::Check(state, worst <= 1e-6, "PROJ's coordinates")) return;
  for (auto _ : state) {
    state.PauseTiming();
    // Projection overwrites its input, so each pass starts from geographic coordinates again; the
    // copy is kept out of the timing.
    points = source;
    state.ResumeTiming();
    env->ProjectWKSPoints(static_cast<LONG>(points.size()), points.data(), s.G(), s.P(), &kept, kovaTransformForward,
                          nullptr, 7, VARIANT_TRUE);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * c_projectedPoints);
}
BENCHMARK(BM_EnvProjectWKSPoints_Vexa)->Unit(benchmark::kMillisecond);

void BM_EnvProjectWKSPoints_Proj(benchmark::State& state) {
  Systems s;
  const std::vector<WKSPoint> source = GeographicPoints(c_projectedPoints);
  std::vector<WKSPoint> points;
  for (auto _ : state) {
    state.PauseTiming();
    points = source;
    state.ResumeTiming();
    ProjTrans(s.utm->Operation(), points);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * c_projectedPoints);
}
BENCHMARK(BM_EnvProjectWKSPoints_Proj)->Unit(benchmark::kMillisecond);

// 10^4 polylines of 10 vertices in geographic coordinates, each its own object.
std::vector<ComPtr<IGeometry>> GeographicPolylines(ISpatialReference* sr) {
  const std::vector<WKSPoint> all = GeographicPoints(static_cast<size_t>(c_bagPolylines) * c_polylineVertices);
  std::vector<ComPtr<IGeometry>> lines;
  for (int i = 0; i < c_bagPolylines; ++i) {
    ComPtr<IPointCollection> line = bench::New<IPointCollection>(CLSID_Polyline);
    if (!line) return {};
    line->AddWKSPoints(c_polylineVertices, const_cast<WKSPoint*>(&all[static_cast<size_t>(i) * c_polylineVertices]));
    ComPtr<IGeometry> g = bench::As<IGeometry>(line);
    g->putref_SpatialReference(sr);
    lines.push_back(g);
  }
  return lines;
}

ComPtr<IGeometry> BagOf(const std::vector<ComPtr<IGeometry>>& members, ISpatialReference* sr) {
  ComPtr<IGeometryCollection> bag = bench::New<IGeometryCollection>(CLSID_GeometryBag);
  if (!bag) return {};
  bench::As<IGeometry>(bag)->putref_SpatialReference(sr);
  // The members are handed over as they are. The check in BM_BagProject_Vexa reads the projected
  // result back from the caller's list, so it relies on the bag holding these same objects.
  for (const ComPtr<IGeometry>& m : members) bag->AddGeometry(m.Get(), nullptr, nullptr);
  return bench::As<IGeometry>(bag);
}

// The library's own WGS 84 and UTM zone 33 north: a bag asks its reference for the projection
// hint once (a reference without that face would have its members relabelled, not moved).
struct LibrarySystems {
  ComPtr<ISpatialReference> gcs, utm;
  LibrarySystems() {
    ComPtr<ISpatialReferenceFactory> env = bench::New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IGeographicCoordinateSystem> g;
    ComPtr<IProjectedCoordinateSystem> p;
    // Both references are set only when both creations succeed; otherwise both stay null, which
    // the benchmark's check on G() and P() catches.
    if (env && SUCCEEDED(env->CreateGeographicCoordinateSystem(4326, g.Address())) &&
        SUCCEEDED(env->CreateProjectedCoordinateSystem(32633, p.Address()))) {
      gcs = bench::As<ISpatialReference>(g);
      utm = bench::As<ISpatialReference>(p);
    }
  }
  ISpatialReference* G() const { return gcs.Get(); }
  ISpatialReference* P() const { return utm.Get(); }
};

// The last vertex of the last member, to hold the two forms against each other.
WKSPoint LastVertex(const std::vector<ComPtr<IGeometry>>& members) {
  // NaN is unequal even to itself, so an empty list or a query that writes nothing makes the
  // comparison of the two forms fail.
  WKSPoint p{NAN, NAN};
  if (members.empty()) return p;
  ComPtr<IPointCollection> points = bench::As<IPointCollection>(members.back());
  points->QueryWKSPoints(c_polylineVertices - 1, 1, &p);
  return p;
}

void BM_BagProject_Vexa(benchmark::State& state) {
  LibrarySystems s;
  // Once outside the timing: the bag's answer is the members' own, vertex for vertex.
  if (!bench::Check(state, s.G() && s.P(), "spatial references")) return;
  // Two separate sets of objects from the same coordinates, because projecting changes them in
  // place: one goes through the bag, the other member by member.
  std::vector<ComPtr<IGeometry>> members = GeographicPolylines(s.G()), alone = GeographicPolylines(s.G());
  ComPtr<IGeometry> bag = BagOf(members, s.G());
  bool ok = bag && bag->Project(s.P()) == S_OK;
  for (ComPtr<IGeometry>& m : alone) ok = ok && m->Project(s.P()) == S_OK;
  const WKSPoint a = LastVertex(members), b = LastVertex(alone);
  // Geographic x values stay below 20, so an x over 1000 shows that the coordinates really moved
  // to metres. Without it, two sets left unprojected would also compare equal.
  if (!bench::Check(state, ok && a.X == b.X && a.Y == b.Y && std::fabs(a.X) > 1000, "bag as its members")) return;
  for (auto _ : state) {
    state.PauseTiming();
    // New members and a new bag for each pass, since the last ones are already projected. Building
    // them and releasing the old ones both happen while the clock is stopped.
    members = GeographicPolylines(s.G());
    bag = BagOf(members, s.G());
    state.ResumeTiming();
    bag->Project(s.P());
  }
  // Counted in polylines, here and in the loop over single members, so the two rates compare
  // directly.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * c_bagPolylines);
}
BENCHMARK(BM_BagProject_Vexa)->Unit(benchmark::kMillisecond);

// The peer: the same members projected one by one.
void BM_BagProject_Std(benchmark::State& state) {
  LibrarySystems s;
  std::vector<ComPtr<IGeometry>> members;
  for (auto _ : state) {
    state.PauseTiming();
    // Built again for each pass for the same reason as in the bag's benchmark, with the clock
    // stopped, so only the Project calls are timed.
    members = GeographicPolylines(s.G());
    state.ResumeTiming();
    for (ComPtr<IGeometry>& m : members) m->Project(s.P());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * c_bagPolylines);
}
BENCHMARK(BM_BagProject_Std)->Unit(benchmark::kMillisecond);

}  // namespace
