// Locks the whole process shares, created by the library's static initialisation.
#pragma once

#include "obcore/oblock.h"

namespace KOVA {

// Serialises every topology-engine run and the default-grid table; null before the library's
// static initialisation and after its destruction.
extern ObCriticalSection* s_QNSection;

}  // namespace KOVA
