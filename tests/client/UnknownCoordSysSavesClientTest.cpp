// The stored precision of an unknown coordinate system as a client saves it again and again:
// through a stream of every document version and through the XML of every namespace, what a
// load or a read gives saves the very bytes it came from.
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace {

const wchar_t* const c_namespaces[] = {L"http://www.vexa-geometry.org/schemas/vexa/9.0",
                                       L"http://www.vexa-geometry.org/schemas/vexa/9.2",
                                       L"http://www.vexa-geometry.org/schemas/vexa/9.3"};

class UnknownCoordSysSaves : public VexaClient {
 protected:
  // What the object saves into a stream of the document version (-1: the current one).
  std::vector<uint8_t> Save(IUnknown* object, LONG version) {
    ComPtr<IStream> stream;
    EXPECT_EQ(VxCreateMemoryStream(nullptr, 0, stream.Address()), S_OK);
    if (version >= 0) As<IVxDocumentVersion>(stream.Get())->SetDocumentVersion(version);
    EXPECT_EQ(As<IPersistStream>(object)->Save(stream.Get(), TRUE), S_OK);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &got)) && got) bytes.insert(bytes.end(), chunk, chunk + got);
    return bytes;
  }
  ComPtr<IUnknown> Load(const std::vector<uint8_t>& bytes, LONG version) {
    ComPtr<IStream> stream;
    EXPECT_EQ(VxCreateMemoryStream(bytes.data(), static_cast<ULONG>(bytes.size()), stream.Address()), S_OK);
    if (version >= 0) As<IVxDocumentVersion>(stream.Get())->SetDocumentVersion(version);
    ComPtr<IPersistStream> object = New<IPersistStream>(CLSID_UnknownCoordinateSystem);
    EXPECT_EQ(object->Load(stream.Get()), S_OK);
    return As<IUnknown>(object.Get());
  }
  std::wstring Write(IUnknown* object, const wchar_t* ns) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    ComPtr<IPropertySet> properties = CoNew<IPropertySet>(CLSID_PropertySet);
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(ns);
    BSTR property = SysAllocString(L"DocumentNamespace");
    EXPECT_EQ(properties->SetProperty(property, &v), S_OK);
    VariantClear(&v);
    SysFreeString(property);
    BSTR name = SysAllocString(L"Doc"), text = nullptr;
    EXPECT_EQ(serializer->WriteDocument(properties.Get(), name, nullptr, object, &text), S_OK);
    std::wstring out = text ? text : L"";
    SysFreeString(name);
    SysFreeString(text);
    return out;
  }
  ComPtr<IUnknown> Read(const std::wstring& text) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR document = SysAllocString(text.c_str());
    ComPtr<IUnknown> object;
    EXPECT_EQ(serializer->ReadDocument(document, nullptr, object.Address()), S_OK) << text.c_str();
    SysFreeString(document);
    return object;
  }

  // Save, load, save: the same bytes in every document version; write, read, write: the same
  // document in every namespace.
  void ExpectFixedPoints(IUnknown* object, const std::string& what) {
    for (LONG version : {0, 1, 2, -1}) {
      const std::vector<uint8_t> first = Save(object, version);
      ComPtr<IUnknown> back = Load(first, version);
      ASSERT_TRUE(back) << what;
      EXPECT_EQ(Save(back.Get(), version), first) << what << ", document version " << version;
    }
    for (const wchar_t* ns : c_namespaces) {
      const std::wstring first = Write(object, ns);
      ComPtr<IUnknown> back = Read(first);
      ASSERT_TRUE(back) << what;
      EXPECT_EQ(Write(back.Get(), ns), first) << what << ", namespace 9." << static_cast<char>(ns[std::wcslen(ns) - 1]);
    }
  }
};

// Systems set through the interfaces: a 64-bit grid (which the old stream layout cannot carry),
// a 32-bit one, grids with Z and M, tolerances set and left alone.
TEST_F(UnknownCoordSysSaves, SystemsSetInMemorySaveTheSameTwice) {
  struct Case {
    const char* what;
    std::function<void(ISpatialReference*)> set;
  } cases[] = {
      {"new", [](ISpatialReference*) {}},
      {"64-bit grid with Z and M",
       [](ISpatialReference* s) {
         As<IControlPrecision2>(s)->put_IsHighPrecision(VARIANT_TRUE);
         s->SetDomain(-1000, 1000, -500, 500);
         s->SetZDomain(-10, 10);
         s->SetMDomain(0, 100);
       }},
      {"32-bit grid with Z and M",
       [](ISpatialReference* s) {
         As<IControlPrecision2>(s)->put_IsHighPrecision(VARIANT_FALSE);
         s->SetDomain(-1000, 1000, -500, 500);
         s->SetZDomain(-10, 10);
         s->SetMFalseOriginAndUnits(-5, 1000);
       }},
      {"64-bit grid, tolerance set",
       [](ISpatialReference* s) {
         As<IControlPrecision2>(s)->put_IsHighPrecision(VARIANT_TRUE);
         s->SetFalseOriginAndUnits(-4e6, -3e6, 1e4);
         As<ISpatialReferenceTolerance>(s)->put_XYTolerance(0.05);
       }},
      {"32-bit grid by resolution",
       [](ISpatialReference* s) {
         As<IControlPrecision2>(s)->put_IsHighPrecision(VARIANT_FALSE);
         As<ISpatialReferenceResolution>(s)->put_XYResolution(VARIANT_TRUE, 0.001);
       }},
  };
  for (const Case& c : cases) {
    ComPtr<ISpatialReference> system = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
    c.set(system.Get());
    ExpectFixedPoints(system.Get(), c.what);
  }
}

// Systems read from documents another writer may have written: tolerances that are zero,
// negative or NaN, grids without tolerances, tolerances without grids.
TEST_F(UnknownCoordSysSaves, SystemsReadFromXmlSaveTheSameTwice) {
  const std::wstring head =
      L"<Doc xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
      L"xmlns:v='http://www.vexa-geometry.org/schemas/vexa/9.3' xsi:type='v:UnknownCoordinateSystem'>";
  const std::wstring grid = L"<XOrigin>-1000</XOrigin><YOrigin>-1000</YOrigin><XYScale>1000</XYScale>";
  const std::wstring zm = L"<ZOrigin>-100</ZOrigin><ZScale>1000</ZScale><MOrigin>-100</MOrigin><MScale>1000</MScale>";
  const struct {
    const char* what;
    std::wstring body;
  } cases[] = {
      {"grid, no tolerances", grid + zm},
      {"grid, zero tolerances", grid + zm + L"<XYTolerance>0</XYTolerance><ZTolerance>0</ZTolerance><MTolerance>0</MTolerance>"},
      {"grid, negative tolerance", grid + L"<XYTolerance>-1</XYTolerance>"},
      {"grid, NaN tolerances", grid + zm + L"<XYTolerance>NaN</XYTolerance><ZTolerance>NaN</ZTolerance><MTolerance>NaN</MTolerance>"},
      {"64-bit grid, NaN tolerance", grid + L"<XYTolerance>NaN</XYTolerance><HighPrecision>true</HighPrecision>"},
      {"64-bit grid, zero tolerance", grid + zm + L"<XYTolerance>0</XYTolerance><HighPrecision>true</HighPrecision>"},
      {"32-bit grid", grid + zm + L"<HighPrecision>false</HighPrecision>"},
      {"tolerances, no grid", L"<XYTolerance>0.5</XYTolerance><ZTolerance>0</ZTolerance><MTolerance>NaN</MTolerance>"},
  };
  for (const auto& c : cases) {
    ComPtr<IUnknown> system = Read(head + c.body + L"</Doc>");
    ASSERT_TRUE(system) << c.what;
    ExpectFixedPoints(system.Get(), c.what);
  }
}

}  // namespace
