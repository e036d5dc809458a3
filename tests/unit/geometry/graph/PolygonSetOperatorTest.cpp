// The polygon set operator on graphs of two polygons: the intersection and then the difference
// taken from one graph, as the polygon cut takes them, their areas and ring structure held
// against GEOS's; arcs that survive as arcs; Z and M carried from input 0's segments.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "SetOperatorsFixture.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/PolygonSetOperator.h"
#include "geometry/graph/SegmentFace.h"
#include "geometry/core/Multipoint.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "support/GeosBuild.h"
#include "vexa/multipoint.h"

namespace vxtest::graph::polygon_set_test {

using KOVA::PolygonSetOperator;

using Rings = std::vector<std::vector<WKSPoint>>;

// A box ring, clockwise (an outer ring) or counter-clockwise (a hole), closed.
std::vector<WKSPoint> Box(double x0, double y0, double x1, double y1, bool clockwise = true) {
  std::vector<WKSPoint> r = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  if (!clockwise) std::reverse(r.begin(), r.end());
  return r;
}
std::vector<WKSPoint> Reversed(std::vector<WKSPoint> r) {
  std::reverse(r.begin(), r.end());
  return r;
}

// The ring turned clockwise when it is not (by its signed area, y up).
std::vector<WKSPoint> Clockwise(std::vector<WKSPoint> r) {
  double twice = 0;
  for (size_t i = 0; i + 1 < r.size(); ++i) twice += r[i].X * r[i + 1].Y - r[i + 1].X * r[i].Y;
  if (twice > 0) std::reverse(r.begin(), r.end());
  return r;
}

// A polygon's rings, each outer ring followed by its holes: the GEOS polygons, one per outer ring.
GEOSGeometry* GeosOf(GEOSContextHandle_t h, const std::vector<Rings>& polygons) {
  std::vector<GEOSGeometry*> parts;
  for (const Rings& p : polygons) parts.push_back(Polygon(h, p));
  return GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, parts.data(), static_cast<unsigned>(parts.size()));
}

// Outer rings and holes of GEOS's polygonal parts (lines and points of a collection ignored).
struct RingCounts {
  size_t shells = 0, holes = 0;
};
void CountRings(GEOSContextHandle_t h, const GEOSGeometry* g, RingCounts& counts) {
  const int type = GEOSGeomTypeId_r(h, g);
  if (type == GEOS_POLYGON) {
    if (GEOSisEmpty_r(h, g)) return;
    ++counts.shells;
    counts.holes += static_cast<size_t>(GEOSGetNumInteriorRings_r(h, g));
  } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
    for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i) CountRings(h, GEOSGetGeometryN_r(h, g, i), counts);
  }
}
RingCounts CountRings(const GraphOutput& out) {
  RingCounts c;
  for (double a : RingAreas(out)) (a > 0 ? c.shells : c.holes) += 1;
  return c;
}

struct Expected {
  double intersection, difference;
  RingCounts intersectionRings, differenceRings;
};
Expected FromGeos(const std::vector<Rings>& a, const std::vector<Rings>& b) {
  Context h;
  Geom ga(h, GeosOf(h, a)), gb(h, GeosOf(h, b));
  Geom inter(h, GEOSIntersection_r(h, ga, gb)), diff(h, GEOSDifference_r(h, ga, gb));
  Expected e{};
  GEOSArea_r(h, inter, &e.intersection);
  GEOSArea_r(h, diff, &e.difference);
  CountRings(h, inter, e.intersectionRings);
  CountRings(h, diff, e.differenceRings);
  return e;
}

Shape ShapeOf(const std::vector<Rings>& polygons) {
  Shape s;
  for (const Rings& p : polygons)
    for (const auto& r : p) s.Ring(r);
  return s;
}

class PolygonSetTest : public SetOperatorTest {
 protected:
  // Intersection, then the visited marks cleared, then difference, on one graph.
  void Extract(Shape& a, Shape& b, GraphOutput& inter, GraphOutput& diff) {
    Build({&a, &b}, true);
    PolygonSetOperator op(graph);
    op.ExtractIntersection(&inter, nullptr, nullptr);
    graph.ClearAllVisitedFlags();
    op.ExtractDifference(diff);
  }

  void ExpectAsGeos(const std::vector<Rings>& a, const std::vector<Rings>& b, bool structure = true) {
    const Expected e = FromGeos(a, b);
    Shape sa = ShapeOf(a), sb = ShapeOf(b);
    GraphOutput inter, diff;
    Extract(sa, sb, inter, diff);
    const auto near = [](double got, double want) { return std::fabs(got - want) <= 1e-9 * std::max(1.0, want); };
    EXPECT_PRED2(near, TotalArea(inter), e.intersection) << "intersection";
    EXPECT_PRED2(near, TotalArea(diff), e.difference) << "difference";
    if (!structure) return;
    // Outer rings clockwise and holes counter-clockwise, as many as GEOS has.
    const RingCounts ci = CountRings(inter), cd = CountRings(diff);
    EXPECT_EQ(ci.shells, e.intersectionRings.shells) << "intersection outer rings";
    EXPECT_EQ(ci.holes, e.intersectionRings.holes) << "intersection holes";
    EXPECT_EQ(cd.shells, e.differenceRings.shells) << "difference outer rings";
    EXPECT_EQ(cd.holes, e.differenceRings.holes) << "difference holes";
  }
};

// ---- against GEOS ----

TEST_F(PolygonSetTest, IntersectionAndDifferenceOfNamedLayoutsMatchGeos) {
  const Rings a = {Box(0, 0, 10, 10)};
  // A with a hole, B with a hole, the holes overlapping.
  const Rings holed0 = {Box(-10, -20, 20, 20), Box(2, 2, 8, 8, false)};
  const Rings holed1 = {Box(-5, -15, 25, 15), Box(5, 5, 12, 12, false)};
  // Two holes that start at one vertex and overlap between their first edges.
  const Rings fan0 = {Box(-10, -20, 20, 20), Reversed({{0, 0}, {10, 5}, {10, -5}, {0, 0}})};
  const Rings fan1 = {Box(-5, -15, 25, 15), Reversed({{0, 0}, {10, 10}, {10, 2}, {0, 0}})};
  // An island of A inside A's hole, which B does not reach.
  const std::vector<Rings> islanded = {{Box(0, 0, 20, 20), Box(5, 5, 15, 15, false)}, {Box(8, 8, 12, 12)}};
  // A's hole that B covers in part, wholly, or only touches.
  const Rings holed = {Box(0, 0, 10, 10), Box(4, 4, 6, 6, false)};
  const Rings twoHoles = {Box(0, 0, 10, 10), Box(2, 4, 4, 6, false), Box(6, 4, 8, 6, false)};
  struct Case {
    const char* name;
    std::vector<Rings> a, b;
    // Rings that meet at one point come out as one ring through that point, where GEOS keeps
    // two: there only the areas are held.
    bool structure = true;
  };
  // An island of A touching its hole's corner from inside.
  const std::vector<Rings> touchingIsland = {{Box(0, 0, 20, 20), Box(5, 5, 15, 15, false)},
                                             {{{5, 5}, {7, 9}, {9, 7}, {5, 5}}}};
  // Islands standing on their hole's ring at one vertex: a diamond on the hole's left side, a
  // triangle from its lower left corner, a diamond on its bottom side.
  const std::vector<Rings> openedSide = {{Box(0, 0, 8, 8), Box(2, 2, 6, 7, false)},
                                         {{{2, 4}, {3, 5}, {4, 4}, {3, 3}, {2, 4}}}};
  const std::vector<Rings> openedCorner = {{Box(0, 0, 8, 8), Box(1, 2, 7, 7, false)},
                                           {Clockwise({{1, 2}, {2, 5}, {4, 3}, {1, 2}})}};
  const std::vector<Rings> touchedIsland = {{Box(0, 0, 8, 8), Box(1, 2, 6, 7, false)},
                                            {Clockwise({{3, 2}, {2, 3}, {3, 4}, {4, 3}, {3, 2}})}};
  const Case cases[] = {
      {"overlapping", {a}, {{Box(5, 5, 15, 15)}}},
      {"disjoint", {a}, {{Box(20, 20, 30, 30)}}},
      {"inside without touching", {a}, {{Box(2, 2, 8, 8)}}},
      {"covering", {a}, {{Box(-5, -5, 15, 15)}}},
      {"sharing a side", {a}, {{Box(10, 0, 20, 10)}}},
      {"sharing part of a side", {a}, {{Box(5, 0, 15, 5)}}},
      {"touching at a corner", {a}, {{Box(10, 10, 20, 20)}}},
      {"inside touching a side", {a}, {{Box(0, 2, 5, 8)}}},
      {"crossing strip", {a}, {{Box(3, -5, 6, 15)}}},
      {"holes overlapping", {holed0}, {holed1}},
      {"holes overlapping, swapped", {holed1}, {holed0}},
      {"holes from one vertex", {fan0}, {fan1}},
      {"holes from one vertex, swapped", {fan1}, {fan0}},
      {"island in a hole", islanded, {{Box(16, -5, 30, 25)}}},
      {"two parts of B", {a}, {{Box(-2, -2, 3, 3)}, {Box(7, 7, 12, 12)}}},
      {"B over half of A's hole", {holed}, {{Box(5, 1, 9, 9)}}},
      {"B over half of A's hole, swapped", {{Box(5, 1, 9, 9)}}, {holed}},
      {"B over a corner of A's hole", {holed}, {{Box(5, 5, 9, 9)}}},
      {"B over A's hole wholly", {holed}, {{Box(3, 3, 7, 7)}}},
      {"B over A's hole sharing its side", {holed}, {{Box(4, 1, 9, 9)}}},
      {"B touching A's hole along its side", {holed}, {{Box(6, 1, 9, 9)}}},
      {"B touching A's hole at a corner", {holed}, {{Box(6, 6, 9, 9)}}, false},
      {"B crossing A's hole twice", {holed}, {{Box(4.5, 1, 5.5, 9)}}},
      {"B crossing A's hole and A", {holed}, {{Box(4.5, -5, 5.5, 15)}}},
      {"B over parts of A's two holes", {twoHoles}, {{Box(3, 1, 7, 9)}}},
      {"B over one of A's two holes", {twoHoles}, {{Box(5, 1, 9, 9)}}},
      {"B's hole inside A's hole", {holed}, {{Box(1, 1, 9, 9), Box(4.5, 4.5, 5.5, 5.5, false)}}},
      {"B's hole over half of A's hole", {holed}, {{Box(1, 1, 9, 9), Box(5, 3, 7, 7, false)}}},
      {"B in A's hole touching its corner", {holed}, {{Box(4, 4, 5, 5)}}},
      {"B in A's hole touching its side", {holed}, {{Box(4.5, 4, 5.5, 5)}}},
      {"B around A's hole, its hole on it", {holed}, {{Box(2, 2, 8, 8), Box(4, 4, 6, 6, false)}}},
      {"B's hole touching A's hole at a corner", {holed}, {{Box(1, 1, 9, 9), Box(6, 6, 7, 7, false)}}, false},
      {"B's corner at A's hole's corner", {holed}, {{Reversed({{6, 6}, {9, 7}, {7, 9}, {6, 6}})}}, false},
      {"B at two corners of A's hole", {holed}, {{Box(6, 6, 8, 8)}, {Box(2, 2, 4, 4)}}, false},
      {"island touching its hole, B over both", touchingIsland, {{Box(6, 6, 12, 12)}}},
      {"island touching its hole, B over the corner", touchingIsland, {{Box(2, 2, 6, 6)}}},
      {"island touching its hole, B beside it", touchingIsland, {{Box(10, 10, 12, 12)}}},
      {"island in a hole, B over island and hole", islanded, {{Box(10, 2, 18, 18)}}},
      // B opens A's hole to the outside in the difference: the island, whose first node lies on
      // what is left of the hole's ring, nests under nothing rather than under A's face there.
      {"island on its hole's side, B opening the hole", openedSide, {{Box(1, 0.5, 8.5, 3.5)}}},
      {"island at its hole's corner, B opening the hole", openedCorner, {{Box(-3.5, 7, 3, 8.5)}}},
      // The difference builds the faces again: the hole's face beside the island, kept, carries
      // nothing across into the island, which A covers and so leaves.
      {"a box less A with its island on its hole's side", {{Box(-2.5, -3.5, 9.5, 6.5)}}, {openedSide}, false},
      // B in A's hole, touching A's island there at a vertex: a sibling of the hole's face, it
      // takes none of A's area from their parent.
      {"B in A's hole touching A's island", touchedIsland, {{Box(2.5, 4, 5, 5.5)}}, false},
      // B's islands in A's hole standing on its ring at one vertex: outside A however they
      // nest.
      {"B in A's hole from its lower left corner", {holed},
       {{Clockwise({{4, 4}, {4.5, 5.5}, {5.5, 4.5}, {4, 4}})}}, false},
      {"B in A's hole from its upper left corner", {holed},
       {{Clockwise({{4, 6}, {4.5, 4.5}, {5.5, 5.5}, {4, 6}})}}, false},
      {"B in A's hole from its lower right corner", {holed},
       {{Clockwise({{6, 4}, {5.5, 5.5}, {4.5, 4.5}, {6, 4}})}}, false},
      {"B in A's hole on its left side", {holed},
       {{Clockwise({{4, 5}, {5, 5.5}, {5.5, 5}, {5, 4.5}, {4, 5}})}}, false},
      {"B in A's hole on its bottom side", {holed},
       {{Clockwise({{5, 4}, {4.5, 5}, {5, 5.5}, {5.5, 5}, {5, 4}})}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectAsGeos(c.a, c.b, c.structure);
  }
}

// A star-shaped ring around a centre: n vertices at random radii in [r0, r1], clockwise (or not).
std::vector<WKSPoint> Star(std::mt19937& rng, WKSPoint c, size_t n, double r0, double r1, bool clockwise) {
  std::uniform_real_distribution<double> radius(r0, r1);
  std::vector<WKSPoint> r;
  for (size_t i = 0; i < n; ++i) {
    const double t = -2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    const double d = radius(rng);
    r.push_back({c.X + d * std::cos(t), c.Y + d * std::sin(t)});
  }
  r.push_back(r.front());
  if (!clockwise) std::reverse(r.begin(), r.end());
  return r;
}

TEST_F(PolygonSetTest, SeededStarPolygonsWithHolesMatchGeos) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> shift(-9, 9);
    const Rings a = {Star(rng, {0, 0}, 40, 6, 10, true), Star(rng, {0, 0}, 17, 1.5, 4, false)};
    const WKSPoint c{shift(rng), shift(rng)};
    const Rings b = {Star(rng, c, 33, 5, 9, true), Star(rng, c, 13, 1, 3.5, false)};
    ExpectAsGeos({a}, {b});
  }
}

// B near A's holes, so that it covers them in part, wholly, or from inside, each way round.
TEST_F(PolygonSetTest, SeededStarsOverTheOthersHolesMatchGeos) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> shift(-5, 5);
    // A with one hole at its centre, or two side by side.
    Rings a = {Star(rng, {0, 0}, 40, 7, 10, true)};
    if (seed % 2) {
      a.push_back(Star(rng, {0, 0}, 17, 1.5, 4, false));
    } else {
      a.push_back(Star(rng, {-3.5, 0}, 11, 1, 2.5, false));
      a.push_back(Star(rng, {3.5, 0}, 11, 1, 2.5, false));
    }
    const WKSPoint c{shift(rng), shift(rng)};
    Rings b = {Star(rng, c, 23, 1.5, 5, true)};
    if (seed % 3 == 0) b.push_back(Star(rng, c, 9, 0.3, 1.2, false));
    ExpectAsGeos({a}, {b});
    ExpectAsGeos({b}, {a});
  }
}

// Boxes on a coarse grid, so that the sides and corners of A's holes and of B meet and overlap.
// Only the areas are held: rings that meet at one point come out as one ring through that
// point, where GEOS keeps two.
TEST_F(PolygonSetTest, SeededGridBoxesOverAndBesideTheHolesMatchGeos) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // A: the square 0..10 with a hole in each half, the two never meeting.
    const int y0 = pick(1, 8), y1 = pick(y0 + 1, 9), x1 = pick(6, 8), y2 = pick(3, 9);
    const Rings a = {Box(0, 0, 10, 10), Box(1, y0, pick(2, 4), y1, false), Box(x1, 2, 9, y2, false)};
    // B: a box from just outside A to just inside it, with a hole of its own every third seed.
    const int bx0 = pick(-1, 9), by0 = pick(-1, 9), bx1 = pick(bx0 + 1, 11), by1 = pick(by0 + 1, 11);
    Rings b = {Box(bx0, by0, bx1, by1)};
    if (seed % 3 == 0 && bx1 - bx0 >= 3 && by1 - by0 >= 3) {
      const int hx = pick(bx0 + 2, bx1 - 1), hy = pick(by0 + 2, by1 - 1);
      b.push_back(Box(bx0 + 1, by0 + 1, hx, hy, false));
    }
    ExpectAsGeos({a}, {b}, false);
    ExpectAsGeos({b}, {a}, false);
  }
}

// An n x n grid of squares 8 wide, 10 apart, each with a hole and in most holes an island: apart
// from the hole's ring, or a triangle from one of its corners, or a diamond standing on one of its
// sides, the last two touching the ring at one vertex.
std::vector<Rings> IslandGrid(std::mt19937& rng, int n) {
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<Rings> polygons;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const double x = 10.0 * i, y = 10.0 * j;
      const double hx0 = x + pick(1, 2), hy0 = y + pick(1, 2), hx1 = x + pick(6, 7), hy1 = y + pick(6, 7);
      polygons.push_back({Box(x, y, x + 8, y + 8), Box(hx0, hy0, hx1, hy1, false)});
      switch (pick(0, 3)) {
        case 1:
          polygons.push_back({Box(hx0 + 1, hy0 + 1, hx1 - 1, hy1 - 1)});
          break;
        case 2: {
          const int corner = pick(0, 3);
          const double sx = corner & 1 ? -1 : 1, sy = corner & 2 ? -1 : 1;
          const WKSPoint c{sx > 0 ? hx0 : hx1, sy > 0 ? hy0 : hy1};
          polygons.push_back({Clockwise({c, {c.X + sx, c.Y + 3 * sy}, {c.X + 3 * sx, c.Y + sy}, c})});
          break;
        }
        case 3: {
          // On the bottom or the left side, two from the hole's corner.
          const bool bottom = pick(0, 1) == 0;
          const WKSPoint c = bottom ? WKSPoint{hx0 + 2, hy0} : WKSPoint{hx0, hy0 + 2};
          const WKSPoint u = bottom ? WKSPoint{0, 1} : WKSPoint{1, 0}, v = bottom ? WKSPoint{1, 0} : WKSPoint{0, 1};
          polygons.push_back({Clockwise({c, {c.X + u.X - v.X, c.Y + u.Y - v.Y}, {c.X + 2 * u.X, c.Y + 2 * u.Y},
                                         {c.X + u.X + v.X, c.Y + u.Y + v.Y}, c})});
          break;
        }
        default:
          break;
      }
    }
  }
  return polygons;
}

// B: one or two boxes on the half-unit grid over part of the island grid, which cut through its
// holes and islands or only touch them, and so open some holes to the outside in the difference.
std::vector<Rings> BoxesOver(std::mt19937& rng, int n) {
  const auto at = [&](int lo, int hi) { return 0.5 * std::uniform_int_distribution<int>(2 * lo, 2 * hi)(rng); };
  std::vector<Rings> boxes;
  const int count = std::uniform_int_distribution<int>(1, 2)(rng);
  for (int k = 0; k < count; ++k) {
    const double x0 = at(-1, 10 * n - 3), y0 = at(-1, 10 * n - 3);
    const double x1 = std::min(x0 + at(1, 12), 10.0 * n + 1), y1 = std::min(y0 + at(1, 12), 10.0 * n + 1);
    boxes.push_back({Box(x0, y0, x1, y1)});
  }
  if (count == 2) {
    // Overlapping boxes would make B overlap itself: keep the first only then.
    const auto& a = boxes[0][0];
    const auto& b = boxes[1][0];
    if (!(a[2].X < b[0].X || b[2].X < a[0].X || a[2].Y < b[0].Y || b[2].Y < a[0].Y)) boxes.pop_back();
  }
  return boxes;
}

TEST_F(PolygonSetTest, SeededIslandGridsMatchGeos) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const int n = std::uniform_int_distribution<int>(1, 3)(rng);
    const std::vector<Rings> a = IslandGrid(rng, n), b = BoxesOver(rng, n);
    ExpectAsGeos(a, b, false);
    ExpectAsGeos(b, a, false);
  }
}

// ---- structure ----

TEST_F(PolygonSetTest, APolygonInsideTheOtherBecomesAHoleOfTheDifferenceWithTheFacesKept) {
  Shape a = ShapeOf({{Box(0, 0, 10, 10)}}), b = ShapeOf({{Box(2, 2, 8, 8)}});
  GraphOutput inter, diff;
  Extract(a, b, inter, diff);
  // The intersection is B's ring, the difference A's outer ring and B's as a hole.
  ASSERT_EQ(RingAreas(inter), std::vector<double>{36});
  ASSERT_EQ(RingAreas(diff), (std::vector<double>{100, -36}));
  EXPECT_EQ(graph.FaceCount(), 2u) << "nothing was unlinked, so no face was built again";
}

TEST_F(PolygonSetTest, DisjointPolygonsLeaveInputZeroUnchangedInShape) {
  // No intersection; the difference is A's ring with its four sides.
  Shape a = ShapeOf({{Box(0, 0, 10, 10)}}), b = ShapeOf({{Box(20, 20, 30, 30)}});
  GraphOutput inter, diff;
  Extract(a, b, inter, diff);
  EXPECT_EQ(inter.PartCount(), 0u);
  ASSERT_EQ(diff.PartCount(), 1u);
  EXPECT_EQ(diff.Part(0).Count(), 4u);
  EXPECT_DOUBLE_EQ(TotalArea(diff), 100);
}

TEST_F(PolygonSetTest, AFaceAlsoCoveredByAThirdInputIsNotPartOfTheIntersection) {
  Shape a = ShapeOf({{Box(0, 0, 10, 10)}}), b = ShapeOf({{Box(5, 0, 15, 10)}}), c = ShapeOf({{Box(5, 0, 8, 10)}});
  Build({&a, &b, &c}, true);
  PolygonSetOperator op(graph);
  GraphOutput inter;
  op.ExtractIntersection(&inter, nullptr, nullptr);
  // Covered by A and B alone: 8 <= x <= 10.
  EXPECT_DOUBLE_EQ(TotalArea(inter), 20);
}

TEST_F(PolygonSetTest, AGraphOfOneInputHasNoSecondLabel) {
  Shape a = ShapeOf({{Box(0, 0, 10, 10)}});
  Build({&a}, true);
  EXPECT_THROW(PolygonSetOperator op(graph), KOVA::SegmentGraphError);
}

TEST_F(PolygonSetTest, SharedSidesAndLoneTouchesAreTheIntersectionsLowerParts) {
  struct Case {
    const char* name;
    Rings b;
    double area, sharedLength;
    std::vector<WKSPoint> points;
  };
  const Case cases[] = {
      {"touching at a corner", {Box(10, 10, 20, 20)}, 0, 0, {{10, 10}}},
      {"sharing a side", {Box(10, 0, 20, 10)}, 0, 10, {}},
      // The shared stretch's ends carry a shared edge; the crossing of the sides does not.
      {"sharing part of a side", {Box(5, 0, 15, 5)}, 25, 5, {{10, 5}}},
      {"overlapping corners", {Box(5, 5, 15, 15)}, 25, 0, {{5, 10}, {10, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape a = ShapeOf({{Box(0, 0, 10, 10)}}), b = ShapeOf({c.b});
    Build({&a, &b}, true);
    PolygonSetOperator op(graph);
    GraphOutput rings, lines;
    std::vector<KOVA::GraphPoint> points;
    op.ExtractIntersection(&rings, &lines, &points);
    EXPECT_DOUBLE_EQ(TotalArea(rings), c.area);
    KOVA::PolyCore::Workspace ws;
    double length = 0;
    for (size_t i = 0; i < lines.PartCount(); ++i) length += KOVA::PolyCore::Length2D(lines.Part(i), ws);
    EXPECT_DOUBLE_EQ(length, c.sharedLength);
    std::vector<WKSPoint> got;
    for (const auto& p : points) got.push_back(p.point);
    std::sort(got.begin(), got.end(), [](const WKSPoint& l, const WKSPoint& r) { return l.X < r.X; });
    ASSERT_EQ(got.size(), c.points.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].X, c.points[i].X);
      EXPECT_EQ(got[i].Y, c.points[i].Y);
    }
  }
}

// ---- curves and attributes ----

TEST_F(PolygonSetTest, ArcSidesComeOutAsArcs) {
  // The upper half of the disc of radius 10, clockwise: the arc over the top, then the diameter.
  const KOVA::ArcImpl half({0, 0}, 10, std::numbers::pi, -std::numbers::pi);
  Shape a;
  a.Part({}, true).Curve(half).Line({10, 0}, {-10, 0});
  Shape b = ShapeOf({{Box(0, -5, 20, 20)}});
  GraphOutput inter, diff;
  Extract(a, b, inter, diff);
  const double quarter = 25 * std::numbers::pi;
  for (const GraphOutput* out : {&inter, &diff}) {
    ASSERT_EQ(out->PartCount(), 1u);
    EXPECT_NEAR(TotalArea(*out), quarter, 1e-9 * quarter);
    const PartStore& ring = out->Part(0);
    ASSERT_EQ(ring.Specials().size(), 1u);
    EXPECT_EQ(ring.Specials()[0].Kind(), KOVA::SegKind::Arc);
    EXPECT_EQ(ring.Count(), 3u) << "the quarter arc and two lines";
  }
}

TEST_F(PolygonSetTest, SegmentsOfInputZeroCarryItsZAndMInterpolatedAtTheCuts) {
  // A's vertices have Z = x and M = y; B is unaware.
  Shape a(c_ZM);
  a.Part({{0, 0, 0, 0}, {0, 10, 0, 10}, {10, 10, 10, 10}, {10, 0, 10, 0}, {0, 0, 0, 0}}, true);
  Shape b = ShapeOf({{Box(5, -5, 15, 5)}});
  Build({&a, &b}, true);
  PolygonSetOperator op(graph);
  EXPECT_TRUE(op.Interpolate());
  GraphOutput inter(c_ZM), diff(c_ZM);
  op.ExtractIntersection(&inter, nullptr, nullptr);
  graph.ClearAllVisitedFlags();
  op.ExtractDifference(diff);
  EXPECT_DOUBLE_EQ(TotalArea(inter), 25);
  EXPECT_DOUBLE_EQ(TotalArea(diff), 75);
  for (const GraphOutput* out : {&inter, &diff}) {
    for (size_t p = 0; p < out->PartCount(); ++p) {
      const PartStore& ring = out->Part(p);
      for (size_t i = 0; i < ring.Count(); ++i) {
        const KOVA::Ends& e = ring.Records()[i];
        // A's sides: x = 0, x = 10, y = 0 (below 5 only where B does not cover), y = 10.
        const bool onA = (e.from.X == e.to.X && (e.from.X == 0 || e.from.X == 10)) ||
                         (e.from.Y == e.to.Y && (e.from.Y == 0 || e.from.Y == 10));
        SCOPED_TRACE(::testing::Message() << "segment (" << e.from.X << ", " << e.from.Y << ") to (" << e.to.X
                                          << ", " << e.to.Y << ")");
        if (onA) {
          EXPECT_NEAR(ring.Zs()[2 * i], e.from.X, 1e-12);
          EXPECT_NEAR(ring.Zs()[2 * i + 1], e.to.X, 1e-12);
          EXPECT_NEAR(ring.Ms()[2 * i], e.from.Y, 1e-12);
          EXPECT_NEAR(ring.Ms()[2 * i + 1], e.to.Y, 1e-12);
        } else {
          EXPECT_TRUE(std::isnan(ring.Zs()[2 * i]));
        }
      }
    }
  }
}

TEST_F(PolygonSetTest, ALoneCrossingTakesInputZerosZAndM) {
  Shape a(c_ZM);
  a.Part({{0, 0, 0, 0}, {0, 10, 0, 10}, {10, 10, 10, 10}, {10, 0, 10, 0}, {0, 0, 0, 0}}, true);
  Shape b = ShapeOf({{Box(5, 0, 15, 5)}});
  Build({&a, &b}, true);
  PolygonSetOperator op(graph);
  std::vector<KOVA::GraphPoint> points;
  op.ExtractIntersection(nullptr, nullptr, &points);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(points[0].point.X, 10, 1e-12);
  EXPECT_NEAR(points[0].point.Y, 5, 1e-12);
  EXPECT_NEAR(points[0].attributes.z, 10, 1e-12);
  EXPECT_NEAR(points[0].attributes.m, 5, 1e-12);
}

TEST_F(PolygonSetTest, WithoutInterpolationNoAttributesAreCarried) {
  Shape a(c_ZM);
  a.Part({{0, 0, 1, 1}, {0, 10, 1, 1}, {10, 10, 1, 1}, {10, 0, 1, 1}, {0, 0, 1, 1}}, true);
  Shape b = ShapeOf({{Box(5, -5, 15, 5)}});
  Build({&a, &b}, true);
  PolygonSetOperator op(graph);
  op.SetInterpolate(false);
  GraphOutput inter(c_ZM);
  op.ExtractIntersection(&inter, nullptr, nullptr);
  ASSERT_EQ(inter.PartCount(), 1u);
  for (const Vertex& v : Vertices(inter.Part(0))) EXPECT_TRUE(std::isnan(v.z) && std::isnan(v.m));
}

// ---- the COM outputs ----

// A new, empty geometry of the class, through the interface asked for.
template <class T, class I>
KOVA::ComPtr<I> Made() {
  KOVA::ComPtr<IGeometry> g;
  g.Attach(static_cast<IGeometry*>(static_cast<IGeometry5*>(new T(static_cast<IUnknown*>(nullptr)))));
  KOVA::ComPtr<I> out;
  EXPECT_EQ(out.QueryFrom(g.Get()), S_OK);
  return out;
}

TEST_F(PolygonSetTest, EachOutputIsWrittenOnceAndThePolygonsAreKnownSimple) {
  // B shares A's bottom side from 5 to 10 and crosses A's right side at (10, 5).
  Shape a = ShapeOf({{Box(0, 0, 10, 10)}}), b = ShapeOf({{Box(5, 0, 15, 5)}});
  Build({&a, &b}, true);
  auto polygon = Made<KOVA::Polygon, IPolygon>();
  auto polyline = Made<KOVA::Polyline, IPolyline>();
  auto points = Made<KOVA::Multipoint, IMultipoint>();
  PolygonSetOperator op(graph);
  op.ExtractIntersection(polygon.Get(), polyline.Get(), points.Get());

  KOVA::ComPtr<IArea> area;
  ASSERT_EQ(area.QueryFrom(polygon.Get()), S_OK);
  double value = 0;
  ASSERT_EQ(area->get_Area(&value), S_OK);
  EXPECT_DOUBLE_EQ(value, 25);
  KOVA::ComPtr<ITopologicalOperator> topology;
  ASSERT_EQ(topology.QueryFrom(polygon.Get()), S_OK);
  VARIANT_BOOL simple = VARIANT_FALSE;
  topology->get_IsKnownSimple(&simple);
  EXPECT_EQ(simple, VARIANT_TRUE);

  KOVA::ComPtr<IPolycurve> shared;
  ASSERT_EQ(shared.QueryFrom(polyline.Get()), S_OK);
  double length = 0;
  ASSERT_EQ(shared->get_Length(&length), S_OK);
  EXPECT_DOUBLE_EQ(length, 5);

  KOVA::ComPtr<IPointCollection> collection;
  ASSERT_EQ(collection.QueryFrom(points.Get()), S_OK);
  LONG count = 0;
  collection->get_PointCount(&count);
  ASSERT_EQ(count, 1);
  WKSPoint p{};
  collection->QueryWKSPoints(0, 1, &p);
  EXPECT_EQ(p.X, 10);
  EXPECT_EQ(p.Y, 5);
}

TEST_F(PolygonSetTest, TheDifferenceIsWrittenIntoThePolygonKnownSimple) {
  Shape a = ShapeOf({{Box(0, 0, 10, 10)}}), b = ShapeOf({{Box(2, 2, 8, 8)}});
  Build({&a, &b}, true);
  auto polygon = Made<KOVA::Polygon, IPolygon>();
  PolygonSetOperator op(graph);
  op.ExtractDifference(polygon.Get());
  KOVA::ComPtr<IGeometryCollection> rings;
  ASSERT_EQ(rings.QueryFrom(polygon.Get()), S_OK);
  LONG count = 0;
  rings->get_GeometryCount(&count);
  EXPECT_EQ(count, 2);
  KOVA::ComPtr<IArea> area;
  ASSERT_EQ(area.QueryFrom(polygon.Get()), S_OK);
  double value = 0;
  area->get_Area(&value);
  EXPECT_DOUBLE_EQ(value, 64);
  EXPECT_THROW(op.ExtractDifference(static_cast<IPolygon*>(nullptr)), KOVA::GraphResultError);
}

}  // namespace vxtest::graph::polygon_set_test
