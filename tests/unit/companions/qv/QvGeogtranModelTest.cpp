// Geographic transformations in the engine model: construction, parts, equality and the
// GEOGTRAN / METHOD texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/qv.h"
#include "qv_test_util.h"

namespace {

// Builds transformations mostly from hand-made parts, takes them apart again, writes them as text
// and reads the text back. Make turns a row of kLayouts into an object, and the tests compare such
// objects by their parts, by qv_geogtran_eq and by their texts. Ownership runs one way:
// qv_geogtran_new takes over every part it is given, even when it refuses, while the pointers from
// qv_geogtran_parameters are only lent. Refusals show as null, -1 or an emptied buffer, and the
// later tests walk through them for the constructor, the readers and the writer.
constexpr const char* kNad27 =
    "GEOGCS[\"GCS_North_American_1927\",DATUM[\"D_North_American_1927\",SPHEROID["
    "\"Clarke_1866\",6378206.4,294.9786982]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\","
    "0.017453292519943295]]";
// Both system texts are spelled just as the writer spells them, with 0.0 and 6378137.0, because
// the grammar test joins them into the text it expects character for character.
constexpr const char* kWgs84 =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.017453292519943295]]";

// Flag 0 writes the plain text and flag 1 adds the authority records. A refused write becomes
// "<fail>", which no reader takes for a definition.
std::string GeogtranText(const qv_struct_t* g, int flag = 0) {
  char buffer[QV_TEXT_SIZE];
  return qv_geogtran_to_string_ext(g, flag, buffer) == 0 ? std::string(buffer) : "<fail>";
}

// A method need not start at slot 0: the longitude rotation sits in slot 5 and a grid name in slot
// 15. Tests pick rows of kLayouts by position (0, 3, 4 and 5), so new rows belong at the end.
struct Layout {
  const char* method;
  std::vector<std::pair<int, const char*>> slots;  // slot, parameter name
};

// Every method with the parameters of its slots.
const Layout kLayouts[] = {
    {"Geocentric_Translation", {{0, "X_Axis_Translation"}, {1, "Y_Axis_Translation"}, {2, "Z_Axis_Translation"}}},
    {"Molodensky", {{0, "X_Axis_Translation"}, {1, "Y_Axis_Translation"}, {2, "Z_Axis_Translation"}}},
    {"Molodensky_Abridged", {{0, "X_Axis_Translation"}, {1, "Y_Axis_Translation"}, {2, "Z_Axis_Translation"}}},
    {"Position_Vector",
     {{0, "X_Axis_Translation"}, {1, "Y_Axis_Translation"}, {2, "Z_Axis_Translation"}, {3, "X_Axis_Rotation"},
      {4, "Y_Axis_Rotation"}, {5, "Z_Axis_Rotation"}, {6, "Scale_Difference"}}},
    {"Coordinate_Frame",
     {{0, "X_Axis_Translation"}, {1, "Y_Axis_Translation"}, {2, "Z_Axis_Translation"}, {3, "X_Axis_Rotation"},
      {4, "Y_Axis_Rotation"}, {5, "Z_Axis_Rotation"}, {6, "Scale_Difference"}}},
    {"Molodensky_Badekas",
     {{0, "X_Axis_Translation"}, {1, "Y_Axis_Translation"}, {2, "Z_Axis_Translation"}, {3, "X_Axis_Rotation"},
      {4, "Y_Axis_Rotation"}, {5, "Z_Axis_Rotation"}, {6, "Scale_Difference"},
      {7, "X_Coordinate_Of_Rotation_Origin"}, {8, "Y_Coordinate_Of_Rotation_Origin"},
      {9, "Z_Coordinate_Of_Rotation_Origin"}}},
    {"Longitude_Rotation", {{5, "Longitude_Rotation"}}},
    {"NADCON", {{15, "conus.las"}}},
    {"HARN", {{15, "alhpgn.las"}}},
    {"NTv2", {{15, "BETA2007.gsb"}}},
};

// A transformation of the layout with values that need every digit to come back.
QvPtr Make(const Layout& layout, const char* name = "Test_To_Test_1") {
  // Slots the layout does not name must be null, since null is what marks a slot as empty.
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  double value = -123.456789012345678;
  for (const auto& [slot, parameter] : layout.slots) {
    // In slot 15 the name carries the grid file and the value stays 0.
    slots[slot] = qv_parameter_new(parameter, slot == 15 ? 0.0 : value);
    // Gives each slot a different number with alternating sign: about -123.456789, then 45.679012,
    // then -16.901234. Two slots exchanged on the way through a text would therefore show up.
    value = value * -0.37 + 1e-7;
  }
  return QvPtr(qv_geogtran_new(name, qv_geogcs_from_string(kNad27), qv_geogcs_from_string(kWgs84),
                               qv_method_new(layout.method), slots));
}

TEST(QvGeogtranModel, PartsAndParametersOfEveryMethod) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.method);
    QvPtr g = Make(layout);
    ASSERT_TRUE(g);
    EXPECT_EQ(qv_kind(g.get()), QV_KIND_GEOGTRAN);
    EXPECT_EQ(QvName(qv_geogtran_geogcs1(g.get())), "GCS_North_American_1927");
    EXPECT_EQ(QvName(qv_geogtran_geogcs2(g.get())), "GCS_WGS_1984");
    EXPECT_EQ(QvName(qv_geogtran_method(g.get())), layout.method);
    qv_struct_t* slots[QV_PARAMETER_SLOTS];
    EXPECT_EQ(qv_geogtran_parameters(g.get(), slots), static_cast<int>(layout.slots.size()));
    for (const auto& [slot, parameter] : layout.slots) EXPECT_EQ(QvName(slots[slot]), parameter);
    // Values edit in place through the lent parameters.
    ASSERT_EQ(qv_parameter_value_set(slots[layout.slots[0].first], 7.5), 0);
    // The slots are fetched afresh, so that 7.5 is read from the transformation and not from a
    // pointer that might have been a copy.
    qv_geogtran_parameters(g.get(), slots);
    EXPECT_EQ(qv_parameter_value(slots[layout.slots[0].first]), 7.5);
  }
}

TEST(QvGeogtranModel, TextsRoundTripForEveryMethod) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.method);
    QvPtr g = Make(layout);
    ASSERT_TRUE(g);
    // The code serves only to tell the two texts apart: the plain one drops it and the extended
    // one must bring it back.
    ASSERT_EQ(qv_geogtran_authority_set(g.get(), qv_authority_new("EPSG", 1234, "")), 0);
    for (int flag : {0, 1}) {
      std::string text = GeogtranText(g.get(), flag);
      ASSERT_NE(text, "<fail>");
      QvPtr back(qv_geogtran_from_string(text.c_str()));
      ASSERT_TRUE(back) << text;
      // With flag 0 the object read back has no code and still counts as equal, so equality leaves
      // the authority out.
      EXPECT_TRUE(qv_geogtran_eq(g.get(), back.get()));
      EXPECT_EQ(GeogtranText(back.get(), flag), text);  // doubles exact, order kept
      EXPECT_EQ(qv_authority_authcode(qv_geogtran_authority(back.get())), flag ? 1234 : 0);
    }
    QvPtr copy(qv_geogtran_clone(g.get()));
    EXPECT_TRUE(qv_geogtran_eq(g.get(), copy.get()));
    // Comparing the extended texts shows that the clone took the code along, which the equality
    // above would not notice.
    EXPECT_EQ(GeogtranText(copy.get(), 1), GeogtranText(g.get(), 1));
  }
  // The grammar as written: systems, method, parameters in slot order.
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  // Filled in the order 2, 0, 1 on purpose: the position in the array decides the place in the
  // text, not the order of creation.
  slots[2] = qv_parameter_new("Z_Axis_Translation", 176.0);
  slots[0] = qv_parameter_new("X_Axis_Translation", -8.0);
  slots[1] = qv_parameter_new("Y_Axis_Translation", 0.1);
  QvPtr g(qv_geogtran_new("NAD27_To_WGS_84_1", qv_geogcs_from_string(kNad27),
                          qv_geogcs_from_string(kWgs84), qv_method_new("Geocentric_Translation"), slots));
  EXPECT_EQ(GeogtranText(g.get()),
            std::string("GEOGTRAN[\"NAD27_To_WGS_84_1\",") + kNad27 + "," + kWgs84 +
                ",METHOD[\"Geocentric_Translation\"],PARAMETER[\"X_Axis_Translation\",-8.0],"
                "PARAMETER[\"Y_Axis_Translation\",0.1],PARAMETER[\"Z_Axis_Translation\",176.0]]");
}

TEST(QvGeogtranModel, EqualityLooksAtEveryPart) {
  QvPtr a = Make(kLayouts[3]);
  QvPtr b = Make(kLayouts[3]);
  // This has to come before `b` is edited through its lent slots further down.
  EXPECT_TRUE(qv_geogtran_eq(a.get(), b.get()));
  QvPtr renamed = Make(kLayouts[3], "TEST_to_test_1");
  EXPECT_TRUE(qv_geogtran_eq(a.get(), renamed.get()));  // names ignore case
  QvPtr otherName = Make(kLayouts[3], "Other");
  EXPECT_FALSE(qv_geogtran_eq(a.get(), otherName.get()));
  QvPtr otherMethod = Make(kLayouts[4]);  // same slots, Coordinate_Frame
  EXPECT_FALSE(qv_geogtran_eq(a.get(), otherMethod.get()));
  qv_struct_t* slots[QV_PARAMETER_SLOTS];
  qv_geogtran_parameters(b.get(), slots);
  // A relative change of one part in 1e9 in a single slot is enough to make the two unequal.
  qv_parameter_value_set(slots[6], qv_parameter_value(slots[6]) * (1 + 1e-9));
  EXPECT_FALSE(qv_geogtran_eq(a.get(), b.get()));
  // `swapped` and `empty` have no parameters and share name and method, so only the order of the
  // systems can tell them apart.
  QvPtr swapped(qv_geogtran_new("Test_To_Test_1", qv_geogcs_from_string(kWgs84),
                                qv_geogcs_from_string(kNad27), qv_method_new("Position_Vector"),
                                nullptr));
  QvPtr empty(qv_geogtran_new("Test_To_Test_1", qv_geogcs_from_string(kNad27),
                              qv_geogcs_from_string(kWgs84), qv_method_new("Position_Vector"),
                              nullptr));
  EXPECT_FALSE(qv_geogtran_eq(swapped.get(), empty.get()));
  EXPECT_FALSE(qv_geogtran_eq(a.get(), empty.get()));  // a slot on one side only
  EXPECT_FALSE(qv_geogtran_eq(a.get(), nullptr));
  // Both arguments are the same system, yet the answer is false, because neither is a
  // transformation.
  EXPECT_FALSE(qv_geogtran_eq(qv_geogtran_geogcs1(a.get()), qv_geogtran_geogcs1(a.get())));
}

TEST(QvGeogtranModel, ConstructionRefusesWrongPartsAndKeepsNoLeak) {
  // One byte over the limit. The string must outlive the cases, which keep only its pointer.
  const std::string longName(64, 'n');
  struct Case {
    const char* what;
    const char* name;
    bool swapMethodForGeogcs;
    bool parameterOfWrongKind;
  } cases[] = {
      {"name over 63 bytes", longName.c_str(), false, false},
      {"a system where the method belongs", "x", true, false},
      {"a unit in a parameter slot", "x", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round makes fresh parts, because the refused call has already freed those of the round
    // before.
    qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
    slots[0] = c.parameterOfWrongKind ? qv_unit_new("Meter", 1.0) : qv_parameter_new("X_Axis_Translation", 1);
    // The wrong part is a valid system, so the refusal comes from its kind and not from a null.
    qv_struct_t* method = c.swapMethodForGeogcs ? qv_geogcs_from_string(kWgs84) : qv_method_new("Molodensky");
    // Every part is taken over and freed on refusal (the sanitizer build checks the leak).
    EXPECT_EQ(qv_geogtran_new(c.name, qv_geogcs_from_string(kNad27), qv_geogcs_from_string(kWgs84),
                              method, slots),
              nullptr);
  }
  // A null system is refused like a wrong one, and the remaining parts are still taken over, so
  // nothing is freed here.
  EXPECT_EQ(qv_geogtran_new("x", nullptr, qv_geogcs_from_string(kWgs84), qv_method_new("NTv2"), nullptr),
            nullptr);
  // A 63-byte name is the longest kept.
  QvPtr longest(qv_geogtran_new(std::string(63, 'n').c_str(), qv_geogcs_from_string(kNad27),
                                qv_geogcs_from_string(kWgs84), qv_method_new("NTv2"), nullptr));
  EXPECT_TRUE(longest);
  // Accessors of another kind or of null answer none.
  QvPtr gcs(qv_geogcs_from_string(kWgs84));
  qv_struct_t* slots[QV_PARAMETER_SLOTS];
  EXPECT_EQ(qv_geogtran_parameters(gcs.get(), slots), -1);
  // `slots` was not initialised, so a null here must have been written by the call that returned
  // -1.
  EXPECT_EQ(slots[0], nullptr);
  EXPECT_EQ(qv_geogtran_method(gcs.get()), nullptr);
  EXPECT_EQ(qv_geogtran_clone(gcs.get()), nullptr);
  EXPECT_EQ(qv_geogtran_geogcs1(nullptr), nullptr);
}

TEST(QvGeogtranModel, MethodsByNameAndCode) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {{9601, "Longitude_Rotation"}, {9603, "Geocentric_Translation"}, {9604, "Molodensky"},
               {9605, "Molodensky_Abridged"}, {9606, "Position_Vector"}, {9607, "Coordinate_Frame"},
               {9613, "NADCON"}, {9615, "NTv2"}, {9636, "Molodensky_Badekas"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    QvPtr m(qv_factory_method(c.code));
    ASSERT_TRUE(m);
    EXPECT_EQ(QvName(m.get()), c.name);
    EXPECT_EQ(qv_factory_code(m.get()), c.code);
    char buffer[QV_TEXT_SIZE];
    ASSERT_EQ(qv_method_to_string_ext(m.get(), 1, buffer), 0);
    // For 9615 the whole text is METHOD["NTv2",AUTHORITY["EPSG",9615]].
    EXPECT_EQ(std::string(buffer),
              std::string("METHOD[\"") + c.name + "\",AUTHORITY[\"EPSG\"," + std::to_string(c.code) + "]]");
    QvPtr back(qv_method_from_string(buffer));
    EXPECT_EQ(qv_factory_code(back.get()), c.code);
    EXPECT_TRUE(QvPtr(qv_method_new(c.name)));
  }
  // Neighbours of the codes above, and codes of other tables such as the projection 43001, give no
  // method.
  for (int code : {0, 9602, 9608, 9614, 1031, 43001}) EXPECT_EQ(qv_factory_method(code), nullptr) << code;
  // HARN has no row among the codes above and is reached by its name.
  EXPECT_TRUE(QvPtr(qv_method_new("HARN")));
  // Being a name in use elsewhere is not enough: Transverse_Mercator names a projection and is
  // refused as a method.
  for (const char* name : {"", "Bursa_Wolf", "Geocentric", "Transverse_Mercator"})
    EXPECT_EQ(qv_method_new(name), nullptr) << name;
  EXPECT_EQ(qv_method_new(nullptr), nullptr);
  // The reader takes the table's names whatever their case, and writes the table's spelling.
  QvPtr lower(qv_method_from_string("METHOD[\"ntv2\"]"));
  EXPECT_EQ(QvName(lower.get()), "NTv2");
  EXPECT_EQ(qv_method_from_string("METHOD[\"Unknown_Method\"]"), nullptr);
  // A known name does not save a text with an extra number after it.
  EXPECT_EQ(qv_method_from_string("METHOD[\"NTv2\",1.0]"), nullptr);
}

TEST(QvGeogtranModel, FactoryParametersFillTheSlotsOfTheirMethods) {
  // The ten-parameter default the library builds: codes 100040-100046, then 100048-100050.
  const int codes[] = {100040, 100041, 100042, 100043, 100044, 100045, 100046, 100048, 100049, 100050};
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  for (int i = 0; i < 10; ++i) {
    slots[i] = qv_factory_parameter(codes[i]);
    ASSERT_TRUE(slots[i]) << codes[i];
    // The value is set explicitly, so the test does not depend on what the factory puts there.
    ASSERT_EQ(qv_parameter_value_set(slots[i], 0.0), 0);
  }
  QvPtr g(qv_geogtran_new("undefined", qv_geogcs_from_string(kNad27), qv_geogcs_from_string(kWgs84),
                          qv_factory_method(9636), slots));
  ASSERT_TRUE(g);
  QvPtr back(qv_geogtran_from_string(GeogtranText(g.get(), 1).c_str()));
  ASSERT_TRUE(back);
  EXPECT_TRUE(qv_geogtran_eq(g.get(), back.get()));
  const Layout& badekas = kLayouts[5];
  qv_struct_t* read[QV_PARAMETER_SLOTS];
  // All ten count as filled although each value is 0: an empty slot is one without a parameter,
  // not one holding zero.
  ASSERT_EQ(qv_geogtran_parameters(back.get(), read), 10);
  for (const auto& [slot, name] : badekas.slots) EXPECT_EQ(QvName(read[slot]), name);
  // The longitude rotation's parameter has no code of its own.
  QvPtr rotation(qv_parameter_new("Longitude_Rotation", 1.0));
  EXPECT_EQ(qv_factory_code(rotation.get()), 0);
  EXPECT_EQ(qv_factory_parameter(0), nullptr);
}

TEST(QvGeogtranModel, ReaderRefusesAnythingButOneDefinition) {
  // Ends in a comma, so each text below goes on with a method or a parameter. The "no method" case
  // cuts that comma off and closes the bracket.
  const std::string head = std::string("GEOGTRAN[\"T\",") + kNad27 + "," + kWgs84 + ",";
  const std::string good = head + "METHOD[\"Geocentric_Translation\"],PARAMETER[\"X_Axis_Translation\",1.0]]";
  // The unchanged text must be read first; otherwise the refusals below could come from a mistake
  // in the shared head.
  ASSERT_TRUE(QvPtr(qv_geogtran_from_string(good.c_str())));
  // Forty brackets opened inside each other and never closed, to see that the reader gives up with
  // null at such a depth.
  const std::string deep = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "A[";
    return s;
  }();
  // Most texts differ from an accepted one in a single point. "slot twice" spells the second name
  // in lower case, so names must be matched without regard to case to notice it. "not finite" uses
  // 1e999, which is beyond the range of a double. "two grids" has two different names that both
  // belong in slot 15. "broken authority" replaces the last bracket with a record that lacks its
  // code.
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"trailing text", good + ",GEOGTRAN[\"T\"]"},
      {"other kind", kWgs84},
      {"no method", head.substr(0, head.size() - 1) + "]"},
      {"one system", std::string("GEOGTRAN[\"T\",") + kNad27 + ",METHOD[\"Molodensky\"]]"},
      {"method first", std::string("GEOGTRAN[\"T\",METHOD[\"Molodensky\"],") + kNad27 + "," + kWgs84 + "]"},
      {"unknown method", head + "METHOD[\"Affine\"]]"},
      {"parameter the method lacks", head + "METHOD[\"Geocentric_Translation\"],PARAMETER[\"X_Axis_Rotation\",1.0]]"},
      {"projection parameter", head + "METHOD[\"Molodensky\"],PARAMETER[\"False_Easting\",1.0]]"},
      {"slot twice", head + "METHOD[\"Molodensky\"],PARAMETER[\"X_Axis_Translation\",1.0],"
                            "PARAMETER[\"x_axis_translation\",2.0]]"},
      {"two grids", head + "METHOD[\"NTv2\"],PARAMETER[\"a.gsb\",0.0],PARAMETER[\"b.gsb\",0.0]]"},
      {"parameter without value", head + "METHOD[\"Molodensky\"],PARAMETER[\"X_Axis_Translation\"]]"},
      {"not finite", head + "METHOD[\"Molodensky\"],PARAMETER[\"X_Axis_Translation\",1e999]]"},
      {"a number for the name", std::string("GEOGTRAN[1,") + kNad27 + "," + kWgs84 + ",METHOD[\"NTv2\"]]"},
      {"unit in a parameter's place", head + "METHOD[\"Molodensky\"],UNIT[\"Meter\",1.0]]"},
      {"broken authority", good.substr(0, good.size() - 1) + ",AUTHORITY[\"EPSG\"]]"},
      {"unclosed", good.substr(0, good.size() - 1)},
      {"deep nesting", deep},
      {"name over 63 bytes", std::string("GEOGTRAN[\"") + std::string(64, 'n') + good.substr(head.find(','))},
  };
  for (const Case& c : cases) EXPECT_EQ(qv_geogtran_from_string(c.text.c_str()), nullptr) << c.what;
  EXPECT_EQ(qv_geogtran_from_string(nullptr), nullptr);
  // The other readers do not take a transformation either.
  EXPECT_EQ(qv_geogcs_from_string(good.c_str()), nullptr);
  EXPECT_EQ(qv_method_from_string(good.c_str()), nullptr);
}

TEST(QvGeogtranModel, TextsStayWithinTheBuffer) {
  // Long names everywhere make a text over 1023 bytes: the writer refuses it whole.
  const std::string n63(63, 'n');
  // Makes a new system on each call, because the transformation takes over both and could not
  // share one.
  auto gcs = [&] {
    return qv_geogcs_new(n63.c_str(), qv_datum_new(n63.c_str(), qv_spheroid_new(n63.c_str(), 6378137.0, 0.003)),
                         qv_primem_new(n63.c_str(), 0.0), qv_unit_new(n63.c_str(), 0.0174532925199433));
  };
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  // Only the length matters here. Names repeat across slots, which the constructor accepts
  // although the reader refuses a slot given twice.
  for (int i = 0; i < 7; ++i)
    slots[i] = qv_parameter_new(i < 3 ? "X_Axis_Translation" : "Scale_Difference", -1.2345678901234567e-5);
  // Eleven names of 63 bytes (five in each system and one of its own) make 693 bytes; seven
  // parameters with long values and the keywords carry the text past 1023.
  QvPtr big(qv_geogtran_new(n63.c_str(), gcs(), gcs(), qv_method_new("Position_Vector"), slots));
  ASSERT_TRUE(big);
  char buffer[QV_TEXT_SIZE];
  // A mark that the refused write must overwrite, so the empty string below cannot be left over
  // from before.
  buffer[0] = 'x';
  EXPECT_EQ(qv_geogtran_to_string(big.get(), buffer), -1);
  EXPECT_EQ(buffer[0], '\0');
  // A reader takes at most 1023 bytes: blanks padding a good text past that refuse it.
  QvPtr small = Make(kLayouts[0]);
  ASSERT_EQ(qv_geogtran_to_string(small.get(), buffer), 0);
  std::string text(buffer);
  // Fills up to exactly QV_TEXT_SIZE - 1 bytes: a text of 600 bytes would get 423 blanks. That is
  // still accepted, and the one blank added afterwards is what tips it over.
  std::string padded = text + std::string(QV_TEXT_SIZE - 1 - text.size(), ' ');
  EXPECT_TRUE(QvPtr(qv_geogtran_from_string(padded.c_str())));
  padded += ' ';
  EXPECT_EQ(qv_geogtran_from_string(padded.c_str()), nullptr);
}

}  // namespace
