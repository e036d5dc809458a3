// Small classes on the object base for the framework's tests.
#pragma once

#include "framework/ClassFactory.h"
#include "framework/Unknown.h"

VX_DEFINE_GUID(IID_ITestWidget, 0x3A1F9C20, 0x5D4E, 0x4B7A, 0x9E, 0x11, 0x20, 0x33, 0x44, 0x55, 0x66, 0x77);
VX_DEFINE_GUID(CLSID_TestWidget, 0x3A1F9C21, 0x5D4E, 0x4B7A, 0x9E, 0x11, 0x20, 0x33, 0x44, 0x55, 0x66, 0x77);

struct ITestWidget : IUnknown {
  virtual LONG Value() = 0;
};
VX_INTERFACE_IID(ITestWidget, IID_ITestWidget);

// Quoted program identifier and help file, as the classes of the library carry them.
class Widget : public KOVA::Unknown, public ITestWidget {
 public:
  explicit Widget(IUnknown* outer) : KOVA::Unknown(outer) {}
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    HRESULT hr = KOVA::vxQueryInterfaces<ITestWidget>(this, iid, out);
    return hr == S_OK ? hr : KOVA::Unknown::InternalQueryInterface(iid, out);
  }
  LONG Value() override { return 42; }
  const wchar_t* GetClassNameW() override { return L"Widget"; }
  HRESULT GetCLSID(CLSID* out) override {
    if (!out) return E_POINTER;
    *out = CLSID_TestWidget;
    return S_OK;
  }
  const wchar_t* GetProgID() override { return L"\"kova.Envelope\""; }
  const wchar_t* GetHelpFile() override { return KOVA::c_vexaHelpFile; }
};

// No program identifier and no class identifier: the base's defaults.
class Plain : public KOVA::Unknown, public ITestWidget {
 public:
  explicit Plain(IUnknown* outer) : KOVA::Unknown(outer) {}
  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    HRESULT hr = KOVA::vxQueryInterfaces<ITestWidget>(this, iid, out);
    return hr == S_OK ? hr : KOVA::Unknown::InternalQueryInterface(iid, out);
  }
  LONG Value() override { return 7; }
};

// Answers nothing but IUnknown: factories must destroy it when the caller wants more.
class Stubborn : public KOVA::Unknown {
 public:
  explicit Stubborn(IUnknown* outer) : KOVA::Unknown(outer) {}
  HRESULT QueryInterface(REFIID iid, void** out) { return Outer()->QueryInterface(iid, out); }
  ULONG AddRef() { return Outer()->AddRef(); }
  ULONG Release() { return Outer()->Release(); }
};

// An aggregating object that owns an inner object through its non-delegating unknown.
class Aggregator : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown)) {
      *out = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return inner ? inner->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  IUnknown* inner = nullptr;
  LONG refs = 1;
};

inline LONG LockCount() { return KOVA::vxLockCount(); }
