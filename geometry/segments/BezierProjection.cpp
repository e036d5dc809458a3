// The Bezier curve in another spatial reference, and across the edge of a geographic one: both
// act on the four control points, so the projected curve is the curve of the projected control
// points.
#include <cfloat>
#include <cmath>

#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/CurveProjection.h"
#include "obcore/wks.h"
#include "vexa/coordsys.h"
#include "vexa/iids.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

enum : unsigned short { c_msgNoGeographicSystem = 280 };


// Classifies the value in the tolerance of the curve's (new) reference, sized by its control
// polygon; drops the caches and the chord-length tangent marks.
void Classify(BezierCurve& curve) {
  BezierCurveImpl& value = curve.Value();
  ToleranceScope scope(curve.SpatialReference(), value.LengthControlPoints(0), false, curve.Awareness());
  value.UpdateIsPointClosedSimple(true);
}

}  // namespace

HRESULT BezierCurve::Project(ISpatialReference* sr) {
  return ProjectCurve(sr, m_curve, [&](ISpatialReference* held) -> HRESULT {
    WKSPoint points[4] = {m_curve.m_controlPoints[0], m_curve.m_controlPoints[1], m_curve.m_controlPoints[2],
                          m_curve.m_controlPoints[3]};
    ProjectionValuesScope values;
    if (HRESULT hr = AnswerPointMove(g_MoveCurvePoints(held, sr, 4, points, values), sr); hr != S_OK) return hr;
    for (int i = 0; i < 4; ++i) m_curve.m_controlPoints[i] = points[i];
    SetSpatialReference(sr);
    Classify(*this);
    return S_OK;
  });
}

HRESULT BezierCurve::GeographicShift(double splitLongitude) {
  double h = 0;
  if (!g_ShiftHalfTurn(SpatialReference(), false, &h))
    return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicSystem, 0, IID_IGeometry);
  if (m_curve.IsEmpty()) return S_OK;
  double eastMin = DBL_MAX, westMax = -DBL_MAX;
  bool anyEast = false, anyWest = false;
  for (const WKSPoint& p : m_curve.m_controlPoints) {
    if (p.X >= splitLongitude) {
      eastMin = std::fmin(eastMin, p.X);
      anyEast = true;
    } else if (p.X < splitLongitude) {
      westMax = std::fmax(westMax, p.X);
      anyWest = true;
    }
  }
  if (!anyWest) return S_OK;
  // Points on both sides closer than a half turn: the curve crosses the split for real. A
  // curve wholly west of it moves whole, as lines and arcs do, so that a shifted path stays
  // connected.
  if (anyEast && eastMin - westMax < h) return E_FAIL;
  for (WKSPoint& p : m_curve.m_controlPoints)
    if (p.X < splitLongitude) p.X += 2 * h;
  m_curve.UpdateIsPointClosedSimple(true);
  return S_OK;
}

}  // namespace KOVA
