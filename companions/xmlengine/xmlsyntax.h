// What XML itself allows: limits of the reader, characters, names, and UTF-8 text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vexa/platform/utf8.h"

namespace vxxml {

// The namespace of xsi:type and xsi:nil.
inline constexpr wchar_t c_nsXmlSchemaInstance[] = L"http://www.w3.org/2001/XMLSchema-instance";

// Longest name (element, attribute, prefix) in characters, and longest text in bytes of UTF-8.
inline constexpr size_t c_maxNameChars = 4096;
inline constexpr size_t c_maxTextBytes = size_t{16} << 20;
inline constexpr size_t c_maxDocumentBytes = size_t{64} << 20;
inline constexpr int c_maxDepth = 256;
inline constexpr size_t c_maxElements = size_t{1} << 20;
inline constexpr size_t c_maxAttributes = 1024;  // on one element, namespace declarations included
inline constexpr size_t c_maxDocumentAttributes = size_t{1} << 20;
// The tree of a document read may hold at most this many bytes per byte of its text, plus the
// slack: a bound that every document within the counts above meets with room to spare.
inline constexpr size_t c_memoryPerByte = 64;
inline constexpr size_t c_memorySlack = size_t{1} << 20;

// Characters XML 1.0 can carry.
inline bool IsXmlChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}
// False when the text holds a character XML cannot carry.
bool IsXmlText(const wchar_t* text, size_t length);
// The bytes of the text in UTF-8 (each unit counted as the scalar it is).
inline size_t Utf8Length(const wchar_t* text, size_t length) {
  size_t bytes = 0;
  for (size_t i = 0; i < length; ++i) {
    const uint32_t c = static_cast<uint32_t>(text[i]);
    bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  }
  return bytes;
}
// A name without a colon that XML accepts (ASCII rules, and any non-ASCII letter).
bool IsNCName(std::wstring_view name);
// A namespace declaration a document may make: "xml" and "xmlns" are bound by XML itself, and
// only the default namespace (empty prefix) may be undeclared (empty URI).
bool IsDeclarable(const std::wstring& prefix, const std::wstring& uri);

// False for a unit that is no Unicode scalar (nothing appended then).
using vx::AppendUtf8;
// Appends the wide text of UTF-8 bytes; false for bytes that are not UTF-8 (out as it was).
using vx::AppendWide;
// False for bytes that are not UTF-8 (out is then unspecified).
inline bool WideFromUtf8(const char* bytes, size_t length, std::wstring& out) {
  return vx::Utf8ToWide(std::string_view(bytes, length), out);
}

}  // namespace vxxml
