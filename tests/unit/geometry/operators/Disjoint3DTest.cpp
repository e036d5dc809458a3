// The 3D disjointness kernels on operand values: closed cases as table rows, the tolerance
// rules, the refusals, curves as chords, and every row of the pair table with its operand
// order.
#include "geometry/operators/Disjoint3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <numbers>
#include <set>
#include <string>

#include "Operands3DFixture.h"
#include "framework/ResultCodes.h"
#include "geometry/operators/Operands3D.h"
#include "kernel/ArcImpl.h"
#include "kernel/BezierCurveImpl.h"
#include "kernel/EllipticArcImpl.h"
#include "support/ErrorRecord.h"

namespace {

using namespace KOVA;
using namespace vxtest::operators;

using Disjoint3DTest = Operators3DTest;

// Asserts that the kernel succeeds and hands back what it wrote. The answer starts as false, so a
// kernel that fails without writing reads as "meeting" here, next to the failed S_OK check.
bool Disjoint(Disjoint3DKernel kernel, Geometry3D& a, Geometry3D& b) {
  bool answer = false;
  EXPECT_EQ(kernel(a.Op(), b.Op(), &answer), S_OK);
  return answer;
}

TEST_F(Disjoint3DTest, ClosedCases) {
  // Both tolerances are set because a kernel reaches as far as the larger of the two. At 0.001
  // each, the point 0.01 above the square is 10 tolerances away and stays disjoint.
  SetTolerance(0.001);
  SetZTolerance(0.001);
  Geometry3D floor = Square(0, 0, 4, 0);
  // A sloping triangle whose box reaches up to the corner (4, 4, 4) and that passes far below it.
  Geometry3D slope = TriangleSet({Tri({0, 0, 0}, {4, 0, 0}, {4, 4, 4})});
  struct Case {
    const char* what;
    Disjoint3DKernel kernel;
    // The operands stand in the order the kernel takes them, which differs between kernels: the
    // point kernels take the triangles second, the polyline and envelope kernels take them first.
    Geometry3D a, b;
    bool disjoint;
  } cases[] = {
      {"stacked squares 5 apart", &g_DisjointTShpTShp, Square(0, 0, 4, 0), Square(1, 1, 4, 5), true},
      {"a triangle through the square's plane inside its outline", &g_DisjointTShpTShp, Square(0, 0, 4, 0),
       TriangleSet({Tri({1, 1, -1}, {3, 1, 1}, {2, 3, 1})}), false},
      {"squares sharing an edge", &g_DisjointTShpTShp, Square(0, 0, 4, 0), Square(4, 0, 4, 0), false},
      {"a point on the square", &g_DisjointPtTShp, Points({{1, 3, 0}}), Square(0, 0, 4, 0), false},
      {"a point 10 tolerances above", &g_DisjointPtTShp, Points({{1, 3, 0.01}}), Square(0, 0, 4, 0), true},
      {"a point in the slope's box, off the slope", &g_DisjointPtTShp, Points({{1, 3, 1}}), slope, true},
      {"a multipoint with one point on", &g_DisjointMptTShp, Points({{9, 9, 9}, {2, 2, 0}}), Square(0, 0, 4, 0),
       false},
      {"a multipoint above", &g_DisjointMptTShp, Points({{1, 1, 1}, {2, 2, 2}}), Square(0, 0, 4, 0), true},
      {"a polyline piercing the square", &g_DisjointTShpPl, Square(0, 0, 4, 0),
       PathsOf({{{2, 2, -1}, {2, 2, 1}}}), false},
      {"a polyline 2 above, parallel", &g_DisjointTShpPl, Square(0, 0, 4, 0), PathsOf({{{-1, 2, 2}, {5, 2, 2}}}),
       true},
      {"an envelope overlapping the square", &g_DisjointTShpEnv, Square(0, 0, 4, 0), Box({1, 1, -1, 2, 2, 1}),
       false},
      {"an envelope 3 above", &g_DisjointTShpEnv, Square(0, 0, 4, 0), Box({1, 1, 3, 2, 2, 4}), true},
      {"an envelope in the slope's box corner, off the slope", &g_DisjointTShpEnv, slope,
       Box({0, 3, 3, 1, 4, 4}), true},
      {"a polyline through an envelope", &g_DisjointPlEnv3D, PathsOf({{{-1, -1, -1}, {3, 3, 3}}}),
       Box({0, 0, 0, 2, 2, 2}), false},
      {"the same polyline raised above the Z range", &g_DisjointPlEnv3D, PathsOf({{{-1, -1, 3}, {3, 3, 3}}}),
       Box({0, 0, 0, 2, 2, 2}), true},
      {"polylines crossing in plan at different Zs", &g_DisjointPlPl3D, PathsOf({{{0, 0, 0}, {4, 4, 0}}}),
       PathsOf({{{0, 4, 1}, {4, 0, 1}}}), true},
      {"polylines crossing in space", &g_DisjointPlPl3D, PathsOf({{{0, 0, 0}, {4, 4, 2}}}),
       PathsOf({{{9, 9, 9}}, {{0, 4, 1}, {4, 0, 1}}}), false},
      {"a polyline and a line crossing", &g_DisjointPlLi3D, PathsOf({{{0, 0, 0}, {4, 4, 0}}}),
       LineOf({0, 4, 0}, {4, 0, 0}), false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Disjoint(c.kernel, c.a, c.b), c.disjoint);
  }
}

// The same operands are asked twice, with the Z tolerance alone changed in between, so the flip
// from disjoint to meeting can come from nothing else.
TEST_F(Disjoint3DTest, MeetingIsWithinTheLargerOfTheXYAndZTolerances) {
  Geometry3D floor = Square(0, 0, 4, 0);
  Geometry3D point = Points({{2, 2, 0.004}});
  Geometry3D above = PathsOf({{{-1, 2, 0.004}, {5, 2, 0.004}}});
  Geometry3D box = Box({1, 1, 0.004, 2, 2, 1});
  SetTolerance(0.001);
  // At this point the gap of 0.004 is beyond the tolerance in force, so all three pairs are apart.
  EXPECT_TRUE(Disjoint(&g_DisjointPtTShp, point, floor));
  EXPECT_TRUE(Disjoint(&g_DisjointTShpPl, floor, above));
  EXPECT_TRUE(Disjoint(&g_DisjointTShpEnv, floor, box));
  // The XY tolerance stays at 0.001. The reach becomes max(0.001, 0.005) = 0.005, which covers the
  // gap of 0.004.
  SetZTolerance(0.005);
  EXPECT_FALSE(Disjoint(&g_DisjointPtTShp, point, floor));
  EXPECT_FALSE(Disjoint(&g_DisjointTShpPl, floor, above));
  EXPECT_FALSE(Disjoint(&g_DisjointTShpEnv, floor, box));
  // Near misses: a chord starting 0.004 above the square and rising at a slant; one passing
  // upright 0.003 beside its edge, which crosses the plane outside the square; a triangle with
  // a corner 0.004 above it.
  Geometry3D slanted = PathsOf({{{2, 2, 0.004}, {4, 2, 1}}});
  // The square ends at x = 4, so this chord crosses the plane z = 0 outside it and no intersection
  // point exists. The meeting has to come from the distance of 0.003 to the edge, which is under
  // 0.005.
  Geometry3D upright = PathsOf({{{4.003, 2, -1}, {4.003, 2, 1}}});
  Geometry3D corner = TriangleSet({Tri({2, 2, 0.004}, {5, 3, 1}, {5, 1, 1})});
  EXPECT_FALSE(Disjoint(&g_DisjointTShpPl, floor, slanted));
  EXPECT_FALSE(Disjoint(&g_DisjointTShpPl, floor, upright));
  EXPECT_FALSE(Disjoint(&g_DisjointTShpTShp, floor, corner));
  // Swapping the operands puts the near corner on the other side, so the kernel has to test the
  // corners of both sets against the other set.
  EXPECT_FALSE(Disjoint(&g_DisjointTShpTShp, corner, floor));
  // One reach in every direction: a point 0.004 beside the square meets it as well.
  Geometry3D beside = Points({{4.004, 2, 0}});
  // The offset of 0.004 lies purely in X and is four times the XY tolerance. It still meets,
  // because the larger tolerance of 0.005 holds along the plane as well as across it.
  EXPECT_FALSE(Disjoint(&g_DisjointPtTShp, beside, floor));
}

TEST_F(Disjoint3DTest, AnOperandWithoutZIsRefused) {
  Geometry3D floor = Square(0, 0, 4, 0);
  Geometry3D flat = Square(0, 0, 4, 0);
  // The coordinates equal those of the floor and the flag alone differs, so the refusal must come
  // from the flag and not from the Z values.
  flat.value.zAware = false;
  Geometry3D point = Points({{2, 2, 0}}, false);
  Geometry3D line = PathsOf({{{0, 0, 0}, {1, 1, 1}}}, false);
  Geometry3D box = Box({0, 0, 0, 1, 1, 1}, false);
  struct Case {
    const char* what;
    Disjoint3DKernel kernel;
    Geometry3D* a;
    Geometry3D* b;
  } cases[] = {
      {"polygon pair", &g_DisjointTShpTShp, &floor, &flat},
      {"point", &g_DisjointPtTShp, &point, &floor},
      {"polyline", &g_DisjointTShpPl, &floor, &line},
      {"envelope", &g_DisjointTShpEnv, &floor, &box},
      {"polyline pair", &g_DisjointPlPl3D, &line, &line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool answer = false;
    // Clears the thread's error object before each call. Without this, a record left by the
    // previous row would satisfy the check for a record below.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.kernel(c.a->Op(), c.b->Op(), &answer), VX_E_NOT_Z_AWARE);
    EXPECT_FALSE(vxtest::ErrorDescription().empty()) << "with a record";
    EXPECT_FALSE(answer) << "no answer written";
  }
  // A Z-aware operand whose Zs are not numbers has an empty Z range.
  Geometry3D nanZ = Points({{2, 2, std::nan("")}});
  // The extent is written by hand with NaN in both Z bounds while the operand stays Z-aware. That
  // is what separates this error from the refusal of an operand without Z.
  nanZ.value.extent = {2, 2, std::nan(""), 2, 2, std::nan("")};
  bool answer = false;
  EXPECT_EQ(g_DisjointPtTShp(nanZ.Op(), floor.Op(), &answer), VX_E_Z_RANGE_EMPTY);
  // The missing output pointer is reported even though the first operand is a square and not a
  // point.
  EXPECT_EQ(g_DisjointPtTShp(floor.Op(), floor.Op(), nullptr), E_POINTER);
}

TEST_F(Disjoint3DTest, CurvesMeetAsChordsWithinTheTolerance) {
  SetTolerance(0.001);
  SetZTolerance(0.001);
  // The upper half of the unit circle from (1, 0) to (-1, 0), Z rising from 0 to 2; its
  // chord runs along the X axis, its top at (0, 1, 1).
  const ArcImpl arc({0, 0}, {1, 0}, {-1, 0}, true, true);
  std::vector<WKSPointZ> path{{1, 0, 0}};
  AppendCurveChords3D({SegKind::Arc, &arc}, 0, 2, path);
  // A chord spanning the angle t on the unit circle sags by 1 - cos(t / 2). A sag of 0.001 allows
  // t of about 0.0894, so the half circle needs at least 36 equal chords; more than 10 points is a
  // loose lower bound that stops the test before the loop if the arc was not divided.
  ASSERT_GT(path.size(), 10u);
  // Compared without a margin: the path has to close on the arc's exact end and end Z, or the next
  // segment of a path would not join it.
  EXPECT_EQ(path.back().X, -1);
  EXPECT_EQ(path.back().Z, 2);
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    // On a circle the middle of a chord is its point farthest from the arc, so checking the
    // midpoint bounds the whole chord.
    const WKSPointZ m{(path[i].X + path[i + 1].X) / 2, (path[i].Y + path[i + 1].Y) / 2, 0};
    EXPECT_LE(1 - std::hypot(m.X, m.Y), 0.001) << "each chord within the tolerance of the arc";
    // The angle divided by pi is the share of the arc's length covered so far. At the top the
    // angle is pi / 2, the ratio 0.5 and the expected Z 2 * 0.5 = 1. The loop stops before the
    // last point, whose Z is already checked above.
    const double ratio = (std::atan2(path[i].Y, path[i].X)) / std::numbers::pi;
    EXPECT_NEAR(path[i].Z, 2 * ratio, 1e-9) << "Z in proportion to the length";
  }
  // A small square across the arc's top meets the densified arc, not its chord.
  Geometry3D top = TriangleSet({Tri({-0.2, 0.95, 0.8}, {0.2, 0.95, 0.8}, {0, 1.05, 1.2})});
  // The triangle's plane passes through the arc's top (0, 1, 1): between y = 0.95 and 1.05 its Z
  // runs from 0.8 to 1.2. The straight chord stays at y = 0, at least 0.95 away.
  Geometry3D curved = PathsOf({path});
  Geometry3D chord = PathsOf({{{1, 0, 0}, {-1, 0, 2}}});
  EXPECT_FALSE(Disjoint(&g_DisjointTShpPl, top, curved));
  EXPECT_TRUE(Disjoint(&g_DisjointTShpPl, top, chord));
  // A line appends only its end.
  const Ends line{{0, 0}, {3, 4}};
  std::vector<WKSPointZ> straight;
  // The start Z of 1 never shows up in the output: the caller's path is expected to hold the start
  // point already, which is why the other calls seed their path with it.
  AppendCurveChords3D({SegKind::Line, &line}, 1, 5, straight);
  ASSERT_EQ(straight.size(), 1u);
  EXPECT_EQ(straight[0].Z, 5);
}

TEST_F(Disjoint3DTest, EveryCurveKindAsChordsWithinTheTolerance) {
  SetTolerance(0.001);
  BezierCurveImpl bezier;
  const WKSPoint controls[4] = {{0, 0}, {1, 3}, {3, 3}, {4, 0}};
  bezier.PutCoords(4, controls);
  // The upper half of the ellipse of semi-axes 2 and 1 about the origin, from (2, 0).
  const EllipticArcImpl ellipse({0, 0}, 2, 0.5, 0, 0, std::numbers::pi);
  // An arc that could not be built from these parameters would make the chord checks below
  // meaningless, so the test stops here.
  ASSERT_FALSE(ellipse.IsEmpty());
  struct Case {
    const char* what;
    SegmentRef segment;
    WKSPoint from;
    // The curve's point at a parameter in [0, 1], for a dense sample of it.
    std::function<WKSPoint(double)> at;
  } cases[] = {
      {"Bezier curve", {SegKind::Bezier, &bezier}, {0, 0}, [&](double u) { return bezier.QueryPointAtU(u); }},
      {"elliptic arc", {SegKind::Elliptic, &ellipse}, ellipse.m_from,
       [](double u) { return WKSPoint{2 * std::cos(u * std::numbers::pi), std::sin(u * std::numbers::pi)}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Seeded with the curve's start, since the chords are appended after it; without the seed the
    // first chord would be missing from the checks.
    std::vector<WKSPointZ> path{{c.from.X, c.from.Y, 0}};
    AppendCurveChords3D(c.segment, 0, 1, path);
    ASSERT_GT(path.size(), 4u);
    const Ends ends = EndsOf(c.segment);
    EXPECT_EQ(path.back().X, ends.to.X);
    EXPECT_EQ(path.back().Z, 1);
    std::vector<WKSPoint> sample;
    // 20001 points, dense enough that the nearest sample stands in for the nearest point of the
    // curve. This avoids needing a distance formula for each kind of curve.
    for (int i = 0; i <= 20000; ++i) sample.push_back(c.at(i / 20000.0));
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      EXPECT_LE(path[i].Z, path[i + 1].Z) << "Z rises along the curve";
      const WKSPoint m{(path[i].X + path[i + 1].X) / 2, (path[i].Y + path[i + 1].Y) / 2};
      double gap = 1e300;
      for (const WKSPoint& q : sample) gap = std::min(gap, std::hypot(q.X - m.X, q.Y - m.Y));
      // The extra 1e-4 pays for the sampling. The Bezier curve moves at most about 4.7e-4 between
      // samples, so a true gap of 0.001 can measure as sqrt(0.001^2 + 0.00024^2), about 0.00103.
      EXPECT_LE(gap, 0.001 + 1e-4) << "chord " << i << " within the tolerance of the curve";
    }
  }
}

// Compares the sweep with a plain double loop over the same boxes. The fixed seed repeats the same
// boxes on each run with a given standard library.
TEST_F(Disjoint3DTest, TheSweepFindsEveryMeetingPairOfBoxes) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> at(0, 20), size(0, 3);
  auto boxes = [&](int n) {
    std::vector<WKSEnvelopeZ> out;
    for (int i = 0; i < n; ++i) {
      // Coordinates are drawn in separate declarators, which are evaluated in order, so the
      // sequence of random numbers is well defined.
      const double x = at(random), y = at(random), z = at(random);
      out.push_back({x, y, z, x + size(random), y + size(random), z + size(random)});
    }
    return out;
  };
  for (int k = 0; k < 20; ++k) {
    // The counts run from 40 against 60 to 59 against 41, so the first list is the shorter one,
    // then equal at 50 and 50, then the longer one.
    const std::vector<WKSEnvelopeZ> a = boxes(40 + k), b = boxes(60 - k);
    std::set<std::pair<size_t, size_t>> swept, all;
    // The callback returns false to keep the sweep going, and the sweep returns false when no
    // callback stopped it. Returning true here would end the search at the first pair.
    EXPECT_FALSE(ForEachMeetingPair(a, b, [&](size_t i, size_t j) {
      // A repeated pair would vanish in the set and go unnoticed in the final comparison, so the
      // insertion itself is checked.
      EXPECT_TRUE(swept.insert({i, j}).second) << "each pair once";
      return false;
    }));
    for (size_t i = 0; i < a.size(); ++i)
      for (size_t j = 0; j < b.size(); ++j)
        if (WKS::Intersects(a[i], b[j])) all.insert({i, j});
    EXPECT_EQ(swept, all) << k;
  }
}

TEST_F(Disjoint3DTest, PartStartsSkipPartsWithoutSegments) {
  const WKSEnvelope box{0, 0, 4, 4};
  // Strict comparisons leave the box's border outside; none of the parts below starts on it.
  auto inside = [](const WKSPoint& p) { return p.X > 0 && p.X < 4 && p.Y > 0 && p.Y < 4; };
  struct Case {
    const char* what;
    std::vector<std::vector<WKSPointZ>> paths;
    bool outsideSeen;
    // 0 when no part starts inside, 2 when all do, 1 for a mixture. A part counts by its first
    // point: the one from (3, 3) to (9, 9) is inside although it ends outside. An outside point
    // seen earlier turns what would be 2 into 1.
    int answer;
  } cases[] = {
      {"one inside, one outside", {{{1, 1, 0}, {2, 2, 0}}, {{9, 9, 0}, {8, 8, 0}}}, false, 1},
      {"every part inside", {{{1, 1, 0}, {2, 2, 0}}, {{3, 3, 0}, {9, 9, 0}}}, false, 2},
      {"every part outside the box", {{{-1, 1, 0}, {2, 2, 0}}, {{9, 9, 0}, {1, 1, 0}}}, false, 0},
      {"an outside point seen before", {{{1, 1, 0}, {2, 2, 0}}}, true, 1},
      // The single-point part has no segment: it is neither inside nor outside.
      {"a part without segments inside, the rest outside", {{{2, 2, 0}}, {{9, 9, 0}, {8, 8, 0}}}, false, 0},
      {"a part without segments outside, the rest inside", {{{1, 1, 0}, {2, 2, 0}}, {{9, 9, 0}}}, false, 2},
      {"a first part without segments", {{{9, 9, 0}}, {{1, 1, 0}, {2, 2, 0}}}, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Geometry3D paths = PathsOf(c.paths, false);
    EXPECT_EQ(IsPartInsidePolygon(box, inside, paths.Op(), c.outsideSeen), c.answer);
  }
}

// An operand of each type the rows name, all lying on the square [0, 4]^2 at height z and
// meeting one another near (2, 2, z).
std::map<int, Geometry3D> Operands(double z) {
  std::map<int, Geometry3D> m;
  m[kovaGeometryPoint] = Points({{2, 2, z}});
  // The first point is far from the other operands, so a kernel that looked no further than it
  // would miss the meeting at (2, 2, z).
  m[kovaGeometryMultipoint] = Points({{9, 9, 9 + z}, {2, 2, z}});
  m[kovaGeometryPolygon] = Square(0, 0, 4, z);
  // A multipatch is measured as the triangles of its surface.
  m[kovaGeometryMultiPatch] = Square(1, 1, 2, z);
  m[kovaGeometryPolyline] = PathsOf({{{1, 1, z}, {3, 3, z}}});
  m[kovaGeometryLine] = LineOf({1, 3, z}, {3, 1, z});
  m[kovaGeometryEnvelope] = Box({1, 1, z - 1, 3, 3, z + 1});
  return m;
}

TEST_F(Disjoint3DTest, EveryRowWithItsOperandOrder) {
  SetTolerance(0.001);
  SetZTolerance(0.001);
  // The keys the 3D dispatch sends to these kernels, mirrors included.
  const std::set<int> keys{36,  129, 41,  289, 73,  290, 99,  100, 131, 101, 163, 105, 291, 109, 419, 132, 133, 164,
                           137, 292, 297, 169, 293, 34,  65,  66,  67,  98,  68,  130, 69,  162, 173, 421, 429};
  std::set<int> seen;
  for (const Disjoint3DRow& row : c_disjoint3DRows) {
    SCOPED_TRACE(row.key);
    EXPECT_TRUE(seen.insert(row.key).second) << "one row a key";
    // The key packs the two types as first * 32 + second. 36 gives 1 and 4, while 129 gives 4 and
    // 1: the same pair in the opposite order.
    const int ta = row.key >> 5, tb = row.key & 31;
    for (bool meeting : {true, false}) {
      // Apart: the second operand raised by 10.
      std::map<int, Geometry3D> first = Operands(0), second = Operands(meeting ? 0 : 10);
      // Operands must hold each type that a key names; the map's operator[] would otherwise
      // quietly add a default-built geometry and the row would be tested on that.
      Geometry3D& a = first[ta];
      Geometry3D& b = second[tb];
      // Starts as the wrong answer, so a kernel that returns S_OK without writing fails in both
      // rounds.
      bool answer = meeting;
      const HRESULT hr = row.order == OperandOrder::AsGiven ? row.kernel(a.Op(), b.Op(), &answer)
                                                             : row.kernel(b.Op(), a.Op(), &answer);
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(answer, !meeting) << (meeting ? "meeting" : "apart");
    }
  }
  // Set equality catches a row that is missing from the table as well as one that was added
  // without extending the list.
  EXPECT_EQ(seen, keys);
}

}  // namespace
