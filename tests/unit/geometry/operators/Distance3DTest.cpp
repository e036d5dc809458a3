// The 3D distances of triangle sets on operand values: closed forms, the refusals, seeded sets
// against a sampled minimum, and every row of the pair table with its operand order.
#include "geometry/operators/Distance3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>

#include "Operands3DFixture.h"
#include "framework/ResultCodes.h"
#include "kernel/Vector3D.h"
#include "support/ErrorRecord.h"
#include "unit/geometry/polycurves/ShapeRingsFixture.h"

namespace {

using namespace KOVA;
using namespace vxtest::operators;

using Distance3DTest = Operators3DTest;

// Starts at -1, which no distance can equal, so a kernel that fails without writing also fails the
// caller's comparison.
double Measure(Distance3DKernel kernel, Geometry3D& a, Geometry3D& b) {
  double d = -1;
  EXPECT_EQ(kernel(a.Op(), b.Op(), &d), S_OK);
  return d;
}

TEST_F(Distance3DTest, ClosedForms) {
  SetTolerance(0.001);
  SetZTolerance(0.001);
  struct Case {
    const char* what;
    // The point kernel is overloaded, with a second form that also returns the nearest point. The
    // casts in the rows pick the form that matches this pointer type; the other kernels need none.
    Distance3DKernel kernel;
    Geometry3D a, b;
    // Worked by hand: (7, 8, 0) is 3 and 4 from the corner (4, 4, 0), hence 5. The box from -1 to
    // 1 has its corners 1 away from the square that cuts it, so its 0 needs a crossing test and
    // not just corner distances.
    double distance;
  } cases[] = {
      {"a point 5 above the middle", static_cast<Distance3DKernel>(&g_ReturnDistancePtTShp), Points({{2, 2, 5}}),
       Square(0, 0, 4, 0), 5},
      {"a point beside a corner", static_cast<Distance3DKernel>(&g_ReturnDistancePtTShp), Points({{7, 8, 0}}),
       Square(0, 0, 4, 0), 5},
      {"a multipoint with one point on", &g_ReturnDistanceMptTShp, Points({{9, 9, 9}, {1, 2, 0}}),
       Square(0, 0, 4, 0), 0},
      {"a multipoint above", &g_ReturnDistanceMptTShp, Points({{9, 9, 9}, {1, 2, 3}}), Square(0, 0, 4, 0), 3},
      {"a polyline piercing", &g_ReturnDistanceTShpPl, Square(0, 0, 4, 0), PathsOf({{{2, 2, -1}, {2, 2, 1}}}), 0},
      {"a polyline 2 above, parallel", &g_ReturnDistanceTShpPl, Square(0, 0, 4, 0),
       PathsOf({{{-1, 2, 2}, {5, 2, 2}}}), 2},
      {"a polyline's second path nearer", &g_ReturnDistanceTShpPl, Square(0, 0, 4, 0),
       PathsOf({{{-1, 2, 7}, {5, 2, 7}}, {{1, 1, 1.5}, {2, 2, 1.5}}}), 1.5},
      {"an envelope overlapping", &g_ReturnDistanceTShpEnv, Square(0, 0, 4, 0), Box({1, 1, -1, 2, 2, 1}), 0},
      {"an envelope 3 above", &g_ReturnDistanceTShpEnv, Square(0, 0, 4, 0), Box({1, 1, 3, 2, 2, 4}), 3},
      {"a box pierced by the square, its corners off it", &g_ReturnDistanceTShpEnv, Square(-5, -5, 10, 0),
       Box({-1, -1, -1, 1, 1, 1}), 0},
      {"stacked squares 4 apart", &g_ReturnDistanceTShpTShp, Square(0, 0, 4, 0), Square(1, 1, 4, 4), 4},
      {"crossing triangles far from each other's edges", &g_ReturnDistanceTShpTShp, Square(-5, -5, 10, 0),
       TriangleSet({Tri({0, 0, -3}, {0.2, 0, 3}, {0, 0.2, 3})}), 0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(Measure(c.kernel, c.a, c.b), c.distance, 1e-12);
  }
}

TEST_F(Distance3DTest, NearestPointOnATiltedTriangle) {
  // The plane x + y + z = 3: a point 2 above (1, 1, 1) along the unit normal.
  Geometry3D tilted = TriangleSet({Tri({3, 0, 0}, {0, 3, 0}, {0, 0, 3})});
  // Each axis moves by 2 / sqrt 3, about 1.155, which makes the length of the offset sqrt(3 *
  // step^2) = 2. The foot (1, 1, 1) is the triangle's centroid, so the nearest point lies in its
  // interior.
  const double step = 2 / std::sqrt(3.0);
  Geometry3D point = Points({{1 + step, 1 + step, 1 + step}});
  double d = 0;
  WKSPointZ nearest;
  ASSERT_EQ(g_ReturnDistancePtTShp(point.Op(), tilted.Op(), &d, &nearest), S_OK);
  EXPECT_NEAR(d, 2, 1e-12);
  EXPECT_NEAR(nearest.X, 1, 1e-12);
  EXPECT_NEAR(nearest.Y, 1, 1e-12);
  EXPECT_NEAR(nearest.Z, 1, 1e-12);
  // The nearest point alone: a point on the triangle is its own nearest point.
  Geometry3D on = Points({{1, 1, 1}});
  // The distance pointer may be null in this form when a nearest point is asked for, unlike the
  // triangle set pair, which answers a null distance with E_POINTER.
  ASSERT_EQ(g_ReturnDistancePtTShp(on.Op(), tilted.Op(), nullptr, &nearest), S_OK);
  EXPECT_NEAR(nearest.Z, 1, 1e-12);
}

TEST_F(Distance3DTest, Refusals) {
  Geometry3D floor = Square(0, 0, 4, 0);
  Geometry3D flat = Points({{2, 2, 0}}, false);
  Geometry3D none = TriangleSet({});
  // A proper extent on a set without triangles, so the refusal has to come from the missing
  // triangles and not from an empty extent.
  none.value.extent = {0, 0, 0, 1, 1, 1};
  Geometry3D point = Points({{2, 2, 1}});
  Geometry3D emptyBox = Box(WKS::EmptyEnvelopeZ());
  struct Case {
    const char* what;
    Distance3DKernel kernel;
    Geometry3D* a;
    Geometry3D* b;
    HRESULT hr;
  } cases[] = {
      {"a point without Z", static_cast<Distance3DKernel>(&g_ReturnDistancePtTShp), &flat, &floor,
       VX_E_NOT_Z_AWARE},
      {"a multipoint without Z", &g_ReturnDistanceMptTShp, &flat, &floor, VX_E_NOT_Z_AWARE},
      {"no triangle to measure to", static_cast<Distance3DKernel>(&g_ReturnDistancePtTShp), &point, &none,
       VX_E_EMPTY},
      {"no triangle on the first side", &g_ReturnDistanceTShpTShp, &none, &floor, VX_E_EMPTY},
      {"an empty box", &g_ReturnDistanceTShpEnv, &floor, &emptyBox, VX_E_EMPTY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An arbitrary value that must survive the call: a refusal leaves the caller's distance as it
    // was.
    double d = 42;
    // Drops any earlier error object, so the description checked below belongs to this call.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.kernel(c.a->Op(), c.b->Op(), &d), c.hr);
    EXPECT_EQ(d, 42) << "nothing written";
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
  }
  EXPECT_EQ(g_ReturnDistanceTShpTShp(floor.Op(), floor.Op(), nullptr), E_POINTER);
}

TEST_F(Distance3DTest, SeededSetsAgainstASampledMinimum) {
  std::mt19937_64 random(31);
  std::uniform_real_distribution<double> u(-5, 5);
  // The members of a braced list are evaluated from left to right, so the draws keep a fixed order
  // for X, Y and Z.
  auto p = [&] { return WKSPointZ{u(random), u(random), u(random)}; };
  for (int k = 0; k < 10; ++k) {
    std::vector<WKSTriangleZ> triangles;
    for (int i = 0; i < 4; ++i) triangles.push_back(Tri(p(), p(), p()));
    Geometry3D set = TriangleSet(triangles);
    // The triangles stay within x from -5 to 5 and the shift by 12 puts the chord between 7 and
    // 17. The two are at least 2 apart, so the minimum is never the trivial 0 of a crossing.
    const WKSPointZ a{u(random) + 12, u(random), u(random)}, b{u(random) + 12, u(random), u(random)};
    Geometry3D polyline = PathsOf({{a, b}});
    const double got = Measure(&g_ReturnDistanceTShpPl, set, polyline);
    // Sampled along the chord, each sample measured to every triangle.
    constexpr int n = 2000;
    double sampled = std::numeric_limits<double>::infinity();
    for (int i = 0; i <= n; ++i) {
      const double s = double(i) / n;
      const WKSPointZ q{a.X + s * (b.X - a.X), a.Y + s * (b.Y - a.Y), a.Z + s * (b.Z - a.Z)};
      for (const WKSTriangleZ& t : triangles) sampled = std::min(sampled, Vector3DKernel::Distance(q, t, nullptr));
    }
    // A sample is a point of the chord, so the true minimum cannot exceed the sampled one; 1e-9
    // covers rounding.
    EXPECT_LE(got, sampled + 1e-9) << k;
    // Samples lie length / n apart, so one is within half of that from the nearest point, and
    // moving along the chord by some amount changes the distance by no more than that amount. A
    // full step is therefore a generous lower bound.
    EXPECT_GE(got, sampled - std::hypot(b.X - a.X, b.Y - a.Y, b.Z - a.Z) / n) << k;
  }
}

// The nearest-first scans end early; on many triangles they still find the minimum that
// every pair measured gives.
TEST_F(Distance3DTest, PrunedScansAgainstEveryPair) {
  std::mt19937_64 random(77);
  std::uniform_real_distribution<double> at(0, 30), jitter(-1.5, 1.5);
  auto set = [&](double dz, int n) {
    std::vector<WKSTriangleZ> triangles;
    for (int i = 0; i < n; ++i) {
      // Dividing by 3 flattens the cloud to a height of 10, and dz then lifts it as a whole.
      const WKSPointZ c{at(random), at(random), at(random) / 3 + dz};
      auto near = [&] { return WKSPointZ{c.X + jitter(random), c.Y + jitter(random), c.Z + jitter(random)}; };
      triangles.push_back(Tri(near(), near(), near()));
    }
    return triangles;
  };
  for (int k = 0; k < 5; ++k) {
    // With the jitter of 1.5 the first set reaches up to z = 11.5 and the second starts at 14 -
    // 1.5 = 12.5. They cannot touch, so the scans have to find a real minimum instead of stopping
    // at 0.
    const std::vector<WKSTriangleZ> ta = set(0, 150), tb = set(14, 150);
    Geometry3D a = TriangleSet(ta), b = TriangleSet(tb);
    double exhaustive = std::numeric_limits<double>::infinity();
    for (const WKSTriangleZ& x : ta)
      for (const WKSTriangleZ& y : tb) exhaustive = std::min(exhaustive, Vector3DKernel::Distance(x, y));
    // Compared exactly, without a margin: pruning may skip pairs but must end on the very value
    // that the same pairwise distance gives for the nearest pair.
    EXPECT_EQ(Measure(&g_ReturnDistanceTShpTShp, a, b), exhaustive) << k;
    EXPECT_EQ(Measure(&g_ReturnDistanceTShpTShp, b, a), exhaustive) << k;
    // A polyline through the raised set's centres, against the first set.
    std::vector<WKSPointZ> path;
    // The path runs through the first corner of each of the first 20 raised triangles, which makes
    // 19 chords.
    for (size_t i = 0; i < 20; ++i) path.push_back(tb[i][0]);
    Geometry3D polyline = PathsOf({path});
    double chords = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < path.size(); ++i)
      for (const WKSTriangleZ& x : ta)
        chords = std::min(chords, Vector3DKernel::Distance(path[i], path[i + 1], x, true));
    EXPECT_EQ(Measure(&g_ReturnDistanceTShpPl, a, polyline), chords) << k;
  }
}

std::map<int, Geometry3D> Operands(double z) {
  std::map<int, Geometry3D> m;
  m[kovaGeometryPoint] = Points({{2, 2, z}});
  // The far point must not become the nearest one. From (9, 9, 9) a square raised to 10 would be
  // sqrt(25 + 25 + 1), about 7.1 away, and would spoil the expected 10; from (30, 30, 30) it is
  // well beyond that.
  m[kovaGeometryMultipoint] = Points({{30, 30, 30 + z}, {2, 2, z}});
  m[kovaGeometryPolygon] = Square(0, 0, 4, z);
  // A multipatch is measured as the triangles of its surface.
  m[kovaGeometryMultiPatch] = Square(1, 1, 2, z);
  m[kovaGeometryPolyline] = PathsOf({{{1, 1, z}, {3, 3, z}}});
  m[kovaGeometryEnvelope] = Box({1, 1, z - 1, 3, 3, z + 1});
  m[kovaGeometryLine] = LineOf({1, 3, z}, {3, 1, z});
  return m;
}

TEST_F(Distance3DTest, EveryRowWithItsOperandOrder) {
  SetTolerance(0.001);
  SetZTolerance(0.001);
  // The keys are spelled out instead of being taken from the table, so that losing or adding a row
  // shows up in the comparison at the end.
  const std::set<int> keys{36, 129, 41, 289, 68, 130, 73, 290, 100, 131, 105, 291, 132, 133, 164, 137, 292, 297,
                           169, 293, 34, 65, 66, 35, 97, 67, 98, 69, 162, 99, 101, 163, 173, 421, 429};
  std::set<int> seen;
  for (const Distance3DRow& row : c_distance3DRows) {
    SCOPED_TRACE(row.key);
    EXPECT_TRUE(seen.insert(row.key).second) << "one row a key";
    // The first type sits above the low five bits and the second in them: 421 is 13 * 32 + 5 and
    // its mirror 173 is 5 * 32 + 13.
    const int ta = row.key >> 5, tb = row.key & 31;
    const bool multipatch = ta == kovaGeometryMultiPatch || tb == kovaGeometryMultiPatch;
    // The flag must be set on the rows with a multipatch on either side and clear on the rest.
    EXPECT_EQ(row.alsoPlanar, multipatch);
    // The second operand raised by 10: 10 apart, 9 from the envelope's Z range (half height 1).
    std::map<int, Geometry3D> first = Operands(0), second = Operands(10);
    Geometry3D& a = first[ta];
    Geometry3D& b = second[tb];
    double d = -1;
    // A swapped row hands the operands to its kernel in reverse. The distance is the same either
    // way, so the expected value does not depend on the order.
    const HRESULT hr = row.order == OperandOrder::AsGiven ? row.kernel(a.Op(), b.Op(), &d)
                                                           : row.kernel(b.Op(), a.Op(), &d);
    EXPECT_EQ(hr, S_OK);
    const bool withEnvelope = ta == kovaGeometryEnvelope || tb == kovaGeometryEnvelope;
    EXPECT_NEAR(d, withEnvelope ? 9 : 10, 1e-12);
  }
  EXPECT_EQ(seen, keys);
}

}  // namespace

namespace {

using vxtest::polycurves::Fill;
using vxtest::polycurves::Held;
using vxtest::polycurves::Part;

// A holed square polygon at height 0, its triangles taken from its own index: the hole has no
// triangle, so a point above the hole measures to the hole's edge, not straight down.
TEST_F(Distance3DTest, AHoledPolygonsTrianglesFromItsIndex) {
  SetTolerance(0.001);
  SetZTolerance(0.001);
  Held<KOVA::Polygon> polygon;
  Part outer, hole;
  vxtest::polycurves::Square(outer, 0, 0, 10, true);
  vxtest::polycurves::Square(hole, 4, 4, 2, false);
  Fill(polygon.Shape(), {outer, hole}, true, false);
  KOVA::SpatialIndexMgr* index = new KOVA::SpatialIndexMgr(static_cast<ITriangulatedShape*>(polygon.object));
  KOVA::TriangleSet3D triangles;
  const HRESULT read = triangles.Read(*index);
  // Released before the result is asserted, because a failing ASSERT leaves the test at once and
  // would leak the index. The triangles are used after this point, so the set has to keep what it
  // needs without the caller's reference.
  index->Release();
  ASSERT_EQ(read, S_OK);
  ASSERT_GT(triangles.count, 0);
  Geometry3D set;
  set.value.type = kovaGeometryPolygon;
  set.value.zAware = true;
  // Type, Z flag and extent are filled in by hand; the flat extent matches the outer square at
  // height 0.
  set.value.extent = {0, 0, 0, 10, 10, 0};
  triangles.Into(set.value);
  Geometry3D aboveHole = Points({{5, 5, 3}});
  Geometry3D aboveRing = Points({{2, 5, 3}});
  double d = 0;
  ASSERT_EQ(g_ReturnDistancePtTShp(aboveHole.Op(), set.value, &d), S_OK);
  // The hole spans 4 to 6, so its edge is 1 away in plan from (5, 5) and 3 below: sqrt(1 + 9). A
  // triangle covering the hole would give 3 instead.
  EXPECT_NEAR(d, std::sqrt(10.0), 1e-12);
  ASSERT_EQ(g_ReturnDistancePtTShp(aboveRing.Op(), set.value, &d), S_OK);
  EXPECT_NEAR(d, 3, 1e-12);
  // Through the hole without touching the ring: disjoint; through the ring: not.
  Geometry3D throughHole = PathsOf({{{5, 5, -1}, {5, 5, 1}}});
  Geometry3D throughRing = PathsOf({{{2, 5, -1}, {2, 5, 1}}});
  bool disjoint = false;
  ASSERT_EQ(g_DisjointTShpPl(set.value, throughHole.Op(), &disjoint), S_OK);
  // The vertical chord passes 1 from the hole's edges, far beyond the tolerance of 0.001, although
  // it lies well inside the polygon's extent.
  EXPECT_TRUE(disjoint);
  ASSERT_EQ(g_DisjointTShpPl(set.value, throughRing.Op(), &disjoint), S_OK);
  EXPECT_FALSE(disjoint);
}

}  // namespace
