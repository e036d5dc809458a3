/*
 * Answers a message number's text by forwarding to the lookup of the compiled-in table.
 */
#include "framework/Messages.h"

#include "resources/MessageTable.h"

namespace KOVA {

const wchar_t* vxBuiltInMessage(unsigned int messageNumber) { return vxLookupMessage(messageNumber); }

}  // namespace KOVA
