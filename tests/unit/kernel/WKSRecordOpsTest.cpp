// The point and envelope record operations the segments build on: vector arithmetic, the
// foot on a segment, the exact segment test (with GEOS as oracle), envelope construction and
// measures, and byte swapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "kernel/WKSOps.h"
#include "support/GeosBuild.h"

namespace {

// Stands for an empty coordinate throughout: WKS::IsEmpty recognises it, and a plain == on it is
// false even against itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;

// Two empty boxes count as the same. Comparing their fields alone would say otherwise, because NaN
// never equals NaN, so emptiness is settled before the four comparisons.
bool Same(const WKSEnvelope& a, const WKSEnvelope& b) {
  if (WKS::IsEmpty(a) || WKS::IsEmpty(b)) return WKS::IsEmpty(a) && WKS::IsEmpty(b);
  return a.XMin == b.XMin && a.YMin == b.YMin && a.XMax == b.XMax && a.YMax == b.YMax;
}

TEST(WKSPointOps, VectorArithmetic) {
  const WKSPoint p{3, -4};
  // The second argument picks the norm: 0 gives the sum of absolute values, |3| + |-4| = 7, and 2
  // gives the Euclidean length, 5.
  EXPECT_EQ(WKS::Norm(p, 0), 7);
  EXPECT_EQ(WKS::Norm(p, 2), 5);
  EXPECT_EQ(WKS::Distance(WKSPoint{1, 1}, WKSPoint{4, 5}), 5);
  // Scale takes the wanted length, not a factor: (3, -4) has length 5, so asking for 10 gives (6,
  // -8).
  WKSPoint s = WKS::Scale(p, 10);
  EXPECT_NEAR(s.X, 6, 1e-15);
  EXPECT_NEAR(s.Y, -8, 1e-15);
  WKSPoint u = WKS::Unit(p, 2);
  EXPECT_NEAR(u.X, 0.6, 1e-15);
  // Dividing by norm 0 instead of norm 2 makes the divisor 7, hence 3/7 where the case above has
  // 3/5.
  WKSPoint u0 = WKS::Unit(p, 0);
  EXPECT_NEAR(u0.X, 3.0 / 7, 1e-15);
  EXPECT_EQ(WKS::Perp(p, true).X, -4);  // clockwise: (y, -x)
  EXPECT_EQ(WKS::Perp(p, true).Y, -3);
  EXPECT_EQ(WKS::Perp(p, false).X, 4);  // counter-clockwise: (-y, x)
  EXPECT_EQ(WKS::Perp(p, false).Y, 3);
  WKSPoint r = WKS::Rotate({1, 0}, kPi / 2);
  EXPECT_NEAR(r.X, 0, 1e-15);
  EXPECT_NEAR(r.Y, 1, 1e-15);
  r = WKS::Rotate(p, kPi);
  EXPECT_NEAR(r.X, -3, 1e-14);
  EXPECT_NEAR(r.Y, 4, 1e-14);
  // A vector pointing straight down has angle -pi/2, not 3 pi/2, so directions below the x axis
  // come out negative.
  EXPECT_NEAR(WKS::Angle({0, -2}), -kPi / 2, 1e-15);
  double x = 0, y = 0;
  WKS::QueryCoords(p, &x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, -4);
  // Either output pointer may be null, and the call then has to return without writing.
  WKS::QueryCoords(p, nullptr, nullptr);
  WKSPoint e{1, 2};
  WKS::SetEmpty(e);
  EXPECT_TRUE(WKS::IsEmpty(e));
  EXPECT_TRUE(WKS::IsEmpty(WKS::Rotate(e, 1)));
}

TEST(WKSPointOps, ProjectedPointOnTheSegment) {
  struct Case {
    const char* what;
    WKSPoint p, a, b;
    // With 0 the foot is clamped to the segment; with 3 it may leave it past the end. For p = (4,
    // -1) on (0, 0)-(2, 0), that is the difference between the foot (2, 0) at distance sqrt(5) and
    // the foot (4, 0) at distance 1.
    long extension;
    WKSPoint foot;
    // t is the foot's position as a fraction of the way from a to b, so x = 4 on a segment from 0
    // to 2 gives t = 2. A segment of no length gives t = 0 and the distance to its single point.
    double t, distance;
  } cases[] = {
      {"inside", {1, 1}, {0, 0}, {2, 0}, 0, {1, 0}, 0.5, 1},
      {"before the start, clamped", {-1, 1}, {0, 0}, {2, 0}, 0, {0, 0}, 0, std::sqrt(2.0)},
      {"beyond the end, clamped", {4, -1}, {0, 0}, {2, 0}, 0, {2, 0}, 1, std::sqrt(5.0)},
      {"beyond the end, on the line", {4, -1}, {0, 0}, {2, 0}, 3, {4, 0}, 2, 1},
      {"degenerate segment", {3, 4}, {0, 0}, {0, 0}, 0, {0, 0}, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No case expects -9, so an output that the call leaves unwritten shows up as a failure.
    double t = -9, d = -9;
    bool right = false;
    WKSPoint f = WKS::ProjectedPoint(c.p, c.a, c.b, c.extension, &t, &right, &d);
    EXPECT_NEAR(f.X, c.foot.X, 1e-15);
    EXPECT_NEAR(f.Y, c.foot.Y, 1e-15);
    EXPECT_NEAR(t, c.t, 1e-15);
    EXPECT_NEAR(d, c.distance, 1e-15);
  }
  // The segment runs towards positive x, so a point below it is on its right. The null arguments
  // show that each output can be left out.
  bool right = false;
  WKS::ProjectedPoint({1, -1}, {0, 0}, {2, 0}, 0, nullptr, &right, nullptr);
  EXPECT_TRUE(right);
  double t = 0, d = 0;
  WKSPoint f = WKS::ProjectedPoint({kNaN, 1}, {0, 0}, {2, 0}, 0, &t, nullptr, &d);
  EXPECT_TRUE(WKS::IsEmpty(f));
  EXPECT_TRUE(std::isnan(d));
  // An empty segment end has the same effect on the distance as an empty point: it becomes NaN
  // rather than a number measured from the other end.
  f = WKS::ProjectedPoint({1, 1}, {0, 0}, {kNaN, 0}, 0, nullptr, nullptr, &d);
  EXPECT_TRUE(std::isnan(d));
}

TEST(WKSPointOps, SegmentsMeet) {
  struct Case {
    const char* what;
    WKSPoint a, b, c, d;
    // Touching counts as meeting, whether at an end, along a shared piece or as a single point on
    // the other segment. A NaN or infinite coordinate makes the answer false.
    bool meet;
  } cases[] = {
      {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, true},
      {"apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, false},
      {"T: an end on the other", {0, 0}, {2, 0}, {1, 0}, {1, 5}, true},
      {"end to end", {0, 0}, {1, 1}, {1, 1}, {2, 0}, true},
      {"collinear, touching at an end", {0, 0}, {1, 0}, {1, 0}, {3, 0}, true},
      {"collinear, overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, true},
      {"collinear, one inside the other", {0, 0}, {4, 4}, {3, 3}, {1, 1}, true},
      {"collinear, apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
      {"parallel", {0, 0}, {2, 0}, {0, 1e-300}, {2, 1e-300}, false},
      {"would cross beyond an end", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false},
      {"degenerate on the other", {1, 1}, {1, 1}, {0, 0}, {2, 2}, true},
      {"degenerate on the other's line only", {3, 3}, {3, 3}, {0, 0}, {2, 2}, false},
      {"degenerate off the other", {1, 0}, {1, 0}, {0, 0}, {2, 2}, false},
      {"both degenerate, equal", {1, 2}, {1, 2}, {1, 2}, {1, 2}, true},
      {"both degenerate, apart", {1, 2}, {1, 2}, {1, 3}, {1, 3}, false},
      // One unit in the last place off the other segment, on the side of its far end.
      {"nearly touching", {0.1, 0.1}, {0.3, 0.3}, {0.2, 0.2 + 2.8e-17}, {1, 5}, false},
      {"NaN end", {kNaN, 0}, {2, 2}, {0, 2}, {2, 0}, false},
      {"NaN in the other", {0, 0}, {2, 2}, {0, 2}, {2, kNaN}, false},
      {"infinite end", {0, 0}, {std::numeric_limits<double>::infinity(), 0}, {1, -1}, {1, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The answer holds for either order of the segments and of their ends.
    EXPECT_EQ(WKS::Intersect(c.a, c.b, c.c, c.d), c.meet);
    EXPECT_EQ(WKS::Intersect(c.b, c.a, c.c, c.d), c.meet);
    EXPECT_EQ(WKS::Intersect(c.c, c.d, c.a, c.b), c.meet);
    EXPECT_EQ(WKS::Intersect(c.d, c.c, c.b, c.a), c.meet);
  }
}

TEST(WKSPointOps, OrientationIsExact) {
  // Points on the diagonal y = x that rounded arithmetic misjudges near 0.5.
  const WKSPoint a{12, 12}, b{24, 24};
  for (int i = 0; i < 64; ++i) {
    // 2^-53 is the spacing of doubles from 0.5 up to 1, so x steps through neighbouring values
    // without rounding. Step 0 lies on the diagonal and expects 0; the other 63 lie to the right
    // of the direction from a to b and expect -1.
    const double x = 0.5 + i * 0x1p-53, y = 0.5;
    const int expected = y > x ? 1 : (y < x ? -1 : 0);
    EXPECT_EQ(WKS::Orientation(a, b, {x, y}), expected) << i;
    // Reversing the base line swaps left and right, so the sign must flip exactly.
    EXPECT_EQ(WKS::Orientation(b, a, {x, y}), -expected) << i;
  }
  EXPECT_EQ(WKS::Orientation({0, 0}, {1, 0}, {0, 1}), 1);
  EXPECT_EQ(WKS::Orientation({0, 0}, {1, 0}, {0, -1}), -1);
  // A zero result does not prove that three distinct points are collinear: a base line of no
  // length and a NaN coordinate give 0 as well.
  EXPECT_EQ(WKS::Orientation({0, 0}, {0, 0}, {0, -1}), 0);
  EXPECT_EQ(WKS::Orientation({0, 0}, {kNaN, 0}, {0, -1}), 0);
}

// GEOS decides segment intersection with exact predicates as well: on random segments, with
// shared ends, collinear pieces and points on a grid, the two agree on every case.
TEST(WKSPointOps, SegmentsMeetAsGeosSays) {
  const vxtest::Context h;  // finished on every way out, an assertion's too
  // The fixed seed repeats the engine's sequence, so a failing k can be run again with the same
  // standard library.
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> u(-10, 10);
  std::uniform_int_distribution<int> grid(-3, 3);
  int met = 0;
  for (int k = 0; k < 4000; ++k) {
    WKSPoint p[4];
    // Odd k draws real coordinates, which are almost never degenerate. Even k draws from a 7 by 7
    // grid, where equal points, collinear segments and ends lying on the other segment turn up
    // often.
    for (WKSPoint& q : p)
      q = k % 2 ? WKSPoint{u(random), u(random)} : WKSPoint{double(grid(random)), double(grid(random))};
    if (k % 7 == 0) p[2] = p[1];  // a shared end
    // Mirrors p[0] through p[1]: (0, 0) and (1, 2) give (2, 4). When k is also a multiple of 7,
    // p[2] equals p[1], and the second segment continues the first end to end.
    if (k % 11 == 0) p[3] = {2 * p[1].X - p[0].X, 2 * p[1].Y - p[0].Y};  // along the first
    double x = 0, y = 0;
    // GEOS returns 1 when the segments meet, -1 when they do not and 0 on an error, so an error
    // has to be ruled out before the answers are compared. The meeting point in x and y is not
    // used.
    const int geos = GEOSSegmentIntersection_r(h, p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y, p[3].X, p[3].Y, &x, &y);
    ASSERT_NE(geos, 0) << k;
    const bool ours = WKS::Intersect(p[0], p[1], p[2], p[3]);
    EXPECT_EQ(ours, geos == 1) << k << ": " << p[0].X << "," << p[0].Y << " " << p[1].X << "," << p[1].Y << " "
                               << p[2].X << "," << p[2].Y << " " << p[3].X << "," << p[3].Y;
    met += ours;
  }
  EXPECT_GT(met, 500);  // the sample holds both answers in number
}

TEST(WKSEnvelopeOps, ConstructionAndGrowth) {
  const WKSEnvelope box{1, 2, 5, 3};
  // The two corners may come in any order, since each axis is sorted on its own: x from 5 and 1, y
  // from 3 and 2. The next call gives the other diagonal of the same box.
  EXPECT_TRUE(Same(WKS::EnvelopeOf(5, 3, 1, 2), box));
  EXPECT_TRUE(Same(WKS::EnvelopeOf(WKSPoint{1, 3}, WKSPoint{5, 2}), box));
  WKSEnvelope e{};
  WKS::PutCoords(e, 5, 2, 1, 3);
  EXPECT_TRUE(Same(e, box));
  // A NaN corner gives an empty box, not one that has dropped the NaN.
  EXPECT_TRUE(WKS::IsEmpty(WKS::EnvelopeOf(kNaN, 0, 1, 1)));
  // The one NaN is in the last argument, yet all four fields must become NaN, and none may keep
  // its value from the box stored before.
  WKS::PutCoords(e, 0, 0, 1, kNaN);
  EXPECT_TRUE(std::isnan(e.XMin) && std::isnan(e.YMin) && std::isnan(e.XMax) && std::isnan(e.YMax));

  // The first point is empty, so the box cannot simply start from element 0. The three complete
  // points (4, -1), (0, 2) and (2, 7) span x from 0 to 4 and y from -1 to 7.
  const WKSPoint points[] = {{kNaN, kNaN}, {4, -1}, {0, 2}, {kNaN, 5}, {2, 7}};
  EXPECT_TRUE(Same(WKS::EnvelopeOf(5L, points), WKSEnvelope{0, -1, 4, 7}));
  EXPECT_TRUE(WKS::IsEmpty(WKS::EnvelopeOf(1L, points)));
  EXPECT_TRUE(WKS::IsEmpty(WKS::EnvelopeOf(0L, points)));
  EXPECT_TRUE(WKS::IsEmpty(WKS::EnvelopeOf(3L, nullptr)));

  WKSEnvelope g = WKS::EmptyEnvelope();
  WKS::AddPoint(g, {kNaN, 1});
  EXPECT_TRUE(WKS::IsEmpty(g));
  // The first real point turns an empty box into one of zero size at that point. Comparing against
  // the NaN bounds would leave it empty.
  WKS::AddPoint(g, {2, 3});
  EXPECT_TRUE(Same(g, WKSEnvelope{2, 3, 2, 3}));
  WKS::AddPoint(g, {-1, 4});
  EXPECT_TRUE(Same(g, WKSEnvelope{-1, 3, 2, 4}));
  WKS::Move(g, 1, -3);
  EXPECT_TRUE(Same(g, WKSEnvelope{0, 0, 3, 1}));
  WKSEnvelope empty = WKS::EmptyEnvelope();
  WKS::Move(empty, 1, 1);
  EXPECT_TRUE(WKS::IsEmpty(empty));

  EXPECT_EQ(WKS::MaxDimension(box), 4);
  // The larger side counts, whichever axis it is on: the box above is 4 wide and 1 high, this one
  // 1 wide and 6 high.
  EXPECT_EQ(WKS::MaxDimension(WKSEnvelope{0, 0, 1, 6}), 6);
  EXPECT_TRUE(std::isnan(WKS::MaxDimension(WKS::EmptyEnvelope())));
}

TEST(WKSEnvelopeOps, DistanceBetweenBoxesAndCorners) {
  const WKSEnvelope a{0, 0, 2, 2};
  struct Case {
    WKSEnvelope b;
    // The distance combines the gaps on the two axes, where overlapping ranges give a gap of 0.
    // The box at (5, 6) is 3 away in x and 4 in y, so 5; a box lying wholly inside the other is at
    // 0.
    double distance;
  } cases[] = {
      {{1, 1, 3, 3}, 0}, {{2, 0, 3, 1}, 0}, {{2, 2, 3, 3}, 0},  // overlapping, side and corner touching
      {{5, 0, 6, 1}, 3}, {{-4, 1, -3, 5}, 3}, {{5, 6, 7, 8}, 5},  {{0.5, 0.5, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WKS::Distance(a, c.b), c.distance) << c.b.XMin;
    EXPECT_EQ(WKS::Distance(c.b, a), c.distance) << c.b.XMin;
  }
  EXPECT_TRUE(std::isnan(WKS::Distance(a, WKS::EmptyEnvelope())));
  // Corners clockwise from the lower left; the fifth closes the ring.
  const WKSEnvelope r{1, 2, 3, 5};
  const WKSPoint expected[5] = {{1, 2}, {1, 5}, {3, 5}, {3, 2}, {1, 2}};
  WKSPoint corners[5];
  WKS::QueryCorners(r, 5, corners);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(corners[i].X, expected[i].X) << i;
    EXPECT_EQ(corners[i].Y, expected[i].Y) << i;
    EXPECT_EQ(WKS::Corner(r, i).X, expected[i].X) << i;
    EXPECT_EQ(WKS::Corner(r, i).Y, expected[i].Y) << i;
    // Along this 2 by 3 box the corners lie at 0, 3, 5 and 8. The fifth is corner 0 again, where
    // the distance falls back to 0, so it is left out.
    if (i > 0 && i < 4) {
      EXPECT_GT(WKS::BoundaryDistance(r, corners[i]), WKS::BoundaryDistance(r, corners[i - 1]));
    }
  }
}

TEST(WKSByteOrder, SwapsEachElement) {
  double d[2] = {1.0, -2.5};
  WKS::SwapDouble(d, 2);
  uint64_t bits;
  // The swapped bytes are read as an integer, because as a double they no longer mean 1.0. Its
  // pattern 0x3FF0000000000000 reversed byte by byte is 0xF03F.
  std::memcpy(&bits, &d[0], 8);
  EXPECT_EQ(bits, 0x000000000000F03Full);
  WKS::SwapDouble(d, 2);
  EXPECT_EQ(d[0], 1.0);
  EXPECT_EQ(d[1], -2.5);
  int32_t i[2] = {0x01020304, -2};
  WKS::SwapInt(i, 2);
  EXPECT_EQ(i[0], 0x04030201);
  // -2 is 0xFFFFFFFE, so the low byte FE moves to the top. The cast keeps the comparison unsigned.
  EXPECT_EQ(static_cast<uint32_t>(i[1]), 0xFEFFFFFFu);
  // A count of 0 must leave the array alone, so the value swapped above is still there.
  WKS::SwapInt(i, 0);
  EXPECT_EQ(i[0], 0x04030201);
}

}  // namespace
