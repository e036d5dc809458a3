// Error records: one object answering ICreateErrorInfo and IErrorInfo, held per thread.
#include <new>
#include <string>
#include <utility>

#include "internal.h"

namespace {

class ErrorInfo final : public vxp::HeapObject<ErrorInfo, IErrorInfo, ICreateErrorInfo> {
 public:
  // IUnknown is reachable through both bases at different addresses. COM compares objects by that
  // pointer, so it must always come from the same base, here IErrorInfo.
  void* Lookup(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IErrorInfo) return static_cast<IErrorInfo*>(this);
    if (riid == IID_ICreateErrorInfo) return static_cast<ICreateErrorInfo*>(this);
    return nullptr;
  }

  HRESULT GetGUID(GUID* guid) override {
    if (!guid) return E_INVALIDARG;
    *guid = guid_;
    return S_OK;
  }
  HRESULT GetSource(BSTR* out) override { return Hand(source_, out); }
  HRESULT GetDescription(BSTR* out) override { return Hand(description_, out); }
  HRESULT GetHelpFile(BSTR* out) override { return Hand(helpFile_, out); }
  HRESULT GetHelpContext(DWORD* context) override {
    if (!context) return E_INVALIDARG;
    *context = helpContext_;
    return S_OK;
  }

  HRESULT SetGUID(REFGUID guid) override {
    guid_ = guid;
    return S_OK;
  }
  HRESULT SetSource(LPOLESTR text) override { return Keep(source_, text); }
  HRESULT SetDescription(LPOLESTR text) override { return Keep(description_, text); }
  HRESULT SetHelpFile(LPOLESTR text) override { return Keep(helpFile_, text); }
  HRESULT SetHelpContext(DWORD context) override {
    helpContext_ = context;
    return S_OK;
  }

 private:
  // The caller owns the string and frees it with SysFreeString. An empty field gives an empty,
  // non-null BSTR, so a null result means only that memory ran out.
  static HRESULT Hand(const std::wstring& text, BSTR* out) {
    if (!out) return E_INVALIDARG;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  // Null text empties the field. The exception is turned into a result code here because it must
  // not cross a COM interface.
  static HRESULT Keep(std::wstring& field, const OLECHAR* text) {
    try {
      field = text ? text : L"";
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  GUID guid_ = GUID_NULL;
  std::wstring source_, description_, helpFile_;
  DWORD helpContext_ = 0;
};

}  // namespace

VXAPI HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
  if (!info) return E_INVALIDARG;
  // The object starts with a count of 1, which passes to the caller, so no AddRef follows.
  auto* object = new (std::nothrow) ErrorInfo();
  *info = object ? static_cast<ICreateErrorInfo*>(object) : nullptr;
  return object ? S_OK : E_OUTOFMEMORY;
}

VXAPI HRESULT SetErrorInfo(ULONG, IErrorInfo* info) {
  vxp::ThreadRecord* record = vxp::CurrentThread(true);
  if (!record) return E_OUTOFMEMORY;
  // The new reference is taken before the old one is dropped; otherwise setting the object already
  // held could delete it. A null info just clears the record.
  if (info) info->AddRef();
  if (IErrorInfo* old = std::exchange(record->errorInfo, info)) old->Release();
  return S_OK;
}

// The thread's reference moves to the caller without AddRef, and the slot is emptied. A second
// call therefore answers S_FALSE until another error is set.
VXAPI HRESULT GetErrorInfo(ULONG, IErrorInfo** info) {
  if (!info) return E_INVALIDARG;
  // Reading does not create a record: a thread without one has no error to report.
  vxp::ThreadRecord* record = vxp::CurrentThread(false);
  *info = record ? std::exchange(record->errorInfo, nullptr) : nullptr;
  return *info ? S_OK : S_FALSE;
}
