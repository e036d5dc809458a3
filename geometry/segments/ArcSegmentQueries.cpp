// The arc's read-only curve and segment queries: the frame around the arc kernel (argument
// checks, emptiness, results the kernel leaves empty, attributes onto the outputs).
#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentGeneric.h"
#include "geometry/segments/SegmentValues.h"
#include "geometry/segments/SegmentOverlaps.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"

namespace KOVA {

using namespace WKS;

namespace {

// Stands for "no value" in coordinates and results. NaN compares unequal even to itself, so it has
// to be tested with isnan and never with ==.
const double c_NaN = NumericConstants::TheNaN;


// The relation code of the envelope-intersection kernel for a segment with no points.
constexpr LONG c_RelationOfEmpty = 15;

ULONG Extension(kovaSegmentExtension e) { return static_cast<ULONG>(e); }

// One NaN coordinate is enough to make a point count as empty, so a half-filled result is refused
// as well.
bool IsEmptyPoint(const WKSPoint& p) { return std::isnan(p.X) || std::isnan(p.Y); }

// The query point's coordinates; NaN for an empty point, which the kernel answers with NaN.
WKSPoint CoordsOf(IPoint* p) {
  // The HRESULT of QueryCoords is not looked at; NaN is preset so that a call which writes nothing
  // still yields an empty point.
  WKSPoint q{c_NaN, c_NaN};
  p->QueryCoords(&q.X, &q.Y);
  return q;
}

// The end's point into the output and the segment base's values of that end onto it.
HRESULT QueryEnd(Arc& arc, IPoint* point, bool from) {
  // The output is cleaned before the arc is tested for emptiness, so an empty arc does not leave
  // the caller's old coordinates in place. Coordinates go in first and the attributes of that end
  // only after PutCoords has succeeded.
  if (!point) return E_POINTER;
  ErrorRecordScope keep;
  arc.CleanGeometry(point);
  if (arc.Value().IsEmpty()) return keep.Finish(arc.Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve));
  const WKSPoint& p = from ? arc.Value().m_from : arc.Value().m_to;
  HRESULT hr = point->PutCoords(p.X, p.Y);
  if (FAILED(hr)) return keep.Finish(hr);
  if (from)
    arc.GetFromPointAttributes(point);
  else
    arc.GetToPointAttributes(point);
  return S_OK;
}

}  // namespace

HRESULT Arc::get_Length(double* length) {
  if (!length) return E_POINTER;
  // An empty arc reports both ways: the output becomes NaN and the call returns VX_E_EMPTY, so a
  // caller that ignores the HRESULT does not mistake it for length 0.
  if (m_arc.IsEmpty()) {
    *length = c_NaN;
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  }
  *length = m_arc.Length();
  return S_OK;
}

HRESULT Arc::QueryFromPoint(IPoint* from) { return QueryEnd(*this, from, true); }
HRESULT Arc::QueryToPoint(IPoint* to) { return QueryEnd(*this, to, false); }

HRESULT Arc::QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) {
  if (!point) return E_POINTER;
  ErrorRecordScope keep;
  CleanGeometry(point);
  if (m_arc.IsEmpty()) return keep.Finish(Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve));
  // The kernel signals "no such point" through NaN coordinates, not through a return code, hence
  // the test that follows. The same distance and asRatio pair then drives the attribute
  // interpolation, so that the attributes belong to the point just written.
  const WKSPoint p = m_arc.QueryPoint(Extension(extension), distance, asRatio != 0);
  if (IsEmptyPoint(p)) return keep.Finish(Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICurve));
  HRESULT hr = point->PutCoords(p.X, p.Y);
  if (FAILED(hr)) return keep.Finish(hr);
  return keep.Finish(Self()->InterpolateVertexAttributes(distance, asRatio, point));
}

// Apart from the query point every pointer is optional. The outputs get their defaults (NaN, or
// VARIANT_FALSE for the side) before the emptiness test, so they are defined on that error return
// too.
HRESULT Arc::QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out,
                                   double* distanceAlong, double* distanceFrom, VARIANT_BOOL* rightSide) {
  if (!in) return E_POINTER;
  ErrorRecordScope keep;
  if (out) CleanGeometry(out);
  if (distanceAlong) *distanceAlong = c_NaN;
  if (distanceFrom) *distanceFrom = c_NaN;
  if (rightSide) *rightSide = VARIANT_FALSE;
  if (m_arc.IsEmpty()) return keep.Finish(Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve));
  const WKSPoint q = CoordsOf(in);
  WKSPoint n{c_NaN, c_NaN};
  double squared = c_NaN, along = c_NaN;
  bool right = false;
  // The kernel is asked only for what is wanted. The position along the arc is also computed when
  // just the output point is given, because its attributes are interpolated at that position.
  m_arc.QueryPointAndDistance(Extension(extension), q, asRatio != 0, out ? &n : nullptr,
                              distanceFrom ? &squared : nullptr, distanceAlong || out ? &along : nullptr,
                              rightSide ? &right : nullptr);
  if (distanceAlong) *distanceAlong = along;
  // The kernel delivers the squared distance: 25 becomes 5 here. A NaN passes through the root
  // unchanged.
  if (distanceFrom) *distanceFrom = std::sqrt(squared);
  if (rightSide) *rightSide = right ? VARIANT_TRUE : VARIANT_FALSE;
  if (!out) return S_OK;
  // The distances and the side are already stored at this point, so a missing nearest point costs
  // the caller only the output geometry.
  if (IsEmptyPoint(n)) return keep.Finish(Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICurve));
  HRESULT hr = out->PutCoords(n.X, n.Y);
  if (FAILED(hr)) return keep.Finish(hr);
  return keep.Finish(Self()->InterpolateVertexAttributes(along, asRatio, out));
}

HRESULT Arc::QueryNearestPoint(IPoint* in, kovaSegmentExtension extension, IPoint* out) {
  if (!in || !out) return E_POINTER;
  ErrorRecordScope keep;
  CleanGeometry(out);
  if (m_arc.IsEmpty()) return keep.Finish(Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IProximityOperator));
  WKSPoint n{c_NaN, c_NaN};
  double ratio = c_NaN;
  // The position is requested as a ratio, and the interpolation below is told so with
  // VARIANT_TRUE. The two must change together, or attributes would be taken from the wrong place.
  m_arc.QueryPointAndDistance(Extension(extension), CoordsOf(in), true, &n, nullptr, &ratio, nullptr);
  if (IsEmptyPoint(n)) return keep.Finish(Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_IProximityOperator));
  HRESULT hr = out->PutCoords(n.X, n.Y);
  if (FAILED(hr)) return keep.Finish(hr);
  return keep.Finish(Self()->InterpolateVertexAttributes(ratio, VARIANT_TRUE, out));
}

HRESULT Arc::QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                          ILine* tangent) {
  if (!tangent) return E_POINTER;
  ComPtr<ILine2> out;
  // Checked before anything is cleaned, so an ILine object without ILine2 is refused with its
  // contents untouched.
  if (FAILED(out.QueryFrom(tangent))) return E_INVALIDARG;
  ErrorRecordScope keep;
  CleanGeometry(tangent);
  // A tangent of length 0 has no direction. This test comes before the one for emptiness, so an
  // empty arc asked for length 0 answers VX_S_NO_POINT, not VX_E_EMPTY.
  if (length == 0) return keep.Finish(Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICurve));
  if (m_arc.IsEmpty()) return keep.Finish(Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve));
  if (m_arc.Length() == 0) return keep.Finish(Error(VX_E_ZERO_LENGTH, c_msgNoDirection, 0, IID_ICurve));
  WKSPoint a{c_NaN, c_NaN}, b{c_NaN, c_NaN};
  m_arc.QueryTangent(Extension(extension), distance, asRatio != 0, length, &a, &b);
  if (IsEmptyPoint(a)) return keep.Finish(Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICurve));
  HRESULT hr = out->PutWKSCoords(&a, &b);
  if (FAILED(hr)) return keep.Finish(hr);
  ComPtr<ISegment> part;
  // Attributes are carried over only when the tangent object also offers ISegment; otherwise the
  // coordinates alone count as success.
  if (SUCCEEDED(part.QueryFrom(tangent)))
    InterpolateAttributesForSubsegment(distance, asRatio != 0, length, false, false, part.Get(), false);
  return S_OK;
}

// Beside the nearest point at the start, the end when it lies as near; every point between
// them when the query is the center.
HRESULT Arc::QueryPointsAndDistances(kovaSegmentExtension extension, double searchRadius, IPoint* in,
                                     VARIANT_BOOL asRatio, double* distanceFrom, IEnumPointAndDistance** points) {
  return g_SegmentQueryPointsAndDistances(
      this, static_cast<ITopologicalSegment2*>(this), extension, searchRadius, in, asRatio, distanceFrom, points,
      [&](const NearestFound& f, NearestSecond& s) -> HRESULT {
        m_arc.UpdateRadius();
        // A second answer is possible only when the nearest point found is the start. Lines are
        // left out, and so is a minor arc whose ends coincide, since its end is the same point as
        // its start.
        if (f.along != 0 || m_arc.IsLine() || (ArcImpl::SamePoint(m_arc.m_from, m_arc.m_to) && m_arc.IsMinor()))
          return S_OK;
        // The end ties with the start when it is no farther than the distance found plus the
        // tolerance: with 5 found and a tolerance of 0.01, an end at 5.008 is accepted and one at
        // 5.02 is not.
        if (std::hypot(f.query.X - m_arc.m_to.X, f.query.Y - m_arc.m_to.Y) > f.fromCurve + f.tolerance) return S_OK;
        s.found = true;
        s.at = m_arc.m_to;
        s.along = f.asRatio ? 1.0 : m_arc.Length();
        // From the center every point of the arc is equally near, which makes the answer a
        // continuous stretch. Closeness is the sum of the axis offsets: with a tolerance of 0.01,
        // offsets of 0.003 and 0.004 pass (0.007), while 0.006 and 0.006 do not (0.012).
        s.continuousFirst =
            std::fabs(f.query.X - m_arc.m_center.X) + std::fabs(f.query.Y - m_arc.m_center.Y) <= f.tolerance;
        return S_OK;
      });
}

HRESULT Arc::QueryCurvature(double distance, VARIANT_BOOL asRatio, double* curvature, ILine* unitNormal) {
  if (!curvature) return E_POINTER;
  *curvature = c_NaN;
  if (m_arc.IsEmpty() || m_arc.IsPoint()) {
    ErrorRecordScope keep;
    if (unitNormal) CleanGeometry(unitNormal);
    if (m_arc.IsEmpty()) return keep.Finish(Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve));
    return keep.Finish(Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICurve));
  }
  *curvature = m_arc.Curvature();
  // Example: a counter-clockwise arc about the origin leaves (1, 0) heading up, so its right side
  // points outward; the length of -1 turns the normal towards the center. A clockwise arc has its
  // center on the right and keeps 1, as a line does.
  const bool inward = !m_arc.IsLine() && m_arc.IsCCW();
  if (!unitNormal) return S_OK;
  // The normal points to the right of travel: a counter-clockwise arc's centre lies left.
  return Self()->QueryNormal(kovaExtendEmbedded, distance, asRatio, inward ? -1.0 : 1.0, unitNormal);
}

HRESULT Arc::QueryAreaCorrection(double* area) {
  if (!area) return E_POINTER;
  // An empty arc adds nothing to a ring's area, rather than a NaN.
  *area = m_arc.IsEmpty() || m_arc.IsPoint() ? 0 : m_arc.Area();
  return S_OK;
}

// The outputs are moments, not a centroid: x and y are multiplied by the area so that a ring can
// add up its segments and divide once at the end. An area of 2 with its centroid at (3, 4) gives
// 6, 8 and 2.
HRESULT Arc::QueryCentroidCorrection(double* x, double* y, double* area) {
  if (!x || !y || !area) return E_POINTER;
  *x = *y = *area = 0;
  if (m_arc.IsEmpty() || m_arc.IsLine() || m_arc.IsPoint()) return S_OK;
  const double a = m_arc.Area();  // refreshes radius and angles
  WKSPoint centroid{c_NaN, c_NaN};
  // When the kernel finds no centroid, the three zeros set above stand and the segment contributes
  // nothing.
  if (!m_arc.SegmentCentroid(a, &centroid)) return S_OK;
  *area = a;
  *x = centroid.X * a;
  *y = centroid.Y * a;
  return S_OK;
}

HRESULT Arc::QueryWKSEnvelope(WKSEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  *envelope = m_arc.Envelope();
  return S_OK;
}

HRESULT Arc::HorizontalIntersectionCount(WKSPoint* point, VARIANT_BOOL* onBoundary, LONG* count) {
  if (!point || !count) return E_POINTER;
  *count = 0;
  bool on = false;
  if (m_arc.IsEmpty()) {
  } else if (m_arc.IsPoint()) {
    // A point arc never adds to the count; it can only report that the query point lies on it.
    on = ArcImpl::SamePoint(*point, m_arc.m_center);
  } else if (m_arc.IsLine()) {
    // The line's own count, so that a ring mixing lines and line arcs counts alike.
    return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
      // The temporary line writes count and onBoundary itself, and this branch returns without
      // reaching the assignment at the end. It is released whether or not the count succeeded.
      Line* line = new Line(m_arc.m_from, m_arc.m_to, nullptr);
      HRESULT hr = line->HorizontalIntersectionCount(point, onBoundary, count);
      line->Release();
      return hr;
    });
  } else {
    on = m_arc.HorizontalIntersectionCount(*point, count);
  }
  if (onBoundary) *onBoundary = on ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// The interface names the arguments from, to and tolerance; for segments they are the
// running maximum and the range of ratios that is searched.
HRESULT Arc::MaxDistanceFromLine(WKSPoint* a, WKSPoint* b, double startMaximum, double fromRatio, double toRatio,
                                 double* maxDistance, double* ratio, WKSPoint* farthest) {
  if (!a || !b || !maxDistance) return E_POINTER;
  *maxDistance = 0;
  ArcImpl& v = m_arc;
  if (v.IsEmpty() || v.IsPoint()) return S_OK;
  // A minor arc with coinciding ends has no extent, unlike a major one with such ends, which is a
  // full circle and is searched.
  if (ArcImpl::SamePoint(v.m_from, v.m_to) && v.IsMinor() && !v.IsLine()) return S_OK;
  auto distance = [&](const WKSPoint& p) { return Vector2D::Distance(p, *a, *b, 0, MetricEuclidean, nullptr); };
  auto take = [&](double candidate, double t, const WKSPoint& p) {
    // Strictly greater, so on a tie the earlier candidate stays; written as a negation, the test
    // also drops a NaN candidate.
    if (!(candidate > *maxDistance)) return;
    *maxDistance = candidate;
    if (ratio) *ratio = t;
    if (farthest) *farthest = p;
  };
  if (v.IsLine()) {
    *maxDistance = distance(v.m_from);
    if (ratio) *ratio = 0;
    if (farthest) *farthest = v.m_from;
    return S_OK;
  }
  // Where the center lies relative to the segment a-b decides both the direction to the extreme
  // point and whether the opposite side of the circle is tried.
  const ULONG rel = Vector2D::FindRelation(v.m_center, *a, *b, RelationSideAndPosition, false);
  // The direction from the centre to the extreme point: away from the nearer end when the
  // centre lies beyond the segment, else away from the line.
  WKSPoint d;
  if (rel & (RelationBeyondEnd | RelationDegenerate))
    d = Sub(v.m_center, *b);
  else if (rel & RelationBeforeStart)
    d = Sub(v.m_center, *a);
  else
    d = Perp(Sub(*b, *a), (rel & RelationRight) != 0);
  // The radius is read directly from its field below, so the cached values must be refreshed
  // first.
  v.UpdateRadius();
  v.UpdateAngles();
  *maxDistance = startMaximum;
  const double r = v.m_radius;
  const double centerDistance = distance(v.m_center);
  const WKSPoint p1 = Add(v.m_center, WKS::Scale(d, r));
  const double t1 = v.ReturnT(p1, kovaExtendEmbeddedAtTo);
  // An extreme point outside the searched range enters as 0, which cannot win while startMaximum
  // is not negative. The upper limit is open: with toRatio 0.5, a ratio of 0.4999999999 is left to
  // the next range.
  take(t1 <= fromRatio || t1 >= toRatio - 1e-9 ? 0 : centerDistance + r, t1, p1);
  // With the center alongside the segment, the circle's opposite point is a candidate too. For r =
  // 5 and a center 3 from the line, the two candidates are 8 and 2; the second matters when the
  // arc does not reach the first.
  if (rel & RelationWithin) {
    const WKSPoint p2 = Sub(v.m_center, WKS::Scale(d, r));
    const double t2 = v.ReturnT(p2, kovaExtendEmbeddedAtTo);
    take(t2 <= fromRatio || t2 >= toRatio * 0.999999999 ? 0 : r - centerDistance, t2, p2);
  }
  // The start of the range; callers walk consecutive ranges, so its end is the next start.
  const WKSPoint p0 = fromRatio > 0 ? v.QueryPoint(0, fromRatio, true) : v.m_from;
  take(distance(p0), fromRatio, p0);
  return S_OK;
}

HRESULT Arc::ConvertDistanceMeasureToRatio(double measure, double* ratio) {
  if (!ratio) return E_POINTER;
  *ratio = measure;
  return S_OK;
}

HRESULT Arc::get_YAtX(WKSPoint* point, double* y) {
  if (!point || !y) return E_POINTER;
  *y = m_arc.GetYAtX(*point);
  return S_OK;
}

HRESULT Arc::SplitYMonotonic(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed) {
  return static_cast<ITopologicalSegment2*>(this)->SplitYMonotonicEx(count, pieces, reversed, nullptr);
}

// The answer is given twice, in the output and as S_OK or S_FALSE. Both are success codes, so
// comparing the result with S_OK tests shortness, not failure.
HRESULT Arc::get_IsShort(VARIANT_BOOL* isShort) {
  if (!isShort) return E_POINTER;
  const bool is = g_IsShort({SegKind::Arc, &m_arc});
  *isShort = is ? VARIANT_TRUE : VARIANT_FALSE;
  return is ? S_OK : S_FALSE;
}

HRESULT Arc::BasicEnvelopeIntersection(IEnvelope* envelope, VARIANT_BOOL option, double* alongSegment,
                                       double* alongBoundary, LONG* count, LONG* relation, VARIANT_BOOL flag) {
  if (!envelope) return E_POINTER;
  // Preset to true, so that if get_IsEmpty writes nothing the segment is treated as empty.
  VARIANT_BOOL empty = VARIANT_TRUE;
  Self()->get_IsEmpty(&empty);
  if (empty) {
    if (count) *count = 0;
    if (relation) *relation = c_RelationOfEmpty;
    return S_OK;
  }
  WKSEnvelope box{c_NaN, c_NaN, c_NaN, c_NaN};
  HRESULT hr = envelope->QueryWKSCoords(&box);
  if (FAILED(hr)) return hr;
  // Takes the relation when the caller passes no pointer for it, so the kernel is handed a valid
  // address either way.
  LONG bits = 0;
  const LONG n = m_arc.EnvelopeIntersection(box, option, alongSegment, alongBoundary, relation ? relation : &bits,
                                            flag != 0);
  if (count) *count = n;
  return S_OK;
}

}  // namespace KOVA
