// What the projection tests of the edit representation share: sentinel projection working
// values on the thread, checked after each operation, and systems by EPSG code from the
// thread's spatial-reference environment.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "vexa/coordsys.h"
#include "vexa/srfactory.h"

namespace vxtest::polycurves {
inline namespace projection_values_fixture_h {

// Sentinel projection values on the thread; Expect checks that an operation put them back.
class ThreadValues {
 public:
  ThreadValues(double halfTurn, double tolerance, double left, bool nearPole) : m_g(KOVA::GetGlobals()) {
    m_saved[0] = m_g->gcsHalfTurn;
    m_saved[1] = m_g->gcsAngleTolerance;
    m_saved[2] = m_g->projectionLongitudeShift;
    m_savedNearPole = m_g->projectionNearPole;
    m_g->gcsHalfTurn = m_set[0] = halfTurn;
    m_g->gcsAngleTolerance = m_set[1] = tolerance;
    m_g->projectionLongitudeShift = m_set[2] = left;
    m_g->projectionNearPole = m_setNearPole = nearPole;
  }
  ~ThreadValues() {
    m_g->gcsHalfTurn = m_saved[0];
    m_g->gcsAngleTolerance = m_saved[1];
    m_g->projectionLongitudeShift = m_saved[2];
    m_g->projectionNearPole = m_savedNearPole;
  }
  ThreadValues(const ThreadValues&) = delete;
  ThreadValues& operator=(const ThreadValues&) = delete;
  void Expect() const {
    EXPECT_EQ(m_g->gcsHalfTurn, m_set[0]);
    EXPECT_EQ(m_g->gcsAngleTolerance, m_set[1]);
    if (std::isnan(m_set[2]))
      EXPECT_TRUE(std::isnan(m_g->projectionLongitudeShift));
    else
      EXPECT_EQ(m_g->projectionLongitudeShift, m_set[2]);
    EXPECT_EQ(m_g->projectionNearPole, m_setNearPole);
  }

 private:
  KOVA::ThreadGlobals* m_g;
  double m_saved[3], m_set[3];
  bool m_savedNearPole, m_setNearPole;
};

inline KOVA::ComPtr<ISpatialReference> Gcs(LONG code) {
  KOVA::ComPtr<IGeographicCoordinateSystem> made;
  EXPECT_EQ(KOVA::GetGlobals()->spatialReferenceFactory->CreateGeographicCoordinateSystem(code, made.Address()), S_OK);
  KOVA::ComPtr<ISpatialReference> sr;
  if (made) sr.QueryFrom(made.Get());
  return sr;
}

inline KOVA::ComPtr<ISpatialReference> Pcs(LONG code) {
  KOVA::ComPtr<IProjectedCoordinateSystem> made;
  EXPECT_EQ(KOVA::GetGlobals()->spatialReferenceFactory->CreateProjectedCoordinateSystem(code, made.Address()), S_OK);
  KOVA::ComPtr<ISpatialReference> sr;
  if (made) sr.QueryFrom(made.Get());
  return sr;
}

}  // namespace projection_values_fixture_h
}  // namespace vxtest::polycurves
