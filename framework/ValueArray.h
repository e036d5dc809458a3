// The arrays of plain values a client fills or reads: LONG (CLSID_LongArray) and double
// (CLSID_DoubleArray). Values are copied in and out; every index is checked.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

#include "framework/Unknown.h"
#include "vexa/arrays.h"
#include "vexa/clsid.h"

namespace KOVA {

template <class I, class T, const CLSID* Clsid, const wchar_t* Name>
class ValueArray : public Unknown, public I {
 public:
  explicit ValueArray(IUnknown* outer) : Unknown(outer) {}

  VX_DELEGATE_IUNKNOWN

  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    HRESULT hr = vxQueryInterfaces<I>(this, iid, out);
    return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
  }
  const wchar_t* GetClassNameW() override { return Name; }
  HRESULT GetCLSID(CLSID* out) override {
    if (!out) return E_POINTER;
    *out = *Clsid;
    return S_OK;
  }

  HRESULT get_Count(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(m_values.size());
    return S_OK;
  }
  HRESULT get_Element(LONG index, T* value) override {
    if (!value) return E_POINTER;
    if (!Inside(index)) return E_INVALIDARG;
    *value = m_values[static_cast<size_t>(index)];
    return S_OK;
  }
  HRESULT put_Element(LONG index, T value) override {
    if (!Inside(index)) return E_INVALIDARG;
    m_values[static_cast<size_t>(index)] = value;
    return S_OK;
  }
  HRESULT Remove(LONG index) override {
    if (!Inside(index)) return E_INVALIDARG;
    m_values.erase(m_values.begin() + index);
    return S_OK;
  }
  HRESULT RemoveAll() override {
    m_values.clear();
    return S_OK;
  }
  HRESULT Add(T value) override { return Insert(-1, value); }
  HRESULT Insert(LONG index, T value) override {
    const LONG count = static_cast<LONG>(m_values.size());
    if (index == -1) index = count;
    if (index < 0 || index > count) return E_INVALIDARG;
    // A LONG count bounds the array as the interface reports it.
    if (count == 0x7FFFFFFF) return E_OUTOFMEMORY;
    try {
      m_values.insert(m_values.begin() + index, value);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  // The values, for the library's own code holding this class.
  const std::vector<T>& Values() const { return m_values; }

 private:
  bool Inside(LONG index) const { return index >= 0 && static_cast<size_t>(index) < m_values.size(); }

  std::vector<T> m_values;
};

inline constexpr wchar_t c_class_LongArray[] = L"LongArray";
inline constexpr wchar_t c_class_DoubleArray[] = L"DoubleArray";

class LongArray : public ValueArray<ILongArray, LONG, &CLSID_LongArray, c_class_LongArray> {
 public:
  using ValueArray::ValueArray;
  const wchar_t* GetProgID() override { return L"\"kova.LongArray\""; }
};

class DoubleArray : public ValueArray<IDoubleArray, double, &CLSID_DoubleArray, c_class_DoubleArray> {
 public:
  using ValueArray::ValueArray;
  const wchar_t* GetProgID() override { return L"\"kova.DoubleArray\""; }
};

}  // namespace KOVA
