// The method classes' internal helpers: the class a definition's method name selects, the
// Molodensky classes' zero-shift default, and the parameter slots an adopted definition lacks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "spatialref/transformations/GeoTransformationMethods.h"
#include "support/ErrorRecord.h"

using KOVA::CoordinateFrameTransformation;
using KOVA::GeoTransformation;
using KOVA::GeoTransformationDefault;
using KOVA::GeocentricTranslation;
using KOVA::vxDefaultGeoTransformation;
using KOVA::vxNewGeoTransformationForMethod;

namespace {

std::string Name(const qv_struct_t* def, int (*get)(const qv_struct_t*, char*)) {
  char text[QV_NAME_SIZE] = {};
  return get(def, text) == 0 ? std::string(text) : std::string("<none>");
}

void ReleaseObject(GeoTransformation* t) { static_cast<IClone*>(t)->Release(); }

TEST(GeoTransformationMethods, TheMethodNameSelectsTheClass) {
  const struct {
    int code;          // EPSG transformation, or 0 to build one of `method`
    int method;
    const wchar_t* className;
  } cases[] = {
      {1170, 0, L"GeocentricTranslation"},
      {1237, 0, L"PositionVectorTransformation"},
      {1308, 0, L"CoordinateFrameTransformation"},
      {1755, 0, L"LongitudeRotationTransformation"},
      {1241, 0, L"NADCONTransformation"},
      {1474, 0, L"HARNTransformation"},
      {1313, 0, L"NTv2Transformation"},
      {0, 9604, L"MolodenskyTransformation"},
      {0, 9605, L"AbridgedMolodenskyTransformation"},
      {0, 9636, L"MolodenskyBadekasTransformation"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code ? c.code : c.method);
    qv_struct_t* def = c.code ? qv_factory_geogtran(c.code)
                              : vxDefaultGeoTransformation(GeoTransformationDefault::ZeroShift, c.method, 3);
    ASSERT_TRUE(def);
    GeoTransformation* t = vxNewGeoTransformationForMethod(def);
    ASSERT_TRUE(t);
    EXPECT_STREQ(t->GetClassNameW(), c.className);
    EXPECT_EQ(t->Definition(), def);  // adopted as it is
    ReleaseObject(t);
  }
  EXPECT_EQ(vxNewGeoTransformationForMethod(nullptr), nullptr);
}

TEST(GeoTransformationMethods, ZeroShiftDefaultsRunFromNad27ToNad83WithZeroedParameters) {
  const struct {
    int method;
    int count;
    const char* methodName;
  } cases[] = {{9604, 3, "Molodensky"}, {9605, 3, "Molodensky_Abridged"}, {9636, 10, "Molodensky_Badekas"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.methodName);
    qv_struct_t* def = vxDefaultGeoTransformation(GeoTransformationDefault::ZeroShift, c.method, c.count);
    ASSERT_TRUE(def);
    EXPECT_EQ(Name(def, qv_geogtran_name), "undefined");
    EXPECT_EQ(Name(qv_geogtran_method(def), qv_method_name), c.methodName);
    EXPECT_EQ(qv_factory_code(qv_geogtran_geogcs1(def)), 4267);
    EXPECT_EQ(qv_factory_code(qv_geogtran_geogcs2(def)), 4269);
    qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
    EXPECT_EQ(qv_geogtran_parameters(def, slots), c.count);
    for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) {
      if (i < c.count) {
        ASSERT_TRUE(slots[i]) << i;
        EXPECT_EQ(qv_parameter_value(slots[i]), 0.0) << i;
      } else {
        EXPECT_FALSE(slots[i]) << i;
      }
    }
    if (c.count == 10) {
      char name[QV_NAME_SIZE] = {};
      ASSERT_EQ(qv_parameter_name(slots[7], name), 0);
      EXPECT_STREQ(name, "X_Coordinate_Of_Rotation_Origin");
    }
    qv_geogtran_del(def);
  }
}

TEST(GeoTransformationMethods, SlotsTheDefinitionLacksReadNaNAndRefuseWrites) {
  // A longitude rotation's definition adopted by a geocentric translation: slots 0-2 are empty.
  GeocentricTranslation* t = new GeocentricTranslation(qv_factory_geogtran(1755));
  ASSERT_TRUE(t->Definition());
  double a = 1, b = 2, c = 3;
  EXPECT_EQ(t->GetParameters(&a, &b, &c), S_OK);
  EXPECT_TRUE(std::isnan(a) && std::isnan(b) && std::isnan(c));
  const qv_struct_t* before = t->Definition();
  EXPECT_EQ(t->PutParameters(1, 2, 3), E_FAIL);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(t->Definition(), before);
  ReleaseObject(t);

  // Without a definition: 470, except the coordinate frame, which answers E_POINTER.
  GeocentricTranslation* undefined = new GeocentricTranslation(static_cast<qv_struct_t*>(nullptr));
  EXPECT_EQ(undefined->PutParameters(1, 2, 3), E_FAIL);
  EXPECT_EQ(vxtest::ErrorDescription(), L"The geographic transformation has no definition.");
  ReleaseObject(undefined);
  CoordinateFrameTransformation* frame = new CoordinateFrameTransformation(static_cast<qv_struct_t*>(nullptr));
  double v[7];
  EXPECT_EQ(frame->GetParameters(v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6), E_POINTER);
  ReleaseObject(frame);
}

TEST(GeoTransformationMethods, PutParametersDropsWhatWasDerivedFromTheOldValues) {
  GeocentricTranslation* t = new GeocentricTranslation(static_cast<IUnknown*>(nullptr));
  ASSERT_TRUE(t->Definition());
  EXPECT_EQ(t->GetFactoryCode(), 1170);
  double dx = 0, dy = 0, dz = 0;
  ASSERT_EQ(t->GetParameters(&dx, &dy, &dz), S_OK);
  // The same values keep the authority's code; others drop it, so the XML form carries no
  // code that would read back the authority's values in place of these.
  ASSERT_EQ(t->PutParameters(dx, dy, dz), S_OK);
  EXPECT_EQ(t->GetFactoryCode(), 1170);
  ASSERT_EQ(t->PutParameters(1, 2, 3), S_OK);
  EXPECT_EQ(t->GetFactoryCode(), 0);
  double a = 0, b = 0, c = 0;
  ASSERT_EQ(t->GetParameters(&a, &b, &c), S_OK);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  ReleaseObject(t);
}

TEST(GeoTransformationMethods, PutParametersThatAreNotFiniteChangeNothing) {
  const double bad[] = {NAN, HUGE_VAL, -HUGE_VAL};
  for (double value : bad) {
    SCOPED_TRACE(value);
    GeocentricTranslation* t = new GeocentricTranslation(static_cast<IUnknown*>(nullptr));
    double before[3] = {};
    ASSERT_EQ(t->GetParameters(&before[0], &before[1], &before[2]), S_OK);
    const qv_struct_t* definition = t->Definition();
    EXPECT_EQ(t->PutParameters(1, value, 3), E_INVALIDARG);
    EXPECT_EQ(vxtest::ErrorDescription(), L"The parameter is incorrect.");
    EXPECT_EQ(t->Definition(), definition);
    EXPECT_EQ(t->GetFactoryCode(), 1170);
    double after[3] = {};
    ASSERT_EQ(t->GetParameters(&after[0], &after[1], &after[2]), S_OK);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i], before[i]) << i;
    ReleaseObject(t);
  }
}

}  // namespace
