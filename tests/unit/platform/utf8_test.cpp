// The shared UTF-8 codec: what is valid goes both ways unchanged; every malformed sequence and
// every unit that is no scalar is refused.
#include <gtest/gtest.h>

#include <string>

#include "vexa/platform/utf8.h"

namespace {

using namespace std::string_literals;

TEST(Utf8Codec, StrictInBothDirections) {
  // The wide column holds one scalar per wchar_t, up to 0x10FFFF, so these tables need a 4-byte
  // wchar_t. The s suffix and the explicit length 3 keep the zero in "a\0b", where a plain literal
  // conversion would stop after the a.
  const struct {
    const char* name;
    std::string utf8;
    std::wstring wide;
  } valid[] = {
      {"empty", ""s, L""},
      {"ASCII with a 0 byte", "a\0b"s, std::wstring(L"a\0b", 3)},
      {"one to four bytes", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"s, L"a\x00E9\x4E2D\x1F600"},
      {"first and last of each length", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"s,
       L"\x7F\x80\x7FF\x800\xFFFF\x10000\x10FFFF"},
      {"beside the surrogates", "\xED\x9F\xBF\xEE\x80\x80"s, L"\xD7FF\xE000"},
  };
  for (const auto& c : valid) {
    // The two directions treat their output differently: AppendUtf8 adds behind existing text,
    // while Utf8ToWide replaces it.
    std::string bytes = "kept";
    EXPECT_TRUE(vx::AppendUtf8(c.wide.data(), c.wide.size(), bytes)) << c.name;
    EXPECT_EQ(bytes, "kept" + c.utf8) << c.name;
    std::wstring wide = L"replaced";
    EXPECT_TRUE(vx::Utf8ToWide(c.utf8, wide)) << c.name;
    EXPECT_EQ(wide, c.wide) << c.name;
  }

  const struct {
    const char* name;
    std::string utf8;
  } badBytes[] = {
      {"overlong 2 bytes", "\xC0\xAF"s},
      {"overlong 2 bytes, largest", "\xC1\xBF"s},
      {"overlong 3 bytes", "\xE0\x9F\xBF"s},
      {"overlong 4 bytes", "\xF0\x8F\xBF\xBF"s},
      {"first surrogate", "\xED\xA0\x80"s},
      {"last surrogate", "\xED\xBF\xBF"s},
      {"above 0x10FFFF", "\xF4\x90\x80\x80"s},
      {"largest 4-byte form", "\xF7\xBF\xBF\xBF"s},
      {"5-byte lead", "\xF8\x88\x80\x80\x80"s},
      {"byte FF", "\xFF"s},
      {"stray continuation", "a\x80"s},
      {"2 bytes cut", "\xC3"s},
      {"3 bytes cut", "\xE4\xB8"s},
      {"4 bytes cut after text", "ab\xF0\x9F\x98"s},
      {"continuation that is ASCII", "\xC3\x28"s},
      {"continuation that is a 0 byte", "\xE4\0\xAD"s},
  };
  for (const auto& c : badBytes) {
    std::wstring wide;
    EXPECT_FALSE(vx::Utf8ToWide(c.utf8, wide)) << c.name;
  }

  const struct {
    const char* name;
    std::wstring wide;
  } badUnits[] = {
      {"first surrogate", std::wstring(1, static_cast<wchar_t>(0xD800))},
      {"last surrogate after text", L"ab" + std::wstring(1, static_cast<wchar_t>(0xDFFF))},
      {"above 0x10FFFF", std::wstring(1, static_cast<wchar_t>(0x110000))},
      {"negative unit", std::wstring(1, static_cast<wchar_t>(-1))},
  };
  for (const auto& c : badUnits) {
    // A refused text must add nothing, not even its valid start: for "ab" followed by a surrogate
    // the output stays "kept", not "keptab". For Utf8ToWide the test checks the refusal and leaves
    // the output open.
    std::string bytes = "kept";
    EXPECT_FALSE(vx::AppendUtf8(c.wide.data(), c.wide.size(), bytes)) << c.name;
    EXPECT_EQ(bytes, "kept") << c.name;
  }
}

}  // namespace
