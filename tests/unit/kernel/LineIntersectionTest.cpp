// Line intersection, duplicate merging, distances, disjointness, clipping, envelope boundary
// crossings and triangle tests.
#include <gtest/gtest.h>

#include <cmath>

#include "KernelFixture.h"
#include "kernel/LineIntersection.h"

using KOVA::IntersectResult;
using KOVA::Vector2D;
using vxtest::kernel::kNone;

namespace {

// Checks the Vector2D line, envelope and triangle routines against results worked out by hand.
// Most tests walk a table of cases: each row's name goes into the trace, the inputs go to one
// call, and the result, points and parameters are compared with the row. The tolerance is not an
// argument of those calls but part of the thread's record, so a test has to set it before calling.
// The base fixture starts every test with none in force and restores the record afterwards, so a
// test that sets no tolerance runs without one.
class LineIntersectionTest : public vxtest::kernel::KernelTest {};

// An expected result is one word: the number of points in the low bits, joined with flag bits. End
// to end segments on one line give 1 | kFlag0 | kCollinear, while a shared stretch gives kOverlap
// | kCollinear with a count of 0.
constexpr IntersectResult kOverlap = KOVA::c_IntersectOverlap;
constexpr IntersectResult kCollinear = KOVA::c_IntersectCollinear;
// Flag of the first point. In the table it appears where collinear or parallel segments touch at
// their ends, but not at a corner between segments of different direction.
constexpr IntersectResult kFlag0 = KOVA::IntersectPointFlagBit(0);

// One pair of segments with the expected answer. The extension masks let a segment run on past its
// ends: in the rows, 1 and 2 reach back before the start point, 4 and 8 reach past the end point.
struct CrossCase {
  const char* name;
  double tolerance;
  WKSPoint a, b;
  ULONG extAB;
  WKSPoint c, d;
  ULONG extCD;
  IntersectResult result;
  WKSPoint point;  // read when the count is 1
  // Position of the point as a fraction of each segment, from its first end to its second. On an
  // extension it leaves 0..1: x = 2 on the segment from 0 to 1 is 2, and x = 0 on the segment from
  // 1 to 2 is -1.
  double tAB, tCD;
};

TEST_F(LineIntersectionTest, IntersectionOfTwoLines) {
  // Neighbouring doubles are 0.125 apart here, so big + 1 and big + 2 are exact, but products of
  // such coordinates near 1e30 lose differences of this size.
  const double big = 1e15;
  // Tolerance rows differ in which point they expect. Two ends 5e-7 apart on parallel segments
  // meet halfway, at y = 2.5e-7, whereas an end 5e-7 off the other's interior yields the point on
  // that other line, at y = 0.
  const CrossCase cases[] = {
      {"crossing interiors", kNone, {0, 0}, {2, 2}, 0, {0, 2}, {2, 0}, 0, 1, {1, 1}, 0.5, 0.5},
      {"end to end on one line", kNone, {0, 0}, {1, 0}, 0, {1, 0}, {2, 0}, 0, 1 | kFlag0 | kCollinear, {1, 0}, 1, 0},
      {"sharing a stretch", kNone, {0, 0}, {2, 0}, 0, {1, 0}, {3, 0}, 0, kOverlap | kCollinear, {}, 0, 0},
      {"one inside the other", 1e-6, {0, 0}, {4, 0}, 0, {1, 0}, {3, 0}, 0, kOverlap | kCollinear, {}, 0, 0},
      {"parallel apart", kNone, {0, 0}, {2, 0}, 0, {0, 1}, {2, 1}, 0, 0, {}, 0, 0},
      {"on one line, far apart", kNone, {0, 0}, {1, 0}, 0, {5, 0}, {6, 0}, 0, kCollinear, {}, 0, 0},
      {"on one line, reached by the extension", kNone, {0, 0}, {1, 0}, 8, {5, 0}, {6, 0}, 0,
       kOverlap | kCollinear, {}, 0, 0},
      {"parallel, touching at one end within tolerance", 1e-6, {0, 0}, {2, 0}, 0, {2, 5e-7}, {4, 5e-7}, 0,
       1 | kFlag0 | kCollinear, {2, 2.5e-7}, 1, 0},
      {"crossing beyond b, no extension", kNone, {0, 0}, {1, 0}, 0, {2, -1}, {2, 1}, 0, 0, {}, 0, 0},
      {"crossing beyond b, extension 4", kNone, {0, 0}, {1, 0}, 4, {2, -1}, {2, 1}, 0, 1, {2, 0}, 2, 0.5},
      {"crossing beyond b, extension 8", kNone, {0, 0}, {1, 0}, 8, {2, -1}, {2, 1}, 0, 1, {2, 0}, 2, 0.5},
      {"crossing before a, extension 4 does not reach", kNone, {1, 0}, {2, 0}, 4, {0, -1}, {0, 1}, 0, 0, {}, 0, 0},
      {"crossing before a, extension 1", kNone, {1, 0}, {2, 0}, 1, {0, -1}, {0, 1}, 0, 1, {0, 0}, -1, 0.5},
      {"crossing before c, extension 2 on the second", kNone, {0, 0}, {2, 0}, 0, {1, 1}, {1, 2}, 2, 1, {1, 0}, 0.5,
       -1},
      {"T junction: c on the interior", 1e-6, {0, 0}, {2, 0}, 0, {1, 0}, {1, 1}, 0, 1, {1, 0}, 0.5, 0},
      {"c within tolerance of the interior", 1e-6, {0, 0}, {2, 0}, 0, {1, 5e-7}, {1, 1}, 0, 1, {1, 0}, 0.5, 0},
      {"c just beyond the tolerance", 1e-8, {0, 0}, {2, 0}, 0, {1, 5e-7}, {1, 1}, 0, 0, {}, 0, 0},
      {"corner: ends coincide", kNone, {0, 0}, {1, 0}, 0, {1, 0}, {1, 1}, 0, 1, {1, 0}, 1, 0},
      {"huge coordinates", kNone, {big, big}, {big + 2, big + 2}, 0, {big, big + 2}, {big + 2, big}, 0, 1,
       {big + 1, big + 1}, 0.5, 0.5},
      // Ends near the other line where cancellation or distance along it is large.
      {"a within tolerance of the interior", 1e-6, {1, 5e-7}, {1, 1}, 0, {0, 0}, {2, 0}, 0, 1, {1, 0}, 0, 0.5},
      {"c within tolerance, far out on the extension", 1e-6, {0, 0}, {1, 0}, 8, {1000, 5e-7}, {1000, 1}, 0, 1,
       {1000, 0}, 1000, 0},
      {"c within tolerance at large coordinates", 1e-3, {1e9, 1e9}, {1e9 + 4, 1e9}, 0, {1e9 + 2, 1e9 + 5e-4},
       {1e9 + 2, 1e9 + 1}, 0, 1, {1e9 + 2, 1e9}, 0.5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTolerance(c.tolerance);
    // No row expects -99, so an output the call leaves unwritten while reporting a point fails the
    // comparison.
    WKSPoint p{-99, -99};
    double tAB = -99, tCD = -99;
    const IntersectResult r = Vector2D::Intersection(c.a, c.b, c.extAB, c.c, c.d, c.extCD, &p, &tAB, &tCD);
    EXPECT_EQ(r, c.result) << std::hex << r;
    // Only a count of 1 has a point to compare; overlaps and misses put placeholders in the row's
    // point and parameters.
    if (KOVA::IntersectCount(r) == 1) {
      EXPECT_POINT_NEAR(p, c.point.X, c.point.Y, 1e-12);
      EXPECT_NEAR(tAB, c.tAB, 1e-12);
      EXPECT_NEAR(tCD, c.tCD, 1e-12);
    }
    // Null outputs give the same result word.
    EXPECT_EQ(Vector2D::Intersection(c.a, c.b, c.extAB, c.c, c.d, c.extCD, nullptr, nullptr, nullptr), r);
  }
}

TEST_F(LineIntersectionTest, SwappingTheLinesSwapsTheParameters) {
  double s = 0, t = 0;
  WKSPoint p{};
  // The first parameter belongs to the first line whatever its direction: y = 0 is 1 of 4 units up
  // from -1, hence 0.25, and x = 2 is half of 0 to 4.
  ASSERT_EQ(Vector2D::Intersection({2, -1}, {2, 3}, 0, {0, 0}, {4, 0}, 0, &p, &s, &t), 1u);
  EXPECT_DOUBLE_EQ(s, 0.25);
  EXPECT_DOUBLE_EQ(t, 0.5);
}

// Input and expected output of one merge. The count in expectedResult says how many entries of
// expected and expectedT1 are compared; withT2 decides whether the second parameter array is
// passed at all.
struct UniqueCase {
  const char* name;
  IntersectResult result;
  int n;
  WKSPoint points[4];
  double t1[4];
  double t2[4];
  bool withT2;
  IntersectResult expectedResult;
  WKSPoint expected[4];
  double expectedT1[4];
};

TEST_F(LineIntersectionTest, SelectUniqueWKSPointsMergesDuplicatesWithinTolerance) {
  SetTolerance(1e-6);
  // A flag bit belongs to a point's position, so it has to move when the point does.
  const IntersectResult f0 = KOVA::IntersectPointFlagBit(0), f1 = KOVA::IntersectPointFlagBit(1),
                        f2 = KOVA::IntersectPointFlagBit(2);
  // Among points within tolerance a flagged one wins, then the smaller t1, then the smaller t2. In
  // the compaction row, point 0 is dropped in favour of point 2, which moves to slot 1; its flag
  // therefore changes from f2 to f1, while the overlap bit stays.
  const UniqueCase cases[] = {
      {"the flagged one survives (second)", 2 | f1, 2, {{1, 1}, {1 + 1e-9, 1}}, {0.1, 0.9}, {}, false, 1 | f0,
       {{1 + 1e-9, 1}}, {0.9}},
      {"the flagged one survives (first)", 2 | f0, 2, {{1 + 1e-9, 1}, {1, 1}}, {0.9, 0.1}, {}, false, 1 | f0,
       {{1 + 1e-9, 1}}, {0.9}},
      {"equal flags: the smaller t1", 2, 2, {{1, 1}, {1, 1 + 1e-9}}, {0.7, 0.3}, {}, false, 1, {{1, 1 + 1e-9}}, {0.3}},
      {"equal t1: t2 decides", 2, 2, {{1, 1}, {1, 1 + 1e-9}}, {0.5, 0.5}, {0.2, 0.8}, true, 1, {{1, 1}}, {0.5}},
      {"compacted in input order, high bits kept", 3 | f2 | kOverlap, 3, {{5, 5}, {0, 0}, {5, 5 + 1e-8}},
       {0.2, 0.5, 0.1}, {}, false, 2 | f1 | kOverlap, {{0, 0}, {5, 5 + 1e-8}}, {0.5, 0.1}},
      {"nothing close: unchanged", 3, 3, {{0, 0}, {1, 0}, {2, 0}}, {0, 0.5, 1}, {}, false, 3,
       {{0, 0}, {1, 0}, {2, 0}}, {0, 0.5, 1}},
      {"four points in two pairs", 4, 4, {{0, 0}, {3, 3}, {0, 1e-9}, {3 + 1e-9, 3}}, {0.1, 0.2, 0.3, 0.4}, {}, false,
       2, {{0, 0}, {3, 3}}, {0.1, 0.2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IntersectResult r = c.result;
    WKSPoint pts[4];
    double t1[4], t2[4];
    // The merge rewrites the word and the arrays in place, so it works on copies of the constant
    // row.
    for (int i = 0; i < 4; ++i) {
      pts[i] = c.points[i];
      t1[i] = c.t1[i];
      t2[i] = c.t2[i];
    }
    Vector2D::SelectUniqueWKSPoints(r, pts, t1, c.withT2 ? t2 : nullptr);
    EXPECT_EQ(r, c.expectedResult) << std::hex << r;
    // Slots beyond the new count are left unchecked.
    for (ULONG i = 0; i < KOVA::IntersectCount(r); ++i) {
      // Compared exactly, because the survivor must be one of the inputs and not an average. The
      // candidates differ by only 1e-9, so a loose comparison could not tell which was kept.
      EXPECT_POINT_EQ(pts[i], c.expected[i].X, c.expected[i].Y);
      EXPECT_EQ(t1[i], c.expectedT1[i]);
    }
  }
}

TEST_F(LineIntersectionTest, SelectUniqueWKSPointsWithoutToleranceMergesNothing) {
  // The fixture has left no tolerance in force, so even identical points remain two.
  IntersectResult r = 2;
  WKSPoint pts[2] = {{1, 1}, {1, 1}};
  Vector2D::SelectUniqueWKSPoints(r, pts, nullptr, nullptr);
  EXPECT_EQ(r, 2u);
  // Many points: the sort holds all 31 a result word can count.
  SetTolerance(1e-6);
  WKSPoint many[31];
  // Spreads 31 points over x = 0, 1 and 2, so the duplicates are interleaved and not adjacent;
  // three distinct places must remain.
  for (int i = 0; i < 31; ++i) many[i] = {static_cast<double>(i % 3), 0};
  r = 31;
  Vector2D::SelectUniqueWKSPoints(r, many, nullptr, nullptr);
  EXPECT_EQ(r, 3u);
}

TEST_F(LineIntersectionTest, DistancesBetweenLinesAndToEnvelopes) {
  SetTolerance(1e-9);
  EXPECT_EQ(Vector2D::Distance({0, 0}, {2, 2}, {0, 2}, {2, 0}), 0);
  EXPECT_EQ(Vector2D::Distance({0, 0}, {2, 0}, {0, 1}, {2, 1}), 1);
  // The nearest pair is an end of each segment, (1, 0) and (2, 1), which gives the square root of
  // 2.
  EXPECT_DOUBLE_EQ(Vector2D::Distance({0, 0}, {1, 0}, {2, 1}, {3, 5}), std::sqrt(2.0));
  EXPECT_EQ(Vector2D::Distance({0, 0}, {2, 0}, {1, 0}, {3, 0}), 0);  // overlap

  const WKSEnvelope box{0, 0, 1, 1};
  // An empty envelope gives distance 0, not NaN or infinity.
  EXPECT_EQ(Vector2D::Distance({5, 5}, {6, 6}, WKS::EmptyEnvelope()), 0);
  EXPECT_EQ(Vector2D::Distance({-1, 0.5}, {2, 0.5}, box), 0);      // crossing
  EXPECT_EQ(Vector2D::Distance({0.2, 0.2}, {0.4, 0.4}, box), 0);   // inside
  EXPECT_EQ(Vector2D::Distance({2, 0}, {2, 1}, box), 1);
  // The segment lies on x + y = 3.5 and the nearest corner (1, 1) on x + y = 2, so the gap is 1.5
  // divided by the square root of 2.
  EXPECT_NEAR(Vector2D::Distance({1.5, 2}, {2, 1.5}, box), 1.5 / std::sqrt(2.0), 1e-15);
  // A long line passing a corner: nearer than either of its ends.
  EXPECT_NEAR(Vector2D::Distance({-10, 13}, {13, -10}, box), 1 / std::sqrt(2.0), 1e-14);
}

TEST_F(LineIntersectionTest, DisjointRingAndSegmentFromEnvelope) {
  SetTolerance(1e-9);
  const WKSEnvelope box{0, 0, 10, 10};
  // Rings are listed without repeating the first vertex at the end.
  const WKSPoint away[] = {{20, 20}, {30, 20}, {25, 30}};
  const WKSPoint vertexInside[] = {{5, 5}, {30, 20}, {25, 30}};
  const WKSPoint crossing[] = {{-5, 5}, {15, 5}, {5, 20}};
  const WKSPoint around[] = {{-5, -5}, {-5, 15}, {15, 15}, {15, -5}};
  const WKSPoint cutsLowerRight[] = {{8, -1}, {11, 2}, {20, -5}};
  // The extents share x 5 to 10 and y 0 to 5 with the box, yet the nearest edges run one unit
  // below it, at y = -1, and one unit to its right, at x = 11. A test of extents alone would
  // answer wrongly.
  const WKSPoint bboxOverlapsOnly[] = {{11, 5}, {20, 5}, {20, -5}, {5, -5}, {5, -1}, {11, -1}};
  struct {
    const char* name;
    const WKSPoint* ring;
    LONG n;
    bool disjoint;
  } rings[] = {
      {"far away", away, 3, true},
      {"a vertex inside", vertexInside, 3, false},
      {"an edge through the envelope", crossing, 3, false},
      {"surrounding it: the enclosed area does not count", around, 4, true},
      {"an edge cutting the lower right corner", cutsLowerRight, 3, false},
      {"extents overlap, edges pass by", bboxOverlapsOnly, 6, true},
      {"no points", away, 0, true},
  };
  for (const auto& c : rings) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Vector2D::Disjoint(c.n, c.ring, box), c.disjoint);
  }

  const WKSEnvelope unit{0, 0, 1, 1};
  EXPECT_TRUE(Vector2D::Disjoint({5, 5}, {6, 7}, unit));
  EXPECT_FALSE(Vector2D::Disjoint({0.5, 0.5}, {6, 7}, unit));
  EXPECT_FALSE(Vector2D::Disjoint({-1, 0.5}, {2, 0.5}, unit));
  // The segment lies on x + y = 2.5, about 0.35 from the corner (1, 1), far more than the
  // tolerance. The next one, on x + y = 2, touches the corner, and touching counts as not
  // disjoint.
  EXPECT_TRUE(Vector2D::Disjoint({0.5, 2}, {2, 0.5}, unit));  // extents overlap, passes the corner
  EXPECT_FALSE(Vector2D::Disjoint({0, 2}, {2, 0}, unit));     // through the corner (1, 1)
}

TEST_F(LineIntersectionTest, ClipLine) {
  const WKSEnvelope box{0, 0, 10, 10};
  struct {
    const char* name;
    WKSPoint a, b;
    ULONG extension;
    bool kept;
    // Ends after the call. A rejected line keeps its original ends.
    WKSPoint clippedA, clippedB;
    // Parameters on the original line, not the clipped one. Extended both ways, the unit segment
    // from x = 2 to 3 meets x = 0 at -2 and x = 10 at 8. They are compared only for lines that are
    // kept.
    double t0, t1;
  } cases[] = {
      {"inside", {2, 2}, {8, 3}, 0, true, {2, 2}, {8, 3}, 0, 1},
      {"outside", {12, 2}, {18, 3}, 0, false, {12, 2}, {18, 3}, 0, 0},
      {"crossing", {-5, 5}, {15, 5}, 0, true, {0, 5}, {10, 5}, 0.25, 0.75},
      {"diagonal through corners", {-1, -1}, {11, 11}, 0, true, {0, 0}, {10, 10}, 1.0 / 12, 11.0 / 12},
      {"on the top boundary", {2, 10}, {8, 10}, 0, true, {2, 10}, {8, 10}, 0, 1},
      {"just outside the top boundary", {2, 10.5}, {8, 10.5}, 0, false, {2, 10.5}, {8, 10.5}, 0, 0},
      {"extended both ways", {2, 5}, {3, 5}, 15, true, {0, 5}, {10, 5}, -2, 8},
      {"zero length inside", {3, 3}, {3, 3}, 0, true, {3, 3}, {3, 3}, 0, 0},
      {"zero length outside", {-3, 3}, {-3, 3}, 0, false, {-3, 3}, {-3, 3}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // ClipLine moves the ends in place, so each row is copied first.
    WKSPoint a = c.a, b = c.b;
    double t0 = 0, t1 = 0;
    EXPECT_EQ(Vector2D::ClipLine(a, b, c.extension, box, &t0, &t1), c.kept);
    EXPECT_POINT_NEAR(a, c.clippedA.X, c.clippedA.Y, 1e-12);
    EXPECT_POINT_NEAR(b, c.clippedB.X, c.clippedB.Y, 1e-12);
    if (c.kept) {
      EXPECT_NEAR(t0, c.t0, 1e-15);
      EXPECT_NEAR(t1, c.t1, 1e-15);
    }
  }
  // Clipped ends lie exactly on the boundary.
  WKSPoint a{-3, 0.1}, b{13, 9.7};
  // The line enters at y = 1.9 and leaves at y = 7.9, so only the left and right sides clip it.
  // The parameter outputs may be null.
  ASSERT_TRUE(Vector2D::ClipLine(a, b, 0, box, nullptr, nullptr));
  EXPECT_EQ(a.X, 0);
  EXPECT_EQ(b.X, 10);
}

TEST_F(LineIntersectionTest, IntervalsOverlapAndClipAuxiliary) {
  double lo = 0, hi = 0;
  EXPECT_EQ(Vector2D::IntervalsOverlap(0, 5, 3, 8, &lo, &hi), 2);
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(hi, 5);
  // Ends may come in either order, and the outputs may be null.
  EXPECT_EQ(Vector2D::IntervalsOverlap(5, 0, 8, 3, nullptr, nullptr), 2);
  EXPECT_EQ(Vector2D::IntervalsOverlap(0, 1, 2, 3, &lo, &hi), -1);

  // The calls below share this interval and narrow it, so their order matters. A zero first
  // argument means parallel to the side, a positive one entering, a negative one leaving, with the
  // parameter being the second divided by the first. The last call fails only because an earlier
  // one raised t0 to 0.5; on a fresh 0..1 interval, leaving at 0.25 would be accepted.
  double t0 = 0, t1 = 1;
  EXPECT_TRUE(Vector2D::ClipLineAuxiliary(0, -1, t0, t1));   // parallel, inner side
  EXPECT_TRUE(Vector2D::ClipLineAuxiliary(0, 0, t0, t1));    // parallel, on the boundary
  EXPECT_FALSE(Vector2D::ClipLineAuxiliary(0, 1, t0, t1));   // parallel, outside
  EXPECT_TRUE(Vector2D::ClipLineAuxiliary(2, 1, t0, t1));    // entering at 0.5
  EXPECT_EQ(t0, 0.5);
  EXPECT_FALSE(Vector2D::ClipLineAuxiliary(-4, -1, t0, t1));  // leaving at 0.25 < t0
}

TEST_F(LineIntersectionTest, EnvelopeIntersectionCountsBoundaryCrossings) {
  SetTolerance(1e-6);
  const WKSEnvelope box{0, 0, 10, 10};
  struct {
    const char* name;
    WKSPoint a, b;
    bool fullRelation;
    LONG count;
    // Distance runs along the boundary from the lower-left corner up the left side, across the
    // top, down the right side and back along the bottom, 40 in all. So (0, 5) is 5, (3, 10) is
    // 13, (10, 5) is 25 and (3, 0) is 37. The rows list crossings by that distance, which is why
    // bottom to top has 2/3 before 1/3.
    double t[4], distance[4];
  } cases[] = {
      {"left to right", {-5, 5}, {15, 5}, false, 2, {0.25, 0.75}, {5, 25}},
      {"bottom to top", {3, -10}, {3, 20}, false, 2, {2.0 / 3, 1.0 / 3}, {13, 37}},
      {"one end inside", {5, 5}, {5, 15}, false, 1, {0.5}, {15}},
      {"both ends inside", {1, 1}, {9, 9}, false, 0, {}, {}},
      {"outside", {11, 0}, {20, 10}, false, 0, {}, {}},
      {"through the lower-left and upper-right corners", {-1, -1}, {11, 11}, false, 2, {1.0 / 12, 11.0 / 12},
       {0, 20}},
      {"touching the lower-left corner from outside: no crossing", {-1, 1}, {1, -1}, true, 0, {}, {}},
      {"end just outside is snapped onto the side", {10 + 1e-7, 5}, {5, 5}, false, 1, {0}, {25}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    double t[4] = {-1, -1, -1, -1}, d[4] = {-1, -1, -1, -1};
    LONG relation = -1;
    const LONG n = Vector2D::EnvelopeIntersection(c.a, c.b, box, 1, t, d, &relation, c.fullRelation);
    // Stops the test on a wrong count, since the loop below uses n to index arrays of four.
    ASSERT_EQ(n, c.count);
    for (LONG i = 0; i < n; ++i) {
      EXPECT_NEAR(t[i], c.t[i], 1e-12) << i;
      EXPECT_NEAR(d[i], c.distance[i], 1e-9) << i;
    }
  }
  // The thread's tolerance is as it was.
  EXPECT_EQ(m_globals->xyTolerance, 1e-6);
  // Value and flag are separate fields of the record, so both are checked.
  EXPECT_TRUE(m_globals->xyToleranceSet);
}

TEST_F(LineIntersectionTest, EnvelopeIntersectionAlongASide) {
  SetTolerance(1e-6);
  const WKSEnvelope box{0, 0, 10, 10};
  double t[4] = {}, d[4] = {};
  EXPECT_EQ(Vector2D::EnvelopeIntersection({-5, 0}, {15, 0}, box, 1, t, d, nullptr, true), 2);
  // The segment is 20 long and starts 5 before the box, so it covers the bottom side from 5/20 to
  // 15/20.
  EXPECT_DOUBLE_EQ(t[0], 0.25);
  EXPECT_DOUBLE_EQ(t[1], 0.75);
  // With 0 in place of 1 as the fourth argument, the same stretch along a side is not reported.
  EXPECT_EQ(Vector2D::EnvelopeIntersection({-5, 0}, {15, 0}, box, 0, t, d, nullptr, true), 0);
  // Right to left along the top: parameters ascend, distances follow them.
  EXPECT_EQ(Vector2D::EnvelopeIntersection({12, 10}, {2, 10}, box, 1, t, d, nullptr, true), 2);
  // From x = 12 to 2 the corner at x = 10 is 2/10 of the way, and the segment's own end at x = 2
  // closes the stretch. Their boundary distances are 20 and 10 + 2 = 12.
  EXPECT_DOUBLE_EQ(t[0], 0.2);
  EXPECT_DOUBLE_EQ(t[1], 1);
  EXPECT_DOUBLE_EQ(d[0], 20);
  EXPECT_DOUBLE_EQ(d[1], 12);
  // A degenerate envelope is its diagonal.
  const WKSEnvelope flat{0, 0, 10, 0};
  // Top and bottom sides coincide here, yet the crossing at (5, 0) counts once.
  EXPECT_EQ(Vector2D::EnvelopeIntersection({5, -1}, {5, 1}, flat, 1, t, d, nullptr, false), 1);
  // No tolerance in force: crossings are still found exactly.
  SetTolerance(kNone);
  EXPECT_EQ(Vector2D::EnvelopeIntersection({-5, 5}, {15, 5}, box, 1, t, d, nullptr, false), 2);
  // NaN equals nothing, itself included, so the unchanged value has to be tested with isnan.
  EXPECT_TRUE(std::isnan(m_globals->xyTolerance));
}

TEST_F(LineIntersectionTest, EnvelopeBoundaryOverlap) {
  SetTolerance(1e-6);
  const WKSEnvelope box{0, 0, 10, 10};
  LONG count = -1;
  double t[2] = {}, d[2] = {};
  // The far end strays 1e-7 from the side x = 10, within the tolerance, so the segment counts as
  // lying along it. It shares y 0 to 5 with the side, the second half of its length.
  EXPECT_TRUE(Vector2D::EnvelopeBoundaryOverlap({10, -5}, {10 + 1e-7, 5}, box, &count, t, d));
  EXPECT_EQ(count, 2);
  EXPECT_DOUBLE_EQ(t[0], 0.5);
  EXPECT_DOUBLE_EQ(t[1], 1);
  EXPECT_DOUBLE_EQ(d[0], 30);  // (10, 0)
  EXPECT_DOUBLE_EQ(d[1], 25);  // (10, 5)
  EXPECT_FALSE(Vector2D::EnvelopeBoundaryOverlap({5, -5}, {5, 5}, box, &count, t, d));
  // Starting on a corner is not enough: the other end is a whole unit off the bottom side.
  EXPECT_FALSE(Vector2D::EnvelopeBoundaryOverlap({0, 0}, {10, 1}, box, &count, t, d));
  // True says only that the segment runs along a side. Without arrays to fill the count is 0,
  // although the segment lies on the top side.
  EXPECT_TRUE(Vector2D::EnvelopeBoundaryOverlap({2, 10}, {3, 10}, box, &count, nullptr, nullptr));
  EXPECT_EQ(count, 0);
  // Along the side's line but beyond the envelope, or too short: along, without a stretch.
  EXPECT_TRUE(Vector2D::EnvelopeBoundaryOverlap({12, 10}, {15, 10}, box, &count, t, d));
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(Vector2D::EnvelopeBoundaryOverlap({2, 10}, {2 + 5e-7, 10}, box, &count, t, d));
  EXPECT_EQ(count, 0);
}

TEST_F(LineIntersectionTest, PointInTriangle) {
  // The same triangle in both windings; every row must give the same answer for each.
  const WKSPoint ccw[3] = {{0, 0}, {4, 0}, {0, 4}};
  const WKSPoint cw[3] = {{0, 0}, {0, 4}, {4, 0}};
  // The point (0, 5) lies exactly on the line through the left edge but past its end, so being on
  // an edge's line must not pass for being on the edge. The last two rows put one point 1e-4 below
  // the bottom edge under a wider and a narrower tolerance.
  struct {
    const char* name;
    double tolerance;
    WKSPoint p;
    bool inside;
  } cases[] = {
      {"inside", kNone, {1, 1}, true},
      {"on an edge exactly", kNone, {2, 0}, true},
      {"on the hypotenuse", kNone, {2, 2}, true},
      {"at a corner", kNone, {4, 0}, true},
      {"outside near a corner", kNone, {4.01, 0.01}, false},
      {"outside beyond an edge's line", kNone, {0, 5}, false},
      {"far outside", kNone, {-3, -3}, false},
      {"just outside within tolerance", 1e-3, {2, -1e-4}, true},
      {"just outside beyond tolerance", 1e-6, {2, -1e-4}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetTolerance(c.tolerance);
    EXPECT_EQ(Vector2D::Intersects(c.p, KOVA::WKSTriangle(ccw, 0)), c.inside);
    EXPECT_EQ(Vector2D::Intersects(c.p, KOVA::WKSTriangle(cw, 0)), c.inside);
  }
}

TEST_F(LineIntersectionTest, SegmentAndTriangle) {
  SetTolerance(1e-9);
  const WKSPoint pts[3] = {{0, 0}, {4, 0}, {0, 4}};
  const KOVA::WKSTriangle tri(pts, 0);
  double t[2] = {};
  int count = -1;
  // At y = 1 the triangle spans x = 0 to 3, so a segment from x = -1 to 5 enters at 1/6 and leaves
  // at 4/6.
  EXPECT_TRUE(Vector2D::Intersects({-1, 1}, {5, 1}, tri, t, &count, false));
  EXPECT_EQ(count, 2);
  EXPECT_NEAR(t[0], 1.0 / 6, 1e-15);
  EXPECT_NEAR(t[1], 4.0 / 6, 1e-15);
  EXPECT_TRUE(Vector2D::Intersects({1, 1}, {10, 1}, tri, t, &count, false));
  EXPECT_EQ(count, 2);
  // A segment starting inside reports its own start as the first parameter, and leaves at x = 3,
  // 2/9 of the way.
  EXPECT_EQ(t[0], 0);
  EXPECT_NEAR(t[1], 2.0 / 9, 1e-15);
  // Short of the triangle: only the ray reaches it.
  EXPECT_FALSE(Vector2D::Intersects({-3, 1}, {-2, 1}, tri, t, &count, false));
  EXPECT_EQ(count, 0);
  // The last argument turns the segment into a ray from its first point through its second, so it
  // goes on to reach the triangle.
  EXPECT_TRUE(Vector2D::Intersects({-3, 1}, {-2, 1}, tri, t, &count, true));
  EXPECT_EQ(count, 2);
  // A segment wholly inside crosses no edge and still intersects. Both outputs may be null.
  EXPECT_TRUE(Vector2D::Intersects({1, 1}, {2, 1}, tri, nullptr, nullptr, false));

  const WKSPoint inner[3] = {{1, 1}, {2, 1}, {1, 2}};
  const WKSPoint apart[3] = {{10, 10}, {12, 10}, {10, 12}};
  // None of these vertices lies inside the first triangle, but that triangle's corner (4, 0) lies
  // inside this one, so checking the vertices of one triangle alone would miss the overlap.
  const WKSPoint overlapping[3] = {{3, 3}, {-1, 1}, {5, -1}};
  EXPECT_TRUE(Vector2D::Intersects(tri, KOVA::WKSTriangle(inner, 0)));
  // Containment counts in either argument order.
  EXPECT_TRUE(Vector2D::Intersects(KOVA::WKSTriangle(inner, 0), tri));
  EXPECT_FALSE(Vector2D::Intersects(tri, KOVA::WKSTriangle(apart, 0)));
  EXPECT_TRUE(Vector2D::Intersects(tri, KOVA::WKSTriangle(overlapping, 0)));
}

}  // namespace
