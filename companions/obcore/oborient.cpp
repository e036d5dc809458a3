#include "obcore/oborient.h"

#include <cmath>

namespace obcore {

namespace {

// Error-free transformations: a op b == x + y exactly (round to nearest, no overflow).
inline void TwoSum(double a, double b, double& x, double& y) {
  x = a + b;
  const double bv = x - a, av = x - bv;
  y = (a - av) + (b - bv);
}
inline void TwoProduct(double a, double b, double& x, double& y) {
  x = a * b;
  y = std::fma(a, b, -x);
}

// Sign of the exact sum of the terms: grown one term at a time into a non-overlapping
// expansion, whose largest non-zero component carries the sign.
int ExactSign(const double* terms, int n) {
  double e[16];
  int m = 0;
  for (int k = 0; k < n; ++k) {
    double q = terms[k];
    int out = 0;
    for (int i = 0; i < m; ++i) {
      double h;
      TwoSum(q, e[i], q, h);
      if (h != 0) e[out++] = h;
    }
    if (q != 0) e[out++] = q;
    m = out;
  }
  for (int i = m; i-- > 0;)
    if (e[i] != 0) return e[i] > 0 ? 1 : -1;
  return 0;
}

}  // namespace

int Orientation(double ax, double ay, double bx, double by, double cx, double cy) {
  const double left = (ax - cx) * (by - cy);
  const double right = (ay - cy) * (bx - cx);
  const double det = left - right;
  double sum;
  if (left > 0) {
    if (right <= 0) return det > 0 ? 1 : (det < 0 ? -1 : 0);
    sum = left + right;
  } else if (left < 0) {
    if (right >= 0) return det > 0 ? 1 : (det < 0 ? -1 : 0);
    sum = -left - right;
  } else {
    return right < 0 ? 1 : (right > 0 ? -1 : 0);
  }
  constexpr double eps = 0x1p-53;
  const double bound = (3 + 16 * eps) * eps * sum;
  if (det >= bound || -det >= bound) return det > 0 ? 1 : -1;
  // Each difference is two doubles, each product of two such four exact pairs.
  double acx[2], bcy[2], acy[2], bcx[2];
  TwoSum(ax, -cx, acx[0], acx[1]);
  TwoSum(by, -cy, bcy[0], bcy[1]);
  TwoSum(ay, -cy, acy[0], acy[1]);
  TwoSum(bx, -cx, bcx[0], bcx[1]);
  double terms[16];
  int n = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      TwoProduct(acx[i], bcy[j], terms[n], terms[n + 1]);
      TwoProduct(-acy[i], bcx[j], terms[n + 2], terms[n + 3]);
      n += 4;
    }
  return ExactSign(terms, n);
}

}  // namespace obcore
