#include "geometry/segments/EllipticArc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "kernel/ArcImpl.h"
#include "vexa/clsid.h"

namespace KOVA {

// ---- Construction -------------------------------------------------------------------------

EllipticArc::EllipticArc(IUnknown* outer) : CurveSegment(outer) {}

EllipticArc::EllipticArc(ISpatialReference* sr) : CurveSegment(sr) {}

EllipticArc::EllipticArc(const EllipticArc& other) : CurveSegment(other), m_arc(other.m_arc) {}

EllipticArc::EllipticArc(const WKSPoint& center, double semiMajor, double minorMajorRatio, double fromParameter,
                         double centralParameter, double rotation, ISpatialReference* sr)
    : CurveSegment(sr) {
  m_arc.PutCoordsByAngle(true, center, fromParameter, centralParameter, rotation, semiMajor, minorMajorRatio, true);
}

EllipticArc::EllipticArc(const Arc& arc) : CurveSegment(arc), m_arc(arc.Value()) {}

EllipticArc::EllipticArc(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, double rotation,
                         double minorMajorRatio, bool isCCW, ISpatialReference* sr)
    : CurveSegment(sr) {
  // The pieces of a split are built under their parent's scope, which stays; a caller without
  // one gets the tolerance of the points' spread. A refusal leaves the value empty.
  const WKSPoint points[3] = {center, from, to};
  ToleranceScope scope(sr, Spread(3, points), false, 0);
  m_arc.PutCoords(false, center, from, to, rotation, minorMajorRatio, isCCW ? kovaArcCounterClockwise : kovaArcClockwise,
                  false);
}

EllipticArc::EllipticArc(const WKSPoint& center, const WKSPoint& from, const WKSPoint& to, double rotation,
                         double minorMajorRatio, bool isCCW, ISegment* parent, ISpatialReference* sr)
    : EllipticArc(center, from, to, rotation, minorMajorRatio, isCCW, sr) {
  if (parent) InterpolateAttributesBetweenSegments(parent, parent);
}

EllipticArc::~EllipticArc() = default;

EllipticArc& EllipticArc::operator=(const EllipticArc& other) {
  if (this == &other) return *this;
  AssignSegment(other);  // may allocate: before the value changes
  m_arc = other.m_arc;
  return *this;
}

EllipticArc& EllipticArc::operator=(Arc& arc) {
  AssignSegment(arc);  // may allocate: before the value changes
  m_arc = arc.Value();
  return *this;
}

bool EllipticArc::operator==(Arc& arc) const { return IsSegmentEqual(arc) && m_arc == arc.Value(); }

namespace {


// An elliptic arc of another library, read through IEllipticArc into value: its ends into from
// and to (which then carry their attributes), its ellipse and the direction and size of the
// arc between them. False, value untouched, when the answers make no arc.
bool ReadForeignArc(IEllipticArc* source, ISpatialReference* sr, IPoint* from, IPoint* to, EllipticArcImpl& value) {
  ErrorRecordScope keep;
  ComPtr<IPoint> center = Segment::NewPoint();
  double rotation = NumericConstants::TheNaN, ratio = NumericConstants::TheNaN, semiMajor = NumericConstants::TheNaN;
  VARIANT_BOOL ccw = VARIANT_FALSE, minor = VARIANT_FALSE;
  if (FAILED(source->QueryCoords(VARIANT_FALSE, center.Get(), from, to, &rotation, &ratio, &ccw, &minor)) ||
      FAILED(source->GetAxes(&semiMajor, nullptr, nullptr)))
    return false;
  WKSPoint c{}, f{}, t{};
  if (!EllipticArc::ReadPoint(center.Get(), c) || !EllipticArc::ReadPoint(from, f) ||
      !EllipticArc::ReadPoint(to, t) || !std::isfinite(semiMajor))
    return false;
  // The direction and size the source reports are kept: the setter is asked for neither.
  EllipticArcImpl next;
  next.m_flags = (ccw ? EllipticArcFlags::IsCCW : 0) | (minor ? EllipticArcFlags::IsMinor : 0);
  ToleranceScope scope(sr, 2 * std::fabs(semiMajor), false, 0);
  constexpr LONG keepOrientation = -1;
  if (next.PutCoords(false, c, f, t, rotation, ratio, keepOrientation, true) != EllipticArcImpl::c_Built) return false;
  value = next;
  return true;
}

}  // namespace

EllipticArc& EllipticArc::operator=(IClone* source) {
  if (!source || source == static_cast<IClone*>(this)) return *this;
  if (EllipticArc* own = g_OwnSegment<EllipticArc>(source)) return *this = *own;
  return AssignRead<IEllipticArc, EllipticArcImpl>(source, ReadForeignArc);
}

double EllipticArc::Spread(LONG count, const WKSPoint* points) {
  if (count <= 0) return 0;
  WKSEnvelope box{points[0].X, points[0].Y, points[0].X, points[0].Y};
  for (LONG i = 1; i < count; ++i) {
    box.XMin = std::min(box.XMin, points[i].X);
    box.YMin = std::min(box.YMin, points[i].Y);
    box.XMax = std::max(box.XMax, points[i].X);
    box.YMax = std::max(box.YMax, points[i].Y);
  }
  return std::max(box.XMax - box.XMin, box.YMax - box.YMin);
}

bool EllipticArc::ReadPoint(IPoint* point, WKSPoint& out) {
  ErrorRecordScope keep;  // an empty point's refusal is no failure of the caller
  VARIANT_BOOL empty = VARIANT_TRUE;
  if (point->get_IsEmpty(&empty) == S_OK && empty) return false;
  WKSPoint p{NumericConstants::TheNaN, NumericConstants::TheNaN};
  if (FAILED(point->QueryCoords(&p.X, &p.Y)) || !std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
  out = p;
  return true;
}

// ---- ISegment's ends --------------------------------------------------------------------------

namespace {
constexpr WKSPoint c_NoEnd{NumericConstants::TheNaN, NumericConstants::TheNaN};
}

HRESULT EllipticArc::QueryWKSFromPoint(WKSPoint* from) {
  return AnswerValue(from, m_arc.IsEmpty() ? c_NoEnd : m_arc.m_from);
}

HRESULT EllipticArc::QueryWKSToPoint(WKSPoint* to) { return AnswerValue(to, m_arc.IsEmpty() ? c_NoEnd : m_arc.m_to); }

// ---- End points ---------------------------------------------------------------------------

// The point is emptied with this arc's awareness and spatial reference before anything else,
// so a refusal still leaves it defined.
HRESULT EllipticArc::QueryEnd(IPoint* point, bool isFrom) {
  if (!point) return E_POINTER;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    CleanGeometry(point);
    if (m_arc.IsEmpty()) return EmptyError(IID_ICurve);
    const WKSPoint& p = isFrom ? m_arc.m_from : m_arc.m_to;
    {
      ErrorRecordScope keep;
      point->PutCoords(p.X, p.Y);
    }
    if (isFrom)
      GetFromPointAttributes(point);
    else
      GetToPointAttributes(point);
    return S_OK;
  });
}

HRESULT EllipticArc::QueryFromPoint(IPoint* from) { return QueryEnd(from, true); }
HRESULT EllipticArc::QueryToPoint(IPoint* to) { return QueryEnd(to, false); }

// One end moves to the point and the ellipse is refitted so that the arc still leaves the other
// end in the same direction. A point that is not finite changes nothing.
HRESULT EllipticArc::MoveEnd(IPoint* point, bool isFrom) {
  if (!point) return E_POINTER;
  if (m_arc.IsEmpty()) return EmptyError(IID_ICurve);
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), ScopeExtent(), false, Awareness());
    WKSPoint p{};
    if (!ReadPoint(point, p)) return NotFiniteError(IID_ICurve);
    EllipticArcImpl next = m_arc;
    if (!next.UpdateCenterKeepTangent(p, isFrom)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ICurve);
    // may allocate: before the value changes
    if (isFrom)
      PutFromPointAttributes(point);
    else
      PutToPointAttributes(point);
    m_arc = next;
    return S_OK;
  });
}

HRESULT EllipticArc::put_FromPoint(IPoint* from) { return MoveEnd(from, true); }
HRESULT EllipticArc::put_ToPoint(IPoint* to) { return MoveEnd(to, false); }

// An empty arc becomes the line arc between the points; any other keeps its shape in its own
// frame and is refitted to the new ends.
HRESULT EllipticArc::PutCoordsEx(IPoint* from, IPoint* to) {
  if (!from || !to) return E_POINTER;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), ScopeExtent(), false, 0);
    WKSPoint f{}, t{};
    if (!ReadPoint(from, f) || !ReadPoint(to, t)) return NotFiniteError(IID_ICurve);
    EllipticArcImpl next = m_arc;
    const bool built = m_arc.IsEmpty() ? next.Construct2Points(f, t, false) : next.UpdateCenterFromEndpoints(f, t, false);
    if (!built) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ICurve);
    PutEndPointAttributes(from, to);  // may allocate: before the value changes
    m_arc = next;
    return S_OK;
  });
}

// ---- Moving and reversing -------------------------------------------------------------------

// Every cache is invariant under translation: the standard ends are relative to the center.
HRESULT EllipticArc::Move(double dx, double dy) {
  if (m_arc.IsEmpty()) return EmptyError(IID_ITransform2D);
  if (!std::isfinite(dx) || !std::isfinite(dy)) return NotFiniteError(IID_ITransform2D);
  for (WKSPoint* p : {&m_arc.m_from, &m_arc.m_to, &m_arc.m_center}) {
    p->X += dx;
    p->Y += dy;
  }
  return S_OK;
}

HRESULT EllipticArc::ReverseOrientation() {
  if (m_arc.IsEmpty()) return EmptyError(IID_ICurve);
  m_arc.ReverseOrientation();
  ReverseAttributes();
  return S_OK;
}

// ---- Cloning, assignment and equality -------------------------------------------------------

HRESULT EllipticArc::Assign(IClone* source) {
  if (!source) return E_POINTER;
  if (source == static_cast<IClone*>(this)) return S_OK;
  {
    ComPtr<IGeometry> g;
    if (FAILED(g.QueryFrom(source))) return E_NOINTERFACE;
  }
  return AssignOfType(*this, source, kovaGeometryEllipticArc, IID_IClone);
}

// The defining data compared under the XY tolerance, never the caches: what either arc was
// asked since it was copied does not matter.
HRESULT EllipticArc::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  return CompareCurve(other, equal, [&]() -> HRESULT {
    ComPtr<IEllipticArc> arc;
    if (FAILED(arc.QueryFrom(other))) return S_FALSE;
    ToleranceScope scope(SpatialReference(), ScopeExtent(), false, Awareness());
    if (!IsSegmentEqualTol(other)) return S_FALSE;
    EllipticArcImpl foreign;
    const EllipticArcImpl* theirs = &foreign;
    if (const EllipticArc* own = g_OwnSegment<EllipticArc>(other)) {
      theirs = &own->m_arc;
    } else {
      VARIANT_BOOL empty = VARIANT_TRUE;
      arc->get_IsEmpty(&empty);
      if (!empty) {
        ComPtr<IPoint> from = Segment::NewPoint(), to = Segment::NewPoint();
        if (!ReadForeignArc(arc.Get(), SpatialReference(), from.Get(), to.Get(), foreign)) return S_FALSE;
      }
    }
    if (!m_arc.IsEqual(*theirs)) return S_FALSE;
    *equal = VARIANT_TRUE;
    return S_OK;
  });
}

}  // namespace KOVA
