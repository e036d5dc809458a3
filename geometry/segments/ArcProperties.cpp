// The arc's ICircularArc accessors and setters, its end-point setters and the two end-point
// constructions the setters end in: the frame around the value class (argument checks,
// emptiness, tolerances, the ends' Z, M and ID).
#include <algorithm>
#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "kernel/Conic.h"
#include "kernel/Vector.h"

namespace KOVA {

namespace {

using namespace WKS;

const double c_NaN = NumericConstants::TheNaN;
constexpr double c_Pi = 3.14159265358979323846;
constexpr double c_TwoPi = c_Pi + c_Pi;
constexpr double c_SweepSlack = ArcImpl::c_SweepSlack;

VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }
HRESULT Answer(bool b) { return b ? S_OK : S_FALSE; }

WKSPoint CoordsOf(IPoint* p) {
  WKSPoint w{c_NaN, c_NaN};
  ErrorRecordScope keep;  // an empty point answers NaN, which the callers test
  p->QueryCoords(&w.X, &w.Y);
  return w;
}

bool IsFinite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// An end as QueryFromPoint and QueryToPoint give it, for an arc that is not empty (their
// answer is then S_OK or the point's own refusal, which leaves it emptied).
void FillEnd(Arc& arc, IPoint* point, bool from) {
  ErrorRecordScope keep;
  if (from)
    arc.QueryFromPoint(point);
  else
    arc.QueryToPoint(point);
}

// The end's Z, M and ID take the old segment's values at ratio t (every attribute, aware or
// not); the awareness stays.
void InterpolateEnd(SegmentAttributes* attributes, double t, bool atFrom) {
  if (!attributes) return;
  PointAttributes values = PointAttributes::Empty();
  attributes->InterpolateAttributes(t, false, values);
  (atFrom ? attributes->from : attributes->to).SetAttributes(values);
}

// The sweep from the from angle to the to angle (-pi, pi], as the from angle is.
double WrapToAngle(double t) {
  if (t > c_Pi) return t - c_TwoPi;
  if (t <= -c_Pi) return t + c_TwoPi;
  return t;
}

}  // namespace

// ---- Emptiness and line arcs ---------------------------------------------------------------

namespace {

// What every operation on the circle checks: an empty arc fails, a line arc has no circle and
// says so with a success code (callers that only test for failure go on). S_OK otherwise.
HRESULT NeedsCircle(Arc& arc) {
  const ArcImpl& a = arc.Value();
  if (a.IsEmpty()) return arc.Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICircularArc);
  if (a.IsLine()) return arc.Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICircularArc);
  return S_OK;
}

// A measure of the circle: NaN unless the arc has one.
template <class Measure>
HRESULT ReadMeasure(Arc& arc, double* out, Measure measure) {
  if (!out) return E_POINTER;
  *out = c_NaN;
  if (HRESULT hr = NeedsCircle(arc); hr != S_OK) return hr;
  *out = measure(arc.Value());
  return S_OK;
}

}  // namespace

// ---- ICircularArc: reading -----------------------------------------------------------------

HRESULT Arc::QueryCoords(IPoint* center, IPoint* from, IPoint* to, VARIANT_BOOL* isCCW, VARIANT_BOOL* isMinor) {
  if (isCCW) *isCCW = VARIANT_FALSE;
  if (isMinor) *isMinor = VARIANT_FALSE;
  return vxGuard(this, IID_ICircularArc, [&]() -> HRESULT {
    // Every given point answers something defined, whatever the arc is.
    for (IPoint* p : {center, from, to})
      if (p) CleanGeometry(p);
    if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICircularArc);
    if (from) FillEnd(*this, from, true);
    if (to) FillEnd(*this, to, false);
    if (m_arc.IsLine()) return Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICircularArc);
    if (center) {
      ErrorRecordScope keep;
      center->PutCoords(m_arc.m_center.X, m_arc.m_center.Y);
    }
    if (isCCW) *isCCW = Bool(m_arc.IsCCW());
    if (isMinor) *isMinor = Bool(m_arc.IsMinor());
    return S_OK;
  });
}

HRESULT Arc::QueryCoordsByAngle(IPoint* center, double* fromAngle, double* centralAngle, double* radius) {
  for (double* out : {fromAngle, centralAngle, radius})
    if (out) *out = c_NaN;
  if (center) {
    HRESULT hr = QueryCenterPoint(center);
    if (hr != S_OK) return hr;
  } else {
    if (HRESULT hr = NeedsCircle(*this); hr != S_OK) return hr;
  }
  m_arc.UpdateRadius();
  m_arc.UpdateAngles();
  if (fromAngle) *fromAngle = m_arc.m_fromAngle;
  if (centralAngle) *centralAngle = m_arc.m_centralAngle;
  if (radius) *radius = m_arc.m_radius;
  return S_OK;
}

HRESULT Arc::get_CenterPoint(IPoint** center) {
  if (!center) return E_POINTER;
  *center = nullptr;
  if (HRESULT hr = NeedsCircle(*this); hr != S_OK) return hr;
  return vxGuard(this, IID_ICircularArc, [&]() -> HRESULT {
    *center = static_cast<IPoint*>(new Point(m_arc.m_center, SpatialReference()));
    return S_OK;
  });
}

HRESULT Arc::QueryCenterPoint(IPoint* center) {
  if (!center) return E_POINTER;
  return vxGuard(this, IID_ICircularArc, [&]() -> HRESULT {
    CleanGeometry(center);
    if (HRESULT hr = NeedsCircle(*this); hr != S_OK) return hr;
    ErrorRecordScope keep;
    return keep.Finish(center->PutCoords(m_arc.m_center.X, m_arc.m_center.Y));
  });
}

HRESULT Arc::get_Radius(double* radius) {
  return ReadMeasure(*this, radius, [](ArcImpl& a) {
    a.UpdateRadius();
    return a.m_radius;
  });
}

HRESULT Arc::get_FromAngle(double* angle) {
  return ReadMeasure(*this, angle, [](ArcImpl& a) {
    a.UpdateAngles();
    return a.m_fromAngle;
  });
}

HRESULT Arc::get_ToAngle(double* angle) {
  return ReadMeasure(*this, angle, [](ArcImpl& a) {
    a.UpdateAngles();
    return WrapToAngle(a.m_fromAngle + a.m_centralAngle);
  });
}

HRESULT Arc::get_CentralAngle(double* angle) {
  return ReadMeasure(*this, angle, [](ArcImpl& a) {
    a.UpdateAngles();
    return a.m_centralAngle;
  });
}

HRESULT Arc::get_ChordHeight(double* height) {
  if (!height) return E_POINTER;
  *height = c_NaN;
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICircularArc);
  if (m_arc.IsLine() || m_arc.IsPoint()) {
    *height = 0.0;
    return S_OK;
  }
  m_arc.UpdateRadius();
  m_arc.UpdateAngles();
  // r (1 - cos(theta / 2)) for either arc, written without the cancellation of a small sweep.
  // The sweep rather than the chord: near a half circle the chord's last bit moves a height
  // from r and the chord by the square root of r times that bit.
  const double s = std::sin(0.25 * std::fabs(m_arc.m_centralAngle));
  *height = 2 * m_arc.m_radius * s * s;
  return S_OK;
}

HRESULT Arc::get_IsLine(VARIANT_BOOL* isLine) {
  if (!isLine) return E_POINTER;
  *isLine = VARIANT_FALSE;
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IGeometry);
  *isLine = Bool(m_arc.IsLine());
  return Answer(m_arc.IsLine());
}

HRESULT Arc::get_IsPoint(VARIANT_BOOL* isPoint) {
  if (!isPoint) return E_POINTER;
  *isPoint = VARIANT_FALSE;
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IGeometry);
  *isPoint = Bool(m_arc.IsPoint());
  return Answer(m_arc.IsPoint());
}

HRESULT Arc::get_IsCounterClockwise(VARIANT_BOOL* isCCW) {
  if (!isCCW) return E_POINTER;
  *isCCW = VARIANT_FALSE;
  if (HRESULT hr = NeedsCircle(*this); hr != S_OK) return hr;
  *isCCW = Bool(m_arc.IsCCW());
  return Answer(m_arc.IsCCW());
}

HRESULT Arc::get_IsCounterClockwise2(VARIANT_BOOL* counterClockwise) { return get_IsCounterClockwise(counterClockwise); }

HRESULT Arc::get_IsMinor(VARIANT_BOOL* isMinor) {
  if (!isMinor) return E_POINTER;
  *isMinor = VARIANT_FALSE;
  if (HRESULT hr = NeedsCircle(*this); hr != S_OK) return hr;
  m_arc.UpdateAngles();
  *isMinor = Bool(m_arc.IsMinor());
  return Answer(m_arc.IsMinor());
}

// ---- ICircularArc: setting -----------------------------------------------------------------

HRESULT Arc::PutCoords(IPoint* center, IPoint* from, IPoint* to, kovaArcOrientation orientation) {
  if (!center || !from || !to) return E_POINTER;
  return vxGuard(this, IID_ICircularArc, [&]() -> HRESULT {
    const WKSPoint c = CoordsOf(center), f = CoordsOf(from), t = CoordsOf(to);
    if (!IsFinite(c) || !IsFinite(f) || !IsFinite(t)) {
      SetEmpty();
      return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICircularArc);
    }
    // The caller's tolerance, else the spatial reference's, else the default grid's for the
    // three points; the scope puts the caller's back on every exit.
    ToleranceScope scope(SpatialReference(), false, 0);
    if (!GetGlobals()->xyToleranceSet) {
      const WKSPoint given[3] = {c, f, t};
      WKSEnvelope extent = EnvelopeOf(3, given);
      scope.SetByEnvelope(extent);
    }

    bool pointRequest = false;
    {
      ErrorRecordScope keep;
      ComPtr<IRelationalOperator> relation;
      if (SUCCEEDED(relation.QueryFrom(center))) {
        VARIANT_BOOL atFrom = VARIANT_FALSE, atTo = VARIANT_FALSE;
        relation->Equals(from, &atFrom);
        relation->Equals(to, &atTo);
        pointRequest = atFrom && atTo;
      }
    }

    ArcImpl& a = m_arc;
    a.m_flags &= ~ArcImpl::FlagInterior;
    const bool wasEmpty = a.IsEmpty();
    const bool hadCircle = !wasEmpty && !a.IsLine();
    if (hadCircle && pointRequest) a.UpdateAngles();
    PutEndPointAttributes(from, to);  // may allocate: before the value changes
    a.m_center = c;
    a.m_from = f;
    a.m_to = t;

    if (pointRequest) {
      a.m_radius = 0.0;
      a.m_flags |= ArcImpl::FlagPoint | ArcImpl::FlagRadiusCached;
      if (!hadCircle) {
        const bool minor = orientation == kovaArcMinor;
        const bool ccw = orientation == kovaArcCounterClockwise;
        a.m_fromAngle = 0;
        a.m_centralAngle = minor ? 0.0 : (ccw ? c_TwoPi : -c_TwoPi);
        a.m_flags &= ~(ArcImpl::FlagCCW | ArcImpl::FlagMinor);
        a.m_flags |= ArcImpl::FlagAnglesCached | (ccw ? ArcImpl::FlagCCW : 0) | (minor ? ArcImpl::FlagMinor : 0);
      } else {
        const bool against = (orientation == kovaArcClockwise && a.IsCCW()) ||
                             (orientation == kovaArcCounterClockwise && !a.IsCCW()) ||
                             (orientation == kovaArcMinor && !a.IsMinor()) ||
                             (orientation == kovaArcMajor && a.IsMinor());
        if (against) {
          // The other arc of the circle, as Complement gives it: the sweep agrees with the
          // minor flag.
          a.m_centralAngle += a.IsCCW() ? -c_TwoPi : c_TwoPi;
          a.m_flags ^= ArcImpl::FlagCCW | ArcImpl::FlagMinor;
        }
      }
      a.m_flags &= ~(ArcImpl::FlagEmpty | ArcImpl::FlagLine);
      return S_OK;
    }

    a.m_flags &= ~(ArcImpl::FlagRadiusCached | ArcImpl::FlagLine | ArcImpl::FlagPoint);
    const double r = 0.5 * (Norm(Sub(f, c), 2) + Norm(Sub(t, c), 2));
    WKSPoint crossings[2] = {{c_NaN, c_NaN}, {c_NaN, c_NaN}};
    const IntersectResult meet = std::isfinite(r) ? Conic2D::Intersection(f, r, t, r, crossings) : 0;
    const ULONG count = IntersectCount(meet);
    if (count == 2) {
      const WKSPoint d0 = Sub(crossings[0], c), d1 = Sub(crossings[1], c);
      a.m_center = Dot(d0, d0) < Dot(d1, d1) ? crossings[0] : crossings[1];
    } else if (count == 1) {
      a.m_center = crossings[0];
    } else if (!(meet & c_IntersectOverlap)) {
      a.m_center = crossings[0];
    }
    // Ends so far apart that the circles' arithmetic overflows meet nowhere either.
    if (!IsFinite(a.m_center)) {
      SetEmpty();
      return Error(VX_S_NO_ARC, c_msgBadValue, 0, IID_ICircularArc);
    }

    a.UpdateRadius();
    const bool closed = ArcImpl::SamePoint(f, t);
    const bool half = std::fabs(Norm(Sub(f, t), 2) - 2 * a.m_radius) <= Vector2D::RawTolerance();
    auto set = [&a](ULONG bit, bool on) { a.m_flags = on ? (a.m_flags | bit) : (a.m_flags & ~bit); };
    if (!closed && !half) {
      a.m_flags &= ~(ArcImpl::FlagEmpty | ArcImpl::FlagAnglesCached);
      const ULONG side = Vector2D::FindRelation(a.m_center, f, t, RelationSideOnly, false);
      const bool left = (side & RelationLeft) != 0, right = (side & RelationRight) != 0;
      switch (orientation) {
        case kovaArcClockwise: set(ArcImpl::FlagCCW, false), set(ArcImpl::FlagMinor, right); break;
        case kovaArcCounterClockwise: set(ArcImpl::FlagCCW, true), set(ArcImpl::FlagMinor, left); break;
        case kovaArcMinor: set(ArcImpl::FlagCCW, left), set(ArcImpl::FlagMinor, true); break;
        case kovaArcMajor: set(ArcImpl::FlagCCW, right), set(ArcImpl::FlagMinor, false); break;
        default: break;
      }
      return S_OK;
    }
    // The ends alone fix no side: the request does, and a minor or major request on an arc
    // that had a direction keeps it.
    const bool keepCCW = a.IsCCW() && !wasEmpty;
    switch (orientation) {
      case kovaArcClockwise: set(ArcImpl::FlagCCW, false), set(ArcImpl::FlagMinor, !closed); break;
      case kovaArcCounterClockwise: set(ArcImpl::FlagCCW, true), set(ArcImpl::FlagMinor, !closed); break;
      case kovaArcMinor: set(ArcImpl::FlagCCW, keepCCW), set(ArcImpl::FlagMinor, true); break;
      case kovaArcMajor: set(ArcImpl::FlagCCW, keepCCW), set(ArcImpl::FlagMinor, !closed); break;
      default:
        if (!closed) set(ArcImpl::FlagMinor, true);
        break;
    }
    a.m_flags &= ~(ArcImpl::FlagEmpty | ArcImpl::FlagAnglesCached);
    return S_OK;
  });
}

HRESULT Arc::PutCoordsByAngle(IPoint* center, double fromAngle, double centralAngle, double radius) {
  if (!center) return E_POINTER;
  SetEmpty();  // every refusal below leaves the arc empty
  VARIANT_BOOL empty = VARIANT_TRUE;
  {
    ErrorRecordScope keep;
    center->get_IsEmpty(&empty);
  }
  if (empty) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICircularArc);
  if (radius < 0) return Error(VX_S_NEGATIVE_RADIUS, c_msgBadRadius, 0, IID_ICircularArc);
  if (std::fabs(centralAngle) > c_TwoPi + c_SweepSlack) return Error(VX_S_SWEEP_TOO_LARGE, c_msgAngleLimit, 0, IID_ICircularArc);
  if (!std::isfinite(radius) || !std::isfinite(fromAngle) || std::isnan(centralAngle))
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ICircularArc);
  // A sweep the check above lets through is a full turn, whatever the value class's own
  // (narrower) limit would make of it.
  if (std::fabs(centralAngle) > c_TwoPi) centralAngle = std::copysign(c_TwoPi, centralAngle);
  m_arc.PutCoordsByAngle(CoordsOf(center), fromAngle, centralAngle, radius);
  return S_OK;
}

HRESULT Arc::PutRadiusByPoint(IPoint* point) {
  if (!point) return E_POINTER;
  if (m_arc.IsLine()) return Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICircularArc);
  return AsCircularArc()->put_Radius(Norm(Sub(CoordsOf(point), m_arc.m_center), 2));
}

HRESULT Arc::put_Radius(double radius) {
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICircularArc);
  if (!std::isfinite(radius)) {
    SetEmpty();
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ICircularArc);
  }
  if (m_arc.IsLine()) {
    // A line arc becomes the counter-clockwise minor arc of that radius over its chord.
    Point* from = GetScratchPoint(2);
    Point* to = GetScratchPoint(3);
    if (!from || !to) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_ICircularArc);
    FillEnd(*this, static_cast<IPoint*>(from), true);
    FillEnd(*this, static_cast<IPoint*>(to), false);
    return static_cast<IConstructCircularArc2*>(this)->ConstructEndPointsRadius(
        static_cast<IPoint*>(from), static_cast<IPoint*>(to), VARIANT_TRUE, radius, VARIANT_TRUE);
  }
  if (radius < 0) {
    SetEmpty();
    return Error(VX_S_NEGATIVE_RADIUS, c_msgBadRadius, 0, IID_ICircularArc);
  }
  m_arc.put_Radius(radius);
  return S_OK;
}

namespace {

// The start of every angle setter: the arc must have a circle, the argument must name a
// direction (anything else empties the arc), and the setter works on fresh angles.
HRESULT BeginAngleSetter(Arc& arc, double angle) {
  if (HRESULT hr = NeedsCircle(arc); hr != S_OK) return hr;
  if (!std::isfinite(angle)) {
    arc.SetEmpty();
    return arc.Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ICircularArc);
  }
  ArcImpl& a = arc.Value();
  a.m_flags &= ~ArcImpl::FlagInterior;
  a.UpdateAngles();
  return S_OK;
}

// One end to the direction on the circle; the angles and the radius follow on demand with the
// same orientation. A point arc's ends stay where they are.
void MoveEndToAngle(ArcImpl& a, double angle, bool from) {
  if (a.IsPoint()) return;
  a.UpdateRadius();
  (from ? a.m_from : a.m_to) = ArcImpl::OnCircle(a.m_center, a.m_radius, angle);
  a.m_flags &= ~(ArcImpl::FlagAnglesCached | ArcImpl::FlagRadiusCached);
}

}  // namespace

HRESULT Arc::put_FromAngle(double angle) {
  if (HRESULT hr = BeginAngleSetter(*this, angle); hr != S_OK) return hr;
  ArcImpl& a = m_arc;
  const double ratio = a.m_centralAngle == 0 ? 0.0 : (angle - a.m_fromAngle) / a.m_centralAngle;
  const double oldTo = a.m_fromAngle + a.m_centralAngle;
  a.m_fromAngle = angle;
  if (a.IsPoint()) a.NormalizeAngles(oldTo);
  MoveEndToAngle(a, angle, true);
  InterpolateEnd(EditAttributes(), ratio, true);
  return S_OK;
}

HRESULT Arc::put_ToAngle(double angle) {
  if (HRESULT hr = BeginAngleSetter(*this, angle); hr != S_OK) return hr;
  ArcImpl& a = m_arc;
  MoveEndToAngle(a, angle, false);
  if (a.m_centralAngle != 0) InterpolateEnd(EditAttributes(), (angle - a.m_fromAngle) / a.m_centralAngle, false);
  a.NormalizeAngles(angle);
  return S_OK;
}

HRESULT Arc::put_CentralAngle(double angle) {
  if (HRESULT hr = BeginAngleSetter(*this, angle); hr != S_OK) return hr;
  ArcImpl& a = m_arc;
  double sweep = std::fabs(angle);
  if (sweep > c_TwoPi + c_SweepSlack) return Error(VX_E_DEGENERATE_CONSTRUCTION, c_msgAngleLimit, 0, IID_ICircularArc);
  if (sweep > c_TwoPi) sweep = c_TwoPi;
  a.UpdateRadius();
  if (a.m_centralAngle != 0) InterpolateEnd(EditAttributes(), sweep / std::fabs(a.m_centralAngle), false);
  a.m_centralAngle = a.IsCCW() ? sweep : -sweep;
  // The minor flag tells a full turn from none when the ends meet again.
  a.m_flags = sweep <= c_Pi ? (a.m_flags | ArcImpl::FlagMinor) : (a.m_flags & ~ArcImpl::FlagMinor);
  if (!a.IsPoint()) {
    a.m_to = ArcImpl::OnCircle(a.m_center, a.m_radius, a.m_fromAngle + a.m_centralAngle);
    a.m_flags &= ~ArcImpl::FlagRadiusCached;
  }
  // A point arc's angles are its data: they stay cached.
  if (!a.IsPoint()) a.m_flags &= ~ArcImpl::FlagAnglesCached;
  a.UpdateAngles();
  return S_OK;
}

HRESULT Arc::put_ChordHeight(double height) {
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICircularArc);
  if (std::isnan(height)) {
    SetEmpty();
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ICircularArc);
  }
  if (height == 0) {
    if (!m_arc.IsPoint()) m_arc.m_flags |= ArcImpl::FlagLine;
    return S_OK;
  }
  if (ArcImpl::SamePoint(m_arc.m_from, m_arc.m_to)) return Error(VX_S_NO_CHORD, c_msgChordRange, 0, IID_ICircularArc);
  m_arc.m_flags &= ~ArcImpl::FlagInterior;
  Point* from = GetScratchPoint(2);
  Point* to = GetScratchPoint(3);
  if (!from || !to) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_ICircularArc);
  FillEnd(*this, static_cast<IPoint*>(from), true);
  FillEnd(*this, static_cast<IPoint*>(to), false);
  bool ccw = m_arc.IsCCW() || m_arc.IsLine();  // a line arc counts as counter-clockwise
  if (height < 0) {
    height = -height;
    ccw = !ccw;
  }
  return static_cast<IConstructCircularArc2*>(this)->ConstructEndPointsChordHeight(
      static_cast<IPoint*>(from), static_cast<IPoint*>(to), Bool(ccw), height);
}

HRESULT Arc::put_IsCounterClockwise(VARIANT_BOOL isCCW) {
  if (HRESULT hr = NeedsCircle(*this); hr != S_OK) return hr;
  if ((isCCW != 0) == m_arc.IsCCW()) return S_OK;
  return AsCircularArc()->Complement();
}

HRESULT Arc::put_IsMinor(VARIANT_BOOL isMinor) {
  if (HRESULT hr = NeedsCircle(*this); hr != S_OK) return hr;
  if ((isMinor != 0) == m_arc.IsMinor()) return S_OK;
  return AsCircularArc()->Complement();
}

HRESULT Arc::Complement() {
  if (HRESULT hr = NeedsCircle(*this); hr != S_OK) return hr;
  ArcImpl& a = m_arc;
  if (a.m_flags & ArcImpl::FlagAnglesCached) a.m_centralAngle += a.IsCCW() ? -c_TwoPi : c_TwoPi;
  a.m_flags ^= ArcImpl::FlagCCW | ArcImpl::FlagMinor;
  a.m_flags &= ~ArcImpl::FlagInterior;
  return S_OK;
}

// ---- ICurve, ICurve3, ITopologicalSegment2 ---------------------------------------------------

namespace {

// One end moves to the point; the circle follows so that the arc still leaves the other end
// in the same direction. An empty point empties the arc, as it does a line.
HRESULT MoveEnd(Arc& arc, IPoint* point, bool from) {
  if (!point) return E_POINTER;
  ArcImpl& a = arc.Value();
  if (a.IsEmpty()) return arc.Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  return vxGuard(&arc, IID_ICurve, [&]() -> HRESULT {
    a.UpdateRadius();
    const double size = a.IsLine() ? Norm(Sub(a.m_from, a.m_to), 2) : a.m_radius;
    ToleranceScope scope(arc.SpatialReference(), size, false, arc.Awareness());
    const WKSPoint p = CoordsOf(point);
    if (!IsFinite(p)) {
      arc.SetEmpty();
      return S_OK;
    }
    if (from)
      arc.PutFromPointAttributes(point);
    else
      arc.PutToPointAttributes(point);
    a.UpdateCenterKeepTangent(p, from);
    return S_OK;
  });
}

}  // namespace

HRESULT Arc::put_FromPoint(IPoint* from) { return MoveEnd(*this, from, true); }
HRESULT Arc::put_ToPoint(IPoint* to) { return MoveEnd(*this, to, false); }


HRESULT Arc::ReverseOrientation() {
  m_arc.ReverseOrientation();
  ReverseAttributes();
  return S_OK;
}

HRESULT Arc::get_IsClosed(VARIANT_BOOL* closed) {
  if (!closed) return E_POINTER;
  *closed = VARIANT_FALSE;
  if (m_arc.IsEmpty() || m_arc.IsLine()) return S_FALSE;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    m_arc.UpdateRadius();
    ToleranceScope scope(SpatialReference(), m_arc.m_radius, false, Awareness());
    const bool is = m_arc.IsClosed();
    *closed = Bool(is);
    return Answer(is);
  });
}

HRESULT Arc::PutCoordsEx(IPoint* from, IPoint* to) {
  if (!from || !to) return E_POINTER;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    const WKSPoint f = CoordsOf(from), t = CoordsOf(to);
    PutFromPointAttributes(from);
    PutToPointAttributes(to);
    m_arc.PutCoordsEx(&f, &t);
    return S_OK;
  });
}

// ---- IConstructCircularArc2: the end-point constructions ------------------------------------

HRESULT Arc::ConstructEndPointsRadius(IPoint* from, IPoint* to, VARIANT_BOOL isCCW, double radius,
                                      VARIANT_BOOL isMinor) {
  if (!from || !to) return E_POINTER;
  return vxGuard(this, IID_IConstructCircularArc, [&]() -> HRESULT {
    const WKSPoint f = CoordsOf(from), t = CoordsOf(to);
    ArcImpl next = m_arc;
    next.ConstructEndPointsRadius(f, t, isCCW != 0, radius, isMinor != 0);
    if (next.IsEmpty() || !IsFinite(f) || !IsFinite(t)) {
      SetEmpty();
      return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IConstructCircularArc);
    }
    PutEndPointAttributes(from, to);  // may allocate: before the value changes
    m_arc = next;
    return S_OK;
  });
}

HRESULT Arc::ConstructEndPointsChordHeight(IPoint* from, IPoint* to, VARIANT_BOOL isCCW, double chordHeight) {
  if (!from || !to) return E_POINTER;
  return vxGuard(this, IID_IConstructCircularArc, [&]() -> HRESULT {
    const WKSPoint f = CoordsOf(from), t = CoordsOf(to);
    if (std::isnan(chordHeight) || !IsFinite(f) || !IsFinite(t)) {
      SetEmpty();
      return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IConstructCircularArc);
    }
    if (ArcImpl::SamePoint(f, t)) {
      SetEmpty();
      return Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_IConstructCircularArc);
    }
    PutEndPointAttributes(from, to);  // may allocate: before the value changes
    ArcImpl& a = m_arc;
    a.m_flags = 0;
    a.m_from = f;
    a.m_to = t;
    if (chordHeight == 0) {
      a.m_flags = ArcImpl::FlagLine;
      return S_OK;
    }
    // The center on the chord's perpendicular bisector, right of from -> to for a clockwise
    // arc; a height above half the chord puts it on the other side: a major arc.
    const WKSPoint chord = Sub(t, f);
    const double c = Norm(chord, 2);
    double d = c * (0.125 * c) / chordHeight - 0.5 * chordHeight;
    if (isCCW != 0) d = -d;
    a.m_center = Add(Mul(0.5, Add(f, t)), Mul(d / c, Perp(chord, true)));
    if (isCCW & 1) a.m_flags |= ArcImpl::FlagCCW;
    a.UpdateRadius();
    if (a.m_radius >= chordHeight) a.m_flags |= ArcImpl::FlagMinor;
    return S_OK;
  });
}


}  // namespace KOVA
