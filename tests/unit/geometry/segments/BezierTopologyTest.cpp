// The Bezier curve's topology-facing operations where they depend on the tolerance in force,
// which only the library's own callers set.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/ThreadGlobals.h"
#include "framework/ResultCodes.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/SegmentGeneric.h"
#include "unit/geometry/segments/Held.h"

using KOVA::GetGlobals;

using KOVA::BezierCurve;
using KOVA::BezierCurveImpl;
using KOVA::SegmentOrderEnum;

namespace {

struct B {
  BezierCurve* curve;
  explicit B(const WKSPoint (&p)[4]) : curve(new BezierCurve(3, p, nullptr)) {}
  explicit B(const BezierCurveImpl& v) : curve(new BezierCurve(v, nullptr)) {}
  B(const B&) = delete;
  B& operator=(const B&) = delete;
  ~B() { curve->Release(); }
  BezierCurve* operator->() const { return curve; }
  const BezierCurveImpl& v() const { return curve->Value(); }
};

// Puts an XY tolerance in force for the test (NaN: none) and the old one back after.
class BezierTopologyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = GetGlobals()->xyTolerance;
    m_savedSet = GetGlobals()->xyToleranceSet;
  }
  void TearDown() override {
    GetGlobals()->xyTolerance = m_saved;
    GetGlobals()->xyToleranceSet = m_savedSet;
  }
  static void SetTolerance(double t) {
    GetGlobals()->xyTolerance = t;
    GetGlobals()->xyToleranceSet = !std::isnan(t);
  }
  double m_saved = 0;
  bool m_savedSet = false;
};

constexpr WKSPoint kDome[4] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};

}  // namespace

TEST_F(BezierTopologyTest, ShortWithinTheToleranceInForce) {
  B curve(kDome);  // control polygon 3 + 2 + 3 = 8 in the L1 norm
  VARIANT_BOOL flag = VARIANT_FALSE;
  SetTolerance(8);
  EXPECT_EQ(curve->get_IsShort(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  SetTolerance(7.99);
  EXPECT_EQ(curve->get_IsShort(&flag), S_FALSE);
  EXPECT_EQ(flag, VARIANT_FALSE);
  // A tolerance that is in force but not a number makes nothing short.
  GetGlobals()->xyTolerance = std::nan("");
  GetGlobals()->xyToleranceSet = true;
  EXPECT_EQ(curve->get_IsShort(&flag), S_FALSE);
}

// A ending exactly the tolerance short of B's end is the end case: the interval is closed.
TEST_F(BezierTopologyTest, OverlapEndCaseIncludesItsBoundary) {
  B b(kDome);
  BezierCurveImpl tail;
  b.v().SubDivide(0.4, false, tail);
  B a(tail);
  ITopologicalSegment* other = static_cast<ITopologicalSegment2*>(b.curve);
  for (const double slack : {1.0, 0.0}) {
    SCOPED_TRACE(slack);
    SetTolerance(1e-9);
    double s = 0;
    b.v().QueryPointAndDistance(0, a.v().m_controlPoints[0], false, nullptr, nullptr, &s, nullptr);
    const double gap = std::fabs(b.v().Length(0, 1) - (s + a.v().Length(0, 1)));
    // With slack the tolerance covers the gap with room to spare; without, it equals the gap.
    SetTolerance(slack != 0 ? 1e-9 : gap);
    ITopologicalSegment* pieces[3] = {};
    LONG code = 0;
    ASSERT_EQ(a->BreakOverlap(other, nullptr, pieces, &code), S_OK);
    EXPECT_EQ(code, KOVA::OverlapEnd);
    ASSERT_NE(pieces[0], nullptr);
    ASSERT_NE(pieces[1], nullptr);
    EXPECT_EQ(pieces[2], nullptr);
    WKSPoint p[4];
    static_cast<BezierCurve*>(static_cast<ITopologicalSegment2*>(pieces[0]))->QueryWKSCoords(p);
    EXPECT_EQ(p[3].X, tail.m_controlPoints[0].X);
    EXPECT_EQ(p[3].Y, tail.m_controlPoints[0].Y);
    for (ITopologicalSegment* piece : pieces)
      if (piece) piece->Release();
  }
}

// The order is this curve's whichever curve the comparison runs on: the one that reaches
// higher is compared, and a result got on the other's value turns sign.
TEST_F(BezierTopologyTest, OrderOfTwoCurvesIsThatOfThisCurve) {
  const WKSPoint up[4] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};
  const WKSPoint down[4] = {{0, 0}, {1, -1}, {2, -1}, {3, 0}};
  B a(up), b(down);
  struct {
    BezierCurve* self;
    BezierCurve* other;
    SegmentOrderEnum expected;
  } const cases[] = {{a.curve, b.curve, KOVA::SegmentAbove}, {b.curve, a.curve, KOVA::SegmentBelow}};
  for (const auto& c : cases) {
    SegmentOrderEnum order = KOVA::SegmentUndecided;
    short noOrder = 5;
    ASSERT_EQ(c.self->CompareYMonotonicSegments(c.other->AsSegment(), &noOrder, &order), S_OK);
    EXPECT_EQ(order, c.expected);
    EXPECT_EQ(noOrder, VARIANT_FALSE);
  }
  // Against a line from the same start; the tolerance in force comes back after.
  SetTolerance(0.5);
  vxtest::HeldLine line(0, 0, 3, 0);
  SegmentOrderEnum order = KOVA::SegmentUndecided;
  ASSERT_EQ(b->CompareYMonotonicSegments(line.s(), nullptr, &order), S_OK);
  EXPECT_EQ(order, KOVA::SegmentBelow);
  EXPECT_EQ(GetGlobals()->xyTolerance, 0.5);
  // Refusals: null pointers, empty operands, a kind of segment it cannot order.
  B empty(BezierCurveImpl{});
  EXPECT_EQ(a->CompareYMonotonicSegments(nullptr, nullptr, &order), E_POINTER);
  EXPECT_EQ(a->CompareYMonotonicSegments(b->AsSegment(), nullptr, nullptr), E_POINTER);
  EXPECT_EQ(a->CompareYMonotonicSegments(empty->AsSegment(), nullptr, &order), VX_E_EMPTY);
  EXPECT_EQ(empty->CompareYMonotonicSegments(a->AsSegment(), nullptr, &order), VX_E_EMPTY);
  KOVA::Arc* arc = new KOVA::Arc(KOVA::ArcImpl(WKSPoint{1.5, -1}, WKSPoint{0, 0}, WKSPoint{3, 0}, false, true), nullptr);
  EXPECT_EQ(a->CompareYMonotonicSegments(arc->AsSegment(), nullptr, &order), E_NOTIMPL);
  arc->Release();
}

// The recursion's exception never leaves the entry: E_FAIL with a record, tolerance restored.
TEST_F(BezierTopologyTest, RecursionLimitEndsInAFailure) {
  const WKSPoint loop[4] = {{0, 0}, {10, 10}, {-9, 10}, {1, 0}};
  B curve(loop);
  SetTolerance(std::nan(""));
  const LONG saved = BezierCurveImpl::s_SetRecursionPointLimitForTests(0);
  ITopologicalSegment* pieces[5] = {};
  VARIANT_BOOL reversed[5] = {};
  LONG count = 9;
  EXPECT_EQ(curve->SplitYMonotonicEx(&count, pieces, reversed, nullptr), E_FAIL);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(pieces[0], nullptr);
  const WKSPoint up[4] = {{0, 0}, {1, 1}, {2, -1}, {3, 0}};
  const WKSPoint other[4] = {{0, 0}, {1, -0.2}, {2, 0.2}, {3, 0.1}};
  B a(up), b(other);
  SegmentOrderEnum order = KOVA::SegmentAbove;
  EXPECT_EQ(a->CompareYMonotonicSegments(b->AsSegment(), nullptr, &order), E_FAIL);
  EXPECT_EQ(order, KOVA::SegmentAbove);
  EXPECT_FALSE(GetGlobals()->xyToleranceSet);
  BezierCurveImpl::s_SetRecursionPointLimitForTests(saved);
  WKSPoint p[4];
  curve->QueryWKSCoords(p);
  EXPECT_EQ(p[1].X, 10);
}
