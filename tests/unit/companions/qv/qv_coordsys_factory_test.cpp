// Coordinate systems by code: the EPSG database mapped into our model, checked against what
// PROJ itself reads from the same database, and our own systems from 100000 on.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "qv/qv.h"
#include "qv_test_util.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// PROJ objects owned by a test, with one context for them all.
struct Proj {
  // Tests declare Proj ahead of the objects they fetch. Locals are destroyed in reverse order, so
  // each PJ goes before the context it was created in.
  PJ_CONTEXT* ctx = proj_context_create();
  ~Proj() { proj_context_destroy(ctx); }
  struct Del {
    void operator()(PJ* p) const { proj_destroy(p); }
  };
  using Ptr = std::unique_ptr<PJ, Del>;
  // Null when the database has no coordinate system of that code; the category keeps units, datums
  // and operations with the same number out.
  Ptr Crs(int code) const {
    return Ptr(proj_create_from_database(ctx, "EPSG", std::to_string(code).c_str(),
                                         PJ_CATEGORY_CRS, 0, nullptr));
  }
};

// Looks the parameter up by name, through its slot number. A failed read, an unknown name and an
// empty slot all give NAN, which equals nothing and is near nothing, so a comparison with a number
// fails instead of passing by accident.
double ParameterValue(const qv_struct_t* projcs, const char* name) {
  qv_struct_t* slots[QV_PARAMETER_SLOTS];
  if (qv_projcs_parameters(projcs, slots) < 0) return NAN;
  int slot = QvSlot(name);
  return slot >= 0 && slots[slot] ? qv_parameter_value(slots[slot]) : NAN;
}

TEST(QvCoordsysFactory, GeographicSystemsMatchTheDatabase) {
  Proj proj;
  const struct {
    int code;
    const char* name;
    const char* datum;
  } cases[] = {
      {4326, "GCS_WGS_1984", "D_WGS_1984"},
      {4258, "GCS_ETRS89", "D_European_Terrestrial_Reference_System_1989"},
      {4269, "GCS_NAD83", "D_North_American_Datum_1983"},
      {4807, "GCS_NTF_Paris", "D_Nouvelle_Triangulation_Francaise_Paris"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    QvPtr gcs(qv_factory_geogcs(c.code));
    ASSERT_TRUE(gcs);
    EXPECT_EQ(QvName(gcs.get()), c.name);
    EXPECT_EQ(QvName(qv_geogcs_datum(gcs.get())), c.datum);
    EXPECT_EQ(qv_factory_code(gcs.get()), c.code);
    EXPECT_EQ(qv_authority_authcode(qv_geogcs_authority(gcs.get())), c.code);

    Proj::Ptr crs = proj.Crs(c.code);
    ASSERT_TRUE(crs);
    Proj::Ptr ellipsoid(proj_get_ellipsoid(proj.ctx, crs.get()));
    double a = 0, b = 0, rf = 0;
    int computed = 0;
    ASSERT_TRUE(proj_ellipsoid_get_parameters(proj.ctx, ellipsoid.get(), &a, &b, &computed, &rf));
    qv_struct_t* spheroid = qv_datum_spheroid(qv_geogcs_datum(gcs.get()));
    // The axis must be the database's number bit for bit. The flattening is stored as a fraction,
    // and turning it back into 298.257223563 or the like costs a rounding, so the next check
    // allows a few units in the last place.
    EXPECT_EQ(qv_spheroid_axis(spheroid), a);
    EXPECT_DOUBLE_EQ(1.0 / qv_spheroid_flattening(spheroid), rf);

    Proj::Ptr cs(proj_crs_get_coordinate_system(proj.ctx, crs.get()));
    double toRadians = 0;
    ASSERT_TRUE(proj_cs_get_axis_info(proj.ctx, cs.get(), 0, nullptr, nullptr, nullptr, &toRadians,
                                      nullptr, nullptr, nullptr));
    // The factor is radians per unit: pi/180 for the systems in degrees and pi/200 for 4807, which
    // is in grads. This is what catches a factory that assumes degrees throughout.
    EXPECT_NEAR(qv_unit_factor(qv_geogcs_unit(gcs.get())), toRadians, 1e-15);
    EXPECT_EQ(qv_unit_type(qv_geogcs_unit(gcs.get())), QV_UNIT_ANGULAR);

    Proj::Ptr pm(proj_get_prime_meridian(proj.ctx, crs.get()));
    double longitude = 0, pmToRadians = 0;
    ASSERT_TRUE(proj_prime_meridian_get_parameters(proj.ctx, pm.get(), &longitude, &pmToRadians,
                                                   nullptr));
    // PROJ gives the meridian in its own unit, ours is in degrees whatever the system's unit. For
    // Paris, 2.5969213 grads become 2.33722917 degrees.
    EXPECT_NEAR(qv_primem_longitude(qv_geogcs_primem(gcs.get())),
                longitude * pmToRadians * 180.0 / kPi, 1e-12);
  }
}

TEST(QvCoordsysFactory, ProjectedSystemsMatchTheDatabase) {
  Proj proj;
  // Our method for each code, and each EPSG parameter of its conversion with the parameter
  // of ours that receives it (null: the value must be 0, our method implies it).
  const struct {
    int code;
    const char* name;
    const char* method;
    int gcs;
    // Rows with fewer than six parameters are filled up with zeros, and an epsg of 0 marks such an
    // unused entry for the loop below.
    struct {
      int epsg;
      const char* ours;
    } params[6];
  } cases[] = {
      {32633, "WGS_84_UTM_zone_33N", "Transverse_Mercator", 4326,
       {{8801, "Latitude_Of_Origin"}, {8802, "Central_Meridian"}, {8805, "Scale_Factor"},
        {8806, "False_Easting"}, {8807, "False_Northing"}}},
      {32660, "WGS_84_UTM_zone_60N", "Transverse_Mercator", 4326,
       {{8801, "Latitude_Of_Origin"}, {8802, "Central_Meridian"}, {8805, "Scale_Factor"},
        {8806, "False_Easting"}, {8807, "False_Northing"}}},
      {27700, "OSGB36_British_National_Grid", "Transverse_Mercator", 4277,
       {{8801, "Latitude_Of_Origin"}, {8802, "Central_Meridian"}, {8805, "Scale_Factor"},
        {8806, "False_Easting"}, {8807, "False_Northing"}}},
      {2154, "RGF93_v1_Lambert_93", "Lambert_Conformal_Conic", 4171,
       {{8821, "Latitude_Of_Origin"}, {8822, "Central_Meridian"}, {8823, "Standard_Parallel_1"},
        {8824, "Standard_Parallel_2"}, {8826, "False_Easting"}, {8827, "False_Northing"}}},
      {3857, "WGS_84_Pseudo_Mercator", "Mercator_Auxiliary_Sphere", 4326,
       {{8801, nullptr}, {8802, "Central_Meridian"}, {8806, "False_Easting"},
        {8807, "False_Northing"}}},
      {3413, "WGS_84_NSIDC_Sea_Ice_Polar_Stereographic_North", "Stereographic_North_Pole", 4326,
       {{8832, "Standard_Parallel_1"}, {8833, "Central_Meridian"}, {8806, "False_Easting"},
        {8807, "False_Northing"}}},
      {3031, "WGS_84_Antarctic_Polar_Stereographic", "Stereographic_South_Pole", 4326,
       {{8832, "Standard_Parallel_1"}, {8833, "Central_Meridian"}, {8806, "False_Easting"},
        {8807, "False_Northing"}}},
      {3995, "WGS_84_Arctic_Polar_Stereographic", "Stereographic_North_Pole", 4326,
       {{8832, "Standard_Parallel_1"}, {8833, "Central_Meridian"}, {8806, "False_Easting"},
        {8807, "False_Northing"}}},
      {32661, "WGS_84_UPS_North_N_E", "Polar_Stereographic_Variant_A", 4326,
       {{8801, "Latitude_Of_Origin"}, {8802, "Central_Meridian"}, {8805, "Scale_Factor"},
        {8806, "False_Easting"}, {8807, "False_Northing"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    QvPtr pcs(qv_factory_projcs(c.code));
    ASSERT_TRUE(pcs);
    EXPECT_EQ(QvName(pcs.get()), c.name);
    EXPECT_EQ(QvName(qv_projcs_projection(pcs.get())), c.method);
    EXPECT_EQ(qv_factory_code(pcs.get()), c.code);
    EXPECT_EQ(qv_factory_code(qv_projcs_geogcs(pcs.get())), c.gcs);
    // The factory may build a new object on each call, so the systems are compared by content. The
    // temporary lives until the end of the whole statement, long enough for the comparison.
    EXPECT_EQ(qv_geogcs_eq(qv_projcs_geogcs(pcs.get()), QvPtr(qv_factory_geogcs(c.gcs)).get()), 1);
    EXPECT_EQ(qv_unit_factor(qv_projcs_unit(pcs.get())), 1.0);

    Proj::Ptr crs = proj.Crs(c.code);
    Proj::Ptr conversion(proj_crs_get_coordoperation(proj.ctx, crs.get()));
    ASSERT_TRUE(conversion);
    int count = proj_coordoperation_get_param_count(proj.ctx, conversion.get());
    int matched = 0;
    for (int i = 0; i < count; ++i) {
      const char* code = nullptr;
      double value = 0, toBase = 0;
      const char* category = nullptr;
      ASSERT_TRUE(proj_coordoperation_get_param(proj.ctx, conversion.get(), i, nullptr, nullptr,
                                                &code, &value, nullptr, &toBase, nullptr, nullptr,
                                                nullptr, &category));
      for (const auto& p : c.params) {
        // PROJ hands the parameter's code over as text, so the number is turned into a string to
        // compare. The order of the parameters in the database doesn't matter.
        if (!p.epsg || std::to_string(p.epsg) != code) continue;
        ++matched;
        // Our method has no place for this parameter. That loses nothing only while the database's
        // value is 0, so any other value has to fail here.
        if (!p.ours) {
          EXPECT_EQ(value, 0.0);
          continue;
        }
        SCOPED_TRACE(p.ours);
        // The database's degrees and meters are the system's units here.
        double expected = std::strcmp(category, "angular") == 0 ? value * toBase * 180.0 / kPi
                                                                : value * toBase;
        // The tolerance is absolute near zero and relative for large values: 1e-9 for a false
        // easting of 0, about 5e-4 for one of 500000.
        EXPECT_NEAR(ParameterValue(pcs.get(), p.ours), expected, 1e-9 * (1 + std::fabs(expected)));
      }
    }
    // Each parameter PROJ lists must have been met in the table. Without this, one that we drop,
    // or one missing from the row, would go unnoticed.
    EXPECT_EQ(matched, count);
  }
  // One standard parallel: the cone touches at the latitude of origin.
  QvPtr lambert2(qv_factory_projcs(27572));
  ASSERT_TRUE(lambert2);
  EXPECT_EQ(ParameterValue(lambert2.get(), "Standard_Parallel_1"),
            ParameterValue(lambert2.get(), "Latitude_Of_Origin"));
  EXPECT_EQ(ParameterValue(lambert2.get(), "Standard_Parallel_2"),
            ParameterValue(lambert2.get(), "Latitude_Of_Origin"));
  // Kept in the geographic system's grads, counted from Paris.
  EXPECT_EQ(ParameterValue(lambert2.get(), "Latitude_Of_Origin"), 52.0);
  // Longitudes of this system start at Paris, so its central meridian is exactly 0. The 52 above
  // are grads, or 46.8 degrees, so a factory that converted either value would fail.
  EXPECT_EQ(ParameterValue(lambert2.get(), "Central_Meridian"), 0.0);
}

TEST(QvCoordsysFactory, KindsCodesAndOwnSystems) {
  const struct {
    const char* what;
    // The lookup is either the general one or one bound to a kind. A code that exists but is of
    // another kind must give null, not an object the caller didn't ask for.
    qv_struct_t* (*lookup)(int);
    int code;
    int kind;  // expected kind, QV_KIND_NONE for null
  } cases[] = {
      {"any: geographic", qv_factory, 4326, QV_KIND_GEOGCS},
      {"any: projected", qv_factory, 3857, QV_KIND_PROJCS},
      {"geographic asked projected", qv_factory_projcs, 4326, QV_KIND_NONE},
      {"projected asked geographic", qv_factory_geogcs, 32633, QV_KIND_NONE},
      {"vertical system", qv_factory, 5703, QV_KIND_NONE},
      {"geocentric system", qv_factory, 4978, QV_KIND_NONE},
      {"compound system", qv_factory, 7405, QV_KIND_NONE},
      {"unit code", qv_factory, 9001, QV_KIND_NONE},
      {"unknown", qv_factory, 99999, QV_KIND_NONE},
      {"zero", qv_factory, 0, QV_KIND_NONE},
      {"negative", qv_factory, -4326, QV_KIND_NONE},
      {"own geographic", qv_factory, 100100, QV_KIND_GEOGCS},
      {"own projected", qv_factory_projcs, 100101, QV_KIND_PROJCS},
      {"own projected asked geographic", qv_factory_geogcs, 100101, QV_KIND_NONE},
      {"own unknown", qv_factory, 100999, QV_KIND_NONE},
      // A method our tables do not take gives no system rather than a wrong one.
      {"oblique Mercator", qv_factory, 3078, QV_KIND_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QvPtr cs(c.lookup(c.code));
    // qv_kind answers QV_KIND_NONE for null, so one comparison serves both the found and the
    // refused codes. The code can be read back only where there is a system.
    EXPECT_EQ(qv_kind(cs.get()), c.kind);
    if (cs) {
      EXPECT_EQ(qv_factory_code(cs.get()), c.code);
    }
  }
  // Our own systems compute like the database's.
  QvPtr own(qv_factory_projcs(100101));
  ASSERT_TRUE(own);
  EXPECT_EQ(qv_projcs_load_constants(own.get()), 0);
  // The text must end with the authority entry and the bracket that closes the whole system, so
  // the code belongs to the projected system itself and not to a part inside it. Our own codes are
  // written under the name EPSG too.
  EXPECT_TRUE(QvText(own.get(), 1).ends_with(",AUTHORITY[\"EPSG\",100101]]"));
}

}  // namespace
