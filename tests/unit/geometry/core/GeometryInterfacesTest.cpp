// The pending answers the geometries take from their interface families: E_NOTIMPL with an
// error record that names the interface the method belongs to and the geometry's own source,
// through every interface pointer a client can hold.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/Unknown.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"

namespace KOVA {
namespace {

struct Pending {
  const char* name;
  std::function<HRESULT()> call;
  const IID* iid;
};

// Each call's answer and record; a stale record from an earlier call must not pass.
void ExpectPending(const std::vector<Pending>& cases, const wchar_t* source) {
  for (const Pending& c : cases) {
    SCOPED_TRACE(c.name);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.call(), E_NOTIMPL);
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    ASSERT_NE(info, nullptr);
    GUID iid{};
    info->GetGUID(&iid);
    EXPECT_TRUE(IsEqualGUID(iid, *c.iid));
    BSTR text = nullptr;
    info->GetSource(&text);
    EXPECT_NE(std::wstring(text ? text : L"").find(source), std::wstring::npos);
    SysFreeString(text);
    info->Release();
  }
}

TEST(PendingInterfaces, PointAnswersForEachInterface) {
  Point* p = new Point(1, 2, nullptr);
  IGeometry* viaGeometry = static_cast<IGeometry5*>(p);
  IGeometry* other = viaGeometry;
  VARIANT_BOOL b;
  double d;
  IGeometry* g = nullptr;
  std::vector<Pending> cases = {
      {"Touches", [&] { return p->Touches(other, &b); }, &IID_IRelationalOperator},
      {"Relation", [&] { return p->Relation(other, nullptr, &b); }, &IID_IRelationalOperator},
      {"Disjoint3D", [&] { return p->Disjoint3D(other, &b); }, &IID_IRelationalOperator3D},
      {"ReturnDistance", [&] { return p->ReturnDistance(other, &d); }, &IID_IProximityOperator},
      {"Union", [&] { return p->Union(other, &g); }, &IID_ITopologicalOperator},
      {"Difference", [&] { return p->Difference(other, &g); }, &IID_ITopologicalOperator},
  };
  ExpectPending(cases, L"kova.Point");
  // The 3D distance refuses a point without Z as such; with Z it is pending.
  EXPECT_EQ(p->ReturnDistance3D(other, &d), VX_E_NOT_Z_AWARE);
  p->put_ZAware(VARIANT_TRUE);
  ExpectPending({{"ReturnDistance3D", [&] { return p->ReturnDistance3D(other, &d); }, &IID_IProximityOperator3D}},
                L"kova.Point");
  p->Release();
}

// The operations that wait for a later layer: the pairs and constructions the environment
// answers (none in a layer's test) and the buffers of several distances.
TEST(PendingInterfaces, MultipointAnswersForEachInterface) {
  Multipoint* mp = new Multipoint(static_cast<IUnknown*>(nullptr));
  IGeometry* other = static_cast<IGeometry5*>(mp);
  VARIANT_BOOL b;
  double d = 1;
  IEnumGeometry* buffers = nullptr;
  std::vector<Pending> cases = {
      {"Relation", [&] { return mp->Relation(other, nullptr, &b); }, &IID_IRelationalOperator},
      {"Disjoint3D", [&] { return mp->Disjoint3D(other, &b); }, &IID_IRelationalOperator3D},
      {"ReturnDistance", [&] { return mp->ReturnDistance(other, &d); }, &IID_IProximityOperator},
      {"ConstructBuffers", [&] { return mp->ConstructBuffers(1, &d, &buffers); }, &IID_ITopologicalOperator2},
  };
  ExpectPending(cases, L"kova.Multipoint");
  EXPECT_EQ(mp->ReturnDistance3D(other, &d), VX_E_NOT_Z_AWARE);
  mp->put_ZAware(VARIANT_TRUE);
  ExpectPending({{"ReturnDistance3D", [&] { return mp->ReturnDistance3D(other, &d); }, &IID_IProximityOperator3D}},
                L"kova.Multipoint");
  mp->Release();
}

TEST(PendingInterfaces, EnvelopeAnswersForEachInterface) {
  Envelope* e = new Envelope(0, 0, 1, 1, nullptr);
  IGeometry* other = static_cast<IGeometry5*>(e);
  VARIANT_BOOL b;
  double d;
  std::vector<Pending> cases = {
      {"Crosses", [&] { return e->Crosses(other, &b); }, &IID_IRelationalOperator},
      {"ReturnDistance", [&] { return e->ReturnDistance(other, &d); }, &IID_IProximityOperator},
  };
  ExpectPending(cases, L"kova.Envelope");
  EXPECT_EQ(e->ReturnDistance3D(other, &d), VX_E_NOT_Z_AWARE);
  e->Release();
}

}  // namespace
}  // namespace KOVA
