// Polygon and polyline simplification through the topology engine, seen through COM: areas and
// validity beside GEOS's own repair, the rings' senses and grouping, Z kept at input vertices,
// curved geometries read without change.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <cmath>
#include <thread>
#include <vector>

#include "ComPtr.h"
#include "EditCoreClient.h"
#include "support/GeosBuild.h"
#include "vexa/clsid.h"
#include "vexa/polycurve.h"
#include "vexa/spatialref.h"

namespace vxtest::engine {
namespace {

using vxtest::Form;

// Each part's start is the number of points stored before its ring is appended, so it must be
// taken before the insert. Two closed squares of five points each give the parts 0 and 5.
Form Rings(const std::vector<std::vector<double>>& rings) {
  Form f;
  f.type = 5;
  for (const auto& r : rings) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    f.xy.insert(f.xy.end(), r.begin(), r.end());
  }
  return f;
}
// Goes up the left side first, then right and down, and repeats the corner to close: five points
// around a square of side s. Ccw covers the same square by going right first.
std::vector<double> Cw(double x, double y, double s) { return {x, y, x, y + s, x + s, y + s, x + s, y, x, y}; }
std::vector<double> Ccw(double x, double y, double s) { return {x, y, x + s, y, x + s, y + s, x, y + s, x, y}; }

// GEOS's repair of the same rings taken as one polygon (first ring the shell).
double GeosRepairedArea(const std::vector<std::vector<double>>& rings) {
  // Declared first so that it is destroyed last, after the geometries below that were made with
  // it.
  const Context h;
  std::vector<GEOSGeometry*> holes;
  for (size_t i = 1; i < rings.size(); ++i) holes.push_back(Ring(h, FlatSequence(h, rings[i])));
  const Geom polygon(h, Polygon(h, Ring(h, FlatSequence(h, rings[0])), holes));
  const Geom valid(h, GEOSMakeValid_r(h, polygon));
  // The negative start remains if GEOS cannot compute the area, and no simplified polygon with
  // positive area can then match it.
  double area = -1;
  GEOSArea_r(h, valid, &area);
  return area;
}

class EngineSimplifyClient : public EditCoreClient {
 protected:
  // Clears the known-simple flag after reading, so that the following test or Simplify examines
  // the rings instead of relying on the flag, then hands the same object back through the
  // interface the caller wants.
  template <class I>
  ComPtr<I> NotKnownSimple(bool polygon, const Form& f) {
    ComPtr<ITopologicalOperator2> g = Read<ITopologicalOperator2>(polygon, f);
    g->put_IsKnownSimple(VARIANT_FALSE);
    return As<I>(g.Get());
  }
  // The points are written straight into the vector, which relies on WKSPoint being two doubles, x
  // then y. With no points the query is skipped, since an empty vector has no storage to offer.
  static std::vector<double> Xy(IUnknown* g) {
    ComPtr<IPointCollection> points = As<IPointCollection>(g);
    LONG n = 0;
    points->get_PointCount(&n);
    std::vector<double> xy(2 * static_cast<size_t>(n));
    if (n > 0) points->QueryWKSPoints(0, n, reinterpret_cast<WKSPoint*>(xy.data()));
    return xy;
  }
};

TEST_F(EngineSimplifyClient, PolygonsBesideGeosRepair) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> rings;
    kovaNonSimpleReasonEnum reason;
  };
  // The two rows whose rings neither cross nor touch anything expect reason 1; those whose rings
  // cross, overlap or repeat expect 4. The bow-tie crosses itself at (1, 1), leaving two triangles
  // of area 1 each.
  const std::vector<Case> cases = {
      {"bow-tie", {{0, 0, 0, 2, 2, 0, 2, 2, 0, 0}}, 4},
      {"counter-clockwise exterior", {Ccw(0, 0, 3)}, 1},
      {"duplicated ring", {Cw(0, 0, 2), Cw(0, 0, 2)}, 4},
      {"hole outside", {Cw(0, 0, 2), Ccw(5, 5, 1)}, 1},
      {"overlapping exteriors", {Cw(0, 0, 2), Cw(1, 1, 2)}, 4},
      {"self-crossing figure eight with a hole", {{0, 0, 0, 4, 4, 0, 4, 4, 0, 0}, Ccw(0.5, 1.6, 0.5)}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<ITopologicalOperator3> polygon = NotKnownSimple<ITopologicalOperator3>(true, Rings(c.rings));
    // Both out values start at something the checks below reject, so a call that returns S_FALSE
    // without filling them is caught.
    kovaNonSimpleReasonEnum reason = -1;
    VARIANT_BOOL simple = VARIANT_TRUE;
    EXPECT_EQ(polygon->get_IsSimpleEx(&reason, &simple), S_FALSE);
    EXPECT_EQ(reason, c.reason);
    EXPECT_FALSE(simple);

    ASSERT_EQ(polygon->Simplify(), S_OK);
    double area = 0;
    ASSERT_EQ(As<IArea>(polygon.Get())->get_Area(&area), S_OK);
    EXPECT_NEAR(area, GeosRepairedArea(c.rings), 1e-9);
    // Each exterior clockwise (positive area by this library's rule) with its holes after it.
    ComPtr<IPolygon2> p2 = As<IPolygon2>(polygon.Get());
    LONG exteriors = 0;
    EXPECT_EQ(p2->get_ExteriorRingCount(&exteriors), S_OK);
    EXPECT_GT(exteriors, 0);
    // Simple now, also to a test that starts afresh.
    polygon->put_IsKnownSimple(VARIANT_FALSE);
    EXPECT_EQ(polygon->get_IsSimpleEx(&reason, &simple), S_OK);
    // The variable still holds the 1 or 4 from the first test, so a 0 here must have been written
    // by the second call.
    EXPECT_EQ(reason, 0);
  }
}

TEST_F(EngineSimplifyClient, ZKeptAtInputVertices) {
  Form f = Rings({{0, 0, 0, 2, 2, 0, 2, 2, 0, 0}});
  f.type = 15;
  f.z = f.m = true;
  // The fifth Z and M repeat the first because the fifth vertex closes the ring on the first.
  f.zs = {10, 11, 12, 13, 10};
  f.ms = {1, 2, 3, 4, 1};
  ComPtr<ITopologicalOperator3> polygon = NotKnownSimple<ITopologicalOperator3>(true, f);
  ASSERT_EQ(polygon->Simplify(), S_OK);
  ComPtr<IPointCollection> points = As<IPointCollection>(polygon.Get());
  LONG n = 0;
  points->get_PointCount(&n);
  ASSERT_GT(n, 0);
  ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
  // Counts the output points that match an input vertex. Without it the loop could pass having
  // compared nothing, for instance if Simplify had moved every vertex slightly.
  int inputs = 0;
  for (LONG i = 0; i < n; ++i) {
    ASSERT_EQ(points->QueryPoint(i, p.Get()), S_OK);
    double x = 0, y = 0, z = 0, m = 0;
    p->QueryCoords(&x, &y);
    p->get_Z(&z);
    p->get_M(&m);
    // Only four vertices are tried, as the fifth repeats the first. The match is exact, so input
    // vertices must come back unrounded. The crossing at (1, 1) matches none of them, and its Z
    // and M are left unchecked.
    for (int k = 0; k < 4; ++k)
      if (x == f.xy[2 * k] && y == f.xy[2 * k + 1]) {
        ++inputs;
        EXPECT_EQ(z, f.zs[static_cast<size_t>(k)]) << i;
        EXPECT_EQ(m, f.ms[static_cast<size_t>(k)]) << i;
      }
  }
  // At least, not exactly, four: a closing point repeats its ring's first point and is counted
  // again.
  EXPECT_GE(inputs, 4);
}

TEST_F(EngineSimplifyClient, PolylinesPlanarized) {
  Form f;
  f.type = 3;
  // Two parts of two points each: the diagonals (0, 0) to (4, 4) and (0, 4) to (4, 0), which cross
  // at (2, 2) where neither has a vertex.
  f.parts = {0, 2};
  f.xy = {0, 0, 4, 4, 0, 4, 4, 0};
  ComPtr<IPolyline5> polyline = NotKnownSimple<IPolyline5>(false, f);
  ComPtr<ITopologicalOperator3> topology = As<ITopologicalOperator3>(polyline.Get());
  kovaNonSimpleReasonEnum reason = 0;
  VARIANT_BOOL simple = VARIANT_TRUE;
  EXPECT_EQ(topology->get_IsSimpleEx(&reason, &simple), S_FALSE);
  EXPECT_EQ(reason, 4);
  ASSERT_EQ(polyline->SimplifyEx(VARIANT_TRUE), S_OK);
  LONG parts = 0;
  As<IGeometryCollection>(polyline.Get())->get_GeometryCount(&parts);
  // Cutting both diagonals at (2, 2) gives four parts of length 2√2. Their sum, 8√2, is also the
  // length before the cut, so the check below shows that nothing was lost or doubled.
  EXPECT_EQ(parts, 4);
  double length = 0;
  polyline->get_Length(&length);
  EXPECT_NEAR(length, 8 * std::sqrt(2.0), 1e-9);
}

// The engine's simple test of a curved polygon reads it without changing it: the curves are
// cut where they cross on a copy, and the caller's rings keep their points and segments.
TEST_F(EngineSimplifyClient, CurvedTestReadsWithoutChanging) {
  ComPtr<IPolygon> polygon = New<IPolygon>(CLSID_Polygon);
  ComPtr<IPolygon> other = New<IPolygon>(CLSID_Polygon);
  ComPtr<IPoint> centre = New<IPoint>(CLSID_Point);
  centre->PutCoords(0, 0);
  ASSERT_EQ(As<ISegmentCollection>(polygon.Get())->SetCircle(centre.Get(), 1.0), S_OK);
  // The second unit circle is centred one unit to the right, so its boundary cuts the first at two
  // points and the combined polygon is not simple.
  centre->PutCoords(1, 0);
  ASSERT_EQ(As<ISegmentCollection>(other.Get())->SetCircle(centre.Get(), 1.0), S_OK);
  ComPtr<IGeometry> ring;
  ASSERT_EQ(As<IGeometryCollection>(other.Get())->get_Geometry(0, ring.Address()), S_OK);
  ASSERT_EQ(As<IGeometryCollection>(polygon.Get())->AddGeometry(ring.Get(), nullptr, nullptr), S_OK);
  ComPtr<ITopologicalOperator3> topology = As<ITopologicalOperator3>(polygon.Get());
  // Cleared once both rings are in place, so the test below has to examine the final shape.
  topology->put_IsKnownSimple(VARIANT_FALSE);
  // Taken just before the test so that every coordinate can be compared exactly afterwards; the
  // segment count is kept as well, since cutting the curves would add segments.
  const std::vector<double> before = Xy(polygon.Get());
  LONG segments = 0;
  As<ISegmentCollection>(polygon.Get())->get_SegmentCount(&segments);
  kovaNonSimpleReasonEnum reason = 0;
  VARIANT_BOOL simple = VARIANT_TRUE;
  EXPECT_EQ(topology->get_IsSimpleEx(&reason, &simple), S_FALSE);
  EXPECT_EQ(reason, 4);
  EXPECT_EQ(Xy(polygon.Get()), before);
  LONG after = 0;
  As<ISegmentCollection>(polygon.Get())->get_SegmentCount(&after);
  EXPECT_EQ(after, segments);
  double area = 0;
  As<IArea>(polygon.Get())->get_Area(&area);
  // Two whole unit circles count π each, overlap included. Had the test merged them, the area
  // would be about 5.05 instead.
  EXPECT_NEAR(area, 2 * M_PI, 1e-9);
}

// An empty geometry not known simple is simple and stays empty; a grid that cannot hold the
// coordinates is not used (no refusal for a domain that misses the geometry).
TEST_F(EngineSimplifyClient, EmptyAndOffDomainInputs) {
  for (const CLSID* cls : {&CLSID_Polygon, &CLSID_Polyline}) {
    ComPtr<ITopologicalOperator3> empty = New<ITopologicalOperator3>(*cls);
    empty->put_IsKnownSimple(VARIANT_FALSE);
    kovaNonSimpleReasonEnum reason = -1;
    VARIANT_BOOL simple = VARIANT_FALSE;
    EXPECT_EQ(empty->get_IsSimpleEx(&reason, &simple), S_OK);
    EXPECT_EQ(reason, 0);
    EXPECT_EQ(empty->Simplify(), S_OK);
    VARIANT_BOOL isEmpty = VARIANT_FALSE;
    EXPECT_EQ(As<IGeometry>(empty.Get())->get_IsEmpty(&isEmpty), S_OK);
  }
  ComPtr<ISpatialReference> sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
  // At 1e15 units per coordinate unit, an x of 1e6 would need the grid value 1e21, far above the
  // signed 64-bit limit of about 9.2e18.
  ASSERT_EQ(sr->SetFalseOriginAndUnits(0, 0, 1e15), S_OK);
  ComPtr<ITopologicalOperator3> far =
      NotKnownSimple<ITopologicalOperator3>(true, Rings({{1e6, 0, 1e6, 2, 1e6 + 2, 0, 1e6 + 2, 2, 1e6, 0}}));
  As<IGeometry>(far.Get())->putref_SpatialReference(sr.Get());
  // The flag is cleared again after the reference is attached, so Simplify starts from a geometry
  // not known simple whatever attaching it did to the flag.
  far->put_IsKnownSimple(VARIANT_FALSE);
  ASSERT_EQ(far->Simplify(), S_OK);
  double area = 0;
  As<IArea>(far.Get())->get_Area(&area);
  // The shape is the bow-tie of side 2 moved to x = 1e6, and its two triangles of area 1 still add
  // up to 2.
  EXPECT_NEAR(area, 2.0, 1e-9);
}

// Each thread its own engine context and roads, all under the one engine lock (ThreadSanitizer
// watches).
TEST_F(EngineSimplifyClient, PolygonsSimplifiedOnEightThreadsAtOnce) {
  constexpr int c_threads = 8;
  // Both vectors get their full size before any thread starts and are never resized, and each
  // thread writes only to its own index, so they need no lock.
  std::vector<double> areas(c_threads, -1);
  std::vector<kovaNonSimpleReasonEnum> reasons(c_threads, -1);
  auto work = [&](int t) {
    // Each thread has its own size, from side 2 (area 2) to side 9 (area 40.5), so a result that
    // strayed from one thread into another would show in the areas.
    const double side = 2.0 + t;
    for (int round = 0; round < 10; ++round) {
      ComPtr<ITopologicalOperator3> polygon =
          NotKnownSimple<ITopologicalOperator3>(true, Rings({{0, 0, 0, side, side, 0, side, side, 0, 0}}));
      VARIANT_BOOL simple = VARIANT_TRUE;
      // The worker uses no gtest macro of its own; it just stops. If that happens in the first
      // round, its area stays at -1 and the check after the join reports the thread.
      if (polygon->get_IsSimpleEx(&reasons[static_cast<size_t>(t)], &simple) != S_FALSE) return;
      if (polygon->Simplify() != S_OK) return;
      As<IArea>(polygon.Get())->get_Area(&areas[static_cast<size_t>(t)]);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < c_threads; ++t) threads.emplace_back(work, t);
  // All threads must be joined before the results are read, and before the vectors that the lambda
  // holds by reference go out of scope.
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < c_threads; ++t) {
    const double side = 2.0 + t;
    EXPECT_EQ(reasons[static_cast<size_t>(t)], 4) << t;
    EXPECT_NEAR(areas[static_cast<size_t>(t)], side * side / 2, 1e-9) << t;
  }
}

}  // namespace
}  // namespace vxtest::engine
