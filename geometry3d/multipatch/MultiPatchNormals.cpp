/*
 * Derives vertex normals from cross products of a part's own points, read straight from the
 * buffer's arrays. ComputePartsNormals walks the parts in order, because a following ring copies
 * the normal already written for the ring that began its group. Other parts go through
 * ComputeNormals, where Put scales the vector to unit length or falls back to (0, 0, 1).
 */
#include "geometry3d/multipatch/MultiPatchNormals.h"

#include <cmath>

#include "geometry3d/multipatch/MultiPatchBuffer.h"

namespace KOVA::MultiPatchFormat {

namespace {

struct Vec {
  double x, y, z;
};

Vec At(const WKSPoint* xy, const double* zs, int32_t i) { return {xy[i].X, xy[i].Y, zs[i]}; }

// (b - a) x (c - b): the triangle's normal, twice its area long.
Vec Cross(const Vec& a, const Vec& b, const Vec& c) {
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - b.x, vy = c.y - b.y, vz = c.z - b.z;
  return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

// The negated test also catches NaN, which compares false with everything; an infinite length
// would otherwise divide to 0 or NaN.
void Put(Vec n, float* out) {
  const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (!(length > 0) || !std::isfinite(length)) n = {0, 0, 1};
  else n = {n.x / length, n.y / length, n.z / length};
  out[0] = static_cast<float>(n.x);
  out[1] = static_cast<float>(n.y);
  out[2] = static_cast<float>(n.z);
}

// Twice the ring's vector area, summed over the triangles about its first vertex.
Vec AreaNormal(int32_t n, const WKSPoint* xy, const double* zs) {
  Vec sum{0, 0, 0};
  const Vec first = At(xy, zs, 0);
  // A closing point equal to the first adds a triangle of no area, so closed and open rings give
  // the same sum.
  for (int32_t i = 2; i < n; ++i) {
    const Vec c = Cross(first, At(xy, zs, i - 1), At(xy, zs, i));
    sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
  }
  return sum;
}

// A range test: the four ring kinds must keep adjoining values, with no other kind between them.
bool IsRing(int32_t kind) { return kind >= c_outerRing && kind <= c_ring; }

}  // namespace

void ComputeNormals(int32_t kind, int32_t n, const WKSPoint* xy, const double* zs, float* normals) {
  if (n <= 0) return;
  auto put = [&](int32_t i, const Vec& v) { Put(v, normals + 3 * static_cast<size_t>(i)); };
  if (n <= 2) {
    for (int32_t i = 0; i < n; ++i) put(i, {0, 0, 1});
    return;
  }
  auto p = [&](int32_t i) { return At(xy, zs, i); };
  switch (kind) {
    case c_triangleStrip:
      for (int32_t i = 0; i < n; ++i) {
        // With 5 points, vertices 0 to 2 start their own triangles; 3 and 4 would run past the end
        // and take t = 2.
        const int32_t t = i < n - 2 ? i : n - 3;
        put(i, t % 2 == 0 ? Cross(p(t), p(t + 1), p(t + 2)) : Cross(p(t + 1), p(t), p(t + 2)));
      }
      return;
    case c_triangleFan:
      for (int32_t i = 0; i < n; ++i) {
        // With 5 points, vertex 0 takes t = 1, vertices 1 to 3 their own t, and vertex 4 takes t =
        // 3, the triangle (0, 3, 4).
        const int32_t t = i < 1 ? 1 : i < n - 1 ? i : n - 2;
        put(i, Cross(p(0), p(t), p(t + 1)));
      }
      return;
    case c_triangles:
      for (int32_t i = 0; i < n; ++i) {
        // With 7 points, vertex 5 has first = 3 and a whole triangle; vertex 6 has first = 6, and
        // 8 is past the end.
        const int32_t first = i - i % 3;
        put(i, first + 2 < n ? Cross(p(first), p(first + 1), p(first + 2)) : Vec{0, 0, 1});
      }
      return;
    default: {
      const Vec area = AreaNormal(n, xy, zs);
      for (int32_t i = 0; i < n; ++i) put(i, area);
      return;
    }
  }
}

void ComputePartsNormals(int32_t parts, const int32_t* starts, const int32_t* descriptors, int32_t points,
                         const WKSPoint* xy, const double* zs, float* normals) {
  int32_t leaderKind = -1;  // kind of the ring beginning the current group, -1 outside one
  const float* leader = nullptr;
  for (int32_t part = 0; part < parts; ++part) {
    const int32_t start = starts[part];
    const int32_t end = part + 1 < parts ? starts[part + 1] : points;
    const int32_t kind = KindOf(descriptors[part]);
    float* out = normals + 3 * static_cast<size_t>(start);
    const bool follows = (kind == c_innerRing && leaderKind == c_outerRing) || (kind == c_ring && leaderKind == c_firstRing);
    if (follows && leader) {
      for (int32_t i = start; i < end; ++i, out += 3)
        for (int k = 0; k < 3; ++k) out[k] = leader[k];
      continue;
    }
    ComputeNormals(kind, end - start, xy + start, zs + start, out);
    // A follower computed for itself, because its leader had no points, leaves the group open for
    // the rings after it.
    if (!follows) {
      leaderKind = IsRing(kind) ? kind : -1;
      leader = IsRing(kind) && end > start ? out : nullptr;
    }
  }
}

}  // namespace KOVA::MultiPatchFormat
