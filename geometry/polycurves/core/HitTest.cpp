/*
 * Measures one straight segment against a query point, in the plane or in space, for the
 * nearest-candidate searches. A line that cannot be measured gives NaN, which fails both
 * comparisons in HitAccepts and so drops out.
 */
#include "geometry/polycurves/core/HitTest.h"

#include "kernel/Vector.h"
#include "kernel/Vector3D.h"

namespace KOVA::PolyCore {

namespace {
constexpr ULONG c_NoExtension = 0;
}  // namespace

// As a line answers QueryPoint at ratio 0.5: its from point's X tells an empty line.
double LineMidpointDistance2(const WKSPoint& a, const WKSPoint& b, const WKSPoint& q) {
  const WKSPoint p = Vector2D::QueryPoint(a, b, c_NoExtension, 0.5, true);
  // Left squared, as midpoint searches compare it: from (0,0) to (4,0) with q at (2,3), the
  // midpoint (2,0) gives 9.
  return (p.X - q.X) * (p.X - q.X) + (p.Y - q.Y) * (p.Y - q.Y);
}

double LineDistance(const WKSPoint& a, const WKSPoint& b, const WKSPoint& q, bool* right) {
  // Set before the empty-line return, so that path reports left too.
  if (right) *right = false;
  if (a.X != a.X) return NAN;
  double squared = NAN;
  Vector2D::QueryPointAndDistance(c_NoExtension, q, a, b, false, nullptr, &squared, nullptr, right);
  return std::sqrt(squared);
}

double LineMidpointDistance2(const WKSPointZ& a, const WKSPointZ& b, const WKSPointZ& q) {
  // Either Z alone can refuse the line; the planar overload has no such test.
  if (std::isnan(a.Z) || std::isnan(b.Z)) return NAN;
  const WKSPointZ p = Vector3DKernel::QueryPoint(a, b, c_NoExtension, 0.5, true);
  return (p.X - q.X) * (p.X - q.X) + (p.Y - q.Y) * (p.Y - q.Y) + (p.Z - q.Z) * (p.Z - q.Z);
}

double LineDistance(const WKSPointZ& a, const WKSPointZ& b, const WKSPointZ& q) {
  if (a.X != a.X) return NAN;
  // Stays NaN, hence no candidate, unless the query writes a result.
  double squared = NAN;
  Vector3DKernel::QueryPointAndDistance(c_NoExtension, q, a, b, false, nullptr, &squared, nullptr);
  return std::sqrt(squared);
}

}  // namespace KOVA::PolyCore
