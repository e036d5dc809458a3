// Object persistence by class identifier and object creation through the library's own
// class table.
#pragma once

#include "vexa/platform/windows.h"

typedef HRESULT (*ObClassSourceProc)(REFCLSID clsid, REFIID iid, void** ppv);

// The framework sets its class-table lookup here when the library loads (null clears it).
// LoadObject creates objects only through this source, never through the registry, so a
// stream can make it create nothing but this library's own classes.
void ObSetLocalClassSource(ObClassSourceProc getClassObject);
ObClassSourceProc ObGetLocalClassSource();
// The local source's class object; CLASS_E_CLASSNOTAVAILABLE when no source is set.
HRESULT ObGetLocalClassObject(REFCLSID clsid, REFIID iid, void** ppv);

// Writes the object's class identifier (16 bytes, GUID wire form) and then its
// IPersistStream::Save. A null object writes GUID_NULL as the marker of "no object".
// E_POINTER for a null stream, E_NOINTERFACE for an object without IPersistStream.
HRESULT SaveObject(IUnknown* object, IStream* stream, BOOL clearDirty);

// Reads what SaveObject wrote: for the null marker *out is null and S_OK. Otherwise the
// class must be one of the local source (else REGDB_E_CLASSNOTREG, nothing created); the
// object is created (aggregated in `outer` when given), loaded, and answered as `iid`.
// On any failure what was created is released and *out is null.
HRESULT LoadObject(void** out, REFIID iid, IStream* stream, IUnknown* outer);

// As CoCreateInstance, but the local source is asked first (for in-process contexts); only
// when it answers CLASS_E_CLASSNOTAVAILABLE does CoCreateInstance get the request.
HRESULT ObCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
