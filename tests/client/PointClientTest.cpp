// The point through COM only: creation by class identifier, its forms, and unloading.
#include <cstring>
#include <vector>

#include <string>

#include "ClientFixture.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/xml.h"

namespace {

class PointClient : public VexaClient {
 protected:
  IPoint* NewPoint() {
    IClassFactory* factory = Factory(CLSID_Point);
    IPoint* p = nullptr;
    if (factory) {
      EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPoint, reinterpret_cast<void**>(&p)), S_OK);
      factory->Release();
    }
    return p;
  }
  template <class I>
  I* As(IUnknown* o, REFIID iid) {
    I* i = nullptr;
    EXPECT_EQ(o->QueryInterface(iid, reinterpret_cast<void**>(&i)), S_OK);
    return i;
  }
};

TEST_F(PointClient, AnswersItsInterfacesAndRoundTripsShapeAndWkb) {
  IPoint* p = NewPoint();
  ASSERT_NE(p, nullptr);
  for (const IID* iid : {&IID_IGeometry, &IID_IGeometry5, &IID_IMAware, &IID_IZAware, &IID_IPointIDAware,
                         &IID_IConstructPoint2, &IID_IRelationalOperator, &IID_IProximityOperator,
                         &IID_ITopologicalOperator, &IID_IHitTest, &IID_IWkb, &IID_IKOVAShape, &IID_IKOVAShape2,
                         &IID_IWin32Shape, &IID_IPersistStream, &IID_IClone, &IID_ITransform2D, &IID_ITransform3D,
                         &IID_IAttributeAwareness, &IID_IPointAttributes2, &IID_IMSnap, &IID_IXMLSerialize,
                         &IID_IConversionMGRS, &IID_IProximityOperator3D, &IID_IRelationalOperator3D,
                         &IID_IXMLVersionSupport, &IID_IVRXShape}) {
    IUnknown* i = nullptr;
    EXPECT_EQ(p->QueryInterface(*iid, reinterpret_cast<void**>(&i)), S_OK) << GuidText(*iid).c_str();
    if (i) i->Release();
  }
  p->PutCoords(1, 2);
  IAttributeAwareness* aa = As<IAttributeAwareness>(p, IID_IAttributeAwareness);
  aa->put_AttributeAwareness(128 | 64 | 16);
  p->put_Z(3);
  p->put_M(4);
  p->put_ID(7);
  IKOVAShape2* shape = As<IKOVAShape2>(p, IID_IKOVAShape2);
  LONG size = 0;
  ASSERT_EQ(shape->get_KOVAShapeSize(&size), S_OK);
  ASSERT_EQ(size, 40);
  std::vector<BYTE> b(40);
  ASSERT_EQ(shape->ExportToKOVAShape(&size, b.data()), S_OK);
  uint32_t word;
  std::memcpy(&word, b.data(), 4);
  EXPECT_EQ(word, 0xD0000034u);

  IPoint* q = NewPoint();
  IKOVAShape2* qs = As<IKOVAShape2>(q, IID_IKOVAShape2);
  size = 39;
  EXPECT_EQ(qs->ImportFromKOVAShape(&size, b.data()), E_INVALIDARG);
  size = 40;
  ASSERT_EQ(qs->ImportFromKOVAShape(&size, b.data()), S_OK);
  LONG id = 0;
  q->get_ID(&id);
  EXPECT_EQ(id, 7);

  IWkb* wkb = As<IWkb>(p, IID_IWkb);
  BYTE w[21];
  ASSERT_EQ(wkb->ExportToWkb(&size, w), S_OK);
  EXPECT_EQ(size, 21);
  IWkb* qw = As<IWkb>(q, IID_IWkb);
  ASSERT_EQ(qw->ImportFromWkb(&size, w), S_OK);
  VARIANT_BOOL aware = VARIANT_TRUE;
  IZAware* qz = As<IZAware>(q, IID_IZAware);
  EXPECT_EQ(qz->get_ZAware(&aware), S_FALSE);
  qz->Release();
  qw->Release();
  qs->Release();
  wkb->Release();
  shape->Release();
  aa->Release();
  q->Release();
  p->Release();
}

TEST_F(PointClient, StreamRoundTripAndUnload) {
  IPoint* p = NewPoint();
  ASSERT_NE(p, nullptr);
  p->PutCoords(5, 6);
  IPersistStream* ps = As<IPersistStream>(p, IID_IPersistStream);
  IStream* s = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
  ASSERT_EQ(ps->Save(s, TRUE), S_OK);
  LARGE_INTEGER zero{};
  s->Seek(zero, STREAM_SEEK_SET, nullptr);
  IPoint* q = NewPoint();
  IPersistStream* qs = As<IPersistStream>(q, IID_IPersistStream);
  ASSERT_EQ(qs->Load(s), S_OK);
  double x = 0, y = 0;
  q->QueryCoords(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  s->Release();
  qs->Release();
  q->Release();
  ps->Release();
  p->Release();
  EXPECT_EQ(canUnloadNow(), S_OK);
}

// Both XML forms: the library's serializer writes the document and makes a new point of its
// recorded type when it reads it back.
TEST_F(PointClient, BothXmlFormsRoundTripThroughTheFramework) {
  IXMLSerializer* serializer = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_XMLSerializer, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLSerializer,
                             reinterpret_cast<void**>(&serializer)),
            S_OK);
  IPoint* p = NewPoint();
  ASSERT_NE(p, nullptr);
  IAttributeAwareness* aa = As<IAttributeAwareness>(p, IID_IAttributeAwareness);
  aa->put_AttributeAwareness(128 | 64 | 16);
  p->PutCoords(0.1, -2.5);
  p->put_Z(3);
  p->put_M(1e-300);
  p->put_ID(-7);
  IKOVAShape2* shape = As<IKOVAShape2>(p, IID_IKOVAShape2);
  BYTE expected[40];
  LONG size = 40;
  ASSERT_EQ(shape->ExportToKOVAShape(&size, expected), S_OK);
  BSTR name = SysAllocString(L"Point"), ns = SysAllocString(L""), binaryFlag = SysAllocString(L"XMLBinary");
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "elements");
    IPropertySet* props = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                               reinterpret_cast<void**>(&props)),
              S_OK);
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BOOL;
    V_BOOL(&v) = binary ? VARIANT_TRUE : VARIANT_FALSE;
    ASSERT_EQ(props->SetProperty(binaryFlag, &v), S_OK);
    BSTR document = nullptr;
    ASSERT_EQ(serializer->WriteDocument(props, name, ns, p, &document), S_OK);
    std::wstring text(document);
    EXPECT_NE(text.find(binary ? L"PointB" : L"PointN"), std::wstring::npos);
    IUnknown* back = nullptr;
    ASSERT_EQ(serializer->ReadDocument(document, nullptr, &back), S_OK);
    ASSERT_NE(back, nullptr);
    IKOVAShape2* backShape = As<IKOVAShape2>(back, IID_IKOVAShape2);
    BYTE got[40] = {};
    size = 40;
    ASSERT_EQ(backShape->ExportToKOVAShape(&size, got), S_OK);
    EXPECT_EQ(size, 40);
    EXPECT_EQ(std::memcmp(got, expected, 40), 0);
    backShape->Release();
    back->Release();

    if (!binary) {
      // X NaN with Y 5 reads as an empty point, not as (5, 5).
      size_t at = text.find(L"<X>0.1</X>");
      ASSERT_NE(at, std::wstring::npos);
      text.replace(at, 10, L"<X>NaN</X>");
      BSTR damaged = SysAllocString(text.c_str());
      ASSERT_EQ(serializer->ReadDocument(damaged, nullptr, &back), S_OK);
      IGeometry* g = As<IGeometry>(back, IID_IGeometry);
      VARIANT_BOOL empty = VARIANT_FALSE;
      EXPECT_EQ(g->get_IsEmpty(&empty), S_OK);
      EXPECT_EQ(empty, VARIANT_TRUE);
      g->Release();
      back->Release();
      SysFreeString(damaged);
    }
    SysFreeString(document);
    props->Release();
  }
  SysFreeString(binaryFlag);
  SysFreeString(ns);
  SysFreeString(name);
  shape->Release();
  aa->Release();
  p->Release();
  serializer->Release();
  EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(PointClient, EnvelopeAndClip) {
  IPoint* p = NewPoint();
  ASSERT_NE(p, nullptr);
  p->PutCoords(2, 3);
  IEnvelope* e = nullptr;
  ASSERT_EQ(p->get_Envelope(&e), S_OK);
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  ASSERT_EQ(e->QueryCoords(&xmin, &ymin, &xmax, &ymax), S_OK);
  EXPECT_EQ(xmin, 2);
  EXPECT_EQ(ymax, 3);
  ITopologicalOperator* topo = As<ITopologicalOperator>(p, IID_ITopologicalOperator);
  e->PutCoords(0, 0, 2, 3);  // the point sits on the upper-right corner
  ASSERT_EQ(topo->Clip(e), S_OK);
  VARIANT_BOOL empty = VARIANT_TRUE;
  p->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_FALSE);
  e->PutCoords(0, 0, 1, 1);
  ASSERT_EQ(topo->Clip(e), S_OK);
  p->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
  topo->Release();
  e->Release();
  p->Release();
  EXPECT_EQ(canUnloadNow(), S_OK);
}

}  // namespace
