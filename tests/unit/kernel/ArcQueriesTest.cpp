#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "KernelFixture.h"
#include "kernel/ArcImpl.h"

using namespace KOVA;
using vxtest::kernel::KernelTest;

namespace {

constexpr double kPi = 3.14159265358979323846;

class ArcQueriesTest : public KernelTest {
 protected:
  // Counter-clockwise quarter of the unit circle from (1, 0) to (0, 1).
  ArcImpl m_quarter{WKSPoint{0, 0}, WKSPoint{1, 0}, WKSPoint{0, 1}, true, true};
  // Clockwise half circle from (1, 0) through (0, -1) to (-1, 0).
  ArcImpl m_half{WKSPoint{0, 0}, WKSPoint{1, 0}, WKSPoint{-1, 0}, false, true};
};

}  // namespace

TEST_F(ArcQueriesTest, PointsAlongAndBeyondTheEnds) {
  struct Case {
    ULONG extension;
    double distance;
    bool asRatio;
    double x, y;
  } cases[] = {
      {0, -5, false, 1, 0},                                   // clamped to the from point
      {1, -5, false, 1, -5},                                  // back along the tangent
      {2, -kPi / 2, false, 0, -1},                            // back along the circle
      {0, kPi / 4, false, std::sqrt(0.5), std::sqrt(0.5)},    // halfway
      {0, 0.5, true, std::sqrt(0.5), std::sqrt(0.5)},
      {0, 7, false, 0, 1},                                    // clamped to the to point
      {4, kPi / 2 + 2, false, -2, 1},                         // on along the tangent
      {8, kPi, false, -1, 0},                                 // on along the circle
      {5, kPi / 2 + 2, false, -2, 1},                         // tangent wins at the to end
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "ext " << k.extension << " d " << k.distance);
    EXPECT_POINT_NEAR(m_quarter.QueryPoint(k.extension, k.distance, k.asRatio), k.x, k.y, 1e-15);
  }
  EXPECT_POINT_NEAR(m_half.QueryPoint(0, 0.5, true), 0, -1, 1e-15);
}

TEST_F(ArcQueriesTest, PointsWithinTheToleranceOfAnEndAreTheEndExactly) {
  SetTolerance(1e-6);
  const double L = m_quarter.Length();
  EXPECT_POINT_EQ(m_quarter.QueryPoint(0, L + 5e-7, false), 0, 1);
  EXPECT_POINT_EQ(m_quarter.QueryPoint(0, L - 5e-7, false), 0, 1);
  EXPECT_POINT_EQ(m_quarter.QueryPoint(0, 5e-7, false), 1, 0);
  // At radius 1e9 the same rule: the end comes back bit for bit.
  ArcImpl big({0, 0}, {1e9, 0}, {0, 1e9}, true, true);
  EXPECT_POINT_EQ(big.QueryPoint(0, big.Length() - 5e-7, false), 0, 1e9);
  EXPECT_EQ(m_globals->xyTolerance, 1e-6);
}

TEST_F(ArcQueriesTest, TangentsAndNormals) {
  WKSPoint from, to;
  m_quarter.QueryTangent(0, 0, true, 1, &from, &to);
  EXPECT_POINT_EQ(from, 1, 0);
  EXPECT_POINT_NEAR(to, 1, 1, 1e-15);
  m_quarter.QueryNormal(0, 0, true, 1, &from, &to);
  EXPECT_POINT_NEAR(to, 2, 0, 1e-15);  // right of travel: outward for a counter-clockwise arc
  m_half.QueryNormal(0, 0.5, true, 1, nullptr, &to);
  EXPECT_POINT_NEAR(to, 0, 0, 1e-15);  // inward for a clockwise one
  m_quarter.QueryTangent(4, 1.5, true, 1, &from, &to);
  EXPECT_POINT_NEAR(from, -kPi / 4, 1, 1e-15);
  EXPECT_POINT_NEAR(to, -kPi / 4 - 1, 1, 1e-15);

  // A point arc: distance 0 and ratio 0 give one tangent.
  ArcImpl point;
  point.PutCoordsByAngle({3, 3}, 0.5 * kPi, 1, 0);
  WKSPoint f1, t1, f2, t2;
  point.QueryTangent(0, 0, false, 2, &f1, &t1);
  point.QueryTangent(0, 0, true, 2, &f2, &t2);
  EXPECT_POINT_EQ(f1, f2.X, f2.Y);
  EXPECT_POINT_NEAR(t1, t2.X, t2.Y, 1e-15);
  EXPECT_POINT_NEAR(t1, 1, 3, 1e-15);
}

TEST_F(ArcQueriesTest, NearestPoints) {
  SetTolerance(1e-9);
  const double L = kPi / 2;
  struct Case {
    ULONG extension;
    WKSPoint p;
    bool asRatio;
    double nx, ny, d2, along;
  } cases[] = {
      {0, {0, 0}, false, 1, 0, 1, 0},                                   // the center
      {0, {2, 2}, false, std::sqrt(0.5), std::sqrt(0.5), std::pow(2 * std::sqrt(2.0) - 1, 2), L / 2},
      {0, {2, 2}, true, std::sqrt(0.5), std::sqrt(0.5), std::pow(2 * std::sqrt(2.0) - 1, 2), 0.5},
      {0, {-1, 2}, false, 0, 1, 2, L},                                  // beyond the to end
      {4, {-3, 1}, false, -3, 1, 0, L + 3},                             // ahead on the tangent
      {1, {1, -2}, false, 1, -2, 0, -2},                                // behind on the tangent
      {8, {-3, 0}, false, -1, 0, 4, 2 * L},                             // on along the circle
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "ext " << k.extension << " p " << k.p.X << "," << k.p.Y);
    WKSPoint n;
    double d2, along;
    m_quarter.QueryPointAndDistance(k.extension, k.p, k.asRatio, &n, &d2, &along, nullptr);
    EXPECT_POINT_NEAR(n, k.nx, k.ny, 1e-14);
    EXPECT_NEAR(d2, k.d2, 1e-14);
    EXPECT_NEAR(along, k.along, 1e-14);
  }
  m_quarter.QueryPointAndDistance(0, {2, 2}, false, nullptr, nullptr, nullptr, nullptr);  // all outputs optional

  bool right = false;
  m_quarter.QueryPointAndDistance(2, {3, 3}, false, nullptr, nullptr, nullptr, &right);
  EXPECT_TRUE(right);
  m_quarter.QueryPointAndDistance(0, {0.1, 0.1}, false, nullptr, nullptr, nullptr, &right);
  EXPECT_FALSE(right);
}

TEST_F(ArcQueriesTest, RelationOfPointsToTheArc) {
  SetTolerance(1e-9);
  struct Case {
    WKSPoint p;
    RelationQueryEnum query;
    ULONG want;
  } cases[] = {
      {{2, 2}, RelationSideAndPosition, RelationWithin | RelationRight},
      {{0.2, 0.2}, RelationSideAndPosition, RelationWithin | RelationLeft},
      {{std::sqrt(0.5), std::sqrt(0.5)}, RelationSideAndPosition, RelationWithin | RelationOnLine},
      {{2, 2}, RelationPositionOnly, RelationWithin},
      {{0, 0}, RelationSideAndPosition, RelationWithin | RelationLeft},  // left of a counter-clockwise arc
      // Off the sweep: the side of the end's tangent, continuing the arc's own.
      {{-1, 2}, RelationSideAndPosition, RelationBeyondEnd | RelationRight},
      {{-1, 0.5}, RelationSideAndPosition, RelationBeyondEnd | RelationLeft},
      {{2, -1}, RelationSideAndPosition, RelationBeforeStart | RelationRight},
      {{0.5, -1}, RelationSideAndPosition, RelationBeforeStart | RelationLeft},
  };
  for (const Case& k : cases)
    EXPECT_EQ(m_quarter.FindRelation(k.p, k.query), k.want) << k.p.X << "," << k.p.Y;
  EXPECT_EQ(m_half.FindRelation(WKSPoint{0, 0}, RelationSideAndPosition), RelationWithin | RelationRight);
  EXPECT_EQ(m_half.FindRelation(WKSPoint{0, -2}, RelationSideAndPosition), RelationWithin | RelationLeft);
}
