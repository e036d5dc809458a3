// The planarizing sweep: the start and end events of the loaded pieces in x order, each new
// piece compared with the active pieces that share a horizontal slab with it; then the nodes
// found meanwhile and the edges finished whole, in x order; then the open ends of a linear
// graph and the faces of an area graph.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/NodeEdges.h"
#include "geometry/graph/SegmentGraph.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

constexpr int16_t c_Slabs = 40;
// Pieces of a graph below which the slabs stay of equal height however the pieces fill them.
constexpr size_t c_CrowdedSlabPieces = 2048;
// Slabs laid out by the pieces: lower ends a slab, the most slabs, and the sweep-status entries
// a piece may have on average.
constexpr size_t c_LowsPerSlab = 128;
constexpr size_t c_MostSlabs = 2048;
constexpr size_t c_EntriesPerPiece = 16;
constexpr uint8_t c_Visited = 1u << 0;
constexpr uint8_t c_HasIntersections = 1u << 1;
constexpr uint8_t c_Stale = 1u << 4;
constexpr uint8_t c_EndChanged = 1u << 5;

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

// A piece the sweep can order and cut: finite ends and a finite extent.
bool FinitePiece(const GraphSegment& s) {
  if (!Finite(s.ends.from) || !Finite(s.ends.to)) return false;
  const WKSEnvelope e = SegmentExtent(s);
  return std::isfinite(e.XMin) && std::isfinite(e.XMax) && std::isfinite(e.YMin) && std::isfinite(e.YMax);
}

WKSEnvelope Widened(const GraphSegment& s, double tol) {
  WKSEnvelope e = SegmentExtent(s);
  e.XMin -= tol;
  e.YMin -= tol;
  e.XMax += tol;
  e.YMax += tol;
  return e;
}

bool Disjoint(const WKSEnvelope& a, const WKSEnvelope& b) {
  return a.XMax < b.XMin || b.XMax < a.XMin || a.YMax < b.YMin || b.YMax < a.YMin;
}

// The slab of a height: computed and held in range in double before the conversion, so that a
// height far outside the envelope (or NaN) cannot overflow it; one slab when they have no height.
int16_t SlabOf(double y, double base, double height, int16_t count) {
  if (count <= 1 || !(height > 0)) return 0;
  const double slab = (y - base) / height;
  if (!(slab > 0)) return 0;
  if (slab >= count) return count;
  return static_cast<int16_t>(slab);
}

bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }

// The end of edge e at the node at point p.
NodeEdges::End EndAt(SegmentEdge* e, const WKSPoint& p) { return {e, e->AtFrom(p)}; }

// Takes q's end at the node out of the ring there and puts it back directly clockwise (cw) or
// counter-clockwise of p's end.
void MoveBeside(SegmentEdge* q, SegmentEdge* p, const WKSPoint& node, bool cw) {
  const NodeEdges::End Q = EndAt(q, node);
  SegmentEdge* before = q->NextEdgeCCW(Q.atFrom);
  SegmentEdge* after = q->NextEdgeCW(Q.atFrom);
  NodeEdges::Link(EndAt(before, node), EndAt(after, node));
  const NodeEdges::End P = EndAt(p, node);
  if (cw) {
    const NodeEdges::End A = EndAt(p->NextEdgeCW(P.atFrom), node);
    NodeEdges::Link(P, Q);
    NodeEdges::Link(Q, A);
  } else {
    const NodeEdges::End B = EndAt(p->NextEdgeCCW(P.atFrom), node);
    NodeEdges::Link(B, Q);
    NodeEdges::Link(Q, P);
  }
}

bool StraightEdge(const SegmentEdge* e) {
  return e->segment->kind == SegKind::Line && !e->Has(EdgeFlags::c_Deleted) && !e->Has(EdgeFlags::c_Loop) &&
         e->Has(EdgeFlags::c_ToEndSet) && !Same(e->fromPoint, e->toPoint);
}

// The straight edge next to p's end at node x, clockwise (cw) or not, that runs to p's other end
// node y too; null when there is none.
SegmentEdge* AlongsideAt(SegmentEdge* p, bool atFrom, bool cw, const WKSPoint& y) {
  SegmentEdge* q = cw ? p->NextEdgeCW(atFrom) : p->NextEdgeCCW(atFrom);
  if (q == p || !StraightEdge(q)) return nullptr;
  const WKSPoint& x = p->EndPoint(atFrom);
  if (!(q->AtFrom(x) ? Same(q->toPoint, y) : Same(q->toPoint, x) && Same(q->fromPoint, y))) return nullptr;
  return q;
}

// Whether the piece of edge e ends (or starts) at e's end there (atFrom), and the node's merge
// moved that end off the piece's own end point.
bool PieceEndMoved(const SegmentEdge* e, bool atFrom) {
  const double t = atFrom ? e->fromParam : e->toParam;
  if (t <= 0.0) return !Same(e->EndPoint(atFrom), e->segment->ends.from);
  if (t >= 1.0) return !Same(e->EndPoint(atFrom), e->segment->ends.to);
  return false;
}

// Whether the piece of edge e ends (or starts) at the node at point p.
bool PieceEndsAt(const SegmentEdge* e, const WKSPoint& p) {
  const double t = e->AtFrom(p) ? e->fromParam : e->toParam;
  return t <= 0.0 || t >= 1.0;
}

// Line edges between the same two nodes coincide: each runs straight between the node points.
// Two lines that cross at a small angle and run on within the tolerance of each other give such
// a pair where a merge of nodes takes in both their ends, though these lie farther apart than
// the tolerance. The node where they cross rings them by their directions, as crossing lines;
// the node of their ends by the directions of their own segments there, which still run as they
// did before the crossing, and may put other edges leaving the node between them. The rings
// then disagree on the pair's sides (a face between them would cross itself), and the faces
// come out with inconsistent labels. At the node of their ends the second is put next to the
// first, on the side the crossing gives it, as the lines have changed sides there. A pair that
// the crossing node does not hold side by side, or whose other node one of them passes through
// (its edge beyond gives it its side there), is left as it is. Two distinct lines that both end
// exactly at a node meet nowhere else, so one of the two ends was moved there: only such ends
// are looked at.
void KeepSidesOfCoincidentLineEdges(const std::vector<SegmentEdge*>& edges) {
  for (SegmentEdge* p : edges) {
    if (!StraightEdge(p)) continue;
    for (const bool atY : {true, false}) {
      if (!PieceEndMoved(p, atY)) continue;
      const WKSPoint y = p->EndPoint(atY), x = p->EndPoint(!atY);
      // The pair's order where they cross.
      SegmentEdge* cw = AlongsideAt(p, !atY, true, y);
      SegmentEdge* ccw = AlongsideAt(p, !atY, false, y);
      if (cw && ccw) continue;  // the two alone there, or a third along the same two nodes
      SegmentEdge* q = cw ? cw : ccw;
      if (!q || !PieceEndsAt(q, y)) continue;
      // Around a face between them, q follows p clockwise at one node and counter-clockwise at
      // the other.
      const bool wantCW = !cw;
      const NodeEdges::End py = EndAt(p, y);
      if ((wantCW ? p->NextEdgeCW(py.atFrom) : p->NextEdgeCCW(py.atFrom)) == q) continue;
      // The node nearer their own lines' crossing keeps its ring.
      const Ends &a = p->segment->ends, &b = q->segment->ends;
      const WKSPoint da = WKS::Sub(a.to, a.from), db = WKS::Sub(b.to, b.from);
      const double det = WKS::Cross(da, db);
      if (det == 0.0) continue;
      const double r = WKS::Cross(WKS::Sub(b.from, a.from), db) / det;
      const WKSPoint crossing = WKS::Add(a.from, WKSPoint{da.X * r, da.Y * r});
      if (!(WKS::Norm(WKS::Sub(crossing, y), 0) > WKS::Norm(WKS::Sub(crossing, x), 0))) continue;
      MoveBeside(q, p, y, wantCW);
      break;
    }
  }
}

// Pieces that meet at a point exactly meet at a node there. The event queue takes events less
// than the tolerance apart in x by y, which is not transitive: where runs of such events span
// more than the tolerance (steep short pieces at turning points standing at one x far apart in
// y), it may hand over a piece's end before the start of the piece that goes on from there, and
// the two are never compared. Their edges then end there alone, each its own free end. Two such
// ends are the node of two the sweep would have made, whose ring has one order only: they are
// linked so. More ends at one point would need their radial order: the sweep gives up there
// rather than answer a graph with its vertex cut.
void JoinLostNodes(const std::vector<SegmentEdge*>& edges, size_t count) {
  std::vector<NodeEdges::End> free;
  for (size_t i = 0; i < count; ++i) {
    SegmentEdge* e = edges[i];
    if (e->Has(EdgeFlags::c_Deleted)) continue;
    for (const bool atFrom : {true, false})
      if (!e->IsLinked(atFrom)) free.push_back({e, atFrom});
  }
  if (free.size() < 2) return;
  const auto at = [](const NodeEdges::End& x) { return x.edge->EndPoint(x.atFrom); };
  std::sort(free.begin(), free.end(), [&](const NodeEdges::End& a, const NodeEdges::End& b) {
    const WKSPoint p = at(a), q = at(b);
    return p.X < q.X || (p.X == q.X && p.Y < q.Y);
  });
  for (size_t i = 0; i < free.size();) {
    size_t j = i + 1;
    while (j < free.size() && Same(at(free[j]), at(free[i]))) ++j;
    if (j - i == 2 && free[i].edge->segment != free[i + 1].edge->segment) {
      NodeEdges::LinkRing(&free[i], 2);
      NodeEdges::MarkParentClosed(free[i].edge);
      NodeEdges::MarkParentClosed(free[i + 1].edge);
    } else if (j - i > 2) {
      throw DynamicSnapError(at(free[i]));
    }
    i = j;
  }
}

}  // namespace

int16_t SegmentGraph::SlabAt(double y) const noexcept {
  if (m_slabStarts.empty()) return SlabOf(y, m_slabBase, m_slabHeight, m_slabCount);
  return static_cast<int16_t>(std::upper_bound(m_slabStarts.begin(), m_slabStarts.end(), y) - m_slabStarts.begin());
}

void SegmentGraph::LayOutSlabs() {
  const double tol = m_tolerance;
  m_slabStarts.clear();
  // Without a height (a horizontal graph and no tolerance, or no usable envelope) there is one
  // slab, which every piece shares.
  m_slabCount = c_Slabs;
  m_slabBase = m_envelope.YMin - tol;
  m_slabHeight = (m_envelope.YMax + tol - m_slabBase) / c_Slabs;
  if (!m_envelopeValid || !(m_slabHeight > 0) || !std::isfinite(m_slabHeight) || !std::isfinite(m_slabBase)) {
    m_slabCount = 1;
    m_slabHeight = 0;
    if (!std::isfinite(m_slabBase)) m_slabBase = 0;
    return;
  }
  // Every start event walks the entries of its slabs, so a slab that holds most pieces makes
  // the sweep quadratic in them. Small graphs keep the equal slabs whatever they hold.
  const size_t n = m_events->Count();
  if (n < c_CrowdedSlabPieces) return;
  std::vector<WKSEnvelope> boxes;
  boxes.reserve(n);
  std::vector<size_t> held(static_cast<size_t>(c_Slabs) + 1, 0);
  size_t most = 0;
  SkipListIterator<QueueEvent> walk(*m_events);
  for (QueueEvent* q = walk.First(); q; q = walk.Next()) {
    if (q->kind != 1) continue;
    boxes.push_back(Widened(*static_cast<FromEvent*>(q)->segment, tol));
    most = std::max(most, ++held[static_cast<size_t>(SlabAt(boxes.back().YMin))]);
  }
  if (most <= boxes.size() / 4) return;
  // Slabs holding about c_LowsPerSlab lower ends each, fewer where pieces spanning many of
  // them would need too many entries; slabs that would start at one height are one slab.
  std::vector<double> lows(boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) lows[i] = boxes[i].YMin;
  std::sort(lows.begin(), lows.end());
  for (size_t count = std::clamp<size_t>(lows.size() / c_LowsPerSlab, c_Slabs, c_MostSlabs);; count /= 2) {
    m_slabStarts.clear();
    for (size_t k = 1; k < count; ++k) {
      const double start = lows[lows.size() * k / count];
      if (m_slabStarts.empty() || start > m_slabStarts.back()) m_slabStarts.push_back(start);
    }
    m_slabCount = static_cast<int16_t>(m_slabStarts.size() + 1);
    if (count <= static_cast<size_t>(c_Slabs)) return;
    size_t entries = 0;
    for (const WKSEnvelope& b : boxes) entries += static_cast<size_t>(SlabAt(b.YMax) - SlabAt(b.YMin)) + 1;
    if (entries <= c_EntriesPerPiece * boxes.size()) return;
  }
}

void SegmentGraph::PlaceInSlabs(SweepSegment* s) const {
  const WKSEnvelope B = Widened(*s->segment, m_tolerance);
  s->slabLow = SlabAt(B.YMin);
  s->slabHigh = SlabAt(B.YMax);
}

void SegmentGraph::Planarize() {
  auto scope = SetActive();
  m_halted = false;
  if (!m_events || !m_intersections || !m_status) throw SegmentGraphError("the graph is not preflighted");
  const double tol = m_tolerance;
  if (!(tol >= 0) || !std::isfinite(tol)) throw SegmentGraphError("no tolerance");

  // A piece with a coordinate that is not finite can be neither ordered nor cut: refused before
  // anything changes.
  {
    SkipListIterator<QueueEvent> walk(*m_events);
    for (QueueEvent* q = walk.First(); q; q = walk.Next())
      if (q->kind == 1 && !FinitePiece(*static_cast<FromEvent*>(q)->segment))
        throw SegmentGraphError("a coordinate is not finite");
  }

  // Slabs of the envelope grown by the tolerance.
  LayOutSlabs();

  // Start and end phase. Breaking overlaps queues new pieces; a sweep that takes more than ten
  // events per start event is snapping without end and gives up.
  const size_t limit = 10 * m_events->Count();
  {
    // The nodes found are indexed by place while they are found.
    NodeIndex nodes(NodePlaceOrder{tol}, std::clamp<size_t>(m_events->Count() / 2, 64, c_PoolStep));
    const NodeIndexScope indexed(*this, nodes);
    size_t taken = 0;
    while (QueueEvent* q = m_events->First()) {
      if (++taken == limit + 2) throw DynamicSnapError(q->point);
      m_events->RemoveCurrent();
      if (q->kind == 1) OnFromEvent(static_cast<FromEvent*>(q));
      else if (q->kind == 2) OnToEvent(static_cast<ToEvent*>(q));
      if (m_halted) return;
    }
  }

  // Intersection phase.
  while (QueueEvent* q = m_intersections->First()) {
    m_intersections->RemoveCurrent();
    switch (q->kind) {
      case 4: EmitIncidentEdges(static_cast<SimpleIntersectionEvent*>(q)); break;
      case 8: EmitIncidentEdges(static_cast<ComplexIntersectionEvent*>(q)); break;
      case 16: {
        auto* finished = static_cast<FinishedEdgeEvent*>(q);
        AppendEdge(finished->edge);
        m_arena.Recycle(finished, sizeof(FinishedEdgeEvent));
        break;
      }
      default: break;
    }
  }
  PublishEdges();

  // An edge still open runs to its piece's end, where no node is: the free end of a linear
  // input, or in an area graph the tip of a spike whose two sides became one stretch.
  for (size_t i = 0; i < m_edgeCount; ++i) {
    SegmentEdge* e = m_edges[i];
    if (e->Has(EdgeFlags::c_ToEndSet)) continue;
    e->toPoint = e->segment->ends.to;
    e->toParam = 1.0;
    e->Set(EdgeFlags::c_ToEndSet);
  }
  JoinLostNodes(m_edges, m_edgeCount);
  // Only a merged node takes in ends farther apart than the tolerance.
  if (!m_kept.empty()) KeepSidesOfCoincidentLineEdges(m_edges);
  if (m_is2D) BuildFaces();
}

void SegmentGraph::OnFromEvent(FromEvent* e) {
  const double tol = m_tolerance;
  e->point.X += 2 * tol;
  auto* S = new SweepSegment();
  S->segment = e->segment;
  S->parent = e->parent;
  S->labels = e->labels;
  const WKSEnvelope B = Widened(*S->segment, tol);
  PlaceInSlabs(S);

  auto* end = new ToEvent();
  end->kind = 2;
  end->point = S->segment->ends.to;
  end->sweepSegment = S;
  m_events->Insert(end);

  // The marks of this event go whatever happens, so that a later event compares afresh.
  const auto finish = [this] {
    ApplySweepChanges();
    for (SweepSegment* t : m_eventScratch) t->flags = static_cast<uint8_t>(t->flags & ~c_Visited);
    m_eventScratch.clear();
  };
  const auto noteChange = [this](SweepSegment* t) {
    if (t->flags & (c_Stale | c_EndChanged)) m_sweepChanges.push_back(t);
  };

  SweepEntry key;
  key.slab = S->slabLow;
  m_status->Find(&key);
  SkipListIterator<SweepEntry> walk(*m_status);
  for (SweepEntry* entry = walk.Current(); entry && entry->slab <= S->slabHigh; entry = walk.Next()) {
    SweepSegment* T = entry->sweepSegment;
    if (T->flags & c_Visited) continue;
    if (!Disjoint(B, SegmentExtent(*T->segment))) {
      const SegmentOrderEnum order = g_OrderSegmentsYMonotonic(S->segment->Ref(), T->segment->Ref());
      if (order == SegmentAbove || order == SegmentBelow) {
        SweepSegment* upper = order == SegmentAbove ? S : T;
        SweepSegment* lower = order == SegmentAbove ? T : S;
        const HRESULT hr = IntersectSegments(*upper->segment, *lower->segment);
        if (FAILED(hr)) throw SegmentGraphError("the pieces cannot be intersected");
        if (hr == S_OK) AddIntersectionEvents(upper, lower);
      } else if (order == SegmentStartsAtEnd) {
        m_scratch.count = 1;
        m_scratch.flags = 0;
        m_scratch.points[0] = e->point;
        m_scratch.first[0] = 0.0;
        m_scratch.second[0] = 1.0;
        AddIntersectionEvents(S, T);
      } else {
        if ((S->segment->kind == SegKind::Arc) != (T->segment->kind == SegKind::Arc)) {
          finish();
          throw DynamicSnapError(e->point);
        }
        if (BreakOverlap(e, T, S)) {
          if (m_planarizeMode & 2) m_halted = true;
          noteChange(T);
          finish();
          return;
        }
        noteChange(T);
        e->point = S->segment->ends.from;
        m_scratch.count = 1;
        m_scratch.flags = 0;
        m_scratch.points[0] = e->point;
        m_scratch.first[0] = 0.0;
        m_scratch.second[0] = 1.0;
        if (m_planarizeMode & 2) m_halted = true;
        AddIntersectionEvents(S, T);
      }
    }
    T->flags = static_cast<uint8_t>(T->flags | c_Visited);
    m_eventScratch.push_back(T);
  }
  finish();
  AddSweepEntries(S);
}

void SegmentGraph::OnToEvent(ToEvent* e) {
  SweepSegment* S = e->sweepSegment;
  DeleteSweepEntries(S);
  if (S->flags & c_HasIntersections) return;  // its edges come from its nodes
  SegmentEdge* edge = NewEdge();
  edge->segment = S->segment;
  // The unsplit segment, as every edge of a piece has it, so the pieces can be joined again.
  edge->parent = S->parent;
  edge->fromPoint = S->segment->ends.from;
  edge->fromParam = 0.0;
  edge->toPoint = e->point;
  edge->toParam = 1.0;
  edge->labels = S->labels;
  edge->Set(EdgeFlags::c_ToEndSet);
  // From the arena, so that a sweep that throws or halts before the intersection phase loses
  // nothing; the phase hands it back.
  auto* finished = new (m_arena.Allocate(sizeof(FinishedEdgeEvent), alignof(FinishedEdgeEvent))) FinishedEdgeEvent();
  finished->kind = 16;
  finished->point = edge->fromPoint;
  finished->edge = edge;
  m_intersections->Insert(finished);
}

void SegmentGraph::AddSweepEntries(SweepSegment* s) {
  s->entryOrder = ++m_entryOrder;
  for (int slab = s->slabLow; slab <= s->slabHigh; ++slab) {
    auto* entry = new SweepEntry();
    entry->sweepSegment = s;
    entry->slab = static_cast<int16_t>(slab);
    entry->order = s->entryOrder;
    try {
      m_status->Insert(entry);
    } catch (...) {
      delete entry;
      throw;
    }
  }
}

void SegmentGraph::DeleteSweepEntries(SweepSegment* s) {
  // Each entry is found by its slab and the segment's order: a walk over the slabs would cost
  // every entry they hold, which is the whole status where one slab holds most pieces.
  SweepEntry key;
  key.order = s->entryOrder;
  for (int slab = s->slabLow; slab <= s->slabHigh; ++slab) {
    key.slab = static_cast<int16_t>(slab);
    SweepEntry* entry = m_status->Find(&key);
    if (entry && entry->sweepSegment == s) {
      m_status->RemoveCurrent();
      delete entry;
    }
  }
}

void SegmentGraph::ApplySweepChanges() {
  for (size_t i = 0; i < m_sweepChanges.size(); ++i) {
    SweepSegment* s = m_sweepChanges[i];
    DeleteSweepEntries(s);
    if (s->flags & c_EndChanged) {
      auto* end = new ToEvent();
      end->kind = 2;
      end->point = s->segment->ends.to;
      end->sweepSegment = s;
      m_events->Insert(end);
      PlaceInSlabs(s);
      AddSweepEntries(s);
    }
    s->flags = static_cast<uint8_t>(s->flags & ~(c_Stale | c_EndChanged));
  }
  m_sweepChanges.clear();
}

HRESULT SegmentGraph::IntersectSegments(const GraphSegment& first, const GraphSegment& second) {
  IntersectionScratch& s = m_scratch;
  s.count = 0;
  s.flags = 0;
  bool overlap = false;
  PairIntersection out;
  out.count = &s.count;
  out.points = s.points;
  out.ratiosA = s.first;
  out.ratiosB = s.second;
  out.flags = &s.flags;
  out.overlap = &overlap;
  const HRESULT hr = g_IntersectSegmentPair(first.Ref(), 0, second.Ref(), 0, out);
  // The kernels hold to the room; a count beyond it is never read.
  if (FAILED(hr) || s.count < 0) s.count = 0;
  s.count = std::min<short>(s.count, c_SegmentPairRoom);
  const bool lineAndArc = (first.kind == SegKind::Line && second.kind == SegKind::Arc) ||
                          (first.kind == SegKind::Arc && second.kind == SegKind::Line);
  if (lineAndArc && s.count == 2) s.flags = 0;
  return hr;
}

}  // namespace KOVA
