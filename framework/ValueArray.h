// The arrays of plain values a client fills or reads: LONG (CLSID_LongArray) and double
// (CLSID_DoubleArray). Values are copied in and out; every index is checked.
#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "framework/Unknown.h"
#include "vexa/arrays.h"
#include "vexa/clsid.h"
#include "vexa/xml.h"

namespace KOVA {

// Implements a COM array over one std::vector, with the interface, element type, class id and
// class name supplied as template arguments. Clients reach the vector through index-checked calls
// that report a bad index as E_INVALIDARG, and additions all pass through Insert. LongArray uses
// the template as it stands, while DoubleArray adds an XML form that writes from Values and
// replaces the whole content through Take.
template <class I, class T, const CLSID* Clsid, const wchar_t* Name>
class ValueArray : public Unknown, public I {
 public:
  explicit ValueArray(IUnknown* outer) : Unknown(outer) {}

  VX_DELEGATE_IUNKNOWN

  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    // The array's own interface is tried first; any other id falls through to the base class.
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
    // Later values move down one place: removing index 1 from {5, 6, 7} leaves 7 at index 1.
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
    // -1 means append, which is how Add gets here. With three values it becomes 3; an index of 3
    // also appends, while 4 and -2 are refused.
    if (index == -1) index = count;
    if (index < 0 || index > count) return E_INVALIDARG;
    // A LONG count bounds the array as the interface reports it.
    if (count == 0x7FFFFFFF) return E_OUTOFMEMORY;
    // Allocation failures become an HRESULT here, so no exception crosses the COM interface, and
    // the array keeps its old values.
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

 protected:
  // Replaces all values without checking the size, so the caller must keep it within a LONG, as
  // Deserialize does by taking its count from one.
  void Take(std::vector<T>&& values) { m_values = std::move(values); }

 private:
  // With three values 0 to 2 pass; an empty array accepts no index.
  bool Inside(LONG index) const { return index >= 0 && static_cast<size_t>(index) < m_values.size(); }

  std::vector<T> m_values;
};

// A template argument cannot point at a string literal, hence these named arrays.
inline constexpr wchar_t c_class_LongArray[] = L"LongArray";
inline constexpr wchar_t c_class_DoubleArray[] = L"DoubleArray";

class LongArray : public ValueArray<ILongArray, LONG, &CLSID_LongArray, c_class_LongArray> {
 public:
  using ValueArray::ValueArray;
  const wchar_t* GetProgID() override { return L"\"kova.LongArray\""; }
};

// Its XML type ("ArrayOfDouble", in the library namespace the writer gives an unqualified type)
// holds one "Double" element a value.
inline constexpr wchar_t c_xml_name_ArrayOfDouble[] = L"ArrayOfDouble";
inline constexpr wchar_t c_xml_name_DoubleElement[] = L"Double";

class DoubleArray : public ValueArray<IDoubleArray, double, &CLSID_DoubleArray, c_class_DoubleArray>,
                    public IXMLSerialize {
 public:
  using ValueArray::ValueArray;
  // Repeated here because IXMLSerialize brings its own IUnknown methods beside those inherited
  // through ValueArray.
  VX_DELEGATE_IUNKNOWN
  const wchar_t* GetProgID() override { return L"\"kova.DoubleArray\""; }
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    HRESULT hr = vxQueryInterfaces<IXMLSerialize>(this, iid, out);
    return hr == S_OK ? hr : ValueArray::InternalQueryInterface(iid, out);
  }

  HRESULT Serialize(IXMLSerializeData* data) override {
    if (!data) return E_POINTER;
    BSTR type = SysAllocString(c_xml_name_ArrayOfDouble), name = SysAllocString(c_xml_name_DoubleElement);
    // Either allocation may have failed; SysFreeString accepts null, so both paths share the
    // cleanup below.
    HRESULT hr = type && name ? data->SetTypeName(type) : E_OUTOFMEMORY;
    // The first failed write ends the loop and its code is returned; an empty array writes only
    // its type name.
    for (size_t i = 0; SUCCEEDED(hr) && i < Values().size(); ++i) hr = data->WriteDoubleElement(name, Values()[i]);
    SysFreeString(type);
    SysFreeString(name);
    return hr;
  }
  // All values are read before any is taken: a bad one leaves the array as it was.
  HRESULT Deserialize(IXMLSerializeData* data) override {
    if (!data) return E_POINTER;
    LONG count = 0;
    HRESULT hr = data->GetElementCount(&count);
    if (FAILED(hr)) return hr;
    // A negative count would turn into a huge size in the cast below. Zero is valid and empties
    // the array.
    if (count < 0) return E_UNEXPECTED;
    std::vector<double> values;
    try {
      values.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    for (LONG i = 0; i < count; ++i)
      if (FAILED(hr = data->ReadDoubleElement(i, &values[static_cast<size_t>(i)]))) return hr;
    Take(std::move(values));
    return S_OK;
  }
};

}  // namespace KOVA
