// Task memory, BSTR allocation and UTF-8 conversion. Every BSTR and task-memory block is
// allocated and freed here, so the library and its clients share one allocator.
#include <cstdlib>
#include <cstring>

#include "internal.h"

extern "C" __attribute__((weak)) bool VxPlatformAllocationFails(size_t bytes);

namespace vxp {

namespace {
// An undefined weak function has a null address, so it must be tested before the call.
bool HookFails(size_t bytes) { return VxPlatformAllocationFails && VxPlatformAllocationFails(bytes); }
}  // namespace

void* Allocate(size_t bytes) { return HookFails(bytes) ? nullptr : std::malloc(bytes); }
void* AllocateZeroed(size_t count, size_t size) { return HookFails(count * size) ? nullptr : std::calloc(count, size); }
// When the hook refuses, the old block stays valid and still belongs to the caller, just as when
// realloc fails.
void* Reallocate(void* block, size_t bytes) { return HookFails(bytes) ? nullptr : std::realloc(block, bytes); }

}  // namespace vxp

namespace {

// Largest BSTR payload: the 32-bit prefix holds the byte count; keep well inside 2 GiB.
constexpr uint64_t kMaxBstrBytes = 0x7FFFFF00u;

// Lays out a 4-byte length, the payload and a zero wide character, and returns the payload's
// address. With a 4-byte wchar_t, "ab" takes 4 + 8 + 4 = 16 bytes and its prefix holds 8.
BSTR AllocBytes(const void* bytes, uint64_t byteCount) {
  // The count is 64 bits wide so that a 32-bit length times the character size cannot wrap before
  // this check.
  if (byteCount > kMaxBstrBytes) return nullptr;
  // prefix + payload + a full wide terminator (also closes an odd byte count)
  auto* block = static_cast<unsigned char*>(vxp::Allocate(4 + byteCount + sizeof(wchar_t)));
  if (!block) return nullptr;
  uint32_t prefix = static_cast<uint32_t>(byteCount);
  std::memcpy(block, &prefix, 4);
  // Null bytes with a non-zero count give a zeroed payload, which lets a caller allocate first and
  // fill in later.
  if (bytes && byteCount) std::memcpy(block + 4, bytes, byteCount);
  else if (byteCount) std::memset(block + 4, 0, byteCount);
  std::memset(block + 4 + byteCount, 0, sizeof(wchar_t));
  return reinterpret_cast<BSTR>(block + 4);
}

// The address to pass to free, valid only for a non-null pointer that AllocBytes returned.
unsigned char* BlockOf(BSTR text) { return reinterpret_cast<unsigned char*>(text) - 4; }

}  // namespace

// Zero bytes become one, so null always means failure.
VXAPI LPVOID CoTaskMemAlloc(SIZE_T bytes) { return vxp::Allocate(bytes ? bytes : 1); }
// realloc with size 0 may free the block and return null; asking for one byte keeps a live block
// for the caller.
VXAPI LPVOID CoTaskMemRealloc(LPVOID memory, SIZE_T bytes) { return vxp::Reallocate(memory, bytes ? bytes : 1); }
VXAPI void CoTaskMemFree(LPVOID memory) { std::free(memory); }

VXAPI BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return AllocBytes(text, static_cast<uint64_t>(std::wcslen(text)) * sizeof(OLECHAR));
}

// Copies exactly `length` characters, embedded zeros included, where SysAllocString stops at the
// first zero.
VXAPI BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  return AllocBytes(text, static_cast<uint64_t>(length) * sizeof(OLECHAR));
}

VXAPI BSTR SysAllocStringByteLen(LPCSTR bytes, UINT byteCount) { return AllocBytes(bytes, byteCount); }

VXAPI INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length) {
  if (!target) return FALSE;
  // The new text may lie inside the old string: copy before freeing.
  BSTR fresh = SysAllocStringLen(text, length);
  // On failure the target keeps its old string.
  if (!fresh) return FALSE;
  SysFreeString(*target);
  *target = fresh;
  return TRUE;
}

VXAPI INT SysReAllocString(BSTR* target, const OLECHAR* text) {
  if (!target) return FALSE;
  BSTR fresh = SysAllocString(text);
  // Null text is a valid request that leaves the target null; only null from non-null text is a
  // failure.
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

// Rounds down when the byte count is not a whole number of characters.
VXAPI UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

namespace vxp {

std::wstring Utf8ToWideLenient(std::string_view text) {
  std::wstring out;
  for (size_t i = 0; i < text.size();) {
    uint32_t c;
    size_t n = vx::DecodeUtf8(text.substr(i), c);
    if (!n) {
      out += L'\xFFFD';
      // Skips a single byte, so decoding picks up again at the next possible start and each bad
      // byte gives its own U+FFFD.
      ++i;
    } else {
      out += static_cast<wchar_t>(c);
      i += n;
    }
  }
  return out;
}

}  // namespace vxp

// With a null dest, counts the bytes needed without the terminator and ignores size. An invalid
// character answers -1, though earlier bytes may already be in dest.
VXAPI size_t Mwwcstombs(char* dest, const wchar_t* source, size_t size) {
  if (!source) return static_cast<size_t>(-1);
  size_t written = 0;
  for (const wchar_t* p = source; *p; ++p) {
    auto c = static_cast<uint32_t>(*p);
    if (!vx::IsUnicodeScalar(c)) return static_cast<size_t>(-1);
    char unit[4];
    size_t n = vx::EncodeUtf8(c, unit);
    if (dest) {
      if (written + n > size) break;  // never split a sequence
      std::memcpy(dest + written, unit, n);
    }
    written += n;
  }
  // Text that fills the buffer exactly gets no terminator: "abc" with size 3 answers 3.
  if (dest && written < size) dest[written] = '\0';
  return written;
}

VXAPI size_t Mwmbstowcs(wchar_t* dest, const char* source, size_t size) {
  if (!source) return static_cast<size_t>(-1);
  std::string_view text(source);
  size_t written = 0;
  for (size_t i = 0; i < text.size();) {
    // Checked before decoding, so bad bytes beyond a full buffer go unreported.
    if (dest && written >= size) break;
    uint32_t c;
    size_t n = vx::DecodeUtf8(text.substr(i), c);
    if (!n) return static_cast<size_t>(-1);
    if (dest) dest[written] = static_cast<wchar_t>(c);
    ++written;
    i += n;
  }
  if (dest && written < size) dest[written] = L'\0';
  return written;
}
