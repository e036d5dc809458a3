/*
 * Converts between values and their text form in both directions: floating-point numbers,
 * integers, booleans, BSTR strings and base64 bytes, plus copies between byte buffers and
 * SAFEARRAYs. The numeric and boolean parsers first pass their text through one trimming step that
 * yields plain ASCII, then write the result only once the whole text has been accepted. At the
 * end, a table ties VARIANT types to xsd type names and to these formatters and parsers, and the
 * VARIANT functions look up their conversion there. Nothing here keeps mutable state between
 * calls; failure is reported through a bool or an HRESULT.
 */
#include "xml/xmltext.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "framework/NumericConstants.h"

namespace KOVA {

namespace vxxml {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// No number or boolean needs more characters.
constexpr size_t c_maxValueChars = 400;

// The text without surrounding white space, as ASCII in `buffer` (a value's text is parsed per
// vertex: no allocation); false for an empty or longer text, or for any other character.
bool TrimmedAscii(const std::wstring& text, char (&buffer)[c_maxValueChars], std::string_view& out) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  // Checked before copying, so the loop below can never write past `buffer`. The limit applies to
  // the trimmed text, so surrounding white space doesn't count towards it.
  if (end - begin > c_maxValueChars) return false;
  size_t n = 0;
  for (size_t i = begin; i < end; ++i) {
    // The range check makes the narrowing cast lossless: without it a wide character could turn
    // into an unrelated digit or letter. An embedded null is refused too.
    if (text[i] <= 0 || text[i] >= 0x80) return false;
    buffer[n++] = static_cast<char>(text[i]);
  }
  // The view points into the caller's `buffer` and has no terminator, so it is valid only as long
  // as that array is.
  out = std::string_view(buffer, n);
  return n > 0;
}

// The special spellings are matched first and are case-sensitive; whatever is left must be a
// decimal number that from_chars consumes completely. `*value` is left alone on failure.
template <class F>
bool ParseFloating(const std::wstring& text, F* value) {
  char buffer[c_maxValueChars];
  std::string_view s;
  if (!TrimmedAscii(text, buffer, s)) return false;
  if (s == "NaN") {
    *value = static_cast<F>(NumericConstants::TheNaN);
    return true;
  }
  if (s == "INF" || s == "+INF" || s == "Infinity" || s == "+Infinity") {
    *value = std::numeric_limits<F>::infinity();
    return true;
  }
  if (s == "-INF" || s == "-Infinity") {
    *value = -std::numeric_limits<F>::infinity();
    return true;
  }
  const char* first = s.data();
  const char* last = s.data() + s.size();
  if (*first == '+') ++first;
  // from_chars reads "inf" and "nan" spellings of its own; only digits may follow here.
  if (first == last || !((*first >= '0' && *first <= '9') || *first == '.' || *first == '-')) return false;
  // The same guard for text after a minus sign: "-inf" in lower case stops here, while "-.5" goes
  // on to from_chars.
  if (*first == '-' && (first + 1 == last || !((first[1] >= '0' && first[1] <= '9') || first[1] == '.')))
    return false;
  F parsed{};
  auto result = std::from_chars(first, last, parsed, std::chars_format::general);
  // Comparing `ptr` with `last` refuses trailing characters, as in "1.5x". A number too large for
  // F, such as "1e999" for a double, sets `ec` and fails rather than becoming infinity.
  if (result.ec != std::errc() || result.ptr != last) return false;
  *value = parsed;
  return true;
}

// NaN and infinities are handled first because to_chars has its own spellings for them. For other
// values to_chars gives the shortest text that reads back to the same F, which is why float has
// its own instantiation: 0.1f gives "0.1", whereas widening it to double first would expose extra
// digits.
template <class F>
std::wstring FormatFloating(F value) {
  if (std::isnan(value)) return L"NaN";
  if (std::isinf(value)) return value > 0 ? L"INF" : L"-INF";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::wstring(buffer, result.ptr);
}

const char c_base64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Returns the 6-bit value of a base64 character, or -1 for any other. '=' also gives -1, so the
// decoder has to test for padding before calling this.
int Base64Value(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return c - L'A';
  if (c >= L'a' && c <= L'z') return c - L'a' + 26;
  if (c >= L'0' && c <= L'9') return c - L'0' + 52;
  if (c == L'+') return 62;
  if (c == L'/') return 63;
  return -1;
}

}  // namespace


// Takes the length from SysStringLen, so embedded nulls survive. A null BSTR reads as an empty
// string.
std::wstring BstrText(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// On success the caller owns `*out` and frees it with SysFreeString. The size check comes before
// the cast to UINT, which could otherwise cut the length short.
HRESULT MakeBstr(const std::wstring& text, BSTR* out) {
  if (text.size() > 0x3FFFFFFF) return E_OUTOFMEMORY;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

std::wstring FormatDouble(double value) { return FormatFloating(value); }

// Writes into the caller's buffer, which must hold c_doubleTextChars characters, and returns the
// length; no terminator is added. Unless `exponent` is Signed, the exponent loses its plus sign
// and leading zeros: "1e+20" becomes "1e20" and "1e-05" becomes "1e-5".
size_t FormatDouble(double value, Exponent exponent, char* out) {
  if (std::isnan(value)) {
    std::memcpy(out, "NaN", 3);
    return 3;
  }
  if (std::isinf(value)) {
    std::memcpy(out, value > 0 ? "INF" : "-INF", value > 0 ? 3 : 4);
    return value > 0 ? 3 : 4;
  }
  char* end = std::to_chars(out, out + c_doubleTextChars, value).ptr;
  if (exponent == Exponent::Signed) return static_cast<size_t>(end - out);
  char* e = static_cast<char*>(std::memchr(out, 'e', static_cast<size_t>(end - out)));
  if (!e) return static_cast<size_t>(end - out);
  // The exponent is compacted in place. `to` never gets ahead of `from`, so the forward copy
  // doesn't overwrite unread characters. A minus sign is kept by advancing both pointers, and the
  // zero-skipping loop stops at the last digit so the exponent can't end up empty.
  char* from = e + 1;
  char* to = e + 1;
  if (*from == '+') {
    ++from;
  } else if (*from == '-') {
    ++from;
    ++to;
  }
  while (from + 1 < end && *from == '0') ++from;
  while (from < end) *to++ = *from++;
  return static_cast<size_t>(to - out);
}

std::wstring FormatDouble(double value, Exponent exponent) {
  char buffer[c_doubleTextChars];
  const size_t n = FormatDouble(value, exponent, buffer);
  return std::wstring(buffer, buffer + n);
}
std::wstring FormatFloat(float value) { return FormatFloating(value); }
std::wstring FormatInteger(int64_t value) { return std::to_wstring(value); }

bool ParseDouble(const std::wstring& text, double* value) { return ParseFloating(text, value); }
bool ParseFloat(const std::wstring& text, float* value) { return ParseFloating(text, value); }

bool ParseInteger(const std::wstring& text, int64_t minimum, int64_t maximum, int64_t* value) {
  char buffer[c_maxValueChars];
  std::string_view s;
  if (!TrimmedAscii(text, buffer, s)) return false;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  if (*first == '+') ++first;
  if (first == last || (*first == '-' && first + 1 == last)) return false;
  int64_t parsed = 0;
  auto result = std::from_chars(first, last, parsed, 10);
  // Both bounds are inclusive. Text such as "12a" or "1.5" fails because from_chars stops before
  // `last`, and a number beyond int64_t fails through `ec`.
  if (result.ec != std::errc() || result.ptr != last || parsed < minimum || parsed > maximum) return false;
  *value = parsed;
  return true;
}

// Accepts exactly four case-sensitive spellings after trimming, so "TRUE" fails and leaves
// `*value` as it was.
bool ParseBoolean(const std::wstring& text, VARIANT_BOOL* value) {
  char buffer[c_maxValueChars];
  std::string_view s;
  if (!TrimmedAscii(text, buffer, s)) return false;
  if (s == "true" || s == "1") {
    *value = VARIANT_TRUE;
  } else if (s == "false" || s == "0") {
    *value = VARIANT_FALSE;
  } else {
    return false;
  }
  return true;
}

std::wstring Base64Encode(const BYTE* bytes, size_t count) {
  std::wstring out;
  // The exact output length, since each started group of three bytes gives four characters: 4
  // bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((count + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= count; i += 3) {
    // Three bytes form a 24-bit number that is cut into four 6-bit indexes, highest first. Bytes
    // 4D 61 6E give 19, 22, 5, 46, which is "TWFu".
    uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += static_cast<wchar_t>(c_base64[(v >> shift) & 0x3F]);
  }
  // One or two leftover bytes are filled up with zero bits and padded to four characters: 4D gives
  // "TQ==", and 4D 61 gives "TWE=".
  if (count - i == 1) {
    uint32_t v = uint32_t{bytes[i]} << 16;
    out += static_cast<wchar_t>(c_base64[(v >> 18) & 0x3F]);
    out += static_cast<wchar_t>(c_base64[(v >> 12) & 0x3F]);
    out += L"==";
  } else if (count - i == 2) {
    uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
    out += static_cast<wchar_t>(c_base64[(v >> 18) & 0x3F]);
    out += static_cast<wchar_t>(c_base64[(v >> 12) & 0x3F]);
    out += static_cast<wchar_t>(c_base64[(v >> 6) & 0x3F]);
    out += L'=';
  }
  return out;
}

// Decodes into a local vector and swaps it in at the end, so `out` is unchanged on failure. White
// space is skipped anywhere, and empty text succeeds with no bytes.
bool Base64Decode(const std::wstring& text, std::vector<BYTE>& out) {
  std::vector<BYTE> bytes;
  bytes.reserve(text.size() / 4 * 3);
  int group[4];
  int filled = 0;
  int padding = 0;
  for (wchar_t c : text) {
    if (IsSpace(c)) continue;
    if (c == L'=') {
      // Padding can only stand in the third or fourth place of a group, because one byte needs two
      // characters.
      if (filled < 2) return false;
      group[filled++] = 0;
      ++padding;
    } else {
      int v = Base64Value(c);
      if (v < 0 || padding) return false;  // nothing may follow padding
      group[filled++] = v;
    }
    if (filled == 4) {
      uint32_t v = (uint32_t(group[0]) << 18) | (uint32_t(group[1]) << 12) | (uint32_t(group[2]) << 6) |
                   uint32_t(group[3]);
      bytes.push_back(static_cast<BYTE>(v >> 16));
      if (padding < 2) bytes.push_back(static_cast<BYTE>(v >> 8));
      if (padding < 1) bytes.push_back(static_cast<BYTE>(v));
      // Padding ends the data; bits that padding drops must be zero.
      if (padding == 1 && (v & 0xFF)) return false;
      // "TQ==" gives 4D0000 and passes, but "TR==" gives 4D1000 and fails. This way a byte
      // sequence has only one accepted spelling, apart from white space.
      if (padding == 2 && (v & 0xFFFF)) return false;
      filled = 0;
      if (padding) padding = 3;  // marks the end: any later character fails
    }
  }
  // An incomplete last group is an error, so the padding can't be left out.
  if (filled != 0) return false;
  out.swap(bytes);
  return true;
}

// On success the array stays locked and `*data` points into it, so the caller must call
// SafeArrayUnaccessData when finished. On failure there is nothing to release. Only
// one-dimensional arrays with one-byte elements are accepted.
HRESULT AccessSafeArrayBytes(SAFEARRAY* array, const BYTE** data, size_t* count) {
  if (!array) return E_POINTER;
  if (SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1) return E_INVALIDARG;
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)))
    return E_INVALIDARG;
  // Computed in 64 bits because the difference of two LONG bounds can overflow. Bounds 0 to 4 give
  // 5, and an empty array, whose upper bound is one below its lower, gives 0.
  int64_t n = int64_t{upper} - int64_t{lower} + 1;
  if (n < 0 || static_cast<uint64_t>(n) > c_maxDocumentBytes) return E_INVALIDARG;
  void* bytes = nullptr;
  HRESULT hr = SafeArrayAccessData(array, &bytes);
  if (FAILED(hr)) return hr;
  *data = static_cast<const BYTE*>(bytes);
  *count = static_cast<size_t>(n);
  return S_OK;
}

HRESULT BytesFromSafeArray(SAFEARRAY* array, std::vector<BYTE>& out) {
  const BYTE* data = nullptr;
  size_t count = 0;
  HRESULT hr = AccessSafeArrayBytes(array, &data, &count);
  if (FAILED(hr)) return hr;
  try {
    out.assign(data, data + count);
  } catch (...) {
    SafeArrayUnaccessData(array);
    return E_OUTOFMEMORY;
  }
  SafeArrayUnaccessData(array);
  return S_OK;
}

// On success the caller owns the new array; on failure `*out` is null. `bytes` may be null when
// `count` is 0, since the copy is skipped then.
HRESULT SafeArrayFromBytes(const BYTE* bytes, size_t count, SAFEARRAY** out) {
  *out = nullptr;
  if (count > 0xFFFFFFFFu) return E_OUTOFMEMORY;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(count));
  if (!array) return E_OUTOFMEMORY;
  if (count > 0) {
    void* data = nullptr;
    HRESULT hr = SafeArrayAccessData(array, &data);
    if (FAILED(hr)) {
      SafeArrayDestroy(array);
      return hr;
    }
    std::memcpy(data, bytes, count);
    SafeArrayUnaccessData(array);
  }
  *out = array;
  return S_OK;
}

HRESULT SafeArrayFromBytes(const std::vector<BYTE>& bytes, SAFEARRAY** out) {
  return SafeArrayFromBytes(bytes.data(), bytes.size(), out);
}

namespace {

// The VARIANT types that have a text form, with their xsd type names. A string is made from
// its text as it is, so it has no parser.
struct ValueType {
  VARTYPE vt;
  const wchar_t* xsdType;
  std::wstring (*format)(const VARIANT& v);
  bool (*parse)(const std::wstring& text, VARIANT& v);
};

// Builds a row from captureless lambdas, which convert to plain function pointers. `field` is a
// VARIANT accessor such as V_I4, used both to read the value and to give the parser the address to
// write to.
#define VX_VALUE_TYPE(vt, name, field, format, parse)                      \
  {vt, name, [](const VARIANT& v) { return format(field(&v)); },           \
   [](const std::wstring& t, VARIANT& v) { return parse(t, &field(&v)); }}

const ValueType c_valueTypes[] = {
    {VT_BSTR, L"string", [](const VARIANT& v) { return BstrText(V_BSTR(&v)); }, nullptr},
    VX_VALUE_TYPE(VT_BOOL, L"boolean", V_BOOL, FormatBoolean, ParseBoolean),
    VX_VALUE_TYPE(VT_UI1, L"unsignedByte", V_UI1, FormatInteger, ParseWhole),
    VX_VALUE_TYPE(VT_I2, L"short", V_I2, FormatInteger, ParseWhole),
    VX_VALUE_TYPE(VT_I4, L"int", V_I4, FormatInteger, ParseWhole),
    VX_VALUE_TYPE(VT_R4, L"float", V_R4, FormatFloat, ParseFloat),
    VX_VALUE_TYPE(VT_R8, L"double", V_R8, FormatDouble, ParseDouble),
};

#undef VX_VALUE_TYPE

// Returns null for a type without a row, which includes VT_DATE and VT_EMPTY.
const ValueType* ValueTypeOf(VARTYPE vt) {
  for (const ValueType& t : c_valueTypes)
    if (t.vt == vt) return &t;
  return nullptr;
}

}  // namespace

// An empty VARIANT gives empty text and an empty type name. A date goes out under the name
// "double", so VariantFromText returns it as VT_R8, not VT_DATE.
HRESULT VariantToText(const VARIANT& value, std::wstring& text, std::wstring& xsdType) {
  if (V_VT(&value) == VT_EMPTY) {
    text.clear();
    xsdType.clear();
    return S_OK;
  }
  if (V_VT(&value) == VT_DATE) {  // a day number: written as a double, read back as one
    text = FormatDouble(V_DATE(&value));
    xsdType = L"double";
    return S_OK;
  }
  const ValueType* type = ValueTypeOf(V_VT(&value));
  if (!type) return E_INVALIDARG;
  text = type->format(value);
  xsdType = type->xsdType;
  return S_OK;
}

// A type name without a parser, be it "string", empty or unknown, produces a BSTR holding the text
// unchanged. `*value` must already be initialised because its old content is cleared, which
// happens only after the conversion has succeeded.
HRESULT VariantFromText(const std::wstring& text, const std::wstring& xsdType, VARIANT* value) {
  VARIANT result;
  VariantInit(&result);
  const ValueType* type = nullptr;
  for (const ValueType& t : c_valueTypes)
    if (t.parse && xsdType == t.xsdType) type = &t;
  if (type) {
    if (!type->parse(text, result)) return E_INVALIDARG;
    // The type tag is set only after parsing succeeds, as the parser fills in just the value
    // field.
    V_VT(&result) = type->vt;
  } else {
    BSTR b = nullptr;
    HRESULT hr = MakeBstr(text, &b);
    if (FAILED(hr)) return hr;
    V_VT(&result) = VT_BSTR;
    // `result` owns the string from here, and the plain struct copy below hands it to `*value`, so
    // it must not be cleared here.
    V_BSTR(&result) = b;
  }
  VariantClear(value);
  *value = result;
  return S_OK;
}

const wchar_t* XsdTypeReadAs(VARTYPE vt) {
  const ValueType* type = ValueTypeOf(vt);
  return type ? type->xsdType : nullptr;
}

}  // namespace vxxml

}  // namespace KOVA
