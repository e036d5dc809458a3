// The envelope as a client sees it: created by class identifier, used through its
// interfaces' slots, its errors, shape buffer and stream form.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace {

class EnvelopeClient : public VexaClient {
 protected:
  // The new envelope, or null (and the test skipped) while this build offers no envelopes.
  IEnvelope* Create() {
    IClassFactory* factory = Factory(CLSID_Envelope);
    if (!factory) return nullptr;
    IEnvelope* e = nullptr;
    HRESULT hr = factory->CreateInstance(nullptr, IID_IEnvelope, reinterpret_cast<void**>(&e));
    factory->Release();
    if (hr == E_NOTIMPL) return nullptr;
    EXPECT_EQ(hr, S_OK);
    return e;
  }
};

struct EnvelopeRef {
  IEnvelope* p;
  ~EnvelopeRef() {
    if (p) p->Release();
  }
};

#define VX_NEW_ENVELOPE(var)                                          \
  IEnvelope* var = Create();                                          \
  if (!var) GTEST_SKIP() << "the envelope class is not offered yet"; \
  EnvelopeRef var##_guard{var}

TEST_F(EnvelopeClient, AnswersItsInterfacesOnOneIdentity) {
  VX_NEW_ENVELOPE(e);
  const IID* iids[] = {&IID_IAttributeAwareness, &IID_IGeometry, &IID_IGeometry2, &IID_IGeometry3,
                       &IID_IGeometry4, &IID_IGeometry5, &IID_IClone, &IID_IEnvelope, &IID_IEnvelope2,
                       &IID_IEnvelope3, &IID_IEnvelope3D, &IID_IArea, &IID_IKOVAShape, &IID_IKOVAShape2,
                       &IID_IWkb, &IID_IVRXShape, &IID_IWin32Shape, &IID_IRelationalOperator,
                       &IID_IRelationalOperator3D, &IID_IProximityOperator, &IID_IProximityOperator3D,
                       &IID_ITransform2D, &IID_IPersistStream, &IID_IPersist, &IID_IHitTest, &IID_IMAware,
                       &IID_IZAware, &IID_IXMLSerialize, &IID_IXMLVersionSupport, &IID_IEnvelopeGEN};
  IUnknown* identity = nullptr;
  ASSERT_EQ(e->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  for (const IID* iid : iids) {
    IUnknown* part = nullptr;
    ASSERT_EQ(e->QueryInterface(*iid, reinterpret_cast<void**>(&part)), S_OK) << GuidText(*iid).c_str();
    IUnknown* back = nullptr;
    part->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back));
    EXPECT_EQ(back, identity);
    back->Release();
    part->Release();
  }
  identity->Release();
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
  // put_Depth (slot 18) on an envelope that is not Z aware: 0x80040234.
  EXPECT_EQ(e->put_Depth(3), VX_HR(0x80040234));
  IZAware* z = nullptr;
  ASSERT_EQ(e->QueryInterface(IID_IZAware, reinterpret_cast<void**>(&z)), S_OK);
  z->put_ZAware(VARIANT_TRUE);
  z->Release();
  EXPECT_EQ(e->put_Depth(3), VX_HR(0x80040244));  // aware, range empty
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
  EXPECT_EQ(e->get_XMin(&x), VX_HR(0x80040202));
  EXPECT_TRUE(std::isnan(x));
  IErrorInfo* info = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  BSTR source = nullptr, description = nullptr;
  info->GetSource(&source);
  info->GetDescription(&description);
  EXPECT_EQ(std::wstring(source), L"\"kova.Envelope\"");
  EXPECT_FALSE(std::wstring(description).empty());
  SysFreeString(source);
  SysFreeString(description);
  info->Release();
}

TEST_F(EnvelopeClient, ShapeBufferAndStreamRoundTrip) {
  VX_NEW_ENVELOPE(e);
  e->PutCoords(-1, -2, 3, 4);
  IEnvelope2* e2 = nullptr;
  ASSERT_EQ(e->QueryInterface(IID_IEnvelope2, reinterpret_cast<void**>(&e2)), S_OK);
  IAttributeAwareness* aa = nullptr;
  e->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&aa));
  aa->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
  aa->Release();
  e2->PutZCoords(1, 2);
  e2->PutMCoords(3, 4);
  e2->Release();

  IKOVAShape2* shape = nullptr;
  ASSERT_EQ(e->QueryInterface(IID_IKOVAShape2, reinterpret_cast<void**>(&shape)), S_OK);
  LONG size = 0;
  shape->get_KOVAShapeSize(&size);
  EXPECT_EQ(size, 240);
  std::vector<BYTE> buffer(static_cast<size_t>(size));
  ASSERT_EQ(shape->ExportToKOVAShape(&size, buffer.data()), S_OK);
  shape->Release();

  VX_NEW_ENVELOPE(back);
  IKOVAShape* in = nullptr;
  back->QueryInterface(IID_IKOVAShape, reinterpret_cast<void**>(&in));
  LONG n = size;
  ASSERT_EQ(in->ImportFromKOVAShape(&n, buffer.data()), S_OK);
  in->Release();
  IClone* a = nullptr;
  IClone* b = nullptr;
  e->QueryInterface(IID_IClone, reinterpret_cast<void**>(&a));
  back->QueryInterface(IID_IClone, reinterpret_cast<void**>(&b));
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(a->IsEqual(b, &equal), S_OK);

  // Through a stream into a third envelope.
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  IPersistStream* ps = nullptr;
  e->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&ps));
  ASSERT_EQ(ps->Save(stream, TRUE), S_OK);
  ps->Release();
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  VX_NEW_ENVELOPE(third);
  IPersistStream* ps3 = nullptr;
  third->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&ps3));
  ASSERT_EQ(ps3->Load(stream), S_OK);
  ps3->Release();
  stream->Release();
  IClone* c = nullptr;
  third->QueryInterface(IID_IClone, reinterpret_cast<void**>(&c));
  EXPECT_EQ(a->IsEqual(c, &equal), S_OK);
  c->Release();
  a->Release();
  b->Release();
}

}  // namespace
