// Domains proposed for a spatial reference's grid: the XY square for an extent and the Z/M
// ranges with their precision search, on the documented cases and the edges around them.
#include "kernel/DomainExtent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using KOVA::DomainExtent;

constexpr double kLimit32 = 2147483645.0;
constexpr double kLimit64 = 9007199254740990.0;
constexpr double kZM = 2147483647.0;

void ExpectSquare(const WKSEnvelope& e, double cx, double cy, double side, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR((e.XMin + e.XMax) / 2, cx, 1e-9 * std::max(1.0, side));
  EXPECT_NEAR((e.YMin + e.YMax) / 2, cy, 1e-9 * std::max(1.0, side));
  EXPECT_NEAR(e.XMax - e.XMin, side, 1e-9 * side);
  EXPECT_NEAR(e.YMax - e.YMin, side, 1e-9 * side);
}

TEST(DomainExtent, XYSquareForAnExtent) {
  const WKSEnvelope extent{0, 0, 100, 50};
  DomainExtent::Reference none;  // no spatial reference: unknown, 32-bit
  ExpectSquare(DomainExtent::ConstructDomainExtent(extent, 1000, none), 50, 25, kLimit32 / 1000, "precision 1000");
  // Without a precision the unknown reference's minimum (1) is below 100: 1.5 x 100.
  WKSEnvelope d = DomainExtent::ConstructDomainExtent(extent, 0, none);
  EXPECT_DOUBLE_EQ(d.XMin, -25);
  EXPECT_DOUBLE_EQ(d.YMin, -50);
  EXPECT_DOUBLE_EQ(d.XMax, 125);
  EXPECT_DOUBLE_EQ(d.YMax, 100);
  // Negative and NaN precisions take the same path as 0.
  for (double p : {-1.0, std::numeric_limits<double>::quiet_NaN()})
    ExpectSquare(DomainExtent::ConstructDomainExtent(extent, p, none), 50, 25, 150, "no precision");

  DomainExtent::Reference high;
  high.highPrecision = true;
  high.unknown = false;
  ExpectSquare(DomainExtent::ConstructDomainExtent(extent, 1000, high), 50, 25, kLimit64 / 1000, "64-bit grid");
  // A precision whose grid is narrower than the extent keeps the extent's side.
  ExpectSquare(DomainExtent::ConstructDomainExtent({0, 0, 1e12, 10}, 1000, none), 5e11, 5, 1e12, "wide extent");

  // A known reference is widened to at least 50 km in its units: degrees here.
  DomainExtent::Reference degrees;
  degrees.unknown = false;
  degrees.unitsPerMeter = 180.0 / 20000000.0;
  ExpectSquare(DomainExtent::ConstructDomainExtent({10, 10, 10.1, 10.1}, 0, degrees), 10.05, 10.05,
               1.5 * 50000 * degrees.unitsPerMeter, "50 km");

  // An unknown reference beyond 10^7 units widens by 1.1 only.
  ExpectSquare(DomainExtent::ConstructDomainExtent({0, 0, 2e7, 1}, 0, none), 1e7, 0.5, 2.2e7, "unknown, wide");
  ExpectSquare(DomainExtent::ConstructDomainExtent({0, 0, 1e7, 1}, 0, none), 5e6, 0.5, 1.5e7, "unknown, at 10^7");
}

TEST(DomainExtent, ProjectedSquareIsClippedToTheHorizonButHoldsTheExtent) {
  const WKSEnvelope horizon{-1000, -1000, 1000, 1000};
  DomainExtent::Reference pcs;
  pcs.unknown = false;
  pcs.unitsPerMeter = 1;
  pcs.projectedHorizon = &horizon;
  // The 50 km minimum widened 1.5 times is cut to the horizon.
  ExpectSquare(DomainExtent::ConstructDomainExtent({0, 0, 100, 100}, 0, pcs), 0, 0, 2000, "clipped");
  // An extent reaching past the horizon stays covered.
  WKSEnvelope d = DomainExtent::ConstructDomainExtent({500, 0, 3000, 10}, 0, pcs);
  EXPECT_LE(d.XMin, 500);
  EXPECT_GE(d.XMax, 3000);
  EXPECT_LE(d.YMin, 0);
  EXPECT_GE(d.YMax, 10);
  EXPECT_DOUBLE_EQ(d.XMax - d.XMin, d.YMax - d.YMin);
  // A horizon far from the extent leaves the extent itself.
  const WKSEnvelope far{1e9, 1e9, 1e9 + 1, 1e9 + 1};
  pcs.projectedHorizon = &far;
  ExpectSquare(DomainExtent::ConstructDomainExtent({0, 0, 100, 40}, 0, pcs), 50, 20, 100, "disjoint horizon");
}

TEST(DomainExtent, ZMDomainWithAndWithoutPrecision) {
  double lo = 0, hi = 0;
  // 0..100, default precision: doubling once would leave only ~10.7 times the values.
  ASSERT_EQ(DomainExtent::ConstructZMDomainExtent(0, 100, 0, &lo, &hi), S_OK);
  EXPECT_DOUBLE_EQ(lo, 50 - kZM / 1e6 / 2);
  EXPECT_DOUBLE_EQ(hi, 50 + kZM / 1e6 / 2);

  // A given precision whose space cannot hold the values fails; the bounds hold that space.
  EXPECT_EQ(DomainExtent::ConstructZMDomainExtent(0, 1e7, 1000, &lo, &hi), E_FAIL);
  EXPECT_DOUBLE_EQ(hi - lo, kZM / 1000);

  // Without a precision the search halves 10^6 fourteen times.
  ASSERT_EQ(DomainExtent::ConstructZMDomainExtent(0, 1e7, 0, &lo, &hi), S_OK);
  const double q = 1e6 / 16384;
  EXPECT_DOUBLE_EQ(lo, 5e6 - kZM / q / 2);
  EXPECT_DOUBLE_EQ(hi, 5e6 + kZM / q / 2);
  EXPECT_NEAR((hi - lo) / 1e7, 3.5, 0.1);

  // Small values refine the precision while the space stays 12 times as wide.
  ASSERT_EQ(DomainExtent::ConstructZMDomainExtent(0, 1e-3, 0, &lo, &hi), S_OK);
  const double factor = (hi - lo) / 1e-3;
  EXPECT_GE(factor, 12);
  EXPECT_LT(factor, 24);
  EXPECT_DOUBLE_EQ((lo + hi) / 2, 0.5e-3);

  // Equal values: the space of the precision as it stands.
  ASSERT_EQ(DomainExtent::ConstructZMDomainExtent(7, 7, 0, &lo, &hi), S_OK);
  EXPECT_DOUBLE_EQ(hi - lo, kZM / 1e6);

  // Values no precision of at least 1e-5 can hold, and NaN values, fail; neither hangs.
  EXPECT_EQ(DomainExtent::ConstructZMDomainExtent(-1e300, 1e300, 0, &lo, &hi), E_FAIL);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(DomainExtent::ConstructZMDomainExtent(nan, 1, 0, &lo, &hi), E_FAIL);
  EXPECT_EQ(DomainExtent::ConstructZMDomainExtent(0, 1, 0, nullptr, &hi), E_POINTER);
}

TEST(DomainExtent, ZMDomainUnderAGrid) {
  double lo = 0, hi = 0, used = 0;
  ASSERT_EQ(DomainExtent::ConstructZMDomainExtent2(false, 0, 100, 0, &lo, &hi, &used), S_OK);
  EXPECT_DOUBLE_EQ(used, 1000);
  EXPECT_DOUBLE_EQ(lo, 50 - kLimit32 / 1000 / 2);
  EXPECT_DOUBLE_EQ(hi, 50 + kLimit32 / 1000 / 2);

  // A 64-bit grid that cannot hold the range at 10^4 units per unit is widened to 1.5 times it.
  ASSERT_EQ(DomainExtent::ConstructZMDomainExtent2(true, 0, 1e13, 0, &lo, &hi, &used), S_OK);
  EXPECT_DOUBLE_EQ(used, kLimit64 / (1.5 * 1e13));
  EXPECT_NEAR(lo, 5e12 - 0.75e13, 1);
  EXPECT_NEAR(hi, 5e12 + 0.75e13, 1);

  // Widened to a half width of 0.75: refused; the bounds are written, the precision is not.
  used = -1;
  EXPECT_EQ(DomainExtent::ConstructZMDomainExtent2(false, 0, 1, 3e9, &lo, &hi, &used),
            VX_E_EXTENT_TOO_WIDE);
  EXPECT_DOUBLE_EQ(used, -1);
  EXPECT_DOUBLE_EQ(lo, -0.25);
  EXPECT_DOUBLE_EQ(hi, 1.25);
  EXPECT_EQ(DomainExtent::ConstructZMDomainExtent2(false, 0, 1, 0, &lo, nullptr, nullptr), E_POINTER);
}

TEST(DomainExtent, EnlargementFactor) {
  EXPECT_DOUBLE_EQ(DomainExtent::GetEnlargementFactor(0, 10, -5, 25), 3);
  EXPECT_DOUBLE_EQ(DomainExtent::GetEnlargementFactor(0, 10, 1, 25), 0);  // not contained
  EXPECT_DOUBLE_EQ(DomainExtent::GetEnlargementFactor(0, 0, 0, 0), 0);
}

}  // namespace
