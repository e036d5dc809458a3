// Shape representations filled field by field, for tests that need a buffer's arrays without
// going through an import: the block is exactly the size the layout needs, so a read past any
// array is a read past the block.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "geometry/polycurves/ShapePolyBase.h"
#include "support/EllipticArcRecordBytes.h"

namespace vxtest::polycurves {
inline namespace shape_fill_fixture_h {

struct ShapeFill {
  std::vector<int32_t> parts;
  std::vector<WKSPoint> points;
  std::vector<double> zs, ms;
  std::vector<int32_t> ids;
  std::vector<BYTE> curves;  // the records, without the count word
  int32_t curveCount = 0;
  bool curveSection = false;  // the section is there even when it holds no bytes
};

inline ShapeFill Parts(std::vector<int32_t> parts, std::vector<WKSPoint> points) {
  ShapeFill f;
  f.parts = std::move(parts);
  f.points = std::move(points);
  return f;
}

inline void Fill(KOVA::ShapePolyBase& s, const ShapeFill& f) {
  s.SetEmpty();
  s.m_partCount = static_cast<int32_t>(f.parts.size());
  s.m_pointCount = static_cast<int32_t>(f.points.size());
  s.m_curveCount = f.curveCount;
  s.m_curveBytes = static_cast<int32_t>(f.curves.size());
  const bool zs = !f.zs.empty(), ms = !f.ms.empty(), ids = !f.ids.empty();
  const bool curves = f.curveSection || !f.curves.empty() || f.curveCount;
  size_t size = 0;
  KOVA::ShapePolyBase::BlockSize(s.m_partCount, s.m_pointCount, zs, ms, curves, s.m_curveBytes, ids, size);
  BYTE* block = static_cast<BYTE*>(std::malloc(size ? size : 1));
  s.PointInto(block, zs, ms, curves, ids);
  s.m_ownsMemory = true;
  if (!f.parts.empty()) std::memcpy(s.m_partStarts, f.parts.data(), 4 * f.parts.size());
  if (!f.points.empty()) std::memcpy(s.m_points, f.points.data(), 16 * f.points.size());
  if (zs) std::memcpy(s.m_zs, f.zs.data(), 8 * f.zs.size());
  if (ms) std::memcpy(s.m_ms, f.ms.data(), 8 * f.ms.size());
  if (curves) {
    std::memcpy(s.m_curves - 4, &f.curveCount, 4);
    if (!f.curves.empty()) std::memcpy(s.m_curves, f.curves.data(), f.curves.size());
  }
  if (ids) std::memcpy(s.m_ids, f.ids.data(), 4 * f.ids.size());
  s.m_typeWord = (s.m_typeWord & 0xFFFFFFu) | (zs ? KOVA::ShapePolyBase::c_ZBit : 0) |
                 (ms ? KOVA::ShapePolyBase::c_MBit : 0) | (curves ? KOVA::ShapePolyBase::c_CurveBit : 0) |
                 (ids ? KOVA::ShapePolyBase::c_IDBit : 0);
}

// A curve record as the buffer holds it: the start point, then the segment's own bytes.
inline std::vector<BYTE> CurveRecord(int32_t start, const std::vector<BYTE>& body) {
  std::vector<BYTE> out;
  Append(out, &start, 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The counter-clockwise arc around center (flags: center form, counter-clockwise).
inline std::vector<BYTE> ArcBody(double cx, double cy) {
  std::vector<BYTE> out;
  const int32_t type = 1;
  const uint32_t flags = 8 | 16;
  Append(out, &type, 4);
  Append(out, &cx, 8);
  Append(out, &cy, 8);
  Append(out, &flags, 4);
  return out;
}

inline std::vector<BYTE> BezierBody(double x1, double y1, double x2, double y2) {
  std::vector<BYTE> out;
  const int32_t type = 4;
  Append(out, &type, 4);
  for (double v : {x1, y1, x2, y2}) Append(out, &v, 8);
  return out;
}

// The general form: center, rotation, semi-major axis, axis ratio.
inline std::vector<BYTE> EllipticBody(double cx, double cy, double rotation, double a, double ratio) {
  vxtest::EllipticArcRecordBody b;
  b.d[0] = cx;
  b.d[1] = cy;
  b.d[2] = rotation;
  b.d[3] = a;
  b.d[4] = ratio;
  return vxtest::EllipticArcRecord(b);
}

inline std::vector<BYTE> Join(std::initializer_list<std::vector<BYTE>> records) {
  std::vector<BYTE> out;
  for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
  return out;
}

}  // namespace shape_fill_fixture_h
}  // namespace vxtest::polycurves
