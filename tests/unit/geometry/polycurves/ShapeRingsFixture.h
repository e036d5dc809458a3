// Polygons and polylines filled straight into the shape representation's fields: rings of
// XY or XYZ points, optionally with IDs, without going through a shape-buffer import.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/ShapePolyBase.h"

namespace vxtest::polycurves {
inline namespace shape_rings_fixture_h {

struct Vertex {
  double x, y, z = 0;
  int32_t id = 0;
};
using Part = std::vector<Vertex>;

// Lays the parts out in an owned block of the representation.
inline void Fill(KOVA::ShapePolyBase* shape, const std::vector<Part>& parts, bool zs, bool ids) {
  int32_t points = 0;
  for (const Part& part : parts) points += static_cast<int32_t>(part.size());
  shape->m_pointCount = points;
  shape->m_partCount = static_cast<int32_t>(parts.size());
  shape->m_curveCount = 0;
  shape->m_curveBytes = 0;
  size_t bytes = 0;
  ASSERT_TRUE(KOVA::ShapePolyBase::BlockSize(shape->m_partCount, points, zs, false, false, 0, ids, bytes));
  BYTE* block = static_cast<BYTE*>(std::calloc(1, bytes ? bytes : 1));
  ASSERT_NE(block, nullptr);
  if (shape->m_ownsMemory) std::free(shape->m_memory);
  shape->PointInto(block, zs, false, false, ids);
  shape->m_ownsMemory = true;
  if (zs) shape->m_typeWord |= KOVA::ShapePolyBase::c_ZBit;
  if (ids) shape->m_typeWord |= KOVA::ShapePolyBase::c_IDBit;
  WKSEnvelope box = WKS::EmptyEnvelope();
  int32_t i = 0;
  for (size_t p = 0; p < parts.size(); ++p) {
    shape->m_partStarts[p] = i;
    for (const Vertex& v : parts[p]) {
      // Byte-wise: after an odd count of part starts the arrays sit off their alignment.
      const WKSPoint p{v.x, v.y};
      std::memcpy(reinterpret_cast<BYTE*>(shape->m_points) + 16 * static_cast<size_t>(i), &p, 16);
      if (zs) std::memcpy(reinterpret_cast<BYTE*>(shape->m_zs) + 8 * static_cast<size_t>(i), &v.z, 8);
      if (ids) shape->m_ids[i] = v.id;
      if (WKS::IsEmpty(box)) box = WKSEnvelope{v.x, v.y, v.x, v.y};
      box = WKSEnvelope{std::min(box.XMin, v.x), std::min(box.YMin, v.y), std::max(box.XMax, v.x),
                        std::max(box.YMax, v.y)};
      ++i;
    }
  }
  shape->m_envelope = box;
}

// A polygon or polyline made by hand; released at the end of the scope.
template <class T>
struct Held {
  T* object = new T(nullptr);
  ~Held() { static_cast<IGeometry*>(static_cast<IGeometry5*>(object))->Release(); }
  KOVA::ShapePolyBase* Shape() const { return object->Shape(); }
};

inline void Square(Part& part, double x0, double y0, double size, bool clockwise = true) {
  if (clockwise)
    part = {{x0, y0}, {x0, y0 + size}, {x0 + size, y0 + size}, {x0 + size, y0}, {x0, y0}};
  else
    part = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}, {x0, y0}};
}

}  // namespace shape_rings_fixture_h
}  // namespace vxtest::polycurves
