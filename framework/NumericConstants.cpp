#include "framework/NumericConstants.h"

#include <cmath>

// Constant-initialized, so they hold their values before any dynamic initialisation runs.
constinit const double NumericConstants::TheNaN = std::bit_cast<double>(UINT64_C(0x7FF8000000000001));
constinit const double NumericConstants::TheInfinity = std::bit_cast<double>(UINT64_C(0x7FF0000000000000));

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
