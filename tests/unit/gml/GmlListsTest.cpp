// Position texts and srsName codes: the character set, counts and forms a list reader takes,
// and the names a reader turns into a factory code.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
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
  // Appended behind positions without Z: Z only for a list that has positions, and a failure
  // leaves Z as it was.
  Positions mixed;
  mixed.xy.push_back({1, 2});
  EXPECT_EQ(ParseList(L"", 0, 3, false, mixed), 0);
  EXPECT_TRUE(mixed.z.empty());
  EXPECT_EQ(ParseList(L"1 2 3 4", 0, 3, false, mixed), 307);
  EXPECT_TRUE(mixed.z.empty());
  EXPECT_EQ(ParseList(L"4 5 6", 0, 3, false, mixed), 0);
  ASSERT_EQ(mixed.z.size(), 2u);
  EXPECT_EQ(mixed.z[1], 6);
}

// The reader takes long texts many characters at a time: a refused character, and the blanks
// that decide the count of values, must be seen wherever they fall in such a run, also units
// whose low byte alone would be a list character.
TEST(GmlPositionLists, EveryCharacterOfALongTextIsCheckedAndEveryValueCounted) {
  const std::wstring base = L"10 20 30.5 40 -1 2e5 7 8 9.25 10 11 12 13 14 15 16 17 18 19 20";  // 20 values
  const wchar_t refused[] = {L'+', L'\t', L'n', L'x', static_cast<wchar_t>(0x120), static_cast<wchar_t>(0x10031),
                             static_cast<wchar_t>(0xB0), static_cast<wchar_t>(-224)};
  for (size_t at = 0; at < base.size(); ++at) {
    for (wchar_t bad : refused) {
      std::wstring text = base;
      text[at] = bad;
      Positions out;
      SCOPED_TRACE(testing::Message() << "unit " << static_cast<long>(bad) << " at " << at);
      EXPECT_EQ(ParseList(text, 0, 2, false, out), 307);
      EXPECT_TRUE(out.xy.empty());
    }
  }
  // Values cut or joined at any place change the count: an odd one is refused, an even one read.
  for (size_t at = 0; at + 1 < base.size(); ++at) {
    if (base[at] != L' ') continue;
    std::wstring joined = base;
    joined.erase(at, 1);  // two values become one: 19
    Positions out;
    EXPECT_EQ(ParseList(joined, 0, 2, false, out), 307) << at;
  }
  Positions all;
  ASSERT_EQ(ParseList(L"   " + base + L"    ", 0, 2, false, all), 0);
  ASSERT_EQ(all.xy.size(), 10u);
  EXPECT_EQ(all.xy[1].X, 30.5);
  EXPECT_EQ(all.xy[2].Y, 2e5);
  EXPECT_EQ(all.xy[9].Y, 20);
  Positions triples;
  ASSERT_EQ(ParseList(base.substr(0, base.rfind(L" 19")), 0, 3, false, triples), 0);  // 18 values
  EXPECT_EQ(triples.xy.size(), 6u);
}

// Each value reads to the double from_chars gives its text, bit for bit: short decimals the
// reader takes without it as well as those it leaves to it.
TEST(GmlPositionLists, ValuesReadToTheBitsFromCharsGives) {
  std::vector<std::string> texts = {"0", "-0", "5.", ".5", "-.5", "0.1", "1e0005", "1e-22", "1e22", "1e23",
                                    "00000000000000000001", "9007199254740992", "9007199254740993",
                                    "9007199254740992e-22", "123456789012345678e-3", "4.9e-324", "1.7976931348623157e308",
                                    "2.2250738585072014e-308", "5000932.039085968", "100001.25", "1E5", "1e-0"};
  std::mt19937_64 random(50);
  for (int i = 0; i < 2000; ++i) {
    // Mantissas up to 2^54 with powers of ten from -25 to 25, in plain and exponent form.
    const uint64_t digits = random() % (uint64_t{1} << 54);
    const int power = static_cast<int>(random() % 51) - 25;
    std::string t = std::to_string(digits);
    if (power < 0 && static_cast<size_t>(-power) < t.size()) {
      t.insert(t.size() - static_cast<size_t>(-power), ".");
    } else {
      t += "e" + std::to_string(power);
    }
    if (random() & 1) t = "-" + t;
    texts.push_back(t);
    // And the shortest text of random bits.
    double v = 0;
    const uint64_t bits = random();
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string shortest(buffer, r.ptr);
    if (shortest.find('+') != std::string::npos) shortest.erase(shortest.find('+'), 1);
    texts.push_back(shortest);
  }
  for (const std::string& t : texts) {
    double expected = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), expected);
    ASSERT_EQ(r.ptr, t.data() + t.size()) << t;
    Positions out;
    const std::wstring list = std::wstring(t.begin(), t.end()) + L" " + std::wstring(t.begin(), t.end());
    ASSERT_EQ(ParseList(list, 0, 2, false, out), 0) << t;
    uint64_t got = 0, want = 0;
    std::memcpy(&got, &out.xy[0].X, sizeof got);
    std::memcpy(&want, &expected, sizeof want);
    EXPECT_EQ(got, want) << t;
    std::memcpy(&got, &out.xy[0].Y, sizeof got);
    EXPECT_EQ(got, want) << t;
  }
  // Forms neither reader takes.
  for (const wchar_t* bad : {L"1e 2", L"1e- 2", L"1.5.3 2", L". 2", L"-e5 2", L"1-2 3", L"1..2 3", L"e5 1", L"1ee5 2"}) {
    Positions out;
    EXPECT_EQ(ParseList(bad, 0, 2, false, out), 307) << std::string(bad, bad + std::wcslen(bad));
  }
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
