// The resource library: the library's message texts by number.
#include "resources/MessageTable.h"
#include "vexa/platform/windows.h"

extern "C" __attribute__((visibility("default"))) const wchar_t* VxResourceStrings(UINT id) {
  return vxLookupMessage(id);
}
