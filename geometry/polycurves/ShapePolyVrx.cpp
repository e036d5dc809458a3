// The 3D library's path of a shape buffer. Straight buffers without IDs go over as whole
// arrays; anything else is built figure by figure through the path's drawing operations.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/VrxExport.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "vexa/segments.h"
#include "obcore/wks.h"

namespace KOVA {
namespace {

// Marks the vertices [first, path's count) with the IDs of the points from point on.
void MarkIDs(IVRXSimplePath* path, LONG first, const int32_t* ids, int32_t point) {
  LONG end = path->get_VertexCount();
  for (LONG v = first; v < end; ++v, ++point) path->SetVertexID(v, ids[point] != 0);
}

struct ArcShape {
  WKSPoint radii;
  WKSPoint center;
  double rotation;
};

// A circular or elliptic arc adds nothing when empty, a line to its end when it is a line or a
// point, else itself; shape refreshes the arc's cached axes and answers them.
template <class A, class Shape>
void AddArc(IVRXSimplePath* path, const WKSPoint& to, const A& arc, Shape shape) {
  if (arc.IsEmpty()) return;
  if (arc.IsLine() || arc.IsPoint()) {
    path->LineTo(&to);
    return;
  }
  ArcShape a = shape();
  path->ArcTo(&to, &a.radii, &a.center, a.rotation, !arc.IsCCW(), arc.IsMinor() ? VRX_ARC_MINOR : VRX_ARC_MAJOR);
}

}  // namespace

HRESULT ShapePolyBase::ExportToVRXShapeImpl(IUnknown* engine, const WKSEnvelope* clip, ULONG flags, BYTE* buffer,
                                            IUnknown** geometry) {
  if (!geometry) return E_POINTER;
  *geometry = nullptr;
  if (m_pointCount <= 0) return S_OK;
  if (clip && !WKS::Intersects(m_envelope, *clip)) return S_OK;
  kovaGeometryType type;
  get_GeometryType(&type);
  const bool polygon = type == kovaGeometryPolygon;

  VrxExport vrx(this, IID_IVRXShape);
  HRESULT hr = vrx.Open(engine);
  if (FAILED(hr)) return hr;
  IVRXPath* written = nullptr;
  IVRXLinearPath* linear = nullptr;
  if (m_curveCount == 0 && !m_ids) {
    LONG reservation = 0;
    hr = vrx.ReserveLinear(m_pointCount, m_partCount, buffer, flags, &linear, &reservation);
    if (FAILED(hr)) return hr;
    if (linear) {
      FillLinearPath(linear, m_points, m_pointCount, m_partStarts, m_partCount, polygon ? VRX_PART_CLOSED : 0);
      written = linear;
    }
  }
  if (!written) {
    // Curves, IDs, or a linear path without room.
    IVRXSimplePath* path = nullptr;
    hr = vrx.SimplePath(&path);
    if (FAILED(hr)) return hr;
    hr = vxGuard(this, IID_IVRXShape, [&]() -> HRESULT { return ExportGeneralToVRXShapeImpl(polygon, path); });
    if (FAILED(hr)) return hr;
    if (path->get_OutOfMemory()) return Error(E_OUTOFMEMORY, c_msgNoVrxRoom, 0, IID_IVRXShape);
    written = path;
  }
  if (!WKS::IsEmpty(m_envelope)) written->SetExtent(&m_envelope, VRX_EXTENT_VALID);
  if (polygon) {
    ULONG pathFlags = written->get_Flags();
    written->put_Flags(m_knownSimple ? pathFlags | VRX_PATH_SIMPLE : pathFlags & ~VRX_PATH_SIMPLE);
  }
  vrx.HandOut(geometry);
  return S_OK;
}

HRESULT ShapePolyBase::ExportGeneralToVRXShapeImpl(bool polygon, IVRXSimplePath* path) {
  const BYTE* cursor = m_curves;
  const BYTE* const end = m_curves ? m_curves + m_curveBytes : nullptr;
  if (m_curveCount > 0) {
    HRESULT made = vxGuard(this, IID_IVRXShape, [&]() -> HRESULT {
      UpdateFlyweights();
      return S_OK;
    });
    if (FAILED(made)) return made;
  }
  std::vector<WKSPoint> aligned;
  // The vertex a record at the cursor starts; -1 when no record is left.
  auto recordStart = [&]() -> int64_t {
    if (!cursor || end - cursor < 8) return -1;
    int32_t start = 0;
    std::memcpy(&start, cursor, 4);
    return start;
  };
  for (int32_t part = 0; part < m_partCount; ++part) {
    int32_t from = 0, to = 0;
    PartPoints(part, from, to);
    if (to - from < 2) continue;
    LONG first = path->get_VertexCount();
    const WKSPoint start = PointAt(from);
    path->MoveTo(&start);
    if (m_ids) MarkIDs(path, first, m_ids, from);
    // Straight runs become one polyline each, from the vertex the last curve ended at.
    int32_t run = from;
    auto flush = [&](int32_t upTo) {
      if (upTo <= run) return;
      LONG added = path->get_VertexCount();
      // The path gets aligned points: copied when the buffer's sit off their alignment.
      const WKSPoint* points = &m_points[run + 1];
      if (reinterpret_cast<uintptr_t>(points) % alignof(WKSPoint) != 0) {
        aligned.resize(static_cast<size_t>(upTo - run));
        std::memcpy(aligned.data(), points, sizeof(WKSPoint) * aligned.size());
        points = aligned.data();
      }
      path->PolylineTo(points, upTo - run);
      if (m_ids) MarkIDs(path, added, m_ids, run + 1);
    };
    for (int32_t i = from; i + 1 < to; ++i) {
      int64_t start = recordStart();
      if (start >= 0 && start < i) return Error(E_FAIL, c_msgBadValue, 0, IID_IVRXShape);
      if (start != i) continue;
      flush(i);
      LONG read = 0;
      LONG before = path->get_VertexCount();
      HRESULT hr = EmitSegmentToVRX(cursor, end, i, path, &read);
      if (FAILED(hr)) return hr;
      if (m_ids && path->get_VertexCount() > before) path->SetVertexID(path->get_VertexCount() - 1, m_ids[i + 1] != 0);
      cursor += 4 + read;
      run = i + 1;
    }
    flush(to - 1);
    if (polygon) path->CloseFigure();
  }
  // A record left over names a vertex already passed: the buffer lied about its order.
  if (recordStart() >= 0) return Error(E_FAIL, c_msgBadValue, 0, IID_IVRXShape);
  if (polygon && m_curveCount > 0) path->CloseAllOpenFigures();
  return S_OK;
}

HRESULT ShapePolyBase::EmitSegmentToVRX(const BYTE* record, const BYTE* end, int32_t vertex, IVRXSimplePath* path,
                                        LONG* bytesRead) {
  *bytesRead = 0;
  WKSPoint ends[2] = {PointAt(vertex), PointAt(vertex + 1)};
  const WKSPoint to = ends[1];
  const LONG room = static_cast<LONG>(std::min<int64_t>(end - record - 4, INT32_MAX));
  BYTE* body = const_cast<BYTE*>(record + 4);
  int32_t type = 0;
  std::memcpy(&type, body, 4);
  HRESULT hr = E_FAIL;
  switch (type) {
    case kovaSegmentCircularArc: {
      hr = m_flyweights->arc->ImportFromKOVASegment(&ends[0], &ends[1], nullptr, nullptr, nullptr, room, body, bytesRead);
      if (FAILED(hr)) break;
      ArcImpl& arc = m_flyweights->arc->Value();
      AddArc(path, to, arc, [&] {
        arc.UpdateRadius();
        arc.UpdateAngles();
        return ArcShape{{arc.m_radius, arc.m_radius}, arc.m_center, 0};
      });
      break;
    }
    case kovaSegmentBezier: {
      hr = m_flyweights->bezier->ImportFromKOVASegment(&ends[0], &ends[1], nullptr, nullptr, nullptr, room, body,
                                                        bytesRead);
      if (FAILED(hr)) break;
      const WKSPoint* control = m_flyweights->bezier->Value().m_controlPoints;
      WKSPoint three[3] = {control[1], control[2], to};
      path->BezierTo(three);
      break;
    }
    case kovaSegmentEllipticArc: {
      hr = m_flyweights->ellipticArc->ImportFromKOVASegment(&ends[0], &ends[1], nullptr, nullptr, nullptr, room, body,
                                                             bytesRead);
      if (FAILED(hr)) break;
      const EllipticArcImpl& arc = m_flyweights->ellipticArc->Value();
      AddArc(path, to, arc, [&] {
        arc.UpdateAxesClassic();
        arc.NormalizeRotation();
        return ArcShape{{arc.m_semiMajor, arc.m_semiMinor}, arc.m_center, arc.m_rotation};
      });
      break;
    }
    default:
      // An unknown curve kind keeps E_FAIL.
      return Error(E_FAIL, c_msgWrongType, 0, IID_IVRXShape);
  }
  if (FAILED(hr)) return hr == E_OUTOFMEMORY ? hr : Error(hr, c_msgBadValue, 0, IID_IVRXShape);
  return S_OK;
}

}  // namespace KOVA
