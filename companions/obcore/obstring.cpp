#include "obcore/obstring.h"

#include <atomic>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <vector>

#include "obcore/obstream.h"
#include "vexa/platform/utf8.h"

struct String::Rep {
  std::atomic<uint32_t> refs;
  size_t length;
  // length + 1 units follow the header.
  wchar_t* Text() noexcept { return reinterpret_cast<wchar_t*>(this + 1); }

  static Rep* Make(const wchar_t* source, size_t length) {
    if (length >= (SIZE_MAX - sizeof(Rep)) / sizeof(wchar_t)) throw std::bad_alloc();
    void* memory = ::operator new(sizeof(Rep) + (length + 1) * sizeof(wchar_t));
    Rep* rep = new (memory) Rep;
    rep->refs.store(1, std::memory_order_relaxed);
    rep->length = length;
    if (length) std::memcpy(rep->Text(), source, length * sizeof(wchar_t));
    rep->Text()[length] = L'\0';
    return rep;
  }
  void AddRef() noexcept { refs.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept {
    if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      this->~Rep();
      ::operator delete(this);
    }
  }
};

namespace {

// Units read per step of String::Read: a huge claimed count over a short stream allocates
// only what actually arrived.
constexpr ULONG kReadChunkChars = 4096;
constexpr INT kLoadStringFirstChars = 4096;
constexpr INT kLoadStringMaxChars = 1 << 20;

}  // namespace

String::String(const char* utf8) : m_rep(nullptr) {
  if (!utf8 || !*utf8) return;
  size_t bytes = std::strlen(utf8);
  // UTF-8 never yields more wide units than bytes.
  std::vector<wchar_t> wide(bytes + 1);
  size_t n = Mwmbstowcs(wide.data(), utf8, wide.size());
  if (n == static_cast<size_t>(-1) || n > bytes) return;
  if (n) m_rep = Rep::Make(wide.data(), n);
}

String::String(const wchar_t* text) : m_rep(nullptr) {
  if (text && *text) m_rep = Rep::Make(text, std::wcslen(text));
}

String::String(const wchar_t* text, size_t length) : m_rep(nullptr) {
  if (text && length) m_rep = Rep::Make(text, length);
}

String::String(const String& other) noexcept : m_rep(other.m_rep) {
  if (m_rep) m_rep->AddRef();
}

String::~String() {
  if (m_rep) m_rep->Release();
}

void String::Adopt(Rep* rep) noexcept {
  if (m_rep) m_rep->Release();
  m_rep = rep;
}

String& String::operator=(const String& other) noexcept {
  if (other.m_rep) other.m_rep->AddRef();
  Adopt(other.m_rep);
  return *this;
}

String& String::operator=(String&& other) noexcept {
  if (this != &other) {
    Adopt(other.m_rep);
    other.m_rep = nullptr;
  }
  return *this;
}

String& String::operator=(const wchar_t* text) {
  // Build first: `text` may point into the buffer being replaced.
  Rep* rep = (text && *text) ? Rep::Make(text, std::wcslen(text)) : nullptr;
  Adopt(rep);
  return *this;
}

size_t String::Length() const noexcept { return m_rep ? m_rep->length : 0; }

const wchar_t* String::c_str() const noexcept { return m_rep ? m_rep->Text() : L""; }

bool String::operator==(const String& other) const noexcept {
  if (m_rep == other.m_rep) return true;
  size_t n = Length();
  return n == other.Length() && std::wmemcmp(c_str(), other.c_str(), n) == 0;
}

bool String::operator==(const wchar_t* text) const noexcept {
  if (!text) return IsEmpty();
  size_t n = Length();
  return std::wcslen(text) == n && std::wmemcmp(c_str(), text, n) == 0;
}

bool String::LoadStringW(UINT number, HMODULE module) {
  std::vector<wchar_t> buffer(kLoadStringFirstChars);
  INT n = 0;
  for (;;) {
    INT size = static_cast<INT>(buffer.size());
    n = ::LoadStringW(module, number, buffer.data(), size);
    if (n <= 0) {
      n = 0;
      break;
    }
    if (n > size - 1) n = size - 1;
    // A text that filled the buffer may have been cut: grow and ask again.
    if (n < size - 1 || size >= kLoadStringMaxChars) break;
    buffer.assign(static_cast<size_t>(size) * 2, L'\0');
  }
  Adopt(n ? Rep::Make(buffer.data(), static_cast<size_t>(n)) : nullptr);
  return n != 0;
}

BSTR String::MakeBSTR() const {
  size_t n = Length();
  if (n > UINT32_MAX / sizeof(wchar_t) - 1) return nullptr;
  return SysAllocStringLen(c_str(), static_cast<UINT>(n));
}

std::string String::ToUtf8() const {
  size_t n = Length();
  if (n == 0) return std::string();
  std::vector<char> bytes(n * 4 + 1);
  size_t written = Mwwcstombs(bytes.data(), c_str(), bytes.size());
  if (written == static_cast<size_t>(-1) || written > n * 4) return std::string();
  return std::string(bytes.data(), written);
}

HRESULT String::Write(IStream* stream) const {
  if (!stream) return E_POINTER;
  size_t n = Length();
  if (n > c_maxRecordChars) return E_INVALIDARG;
  ULONG count = static_cast<ULONG>(n);
  HRESULT hr = ObStreamWriteValue(stream, count);
  if (FAILED(hr) || count == 0) return hr;
  return ObStreamWrite(stream, c_str(), count * static_cast<ULONG>(sizeof(wchar_t)), nullptr);
}

HRESULT String::Read(IStream* stream) {
  if (!stream) return E_POINTER;
  ULONG count = 0;
  HRESULT hr = ObStreamReadValue(stream, count);
  if (FAILED(hr)) return hr;
  if (count > c_maxRecordChars) return STG_E_INVALIDHEADER;
  std::vector<wchar_t> text;
  wchar_t chunk[kReadChunkChars];
  for (ULONG got = 0; got < count;) {
    ULONG n = count - got < kReadChunkChars ? count - got : kReadChunkChars;
    hr = ObStreamRead(stream, chunk, n * static_cast<ULONG>(sizeof(wchar_t)), nullptr);
    if (FAILED(hr)) return hr;
    for (ULONG i = 0; i < n; ++i)
      if (!vx::IsUnicodeScalar(static_cast<uint32_t>(chunk[i]))) return STG_E_INVALIDHEADER;
    text.insert(text.end(), chunk, chunk + n);
    got += n;
  }
  Adopt(count ? Rep::Make(text.data(), text.size()) : nullptr);
  return S_OK;
}

// ---- BString ------------------------------------------------------------------------------

namespace {
BSTR CopyBSTR(BSTR source) { return source ? SysAllocStringLen(source, SysStringLen(source)) : nullptr; }
}  // namespace

BString::BString(const wchar_t* text) : m_bstr(text ? SysAllocString(text) : nullptr) {}

BString::BString(const String& text) : m_bstr(text.MakeBSTR()) {}

BString::BString(const BString& other) : m_bstr(CopyBSTR(other.m_bstr)) {}

BString::~BString() { SysFreeString(m_bstr); }

BString& BString::operator=(const BString& other) {
  if (this != &other) Attach(CopyBSTR(other.m_bstr));
  return *this;
}

BString& BString::operator=(BString&& other) noexcept {
  if (this != &other) {
    Attach(other.m_bstr);
    other.m_bstr = nullptr;
  }
  return *this;
}

BString& BString::operator=(const wchar_t* text) {
  // Copy first: `text` may be the BSTR held now.
  Attach(text ? SysAllocString(text) : nullptr);
  return *this;
}

BString& BString::operator=(const String& text) {
  Attach(text.MakeBSTR());
  return *this;
}

BSTR* BString::Address() noexcept {
  Attach(nullptr);
  return &m_bstr;
}

BSTR BString::Detach() noexcept {
  BSTR b = m_bstr;
  m_bstr = nullptr;
  return b;
}

void BString::Attach(BSTR text) noexcept {
  if (text == m_bstr) return;
  SysFreeString(m_bstr);
  m_bstr = text;
}

UINT BString::Length() const noexcept { return m_bstr ? SysStringLen(m_bstr) : 0; }
