// The one UTF-8 codec of the library and its platform: wide text (UTF-32) to UTF-8 and back,
// strict (no overlong forms, no surrogates, nothing above 0x10FFFF, no cut sequences).
// Header-only on purpose: the platform's exported API is C, and these few lines of arithmetic
// need std::string at their edges, so every layer compiles the same inline code instead of the
// platform exporting C++ types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// A code point that UTF-8 and UTF-32 may carry: at most 0x10FFFF and no surrogate.
constexpr bool IsUnicodeScalar(uint32_t c) noexcept { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Writes the 1 to 4 bytes of a scalar and answers how many.
constexpr size_t EncodeUtf8(uint32_t scalar, char out[4]) noexcept {
  if (scalar < 0x80) {
    out[0] = static_cast<char>(scalar);
    return 1;
  }
  if (scalar < 0x800) {
    out[0] = static_cast<char>(0xC0 | (scalar >> 6));
    out[1] = static_cast<char>(0x80 | (scalar & 0x3F));
    return 2;
  }
  if (scalar < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (scalar >> 12));
    out[1] = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (scalar & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (scalar >> 18));
  out[1] = static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (scalar & 0x3F));
  return 4;
}

// Decodes the sequence at the start of `text`: its length in bytes, or 0 (scalar untouched)
// when it is no well-formed sequence or is cut short. A 0 byte is the scalar 0.
constexpr size_t DecodeUtf8(std::string_view text, uint32_t& scalar) noexcept {
  if (text.empty()) return 0;
  auto lead = static_cast<unsigned char>(text[0]);
  size_t length;
  uint32_t c, minimum;
  if (lead < 0x80) {
    scalar = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    auto b = static_cast<unsigned char>(text[k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < minimum || !IsUnicodeScalar(c)) return 0;
  scalar = c;
  return length;
}

// Appends the UTF-8 of `length` wide units; false, with `out` as it was, when one is no scalar.
// Runs of ASCII, all of most texts a document holds, are written without the encoder.
inline bool AppendUtf8(const wchar_t* text, size_t length, std::string& out) {
  const size_t start = out.size();
  out.resize(start + length);
  size_t at = start;
  for (size_t i = 0; i < length; ++i) {
    auto c = static_cast<uint32_t>(text[i]);
    if (c < 0x80) {
      out[at++] = static_cast<char>(c);
      continue;
    }
    if (!IsUnicodeScalar(c)) {
      out.resize(start);
      return false;
    }
    char bytes[4];
    const size_t n = EncodeUtf8(c, bytes);
    // Room for the longer sequence and for every unit still to come.
    if (out.size() < at + n + (length - i - 1)) out.resize(at + n + (length - i - 1));
    for (size_t k = 0; k < n; ++k) out[at++] = bytes[k];
  }
  out.resize(at);
  return true;
}

// Decodes UTF-8 bytes into `to`, which has room for a unit a byte (a unit a scalar, which is
// one a byte that does not continue a sequence); the units written, or npos for bytes that are
// not UTF-8.
inline size_t DecodeWide(std::string_view text, wchar_t* to) {
  wchar_t* const first = to;
  size_t i = 0;
  while (i < text.size()) {
    // Sixteen bytes at a time while they are ASCII: fixed-length loops the compiler widens.
    constexpr size_t c_block = 16;
    while (text.size() - i >= c_block) {
      unsigned char any = 0;
      for (size_t k = 0; k < c_block; ++k) any |= static_cast<unsigned char>(text[i + k]);
      if (any & 0x80) break;
      for (size_t k = 0; k < c_block; ++k) to[k] = static_cast<wchar_t>(static_cast<unsigned char>(text[i + k]));
      to += c_block;
      i += c_block;
    }
    if (i == text.size()) break;
    uint32_t c = 0;
    const size_t n = DecodeUtf8(text.substr(i), c);
    if (!n) return std::string_view::npos;
    *to++ = static_cast<wchar_t>(c);
    i += n;
  }
  return static_cast<size_t>(to - first);
}

// Appends the wide text of UTF-8 bytes; false, with `out` as it was, for bytes that are not UTF-8.
inline bool AppendWide(std::string_view text, std::wstring& out) {
  const size_t start = out.size();
  out.resize(start + text.size());  // a unit a byte at most
  const size_t units = DecodeWide(text, out.data() + start);
  out.resize(units == std::string_view::npos ? start : start + units);
  return units != std::string_view::npos;
}

// The wide text of UTF-8 bytes, replacing `out`; false for bytes that are not UTF-8.
inline bool Utf8ToWide(std::string_view text, std::wstring& out) {
  out.clear();
  return AppendWide(text, out);
}

}  // namespace vx
