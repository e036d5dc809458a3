// A method that succeeds leaves the thread's error record as it found it, even when it
// asks an empty geometry for coordinates on the way (which fails and records).
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/spatialref.h"
#include "vexa/xml.h"

namespace {

// Builders for the objects the cases run on. Each builder turns Z awareness on through a second
// interface of the same object, so the caller holds one object that also answers the 3D
// operations.
class ErrorRecordClient : public VexaClient {
 protected:
  ComPtr<IPoint> EmptyZPoint() {
    ComPtr<IPoint> p = CoNew<IPoint>(CLSID_Point);
    ComPtr<IZAware> z;
    EXPECT_EQ(p.As(&z), S_OK);
    z->put_ZAware(VARIANT_TRUE);
    return p;
  }
  // A box over 0 to 10 in x and y and 1 to 2 in z. Its coordinates are all set, so in the cases
  // that use it only the query point is empty.
  ComPtr<IEnvelope> ZBox() {
    ComPtr<IEnvelope> e = CoNew<IEnvelope>(CLSID_Envelope);
    e->PutCoords(0, 0, 10, 10);
    ComPtr<IZAware> z;
    EXPECT_EQ(e.As(&z), S_OK);
    z->put_ZAware(VARIANT_TRUE);
    ComPtr<IEnvelope2> e2;
    EXPECT_EQ(e.As(&e2), S_OK);
    e2->PutZCoords(1, 2);
    return e;
  }
};

// The caller owns the returned reference and must release it. The creating interface is released
// here because QueryInterface has already taken a reference of its own.
IErrorInfo* MakeRecord(const wchar_t* text) {
  ICreateErrorInfo* create = nullptr;
  EXPECT_EQ(CreateErrorInfo(&create), S_OK);
  create->SetDescription(const_cast<LPOLESTR>(text));
  IErrorInfo* info = nullptr;
  EXPECT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
  create->Release();
  return info;
}

TEST_F(ErrorRecordClient, SuccessOnEmptyGeometryKeepsThePreviousRecord) {
  struct Case {
    const char* name;
    std::function<HRESULT()> run;
  };
  // Each case returns the result of the one call it is about. Its setup runs inside the lambda
  // too, after the caller's record is in place, so a setup call that replaced the record would
  // also fail the case.
  const std::vector<Case> cases = {
      {"empty point written as XML",
       [&] {
         ComPtr<IXMLSerializer> serializer = CoNew<IXMLSerializer>(CLSID_XMLSerializer);
         ComPtr<IPoint> p = CoNew<IPoint>(CLSID_Point);
         BSTR root = SysAllocString(L"Point");
         BSTR document = nullptr;
         HRESULT hr = serializer->WriteDocument(nullptr, root, nullptr, p.Get(), &document);
         SysFreeString(root);
         SysFreeString(document);
         return hr;
       }},
      {"attributes taken from an empty point",
       [&] {
         ComPtr<IPoint> p = EmptyZPoint();
         // This point gets coordinates, so the only empty one in the case is the point the
         // attributes are taken from.
         p->PutCoords(1, 2);
         ComPtr<IPointAttributes2> attributes;
         EXPECT_EQ(p.As(&attributes), S_OK);
         ComPtr<IPoint> other = EmptyZPoint();
         return attributes->PutCommonAttributes(other.Get());
       }},
      {"envelope defined from points with an empty one",
       [&] {
         ComPtr<IEnvelope> e = CoNew<IEnvelope>(CLSID_Envelope);
         ComPtr<IPoint> a = CoNew<IPoint>(CLSID_Point);
         a->PutCoords(1, 2);
         ComPtr<IPoint> empty = CoNew<IPoint>(CLSID_Point);
         // The array only borrows the pointers; both owners live until the call has returned.
         IPoint* points[] = {a.Get(), empty.Get()};
         return e->DefineFromPoints(2, points);
       }},
      {"nearest point in 3D to an empty query",
       [&] {
         ComPtr<IEnvelope> e = ZBox();
         ComPtr<IProximityOperator3D> proximity;
         EXPECT_EQ(e.As(&proximity), S_OK);
         ComPtr<IPoint> query = EmptyZPoint(), nearest = EmptyZPoint();
         return proximity->QueryNearestPoint3D(query.Get(), kovaNoExtension, nearest.Get());
       }},
      {"hit test with an empty query",
       [&] {
         ComPtr<IEnvelope> e = ZBox();
         ComPtr<IHitTest> hitTest;
         EXPECT_EQ(e.As(&hitTest), S_OK);
         ComPtr<IPoint> query = CoNew<IPoint>(CLSID_Point), hit = CoNew<IPoint>(CLSID_Point);
         double distance = 0;
         LONG part = 0, segment = 0;
         VARIANT_BOOL right = VARIANT_FALSE, found = VARIANT_FALSE;
         return hitTest->HitTest(query.Get(), 1.0, 1 | 4 /* vertex, boundary */, hit.Get(), &distance, &part,
                                 &segment, &right, &found);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Our own reference keeps this object alive through the run, so its address cannot be reused
    // and an equal pointer afterwards means the very same record.
    IErrorInfo* before = MakeRecord(L"the caller's record");
    ASSERT_EQ(SetErrorInfo(0, before), S_OK);
    HRESULT hr = c.run();
    IErrorInfo* after = nullptr;
    // GetErrorInfo hands the record over and clears the thread's slot, so no record carries over
    // into the next case. With no record it leaves the pointer null.
    GetErrorInfo(0, &after);
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    EXPECT_EQ(after, before) << "the success left a record of its own, or none";
    if (after) after->Release();
    before->Release();
  }
}

}  // namespace
