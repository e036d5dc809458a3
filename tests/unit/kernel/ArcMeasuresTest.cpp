#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "KernelFixture.h"
#include "kernel/ArcImpl.h"

using namespace KOVA;
using vxtest::kernel::KernelTest;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = kPi + kPi;

class ArcMeasuresTest : public KernelTest {};

// Counter-clockwise or clockwise arc about c from angle a through the signed sweep s.
ArcImpl Polar(WKSPoint c, double r, double a, double s) {
  ArcImpl arc;
  arc.PutCoordsByAngle(c, a, s, r);
  return arc;
}

ArcImpl LineArc(WKSPoint f, WKSPoint t) {
  ArcImpl arc;
  arc.ConstructEndPointsCentralAngle(f, t, true, 0);
  return arc;
}

}  // namespace

TEST_F(ArcMeasuresTest, EnvelopeTakesTheCircleExtremesInsideTheSweep) {
  struct Case {
    ArcImpl arc;
    double xmin, ymin, xmax, ymax;
  } cases[] = {
      {ArcImpl({0, 0}, {1, 0}, {0, 1}, true, true), 0, 0, 1, 1},
      {ArcImpl({0, 0}, {1, 0}, {0, 1}, false, false), -1, -1, 1, 1},  // clockwise three quarters
      {Polar({2, 3}, 1, 0.3, kTwoPi), 1, 2, 3, 4},
      {Polar({2, 3}, 1, 0.3, -kTwoPi), 1, 2, 3, 4},
      {Polar({0, 0}, 1e9, 0.1, 0.2), 1e9 * std::cos(0.3), 1e9 * std::sin(0.1), 1e9 * std::cos(0.1),
       1e9 * std::sin(0.3)},
      {LineArc({3, 1}, {1, 2}), 1, 1, 3, 2},
  };
  for (Case& k : cases) {
    const WKSEnvelope e = k.arc.Envelope();
    const double tol = 1e-15 * std::fmax(1, std::fabs(k.xmax));
    EXPECT_NEAR(e.XMin, k.xmin, tol);
    EXPECT_NEAR(e.YMin, k.ymin, tol);
    EXPECT_NEAR(e.XMax, k.xmax, tol);
    EXPECT_NEAR(e.YMax, k.ymax, tol);
  }
  ArcImpl empty;
  EXPECT_TRUE(std::isnan(empty.Envelope().XMin));
}

TEST_F(ArcMeasuresTest, LengthIsRadiusTimesSweep) {
  struct Case {
    double r, sweep;
  } cases[] = {{1, kTwoPi}, {1, -kPi}, {1e9, 0.5}, {1e-9, -2.5}, {3, 1e-8}};
  for (const Case& k : cases) {
    ArcImpl arc = Polar({0, 0}, k.r, 0.2, k.sweep);
    EXPECT_NEAR(arc.Length(), k.r * std::fabs(k.sweep), 1e-13 * k.r) << k.r << " " << k.sweep;
  }
  EXPECT_EQ(LineArc({0, 0}, {3, 4}).Length(), 5);
  ArcImpl point;
  point.ConstructPointCircle({1, 2}, true);
  EXPECT_EQ(point.Length(), 0);
  ArcImpl empty;
  EXPECT_TRUE(std::isnan(empty.Length()));
}

TEST_F(ArcMeasuresTest, AreaOfHalfAndFullCirclesBySense) {
  EXPECT_NEAR(Polar({5, 5}, 1, 0, -kPi).Area(), kPi / 2, 1e-15);
  EXPECT_NEAR(Polar({5, 5}, 1, 0, kPi).Area(), -kPi / 2, 1e-15);
  EXPECT_NEAR(Polar({5, 5}, 1, 0, kTwoPi).Area(), -kPi, 1e-15);
  // A major arc: the circle less the segment on the other side of the chord.
  EXPECT_NEAR(Polar({0, 0}, 2, 0, 1.5 * kPi).Area(), -(kPi * 4 - 0.5 * 4 * (kPi / 2 - 1)), 1e-14);
  EXPECT_EQ(LineArc({0, 0}, {1, 1}).Area(), 0);
}

// The segment area 1/2 r^2 (theta - sin theta) against long double: the closed form where
// long double still holds it (theta >= 0.1), its series below; on both sides of the switch.
TEST_F(ArcMeasuresTest, AreaKeepsItsDigitsDownToTinySweeps) {
  for (double theta : {2.0, 0.5000001, 0.4999999, 0.1, 0.01, 1e-3, 1e-4, 1e-6, 1e-8}) {
    const long double t = theta;
    const long double t3 = t * t * t;
    const long double want = theta >= 0.1 ? t - sinl(t) : t3 / 6 - t3 * t * t / 120 + t3 * t3 * t / 5040;
    const double tol = (theta > 0.5 ? 1e-14 : 1e-13) * static_cast<double>(want);
    const double r = 3;
    // The angles as given, not re-derived from the points (whose rounding dominates here).
    ArcImpl arc = Polar({0, 0}, r, 0.7, -theta);
    arc.m_flags |= ArcImpl::FlagAnglesCached | ArcImpl::FlagRadiusCached;
    const double area = arc.Area();
    EXPECT_NEAR(area / (0.5 * r * r), static_cast<double>(want), tol) << theta;
    // The helper and the series meet at the switch without a step.
    EXPECT_NEAR(ArcImpl::SegmentAngleExcess(theta), static_cast<double>(want), tol)
        << theta;
  }
}

// The centroid of a circular segment above its chord: the closed form c^3 / (12 A) - h in long
// double where it holds, its leading terms for tiny sweeps; the half disc gives 4 / (3 pi).
TEST_F(ArcMeasuresTest, SegmentCentroidHeightKeepsItsDigitsDownToTinySweeps) {
  EXPECT_NEAR(ArcImpl::SegmentCentroidHeight(kPi), 4 / (3 * kPi), 1e-15);
  for (double theta : {2.0, 0.5000001, 0.4999999, 0.1, 0.01, 1e-3, 1e-5, 1e-8}) {
    const long double t = theta;
    const long double s = sinl(t / 2);
    const long double want = theta >= 0.1 ? 4.0L / 3 * s * s * s / (t - sinl(t)) - cosl(t / 2)
                                          : t * t / 20 - 13 * t * t * t * t / 16800 + 29 * t * t * t * t * t * t / 4032000;
    const double tol = (theta >= 0.1 ? 1e-13 : 1e-14) * static_cast<double>(want);
    EXPECT_NEAR(ArcImpl::SegmentCentroidHeight(theta), static_cast<double>(want), tol) << theta;
  }
}

TEST_F(ArcMeasuresTest, AngleTestsAdmitTheToEndAndTellTheNearerEnd) {
  ArcImpl quarter({0, 0}, {1, 0}, {0, 1}, true, true);
  EXPECT_EQ(quarter.IsInAngle(kPi / 2, false), 1u);
  EXPECT_EQ(quarter.IsInAngle(0.0, false), 1u);
  EXPECT_EQ(quarter.IsInAngle(kPi, false), 0u);
  EXPECT_EQ(quarter.IsInAngle(0.1, true), 3u);
  EXPECT_EQ(quarter.IsInAngle(1.4, true), 1u);
  EXPECT_EQ(quarter.IsInAngle(WKSPoint{0, 0}, false), 1u);  // the center
  ArcImpl clockwise({0, 0}, {0, 1}, {1, 0}, false, true);
  EXPECT_EQ(clockwise.IsInAngle(0.5, false), 1u);
  EXPECT_EQ(clockwise.IsInAngle(-0.5, false), 0u);
}

TEST_F(ArcMeasuresTest, ParameterOfDirectionsOnAndOffTheArc) {
  ArcImpl quarter({0, 0}, {1, 0}, {0, 1}, true, true);
  const double beyond = kPi / 2 + kPi / 18;
  struct Case {
    double angle;
    ULONG extension;
    double want;  // NaN: expected NaN; < -1 and > 2: sign only
  } cases[] = {
      {kPi / 4, 0, 0.5},
      {0, 0, 0},
      {kPi / 2, 0, 1},
      {beyond, 8, beyond / (kPi / 2)},
      {beyond, 2, (beyond - kTwoPi) / (kPi / 2)},
      {beyond, 0, NumericConstants::TheNaN},
      {beyond, 10, beyond / (kPi / 2)},  // nearer the to end going on
      {-0.1, 10, -0.1 / (kPi / 2)},      // nearer the from end going back
      {kPi / 4 + kTwoPi, 0, 0.5},        // wrapped once
  };
  for (const Case& k : cases) {
    const double t = quarter.ReturnT(k.angle, k.extension);
    if (std::isnan(k.want)) EXPECT_TRUE(std::isnan(t)) << k.angle;
    else EXPECT_NEAR(t, k.want, 1e-15) << k.angle << " ext " << k.extension;
  }
  EXPECT_NEAR(quarter.ReturnT(WKSPoint{2, 2}, 0), 0.5, 1e-15);
  EXPECT_EQ(quarter.ReturnT(WKSPoint{0, 0}, 0), 0);

  // A collapsed sweep: infinitely far along the circle either way; its own ray is on it.
  SetTolerance(1e-9);
  ArcImpl collapsed({0, 0}, {1, 0}, {1, 0}, true, true);
  EXPECT_EQ(collapsed.ReturnT(WKSPoint{2, 0}, 0), 0);
  EXPECT_TRUE(std::isnan(collapsed.ReturnT(WKSPoint{0, 1}, 0)));
  EXPECT_EQ(collapsed.ReturnT(WKSPoint{0, 1}, 8), DBL_MAX);
  EXPECT_EQ(collapsed.ReturnT(WKSPoint{0, 1}, 2), -DBL_MAX);
}

TEST_F(ArcMeasuresTest, AngleFromFromSnapsToTheEndsWithinTheTolerance) {
  ArcImpl quarter = Polar({0, 0}, 100, 0, kPi / 2);
  EXPECT_EQ(quarter.AngleFromFrom(-5e-9), 0);  // no tolerance: 1e-8 rad
  EXPECT_NEAR(quarter.AngleFromFrom(-2e-8), kTwoPi - 2e-8, 1e-15);
  SetTolerance(1e-3);                                                 // 1e-5 rad at radius 100
  EXPECT_EQ(quarter.AngleFromFrom(-5e-6), 0);
  EXPECT_EQ(quarter.AngleFromFrom(kPi / 2 + 5e-6), kPi / 2);
  EXPECT_NEAR(quarter.AngleFromFrom(-2e-5), kTwoPi - 2e-5, 1e-15);
  EXPECT_TRUE(std::isnan(quarter.AngleFromFrom(WKSPoint{0, 0})));
}

TEST_F(ArcMeasuresTest, DeviationOfAHalfCircleFromItsChord) {
  ArcImpl half({0, 0}, {-2, 0}, {2, 0}, false, true);  // clockwise over the top
  double maxLeft, maxRight, minLeft, minRight;
  half.FindArcLineDeviation({-2, 0}, {2, 0}, &maxLeft, &maxRight, &minLeft, &minRight);
  EXPECT_NEAR(maxLeft, 2, 1e-15);
  EXPECT_EQ(maxRight, 0);
  EXPECT_EQ(minLeft, 0);
}

TEST_F(ArcMeasuresTest, TangentsFromAPointTellWhichTouchTheArc) {
  // 3-4-5: from (25/3, 0) the tangents touch the circle of radius 5 at (3, +-4).
  ArcImpl quarter({0, 0}, {5, 0}, {0, 5}, true, true);
  WKSPoint t1, t2;
  const ULONG bits = quarter.ConstructTangent({25.0 / 3, 0}, &t1, &t2);
  ASSERT_TRUE(bits == 1 || bits == 2);
  EXPECT_POINT_NEAR(bits == 1 ? t1 : t2, 3, 4, 1e-14);
  EXPECT_POINT_NEAR(bits == 1 ? t2 : t1, 3, -4, 1e-14);
  EXPECT_EQ(quarter.ConstructTangent({1, 1}, &t1, &t2), 0u);
  EXPECT_EQ(quarter.ConstructTangent({25.0 / 3, 0}, nullptr, nullptr), bits);
}

TEST_F(ArcMeasuresTest, AngleIntervalsOfArcsOnOneCircle) {
  SetTolerance(1e-9);
  ArcImpl first({0, 0}, {1, 0}, {0, 1}, true, true);
  ArcImpl next({0, 0}, {0, 1}, {-1, 0}, true, true);
  WKSPoint points[2];
  double overlaps[2];
  EXPECT_EQ(first.AngleIntervals(next, points, overlaps), 1);
  EXPECT_NEAR(overlaps[0], 0, 1e-15);
  EXPECT_POINT_NEAR(points[0], 0, 1, 1e-15);

  // Overlapping by a quarter: no touching point, the overlap measured along the circle.
  ArcImpl half({0, 0}, {0, 1}, {0, -1}, true, true);
  ArcImpl wide({0, 0}, {1, 0}, {-1, 0}, true, true);
  EXPECT_EQ(wide.AngleIntervals(half, points, overlaps), 0);
  EXPECT_NEAR(overlaps[0], kPi / 2, 1e-15);
}
