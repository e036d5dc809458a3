// The cache entry that coordinate-system objects share: the engine definition and the four
// descriptive texts, counted by holders, and how an object reaches its thread's cache.
#pragma once

#include <cstdint>

#include "qv/qv.h"
#include "vexa/platform/oleauto.h"

namespace KOVA {

struct QV_COORDSYS_EX {
  BSTR alias;
  BSTR abbreviation;
  BSTR remarks;
  BSTR usage;
  qv_struct_t* coordSys;  // owned; null while undefined
  int32_t factoryCode;    // -1 = ask the engine on first request, 0 = none
  int32_t refCount;       // holders
  uint32_t threadId;      // the thread whose cache holds it, 0 while in none
};

// A new entry: four empty texts, the given definition (taken over), code, one holder, in no
// cache. Null when out of memory (the definition is then freed).
QV_COORDSYS_EX* g_NewCoordSysEntry(qv_struct_t* coordSys, int32_t factoryCode);
// Frees an entry, its texts and its definition.
void g_FreeCoordSysEntry(QV_COORDSYS_EX* entry);
// Replaces one of the entry's texts by a copy of text (null = empty); false when out of memory.
bool g_SetEntryText(BSTR& field, const wchar_t* text);

// The calling thread's cache manager calls (nothing happens when the thread has none, as while
// its record is torn down). ReleaseCoordSys does not clear the caller's pointer.
void g_ReleaseCoordSys(QV_COORDSYS_EX* entry);
// Replaces *entry by a private copy and gives the shared one back, so that its count again
// equals its holders.
void g_CreateOwnedCS(QV_COORDSYS_EX*& entry);
// Commits *entry to the cache (it may be exchanged for an equal cached entry). False when the
// thread has no cache manager.
bool g_CommitIdentity(QV_COORDSYS_EX*& entry);

}  // namespace KOVA
