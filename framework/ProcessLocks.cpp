#include "framework/ProcessLocks.h"

ObCriticalSection* s_QNSection = nullptr;
