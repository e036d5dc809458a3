// The text of a message number from the table, or null: shared by the resource library and the
// built-in copy in libVexa.so.
#pragma once

inline const wchar_t* vxLookupMessage(unsigned int number) {
  switch (number) {
#define VX_MESSAGE(id, text) \
  case id:                   \
    return text;
#include "resources/Messages.inc"
#undef VX_MESSAGE
    default:
      return nullptr;
  }
}
