#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelFixture.h"
#include "kernel/ArcImpl.h"

using namespace KOVA;
using vxtest::kernel::KernelTest;

namespace {

constexpr double kPi = 3.14159265358979323846;

class ArcEnvelopeTest : public KernelTest {
 protected:
  struct Crossings {
    LONG count;
    std::vector<double> params, distances;
  };
  static Crossings Cross(ArcImpl arc, const WKSEnvelope& e) {
    double params[ArcImpl::c_EnvelopeCrossingRoom], distances[ArcImpl::c_EnvelopeCrossingRoom];
    LONG relation = -1;
    const LONG n = arc.EnvelopeIntersection(e, 0, params, distances, &relation, false);
    Crossings c{n, {}, {}};
    for (LONG i = 0; i < n && i < ArcImpl::c_EnvelopeCrossingRoom; ++i) {
      c.params.push_back(params[i]);
      c.distances.push_back(distances[i]);
    }
    return c;
  }
};

// The circle about c of radius r, starting at the given angle.
ArcImpl Circle(WKSPoint c, double r, double angle, bool ccw) {
  ArcImpl arc;
  arc.ConstructCircle(c, ArcImpl::OnCircle(c, r, angle), ccw);
  return arc;
}

WKSEnvelope Box(double x0, double y0, double x1, double y1, double s = 1) { return {x0 * s, y0 * s, x1 * s, y1 * s}; }

}  // namespace

TEST_F(ArcEnvelopeTest, DisjointAsksForACommonPoint) {
  // The counter-clockwise quarter of radius 5 from (5, 0) to (0, 5).
  const ArcImpl quarter({0, 0}, {5, 0}, {0, 5}, true, true);
  struct Case {
    WKSEnvelope e;
    bool boundaryOnly, disjoint;
  } cases[] = {
      {Box(0, 0, 4, 4), false, false},     // crosses two edges
      {Box(0, 0, 3, 3), false, true},      // inside the arc's extent, short of the circle
      {Box(1, 1, 2, 2), false, true},
      {Box(6, 6, 7, 7), false, true},      // beyond the extent
      {Box(-10, -10, 10, 10), false, false},  // holds the whole arc
      {Box(-10, -10, 10, 10), true, true},    // but the boundary is not met
      {Box(5, -1, 6, 1), false, false},       // the from point on the left edge
      {Box(5, 5, 6, 6), false, true},         // a corner's distance from the arc's extent
  };
  for (const Case& k : cases) {
    ArcImpl arc = quarter;
    EXPECT_EQ(arc.Disjoint(k.e, k.boundaryOnly), k.disjoint)
        << k.e.XMin << " " << k.e.YMin << " " << k.e.XMax << " " << k.e.YMax << " " << k.boundaryOnly;
  }
}

TEST_F(ArcEnvelopeTest, CrossingsOfEdgesAreListedEdgeByEdge) {
  for (double s : {1.0, 1e9, 1e-9}) {
    SCOPED_TRACE(s);
    // 3-4-5: the quarter of radius 5 enters the box [0, 4]^2 at (4, 3) and leaves at (3, 4);
    // the top edge (1) comes before the right edge (2).
    const Crossings c = Cross(ArcImpl({0, 0}, {5 * s, 0}, {0, 5 * s}, true, true), Box(0, 0, 4, 4, s));
    ASSERT_EQ(c.count, 2);
    EXPECT_NEAR(c.params[0], std::atan2(4, 3) / (kPi / 2), 1e-14);
    EXPECT_NEAR(c.params[1], std::atan2(3, 4) / (kPi / 2), 1e-14);
    EXPECT_NEAR(c.distances[0], 7 * s, 1e-14 * s);
    EXPECT_NEAR(c.distances[1], 9 * s, 1e-14 * s);

    // The same box cut by the arc from its right edge to its top edge: both ends count.
    const Crossings inside = Cross(ArcImpl({0, 0}, {4 * s, 3 * s}, {3 * s, 4 * s}, true, true), Box(0, 0, 4, 4, s));
    ASSERT_EQ(inside.count, 2);
    EXPECT_EQ(inside.params[0], 1);
    EXPECT_EQ(inside.params[1], 0);
    // The major arc between the same ends stays outside: it neither starts into the box nor
    // arrives from inside.
    EXPECT_EQ(Cross(ArcImpl({0, 0}, {4 * s, 3 * s}, {3 * s, 4 * s}, false, false), Box(0, 0, 4, 4, s)).count, 0);
  }
  EXPECT_TRUE(std::isnan(m_globals->xyTolerance));  // the fallback scope and the band are gone
  EXPECT_FALSE(m_globals->xyToleranceSet);
}

TEST_F(ArcEnvelopeTest, TouchesFromInsideCountTwiceAndCornersOnce) {
  for (double s : {1.0, 1e9, 1e-9}) {
    SCOPED_TRACE(s);
    // The inscribed circle touches each edge at its middle: eight crossings in pairs.
    const Crossings inscribed = Cross(Circle({0, 0}, s, kPi / 4, true), Box(-1, -1, 1, 1, s));
    ASSERT_EQ(inscribed.count, 8);
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(inscribed.distances[i], (2 * (i / 2) + 1) * s, 1e-14 * s) << i;
    EXPECT_EQ(inscribed.params[0], inscribed.params[1]);
    // Starting on the right edge's touch, the closed circle gives that touch both ends.
    const Crossings fromTouch = Cross(Circle({0, 0}, s, 0, true), Box(-1, -1, 1, 1, s));
    ASSERT_EQ(fromTouch.count, 8);
    EXPECT_EQ(fromTouch.params[4], 0);
    EXPECT_EQ(fromTouch.params[5], 1);

    // The circumscribed circle meets the box at its corners only, from outside: nothing.
    EXPECT_EQ(Cross(Circle({0, 0}, std::sqrt(2.0) * s, kPi, true), Box(-1, -1, 1, 1, s)).count, 0);
    // A circle about (-2, 0) through the corners (-1, -1) and (-1, 1) bulges into the box:
    // each corner is counted once, on the edge that starts there.
    const Crossings corners = Cross(Circle({-2 * s, 0}, std::sqrt(2.0) * s, kPi, true), Box(-1, -1, 1, 1, s));
    ASSERT_EQ(corners.count, 2);
    EXPECT_NEAR(corners.distances[0], 0, 1e-14 * s);
    EXPECT_NEAR(corners.distances[1], 2 * s, 1e-14 * s);
    EXPECT_NEAR(corners.params[0], 3.0 / 8, 1e-14);
    EXPECT_NEAR(corners.params[1], 5.0 / 8, 1e-14);
  }
  // A circle that touches an edge from outside never enters.
  EXPECT_EQ(Cross(Circle({0, 3}, 2, 0, true), Box(-1, -1, 1, 1)).count, 0);
}

TEST_F(ArcEnvelopeTest, AnEndWithinTheBandIsSnappedOntoTheBoundary) {
  SetTolerance(1e-6);
  // The from point 2e-7 right of the edge x = 4 is taken as lying on it.
  const Crossings c = Cross(ArcImpl({0, 0}, {4 + 2e-7, 3}, {3, 4}, true, true), Box(0, 0, 4, 4));
  ASSERT_EQ(c.count, 2);
  EXPECT_EQ(c.params[1], 0);
  EXPECT_EQ(c.distances[1], 9);
  EXPECT_EQ(m_globals->xyTolerance, 1e-6);
  // A circle that stays within the band inside the box crosses nothing.
  EXPECT_EQ(Cross(Circle({2, 4 - 3e-7}, 1e-7, 0, true), Box(0, 0, 4, 4)).count, 0);
}

TEST_F(ArcEnvelopeTest, PointAndLineArcs) {
  ArcImpl point;
  point.ConstructPointCircle({0, 0}, true);
  LONG relation = -7;
  double params[ArcImpl::c_EnvelopeCrossingRoom];
  EXPECT_EQ(point.EnvelopeIntersection(Box(-1, -1, 1, 1), 0, params, nullptr, &relation, false), 0);
  EXPECT_EQ(relation, -7);

  // A line arc answers what the line does, flags passed on.
  ArcImpl line;
  line.ConstructEndPointsCentralAngle({-2, 0.5}, {2, 0.25}, true, 0);
  ASSERT_TRUE(line.IsLine());
  for (short want : {0, 1}) {
    for (bool full : {false, true}) {
      double t1[8], d1[8], t2[8], d2[8];
      LONG r1 = 0, r2 = 0;
      const LONG n1 = line.EnvelopeIntersection(Box(-1, -1, 1, 1), want, t1, d1, &r1, full);
      const LONG n2 = Vector2D::EnvelopeIntersection({-2, 0.5}, {2, 0.25}, Box(-1, -1, 1, 1), want, t2, d2, &r2, full);
      ASSERT_EQ(n1, n2);
      EXPECT_EQ(r1, r2);
      for (LONG i = 0; i < n1; ++i) {
        EXPECT_EQ(t1[i], t2[i]);
        EXPECT_EQ(d1[i], d2[i]);
      }
    }
  }
}
