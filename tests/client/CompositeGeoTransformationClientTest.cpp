// The composite transformation as a client meets it through COM: identity and interfaces,
// steps of the library's classes, the chain beside its steps applied by hand and beside PROJ's
// operations of the same EPSG codes, the stream form byte for byte and the XML form.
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

constexpr kovaTransformDirection c_fwd = static_cast<kovaTransformDirection>(0);
constexpr kovaTransformDirection c_rev = static_cast<kovaTransformDirection>(1);

std::wstring Take(BSTR b) {
  std::wstring s = b ? std::wstring(b, SysStringLen(b)) : std::wstring();
  SysFreeString(b);
  return s;
}

std::wstring ErrorText() {
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return L"";
  BSTR text = nullptr;
  info->GetDescription(&text);
  info->Release();
  return Take(text);
}

class CompositeClient : public VexaClient {
 protected:
  ComPtr<ICompositeGeoTransformation> NewChain() { return New<ICompositeGeoTransformation>(CLSID_CompositeGeoTransformation); }

  // NAD 1927 -> WGS 1984 (EPSG 1170) and NAD 1983 -> WGS 1984 (EPSG 1308): the default
  // definitions of their classes.
  ComPtr<IGeoTransformation> Nad27ToWgs84() { return New<IGeoTransformation>(CLSID_GeocentricTranslation); }
  ComPtr<IGeoTransformation> Nad83ToWgs84() { return New<IGeoTransformation>(CLSID_CoordinateFrameTransformation); }

  // NAD 1927 -> WGS 1984 forward, then NAD 1983 -> WGS 1984 in reverse: NAD 1927 -> NAD 1983.
  ComPtr<ICompositeGeoTransformation> Nad27ToNad83(const wchar_t* name = nullptr) {
    ComPtr<ICompositeGeoTransformation> c = NewChain();
    EXPECT_EQ(c->Add(c_fwd, Nad27ToWgs84().Get()), S_OK);
    EXPECT_EQ(c->Add(c_rev, Nad83ToWgs84().Get()), S_OK);
    if (name) {
      BSTR b = SysAllocString(name);
      EXPECT_EQ(c->put_Name(b), S_OK);
      SysFreeString(b);
    }
    return c;
  }

  ComPtr<IGeographicCoordinateSystem> Gcs(LONG code) {
    ComPtr<ISpatialReferenceFactory2> env = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IGeographicCoordinateSystem> g;
    if (env) {
      EXPECT_EQ(env->CreateGeographicCoordinateSystem(code, g.Address()), S_OK) << code;
    }
    return g;
  }

  static LONG FactoryCode(IUnknown* sr) {
    LONG code = -1;
    if (sr) {
      EXPECT_EQ(As<ISpatialReferenceInfo>(sr)->get_FactoryCode(&code), S_OK);
    }
    return code;
  }

  static ComPtr<IStream> Stream(const std::vector<BYTE>& bytes) {
    ComPtr<IStream> s;
    EXPECT_EQ(VxCreateMemoryStream(bytes.empty() ? nullptr : bytes.data(), static_cast<ULONG>(bytes.size()), s.Address()),
              S_OK);
    return s;
  }
  static std::vector<BYTE> Saved(IUnknown* o) {
    ComPtr<IStream> s = Stream({});
    EXPECT_EQ(As<IPersistStream>(o)->Save(s.Get(), TRUE), S_OK);
    return Contents(s.Get());
  }
  static std::vector<BYTE> Contents(IStream* s) {
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::vector<BYTE> all;
    BYTE chunk[512];
    ULONG got = 0;
    while (SUCCEEDED(s->Read(chunk, sizeof chunk, &got)) && got) all.insert(all.end(), chunk, chunk + got);
    return all;
  }
  static HRESULT Load(IUnknown* o, const std::vector<BYTE>& bytes) {
    ComPtr<IStream> s = Stream(bytes);
    return As<IPersistStream>(o)->Load(s.Get());
  }
  static LONG Count(ICompositeGeoTransformation* c) {
    LONG n = -1;
    EXPECT_EQ(c->get_Count(&n), S_OK);
    return n;
  }
  static std::wstring Name(IGeoTransformation* o) {
    BSTR name = nullptr;
    EXPECT_EQ(o->get_Name(&name), S_OK);
    return Take(name);
  }
  static bool Equal(IUnknown* a, IUnknown* b) {
    VARIANT_BOOL eq = VARIANT_FALSE;
    HRESULT hr = As<IClone>(a)->IsEqual(As<IClone>(b).Get(), &eq);
    return hr == S_OK && eq == VARIANT_TRUE;
  }

  static std::wstring Xml(IUnknown* o) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR name = SysAllocString(L"Chain");
    BSTR space = SysAllocString(L"");
    BSTR document = nullptr;
    EXPECT_EQ(serializer->WriteDocument(nullptr, name, space, o, &document), S_OK);
    SysFreeString(name);
    SysFreeString(space);
    return Take(document);
  }
  static HRESULT FromXml(const std::wstring& document, ComPtr<IUnknown>& object) {
    ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
    BSTR text = SysAllocStringLen(document.data(), static_cast<UINT>(document.size()));
    HRESULT hr = serializer->ReadDocument(text, nullptr, object.Address());
    SysFreeString(text);
    return hr;
  }
};

// Bytes of the stream form, little-endian.
struct Bytes {
  std::vector<BYTE> b;
  Bytes& i16(int v) {
    b.push_back(static_cast<BYTE>(v & 0xFF));
    b.push_back(static_cast<BYTE>((v >> 8) & 0xFF));
    return *this;
  }
  Bytes& guid(const GUID& g) {
    BYTE raw[16];
    std::memcpy(raw, &g.Data1, 4);
    std::memcpy(raw + 4, &g.Data2, 2);
    std::memcpy(raw + 6, &g.Data3, 2);
    std::memcpy(raw + 8, g.Data4, 8);
    b.insert(b.end(), raw, raw + 16);
    return *this;
  }
  Bytes& raw(const std::vector<BYTE>& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
};

TEST_F(CompositeClient, IdentityAndInterfaces) {
  ComPtr<ICompositeGeoTransformation> c = NewChain();
  ASSERT_TRUE(c);
  CLSID clsid{};
  ASSERT_EQ(As<IPersistStream>(c.Get())->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_CompositeGeoTransformation);
  for (const IID* iid : {&IID_ITransformation, &IID_IGeoTransformation, &IID_ITransformationGEN, &IID_IPersist,
                         &IID_IPersistStream, &IID_IClone, &IID_IXMLSerialize, &IID_IXMLVersionSupport,
                         &IID_IGeoTransformationImpl})
    EXPECT_TRUE(As<IUnknown>(c.Get(), *iid)) << GuidText(*iid).c_str();
  // The transformation interfaces are the one chain interface.
  ComPtr<IUnknown> t = As<IUnknown>(c.Get(), IID_ITransformation);
  EXPECT_EQ(static_cast<void*>(t.Get()), static_cast<void*>(c.Get()));
  EXPECT_EQ(Name(c.Get()), L"");
  BSTR ns = nullptr;
  ASSERT_EQ(As<IXMLVersionSupport>(c.Get())->get_MinNamespaceSupported(&ns), S_OK);
  EXPECT_EQ(Take(ns), L"http://www.vexa-geometry.org/schemas/vexa/9.3");
  LONG_PTR impl = 0;
  EXPECT_EQ(As<IGeoTransformationImpl>(c.Get())->get_GeoTransformationImpl(&impl), E_NOTIMPL);
  EXPECT_EQ(As<IPersistStream>(c.Get())->IsDirty(), S_OK);
}

TEST_F(CompositeClient, StepsAreTheLibrarysSingleTransformations) {
  ComPtr<ICompositeGeoTransformation> c = NewChain();
  ComPtr<ICompositeGeoTransformation> inner = Nad27ToNad83();
  EXPECT_EQ(c->Add(c_fwd, inner.Get()), E_INVALIDARG);
  EXPECT_NE(ErrorText().find(L"composite"), std::wstring::npos);
  // Every single class is a step.
  for (const CLSID* clsid : {&CLSID_GeoTransformation, &CLSID_GeocentricTranslation, &CLSID_CoordinateFrameTransformation,
                             &CLSID_PositionVectorTransformation, &CLSID_MolodenskyTransformation,
                             &CLSID_AbridgedMolodenskyTransformation, &CLSID_MolodenskyBadekasTransformation,
                             &CLSID_NADCONTransformation, &CLSID_HARNTransformation, &CLSID_NTv2Transformation,
                             &CLSID_LongitudeRotationTransformation})
    EXPECT_EQ(c->Add(c_fwd, New<IGeoTransformation>(*clsid).Get()), S_OK) << GuidText(*clsid).c_str();
  EXPECT_EQ(Count(c.Get()), 11);
}

// Ends and the points: the chain runs as its steps applied by hand, and as PROJ's operations
// of the two EPSG codes, in both directions.
TEST_F(CompositeClient, TheChainMovesPointsAsItsStepsAndPROJDo) {
  ComPtr<ICompositeGeoTransformation> c = Nad27ToNad83();
  ComPtr<ISpatialReference> from, to;
  ASSERT_EQ(c->GetSpatialReferences(from.Address(), to.Address()), S_OK);
  EXPECT_EQ(FactoryCode(from.Get()), 4267);
  EXPECT_EQ(FactoryCode(to.Get()), 4269);
  double delta = NAN;
  ASSERT_EQ(As<IGeoTransformationImpl>(c.Get())->get_PrimeMeridianDelta(&delta), S_OK);
  EXPECT_EQ(delta, 0.0);

  PJ_CONTEXT* ctx = proj_context_create();
  PJ* op1 = proj_create_from_database(ctx, "EPSG", "1170", PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr);
  PJ* op2 = proj_create_from_database(ctx, "EPSG", "1308", PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr);
  ASSERT_TRUE(op1 && op2);
  PJ* n1 = proj_normalize_for_visualization(ctx, op1);
  PJ* n2 = proj_normalize_for_visualization(ctx, op2);
  ASSERT_TRUE(n1 && n2);

  const std::vector<double> points = {-100.0, 40.0, -90.5, 35.25, -120.0, 48.0, -75.125, 20.5};
  const LONG n = 4;
  for (kovaTransformDirection direction : {c_fwd, c_rev}) {
    SCOPED_TRACE(direction);
    std::vector<double> out(points.size(), 0.0), byHand = points;
    ASSERT_EQ(c->TransformPointsFF(direction, n, const_cast<double*>(points.data()), out.data()), S_OK);
    // By hand through the steps' own interfaces.
    ComPtr<IGeoTransformation> s0, s1;
    ASSERT_EQ(c->get_GeoTransformation(0, s0.Address()), S_OK);
    ASSERT_EQ(c->get_GeoTransformation(1, s1.Address()), S_OK);
    if (direction == c_fwd) {
      ASSERT_EQ(s0->TransformPointsFF(c_fwd, n, byHand.data(), byHand.data()), S_OK);
      ASSERT_EQ(s1->TransformPointsFF(c_rev, n, byHand.data(), byHand.data()), S_OK);
    } else {
      ASSERT_EQ(s1->TransformPointsFF(c_fwd, n, byHand.data(), byHand.data()), S_OK);
      ASSERT_EQ(s0->TransformPointsFF(c_rev, n, byHand.data(), byHand.data()), S_OK);
    }
    for (size_t i = 0; i < points.size(); ++i) EXPECT_DOUBLE_EQ(out[i], byHand[i]) << i;
    // PROJ: NAD27 -> WGS84 (1170) then WGS84 -> NAD83 (1308 inverted), or the way back.
    for (LONG p = 0; p < n; ++p) {
      PJ_COORD x = proj_coord(points[2 * p], points[2 * p + 1], 0, 0);
      if (direction == c_fwd) {
        x = proj_trans(n1, PJ_FWD, x);
        x = proj_trans(n2, PJ_INV, x);
      } else {
        x = proj_trans(n2, PJ_FWD, x);
        x = proj_trans(n1, PJ_INV, x);
      }
      EXPECT_NEAR(out[2 * p], x.lp.lam, 1e-9) << p;
      EXPECT_NEAR(out[2 * p + 1], x.lp.phi, 1e-9) << p;
    }
  }
  proj_destroy(n1);
  proj_destroy(n2);
  proj_destroy(op1);
  proj_destroy(op2);
  proj_context_destroy(ctx);
}

// A name of 14 characters and two steps: version 1, L = 28, the name in UTF-16, count 2, then
// each step's direction, class identifier and own stream form.
TEST_F(CompositeClient, StreamFormByteForByte) {
  ComPtr<ICompositeGeoTransformation> c = Nad27ToNad83(L"NAD27 to NAD83");
  ComPtr<IGeoTransformation> s0, s1;
  ASSERT_EQ(c->get_GeoTransformation(0, s0.Address()), S_OK);
  ASSERT_EQ(c->get_GeoTransformation(1, s1.Address()), S_OK);
  Bytes expected;
  expected.i16(1).i16(28);
  for (wchar_t ch : std::wstring(L"NAD27 to NAD83")) expected.i16(ch);
  expected.i16(2);
  expected.i16(0).guid(CLSID_GeocentricTranslation).raw(Saved(s0.Get()));
  expected.i16(1).guid(CLSID_CoordinateFrameTransformation).raw(Saved(s1.Get()));
  std::vector<BYTE> bytes = Saved(c.Get());
  EXPECT_EQ(bytes, expected.b);
  ULARGE_INTEGER size{};
  ASSERT_EQ(As<IPersistStream>(c.Get())->GetSizeMax(&size), S_OK);
  EXPECT_GE(size.QuadPart, bytes.size());

  ComPtr<ICompositeGeoTransformation> back = NewChain();
  ASSERT_EQ(Load(back.Get(), bytes), S_OK);
  EXPECT_TRUE(Equal(back.Get(), c.Get()));
  EXPECT_EQ(Name(back.Get()), L"NAD27 to NAD83");
  EXPECT_EQ(Saved(back.Get()), bytes);
  // A second load appends.
  ASSERT_EQ(Load(back.Get(), bytes), S_OK);
  EXPECT_EQ(Count(back.Get()), 4);

  // A stored direction other than 0 and 1 is a reverse step, and is written back as 1.
  std::vector<BYTE> odd = Bytes().i16(1).i16(0).i16(1).i16(5).guid(CLSID_GeocentricTranslation).raw(Saved(s0.Get())).b;
  ComPtr<ICompositeGeoTransformation> reversed = NewChain();
  ASSERT_EQ(Load(reversed.Get(), odd), S_OK);
  kovaTransformDirection d = kovaTransformForward;
  ASSERT_EQ(reversed->get_TransformationDirection(0, &d), S_OK);
  EXPECT_EQ(d, kovaTransformReverse);
  odd[6] = 1;
  EXPECT_EQ(Saved(reversed.Get()), odd);

  // An empty chain with an empty name: three int16 values.
  ComPtr<ICompositeGeoTransformation> empty = NewChain();
  EXPECT_EQ(Saved(empty.Get()), Bytes().i16(1).i16(0).i16(0).b);
}

// A character beyond the basic plane is a surrogate pair in the name field.
// The bound holds for the longest form of a step: a single transformation whose stored text
// is 1023 bytes, found by growing its names until its saved form is version, length and text.
TEST_F(CompositeClient, GetSizeMaxBoundsTheLongestSave) {
  auto gcs = [](char c, size_t n) {
    const std::string name(n, c);
    return "GEOGCS[\"" + name + "\",DATUM[\"" + name + "\",SPHEROID[\"" + name + "\",6378137.0,298.257223563]],PRIMEM[\"" +
           name + "\",0.0],UNIT[\"" + name + "\",0.0174532925199433]]";
  };
  ComPtr<IGeoTransformation> longest;
  for (size_t n = 40; n < 64 && !longest; ++n)
    for (size_t t = 1; t < 64 && !longest; ++t) {
      std::string text = "GEOGTRAN[\"" + std::string(t, 'T') + "\"," + gcs('A', n) + "," + gcs('B', n) +
                         ",METHOD[\"Geocentric_Translation\"]";
      for (const char* name : {"X_Axis_Translation", "Y_Axis_Translation", "Z_Axis_Translation"})
        text += std::string(",PARAMETER[\"") + name + "\",1.0]";
      text += "]";
      if (text.size() > 1023) continue;
      std::vector<BYTE> form = Bytes().i16(1).b;
      const int32_t length = static_cast<int32_t>(text.size());
      form.insert(form.end(), reinterpret_cast<const BYTE*>(&length), reinterpret_cast<const BYTE*>(&length) + 4);
      form.insert(form.end(), text.begin(), text.end());
      ComPtr<IGeoTransformation> step = New<IGeoTransformation>(CLSID_GeoTransformation);
      if (Load(step.Get(), form) == S_OK && Saved(step.Get()).size() == 2 + 4 + 1023) longest = step;
    }
  ASSERT_TRUE(longest);
  ULARGE_INTEGER size{};
  ASSERT_EQ(As<IPersistStream>(longest.Get())->GetSizeMax(&size), S_OK);
  EXPECT_GE(size.QuadPart, Saved(longest.Get()).size());

  ComPtr<ICompositeGeoTransformation> c = Nad27ToNad83(L"with the longest step");
  ASSERT_EQ(c->Add(c_rev, longest.Get()), S_OK);
  ASSERT_EQ(As<IPersistStream>(c.Get())->GetSizeMax(&size), S_OK);
  EXPECT_GE(size.QuadPart, Saved(c.Get()).size());
}

TEST_F(CompositeClient, NamesAreStoredAsUtf16) {
  ComPtr<ICompositeGeoTransformation> c = NewChain();
  std::wstring name = L"A\U0001D538\u00E9";
  BSTR b = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
  ASSERT_EQ(c->put_Name(b), S_OK);
  SysFreeString(b);
  std::vector<BYTE> bytes = Saved(c.Get());
  EXPECT_EQ(bytes, Bytes().i16(1).i16(8).i16('A').i16(0xD835).i16(0xDD38).i16(0xE9).i16(0).b);
  ComPtr<ICompositeGeoTransformation> back = NewChain();
  ASSERT_EQ(Load(back.Get(), bytes), S_OK);
  EXPECT_EQ(Name(back.Get()), name);
}

// Stored forms that cannot be read, or name what must not be made, fail and change nothing.
TEST_F(CompositeClient, UnsoundStreamsLeaveTheChainAsItWas) {
  std::vector<BYTE> step = Saved(Nad27ToWgs84().Get());
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    HRESULT hr;
  } cases[] = {
      {"a later version", Bytes().i16(2).i16(0).i16(0).b, E_FAIL},
      {"a negative name length", Bytes().i16(1).i16(-2).i16(0).b, STG_E_INVALIDHEADER},
      {"an odd name length", Bytes().i16(1).i16(3).i16('a').i16('b').i16(0).b, STG_E_INVALIDHEADER},
      {"a name longer than the stream", Bytes().i16(1).i16(200).i16('a').b, STG_E_READFAULT},
      {"a negative count", Bytes().i16(1).i16(0).i16(-1).b, STG_E_INVALIDHEADER},
      {"a count beyond the steps", Bytes().i16(1).i16(0).i16(2).i16(0).guid(CLSID_GeocentricTranslation).raw(step).b,
       STG_E_READFAULT},
      {"a chain as a step", Bytes().i16(1).i16(0).i16(1).i16(0).guid(CLSID_CompositeGeoTransformation).i16(1).i16(0).i16(0).b,
       STG_E_INVALIDHEADER},
      {"a class that is no transformation", Bytes().i16(1).i16(0).i16(1).i16(0).guid(CLSID_Point).b, STG_E_INVALIDHEADER},
      {"a damaged step", Bytes().i16(1).i16(0).i16(1).i16(0).guid(CLSID_GeocentricTranslation).i16(1).b, STG_E_READFAULT},
  };
  for (const Case& k : cases) {
    ComPtr<ICompositeGeoTransformation> c = Nad27ToNad83(L"kept");
    std::vector<BYTE> before = Saved(c.Get());
    HRESULT hr = Load(c.Get(), k.bytes);
    if (k.hr == STG_E_READFAULT) {
      EXPECT_TRUE(FAILED(hr)) << k.what;
    } else {
      EXPECT_EQ(hr, k.hr) << k.what;
    }
    EXPECT_FALSE(ErrorText().empty()) << k.what;
    EXPECT_EQ(Saved(c.Get()), before) << k.what;
  }
}

TEST_F(CompositeClient, XmlFormRoundTrips) {
  ComPtr<ICompositeGeoTransformation> c = Nad27ToNad83(L"Chain name");
  std::wstring xml = Xml(c.Get());
  EXPECT_NE(xml.find(L"CompositeGeoTransformation"), std::wstring::npos) << xml;
  ComPtr<IUnknown> object;
  ASSERT_EQ(FromXml(xml, object), S_OK) << xml;
  ComPtr<ICompositeGeoTransformation> back = As<ICompositeGeoTransformation>(object.Get());
  ASSERT_TRUE(back);
  ASSERT_EQ(Count(back.Get()), 2);
  // Every step is written as the base type, so it comes back as the base class with the same
  // definition: the same stream form, the same direction.
  for (LONG i = 0; i < 2; ++i) {
    ComPtr<IGeoTransformation> mine, theirs;
    kovaTransformDirection d1{}, d2{};
    ASSERT_EQ(c->get_GeoTransformation(i, mine.Address()), S_OK);
    ASSERT_EQ(back->get_GeoTransformation(i, theirs.Address()), S_OK);
    c->get_TransformationDirection(i, &d1);
    back->get_TransformationDirection(i, &d2);
    EXPECT_EQ(d1, d2) << i;
    EXPECT_EQ(Saved(theirs.Get()), Saved(mine.Get())) << i;
  }
  EXPECT_EQ(Name(back.Get()), L"Chain name");

  // Without a count: the name and no steps.
  size_t at = xml.find(L"<Count>");
  ASSERT_NE(at, std::wstring::npos) << xml;
  size_t end = xml.find(L"</Count>", at);
  std::wstring noCount = xml.substr(0, at) + xml.substr(end + 8);
  ComPtr<IUnknown> bare;
  ASSERT_EQ(FromXml(noCount, bare), S_OK) << noCount;
  ComPtr<ICompositeGeoTransformation> b = As<ICompositeGeoTransformation>(bare.Get());
  EXPECT_EQ(Count(b.Get()), 0);
  EXPECT_EQ(Name(b.Get()), L"Chain name");
}

// A step without its grid fails the whole chain, which then leaves the points as they were.
TEST_F(CompositeClient, AStepWithoutItsGridFailsTheChain) {
  ComPtr<IGeoTransformation> grid = New<IGeoTransformation>(CLSID_NTv2Transformation);
  std::vector<double> alone = {-100.0, 40.0};
  HRESULT gridAlone = grid->TransformPointsFF(c_fwd, 1, alone.data(), alone.data());
  if (SUCCEEDED(gridAlone)) GTEST_SKIP() << "the default grid is installed";
  ComPtr<ICompositeGeoTransformation> c = NewChain();
  ASSERT_EQ(c->Add(c_rev, Nad27ToWgs84().Get()), S_OK);
  ASSERT_EQ(c->Add(c_fwd, grid.Get()), S_OK);
  std::vector<double> points = {-100.0, 40.0, -90.0, 35.0};
  std::vector<double> out = {7, 7, 7, 7};
  EXPECT_EQ(c->TransformPointsFF(c_fwd, 2, points.data(), out.data()), gridAlone);
  EXPECT_FALSE(ErrorText().empty());
  EXPECT_EQ(out, (std::vector<double>{7, 7, 7, 7}));
  EXPECT_EQ(c->TransformPointsFF(c_fwd, 2, points.data(), points.data()), gridAlone);
  EXPECT_EQ(points, (std::vector<double>{-100.0, 40.0, -90.0, 35.0}));
}

// Steps in XML: a chain inside the chain is refused, leaving nothing made; an element that is
// no transformation is passed over.
TEST_F(CompositeClient, XmlStepsThatCannotBeSteps) {
  auto document = [](const std::wstring& steps, int count) {
    return L"<Chain xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:vx='http://www.vexa-geometry.org/schemas/vexa/9.3'"
           L" xsi:type='vx:CompositeGeoTransformation'><Name>n</Name><Count>" + std::to_wstring(count) + L"</Count>" +
           steps + L"</Chain>";
  };
  const std::wstring nested =
      L"<Direction>0</Direction><XForm xsi:type='vx:CompositeGeoTransformation'><Name>inner</Name><Count>0</Count></XForm>";
  const std::wstring point = L"<Direction>0</Direction><XForm xsi:type='vx:PointN'><X>1</X><Y>2</Y></XForm>";
  ComPtr<IUnknown> object;
  HRESULT hr = FromXml(document(nested, 1), object);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_FALSE(object);
  object = nullptr;
  ASSERT_EQ(FromXml(document(point, 1), object), S_OK);
  EXPECT_EQ(Count(As<ICompositeGeoTransformation>(object.Get()).Get()), 0);
  // More steps counted than the document holds.
  object = nullptr;
  EXPECT_TRUE(FAILED(FromXml(document(L"", 3), object)));
}

}  // namespace
