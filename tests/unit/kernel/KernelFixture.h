// Shared fixture of the kernel tests: each test starts with no XY or Z tolerance in force and
// puts the thread's record back as it found it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "kernel/Vector.h"
#include "vexa/geometry.h"

namespace vxtest::kernel {
inline namespace kernel_fixture_h {

inline constexpr double kNone = __builtin_nan("");

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_globals = KOVA::GetGlobals();
    m_saved = m_globals->xyTolerance;
    m_savedSet = m_globals->xyToleranceSet;
    m_savedZ = m_globals->zTolerance;
    m_savedMask = m_globals->attributeToleranceMask;
    SetTolerance(kNone);
    SetZTolerance(kNone);
  }
  void TearDown() override {
    m_globals->xyTolerance = m_saved;
    m_globals->xyToleranceSet = m_savedSet;
    m_globals->zTolerance = m_savedZ;
    m_globals->attributeToleranceMask = m_savedMask;
  }
  // NaN: no tolerance in force. The flag follows the value, as the tolerance scopes keep it.
  void SetTolerance(double t) {
    m_globals->xyTolerance = std::isnan(t) ? KOVA::NumericConstants::TheNaN : t;
    m_globals->xyToleranceSet = !std::isnan(t);
  }
  // NaN: no Z tolerance in force (the Z bit of the mask clear).
  void SetZTolerance(double t) {
    constexpr ULONG zBit = kovaAttrZ;
    m_globals->zTolerance = std::isnan(t) ? 0 : t;
    m_globals->attributeToleranceMask =
        std::isnan(t) ? (m_globals->attributeToleranceMask & ~zBit) : (m_globals->attributeToleranceMask | zBit);
  }

  KOVA::ThreadGlobals* m_globals = nullptr;

 private:
  double m_saved = 0;
  bool m_savedSet = false;
  double m_savedZ = 0;
  ULONG m_savedMask = 0;
};

inline bool IsEmptyPoint(const WKSPoint& p) { return std::isnan(p.X) && std::isnan(p.Y); }

}  // namespace kernel_fixture_h
}  // namespace vxtest::kernel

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
