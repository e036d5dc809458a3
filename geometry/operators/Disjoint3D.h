// Disjointness in space of points, multipoints, polylines, polygons (as the triangles of their
// index) and envelopes with Z ranges. The kernels work on the operands' values read once
// (Operand3D); the caller opens the tolerance scope of the two geometries with the Z bit, and
// every kernel reads the XY and Z tolerances in force. Boxes, widened by the larger of the two,
// only gather candidates: a pair meets when the 3D kernel finds it within that larger one.
//
// Every kernel answers S_OK with *disjoint set, or fails with an error record and leaves it:
// VX_E_NOT_Z_AWARE (an operand without Z), VX_E_Z_RANGE_EMPTY (a Z-aware operand whose Zs are
// not all numbers), E_OUTOFMEMORY, E_POINTER for a null out-pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/operators/PairTable.h"
#include "kernel/SegmentValue.h"
#include "kernel/Vector.h"
#include "vexa/geometry.h"

namespace KOVA {

// A geometry read once for the 3D kernels. Points and paths borrow the caller's arrays.
struct Operand3D {
  kovaGeometryType type = kovaGeometryNull;
  bool zAware = false;
  // The geometry's box with its Z range (an envelope operand's whole value).
  WKSEnvelopeZ extent{};
  // A point or multipoint's points, or the vertices of a polyline's (or a line's) paths, with
  // curves already chords within the tolerance (AppendCurveChords3D).
  const WKSPointZ* points = nullptr;
  LONG pointCount = 0;
  // The first vertex of each path, ascending; null with partCount 0: the points are one path.
  const LONG* partStarts = nullptr;
  LONG partCount = 0;
  // A polygon's triangles with their envelopes, one index for both.
  const WKSTriangleZ* triangles = nullptr;
  const WKSEnvelopeZ* triangleEnvelopes = nullptr;
  LONG triangleCount = 0;
};

// A polygon's triangles with their envelopes, read once from its index (building the table on
// first use). Into() lends them to an operand, which must not outlive the set.
// The triangle table of an index, read in place: the set holds the index while it lives.
struct TriangleSet3D {
  const WKSTriangleZ* triangles = nullptr;
  const WKSEnvelopeZ* envelopes = nullptr;
  LONG count = 0;
  WKSEnvelopeZ box{};  // the corners' box (PointBox)

  TriangleSet3D() = default;
  TriangleSet3D(const TriangleSet3D&) = delete;
  TriangleSet3D& operator=(const TriangleSet3D&) = delete;
  ~TriangleSet3D() {
    if (m_index) m_index->Release();
  }
  HRESULT Read(SpatialIndexMgr& index);
  void Into(Operand3D& operand) const {
    operand.triangles = triangles;
    operand.triangleEnvelopes = envelopes;
    operand.triangleCount = count;
  }

 private:
  SpatialIndexMgr* m_index = nullptr;
};

// The points after `from` of the chords that hold the curve segment within the XY tolerance in
// force, appended to out; Z runs from zFrom to zTo in proportion to the length along it. A line
// appends only its end. Throws std::bad_alloc.
void AppendCurveChords3D(SegmentRef segment, double zFrom, double zTo, std::vector<WKSPointZ>& out);

// Triangle set and envelope: some triangle meets the box.
HRESULT g_DisjointTShpEnv(const Operand3D& triangleSet, const Operand3D& envelope, bool* disjoint) noexcept;
// Two triangle sets, in either order.
HRESULT g_DisjointTShpTShp(const Operand3D& a, const Operand3D& b, bool* disjoint) noexcept;
// Triangle set and polyline: some chord of the polyline meets a triangle.
HRESULT g_DisjointTShpPl(const Operand3D& triangleSet, const Operand3D& polyline, bool* disjoint) noexcept;
// Point and triangle set: the point lies on some triangle.
HRESULT g_DisjointPtTShp(const Operand3D& point, const Operand3D& triangleSet, bool* disjoint) noexcept;
// Multipoint and triangle set: some point lies on some triangle.
HRESULT g_DisjointMptTShp(const Operand3D& multipoint, const Operand3D& triangleSet, bool* disjoint) noexcept;
// Polyline and envelope: some chord meets the box.
HRESULT g_DisjointPlEnv3D(const Operand3D& polyline, const Operand3D& envelope, bool* disjoint) noexcept;
// Two polylines; a polyline and a line (a path of two points).
HRESULT g_DisjointPlPl3D(const Operand3D& a, const Operand3D& b, bool* disjoint) noexcept;
HRESULT g_DisjointPlLi3D(const Operand3D& polyline, const Operand3D& line, bool* disjoint) noexcept;

// ---- multipoints with points, multipoints, envelopes and polylines ----
// Some point of a meets some point of b within the larger of the XY and Z tolerances (metric 0).
HRESULT g_DisjointMptMpt3D(const Operand3D& a, const Operand3D& b, bool* disjoint) noexcept;
// Some point lies in the envelope grown by the XY and Z tolerances.
HRESULT g_DisjointMptEnv3D(const Operand3D& multipoint, const Operand3D& envelope, bool* disjoint) noexcept;
// Some point lies on a chord of the polyline.
HRESULT g_DisjointMptPl3D(const Operand3D& multipoint, const Operand3D& polyline, bool* disjoint) noexcept;

// The start points of a polycurve's parts against a polygon, in the plane: 0 when none lies
// inside, 2 when some lie inside and none outside, 1 once both were seen (outsideSeen counts an
// outside point the caller saw before). A part with fewer than two vertices has no segment and
// no start point: it is skipped. inside(point) is the polygon's point-in-polygon test, asked
// only for points in the polygon's box.
template <class Inside>
int IsPartInsidePolygon(const WKSEnvelope& box, Inside&& inside, const Operand3D& paths, bool outsideSeen);

// The paths' count and the vertex range [first, end) of path p, kept inside the points.
inline LONG PartCount(const Operand3D& paths) {
  return paths.partStarts ? paths.partCount : (paths.pointCount > 0 ? 1 : 0);
}
inline void PartBounds(const Operand3D& paths, LONG p, LONG& first, LONG& end) {
  const LONG n = paths.pointCount;
  first = paths.partStarts ? paths.partStarts[p] : 0;
  end = (paths.partStarts && p + 1 < paths.partCount) ? paths.partStarts[p + 1] : n;
  first = first < 0 ? 0 : (first > n ? n : first);
  end = end < first ? first : (end > n ? n : end);
}

// ---- rows of the pair table ----

// How a row hands its operands to the kernel: as the caller gave them, or swapped.
enum class OperandOrder : uint8_t { AsGiven, Swapped };

// Every 3D disjointness kernel's one form, for the table.
using Disjoint3DKernel = HRESULT (*)(const Operand3D&, const Operand3D&, bool*) noexcept;

// Refuses a pair whose operand this version does not build: E_NOTIMPL with a
// record.
HRESULT g_Disjoint3DNotBuilt(const Operand3D&, const Operand3D&, bool*) noexcept;

struct Disjoint3DRow {
  int key;  // type(a) * 32 + type(b), a the geometry asked
  Disjoint3DKernel kernel;
  OperandOrder order;
};

// The pairs that Disjoint3D routes to the triangle, polyline and envelope kernels; the other
// 3D pairs (points, multipoints and envelopes among themselves, the segments) keep their 2D
// kernels' 3D forms.
inline constexpr Disjoint3DRow c_disjoint3DRows[] = {
    {PairTableKey(kovaGeometryPoint, kovaGeometryPolygon), &g_DisjointPtTShp, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryPolygon, kovaGeometryPoint), &g_DisjointPtTShp, OperandOrder::Swapped},
    {PairTableKey(kovaGeometryPolyline, kovaGeometryPolyline), &g_DisjointPlPl3D, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryPolyline, kovaGeometryPolygon), &g_DisjointTShpPl, OperandOrder::Swapped},
    {PairTableKey(kovaGeometryPolygon, kovaGeometryPolyline), &g_DisjointTShpPl, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryPolyline, kovaGeometryEnvelope), &g_DisjointPlEnv3D, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryEnvelope, kovaGeometryPolyline), &g_DisjointPlEnv3D, OperandOrder::Swapped},
    {PairTableKey(kovaGeometryPolyline, kovaGeometryLine), &g_DisjointPlLi3D, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryLine, kovaGeometryPolyline), &g_DisjointPlLi3D, OperandOrder::Swapped},
    {PairTableKey(kovaGeometryPolygon, kovaGeometryPolygon), &g_DisjointTShpTShp, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryPolygon, kovaGeometryEnvelope), &g_DisjointTShpEnv, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryEnvelope, kovaGeometryPolygon), &g_DisjointTShpEnv, OperandOrder::Swapped},
    // Multipoints, and a line with an envelope or a line (a path of one chord).
    {PairTableKey(kovaGeometryPoint, kovaGeometryMultipoint), &g_DisjointMptMpt3D, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryMultipoint, kovaGeometryPoint), &g_DisjointMptMpt3D, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryMultipoint, kovaGeometryMultipoint), &g_DisjointMptMpt3D, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryMultipoint, kovaGeometryPolyline), &g_DisjointMptPl3D, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryPolyline, kovaGeometryMultipoint), &g_DisjointMptPl3D, OperandOrder::Swapped},
    {PairTableKey(kovaGeometryMultipoint, kovaGeometryPolygon), &g_DisjointMptTShp, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryPolygon, kovaGeometryMultipoint), &g_DisjointMptTShp, OperandOrder::Swapped},
    {PairTableKey(kovaGeometryMultipoint, kovaGeometryEnvelope), &g_DisjointMptEnv3D, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryEnvelope, kovaGeometryMultipoint), &g_DisjointMptEnv3D, OperandOrder::Swapped},
    {PairTableKey(kovaGeometryEnvelope, kovaGeometryLine), &g_DisjointPlEnv3D, OperandOrder::Swapped},
    {PairTableKey(kovaGeometryLine, kovaGeometryEnvelope), &g_DisjointPlEnv3D, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryLine, kovaGeometryLine), &g_DisjointPlPl3D, OperandOrder::AsGiven},
    // Multipatches: the triangles of their surface, read like a polygon's.
    {PairTableKey(kovaGeometryPoint, kovaGeometryMultiPatch), &g_DisjointPtTShp, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryMultiPatch, kovaGeometryPoint), &g_DisjointPtTShp, OperandOrder::Swapped},
    {PairTableKey(kovaGeometryMultipoint, kovaGeometryMultiPatch), &g_DisjointMptTShp, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryMultiPatch, kovaGeometryMultipoint), &g_DisjointMptTShp, OperandOrder::Swapped},
    {PairTableKey(kovaGeometryPolyline, kovaGeometryMultiPatch), &g_DisjointTShpPl, OperandOrder::Swapped},
    {PairTableKey(kovaGeometryMultiPatch, kovaGeometryPolyline), &g_DisjointTShpPl, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryPolygon, kovaGeometryMultiPatch), &g_DisjointTShpTShp, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryMultiPatch, kovaGeometryPolygon), &g_DisjointTShpTShp, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryMultiPatch, kovaGeometryMultiPatch), &g_DisjointTShpTShp, OperandOrder::AsGiven},
    {PairTableKey(kovaGeometryEnvelope, kovaGeometryMultiPatch), &g_DisjointTShpEnv, OperandOrder::Swapped},
    {PairTableKey(kovaGeometryMultiPatch, kovaGeometryEnvelope), &g_DisjointTShpEnv, OperandOrder::AsGiven},
};

// ---- template definitions ----

template <class Inside>
int IsPartInsidePolygon(const WKSEnvelope& box, Inside&& inside, const Operand3D& paths, bool outsideSeen) {
  bool sawInside = false, sawOutside = outsideSeen;
  if (!paths.points) return 0;
  for (LONG p = 0, parts = PartCount(paths); p < parts; ++p) {
    LONG first = 0, end = 0;
    PartBounds(paths, p, first, end);
    if (end - first < 2) continue;
    const WKSPoint start{paths.points[first].X, paths.points[first].Y};
    const bool inBox = box.XMin <= start.X && start.X <= box.XMax && box.YMin <= start.Y && start.Y <= box.YMax;
    if (inBox && inside(start)) {
      sawInside = true;
      if (sawOutside) return 1;
    } else {
      sawOutside = true;
      if (sawInside) return 1;
    }
  }
  return sawInside ? 2 : 0;
}

}  // namespace KOVA
