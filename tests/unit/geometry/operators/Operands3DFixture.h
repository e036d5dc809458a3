// Operands of the 3D kernels made from plain coordinates: triangle sets (a polygon's
// triangles), points, paths and boxes, each owning the arrays its Operand3D borrows.
#pragma once

#include <cmath>
#include <vector>

#include "geometry/operators/Disjoint3D.h"
#include "obcore/wks.h"
#include "unit/kernel/KernelFixture.h"

namespace vxtest::operators {
// Builds operands for the 3D kernels as values that own their arrays. The factories fill the
// vectors and set the type, the Z flag and the extent, while the operand's pointers and counts are
// written by Op() alone. A test therefore keeps the Geometry3D alive and calls Op() as the last
// step before a kernel reads the operand, and again after any copy or change.
inline namespace operands3d_fixture_h {

using KOVA::WKSTriangleZ;

struct Geometry3D {
  std::vector<WKSPointZ> points;
  std::vector<LONG> starts;
  std::vector<WKSTriangleZ> triangles;
  std::vector<WKSEnvelopeZ> envelopes;
  KOVA::Operand3D value;

  // The view, refreshed after the arrays change (copies move them).
  const KOVA::Operand3D& Op() {
    // An empty vector may return a non-null data(), so null is written explicitly to go with a
    // count of 0.
    value.points = points.empty() ? nullptr : points.data();
    value.pointCount = static_cast<LONG>(points.size());
    value.partStarts = starts.empty() ? nullptr : starts.data();
    value.partCount = static_cast<LONG>(starts.size());
    value.triangles = triangles.empty() ? nullptr : triangles.data();
    // The envelopes have no count of their own: triangleCount covers both arrays, so they must
    // stay parallel.
    value.triangleEnvelopes = envelopes.empty() ? nullptr : envelopes.data();
    value.triangleCount = static_cast<LONG>(triangles.size());
    return value;
  }
};

inline WKSEnvelopeZ BoxOf(const std::vector<WKSPointZ>& points) {
  // The fold starts from the empty envelope, which is also the result for no points.
  WKSEnvelopeZ e = WKS::EmptyEnvelopeZ();
  for (const WKSPointZ& p : points) {
    const WKSEnvelopeZ b{p.X, p.Y, p.Z, p.X, p.Y, p.Z};
    e = WKS::Union(e, b);
  }
  return e;
}

inline Geometry3D TriangleSet(const std::vector<WKSTriangleZ>& triangles, bool zAware = true) {
  Geometry3D g;
  g.value.type = kovaGeometryPolygon;
  g.value.zAware = zAware;
  g.triangles = triangles;
  std::vector<WKSPointZ> corners;
  for (const WKSTriangleZ& t : triangles) {
    WKSEnvelopeZ e;
    t.QueryWKSEnvelopeZ(&e);
    g.envelopes.push_back(e);
    for (int i = 0; i < 3; ++i) corners.push_back(t[i]);
  }
  g.value.extent = BoxOf(corners);
  return g;
}

inline WKSTriangleZ Tri(WKSPointZ a, WKSPointZ b, WKSPointZ c) {
  WKSTriangleZ t;
  t.Set(a, b, c);
  return t;
}

// The square [x0, x0 + side] x [y0, y0 + side] at height z as two triangles.
inline Geometry3D Square(double x0, double y0, double side, double z) {
  const WKSPointZ a{x0, y0, z}, b{x0 + side, y0, z}, c{x0 + side, y0 + side, z}, d{x0, y0 + side, z};
  return TriangleSet({Tri(a, b, c), Tri(a, c, d)});
}

inline Geometry3D Points(const std::vector<WKSPointZ>& points, bool zAware = true) {
  Geometry3D g;
  // An empty list becomes a multipoint, as does any list but one of a single point.
  g.value.type = points.size() == 1 ? kovaGeometryPoint : kovaGeometryMultipoint;
  g.value.zAware = zAware;
  g.points = points;
  g.value.extent = BoxOf(points);
  return g;
}

// Paths given as their vertex lists.
inline Geometry3D PathsOf(const std::vector<std::vector<WKSPointZ>>& paths, bool zAware = true) {
  Geometry3D g;
  g.value.type = kovaGeometryPolyline;
  g.value.zAware = zAware;
  for (const auto& path : paths) {
    // The start is taken before the vertices go in: paths of 3 and 2 vertices start at 0 and 3.
    g.starts.push_back(static_cast<LONG>(g.points.size()));
    g.points.insert(g.points.end(), path.begin(), path.end());
  }
  g.value.extent = BoxOf(g.points);
  return g;
}

inline Geometry3D LineOf(WKSPointZ from, WKSPointZ to) {
  Geometry3D g = PathsOf({{from, to}});
  // Built as one path for its extent, then retyped; with the starts cleared, partCount is 0.
  g.value.type = kovaGeometryLine;
  g.starts.clear();
  return g;
}

inline Geometry3D Box(const WKSEnvelopeZ& box, bool zAware = true) {
  Geometry3D g;
  g.value.type = kovaGeometryEnvelope;
  g.value.zAware = zAware;
  // The extent alone carries the shape; all arrays stay empty.
  g.value.extent = box;
  return g;
}

using Operators3DTest = vxtest::kernel::KernelTest;

}  // namespace operands3d_fixture_h
}  // namespace vxtest::operators
