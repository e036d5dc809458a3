// Class objects as a client gets them: every class of the table, singleton factories,
// aggregation refusals, error records and the unload test.
#include <thread>

#include "ClientFixture.h"
#include "vexa/bag.h"
#include "vexa/geometry.h"

using ClassObjects = VexaClient;

TEST_F(ClassObjects, EveryClassHasAFactoryAndOnlySingletonsAnswerISingleton) {
  for (const ClientClass& c : c_clientClasses) {
    SCOPED_TRACE(c.name);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject(*c.clsid, IID_IClassFactory, factory.VoidAddress()), S_OK);
    ASSERT_NE(factory.Get(), nullptr);
    // Preset, not null: a refusal must clear it.
    ISingleton* answer = reinterpret_cast<ISingleton*>(0x1);
    HRESULT hr = getClassObject(*c.clsid, IID_ISingleton, reinterpret_cast<void**>(&answer));
    ComPtr<ISingleton> singleton;
    if (SUCCEEDED(hr)) singleton.Attach(answer);
    if (c.singleton) {
      ASSERT_EQ(hr, S_OK);
      EXPECT_EQ(singleton->ReleaseInstanceIfUnused(), S_OK);  // nothing held on this thread yet
      // The ISingleton part and the factory are one object.
      ComPtr<IUnknown> a, b;
      singleton->QueryInterface(IID_IUnknown, a.VoidAddress());
      factory->QueryInterface(IID_IUnknown, b.VoidAddress());
      EXPECT_EQ(a.Get(), b.Get());
    } else {
      EXPECT_EQ(hr, E_NOINTERFACE);
      EXPECT_EQ(answer, nullptr);
    }
  }
}

TEST_F(ClassObjects, UnknownClassIsNotAvailableAndLeavesTheOutPointer) {
  const CLSID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  void* out = reinterpret_cast<void*>(0xBEEF);
  EXPECT_EQ(getClassObject(unknown, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, reinterpret_cast<void*>(0xBEEF));
  // CoCreateInstance of the platform reaches the loaded library without any registration.
  EXPECT_EQ(CoGetClassObject(unknown, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &out),
            REGDB_E_CLASSNOTREG);
}

TEST_F(ClassObjects, RelationResultsHaveNoClassObject) {
  void* out = reinterpret_cast<void*>(0xBEEF);
  EXPECT_EQ(getClassObject(CLSID_RelationResult, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, reinterpret_cast<void*>(0xBEEF));
}

TEST_F(ClassObjects, FactoryRefusesUnknownInterfaceWithNullOut) {
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(getClassObject(CLSID_Point, IID_IStream, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST_F(ClassObjects, AggregationRefusals) {
  DummyOuter outer;
  ComPtr<IClassFactory> plain = Factory(CLSID_Point);
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(plain->CreateInstance(&outer, IID_IClassFactory, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, reinterpret_cast<void*>(0x1));  // a plain factory writes nothing
  plain.Reset();

  for (const ClientClass& c : c_clientClasses) {
    if (!c.singleton) continue;
    SCOPED_TRACE(c.name);
    ComPtr<IClassFactory> singleton = Factory(*c.clsid);
    out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(singleton->CreateInstance(&outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
  }
}

// Every class is offered now; an operation still missing answers as a class not offered did.
TEST_F(ClassObjects, MissingWorkAnswersNotImplementedWithAnErrorRecord) {
  ComPtr<IClassFactory> factory = Factory(CLSID_Polygon);
  ComPtr<IPointCollection4> polygon;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPointCollection4, polygon.VoidAddress()), S_OK);
  factory.Reset();
  SetErrorInfo(0, nullptr);
  IPoint* points[1] = {};
  EXPECT_EQ(polygon->GetPoints(0, 1, points), E_NOTIMPL);  // a polycurve hands out no point objects in bulk
  polygon.Reset();

  ComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, info.Address()), S_OK);
  BSTR source = nullptr, description = nullptr, help = nullptr;
  GUID iid{};
  info->GetSource(&source);
  info->GetDescription(&description);
  info->GetHelpFile(&help);
  info->GetGUID(&iid);
  EXPECT_STREQ(source, L"\"kova.Polygon\"");
  EXPECT_STREQ(help, L"\"Vexa.hlp\"");
  EXPECT_STREQ(description, L"This operation is not available in this version of the library.");
  EXPECT_TRUE(IsEqualGUID(iid, IID_IPointCollection2));
  SysFreeString(source);
  SysFreeString(description);
  SysFreeString(help);
  info.Reset();

  // Error records are per thread.
  std::thread([] {
    IErrorInfo* other = reinterpret_cast<IErrorInfo*>(0x1);  // preset: must come back cleared
    EXPECT_EQ(GetErrorInfo(0, &other), S_FALSE);
    EXPECT_EQ(other, nullptr);
  }).join();
}

TEST_F(ClassObjects, CanUnloadFollowsServerLocks) {
  EXPECT_EQ(canUnloadNow(), S_OK);
  ComPtr<IClassFactory> factory = Factory(CLSID_GeometryEnvironment);
  EXPECT_EQ(canUnloadNow(), S_OK);  // a factory reference is not a server lock
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(canUnloadNow(), S_FALSE);
  std::thread([this] { EXPECT_EQ(canUnloadNow(), S_FALSE); }).join();
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(ClassObjects, CoCreateInstanceReachesTheLoadedLibrary) {
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(CoGetClassObject(CLSID_Polygon, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.VoidAddress()),
            S_OK);
  ASSERT_NE(factory.Get(), nullptr);
  factory.Reset();
  ComPtr<IUnknown> object;
  EXPECT_EQ(CoCreateInstance(CLSID_Point, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.VoidAddress()), S_OK);
  ASSERT_NE(object.Get(), nullptr);
  EXPECT_EQ(canUnloadNow(), S_FALSE);  // a live object keeps the library loaded
  object.Reset();
  EXPECT_EQ(canUnloadNow(), S_OK);
}
