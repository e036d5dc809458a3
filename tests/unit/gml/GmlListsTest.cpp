// Position texts and srsName codes: the character set, counts and forms a list reader takes,
// and the names a reader turns into a factory code.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gml/GmlLists.h"
#include "gml/GmlNames.h"

namespace {

using namespace KOVA::gml;

struct ListCase {
  const wchar_t* text;
  int delimiter;
  int dimension;
  bool swap;
  unsigned short message;
  std::vector<WKSPoint> xy;
};

TEST(GmlPositionLists, ListsParseByTheirFormAndRefuseWhatNoNumberHolds) {
  const ListCase cases[] = {
      {L"1 2 3 4", 0, 2, false, 0, {{1, 2}, {3, 4}}},
      {L"  1 2   3 4 ", 0, 2, false, 0, {{1, 2}, {3, 4}}},
      {L"10 20", 0, 2, true, 0, {{20, 10}}},
      {L"1 2 3 4 5 6", 0, 2, false, 0, {{1, 2}, {3, 4}, {5, 6}}},
      {L"1 2 3 4 5 6", 0, 3, false, 0, {{1, 2}, {4, 5}}},
      {L"1,2 3,4", 1, 2, true, 0, {{2, 1}, {4, 3}}},
      {L"", 0, 2, false, 0, {}},
      {L"1e20 -1e-7", 0, 2, false, 0, {{1e20, -1e-7}}},
      {L"1 2 3", 0, 2, false, 307, {}},
      {L"1e+20 2", 0, 2, false, 307, {}},
      {L"1\n2", 0, 2, false, 307, {}},
      {L"1\t2", 0, 2, false, 307, {}},
      {L"1 nan", 0, 2, false, 307, {}},
      {L"1 e", 0, 2, false, 307, {}},
      {L"1 -", 0, 2, false, 307, {}},
      {L"1 1e999", 0, 2, false, 307, {}},
      {L"1,2,3 4,5,6", 1, 2, false, 307, {}},
      {L"1,2", 0, 2, false, 307, {}},
      {L"1 2", 1, 2, false, 307, {}},
      {L"1 2", 2, 2, false, 234, {}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)));
    Positions out;
    out.xy.push_back({-9, -9});  // a failure leaves what was there
    EXPECT_EQ(ParseList(c.text, c.delimiter, c.dimension, c.swap, out), c.message);
    ASSERT_EQ(out.xy.size(), 1 + (c.message ? 0 : c.xy.size()));
    for (size_t i = 0; !c.message && i < c.xy.size(); ++i) {
      EXPECT_EQ(out.xy[i + 1].X, c.xy[i].X);
      EXPECT_EQ(out.xy[i + 1].Y, c.xy[i].Y);
    }
  }
  Positions nan;
  EXPECT_EQ(ParseList(L"NaN 1", 0, 2, false, nan), 0);
  EXPECT_TRUE(std::isnan(nan.xy[0].X));
  Positions exact;
  EXPECT_EQ(ParseList(L"1 2 3 4", 0, 2, false, exact, 1), 307);
}

TEST(GmlPositionLists, ListsAreWrittenWithOneBlankBetweenPositionsInEitherOrder) {
  const WKSPoint points[] = {{1, 2}, {3.5, -4}, {1e20, 1e-7}};
  std::wstring text;
  AppendList(text, points, 3, 0, false, false);
  EXPECT_EQ(text, L"1 2 3.5 -4 1e20 1e-7");
  text.clear();
  AppendList(text, points, 3, 1, true, true);
  EXPECT_EQ(text, L"1e-7,1e20 -4,3.5 2,1");
  EXPECT_TRUE(Writable(points, 3));
  const WKSPoint infinite[] = {{1, HUGE_VAL}};
  EXPECT_FALSE(Writable(infinite, 1));
}

TEST(GmlSrsNames, TheCodeIsTheNumberAfterTheLastSeparatorOfAnEpsgName) {
  struct Case {
    const wchar_t* name;
    bool ok;
    LONG code;
    LONG form;
  } cases[] = {
      {L"EPSG:4326", true, 4326, 1},
      {L"urn:ogc:def:crs:EPSG::4326", true, 4326, 2},
      {L"urn:ogc:def:crs:EPSG:6.9:3857", true, 3857, 2},
      {L"http://www.opengis.net/def/crs/EPSG/0/4326", true, 4326, 2},
      {L"http://www.opengis.net/gml/srs/epsg.xml#4326", true, 4326, 2},
      {L"EPSG:2147483647", true, 2147483647, 1},
      {L"EPSG:2147483648", false, 0, 1},
      {L"EPSG:1099511627776", false, 0, 1},
      {L"EPSG:0", false, 0, 1},
      {L"EPSG:-5", false, 0, 1},
      {L"EPSG:", false, 0, 1},
      {L"4326", false, 0, 0},
      {L":4326", false, 0, 0},
      {L"urn:ogc:def:crs:OGC:1.3:CRS84", false, 0, 2},
      {L"ESRI:102100", false, 0, 1},
  };
  for (const auto& c : cases) {
    LONG code = -1;
    EXPECT_EQ(SrsNameCode(c.name, &code), c.ok) << std::string(c.name, c.name + std::wcslen(c.name));
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(SrsNameForm(c.name), c.form);
  }
}

}  // namespace
