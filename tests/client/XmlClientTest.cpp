// The XML framework as a client meets it: created by class identifier from libVexa.so,
// used through its interfaces only. Needs the framework's classes in the library's class
// providers.
#include <cstring>
#include <string>

#include "ClientFixture.h"
#include "vexa/xml.h"

namespace {

class XmlClient : public VexaClient {};

TEST_F(XmlClient, WritesAndReadsADocument) {
  ComPtr<IXMLWriter> writer = CoNew<IXMLWriter>(CLSID_XMLWriter);
  ASSERT_NE(writer.Get(), nullptr);
  BSTR name = SysAllocString(L"pos");
  ASSERT_EQ(writer->StartElement(name, nullptr, nullptr, nullptr, 0), S_OK);
  ASSERT_EQ(writer->WriteDouble(0.1), S_OK);
  ASSERT_EQ(writer->EndElement(), S_OK);
  ComPtr<IXMLStream> out;
  ASSERT_EQ(writer.As(&out), S_OK);
  BSTR text = nullptr;
  ASSERT_EQ(out->SaveToString(&text), S_OK);
  EXPECT_STREQ(text, L"<pos>0.1</pos>");

  ComPtr<IXMLReader> reader = CoNew<IXMLReader>(CLSID_XMLReader);
  ASSERT_NE(reader.Get(), nullptr);
  ComPtr<IXMLStream> in;
  ASSERT_EQ(reader.As(&in), S_OK);
  ASSERT_EQ(in->LoadFromString(text), S_OK);
  double d = 0;
  EXPECT_EQ(reader->ReadDouble(&d), S_OK);
  EXPECT_EQ(d, 0.1);

  BSTR hostile = SysAllocString(L"<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>");
  EXPECT_EQ(in->LoadFromString(hostile), E_INVALIDARG);
  ComPtr<IErrorInfo> info;
  EXPECT_EQ(GetErrorInfo(0, info.Address()), S_OK);

  SysFreeString(hostile);
  SysFreeString(text);
  SysFreeString(name);
}

// A document is read where the caller's array holds it: every answer, success or refusal,
// leaves the array unlocked (destroyable) and unchanged; arrays of another shape are refused.
TEST_F(XmlClient, BytesAreReadInTheCallersArrayAndTheArrayIsLeftAsItWas) {
  ComPtr<IXMLReader> reader = CoNew<IXMLReader>(CLSID_XMLReader);
  ComPtr<IXMLStream> in;
  ASSERT_EQ(reader.As(&in), S_OK);
  auto bytes = [](const std::string& text) {
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(text.size()));
    void* data = nullptr;
    SafeArrayAccessData(a, &data);
    std::memcpy(data, text.data(), text.size());
    SafeArrayUnaccessData(a);
    return a;
  };
  const struct {
    std::string text;
    HRESULT expected;
  } cases[] = {{"<pos>2.5</pos>", S_OK}, {"<pos>2.5</po", E_INVALIDARG}, {"", E_INVALIDARG},
               {"<!DOCTYPE r><r/>", E_INVALIDARG}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SAFEARRAY* a = bytes(c.text);
    EXPECT_EQ(in->LoadFromBytes(a), c.expected);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a, &data), S_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(data), c.text.size()), c.text);
    SafeArrayUnaccessData(a);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);
  }
  // The document read survives its array.
  SAFEARRAY* a = bytes("<pos>7.25</pos>");
  ASSERT_EQ(in->LoadFromBytes(a), S_OK);
  ASSERT_EQ(SafeArrayDestroy(a), S_OK);
  double d = 0;
  EXPECT_EQ(reader->ReadDouble(&d), S_OK);
  EXPECT_EQ(d, 7.25);
  // Shapes other than one dimension of bytes, and no array.
  SAFEARRAYBOUND bounds[2] = {{4, 0}, {4, 0}};
  SAFEARRAY* square = SafeArrayCreate(VT_UI1, 2, bounds);
  EXPECT_EQ(in->LoadFromBytes(square), E_INVALIDARG);
  EXPECT_EQ(SafeArrayDestroy(square), S_OK);
  SAFEARRAY* wide = SafeArrayCreateVector(VT_I4, 0, 4);
  EXPECT_EQ(in->LoadFromBytes(wide), E_INVALIDARG);
  EXPECT_EQ(SafeArrayDestroy(wide), S_OK);
  EXPECT_EQ(in->LoadFromBytes(nullptr), E_POINTER);
}

TEST_F(XmlClient, EveryFrameworkClassIsCreatable) {
  const CLSID* classes[] = {&CLSID_XMLWriter,    &CLSID_XMLReader,     &CLSID_XMLSerializer, &CLSID_XMLAttributes,
                            &CLSID_XMLNamespaces, &CLSID_XMLTypeMapper, &CLSID_PropertySet,   &CLSID_XMLFlags};
  for (const CLSID* clsid : classes) {
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.VoidAddress()), S_OK)
        << GuidText(*clsid).c_str();
  }
}

}  // namespace
