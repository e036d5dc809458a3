#include "qn/QNSection.h"

#include <new>

namespace KOVA {

ObCriticalSection& QNSection() {
  // Never destroyed: a thread still running at unload may take it.
  alignas(ObCriticalSection) static unsigned char storage[sizeof(ObCriticalSection)];
  static ObCriticalSection* section = new (storage) ObCriticalSection();
  return *section;
}

}  // namespace KOVA
