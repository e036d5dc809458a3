// The library's result codes, for its own code. The table is public (vexa/results.h) because
// clients test the codes that the interfaces answer; this header is where the library takes
// it from, beside the message numbers of framework/Messages.h.
#pragma once

#include "vexa/results.h"

namespace KOVA {


}  // namespace KOVA
