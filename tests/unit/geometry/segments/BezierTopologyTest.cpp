// The Bezier curve's topology-facing operations where they depend on the tolerance in force,
// which only the library's own callers set.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/ThreadGlobals.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/SegmentGeneric.h"

using KOVA::BezierCurve;
using KOVA::BezierCurveImpl;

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
