// The circular arc in another spatial reference, and across the edge of a geographic one. A
// projection moves a few characteristic points and rebuilds the arc through their images, so
// that an arc stays an arc.
#include <cmath>

#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/CurveProjection.h"
#include "obcore/wks.h"
#include "vexa/coordsys.h"
#include "vexa/iids.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

enum : unsigned short { c_msgNoGeographicSystem = 280 };

// A sweep this close to 2 pi is a whole circle.
constexpr double c_WholeTurn = 2 * 3.14159265358979323846 * (1 - 1e-12);


// Which points of the arc represent it in a projection.
enum class ArcKind { Point, Line, Closed, ThreePoint };

}  // namespace

HRESULT Arc::Project(ISpatialReference* sr) {
  return ProjectCurve(sr, m_arc, [&](ISpatialReference* held) -> HRESULT {
    // Worked on a copy: the arc changes only once the engine has answered for every point.
    ArcImpl next = m_arc;
    next.UpdateAngles();
    const bool closed = ArcImpl::SamePoint(next.m_from, next.m_to);
    const bool collapsed = closed && next.m_centralAngle == 0;
    const ArcKind kind = next.IsPoint()  ? ArcKind::Point
                         : next.IsLine() ? ArcKind::Line
                         : closed        ? ArcKind::Closed
                                         : ArcKind::ThreePoint;
    WKSPoint points[4];
    LONG n = 0;
    switch (kind) {
      case ArcKind::Point:
        // A point arc's angles are data: the unit arc about its center carries them across.
        next.put_Radius(1.0);
        next.UpdateAngles();
        points[n++] = next.m_from;
        points[n++] = next.QueryPoint(0, 0.5, true);
        points[n++] = next.m_to;
        points[n++] = next.m_center;
        break;
      case ArcKind::Line:
        points[n++] = next.m_from;
        points[n++] = next.m_to;
        break;
      case ArcKind::Closed:
        points[n++] = next.m_center;
        points[n++] = next.m_from;
        break;
      case ArcKind::ThreePoint:
        points[n++] = next.m_from;
        points[n++] = (next.m_flags & ArcImpl::FlagInterior) ? next.m_interior : next.QueryPoint(0, 0.5, true);
        points[n++] = next.m_to;
        break;
    }

    ProjectionValuesScope values;
    if (HRESULT hr = AnswerPointMove(g_MoveCurvePoints(held, sr, n, points, values), sr); hr != S_OK) return hr;

    // The rebuild compares in the target's units: its tolerance, else one from the projected
    // points (the chord, the projected radius of a closed arc, the extent of three points).
    const double magnitude = kind == ArcKind::Line || kind == ArcKind::Closed
                                 ? std::hypot(points[1].X - points[0].X, points[1].Y - points[0].Y)
                                 : WKS::MaxDimension(WKS::EnvelopeOf(3, points));
    ToleranceScope tolerance(sr, magnitude, true, 0);
    switch (kind) {
      case ArcKind::Point: {
        // The angles of the projected unit arc; a whole circle's ends coincide and tell
        // nothing, so it keeps its own.
        const bool wholeTurn = std::fabs(next.m_centralAngle) >= c_WholeTurn;
        ArcImpl unit = next;
        if (!wholeTurn) unit.ConstructThreePoints(points[0], points[1], points[2], false);
        if (!wholeTurn && !unit.IsEmpty() && !unit.IsLine()) {
          unit.UpdateAngles();
          next.m_fromAngle = unit.m_fromAngle;
          next.m_centralAngle = unit.m_centralAngle;
          next.m_flags = (next.m_flags & ~(ArcImpl::FlagCCW | ArcImpl::FlagMinor)) |
                         (unit.m_flags & (ArcImpl::FlagCCW | ArcImpl::FlagMinor));
        }
        next.m_center = next.m_from = next.m_to = points[3];
        next.m_radius = 0.0;
        next.m_flags = (next.m_flags | ArcImpl::FlagRadiusCached | ArcImpl::FlagAnglesCached | ArcImpl::FlagPoint) &
                       ~ArcImpl::FlagInterior;
        break;
      }
      case ArcKind::Line:
        next.m_from = points[0];
        next.m_to = points[1];
        next.m_flags &= ~ArcImpl::FlagInterior;
        break;
      case ArcKind::Closed:
        next.ConstructCircle(points[0], points[1], next.IsCCW());
        if (collapsed) {
          next.m_centralAngle = 0;
          next.m_flags |= ArcImpl::FlagMinor;
        }
        break;
      case ArcKind::ThreePoint:
        next.ConstructThreePoints(points[0], points[1], points[2], false);
        if (!next.IsEmpty() && !next.IsLine()) {
          next.m_interior = points[1];
          next.m_flags |= ArcImpl::FlagInterior;
        }
        break;
    }
    SetSpatialReference(sr);
    m_arc = next;
    return S_OK;
  });
}

HRESULT Arc::GeographicShift(double longitude) {
  // The arc's own system decides its turn, whatever an earlier operation left on the thread.
  double h = 0;
  if (!g_ShiftHalfTurn(SpatialReference(), true, &h))
    return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicSystem, 0, IID_IGeometry);
  const bool fromWest = m_arc.m_from.X < longitude;
  const bool toWest = m_arc.m_to.X < longitude;
  if (!fromWest && !toWest) return S_OK;
  const double turn = 2 * h;
  if (fromWest && toWest) {
    m_arc.m_from.X += turn;
    m_arc.m_to.X += turn;
    m_arc.m_center.X += turn;
    if (m_arc.m_flags & ArcImpl::FlagInterior) m_arc.m_interior.X += turn;
    m_arc.m_flags &= ~(ArcImpl::FlagAnglesCached | ArcImpl::FlagRadiusCached);
    return S_OK;
  }
  // Ends less than a half turn apart lie on both sides of the longitude for real: the arc
  // crosses it and cannot be moved whole.
  if (h > std::fabs(m_arc.m_from.X - m_arc.m_to.X)) return E_FAIL;
  // Ends on both sides of the edge of the range: moved together they make the short way
  // round, which only a straight segment can take.
  (fromWest ? m_arc.m_from : m_arc.m_to).X += turn;
  m_arc.m_flags = (m_arc.m_flags | ArcImpl::FlagLine) &
                  ~(ArcImpl::FlagAnglesCached | ArcImpl::FlagRadiusCached | ArcImpl::FlagInterior | ArcImpl::FlagPoint);
  return S_OK;
}

}  // namespace KOVA
