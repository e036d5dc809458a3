// Definitions by factory code: the EPSG database below 100000 and our own tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "qv/qv.h"
#include "qv_test_util.h"

namespace {

TEST(QvFactory, UnitsFromTheDatabaseAndOurTable) {
  struct Case {
    int code;
    const char* name;
    double factor;
    int type;
  } cases[] = {
      {9001, "Meter", 1.0, QV_UNIT_LINEAR},
      {9002, "Foot", 0.3048, QV_UNIT_LINEAR},
      {9036, "Kilometer", 1000.0, QV_UNIT_LINEAR},
      {9101, "Radian", 1.0, QV_UNIT_ANGULAR},
      {9102, "Degree", 3.14159265358979323846 / 180.0, QV_UNIT_ANGULAR},
      {9201, "Unity", 1.0, QV_UNIT_SCALE},
      {109002, "Centimeter", 0.01, QV_UNIT_LINEAR},
  };
  // Each unit goes from code to object to text and back. The factors are compared exactly, so the
  // degree has to be the very double that pi / 180 gives.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    QvPtr u(qv_factory_unit(c.code));
    ASSERT_TRUE(u);
    EXPECT_EQ(QvName(u.get()), c.name);
    EXPECT_EQ(qv_unit_factor(u.get()), c.factor);
    EXPECT_EQ(qv_unit_type(u.get()), c.type);
    EXPECT_EQ(qv_factory_code(u.get()), c.code);
    // The code travels with the extended text, not with the plain one.
    QvPtr back(qv_unit_from_string(QvText(u.get(), 1).c_str()));
    EXPECT_EQ(qv_factory_code(back.get()), c.code);
    QvPtr plain(qv_unit_from_string(QvText(u.get(), 0).c_str()));
    // Zero means no code is known. A unit read from plain text is not looked up by its name.
    EXPECT_EQ(qv_factory_code(plain.get()), 0);
  }
  EXPECT_EQ(QvText(QvPtr(qv_factory_unit(9001)).get(), 1),
            "UNIT[\"Meter\",1.0,AUTHORITY[\"EPSG\",9001]]");
}

TEST(QvFactory, GeodeticComponents) {
  QvPtr spheroid(qv_factory_spheroid(7030));
  ASSERT_TRUE(spheroid);
  EXPECT_EQ(QvText(spheroid.get(), 1),
            "SPHEROID[\"WGS_1984\",6378137.0,298.257223563,AUTHORITY[\"EPSG\",7030]]");
  // The text shows the inverse, but the object holds the flattening, which must equal this
  // quotient exactly.
  EXPECT_EQ(qv_spheroid_flattening(spheroid.get()), 1.0 / 298.257223563);

  QvPtr datum(qv_factory_datum(6326));
  ASSERT_TRUE(datum);
  EXPECT_EQ(QvText(datum.get(), 1),
            "DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563,"
            "AUTHORITY[\"EPSG\",7030]],AUTHORITY[\"EPSG\",6326]]");
  // The text carries two codes, the spheroid's 7030 inside and the datum's 6326 at the end; the
  // object answers with its own.
  EXPECT_EQ(qv_factory_code(datum.get()), 6326);

  // A datum without an override follows the naming rule.
  QvPtr nad83(qv_factory_datum(6269));
  ASSERT_TRUE(nad83);
  // The rule puts "D_" before the database name and turns its spaces into underscores. Code 6326
  // above is an exception, with the shorter D_WGS_1984.
  EXPECT_EQ(QvName(nad83.get()), "D_North_American_Datum_1983");
  EXPECT_EQ(QvName(qv_datum_spheroid(nad83.get())), "GRS_1980");

  QvPtr greenwich(qv_factory_primem(8901));
  ASSERT_TRUE(greenwich);
  EXPECT_EQ(QvText(greenwich.get(), 1), "PRIMEM[\"Greenwich\",0.0,AUTHORITY[\"EPSG\",8901]]");
  // Paris is kept in grads by the database; we hold degrees.
  QvPtr paris(qv_factory_primem(8903));
  ASSERT_TRUE(paris);
  // 2.5969213 grads times 0.9 is 2.33722917 degrees. The tolerance leaves room for rounding in
  // that conversion.
  EXPECT_NEAR(qv_primem_longitude(paris.get()), 2.33722917, 1e-12);
}

TEST(QvFactory, VerticalComponents) {
  QvPtr vdatum(qv_factory_vdatum(5103));
  ASSERT_TRUE(vdatum);
  EXPECT_TRUE(qv_vdatum_p(vdatum.get()));
  // Vertical datums get underscores too, but not the "D_" prefix of the geodetic ones.
  EXPECT_EQ(QvName(vdatum.get()), "North_American_Vertical_Datum_1988");
  EXPECT_EQ(qv_factory_code(vdatum.get()), 5103);

  QvPtr vcs(qv_factory_vertcs(5703));
  ASSERT_TRUE(vcs);
  // The shift and direction parameters carry codes from our own table, 100060 and 100061, yet are
  // written under the same EPSG authority name as the database codes.
  EXPECT_EQ(QvText(vcs.get(), 1),
            "VERTCS[\"NAVD88_height\",VDATUM[\"North_American_Vertical_Datum_1988\","
            "AUTHORITY[\"EPSG\",5103]],PARAMETER[\"Vertical_Shift\",0.0,"
            "AUTHORITY[\"EPSG\",100060]],PARAMETER[\"Direction\",1.0,"
            "AUTHORITY[\"EPSG\",100061]],UNIT[\"Meter\",1.0,AUTHORITY[\"EPSG\",9001]],"
            "AUTHORITY[\"EPSG\",5703]]");
  EXPECT_TRUE(qv_vdatum_eq(qv_vertcs_hvdatum(vcs.get()), vdatum.get()));
  // A height in feet.
  QvPtr feet(qv_factory_vertcs(6360));
  ASSERT_TRUE(feet);
  EXPECT_EQ(qv_unit_factor(qv_vertcs_unit(feet.get())),
            qv_unit_factor(QvPtr(qv_factory_unit(9003)).get()));
  // This foot is 1200/3937 of a meter, about 0.3048006, and not the 0.3048 of code 9002; on large
  // values the two drift apart.
  EXPECT_DOUBLE_EQ(qv_unit_factor(qv_vertcs_unit(feet.get())), 1200.0 / 3937.0);
  EXPECT_EQ(qv_unit_type(qv_vertcs_unit(feet.get())), QV_UNIT_LINEAR);
}

TEST(QvFactory, OwnTablesOfMethodsAndParameters) {
  QvPtr tm(qv_factory_projection(43001));
  ASSERT_TRUE(tm);
  EXPECT_EQ(QvText(tm.get()), "PROJECTION[\"Transverse_Mercator\"]");
  QvPtr fe(qv_factory_parameter(100001));
  ASSERT_TRUE(fe);
  EXPECT_EQ(QvText(fe.get(), 1), "PARAMETER[\"False_Easting\",0.0,AUTHORITY[\"EPSG\",100001]]");
  EXPECT_EQ(qv_parameter_index(fe.get()), 0);
  QvPtr dx(qv_factory_parameter(100040));
  ASSERT_TRUE(dx);
  // An index of -1 marks a parameter without a slot in a projected system, such as this
  // transformation parameter.
  EXPECT_EQ(qv_parameter_index(dx.get()), -1);
  // A parameter or method read from a plain text still knows its code by its name.
  QvPtr named(qv_parameter_from_string("PARAMETER[\"scale_factor\",0.9996]"));
  // The lookup by name ignores case, so "scale_factor" finds the code of Scale_Factor.
  EXPECT_EQ(qv_factory_code(named.get()), 100003);
  QvPtr method(qv_projection_from_string("PROJECTION[\"Mercator\"]"));
  EXPECT_EQ(qv_factory_code(method.get()), 43002);
}

TEST(QvFactory, CodesItLacksGiveNull) {
  struct Case {
    const char* what;
    qv_struct_t* (*lookup)(int);
    int code;
  } cases[] = {
      {"unit 0", qv_factory_unit, 0},
      {"unit -9001", qv_factory_unit, -9001},
      {"unit unknown", qv_factory_unit, 9999},
      {"unit of time", qv_factory_unit, 1040},
      {"unit own unknown", qv_factory_unit, 109100},
      {"unit huge", qv_factory_unit, 2147483647},
      {"spheroid unknown", qv_factory_spheroid, 7999},
      {"spheroid from unit code", qv_factory_spheroid, 9001},
      {"datum from vertical datum", qv_factory_datum, 5103},
      {"datum unknown", qv_factory_datum, 6999},
      {"vdatum from datum", qv_factory_vdatum, 6326},
      {"primem unknown", qv_factory_primem, 8999},
      {"vertcs from geographic", qv_factory_vertcs, 4326},
      {"vertcs own", qv_factory_vertcs, 105703},
      {"projection outside", qv_factory_projection, 43499},
      {"parameter unknown", qv_factory_parameter, 100047},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A code that exists but belongs to another kind of object gives null as well: 5103 is a
    // vertical datum, so the datum lookup refuses it. The QvPtr frees anything returned by
    // mistake.
    EXPECT_EQ(QvPtr(c.lookup(c.code)), nullptr);
  }
}

TEST(QvFactory, ContextsPerThreadAndTheDataFolder) {
  // A data folder without a database leaves PROJ its own; one with a database is used.
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("qv_home_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Static so that the lambda below can use it without a capture, as a plain function pointer
  // requires. It must not change while the threads run.
  static std::string s_home;
  s_home = dir.string();
  qv_datahome_setfunc([] { return s_home.c_str(); });
  // Runs in a new thread each time, so that every lookup starts with a context of its own. A
  // missing object gives -1.
  auto lookup = [](int* out) {
    QvPtr d(qv_factory_datum(6326));
    QvPtr u(qv_factory_unit(9001));
    *out = d && u ? qv_factory_code(d.get()) + qv_factory_code(u.get()) : -1;
  };
  int results[3] = {};
  std::thread empty(lookup, &results[0]);
  // Joined before the link is made, so this thread sees the folder while it is still empty.
  empty.join();
  const char* system = "/usr/share/proj/proj.db";
  // Without a database at this path the folder stays empty, and the two threads below repeat the
  // first case.
  if (fs::exists(system)) fs::create_symlink(system, dir / "proj.db");
  std::thread withDb(lookup, &results[1]);
  std::thread other(lookup, &results[2]);
  withDb.join();
  other.join();
  // Reset only after all threads have ended and before the folder goes, so no lookup is pointed at
  // a removed folder.
  qv_datahome_setfunc(nullptr);
  fs::remove_all(dir);
  for (int r : results) EXPECT_EQ(r, 6326 + 9001);
}

}  // namespace
