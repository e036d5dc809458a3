// Chord-length tangents read and set at both ends, their marks, and the curve built from two
// tangent lines.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "framework/ResultCodes.h"
#include "geometry/segments/BezierCurve.h"
#include "Held.h"

using KOVA::BezierCurve;
using KOVA::BezierCurveImpl;
using vxtest::HeldLine;
using vxtest::HeldPoint;

namespace {

// Sets and reads the tangent at each end of a curve and compares the vectors, the inner control
// points and the mark bits with values worked out by hand. The unit is c, a third of the distance
// between the end points: a query divides the step from an end to its inner control point by c,
// and a setter multiplies by c to place that point. At the to end the vector therefore points back
// into the curve. The last tests build a whole curve from two lines instead. This mask picks the
// two mark bits out of the other flags.
constexpr ULONG c_Marks = BezierCurveImpl::FlagChordTangentFrom | BezierCurveImpl::FlagChordTangentTo;

struct HeldBezier {
  BezierCurve* curve;
  HeldBezier() : curve(new BezierCurve(static_cast<ISpatialReference*>(nullptr))) {}
  explicit HeldBezier(std::initializer_list<WKSPoint> points) : HeldBezier() {
    curve->Value().PutCoords(static_cast<LONG>(points.size()), points.begin());
  }
  HeldBezier(const HeldBezier&) = delete;
  HeldBezier& operator=(const HeldBezier&) = delete;
  ~HeldBezier() { curve->Release(); }
  BezierCurve* operator->() const { return curve; }
  // Returns a reference into the curve itself, so a value needed after a later change must be
  // copied first.
  const WKSPoint& P(int i) const { return curve->Value().m_controlPoints[i]; }
};

WKSPoint Coords(IPoint* p) {
  WKSPoint c{};
  p->QueryCoords(&c.X, &c.Y);
  return c;
}

// Goes by the return code alone: S_OK stands for an empty point. The flag only gives the call
// somewhere to write.
bool IsEmpty(IPoint* p) {
  VARIANT_BOOL e = VARIANT_FALSE;
  return p->get_IsEmpty(&e) == S_OK;
}

TEST(BezierTangents, QueriesInChordUnits) {
  struct Case {
    WKSPoint p[4];
    WKSPoint from, to;
  };
  const Case cases[] = {
      {{{0, 0}, {1, 1}, {2, 1}, {3, 0}}, {1, 1}, {-1, 1}},
      // c = 10 / 3: the vectors shrink with the chord
      {{{0, 0}, {2, 4}, {8, 6}, {6, 8}}, {0.6, 1.2}, {0.6, -0.6}},
  };
  // In the second case the chord is (6, 8), length 10, so c is 10 / 3. The from vector is (2, 4) /
  // c = (0.6, 1.2) and the to vector is ((8, 6) - (6, 8)) / c = (0.6, -0.6). The division is not
  // exact in binary, hence the small tolerance.
  for (const Case& k : cases) {
    HeldBezier c({k.p[0], k.p[1], k.p[2], k.p[3]});
    HeldPoint t;
    // Starts as true, so the false expected below must come from the query.
    VARIANT_BOOL mark = VARIANT_TRUE;
    ASSERT_EQ(c->QueryChordLengthTangentAtFrom(t.i(), &mark), S_OK);
    EXPECT_NEAR(Coords(t.i()).X, k.from.X, 1e-14);
    EXPECT_NEAR(Coords(t.i()).Y, k.from.Y, 1e-14);
    EXPECT_EQ(mark, VARIANT_FALSE);
    ASSERT_EQ(c->QueryChordLengthTangentAtTo(t.i(), &mark), S_OK);
    EXPECT_NEAR(Coords(t.i()).X, k.to.X, 1e-14);
    EXPECT_NEAR(Coords(t.i()).Y, k.to.Y, 1e-14);
    // No end attributes: the point is aware of none.
    IZAware* z = nullptr;
    // QueryInterface adds a reference, which is released before the check so that a failed
    // expectation cannot leak it.
    ASSERT_EQ(t.i()->QueryInterface(IID_IZAware, reinterpret_cast<void**>(&z)), S_OK);
    VARIANT_BOOL aware = VARIANT_TRUE;
    z->get_ZAware(&aware);
    z->Release();
    EXPECT_EQ(aware, VARIANT_FALSE);
  }
}

// With both ends at (1, 1) the chord has no length and there is no unit to divide by, so the query
// succeeds but hands back an empty point. The mark does not depend on the chord: it can still be
// set, and is still reported.
TEST(BezierTangents, ClosedCurveLeavesTheTangentEmptyAndEmptyCurveWritesNothing) {
  HeldBezier closed({{1, 1}, {3, 2}, {2, 4}, {1, 1}});
  ASSERT_TRUE(closed->Value().IsClosed());
  HeldPoint u(5, 5);
  ASSERT_EQ(closed->SetChordLengthTangentAtTo(u.i(), VARIANT_TRUE), S_OK);
  HeldPoint t(9, 9);
  VARIANT_BOOL mark = VARIANT_FALSE;
  EXPECT_EQ(closed->QueryChordLengthTangentAtFrom(t.i(), &mark), S_OK);
  EXPECT_TRUE(IsEmpty(t.i()));
  EXPECT_EQ(mark, VARIANT_FALSE);
  EXPECT_EQ(closed->QueryChordLengthTangentAtTo(t.i(), &mark), S_OK);
  EXPECT_TRUE(IsEmpty(t.i()));
  EXPECT_EQ(mark, VARIANT_TRUE);

  HeldBezier empty;
  HeldPoint kept(9, 9);
  // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so finding it afterwards shows that neither query
  // wrote a mark.
  mark = 7;
  EXPECT_EQ(empty->QueryChordLengthTangentAtFrom(kept.i(), &mark), S_OK);
  EXPECT_EQ(empty->QueryChordLengthTangentAtTo(kept.i(), &mark), S_OK);
  EXPECT_EQ(mark, 7);
  EXPECT_EQ(Coords(kept.i()).X, 9);
}

// Runs each vector through both ends, since each end has its own setter and query and moves a
// different inner point.
TEST(BezierTangents, SetThenQueryGivesTheVectorBack) {
  const WKSPoint vectors[] = {{1, 1}, {-0.5, 2}, {0.25, -3}};
  for (bool atFrom : {true, false}) {
    for (const WKSPoint& v : vectors) {
      HeldBezier c({{0, 0}, {1, 2}, {5, 2}, {6, 0}});
      HeldPoint t(v.X, v.Y);
      ASSERT_EQ(atFrom ? c->SetChordLengthTangentAtFrom(t.i(), VARIANT_TRUE)
                       : c->SetChordLengthTangentAtTo(t.i(), VARIANT_TRUE),
                S_OK);
      // c = 2: the inner point is the end plus twice the vector
      const WKSPoint& moved = c.P(atFrom ? 1 : 2);
      const WKSPoint end = atFrom ? WKSPoint{0, 0} : WKSPoint{6, 0};
      // For (0.25, -3) at the to end this gives 6 + 0.5 = 6.5 and 0 - 6 = -6.
      EXPECT_DOUBLE_EQ(moved.X, end.X + 2 * v.X);
      EXPECT_DOUBLE_EQ(moved.Y, end.Y + 2 * v.Y);
      HeldPoint back;
      VARIANT_BOOL mark = VARIANT_FALSE;
      ASSERT_EQ(atFrom ? c->QueryChordLengthTangentAtFrom(back.i(), &mark)
                       : c->QueryChordLengthTangentAtTo(back.i(), &mark),
                S_OK);
      EXPECT_DOUBLE_EQ(Coords(back.i()).X, v.X);
      EXPECT_DOUBLE_EQ(Coords(back.i()).Y, v.Y);
      EXPECT_EQ(mark, VARIANT_TRUE);
    }
  }
}

// The two marks exclude each other: marking the to end takes the mark off the from end. Setting a
// tangent with the mark false then leaves neither.
TEST(BezierTangents, MarksFollowTheLastSetting) {
  HeldBezier c({{0, 0}, {1, 2}, {5, 2}, {6, 0}});
  HeldPoint t(1, 1), u(-1, 1);
  ASSERT_EQ(c->SetChordLengthTangentAtFrom(t.i(), VARIANT_TRUE), S_OK);
  EXPECT_EQ(c->Value().m_flags & c_Marks, BezierCurveImpl::FlagChordTangentFrom);
  ASSERT_EQ(c->SetChordLengthTangentAtTo(u.i(), VARIANT_TRUE), S_OK);
  EXPECT_EQ(c->Value().m_flags & c_Marks, BezierCurveImpl::FlagChordTangentTo);
  ASSERT_EQ(c->SetChordLengthTangentAtTo(u.i(), VARIANT_FALSE), S_OK);
  EXPECT_EQ(c->Value().m_flags & c_Marks, 0u);
}

TEST(BezierTangents, NullOrEmptyTangentClearsTheMarkOnly) {
  for (bool null : {true, false}) {
    HeldBezier c({{0, 0}, {1, 2}, {5, 2}, {6, 0}});
    HeldPoint t(1, 1), empty;
    ASSERT_EQ(c->SetChordLengthTangentAtFrom(t.i(), VARIANT_TRUE), S_OK);
    // A copy, not a reference, because P gives access to the live control point and the comparison
    // below would otherwise hold by itself.
    const WKSPoint p1 = c.P(1);
    // The mark is asked for, yet without a usable vector the call answers S_FALSE, drops the
    // earlier mark and keeps the inner point where the first call put it.
    EXPECT_EQ(c->SetChordLengthTangentAtFrom(null ? nullptr : empty.i(), VARIANT_TRUE), S_FALSE);
    EXPECT_EQ(c->Value().m_flags & c_Marks, 0u);
    EXPECT_EQ(c.P(1).X, p1.X);
    EXPECT_EQ(c.P(1).Y, p1.Y);
  }
}

TEST(BezierTangents, SettersRefuseWhatTheyCannotMeasure) {
  // An empty curve has no chord to measure by. Both setters must fail without giving it points or
  // marks.
  HeldBezier empty;
  HeldPoint t(1, 1);
  EXPECT_EQ(empty->SetChordLengthTangentAtFrom(t.i(), VARIANT_TRUE), VX_E_EMPTY);
  EXPECT_EQ(empty->SetChordLengthTangentAtTo(t.i(), VARIANT_TRUE), VX_E_EMPTY);
  EXPECT_TRUE(empty->Value().IsEmpty());
  EXPECT_EQ(empty->Value().m_flags & c_Marks, 0u);

  HeldBezier c({{0, 0}, {1, 2}, {5, 2}, {6, 0}});
  // One infinite coordinate is enough for refusal, and the inner point at the to end must stay at
  // x = 5.
  HeldPoint inf(std::numeric_limits<double>::infinity(), 1);
  EXPECT_EQ(c->SetChordLengthTangentAtTo(inf.i(), VARIANT_TRUE), VX_E_BAD_VALUE);
  EXPECT_EQ(c.P(2).X, 5);
}

TEST(BezierTangents, ConstructFromTangentLines) {
  // The curve leaves the start of the first line and arrives at the end of the second. Each inner
  // point lies a third of the way along its line from that end: (0, 0) + (3, 0) / 3 = (1, 0), and
  // (9, 0) + (0, 3) / 3 = (9, 1).
  HeldLine from(0, 0, 3, 0), to(9, 3, 9, 0);
  HeldBezier c;
  ASSERT_EQ(c->ConstructTangentsAtEndpoints(from.line, to.line), S_OK);
  const WKSPoint expected[4] = {{0, 0}, {1, 0}, {9, 1}, {9, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(c.P(i).X, expected[i].X);
    EXPECT_DOUBLE_EQ(c.P(i).Y, expected[i].Y);
  }
  EXPECT_FALSE(c->Value().IsEmpty());
  EXPECT_EQ(c->Value().m_flags & c_Marks, 0u);
  EXPECT_EQ(c->ConstructTangentsAtEndpoints(nullptr, to.line), E_POINTER);
  EXPECT_EQ(c->ConstructTangentsAtEndpoints(from.line, nullptr), E_POINTER);
  HeldLine empty;
  EXPECT_EQ(c->ConstructTangentsAtEndpoints(from.line, empty.line), VX_E_BAD_VALUE);
  // Still the value from the first construction, so the refused calls did not move this point.
  EXPECT_DOUBLE_EQ(c.P(2).Y, 1);
}

TEST(BezierTangents, ConstructTakesTheEndAttributesOfTheLines) {
  HeldLine from(0, 0, 3, 0), to(9, 3, 9, 0);
  from->put_VertexAttributeAware(kovaAttrZ, VARIANT_TRUE);
  to->put_VertexAttributeAware(kovaAttrZ, VARIANT_TRUE);
  // Four different values show which ends are used: 4 from the start of the first line and 7 from
  // the end of the second. 5 and 6 belong to the line ends where the curve neither starts nor
  // stops.
  from->PutVertexAttributes(kovaAttrZ, 4, 5);
  to->PutVertexAttributes(kovaAttrZ, 6, 7);
  HeldBezier c;
  ASSERT_EQ(c->ConstructTangentsAtEndpoints(from.line, to.line), S_OK);
  double z0 = 0, z1 = 0;
  EXPECT_EQ(c->QueryVertexAttributes(kovaAttrZ, &z0, &z1), S_OK);
  EXPECT_EQ(z0, 4);
  EXPECT_EQ(z1, 7);
}

}  // namespace
