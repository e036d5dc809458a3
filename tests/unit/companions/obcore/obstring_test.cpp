/*
 * Checks the two string classes: String, whose copies share one buffer, and BString, which owns a
 * BSTR and copies it deeply. The tests go from construction and comparison through copying, also
 * on several threads, to the stream record, where Record builds the expected or deliberately
 * broken bytes by hand. A further test loads text from a message table registered for the module
 * the test itself runs in, and the last follows one BSTR through copy, move, Address, Detach and
 * Attach.
 */
#include <gtest/gtest.h>

#include <thread>

#include "obcore/obcore.h"
#include "support/TestStreams.h"

using vxtest::Contents;
using vxtest::MemoryStream;
using vxtest::Rewind;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds a record as a 32-bit count followed by 32-bit units, low byte first. The count is given
// apart from the units so that a case can make it lie: Record(3, {'a', 'b'}) promises three and
// holds two.
Bytes Record(ULONG count, const std::vector<uint32_t>& units) {
  Bytes b;
  auto put = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(count);
  for (uint32_t u : units) put(u);
  return b;
}

}  // namespace

TEST(ObString, ConstructionAndComparison) {
  String empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_STREQ(empty.c_str(), L"");
  // A null pointer of either character type counts as the empty string, in construction and in
  // comparison.
  EXPECT_TRUE(String(static_cast<const wchar_t*>(nullptr)) == empty);
  EXPECT_TRUE(String(static_cast<const char*>(nullptr)) == empty);
  EXPECT_TRUE(empty == static_cast<const wchar_t*>(nullptr));

  String utf8("h\xC3\xA9 \xF0\x9F\x98\x80");
  // Eight UTF-8 bytes become four characters: one, two, one and four bytes long. The last fits one
  // unit because wchar_t has 32 bits here.
  EXPECT_EQ(utf8.Length(), 4u);
  EXPECT_TRUE(utf8 == L"h\u00e9 \U0001F600");
  EXPECT_EQ(utf8.ToUtf8(), "h\xC3\xA9 \xF0\x9F\x98\x80");
  // 0xC3 opens a two-byte sequence but 0x28 cannot continue it. The whole text is dropped, not
  // just the bad byte.
  EXPECT_TRUE(String("\xC3\x28").IsEmpty()) << "invalid UTF-8";

  EXPECT_FALSE(String(L"abc") == L"abd");
  EXPECT_FALSE(String(L"abc") == String(L"ab"));
  // Text with an embedded terminator keeps its full length.
  String withNul(L"a\0b", 3);
  EXPECT_EQ(withNul.Length(), 3u);
  EXPECT_FALSE(withNul == String(L"a"));
}

TEST(ObString, CopiesShareAndAssignmentReplaces) {
  String a(L"shared text");
  String b = a;
  // Equal pointers, not just equal text, show that a copy shares the buffer.
  EXPECT_EQ(a.c_str(), b.c_str());
  b = L"other";
  EXPECT_TRUE(a == L"shared text");
  EXPECT_TRUE(b == L"other");
  // Assigning a string its own text must not read freed memory.
  b = b.c_str();
  EXPECT_TRUE(b == L"other");
  String c = std::move(b);
  EXPECT_TRUE(c == L"other");
  a = a;
  EXPECT_TRUE(a == L"shared text");
}

TEST(ObString, CopiesOnManyThreads) {
  // Each pass takes and drops references to the one buffer of source. A count that is not atomic
  // could reach zero early and free text still in use.
  const String source(L"counted across threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&source] {
      for (int i = 0; i < 20000; ++i) {
        String copy = source;
        String other;
        other = copy;
      }
    });
  // The threads hold source by reference, so they must end before it does; destroying a joinable
  // std::thread would also end the program.
  for (auto& t : threads) t.join();
  EXPECT_TRUE(source == L"counted across threads");
}

TEST(ObString, MakeBSTRIsAnIndependentCopy) {
  String s(L"x\0y", 3);
  BSTR b = s.MakeBSTR();
  ASSERT_NE(b, nullptr);
  EXPECT_NE(static_cast<const wchar_t*>(b), s.c_str());
  EXPECT_EQ(SysStringLen(b), 3u);
  // Three characters of four bytes each; the terminator is not counted.
  EXPECT_EQ(SysStringByteLen(b), 12u);
  EXPECT_EQ(std::wmemcmp(b, s.c_str(), 3), 0);
  SysFreeString(b);

  // The String is gone at the end of this statement, so the BSTR must hold its own text. An empty
  // string still gives a BSTR of length 0, not null.
  BSTR e = String().MakeBSTR();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(SysStringLen(e), 0u);
  SysFreeString(e);
}

TEST(ObString, RecordWireFormAndRoundTrip) {
  auto stream = MemoryStream();
  ASSERT_EQ(String(L"Ab").Write(stream.get()), S_OK);
  EXPECT_EQ(Contents(stream.get()), Record(2, {'A', 'b'}));

  const std::wstring longText(10000, L'\u00e9');  // spans several read chunks
  const String texts[] = {String(), String(L"\U0010FFFF\uFFFD"), String(longText.c_str())};
  for (const String& text : texts) {
    auto s = MemoryStream();
    ASSERT_EQ(text.Write(s.get()), S_OK);
    // Four bytes of count and four per character: the 10000-character text takes 40004 bytes.
    ASSERT_EQ(Contents(s.get()).size(), 4 + 4 * text.Length());
    // Earlier text in the target shows that Read replaces it, also when the record is empty.
    String back(L"previous");
    ASSERT_EQ(back.Read(s.get()), S_OK);
    EXPECT_TRUE(back == text);
  }
  EXPECT_EQ(String(L"x").Write(nullptr), E_POINTER);
}

// Data that runs out gives STG_E_READFAULT; a count over the limit or a unit that is no Unicode
// scalar value gives STG_E_INVALIDHEADER. The all-ones count has no units after it and still gives
// the second status, so the count must be judged before any unit is read. In each case the string
// keeps its old text.
TEST(ObString, HostileRecordsAreRefusedAndLeaveTheString) {
  struct Case {
    const char* name;
    Bytes record;
    HRESULT expected;
  };
  const Case cases[] = {
      {"count cut short", {0x02, 0x00}, STG_E_READFAULT},
      {"fewer units than counted", Record(3, {'a', 'b'}), STG_E_READFAULT},
      {"unit cut short", Bytes{0x01, 0, 0, 0, 0x41, 0}, STG_E_READFAULT},
      {"huge count, little data", Record(String::c_maxRecordChars, {'a'}), STG_E_READFAULT},
      {"count above the limit", Record(String::c_maxRecordChars + 1, {'a'}), STG_E_INVALIDHEADER},
      {"count of all ones", Record(0xFFFFFFFFu, {}), STG_E_INVALIDHEADER},
      {"high surrogate", Record(2, {'a', 0xD800}), STG_E_INVALIDHEADER},
      {"low surrogate", Record(1, {0xDFFF}), STG_E_INVALIDHEADER},
      {"beyond Unicode", Record(1, {0x110000}), STG_E_INVALIDHEADER},
      {"negative unit", Record(1, {0x80000041u}), STG_E_INVALIDHEADER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = MemoryStream(c.record);
    String s(L"keep");
    EXPECT_EQ(s.Read(stream.get()), c.expected);
    EXPECT_TRUE(s == L"keep");
  }
}

namespace {
const std::wstring& LongMessage() {
  // Static storage keeps the characters alive after TestMessages has returned a pointer to them.
  static const std::wstring text = [] {
    std::wstring t;
    for (int i = 0; i < 9000; ++i) t.push_back(static_cast<wchar_t>(L'a' + i % 26));
    return t;
  }();
  return text;
}
const wchar_t* TestMessages(UINT id) {
  switch (id) {
    case 1:
      return L"Short message";
    case 2:
      return LongMessage().c_str();
    default:
      return nullptr;
  }
}
}  // namespace

TEST(ObString, LoadStringFromModuleTable) {
  // The address of a function defined here leads to the module that holds it, so the table is
  // registered for the running test binary.
  HMODULE self = VxModuleFromAddress(reinterpret_cast<const void*>(&TestMessages));
  ASSERT_NE(self, nullptr);
  VxRegisterModuleStrings(self, &TestMessages);
  String s;
  EXPECT_TRUE(s.LoadStringW(1, self));
  EXPECT_TRUE(s == L"Short message");
  EXPECT_TRUE(s.LoadStringW(2, self));
  EXPECT_TRUE(s == LongMessage().c_str()) << "long text was cut at " << s.Length();
  // Unlike a refused Read, a failed load clears the string: the long text from the previous load
  // must be gone.
  EXPECT_FALSE(s.LoadStringW(3, self));
  EXPECT_TRUE(s.IsEmpty());
  // Pairs with the registration above, so the table does not outlast this test.
  VxUnregisterModuleStrings(self);
}

TEST(ObBString, Ownership) {
  BString none;
  EXPECT_EQ(none.Get(), nullptr);
  EXPECT_EQ(none.Length(), 0u);

  const wchar_t* text = L"hello";
  BString a(text);
  ASSERT_NE(a.Get(), nullptr);
  EXPECT_NE(static_cast<const wchar_t*>(a.Get()), text);
  EXPECT_EQ(a.Length(), 5u);

  BString b = a;  // deep copy
  EXPECT_NE(b.Get(), a.Get());
  EXPECT_STREQ(b.Get(), L"hello");

  BString c = std::move(b);
  // The move takes the pointer and leaves null behind, so the BSTR has one owner.
  EXPECT_EQ(b.Get(), nullptr);
  EXPECT_STREQ(c.Get(), L"hello");

  // The source lies inside the buffer being replaced; it has to be copied before the old BSTR is
  // freed.
  c = c.Get();  // from its own text
  EXPECT_STREQ(c.Get(), L"hello");
  c = c;
  EXPECT_STREQ(c.Get(), L"hello");
  c = String(L"from String");
  EXPECT_STREQ(c.Get(), L"from String");
  // Null text gives a null BSTR here, whereas a String built from null is merely empty.
  c = static_cast<const wchar_t*>(nullptr);
  EXPECT_EQ(c.Get(), nullptr);

  // Address frees what was held (the leak checker sees a miss).
  BSTR* slot = a.Address();
  EXPECT_EQ(*slot, nullptr);
  *slot = SysAllocString(L"out");
  // The slot is the storage inside a, so a BSTR written through it belongs to a at once.
  EXPECT_STREQ(a.Get(), L"out");

  BSTR raw = a.Detach();
  EXPECT_EQ(a.Get(), nullptr);
  a.Attach(raw);
  // Attach takes the pointer itself, without copying, so raw must not be freed here as well.
  EXPECT_EQ(a.Get(), raw);
  a.Attach(SysAllocString(L"replaced"));
  EXPECT_STREQ(a.Get(), L"replaced");

  // A BSTR with an embedded terminator copies whole.
  BString d;
  d.Attach(SysAllocStringLen(L"a\0b", 3));
  BString e = d;
  EXPECT_EQ(e.Length(), 3u);
}
