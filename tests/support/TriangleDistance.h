// An independent measure for 3D queries over triangles: the squared distance from a point to a
// triangle, by the edges and the foot of the perpendicular, with no library code.
#pragma once

#include <algorithm>

#include "vexa/wks.h"

namespace vxtest {

// The least of the squared distances to the three edges and, when it falls inside, to the foot
// of the perpendicular.
inline double SquaredDistanceToTriangle(const WKSPointZ& p, const WKSPointZ& a, const WKSPointZ& b, const WKSPointZ& c) {
  struct V {
    double x, y, z;
  };
  auto sub = [](const WKSPointZ& u, const WKSPointZ& v) { return V{u.X - v.X, u.Y - v.Y, u.Z - v.Z}; };
  auto dot = [](const V& u, const V& v) { return u.x * v.x + u.y * v.y + u.z * v.z; };
  auto at = [&](double v, double w) {
    const V ab = sub(b, a), ac = sub(c, a);
    const V q{a.X + v * ab.x + w * ac.x, a.Y + v * ab.y + w * ac.y, a.Z + v * ab.z + w * ac.z};
    const V d{p.X - q.x, p.Y - q.y, p.Z - q.z};
    return dot(d, d);
  };
  auto segment = [&](const WKSPointZ& u, const WKSPointZ& v) {
    const V uv = sub(v, u), up = sub(p, u);
    const double l = dot(uv, uv);
    const double t = l > 0 ? std::clamp(dot(up, uv) / l, 0.0, 1.0) : 0.0;
    const V d{up.x - t * uv.x, up.y - t * uv.y, up.z - t * uv.z};
    return dot(d, d);
  };
  const double edges = std::min({segment(a, b), segment(b, c), segment(c, a)});
  const V ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
  const double d00 = dot(ab, ab), d01 = dot(ab, ac), d11 = dot(ac, ac), d20 = dot(ap, ab), d21 = dot(ap, ac);
  const double den = d00 * d11 - d01 * d01;
  if (!(den > 1e-300)) return edges;
  // The foot of the perpendicular, when it falls inside, is the nearest point.
  const double v = (d11 * d20 - d01 * d21) / den, w = (d00 * d21 - d01 * d20) / den;
  if (v >= 0 && w >= 0 && v + w <= 1) return std::min(edges, at(v, w));
  return edges;
}

}  // namespace vxtest
