// A small serializable class for the XML framework's tests, and a fixture that makes it
// creatable by class identifier and registers its XML type.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ClassFactory.h"
#include "framework/Unknown.h"
#include "obcore/obcore.h"
#include "xml/xml.h"
#include "xml/xmlobjects.h"
#include "xml/xmltext.h"

VX_DEFINE_GUID(CLSID_XmlSample, 0x6E1C7A10, 0x2B3D, 0x4C5E, 0x8F, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6);
VX_DEFINE_GUID(CLSID_XmlNotSerializable, 0x6E1C7A11, 0x2B3D, 0x4C5E, 0x8F, 0x90, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6);

// Writes every kind of element the serializers use; reading fails on the first missing one.
class XmlSample : public KOVA::Unknown, public IXMLSerialize {
 public:
  explicit XmlSample(IUnknown* outer) : KOVA::Unknown(outer) {}
  ~XmlSample() override {
    if (child) child->Release();
  }
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    HRESULT hr = KOVA::vxQueryInterfaces<IXMLSerialize>(this, iid, out);
    return hr == S_OK ? hr : KOVA::Unknown::InternalQueryInterface(iid, out);
  }

  HRESULT Serialize(IXMLSerializeData* data) override {
    if (!data) return E_POINTER;
    data->SetTypeName(BString(L"Sample").Get());
    data->SetTypeNamespace(KOVA::c_bstr_xml_ns_kova);
    data->WriteStringElement(BString(L"Name").Get(), BString(name.c_str()).Get());
    data->WriteBooleanElement(BString(L"Flag").Get(), flag);
    data->WriteIntegerElement(BString(L"Count").Get(), count);
    data->WriteIntegerElement(BString(L"ValueCount").Get(), static_cast<LONG>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
      data->WriteDoubleElement(BString((L"V" + std::to_wstring(i)).c_str()).Get(), values[i]);
    SAFEARRAY* array = nullptr;
    if (FAILED(KOVA::vxxml::SafeArrayFromBytes(bytes, &array))) return E_OUTOFMEMORY;
    HRESULT hr = data->WriteBinaryElement(KOVA::c_bstr_xml_element_Bytes, &array);
    SafeArrayDestroy(array);
    if (FAILED(hr)) return hr;
    VARIANT_BOOL noChild = VARIANT_FALSE;
    data->GetSerializeFlag(BString(L"NoChild").Get(), &noChild);
    if (child && !noChild) return data->WriteObjectElement(BString(L"Child").Get(), child);
    return S_OK;
  }

  HRESULT Deserialize(IXMLSerializeData* data) override {
    if (!data) return E_POINTER;
    LONG index = -1;
    HRESULT hr;
    BString text;
    data->FindElement(BString(L"Name").Get(), &index);
    if (FAILED(hr = data->ReadStringElement(index, text.Address()))) return hr;
    name = KOVA::vxxml::BstrText(text.Get());
    data->FindElement(BString(L"Flag").Get(), &index);
    if (FAILED(hr = data->ReadBooleanElement(index, &flag))) return hr;
    data->FindElement(BString(L"Count").Get(), &index);
    if (FAILED(hr = data->ReadIntegerElement(index, &count))) return hr;
    LONG n = 0;
    data->FindElement(BString(L"ValueCount").Get(), &index);
    if (FAILED(hr = data->ReadIntegerElement(index, &n))) return hr;
    if (n < 0 || n > 1000) return E_INVALIDARG;
    values.assign(static_cast<size_t>(n), 0.0);
    for (LONG i = 0; i < n; ++i) {
      data->FindElement(BString((L"V" + std::to_wstring(i)).c_str()).Get(), &index);
      if (FAILED(hr = data->ReadDoubleElement(index, &values[static_cast<size_t>(i)]))) return hr;
    }
    SAFEARRAY* array = nullptr;
    data->FindElement(KOVA::c_bstr_xml_element_Bytes, &index);
    if (FAILED(hr = data->ReadBinaryElement(index, &array))) return hr;
    hr = KOVA::vxxml::BytesFromSafeArray(array, bytes);
    SafeArrayDestroy(array);
    if (FAILED(hr)) return hr;
    if (data->FindElement(BString(L"Child").Get(), &index) == S_OK) {
      IUnknown* read = nullptr;
      if (FAILED(hr = data->ReadObjectElement(index, KOVA::c_bstr_xml_ns_kova, BString(L"Sample").Get(), &read)))
        return hr;
      if (child) child->Release();
      child = read;
    }
    return S_OK;
  }

  std::wstring name;
  VARIANT_BOOL flag = VARIANT_FALSE;
  LONG count = 0;
  std::vector<double> values;
  std::vector<BYTE> bytes;
  IUnknown* child = nullptr;  // an XmlSample or null
};

// Creatable, but has no XML form.
class XmlNotSerializable : public KOVA::Unknown {
 public:
  explicit XmlNotSerializable(IUnknown* outer) : KOVA::Unknown(outer) {}
  HRESULT QueryInterface(REFIID iid, void** out) { return Outer()->QueryInterface(iid, out); }
  ULONG AddRef() { return Outer()->AddRef(); }
  ULONG Release() { return Outer()->Release(); }
};

// The sample behind an object read back (borrowed: the caller keeps its reference).
inline XmlSample* AsSample(IUnknown* object) {
  IXMLSerialize* s = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IXMLSerialize, reinterpret_cast<void**>(&s)))) return nullptr;
  s->Release();
  return static_cast<XmlSample*>(s);
}

class XmlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = ObGetLocalClassSource();
    s_saved = m_saved;
    ObSetLocalClassSource(&Source);
    KOVA::VxXmlClearTypes();
    ASSERT_EQ(KOVA::VxXmlRegisterType(KOVA::c_xml_ns_kova, L"Sample", CLSID_XmlSample), S_OK);
    ASSERT_EQ(KOVA::VxXmlRegisterType(KOVA::c_xml_ns_kova, L"Plain", CLSID_XmlNotSerializable), S_OK);
  }
  void TearDown() override {
    KOVA::VxXmlClearTypes();
    ObSetLocalClassSource(m_saved);
  }

  template <class I>
  KOVA::ComPtr<I> Make(REFCLSID clsid) {
    KOVA::ComPtr<I> p;
    EXPECT_EQ(KOVA::VxXmlCreateObject(clsid, VX_IID_OF(I), p.VoidAddress()), S_OK);
    return p;
  }

  static XmlSample* NewSample() { return new XmlSample(nullptr); }

  // The description of the thread's error record, empty when there is none.
  static std::wstring ErrorText() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return L"";
    BSTR d = nullptr;
    info->GetDescription(&d);
    std::wstring text = KOVA::vxxml::BstrText(d);
    SysFreeString(d);
    info->Release();
    return text.empty() ? L"(empty)" : text;
  }

 private:
  template <class T>
  static HRESULT FactoryOf(REFIID iid, void** out) {
    auto* factory = new KOVA::ClassFactory<T>();
    HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
  }
  static HRESULT Source(REFCLSID clsid, REFIID iid, void** out) {
    if (IsEqualCLSID(clsid, CLSID_XmlSample)) return FactoryOf<XmlSample>(iid, out);
    if (IsEqualCLSID(clsid, CLSID_XmlNotSerializable)) return FactoryOf<XmlNotSerializable>(iid, out);
    return s_saved ? s_saved(clsid, iid, out) : CLASS_E_CLASSNOTAVAILABLE;
  }
  ObClassSourceProc m_saved = nullptr;
  static inline ObClassSourceProc s_saved = nullptr;
};
