// Vertex attribute records: comparison under tolerances, interpolation and ratios.
#include <gtest/gtest.h>

#include <cmath>

#include "support/FakeSpatialReference.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/ToleranceScope.h"

using namespace KOVA;

namespace {

// NaN sorts below every number and equals another NaN. The tolerance itself is excluded: 1.0 and
// 1.05 are equal under 0.1, but 1.0 and 1.5 still differ under 0.5.
TEST(PointAttributes, CompareDoublesNaNToleranceAware) {
  const struct {
    double a, b, tol;
    int expected;
  } cases[] = {{NAN, 1, 0, -1}, {1, NAN, 0, 1}, {NAN, NAN, 0, 0}, {1.0, 1.05, 0.1, 0},
               {1.0, 1.2, 0.1, -1}, {2, 1, 0, 1}, {1.0, 1.5, 0.5, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(PointAttributes::s_CompareDoublesNaNToleranceAware(c.a, c.b, c.tol), c.expected) << c.a << " " << c.b;
}

TEST(PointAttributes, IsEqualOverCommonAwarenessUnderTheZTolerance) {
  // The two records share no awareness flag, so nothing is compared and they count as equal
  // despite 5 and 7.
  PointAttributes zOnly{5, NAN, 0, 128}, mOnly{7, NAN, 0, 64};
  EXPECT_TRUE(zOnly.IsEqual(mOnly));
  PointAttributes a{5, NAN, 0, 128}, b{5.4, NAN, 0, 128}, c{5.6, NAN, 0, 128};
  EXPECT_FALSE(a.IsEqual(b));
  FakeSpatialReference* sr = new FakeSpatialReference();
  sr->zTolerance = 0.5;
  {
    // The tolerance of 0.5 holds while the scope lives: 5 and 5.4 now match, 5 and 5.6 do not. The
    // inner block ends the scope before the reference is released.
    ToleranceScope scope(static_cast<ISpatialReference2*>(sr), false, 128);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(c));
  }
  sr->Release();
}

TEST(SegmentAttributes, InterpolationOfZAndIDs) {
  SegmentAttributes s(128, 10, 20);
  EXPECT_EQ(s.InterpolateAttribute(128, 0.5), 15);
  EXPECT_EQ(s.InterpolateAttribute(128, 0), 10);
  EXPECT_EQ(s.InterpolateAttribute(128, 1), 20);
  // With one end NaN, ratio 1 must still give exactly 20. A plain blend of both ends would turn
  // that into NaN as well.
  SegmentAttributes half(128, NAN, 20);
  EXPECT_TRUE(std::isnan(half.InterpolateAttribute(128, 0)));
  EXPECT_EQ(half.InterpolateAttribute(128, 1), 20);
  EXPECT_TRUE(std::isnan(half.InterpolateAttribute(128, 0.5)));

  SegmentAttributes ids(16, 5, 7);
  PointAttributes out = PointAttributes::Empty();
  // IDs are not blended: each end gives its own, and halfway between 5 and 7 the result is 0, not
  // 6.
  for (auto [t, id] : {std::pair{0.0, 5}, {1.0, 7}, {0.5, 0}}) {
    ids.InterpolateAttributes(t, false, out);
    EXPECT_EQ(out.id, id);
  }
}

TEST(SegmentAttributes, RatiosOfMeasures) {
  SegmentAttributes m(64, 0, 100);
  double r = 0, r1 = 0, r2 = 0;
  EXPECT_TRUE(m.AttributeAsRatio(64, 25, &r));
  EXPECT_EQ(r, 0.25);
  EXPECT_FALSE(m.AttributeAsRatio(64, 150, &r));
  SegmentAttributes flat(64, 50, 50);
  // On a constant measure every position matches 50, so the call succeeds with an infinite ratio,
  // which callers must expect.
  EXPECT_TRUE(flat.AttributeAsRatio(64, 50, &r));
  EXPECT_TRUE(std::isinf(r));
  EXPECT_TRUE(m.AttributesAsRatios(64, 25, 75, &r1, &r2));
  EXPECT_EQ(r1, 0.25);
  EXPECT_EQ(r2, 0.75);
  // A range that partly overlaps is cut to the segment, so -10 becomes ratio 0. The range 150 to
  // 200 misses it entirely and fails.
  EXPECT_TRUE(m.AttributesAsRatios(64, -10, 50, &r1, &r2));
  EXPECT_EQ(r1, 0);
  EXPECT_FALSE(m.AttributesAsRatios(64, 150, 200, &r1, &r2));
  // The constant 50 lies within the descending range 100 to 0, which succeeds with a first ratio
  // of 1, but outside 60 to 70.
  EXPECT_TRUE(flat.AttributesAsRatios(64, 100, 0, &r1, &r2));
  EXPECT_EQ(r1, 1);
  EXPECT_FALSE(flat.AttributesAsRatios(64, 60, 70, &r1, &r2));
}

}  // namespace
