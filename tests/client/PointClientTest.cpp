// The point through COM only: creation by class identifier, its forms, and unloading.
#include <cstring>
#include <vector>

#include "ClientFixture.h"
#include "vexa/geometry.h"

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

}  // namespace
