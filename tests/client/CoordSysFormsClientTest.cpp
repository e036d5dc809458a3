// The text, stream and XML forms of both coordinate systems as a client meets them: systems
// made by code through the environment, written out, read into objects from the class factory
// and written again, byte for byte; refusals leave the object as it was.
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/srfactory.h"
#include "vexa/xml.h"

namespace {

// Each test walks c_systems, so every check runs once for a geographic and once for a projected
// system. ByCode makes a source system; Text, Saved and Xml write it out, and Import, Load and
// FromXml read such output back. The checks compare one written form with another rather than
// property by property. The round trip reads into a different object and writes that one again,
// while the refusal test keeps written snapshots of one object, feeds it bad input and compares
// afterwards.
struct SystemClass {
  const char* name;
  const CLSID* clsid;
  LONG code;
  LONG otherCode;  // a system of the other class
};
const SystemClass c_systems[] = {
    {"geographic", &CLSID_GeographicCoordinateSystem, 4326, 32633},
    {"projected", &CLSID_ProjectedCoordinateSystem, 32633, 4326},
};

const wchar_t* const c_namespaces[] = {L"http://www.vexa-geometry.org/schemas/vexa/9.0",
                                       L"http://www.vexa-geometry.org/schemas/vexa/9.2",
                                       L"http://www.vexa-geometry.org/schemas/vexa/9.3"};

// Takes over the BSTR and frees it, so the caller must not use it again. The length comes from
// SysStringLen rather than from a terminator, and a null BSTR gives an empty string.
std::wstring Take(BSTR b) {
  std::wstring s = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
  SysFreeString(b);
  return s;
}

class CoordSysFormsClient : public VexaClient {
 protected:
  // A system by code, with the vertical system 5703 attached.
  ComPtr<IUnknown> ByCode(LONG code) {
    ComPtr<ISpatialReferenceFactory3> env = New<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IUnknown> system;
    if (!env) return system;
    HRESULT hr;
    // Only 4326 goes to the geographic call. Any other code is created as projected, so another
    // geographic code in c_systems needs this test widened.
    if (code == 4326) {
      ComPtr<IGeographicCoordinateSystem> gcs;
      hr = env->CreateGeographicCoordinateSystem(code, gcs.Address());
      system = As<IUnknown>(gcs.Get());
    } else {
      ComPtr<IProjectedCoordinateSystem> pcs;
      hr = env->CreateProjectedCoordinateSystem(code, pcs.Address());
      system = As<IUnknown>(pcs.Get());
    }
    EXPECT_EQ(hr, S_OK);
    ComPtr<IVerticalCoordinateSystem> vcs;
    EXPECT_EQ(env->CreateVerticalCoordinateSystem(5703, vcs.Address()), S_OK);
    EXPECT_EQ(As<ISpatialReference3>(system.Get())->putref_VerticalCoordinateSystem(vcs.Get()), S_OK);
    return system;
  }

  static std::wstring Text(IUnknown* o, bool extended) {
    BSTR text = nullptr;
    LONG bytes = 0;
    HRESULT hr = extended ? As<IKOVASpatialReferenceGEN2>(o)->ExportToKOVASpatialReference2(&text, &bytes)
                          : As<IKOVASpatialReferenceGEN>(o)->ExportToKOVASpatialReference(&text, &bytes);
    EXPECT_EQ(hr, S_OK);
    std::wstring s = Take(text);
    // The reported size counts the terminator and four bytes a character: a text of 10 characters
    // must report (10 + 1) * 4 = 44.
    EXPECT_EQ(static_cast<size_t>(bytes), (s.size() + 1) * 4);
    return s;
  }

  // Hands back the result instead of expecting S_OK, so the refusal test can use it too. The count
  // of bytes read is checked only after a success.
  static HRESULT Import(IUnknown* o, const std::wstring& text) {
    BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    LONG read = 0;
    HRESULT hr = As<IKOVASpatialReference>(o)->ImportFromKOVASpatialReference(b, &read);
    SysFreeString(b);
    if (hr == S_OK) {
      EXPECT_EQ(static_cast<size_t>(read), (text.size() + 1) * 4);
    }
    return hr;
  }

  // A negative document number leaves the stream's document version unset, as Load wants it. Saved
  // passes 0 to 3 to choose the version to write.
  static ComPtr<IStream> Stream(const std::vector<BYTE>& bytes, LONG document) {
    ComPtr<IStream> s;
    EXPECT_EQ(VxCreateMemoryStream(bytes.empty() ? nullptr : bytes.data(), static_cast<ULONG>(bytes.size()),
                                   s.Address()),
              S_OK);
    if (document >= 0) {
      EXPECT_EQ(As<IVxDocumentVersion>(s.Get())->SetDocumentVersion(document), S_OK);
    }
    return s;
  }

  static std::vector<BYTE> Saved(IUnknown* o, LONG document) {
    ComPtr<IStream> s = Stream({}, document);
    EXPECT_EQ(As<IPersistStream>(o)->Save(s.Get(), TRUE), S_OK);
    LARGE_INTEGER zero{};
    // Save leaves the position behind the last byte written. Without going back to the start, the
    // loop below would read nothing and any two saved forms would compare equal.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::vector<BYTE> all;
    BYTE chunk[512];
    ULONG got = 0;
    while (SUCCEEDED(s->Read(chunk, sizeof chunk, &got)) && got) all.insert(all.end(), chunk, chunk + got);
    return all;
  }

  static HRESULT Load(IUnknown* o, const std::vector<BYTE>& bytes) {
    // The stream is told no document version, so the bytes alone must tell the object how to read
    // them.
    ComPtr<IStream> s = Stream(bytes, -1);
    return As<IPersistStream>(o)->Load(s.Get());
  }

  static std::wstring Xml(IUnknown* o, const wchar_t* ns) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR name = SysAllocString(L"SpatialReference");
    BSTR space = SysAllocString(ns);
    BSTR document = nullptr;
    EXPECT_EQ(serializer->WriteDocument(nullptr, name, space, o, &document), S_OK);
    SysFreeString(name);
    SysFreeString(space);
    // The serializer's text belongs to the caller; Take copies and frees it. The two input strings
    // are freed here because the call only borrows them.
    return Take(document);
  }

  static ComPtr<IUnknown> FromXml(const std::wstring& document) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR text = SysAllocStringLen(document.data(), static_cast<UINT>(document.size()));
    ComPtr<IUnknown> object;
    EXPECT_EQ(serializer->ReadDocument(text, nullptr, object.Address()), S_OK);
    SysFreeString(text);
    return object;
  }
};

TEST_F(CoordSysFormsClient, EveryFormWritesBackByteForByte) {
  for (const SystemClass& c : c_systems) {
    SCOPED_TRACE(c.name);
    ComPtr<IUnknown> source = ByCode(c.code);
    ASSERT_TRUE(source);
    // Texts: both forms of the pair read back into a new object.
    for (bool extended : {false, true}) {
      std::wstring text = Text(source.Get(), extended);
      // Equality alone would not notice a vertical system missing from both writings, so its
      // presence in the first one is checked by itself.
      EXPECT_NE(text.find(L",VERTCS["), std::wstring::npos);
      ComPtr<IUnknown> o = New<IUnknown>(*c.clsid);
      ASSERT_EQ(Import(o.Get(), text), S_OK);
      EXPECT_EQ(Text(o.Get(), extended), text);
    }
    // Streams: every document version.
    for (LONG document = 0; document <= 3; ++document) {
      // The same version is used for both writings, since the bytes of one version need not equal
      // those of another.
      std::vector<BYTE> bytes = Saved(source.Get(), document);
      ComPtr<IUnknown> o = New<IUnknown>(*c.clsid);
      ASSERT_EQ(Load(o.Get(), bytes), S_OK) << document;
      EXPECT_EQ(Saved(o.Get(), document), bytes) << document;
    }
    // XML: every namespace, once the precision model is built.
    if (As<IControlPrecision2>(source.Get())->put_IsHighPrecision(VARIANT_FALSE) == E_NOTIMPL) continue;
    for (const wchar_t* ns : c_namespaces) {
      std::wstring document = Xml(source.Get(), ns);
      ComPtr<IUnknown> back = FromXml(document);
      ASSERT_TRUE(back);
      EXPECT_EQ(Xml(back.Get(), ns), document);
    }
  }
}

TEST_F(CoordSysFormsClient, RefusalsLeaveTheObjectAsItWas) {
  for (const SystemClass& c : c_systems) {
    SCOPED_TRACE(c.name);
    ComPtr<IUnknown> o = ByCode(c.code);
    ComPtr<IUnknown> other = ByCode(c.otherCode);
    ASSERT_TRUE(o && other);
    // Both snapshots are taken before the first refusal; they are what the object must still write
    // at the end.
    const std::vector<BYTE> before = Saved(o.Get(), 3);
    const std::wstring text = Text(o.Get(), false);

    // Clears the thread's error object. GetErrorInfo answers S_FALSE when there is none, so the
    // S_OK below shows that the refused import set one.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(Import(o.Get(), Text(other.Get(), false)), E_INVALIDARG);
    ComPtr<IErrorInfo> info;
    EXPECT_EQ(GetErrorInfo(0, info.Address()), S_OK);
    // The text itself is the object's own and valid; only the 2000 trailing blanks make it
    // unacceptable.
    EXPECT_EQ(Import(o.Get(), text + std::wstring(2000, L' ')), E_INVALIDARG);

    std::vector<BYTE> tooNew = before;
    tooNew[0] = 9;
    std::vector<BYTE> cut(before.begin(), before.begin() + static_cast<long>(before.size() / 2));
    std::vector<BYTE> longText = before;
    longText[3] = 0x04;  // a text length above 1023
    // The three bad streams go into the same object one after another and only failure is asked
    // for, not a certain code. The comparison after the loop covers the traces of them all.
    for (const std::vector<BYTE>* bad : {&tooNew, &cut, &longText}) EXPECT_TRUE(FAILED(Load(o.Get(), *bad)));
    EXPECT_EQ(Saved(o.Get(), 3), before);
    EXPECT_EQ(Text(o.Get(), false), text);

    // Null buffers are refused, not written through.
    LONG bytes = 0;
    EXPECT_EQ(As<IKOVASpatialReference>(o.Get())->ExportToKOVASpatialReference(nullptr, &bytes), E_POINTER);
    EXPECT_EQ(As<IPRJSpatialReference>(o.Get())->ExportSpatialReferenceToPRJ(nullptr, &bytes), E_POINTER);
  }
}

}  // namespace
