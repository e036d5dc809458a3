#include "geometry/graph/PolylineCutOperator.h"

#include <cmath>
#include <utility>

#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphIterators.h"

namespace KOVA {

namespace {

bool Same(const WKSPoint& a, const WKSPoint& b) noexcept { return a.X == b.X && a.Y == b.Y; }

// The piece built so far goes whole to `out`; a new empty piece follows.
void Hand(GraphOutput& piece, GraphOutput& out) {
  out.Parts().push_back(std::move(piece.Parts().back()));
  piece.Parts().clear();
  piece.BeginPart(false);
}

}  // namespace

PolylineCutOperator::PolylineCutOperator(SegmentGraph& graph) : GraphOperator(graph, 0, 1) {
  auto scope = m_graph.SetActive();
  // Where the polyline runs along the cutter, the stretch is the polyline's: it goes with the
  // piece it belongs to and cuts nothing.
  m_graph.UpdateEdgeLabels(static_cast<uint8_t>(m_firstLabel | m_secondLabel), m_firstLabel, false);
  m_graph.MergeYMonotonicEdges();
  // Chains run from their parts' starts; the cutter's edges so run along the cutter, which the
  // side tests read.
  m_graph.ResolveRoots(true);
  m_graph.RemoveUnresolvedRoots();
}

bool PolylineCutOperator::Extract(bool touchCut, GraphOutput& left, GraphOutput& right) {
  auto scope = m_graph.SetActive();
  const uint8_t awareness = left.Awareness();
  // The parts the cutter never reaches, kept until it is known whether it cuts anything.
  GraphOutput unreached(awareness);
  GraphOutput piece(awareness);
  bool cut = false;
  const size_t limit = m_graph.EdgeCount() + 2;
  for (const GraphRoot& root : m_graph.Roots()) {
    SegmentEdge* start = root.edge;
    // A cutter part, told by its root: an edge where it starts along the polyline is the
    // polyline's now, and walking from there would emit that stretch twice.
    if (!start || (root.label & m_firstLabel) == 0 || start->Has(EdgeFlags::c_Deleted)) continue;
    piece.Parts().clear();
    piece.BeginPart(false);
    int expected = c_NoSide;
    PolyCore::EndAttributes carried[2] = {{NAN, NAN, 0}, {NAN, NAN, 0}};
    SegmentLabelIterator walk(start, m_firstLabel, LabelContainment::Shared,
                              (root.flags & SegmentGraph::c_RootAtFrom) != 0, false, false);
    bool forward = true;
    size_t steps = 0;
    while (SegmentEdge* e = walk.Next(forward)) {
      if (++steps > limit) throw SegmentGraphError("infinite loop");
      if (m_attributeFlag) piece.Append(e->EmitSegment(forward, carried), carried);
      else piece.Append(e->EmitSegment(forward));
      const int side = FindOrientationByCutter(touchCut, e, forward);
      if (side == c_NoSide) continue;
      // The piece goes where the cutter puts it, even against the alternation (cutter parts
      // running opposite ways can do that): it is never dropped, and the alternation goes on
      // from it.
      cut = true;
      Hand(piece, side == c_Left ? left : right);
      expected = side == c_Left ? c_Right : c_Left;
    }
    if (piece.Part(0).Count() == 0) continue;
    Hand(piece, expected == c_Left ? left : expected == c_Right ? right : unreached);
  }
  if (cut)
    for (PolyCore::PartStore& part : unreached.Parts()) left.Parts().push_back(std::move(part));
  return cut;
}

int PolylineCutOperator::FindOrientationByCutter(bool touchCut, const SegmentEdge* edge, bool forward) const {
  return forward ? FindOrientationAtToByCutter(touchCut, edge) : FindOrientationAtFromByCutter(touchCut, edge);
}

int PolylineCutOperator::AtNode(bool touchCut, const SegmentEdge* edge, bool atFrom) const {
  const SegmentEdge* cw = edge->NextEdgeCW(atFrom);
  const SegmentEdge* ccw = edge->NextEdgeCCW(atFrom);
  // The node has at most two edges: the polyline goes on, or ends.
  if (cw == ccw) return c_NoSide;
  const uint8_t own = edge->GetEdgeLabels();
  const bool lineCW = cw->HasEdgeLabels(own, LabelContainment::QueryInEdge);
  const bool lineCCW = ccw->HasEdgeLabels(own, LabelContainment::QueryInEdge);
  const WKSPoint& node = edge->EndPoint(atFrom);
  if (lineCW || lineCCW) {
    if (!touchCut || (lineCW && lineCCW)) return c_NoSide;
    // The polyline turns away along one neighbour; the cutter touches from the other side.
    if (lineCW) return Same(ccw->toPoint, node) ? c_Left : c_Right;
    return Same(cw->toPoint, node) ? c_Right : c_Left;
  }
  // The cutter passes through the node between the two neighbours: left when it arrives along
  // the counter-clockwise one and leaves along the clockwise one.
  if (Same(cw->fromPoint, ccw->toPoint)) return c_Left;
  if (Same(cw->toPoint, ccw->fromPoint)) return c_Right;
  // Both start or both end here: an edge that runs against its segment tells the cutter's way
  // by its segment's direction.
  const auto ends = [](const SegmentEdge* e) {
    return e->fromParam > e->toParam ? std::pair(e->toPoint, e->fromPoint) : std::pair(e->fromPoint, e->toPoint);
  };
  const auto [cwFrom, cwTo] = ends(cw);
  const auto [ccwFrom, ccwTo] = ends(ccw);
  if (Same(cwFrom, ccwTo)) return c_Left;
  if (Same(cwTo, ccwFrom)) return c_Right;
  return c_NoSide;
}

}  // namespace KOVA
