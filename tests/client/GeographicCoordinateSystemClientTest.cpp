// The geographic coordinate system as a client sees it: made by its class factory, defined
// from components, with its window, its authority, its vertical system and MGRS texts
// checked against GeographicLib.
#include <gtest/gtest.h>

#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/results.h"
#include "vexa/srcomponents.h"

namespace {

constexpr double c_pi = 3.14159265358979323846;

std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

struct Bstr {
  BSTR b;
  explicit Bstr(const wchar_t* text) : b(SysAllocString(text)) {}
  Bstr() : b(nullptr) {}
  ~Bstr() { SysFreeString(b); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return b; }  // NOLINT
  BSTR* Address() {
    SysFreeString(b);
    b = nullptr;
    return &b;
  }
};

class GeographicClient : public VexaClient {
 protected:
  template <class I>
  ComPtr<I> Create(REFCLSID clsid) {
    ComPtr<IClassFactory> factory = Factory(clsid);
    ComPtr<I> object;
    if (factory) {
      EXPECT_EQ(factory->CreateInstance(nullptr, VX_IID_OF(I), object.VoidAddress()), S_OK);
    }
    return object;
  }

  ComPtr<IDatum> Wgs84() {
    ComPtr<IDatum> datum = Create<IDatum>(CLSID_Datum);
    Bstr text(L"DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]]");
    LONG read = 0;
    EXPECT_EQ(As<IKOVASpatialReference>(datum.Get())->ImportFromKOVASpatialReference(text, &read), S_OK);
    return datum;
  }
  ComPtr<IPrimeMeridian> Greenwich() {
    ComPtr<IPrimeMeridianEdit> edit = Create<IPrimeMeridianEdit>(CLSID_PrimeMeridian);
    double longitude = 0;
    Bstr name(L"Greenwich");
    EXPECT_EQ(edit->DefineEx(name, nullptr, nullptr, nullptr, &longitude), S_OK);
    return As<IPrimeMeridian>(edit.Get());
  }
  ComPtr<IAngularUnit> Angular(const wchar_t* unitName, double radiansPerUnit) {
    ComPtr<IAngularUnitEdit> edit = Create<IAngularUnitEdit>(CLSID_AngularUnit);
    Bstr name(unitName);
    EXPECT_EQ(edit->DefineEx(name, nullptr, nullptr, nullptr, &radiansPerUnit), S_OK);
    return As<IAngularUnit>(edit.Get());
  }
  ComPtr<IGeographicCoordinateSystem2> Gcs(const wchar_t* name, double radiansPerUnit) {
    ComPtr<IGeographicCoordinateSystem2> gcs = Create<IGeographicCoordinateSystem2>(CLSID_GeographicCoordinateSystem);
    ComPtr<IGeographicCoordinateSystemEdit> edit = As<IGeographicCoordinateSystemEdit>(gcs.Get());
    EXPECT_EQ(edit->DefineEx(const_cast<wchar_t*>(name), const_cast<wchar_t*>(L"alias"), nullptr, nullptr,
                             const_cast<wchar_t*>(L"everywhere"), Wgs84().Get(), Greenwich().Get(),
                             Angular(L"Unit", radiansPerUnit).Get()),
              S_OK);
    return gcs;
  }
};

TEST_F(GeographicClient, DefinedFromComponentsItAnswersItsPartsAndWindow) {
  struct Case {
    double radiansPerUnit;
    double halfTurn;
  } cases[] = {{c_pi / 180.0, 180.0}, {1.0, c_pi}, {c_pi / 200.0, 200.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.halfTurn);
    ComPtr<IGeographicCoordinateSystem2> gcs = Gcs(L"GCS_Client", c.radiansPerUnit);
    Bstr name, alias, usage;
    ASSERT_EQ(gcs->get_Name(name.Address()), S_OK);
    ASSERT_EQ(gcs->get_Alias(alias.Address()), S_OK);
    ASSERT_EQ(gcs->get_Usage(usage.Address()), S_OK);
    EXPECT_EQ(Text(name), L"GCS_Client");
    EXPECT_EQ(Text(alias), L"alias");
    EXPECT_EQ(Text(usage), L"everywhere");
    ComPtr<IDatum> datum;
    ASSERT_EQ(gcs->get_Datum(datum.Address()), S_OK);
    Bstr datumName;
    ASSERT_EQ(datum->get_Name(datumName.Address()), S_OK);
    EXPECT_EQ(Text(datumName), L"D_WGS_1984");
    ComPtr<IAngularUnit> unit;
    ASSERT_EQ(gcs->get_CoordinateUnit(unit.Address()), S_OK);
    double factor = 0;
    ASSERT_EQ(unit->get_RadiansPerUnit(&factor), S_OK);
    EXPECT_EQ(factor, c.radiansPerUnit);

    double half = 0, small = 0;
    ASSERT_EQ(gcs->GetGCSParams(&half, &small), S_OK);
    EXPECT_NEAR(half, c.halfTurn, 1e-12 * c.halfTurn);
    EXPECT_NEAR(small, 2e-7 / c.radiansPerUnit, 1e-20 / c.radiansPerUnit);
    WKSEnvelope horizon{};
    ASSERT_EQ(gcs->GetHorizon(&horizon), S_OK);
    EXPECT_NEAR(horizon.XMin, -c.halfTurn, 1e-12 * c.halfTurn);
    EXPECT_NEAR(horizon.YMax, 0.5 * c.halfTurn, 1e-12 * c.halfTurn);

    // The window in degrees whatever the unit.
    ASSERT_EQ(gcs->put_LeftLongitude(VARIANT_TRUE, -90.0), S_OK);
    double right = 0;
    ASSERT_EQ(gcs->get_RightLongitude(VARIANT_TRUE, &right), S_OK);
    EXPECT_NEAR(right, 270.0, 1e-9);
    WKSEnvelope extent{-350 * c.halfTurn / 180, 0, -10 * c.halfTurn / 180, 1};
    ASSERT_EQ(gcs->put_ExtentHint(&extent), S_OK);
    double left = 0;
    ASSERT_EQ(gcs->get_LeftLongitude(VARIANT_TRUE, &left), S_OK);
    EXPECT_NEAR(left, -360.0, 1e-9);
  }
}

TEST_F(GeographicClient, RefusedDefinitionsLeaveTheSystemAsItWas) {
  ComPtr<IGeographicCoordinateSystem2> gcs = Gcs(L"Kept", c_pi / 180.0);
  ComPtr<IGeographicCoordinateSystemEdit> edit = As<IGeographicCoordinateSystemEdit>(gcs.Get());
  ComPtr<ILinearUnit> meter = Create<ILinearUnit>(CLSID_LinearUnit);
  {
    ComPtr<ILinearUnitEdit> meterEdit = As<ILinearUnitEdit>(meter.Get());
    double one = 1;
    Bstr name(L"Meter");
    ASSERT_EQ(meterEdit->DefineEx(name, nullptr, nullptr, nullptr, &one), S_OK);
  }
  // VARIANT form: a datum argument that holds a linear unit.
  VARIANT notADatum;
  VariantInit(&notADatum);
  V_VT(&notADatum) = VT_UNKNOWN;
  V_UNKNOWN(&notADatum) = meter.Get();
  VARIANT name;
  VariantInit(&name);
  V_VT(&name) = VT_BSTR;
  V_BSTR(&name) = SysAllocString(L"Other");
  EXPECT_EQ(edit->Define(&name, nullptr, nullptr, nullptr, nullptr, &notADatum, nullptr, nullptr), E_INVALIDARG);
  VariantClear(&name);
  // A name one byte over the engine's names.
  std::wstring tooLong(64, L'x');
  EXPECT_EQ(edit->DefineEx(tooLong.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            E_INVALIDARG);
  // A new, undefined system has nothing to keep: the components must all be given.
  ComPtr<IGeographicCoordinateSystem2> empty = Create<IGeographicCoordinateSystem2>(CLSID_GeographicCoordinateSystem);
  EXPECT_EQ(As<IGeographicCoordinateSystemEdit>(empty.Get())
                ->DefineEx(nullptr, nullptr, nullptr, nullptr, nullptr, Wgs84().Get(), nullptr, nullptr),
            VX_E_DEFINE_REFUSED);
  Bstr kept;
  ASSERT_EQ(gcs->get_Name(kept.Address()), S_OK);
  EXPECT_EQ(Text(kept), L"Kept");
  double half = 0, small = 0;
  ASSERT_EQ(gcs->GetGCSParams(&half, &small), S_OK);
  EXPECT_EQ(half, 180.0);
}

TEST_F(GeographicClient, AuthorityIsSetOnTheDefinition) {
  ComPtr<IGeographicCoordinateSystem2> gcs = Gcs(L"GCS_WGS_1984", c_pi / 180.0);
  ComPtr<ISpatialReferenceAuthority> authority = As<ISpatialReferenceAuthority>(gcs.Get());
  Bstr name(L"EPSG");
  ASSERT_EQ(authority->Define(name, 4326, nullptr), S_OK);
  Bstr readName, readVersion;
  LONG code = 0;
  ASSERT_EQ(authority->get_AuthorityName(readName.Address()), S_OK);
  ASSERT_EQ(authority->get_Version(readVersion.Address()), S_OK);
  ASSERT_EQ(authority->get_Code(&code), S_OK);
  EXPECT_EQ(Text(readName), L"EPSG");
  EXPECT_EQ(Text(readVersion), L"");
  EXPECT_EQ(code, 4326);
  ComPtr<ISpatialReferenceAuthority> undefined =
      Create<ISpatialReferenceAuthority>(CLSID_GeographicCoordinateSystem);
  EXPECT_EQ(undefined->Define(name, 1, nullptr), VX_E_UNDEFINED);
}

TEST_F(GeographicClient, ZUnitAttachesAndRemovesAVerticalSystem) {
  ComPtr<IGeographicCoordinateSystem2> gcs = Gcs(L"GCS_Z", c_pi / 180.0);
  ComPtr<ISpatialReference3> reference = As<ISpatialReference3>(gcs.Get());
  ComPtr<ILinearUnitEdit> footEdit = Create<ILinearUnitEdit>(CLSID_LinearUnit);
  double footFactor = 0.3048;
  Bstr footName(L"Foot");
  ASSERT_EQ(footEdit->DefineEx(footName, nullptr, nullptr, nullptr, &footFactor), S_OK);
  ComPtr<ILinearUnit> foot = As<ILinearUnit>(footEdit.Get());
  ASSERT_EQ(reference->put_ZCoordinateUnit(foot.Get()), S_OK);
  ComPtr<IVerticalCoordinateSystem> vcs;
  ASSERT_EQ(reference->get_VerticalCoordinateSystem(vcs.Address()), S_OK);
  ASSERT_TRUE(vcs);
  ComPtr<ILinearUnit> zUnit;
  ASSERT_EQ(reference->get_ZCoordinateUnit(zUnit.Address()), S_OK);
  double meters = 0;
  ASSERT_EQ(zUnit->get_MetersPerUnit(&meters), S_OK);
  EXPECT_EQ(meters, 0.3048);
  ASSERT_EQ(reference->put_ZCoordinateUnit(nullptr), S_OK);
  ASSERT_EQ(reference->get_VerticalCoordinateSystem(vcs.Address()), S_OK);
  EXPECT_FALSE(vcs);
  ASSERT_EQ(reference->get_ZCoordinateUnit(zUnit.Address()), S_OK);
  EXPECT_FALSE(zUnit);
}

struct MgrsCase {
  double lon, lat;
  int precision;
  short round;
};

TEST_F(GeographicClient, MgrsAgreesWithGeographicLib) {
  ComPtr<IGeographicCoordinateSystem2> gcs = Gcs(L"GCS_WGS_1984", c_pi / 180.0);
  ComPtr<IGeographicCoordinateSystemImpl> mgrs = As<IGeographicCoordinateSystemImpl>(gcs.Get());
  const MgrsCase cases[] = {{2.2945, 48.8584, 5, 0}, {-122.4194, 37.7749, 4, 0}, {139.6917, 35.6895, 2, 0},
                            {18.4241, -33.9249, 5, 0}, {0.0, 0.0, 5, 0},          {-179.9, -60.0, 3, 0}};
  for (const MgrsCase& c : cases) {
    SCOPED_TRACE(c.lat);
    Bstr text;
    ASSERT_EQ(mgrs->MGRSFromCoords(c.lon, c.lat, c.precision, c.round, kovaMGRSMode_Automatic, text.Address()), S_OK);
    int zone = 0;
    bool north = false;
    double x = 0, y = 0;
    GeographicLib::UTMUPS::Forward(c.lat, c.lon, zone, north, x, y);
    std::string expect;
    GeographicLib::MGRS::Forward(zone, north, x, y, c.lat, c.precision, expect);
    EXPECT_EQ(Text(text), std::wstring(expect.begin(), expect.end()));

    int precision = 0;
    GeographicLib::MGRS::Reverse(expect, zone, north, x, y, precision, true);
    double lat = 0, lon = 0;
    GeographicLib::UTMUPS::Reverse(zone, north, x, y, lat, lon);
    double gotX = NAN, gotY = NAN;
    ASSERT_EQ(mgrs->CoordsFromMGRS(text, kovaMGRSMode_Automatic, &gotX, &gotY), S_OK);
    EXPECT_NEAR(gotX, lon, 1e-9);
    EXPECT_NEAR(gotY, lat, 1e-9);
  }
  double x = 0, y = 0;
  EXPECT_EQ(mgrs->CoordsFromMGRS(const_cast<wchar_t*>(L"not a grid reference"), kovaMGRSMode_Automatic, &x, &y),
            E_FAIL);
  Bstr none;
  EXPECT_EQ(mgrs->MGRSFromCoords(INFINITY, 0, 5, 0, kovaMGRSMode_Automatic, none.Address()), E_FAIL);
}

TEST_F(GeographicClient, EqualDefinitionsShareOneEntryUntilOneIsEdited) {
  ComPtr<IGeographicCoordinateSystem2> a = Gcs(L"GCS_Shared", c_pi / 180.0);
  ComPtr<IGeographicCoordinateSystem2> b = Gcs(L"GCS_Shared", c_pi / 180.0);
  ComPtr<IClone> ca = As<IClone>(a.Get());
  ComPtr<IClone> cb = As<IClone>(b.Get());
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(ca->IsEqual(cb.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  LONG_PTR ea = 0, eb = 0;
  ASSERT_EQ(a->get_SpatialReferenceImpl(&ea), S_OK);
  ASSERT_EQ(b->get_SpatialReferenceImpl(&eb), S_OK);
  EXPECT_EQ(ea, eb);

  // A clone shares too; editing it leaves the others as they are.
  ComPtr<IClone> copy;
  ASSERT_EQ(ca->Clone(copy.Address()), S_OK);
  EXPECT_EQ(ca->IsEqual(copy.Get(), nullptr), S_OK);
  ComPtr<IGeographicCoordinateSystemEdit> edit = As<IGeographicCoordinateSystemEdit>(copy.Get());
  ASSERT_EQ(edit->DefineEx(const_cast<wchar_t*>(L"GCS_Other"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            S_OK);
  EXPECT_EQ(ca->IsEqual(copy.Get(), nullptr), S_FALSE);
  EXPECT_EQ(ca->IsEqual(cb.Get(), nullptr), S_OK);
  Bstr name;
  ASSERT_EQ(a->get_Name(name.Address()), S_OK);
  EXPECT_EQ(Text(name), L"GCS_Shared");
  // Defined back, it folds into the shared entry again.
  ASSERT_EQ(edit->DefineEx(const_cast<wchar_t*>(L"GCS_Shared"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            S_OK);
  EXPECT_EQ(ca->IsEqual(copy.Get(), nullptr), S_OK);

  // The authority set through one holder stays that holder's.
  ComPtr<ISpatialReferenceAuthority> authority = As<ISpatialReferenceAuthority>(b.Get());
  Bstr epsg(L"EPSG");
  ASSERT_EQ(authority->Define(epsg, 4326, nullptr), S_OK);
  LONG code = -1;
  ASSERT_EQ(As<ISpatialReferenceAuthority>(a.Get())->get_Code(&code), S_OK);
  EXPECT_EQ(code, 0);

  // Assign shares the source's entry and keeps the target's window.
  ComPtr<IGeographicCoordinateSystem2> target = Gcs(L"GCS_Target", c_pi / 180.0);
  ASSERT_EQ(target->put_LeftLongitude(VARIANT_TRUE, 0.0), S_OK);
  ComPtr<IClone> ct = As<IClone>(target.Get());
  ASSERT_EQ(ct->Assign(ca.Get()), S_OK);
  EXPECT_EQ(ct->IsEqual(ca.Get(), nullptr), S_OK);
  double left = NAN;
  ASSERT_EQ(target->get_LeftLongitude(VARIANT_TRUE, &left), S_OK);
  EXPECT_EQ(left, 0.0);
  ComPtr<ICompareCoordinateSystems> compare = As<ICompareCoordinateSystems>(target.Get());
  EXPECT_EQ(compare->IsEqualLeftLongitude(As<ISpatialReference>(a.Get()).Get(), VARIANT_TRUE, nullptr), S_FALSE);
}

// Each thread has its own environment and cache: systems defined and converted on several
// threads at once do not meet.
TEST_F(GeographicClient, DefinitionsAndMgrsOnSeveralThreads) {
  constexpr int c_threads = 4;
  std::vector<int> failures(c_threads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < c_threads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        ComPtr<IGeographicCoordinateSystem2> gcs = Gcs(L"GCS_Thread", c_pi / 180.0);
        ComPtr<IGeographicCoordinateSystemImpl> mgrs;
        if (!gcs || FAILED(gcs->QueryInterface(IID_IGeographicCoordinateSystemImpl, mgrs.VoidAddress()))) {
          ++failures[t];
          continue;
        }
        double lon = -170.0 + 17.0 * t + i, lat = -50.0 + 5.0 * i;
        Bstr text;
        double x = NAN, y = NAN;
        if (mgrs->MGRSFromCoords(lon, lat, 5, 0, kovaMGRSMode_Automatic, text.Address()) != S_OK ||
            mgrs->CoordsFromMGRS(text, kovaMGRSMode_Automatic, &x, &y) != S_OK || !(std::fabs(x - lon) < 1e-4) ||
            !(std::fabs(y - lat) < 1e-4))
          ++failures[t];
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < c_threads; ++t) EXPECT_EQ(failures[t], 0) << t;
}

TEST_F(GeographicClient, EditInterfaceAndIdentity) {
  ComPtr<IUnknown> gcs = Create<IUnknown>(CLSID_GeographicCoordinateSystem);
  const IID* iids[] = {&IID_IGeographicCoordinateSystem, &IID_IGeographicCoordinateSystem2,
                       &IID_ISpatialReference,           &IID_ISpatialReference2,
                       &IID_ISpatialReference3,          &IID_ISpatialReferenceInfo,
                       &IID_ISpatialReference2GEN,       &IID_IKOVASpatialReference,
                       &IID_IPRJSpatialReference,        &IID_IControlPrecision3,
                       &IID_IClone,                      &IID_ICompareCoordinateSystems,
                       &IID_IPersistStream,              &IID_ISRPersistStream,
                       &IID_IGeographicCoordinateSystemEdit, &IID_IXMLSerialize,
                       &IID_ISpatialReferenceTolerance,  &IID_ISpatialReferenceResolution,
                       &IID_IGeographicCoordinateSystemImpl, &IID_ISpatialReferenceAuthority};
  for (const IID* iid : iids) {
    ComPtr<IUnknown> part;
    EXPECT_EQ(gcs->QueryInterface(*iid, part.VoidAddress()), S_OK) << GuidText(*iid).c_str();
  }
  // One implementation behind the spatial-reference chain.
  ComPtr<IUnknown> a, b;
  ASSERT_EQ(gcs->QueryInterface(IID_ISpatialReference, a.VoidAddress()), S_OK);
  ASSERT_EQ(gcs->QueryInterface(IID_ISpatialReference3, b.VoidAddress()), S_OK);
  EXPECT_EQ(a.Get(), b.Get());
  ComPtr<IUnknown> none;
  EXPECT_EQ(gcs->QueryInterface(IID_IProjectedCoordinateSystem, none.VoidAddress()), E_NOINTERFACE);
}

}  // namespace
