#include <algorithm>
#include <cmath>

#include "framework/NumericConstants.h"
#include "kernel/ArcImpl.h"
#include "kernel/EllipticArcImpl.h"
#include "kernel/KernelToleranceScope.h"

namespace KOVA {

using namespace WKS;
namespace F = EllipticArcFlags;

namespace {

constexpr double c_Pi = NumericConstants::Pi;
constexpr double c_HalfPi = 0.5 * c_Pi;

// Caches of values the record does not carry, and caches the import recomputes whatever the word
// says: written, they would make the bytes depend on which queries ran before the export.
constexpr ULONG c_UnrecordedBits =
    F::LengthCached | F::AreaCached | F::SafetyCheckSuspended | F::TrigCached | F::StdEndsCached;

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

bool EndAtCenterForm(ULONG flags) { return (flags & (F::ToAtCenter | F::FromAtCenter)) != 0; }
bool LineForm(ULONG flags) { return !EndAtCenterForm(flags) && (flags & F::IsLine) != 0; }

}  // namespace

EllipticArcImpl::EllipticArcImpl(const ArcImpl* arc) : EllipticArcImpl() {
  if (arc) *this = *arc;
}

EllipticArcImpl::EllipticArcImpl(const ArcImpl& arc) : EllipticArcImpl() { *this = arc; }

EllipticArcImpl::EllipticArcImpl(const EllipticArcImpl* arc) : EllipticArcImpl() {
  if (arc) *this = *arc;
}

EllipticArcImpl::EllipticArcImpl(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, double rotation,
                                 double axisRatio, LONG orientation, bool industrialStrength)
    : EllipticArcImpl() {
  PutCoords(false, center, from, to, rotation, axisRatio, orientation, industrialStrength);
}

void EllipticArcImpl::QueryRecord(double* d, ULONG& flags) const {
  if (IsEmpty()) {
    std::fill(d, d + c_RecordDoubles, 0.0);
    flags = F::Empty;
    return;
  }
  // Every form then carries current parameters, axes and orientation bits.
  UpdateAxesClassic();
  NormalizeRotation();
  UpdateVs();
  if (EndAtCenterForm(m_flags)) {
    const double values[] = {m_fromV, m_centralV, m_rotation, m_semiMajor, m_axisRatio};
    std::copy(values, values + c_RecordDoubles, d);
  } else if (LineForm(m_flags)) {
    const double values[] = {m_center.X, m_center.Y, m_fromV, m_semiMajor, m_centralV};
    std::copy(values, values + c_RecordDoubles, d);
  } else {
    const double values[] = {m_center.X, m_center.Y, m_rotation, m_semiMajor, m_axisRatio};
    std::copy(values, values + c_RecordDoubles, d);
  }
  flags = m_flags & ~c_UnrecordedBits;
}

LONG EllipticArcImpl::PutRecord(const WKSPoint& from, const WKSPoint& to, const double* d, ULONG flags) {
  if (flags & ~F::All) return c_RecordRefused;
  if (flags & F::Empty) {
    *this = EllipticArcImpl();
    return c_RecordRead;
  }
  if (!d || !Finite(from) || !Finite(to)) return c_RecordRefused;
  for (int i = 0; i < c_RecordDoubles; ++i)
    if (!std::isfinite(d[i])) return c_RecordRefused;
  EllipticArcImpl work;
  work.m_from = from;
  work.m_to = to;
  work.m_center = {d[0], d[1]};
  work.m_rotation = d[2];
  work.m_semiMajor = d[3];
  work.m_axisRatio = d[4];
  work.m_flags = flags;
  if (!work.ConstructFromKOVAImport()) {
    *this = EllipticArcImpl();
    return c_RecordInconsistent;
  }
  *this = work;
  return c_RecordRead;
}

bool EllipticArcImpl::ConstructFromKOVAImport() {
  if (IsEmpty()) return true;
  m_flags &= ~(F::AreaCached | F::SafetyCheckSuspended | F::LengthCached | F::TrigCached | F::StdEndsCached |
               F::VsNormalized);
  const double a = m_semiMajor;
  if (EndAtCenterForm(m_flags)) {
    m_fromV = m_center.X;
    m_centralV = m_center.Y;
    m_center = FromAtCenter() ? m_from : m_to;
    m_semiMinor = m_semiMinorSquared = 0;
    m_semiMajorSquared = a * a;
    m_flags |= F::AxesCached;
  } else if (LineForm(m_flags)) {
    m_fromV = m_rotation;
    m_centralV = m_axisRatio;
    m_axisRatio = 0;
    m_semiMinor = m_semiMinorSquared = 0;
    m_semiMajorSquared = a * a;
    m_flags |= F::AxesCached;
    // The major axis points at the farther end (the from point when both are as far).
    const WKSPoint toFrom = Sub(m_from, m_center), toTo = Sub(m_to, m_center);
    const WKSPoint& far = Dot(toTo, toTo) > Dot(toFrom, toFrom) ? toTo : toFrom;
    m_rotation = std::atan2(far.Y, far.X);
    m_flags &= ~F::RotationNormalized;
  } else {
    m_flags &= ~(F::AxesCached | F::VsCached);
  }
  if (m_axisRatio < 0) {
    m_flags = F::Empty;
    return false;
  }
  if (m_axisRatio > 1) {
    // The same ellipse described from its other axis.
    if (Has(F::AxesCached)) {
      std::swap(m_semiMajor, m_semiMinor);
      std::swap(m_semiMajorSquared, m_semiMinorSquared);
    }
    m_rotation += c_HalfPi;
    m_flags &= ~F::RotationNormalized;
    m_axisRatio = 1 / m_axisRatio;
  }
  UpdateAxesLite();
  const KernelToleranceScope scope(2 * m_semiMajor);
  UpdateAxesIndustrialStrength(0);
  if (!SafetyCheck()) {
    m_flags = F::Empty;
    return false;
  }
  return true;
}

EllipticArcImpl& EllipticArcImpl::operator=(const ArcImpl& arc) {
  m_flags = 0;
  if (arc.IsEmpty()) {
    m_flags = F::Empty;
    return *this;
  }
  m_from = arc.m_from;
  m_to = arc.m_to;
  if (arc.IsLine()) {
    // The line form of the record, placed in its slots: V0 = 0 at the from point, a sweep of pi.
    m_center = {0.5 * (m_from.X + m_to.X), 0.5 * (m_from.Y + m_to.Y)};
    m_rotation = 0;
    m_semiMajor = 0.5 * WKS::Distance(m_from, m_to);
    m_axisRatio = c_Pi;
    m_flags = F::IsLine | F::VsCached | F::VsNormalized | F::IsCCW;
    ConstructFromKOVAImport();
    return *this;
  }
  if (arc.m_flags & ArcImpl::FlagAnglesCached) {
    // The circular arc's from angle lies in (-pi, pi]; the parameter lives in [0, 2 pi).
    m_fromV = s_FoldAngle(arc.m_fromAngle);
    m_centralV = arc.m_centralAngle;
    m_flags |= F::VsCached | F::VsNormalized;
  }
  if (arc.m_flags & ArcImpl::FlagRadiusCached) {
    m_semiMajor = m_semiMinor = arc.m_radius;
    m_semiMajorSquared = m_semiMinorSquared = arc.m_radius * arc.m_radius;
    m_flags |= F::AxesCached;
  }
  m_center = arc.m_center;
  m_rotation = 0;
  m_axisRatio = 1;
  if (arc.IsCCW()) m_flags |= F::IsCCW;
  if (arc.IsMinor()) m_flags |= F::IsMinor;
  if (arc.IsPoint()) m_flags |= F::IsPoint | F::FromAtCenter | F::ToAtCenter;
  m_flags |= F::IsCircular | F::RotationNormalized;
  UpdateAxesClassic();
  // The closure is read from a current sweep, whether or not the arc had its angles cached.
  m_flags &= ~F::VsNormalized;
  UpdateVs();
  return *this;
}

}  // namespace KOVA
