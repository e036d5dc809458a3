#include "geometry/graph/PolylineReshapeOperator.h"

#include <cmath>
#include <vector>

#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/ReshapeWalks.h"

namespace KOVA {

namespace {

using ReshapeWalks::NeighbourHas;
using ReshapeWalks::Pure;
using ReshapeWalks::StepBound;

// One emitted segment with its ends' attributes (empty where it carries none), kept until the
// whole part is known, since its first and last points may still take the polyline's values.
struct Piece {
  SegmentValue value;
  PolyCore::EndAttributes ends[2];
};

constexpr PolyCore::EndAttributes c_NoAttributes{NAN, NAN, 0};

void Emit(std::vector<Piece>& part, const SegmentEdge* e, bool forward, bool attributes) {
  Piece& p = part.emplace_back(Piece{Ends{}, {c_NoAttributes, c_NoAttributes}});
  p.value = attributes ? e->EmitSegment(forward, p.ends) : e->EmitSegment(forward);
}

PolyCore::EndAttributes AttributesAtEnd(const SegmentEdge* e, bool atFrom) {
  return SegmentAttributesAt(*e->segment, atFrom ? e->fromParam : e->toParam);
}

void Write(GraphOutput& out, const std::vector<Piece>& part) {
  out.BeginPart(false);
  for (const Piece& p : part) out.Append(p.value, p.ends);
}

bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }

}  // namespace

bool PolylineReshapeOperator::Extract(GraphOutput& out, bool pathAttributes) {
  auto scope = m_graph.SetActive();
  ResetReshape();
  const uint8_t polyline = PolylineLabel();
  const uint8_t path = PathLabel();
  const bool attributes = m_attributeFlag;

  m_graph.MergeYMonotonicEdges();
  // Loose ends of the path that lead nowhere take no part in the reshape.
  m_graph.UnlinkDanglingChains(path, LabelContainment::EdgeInQuery);
  m_graph.ResolveRoots(false);
  m_graph.CompressEdgeArray(true);
  const auto ofPolyline = [&](const GraphRoot& root) {
    return root.edge && !root.edge->Has(EdgeFlags::c_Deleted) && (root.label & polyline) != 0;
  };
  // Each part's chain runs from its root in the part's direction from here on.
  for (GraphRoot& root : m_graph.Roots())
    if (ofPolyline(root)) m_graph.ReorientChain(root);
  const size_t edges = m_graph.EdgeCount();

  // The first part the path reaches, and where the path walk starts when it starts at the
  // part's first vertex.
  GraphRoot* reached = nullptr;
  SegmentEdge* pathStart = nullptr;
  bool pathForward = true;
  for (GraphRoot& root : m_graph.Roots()) {
    if (!ofPolyline(root)) continue;
    SegmentEdge* e = root.edge;
    SegmentEdge* ccw = e->fromCCW;
    SegmentEdge* cw = e->fromCW;
    SegmentEdge* atStart = ccw != e && Pure(ccw, path) ? ccw : cw != e && Pure(cw, path) ? cw : nullptr;
    if (atStart) {
      reached = &root;
      pathStart = atStart;
      pathForward = atStart->AtFrom(e->fromPoint);
      break;
    }
    SegmentLabelIterator walk(e, polyline, LabelContainment::Shared, true, true, false);
    StepBound bound(edges);
    bool forward = true;
    while (SegmentEdge* g = walk.Next(forward)) {
      bound.Step();
      if (NeighbourHas(g, !forward, path, LabelContainment::Shared)) {
        reached = &root;
        break;
      }
    }
    if (reached) break;
  }
  if (!reached) return false;

  SegmentEdge* root = reached->edge;
  const WKSPoint firstPoint = root->fromPoint;
  const bool prefix = pathStart == nullptr;
  std::vector<Piece> reshaped;
  StepBound bound(edges);
  if (prefix) {
    SegmentEdgeIterator walk(root, true, true, true, edges, false);
    SegmentEdge* last = nullptr;
    bool lastForward = true, forward = true;
    while (SegmentEdge* g = walk.Next(forward)) {
      bound.Step();
      if (!g->HasEdgeLabels(polyline, LabelContainment::QueryInEdge)) break;
      ++m_first;
      g->Set(EdgeFlags::c_Visited);
      Emit(reshaped, g, forward, attributes);
      last = g;
      lastForward = forward;
    }
    if (!last) return false;
    // The path leaves where the prefix ends, or the part is not reshaped after all.
    SegmentNodeIterator around(last, !lastForward, true, false, edges);
    bool atFrom = false;
    while (SegmentEdge* g = around.Next(atFrom)) {
      if (g != last && Pure(g, path)) {
        pathStart = g;
        pathForward = atFrom;
        break;
      }
    }
    if (!pathStart) return false;
  }

  // The path, up to its far junction; the last limit follows the last segment it does not share
  // with the polyline.
  m_last = m_first;
  int32_t run = 0;
  SegmentEdge* lastPath = nullptr;
  bool lastPathForward = true;
  {
    SegmentLabelIterator walk(pathStart, path, LabelContainment::Shared, pathForward, false, false);
    bool forward = true;
    while (SegmentEdge* g = walk.Next(forward)) {
      bound.Step();
      ++run;
      const bool shared = g->HasEdgeLabels(polyline, LabelContainment::Shared);
      if (!shared) {
        m_last += run;
        run = 0;
      }
      g->Set(EdgeFlags::c_Visited);
      Emit(reshaped, g, forward, attributes && (pathAttributes || shared));
      lastPath = g;
      lastPathForward = forward;
    }
  }
  if (attributes && pathAttributes && m_last > m_first) {
    m_junction[0] = JunctionRecord(reshaped[static_cast<size_t>(m_first)].ends[0], m_attributeMask);
    m_junction[1] = JunctionRecord(reshaped[static_cast<size_t>(m_last) - 1].ends[1], m_attributeMask);
  }

  // The part's continuation beyond the path's far end.
  bool suffix = false;
  bool farValues = false;
  PolyCore::EndAttributes far = c_NoAttributes;
  if (lastPath) {
    SegmentNodeIterator around(lastPath, !lastPathForward, true, false, edges);
    SegmentEdge* next = nullptr;
    bool atFrom = false;
    while (SegmentEdge* g = around.Next(atFrom)) {
      if (g == lastPath || !Pure(g, polyline)) continue;
      if (attributes) {
        far = AttributesAtEnd(g, atFrom);
        farValues = true;
      }
      if (atFrom) {
        next = g;
        break;
      }
    }
    if (next) {
      SegmentLabelIterator walk(next, polyline, LabelContainment::Shared, true, true, false);
      bool forward = true;
      while (SegmentEdge* g = walk.Next(forward)) {
        bound.Step();
        // A closed part comes back to its start.
        if (g->Has(EdgeFlags::c_Visited) || Same(g->EndPoint(forward), firstPoint)) break;
        g->Set(EdgeFlags::c_Visited);
        Emit(reshaped, g, forward, attributes);
        suffix = true;
      }
    }
  }
  // Ends of the part that lie on the path take the polyline's values there.
  if (attributes && !reshaped.empty()) {
    if (!prefix) reshaped.front().ends[0] = AttributesAtEnd(root, true);
    if (!suffix && farValues) reshaped.back().ends[1] = far;
  }
  Write(out, reshaped);

  // The other parts: those the path touches go, the others stay as they were. A part is walked
  // along its own records only, so that parts meeting end to end stay apart.
  const uint32_t input = root->segment->input;
  for (GraphRoot& other : m_graph.Roots()) {
    SegmentEdge* e = other.edge;
    if (!e || other.label != polyline || e->Has(EdgeFlags::c_Visited) || e->Has(EdgeFlags::c_Deleted)) continue;
    const auto ofPart = [&](const SegmentEdge* g) {
      return g->segment->input == input && g->segment->part == other.part;
    };
    const WKSPoint start = e->fromPoint;
    std::vector<Piece> part;
    bool touched = e->HasEdgeLabels(path, LabelContainment::Shared);
    SegmentEdge* g = e;
    bool forward = true;
    StepBound partBound(edges);
    while (g) {
      partBound.Step();
      g->Set(EdgeFlags::c_Visited);
      const bool leadAtFrom = !forward;
      if (NeighbourHas(g, leadAtFrom, path, LabelContainment::Shared) ||
          (!Same(g->EndPoint(!leadAtFrom), start) && NeighbourHas(g, !leadAtFrom, path, LabelContainment::Shared)))
        touched = true;
      Emit(part, g, forward, attributes);
      SegmentEdge* next = nullptr;
      bool nextForward = true;
      SegmentNodeIterator around(g, leadAtFrom, true, false, edges);
      bool atFrom = false;
      while (SegmentEdge* h = around.Next(atFrom)) {
        if (h == g || h->Has(EdgeFlags::c_Visited) || h->Has(EdgeFlags::c_Deleted) || !ofPart(h)) continue;
        next = h;
        nextForward = atFrom;
        break;
      }
      g = next;
      forward = nextForward;
    }
    if (!touched) Write(out, part);
  }
  return true;
}

}  // namespace KOVA
