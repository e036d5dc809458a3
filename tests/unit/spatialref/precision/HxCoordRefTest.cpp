// The shape library's coordinate reference: grids, refusals and snapping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hx/hx.h"

namespace {

// Checks the coordinate reference functions of the shape library: grid kind and limit, refused
// grid values, snapping, copying and equality. A fixture gives every test a fresh record, on which
// the test sets the grids it needs before snapping. The functions report success as 0, and refused
// calls are followed by reads that show the earlier state is intact.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class HxRef : public ::testing::Test {
 protected:
  // An ASSERT failure in SetUp makes the test framework skip the test body, so no test runs on a
  // record that was not created.
  void SetUp() override { ASSERT_EQ(HxCoordRefCreate(&r), 0); }
  void TearDown() override { HxCoordRefFree(r); }
  _HxCoordRefRecord* r = nullptr;
};

TEST_F(HxRef, KindWordAndLimit) {
  int word = 0;
  EXPECT_EQ(HxCoordRefGetPrecision(r, &word), 0);
  EXPECT_FALSE(word & c_hxPrecision64Bit);
  // The limit is 2^31 - 3 for the default kind and 2^53 - 2 for the 64-bit kind; a double holds
  // both exactly, so comparing with equality is sound.
  EXPECT_EQ(HxCoordRefGridLimit(r), 2147483645.0);
  EXPECT_EQ(HxCoordRefSetPrecision(r, 64), 0);
  HxCoordRefGetPrecision(r, &word);
  EXPECT_TRUE(word & c_hxPrecision64Bit);
  EXPECT_EQ(HxCoordRefGridLimit(r), 9007199254740990.0);
  // An unknown kind is refused, and the record stays 64-bit.
  EXPECT_NE(HxCoordRefSetPrecision(r, 16), 0);
  HxCoordRefGetPrecision(r, &word);
  EXPECT_TRUE(word & c_hxPrecision64Bit);
}

// Values no grid can hold are refused and leave the stored grid as it was.
TEST_F(HxRef, RefusesValuesWithoutAGrid) {
  ASSERT_EQ(HxCoordRefSetXY(r, 1, 2, 1000), 0);
  ASSERT_EQ(HxCoordRefSetZ(r, 3, 100), 0);
  // The last row has finite values but still no usable grid: 2147483645 steps of 1/1e-300 reach
  // about 2.1e309, beyond the largest double.
  struct Case {
    double origin, units;
  } cases[] = {{0, 0}, {0, -5}, {0, kInf}, {kInf, 10}, {-kInf, 10}, {0, 1e-300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.origin << " " << c.units);
    EXPECT_NE(HxCoordRefSetXY(r, c.origin, 0, c.units), 0);
    EXPECT_NE(HxCoordRefSetXY(r, 0, c.origin, c.units), 0);
    EXPECT_NE(HxCoordRefSetZ(r, c.origin, c.units), 0);
    double x, y, u, z, zu;
    HxCoordRefGetXY(r, &x, &y, &u);
    HxCoordRefGetZ(r, &z, &zu);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(u, 1000);
    EXPECT_EQ(z, 3);
    EXPECT_EQ(zu, 100);
  }
  // For X and Y, NaN is an error; only Z and M grids can be removed this way.
  EXPECT_NE(HxCoordRefSetXY(r, kNaN, 0, 1), 0);
  // A NaN Z or M pair removes that grid.
  EXPECT_EQ(HxCoordRefSetZ(r, kNaN, 100), 0);
  double z, zu;
  HxCoordRefGetZ(r, &z, &zu);
  EXPECT_TRUE(std::isnan(z) && std::isnan(zu));
}

// v' = o + floor((v - o) * u + 0.5) / u: halves go up, NaN stays empty.
TEST_F(HxRef, SnapsToTheNearestGridLineHalvesUp) {
  // For -9.875: (-9.875 + 10) * 4 + 0.5 = 1, floor 1, and -10 + 1/4 = -9.75. For -9.876 the sum is
  // 0.996, floor 0, which gives -10.
  ASSERT_EQ(HxCoordRefSetXY(r, -10, 100, 4), 0);  // resolution 0.25
  ASSERT_EQ(HxCoordRefSetM(r, 0, 2), 0);
  ASSERT_EQ(HxCoordRefSetZ(r, -1000, 1), 0);
  struct Case {
    double in, out;
  } xs[] = {{-9.875, -9.75}, {-9.876, -10}, {-9.874, -9.75}, {0.1, 0}, {0.125, 0.25}, {5.3, 5.25}};
  for (const Case& c : xs) {
    // Y lies as far above its origin 100 as X above -10, so both must move by the same number of
    // steps.
    WKSPoint p{c.in, 100 + (c.in + 10)};
    double m = c.in + 10, z = c.in;
    ASSERT_EQ(HxCoordRefSnapPointArray(r, &p, &m, &z, 1), 0) << c.in;
    EXPECT_EQ(p.X, c.out) << c.in;
    EXPECT_EQ(p.Y, 100 + (c.out + 10)) << c.in;
    EXPECT_EQ(m, std::floor((c.in + 10) * 2 + 0.5) / 2) << c.in;
    EXPECT_EQ(z, -1000 + std::floor(c.in + 1000 + 0.5)) << c.in;
  }
  WKSPoint empty{kNaN, kNaN};
  double m = kNaN;
  EXPECT_EQ(HxCoordRefSnapPointArray(r, &empty, &m, nullptr, 1), 0);
  EXPECT_TRUE(std::isnan(empty.X) && std::isnan(empty.Y) && std::isnan(m));
}

// One value off the grid's range refuses the whole call before anything moves.
TEST_F(HxRef, SnapIsAllOrNothing) {
  ASSERT_EQ(HxCoordRefSetXY(r, 0, 0, 1), 0);
  // The first two points could be snapped; the third lies below the origin and would need a
  // negative step.
  WKSPoint pts[3] = {{1.4, 1.4}, {2.6, 2.6}, {-5, 0}};
  EXPECT_EQ(HxCoordRefSnapPointArray(r, pts, nullptr, nullptr, 3), HX_E_OUTOFGRID);
  EXPECT_EQ(pts[0].X, 1.4);
  EXPECT_EQ(pts[1].Y, 2.6);
  // 2147483645.4 + 0.5 has the floor 2147483645, the limit itself; from .5 upwards the result
  // would be one step too far.
  pts[2] = {2147483645.4, 0};  // rounds to N: still on the grid
  EXPECT_EQ(HxCoordRefSnapPointArray(r, pts, nullptr, nullptr, 3), 0);
  EXPECT_EQ(pts[0].X, 1);
  EXPECT_EQ(pts[2].X, 2147483645.0);

  double ms[1] = {1};
  EXPECT_EQ(HxCoordRefSnapPointArray(r, pts, ms, nullptr, 1), HX_E_NOGRID);  // no M grid
  EXPECT_EQ(HxCoordRefSnapPointArray(r, pts, nullptr, nullptr, -1), HX_E_COUNT);
  EXPECT_EQ(HxCoordRefSnapPointArray(r, nullptr, nullptr, nullptr, 1), HX_E_NULL);
  // A null point array is accepted when the count is 0, as nothing is read from it.
  EXPECT_EQ(HxCoordRefSnapPointArray(r, nullptr, nullptr, nullptr, 0), 0);
}

TEST_F(HxRef, DuplicateCopiesKindAndEqualityMatchesNaN) {
  ASSERT_EQ(HxCoordRefSetPrecision(r, 64), 0);
  ASSERT_EQ(HxCoordRefSetXY(r, 5, 6, 100), 0);
  _HxCoordRefRecord* other = nullptr;
  ASSERT_EQ(HxCoordRefCreate(&other), 0);
  EXPECT_FALSE(HxCoordRefIsEqual(r, other));
  ASSERT_EQ(HxCoordRefDuplicate(r, other), 0);
  EXPECT_TRUE(HxCoordRefIsEqual(r, other));  // Z and M are NaN on both sides
  int word = 0;
  HxCoordRefGetPrecision(other, &word);
  EXPECT_TRUE(word & c_hxPrecision64Bit);
  // A different kind is enough to make two records unequal.
  HxCoordRefSetPrecision(other, 32);
  EXPECT_FALSE(HxCoordRefIsEqual(r, other));
  EXPECT_TRUE(HxCoordRefIsEqual(nullptr, nullptr));
  EXPECT_FALSE(HxCoordRefIsEqual(r, nullptr));
  HxCoordRefFree(other);
}

}  // namespace
