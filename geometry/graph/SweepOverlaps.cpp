// What the sweep does when a new piece meets an active one: crossings become nodes (merged with
// every node queued within the tolerance, so that no two nodes stand that close), overlaps are
// broken so that the common stretch exists once with the labels of both, and a piece cut short
// loses its events beyond its new end.
#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/SegmentGraph.h"
#include "geometry/segments/SegmentOverlaps.h"
#include "geometry/segments/SegmentPairs.h"
#include "geometry/segments/SegmentValues.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

constexpr uint8_t c_HasIntersections = 1u << 1;
constexpr uint8_t c_Stale = 1u << 4;
constexpr uint8_t c_EndChanged = 1u << 5;
constexpr uint32_t c_FirstInputEdge = 1u << EdgeLabels::c_EdgeShift;

bool Inside(double t) { return t > 0 && t < 1; }

// p comes after q: x first, then y.
bool After(const WKSPoint& p, const WKSPoint& q) { return p.X > q.X || (p.X == q.X && p.Y > q.Y); }

bool IsShort(const GraphSegment& s) { return g_IsShort(s.Ref()); }

// One crossing while the events are made.
struct Crossing {
  WKSPoint point;
  bool swap;
  bool touch;
  bool insideA, insideB;
  SweepSegment* a;
  SweepSegment* b;
  double ta, tb;
};

bool IsNode(const QueueEvent* q) { return q->kind == 4 || q->kind == 8; }

// A key of the node index: a column and a y, before every node there (kind 0, the column in x).
QueueEvent ColumnKey(double column, double y) { return QueueEvent{0, {column, y}}; }

}  // namespace

double SegmentGraph::NodePlaceOrder::Column(const QueueEvent* e) const noexcept {
  if (e->kind == 0) return e->point.X;
  return tolerance > 0 ? std::floor(e->point.X / tolerance) : e->point.X;
}

int SegmentGraph::NodePlaceOrder::operator()(const QueueEvent* key, const QueueEvent* element,
                                             SkipListIterator<QueueEvent>*) const {
  const double ck = Column(key), ce = Column(element);
  if (ck != ce) return ck < ce ? -1 : 1;
  if (key->point.Y != element->point.Y) return key->point.Y < element->point.Y ? -1 : 1;
  if (key->kind == 0) return -1;
  if (key->point.X != element->point.X) return key->point.X < element->point.X ? -1 : 1;
  return 0;
}

QueueEvent* SegmentGraph::QueuedNodeNear(const WKSPoint& p, const QueueEvent* except) {
  const double tol = m_tolerance;
  const NodePlaceOrder order{tol};
  // A node within the tolerance lies in a column from that of p.x - tol to that of p.x + tol,
  // and within the tolerance of p.y; each column is read over that stretch of y only.
  const QueueEvent low{4, {p.X - tol, p.Y}}, high{4, {p.X + tol, p.Y}};
  const double last = order.Column(&high);
  double reading = order.Column(&low);
  QueueEvent key = ColumnKey(reading, p.Y - tol);
  QueueEvent* q = m_nodes->Find(&key);
  while (q) {
    const double column = order.Column(q);
    if (column > last) break;
    if (column != reading) {
      // The search passed into a later column, at its lowest node: that column is read from
      // p.y - tol too, not walked up from its bottom.
      reading = column;
      key = ColumnKey(column, p.Y - tol);
      q = m_nodes->Find(&key);
      continue;
    }
    if (q->point.Y > p.Y + tol) {
      // On to the next column; there is none past an infinite one.
      const double next = std::nextafter(column, INFINITY);
      if (!(next > column)) break;
      key = ColumnKey(next, p.Y - tol);
      q = m_nodes->Find(&key);
      continue;
    }
    if (q != except && WKS::Norm(WKS::Sub(q->point, p), 0) <= tol) return q;
    q = m_nodes->Next();
  }
  return nullptr;
}

void SegmentGraph::QueueNode(QueueEvent* node) {
  m_intersections->Insert(node);
  m_nodes->Insert(node);
}

void SegmentGraph::UnqueueNode(QueueEvent* node) {
  m_nodes->Remove(node);
  // The queue's order holds a node among the events near its point, or where a search for it
  // leads; where a run of events each within the tolerance of the next has carried it farther
  // still, the whole queue is walked.
  const double tol = m_tolerance;
  QueueEvent key{4, {node->point.X - 3 * tol, node->point.Y - 3 * tol}};
  const WKSPoint last{node->point.X + 3 * tol, node->point.Y + 3 * tol};
  for (QueueEvent* q = m_intersections->Find(&key); q && !After(q->point, last); q = m_intersections->Next())
    if (q == node) {
      m_intersections->RemoveCurrent();
      return;
    }
  if (m_intersections->Remove(node)) return;
  for (QueueEvent* q = m_intersections->First(); q; q = m_intersections->Next())
    if (q == node) {
      m_intersections->RemoveCurrent();
      return;
    }
  throw DynamicSnapError(node->point);
}

// Every other node within the tolerance of the crossing p, or of the node's point as it moves,
// joins the node, so that no two queued nodes stand within the tolerance of each other: a
// crossing may lie near two nodes that stand farther apart, and a node moved halfway towards a
// crossing may come near a neighbour. A node leaves the queues before its point changes, as
// their orders rest on the points, and the merged node goes back once at its final point.
void SegmentGraph::MergeNodesNear(ComplexIntersectionEvent* node, const WKSPoint& p, bool queued) {
  for (;;) {
    QueueEvent* near = QueuedNodeNear(p, node);
    if (!near) near = QueuedNodeNear(node->point, node);
    if (!near) break;
    UnqueueNode(near);
    if (queued) {
      UnqueueNode(node);
      queued = false;
    }
    if (near->kind == 4) {
      const auto* s = static_cast<SimpleIntersectionEvent*>(near);
      node->Merge(s->point, s->a, s->b, s->ta, s->tb, s->touch);
    } else {
      node->Merge(*static_cast<ComplexIntersectionEvent*>(near));
    }
  }
  if (!queued) QueueNode(node);
}

void SegmentGraph::AddIntersectionEvents(SweepSegment* upper, SweepSegment* lower) {
  if (!m_nodes) {
    // Called outside a sweep: the nodes queued so far, indexed for this call.
    NodeIndex nodes(NodePlaceOrder{m_tolerance}, 64);
    SkipListIterator<QueueEvent> walk(*m_intersections);
    for (QueueEvent* q = walk.First(); q; q = walk.Next())
      if (IsNode(q)) nodes.Insert(q);
    const NodeIndexScope scope(*this, nodes);
    AddIntersectionEvents(upper, lower);
    return;
  }
  upper->flags = static_cast<uint8_t>(upper->flags | c_HasIntersections);
  lower->flags = static_cast<uint8_t>(lower->flags | c_HasIntersections);
  const int n = std::clamp<int>(m_scratch.count, 0, c_SegmentPairRoom);
  Crossing records[c_SegmentPairRoom];
  for (int i = 0; i < n; ++i) {
    Crossing& r = records[i];
    r.point = m_scratch.points[i];
    r.a = upper;
    r.b = lower;
    r.ta = m_scratch.first[i];
    r.tb = m_scratch.second[i];
    r.insideA = Inside(r.ta);
    r.insideB = Inside(r.tb);
    r.touch = ((static_cast<ULONG>(m_scratch.flags) >> i) & 1u) != 0 && r.insideA && r.insideB;
    r.swap = false;
  }
  // In x order by exchange: records of equal x keep the order this gives.
  for (int i = 0; i + 1 < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (records[i].point.X > records[j].point.X) std::swap(records[i], records[j]);
  // After each proper crossing the pieces change sides; a first point at the start of a piece
  // is no crossing.
  for (int i = 1; i < n; i += 2) records[i].swap = !records[i].touch && records[i].insideA && records[i].insideB;
  if (n >= 2 && (records[0].ta == 0 || records[0].tb == 0)) records[1].swap = false;

  for (int i = 0; i < n; ++i) {
    Crossing& r = records[i];
    if (r.swap) {
      std::swap(r.a, r.b);
      std::swap(r.ta, r.tb);
    }
    if ((m_planarizeMode & 1) && r.insideA && r.insideB) m_halted = true;

    QueueEvent* node = QueuedNodeNear(r.point, nullptr);
    if (!node) {
      auto* simple = new SimpleIntersectionEvent();
      simple->kind = 4;
      simple->point = r.point;
      simple->a = r.a;
      simple->b = r.b;
      simple->ta = r.ta;
      simple->tb = r.tb;
      simple->touch = r.touch;
      QueueNode(simple);
      continue;
    }
    const bool replaced = node->kind == 4;
    ComplexIntersectionEvent* complex =
        replaced ? Keep(new ComplexIntersectionEvent(*static_cast<SimpleIntersectionEvent*>(node)))
                 : static_cast<ComplexIntersectionEvent*>(node);
    const WKSPoint held = node->point;
    const bool moved = complex->Merge(r.point, r.a, r.b, r.ta, r.tb, r.touch);
    if (replaced || moved) {
      // Out of the queues at the point they hold it by.
      const WKSPoint now = complex->point;
      node->point = held;
      UnqueueNode(node);
      complex->point = now;
    }
    MergeNodesNear(complex, r.point, !(replaced || moved));
  }
}

void SegmentGraph::DeleteToEvent(SweepSegment* p) {
  QueueEvent key{};
  key.kind = 2;
  key.point = p->segment->ends.to;
  for (QueueEvent* q = m_events->Find(&key); q; q = m_events->Next()) {
    if (q->kind == 2 && static_cast<ToEvent*>(q)->sweepSegment == p) {
      m_events->RemoveCurrent();
      return;
    }
  }
}

void SegmentGraph::DeleteIntersectionEvents(SweepSegment* p, const WKSPoint& limit, bool atFrom) {
  const double tol = m_tolerance;
  const WKSPoint R = atFrom ? p->segment->ends.from : p->segment->ends.to;
  QueueEvent key{};
  key.kind = 4;
  key.point = {R.X - 3 * tol, R.Y - 3 * tol};
  bool relaxed = atFrom;
  bool first = true;
  QueueEvent* q = m_intersections->Find(&key);
  while (q) {
    if (!(q->point.X < limit.X + tol)) break;
    if (first) {
      if (q->point.X < R.X - tol || (std::fabs(q->point.X - R.X) <= tol && q->point.Y < R.Y - tol)) {
        q = m_intersections->Next();
        continue;
      }
      first = false;
    }
    const bool isNode = q->kind == 4 || q->kind == 8;
    if (!relaxed && isNode && WKS::Norm(WKS::Sub(q->point, R), 0) <= tol) {
      // The piece ends at this node now.
      bool found = false;
      if (q->kind == 4) {
        auto* s = static_cast<SimpleIntersectionEvent*>(q);
        if (s->a == p) s->ta = 1.0, found = true;
        else if (s->b == p) s->tb = 1.0, found = true;
      } else {
        auto* c = static_cast<ComplexIntersectionEvent*>(q);
        for (auto& entry : c->entries)
          if (entry.segment == p) {
            entry.t = 1.0;
            found = true;
            break;
          }
      }
      if (!found) throw DynamicSnapError(q->point);
      relaxed = true;
      q = m_intersections->Next();
      continue;
    }
    if (q->kind == 4) {
      auto* s = static_cast<SimpleIntersectionEvent*>(q);
      if (s->a == p || s->b == p) {
        if (m_nodes) m_nodes->Remove(q);
        m_intersections->RemoveCurrent();
        q = m_intersections->Current();
        continue;
      }
    } else if (q->kind == 8) {
      auto* c = static_cast<ComplexIntersectionEvent*>(q);
      const auto it = std::find_if(c->entries.begin(), c->entries.end(),
                                   [p](const ComplexIntersectionEvent::Entry& e) { return e.segment == p; });
      if (it != c->entries.end()) {
        c->entries.erase(it);
        if (c->entries.size() <= 1) {
          if (m_nodes) m_nodes->Remove(q);
          m_intersections->RemoveCurrent();
          q = m_intersections->Current();
          continue;
        }
      }
    }
    q = m_intersections->Next();
  }
}

namespace {

// The parameters of a piece's queued nodes after the piece was cut back to a stretch that starts
// where it started: they were ratios along the whole piece and become ratios along the stretch.
void RescaleNodes(SegmentGraph::IntersectionQueue& queue, const SweepSegment* p, double factor) {
  if (!(factor > 0) || !std::isfinite(factor) || factor == 1) return;
  SkipListIterator<QueueEvent> walk(queue);
  for (QueueEvent* q = walk.First(); q; q = walk.Next()) {
    if (q->kind == 4) {
      auto* s = static_cast<SimpleIntersectionEvent*>(q);
      if (s->a == p) s->ta *= factor;
      if (s->b == p) s->tb *= factor;
    } else if (q->kind == 8) {
      for (auto& entry : static_cast<ComplexIntersectionEvent*>(q)->entries)
        if (entry.segment == p) entry.t *= factor;
    }
  }
}

// Whether a point lies within the tolerance of both pieces.
bool WithinBoth(const WKSPoint& p, const GraphSegment& a, const GraphSegment& b, double tol) {
  WKSPoint onA{}, onB{};
  g_SegmentNearestRatio(a.Ref(), p, &onA);
  g_SegmentNearestRatio(b.Ref(), p, &onB);
  return WKS::Distance(p, onA) <= tol && WKS::Distance(p, onB) <= tol;
}

// Which side of p the piece q lies on along their common stretch: 1 left, -1 right, 0 where it
// cannot be told (they lie on one another, or cross within the stretch). Read at the stretch's
// two ends, as the distance of q from p across p's direction there.
int SideAlong(const GraphSegment& p, const GraphSegment& q, const Ends& common) {
  double across[2] = {};
  const WKSPoint ends[2] = {common.from, common.to};
  for (int k = 0; k < 2; ++k) {
    WKSPoint onP{}, onQ{}, from{}, to{};
    const double t = g_SegmentNearestRatio(p.Ref(), ends[k], &onP);
    g_SegmentNearestRatio(q.Ref(), ends[k], &onQ);
    g_SegmentTangent(p.Ref(), std::clamp(t, 0.0, 1.0), 1.0, from, to);
    const WKSPoint d = WKS::Sub(to, from);
    const double length = std::hypot(d.X, d.Y);
    if (!(length > 0)) continue;
    across[k] = WKS::Cross(d, WKS::Sub(onQ, onP)) / length;
  }
  if (!std::isfinite(across[0]) || !std::isfinite(across[1])) return 0;
  if ((across[0] > 0 && across[1] < 0) || (across[0] < 0 && across[1] > 0)) return 0;
  const double far = std::fabs(across[0]) >= std::fabs(across[1]) ? across[0] : across[1];
  return far > 0 ? 1 : far < 0 ? -1 : 0;
}

// The labels of the common stretch of two pieces that overlap within the tolerance: both
// pieces' labels, but for an input whose area lies between them (on the side of each that faces
// the other). That area is a sliver narrower than the tolerance, the two sides of a spike, and
// the common stretch closes it: neither of its sides keeps that input.
uint32_t CommonLabels(const GraphSegment& p, uint32_t lp, const GraphSegment& q, uint32_t lq, const Ends& common) {
  using namespace EdgeLabels;
  const uint32_t pLeft = (lp >> c_LeftShift) & c_MaskBits, pRight = (lp >> c_RightShift) & c_MaskBits;
  const uint32_t qLeft = (lq >> c_LeftShift) & c_MaskBits, qRight = (lq >> c_RightShift) & c_MaskBits;
  const uint32_t joined = lp | lq;
  if (((pLeft & qRight) | (pRight & qLeft)) == 0) return joined;
  const int side = SideAlong(p, q, common);
  const uint32_t closed = side > 0 ? pLeft & qRight : side < 0 ? pRight & qLeft : 0;
  return joined & ~((closed << c_LeftShift) | (closed << c_RightShift));
}

}  // namespace

bool SegmentGraph::BreakOverlap(FromEvent* e, SweepSegment* T, SweepSegment* S) {
  const double tol = m_tolerance;
  const GraphSegment* preferred = nullptr;
  if (m_overlap) {
    if (S->labels & c_FirstInputEdge) preferred = S->segment;
    else if (T->labels & c_FirstInputEdge) preferred = T->segment;
  }
  OverlapPieces cut;
  const HRESULT hr = g_BreakSegmentOverlap(S->segment->Ref(), T->segment->Ref(), cut);
  if (FAILED(hr)) throw SegmentGraphError("the overlap cannot be broken");

  // Each piece a record of the graph, traced back to the segment it was cut from (a common part
  // to the preferred one, else to the new piece).
  const GraphSegment* pieces[3] = {};
  const auto record = [&](const SegmentValue& value, const GraphSegment* from) {
    return AddStretch(value, *from);
  };
  Ends shared = S->segment->ends;
  bool placed = true;
  for (int i = 0; i < cut.count; ++i) {
    const GraphSegment* from = cut.origins[i] == OverlapOrigin::Other  ? T->segment
                               : cut.origins[i] == OverlapOrigin::Self ? S->segment
                               : preferred                             ? preferred
                                                                       : S->segment;
    pieces[i] = record(cut.pieces[i], from);
    if (cut.origins[i] == OverlapOrigin::Shared) {
      shared = pieces[i]->ends;
      placed = placed && WithinBoth(shared.from, *S->segment, *T->segment, tol) &&
               WithinBoth(shared.to, *S->segment, *T->segment, tol);
    }
  }
  // A common stretch must lie where both pieces are: one that starts or ends farther than the
  // tolerance from either (two pieces that converge, within the tolerance of each other only
  // part of the way) would cut that piece off from its own nodes. The sweep gives up there.
  if (!placed) throw DynamicSnapError(e->point);
  const uint32_t joined = CommonLabels(*S->segment, S->labels, *T->segment, T->labels, shared);
  const auto start = [&](const GraphSegment* piece, uint32_t labels) {
    auto* f = new FromEvent();
    f->kind = 1;
    f->labels = labels;
    f->segment = piece;
    f->parent = piece->parent;
    f->point = piece->ends.from;
    f->point.X -= 2 * tol;
    m_events->Insert(f);
  };
  const auto reinsert = [&] {
    e->point.X -= 2 * tol;
    e->labels = S->labels;
    m_events->Insert(e);
  };
  // T cut back to the stretch before S: its nodes' ratios follow, and it ends where S starts.
  const auto cutBack = [&](const GraphSegment* before) {
    const WKSPoint limit = T->segment->ends.to;
    const double whole = SegmentLength(*T->segment), part = SegmentLength(*before);
    T->flags = static_cast<uint8_t>(T->flags | c_Stale | c_EndChanged);
    DeleteToEvent(T);
    T->segment = before;
    if (part > 0) RescaleNodes(*m_intersections, T, whole / part);
    return limit;
  };

  switch (cut.code) {
    case 1: {
      DeleteToEvent(S);
      if (preferred && preferred == S->segment) T->segment = S->segment;
      DeleteIntersectionEvents(S, S->segment->ends.to, true);
      T->labels = joined;
      return true;
    }
    case 2: {
      DeleteToEvent(S);
      if (IsShort(*pieces[0])) {
        DeleteIntersectionEvents(S, S->segment->ends.to, true);
        return true;
      }
      DeleteToEvent(T);
      S->segment = e->segment = pieces[0];
      T->flags = static_cast<uint8_t>(T->flags | c_Stale);
      start(pieces[1], T->labels);
      DeleteIntersectionEvents(T, T->segment->ends.to, true);
      DeleteIntersectionEvents(S, S->segment->ends.to, true);
      S->labels = joined;
      reinsert();
      return true;
    }
    case 3: {
      if (IsShort(*pieces[0])) {
        DeleteIntersectionEvents(T, T->segment->ends.to, true);
        T->flags = static_cast<uint8_t>(T->flags | c_Stale);
        DeleteToEvent(T);
        return false;
      }
      DeleteToEvent(S);
      DeleteIntersectionEvents(S, S->segment->ends.to, true);
      DeleteToEvent(T);
      T->flags = static_cast<uint8_t>(T->flags | c_Stale | c_EndChanged);
      T->segment = pieces[0];
      start(pieces[1], S->labels);
      T->labels = joined;
      return true;
    }
    case 4: {
      DeleteToEvent(S);
      if (IsShort(*pieces[1])) {
        DeleteIntersectionEvents(S, S->segment->ends.to, true);
        return true;
      }
      S->segment = e->segment = pieces[1];
      auto* end = new ToEvent();
      end->kind = 2;
      end->point = S->segment->ends.to;
      end->sweepSegment = S;
      m_events->Insert(end);
      PlaceInSlabs(S);
      const WKSPoint limit = cutBack(pieces[0]);
      start(pieces[2], T->labels);
      S->labels = joined;
      DeleteIntersectionEvents(T, limit, false);
      return false;
    }
    case 5: {
      if (IsShort(*pieces[1])) {
        DeleteToEvent(S);
        DeleteIntersectionEvents(S, S->segment->ends.to, true);
        return true;
      }
      S->segment = e->segment = pieces[1];
      const WKSPoint limit = cutBack(pieces[0]);
      S->labels = joined;
      DeleteIntersectionEvents(T, limit, false);
      return false;
    }
    case 6: {
      const GraphSegment *before = pieces[0], *common = pieces[1], *after = pieces[2];
      const bool commonShort = IsShort(*common), afterShort = IsShort(*after);
      if (commonShort) {
        const WKSPoint m = SegmentPointAt(*common, 0.5);
        before = record(SegmentPiece(*before, 0, 1, before->ends.from, m), before);
        after = record(SegmentPiece(*after, 0, 1, m, after->ends.to), after);
      }
      if (afterShort) {
        const GraphSegment* longer = commonShort ? before : common;
        const GraphSegment* moved = record(SegmentPiece(*longer, 0, 1, longer->ends.from, after->ends.to), longer);
        (commonShort ? before : common) = moved;
      }
      DeleteToEvent(S);
      const WKSPoint limit = cutBack(before);
      DeleteIntersectionEvents(T, limit, false);
      DeleteIntersectionEvents(S, S->segment->ends.to, true);
      if (!commonShort) start(common, joined);
      if (!afterShort) start(after, S->labels);
      return true;
    }
    default: return false;
  }
}

}  // namespace KOVA
