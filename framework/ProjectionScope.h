// The calling thread's projection working values (half turn, angular tolerance, left
// longitude, near-pole switch) for the length of one operation. Every operation that sets them
// does so through a scope, which puts back what it found on every exit, so that no later call
// on the thread works with another coordinate system's values. Nested scopes restore in turn:
// an inner operation sees the values of its caller until it sets its own.
#pragma once

#include "framework/ThreadGlobals.h"

namespace KOVA {

class ProjectionValuesScope {
 public:
  ProjectionValuesScope()
      : m_globals(GetGlobals()),
        m_halfTurn(m_globals->gcsHalfTurn),
        m_tolerance(m_globals->gcsAngleTolerance),
        m_leftLongitude(m_globals->projectionLongitudeShift),
        m_nearPole(m_globals->projectionNearPole) {}
  ~ProjectionValuesScope() {
    m_globals->gcsHalfTurn = m_halfTurn;
    m_globals->gcsAngleTolerance = m_tolerance;
    m_globals->projectionLongitudeShift = m_leftLongitude;
    m_globals->projectionNearPole = m_nearPole;
  }
  ProjectionValuesScope(const ProjectionValuesScope&) = delete;
  ProjectionValuesScope& operator=(const ProjectionValuesScope&) = delete;

  // The two values of GetGCSParams: the units in half a turn and the angle under which two
  // longitudes count as equal.
  void SetGCSParams(double halfTurn, double tolerance) {
    m_globals->gcsHalfTurn = halfTurn;
    m_globals->gcsAngleTolerance = tolerance;
  }
  // The western edge of the longitude range the points are brought into; NaN for none.
  void SetLeftLongitude(double longitude) { m_globals->projectionLongitudeShift = longitude; }
  // Clamps latitudes at the poles while a geographic transformation runs near one.
  void SetNearPole(bool nearPole) { m_globals->projectionNearPole = nearPole; }

  double HalfTurn() const { return m_globals->gcsHalfTurn; }
  double Tolerance() const { return m_globals->gcsAngleTolerance; }
  double LeftLongitude() const { return m_globals->projectionLongitudeShift; }
  bool NearPole() const { return m_globals->projectionNearPole; }

 private:
  ThreadGlobals* m_globals;
  double m_halfTurn;
  double m_tolerance;
  double m_leftLongitude;
  bool m_nearPole;
};

}  // namespace KOVA
