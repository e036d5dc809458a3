// What the curves' densification needs beyond their kernel values, for whoever densifies a
// curve value without its segment object (a part's curve records).
#pragma once

#include "kernel/BezierCurveImpl.h"

namespace KOVA {

// The deviation a Bezier curve's densification within a deviation retries with when count lines
// do not hold it (BezierCurveImpl::DenseFallback): the chord height that count lines of equal
// turn leave on the circular arc of the curve's length through its ends. 0 or NaN where that
// arc is a line or cannot be made. Leaves no error record.
double g_BezierFallbackDeviation(const BezierCurveImpl& curve, LONG count, void* context);

}  // namespace KOVA
