// Load and unload of libVexa.so: the loader's init and fini stand in for the platform's
// process attach and detach, around the library's static initialisation and destruction.
#include "module/InProcServer.h"
#include "framework/Messages.h"
#include "xml/xml.h"

namespace {

const wchar_t* BuiltInStrings(UINT id) { return vxBuiltInMessage(id); }

__attribute__((constructor)) void vxLibraryLoad() {
  HMODULE self = VxModuleFromAddress(reinterpret_cast<const void*>(&vxLibraryLoad));
  vxStaticInitialize();
  VxRegisterModuleStrings(self, &BuiltInStrings);
  VxRegisterClassProvider(self, &DllGetClassObject);
  // The XML objects are creatable by class identifier too, as a companion library's would be.
  VxRegisterClassProvider(self, &VxXmlGetClassObject);
  VxRegisterDllMain(self, &DllMain);
  DllMain(self, DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void vxLibraryUnload() {
  HMODULE self = g_hInstance;
  DllMain(self, DLL_PROCESS_DETACH, nullptr);
  VxUnregisterDllMain(self);
  VxUnregisterClassProvider(self);
  VxUnregisterModuleStrings(self);
  vxStaticDestroy();
}

}  // namespace
