// The XML framework as a client meets it: created by class identifier from libVexa.so,
// used through its interfaces only. Needs the framework's classes in the library's class
// providers.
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
