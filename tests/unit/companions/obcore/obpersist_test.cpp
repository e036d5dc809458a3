#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "obcore/obcore.h"
#include "support/ErrorRecord.h"
#include "support/TestStreams.h"

using vxtest::Contents;
using vxtest::MemoryStream;
using vxtest::Rewind;
using Bytes = std::vector<uint8_t>;

namespace {

VX_DEFINE_GUID(CLSID_FakePersist, 0x11223344, 0x5566, 0x7788, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01);
VX_DEFINE_GUID(CLSID_Foreign, 0xA1A2A3A4, 0xB1B2, 0xC1C2, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8);
VX_DEFINE_GUID(CLSID_FakeNest, 0x11223344, 0x5566, 0x7788, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x02);
VX_DEFINE_GUID(IID_Unsupported, 0x0BADF00D, 0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01);

int g_live = 0;
int g_created = 0;
int g_loads = 0;
bool g_failLoad = false;

// What the fake persistent classes share: counted instances and their class identifier.
class CountedPersist : public IPersistStream {
 public:
  explicit CountedPersist(REFCLSID clsid) : m_clsid(clsid) {
    ++g_live;
    ++g_created;
  }
  virtual ~CountedPersist() { --g_live; }

  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IPersistStream) {
      *ppv = static_cast<IPersistStream*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetClassID(CLSID* clsid) override {
    *clsid = m_clsid;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_OK; }

 private:
  CLSID m_clsid;
  ULONG m_refs = 1;
};

// Persists one LONG payload.
class FakePersist final : public CountedPersist {
 public:
  FakePersist() : CountedPersist(CLSID_FakePersist) {}
  LONG m_payload = 0;

  HRESULT Load(IStream* stream) override {
    ++g_loads;
    if (g_failLoad) return STG_E_INVALIDHEADER;
    return ObStreamReadValue(stream, m_payload);
  }
  HRESULT Save(IStream* stream, BOOL) override { return ObStreamWriteValue(stream, m_payload); }
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
    size->QuadPart = 4;
    return S_OK;
  }
};

// Holds one nested object, persisted as a whole object: streams of any depth.
class FakeNest final : public CountedPersist {
 public:
  FakeNest() : CountedPersist(CLSID_FakeNest) {}
  HRESULT Load(IStream* stream) override {
    ++g_loads;
    IPersistStream* child = nullptr;
    HRESULT hr = LoadObject(reinterpret_cast<void**>(&child), IID_IPersistStream, stream, nullptr);
    if (child) child->Release();
    return hr;
  }
  HRESULT Save(IStream*, BOOL) override { return E_NOTIMPL; }
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
};

template <class T>
class FakeFactory : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** ppv) override {
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    T* object = new T;
    HRESULT hr = object->QueryInterface(iid, ppv);
    object->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};
FakeFactory<FakePersist> g_factory;
FakeFactory<FakeNest> g_nestFactory;

HRESULT FakeClassSource(REFCLSID clsid, REFIID iid, void** ppv) {
  *ppv = nullptr;
  if (clsid == CLSID_FakeNest) return g_nestFactory.QueryInterface(iid, ppv);
  if (clsid != CLSID_FakePersist) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, ppv);
}

ULONGLONG Position(IStream* s) {
  LARGE_INTEGER zero{};
  ULARGE_INTEGER at{};
  s->Seek(zero, STREAM_SEEK_CUR, &at);
  return at.QuadPart;
}

class ObPersist : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = ObGetLocalClassSource();
    ObSetLocalClassSource(&FakeClassSource);
    g_live = g_created = g_loads = 0;
    g_failLoad = false;
  }
  void TearDown() override {
    ObSetLocalClassSource(m_saved);
    EXPECT_EQ(g_live, 0) << "objects leaked";
  }

  // A stream holding the identifier and a payload, positioned at the start.
  vxtest::UniqueCom<IStream> Record(REFCLSID clsid, LONG payload) {
    auto stream = MemoryStream();
    EXPECT_EQ(ObStreamWriteValue(stream.get(), clsid), S_OK);
    EXPECT_EQ(ObStreamWriteValue(stream.get(), payload), S_OK);
    Rewind(stream.get());
    return stream;
  }

  ObClassSourceProc m_saved = nullptr;
};

}  // namespace

TEST_F(ObPersist, SaveThenLoadRoundTrips) {
  FakePersist* original = new FakePersist;
  original->m_payload = 0x01020304;
  auto stream = MemoryStream();
  ASSERT_EQ(SaveObject(original, stream.get(), TRUE), S_OK);
  original->Release();

  Bytes expected = {0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x88, 0x77, 0x99, 0xAA,
                    0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01, 0x04, 0x03, 0x02, 0x01};
  EXPECT_EQ(Contents(stream.get()), expected);

  IPersistStream* loaded = nullptr;
  ASSERT_EQ(LoadObject(reinterpret_cast<void**>(&loaded), IID_IPersistStream, stream.get(), nullptr), S_OK);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(static_cast<FakePersist*>(loaded)->m_payload, 0x01020304);
  EXPECT_EQ(g_live, 1);
  loaded->Release();
}

TEST_F(ObPersist, NullObjectWritesMarkerAndLoadsAsNull) {
  auto stream = MemoryStream();
  ASSERT_EQ(SaveObject(nullptr, stream.get(), FALSE), S_OK);
  EXPECT_EQ(Contents(stream.get()), Bytes(16, 0));

  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(LoadObject(&out, IID_IUnknown, stream.get(), nullptr), S_OK);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(g_created, 0);
}

TEST_F(ObPersist, OnlyLocalClassesAreCreated) {
  void* out = reinterpret_cast<void*>(0x1);
  auto foreign = Record(CLSID_Foreign, 5);
  EXPECT_EQ(LoadObject(&out, IID_IUnknown, foreign.get(), nullptr), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);

  // Without a local source nothing at all can be created, not even a class of ours.
  ObSetLocalClassSource(nullptr);
  auto ours = Record(CLSID_FakePersist, 5);
  out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(LoadObject(&out, IID_IUnknown, ours.get(), nullptr), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ObGetLocalClassObject(CLSID_FakePersist, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(g_created, 0);
}

TEST_F(ObPersist, FailuresAfterCreationReleaseTheObject) {
  struct Case {
    const char* name;
    bool failLoad;
    const IID* iid;
    bool truncatePayload;
    HRESULT expected;
  };
  const Case cases[] = {
      {"Load refuses", true, &IID_IPersistStream, false, STG_E_INVALIDHEADER},
      {"interface not offered", false, &IID_Unsupported, false, E_NOINTERFACE},
      {"payload cut short", false, &IID_IPersistStream, true, STG_E_READFAULT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_created = 0;
    g_failLoad = c.failLoad;
    auto stream = MemoryStream();
    ObStreamWriteValue(stream.get(), CLSID_FakePersist);
    if (!c.truncatePayload) ObStreamWriteValue(stream.get(), LONG{9});
    Rewind(stream.get());
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(LoadObject(&out, *c.iid, stream.get(), nullptr), c.expected);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(g_created, 1);
    EXPECT_EQ(g_live, 0);
  }
}

TEST_F(ObPersist, TruncatedIdentifierAndBadArguments) {
  auto stream = MemoryStream({0x44, 0x33, 0x22, 0x11, 0x66});
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(LoadObject(&out, IID_IUnknown, stream.get(), nullptr), STG_E_READFAULT);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(LoadObject(nullptr, IID_IUnknown, stream.get(), nullptr), E_POINTER);
  EXPECT_EQ(LoadObject(&out, IID_IUnknown, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(SaveObject(nullptr, nullptr, FALSE), E_POINTER);

  // An object that cannot persist itself writes nothing.
  auto target = MemoryStream();
  EXPECT_EQ(SaveObject(target.get(), target.get(), FALSE), E_NOINTERFACE);
  EXPECT_TRUE(Contents(target.get()).empty());
  EXPECT_EQ(g_created, 0);
}

TEST_F(ObPersist, CreateInstancePrefersLocalSource) {
  IPersistStream* object = nullptr;
  ASSERT_EQ(ObCreateInstance(CLSID_FakePersist, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStream,
                             reinterpret_cast<void**>(&object)),
            S_OK);
  ASSERT_NE(object, nullptr);
  object->Release();

  // The local answer stands: its refusal is not retried elsewhere.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(ObCreateInstance(CLSID_FakePersist, nullptr, CLSCTX_INPROC_SERVER, IID_Unsupported, &out),
            E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ObCreateInstance(CLSID_FakePersist, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
}

namespace {
int g_providerCalls = 0;
HRESULT ForeignProvider(REFCLSID clsid, REFIID iid, void** ppv) {
  ++g_providerCalls;
  *ppv = nullptr;
  if (clsid != CLSID_Foreign) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(iid, ppv);
}
}  // namespace

TEST_F(ObPersist, CreateInstanceFallsBackToPlatformActivation) {
  // A class the local source does not know goes to CoCreateInstance, which finds the
  // provider registered with the platform.
  HMODULE self = VxModuleFromAddress(reinterpret_cast<const void*>(&ForeignProvider));
  ASSERT_NE(self, nullptr);
  VxRegisterClassProvider(self, &ForeignProvider);
  g_providerCalls = 0;
  IUnknown* object = nullptr;
  HRESULT hr = ObCreateInstance(CLSID_Foreign, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&object));
  VxUnregisterClassProvider(self);
  ASSERT_EQ(hr, S_OK);
  EXPECT_GT(g_providerCalls, 0);
  ASSERT_NE(object, nullptr);
  object->Release();
}

TEST_F(ObPersist, ClassOfAnotherKindIsRefusedBeforeItReads) {
  // The payload is missing: a Load would answer a read fault, the refusal comes first.
  auto stream = MemoryStream();
  ObStreamWriteValue(stream.get(), CLSID_FakePersist);
  Rewind(stream.get());
  vxtest::ErrorDescription();
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(LoadObject(&out, IID_Unsupported, stream.get(), nullptr), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(g_loads, 0);
  EXPECT_EQ(Position(stream.get()), 16u);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());

  // An aggregated object answers only its inner unknown: nothing is read for another request.
  IUnknown* outer = reinterpret_cast<IUnknown*>(stream.get());
  Rewind(stream.get());
  EXPECT_EQ(LoadObject(&out, IID_IPersistStream, stream.get(), outer), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(Position(stream.get()), 0u);
  EXPECT_EQ(g_created, 1);
}

TEST_F(ObPersist, NestingIsBoundedPerThread) {
  struct Case {
    int levels;
    HRESULT expected;
  };
  // After a refusal the depth has unwound: the limit itself loads again.
  const Case cases[] = {{1, S_OK}, {63, S_OK}, {c_obMaxLoadDepth, S_OK}, {c_obMaxLoadDepth + 1, OB_E_LOADTOODEEP},
                        {100000, OB_E_LOADTOODEEP}, {c_obMaxLoadDepth, S_OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.levels);
    g_loads = 0;
    auto stream = MemoryStream();
    for (int i = 0; i < c.levels; ++i) ObStreamWriteValue(stream.get(), CLSID_FakeNest);
    ObStreamWriteValue(stream.get(), GUID_NULL);
    Rewind(stream.get());
    vxtest::ErrorDescription();
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(LoadObject(&out, IID_IPersistStream, stream.get(), nullptr), c.expected);
    EXPECT_EQ(g_loads, std::min(c.levels, c_obMaxLoadDepth));
    if (SUCCEEDED(c.expected)) {
      ASSERT_NE(out, nullptr);
      static_cast<IPersistStream*>(out)->Release();
    } else {
      EXPECT_EQ(out, nullptr);
      EXPECT_NE(vxtest::ErrorDescription().find(L"64 levels"), std::wstring::npos);
    }
    EXPECT_EQ(g_live, 0);
  }
}
