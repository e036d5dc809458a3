#include "framework/Messages.h"

#include "resources/MessageTable.h"

const wchar_t* vxBuiltInMessage(unsigned int messageNumber) { return vxLookupMessage(messageNumber); }
