// The point-in-polygon kernels: boundary and tolerance cases, the crossing rule at vertices,
// the ring form, empty points, and agreement with GEOS's prepared containment on a large
// polygon with holes.
#include <gtest/gtest.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "ContainmentFixture.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/polycurves/Containment.h"
#include "support/GeosBuild.h"

using KOVA::ComPtr;

using namespace vxtest::polycurves;

namespace {

constexpr double kTol = 0.01;
constexpr LONG kAny = -2;  // the case does not name the boundary segment

struct PointCase {
  const char* name;
  double x, y;
  bool contains;     // g_ContainsPoPt: interior only
  bool disjoint;     // g_DisjointPtPo
  bool inOrOn;       // g_PolygonContainsWKSPoint: boundary included
  LONG part, segment;  // g_DisjointPtPo's outputs when not disjoint
};

void CheckCases(IGeometry* polygon, const std::vector<PointCase>& cases) {
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.name);
    XYTolerance tolerance(kTol);
    ComPtr<IGeometry> point = NewPoint(c.x, c.y);
    EXPECT_EQ(KOVA::g_ContainsPoPt(polygon, point.Get()), c.contains);
    LONG part = 77, segment = 77;
    EXPECT_EQ(KOVA::g_DisjointPtPo(point.Get(), polygon, &part, &segment), c.disjoint);
    if (!c.disjoint && c.part != kAny) {
      EXPECT_EQ(part, c.part);
      EXPECT_EQ(segment, c.segment);
    }
    WKSPoint p{c.x, c.y};
    EXPECT_EQ(KOVA::g_PolygonContainsWKSPoint(polygon, p), c.inOrOn);
  }
}

// The square 0..10 with the hole 4..6 (part 1, segments 0 bottom, 1 right, 2 top, 3 left).
const std::vector<PointCase> kHoledSquare = {
    {"interior", 2, 2, true, false, true, -1, -1},
    {"in the hole", 5, 5, false, true, false, 0, 0},
    {"on the left edge", 0, 5, false, false, true, 0, 0},
    {"on the hole's right edge", 6, 5, false, false, true, 1, 1},
    {"within tolerance of a vertex", 0.004, 0.004, false, false, true, kAny, kAny},
    {"outside the envelope, within tolerance of the right edge", 10.005, 5, false, false, true, 0, 2},
    {"just above the top edge: parity, outside", 5.3, 10.005, false, true, false, 0, 0},
    {"just below the top edge: parity, inside", 5.3, 9.995, true, false, true, -1, -1},
    {"just below the hole's bottom edge: parity, inside", 5.3, 3.995, true, false, true, -1, -1},
    {"far outside", 20, 5, false, true, false, 0, 0},
};

// Sixteen times as many vertices on every side, so that the facade indexes it (64 segments).
std::vector<WKSPoint> DenseSquare(double x, double y, double d, bool hole) {
  std::vector<WKSPoint> corners = Square(x, y, d, hole), out;
  for (size_t i = 0; i + 1 < corners.size(); ++i)
    for (int k = 0; k < 16; ++k)
      out.push_back({corners[i].X + (corners[i + 1].X - corners[i].X) * k / 16.0,
                     corners[i].Y + (corners[i + 1].Y - corners[i].Y) * k / 16.0});
  out.push_back(corners.back());
  return out;
}

}  // namespace

TEST(Containment, BoundaryAndToleranceCasesOfAHoledSquare) {
  ComPtr<IGeometry> polygon = NewPoly({Square(0, 0, 10), Square(4, 4, 2, true)});
  CheckCases(polygon.Get(), kHoledSquare);
}

// The same cases through the index's bands (a dense square has 64 segments per ring; the
// segment numbers differ, so only the part is checked).
TEST(Containment, IndexedPolygonAnswersAlike) {
  ComPtr<IGeometry> polygon = NewPoly({DenseSquare(0, 0, 10, false), DenseSquare(4, 4, 2, true)});
  std::vector<PointCase> cases = kHoledSquare;
  for (PointCase& c : cases)
    if (c.part >= 0) c.segment = kAny, c.part = kAny;
  CheckCases(polygon.Get(), cases);
  ASSERT_NE(Facade(polygon.Get())->get_SpatialIndexMgr(), nullptr);
  // The right edge's 16 segments are 32..47 of the outer ring; y = 5.3 lies on the 40th.
  XYTolerance tolerance(kTol);
  ComPtr<IGeometry> onRight = NewPoint(10, 5.3);
  LONG part = 77, segment = 77;
  EXPECT_FALSE(KOVA::g_DisjointPtPo(onRight.Get(), polygon.Get(), &part, &segment));
  EXPECT_EQ(part, 0);
  EXPECT_EQ(segment, 39);
}

// The index the triangle and strip kernels walk: built for a small polygon whose indexing is
// off, kept by it; nothing for a polyline.
TEST(Containment, GetIndexBuildsAndKeepsThePolygonsIndex) {
  ComPtr<IGeometry> polygon = NewPoly({Square(0, 0, 10), Square(4, 4, 2, true)}, true, false);
  ASSERT_EQ(Facade(polygon.Get())->get_SpatialIndexMgr(), nullptr);
  KOVA::SpatialIndexMgr* index = KOVA::g_GetIndex(polygon.Get());
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index, Facade(polygon.Get())->get_SpatialIndexMgr());
  EXPECT_EQ(KOVA::g_GetIndex(polygon.Get()), index);
  EXPECT_GT(index->BoundaryStripCount(), 0);
  ComPtr<IGeometry> polyline = NewPoly({Square(0, 0, 10)}, false);
  EXPECT_EQ(KOVA::g_GetIndex(polyline.Get()), nullptr);
  EXPECT_EQ(KOVA::g_GetIndex(nullptr), nullptr);
}

// A horizontal half-line through a vertex: where the boundary only touches the line there
// (the V of the top), and where it crosses it (the diamond's side corners).
TEST(Containment, HalfLineThroughAVertex) {
  struct Case {
    const char* name;
    Rings rings;
    double x, y;
    bool inside;
  } cases[] = {
      {"left of a touching vertex", {{{0, 0}, {0, 10}, {5, 6}, {10, 10}, {10, 0}, {0, 0}}}, 2, 6, true},
      {"right of a touching vertex", {{{0, 0}, {0, 10}, {5, 6}, {10, 10}, {10, 0}, {0, 0}}}, 7, 6, true},
      {"above a touching vertex, in the notch", {{{0, 0}, {0, 10}, {5, 6}, {10, 10}, {10, 0}, {0, 0}}}, 5, 8, false},
      {"left of a crossing vertex", {{{5, 0}, {0, 5}, {5, 10}, {10, 5}, {5, 0}}}, 1, 5, true},
      {"left of the top corner, outside", {{{5, 0}, {0, 5}, {5, 10}, {10, 5}, {5, 0}}}, 0.5, 9.4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XYTolerance tolerance(kTol);
    ComPtr<IGeometry> polygon = NewPoly(c.rings);
    ComPtr<IGeometry> point = NewPoint(c.x, c.y);
    EXPECT_EQ(KOVA::g_ContainsPoPt(polygon.Get(), point.Get()), c.inside);
    EXPECT_EQ(KOVA::g_DisjointPtPo(point.Get(), polygon.Get(), nullptr, nullptr), !c.inside);
  }
}

TEST(Containment, RingFormIgnoresTheOtherRings) {
  ComPtr<IGeometry> polygon = NewPoly({Square(0, 0, 10), Square(4, 4, 2, true)});
  struct Case {
    const char* name;
    double x, y;
    bool ring0, ring1;
  } cases[] = {
      {"inside both", 5, 5, true, true},
      {"on ring 1", 4, 5, true, false},
      {"inside ring 0 only", 2, 2, true, false},
      {"on ring 0", 0, 5, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XYTolerance tolerance(kTol);
    ComPtr<IGeometry> point = NewPoint(c.x, c.y);
    EXPECT_EQ(KOVA::g_ContainsPoPt(polygon.Get(), point.Get(), 0), c.ring0);
    EXPECT_EQ(KOVA::g_ContainsPoPt(polygon.Get(), point.Get(), 1), c.ring1);
  }
}

// Interior points name no segment: both outputs become -1 only when both are given (a single
// output keeps what the walk wrote into it).
TEST(Containment, DisjointOutputsOfAnInteriorPoint) {
  XYTolerance tolerance(kTol);
  ComPtr<IGeometry> polygon = NewPoly({Square(0, 0, 10)});
  ComPtr<IGeometry> point = NewPoint(3, 3);
  LONG part = 77, segment = 77;
  EXPECT_FALSE(KOVA::g_DisjointPtPo(point.Get(), polygon.Get(), &part, &segment));
  EXPECT_EQ(part, -1);
  EXPECT_EQ(segment, -1);
  part = 77;
  EXPECT_FALSE(KOVA::g_DisjointPtPo(point.Get(), polygon.Get(), &part, nullptr));
  EXPECT_EQ(part, 0);
}

TEST(Containment, EmptyPointIsOutsideEverything) {
  ComPtr<IGeometry> polygon = NewPoly({Square(0, 0, 10)});
  ComPtr<IGeometry> ring;
  ComPtr<IGeometryCollection> rings;
  ASSERT_EQ(polygon->QueryInterface(IID_IGeometryCollection, rings.VoidAddress()), S_OK);
  ASSERT_EQ(rings->get_Geometry(0, ring.Address()), S_OK);
  ComPtr<IGeometry> empty = NewEmptyPoint();
  EXPECT_FALSE(KOVA::g_ContainsPoPt(polygon.Get(), empty.Get()));
  EXPECT_FALSE(KOVA::g_ContainsPoPt(polygon.Get(), empty.Get(), 0));
  EXPECT_TRUE(KOVA::g_DisjointPtPo(empty.Get(), polygon.Get(), nullptr, nullptr));
  EXPECT_FALSE(KOVA::g_ContainsRiPt(ring.Get(), empty.Get()));
  WKSPoint nan{std::nan(""), std::nan("")};
  EXPECT_FALSE(KOVA::g_PolygonContainsWKSPoint(polygon.Get(), nan));
}

TEST(Containment, RingContainsPoint) {
  ComPtr<IGeometry> polygon = NewPoly({Square(0, 0, 10)});
  ComPtr<IGeometryCollection> rings;
  ASSERT_EQ(polygon->QueryInterface(IID_IGeometryCollection, rings.VoidAddress()), S_OK);
  ComPtr<IGeometry> ring;
  ASSERT_EQ(rings->get_Geometry(0, ring.Address()), S_OK);
  XYTolerance tolerance(kTol);
  struct Case {
    double x, y;
    bool inside;
  } cases[] = {{5, 5, true}, {0, 5, false}, {10.005, 5, false}, {-1, 5, false}, {5, 9.995, true}};
  for (const Case& c : cases) {
    ComPtr<IGeometry> point = NewPoint(c.x, c.y);
    EXPECT_EQ(KOVA::g_ContainsRiPt(ring.Get(), point.Get()), c.inside) << c.x << " " << c.y;
  }
}

// The crossing count of an enumerator, and its stop at the first boundary hit.
TEST(Containment, HorizontalIntersectionCountsAndStops) {
  XYTolerance tolerance(kTol);
  ComPtr<IGeometry> polygon = NewPoly({Square(0, 0, 10), Square(4, 4, 2, true)});
  ComPtr<ISegmentCollection> segments;
  ASSERT_EQ(polygon->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
  struct Case {
    double x, y;
    LONG count;
    short flag;
  } cases[] = {{-1, 5, 4, 0}, {2, 5, 3, 0}, {5, 5, 2, 0}, {6, 5, 1, -1}, {5, 20, 0, 0}};
  for (const Case& c : cases) {
    ComPtr<IEnumSegment> e;
    ASSERT_EQ(segments->get_EnumSegments(e.Address()), S_OK);
    WKSPoint p{c.x, c.y};
    short flag = 5;
    EXPECT_EQ(KOVA::g_HorizontalIntersection(&p, e.Get(), &flag), c.count) << c.x;
    EXPECT_EQ(flag, c.flag) << c.x;
  }
}

TEST(Containment, EnvelopePointTests) {
  XYTolerance tolerance(kTol);
  ComPtr<IGeometry> box = NewEnvelope(0, 0, 10, 10);
  struct Case {
    double x, y;
    bool contains, disjoint;
  } cases[] = {{5, 5, true, false}, {10, 10, true, false}, {10.005, 5, false, false}, {5, -0.02, false, true}};
  for (const Case& c : cases) {
    ComPtr<IGeometry> point = NewPoint(c.x, c.y);
    EXPECT_EQ(KOVA::g_ContainsEnvPt(box.Get(), point.Get()), c.contains) << c.x << " " << c.y;
    EXPECT_EQ(KOVA::g_DisjointPtEnv(point.Get(), box.Get(), false), c.disjoint) << c.x << " " << c.y;
  }
  ComPtr<IGeometry> empty = NewEmptyPoint();
  EXPECT_FALSE(KOVA::g_ContainsEnvPt(box.Get(), empty.Get()));
  EXPECT_TRUE(KOVA::g_DisjointPtEnv(empty.Get(), box.Get(), false));
}

// ---- Agreement with GEOS ------------------------------------------------------------------------

namespace {

// A wavy star around (cx, cy) of n vertices, clockwise (counter-clockwise for a hole).
std::vector<WKSPoint> Star(std::mt19937& random, double cx, double cy, double r, int n, bool hole) {
  std::uniform_real_distribution<double> jitter(0.9, 1.1);
  std::vector<WKSPoint> ring;
  for (int i = 0; i < n; ++i) {
    const double a = -2 * M_PI * i / n;  // clockwise
    const double radius = r * (1 + 0.25 * std::sin(37.0 * a)) * jitter(random);
    ring.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
  }
  if (hole) std::reverse(ring.begin(), ring.end());
  ring.push_back(ring.front());
  return ring;
}

}  // namespace

TEST(Containment, AgreesWithGeosPreparedContains) {
  std::mt19937 random(20261228);
  Rings rings = {Star(random, 0, 0, 100, 40000, false)};
  const WKSPoint holes[] = {{-30, 0}, {30, 0}, {0, 35}, {0, -35}};
  for (const WKSPoint& c : holes) rings.push_back(Star(random, c.X, c.Y, 12, 2500, true));
  ComPtr<IGeometry> polygon = NewPoly(rings);

  vxtest::Context h;
  vxtest::Geom gp(h, vxtest::Polygon(h, rings));
  const GEOSPreparedGeometry* prepared = GEOSPrepare_r(h, gp);
  vxtest::Geom boundary(h, GEOSBoundary_r(h, gp));
  const GEOSPreparedGeometry* preparedBoundary = GEOSPrepare_r(h, boundary);

  std::uniform_real_distribution<double> coordinate(-140, 140);
  int compared = 0, inside = 0;
  for (int i = 0; i < 10000; ++i) {
    const double x = coordinate(random), y = coordinate(random);
    const vxtest::Geom gpoint(h, GEOSGeom_createPointFromXY_r(h, x, y));
    double distance = 0;
    ASSERT_EQ(GEOSPreparedDistance_r(h, preparedBoundary, gpoint, &distance), 1);
    const bool expected = GEOSPreparedContains_r(h, prepared, gpoint) == 1;
    ComPtr<IGeometry> point = NewPoint(x, y);
    // The polygon's own tolerance (default grid of its extent) is far below this margin.
    if (distance <= 1e-6) continue;
    ++compared;
    inside += expected;
    ASSERT_EQ(KOVA::g_ContainsPoPt(polygon.Get(), point.Get()), expected) << x << " " << y;
    ASSERT_EQ(KOVA::g_DisjointPtPo(point.Get(), polygon.Get(), nullptr, nullptr), !expected) << x << " " << y;
  }
  EXPECT_GT(inside, 1000);  // both answers were exercised
  EXPECT_GT(compared - inside, 1000);
  EXPECT_NE(Facade(polygon.Get())->get_SpatialIndexMgr(), nullptr);

  GEOSPreparedGeom_destroy_r(h, preparedBoundary);
  GEOSPreparedGeom_destroy_r(h, prepared);
}
