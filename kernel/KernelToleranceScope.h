// A tolerance scope for COM-free kernels: while it lives, an XY tolerance already in force
// stays; without one, magnitude / c_SULimit is put in force. The thread's record is put back
// as it was when the scope ends. Allocation-free, so value classes may open it.
#pragma once

#include <cmath>

#include "framework/ThreadGlobals.h"
#include "kernel/Vector.h"

namespace KOVA {

class KernelToleranceScope {
 public:
  explicit KernelToleranceScope(double magnitude) : m_globals(GetGlobals()) {
    m_saved = m_globals->xyTolerance;
    m_savedSet = m_globals->xyToleranceSet;
    if (!m_savedSet) {
      m_globals->xyTolerance = magnitude / c_SULimit;
      m_globals->xyToleranceSet = !std::isnan(m_globals->xyTolerance);
    }
  }
  ~KernelToleranceScope() {
    m_globals->xyTolerance = m_saved;
    m_globals->xyToleranceSet = m_savedSet;
  }
  KernelToleranceScope(const KernelToleranceScope&) = delete;
  KernelToleranceScope& operator=(const KernelToleranceScope&) = delete;

 private:
  ThreadGlobals* m_globals;
  double m_saved;
  bool m_savedSet;
};

}  // namespace KOVA
