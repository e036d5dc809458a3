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

// Objects nested in a loading object (a spatial reference in a geometry, the elements of an
// array) load by recursion. Each thread may have at most this many objects loading at once,
// so a stream cannot nest deep enough to exhaust the stack; a load beyond it answers
// OB_E_LOADTOODEEP. 64 is far more than any object the library writes nests.
inline constexpr int c_obMaxLoadDepth = 64;
// HRESULT_FROM_WIN32(ERROR_STACK_OVERFLOW): "recursion too deep".
#define OB_E_LOADTOODEEP VX_HR(0x800703E9)

// Reads what SaveObject wrote: for the null marker *out is null and S_OK. Otherwise the
// class must be one of the local source (else REGDB_E_CLASSNOTREG, nothing created); the
// object is created (aggregated in `outer` when given) and asked for `iid` before it reads
// anything, so a class the caller did not ask for (a point where a spatial reference
// belongs) answers E_NOINTERFACE without loading; then it is loaded and answered as `iid`.
// An aggregated object can be asked only for IID_IUnknown (else CLASS_E_NOAGGREGATION).
// Beyond c_obMaxLoadDepth nested loads on the thread: OB_E_LOADTOODEEP, nothing created.
// Every refusal of the stream's content leaves an error record. On any failure what was
// created is released and *out is null.
HRESULT LoadObject(void** out, REFIID iid, IStream* stream, IUnknown* outer);

// As CoCreateInstance, but the local source is asked first (for in-process contexts); only
// when it answers CLASS_E_CLASSNOTAVAILABLE does CoCreateInstance get the request.
HRESULT ObCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
