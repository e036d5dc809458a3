// The elliptic arc's transformation and snapping: affine images checked point by point against
// the transformed arc both ways (mirrors keep the image, not its complement), non-affine maps
// met exactly at the control points, the rebuild from points where no shortcut serves,
// refusals that leave the arc, and snapping to a grid.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/MatrixTransformation.h"
#include "kernel/AffineMatrix.h"
#include "support/ErrorRecord.h"
#include "support/FakeSpatialReference.h"
#include "support/ScaleTransformation.h"

using KOVA::AffineMatrix;
using KOVA::EllipticArc;
using KOVA::EllipticArcImpl;

namespace {

const double c_Pi = std::acos(-1.0);

struct HeldEllipticArc {
  EllipticArc* arc = new EllipticArc(static_cast<IUnknown*>(nullptr));
  HeldEllipticArc() = default;
  HeldEllipticArc(WKSPoint center, double a, double ratio, double rotation, double fromV, double sweep) {
    EXPECT_TRUE(arc->Value().PutCoordsByAngle(false, center, fromV, sweep, rotation, a, ratio, true));
  }
  HeldEllipticArc(const HeldEllipticArc&) = delete;
  HeldEllipticArc& operator=(const HeldEllipticArc&) = delete;
  ~HeldEllipticArc() { arc->Release(); }
  EllipticArc* operator->() const { return arc; }
  const EllipticArcImpl& v() const { return arc->Value(); }
};

double DistanceToArc(const EllipticArcImpl& arc, const WKSPoint& p) {
  WKSPoint nearest{};
  double squared = 0, along = 0;
  bool right = false;
  arc.QueryPointAndDistance(false, 0, &p, true, &nearest, &squared, &along, &right);
  return std::sqrt(squared);
}

WKSPoint PointAt(const EllipticArcImpl& arc, double ratio) {
  WKSPoint p{};
  arc.QueryPoint(false, 0, ratio, true, p);
  return p;
}

// (Within the nearest-point query's convergence, about a / 2^31 without a tolerance in force.)
// Every sample of the image of the old arc lies on the new arc, and every sample of the new arc
// maps back onto the old one; the ends are the images of the old ends.
void ExpectAffineImage(const EllipticArcImpl& before, const EllipticArcImpl& after, const AffineMatrix& m,
                       double tolerance) {
  ASSERT_FALSE(after.IsEmpty());
  EXPECT_NEAR(after.m_from.X, m.Transform(before.m_from).X, tolerance);
  EXPECT_NEAR(after.m_from.Y, m.Transform(before.m_from).Y, tolerance);
  EXPECT_NEAR(after.m_to.X, m.Transform(before.m_to).X, tolerance);
  EXPECT_NEAR(after.m_to.Y, m.Transform(before.m_to).Y, tolerance);
  ASSERT_TRUE(m.UpdateInverse());
  for (int i = 0; i <= 64; ++i) {
    const double t = i / 64.0;
    EXPECT_LT(DistanceToArc(after, m.Transform(PointAt(before, t))), tolerance) << "image sample " << t;
    WKSPoint back = PointAt(after, t);
    ASSERT_TRUE(m.TransformPoints(true, 1, &back.X, &back.X));
    EXPECT_LT(DistanceToArc(before, back), tolerance) << "sample mapped back " << t;
  }
}

AffineMatrix Coefficients(double c0, double c1, double c2, double c3, double c4, double c5) {
  AffineMatrix m;
  const double c[6] = {c0, c1, c2, c3, c4, c5};
  m.SetLinearCoefficients(c);
  return m;
}

struct MapCase {
  const char* what;
  AffineMatrix m;
};

std::vector<MapCase> AffineMaps() {
  AffineMatrix rotateAboutCenter;
  rotateAboutCenter.Move(-3, 1);
  rotateAboutCenter.Rotate(c_Pi / 2);
  rotateAboutCenter.Move(3, 1);
  AffineMatrix rotateAndMove;
  rotateAndMove.Rotate(0.7);
  rotateAndMove.Move(100, -50);
  return {
      {"uniform scale", Coefficients(2, 0, 0, 0, 2, 0)},
      {"quarter turn about the center", rotateAboutCenter},
      {"rotation and shift", rotateAndMove},
      {"axis scale", Coefficients(3, 0, 1, 0, 0.5, 2)},
      {"shear", Coefficients(1, 1.5, 0, 0, 1, 0)},
      {"mirror in the y axis", Coefficients(-1, 0, 0, 0, 1, 0)},
      {"mirror with shear", Coefficients(0.4, 2, -1, 1.3, -0.2, 4)},
  };
}

struct ArcCase {
  const char* what;
  double rotation, fromV, sweep;
};

const ArcCase c_arcs[] = {
    {"counter-clockwise minor", 0.3, 0.2, 2.0},
    {"clockwise major", -0.5, 1.0, -4.5},
    {"whole ellipse", 0.9, 0.4, 2 * c_Pi},
};

TEST(EllipticArcTransform, AffineImagesLieOnTheTransformedArcBothWays) {
  for (const MapCase& c : AffineMaps())
    for (const ArcCase& a : c_arcs) {
      SCOPED_TRACE(std::string(c.what) + ", " + a.what);
      HeldEllipticArc arc({3, 1}, 4, 0.5, a.rotation, a.fromV, a.sweep);
      const EllipticArcImpl before = arc.v();
      KOVA::MatrixTransformation t(c.m);
      ASSERT_EQ(arc->Transform(kovaTransformForward, &t), S_OK);
      ExpectAffineImage(before, arc.v(), c.m, 1e-7);
      // A mirror reverses the direction of travel; nothing else does.
      EXPECT_EQ(arc.v().IsCCW(), before.IsCCW() != (c.m.Determinant() < 0));
    }
}

// The rebuild from points, where no shortcut serves: the 25 points of an arc carried by an
// affine map fit back to its exact image, the ends exactly, a mirror running the other way.
TEST(EllipticArcTransform, ArcsRebuiltFromTheirPointsImagesAreTheImage) {
  for (const MapCase& c : AffineMaps())
    for (const ArcCase& a : c_arcs) {
      SCOPED_TRACE(std::string(c.what) + ", " + a.what);
      HeldEllipticArc arc({3, 1}, 4, 0.5, a.rotation, a.fromV, a.sweep);
      const EllipticArcImpl before = arc.v();
      WKSPoint points[EllipticArc::c_ReconstructionPoints];
      bool closed = false;
      arc->PopulateReconstructionArray(points, closed);
      EXPECT_EQ(closed, std::fabs(a.sweep) == 2 * c_Pi);
      ASSERT_TRUE(c.m.TransformPoints(false, EllipticArc::c_ReconstructionPoints, &points[0].X, &points[0].X));
      ASSERT_EQ(arc->Reconstruct5Points(closed, points), S_OK);
      EXPECT_EQ(arc.v().m_from.X, points[0].X);
      EXPECT_EQ(arc.v().m_from.Y, points[0].Y);
      ExpectAffineImage(before, arc.v(), c.m, 1e-7);
      EXPECT_EQ(arc.v().IsCCW(), before.IsCCW() != (c.m.Determinant() < 0));
    }
  // Points that make no arc change nothing.
  HeldEllipticArc arc({3, 1}, 4, 0.5, 0.3, 0.2, 2.0);
  const EllipticArcImpl before = arc.v();
  WKSPoint points[EllipticArc::c_ReconstructionPoints];
  bool closed = false;
  arc->PopulateReconstructionArray(points, closed);
  for (WKSPoint& p : points) p.X = std::nan("");
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(arc->Reconstruct5Points(closed, points), VX_E_BAD_VALUE);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(arc->Reconstruct5Points(closed, nullptr), E_POINTER);
  EXPECT_TRUE(arc.v() == before);
}

TEST(EllipticArcTransform, ScalesAndRotationsKeepTheAxesTheyShould) {
  // A scale of 2 doubles both axes and keeps ratio and rotation.
  HeldEllipticArc arc({0, 0}, 4, 0.5, 0.3, 0.2, 2.0);
  const AffineMatrix twice = Coefficients(2, 0, 0, 0, 2, 0);
  KOVA::MatrixTransformation scale(twice);
  ASSERT_EQ(arc->Transform(kovaTransformForward, &scale), S_OK);
  arc.v().UpdateAxesClassic();
  EXPECT_NEAR(arc.v().m_semiMajor, 8, 1e-12);
  EXPECT_NEAR(arc.v().m_axisRatio, 0.5, 1e-12);
  EXPECT_NEAR(std::remainder(arc.v().m_rotation - 0.3, c_Pi), 0, 1e-12);
  // A circle scaled along x: ratio 0.5, major axis along x.
  HeldEllipticArc circle({1, 1}, 2, 1, 0, 0.5, 2.0);
  const AffineMatrix alongX = Coefficients(2, 0, 0, 0, 1, 0);
  KOVA::MatrixTransformation stretch(alongX);
  ASSERT_EQ(circle->Transform(kovaTransformForward, &stretch), S_OK);
  circle.v().UpdateAxesClassic();
  EXPECT_NEAR(circle.v().m_semiMajor, 4, 1e-12);
  EXPECT_NEAR(circle.v().m_axisRatio, 0.5, 1e-12);
  EXPECT_NEAR(std::sin(circle.v().m_rotation), 0, 1e-12);
}

// A map no affine one matches: x' = x + 0.05 y^2, y' = y.
class BendingTransformation : public vxtest::StackTransformation {
 public:
  HRESULT TransformPointsFF(kovaTransformDirection, LONG n, double* in, double* out) override {
    for (LONG i = 0; i < n; ++i) {
      const double x = in[2 * i], y = in[2 * i + 1];
      out[2 * i] = x + 0.05 * y * y;
      out[2 * i + 1] = y;
    }
    return S_OK;
  }
  static WKSPoint Apply(const WKSPoint& p) { return {p.X + 0.05 * p.Y * p.Y, p.Y}; }
};

TEST(EllipticArcTransform, NonAffineMapsMeetTheControlPointsExactly) {
  BendingTransformation bend;
  {
    HeldEllipticArc arc({2, 1}, 3, 0.6, 0.4, 0.3, 2.5);
    const WKSPoint from = BendingTransformation::Apply(arc.v().m_from);
    const WKSPoint to = BendingTransformation::Apply(arc.v().m_to);
    const WKSPoint mid = BendingTransformation::Apply(PointAt(arc.v(), 0.5));
    ASSERT_EQ(arc->Transform(kovaTransformForward, &bend), S_OK);
    EXPECT_EQ(arc.v().m_from.X, from.X);
    EXPECT_EQ(arc.v().m_from.Y, from.Y);
    EXPECT_EQ(arc.v().m_to.X, to.X);
    EXPECT_EQ(arc.v().m_to.Y, to.Y);
    EXPECT_LT(DistanceToArc(arc.v(), mid), 1e-7);
  }
  {
    // A whole ellipse keeps its shape up to the similarity its from point and center fix.
    HeldEllipticArc arc({2, 1}, 3, 0.6, 0.4, 0.3, 2 * c_Pi);
    const double before = std::hypot(arc.v().m_from.X - 2, arc.v().m_from.Y - 1);
    const WKSPoint from = BendingTransformation::Apply(arc.v().m_from);
    const WKSPoint center = BendingTransformation::Apply({2, 1});
    ASSERT_EQ(arc->Transform(kovaTransformForward, &bend), S_OK);
    EXPECT_EQ(arc.v().m_from.X, from.X);
    EXPECT_EQ(arc.v().m_to.Y, from.Y);
    EXPECT_NEAR(arc.v().m_center.X, center.X, 1e-9);
    EXPECT_NEAR(arc.v().m_center.Y, center.Y, 1e-9);
    EXPECT_NEAR(arc.v().m_axisRatio, 0.6, 1e-12);
    EXPECT_NEAR(std::hypot(from.X - center.X, from.Y - center.Y) / before,
                std::hypot(arc.v().m_from.X - arc.v().m_center.X, arc.v().m_from.Y - arc.v().m_center.Y) / before, 1e-12);
  }
  {
    // A foreign transformation that is affine after all gives the exact image.
    HeldEllipticArc arc({2, 1}, 3, 0.6, 0.4, 0.3, 2.5);
    const EllipticArcImpl before = arc.v();
    vxtest::ScaleTransformation scale(2, -0.5);
    ASSERT_EQ(arc->Transform(kovaTransformForward, &scale), S_OK);
    ExpectAffineImage(before, arc.v(), Coefficients(2, 0, 0, 0, -0.5, 0), 1e-7);
  }
}

// Degenerate arcs stay what they are: a line arc stays on the image of its line, a point arc
// moves to the image of its point.
TEST(EllipticArcTransform, LineAndPointArcsFollowTheMap) {
  const AffineMatrix shear = Coefficients(1, 1.5, 2, 0, -1, 1);
  KOVA::MatrixTransformation t(shear);
  BendingTransformation bend;
  for (ITransformation* map : {static_cast<ITransformation*>(&t), static_cast<ITransformation*>(&bend)}) {
    HeldEllipticArc line({1, 2}, 3, 0, 0.4, 0, c_Pi);
    ASSERT_TRUE(line.v().IsLine());
    WKSPoint ends[2] = {line.v().m_from, line.v().m_to};
    ASSERT_EQ(map->TransformPointsFF(kovaTransformForward, 2, &ends[0].X, &ends[0].X), S_OK);
    ASSERT_EQ(line->Transform(kovaTransformForward, map), S_OK);
    EXPECT_TRUE(line.v().IsLine());
    EXPECT_NEAR(line.v().m_from.X, ends[0].X, 1e-9);
    EXPECT_NEAR(line.v().m_from.Y, ends[0].Y, 1e-9);
    EXPECT_NEAR(line.v().m_to.X, ends[1].X, 1e-9);
    EXPECT_NEAR(line.v().m_to.Y, ends[1].Y, 1e-9);

    HeldEllipticArc point({1, 2}, 0, 0.5, 0.4, 0, 1);
    ASSERT_TRUE(point.v().IsPoint());
    WKSPoint at = point.v().m_center;
    ASSERT_EQ(map->TransformPointsFF(kovaTransformForward, 1, &at.X, &at.X), S_OK);
    ASSERT_EQ(point->Transform(kovaTransformForward, map), S_OK);
    EXPECT_TRUE(point.v().IsPoint());
    EXPECT_NEAR(point.v().m_from.X, at.X, 1e-12);
    EXPECT_NEAR(point.v().m_from.Y, at.Y, 1e-12);
  }
}

TEST(EllipticArcTransform, RefusalsLeaveTheArcAsItWas) {
  HeldEllipticArc empty;
  vxtest::ScaleTransformation scale(2, 2);
  EXPECT_EQ(empty->Transform(kovaTransformForward, &scale), VX_E_EMPTY);
  EXPECT_EQ(empty->Transform(kovaTransformForward, nullptr), E_POINTER);
  EXPECT_TRUE(empty.v().IsEmpty());

  HeldEllipticArc arc({2, 1}, 3, 0.6, 0.4, 0.3, 2.5);
  const EllipticArcImpl before = arc.v();
  vxtest::ScaleTransformation refusing(2, 2, true);
  EXPECT_EQ(arc->Transform(kovaTransformForward, &refusing), E_UNEXPECTED);
  const AffineMatrix toNaN = Coefficients(std::nan(""), 0, 0, 0, 1, 0);
  KOVA::MatrixTransformation noImage(toNaN);
  EXPECT_TRUE(FAILED(arc->Transform(kovaTransformForward, &noImage)));
  EXPECT_TRUE(arc.v() == before);
}

TEST(EllipticArcTransform, SnappingMovesTheEndsToTheGrid) {
  HeldEllipticArc arc({0.1, 0.2}, 4, 0.5, 0.3, 0.2, 2.0);
  // Without a spatial reference nothing happens.
  const EllipticArcImpl before = arc.v();
  ASSERT_EQ(arc->SnapToSpatialReference(), S_OK);
  EXPECT_TRUE(arc.v() == before);

  FakeSpatialReference* sr = new FakeSpatialReference();
  sr->grid = 0.5;
  ASSERT_EQ(arc->putref_SpatialReference(static_cast<ISpatialReference2*>(sr)), S_OK);
  ASSERT_EQ(arc->SnapToSpatialReference(), S_OK);
  for (double c : {arc.v().m_from.X, arc.v().m_from.Y, arc.v().m_to.X, arc.v().m_to.Y})
    EXPECT_EQ(c, std::round(c / 0.5) * 0.5);
  // The ellipse is refitted through the snapped ends in its own frame; the turn stays.
  EXPECT_EQ(arc.v().IsCCW(), before.IsCCW());
  EXPECT_LT(DistanceToArc(arc.v(), PointAt(arc.v(), 0)), 1e-9);
  EXPECT_LT(std::hypot(PointAt(arc.v(), 1).X - arc.v().m_to.X, PointAt(arc.v(), 1).Y - arc.v().m_to.Y), 1e-9);
  // A grid that refuses changes nothing.
  sr->grid = 0;
  HeldEllipticArc other({0.1, 0.2}, 4, 0.5, 0.3, 0.2, 2.0);
  ASSERT_EQ(other->putref_SpatialReference(static_cast<ISpatialReference2*>(sr)), S_OK);
  const EllipticArcImpl unsnapped = other.v();
  EXPECT_EQ(other->SnapToSpatialReference(), VX_E_SNAP_REFUSED);
  EXPECT_TRUE(other.v() == unsnapped);
  sr->Release();
}

}  // namespace
