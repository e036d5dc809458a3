// The spatial-reference environment as a client meets it: one instance per thread from the
// singleton factory, gone when only the factory holds it, its factory codes, and the
// coordinate systems by code sharing the thread's cache.
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "vexa/srfactory.h"

namespace {

// Exercises the environment object through COM and checks what callers can observe: interface
// pointers, result codes, error records and cache entries. Env() obtains the environment,
// Identity() reduces an interface to a comparable pointer, and RecordText() collects the text a
// refused call left behind. Tests that start threads obtain a separate environment inside each
// thread, because both the instance and its cache belong to the calling thread. Entries obtained
// from FindFactoryCS are handed back with ReleaseCoordSys.
class SpatialReferenceEnvironmentClient : public VexaClient {
 protected:
  ComPtr<ISpatialReferenceFactory3> Env() { return New<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment); }

  // COM guarantees one IUnknown pointer per object, so two results compare equal exactly when both
  // interfaces belong to the same object. Other interface pointers give no such guarantee.
  static ComPtr<IUnknown> Identity(IUnknown* p) {
    ComPtr<IUnknown> u;
    EXPECT_EQ(p->QueryInterface(IID_IUnknown, u.VoidAddress()), S_OK);
    return u;
  }

  // GetErrorInfo hands over the thread's record and clears it, so a second call without a new
  // failure returns an empty string. The text is copied by its BSTR length before the BSTR is
  // freed.
  static std::wstring RecordText() {
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Address()) != S_OK || !info) return L"";
    BSTR text = nullptr;
    info->GetDescription(&text);
    std::wstring s = text ? std::wstring(text, SysStringLen(text)) : L"";
    SysFreeString(text);
    return s;
  }
};

// The suite TSan runs: anything that crosses threads.
class SpatialReferenceEnvironmentThreads : public SpatialReferenceEnvironmentClient {};

TEST_F(SpatialReferenceEnvironmentThreads, OneInstancePerThreadEachWithItsOwnCache) {
  ComPtr<ISpatialReferenceFactory3> a = Env();
  // The second request goes through the other creation helper, so both routes must lead to the one
  // instance.
  ComPtr<ISpatialReferenceFactory3> b = CoNew<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(Identity(a.Get()).Get(), Identity(b.Get()).Get());
  // Every factory interface and the cache manager answer from the same object.
  ComPtr<ISpatialReferenceFactory> f1;
  ComPtr<ISpatialReferenceSingletonManager> manager;
  ComPtr<ISpatialReferenceFactoryImpl> impl;
  EXPECT_EQ(a->QueryInterface(IID_ISpatialReferenceFactory, f1.VoidAddress()), S_OK);
  EXPECT_EQ(static_cast<void*>(f1.Get()), static_cast<void*>(a.Get()));
  ASSERT_EQ(a->QueryInterface(IID_ISpatialReferenceSingletonManager, manager.VoidAddress()), S_OK);
  EXPECT_EQ(a->QueryInterface(IID_ISpatialReferenceFactoryImpl, impl.VoidAddress()), S_OK);

  // This entry stays held until the other thread has finished, so the two entries are compared
  // while this one is still in use.
  LONG_PTR here = 0;
  ASSERT_EQ(manager->FindFactoryCS(4326, &here), S_OK);
  ASSERT_NE(here, 0);
  IUnknown* there = nullptr;
  LONG_PTR thereEntry = 0;
  // An ASSERT inside the lambda leaves only the lambda; the checks after join still run.
  std::thread([&] {
    ComPtr<ISpatialReferenceFactory3> c = Env();
    ComPtr<ISpatialReferenceFactory3> d = Env();
    ASSERT_TRUE(c && d);
    there = Identity(c.Get()).Get();
    EXPECT_EQ(Identity(d.Get()).Get(), there);
    ComPtr<ISpatialReferenceSingletonManager> m;
    ASSERT_EQ(c->QueryInterface(IID_ISpatialReferenceSingletonManager, m.VoidAddress()), S_OK);
    EXPECT_EQ(m->FindFactoryCS(4326, &thereEntry), S_OK);
    EXPECT_EQ(m->ReleaseCoordSys(thereEntry), S_OK);
  }).join();
  // The object behind a is still alive here, so the other thread's environment cannot have had the
  // same address.
  EXPECT_NE(there, Identity(a.Get()).Get());
  EXPECT_NE(thereEntry, here);
  EXPECT_EQ(manager->ReleaseCoordSys(here), S_OK);
}

TEST_F(SpatialReferenceEnvironmentThreads, GoneOnceOnlyTheFactoryHoldsIt) {
  // On a thread of its own, so that no coordinate system keeps the thread's environment.
  std::thread([&] {
    // The count must start at zero: an object still alive elsewhere would make the later S_FALSE
    // answers meaningless.
    ASSERT_EQ(canUnloadNow(), S_OK);
    ComPtr<ISpatialReferenceFactory3> env = Env();
    ASSERT_TRUE(env);
    ComPtr<ISpatialReferenceSingletonManager> manager;
    ASSERT_EQ(env->QueryInterface(IID_ISpatialReferenceSingletonManager, manager.VoidAddress()), S_OK);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    // The manager interface still holds the same object, so dropping env alone must not allow
    // unloading.
    env.Reset();
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    manager.Reset();
    EXPECT_EQ(canUnloadNow(), S_OK);
  }).join();
}

TEST_F(SpatialReferenceEnvironmentClient, RefusesAggregation) {
  ComPtr<IClassFactory> factory = Factory(CLSID_SpatialReferenceEnvironment);
  ComPtr<ISpatialReferenceFactory3> outer = Env();
  // A non-null start value shows that the refused call itself writes null to the output.
  IUnknown* out = reinterpret_cast<IUnknown*>(0x1);
  EXPECT_EQ(factory->CreateInstance(outer.Get(), IID_IUnknown, reinterpret_cast<void**>(&out)), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
}

TEST_F(SpatialReferenceEnvironmentClient, ComponentsByCodeAndTheirErrors) {
  ComPtr<ISpatialReferenceFactory3> env = Env();
  struct Case {
    LONG code;
    HRESULT hr;
    const IID* kind;  // the interface that tells linear from angular
  };
  // Codes on both sides of acceptance: 209100 gives an angular unit while 109100 is refused, and
  // 9000 is accepted while 8999 is not.
  const Case units[] = {{9001, S_OK, &IID_ILinearUnit},   {9000, S_OK, &IID_ILinearUnit},
                        {9100, S_OK, &IID_IAngularUnit},  {209100, S_OK, &IID_IAngularUnit},
                        {109100, E_INVALIDARG, nullptr},  {8999, E_INVALIDARG, nullptr}};
  for (const Case& c : units) {
    SCOPED_TRACE(c.code);
    ComPtr<IUnit> unit;
    ASSERT_EQ(env->CreateUnit(c.code, unit.Address()), c.hr);
    if (c.hr == S_OK) {
      ComPtr<IUnknown> part;
      EXPECT_EQ(unit->QueryInterface(*c.kind, part.VoidAddress()), S_OK);
      LONG code = 0;
      EXPECT_EQ(unit->get_FactoryCode(&code), S_OK);
      EXPECT_EQ(code, c.code);
    } else {
      EXPECT_FALSE(unit);
      EXPECT_FALSE(RecordText().empty());
    }
  }
  ComPtr<ISpheroid> spheroid;
  EXPECT_EQ(env->CreateSpheroid(7030, spheroid.Address()), S_OK);
  // A code that is refused for this kind of component must produce a record naming that kind.
  EXPECT_EQ(env->CreateSpheroid(6326, spheroid.Address()), E_INVALIDARG);
  EXPECT_EQ(RecordText(), L"The factory code is not that of a spheroid.");
  ComPtr<IVerticalCoordinateSystem> vcs;
  EXPECT_EQ(env->CreateVerticalCoordinateSystem(5703, vcs.Address()), S_OK);
  EXPECT_EQ(env->CreateVerticalCoordinateSystem(-1, vcs.Address()), E_INVALIDARG);
  EXPECT_EQ(RecordText(), L"The factory code is not that of a vertical coordinate system.");
  ComPtr<IGeographicCoordinateSystem> gcs;
  EXPECT_EQ(env->CreateGeographicCoordinateSystem(32633, gcs.Address()), E_INVALIDARG);
  EXPECT_EQ(RecordText(), L"The factory code is not that of a geographic coordinate system.");
}

// Needs the geographic coordinate system over a cache entry.
TEST_F(SpatialReferenceEnvironmentClient, CoordinateSystemsByCodeShareOneEntryPerThread) {
  ComPtr<ISpatialReferenceFactory3> env = Env();
  ComPtr<ISpatialReference> a, b;
  ASSERT_EQ(env->CreateSpatialReference(4326, a.Address()), S_OK);
  ASSERT_EQ(env->CreateSpatialReference(4326, b.Address()), S_OK);
  EXPECT_NE(a.Get(), b.Get());
  ComPtr<ISpatialReferenceSingletonManager> manager;
  ASSERT_EQ(env->QueryInterface(IID_ISpatialReferenceSingletonManager, manager.VoidAddress()), S_OK);
  // Two lookups of one code must return the same entry, and each lookup is paired with its own
  // release.
  LONG_PTR entry = 0;
  ASSERT_EQ(manager->FindFactoryCS(4326, &entry), S_OK);
  LONG_PTR same = 0;
  ASSERT_EQ(manager->FindFactoryCS(4326, &same), S_OK);
  EXPECT_EQ(same, entry);
  manager->ReleaseCoordSys(entry);
  manager->ReleaseCoordSys(same);
  LONG code = 0;
  EXPECT_EQ(a->get_FactoryCode(&code), S_OK);
  EXPECT_EQ(code, 4326);
}

TEST_F(SpatialReferenceEnvironmentThreads, ObjectsLetGoOnOtherThreads) {
  // Objects made on one thread and let go on others give their entries back safely.
  ComPtr<ISpatialReferenceFactory3> env = Env();
  // Raw pointers, each owning one reference, so that the threads below can give them up
  // explicitly.
  std::vector<ISpatialReference*> made(8, nullptr);
  for (auto& p : made) ASSERT_EQ(env->CreateSpatialReference(4326, &p), S_OK);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Here t is captured by value because the loop changes it. Thread t releases elements 2t and
    // 2t + 1, so thread 3 takes 6 and 7 and no element is released twice.
    threads.emplace_back([&, t] {
      ComPtr<ISpatialReferenceFactory3> mine = Env();
      ComPtr<ISpatialReference> local;
      EXPECT_EQ(mine->CreateSpatialReference(4326, local.Address()), S_OK);
      made[2 * t]->Release();
      made[2 * t + 1]->Release();
    });
  }
  for (auto& t : threads) t.join();
  ComPtr<ISpatialReference> again;
  EXPECT_EQ(env->CreateSpatialReference(4326, again.Address()), S_OK);
}

}  // namespace
