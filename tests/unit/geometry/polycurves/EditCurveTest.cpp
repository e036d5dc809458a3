// Curve queries of the edit representation on polylines built from parts: points, tangents
// and normals at distances against closed forms, the nearest point with its distance along
// against GEOS, closure, reversal and the empty and one-point cases.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EditCurveFixture.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/Line.h"
#include "support/FakeSpatialReference.h"
#include "support/GeosBuild.h"

using vxtest::polycurves::Held;
using vxtest::polycurves::Pt;

namespace {

constexpr double c_Pi = 3.14159265358979323846;
const HRESULT c_Empty = VX_E_EMPTY;

// Part 0: (0,0) (4,0) (10,0), length 10; part 1: (20,0) (20,30), length 30.
void TwoParts(Held& h) {
  h->AddLines({{0, 0}, {4, 0}, {10, 0}});
  h->AddLines({{20, 0}, {20, 30}});
}

struct PointCase {
  kovaSegmentExtension extension;
  double distance;
  VARIANT_BOOL asRatio;
  WKSPoint want;
};

TEST(EditCurveQueries, PointsAtDistancesOverPartsJointsAndEnds) {
  Held h;
  TwoParts(h);
  const PointCase cases[] = {
      {kovaNoExtension, 0, VARIANT_FALSE, {0, 0}},
      {kovaNoExtension, 4, VARIANT_FALSE, {4, 0}},    // joint: the earlier segment's end
      {kovaNoExtension, 10, VARIANT_FALSE, {10, 0}},  // end of part 0, not the start of part 1
      {kovaNoExtension, 10.5, VARIANT_FALSE, {20, 0.5}},
      {kovaNoExtension, 0.5, VARIANT_TRUE, {20, 10}},  // 10 units into the second part
      {kovaNoExtension, 40, VARIANT_FALSE, {20, 30}},
      {kovaExtendTangentAtFrom, -2, VARIANT_FALSE, {-2, 0}},
      {kovaNoExtension, -2, VARIANT_FALSE, {0, 0}},
      {kovaExtendTangentAtTo, 45, VARIANT_FALSE, {20, 35}},
      {kovaNoExtension, 45, VARIANT_FALSE, {20, 30}},
      {kovaExtendTangentAtTo, 1.25, VARIANT_TRUE, {20, 40}},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.distance);
    Pt p;
    EXPECT_EQ(h->QueryPoint(c.extension, c.distance, c.asRatio, p.i()), S_OK);
    EXPECT_NEAR(p.xy().X, c.want.X, 1e-12);
    EXPECT_NEAR(p.xy().Y, c.want.Y, 1e-12);
  }
}

TEST(EditCurveQueries, TangentsAndNormalsOnTheSegmentReached) {
  Held h;
  TwoParts(h);
  auto* line = new KOVA::Line(static_cast<IUnknown*>(nullptr));
  ILine* l = line;
  // On the vertical part, 2 units up: tangent up, normal sideways, both of length 3.
  ASSERT_EQ(h->QueryTangent(kovaNoExtension, 12, VARIANT_FALSE, 3, l), S_OK);
  WKSPoint a{}, b{};
  vxtest::polycurves::LineEnds(l, &a, &b);
  EXPECT_NEAR(a.X, 20, 1e-12);
  EXPECT_NEAR(a.Y, 2, 1e-12);
  EXPECT_NEAR(b.X, 20, 1e-12);
  EXPECT_NEAR(b.Y, 5, 1e-12);
  ASSERT_EQ(h->QueryNormal(kovaNoExtension, 0.3, VARIANT_TRUE, 3, l), S_OK);
  vxtest::polycurves::LineEnds(l, &a, &b);
  EXPECT_NEAR(a.X, 20, 1e-12);
  EXPECT_NEAR(a.Y, 2, 1e-12);
  EXPECT_NEAR(std::fabs(b.X - 20), 3, 1e-12);
  EXPECT_NEAR(b.Y, 2, 1e-12);
  l->Release();
}

// An arc and a Bezier curve have closed forms: a half circle of radius 1 (length pi) and a
// Bezier curve with its control points evenly on a line (length 3, uniform speed).
TEST(EditCurveQueries, ArcsAndBeziersAnswerTheirClosedForms) {
  Held h;
  const WKSPoint bez[4] = {{-1, 0}, {-1, -1}, {-1, -2}, {-1, -3}};
  h->AddSegments({(new KOVA::Arc(WKSPoint{0, 0}, WKSPoint{1, 0}, WKSPoint{-1, 0}, true, nullptr))->AsSegment(),
                  (new KOVA::BezierCurve(3, bez, nullptr))->AsSegment()});
  double length = 0;
  ASSERT_EQ(h->get_Length(&length), S_OK);
  EXPECT_NEAR(length, c_Pi + 3, 1e-9);
  struct {
    double distance;
    WKSPoint point, direction;
  } cases[] = {
      {c_Pi / 2, {0, 1}, {-1, 0}},
      {c_Pi / 4, {std::sqrt(0.5), std::sqrt(0.5)}, {-std::sqrt(0.5), std::sqrt(0.5)}},
      {c_Pi + 1.5, {-1, -1.5}, {0, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    Pt p;
    ASSERT_EQ(h->QueryPoint(kovaNoExtension, c.distance, VARIANT_FALSE, p.i()), S_OK);
    EXPECT_NEAR(p.xy().X, c.point.X, 1e-9);
    EXPECT_NEAR(p.xy().Y, c.point.Y, 1e-9);
    auto* line = new KOVA::Line(static_cast<IUnknown*>(nullptr));
    ILine* l = line;
    ASSERT_EQ(h->QueryTangent(kovaNoExtension, c.distance, VARIANT_FALSE, 1, l), S_OK);
    WKSPoint a{}, b{};
    vxtest::polycurves::LineEnds(l, &a, &b);
    EXPECT_NEAR(b.X - a.X, c.direction.X, 1e-9);
    EXPECT_NEAR(b.Y - a.Y, c.direction.Y, 1e-9);
    l->Release();
  }
}

TEST(EditCurveQueries, EmptyAndOnePointGeometriesFailWithoutASegment) {
  Held empty;
  double length = -1;
  EXPECT_EQ(empty->get_Length(&length), S_OK);
  EXPECT_EQ(length, 0);
  Pt p(1, 1);
  EXPECT_EQ(empty->QueryPoint(kovaNoExtension, 0, VARIANT_FALSE, p.i()), c_Empty);
  EXPECT_TRUE(p.empty());
  Pt q(1, 1);
  EXPECT_EQ(empty->QueryFromPoint(q.i()), c_Empty);
  EXPECT_TRUE(q.empty());
  double along = 0, from = 0;
  VARIANT_BOOL right = VARIANT_TRUE;
  Pt in(3, 4);
  EXPECT_EQ(empty->QueryPointAndDistance(kovaNoExtension, in.i(), VARIANT_FALSE, nullptr, &along, &from, &right),
            c_Empty);
  EXPECT_TRUE(std::isnan(along));
  EXPECT_TRUE(std::isnan(from));
  EXPECT_EQ(right, VARIANT_FALSE);
  EXPECT_EQ(empty->QueryPoint(kovaNoExtension, 0, VARIANT_FALSE, nullptr), E_POINTER);

  // Parts of one point: no segment to ask for a point, but a nearest vertex.
  Held single({{{0, 0}}, {{5, 5}}});
  Pt r;
  EXPECT_EQ(single->QueryPoint(kovaNoExtension, 0, VARIANT_FALSE, r.i()), c_Empty);
  Pt out;
  EXPECT_EQ(single->QueryPointAndDistance(kovaNoExtension, in.i(), VARIANT_FALSE, out.i(), &along, &from, nullptr),
            S_OK);
  EXPECT_EQ(from, std::sqrt(5.0));
  EXPECT_EQ(along, 0);
  EXPECT_EQ(out.xy().X, 5);
  EXPECT_EQ(out.xy().Y, 5);
}

// A trailing empty part leaves the last segment reached by distances past the end.
TEST(EditCurveQueries, TrailingEmptyPartsDoNotHideTheLastSegment) {
  Held h({{{0, 0}, {10, 0}}, {}});
  Pt p, to;
  EXPECT_EQ(h->QueryPoint(kovaExtendTangentAtTo, 12, VARIANT_FALSE, p.i()), S_OK);
  EXPECT_EQ(p.xy().X, 12);
  EXPECT_EQ(h->QueryToPoint(to.i()), S_OK);
  EXPECT_EQ(to.xy().X, 10);
}

// The nearest point and its distance along all parts, against GEOS's projection onto the
// same lines taken as one multi-line string.
TEST(EditCurveQueries, NearestPointsAndDistancesAlongMatchGeos) {
  const std::vector<std::vector<WKSPoint>> parts = {{{0, 0}, {4, 3}, {10, 3}}, {{12, -5}, {12, 7}, {3, 9}}};
  Held h;
  for (const auto& p : parts) h->AddLines(p);
  const vxtest::Context g;
  std::vector<GEOSGeometry*> lines;
  for (const auto& p : parts) lines.push_back(vxtest::LineString(g, p));
  const vxtest::Geom multi(g, vxtest::MultiLineString(g, std::move(lines)));
  double total = 0;
  GEOSLength_r(g, multi, &total);
  const WKSPoint queries[] = {{1, 2}, {5, 5}, {11, 0}, {13, 6}, {-3, -3}, {20, 20}, {7, 8.5}, {12, 1}};
  for (const WKSPoint& q : queries) {
    SCOPED_TRACE(q.X * 100 + q.Y);
    const vxtest::Geom gp(g, vxtest::Point(g, q.X, q.Y));
    const double wantAlong = GEOSProject_r(g, multi, gp);
    const vxtest::Geom at(g, GEOSInterpolate_r(g, multi, wantAlong));
    double wx = 0, wy = 0, wantFrom = 0;
    GEOSGeomGetX_r(g, at, &wx);
    GEOSGeomGetY_r(g, at, &wy);
    GEOSDistance_r(g, multi, gp, &wantFrom);
    Pt in(q.X, q.Y), out;
    double along = 0, from = 0, ratio = 0;
    ASSERT_EQ(h->QueryPointAndDistance(kovaNoExtension, in.i(), VARIANT_FALSE, out.i(), &along, &from, nullptr), S_OK);
    EXPECT_NEAR(along, wantAlong, 1e-9);
    EXPECT_NEAR(from, wantFrom, 1e-9);
    EXPECT_NEAR(out.xy().X, wx, 1e-9);
    EXPECT_NEAR(out.xy().Y, wy, 1e-9);
    ASSERT_EQ(h->QueryPointAndDistance(kovaNoExtension, in.i(), VARIANT_TRUE, nullptr, &ratio, nullptr, nullptr), S_OK);
    EXPECT_NEAR(ratio, wantAlong / total, 1e-12);
  }
}

TEST(EditCurveQueries, RightSideFollowsTheNearestSegmentsDirection) {
  Held h;
  TwoParts(h);
  struct {
    WKSPoint q;
    VARIANT_BOOL right;
  } cases[] = {{{5, -1}, VARIANT_TRUE}, {{5, 1}, VARIANT_FALSE}, {{21, 5}, VARIANT_TRUE}, {{19, 5}, VARIANT_FALSE}};
  for (const auto& c : cases) {
    Pt in(c.q.X, c.q.Y);
    VARIANT_BOOL right = 7;
    ASSERT_EQ(h->QueryPointAndDistance(kovaNoExtension, in.i(), VARIANT_FALSE, nullptr, nullptr, nullptr, &right),
              S_OK);
    EXPECT_EQ(right, c.right) << c.q.X << " " << c.q.Y;
  }
}

TEST(EditCurveQueries, ClosureAndReversal) {
  Held empty;
  VARIANT_BOOL closed = VARIANT_FALSE;
  EXPECT_EQ(empty->get_IsClosed(&closed), S_OK);
  EXPECT_EQ(closed, VARIANT_TRUE);

  Held mixed({{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {{5, 5}, {6, 6}}});
  EXPECT_EQ(mixed->get_IsClosed(&closed), S_FALSE);
  EXPECT_EQ(closed, VARIANT_FALSE);
  Held rings({{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {{5, 5}, {6, 5}, {5, 5}}});
  EXPECT_EQ(rings->get_IsClosed(&closed), S_OK);
  EXPECT_EQ(closed, VARIANT_TRUE);

  Held h;
  TwoParts(h);
  EXPECT_EQ(h->ReverseOrientation(), S_OK);
  Pt from, p;
  ASSERT_EQ(h->QueryFromPoint(from.i()), S_OK);
  EXPECT_EQ(from.xy().X, 20);
  EXPECT_EQ(from.xy().Y, 30);
  // The old first part, reversed, is now last: 30 + 6 along lands on (4, 0).
  ASSERT_EQ(h->QueryPoint(kovaNoExtension, 36, VARIANT_FALSE, p.i()), S_OK);
  EXPECT_NEAR(p.xy().X, 4, 1e-12);
  EXPECT_NEAR(p.xy().Y, 0, 1e-12);
}

// Only the overall ends snap, within the XY tolerance; the start is tried first.
TEST(EditCurveQueries, NearestPointsSnapToTheOverallEndsWithinTheTolerance) {
  auto* sr = new FakeSpatialReference;
  sr->xyTolerance = 0.5;
  Held h({{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}});
  h->UseReference(static_cast<ISpatialReference2*>(sr));
  static_cast<ISpatialReference2*>(sr)->Release();
  struct {
    WKSPoint q;
    VARIANT_BOOL asRatio;
    double along;
    WKSPoint point;
  } cases[] = {
      {{0.3, 1}, VARIANT_FALSE, 0, {0, 0}},
      {{9.7, 10}, VARIANT_FALSE, 20, {10, 10}},
      {{9.7, 10}, VARIANT_TRUE, 1, {10, 10}},
      {{5, 1}, VARIANT_FALSE, 5, {5, 0}},
      {{11, 2}, VARIANT_FALSE, 12, {10, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.q.X);
    Pt in(c.q.X, c.q.Y), out;
    double along = -1;
    ASSERT_EQ(h->QueryPointAndDistance(kovaNoExtension, in.i(), c.asRatio, out.i(), &along, nullptr, nullptr), S_OK);
    EXPECT_NEAR(along, c.along, 1e-12);
    EXPECT_NEAR(out.xy().X, c.point.X, 1e-12);
    EXPECT_NEAR(out.xy().Y, c.point.Y, 1e-12);
  }
}

// In 3D the part is found and measured with Z; the right side is not written.
TEST(EditCurveQueries, NearestPointIn3DMeasuresWithZ) {
  Held h;
  const std::vector<double> flat = {0, 0}, rising = {0, 10};
  h->AddLines({{0, 0}, {10, 0}}, &flat);
  h->AddLines({{20, 0}, {20, 10}}, &rising);
  auto* in = new KOVA::Point(static_cast<IUnknown*>(nullptr));
  IPoint* q = in;
  q->PutCoords(10, 1);
  static_cast<IZAware*>(in)->put_ZAware(VARIANT_TRUE);
  q->put_Z(20);
  // In plan the end of part 0 is nearer; with Z the top of part 1 is.
  double along = 0, from = 0;
  VARIANT_BOOL right = 7;
  ASSERT_EQ(h->BasicQueryPointAndDistance(kovaNoExtension, q, VARIANT_FALSE, nullptr, &along, &from, &right, true),
            S_OK);
  EXPECT_NEAR(along, 10 + std::sqrt(200.0), 1e-9);
  EXPECT_NEAR(from, std::sqrt(100 + 81 + 100), 1e-9);  // the top of part 1, (20, 10, 10)
  EXPECT_EQ(right, 7);
  ASSERT_EQ(h->BasicQueryPointAndDistance(kovaNoExtension, q, VARIANT_FALSE, nullptr, &along, &from, &right, false),
            S_OK);
  EXPECT_NEAR(along, 10, 1e-12);
  EXPECT_NEAR(from, 1, 1e-12);
  q->Release();

  // Closed in plan, open in 3D: the Zs at the ends differ.
  Held ring;
  const std::vector<double> zs = {0, 0, 0, 5};
  ring->AddLines({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, &zs);
  VARIANT_BOOL closed = VARIANT_FALSE;
  EXPECT_EQ(ring->BasicGet_IsClosed(&closed, false), S_OK);
  EXPECT_EQ(closed, VARIANT_TRUE);
  EXPECT_EQ(ring->BasicGet_IsClosed(&closed, true), S_FALSE);
  EXPECT_EQ(closed, VARIANT_FALSE);
}

// The setters move the start of the whole curve and its end, not the ends of one part; an
// empty geometry gets a part to hold them.
TEST(EditCurveQueries, EndSettersMoveTheEndsOfTheWholeCurve) {
  Held h;
  TwoParts(h);
  Pt start(-1, -1), end(21, 31), from, to;
  ASSERT_EQ(h->put_FromPoint(start.i()), S_OK);
  ASSERT_EQ(h->put_ToPoint(end.i()), S_OK);
  ASSERT_EQ(h->QueryFromPoint(from.i()), S_OK);
  ASSERT_EQ(h->QueryToPoint(to.i()), S_OK);
  EXPECT_EQ(from.xy().X, -1);
  EXPECT_EQ(to.xy().Y, 31);
  Pt joint;
  ASSERT_EQ(h->QueryPoint(kovaNoExtension, 0, VARIANT_FALSE, joint.i()), S_OK);
  EXPECT_EQ(joint.xy().Y, -1);
  EXPECT_EQ(h->PartCount(), 2);

  Pt empty;
  EXPECT_EQ(h->put_FromPoint(empty.i()), c_Empty);
  EXPECT_EQ(h->put_ToPoint(nullptr), E_POINTER);
  Held none;
  EXPECT_EQ(none->put_ToPoint(end.i()), S_OK);
  EXPECT_EQ(none->PartCount(), 1);
}

}  // namespace
