// Polylines and polygons in shape mode with their buffer fields filled directly: an owned
// block laid out as the shape representation lays it out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"

namespace vxtest::polycurves {
inline namespace poly_facade_fixture_h {

struct FacadeBuffer {
  uint32_t typeWord = kovaShapePolyline;
  std::vector<int32_t> parts{0};
  std::vector<WKSPoint> points;
  bool zs = false, ms = false;
  std::vector<double> zValues;  // when given, the Zs; else 1, 2, ...
  std::vector<int32_t> ids;  // empty: no ID block
  int32_t curveCount = 0;    // curve records are counted, never decoded here
  bool knownSimple = true;
};

// Fills s from b in an owned block; Zs run 1, 2, ... and Ms 10, 20, ...
inline void FillShape(KOVA::ShapePolyBase* s, const FacadeBuffer& b) {
  s->SetEmpty();
  s->m_typeWord = b.typeWord;
  s->m_pointCount = static_cast<int32_t>(b.points.size());
  s->m_partCount = b.points.empty() ? 0 : static_cast<int32_t>(b.parts.size());
  s->m_curveCount = b.curveCount;
  s->m_curveBytes = b.curveCount * 28;
  const bool curves = b.curveCount > 0;
  size_t size = 0;
  ASSERT_TRUE(KOVA::ShapePolyBase::BlockSize(s->m_partCount, s->m_pointCount, b.zs, b.ms, curves, s->m_curveBytes,
                                             !b.ids.empty(), size));
  BYTE* block = static_cast<BYTE*>(std::calloc(size ? size : 1, 1));
  s->PointInto(block, b.zs, b.ms, curves, !b.ids.empty());
  s->m_ownsMemory = true;
  for (int32_t i = 0; i < s->m_partCount; ++i) s->m_partStarts[i] = b.parts[static_cast<size_t>(i)];
  WKS::SetEmpty(s->m_envelope);
  for (int32_t i = 0; i < s->m_pointCount; ++i) {
    const WKSPoint& p = b.points[static_cast<size_t>(i)];
    // An odd part count leaves the arrays after the part starts 4-byte aligned only.
    std::memcpy(s->m_points + i, &p, sizeof p);
    if (i == 0) s->m_envelope = WKSEnvelope{p.X, p.Y, p.X, p.Y};
    s->m_envelope.XMin = std::min(s->m_envelope.XMin, p.X);
    s->m_envelope.YMin = std::min(s->m_envelope.YMin, p.Y);
    s->m_envelope.XMax = std::max(s->m_envelope.XMax, p.X);
    s->m_envelope.YMax = std::max(s->m_envelope.YMax, p.Y);
    const double z = b.zValues.empty() ? 1.0 + i : b.zValues[static_cast<size_t>(i)];
    const double m = 10.0 * (1 + i);
    if (b.zs) std::memcpy(s->m_zs + i, &z, sizeof z);
    if (b.ms) std::memcpy(s->m_ms + i, &m, sizeof m);
    if (!b.ids.empty()) s->m_ids[i] = b.ids[static_cast<size_t>(i)];
  }
  if (curves) *reinterpret_cast<int32_t*>(s->m_curves - 4) = b.curveCount;
  s->m_knownSimple = b.knownSimple;
}

// Reads of the arrays, which may lie 4-byte aligned.
inline WKSPoint PointAt(const KOVA::ShapePolyBase* s, int i) {
  WKSPoint p{};
  std::memcpy(&p, s->m_points + i, sizeof p);
  return p;
}
inline double ZAt(const KOVA::ShapePolyBase* s, int i) {
  double z = 0;
  std::memcpy(&z, s->m_zs + i, sizeof z);
  return z;
}

// n points along the X axis, one part.
inline std::vector<WKSPoint> AlongX(int n) {
  std::vector<WKSPoint> points;
  for (int i = 0; i < n; ++i) points.push_back({static_cast<double>(i), 0.0});
  return points;
}

// One reference to a geometry of class C, released at the end.
template <class C>
struct Held {
  C* g = new C(static_cast<IUnknown*>(nullptr));
  Held() = default;
  explicit Held(const FacadeBuffer& b) { FillShape(g->ShapeKind(), b); }
  ~Held() { static_cast<IGeometry5*>(g)->Release(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  C* operator->() const { return g; }
  bool InShapeMode() const {
    VARIANT_BOOL slow = VARIANT_TRUE;
    return g->DbgIsSlowMode(&slow) == S_FALSE && slow == VARIANT_FALSE;
  }
};

}  // namespace poly_facade_fixture_h
}  // namespace vxtest::polycurves
