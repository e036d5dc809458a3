/*
 * Computes coordinate ranges that hold given data on a grid of limited size: a square for XY and
 * an interval for Z or M. The XY path sizes the square by the grid when a precision is given, else
 * by widening the data. For Z and M, one construction tries a space, halves the precision if the
 * default one doesn't fit, then doubles it again while ample room remains; the other derives a
 * fitting precision in one step. All results depend on the arguments alone.
 */
#include "kernel/DomainExtent.h"

#include <algorithm>
#include <cmath>

#include "kernel/Vector.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

// The square of side d centred on c.
WKSEnvelope Square(const WKSPoint& c, double d) { return {c.X - d / 2, c.Y - d / 2, c.X + d / 2, c.Y + d / 2}; }

WKSPoint Centre(const WKSEnvelope& e) { return {(e.XMin + e.XMax) / 2, (e.YMin + e.YMax) / 2}; }

double LargerSide(const WKSEnvelope& e) { return std::max(e.XMax - e.XMin, e.YMax - e.YMin); }

}  // namespace

WKSEnvelope DomainExtent::ConstructDomainExtent(const WKSEnvelope& extent, double precision,
                                                const Reference& reference) {
  WKSPoint centre = Centre(extent);
  double d = LargerSide(extent);
  // Data wider than the grid keeps its own size, so the square covers the extent even where the
  // precision can't. Zero, negative and NaN precisions take the widening path.
  if (precision > 0) {
    const double limit = reference.highPrecision ? c_SULimit64 : c_SULimit;
    d = std::max(d, limit / precision);
    return Square(centre, d);
  }
  // Gives a point or a tiny extent a usable side: with one unit per meter a single point ends,
  // without a horizon, at 50000 * 1.5 = 75000.
  const double least = reference.unknown ? 1.0 : c_minimumExtentMeters * reference.unitsPerMeter;
  if (least > d) d = least;
  if (reference.projectedHorizon && !reference.unknown) {
    // The widened square, kept inside the horizon but never narrower than the data.
    WKSEnvelope work = Square(centre, d * c_widening);
    const WKSEnvelope& h = *reference.projectedHorizon;
    work = {std::max(work.XMin, h.XMin), std::max(work.YMin, h.YMin), std::min(work.XMax, h.XMax),
            std::min(work.YMax, h.YMax)};
    // A square wholly off the horizon clips to an inverted box, which the data's own extent
    // replaces.
    if (work.XMin > work.XMax || work.YMin > work.YMax) work = extent;
    work = {std::min(work.XMin, extent.XMin), std::min(work.YMin, extent.YMin), std::max(work.XMax, extent.XMax),
            std::max(work.YMax, extent.YMax)};
    // Squaring on the larger side can reach past the horizon again: a clipped box of 100 by 60
    // becomes 100 by 100.
    return Square(Centre(work), LargerSide(work));
  }
  // An unknown extent of 20000000 grows to 22000000, not 30000000.
  d *= (reference.unknown && d > c_unknownThreshold) ? c_unknownWidening : c_widening;
  return Square(centre, d);
}

void DomainExtent::GetLinearSpaceExtent(double min, double max, double precision, double* lower, double* upper) {
  if (precision == 0) precision = c_defaultPrecision;
  // The default precision gives a width of about 2147.48, so values 0 to 100 get roughly -1023.74
  // to 1123.74.
  const double half = c_zmLimit / precision / 2;
  const double centre = (min + max) / 2;
  *lower = centre - half;
  *upper = centre + half;
}

double DomainExtent::GetEnlargementFactor(double a, double b, double c, double d) {
  if (a == 0 && b == 0 && c == 0 && d == 0) return 0;
  // Written as a negated test so that NaN bounds also answer 0.
  if (!(c <= a && b <= d)) return 0;
  return std::fabs(d - c) / std::fabs(b - a);
}

bool DomainExtent::StopReducingPrecision(double min, double max, double lower, double upper) {
  return GetEnlargementFactor(min, max, lower, upper) > c_stopReducing;
}

bool DomainExtent::ReducePrecision(double min, double max, double precision, double* found, double* lower,
                                   double* upper) {
  // The given precision itself isn't tried again. For values 0 to 5000 and a start of 1000000,
  // 500000 is too narrow, 250000 holds them only 1.7 times over, and 125000 is taken at 3.4 times.
  double q = precision / c_precisionFactor;
  for (;;) {
    GetLinearSpaceExtent(min, max, q, lower, upper);
    if (StrictlyInside(min, max, *lower, *upper) && StopReducingPrecision(min, max, *lower, *upper)) {
      *found = q;
      return true;
    }
    q /= c_precisionFactor;
    if (!(q >= c_smallestPrecision)) return false;
  }
}

void DomainExtent::OptimizePrecision(double min, double max, double precision, double* lower, double* upper) {
  // Equal values have no width to compare with, so the factor could not stop the doubling; the
  // caller's bounds stand.
  if ((min == 0 && max == 0) || min == max) return;
  // The first round repeats the starting precision, so lower and upper must already hold a good
  // space in case it ends at once. For values 0 to 10 from 1000000, doubling stops after 16000000,
  // at a width of about 134.2.
  for (double q = precision; std::isfinite(q) && q > 0; q *= c_precisionFactor) {
    double lo, hi;
    GetLinearSpaceExtent(min, max, q, &lo, &hi);
    // A space whose grid would need more steps than the range holds is no domain. In exact
    // arithmetic the product is the range itself; the rounding of the bounds does not count,
    // so the search is the same on every platform.
    if ((hi - lo) * q > c_zmLimit * (1 + 1e-9)) break;
    // Values outside (NaN or infinite ones) never make a domain: the last one stands.
    if (!StrictlyInside(min, max, lo, hi)) break;
    if (GetEnlargementFactor(min, max, lo, hi) < c_stopOptimizing) break;
    *lower = lo;
    *upper = hi;
  }
}

HRESULT DomainExtent::ConstructZMDomainExtent(double min, double max, double precision, double* domainMin,
                                              double* domainMax) {
  if (!domainMin || !domainMax) return E_POINTER;
  const double p = precision == 0 ? c_defaultPrecision : precision;
  *domainMin = 0;
  *domainMax = 0;
  GetLinearSpaceExtent(min, max, p, domainMin, domainMax);
  // Fitting is enough here, however tight. Even a precision given by the caller is then only a
  // starting point, since the space may be narrowed further.
  if (StrictlyInside(min, max, *domainMin, *domainMax)) {
    OptimizePrecision(min, max, p, domainMin, domainMax);
    return S_OK;
  }
  // Only a precision of 0 permits the search for a coarser one; a given precision is never
  // lowered.
  if (precision != 0) return E_FAIL;
  double found = 0;
  if (!ReducePrecision(min, max, c_defaultPrecision, &found, domainMin, domainMax)) return E_FAIL;
  OptimizePrecision(min, max, found, domainMin, domainMax);
  return S_OK;
}

HRESULT DomainExtent::ConstructZMDomainExtent2(bool highPrecision, double min, double max, double precision,
                                               double* domainMin, double* domainMax, double* usedPrecision) {
  if (!domainMin || !domainMax) return E_POINTER;
  const double centre = (min + max) / 2;
  const double limit = highPrecision ? c_SULimit64 : c_SULimit;
  // A precision below 1, fractions included, is replaced by 10000 or 1000.
  if (precision < 1) precision = highPrecision ? 1 / 0.0001 : 1 / 0.001;
  double half = limit / precision / 2;
  *domainMin = centre - half;
  *domainMax = centre + half;
  // Values exactly on a bound count as fitting, unlike in StrictlyInside.
  if (*domainMin > min || max > *domainMax) {
    // Chosen so that the width becomes 1.5 times the range: values 0 to 1000 get -250 to 1250,
    // whatever the limit.
    precision = limit / (c_widening * (max - min));
    half = limit / precision / 2;
    *domainMin = centre - half;
    *domainMax = centre + half;
    if (half < 1) return VX_E_EXTENT_TOO_WIDE;
  }
  if (usedPrecision) *usedPrecision = precision;
  return S_OK;
}

}  // namespace KOVA
