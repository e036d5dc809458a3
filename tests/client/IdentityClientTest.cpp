// Object identity through COM: an aggregated object's tear-off interfaces answer for the
// controlling (outer) object, as every other interface of the aggregate does.
#include <atomic>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/circulararc.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/segments.h"

namespace {

// A client object that aggregates one of the library's objects and exposes all its interfaces.
class Outer final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown)) {
      *out = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }  // lives on the test's stack

  IUnknown* inner = nullptr;  // the non-delegating unknown; the outer's own reference
  std::atomic<LONG> refs{1};
};

using IdentityClient = VexaClient;

TEST_F(IdentityClient, TearOffsOfAnAggregatedObjectAnswerTheOutersIdentityAndCount) {
  const std::vector<const IID*> objectBase = {&IID_ISupportErrorInfo, &IID_IClassID};
  struct Class {
    const char* name;
    const CLSID* clsid;
    const IID* own;  // an interface of the class proper
    std::vector<const IID*> tearOffs;
  } classes[] = {
      {"point", &CLSID_Point, &IID_IPoint, objectBase},
      {"multipoint", &CLSID_Multipoint, &IID_IPointCollection, objectBase},
      {"envelope", &CLSID_Envelope, &IID_IEnvelope, objectBase},
      {"circular arc", &CLSID_CircularArc, &IID_ICircularArc, objectBase},
      // A line's rarely asked interfaces are tear-offs too, of one block.
      {"line", &CLSID_Line, &IID_ILine,
       {&IID_ISupportErrorInfo, &IID_IClassID, &IID_ISegmentZ, &IID_IKOVASegment2, &IID_IProximityOperator,
        &IID_ICurve3D}},
  };
  for (const Class& c : classes) {
    for (const IID* tearOff : c.tearOffs) {
      const std::wstring iid = GuidText(*tearOff);
      SCOPED_TRACE(std::string(c.name) + " " + std::string(iid.begin(), iid.end()));
      Outer outer;
      {
        ComPtr<IClassFactory> factory = Factory(*c.clsid);
        ASSERT_TRUE(factory);
        ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
      }
      ASSERT_NE(outer.inner, nullptr);
      EXPECT_EQ(outer.refs, 1);  // creation takes nothing on the outer

      IUnknown* part = nullptr;
      ASSERT_EQ(outer.QueryInterface(*tearOff, reinterpret_cast<void**>(&part)), S_OK);
      EXPECT_EQ(outer.refs, 2);
      {
        ComPtr<IUnknown> identity;
        ASSERT_EQ(part->QueryInterface(IID_IUnknown, identity.VoidAddress()), S_OK);
        EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
        EXPECT_EQ(outer.refs, 3);
        ComPtr<IUnknown> own;
        EXPECT_EQ(part->QueryInterface(*c.own, own.VoidAddress()), S_OK);
        EXPECT_EQ(outer.refs, 4);
      }
      EXPECT_EQ(outer.refs, 2);
      part->AddRef();
      EXPECT_EQ(outer.refs, 3);
      part->Release();
      if (IsEqualGUID(*tearOff, IID_IClassID)) {
        CLSID clsid = GUID_NULL;
        EXPECT_EQ(static_cast<IClassID*>(part)->GetCLSID(&clsid), S_OK);
        EXPECT_TRUE(IsEqualGUID(clsid, *c.clsid));
      }
      part->Release();
      EXPECT_EQ(outer.refs, 1);
      outer.inner->Release();  // the aggregate goes; leak checking sees every tear-off freed
    }
  }
  EXPECT_EQ(canUnloadNow(), S_OK);
}

// Without aggregation the tear-off still leads back to the one identity of the object.
TEST_F(IdentityClient, TearOffsOfAPlainObjectAnswerItsIdentity) {
  ComPtr<IPoint> point;
  {
    ComPtr<IClassFactory> factory = Factory(CLSID_Point);
    ASSERT_TRUE(factory);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPoint, point.VoidAddress()), S_OK);
  }
  ComPtr<IUnknown> identity;
  ASSERT_EQ(point->QueryInterface(IID_IUnknown, identity.VoidAddress()), S_OK);
  for (const IID* tearOff : {&IID_ISupportErrorInfo, &IID_IClassID}) {
    ComPtr<IUnknown> part, back;
    ASSERT_EQ(point->QueryInterface(*tearOff, part.VoidAddress()), S_OK);
    ASSERT_EQ(part->QueryInterface(IID_IUnknown, back.VoidAddress()), S_OK);
    EXPECT_EQ(back.Get(), identity.Get());
  }
  point.Reset();
  identity.Reset();
  EXPECT_EQ(canUnloadNow(), S_OK);
}

}  // namespace
