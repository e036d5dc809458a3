// Extent, length, area, the angular membership tests and the arc parameter. Each query first
// refreshes the cached angles and radius; f is the from angle, c the signed central angle.
#include <cfloat>
#include <cmath>

#include "framework/NumericConstants.h"
#include "kernel/ArcImpl.h"
#include "kernel/Conic.h"
#include "kernel/KernelToleranceScope.h"

namespace KOVA {

using namespace WKS;

namespace {

// Below this angle theta - sin(theta) would lose up to 1e-16 / theta^2 of its value to
// cancellation; the series through theta^15 (its next term below 1e-18 of the sum up to here)
// keeps every digit.
constexpr double c_SeriesAngle = 0.5;


// A missing XY tolerance counts as 0: only exact equality is within it.
double ToleranceOrZero() { return Vector2D::ToleranceInForce(0); }

}  // namespace

double ArcImpl::SegmentAngleExcess(double theta) {
  if (theta < c_SeriesAngle) {
    // theta^3 (1/3! - theta^2/5! + theta^4/7! - ...), by Horner from the last term.
    static constexpr double k[] = {1.0 / 6,           -1.0 / 120,           1.0 / 5040,           -1.0 / 362880,
                                   1.0 / 39916800,    -1.0 / 6227020800.0,  1.0 / 1307674368000.0};
    const double t2 = theta * theta;
    double sum = k[6];
    for (int i = 5; i >= 0; --i) sum = sum * t2 + k[i];
    return theta * t2 * sum;
  }
  return theta - std::sin(theta);
}

double ArcImpl::SegmentCentroidHeight(double theta) {
  if (theta < c_SeriesAngle) {
    // Through theta^20: the next term is below 1e-24 of the value here.
    static constexpr double k[] = {1.0 / 20,
                                   -13.0 / 16800,
                                   29.0 / 4032000,
                                   -719.0 / 12418560000.0,
                                   -120019.0 / 232475443200000.0,
                                   -1627693.0 / 195279372288000000.0,
                                   -930943.0 / 20429226639360000000.0,
                                   42489011893.0 / 46625215374478540800000000.0,
                                   4420215962797.0 / 134280620278498197504000000000.0,
                                   6294453727199447.0 / 11241973529715869095034880000000000.0};
    const double t2 = theta * theta;
    double sum = k[9];
    for (int i = 8; i >= 0; --i) sum = sum * t2 + k[i];
    return t2 * sum;
  }
  const double s = std::sin(theta / 2);
  return 4.0 / 3 * s * s * s / SegmentAngleExcess(theta) - std::cos(theta / 2);
}

WKSEnvelope ArcImpl::Envelope() {
  if (IsEmpty()) {
    const double n = NumericConstants::TheNaN;
    return {n, n, n, n};
  }
  WKSEnvelope e{std::fmin(m_from.X, m_to.X), std::fmin(m_from.Y, m_to.Y), std::fmax(m_from.X, m_to.X),
                std::fmax(m_from.Y, m_to.Y)};
  if (IsLine() || IsPoint()) return e;
  UpdateRadius();
  const double r = m_radius;
  if (IsInAngle(0.0, false) & 1) e.XMax = m_center.X + r;
  if (IsInAngle(c_Pi * 0.5, false) & 1) e.YMax = m_center.Y + r;
  if (IsInAngle(c_Pi, false) & 1) e.XMin = m_center.X - r;
  if (IsInAngle(c_Pi * -0.5, false) & 1) e.YMin = m_center.Y - r;
  return e;
}

double ArcImpl::Length() {
  if (IsEmpty()) return NumericConstants::TheNaN;
  if (IsPoint()) return 0;
  if (IsLine()) return Norm(Sub(m_from, m_to), 2);
  UpdateRadius();
  UpdateAngles();
  return std::fabs(m_centralAngle) * m_radius;
}

bool ArcImpl::IsClosed() {
  if (IsEmpty() || IsLine()) return false;
  UpdateRadius();
  KernelToleranceScope scope(m_radius);
  if (!(Norm(Sub(m_from, m_to), 2) <= Vector2D::RawTolerance())) return false;
  UpdateAngles();
  return std::fabs(m_centralAngle) > c_TwoPi - c_SweepSlack;
}

double ArcImpl::Area() {
  if (IsLine()) return 0;
  UpdateAngles();
  UpdateRadius();
  const double a = std::fabs(m_centralAngle);
  const double r2 = m_radius * m_radius;
  const double theta = a <= c_Pi ? a : c_TwoPi - a;
  const double s = 0.5 * r2 * SegmentAngleExcess(theta);
  const double area = a <= c_Pi ? s : c_Pi * r2 - s;
  return IsCCW() ? -area : area;
}

// It lies on the radius through the arc's mid point; its distance from the centre comes from
// the sweep alone, so that neither a chord of nearly no length nor one of nearly the diameter
// loses digits to a square root or a perpendicular.
bool ArcImpl::SegmentCentroid(double area, WKSPoint* centroid) const {
  if (!(area != 0) || !std::isfinite(area)) return false;
  const double r = m_radius;
  const double sweep = std::fabs(m_centralAngle);
  double reach;
  if (sweep <= c_Pi) {
    // 4 r sin^3(t/2) / (3 (t - sin t)) is cos(t/2) plus the height over the chord, which is
    // taken by its series where the two terms would cancel.
    reach = r * (std::cos(sweep / 2) + SegmentCentroidHeight(sweep));
  } else {
    const double s = std::sin(sweep / 2);
    reach = 4 * r * s * s * s / (3 * SegmentAngleExcess(sweep));
  }
  *centroid = OnCircle(m_center, reach, m_fromAngle + m_centralAngle / 2);
  return !std::isnan(centroid->X) && !std::isnan(centroid->Y);
}

ULONG ArcImpl::IsInAngle(double angle, bool wantNearerEnd) {
  UpdateAngles();
  const double c = m_centralAngle;
  double d = angle - m_fromAngle;
  ULONG bits = 0;
  if (IsCCW()) {
    if (d < -c_Fudge) d += c_TwoPi;
    if (d - c < c_Fudge) bits |= 1;
  } else {
    if (d > c_Fudge) d -= c_TwoPi;
    if (d - c >= -c_Fudge) bits |= 1;
  }
  if (wantNearerEnd) {
    auto fold = [](double x) { return x > c_Pi ? c_TwoPi - x : x; };
    if (fold(std::fabs(d - c)) > fold(std::fabs(d))) bits |= 2;
  }
  return bits;
}

ULONG ArcImpl::IsInAngle(const WKSPoint& point, bool wantNearerEnd) {
  if (SamePoint(point, m_center)) return 1;
  return IsInAngle(Angle(Sub(point, m_center)), wantNearerEnd);
}

double ArcImpl::AngleFromFrom(double angle) {
  UpdateRadius();
  UpdateAngles();
  const Vector2D::Tolerance tol = Vector2D::ReadTolerance();
  const double e = tol.inForce ? tol.value / m_radius : 1e-8;
  const double c = m_centralAngle;
  double d = angle - m_fromAngle;
  if (std::fabs(d) < e) d = 0;
  if (IsCCW()) {
    if (d < 0) d += c_TwoPi;
  } else if (d > 0) {
    d -= c_TwoPi;
  }
  return std::fabs(d - c) < e ? c : d;
}

double ArcImpl::AngleFromFrom(const WKSPoint& point) {
  if (SamePoint(point, m_center)) return NumericConstants::TheNaN;
  return AngleFromFrom(Angle(Sub(point, m_center)));
}

double ArcImpl::ReturnT(double angle, ULONG extension) {
  const double d = AngleFromFrom(WrapAngle(angle));
  const double c = m_centralAngle;
  const bool before = (extension & 2) != 0;
  const bool after = (extension & 8) != 0;
  if (c == 0) {
    if (d == 0) return 0;
    if (!before && !after) return NumericConstants::TheNaN;
    if (before && after) return std::fabs(d) <= c_Pi ? DBL_MAX : -DBL_MAX;
    return after ? DBL_MAX : -DBL_MAX;
  }
  double t = d / c;
  const Vector2D::Tolerance tol = Vector2D::ReadTolerance();
  const double e = tol.inForce ? tol.value / Length() : 1e-12;
  if (t < e) t = 0;
  if (std::fabs(t - 1) < e) t = 1;
  if (t <= 1) return t;
  if (after && !before) return t;
  if (!after && !before) return NumericConstants::TheNaN;
  const double back = (std::fabs(d) - c_TwoPi) / std::fabs(c);
  if (!after) return back;
  return t - 1 > -back ? back : t;
}

double ArcImpl::ReturnT(const WKSPoint& point, ULONG extension) {
  if (IsLine()) return Vector2D::ReturnT(point, m_from, m_to, extension);
  if (IsPoint()) return 0;
  const double tolerance = ToleranceOrZero();
  if (Norm(Sub(point, m_center), 0) <= tolerance) return 0;
  UpdateAngles();
  if (IsMinor() && Norm(Sub(m_from, m_to), 0) <= tolerance) {
    // A collapsed arc: only its own ray from the center reaches it.
    const ULONG rel = Vector2D::FindRelation(point, m_center, m_from, RelationSideAndPosition, false);
    if ((rel & RelationOnLine) && !(rel & RelationBeforeStart)) return 0;
    const bool before = (extension & 2) != 0;
    const bool after = (extension & 8) != 0;
    if (!before && !after) return NumericConstants::TheNaN;
    if (before && after) return (rel & RelationRight) ? DBL_MAX : -DBL_MAX;
    return (extension & (4 | 8)) ? DBL_MAX : -DBL_MAX;
  }
  return ReturnT(Angle(Sub(point, m_center)), extension);
}

void ArcImpl::FindArcLineDeviation(const WKSPoint& a, const WKSPoint& b, double* maxLeft, double* maxRight,
                                   double* minLeft, double* minRight) {
  UpdateRadius();
  const WKSPoint v = Scale(Perp(Sub(b, a), true), m_radius);
  WKSPoint candidates[4] = {m_from, m_to};
  LONG n = 2;
  for (const WKSPoint& extreme : {Sub(m_center, v), Add(m_center, v)})
    if (IsInAngle(extreme, false) & 1) candidates[n++] = extreme;
  Vector2D::FindPointLineDeviation(a, b, n, candidates, maxLeft, maxRight, minLeft, minRight);
  // Between the sampled points the arc may come as close to the line as it likes.
  if (minLeft && *minLeft > 0) *minLeft = 0;
  if (minRight && *minRight > 0) *minRight = 0;
}

ULONG ArcImpl::ConstructTangent(const WKSPoint& point, WKSPoint* tangent1, WKSPoint* tangent2) {
  UpdateRadius();
  WKSPoint local1, local2;
  WKSPoint* t1 = tangent1 ? tangent1 : &local1;
  WKSPoint* t2 = tangent2 ? tangent2 : &local2;
  if (Conic2D::ConstructTangent(m_center, m_radius, point, t1, t2) == 0) return 0;
  ULONG bits = 0;
  if (IsInAngle(*t1, false) & 1) bits |= 1;
  if (IsInAngle(*t2, false) & 1) bits |= 2;
  return bits;
}

LONG ArcImpl::AngleIntervals(ArcImpl& other, WKSPoint* points, double* overlaps) {
  UpdateRadius();
  UpdateAngles();
  other.UpdateRadius();
  other.UpdateAngles();
  const double R = (m_radius + other.m_radius) * 0.5;
  auto interval = [](const ArcImpl& arc, double& lo, double& hi) {
    if (arc.IsCCW()) {
      lo = arc.m_fromAngle;
      hi = arc.m_fromAngle + arc.m_centralAngle;
    } else {
      hi = arc.m_fromAngle;
      lo = arc.m_fromAngle + arc.m_centralAngle;
      if (lo <= -c_Pi) {
        lo += c_TwoPi;
        hi += c_TwoPi;
      }
    }
  };
  double xlo, xhi, ylo, yhi;
  interval(*this, xlo, xhi);
  interval(other, ylo, yhi);
  if (ylo < xlo) xhi -= c_TwoPi;
  else xlo += c_TwoPi;

  const double tolerance = ToleranceOrZero();
  auto lowEnd = [](const ArcImpl& arc) { return arc.IsCCW() ? arc.m_from : arc.m_to; };
  auto highEnd = [](const ArcImpl& arc) { return arc.IsCCW() ? arc.m_to : arc.m_from; };
  LONG count = 0;
  auto touch = [&](double overlap, const WKSPoint& p, const WKSPoint& q) {
    if (std::fabs(overlap) <= tolerance && Norm(Sub(p, q), 0) <= tolerance)
      points[count++] = {0.5 * (p.X + q.X), 0.5 * (p.Y + q.Y)};
  };
  overlaps[0] = (std::fmin(xhi, yhi) - ylo) * R;
  touch(overlaps[0], highEnd(*this), lowEnd(other));
  overlaps[1] = (yhi - std::fmax(xlo, ylo)) * R;
  touch(overlaps[1], lowEnd(*this), highEnd(other));
  return count;
}

}  // namespace KOVA
