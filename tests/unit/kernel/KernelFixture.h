// Shared fixture of the kernel tests: each test starts with no XY tolerance in force and puts
// the thread's record back as it found it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "kernel/Vector.h"

namespace kernel_test {

inline constexpr double kNone = __builtin_nan("");

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_globals = GetGlobals();
    m_saved = m_globals->xyTolerance;
    m_savedSet = m_globals->xyToleranceSet;
    SetTolerance(kNone);
  }
  void TearDown() override {
    m_globals->xyTolerance = m_saved;
    m_globals->xyToleranceSet = m_savedSet;
  }
  // NaN: no tolerance in force. The flag follows the value, as the tolerance scopes keep it.
  void SetTolerance(double t) {
    m_globals->xyTolerance = std::isnan(t) ? NumericConstants::TheNaN : t;
    m_globals->xyToleranceSet = !std::isnan(t);
  }

  ThreadGlobals* m_globals = nullptr;

 private:
  double m_saved = 0;
  bool m_savedSet = false;
};

inline bool IsEmptyPoint(const WKSPoint& p) { return std::isnan(p.X) && std::isnan(p.Y); }

}  // namespace kernel_test

#define EXPECT_POINT_NEAR(actual, ex, ey, tol)   \
  do {                                           \
    const WKSPoint point_ = (actual);            \
    EXPECT_NEAR(point_.X, (ex), (tol)) << "X";   \
    EXPECT_NEAR(point_.Y, (ey), (tol)) << "Y";   \
  } while (0)

#define EXPECT_POINT_EQ(actual, ex, ey)          \
  do {                                           \
    const WKSPoint point_ = (actual);            \
    EXPECT_EQ(point_.X, (ex)) << "X";            \
    EXPECT_EQ(point_.Y, (ey)) << "Y";            \
  } while (0)
