#include "qv/qv.h"

#include <atomic>

namespace {
// The data folder is consulted when it holds a PROJ database (later).
std::atomic<qv_datahome_func> g_datahome{nullptr};
}  // namespace

void qv_datahome_setfunc(qv_datahome_func f) { g_datahome.store(f); }

const char* qv_datahome_get(void) {
  qv_datahome_func f = g_datahome.load();
  return f ? f() : nullptr;
}
