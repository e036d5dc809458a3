// Definition model and text codec of the projection engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "qv/qv.h"
#include "qv_test_util.h"

namespace {

// Checks that definitions built by constructors or read from text keep their values, names,
// records and ownership through writing, reading, cloning and comparing. The QvText tests send
// definitions through the writer and back through the reader, then compare texts or exact values.
// The QvModel tests work on the objects themselves: refused values, deep copies, equality,
// parameter slots and unit changes. Top-level definitions sit in a QvPtr, while parts passed to a
// constructor and pointers got from a getter stay raw, because the enclosing definition owns them.
constexpr int kAllKinds[] = {QV_KIND_UNIT,      QV_KIND_SPHEROID,   QV_KIND_DATUM,
                             QV_KIND_PRIMEM,    QV_KIND_PARAMETER,  QV_KIND_PROJECTION,
                             QV_KIND_VDATUM,    QV_KIND_VERTCS};

// The built-in vertical system text of the library, with its blanks.
const char kDefaultVcs[] =
    "VERTCS[\"Unknown VCS from Lumeth Workstation\",   VDATUM[\"Unknown\"],"
    "PARAMETER[\"Vertical_Shift\",0.0],PARAMETER[\"Direction\",1.0],UNIT[\"Meter\",1.0]]";

QvPtr MakeVertcs(const char* name, double shift, double direction, double metersPerUnit) {
  // The empty initializer makes all slots null, so those after shift and direction read as unused.
  // The shift must stay at 0 and the direction at 1, the slots from which the tests read them
  // back.
  qv_struct_t* params[QV_PARAMETER_SLOTS] = {};
  params[0] = qv_parameter_new("Vertical_Shift", shift);
  params[1] = qv_parameter_new("Direction", direction);
  // The datum, the parameters and the unit are handed over here, and the returned QvPtr releases
  // them together with the system.
  return QvPtr(qv_vertcs_new(name, qv_vdatum_new("Unknown"), params,
                             qv_unit_new("Meter", metersPerUnit)));
}

// The text of a definition reads back to a definition with the same text, of the same kind.
void ExpectRoundTrip(const qv_struct_t* d, int flag) {
  // Texts are compared rather than definitions, because the equality functions ignore authority
  // records and would not notice one lost in an extended round trip. The "<fail>" check comes
  // first so that a refused write is not reported as a parse error.
  std::string text = QvText(d, flag);
  ASSERT_NE(text, "<fail>");
  QvPtr back = QvParse(qv_kind(d), text.c_str());
  ASSERT_TRUE(back) << text;
  EXPECT_EQ(QvText(back.get(), flag), text);
}

TEST(QvText, WritesTheLibraryStyle) {
  QvPtr unit(qv_unit_new("Meter", 1.0));
  EXPECT_EQ(QvText(unit.get()), "UNIT[\"Meter\",1.0]");
  // The constructor takes the flattening f, but the text holds its inverse: 1.0 / 298.257223563
  // goes in and 298.257223563 is written.
  QvPtr datum(qv_datum_new("D_WGS_1984", qv_spheroid_new("WGS_1984", 6378137.0,
                                                          1.0 / 298.257223563)));
  EXPECT_EQ(QvText(datum.get()),
            "DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]]");
  // A sphere has flattening 0, which has no inverse, so the text holds 0.0 in that place and the
  // reader takes it back as flattening 0.
  QvPtr sphere(qv_spheroid_new("Sphere", 6371000.0, 0.0));
  EXPECT_EQ(QvText(sphere.get()), "SPHEROID[\"Sphere\",6371000.0,0.0]");
  QvPtr primem(qv_primem_new("Greenwich", 0.0));
  EXPECT_EQ(QvText(primem.get()), "PRIMEM[\"Greenwich\",0.0]");
  QvPtr param(qv_parameter_new("False_Easting", 500000.0));
  EXPECT_EQ(QvText(param.get()), "PARAMETER[\"False_Easting\",500000.0]");
  QvPtr projection(qv_projection_new("Transverse_Mercator"));
  EXPECT_EQ(QvText(projection.get()), "PROJECTION[\"Transverse_Mercator\"]");

  // The built-in vertical system reads, and writes back without the blanks.
  QvPtr vcs(qv_vertcs_from_string(kDefaultVcs));
  ASSERT_TRUE(vcs);
  // The three blanks after the first comma of the input are gone, while the blanks inside the
  // quoted name stay.
  EXPECT_EQ(QvText(vcs.get()),
            "VERTCS[\"Unknown VCS from Lumeth Workstation\",VDATUM[\"Unknown\"],"
            "PARAMETER[\"Vertical_Shift\",0.0],PARAMETER[\"Direction\",1.0],"
            "UNIT[\"Meter\",1.0]]");
  EXPECT_TRUE(qv_vdatum_p(qv_vertcs_hvdatum(vcs.get())));
  EXPECT_EQ(qv_unit_type(qv_vertcs_unit(vcs.get())), QV_UNIT_LINEAR);
}

TEST(QvText, DoublesSurviveTheirTextExactly) {
  // The list takes in fractions with no exact binary form, integers beyond 2^53, a negative zero
  // and both ends of the positive range, where a writer with too few digits or a reader that
  // rounds carelessly would change the value.
  const double values[] = {0.1,
                           1.0 / 3.0,
                           6378137.0,
                           298.257223563,
                           -0.0,
                           1e21,
                           123456789012345678.0,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           -2.5e-300};
  for (double v : values) {
    SCOPED_TRACE(v);
    QvPtr p(qv_parameter_new("P", v));
    QvPtr back = QvParse(QV_KIND_PARAMETER, QvText(p.get()).c_str());
    ASSERT_TRUE(back);
    // The sign is compared apart from the value because -0.0 == 0.0 holds, so the next check alone
    // would accept a lost minus sign.
    EXPECT_EQ(std::signbit(qv_parameter_value(back.get())), std::signbit(v));
    EXPECT_EQ(qv_parameter_value(back.get()), v);
    // A unit factor must be positive, so -0.0 and -2.5e-300 are left out and the other eight
    // values also go through the unit writer and reader.
    if (v > 0) {
      QvPtr unit(qv_unit_new("U", v));
      QvPtr unitBack = QvParse(QV_KIND_UNIT, QvText(unit.get()).c_str());
      ASSERT_TRUE(unitBack);
      EXPECT_EQ(qv_unit_factor(unitBack.get()), v);
    }
  }
  // The text carries 1/f; the flattening itself still comes back bit for bit.
  const double flattenings[] = {1.0 / 298.257223563, 0.1, 1.0 / 3.0, 0.125, 0.0,
                                0.0033528106811836, 1e-9};
  // Taking 1/f and then inverting it again rounds twice and can miss f by the last bit, so the
  // exact comparison below asks more than a plain reciprocal gives. For 0.125 the inverse 8.0 is
  // exact; for 1.0 / 3.0 or 0.1 the digits written decide the result.
  for (double f : flattenings) {
    SCOPED_TRACE(f);
    QvPtr s(qv_spheroid_new("S", 6378137.0, f));
    ASSERT_TRUE(s);
    QvPtr back = QvParse(QV_KIND_SPHEROID, QvText(s.get()).c_str());
    ASSERT_TRUE(back);
    EXPECT_EQ(qv_spheroid_flattening(back.get()), f);
    EXPECT_EQ(qv_spheroid_axis(back.get()), 6378137.0);
  }
}

TEST(QvText, EveryKindRoundTripsWithAndWithoutRecords) {
  std::vector<QvPtr> defs;
  defs.emplace_back(qv_unit_new("Foot_US", 1200.0 / 3937.0));
  // The quotes inside this name must be doubled in the text and halved again on reading, so the
  // round trip covers the escaping as well.
  defs.emplace_back(qv_spheroid_new("Clarke \"1866\"", 6378206.4, 1.0 / 294.9786982));
  defs.emplace_back(qv_datum_new("D_Test", qv_spheroid_new("GRS_1980", 6378137.0,
                                                           1.0 / 298.257222101)));
  defs.emplace_back(qv_primem_new("Paris", 2.33722917));
  defs.emplace_back(qv_parameter_new("Scale_Factor", 0.9996));
  defs.emplace_back(qv_projection_new("Lambert_Conformal_Conic"));
  defs.emplace_back(qv_vdatum_new("NAVD_1988"));
  defs.push_back(MakeVertcs("VCS", 0.1, -1.0, 0.3048));
  for (auto& d : defs) {
    ASSERT_TRUE(d);
    SCOPED_TRACE(QvText(d.get()));
    ExpectRoundTrip(d.get(), 0);
    // A new record is made for each definition because the setter takes it over; one record shared
    // by two definitions would be released twice.
    qv_authority_t* record = qv_authority_new("EPSG", 1234, "v9.1");
    switch (qv_kind(d.get())) {
      case QV_KIND_UNIT: qv_unit_authority_set(d.get(), record); break;
      case QV_KIND_SPHEROID: qv_spheroid_authority_set(d.get(), record); break;
      case QV_KIND_DATUM: qv_datum_authority_set(d.get(), record); break;
      case QV_KIND_PRIMEM: qv_primem_authority_set(d.get(), record); break;
      case QV_KIND_PARAMETER: qv_parameter_authority_set(d.get(), record); break;
      case QV_KIND_PROJECTION: qv_projection_authority_set(d.get(), record); break;
      case QV_KIND_VDATUM: qv_vdatum_authority_set(d.get(), record); break;
      default: qv_vertcs_authority_set(d.get(), record); break;
    }
    std::string ext = QvText(d.get(), 1);
    // The first closing bracket ends the record and the second ends the definition, so the match
    // also proves that the record comes last.
    EXPECT_NE(ext.find(",AUTHORITY[\"EPSG\",1234,\"v9.1\"]]"), std::string::npos) << ext;
    // Flag 0 leaves the record out although the definition still holds it.
    EXPECT_EQ(QvText(d.get(), 0).find("AUTHORITY"), std::string::npos);
    ExpectRoundTrip(d.get(), 1);
    // The plain text of the extended reading equals the plain text: one parse takes both.
    QvPtr back = QvParse(qv_kind(d.get()), ext.c_str());
    // The reader takes no flag: it accepts a record when there is one, and writing the result with
    // flag 0 drops it again.
    ASSERT_TRUE(back);
    EXPECT_EQ(QvText(back.get(), 0), QvText(d.get(), 0));
  }
}

TEST(QvText, ExtendedTextCarriesNestedRecords) {
  // The inner code is quoted and the outer one is not. Both read as integers, and the expected
  // text below shows both written without quotes.
  QvPtr datum(qv_datum_from_string(
      "DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563,"
      "AUTHORITY[\"EPSG\",\"7030\"]],AUTHORITY[\"EPSG\",6326]]"));
  ASSERT_TRUE(datum);
  EXPECT_EQ(qv_factory_code(datum.get()), 6326);
  EXPECT_EQ(qv_factory_code(qv_datum_spheroid(datum.get())), 7030);
  EXPECT_EQ(QvText(datum.get(), 1),
            "DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563,"
            "AUTHORITY[\"EPSG\",7030]],AUTHORITY[\"EPSG\",6326]]");
  // The record still belongs to the datum, so the test does not release it and makes no use of it
  // once the datum's record is cleared below.
  qv_authority_t* record = qv_datum_authority(datum.get());
  char buffer[QV_NAME_SIZE];
  EXPECT_EQ(qv_authority_name(record, buffer), 0);
  EXPECT_STREQ(buffer, "EPSG");
  // Neither record in the text gives a version, which reads as success with an empty string, not
  // as a failure.
  EXPECT_EQ(qv_authority_version(record, buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(qv_authority_authcode(record), 6326);
  // Clearing the record drops it from the extended text.
  EXPECT_EQ(qv_datum_authority_set(datum.get(), nullptr), 0);
  // With no record left the getter gives null and the factory code falls back to 0, the same
  // answer as for a definition that never had one.
  EXPECT_EQ(qv_datum_authority(datum.get()), nullptr);
  EXPECT_EQ(qv_factory_code(datum.get()), 0);
}

// One refused input. The label names it in a failure trace, and the kind picks the reader, so a
// text that is valid for one kind can be listed as wrong for another.
struct Hostile {
  const char* what;
  std::string text;
  int kind;
};

std::vector<Hostile> HostileTexts() {
  // A name of 64 bytes is one too long, because the 64-byte name buffer also has to hold the
  // terminating zero.
  std::string name63(63, 'n'), name64(64, 'n');
  std::string deep = "VERTCS[\"v\",";
  // Forty openings with no closers make 411 bytes, well below the length limit, so the size of the
  // text is not what gets it refused.
  for (int i = 0; i < 40; ++i) deep += "DATUM[\"d\",";
  std::string longText = "VERTCS[\"v\",VDATUM[\"d\"]";
  while (longText.size() < 1100) longText += ",PARAMETER[\"p\",1.0]";
  longText += ",UNIT[\"m\",1.0]]";
  // The fixed parts take 13 bytes, 9 before the zeros and 4 after them, so the total is 1024.
  // Leading zeros leave the value at 1.0, which makes the length the reason for the refusal.
  std::string exactly1024 = "UNIT[\"m\"," + std::string(1024 - 13, '0') + "1.0]";
  std::string seventeen = "VERTCS[\"v\",VDATUM[\"d\"]";
  // Seventeen parameters are one more than the sixteen slots. The finished text has 384 bytes, so
  // the count is tested apart from the length, and the distinct names rule out a refusal for
  // duplicates.
  for (int i = 0; i < 17; ++i) seventeen += ",PARAMETER[\"p" + std::to_string(i) + "\",1.0]";
  seventeen += ",UNIT[\"m\",1.0]]";
  // Both shifts in "vertcs shift twice" differ in case alone, so duplicates are found without
  // regard to case. In "control bytes" the length 15 covers 13 bytes of valid text, the byte 0x01
  // and the literal's own terminator; the reader gets a C string and so sees 14 bytes.
  return {
      {"empty", "", QV_KIND_UNIT},
      {"blank", "   ", QV_KIND_UNIT},
      {"no bracket", "UNIT", QV_KIND_UNIT},
      {"unclosed", "UNIT[\"Meter\",1.0", QV_KIND_UNIT},
      {"unterminated string", "UNIT[\"Meter,1.0]", QV_KIND_UNIT},
      {"extra closer", "UNIT[\"Meter\",1.0]]", QV_KIND_UNIT},
      {"trailing text", "UNIT[\"Meter\",1.0] x", QV_KIND_UNIT},
      {"two definitions", "UNIT[\"a\",1.0]UNIT[\"b\",1.0]", QV_KIND_UNIT},
      {"parentheses", "UNIT(\"Meter\",1.0)", QV_KIND_UNIT},
      {"empty brackets", "UNIT[]", QV_KIND_UNIT},
      {"empty item", "UNIT[\"Meter\",,1.0]", QV_KIND_UNIT},
      {"name of 64 bytes", "UNIT[\"" + name64 + "\",1.0]", QV_KIND_UNIT},
      {"authority name of 64 bytes", "UNIT[\"m\",1.0,AUTHORITY[\"" + name64 + "\",1]]",
       QV_KIND_UNIT},
      {"NaN", "UNIT[\"m\",nan]", QV_KIND_UNIT},
      {"NaN parameter", "PARAMETER[\"p\",NaN]", QV_KIND_PARAMETER},
      {"infinity", "PARAMETER[\"p\",inf]", QV_KIND_PARAMETER},
      {"overflow", "PARAMETER[\"p\",1e999]", QV_KIND_PARAMETER},
      {"two signs", "PARAMETER[\"p\",+-1.0]", QV_KIND_PARAMETER},
      {"double plus", "PARAMETER[\"p\",++1.0]", QV_KIND_PARAMETER},
      {"number garbage", "PARAMETER[\"p\",1.0.0]", QV_KIND_PARAMETER},
      {"hex", "PARAMETER[\"p\",0x10]", QV_KIND_PARAMETER},
      {"zero factor", "UNIT[\"m\",0.0]", QV_KIND_UNIT},
      {"negative factor", "UNIT[\"m\",-1.0]", QV_KIND_UNIT},
      {"negative axis", "SPHEROID[\"s\",-1.0,298.0]", QV_KIND_SPHEROID},
      {"inverse flattening below 1", "SPHEROID[\"s\",1.0,0.5]", QV_KIND_SPHEROID},
      {"missing value", "SPHEROID[\"s\",6378137.0]", QV_KIND_SPHEROID},
      {"extra value", "UNIT[\"m\",1.0,2.0]", QV_KIND_UNIT},
      {"name not a string", "UNIT[Meter,1.0]", QV_KIND_UNIT},
      {"authority not last", "UNIT[\"m\",AUTHORITY[\"EPSG\",1],1.0]", QV_KIND_UNIT},
      {"authority code text", "UNIT[\"m\",1.0,AUTHORITY[\"EPSG\",\"x1\"]]", QV_KIND_UNIT},
      {"authority code fraction", "UNIT[\"m\",1.0,AUTHORITY[\"EPSG\",1.5]]", QV_KIND_UNIT},
      {"authority code too big", "UNIT[\"m\",1.0,AUTHORITY[\"EPSG\",99999999999]]",
       QV_KIND_UNIT},
      {"authority twice", "UNIT[\"m\",1.0,AUTHORITY[\"E\",1],AUTHORITY[\"E\",2]]",
       QV_KIND_UNIT},
      {"wrong kind", "UNIT[\"m\",1.0]", QV_KIND_SPHEROID},
      {"vdatum as datum", "VDATUM[\"v\"]", QV_KIND_DATUM},
      {"datum without spheroid", "DATUM[\"d\"]", QV_KIND_DATUM},
      {"datum over unit", "DATUM[\"d\",UNIT[\"m\",1.0]]", QV_KIND_DATUM},
      {"unknown node", "DATUM[\"d\",SPHEROID[\"s\",1.0,0.0],TOWGS84[0,0,0]]", QV_KIND_DATUM},
      {"vertcs without unit", "VERTCS[\"v\",VDATUM[\"d\"]]", QV_KIND_VERTCS},
      {"vertcs unit first", "VERTCS[\"v\",UNIT[\"m\",1.0],VDATUM[\"d\"]]", QV_KIND_VERTCS},
      {"vertcs shift twice",
       "VERTCS[\"v\",VDATUM[\"d\"],PARAMETER[\"Vertical_Shift\",0.0],"
       "PARAMETER[\"vertical_shift\",1.0],UNIT[\"m\",1.0]]",
       QV_KIND_VERTCS},
      {"vertcs with 17 parameters", seventeen, QV_KIND_VERTCS},
      {"deep nesting", deep, QV_KIND_VERTCS},
      {"text over 1023 bytes", longText, QV_KIND_VERTCS},
      {"text of 1024 bytes", exactly1024, QV_KIND_UNIT},
      {"keyword only digits", "9[\"m\",1.0]", QV_KIND_UNIT},
      {"control bytes", std::string("UNIT[\"m\",1.0]\x01", 15), QV_KIND_UNIT},
  };
}

TEST(QvText, RefusesHostileTexts) {
  for (const Hostile& h : HostileTexts()) {
    SCOPED_TRACE(h.what);
    EXPECT_FALSE(QvParse(h.kind, h.text.c_str()));
  }
  EXPECT_EQ(qv_unit_from_string(nullptr), nullptr);
}

TEST(QvText, AcceptsTheEdgesOfTheGrammar) {
  // One zero fewer than the refused text of 1024 bytes, so the two tests together fix the limit
  // between 1023 and 1024.
  std::string longest1023 = "UNIT[\"m\"," + std::string(1023 - 13, '0') + "1.0]";
  ASSERT_EQ(longest1023.size(), 1023u);
  EXPECT_TRUE(QvParse(QV_KIND_UNIT, longest1023.c_str()));
  std::string name63(63, 'n');
  QvPtr longest = QvParse(QV_KIND_UNIT, ("UNIT[\"" + name63 + "\",1.0]").c_str());
  ASSERT_TRUE(longest);
  EXPECT_EQ(QvName(longest.get()), name63);
  // A doubled quote is one quote of the name and counts as one byte.
  std::string quoted = "UNIT[\"" + std::string(31, '"') + std::string(31, '"') + "\",1.0]";
  // Between the outer quotes stand 62 quote characters, which read as 31 pairs and so as a name of
  // 31 bytes.
  QvPtr q = QvParse(QV_KIND_UNIT, quoted.c_str());
  ASSERT_TRUE(q);
  EXPECT_EQ(QvName(q.get()), std::string(31, '"'));
  ExpectRoundTrip(q.get(), 0);
  // Keywords in any case, blanks and line breaks between tokens, integral numbers, '+'.
  QvPtr u = QvParse(QV_KIND_UNIT, " unit [ \"Foot\" ,\n\t+0.3048 , Authority[\"EPSG\", 9002 ] ] ");
  ASSERT_TRUE(u);
  // Writing brings the loose input to one form: upper-case keywords, no blanks outside names, no
  // plus sign.
  EXPECT_EQ(QvText(u.get(), 1), "UNIT[\"Foot\",0.3048,AUTHORITY[\"EPSG\",9002]]");
  QvPtr e = QvParse(QV_KIND_PARAMETER, "PARAMETER[\"p\",-1.5E+3]");
  ASSERT_TRUE(e);
  EXPECT_EQ(qv_parameter_value(e.get()), -1500.0);
  // Vertical parameters go to their slots, others after them.
  QvPtr v = QvParse(QV_KIND_VERTCS,
                    "VERTCS[\"v\",DATUM[\"D\",SPHEROID[\"S\",1.0,0.0]],PARAMETER[\"Extra\",5.0],"
                    "PARAMETER[\"Direction\",-1.0],PARAMETER[\"VERTICAL_SHIFT\",2.0],"
                    "UNIT[\"Foot\",0.3048]]");
  ASSERT_TRUE(v);
  qv_struct_t* slots[QV_PARAMETER_SLOTS];
  // The text gives Extra, Direction, then the shift, yet they land in slots 2, 1 and 0. The name
  // decides the slot for the two vertical parameters, whatever their case, and the result 3 counts
  // all of them.
  EXPECT_EQ(qv_vertcs_parameters(v.get(), slots), 3);
  EXPECT_EQ(qv_parameter_value(slots[0]), 2.0);
  EXPECT_EQ(qv_parameter_value(slots[1]), -1.0);
  EXPECT_EQ(QvName(slots[2]), "Extra");
  // A vertical system may stand on a DATUM as well as a VDATUM; this check tells which of the two
  // was read.
  EXPECT_FALSE(qv_vdatum_p(qv_vertcs_hvdatum(v.get())));
  ExpectRoundTrip(v.get(), 1);
}

TEST(QvText, WritersNeverOverrunOrCut) {
  // Sixteen parameters with long names make a text beyond 1023 bytes: refused, not cut.
  qv_struct_t* params[QV_PARAMETER_SLOTS];
  for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) {
    // Names of 61 or 62 bytes add up to 982 bytes, and the keywords, brackets, quotes and commas
    // of sixteen parameters add 240. That makes 1222 bytes before any value is written, while each
    // single name is still valid.
    std::string name = std::string(60, 'p') + std::to_string(i);
    params[i] = qv_parameter_new(name.c_str(), 1.0 / 3.0);
  }
  QvPtr big(qv_vertcs_new("big", qv_vdatum_new("d"), params, qv_unit_new("m", 1.0)));
  ASSERT_TRUE(big);
  // The 64 extra bytes are guards: a write past QV_TEXT_SIZE would change an 'x' there.
  std::vector<char> buffer(QV_TEXT_SIZE + 64, 'x');
  EXPECT_EQ(qv_vertcs_to_string(big.get(), buffer.data()), -1);
  // A refused write leaves an empty string, so a caller that misses the -1 does not go on with
  // half a definition.
  EXPECT_EQ(buffer[0], '\0');
  for (size_t i = QV_TEXT_SIZE; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 'x');

  // A name of 63 bytes fills the 64-byte buffer exactly.
  std::string name63(63, 'a');
  QvPtr unit(qv_unit_new(name63.c_str(), 1.0));
  ASSERT_TRUE(unit);
  std::vector<char> nameBuffer(QV_NAME_SIZE + 8, 'x');
  EXPECT_EQ(qv_unit_name(unit.get(), nameBuffer.data()), 0);
  EXPECT_EQ(std::string(nameBuffer.data()), name63);
  for (size_t i = QV_NAME_SIZE; i < nameBuffer.size(); ++i) ASSERT_EQ(nameBuffer[i], 'x');

  // Null and wrong-kind definitions fail with an empty buffer.
  char text[QV_TEXT_SIZE] = "old";
  EXPECT_EQ(qv_unit_to_string(nullptr, text), -1);
  EXPECT_STREQ(text, "");
  std::strcpy(text, "old");
  EXPECT_EQ(qv_spheroid_to_string(unit.get(), text), -1);
  EXPECT_STREQ(text, "");
  // With no buffer there is nothing to clear, and the call still answers -1.
  EXPECT_EQ(qv_unit_to_string(unit.get(), nullptr), -1);
}

TEST(QvModel, RefusesValuesItsTextCannotCarry) {
  const double nan = std::nan(""), inf = INFINITY;
  std::string name64(64, 'n');
  EXPECT_EQ(qv_unit_new("u", nan), nullptr);
  EXPECT_EQ(qv_unit_new("u", 0.0), nullptr);
  EXPECT_EQ(qv_unit_new(name64.c_str(), 1.0), nullptr);
  EXPECT_EQ(qv_spheroid_new("s", nan, 0.0), nullptr);
  EXPECT_EQ(qv_spheroid_new("s", 1.0, nan), nullptr);
  // The flattening must lie in the range from 0 up to but not including 1, so 1.0 and -0.1 are
  // refused just outside either end.
  EXPECT_EQ(qv_spheroid_new("s", 1.0, 1.0), nullptr);
  EXPECT_EQ(qv_spheroid_new("s", 1.0, -0.1), nullptr);
  EXPECT_EQ(qv_primem_new("p", inf), nullptr);
  EXPECT_EQ(qv_parameter_new("p", nan), nullptr);
  EXPECT_EQ(qv_authority_new(name64.c_str(), 1, ""), nullptr);
  QvPtr p(qv_parameter_new("p", 1.0));
  // A refused setter changes nothing: after both failures the value is still 1.0 and the name
  // still "p".
  EXPECT_EQ(qv_parameter_value_set(p.get(), nan), -1);
  EXPECT_EQ(qv_parameter_name_set(p.get(), name64.c_str()), -1);
  EXPECT_EQ(qv_parameter_value(p.get()), 1.0);
  EXPECT_EQ(QvName(p.get()), "p");
  EXPECT_EQ(qv_parameter_value_set(p.get(), -7.5), 0);
  EXPECT_EQ(qv_parameter_name_set(p.get(), "False_Northing"), 0);
  EXPECT_EQ(QvText(p.get()), "PARAMETER[\"False_Northing\",-7.5]");
  // The slot index follows the current name, so renaming the parameter to False_Northing moves it
  // to slot 1.
  EXPECT_EQ(qv_parameter_index(p.get()), 1);
  // Parts handed to a refusing constructor are taken over (the leak checker watches).
  EXPECT_EQ(qv_datum_new("d", qv_unit_new("u", 1.0)), nullptr);
  EXPECT_EQ(qv_datum_new(name64.c_str(), qv_spheroid_new("s", 1.0, 0.0)), nullptr);
  // Slot 3 holds a unit where a parameter belongs, while the null slots before it are allowed, so
  // the check has to go past gaps in the array.
  qv_struct_t* params[QV_PARAMETER_SLOTS] = {};
  params[3] = qv_unit_new("not a parameter", 1.0);
  EXPECT_EQ(qv_vertcs_new("v", qv_vdatum_new("d"), params, qv_unit_new("m", 1.0)), nullptr);
  EXPECT_EQ(qv_vertcs_new("v", qv_unit_new("u", 1.0), nullptr, qv_unit_new("m", 1.0)), nullptr);
  EXPECT_EQ(qv_vertcs_new("v", qv_vdatum_new("d"), nullptr, nullptr), nullptr);
  // Null definitions: getters answer the empty value.
  EXPECT_TRUE(std::isnan(qv_unit_factor(nullptr)));
  // Here p is a parameter, so this covers a definition of the wrong kind, which gets the same NaN
  // as a null one.
  EXPECT_TRUE(std::isnan(qv_spheroid_axis(p.get())));
  EXPECT_EQ(qv_parameter_index(nullptr), -1);
  EXPECT_EQ(qv_factory_code(nullptr), 0);
  EXPECT_EQ(qv_unit_clone(nullptr), nullptr);
  EXPECT_EQ(qv_unit_clone(p.get()), nullptr);
  qv_unit_del(nullptr);
  EXPECT_EQ(qv_unit_authority_set(nullptr, qv_authority_new("EPSG", 1, "")), -1);
}

TEST(QvModel, ClonesAreIndependent) {
  QvPtr vcs = MakeVertcs("V", 1.0, 1.0, 1.0);
  // The record sits on a nested unit, so the clone must copy records below the top level for the
  // extended texts to match.
  qv_unit_authority_set(qv_vertcs_unit(vcs.get()), qv_authority_new("EPSG", 9001, ""));
  QvPtr copy(qv_vertcs_clone(vcs.get()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(QvText(copy.get(), 1), QvText(vcs.get(), 1));
  // The array receives borrowed pointers into whichever system was asked last. It is refilled
  // before each read, which matters most after the reset below, when pointers into the original
  // are dead.
  qv_struct_t* slots[QV_PARAMETER_SLOTS];
  qv_vertcs_parameters(copy.get(), slots);
  // The change is made through the copy's own parameter, so an original still at 1.0 proves that
  // the two share none.
  qv_parameter_value_set(slots[0], 99.0);
  qv_unit_authority_set(qv_vertcs_unit(copy.get()), nullptr);
  EXPECT_NE(qv_vertcs_parameters(vcs.get(), slots), -1);
  EXPECT_EQ(qv_parameter_value(slots[0]), 1.0);
  EXPECT_EQ(qv_factory_code(qv_vertcs_unit(vcs.get())), 9001);
  // The shifts now differ, 1.0 against 99.0, and that makes the systems unequal; the removed unit
  // record would not.
  EXPECT_FALSE(qv_vertcs_eq(vcs.get(), copy.get()));
  vcs.reset();  // the copy owns its own parts
  qv_vertcs_parameters(copy.get(), slots);
  EXPECT_EQ(qv_parameter_value(slots[0]), 99.0);
  EXPECT_EQ(QvName(qv_vertcs_hvdatum(copy.get())), "Unknown");

  QvPtr datum(qv_datum_new("D", qv_spheroid_new("S", 10.0, 0.5)));
  QvPtr hv(qv_hvdatum_clone(datum.get()));
  ASSERT_TRUE(hv);
  // Different addresses with equal content show that the spheroid was copied along with its datum,
  // not shared.
  EXPECT_NE(qv_datum_spheroid(hv.get()), qv_datum_spheroid(datum.get()));
  EXPECT_TRUE(qv_datum_eq(hv.get(), datum.get()));
  // The clone takes a datum of either sort and answers null for other kinds, such as a spheroid.
  EXPECT_EQ(qv_hvdatum_clone(qv_datum_spheroid(datum.get())), nullptr);
}

TEST(QvModel, EqualityComparesDefinitionsNotRecords) {
  auto datum = [](const char* name, double a, double f) {
    return QvPtr(qv_datum_new(name, qv_spheroid_new("S", a, f)));
  };
  QvPtr d1 = datum("D_WGS_1984", 6378137.0, 1 / 298.257223563);
  // This datum differs in the case of its name, in its spheroid's name and in having a record, and
  // still counts as equal. The datum's name without case, the axis and the flattening decide.
  QvPtr d2 = QvPtr(qv_datum_from_string(
      "DATUM[\"d_wgs_1984\",SPHEROID[\"Other\",6378137.0,298.257223563],AUTHORITY[\"EPSG\",6326]]"));
  EXPECT_TRUE(qv_datum_eq(d1.get(), d2.get()));
  EXPECT_FALSE(qv_datum_eq(d1.get(), datum("D_Other", 6378137.0, 1 / 298.257223563).get()));
  // The two flattenings differ by about 1.6e-11, so a comparison with a tolerance wider than that
  // would wrongly merge these two datums.
  EXPECT_FALSE(qv_datum_eq(d1.get(), datum("D_WGS_1984", 6378137.0, 1 / 298.257222101).get()));
  EXPECT_FALSE(qv_datum_eq(d1.get(), datum("D_WGS_1984", 6378136.0, 1 / 298.257223563).get()));
  EXPECT_FALSE(qv_datum_eq(d1.get(), nullptr));

  QvPtr v1(qv_vdatum_new("NAVD88")), v2(qv_vdatum_new("navd88")), v3(qv_vdatum_new("Other"));
  EXPECT_TRUE(qv_vdatum_eq(v1.get(), v2.get()));
  EXPECT_FALSE(qv_vdatum_eq(v1.get(), v3.get()));
  EXPECT_FALSE(qv_vdatum_eq(v1.get(), d1.get()));
  EXPECT_TRUE(qv_vdatum_p(v1.get()));
  EXPECT_FALSE(qv_vdatum_p(d1.get()));

  QvPtr base = MakeVertcs("V", 0.0, 1.0, 1.0);
  // Case is ignored in the system's name too. The four checks after it change one thing each, the
  // name, shift, direction or unit factor, so a failure points at the part that was not compared.
  EXPECT_TRUE(qv_vertcs_eq(base.get(), MakeVertcs("v", 0.0, 1.0, 1.0).get()));
  EXPECT_FALSE(qv_vertcs_eq(base.get(), MakeVertcs("W", 0.0, 1.0, 1.0).get()));
  EXPECT_FALSE(qv_vertcs_eq(base.get(), MakeVertcs("V", 0.5, 1.0, 1.0).get()));
  EXPECT_FALSE(qv_vertcs_eq(base.get(), MakeVertcs("V", 0.0, -1.0, 1.0).get()));
  EXPECT_FALSE(qv_vertcs_eq(base.get(), MakeVertcs("V", 0.0, 1.0, 0.3048).get()));
  qv_struct_t* params[QV_PARAMETER_SLOTS] = {};
  params[0] = qv_parameter_new("Vertical_Shift", 0.0);
  params[1] = qv_parameter_new("Direction", 1.0);
  // This datum has the same name "Unknown" but is a DATUM rather than a VDATUM, and that
  // difference in kind must keep the systems unequal.
  QvPtr horizontal(qv_vertcs_new("V", qv_datum_new("Unknown", qv_spheroid_new("S", 1.0, 0.0)),
                                 params, qv_unit_new("Meter", 1.0)));
  EXPECT_FALSE(qv_vertcs_eq(base.get(), horizontal.get()));
}

TEST(QvModel, ProjectionDefaultsSitAtTheirSlots) {
  QvPtr tm(qv_projection_from_string("PROJECTION[\"transverse_mercator\"]"));
  ASSERT_TRUE(tm);
  qv_struct_t* defaults[QV_PARAMETER_SLOTS];
  // The result counts the filled slots and is no upper bound for a loop: the five defaults sit at
  // 0, 1, 2, 5 and 6, with gaps between them.
  ASSERT_EQ(qv_parameter_projection_defaults(tm.get(), defaults), 5);
  struct {
    int slot;
    const char* name;
    double value;
  } expected[] = {{0, "False_Easting", 0.0}, {1, "False_Northing", 0.0},
                  {2, "Central_Meridian", 0.0}, {5, "Scale_Factor", 1.0},
                  {6, "Latitude_Of_Origin", 0.0}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    ASSERT_NE(defaults[e.slot], nullptr);
    EXPECT_EQ(QvName(defaults[e.slot]), e.name);
    EXPECT_EQ(qv_parameter_value(defaults[e.slot]), e.value);
    EXPECT_EQ(qv_parameter_index(defaults[e.slot]), e.slot);
  }
  EXPECT_EQ(defaults[3], nullptr);
  // A clone carries its own defaults.
  QvPtr copy(qv_projection_clone(tm.get()));
  qv_struct_t* copied[QV_PARAMETER_SLOTS];
  ASSERT_EQ(qv_parameter_projection_defaults(copy.get(), copied), 5);
  EXPECT_NE(copied[0], defaults[0]);
  // Every method of the table keeps its parameters apart.
  for (int code = 43000; code < 43500; ++code) {
    QvPtr m(qv_factory_projection(code));
    if (!m) continue;
    SCOPED_TRACE(QvName(m.get()));
    int count = qv_parameter_projection_defaults(m.get(), defaults);
    EXPECT_GE(count, 3);
    for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) {
      if (defaults[i]) {
        // A default must sit at the index its own name gives; otherwise a caller that looks it up
        // by name would read another parameter's value.
        EXPECT_EQ(qv_parameter_index(defaults[i]), i);
      }
    }
    EXPECT_EQ(qv_factory_code(m.get()), code);
  }
  // An unknown method name still makes a valid projection, with no defaults and code 0, whereas a
  // null projection answers -1.
  QvPtr unknown(qv_projection_new("Not_A_Method"));
  EXPECT_EQ(qv_parameter_projection_defaults(unknown.get(), defaults), 0);
  EXPECT_EQ(qv_factory_code(unknown.get()), 0);
  EXPECT_EQ(qv_parameter_projection_defaults(nullptr, defaults), -1);
}

TEST(QvModel, VertcsInAnotherUnitKeepsTheShiftLength) {
  // The shift is 3.048 in a unit of factor 1.0, so in a unit of factor 0.3048 the same length is
  // 3.048 / 0.3048 = 10.
  QvPtr vcs = MakeVertcs("V", 3.048, 1.0, 1.0);
  QvPtr foot(qv_unit_new("Foot", 0.3048));
  QvPtr inFeet(qv_vertcs_clone_alterunits(vcs.get(), foot.get()));
  ASSERT_TRUE(inFeet);
  EXPECT_EQ(qv_unit_factor(qv_vertcs_unit(inFeet.get())), 0.3048);
  // The new system holds a copy of the unit, so foot stays with its own QvPtr and can be used
  // again below.
  EXPECT_NE(qv_vertcs_unit(inFeet.get()), foot.get());
  qv_struct_t* slots[QV_PARAMETER_SLOTS];
  qv_vertcs_parameters(inFeet.get(), slots);
  // The division may round, so this check allows a few last-place steps, while the direction has
  // no length and must stay exactly the same.
  EXPECT_DOUBLE_EQ(qv_parameter_value(slots[0]), 10.0);
  EXPECT_EQ(qv_parameter_value(slots[1]), 1.0);
  qv_vertcs_parameters(vcs.get(), slots);
  EXPECT_EQ(qv_parameter_value(slots[0]), 3.048);
  EXPECT_EQ(qv_unit_factor(qv_vertcs_unit(vcs.get())), 1.0);

  QvPtr fromText(qv_vertcs_from_string(kDefaultVcs));
  QvPtr converted(qv_vertcs_clone_alterunits(fromText.get(), foot.get()));
  EXPECT_EQ(QvText(converted.get()),
            "VERTCS[\"Unknown VCS from Lumeth Workstation\",VDATUM[\"Unknown\"],"
            "PARAMETER[\"Vertical_Shift\",0.0],PARAMETER[\"Direction\",1.0],"
            "UNIT[\"Foot\",0.3048]]");
  EXPECT_EQ(qv_vertcs_clone_alterunits(vcs.get(), nullptr), nullptr);
  EXPECT_EQ(qv_vertcs_clone_alterunits(nullptr, foot.get()), nullptr);
  // A vertical system passed as the unit is refused for its kind.
  EXPECT_EQ(qv_vertcs_clone_alterunits(vcs.get(), vcs.get()), nullptr);
}

TEST(QvModel, EveryKindRefusesTheOthersText) {
  const char* texts[] = {"UNIT[\"m\",1.0]", "SPHEROID[\"s\",1.0,0.0]",
                         "DATUM[\"d\",SPHEROID[\"s\",1.0,0.0]]", "PRIMEM[\"p\",0.0]",
                         "PARAMETER[\"p\",0.0]", "PROJECTION[\"p\"]", "VDATUM[\"v\"]",
                         "VERTCS[\"v\",VDATUM[\"v\"],UNIT[\"m\",1.0]]"};
  // The texts must stand in the same order as kAllKinds, because the index t serves both arrays.
  // Of the 64 pairs, the eight where text and kind match must parse and the others must not.
  for (size_t t = 0; t < std::size(texts); ++t) {
    for (int kind : kAllKinds) {
      QvPtr d = QvParse(kind, texts[t]);
      EXPECT_EQ(d != nullptr, kind == kAllKinds[t]) << texts[t] << " as kind " << kind;
    }
  }
}

}  // namespace
