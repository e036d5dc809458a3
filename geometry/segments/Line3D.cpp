// The line in space: its two end points with the Z values of the segment base's end
// attributes, measured and queried through the 3D kernel. Distances along the line are 3D
// distances; ratios and extension bits are the planar queries' own.
#include <cmath>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/EnvironmentRoads.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Line.h"
#include "kernel/Vector3D.h"

namespace KOVA {

namespace {

const double c_NaN = NumericConstants::TheNaN;


ULONG Extension(kovaSegmentExtension e) { return static_cast<ULONG>(e); }

WKSPoint Plane(const WKSPointZ& p) { return WKSPoint{p.X, p.Y}; }

// The pieces and subcurves a line makes of itself are lines of this class.
Line* Made(ILine* line) { return static_cast<Line*>(static_cast<ILine2*>(line)); }

}  // namespace

HRESULT Line::RequireZs(REFIID iid, WKSPointZ* a, WKSPointZ* b) {
  // HasVertexAttributes counts a NaN Z as none, so what passes here is a number at both ends.
  VARIANT_BOOL atFrom = VARIANT_FALSE, atTo = VARIANT_FALSE;
  Self()->HasVertexAttributes(kovaAttrZ, &atFrom, &atTo);
  if (!atFrom || !atTo) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, iid);
  return EndsInSpace(a, b);
}

HRESULT Line::EndsInSpace(WKSPointZ* a, WKSPointZ* b) {
  double zf = c_NaN, zt = c_NaN;
  HRESULT hr = GetZs(&zf, &zt);
  *a = WKSPointZ{m_from.X, m_from.Y, zf};
  *b = WKSPointZ{m_to.X, m_to.Y, zt};
  return hr;
}

HRESULT Line::PutInSpace(Line& piece, const WKSPointZ& a, const WKSPointZ& b) const {
  // A piece in space carries Z whatever else this line is aware of.
  piece.SetPoints(Plane(a), Plane(b));
  HRESULT hr = static_cast<IAttributeAwareness&>(piece).put_AttributeAwareness(Awareness() | kovaAttrZ);
  if (SUCCEEDED(hr)) hr = piece.SetZs(a.Z, b.Z);
  return hr;
}

// ---- ICurve3D -----------------------------------------------------------------------------------

HRESULT Line::get_Length3D(double* length) {
  if (!length) return E_POINTER;
  *length = c_NaN;
  if (IsEmptyLine()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve3D);
  WKSPointZ a, b;
  HRESULT hr = RequireZs(IID_ICurve3D, &a, &b);
  if (FAILED(hr)) return hr;
  *length = WKS::Norm(WKS::Sub(b, a), 2);
  return S_OK;
}

HRESULT Line::QueryPoint3D(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) {
  if (!point) return E_POINTER;
  CleanGeometry(point);  // defined whatever the outcome
  WKSPointZ a, b;
  HRESULT hr = RequireZs(IID_ICurve3D, &a, &b);
  if (FAILED(hr)) return hr;
  WKSPointZ p = Vector3DKernel::QueryPoint(a, b, Extension(extension), distance, asRatio != 0);
  ErrorRecordScope keep;
  if (FAILED(hr = BasicInterpolateVertexAttributes(distance, asRatio, point, true))) return keep.Finish(hr);
  if (FAILED(hr = point->PutCoords(p.X, p.Y))) return keep.Finish(hr);
  // The kernel's Z, not the interpolated one: the two differ where the point is held at an end.
  return keep.Finish(point->put_Z(p.Z));
}

HRESULT Line::GetSubcurve3D(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve3D** subcurve) {
  if (!subcurve) return E_POINTER;
  *subcurve = nullptr;
  WKSPointZ a, b;
  HRESULT hr = RequireZs(IID_ICurve3D, &a, &b);
  if (FAILED(hr)) return hr;
  if (IsEmptyLine()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  double length = c_NaN;
  if (FAILED(hr = get_Length3D(&length))) return hr;
  return vxGuard(this, IID_ICurve3D, [&]() -> HRESULT {
    ToleranceScope scope(static_cast<IGeometry*>(Self()), false, Awareness(), false);
    double r1 = fromDistance, r2 = toDistance;
    if (!asRatio) {
      // A line not longer than the tolerance gives a subcurve of no length at its from point.
      double tolerance = Vector2D::RawTolerance();
      bool measurable = length > (std::isnan(tolerance) ? 0.0 : tolerance);
      r1 = measurable ? fromDistance / length : 0;
      r2 = measurable ? toDistance / length : 0;
    }
    // The planar subcurve at the same ratios carries the attributes; it is then put into space.
    ComPtr<ICurve> flat;
    if (FAILED(hr = GetSubcurve(r1, r2, VARIANT_TRUE, flat.Address()))) return hr;
    Line* part = Made(static_cast<ILine2*>(flat.Get()));
    WKSPointZ p1 = Vector3DKernel::QueryPoint(a, b, kovaNoExtension, r1, true);
    WKSPointZ p2 = Vector3DKernel::QueryPoint(a, b, kovaNoExtension, r2, true);
    if (FAILED(hr = PutInSpace(*part, p1, p2))) return hr;
    // ICurve3D is one of the piece's tear-offs: without memory for them nothing is handed out.
    return flat->QueryInterface(IID_ICurve3D, reinterpret_cast<void**>(subcurve));
  });
}

HRESULT Line::QueryPointAndDistance3D(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out,
                                      double* distanceAlong, double* distanceFrom) {
  if (!in) return E_POINTER;
  if (out) CleanGeometry(out);
  if (distanceAlong) *distanceAlong = c_NaN;
  if (distanceFrom) *distanceFrom = c_NaN;
  if (IsEmptyLine()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ILine);
  ErrorRecordScope keep;
  // No Z requirement: a missing Z on either side gives NaN results, not a failure.
  WKSPointZ q{c_NaN, c_NaN, c_NaN}, a, b;
  in->QueryCoords(&q.X, &q.Y);
  in->get_Z(&q.Z);
  EndsInSpace(&a, &b);
  WKSPointZ n{c_NaN, c_NaN, c_NaN};
  double squared = c_NaN, along = c_NaN;
  Vector3DKernel::QueryPointAndDistance(Extension(extension), q, a, b, asRatio != 0, out ? &n : nullptr,
                                        distanceFrom ? &squared : nullptr,
                                        distanceAlong || out ? &along : nullptr);
  if (distanceAlong) *distanceAlong = along;
  if (distanceFrom) *distanceFrom = std::sqrt(squared);
  if (!out) return S_OK;
  HRESULT hr = out->PutCoords(n.X, n.Y);
  if (SUCCEEDED(hr)) hr = BasicInterpolateVertexAttributes(along, asRatio, out, true);
  if (SUCCEEDED(hr)) hr = out->put_Z(n.Z);
  return keep.Finish(hr);
}

HRESULT Line::get_IsClosed3D(VARIANT_BOOL* closed) {
  if (!closed) return E_POINTER;
  *closed = VARIANT_FALSE;  // a line is never closed, not even with its ends in one place
  return S_FALSE;
}

// ---- ISegmentZ2 ---------------------------------------------------------------------------------

HRESULT Line::Densify3D(LONG maxSegments, double maxDeviation, LONG* count, ILine** lines) {
  if (!count || !lines) return E_POINTER;
  *count = 0;
  WKSPointZ a, b;
  HRESULT hr = RequireZs(IID_ISegmentZ2, &a, &b);
  if (FAILED(hr)) return hr;
  LONG n = maxSegments > 0 ? maxSegments : 1;
  if (n > c_MaxPieces) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegmentZ2);
  // The planar pieces at the same ratios carry the attributes; each is then put into space.
  if (FAILED(hr = Densify(n, maxDeviation, count, lines))) return hr;
  double step = 1.0 / n;
  WKSPointZ p = a;
  for (LONG i = 0; i < n && SUCCEEDED(hr); ++i) {
    WKSPointZ q = i + 1 == n ? b : Vector3DKernel::QueryPoint(a, b, kovaNoExtension, (i + 1) * step, true);
    hr = PutInSpace(*Made(lines[i]), p, q);
    p = q;
  }
  if (SUCCEEDED(hr)) return S_OK;
  for (LONG i = 0; i < n; ++i) {
    lines[i]->Release();
    lines[i] = nullptr;
  }
  *count = 0;
  return hr;
}

HRESULT Line::MaxDistanceFromLine3D(WKSPointZ* a, WKSPointZ* b, double, double, double, double* maxDistance,
                                    double* ratio, WKSPointZ* farthest) {
  if (!a || !b || !maxDistance) return E_POINTER;
  WKSPointZ from, to;
  HRESULT hr = RequireZs(IID_ISegmentZ2, &from, &to);
  if (FAILED(hr)) return hr;
  if (IsEmptyLine()) {
    *maxDistance = 0;
    return S_OK;
  }
  // A straight line deviates most from a chord through its ends at one of them: the from end.
  *maxDistance = Vector3DKernel::Distance(from, *a, *b, kovaNoExtension, MetricEuclidean, nullptr);
  if (ratio) *ratio = 0;
  if (farthest) *farthest = from;
  return S_OK;
}

// ---- IProximityOperator3D -----------------------------------------------------------------------

HRESULT Line::QueryNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) {
  if (!p || !nearest) return E_POINTER;
  CleanGeometry(nearest);
  WKSPointZ a, b;
  HRESULT hr = RequireZs(IID_IProximityOperator3D, &a, &b);
  if (FAILED(hr)) return hr;
  if (IsEmptyLine()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IProximityOperator3D);
  WKSPointZ q{c_NaN, c_NaN, c_NaN};
  if (FAILED(hr = p->QueryCoords(&q.X, &q.Y))) return hr;  // an empty point: its own record stands
  p->get_Z(&q.Z);
  // A point without a Z value has no nearest point in space.
  if (std::isnan(q.Z)) return Error(VX_E_Z_RANGE_EMPTY, c_msgZRangeEmpty, 0, IID_IProximityOperator3D);
  ErrorRecordScope keep;
  WKSPointZ n{c_NaN, c_NaN, c_NaN};
  double ratio = 0;
  Vector3DKernel::QueryPointAndDistance(Extension(extension), q, a, b, true, &n, nullptr, &ratio);
  hr = nearest->PutCoords(n.X, n.Y);
  if (SUCCEEDED(hr)) hr = BasicInterpolateVertexAttributes(ratio, VARIANT_TRUE, nearest, true);
  if (SUCCEEDED(hr)) hr = nearest->put_Z(n.Z);
  return keep.Finish(hr);
}

HRESULT Line::ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) {
  if (nearest) *nearest = nullptr;
  WKSPointZ a, b;
  HRESULT hr = RequireZs(IID_IProximityOperator3D, &a, &b);
  if (FAILED(hr)) return hr;
  if (!p || !nearest) return E_POINTER;
  return vxGuard(this, IID_IProximityOperator3D, [&]() -> HRESULT {
    ComPtr<IPoint> point;
    point = Segment::NewPoint();
    HRESULT filled = QueryNearestPoint3D(p, extension, point.Get());
    if (FAILED(filled)) return filled;  // the new point goes with its holder
    *nearest = point.Detach();
    return filled;
  });
}

HRESULT Line::ReturnDistance3D(IGeometry* other, double* distance) {
  if (distance) *distance = c_NaN;
  WKSPointZ a, b;
  HRESULT hr = RequireZs(IID_IProximityOperator3D, &a, &b);
  if (FAILED(hr)) return hr;
  if (!other || !distance) return E_POINTER;
  // The pair table in space, through the geometry environment.
  ComPtr<IKOVAPairRoads3D> roads;
  if (FAILED(g_PairRoads3D(roads))) return PendingAnswer(this, IID_IProximityOperator3D);
  return roads->ReturnDistance3D(static_cast<ITopologicalSegment2*>(this), other, distance);
}

}  // namespace KOVA
