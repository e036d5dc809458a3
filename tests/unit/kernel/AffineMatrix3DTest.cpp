// The 4x4 affine matrix's read-outs: a scale, a move and a rotation by three angles composed
// in that order come back as the values composed, for angles of either sign.
#include <gtest/gtest.h>

#include <cmath>

#include "kernel/AffineMatrix3D.h"

namespace {

using KOVA::AffineMatrix3D;

TEST(AffineMatrix3DReadOuts, RecoverScalesMovesAndAngles) {
  struct Case {
    double k[3], t[3], r[3];
  };
  const Case cases[] = {
      {{2, 3, 4}, {5, 6, 7}, {0.2, 0.3, 0.4}},
      // A negative Y angle: its sine is negative, which must not turn the Z angle by pi.
      {{2, 3, 4}, {5, 6, 7}, {0.2, -0.3, 0.4}},
      {{0.5, 1, 8}, {-1, 0, 2}, {-1.2, -1.1, -2.9}},
      {{1, 1, 1}, {0, 0, 0}, {0, 0, 3}},
      {{7, 0.1, 2}, {1e3, -1e3, 5}, {1.5, 0.7, -0.01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r[0] << " " << c.r[1] << " " << c.r[2]);
    AffineMatrix3D m;
    m.Scale(c.k[0], c.k[1], c.k[2]);
    m.Move(c.t[0], c.t[1], c.t[2]);
    m.Rotate(c.r[0], c.r[1], c.r[2]);
    double r[3], k[3], t[3];
    m.QueryRotations(&r[0], &r[1], &r[2]);
    m.QueryScales(&k[0], &k[1], &k[2]);
    m.QueryTranslations(&t[0], &t[1], &t[2]);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(r[i], c.r[i], 1e-12) << "angle " << i;
      EXPECT_NEAR(k[i], c.k[i], 1e-12 * c.k[i]) << "scale " << i;
      EXPECT_NEAR(t[i], c.t[i], 1e-12 * (1 + std::fabs(c.t[i]))) << "move " << i;
    }
  }
}

TEST(AffineMatrix3DReadOuts, ThreeAngleRotationsTurnTheAxes) {
  AffineMatrix3D z;
  z.Rotate(0, 0, M_PI / 2);
  const WKSPointZ x = z.Transform({1, 0, 0});
  EXPECT_NEAR(x.X, 0, 1e-15);
  EXPECT_NEAR(x.Y, 1, 1e-15);
  AffineMatrix3D about;
  about.Rotate(M_PI / 2, 0, 0);
  const WKSPointZ y = about.Transform({0, 1, 0});
  EXPECT_NEAR(y.Y, 0, 1e-15);
  EXPECT_NEAR(y.Z, 1, 1e-15);
  EXPECT_GT(about.Determinant(), 0);
  AffineMatrix3D mirror;
  mirror.Scale(-1, 1, 1);
  EXPECT_LT(mirror.Determinant(), 0);
}

}  // namespace
