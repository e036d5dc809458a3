// The thread's four projection values as the line projection tests compare them before and
// after a case (NaN equals NaN).
#pragma once

#include <cmath>

#include "framework/ThreadGlobals.h"

namespace vxtest::segments {
inline namespace line_thread_values_h {

struct Values {
  double halfTurn, tolerance, left;
  bool nearPole;
  static Values Now() {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    return {g->gcsHalfTurn, g->gcsAngleTolerance, g->projectionLongitudeShift, g->projectionNearPole};
  }
  bool operator==(const Values& o) const {
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    return same(halfTurn, o.halfTurn) && same(tolerance, o.tolerance) && same(left, o.left) &&
           nearPole == o.nearPole;
  }
};

}  // namespace line_thread_values_h
}  // namespace vxtest::segments
