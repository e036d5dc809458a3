/*
 * Creates, edits and frees coordinate-system entries, and passes release, private-copy and commit
 * requests to the calling thread's singleton manager. An entry travels to the manager as a
 * LONG_PTR, and the latter two requests may come back with a different pointer.
 */
#include "spatialref/CoordSysEntry.h"

#include <new>

#include "framework/ThreadGlobals.h"
#include "vexa/srfactory.h"

namespace KOVA {

QV_COORDSYS_EX* g_NewCoordSysEntry(qv_struct_t* coordSys, int32_t factoryCode) {
  auto* e = new (std::nothrow) QV_COORDSYS_EX{};
  if (!e) {
    qv_struct_del(coordSys);
    return nullptr;
  }
  e->alias = SysAllocString(L"");
  e->abbreviation = SysAllocString(L"");
  e->remarks = SysAllocString(L"");
  e->usage = SysAllocString(L"");
  e->coordSys = coordSys;
  e->factoryCode = factoryCode;
  e->refCount = 1;
  e->threadId = 0;
  return e;
}

void g_FreeCoordSysEntry(QV_COORDSYS_EX* entry) {
  if (!entry) return;
  qv_struct_del(entry->coordSys);
  SysFreeString(entry->usage);
  SysFreeString(entry->remarks);
  SysFreeString(entry->abbreviation);
  SysFreeString(entry->alias);
  delete entry;
}

bool g_SetEntryText(BSTR& field, const wchar_t* text) {
  // The copy is made before the old text is freed, so a failed allocation keeps the field intact
  // and text may even be the field itself.
  BSTR copy = SysAllocString(text ? text : L"");
  if (!copy) return false;
  SysFreeString(field);
  field = copy;
  return true;
}

void g_ReleaseCoordSys(QV_COORDSYS_EX* entry) {
  if (!entry) return;
  // No environment setup runs here, unlike in the two functions below, so without a manager the
  // count stays as it is.
  ISpatialReferenceSingletonManager* m = GetGlobals()->spatialReferenceSingletonManager;
  if (m) m->ReleaseCoordSys(reinterpret_cast<LONG_PTR>(entry));
}

void g_CreateOwnedCS(QV_COORDSYS_EX*& entry) {
  SetupSpatialReferenceEnvironment();
  ISpatialReferenceSingletonManager* m = GetGlobals()->spatialReferenceSingletonManager;
  if (!m) return;
  QV_COORDSYS_EX* shared = entry;
  LONG_PTR p = reinterpret_cast<LONG_PTR>(entry);
  m->CreateOwnedCS(&p);
  entry = reinterpret_cast<QV_COORDSYS_EX*>(p);
  // An unchanged pointer means no copy was exchanged; releasing then would give back the reference
  // the caller still holds.
  if (entry != shared) m->ReleaseCoordSys(reinterpret_cast<LONG_PTR>(shared));
}

bool g_CommitIdentity(QV_COORDSYS_EX*& entry) {
  SetupSpatialReferenceEnvironment();
  ISpatialReferenceSingletonManager* m = GetGlobals()->spatialReferenceSingletonManager;
  if (!m) return false;
  LONG_PTR p = reinterpret_cast<LONG_PTR>(entry);
  m->CommitIdentity(&p);
  entry = reinterpret_cast<QV_COORDSYS_EX*>(p);
  return true;
}

}  // namespace KOVA
