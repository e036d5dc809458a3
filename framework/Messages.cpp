#include "framework/Messages.h"

const wchar_t* vxBuiltInMessage(unsigned int messageNumber) {
  switch (messageNumber) {
#define VX_MESSAGE(number, text) \
  case number:                   \
    return text;
#include "resources/Messages.inc"
#undef VX_MESSAGE
    default:
      return nullptr;
  }
}
