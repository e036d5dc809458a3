// The line's measurement and point queries: the frame around the planar kernel (argument
// checks, emptiness, the tolerance used, attributes onto the outputs).
#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentValues.h"
#include "geometry/segments/SegmentOverlaps.h"
#include "kernel/HorizontalCrossing.h"
#include "kernel/Vector.h"

namespace KOVA {

namespace {

// NaN marks a coordinate or distance that could not be given, so outputs are preset to it before
// any call that might fail.
const double c_NaN = NumericConstants::TheNaN;


// The relation code of the envelope-intersection kernel for a line with no points.
constexpr LONG c_RelationOfEmpty = 15;

ULONG Extension(kovaSegmentExtension e) { return static_cast<ULONG>(e); }

}  // namespace

// An empty line fails, yet still writes NaN, so a caller that ignores the result code cannot
// mistake old contents for a length. From (1, 1) to (4, 5) the differences are 3 and 4 and the
// length is 5.
HRESULT Line::get_Length(double* length) {
  if (!length) return E_POINTER;
  if (IsEmptyLine()) {
    *length = c_NaN;
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ILine);
  }
  double dx = m_to.X - m_from.X, dy = m_to.Y - m_from.Y;
  *length = std::sqrt(dx * dx + dy * dy);
  return S_OK;
}

// The answer is given twice, as the flag and as S_OK or S_FALSE. Both codes are successes, so
// SUCCEEDED does not tell a short line from a longer one.
HRESULT Line::get_IsShort(VARIANT_BOOL* isShort) {
  if (!isShort) return E_POINTER;
  const Ends ends{m_from, m_to};
  const bool is = g_IsShort({SegKind::Line, &ends});
  *isShort = is ? VARIANT_TRUE : VARIANT_FALSE;
  return is ? S_OK : S_FALSE;
}

HRESULT Line::QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) {
  if (!point) return E_POINTER;
  ErrorRecordScope keep;
  WKSPoint p = Vector2D::QueryPoint(m_from, m_to, Extension(extension), distance, asRatio != 0);
  // The output is cleaned before its coordinates are put, because cleaning empties it. It also
  // passes on this line's awareness and spatial reference; the attribute values follow last,
  // through Self(), so that an override in a derived class is used.
  CleanGeometry(point);
  HRESULT hr = point->PutCoords(p.X, p.Y);
  if (FAILED(hr)) return keep.Finish(hr);
  return keep.Finish(Self()->InterpolateVertexAttributes(distance, asRatio, point));
}

HRESULT Line::QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                           ILine* tangent) {
  if (!tangent) return E_POINTER;
  ComPtr<ILine2> out;
  if (FAILED(out.QueryFrom(tangent))) return E_INVALIDARG;
  // Cleaned before the checks that follow, so a refusal leaves the caller an empty tangent and not
  // the one from an earlier call.
  CleanGeometry(tangent);
  if (IsEmptyLine()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  // The ends are compared exactly, without a tolerance: a very short line still has a direction
  // and passes.
  if (m_from.X == m_to.X && m_from.Y == m_to.Y) return Error(VX_E_ZERO_LENGTH, c_msgNoDirection, 0, IID_ICurve);
  WKSPoint a{c_NaN, c_NaN}, b{c_NaN, c_NaN};
  Vector2D::QueryTangent(m_from, m_to, Extension(extension), distance, asRatio != 0, length, &a, &b);
  if (std::isnan(a.X)) return Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICurve);
  ErrorRecordScope keep;
  out->PutWKSCoords(&a, &b);
  ComPtr<ISegment> part;
  // The position follows the caller's unit, while the tangent's length is passed as a distance
  // (the first false). The second false skips a repeated awareness transfer, which CleanGeometry
  // has done above.
  if (SUCCEEDED(part.QueryFrom(tangent)))
    InterpolateAttributesForSubsegment(distance, asRatio != 0, length, false, false, part.Get(), false);
  return S_OK;
}

// A straight line has curvature 0 everywhere, so distance matters only for the normal, which is
// asked for with length 1 and with the line extended along itself.
HRESULT Line::QueryCurvature(double distance, VARIANT_BOOL asRatio, double* curvature, ILine* unitNormal) {
  if (!curvature) return E_POINTER;
  *curvature = 0;
  if (!unitNormal) return S_OK;
  return Self()->QueryNormal(kovaExtendEmbedded, distance, asRatio, 1.0, unitNormal);
}

HRESULT Line::QueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) {
  return BasicQueryNearestPoint(p, extension, nearest);
}

// The kernel is asked for the position as a ratio (the true argument), so the attributes can be
// interpolated without measuring the line again.
HRESULT Line::BasicQueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) {
  if (!p || !nearest) return E_POINTER;
  CleanGeometry(nearest);
  if (IsEmptyLine()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IProximityOperator);
  WKSPoint q{c_NaN, c_NaN};
  HRESULT hr = p->QueryCoords(&q.X, &q.Y);
  if (FAILED(hr)) return hr;  // an empty point: its own record stands
  ErrorRecordScope keep;
  WKSPoint n{c_NaN, c_NaN};
  double ratio = 0;
  Vector2D::QueryPointAndDistance(Extension(extension), q, m_from, m_to, true, &n, nullptr, &ratio, nullptr);
  if (FAILED(hr = nearest->PutCoords(n.X, n.Y))) return keep.Finish(hr);
  if (!Attributes()) return S_OK;  // CleanGeometry has cleared the output's already
  return keep.Finish(BasicInterpolateVertexAttributes(ratio, VARIANT_TRUE, nearest, false));
}

HRESULT Line::QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out,
                                    double* distanceAlong, double* distanceFrom, VARIANT_BOOL* rightSide) {
  return BasicQueryPointAndDistance(extension, in, asRatio, out, distanceAlong, distanceFrom, rightSide);
}

// Every output but the point searched from is optional. Those present are reset first, so an empty
// line leaves NaN, NaN and VARIANT_FALSE behind its error.
HRESULT Line::BasicQueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio,
                                         IPoint* out, double* distanceAlong, double* distanceFrom,
                                         VARIANT_BOOL* rightSide) {
  if (!in) return E_POINTER;
  if (out) CleanGeometry(out);
  if (distanceAlong) *distanceAlong = c_NaN;
  if (distanceFrom) *distanceFrom = c_NaN;
  if (rightSide) *rightSide = VARIANT_FALSE;
  if (IsEmptyLine()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ILine);
  ErrorRecordScope keep;
  WKSPoint q{c_NaN, c_NaN};
  in->QueryCoords(&q.X, &q.Y);
  WKSPoint n{c_NaN, c_NaN};
  double squared = c_NaN, along = c_NaN;
  bool right = false;
  // The position along the line is needed for the output point's attributes too, even when the
  // caller does not ask for it.
  bool wantAlong = distanceAlong || out;
  Vector2D::QueryPointAndDistance(Extension(extension), q, m_from, m_to, asRatio != 0, out ? &n : nullptr,
                                  distanceFrom ? &squared : nullptr, wantAlong ? &along : nullptr,
                                  rightSide ? &right : nullptr);
  if (distanceAlong) *distanceAlong = along;
  // The kernel gives the squared distance: 25 becomes 5. A NaN stays NaN through the root.
  if (distanceFrom) *distanceFrom = std::sqrt(squared);
  if (rightSide) *rightSide = right ? VARIANT_TRUE : VARIANT_FALSE;
  if (!out) return S_OK;
  HRESULT hr = out->PutCoords(n.X, n.Y);
  if (FAILED(hr)) return keep.Finish(hr);
  // A line without attributes has none to give: CleanGeometry has cleared the output's, and
  // asking the point for its attribute interface again costs as much as the query itself.
  if (!Attributes()) return S_OK;
  return keep.Finish(BasicInterpolateVertexAttributes(along, asRatio, out, false));
}

// The measure is handed back unchanged, with no range check and no look at the line itself.
HRESULT Line::ConvertDistanceMeasureToRatio(double measure, double* ratio) {
  if (!ratio) return E_POINTER;
  *ratio = measure;
  return S_OK;
}

HRESULT Line::get_YAtX(WKSPoint* point, double* y) {
  if (!point || !y) return E_POINTER;
  *y = Vector2D::get_YAtX(m_from, m_to, *point);
  return S_OK;
}

// The count is required, the boundary flag optional. The static overload does the work on bare
// points, so it can be used without a line object.
HRESULT Line::HorizontalIntersectionCount(WKSPoint* point, VARIANT_BOOL* onBoundary, LONG* count) {
  if (!point || !count) return E_POINTER;
  const bool boundary = HorizontalCrossing(m_from, m_to, *point, count);
  if (onBoundary) *onBoundary = boundary ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

bool Line::HorizontalCrossing(const WKSPoint& from, const WKSPoint& to, const WKSPoint& point, LONG* count) {
  *count = 0;
  // NaN when no tolerance is in force: then nothing is within it.
  return g_LineHorizontalCrossing(from.X, from.Y, to.X, to.Y, point, Vector2D::RawTolerance(), *count);
}

HRESULT Line::MaxDistanceFromLine(WKSPoint* a, WKSPoint* b, double, double, double, double* maxDistance,
                                  double* ratio, WKSPoint* farthest) {
  if (!a || !b || !maxDistance) return E_POINTER;
  // For an empty line only the distance is written; ratio and farthest keep what the caller had in
  // them.
  if (IsEmptyLine()) {
    *maxDistance = 0;
    return S_OK;
  }
  // A straight line deviates most from a chord through its ends at one of them: the from end.
  *maxDistance = Vector2D::Distance(m_from, *a, *b, 0, MetricEuclidean, nullptr);
  if (ratio) *ratio = 0;
  if (farthest) *farthest = m_from;
  return S_OK;
}

// An empty line is a valid question here, unlike in the length and nearest-point queries: S_OK, no
// crossings and a relation code of its own. The two arrays are then left untouched.
HRESULT Line::BasicEnvelopeIntersection(IEnvelope* envelope, VARIANT_BOOL option, double* alongSegment,
                                        double* alongBoundary, LONG* count, LONG* relation, VARIANT_BOOL flag) {
  if (!envelope || !count) return E_POINTER;
  if (IsEmptyLine()) {
    *count = 0;
    if (relation) *relation = c_RelationOfEmpty;
    return S_OK;
  }
  WKSEnvelope box{c_NaN, c_NaN, c_NaN, c_NaN};
  HRESULT hr = envelope->QueryWKSCoords(&box);
  if (FAILED(hr)) return hr;
  *count = Vector2D::EnvelopeIntersection(m_from, m_to, box, option, alongSegment, alongBoundary, relation, flag != 0);
  return S_OK;
}

HRESULT Line::SplitYMonotonic(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed) {
  return SplitYMonotonicEx(count, pieces, reversed, nullptr);
}

// A straight line is already monotonic in Y, so the one piece is this very object and no copy is
// made. If it runs against the sweep it is reversed in place: the caller's line has changed
// direction afterwards, and reversed[0] is the only record of that.
HRESULT Line::SplitYMonotonicEx(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed,
                                ITopologicalSegment2** parents) {
  if (!count || !pieces || !reversed) return E_POINTER;
  *count = 1;
  reversed[0] = VARIANT_FALSE;
  if (g_LineRunsAgainstSweep({m_from, m_to})) {
    ReverseOrientation();
    reversed[0] = VARIANT_TRUE;
  }
  ITopologicalSegment2* self = static_cast<ITopologicalSegment2*>(this);
  // The piece returned is counted like a new one, so the caller releases it in the same way.
  self->AddRef();
  pieces[0] = self;
  if (parents) parents[0] = nullptr;
  return S_OK;
}

// Succeeds with S_FALSE and leaves the output unwritten, so a caller must look at the code before
// reading it.
HRESULT Line::get_IsCounterClockwise2(VARIANT_BOOL*) { return S_FALSE; }

// The area between a segment and its chord is nothing for a straight line; the centroid correction
// below is zero for the same reason.
HRESULT Line::QueryAreaCorrection(double* area) {
  if (!area) return E_POINTER;
  *area = 0;
  return S_OK;
}

HRESULT Line::QueryCentroidCorrection(double* x, double* y, double* area) {
  if (!x || !y || !area) return E_POINTER;
  *x = *y = *area = 0;
  return S_OK;
}

}  // namespace KOVA
