// Stub bodies of what is not built yet; each block goes when its file is written.
#include "framework/Messages.h"
#include "framework/Set.h"

// ==== Set.cpp ====
Set::Set(IUnknown* outer) : Unknown(outer) {}
Set::~Set() {}
HRESULT Set::InternalQueryInterface(REFIID iid, void** out) { return Unknown::InternalQueryInterface(iid, out); }
HRESULT Set::GetCLSID(CLSID* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ISet); }
HRESULT Set::Add(IUnknown* /*object*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ISet); }
HRESULT Set::Remove(IUnknown* /*object*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ISet); }
HRESULT Set::RemoveAll() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ISet); }
HRESULT Set::Find(IUnknown* /*object*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ISet); }
HRESULT Set::Next(IUnknown** /*object*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ISet); }
HRESULT Set::Reset() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ISet); }
HRESULT Set::get_Count(LONG* /*count*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ISet); }
// ==== end Set.cpp ====

