/*
 * Checks the platform layer's BSTR and VARIANT functions: length-prefixed strings, conversion
 * between variant types, copying and clearing. The conversion tests run from tables: small
 * builders make the source value, VariantChangeType converts it, and NumberOf widens the result to
 * a double so that one expected column can serve many numeric types. Text results pass through
 * ToText, which copies the string out before releasing it. Ownership matters throughout: a variant
 * holding a string or an interface pointer gives it up in VariantClear, and the last test proves
 * this with reference counts and pointer comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "vexa/platform/windows.h"

namespace {

TEST(Bstr, PrefixHoldsByteCountAndKeepsEmbeddedNulls) {
  const wchar_t text[] = {L'a', L'\0', L'b'};
  BSTR b = SysAllocStringLen(text, 3);
  ASSERT_NE(b, nullptr);
  uint32_t prefix;
  // The count sits in the four bytes before the pointer that callers hold. It counts bytes, not
  // characters: 3 characters of 4 bytes each give 12, and the terminator is left out.
  std::memcpy(&prefix, reinterpret_cast<char*>(b) - 4, 4);
  EXPECT_EQ(prefix, 12u);
  EXPECT_EQ(SysStringLen(b), 3u);
  EXPECT_EQ(SysStringByteLen(b), 12u);
  EXPECT_EQ(b[1], L'\0');
  EXPECT_EQ(b[2], L'b');
  EXPECT_EQ(b[3], L'\0');
  SysFreeString(b);
}

TEST(Bstr, NullSafetyByteLenAndRealloc) {
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);

  // Three bytes do not fill one 4-byte character, so the character length rounds down to 0 while
  // the byte length stays exact.
  BSTR odd = SysAllocStringByteLen("abc", 3);
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(SysStringByteLen(odd), 3u);
  EXPECT_EQ(SysStringLen(odd), 0u);
  EXPECT_EQ(std::memcmp(odd, "abc\0", 4), 0);  // terminated after the odd count
  SysFreeString(odd);

  // Reallocating from a part of itself must read before freeing.
  BSTR s = SysAllocString(L"hello world");
  ASSERT_TRUE(SysReAllocString(&s, s + 6));
  EXPECT_STREQ(s, L"world");
  // Source and destination are the same block here, and only the first three characters of "world"
  // are kept.
  ASSERT_TRUE(SysReAllocStringLen(&s, s, 3));
  EXPECT_STREQ(s, L"wor");
  SysFreeString(s);
  // 0x7FFFFFFF characters of 4 bytes need 8589934588 bytes, more than a 32-bit prefix can record,
  // so the count alone must make the call fail.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x7FFFFFFF), nullptr);  // beyond the 32-bit byte prefix
}

// One row of NumericTable. Rows that expect a failure carry 0 in the value column, which is not
// compared for them.
struct Conversion {
  const char* label;
  VARIANT source;
  VARTYPE target;
  USHORT flags;
  HRESULT expected;
  double value;  // numeric result when it succeeds
};

// These builders make variants that own no memory, so table rows can be copied and dropped without
// VariantClear.
VARIANT R8(double d) { VARIANT v; VariantInit(&v); V_VT(&v) = VT_R8; V_R8(&v) = d; return v; }
VARIANT I4(LONG l) { VARIANT v; VariantInit(&v); V_VT(&v) = VT_I4; V_I4(&v) = l; return v; }
VARIANT I8(LONGLONG l) { VARIANT v; VariantInit(&v); V_VT(&v) = VT_I8; V_I8(&v) = l; return v; }
// VARIANT_TRUE is -1, not 1, which is why true turns into -1 in the numeric and text expectations
// below.
VARIANT Bool(bool b) { VARIANT v; VariantInit(&v); V_VT(&v) = VT_BOOL; V_BOOL(&v) = b ? VARIANT_TRUE : VARIANT_FALSE; return v; }
VARIANT Empty() { VARIANT v; VariantInit(&v); return v; }
VARIANT Null() { VARIANT v; VariantInit(&v); V_VT(&v) = VT_NULL; return v; }

// Reads the union member that the tag names. An unlisted tag gives NAN, which compares unequal
// even to itself, so a wrong result type cannot match an expected value by chance.
double NumberOf(const VARIANT& v) {
  switch (V_VT(&v)) {
    case VT_I1: return V_I1(&v);
    case VT_I2: return V_I2(&v);
    case VT_I4: return V_I4(&v);
    case VT_I8: return static_cast<double>(V_I8(&v));
    case VT_UI1: return V_UI1(&v);
    case VT_UI2: return V_UI2(&v);
    case VT_UI4: return V_UI4(&v);
    case VT_UI8: return static_cast<double>(V_UI8(&v));
    case VT_R4: return V_R4(&v);
    case VT_R8: return V_R8(&v);
    case VT_BOOL: return V_BOOL(&v);
    default: return NAN;
  }
}

TEST(VariantChangeType, NumericTable) {
  // Rounding comes before the range check: 2147483647.4 becomes 2147483647 and fits a LONG, while
  // 2147483648.0 is one too large. Exact halves go to the even neighbour, so 2.5 gives 2 and 3.5
  // gives 4.
  const Conversion cases[] = {
      {"half to even down", R8(2.5), VT_I4, 0, S_OK, 2},
      {"half to even up", R8(3.5), VT_I4, 0, S_OK, 4},
      {"negative half", R8(-2.5), VT_I2, 0, S_OK, -2},
      {"above half", R8(2.5000001), VT_I4, 0, S_OK, 3},
      {"i4 overflow", R8(2147483648.0), VT_I4, 0, DISP_E_OVERFLOW, 0},
      {"i4 rounds into range", R8(2147483647.4), VT_I4, 0, S_OK, 2147483647},
      {"ui1 negative", I4(-1), VT_UI1, 0, DISP_E_OVERFLOW, 0},
      {"ui1 max", I4(255), VT_UI1, 0, S_OK, 255},
      {"ui1 too big", I4(256), VT_UI1, 0, DISP_E_OVERFLOW, 0},
      {"i1 min", I4(-128), VT_I1, 0, S_OK, -128},
      {"i2 from big i8", I8(40000), VT_I2, 0, DISP_E_OVERFLOW, 0},
      {"ui8 negative", I8(-5), VT_UI8, 0, DISP_E_OVERFLOW, 0},
      {"nan to int", R8(NAN), VT_I4, 0, DISP_E_OVERFLOW, 0},
      {"r4 overflow", R8(1e300), VT_R4, 0, DISP_E_OVERFLOW, 0},
      {"number to bool", R8(0.25), VT_BOOL, 0, S_OK, -1},
      {"zero to bool", I4(0), VT_BOOL, 0, S_OK, 0},
      {"bool to i4", Bool(true), VT_I4, 0, S_OK, -1},
      {"empty to r8", Empty(), VT_R8, 0, S_OK, 0},
      {"null to i4", Null(), VT_I4, 0, DISP_E_TYPEMISMATCH, 0},
  };
  for (const auto& c : cases) {
    VARIANT out;
    // The destination has to start as a valid empty variant, and the failure branch relies on that
    // to see that it was left alone.
    VariantInit(&out);
    HRESULT hr = VariantChangeType(&out, &c.source, c.flags, c.target);
    EXPECT_EQ(hr, c.expected) << c.label;
    if (SUCCEEDED(hr) && SUCCEEDED(c.expected)) {
      EXPECT_EQ(V_VT(&out), c.target) << c.label;
      EXPECT_EQ(NumberOf(out), c.value) << c.label;
    } else {
      EXPECT_EQ(V_VT(&out), VT_EMPTY) << c.label << ": a failure leaves the destination alone";
    }
    VariantClear(&out);
  }
}

std::wstring ToText(VARIANT v, USHORT flags = 0) {
  VARIANT out;
  VariantInit(&out);
  EXPECT_EQ(VariantChangeType(&out, &v, flags, VT_BSTR), S_OK);
  // Built from the stored length rather than up to a null, and before VariantClear frees the
  // string.
  std::wstring s(V_BSTR(&out), SysStringLen(V_BSTR(&out)));
  VariantClear(&out);
  return s;
}

TEST(VariantChangeType, NumbersToTextAreShortestAndInvariant) {
  EXPECT_EQ(ToText(R8(0.1)), L"0.1");
  EXPECT_EQ(ToText(R8(-1.5)), L"-1.5");
  EXPECT_EQ(ToText(R8(1e21)), L"1E+21");
  // The minimum is written as a subtraction because 9223372036854775808 does not fit a long long
  // before the minus sign applies.
  EXPECT_EQ(ToText(I8(-9223372036854775807LL - 1)), L"-9223372036854775808");
  EXPECT_EQ(ToText(Bool(true)), L"-1");
  EXPECT_EQ(ToText(Bool(true), VARIANT_ALPHABOOL), L"True");
  EXPECT_EQ(ToText(Bool(false), VARIANT_ALPHABOOL), L"False");
  // The list includes a recurring fraction, the smallest subnormal and the largest finite double.
  // Comparing with exact equality shows that the shortest text still identifies a single double.
  for (double d : {0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, 123456789.125}) {
    VARIANT text;
    VariantInit(&text);
    V_VT(&text) = VT_BSTR;
    std::wstring t = ToText(R8(d));
    V_BSTR(&text) = SysAllocString(t.c_str());
    VARIANT back;
    VariantInit(&back);
    ASSERT_EQ(VariantChangeType(&back, &text, 0, VT_R8), S_OK);
    EXPECT_EQ(V_R8(&back), d) << "round trip of " << d;
    VariantClear(&text);
  }
}

TEST(VariantChangeType, TextToNumbersAndBooleans) {
  struct Case {
    const wchar_t* text;
    VARTYPE target;
    HRESULT expected;
    double value;
  } cases[] = {
      {L"  42 ", VT_I4, S_OK, 42},
      {L"-7", VT_I2, S_OK, -7},
      {L"+3", VT_UI1, S_OK, 3},
      {L"2.5", VT_I4, S_OK, 2},
      {L"1e3", VT_I4, S_OK, 1000},
      {L"0.1", VT_R8, S_OK, 0.1},
      {L"1,5", VT_R8, DISP_E_TYPEMISMATCH, 0},
      {L"", VT_I4, DISP_E_TYPEMISMATCH, 0},
      {L"abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
      {L"inf", VT_R8, DISP_E_TYPEMISMATCH, 0},
      {L"99999999999", VT_I4, DISP_E_OVERFLOW, 0},
      {L"1e999", VT_R8, DISP_E_OVERFLOW, 0},
      {L"true", VT_BOOL, S_OK, -1},
      {L" FALSE ", VT_BOOL, S_OK, 0},
      {L"True", VT_BOOL, S_OK, -1},
      {L"2", VT_BOOL, S_OK, -1},
      {L"0", VT_BOOL, S_OK, 0},
      {L"yes", VT_BOOL, DISP_E_TYPEMISMATCH, 0},
  };
  for (const auto& c : cases) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(c.text);
    // In place: the destination is the source.
    HRESULT hr = VariantChangeType(&v, &v, 0, c.target);
    EXPECT_EQ(hr, c.expected) << static_cast<const void*>(c.text);
    // Malformed text gives a type mismatch, while well-formed text whose value is too large gives
    // an overflow. Booleans accept the words in any case with outer spaces, or a number, where 2
    // counts as true.
    if (SUCCEEDED(hr)) {
      EXPECT_EQ(V_VT(&v), c.target);
      EXPECT_EQ(NumberOf(v), c.value);
    } else {
      EXPECT_EQ(V_VT(&v), VT_BSTR);  // untouched on failure
    }
    // After a failed conversion the variant still owns its string, so this call frees it.
    VariantClear(&v);
  }
}

TEST(VariantChangeType, ByRefSourceAndBadTypes) {
  LONG value = 17;
  VARIANT ref;
  VariantInit(&ref);
  V_VT(&ref) = VT_I4 | VT_BYREF;
  // The variant holds only a pointer to the local, so the conversion has to follow it to reach 17.
  ref.n1.n2.n3.plVal = &value;
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_R8), S_OK);
  EXPECT_EQ(V_R8(&out), 17.0);

  VARIANT bad;
  VariantInit(&bad);
  V_VT(&bad) = 0x0FFF;
  EXPECT_EQ(VariantChangeType(&out, &bad, 0, VT_I4), DISP_E_BADVARTYPE);
  // The source is valid this time, so the error can only come from the target type.
  EXPECT_EQ(VariantChangeType(&out, &ref, 0, 0x0FFF), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

// Release never deletes, so the object can live on the stack and its count can still be read after
// the last release. The count starts at 1 for the test's own reference.
class CountedUnknown : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  ULONG refs = 1;
};

TEST(Variant, CopyIsDeepAndCountsReferences) {
  CountedUnknown object;
  VARIANT a, b;
  VariantInit(&a);
  VariantInit(&b);
  V_VT(&a) = VT_UNKNOWN;
  V_UNKNOWN(&a) = &object;
  // Pays for the pointer stored in `a`: the count goes from 1 to 2, and the copy into `b` makes it
  // 3.
  object.AddRef();
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  EXPECT_EQ(object.refs, 3u);
  // Unknown to dispatch goes through QueryInterface.
  ASSERT_EQ(VariantChangeType(&b, &b, 0, VT_DISPATCH), S_OK);
  EXPECT_EQ(V_VT(&b), VT_DISPATCH);
  // QueryInterface adds a reference and the replaced IUnknown pointer gives one back, so the total
  // is unchanged.
  EXPECT_EQ(object.refs, 3u);
  VariantClear(&b);
  VariantClear(&a);
  EXPECT_EQ(object.refs, 1u);

  V_VT(&a) = VT_BSTR;
  V_BSTR(&a) = SysAllocString(L"text");
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  // Distinct pointers mean that each variant owns its own string, so clearing both does not free
  // one block twice.
  EXPECT_NE(V_BSTR(&b), V_BSTR(&a));
  EXPECT_STREQ(V_BSTR(&b), L"text");
  VariantClear(&a);
  VariantClear(&b);
}

}  // namespace
