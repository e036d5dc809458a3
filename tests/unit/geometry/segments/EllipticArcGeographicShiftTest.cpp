// The elliptic arc moved across the edge of a geographic system: ends west of the split go a
// full turn east, the center with them when both go, and an arc that crosses the split is
// refused unchanged. The half turn is the caller's or the arc's own system's; the thread's
// values stay as they were.
#include <gtest/gtest.h>

#include "framework/ProjectionScope.h"
#include "framework/ResultCodes.h"
#include "geometry/segments/EllipticArc.h"
#include "support/ErrorRecord.h"
#include "unit/geometry/segments/CurveProjectionFixture.h"

using KOVA::ProjectionValuesScope;

using KOVA::EllipticArc;
using namespace vxtest::segments;

namespace {

TEST(EllipticArcGeographicShift, EndsWestOfTheSplitMoveATurn) {
  Systems s;
  ExpectThreadValuesKept kept;
  struct Case {
    const char* name;
    WKSPoint center, from, to;
    HRESULT hr;
    WKSPoint newFrom, newTo, newCenter;
  } cases[] = {
      {"both west", {-7.5, 0}, {-10, 0}, {-5, 0}, S_OK, {350, 0}, {355, 0}, {352.5, 0}},
      {"across the split", {0, 0}, {-10, 0}, {10, 0}, E_FAIL, {-10, 0}, {10, 0}, {0, 0}},
      {"across the edge", {2.5, 0}, {-170, 0}, {175, 0}, S_OK, {190, 0}, {175, 0}, {2.5, 0}},
      {"east of it", {7.5, 0}, {5, 0}, {10, 0}, S_OK, {5, 0}, {10, 0}, {7.5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EllipticArc* arc = new EllipticArc(c.center, c.from, c.to, 0, 1, true, s.G());
    ASSERT_FALSE(arc->Value().IsEmpty());
    EXPECT_EQ(arc->GeographicShift(0), c.hr);
    EXPECT_EQ(arc->Value().m_from.X, c.newFrom.X);
    EXPECT_EQ(arc->Value().m_to.X, c.newTo.X);
    EXPECT_EQ(arc->Value().m_center.X, c.newCenter.X);
    arc->Release();
  }
}

TEST(EllipticArcGeographicShift, AMovedArcIsTheSameEllipseATurnEast) {
  Systems s;
  EllipticArc* arc = new EllipticArc(WKSPoint{-20, 10}, 4, 0.5, 0.3, 2.0, 0.7, s.G());
  double before = 0, after = 0;
  ASSERT_EQ(arc->get_Length(&before), S_OK);
  WKSPoint mid{};
  arc->Value().QueryPoint(false, 0, 0.5, true, mid);
  ASSERT_EQ(arc->GeographicShift(0), S_OK);
  ASSERT_EQ(arc->get_Length(&after), S_OK);
  EXPECT_NEAR(after, before, 1e-12 * before);
  WKSPoint moved{};
  arc->Value().QueryPoint(false, 0, 0.5, true, moved);
  EXPECT_NEAR(moved.X, mid.X + 360, 1e-9);
  EXPECT_NEAR(moved.Y, mid.Y, 1e-9);
  arc->Release();
}

TEST(EllipticArcGeographicShift, WithoutASystemTheCallersTurnOrARefusal) {
  ExpectThreadValuesKept kept;
  EllipticArc* arc = new EllipticArc(WKSPoint{-7.5, 0}, WKSPoint{-10, 0}, WKSPoint{-5, 0}, 0, 1, true, nullptr);
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(arc->GeographicShift(0), VX_E_NO_GEOGRAPHIC_SYSTEM);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(arc->Value().m_from.X, -10);
  {
    ProjectionValuesScope caller;
    caller.SetGCSParams(180, 1e-9);
    EXPECT_EQ(arc->GeographicShift(0), S_OK);
    EXPECT_EQ(arc->Value().m_from.X, 350);
  }
  arc->Release();
}

}  // namespace
