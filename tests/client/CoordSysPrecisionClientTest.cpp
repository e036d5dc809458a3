// The precision model of geographic and projected coordinate systems as a client meets it:
// defaults of each class, standard units, refusals that change nothing, and grids compared
// only within one class. Geodesic values come from GeographicLib.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>

#include <cmath>
#include <limits>
#include <string>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/srcomponents.h"
#include "vexa/results.h"
#include "vexa/srfactory.h"

namespace {

constexpr double c_pi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::wstring TakeRecordText() {
  IErrorInfo* info = nullptr;
  std::wstring text;
  if (GetErrorInfo(0, &info) == S_OK && info) {
    BSTR b = nullptr;
    if (SUCCEEDED(info->GetDescription(&b)) && b) text = b;
    SysFreeString(b);
    info->Release();
  }
  return text;
}

class CoordSysPrecisionClient : public VexaClient {
 protected:
  ComPtr<ISpatialReference> Gcs(LONG code) {
    ComPtr<ISpatialReferenceFactory3> env = New<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IGeographicCoordinateSystem> gcs;
    EXPECT_EQ(env->CreateGeographicCoordinateSystem(code, gcs.Address()), S_OK);
    return As<ISpatialReference>(gcs.Get());
  }
  ComPtr<ISpatialReference> Pcs(LONG code) {
    ComPtr<ISpatialReferenceFactory3> env = New<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IProjectedCoordinateSystem> pcs;
    EXPECT_EQ(env->CreateProjectedCoordinateSystem(code, pcs.Address()), S_OK);
    return As<ISpatialReference>(pcs.Get());
  }
};

// The default XY tolerance of a geographic system is the angle 1 mm along the equator subtends.
TEST_F(CoordSysPrecisionClient, GeographicDefaultToleranceIsOneMillimeterOnTheEquator) {
  struct Case {
    LONG code;
    double a, f;
  } cases[] = {{4326, 6378137.0, 1 / 298.257223563}, {4269, 6378137.0, 1 / 298.257222101}, {4230, 6378388.0, 1 / 297.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ComPtr<ISpatialReference> gcs = Gcs(c.code);
    ASSERT_TRUE(gcs);
    auto tolerance = As<ISpatialReferenceTolerance>(gcs.Get());
    ASSERT_EQ(tolerance->SetDefaultXYTolerance(), S_OK);
    double t = 0;
    ASSERT_EQ(tolerance->get_XYTolerance(&t), S_OK);
    GeographicLib::Geodesic geodesic(c.a, c.f);
    double lat2 = 0, lon2 = 0;
    geodesic.Direct(0, 0, 90, 0.001, lat2, lon2);
    EXPECT_NEAR(t, std::hypot(lon2, lat2), 1e-12 * t);
    EXPECT_NEAR(t, (0.001 / c.a) * 180 / c_pi, 1e-9 * t);
    kovaSRToleranceEnum valid = kovaSRToleranceNotSet;
    tolerance->get_XYToleranceValid(&valid);
    EXPECT_EQ(valid, kovaSRToleranceValid);
  }
}

// Without a grid the geographic system takes its horizon's origin, -400 degrees, and the
// default resolution of 1e-9 degree in high precision.
TEST_F(CoordSysPrecisionClient, GeographicDefaultResolutionOnTheHorizon) {
  ComPtr<ISpatialReference> gcs = Gcs(4326);
  ASSERT_TRUE(gcs);
  auto resolution = As<ISpatialReferenceResolution>(gcs.Get());
  ASSERT_EQ(resolution->SetDefaultXYResolution(), S_OK);
  double x = 0, y = 0, u = 0;
  ASSERT_EQ(gcs->GetFalseOriginAndUnits(&x, &y, &u), S_OK);
  EXPECT_NEAR(x, -400, 1e-9);
  EXPECT_NEAR(y, -400, 1e-9);
  EXPECT_NEAR(u, 1e9, 1e9 * 1e-12);
  double r = 0;
  ASSERT_EQ(resolution->get_XYResolution(VARIANT_TRUE, &r), S_OK);
  EXPECT_NEAR(r, 1e-9, 1e-21);
}

// Low precision in meters: the default resolution is 1 mm, units 1000, on the grid's origin
// or, without a grid, on the horizon's.
TEST_F(CoordSysPrecisionClient, ProjectedLowPrecisionDefaultResolution) {
  for (bool withGrid : {true, false}) {
    SCOPED_TRACE(withGrid ? "on a grid" : "from the horizon");
    ComPtr<ISpatialReference> pcs = Pcs(32633);
    ASSERT_TRUE(pcs);
    ASSERT_EQ(As<IControlPrecision2>(pcs.Get())->put_IsHighPrecision(VARIANT_FALSE), S_OK);
    if (withGrid) {
      ASSERT_EQ(pcs->SetFalseOriginAndUnits(-5120900, -9998100, 10), S_OK);
    }
    auto resolution = As<ISpatialReferenceResolution>(pcs.Get());
    ASSERT_EQ(resolution->put_XYResolution(VARIANT_TRUE, 0), S_OK);
    double x = 0, y = 0, u = 0;
    ASSERT_EQ(pcs->GetFalseOriginAndUnits(&x, &y, &u), S_OK);
    if (withGrid) {
      EXPECT_EQ(x, -5120900);
      EXPECT_EQ(y, -9998100);
    } else {
      EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    }
    EXPECT_NEAR(u, 1000, 1000 * 1e-12);
    double r = 0;
    resolution->get_XYResolution(VARIANT_TRUE, &r);
    EXPECT_NEAR(r, 0.001, 1e-15);
    // The far edge of the domain stays within the 32-bit grid.
    double x0, x1, y0, y1;
    ASSERT_EQ(pcs->GetDomain(&x0, &x1, &y0, &y1), S_OK);
    EXPECT_LE(std::trunc((x1 - x0) * u), 2147483645.0);
    auto tolerance = As<ISpatialReferenceTolerance>(pcs.Get());
    ASSERT_EQ(tolerance->SetDefaultXYTolerance(), S_OK);
    double t = 0;
    tolerance->get_XYTolerance(&t);
    EXPECT_NEAR(t, 0.002, 1e-15);  // 1 mm raised to twice the resolution
  }
}

// A refused grid leaves both classes without one, says so, and keeps the tolerance.
TEST_F(CoordSysPrecisionClient, RefusedGridsChangeNothing) {
  struct Case {
    const char* name;
    double args[4];
    bool domain;
    HRESULT hr;
  } cases[] = {
      {"NaN units", {0, 0, kNaN, 0}, false, E_INVALIDARG},
      {"infinite units", {0, 0, kInf, 0}, false, VX_E_BAD_VALUE},
      {"negative units", {0, 0, -1, 0}, false, VX_E_BAD_VALUE},
      {"NaN domain", {0, kNaN, 0, 1}, true, E_INVALIDARG},
      {"empty domain", {3, 3, 3, 3}, true, E_FAIL},
  };
  for (bool geographic : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (geographic ? " (geographic)" : " (projected)"));
      ComPtr<ISpatialReference> sr = geographic ? Gcs(4326) : Pcs(32633);
      ASSERT_TRUE(sr);
      auto tolerance = As<ISpatialReferenceTolerance>(sr.Get());
      tolerance->put_XYTolerance(0.25);
      SetErrorInfo(0, nullptr);
      HRESULT hr = c.domain ? sr->SetDomain(c.args[0], c.args[1], c.args[2], c.args[3])
                            : sr->SetFalseOriginAndUnits(c.args[0], c.args[1], c.args[2]);
      EXPECT_EQ(hr, c.hr);
      EXPECT_FALSE(TakeRecordText().empty());
      EXPECT_EQ(sr->HasXYPrecision(nullptr), S_FALSE);
      double t = 0;
      tolerance->get_XYTolerance(&t);
      EXPECT_EQ(t, 0.25);
      double x = 0, y = 0, u = 0;
      if (!geographic) {
        EXPECT_EQ(sr->GetFalseOriginAndUnits(&x, &y, &u), VX_E_EMPTY);
      }
    }
  }
}

// Grids compare within one class only; tolerances compare across classes.
TEST_F(CoordSysPrecisionClient, GridsCompareWithinOneClass) {
  ComPtr<ISpatialReference> gcs = Gcs(4326), gcs2 = Gcs(4269), pcs = Pcs(32633);
  ASSERT_TRUE(gcs && gcs2 && pcs);
  for (ISpatialReference* sr : {gcs.Get(), gcs2.Get(), pcs.Get()}) {
    ASSERT_EQ(sr->SetFalseOriginAndUnits(0, 0, 1000), S_OK);
    As<ISpatialReferenceTolerance>(sr)->put_XYTolerance(0.01);
  }
  auto gcs2nd = As<ISpatialReference2>(gcs.Get());
  VARIANT_BOOL eq = VARIANT_FALSE;
  EXPECT_EQ(gcs2nd->IsXYPrecisionEqual(gcs2.Get(), &eq), S_OK);
  EXPECT_EQ(eq, VARIANT_TRUE);
  EXPECT_EQ(gcs->IsPrecisionEqual(gcs2.Get(), &eq), S_OK);
  EXPECT_EQ(gcs2nd->IsXYPrecisionEqual(pcs.Get(), &eq), S_FALSE);
  EXPECT_EQ(eq, VARIANT_FALSE);
  EXPECT_EQ(gcs->IsPrecisionEqual(pcs.Get(), &eq), S_FALSE);
  EXPECT_EQ(As<ISpatialReference2>(pcs.Get())->IsZPrecisionEqual(gcs.Get(), nullptr), S_FALSE);
  EXPECT_EQ(gcs2nd->IsXYPrecisionEqual(nullptr, &eq), S_FALSE);
  EXPECT_EQ(As<ISpatialReferenceTolerance>(gcs.Get())->IsXYToleranceEqual(pcs.Get(), &eq), S_OK);
  EXPECT_EQ(eq, VARIANT_TRUE);
  // 5 resolutions apart is beyond the slack of four.
  ASSERT_EQ(gcs2->SetFalseOriginAndUnits(0.005, 0, 1000), S_OK);
  EXPECT_EQ(gcs2nd->IsXYPrecisionEqual(gcs2.Get(), &eq), S_FALSE);
}

// Z resolutions in standard units go through the vertical system's unit.
TEST_F(CoordSysPrecisionClient, ZResolutionInTheVerticalUnit) {
  ComPtr<ISpatialReference> pcs = Pcs(32633);
  ASSERT_TRUE(pcs);
  ComPtr<ISpatialReferenceFactory3> env = New<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
  ComPtr<IUnit> foot;
  ASSERT_EQ(env->CreateUnit(9002, foot.Address()), S_OK);  // international foot
  ASSERT_EQ(pcs->put_ZCoordinateUnit(As<ILinearUnit>(foot.Get()).Get()), S_OK);
  auto resolution = As<ISpatialReferenceResolution>(pcs.Get());
  ASSERT_EQ(resolution->put_ZResolution(VARIANT_TRUE, 0.01), S_OK);
  double r = 0;
  resolution->get_ZResolution(VARIANT_FALSE, &r);
  EXPECT_NEAR(r, 0.01 / 0.3048, 1e-12);
  resolution->get_ZResolution(VARIANT_TRUE, &r);
  EXPECT_NEAR(r, 0.01, 1e-12);
  auto tolerance = As<ISpatialReferenceTolerance>(pcs.Get());
  ASSERT_EQ(tolerance->SetDefaultZTolerance(), S_OK);
  double t = 0;
  tolerance->get_ZTolerance(&t);
  EXPECT_NEAR(t, 2 * 0.01 / 0.3048, 1e-12);  // twice the resolution is above 1 mm
}

}  // namespace
