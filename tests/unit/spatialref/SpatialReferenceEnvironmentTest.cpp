// The spatial-reference environment inside the library: factory codes and their errors, the
// cache behind the coordinate systems by code, and the cache manager interface.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "components/ComponentTestUtil.h"
#include "framework/ThreadGlobals.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "vexa/iids.h"
#include "unit/spatialref/OwnEnvironment.h"

using KOVA::ComPtr;
using KOVA::CoordSysCache;
using KOVA::DeleteGlobals;
using KOVA::QV_COORDSYS_EX;
using KOVA::vxMessageText;

namespace {

// GetErrorInfo hands over the thread's error record and clears it, so each record can be read
// once: a second call returns an empty string until another failure sets a new one. With no
// record, GetErrorInfo returns S_FALSE, which is why the test is against S_OK and not for failure.
std::wstring RecordText() {
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return L"";
  BSTR text = nullptr;
  info->GetDescription(&text);
  // GetDescription can leave the BSTR null, which counts as empty text. SysStringLen gives the
  // stored length, so an embedded null character would not cut the text short.
  std::wstring s = text ? std::wstring(text, SysStringLen(text)) : L"";
  SysFreeString(text);
  info->Release();
  return s;
}

// An environment of the test's own, installed as the thread's, so that the coordinate systems
// it makes give their entries back to it.
class SrEnvironment : public OwnEnvironmentTest {
 protected:
  // F, M and Cache all reach the same environment object, so what a call through either interface
  // does to the entries shows in Cache(). The pointers are borrowed and must not be released.
  ISpatialReferenceFactory3* F() { return m_env; }
  ISpatialReferenceSingletonManager* M() { return m_env; }
  CoordSysCache& Cache() { return m_env->Cache(); }

};

// What a factory call gave: its result and the object.
struct Made {
  HRESULT hr;
  ComPtr<IUnknown> object;
};

// One row of the table below. A row that expects S_OK fills iid and leaves message at 0; a refused
// row has a null iid and the message number, and the test reads only the field that fits the
// result.
struct CodeCase {
  const char* operation;
  LONG code;
  HRESULT hr;
  const IID* iid;         // the interface that tells the class made
  unsigned short message; // expected record when refused
  Made (*make)(ISpatialReferenceFactory3*, LONG);
};

template <class I, class Method>
Made Call(ISpatialReferenceFactory3* f, LONG code, Method method) {
  // The marker is neither null nor a real object, so a factory that writes null can be told from
  // one that never touches the pointer. It is only compared, never dereferenced.
  I* out = reinterpret_cast<I*>(0x1);  // cleared on every answer
  HRESULT hr = (f->*method)(code, &out);
  Made made{hr, {}};
  if (out && out != reinterpret_cast<I*>(0x1)) made.object.Attach(static_cast<IUnknown*>(out));
  // No row expects E_UNEXPECTED, so an untouched pointer fails the row even when the call itself
  // returned the expected result.
  if (out == reinterpret_cast<I*>(0x1)) made.hr = E_UNEXPECTED;  // not cleared
  return made;
}

// The lambda captures nothing, so it converts to the plain function pointer in CodeCase::make and
// hides the different out type of each factory method.
#define VX_CALL(I, method) [](ISpatialReferenceFactory3* f, LONG c) { return Call<I>(f, c, &ISpatialReferenceFactory3::method); }

// Refused rows often use a code that is valid for another kind: 7030 makes a spheroid but is
// refused as a datum with message 403, and 6326 makes a datum but is refused as a vertical system
// with 445.
const CodeCase c_codes[] = {
    {"unit 9001", 9001, S_OK, &IID_ILinearUnit, 0, VX_CALL(IUnit, CreateUnit)},
    {"unit 9000 (range decides)", 9000, S_OK, &IID_ILinearUnit, 0, VX_CALL(IUnit, CreateUnit)},
    {"unit 9100", 9100, S_OK, &IID_IAngularUnit, 0, VX_CALL(IUnit, CreateUnit)},
    {"unit 9102", 9102, S_OK, &IID_IAngularUnit, 0, VX_CALL(IUnit, CreateUnit)},
    {"unit 109001", 109001, S_OK, &IID_ILinearUnit, 0, VX_CALL(IUnit, CreateUnit)},
    {"unit 109100 (no angular block)", 109100, E_INVALIDARG, nullptr, 301, VX_CALL(IUnit, CreateUnit)},
    {"unit 209100", 209100, S_OK, &IID_IAngularUnit, 0, VX_CALL(IUnit, CreateUnit)},
    {"unit 209001", 209001, S_OK, &IID_ILinearUnit, 0, VX_CALL(IUnit, CreateUnit)},
    {"unit 9200", 9200, E_INVALIDARG, nullptr, 301, VX_CALL(IUnit, CreateUnit)},
    {"unit -9001", -9001, E_INVALIDARG, nullptr, 301, VX_CALL(IUnit, CreateUnit)},
    {"spheroid 7030", 7030, S_OK, &IID_ISpheroid, 0, VX_CALL(ISpheroid, CreateSpheroid)},
    {"spheroid 1", 1, E_INVALIDARG, nullptr, 402, VX_CALL(ISpheroid, CreateSpheroid)},
    {"datum 6326", 6326, S_OK, &IID_IDatum, 0, VX_CALL(IDatum, CreateDatum)},
    {"datum 7030", 7030, E_INVALIDARG, nullptr, 403, VX_CALL(IDatum, CreateDatum)},
    {"prime meridian 8901", 8901, S_OK, &IID_IPrimeMeridian, 0, VX_CALL(IPrimeMeridian, CreatePrimeMeridian)},
    {"prime meridian 0", 0, E_INVALIDARG, nullptr, 404, VX_CALL(IPrimeMeridian, CreatePrimeMeridian)},
    {"projection 43006", 43006, S_OK, &IID_IProjection, 0, VX_CALL(IProjection, CreateProjection)},
    {"projection 43999", 43999, E_INVALIDARG, nullptr, 405, VX_CALL(IProjection, CreateProjection)},
    {"parameter 100001", 100001, S_OK, &IID_IParameterEdit, 0, VX_CALL(IParameter, CreateParameter)},
    {"parameter 5", 5, E_INVALIDARG, nullptr, 406, VX_CALL(IParameter, CreateParameter)},
    {"vertical datum 5103", 5103, S_OK, &IID_IVerticalDatum, 0, VX_CALL(IVerticalDatum, CreateVerticalDatum)},
    {"vertical datum 4326", 4326, E_INVALIDARG, nullptr, 395, VX_CALL(IVerticalDatum, CreateVerticalDatum)},
    {"vertical cs 5703", 5703, S_OK, &IID_IVerticalCoordinateSystem, 0,
     VX_CALL(IVerticalCoordinateSystem, CreateVerticalCoordinateSystem)},
    {"vertical cs 6326", 6326, E_INVALIDARG, nullptr, 445,
     VX_CALL(IVerticalCoordinateSystem, CreateVerticalCoordinateSystem)},
};

TEST_F(SrEnvironment, ComponentsByFactoryCode) {
  for (const CodeCase& c : c_codes) {
    SCOPED_TRACE(c.operation);
    // Without this, a row whose call set no record could match one left by an earlier call.
    vxtest::spatialref::ClearErrorRecord();
    Made made = c.make(F(), c.code);
    // A mismatch ends the whole test, so later rows do not run; the trace names the row that
    // stopped it.
    ASSERT_EQ(made.hr, c.hr);
    if (c.hr == S_OK) {
      ASSERT_TRUE(made.object);
      ComPtr<IUnknown> part;
      EXPECT_EQ(made.object->QueryInterface(*c.iid, part.VoidAddress()), S_OK);
      // The object must also report the code it was made from, so a neighbouring unit of the right
      // class would not pass.
      EXPECT_EQ(vxtest::spatialref::Code(made.object.Get()), c.code);
    } else {
      EXPECT_FALSE(made.object);
      EXPECT_EQ(RecordText(), std::wstring(vxMessageText(c.message)));
    }
  }
}

TEST_F(SrEnvironment, NullOutPointersComeFirst) {
  // The table shows 109100 refused with E_INVALIDARG, so E_POINTER here proves that the pointer is
  // checked before the code.
  EXPECT_EQ(F()->CreateUnit(109100, nullptr), E_POINTER);
  EXPECT_EQ(F()->CreateSpheroid(7030, nullptr), E_POINTER);
  EXPECT_EQ(F()->CreateGeographicCoordinateSystem(4326, nullptr), E_POINTER);
  EXPECT_EQ(F()->CreateSpatialReference(1, nullptr), E_POINTER);
  EXPECT_EQ(F()->CreateVerticalCoordinateSystem(5703, nullptr), E_POINTER);
  EXPECT_EQ(M()->FindFactoryCS(4326, nullptr), E_POINTER);
  EXPECT_EQ(M()->CommitIdentity(nullptr), E_POINTER);
}

TEST_F(SrEnvironment, CoordinateSystemCodesOfTheWrongKindLeaveTheCacheAsItWas) {
  struct Case {
    const char* what;
    LONG code;
    unsigned short message;
    HRESULT (*call)(ISpatialReferenceFactory3*, LONG);
  };
  const Case cases[] = {
      {"geographic of projected", 32633, 299,
       [](ISpatialReferenceFactory3* f, LONG c) {
         IGeographicCoordinateSystem* out = nullptr;
         return f->CreateGeographicCoordinateSystem(c, &out);
       }},
      {"projected of geographic", 4326, 300,
       [](ISpatialReferenceFactory3* f, LONG c) {
         IProjectedCoordinateSystem* out = nullptr;
         return f->CreateProjectedCoordinateSystem(c, &out);
       }},
      {"geographic unknown", 12, 299,
       [](ISpatialReferenceFactory3* f, LONG c) {
         IGeographicCoordinateSystem* out = nullptr;
         return f->CreateGeographicCoordinateSystem(c, &out);
       }},
      {"spatial reference unknown", 12, 401,
       [](ISpatialReferenceFactory3* f, LONG c) {
         ISpatialReference* out = nullptr;
         return f->CreateSpatialReference(c, &out);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(F(), c.code), E_INVALIDARG);
    // Reading takes the record away, so a row cannot pass on the text of the row before it.
    EXPECT_EQ(RecordText(), std::wstring(vxMessageText(c.message)));
    // Checked after every row, so an entry left behind is reported under the call that left it.
    EXPECT_EQ(Cache().Count(), 0);
  }
}

TEST_F(SrEnvironment, ManagerHandsOutCountedEntries) {
  // none starts at 1 so that the 0 expected for the unknown code 77 must have been written by the
  // call, which still returns S_OK.
  LONG_PTR a = 0, b = 0, none = 1;
  EXPECT_EQ(M()->FindFactoryCS(4326, &a), S_OK);
  EXPECT_EQ(M()->FindFactoryCS(4326, &b), S_OK);
  EXPECT_EQ(M()->FindFactoryCS(77, &none), S_OK);
  EXPECT_EQ(none, 0);
  ASSERT_NE(a, 0);
  EXPECT_EQ(a, b);
  // The handle is the address of the cache entry itself. Two finds of 4326 gave one entry with a
  // count of 2.
  auto* entry = reinterpret_cast<QV_COORDSYS_EX*>(a);
  EXPECT_EQ(entry->refCount, 2);
  LONG_PTR copy = a;
  // The handle is replaced in place by one that differs from the cached entry. CommitIdentity then
  // swaps it back to the shared entry and counts it, taking refCount from 2 to 3.
  EXPECT_EQ(M()->CreateOwnedCS(&copy), S_OK);
  EXPECT_NE(copy, a);
  EXPECT_EQ(M()->CommitIdentity(&copy), S_OK);
  EXPECT_EQ(copy, a);
  EXPECT_EQ(entry->refCount, 3);
  // Three counted handles need three releases; entry must not be read after the last one.
  for (LONG_PTR e : {a, b, copy}) EXPECT_EQ(M()->ReleaseCoordSys(e), S_OK);
  EXPECT_EQ(Cache().Count(), 0);
}

// Needs the geographic and projected coordinate systems over a cache entry.
TEST_F(SrEnvironment, CoordinateSystemsByCodeShareTheCachedEntry) {
  ISpatialReference* a = nullptr;
  ISpatialReference* b = nullptr;
  ASSERT_EQ(F()->CreateSpatialReference(4326, &a), S_OK);
  ASSERT_EQ(F()->CreateSpatialReference(4326, &b), S_OK);
  // Each call makes its own object; only the entry behind it is shared, with one count per object.
  EXPECT_NE(a, b);
  ASSERT_EQ(Cache().Count(), 1);
  EXPECT_EQ(Cache().At(0)->refCount, 2);
  IProjectedCoordinateSystem* p = nullptr;
  ASSERT_EQ(F()->CreateProjectedCoordinateSystem(32633, &p), S_OK);
  EXPECT_EQ(Cache().Count(), 2);
  EXPECT_EQ(Cache().At(1)->refCount, 1);
  IGeographicCoordinateSystem* g = nullptr;
  ASSERT_EQ(F()->CreateGeographicCoordinateSystem(4326, &g), S_OK);
  // The geographic method finds the same entry as CreateSpatialReference, so the count goes from 2
  // to 3 and no third entry appears.
  EXPECT_EQ(Cache().At(0)->refCount, 3);
  a->Release();
  b->Release();
  g->Release();
  p->Release();
  EXPECT_EQ(Cache().Count(), 0);
}

// A thread that never made an environment of its own gives the last reference of a system
// back: the entry's count still drops, and the owning cache frees it at its next operation.
TEST_F(SrEnvironment, SystemsReleasedOnAThreadWithoutAnEnvironmentLeaveTheCache) {
  ISpatialReference* gcs = nullptr;
  ISpatialReference* pcs = nullptr;
  ASSERT_EQ(F()->CreateSpatialReference(4326, &gcs), S_OK);
  ASSERT_EQ(F()->CreateSpatialReference(32633, &pcs), S_OK);
  ASSERT_EQ(Cache().Count(), 2);
  // The join comes before the counts are read, so both releases are complete, and the locals
  // captured by reference outlive the thread.
  std::thread([&] {
    gcs->Release();
    pcs->Release();
    DeleteGlobals();
  }).join();
  // The entries are still in the cache with a count of 0, so At can still reach them.
  EXPECT_EQ(Cache().At(0)->refCount, 0);
  EXPECT_EQ(Cache().At(1)->refCount, 0);
  ISpatialReference* again = nullptr;
  ASSERT_EQ(F()->CreateSpatialReference(4267, &again), S_OK);
  // Creating 4267 first clears the two entries at 0 and then adds its own, giving 1 and not 3.
  EXPECT_EQ(Cache().Count(), 1);
  // Released on the thread where the environment is installed, so the entry goes at once, without
  // waiting for another operation.
  again->Release();
  EXPECT_EQ(Cache().Count(), 0);
}

}  // namespace
