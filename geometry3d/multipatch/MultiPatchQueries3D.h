// The multipatch's 3D queries as values: the nearest point of its triangle list to a point,
// by a scan or through a box tree over the triangles.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/core/SpatialIndexMgr.h"
#include "obcore/wks.h"

namespace KOVA::MultiPatchGeometry {

// The nearest point of count triangles (three vertices each) to p and its distance; false
// when there are no triangles or p has a NaN coordinate. Triangles are measured with their
// interiors; one with no area as its edges.
bool NearestOnTriangles(const WKSPointZ* vertices, int64_t count, const WKSPointZ& p, WKSPointZ* nearest,
                        double* distance);

// A bounding-box tree over a triangle list, kept beside the triangle index that holds the list
// (as its attachment): a query measures only the triangles whose boxes can hold a point nearer
// than the best found so far, and answers as the scan does (the first triangle of the list at
// the least distance gives the point).
class TriangleTree : public SpatialIndexAttachment {
 public:
  // Over the triangles, which must outlive the tree. Throws std::bad_alloc.
  TriangleTree(const WKSTriangleZ* triangles, size_t count);
  // As NearestOnTriangles. With `touching`, the search ends at the first triangle at distance
  // 0 (any such triangle's point).
  bool Nearest(const WKSPointZ& p, WKSPointZ* nearest, double* distance, bool touching = false) const;

 private:
  struct Node {
    WKSEnvelopeZ box;
    int32_t first;  // a leaf: its first entry in m_order; an inner node: its left child
    int32_t count;  // a leaf: its triangles; an inner node: 0 (the right child is first + 1)
  };
  void Build(const std::vector<WKSPointZ>& centres);
  const WKSTriangleZ* m_triangles;
  std::vector<int32_t> m_order;
  std::vector<Node> m_nodes;
};

// The tree attached to a triangle index, made on first use from the index's triangle list;
// null when the list cannot be read (its failure in *hr) or there is no memory.
const TriangleTree* TreeOf(SpatialIndexMgr& index, HRESULT* hr);

}  // namespace KOVA::MultiPatchGeometry
