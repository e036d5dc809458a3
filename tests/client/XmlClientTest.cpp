// The XML framework as a client meets it: created by class identifier from libVexa.so,
// used through its interfaces only. Needs the framework's classes in the library's class
// providers.
#include "ClientFixture.h"
#include "vexa/xml.h"

namespace {

class XmlClient : public VexaClient {
 protected:
  template <class I>
  I* Create(REFCLSID clsid, REFIID iid) {
    I* p = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&p)), S_OK);
    return p;
  }
};

TEST_F(XmlClient, WritesAndReadsADocument) {
  IXMLWriter* writer = Create<IXMLWriter>(CLSID_XMLWriter, IID_IXMLWriter);
  ASSERT_NE(writer, nullptr);
  BSTR name = SysAllocString(L"pos");
  ASSERT_EQ(writer->StartElement(name, nullptr, nullptr, nullptr, 0), S_OK);
  ASSERT_EQ(writer->WriteDouble(0.1), S_OK);
  ASSERT_EQ(writer->EndElement(), S_OK);
  IXMLStream* out = nullptr;
  ASSERT_EQ(writer->QueryInterface(IID_IXMLStream, reinterpret_cast<void**>(&out)), S_OK);
  BSTR text = nullptr;
  ASSERT_EQ(out->SaveToString(&text), S_OK);
  EXPECT_STREQ(text, L"<pos>0.1</pos>");

  IXMLReader* reader = Create<IXMLReader>(CLSID_XMLReader, IID_IXMLReader);
  ASSERT_NE(reader, nullptr);
  IXMLStream* in = nullptr;
  ASSERT_EQ(reader->QueryInterface(IID_IXMLStream, reinterpret_cast<void**>(&in)), S_OK);
  ASSERT_EQ(in->LoadFromString(text), S_OK);
  double d = 0;
  EXPECT_EQ(reader->ReadDouble(&d), S_OK);
  EXPECT_EQ(d, 0.1);

  BSTR hostile = SysAllocString(L"<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>");
  EXPECT_EQ(in->LoadFromString(hostile), E_INVALIDARG);
  IErrorInfo* info = nullptr;
  EXPECT_EQ(GetErrorInfo(0, &info), S_OK);
  if (info) info->Release();

  SysFreeString(hostile);
  SysFreeString(text);
  SysFreeString(name);
  in->Release();
  reader->Release();
  out->Release();
  writer->Release();
}

TEST_F(XmlClient, EveryFrameworkClassIsCreatable) {
  const CLSID* classes[] = {&CLSID_XMLWriter,    &CLSID_XMLReader,     &CLSID_XMLSerializer, &CLSID_XMLAttributes,
                            &CLSID_XMLNamespaces, &CLSID_XMLTypeMapper, &CLSID_PropertySet,   &CLSID_XMLFlags};
  for (const CLSID* clsid : classes) {
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
              S_OK)
        << GuidText(*clsid).c_str();
    if (object) object->Release();
  }
}

}  // namespace
