// What the multipoint's unit tests share: a multipoint held for one test and its coordinates.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "geometry/core/Multipoint.h"

namespace vxtest::core {
inline namespace multipoint_testing_h {

struct Mp {
  KOVA::Multipoint* p = new KOVA::Multipoint(static_cast<IUnknown*>(nullptr));
  Mp() = default;
  Mp(const Mp&) = delete;
  Mp& operator=(const Mp&) = delete;
  ~Mp() { p->Release(); }
  KOVA::Multipoint* operator->() const { return p; }
};

inline std::vector<WKSPoint> Coords(KOVA::Multipoint* mp) {
  LONG n = 0;
  mp->get_PointCount(&n);
  std::vector<WKSPoint> out(static_cast<size_t>(n));
  if (n) {
    EXPECT_EQ(mp->QueryWKSPoints(0, n, out.data()), S_OK);
  }
  return out;
}

}  // namespace multipoint_testing_h
}  // namespace vxtest::core
