/*
 * Splits the faces of a planarized graph into two outputs by the side of the path they lie on.
 * Path edges are first collected with their walking direction, then ring stretches that no longer
 * bound the result are unlinked and the faces rebuilt. The collected directions colour the new
 * faces, and each face is emitted as one ring. Colouring must follow the rebuild, because the
 * flags sit on the face objects.
 */
#include "geometry/graph/RingReshapeExOperator.h"

#include <cfenv>
#include <utility>
#include <vector>

#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/ReshapeWalks.h"
#include "geometry/graph/SegmentFace.h"
#include "vexa/results.h"

namespace KOVA {

using ReshapeWalks::NeighbourHas;
using ReshapeWalks::Pure;
using ReshapeWalks::StepBound;

HRESULT RingReshapeExOperator::Extract(GraphOutput& left, GraphOutput& right) noexcept {
  try {
    return Divide(left, right);
  } catch (...) {
    left.Parts().clear();
    right.Parts().clear();
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetenv(FE_DFL_ENV);
    return E_FAIL;
  }
}

HRESULT RingReshapeExOperator::Divide(GraphOutput& left, GraphOutput& right) {
  auto scope = m_graph.SetActive();
  const uint8_t path = PathLabel();
  const uint8_t ring = RingLabel();
  m_graph.ResolveRoots(false);
  const size_t edges = m_graph.EdgeCount();

  // The path's edges with the direction it runs along them; loose ends go.
  std::vector<std::pair<bool, SegmentEdge*>> crossings;
  crossings.reserve(8);
  bool meets = false;
  for (const GraphRoot& root : m_graph.Roots()) {
    if (!root.edge || !(root.label & path)) continue;
    SegmentLabelIterator walk(root.edge, path, LabelContainment::Shared, (root.flags & SegmentGraph::c_RootAtFrom) != 0,
                              true, false);
    // Each root gets its own bound: with 10 edges the 23rd step throws, which Extract turns into
    // E_FAIL.
    StepBound bound(edges);
    bool forward = true;
    while (SegmentEdge* e = walk.Next(forward)) {
      bound.Step();
      if (e->Has(EdgeFlags::c_Deleted)) continue;
      if (e->Has(EdgeFlags::c_Dangling)) {
        e->Unlink();
        continue;
      }
      if (e->leftFace == e->rightFace) return VX_E_NOT_KNOWN_SIMPLE;
      // Sharing a node with a ring edge at either end is enough; a closed path lying wholly inside
      // the ring leaves this false.
      if (NeighbourHas(e, true, ring, LabelContainment::Shared) ||
          NeighbourHas(e, false, ring, LabelContainment::Shared))
        meets = true;
      crossings.emplace_back(forward, e);
    }
  }
  if (!meets || crossings.empty()) return S_OK;

  // A stretch of the old ring between its inside and a region the path encloses outside it
  // goes: that region joins the ring.
  for (size_t i = 0; i < edges; ++i) {
    // Ring edges with no face on one side are skipped, so they stay as outer boundary.
    SegmentEdge* e = m_graph.Edge(i);
    if (e->Has(EdgeFlags::c_Deleted) || !Pure(e, ring) || !e->leftFace || !e->rightFace) continue;
    if (e->leftFace->labels != e->rightFace->labels) e->Unlink();
  }
  m_graph.UnlinkDanglingChains(0xFF, LabelContainment::Shared);
  // The crossings still hold edge pointers here and are read again below, so the edge objects must
  // outlive the compression.
  m_graph.CompressEdgeArray(true);
  m_graph.DeleteFaces();
  m_graph.BuildFaces();

  // Each face takes the side of the path it lies on; a face on both sides has no side.
  for (const auto& [along, e] : crossings) {
    if (e->Has(EdgeFlags::c_Deleted)) continue;
    // When the walk ran against the edge's own direction, the edge's right face is on the path's
    // left.
    SegmentFace* onLeft = along ? e->leftFace : e->rightFace;
    SegmentFace* onRight = along ? e->rightFace : e->leftFace;
    if (onLeft) {
      if (onLeft->flags & SegmentFace::c_ColoredRight) return VX_E_NOT_KNOWN_SIMPLE;
      onLeft->flags |= SegmentFace::c_ColoredLeft;
    }
    if (onRight) {
      if (onRight->flags & SegmentFace::c_ColoredLeft) return VX_E_NOT_KNOWN_SIMPLE;
      onRight->flags |= SegmentFace::c_ColoredRight;
    }
  }

  m_graph.MergeYMonotonicEdges();
  const bool attributes = m_attributeMask != 0;
  for (size_t i = 0; i < m_graph.FaceCount(); ++i) {
    SegmentFace* f = m_graph.Face(i);
    if (!f->startEdge) continue;
    // A face that no path edge borders has no colour and goes to the right output.
    GraphOutput& out = (f->flags & SegmentFace::c_ColoredLeft) ? left : right;
    out.BeginPart(true);
    f->EmitRing(out, true, false, attributes);
  }
  return S_OK;
}

}  // namespace KOVA
