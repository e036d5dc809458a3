// GetGlobals inline, for the kernels that read the record on every small operation: the
// cached record in one load, the call only on the thread's first use. Apart from
// ThreadGlobals.h, so that its many includers keep the cache out of sight.
#pragma once

#include "framework/ThreadGlobals.h"

namespace KOVA {

// GetGlobals' cache of the calling thread's record (ThreadGlobals.cpp).
extern __attribute__((tls_model("initial-exec"))) constinit thread_local ThreadGlobals* t_globals;

inline ThreadGlobals* GetGlobalsInline() {
  if (ThreadGlobals* cached = t_globals) [[likely]]
    return cached;
  return GetGlobals();
}

}  // namespace KOVA
