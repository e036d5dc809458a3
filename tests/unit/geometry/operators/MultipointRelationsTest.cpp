// Relations of multipoints through the relational dispatcher: the tolerance cases as rows, the
// operand order on asymmetric pairs, GEOS's predicates on seeded multipoints away from every
// boundary, and the 3D disjointness of multipoints, lines and envelopes against closed forms.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "PairFixture.h"
#include "framework/ResultCodes.h"
#include "geometry/operators/RelationalDispatch.h"
#include "support/GeosBuild.h"

using KOVA::RelationalDispatch;
using namespace vxtest::operators;

namespace {

// The relation is data, so a table row can name it. Disjoint and Disjoint3D lead to the same
// dispatcher call and differ only in its last argument.
enum class Rel { Disjoint, Disjoint3D, Contains, Within, Touches, Overlaps };

// The operands are asked in the order a, b. Contains and Within are not symmetric, so swapping
// them in a row changes the question.
struct RelCase {
  std::string name;
  G a, b;
  Rel rel;
  bool expected;
};

// Turns a relation into the matching dispatcher call and returns its answer as a bool. The start
// values make a gap visible: a relation without a case leaves E_UNEXPECTED, which fails the check
// below, and 7 is not VARIANT_TRUE.
bool Ask(Rel rel, IGeometry* a, IGeometry* b) {
  VARIANT_BOOL result = 7;
  HRESULT hr = E_UNEXPECTED;
  switch (rel) {
    case Rel::Disjoint: hr = RelationalDispatch::s_BasicDisjoint(a, b, &result, false); break;
    case Rel::Disjoint3D: hr = RelationalDispatch::s_BasicDisjoint(a, b, &result, true); break;
    case Rel::Contains: hr = RelationalDispatch::s_Contains(a, b, &result); break;
    case Rel::Within: hr = RelationalDispatch::s_Within(a, b, &result); break;
    case Rel::Touches: hr = RelationalDispatch::s_Touches(a, b, &result); break;
    case Rel::Overlaps: hr = RelationalDispatch::s_Overlaps(a, b, &result); break;
  }
  // Both success codes are accepted, and the answer is read from the result and not from the code.
  // A failure is recorded in hexadecimal without stopping, so the remaining rows of a table still
  // run.
  EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
  return result == VARIANT_TRUE;
}

// The trace puts the row's name into any failure, including one raised inside Ask.
void Relate(const std::vector<RelCase>& cases) {
  for (const RelCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ask(c.rel, c.a.Get(), c.b.Get()), c.expected);
  }
}

// The rows are built around this value: offsets of 0.005 are meant to count as meeting and offsets
// of 0.02 as apart. Changing it alone would turn several expected answers around.
constexpr double kTol = 0.01;

// The rows pin down two rules. A multipoint touches the polyline when some point lies on a part's
// end and none on its interior; points elsewhere do not matter. It is contained when all its
// points lie on the polyline and at least one of them is interior.
TEST(MultipointRelations, PolylineCases) {
  XYTolerance tolerance(kTol);
  // Two parts; the first bends at (5, 0).
  const G line = Polyline({{{0, 0}, {5, 0}, {5, 5}}, {{20, 0}, {30, 0}}});
  // The same points can answer both questions: (0, 0) with (2, 0) does not touch, because (2, 0)
  // is interior, and is contained for that very reason. (0, 0) with (30, 0) is not contained, as
  // both are ends.
  Relate({
      {"a part's start and a point far away touch", line, Multipoint({{0, 0}, {50, 50}}), Rel::Touches, true},
      {"the multipoint first", Multipoint({{0, 0}, {50, 50}}), line, Rel::Touches, true},
      {"the second part's end touches", line, Multipoint({{30, 0}}), Rel::Touches, true},
      {"an interior point as well: no touch", line, Multipoint({{0, 0}, {2, 0}}), Rel::Touches, false},
      // The bend's ratio on the segment before it is 1, but that segment is not the part's last.
      {"the bend is interior", line, Multipoint({{0, 0}, {5, 0}}), Rel::Touches, false},
      // Within the tolerance of the start but before it: the nearest point is the start, ratio 0.
      {"beyond the start within the tolerance", line, Multipoint({{-0.005, 0}}), Rel::Touches, true},
      {"beyond the start past the tolerance", line, Multipoint({{-0.02, 0}}), Rel::Touches, false},
      {"interior points are contained", line, Multipoint({{2, 0}, {5, 3}, {25, 0}}), Rel::Contains, true},
      {"an end with an interior point is contained", line, Multipoint({{0, 0}, {2, 0}}), Rel::Contains, true},
      {"ends alone are not", line, Multipoint({{0, 0}, {30, 0}}), Rel::Contains, false},
      {"one point off the polyline", line, Multipoint({{2, 0}, {2, 1}}), Rel::Contains, false},
      {"within: the multipoint asked", Multipoint({{2, 0.005}, {25, 0}}), line, Rel::Within, true},
      {"disjoint", Multipoint({{2, 1}, {40, 0}}), line, Rel::Disjoint, true},
      {"one point within the tolerance meets", line, Multipoint({{2, 1}, {25, 0.005}}), Rel::Disjoint, false},
  });
}

TEST(MultipointRelations, PolygonCases) {
  XYTolerance tolerance(kTol);
  // The hole covers 4 to 6 on both axes. So (4, 5) and (6, 5) lie on the boundary as much as (0,
  // 5) does, while (5, 5) is outside the polygon.
  const G holed = Polygon({Square(0, 0, 10), Square(4, 4, 2, true)});
  // Boundary points are neutral for containment: {(0, 5), (2, 2), (4, 5)} is contained thanks to
  // (2, 2), and without an inner point the answer is no. For touching it is the other way round,
  // and one inner point spoils it.
  Relate({
      {"all on the boundary touch", holed, Multipoint({{0, 5}, {10, 10}, {4, 5}}), Rel::Touches, true},
      {"the multipoint first", Multipoint({{0, 5}, {10, 10}}), holed, Rel::Touches, true},
      {"within the tolerance of the boundary", holed, Multipoint({{0.005, 5}}), Rel::Touches, true},
      {"one inside: no touch", holed, Multipoint({{0, 5}, {2, 2}}), Rel::Touches, false},
      {"boundary points alone are not contained", holed, Multipoint({{0, 5}, {10, 10}}), Rel::Contains, false},
      {"one inside, the others on the boundary", holed, Multipoint({{0, 5}, {2, 2}, {4, 5}}), Rel::Contains, true},
      {"one outside", holed, Multipoint({{2, 2}, {11, 5}}), Rel::Contains, false},
      {"one in the hole is outside", holed, Multipoint({{2, 2}, {5, 5}}), Rel::Contains, false},
      {"within", Multipoint({{2, 2}, {8, 8}}), holed, Rel::Within, true},
      {"in the hole and beyond: disjoint", Multipoint({{5, 5}, {20, 20}}), holed, Rel::Disjoint, true},
      {"the polygon first", holed, Multipoint({{5, 5}, {20, 20}}), Rel::Disjoint, true},
      {"one on the boundary meets", Multipoint({{5, 5}, {6, 5}}), holed, Rel::Disjoint, false},
  });
}

TEST(MultipointRelations, PointEnvelopeAndMultipointCases) {
  XYTolerance tolerance(kTol);
  const G env = Env(0, 0, 10, 10);
  // Overlapping needs a shared point and also a point of its own on each side: {1, 2} and {2, 3}
  // on the diagonal overlap, two equal sets do not. The envelope follows the polygon's rules, so a
  // border point is contained beside an inner one, and points far outside do not prevent a touch.
  Relate({
      {"a point contains a multipoint within the tolerance", Pt(1, 1), Multipoint({{1, 1}, {1.005, 1}}),
       Rel::Contains, true},
      {"not with a point beyond it", Pt(1, 1), Multipoint({{1, 1}, {1.02, 1}}), Rel::Contains, false},
      {"a multipoint contains its point", Multipoint({{5, 5}, {1, 1}}), Pt(1.005, 1), Rel::Contains, true},
      {"a point and a multipoint disjoint", Pt(2, 2), Multipoint({{5, 5}, {1, 1}}), Rel::Disjoint, true},
      {"the multipoint first", Multipoint({{5, 5}, {2, 2.005}}), Pt(2, 2), Rel::Disjoint, false},
      {"the same points contain each other", Multipoint({{1, 1}, {2, 2}}), Multipoint({{2, 2}, {1, 1}}),
       Rel::Contains, true},
      {"and do not overlap", Multipoint({{1, 1}, {2, 2}}), Multipoint({{2, 2}, {1, 1}}), Rel::Overlaps, false},
      {"one shared and one each overlap", Multipoint({{1, 1}, {2, 2}}), Multipoint({{2, 2}, {3, 3}}), Rel::Overlaps,
       true},
      {"a part contains no more", Multipoint({{1, 1}}), Multipoint({{1, 1}, {3, 3}}), Rel::Contains, false},
      {"the whole contains its part", Multipoint({{1, 1}, {3, 3}}), Multipoint({{1, 1}}), Rel::Contains, true},
      {"apart multipoints", Multipoint({{1, 1}, {2, 2}}), Multipoint({{1.02, 1}, {3, 3}}), Rel::Disjoint, true},
      {"an envelope contains an inner multipoint", env, Multipoint({{1, 1}, {10, 10}}), Rel::Contains, true},
      {"not one beyond it", env, Multipoint({{1, 1}, {10.02, 10}}), Rel::Contains, false},
      {"border points touch", env, Multipoint({{0, 5}, {10.005, 10}, {30, 30}}), Rel::Touches, true},
      {"the multipoint first", Multipoint({{0, 5}, {30, 30}}), env, Rel::Touches, true},
      {"an inner point: no touch", env, Multipoint({{0, 5}, {5, 5}}), Rel::Touches, false},
      {"a multipoint beside the envelope", Multipoint({{10.02, 5}, {-1, -1}}), env, Rel::Disjoint, true},
      {"one within the tolerance", env, Multipoint({{10.005, 5}, {-1, -1}}), Rel::Disjoint, false},
  });
}

TEST(MultipointRelations, InSpace) {
  XYTolerance tolerance(kTol);
  // A tilted triangle: z = x.
  const G tilted = PolygonZ({{{0, 0}, {0, 10}, {10, 0}, {0, 0}}}, [](double x, double) { return x; });
  // Several rows repeat a pair in space and in the plane, so that only the Zs can explain the
  // different answers. The crossing lines meet at (1, 1) in the plane: in the last row both have Z
  // = 1 there and meet, in the row before it the Zs are 0 and 1 and they are disjoint.
  Relate({
      {"a point on the tilted triangle", WithZs(Multipoint({{2, 2}, {30, 30}}), [](double x, double) { return x; }),
       tilted, Rel::Disjoint3D, false},
      {"the polygon first", tilted, WithZs(Multipoint({{2, 2}}), [](double x, double) { return x; }), Rel::Disjoint3D,
       false},
      {"points above the triangle", WithZs(Multipoint({{2, 2}, {3, 1}}), Level(9)), tilted, Rel::Disjoint3D, true},
      {"the same points in the plane", WithZs(Multipoint({{2, 2}, {3, 1}}), Level(9)), tilted, Rel::Disjoint, false},
      {"same X and Y, Zs apart", WithZs(Multipoint({{1, 1}, {5, 5}}), Level(0)), WithZs(Multipoint({{1, 1}}), Level(1)),
       Rel::Disjoint3D, true},
      {"and in the plane", WithZs(Multipoint({{1, 1}, {5, 5}}), Level(0)), WithZs(Multipoint({{1, 1}}), Level(1)),
       Rel::Disjoint, false},
      {"a point and a multipoint meeting", PtZ(5, 5, 0.005), WithZs(Multipoint({{1, 1}, {5, 5}}), Level(0)),
       Rel::Disjoint3D, false},
      {"a multipoint on a level polyline", WithZs(Multipoint({{5, 0}}), Level(2)),
       PolylineZ({{{0, 0}, {10, 0}}}, Level(2)), Rel::Disjoint3D, false},
      {"the polyline first, below", PolylineZ({{{0, 0}, {10, 0}}}, Level(0)), WithZs(Multipoint({{5, 0}}), Level(2)),
       Rel::Disjoint3D, true},
      {"a multipoint in an envelope's Z range", WithZs(Multipoint({{1, 1}}), Level(0.5)), EnvZ(0, 0, 2, 2, 0, 1),
       Rel::Disjoint3D, false},
      {"the envelope first, above it", EnvZ(0, 0, 2, 2, 0, 1), WithZs(Multipoint({{1, 1}}), Level(3)), Rel::Disjoint3D,
       true},
      {"a line through a box", LiZ({-1, 1}, 0.5, {3, 1}, 0.5), EnvZ(0, 0, 2, 2, 0, 1), Rel::Disjoint3D, false},
      {"the box first, the line above", EnvZ(0, 0, 2, 2, 0, 1), LiZ({-1, 1}, 3, {3, 1}, 3), Rel::Disjoint3D, true},
      {"lines crossing in the plane only", LiZ({0, 0}, 0, {2, 2}, 0), LiZ({0, 2}, 1, {2, 0}, 1), Rel::Disjoint3D,
       true},
      {"lines crossing in space", LiZ({0, 0}, 0, {2, 2}, 2), LiZ({0, 2}, 1, {2, 0}, 1), Rel::Disjoint3D, false},
  });
}

// GEOS takes over the points handed to it but not the array that lists them, so the vector may go
// out of scope while the points must not be destroyed here. The caller owns the returned
// collection.
GEOSGeometry* GeosMultipoint(GEOSContextHandle_t h, const std::vector<WKSPoint>& points) {
  std::vector<GEOSGeometry*> parts;
  for (const WKSPoint& p : points) parts.push_back(vxtest::Point(h, p.X, p.Y));
  return GEOSGeom_createCollection_r(h, GEOS_MULTIPOINT, parts.data(), static_cast<unsigned>(parts.size()));
}

// Seeded multipoints against a concave holed polygon, an envelope and a polyline, their points
// farther than three tolerances from every boundary (or exactly on a polyline's vertices).
TEST(MultipointRelations, AgreesWithGeos) {
  vxtest::Context h;
  // The star has 80 vertices 4.5 degrees apart, tips at radius 100 and notches at 40, plus a
  // closing one that is copied from the first so that the ring's ends are exactly equal.
  std::vector<WKSPoint> star;
  for (int k = 0; k <= 80; ++k) {
    const double angle = -M_PI * k / 40;
    star.push_back({(k % 2 ? 40 : 100) * std::cos(angle), (k % 2 ? 40 : 100) * std::sin(angle)});
  }
  star.back() = star.front();
  const Rings rings = {star, Square(-10, -10, 20, true)};
  G polygon = Polygon(rings);
  vxtest::Geom gpolygon(h, vxtest::Polygon(h, rings));
  vxtest::Geom boundary(h, GEOSBoundary_r(h, gpolygon));
  // This envelope and the GEOS polygon read from text below are the same rectangle written twice,
  // -50 to 60 by -30 to 70. A change to one needs the same change to the other.
  G envelope = Env(-50, -30, 60, 70);
  vxtest::Geom genvelope(h, vxtest::ReadWkt(h, "POLYGON((-50 -30,-50 70,60 70,60 -30,-50 -30))"));
  vxtest::Geom genvelopeBoundary(h, GEOSBoundary_r(h, genvelope));
  // The two ends lie outside the star and the two inner vertices inside it; of the four only (-20,
  // 10) is in the envelope. None is on either boundary, which matters because vertices are added
  // below without the distance filter.
  const std::vector<WKSPoint> path = {{-80, -60}, {-20, 10}, {30, -40}, {90, 50}};
  G polyline = Polyline({path});
  vxtest::Geom gpolyline(h, vxtest::LineString(h, path));
  std::mt19937_64 random(9090);
  std::uniform_real_distribution<double> coordinate(-110, 110);
  // Both bounds are included, so the draw can index each of the four vertices of the path.
  std::uniform_int_distribution<int> pick(0, 3);
  constexpr double tol = 1e-4;
  XYTolerance tolerance(tol);
  int contained = 0, touching = 0, meeting = 0, onLine = 0;
  for (int i = 0; i < 10000; ++i) {
    std::vector<WKSPoint> points;
    const int n = 1 + i % 4;
    // Points are drawn until n of them, one to four, have passed the filter. The distances go to
    // the boundaries of the polygon and the envelope, since inner points are at distance 0 from
    // the areas themselves.
    while (static_cast<int>(points.size()) < n) {
      const WKSPoint p{coordinate(random), coordinate(random)};
      vxtest::Geom gp(h, vxtest::Point(h, p.X, p.Y));
      double a = 0, b = 0, c = 0;
      GEOSDistance_r(h, gp, boundary, &a);
      GEOSDistance_r(h, gp, genvelopeBoundary, &b);
      GEOSDistance_r(h, gp, gpolyline, &c);
      if (a > 3 * tol && b > 3 * tol && c > 3 * tol) points.push_back(p);
    }
    // Now and then a vertex of the polyline: an end touches it, an inner vertex lies inside;
    // and now and then only its vertices, which it contains when one is an inner one.
    if (i % 5 == 0) points.push_back(path[static_cast<size_t>(pick(random))]);
    // This replaces whatever was gathered so far, including a vertex added just above. For i = 14
    // it draws three vertices, and as the draws are independent the same vertex may come up more
    // than once, so duplicate points are asked too.
    if (i % 7 == 0) {
      points.clear();
      for (int k = 0; k < 1 + i % 3; ++k) points.push_back(path[static_cast<size_t>(pick(random))]);
    }
    G mp = Multipoint(points);
    vxtest::Geom gmp(h, GeosMultipoint(h, points));
    SCOPED_TRACE(i);
    // One GEOS answer serves two questions: the polygon contains the multipoint exactly when the
    // multipoint is within the polygon.
    const bool contains = GEOSContains_r(h, gpolygon, gmp) == 1;
    EXPECT_EQ(Ask(Rel::Contains, polygon.Get(), mp.Get()), contains);
    EXPECT_EQ(Ask(Rel::Within, mp.Get(), polygon.Get()), contains);
    EXPECT_EQ(Ask(Rel::Disjoint, mp.Get(), polygon.Get()), GEOSIntersects_r(h, gpolygon, gmp) == 0);
    EXPECT_EQ(Ask(Rel::Contains, envelope.Get(), mp.Get()), GEOSContains_r(h, genvelope, gmp) == 1);
    EXPECT_EQ(Ask(Rel::Disjoint, envelope.Get(), mp.Get()), GEOSIntersects_r(h, genvelope, gmp) == 0);
    const bool touches = GEOSTouches_r(h, gpolyline, gmp) == 1;
    EXPECT_EQ(Ask(Rel::Touches, polyline.Get(), mp.Get()), touches);
    // The filtered random points are off the polyline, so only the sets made of vertices alone can
    // be contained, and of those the ones with at least one inner vertex.
    const bool lineContains = GEOSContains_r(h, gpolyline, gmp) == 1;
    EXPECT_EQ(Ask(Rel::Contains, polyline.Get(), mp.Get()), lineContains);
    onLine += lineContains;
    const bool meets = GEOSIntersects_r(h, gpolyline, gmp) == 1;
    EXPECT_EQ(Ask(Rel::Disjoint, polyline.Get(), mp.Get()), !meets);
    contained += contains;
    touching += touches;
    meeting += meets;
  }
  // The floors show that each kind of positive answer really came up. The polyline is met whenever
  // i is divisible by 5 or 7, which is 3143 of the 10000 rounds; the other three counts depend on
  // the draws.
  EXPECT_GT(contained, 300);
  EXPECT_GT(touching, 300);
  EXPECT_GT(meeting, 1000);
  EXPECT_GT(onLine, 300);
}

}  // namespace
