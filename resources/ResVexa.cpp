// The resource library: the library's message texts by number.
#include "vexa/platform/windows.h"

extern "C" __attribute__((visibility("default"))) const wchar_t* VxResourceStrings(UINT id) {
  switch (id) {
#define VX_MESSAGE(number, text) \
  case number:                   \
    return text;
#include "resources/Messages.inc"
#undef VX_MESSAGE
    default:
      return nullptr;
  }
}
