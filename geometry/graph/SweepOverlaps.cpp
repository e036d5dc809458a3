// What the sweep does when a new piece meets an active one: crossings become nodes (merged with
// a node already queued within the tolerance), overlaps are broken so that the common stretch
// exists once with the labels of both, and a piece cut short loses its events beyond its new end.
#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/SegmentGraph.h"
#include "geometry/segments/SegmentOverlaps.h"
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

}  // namespace

void SegmentGraph::AddIntersectionEvents(SweepSegment* upper, SweepSegment* lower) {
  const double tol = m_tolerance;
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

    // A node queued within the tolerance, looked for among the events near the point.
    QueueEvent key{};
    key.kind = 4;
    key.point = {r.point.X - 3 * tol, r.point.Y - 3 * tol};
    const WKSPoint last{r.point.X + 3 * tol, r.point.Y + 3 * tol};
    QueueEvent* node = nullptr;
    for (QueueEvent* q = m_intersections->Find(&key); q && !After(q->point, last); q = m_intersections->Next()) {
      if ((q->kind == 4 || q->kind == 8) && WKS::Norm(WKS::Sub(q->point, r.point), 0) <= tol) {
        node = q;
        break;
      }
    }
    if (!node) {
      auto* simple = new SimpleIntersectionEvent();
      simple->kind = 4;
      simple->point = r.point;
      simple->a = r.a;
      simple->b = r.b;
      simple->ta = r.ta;
      simple->tb = r.tb;
      simple->touch = r.touch;
      m_intersections->Insert(simple);
      continue;
    }
    // The list stands on the node found.
    const bool replaced = node->kind == 4;
    ComplexIntersectionEvent* complex =
        replaced ? Keep(new ComplexIntersectionEvent(*static_cast<SimpleIntersectionEvent*>(node)))
                 : static_cast<ComplexIntersectionEvent*>(node);
    const bool moved = complex->Merge(r.point, r.a, r.b, r.ta, r.tb, r.touch);
    if (replaced || moved) {
      m_intersections->RemoveCurrent();
      m_intersections->Insert(complex);
    }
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
    return AddSegment(value, from->input, from->part, from->index, from->reversed, from->parent);
  };
  for (int i = 0; i < cut.count; ++i) {
    const GraphSegment* from = cut.origins[i] == OverlapOrigin::Other  ? T->segment
                               : cut.origins[i] == OverlapOrigin::Self ? S->segment
                               : preferred                             ? preferred
                                                                       : S->segment;
    pieces[i] = record(cut.pieces[i], from);
  }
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
      T->labels |= S->labels;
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
      S->labels |= T->labels;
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
      T->labels |= S->labels;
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
      S->labels |= T->labels;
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
      S->labels |= T->labels;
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
      if (!commonShort) start(common, T->labels | S->labels);
      if (!afterShort) start(after, S->labels);
      return true;
    }
    default: return false;
  }
}

}  // namespace KOVA
