// The projected coordinate system as a client sees it: made by its class factory, defined from
// components, its points checked against PROJ, its interfaces, copies and automation forms.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/results.h"
#include "vexa/srcomponents.h"
#include "vexa/srfactory.h"

namespace {

// Owns one BSTR for a scope. The conversion lends the string to a call without giving it up, so
// the callee must not free it. Copying is deleted because two owners would free the same string
// twice.
struct Bstr {
  BSTR b;
  explicit Bstr(const wchar_t* text) : b(SysAllocString(text)) {}
  ~Bstr() { SysFreeString(b); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return b; }  // NOLINT
};

// PROJ's conversion from WGS 84 longitude and latitude to the code, in easting, northing order.
class ProjPeer {
 public:
  // EPSG:4326 is declared latitude first, so the raw operation would read {15, 52} as latitude 15.
  // Normalizing gives a second operation that takes longitude first and returns easting first. It
  // is a separate object, so the raw one is destroyed here either way; proj_destroy accepts null,
  // which covers a code PROJ cannot resolve.
  explicit ProjPeer(int code) : m_ctx(proj_context_create()) {
    std::string target = "EPSG:" + std::to_string(code);
    PJ* raw = proj_create_crs_to_crs(m_ctx, "EPSG:4326", target.c_str(), nullptr);
    m_op = raw ? proj_normalize_for_visualization(m_ctx, raw) : nullptr;
    proj_destroy(raw);
  }
  // The operation was made in this context, so it has to go before the context does.
  ~ProjPeer() {
    proj_destroy(m_op);
    proj_context_destroy(m_ctx);
  }
  ProjPeer(const ProjPeer&) = delete;
  ProjPeer& operator=(const ProjPeer&) = delete;
  WKSPoint Forward(WKSPoint p) const {
    PJ_COORD c = proj_trans(m_op, PJ_FWD, proj_coord(p.X, p.Y, 0, 0));
    return {c.xy.x, c.xy.y};
  }

 private:
  PJ_CONTEXT* m_ctx;
  PJ* m_op = nullptr;
};

struct ParameterValue {
  const wchar_t* name;
  double value;
};

// Builds coordinate systems from their parts. The helpers return values, so they check with
// EXPECT: the ASSERT macros need a function returning void. A step that fails inside a helper is
// therefore recorded and the test goes on.
class ProjectedClient : public VexaClient {
 protected:
  // Creates an empty object of the class and fills it from its text form through
  // IKOVASpatialReference, then hands it back as the interface the caller needs.
  template <class T>
  ComPtr<T> Import(REFCLSID clsid, const wchar_t* text) {
    ComPtr<T> object = New<T>(clsid);
    Bstr b(text);
    LONG read = 0;
    EXPECT_EQ(As<IKOVASpatialReference>(object.Get())->ImportFromKOVASpatialReference(b, &read), S_OK);
    return object;
  }
  ComPtr<IGeographicCoordinateSystem> Wgs84() {
    ComPtr<IGeographicCoordinateSystemEdit> edit =
        New<IGeographicCoordinateSystemEdit>(CLSID_GeographicCoordinateSystem);
    auto datum = Import<IDatum>(CLSID_Datum, L"DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]]");
    auto primem = Import<IPrimeMeridian>(CLSID_PrimeMeridian, L"PRIMEM[\"Greenwich\",0.0]");
    auto unit = Import<IAngularUnit>(CLSID_AngularUnit, L"UNIT[\"Degree\",0.0174532925199433]");
    EXPECT_EQ(edit->DefineEx(const_cast<wchar_t*>(L"GCS_WGS_1984"), nullptr, nullptr, nullptr, nullptr, datum.Get(),
                             primem.Get(), unit.Get()),
              S_OK);
    return As<IGeographicCoordinateSystem>(edit.Get());
  }
  // Fills the parameter array from slot 0 in the order given and leaves the slots after the last
  // one null. The array has 16 slots and the loop does not check the count, so callers must pass
  // at most 16 values.
  ComPtr<IProjectedCoordinateSystem5> Define(const wchar_t* name, const wchar_t* method,
                                             std::vector<ParameterValue> values) {
    auto pcs = New<IProjectedCoordinateSystem5>(CLSID_ProjectedCoordinateSystem);
    auto projection = Import<IProjection>(CLSID_Projection, (std::wstring(L"PROJECTION[\"") + method + L"\"]").c_str());
    auto meter = Import<ILinearUnit>(CLSID_LinearUnit, L"UNIT[\"Meter\",1.0]");
    // Owns the parameter objects while the array carries bare pointers to them. Without it each
    // object would lose its last reference here at the end of its loop pass, before DefineEx reads
    // the array.
    std::vector<ComPtr<IParameter>> held;
    IParameter* parameters[16] = {};
    for (size_t i = 0; i < values.size(); ++i) {
      auto p = New<IParameterEdit>(CLSID_Parameter);
      Bstr n(values[i].name);
      EXPECT_EQ(p->put_Name(n), S_OK);
      EXPECT_EQ(p->put_Value(values[i].value), S_OK);
      held.push_back(As<IParameter>(p.Get()));
      parameters[i] = held.back().Get();
    }
    // The temporary returned by Wgs84() lives until the end of this full expression, so its bare
    // pointer stays valid for the whole call.
    EXPECT_EQ(As<IProjectedCoordinateSystemEdit>(pcs.Get())
                  ->DefineEx(const_cast<wchar_t*>(name), nullptr, nullptr, nullptr, nullptr, Wgs84().Get(),
                             meter.Get(), projection.Get(), parameters),
              S_OK);
    return pcs;
  }
  // Five parameters fill slots 0 to 4. AutomationForms depends on that count when it looks at
  // cells 4 and 5, so adding or removing one here changes that test too.
  ComPtr<IProjectedCoordinateSystem5> Utm33() {
    return Define(L"WGS_1984_UTM_Zone_33N", L"Transverse_Mercator",
                  {{L"False_Easting", 500000}, {L"False_Northing", 0}, {L"Central_Meridian", 15},
                   {L"Scale_Factor", 0.9996}, {L"Latitude_Of_Origin", 0}});
  }
  ComPtr<IProjectedCoordinateSystem5> WebMercator() {
    return Define(L"WGS_1984_Web_Mercator_Auxiliary_Sphere", L"Mercator_Auxiliary_Sphere",
                  {{L"False_Easting", 0}, {L"False_Northing", 0}, {L"Central_Meridian", 0}});
  }
};

// Checks the forward direction against PROJ and then the inverse by round trip. The UTM points go
// beyond the zone's own 12 to 18 degrees, as far as 6 degrees from the central meridian at {21,
// 70}, and south of the equator, where a false northing of 0 gives negative northings.
TEST_F(ProjectedClient, PointsMatchProj) {
  struct Case {
    const char* name;
    int code;
    std::vector<WKSPoint> lonLat;
  } cases[] = {
      {"utm 33", 32633, {{15, 52}, {12, 0.5}, {18.5, -30}, {9.2, 45.1}, {21, 70}}},
      {"web mercator", 3857, {{0, 0}, {-122.4, 37.8}, {139.7, 35.7}, {179.9, -80}, {-179.9, 84}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pcs = c.code == 32633 ? Utm33() : WebMercator();
    ProjPeer peer(c.code);
    // Forward overwrites the points in place, so it works on a copy and the originals stay
    // available both for PROJ and for the round trip.
    std::vector<WKSPoint> points = c.lonLat;
    ASSERT_EQ(pcs->Forward(static_cast<LONG>(points.size()), points.data()), S_OK);
    for (size_t i = 0; i < points.size(); ++i) {
      WKSPoint expected = peer.Forward(c.lonLat[i]);
      // The projected unit is the metre, so the tolerance is one millimetre.
      EXPECT_NEAR(points[i].X, expected.X, 1e-3) << i;
      EXPECT_NEAR(points[i].Y, expected.Y, 1e-3) << i;
    }
    ComPtr<IProjectedCoordinateSystem2> pcs2 = As<IProjectedCoordinateSystem2>(pcs.Get());
    // The input is now the projected result of the call above. With -180 passed, longitudes near
    // both ends, such as 179.9 and -179.9, must come back as they were given and not 360 degrees
    // away.
    ASSERT_EQ(pcs2->InverseWithShift(-180, static_cast<LONG>(points.size()), points.data()), S_OK);
    for (size_t i = 0; i < points.size(); ++i) {
      // 1e-9 degree is about 0.1 millimetre on the ground at the equator, tighter than the forward
      // check.
      EXPECT_NEAR(points[i].X, c.lonLat[i].X, 1e-9) << i;
      EXPECT_NEAR(points[i].Y, c.lonLat[i].Y, 1e-9) << i;
    }
    // One point that is not a number beside a good one yields S_FALSE, not an error. S_FALSE is a
    // success code, so a caller that tests only with SUCCEEDED does not learn that a point had no
    // result.
    WKSPoint bad[2] = {{std::nan(""), 0}, {10, 10}};
    EXPECT_EQ(pcs->Forward(2, bad), S_FALSE);
  }
}

TEST_F(ProjectedClient, InterfacesAndIdentity) {
  auto pcs = Utm33();
  IUnknown* first = nullptr;
  const IID* group[] = {&IID_IProjectedCoordinateSystem, &IID_IProjectedCoordinateSystem2,
                        &IID_IProjectedCoordinateSystem3, &IID_IProjectedCoordinateSystem4,
                        &IID_IProjectedCoordinateSystem5};
  for (const IID* iid : group) {
    void* p = nullptr;
    ASSERT_EQ(pcs->QueryInterface(*iid, &p), S_OK);
    // Kept only as an address to compare with: its reference is released in this same pass, and
    // pcs keeps the object alive.
    if (!first) first = static_cast<IUnknown*>(p);
    EXPECT_EQ(p, first);  // one implementation answers the whole chain
    static_cast<IUnknown*>(p)->Release();
  }
  // These interfaces need only be answered. Their addresses are not compared, because an object
  // may give a different pointer for each unrelated interface it implements.
  const IID* others[] = {&IID_IProjectedCoordinateSystem4GEN, &IID_ISpatialReference3, &IID_ISpatialReferenceInfo,
                         &IID_IClone, &IID_ICompareCoordinateSystems, &IID_IPersistStream,
                         &IID_IProjectedCoordinateSystemEdit, &IID_IProjectedCoordinateSystemImpl,
                         &IID_ISpatialReferenceAuthority, &IID_ISpatialReferenceTolerance,
                         &IID_IControlPrecision2, &IID_ISupportErrorInfo};
  for (const IID* iid : others) {
    void* p = nullptr;
    EXPECT_EQ(pcs->QueryInterface(*iid, &p), S_OK);
    if (p) static_cast<IUnknown*>(p)->Release();
  }
  // The getter hands over a new string, which the caller frees.
  BSTR name = nullptr;
  ASSERT_EQ(pcs->get_Name(&name), S_OK);
  EXPECT_EQ(std::wstring(name), L"WGS_1984_UTM_Zone_33N");
  SysFreeString(name);
}

TEST_F(ProjectedClient, EditsOfACloneLeaveTheSourceAlone) {
  auto pcs = Utm33();
  ComPtr<IClone> copy;
  ASSERT_EQ(As<IClone>(pcs.Get())->Clone(copy.Address()), S_OK);
  // Equality is told by S_OK and difference by S_FALSE. Both are success codes, so the checks
  // compare the exact value.
  EXPECT_EQ(As<IClone>(pcs.Get())->IsEqual(copy.Get(), nullptr), S_OK);
  auto other = As<IProjectedCoordinateSystem5>(copy.Get());
  // Moves the copy's central meridian from 15 to 21. Reading both objects afterwards shows that
  // the edit reached the copy and did not reach the source.
  ASSERT_EQ(other->put_CentralMeridian(VARIANT_TRUE, 21), S_OK);
  double cm = 0;
  ASSERT_EQ(pcs->get_CentralMeridian(VARIANT_TRUE, &cm), S_OK);
  EXPECT_DOUBLE_EQ(cm, 15);
  ASSERT_EQ(other->get_CentralMeridian(VARIANT_TRUE, &cm), S_OK);
  EXPECT_DOUBLE_EQ(cm, 21);
  EXPECT_EQ(As<IClone>(pcs.Get())->IsEqual(copy.Get(), nullptr), S_FALSE);
  // The geographic part follows the definition and refuses its own edits.
  ComPtr<IGeographicCoordinateSystem> gcs;
  ASSERT_EQ(pcs->get_GeographicCoordinateSystem(gcs.Address()), S_OK);
  void* edit = nullptr;
  // The definition could otherwise be changed from behind the projected system. The refusal must
  // also leave the out pointer null, as COM asks of a failed QueryInterface.
  EXPECT_EQ(gcs->QueryInterface(IID_IGeographicCoordinateSystemEdit, &edit), E_NOINTERFACE);
  EXPECT_EQ(edit, nullptr);
  double half = 0, small = 0;
  EXPECT_EQ(pcs->GetGCSParams(&half, &small), S_OK);
  // Half a turn in the geographic system's own unit, which is the degree here: 180 times
  // 0.0174532925199433 is pi.
  EXPECT_DOUBLE_EQ(half, 180);
  // Assign makes them equal again.
  ASSERT_EQ(As<IClone>(copy.Get())->Assign(As<IClone>(pcs.Get()).Get()), S_OK);
  // The source is assigned into the copy, so the copy's 21 gives way to 15 again.
  EXPECT_EQ(As<IClone>(pcs.Get())->IsEqual(copy.Get(), nullptr), S_OK);
}

TEST_F(ProjectedClient, AutomationForms) {
  auto pcs = Utm33();
  auto gen = As<IProjectedCoordinateSystem4GEN>(pcs.Get());
  ProjPeer peer(32633);
  SAFEARRAY* points = SafeArrayCreateVector(VT_DECIMAL, 0, 2);  // 16-byte cells hold the records
  // Takes the data pointer directly instead of through SafeArrayAccessData, so the test itself
  // adds no lock and the lock counts at the end belong to the calls alone. The results are read
  // through this same pointer, so Forward has to write into the existing array.
  auto* pd = static_cast<WKSPoint*>(points->pvData);
  pd[0] = {15, 52};
  pd[1] = {12, 40};
  ASSERT_EQ(gen->Forward(&points), S_OK);
  WKSPoint expected = peer.Forward({12, 40});
  EXPECT_NEAR(pd[1].X, expected.X, 1e-3);
  EXPECT_NEAR(pd[1].Y, expected.Y, 1e-3);
  // Four doubles take 32 bytes, as much as two points, so the size alone would pass. The refusal
  // rests on the element type.
  SAFEARRAY* doubles = SafeArrayCreateVector(VT_R8, 0, 4);
  EXPECT_EQ(gen->Forward(&doubles), E_INVALIDARG);
  EXPECT_EQ(gen->Inverse(static_cast<SAFEARRAY**>(nullptr)), E_POINTER);
  // Sixteen cells match the slots of the parameter array used by Define. A new array starts with
  // null cells, and destroying it releases the interfaces stored in it.
  SAFEARRAY* parameters = SafeArrayCreateVector(VT_UNKNOWN, 0, 16);
  ASSERT_EQ(gen->GetParameters(&parameters), S_OK);
  auto* cells = static_cast<IUnknown**>(parameters->pvData);
  // Utm33 gives five parameters, so cell 4 holds the last one and cell 5 is the first empty one.
  EXPECT_NE(cells[4], nullptr);
  EXPECT_EQ(cells[5], nullptr);
  for (SAFEARRAY* a : {points, doubles, parameters}) {
    // A locked array cannot be destroyed, so every call has to undo the locks it takes. The array
    // of doubles covers the refused call, where an early return could leave a lock behind.
    EXPECT_EQ(a->cLocks, 0u);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);
  }
}

}  // namespace

namespace {

// Systems by code from the environment: the same numbers as PROJ's for the same code, one
// shared definition per code, and edits that leave the other holders alone.
class ProjectedByCode : public VexaClient {
 protected:
  // Returns an empty pointer when the factory or the system cannot be made, so callers test the
  // result before they use it.
  ComPtr<IProjectedCoordinateSystem> ByCode(LONG code) {
    ComPtr<ISpatialReferenceFactory> factory = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IProjectedCoordinateSystem> pcs;
    if (factory) {
      EXPECT_EQ(factory->CreateProjectedCoordinateSystem(code, pcs.Address()), S_OK);
    }
    return pcs;
  }
};

// PROJ from the code's own geographic system to the code.
class CodePeer {
 public:
  // Starting from the code's own geographic system keeps datum shifts out of the comparison. For
  // 27700 a start from WGS 84 would add a shift of around a hundred metres. Each step runs only if
  // the one before it gave an object, and the intermediate objects are destroyed whether or not
  // the chain completed.
  explicit CodePeer(int code) : m_ctx(proj_context_create()) {
    std::string name = "EPSG:" + std::to_string(code);
    PJ* crs = proj_create(m_ctx, name.c_str());
    PJ* geo = crs ? proj_crs_get_geodetic_crs(m_ctx, crs) : nullptr;
    PJ* raw = geo ? proj_create_crs_to_crs_from_pj(m_ctx, geo, crs, nullptr, nullptr) : nullptr;
    m_op = raw ? proj_normalize_for_visualization(m_ctx, raw) : nullptr;
    proj_destroy(raw);
    proj_destroy(geo);
    proj_destroy(crs);
  }
  ~CodePeer() {
    proj_destroy(m_op);
    proj_context_destroy(m_ctx);
  }
  CodePeer(const CodePeer&) = delete;
  CodePeer& operator=(const CodePeer&) = delete;
  WKSPoint Run(PJ_DIRECTION direction, WKSPoint p) const {
    PJ_COORD c = proj_trans(m_op, direction, proj_coord(p.X, p.Y, 0, 0));
    return {c.xy.x, c.xy.y};
  }

 private:
  PJ_CONTEXT* m_ctx;
  PJ* m_op = nullptr;
};

// In zone 60 the central meridian is 177, so longitude -179.5 lies 3.5 degrees east of it across
// the 180 line. It has to project next to its neighbours, and the inverse has to bring back
// -179.5, not 180.5. The polar codes are tried at longitudes far from their central ones.
TEST_F(ProjectedByCode, PointsMatchProjForTheSameCode) {
  struct Case {
    int code;
    std::vector<WKSPoint> lonLat;
  } cases[] = {
      {32633, {{15, 52}, {12, 0.5}, {18.5, -30}}},   {32660, {{177, 10}, {-179.5, 40}, {175, 60}}},
      {2154, {{2.35, 48.85}, {-4.5, 48.4}}},          {27700, {{-0.13, 51.5}, {-3.2, 55.95}}},
      {3857, {{0, 0}, {-122.4, 37.8}, {179.9, -80}}}, {3413, {{-45, 75}, {100, 80}}},
      {3031, {{0, -75}, {120, -65}}},                 {3995, {{0, 80}, {-150, 75}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto pcs = ByCode(c.code);
    ASSERT_TRUE(pcs);
    CodePeer peer(c.code);
    LONG code = 0;
    EXPECT_EQ(pcs->get_FactoryCode(&code), S_OK);
    EXPECT_EQ(code, c.code);
    std::vector<WKSPoint> points = c.lonLat;
    ASSERT_EQ(pcs->Forward(static_cast<LONG>(points.size()), points.data()), S_OK);
    for (size_t i = 0; i < points.size(); ++i) {
      WKSPoint expected = peer.Run(PJ_FWD, c.lonLat[i]);
      EXPECT_NEAR(points[i].X, expected.X, 1e-3) << i;
      EXPECT_NEAR(points[i].Y, expected.Y, 1e-3) << i;
    }
    // Runs on the projected values left by Forward, so an error in either direction breaks the
    // round trip.
    ASSERT_EQ(pcs->Inverse(static_cast<LONG>(points.size()), points.data()), S_OK);
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].X, c.lonLat[i].X, 1e-9) << i;
      EXPECT_NEAR(points[i].Y, c.lonLat[i].Y, 1e-9) << i;
    }
  }
}

// Two separate requests for one code start out equal. Each edit goes to a, and b is read
// afterwards to see that it kept its values.
TEST_F(ProjectedByCode, OneDefinitionPerCodeAndPrivateEdits) {
  auto a = ByCode(32633);
  auto b = ByCode(32633);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(As<IClone>(a.Get())->IsEqual(As<IClone>(b.Get()).Get(), nullptr), S_OK);
  // An edit through either path leaves the other holder as it was.
  ASSERT_EQ(a->put_FalseEasting(0), S_OK);
  double v = 0;
  ASSERT_EQ(b->get_FalseEasting(&v), S_OK);
  EXPECT_DOUBLE_EQ(v, 500000);
  EXPECT_EQ(As<IClone>(a.Get())->IsEqual(As<IClone>(b.Get()).Get(), nullptr), S_FALSE);
  // Setting it back folds the definition into the cached one again.
  ASSERT_EQ(a->put_FalseEasting(500000), S_OK);
  // Only equality is observable here: with the false easting back at 500000 the two compare equal
  // again.
  EXPECT_EQ(As<IClone>(a.Get())->IsEqual(As<IClone>(b.Get()).Get(), nullptr), S_OK);
  ComPtr<IProjectedCoordinateSystemEdit> edit = As<IProjectedCoordinateSystemEdit>(a.Get());
  // Only the name is given. The null arguments leave the other parts as they were, which the
  // comparison without names confirms below.
  ASSERT_EQ(edit->DefineEx(const_cast<wchar_t*>(L"renamed"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr),
            S_OK);
  BSTR name = nullptr;
  ASSERT_EQ(b->get_Name(&name), S_OK);
  EXPECT_NE(std::wstring(name), L"renamed");
  SysFreeString(name);
  // Starts as false so that a call that succeeds without writing its answer fails the check.
  VARIANT_BOOL same = VARIANT_FALSE;
  EXPECT_EQ(As<IProjectedCoordinateSystem2>(a.Get())->IsEqualNoNames(b.Get(), &same), S_OK);
  EXPECT_EQ(same, VARIANT_TRUE);
}

}  // namespace
