// Buffers through the buffer construction (COM: a bag in, a bag out, each input's shape buffer
// read once, each buffer imported once with its arcs) beside GEOSBufferWithParams_r with the
// same quadrant segments, GEOS's geometries made from and its results copied back to coordinate
// arrays inside its timing. Seeded random walks and star polygons of 10^2 ... 10^5 vertices by
// distance 1 with the deviation 0.01 (6 segments a quarter circle); 10^4 points and 10^4 short
// lines dissolved beside GEOS's buffers and GEOSUnaryUnion_r. Each answer's area is checked once,
// outside the timed loop, against GEOS's within the deviation times its perimeter.
// Geographic points: 10^3 points of WGS 1984 buffered by 50 km through the construction, by
// the geodesic route (no projection densification) and by the azimuthal projection, beside
// GeographicLib's own geod_direct loop making the same number of vertices into an array.
// Geographic lines: 10^2 bent three-vertex polylines (about 65 km) buffered by 10 km in the
// azimuthal plane about each, each buffer's geodesic area checked against 2 d L + pi d².
#include <benchmark/benchmark.h>
#include <geodesic.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "BenchLibrary.h"
#include "support/PolyShapeBytes.h"
#include "vexa/buffer.h"
#include "vexa/clsid.h"
#include "vexa/enumerators.h"
#include "vexa/environment.h"
#include "vexa/srfactory.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"

namespace {

using bench::Check;
using bench::New;
using Flat = std::vector<double>;

// Both libraries take their arc accuracy from these two values. acos(0.99) is about 0.1415, pi
// over four times that is about 5.55, and the ceiling makes it 6, so the GEOS chords stay within
// the deviation.
constexpr double c_distance = 1.0, c_deviation = 0.01;
// ceil(pi / (4 acos(1 - deviation / distance)))
const int c_quadrantSegments = static_cast<int>(std::ceil(M_PI / (4 * std::acos(1 - c_deviation / c_distance))));

// A polyline of n vertices, n at least 2 because the spacing divides by n - 1. x runs evenly from
// 0 to 4n, a little over 4 a step, so the line never crosses itself. y moves by up to 3 a step and
// is clamped to 50 either side of zero.
Flat Walk(uint32_t seed, int n) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> step(-1, 1);
  Flat line;
  double y = 0;
  const double width = 4.0 * n;
  for (int i = 0; i < n; ++i) {
    y = std::clamp(y + 3 * step(rng), -50.0, 50.0);
    line.insert(line.end(), {width * i / (n - 1), y});
  }
  return line;
}

// A closed ring of n + 1 vertices around the origin. The radius 2n / pi gives a circumference of
// 4n, so neighbours lie about 4 apart whatever n is; each vertex is pulled in by up to 3. The
// negative angle makes the ring run clockwise.
Flat Star(uint32_t seed, int n) {
  std::mt19937 rng(seed);
  const double radius = 2.0 * n / M_PI;
  std::uniform_real_distribution<double> r(radius - 3, radius);
  Flat ring;
  for (int i = 0; i < n; ++i) {
    const double a = -2 * M_PI * i / n, d = r(rng);
    ring.insert(ring.end(), {d * std::cos(a), d * std::sin(a)});
  }
  // The first vertex is copied rather than computed at i = n, where the sine of a full turn would
  // not come out exactly 0. GEOS refuses a linear ring whose ends are not identical.
  ring.push_back(ring[0]);
  ring.push_back(ring[1]);
  return ring;
}

// Builds a polygon or polyline by writing a shape buffer and importing it, one entry of parts for
// each ring or path. Returns a null pointer when the object can't be created or the import fails,
// so callers test the result.
ComPtr<IGeometry> Make(bool polygon, const std::vector<Flat>& parts) {
  vxtest::Form f;
  f.type = polygon ? 5 : 3;
  for (const Flat& p : parts) {
    // A part's start is the index of its first vertex, so it is taken before the coordinates go
    // in: after a first part of 5 vertices the second starts at 5.
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    f.xy.insert(f.xy.end(), p.begin(), p.end());
  }
  std::vector<unsigned char> bytes = vxtest::Build(f);
  ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
  LONG size = static_cast<LONG>(bytes.size());
  if (!shape || FAILED(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()))) return ComPtr<IGeometry>();
  return bench::As<IGeometry>(shape);
}

ComPtr<IGeometry> PointAt(double x, double y) {
  ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
  if (p) p->PutCoords(x, y);
  return bench::As<IGeometry>(p);
}

// Copies the flat x, y pairs into a two-dimensional GEOS geometry. Each create call takes over the
// sequence or ring passed to it, so the caller destroys the returned geometry and nothing else.
// Kind 2 needs a ring that is already closed.
GEOSGeometry* GeosOf(GEOSContextHandle_t h, const Flat& xy, int kind) {  // 0 point, 1 line, 2 polygon
  GEOSCoordSequence* s = GEOSCoordSeq_copyFromBuffer_r(h, xy.data(), static_cast<unsigned>(xy.size() / 2), 0, 0);
  if (kind == 0) return GEOSGeom_createPoint_r(h, s);
  if (kind == 1) return GEOSGeom_createLineString_r(h, s);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, s), nullptr, 0);
}

// Appends the coordinates of g to the array, walking down recursively: a polygon gives its outer
// ring and then its holes, a collection gives its members in turn. Only lines and rings hold the
// coordinates that are copied.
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
    // The old size is kept as the write position, so earlier rings stay in place. The data pointer
    // must be read after the resize, which may move the storage.
    const size_t at = into.size();
    into.resize(at + 2 * n);
    GEOSCoordSeq_copyToBuffer_r(h, s, into.data() + at, 0, 0);
    return;
  }
  for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i) CopyOut(h, GEOSGetGeometryN_r(h, g, i), into);
}

// GEOS's buffers of the inputs (united when asked), their coordinates copied out; the area and
// perimeter of the answer when asked for.
void GeosRun(GEOSContextHandle_t h, const std::vector<Flat>& inputs, int kind, bool unite, std::vector<double>& out,
             double* area = nullptr, double* perimeter = nullptr) {
  // One parameter object serves all the inputs. Only the quadrant segments are set; round ends and
  // joins are the GEOS defaults.
  GEOSBufferParams* params = GEOSBufferParams_create_r(h);
  GEOSBufferParams_setQuadrantSegments_r(h, params, c_quadrantSegments);
  std::vector<GEOSGeometry*> buffers;
  for (const Flat& xy : inputs) {
    GEOSGeometry* g = GeosOf(h, xy, kind);
    buffers.push_back(GEOSBufferWithParams_r(h, g, params, c_distance));
    GEOSGeom_destroy_r(h, g);
  }
  GEOSBufferParams_destroy_r(h, params);
  // The collection takes ownership of the buffers, so they are never destroyed one by one.
  GEOSGeometry* all =
      GEOSGeom_createCollection_r(h, GEOS_GEOMETRYCOLLECTION, buffers.data(), static_cast<unsigned>(buffers.size()));
  // Without a union the answer is the collection itself, which is why it is destroyed separately
  // below only when the two pointers differ.
  GEOSGeometry* answer = unite ? GEOSUnaryUnion_r(h, all) : all;
  // Clearing keeps the capacity, so a caller that passes the same vector again does not pay for
  // its growth each time.
  out.clear();
  CopyOut(h, answer, out);
  // The timed loop passes neither pointer, which keeps these two measurements out of the GEOS
  // timing.
  if (area) GEOSArea_r(h, answer, area);
  if (perimeter) GEOSLength_r(h, answer, perimeter);  // a polygon's length is its perimeter
  if (answer != all) GEOSGeom_destroy_r(h, answer);
  GEOSGeom_destroy_r(h, all);
}

// Holds the construction object and the bag of inputs, set up once so that Run can be repeated on
// them. The caller checks both pointers and fills the bag before the first Run.
struct Construction {
  ComPtr<IBufferConstruction> object;
  ComPtr<IGeometryCollection> inputs;
  explicit Construction(bool unite) : object(New<IBufferConstruction>(CLSID_BufferConstruction)) {
    ComPtr<IBufferConstructionProperties> p = bench::As<IBufferConstructionProperties>(object);
    if (p) {
      // The same deviation that fixes the quadrant segments for GEOS, so both sides approximate
      // the circles equally closely.
      p->put_DensifyDeviation(c_deviation);
      p->put_UnionOverlappingBuffers(unite ? VARIANT_TRUE : VARIANT_FALSE);
    }
    inputs = New<IGeometryCollection>(CLSID_GeometryBag);
  }
  // The area of all buffers written; negative when the construction failed.
  double Run() {
    // Each run writes to a new bag, so no buffer of an earlier run enters the sum.
    ComPtr<IGeometryCollection> out = New<IGeometryCollection>(CLSID_GeometryBag);
    ComPtr<IEnumGeometry> items = bench::As<IEnumGeometry>(inputs);
    // Any code other than S_OK counts as failure, other success codes included.
    if (!out || !items || object->ConstructBuffers(items.Get(), c_distance, out.Get()) != S_OK) return -1;
    LONG n = 0;
    out->get_GeometryCount(&n);
    double total = 0;
    // Reading the areas is part of Run and therefore of the timed loop. A geometry without IArea
    // adds 0.
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> g;
      out->get_Geometry(i, g.Address());
      ComPtr<IArea> a = bench::As<IArea>(g);
      double v = 0;
      if (a) a->get_Area(&v);
      total += v;
    }
    return total;
  }
};

// The seeds are fixed, so the two libraries get identical inputs for the same what and n.
std::vector<Flat> Inputs(int what, int n) {  // 0 walk, 1 star, 2 points, 3 short lines
  if (what == 0) return {Walk(7, n)};
  if (what == 1) return {Star(7, n)};
  std::mt19937 rng(11);
  // The square grows with n to keep the density constant. For n = 10000 the side is 150 and the
  // area 22500, while the unit circles add up to about 31400, so many overlap and the union has
  // real work.
  const double side = std::sqrt(static_cast<double>(n)) * 1.5;
  std::uniform_real_distribution<double> at(0, side), turn(0, 2 * M_PI);
  std::vector<Flat> out;
  for (int i = 0; i < n; ++i) {
    // The angle is drawn for points too, although only lines use it, so the points are the same as
    // the lines' starting points.
    const double x = at(rng), y = at(rng), a = turn(rng);
    if (what == 2) out.push_back({x, y});
    else out.push_back({x, y, x + std::cos(a), y + std::sin(a)});
  }
  return out;
}

// Fills the construction, checks one run against GEOS, then times further runs. A failed check
// ends the case before its loop starts.
void Vexa(benchmark::State& state, int what) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Flat> inputs = Inputs(what, n);
  const bool unite = what >= 2;
  Construction c(unite);
  if (!Check(state, c.object && c.inputs, "objects")) return;
  for (const Flat& xy : inputs) {
    ComPtr<IGeometry> g = what == 2 ? PointAt(xy[0], xy[1]) : Make(what == 1, {xy});
    if (!Check(state, g && c.inputs->AddGeometry(g.Get(), nullptr, nullptr) == S_OK, "inputs")) return;
  }
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<double> scratch;
  double area = 0, perimeter = 0;
  // Maps the input number to the GEOS kind: walks and short lines become 1, the star 2, points 0.
  GeosRun(h, inputs, what == 0 || what == 3 ? 1 : what == 1 ? 2 : 0, unite, scratch, &area, &perimeter);
  GEOS_finish_r(h);
  const double got = c.Run();
  // An outline displaced by at most the deviation changes the area by about that times the
  // perimeter. For one point, GEOS's 24-sided circle has area 3.106, short of pi by 0.036, and the
  // allowance is 0.01 * 6.27, about 0.063. The -1 of a failed run also misses the bound.
  if (!Check(state, std::fabs(got - area) <= c_deviation * perimeter, "area beside GEOS")) return;
  for (auto _ : state) benchmark::DoNotOptimize(c.Run());
  state.SetItemsProcessed(state.iterations() * n);
}

void Geos(benchmark::State& state, int what) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<Flat> inputs = Inputs(what, n);
  GEOSContextHandle_t h = GEOS_init_r();
  std::vector<double> out;
  for (auto _ : state) {
    // Creating the geometries, buffering, uniting and copying out all happen inside this call and
    // are timed together; the context and the output vector are reused.
    GeosRun(h, inputs, what == 0 || what == 3 ? 1 : what == 1 ? 2 : 0, what >= 2, out);
    benchmark::DoNotOptimize(out.data());
  }
  GEOS_finish_r(h);
  state.SetItemsProcessed(state.iterations() * n);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int n : {100, 1000, 10000, 100000}) b->Arg(n);
  // Wall-clock time is measured, so work done on other threads would count as well.
  b->Unit(benchmark::kMicrosecond)->UseRealTime();
}

// ---- geographic points --------------------------------------------------------------------

constexpr double c_geoDistance = 50e3;
constexpr int c_geoPoints = 1000;

// Centres as longitude in X and latitude in Y. Each call reseeds and returns the same list in the
// same order, which lets GeoChecked pair buffers with centres by index. Latitudes stop at 80
// degrees, far more than 50 km from a pole.
std::vector<WKSPoint> GeoCentres() {
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> lon(-180, 180), lat(-80, 80);
  std::vector<WKSPoint> out(c_geoPoints);
  for (WKSPoint& p : out) p = {lon(rng), lat(rng)};
  return out;
}

struct GeoConstruction {
  ComPtr<IBufferConstruction> object = New<IBufferConstruction>(CLSID_BufferConstruction);
  ComPtr<IGeometryCollection> inputs = New<IGeometryCollection>(CLSID_GeometryBag);
  ComPtr<ISpatialReference> wgs;
  // Must succeed before Run. It leaves the spatial reference in wgs, where GeoLinesVexa picks it
  // up for its own bag.
  bool Make() {
    ComPtr<ISpatialReferenceFactory> env = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IGeographicCoordinateSystem> gcs;
    ComPtr<IUnit> metre;
    ComPtr<IBufferConstructionProperties> p = bench::As<IBufferConstructionProperties>(object);
    if (!env || !p || !inputs || FAILED(env->CreateGeographicCoordinateSystem(4326, gcs.Address())) ||
        FAILED(env->CreateUnit(9001, metre.Address())))
      return false;
    // The coordinates are in degrees; this unit makes the distance passed to ConstructBuffers
    // count in metres.
    p->putref_Unit(metre.Get());
    wgs = bench::As<ISpatialReference>(gcs);
    bench::As<IGeometry>(inputs)->putref_SpatialReference(wgs.Get());
    for (const WKSPoint& c : GeoCentres()) {
      ComPtr<IGeometry> g = PointAt(c.X, c.Y);
      g->putref_SpatialReference(wgs.Get());
      if (inputs->AddGeometry(g.Get(), nullptr, nullptr) != S_OK) return false;
    }
    return true;
  }
  // The vertices of every buffer written; -1 when the construction failed.
  long Run() {
    ComPtr<IGeometryCollection> out = New<IGeometryCollection>(CLSID_GeometryBag);
    ComPtr<IEnumGeometry> items = bench::As<IEnumGeometry>(inputs);
    if (!out || !items || object->ConstructBuffers(items.Get(), c_geoDistance, out.Get()) != S_OK) return -1;
    LONG n = 0;
    out->get_GeometryCount(&n);
    long total = 0;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> g;
      out->get_Geometry(i, g.Address());
      LONG k = 0;
      ComPtr<IPointCollection> points = bench::As<IPointCollection>(g);
      if (points) points->get_PointCount(&k);
      total += k;
    }
    return total;
  }
};

// Every vertex of the construction's buffers at 50 km from its centre within 1 mm.
bool GeoChecked(GeoConstruction& c) {
  ComPtr<IGeometryCollection> out = New<IGeometryCollection>(CLSID_GeometryBag);
  if (!out || c.object->ConstructBuffers(bench::As<IEnumGeometry>(c.inputs).Get(), c_geoDistance, out.Get()) != S_OK)
    return false;
  const std::vector<WKSPoint> centres = GeoCentres();
  LONG n = 0;
  out->get_GeometryCount(&n);
  // The check below compares buffer i with centre i, so it needs exactly one buffer for each
  // point, in input order.
  if (n != c_geoPoints) return false;
  geod_geodesic g;
  geod_init(&g, 6378137.0, 1 / 298.257223563);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IGeometry> b;
    out->get_Geometry(i, b.Address());
    ComPtr<IPointCollection> points = bench::As<IPointCollection>(b);
    LONG k = 0;
    // The smallest closed ring has four vertices, a triangle with its first vertex repeated.
    if (!points || FAILED(points->get_PointCount(&k)) || k < 4) return false;
    std::vector<WKSPoint> v(static_cast<size_t>(k));
    points->QueryWKSPoints(0, k, v.data());
    for (const WKSPoint& p : v) {
      double s = 0;
      // The geodesic functions take latitude before longitude, hence Y before X.
      geod_inverse(&g, centres[static_cast<size_t>(i)].Y, centres[static_cast<size_t>(i)].X, p.Y, p.X, &s, nullptr,
                   nullptr);
      if (std::fabs(s - c_geoDistance) > 1e-3) return false;
    }
  }
  return true;
}

constexpr int c_geoLines = 100;
constexpr double c_geoLineDistance = 10e3;

// Longitudes start within 179 degrees and lines extend 0.6 further east, to 179.6 at most. Even at
// latitude 60 a 10 km buffer adds only about 0.18 degrees, so none reaches the 180 degree
// meridian.
std::vector<Flat> GeoLines() {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> lon(-179, 179), lat(-60, 60);
  std::vector<Flat> out(c_geoLines);
  for (Flat& l : out) {
    const double x = lon(rng), y = lat(rng);
    l = {x, y, x + 0.3, y + 0.1, x + 0.6, y};
  }
  return out;
}

void GeoLinesVexa(benchmark::State& state) {
  GeoConstruction c;
  if (!Check(state, c.object && c.Make(), "objects")) return;
  ComPtr<IGeometryCollection> inputs = New<IGeometryCollection>(CLSID_GeometryBag);
  // The lines get no spatial reference of their own; the bag carries it for them.
  bench::As<IGeometry>(inputs)->putref_SpatialReference(c.wgs.Get());
  const std::vector<Flat> lines = GeoLines();
  for (const Flat& xy : lines) {
    ComPtr<IGeometry> g = Make(false, {xy});
    if (!Check(state, g && inputs->AddGeometry(g.Get(), nullptr, nullptr) == S_OK, "inputs")) return;
  }
  // Replaces the caller's bag with a new one on each call, which releases the previous answer.
  auto run = [&](ComPtr<IGeometryCollection>& out) {
    out = New<IGeometryCollection>(CLSID_GeometryBag);
    return out && c.object->ConstructBuffers(bench::As<IEnumGeometry>(inputs).Get(), c_geoLineDistance,
                                             out.Get()) == S_OK;
  };
  // Outside the timing: each buffer's geodesic area about 2 d L + pi d².
  ComPtr<IGeometryCollection> out;
  bool ok = run(out);
  LONG n = 0;
  if (ok) out->get_GeometryCount(&n);
  ok = ok && n == c_geoLines;
  geod_geodesic g;
  geod_init(&g, 6378137.0, 1 / 298.257223563);
  for (LONG i = 0; ok && i < n; ++i) {
    ComPtr<IGeometry> b;
    out->get_Geometry(i, b.Address());
    ComPtr<IPointCollection> points = bench::As<IPointCollection>(b);
    LONG k = 0;
    ok = points && SUCCEEDED(points->get_PointCount(&k)) && k > 4;
    if (!ok) break;
    std::vector<WKSPoint> v(static_cast<size_t>(k));
    points->QueryWKSPoints(0, k, v.data());
    std::vector<double> lats, lons;
    // The closing vertex is left out because geod_polygonarea joins the last point to the first
    // itself.
    for (LONG j = 0; j + 1 < k; ++j) lats.push_back(v[static_cast<size_t>(j)].Y), lons.push_back(v[static_cast<size_t>(j)].X);
    double area = 0, length = 0;
    geod_polygonarea(&g, lats.data(), lons.data(), static_cast<int>(lats.size()), &area, nullptr);
    const Flat& xy = lines[static_cast<size_t>(i)];
    // Starts at the second vertex and measures back to the one before: j = 2 and j = 4 give the
    // line's two geodesic segments.
    for (size_t j = 2; j + 1 < xy.size(); j += 2) {
      double s = 0;
      geod_inverse(&g, xy[j - 1], xy[j - 2], xy[j + 1], xy[j], &s, nullptr, nullptr);
      length += s;
    }
    const double d = c_geoLineDistance, expected = 2 * d * length + M_PI * d * d;
    // The area's sign depends on the ring's direction, so its magnitude is compared. The formula
    // ignores the bend, which takes off d² (tan(t/2) - t/2) for a turn of t: near the equator,
    // with t about 37 degrees, roughly 1.2 of 1700 square km, well inside the 1 percent.
    ok = std::fabs(std::fabs(area) - expected) < 0.01 * expected;
  }
  if (!Check(state, ok, "geodesic areas of the buffers")) return;
  for (auto _ : state) benchmark::DoNotOptimize(run(out));
  state.SetItemsProcessed(state.iterations() * c_geoLines);
}

// densification: the thread's projection densification (0: the geodesic route).
void GeoVexa(benchmark::State& state, double densification) {
  GeoConstruction c;
  ComPtr<IGeometryEnvironment5> env = New<IGeometryEnvironment5>(CLSID_GeometryEnvironment);
  if (!Check(state, env && c.object && c.Make(), "objects")) return;
  // The setting outlives this function, so the old value is kept and put back for the benchmarks
  // that run after it.
  double kept = 0;
  env->get_ProjectionDensification(&kept);
  env->put_ProjectionDensification(densification);
  // A failed check skips the loop but must not return here, or the old densification would not be
  // restored.
  if (Check(state, GeoChecked(c), "vertices at the geodesic distance")) {
    for (auto _ : state) benchmark::DoNotOptimize(c.Run());
    state.SetItemsProcessed(state.iterations() * c_geoPoints);
  }
  env->put_ProjectionDensification(kept);
}

// GeographicLib alone: the same vertex count per circle, each by geod_direct into an array.
void GeoStd(benchmark::State& state) {
  GeoConstruction c;
  ComPtr<IGeometryEnvironment5> env = New<IGeometryEnvironment5>(CLSID_GeometryEnvironment);
  if (!Check(state, env && c.object && c.Make(), "objects")) return;
  double kept = 0;
  env->get_ProjectionDensification(&kept);
  // Zero selects the geodesic route, so the count matches what BM_BufferGeoPoints_Vexa produces.
  // The construction serves only to supply this count and is not timed.
  env->put_ProjectionDensification(0);
  const long vertices = c.Run();
  env->put_ProjectionDensification(kept);
  if (!Check(state, vertices > 0, "vertex count")) return;
  // Taken as the same for every circle. The division rounds down, so the loop never writes past
  // the 2 * vertices doubles of the array.
  const long perCircle = vertices / c_geoPoints;
  const std::vector<WKSPoint> centres = GeoCentres();
  geod_geodesic g;
  geod_init(&g, 6378137.0, 1 / 298.257223563);
  std::vector<double> out(2 * static_cast<size_t>(vertices));
  for (auto _ : state) {
    size_t k = 0;
    for (const WKSPoint& centre : centres)
      for (long i = 0; i < perCircle; ++i) {
        // Dividing by perCircle - 1 makes the last azimuth 360, repeating the first vertex as a
        // closed ring does: 25 vertices would be 15 degrees apart.
        const double azimuth = 360.0 * static_cast<double>(i) / static_cast<double>(perCircle - 1);
        // Latitude is returned first, so it goes to the odd slot and longitude to the even one,
        // giving x, y order.
        geod_direct(&g, centre.Y, centre.X, azimuth, c_geoDistance, &out[k + 1], &out[k], nullptr);
        k += 2;
      }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * c_geoPoints);
}

}  // namespace

// The captured number is the input kind that Inputs understands, and each Vexa case is paired with
// a GEOS case of the same number and sizes.
BENCHMARK_CAPTURE(Vexa, Polyline, 0)->Apply(Sizes)->Name("BM_BufferPolyline_Vexa");
BENCHMARK_CAPTURE(Geos, Polyline, 0)->Apply(Sizes)->Name("BM_BufferPolyline_Geos");
BENCHMARK_CAPTURE(Vexa, Polygon, 1)->Apply(Sizes)->Name("BM_BufferPolygon_Vexa");
BENCHMARK_CAPTURE(Geos, Polygon, 1)->Apply(Sizes)->Name("BM_BufferPolygon_Geos");
BENCHMARK_CAPTURE(Vexa, PointsUnited, 2)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Name("BM_BufferPointsUnited_Vexa");
BENCHMARK_CAPTURE(Geos, PointsUnited, 2)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Name("BM_BufferPointsUnited_Geos");
BENCHMARK_CAPTURE(Vexa, LinesUnited, 3)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Name("BM_BufferLinesUnited_Vexa");
BENCHMARK_CAPTURE(Geos, LinesUnited, 3)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Name("BM_BufferLinesUnited_Geos");
BENCHMARK_CAPTURE(GeoVexa, Direct, 0.0)->Unit(benchmark::kMillisecond)->UseRealTime()->Name("BM_BufferGeoPoints_Vexa");
BENCHMARK(GeoStd)->Unit(benchmark::kMillisecond)->UseRealTime()->Name("BM_BufferGeoPoints_Std");
BENCHMARK(GeoLinesVexa)->Unit(benchmark::kMillisecond)->UseRealTime()->Name("BM_BufferGeoLines_Vexa");
// A densification above zero takes the azimuthal projection instead of the geodesic route; its
// vertices must pass the same 1 mm check.
BENCHMARK_CAPTURE(GeoVexa, Projected, 1e9)->Unit(benchmark::kMillisecond)->UseRealTime()->Name("BM_BufferGeoPointsProjected_Vexa");
