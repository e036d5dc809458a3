// The longitude window a datum transformation keeps its points in, shared by the single
// transformation and the chain: the thread's left-longitude working value for one call, the
// re-centring of transformed longitudes on the window's centre, and side keeping (a point stays
// on the side of the centre it came from unless it ends close to it).
#pragma once

#include <cmath>
#include <cstddef>

#include "framework/BitSet.h"
#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "vexa/coordsys.h"

namespace KOVA {

// Points this close to the window's centre (a share of a half turn: 10 degrees) are never moved
// to the other side.
inline constexpr double c_sideToleranceFactor = 0.05555555555555555;

// Sets the thread's left-longitude working value for one call when none is in force, and puts
// NaN back at the end: a later call on the thread must not inherit this call's window.
class LongitudeWindowScope {
 public:
  explicit LongitudeWindowScope(ThreadGlobals* globals) : m_globals(globals) {}
  ~LongitudeWindowScope() {
    if (m_set) m_globals->projectionLongitudeShift = NumericConstants::TheNaN;
  }
  LongitudeWindowScope(const LongitudeWindowScope&) = delete;
  LongitudeWindowScope& operator=(const LongitudeWindowScope&) = delete;

  // The window's left longitude: the one in force, else the source system's (NaN when it has none).
  double Left(IGeographicCoordinateSystem2* source) {
    if (std::isnan(m_globals->projectionLongitudeShift)) {
      double left = NumericConstants::TheNaN;
      if (FAILED(source->get_LeftLongitude(VARIANT_FALSE, &left))) left = NumericConstants::TheNaN;
      if (std::isnan(left)) return left;
      m_globals->projectionLongitudeShift = left;
      m_set = true;
    }
    return m_globals->projectionLongitudeShift;
  }

 private:
  ThreadGlobals* m_globals;
  bool m_set = false;
};

// The window's centre in target units: the source centre c (source half turn s) in degrees,
// shifted by the prime-meridian delta d (degrees), in units of the target half turn h.
inline double vxWindowCentre(double c, double s, double d, double h) { return (c * 180.0 / s + d) * h / 180.0; }

// Marks the points (longitude, latitude pairs) whose longitude is above the centre c.
inline void vxMarkEast(const double* xy, size_t count, double c, KOVA::BitSet& east) {
  for (size_t i = 0; i < count; ++i)
    if (xy[2 * i] > c) east.Set(i);
}

// Brings longitudes more than a half turn h away from the centre e back by a full turn, when the
// centre lies further than b (the target's small angle) from zero; a NaN centre does nothing.
inline void vxRecentreLongitudes(double* xy, size_t count, double e, double h, double b) {
  if (!(std::fabs(e) > b)) return;
  for (size_t i = 0; i < count; ++i) {
    double& x = xy[2 * i];
    if (e >= 0) {
      if (x < e - h) x += 2 * h;
    } else if (x > e + h) {
      x -= 2 * h;
    }
  }
}

// Puts each point back on the side of the centre e it was marked on before the transformation,
// unless it ends within a share of the half turn h of the centre.
inline void vxKeepSides(double* xy, size_t count, double e, double h, const KOVA::BitSet& east) {
  const double tolerance = h * c_sideToleranceFactor;
  for (size_t i = 0; i < count; ++i) {
    double& x = xy[2 * i];
    const double d = x - e;
    if (std::fabs(d) > tolerance && (d > 0) != east.Test(i)) x -= std::copysign(2 * h, d);
  }
}

}  // namespace KOVA
