/*
 * Gives doubles a total order by settling NaN first, because every ordinary comparison with a NaN
 * is false.
 */
#include "framework/NumericConstants.h"

#include <cmath>

namespace KOVA {

int32_t NumericConstants::NaN::s_CompareNaNAware(double a, double b, bool nanLast) {
  const bool aNaN = std::isnan(a);
  const bool bNaN = std::isnan(b);
  if (aNaN && bNaN) return 0;
  if (aNaN) return nanLast ? 1 : -1;
  if (bNaN) return nanLast ? -1 : 1;
  if (a < b) return -1;
  if (a > b) return 1;
  return 0;
}

}  // namespace KOVA
