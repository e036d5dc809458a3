// One counted reference to a COM interface, released when the holder goes: a failing
// assertion returns from the test and still leaves no object behind.
//
// A client holds only public headers, so this is its own small pointer, not the library's.
// Nothing converts to or from a raw pointer implicitly: Attach adopts a reference the caller
// owns, Get and Address hand the pointer to calls. Every ComPtr must be gone before the
// library is unloaded: a Release after dlclose jumps into unmapped code.
#pragma once

#include <cstddef>
#include <utility>

#include "vexa/platform/guid.h"
#include "vexa/platform/wintypes.h"

template <class T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}  // NOLINT: null converts like it does for pointers
  ComPtr(const ComPtr& other) noexcept : m_p(other.m_p) {
    if (m_p) m_p->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ~ComPtr() { Reset(); }

  // Through a copy, so assigning a pointer to itself or to what it owns stays counted right.
  ComPtr& operator=(const ComPtr& other) noexcept {
    ComPtr(other).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    ComPtr(std::move(other)).Swap(*this);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }

  // Takes over a reference the caller already owns: no AddRef.
  void Attach(T* p) noexcept {
    Reset();
    m_p = p;
  }
  // Hands the reference to the caller, who releases it.
  [[nodiscard]] T* Detach() noexcept { return std::exchange(m_p, nullptr); }
  // Null before the Release, so a destructor that reaches back here sees no stale pointer.
  void Reset() noexcept {
    if (T* p = std::exchange(m_p, nullptr)) p->Release();
  }
  void Swap(ComPtr& other) noexcept { std::swap(m_p, other.m_p); }

  T* Get() const noexcept { return m_p; }
  T* operator->() const noexcept { return m_p; }
  explicit operator bool() const noexcept { return m_p != nullptr; }

  // For an out parameter: releases what was held first, so reusing a holder never leaks.
  T** Address() noexcept {
    Reset();
    return &m_p;
  }
  // The same for QueryInterface, CreateInstance and DllGetClassObject.
  void** VoidAddress() noexcept { return reinterpret_cast<void**>(Address()); }

  // Another interface of the same object, by the identifier its type declares; null on failure.
  template <class U>
  HRESULT As(ComPtr<U>* out) const {
    return As(VX_IID_OF(U), out);
  }
  // The same under an explicit identifier, for an interface held through a base such as IUnknown.
  // Queried into a holder of its own first, so p.As(&p) asks before it lets go.
  template <class U>
  HRESULT As(REFIID iid, ComPtr<U>* out) const {
    if (!out) return E_POINTER;
    ComPtr<U> result;
    HRESULT hr = m_p ? m_p->QueryInterface(iid, result.VoidAddress()) : E_POINTER;
    if (FAILED(hr)) (void)result.Detach();  // a failed call hands out no reference to release
    *out = std::move(result);
    return hr;
  }

 private:
  T* m_p = nullptr;
};
