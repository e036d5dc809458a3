// The point's constructions on curves, segments, lines and point collections, and the move by a
// line vector. The arguments are reached only through their interfaces: this layer knows no
// segment class, and a line the construction needs for itself is created by class identifier.
#include <cmath>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "kernel/ArcImpl.h"
#include "kernel/Conic.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"
#include "vexa/clsid.h"
#include "vexa/multipoint.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

const double c_NaN = NumericConstants::TheNaN;

enum : unsigned short {
  c_msgWeightAttribute = 379,
  c_msgNoStation = 524,
  c_msgProjectionFailed = 482,
  c_msgNoSegmentInterface = VX_MSG_MISSING_INTERFACE,
};

bool IsNaNPoint(const WKSPoint& p) { return std::isnan(p.X) || std::isnan(p.Y); }

// The coordinates of an argument point; an empty one gives NaN. A failing getter is passed on.
HRESULT CoordsOf(IPoint* p, WKSPoint* out) {
  *out = WKSPoint{c_NaN, c_NaN};
  VARIANT_BOOL empty = VARIANT_TRUE;
  HRESULT hr = p->get_IsEmpty(&empty);
  if (FAILED(hr) || empty) return FAILED(hr) ? hr : S_OK;
  return p->QueryCoords(&out->X, &out->Y);
}

// The end points of a line through ILine::QueryCoords (NaN for an empty line).
HRESULT LineEnds(ILine* line, WKSPoint* from, WKSPoint* to) {
  Point a(static_cast<IUnknown*>(nullptr)), b(static_cast<IUnknown*>(nullptr));
  HRESULT hr = line->QueryCoords(static_cast<IPoint*>(&a), static_cast<IPoint*>(&b));
  if (FAILED(hr)) return hr;
  *from = static_cast<WKSPoint>(a);
  *to = static_cast<WKSPoint>(b);
  return S_OK;
}

// A line of the construction's own: the segment classes lie above this layer.
HRESULT NewLine(ComPtr<ILine>& line) { return line.CreateInstance(CLSID_Line); }

}  // namespace

// ---- Shared steps --------------------------------------------------------------------------

// A construction whose query failed leaves the point empty and answers the query's failure.
HRESULT Point::Failed(HRESULT hr) {
  SetEmpty();
  return hr;
}

// The inherited attributes of a construction: the reference's awareness and, when it holds
// values, the Z, M and ID of its point nearest to this one. Called on a plain result (no
// storage yet); throws std::bad_alloc when the storage cannot be made.
void Point::InheritAttributes(IUnknown* reference, kovaSegmentExtension extension) {
  ComPtr<IAttributeAwareness> aa;
  if (FAILED(aa.QueryFrom(reference))) return;
  LONG aware = 0, defined = 0;
  ErrorRecordScope keep;  // the reference's getters and query do not fail the construction
  aa->get_AttributeAwareness(&aware);
  aa->get_AttributeDefined(&defined);
  if (!(aware & c_SupportedPointPolyAttributes)) return;
  PointAttributeStorage* s = EnsureStorage();
  s->attributes.awareness = static_cast<uint8_t>(aware & c_SupportedPointPolyAttributes);
  ComPtr<ICurve> curve;
  if (!defined || m_empty || FAILED(curve.QueryFrom(reference))) return;
  Point nearest(static_cast<IUnknown*>(nullptr));
  double along = c_NaN, from = c_NaN;
  VARIANT_BOOL right = VARIANT_FALSE;
  if (FAILED(curve->QueryPointAndDistance(extension, static_cast<IPoint*>(this), VARIANT_TRUE,
                                          static_cast<IPoint*>(&nearest), &along, &from, &right)))
    return;
  const PointAttributeStorage* n = nearest.m_attributes;
  s->attributes.z = n ? n->attributes.z : c_NaN;
  s->attributes.m = n ? n->attributes.m : c_NaN;
  s->attributes.id = n ? n->attributes.id : 0;
}

// ---- Constructions on curves -----------------------------------------------------------------

HRESULT Point::ConstructAlong(ICurve* curve, kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio) {
  if (!curve) return E_POINTER;
  HRESULT hr = curve->QueryPoint(extension, distance, asRatio, static_cast<IPoint*>(this));
  return FAILED(hr) ? Failed(hr) : S_OK;
}

HRESULT Point::ConstructOffset(ICurve* curve, kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                               double offset) {
  if (!curve) return E_POINTER;
  ComPtr<ILine> normal;
  HRESULT hr = NewLine(normal);
  if (SUCCEEDED(hr)) hr = curve->QueryNormal(extension, distance, asRatio, offset, normal.Get());
  if (SUCCEEDED(hr)) hr = normal->QueryToPoint(static_cast<IPoint*>(this));
  return FAILED(hr) ? Failed(hr) : S_OK;
}

HRESULT Point::ConstructDeflection(ILine* line, double distance, double angle) {
  return vxGuard(this, IID_IConstructPoint, [&]() -> HRESULT {
    if (!line) return E_POINTER;
    WKSPoint a, b;
    HRESULT hr = LineEnds(line, &a, &b);
    if (FAILED(hr)) return Failed(hr);
    Point staged(*this);
    staged = Vector2D::ConstructDeflection(a, b, distance, angle);
    staged.InheritAttributes(line, kovaExtendEmbedded);
    *this = staged;
    return S_OK;
  });
}

HRESULT Point::ConstructDeflectionIntersection(ILine* baseLine, double startAngle, double endAngle,
                                               VARIANT_BOOL onRightSide) {
  // Angles that are not positive, or meet beyond a half turn, see no point; NaN is neither.
  if (!(startAngle > 0 && endAngle > 0 && startAngle + endAngle < NumericConstants::Pi)) {
    SetEmpty();
    return Error(VX_E_DEGENERATE_CONSTRUCTION, c_msgAngleLimit, 0, IID_IConstructPoint);
  }
  return vxGuard(this, IID_IConstructPoint, [&]() -> HRESULT {
    if (!baseLine) return E_POINTER;
    WKSPoint a, b;
    double angle = c_NaN;
    HRESULT hr = LineEnds(baseLine, &a, &b);
    if (SUCCEEDED(hr)) hr = baseLine->get_Angle(&angle);
    if (FAILED(hr)) return Failed(hr);
    const double pi = NumericConstants::Pi;
    const double angle1 = onRightSide ? angle - startAngle : angle + startAngle;
    const double angle2 = onRightSide ? angle - (pi - endAngle) : angle + (pi - endAngle);
    Point from(a, nullptr), to(b, nullptr);
    Point staged(*this);
    hr = staged.ConstructAngleIntersection(static_cast<IPoint*>(&from), angle1, static_cast<IPoint*>(&to), angle2);
    if (FAILED(hr)) return Failed(hr);
    staged.DeleteStorage();
    staged.InheritAttributes(baseLine, kovaExtendEmbedded);
    *this = staged;
    return S_OK;
  });
}

// ---- Constructions on segments ---------------------------------------------------------------

HRESULT Point::ConstructParallel(ISegment* segment, kovaSegmentExtension extension, IPoint* p, double distance) {
  return vxGuard(this, IID_IConstructPoint, [&]() -> HRESULT {
    if (!segment || !p) return E_POINTER;
    VARIANT_BOOL pEmpty = VARIANT_TRUE, segmentEmpty = VARIANT_TRUE;
    HRESULT hr = p->get_IsEmpty(&pEmpty);
    if (SUCCEEDED(hr)) hr = segment->get_IsEmpty(&segmentEmpty);
    if (FAILED(hr)) return hr;
    if (pEmpty || segmentEmpty) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IConstructPoint);
    double along = c_NaN;
    hr = segment->QueryPointAndDistance(extension, p, VARIANT_FALSE, nullptr, &along, nullptr, nullptr);
    if (FAILED(hr)) {
      SetEmpty();
      return Error(hr, static_cast<unsigned short>(hr & 0xFFFF), 0, IID_IConstructPoint);
    }
    ComPtr<ILine> tangent;
    ComPtr<IClone> source;
    if (SUCCEEDED(hr = NewLine(tangent)))
      hr = segment->QueryTangent(extension, along, VARIANT_FALSE, distance, tangent.Get());
    WKSPoint from, to;
    if (SUCCEEDED(hr)) hr = LineEnds(tangent.Get(), &from, &to);
    if (SUCCEEDED(hr)) hr = source.QueryFrom(p);
    Point staged(*this);
    if (SUCCEEDED(hr)) hr = staged.Assign(source.Get());
    if (FAILED(hr)) return Failed(hr);
    const WKSPoint moved = WKS::Add(static_cast<WKSPoint>(staged), WKS::Sub(to, from));
    staged = moved;  // the copy's attributes go: the segment's are taken instead
    staged.InheritAttributes(segment, kovaExtendTangents);
    *this = staged;
    return S_OK;
  });
}

HRESULT Point::ConstructPerpendicular(ISegment* segment, kovaSegmentExtension extension, IPoint* p, double distance,
                                      VARIANT_BOOL flip) {
  return vxGuard(this, IID_IConstructPoint, [&]() -> HRESULT {
    if (!segment || !p) return E_POINTER;
    double length = c_NaN;
    HRESULT hr = segment->get_Length(&length);
    if (FAILED(hr)) return Failed(hr);
    if (!(length > 0)) return Error(VX_E_ZERO_LENGTH, c_msgNoDirection, 0, IID_IConstructPoint);
    ToleranceScope scope(segment, false, Awareness(), false);
    Point nearest(static_cast<IUnknown*>(nullptr));
    double t = c_NaN;
    VARIANT_BOOL right = VARIANT_FALSE;
    hr = segment->QueryPointAndDistance(extension, p, VARIANT_TRUE, static_cast<IPoint*>(&nearest), &t, nullptr,
                                        &right);
    WKSPoint q;
    if (SUCCEEDED(hr)) hr = CoordsOf(p, &q);
    if (FAILED(hr)) return Failed(hr);
    const WKSPoint n = nearest;
    // A missing tolerance counts as 0: only a point exactly on the segment takes its normal.
    double tolerance = Vector2D::ToleranceInForce(0);
    if (std::isnan(tolerance)) tolerance = 0;
    Point staged(*this);
    if (WKS::Norm(WKS::Sub(n, q), 0) <= 100 * tolerance) {
      ComPtr<ILine> normal;
      if (SUCCEEDED(hr = NewLine(normal))) hr = segment->QueryNormal(extension, t, VARIANT_TRUE, distance, normal.Get());
      if (SUCCEEDED(hr)) hr = normal->QueryToPoint(static_cast<IPoint*>(&staged));
      if (FAILED(hr)) return Failed(hr);
    } else {
      if (flip && right) distance = -distance;
      staged = Vector2D::QueryPoint(n, q, kovaExtendEmbedded, distance, false);
    }
    LONG aware = 0;
    ComPtr<IAttributeAwareness> aa;
    if (SUCCEEDED(aa.QueryFrom(segment)) && aa->get_AttributeAwareness(&aware) == S_OK &&
        FAILED(hr = segment->InterpolateVertexAttributes(t, VARIANT_TRUE, static_cast<IPoint*>(&staged))))
      return Failed(hr);
    *this = staged;
    return S_OK;
  });
}

// ---- Constructions on points -----------------------------------------------------------------

HRESULT Point::ConstructAngleBisector(IPoint* from, IPoint* through, IPoint* to, double distance,
                                      VARIANT_BOOL useAcuteAngle) {
  if (!from || !through || !to) return E_POINTER;
  WKSPoint a, v, b;
  HRESULT hr = CoordsOf(from, &a);
  if (SUCCEEDED(hr)) hr = CoordsOf(through, &v);
  if (SUCCEEDED(hr)) hr = CoordsOf(to, &b);
  if (FAILED(hr)) return Failed(hr);
  const WKSPoint r = Vector2D::ConstructAngleBisector(a, v, b, distance, useAcuteAngle != 0);
  if (IsNaNPoint(r))
    SetEmpty();
  else
    *this = r;
  return S_OK;
}

HRESULT Point::ConstructAverage(IPointCollection* points, kovaGeometryAttributes weightAttribute) {
  return vxGuard(this, IID_IConstructPoint2, [&]() -> HRESULT {
    if (!points) return E_POINTER;
    const LONG weight = weightAttribute;
    if (weight != 0 && weight != kovaAttrPointID && weight != kovaAttrM && weight != kovaAttrZ)
      return Error(E_INVALIDARG, c_msgWeightAttribute, 0, IID_IConstructPoint2);
    LONG n = 0;
    HRESULT hr = points->get_PointCount(&n);
    if (FAILED(hr)) return Failed(hr);
    if (n == 1) {
      hr = points->QueryPoint(0, static_cast<IPoint*>(this));
      return FAILED(hr) ? Failed(hr) : S_OK;
    }
    DeleteStorage();
    m_empty = true;
    m_changed = true;
    if (n <= 0) return S_OK;
    LONG aware = 0;
    ComPtr<IAttributeAwareness> aa;
    if (SUCCEEDED(aa.QueryFrom(points))) aa->get_AttributeAwareness(&aware);
    if (FAILED(hr = put_AttributeAwareness(aware & c_SupportedPointPolyAttributes))) return hr;
    if (weight && !(aware & weight)) {
      if (weight == kovaAttrZ) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IConstructPoint2);
      if (weight == kovaAttrM) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IConstructPoint2);
      return Error(VX_E_NOT_ID_AWARE, c_msgNotIDAware, 0, IID_IConstructPoint2);
    }
    const bool mAware = aware & kovaAttrM, zAware = aware & kovaAttrZ;
    double x = 0, y = 0, w = 0, wm = 0, sumM = 0, wz = 0, sumZ = 0;
    Point vertex(static_cast<IUnknown*>(nullptr));
    for (LONG i = 0; i < n; ++i) {
      if (FAILED(hr = points->QueryPoint(i, static_cast<IPoint*>(&vertex)))) return Failed(hr);
      if (vertex.m_empty) continue;
      const PointAttributes* va = vertex.m_attributes ? &vertex.m_attributes->attributes : nullptr;
      double wi = 1;
      if (weight) wi = va ? va->GetAttribute(weightAttribute) : PointAttributes::s_GetEmptyAttribute(weightAttribute);
      if (std::isnan(wi) || wi == 0) continue;
      x += wi * vertex.m_x;
      y += wi * vertex.m_y;
      w += wi;
      if (mAware && va && !std::isnan(va->m)) wm += wi, sumM += wi * va->m;
      if (zAware && va && !std::isnan(va->z)) wz += wi, sumZ += wi * va->z;
    }
    if (w == 0) return S_OK;
    m_x = x / w;
    m_y = y / w;
    m_empty = std::isnan(m_x) || std::isnan(m_y);
    if (m_empty) return S_OK;
    if (wm != 0 && FAILED(hr = put_VertexAttribute(kovaAttrM, sumM / wm))) return Failed(hr);
    if (wz != 0 && FAILED(hr = put_VertexAttribute(kovaAttrZ, sumZ / wz))) return Failed(hr);
    return S_OK;
  });
}

// The station from which the chord p1-p2 is seen under angle1 and p2-p3 under angle2: it lies
// on the arc over each chord that sees it under its angle (the sign of an angle picks the side),
// and both arcs end at p2, so the station is their other crossing. arcAngle receives the angle
// at which the two circles cross there, folded to at most a right angle: near 0 the station is
// ill-determined.
HRESULT Point::ConstructThreePointResection(IPoint* p1, double angle1, IPoint* p2, double angle2, IPoint* p3,
                                            double* arcAngle) {
  if (!p1 || !p2 || !p3 || !arcAngle) return E_POINTER;
  *arcAngle = 0;
  ComPtr<IGeometry> first;
  if (FAILED(first.QueryFrom(p1))) return E_INVALIDARG;
  return vxGuard(this, IID_IConstructPoint, [&]() -> HRESULT {
    ToleranceScope scope(first.Get(), true, 0, false);
    WKSPoint a, b, c;
    HRESULT hr = CoordsOf(p1, &a);
    if (SUCCEEDED(hr)) hr = CoordsOf(p2, &b);
    if (SUCCEEDED(hr)) hr = CoordsOf(p3, &c);
    if (FAILED(hr)) return Failed(hr);
    ArcImpl arc1, arc2;
    const bool placed = !IsNaNPoint(a) && !IsNaNPoint(b) && !IsNaNPoint(c);
    arc1.ConstructEndPointsInscribedAngle(a, b, angle1 > 0, std::fabs(angle1));
    arc2.ConstructEndPointsInscribedAngle(b, c, angle2 > 0, std::fabs(angle2));
    const double tol = Vector2D::ToleranceInForce(0);
    WKSPoint crossings[2];
    ULONG count = 0;
    if (placed && !(arc1.m_flags & (ArcImpl::FlagEmpty | ArcImpl::FlagLine)) &&
        !(arc2.m_flags & (ArcImpl::FlagEmpty | ArcImpl::FlagLine))) {
      arc1.UpdateRadius();
      arc2.UpdateRadius();
      const IntersectResult r = Conic2D::Intersection(arc1.m_center, arc1.m_radius, arc2.m_center, arc2.m_radius,
                                                      crossings);
      if (!(r & (c_IntersectOverlap | c_IntersectCollinear))) count = IntersectCount(r);
    }
    if (count == 2) {
      // p2 is one crossing; the station is the one farther from it, on both arcs.
      const WKSPoint& s = WKS::Distance(crossings[1], b) > WKS::Distance(crossings[0], b) ? crossings[1] : crossings[0];
      if (WKS::Distance(s, b) > tol && (arc1.IsInAngle(s, false) & 1) && (arc2.IsInAngle(s, false) & 1)) {
        double angle = std::fabs(Vector2D::Angle(arc1.m_center, s, arc2.m_center));
        if (angle > NumericConstants::Pi * 0.5) angle = NumericConstants::Pi - angle;
        *this = s;
        *arcAngle = angle;
        return S_OK;
      }
    }
    SetEmpty();
    return Error(VX_E_DEGENERATE_CONSTRUCTION, c_msgNoStation, 0, IID_IConstructPoint);
  });
}

// ---- The move by a line vector ---------------------------------------------------------------

HRESULT g_LineMoveVector(UnknownErrorBase* reporter, ISpatialReference* own, ILine* line, WKSPoint* vector) {
  if (!line || !vector) return E_POINTER;
  auto fail = [reporter](HRESULT hr, unsigned short message) {
    return reporter ? reporter->Error(hr, message, 0, IID_ITransform2D) : hr;
  };
  ComPtr<ISegment> segment;
  if (FAILED(segment.QueryFrom(line))) return fail(E_INVALIDARG, c_msgNoSegmentInterface);
  VARIANT_BOOL empty = VARIANT_TRUE;
  HRESULT hr = segment->get_IsEmpty(&empty);
  if (FAILED(hr)) return hr;
  if (empty) return fail(VX_E_EMPTY, c_msgEmptyGeometry);
  ComPtr<ISpatialReference> theirs;
  if (FAILED(hr = segment->get_SpatialReference(theirs.Address()))) return hr;
  const bool across = !g_SpatialReferencesAreEqual(own, theirs.Get(), false, false);
  if (across) {
    // The vector is read in the geometry's own reference: a copy of the line is projected
    // there (through COM, as this layer knows no segment class), the caller's line untouched.
    ComPtr<IClone> source, copy;
    ComPtr<IGeometry> moved;
    if (FAILED(hr = source.QueryFrom(line))) return fail(E_INVALIDARG, c_msgNoSegmentInterface);
    // A failure keeps the record the copy or its projection gave, or gets one of ours; a lost
    // end is no vector at all.
    SetErrorInfo(0, nullptr);
    hr = source->Clone(copy.Address());
    if (SUCCEEDED(hr) && !copy) hr = E_FAIL;
    if (SUCCEEDED(hr) && FAILED(hr = moved.QueryFrom(copy.Get())))
      return fail(E_INVALIDARG, c_msgNoSegmentInterface);
    if (SUCCEEDED(hr)) hr = moved->Project(own);
    if (FAILED(hr)) {
      IErrorInfo* record = nullptr;
      if (GetErrorInfo(0, &record) == S_OK && record) {
        SetErrorInfo(0, record);
        record->Release();
        return hr;
      }
      return fail(hr, c_msgProjectionFailed);
    }
    if (hr != S_OK) return fail(E_FAIL, c_msgProjectionFailed);
    if (FAILED(hr = segment.QueryFrom(copy.Get()))) return fail(E_INVALIDARG, c_msgNoSegmentInterface);
  }
  WKSPoint from, to;
  if (FAILED(hr = segment->QueryWKSFromPoint(&from)) || FAILED(hr = segment->QueryWKSToPoint(&to))) return hr;
  const WKSPoint v = WKS::Sub(to, from);
  if (across && (!std::isfinite(v.X) || !std::isfinite(v.Y))) return fail(E_FAIL, c_msgProjectionFailed);
  *vector = v;
  return S_OK;
}

}  // namespace KOVA
