// The thread's tolerances a graph operator test runs under: XY 1e-9 (set), Z and M the one
// given, both in the attribute tolerance mask; the thread's own come back when it ends.
#pragma once

#include "framework/ThreadGlobals.h"
#include "geometry/polycurves/core/CoreTypes.h"

namespace vxtest::graph {

class ScopedGraphTolerances {
 public:
  explicit ScopedGraphTolerances(double zm) {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    m_xy = g->xyTolerance;
    m_m = g->mTolerance;
    m_z = g->zTolerance;
    m_mask = g->attributeToleranceMask;
    m_set = g->xyToleranceSet;
    g->xyTolerance = 1e-9;
    g->xyToleranceSet = true;
    g->zTolerance = zm;
    g->mTolerance = zm;
    g->attributeToleranceMask = KOVA::PolyCore::c_AwareZ | KOVA::PolyCore::c_AwareM;
  }
  ~ScopedGraphTolerances() {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    g->xyTolerance = m_xy;
    g->mTolerance = m_m;
    g->zTolerance = m_z;
    g->attributeToleranceMask = m_mask;
    g->xyToleranceSet = m_set;
  }
  ScopedGraphTolerances(const ScopedGraphTolerances&) = delete;
  ScopedGraphTolerances& operator=(const ScopedGraphTolerances&) = delete;

 private:
  double m_xy, m_m, m_z;
  ULONG m_mask;
  bool m_set;
};

}  // namespace vxtest::graph
