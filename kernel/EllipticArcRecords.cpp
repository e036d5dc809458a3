#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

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

// Readings of a record the import makes at most before it takes the value: a record near a
// degenerate shape may settle (a rounding of a recomputed value, a collapse to a line) before
// its bytes stop changing.
constexpr int c_SettleReadings = 4;

bool FiniteValues(const double* d) {
  return std::all_of(d, d + EllipticArcImpl::c_RecordDoubles, [](double x) { return std::isfinite(x); });
}

// The rounding of a point carried into standard position and of a cos V, well below any tolerance
// the import reads under.
double FrameSlack(const WKSPoint& p, const WKSPoint& center, double a) {
  return 16 * DBL_EPSILON * (std::fabs(p.X) + std::fabs(p.Y) + std::fabs(center.X) + std::fabs(center.Y) + a);
}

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
  // The axes decide the tolerance when the caller has none in force, as the import's do.
  UpdateAxesLite();
  const KernelToleranceScope scope(2 * m_semiMajor);
  // Every form then carries current parameters, axes and orientation bits.
  UpdateAxesClassic();
  NormalizeRotation();
  UpdateVs();
  // The ends are placed against the center under this tolerance, whatever tolerance a query
  // placed them under before: the form chosen by that must not depend on the queries made.
  m_flags &= ~F::StdEndsCached;
  UpdateEllipseEnd(false);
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

bool EllipticArcImpl::ReadRecord(const WKSPoint& from, const WKSPoint& to, const double* d, ULONG flags) {
  *this = EllipticArcImpl();
  m_from = from;
  m_to = to;
  m_center = {d[0], d[1]};
  m_rotation = d[2];
  m_semiMajor = d[3];
  m_axisRatio = d[4];
  m_flags = flags;
  return ConstructFromKOVAImport();
}

LONG EllipticArcImpl::PutRecord(const WKSPoint& from, const WKSPoint& to, const double* d, ULONG flags) {
  if (flags & ~F::All) return c_RecordRefused;
  // An empty arc has no line form and no end at a center: a word that says both is no arc's.
  if ((flags & F::Empty) && (flags & (F::IsLine | F::ToAtCenter | F::FromAtCenter))) return c_RecordRefused;
  if (flags & F::Empty) {
    *this = EllipticArcImpl();
    return c_RecordRead;
  }
  if (!d || !Finite(from) || !Finite(to) || !FiniteValues(d)) return c_RecordRefused;
  // The value is taken once the record it writes reads back to itself, so that every later
  // export and import gives the same bytes and the same arc; a value that writes no numbers, or
  // never settles, cannot travel and is refused as a record that makes no arc. Each value is
  // kept as its export left it: the normalization there may snap its to point.
  EllipticArcImpl work;
  bool settled = false;
  if (work.ReadRecord(from, to, d, flags)) {
    double written[c_RecordDoubles];
    ULONG writtenFlags = 0;
    work.QueryRecord(written, writtenFlags);
    // A record that the reading writes back bit for bit between unchanged ends has settled:
    // reading it again would repeat this reading exactly. Records this library wrote are so.
    settled = std::memcmp(written, d, sizeof written) == 0 && writtenFlags == flags &&
              std::memcmp(&work.m_from, &from, sizeof(WKSPoint)) == 0 &&
              std::memcmp(&work.m_to, &to, sizeof(WKSPoint)) == 0;
    for (int i = 0; i < c_SettleReadings && !settled && FiniteValues(written); ++i) {
      EllipticArcImpl next;
      if (!next.ReadRecord(work.m_from, work.m_to, written, writtenFlags)) break;
      double again[c_RecordDoubles];
      ULONG againFlags = 0;
      next.QueryRecord(again, againFlags);
      settled = std::memcmp(again, written, sizeof again) == 0 && againFlags == writtenFlags &&
                std::memcmp(&next.m_from, &work.m_from, sizeof(WKSPoint)) == 0 &&
                std::memcmp(&next.m_to, &work.m_to, sizeof(WKSPoint)) == 0;
      work = next;
      std::copy(again, again + c_RecordDoubles, written);
      writtenFlags = againFlags;
    }
  }
  if (!settled) {
    *this = EllipticArcImpl();
    return c_RecordInconsistent;
  }
  *this = work;
  return c_RecordRead;
}

bool EllipticArcImpl::QuerySettledRecord(const WKSPoint& from, const WKSPoint& to, double* d, ULONG& flags) const {
  double first[c_RecordDoubles];
  ULONG firstFlags = 0;
  QueryRecord(first, firstFlags);
  EllipticArcImpl read;
  if (read.PutRecord(from, to, first, firstFlags) != c_RecordRead) return false;
  read.QueryRecord(d, flags);
  return true;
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
  if (!SafetyCheck() || !EndsFitCollapsedRecord()) {
    m_flags = F::Empty;
    return false;
  }
  return true;
}

bool EllipticArcImpl::EndsFitCollapsedRecord() {
  if (!EndAtCenterForm(m_flags) && !LineForm(m_flags)) return true;
  // These forms take a from the record rather than from the ends: the collapsed ellipse of that
  // a (and of the parameters, when the record carries them) must reach the ends where they are.
  // A line arc's rotation was chosen again from its ends, so one end may lie a tolerance or two
  // off the axis it had.
  const double tol = Tolerance();
  const double room = 2 * (tol >= 0 ? tol : 0);
  const double a = m_semiMajor;
  const bool withVs = Has(F::VsCached);
  // side -1: seen from the ellipse turned by a half turn.
  auto fits = [&](const WKSPoint& p, double V, double side) {
    const WKSPoint s = MoveFrame(p, true);
    const double slack = room + FrameSlack(p, m_center, a);
    return std::fabs(s.Y) <= slack &&
           (withVs ? std::fabs(side * s.X - a * std::cos(V)) <= slack : std::fabs(s.X) <= a + slack);
  };
  auto fitFrom = [&](double side) { return fits(m_from, m_fromV, side) && fits(m_to, m_fromV + m_centralV, side); };
  if (fitFrom(1)) return true;
  // The line record keeps no rotation: its parameters may count from the other vertex, whose
  // direction is taken then, so that the parameters read back as they were written.
  if (!withVs || !LineForm(m_flags) || !fitFrom(-1)) return false;
  m_rotation += c_Pi;
  m_flags &= ~(F::TrigCached | F::RotationNormalized | F::StdEndsCached);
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
