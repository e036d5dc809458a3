// The envelope as a client sees it: created by class identifier, used through its
// interfaces' slots, its errors, shape buffer and stream form.
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace {

class EnvelopeClient : public VexaClient {
 protected:
  // The new envelope, or null (and the test skipped) while this build offers no envelopes.
  ComPtr<IEnvelope> Create() {
    ComPtr<IClassFactory> factory = Factory(CLSID_Envelope);
    if (!factory) return nullptr;
    ComPtr<IEnvelope> e;
    HRESULT hr = factory->CreateInstance(nullptr, IID_IEnvelope, e.VoidAddress());
    if (hr == E_NOTIMPL) return nullptr;
    EXPECT_EQ(hr, S_OK);
    return e;
  }
};

#define VX_NEW_ENVELOPE(var)         \
  ComPtr<IEnvelope> var = Create(); \
  if (!var) GTEST_SKIP() << "the envelope class is not offered yet"

TEST_F(EnvelopeClient, AnswersItsInterfacesOnOneIdentity) {
  VX_NEW_ENVELOPE(e);
  const IID* iids[] = {&IID_IAttributeAwareness, &IID_IGeometry, &IID_IGeometry2, &IID_IGeometry3,
                       &IID_IGeometry4, &IID_IGeometry5, &IID_IClone, &IID_IEnvelope, &IID_IEnvelope2,
                       &IID_IEnvelope3, &IID_IEnvelope3D, &IID_IArea, &IID_IKOVAShape, &IID_IKOVAShape2,
                       &IID_IWkb, &IID_IVRXShape, &IID_IWin32Shape, &IID_IRelationalOperator,
                       &IID_IRelationalOperator3D, &IID_IProximityOperator, &IID_IProximityOperator3D,
                       &IID_ITransform2D, &IID_IPersistStream, &IID_IPersist, &IID_IHitTest, &IID_IMAware,
                       &IID_IZAware, &IID_IXMLSerialize, &IID_IXMLVersionSupport, &IID_IEnvelopeGEN};
  ComPtr<IUnknown> identity;
  ASSERT_EQ(e->QueryInterface(IID_IUnknown, identity.VoidAddress()), S_OK);
  for (const IID* iid : iids) {
    ComPtr<IUnknown> part;
    ASSERT_EQ(e->QueryInterface(*iid, part.VoidAddress()), S_OK) << GuidText(*iid).c_str();
    ComPtr<IUnknown> back;
    part->QueryInterface(IID_IUnknown, back.VoidAddress());
    EXPECT_EQ(back.Get(), identity.Get());
  }
  identity.Reset();
  kovaGeometryType type = kovaGeometryNull;
  e->get_GeometryType(&type);
  EXPECT_EQ(type, kovaGeometryEnvelope);
}

TEST_F(EnvelopeClient, SlotsOfDepthAndHeightAndTheZMRules) {
  VX_NEW_ENVELOPE(e);
  e->PutCoords(0, 0, 4, 2);
  e->put_Height(6);  // slot 20
  double h = 0;
  e->get_Height(&h);
  EXPECT_EQ(h, 6);
  // put_Depth (slot 18) on an envelope that is not Z aware.
  EXPECT_EQ(e->put_Depth(3), VX_E_NOT_Z_AWARE);
  ComPtr<IZAware> z;
  ASSERT_EQ(e.As(&z), S_OK);
  z->put_ZAware(VARIANT_TRUE);
  z.Reset();
  EXPECT_EQ(e->put_Depth(3), VX_E_Z_RANGE_EMPTY);  // aware, range empty
  e->put_ZMin(1);
  ASSERT_EQ(e->put_Depth(4), S_OK);
  double zmin = 0, zmax = 0;
  e->get_ZMin(&zmin);
  e->get_ZMax(&zmax);
  EXPECT_EQ(zmin, -1);
  EXPECT_EQ(zmax, 3);
}

TEST_F(EnvelopeClient, EmptyEnvelopeErrorsCarryTheirRecord) {
  VX_NEW_ENVELOPE(e);
  double x = 0;
  EXPECT_EQ(e->get_XMin(&x), VX_E_EMPTY);
  EXPECT_TRUE(std::isnan(x));
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, info.Address()), S_OK);
  BSTR source = nullptr, description = nullptr;
  info->GetSource(&source);
  info->GetDescription(&description);
  EXPECT_EQ(std::wstring(source), L"\"kova.Envelope\"");
  EXPECT_FALSE(std::wstring(description).empty());
  SysFreeString(source);
  SysFreeString(description);
}

TEST_F(EnvelopeClient, ShapeBufferAndStreamRoundTrip) {
  VX_NEW_ENVELOPE(e);
  e->PutCoords(-1, -2, 3, 4);
  ComPtr<IEnvelope2> e2;
  ASSERT_EQ(e.As(&e2), S_OK);
  ComPtr<IAttributeAwareness> aa;
  e.As(&aa);
  aa->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
  e2->PutZCoords(1, 2);
  e2->PutMCoords(3, 4);

  ComPtr<IKOVAShape2> shape;
  ASSERT_EQ(e.As(&shape), S_OK);
  LONG size = 0;
  shape->get_KOVAShapeSize(&size);
  EXPECT_EQ(size, 240);
  std::vector<BYTE> buffer(static_cast<size_t>(size));
  ASSERT_EQ(shape->ExportToKOVAShape(&size, buffer.data()), S_OK);

  VX_NEW_ENVELOPE(back);
  ComPtr<IKOVAShape> in;
  back.As(&in);
  LONG n = size;
  ASSERT_EQ(in->ImportFromKOVAShape(&n, buffer.data()), S_OK);
  ComPtr<IClone> a, b;
  e.As(&a);
  back.As(&b);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(a->IsEqual(b.Get(), &equal), S_OK);

  // Through a stream into a third envelope.
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Address()), S_OK);
  ComPtr<IPersistStream> ps;
  e.As(&ps);
  ASSERT_EQ(ps->Save(stream.Get(), TRUE), S_OK);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  VX_NEW_ENVELOPE(third);
  ComPtr<IPersistStream> ps3;
  third.As(&ps3);
  ASSERT_EQ(ps3->Load(stream.Get()), S_OK);
  ComPtr<IClone> c;
  third.As(&c);
  EXPECT_EQ(a->IsEqual(c.Get(), &equal), S_OK);
}

// Calls f on the envelope's interface I.
template <class I>
HRESULT Through(IEnvelope* e, HRESULT (*f)(I*)) {
  return f(As<I>(e).Get());
}

TEST_F(EnvelopeClient, EmptyAndUnawareFailuresNameTheirInterface) {
  VX_NEW_ENVELOPE(e);
  ComPtr<IArea> area = As<IArea>(e);
  ComPtr<ITransform2D> t2 = As<ITransform2D>(e);
  ComPtr<IZAware> za = As<IZAware>(e);
  ComPtr<IMAware> ma = As<IMAware>(e);
  ComPtr<IAttributeAwareness> aa = As<IAttributeAwareness>(e);
  ComPtr<IEnvelope3D> e3 = As<IEnvelope3D>(e);
  ComPtr<IProximityOperator3D> p3 = As<IProximityOperator3D>(e);
  VX_NEW_ENVELOPE(other);
  other->PutCoords(0, 0, 1, 1);
  double v = 0;
  ComPtr<IPoint> point;
  struct Case {
    const char* what;
    HRESULT hr;
    const IID* iid;
  };
  // A new envelope: empty, aware of nothing.
  const Case cases[] = {
      {"get_Width", e->get_Width(&v), &IID_IEnvelope},
      {"put_Height", e->put_Height(2), &IID_IEnvelope},
      {"Offset", e->Offset(1, 1), &IID_IEnvelope},
      {"Expand", e->Expand(1, 1, VARIANT_FALSE), &IID_IEnvelope},
      {"get_Area", area->get_Area(&v), &IID_IArea},
      {"get_Centroid", area->get_Centroid(point.Address()), &IID_IArea},
      {"Move", t2->Move(1, 1), &IID_ITransform2D},
      {"get_Depth", e->get_Depth(&v), &IID_IEnvelope},
      {"OffsetM", e->OffsetM(1), &IID_IEnvelope},
      {"DropZs", za->DropZs(), &IID_IZAware},
      {"DropMs", ma->DropMs(), &IID_IMAware},
      {"put_AttributeAwareness", aa->put_AttributeAwareness(0x100), &IID_IAttributeAwareness},
      {"Union3D", e3->Union3D(other.Get()), &IID_IEnvelope3D},
      {"ReturnDistance3D", p3->ReturnDistance3D(nullptr, &v), &IID_IProximityOperator3D},
  };
  const HRESULT expected[] = {VX_E_EMPTY, VX_E_EMPTY, VX_E_EMPTY, VX_E_EMPTY,
                              VX_E_EMPTY, VX_E_EMPTY, VX_E_EMPTY, VX_E_NOT_Z_AWARE,
                              VX_E_NOT_M_AWARE, VX_E_NOT_Z_AWARE, VX_E_NOT_M_AWARE, E_INVALIDARG,
                              VX_E_NOT_Z_AWARE, VX_E_NOT_Z_AWARE};
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].hr, expected[i]) << cases[i].what;
  // Each failure again, one at a time, to read its record.
  struct Again {
    const char* what;
    HRESULT (*call)(IEnvelope*);
    const IID* iid;
  };
  const Again again[] = {
      {"get_Width", [](IEnvelope* x) { double d; return x->get_Width(&d); }, &IID_IEnvelope},
      {"get_Area", [](IEnvelope* x) { return Through<IArea>(x, [](IArea* a) { double d; return a->get_Area(&d); }); },
       &IID_IArea},
      {"Move", [](IEnvelope* x) { return Through<ITransform2D>(x, [](ITransform2D* t) { return t->Move(1, 1); }); },
       &IID_ITransform2D},
      {"Rotate",
       [](IEnvelope* x) { return Through<ITransform2D>(x, [](ITransform2D* t) { return t->Rotate(nullptr, 1); }); },
       &IID_IGeometry},
      {"get_Depth", [](IEnvelope* x) { double d; return x->get_Depth(&d); }, &IID_IEnvelope},
      {"DropMs", [](IEnvelope* x) { return Through<IMAware>(x, [](IMAware* m) { return m->DropMs(); }); },
       &IID_IMAware},
  };
  for (const Again& a : again) {
    SetErrorInfo(0, nullptr);
    EXPECT_TRUE(FAILED(a.call(e.Get()))) << a.what;
    ErrorRecordTaken r = TakeErrorRecord();
    EXPECT_TRUE(IsEqualGUID(r.iid, *a.iid)) << a.what;
    EXPECT_EQ(r.source, L"\"kova.Envelope\"") << a.what;
    EXPECT_FALSE(r.description.empty()) << a.what;
  }

  // Awareness rules: value setters do not make the envelope aware; awareness makes the range
  // usable, an undefined range still fails with its own code and text.
  e->put_ZMin(5);
  VARIANT_BOOL aware = VARIANT_TRUE;
  EXPECT_EQ(za->get_ZAware(&aware), S_FALSE);
  EXPECT_EQ(aware, VARIANT_FALSE);
  za->put_ZAware(VARIANT_TRUE);
  e->PutCoords(0, 0, 1, 1);
  ASSERT_EQ(e->get_Depth(&v), S_OK);
  EXPECT_EQ(v, 0);
  ma->put_MAware(VARIANT_TRUE);
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(e->OffsetM(1), VX_E_M_RANGE_EMPTY);
  ErrorRecordTaken r = TakeErrorRecord();
  EXPECT_TRUE(IsEqualGUID(r.iid, IID_IEnvelope));
  EXPECT_FALSE(r.description.empty());
  ASSERT_EQ(za->DropZs(), S_OK);
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(e->ExpandZ(1, VARIANT_FALSE), VX_E_Z_RANGE_EMPTY);
  r = TakeErrorRecord();
  EXPECT_FALSE(r.description.empty());
  e->SetEmpty();
  EXPECT_EQ(za->get_ZAware(&aware), S_OK);  // emptying keeps awareness
  LONG simple = 0;
  EXPECT_EQ(aa->get_AttributeSimple(&simple), S_OK);
  EXPECT_EQ(simple, 0xD0);
}

// A kind of envelope for the document round trips.
struct Kind {
  LONG aware;
  bool empty;
  bool defined;
};

void MakeKind(const ComPtr<IEnvelope>& e, const Kind& k) {
  if (!k.empty) e->PutCoords(-1.25, 2.5, 3.75, 1e6);
  ComPtr<IAttributeAwareness> aa;
  e.As(&aa);
  aa->put_AttributeAwareness(k.aware);
  ComPtr<IEnvelope2> e2;
  e.As(&e2);
  if (k.defined && (k.aware & kovaAttrZ)) e2->PutZCoords(-7.5, 0.125);
  if (k.defined && (k.aware & kovaAttrM)) e2->PutMCoords(3, 9);
}

bool Same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Written through the real XML writer into document text, read back through the reader:
// both forms, every kind, with and without the spatial reference element.
TEST_F(EnvelopeClient, XmlDocumentsRoundTripThroughTheSerializer) {
  ComPtr<IXMLSerializer> serializer;
  ASSERT_EQ(CoCreateInstance(CLSID_XMLSerializer, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLSerializer,
                             serializer.VoidAddress()),
            S_OK);
  ComPtr<ISpatialReference> sr;
  ASSERT_EQ(CoCreateInstance(CLSID_UnknownCoordinateSystem, nullptr, CLSCTX_INPROC_SERVER, IID_ISpatialReference,
                             sr.VoidAddress()),
            S_OK);
  BSTR rootName = SysAllocString(L"Envelope");
  // The serialization flags of the XML framework, preset through a property set.
  BSTR binaryFlag = SysAllocString(L"XMLBinary");
  BSTR noReferenceFlag = SysAllocString(L"NoSpatialReference");

  std::vector<Kind> kinds;
  for (LONG aware : {0, 0x80, 0x40, 0xC0})
    for (bool empty : {false, true})
      for (bool defined : {true, false})
        if (defined || aware) kinds.push_back({aware, empty, defined});

  for (const Kind& k : kinds) {
    for (bool binary : {false, true}) {
      for (bool noReference : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "aware " << k.aware << (k.empty ? " empty" : "")
                                          << (k.defined ? " defined" : "") << (binary ? " binary" : " plain")
                                          << (noReference ? " no reference" : ""));
        VX_NEW_ENVELOPE(e);
        MakeKind(e, k);
        e->putref_SpatialReference(sr.Get());
        ComPtr<IPropertySet> properties;
        ASSERT_EQ(CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                                   properties.VoidAddress()),
                  S_OK);
        VARIANT on;
        VariantInit(&on);
        V_VT(&on) = VT_BOOL;
        V_BOOL(&on) = VARIANT_TRUE;
        if (binary) properties->SetProperty(binaryFlag, &on);
        if (noReference) properties->SetProperty(noReferenceFlag, &on);

        BSTR document = nullptr;
        ASSERT_EQ(serializer->WriteDocument(properties.Get(), rootName, nullptr, e.Get(), &document), S_OK);
        std::wstring text = document;
        EXPECT_NE(text.find(binary ? L":EnvelopeB\"" : L":EnvelopeN\""), std::wstring::npos) << text;
        EXPECT_EQ(text.find(L"<SpatialReference") != std::wstring::npos, !noReference) << text;

        ComPtr<IUnknown> object;
        ASSERT_EQ(serializer->ReadDocument(document, nullptr, object.Address()), S_OK) << text;
        SysFreeString(document);
        properties.Reset();
        ComPtr<IEnvelope2> back = As<IEnvelope2>(object);
        object.Reset();
        ASSERT_NE(back.Get(), nullptr);

        double a[4], b[4];
        e->QueryCoords(&a[0], &a[1], &a[2], &a[3]);
        back->QueryCoords(&b[0], &b[1], &b[2], &b[3]);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(Same(a[i], b[i])) << i;
        // The binary form keeps awareness as it is; the plain form is aware of a range only
        // when its lower value is defined.
        LONG expectedAware = binary || k.defined ? k.aware : 0;
        LONG got = -1;
        As<IAttributeAwareness>(back)->get_AttributeAwareness(&got);
        EXPECT_EQ(got, expectedAware);
        double lo0, hi0, lo1, hi1;
        if (expectedAware & kovaAttrZ) {
          As<IEnvelope2>(e)->QueryZCoords(&lo0, &hi0);
          back->QueryZCoords(&lo1, &hi1);
          EXPECT_TRUE(Same(lo0, lo1) && Same(hi0, hi1));
        }
        if (expectedAware & kovaAttrM) {
          As<IEnvelope2>(e)->QueryMCoords(&lo0, &hi0);
          back->QueryMCoords(&lo1, &hi1);
          EXPECT_TRUE(Same(lo0, lo1) && Same(hi0, hi1));
        }
        ComPtr<ISpatialReference> backSR;
        back->get_SpatialReference(backSR.Address());
        EXPECT_EQ(backSR.Get() != nullptr, !noReference);
      }
    }
  }
  SysFreeString(noReferenceFlag);
  SysFreeString(binaryFlag);
  SysFreeString(rootName);
}

// A document whose envelope lacks a corner is refused; one with a NaN corner reads as the
// empty envelope, whole; the empty envelope's WKB is the empty polygon.
TEST_F(EnvelopeClient, XmlCornersComeTogetherAndEmptyWkbHasNoRing) {
  VX_NEW_ENVELOPE(e);
  ComPtr<IXMLSerializer> serializer;
  ASSERT_EQ(CoCreateInstance(CLSID_XMLSerializer, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLSerializer,
                             serializer.VoidAddress()),
            S_OK);
  e->PutCoords(1, 2, 3, 4);
  BSTR rootName = SysAllocString(L"Envelope");
  BSTR document = nullptr;
  ASSERT_EQ(serializer->WriteDocument(nullptr, rootName, nullptr, e.Get(), &document), S_OK);
  const std::wstring text = document;
  SysFreeString(document);
  SysFreeString(rootName);
  const size_t open = text.find(L"<YMax>"), close = text.find(L"</YMax>");
  ASSERT_NE(open, std::wstring::npos);
  ASSERT_NE(close, std::wstring::npos);
  const struct {
    const char* name;
    std::wstring replacement;
    bool accepted;
  } cases[] = {{"missing corner", L"", false}, {"NaN corner", L"<YMax>NaN</YMax>", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring changed = text;
    changed.replace(open, close + 7 - open, c.replacement);
    BSTR damaged = SysAllocString(changed.c_str());
    ComPtr<IUnknown> object;
    HRESULT hr = serializer->ReadDocument(damaged, nullptr, object.Address());
    SysFreeString(damaged);
    if (!c.accepted) {
      EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    ComPtr<IEnvelope> back = As<IEnvelope>(object);
    ASSERT_NE(back.Get(), nullptr);
    double b[4] = {0, 0, 0, 0};
    back->QueryCoords(&b[0], &b[1], &b[2], &b[3]);
    for (double v : b) EXPECT_TRUE(std::isnan(v));
  }

  e->SetEmpty();
  ComPtr<IWkb> wkb = As<IWkb>(e);
  LONG size = 0;
  ASSERT_EQ(wkb->get_WkbSize(&size), S_OK);
  EXPECT_EQ(size, 9);
  BYTE bytes[93];
  size = 93;
  ASSERT_EQ(wkb->ExportToWkb(&size, bytes), S_OK);
  const BYTE emptyPolygon[9] = {1, 3, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(size, 9);
  EXPECT_EQ(std::memcmp(bytes, emptyPolygon, 9), 0);
}

TEST_F(EnvelopeClient, PointArrayFormTakesOnlyInterfacePointers) {
  VX_NEW_ENVELOPE(e);
  ComPtr<IEnvelopeGEN> gen = As<IEnvelopeGEN>(e);
  ASSERT_EQ(e->PutCoords(1, 2, 3, 4), S_OK);
  // Arrays whose elements have a pointer's size but are values: refused, the box kept.
  for (VARTYPE vt : {VT_R8, VT_I8, VT_DATE, VT_BSTR}) {
    SAFEARRAY* values = SafeArrayCreateVector(vt, 0, 2);
    ASSERT_NE(values, nullptr);
    if (vt == VT_BSTR) {
      BSTR text = SysAllocString(L"x");
      for (LONG i = 0; i < 2; ++i) ASSERT_EQ(SafeArrayPutElement(values, &i, text), S_OK);
      SysFreeString(text);
    } else {
      double* d = nullptr;
      ASSERT_EQ(SafeArrayAccessData(values, reinterpret_cast<void**>(&d)), S_OK);
      d[0] = 1.5;
      d[1] = 2.5;
      SafeArrayUnaccessData(values);
    }
    EXPECT_EQ(gen->DefineFromPoints(&values), E_INVALIDARG) << vt;
    SafeArrayDestroy(values);
    double xmin = 0, ymax = 0;
    e->get_XMin(&xmin);
    e->get_YMax(&ymax);
    EXPECT_EQ(xmin, 1);
    EXPECT_EQ(ymax, 4);
  }
  // An array of points defines the box.
  SAFEARRAY* points = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
  ASSERT_NE(points, nullptr);
  ComPtr<IPoint> a = New<IPoint>(CLSID_Point), b = New<IPoint>(CLSID_Point);
  a->PutCoords(-1, 5);
  b->PutCoords(7, -3);
  LONG i = 0;
  ASSERT_EQ(SafeArrayPutElement(points, &i, a.Get()), S_OK);
  i = 1;
  ASSERT_EQ(SafeArrayPutElement(points, &i, b.Get()), S_OK);
  EXPECT_EQ(gen->DefineFromPoints(&points), S_OK);
  SafeArrayDestroy(points);
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  e->QueryCoords(&xmin, &ymin, &xmax, &ymax);
  EXPECT_EQ(xmin, -1);
  EXPECT_EQ(ymin, -3);
  EXPECT_EQ(xmax, 7);
  EXPECT_EQ(ymax, 5);
}

}  // namespace
