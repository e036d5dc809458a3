#include "framework/Unknown.h"

#include <cstddef>
#include <cwchar>
#include <mutex>
#include <string>

#include "framework/Messages.h"
#include "obcore/obcore.h"
#include "obcore/obthreadend.h"

namespace KOVA {

std::atomic<LONG> g_lockCount{0};

// ---- Live objects ----------------------------------------------------------------------------

constinit thread_local vxThreadObjectCounts t_vxObjectCounts __attribute__((tls_model("initial-exec")));

namespace {

enum : unsigned char {
  c_countsUnlisted = 0,  // the thread has counted nothing yet
  c_countsEnded = 2,     // it is ending, or its end cannot be watched: it counts on the process's
};
static_assert(vxThreadCountsListed != c_countsUnlisted && vxThreadCountsListed != c_countsEnded);

// The listed threads' counts and the process's share of the ended ones'. A thread's end folds
// its counts into the process's and unlinks them under the lock, and the reader sums under it,
// so no count is read twice or missed. Constant-initialised and trivially destroyed: objects
// destroyed by the statics of the unload still count.
constinit std::mutex s_countsLock;
constinit vxThreadObjectCounts* s_listedCounts = nullptr;
constinit std::atomic<uint64_t> s_madeByEnded{0};
constinit std::atomic<uint64_t> s_destroyedByEnded{0};

void ThreadEnds(void*) {
  vxThreadObjectCounts& c = t_vxObjectCounts;
  std::scoped_lock lock(s_countsLock);
  s_madeByEnded.fetch_add(c.made.load(std::memory_order_relaxed));
  s_destroyedByEnded.fetch_add(c.destroyed.load(std::memory_order_relaxed));
  for (vxThreadObjectCounts** link = &s_listedCounts; *link; link = &(*link)->next) {
    if (*link == &c) {
      *link = c.next;
      break;
    }
  }
  c.next = nullptr;
  // Objects the thread destroys from now on (its later thread-end steps) count on the process's.
  c.state = c_countsEnded;
}

// The value of the thread's key only marks the thread as listed.
constinit ObThreadEndStep s_threadEnd(&ThreadEnds, s_countsLock);

}  // namespace

void vxCountObjectSlow(LONG delta) noexcept {
  vxThreadObjectCounts& c = t_vxObjectCounts;
  if (c.state == c_countsUnlisted) {
    std::scoped_lock lock(s_countsLock);
    // Listed only once the thread's end is sure to fold the counts.
    if (s_threadEnd.WatchLocked(&c)) {
      c.next = s_listedCounts;
      s_listedCounts = &c;
      c.state = vxThreadCountsListed;
    } else {
      c.state = c_countsEnded;
    }
  }
  if (c.state == vxThreadCountsListed) {
    delta > 0 ? vxObjectMade() : vxObjectDestroyed();
    return;
  }
  if (delta > 0)
    s_madeByEnded.fetch_add(1);
  else
    s_destroyedByEnded.fetch_add(1);
}

void vxCountObject(const void*, LONG delta) noexcept {
  for (; delta > 0; --delta) vxObjectMade();
  for (; delta < 0; ++delta) vxObjectDestroyed();
}

LONG vxLiveObjects() noexcept {
  std::scoped_lock lock(s_countsLock);
  // Destroyed first: every destruction seen here had its making before it (the acquire loads
  // see the counts' release stores), so the made counts read afterwards include it.
  uint64_t destroyed = s_destroyedByEnded.load(std::memory_order_acquire);
  for (const vxThreadObjectCounts* c = s_listedCounts; c; c = c->next)
    destroyed += c->destroyed.load(std::memory_order_acquire);
  uint64_t made = s_madeByEnded.load(std::memory_order_acquire);
  for (const vxThreadObjectCounts* c = s_listedCounts; c; c = c->next) made += c->made.load(std::memory_order_relaxed);
  return static_cast<LONG>(static_cast<int64_t>(made - destroyed));
}

uint16_t g_kovaLangID = 9;
bool g_rightToLeftUI = false;
HMODULE g_hResInstance = nullptr;

namespace {

// A tear-off is one more interface of its owner: its QueryInterface, AddRef and Release go to
// the controlling unknown (the outer object when aggregated), so it answers the owner's identity
// and keeps the whole object alive. Its own count only says when to free the tear-off itself;
// each of its references is also one on the controlling unknown, which holds the owner.
class TearOffBase {
 protected:
  // Made on behalf of a QueryInterface: the reference handed out is taken like any other.
  explicit TearOffBase(Unknown* owner) : m_owner(owner) { m_owner->Outer()->AddRef(); }
  virtual ~TearOffBase() = default;
  HRESULT QueryImpl(REFIID iid, void** out) { return m_owner->Outer()->QueryInterface(iid, out); }
  ULONG AddRefImpl() {
    ++m_refCount;
    return m_owner->Outer()->AddRef();
  }
  ULONG ReleaseImpl() {
    // Read before this may go; the controlling unknown's reference outlives the tear-off.
    IUnknown* controlling = m_owner->Outer();
    if (--m_refCount == 0) delete this;
    return controlling->Release();
  }
  Unknown* m_owner;
  std::atomic<LONG> m_refCount{1};
};

class ErrorInfoImpl final : public ISupportErrorInfo, TearOffBase {
 public:
  explicit ErrorInfoImpl(Unknown* owner) : TearOffBase(owner) {}
  HRESULT QueryInterface(REFIID iid, void** out) override { return QueryImpl(iid, out); }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }
  HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }
};

class ClassIDImpl final : public IClassID, TearOffBase {
 public:
  explicit ClassIDImpl(Unknown* owner) : TearOffBase(owner) {}
  HRESULT QueryInterface(REFIID iid, void** out) override { return QueryImpl(iid, out); }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }
  HRESULT GetCLSID(CLSID* out) override { return m_owner->GetCLSID(out); }
  HRESULT GetProgID(BSTR* out) override { return vxProgIDOf(m_owner, out); }
};

// A record for a number that has no text: says at least what failed and with what result.
std::wstring GenericText(HRESULT hr, unsigned short messageNumber) {
  wchar_t text[128];
  swprintf(text, 128, L"The operation failed (result 0x%08X, message %u).", static_cast<unsigned>(hr),
           static_cast<unsigned>(messageNumber));
  return text;
}

HRESULT RecordError(const wchar_t* source, const wchar_t* helpFile, HRESULT hr, unsigned short messageNumber,
                    const wchar_t* text, ULONG helpContext, REFIID iid) noexcept {
  ICreateErrorInfo* builder = nullptr;
  IErrorInfo* record = nullptr;
  try {
    if (SUCCEEDED(CreateErrorInfo(&builder)) && builder) {
      builder->SetGUID(iid);
      builder->SetHelpFile(const_cast<LPOLESTR>(helpFile));
      builder->SetHelpContext(helpContext);
      std::wstring loaded;
      if (!text) {
        loaded = vxMessageText(messageNumber);
        if (loaded.empty()) loaded = GenericText(hr, messageNumber);
        text = loaded.c_str();
      }
      builder->SetDescription(const_cast<LPOLESTR>(text));
      builder->SetSource(const_cast<LPOLESTR>(source));
      if (FAILED(builder->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&record)))) record = nullptr;
    }
  } catch (...) {  // no memory for the text: fall through to clearing
    if (record) record->Release();
    record = nullptr;
  }
  // Without a record of its own the failure leaves none: an older one would describe another.
  SetErrorInfo(0, record);
  if (record) record->Release();
  if (builder) builder->Release();
  return hr;
}

}  // namespace

std::wstring vxMessageText(unsigned short messageNumber) {
  std::wstring text(4096, L'\0');
  INT n = LoadStringW(g_hResInstance, messageNumber, text.data(), static_cast<INT>(text.size()));
  if (n <= 0) {
    // No resource module chosen yet (unit tests, static construction): the built-in table.
    const wchar_t* builtIn = vxBuiltInMessage(messageNumber);
    return builtIn ? std::wstring(builtIn) : std::wstring();
  }
  text.resize(static_cast<size_t>(n));
  return text;
}

HRESULT UnknownErrorBase::Error(HRESULT hr, unsigned short messageNumber, ULONG helpContext, REFIID iid) noexcept {
  return ErrorInternal(hr, messageNumber, nullptr, helpContext, iid);
}

HRESULT UnknownErrorBase::Error(HRESULT hr, const wchar_t* text, ULONG helpContext, REFIID iid) noexcept {
  // A given text is used even when empty; only a null text means "by number".
  return ErrorInternal(hr, 0, text ? text : L"", helpContext, iid);
}

HRESULT UnknownErrorBase::ErrorInternal(HRESULT hr, unsigned short messageNumber, const wchar_t* text,
                                        ULONG helpContext, REFIID iid) noexcept {
  return RecordError(GetProgID(), GetHelpFile(), hr, messageNumber, text, helpContext, iid);
}

HRESULT s_Error(const wchar_t* progID, const wchar_t* helpFile, HRESULT hr, unsigned short messageNumber,
                ULONG helpContext, REFIID iid) noexcept {
  return RecordError(progID, helpFile, hr, messageNumber, nullptr, helpContext, iid);
}

HRESULT s_ErrorText(const wchar_t* progID, const wchar_t* helpFile, HRESULT hr, const wchar_t* text,
                    ULONG helpContext, REFIID iid) noexcept {
  return RecordError(progID, helpFile, hr, 0, text ? text : L"", helpContext, iid);
}

ErrorRecordScope::ErrorRecordScope() noexcept {
  if (GetErrorInfo(0, &m_saved) != S_OK) m_saved = nullptr;
}

HRESULT ErrorRecordScope::Finish(HRESULT hr, UnknownErrorBase* self, REFIID iid) noexcept {
  if (SUCCEEDED(hr)) return hr;
  Keep();
  IErrorInfo* made = nullptr;
  if (GetErrorInfo(0, &made) == S_OK && made) {
    SetErrorInfo(0, made);  // taking it cleared it: put it back
    made->Release();
    return hr;
  }
  return self->Error(hr, static_cast<unsigned short>(0), 0, iid);
}

ErrorRecordScope::~ErrorRecordScope() {
  if (m_restore) SetErrorInfo(0, m_saved);
  if (m_saved) m_saved->Release();
}

bool GetRTLEnvVarBool(const wchar_t* name, bool defaultValue) {
  if (g_kovaLangID != 1 && g_kovaLangID != 13) return false;
  wchar_t value[4097];
  DWORD n = GetEnvironmentVariableW(name, value, 4097);
  if (n == 0 || n > 4096) return defaultValue;  // unset, empty, or too long to read
  return wcscasecmp(value, L"false") != 0;
}

void InitLanguageSwitches() {
  g_kovaLangID = static_cast<uint16_t>(GetUserDefaultLangID() & 0x3FF);
  g_rightToLeftUI = GetRTLEnvVarBool(L"KOVA_RTL", true) && GetRTLEnvVarBool(L"KOVA_RTLUI", false);
}

// ---- Unknown --------------------------------------------------------------------------

// The object base has no virtual base, so its member lies at one offset in every object.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
Unknown* Unknown::Inner::Owner() {
  return reinterpret_cast<Unknown*>(reinterpret_cast<char*>(this) - offsetof(Unknown, m_inner));
}
#pragma GCC diagnostic pop

HRESULT Unknown::Inner::QueryInterface(REFIID iid, void** out) { return Owner()->InternalQueryInterface(iid, out); }
ULONG Unknown::Inner::AddRef() { return Owner()->InternalAddRef(); }
ULONG Unknown::Inner::Release() { return Owner()->InternalRelease(); }

ULONG Unknown::InternalAddRef() { return static_cast<ULONG>(++m_refCount); }

ULONG Unknown::InternalRelease() {
  LONG left = 0;
  if (DropReference(&left)) {
    FinalRelease();
    DeleteThis();
  }
  return static_cast<ULONG>(left);
}

HRESULT Unknown::GetCLSID(CLSID* out) { return out ? S_OK : E_POINTER; }

HRESULT Unknown::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown)) {
    *out = &m_inner;
    InternalAddRef();
    return S_OK;
  }
  if (IsEqualGUID(iid, IID_ISupportErrorInfo)) {
    if (!GetProgID()) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    auto* tearOff = new (std::nothrow) ErrorInfoImpl(this);
    *out = static_cast<ISupportErrorInfo*>(tearOff);
    return tearOff ? S_OK : E_OUTOFMEMORY;
  }
  if (IsEqualGUID(iid, IID_IClassID)) {
    auto* tearOff = new (std::nothrow) ClassIDImpl(this);
    *out = static_cast<IClassID*>(tearOff);
    return tearOff ? S_OK : E_OUTOFMEMORY;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT vxProgIDOf(Unknown* object, BSTR* out) {
  if (!out) return E_POINTER;
  // A class that writes no identifier leaves this null: answer a failure instead of looking up
  // whatever the buffer held.
  CLSID clsid = GUID_NULL;
  if (FAILED(object->GetCLSID(&clsid)) || IsEqualGUID(clsid, GUID_NULL)) return E_FAIL;
  LPOLESTR progID = nullptr;
  HRESULT hr = ProgIDFromCLSID(clsid, &progID);
  if (FAILED(hr)) return hr;
  *out = SysAllocString(progID);
  CoTaskMemFree(progID);
  return *out ? S_OK : E_OUTOFMEMORY;
}

// ---- Smart-pointer support -------------------------------------------------------------

void vxDebugQueryFailedImpl(REFIID iid, HRESULT hr) {
  wchar_t text[1024];
  if (!StringFromGUID2(iid, text, 1024)) text[0] = 0;
  wchar_t line[1200];
  swprintf(line, 1200, L"QueryInterface on %ls failed: %X\n", text, static_cast<unsigned>(hr));
  OutputDebugStringW(line);
}

HRESULT vxCreateInstanceImpl(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
  *out = nullptr;
  if ((context & 0x14) == 0) return ObCreateInstance(clsid, outer, context, iid, out);
  IUnknown* object = nullptr;
  HRESULT hr = ObCreateInstance(clsid, outer, context, IID_IUnknown, reinterpret_cast<void**>(&object));
  if (FAILED(hr)) {
    wchar_t name[1024];
    LPOLESTR progID = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &progID)) && progID) {
      swprintf(name, 1024, L"%ls", progID);
      CoTaskMemFree(progID);
    } else if (!StringFromGUID2(clsid, name, 1024)) {
      name[0] = 0;
    }
    wchar_t line[1200];
    swprintf(line, 1200, L"CreateInstance of %ls failed: %X\n", name, static_cast<unsigned>(hr));
    OutputDebugStringW(line);
    return hr;
  }
  hr = OleRun(object);
  if (SUCCEEDED(hr)) {
    hr = object->QueryInterface(iid, out);
    if (FAILED(hr)) {
      *out = nullptr;
      if (hr != E_NOINTERFACE) vxDebugQueryFailedImpl(iid, hr);
    }
  }
  object->Release();
  return hr;
}

}  // namespace KOVA
