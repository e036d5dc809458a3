// Transformations by code, checked against PROJ's own answers for the same EPSG operation.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qv/qv.h"
#include "qv_test_util.h"

namespace {

// Makes transformations from their codes through the qv factory and holds them against what PROJ
// reports for the same EPSG operation. ProjOp is PROJ's side of the comparison, while Text, Value
// and SlotName read the qv side. Both sides are brought to one unit per parameter, chosen by
// UnitOf, before numbers are compared. Further tests cover the extended text when space runs
// short, a code PROJ does not have, refused codes and use from several threads.
constexpr double kPi = 3.14159265358979323846;

// Owns a context and the operation made in it, so it is kept as a local and not copied. `op` stays
// null for a code PROJ cannot make, and the tests that depend on that assert it before reading
// anything.
struct ProjOp {
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* op = nullptr;
  explicit ProjOp(int code) {
    proj_log_level(ctx, PJ_LOG_NONE);
    op = proj_create_from_database(ctx, "EPSG", std::to_string(code).c_str(),
                                   PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr);
  }
  ~ProjOp() {
    // The operation goes before the context it was created in.
    proj_destroy(op);
    proj_context_destroy(ctx);
  }
  int CrsCode(bool source) const {
    PJ* crs = source ? proj_get_source_crs(ctx, op) : proj_get_target_crs(ctx, op);
    // The code string belongs to `crs`, so it is turned into a number before `crs` is destroyed.
    int code = std::atoi(proj_get_id_code(crs, 0));
    proj_destroy(crs);
    return code;
  }
  // The parameter of an EPSG code in the given unit (size of the unit in the base unit);
  // NaN when the operation lacks it. A file parameter gives its name in `file`.
  double Param(int epsgCode, double unitSize, std::string* file = nullptr) const {
    int count = proj_coordoperation_get_param_count(ctx, op);
    for (int i = 0; i < count; ++i) {
      const char *name, *auth, *code, *text, *unitName, *unitAuth, *unitCode, *category;
      double value = 0, toBase = 0;
      proj_coordoperation_get_param(ctx, op, i, &name, &auth, &code, &value, &text, &toBase, &unitName,
                                    &unitAuth, &unitCode, &category);
      if (std::atoi(code) != epsgCode) continue;
      if (file) *file = text ? text : "";
      // The stored value goes to the base unit and then to the wanted one. A rotation of 1e-6
      // stored in radians, asked for in arc-seconds, gives 1e-6 * 1 / (pi / 648000), about
      // 0.206265.
      return value * toBase / unitSize;
    }
    return NAN;
  }
};

std::string Text(const qv_struct_t* g, int flag) {
  char buffer[QV_TEXT_SIZE];
  return qv_geogtran_to_string_ext(g, flag, buffer) == 0 ? std::string(buffer) : "<fail>";
}

// The slots are lent by the transformation and are not freed here. An empty slot gives NaN, which
// fails both EXPECT_EQ and EXPECT_NEAR, so a missing parameter cannot pass for a zero.
double Value(const qv_struct_t* g, int slot) {
  qv_struct_t* slots[QV_PARAMETER_SLOTS];
  qv_geogtran_parameters(g, slots);
  return slots[slot] ? qv_parameter_value(slots[slot]) : NAN;
}

std::string SlotName(const qv_struct_t* g, int slot) {
  qv_struct_t* slots[QV_PARAMETER_SLOTS];
  qv_geogtran_parameters(g, slots);
  return slots[slot] ? QvName(slots[slot]) : "";
}

// Sizes in the base unit: metres, radians or a plain ratio. An arc-second is pi / 180 / 3600,
// which is pi / 648000.
constexpr double kMeter = 1.0, kArcSecond = kPi / 648000.0, kPpm = 1e-6, kDegree = kPi / 180.0;

// An empty `grid` selects the check of `params`; a grid case leaves `params` empty and is checked
// through slot 15 alone.
struct Case {
  int code;
  const char* method;
  const char* name;
  std::vector<std::pair<int, int>> params;  // slot, EPSG parameter code
  std::string grid;                         // slot-15 name for grid methods
};

const std::pair<int, int> kTranslations[] = {{0, 8605}, {1, 8606}, {2, 8607}};

// Slot i takes the EPSG parameter 8605 + i, from the X translation in slot 0 to the scale in slot
// 6.
std::vector<std::pair<int, int>> Seven() {
  return {{0, 8605}, {1, 8606}, {2, 8607}, {3, 8608}, {4, 8609}, {5, 8610}, {6, 8611}};
}

// The unit in which a qv slot holds its value. Parameters not named here are lengths, among them
// the translations and the rotation origin (8617, 8618, 8667).
double UnitOf(int epsgParam) {
  if (epsgParam >= 8608 && epsgParam <= 8610) return kArcSecond;
  if (epsgParam == 8611) return kPpm;
  if (epsgParam == 8602) return kDegree;
  return kMeter;
}

TEST(QvGeogtranFactory, EpsgCodesAgainstTheDatabase) {
  const std::vector<std::pair<int, int>> three(std::begin(kTranslations), std::end(kTranslations));
  auto ten = Seven();
  ten.insert(ten.end(), {{7, 8617}, {8, 8618}, {9, 8667}});
  const Case cases[] = {
      {1170, "Geocentric_Translation", "NAD27_To_WGS_84_1", three, ""},
      {1193, "Geocentric_Translation", "NTF_To_WGS_84_1", three, ""},
      {1059, "Geocentric_Translation", "KOC_To_WGS_84_1", three, ""},
      {1237, "Position_Vector", "WGS_72_To_WGS_84_1", Seven(), ""},
      {1308, "Coordinate_Frame", "NAD83_To_WGS_84_4", Seven(), ""},  // rotations stored in radians
      {1066, "Molodensky_Badekas", "Amersfoort_To_ETRS89_2", ten, ""},
      {1755, "Longitude_Rotation", "Bogota_1975_Bogota_To_Bogota_1975_1", {{5, 8602}}, ""},
      {15948, "NTv2", "DHDN_To_ETRS89_8", {}, "BETA2007.gsb"},
      {1313, "NTv2", "NAD27_To_NAD83_4", {}, "NTv2_0.gsb"},
      {1241, "NADCON", "NAD27_To_NAD83_1", {}, "conus.las"},
      {1474, "HARN", "NAD83_To_NAD83_HARN_1", {}, "alhpgn.las"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ProjOp proj(c.code);
    ASSERT_TRUE(proj.op);
    QvPtr g(qv_factory_geogtran(c.code));
    ASSERT_TRUE(g);
    EXPECT_EQ(QvName(g.get()), c.name);
    EXPECT_EQ(QvName(qv_geogtran_method(g.get())), c.method);
    EXPECT_EQ(qv_factory_code(g.get()), c.code);
    EXPECT_EQ(qv_factory_code(qv_geogtran_geogcs1(g.get())), proj.CrsCode(true));
    EXPECT_EQ(qv_factory_code(qv_geogtran_geogcs2(g.get())), proj.CrsCode(false));
    qv_struct_t* slots[QV_PARAMETER_SLOTS];
    const int filled = qv_geogtran_parameters(g.get(), slots);
    if (c.grid.empty()) {
      // The count together with the named slots below shows that no other slot is filled.
      EXPECT_EQ(filled, static_cast<int>(c.params.size()));
      for (const auto& [slot, epsg] : c.params) {
        double expected = proj.Param(epsg, UnitOf(epsg));
        // A parameter PROJ does not list counts as zero, but the qv slot must still be filled, as
        // Value gives NaN for an empty one.
        if (std::isnan(expected)) expected = 0.0;
        // The tolerance is absolute up to 1 and relative above it: an expected 176 allows
        // 1.76e-10, an expected 0.5 allows 1e-12.
        EXPECT_NEAR(Value(g.get(), slot), expected, 1e-12 * std::fmax(1.0, std::fabs(expected)))
            << "slot " << slot;
      }
    } else {
      EXPECT_EQ(filled, 1);
      std::string file;
      // Only the file name is wanted, so the returned number is dropped. The two cases with .las
      // grids carry the name under 8657, the .gsb ones under 8656.
      proj.Param(c.code == 1241 || c.code == 1474 ? 8657 : 8656, 1.0, &file);
      EXPECT_EQ(file, c.grid);
      EXPECT_EQ(SlotName(g.get(), 15), c.grid);
      EXPECT_EQ(Value(g.get(), 15), 0.0);
    }
    // A definition from a code survives its extended text whole, code included.
    QvPtr back(qv_geogtran_from_string(Text(g.get(), 1).c_str()));
    ASSERT_TRUE(back);
    EXPECT_TRUE(qv_geogtran_eq(g.get(), back.get()));
    // Equality does not look at codes, so the extended texts are compared as well.
    EXPECT_EQ(Text(back.get(), 1), Text(g.get(), 1));
  }
}

TEST(QvGeogtranFactory, ExtendedTextKeepsTheSystemsCodesWhenEveryRecordDoesNotFit) {
  // Ten parameters and long names: the components' records give way, the codes of the
  // transformation and its systems stay.
  QvPtr badekas(qv_factory_geogtran(1066));
  const std::string text = Text(badekas.get(), 1);
  ASSERT_NE(text, "<fail>");
  for (const char* kept : {"AUTHORITY[\"EPSG\",1066]", "AUTHORITY[\"EPSG\",4289]", "AUTHORITY[\"EPSG\",4258]"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  // The missing spheroid record shows that the text really was shortened; without this the test
  // could pass on a text that had room for everything.
  EXPECT_EQ(text.find("AUTHORITY[\"EPSG\",7004]"), std::string::npos);  // Bessel 1841
  QvPtr back(qv_geogtran_from_string(text.c_str()));
  ASSERT_TRUE(back);
  EXPECT_EQ(Text(back.get(), 1), text);
  EXPECT_EQ(qv_factory_code(qv_geogtran_geogcs1(back.get())), 4289);
  // A shorter one keeps every record.
  QvPtr short1170(qv_factory_geogtran(1170));
  EXPECT_NE(Text(short1170.get(), 1).find("AUTHORITY[\"EPSG\",7008]"), std::string::npos);
}

TEST(QvGeogtranFactory, LongitudeRotationInTheFirstSystemsUnit) {
  // 1755 turns Bogota's meridian to Greenwich in degrees; NTF (Paris) to NTF (1763) turns it
  // in grads, the unit of its first system.
  ProjOp proj(1763);
  ASSERT_TRUE(proj.op);
  QvPtr g(qv_factory_geogtran(1763));
  ASSERT_TRUE(g);
  const double unit = qv_unit_factor(qv_geogcs_unit(qv_geogtran_geogcs1(g.get())));
  ASSERT_NEAR(unit, kPi / 200.0, 1e-15);
  EXPECT_NEAR(Value(g.get(), 5), proj.Param(8602, unit), 1e-12);
  // One grad is 0.9 degree, so about 2.5969213 grads come to 2.33722917 degrees.
  EXPECT_NEAR(Value(g.get(), 5) * unit / kDegree, 2.33722917, 1e-8);
}

TEST(QvGeogtranFactory, OwnReverseOfNtfToWgs84) {
  QvPtr forward(qv_factory_geogtran(1193));
  QvPtr reverse(qv_factory_geogtran(108473));
  ASSERT_TRUE(forward);
  ASSERT_TRUE(reverse);
  EXPECT_EQ(QvName(reverse.get()), "WGS_84_To_NTF_1");
  EXPECT_EQ(qv_factory_code(reverse.get()), 108473);
  EXPECT_EQ(qv_factory_code(qv_geogtran_geogcs1(reverse.get())), 4326);
  EXPECT_EQ(qv_factory_code(qv_geogtran_geogcs2(reverse.get())), 4275);
  EXPECT_EQ(QvName(qv_geogtran_method(reverse.get())), "Geocentric_Translation");
  ProjOp proj(1193);
  // PROJ has no operation 108473, so the values come from 1193 with the sign turned. Negation is
  // exact in floating point, hence no tolerance.
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(Value(reverse.get(), slot), -proj.Param(8605 + slot, 1.0));
}

TEST(QvGeogtranFactory, CodesThatAreNotTransformationsOfOurMethods) {
  struct Refused {
    int code;
    const char* why;
  } cases[] = {
      {0, "no code"},
      {-1170, "negative"},
      {4326, "a coordinate system"},
      {9603, "a method code"},
      {5822, "a method we lack (geocentric domain)"},
      {1935, "our method between geocentric systems"},
      {1312, "NTv1, a grid method we lack"},
      {8047, "a concatenated operation"},
      {16031, "a conversion"},
      {108474, "an own code we lack"},
      {99999, "no such code"},
  };
  for (const Refused& c : cases) EXPECT_EQ(qv_factory_geogtran(c.code), nullptr) << c.code << " " << c.why;
}

TEST(QvGeogtranFactory, ThreadsMakeTheSameDefinitions) {
  const int codes[] = {1170, 1237, 15948, 1755};
  std::vector<std::string> expected;
  // The reference texts are made on one thread before the others start. The temporary QvPtr lives
  // to the end of the statement, so Text reads a live object.
  for (int code : codes) expected.push_back(Text(QvPtr(qv_factory_geogtran(code)).get(), 1));
  std::vector<std::thread> threads;
  // Sized before the threads start, and each thread writes only its own element, so no lock is
  // needed.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round)
        for (size_t i = 0; i < expected.size(); ++i)
          if (Text(QvPtr(qv_factory_geogtran(codes[i])).get(), 1) != expected[i]) ++failures[t];
    });
  }
  // Joining comes before the counts are read, and before the locals the threads hold by reference
  // go away.
  for (auto& thread : threads) thread.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
