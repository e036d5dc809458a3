#include "geometry/segments/Arc.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/MatrixTransformation.h"
#include "kernel/WKSOps.h"
#include "vexa/clsid.h"
#include "vexa/transformation.h"

namespace KOVA {

// ---- Construction -------------------------------------------------------------------------

Arc::Arc(IUnknown* outer) : CurveSegment(outer) {}

Arc::Arc(ISpatialReference* sr) : CurveSegment(sr) {}

Arc::Arc(const Arc& other) : CurveSegment(other), m_arc(other.m_arc) {}

Arc::Arc(const ArcImpl& value, ISpatialReference* sr) : CurveSegment(sr), m_arc(value) {}

Arc::Arc(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, bool ccw, ISpatialReference* sr)
    : CurveSegment(sr), m_arc(center, from, to, ccw, false) {}

Arc::Arc(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, bool ccw, ISegment* source,
         ISpatialReference* sr)
    : Arc(center, from, to, ccw, sr) {
  if (source) InterpolateAttributesBetweenSegments(source, source);
}

Arc::Arc(const WKSPoint& center, double radius, double fromAngle, double centralAngle, ISpatialReference* sr)
    : CurveSegment(sr), m_arc(center, radius, fromAngle, centralAngle) {}

Arc::~Arc() = default;

namespace {

constexpr double c_Pi = 3.14159265358979323846;
// Point arcs keep their angles as data: two of them are the same arc when the angles agree
// this closely.
constexpr double c_PointArcAngleTolerance = 1e-9;

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// The coordinates of a point that is not empty; false (and nothing read) for an empty one.
bool CoordsOf(IPoint* p, WKSPoint* out) {
  VARIANT_BOOL empty = VARIANT_TRUE;
  if (p->get_IsEmpty(&empty) == S_OK) return false;
  WKSPoint c{};
  if (FAILED(p->QueryCoords(&c.X, &c.Y))) return false;
  *out = c;
  return true;
}


// The thread's XY tolerance, 0 when none is in force: no tolerance means exact comparison.
double ToleranceOrZero() {
  const double t = Vector2D::RawTolerance();
  return std::isnan(t) ? 0.0 : t;
}

// Written so that a NaN on either side is never within the tolerance.
bool Within(const WKSPoint& a, const WKSPoint& b, double tolerance) {
  return WKS::Norm(WKS::Sub(a, b), 0) <= tolerance;
}

}  // namespace

Arc& Arc::operator=(const Arc& other) {
  if (this == &other) return *this;
  AssignSegment(other);  // may allocate: before the value changes
  m_arc = other.m_arc;
  return *this;
}

Arc& Arc::operator=(IClone* source) {
  return AssignRead<ICircularArc, ArcImpl>(source, [](ICircularArc* other, ISpatialReference*, IPoint* from,
                                                      IPoint* to, ArcImpl& next) {
    ComPtr<IPoint> center = Segment::NewPoint();
    VARIANT_BOOL ccw = VARIANT_FALSE, minor = VARIANT_FALSE;
    if (FAILED(other->QueryCoords(center.Get(), from, to, &ccw, &minor)) || !CoordsOf(from, &next.m_from) ||
        !CoordsOf(to, &next.m_to))
      return;
    // A line arc's center means nothing and may well be empty; any other arc needs one.
    const bool hasCenter = CoordsOf(center.Get(), &next.m_center);
    next.m_flags = (ccw ? ArcImpl::FlagCCW : 0) | (minor ? ArcImpl::FlagMinor : 0);
    VARIANT_BOOL isLine = VARIANT_FALSE;
    double radius = 0;
    if (other->get_IsLine(&isLine) == S_OK) {
      next.m_flags |= ArcImpl::FlagLine;
    } else if (!hasCenter) {
      next.m_flags = ArcImpl::FlagEmpty;
    } else if (SUCCEEDED(other->get_Radius(&radius)) && radius >= 0 && std::isfinite(radius)) {
      // A radius it cannot tell is left to be measured from the points.
      next.m_radius = radius;
      next.m_flags |= ArcImpl::FlagRadiusCached;
      if (radius == 0) {
        // A point arc's angles are its data: without them it is the full turn from angle 0.
        double fromAngle = 0, centralAngle = 0;
        if (FAILED(other->get_FromAngle(&fromAngle)) || FAILED(other->get_CentralAngle(&centralAngle)) ||
            !std::isfinite(fromAngle) || !(std::fabs(centralAngle) <= c_Pi + c_Pi)) {
          fromAngle = 0;
          centralAngle = ccw ? c_Pi + c_Pi : -(c_Pi + c_Pi);
        }
        next.m_fromAngle = ArcImpl::WrapAngle(fromAngle);
        next.m_centralAngle = centralAngle;
        next.m_flags |= ArcImpl::FlagAnglesCached | ArcImpl::FlagPoint;
      }
    }
  });
}

// ---- IGeometry ------------------------------------------------------------------------------

HRESULT Arc::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  CleanGeometry(envelope);
  if (m_arc.IsEmpty()) return S_OK;
  WKSEnvelope box = m_arc.Envelope();
  HRESULT hr = envelope->PutWKSCoords(&box);
  if (FAILED(hr)) return hr;
  ApplyAttributeBounds(envelope);
  return S_OK;
}

HRESULT Arc::SnapToSpatialReference() {
  ISpatialReference2* sr = SpatialReference();
  if (!sr || m_arc.IsEmpty()) return S_OK;
  // Both parts are snapped aside and taken together, so a refusal leaves the arc as it was.
  ArcImpl next = m_arc;
  const bool mSnap = GetGlobals()->explicitSnap;
  if (!mSnap && UsesPrecision(sr, false)) {
    // Radius, orientation and the minor choice are what the snapped arc keeps.
    next.UpdateRadius();
    next.UpdateAngles();
    WKSPoint ends[2] = {next.m_from, next.m_to};
    if (FAILED(sr->ApplyXYPrecision(2, ends))) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
    next.m_from = ends[0];
    next.m_to = ends[1];
    if (next.IsPoint()) {
      next.m_center = ends[0];  // from, to and center stay one point
    } else if (!next.IsLine()) {
      if (ArcImpl::SamePoint(ends[0], ends[1])) {
        next.m_radius = 0.5 * (WKS::Distance(next.m_center, ends[0]) + WKS::Distance(next.m_center, ends[1]));
        next.m_flags = (next.m_flags | ArcImpl::FlagRadiusCached) & ~ArcImpl::FlagAnglesCached;
      } else {
        next.UpdateCenterFromEndpoints(WKS::Norm(WKS::Sub(ends[1], ends[0]), 2));
      }
      if (next.m_flags & ArcImpl::FlagInterior) {
        WKSPoint nearest = next.m_interior;
        double along = 0;
        next.QueryPointAndDistance(0, next.m_interior, true, &nearest, nullptr, &along, nullptr);
        next.m_interior = nearest;
        if (!(along > 0 && along < 1)) next.m_flags &= ~ArcImpl::FlagInterior;
      }
    }
  }
  if (Attributes()) {
    SegmentAttributes values(*Attributes());
    if (FAILED(values.SnapToGrid(sr))) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
    *EditAttributes() = values;
  }
  m_arc = next;
  return S_OK;
}

// ---- IClone ---------------------------------------------------------------------------------

HRESULT Arc::Assign(IClone* source) { return AssignOfType(*this, source, kovaGeometryCircularArc, IID_IClone); }

HRESULT Arc::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  return CompareCurve(other, equal, [&]() -> HRESULT {
    ComPtr<ICircularArc> arc;
    if (FAILED(arc.QueryFrom(other))) return S_FALSE;
    VARIANT_BOOL otherEmpty = VARIANT_FALSE;
    arc->get_IsEmpty(&otherEmpty);
    if ((otherEmpty != 0) != m_arc.IsEmpty()) return S_FALSE;
    double size = 0;
    if (!m_arc.IsEmpty()) {
      m_arc.UpdateRadius();
      m_arc.UpdateAngles();
      size = m_arc.IsLine() ? WKS::Norm(WKS::Sub(m_arc.m_to, m_arc.m_from), 0) : m_arc.m_radius;
    }
    ToleranceScope scope(SpatialReference(), size, false, Awareness());
    if (!IsSegmentEqualTol(other)) return S_FALSE;
    if (m_arc.IsEmpty()) {
      *equal = VARIANT_TRUE;
      return S_OK;
    }

    ComPtr<IPoint> center = Segment::NewPoint();
    VARIANT_BOOL isPoint = VARIANT_FALSE, isLine = VARIANT_FALSE, ccw = VARIANT_FALSE, minor = VARIANT_FALSE;
    arc->QueryCenterPoint(center.Get());
    arc->get_IsPoint(&isPoint);
    arc->get_IsLine(&isLine);
    arc->get_IsCounterClockwise(&ccw);
    arc->get_IsMinor(&minor);
    if ((isPoint != 0) != m_arc.IsPoint() || (isLine != 0) != m_arc.IsLine()) return S_FALSE;
    // A line arc has no orientation of its own, a point arc is told by its angles.
    if (!m_arc.IsPoint() && !m_arc.IsLine() && ((ccw != 0) != m_arc.IsCCW() || (minor != 0) != m_arc.IsMinor()))
      return S_FALSE;

    ComPtr<ISegment> segment;
    if (FAILED(segment.QueryFrom(other))) return S_FALSE;
    WKSPoint from{NumericConstants::TheNaN, NumericConstants::TheNaN}, to = from;
    segment->QueryWKSFromPoint(&from);
    segment->QueryWKSToPoint(&to);
    const double tolerance = ToleranceOrZero();
    if (!Within(from, m_arc.m_from, tolerance)) return S_FALSE;
    if (m_arc.IsPoint()) {
      double fromAngle = NumericConstants::TheNaN, centralAngle = NumericConstants::TheNaN;
      arc->get_FromAngle(&fromAngle);
      arc->get_CentralAngle(&centralAngle);
      // From angles compare across the cut at pi.
      if (!(std::fabs(ArcImpl::WrapAngle(fromAngle - m_arc.m_fromAngle)) <= c_PointArcAngleTolerance) ||
          !(std::fabs(centralAngle - m_arc.m_centralAngle) <= c_PointArcAngleTolerance))
        return S_FALSE;
    } else {
      if (!Within(to, m_arc.m_to, tolerance)) return S_FALSE;
      WKSPoint c{NumericConstants::TheNaN, NumericConstants::TheNaN};
      if (!m_arc.IsLine() && (!CoordsOf(center.Get(), &c) || !Within(c, m_arc.m_center, tolerance))) return S_FALSE;
    }
    *equal = VARIANT_TRUE;
    return S_OK;
  });
}

// ---- ITransform2D ---------------------------------------------------------------------------

HRESULT Arc::Move(double dx, double dy) {
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IGeometry);
  m_arc.Move(dx, dy);
  return S_OK;
}

HRESULT Arc::Scale(IPoint* origin, double sx, double sy) {
  if (!origin) return E_POINTER;
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IGeometry);
  if (sx != 0.0 || sy != 0.0) return Segment::Scale(origin, sx, sy);
  // Scaled to nothing: the arc collapses onto the origin and keeps its angles as a point arc.
  WKSPoint at{};
  if (!CoordsOf(origin, &at)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ITransform2D);
  m_arc.UpdateAngles();
  m_arc.m_from = m_arc.m_to = at;
  m_arc.m_flags &= ~ArcImpl::FlagInterior;
  if (!m_arc.IsLine()) {
    m_arc.m_center = at;
    m_arc.m_radius = 0.0;
    m_arc.m_flags |= ArcImpl::FlagPoint | ArcImpl::FlagRadiusCached;
  }
  return S_OK;
}

namespace {

// The images of a proper arc under t, with the images of the extra points after them. A full
// circle (or an arc of sweep 0) is rebuilt about the image of its center and turned over when
// t reflects; any other arc goes through the images of its ends and its interior point.
HRESULT TransformProperArc(ArcImpl& arc, kovaTransformDirection direction, ITransformation* t, LONG extras,
                           WKSPoint* extra) {
  const bool closed = ArcImpl::SamePoint(arc.m_from, arc.m_to);
  if (!closed && !(arc.m_flags & ArcImpl::FlagInterior)) {
    arc.m_interior = arc.QueryPoint(0, 0.5, true);
    arc.m_flags |= ArcImpl::FlagInterior;
  }
  WKSPoint points[4];
  LONG n = 0;
  if (closed) {
    points[n++] = arc.m_center;
    points[n++] = arc.m_from;
  } else {
    points[n++] = arc.m_from;
    points[n++] = arc.m_interior;
    points[n++] = arc.m_to;
  }
  const LONG own = n;
  for (LONG i = 0; i < extras && n < 4; ++i) points[n++] = extra[i];
  const HRESULT hr = t->TransformPointsFF(direction, n, &points[0].X, &points[0].X);
  if (FAILED(hr)) return hr;
  for (LONG i = 0; i < n; ++i)
    if (!Finite(points[i])) return arc.m_flags = ArcImpl::FlagEmpty, S_OK;
  for (LONG i = own; i < n; ++i) extra[i - own] = points[i];

  if (!closed) {
    arc.ConstructThreePoints(points[0], points[1], points[2], false);
    if (!arc.IsEmpty()) {
      arc.m_interior = points[1];
      arc.m_flags |= ArcImpl::FlagInterior;
    }
    return S_OK;
  }
  const bool collapsed = arc.m_centralAngle == 0;
  arc.ConstructCircle(points[0], points[1], arc.IsCCW());
  if (collapsed) {
    arc.m_centralAngle = 0;
    arc.m_flags |= ArcImpl::FlagMinor;
  }
  const double r = arc.m_radius;
  const WKSEnvelope circle{points[0].X - r, points[0].Y - r, points[0].X + r, points[0].Y + r};
  if (MatrixTransformation::IsReflective(t, circle)) {
    arc.m_centralAngle = -arc.m_centralAngle;
    arc.m_flags ^= ArcImpl::FlagCCW;
  }
  return S_OK;
}

}  // namespace

HRESULT Arc::Transform(kovaTransformDirection direction, ITransformation* transformation) {
  if (!transformation) return E_POINTER;
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IGeometry);
  // The arc changes only once the transformation has answered: a failure leaves it as it was.
  ArcImpl next = m_arc;
  HRESULT hr = S_OK;
  if (next.IsLine()) {
    WKSPoint ends[2] = {next.m_from, next.m_to};
    hr = transformation->TransformPointsFF(direction, 2, &ends[0].X, &ends[0].X);
    if (FAILED(hr)) return hr;
    next.m_from = ends[0];
    next.m_to = ends[1];
    next.m_flags &= ~ArcImpl::FlagInterior;
    if (!Finite(ends[0]) || !Finite(ends[1])) next.m_flags = ArcImpl::FlagEmpty;
  } else if (next.IsPoint()) {
    // A point arc keeps its angles: they turn as its unit arc does, and the result collapses
    // onto the image of the center.
    next.UpdateAngles();
    WKSPoint center = next.m_center;
    next.put_Radius(1.0);
    next.UpdateAngles();
    hr = TransformProperArc(next, direction, transformation, 1, &center);
    if (FAILED(hr)) return hr;
    if (!next.IsEmpty()) {
      next.UpdateAngles();
      next.m_center = next.m_from = next.m_to = center;
      next.m_radius = 0.0;
      next.m_flags = (next.m_flags | ArcImpl::FlagRadiusCached | ArcImpl::FlagPoint) & ~ArcImpl::FlagInterior;
    }
  } else {
    next.UpdateAngles();
    hr = TransformProperArc(next, direction, transformation, 0, nullptr);
    if (FAILED(hr)) return hr;
  }
  m_arc = next;
  return S_OK;
}

}  // namespace KOVA
