// Locks the whole process shares, created by the library's static initialisation.
#pragma once

#include "obcore/oblock.h"

namespace KOVA {

// Serialises every topology-engine run and the default-grid table: the engine's QNSection()
// (qn/QNSection.h) once the library's static initialisation ran, null before and after it.
// New code takes QNSection() itself.
extern ObCriticalSection* s_QNSection;

}  // namespace KOVA
