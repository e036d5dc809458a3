// Class factories: a new object per request, or one instance per calling thread.
#pragma once

#include <atomic>
#include <mutex>
#include <new>

#include "framework/Messages.h"
#include "framework/Unknown.h"

// How a factory builds an object of class T: most classes take the outer unknown alone; a
// class with a longer constructor specialises this.
template <class T>
struct ClassCreator {
  static T* New(IUnknown* outer) { return new (std::nothrow) T(outer); }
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

// Builds T for a factory: S_OK with the object, or the failure to return.
template <class T>
HRESULT vxCreateObject(IUnknown* outer, T** object) {
  *object = nullptr;
  if constexpr (IsPendingClass<T>::value) {
    (void)outer;
    return vxPendingClassError(IsPendingClass<T>::name);
  } else {
    *object = ClassCreator<T>::New(outer);
    return *object ? S_OK : E_OUTOFMEMORY;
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
      hr = object->QueryInterface(iid, out);
      if (FAILED(hr)) {
        *out = nullptr;
        delete object;  // never handed out: no final-release step
        return hr;
      }
      object->Release();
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

// Keeps one instance of T per calling thread.
template <class T, bool Auto = false>
class SingletonClassFactoryBase : public ClassFactory<T>, public ISingleton {
  using Base = ClassFactory<T>;

 public:
  SingletonClassFactoryBase() = default;
  ~SingletonClassFactoryBase() override {
    // Every thread's instance is released here: the map holds the one reference the factory
    // has on each, and nobody else can reach them once the factory is gone.
    std::scoped_lock lock(m_lock);
    ReleaseInstanceIfUnusedLocked();
    for (Node*& head : m_buckets) {
      while (head) {
        Node* node = head;
        head = node->next;
        ReleaseRecord(node->record);
        delete node;
      }
    }
    m_count = 0;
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
    std::scoped_lock lock(m_lock);
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    DWORD thread = GetCurrentThreadId();
    if constexpr (!IsPendingClass<T>::value) {
      if (Node* node = Find(thread)) return node->record.instance->QueryInterface(iid, out);
    }

    T* object = nullptr;
    HRESULT hr = vxCreateObject<T>(nullptr, &object);
    if (FAILED(hr)) return hr;
    if constexpr (!IsPendingClass<T>::value) {
      Record record{object, object->RefCount()};
      if constexpr (Auto) object->SetClassFactory(static_cast<ISingleton*>(this));
      hr = object->QueryInterface(iid, out);
      if (FAILED(hr)) {
        *out = nullptr;
        object->Release();
        return hr;
      }
      Insert(thread, record);
    }
    return hr;
  }

  HRESULT ReleaseInstanceIfUnused() override {
    std::scoped_lock lock(m_lock);
    ReleaseInstanceIfUnusedLocked();
    return S_OK;
  }

  // Instances currently held for all threads (for tests and diagnostics).
  LONG InstanceCount() {
    std::scoped_lock lock(m_lock);
    return m_count;
  }

 private:
  static constexpr uint32_t c_bucketCount = 17;
  struct Record {
    T* instance;
    LONG countAtCreation;
  };
  struct Node {
    DWORD thread;
    Record record;
    Node* next;
    uint32_t hash;
  };

  static void ReleaseRecord(Record& record) {
    if constexpr (!IsPendingClass<T>::value) record.instance->Release();
  }

  Node* Find(DWORD thread) {
    uint32_t hash = thread >> 4;
    for (Node* node = m_buckets[hash % c_bucketCount]; node && node->hash <= hash; node = node->next)
      if (node->hash == hash && node->thread == thread) return node;
    return nullptr;
  }

  void Insert(DWORD thread, const Record& record) {
    uint32_t hash = thread >> 4;
    Node** link = &m_buckets[hash % c_bucketCount];
    while (*link && (*link)->hash < hash) link = &(*link)->next;
    *link = new Node{thread, record, *link, hash};
    ++m_count;
  }

  void ReleaseInstanceIfUnusedLocked() {
    DWORD thread = GetCurrentThreadId();
    Node* node = Find(thread);
    if (!node) return;
    if constexpr (!IsPendingClass<T>::value) {
      if (node->record.instance->RefCount() != node->record.countAtCreation) return;
    }
    // Unlink first: releasing may reach this factory again (an instance that drops itself).
    uint32_t hash = thread >> 4;
    Node** link = &m_buckets[hash % c_bucketCount];
    while (*link != node) link = &(*link)->next;
    *link = node->next;
    --m_count;
    Record record = node->record;
    delete node;
    ReleaseRecord(record);
  }

  Node* m_buckets[c_bucketCount] = {};
  LONG m_count = 0;
  // Recursive: releasing an instance may reach this factory again.
  std::recursive_mutex m_lock;
};

template <class T>
using SingletonClassFactory = SingletonClassFactoryBase<T, false>;
template <class T>
using SingletonClassFactoryAuto = SingletonClassFactoryBase<T, true>;
