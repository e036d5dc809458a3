// The multipatch's parts as independent triangles, on the buffer's arrays as values: the
// estimate that sizes the triangle list, the build of strips, fans, triangle parts and ring
// groups into one array of WKSPointZ (three per triangle, each keeping its part's winding), and
// the part walk the footprint, area and volume share. No COM object is involved.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry3d/multipatch/MultiPatchBuffer.h"
#include "obcore/wks.h"

namespace KOVA::MultiPatchGeometry {

// The parts of a buffer read by copy: its sections lie on 4-byte boundaries, so no double is
// read in place. Part bounds come from part starts the reader checked (ascending, within the
// points).
class PartReader {
 public:
  explicit PartReader(const MultiPatchFormat::MultiPatchBuffer& buffer);
  // For arrays that are not a buffer's (tests, the polygon helper): starts and descriptors of
  // `parts` parts, `points` points of XY and Z (zs may be null: Z 0).
  PartReader(const int32_t* starts, const int32_t* descriptors, int32_t parts, const WKSPoint* xy, const double* zs,
             int32_t points);

  int32_t Parts() const { return m_parts; }
  int32_t Points() const { return m_points; }
  // The low 4 bits of the descriptor as a signed value: values 8 to 15 are negative kinds,
  // which no walk takes.
  int32_t Kind(int32_t part) const;
  int32_t Begin(int32_t part) const;
  int32_t End(int32_t part) const;
  int32_t Count(int32_t part) const { return End(part) - Begin(part); }
  WKSPoint XY(int32_t i) const;
  double Z(int32_t i) const;
  WKSPointZ Point(int32_t i) const;

 private:
  const BYTE* m_starts = nullptr;
  const BYTE* m_descriptors = nullptr;
  const BYTE* m_xy = nullptr;
  const BYTE* m_zs = nullptr;
  int32_t m_parts = 0, m_points = 0;
};

// The last part of the triangle list's ring group that `part` opens: the parts of kind 5 or 3
// that directly follow it; `part` itself when none follows.
int32_t LastRingOfGroup(const PartReader& parts, int32_t part);

enum class TriangleStatus {
  Ok,
  LoneInnerRing,  // an inner ring that follows no outer or first ring
  OutOfMemory,
  Failed,  // the tessellator refused a ring group (a coordinate not finite or out of range)
};

// The triangle count the list is sized for: strips, fans, outer and first rings n - 2, a ring
// n + 2 inside a group and n - 2 alone, an inner ring n + 2, triangle parts floor(n / 3), none
// below 0. LoneInnerRing when an inner ring follows no group.
TriangleStatus EstimateTriangles(const PartReader& parts, int64_t& triangles);

// The triangle list: every vertex X, Y, Z of the parts, three per triangle. A strip keeps its
// orientation ((k-2, k-1, k) for even j, (k-1, k-2, k) for odd), a fan is (start, k-1, k), a
// triangles part its whole triples, and a ring group is tessellated as one polygon by the odd
// winding rule about the area normal of its first ring, so its triangles run as that ring does.
// Crossing rings are split at their crossings (Z interpolated). A Z that is not a number stays
// one on the vertices that carry it. `triangles` is cleared first; on failure it is left empty.
TriangleStatus BuildTriangles(const PartReader& parts, std::vector<WKSPointZ>& triangles);

// Drawing records: a polygon record (3, count 3, three device points) per triangle of the
// strips, fans and triangle parts, a polygon-set record (1, ring count, point count, the ring
// counts, the points) per ring group and the end word. A first ring takes the rings that
// follow it; an outer, inner or lone ring the outer and inner rings that follow it. A ring not
// closed in X and Y gets its first point again; a group of more than 500 points loses the
// points equal to the previous one kept in its ring, and the rings left with two or fewer.
// `device` holds two words per point. DrawingSize bounds what WriteDrawing writes.
int64_t DrawingSize(const PartReader& parts);
int64_t WriteDrawing(const PartReader& parts, const LONG* device, BYTE* out);

// What a multipatch keeps of its triangle list. The block handed out holds the estimate's
// triangles or the list's, the larger (crossing rings add vertices), the tail zeroed. A copy
// starts empty: it builds from its own buffer.
class TriangleCache {
 public:
  TriangleCache() = default;
  TriangleCache(const TriangleCache&) {}
  TriangleCache& operator=(const TriangleCache&) {
    Drop();
    return *this;
  }
  void Drop() {
    m_valid = false;
    m_triangles = 0;
    m_vertices.clear();
    m_vertices.shrink_to_fit();
  }
  bool Valid() const { return m_valid; }
  // Builds from the parts; the cache stays invalid unless the build succeeds.
  TriangleStatus Build(const PartReader& parts);
  // The triangles: three vertices each, null when there are none.
  const WKSPointZ* Vertices() const { return m_vertices.empty() ? nullptr : m_vertices.data(); }
  int64_t Triangles() const { return m_triangles; }
  // The handed-out block's byte size (0 for no triangles).
  int64_t BlockBytes() const { return static_cast<int64_t>(m_vertices.size() * sizeof(WKSPointZ)); }

 private:
  bool m_valid = false;
  int64_t m_triangles = 0;
  std::vector<WKSPointZ> m_vertices;  // the triangles, then the zeroed tail of the block
};

}  // namespace KOVA::MultiPatchGeometry
