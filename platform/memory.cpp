// Task memory, BSTR allocation and UTF-8 conversion. Every BSTR and task-memory block is
// allocated and freed here, so the library and its clients share one allocator.
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace {

// Largest BSTR payload: the 32-bit prefix holds the byte count; keep well inside 2 GiB.
constexpr uint64_t kMaxBstrBytes = 0x7FFFFF00u;

BSTR AllocBytes(const void* bytes, uint64_t byteCount) {
  if (byteCount > kMaxBstrBytes) return nullptr;
  // prefix + payload + a full wide terminator (also closes an odd byte count)
  auto* block = static_cast<unsigned char*>(std::malloc(4 + byteCount + sizeof(wchar_t)));
  if (!block) return nullptr;
  uint32_t prefix = static_cast<uint32_t>(byteCount);
  std::memcpy(block, &prefix, 4);
  if (bytes && byteCount) std::memcpy(block + 4, bytes, byteCount);
  else if (byteCount) std::memset(block + 4, 0, byteCount);
  std::memset(block + 4 + byteCount, 0, sizeof(wchar_t));
  return reinterpret_cast<BSTR>(block + 4);
}

unsigned char* BlockOf(BSTR text) { return reinterpret_cast<unsigned char*>(text) - 4; }

}  // namespace

VXAPI LPVOID CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes ? bytes : 1); }
VXAPI LPVOID CoTaskMemRealloc(LPVOID memory, SIZE_T bytes) { return std::realloc(memory, bytes ? bytes : 1); }
VXAPI void CoTaskMemFree(LPVOID memory) { std::free(memory); }

VXAPI BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return AllocBytes(text, static_cast<uint64_t>(std::wcslen(text)) * sizeof(OLECHAR));
}

VXAPI BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  return AllocBytes(text, static_cast<uint64_t>(length) * sizeof(OLECHAR));
}

VXAPI BSTR SysAllocStringByteLen(LPCSTR bytes, UINT byteCount) { return AllocBytes(bytes, byteCount); }

VXAPI INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length) {
  if (!target) return FALSE;
  // The new text may lie inside the old string: copy before freeing.
  BSTR fresh = SysAllocStringLen(text, length);
  if (!fresh) return FALSE;
  SysFreeString(*target);
  *target = fresh;
  return TRUE;
}

VXAPI INT SysReAllocString(BSTR* target, const OLECHAR* text) {
  if (!target) return FALSE;
  BSTR fresh = SysAllocString(text);
  if (!fresh && text) return FALSE;
  SysFreeString(*target);
  *target = fresh;
  return TRUE;
}

VXAPI void SysFreeString(BSTR text) {
  if (text) std::free(BlockOf(text));
}

VXAPI UINT SysStringByteLen(BSTR text) {
  if (!text) return 0;
  uint32_t prefix;
  std::memcpy(&prefix, BlockOf(text), 4);
  return prefix;
}

VXAPI UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

namespace vxp {

namespace {
bool ValidScalar(uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void AppendUtf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one sequence at text[i]; answers its length, 0 when invalid.
size_t DecodeUtf8(std::string_view text, size_t i, uint32_t& c) {
  auto b0 = static_cast<unsigned char>(text[i]);
  size_t n;
  uint32_t min;
  if (b0 < 0x80) {
    c = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    n = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() - i < n) return 0;
  for (size_t k = 1; k < n; ++k) {
    auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || !ValidScalar(c)) return 0;
  return n;
}
}  // namespace

bool WideToUtf8(const wchar_t* text, size_t length, std::string& out) {
  out.clear();
  for (size_t i = 0; i < length; ++i) {
    auto c = static_cast<uint32_t>(text[i]);
    if (!ValidScalar(c)) return false;
    AppendUtf8(c, out);
  }
  return true;
}

bool Utf8ToWide(std::string_view text, std::wstring& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    uint32_t c;
    size_t n = DecodeUtf8(text, i, c);
    if (!n) return false;
    out += static_cast<wchar_t>(c);
    i += n;
  }
  return true;
}

std::wstring Utf8ToWideLenient(std::string_view text) {
  std::wstring out;
  for (size_t i = 0; i < text.size();) {
    uint32_t c;
    size_t n = DecodeUtf8(text, i, c);
    if (!n) {
      out += L'\xFFFD';
      ++i;
    } else {
      out += static_cast<wchar_t>(c);
      i += n;
    }
  }
  return out;
}

}  // namespace vxp

VXAPI size_t Mwwcstombs(char* dest, const wchar_t* source, size_t size) {
  if (!source) return static_cast<size_t>(-1);
  size_t written = 0;
  std::string unit;
  for (const wchar_t* p = source; *p; ++p) {
    auto c = static_cast<uint32_t>(*p);
    if (!vxp::ValidScalar(c)) return static_cast<size_t>(-1);
    unit.clear();
    vxp::AppendUtf8(c, unit);
    if (dest) {
      if (written + unit.size() > size) break;  // never split a sequence
      std::memcpy(dest + written, unit.data(), unit.size());
    }
    written += unit.size();
  }
  if (dest && written < size) dest[written] = '\0';
  return written;
}

VXAPI size_t Mwmbstowcs(wchar_t* dest, const char* source, size_t size) {
  if (!source) return static_cast<size_t>(-1);
  std::string_view text(source);
  size_t written = 0;
  for (size_t i = 0; i < text.size();) {
    if (dest && written >= size) break;
    uint32_t c;
    size_t n = vxp::DecodeUtf8(text, i, c);
    if (!n) return static_cast<size_t>(-1);
    if (dest) dest[written] = static_cast<wchar_t>(c);
    ++written;
    i += n;
  }
  if (dest && written < size) dest[written] = L'\0';
  return written;
}
