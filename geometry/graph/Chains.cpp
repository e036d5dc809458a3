// The chain operations of the graph: y-monotone pieces rejoined on their parent, free-hanging
// chains marked or removed, and the roots of the loaded parts attached to the edges where the
// parts start.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/SegmentGraph.h"
#include "geometry/segments/SegmentPairs.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }

// A walk of more steps than the graph has edges (and a little room) goes round a broken ring.
class StepBound {
 public:
  explicit StepBound(size_t edgeCount) : m_limit(edgeCount + 2) {}
  void Step() {
    if (++m_steps > m_limit) throw SegmentGraphError("infinite loop");
  }

 private:
  size_t m_steps = 0;
  size_t m_limit;
};

// A segment that ends where it starts (a full circle or ellipse, a closed Bezier curve).
bool IsClosed(const GraphSegment& s) { return Same(s.ends.from, s.ends.to); }

// The angle of the tangent at an edge end, pointing into the edge: at the record's end the
// tangent is taken backwards.
double TangentAngleInto(const SegmentEdge& e, bool atFrom) {
  const double t = atFrom ? e.fromParam : e.toParam;
  WKSPoint from{}, to{};
  g_SegmentTangent(e.segment->Ref(), t, t == 1.0 ? -1.0 : 1.0, from, to);
  return std::atan2(to.Y - from.Y, to.X - from.X);
}

// Angles a and b within 1e-05 of each other. The difference is taken round the circle: a
// direction along -x may come out as pi on one side and just above -pi on the other.
bool SameAngle(double a, double b) {
  double d = std::fabs(a - b);
  if (d > std::numbers::pi) d = 2 * std::numbers::pi - d;
  return d <= 1e-05;
}

// After the roots moved (sorted, or some dropped), the edges' root links follow their records;
// a link to a dropped record is cleared. moved[i] is the new place of old record i, or -1.
void FollowRoots(SegmentGraph& graph, const GraphRoot* oldBase, size_t oldCount, const std::vector<ptrdiff_t>& moved) {
  GraphRoot* base = graph.Roots().data();
  for (size_t i = 0; i < graph.EdgeCount(); ++i) {
    SegmentEdge* e = graph.Edge(i);
    if (!e->root) continue;
    const ptrdiff_t old = e->root - oldBase;
    if (old < 0 || static_cast<size_t>(old) >= oldCount) continue;
    const ptrdiff_t now = moved[static_cast<size_t>(old)];
    e->root = now < 0 ? nullptr : base + now;
  }
}

}  // namespace

bool SegmentGraph::s_EdgeFromCompare(const SegmentEdge* a, const SegmentEdge* b) noexcept {
  if (a->fromPoint.X != b->fromPoint.X) return a->fromPoint.X < b->fromPoint.X;
  return a->fromPoint.Y < b->fromPoint.Y;
}

bool SegmentGraph::s_RootCompare(const GraphRoot& a, const GraphRoot& b) noexcept {
  if (a.label != b.label) return a.label < b.label;
  return a.part < b.part;
}

// ---- y-monotone pieces ----

void SegmentGraph::ReparameterizeChain(SegmentEdge* e, const GraphSegment* parent, bool forward) {
  if (!e || !parent || e->segment == parent) return;
  const GraphSegment* piece = e->segment;
  const SegmentRef whole = parent->Ref();
  const bool closed = IsClosed(*parent);
  SegmentEdge* const first = e;
  StepBound bound(m_edgeCount);
  while (e) {
    bound.Step();
    double tf = g_SegmentNearestRatio(whole, e->fromPoint);
    double tt = g_SegmentNearestRatio(whole, e->toPoint);
    // An end at the closure point of a closed parent is 0 or 1 by the side the edge lies on,
    // which its midpoint tells. The nearest-point query may answer either for that point.
    const bool fromAtClosure = tf == 0.0 || tf == 1.0, toAtClosure = tt == 0.0 || tt == 1.0;
    if (closed && (fromAtClosure || toAtClosure)) {
      if (fromAtClosure && toAtClosure) {
        // The edge covers the whole parent: its own direction decides.
        tf = e->fromParam <= e->toParam ? 0.0 : 1.0;
        tt = 1.0 - tf;
      } else {
        const double m =
            g_SegmentNearestRatio(whole, SegmentPointAt(*e->segment, (e->fromParam + e->toParam) / 2));
        if (fromAtClosure)
          tf = m > tt ? 1.0 : 0.0;
        else
          tt = tf < m ? 1.0 : 0.0;
      }
    }
    SegmentEdge* next = e->NextEdgeWithGeometry(first, piece, forward);
    const bool nextForward = next && Same(next->fromPoint, forward ? e->toPoint : e->fromPoint);
    e->fromParam = tf;
    e->toParam = tt;
    // The graph holds no references on its records, so nothing is released here.
    e->segment = parent;
    if (next == first) break;
    e = next;
    forward = nextForward;
  }
}

void SegmentGraph::MergeYMonotonicEdges() {
  if (!m_split) return;
  bool joined = false;
  const size_t count = m_edgeCount;
  // After a join, an edge whose two ends came together is a loop; alone, it is a free ring of one
  // closed segment, which runs along its record from the record's start.
  const auto loopCheck = [](SegmentEdge* e) {
    if (!Same(e->fromPoint, e->toPoint)) return;
    if (e->IsLinked(true) || e->IsLinked(false) || !IsClosed(*e->segment)) {
      e->Set(EdgeFlags::c_Loop);
      return;
    }
    // Turning the edge, not its record, keeps its side labels and faces on the right sides.
    if (e->toParam < e->fromParam) e->ReverseOrientation();
    const WKSPoint q = e->segment->ends.from;
    e->Set(EdgeFlags::c_Loop);
    e->fromParam = 0.0;
    e->toParam = 1.0;
    e->fromPoint = e->toPoint = q;
  };
  for (size_t i = 0; i < count; ++i) {
    SegmentEdge* e = m_edges[i];
    if (e->Has(EdgeFlags::c_Visited) || e->Has(EdgeFlags::c_Deleted) || !e->parent) continue;
    const GraphSegment* parent = e->parent;
    bool joinFrom = true, joinTo = true;
    if (e->Has(EdgeFlags::c_ParentClosed)) {
      // A closed parent is never joined across its own start. The node there is the start
      // within the tolerance (the sweep computes it), not always to the last bit.
      const WKSPoint q = parent->ends.from;
      if (WKS::Distance(e->fromPoint, q) <= m_tolerance) joinFrom = false;
      if (WKS::Distance(e->toPoint, q) <= m_tolerance) joinTo = false;
    }
    if (joinFrom) {
      SegmentEdge* n = e->fromCCW;
      if (n != e && n == e->fromCW && n->parent == parent && !n->Has(EdgeFlags::c_Deleted)) {
        const bool nStarts = Same(n->fromPoint, e->fromPoint);
        ReparameterizeChain(e, parent, true);
        ReparameterizeChain(n, parent, nStarts);
        n->Collapse();
        e->fromPoint = nStarts ? n->toPoint : n->fromPoint;
        e->fromParam = nStarts ? n->toParam : n->fromParam;
        joined = true;
        loopCheck(e);
      }
    }
    if (joinTo && !e->Has(EdgeFlags::c_Loop)) {
      SegmentEdge* n = e->toCW;
      if (n != e && n == e->toCCW && n->parent == parent && !n->Has(EdgeFlags::c_Deleted)) {
        const bool nEnds = Same(n->toPoint, e->toPoint);
        ReparameterizeChain(e, parent, false);
        ReparameterizeChain(n, parent, !nEnds);
        n->Collapse();
        e->toPoint = nEnds ? n->fromPoint : n->toPoint;
        e->toParam = nEnds ? n->fromParam : n->toParam;
        joined = true;
        loopCheck(e);
      }
    }
  }
  if (joined) CompressEdgeArray(true);
}

// ---- dangling chains ----

void SegmentGraph::MarkDanglingChains() {
  std::vector<SegmentEdge*> chain;
  for (size_t i = 0; i < m_edgeCount; ++i) {
    SegmentEdge* e = m_edges[i];
    if (e->IsAreaEdge() || e->Has(EdgeFlags::c_Dangling)) continue;
    const bool fromFree = !e->IsLinked(true);
    if (!fromFree && e->IsLinked(false)) continue;
    SegmentEdgeIterator walk(e, fromFree, true, true, m_edgeCount, false);
    StepBound bound(m_edgeCount);
    bool forward = false;
    while (SegmentEdge* g = walk.Next(forward)) {
      bound.Step();
      if (g->Has(EdgeFlags::c_Dangling)) continue;
      g->Set(EdgeFlags::c_Dangling);
      chain.push_back(g);
    }
  }
  if (chain.empty()) return;
  // Only the edges marked now move: chains marked by an earlier call keep their places.
  std::vector<const SegmentEdge*> moving(chain.begin(), chain.end());
  std::sort(moving.begin(), moving.end());
  std::stable_sort(chain.begin(), chain.end(), s_EdgeFromCompare);
  std::vector<SegmentEdge*> merged;
  merged.reserve(m_edgeCount);
  size_t next = 0;
  for (size_t i = 0; i < m_edgeCount; ++i) {
    SegmentEdge* e = m_edges[i];
    if (std::binary_search(moving.begin(), moving.end(), e)) continue;
    while (next < chain.size() && !s_EdgeFromCompare(e, chain[next])) merged.push_back(chain[next++]);
    merged.push_back(e);
  }
  while (next < chain.size()) merged.push_back(chain[next++]);
  std::copy(merged.begin(), merged.end(), m_edges.begin());
}

bool SegmentGraph::UnlinkDanglingChains(uint8_t label, LabelContainment mode) {
  bool removed = false;
  for (size_t i = 0; i < m_edgeCount; ++i) {
    SegmentEdge* e = m_edges[i];
    if (e->Has(EdgeFlags::c_Deleted) || e->Has(EdgeFlags::c_Loop) || !e->HasEdgeLabels(label, mode)) continue;
    const bool fromFree = !e->IsLinked(true);
    if (!fromFree && e->IsLinked(false)) continue;
    SegmentEdgeIterator walk(e, fromFree, true, true, m_edgeCount, false);
    StepBound bound(m_edgeCount);
    SegmentEdge* last = nullptr;
    bool forward = false;
    while (SegmentEdge* g = walk.Next(forward)) {
      bound.Step();
      if (!g->HasEdgeLabels(label, mode)) break;
      g->Set(EdgeFlags::c_Deleted);
      last = g;
    }
    if (last) {
      // The run's last edge holds it to the node it hangs from.
      last->Unlink();
      removed = true;
    }
  }
  return removed;
}

// ---- roots ----

void SegmentGraph::ResolveRoots(bool reorient) {
  if (m_edgeCount == 0) {
    for (size_t i = 0; i < m_edges.size(); ++i) m_edges[i]->root = nullptr;
    std::vector<GraphRoot>().swap(m_roots);
    return;
  }
  {
    std::vector<size_t> order(m_roots.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return s_RootCompare(m_roots[a], m_roots[b]); });
    std::vector<GraphRoot> sorted;
    sorted.reserve(m_roots.size());
    std::vector<ptrdiff_t> moved(m_roots.size());
    for (size_t i = 0; i < order.size(); ++i) {
      sorted.push_back(m_roots[order[i]]);
      moved[order[i]] = static_cast<ptrdiff_t>(i);
    }
    const GraphRoot* oldBase = m_roots.data();
    const size_t oldCount = m_roots.size();
    // Same size and capacity: the records stay where they are, only their order changes.
    std::copy(sorted.begin(), sorted.end(), m_roots.begin());
    FollowRoots(*this, oldBase, oldCount, moved);
  }
  const double tol = m_tolerance;
  const double r = 10 * tol;
  if (m_roots.size() > 1 && m_edgeCount > 20) BuildIndex();
  std::vector<SegmentEdge*> candidates;
  for (GraphRoot& root : m_roots) {
    if (root.edge) continue;
    const WKSPoint& p = root.start;
    candidates.clear();
    if (m_index) {
      const WKSEnvelope box{p.X - r / 2, p.Y - r / 2, p.X + r / 2, p.Y + r / 2};
      QueryEdges(box, candidates);
    } else {
      candidates.assign(m_edges.begin(), m_edges.begin() + static_cast<ptrdiff_t>(m_edgeCount));
    }
    for (SegmentEdge* g : candidates) {
      if (g->Has(EdgeFlags::c_Deleted) || !g->HasEdgeLabels(static_cast<uint8_t>(root.label), LabelContainment::Shared))
        continue;
      const bool fromNear = WKS::Distance(g->fromPoint, p) <= tol;
      const bool toNear = WKS::Distance(g->toPoint, p) <= tol;
      // At a node shared with other edges, the edge whose tangent leaves in the part's direction.
      const auto leaves = [&](bool atFrom) {
        const double t = atFrom ? g->fromParam : g->toParam;
        return g->IsEndPoint(atFrom) ||
               ((t == 0.0 || t == 1.0) && SameAngle(TangentAngleInto(*g, atFrom), root.startAngle));
      };
      if (!fromNear && toNear && leaves(false)) {
        root.edge = g;
        root.flags = static_cast<uint8_t>(root.flags & ~c_RootAtFrom);
        break;
      }
      if (fromNear && leaves(true)) {
        root.edge = g;
        root.flags = static_cast<uint8_t>(root.flags | c_RootAtFrom);
        break;
      }
    }
  }
  if (!reorient) return;
  for (GraphRoot& root : m_roots)
    if (root.edge) ReorientChain(root);
}

void SegmentGraph::ReorientChain(GraphRoot& root) {
  if (!root.edge) return;
  if (!(root.flags & c_RootAtFrom)) {
    root.edge->ReverseOrientation();
    root.flags = static_cast<uint8_t>(root.flags | c_RootAtFrom);
  }
  SegmentLabelIterator walk(root.edge, static_cast<uint16_t>(root.label), LabelContainment::Shared, true, true,
                            false);
  StepBound bound(m_edgeCount);
  bool forward = false;
  // The iterator has moved on when it answers an edge, so turning that edge cannot mislead it.
  while (SegmentEdge* e = walk.Next(forward)) {
    bound.Step();
    if (!forward) e->ReverseOrientation();
  }
}

void SegmentGraph::RemoveUnresolvedRoots() {
  const GraphRoot* oldBase = m_roots.data();
  const size_t oldCount = m_roots.size();
  std::vector<ptrdiff_t> moved(oldCount, -1);
  size_t kept = 0;
  for (size_t i = 0; i < oldCount; ++i) {
    if (!m_roots[i].edge) continue;
    moved[i] = static_cast<ptrdiff_t>(kept);
    m_roots[kept++] = m_roots[i];
  }
  if (kept == oldCount) return;
  m_roots.resize(kept);
  FollowRoots(*this, oldBase, oldCount, moved);
  if (m_roots.capacity() - kept > 23) {
    std::vector<GraphRoot> tight(m_roots.begin(), m_roots.end());
    const GraphRoot* before = m_roots.data();
    m_roots.swap(tight);
    std::vector<ptrdiff_t> same(kept);
    for (size_t i = 0; i < kept; ++i) same[i] = static_cast<ptrdiff_t>(i);
    FollowRoots(*this, before, kept, same);
  }
}

}  // namespace KOVA
