// The y-monotone pieces of an elliptic arc on its value, and the parts and sweeps they are cut
// by. The arc class's SplitYMonotonicEx hands these pieces out; the segment graph's loader cuts
// values with the same function.
#include <cmath>

#include "framework/NumericConstants.h"
#include "kernel/EllipticArcImpl.h"
#include "kernel/KernelToleranceScope.h"

namespace KOVA {

bool EllipticArcImpl::PartOf(double s0, double s1, const WKSPoint* from, const WKSPoint* to, bool ccw,
                             EllipticArcImpl& part) const {
  EllipticArcImpl swept;
  if (!swept.PutCoordsByAngle(true, m_center, m_fromV + s0, s1 - s0, m_rotation, m_semiMajor, m_axisRatio, true))
    return false;
  EllipticArcImpl exact = swept;
  const bool fits = exact.PutCoords(false, m_center, from ? *from : swept.m_from, to ? *to : swept.m_to, m_rotation,
                                    m_axisRatio, ccw ? 1 : 0, false) == c_Built;
  part = fits ? exact : swept;
  return true;
}

double EllipticArcImpl::SweepOf(WKSPoint p) const {
  TransformToEllipseStd(p);
  return DeltaVFromStart(GetVAtPoint(p));
}

LONG EllipticArcImpl::SplitYMonotonic(EllipticArcImpl* pieces, bool* reversed) const {
  if (IsEmpty()) return 0;
  KernelToleranceScope scope(ScopeExtent());
  const double tol = Vector2D::ToleranceOrZero();
  // The from point, the places of vertical tangent in order along the arc, the to point.
  WKSPoint cuts[4];
  const LONG n = SplitYMonotonic(cuts);
  if (n <= 0) return 0;
  if (n == 1) {
    pieces[0] = *this;
    reversed[0] = RunsBackward(m_from, m_to, tol);
    if (reversed[0]) pieces[0].ReverseOrientation();
    return 1;
  }
  // The cuts' sweeps from the from parameter, never out of order along the arc.
  UpdateVs();
  const double whole = m_centralV;
  double sweeps[4] = {0, whole, whole, whole};
  for (LONG k = 1; k < n; ++k) {
    const double s = SweepOf(cuts[k]);
    const double previous = sweeps[k - 1];
    sweeps[k] = !(std::fabs(s) >= std::fabs(previous)) ? previous : !(std::fabs(s) <= std::fabs(whole)) ? whole : s;
  }
  for (LONG i = 0; i < n; ++i) {
    EllipticArcImpl& v = pieces[i];
    if (!PartOf(sweeps[i], sweeps[i + 1], &cuts[i], &cuts[i + 1], IsCCW(), v)) return -1;
    reversed[i] = RunsBackward(cuts[i], cuts[i + 1], tol);
    if (reversed[i]) v.ReverseOrientation();
    // Between two places of vertical tangent a piece sweeps at most a half turn: a larger sweep
    // is the rounding of a half ellipse.
    v.UpdateVs();
    if (!v.IsMinor() && !v.IsClosed()) {
      v.m_centralV = std::copysign(NumericConstants::Pi, v.m_centralV);
      v.m_flags |= EllipticArcFlags::IsMinor;
    }
  }
  return n;
}

}  // namespace KOVA
