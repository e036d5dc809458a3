// The polyline's network vertex records: each vertex's place along the line and the
// directions of the segments that meet there.
#include <cmath>
#include <numbers>

#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/ShapePolyBase.h"

namespace KOVA {

double ShapePolyline::Azimuth(const WKSPoint& direction) {
  double a = std::numbers::pi / 2 - std::atan2(direction.Y, direction.X);
  if (a < 0) a += 2 * std::numbers::pi;
  return a * 180.0 / std::numbers::pi;
}

void ShapePolyline::ExportToNetworkShape(kovaGeometryNetworkVertexInfo* records) {
  if (!records || m_pointCount == 0) return;
  double total = 0.0;
  for (int32_t part = 0; part < m_partCount; ++part) {
    const int32_t s = m_partStarts[part];
    const int32_t e = part + 1 < m_partCount ? m_partStarts[part + 1] : m_pointCount;
    double in = -1.0;
    for (int32_t i = s; i < e; ++i) {
      kovaGeometryNetworkVertexInfo& r = records[i];
      r.X = m_points[i].X;
      r.Y = m_points[i].Y;
      r.partIndex = part;
      r.vertexIndex = i;
      r.azimuthIn = in;
      if (i + 1 < e) {
        const WKSPoint d = {m_points[i + 1].X - r.X, m_points[i + 1].Y - r.Y};
        r.partEnd = 0;
        r.azimuthOut = in = Azimuth(d);
        total += std::hypot(d.X, d.Y);
      } else {
        r.partEnd = 1;
        r.azimuthOut = -1.0;
      }
    }
  }
  // The running distance goes on across parts; the gaps between them do not count. A line of
  // no length has nowhere to place its points along it: every ratio is 0.
  double along = 0.0;
  for (int32_t part = 0; part < m_partCount; ++part) {
    const int32_t s = m_partStarts[part];
    const int32_t e = part + 1 < m_partCount ? m_partStarts[part + 1] : m_pointCount;
    for (int32_t i = s; i < e; ++i) {
      records[i].lengthRatio = total > 0 ? along / total : 0.0;
      if (i + 1 < e) along += std::hypot(m_points[i + 1].X - m_points[i].X, m_points[i + 1].Y - m_points[i].Y);
    }
  }
  if (total > 0) records[m_pointCount - 1].lengthRatio = 1.0;
}

// The records of a curved buffer follow the curves' own tangents and lengths, read through
// the shape curve-segment enumerator.
HRESULT Polyline::ExportToNetworkShape(kovaGeometryNetworkVertexInfo* vertices) {
  if (!vertices) return E_POINTER;
  auto* s = static_cast<ShapePolyline*>(Shape());
  if (!s || s->m_curveCount != 0) return PendingAnswer(this, IID_INetworkShape);
  s->ExportToNetworkShape(vertices);
  return S_OK;
}

}  // namespace KOVA
