// The Bezier curve class over its value: points put, moved, snapped and transformed keep the
// value's classification and caches in step, and refusals leave the value as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/segments/BezierCurve.h"
#include "support/FakeSpatialReference.h"
#include "support/ScaleTransformation.h"
#include "unit/geometry/segments/Held.h"

using KOVA::GetGlobals;

using KOVA::BezierCurve;
using KOVA::BezierCurveImpl;
using vxtest::HeldPoint;

namespace {

struct B {
  BezierCurve* curve;
  B() : curve(new BezierCurve(static_cast<IUnknown*>(nullptr))) {}
  explicit B(const WKSPoint (&p)[4]) : curve(new BezierCurve(3, p, nullptr)) {}
  B(const B&) = delete;
  B& operator=(const B&) = delete;
  ~B() { curve->Release(); }
  BezierCurve* operator->() const { return curve; }
  const BezierCurveImpl& v() const { return curve->Value(); }
};

TEST(BezierCurveTest, PointsPutThroughPointsAreClassified) {
  const struct {
    const char* what;
    LONG count;
    WKSPoint points[4];
    ULONG flags;
  } table[] = {
      {"one point", 1, {{2, 3}}, BezierCurveImpl::FlagPoint},
      {"two points", 2, {{0, 0}, {3, 6}}, BezierCurveImpl::FlagLine},
      {"closed", 4, {{0, 0}, {1, 2}, {-1, 2}, {0, 0}}, BezierCurveImpl::FlagClosed},
      {"general", 4, {{0, 0}, {1, 2}, {3, -1}, {4, 1}}, 0},
  };
  for (const auto& row : table) {
    B curve;
    HeldPoint p0(row.points[0].X, row.points[0].Y), p1(row.points[1].X, row.points[1].Y),
        p2(row.points[2].X, row.points[2].Y), p3(row.points[3].X, row.points[3].Y);
    IPoint* points[4] = {p0.i(), p1.i(), p2.i(), p3.i()};
    ASSERT_EQ(curve->PutCoords(row.count, points), S_OK) << row.what;
    const ULONG kinds = BezierCurveImpl::FlagEmpty | BezierCurveImpl::FlagPoint | BezierCurveImpl::FlagLine |
                        BezierCurveImpl::FlagClosed;
    EXPECT_EQ(curve.v().m_flags & kinds, row.flags) << row.what;
  }
}


// Points of two spatial references are refused before anything changes.
TEST(BezierCurveTest, PutCoordsRefusesPointsOfAnotherSpatialReference) {
  auto* first = new FakeSpatialReference();
  auto* second = new FakeSpatialReference();
  const WKSPoint s[4] = {{0, 0}, {1, 2}, {3, -1}, {4, 1}};
  B curve(s);
  HeldPoint a(10, 10), b(20, 10);
  a.p->putref_SpatialReference(static_cast<ISpatialReference2*>(first));
  b.p->putref_SpatialReference(static_cast<ISpatialReference2*>(second));
  IPoint* points[2] = {a.i(), b.i()};
  EXPECT_EQ(curve->PutCoords(2, points), VX_E_SPATIAL_REFERENCES_DIFFER);
  EXPECT_EQ(curve->SpatialReference(), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(curve.v().m_controlPoints[i].X, s[i].X);
  EXPECT_FALSE(curve.v().IsEmpty());

  // Once the references agree the curve takes the first one.
  second->equalTo = static_cast<ISpatialReference2*>(first);
  first->equalTo = static_cast<ISpatialReference2*>(second);
  EXPECT_EQ(curve->PutCoords(2, points), S_OK);
  EXPECT_NE(curve->SpatialReference(), nullptr);
  first->Release();
  second->Release();
}

}  // namespace

namespace {

const WKSPoint c_S[4] = {{0, 0}, {1, 2}, {3, -1}, {4, 1}};

// A move keeps the caches: the envelope moves along, the area stays and its moment grows by
// area times the offset, exactly as recomputing them would give.
TEST(BezierCurveTest, MoveKeepsTheCachesValid) {
  B curve(c_S);
  curve.v().UpdateEnvelope();
  curve.v().AreaAndCentroid();
  ASSERT_EQ(curve->Move(5, -3), S_OK);
  const BezierCurveImpl& moved = curve.v();
  ASSERT_TRUE(moved.m_flags & BezierCurveImpl::FlagEnvelopeCached);
  ASSERT_TRUE(moved.m_flags & BezierCurveImpl::FlagAreaCached);
  BezierCurveImpl fresh;
  fresh.PutCoords(4, moved.m_controlPoints);
  fresh.UpdateEnvelope();
  fresh.AreaAndCentroid();
  EXPECT_NEAR(moved.m_envelope.XMin, fresh.m_envelope.XMin, 1e-12);
  EXPECT_NEAR(moved.m_envelope.YMax, fresh.m_envelope.YMax, 1e-12);
  EXPECT_NEAR(moved.m_area, fresh.m_area, 1e-12);
  EXPECT_NEAR(moved.m_areaMoment.X, fresh.m_areaMoment.X, 1e-9);
  EXPECT_NEAR(moved.m_areaMoment.Y, fresh.m_areaMoment.Y, 1e-9);
  EXPECT_EQ(curve->Move(std::nan(""), 0), E_INVALIDARG);
  EXPECT_EQ(curve.v().m_controlPoints[0].X, 5);
}

// The envelope queries count the curve as a point by the tolerance in force when they run.
TEST(BezierCurveTest, EnvelopeQueriesSetAndClearThePointFlagByTheTolerance) {
  const WKSPoint tiny[4] = {{0, 0}, {1e-3, 1e-3}, {2e-3, -1e-3}, {3e-3, 0}};
  B curve(tiny);
  auto* sr = new FakeSpatialReference();
  curve->putref_SpatialReference(static_cast<ISpatialReference2*>(sr));
  WKSEnvelope box{};
  sr->xyTolerance = 0.01;
  ASSERT_EQ(curve->QueryWKSEnvelope(&box), S_OK);
  EXPECT_TRUE(curve.v().IsPoint());
  sr->xyTolerance = 1e-6;
  ASSERT_EQ(curve->QueryWKSEnvelope(&box), S_OK);
  EXPECT_FALSE(curve.v().IsPoint());
  EXPECT_NEAR(box.XMax, 3e-3, 1e-15);
  EXPECT_EQ(curve.v().m_controlPoints[1].X, 1e-3) << "the control points stay";
  sr->Release();
}

}  // namespace

namespace {

// Only the ends go to the grid; a one-point curve stays one point; a refusing grid or the
// thread's skip-snap flag leaves the control points as they were.
TEST(BezierCurveTest, SnappingMovesTheEndsOnly) {
  auto* sr = new FakeSpatialReference();
  const WKSPoint s[4] = {{0.2, 0.1}, {1.3, 2.2}, {3.4, -1.1}, {4.4, 0.9}};
  const struct {
    const char* what;
    double grid;
    bool skip;
    HRESULT hr;
    WKSPoint from, inner, to;
  } table[] = {
      {"snapped", 1.0, false, S_OK, {0, 0}, {1.3, 2.2}, {4, 1}},
      {"refused", 0.0, false, VX_E_SNAP_REFUSED, s[0], s[1], s[3]},
      {"skipped", 1.0, true, S_OK, s[0], s[1], s[3]},
  };
  for (const auto& row : table) {
    B curve(s);
    curve->putref_SpatialReference(static_cast<ISpatialReference2*>(sr));
    sr->grid = row.grid;
    GetGlobals()->explicitSnap = row.skip;
    const HRESULT hr = curve->SnapToSpatialReference();
    GetGlobals()->explicitSnap = false;
    EXPECT_EQ(hr, row.hr) << row.what;
    EXPECT_EQ(curve.v().m_controlPoints[0].X, row.from.X) << row.what;
    EXPECT_EQ(curve.v().m_controlPoints[0].Y, row.from.Y) << row.what;
    EXPECT_EQ(curve.v().m_controlPoints[1].X, row.inner.X) << row.what;
    EXPECT_EQ(curve.v().m_controlPoints[3].Y, row.to.Y) << row.what;
  }
  sr->grid = 1.0;
  const WKSPoint one[4] = {{0.2, 0.1}, {0.2, 0.1}, {0.2, 0.1}, {0.2, 0.1}};
  B point(one);
  point->putref_SpatialReference(static_cast<ISpatialReference2*>(sr));
  ASSERT_EQ(point->SnapToSpatialReference(), S_OK);
  for (const WKSPoint& c : point.v().m_controlPoints) EXPECT_EQ(c.X, 0);
  sr->Release();
}

// A transformation's refusal changes nothing; its answer is classified anew.
TEST(BezierCurveTest, TransformTakesTheImagesOfTheControlPoints) {
  const WKSPoint s[4] = {{0, 0}, {1, 2}, {3, -1}, {4, 1}};
  B curve(s);
  vxtest::ScaleTransformation refusing(2, 3, true);
  EXPECT_EQ(curve->Transform(kovaTransformForward, &refusing), E_UNEXPECTED);
  EXPECT_EQ(curve.v().m_controlPoints[1].Y, 2);
  vxtest::ScaleTransformation flatten(2, 0);
  ASSERT_EQ(curve->Transform(kovaTransformForward, &flatten), S_OK);
  EXPECT_EQ(curve.v().m_controlPoints[3].X, 8);
  EXPECT_TRUE(curve.v().IsLine());
}

}  // namespace
