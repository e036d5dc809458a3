/*
 * Checks who holds which reference when a factory makes an object, and that nothing stays alive
 * afterwards. LockCount is the common yardstick: it rises with each live object, so a test notes
 * it first and compares at the end. Plain factories hand over a new object each time, while
 * singleton factories keep one instance per thread and hold a reference of their own until asked
 * to drop it, told that the thread is done, or destroyed. Output pointers often start at 1, so
 * that a refusal that writes null can be told from one that writes nothing.
 */
#include <gtest/gtest.h>

#include <thread>

#include "TestObjects.h"

using KOVA::ClassFactory;
using KOVA::PendingClass;
using KOVA::SingletonClassFactory;
using KOVA::SingletonClassFactoryAuto;
using KOVA::Unknown;
using KOVA::vxDropThreadSingletons;
using KOVA::vxQueryInterfaces;

namespace {

// A per-thread singleton that drops itself from its factory when the last client lets go.
class AutoWidget : public Unknown, public ITestWidget {
 public:
  explicit AutoWidget(IUnknown* outer) : Unknown(outer) {}
  // Keeps the factory without adding a reference. The factory already holds one on the instance,
  // and a second in the other direction would be a cycle that keeps both alive; the factory must
  // therefore outlive the instance.
  void SetClassFactory(ISingleton* factory) { m_factory = factory; }
  // The public trio goes to the outer object, which is what makes aggregation work; the Internal
  // methods do this object's own counting and lookup.
  HRESULT QueryInterface(REFIID iid, void** out) override { return Outer()->QueryInterface(iid, out); }
  ULONG AddRef() override { return Outer()->AddRef(); }
  ULONG Release() override { return Outer()->Release(); }
  ULONG InternalRelease() override {
    ULONG n = Unknown::InternalRelease();
    // A count of 1 means only the factory's reference is left. Its release comes back through this
    // method with a count of 0, which does not match, so there is no second round. Since the
    // object may be gone afterwards, only the local n is used from here on.
    if (n == 1 && m_factory) m_factory->ReleaseInstanceIfUnused();
    return n;
  }
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    HRESULT hr = vxQueryInterfaces<ITestWidget>(this, iid, out);
    // Whatever this class does not offer itself, IUnknown included, is answered by the base.
    return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
  }
  LONG Value() override { return 1; }

 private:
  ISingleton* m_factory = nullptr;
};

// The caller owns the returned reference and must release it. EXPECT is used because ASSERT cannot
// return from a function that yields a value.
template <class T>
T* Create(IClassFactory* factory) {
  T* out = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, VX_IID_OF(T), reinterpret_cast<void**>(&out)), S_OK);
  return out;
}

}  // namespace

TEST(PlainFactory, HandsOutTheCallersOnlyReference) {
  LONG before = LockCount();
  auto* factory = new ClassFactory<Widget>();
  ITestWidget* w = Create<ITestWidget>(factory);
  ASSERT_NE(w, nullptr);
  // The count was noted before the factory was made, so a rise of exactly one also shows that the
  // factory itself does not count.
  EXPECT_EQ(LockCount(), before + 1);
  EXPECT_EQ(w->Release(), 0u);
  EXPECT_EQ(LockCount(), before);
  factory->Release();
}

TEST(PlainFactory, AggregationOnlyForIUnknown) {
  auto* factory = new ClassFactory<Widget>();
  Aggregator outer;
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(&outer, IID_ITestWidget, &out), CLASS_E_NOAGGREGATION);
  // This refusal leaves the caller's pointer untouched, whereas the singleton factory sets it to
  // null in the same situation.
  EXPECT_EQ(out, reinterpret_cast<void*>(1));
  IUnknown* inner = nullptr;
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
  // The outer object passes queries it cannot answer on to this inner unknown, so it has to be set
  // before the query below.
  outer.inner = inner;
  ITestWidget* w = nullptr;
  ASSERT_EQ(outer.QueryInterface(IID_ITestWidget, reinterpret_cast<void**>(&w)), S_OK);
  EXPECT_EQ(w->Value(), 42);
  w->Release();
  LONG before = LockCount();
  inner->Release();  // the count of 1 from construction was the outer's
  EXPECT_EQ(LockCount(), before - 1);
  factory->Release();
}

TEST(PlainFactory, ObjectThatRefusesTheInterfaceIsDestroyed) {
  LONG before = LockCount();
  // The object exists before it is asked for the interface, so the factory has to release it again
  // when the answer is no.
  auto* factory = new ClassFactory<Stubborn>();
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITestWidget, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(LockCount(), before);
  factory->Release();
}

namespace {
// Finds its interface without a reference, as classes made by the hundred thousand do, so the
// factory hands out the count of construction. Value() answers the count.
class Finder : public Unknown, public ITestWidget {
 public:
  explicit Finder(IUnknown* outer) : Unknown(outer) {}
  VX_DELEGATE_IUNKNOWN
  IUnknown* FindInterface(REFIID iid) {
    return IsEqualGUID(iid, IID_ITestWidget) ? static_cast<ITestWidget*>(this) : nullptr;
  }
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // FindInterface adds no reference, so the one owed to the caller has to be added here.
    if (IUnknown* part = FindInterface(iid)) {
      part->AddRef();
      *out = part;
      return S_OK;
    }
    return Unknown::InternalQueryInterface(iid, out);
  }
  LONG Value() override { return RefCount(); }
};
}  // namespace

// Whether the class's own table or the object base answers, the caller gets one reference, the
// object goes with its release, and a refused interface destroys it.
TEST(PlainFactory, AClassThatFindsItsInterfacesHandsOutTheCountOfConstruction) {
  struct Case {
    const char* name;
    const IID* iid;
    HRESULT expected;
  };
  // Covers a hit in the class's own lookup, two answers from the base and a refusal, as each
  // leaves the count of construction by a different route.
  const Case cases[] = {
      {"the class's own", &IID_ITestWidget, S_OK},
      {"the base's IUnknown", &IID_IUnknown, S_OK},
      {"the base's tear-off", &IID_IClassID, S_OK},
      {"none", &IID_IStream, E_NOINTERFACE},
  };
  auto* factory = new ClassFactory<Finder>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LONG before = LockCount();
    IUnknown* out = reinterpret_cast<IUnknown*>(1);
    ASSERT_EQ(factory->CreateInstance(nullptr, *c.iid, reinterpret_cast<void**>(&out)), c.expected);
    if (FAILED(c.expected)) {
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(LockCount(), before) << "the refused object is destroyed";
      continue;
    }
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(LockCount(), before + 1);
    // Asking through whatever pointer was handed out proves that it leads back to the object, even
    // when it is a tear-off.
    ITestWidget* w = nullptr;
    ASSERT_EQ(out->QueryInterface(IID_ITestWidget, reinterpret_cast<void**>(&w)), S_OK);
    // Two references now: the caller's (a tear-off's stands for it) and this query's.
    EXPECT_EQ(w->Value(), 2);
    w->Release();
    out->Release();
    EXPECT_EQ(LockCount(), before) << "the caller's release was the last";
  }
  // Aggregated, the inner object is handed out as its non-delegating unknown, never found.
  Aggregator outer;
  IUnknown* inner = nullptr;
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
  outer.inner = inner;
  ITestWidget* w = nullptr;
  ASSERT_EQ(outer.QueryInterface(IID_ITestWidget, reinterpret_cast<void**>(&w)), S_OK);
  EXPECT_EQ(w->Value(), 1) << "the inner object keeps the count of construction, the outer's";
  EXPECT_EQ(outer.refs, 2) << "the interface's reference is one on the outer object";
  w->Release();
  EXPECT_EQ(outer.refs, 1);
  LONG before = LockCount();
  // The inner unknown does not delegate, so this release acts on the inner object's own count and
  // destroys it.
  EXPECT_EQ(inner->Release(), 0u);
  EXPECT_EQ(LockCount(), before - 1);
  factory->Release();
}

TEST(PlainFactory, LockServerCountsInTheLibraryLock) {
  auto* factory = new ClassFactory<Widget>();
  LONG before = LockCount();
  // Two locks need two unlocks: the lock is a count and not a flag.
  factory->LockServer(TRUE);
  factory->LockServer(TRUE);
  EXPECT_EQ(LockCount(), before + 2);
  factory->LockServer(FALSE);
  factory->LockServer(FALSE);
  EXPECT_EQ(LockCount(), before);
  factory->Release();
}

TEST(SingletonFactory, OneInstancePerThread) {
  auto* factory = new SingletonClassFactory<Widget>();
  ITestWidget* a = Create<ITestWidget>(factory);
  ITestWidget* b = Create<ITestWidget>(factory);
  EXPECT_EQ(a, b);
  ITestWidget* other = nullptr;
  std::thread([&] { other = Create<ITestWidget>(factory); }).join();
  // Both instances are alive at this point, so different addresses really mean different objects.
  EXPECT_NE(other, a);
  EXPECT_EQ(factory->InstanceCount(), 2);
  // These give up the clients' references only; the factory's own go with its release below.
  a->Release();
  b->Release();
  other->Release();
  factory->Release();
}

TEST(SingletonFactory, ReleaseInstanceIfUnusedOnlyDropsUnheldInstancesOfTheCallingThread) {
  LONG before = LockCount();
  auto* factory = new SingletonClassFactory<Widget>();
  EXPECT_EQ(factory->ReleaseInstanceIfUnused(), S_OK);  // nothing asked yet
  ITestWidget* w = Create<ITestWidget>(factory);
  factory->ReleaseInstanceIfUnused();
  EXPECT_EQ(factory->InstanceCount(), 1);  // still held by the client
  // Run on a thread that has no instance, this must not reach the one that belongs to the main
  // thread.
  std::thread([&] { factory->ReleaseInstanceIfUnused(); }).join();
  w->Release();
  // A singleton without clients stays, because the factory still holds its reference.
  EXPECT_EQ(factory->InstanceCount(), 1);  // kept until asked on its thread
  std::thread([&] { factory->ReleaseInstanceIfUnused(); }).join();
  EXPECT_EQ(factory->InstanceCount(), 1);
  factory->ReleaseInstanceIfUnused();
  EXPECT_EQ(factory->InstanceCount(), 0);
  // The factory is still alive here, so the drop alone destroyed the instance.
  EXPECT_EQ(LockCount(), before);
  ITestWidget* fresh = Create<ITestWidget>(factory);
  EXPECT_NE(fresh, nullptr);
  fresh->Release();
  factory->Release();
  EXPECT_EQ(LockCount(), before);
}

TEST(SingletonFactory, RefusesAggregationAndRecordsNothingForARefusedInterface) {
  auto* factory = new SingletonClassFactory<Stubborn>();
  Aggregator outer;
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  LONG before = LockCount();
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_ITestWidget, &out), E_NOINTERFACE);
  // Recording the refused object would have kept it alive and given it to the next caller on this
  // thread.
  EXPECT_EQ(factory->InstanceCount(), 0);
  EXPECT_EQ(LockCount(), before);
  factory->Release();
}

TEST(SingletonFactory, DestructionReleasesEveryThreadsInstance) {
  LONG before = LockCount();
  auto* factory = new SingletonClassFactory<Widget>();
  std::thread([&] { Create<ITestWidget>(factory)->Release(); }).join();
  std::thread([&] { Create<ITestWidget>(factory)->Release(); }).join();
  // Both threads have ended and their clients have let go, yet the entries remain until the
  // factory is released, here from a third thread.
  EXPECT_EQ(factory->InstanceCount(), 2);
  EXPECT_EQ(LockCount(), before + 2);
  factory->Release();
  EXPECT_EQ(LockCount(), before);  // nothing leaks with the factory
}

TEST(SingletonFactory, AutoInstanceDropsItselfOnTheLastClientRelease) {
  LONG before = LockCount();
  auto* factory = new SingletonClassFactoryAuto<AutoWidget>();
  ISingleton* singleton = nullptr;
  // AutoWidget calls back through this interface, so the factory must offer it.
  ASSERT_EQ(factory->QueryInterface(IID_ISingleton, reinterpret_cast<void**>(&singleton)), S_OK);
  ITestWidget* a = Create<ITestWidget>(factory);
  ITestWidget* b = Create<ITestWidget>(factory);
  EXPECT_EQ(a, b);
  // The instance has three references, from the factory, a and b. This release leaves 2 and
  // nothing happens; the one of b leaves 1, and the instance has the factory drop it.
  a->Release();
  EXPECT_EQ(factory->InstanceCount(), 1);
  b->Release();
  EXPECT_EQ(factory->InstanceCount(), 0);
  EXPECT_EQ(LockCount(), before);
  singleton->Release();
  factory->Release();
}

TEST(PendingFactory, AnswersNotImplemented) {
  // The name must have static storage duration to serve as a template argument.
  static constexpr wchar_t name[] = L"Sphere";
  auto* factory = new SingletonClassFactory<PendingClass<name>>();
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, &out), E_NOTIMPL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(factory->InstanceCount(), 0);
  factory->Release();
}

// A thread that ends leaves nothing behind for a later thread that the system gives the same
// identifier: the drop step of thread detach is run here on the same thread, which is exactly
// what such a later thread looks like to the factory.
TEST(SingletonFactory, DroppedThreadEntryGivesTheNextThreadWithThatIdentifierANewInstance) {
  LONG before = LockCount();
  auto* factory = new SingletonClassFactory<Widget>();
  auto* unrelated = new SingletonClassFactory<Plain>();
  ITestWidget* kept = Create<ITestWidget>(unrelated);
  ITestWidget* first = nullptr;
  ITestWidget* second = nullptr;
  LONG otherThreads = 0;
  std::thread([&] {
    first = Create<ITestWidget>(factory);  // the ended thread's client still holds it
    ITestWidget* own = Create<ITestWidget>(unrelated);
    // Takes no factory as argument and drops this thread's entry from both of them, as the counts
    // below confirm.
    vxDropThreadSingletons();
    own->Release();
    // Read before the next Create, which would add a new entry and hide whether the old one had
    // gone.
    otherThreads = factory->InstanceCount();
    second = Create<ITestWidget>(factory);
  }).join();
  EXPECT_EQ(otherThreads, 0);
  ASSERT_NE(first, nullptr);
  // The client still holds first, so its address cannot have been used again and the comparison is
  // reliable.
  EXPECT_NE(second, first);
  EXPECT_EQ(factory->InstanceCount(), 1);
  EXPECT_EQ(unrelated->InstanceCount(), 1);  // another thread's entry stays
  EXPECT_EQ(Create<ITestWidget>(unrelated), kept);
  // Released twice, once for the first Create and once for the Create in the comparison above,
  // which returned the same object.
  kept->Release();
  kept->Release();
  first->Release();  // the dropped instance lives as long as its holder
  second->Release();
  factory->Release();
  unrelated->Release();
  EXPECT_EQ(LockCount(), before);
}
