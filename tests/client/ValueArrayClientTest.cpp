// The long and double arrays as a client meets them: made by class identifier, filled and read
// by index, every index and out-pointer checked, values kept exactly.
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "ClientFixture.h"
#include "vexa/arrays.h"
#include "vexa/xml.h"

namespace {

// Runs one set of tests over two array classes by describing each as a kind: its interface, value
// type, class identifier and sample values. The typed fixture makes a fresh array of the kind
// before each test, and the tests read it back whole to compare it with the expected sequence. A
// second fixture covers the XML form of the double array alone, writing a document and reading it
// into a new object. Values are compared by their bytes, since ordinary equality would miss a lost
// sign of zero.
template <class I, class T>
struct ArrayKind {
  using Interface = I;
  using Value = T;
};
// The samples include both ends of the 32-bit range. The tests index them up to s[4], so a kind
// needs at least five, and they must differ for a misplaced element to show.
struct LongKind : ArrayKind<ILongArray, LONG> {
  static const CLSID& Clsid() { return CLSID_LongArray; }
  static std::vector<LONG> Samples() { return {7, -1, 0x7FFFFFFF, static_cast<LONG>(0x80000000u), 0}; }
};
struct DoubleKind : ArrayKind<IDoubleArray, double> {
  static const CLSID& Clsid() { return CLSID_DoubleArray; }
  // Each value catches a different loss: 0.1 has no exact binary form, -0.0 equals 0.0 under ==,
  // the smallest denormal turns to zero if it is flushed, and 1e308 and infinity overflow a
  // narrower type.
  static std::vector<double> Samples() {
    return {0.1, -0.0, std::numeric_limits<double>::denorm_min(), 1e308, std::numeric_limits<double>::infinity()};
  }
};

template <class Kind>
class ValueArrayClient : public VexaClient {
 protected:
  using I = typename Kind::Interface;
  using T = typename Kind::Value;

  // The base is set up first because the array is created through it. If creation fails, the fatal
  // assertion keeps the test body from running on a null pointer.
  void SetUp() override {
    VexaClient::SetUp();
    array = New<I>(Kind::Clsid());
    ASSERT_TRUE(array);
  }
  // The array is released before the base tears down, the reverse of the order in SetUp.
  void TearDown() override {
    array = nullptr;
    VexaClient::TearDown();
  }
  // Uses non-fatal checks because a fatal one cannot stand in a function that returns a value.
  // Should the count fail, n stays -1, the loop is skipped and an empty list comes back.
  std::vector<T> Contents() {
    LONG n = -1;
    EXPECT_EQ(array->get_Count(&n), S_OK);
    std::vector<T> out;
    for (LONG i = 0; i < n; ++i) {
      T v{};
      EXPECT_EQ(array->get_Element(i, &v), S_OK);
      out.push_back(v);
    }
    return out;
  }
  // Bitwise equality: -0.0 and the denormal must come back as they went in.
  static bool Same(const std::vector<T>& a, const std::vector<T>& b) {
    // The sizes must match first, as the loop indexes both lists by the length of the first.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) return false;
    return true;
  }

  ComPtr<I> array;
};

using Kinds = ::testing::Types<LongKind, DoubleKind>;
TYPED_TEST_SUITE(ValueArrayClient, Kinds);

TYPED_TEST(ValueArrayClient, KeepsValuesInOrderExactly) {
  const auto samples = TypeParam::Samples();
  // The fixture is a template that depends on the kind, so its members are reached through "this"
  // or the compiler would not find them.
  for (auto v : samples) ASSERT_EQ(this->array->Add(v), S_OK);
  EXPECT_TRUE(this->Same(this->Contents(), samples));
}

TYPED_TEST(ValueArrayClient, InsertRemoveAndReplaceByIndex) {
  using T = typename TypeParam::Value;
  const auto s = TypeParam::Samples();
  ASSERT_EQ(this->array->Insert(-1, s[0]), S_OK);   // append to empty
  ASSERT_EQ(this->array->Insert(0, s[1]), S_OK);    // before the first
  ASSERT_EQ(this->array->Insert(2, s[2]), S_OK);    // at the count: append
  // The contents grow as s0; then s1 s0; then s1 s0 s2; and now s1 s3 s0 s2.
  ASSERT_EQ(this->array->Insert(1, s[3]), S_OK);    // in the middle
  EXPECT_TRUE(this->Same(this->Contents(), std::vector<T>{s[1], s[3], s[0], s[2]}));
  ASSERT_EQ(this->array->Remove(0), S_OK);
  // Indices close up after a removal: with the first element gone the list is s3 s0 s2, so index 2
  // now means s2, which was at 3.
  ASSERT_EQ(this->array->Remove(2), S_OK);
  EXPECT_TRUE(this->Same(this->Contents(), std::vector<T>{s[3], s[0]}));
  ASSERT_EQ(this->array->put_Element(1, s[4]), S_OK);
  EXPECT_TRUE(this->Same(this->Contents(), std::vector<T>{s[3], s[4]}));
  ASSERT_EQ(this->array->RemoveAll(), S_OK);
  EXPECT_TRUE(this->Contents().empty());
}

TYPED_TEST(ValueArrayClient, RefusesIndicesOutsideAndChangesNothing) {
  using T = typename TypeParam::Value;
  const auto s = TypeParam::Samples();
  ASSERT_EQ(this->array->Add(s[0]), S_OK);
  ASSERT_EQ(this->array->Add(s[1]), S_OK);
  T v{};
  // With two elements held, 0 and 1 are the valid indices. The list takes the nearest values on
  // both sides and the two extremes of LONG, where index arithmetic would overflow.
  for (LONG bad : {-2, -1, 2, 3, 0x7FFFFFFF, static_cast<LONG>(0x80000000u)}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(this->array->get_Element(bad, &v), E_INVALIDARG);
    EXPECT_EQ(this->array->put_Element(bad, s[2]), E_INVALIDARG);
    EXPECT_EQ(this->array->Remove(bad), E_INVALIDARG);
    // For an insertion, -1 and the count (2 here) both mean append. They would succeed and change
    // the contents compared after the loop.
    if (bad != -1 && bad != 2) {
      EXPECT_EQ(this->array->Insert(bad, s[2]), E_INVALIDARG);
    }
  }
  EXPECT_TRUE(this->Same(this->Contents(), std::vector<T>{s[0], s[1]}));
  EXPECT_EQ(this->array->get_Count(nullptr), E_POINTER);
  EXPECT_EQ(this->array->get_Element(0, nullptr), E_POINTER);
  // An empty array has no element 0.
  ASSERT_EQ(this->array->RemoveAll(), S_OK);
  EXPECT_EQ(this->array->get_Element(0, &v), E_INVALIDARG);
  EXPECT_EQ(this->array->Remove(0), E_INVALIDARG);
}

TYPED_TEST(ValueArrayClient, AnswersItsInterfaceAndClass) {
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(this->array->QueryInterface(IID_IUnknown, unknown.VoidAddress()), S_OK);
  // The two arrays are distinct kinds: neither answers the other's interface.
  ComPtr<IUnknown> other;
  // Picks the interface of the kind not under test, so both directions are covered as the suite
  // runs for each.
  const IID& otherIid = std::is_same_v<TypeParam, LongKind> ? IID_IDoubleArray : IID_ILongArray;
  EXPECT_EQ(this->array->QueryInterface(otherIid, other.VoidAddress()), E_NOINTERFACE);
}

// The double array's XML type: "ArrayOfDouble" holding one "Double" a value, read back bit for
// bit; a value that is no number refuses the whole document.
class DoubleArrayXml : public VexaClient {
 protected:
  // A null text becomes an empty string, so a failed write shows in the caller's searches and is
  // not dereferenced.
  std::wstring Write(IUnknown* object) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR name = SysAllocString(L"Distances"), text = nullptr;
    EXPECT_EQ(serializer->WriteDocument(nullptr, name, nullptr, object, &text), S_OK);
    std::wstring out = text ? text : L"";
    SysFreeString(name);
    SysFreeString(text);
    return out;
  }
  // Hands back the result unchecked because callers use it for documents that must load and for
  // ones that must be refused.
  HRESULT Read(const std::wstring& document, ComPtr<IUnknown>& object) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR text = SysAllocString(document.c_str());
    const HRESULT hr = serializer->ReadDocument(text, nullptr, object.Address());
    SysFreeString(text);
    return hr;
  }
};

TEST_F(DoubleArrayXml, WritesAndReadsEachValueExactly) {
  // The last literal is 2^53 + 1, which a double cannot hold. It is stored as 9007199254740992,
  // whose sixteen digits must all survive the text.
  const std::vector<double> values = {0.1, -0.0, std::numeric_limits<double>::denorm_min(), 1e308, -2.5e-7,
                                      9007199254740993.0};
  ComPtr<IDoubleArray> array = New<IDoubleArray>(CLSID_DoubleArray);
  for (double v : values) ASSERT_EQ(array->Add(v), S_OK);
  const std::wstring text = Write(array.Get());
  EXPECT_NE(text.find(L"ArrayOfDouble"), std::wstring::npos) << std::string(text.begin(), text.end());
  // The text must be the short form. Seventeen digits, 0.10000000000000001, would read back to the
  // same bits but fail here.
  EXPECT_NE(text.find(L"<Double>0.1</Double>"), std::wstring::npos) << std::string(text.begin(), text.end());
  ComPtr<IUnknown> object;
  ASSERT_EQ(Read(text, object), S_OK);
  ComPtr<IDoubleArray> back = As<IDoubleArray>(object.Get());
  LONG n = 0;
  ASSERT_EQ(back->get_Count(&n), S_OK);
  // Fatal, because the loop below uses the array's count to index the expected values.
  ASSERT_EQ(static_cast<size_t>(n), values.size());
  for (LONG i = 0; i < n; ++i) {
    double v = 0;
    ASSERT_EQ(back->get_Element(i, &v), S_OK);
    EXPECT_EQ(std::memcmp(&v, &values[static_cast<size_t>(i)], sizeof v), 0) << i;
  }
  // An empty array is an empty element and reads back empty.
  ComPtr<IUnknown> empty;
  // The unnamed array lives until the end of the whole statement, so its pointer stays valid while
  // it is written.
  ASSERT_EQ(Read(Write(New<IDoubleArray>(CLSID_DoubleArray).Get()), empty), S_OK);
  ASSERT_EQ(As<IDoubleArray>(empty.Get())->get_Count(&n), S_OK);
  EXPECT_EQ(n, 0);
}

TEST_F(DoubleArrayXml, RefusesValuesThatAreNoNumbers) {
  const std::wstring head =
      L"<?xml version=\"1.0\"?><Distances xmlns=\"http://www.vexa-geometry.org/schemas/vexa/9.3\" "
      L"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:type=\"ArrayOfDouble\">";
  // The first body has a good value before the bad one, so keeping what was read so far would be
  // caught. An empty element does not count as 0, and "1e" would pass as 1 with a parser that
  // stops at the first character it cannot use.
  for (const wchar_t* body : {L"<Double>1</Double><Double>x</Double>", L"<Double></Double>", L"<Double>1e</Double>"}) {
    ComPtr<IUnknown> object;
    // The length printed on failure tells the bodies apart: 36, 17 and 19 characters.
    EXPECT_TRUE(FAILED(Read(head + body + L"</Distances>", object))) << std::wstring(body).size();
    EXPECT_FALSE(object);
  }
  ComPtr<IUnknown> object;
  // The same head with two proper numbers loads, so the refusals above are due to the values and
  // not to the head.
  ASSERT_EQ(Read(head + L"<Double>1</Double><Double>-2.5</Double></Distances>", object), S_OK);
  LONG n = 0;
  ASSERT_EQ(As<IDoubleArray>(object.Get())->get_Count(&n), S_OK);
  EXPECT_EQ(n, 2);
}

}  // namespace
