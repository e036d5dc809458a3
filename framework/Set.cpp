/*
 * Keeps distinct COM objects by comparing the IUnknown pointer each one answers, so two interfaces
 * of one object count as one member. Every stored pointer carries the reference its identity query
 * took, which Remove, RemoveAll and the destructor give back. Lookups scan the array linearly.
 * Next walks it by an index that Remove adjusts and that Reset and RemoveAll return to 0.
 */
#include "framework/Set.h"

#include <cstring>

#include "framework/Messages.h"

namespace KOVA {

Set::Set(IUnknown* outer) : Unknown(outer) {}

Set::~Set() { RemoveAll(); }

HRESULT Set::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<ISet>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT Set::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Set;
  return S_OK;
}

namespace {

// Library messages of the set.
constexpr unsigned short kMsgNoIdentity = 60960;  // the object answers no IUnknown
constexpr unsigned short kMsgSetFull = 60961;     // no memory for one more member

// The object's COM identity with one reference, or null when it answers no IUnknown.
IUnknown* Identity(IUnknown* object) {
  IUnknown* identity = nullptr;
  if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)))) return nullptr;
  return identity;
}

LONG IndexOf(const BaseArray<IUnknown*>& objects, IUnknown* identity) {
  for (LONG i = 0; i < objects.Count(); ++i)
    if (objects[i] == identity) return i;
  return -1;
}

}  // namespace

HRESULT Set::Add(IUnknown* object) {
  if (!object) return E_POINTER;
  IUnknown* identity = Identity(object);
  if (!identity) return Error(E_NOINTERFACE, kMsgNoIdentity, 0, IID_ISet);
  if (IndexOf(m_objects, identity) >= 0) {
    identity->Release();
    return S_OK;
  }
  try {
    // The reference from Identity passes to the array here, so the success path releases nothing.
    m_objects.Insert(identity);
  } catch (...) {
    identity->Release();
    return Error(E_OUTOFMEMORY, kMsgSetFull, 0, IID_ISet);
  }
  return S_OK;
}

HRESULT Set::Remove(IUnknown* object) {
  if (!object) return E_POINTER;
  IUnknown* identity = Identity(object);
  if (!identity) return S_FALSE;
  const LONG index = IndexOf(m_objects, identity);
  // The lookup's own reference can go already: a member is still held by the array's reference,
  // and a non-member is not touched again.
  identity->Release();
  if (index < 0) return S_FALSE;
  IUnknown* removed = m_objects[index];
  // With 4 members and index 1, 4 - 1 - 1 = 2 pointers move down one place; for the last member
  // the size is 0.
  std::memmove(&m_objects.data[index], &m_objects.data[index + 1],
               static_cast<size_t>(m_objects.count - index - 1) * sizeof(IUnknown*));
  --m_objects.count;
  // The entry under the cursor stays under it.
  if (index < m_cursor) --m_cursor;
  // Released only after the array and cursor agree again, since a final release can run a
  // destructor that calls back into this set.
  removed->Release();
  return S_OK;
}

HRESULT Set::RemoveAll() {
  // Taken out first: releasing a member may reach this set again.
  BaseArray<IUnknown*> objects(std::move(m_objects));
  // Starts from a fresh empty array instead of relying on what the move left behind.
  m_objects = BaseArray<IUnknown*>(0);
  m_cursor = 0;
  for (LONG i = 0; i < objects.Count(); ++i) objects[i]->Release();
  return S_OK;
}

HRESULT Set::Find(IUnknown* object) {
  if (!object) return E_POINTER;
  IUnknown* identity = Identity(object);
  if (!identity) return S_FALSE;
  const LONG index = IndexOf(m_objects, identity);
  identity->Release();
  return index >= 0 ? S_OK : S_FALSE;
}

HRESULT Set::Next(IUnknown** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (m_cursor < 0 || m_cursor >= m_objects.Count()) return S_FALSE;
  *object = m_objects[m_cursor++];
  (*object)->AddRef();
  return S_OK;
}

HRESULT Set::Reset() {
  m_cursor = 0;
  return S_OK;
}

HRESULT Set::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = m_objects.Count();
  return S_OK;
}

}  // namespace KOVA
