// The lines a Bezier curve makes of itself: how many a deviation asks for, and the lines
// themselves, by equal division, within a deviation (generalization of the curve alone) or
// within a turn of the tangent (the thread's densify-by-angle setting). The curve's value
// chooses the places (points with their curve parameters, BezierCurveImpl::DensifyPlaces), then
// one step makes the lines, so that a failure hands out nothing and the caller's array never
// receives more than it holds.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/CurveDensify.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/NewSegments.h"

namespace KOVA {

namespace {

constexpr double c_Pi = 3.14159265358979323846;

// ---- The equivalent circular arc ---------------------------------------------------------------

// The arc of the curve's length through its ends, turning left; a full circle about the from
// point when the ends coincide. A construction that fails leaves a line or an empty arc, whose
// counts and heights are what they are: no record is left behind.
void EquivalentArc(const BezierCurveImpl& c, Arc& arc) {
  ErrorRecordScope keep;
  const double L = c.Length(0, 1);
  const WKSPoint& p0 = c.m_controlPoints[0];
  const WKSPoint& p3 = c.m_controlPoints[3];
  Point from(static_cast<IUnknown*>(nullptr)), to(static_cast<IUnknown*>(nullptr));
  from.PutCoords(p0.X, p0.Y);
  to.PutCoords(p3.X, p3.Y);
  if (p0.X == p3.X && p0.Y == p3.Y)
    arc.ConstructCircle(&from, L / (2 * c_Pi), VARIANT_FALSE);
  else
    arc.ConstructEndPointsArc(&from, &to, VARIANT_TRUE, L);
}

}  // namespace

// The deviation that count lines of equal turn leave on the equivalent arc: the chord height of
// 1/count of its sweep.
double g_BezierFallbackDeviation(const BezierCurveImpl& c, LONG count, void*) {
  Arc arc(static_cast<IUnknown*>(nullptr));
  EquivalentArc(c, arc);
  ErrorRecordScope keep;
  double angle = NumericConstants::TheNaN, height = NumericConstants::TheNaN;
  if (SUCCEEDED(arc.get_CentralAngle(&angle)) && SUCCEEDED(arc.put_CentralAngle(angle / count)))
    arc.get_ChordHeight(&height);
  return height;
}

// ---- The operations ------------------------------------------------------------------------------

HRESULT BezierCurve::get_MaxDenseSegments(double maxDeviation, LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  if (m_curve.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IKOVASegment);
  *count = 1;
  if (m_curve.IsPoint()) return S_OK;
  return vxGuard(this, IID_IKOVASegment, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), m_curve.LengthControlPoints(0), false, Awareness());
    Arc arc(static_cast<IUnknown*>(nullptr));
    EquivalentArc(m_curve, arc);
    HRESULT hr = arc.get_MaxDenseSegments(maxDeviation, count);
    // The arc's count is doubled whatever it answered; the record is the curve's own: a
    // deviation that is not positive, or an arc that could not be made of a curve whose length
    // is no number.
    *count = static_cast<LONG>(std::min<double>(2.0 * *count, Line::c_MaxPieces));
    if (SUCCEEDED(hr)) return hr;
    return Error(hr, hr == VX_E_EMPTY ? c_msgEmptyGeometry : c_msgBadDeviation, 0, IID_IKOVASegment);
  });
}

HRESULT BezierCurve::Densify(LONG maxCount, double maxDeviation, LONG* count, ILine** lines) {
  if (!count || !lines) return E_POINTER;
  *count = 0;
  if (maxCount < 1 || maxDeviation < 0) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
  lines[0] = nullptr;
  if (m_curve.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ISegment);
  // Equal division makes maxCount lines: bounded before anything is made.
  if (!(maxDeviation > 0) && maxCount > Line::c_MaxPieces) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
  const LONG most = std::min<LONG>(maxCount, Line::c_MaxPieces);
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), m_curve.LengthControlPoints(0), false, Awareness());
    ISpatialReference* sr = SpatialReference();
    if (!(maxDeviation > 0) && !m_curve.IsPoint()) {
      // Equal division: the points alone, each place's ratio i / n.
      std::vector<WKSPoint> points(static_cast<size_t>(most) + 1);
      m_curve.EqualLengthPoints(most, points.data());
      NewSegments<Line> made(static_cast<size_t>(most));
      for (LONG i = 0; i < most; ++i) made.Make(points[i], points[i + 1], sr);
      if (Attributes()) {
        for (LONG i = 0; i < most; ++i) {
          const double r0 = static_cast<double>(i) / most, r1 = static_cast<double>(i + 1) / most;
          InterpolateAttributesForSubsegment(r0, true, r1 - r0, true, true, made.Segment(static_cast<size_t>(i)),
                                             false);
        }
      }
      for (LONG i = 0; i < most; ++i) lines[i] = made[static_cast<size_t>(i)].AsLine();
      made.HandOut();
      *count = most;
      return S_OK;
    }
    std::vector<DensePlace> places;
    m_curve.DensifyPlaces(most, maxDeviation, GetGlobals()->densifyByAngle, g_BezierFallbackDeviation, nullptr,
                          places);
    const LONG n = static_cast<LONG>(places.size() - 1);
    NewSegments<Line> made(static_cast<size_t>(n));
    for (LONG i = 0; i < n; ++i) made.Make(places[i].point, places[i + 1].point, sr);
    if (Attributes()) {
      for (DensePlace& p : places)
        if (std::isnan(p.ratio)) p.ratio = p.u <= 0 ? 0 : p.u >= 1 ? 1 : m_curve.GetLengthRatio(p.u);
      for (LONG i = 0; i < n; ++i)
        InterpolateAttributesForSubsegment(places[i].ratio, true, places[i + 1].ratio - places[i].ratio, true, true,
                                           made.Segment(static_cast<size_t>(i)), false);
    }
    for (LONG i = 0; i < n; ++i) lines[i] = made[static_cast<size_t>(i)].AsLine();
    made.HandOut();
    *count = n;
    return S_OK;
  });
}

}  // namespace KOVA
