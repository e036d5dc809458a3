// The class table and the class-object lookup.
#pragma once

#include "vexa/platform/windows.h"

namespace KOVA {

enum class ThreadingModel : int32_t { Apartment = 0, Free = 1, Both = 2 };

struct ClassTableEntry {
  const CLSID* clsid;  // null marks the end of the table
  const wchar_t* name;  // registered class name; a category's description for a category entry
  IClassFactory* factory;  // set at load
  const CATID* categories[5];
  BOOL isSingleton;
  const CLSID* errorLookupClsid;
  ThreadingModel threadingModel;
  BOOL isCategory;
  IClassFactory* (*makeFactory)();
};

inline constexpr int c_classCount = 77;
extern ClassTableEntry g_components[c_classCount + 1];

// Creates every factory in table order (static initialisation of the library).
void ObInitializeClassTable();
// Releases the factories from the last entry to the first and clears the pointer fields.
void ObTeardownClassTable();

// Registers (and drops) the XML types of the table's classes with the XML framework.
void ObRegisterXmlTypes();
void ObUnregisterXmlTypes();

HRESULT ObGetClassObject(REFCLSID clsid, REFIID iid, void** out);
HRESULT ObCanUnloadNow();
HRESULT ObCanUnloadNowNoUnload();

}  // namespace KOVA
