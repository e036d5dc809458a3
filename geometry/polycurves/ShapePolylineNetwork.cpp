// The polyline's network vertex records: each vertex's place along the line and the
// directions of the segments that meet there.
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "geometry/polycurves/ShapeSegmentEnumerators.h"
#include "geometry/segments/Line.h"

namespace KOVA {

double ShapePolyline::Azimuth(const WKSPoint& direction) {
  double a = std::numbers::pi / 2 - std::atan2(direction.Y, direction.X);
  if (a < 0) a += 2 * std::numbers::pi;
  return a * 180.0 / std::numbers::pi;
}

namespace {

double Distance(const WKSPoint& a, const WKSPoint& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

WKSPoint Direction(Line* line) {
  WKSPoint from = {0, 0}, to = {0, 0};
  ISegment* s = line;
  s->QueryWKSFromPoint(&from);
  s->QueryWKSToPoint(&to);
  return {to.X - from.X, to.Y - from.Y};
}

}  // namespace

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
      r.lengthRatio = 0.0;
      if (i + 1 < e) {
        r.partEnd = 0;
        r.azimuthOut = in = Azimuth({m_points[i + 1].X - r.X, m_points[i + 1].Y - r.Y});
        total += Distance(m_points[i], m_points[i + 1]);
      } else {
        r.partEnd = 1;
        r.azimuthOut = -1.0;
      }
    }
  }

  // A curve's record turns its ends' azimuths to its tangents and marks its from point with
  // minus its length, which the ratios below walk instead of the chord.
  if (m_curveCount != 0) {
    ShapeEnumCurveSegment curves(*this);
    Line* line = new Line(static_cast<IUnknown*>(nullptr));
    ComPtr<ILine> tangent;
    tangent.Attach(static_cast<ILine*>(line));
    ILine* t = tangent.Get();
    double curveLength = 0.0, chordLength = 0.0;
    ISegment* raw = nullptr;
    LONG j = 0;
    while (curves.Next(&raw, &j)) {
      ComPtr<ISegment> segment;
      segment.Attach(raw);
      double length = 0.0;
      segment->get_Length(&length);
      if (SUCCEEDED(segment->QueryTangent(kovaNoExtension, 0.0, VARIANT_FALSE, 1.0, t)))
        records[j].azimuthOut = Azimuth(Direction(line));
      if (SUCCEEDED(segment->QueryTangent(kovaNoExtension, 1.0, VARIANT_TRUE, 1.0, t)))
        records[j + 1].azimuthIn = Azimuth(Direction(line));
      records[j].lengthRatio = -length;
      curveLength += length;
      chordLength += Distance(m_points[j], m_points[j + 1]);
    }
    total += curveLength - chordLength;
  }

  // The running distance goes on across parts; the gaps between them do not count. A line of
  // no length has nowhere to place its points along it: every ratio is 0.
  double along = 0.0;
  for (int32_t part = 0; part < m_partCount; ++part) {
    const int32_t s = m_partStarts[part];
    const int32_t e = part + 1 < m_partCount ? m_partStarts[part + 1] : m_pointCount;
    for (int32_t i = s; i < e; ++i) {
      const double mark = records[i].lengthRatio;
      records[i].lengthRatio = total > 0 ? along / total : 0.0;
      if (i + 1 < e) along += mark < 0 ? -mark : Distance(m_points[i], m_points[i + 1]);
    }
  }
  if (total > 0) records[m_pointCount - 1].lengthRatio = 1.0;
}

HRESULT Polyline::ExportToNetworkShape(kovaGeometryNetworkVertexInfo* vertices) {
  if (!vertices) return E_POINTER;
  auto* s = static_cast<ShapePolyline*>(Shape());
  // Curves decode into segments made at first need.
  if (s)
    return vxGuard(this, IID_INetworkShape, [&]() -> HRESULT {
      s->ExportToNetworkShape(vertices);
      return S_OK;
    });
  // Edited parts: the records come from a temporary shape representation of their buffer.
  EditPolyBase* edit = m_rep->AsEdit();
  if (!edit) return PendingAnswer(this, IID_INetworkShape);
  return vxGuard(this, IID_INetworkShape, [&]() -> HRESULT {
    LONG size = 0;
    HRESULT hr = edit->get_KOVAShapeSizeEx2(0, &size);
    if (FAILED(hr)) return hr;
    std::vector<BYTE> bytes(static_cast<size_t>(size > 0 ? size : 1));
    hr = edit->ExportToKOVAShapeEx2(0, &size, bytes.data());
    if (FAILED(hr)) return hr;
    ShapePolyline* temporary = new ShapePolyline(nullptr);
    hr = temporary->ImportFromKOVAShapeEx(0, &size, bytes.data());
    if (SUCCEEDED(hr)) temporary->ExportToNetworkShape(vertices);
    temporary->InternalRelease();
    return FAILED(hr) ? hr : S_OK;
  });
}

}  // namespace KOVA
