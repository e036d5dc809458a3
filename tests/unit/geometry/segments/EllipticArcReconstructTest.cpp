// The elliptic arc rebuilt from its points: the 25 points of an arc carried by an affine map
// fit back to the exact image of the arc (mirrors run the other way), and points that make no
// arc are refused with the arc as it was.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/segments/EllipticArc.h"
#include "kernel/AffineMatrix.h"
#include "support/ErrorRecord.h"

using KOVA::AffineMatrix;
using KOVA::EllipticArc;
using KOVA::EllipticArcImpl;

namespace {

const double c_Pi = std::acos(-1.0);

// Owns the one reference to an arc about (3, -2). Copying is deleted because a second destructor
// would release the arc again. The constructor checks with EXPECT, since gtest's ASSERT macros
// cannot be used in constructors.
struct Held {
  EllipticArc* arc = new EllipticArc(static_cast<IUnknown*>(nullptr));
  Held(double rotation, double fromV, double sweep) {
    EXPECT_TRUE(arc->Value().PutCoordsByAngle(false, {3, -2}, fromV, sweep, rotation, 4, 0.4, true));
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { arc->Release(); }
  const EllipticArcImpl& v() const { return arc->Value(); }
};

// The ratio runs from 0 at the arc's start to 1 at its end.
WKSPoint At(const EllipticArcImpl& arc, double ratio) {
  WKSPoint p{};
  arc.QueryPoint(false, 0, ratio, true, p);
  return p;
}

// Within the nearest-point query's convergence, about a / 2^31 without a tolerance in force.
double Off(const EllipticArcImpl& arc, const WKSPoint& p) {
  WKSPoint nearest{};
  double squared = 0, along = 0;
  bool right = false;
  arc.QueryPointAndDistance(false, 0, &p, true, &nearest, &squared, &along, &right);
  return std::sqrt(squared);
}

// The coefficients are two rows, x' = c0 x + c1 y + c2 and y' = c3 x + c4 y + c5. Map(1, 1.5, -4,
// 0, 1, 2) takes (3, -2) to (-4, 0).
AffineMatrix Map(double c0, double c1, double c2, double c3, double c4, double c5) {
  AffineMatrix m;
  const double c[6] = {c0, c1, c2, c3, c4, c5};
  m.SetLinearCoefficients(c);
  return m;
}

TEST(EllipticArcReconstruct, AffineImagesOfItsPointsFitBackToTheImage) {
  const struct {
    const char* what;
    AffineMatrix m;
  } maps[] = {
      {"identity", Map(1, 0, 0, 0, 1, 0)},
      {"shear and shift", Map(1, 1.5, -4, 0, 1, 2)},
      {"mirror with shear", Map(0.4, 2, -1, 1.3, -0.2, 4)},
  };
  // The sign of the sweep gives the direction and its size the kind: 2.0 is less than half a turn,
  // 4.5 is more.
  const struct {
    const char* what;
    double rotation, fromV, sweep;
  } arcs[] = {
      {"counter-clockwise minor", 0.3, 0.2, 2.0},
      {"clockwise major", -0.5, 1.0, -4.5},
      {"whole ellipse", 0.9, 0.4, 2 * c_Pi},
  };
  for (const auto& map : maps)
    for (const auto& a : arcs) {
      SCOPED_TRACE(std::string(map.what) + ", " + a.what);
      Held arc(a.rotation, a.fromV, a.sweep);
      const EllipticArcImpl before = arc.v();
      WKSPoint points[EllipticArc::c_ReconstructionPoints];
      bool closed = false;
      arc.arc->PopulateReconstructionArray(points, closed);
      // Exact comparison works because both sides come from the same product, 2 * c_Pi.
      EXPECT_EQ(closed, std::fabs(a.sweep) == 2 * c_Pi);
      // Source and destination are the same array, so from here on the points hold the image.
      ASSERT_TRUE(map.m.TransformPoints(false, EllipticArc::c_ReconstructionPoints, &points[0].X, &points[0].X));
      ASSERT_EQ(arc.arc->Reconstruct5Points(closed, points), S_OK);
      const EllipticArcImpl& after = arc.v();
      // The ends are the transformed ends exactly.
      EXPECT_EQ(after.m_from.X, points[0].X);
      EXPECT_EQ(after.m_from.Y, points[0].Y);
      // The arc's end is at index 5, not at the last index. A closed arc is checked by its start
      // alone.
      if (!closed) {
        EXPECT_EQ(after.m_to.X, points[5].X);
        EXPECT_EQ(after.m_to.Y, points[5].Y);
      }
      // An affine map need not keep fractions of arc length, so each mapped point is measured to
      // the nearest point of the new arc, not to the point at the same ratio.
      for (int i = 0; i <= 32; ++i) EXPECT_LT(Off(after, map.m.Transform(At(before, i / 32.0))), 1e-7) << i;
      // A negative determinant flips the direction: for the mirror it is 0.4 * -0.2 - 2 * 1.3 =
      // -2.68.
      EXPECT_EQ(after.IsCCW(), before.IsCCW() != (map.m.Determinant() < 0));
    }
}

TEST(EllipticArcReconstruct, PointsThatMakeNoArcChangeNothing) {
  Held arc(0.3, 0.2, 2.0);
  const EllipticArcImpl before = arc.v();
  WKSPoint points[EllipticArc::c_ReconstructionPoints];
  bool closed = false;
  arc.arc->PopulateReconstructionArray(points, closed);
  // Only X is spoiled; the Y values stay finite, so one bad coordinate per point must suffice for
  // the refusal.
  for (WKSPoint& p : points) p.X = std::nan("");
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(arc.arc->Reconstruct5Points(closed, points), static_cast<HRESULT>(0x80040203));
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_TRUE(arc.v() == before);
  EXPECT_EQ(arc.arc->Reconstruct5Points(closed, nullptr), E_POINTER);
  EXPECT_TRUE(arc.v() == before);
}

}  // namespace
