// Curved polygons and polylines simplified and tested through the topology engine, seen through
// COM: circles, ellipses and Bezier curves come back as their own curves with their exact
// areas, crossing circles as rings of arcs only, and every input vertex with its Z, M and ID.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <thread>
#include <vector>

#include "ComPtr.h"
#include "EditCoreClient.h"
#include "vexa/clsid.h"
#include "vexa/ellipticarc.h"
#include "vexa/polycurve.h"

namespace vxtest::engine {
namespace {

constexpr double kPi = std::numbers::pi;

class EngineCurvesClient : public EditCoreClient {
 protected:
  ComPtr<IPolygon> Circle(double x, double y, double r) {
    ComPtr<IPolygon> polygon = New<IPolygon>(CLSID_Polygon);
    ComPtr<IPoint> centre = New<IPoint>(CLSID_Point);
    centre->PutCoords(x, y);
    EXPECT_EQ(As<ISegmentCollection>(polygon.Get())->SetCircle(centre.Get(), r), S_OK);
    return polygon;
  }
  // The full ellipse inscribed in the box, as the polygon's one ring.
  ComPtr<IPolygon> Ellipse(double x0, double y0, double x1, double y1) {
    ComPtr<IEnvelope> box = New<IEnvelope>(CLSID_Envelope);
    box->PutCoords(x0, y0, x1, y1);
    ComPtr<IConstructEllipticArc> arc = New<IConstructEllipticArc>(CLSID_EllipticArc);
    EXPECT_EQ(arc->ConstructEnvelope(box.Get()), S_OK);
    ComPtr<IPolygon> polygon = New<IPolygon>(CLSID_Polygon);
    EXPECT_EQ(As<ISegmentCollection>(polygon.Get())->AddSegment(As<ISegment>(arc.Get()).Get(), nullptr, nullptr), S_OK);
    return polygon;
  }
  static void NotKnownSimple(IUnknown* g) { As<ITopologicalOperator2>(g)->put_IsKnownSimple(VARIANT_FALSE); }
  static double Area(IUnknown* g) {
    double a = 0;
    EXPECT_EQ(As<IArea>(g)->get_Area(&a), S_OK);
    return a;
  }
  static double Length(IUnknown* g) {
    double l = 0;
    EXPECT_EQ(As<ICurve>(g)->get_Length(&l), S_OK);
    return l;
  }
  // The geometry type of each segment.
  static std::vector<kovaGeometryType> Kinds(IUnknown* g) {
    ComPtr<ISegmentCollection> segments = As<ISegmentCollection>(g);
    LONG n = 0;
    segments->get_SegmentCount(&n);
    std::vector<kovaGeometryType> kinds;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<ISegment> s;
      EXPECT_EQ(segments->get_Segment(i, s.Address()), S_OK);
      kovaGeometryType t = kovaGeometryNull;
      s->get_GeometryType(&t);
      kinds.push_back(t);
    }
    return kinds;
  }
  static void ExpectSimple(IUnknown* g) {
    NotKnownSimple(g);
    kovaNonSimpleReasonEnum reason = -1;
    VARIANT_BOOL simple = VARIANT_FALSE;
    EXPECT_EQ(As<ITopologicalOperator3>(g)->get_IsSimpleEx(&reason, &simple), S_OK);
    EXPECT_EQ(reason, 0);
    EXPECT_TRUE(simple);
  }
};

// One curve, simplified: the one segment of its own kind again, its area (or length) exact.
TEST_F(EngineCurvesClient, SingleCurvesKeepTheirCurveAndMeasure) {
  struct Case {
    const char* what;
    std::function<ComPtr<IGeometry>()> make;
    kovaGeometryType kind;
    double measure;  // the area of a polygon, the length of a polyline
  };
  const std::vector<Case> cases = {
      {"circle", [&] { return As<IGeometry>(Circle(10, 5, 3).Get()); }, kovaGeometryCircularArc, kPi * 9},
      {"ellipse", [&] { return As<IGeometry>(Ellipse(0, 0, 8, 4).Get()); }, kovaGeometryEllipticArc, kPi * 4 * 2},
      {"far circle", [&] { return As<IGeometry>(Circle(5e5, -2e5, 0.25).Get()); }, kovaGeometryCircularArc,
       kPi * 0.0625},
      {"polyline half circle",
       [&] {
         Form f;
         f.type = 50 | vxtest::kCurves;
         f.parts = {0};
         f.xy = {0, 0, 4, 0};
         f.curves = true;
         vxtest::AddArc(f, 0, 2, 0, 16);
         return As<IGeometry>(Read<IPolyline>(false, f).Get());
       },
       kovaGeometryCircularArc, 2 * kPi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IGeometry> g = c.make();
    VARIANT_BOOL isPolygon = VARIANT_FALSE;
    kovaGeometryType type = kovaGeometryNull;
    g->get_GeometryType(&type);
    isPolygon = type == kovaGeometryPolygon;
    const double before = isPolygon ? std::fabs(Area(g.Get())) : Length(g.Get());
    ASSERT_NEAR(before, c.measure, 1e-9 * c.measure);
    NotKnownSimple(g.Get());
    if (isPolygon)
      ASSERT_EQ(As<ITopologicalOperator3>(g.Get())->Simplify(), S_OK);
    else
      ASSERT_EQ(As<IPolyline5>(g.Get())->SimplifyEx(VARIANT_TRUE), S_OK);
    EXPECT_EQ(Kinds(g.Get()), std::vector<kovaGeometryType>{c.kind});
    if (isPolygon)
      EXPECT_NEAR(Area(g.Get()), c.measure, 1e-9 * c.measure);  // clockwise: positive
    else
      EXPECT_NEAR(Length(g.Get()), c.measure, 1e-9 * c.measure);
    ExpectSimple(g.Get());
  }
}

// Two unit circles as the two rings of one polygon: what an odd number of them covers is the
// union without the lens, bounded by arcs only.
TEST_F(EngineCurvesClient, CrossingCirclesBecomeRingsOfArcs) {
  for (const double d : {0.5, 1.0, 1.9}) {
    SCOPED_TRACE(d);
    ComPtr<IPolygon> polygon = Circle(0, 0, 1);
    ComPtr<IPolygon> other = Circle(d, 0, 1);
    ComPtr<IGeometry> ring;
    ASSERT_EQ(As<IGeometryCollection>(other.Get())->get_Geometry(0, ring.Address()), S_OK);
    ASSERT_EQ(As<IGeometryCollection>(polygon.Get())->AddGeometry(ring.Get(), nullptr, nullptr), S_OK);
    ComPtr<ITopologicalOperator3> topology = As<ITopologicalOperator3>(polygon.Get());
    NotKnownSimple(polygon.Get());
    kovaNonSimpleReasonEnum reason = 0;
    VARIANT_BOOL simple = VARIANT_TRUE;
    EXPECT_EQ(topology->get_IsSimpleEx(&reason, &simple), S_FALSE);
    EXPECT_EQ(reason, 4);
    // The polygon's own SimplifyEx takes the same road past its structural test.
    if (d == 1.0)
      ASSERT_EQ(As<IPolygon3>(polygon.Get())->SimplifyEx(VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE), S_OK);
    else
      ASSERT_EQ(topology->Simplify(), S_OK);
    const double lens = 2 * std::acos(d / 2) - d / 2 * std::sqrt(4 - d * d);
    const double expected = 2 * kPi - 2 * lens;
    EXPECT_NEAR(Area(polygon.Get()), expected, 1e-9 * expected);
    for (kovaGeometryType k : Kinds(polygon.Get())) EXPECT_EQ(k, kovaGeometryCircularArc);
    ExpectSimple(polygon.Get());
  }
}

// A rectangle capped by a Bezier curve: the curve stays, and so does the area the library
// gives the polygon.
TEST_F(EngineCurvesClient, BezierCapKeepsTheLibrarysArea) {
  Form f;
  f.type = 51 | vxtest::kCurves;
  f.parts = {0};
  f.xy = {0, 0, 0, 2, 4, 2, 4, 0, 0, 0};
  f.curves = true;
  vxtest::AddBezier(f, 1, 1, 4, 3, 4.5);
  ComPtr<IPolygon> polygon = Read<IPolygon>(true, f);
  const double before = Area(polygon.Get());
  ASSERT_GT(before, 8);
  NotKnownSimple(polygon.Get());
  ASSERT_EQ(As<ITopologicalOperator3>(polygon.Get())->Simplify(), S_OK);
  EXPECT_NEAR(Area(polygon.Get()), before, 1e-9 * before);
  const std::vector<kovaGeometryType> kinds = Kinds(polygon.Get());
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kovaGeometryBezier3Curve), 1);
  EXPECT_EQ(kinds.size(), 4u);
}

// Z, M and IDs of every input vertex of a curved polygon come back bit for bit.
TEST_F(EngineCurvesClient, InputVerticesKeepZMAndIDs) {
  Form f;
  f.type = 51 | vxtest::kCurves | vxtest::kZ | vxtest::kM | vxtest::kIDs;
  f.parts = {0};
  f.xy = {0, 0, 0, 2, 4, 2, 4, 0, 0, 0};
  f.z = f.m = f.ids = f.curves = true;
  f.zs = {0.1, 0.2, 0.3, 0.4, 0.1};
  f.ms = {1.5, 2.5, 3.5, 4.5, 1.5};
  f.idValues = {7, 8, 9, 10, 7};
  vxtest::AddArc(f, 1, 2, 1, 16);
  ComPtr<IPolygon> polygon = Read<IPolygon>(true, f);
  NotKnownSimple(polygon.Get());
  ASSERT_EQ(As<ITopologicalOperator3>(polygon.Get())->Simplify(), S_OK);
  ComPtr<IPointCollection> points = As<IPointCollection>(polygon.Get());
  LONG n = 0;
  points->get_PointCount(&n);
  ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
  int found = 0;
  for (LONG i = 0; i < n; ++i) {
    ASSERT_EQ(points->QueryPoint(i, p.Get()), S_OK);
    double x = 0, y = 0, z = 0, m = 0;
    LONG id = 0;
    p->QueryCoords(&x, &y);
    p->get_Z(&z);
    p->get_M(&m);
    p->get_ID(&id);
    for (size_t k = 0; k < 4; ++k)
      if (x == f.xy[2 * k] && y == f.xy[2 * k + 1]) {
        ++found;
        EXPECT_EQ(std::memcmp(&z, &f.zs[k], 8), 0) << k;
        EXPECT_EQ(std::memcmp(&m, &f.ms[k], 8), 0) << k;
        EXPECT_EQ(id, f.idValues[k]) << k;
      }
  }
  EXPECT_GE(found, 4);
  const std::vector<kovaGeometryType> kinds = Kinds(polygon.Get());
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kovaGeometryCircularArc), 1);
}

// Curved polygons simplified on eight threads at once, each with its own engine context and
// default grid choices under the one lock (ThreadSanitizer watches).
TEST_F(EngineCurvesClient, CirclesSimplifiedOnEightThreadsAtOnce) {
  constexpr int c_threads = 8;
  std::vector<double> areas(c_threads, -1);
  std::vector<size_t> segments(c_threads, 0);
  std::vector<ComPtr<IPolygon>> polygons;
  for (int t = 0; t < c_threads; ++t) polygons.push_back(Circle(t * 10.0, 0, 1.0 + t));
  auto work = [&](int t) {
    IPolygon* polygon = polygons[static_cast<size_t>(t)].Get();
    for (int round = 0; round < 5; ++round) {
      NotKnownSimple(polygon);
      if (As<ITopologicalOperator3>(polygon)->Simplify() != S_OK) return;
    }
    segments[static_cast<size_t>(t)] = Kinds(polygon).size();
    As<IArea>(polygon)->get_Area(&areas[static_cast<size_t>(t)]);
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < c_threads; ++t) threads.emplace_back(work, t);
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < c_threads; ++t) {
    const double r = 1.0 + t;
    EXPECT_EQ(segments[static_cast<size_t>(t)], 1u) << t;
    EXPECT_NEAR(areas[static_cast<size_t>(t)], kPi * r * r, 1e-9 * r * r) << t;
  }
}

}  // namespace
}  // namespace vxtest::engine
