// The elliptic arc's read-only questions: length, points, tangents, curvature, nearest points,
// closedness and shortness, ray counts, the farthest point from a chord, envelopes and the area
// corrections. The value answers the geometry; here are the argument checks, the empty test,
// the tolerance scope of the arc (its spatial reference, extent 2a, the thread's tolerance kept
// when one is in force) and the hand-over into the caller's objects with interpolated Z, M, ID.
#include <cfloat>
#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/SegmentGeneric.h"
#include "geometry/segments/SegmentValues.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

const double c_NaN = NumericConstants::TheNaN;

// The relation code of the envelope crossings for a segment with no points.
constexpr LONG c_RelationOfEmpty = 15;

ULONG Extension(kovaSegmentExtension e) { return static_cast<ULONG>(e); }

VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// A state answer: -1 and S_OK when set, 0 and S_FALSE when not.
HRESULT State(bool is, VARIANT_BOOL* out) {
  *out = Bool(is);
  return is ? S_OK : S_FALSE;
}

// The arc's scope: mask 0, or its awareness where attributes are interpolated onto outputs so
// that the Z and M tolerances are in force meanwhile.
ToleranceScope ArcScope(const EllipticArc& arc, bool withAttributes) {
  return ToleranceScope(arc.SpatialReference(), arc.ScopeExtent(), false, withAttributes ? arc.Awareness() : 0);
}

// The nearest place on a degenerate arc: the chord of a line arc (continued where the
// extension lets either end go on), the center of a point arc. Answers the ratio along.
double DegenerateNearest(const EllipticArcImpl& v, ULONG extension, const WKSPoint& q, WKSPoint& nearest) {
  if (v.IsPoint()) {
    nearest = v.m_center;
    return 0;
  }
  double t = 0;
  WKS::ProjectedPoint(q, v.m_from, v.m_to, 3, &t, nullptr, nullptr);
  if (!(extension & (kovaExtendTangentAtFrom | kovaExtendEmbeddedAtFrom)) && t < 0) t = 0;
  if (!(extension & (kovaExtendTangentAtTo | kovaExtendEmbeddedAtTo)) && t > 1) t = 1;
  nearest = WKS::Add(v.m_from, WKS::Mul(t, WKS::Sub(v.m_to, v.m_from)));
  return t;
}

}  // namespace

// ---- Measures -------------------------------------------------------------------------------

HRESULT EllipticArc::get_Length(double* length) {
  if (!length) return E_POINTER;
  *length = c_NaN;
  if (m_arc.IsEmpty()) return EmptyError(IID_ICurve);
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    const ToleranceScope scope = ArcScope(*this, false);
    *length = m_arc.Length(c_NaN, c_NaN, false);
    return S_OK;
  });
}

HRESULT EllipticArc::get_IsClosed(VARIANT_BOOL* closed) {
  if (!closed) return E_POINTER;
  *closed = VARIANT_FALSE;
  if (m_arc.IsEmpty()) return EmptyError(IID_ICurve);
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    const ToleranceScope scope = ArcScope(*this, false);
    m_arc.UpdateVs();
    return State(m_arc.IsClosed(), closed);
  });
}

// An empty arc keeps no axes to measure: it is not short.
HRESULT EllipticArc::get_IsShort(VARIANT_BOOL* isShort) {
  if (!isShort) return E_POINTER;
  *isShort = VARIANT_FALSE;
  if (m_arc.IsEmpty()) return S_FALSE;
  // The thread's record may have to be made first.
  return vxGuard(this, IID_ITopologicalSegment, [&]() -> HRESULT {
    return State(g_IsShort({SegKind::Elliptic, &m_arc}), isShort);
  });
}

HRESULT EllipticArc::get_IsCounterClockwise2(VARIANT_BOOL* counterClockwise) {
  return get_IsCounterClockwise(counterClockwise);
}

HRESULT EllipticArc::QueryAreaCorrection(double* area) {
  if (!area) return E_POINTER;
  *area = c_NaN;
  if (m_arc.IsEmpty()) return EmptyError(IID_ISegment);
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    const ToleranceScope scope = ArcScope(*this, false);
    *area = m_arc.Area(nullptr, nullptr);
    return S_OK;
  });
}

HRESULT EllipticArc::QueryCentroidCorrection(double* x, double* y, double* area) {
  if (!x || !y || !area) return E_POINTER;
  if (m_arc.IsEmpty() || m_arc.IsLine() || m_arc.IsPoint()) {
    *area = 0;
    return S_OK;
  }
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    const ToleranceScope scope = ArcScope(*this, false);
    WKSPoint centroid{c_NaN, c_NaN};
    m_arc.QueryCentroid(false, centroid, *area);
    *x = centroid.X * *area;
    *y = centroid.Y * *area;
    return S_OK;
  });
}

HRESULT EllipticArc::ConvertDistanceMeasureToRatio(double measure, double* ratio) {
  if (!ratio) return E_POINTER;
  *ratio = c_NaN;
  if (m_arc.IsEmpty()) return EmptyError(IID_ISegment);
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    const ToleranceScope scope = ArcScope(*this, false);
    m_arc.UpdateVs();
    *ratio = m_arc.GetTAtV(measure);
    return S_OK;
  });
}

// ---- Points along the arc -------------------------------------------------------------------

HRESULT EllipticArc::QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                                IPoint* point) {
  if (!point) return E_POINTER;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    CleanGeometry(point);
    if (m_arc.IsEmpty()) return EmptyError(IID_ICurve);
    const ToleranceScope scope = ArcScope(*this, true);
    WKSPoint p{c_NaN, c_NaN};
    m_arc.QueryPoint(false, Extension(extension), distance, asRatio != 0, p);
    {
      ErrorRecordScope keep;
      point->PutCoords(p.X, p.Y);
    }
    return InterpolateVertexAttributes(distance, asRatio, point);
  });
}

HRESULT EllipticArc::QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                                  double length, ILine* tangent) {
  if (!tangent) return E_POINTER;
  ComPtr<ILine2> line;
  if (FAILED(line.QueryFrom(tangent))) return E_INVALIDARG;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    CleanGeometry(tangent);
    if (m_arc.IsEmpty()) return EmptyError(IID_ICurve);
    const ToleranceScope scope = ArcScope(*this, true);
    if (m_arc.Length(c_NaN, c_NaN, false) == 0) return Error(VX_E_ZERO_LENGTH, c_msgNoDirection, 0, IID_ICurve);
    WKSPoint from{c_NaN, c_NaN}, direction{c_NaN, c_NaN};
    m_arc.QueryTangent(false, Extension(extension), distance, asRatio != 0, from, direction);
    WKSPoint to = WKS::Add(from, WKS::Mul(length, direction));
    {
      ErrorRecordScope keep;
      line->PutWKSCoords(&from, &to);
    }
    ComPtr<ISegment> part;
    if (SUCCEEDED(part.QueryFrom(tangent)))
      InterpolateAttributesForSubsegment(distance, asRatio != 0, length, false, false, part.Get(), false);
    return S_OK;
  });
}

HRESULT EllipticArc::QueryCurvature(double distance, VARIANT_BOOL asRatio, double* curvature, ILine* unitNormal) {
  if (!curvature) return E_POINTER;
  *curvature = c_NaN;
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    if (unitNormal) {
      ErrorRecordScope keep;
      unitNormal->SetEmpty();
      unitNormal->putref_SpatialReference(SpatialReference());
    }
    if (m_arc.IsEmpty()) return EmptyError(IID_ISegment);
    const ToleranceScope scope = ArcScope(*this, false);
    WKSPoint p{c_NaN, c_NaN}, normal{c_NaN, c_NaN};
    *curvature = m_arc.QueryCurvature(distance, asRatio != 0, p, normal);
    if (unitNormal) {
      ComPtr<ILine2> line;
      if (SUCCEEDED(line.QueryFrom(unitNormal))) {
        WKSPoint to = WKS::Add(p, normal);
        ErrorRecordScope keep;
        line->PutWKSCoords(&p, &to);
      }
    }
    if (*curvature == DBL_MAX) return Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ICurve);
    return S_OK;
  });
}

// ---- Nearest points -------------------------------------------------------------------------

HRESULT EllipticArc::QueryNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) {
  if (!p || !nearest) return E_POINTER;
  return vxGuard(this, IID_IProximityOperator, [&]() -> HRESULT {
    CleanGeometry(nearest);
    if (m_arc.IsEmpty()) return EmptyError(IID_IProximityOperator);
    WKSPoint q{};
    if (!ReadPoint(p, q)) return NotFiniteError(IID_IProximityOperator);
    const ToleranceScope scope = ArcScope(*this, true);
    WKSPoint n{c_NaN, c_NaN};
    double along = c_NaN;
    VARIANT_BOOL asRatio = VARIANT_FALSE;
    if (m_arc.IsLine() || m_arc.IsPoint()) {
      along = DegenerateNearest(m_arc, Extension(extension), q, n);
      asRatio = VARIANT_TRUE;
    } else {
      m_arc.QueryPointAndDistance(false, Extension(extension), &q, false, &n, nullptr, &along, nullptr);
    }
    {
      ErrorRecordScope keep;
      nearest->PutCoords(n.X, n.Y);
    }
    return InterpolateVertexAttributes(along, asRatio, nearest);
  });
}

HRESULT EllipticArc::QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio,
                                           IPoint* out, double* distanceAlong, double* distanceFrom,
                                           VARIANT_BOOL* rightSide) {
  if (!in) return E_POINTER;
  if (distanceAlong) *distanceAlong = c_NaN;
  if (distanceFrom) *distanceFrom = c_NaN;
  if (rightSide) *rightSide = VARIANT_FALSE;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    if (out) CleanGeometry(out);
    if (m_arc.IsEmpty()) return EmptyError(IID_ICurve);
    WKSPoint q{};
    if (!ReadPoint(in, q)) return NotFiniteError(IID_ICurve);
    const ToleranceScope scope = ArcScope(*this, true);
    WKSPoint n{c_NaN, c_NaN};
    double squared = c_NaN, along = c_NaN;
    bool right = false;
    m_arc.QueryPointAndDistance(false, Extension(extension), &q, asRatio != 0, out ? &n : nullptr,
                                distanceFrom ? &squared : nullptr, distanceAlong || out ? &along : nullptr,
                                rightSide ? &right : nullptr);
    if (distanceAlong) *distanceAlong = along;
    if (distanceFrom) *distanceFrom = std::sqrt(squared);
    if (rightSide) *rightSide = Bool(right);
    if (!out) return S_OK;
    {
      ErrorRecordScope keep;
      out->PutCoords(n.X, n.Y);
    }
    return InterpolateVertexAttributes(along, asRatio, out);
  });
}

// ---- Crossings and distances from lines -----------------------------------------------------

HRESULT EllipticArc::HorizontalIntersectionCount(WKSPoint* point, VARIANT_BOOL* onBoundary, LONG* count) {
  if (!point || (!onBoundary && !count)) return E_POINTER;
  LONG scratchCount = 0;
  VARIANT_BOOL scratchOn = VARIANT_FALSE;
  if (!count) count = &scratchCount;
  if (!onBoundary) onBoundary = &scratchOn;
  *count = 0;
  *onBoundary = VARIANT_FALSE;
  if (m_arc.IsEmpty()) return S_OK;
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    const ToleranceScope scope = ArcScope(*this, false);
    bool on;
    if (m_arc.IsPoint())
      on = WKS::Distance(*point, m_arc.m_center) <= Vector2D::ToleranceInForce(0);
    else
      on = m_arc.HorizontalIntersectionCount(false, point, count);
    if (on) *count = 0;
    *onBoundary = Bool(on);
    return S_OK;
  });
}

// The interface names the third argument a tolerance; curves pass the distance found so far,
// and only a farther point is reported. No scope: the search compares exactly.
HRESULT EllipticArc::MaxDistanceFromLine(WKSPoint* a, WKSPoint* b, double threshold, double fromRatio,
                                         double toRatio, double* maxDistance, double* ratio, WKSPoint* farthest) {
  if (!a || !b || !maxDistance || !ratio || !farthest) return E_POINTER;
  *maxDistance = 0;
  if (m_arc.IsEmpty()) return S_OK;
  m_arc.UpdateVs();
  double best = -1, bestRatio = c_NaN;
  WKSPoint bestPoint{c_NaN, c_NaN};
  auto consider = [&](const WKSPoint& p, double t) {
    const WKSPoint foot = WKS::ProjectedPoint(p, *a, *b, 0, nullptr, nullptr, nullptr);
    const WKSPoint d = WKS::Sub(p, foot);
    const double squared = WKS::Dot(d, d);
    if (!(squared > best)) return;
    best = squared;
    bestRatio = t;
    bestPoint = p;
  };
  WKSPoint p{c_NaN, c_NaN};
  m_arc.QueryPoint(false, 0, fromRatio, true, p);
  consider(p, fromRatio);
  m_arc.QueryPoint(false, 0, toRatio, true, p);
  consider(p, toRatio);
  // The ellipse is farthest from the line where its tangent runs parallel to it.
  WKSPoint sa = *a, sb = *b;
  m_arc.TransformToEllipseStd(sa);
  m_arc.TransformToEllipseStd(sb);
  double vs[2] = {c_NaN, c_NaN};
  m_arc.GetVsAtDelta(WKS::Sub(sb, sa), vs[0], vs[1]);
  for (double V : vs) {
    const double t = m_arc.GetTAtV(V);
    if (!(fromRatio < t && t < toRatio)) continue;
    m_arc.GetPointAtV(V, p);
    m_arc.TransformFromEllipseStd(p);
    consider(p, t);
  }
  const double maximum = std::sqrt(best);
  if (threshold >= maximum) return S_OK;
  *maxDistance = maximum;
  *ratio = bestRatio;
  *farthest = bestPoint;
  return S_OK;
}

// Callers ask y-monotone pieces within their x range; off the arc the answer is NaN. No scope:
// the value's crossing of the vertical line needs none.
HRESULT EllipticArc::get_YAtX(WKSPoint* point, double* y) {
  if (!point || !y) return E_POINTER;
  *y = c_NaN;
  if (m_arc.IsEmpty()) return EmptyError(IID_ITopologicalSegment);
  *y = m_arc.GetYAtX(*point);
  return S_OK;
}

// ---- Envelopes ------------------------------------------------------------------------------

HRESULT EllipticArc::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    const ToleranceScope scope = ArcScope(*this, false);
    WKSEnvelope box = m_arc.Envelope(false);
    CleanGeometry(envelope);
    {
      ErrorRecordScope keep;
      envelope->PutWKSCoords(&box);
    }
    ApplyAttributeBounds(envelope);
    return S_OK;
  });
}

HRESULT EllipticArc::QueryWKSEnvelope(WKSEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    const ToleranceScope scope = ArcScope(*this, false);
    *envelope = m_arc.Envelope(false);
    return S_OK;
  });
}

// The segment base's envelope crossing reaches this with the second flag 0.
HRESULT EllipticArc::BasicEnvelopeIntersection(IEnvelope* envelope, VARIANT_BOOL wantParameters, double* alongSegment,
                                               double* alongBoundary, LONG* count, LONG* relation,
                                               VARIANT_BOOL fullRelation) {
  if (!envelope) return E_POINTER;
  if (m_arc.IsEmpty()) {
    if (count) *count = 0;
    if (relation) *relation = c_RelationOfEmpty;
    return S_OK;
  }
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    WKSEnvelope box{c_NaN, c_NaN, c_NaN, c_NaN};
    HRESULT hr;
    {
      ErrorRecordScope keep;
      hr = keep.Finish(envelope->QueryWKSCoords(&box));
    }
    if (FAILED(hr)) return hr;
    const ToleranceScope scope = ArcScope(*this, false);
    LONG bits = 0;
    const LONG n = m_arc.EnvelopeIntersection(false, box, wantParameters != 0, alongSegment, nullptr, alongBoundary,
                                              relation ? relation : &bits, fullRelation != 0);
    if (count) *count = n;
    return S_OK;
  });
}

// Beside the nearest point at the start, the end when it lies as near; on a circular arc
// every point between them when the query is the center.
HRESULT EllipticArc::QueryPointsAndDistances(kovaSegmentExtension extension, double searchRadius, IPoint* in,
                                             VARIANT_BOOL asRatio, double* distanceFrom,
                                             IEnumPointAndDistance** points) {
  return g_SegmentQueryPointsAndDistances(
      this, static_cast<ITopologicalSegment2*>(this), extension, searchRadius, in, asRatio, distanceFrom, points,
      [&](const NearestFound& f, NearestSecond& s) -> HRESULT {
        m_arc.UpdateVs();
        const WKSPoint to = m_arc.m_to;
        if (f.along != 0 || m_arc.IsLine() || (m_arc.m_from.X == to.X && m_arc.m_from.Y == to.Y && m_arc.IsMinor()))
          return S_OK;
        if (std::hypot(f.query.X - to.X, f.query.Y - to.Y) > f.fromCurve + f.tolerance) return S_OK;
        s.found = true;
        s.at = to;
        s.along = f.asRatio ? 1.0 : m_arc.Length(c_NaN, c_NaN, false);
        s.continuousFirst = m_arc.IsCircular() && std::fabs(f.query.X - m_arc.m_center.X) +
                                                          std::fabs(f.query.Y - m_arc.m_center.Y) <=
                                                      f.tolerance;
        return S_OK;
      });
}

}  // namespace KOVA
