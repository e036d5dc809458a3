// Polylines and polygons for the coordinate, area, network and clipping tests: shape-mode
// geometries whose representation is filled field by field, either owning a block laid out as
// the buffer's arrays or attached to bytes the test keeps (to check they stay untouched).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/core/Envelope.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/ShapePolyBase.h"

namespace vxtest {
inline namespace shape_coords_fixture_h {

struct CoordsParts {
  std::vector<int32_t> parts;
  std::vector<WKSPoint> points;
  std::vector<double> zs = {};
  std::vector<double> ms = {};
  std::vector<int32_t> ids = {};
};

// Lays out the arrays into block (sized here) and points s into it. The Z and M ranges are
// the values' own; the envelope is the points'.
inline void CoordsLayOut(KOVA::ShapePolyBase* s, const CoordsParts& in, BYTE* block) {
  s->m_partCount = static_cast<int32_t>(in.parts.size());
  s->m_pointCount = static_cast<int32_t>(in.points.size());
  s->m_curveCount = s->m_curveBytes = 0;
  s->PointInto(block, !in.zs.empty(), !in.ms.empty(), false, !in.ids.empty());
  // An empty shape has no arrays to copy (and memcpy takes no null source, even for 0 bytes).
  if (!in.parts.empty()) std::memcpy(s->m_partStarts, in.parts.data(), 4 * in.parts.size());
  if (!in.points.empty()) std::memcpy(s->m_points, in.points.data(), 16 * in.points.size());
  auto range = [](const std::vector<double>& v, double* r) {
    r[0] = *std::min_element(v.begin(), v.end());
    r[1] = *std::max_element(v.begin(), v.end());
  };
  if (!in.zs.empty()) {
    range(in.zs, s->m_zRange);
    std::memcpy(s->m_zs - 2, s->m_zRange, 16);
    std::memcpy(s->m_zs, in.zs.data(), 8 * in.zs.size());
  }
  if (!in.ms.empty()) {
    range(in.ms, s->m_mRange);
    std::memcpy(s->m_ms - 2, s->m_mRange, 16);
    std::memcpy(s->m_ms, in.ms.data(), 8 * in.ms.size());
  }
  if (!in.ids.empty()) std::memcpy(s->m_ids, in.ids.data(), 4 * in.ids.size());
  s->m_envelope = WKS::EnvelopeOf(static_cast<long>(in.points.size()), in.points.data());
}

inline size_t CoordsBlockSize(const CoordsParts& in) {
  size_t size = 0;
  EXPECT_TRUE(KOVA::ShapePolyBase::BlockSize(static_cast<int32_t>(in.parts.size()),
                                             static_cast<int32_t>(in.points.size()), !in.zs.empty(),
                                             !in.ms.empty(), false, 0, !in.ids.empty(), size));
  return size;
}

// A polygon or polyline in shape mode over the given arrays. With attach, the block is the
// held bytes `caller` (the test's) and the representation does not own it.
template <class Poly>
struct CoordsPoly {
  Poly* p = new Poly(static_cast<IUnknown*>(nullptr));
  std::vector<BYTE> caller;

  CoordsPoly() = default;
  explicit CoordsPoly(const CoordsParts& in, bool attach = false) { Fill(in, attach); }
  ~CoordsPoly() { static_cast<IGeometry5*>(p)->Release(); }
  CoordsPoly(const CoordsPoly&) = delete;
  CoordsPoly& operator=(const CoordsPoly&) = delete;

  void Fill(const CoordsParts& in, bool attach) {
    auto* s = p->ShapeKind();
    s->SetEmpty();
    const size_t size = CoordsBlockSize(in);
    if (attach) {
      caller.assign(size, 0);
      CoordsLayOut(s, in, caller.data());
      s->m_ownsMemory = false;
    } else {
      BYTE* block = static_cast<BYTE*>(std::calloc(size ? size : 1, 1));
      CoordsLayOut(s, in, block);
      s->m_ownsMemory = true;
    }
  }
  Poly* operator->() const { return p; }
  auto* shape() const { return p->ShapeKind(); }
  IGeometry* g() const { return static_cast<IGeometry5*>(p); }
  std::vector<WKSPoint> Points() const {
    auto* s = shape();
    return std::vector<WKSPoint>(s->m_points, s->m_points + s->m_pointCount);
  }
};

using CoordsPolygon = CoordsPoly<KOVA::Polygon>;
using CoordsPolyline = CoordsPoly<KOVA::Polyline>;

// An envelope the test holds: empty, or from its corners.
struct CoordsEnvelope {
  KOVA::Envelope* e = new KOVA::Envelope(static_cast<IUnknown*>(nullptr));
  CoordsEnvelope() = default;
  CoordsEnvelope(double x0, double y0, double x1, double y1) { e->PutCoords(x0, y0, x1, y1); }
  ~CoordsEnvelope() { static_cast<IEnvelope*>(e)->Release(); }
  CoordsEnvelope(const CoordsEnvelope&) = delete;
  CoordsEnvelope& operator=(const CoordsEnvelope&) = delete;
  IEnvelope* get() const { return static_cast<IEnvelope*>(e); }
};

// The unit square clockwise from the origin, and one ring of two: the outer 4 x 4 clockwise
// with a 2 x 2 hole counter-clockwise.
inline CoordsParts CoordsSquare() { return {{0}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}}; }
inline CoordsParts CoordsSquareWithHole() {
  return {{0, 5},
          {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}, {1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}}};
}

}  // namespace shape_coords_fixture_h
}  // namespace vxtest
