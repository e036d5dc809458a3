// The points of a point or multipoint read once, and the searches the multipoint kernels make
// over them: the points sorted by X, so that those within a reach of a query are one range found
// by bisection, and the nearest is found by walking out from the query's place.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/core/ToleranceScope.h"
#include "kernel/SegmentValue.h"
#include "obcore/wks.h"
#include "vexa/geometry.h"

namespace KOVA {

// Every point of a point or multipoint, Z NaN where it has none. E_INVALIDARG for a geometry
// that is neither.
HRESULT g_ReadPointSet(IGeometry* g, std::vector<WKSPointZ>& out);

// What a kernel on a multipoint does first: opens the pair's tolerance scope (the thread's back
// on every exit), reads the multipoint's points, and answers body(points), or the read's failure.
template <class Body>
HRESULT g_WithPointSet(IGeometry* first, IGeometry* second, IGeometry* multipoint, Body&& body) {
  ToleranceScope scope(first, second, false, 0, false);
  std::vector<WKSPointZ> points;
  const HRESULT hr = g_ReadPointSet(multipoint, points);
  return FAILED(hr) ? hr : body(static_cast<const std::vector<WKSPointZ>&>(points));
}

// The segment's box grown by the reach of the point tests under tolerance t (twice t, and a
// margin for rounding at the coordinates' size): the points the segment may meet lie inside.
WKSEnvelope g_SegmentReachBox(SegmentRef segment, double t);

class PointsByX {
 public:
  // Points with a coordinate that is not a number are left out: they meet nothing and measure
  // nothing.
  explicit PointsByX(const std::vector<WKSPointZ>& points);
  PointsByX(const WKSPointZ* points, size_t count);

  bool Empty() const { return m_points.empty(); }
  // f(index among the points given, point) for each point whose X lies in [x0, x1], in X order,
  // until f answers true; answers whether it did.
  template <class F>
  bool AnyInX(double x0, double x1, F&& f) const {
    for (size_t k = LowerBound(x0); k < m_points.size() && m_points[k].X <= x1; ++k)
      if (f(m_index[k], m_points[k])) return true;
    return false;
  }
  // The smallest squared distance from p to the points (in space when z), if below bestSquared;
  // else bestSquared.
  double NearestSquared(const WKSPointZ& p, bool z, double bestSquared) const;

 private:
  size_t LowerBound(double x) const;
  std::vector<WKSPointZ> m_points;  // by X
  std::vector<uint32_t> m_index;    // each one's place among the points given
};

}  // namespace KOVA
