// The circular arc's projection and geographic shift: every kind of arc rebuilt from the
// images of its characteristic points, a lost point emptying the arc, the window an
// unprojection brings longitudes into, the half turn of the arc's own system, and the thread's
// projection values left as they were on every path.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/ProjectionScope.h"
#include "framework/ResultCodes.h"
#include "geometry/segments/Arc.h"
#include "support/ErrorRecord.h"
#include "support/FakeSpatialReference.h"
#include "unit/geometry/segments/CurveProjectionFixture.h"

using KOVA::GetGlobals;
using KOVA::ProjectionValuesScope;

using KOVA::Arc;
using KOVA::ArcImpl;
using namespace vxtest::segments;

namespace {

const double c_Pi = std::acos(-1.0);

struct HeldArc {
  Arc* arc;
  explicit HeldArc(Arc* a) : arc(a) {}
  HeldArc(const HeldArc&) = delete;
  HeldArc& operator=(const HeldArc&) = delete;
  ~HeldArc() { arc->Release(); }
  Arc* operator->() const { return arc; }
  ArcImpl& v() const { return arc->Value(); }
};

Arc* LineArc(WKSPoint from, WKSPoint to, ISpatialReference* sr) {
  Arc* a = new Arc(sr);
  a->Value().m_from = from;
  a->Value().m_to = to;
  a->Value().m_flags = ArcImpl::FlagLine;
  return a;
}

TEST(ArcProjection, EachKindOfArcIsRebuiltFromItsProjectedPoints) {
  Systems s;
  ASSERT_TRUE(s.pcs->Valid());
  ExpectThreadValuesKept kept;
  {
    // Three points: through the images of its ends and of its midpoint, which it keeps.
    HeldArc a(new Arc(WKSPoint{15, 52}, 0.5, 0.3, 2.0, s.G()));
    const WKSPoint mid = a.v().QueryPoint(0, 0.5, true);
    const std::vector<WKSPoint> image = Proj(s.pcs, PJ_FWD, {a.v().m_from, mid, a.v().m_to});
    ASSERT_EQ(a->Project(s.P()), S_OK);
    EXPECT_TRUE(Holds(a.arc, s.P()));
    EXPECT_NEAR(Distance(a.v().m_from, image[0]), 0, 1e-6);
    EXPECT_NEAR(Distance(a.v().m_to, image[2]), 0, 1e-6);
    ASSERT_TRUE(a.v().m_flags & ArcImpl::FlagInterior);
    EXPECT_NEAR(Distance(a.v().m_interior, image[1]), 0, 1e-6);
    a.v().UpdateRadius();
    EXPECT_NEAR(Distance(a.v().m_center, image[0]), a.v().m_radius, 1e-6);
    EXPECT_NEAR(Distance(a.v().m_center, image[1]), a.v().m_radius, 1e-6);
  }
  for (double sweep : {2 * c_Pi, -2 * c_Pi, 0.0}) {
    // A closed arc: about the image of its center through the image of its start; a
    // collapsed one keeps its sweep of 0.
    SCOPED_TRACE(sweep);
    HeldArc a(new Arc(WKSPoint{15, 52}, 0.5, 0.3, sweep, s.G()));
    // The minor bit tells no turn from a whole one.
    if (sweep == 0) a.v().m_flags |= ArcImpl::FlagMinor;
    a.v().UpdateAngles();
    ASSERT_EQ(a.v().m_centralAngle, sweep);
    const std::vector<WKSPoint> image = Proj(s.pcs, PJ_FWD, {a.v().m_center, a.v().m_from});
    ASSERT_EQ(a->Project(s.P()), S_OK);
    a.v().UpdateAngles();
    EXPECT_NEAR(Distance(a.v().m_center, image[0]), 0, 1e-6);
    EXPECT_TRUE(ArcImpl::SamePoint(a.v().m_from, a.v().m_to));
    EXPECT_NEAR(a.v().m_radius, Distance(image[0], image[1]), 1e-6);
    EXPECT_DOUBLE_EQ(a.v().m_centralAngle, sweep);
  }
  {
    // A point arc stays one, at the image of its center.
    HeldArc a(new Arc(WKSPoint{15, 52}, 0.5, 0.3, 1.0, s.G()));
    a.v().put_Radius(0);
    ASSERT_TRUE(a.v().IsPoint());
    ASSERT_EQ(a->Project(s.P()), S_OK);
    const WKSPoint center = Proj(s.pcs, PJ_FWD, WKSPoint{15, 52});
    EXPECT_TRUE(a.v().IsPoint());
    EXPECT_NEAR(Distance(a.v().m_center, center), 0, 1e-6);
    EXPECT_TRUE(ArcImpl::SamePoint(a.v().m_from, a.v().m_center));
    EXPECT_EQ(a.v().m_radius, 0);
    // Its sweep is that of the projected unit arc about it.
    const std::vector<WKSPoint> unit = Proj(s.pcs, PJ_FWD,
                                            {{15 + std::cos(0.3), 52 + std::sin(0.3)},
                                             {15 + std::cos(0.8), 52 + std::sin(0.8)},
                                             {15 + std::cos(1.3), 52 + std::sin(1.3)}});
    ArcImpl expected;
    expected.ConstructThreePoints(unit[0], unit[1], unit[2], false);
    expected.UpdateAngles();
    EXPECT_NEAR(a.v().m_centralAngle, expected.m_centralAngle, 1e-9);
    EXPECT_NEAR(a.v().m_fromAngle, expected.m_fromAngle, 1e-9);
  }
  {
    HeldArc a(LineArc({14, 51}, {16, 53}, s.G()));
    const std::vector<WKSPoint> image = Proj(s.pcs, PJ_FWD, {{14, 51}, {16, 53}});
    ASSERT_EQ(a->Project(s.P()), S_OK);
    EXPECT_TRUE(a.v().IsLine());
    EXPECT_NEAR(Distance(a.v().m_from, image[0]), 0, 1e-6);
    EXPECT_NEAR(Distance(a.v().m_to, image[1]), 0, 1e-6);
  }
}

TEST(ArcProjection, ALostPointEmptiesTheArcAndAnswersSFalse) {
  Systems s;
  ExpectThreadValuesKept kept;
  {
    // The engine refuses the forward projection.
    s.pcs->failForward = true;
    HeldArc a(new Arc(WKSPoint{15, 52}, 0.5, 0.3, 2.0, s.G()));
    EXPECT_EQ(a->Project(s.P()), S_FALSE);
    EXPECT_TRUE(a.v().IsEmpty());
    EXPECT_TRUE(Holds(a.arc, s.P()));
    s.pcs->failForward = false;
  }
  {
    // One point has no inverse.
    HeldArc a(new Arc(WKSPoint{500000, 5800000}, 1000, 0.3, 2.0, s.P()));
    s.pcs->lostBeyondX = 500500;
    EXPECT_EQ(a->Project(s.G()), S_FALSE);
    EXPECT_TRUE(a.v().IsEmpty());
    EXPECT_TRUE(Holds(a.arc, s.G()));
    s.pcs->lostBeyondX = INFINITY;
  }
  {
    // A point beyond the pole, which no projection maps.
    HeldArc a(new Arc(WKSPoint{15, 89.8}, 0.5, 0.3, 2.0, s.G()));
    EXPECT_EQ(a->Project(s.P()), S_FALSE);
    EXPECT_TRUE(a.v().IsEmpty());
  }
  {
    // An empty arc loses nothing: it only changes its label.
    HeldArc a(new Arc(s.G()));
    EXPECT_EQ(a->Project(s.P()), S_OK);
    EXPECT_TRUE(a.v().IsEmpty());
    EXPECT_TRUE(Holds(a.arc, s.P()));
  }
}

TEST(ArcProjection, TwoGeographicSystemsAreRefusedAndChangeNothing) {
  Systems s;
  FakeGCS* other = new FakeGCS(4267);
  ExpectThreadValuesKept kept;
  HeldArc a(new Arc(WKSPoint{15, 52}, 0.5, 0.3, 2.0, s.G()));
  const ArcImpl before = a.v();
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(a->Project(static_cast<IGeographicCoordinateSystem2*>(other)), VX_E_NOT_PROJECTED);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_TRUE(Holds(a.arc, s.G()));
  EXPECT_TRUE(ArcImpl::SamePoint(a.v().m_from, before.m_from));
  EXPECT_TRUE(ArcImpl::SamePoint(a.v().m_center, before.m_center));
  other->Release();
}

// Unprojected longitudes come into the target's window unless the caller has set one; the
// window set for the call is gone after it.
TEST(ArcProjection, UnprojectionUsesTheTargetsWindowForTheCallOnly) {
  Systems s("EPSG:32601", -177);
  s.gcs->left = 0;
  const WKSPoint center = Proj(s.pcs, PJ_FWD, WKSPoint{-178, 10});
  {
    ExpectThreadValuesKept kept;
    HeldArc a(new Arc(center, 1000, 0.3, 2.0, s.P()));
    ASSERT_EQ(a->Project(s.G()), S_OK);
    EXPECT_NEAR(a.v().m_from.X, 182, 0.1);
    EXPECT_NEAR(a.v().m_to.X, 182, 0.1);
    EXPECT_TRUE(std::isnan(GetGlobals()->projectionLongitudeShift));
  }
  {
    ProjectionValuesScope caller;
    caller.SetLeftLongitude(-180);
    ExpectThreadValuesKept kept;
    HeldArc a(new Arc(center, 1000, 0.3, 2.0, s.P()));
    ASSERT_EQ(a->Project(s.G()), S_OK);
    EXPECT_NEAR(a.v().m_from.X, -178, 0.1);
  }
  {
    // Projected to projected: inverse of the one, forward of the other.
    FakeGCS* g2 = new FakeGCS();
    FakePCS* utm2 = new FakePCS("EPSG:32602", 2, g2);
    ExpectThreadValuesKept kept;
    HeldArc a(new Arc(center, 1000, 0.3, 2.0, s.P()));
    const WKSPoint from = a.v().m_from;
    ASSERT_EQ(a->Project(static_cast<IProjectedCoordinateSystem5*>(utm2)), S_OK);
    const WKSPoint expected = Proj(utm2, PJ_FWD, Proj(s.pcs, PJ_INV, from));
    EXPECT_NEAR(Distance(a.v().m_from, expected), 0, 1e-6);
    utm2->Release();
    g2->Release();
  }
}

// An arc across the 180th meridian, unprojected from the zone beside it: its points come back
// on both sides of the window's edge and are brought together east of it, so that the arc is
// the small one and not one round the world.
TEST(ArcProjection, UnprojectedAcrossTheEdgeTheArcStaysInOnePiece) {
  Systems s("EPSG:32601", -177);
  ExpectThreadValuesKept kept;
  const WKSPoint center = Proj(s.pcs, PJ_FWD, WKSPoint{180, 10});
  HeldArc a(new Arc(center, 20000, 0.3, 2.5, s.P()));
  const std::vector<WKSPoint> ends = Proj(s.pcs, PJ_INV, {a.v().m_from, a.v().m_to});
  // It starts east of the meridian and ends west of it.
  ASSERT_LT(ends[0].X, 0);
  ASSERT_GT(ends[1].X, 0);
  ASSERT_EQ(a->Project(s.G()), S_OK);
  EXPECT_NEAR(a.v().m_from.X, ends[0].X + 360, 1e-9);
  EXPECT_NEAR(a.v().m_to.X, ends[1].X, 1e-9);
  a.v().UpdateRadius();
  EXPECT_LT(a.v().m_radius, 1);
}

// Unprojected into a reference that is no geographic system, there is no window to take.
TEST(ArcProjection, UnprojectionIntoNoGeographicSystemIsRefused) {
  Systems s;
  FakeSpatialReference* other = new FakeSpatialReference();
  ExpectThreadValuesKept kept;
  HeldArc a(new Arc(WKSPoint{500000, 5800000}, 1000, 0.3, 2.0, s.P()));
  const ArcImpl before = a.v();
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(a->Project(static_cast<ISpatialReference2*>(other)), VX_E_NO_GEOGRAPHIC_SYSTEM);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_TRUE(Holds(a.arc, s.P()));
  EXPECT_TRUE(ArcImpl::SamePoint(a.v().m_from, before.m_from));
  other->Release();
}

TEST(ArcGeographicShift, MovesByTheTurnOfItsOwnSystem) {
  Systems s;
  struct Case {
    const char* name;
    WKSPoint center, from, to;
    bool ccw;
    HRESULT hr;
    WKSPoint newFrom, newTo;
    bool line;
  } cases[] = {
      {"both ends west", {-173, 0}, {-175, 0}, {-171, 0}, true, S_OK, {185, 0}, {189, 0}, false},
      {"across the edge", {0, 0}, {-175, 1}, {175, 1}, false, S_OK, {185, 1}, {175, 1}, true},
      {"across the longitude", {-170, 0}, {-175, 0}, {-165, 0}, true, E_FAIL, {-175, 0}, {-165, 0}, false},
      {"east of it", {10, 0}, {5, 0}, {15, 0}, true, S_OK, {5, 0}, {15, 0}, false},
  };
  // A caller's half turn of another unit does not reach an arc that has a system of its own.
  ProjectionValuesScope caller;
  caller.SetGCSParams(c_Pi, 1e-9);
  ExpectThreadValuesKept kept;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldArc a(new Arc(c.center, c.from, c.to, c.ccw, s.G()));
    const ArcImpl before = a.v();
    EXPECT_EQ(a->GeographicShift(-170), c.hr);
    EXPECT_TRUE(ArcImpl::SamePoint(a.v().m_from, c.newFrom));
    EXPECT_TRUE(ArcImpl::SamePoint(a.v().m_to, c.newTo));
    EXPECT_EQ(a.v().IsLine(), c.line);
    if (c.hr == S_OK && !c.line && c.newFrom.X != c.from.X) {
      // Moved whole: the same circle a turn east.
      a.v().UpdateRadius();
      EXPECT_DOUBLE_EQ(a.v().m_center.X, before.m_center.X + 360);
      EXPECT_NEAR(a.v().m_radius, 2, 1e-12);
    }
  }
}

TEST(ArcGeographicShift, WithoutASystemTheThreadsTurnOrARefusal) {
  ExpectThreadValuesKept kept;
  {
    HeldArc a(new Arc(WKSPoint{-173, 0}, WKSPoint{-175, 0}, WKSPoint{-171, 0}, true, nullptr));
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(a->GeographicShift(-170), VX_E_NO_GEOGRAPHIC_SYSTEM);
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
    EXPECT_EQ(a.v().m_from.X, -175);
  }
  {
    ProjectionValuesScope caller;
    caller.SetGCSParams(180, 1e-9);
    HeldArc a(new Arc(WKSPoint{-173, 0}, WKSPoint{-175, 0}, WKSPoint{-171, 0}, true, nullptr));
    EXPECT_EQ(a->GeographicShift(-170), S_OK);
    EXPECT_EQ(a.v().m_from.X, 185);
  }
}

}  // namespace
