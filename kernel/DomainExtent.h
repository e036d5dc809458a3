// Domains for the precision grid of a spatial reference: an XY square for a data extent, and a
// Z or M range for a range of values, with the precision searched when none is given. Plain
// numbers in and out, so that the spatial references (below the geometries) and the geometry
// environment compute them alike; the callers read what the numbers come from (the extent's
// spatial reference, its horizon) through their own interfaces.
#pragma once

#include "obcore/wks.h"
#include "vexa/platform/windows.h"

namespace KOVA {

class DomainExtent {
 public:
  // Grid range of the Z and M construction without a spatial reference.
  static constexpr double c_zmLimit = 2147483647.0;
  static constexpr double c_defaultPrecision = 1000000.0;
  static constexpr double c_precisionFactor = 2.0;
  static constexpr double c_stopReducing = 3.0;
  static constexpr double c_stopOptimizing = 6.0 * 2.0;
  static constexpr double c_smallestPrecision = 0.00001;
  static constexpr double c_widening = 1.5;
  static constexpr double c_minimumExtentMeters = 50000.0;
  static constexpr double c_unknownThreshold = 10000000.0;
  static constexpr double c_unknownWidening = 1.1;

  // What ConstructDomainExtent needs to know of the extent's spatial reference.
  struct Reference {
    // The grid is 64-bit (only read for a positive precision; a missing reference is 32-bit).
    bool highPrecision = false;
    // Coordinate units per meter, and whether the reference is unknown (neither projected nor
    // geographic, or absent): then the units per meter are not used.
    double unitsPerMeter = 1.0;
    bool unknown = true;
    // The horizon of a projected coordinate system, null otherwise.
    const WKSEnvelope* projectedHorizon = nullptr;
  };

  // The XY domain, a square, proposed for the extent: with a positive precision, large enough
  // for the grid of that precision; otherwise the extent widened (at least 50 km in the
  // reference's units), clipped to a projected system's horizon.
  static WKSEnvelope ConstructDomainExtent(const WKSEnvelope& extent, double precision, const Reference& reference);

  // The Z or M domain for [min, max]: S_OK, or E_FAIL when the values do not fit the space of
  // the given precision or no precision of at least 0.00001 makes them fit (the bounds then
  // hold the last space tried).
  static HRESULT ConstructZMDomainExtent(double min, double max, double precision, double* domainMin,
                                         double* domainMax);
  // The Z or M domain for [min, max] under a grid of the given kind, the precision widened when
  // the values do not fit. VX_E_EXTENT_TOO_WIDE when the widened half width is below 1
  // (the bounds are written, usedPrecision is not); the caller records the error.
  static HRESULT ConstructZMDomainExtent2(bool highPrecision, double min, double max, double precision,
                                          double* domainMin, double* domainMax, double* usedPrecision);

  // The interval of width c_zmLimit / precision centred on the values (precision 0 counts as
  // the default).
  static void GetLinearSpaceExtent(double min, double max, double precision, double* lower, double* upper);
  // |d - c| / |b - a| when [c, d] holds [a, b]; 0 when it does not, and when all four are 0.
  static double GetEnlargementFactor(double a, double b, double c, double d);
  // Halves the precision from `precision` until the space holds the values more than three
  // times over; false when the precision drops below the smallest one.
  static bool ReducePrecision(double min, double max, double precision, double* found, double* lower,
                              double* upper);
  static bool StopReducingPrecision(double min, double max, double lower, double upper);
  // Doubles the precision while the space stays at least twelve times as wide as the values.
  static void OptimizePrecision(double min, double max, double precision, double* lower, double* upper);

 private:
  static bool StrictlyInside(double min, double max, double lower, double upper) {
    return min > lower && max < upper;
  }
};

}  // namespace KOVA
