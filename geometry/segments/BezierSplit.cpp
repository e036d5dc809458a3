// The Bezier curves a Bezier curve makes of itself: two halves at a distance, pieces of a given
// length, the part between two distances. Each piece is cut from the curve's control points by
// de Casteljau's construction, so it traces exactly its part; consecutive pieces share their
// joint bit for bit. The ends' Z, M and ID values are interpolated by the segment base. A
// failure hands out nothing; every piece handed out carries one reference for the caller.
#include <cmath>
#include <vector>

#include "framework/ResultCodes.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/NewSegments.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

using namespace WKS;

// second starts exactly where first ends.
void Join(const BezierCurveImpl& first, BezierCurveImpl& second) {
  second.m_controlPoints[0] = first.m_controlPoints[3];
}

}  // namespace

HRESULT BezierCurve::SplitAtDistance(double distance, VARIANT_BOOL asRatio, ISegment** fromPart, ISegment** toPart) {
  if (!fromPart || !toPart) return E_POINTER;
  *fromPart = *toPart = nullptr;
  if (m_curve.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ISegment);
  if (std::isnan(distance)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), m_curve.LengthControlPoints(0), false, Awareness());
    // A ratio within [0, 1]: before the start and beyond the end the halves are a point and
    // the whole curve, and the values at the cut are the ends'.
    double t = distance;
    if (!asRatio) {
      const double L = m_curve.Length(0, 1);
      t = L > 0 ? distance / L : distance > 0 ? 1 : 0;
    }
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    NewSegments<BezierCurve> made(2);
    ISpatialReference* sr = SpatialReference();
    BezierCurve& first = made.Make(sr);
    BezierCurve& second = made.Make(sr);
    const double u = m_curve.Parameter(t, true);
    first.m_curve = m_curve.PartOf(0, u);
    second.m_curve = m_curve.PartOf(u, 1);
    Join(first.m_curve, second.m_curve);
    InterpolateAttributesForSplit(t, true, first, second);
    *fromPart = first.AsSegment();
    *toPart = second.AsSegment();
    made.HandOut();
    return S_OK;
  });
}

HRESULT BezierCurve::SplitDivideLength(double offset, double length, VARIANT_BOOL asRatio, LONG* count,
                                       ISegment** pieces) {
  if (!count || !pieces) return E_POINTER;
  *count = 0;
  if (m_curve.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ISegment);
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), m_curve.LengthControlPoints(0), false, Awareness());
    const double tol = Vector2D::ToleranceOrZero();
    const double L = m_curve.Length(0, 1);
    if (asRatio) {
      offset *= L;
      length *= L;
    }
    // A first cut at the very start moves one piece on.
    if (!(offset > tol)) offset = length;
    const bool whole = !(L >= tol) || offset >= L - tol;
    // Counted in doubles before anything is made: a piece length that is no positive number,
    // or more pieces than the limit, is refused with the caller's array untouched.
    double n = 0;
    if (!whole) {
      if (!(length > 0)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
      n = std::ceil((L - tol - offset) / length);
      if (!(n + 1 <= Line::c_MaxPieces)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
    }
    const LONG cuts = static_cast<LONG>(n);
    NewSegments<BezierCurve> made(static_cast<size_t>(cuts) + 1);
    ISpatialReference* sr = SpatialReference();
    if (whole) {
      made.Make(*this);
    } else {
      // Every cut at its distance along the curve, so that no error builds up from piece to piece.
      double from = 0;
      for (LONG i = 0; i <= cuts; ++i) {
        const double to = i < cuts ? m_curve.Parameter(offset + i * length, false) : 1;
        BezierCurve& piece = made.Make(m_curve.PartOf(from, to), sr);
        if (i > 0) Join(made[static_cast<size_t>(i - 1)].m_curve, piece.m_curve);
        from = to;
      }
    }
    std::vector<ISegment*> segments(made.size());
    for (size_t i = 0; i < segments.size(); ++i) segments[i] = made.Segment(i);
    if (!whole) InterpolateAttributesForSplitDivide(offset, length, false, segments.data(), cuts + 1, false);
    for (size_t i = 0; i < segments.size(); ++i) pieces[i] = segments[i];
    *count = static_cast<LONG>(segments.size());
    made.HandOut();
    return S_OK;
  });
}

HRESULT BezierCurve::GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) {
  if (!subcurve) return E_POINTER;
  *subcurve = nullptr;
  if (m_curve.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  if (std::isnan(fromDistance) || std::isnan(toDistance)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ICurve);
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), m_curve.LengthControlPoints(0), false, Awareness());
    const double tol = Vector2D::ToleranceOrZero();
    const double L = m_curve.Length(0, 1);
    NewSegments<BezierCurve> made(1);
    ISpatialReference* sr = SpatialReference();
    BezierCurve& part = made.Make(3, m_curve.m_controlPoints, sr);
    BezierCurveImpl& c = part.m_curve;
    if (!(L > tol)) {
      // Too short to cut: the whole curve, with the values at the two distances.
      InterpolateAttributesForSubsegment(fromDistance, asRatio != 0, toDistance - fromDistance, asRatio != 0, true,
                                         part.AsSegment(), false);
    } else {
      double f = asRatio ? fromDistance : fromDistance / L;
      double g = asRatio ? toDistance : toDistance / L;
      f = f < 0 ? 0 : f > 1 ? 1 : f;
      g = g < 0 ? 0 : g > 1 ? 1 : g;
      const bool swapped = f > g;
      if (swapped) std::swap(f, g);
      c = m_curve.PartOf(m_curve.Parameter(f, true), m_curve.Parameter(g, true));
      // Ends within the tolerance of the curve's ends become those ends.
      if (Norm(Sub(c.m_controlPoints[0], m_curve.m_controlPoints[0]), 0) < tol) {
        c.m_controlPoints[0] = m_curve.m_controlPoints[0];
        f = 0;
      }
      if (Norm(Sub(c.m_controlPoints[3], m_curve.m_controlPoints[3]), 0) < tol) {
        c.m_controlPoints[3] = m_curve.m_controlPoints[3];
        g = 1;
      }
      InterpolateAttributesForSubsegment(f, true, g - f, true, true, part.AsSegment(), false);
      if (swapped) part.ReverseOrientation();
    }
    c.UpdateIsPointClosedSimple(true);
    *subcurve = static_cast<ICurve3*>(&part);
    made.HandOut();
    return S_OK;
  });
}

}  // namespace KOVA
