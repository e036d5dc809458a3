/*
 * Carries a segment's points from one spatial reference to another in three steps: BeginProjection
 * settles the cases that need no arithmetic, g_MoveCurvePoints converts the points in place, and
 * AnswerPointMove turns the outcome into a result code and, where points were lost, an empty
 * segment. S_FALSE from the first step means that the points still have to be moved; from the last
 * it means that the segment was emptied.
 */
#include "geometry/segments/CurveProjection.h"

#include <cmath>

#include "framework/Unknown.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Segment.h"
#include "vexa/iids.h"
#include "vexa/results.h"
#include "geometry/core/GeographicParams.h"

namespace KOVA {

namespace {

constexpr unsigned short c_msgNotProjected = 273, c_msgNoGeographicSystem = 280;

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

}  // namespace

HRESULT Segment::BeginProjection(ISpatialReference* sr) {
  ISpatialReference* held = SpatialReference();
  ComPtr<IUnknown> mine, theirs;
  // COM gives one object one IUnknown pointer, so comparing these finds the same object behind
  // different interfaces; two nulls also match.
  if (held) mine.QueryFrom(held);
  if (sr) theirs.QueryFrom(sr);
  if (mine.Get() == theirs.Get()) return S_OK;
  // Only the reference is exchanged here and the coordinates stay as they are: a missing or
  // unknown system gives nothing to convert by, and equal ones need no conversion.
  if (!held || !sr || vxAnswers(held, IID_IUnknownCoordinateSystem) || vxAnswers(sr, IID_IUnknownCoordinateSystem) ||
      g_SpatialReferencesAreEqual(held, sr, true, false)) {
    SetSpatialReference(sr);
    return S_OK;
  }
  if (!vxAnswers(held, IID_IProjectedCoordinateSystem2) && !vxAnswers(sr, IID_IProjectedCoordinateSystem2))
    return Error(VX_E_NOT_PROJECTED, c_msgNotProjected, 0, IID_IGeometry);
  return S_FALSE;
}

HRESULT Segment::AnswerPointMove(CurvePointMove move, ISpatialReference* sr) {
  switch (move) {
    case CurvePointMove::Moved:
      return S_OK;
    case CurvePointMove::NotProjected:
      return Error(VX_E_NOT_PROJECTED, c_msgNotProjected, 0, IID_IGeometry);
    case CurvePointMove::NoGeographicSystem:
      return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicSystem, 0, IID_IGeometry);
    case CurvePointMove::Lost:
      break;
  }
  // A curve through fewer points than it was made of is no image of it.
  SetSpatialReference(sr);
  SetEmpty();
  return S_FALSE;
}

bool g_ShiftHalfTurn(ISpatialReference* sr, bool ownFirst, double* halfTurn) {
  const double thread = GetGlobals()->gcsHalfTurn;
  const bool threadSet = thread > 0 && std::isfinite(thread);
  if (ownFirst) {
    if (g_GetGCSParams(sr, halfTurn, nullptr)) return true;
    if (!threadSet) return false;
    *halfTurn = thread;
    return true;
  }
  if (threadSet) {
    *halfTurn = thread;
    return true;
  }
  return g_GetGCSParams(sr, halfTurn, nullptr);
}

CurvePointMove g_MoveCurvePoints(ISpatialReference* from, ISpatialReference* to, LONG count, WKSPoint* points,
                                 ProjectionValuesScope& scope) {
  ComPtr<IProjectedCoordinateSystem2> source, target;
  source.QueryFrom(from);
  target.QueryFrom(to);
  if (!source && !target) return CurvePointMove::NotProjected;
  HRESULT hr = S_OK;
  if (!source) {
    hr = target->Forward(count, points);
  } else if (target) {
    // The buffer holds geographic coordinates between the two calls, so a failure in the second
    // can leave it in neither system.
    hr = source->Inverse(count, points);
    if (hr == S_OK) hr = target->Forward(count, points);
  } else {
    // NaN marks the left longitude as unset. Once stored it serves later calls too, so that points
    // moved in several calls share one window.
    if (std::isnan(scope.LeftLongitude())) {
      ComPtr<IGeographicCoordinateSystem2> gcs;
      double left = 0;
      if (FAILED(gcs.QueryFrom(to)) || FAILED(gcs->get_LeftLongitude(VARIANT_FALSE, &left)))
        return CurvePointMove::NoGeographicSystem;
      scope.SetLeftLongitude(left);
    }
    hr = source->InverseWithShift(scope.LeftLongitude(), count, points);
  }
  // S_FALSE is the engine's word for a point it could not convert.
  if (hr != S_OK) return CurvePointMove::Lost;
  for (LONG i = 0; i < count; ++i)
    if (!Finite(points[i])) return CurvePointMove::Lost;
  if (source && !target) {
    // Points of one curve that came back on both sides of the window's edge (more than a half
    // turn apart) are brought together east of it, so that the curve does not sweep round the
    // world the other way.
    double h = 0;
    if (g_ShiftHalfTurn(from, false, &h)) {
      // The extremes start from the first point, so count must be at least 1.
      double west = points[0].X, east = points[0].X;
      for (LONG i = 1; i < count; ++i) {
        west = std::fmin(west, points[i].X);
        east = std::fmax(east, points[i].X);
      }
      const double left = std::isfinite(scope.LeftLongitude()) ? scope.LeftLongitude() : -h;
      // With h 180 and left -180, longitudes 179 and -179 lie 358 apart; -179 is below left + h =
      // 0 and becomes 181, next to 179. A spread of exactly h moves nothing.
      if (east - west > h)
        for (LONG i = 0; i < count; ++i)
          if (points[i].X < left + h) points[i].X += 2 * h;
    }
  }
  return CurvePointMove::Moved;
}

}  // namespace KOVA
