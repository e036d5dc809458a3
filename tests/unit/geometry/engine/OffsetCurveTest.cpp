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

TEST_F(OffsetCurveTest, OnlyArcsMetAlongATangentAreOffsetExactly) {
  // A quarter circle about (10,5) from (10,0) to (15,5), counter-clockwise.
  const ArcImpl quarter({10, 5}, {10, 0}, {15, 5}, true, true);
  const OffsetSegment arc{quarter, {{NAN, NAN, 0}, {NAN, NAN, 0}}, -1};
  const std::vector<OffsetSegment> tangent = {Line(0, 0, 10, 0), arc, Line(15, 5, 15, 15)};
  const std::vector<OffsetSegment> corner = {Line(0, 0, 10, -5), arc, Line(15, 5, 15, 15)};
  struct Case {
    const char* name;
    const std::vector<OffsetSegment>* part;
    double d;
    bool exact;
  } cases[] = {
      {"tangent on both sides", &tangent, 1, true},
      {"tangent, shrinking", &tangent, -4.5, true},
      {"offset through the center", &tangent, -5, false},
      {"a corner before it", &corner, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KOVA::g_OffsetArcExactly(*c.part, 1, false, c.d, c_Tol), c.exact);
  }
  // An open part's arc at its start needs no tangent there.
  const std::vector<OffsetSegment> first = {arc, Line(15, 5, 15, 15)};
  EXPECT_TRUE(KOVA::g_OffsetArcExactly(first, 0, false, 1, c_Tol));
  EXPECT_FALSE(KOVA::g_OffsetArcExactly(first, 1, false, 1, c_Tol));  // a line
  // Walked exactly, the arc keeps its center at the offset radius.
  OffsetCurve o(1, c_Tol, OffsetJoin::Bevel, 10, false);
  ASSERT_TRUE(o.ConstructOffsetPath(tangent, false));
  ASSERT_EQ(o.Pieces().size(), 3u);
  ArcImpl got = std::get<ArcImpl>(o.Pieces()[1].value);
  got.UpdateRadius();
  EXPECT_NEAR(got.m_radius, 6, 1e-12);
  EXPECT_NEAR(got.m_center.X, 10, 1e-12);
  EXPECT_NEAR(got.m_center.Y, 5, 1e-12);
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
