// Load and unload of libVexa.so: the loader's init and fini stand in for the platform's
// process attach and detach, around the library's static initialisation and destruction.
#include "module/InProcServer.h"

namespace KOVA {

namespace {

__attribute__((constructor)) void vxLibraryLoad() {
  vxStartLibrary(VxModuleFromAddress(reinterpret_cast<const void*>(&vxLibraryLoad)));
}

__attribute__((destructor)) void vxLibraryUnload() { vxStopLibrary(g_hInstance); }

}  // namespace

}  // namespace KOVA
