// The geographic transformation class as a client meets it through COM: identity, interfaces,
// the undefined object, names, authority, grid dataset names, the stream form of every
// document version byte for byte, XML with text and code, equality and assignment, the ends
// and the difference of their prime meridians (checked against PROJ's database).
#include <proj.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/geotransformation.h"
#include "vexa/srfactory.h"
#include "vexa/xml.h"

namespace {

// The XML namespaces the tests write in. Document() binds its type prefix to the 9.3 one.
const wchar_t* const c_ns90 = L"http://www.vexa-geometry.org/schemas/vexa/9.0";
const wchar_t* const c_ns92 = L"http://www.vexa-geometry.org/schemas/vexa/9.2";
const wchar_t* const c_ns93 = L"http://www.vexa-geometry.org/schemas/vexa/9.3";

// Takes ownership: the BSTR is freed here and must not be used afterwards. The length comes from
// the BSTR itself, and null gives an empty string.
std::wstring Take(BSTR b) {
  std::wstring s = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
  SysFreeString(b);
  return s;
}

// Keeps the low byte of each character, which loses nothing for ASCII, the range the definitions
// and messages here are written in.
std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += static_cast<char>(c);
  return out;
}

// The stream form: int16 version, int32 length, the text.
std::vector<BYTE> Form(short version, int32_t length, const std::string& text) {
  // The header is copied field by field, 2 bytes and then 4, so no struct padding gets in. The
  // length is a separate argument so that a test can state one that does not match the text, as
  // Form(1, -4, text) does.
  std::string b(6, '\0');
  std::memcpy(b.data(), &version, 2);
  std::memcpy(b.data() + 2, &length, 4);
  b += text;
  return std::vector<BYTE>(b.begin(), b.end());
}

// Skips the 6 header bytes without checking them; a form too short to hold a header gives an empty
// text.
std::string TextOf(const std::vector<BYTE>& form) {
  return form.size() < 6 ? std::string() : std::string(form.begin() + 6, form.end());
}

// The longitude of an EPSG prime meridian in degrees, from PROJ's database.
double ProjPrimeMeridian(const char* code) {
  // PROJ gives the longitude in the meridian's own unit together with the factor to radians. A
  // longitude of 2.5 grads has the factor pi/200, so the result is 2.5 * 0.9 = 2.25 degrees. Both
  // values start as NaN, so a failed lookup also fails the comparison made with the result.
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* pm = proj_create_from_database(ctx, "EPSG", code, PJ_CATEGORY_PRIME_MERIDIAN, 0, nullptr);
  double longitude = NAN, factor = NAN;
  EXPECT_TRUE(pm && proj_prime_meridian_get_parameters(ctx, pm, &longitude, &factor, nullptr));
  proj_destroy(pm);
  proj_context_destroy(ctx);
  return longitude * factor * 180 / M_PI;
}

// The tests mostly observe a transformation through its stream form: Loaded makes an object from
// text, Saved gives its bytes back, and two objects count as the same when those bytes match. Xml
// and FromXml do the same for the XML form.
class GeoTransformationClient : public VexaClient {
 protected:
  ComPtr<IGeoTransformation> NewTransformation() { return New<IGeoTransformation>(CLSID_GeoTransformation); }

  // Makes a new environment on each call. If that fails the result is a null pointer, which
  // SystemName and SystemText would dereference without a check.
  ComPtr<ISpatialReference> System(LONG code) {
    ComPtr<ISpatialReferenceFactory2> env = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    ComPtr<ISpatialReference> sr;
    if (env) {
      EXPECT_EQ(env->CreateSpatialReference(code, sr.Address()), S_OK) << code;
    }
    return sr;
  }

  std::wstring SystemName(LONG code) {
    BSTR name = nullptr;
    EXPECT_EQ(System(code)->get_Name(&name), S_OK);
    return Take(name);
  }

  // The system's definition as the library exports it. ShiftText puts it in as an end of the
  // transformation, so the ends are written in the library's own wording.
  std::string SystemText(LONG code) {
    ComPtr<ISpatialReference> sr = System(code);
    BSTR text = nullptr;
    LONG bytes = 0;
    EXPECT_EQ(As<IKOVASpatialReferenceGEN>(sr.Get())->ExportToKOVASpatialReference(&text, &bytes), S_OK);
    return Narrow(Take(text));
  }

  // A geocentric translation from NAD 1927 to WGS 1984 in the engine's text.
  std::string ShiftText(const char* name = "Test_Shift") {
    // Only the name varies between calls, so the objects made from ShiftText("A") and
    // ShiftText("B") differ in nothing else.
    return std::string("GEOGTRAN[\"") + name + "\"," + SystemText(4267) + "," + SystemText(4326) +
           ",METHOD[\"Geocentric_Translation\"],PARAMETER[\"X_Axis_Translation\",-8.0],"
           "PARAMETER[\"Y_Axis_Translation\",160.0],PARAMETER[\"Z_Axis_Translation\",176.0]]";
  }

  // A negative document number leaves the stream without an explicit document version; 0 and above
  // set one, and with it the form that Save writes.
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

  // Save leaves the position behind what it wrote, so the stream is wound back before reading. The
  // loop ends on a read that gives no bytes: 1300 bytes arrive as 512, 512, 276 and then 0.
  static std::vector<BYTE> Saved(IUnknown* o, LONG document = -1) {
    ComPtr<IStream> s = Stream({}, document);
    EXPECT_EQ(As<IPersistStream>(o)->Save(s.Get(), TRUE), S_OK);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::vector<BYTE> all;
    BYTE chunk[512];
    ULONG got = 0;
    while (SUCCEEDED(s->Read(chunk, sizeof chunk, &got)) && got) all.insert(all.end(), chunk, chunk + got);
    return all;
  }

  // Returns the result instead of checking it, so that the refusal tests can look at the failure
  // and its error record.
  static HRESULT Load(IUnknown* o, const std::vector<BYTE>& bytes) {
    ComPtr<IStream> s = Stream(bytes, -1);
    return As<IPersistStream>(o)->Load(s.Get());
  }

  // Wraps the text in a version 1 header with its true length and expects the load to succeed.
  ComPtr<IGeoTransformation> Loaded(const std::string& text) {
    ComPtr<IGeoTransformation> o = NewTransformation();
    EXPECT_EQ(Load(o.Get(), Form(1, static_cast<int32_t>(text.size()), text)), S_OK);
    return o;
  }

  // Writes the object under a fixed element name. The namespace decides the form, so documents can
  // be compared only when they were written with the same one.
  static std::wstring Xml(IUnknown* o, const wchar_t* ns) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR name = SysAllocString(L"Transformation");
    BSTR space = SysAllocString(ns);
    BSTR document = nullptr;
    EXPECT_EQ(serializer->WriteDocument(nullptr, name, space, o, &document), S_OK);
    SysFreeString(name);
    SysFreeString(space);
    return Take(document);
  }

  // Passes the result through, since some tests expect a refusal. The BSTR is made with an
  // explicit length and freed before returning, whatever the outcome.
  static HRESULT FromXml(const std::wstring& document, ComPtr<IUnknown>& object) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR text = SysAllocStringLen(document.data(), static_cast<UINT>(document.size()));
    HRESULT hr = serializer->ReadDocument(text, nullptr, object.Address());
    SysFreeString(text);
    return hr;
  }

  // A document of the transformation's element with the given body.
  static std::wstring Document(const std::wstring& body) {
    // The type is named through the prefix v, while the element itself and the elements in the
    // body stand in no namespace.
    return L"<Transformation xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:v='" + std::wstring(c_ns93) +
           L"' xsi:type='v:GeoTransformation'>" + body + L"</Transformation>";
  }

  static std::wstring Name(IGeoTransformation* o) {
    BSTR name = nullptr;
    EXPECT_EQ(o->get_Name(&name), S_OK);
    return Take(name);
  }
};

// ---- identity, interfaces, defaults ---------------------------------------------------------

TEST_F(GeoTransformationClient, IdentityInterfacesAndTheUndefinedObject) {
  ComPtr<IGeoTransformation> o = NewTransformation();
  ASSERT_TRUE(o);
  CLSID clsid = GUID_NULL;
  EXPECT_EQ(As<IPersistStream>(o.Get())->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_GeoTransformation);

  for (const IID* iid : {&IID_ITransformation, &IID_ITransformationGEN, &IID_IGeoTransformation, &IID_IClone,
                         &IID_IPersistStream, &IID_IPersist, &IID_IXMLSerialize, &IID_IXMLVersionSupport,
                         &IID_IGeoTransformationImpl, &IID_ISpatialReferenceAuthority,
                         &IID_IDocumentVersionSupportGEN}) {
    ComPtr<IUnknown> part;
    EXPECT_EQ(o->QueryInterface(*iid, part.VoidAddress()), S_OK) << GuidText(*iid).c_str();
  }
  ComPtr<IUnknown> none;
  EXPECT_EQ(o->QueryInterface(IID_IGridTransformation, none.VoidAddress()), E_NOINTERFACE);
  // These hold the interface pointers just as they were answered, not the object's identity, so
  // their equality shows that both interfaces share one pointer.
  ComPtr<IUnknown> t1, t2;
  ASSERT_EQ(o->QueryInterface(IID_ITransformation, t1.VoidAddress()), S_OK);
  ASSERT_EQ(o->QueryInterface(IID_IGeoTransformation, t2.VoidAddress()), S_OK);
  EXPECT_EQ(t1.Get(), t2.Get());

  // The class can be aggregated: its inner unknown answers for the outer object.
  DummyOuter outer;
  // COM allows only IUnknown to be asked for when an outer object is given. The outer object is
  // declared first and so is destroyed last, after the pointers to the aggregated object have been
  // released.
  ComPtr<IUnknown> aggregated;
  EXPECT_EQ(Factory(CLSID_GeoTransformation)->CreateInstance(&outer, IID_IUnknown, aggregated.VoidAddress()), S_OK);
  ComPtr<IUnknown> inner;
  EXPECT_EQ(aggregated->QueryInterface(IID_IGeoTransformation, inner.VoidAddress()), S_OK);

  // Starts at -1 so that the expected 0 must have been written by the call.
  LONG_PTR impl = -1;
  EXPECT_EQ(As<IGeoTransformationImpl>(o.Get())->get_GeoTransformationImpl(&impl), S_OK);
  EXPECT_EQ(impl, 0);
  // The same empty arguments succeed on an object that has a definition, as the authority test
  // shows; here it is the missing definition that is refused.
  EXPECT_EQ(As<ISpatialReferenceAuthority>(o.Get())->Define(nullptr, 0, nullptr), VX_E_UNDEFINED);
  EXPECT_EQ(TakeErrorText(), L"The spatial-reference component is not defined.");
  EXPECT_EQ(Name(o.Get()), L"");
  ComPtr<IClone> clone;
  EXPECT_EQ(As<IClone>(o.Get())->Clone(clone.Address()), E_NOTIMPL);
  EXPECT_NE(TakeErrorText(), L"");
  VARIANT_BOOL identical = VARIANT_TRUE;
  // Refused even when the object is compared with itself, so a caller cannot use this method to
  // test identity.
  EXPECT_EQ(As<IClone>(o.Get())->IsIdentical(As<IClone>(o.Get()).Get(), &identical), E_NOTIMPL);
  ULARGE_INTEGER size{};
  EXPECT_EQ(As<IPersistStream>(o.Get())->GetSizeMax(&size), S_OK);
  // 2 bytes of version, 4 of length and at most 1023 of text make 1029. The refusal test covers
  // the other side of that limit with a length of 1024.
  EXPECT_EQ(size.QuadPart, 1029u);  // version, length and the longest text
  // For IsDirty, S_OK means changed and S_FALSE unchanged, so a new object counts as not yet
  // saved.
  EXPECT_EQ(As<IPersistStream>(o.Get())->IsDirty(), S_OK);

  BSTR ns = nullptr;
  EXPECT_EQ(As<IXMLVersionSupport>(o.Get())->get_MinNamespaceSupported(&ns), S_OK);
  EXPECT_EQ(Take(ns), c_ns92);
  ComPtr<IDocumentVersionSupportGEN> versions = As<IDocumentVersionSupportGEN>(o.Get());
  for (LONG v = 0; v <= 4; ++v) {
    // Starts as true, so the false expected for versions 0 to 2 has to come from the call.
    VARIANT_BOOL supported = VARIANT_TRUE;
    EXPECT_EQ(versions->IsSupportedAtVersion(v, &supported), S_OK);
    EXPECT_EQ(supported, v > 2 ? VARIANT_TRUE : VARIANT_FALSE) << v;
  }
  EXPECT_EQ(versions->IsSupportedAtVersion(3, nullptr), E_POINTER);
  EXPECT_EQ(versions->ConvertToSupportedObject(1, nullptr), E_POINTER);
  VARIANT converted;
  VariantInit(&converted);
  // Succeeds without giving an object: the variant is still empty, so there is nothing in it to
  // clear.
  EXPECT_EQ(versions->ConvertToSupportedObject(1, &converted), S_OK);
  EXPECT_EQ(V_VT(&converted), VT_EMPTY);
}

// ---- names, authority, grid dataset ---------------------------------------------------------

TEST_F(GeoTransformationClient, NamesAndAuthority) {
  ComPtr<IGeoTransformation> o = Loaded(ShiftText());
  EXPECT_EQ(Name(o.Get()), L"Test_Shift");
  const std::vector<BYTE> before = Saved(o.Get(), 3);
  // An overlong name is cut without an error: of 70 characters the first 63 stay. An overlong grid
  // dataset name, in contrast, is refused.
  BSTR name = SysAllocString(std::wstring(70, L'n').c_str());
  EXPECT_EQ(o->put_Name(name), S_OK);
  SysFreeString(name);
  EXPECT_EQ(Name(o.Get()), std::wstring(63, L'n'));
  // Only the name changed.
  std::string text = TextOf(Saved(o.Get(), 3));
  std::string expected = TextOf(before);
  // Replaces the 10 characters of the old name in the earlier text; everything else must match
  // exactly. Only the texts are compared, because the length in the header changes with the name.
  expected.replace(expected.find("Test_Shift"), 10, std::string(63, 'n'));
  EXPECT_EQ(text, expected);

  ComPtr<ISpatialReferenceAuthority> authority = As<ISpatialReferenceAuthority>(o.Get());
  BSTR epsg = SysAllocString(L"EPSG");
  BSTR version = SysAllocString(L"10.1");
  // Later calls with nothing given fall back on this name, code and version.
  ASSERT_EQ(authority->Define(epsg, 1170, version), S_OK);
  SysFreeString(epsg);
  SysFreeString(version);
  BSTR out = nullptr;
  EXPECT_EQ(authority->get_AuthorityName(&out), S_OK);
  EXPECT_EQ(Take(out), L"EPSG");
  EXPECT_EQ(authority->get_Version(&out), S_OK);
  EXPECT_EQ(Take(out), L"10.1");
  LONG code = 0;
  EXPECT_EQ(authority->get_Code(&code), S_OK);
  EXPECT_EQ(code, 1170);
  // Nothing given: the same authority again.
  const std::vector<BYTE> defined = Saved(o.Get(), 3);
  // The search stops after the code, so it does not depend on how the version is written behind
  // it.
  EXPECT_NE(TextOf(defined).find("AUTHORITY[\"EPSG\",1170"), std::string::npos);
  ASSERT_EQ(authority->Define(nullptr, 0, nullptr), S_OK);
  EXPECT_EQ(Saved(o.Get(), 3), defined);
}

// ---- stream form ----------------------------------------------------------------------------

TEST_F(GeoTransformationClient, StreamFormOfEveryDocumentVersionByteForByte) {
  ComPtr<IGeoTransformation> o = Loaded(ShiftText());
  BSTR epsg = SysAllocString(L"EPSG");
  // Defined before the loop, so that every document version has an authority it could write and
  // its absence from versions 0 to 2 is a property of the form.
  ASSERT_EQ(As<ISpatialReferenceAuthority>(o.Get())->Define(epsg, 1170, nullptr), S_OK);
  SysFreeString(epsg);
  for (LONG document = 0; document <= 3; ++document) {
    SCOPED_TRACE(document);
    const std::vector<BYTE> bytes = Saved(o.Get(), document);
    const std::string text = TextOf(bytes);
    // The expected form is built from the object's own text, so this checks the header: form
    // version 1 in every document version, and a length equal to the bytes that follow.
    EXPECT_EQ(bytes, Form(1, static_cast<int32_t>(text.size()), text));
    // The authority travels only in the extended text of document version 3.
    EXPECT_EQ(text.find("AUTHORITY") != std::string::npos, document >= 3);
    // A new object each time, so nothing from an earlier round can fill in what the loaded form
    // lacks.
    ComPtr<IGeoTransformation> back = NewTransformation();
    ASSERT_EQ(Load(back.Get(), bytes), S_OK);
    EXPECT_EQ(Saved(back.Get(), document), bytes);
  }
  // What the current version writes is the extended text the XML form carries too.
  const std::wstring document = Xml(o.Get(), c_ns93);
  const std::string text = TextOf(Saved(o.Get(), 3));
  std::wstring escaped;
  // A quotation mark in XML content may stand as it is or as an entity. Both spellings are
  // accepted below, so the test does not depend on the writer's choice.
  for (char c : text) escaped += c == '"' ? std::wstring(L"&quot;") : std::wstring(1, static_cast<wchar_t>(c));
  EXPECT_TRUE(document.find(std::wstring(text.begin(), text.end())) != std::wstring::npos ||
              document.find(escaped) != std::wstring::npos)
      << Narrow(document);
}

TEST_F(GeoTransformationClient, StreamRefusalsLeaveTheObjectAsItWas) {
  ComPtr<IGeoTransformation> o = Loaded(ShiftText());
  const std::vector<BYTE> before = Saved(o.Get(), 3);
  const std::string text = TextOf(before);
  // Drops the last 5 bytes but keeps the header, which now promises more text than the stream
  // holds.
  std::vector<BYTE> cut(before.begin(), before.end() - 5);
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    const wchar_t* record;
  };
  // Each form breaks one rule. The 1024 case really carries 1024 bytes, so it is refused for its
  // length and not for missing data; "NOTEXT" has a correct header, so only the reading of the
  // text can fail.
  const Case cases[] = {
      {"version 3", Form(3, static_cast<int32_t>(text.size()), text),
       L"The stream was written in a version this library does not support."},
      {"length 1024", Form(1, 1024, std::string(1024, 'x')), L"The stored geographic transformation is damaged."},
      {"negative length", Form(1, -4, text), L"The stored geographic transformation is damaged."},
      {"cut text", cut, L"The stored geographic transformation is damaged."},
      {"unreadable text", Form(1, 6, "NOTEXT"), L"The stored text of the geographic transformation cannot be read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(FAILED(Load(o.Get(), c.bytes)));
    // The record is taken straight after the failed load, before the save below makes further
    // calls on the thread.
    EXPECT_EQ(TakeErrorText(), c.record);
    // All cases share one object, so a load that changed it before failing would show here and in
    // the cases after it.
    EXPECT_EQ(Saved(o.Get(), 3), before);
  }
}

// ---- XML ------------------------------------------------------------------------------------

TEST_F(GeoTransformationClient, XmlReadsTheCodeBeforeTheTextAndRefusesWhatItCannotMake) {
  // A text without a code reads back from its text in every namespace.
  ComPtr<IGeoTransformation> o = Loaded(ShiftText());
  for (const wchar_t* ns : {c_ns90, c_ns92, c_ns93}) {
    const std::wstring document = Xml(o.Get(), ns);
    EXPECT_EQ(document.find(L"WKID"), std::wstring::npos);
    ComPtr<IUnknown> back;
    ASSERT_EQ(FromXml(document, back), S_OK);
    // Writing the object that was read must give the same document again, in the same namespace.
    // The stream form is compared too, since it shows the whole definition.
    EXPECT_EQ(Xml(back.Get(), ns), document);
    EXPECT_EQ(Saved(back.Get(), 3), Saved(o.Get(), 3));
  }

  // A renamed transformation loses its code: its new name survives the round trip.
  BSTR epsg = SysAllocString(L"EPSG");
  // From here the object has both a text and a code, and the next document carries the code as an
  // element of its own.
  ASSERT_EQ(As<ISpatialReferenceAuthority>(o.Get())->Define(epsg, 1170, nullptr), S_OK);
  SysFreeString(epsg);
  const std::wstring withCode = Xml(o.Get(), c_ns93);
  EXPECT_NE(withCode.find(L"<WKID>1170</WKID>"), std::wstring::npos);
  BSTR name = SysAllocString(L"Renamed");
  ASSERT_EQ(o->put_Name(name), S_OK);
  SysFreeString(name);
  const std::wstring renamed = Xml(o.Get(), c_ns93);
  EXPECT_EQ(renamed.find(L"WKID"), std::wstring::npos);
  ComPtr<IUnknown> back;
  ASSERT_EQ(FromXml(renamed, back), S_OK);
  EXPECT_EQ(Name(As<IGeoTransformation>(back.Get()).Get()), L"Renamed");

  // Code and text: the code's definition wins.
  ASSERT_EQ(FromXml(withCode, back), S_OK);
  EXPECT_NE(Name(As<IGeoTransformation>(back.Get()).Get()), L"Test_Shift");
  LONG code = 0;
  // The name no longer matches the text, yet the code is still known, so the object can be written
  // with it again.
  EXPECT_EQ(As<ISpatialReferenceAuthority>(back.Get())->get_Code(&code), S_OK);
  EXPECT_EQ(code, 1170);

  // Neither: an object that keeps what it had (a new one: undefined).
  ASSERT_EQ(FromXml(Document(L""), back), S_OK);
  // Just the 6 header bytes with a length of 0, which is how an undefined object is stored.
  EXPECT_EQ(Saved(back.Get(), 3), Form(1, 0, ""));

  // An unreadable text or an unknown code: refused with 407.
  for (const wchar_t* body : {L"<WKT>GEOGTRAN[</WKT>", L"<WKID>1</WKID>"}) {
    SCOPED_TRACE(Narrow(body));
    EXPECT_TRUE(FAILED(FromXml(Document(body), back)));
    EXPECT_EQ(TakeErrorText(), L"The geographic transformation cannot be made from this code or definition.");
  }
}

// ---- equality and assignment ----------------------------------------------------------------

TEST_F(GeoTransformationClient, IsEqualAndAssignCompareAndCopyTheStreamForm) {
  // The two differ only in their names, which are part of the stream form and therefore enough to
  // make them unequal.
  ComPtr<IGeoTransformation> a = Loaded(ShiftText("A"));
  ComPtr<IGeoTransformation> b = Loaded(ShiftText("B"));
  ComPtr<IClone> ca = As<IClone>(a.Get()), cb = As<IClone>(b.Get());
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(ca->IsEqual(ca.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  // Unequal is S_FALSE, which is still a success code. A caller has to compare with S_OK or read
  // the flag; SUCCEEDED alone cannot tell the two answers apart.
  EXPECT_EQ(ca->IsEqual(cb.Get(), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
  // Another persistable class compares unequal, not as an error.
  ComPtr<ISpatialReference> gcs = System(4326);
  EXPECT_EQ(ca->IsEqual(As<IClone>(gcs.Get()).Get(), &equal), S_FALSE);
  ASSERT_EQ(ca->Assign(cb.Get()), S_OK);
  EXPECT_EQ(Name(a.Get()), L"B");
  // The flag may be left out, as the result code carries the answer. This also shows that after
  // Assign the whole form is equal, not just the name.
  EXPECT_EQ(ca->IsEqual(cb.Get(), nullptr), S_OK);
  EXPECT_EQ(ca->IsEqual(nullptr, &equal), E_POINTER);
  EXPECT_EQ(ca->Assign(nullptr), E_POINTER);
}

// ---- ends -----------------------------------------------------------------------------------

TEST_F(GeoTransformationClient, EndsAndPrimeMeridianDelta) {
  ComPtr<IGeoTransformation> o = Loaded(ShiftText());
  ComPtr<IGeoTransformationImpl> impl = As<IGeoTransformationImpl>(o.Get());
  ComPtr<IGeographicCoordinateSystem> from, to;
  ASSERT_EQ(impl->GetGCSs(from.Address(), to.Address()), S_OK);
  ASSERT_TRUE(from && to);
  BSTR name = nullptr;
  EXPECT_EQ(from->get_Name(&name), S_OK);
  EXPECT_EQ(Take(name), SystemName(4267));
  EXPECT_EQ(to->get_Name(&name), S_OK);
  EXPECT_EQ(Take(name), SystemName(4326));
  // Starts as NaN, which equals nothing, so the comparison passes only if the call writes a value.
  double delta = NAN;
  ASSERT_EQ(impl->get_PrimeMeridianDelta(&delta), S_OK);
  EXPECT_EQ(delta, 0);

  // Projected ends: answered as given, their geographic parts as the systems.
  ComPtr<ISpatialReference> ntfParis = System(4807), utm = System(32631);
  // Replaces both ends of a transformation that already has a definition. The first system is
  // measured from Paris and the second rests on a system measured from Greenwich, so the
  // difference is no longer 0.
  ASSERT_EQ(o->PutSpatialReferences(ntfParis.Get(), utm.Get()), S_OK);
  ComPtr<ISpatialReference> sr1, sr2;
  ASSERT_EQ(o->GetSpatialReferences(sr1.Address(), sr2.Address()), S_OK);
  // Both sides are asked for IUnknown first, because COM guarantees one pointer per object only
  // for that interface.
  EXPECT_EQ(As<IUnknown>(sr1.Get()).Get(), As<IUnknown>(ntfParis.Get()).Get());
  EXPECT_EQ(As<IUnknown>(sr2.Get()).Get(), As<IUnknown>(utm.Get()).Get());
  ASSERT_EQ(impl->GetGCSs(from.Address(), to.Address()), S_OK);
  EXPECT_EQ(to->get_Name(&name), S_OK);
  EXPECT_EQ(Take(name), SystemName(4326));
  ASSERT_EQ(impl->get_PrimeMeridianDelta(&delta), S_OK);
  // The difference is the first end's meridian minus the second's: about 2.3372 degrees for Paris
  // less 0 for Greenwich. Swapped ends would give the negative value.
  EXPECT_NEAR(delta, ProjPrimeMeridian("8903"), 1e-12);
  // The name and parameters stay.
  EXPECT_EQ(Name(o.Get()), L"Test_Shift");
  EXPECT_NE(TextOf(Saved(o.Get(), 3)).find("PARAMETER[\"Y_Axis_Translation\",160"), std::string::npos);
}

// ---- the base's operations on the method classes --------------------------------------------

TEST_F(GeoTransformationClient, GridDatasetNamesAndAMissingGridOnAGridClass) {
  ComPtr<IGridTransformation> grid = New<IGridTransformation>(CLSID_NTv2Transformation);
  ASSERT_TRUE(grid);
  BSTR out = nullptr;
  // A new object of this class already has a dataset name, unlike the base class, which starts
  // undefined.
  ASSERT_EQ(grid->get_GridDatasetName(&out), S_OK);
  EXPECT_NE(Take(out), L"");
  // The two lengths sit on either side of the limit: 62 characters are taken and 63 refused. The
  // getter afterwards must still give the 62, so a refused name does not replace the old one.
  BSTR ok = SysAllocString(std::wstring(62, L'g').c_str());
  BSTR tooLong = SysAllocString(std::wstring(63, L'g').c_str());
  EXPECT_EQ(grid->put_GridDatasetName(ok), S_OK);
  EXPECT_EQ(grid->put_GridDatasetName(tooLong), E_FAIL);
  EXPECT_EQ(TakeErrorText(), L"The grid dataset name is too long.");
  ASSERT_EQ(grid->get_GridDatasetName(&out), S_OK);
  EXPECT_EQ(Take(out), std::wstring(62, L'g'));
  SysFreeString(ok);
  SysFreeString(tooLong);

  // A grid that is not there: Load fails and names the file, and keeps failing.
  BSTR missing = SysAllocString(L"no_such_grid_file.gsb");
  ASSERT_EQ(grid->put_GridDatasetName(missing), S_OK);
  SysFreeString(missing);
  // The second attempt shows that a failed load is not remembered as done: it fails again and
  // names the file again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(grid->Load(), E_FAIL);
    const std::wstring record = TakeErrorText();
    EXPECT_NE(record.find(L"no_such_grid_file.gsb"), std::wstring::npos) << Narrow(record);
  }
  // Unloading succeeds even though no grid was ever loaded.
  EXPECT_EQ(grid->Unload(), S_OK);
}

TEST_F(GeoTransformationClient, AMethodClassWritesTheBaseFormsWithItsCode) {
  // Neither a text nor an authority is given: the class starts with a definition and the code 1170
  // of its own, in contrast to the undefined base object.
  ComPtr<IGeoTransformation> o = New<IGeoTransformation>(CLSID_GeocentricTranslation);
  ASSERT_TRUE(o);
  for (LONG document = 0; document <= 3; ++document) {
    SCOPED_TRACE(document);
    const std::vector<BYTE> bytes = Saved(o.Get(), document);
    const std::string text = TextOf(bytes);
    EXPECT_EQ(bytes, Form(1, static_cast<int32_t>(text.size()), text));
    // The closing bracket belongs to the search here: the class writes its authority without a
    // version.
    EXPECT_EQ(text.find("AUTHORITY[\"EPSG\",1170]") != std::string::npos, document >= 3);
    ComPtr<IGeoTransformation> back = New<IGeoTransformation>(CLSID_GeocentricTranslation);
    ASSERT_EQ(Load(back.Get(), bytes), S_OK);
    EXPECT_EQ(Saved(back.Get(), document), bytes);
  }
  // The XML type is the base class's: it reads back as one, with the same definition.
  const std::wstring document = Xml(o.Get(), c_ns93);
  EXPECT_NE(document.find(L"<WKID>1170</WKID>"), std::wstring::npos);
  ComPtr<IUnknown> back;
  ASSERT_EQ(FromXml(document, back), S_OK);
  CLSID clsid = GUID_NULL;
  EXPECT_EQ(As<IPersistStream>(back.Get())->GetClassID(&clsid), S_OK);
  // The XML form does not keep the method class. A caller who needs the derived class back cannot
  // get it from a round trip through XML, although the definition compared below is the same.
  EXPECT_EQ(clsid, CLSID_GeoTransformation);
  EXPECT_EQ(Saved(back.Get(), 3), Saved(o.Get(), 3));
  // The method classes answer neither the authority nor the base's document interface.
  ComPtr<IUnknown> none;
  EXPECT_EQ(o->QueryInterface(IID_IDocumentVersionSupportGEN, none.VoidAddress()), E_NOINTERFACE);
}

}  // namespace
