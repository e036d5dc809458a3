// The Bezier curve's measurement and point queries: the frame around the value class (argument
// checks, emptiness and point curves, the curve's tolerances, attributes onto the outputs).
#include <cmath>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentGeneric.h"
#include "kernel/ArcImpl.h"
#include "kernel/Vector.h"

namespace KOVA {

namespace {

// NaN stands for "no value" throughout these queries. It compares unequal even to itself, so tests
// must go through std::isnan or IsEmptyPoint, never ==.
const double c_NaN = NumericConstants::TheNaN;

// The embedded extensions (2 and 8): a Bezier curve has none.
constexpr ULONG c_EmbeddedBits = 2 | 8;
// The tangent extensions at both ends.
constexpr ULONG c_TangentBits = 1 | 4;

// The extension is a set of bits; as a ULONG it can be tested against the masks above and handed
// to the value class.
ULONG Extension(kovaSegmentExtension e) { return static_cast<ULONG>(e); }

// One NaN coordinate is enough to make the point empty.
bool IsEmptyPoint(const WKSPoint& p) { return std::isnan(p.X) || std::isnan(p.Y); }

// The query point's coordinates; NaN for an empty point.
WKSPoint CoordsOf(IPoint* p) {
  // Both coordinates start as NaN, so a query that writes nothing reads as an empty point and not
  // as stray stack values.
  WKSPoint q{c_NaN, c_NaN};
  p->QueryCoords(&q.X, &q.Y);
  return q;
}

// The thread's XY tolerance, 0 when none is in force.
double ToleranceOrZero() {
  const double tolerance = Vector2D::ToleranceInForce(0);
  // A NaN must not get through: length > NaN is false for every length, and
  // ConvertDistanceMeasureToRatio would then answer 0 for every curve.
  return std::isnan(tolerance) ? 0 : tolerance;
}

// The curve's tolerances: the spatial reference's, else the control polygon's size.
ToleranceScope CurveScope(const BezierCurve& curve) {
  // Callers hold the result in a local declared before the calculations, so that it lives until
  // they are done.
  return ToleranceScope(curve.SpatialReference(), curve.Value().LengthControlPoints(0), false, curve.Awareness());
}

// A success code that still tells why the output is empty: its record stays.
HRESULT Kept(ErrorRecordScope& keep, HRESULT hr) {
  // Kept is for the VX_S_NO_POINT exits; the other exits that hand back a result code go through
  // keep.Finish.
  keep.Keep();
  return hr;
}

}  // namespace

HRESULT BezierCurve::get_Length(double* length) {
  if (!length) return E_POINTER;
  // The empty curve is answered first because its control points keep their old values, and
  // measuring them would give a plausible but meaningless length.
  if (m_curve.IsEmpty()) {
    *length = c_NaN;
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IBezierCurve);
  }
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    const ToleranceScope scope = CurveScope(*this);
    *length = m_curve.Length(0, 1);
    return S_OK;
  });
}

HRESULT BezierCurve::QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                                IPoint* point) {
  if (!point) return E_POINTER;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    const ToleranceScope scope = CurveScope(*this);
    ErrorRecordScope keep;
    CleanGeometry(point);
    // The control points of an empty curve mean nothing: no point to give.
    if (m_curve.IsEmpty()) return keep.Finish(Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve));
    // A curve shrunk to a point has no length to walk along. Any ratio gives the point itself, but
    // an absolute distance must be 0: ratio 0.5 succeeds, while distance 5 finds no point.
    if (m_curve.IsPoint()) {
      if (!asRatio && distance != 0) return Kept(keep, Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICurve));
      const WKSPoint& p = m_curve.m_controlPoints[0];
      return keep.Finish(point->PutCoords(p.X, p.Y));
    }
    const WKSPoint p = m_curve.QueryPoint(Extension(extension), distance, asRatio != 0);
    // A NaN distance finds nothing; the point stays empty rather than holding NaN.
    if (IsEmptyPoint(p)) return Kept(keep, Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICurve));
    HRESULT hr = point->PutCoords(p.X, p.Y);
    if (FAILED(hr)) return keep.Finish(hr);
    // The same distance and asRatio go to the attributes as went to the position, so both describe
    // the same place on the curve.
    return keep.Finish(Self()->InterpolateVertexAttributes(distance, asRatio, point));
  });
}

HRESULT BezierCurve::QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio,
                                           IPoint* out, double* distanceAlong, double* distanceFrom,
                                           VARIANT_BOOL* rightSide) {
  if (!in) return E_POINTER;
  // Refused before anything is written, so the outputs are untouched on this error.
  if (Extension(extension) & c_EmbeddedBits) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IBezierCurve);
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    const ToleranceScope scope = CurveScope(*this);
    ErrorRecordScope keep;
    if (out) CleanGeometry(out);
    if (m_curve.IsEmpty()) {
      if (distanceAlong) *distanceAlong = c_NaN;
      if (distanceFrom) *distanceFrom = c_NaN;
      if (rightSide) *rightSide = VARIANT_FALSE;
      return keep.Finish(Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IBezierCurve));
    }
    const WKSPoint q = CoordsOf(in);
    WKSPoint n{c_NaN, c_NaN};
    double squared = c_NaN, along = c_NaN;
    bool right = false;
    // The value class is bypassed for a point curve. The distance is the plain one to the start,
    // along is 0 whether read as length or ratio, and the right side stays false.
    if (m_curve.IsPoint()) {
      // A point has no tangent to extend along.
      if (Extension(extension) & c_TangentBits)
        return Kept(keep, Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICurve));
      n = m_curve.m_controlPoints[0];
      const double dx = q.X - n.X, dy = q.Y - n.Y;
      squared = dx * dx + dy * dy;
      along = 0;
    } else {
      // Only what is needed is asked for; a null pointer leaves that result out. The position
      // along the curve is wanted even when the caller passes no distanceAlong, because the
      // attributes of out are interpolated from it below.
      m_curve.QueryPointAndDistance(Extension(extension), q, asRatio != 0, out ? &n : nullptr,
                                    distanceFrom ? &squared : nullptr, distanceAlong || out ? &along : nullptr,
                                    rightSide ? &right : nullptr);
    }
    if (distanceAlong) *distanceAlong = along;
    // The value class and the point branch both deliver the squared distance: a query at (3, 4)
    // from a point curve at (0, 0) gives 25 and returns 5.
    if (distanceFrom) *distanceFrom = std::sqrt(squared);
    if (rightSide) *rightSide = right ? VARIANT_TRUE : VARIANT_FALSE;
    if (!out) return S_OK;
    // An empty query point has no nearest point; the output stays empty.
    if (IsEmptyPoint(n)) return Kept(keep, Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICurve));
    HRESULT hr = out->PutCoords(n.X, n.Y);
    if (FAILED(hr)) return keep.Finish(hr);
    // Nothing to interpolate along a point: it carries the start's values.
    if (m_curve.IsPoint()) {
      GetFromPointAttributes(out);
      return S_OK;
    }
    return keep.Finish(Self()->InterpolateVertexAttributes(along, asRatio, out));
  });
}

HRESULT BezierCurve::QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                                  double length, ILine* tangent) {
  if (!tangent) return E_POINTER;
  ComPtr<ILine2> line;
  // The coordinates are written through ILine2 below, so a line without that interface is turned
  // away before it is emptied.
  if (FAILED(line.QueryFrom(tangent))) return E_INVALIDARG;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    ErrorRecordScope keep;
    CleanGeometry(tangent);
    if (m_curve.IsEmpty()) return keep.Finish(Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve));
    const ToleranceScope scope = CurveScope(*this);
    // Without length there is no direction, and this is a failure code, unlike the VX_S_NO_POINT
    // success used when the extension and distance simply find nothing.
    if (m_curve.IsPoint() || m_curve.Length(0, 1) == 0)
      return keep.Finish(Error(VX_E_ZERO_LENGTH, c_msgNoDirection, 0, IID_ICurve));
    WKSPoint a{c_NaN, c_NaN}, b{c_NaN, c_NaN};
    m_curve.QueryTangent(Extension(extension), distance, asRatio != 0, length, &a, &b);
    if (IsEmptyPoint(a)) return Kept(keep, Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICurve));
    HRESULT hr = line->PutWKSCoords(&a, &b);
    if (FAILED(hr)) return keep.Finish(hr);
    // The attributes are an extra: a line that offers no ISegment is left without them, and the
    // interpolation's outcome does not change the S_OK.
    ComPtr<ISegment> part;
    if (SUCCEEDED(part.QueryFrom(tangent)))
      InterpolateAttributesForSubsegment(distance, asRatio != 0, length, false, false, part.Get(), false);
    return S_OK;
  });
}

// Beside the nearest point at the start, a second point of the curve as near: where the circle
// about the query through the start meets the curve again (the end of a closed curve).
HRESULT BezierCurve::QueryPointsAndDistances(kovaSegmentExtension extension, double searchRadius, IPoint* in,
                                             VARIANT_BOOL asRatio, double* distanceFrom,
                                             IEnumPointAndDistance** points) {
  // The shared routine does the search and fills the outputs; the callback below only adds the
  // second point.
  return g_SegmentQueryPointsAndDistances(
      this, static_cast<ITopologicalSegment2*>(this), extension, searchRadius, in, asRatio, distanceFrom, points,
      [&](const NearestFound& f, NearestSecond& s) -> HRESULT {
        const double length = m_curve.Length(0, 1);
        // A second point is sought only when the nearest one is the very start; otherwise the
        // search result stands alone.
        if (f.along != 0 || length == 0) return S_OK;
        // Centre at the query and radius equal to the distance found, so the circle passes through
        // the start.
        const ArcImpl circle(f.query, f.fromCurve, 0, 2 * M_PI);
        WKSPoint at[BezierCurveImpl::c_CurveIntersectionRoom];
        double ratios[BezierCurveImpl::c_CurveIntersectionRoom];
        ULONG n = 0;
        try {
          // Arc extension 10: the whole circle.
          n = IntersectCount(m_curve.Intersection(static_cast<ULONG>(extension), circle, 10, at, ratios, nullptr, false));
        } catch (const BezierCurveImpl::RecursiveIntersectionException&) {
          // The exception ends here as a plain failure code and does not leave the callback.
          return E_FAIL;
        }
        // On a closed curve the start and end coincide, so the circle may meet them as one hit.
        // That hit is doubled with ratio 1, and the end is reported as the second point. The ends
        // are compared exactly, without a tolerance.
        if (n == 1 && From().X == To().X && From().Y == To().Y) {
          n = 2;
          at[1] = at[0];
          ratios[1] = 1;
        }
        if (n < 2) return S_OK;
        s.found = true;
        // Entry 0 is taken to be the start itself, so entry 1 is the second point; further hits
        // are ignored.
        s.at = at[1];
        // The hits come as ratios of the length: ratio 0.25 on a curve 40 long is returned as 10
        // unless ratios were asked for.
        s.along = f.asRatio ? ratios[1] : ratios[1] * length;
        return S_OK;
      });
}

HRESULT BezierCurve::QueryCurvature(double distance, VARIANT_BOOL asRatio, double* curvature, ILine* unitNormal) {
  if (!curvature) return E_POINTER;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    ErrorRecordScope keep;
    if (m_curve.IsEmpty()) {
      *curvature = c_NaN;
      if (unitNormal) CleanGeometry(unitNormal);
      return keep.Finish(Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve));
    }
    // A NaN curvature means there is none at this distance, which is reported as a success without
    // a result.
    const double k = m_curve.QueryCurvature(distance, asRatio != 0);
    if (std::isnan(k)) {
      *curvature = c_NaN;
      if (unitNormal) CleanGeometry(unitNormal);
      return Kept(keep, Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICurve));
    }
    *curvature = k;
    if (!unitNormal) return S_OK;
    // The normal points right of travel; the centre of curvature lies left where k > 0.
    const double side = std::signbit(*curvature) ? 1.0 : -1.0;
    return keep.Finish(Self()->QueryNormal(static_cast<kovaSegmentExtension>(c_TangentBits), distance, asRatio,
                                           side, unitNormal));
  });
}

HRESULT BezierCurve::ConvertDistanceMeasureToRatio(double measure, double* ratio) {
  if (!ratio) return E_POINTER;
  if (m_curve.IsEmpty()) {
    *ratio = c_NaN;
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ISegment);
  }
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    const ToleranceScope scope = CurveScope(*this);
    // The measure is an upper bound on the scale where 1 is the curve's end, not a length: 0 gives
    // ratio 0 and 1 gives ratio 1. A curve no longer than the tolerance gives 0, which also avoids
    // dividing by zero.
    const double length = m_curve.Length(0, 1);
    *ratio = length > ToleranceOrZero() ? m_curve.Length(0, measure) / length : 0.0;
    return S_OK;
  });
}

HRESULT BezierCurve::QueryInflectionPoint(IPoint* point) {
  if (!point) return E_POINTER;
  return vxGuard(this, IID_IBezierCurve, [&]() -> HRESULT {
    const ToleranceScope scope = CurveScope(*this);
    ErrorRecordScope keep;
    CleanGeometry(point);
    double u[3];
    // Having no inflection is no error: the point stays empty and the call succeeds. Where there
    // are several, only the first is returned.
    if (m_curve.InflectionPoints(u) < 1) return S_OK;
    const WKSPoint p = m_curve.QueryPointAtU(u[0]);
    HRESULT hr = point->PutCoords(p.X, p.Y);
    if (FAILED(hr)) return keep.Finish(hr);
    // u is the curve's parameter, not a share of its length, and the two differ when the control
    // points are unevenly spaced: u = 0.5 may lie at 0.3 of the length. The attributes run along
    // the length, hence the conversion.
    return keep.Finish(Self()->InterpolateVertexAttributes(m_curve.GetLengthRatio(u[0]), VARIANT_TRUE, point));
  });
}

HRESULT BezierCurve::QueryNearestPoint(IPoint* in, kovaSegmentExtension extension, IPoint* out) {
  if (!in || !out) return E_POINTER;
  return vxGuard(this, IID_IProximityOperator, [&]() -> HRESULT {
    ErrorRecordScope keep;
    CleanGeometry(out);
    if (m_curve.IsEmpty()) return keep.Finish(Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IProximityOperator));
    WKSPoint n{c_NaN, c_NaN};
    double ratio = c_NaN;
    // The position is always taken as a ratio, matching the VARIANT_TRUE given to the
    // interpolation below; distance and side are not needed here.
    m_curve.QueryPointAndDistance(Extension(extension), CoordsOf(in), true, &n, nullptr, &ratio, nullptr);
    if (IsEmptyPoint(n)) return Kept(keep, Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_IProximityOperator));
    HRESULT hr = out->PutCoords(n.X, n.Y);
    if (FAILED(hr)) return keep.Finish(hr);
    return keep.Finish(Self()->InterpolateVertexAttributes(ratio, VARIANT_TRUE, out));
  });
}

}  // namespace KOVA
