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

enum : unsigned short { c_msgNotProjected = 273, c_msgNoGeographicSystem = 280 };

bool IsUnknownSystem(ISpatialReference* sr) { return vxAnswers(sr, IID_IUnknownCoordinateSystem); }

// Classifies the value in the tolerance of the curve's (new) reference, sized by its control
// polygon; drops the caches and the chord-length tangent marks.
void Classify(BezierCurve& curve) {
  BezierCurveImpl& value = curve.Value();
  ToleranceScope scope(curve.SpatialReference(), value.LengthControlPoints(0), false, curve.Awareness());
  value.UpdateIsPointClosedSimple(true);
}

}  // namespace

HRESULT BezierCurve::Project(ISpatialReference* sr) {
  ISpatialReference* held = SpatialReference();
  ComPtr<IUnknown> mine, theirs;
  if (held) mine.QueryFrom(held);
  if (sr) theirs.QueryFrom(sr);
  if (mine.Get() == theirs.Get()) return S_OK;
  // Nothing to project from or to, an unknown system on either side, or an equal system: only
  // the label changes.
  if (!held || !sr || IsUnknownSystem(held) || IsUnknownSystem(sr) ||
      g_SpatialReferencesAreEqual(held, sr, true, false)) {
    SetSpatialReference(sr);
    return S_OK;
  }
  if (!vxAnswers(held, IID_IProjectedCoordinateSystem2) && !vxAnswers(sr, IID_IProjectedCoordinateSystem2))
    return Error(VX_E_NOT_PROJECTED, c_msgNotProjected, 0, IID_IGeometry);
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    if (m_curve.IsEmpty()) {
      SetSpatialReference(sr);
      return S_OK;
    }
    WKSPoint points[4] = {m_curve.m_controlPoints[0], m_curve.m_controlPoints[1], m_curve.m_controlPoints[2],
                          m_curve.m_controlPoints[3]};
    ProjectionValuesScope values;
    switch (g_MoveCurvePoints(held, sr, 4, points, values)) {
      case CurvePointMove::Moved:
        break;
      case CurvePointMove::NotProjected:
        return Error(VX_E_NOT_PROJECTED, c_msgNotProjected, 0, IID_IGeometry);
      case CurvePointMove::NoGeographicSystem:
        return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicSystem, 0, IID_IGeometry);
      case CurvePointMove::Lost:
        // The curve of three control points is no image of this one.
        SetSpatialReference(sr);
        SetEmpty();
        return S_FALSE;
    }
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
