// The Bezier curve's projection and geographic shift: the curve of the projected control
// points, a lost control point emptying it, a curve unprojected across the edge of the
// longitude range kept in one piece, the shift tables, and the thread's projection values left
// as they were on every path.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/ProjectionScope.h"
#include "framework/ResultCodes.h"
#include "geometry/segments/BezierCurve.h"
#include "support/ErrorRecord.h"
#include "unit/geometry/segments/CurveProjectionFixture.h"

using KOVA::GetGlobals;
using KOVA::ProjectionValuesScope;

using KOVA::BezierCurve;
using KOVA::BezierCurveImpl;
using namespace vxtest::segments;

namespace {

struct HeldCurve {
  BezierCurve* curve;
  HeldCurve(std::vector<WKSPoint> points, ISpatialReference* sr)
      : curve(new BezierCurve(static_cast<LONG>(points.size()), points.data(), sr)) {}
  HeldCurve(const HeldCurve&) = delete;
  HeldCurve& operator=(const HeldCurve&) = delete;
  ~HeldCurve() { curve->Release(); }
  BezierCurve* operator->() const { return curve; }
  BezierCurveImpl& v() const { return curve->Value(); }
  std::vector<WKSPoint> Points() const { return {v().m_controlPoints, v().m_controlPoints + 4}; }
};

TEST(BezierProjection, TheControlPointsGoThroughTheEngineBothWays) {
  Systems s;
  ASSERT_TRUE(s.pcs->Valid());
  ExpectThreadValuesKept kept;
  const std::vector<WKSPoint> geographic{{14, 51}, {14.5, 53}, {16, 53.5}, {14, 51}};
  HeldCurve c(geographic, s.G());
  ASSERT_TRUE(c.v().IsClosed());
  const std::vector<WKSPoint> image = Proj(s.pcs, PJ_FWD, geographic);
  ASSERT_EQ(c->Project(s.P()), S_OK);
  EXPECT_TRUE(Holds(c.curve, s.P()));
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(Distance(c.Points()[i], image[i]), 0, 1e-6) << i;
  // Classified anew in its new coordinates: still closed.
  EXPECT_TRUE(c.v().IsClosed());
  ASSERT_EQ(c->Project(s.G()), S_OK);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(Distance(c.Points()[i], geographic[i]), 0, 1e-9) << i;
}

TEST(BezierProjection, ALostControlPointEmptiesTheCurve) {
  Systems s;
  ExpectThreadValuesKept kept;
  {
    s.pcs->failForward = true;
    HeldCurve c({{14, 51}, {14.5, 53}, {16, 53.5}, {17, 52}}, s.G());
    EXPECT_EQ(c->Project(s.P()), S_FALSE);
    EXPECT_TRUE(c.v().IsEmpty());
    EXPECT_TRUE(Holds(c.curve, s.P()));
    s.pcs->failForward = false;
  }
  {
    s.pcs->lostBeyondX = 600000;
    HeldCurve c({{500000, 5800000}, {550000, 5810000}, {650000, 5800000}, {560000, 5700000}}, s.P());
    EXPECT_EQ(c->Project(s.G()), S_FALSE);
    EXPECT_TRUE(c.v().IsEmpty());
    EXPECT_TRUE(Holds(c.curve, s.G()));
    s.pcs->lostBeyondX = INFINITY;
  }
  {
    FakeGCS* other = new FakeGCS(4267);
    HeldCurve c({{14, 51}, {14.5, 53}, {16, 53.5}, {17, 52}}, s.G());
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c->Project(static_cast<IGeographicCoordinateSystem2*>(other)), VX_E_NOT_PROJECTED);
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
    EXPECT_TRUE(Holds(c.curve, s.G()));
    EXPECT_EQ(c.Points()[1].X, 14.5);
    other->Release();
  }
}

// A curve across the 180th meridian, unprojected from the zone beside it: its control points
// come back on both sides of the window's edge and are brought together east of it.
TEST(BezierProjection, UnprojectedAcrossTheEdgeTheCurveStaysInOnePiece) {
  Systems s("EPSG:32601", -177);
  const std::vector<WKSPoint> geographic{{179.5, 10}, {179.8, 10.5}, {-179.8, 10.5}, {-179.5, 10}};
  const std::vector<WKSPoint> projected = Proj(s.pcs, PJ_FWD, geographic);
  ExpectThreadValuesKept kept;
  HeldCurve c(projected, s.P());
  ASSERT_EQ(c->Project(s.G()), S_OK);
  EXPECT_NEAR(c.Points()[0].X, 179.5, 1e-9);
  EXPECT_NEAR(c.Points()[2].X, 180.2, 1e-9);
  EXPECT_NEAR(c.Points()[3].X, 180.5, 1e-9);
  EXPECT_TRUE(std::isnan(GetGlobals()->projectionLongitudeShift));
}

TEST(BezierGeographicShift, ControlPointsWestOfTheSplitMoveATurn) {
  Systems s;
  ExpectThreadValuesKept kept;
  struct Case {
    const char* name;
    double x[4];
    HRESULT hr;
    double expected[4];
  } cases[] = {
      {"across the edge", {-170, -175, 175, 170}, S_OK, {190, 185, 175, 170}},
      {"across the split", {-10, -5, 5, 10}, E_FAIL, {-10, -5, 5, 10}},
      {"east of it", {10, 20, 30, 40}, S_OK, {10, 20, 30, 40}},
      // Moves whole, as a line or arc west of the split does.
      {"west of it", {-40, -30, -20, -10}, S_OK, {320, 330, 340, 350}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldCurve curve({{c.x[0], 0}, {c.x[1], 1}, {c.x[2], 1}, {c.x[3], 0}}, s.G());
    EXPECT_EQ(curve->GeographicShift(0), c.hr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(curve.Points()[i].X, c.expected[i]) << i;
  }
}

TEST(BezierGeographicShift, TheHalfTurnIsTheCallersOrTheCurvesOwn) {
  ExpectThreadValuesKept kept;
  {
    HeldCurve curve({{-170, 0}, {-175, 1}, {175, 1}, {170, 0}}, nullptr);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(curve->GeographicShift(0), VX_E_NO_GEOGRAPHIC_SYSTEM);
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
    EXPECT_EQ(curve.Points()[0].X, -170);
  }
  {
    // A polycurve's shift sets the half turn once for all its segments.
    ProjectionValuesScope caller;
    caller.SetGCSParams(180, 1e-9);
    HeldCurve curve({{-170, 0}, {-175, 1}, {175, 1}, {170, 0}}, nullptr);
    EXPECT_EQ(curve->GeographicShift(0), S_OK);
    EXPECT_EQ(curve.Points()[1].X, 185);
  }
}

}  // namespace
