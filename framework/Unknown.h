// The object base every COM class of the library derives from: the non-delegating
// IUnknown, aggregation, the ISupportErrorInfo and IClassID tear-offs, the library's count
// of live objects, and error records.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "vexa/framework.h"
#include "vexa/platform/windows.h"

namespace KOVA {

#define VX_EXPORT __attribute__((visibility("default")))

// Outstanding LockServer(TRUE) calls and other holds on the library that are not objects.
// Changed with ++/--, read with load().
extern std::atomic<LONG> g_lockCount;
// Live objects. Each thread counts the objects it made and the objects it destroyed in two
// counters that only it writes, so making and releasing an object takes no locked operation;
// an object destroyed on another thread than its own counts there. Both counters only grow.
// The live objects are every thread's made minus every thread's destroyed (exited threads'
// counts folded into the process's at their end): vxLiveObjects reads all destroyed counts
// first, then all made counts. Every destruction it saw came after its object's making, which
// it therefore sees too, so the difference never drops below the objects that live through the
// whole reading: a live object never reads as none.
struct vxThreadObjectCounts {
  std::atomic<uint64_t> made{0};
  std::atomic<uint64_t> destroyed{0};  // stored with release: the object's making precedes it
  vxThreadObjectCounts* next = nullptr;  // in the list of the threads' counts, under its lock
  unsigned char state = 0;             // vxThreadCountsListed once the thread's end folds them
};
inline constexpr unsigned char vxThreadCountsListed = 1;
// Initial-exec: a fixed offset from the thread pointer, no lookup per object.
extern constinit thread_local vxThreadObjectCounts t_vxObjectCounts __attribute__((tls_model("initial-exec")));
// The path of a thread whose counts are not listed yet, or no longer (it is ending).
void vxCountObjectSlow(LONG delta) noexcept;

inline void vxObjectMade() noexcept {
  vxThreadObjectCounts& c = t_vxObjectCounts;
  if (c.state == vxThreadCountsListed) [[likely]]
    c.made.store(c.made.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  else
    vxCountObjectSlow(1);
}
inline void vxObjectDestroyed() noexcept {
  vxThreadObjectCounts& c = t_vxObjectCounts;
  if (c.state == vxThreadCountsListed) [[likely]]
    c.destroyed.store(c.destroyed.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  else
    vxCountObjectSlow(-1);
}
// Counts an object of the library's own out (-1, right after it was made) or in again (+1,
// before it is destroyed), so that what the library keeps for itself does not hold it loaded.
// The counts are the calling thread's; the object is named for the reader of the call.
void vxCountObject(const void* object, LONG delta) noexcept;
// The live objects: exact when no object is made or destroyed meanwhile, and never below the
// objects that live throughout the call.
LONG vxLiveObjects() noexcept;
// What keeps the library loaded: live objects and locks; 0 lets it unload.
inline LONG vxLockCount() noexcept { return g_lockCount.load() + vxLiveObjects(); }
// The user's primary language and the right-to-left UI switch, fixed at load.
extern uint16_t g_kovaLangID;
extern bool g_rightToLeftUI;

// The module whose message table serves error texts (set at process attach).
extern HMODULE g_hResInstance;

// Help file named by every error record of the library.
inline constexpr const wchar_t* c_vexaHelpFile = L"\"Vexa.hlp\"";

// The three operations of the non-delegating unknown.
struct IKOVAInternalUnknown {
  virtual HRESULT InternalQueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG InternalAddRef() = 0;
  virtual ULONG InternalRelease() = 0;
};

class UnknownErrorBase {
 public:
  virtual const wchar_t* GetProgID() = 0;
  virtual const wchar_t* GetHelpFile() = 0;

  // Record an error for the interface the operation was called on; returns hr unchanged.
  // Every call replaces the thread's record: a number without text gets a generic text
  // naming the result, and when no record can be built (no memory) the thread is left with
  // none rather than an older one that would describe another failure. Never throws.
  HRESULT Error(HRESULT hr, unsigned short messageNumber, ULONG helpContext, REFIID iid) noexcept;
  HRESULT Error(HRESULT hr, const wchar_t* text, ULONG helpContext, REFIID iid) noexcept;
  HRESULT ErrorInternal(HRESULT hr, unsigned short messageNumber, const wchar_t* text, ULONG helpContext,
                        REFIID iid) noexcept;

 protected:
  ~UnknownErrorBase() = default;
};

// The same record for code without an object: source and help file come unquoted.
HRESULT s_Error(const wchar_t* progID, const wchar_t* helpFile, HRESULT hr, unsigned short messageNumber,
                ULONG helpContext, REFIID iid) noexcept;

// Keeps the thread's error record across the internal calls of a method that succeeds even
// when some of them fail (reading an attribute of an empty geometry on the way, say): a success
// must not leave their records behind. Construction takes the present record aside, destruction
// puts it back and drops whatever was recorded meanwhile. A method that fails after all calls
// Keep (or Finish with its result), so that the failure's own record stays.
class ErrorRecordScope {
 public:
  ErrorRecordScope() noexcept;
  ~ErrorRecordScope();
  ErrorRecordScope(const ErrorRecordScope&) = delete;
  ErrorRecordScope& operator=(const ErrorRecordScope&) = delete;

  // Leaves the record made since construction in place.
  void Keep() noexcept { m_restore = false; }
  // Keeps the new record for a failure, restores the old one for a success; returns hr.
  HRESULT Finish(HRESULT hr) noexcept {
    if (FAILED(hr)) Keep();
    return hr;
  }
  // The same, and a failure that recorded nothing since construction (a stream's or the
  // engine's answer passed on) gets a record with a generic text for iid.
  HRESULT Finish(HRESULT hr, UnknownErrorBase* self, REFIID iid) noexcept;

 private:
  IErrorInfo* m_saved = nullptr;
  bool m_restore = true;
};

// Texts of the records the exception guard makes.
inline constexpr const wchar_t* c_outOfMemoryText = L"Not enough memory to complete the operation.";
inline constexpr const wchar_t* c_internalFailureText = L"The operation failed on an unexpected internal error.";

// The same record with a given text.
HRESULT s_ErrorText(const wchar_t* progID, const wchar_t* helpFile, HRESULT hr, const wchar_t* text,
                    ULONG helpContext, REFIID iid) noexcept;

// Runs the body of an interface method so that no C++ exception leaves it: std::bad_alloc
// becomes E_OUTOFMEMORY, anything else E_FAIL, each with an error record made by
// report(hr, text). An allocation that fails without throwing (a BSTR, a SAFEARRAY, a block of
// the platform's heaps) makes the body answer E_OUTOFMEMORY, often with no record of its own:
// that answer gets its record here too, so every out-of-memory answer of a guarded method has
// one. The body returns the method's HRESULT and must leave the object as it was when it
// throws (stage, then swap), since the guard cannot undo anything.
template <class Report, class F>
HRESULT vxGuardWith(Report&& report, F&& body) noexcept {
  try {
    HRESULT hr = std::forward<F>(body)();
    return hr == E_OUTOFMEMORY ? report(hr, c_outOfMemoryText) : hr;
  } catch (const std::bad_alloc&) {
    return report(E_OUTOFMEMORY, c_outOfMemoryText);
  } catch (...) {
    return report(E_FAIL, c_internalFailureText);
  }
}

// The guard of a method of an object: the record names the object's class and iid.
template <class F>
HRESULT vxGuard(UnknownErrorBase* self, REFIID iid, F&& body) noexcept {
  return vxGuardWith([&](HRESULT hr, const wchar_t* text) noexcept { return self->Error(hr, text, 0, iid); },
                     std::forward<F>(body));
}

// The guard of code without an object (class factories, the library's entry points).
template <class F>
HRESULT vxGuardStatic(const wchar_t* progID, REFIID iid, F&& body) noexcept {
  return vxGuardWith(
      [&](HRESULT hr, const wchar_t* text) noexcept { return s_ErrorText(progID, L"vexa.hlp", hr, text, 0, iid); },
      std::forward<F>(body));
}

// The guard of an entry that runs internal calls which may fail along a path that still
// succeeds, or fail without a record of their own (streams, the projection engine): persistence,
// XML and whole documents. The thread's record is taken aside for the call (ErrorRecordScope);
// a success puts it back, a failure keeps its own record or gets a generic one.
template <class F>
HRESULT vxGuardRecord(UnknownErrorBase* self, REFIID iid, F&& body) noexcept {
  ErrorRecordScope scope;
  return scope.Finish(vxGuard(self, iid, std::forward<F>(body)), self, iid);
}

bool GetRTLEnvVarBool(const wchar_t* name, bool defaultValue);
// Reads the language switches; run once at load before any object exists.
void InitLanguageSwitches();

// Counts the object base in and out. The first base, and without a vtable: its constructor runs
// before any vtable pointer of the object is stored, so the call its count may make (a thread's
// first object) does not make the compiler store the object base's vtable pointers before the
// class's own.
class CountedObject {
 protected:
  CountedObject() noexcept { vxObjectMade(); }
  ~CountedObject() { vxObjectDestroyed(); }
};

// The count an object holds while it is destroyed: far from zero, so that an AddRef/Release
// pair in FinalRelease or a destructor (handing itself to a helper, say) never deletes it again.
inline constexpr LONG c_destructionRefCount = 0x3FFFFFFF;

class Unknown : private CountedObject, public IKOVAInternalUnknown, public UnknownErrorBase {
 public:
  // Inline, and calling nothing outside the object: a class's constructor then writes each of
  // its vtable pointers once, not once per base.
  explicit Unknown(IUnknown* outer) noexcept : m_outer(outer ? outer : &m_inner), m_refCount(1) {}
  Unknown(const Unknown&) = delete;
  Unknown& operator=(const Unknown&) = delete;

  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  ULONG InternalAddRef() override;
  ULONG InternalRelease() override;
  virtual const wchar_t* GetClassNameW() { return L"Unknown"; }
  virtual ~Unknown() = default;
  virtual HRESULT GetCLSID(CLSID* out);
  virtual void FinalRelease() {}
  // Ends the object at its last release: the destructors and the class's operator delete.
  virtual void DeleteThis() noexcept { delete this; }
  const wchar_t* GetProgID() override { return nullptr; }
  const wchar_t* GetHelpFile() override { return nullptr; }

  // The non-delegating IUnknown: what a factory hands to an aggregating object and what an
  // unaggregated object's interfaces forward to.
  IUnknown* NonDelegatingUnknown() { return &m_inner; }
  IUnknown* Outer() const { return m_outer; }
  // The controlling unknown's AddRef and Release, straight to the object's own when it is not
  // aggregated (one call less on every reference a client takes).
  ULONG OuterAddRef() { return m_outer == &m_inner ? InternalAddRef() : m_outer->AddRef(); }
  ULONG OuterRelease() { return m_outer == &m_inner ? InternalRelease() : m_outer->Release(); }
  LONG RefCount() const { return m_refCount.load(); }

 protected:
  // The count's part of a release: true when the caller's reference was the last (the count
  // then holds c_destructionRefCount and the caller ends the object), else false with *left
  // the references left. The only reference needs no locked decrement, which would first wait
  // for every store its making left pending: no other holder exists to change the count, and
  // the acquire load sees every other holder's earlier release (each a decrement with release
  // order), so their uses come before the end as with the decrement. Inline, for a class that
  // ends its objects in its own release.
  bool DropReference(LONG* left) noexcept {
    const LONG n = m_refCount.load(std::memory_order_acquire) == 1 ? 0 : --m_refCount;
    *left = n;
    if (n != 0) return false;
    m_refCount.store(c_destructionRefCount, std::memory_order_relaxed);  // the last reference: no one else sees it
    return true;
  }

 private:
  // A member at a fixed offset of every object: it finds its object from its own address, so that
  // making an object stores no pointer back.
  struct Inner final : IUnknown {
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    Unknown* Owner();
  };

  Inner m_inner;
  IUnknown* m_outer;
  std::atomic<LONG> m_refCount;
};

// IClassID::GetProgID of an object: the registered name of the class its GetCLSID names;
// E_FAIL for a class that names none.
HRESULT vxProgIDOf(Unknown* object, BSTR* out);


// An interface's IUnknown methods of a class on the object base: forward to the controlling
// unknown.
#define VX_DELEGATE_IUNKNOWN                                                                   \
  HRESULT QueryInterface(REFIID iid, void** out) override { return Outer()->QueryInterface(iid, out); } \
  ULONG AddRef() override { return OuterAddRef(); }                                            \
  ULONG Release() override { return OuterRelease(); }

// In a vxQueryInterfaces list: the part Part answers its own identifier and those of Also...,
// interfaces it derives from that another part of the class derives from too (so that a plain
// entry for them would be ambiguous), or older versions it stands for.
template <class Part, class... Also>
struct vxPart {};
// In a vxQueryInterfaces list: the part Part answers the identifiers of I... only, not its own
// (a base class that answers older interfaces through a part it does not hand out as itself).
template <class Part, class... I>
struct vxVia {};

namespace vxdetail {
template <class E>
struct QueryEntry {
  template <class Obj>
  static bool Find(Obj* self, REFIID iid, IUnknown** part) {
    if (!IsEqualGUID(iid, VX_IID_OF(E))) return false;
    *part = static_cast<E*>(self);
    return true;
  }
};
template <class Part, class... Also>
struct QueryEntry<vxPart<Part, Also...>> {
  template <class Obj>
  static bool Find(Obj* self, REFIID iid, IUnknown** part) {
    if (!IsEqualGUID(iid, VX_IID_OF(Part)) && !(IsEqualGUID(iid, VX_IID_OF(Also)) || ...)) return false;
    *part = static_cast<Part*>(self);
    return true;
  }
};
template <class Part, class... I>
struct QueryEntry<vxVia<Part, I...>> {
  template <class Obj>
  static bool Find(Obj* self, REFIID iid, IUnknown** part) {
    if (!(IsEqualGUID(iid, VX_IID_OF(I)) || ...)) return false;
    *part = static_cast<Part*>(self);
    return true;
  }
};
}  // namespace vxdetail

// The part of the first of the interfaces I... (in order; an entry may be a vxPart or a vxVia)
// that matches iid, without a reference taken; null when none does.
template <class... I, class Obj>
IUnknown* vxFindInterface(Obj* self, REFIID iid) {
  IUnknown* part = nullptr;
  (vxdetail::QueryEntry<I>::Find(self, iid, &part) || ...);
  return part;
}

// Answers the first of the interfaces I... that matches iid, after an AddRef through that
// interface; S_FALSE when none does, so the caller goes on with its base class. Every class
// answers QueryInterface this way.
template <class... I, class Obj>
HRESULT vxQueryInterfaces(Obj* self, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  IUnknown* part = vxFindInterface<I...>(self, iid);
  if (!part) return S_FALSE;
  *out = part;
  part->AddRef();
  return S_OK;
}

// Holds an interface pointer with one reference.
template <class I>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(I* p) : m_p(p) {  // NOLINT: implicit like the pointers it replaces
    if (m_p) m_p->AddRef();
  }
  ComPtr(const ComPtr& o) : ComPtr(o.m_p) {}
  ComPtr(ComPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
  ~ComPtr() { Reset(); }
  ComPtr& operator=(const ComPtr& o) {
    ComPtr(o).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& o) noexcept {
    ComPtr(std::move(o)).Swap(*this);
    return *this;
  }
  void Swap(ComPtr& o) noexcept { std::swap(m_p, o.m_p); }
  void Reset() {
    if (m_p) {
      I* p = m_p;
      m_p = nullptr;
      p->Release();
    }
  }
  I* Get() const { return m_p; }
  I* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  // For out parameters: releases what was held.
  I** Address() {
    Reset();
    return &m_p;
  }
  void** VoidAddress() { return reinterpret_cast<void**>(Address()); }
  I* Detach() {
    I* p = m_p;
    m_p = nullptr;
    return p;
  }
  void Attach(I* p) {
    Reset();
    m_p = p;
  }

  // Converts from another interface of the same object; null after any failure. A failure
  // other than E_NOINTERFACE is written to the debug output.
  template <class Other>
  HRESULT QueryFrom(Other* source) {
    Reset();
    if (!source) return E_POINTER;
    HRESULT hr = source->QueryInterface(VX_IID_OF(I), reinterpret_cast<void**>(&m_p));
    if (FAILED(hr)) {
      m_p = nullptr;
      if (hr != E_NOINTERFACE) vxDebugQueryFailed(VX_IID_OF(I), hr);
    }
    return hr;
  }

  // Creates an object by class identifier, as the library's smart pointers do.
  HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = 0x17);

  static void vxDebugQueryFailed(REFIID iid, HRESULT hr);

 private:
  I* m_p = nullptr;
};

// Whether the object answers the interface (the answer is released at once).
inline bool vxAnswers(IUnknown* object, REFIID iid) {
  IUnknown* p = nullptr;
  if (!object || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&p))) || !p) return false;
  p->Release();
  return true;
}

void vxDebugQueryFailedImpl(REFIID iid, HRESULT hr);
HRESULT vxCreateInstanceImpl(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);

template <class I>
void ComPtr<I>::vxDebugQueryFailed(REFIID iid, HRESULT hr) {
  vxDebugQueryFailedImpl(iid, hr);
}

template <class I>
HRESULT ComPtr<I>::CreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context) {
  Reset();
  return vxCreateInstanceImpl(clsid, outer, context, VX_IID_OF(I), reinterpret_cast<void**>(&m_p));
}

}  // namespace KOVA
