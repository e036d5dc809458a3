// Value texts of the XML framework (locale-independent; doubles in their shortest round-trip
// form), base64, and the conversions of BSTR, VARIANT and SAFEARRAY values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "vexa/platform/utf8.h"
#include "vexa/platform/windows.h"
#include "xmlengine/xmlsyntax.h"

namespace KOVA {

namespace vxxml {

// The XML engine's syntax rules and limits, under the names this layer has always used.
using ::vxxml::AppendUtf8;
using ::vxxml::IsDeclarable;
using ::vxxml::IsNCName;
using ::vxxml::IsXmlText;
using ::vxxml::Utf8Length;
using ::vxxml::WideFromUtf8;
using ::vxxml::c_maxAttributes;
using ::vxxml::c_maxDepth;
using ::vxxml::c_maxDocumentAttributes;
using ::vxxml::c_maxDocumentBytes;
using ::vxxml::c_maxElements;
using ::vxxml::c_maxNameChars;
using ::vxxml::c_maxTextBytes;
using ::vxxml::c_nsXmlSchemaInstance;

std::wstring BstrText(BSTR text);  // null is empty
// A new BSTR; E_OUTOFMEMORY (and null) when allocation fails.
HRESULT MakeBstr(const std::wstring& text, BSTR* out);

// Value texts. Parsers ignore leading and trailing XML white space and accept nothing else.
std::wstring FormatDouble(double value);  // "NaN", "INF", "-INF", or shortest round-trip text
// How the exponent of a double's text is spelled: as std::to_chars writes it ("1e+20",
// "1e-07"), or unsigned when positive and without leading zeros ("1e20", "1e-7"), the form
// that GML position lists take. ParseDouble reads both.
enum class Exponent { Signed, Bare };
std::wstring FormatDouble(double value, Exponent exponent);
// The same text as ASCII into `out`, which holds at least c_doubleTextChars characters;
// answers the characters written (no terminator).
inline constexpr size_t c_doubleTextChars = 32;
size_t FormatDouble(double value, Exponent exponent, char* out);
std::wstring FormatFloat(float value);
std::wstring FormatInteger(int64_t value);
inline std::wstring FormatBoolean(VARIANT_BOOL value) { return value ? L"true" : L"false"; }
// NaN reads as the library's NaN; out-of-range texts fail.
bool ParseDouble(const std::wstring& text, double* value);
bool ParseFloat(const std::wstring& text, float* value);
bool ParseInteger(const std::wstring& text, int64_t minimum, int64_t maximum, int64_t* value);
bool ParseBoolean(const std::wstring& text, VARIANT_BOOL* value);
// An integer text within the range of T.
template <class T>
bool ParseWhole(const std::wstring& text, T* value) {
  int64_t n;
  if (!ParseInteger(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), &n)) return false;
  *value = static_cast<T>(n);
  return true;
}

std::wstring Base64Encode(const BYTE* bytes, size_t count);
// Strict: white space between groups is allowed, padding must be right.
bool Base64Decode(const std::wstring& text, std::vector<BYTE>& out);

// A one-dimensional array of 1-byte elements into bytes: E_POINTER for null, E_INVALIDARG for
// any other shape.
HRESULT BytesFromSafeArray(SAFEARRAY* array, std::vector<BYTE>& out);
// The same array's bytes in place: checked as above, then accessed (the caller unaccesses it
// after a success).
HRESULT AccessSafeArrayBytes(SAFEARRAY* array, const BYTE** data, size_t* count);
// A new VT_UI1 vector with lower bound 0.
HRESULT SafeArrayFromBytes(const BYTE* bytes, size_t count, SAFEARRAY** out);
HRESULT SafeArrayFromBytes(const std::vector<BYTE>& bytes, SAFEARRAY** out);

// VARIANT values and their xsd type names ("string", "boolean", "unsignedByte", "short",
// "int", "float", "double"; VT_DATE as its day number, typed "double"; "" for VT_EMPTY).
// E_INVALIDARG for a type without a text form.
HRESULT VariantToText(const VARIANT& value, std::wstring& text, std::wstring& xsdType);
// E_INVALIDARG for a text that is not of the type; an unknown xsd type reads as a string.
HRESULT VariantFromText(const std::wstring& text, const std::wstring& xsdType, VARIANT* value);
// The xsd type whose texts VariantFromText reads as `type`; null for a type no text reads as.
const wchar_t* XsdTypeReadAs(VARTYPE type);

}  // namespace vxxml

}  // namespace KOVA
