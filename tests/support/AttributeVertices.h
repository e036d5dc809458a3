// Vertices with Z, M and ID for the attribute tests of polylines and polygons (unit and client
// tests alike: public headers only), and a comparison of value lists in which NaN, the empty
// value, equals NaN.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "vexa/geometry.h"

namespace vxtest {
inline namespace attribute_vertices_h {

inline const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Vertex {
  double x, y, z = kNaN, m = kNaN;
  int32_t id = 0;
};
using Part = std::vector<Vertex>;

// Vertices along the x axis at xs (at height y) carrying values of one attribute; missing
// values are empty.
inline Part AlongX(std::initializer_list<double> xs, std::initializer_list<double> values, LONG attribute,
                   double y = 0) {
  Part out;
  auto v = values.begin();
  for (double x : xs) {
    Vertex c{x, y};
    const double value = v == values.end() ? kNaN : *v++;
    if (attribute == kovaAttrZ) c.z = value;
    if (attribute == kovaAttrM) c.m = value;
    if (attribute == kovaAttrPointID) c.id = static_cast<int32_t>(value);
    out.push_back(c);
  }
  return out;
}

// Unit steps along the x axis from x0 with the Ms given.
inline Part Ms(std::initializer_list<double> ms, double x0 = 0) {
  Part out;
  double x = x0;
  for (double m : ms) out.push_back({x++, 0, kNaN, m});
  return out;
}

// NaN equals NaN; numbers within 1e-9.
inline ::testing::AssertionResult SameValues(const std::vector<double>& got, const std::vector<double>& want) {
  bool same = got.size() == want.size();
  for (size_t i = 0; same && i < got.size(); ++i)
    same = std::isnan(want[i]) ? std::isnan(got[i]) : std::fabs(got[i] - want[i]) <= 1e-9;
  if (same) return ::testing::AssertionSuccess();
  std::string text = "got";
  for (double d : got) text += " " + std::to_string(d);
  text += ", want";
  for (double d : want) text += " " + std::to_string(d);
  return ::testing::AssertionFailure() << text;
}

}  // namespace attribute_vertices_h
}  // namespace vxtest
