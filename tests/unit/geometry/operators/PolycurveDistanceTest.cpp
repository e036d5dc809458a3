// Distances with polylines, polygons and multipoints through the distance dispatcher: closed
// forms in the plane and in space, the refusals, and GEOS's distances on seeded linear cases.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "PairFixture.h"
#include "framework/ResultCodes.h"
#include "geometry/operators/DistanceDispatch.h"
#include "support/ErrorRecord.h"
#include "support/GeosBuild.h"

using KOVA::DistanceDispatch;
using namespace vxtest::operators;

namespace {

// A polyline of the given segments, each added as its object.
G PolylineOf(std::vector<G> pieces) {
  // The collection and the geometry returned at the end are two interfaces of one object, so
  // segments added here are part of the polyline the caller gets.
  ComPtr<ISegmentCollection> segments = vxtest::polycurves::Make<KOVA::Polyline, ISegmentCollection>();
  for (const G& s : pieces) {
    ComPtr<ISegment> segment;
    // EXPECT rather than ASSERT: a fatal assertion returns void, which does not compile in a
    // function that returns a G.
    EXPECT_EQ(segment.QueryFrom(s.Get()), S_OK);
    EXPECT_EQ(segments->AddSegment(segment.Get(), nullptr, nullptr), S_OK);
  }
  G g;
  segments->QueryInterface(IID_IGeometry, g.VoidAddress());
  return g;
}

// A square from (0, 0) to (10, 10) with a hole from (4, 4) to (6, 6). The last argument of Square
// is passed only for rings that are holes. Many expected values below are read off these edges.
const Rings kHoled = {Square(0, 0, 10), Square(4, 4, 2, true)};

// The tolerance of 0.01 decides only whether two shapes meet; it is not taken off the result. A
// gap of 0.005 gives 0, while a gap of 0.02 gives the full 0.02.
TEST(PolycurveDistance, ClosedFormsInThePlane) {
  XYTolerance tolerance(0.01);
  const G bar = Polyline({{{0, 0}, {10, 0}}});
  // Each row holds a name, the two operands, the 3D flag and the expected distance; several kinds
  // of pair appear in both orders. Shapes inside a polygon touch no ring, so their 0 has to come
  // from a containment test. For the squares ending at (1, 1) and starting at (4, 5), the gaps 3
  // and 4 give 5. The multipoint about the polygon has candidates 5, 2 and 0.75, the last from (5,
  // 5.25) up to the hole's edge at y = 6, and the smallest wins.
  MeasureCases({
      {"a point above a polyline", Pt(5, 3), bar, false, 3},
      {"the polyline first", bar, Pt(13, 4), false, 5},
      {"a point within the tolerance of a polyline", Pt(5, 0.005), bar, false, 0},
      {"a point just beyond the tolerance", Pt(5, 0.02), bar, false, 0.02},
      {"a point to the nearer part", Pt(5, 3), Polyline({{{0, 10}, {10, 10}}, {{0, 4}, {10, 4}}}), false, 1},
      {"a point inside a polygon", Pt(2, 2), Polygon(kHoled), false, 0},
      {"a point on a polygon's boundary", Polygon(kHoled), Pt(10, 5), false, 0},
      {"a point in the hole measures to the hole", Pt(5, 5.5), Polygon(kHoled), false, 0.5},
      {"a point off a polygon's corner", Pt(13, 14), Polygon(kHoled), false, 5},
      {"a polyline crossing an envelope", bar, Env(4, -1, 6, 1), false, 0},
      {"a polyline inside an envelope", Env(-1, -1, 11, 1), bar, false, 0},
      {"a polyline below an envelope", bar, Env(2, 3, 4, 5), false, 3},
      {"an envelope inside a polygon meets no ring", Polygon(kHoled), Env(1, 1, 2, 2), false, 0},
      {"an envelope in the hole", Env(4.5, 4.5, 5.5, 5.5), Polygon(kHoled), false, 0.5},
      {"crossing polylines", bar, Polyline({{{5, -5}, {5, 5}}}), false, 0},
      {"polylines a tolerance apart meet", bar, Polyline({{{0, 0.005}, {10, 0.005}}}), false, 0},
      {"parallel polylines", bar, Polyline({{{0, 1}, {10, 1}}}), false, 1},
      {"a polyline inside a polygon", Polygon(kHoled), Polyline({{{1, 1}, {2, 2}}}), false, 0},
      {"the polyline first", Polyline({{{1, 1}, {2, 2}}}), Polygon(kHoled), false, 0},
      {"a polyline in the hole", Polyline({{{4.5, 5}, {5.5, 5}}}), Polygon(kHoled), false, 0.5},
      {"a polygon in another's hole", Polygon(kHoled), Polygon({Square(4.5, 4.5, 1)}), false, 0.5},
      {"a polygon holding another", Polygon({Square(2, 2, 1)}), Polygon(kHoled), false, 0},
      {"polygons apart", Polygon({Square(0, 0, 1)}), Polygon({Square(4, 5, 1)}), false, 5},
      {"an arc and a line apart", PolylineOf({Arc({0, 0}, {1, 0}, {0, 1}, true)}), Polyline({{{3, -5}, {3, 5}}}), false,
       2},
      {"an elliptic arc and lines", PolylineOf({Ela({0, 0}, 2, 0.5, 0, M_PI / 2)}), Polyline({{{3, -1}, {3, 1}}}),
       false, 1},
      // Multipoints.
      {"a point and a multipoint", Pt(0, 0), Multipoint({{3, 4}, {6, 8}}), false, 5},
      {"the multipoint first", Multipoint({{3, 4}, {6, 8}}), Pt(6, 9), false, 1},
      {"multipoints sharing a point", Multipoint({{0, 0}, {5, 5}}), Multipoint({{9, 9}, {5, 5}}), false, 0},
      {"multipoints apart", Multipoint({{0, 0}, {10, 0}}), Multipoint({{4, 3}, {20, 20}}), false, 5},
      {"a multipoint and an envelope", Multipoint({{0, 0}, {5, 9}}), Env(4, 1, 6, 6), false, 3},
      {"a multipoint and a polyline", bar, Multipoint({{-3, 4}, {5, 2}}), false, 2},
      {"a multipoint with one point inside a polygon", Multipoint({{50, 50}, {2, 2}}), Polygon(kHoled), false, 0},
      {"a multipoint on a polygon's boundary", Polygon(kHoled), Multipoint({{50, 50}, {0, 5}}), false, 0},
      {"a multipoint about a polygon", Multipoint({{13, 14}, {-2, 5}, {5, 5.25}}), Polygon(kHoled), false, 0.75},
  });
}

// With the 3D flag set, shapes whose projections cross or coincide are still apart by their Zs.
// The second row measures the first row's X and Y in the plane and expects 0 instead of 3.
TEST(PolycurveDistance, ClosedFormsInSpace) {
  XYTolerance tolerance(0.001);
  const G level = PolylineZ({{{0, 0}, {10, 0}}}, Level(0));
  // Heights rising with X: z = x.
  const G rising = PolylineZ({{{0, 0}, {10, 0}}}, [](double x, double) { return x; });
  // The root of 12.5 comes from the slanted line z = x: the point nearest to (5, 0, 10) is (7.5,
  // 0, 7.5), 2.5 away in both X and Z. The foot directly below, (5, 0, 5), would give 5. In the
  // level polyline row, (5, 3, 4) is 3 off in Y and 4 in Z, hence 5.
  MeasureCases({
      {"projections cross, Zs 3 apart", level, PolylineZ({{{5, -5}, {5, 5}}}, Level(3)), true, 3},
      {"the same pair in the plane", Polyline({{{0, 0}, {10, 0}}}), Polyline({{{5, -5}, {5, 5}}}), false, 0},
      {"a point above a rising polyline", PtZ(5, 0, 10), rising, true, std::sqrt(12.5)},
      {"the polyline first", rising, PtZ(5, 0, 10), true, std::sqrt(12.5)},
      {"points with the same X and Y", WithZs(Multipoint({{1, 1}, {7, 7}}), Level(0)),
       WithZs(Multipoint({{1, 1}}), Level(4)), true, 4},
      {"a point and a multipoint", PtZ(1, 1, 1), WithZs(Multipoint({{1, 1}, {7, 7}}), Level(4)), true, 3},
      {"a multipoint above an envelope", WithZs(Multipoint({{1, 1}, {9, 9}}), Level(5)), EnvZ(0, 0, 2, 2, 0, 1),
       true, 4},
      {"a multipoint and a level polyline", WithZs(Multipoint({{5, 3}, {20, 0}}), Level(4)), level, true, 5},
      {"a polyline above an envelope", EnvZ(0, -1, 10, 1, -2, -1), level, true, 1},
      {"a line above an envelope", LiZ({0, 0}, 3, {1, 0}, 3), EnvZ(-1, -1, 2, 2, 0, 1), true, 2},
      {"the envelope first", EnvZ(-1, -1, 2, 2, 0, 1), LiZ({0, 0}, 3, {1, 0}, 3), true, 2},
      {"lines crossing in the plane, 2 apart in Z", LiZ({0, 0}, 0, {2, 2}, 0), LiZ({0, 2}, 2, {2, 0}, 2), true, 2},
  });
}

// Refused pairs: no answer, NaN, and the record.
TEST(PolycurveDistance, Refusals) {
  struct Refusal {
    std::string name;
    G a, b;
    bool is3D;
    HRESULT hr;
    // A fragment that must occur somewhere in the error description, not the whole message.
    const wchar_t* text;
  };
  const G ellipticArcs = PolylineOf({Ela({0, 0}, 2, 0.5, 0, M_PI / 2)});
  // In the first row the straight line from (10, 0) is 8 from the ellipse's end at (2, 0) and
  // nearer than the circular arc, yet no distance is given: one unsupported pair of segments
  // refuses the whole call. The Z refusals all set the 3D flag, and in each the first operand
  // lacks Zs while the second has them.
  const std::vector<Refusal> refusals = {
      // A circular arc far from the elliptic one still leaves a pair no routine measures.
      {"an elliptic arc and circular arcs", ellipticArcs,
       PolylineOf({Li({10, 0}, {11, 0}), Arc({12, 0}, {11, 0}, {13, 0}, false)}), false, VX_E_WRONG_TYPE,
       L"wrong for this operation"},
      {"a Bezier curve and an elliptic arc", PolylineOf({Bez({5, 0}, {6, 1}, {7, 1}, {8, 0})}), ellipticArcs, false,
       VX_E_WRONG_TYPE, L"wrong for this operation"},
      {"a polyline without Zs in space", Polyline({{{0, 0}, {1, 0}}}), PtZ(0, 1, 0), true, VX_E_NOT_Z_AWARE,
       L"not aware of Z"},
      {"a multipoint without Zs in space", Multipoint({{0, 0}}), PolylineZ({{{0, 1}, {1, 1}}}, Level(0)), true,
       VX_E_NOT_Z_AWARE, L"not aware of Z"},
      {"a line without Zs against an envelope in space", Li({0, 0}, {1, 1}), EnvZ(0, 0, 1, 1, 0, 1), true,
       VX_E_NOT_Z_AWARE, L"not aware of Z"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    // Starts at 0, a plausible distance, so the NaN checked below must have been written by the
    // refusing call.
    double d = 0;
    EXPECT_EQ(DistanceDispatch::s_BasicReturnDistance(r.a.Get(), r.b.Get(), &d, r.is3D), r.hr);
    // NaN compares unequal even to itself, so an equality check could not express this.
    EXPECT_TRUE(std::isnan(d));
    EXPECT_NE(vxtest::ErrorDescription().find(r.text), std::wstring::npos);
  }
}

// A random walk of n steps from `from`.
std::vector<WKSPoint> Walk(std::mt19937_64& random, WKSPoint from, int n, double step) {
  // Each axis moves by up to step in either direction. The generator's sequence is fixed by the
  // standard but the distribution's is not, so a seed repeats the same walk only with the same
  // standard library.
  std::uniform_real_distribution<double> turn(-step, step);
  std::vector<WKSPoint> points{from};
  // The result has n + 1 points, the start included. Braced initializers are evaluated left to
  // right, so X is drawn before Y.
  for (int i = 0; i < n; ++i) points.push_back({points.back().X + turn(random), points.back().Y + turn(random)});
  return points;
}

GEOSGeometry* GeosMultipoint(GEOSContextHandle_t h, const std::vector<WKSPoint>& points) {
  std::vector<GEOSGeometry*> parts;
  for (const WKSPoint& p : points) parts.push_back(vxtest::Point(h, p.X, p.Y));
  // The collection takes ownership of the part geometries but not of the array, so the vector may
  // go out of scope here. The caller owns the returned multipoint.
  return GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, parts.data(), static_cast<unsigned>(parts.size()));
}

// Seeded polylines, points, multipoints and a star polygon against GEOS's distances, to 1e-12
// relative; pairs that meet are kept (both answer 0).
TEST(PolycurveDistance, AgreesWithGeosOnSeededLines) {
  // Declared first, and so destroyed last, after the GEOS geometries made with it.
  vxtest::Context h;
  std::mt19937_64 random(4207);
  std::uniform_real_distribution<double> coordinate(-100, 100);
  // Gaps within the tolerance answer 0 while GEOS returns the gap itself, so the tolerance is kept
  // tiny to let the two agree.
  XYTolerance tolerance(1e-9);
  std::vector<WKSPoint> star;
  // Sixty vertices, 6 degrees apart and running clockwise, alternate between radius 50 and radius
  // 20; k = 60 comes back to the start.
  for (int k = 0; k <= 60; ++k) {
    const double angle = -M_PI * k / 30;
    star.push_back({(k % 2 ? 20 : 50) * std::cos(angle), (k % 2 ? 20 : 50) * std::sin(angle)});
  }
  // The sine of a full turn is not exactly 0 in floating point, so the first point is copied to
  // close the ring exactly, as GEOS requires.
  star.back() = star.front();
  // The hole's corners are about 7 from the centre, well inside the star's inner radius of 20, so
  // the rings never touch.
  const Rings starRings = {star, Square(-5, -5, 10, true)};
  G polygon = Polygon(starRings);
  vxtest::Geom gpolygon(h, vxtest::Polygon(h, starRings));
  int positive = 0;
  for (int i = 0; i < 300; ++i) {
    // Between 2 and 41 steps here and between 2 and 26 for the other walk, so the sizes combine
    // differently as i grows.
    const std::vector<WKSPoint> wa = Walk(random, {coordinate(random), coordinate(random)}, 2 + i % 40, 15);
    const std::vector<WKSPoint> wb = Walk(random, {coordinate(random), coordinate(random)}, 2 + i % 25, 15);
    std::vector<WKSPoint> cloud;
    // One to six points, never an empty multipoint.
    for (int k = 0; k < 1 + i % 6; ++k) cloud.push_back({coordinate(random), coordinate(random)});
    const WKSPoint p{coordinate(random), coordinate(random)};
    G a = Polyline({wa}), b = Polyline({wb}), mp = Multipoint(cloud), point = Pt(p.X, p.Y);
    vxtest::Geom ga(h, vxtest::LineString(h, wa)), gb(h, vxtest::LineString(h, wb)), gmp(h, GeosMultipoint(h, cloud)),
        gp(h, vxtest::Point(h, p.X, p.Y));
    // The pointers are borrowed from the objects above, which live until the end of the iteration.
    struct Pair {
      const char* name;
      IGeometry *x, *y;
      GEOSGeometry *gx, *gy;
    };
    for (const Pair& c : {Pair{"polylines", a.Get(), b.Get(), ga, gb}, Pair{"point, polyline", point.Get(), a.Get(), gp, ga},
                          Pair{"multipoint, polyline", mp.Get(), b.Get(), gmp, gb},
                          Pair{"polyline, polygon", a.Get(), polygon.Get(), ga, gpolygon},
                          Pair{"polygon, multipoint", polygon.Get(), mp.Get(), gpolygon, gmp},
                          Pair{"point, polygon", point.Get(), polygon.Get(), gp, gpolygon},
                          Pair{"point, multipoint", point.Get(), mp.Get(), gp, gmp}}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(i));
      // No distance is negative, so a result left unwritten cannot match the one from GEOS.
      double ours = -1, theirs = -1;
      ASSERT_EQ(DistanceDispatch::s_BasicReturnDistance(c.x, c.y, &ours, false), S_OK);
      // GEOS returns 1 for success and 0 when it hits an exception.
      ASSERT_EQ(GEOSDistance_r(h, c.gx, c.gy, &theirs), 1);
      // The margin is relative above 1 and absolute below it: 8e-11 for a distance of 80, 1e-12
      // for 0.5.
      EXPECT_NEAR(ours, theirs, 1e-12 * std::fmax(1.0, theirs));
      positive += theirs > 0;
    }
  }
  // Of the 2100 pairs measured, more than 1000 must be apart, so the agreement cannot rest mainly
  // on zeros.
  EXPECT_GT(positive, 1000);
}

// Long polylines of several parts, so that the box trees have several levels and the runs of
// their first level cross part ends; each pair also measured in edit mode (its segments read as
// values, not from the shape's points).
TEST(PolycurveDistance, LongPolylinesOfSeveralPartsAgreeWithGeos) {
  vxtest::Context h;
  std::mt19937_64 random(8080);
  // Starting points on the two sides are at least 80 apart in X, though a walk can still drift
  // across.
  std::uniform_real_distribution<double> coordinate(-300, 300), left(-300, -40), right(40, 300);
  int positive = 0;
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    Rings pa, pb;
    // Mostly apart: one on the left, the other on the right.
    for (int k = 0; k < 3; ++k) pa.push_back(Walk(random, {left(random), coordinate(random)}, 300 + 97 * k, 4));
    // The parts differ in length, 200 and 331 segments here against 300, 397 and 494 in the other
    // polyline.
    for (int k = 0; k < 2; ++k) pb.push_back(Walk(random, {right(random), coordinate(random)}, 200 + 131 * k, 4));
    std::vector<GEOSGeometry*> la, lb;
    for (const auto& part : pa) la.push_back(vxtest::LineString(h, part));
    for (const auto& part : pb) lb.push_back(vxtest::LineString(h, part));
    vxtest::Geom ga(h, vxtest::MultiLineString(h, la)), gb(h, vxtest::MultiLineString(h, lb));
    double theirs = -1;
    ASSERT_EQ(GEOSDistance_r(h, ga, gb, &theirs), 1);
    positive += theirs > 0;
    for (bool edit : {false, true}) {
      // Built anew for each mode, so the second pass measures nothing left from the first.
      G a = Polyline(pa), b = Polyline(pb);
      // The Zs cannot change the result, since the distance is asked for in the plane; both modes
      // are held to the same GEOS value.
      if (edit) a = WithZs(a, Level(0)), b = WithZs(b, Level(0));
      double ours = -1;
      ASSERT_EQ(DistanceDispatch::s_BasicReturnDistance(a.Get(), b.Get(), &ours, false), S_OK);
      EXPECT_NEAR(ours, theirs, 1e-12 * std::fmax(1.0, theirs)) << (edit ? "edit mode" : "shape mode");
    }
  }
  // At least 7 of the 12 pairs must be apart.
  EXPECT_GT(positive, 6);
}

// Large polylines keep their records and box trees with their indexes: a second call, of
// another kind on the same polyline, reads the kept ones; a moved vertex drops them with the
// index, and the next calls measure the changed polyline.
TEST(PolycurveDistance, KeptTreesFollowChanges) {
  XYTolerance tolerance(0.001);
  // A straight row of 200 unit segments at height y, with vertex i at x = i.
  auto row = [](double y) {
    std::vector<WKSPoint> r;
    for (int i = 0; i <= 200; ++i) r.push_back({static_cast<double>(i), y});
    return r;
  };
  const G a = Polyline({row(0)}), b = Polyline({row(3)});
  // Both sit at x = 100, directly below vertex 100 of b, so moving that vertex changes their
  // distance by exactly its move.
  const G below = Multipoint({{100, -1}}), point = Pt(100, -1);
  auto distance = [](const G& x, const G& y) {
    double d = -1;
    EXPECT_EQ(DistanceDispatch::s_BasicReturnDistance(x.Get(), y.Get(), &d, false), S_OK);
    return d;
  };
  // These calls come before the edit on purpose of order: they measure b while it is unchanged,
  // from y = 0 (3) and from y = -1 (4), with b as either operand.
  EXPECT_DOUBLE_EQ(distance(a, b), 3);
  EXPECT_DOUBLE_EQ(distance(below, b), 4);
  EXPECT_DOUBLE_EQ(distance(point, b), 4);
  EXPECT_DOUBLE_EQ(distance(b, a), 3);
  // Pull b's middle vertex down to y = 1.
  ComPtr<IPointCollection> points;
  // Another interface on the same object, so the update below changes b itself even though b is a
  // const G.
  ASSERT_EQ(points.QueryFrom(b.Get()), S_OK);
  ComPtr<IPoint> p;
  ASSERT_EQ(points->get_Point(100, p.Address()), S_OK);
  p->PutCoords(100, 1);
  // Changing p is followed by handing it back at index 100, which is what updates the polyline.
  ASSERT_EQ(points->UpdatePoint(100, p.Get()), S_OK);
  // From y = -1 to the moved vertex at y = 1 is 2; a box tree kept from before the move would
  // still give 4.
  EXPECT_DOUBLE_EQ(distance(below, b), 2);
  EXPECT_DOUBLE_EQ(distance(point, b), 2);
  // Here a is unchanged and only b has moved, so the distance falls from 3 to 1 in both orders.
  EXPECT_DOUBLE_EQ(distance(a, b), 1);
  EXPECT_DOUBLE_EQ(distance(b, a), 1);
}

}  // namespace
