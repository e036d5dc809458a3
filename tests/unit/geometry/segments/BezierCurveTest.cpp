// The Bezier curve class over its value: control points put through points keep the value's
// classification and caches in step, and refusals leave the value as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/ResultCodes.h"
#include "geometry/segments/BezierCurve.h"
#include "support/FakeSpatialReference.h"
#include "unit/geometry/segments/Held.h"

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
