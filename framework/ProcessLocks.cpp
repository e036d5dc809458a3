/*
 * Defines the shared pointer, null by constant initialisation before any constructor runs.
 */
#include "framework/ProcessLocks.h"

namespace KOVA {

ObCriticalSection* s_QNSection = nullptr;

}  // namespace KOVA
