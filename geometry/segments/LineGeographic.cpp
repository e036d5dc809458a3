// The line across the edge of a geographic coordinate system: geodesic densification and the
// shift by a full turn.
#include <cmath>
#include <new>
#include <vector>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "framework/ProjectionScope.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/LineEndsProjection.h"
#include "geometry/segments/NewSegments.h"
#include "qv/qv.h"
#include "vexa/coordsys.h"
#include "vexa/iids.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

enum : unsigned short { c_msgNoGeographicSystem = 280 };

constexpr double c_Pi = NumericConstants::Pi;
// The most lines one geodesic is cut into; a longer walk is refused before anything is made.
constexpr double c_MaxGeodesicPieces = 1e7;
// The angle under which two longitudes count as equal when the thread has none: 2e-7 radians.
constexpr double c_DefaultAngleTolerance = 2e-7;

// The half turn and angular tolerance of a coordinate system, through the geographic or the
// projected system's own GetGCSParams; false when the reference is neither.
bool GCSParamsOf(ISpatialReference* sr, double* halfTurn, double* tolerance) {
  if (!sr) return false;
  HRESULT hr = E_NOINTERFACE;
  ComPtr<IGeographicCoordinateSystem2> gcs;
  ComPtr<IProjectedCoordinateSystem2> pcs;
  if (SUCCEEDED(gcs.QueryFrom(sr)))
    hr = gcs->GetGCSParams(halfTurn, tolerance);
  else if (SUCCEEDED(pcs.QueryFrom(sr)))
    hr = pcs->GetGCSParams(halfTurn, tolerance);
  return SUCCEEDED(hr) && *halfTurn > 0 && std::isfinite(*halfTurn);
}

}  // namespace

HRESULT LineEndsProjection::GeographicShift(WKSPoint& from, WKSPoint& to, double longitude, double halfTurn) {
  const bool fromWest = from.X < longitude;
  const bool toWest = to.X < longitude;
  if (!fromWest && !toWest) return S_OK;
  const double turn = 2 * halfTurn;
  if (fromWest && toWest) {
    from.X += turn;
    to.X += turn;
    if (std::isnan(from.Y) || std::isnan(to.Y) || std::isnan(from.X) || std::isnan(to.X))
      from = to = WKSPoint{NumericConstants::TheNaN, NumericConstants::TheNaN};
    return S_OK;
  }
  // One end west: only a line that wraps (its ends more than a half turn apart) moves.
  if (!(std::fabs(from.X - to.X) >= halfTurn)) return E_FAIL;
  if (fromWest)
    from.X += turn;
  else
    to.X += turn;
  return S_OK;
}

HRESULT Line::GeographicShift(double longitude) {
  ProjectionValuesScope scope;
  double halfTurn = scope.HalfTurn();
  if (!(halfTurn > 0)) {
    double tolerance = 0;
    if (!GCSParamsOf(SpatialReference(), &halfTurn, &tolerance))
      return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicSystem, 0, IID_IGeometry);
    // For this call and what it calls; the scope puts the caller's values back.
    scope.SetGCSParams(halfTurn, tolerance);
  }
  return LineEndsProjection::GeographicShift(m_from, m_to, longitude, halfTurn);
}

void Line::GeodesicDensify(double a, double e2, double radiansPerUnit, double maxSegmentLength, LONG* count,
                           ILine*** lines) {
  if (count) *count = 0;
  if (lines) *lines = nullptr;
  if (!count || !lines) return;
  const double k = radiansPerUnit;
  if (!(k > 0) || !std::isfinite(k) || !(maxSegmentLength > 0) || IsEmptyLine()) return;

  ThreadGlobals* g = GetGlobals();
  // The thread's values as the caller set them; a unit's half turn is pi / k when unset.
  const double h = g->gcsHalfTurn > 0 ? g->gcsHalfTurn : c_Pi / k;
  const double tau = g->gcsAngleTolerance > 0 ? g->gcsAngleTolerance * k : c_DefaultAngleTolerance;
  const double left = std::isnan(g->projectionLongitudeShift) ? -h : g->projectionLongitudeShift;
  const double middle = h + left;

  const WKSPoint f{k * m_from.X - k * middle, k * m_from.Y};
  const WKSPoint t{k * m_to.X - k * middle, k * m_to.Y};
  double length = 0, azimuth = 0;
  if (qv_geodesic_distance(a, e2, f.X, f.Y, t.X, t.Y, &length, &azimuth, nullptr) != 0) return;
  // NaN, nothing to walk, or more pieces than any caller can hold: no lines, nothing made.
  const double pieces = std::ceil(length / maxSegmentLength);
  if (!(pieces >= 1) || !(pieces <= c_MaxGeodesicPieces)) return;
  const LONG n = static_cast<LONG>(pieces);

  try {
    // A pole passage adds three lines.
    const size_t room = static_cast<size_t>(n) + 4;
    NewSegments<Line> made(room);
    const double poleLatitude = h / 2;
    WKSPoint current = m_from;
    double previousX = f.X;
    bool passedPole = false;
    for (LONG i = 1; i < n; ++i) {
      WKSPoint p{};
      if (qv_geodesic_coordinate(a, e2, f.X, f.Y, length * i / n, azimuth, &p.X, &p.Y) != 0) return;
      const double d = p.X - previousX;
      // A longitude that jumps by a half turn either way: the geodesic went over a pole. One
      // geodesic passes one pole at most; the room is made for one passage.
      if (std::fabs(std::fabs(d) - c_Pi) <= tau && !passedPole) {
        passedPole = true;
        const WKSPoint r{p.X / k + middle, p.Y / k};
        const double pole = std::copysign(poleLatitude, r.Y);
        const WKSPoint p1{current.X, pole}, p2{(current.X + r.X) / 2, pole}, p3{r.X, pole};
        made.Make(current, p1, static_cast<ISpatialReference*>(nullptr));
        made.Make(p1, p2, static_cast<ISpatialReference*>(nullptr));
        made.Make(p2, p3, static_cast<ISpatialReference*>(nullptr));
        made.Make(p3, r, static_cast<ISpatialReference*>(nullptr));
        current = r;
      } else {
        // Across the edge of the range: the walk goes on past it rather than jumping back.
        if (d > 1.1 * c_Pi)
          p.X -= 2 * c_Pi;
        else if (d < -1.1 * c_Pi)
          p.X += 2 * c_Pi;
        const WKSPoint r{p.X / k + middle, p.Y / k};
        made.Make(current, r, static_cast<ISpatialReference*>(nullptr));
        current = r;
      }
      previousX = p.X;
    }
    made.Make(current, m_to, static_cast<ISpatialReference*>(nullptr));

    const LONG j = static_cast<LONG>(made.size());
    std::vector<ISegment*> segments = made.Segments();
    const double step = 1.0 / j;
    InterpolateAttributesForSplitDivide(step, step, true, segments.data(), j, false);
    ILine** out = new ILine*[static_cast<size_t>(j)];
    for (LONG i = 0; i < j; ++i) out[i] = made[static_cast<size_t>(i)].AsLine();
    made.HandOut();
    *lines = out;
    *count = j;
  } catch (const std::bad_alloc&) {
    // The lines made so far went with their holder; the caller learns that memory ran out
    // rather than taking the line as one not to densify.
    throw;
  }
}

}  // namespace KOVA
