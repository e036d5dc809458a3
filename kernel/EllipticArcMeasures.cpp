#include <cfloat>
#include <cmath>
#include <utility>

#include "framework/NumericConstants.h"
#include "kernel/ArcImpl.h"
#include "kernel/EllipticArcImpl.h"
#include "kernel/GaussKronrod.h"
#include "kernel/Polynomial.h"

namespace KOVA {

using namespace WKS;
namespace F = EllipticArcFlags;

namespace {

constexpr double c_Pi = NumericConstants::Pi;
constexpr double c_TwoPi = c_Pi + c_Pi;

// The length element over a, sqrt(1 - k cos^2 V) with k = 1 - r^2.
struct Speed {
  double k;
  double operator()(double V) const {
    const double c = std::cos(V);
    return std::sqrt(1 - k * c * c);
  }
};

// The Gauss–Kronrod error bound per radian of sweep. The element lies in [r, 1], so this holds
// the length to far better than 1e-9 of itself, whatever tolerance is in force: the arc length
// is a measure, not a comparison.
constexpr double c_LengthBound = 1e-11;
constexpr double c_Quarter = 0.5 * c_Pi;

// The integral of |sin V|, the length element of a collapsed ellipse over a: its kinks at the
// vertices would hold a quadrature rule to a low order.
double AbsSinePrimitive(double V) {
  const double n = std::floor(V / c_Pi);
  return 2 * n + 1 - std::cos(V - n * c_Pi);
}

double QuarterIntegral(double k) {
  if (k == 1) return 1;
  if (k == 0) return c_Quarter;
  return GaussKronrod::Integrate(Speed{k}, 0, c_Quarter, c_LengthBound * c_Quarter);
}

// The integral of the length element over a from V0 to V1, signed. The element is smooth
// between the vertices (its minima at multiples of pi, maxima between), so the rule is applied
// between multiples of a quarter turn; whole quarters are all alike, the quarter (NaN: not yet
// known) is integrated once.
double LengthIntegral(double k, double V0, double V1, double quarter) {
  if (V0 == V1) return 0;
  if (k == 1) return AbsSinePrimitive(V1) - AbsSinePrimitive(V0);
  if (k == 0) return V1 - V0;
  double sign = 1;
  if (V1 < V0) {
    std::swap(V0, V1);
    sign = -1;
  }
  const Speed speed{k};
  const auto piece = [&](double lo, double hi) {
    return hi > lo ? GaussKronrod::Integrate(speed, lo, hi, c_LengthBound * (hi - lo)) : 0.0;
  };
  const double q0 = std::ceil(V0 / c_Quarter), q1 = std::floor(V1 / c_Quarter);
  // Not a number, or no knot between the ends.
  if (!(q0 <= q1)) return sign * piece(V0, V1);
  double sum = piece(V0, q0 * c_Quarter) + piece(q1 * c_Quarter, V1);
  if (q1 > q0) sum += (q1 - q0) * (std::isnan(quarter) ? QuarterIntegral(k) : quarter);
  return sign * sum;
}

// The k of the arc's length element; a line arc's element is |sin V|.
double ElementModulus(const EllipticArcImpl& arc) { return arc.IsLine() ? 1 : 1 - arc.m_axisRatio * arc.m_axisRatio; }

struct VAtDistanceContext {
  double startV;
  double k;
  double a;
  double quarter;  // the integral of the element over a quarter turn
};

}  // namespace

// ---- integrands ----

double EllipticArcImpl::s_LengthEvaluator(double V, void* k) { return Speed{*static_cast<const double*>(k)}(V); }

double EllipticArcImpl::s_VAtDistanceEvaluator(double dV, void* context, double* slope) {
  const auto& c = *static_cast<const VAtDistanceContext*>(context);
  if (slope) {
    const double s = c.a * Speed{c.k}(c.startV + dV);
    *slope = dV < 0 ? -s : s;
  }
  return c.a * std::fabs(LengthIntegral(c.k, c.startV, c.startV + dV, c.quarter));
}

// ---- angle conversions that measure ----

void EllipticArcImpl::GetPointAtAngle(double angle, WKSPoint& p) const {
  const double rho = Radius(true, angle, nullptr);
  p = {rho * std::cos(angle), rho * std::sin(angle)};
}

double EllipticArcImpl::GetTAtV(double V) const {
  UpdateAxesClassic();
  UpdateVs();
  const double L = Length(NumericConstants::TheNaN, NumericConstants::TheNaN, false);
  const double tol = Tolerance();
  if (std::fabs(std::sin(V) - std::sin(m_fromV)) * m_semiMinor <= tol &&
      std::fabs(std::cos(V) - std::cos(m_fromV)) * m_semiMajor <= tol)
    return 0;
  if (L <= tol || L == 0) return 0;
  V = s_FoldAngle(V);
  double sweep = V - m_fromV;
  if (sweep * m_centralV < 0) sweep += m_centralV < 0 ? -c_TwoPi : c_TwoPi;
  const double along = Length(m_fromV, sweep, true);
  return along / L;
}

// ---- length and parameters at a distance ----

double EllipticArcImpl::Length(double startV, double end, bool isSweep) const {
  UpdateAxesClassic();
  UpdateVs();
  const bool own = std::isnan(startV) && std::isnan(end);
  if (own && Has(F::LengthCached)) return m_length;
  if (std::isnan(startV)) startV = m_fromV;
  if (std::isnan(end)) end = isSweep ? m_centralV : m_fromV + m_centralV;
  if (!own) {
    startV = s_FoldAngle(startV);
    if (!isSweep) {
      end = s_FoldAngle(end);
      if (end == startV)
        end += c_TwoPi;  // a whole turn
      else if ((end > startV) != IsCCW())
        end += IsCCW() ? c_TwoPi : -c_TwoPi;
    }
  }
  const double upper = isSweep ? startV + end : end;
  const double a = m_semiMajor;
  const double length =
      a > 0 ? std::fabs(LengthIntegral(ElementModulus(*this), startV, upper, NumericConstants::TheNaN)) * a : 0;
  if (own) {
    m_length = length;
    m_flags |= F::LengthCached;
  }
  return length;
}

double EllipticArcImpl::GetVAtDistance(double startV, double distance, bool asRatio) const {
  const bool mirrored = distance < 0;
  if (mirrored) {
    // The ellipse is symmetric about its major axis: walking back from V is walking forward
    // from -V, mirrored.
    startV = -startV;
    distance = -distance;
  }
  startV = s_FoldAngle(startV);
  auto answer = [mirrored](double V) { return s_FoldAngle(mirrored ? -V : V); };
  if (IsPoint()) {
    // A point has no length to walk: its shape at a size of 10 decides the parameter.
    EllipticArcImpl copy(*this);
    if (!copy.PutAxes(10, m_axisRatio) || copy.IsPoint()) return answer(startV);
    return answer(copy.GetVAtDistance(startV, distance, true));
  }
  UpdateAxesClassic();
  if (asRatio) distance *= Length(NumericConstants::TheNaN, NumericConstants::TheNaN, false);
  if (!(distance > 0)) return answer(startV);
  const double a = m_semiMajor, b = m_semiMinor;
  const double sign = IsCCW() ? 1.0 : -1.0;
  // Whole turns first: the bracket below holds less than one. The perimeter is at least 4a.
  double turns = 0;
  if (distance >= 4 * a) {
    const double perimeter = Length(startV, c_TwoPi, true);
    if (perimeter > 0 && distance >= perimeter) {
      const double n = std::floor(distance / perimeter);
      distance -= n * perimeter;
      turns = n * c_TwoPi;
    }
  }
  // The length element lies between b and a, so the sweep lies between distance / a and
  // distance / b.
  double lo = distance / a;
  double hi = distance >= c_TwoPi * b ? c_TwoPi : distance / b;
  if (lo > hi) lo = hi;
  const double k = ElementModulus(*this);
  VAtDistanceContext context{startV, k, a, QuarterIntegral(k)};
  // Newton from the sweep at the mean speed, held to the length's own accuracy (a measure,
  // whatever tolerance is in force), but not below the rounding of the sum.
  double start = sign * std::fmin(std::fmax(distance * c_Quarter / (a * context.quarter), lo), hi);
  const double residual = std::fmax(1e-12 * distance, 32 * DBL_EPSILON * a);
  const double dV = RootFinders::FindRealRoot(sign * lo, sign * hi, distance, &s_VAtDistanceEvaluator, residual, 50,
                                              &start, &context, nullptr);
  return answer(startV + dV + sign * turns);
}

// ---- points, tangents and curvature along the arc ----

WKSPoint EllipticArcImpl::TravelDerivative(double V) const {
  const WKSPoint d{-m_semiMajor * std::sin(V), m_semiMinor * std::cos(V)};
  return IsCCW() ? d : WKSPoint{-d.X, -d.Y};
}

double EllipticArcImpl::QueryPointStd(ULONG extension, double distance, bool asRatio, WKSPoint& point,
                                      int* onTangent) const {
  UpdateVs();
  UpdateEllipseEnd(false);
  UpdateAxesClassic();
  if (onTangent) *onTangent = 0;
  const double L = Length(NumericConstants::TheNaN, NumericConstants::TheNaN, false);
  const double d = asRatio ? distance * L : distance;
  const double toV = m_fromV + m_centralV;
  const bool before = d<0, beyond = d> L;
  const ULONG bits = before ? (extension & 3) : (beyond ? (extension & 12) : 0);
  if (!before && !beyond) {
    // The ends answer bit for bit.
    if (d == 0) {
      point = m_stdFrom;
      return m_fromV;
    }
    if (d == L) {
      point = m_stdTo;
      return toV;
    }
  }
  if ((!before && !beyond) || (bits & 10)) {
    const double V = GetVAtDistance(m_fromV, d, false);
    GetPointAtV(V, point);
    return V;
  }
  if (bits & 5) {
    const WKSPoint& base = beyond ? m_stdTo : m_stdFrom;
    const double run = beyond ? d - L : d;
    point = Add(base, Scale(TravelDerivative(beyond ? toV : m_fromV), run));
    if (onTangent) *onTangent = beyond ? 2 : 1;
    return asRatio ? distance : d / L;
  }
  point = beyond ? m_stdTo : m_stdFrom;
  return beyond ? toV : m_fromV;
}

double EllipticArcImpl::QueryPoint(bool inStandard, ULONG extension, double distance, bool asRatio,
                                   WKSPoint& point) const {
  const double V = QueryPointStd(extension, distance, asRatio, point, nullptr);
  if (!inStandard) TransformFromEllipseStd(point);
  return V;
}

double EllipticArcImpl::QueryTangent(bool inStandard, ULONG extension, double distance, bool asRatio, WKSPoint& point,
                                     WKSPoint& direction) const {
  int onTangent = 0;
  const double value = QueryPointStd(extension, distance, asRatio, point, &onTangent);
  // On a tangent ray the direction is the ray's, the one of its end.
  const double V = onTangent == 0 ? value : (onTangent == 2 ? m_fromV + m_centralV : m_fromV);
  direction = Unit(TravelDerivative(V), 2);
  if (!inStandard) {
    TransformFromEllipseStd(point);
    UpdateTrig();
    direction = {direction.X * m_cosRotation - direction.Y * m_sinRotation,
                 direction.X * m_sinRotation + direction.Y * m_cosRotation};
  }
  return value;
}

double EllipticArcImpl::QueryCurvature(double distance, bool asRatio, WKSPoint& point, WKSPoint& normal) const {
  UpdateVs();
  UpdateAxesClassic();
  WKSPoint tangent;
  const double V = QueryTangent(false, 10, distance, asRatio, point, tangent);
  normal = {-tangent.Y, tangent.X};
  const double a = m_semiMajor, b = m_semiMinor;
  if (IsPoint()) return DBL_MAX;
  if (IsLine()) {
    const double tol = Tolerance();
    const double q = std::fmod(V, c_Pi);
    const bool turning = q == 0 || std::fabs(q) * a <= tol || std::fabs(q - c_Pi) * a <= tol;
    return turning ? DBL_MAX : 0;
  }
  const double s = std::sin(V);
  const double kappa = a * b / std::pow(m_semiMinorSquared + (m_semiMajorSquared - m_semiMinorSquared) * s * s, 1.5);
  return IsCCW() ? kappa : -kappa;
}

// ---- area and centroid ----

double EllipticArcImpl::Area(const double* fromV, const double* centralV) const {
  if (IsLine() || IsPoint()) return 0;
  const bool own = !fromV && !centralV;
  if (own && Has(F::AreaCached)) return m_area;
  UpdateVs();
  UpdateAxesClassic();
  if (IsLine()) return 0;
  const double c = centralV ? *centralV : m_centralV;
  // The region between a piece of the ellipse and its chord is the affine image of a circular
  // segment of the same parametric sweep: ab / 2 (s - sin s), for any start.
  const double s = std::fmin(std::fabs(c), c_TwoPi);
  const double excess = s <= c_Pi ? ArcImpl::SegmentAngleExcess(s) : s - std::sin(s);
  const double magnitude = 0.5 * m_semiMajor * m_semiMinor * excess;
  const double area = c > 0 ? -magnitude : magnitude;
  if (own) {
    m_area = area;
    m_flags |= F::AreaCached;
  }
  return area;
}

void EllipticArcImpl::QueryCentroid(bool inStandard, WKSPoint& centroid, double& area) const {
  UpdateEllipseEnd(false);
  UpdateAxesClassic();
  UpdateVs();
  area = Area(nullptr, nullptr);
  if (area == 0) {
    centroid = inStandard ? m_stdFrom : m_from;
    return;
  }
  if (IsClosed()) {
    centroid = inStandard ? WKSPoint{0, 0} : m_center;
    return;
  }
  // The centroid of the circular segment of the same sweep, mapped by (a, b): on the unit
  // circle it lies on the bisector at 4 sin^3(s/2) / (3 (s - sin s)) from the center.
  const double s = std::fabs(m_centralV);
  double reach;
  if (s <= c_Pi) {
    reach = std::cos(0.5 * s) + ArcImpl::SegmentCentroidHeight(s);
  } else {
    const double h = std::sin(0.5 * s);
    reach = 4 * h * h * h / (3 * (s - std::sin(s)));
  }
  const double mid = m_fromV + 0.5 * m_centralV;
  centroid = {m_semiMajor * reach * std::cos(mid), m_semiMinor * reach * std::sin(mid)};
  if (!inStandard) TransformFromEllipseStd(centroid);
}

// ---- radii ----

double EllipticArcImpl::Radius(double V, WKSPoint* point) const {
  if (point) {
    GetPointAtV(V, *point);
    return Norm(*point, 2);
  }
  UpdateAxesClassic();
  const double c = std::cos(V);
  return std::sqrt(c * c * (m_semiMajorSquared - m_semiMinorSquared) + m_semiMinorSquared);
}

double EllipticArcImpl::Radius(bool inStandard, double angle, WKSPoint* point) const {
  if (IsPoint()) {
    if (point) {
      *point = {0, 0};
      if (!inStandard) TransformFromEllipseStd(*point);
    }
    return 0;
  }
  if (!inStandard) {
    NormalizeRotation();
    angle -= m_rotation;
  }
  UpdateAxesClassic();
  const double a = m_semiMajor, b = m_semiMinor;
  double rho;
  if (IsLine() || b == 0) {
    // The collapsed ellipse is met only along its axis.
    const double tol = Tolerance();
    const double q = std::fabs(std::fmod(angle, c_Pi));
    rho = q == 0 || q * a <= tol || (c_Pi - q) * a <= tol ? a : 0;
  } else {
    const double s = std::sin(angle), c = std::cos(angle);
    rho = a * b / std::sqrt(m_semiMajorSquared * s * s + m_semiMinorSquared * c * c);
  }
  if (point) {
    *point = {rho * std::cos(angle), rho * std::sin(angle)};
    if (!inStandard) TransformFromEllipseStd(*point);
  }
  return rho;
}

double EllipticArcImpl::Radius(const WKSPoint* direction, WKSPoint* point) const {
  const double n = Norm(*direction, 0);
  if (n == 0 || n <= Tolerance() || std::isnan(n)) {
    if (point) SetEmpty(*point);
    return NumericConstants::TheNaN;
  }
  UpdateAxesClassic();
  const double x = direction->X, y = direction->Y;
  const double a2 = m_semiMajorSquared, b2 = m_semiMinorSquared;
  const double length = Norm(*direction, 2);
  // A direction on the ellipse to first order is its own point.
  if (std::fabs(y * y * a2 + x * x * b2 - a2 * b2) <= 2 * Tolerance() * (std::fabs(x) * b2 + std::fabs(y) * a2)) {
    if (point) *point = *direction;
    return length;
  }
  // The ray's scale factor to the ellipse: 1 / sqrt(x^2 / a^2 + y^2 / b^2).
  const double a = m_semiMajor, b = m_semiMinor;
  double t;
  if (b == 0)
    t = y == 0 ? a / std::fabs(x) : 0;
  else
    t = a * b / std::sqrt(b2 * x * x + a2 * y * y);
  if (point) *point = Mul(t, *direction);
  return t * length;
}

// ---- dense approximation ----

namespace {
// Every this many points the dense approximation's rotation takes cosine and sine afresh.
constexpr ULONG c_DenseSeedEvery = 8;
}  // namespace

ULONG EllipticArcImpl::GenerateDenseApproximation(bool inStandard, double startV, double sweepV, double weedTolerance,
                                                  bool endsGiven, ULONG count, WKSPoint* points, double* vs) const {
  if (count == 0 || !points) return 0;
  UpdateAxesClassic();
  UpdateVs();
  auto place = [&](double V, WKSPoint& p) {
    p = {m_semiMajor * std::cos(V), m_semiMinor * std::sin(V)};
    if (!inStandard) TransformFromEllipseStd(p);
  };
  if (!endsGiven) {
    place(startV, points[0]);
    if (count > 1) place(startV + sweepV, points[count - 1]);
  }
  if (count < 2) {
    if (vs) vs[0] = 0;
    return count;
  }
  if (vs) {
    vs[0] = 0;
    vs[count - 1] = sweepV;
  }
  // The ends alone leave the rotation's cache as it was: the cache bits travel in the record.
  if (count == 2) return count;
  // The interior turns (cos V, sin V) on by the step; the library functions seed it afresh every
  // few points, so the recurrence's rounding stays at a few ulps however many points there are.
  // The frame change is the cached rotation and the shift (the ends' shortcut cannot apply).
  const double step = sweepV / (count - 1);
  const double cosStep = std::cos(step), sinStep = std::sin(step);
  if (!inStandard) UpdateTrig();
  const double a = m_semiMajor, b = m_semiMinor;
  const double rc = inStandard ? 1 : m_cosRotation, rs = inStandard ? 0 : m_sinRotation;
  const WKSPoint shift = inStandard ? WKSPoint{0, 0} : m_center;
  double c = 1, s = 0;
  for (ULONG i = 1; i + 1 < count; ++i) {
    const double offset = i * step;
    if (i % c_DenseSeedEvery == 1) {
      c = std::cos(startV + offset);
      s = std::sin(startV + offset);
    } else {
      const double next = c * cosStep - s * sinStep;
      s = s * cosStep + c * sinStep;
      c = next;
    }
    const double x = a * c, y = b * s;
    points[i] = {x * rc - y * rs + shift.X, y * rc + x * rs + shift.Y};
    if (vs) vs[i] = offset;
  }
  if (weedTolerance == 0) return count;
  ULONG remaining = count;
  WeedDenseApproximation(weedTolerance, count, remaining, points);
  return remaining;
}

void EllipticArcImpl::WeedDenseApproximation(double tolerance, ULONG count, ULONG& remaining, WKSPoint* points) {
  while (count >= 3) {
    const ULONG m = count / 2;
    const WKSPoint& first = points[0];
    const WKSPoint& last = points[count - 1];
    auto near = [&](const WKSPoint& p) {
      return Vector2D::Distance(p, first, last, 10, MetricEuclidean, nullptr) <= tolerance;
    };
    if (near(points[m]) && (count % 2 == 1 || near(points[m - 1]))) {
      for (ULONG i = 1; i + 1 < count; ++i) SetEmpty(points[i]);
      remaining -= count - 2;
      return;
    }
    WeedDenseApproximation(tolerance, m + 1, remaining, points);
    points += m;
    count -= m;
  }
}

}  // namespace KOVA
