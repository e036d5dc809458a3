#include <gtest/gtest.h>

#include <cmath>

#include "KernelFixture.h"
#include "kernel/ArcImpl.h"

using namespace KOVA;
using vxtest::kernel::KernelTest;

namespace {

class ArcOrderingTest : public KernelTest {};

WKSPoint At(double x, double y, double s) { return {x * s, y * s}; }

// The arc about center c from one end to the other, all coordinates scaled by s.
ArcImpl Arc(WKSPoint c, WKSPoint from, WKSPoint to, bool ccw, bool minor, double s = 1) {
  return ArcImpl(At(c.X, c.Y, s), At(from.X, from.Y, s), At(to.X, to.Y, s), ccw, minor);
}

ArcImpl Line(WKSPoint from, WKSPoint to) {
  ArcImpl line;
  line.ConstructEndPointsCentralAngle(from, to, true, 0);
  return line;
}

constexpr LONG kStraightRight = TurnStraight | TurnRight;  // 9
constexpr LONG kStraightLeft = TurnStraight | TurnLeft;    // 5
constexpr LONG kBackRight = TurnBack | TurnRight;          // 10
constexpr LONG kBackLeft = TurnBack | TurnLeft;            // 6

}  // namespace

TEST_F(ArcOrderingTest, ArcAgainstASegment) {
  struct Case {
    const char* name;
    WKSPoint a, b;
    SegmentOrderEnum order;
    bool touch;
  } cases[] = {
      {"below the top", {-2, -1}, {2, -1}, SegmentAbove, false},
      {"above the top", {-2, 2}, {2, 2}, SegmentBelow, false},
      // Touching the top: the ends decide, the to point (-1, 0) lies right of a -> b.
      {"touching the top", {-2, 1}, {2, 1}, SegmentBelow, true},
      // The to point on the segment, the center's foot beyond it: no order.
      {"meeting at the to point", {-1, 0}, {-3, -1}, SegmentUndecided, false},
      // Vertical: only the ends decide; the to point lies left of the upward segment.
      {"vertical", {2, -1}, {2, 1}, SegmentAbove, false},
  };
  for (double s : {1.0, 1e9, 1e-9}) {
    SetTolerance(1e-12 * s);  // the sweep compares with a tolerance in force
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << k.name << ", radius " << s);
      // The counter-clockwise upper half circle from (1, 0) to (-1, 0).
      ArcImpl half = Arc({0, 0}, {1, 0}, {-1, 0}, true, true, s);
      bool touch = !k.touch;
      EXPECT_EQ(half.CompareYMonotonicSegments(At(k.a.X, k.a.Y, s), At(k.b.X, k.b.Y, s), &touch), k.order);
      EXPECT_EQ(touch, k.touch);
    }
  }
  // At the tolerance's edge the extreme point touches or clears the segment.
  SetTolerance(1e-6);
  ArcImpl half = Arc({0, 0}, {1, 0}, {-1, 0}, true, true);
  bool touch = false;
  EXPECT_EQ(half.CompareYMonotonicSegments({-2, 1 + 5e-7}, {2, 1 + 5e-7}, &touch), SegmentBelow);
  EXPECT_TRUE(touch);
  EXPECT_EQ(half.CompareYMonotonicSegments({-2, 1 + 2e-6}, {2, 1 + 2e-6}, &touch), SegmentBelow);
  EXPECT_FALSE(touch);
  EXPECT_EQ(half.CompareYMonotonicSegments({-2, 1 - 2e-6}, {2, 1 - 2e-6}, nullptr), SegmentAbove);
  // A line arc is compared as a line.
  ArcImpl line = Line({0, 0}, {2, 0});
  EXPECT_EQ(line.CompareYMonotonicSegments({0, 1}, {2, 1}, nullptr),
            Vector2D::CompareYMonotonicSegments({0, 0}, {2, 0}, {0, 1}, {2, 1}, nullptr));
}

TEST_F(ArcOrderingTest, ArcAgainstAnArc) {
  struct Case {
    const char* name;
    ArcImpl first, second;
    SegmentOrderEnum order;
  } cases[] = {
      // One center, opposite turns: the counter-clockwise one is the lower.
      {"concentric, this counter-clockwise", Arc({0, 0}, {-1, 0}, {1, 0}, true, true),
       Arc({0, 0}, {-2, 0}, {2, 0}, false, true), SegmentBelow},
      {"concentric, this clockwise", Arc({0, 0}, {-2, 0}, {2, 0}, false, true), Arc({0, 0}, {-1, 0}, {1, 0}, true, true),
       SegmentAbove},
      // One center, both clockwise caps: the smaller lies under the larger.
      {"concentric caps", Arc({0, 0}, {-1, 0}, {1, 0}, false, true), Arc({0, 0}, {-2, 0}, {2, 0}, false, true),
       SegmentBelow},
      {"one circle", Arc({0, 0}, {-1, 0}, {0, 1}, false, true), Arc({0, 0}, {0, 1}, {1, 0}, false, true),
       SegmentUndecided},
      // Two caps side by side, the second higher: their nearest points on the line of centers
      // decide.
      {"caps apart", Arc({0, 0}, {-1, 0}, {1, 0}, false, true), Arc({3, 3}, {2, 3}, {4, 3}, false, true),
       SegmentBelow},
  };
  for (Case& k : cases) {
    SCOPED_TRACE(k.name);
    bool touch = true;
    EXPECT_EQ(k.first.CompareYMonotonicSegments(k.second, &touch), k.order);
    EXPECT_FALSE(touch);
  }
  // A line arc on either side is compared as a segment, the answer mirrored when it is this.
  ArcImpl half = Arc({0, 0}, {1, 0}, {-1, 0}, true, true);
  ArcImpl below = Line({-2, -1}, {2, -1});
  EXPECT_EQ(half.CompareYMonotonicSegments(below, nullptr), SegmentAbove);
  EXPECT_EQ(below.CompareYMonotonicSegments(half, nullptr), SegmentBelow);
}

TEST_F(ArcOrderingTest, TurnsBetweenAnArcAndALine) {
  // The counter-clockwise quarter from (1, 0) to (0, 1) leaves (0, 1) heading -X and enters
  // (1, 0) heading +Y; the clockwise quarter from (0, 1) to (1, 0) the reverse.
  struct Case {
    const char* name;
    bool ccw, arcFirst;
    WKSPoint a, b;
    LONG turn;
  } cases[] = {
      {"on along the end tangent", true, true, {0, 1}, {-2, 1}, kStraightRight},
      {"back along the end tangent", true, true, {0, 1}, {2, 1}, kBackRight},
      {"left after", true, true, {0, 1}, {-1, 0}, TurnLeft},
      {"right after", true, true, {0, 1}, {-1, 2}, TurnRight},
      {"on after a clockwise arc", false, true, {1, 0}, {1, -2}, kStraightLeft},
      {"back after a clockwise arc", false, true, {1, 0}, {1, 2}, kBackLeft},
      {"into a counter-clockwise arc", true, false, {1, -2}, {1, 0}, kStraightLeft},
      {"into a clockwise arc", false, false, {-2, 1}, {0, 1}, kStraightRight},
      {"back into a counter-clockwise arc", true, false, {1, 2}, {1, 0}, kBackRight},
      {"back into a clockwise arc", false, false, {2, 1}, {0, 1}, kBackLeft},
      {"left into", true, false, {0, 0}, {1, 0}, TurnLeft},
      // Ends apart: the junction lies on the circle continued, or the line is moved to it.
      {"junction on the circle after the to end", true, true, {-1, 0}, {-1, -1}, kStraightRight},
      {"junction on the circle before the from end", true, false, {2, -1}, {1, -1}, kBackRight},
      {"no junction: moved", true, true, {5, 5}, {6, 5}, kBackRight},
      // The line continued meets the circle at both ends of the arc: the junction is the to
      // end, not the from end.
      {"junction at the to end of two", true, true, {-1, 2}, {-2, 3}, TurnRight},
  };
  for (double s : {1.0, 1e9, 1e-9}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << k.name << ", radius " << s);
      ArcImpl arc = k.ccw ? Arc({0, 0}, {1, 0}, {0, 1}, true, true, s) : Arc({0, 0}, {0, 1}, {1, 0}, false, true, s);
      EXPECT_EQ(arc.ReturnTurnDirection(At(k.a.X, k.a.Y, s), At(k.b.X, k.b.Y, s), k.arcFirst), k.turn);
    }
  }
}

TEST_F(ArcOrderingTest, TangentTurnsAtTheToleranceEdge) {
  SetTolerance(1e-6);
  ArcImpl arc = Arc({0, 0}, {1, 0}, {0, 1}, true, true);
  EXPECT_EQ(arc.ReturnTurnDirection({0, 1}, {-1, 1 + 5e-7}, true), kStraightRight);
  EXPECT_EQ(arc.ReturnTurnDirection({0, 1}, {-1, 1 + 3e-6}, true), TurnRight);
  EXPECT_EQ(arc.ReturnTurnDirection({0, 1}, {-1, 1 - 3e-6}, true), TurnLeft);
  EXPECT_EQ(arc.ReturnTurnDirection({1 + 5e-7, -1}, {1, 0}, false), kStraightLeft);
  // An arc far smaller than the tolerance still shows a right-angle turn into a long line.
  ArcImpl tiny = Arc({0, 0}, {1, 0}, {0, 1}, true, true, 1e-9);
  EXPECT_EQ(tiny.ReturnTurnDirection({0, 1e-9}, {0, 1}, true), TurnRight);
  EXPECT_EQ(m_globals->xyTolerance, 1e-6);

  ArcImpl empty;
  EXPECT_EQ(empty.ReturnTurnDirection({0, 0}, {1, 0}, true), 0);
}

TEST_F(ArcOrderingTest, TurnsBetweenTwoArcs) {
  struct Case {
    const char* name;
    ArcImpl first, second;
    LONG turn;
  } cases[] = {
      {"one circle, on", Arc({0, 0}, {1, 0}, {0, 1}, true, true), Arc({0, 0}, {0, 1}, {-1, 0}, true, true),
       TurnStraight},
      {"one circle, back", Arc({0, 0}, {1, 0}, {0, 1}, true, true), Arc({0, 0}, {0, 1}, {1, 0}, false, true),
       TurnBack},
      // Circles touching from outside at the junction, the second going on.
      {"outside, after counter-clockwise", Arc({0, 0}, {1, 0}, {0, 1}, true, true),
       Arc({0, 2}, {0, 1}, {-1, 2}, false, true), kStraightRight},
      {"outside, after clockwise", Arc({0, 0}, {-1, 0}, {0, 1}, false, true), Arc({0, 2}, {0, 1}, {1, 2}, true, true),
       kStraightLeft},
      {"outside, back", Arc({0, 0}, {1, 0}, {0, 1}, true, true), Arc({0, 2}, {0, 1}, {1, 2}, true, true), kBackRight},
      // One circle inside the other: the larger bends less.
      {"into a larger circle", Arc({0, 0}, {1, 0}, {0, 1}, true, true), Arc({0, -1}, {0, 1}, {-2, -1}, true, true),
       kStraightRight},
      {"into a smaller circle", Arc({0, 0}, {1, 0}, {0, 1}, true, true),
       Arc({0, 0.5}, {0, 1}, {-0.5, 0.5}, true, true), kStraightLeft},
      {"a corner", Arc({0, 0}, {1, 0}, {0, 1}, true, true), Arc({1, 1}, {0, 1}, {1, 0}, true, true), TurnLeft},
      // Ends apart: the junction where the circles continued meet, at or after the first's end.
      {"junction on touching circles", Arc({0, 0}, {1, 0}, {0, 1}, true, true),
       Arc({0, 2}, {-1, 2}, {0, 3}, false, true), kStraightRight},
      {"junction of crossing circles", Arc({0, 0}, {1, 0}, {0, 1}, true, true),
       Arc({1, 1}, {2, 1}, {1, 2}, true, true), TurnLeft},
      {"apart on one circle", Arc({0, 0}, {1, 0}, {0, 1}, true, true), Arc({0, 0}, {-1, 0}, {0, -1}, true, true),
       TurnStraight},
      {"apart on one circle, back", Arc({0, 0}, {1, 0}, {0, 1}, true, true),
       Arc({0, 0}, {0, -1}, {-1, 0}, false, true), TurnBack},
      // Apart, on circles that never meet: the second is moved to the junction.
      {"moved", Arc({0, 0}, {1, 0}, {0, 1}, true, true), Arc({5, 5}, {5, 6}, {4, 5}, true, true), TurnStraight},
      // A line arc on either side is the line's turn.
      {"line then arc", Line({1, 1}, {0, 1}), Arc({0, 0}, {0, 1}, {-1, 0}, true, true), kStraightLeft},
      {"arc then line", Arc({0, 0}, {1, 0}, {0, 1}, true, true), Line({0, 1}, {-1, 1}), kStraightRight},
      {"empty", ArcImpl(), Arc({0, 0}, {1, 0}, {0, 1}, true, true), 0},
  };
  for (Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.first.ReturnTurnDirection(k.second), k.turn);
    EXPECT_TRUE(std::isnan(m_globals->xyTolerance));
  }
  // Two unit circles overlapping by d: the second, started at a crossing, runs nearly back
  // along the first. Within 1e-5 of the distance of the centers that is a cusp, beyond it a
  // sharp left turn.
  for (double d : {1e-6, 1e-3}) {
    const double y = 1 - d / 2;
    const WKSPoint j{-std::sqrt(1 - y * y), y};
    ArcImpl first({0, 0}, {1, 0}, j, true, true);
    ArcImpl second({0, 2 - d}, j, {0, 2 - d - 1}, true, true);
    ASSERT_TRUE(ArcImpl::SamePoint(first.m_to, second.m_from));
    EXPECT_EQ(first.ReturnTurnDirection(second), d < 1e-5 ? TurnBack : TurnLeft) << d;
  }
  // The same turns at radius 1e9 and 1e-9.
  for (double s : {1e9, 1e-9}) {
    SCOPED_TRACE(s);
    ArcImpl first = Arc({0, 0}, {1, 0}, {0, 1}, true, true, s);
    ArcImpl outside = Arc({0, 2}, {0, 1}, {-1, 2}, false, true, s);
    EXPECT_EQ(first.ReturnTurnDirection(outside), kStraightRight);
    ArcImpl corner = Arc({1, 1}, {0, 1}, {1, 0}, true, true, s);
    EXPECT_EQ(first.ReturnTurnDirection(corner), TurnLeft);
    ArcImpl same = Arc({0, 0}, {0, 1}, {-1, 0}, true, true, s);
    EXPECT_EQ(first.ReturnTurnDirection(same), TurnStraight);
  }
}
