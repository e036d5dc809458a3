// Paths and rings for the transformation and stretch tests: built from points with the lines
// builder, with curves appended through the class's own members, and read back vertex by
// vertex straight from their segments.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "framework/NumericConstants.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Ring.h"

namespace vxtest {
inline namespace path_transform_fixture_h {

// A path or ring whose test may reach inside: append segments, read the flags and the record.
template <class Base>
class OpenPathOf : public Base {
 public:
  OpenPathOf() : Base(static_cast<IUnknown*>(nullptr)) {}
  // Takes the caller's reference.
  void Append(ISegment* segment) {
    this->Assimilate(segment);
    this->AppendSegment(segment);
    segment->Release();
    this->InvalThis(KOVA::geometryInvalAll);
  }
  uint16_t& Flags() { return this->m_flags; }
  KOVA::PathAttributeState* Attributes() { return this->m_attributes; }
  const WKSEnvelope& CachedEnvelope() const { return this->m_envelope; }
  KOVA::Point& OnePoint() { return this->m_point; }
  void ReleaseSelf() { static_cast<IPath*>(static_cast<KOVA::PathBase*>(this))->Release(); }
};

using TransformPath = OpenPathOf<KOVA::Path>;
using TransformRing = OpenPathOf<KOVA::Ring>;

// A held path or ring built from points (zs, ms, ids optional: one per point).
template <class T>
struct HeldTransformPath {
  T* p = new T;
  explicit HeldTransformPath(const std::vector<WKSPoint>& points, const std::vector<double>& zs = {},
                             const std::vector<double>& ms = {}, const std::vector<LONG>& ids = {}) {
    uint8_t flags = static_cast<uint8_t>((zs.empty() ? 0 : 128) | (ms.empty() ? 0 : 64) | (ids.empty() ? 0 : 16));
    EXPECT_EQ(p->BuildLines(static_cast<LONG>(points.size()), points.data(), zs.empty() ? nullptr : zs.data(),
                            ms.empty() ? nullptr : ms.data(), ids.empty() ? nullptr : ids.data(), flags, nullptr),
              S_OK);
  }
  ~HeldTransformPath() { p->ReleaseSelf(); }
  HeldTransformPath(const HeldTransformPath&) = delete;
  HeldTransformPath& operator=(const HeldTransformPath&) = delete;
  T* operator->() const { return p; }
};

// One vertex as the segments hold it.
struct TransformVertex {
  double x, y, z, m, id;
};

// The vertices 0 .. n of a segmented path, from the segments' ends.
inline std::vector<TransformVertex> VerticesOf(KOVA::PathBase* path) {
  std::vector<TransformVertex> out;
  const LONG n = path->SegmentCount();
  for (LONG i = 0; i <= n && n > 0; ++i) {
    ISegment* s = path->SegmentAt(i < n ? i : n - 1);
    const bool atTo = i == n;
    WKSPoint p;
    if (atTo) {
      s->QueryWKSToPoint(&p);
    } else {
      s->QueryWKSFromPoint(&p);
    }
    double a[3][2];
    const kovaGeometryAttributes kinds[3] = {kovaAttrZ, kovaAttrM, kovaAttrPointID};
    for (int k = 0; k < 3; ++k) {
      a[k][0] = a[k][1] = KOVA::NumericConstants::TheNaN;
      s->QueryVertexAttributes(kinds[k], &a[k][0], &a[k][1]);
    }
    const int e = atTo ? 1 : 0;
    out.push_back({p.X, p.Y, a[0][e], a[1][e], a[2][e]});
  }
  return out;
}

}  // namespace path_transform_fixture_h
}  // namespace vxtest
