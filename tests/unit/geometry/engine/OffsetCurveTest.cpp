// The raw offset's pair and join operations on values: the estimates the joins are sized by,
// the line pairs' outer and inner sides, gaps and caps, the merging rule and when it is off, and
// the walks of open and closed parts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/engine/OffsetCurve.h"
#include "kernel/KernelToleranceScope.h"

namespace vxtest::engine {
namespace {

using KOVA::ArcImpl;
using KOVA::Ends;
using KOVA::OffsetCurve;
using KOVA::OffsetJoin;
using KOVA::OffsetPiece;
using KOVA::OffsetSegment;
using KOVA::SegKind;

constexpr double c_Tol = 1e-9;
double PointDist(const WKSPoint& a, const WKSPoint& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }
const double c_Root2 = std::sqrt(2.0);

OffsetSegment Line(double x0, double y0, double x1, double y1) {
  return {Ends{{x0, y0}, {x1, y1}}, {{NAN, NAN, 0}, {NAN, NAN, 0}}, -1};
}

std::vector<OffsetSegment> Path(const std::vector<WKSPoint>& v) {
  std::vector<OffsetSegment> out;
  for (size_t i = 0; i + 1 < v.size(); ++i) out.push_back(Line(v[i].X, v[i].Y, v[i + 1].X, v[i + 1].Y));
  return out;
}

// The vertices of a chain of pieces: each piece's start, then the last one's end.
std::vector<WKSPoint> Vertices(const std::vector<OffsetPiece>& pieces) {
  std::vector<WKSPoint> out;
  for (const OffsetPiece& p : pieces) out.push_back(KOVA::EndsOf(KOVA::RefOf(p.value)).from);
  if (!pieces.empty()) out.push_back(KOVA::EndsOf(KOVA::RefOf(pieces.back().value)).to);
  return out;
}

void ExpectVertices(const std::vector<WKSPoint>& got, const std::vector<WKSPoint>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].X, want[i].X, 1e-12) << "vertex " << i;
    EXPECT_NEAR(got[i].Y, want[i].Y, 1e-12) << "vertex " << i;
  }
}

class OffsetCurveTest : public ::testing::Test {
 protected:
  KOVA::KernelToleranceScope scope{1e-9 * 2147483645.0};
};

TEST_F(OffsetCurveTest, BevelPointsAndFilletRadiusFollowTheLimit) {
  // The corner at (10,0) of the L to (10,10), one unit to the right: mitre (11,-1) at sqrt 2.
  OffsetCurve bevel(1, c_Tol, OffsetJoin::Bevel, 1.2, false);
  bevel.mitreLength = c_Root2;
  WKSPoint b1, b2;
  bevel.EstimateBevelPoints({10, 0}, {11, -1}, b1, b2);
  const double p = 1.2 / c_Root2, t = (c_Root2 - 1.2) / c_Root2;
  EXPECT_NEAR(b1.X, 10 + p - t, 1e-12);
  EXPECT_NEAR(b1.Y, -1, 1e-12);  // on the first offset line
  EXPECT_NEAR(b2.X, 11, 1e-12);  // on the second
  EXPECT_NEAR(b2.Y, -p + t, 1e-12);

  struct Case {
    double d, limit, mitre, radius;
  } cases[] = {
      {1, 1, c_Root2, 1},        // the limit at |d|: the ordinary round join
      {1, 3, 1, 1},              // a mitre no longer than |d|
      {-2, 2, 10, 2},            // either sign
      {1, 1.2, c_Root2, (c_Root2 - 1.2) / (c_Root2 - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "d " << c.d << " limit " << c.limit << " mitre " << c.mitre);
    OffsetCurve round(c.d, c_Tol, OffsetJoin::Round, c.limit, false);
    round.mitreLength = c.mitre;
    EXPECT_NEAR(round.EstimateFilletRadius(), c.radius, 1e-12);
  }
}

TEST_F(OffsetCurveTest, LinePairsEmitTheFirstPieceUpToTheCorner) {
  struct Case {
    const char* name;
    double d;
    OffsetJoin join;
    double limit;
    OffsetSegment a, b;
    std::vector<WKSPoint> pieces;
    WKSPoint next;
  } cases[] = {
      {"outer mitre", 1, OffsetJoin::Bevel, 10, Line(0, 0, 10, 0), Line(10, 0, 10, 10), {{0, -1}, {11, -1}}, {11, -1}},
      {"inner trim", -1, OffsetJoin::Bevel, 10, Line(0, 0, 10, 0), Line(10, 0, 10, 10), {{0, 1}, {9, 1}}, {9, 1}},
      {"right angle at the limit of the mitre", 1, OffsetJoin::Bevel, c_Root2 - 0.5 * c_Tol, Line(0, 0, 10, 0),
       Line(10, 0, 10, 10), {{0, -1}, {11, -1}}, {11, -1}},
      // Ends that do not meet and lines that do not either: two connecting lines.
      {"gap", 1, OffsetJoin::Bevel, 10, Line(0, 0, 10, 0), Line(15, 5, 25, 5), {{0, -1}, {10, -1}, {15, 4}}, {15, 4}},
      // Ends that do not meet, whose continuations cross near them: joined there.
      {"near miss", -1, OffsetJoin::Bevel, 10, Line(0, 0, 10, 0), Line(10, 0.5, 10, 10), {{0, 1}, {9, 1}}, {9, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OffsetCurve o(c.d, c_Tol, c.join, c.limit, false);
    o.ConstructOffsetLiLi(c.a, c.b, false);
    ExpectVertices(Vertices(o.Pieces()), c.pieces);
    EXPECT_NEAR(o.nextPoint.X, c.next.X, 1e-12);
    EXPECT_NEAR(o.nextPoint.Y, c.next.Y, 1e-12);
  }
}

TEST_F(OffsetCurveTest, StraightPiecesMergeOnlyWithoutAttributesOrClosingState) {
  const OffsetSegment a = Line(0, 0, 5, 0), b = Line(5, 0, 10, 0);
  OffsetCurve merge(1, c_Tol, OffsetJoin::Bevel, 10, false);
  merge.ConstructOffsetLiLi(a, b, false);
  EXPECT_TRUE(merge.Pieces().empty());
  EXPECT_EQ(merge.nextPoint.X, 0);  // the pending piece still starts at the first offset point
  EXPECT_EQ(merge.nextPoint.Y, -1);
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    OffsetCurve kept(1, c_Tol, OffsetJoin::Bevel, 10, mode == 0);
    kept.findingClosedStart = mode == 1;
    kept.closingPair = mode == 2;
    kept.ConstructOffsetLiLi(a, b, false);
    ExpectVertices(Vertices(kept.Pieces()), {{0, -1}, {5, -1}});
  }
}

TEST_F(OffsetCurveTest, AReversalIsCappedAtTheLimit) {
  // Back along itself: the offset pieces do not reverse, the source does.
  const OffsetSegment a = Line(0, 0, 10, 0), b = Line(10, 0, 5, 0);
  OffsetCurve square(1, c_Tol, OffsetJoin::Bevel, 4, false);
  square.ConstructOffsetLiLi(a, b, false);
  ExpectVertices(Vertices(square.Pieces()), {{0, -1}, {14, -1}, {14, 1}});
  OffsetCurve round(1, c_Tol, OffsetJoin::Round, 4, false);
  round.ConstructOffsetLiLi(a, b, false);
  ASSERT_EQ(round.Pieces().size(), 2u);
  ASSERT_EQ(KOVA::KindOf(round.Pieces()[1].value), SegKind::Arc);
  ArcImpl cap = std::get<ArcImpl>(round.Pieces()[1].value);
  EXPECT_TRUE(cap.IsCCW());  // d > 0
  cap.UpdateRadius();
  EXPECT_NEAR(cap.m_center.X, 13, 1e-12);  // the half circle reaches the limit past the vertex
  EXPECT_NEAR(cap.m_radius, 1, 1e-12);
}

TEST_F(OffsetCurveTest, PartsAreWalkedOpenAndClosed) {
  OffsetCurve o(1, c_Tol, OffsetJoin::Bevel, 10, false);
  // An open part: its short first segment passed over, its end offset by the last segment.
  ASSERT_TRUE(o.ConstructOffsetPath(Path({{0, 0}, {0, 1e-12}, {10, 0}, {10, 10}}), false));
  ExpectVertices(Vertices(o.Pieces()), {{0 + 1e-13, -1}, {11, -1}, {11, 10}});
  // A clockwise square: inward by 1, closed on its start.
  ASSERT_TRUE(o.ConstructOffsetPath(Path({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}), true));
  const std::vector<WKSPoint> ring = Vertices(o.Pieces());
  ASSERT_EQ(ring.size(), 5u);
  EXPECT_NEAR(ring.front().X, ring.back().X, 1e-12);
  EXPECT_NEAR(ring.front().Y, ring.back().Y, 1e-12);
  for (const WKSPoint& p : ring) {
    EXPECT_NEAR(std::fabs(p.X - 5), 4, 1e-12);
    EXPECT_NEAR(std::fabs(p.Y - 5), 4, 1e-12);
  }
  EXPECT_TRUE(o.closingPair);  // kept for the later parts of the same offset
  // No segments, or a closed part of short segments only: no start.
  EXPECT_FALSE(o.ConstructOffsetPath({}, false));
  EXPECT_FALSE(o.ConstructOffsetPath(Path({{0, 0}, {1e-12, 0}, {0, 1e-12}, {0, 0}}), true));
  // An open part of short segments only is handled and yields nothing.
  EXPECT_TRUE(o.ConstructOffsetPath(Path({{0, 0}, {1e-12, 0}}), false));
  EXPECT_TRUE(o.Pieces().empty());
}

OffsetSegment ArcSeg(const WKSPoint& c, const WKSPoint& from, const WKSPoint& to, bool ccw) {
  return {ArcImpl(c, from, to, ccw, true), {{NAN, NAN, 0}, {NAN, NAN, 0}}, -1};
}

TEST_F(OffsetCurveTest, ArcsAreOffsetConcentricallyAtTangentsAndCorners) {
  // A quarter circle about (10,5) from (10,0) to (15,5), counter-clockwise, after a line along
  // its tangent or at a corner (a right turn of 26.6 degrees), then north.
  const OffsetSegment arc = ArcSeg({10, 5}, {10, 0}, {15, 5}, true);
  const std::vector<OffsetSegment> tangent = {Line(0, 0, 10, 0), arc, Line(15, 5, 15, 15)};
  const std::vector<OffsetSegment> corner = {Line(0, -5, 10, 0), arc, Line(15, 5, 15, 15)};
  struct Case {
    const char* name;
    const std::vector<OffsetSegment>* part;
    double d, radius;
  } cases[] = {
      {"tangent on both sides", &tangent, 1, 6},
      {"tangent, shrinking", &tangent, -4.5, 0.5},
      {"a corner before it, trimmed inside", &corner, 1, 6},
      {"a corner before it, mitred outside", &corner, -1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OffsetCurve o(c.d, c_Tol, OffsetJoin::Bevel, 10 * std::fabs(c.d), false);
    ASSERT_TRUE(o.ConstructOffsetPath(*c.part, false));
    ASSERT_EQ(o.Pieces().size(), 3u);
    ASSERT_EQ(KOVA::KindOf(o.Pieces()[1].value), SegKind::Arc);
    ArcImpl got = std::get<ArcImpl>(o.Pieces()[1].value);
    got.UpdateRadius();
    EXPECT_NEAR(got.m_radius, c.radius, 1e-9);
    EXPECT_NEAR(got.m_center.X, 10, 1e-9);
    EXPECT_NEAR(got.m_center.Y, 5, 1e-9);
    // The line before it ends on the offset circle, at the distance from the source line.
    const Ends first = KOVA::EndsOf(KOVA::RefOf(o.Pieces()[0].value));
    EXPECT_NEAR(PointDist(first.to, {10, 5}), c.radius, 1e-9);
    EXPECT_NEAR(PointDist(first.to, got.m_from), 0, 1e-9);
  }
}

TEST_F(OffsetCurveTest, ACollapsingArcIsRefusedOnTheFirstAttemptAndBridgedOnTheRetry) {
  // A clockwise quarter circle of radius 2 about (0,0) from (0,2) to (2,0), with lines into and
  // out of it; offset by 3 to the right (inwards): its offset radius is -1.
  const OffsetSegment arc = ArcSeg({0, 0}, {0, 2}, {2, 0}, false);
  const OffsetSegment in = Line(-10, 2, 0, 2), out = Line(2, 0, 2, -10);
  struct Case {
    const char* name;
    int pair;  // 0 arc-line, 1 line-arc, 2 arc-arc with the arc first, 3 with the arc second
    bool first, answer;
    size_t pieces;
  } cases[] = {
      {"arc, line, first attempt", 0, true, false, 0},
      {"arc, line, retry: a line to the line's offset", 0, false, true, 1},
      {"line, arc, first attempt", 1, true, false, 0},
      {"line, arc, retry: the line, then to the apex", 1, false, true, 2},
      {"arc first of two, first attempt: passed over", 2, true, true, 0},
      {"arc first of two, retry: a round about its end", 2, false, true, 1},
      {"arc second of two, first attempt", 3, true, false, 0},
      {"arc second of two, retry: the first, then about its start to the apex", 3, false, true, 2},
  };
  const OffsetSegment other = ArcSeg({7, 0}, {2, 0}, {7, -5}, true);  // counter-clockwise, radius 5
  const OffsetSegment before = ArcSeg({-5, 2}, {-10, 2}, {0, 2}, false);  // clockwise, radius 5
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OffsetCurve o(3, c_Tol, OffsetJoin::Bevel, 30, false);
    o.firstAttempt = c.first;
    // Into a pair of arcs the pending piece starts where the arcs' own offsets put it.
    o.currentPoint = c.pair >= 2 ? WKSPoint{NAN, NAN} : WKSPoint{-10, 5};
    o.nextPoint = {-10, 5};
    bool answer = false;
    switch (c.pair) {
      case 0: answer = o.ConstructOffsetArcLi(arc, out); break;
      case 1: answer = o.ConstructOffsetLiArc(in, arc); break;
      case 2: answer = o.ConstructOffsetArcArc(arc, other); break;
      default: answer = o.ConstructOffsetArcArc(before, arc); break;
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(o.Pieces().size(), c.pieces);
    for (const OffsetPiece& p : o.Pieces()) {
      const Ends e = KOVA::EndsOf(KOVA::RefOf(p.value));
      EXPECT_TRUE(std::isfinite(e.from.X) && std::isfinite(e.from.Y) && std::isfinite(e.to.X) && std::isfinite(e.to.Y));
    }
    if (c.first && !answer) {
      EXPECT_EQ(o.nextPoint.X, -10);  // left as it was
      EXPECT_EQ(o.nextPoint.Y, 5);
    }
    if (!c.first && (c.pair == 1 || c.pair == 3)) {
      // The apex: 3 from both ends of the arc, across its chord from the center.
      EXPECT_NEAR(PointDist(o.nextPoint, {0, 2}), 3, 1e-9);
      EXPECT_NEAR(PointDist(o.nextPoint, {2, 0}), 3, 1e-9);
      EXPECT_LT(o.nextPoint.X + o.nextPoint.Y, 0);
    }
  }
  // Within the tolerance of a collapse the half chord may exceed the distance: the apex is then
  // the chord's midpoint, never a point that is not a number.
  OffsetCurve o(2 - 1e-12, c_Tol, OffsetJoin::Bevel, 20, false);
  const WKSPoint apex = o.CollapsedApex(ArcImpl({0, 0}, {0, 2}, {0, -2}, false, true));
  EXPECT_EQ(apex.X, 0);
  EXPECT_EQ(apex.Y, 0);
}

// The bevels of the pairs with an arc where the offset circle misses the bevel line (a small
// circle well past it): the bevel line ends at its own bevel point.
TEST_F(OffsetCurveTest, ABevelLineThatAnOffsetCircleMissesEndsAtItsBevelPoint) {
  // The vertex (0,-5), the mitre (0,1) on the unit circle, the limit 3: the bevel line is y = -2.
  const WKSPoint V{0, -5}, X{0, 1};
  const ArcImpl unit({0, 0}, {1, 0}, {0, 1}, true, true);
  OffsetCurve probe(1, c_Tol, OffsetJoin::Bevel, 3, false);
  probe.mitreLength = 6;
  WKSPoint b1, b2;
  probe.EstimateBevelPoints(V, X, b1, b2);
  const OffsetSegment s1 = Line(0, 0, 1, 0), s2 = Line(1, 0, 2, 0);
  for (int builder = 0; builder < 3; ++builder) {
    SCOPED_TRACE(builder);
    OffsetCurve o(1, c_Tol, OffsetJoin::Bevel, 3, false);
    o.mitreLength = 6;
    o.currentPoint = {1, 0};
    if (builder == 0) o.ConstructBevelledArcLi(unit, V, X, s1, s2);
    if (builder == 1) o.ConstructBevelledLiArc(V, X, unit, s1, s2);
    if (builder == 2) o.ConstructBevelledArcArc(unit, unit, V, X, s1, s2);
    const std::vector<WKSPoint> v = Vertices(o.Pieces());
    ASSERT_GE(v.size(), 3u);
    EXPECT_EQ(v.front().X, 1);
    EXPECT_EQ(v.front().Y, 0);
    // The last piece is the bevel line from b1 to b2.
    EXPECT_NEAR(v[v.size() - 2].X, b1.X, 1e-12);
    EXPECT_NEAR(v[v.size() - 2].Y, b1.Y, 1e-12);
    EXPECT_NEAR(v.back().X, b2.X, 1e-12);
    EXPECT_NEAR(v.back().Y, b2.Y, 1e-12);
    EXPECT_NEAR(o.nextPoint.X, b2.X, 1e-12);
    EXPECT_NEAR(o.nextPoint.Y, b2.Y, 1e-12);
    EXPECT_NEAR(b1.Y, -2, 1e-12);
  }
}

TEST_F(OffsetCurveTest, ACircleIsOffsetConcentricallyUnlessItsRadiusBecomesZero) {
  ArcImpl cw({0, 0}, {0, 5}, {0, 5}, false, false);
  cw.ConstructCircle({0, 0}, {0, 5}, false);
  const OffsetSegment circle{cw, {{NAN, NAN, 0}, {NAN, NAN, 0}}, -1};
  OffsetCurve in(2, c_Tol, OffsetJoin::Bevel, 20, false);
  ASSERT_TRUE(in.ConstructOffsetPath({circle}, true));
  ASSERT_EQ(in.Pieces().size(), 1u);
  ArcImpl got = std::get<ArcImpl>(in.Pieces()[0].value);
  got.UpdateRadius();
  EXPECT_NEAR(got.m_radius, 3, 1e-12);
  OffsetCurve through(5, c_Tol, OffsetJoin::Bevel, 50, false);
  EXPECT_FALSE(through.ConstructOffsetPath({circle}, true));
}

}  // namespace
}  // namespace vxtest::engine
