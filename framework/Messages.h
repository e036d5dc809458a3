// Message numbers of the library's error records. Every number has a text in the message
// table (resources/Messages.inc), served by libResVexa.so and by the built-in copy.
#pragma once

#include <string>

namespace KOVA {

enum VexaMessage : unsigned short {
  VX_MSG_CLASS_NOT_AVAILABLE = 60001,
  VX_MSG_NOT_IMPLEMENTED = 60002,
  // An object lacks an interface the operation needs (not one of the library's own).
  VX_MSG_MISSING_INTERFACE = 60325,
};

// The built-in table: null for a number without text.
const wchar_t* vxBuiltInMessage(unsigned int messageNumber);
// The text of a number from the chosen resource module, else from the built-in table; empty
// when the number has none.
std::wstring vxMessageText(unsigned short messageNumber);

}  // namespace KOVA
