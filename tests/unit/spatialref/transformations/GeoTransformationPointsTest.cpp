// The point transformation around the engine: pole clamping, side keeping and re-centring on
// closed-form cases (a longitude rotation between two WGS 84 systems adds its rotation exactly),
// the clamp against PROJ's own geocentric translation, the thread's window, and failures that
// must leave every point as it was.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "spatialref/transformations/GeoTransformationMethods.h"
#include "support/ErrorRecord.h"
#include "unit/spatialref/OwnEnvironment.h"

using KOVA::GeocentricTranslation;
using KOVA::GetGlobals;
using KOVA::LongitudeRotationTransformation;
using KOVA::NTv2Transformation;
using KOVA::ThreadGlobals;

namespace {

const double c_nan = std::nan("");

// A definition from WGS 84 to WGS 84 of the method, with values in slots.
qv_struct_t* Definition(int method, std::vector<std::pair<int, double>> values, const char* gridName = nullptr) {
  static const char* names[QV_PARAMETER_SLOTS] = {"X_Axis_Translation", "Y_Axis_Translation", "Z_Axis_Translation",
                                                  nullptr, nullptr, "Longitude_Rotation"};
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  for (auto [slot, value] : values) slots[slot] = qv_parameter_new(names[slot], value);
  if (gridName) slots[15] = qv_parameter_new(gridName, 0.0);
  return qv_geogtran_new("test", qv_factory_geogcs(4326), qv_factory_geogcs(4326), qv_factory_method(method), slots);
}

// An environment of the test's own, installed as the thread's: the transformation makes the
// geographic objects of its ends through its cache.
class GeoTransformationPoints : public OwnEnvironmentTest {};

template <class Member>
struct Owned {
  Member* p;
  explicit Owned(qv_struct_t* definition) : p(new Member(definition)) {}
  ~Owned() { static_cast<IClone*>(p)->Release(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Member* operator->() const { return p; }
};

// Sets the thread's window and pole switch for a test and puts them back.
struct ThreadSwitches {
  ThreadGlobals* g = GetGlobals();
  double shift = g->projectionLongitudeShift;
  bool nearPole = g->projectionNearPole;
  ThreadSwitches(double left, bool clamp) {
    g->projectionLongitudeShift = left;
    g->projectionNearPole = clamp;
  }
  ~ThreadSwitches() {
    g->projectionLongitudeShift = shift;
    g->projectionNearPole = nearPole;
  }
};

TEST_F(GeoTransformationPoints, SideKeepingAndRecentringOnClosedFormCases) {
  const struct {
    const char* what;
    double left;      // the thread's window (NaN: the source system's, from -180)
    double rotation;  // what the engine adds to every longitude
    double lon, lat;
    double expectLon;
  } cases[] = {
      {"east of the centre comes back east", -180, -354, 175, 10, 181},
      {"west of the centre comes back west", -180, 354, -175, 10, -181},
      {"near the centre may cross it", -180, -6, 5, 10, -1},
      {"window from 0 re-centres west points", 0, 0, -170, 10, 190},
      {"window from 0 re-centres a point that crossed", 0, -359.98, 179.99, 10, 180.01},
      {"the source's own window when none is set", c_nan, -354, 175, 10, 181},
      {"NaN stays NaN", -180, -354, c_nan, 10, c_nan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ThreadSwitches switches(c.left, false);
    Owned<LongitudeRotationTransformation> t(Definition(9601, {{5, c.rotation}}));
    double in[2] = {c.lon, c.lat}, out[2] = {0, 0};
    ASSERT_EQ(t->TransformPointsFF(kovaTransformForward, 1, in, out), S_OK);
    if (std::isnan(c.expectLon)) {
      EXPECT_TRUE(std::isnan(out[0]));
    } else {
      EXPECT_NEAR(out[0], c.expectLon, 1e-9);
      EXPECT_NEAR(out[1], c.lat, 1e-12);
    }
    EXPECT_EQ(in[0] == c.lon || std::isnan(c.lon), true);  // the input is left alone
  }
}

TEST_F(GeoTransformationPoints, ReverseRunsTheOtherWayAndInPlaceWorks) {
  ThreadSwitches switches(-180, false);
  Owned<LongitudeRotationTransformation> t(Definition(9601, {{5, 2.5}}));
  double points[4] = {10, 20, -30, -40};
  ASSERT_EQ(t->TransformPointsFF(kovaTransformReverse, 2, points, points), S_OK);
  EXPECT_NEAR(points[0], 7.5, 1e-12);
  EXPECT_NEAR(points[2], -32.5, 1e-12);
  EXPECT_EQ(points[1], 20);
  EXPECT_EQ(points[3], -40);
}

// PROJ's geocentric translation on WGS 84 at one point (degrees).
PJ_COORD ProjShift(double lon, double lat, double dx) {
  PJ_CONTEXT* ctx = proj_context_create();
  std::string def = "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step +proj=cart +ellps=WGS84 "
                    "+step +proj=helmert +x=" + std::to_string(dx) +
                    " +y=0 +z=0 +step +inv +proj=cart +ellps=WGS84 +step +proj=unitconvert +xy_in=rad +xy_out=deg";
  PJ* pj = proj_create(ctx, def.c_str());
  PJ_COORD c = proj_trans(pj, PJ_FWD, proj_coord(lon, lat, 0, 0));
  proj_destroy(pj);
  proj_context_destroy(ctx);
  return c;
}

TEST_F(GeoTransformationPoints, PoleClampSendsNearPolePointsAt899AndGivesTheExcessBack) {
  const double dx = 1000.0;
  const struct {
    const char* what;
    bool clampSwitch;
    bool grid;  // a grid member never clamps
    double lat;
    double engineLat;  // the latitude the engine must see
    double excess;     // given back after the engine
  } cases[] = {
      {"at the pole", true, false, 90, 89.9, 0.1},
      {"just past 89.9", true, false, -89.95, -89.9, -0.05},
      {"89.9 itself is not clamped", true, false, 89.9, 89.9, 0},
      {"switch off", false, false, 89.95, 89.95, 0},
      {"grid member", true, true, 89.95, 89.95, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ThreadSwitches switches(-180, c.clampSwitch);
    double p[2] = {30, c.lat};
    HRESULT hr;
    if (c.grid) {
      Owned<NTv2Transformation> t(Definition(9603, {{0, dx}, {1, 0}, {2, 0}}));
      hr = t->TransformPointsFF(kovaTransformForward, 1, p, p);
    } else {
      Owned<GeocentricTranslation> t(Definition(9603, {{0, dx}, {1, 0}, {2, 0}}));
      hr = t->TransformPointsFF(kovaTransformForward, 1, p, p);
    }
    ASSERT_EQ(hr, S_OK);
    PJ_COORD e = ProjShift(30, c.engineLat, dx);
    double lat = e.lp.phi + c.excess;
    lat = lat > 90 ? 90 : (lat < -90 ? -90 : lat);
    EXPECT_NEAR(p[1], lat, 1e-9);
    EXPECT_NEAR(p[0], e.lp.lam, 1e-9);
    EXPECT_LE(std::fabs(p[1]), 90.0);
  }
}

TEST_F(GeoTransformationPoints, TheThreadsWindowIsRestoredWhenTheCallSetIt) {
  Owned<LongitudeRotationTransformation> t(Definition(9601, {{5, 1}}));
  double p[2] = {1, 1};
  {
    ThreadSwitches switches(c_nan, false);
    ASSERT_EQ(t->TransformPointsFF(kovaTransformForward, 1, p, p), S_OK);
    EXPECT_TRUE(std::isnan(GetGlobals()->projectionLongitudeShift));
  }
  {
    ThreadSwitches switches(-90, false);
    ASSERT_EQ(t->TransformPointsFF(kovaTransformForward, 1, p, p), S_OK);
    EXPECT_EQ(GetGlobals()->projectionLongitudeShift, -90);
  }
}

TEST_F(GeoTransformationPoints, CountsAndArraysAreChecked) {
  ThreadSwitches switches(-180, false);
  Owned<LongitudeRotationTransformation> t(Definition(9601, {{5, 1}}));
  double p[2] = {1, 2};
  EXPECT_EQ(t->TransformPointsFF(kovaTransformForward, 0, nullptr, nullptr), S_OK);
  EXPECT_EQ(t->TransformPointsFF(kovaTransformForward, -1, p, p), E_INVALIDARG);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(t->TransformPointsFF(kovaTransformForward, 1, nullptr, p), E_POINTER);
  EXPECT_EQ(t->TransformPointsFF(kovaTransformForward, 1, p, nullptr), E_POINTER);
  EXPECT_EQ(p[0], 1);
  LONG ints[2] = {};
  EXPECT_EQ(t->TransformPointsII(kovaTransformForward, 1, ints, ints), E_NOTIMPL);
  EXPECT_EQ(t->TransformMeasuresFF(kovaTransformForward, 1, p, p), E_NOTIMPL);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());

  Owned<GeocentricTranslation> undefined(static_cast<qv_struct_t*>(nullptr));
  EXPECT_EQ(undefined->TransformPointsFF(kovaTransformForward, 1, p, p), E_FAIL);
  EXPECT_EQ(vxtest::ErrorDescription(), L"The geographic transformation has no definition.");
}

TEST_F(GeoTransformationPoints, AMissingGridFailsNamingItAndMovesNoPoint) {
  ThreadSwitches switches(-180, true);
  for (bool inPlace : {true, false}) {
    SCOPED_TRACE(inPlace);
    Owned<NTv2Transformation> t(Definition(9615, {}, "no_such_grid_file.gsb"));
    double in[4] = {10, 89.99, 20, 30}, out[4] = {-1, -2, -3, -4};
    double* target = inPlace ? in : out;
    HRESULT hr = t->TransformPointsFF(kovaTransformForward, 2, in, target);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_NE(vxtest::ErrorDescription().find(L"no_such_grid_file.gsb"), std::wstring::npos);
    const double inExpected[4] = {10, 89.99, 20, 30}, outExpected[4] = {-1, -2, -3, -4};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(in[i], inExpected[i]) << i;
      if (!inPlace) {
        EXPECT_EQ(out[i], outExpected[i]) << i;
      }
    }
  }
}

}  // namespace
