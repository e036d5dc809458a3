// Shared internals of the platform layer: the per-thread record, text conversion, the
// registry helpers other parts of the layer call and the IUnknown of the layer's own objects.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "vexa/platform/utf8.h"
#include "vexa/platform/windows.h"

namespace vxp {

// Everything a thread owns in the layer: TLS slot values, its error record, its last error.
struct ThreadRecord {
  std::vector<void*> tlsValues;
  std::vector<unsigned long long> tlsGenerations;  // slot generation each value was set in
  IErrorInfo* errorInfo = nullptr;
  DWORD lastError = 0;
};

// The calling thread's record; created on first use when `create`, else may be null.
ThreadRecord* CurrentThread(bool create);

// UTF-8 <-> UTF-32 over the one codec. Strict forms fail on invalid input; the lenient form
// maps bad bytes to U+FFFD.
inline bool WideToUtf8(const wchar_t* text, size_t length, std::string& out) {
  out.clear();
  return vx::AppendUtf8(text, length, out);
}
using vx::Utf8ToWide;
std::wstring Utf8ToWideLenient(std::string_view text);
inline bool WideToUtf8(const wchar_t* text, std::string& out) {
  return WideToUtf8(text, text ? std::char_traits<wchar_t>::length(text) : 0, out);
}

// Every block the layer hands out (BSTRs, task memory, SAFEARRAYs, heap blocks) comes from
// these, so that one test hook can fail any of them: a program that defines
// `extern "C" bool VxPlatformAllocationFails(size_t bytes)` is asked before each allocation and
// makes it fail by answering true. The hook is a weak reference, declared in no public header:
// the layer exports nothing for it, and in a program without it these are malloc, calloc and
// realloc.
void* Allocate(size_t bytes);
void* AllocateZeroed(size_t count, size_t size);
void* Reallocate(void* block, size_t bytes);

// Reads a REG_SZ value (the default value when name is null) under root\path.
bool RegReadString(HKEY root, const std::wstring& path, const wchar_t* name, std::wstring& out);

// IUnknown for an object of the layer that lives on the heap: one count, 1 at creation, and
// the object deletes itself at 0. `Derived::Lookup(riid)` answers the interface pointer for an
// identifier, or null. Deletion goes through `Derived`, whose destructor must be the most
// derived one (final or virtual).
template <class Derived, class... Interfaces>
class HeapObject : public Interfaces... {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = static_cast<Derived*>(this)->Lookup(riid);
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 protected:
  HeapObject() = default;
  ~HeapObject() = default;

 private:
  std::atomic<ULONG> refs_{1};
};
}  // namespace vxp
