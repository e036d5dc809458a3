// Class factories: a new object per request, or one instance per calling thread.
#pragma once

#include <atomic>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_map>

#include "framework/Messages.h"
#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"

namespace KOVA {

// How a factory builds an object of class T: most classes take the outer unknown alone; a
// class with a longer constructor specialises this.
template <class T>
struct ClassCreator {
  static T* New(IUnknown* outer) noexcept(std::is_nothrow_constructible_v<T, IUnknown*>) {
    return new (std::nothrow) T(outer);
  }
};

// Entry of a class that this build does not offer yet: its factory answers E_NOTIMPL with an
// error record. Name is the registered class name.
template <const wchar_t* Name>
struct PendingClass {};

template <class T>
struct IsPendingClass : std::false_type {};
template <const wchar_t* Name>
struct IsPendingClass<PendingClass<Name>> : std::true_type {
  static constexpr const wchar_t* name = Name;
};

HRESULT vxPendingClassError(const wchar_t* name);

// The source of the records the factories make.
inline constexpr const wchar_t* c_classFactorySource = L"kovaGeometry.ClassFactory";

// The record of a creation that found no memory, out of the line of every factory's making.
[[gnu::cold, gnu::noinline]] HRESULT vxCreationFailed(HRESULT hr);

// Builds T for a factory: S_OK with the object, or the failure to return. Inline: a class made
// by the hundred thousand is made in one stretch of the factory's code.
template <class T>
[[gnu::always_inline]] inline HRESULT vxCreateObject(IUnknown* outer, T** object) {
  *object = nullptr;
  if constexpr (IsPendingClass<T>::value) {
    (void)outer;
    return vxPendingClassError(IsPendingClass<T>::name);
  } else {
    auto make = [&]() noexcept(noexcept(ClassCreator<T>::New(outer))) -> HRESULT {
      *object = ClassCreator<T>::New(outer);
      return *object ? S_OK : E_OUTOFMEMORY;
    };
    // A constructor that allocates may throw even through new (std::nothrow); one that cannot
    // throw needs the guard only for the record of a failed allocation.
    if constexpr (noexcept(make())) {
      HRESULT hr = make();
      return SUCCEEDED(hr) ? hr : vxCreationFailed(hr);
    } else {
      return vxGuardStatic(c_classFactorySource, IID_IClassFactory, make);
    }
  }
}

template <class T>
class ClassFactory : public IClassFactory {
 public:
  ClassFactory() = default;
  ClassFactory(const ClassFactory&) = delete;
  ClassFactory& operator=(const ClassFactory&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++m_refCount); }
  ULONG Release() override {
    LONG n = --m_refCount;
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer && !IsEqualGUID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    if (!out) return E_POINTER;
    *out = nullptr;
    T* object = nullptr;
    HRESULT hr = vxCreateObject<T>(outer, &object);
    if (FAILED(hr)) return hr;
    if constexpr (!IsPendingClass<T>::value) {
      if (outer) {
        // The count of 1 from construction is the aggregating object's reference.
        *out = object->NonDelegatingUnknown();
        return S_OK;
      }
      // Not aggregated: the object is its own controlling unknown, so its non-delegating
      // operations are the ones a client's call would reach, minus the hops. A class that
      // finds its interfaces without taking a reference gives the count of 1 from construction
      // to the caller: no reference taken and dropped again.
      if constexpr (requires { object->FindInterface(iid); }) {
        if (IUnknown* part = object->FindInterface(iid)) {
          *out = part;
          return S_OK;
        }
      }
      hr = object->InternalQueryInterface(iid, out);
      if (FAILED(hr)) {
        *out = nullptr;
        delete object;  // never handed out: no final-release step
        // A tear-off without memory: the record every other allocation failure here has.
        return hr == E_OUTOFMEMORY ? vxCreationFailed(hr) : hr;
      }
      object->InternalRelease();
    }
    return hr;
  }

  HRESULT LockServer(BOOL lock) override {
    if (lock)
      ++g_lockCount;
    else
      --g_lockCount;
    return S_OK;
  }

  virtual ~ClassFactory() = default;

 protected:
  std::atomic<LONG> m_refCount{1};
};

// A singleton factory as the framework's list of them sees it.
class SingletonThreadEntries {
 public:
  // Forgets the calling thread's instance and releases the factory's reference on it.
  virtual void DropThreadInstance() = 0;

 protected:
  ~SingletonThreadEntries() = default;

 private:
  friend void vxRegisterSingletonFactory(SingletonThreadEntries* factory) noexcept;
  friend void vxUnregisterSingletonFactory(SingletonThreadEntries* factory) noexcept;
  friend void vxDropThreadSingletons();
  // The list is linked through the factories: entering it allocates nothing and cannot fail.
  SingletonThreadEntries* m_nextSingletonFactory = nullptr;
};

// Singleton factories enter themselves here for their lifetime.
void vxRegisterSingletonFactory(SingletonThreadEntries* factory) noexcept;
void vxUnregisterSingletonFactory(SingletonThreadEntries* factory) noexcept;

// Drops the calling thread's instance from every singleton factory. The module's thread detach
// calls it: the system hands an ended thread's identifier out again, and the new thread must get
// an instance of its own, not the ended thread's.
void vxDropThreadSingletons();

// Keeps one instance of T per calling thread.
template <class T, bool Auto = false>
class SingletonClassFactoryBase : public ClassFactory<T>, public ISingleton, private SingletonThreadEntries {
  using Base = ClassFactory<T>;

 public:
  SingletonClassFactoryBase() { vxRegisterSingletonFactory(this); }
  ~SingletonClassFactoryBase() override {
    vxUnregisterSingletonFactory(this);
    // Every thread's instance is released here: the map holds the one reference the factory
    // has on each, and nobody else can reach them once the factory is gone.
    Map instances;
    {
      std::scoped_lock lock(m_lock);
      ReleaseInstanceIfUnusedLocked();
      instances.swap(m_instances);
    }
    for (auto& entry : instances) ReleaseRecord(entry.second);
  }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
    } else if (IsEqualGUID(iid, IID_ISingleton)) {
      *out = static_cast<ISingleton*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return Base::AddRef(); }
  ULONG Release() override { return Base::Release(); }

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return outer ? CLASS_E_NOAGGREGATION : E_POINTER;
    return vxGuardStatic(c_classFactorySource, IID_IClassFactory,
                         [&]() -> HRESULT { return CreateLocked(outer, iid, out); });
  }

 private:
  HRESULT CreateLocked(IUnknown* outer, REFIID iid, void** out) {
    std::scoped_lock lock(m_lock);
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    DWORD thread = GetCurrentThreadId();
    if constexpr (!IsPendingClass<T>::value) {
      auto found = m_instances.find(thread);
      if (found != m_instances.end()) return found->second.instance->QueryInterface(iid, out);
    }

    T* object = nullptr;
    HRESULT hr = vxCreateObject<T>(nullptr, &object);
    if (FAILED(hr)) return hr;
    if constexpr (!IsPendingClass<T>::value) {
      // The entry and the thread's exit step first: past the QueryInterface nothing may fail.
      if (!WatchThreadExit() || !Enter(thread, Record{object, object->RefCount()})) {
        object->Release();
        return E_OUTOFMEMORY;
      }
      if constexpr (Auto) object->SetClassFactory(static_cast<ISingleton*>(this));
      hr = object->QueryInterface(iid, out);
      if (FAILED(hr)) {
        *out = nullptr;
        m_instances.erase(thread);
        object->Release();
        return hr;
      }
    }
    return hr;
  }

 public:
  HRESULT ReleaseInstanceIfUnused() override {
    std::scoped_lock lock(m_lock);
    ReleaseInstanceIfUnusedLocked();
    return S_OK;
  }

  // Instances currently held for all threads (for tests and diagnostics).
  LONG InstanceCount() {
    std::scoped_lock lock(m_lock);
    return static_cast<LONG>(m_instances.size());
  }

 private:
  struct Record {
    T* instance;
    LONG countAtCreation;
  };
  using Map = std::unordered_map<DWORD, Record>;

  static void ReleaseRecord(Record& record) {
    if constexpr (!IsPendingClass<T>::value) record.instance->Release();
  }

  bool Enter(DWORD thread, const Record& record) noexcept {
    try {
      m_instances.emplace(thread, record);
      return true;
    } catch (...) {
      return false;
    }
  }

  // Unlinks the calling thread's entry; true with its record when there was one.
  bool TakeLocked(Record* record) {
    auto found = m_instances.find(GetCurrentThreadId());
    if (found == m_instances.end()) return false;
    *record = found->second;
    m_instances.erase(found);
    return true;
  }

  void ReleaseInstanceIfUnusedLocked() {
    auto found = m_instances.find(GetCurrentThreadId());
    if (found == m_instances.end()) return;
    if constexpr (!IsPendingClass<T>::value) {
      if (found->second.instance->RefCount() != found->second.countAtCreation) return;
    }
    // Unlink first: releasing may reach this factory again (an instance that drops itself).
    Record record{};
    TakeLocked(&record);
    ReleaseRecord(record);
  }

  void DropThreadInstance() override {
    Record record{};
    bool taken;
    {
      std::scoped_lock lock(m_lock);
      taken = TakeLocked(&record);
    }
    // The ended thread's clients are gone; whoever still holds the instance keeps it alive.
    if (taken) ReleaseRecord(record);
  }

  Map m_instances;
  // Recursive: releasing an instance may reach this factory again.
  std::recursive_mutex m_lock;
};

template <class T>
using SingletonClassFactory = SingletonClassFactoryBase<T, false>;
template <class T>
using SingletonClassFactoryAuto = SingletonClassFactoryBase<T, true>;

}  // namespace KOVA
