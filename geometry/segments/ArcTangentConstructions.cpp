// The arc's constructions that continue something drawn: from one end of a segment, keeping
// its tangent there (the tangent family), or from a point along a chord direction (the bearing
// family). Every member reduces its two measures to those of one core and ends in the
// constructions from points. The tangent segment is read only through its interfaces; a
// segment that has no tangent at the asked end fails the construction with its own answer.
#include <cmath>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "kernel/Conic.h"
#include "kernel/WKSOps.h"

namespace KOVA {

using namespace WKS;

namespace {

const double c_Pi = NumericConstants::Pi;
const double c_TwoPi = c_Pi + c_Pi;
const double c_AngleSlack = 1e-9;

// What the segment's tangent or normal query wrote into a line of our own: its from point
// with the segment's values there, and its to point.
struct EndLine {
  Point from{static_cast<IUnknown*>(nullptr)};
  Point to{static_cast<IUnknown*>(nullptr)};
  WKSPoint From() const { return static_cast<WKSPoint>(from); }
  WKSPoint To() const { return static_cast<WKSPoint>(to); }
};

// The segment's tangent (or normal) of the given length at its start or end. A failed query
// is passed on: a segment without direction there fixes no tangent arc. So is a query that
// answers success with no direction, as a segment of another library might.
HRESULT QueryEndLine(Arc& arc, ISegment* segment, bool atStart, bool normal, double length, EndLine& out) {
  ComPtr<ILine> line;
  line.Attach((new Line(static_cast<ISpatialReference*>(nullptr)))->AsLine());
  const double ratio = atStart ? 0.0 : 1.0;
  HRESULT hr = normal ? segment->QueryNormal(kovaNoExtension, ratio, VARIANT_TRUE, length, line.Get())
                      : segment->QueryTangent(kovaNoExtension, ratio, VARIANT_TRUE, length, line.Get());
  if (SUCCEEDED(hr)) hr = line->QueryFromPoint(static_cast<IPoint*>(&out.from));
  if (SUCCEEDED(hr)) hr = line->QueryToPoint(static_cast<IPoint*>(&out.to));
  if (FAILED(hr)) return hr;
  const WKSPoint step = Sub(out.To(), out.From());
  if (!(std::isfinite(step.X) && std::isfinite(step.Y)) || (step.X == 0 && step.Y == 0))
    return arc.Error(VX_E_ZERO_LENGTH, c_msgNoDirection, 0, IID_IConstructCircularArc);
  return S_OK;
}

}  // namespace

// ---- Steps the two families share ----------------------------------------------------------------

// The members given two lengths: the first and second as given, the excess of the pair over a
// straight piece, and whether no circle has the pair (an arc or chord at least twice the
// tangent, an arc not longer than its chord). Within the tolerance of the straight piece a line
// arc; otherwise a first length of 0 or an impossible pair fails with the arc unchanged.
template <class Straight, class Reduce>
HRESULT Arc::TwoLengths(double first, double second, double excess, bool impossible, Straight straight, Reduce reduce) {
  if (HRESULT hr = CheckMeasures({first, second}); FAILED(hr)) return hr;
  return vxGuard(this, IID_IConstructCircularArc, [&]() -> HRESULT {
    ToleranceScope scope(static_cast<ISpatialReference*>(SpatialReference()), std::fabs(first), false, 0);
    if (std::fabs(excess) <= Vector2D::ToleranceInForce(0)) return straight();
    if (first == 0 || impossible) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IConstructCircularArc);
    return reduce();
  });
}

// ---- The tangent family -----------------------------------------------------------------------

HRESULT Arc::ConstructLineArc(ISegment* tangent, short atStart, double length) {
  if (!tangent) return E_POINTER;
  if (HRESULT hr = CheckMeasures({length}); FAILED(hr)) return hr;
  return vxGuard(this, IID_IConstructCircularArc, [&]() -> HRESULT {
    EndLine unit;
    HRESULT hr = QueryEndLine(*this, tangent, atStart != 0, false, 1.0, unit);
    if (FAILED(hr)) return hr;
    const WKSPoint end = unit.From();
    const WKSPoint step = Mul(length, Sub(unit.To(), end));
    m_arc.m_flags = ArcImpl::FlagLine;
    m_arc.m_from = atStart ? Sub(end, step) : end;
    m_arc.m_to = atStart ? end : Add(end, step);
    return S_OK;
  });
}

HRESULT Arc::ConstructTangentRadiusAndDistance(ISegment* tangent, short atStart, short isCCW, double radius,
                                               double distance, DistanceEnum kind, short isMinor) {
  if (!tangent) return E_POINTER;
  if (HRESULT hr = CheckMeasures({radius, distance}); FAILED(hr)) return hr;
  const double r = std::fabs(radius);
  double dist = std::fabs(distance);
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (tangent->get_IsEmpty(&empty) == S_OK) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IConstructCircularArc);
  if (r == 0 || dist == 0) {
    SetEmpty();
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IConstructCircularArc);
  }
  return vxGuard(this, IID_IConstructCircularArc, [&]() -> HRESULT {
    // The normal points right of the segment for a positive length: a counter-clockwise arc
    // has its center on the left.
    EndLine normal;
    HRESULT hr = QueryEndLine(*this, tangent, atStart != 0, true, isCCW ? -r : r, normal);
    if (FAILED(hr)) return hr;
    IPoint* center = static_cast<IPoint*>(&normal.to);
    IPoint* from = static_cast<IPoint*>(&normal.from);
    // An arc that is to end at the segment's start is built from there the other way round.
    const VARIANT_BOOL orientation = atStart == isCCW ? VARIANT_FALSE : VARIANT_TRUE;
    switch (kind) {
      case DistanceArc:
        hr = ConstructArcDistance(center, from, orientation, std::fmin(dist, c_TwoPi * r));
        break;
      case DistanceChord:
        hr = ConstructChordDistanceEx(center, from, orientation, std::fmin(dist, 2 * r), isMinor);
        break;
      case DistanceTangent:
        hr = ConstructTangentDistance(center, from, orientation, dist);
        break;
      default:  // no interface operation passes another kind
        return Error(E_UNEXPECTED, c_msgBadValue, 0, IID_IConstructCircularArc);
    }
    if (SUCCEEDED(hr) && atStart) ReverseOrientation();
    return hr;
  });
}

HRESULT Arc::ConstructTangentRadiusArc(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double radius,
                                       double arcLength) {
  return ConstructTangentRadiusAndDistance(tangent, atStart, isCCW, radius, arcLength, DistanceArc, VARIANT_TRUE);
}

HRESULT Arc::ConstructTangentRadiusChord(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double radius,
                                         double chordLength) {
  return ConstructTangentRadiusAndDistance(tangent, atStart, isCCW, radius, chordLength, DistanceChord, VARIANT_TRUE);
}

HRESULT Arc::ConstructTangentRadiusChordEx(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double radius,
                                           double chordLength, VARIANT_BOOL isMinor) {
  return ConstructTangentRadiusAndDistance(tangent, atStart, isCCW, radius, chordLength, DistanceChord, isMinor);
}

HRESULT Arc::ConstructTangentRadiusTangent(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double radius,
                                           double tangentLength) {
  return ConstructTangentRadiusAndDistance(tangent, atStart, isCCW, radius, tangentLength, DistanceTangent,
                                           VARIANT_TRUE);
}

HRESULT Arc::ConstructTangentRadiusAngle(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double radius,
                                         double centralAngle) {
  if (!tangent) return E_POINTER;
  if (HRESULT hr = CheckMeasures({radius, centralAngle}); FAILED(hr)) return hr;
  if (radius != 0) {
    const double r = std::fabs(radius);
    return ConstructTangentRadiusAndDistance(tangent, atStart, isCCW, r, r * std::fabs(centralAngle), DistanceArc,
                                             VARIANT_TRUE);
  }
  // No radius: the point arc at that end, turning through the angle from the tangent there.
  const double sweep = isCCW ? std::fabs(centralAngle) : -std::fabs(centralAngle);
  if (std::fabs(sweep) > c_TwoPi + c_AngleSlack)
    return Error(VX_E_DEGENERATE_CONSTRUCTION, c_msgAngleLimit, 0, IID_IConstructCircularArc);
  return vxGuard(this, IID_IConstructCircularArc, [&]() -> HRESULT {
    EndLine unit;
    HRESULT hr = QueryEndLine(*this, tangent, atStart != 0, false, 1.0, unit);
    if (FAILED(hr)) return hr;
    const double theta = Angle(Sub(unit.To(), unit.From()));
    return PutCoordsByAngle(static_cast<IPoint*>(&unit.from), atStart ? theta - sweep : theta, sweep, 0);
  });
}

HRESULT Arc::ConstructTangentAngleArc(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double centralAngle,
                                      double arcLength) {
  if (!tangent) return E_POINTER;
  if (HRESULT hr = CheckMeasures({centralAngle, arcLength}); FAILED(hr)) return hr;
  const double a = std::fabs(centralAngle), d = std::fabs(arcLength);
  if (a <= c_AngleSlack) return ConstructLineArc(tangent, atStart, d);
  return ConstructTangentRadiusAndDistance(tangent, atStart, isCCW, d / a, d, DistanceArc, VARIANT_TRUE);
}

HRESULT Arc::ConstructTangentAngleChord(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                        double centralAngle, double chordLength) {
  const double a = std::fabs(centralAngle), c = std::fabs(chordLength);
  if (a >= c_TwoPi - c_AngleSlack)
    return Error(VX_E_DEGENERATE_CONSTRUCTION, c_msgAngleLimit, 0, IID_IConstructCircularArc);
  if (!tangent) return E_POINTER;
  if (HRESULT hr = CheckMeasures({centralAngle, chordLength}); FAILED(hr)) return hr;
  const double r = a > 0 ? (c * 0.5) / std::sin(a * 0.5) : 0;
  return ConstructTangentRadiusAndDistance(tangent, atStart, isCCW, r, c, DistanceChord, VARIANT_TRUE);
}

HRESULT Arc::ConstructTangentAngleTangent(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                          double centralAngle, double tangentLength) {
  const double a = std::fabs(centralAngle), t = std::fabs(tangentLength);
  if (a >= c_Pi - c_AngleSlack)
    return Error(VX_E_DEGENERATE_CONSTRUCTION, c_msgAngleLimit, 0, IID_IConstructCircularArc);
  if (!tangent) return E_POINTER;
  if (HRESULT hr = CheckMeasures({centralAngle, tangentLength}); FAILED(hr)) return hr;
  const double r = a > 0 ? t / std::tan(a * 0.5) : 0;
  return ConstructTangentRadiusAndDistance(tangent, atStart, isCCW, r, t, DistanceTangent, VARIANT_TRUE);
}

// The two-length members: a pair within the tolerance of a straight piece gives a line arc
// of the first length (the chord where there is one); pairs no circle has fail unchanged.
HRESULT Arc::ConstructTangentArcTangent(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double arcLength,
                                        double tangentLength) {
  if (!tangent) return E_POINTER;
  const double d = std::fabs(arcLength), t = std::fabs(tangentLength);
  return TwoLengths(
      arcLength, tangentLength, d - 2 * t, d >= 2 * t, [&] { return ConstructLineArc(tangent, atStart, d); },
      [&] {
        return ConstructTangentRadiusAndDistance(tangent, atStart, isCCW, Conic2D::RadiusFromArcAndTangent(d, t), d,
                                                 DistanceArc, VARIANT_TRUE);
      });
}

HRESULT Arc::ConstructTangentChordTangent(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW,
                                          double chordLength, double tangentLength) {
  if (!tangent) return E_POINTER;
  const double c = std::fabs(chordLength), t = std::fabs(tangentLength);
  return TwoLengths(
      chordLength, tangentLength, c - 2 * t, c >= 2 * t, [&] { return ConstructLineArc(tangent, atStart, c); },
      [&] {
        return ConstructTangentRadiusAndDistance(tangent, atStart, isCCW, Conic2D::RadiusFromChordAndTangent(c, t), c,
                                                 DistanceChord, VARIANT_TRUE);
      });
}

HRESULT Arc::ConstructTangentChordArc(ISegment* tangent, VARIANT_BOOL atStart, VARIANT_BOOL isCCW, double chordLength,
                                      double arcLength) {
  if (!tangent) return E_POINTER;
  const double c = std::fabs(chordLength), d = std::fabs(arcLength);
  return TwoLengths(
      chordLength, arcLength, d - c, d <= c, [&] { return ConstructLineArc(tangent, atStart, c); },
      [&] {
        return ConstructTangentRadiusAndDistance(tangent, atStart, isCCW, Conic2D::RadiusFromArcAndChord(d, c), d,
                                                 DistanceArc, VARIANT_TRUE);
      });
}

HRESULT Arc::ConstructTangentAndPoint(ISegment* tangent, VARIANT_BOOL atStart, IPoint* point) {
  if (!tangent) return E_POINTER;
  WKSPoint q;
  if (HRESULT hr = ConstructionArguments({point}, &q, {}); FAILED(hr)) return hr;
  return vxGuard(this, IID_IConstructCircularArc, [&]() -> HRESULT {
    // The fixed end: the segment's end point (atStart zero) or start point, with its values.
    Point end(static_cast<IUnknown*>(nullptr));
    {
      ErrorRecordScope keep;  // an empty segment has no end to read
      if (FAILED(atStart ? tangent->QueryFromPoint(static_cast<IPoint*>(&end))
                         : tangent->QueryToPoint(static_cast<IPoint*>(&end))))
        end.SetEmpty();
    }
    VARIANT_BOOL endEmpty = VARIANT_TRUE;
    end.get_IsEmpty(&endEmpty);
    if (endEmpty) {
      SetEmpty();
      return Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_IConstructCircularArc);
    }
    const WKSPoint p = static_cast<WKSPoint>(end);
    if (atStart)
      PutEndPointAttributes(point, static_cast<IPoint*>(&end));
    else
      PutEndPointAttributes(static_cast<IPoint*>(&end), point);
    // First the unit line arc along the tangent with the segment's end at its fixed end; then
    // its free end moves to the point, keeping the tangent at the fixed one.
    EndLine unit;
    HRESULT hr;
    {
      ErrorRecordScope keep;  // a failed query is answered below
      hr = QueryEndLine(*this, tangent, atStart != 0, false, atStart ? -1.0 : 1.0, unit);
    }
    m_arc.m_flags = ArcImpl::FlagLine;
    if (FAILED(hr)) {
      m_arc.m_from = atStart ? q : p;
      m_arc.m_to = atStart ? p : q;
      return Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_IConstructCircularArc);
    }
    m_arc.m_from = atStart ? unit.To() : p;
    m_arc.m_to = atStart ? p : unit.To();
    return atStart ? put_FromPoint(point) : put_ToPoint(point);
  });
}

// ---- The bearing family -----------------------------------------------------------------------

HRESULT Arc::ConstructBearingRadiusAngle(IPoint* from, double bearing, VARIANT_BOOL isCCW, double radius,
                                         double centralAngle) {
  WKSPoint f;
  if (HRESULT hr = ConstructionArguments({from}, &f, {bearing, radius, centralAngle}); FAILED(hr)) return hr;
  const double r = std::fabs(radius), a = std::fabs(centralAngle);
  // Beyond a full turn the chord would point backwards.
  if (a >= c_TwoPi + c_AngleSlack)
    return Error(VX_E_DEGENERATE_CONSTRUCTION, c_msgAngleLimit, 0, IID_IConstructCircularArc);
  if (std::fabs(a - c_TwoPi) < c_AngleSlack) {
    // The full circle whose start tangent is the limit of the chord directions.
    const double b = isCCW ? bearing - c_Pi * 0.5 : bearing + c_Pi * 0.5;
    Point center(ArcImpl::OnCircle(f, r, b), nullptr);
    return PutCoordsByAngle(static_cast<IPoint*>(&center), b + c_Pi, isCCW ? c_TwoPi : -c_TwoPi, r);
  }
  Point to(static_cast<IUnknown*>(nullptr));
  HRESULT hr = to.ConstructAngleDistance(from, bearing, 2 * r * std::sin(0.5 * a));
  if (FAILED(hr)) return hr;
  return ConstructEndPointsRadius(from, static_cast<IPoint*>(&to), isCCW, r, a <= c_Pi ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT Arc::ConstructBearingRadiusArc(IPoint* from, double bearing, VARIANT_BOOL isCCW, double radius,
                                       double arcLength) {
  if (HRESULT hr = CheckMeasures({radius, arcLength}); FAILED(hr)) return hr;
  const double r = std::fabs(radius);
  return ConstructBearingRadiusAngle(from, bearing, isCCW, r, r == 0 ? 0 : std::fabs(arcLength) / r);
}

HRESULT Arc::ConstructBearingRadiusChord(IPoint* from, double bearing, VARIANT_BOOL isCCW, double radius,
                                         double chordLength, VARIANT_BOOL isMinor) {
  WKSPoint f;
  if (HRESULT hr = ConstructionArguments({from}, &f, {bearing, radius, chordLength}); FAILED(hr)) return hr;
  Point to(static_cast<IUnknown*>(nullptr));
  HRESULT hr = to.ConstructAngleDistance(from, bearing, std::fabs(chordLength));
  if (FAILED(hr)) return hr;
  return ConstructEndPointsRadius(from, static_cast<IPoint*>(&to), isCCW, radius, isMinor);
}

HRESULT Arc::ConstructBearingRadiusTangent(IPoint* from, double bearing, VARIANT_BOOL isCCW, double radius,
                                           double tangentLength) {
  if (HRESULT hr = CheckMeasures({radius, tangentLength}); FAILED(hr)) return hr;
  const double r = std::fabs(radius);
  return ConstructBearingRadiusAngle(from, bearing, isCCW, r, 2 * std::atan2(std::fabs(tangentLength), r));
}

HRESULT Arc::ConstructBearingAngleArc(IPoint* from, double bearing, VARIANT_BOOL isCCW, double centralAngle,
                                      double arcLength) {
  if (HRESULT hr = CheckMeasures({centralAngle, arcLength}); FAILED(hr)) return hr;
  const double a = std::fabs(centralAngle);
  return ConstructBearingRadiusAngle(from, bearing, isCCW, a == 0 ? 0 : std::fabs(arcLength) / a, a);
}

HRESULT Arc::ConstructBearingAngleChord(IPoint* from, double bearing, VARIANT_BOOL isCCW, double centralAngle,
                                        double chordLength) {
  const double a = std::fabs(centralAngle);
  if (a >= c_TwoPi - c_AngleSlack)
    return Error(VX_E_DEGENERATE_CONSTRUCTION, c_msgAngleLimit, 0, IID_IConstructCircularArc);
  if (HRESULT hr = CheckMeasures({centralAngle, chordLength}); FAILED(hr)) return hr;
  const double s = std::sin(a * 0.5);
  return ConstructBearingRadiusAngle(from, bearing, isCCW, s == 0 ? 0 : 0.5 * std::fabs(chordLength) / s, a);
}

HRESULT Arc::ConstructBearingAngleTangent(IPoint* from, double bearing, VARIANT_BOOL isCCW, double centralAngle,
                                          double tangentLength) {
  const double a = std::fabs(centralAngle);
  if (a >= c_Pi - c_AngleSlack)
    return Error(VX_E_DEGENERATE_CONSTRUCTION, c_msgAngleLimit, 0, IID_IConstructCircularArc);
  if (HRESULT hr = CheckMeasures({centralAngle, tangentLength}); FAILED(hr)) return hr;
  // No turn: the end tangents never meet, whatever the tangent length.
  if (a == 0) {
    SetEmpty();
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IConstructCircularArc);
  }
  return ConstructBearingRadiusAngle(from, bearing, isCCW, std::fabs(tangentLength) / std::tan(0.5 * a), a);
}

HRESULT Arc::ConstructBearingArcTangent(IPoint* from, double bearing, VARIANT_BOOL isCCW, double arcLength,
                                        double tangentLength) {
  if (!from) return E_POINTER;
  const double d = std::fabs(arcLength), t = std::fabs(tangentLength);
  return TwoLengths(
      arcLength, tangentLength, d - 2 * t, d >= 2 * t, [&] { return ConstructLineArc(from, bearing, d); },
      [&] { return ConstructBearingRadiusArc(from, bearing, isCCW, Conic2D::RadiusFromArcAndTangent(d, t), d); });
}

HRESULT Arc::ConstructBearingChordTangent(IPoint* from, double bearing, VARIANT_BOOL isCCW, double chordLength,
                                          double tangentLength) {
  if (!from) return E_POINTER;
  const double c = std::fabs(chordLength), t = std::fabs(tangentLength);
  return TwoLengths(
      chordLength, tangentLength, c - 2 * t, c >= 2 * t, [&] { return ConstructLineArc(from, bearing, c); },
      [&] { return ConstructBearingRadiusTangent(from, bearing, isCCW, Conic2D::RadiusFromChordAndTangent(c, t), t); });
}

HRESULT Arc::ConstructBearingChordArc(IPoint* from, double bearing, VARIANT_BOOL isCCW, double chordLength,
                                      double arcLength) {
  if (!from) return E_POINTER;
  const double c = std::fabs(chordLength), d = std::fabs(arcLength);
  return TwoLengths(
      chordLength, arcLength, d - c, d <= c, [&] { return ConstructLineArc(from, bearing, c); },
      [&] { return ConstructBearingRadiusArc(from, bearing, isCCW, Conic2D::RadiusFromArcAndChord(d, c), d); });
}

}  // namespace KOVA
