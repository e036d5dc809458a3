// The joins of chain ends for a graph loaded without planarizing: each free end of a part that
// touches an edge of another part is linked into that edge's node, the edge cut there when the
// touch lies inside it. Crossings are left as they are.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "geometry/graph/SegmentGraph.h"
#include "geometry/segments/SegmentPairs.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

// The pieces an edge of the index was cut into, in the order they were made. The index knows
// only the edges it was built over and keys each by its whole segment's extent, which its pieces
// share: a query that meets an indexed edge meets all of its pieces.
class EdgePieces {
 public:
  void Add(const SegmentEdge* cut, SegmentEdge* piece) {
    const auto found = m_indexedOf.find(cut);
    const SegmentEdge* indexed = found == m_indexedOf.end() ? cut : found->second;
    m_indexedOf.emplace(piece, indexed);
    m_pieces[indexed].push_back({m_made++, piece});
  }
  // The candidates of a query in edge-array order: the indexed edges as the index answered
  // them, then every piece of theirs in the order the pieces were appended.
  void Expand(std::vector<SegmentEdge*>& candidates) {
    if (m_pieces.empty()) return;
    m_scratch.clear();
    for (const SegmentEdge* e : candidates)
      if (const auto found = m_pieces.find(e); found != m_pieces.end())
        m_scratch.insert(m_scratch.end(), found->second.begin(), found->second.end());
    std::sort(m_scratch.begin(), m_scratch.end(),
              [](const Piece& a, const Piece& b) { return a.ordinal < b.ordinal; });
    for (const Piece& p : m_scratch) candidates.push_back(p.edge);
  }

 private:
  struct Piece {
    size_t ordinal;
    SegmentEdge* edge;
  };
  std::unordered_map<const SegmentEdge*, const SegmentEdge*> m_indexedOf;
  std::unordered_map<const SegmentEdge*, std::vector<Piece>> m_pieces;
  std::vector<Piece> m_scratch;
  size_t m_made = 0;
};

bool Near(const WKSPoint& a, const WKSPoint& b, double tolerance) {
  return WKS::Norm(WKS::Sub(a, b), 0) <= tolerance;
}

}  // namespace

void SegmentGraph::WeakPlanarize() {
  GraphScope scope(*this);
  std::vector<GraphRoot>& roots = m_roots;
  // A part's first edge links its start root, its last edge its end root; the single edge of a
  // one-edge part links its start root, the end root standing right after it.
  for (size_t i = roots.size(); i-- > 0;)
    if (roots[i].edge) roots[i].edge->root = &roots[i];
  const double tol = m_tolerance;
  EdgePieces pieces;
  std::vector<SegmentEdge*> candidates;
  candidates.reserve(16);
  for (GraphRoot& r : roots) {
    const bool atFrom = (r.flags & c_RootAtFrom) != 0;
    // A closed part's end is its start: it is joined once.
    if ((r.flags & c_RootClosed) && !atFrom) continue;
    SegmentEdge* end = r.edge;
    if (!end) continue;
    const WKSPoint p = r.start;
    candidates.clear();
    QueryEdges({p.X - tol, p.Y - tol, p.X + tol, p.Y + tol}, candidates);
    pieces.Expand(candidates);
    SegmentEdge* cut = nullptr;
    SegmentEdge* made = nullptr;
    for (SegmentEdge* g : candidates) {
      if (g->labels == static_cast<uint32_t>(r.part)) continue;  // the root's own part
      WKSPoint nearest{};
      const double u = g_SegmentNearestRatio(g->segment->Ref(), p, &nearest);
      if (!Near(nearest, p, tol)) continue;
      const double t = Near(nearest, g->fromPoint, tol) ? g->fromParam
                       : Near(nearest, g->toPoint, tol) ? g->toParam
                                                        : u;
      if (!(g->fromParam <= t && t <= g->toParam)) continue;
      // An end joined already is not joined again at a node it reached through another edge.
      if (end->Has(atFrom ? EdgeFlags::c_VisitedFrom : EdgeFlags::c_VisitedTo) &&
          ((t == g->fromParam && g->Has(EdgeFlags::c_VisitedFrom)) ||
           (t == g->toParam && g->Has(EdgeFlags::c_VisitedTo))))
        continue;
      if ((made = g->Split(atFrom, t, end))) {
        cut = g;
        break;
      }
    }
    if (!made) continue;
    // The piece beyond the cut takes over the end of the part when the cut edge ended it.
    if (GraphRoot* link = cut->root) {
      const bool first = cut->Has(EdgeFlags::c_ChainFirst), last = cut->Has(EdgeFlags::c_ChainLast);
      if (first && last) {
        cut->Clear(EdgeFlags::c_ChainLast);
        made->Set(EdgeFlags::c_ChainLast);
        GraphRoot* partEnd = link + 1;
        made->root = partEnd;
        partEnd->edge = made;
      } else if (last) {
        cut->Clear(EdgeFlags::c_ChainLast);
        cut->root = nullptr;
        made->Set(EdgeFlags::c_ChainLast);
        made->root = link;
        link->edge = made;
      }
    }
    AppendEdge(made);
    pieces.Add(cut, made);
  }
  PublishEdges();
  ClearAllVisitedFlags();
}

}  // namespace KOVA
