// The line's projection, written once for the line and for the line records of paths (see
// segments/LineEndsProjection.h): its ends through the point-array projection.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/Messages.h"
#include "framework/ProjectionScope.h"
#include "geometry/core/ProjectionOperators.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/LineEndsProjection.h"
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

namespace LineEndsProjection {

Kind Classify(ISpatialReference* from, ISpatialReference* to) {
  ComPtr<IUnknown> mine, theirs;
  if (from) mine.QueryFrom(from);
  if (to) theirs.QueryFrom(to);
  if (mine.Get() == theirs.Get()) return Kind::Nothing;
  if (!from || !to || g_SpatialReferencesAreEqual(from, to, true, false)) return Kind::Relabel;
  ComPtr<IProjectedCoordinateSystem5> source, target;
  source.QueryFrom(from);
  target.QueryFrom(to);
  return source || target ? Kind::Project : Kind::NotProjected;
}

size_t Run(ISpatialReference* from, ISpatialReference* to, size_t lines, WKSPoint* ends) {
  ComPtr<IProjectedCoordinateSystem5> source, target;
  source.QueryFrom(from);
  target.QueryFrom(to);
  // All ends in one pass of the engine (pieces of whole lines, for its 32-bit counts). A pass
  // that drops or refuses any end is done again line by line from the original ends, each
  // line in a call of its own as when projected alone: which end failed is the engine's to
  // tell, and not every system marks it.
  constexpr size_t c_MostPoints = size_t{1} << 30;
  const std::vector<WKSPoint> before(ends, ends + 2 * lines);
  auto project = [&](const PointProjectionPlan& plan, bool wrap) {
    for (size_t at = 0; at < 2 * lines; at += c_MostPoints) {
      const size_t count = std::min(c_MostPoints, 2 * lines - at);
      if (plan.RunArray(static_cast<LONG>(count), ends + at, wrap) == static_cast<LONG>(count)) continue;
      std::copy(before.begin() + static_cast<std::ptrdiff_t>(at),
                before.begin() + static_cast<std::ptrdiff_t>(at + count), ends + at);
      for (WKSPoint* p = ends + at; p < ends + at + count; p += 2)
        if (plan.RunArray(2, p, wrap) < 2) p[0].X = NumericConstants::TheNaN;
    }
  };
  size_t lost = 0;
  auto settle = [&](WKSPoint* p) {
    // An end that comes back without a place is lost as surely as one the projection drops.
    if (Finite(p[0]) && Finite(p[1])) return;
    p[0] = p[1] = WKSPoint{NumericConstants::TheNaN, NumericConstants::TheNaN};
    ++lost;
  };
  if (source && !target) {
    // Unprojection: without a window of the caller's the target's own one, for this call only.
    ProjectionValuesScope scope;
    LONG hint = 0;
    bool wrap = false;
    if (std::isnan(scope.LeftLongitude())) {
      ComPtr<IGeographicCoordinateSystem2> gcs;
      double left = NumericConstants::TheNaN;
      if (SUCCEEDED(gcs.QueryFrom(to)) && SUCCEEDED(gcs->get_LeftLongitude(VARIANT_FALSE, &left)))
        scope.SetLeftLongitude(left);
      hint = c_HintClipSource | c_HintClipTarget;
      wrap = true;
    }
    double central = 0, halfTurn = 180;
    if (FAILED(source->GetCentralLongitude(&central))) central = 0;
    if (!g_GetGCSParams(source.Get(), &halfTurn, nullptr)) halfTurn = 180;
    const double limit = halfTurn * (5.0 / 9.0);
    PointProjectionPlan plan;
    plan.Prepare(from, to, kovaTransformForward, nullptr, hint);
    project(plan, wrap);
    for (size_t i = 0; i < lines; ++i) {
      WKSPoint* p = ends + 2 * i;
      if (Finite(p[0]) && Finite(p[1]) && std::fabs(p[0].X - p[1].X) > limit &&
          (p[0].X <= central) != (p[1].X < central)) {
        // Ends far apart on both sides of the central longitude: the line crosses either the
        // central meridian, and the ends stand, or the antimeridian, and the to end comes a
        // full turn toward the from end.
        bool known = false;
        if (!CrossesCentralMeridian(source.Get(), before[2 * i], before[2 * i + 1], &known) && known)
          p[1].X += std::copysign(2 * halfTurn, p[0].X - p[1].X);
      }
      settle(p);
    }
    return lost;
  }
  PointProjectionPlan plan;
  plan.Prepare(from, to, kovaTransformForward, nullptr, 0);
  project(plan, false);
  for (size_t i = 0; i < lines; ++i) settle(ends + 2 * i);
  return lost;
}

}  // namespace LineEndsProjection

HRESULT Line::Project(ISpatialReference* sr) {
  switch (LineEndsProjection::Classify(SpatialReference(), sr)) {
    case LineEndsProjection::Kind::Nothing: return S_OK;
    case LineEndsProjection::Kind::Relabel:
      // Without a reference on either side, or between equal ones, only the label changes.
      SetSpatialReference(sr);
      return S_OK;
    case LineEndsProjection::Kind::NotProjected: return Error(VX_E_NOT_PROJECTED, c_msgProjectedOnly, 0, IID_IGeometry);
    case LineEndsProjection::Kind::Project: break;
  }
  if (IsEmptyLine()) {
    // Nothing to move: an empty line only takes the target, as an empty point does.
    SetSpatialReference(sr);
    return S_OK;
  }
  // The reference the points are in: the line's own may go when the target is taken.
  ComPtr<ISpatialReference> from;
  from.QueryFrom(SpatialReference());
  WKSPoint points[2] = {m_from, m_to};
  HRESULT result = S_OK;
  if (LineEndsProjection::Run(from.Get(), sr, 1, points) != 0) {
    MakeEmpty();
    result = S_FALSE;
  } else {
    SetPoints(points[0], points[1]);
  }
  SetSpatialReference(sr);
  return result;
}

}  // namespace KOVA
