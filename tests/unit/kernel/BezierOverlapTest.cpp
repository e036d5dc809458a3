#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BezierTestForms.h"
#include "KernelFixture.h"

using namespace KOVA;
using namespace vxtest::kernel;
using vxtest::kernel::KernelTest;
using vxtest::kernel::kNone;

namespace {

class BezierOverlapTest : public KernelTest {
 protected:
  void SetUp() override {
    KernelTest::SetUp();
    SetTolerance(1e-6);
  }
  void TearDown() override {
    BezierCurveImpl::s_SetRecursionDepthLimitForTests(-1);
    KernelTest::TearDown();
  }
};

BezierCurveImpl Reversed(const BezierCurveImpl& c) {
  BezierCurveImpl r;
  c.ReverseOrientation(r);
  return r;
}

BezierCurveImpl Piece(const BezierCurveImpl& c, double t0, double t1) {
  BezierCurveImpl piece(c);
  piece.SubDivide(t0, false);
  piece.SubDivide((t1 - t0) / (1 - t0), true);
  return piece;
}

// A closed curve: a drop from the origin and back.
BezierCurveImpl Drop() { return Make({0, 0}, {4, 3}, {-1, 5}, {0, 0}); }

struct OverlapCase {
  const char* name;
  BezierCurveImpl a, b;
  bool overlap;
};

TEST_F(BezierOverlapTest, SharedStretchesAndNearMisses) {
  const BezierCurveImpl c = CShape();
  const BezierCurveImpl s = SShape();
  const BezierCurveImpl loop = Loop();
  const BezierCurveImpl drop = Drop();
  ASSERT_TRUE(loop.IsSelfIntersectingFlag());
  ASSERT_TRUE(drop.IsClosed());
  const std::vector<OverlapCase> cases = {
      {"copy", c, c, true},
      {"reversed", c, Reversed(c), true},
      {"inner points moved", c, Make({0, 0}, {1, 2.1}, {3, 2}, {4, 0}), false},
      {"middle piece", c, Piece(c, 0.25, 0.75), true},
      {"middle piece reversed", c, Reversed(Piece(s, 0.25, 0.75)), false},
      {"middle piece of the S, reversed", s, Reversed(Piece(s, 0.25, 0.75)), true},
      {"start piece", c, Piece(c, 0, 0.5), true},
      {"end piece", s, Piece(s, 0.4, 1), true},
      {"overlapping ends", Piece(s, 0, 0.6), Piece(s, 0.3, 1), true},
      {"touching ends only", Piece(s, 0, 0.5), Piece(s, 0.5, 1), false},
      {"one crossing", c, Make({2, -1}, {2.5, 1}, {1.5, 2}, {2, 3}), false},
      {"loop copy", loop, loop, true},
      {"loop reversed", loop, Reversed(loop), true},
      {"loop against its first half", loop, Piece(loop, 0, 0.5), true},
      {"loop against a C", loop, c, false},
      {"closed copy", drop, drop, true},
      {"closed reversed", drop, Reversed(drop), true},
      {"closed from another start", drop, Make({4, 0}, {8, 3}, {3, 5}, {4, 0}), false},
      {"closed against its first half", drop, Piece(drop, 0, 0.5), true},
      // Both inner control points on the chord, at other places: the same straight stretch.
      {"lines", Make({0, 0}, {1, 0}, {2, 0}, {3, 0}), Make({0, 0}, {0.2, 0}, {2.9, 0}, {3, 0}), true},
      {"line and its middle", Make({0, 0}, {1, 0}, {2, 0}, {3, 0}), Make({1, 0}, {1.5, 0}, {1.6, 0}, {2, 0}), true},
      {"point curve", c, Make({0, 0}, {0, 0}, {0, 0}, {0, 0}), false},
  };
  for (const OverlapCase& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.a.Overlap(k.b), k.overlap);
    EXPECT_EQ(k.b.Overlap(k.a), k.overlap);
  }
}

// Ends that meet in the same direction pair the inner points in that order: exchanging them
// gives another curve, however near the crosswise points lie.
TEST_F(BezierOverlapTest, CrosswiseInnerPointsAreAnotherCurve) {
  const BezierCurveImpl a = Make({0, 0}, {1, 2}, {3, 1}, {4, 0});
  const BezierCurveImpl crosswise = Make({0, 0}, {3, 1}, {1, 2}, {4, 0});
  EXPECT_FALSE(a.EqualControlPoints(crosswise));
  EXPECT_FALSE(a.Overlap(crosswise));
  EXPECT_FALSE(crosswise.Overlap(a));
  // Reversed, the crosswise pairing is the right one.
  EXPECT_TRUE(a.EqualControlPoints(Reversed(a)));
  // A closed curve's ends match both ways: its reversal pairs crosswise.
  EXPECT_TRUE(Drop().EqualControlPoints(Reversed(Drop())));
}

// Without a tolerance only exact copies overlap; coordinates that are no numbers overlap
// nothing; every loop cut stops at the depth limit.
TEST_F(BezierOverlapTest, DegenerateInputsEnd) {
  const BezierCurveImpl c = CShape();
  for (double tol : {kNone, 0.0}) {
    SetTolerance(tol);
    SCOPED_TRACE(tol);
    EXPECT_TRUE(c.Overlap(c));
    EXPECT_TRUE(c.Overlap(Reversed(c)));
    EXPECT_FALSE(c.Overlap(Piece(c, 0.25, 0.75)));
    EXPECT_TRUE(Loop().Overlap(Loop()));
  }
  SetTolerance(1e-6);
  const double nan = std::nan("");
  const BezierCurveImpl bad = Make({0, 0}, {nan, 1}, {2, nan}, {3, 0});
  EXPECT_FALSE(bad.Overlap(c));
  EXPECT_FALSE(c.Overlap(bad));

  const BezierCurveImpl loop = Loop();
  for (int depth : {0, 1}) {
    BezierCurveImpl::s_SetRecursionDepthLimitForTests(depth);
    SCOPED_TRACE(depth);
    EXPECT_TRUE(loop.Overlap(loop));
    EXPECT_TRUE(loop.Overlap(Reversed(loop)));
    EXPECT_FALSE(loop.Overlap(CShape()));
  }
  EXPECT_EQ(BezierCurveImpl::s_SetRecursionDepthLimitForTests(99), 1);
  EXPECT_EQ(BezierCurveImpl::RecursionDepthLimit(), BezierCurveImpl::c_RecursionDepthLimit);
}

TEST_F(BezierOverlapTest, PiecesThatKeepReportingALoopEnd) {
  // Coordinates near the top of the range: the squared speeds overflow, so every piece cut
  // from the curve is taken for a loop again. The cuts of the whole search are bounded, not
  // those of each branch alone (2^60 pieces).
  const BezierCurveImpl huge = Make({-0x1.21f564215e5fcp+2, 0x1.7e43c8800759cp+996},
                                    {0x1.7e43c8800759cp+996, -0x1.1a1d6c7be8b84p+2},
                                    {-0x1.33892f8f0bfacp+2, 0x1.56e1fc2f8f359p-997},
                                    {-0x1.9a2c11a7a847cp+1, 0x1.cc009e0c55d0cp+1});
  const BezierCurveImpl other = Make({1, 1e17}, {3, -1.4}, {6.3, -4.7}, {4.8, -0.5});
  for (double tol : {kNone, 1e-6}) {
    SetTolerance(tol);
    SCOPED_TRACE(tol);
    EXPECT_FALSE(huge.Overlap(other));
    EXPECT_FALSE(other.Overlap(huge));
  }
}

}  // namespace
