// The area a drawing buffer's trapezoid list covers: word 14, the count, four device points a
// trapezoid, the end word 13. Rectangles and trapezoids run round in opposite senses, so each
// piece counts by its magnitude. -1 for a buffer of any other form.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace vxtest {
inline namespace trapezoid_list_h {

inline double TrapezoidListArea(const std::vector<int32_t>& words) {
  if (words.size() < 3 || words[0] != 14 || words[1] < 0 || words.size() != 3 + 8 * static_cast<size_t>(words[1]) ||
      words.back() != 13)
    return -1;
  double area = 0;
  for (int32_t t = 0; t < words[1]; ++t) {
    const int32_t* p = words.data() + 2 + 8 * t;
    double twice = 0;
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      twice += static_cast<double>(p[2 * i]) * p[2 * j + 1] - static_cast<double>(p[2 * j]) * p[2 * i + 1];
    }
    area += std::fabs(twice) / 2;
  }
  return area;
}

}  // namespace trapezoid_list_h
}  // namespace vxtest
