// The statics of the precision conversions: the outward rounding of a grid corner and the
// horizon corner of a coordinate system, which must leave the system as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/ThreadGlobals.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "vexa/iids.h"
#include "unit/spatialref/OwnEnvironment.h"

using KOVA::ComPtr;
using KOVA::SpatialReferenceEnvironment;
using KOVA::UnknownCoordinateSystem;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(NormalizeLL, ShiftsAndRoundsAwayFromZero) {
  struct Case {
    WKSPoint in;
    double shift, step;
    WKSPoint out;
  } cases[] = {
      // Step 0.003: e = 2.52 rounds up to 3, a grid of 0.001.
      {{1.2341, -1.2341}, 0, 0.003, {1.235, -1.235}},
      // Step 200: e = -2.3 rounds down to -3, a grid of 1000.
      {{1234, -1234}, 0, 200, {2000, -2000}},
      {{0, 999}, 0, 200, {0, 1000}},
      // A point on the grid stays.
      {{-3000, 5000}, 0, 200, {-3000, 5000}},
      // NaN and zero steps only shift.
      {{10.5, 20.25}, 0.5, kNaN, {10, 19.75}},
      {{10.5, 20.25}, 0.5, 0, {10, 19.75}},
      // The shift comes first.
      {{400, 400}, 400.5, 0.1, {-0.5, -0.5}},
  };
  for (const Case& c : cases) {
    WKSPoint p = c.in;
    SpatialReferenceEnvironment::s_NormalizeLL(&p, c.shift, c.step);
    EXPECT_NEAR(p.X, c.out.X, 1e-9) << c.in.X << " step " << c.step;
    EXPECT_NEAR(p.Y, c.out.Y, 1e-9) << c.in.Y << " step " << c.step;
  }
}

class HorizonLL : public OwnEnvironmentTest {};

TEST_F(HorizonLL, GeographicCornerLeavesTheSystemAlone) {
  ComPtr<ISpatialReference> gcs;
  ASSERT_EQ(m_env->CreateSpatialReference(4326, gcs.Address()), S_OK);
  ComPtr<ISpatialReferenceTolerance> tolerance;
  ASSERT_EQ(tolerance.QueryFrom(gcs.Get()), S_OK);
  tolerance->put_XYTolerance(0.003);
  ASSERT_EQ(gcs->SetFalseOriginAndUnits(-100, -50, 1000), S_OK);

  WKSPoint ll{};
  ASSERT_TRUE(SpatialReferenceEnvironment::s_QueryHorizonLL(gcs.Get(), &ll));
  // The horizon grid of a geographic system starts at -400 degrees.
  EXPECT_NEAR(ll.X, -400, 1e-9);
  EXPECT_NEAR(ll.Y, -400, 1e-9);
  double x = 0, y = 0, u = 0;
  ASSERT_EQ(gcs->GetFalseOriginAndUnits(&x, &y, &u), S_OK);
  EXPECT_EQ(x, -100);
  EXPECT_EQ(y, -50);
  EXPECT_EQ(u, 1000);

  // A system without a grid does not gain one.
  ComPtr<ISpatialReference> bare;
  ASSERT_EQ(m_env->CreateSpatialReference(4326, bare.Address()), S_OK);
  ASSERT_TRUE(SpatialReferenceEnvironment::s_QueryHorizonLL(bare.Get(), &ll));
  VARIANT_BOOL has = VARIANT_TRUE;
  EXPECT_EQ(bare->HasXYPrecision(&has), S_FALSE);
}

TEST_F(HorizonLL, UnknownSystemHasNoHorizon) {
  ComPtr<ISpatialReference> unknown;
  auto* u = new UnknownCoordinateSystem(nullptr);
  ASSERT_EQ(u->QueryInterface(IID_ISpatialReference, unknown.VoidAddress()), S_OK);
  u->Release();
  WKSPoint ll{1, 2};
  EXPECT_FALSE(SpatialReferenceEnvironment::s_QueryHorizonLL(unknown.Get(), &ll));
  EXPECT_FALSE(SpatialReferenceEnvironment::s_QueryHorizonLL(nullptr, &ll));
}

}  // namespace
