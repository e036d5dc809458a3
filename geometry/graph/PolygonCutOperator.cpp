#include "geometry/graph/PolygonCutOperator.h"

#include <cmath>
#include <utility>
#include <vector>

#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/SegmentFace.h"

namespace KOVA {

namespace {

// What a boundary walk may pass over at one node before the graph counts as broken.
constexpr size_t c_WalkEdgeCount = 999999;

// The face and the faces below it as rings; with attributes, each segment's own.
void Emit(SegmentFace& face, bool skipVisited, bool byLabels, GraphOutput& out, bool attributes) {
  if (attributes) face.EmitPartsWithAttributes(true, skipVisited, byLabels, out, false);
  else face.EmitParts(true, skipVisited, byLabels, out, false);
}

}  // namespace

void PolygonCutOperator::MarkEndsOnCutter(SegmentEdge* crossing) {
  const size_t edges = m_graph.EdgeCount();
  for (const bool atFrom : {true, false}) {
    SegmentNodeIterator around(crossing, atFrom, true, false, edges);
    bool endAtFrom = false;
    while (SegmentEdge* e = around.Next(endAtFrom)) {
      if (e->GetEdgeLabels() == m_firstLabel) continue;
      e->Set(endAtFrom ? EdgeFlags::c_FromOnCutter : EdgeFlags::c_ToOnCutter);
    }
  }
}

bool PolygonCutOperator::Extract(GraphOutput& leftOut, GraphOutput& rightOut) {
  auto scope = m_graph.SetActive();
  m_graph.ResolveRoots(false);

  // The cutter's stretches inside the polygon, each with the way the cutter runs along it.
  std::vector<std::pair<bool, SegmentEdge*>> crossings;
  crossings.reserve(8);
  const size_t limit = m_graph.EdgeCount() + 2;
  for (const GraphRoot& root : m_graph.Roots()) {
    if (!root.edge || (root.label & m_firstLabel) == 0) continue;
    // Unique: the walk ends where the cutter meets itself, so no stretch past a crossing of
    // its own is taken as a cut line.
    SegmentLabelIterator walk(root.edge, m_firstLabel, LabelContainment::Shared,
                              (root.flags & SegmentGraph::c_RootAtFrom) != 0, true, false);
    bool forward = true;
    size_t steps = 0;
    while (SegmentEdge* e = walk.Next(forward)) {
      if (++steps > limit) throw SegmentGraphError("infinite loop");
      if (e->Has(EdgeFlags::c_Deleted)) continue;
      // Outside the polygon, or hanging free inside it: it separates nothing.
      if ((e->GetLeftLabels() == 0 && e->GetRightLabels() == 0) || e->Has(EdgeFlags::c_Dangling)) {
        e->Unlink();
        continue;
      }
      if (e->leftFace == e->rightFace) return false;
      crossings.emplace_back(forward, e);
      if (m_attributeFlag) MarkEndsOnCutter(e);
    }
  }
  if (crossings.empty()) return false;

  // The faces along the cut lines. Face building leaves its side claims on the edges; the
  // claims this walk reads are only those the emission below sets.
  m_graph.CompressEdgeArray(true);
  m_graph.DeleteFaces();
  m_graph.BuildFaces();
  m_graph.MergeYMonotonicEdges();
  m_graph.ClearAllVisitedFlags();

  GraphOutput left(leftOut.Awareness()), right(rightOut.Awareness());
  const bool attributes = m_attributeFlag;
  std::vector<std::pair<SegmentEdge*, bool>> ring;
  // Some stretch of the cutter has the polygon on both sides. One that only runs along the
  // boundary divides nothing: without any, the polygon is not cut, rather than handed out
  // whole as its left side.
  bool inside = false;
  for (auto [forward, e] : crossings) {
    if (e->Has(EdgeFlags::c_Deleted)) continue;
    if (e->GetLeftLabels() == 0 || e->GetRightLabels() == 0) continue;
    inside = true;
    if (e->Has(EdgeFlags::c_LeftClaimed) && e->Has(EdgeFlags::c_RightClaimed)) continue;
    // The sides as the cutter runs. The edge is read the cutter's way rather than turned: a
    // face whose start edge turned would lie on that edge's left, and its rings would come out
    // the wrong way round.
    SegmentFace* const l = forward ? e->leftFace : e->rightFace;
    SegmentFace* const r = forward ? e->rightFace : e->leftFace;
    const uint16_t leftClaim = forward ? EdgeFlags::c_LeftClaimed : EdgeFlags::c_RightClaimed;
    const uint16_t rightClaim = forward ? EdgeFlags::c_RightClaimed : EdgeFlags::c_LeftClaimed;
    if (!l || !r) continue;
    if (r->parent == l || l->parent == r) {
      // The cutter closes round a face inside another: the inner one goes whole to its side,
      // the outer one gets the loop as a hole on its own.
      SegmentFace* const outer = r->parent == l ? l : r;
      SegmentFace* const inner = outer == l ? r : l;
      GraphOutput& innerSide = inner == r ? right : left;
      GraphOutput& outerSide = outer == r ? right : left;
      if (!inner->Visited()) {
        Emit(*inner, false, true, innerSide, attributes);
        inner->SetFacesVisited();
      }
      if (outer->Visited()) continue;
      ring.clear();
      SegmentEdgeIterator walk(e, forward, false, outer == l, c_WalkEdgeCount, false);
      bool along = forward;
      size_t steps = 0;
      while (SegmentEdge* g = walk.Next(along)) {
        if (++steps > limit) throw SegmentGraphError("infinite loop");
        if (SegmentFace* across = g->GetAdjacentFace(outer)) across->SetVisited();
        ring.emplace_back(g, along);
      }
      // Traced with the outer face on the walk's side: reversed, it is the outer face's hole.
      outerSide.BeginPart(true);
      PolyCore::EndAttributes carried[2] = {{NAN, NAN, 0}, {NAN, NAN, 0}};
      for (auto it = ring.rbegin(); it != ring.rend(); ++it) {
        if (attributes) outerSide.Append(it->first->EmitSegment(!it->second, carried), carried);
        else outerSide.Append(it->first->EmitSegment(!it->second));
      }
      SegmentFace* top = outer;
      while (top->parent) top = top->parent;
      Emit(*top, true, true, outerSide, attributes);
      top->SetFacesVisited();
      continue;
    }
    if (!e->Has(leftClaim)) {
      Emit(*l, false, false, left, attributes);
      l->SetFacesVisited();
    }
    l->ColorLeft();
    if (!e->Has(rightClaim)) {
      Emit(*r, false, false, right, attributes);
      r->SetFacesVisited();
    }
    r->ColorRight();
  }

  if (!inside) return false;
  for (size_t i = 0; i < m_graph.FaceCount(); ++i) {
    const SegmentFace* f = m_graph.Face(i);
    if ((f->flags & SegmentFace::c_ColoredLeft) && (f->flags & SegmentFace::c_ColoredRight)) return false;
  }
  // A part of the polygon no cut line reached goes left. It is emitted before what was emitted
  // leaves the graph: a face the walk never reached that shares edges with one it did (a loop of
  // the cutter beyond a crossing of its own) would otherwise lose its start edge, and its area
  // would reach neither side.
  for (size_t i = 0; i < m_graph.FaceCount(); ++i) {
    SegmentFace* f = m_graph.Face(i);
    if (!f->Visited() && !f->parent && f->labels != 0) Emit(*f, true, false, left, attributes);
  }
  for (size_t i = m_graph.EdgeCount(); i-- > 0;) {
    SegmentEdge* e = m_graph.Edge(i);
    if (e->Has(EdgeFlags::c_Visited) && !e->Has(EdgeFlags::c_Deleted)) e->Unlink();
  }
  for (PolyCore::PartStore& part : left.Parts()) leftOut.Parts().push_back(std::move(part));
  for (PolyCore::PartStore& part : right.Parts()) rightOut.Parts().push_back(std::move(part));
  return true;
}

}  // namespace KOVA
