// Library entry and lifecycle: the exported entry points, load and unload, and the thread's
// spatial-reference environment pointers.
#pragma once

#include "framework/Unknown.h"
#include "obcore/obcore.h"

namespace KOVA {

extern HMODULE g_hInstance;
// The projection engine's data folder, 8-bit, always terminated.
extern char s_QVDataHomeA[4097];

const char* s_GetQVDataHome();

// Static initialisation and destruction of the library's process-wide objects, in the order
// the loader runs them around DllMain.
void vxStaticInitialize();
void vxStaticDestroy();

// The whole start-up of the library module self, as its loader runs it: the static
// initialisation, the built-in messages, the class providers and the module entry registered
// with the platform, then process attach; and the stop in the reverse order.
void vxStartLibrary(HMODULE self);
void vxStopLibrary(HMODULE self);

}  // namespace KOVA

extern "C" {
VX_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out);
VX_EXPORT HRESULT DllCanUnloadNow(void);
VX_EXPORT HRESULT DllRegisterServer(void);
VX_EXPORT HRESULT DllUnregisterServer(void);
VX_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
}
