// The line's projection: its ends through the point-array projection.
#include <cmath>

#include "framework/Messages.h"
#include "framework/ProjectionScope.h"
#include "geometry/core/ProjectionOperators.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Line.h"
#include "kernel/Vector.h"
#include "vexa/iids.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

enum : unsigned short { c_msgProjectedOnly = 273 };

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// Whether the projected line f-t crosses the image of the source system's central meridian.
// Without an image nothing can be told, and the unprojected ends stand.
bool CrossesCentralMeridian(IProjectedCoordinateSystem5* pcs, const WKSPoint& f, const WKSPoint& t, bool* known) {
  *known = false;
  ComPtr<IProjectedCoordinateSystemImpl> impl;
  if (FAILED(impl.QueryFrom(pcs))) return false;
  LONG count = 0, parts = 0;
  WKSPoint* vertices = nullptr;
  LONG* sizes = nullptr;
  VARIANT_BOOL straight = VARIANT_FALSE;
  if (FAILED(impl->GetCentralLongitudeVertices(&count, &vertices, &parts, &sizes, &straight)) || count <= 0 ||
      !vertices)
    return false;
  *known = true;
  if (straight != VARIANT_FALSE) {
    // A straight image runs up the plane between the Y values of its first two vertices, on
    // their X: 0 for a polar aspect without false origin, the false easting otherwise.
    if (count < 2) return false;
    const double x0 = std::isfinite(vertices[0].X) ? vertices[0].X : 0;
    const double y1 = vertices[0].Y, y2 = vertices[1].Y;
    if (f.X != t.X) {
      const double y0 = f.Y + (x0 - f.X) * (t.Y - f.Y) / (t.X - f.X);
      return y1 <= y0 && y0 <= y2;
    }
    return (y1 <= f.Y && f.Y <= y2 && t.Y <= y2) || (f.Y > y2 && y1 <= t.Y && t.Y <= y2);
  }
  // A bent image: its parts' consecutive vertices, each part no longer than what is left.
  LONG start = 0;
  for (LONG part = 0; part < parts && sizes && start < count; ++part) {
    LONG size = sizes[part];
    if (size <= 0) continue;
    if (size > count - start) size = count - start;
    for (LONG i = start; i + 1 < start + size; ++i) {
      IntersectResult r = Vector2D::Intersection(f, t, kovaNoExtension, vertices[i], vertices[i + 1],
                                                 kovaNoExtension, nullptr, nullptr, nullptr);
      if (r & c_IntersectMeets) return true;
    }
    start += size;
  }
  return false;
}

}  // namespace

HRESULT Line::Project(ISpatialReference* sr) {
  ComPtr<IUnknown> mine, theirs;
  if (SpatialReference()) mine.QueryFrom(SpatialReference());
  if (sr) theirs.QueryFrom(sr);
  if (mine.Get() == theirs.Get()) return S_OK;
  // Without a reference on either side, or between equal ones, only the label changes.
  if (!SpatialReference() || !sr || g_SpatialReferencesAreEqual(SpatialReference(), sr, true, false)) {
    SetSpatialReference(sr);
    return S_OK;
  }
  ComPtr<IProjectedCoordinateSystem5> source, target;
  source.QueryFrom(SpatialReference());
  target.QueryFrom(sr);
  if (!source && !target) return Error(VX_E_NOT_PROJECTED, c_msgProjectedOnly, 0, IID_IGeometry);
  if (IsEmptyLine()) {
    // Nothing to move: an empty line only takes the target, as an empty point does.
    SetSpatialReference(sr);
    return S_OK;
  }

  // The reference the points are in: the line's own may go when the target is taken.
  ComPtr<ISpatialReference> from;
  from.QueryFrom(SpatialReference());
  WKSPoint points[2] = {m_from, m_to};
  LONG kept = 0;
  if (source && !target) {
    // Unprojection: without a window of the caller's the target's own one, for this call only.
    ProjectionValuesScope scope;
    LONG hint = 0;
    bool wrap = false;
    if (std::isnan(scope.LeftLongitude())) {
      ComPtr<IGeographicCoordinateSystem2> gcs;
      double left = NumericConstants::TheNaN;
      if (SUCCEEDED(gcs.QueryFrom(sr)) && SUCCEEDED(gcs->get_LeftLongitude(VARIANT_FALSE, &left)))
        scope.SetLeftLongitude(left);
      hint = c_HintClipSource | c_HintClipTarget;
      wrap = true;
    }
    const WKSPoint f = points[0], t = points[1];
    double central = 0, halfTurn = 180;
    if (FAILED(source->GetCentralLongitude(&central))) central = 0;
    if (!g_GetGCSParams(source.Get(), &halfTurn, nullptr)) halfTurn = 180;
    const double limit = halfTurn * (5.0 / 9.0);
    kept = GeometryEnvironmentStatics::s_ProjectWKSPoints(from.Get(), sr, kovaTransformForward, nullptr, 2, points,
                                                          hint, wrap);
    if (kept == 2 && std::fabs(points[0].X - points[1].X) > limit &&
        (points[0].X <= central) != (points[1].X < central)) {
      // Ends far apart on both sides of the central longitude: the line crosses either the
      // central meridian, and the ends stand, or the antimeridian, and the to end comes a
      // full turn toward the from end.
      bool known = false;
      if (!CrossesCentralMeridian(source.Get(), f, t, &known) && known)
        points[1].X += std::copysign(2 * halfTurn, points[0].X - points[1].X);
    }
  } else {
    kept = GeometryEnvironmentStatics::s_ProjectWKSPoints(from.Get(), sr, kovaTransformForward, nullptr, 2, points, 0,
                                                          false);
  }
  HRESULT result = S_OK;
  // An end that comes back without a place is lost as surely as one the projection drops.
  if (kept < 2 || !Finite(points[0]) || !Finite(points[1])) {
    MakeEmpty();
    result = S_FALSE;
  } else {
    SetPoints(points[0], points[1]);
  }
  SetSpatialReference(sr);
  return result;
}

}  // namespace KOVA
