// Text helpers of the XML framework: UTF-8 and wide text, XML names and characters, value
// texts (locale-independent; doubles in their shortest round-trip form) and base64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vexa/platform/utf8.h"
#include "vexa/platform/windows.h"

namespace vxxml {

// Longest name (element, attribute, prefix) in characters, and longest text in bytes of UTF-8.
inline constexpr size_t c_maxNameChars = 4096;
inline constexpr size_t c_maxTextBytes = size_t{16} << 20;
inline constexpr size_t c_maxDocumentBytes = size_t{64} << 20;
inline constexpr int c_maxDepth = 256;
inline constexpr size_t c_maxElements = size_t{1} << 20;
inline constexpr size_t c_maxAttributes = 1024;

// Characters XML 1.0 can carry.
inline bool IsXmlChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}
// False when the text holds a character XML cannot carry.
bool IsXmlText(const wchar_t* text, size_t length);
// A name without a colon that XML accepts (ASCII rules, and any non-ASCII letter).
bool IsNCName(const std::wstring& name);

// False for a unit that is no Unicode scalar (nothing appended then).
using vx::AppendUtf8;
// False for bytes that are not UTF-8 (out is then unspecified).
inline bool WideFromUtf8(const char* bytes, size_t length, std::wstring& out) {
  return vx::Utf8ToWide(std::string_view(bytes, length), out);
}

std::wstring BstrText(BSTR text);  // null is empty
// A new BSTR; E_OUTOFMEMORY (and null) when allocation fails.
HRESULT MakeBstr(const std::wstring& text, BSTR* out);

// Value texts. Parsers ignore leading and trailing XML white space and accept nothing else.
std::wstring FormatDouble(double value);  // "NaN", "INF", "-INF", or shortest round-trip text
std::wstring FormatFloat(float value);
std::wstring FormatInteger(int64_t value);
inline std::wstring FormatBoolean(VARIANT_BOOL value) { return value ? L"true" : L"false"; }
// NaN reads as the library's NaN; out-of-range texts fail.
bool ParseDouble(const std::wstring& text, double* value);
bool ParseFloat(const std::wstring& text, float* value);
bool ParseInteger(const std::wstring& text, int64_t minimum, int64_t maximum, int64_t* value);
bool ParseBoolean(const std::wstring& text, VARIANT_BOOL* value);

std::wstring Base64Encode(const BYTE* bytes, size_t count);
// Strict: white space between groups is allowed, padding must be right.
bool Base64Decode(const std::wstring& text, std::vector<BYTE>& out);

// A one-dimensional array of 1-byte elements into bytes: E_POINTER for null, E_INVALIDARG for
// any other shape.
HRESULT BytesFromSafeArray(SAFEARRAY* array, std::vector<BYTE>& out);
// A new VT_UI1 vector with lower bound 0.
HRESULT SafeArrayFromBytes(const std::vector<BYTE>& bytes, SAFEARRAY** out);

// VARIANT values and their xsd type names ("string", "boolean", "unsignedByte", "short",
// "int", "float", "double", "dateTime" for VT_DATE as a day number, "" for VT_EMPTY).
// E_INVALIDARG for a type without a text form.
HRESULT VariantToText(const VARIANT& value, std::wstring& text, std::wstring& xsdType);
// E_INVALIDARG for a text that is not of the type; an unknown xsd type reads as a string.
HRESULT VariantFromText(const std::wstring& text, const std::wstring& xsdType, VARIANT* value);

}  // namespace vxxml
