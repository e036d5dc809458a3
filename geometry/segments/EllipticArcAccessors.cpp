// The elliptic arc's IEllipticArc accessors: the arc read and written as center, ends,
// rotation and ratio, as center, angles and axes, its angles, states and complement. Every
// setter computes into a copy of the value and takes it only when it succeeded, so a refusal
// leaves the arc, and its ends' attributes, as they were.
#include <algorithm>
#include <cmath>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/EllipticArc.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace F = EllipticArcFlags;

namespace {

constexpr double c_Pi = 3.14159265358979323846;
constexpr double c_TwoPi = c_Pi + c_Pi;
const double c_NaN = NumericConstants::TheNaN;

VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// A state answer: -1 and S_OK when set, 0 and S_FALSE when not.
HRESULT State(bool is, VARIANT_BOOL* out) {
  *out = Bool(is);
  // Both answers are success codes, so a caller that only tests for failure must read the output
  // value to tell them apart.
  return is ? S_OK : S_FALSE;
}

// Zero is allowed for both, so a point or a flattened ellipse passes. NaN fails since its
// comparisons are false, and an infinite ratio fails the upper bound, but an infinite semi-major
// axis passes: callers test that themselves.
bool ValidAxes(double semiMajor, double ratio) { return semiMajor >= 0 && ratio >= 0 && ratio <= 1; }

// An angle into (-pi, pi].
double Centered(double angle) {
  // fmod keeps the sign of its argument, so the result lies strictly within one turn either way. A
  // negative one is lifted by a turn, then the upper half is brought down: -3pi/2 gives pi/2,
  // 3pi/2 gives -pi/2, and -pi gives pi.
  double a = std::fmod(angle, c_TwoPi);
  if (a < 0) a += c_TwoPi;
  if (a > c_Pi) a -= c_TwoPi;
  return a;
}

// The signed polar angle swept from the from point to the to point, at most a whole turn in
// magnitude; the value's parameters are current.
double CentralAngleOf(const EllipticArcImpl& v) {
  // The value stores ellipse parameters, not polar angles, so both ends are converted before they
  // are subtracted. The to end has no parameter of its own: it is the from parameter plus the
  // signed central one.
  const double from = EllipticArcImpl::s_FoldAngle(v.GetAngleAtV(v.m_fromV));
  const double to = EllipticArcImpl::s_FoldAngle(v.GetAngleAtV(v.m_fromV + v.m_centralV));
  // Equal folded angles fit both an arc of no sweep and a whole turn. Only the minor state tells
  // them apart, which is why the parameters and states must be current on entry.
  if (to == from) return v.IsMinor() ? 0.0 : (v.IsCCW() ? c_TwoPi : -c_TwoPi);
  double sweep = to - from;
  // The difference must take the sign of the direction, and at most one of these corrections
  // applies. Folded angles 5 and 1 give -4: a counterclockwise arc turns that into 2pi - 4, about
  // 2.28, while a clockwise one keeps -4.
  if (v.IsCCW() && to < from) sweep += c_TwoPi;
  if (!v.IsCCW() && to > from) sweep -= c_TwoPi;
  return sweep;
}

}  // namespace

// ---- Coordinates ----------------------------------------------------------------------------

HRESULT EllipticArc::QueryCoords(VARIANT_BOOL ellipseStd, IPoint* center, IPoint* from, IPoint* to, double* rotation,
                                 double* minorMajorRatio, VARIANT_BOOL* isCCW, VARIANT_BOOL* isMinor) {
  // The outputs are preset before the guard and the emptiness test, so a failed call leaves NaN
  // and false in them instead of the caller's old values. Each output pointer may be null.
  for (double* out : {rotation, minorMajorRatio})
    if (out) *out = c_NaN;
  for (VARIANT_BOOL* out : {isCCW, isMinor})
    if (out) *out = VARIANT_FALSE;
  return vxGuard(this, IID_IEllipticArc, [&]() -> HRESULT {
    // Every given point answers something defined, whatever the arc is.
    for (IPoint* p : {center, from, to})
      if (p) CleanGeometry(p);
    if (m_arc.IsEmpty()) return EmptyError(IID_IEllipticArc);
    // The scope must be open before the refreshes below, which read the tolerance. They bring the
    // lazily kept parameters, standard ends, rotation and axes up to date; reading the fields
    // without them could return stale values.
    ToleranceScope scope(SpatialReference(), ScopeExtent(), false, 0);
    m_arc.UpdateVs();
    m_arc.UpdateEllipseEnd(false);
    m_arc.NormalizeRotation();
    m_arc.UpdateAxesClassic();
    {
      ErrorRecordScope keep;
      const bool inStd = ellipseStd != 0;
      // Only the ends depend on the requested frame. The center is given in map coordinates either
      // way, because in the standard frame it is the origin and would tell the caller nothing.
      if (from) from->PutCoords(inStd ? m_arc.m_stdFrom.X : m_arc.m_from.X, inStd ? m_arc.m_stdFrom.Y : m_arc.m_from.Y);
      if (to) to->PutCoords(inStd ? m_arc.m_stdTo.X : m_arc.m_to.X, inStd ? m_arc.m_stdTo.Y : m_arc.m_to.Y);
      if (center) center->PutCoords(m_arc.m_center.X, m_arc.m_center.Y);
    }
    if (isCCW) *isCCW = Bool(m_arc.IsCCW());
    if (isMinor) *isMinor = Bool(m_arc.IsMinor());
    if (rotation) *rotation = m_arc.m_rotation;
    if (minorMajorRatio) *minorMajorRatio = m_arc.m_axisRatio;
    // The Z, M and ID are copied whichever frame the coordinates are in. They come after
    // CleanGeometry and PutCoords so that neither can disturb them.
    if (from) GetFromPointAttributes(from);
    if (to) GetToPointAttributes(to);
    return S_OK;
  });
}

HRESULT EllipticArc::PutCoords(VARIANT_BOOL ellipseStd, IPoint* center, IPoint* from, IPoint* to, double rotation,
                               double minorMajorRatio, kovaArcOrientation orientation) {
  if (!center || !from || !to) return E_POINTER;
  return vxGuard(this, IID_IEllipticArc, [&]() -> HRESULT {
    WKSPoint c{}, f{}, t{};
    // The ratio is tested only for NaN here. An infinite one goes on to the range test and is
    // reported as bad axes, not as a value that is not finite.
    if (!ReadPoint(center, c) || !ReadPoint(from, f) || !ReadPoint(to, t) || !std::isfinite(rotation) ||
        std::isnan(minorMajorRatio))
      return NotFiniteError(IID_IEllipticArc);
    // This call has no semi-major argument, so a zero stands in for it and only the ratio is
    // really tested.
    if (!ValidAxes(0, minorMajorRatio)) return Error(VX_E_BAD_AXES, c_msgBadAxes, 0, IID_IEllipticArc);
    ToleranceScope scope(SpatialReference(), Spread(c, f, t), false, 0);
    // The classic rule: ends that miss the given ellipse are refused, not refitted with
    // another ratio or frame.
    EllipticArcImpl next = m_arc;
    if (next.PutCoords(ellipseStd != 0, c, f, t, rotation, minorMajorRatio, orientation, false) !=
        EllipticArcImpl::c_Built)
      return Error(VX_E_BAD_VALUE, c_msgInconsistentValues, 0, IID_IEllipticArc);
    PutEndPointAttributes(from, to);  // may allocate: before the value changes
    m_arc = next;
    return S_OK;
  });
}

HRESULT EllipticArc::QueryCoordsByAngle(VARIANT_BOOL ellipseStd, IPoint* center, double* fromAngle,
                                        double* centralAngle, double* rotation, double* semiMajor,
                                        double* minorMajorRatio) {
  for (double* out : {fromAngle, centralAngle, rotation, semiMajor, minorMajorRatio})
    if (out) *out = c_NaN;
  return vxGuard(this, IID_IEllipticArc, [&]() -> HRESULT {
    if (center) CleanGeometry(center);
    if (m_arc.IsEmpty()) return EmptyError(IID_IEllipticArc);
    ToleranceScope scope(SpatialReference(), ScopeExtent(), false, 0);
    m_arc.UpdateVs();
    m_arc.NormalizeRotation();
    m_arc.UpdateAxesClassic();
    if (center) {
      ErrorRecordScope keep;
      center->PutCoords(m_arc.m_center.X, m_arc.m_center.Y);
    }
    // This angle is not brought into (-pi, pi] as get_FromAngle does. A standard angle of 3 with a
    // rotation of 1 is answered as 4 here, but as 4 - 2pi, about -2.28, there.
    if (fromAngle) *fromAngle = m_arc.GetAngleAtV(m_arc.m_fromV) + (ellipseStd ? 0.0 : m_arc.m_rotation);
    // The sweep needs no frame choice: the rotation shifts both ends equally and drops out of the
    // difference.
    if (centralAngle) *centralAngle = CentralAngleOf(m_arc);
    if (rotation) *rotation = m_arc.m_rotation;
    if (semiMajor) *semiMajor = m_arc.m_semiMajor;
    if (minorMajorRatio) *minorMajorRatio = m_arc.m_axisRatio;
    return S_OK;
  });
}

// The new arc replaces the whole geometry and has no end attributes; a refused call keeps the
// old arc and its attributes.
HRESULT EllipticArc::PutCoordsByAngle(VARIANT_BOOL ellipseStd, IPoint* center, double fromAngle, double centralAngle,
                                      double rotation, double semiMajor, double minorMajorRatio) {
  if (!center) return E_POINTER;
  return vxGuard(this, IID_IEllipticArc, [&]() -> HRESULT {
    WKSPoint c{};
    if (!ReadPoint(center, c) || !std::isfinite(fromAngle) || !std::isfinite(centralAngle) ||
        !std::isfinite(rotation) || !std::isfinite(semiMajor) || std::isnan(minorMajorRatio))
      return NotFiniteError(IID_IEllipticArc);
    if (!ValidAxes(semiMajor, minorMajorRatio)) return Error(VX_E_BAD_AXES, c_msgBadAxes, 0, IID_IEllipticArc);
    // The extent comes from the incoming axis, because the tolerance is for the arc about to be
    // built and the current arc may be empty or of another size.
    ToleranceScope scope(SpatialReference(), 4 * semiMajor, false, 0);
    // A NaN tolerance is taken as zero. Left alone it would make the limit NaN, the comparison
    // below would be false, and a central angle of any size would pass.
    const double raw = EllipticArcImpl::Tolerance();
    const double tolerance = std::isnan(raw) ? 0.0 : raw;
    // Half a tolerance past a whole turn, measured along the ellipse, is still a whole turn.
    const double slack = semiMajor > 0 ? 0.5 * tolerance / semiMajor : 0.5 * tolerance;
    // The slack is a length divided by the semi-major axis, hence an angle. With an axis of 10 and
    // a tolerance of 0.002 it is 0.0001, so sweeps up to about 6.2832853 pass. A zero axis skips
    // the division.
    if (std::fabs(centralAngle) > c_TwoPi + slack)
      return Error(VX_E_DEGENERATE_CONSTRUCTION, c_msgAngleLimit, 0, IID_IEllipticArc);
    // This starts from a new value, not from a copy of the current arc as in PutCoords, so no flag
    // or cache of the old arc can reach the result.
    EllipticArcImpl next;
    if (!next.PutCoordsByAngle(ellipseStd != 0, c, fromAngle, centralAngle, rotation, semiMajor, minorMajorRatio,
                               false))
      return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IEllipticArc);
    // Clearing waits until the build has succeeded. The arguments carry only a center point, so
    // there are no end attributes to take over, and the awareness goes with the old ones.
    ClearAttributesAndAwareness();
    m_arc = next;
    return S_OK;
  });
}

// ---- Center and axes ------------------------------------------------------------------------

HRESULT EllipticArc::get_CenterPoint(IPoint** center) {
  // On success the caller receives a new point in the arc's spatial reference, and on failure a
  // null pointer. The center is read as stored, so no tolerance scope or refresh is needed.
  if (!center) return E_POINTER;
  *center = nullptr;
  if (m_arc.IsEmpty()) return EmptyError(IID_IEllipticArc);
  return vxGuard(this, IID_IEllipticArc, [&]() -> HRESULT {
    *center = static_cast<IPoint*>(new Point(m_arc.m_center, SpatialReference()));
    return S_OK;
  });
}

HRESULT EllipticArc::QueryCenterPoint(IPoint* center) {
  if (!center) return E_POINTER;
  return vxGuard(this, IID_IEllipticArc, [&]() -> HRESULT {
    // Cleaning comes before the emptiness test, so an empty arc does not leave the caller's
    // earlier coordinates in the point.
    CleanGeometry(center);
    if (m_arc.IsEmpty()) return EmptyError(IID_IEllipticArc);
    ErrorRecordScope keep;
    center->PutCoords(m_arc.m_center.X, m_arc.m_center.Y);
    return S_OK;
  });
}

HRESULT EllipticArc::GetAxes(double* semiMajor, double* semiMinor, double* minorMajorRatio) {
  for (double* out : {semiMajor, semiMinor, minorMajorRatio})
    if (out) *out = c_NaN;
  if (m_arc.IsEmpty()) return EmptyError(IID_IEllipticArc);
  return vxGuard(this, IID_IEllipticArc, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), ScopeExtent(), false, 0);
    m_arc.UpdateAxesClassic();
    if (semiMajor) *semiMajor = m_arc.m_semiMajor;
    if (semiMinor) *semiMinor = m_arc.m_semiMinor;
    if (minorMajorRatio) *minorMajorRatio = m_arc.m_axisRatio;
    return S_OK;
  });
}

HRESULT EllipticArc::PutAxes(double semiMajor, double minorMajorRatio) {
  if (m_arc.IsEmpty()) return EmptyError(IID_IEllipticArc);
  if (std::isnan(semiMajor) || std::isinf(semiMajor) || std::isnan(minorMajorRatio))
    return NotFiniteError(IID_IEllipticArc);
  if (!ValidAxes(semiMajor, minorMajorRatio)) return Error(VX_E_BAD_AXES, c_msgBadAxes, 0, IID_IEllipticArc);
  return vxGuard(this, IID_IEllipticArc, [&]() -> HRESULT {
    // The current semi-major axis may not be derived yet, and the scope's extent depends on it.
    // Taking the larger of the old and new axes covers both ellipses: going from 5 to 8 gives 16,
    // from 5 to 2 gives 10.
    m_arc.UpdateAxesLite();
    ToleranceScope scope(SpatialReference(), 2 * std::max(semiMajor, m_arc.m_semiMajor), false, 0);
    EllipticArcImpl next = m_arc;
    if (!next.PutAxes(semiMajor, minorMajorRatio)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IEllipticArc);
    m_arc = next;
    return S_OK;
  });
}

// ---- Angles ---------------------------------------------------------------------------------

namespace {

// The polar angle of an end in (-pi, pi], standard or map.
HRESULT EndAngle(EllipticArc& arc, bool inStandard, bool atFrom, double* angle) {
  if (!angle) return E_POINTER;
  *angle = c_NaN;
  const EllipticArcImpl& v = arc.Value();
  if (v.IsEmpty()) return arc.Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IEllipticArc);
  ToleranceScope scope(arc.SpatialReference(), arc.ScopeExtent(), false, 0);
  v.UpdateVs();
  v.NormalizeRotation();
  // The parameter V is the one in (a cos V, b sin V), not the polar angle: with axes 2 and 1, V =
  // pi/4 lies at atan(0.5), about 0.464. The sum for the to end may pass a whole turn, and so may
  // the added rotation, which is why the result is centered last.
  const double V = atFrom ? v.m_fromV : v.m_fromV + v.m_centralV;
  *angle = Centered(v.GetAngleAtV(V) + (inStandard ? 0.0 : v.m_rotation));
  return S_OK;
}

}  // namespace

HRESULT EllipticArc::get_FromAngle(VARIANT_BOOL ellipseStd, double* angle) {
  return EndAngle(*this, ellipseStd != 0, true, angle);
}

HRESULT EllipticArc::get_ToAngle(VARIANT_BOOL ellipseStd, double* angle) {
  return EndAngle(*this, ellipseStd != 0, false, angle);
}

HRESULT EllipticArc::put_FromAngle(VARIANT_BOOL ellipseStd, double angle) {
  if (m_arc.IsEmpty()) return EmptyError(IID_IEllipticArc);
  if (!std::isfinite(angle)) return NotFiniteError(IID_IEllipticArc);
  return vxGuard(this, IID_IEllipticArc, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), ScopeExtent(), false, 0);
    // Only the geometry is replaced. The Z, M and ID of the ends stay as they are, although the
    // from point may move.
    EllipticArcImpl next = m_arc;
    if (!next.PutFromAngle(ellipseStd != 0, angle, false)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IEllipticArc);
    m_arc = next;
    return S_OK;
  });
}

// The to point moves along the ellipse to the polar angle; the from point, the ellipse and the
// direction stay.
HRESULT EllipticArc::put_ToAngle(VARIANT_BOOL ellipseStd, double angle) {
  if (m_arc.IsEmpty()) return EmptyError(IID_IEllipticArc);
  if (!std::isfinite(angle)) return NotFiniteError(IID_IEllipticArc);
  return vxGuard(this, IID_IEllipticArc, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), ScopeExtent(), false, 0);
    // The stored value is changed in place here, without a working copy. That is why emptiness and
    // the angle are tested before this point: nothing below returns a refusal.
    EllipticArcImpl& v = m_arc;
    v.UpdateAxesClassic();
    v.UpdateVs();
    double theta = angle;
    // A map angle includes the ellipse's rotation, so the rotation is normalized and taken off
    // first: 1.5 on an ellipse turned by 0.5 is 1.0 in the standard frame.
    if (!ellipseStd) {
      v.NormalizeRotation();
      theta -= v.m_rotation;
    }
    // This is the inverse of GetAngleAtV. The angle is reduced to within one turn before it is
    // folded, so a caller may pass several turns.
    const double V = v.GetVAtAngle(EllipticArcImpl::s_FoldAngle(std::fmod(theta, c_TwoPi)));
    // The frame shortcut must not see the old standard ends.
    v.m_flags &= ~(F::StdEndsCached | F::VsNormalized | F::LengthCached | F::AreaCached);
    // On an ellipse shrunk to a point the angle does not change the location, so the stored to
    // point is kept. Otherwise the end is computed in the standard frame about the origin and then
    // carried to map coordinates.
    if (!v.IsPoint()) {
      WKSPoint to{v.m_semiMajor * std::cos(V), v.m_semiMinor * std::sin(V)};
      v.TransformFromEllipseStd(to);
      v.m_to = to;
    }
    // The parameters must follow the moved to point, or the stored end and the central parameter
    // would describe different arcs. The from parameter is still the one refreshed above.
    v.NormalizeVs(V);
    return S_OK;
  });
}

HRESULT EllipticArc::get_CentralAngle(double* angle) {
  if (!angle) return E_POINTER;
  *angle = c_NaN;
  if (m_arc.IsEmpty()) return EmptyError(IID_IEllipticArc);
  return vxGuard(this, IID_IEllipticArc, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), ScopeExtent(), false, 0);
    m_arc.UpdateVs();
    *angle = CentralAngleOf(m_arc);
    return S_OK;
  });
}

// The sign is the arc's own: only the magnitude is taken.
HRESULT EllipticArc::put_CentralAngle(double angle) {
  if (m_arc.IsEmpty()) return EmptyError(IID_IEllipticArc);
  // NaN needs its own test because it would pass the limit comparison. An infinite angle is caught
  // by the limit and reported as such. Unlike PutCoordsByAngle, this limit has no slack.
  if (std::isnan(angle)) return NotFiniteError(IID_IEllipticArc);
  if (std::fabs(angle) > c_TwoPi) return Error(VX_E_DEGENERATE_CONSTRUCTION, c_msgAngleLimit, 0, IID_IEllipticArc);
  return vxGuard(this, IID_IEllipticArc, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), ScopeExtent(), false, 0);
    EllipticArcImpl next = m_arc;
    if (!next.PutCentralAngle(std::fabs(angle))) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IEllipticArc);
    m_arc = next;
    return S_OK;
  });
}

// ---- States and complement ------------------------------------------------------------------

namespace {

// A state of the axes, brought up to date first: a new arc's may not be derived yet.
HRESULT AxisState(EllipticArc& arc, VARIANT_BOOL* out, ULONG flag) {
  if (!out) return E_POINTER;
  *out = VARIANT_FALSE;
  const EllipticArcImpl& v = arc.Value();
  if (v.IsEmpty()) return arc.Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IEllipticArc);
  ToleranceScope scope(arc.SpatialReference(), arc.ScopeExtent(), false, 0);
  // The flag is meaningful only after this refresh, and the refresh needs the scope opened above
  // it.
  v.UpdateAxesClassic();
  return State(v.Has(flag), out);
}

}  // namespace

HRESULT EllipticArc::get_IsPoint(VARIANT_BOOL* isPoint) { return AxisState(*this, isPoint, F::IsPoint); }
HRESULT EllipticArc::get_IsLine(VARIANT_BOOL* isLine) { return AxisState(*this, isLine, F::IsLine); }
HRESULT EllipticArc::get_IsCircular(VARIANT_BOOL* isCircular) { return AxisState(*this, isCircular, F::IsCircular); }

// The direction is read straight from the flags, with no scope or refresh, unlike the minor state,
// which depends on current parameters.
HRESULT EllipticArc::get_IsCounterClockwise(VARIANT_BOOL* isCCW) {
  if (!isCCW) return E_POINTER;
  *isCCW = VARIANT_FALSE;
  if (m_arc.IsEmpty()) return EmptyError(IID_IEllipticArc);
  return State(m_arc.IsCCW(), isCCW);
}

HRESULT EllipticArc::get_IsMinor(VARIANT_BOOL* isMinor) {
  if (!isMinor) return E_POINTER;
  *isMinor = VARIANT_FALSE;
  if (m_arc.IsEmpty()) return EmptyError(IID_IEllipticArc);
  ToleranceScope scope(SpatialReference(), ScopeExtent(), false, 0);
  m_arc.UpdateVs();
  return State(m_arc.IsMinor(), isMinor);
}

HRESULT EllipticArc::put_IsCounterClockwise(VARIANT_BOOL isCCW) {
  // An empty arc is refused on both paths: Complement tests for it, and a matching direction falls
  // through to the test below.
  if ((isCCW != 0) != m_arc.IsCCW()) return Complement();
  if (m_arc.IsEmpty()) return EmptyError(IID_IEllipticArc);
  return S_OK;
}

HRESULT EllipticArc::put_IsMinor(VARIANT_BOOL isMinor) {
  if (m_arc.IsEmpty()) return EmptyError(IID_IEllipticArc);
  {
    // The block closes this scope before Complement opens its own, so the two do not nest.
    ToleranceScope scope(SpatialReference(), ScopeExtent(), false, 0);
    m_arc.UpdateVs();
  }
  if ((isMinor != 0) == m_arc.IsMinor()) return S_OK;
  return Complement();
}

// The other part of the ellipse between the same ends, run the other way.
HRESULT EllipticArc::Complement() {
  if (m_arc.IsEmpty()) return EmptyError(IID_IEllipticArc);
  ToleranceScope scope(SpatialReference(), ScopeExtent(), false, 0);
  EllipticArcImpl& v = m_arc;
  // The parameters and states must be current before they are flipped, since the steps below
  // derive the new ones from the old. The ellipse, the stored ends, their attributes and the from
  // parameter do not change.
  v.UpdateVs();
  v.m_flags &= ~(F::AreaCached | F::LengthCached);
  // Direction and minor state flip together: the remaining part is run the other way and is major
  // where this one was minor.
  v.m_flags ^= F::IsCCW | F::IsMinor;
  const double raw = EllipticArcImpl::Tolerance();
  const bool together = WKS::Norm(WKS::Sub(v.m_from, v.m_to), 0) <= (std::isnan(raw) ? 0.0 : raw);
  // The minor state tested here is already the new one. With coincident ends, a whole ellipse
  // becomes an arc of no sweep and loses the closed state, while an arc of no sweep becomes the
  // whole ellipse and gains it.
  if (!v.IsMinor() && together)
    v.m_flags |= F::IsClosed;
  else
    v.m_flags &= ~F::IsClosed;
  // IsCCW is already the new direction, so a former counterclockwise pi/2 becomes pi/2 - 2pi =
  // -3pi/2, and a former -pi/2 becomes 3pi/2. Adding a whole turn keeps the to point in place.
  // Moving this above the flip would give the wrong sign.
  v.m_centralV += v.IsCCW() ? c_TwoPi : -c_TwoPi;
  return S_OK;
}

}  // namespace KOVA
