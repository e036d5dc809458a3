// Geographic and projected systems of the engine: model, texts, pairs, PRJ texts, equality
// and copies in other units.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "qv/qv.h"
#include "qv_test_util.h"

namespace {

// The writer's output is compared with this text byte for byte, so it has to keep the writer's own
// form: whole numbers with ".0" and no spaces. The spheroid's last number is the inverse
// flattening, while qv_spheroid_new takes the flattening itself.
const char kWgs84[] =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.017453292519943295]]";

// The geographic part repeats kWgs84 exactly and the parameters stand in slot order, with
// False_Easting in slot 0, False_Northing in 1 and Central_Meridian in 2. Tests rely on both,
// since they compare written text with this one and reach slot 2 by number.
const char kUtm33[] =
    "PROJCS[\"UTM_33N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
    "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.017453292519943295]],"
    "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
    "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",15.0],"
    "PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],"
    "UNIT[\"Meter\",1.0]]";

// Also in the writer's own form, because a written pair is expected to be a system's text, a comma
// and exactly this.
const char kVertcs[] =
    "VERTCS[\"NAVD88\",VDATUM[\"NAVD_1988\"],PARAMETER[\"Vertical_Shift\",0.0],"
    "PARAMETER[\"Direction\",1.0],UNIT[\"Meter\",1.0]]";

// The codes of the systems the engine is checked on.
const int kCodes[] = {4326, 4258, 4269, 32633, 32660, 2154, 27700, 3857, 3413, 3031, 3995, 27572};

// Builds from parts what kWgs84 says in text. Each part passes to the object built around it, so
// only the outer system needs an owner here.
QvPtr Wgs84() {
  return QvPtr(qv_geogcs_new(
      "GCS_WGS_1984",
      qv_datum_new("D_WGS_1984", qv_spheroid_new("WGS_1984", 6378137.0, 1.0 / 298.257223563)),
      qv_primem_new("Greenwich", 0.0), qv_unit_new("Degree", 3.14159265358979323846 / 180.0)));
}

// A parameter of a projected system by its slot's name.
double ParameterValue(const qv_struct_t* projcs, const char* name) {
  // The slots receive pointers lent by the system, so nothing is freed here. A negative count
  // means the object is not a projected system.
  qv_struct_t* slots[QV_PARAMETER_SLOTS];
  if (qv_projcs_parameters(projcs, slots) < 0) return NAN;
  int slot = QvSlot(name);
  // NAN compares unequal to everything, itself included, so a missing parameter fails the caller's
  // EXPECT_EQ or EXPECT_NEAR even when both sides are missing.
  return slot >= 0 && slots[slot] ? qv_parameter_value(slots[slot]) : NAN;
}

TEST(QvCoordsysText, WritesTheSystemsItBuilds) {
  QvPtr gcs = Wgs84();
  ASSERT_TRUE(gcs);
  EXPECT_EQ(QvText(gcs.get()), kWgs84);
  EXPECT_TRUE(qv_geogcs_p(gcs.get()));
  EXPECT_FALSE(qv_projcs_p(gcs.get()));
  EXPECT_EQ(qv_unit_type(qv_geogcs_unit(gcs.get())), QV_UNIT_ANGULAR);

  // Parameters in slot order, whatever order they were given in; empty slots left out.
  qv_struct_t* params[QV_PARAMETER_SLOTS] = {};
  // Listed in the reverse of slot order, so the comparison with kUtm33 shows that the slot, not
  // the order of creation, decides where a parameter is written.
  const struct {
    const char* name;
    double value;
  } given[] = {{"Latitude_Of_Origin", 0.0}, {"Scale_Factor", 0.9996}, {"Central_Meridian", 15.0},
               {"False_Northing", 0.0}, {"False_Easting", 500000.0}};
  // QvSlot's result is used directly as the index, so each name listed above must be one that has
  // a slot.
  for (const auto& g : given) params[QvSlot(g.name)] = qv_parameter_new(g.name, g.value);
  // The new system takes over its parts, which is why gcs is released and must not be used
  // afterwards. The params array itself stays local; only the objects it points to change hands.
  QvPtr utm(qv_projcs_new("UTM_33N", gcs.release(), qv_projection_new("Transverse_Mercator"),
                          params, qv_unit_new("Meter", 1.0)));
  ASSERT_TRUE(utm);
  EXPECT_EQ(QvText(utm.get()), kUtm33);
  EXPECT_TRUE(qv_projcs_p(utm.get()));
  EXPECT_EQ(qv_unit_type(qv_projcs_unit(utm.get())), QV_UNIT_LINEAR);

  // Without an array the projection's defaults are copied in.
  QvPtr lcc(qv_projcs_new("L", Wgs84().release(), qv_projection_new("Lambert_Conformal_Conic"),
                          nullptr, qv_unit_new("Meter", 1.0)));
  ASSERT_TRUE(lcc);
  qv_struct_t* slots[QV_PARAMETER_SLOTS];
  qv_struct_t* defaults[QV_PARAMETER_SLOTS];
  // The result counts the filled slots, not the length of the array, so the loop below still has
  // to visit every slot and skip the null ones.
  EXPECT_EQ(qv_projcs_parameters(lcc.get(), slots), 7);
  EXPECT_EQ(qv_parameter_projection_defaults(qv_projcs_projection(lcc.get()), defaults), 7);
  for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) {
    // Both arrays must be empty in the same slots. This is an ASSERT because the lines below read
    // both entries after testing only one.
    ASSERT_EQ(!slots[i], !defaults[i]);
    if (slots[i]) {
      EXPECT_NE(slots[i], defaults[i]);  // copies, not the projection's own
      EXPECT_EQ(qv_parameter_value(slots[i]), qv_parameter_value(defaults[i]));
    }
  }
  // The loop only shows that the two sets agree; this pins one default to a known number.
  EXPECT_EQ(ParameterValue(lcc.get(), "Standard_Parallel_2"), 60.0);
}

TEST(QvCoordsysText, DatabaseSystemsRoundTripByteForByte) {
  QvPtr vertical(qv_vertcs_from_string(kVertcs));
  ASSERT_TRUE(vertical);
  for (int code : kCodes) {
    SCOPED_TRACE(code);
    QvPtr cs(qv_factory(code));
    ASSERT_TRUE(cs);
    // The codes mix geographic and projected systems, so the kind found here picks both the reader
    // and the equality function below.
    int kind = qv_kind(cs.get());
    // Flag 0 writes the plain text and flag 1 the extended one with AUTHORITY records. Each has to
    // survive reading and writing unchanged.
    for (int flag : {0, 1}) {
      std::string text = QvText(cs.get(), flag);
      // QvText gives "<fail>" when writing fails. Checking it first reports the fault as one of
      // writing rather than of parsing.
      ASSERT_NE(text, "<fail>");
      QvPtr back = QvParse(kind, text.c_str());
      ASSERT_TRUE(back) << text;
      EXPECT_EQ(QvText(back.get(), flag), text);
      EXPECT_EQ(kind == QV_KIND_GEOGCS ? qv_geogcs_eq(back.get(), cs.get())
                                       : qv_projcs_eq(back.get(), cs.get()),
                1);
      // The pair writes the system, then its vertical part; both readers take the pair.
      QvPtr pair(qv_hvcoordsys_new(qv_coordsys_clone(cs.get()), qv_vertcs_clone(vertical.get())));
      ASSERT_TRUE(pair);
      std::string paired = QvText(pair.get(), flag);
      EXPECT_EQ(paired, text + "," + QvText(vertical.get(), flag));
      QvPtr pairBack(qv_hvcoordsys_from_string(paired.c_str()));
      ASSERT_TRUE(pairBack);
      EXPECT_EQ(QvText(pairBack.get(), flag), paired);
      EXPECT_TRUE(qv_vertcs_eq(qv_hvcoordsys_vertcs(pairBack.get()), vertical.get()));
      // The reader for a single system accepts the pair's text as well but returns only the
      // horizontal part, so writing it again gives the text without the vertical system.
      QvPtr horizontal = QvParse(kind, paired.c_str());
      ASSERT_TRUE(horizontal);
      EXPECT_EQ(QvText(horizontal.get(), flag), text);
      // A pair without a vertical part is the system's text alone.
      QvPtr alone(qv_hvcoordsys_from_string(text.c_str()));
      ASSERT_TRUE(alone);
      EXPECT_EQ(qv_hvcoordsys_vertcs(alone.get()), nullptr);
      EXPECT_EQ(QvText(alone.get(), flag), text);
    }
  }
}

TEST(QvCoordsysText, RefusesMalformedSystems) {
  const std::string gcs = kWgs84;
  const std::string datum =
      "DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]]";
  // Left open after a comma: each case adds its parameters, a unit and the closing bracket, so
  // only the added piece differs from a readable system.
  const std::string projPrefix = "PROJCS[\"P\"," + gcs + ",PROJECTION[\"Transverse_Mercator\"],";
  std::string tooLong = projPrefix;
  while (tooLong.size() < 1030) tooLong += "PARAMETER[\"False_Easting\",0.0],";
  tooLong += "UNIT[\"Meter\",1.0]]";
  // The kind selects the reader that has to refuse the text. The same text may be fine for another
  // reader: kUtm33 is refused here only as a geographic system.
  const struct {
    const char* what;
    std::string text;
    int kind;
  } cases[] = {
      {"gcs without unit", "GEOGCS[\"G\"," + datum + ",PRIMEM[\"Greenwich\",0.0]]", QV_KIND_GEOGCS},
      {"gcs parts swapped",
       "GEOGCS[\"G\",PRIMEM[\"Greenwich\",0.0]," + datum + ",UNIT[\"Degree\",1.0]]",
       QV_KIND_GEOGCS},
      {"gcs with a parameter",
       "GEOGCS[\"G\"," + datum + ",PRIMEM[\"G\",0.0],PARAMETER[\"False_Easting\",0.0],"
       "UNIT[\"Degree\",1.0]]",
       QV_KIND_GEOGCS},
      {"gcs over a vertical datum",
       "GEOGCS[\"G\",VDATUM[\"V\"],PRIMEM[\"G\",0.0],UNIT[\"Degree\",1.0]]", QV_KIND_GEOGCS},
      {"projected text for gcs", kUtm33, QV_KIND_GEOGCS},
      {"geographic text for pcs", gcs, QV_KIND_PROJCS},
      {"pcs without projection", "PROJCS[\"P\"," + gcs + ",UNIT[\"Meter\",1.0]]", QV_KIND_PROJCS},
      {"pcs over a pcs", "PROJCS[\"P\"," + std::string(kUtm33) +
                             ",PROJECTION[\"Mercator\"],UNIT[\"Meter\",1.0]]",
       QV_KIND_PROJCS},
      {"unknown parameter", projPrefix + "PARAMETER[\"Not_A_Parameter\",1.0],UNIT[\"Meter\",1.0]]",
       QV_KIND_PROJCS},
      {"transformation parameter",
       projPrefix + "PARAMETER[\"X_Axis_Translation\",1.0],UNIT[\"Meter\",1.0]]", QV_KIND_PROJCS},
      {"two parameters of one slot",
       projPrefix + "PARAMETER[\"Central_Meridian\",1.0],PARAMETER[\"Longitude_Of_Origin\",2.0],"
                    "UNIT[\"Meter\",1.0]]",
       QV_KIND_PROJCS},
      {"parameter after the unit",
       projPrefix + "UNIT[\"Meter\",1.0],PARAMETER[\"False_Easting\",1.0]]", QV_KIND_PROJCS},
      {"text over 1023 bytes", tooLong, QV_KIND_PROJCS},
      {"pair of two systems", gcs + "," + gcs, QV_KIND_HVCOORDSYS},
      {"pair with a broken vertical part", gcs + ",VERTCS[\"V\",VDATUM[\"D\"]]", QV_KIND_GEOGCS},
      {"pair vertical first", std::string(kVertcs) + "," + gcs, QV_KIND_HVCOORDSYS},
      {"pair with a third part", gcs + "," + kVertcs + "," + kVertcs, QV_KIND_HVCOORDSYS},
      {"pair ending in a comma", gcs + ",", QV_KIND_HVCOORDSYS},
      {"vertical system alone", kVertcs, QV_KIND_HVCOORDSYS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(QvParse(c.kind, c.text.c_str()));
  }
  // A null text is passed to the readers directly and gives null, just as an unreadable one does.
  EXPECT_EQ(qv_hvcoordsys_from_string(nullptr), nullptr);
  EXPECT_EQ(qv_projcs_from_string(nullptr), nullptr);
}

TEST(QvCoordsysText, PrjTextsAndTheirStatuses) {
  QvPtr utm(qv_projcs_from_string(kUtm33));
  ASSERT_TRUE(utm);
  char buffer[QV_TEXT_SIZE];
  // Preset to 99 so that the check on the status shows the call itself wrote it.
  int status = 99;
  EXPECT_EQ(qv_coordsys_to_prjstring(utm.get(), 0, buffer, &status), 0);
  EXPECT_EQ(status, QV_PRJ_OK);
  EXPECT_STREQ(buffer, kUtm33);
  QvPtr pair(qv_hvcoordsys_new(qv_coordsys_clone(utm.get()), qv_vertcs_from_string(kVertcs)));
  EXPECT_EQ(qv_hvcoordsys_to_prjstring(pair.get(), buffer, &status), 0);
  EXPECT_EQ(status, QV_PRJ_OK);
  // From here the buffer holds the pair's text, and the last row of the table below points into
  // it. Nothing may write to the buffer until that loop has ended.
  EXPECT_EQ(std::string(buffer), std::string(kUtm33) + "," + kVertcs);

  const struct {
    const char* what;
    const char* text;
    int status;
    bool vertical;
  } reads[] = {
      {"null", nullptr, QV_PRJ_BLANK, false},
      {"empty", "", QV_PRJ_BLANK, false},
      {"blanks", " \t\r\n ", QV_PRJ_BLANK, false},
      {"garbage", "not a system", QV_PRJ_UNREADABLE, false},
      {"a unit", "UNIT[\"Meter\",1.0]", QV_PRJ_UNREADABLE, false},
      {"a system", kUtm33, QV_PRJ_OK, false},
      {"a pair", buffer, QV_PRJ_OK, true},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.what);
    // Reset on each turn, or a call that left the status alone could pass on the value from the
    // row before.
    status = 99;
    QvPtr read(qv_hvcoordsys_from_prjstring(r.text, &status));
    EXPECT_EQ(status, r.status);
    // An object comes back exactly when the status is QV_PRJ_OK; blank and unreadable texts differ
    // only in the status.
    EXPECT_EQ(read != nullptr, r.status == QV_PRJ_OK);
    if (read) {
      EXPECT_TRUE(qv_projcs_eq(qv_hvcoordsys_coordsys(read.get()), utm.get()));
      EXPECT_EQ(qv_hvcoordsys_vertcs(read.get()) != nullptr, r.vertical);
    }
    // The status pointer is optional, and leaving it out must not change the result. The temporary
    // QvPtr frees the second object.
    EXPECT_EQ(QvPtr(qv_hvcoordsys_from_prjstring(r.text, nullptr)) != nullptr,
              r.status == QV_PRJ_OK);
  }
  // Writers refuse what is not a coordinate system, with an empty buffer and a status.
  QvPtr unit(qv_unit_new("Meter", 1.0));
  // Filled beforehand so that the empty string expected below can only come from the refusing
  // call.
  std::strcpy(buffer, "old");
  EXPECT_EQ(qv_coordsys_to_prjstring(unit.get(), 0, buffer, &status), -1);
  EXPECT_EQ(status, QV_PRJ_UNREADABLE);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(qv_coordsys_to_prjstring(nullptr, 0, buffer, nullptr), -1);
  // The pair writer takes pairs only: a bare projected system is refused here although
  // qv_coordsys_to_prjstring accepts it.
  EXPECT_EQ(qv_hvcoordsys_to_prjstring(utm.get(), buffer, &status), -1);
}

TEST(QvCoordsysModel, NewChecksItsPartsAndAlwaysTakesThemOver) {
  // These make a fresh part on every call, because a constructor consumes its parts even when it
  // refuses them. Sharing one part between two calls would free it twice.
  auto datum = [] { return qv_datum_new("D", qv_spheroid_new("S", 6378137.0, 0.003)); };
  auto degree = [] { return qv_unit_new("Degree", 0.017453292519943295); };
  auto meter = [] { return qv_unit_new("Meter", 1.0); };
  // Refused constructions; the sanitizer build sees any part that is not freed.
  EXPECT_EQ(qv_geogcs_new("G", nullptr, qv_primem_new("P", 0.0), degree()), nullptr);
  EXPECT_EQ(qv_geogcs_new("G", datum(), nullptr, degree()), nullptr);
  EXPECT_EQ(qv_geogcs_new("G", datum(), qv_primem_new("P", 0.0), nullptr), nullptr);
  // A vertical datum is an object of the wrong kind for a geographic system, so being non-null is
  // not enough.
  EXPECT_EQ(qv_geogcs_new("G", qv_vdatum_new("V"), qv_primem_new("P", 0.0), degree()), nullptr);
  // Code 9001 is the meter, a linear unit, where an angular one is required.
  EXPECT_EQ(qv_geogcs_new("G", datum(), qv_primem_new("P", 0.0), qv_factory_unit(9001)), nullptr);
  // A name of 64 characters is too long, and the parts are taken over in this refusal too.
  EXPECT_EQ(qv_geogcs_new(std::string(64, 'n').c_str(), datum(), qv_primem_new("P", 0.0), degree()),
            nullptr);
  QvPtr gcs(qv_geogcs_new("G", datum(), qv_primem_new("P", 0.0), degree()));
  ASSERT_TRUE(gcs);

  // Each attempt below consumes a geographic system, so it gets a clone and gcs stays usable to
  // the end of the test.
  auto clone = [&] { return qv_geogcs_clone(gcs.get()); };
  auto tm = [] { return qv_projection_new("Transverse_Mercator"); };
  EXPECT_EQ(qv_projcs_new("P", nullptr, tm(), nullptr, meter()), nullptr);
  EXPECT_EQ(qv_projcs_new("P", clone(), nullptr, nullptr, meter()), nullptr);
  // The mirror of the case above: 9102 is the degree, and a projected system needs a linear unit.
  EXPECT_EQ(qv_projcs_new("P", clone(), tm(), nullptr, qv_factory_unit(9102)), nullptr);
  EXPECT_EQ(qv_projcs_new("P", qv_unit_new("U", 1.0), tm(), nullptr, meter()), nullptr);
  EXPECT_EQ(qv_projcs_new("P", clone(), qv_unit_new("U", 1.0), nullptr, meter()), nullptr);
  const struct {
    const char* what;
    int slot;
    const char* name;
  } misplaced[] = {{"another slot's parameter", 0, "False_Northing"},
                   {"unknown name", 8, "Not_A_Parameter"},
                   {"transformation parameter", 9, "X_Axis_Translation"}};
  for (const auto& m : misplaced) {
    SCOPED_TRACE(m.what);
    qv_struct_t* params[QV_PARAMETER_SLOTS] = {};
    // A good parameter sits beside the bad one, so a refusal has to free both. No row uses slot 1,
    // so the next line never overwrites this pointer.
    params[1] = qv_parameter_new("False_Northing", 0.0);
    params[m.slot] = qv_parameter_new(m.name, 1.0);
    EXPECT_EQ(qv_projcs_new("P", clone(), tm(), params, meter()), nullptr);
  }
  qv_struct_t* notParameter[QV_PARAMETER_SLOTS] = {};
  notParameter[0] = qv_unit_new("U", 1.0);
  EXPECT_EQ(qv_projcs_new("P", clone(), tm(), notParameter, meter()), nullptr);
  // An empty array is an empty set of parameters, not the defaults.
  qv_struct_t* none[QV_PARAMETER_SLOTS] = {};
  QvPtr bare(qv_projcs_new("P", clone(), tm(), none, meter()));
  ASSERT_TRUE(bare);
  qv_struct_t* slots[QV_PARAMETER_SLOTS];
  // Zero means a projected system with no parameters; an object of another kind gives -1 instead.
  // With a null array the count would be that of the projection's defaults.
  EXPECT_EQ(qv_projcs_parameters(bare.get(), slots), 0);

  // Pairs: a coordinate system and an optional vertical system.
  EXPECT_EQ(qv_hvcoordsys_new(nullptr, qv_vertcs_from_string(kVertcs)), nullptr);
  EXPECT_EQ(qv_hvcoordsys_new(qv_unit_new("U", 1.0), nullptr), nullptr);
  EXPECT_EQ(qv_hvcoordsys_new(clone(), qv_unit_new("U", 1.0)), nullptr);
  QvPtr pair(qv_hvcoordsys_new(clone(), nullptr));
  ASSERT_TRUE(pair);
  EXPECT_TRUE(qv_geogcs_eq(qv_hvcoordsys_coordsys(pair.get()), gcs.get()));
  QvPtr copy(qv_hvcoordsys_clone(pair.get()));
  ASSERT_TRUE(copy);
  // Different addresses show that the clone has its own system rather than sharing the pair's, so
  // each can be freed separately.
  EXPECT_NE(qv_hvcoordsys_coordsys(copy.get()), qv_hvcoordsys_coordsys(pair.get()));
  EXPECT_EQ(qv_hvcoordsys_clone(gcs.get()), nullptr);
}

TEST(QvCoordsysModel, AccessorsLendPartsOfTheirKindOnly) {
  QvPtr utm(qv_projcs_from_string(kUtm33));
  ASSERT_TRUE(utm);
  // A plain pointer, not a QvPtr: the part still belongs to utm, lives only as long as it does and
  // would be freed twice if owned here.
  qv_struct_t* gcs = qv_projcs_geogcs(utm.get());
  ASSERT_TRUE(gcs);
  EXPECT_EQ(QvName(gcs), "GCS_WGS_1984");
  EXPECT_EQ(QvName(qv_projcs_projection(utm.get())), "Transverse_Mercator");
  EXPECT_EQ(qv_unit_factor(qv_projcs_unit(utm.get())), 1.0);
  EXPECT_EQ(QvName(qv_geogcs_datum(gcs)), "D_WGS_1984");
  EXPECT_EQ(qv_primem_longitude(qv_geogcs_primem(gcs)), 0.0);
  EXPECT_EQ(qv_unit_factor(qv_geogcs_unit(gcs)), 0.017453292519943295);
  // Another kind lends nothing.
  EXPECT_EQ(qv_projcs_geogcs(gcs), nullptr);
  EXPECT_EQ(qv_geogcs_datum(utm.get()), nullptr);
  EXPECT_EQ(qv_projcs_unit(nullptr), nullptr);
  qv_struct_t* slots[QV_PARAMETER_SLOTS];
  EXPECT_EQ(qv_projcs_parameters(gcs, slots), -1);
  // The array was not initialized, so a null here shows that the slots are cleared even when the
  // call returns -1.
  EXPECT_EQ(slots[0], nullptr);
  // A lent parameter is edited in place.
  ASSERT_EQ(qv_projcs_parameters(utm.get(), slots), 5);
  // Slot 2 is the central meridian. Changing the lent object from 15.0 to 9.0 shows up when the
  // system is asked again, so the slots hold its own parameters, not copies.
  EXPECT_EQ(qv_parameter_value_set(slots[2], 9.0), 0);
  EXPECT_EQ(ParameterValue(utm.get(), "Central_Meridian"), 9.0);
  EXPECT_EQ(qv_coordsys_clone(qv_projcs_unit(utm.get())), nullptr);
  EXPECT_EQ(qv_geogcs_clone(utm.get()), nullptr);
}

TEST(QvCoordsysModel, EqualityComparesValuesAndNames) {
  QvPtr base(qv_projcs_from_string(kUtm33));
  ASSERT_TRUE(base);
  // Swaps the first occurrence only and works on its own copy of the text. A fragment that is not
  // found fails the EXPECT, and replace then throws because the position is out of range.
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  const std::string text = kUtm33;
  // eq is the result with names compared, eqnn the one without. Names match regardless of case.
  // The projection's name counts in both, since it tells which method is meant: Gauss_Kruger for
  // Transverse_Mercator gives 0 and 0. The scale factors 0.9996 and 0.99960000000001 differ by
  // 1e-14, so they count as equal.
  const struct {
    const char* what;
    std::string text;
    int eq, eqnn;
  } cases[] = {
      {"same text", text, 1, 1},
      {"name in other case", replaced(text, "UTM_33N", "utm_33n"), 1, 1},
      {"other name", replaced(text, "UTM_33N", "Other"), 0, 1},
      {"other datum name", replaced(text, "D_WGS_1984", "D_Other"), 0, 1},
      {"other parameter name case", replaced(text, "Scale_Factor", "SCALE_FACTOR"), 1, 1},
      {"same slot, other name", replaced(text, "Central_Meridian", "Longitude_Of_Origin"), 0, 1},
      {"value within 1e-12", replaced(text, "0.9996]", "0.99960000000001]"), 1, 1},
      {"other value", replaced(text, "0.9996]", "0.9997]"), 0, 0},
      {"parameter left out", replaced(text, "PARAMETER[\"Latitude_Of_Origin\",0.0],", ""), 0, 0},
      {"other method", replaced(text, "Transverse_Mercator", "Gauss_Kruger"), 0, 0},
      {"other linear unit", replaced(text, "UNIT[\"Meter\",1.0]", "UNIT[\"Meter\",0.3048]"), 0, 0},
      {"other flattening", replaced(text, "298.257223563", "298.257222101"), 0, 0},
      {"other prime meridian", replaced(text, "PRIMEM[\"Greenwich\",0.0]",
                                        "PRIMEM[\"Greenwich\",2.5]"), 0, 0},
      {"other angular unit",
       replaced(text, "UNIT[\"Degree\",0.017453292519943295]", "UNIT[\"Degree\",0.0157]"), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QvPtr other(qv_projcs_from_string(c.text.c_str()));
    ASSERT_TRUE(other);
    EXPECT_EQ(qv_projcs_eq(base.get(), other.get()), c.eq);
    // Asked both ways round, since equality must not depend on which system comes first.
    EXPECT_EQ(qv_projcs_eq(other.get(), base.get()), c.eq);
    EXPECT_EQ(qv_projcs_eqnn(base.get(), other.get()), c.eqnn);
  }
  // Authority records are not compared; kinds are.
  QvPtr stamped(qv_projcs_clone(base.get()));
  // Only the clone gets the record, so the next check compares a system with a code to one
  // without.
  qv_projcs_authority_set(stamped.get(), qv_authority_new("EPSG", 32633, ""));
  EXPECT_EQ(qv_projcs_eq(base.get(), stamped.get()), 1);
  EXPECT_EQ(qv_projcs_eq(base.get(), qv_projcs_geogcs(base.get())), 0);
  EXPECT_EQ(qv_geogcs_eq(qv_projcs_geogcs(base.get()), QvPtr(qv_factory_geogcs(4326)).get()), 1);
  EXPECT_EQ(qv_geogcs_eq(qv_projcs_geogcs(base.get()), QvPtr(qv_factory_geogcs(4258)).get()), 0);
  // Null is equal to nothing, not even to another null.
  EXPECT_EQ(qv_geogcs_eq(nullptr, nullptr), 0);
}

TEST(QvCoordsysModel, CopyInOtherUnitsDescribesTheSameMapping) {
  QvPtr foot(qv_factory_unit(9002));
  QvPtr grad(qv_factory_unit(9105));
  ASSERT_TRUE(foot && grad);
  // A full turn is 400 grads, so 15 degrees become about 16.67 grads.
  const double gradsPerDegree = 400.0 / 360.0;
  for (int code : {32633, 2154, 3413, 27700}) {
    SCOPED_TRACE(code);
    QvPtr pcs(qv_factory_projcs(code));
    ASSERT_TRUE(pcs);
    QvPtr other(qv_projcs_clone_alterunits(pcs.get(), foot.get(), grad.get()));
    ASSERT_TRUE(other);
    EXPECT_EQ(qv_unit_factor(qv_projcs_unit(other.get())), 0.3048);
    EXPECT_EQ(qv_unit_factor(qv_geogcs_unit(qv_projcs_geogcs(other.get()))),
              qv_unit_factor(grad.get()));
    // Lengths among the parameters are rescaled with the unit: 500000 meters become about
    // 1640419.95 feet.
    EXPECT_NEAR(ParameterValue(other.get(), "False_Easting"),
                ParameterValue(pcs.get(), "False_Easting") / 0.3048, 1e-6);
    // The same place maps to the same place, in the units of each system.
    const qv_point_t places[] = {{-1.0, 51.5}, {15.0, 45.0}, {2.0, 47.0}, {-40.0, 72.0}};
    for (const qv_point_t& place : places) {
      qv_point_t a = place;
      // The conversion overwrites its points, so each system gets its own copy. This one is in
      // grads, because the altered system's geographic part now expects them.
      qv_point_t b{place.x * gradsPerDegree, place.y * gradsPerDegree};
      ASSERT_EQ(qv_geog_to_proj(pcs.get(), &a, 1), 1);
      ASSERT_EQ(qv_geog_to_proj(other.get(), &b, 1), 1);
      // Feet are turned back into meters, the unit of the original systems, so the tolerance is a
      // micrometer on the ground.
      EXPECT_NEAR(b.x * 0.3048, a.x, 1e-6);
      EXPECT_NEAR(b.y * 0.3048, a.y, 1e-6);
    }
    // A null unit keeps that unit; a unit of the wrong kind is refused.
    QvPtr sameAngles(qv_projcs_clone_alterunits(pcs.get(), foot.get(), nullptr));
    ASSERT_TRUE(sameAngles);
    EXPECT_EQ(ParameterValue(sameAngles.get(), "Central_Meridian"),
              ParameterValue(pcs.get(), "Central_Meridian"));
    // The second argument is the linear unit and the third the angular one, so a grad in the first
    // place and a foot in the second are both refused.
    EXPECT_EQ(qv_projcs_clone_alterunits(pcs.get(), grad.get(), nullptr), nullptr);
    EXPECT_EQ(qv_projcs_clone_alterunits(pcs.get(), nullptr, foot.get()), nullptr);
  }
  EXPECT_EQ(qv_projcs_clone_alterunits(nullptr, foot.get(), grad.get()), nullptr);
}

}  // namespace
