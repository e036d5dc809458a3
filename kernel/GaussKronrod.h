// Adaptive Gauss–Kronrod 7/15 integration, for the arc lengths of the curve value classes: the
// integrand is a speed, smooth between the knots its caller splits at.
#pragma once

#include <cmath>

namespace KOVA {

namespace GaussKronrod {

// The 15-point Kronrod rule on [-1, 1] (nodes from the outside in; the last is 0) and the
// 7-point Gauss rule on its odd nodes, whose difference estimates the error.
inline constexpr double c_Nodes[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                                      0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                                      0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                                      0.207784955007898467600689403773245, 0.0};
inline constexpr double c_KronrodWeights[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                               0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                               0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                               0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
inline constexpr double c_GaussWeights[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                             0.381830050505118944950369775488975, 0.417959183673469387755102040816327};
// A span is halved at most this deep; at the cap its rule is taken as it stands.
inline constexpr int c_MaxHalvings = 50;

// The integral of f over [lo, hi], halving until the two rules agree to tolerance (shared out by
// width). The Kronrod sum is far more accurate than its difference from the Gauss sum, which is
// what is held to the tolerance.
template <class Function>
double Integrate(const Function& f, double lo, double hi, double tolerance, int depth = 0) {
  const double mid = 0.5 * (lo + hi), half = 0.5 * (hi - lo);
  const double centre = f(mid);
  double kronrod = c_KronrodWeights[7] * centre, gauss = c_GaussWeights[3] * centre;
  for (int i = 0; i < 7; ++i) {
    const double dx = half * c_Nodes[i];
    const double sum = f(mid - dx) + f(mid + dx);
    kronrod += c_KronrodWeights[i] * sum;
    if (i % 2 == 1) gauss += c_GaussWeights[i / 2] * sum;
  }
  kronrod *= half;
  gauss *= half;
  // An integrand that is no finite number (input that is none) is not refined.
  if (std::fabs(kronrod - gauss) <= tolerance || depth >= c_MaxHalvings || !(half > 0) || !std::isfinite(kronrod))
    return kronrod;
  return Integrate(f, lo, mid, 0.5 * tolerance, depth + 1) + Integrate(f, mid, hi, 0.5 * tolerance, depth + 1);
}

}  // namespace GaussKronrod

}  // namespace KOVA
