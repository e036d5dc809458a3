// Polygons and polylines for the drawing tests, their shape representation filled field by
// field: parts, optional Z, M and IDs, and curve records given as bytes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "support/PolyShapeBytes.h"

namespace vxtest::polycurves {
// Builds polygon and polyline test objects straight from nested point lists. Fill counts points
// and curve bytes, lets BlockSize and PointInto lay out one block, then writes the arrays, ranges,
// envelope and type word into it. Held owns the geometry being filled, and Words turns the drawing
// bytes that come back into integers a test can compare.
inline namespace shape_draw_fixture_h {

using KOVA::ShapePolyBase;

struct DrawAttributes {
  bool zs = false, ms = false, ids = false;
};

// A Bezier record for segment i with inner control points p1, p2.
inline std::vector<BYTE> BezierRecord(int32_t segment, WKSPoint p1, WKSPoint p2) {
  vxtest::Form f;
  vxtest::AddBezier(f, segment, p1.X, p1.Y, p2.X, p2.Y);
  return f.records;
}

// Copies bytes because a block behind 4-byte part starts need not be 8-byte aligned. A negative
// index reaches the slots ahead of the array: -2 lands 16 bytes before it.
inline void PutDouble(double* block, ptrdiff_t i, double v) {
  std::memcpy(reinterpret_cast<BYTE*>(block) + 8 * i, &v, 8);
}

inline void Fill(ShapePolyBase* s, const std::vector<std::vector<WKSPoint>>& parts, DrawAttributes attributes = {},
                 const std::vector<std::vector<BYTE>>& curves = {}, bool curveBlock = false) {
  s->SetEmpty();
  int32_t n = 0;
  for (const auto& p : parts) n += static_cast<int32_t>(p.size());
  int32_t curveBytes = 0;
  for (const auto& c : curves) curveBytes += static_cast<int32_t>(c.size());
  // curveBlock asks for a curve section even when there are no records, so its count word then
  // holds 0.
  const bool withCurves = curveBlock || !curves.empty();
  s->m_partCount = static_cast<int32_t>(parts.size());
  s->m_pointCount = n;
  s->m_curveCount = static_cast<int32_t>(curves.size());
  s->m_curveBytes = curveBytes;
  size_t size = 0;
  ASSERT_TRUE(ShapePolyBase::BlockSize(s->m_partCount, n, attributes.zs, attributes.ms, withCurves, curveBytes,
                                       attributes.ids, size));
  // Zeroed, so bytes not written below have a known value; at least one byte is requested because
  // a zero-size calloc may return null.
  BYTE* block = static_cast<BYTE*>(std::calloc(size ? size : 1, 1));
  // Sets the array pointers, so it has to come before the first write through m_partStarts.
  s->PointInto(block, attributes.zs, attributes.ms, withCurves, attributes.ids);
  s->m_ownsMemory = true;
  // Runs on across parts: parts of 3 and 2 points start at 0 and 3.
  int32_t k = 0;
  // Inverted infinities let the first point set all four sides; without points this value is never
  // stored.
  WKSEnvelope e{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (size_t i = 0; i < parts.size(); ++i) {
    s->m_partStarts[i] = k;
    for (const WKSPoint& p : parts[i]) {
      // The points and attribute blocks follow the part starts: written as bytes.
      std::memcpy(reinterpret_cast<BYTE*>(s->m_points) + 16 * static_cast<size_t>(k), &p, 16);
      e.XMin = std::min(e.XMin, p.X), e.YMin = std::min(e.YMin, p.Y);
      e.XMax = std::max(e.XMax, p.X), e.YMax = std::max(e.YMax, p.Y);
      // Each attribute has its own hundred, so a value tells both its kind and its point: point 2
      // gets Z 102, M 202 and ID 302.
      if (attributes.zs) PutDouble(s->m_zs, k, 100 + k);
      if (attributes.ms) PutDouble(s->m_ms, k, 200 + k);
      if (attributes.ids) s->m_ids[k] = 300 + k;
      ++k;
    }
  }
  // The two doubles ahead of the values hold their minimum and maximum; four points give 100 and
  // 103.
  if (attributes.zs) PutDouble(s->m_zs, -2, 100), PutDouble(s->m_zs, -1, 99 + n);
  if (attributes.ms) PutDouble(s->m_ms, -2, 200), PutDouble(s->m_ms, -1, 199 + n);
  if (withCurves) {
    int32_t count = s->m_curveCount;
    // The record count sits in the four bytes just before the first record.
    std::memcpy(s->m_curves - 4, &count, 4);
    BYTE* at = s->m_curves;
    for (const auto& c : curves) {
      std::memcpy(at, c.data(), c.size());
      at += c.size();
    }
  }
  if (n) s->m_envelope = e;
  kovaGeometryType type = kovaGeometryNull;
  s->get_GeometryType(&type);
  const bool polygon = type == kovaGeometryPolygon;
  uint32_t modifiers = (attributes.zs ? ShapePolyBase::c_ZBit : 0) | (attributes.ms ? ShapePolyBase::c_MBit : 0) |
                       (withCurves ? ShapePolyBase::c_CurveBit : 0) | (attributes.ids ? ShapePolyBase::c_IDBit : 0);
  // Any modifier bit switches to the general type, 51 or 50; a plain shape keeps 5 or 3 with no
  // bits.
  s->m_typeWord = modifiers ? (polygon ? 51u : 50u) | modifiers : (polygon ? 5u : 3u);
}

// One reference to a new polygon or polyline, released at the end.
template <class Poly>
struct Held {
  Poly* poly = new Poly(nullptr);
  Held() = default;
  // A copy would release the same single reference a second time.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { static_cast<IGeometry*>(static_cast<KOVA::PolyBase*>(poly))->Release(); }
  auto* Shape() const { return poly->ShapeKind(); }
  KOVA::PolyBase* operator->() const { return poly; }
};

// The 32-bit words of a drawing buffer.
inline std::vector<int32_t> Words(const BYTE* buffer, LONG size) {
  std::vector<int32_t> out(static_cast<size_t>(size) / 4);
  // An empty buffer skips the copy, so its pointer is not read.
  if (size > 0) std::memcpy(out.data(), buffer, out.size() * 4);
  return out;
}

}  // namespace shape_draw_fixture_h
}  // namespace vxtest::polycurves
