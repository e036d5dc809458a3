// Inputs of the curve-construction tests, for unit and client tests alike (public headers
// only): VARIANT arguments of each type, and vertex runs to fit.
#pragma once

#include <cmath>
#include <vector>

#include "vexa/platform/oleauto.h"

namespace vxtest {
inline namespace fit_inputs_h {

// A VARIANT of type vt whose value set writes.
template <class Set>
VARIANT Variant(VARTYPE vt, Set set) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = vt;
  set(v);
  return v;
}
inline VARIANT Missing() { return Variant(VT_ERROR, [](VARIANT&) {}); }
inline VARIANT I4(LONG x) { return Variant(VT_I4, [x](VARIANT& v) { V_I4(&v) = x; }); }
inline VARIANT I2(short x) { return Variant(VT_I2, [x](VARIANT& v) { V_I2(&v) = x; }); }
inline VARIANT R8(double x) { return Variant(VT_R8, [x](VARIANT& v) { V_R8(&v) = x; }); }
inline VARIANT R4(float x) { return Variant(VT_R4, [x](VARIANT& v) { V_R4(&v) = x; }); }
inline VARIANT Bool(bool x) {
  return Variant(VT_BOOL, [x](VARIANT& v) { V_BOOL(&v) = x ? VARIANT_TRUE : VARIANT_FALSE; });
}

// Points of a sine wave, a curve that no single Bezier piece follows.
inline std::vector<double> Wave(int n) {
  std::vector<double> xy;
  for (int i = 0; i < n; ++i) {
    xy.push_back(i);
    xy.push_back(5 * std::sin(i * 0.4));
  }
  return xy;
}

// A closed loop of n vertices on the circle of radius 10 about the origin, the first repeated.
inline std::vector<double> Loop(int n) {
  std::vector<double> xy;
  for (int i = 0; i < n; ++i) {
    xy.push_back(10 * std::cos(2 * 3.14159265358979323846 * i / n));
    xy.push_back(10 * std::sin(2 * 3.14159265358979323846 * i / n));
  }
  xy.push_back(10);
  xy.push_back(0);
  return xy;
}

}  // namespace fit_inputs_h
}  // namespace vxtest
