// The engine's process-wide lock: re-entrant, so that an engine run that holds it may call
// code that takes it again (default grids, densification tolerances). It exists from the first
// call on and lives until the process ends, so no caller meets it unmade or gone.
#pragma once

#include "obcore/oblock.h"

namespace KOVA {

ObCriticalSection& QNSection();

}  // namespace KOVA
