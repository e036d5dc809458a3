// The arc's constructions from points and one measure: a full circle, arcs through two end
// points, arcs about a center from a start point, three points, and the line arcs the other
// constructions fall back to. Each replaces the arc's geometry. A measure that is not a number
// empties the arc and fails, and so does a measure no arc can have: neither may leave NaN
// coordinates behind a success. Records name IConstructCircularArc.
#include <cmath>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "kernel/Conic.h"
#include "kernel/WKSOps.h"

namespace KOVA {

using namespace WKS;

namespace {

const double c_Pi = NumericConstants::Pi;
const double c_TwoPi = c_Pi + c_Pi;
// The slack by which an angle or a length may pass its full-turn limit.
const double c_AngleSlack = 1e-9;

// The orientation argument of the constructions that write the counter-clockwise bit
// themselves: bit 0, so that 1 and -1 both mean counter-clockwise.
ULONG CCWBit(VARIANT_BOOL isCCW) { return (isCCW & 1) ? ArcImpl::FlagCCW : 0; }

// The end-point constructions given one length: within the tolerance of a straight piece (the
// excess over it 0) the line arc; a length no arc over the chord has empties the arc and fails;
// otherwise the arc of the radius the length gives.
HRESULT EndPointsAndLength(Arc& arc, IPoint* from, IPoint* to, VARIANT_BOOL isCCW, double length, double excess,
                           bool impossible, double radius, bool minor) {
  {
    ToleranceScope scope(static_cast<ISpatialReference*>(arc.SpatialReference()), length, false, 0);
    if (std::fabs(excess) <= Vector2D::ToleranceInForce(0)) return arc.ConstructLineArc(from, to);
  }
  if (impossible) {
    arc.SetEmpty();
    return arc.Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IConstructCircularArc);
  }
  return arc.ConstructEndPointsRadius(from, to, isCCW, radius, minor ? VARIANT_TRUE : VARIANT_FALSE);
}

}  // namespace

// ---- Steps the constructions share ------------------------------------------------------------

HRESULT Arc::ConstructionArguments(std::initializer_list<IPoint*> points, WKSPoint* coords,
                                   std::initializer_list<double> measures) {
  for (IPoint* p : points)
    if (!p) return E_POINTER;
  for (IPoint* p : points) {
    VARIANT_BOOL empty = VARIANT_TRUE;
    HRESULT hr = p->get_IsEmpty(&empty);
    if (FAILED(hr)) return hr;
    if (empty) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IConstructCircularArc);
    if (FAILED(hr = p->QueryCoords(&coords->X, &coords->Y))) return hr;
    ++coords;
  }
  return CheckMeasures(measures);
}

HRESULT Arc::CheckMeasures(std::initializer_list<double> measures) {
  for (double m : measures) {
    if (std::isfinite(m)) continue;
    SetEmpty();
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IConstructCircularArc);
  }
  return S_OK;
}

// ---- Line arcs --------------------------------------------------------------------------------

HRESULT Arc::ConstructLineArc(IPoint* from, IPoint* to) {
  WKSPoint given[2];
  if (HRESULT hr = ConstructionArguments({from, to}, given, {}); FAILED(hr)) return hr;
  const WKSPoint &f = given[0], &t = given[1];
  return vxGuard(this, IID_IConstructCircularArc, [&]() -> HRESULT {
    PutEndPointAttributes(from, to);  // may allocate: before the value changes
    m_arc.m_flags = ArcImpl::FlagLine;
    m_arc.m_from = f;
    m_arc.m_to = t;
    return S_OK;
  });
}

HRESULT Arc::ConstructLineArc(IPoint* from, double angle, double length) {
  WKSPoint f;
  if (HRESULT hr = ConstructionArguments({from}, &f, {angle, length}); FAILED(hr)) return hr;
  Point to(static_cast<IUnknown*>(nullptr));
  if (HRESULT hr = to.ConstructAngleDistance(from, angle, length); FAILED(hr)) return hr;
  return ConstructLineArc(from, static_cast<IPoint*>(&to));
}

// ---- Full circle and end points with one measure -----------------------------------------------

HRESULT Arc::ConstructCircle(IPoint* center, double radius, VARIANT_BOOL isCCW) {
  WKSPoint c;
  if (HRESULT hr = ConstructionArguments({center}, &c, {radius}); FAILED(hr)) return hr;
  // Starts and ends at the top of the circle.
  return PutCoordsByAngle(center, c_Pi * 0.5, isCCW ? c_TwoPi : -c_TwoPi, std::fabs(radius));
}

HRESULT Arc::ConstructEndPointsAngle(IPoint* from, IPoint* to, VARIANT_BOOL isCCW, double centralAngle) {
  WKSPoint given[2];
  if (HRESULT hr = ConstructionArguments({from, to}, given, {centralAngle}); FAILED(hr)) return hr;
  const WKSPoint &f = given[0], &t = given[1];
  // No full circle passes through two distinct points.
  if (!ArcImpl::SamePoint(f, t) && std::fabs(centralAngle) >= c_TwoPi - c_AngleSlack)
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IConstructCircularArc);
  return vxGuard(this, IID_IConstructCircularArc, [&]() -> HRESULT {
    PutEndPointAttributes(from, to);
    m_arc.ConstructEndPointsCentralAngle(f, t, isCCW != 0, centralAngle);
    return S_OK;
  });
}

HRESULT Arc::ConstructEndPointsArc(IPoint* from, IPoint* to, VARIANT_BOOL isCCW, double arcLength) {
  WKSPoint given[2];
  if (HRESULT hr = ConstructionArguments({from, to}, given, {arcLength}); FAILED(hr)) return hr;
  const double chord = Norm(Sub(given[1], given[0]), 2);
  const double length = std::fabs(arcLength);
  // No arc is shorter than its chord; up to the half circle over the chord it is the minor one.
  return EndPointsAndLength(*this, from, to, isCCW, length, length - chord, length < chord,
                            Conic2D::RadiusFromArcAndChord(length, chord), length <= chord * c_Pi * 0.5);
}

HRESULT Arc::ConstructEndPointsTangent(IPoint* from, IPoint* to, VARIANT_BOOL isCCW, double tangentLength) {
  WKSPoint given[2];
  if (HRESULT hr = ConstructionArguments({from, to}, given, {tangentLength}); FAILED(hr)) return hr;
  const double chord = Norm(Sub(given[1], given[0]), 2);
  const double tangent = std::fabs(tangentLength);
  // The end tangents of an arc meet no nearer to its ends than half the chord.
  return EndPointsAndLength(*this, from, to, isCCW, tangent, chord - 2 * tangent, chord > 2 * tangent,
                            Conic2D::RadiusFromChordAndTangent(chord, tangent), true);
}

HRESULT Arc::ConstructThreePoints(IPoint* from, IPoint* middle, IPoint* to, VARIANT_BOOL keepCenter) {
  WKSPoint given[3];
  if (HRESULT hr = ConstructionArguments({from, middle, to}, given, {}); FAILED(hr)) return hr;
  const WKSPoint &f = given[0], &m = given[1], &t = given[2];
  return vxGuard(this, IID_IConstructCircularArc, [&]() -> HRESULT {
    ArcImpl staged = m_arc;
    staged.ConstructThreePoints(f, m, t, keepCenter != 0);
    if (staged.IsEmpty()) {
      m_arc = staged;
      SetAttributesEmpty();
      // A success that tells the caller no arc was made.
      return Error(VX_S_NO_ARC, c_msgBadValue, 0, IID_IConstructCircularArc);
    }
    PutEndPointAttributes(from, to);
    m_arc = staged;
    return S_OK;
  });
}

// ---- About a center from a start point ---------------------------------------------------------

HRESULT Arc::ConstructArcDistance(IPoint* center, IPoint* from, VARIANT_BOOL isCCW, double arcLength) {
  WKSPoint given[2];
  if (HRESULT hr = ConstructionArguments({center, from}, given, {arcLength}); FAILED(hr)) return hr;
  const WKSPoint &c = given[0], &f = given[1];
  double length = std::fabs(arcLength);
  SetEmpty();
  m_arc.m_center = c;
  m_arc.m_from = f;
  const double r = Norm(Sub(f, c), 2);
  m_arc.m_radius = r;
  if (r == 0 || length == 0 || length > (c_TwoPi + c_AngleSlack) * r)
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IConstructCircularArc);
  if (length > c_TwoPi * r) length = c_TwoPi * r;
  return vxGuard(this, IID_IConstructCircularArc, [&]() -> HRESULT {
    PutFromPointAttributes(from);
    const ULONG ccw = CCWBit(isCCW);
    double sweep = ccw ? length / r : -length / r;
    const double fromAngle = Angle(Sub(f, c));
    m_arc.m_flags = ccw;
    m_arc.m_fromAngle = fromAngle;
    if (std::fabs(sweep) <= c_Pi) m_arc.m_flags |= ArcImpl::FlagMinor;
    if (std::fabs(sweep) > c_TwoPi - c_AngleSlack) {
      sweep = ccw ? c_TwoPi : -c_TwoPi;
      m_arc.m_to = f;
    } else {
      m_arc.m_to = ArcImpl::OnCircle(c, r, fromAngle + sweep);
    }
    m_arc.m_centralAngle = sweep;
    return S_OK;
  });
}

HRESULT Arc::ConstructChordDistance(IPoint* center, IPoint* from, VARIANT_BOOL isCCW, double chordLength) {
  WKSPoint given[2];
  if (HRESULT hr = ConstructionArguments({center, from}, given, {chordLength}); FAILED(hr)) return hr;
  const WKSPoint &c = given[0], &f = given[1];
  const double chord = std::fabs(chordLength);
  SetEmpty();
  m_arc.m_center = c;
  m_arc.m_from = f;
  const double r = Norm(Sub(f, c), 2);
  m_arc.m_radius = r;
  return vxGuard(this, IID_IConstructCircularArc, [&]() -> HRESULT {
    ToleranceScope scope(static_cast<ISpatialReference*>(SpatialReference()), r, false, Awareness());
    const double tol = Vector2D::ToleranceInForce(0);
    if (!(chord > tol) || chord > 2 * r + tol)
      return Error(VX_E_OUT_OF_RANGE, c_msgChordRange, 0, IID_IConstructCircularArc);
    PutFromPointAttributes(from);
    const ULONG ccw = CCWBit(isCCW);
    const double fromAngle = Angle(Sub(f, c));
    double sweep;
    if (chord <= 2 * r - tol) {
      sweep = 2 * std::asin(chord * 0.5 / r);
      if (!ccw) sweep = -sweep;
      m_arc.m_to = ArcImpl::OnCircle(c, r, fromAngle + sweep);
    } else {
      // Within the tolerance of the diameter: the half circle.
      sweep = ccw ? c_Pi : -c_Pi;
      m_arc.m_to = Sub(Mul(2, c), f);
    }
    m_arc.m_flags = ccw | ArcImpl::FlagMinor;
    m_arc.m_fromAngle = fromAngle;
    m_arc.m_centralAngle = sweep;
    return S_OK;
  });
}

HRESULT Arc::ConstructChordDistanceEx(IPoint* center, IPoint* from, VARIANT_BOOL isCCW, double chordLength,
                                      VARIANT_BOOL isMinor) {
  if (isMinor) return ConstructChordDistance(center, from, isCCW, chordLength);
  // The minor arc of the opposite sense ends where the major arc of the asked sense does.
  HRESULT hr = ConstructChordDistance(center, from, isCCW == 0 ? VARIANT_TRUE : VARIANT_FALSE, chordLength);
  return FAILED(hr) ? hr : Complement();
}

HRESULT Arc::ConstructTangentDistance(IPoint* center, IPoint* from, VARIANT_BOOL isCCW, double tangentLength) {
  WKSPoint given[2];
  if (HRESULT hr = ConstructionArguments({center, from}, given, {tangentLength}); FAILED(hr)) return hr;
  const WKSPoint &c = given[0], &f = given[1];
  // The chord of the arc whose end tangents meet t from its ends: 2 r t / hypot(t, r).
  const double t = std::fabs(tangentLength);
  const double r = Norm(Sub(f, c), 2);
  const double chord = t > 0 ? 2 * r * t / std::hypot(t, r) : 0;
  return ConstructChordDistance(center, from, isCCW, chord);
}

}  // namespace KOVA
