// The geographic coordinate system over its cache entry: definition, copy-on-write, equality,
// the longitude window and MGRS. A small cache manager of the test's own stands in for the
// thread's, so that sharing is seen entry by entry.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "obcore/obstring.h"
#include "spatialref/CoordSysCommon.h"
#include "spatialref/CoordSysErrors.h"
#include "spatialref/Datum.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/PrimeMeridian.h"
#include "spatialref/Unit.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "spatialref/VerticalCoordinateSystem.h"
#include "support/ErrorRecord.h"
#include "vexa/clsid.h"
#include "vexa/srfactory.h"

using KOVA::AngularUnit;
using KOVA::ComPtr;
using KOVA::Datum;
using KOVA::GeographicCoordinateSystem;
using KOVA::GetGlobals;
using KOVA::LinearUnit;
using KOVA::PrimeMeridian;
using KOVA::ProjectedCoordinateSystem;
using KOVA::QV_COORDSYS_EX;
using KOVA::UnknownCoordinateSystem;
using KOVA::g_FreeCoordSysEntry;
using KOVA::g_NewCoordSysEntry;
using KOVA::vxCSNewEntry;
using KOVA::vxCSReleaseEntry;

namespace {

constexpr double c_pi = 3.14159265358979323846;
constexpr double c_degree = c_pi / 180.0;

// A cache of the test's own: equal geographic definitions share one entry.
class FakeCache final : public ISpatialReferenceSingletonManager {
 public:
  // Frees whatever is still listed, whatever its count. The test body's own pointers are gone by
  // then, because the fixture and its cache are destroyed after the body and TearDown.
  ~FakeCache() {
    for (QV_COORDSYS_EX* e : m_entries) g_FreeCoordSysEntry(e);
  }
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The counts are constants because the fixture holds the cache as a member; no Release can
  // delete it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateOwnedCS(LONG_PTR* p) override {
    auto* shared = reinterpret_cast<QV_COORDSYS_EX*>(*p);
    // The copy is not put into m_entries here, so CommitIdentity cannot fold another definition
    // onto it while it is being edited. When the allocation fails, *p still names the shared
    // entry.
    QV_COORDSYS_EX* copy = vxCSNewEntry(qv_coordsys_clone(shared->coordSys), shared->factoryCode, shared);
    if (!copy) return E_OUTOFMEMORY;
    // The caller gives the shared one back, so its count again equals its holders.
    *p = reinterpret_cast<LONG_PTR>(copy);
    return S_OK;
  }
  // Folds the caller's entry into an equal cached one, or lists it as new. The caller's single
  // reference moves with it: an incoming entry with count 1 that equals a cached one with count 1
  // is freed, and the cached one goes to 2. A newly listed entry gets no extra count for the list.
  HRESULT CommitIdentity(LONG_PTR* p) override {
    auto* entry = reinterpret_cast<QV_COORDSYS_EX*>(*p);
    for (QV_COORDSYS_EX* cached : m_entries) {
      if (cached == entry) return S_OK;
      // Only the coordinate system is compared. After a fold the caller sees the cached entry's
      // other fields, such as factoryCode, and not those it came with.
      if (qv_geogcs_eq(cached->coordSys, entry->coordSys)) {
        ++cached->refCount;
        ReleaseCoordSys(*p);
        *p = reinterpret_cast<LONG_PTR>(cached);
        return S_OK;
      }
    }
    entry->threadId = 1;
    m_entries.push_back(entry);
    return S_OK;
  }
  HRESULT FindFactoryCS(LONG, LONG_PTR* p) override {
    *p = 0;
    // Reports that nothing was found, with a null entry, for whatever code is asked.
    return S_FALSE;
  }
  HRESULT ReleaseCoordSys(LONG_PTR p) override {
    auto* entry = reinterpret_cast<QV_COORDSYS_EX*>(p);
    if (--entry->refCount > 0) return S_OK;
    // The entry must leave the list before it is freed, or a later CommitIdentity would compare
    // against freed memory. It is listed at most once, and an entry that was not committed is
    // simply not found.
    for (size_t i = 0; i < m_entries.size(); ++i)
      if (m_entries[i] == entry) m_entries.erase(m_entries.begin() + static_cast<long>(i));
    g_FreeCoordSysEntry(entry);
    return S_OK;
  }

 private:
  std::vector<QV_COORDSYS_EX*> m_entries;
};

// Turns a freshly made object into an interface pointer that is its sole owner: the query adds a
// reference and the Release drops the one from construction. If the query fails, the object is
// freed here and the result is null.
template <class I, class T>
ComPtr<I> Own(T* object) {
  ComPtr<I> out;
  EXPECT_EQ(out.QueryFrom(object->NonDelegatingUnknown()), S_OK);
  object->Release();
  return out;
}

// Goes from an interface to the implementing class, so the object must really be a
// GeographicCoordinateSystem. The result carries no reference and is valid while the caller holds
// one. It asks for the plain interface because asking for the edit interface would replace a
// shared entry and so change what the tests look at.
GeographicCoordinateSystem* Impl(IUnknown* object) {
  ComPtr<IGeographicCoordinateSystem2> g;
  g.QueryFrom(object);
  return static_cast<GeographicCoordinateSystem*>(g.Get());
}

// Takes the length from the BSTR, so embedded NULs survive. A null BSTR reads as empty, and tests
// that expect L"" therefore accept both.
std::wstring Text(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

ComPtr<IDatum> Wgs84Datum() { return Own<IDatum>(new Datum(nullptr, 6326, qv_factory_datum(6326))); }
ComPtr<IPrimeMeridian> Greenwich() { return Own<IPrimeMeridian>(new PrimeMeridian(nullptr, 8901, qv_factory_primem(8901))); }
// Builds a unit from a name and a factor with factory code 0, so a test can choose a factor that
// no predefined unit has.
ComPtr<IAngularUnit> Angular(const char* name, double radiansPerUnit) {
  return Own<IAngularUnit>(new AngularUnit(nullptr, 0, qv_unit_new(name, radiansPerUnit)));
}
ComPtr<IAngularUnit> Degree() { return Angular("Degree", c_degree); }

class GeographicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = GetGlobals()->spatialReferenceSingletonManager;
    // The manager is reached through the thread's globals, so it has to be replaced before a test
    // makes its first object and restored afterwards, when the cache is about to go.
    GetGlobals()->spatialReferenceSingletonManager = &m_cache;
  }
  void TearDown() override { GetGlobals()->spatialReferenceSingletonManager = m_saved; }

  // A new undefined system from the class factory's constructor.
  static ComPtr<IGeographicCoordinateSystem2> NewGcs() {
    return Own<IGeographicCoordinateSystem2>(new GeographicCoordinateSystem(nullptr));
  }
  // Asking for this interface is not neutral: when the entry is shared, the object takes a private
  // copy at once, before anything is edited.
  static ComPtr<IGeographicCoordinateSystemEdit> Edit(IUnknown* gcs) {
    ComPtr<IGeographicCoordinateSystemEdit> edit;
    EXPECT_EQ(edit.QueryFrom(gcs), S_OK);
    return edit;
  }
  // A system defined on WGS 84 in the given unit.
  static ComPtr<IGeographicCoordinateSystem2> Defined(IAngularUnit* unit, const wchar_t* name = L"GCS_Test") {
    ComPtr<IGeographicCoordinateSystem2> gcs = NewGcs();
    // The datum and the prime meridian are temporaries that live to the end of this full
    // expression, so the raw pointers hold for the whole call.
    EXPECT_EQ(Edit(gcs.Get())->DefineEx(const_cast<wchar_t*>(name), nullptr, nullptr, nullptr, nullptr,
                                        Wgs84Datum().Get(), Greenwich().Get(), unit),
              S_OK);
    return gcs;
  }
  static std::wstring NameOf(IGeographicCoordinateSystem2* gcs) {
    BString name;
    EXPECT_EQ(gcs->get_Name(name.Address()), S_OK);
    return Text(name.Get());
  }
  static double Left(IGeographicCoordinateSystem2* gcs, VARIANT_BOOL degrees = VARIANT_FALSE) {
    // NaN fails the comparisons in the tests, so a getter that returns S_OK without writing is
    // noticed.
    double v = NAN;
    EXPECT_EQ(gcs->get_LeftLongitude(degrees, &v), S_OK);
    return v;
  }
  static double Right(IGeographicCoordinateSystem2* gcs, VARIANT_BOOL degrees = VARIANT_FALSE) {
    double v = NAN;
    EXPECT_EQ(gcs->get_RightLongitude(degrees, &v), S_OK);
    return v;
  }

  FakeCache m_cache;
  ISpatialReferenceSingletonManager* m_saved = nullptr;
};

// ---- the angular constants and the window ---------------------------------------------------

struct UnitCase {
  const char* name;
  double radiansPerUnit;
  double halfTurn;
  // 2e-7 radian expressed in the unit: about 1.146e-5 for the degree and 1.273e-5 for the grad.
  double smallAngle;
};

TEST_F(GeographicTest, HalfTurnSmallAngleAndDefaultWindowFollowTheUnit) {
  const UnitCase cases[] = {
      {"Degree", c_degree, 180.0, 2e-7 / c_degree},
      {"Radian", 1.0, c_pi, 2e-7},
      {"Grad", c_pi / 200.0, 200.0, 2e-7 / (c_pi / 200.0)},
      // pi / F within 1e-10 of 180 gives exactly 180.
      {"NearDegree", c_pi / (180.0 + 5e-11), 180.0, 2e-7 / (c_pi / (180.0 + 5e-11))},
  };
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeographicCoordinateSystem2> gcs = Defined(Angular(c.name, c.radiansPerUnit).Get());
    double half = 0, small = 0;
    ASSERT_EQ(gcs->GetGCSParams(&half, &small), S_OK);
    // The exact comparison matters for NearDegree. Its unrounded half turn would be 180 + 5e-11,
    // which the tolerance of the other branch, 1.8e-10 at that size, would let through.
    if (c.halfTurn == 180.0)
      EXPECT_EQ(half, 180.0);
    else
      EXPECT_NEAR(half, c.halfTurn, 1e-12 * c.halfTurn);
    EXPECT_NEAR(small, c.smallAngle, 1e-15 * c.smallAngle);
    EXPECT_DOUBLE_EQ(Left(gcs.Get()), -half);
    EXPECT_DOUBLE_EQ(Right(gcs.Get()), half);
    // The same edge asked for in degrees: a window that starts at -200 grads reads -180 here.
    EXPECT_NEAR(Left(gcs.Get(), VARIANT_TRUE), -180.0, 1e-9);
    WKSEnvelope horizon{};
    ASSERT_EQ(gcs->GetHorizon(&horizon), S_OK);
    EXPECT_DOUBLE_EQ(horizon.XMin, -half);
    EXPECT_DOUBLE_EQ(horizon.XMax, half);
    // The vertical range is a quarter turn to each side, for example -100 to 100 for the grad.
    EXPECT_DOUBLE_EQ(horizon.YMin, -0.5 * half);
    EXPECT_DOUBLE_EQ(horizon.YMax, 0.5 * half);
  }
}

TEST_F(GeographicTest, WindowSettersMoveBothEdgesAndRefuseNonFiniteValues) {
  ComPtr<IGeographicCoordinateSystem2> degrees = Defined(Degree().Get());
  ComPtr<IGeographicCoordinateSystem2> radians = Defined(Angular("Radian", 1.0).Get(), L"GCS_Radian");
  struct Case {
    IGeographicCoordinateSystem2* gcs;
    bool left;
    VARIANT_BOOL inDegrees;
    double value;
    // The window keeps the width of a full turn, so setting one edge fixes the other. A right edge
    // of 0 degrees gives a left edge of -360, and a right edge of pi radians gives -pi, which is
    // -180 degrees.
    double expectLeftDegrees;
  } cases[] = {
      {degrees.Get(), true, VARIANT_TRUE, 0.0, 0.0},
      {degrees.Get(), false, VARIANT_FALSE, 0.0, -360.0},
      {degrees.Get(), true, VARIANT_FALSE, 1000.0, 1000.0},  // no range check
      {radians.Get(), true, VARIANT_TRUE, 90.0, 90.0},
      {radians.Get(), false, VARIANT_FALSE, c_pi, -180.0},
  };
  for (const Case& c : cases) {
    HRESULT hr = c.left ? c.gcs->put_LeftLongitude(c.inDegrees, c.value) : c.gcs->put_RightLongitude(c.inDegrees, c.value);
    ASSERT_EQ(hr, S_OK);
    EXPECT_NEAR(Left(c.gcs, VARIANT_TRUE), c.expectLeftDegrees, 1e-9);
    EXPECT_NEAR(Right(c.gcs, VARIANT_TRUE), c.expectLeftDegrees + 360.0, 1e-9);
  }
  for (double bad : {NAN, INFINITY, -INFINITY}) {
    SCOPED_TRACE(bad);
    // Set again for each bad value, so the edges 10 and 370 read below show that both refused
    // calls left the window alone.
    ASSERT_EQ(degrees->put_LeftLongitude(VARIANT_FALSE, 10.0), S_OK);
    EXPECT_EQ(degrees->put_LeftLongitude(VARIANT_TRUE, bad), E_INVALIDARG);
    EXPECT_EQ(degrees->put_RightLongitude(VARIANT_FALSE, bad), E_INVALIDARG);
    EXPECT_EQ(Left(degrees.Get()), 10.0);
    EXPECT_EQ(Right(degrees.Get()), 370.0);
  }
}

TEST_F(GeographicTest, ExtentHintChoosesTheWindowThatHoldsMostOfTheExtent) {
  ComPtr<IGeographicCoordinateSystem2> gcs = Defined(Degree().Get());
  struct Case {
    double xmin, xmax;
    // The expected left edge comes from the overlap with windows that start at -180, 0 and -360.
    // For 170 to 190 the first holds 10 degrees and the one from 0 holds all 20. For -350 to -10
    // the window from -360 holds the whole 340. For -200 to 170 the one from -180 holds 350, more
    // than the others.
    double left;
  } cases[] = {
      {170, 190, 0}, {-10, 10, -180}, {-350, -10, -360}, {10, 10, -180},  // no overlap: the first
      {-200, 170, -180},  // ties within the small angle keep the earlier window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xmin);
    // Starts from a window that no case expects, so the result has to come from the hint.
    ASSERT_EQ(gcs->put_LeftLongitude(VARIANT_FALSE, 77.0), S_OK);
    WKSEnvelope extent{c.xmin, 0, c.xmax, 10};
    ASSERT_EQ(gcs->put_ExtentHint(&extent), S_OK);
    EXPECT_EQ(Left(gcs.Get()), c.left);
    EXPECT_EQ(Right(gcs.Get()), c.left + 360);
  }
  ASSERT_EQ(gcs->put_LeftLongitude(VARIANT_FALSE, 5.0), S_OK);
  // An empty extent and a null one mean different things: the empty one keeps the window at 5,
  // while null puts back the default.
  WKSEnvelope empty{NAN, NAN, NAN, NAN};
  ASSERT_EQ(gcs->put_ExtentHint(&empty), S_OK);
  EXPECT_EQ(Left(gcs.Get()), 5.0);
  ASSERT_EQ(gcs->put_ExtentHint(nullptr), S_OK);
  EXPECT_EQ(Left(gcs.Get()), -180.0);
}

TEST_F(GeographicTest, AngularConversionFactorIsTheRatioOfTheHalfTurns) {
  ComPtr<IGeographicCoordinateSystem2> degrees = Defined(Degree().Get());
  ComPtr<IGeographicCoordinateSystem2> radians = Defined(Angular("Radian", 1.0).Get(), L"GCS_Radian");
  double factor = 0;
  ASSERT_EQ(degrees->get_AngularConversionFactor(radians.Get(), &factor), S_OK);
  // The factor takes a value from this system's unit into the other's: pi over 180, about 0.01745
  // radian for each degree.
  EXPECT_NEAR(factor, c_pi / 180.0, 1e-16);
  EXPECT_EQ(degrees->get_AngularConversionFactor(nullptr, &factor), E_POINTER);
}

// ---- DefineEx and Define --------------------------------------------------------------------

TEST_F(GeographicTest, DefineExNamesAndRefusalsLeaveTheObjectAsItWas) {
  ComPtr<IGeographicCoordinateSystem2> gcs = NewGcs();
  ComPtr<IGeographicCoordinateSystemEdit> edit = Edit(gcs.Get());
  // Nothing to build from: refused, still undefined.
  EXPECT_EQ(edit->DefineEx(const_cast<wchar_t*>(L"X"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            VX_E_DEFINE_REFUSED);
  EXPECT_EQ(NameOf(gcs.Get()), L"");

  // A null or blank name on a fresh object gives the default name, while blanks around a real name
  // are kept.
  struct Case {
    const wchar_t* name;
    const wchar_t* expect;
  } names[] = {{nullptr, L"Undefined_GCS_Name"}, {L"   ", L"Undefined_GCS_Name"}, {L"", L"Undefined_GCS_Name"},
               {L" padded ", L" padded "}, {L"GCS_WGS_1984", L"GCS_WGS_1984"}};
  for (const Case& c : names) {
    ComPtr<IGeographicCoordinateSystem2> fresh = NewGcs();
    ASSERT_EQ(Edit(fresh.Get())->DefineEx(const_cast<wchar_t*>(c.name), nullptr, nullptr, nullptr, nullptr,
                                          Wgs84Datum().Get(), Greenwich().Get(), Degree().Get()),
              S_OK);
    EXPECT_EQ(NameOf(fresh.Get()), c.expect);
  }

  ComPtr<IGeographicCoordinateSystem2> defined = Defined(Degree().Get(), L"Kept");
  ComPtr<IGeographicCoordinateSystemEdit> definedEdit = Edit(defined.Get());
  // A null argument on a defined system keeps the current value, so this sets alias and usage
  // while the name "Kept", the datum, the prime meridian and the unit remain.
  ASSERT_EQ(definedEdit->DefineEx(nullptr, const_cast<wchar_t*>(L"alias"), nullptr, nullptr,
                                  const_cast<wchar_t*>(L"usage"), nullptr, nullptr, nullptr),
            S_OK);
  std::wstring longName(64, L'n');  // 64 bytes: one over the engine's names
  // An object of the wrong class, passed below through a reinterpret_cast as if it were a datum.
  // This works only while DefineEx limits itself to IUnknown's methods until it knows the class.
  ComPtr<IUnknown> foreign = Own<IUnknown>(new UnknownCoordinateSystem(nullptr));
  ComPtr<ILinearUnit> meter = Own<ILinearUnit>(new LinearUnit(nullptr, 9001, qv_factory_unit(9001)));
  // The right class but with no definition inside, which gives a different code from an object of
  // the wrong class.
  ComPtr<IDatum> undefinedDatum = Own<IDatum>(new Datum(nullptr, 0, nullptr));
  struct Refusal {
    const char* what;
    HRESULT hr;
    wchar_t* name;
    IDatum* datum;
    IAngularUnit* unit;
  } refusals[] = {
      {"long name", E_INVALIDARG, longName.data(), nullptr, nullptr},
      {"foreign datum", E_INVALIDARG, nullptr, reinterpret_cast<IDatum*>(foreign.Get()), nullptr},
      {"unit of another kind", E_INVALIDARG, nullptr, reinterpret_cast<IDatum*>(meter.Get()), nullptr},
      {"undefined datum", VX_E_DEFINE_REFUSED, nullptr, undefinedDatum.Get(), nullptr},
  };
  // The address of the entry is compared as well as its texts: a refused call must not even
  // exchange the entry for an equal copy.
  LONG_PTR entryBefore = 0;
  ASSERT_EQ(defined->get_SpatialReferenceImpl(&entryBefore), S_OK);
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    // Each refused call also carries the valid alias "other". That alias must not show up
    // afterwards, so all arguments have to be checked before the first change is made visible.
    EXPECT_EQ(definedEdit->DefineEx(r.name, const_cast<wchar_t*>(L"other"), nullptr, nullptr, nullptr, r.datum,
                                    nullptr, r.unit),
              r.hr);
    EXPECT_EQ(NameOf(defined.Get()), L"Kept");
    BString alias;
    ASSERT_EQ(defined->get_Alias(alias.Address()), S_OK);
    EXPECT_EQ(Text(alias.Get()), L"alias");
    LONG_PTR entry = 0;
    ASSERT_EQ(defined->get_SpatialReferenceImpl(&entry), S_OK);
    EXPECT_EQ(entry, entryBefore);
  }
  // A 63-byte name is taken whole.
  std::wstring fits(63, L'm');
  ASSERT_EQ(definedEdit->DefineEx(fits.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(NameOf(defined.Get()), fits);
  BString usage;
  ASSERT_EQ(defined->get_Usage(usage.Address()), S_OK);
  EXPECT_EQ(Text(usage.Get()), L"usage");
  // Starts at a value that cannot be the answer, so that 0, the code of a system built from parts,
  // must have been written.
  LONG code = -5;
  ASSERT_EQ(defined->get_FactoryCode(&code), S_OK);
  EXPECT_EQ(code, 0);
}

TEST_F(GeographicTest, AUnitGivenAgainSetsTheDefaultWindowAlsoWithoutACacheManager) {
  // With no manager there is no commit to the cache, so the window has to be reset by DefineEx's
  // own path.
  GetGlobals()->spatialReferenceSingletonManager = nullptr;
  ComPtr<IGeographicCoordinateSystem2> gcs = Defined(Degree().Get());
  ASSERT_EQ(gcs->put_LeftLongitude(VARIANT_TRUE, 0.0), S_OK);
  // The unit is the same degree as before. Giving a unit is enough to bring back the default
  // window, even when the half turn does not change.
  ASSERT_EQ(Edit(gcs.Get())->DefineEx(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Degree().Get()),
            S_OK);
  EXPECT_EQ(Left(gcs.Get()), -180.0);
  EXPECT_EQ(Right(gcs.Get()), 180.0);
}

TEST_F(GeographicTest, ANewAngularUnitDerivesHalfTurnAndWindowAgain) {
  ComPtr<IGeographicCoordinateSystem2> gcs = Defined(Degree().Get());
  ASSERT_EQ(gcs->put_LeftLongitude(VARIANT_TRUE, 0.0), S_OK);
  ASSERT_EQ(Edit(gcs.Get())->DefineEx(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      Angular("Radian", 1.0).Get()),
            S_OK);
  double half = 0, small = 0;
  ASSERT_EQ(gcs->GetGCSParams(&half, &small), S_OK);
  EXPECT_DOUBLE_EQ(half, c_pi);
  EXPECT_DOUBLE_EQ(small, 2e-7);
  // The old left edge of 0 degrees is not converted. A unit given to DefineEx starts the window
  // afresh at minus half a turn, unlike Assign, which keeps the window's place on the earth.
  EXPECT_DOUBLE_EQ(Left(gcs.Get()), -c_pi);
  EXPECT_DOUBLE_EQ(Right(gcs.Get()), c_pi);
}

TEST_F(GeographicTest, AnImportInAnotherUnitDerivesTheAnglesAgain) {
  ComPtr<IGeographicCoordinateSystem2> gcs = Defined(Degree().Get());
  ASSERT_EQ(gcs->put_LeftLongitude(VARIANT_TRUE, -90.0), S_OK);
  ComPtr<IKOVASpatialReference> text;
  ASSERT_EQ(text.QueryFrom(gcs.Get()), S_OK);
  BString radians(L"GEOGCS[\"GCS_Radian\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
                  L"PRIMEM[\"Greenwich\",0.0],UNIT[\"Radian\",1.0]]");
  LONG read = 0;
  // The import replaces the definition without passing through DefineEx, so the angles derived
  // from the old degree unit have to be derived again on this path too. Otherwise the half turn
  // would still be 180 in a system measured in radians.
  ASSERT_EQ(text->ImportFromKOVASpatialReference(radians.Get(), &read), S_OK);
  double half = 0, small = 0;
  ASSERT_EQ(gcs->GetGCSParams(&half, &small), S_OK);
  EXPECT_DOUBLE_EQ(half, c_pi);
  EXPECT_DOUBLE_EQ(small, 2e-7);
  WKSEnvelope horizon{};
  ASSERT_EQ(gcs->GetHorizon(&horizon), S_OK);
  // Checks the width of the horizon and not where it begins; the window had been moved to start at
  // -90 degrees before the import.
  EXPECT_NEAR(horizon.XMax - horizon.XMin, 2 * c_pi, 1e-15);
  EXPECT_NEAR(horizon.YMax, c_pi / 2, 1e-15);
}

TEST_F(GeographicTest, VariantDefineConvertsChecksAndStopsAtTheFirstBadArgument) {
  ComPtr<IGeographicCoordinateSystem2> gcs = Defined(Degree().Get(), L"Start");
  ComPtr<IGeographicCoordinateSystemEdit> edit = Edit(gcs.Get());
  VARIANT omitted;
  VariantInit(&omitted);
  // VT_ERROR is how automation callers pass an omitted optional argument. It has the same effect
  // here as a null pointer.
  V_VT(&omitted) = VT_ERROR;
  // Every argument omitted: the current components again.
  ASSERT_EQ(edit->Define(&omitted, &omitted, &omitted, &omitted, &omitted, &omitted, &omitted, &omitted), S_OK);
  EXPECT_EQ(NameOf(gcs.Get()), L"Start");

  VARIANT number;
  VariantInit(&number);
  V_VT(&number) = VT_I4;
  // A text argument is converted, so the number becomes the name "42".
  V_I4(&number) = 42;
  ASSERT_EQ(edit->Define(&number, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(NameOf(gcs.Get()), L"42");

  ComPtr<ILinearUnit> meter = Own<ILinearUnit>(new LinearUnit(nullptr, 9001, qv_factory_unit(9001)));
  VARIANT notADatum;
  VariantInit(&notADatum);
  V_VT(&notADatum) = VT_UNKNOWN;
  // Borrowed from meter and not cleared. The name below owns its string and is cleared at the end.
  V_UNKNOWN(&notADatum) = meter.Get();
  VARIANT name;
  VariantInit(&name);
  V_VT(&name) = VT_BSTR;
  V_BSTR(&name) = SysAllocString(L"Changed");
  // The name is valid and comes before the bad datum, yet the system is still called "42"
  // afterwards: no argument takes effect until all have passed.
  EXPECT_EQ(edit->Define(&name, nullptr, nullptr, nullptr, nullptr, &notADatum, nullptr, nullptr), E_INVALIDARG);
  EXPECT_NE(vxtest::ErrorDescription().find(L"datum"), std::wstring::npos);
  EXPECT_EQ(NameOf(gcs.Get()), L"42");
  VARIANT empty;
  // VT_EMPTY is not the same as omitted for an object argument: it is refused, where VT_ERROR or a
  // null pointer would keep the current unit.
  VariantInit(&empty);
  EXPECT_EQ(edit->Define(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &empty), E_INVALIDARG);
  VariantClear(&name);
}

// ---- authority ------------------------------------------------------------------------------

TEST_F(GeographicTest, AuthorityDefineKeepsWhatIsNotGivenAndNeverChangesOtherHolders) {
  ComPtr<IGeographicCoordinateSystem2> undefined = NewGcs();
  ComPtr<ISpatialReferenceAuthority> none;
  ASSERT_EQ(none.QueryFrom(undefined.Get()), S_OK);
  EXPECT_EQ(none->Define(nullptr, 5, nullptr), VX_E_UNDEFINED);

  ComPtr<IGeographicCoordinateSystem2> gcs = Defined(Degree().Get());
  ComPtr<IClone> clone;
  ComPtr<IClone> source;
  ASSERT_EQ(source.QueryFrom(gcs.Get()), S_OK);
  // The clone starts on the same entry, so each authority change below has to go to a private copy
  // for the clone's code to stay 0.
  ASSERT_EQ(source->Clone(clone.Address()), S_OK);
  ComPtr<ISpatialReferenceAuthority> authority;
  ASSERT_EQ(authority.QueryFrom(gcs.Get()), S_OK);
  BString name(L"EPSG"), version(L"v1");
  ASSERT_EQ(authority->Define(name.Get(), 4326, version.Get()), S_OK);
  // A null text and a code of 0 both mean that the stored value stays, so this way of calling
  // cannot clear an authority.
  ASSERT_EQ(authority->Define(nullptr, 0, nullptr), S_OK);  // keeps all
  ASSERT_EQ(authority->Define(nullptr, 4327, nullptr), S_OK);  // only the code
  BString readName, readVersion;
  LONG code = 0;
  ASSERT_EQ(authority->get_AuthorityName(readName.Address()), S_OK);
  ASSERT_EQ(authority->get_Version(readVersion.Address()), S_OK);
  ASSERT_EQ(authority->get_Code(&code), S_OK);
  EXPECT_EQ(Text(readName.Get()), L"EPSG");
  EXPECT_EQ(Text(readVersion.Get()), L"v1");
  EXPECT_EQ(code, 4327);
  std::wstring tooLong(64, L'a');
  BString longName(tooLong.c_str());
  // The name is one byte over what fits. The valid code 1 that comes with it must not be stored
  // either, so the code still reads 4327.
  EXPECT_EQ(authority->Define(longName.Get(), 1, nullptr), E_INVALIDARG);
  ASSERT_EQ(authority->get_Code(&code), S_OK);
  EXPECT_EQ(code, 4327);
  // The clone shared the entry and keeps its own, unchanged authority.
  ComPtr<ISpatialReferenceAuthority> other;
  ASSERT_EQ(other.QueryFrom(clone.Get()), S_OK);
  ASSERT_EQ(other->get_Code(&code), S_OK);
  EXPECT_EQ(code, 0);
}

// ---- sharing and copy-on-write --------------------------------------------------------------

TEST_F(GeographicTest, EqualDefinitionsShareAnEntryAndEditingCopiesIt) {
  ComPtr<IGeographicCoordinateSystem2> a = Defined(Degree().Get());
  ComPtr<IGeographicCoordinateSystem2> b = Defined(Degree().Get());
  // A raw pointer without a reference. It remains valid because a keeps its entry through the
  // whole test, even after b has left it.
  QV_COORDSYS_EX* shared = Impl(a.Get())->Entry();
  ASSERT_EQ(Impl(b.Get())->Entry(), shared);
  // The second definition was folded into the first on commit, so the one entry counts both
  // objects.
  EXPECT_EQ(shared->refCount, 2);
  ComPtr<IClone> ca, cb;
  ASSERT_EQ(ca.QueryFrom(a.Get()), S_OK);
  ASSERT_EQ(cb.QueryFrom(b.Get()), S_OK);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(ca->IsEqual(cb.Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);

  // The edit interface of a shared entry gives the asker a private copy.
  ComPtr<IGeographicCoordinateSystemEdit> edit = Edit(b.Get());
  EXPECT_NE(Impl(b.Get())->Entry(), shared);
  EXPECT_EQ(Impl(b.Get())->Entry()->refCount, 1);
  EXPECT_EQ(shared->refCount, 1);
  // The private copy still has the same definition, yet the two systems now compare unequal.
  // Equality goes by the entry, and the copy has not been committed back to the cache.
  EXPECT_EQ(ca->IsEqual(cb.Get(), &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);

  // An edit pointer kept across Clone: the clone and the source share again, and the edit
  // goes to a private entry that the clone never sees.
  ComPtr<IClone> copy;
  ASSERT_EQ(cb->Clone(copy.Address()), S_OK);
  // The edit pointer was obtained before the clone, when the entry was private. DefineEx therefore
  // has to check for sharing on each call and cannot rely on the copy made when the interface was
  // asked for.
  ASSERT_EQ(edit->DefineEx(const_cast<wchar_t*>(L"Renamed"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            S_OK);
  ComPtr<IGeographicCoordinateSystem2> copied;
  ASSERT_EQ(copied.QueryFrom(copy.Get()), S_OK);
  EXPECT_EQ(NameOf(copied.Get()), L"GCS_Test");
  EXPECT_EQ(NameOf(b.Get()), L"Renamed");
  // Defining it back folds it into the shared entry again.
  ASSERT_EQ(edit->DefineEx(const_cast<wchar_t*>(L"GCS_Test"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr),
            S_OK);
  EXPECT_EQ(Impl(b.Get())->Entry(), shared);
}

TEST_F(GeographicTest, WithoutACacheManagerEditsStillLeaveOtherHoldersAlone) {
  // Without a manager the objects have to copy a shared entry themselves before they change it.
  GetGlobals()->spatialReferenceSingletonManager = nullptr;
  ComPtr<IGeographicCoordinateSystem2> gcs = Defined(Degree().Get(), L"Source");
  ComPtr<IClone> source, copy;
  ASSERT_EQ(source.QueryFrom(gcs.Get()), S_OK);
  ASSERT_EQ(source->Clone(copy.Address()), S_OK);
  ComPtr<IGeographicCoordinateSystem2> copied;
  ASSERT_EQ(copied.QueryFrom(copy.Get()), S_OK);
  ASSERT_EQ(Impl(gcs.Get())->Entry()->refCount, 2);
  ComPtr<ISpatialReferenceAuthority> authority;
  ASSERT_EQ(authority.QueryFrom(copy.Get()), S_OK);
  // Changes the clone first and then the source, so both directions are covered: neither the new
  // code 77 nor the new name may reach the other object.
  ASSERT_EQ(authority->Define(nullptr, 77, nullptr), S_OK);
  ASSERT_EQ(Edit(gcs.Get())->DefineEx(const_cast<wchar_t*>(L"Renamed"), nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr),
            S_OK);
  EXPECT_EQ(NameOf(copied.Get()), L"Source");
  EXPECT_EQ(NameOf(gcs.Get()), L"Renamed");
  LONG code = 0;
  ComPtr<ISpatialReferenceAuthority> original;
  ASSERT_EQ(original.QueryFrom(gcs.Get()), S_OK);
  ASSERT_EQ(original->get_Code(&code), S_OK);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(authority->get_Code(&code), S_OK);
  EXPECT_EQ(code, 77);
  // Both counts end at 1: each editor gave back its reference to the common entry when it took its
  // own.
  EXPECT_EQ(Impl(gcs.Get())->Entry()->refCount, 1);
  EXPECT_EQ(Impl(copied.Get())->Entry()->refCount, 1);
}

TEST_F(GeographicTest, FactoryCodeIsAskedOnceAndStoredForEveryHolder) {
  // The code -1 means not yet looked up. The first question replaces it with 4326 in the entry
  // itself, so the other holder finds the answer there.
  QV_COORDSYS_EX* entry = g_NewCoordSysEntry(qv_factory_geogcs(4326), -1);
  ASSERT_NE(entry, nullptr);
  auto* first = new GeographicCoordinateSystem(entry, nullptr);
  auto* second = new GeographicCoordinateSystem(entry, nullptr);
  // Drops the creator's reference. Each constructor took one of its own, which keeps the raw
  // pointer usable below.
  vxCSReleaseEntry(entry);  // the two objects hold it now
  ComPtr<IGeographicCoordinateSystem2> a = Own<IGeographicCoordinateSystem2>(first);
  ComPtr<IGeographicCoordinateSystem2> b = Own<IGeographicCoordinateSystem2>(second);
  LONG code = 0;
  ASSERT_EQ(a->get_FactoryCode(&code), S_OK);
  EXPECT_EQ(code, 4326);
  EXPECT_EQ(entry->factoryCode, 4326);
  // Built from an entry: defined, with its window.
  EXPECT_EQ(Left(b.Get()), -180.0);
  EXPECT_EQ(NameOf(b.Get()).empty(), false);
  ComPtr<IDatum> d1, d2;
  ASSERT_EQ(a->get_Datum(d1.Address()), S_OK);
  ASSERT_EQ(a->get_Datum(d2.Address()), S_OK);
  // Each call builds a new datum object. The two differ as pointers but compare equal through
  // IsEqual, so callers must not compare components by address.
  EXPECT_NE(d1.Get(), d2.Get());
  ComPtr<IClone> c1;
  ASSERT_EQ(c1.QueryFrom(d1.Get()), S_OK);
  ComPtr<IClone> c2;
  ASSERT_EQ(c2.QueryFrom(d2.Get()), S_OK);
  VARIANT_BOOL equal = VARIANT_FALSE;
  EXPECT_EQ(c1->IsEqual(c2.Get(), &equal), S_OK);
}

TEST_F(GeographicTest, EditInterfaceIsRefusedForTheGeographicPartOfAProjectedSystem) {
  ComPtr<IGeographicCoordinateSystem2> gcs = Defined(Degree().Get());
  Impl(gcs.Get())->SetOwner(reinterpret_cast<ProjectedCoordinateSystem*>(gcs.Get()));  // only tested for null
  // A value other than null, so the check below shows that a refused query clears the output
  // pointer.
  IGeographicCoordinateSystemEdit* edit = reinterpret_cast<IGeographicCoordinateSystemEdit*>(1);
  EXPECT_EQ(gcs->QueryInterface(IID_IGeographicCoordinateSystemEdit, reinterpret_cast<void**>(&edit)), E_NOINTERFACE);
  EXPECT_EQ(edit, nullptr);
  ComPtr<IClone> target, source;
  ASSERT_EQ(target.QueryFrom(gcs.Get()), S_OK);
  ComPtr<IGeographicCoordinateSystem2> other = Defined(Degree().Get(), L"Other");
  ASSERT_EQ(source.QueryFrom(other.Get()), S_OK);
  // Assign would replace the definition just as an edit would, so a system that has an owner
  // refuses it as well, although the source is of the right class.
  EXPECT_EQ(target->Assign(source.Get()), E_FAIL);
  // Taken away before the object is released, because the pointer does not name a real projected
  // system.
  Impl(gcs.Get())->SetOwner(nullptr);
}

// ---- equality -------------------------------------------------------------------------------

TEST_F(GeographicTest, EqualityIsTheEntryAndTheVerticalSystem) {
  ComPtr<IGeographicCoordinateSystem2> undefined = NewGcs();
  ComPtr<IGeographicCoordinateSystem2> otherUndefined = NewGcs();
  ComPtr<IClone> u1, u2;
  ASSERT_EQ(u1.QueryFrom(undefined.Get()), S_OK);
  ASSERT_EQ(u2.QueryFrom(otherUndefined.Get()), S_OK);
  // An undefined system equals itself but not another undefined one. The output pointer may be
  // null, since the HRESULT carries the answer: S_OK for equal and S_FALSE for unequal.
  EXPECT_EQ(u1->IsEqual(u1.Get(), nullptr), S_OK);
  EXPECT_EQ(u1->IsEqual(u2.Get(), nullptr), S_FALSE);
  EXPECT_EQ(u1->IsIdentical(u1.Get(), nullptr), E_NOTIMPL);

  ComPtr<IGeographicCoordinateSystem2> a = Defined(Degree().Get());
  ComPtr<IGeographicCoordinateSystem2> b = Defined(Degree().Get());
  ComPtr<IClone> ca, cb;
  ComPtr<ICompareCoordinateSystems> compare;
  ASSERT_EQ(ca.QueryFrom(a.Get()), S_OK);
  ASSERT_EQ(cb.QueryFrom(b.Get()), S_OK);
  ASSERT_EQ(compare.QueryFrom(a.Get()), S_OK);
  ComPtr<ISpatialReference> rb;
  ASSERT_EQ(rb.QueryFrom(b.Get()), S_OK);

  // Different windows: equal, but not with the window compared.
  ASSERT_EQ(b->put_LeftLongitude(VARIANT_TRUE, 0.0), S_OK);
  EXPECT_EQ(ca->IsEqual(cb.Get(), nullptr), S_OK);
  VARIANT_BOOL equal = VARIANT_TRUE;
  EXPECT_EQ(compare->IsEqualLeftLongitude(rb.Get(), VARIANT_TRUE, &equal), S_FALSE);
  EXPECT_EQ(equal, VARIANT_FALSE);
  // The edges differ by 1e-6 degree, less than the small angle of about 1.146e-5 degree, so they
  // count as the same.
  ASSERT_EQ(b->put_LeftLongitude(VARIANT_TRUE, -180.0 + 1e-6), S_OK);  // within the small angle
  EXPECT_EQ(compare->IsEqualLeftLongitude(rb.Get(), VARIANT_TRUE, &equal), S_OK);

  // A vertical system on one side only.
  ComPtr<ISpatialReference3> sb;
  ASSERT_EQ(sb.QueryFrom(b.Get()), S_OK);
  ComPtr<ILinearUnit> meter = Own<ILinearUnit>(new LinearUnit(nullptr, 9001, qv_factory_unit(9001)));
  // The system had no vertical system; setting a height unit creates one, and a null unit further
  // down removes it again.
  ASSERT_EQ(sb->put_ZCoordinateUnit(meter.Get()), S_OK);
  ComPtr<IVerticalCoordinateSystem> vcs;
  ASSERT_EQ(sb->get_VerticalCoordinateSystem(vcs.Address()), S_OK);
  ASSERT_TRUE(vcs);
  EXPECT_EQ(ca->IsEqual(cb.Get(), nullptr), S_FALSE);
  EXPECT_EQ(compare->IsEqualNoVCS(rb.Get(), nullptr), S_OK);
  // The flag decides whether vertical systems are compared as well. With VARIANT_FALSE the one on
  // b alone does not matter, and the windows still agree within the small angle.
  EXPECT_EQ(compare->IsEqualLeftLongitude(rb.Get(), VARIANT_FALSE, nullptr), S_OK);
  ASSERT_EQ(sb->put_ZCoordinateUnit(nullptr), S_OK);
  ASSERT_EQ(sb->get_VerticalCoordinateSystem(vcs.Address()), S_OK);
  EXPECT_FALSE(vcs);
  EXPECT_EQ(ca->IsEqual(cb.Get(), nullptr), S_OK);

  // Other kinds of spatial reference are unequal, not errors.
  ComPtr<IClone> unknown = Own<IClone>(new UnknownCoordinateSystem(nullptr));
  EXPECT_EQ(ca->IsEqual(unknown.Get(), &equal), S_FALSE);
  EXPECT_EQ(ca->IsEqual(nullptr, &equal), S_FALSE);
  EXPECT_EQ(compare->IsEqualNoVCS(nullptr, nullptr), S_FALSE);
}

TEST_F(GeographicTest, ZUnitOfAClonedSystemChangesOnlyTheClone) {
  ComPtr<IGeographicCoordinateSystem2> gcs = Defined(Degree().Get());
  ComPtr<ISpatialReference3> reference;
  ASSERT_EQ(reference.QueryFrom(gcs.Get()), S_OK);
  ComPtr<ILinearUnit> meter = Own<ILinearUnit>(new LinearUnit(nullptr, 9001, qv_factory_unit(9001)));
  ComPtr<ILinearUnit> foot = Own<ILinearUnit>(new LinearUnit(nullptr, 9002, qv_factory_unit(9002)));
  ASSERT_EQ(reference->put_ZCoordinateUnit(meter.Get()), S_OK);
  ComPtr<IClone> source, copy;
  ASSERT_EQ(source.QueryFrom(gcs.Get()), S_OK);
  ASSERT_EQ(source->Clone(copy.Address()), S_OK);
  ComPtr<ISpatialReference3> copied;
  ASSERT_EQ(copied.QueryFrom(copy.Get()), S_OK);
  // The clone may start with the source's vertical system, so changing the unit has to replace it
  // for this object instead of altering a common one.
  ASSERT_EQ(copied->put_ZCoordinateUnit(foot.Get()), S_OK);
  auto metersPerUnit = [](ISpatialReference* r) {
    ComPtr<ILinearUnit> unit;
    EXPECT_EQ(r->get_ZCoordinateUnit(unit.Address()), S_OK);
    // Remains NaN when there is no unit, so a lost vertical system fails the comparison.
    double f = NAN;
    if (unit) unit->get_MetersPerUnit(&f);
    return f;
  };
  EXPECT_DOUBLE_EQ(metersPerUnit(reference.Get()), 1.0);
  EXPECT_DOUBLE_EQ(metersPerUnit(copied.Get()), 0.3048);
  // A foreign unit is refused and the vertical system stays.
  ComPtr<IUnknown> foreign = Own<IUnknown>(new UnknownCoordinateSystem(nullptr));
  // Another object of the wrong class behind a cast pointer. The refusal must come before the old
  // vertical system is dropped, which the unchanged 0.3048 shows.
  EXPECT_EQ(copied->put_ZCoordinateUnit(reinterpret_cast<ILinearUnit*>(foreign.Get())), E_INVALIDARG);
  EXPECT_DOUBLE_EQ(metersPerUnit(copied.Get()), 0.3048);
}

TEST_F(GeographicTest, CloneCarriesTheWindowAndAssignRefusesOtherClasses) {
  ComPtr<IGeographicCoordinateSystem2> gcs = Defined(Degree().Get());
  ASSERT_EQ(gcs->put_LeftLongitude(VARIANT_TRUE, 0.0), S_OK);
  ComPtr<IClone> source, copy;
  ASSERT_EQ(source.QueryFrom(gcs.Get()), S_OK);
  ASSERT_EQ(source->Clone(copy.Address()), S_OK);
  ComPtr<IGeographicCoordinateSystem2> copied;
  ASSERT_EQ(copied.QueryFrom(copy.Get()), S_OK);
  // The window belongs to the object and not to the entry, so Clone has to copy it separately
  // while the entry is merely shared.
  EXPECT_EQ(Left(copied.Get()), 0.0);
  EXPECT_EQ(Impl(copied.Get())->Entry(), Impl(gcs.Get())->Entry());
  EXPECT_EQ(source->IsEqual(copy.Get(), nullptr), S_OK);
  EXPECT_EQ(source->Clone(nullptr), E_POINTER);

  ComPtr<IClone> unknown = Own<IClone>(new UnknownCoordinateSystem(nullptr));
  // An object of another class and a null source give different codes, and the first also leaves a
  // message that names the expected kind.
  EXPECT_EQ(source->Assign(unknown.Get()), E_INVALIDARG);
  EXPECT_NE(vxtest::ErrorDescription().find(L"geographic"), std::wstring::npos);
  EXPECT_EQ(source->Assign(nullptr), E_POINTER);
  EXPECT_EQ(Left(gcs.Get()), 0.0);
}

TEST_F(GeographicTest, AssignSharesTheSourceEntryAndKeepsTheWindowInPlace) {
  ComPtr<IGeographicCoordinateSystem2> target = Defined(Degree().Get(), L"Target");
  ComPtr<IGeographicCoordinateSystem2> source = Defined(Angular("Radian", 1.0).Get(), L"Source");
  ComPtr<ISpatialReference3> targetReference;
  ASSERT_EQ(targetReference.QueryFrom(target.Get()), S_OK);
  ComPtr<ILinearUnit> meter = Own<ILinearUnit>(new LinearUnit(nullptr, 9001, qv_factory_unit(9001)));
  ASSERT_EQ(targetReference->put_ZCoordinateUnit(meter.Get()), S_OK);
  ASSERT_EQ(target->put_LeftLongitude(VARIANT_TRUE, 0.0), S_OK);
  ComPtr<IClone> t, src;
  ASSERT_EQ(t.QueryFrom(target.Get()), S_OK);
  ASSERT_EQ(src.QueryFrom(source.Get()), S_OK);
  QV_COORDSYS_EX* sourceEntry = Impl(source.Get())->Entry();
  // The target drops its own entry and takes a reference to the source's, which brings that count
  // to 2. Its vertical system goes as well, because the source has none.
  ASSERT_EQ(t->Assign(src.Get()), S_OK);
  EXPECT_EQ(Impl(target.Get())->Entry(), sourceEntry);
  EXPECT_EQ(sourceEntry->refCount, 2);
  EXPECT_EQ(NameOf(target.Get()), L"Source");
  // The source has no vertical system: neither has the target now; they compare equal.
  ComPtr<IVerticalCoordinateSystem> vcs;
  ASSERT_EQ(targetReference->get_VerticalCoordinateSystem(vcs.Address()), S_OK);
  EXPECT_FALSE(vcs);
  EXPECT_EQ(t->IsEqual(src.Get(), nullptr), S_OK);
  // The window stays where it was on the earth, in the new unit; the angles are the radian's.
  double half = 0, small = 0;
  ASSERT_EQ(target->GetGCSParams(&half, &small), S_OK);
  EXPECT_DOUBLE_EQ(half, c_pi);
  EXPECT_DOUBLE_EQ(small, 2e-7);
  // The target's window of 0 to 360 degrees becomes 0 to 2 pi. The source's own window, which
  // starts at -pi, is not taken over, and IsEqual does not look at windows.
  EXPECT_NEAR(Left(target.Get(), VARIANT_TRUE), 0.0, 1e-12);
  EXPECT_NEAR(Right(target.Get()), 2 * c_pi, 1e-12);
  // Assigning again from the same source changes nothing.
  ASSERT_EQ(t->Assign(src.Get()), S_OK);
  // A repeated Assign must leave the references balanced; a count of 3 here would mean a leaked
  // one.
  EXPECT_EQ(sourceEntry->refCount, 2);
}

// ---- the precision policy -------------------------------------------------------------------

TEST_F(GeographicTest, DefaultToleranceIsTheAngleOfOneMillimeterOnTheEquator) {
  double lat2 = 0, lon2 = 0;
  // Goes one millimetre due east from latitude and longitude 0. The geodesic runs along the
  // equator, a circle with the radius 6378137 m, so the angle is 0.001 / 6378137 radian, about
  // 8.98e-9 degree.
  GeographicLib::Geodesic::WGS84().Direct(0.0, 0.0, 90.0, 0.001, lat2, lon2);
  double degrees = std::hypot(lat2, lon2);
  EXPECT_NEAR(degrees, (0.001 / 6378137.0) * 180.0 / c_pi, 1e-20);
  struct Case {
    const char* unit;
    double radiansPerUnit;
  } cases[] = {{"Degree", c_degree}, {"Radian", 1.0}, {"Grad", c_pi / 200.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    ComPtr<IGeographicCoordinateSystem2> gcs = Defined(Angular(c.unit, c.radiansPerUnit).Get());
    ComPtr<ISpatialReferenceTolerance> tolerance;
    ASSERT_EQ(tolerance.QueryFrom(gcs.Get()), S_OK);
    ASSERT_EQ(tolerance->SetDefaultXYTolerance(), S_OK);
    double value = 0;
    ASSERT_EQ(tolerance->get_XYTolerance(&value), S_OK);
    // Converted from degrees to the system's unit; for the grad this gives about 9.98e-9.
    double expect = degrees * c_degree / c.radiansPerUnit;
    EXPECT_NEAR(value, expect, 1e-9 * expect);
  }
}

TEST_F(GeographicTest, HorizonGridStartsFourHundredDegreesWest) {
  // High precision keeps the horizon grid (800 degrees over the whole grid); low precision then
  // takes the default resolution of 0.002 arc-second.
  struct Case {
    VARIANT_BOOL high;
    // About 8.88e-14 degree for high precision and 5.56e-7 degree for low.
    double resolutionDegrees;
  } cases[] = {{VARIANT_TRUE, 800.0 / 9007199254740990.0}, {VARIANT_FALSE, 0.002 / 3600.0}};
  for (const Case& c : cases) {
    for (double radiansPerUnit : {c_degree, 1.0}) {
      ComPtr<IGeographicCoordinateSystem2> gcs = Defined(Angular("Unit", radiansPerUnit).Get());
      ComPtr<IControlPrecision3> control;
      ComPtr<ISpatialReferenceResolution> resolution;
      ASSERT_EQ(control.QueryFrom(gcs.Get()), S_OK);
      ASSERT_EQ(resolution.QueryFrom(gcs.Get()), S_OK);
      // The precision is chosen first, because the grid that ConstructFromHorizon lays out depends
      // on it.
      ASSERT_EQ(control->put_IsHighPrecision(c.high), S_OK);
      ASSERT_EQ(resolution->ConstructFromHorizon(), S_OK);
      double x = 0, y = 0, units = 0;
      ASSERT_EQ(gcs->GetFalseOriginAndUnits(&x, &y, &units), S_OK);
      // The origin comes back in the system's unit, about -6.98 for radians, and is turned into
      // degrees for the comparison.
      EXPECT_NEAR(x * radiansPerUnit / c_degree, -400.0, 1e-9);
      EXPECT_NEAR(y * radiansPerUnit / c_degree, -400.0, 1e-9);
      double r = 0;
      // VARIANT_TRUE asks for degrees, so the same expected value serves both units.
      ASSERT_EQ(resolution->get_XYResolution(VARIANT_TRUE, &r), S_OK);
      EXPECT_NEAR(r, c.resolutionDegrees, 1e-6 * c.resolutionDegrees);
    }
  }
  // A NaN grid value is refused with the class's message.
  ComPtr<IGeographicCoordinateSystem2> gcs = Defined(Degree().Get());
  EXPECT_EQ(gcs->SetFalseOriginAndUnits(0, 0, NAN), E_INVALIDARG);
  // The geographic part of a projected system builds its grid on the first question.
  ComPtr<IGeographicCoordinateSystem2> part = Defined(Degree().Get(), L"Part");
  Impl(part.Get())->SetOwner(reinterpret_cast<ProjectedCoordinateSystem*>(part.Get()));
  double x = 0, y = 0, units = 0;
  // No grid has been set on this object, so the call has to build the default one itself instead
  // of failing.
  EXPECT_EQ(part->GetFalseOriginAndUnits(&x, &y, &units), S_OK);
  EXPECT_NEAR(x, -400.0, 1e-9);
  Impl(part.Get())->SetOwner(nullptr);
}

// ---- MGRS -----------------------------------------------------------------------------------

struct MgrsCase {
  double lon, lat;
  int precision;
};

// Computes the expected text independently of the class. The library takes latitude before
// longitude, the reverse of MgrsCase and of MGRSFromCoords. Its Forward picks the zone, or the
// polar projection near the poles, which the cases at 84.5 and -85 degrees reach.
std::string GeographicLibMgrs(double lon, double lat, int precision) {
  int zone = 0;
  bool north = false;
  double x = 0, y = 0;
  GeographicLib::UTMUPS::Forward(lat, lon, zone, north, x, y);
  std::string text;
  GeographicLib::MGRS::Forward(zone, north, x, y, lat, precision, text);
  return text;
}

TEST_F(GeographicTest, MgrsTextsAgreeWithGeographicLib) {
  ComPtr<IGeographicCoordinateSystem2> gcs = Defined(Degree().Get(), L"GCS_WGS_1984");
  ComPtr<IGeographicCoordinateSystemImpl> mgrs;
  ASSERT_EQ(mgrs.QueryFrom(gcs.Get()), S_OK);
  const MgrsCase cases[] = {{13.4, 52.5, 5}, {-77.0365, 38.8977, 5}, {151.2093, -33.8688, 3},
                            {-0.1, 51.5, 1},  {10.0, 84.5, 5},        {-60.0, -85.0, 4}};
  for (const MgrsCase& c : cases) {
    SCOPED_TRACE(c.lat);
    BString text;
    // The precision is the number of digits for each axis: 5 gives squares of 1 m, 3 of 100 m and
    // 1 of 10 km.
    ASSERT_EQ(mgrs->MGRSFromCoords(c.lon, c.lat, c.precision, 0, kovaMGRSMode_NewStyle, text.Address()), S_OK);
    std::string expect = GeographicLibMgrs(c.lon, c.lat, c.precision);
    EXPECT_EQ(Text(text.Get()), std::wstring(expect.begin(), expect.end()));

    // Back: the centre of the square, as GeographicLib reads it.
    int zone = 0, precision = 0;
    bool north = false;
    double x = 0, y = 0;
    // The last argument asks for the centre of the square instead of its south-west corner. The
    // result is compared with that centre and not with the original point, which with one digit
    // may lie kilometres away.
    GeographicLib::MGRS::Reverse(expect, zone, north, x, y, precision, true);
    double lat = 0, lon = 0;
    GeographicLib::UTMUPS::Reverse(zone, north, x, y, lat, lon);
    double gotX = NAN, gotY = NAN;
    ASSERT_EQ(mgrs->CoordsFromMGRS(text.Get(), kovaMGRSMode_NewStyle, &gotX, &gotY), S_OK);
    EXPECT_NEAR(gotX, lon, 1e-9);
    EXPECT_NEAR(gotY, lat, 1e-9);
  }
  // A text read from its first 30 characters: trailing rubbish past them is not read.
  std::string plain = GeographicLibMgrs(13.4, 52.5, 5);
  std::wstring padded(plain.begin(), plain.end());
  // The text for this point has 15 characters, so 15 blanks fill it up to 30 and the X characters
  // begin just beyond the part that is read. One of them within the first 30 would spoil the text.
  padded.resize(30, L' ');
  padded += L"XXXXXXXXXX";
  double x = NAN, y = NAN;
  // A plain wide string and not a real BSTR, so there is no length prefix that the method could
  // rely on.
  EXPECT_EQ(mgrs->CoordsFromMGRS(padded.data(), kovaMGRSMode_NewStyle, &x, &y), S_OK);
  EXPECT_NEAR(x, 13.4, 1e-4);

  const wchar_t* bad[] = {L"", L"garbage", L"33UUU\u00e9"};
  for (const wchar_t* b : bad) {
    EXPECT_EQ(mgrs->CoordsFromMGRS(const_cast<wchar_t*>(b), kovaMGRSMode_NewStyle, &x, &y), E_FAIL);
  }
  BString none;
  EXPECT_EQ(mgrs->MGRSFromCoords(NAN, 10, 5, 0, kovaMGRSMode_NewStyle, none.Address()), E_FAIL);
  // A failed conversion must not leave a string behind for the caller to free.
  EXPECT_EQ(none.Get(), nullptr);
  EXPECT_EQ(mgrs->MGRSFromCoords(10, 10, 5, 0, kovaMGRSMode_NewStyle, nullptr), E_POINTER);
}

// ---- identity -------------------------------------------------------------------------------

TEST_F(GeographicTest, UndefinedSystemAnswersEmptyTextsAndItsIdentity) {
  ComPtr<IGeographicCoordinateSystem2> gcs = NewGcs();
  using Getter = HRESULT (IGeographicCoordinateSystem2::*)(BSTR*);
  const Getter getters[] = {&IGeographicCoordinateSystem2::get_Alias, &IGeographicCoordinateSystem2::get_Abbreviation,
                            &IGeographicCoordinateSystem2::get_Remarks, &IGeographicCoordinateSystem2::get_Usage,
                            &IGeographicCoordinateSystem2::get_Name};
  // An undefined system answers each of these texts with success and nothing in it, and still
  // refuses a null output pointer.
  for (Getter g : getters) {
    BString text;
    ASSERT_EQ((gcs.Get()->*g)(text.Address()), S_OK);
    EXPECT_EQ(Text(text.Get()), L"");
    EXPECT_EQ((gcs.Get()->*g)(nullptr), E_POINTER);
  }
  LONG code = -1;
  ASSERT_EQ(gcs->get_FactoryCode(&code), S_OK);
  EXPECT_EQ(code, 0);
  ComPtr<ISpatialReference3> reference;
  ASSERT_EQ(reference.QueryFrom(gcs.Get()), S_OK);
  ComPtr<IVerticalCoordinateSystem> vcs;
  EXPECT_EQ(reference->get_VerticalCoordinateSystem(vcs.Address()), S_OK);
  EXPECT_FALSE(vcs);
  ComPtr<IDatum> datum;
  // A component cannot be made up from nothing, so this is an error, whereas the texts, the
  // factory code and the vertical system have an empty answer.
  EXPECT_EQ(gcs->get_Datum(datum.Address()), VX_E_UNDEFINED);
  auto* impl = Impl(gcs.Get());
  // The quotation marks are part of the returned text.
  EXPECT_STREQ(impl->GetProgID(), L"\"kova.GeographicCoordinateSystem\"");
  EXPECT_STREQ(impl->GetHelpFile(), L"\"Vexatwo.hlp\"");
  CLSID clsid{};
  EXPECT_EQ(impl->GetCLSID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_GeographicCoordinateSystem));
  EXPECT_EQ(impl->GetCLSID(nullptr), E_POINTER);
}

}  // namespace
