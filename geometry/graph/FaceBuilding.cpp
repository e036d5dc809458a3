// The faces of an area graph. The boundary walk on the right of each edge whose right side is
// unclaimed is kept as a face when its area is positive (a negative walk is the outer boundary of
// a region, seen from the face around it). Faces nest by containment, which a second sweep over
// the edges in from-point order answers: the edges met so far sit in the sweep status by slab,
// and a vertical ray up and down from a point finds the nearest edges above and below it.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/SegmentGraph.h"
#include "geometry/segments/SegmentPairs.h"

namespace KOVA {

namespace {

bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }

// The extent of an edge's own stretch.
WKSEnvelope StretchExtent(const SegmentEdge& e) {
  const SegmentValue v = e.EmitSegment(true);
  GraphSegment s;
  s.kind = KindOf(v);
  s.ends = std::visit([](const auto& x) { return EndsOf(x); }, v);
  s.curve = s.kind == SegKind::Line ? nullptr : const_cast<void*>(RefOf(v).value);
  return SegmentExtent(s);
}

// The Y where the vertical line through p meets the edge's stretch; +inf where it does not.
double StretchYAtX(const SegmentEdge& e, const WKSPoint& p) {
  const SegmentValue v = e.EmitSegment(true);
  const double y = g_SegmentYAtX(RefOf(v), p);
  return std::isfinite(y) ? y : std::numeric_limits<double>::infinity();
}

// The face around the region a boundary walk belongs to, read off the faces already on the
// sides of the edges that meet the walk at its nodes. Every such edge is of the same region, so
// a face on one side of it is either a face of the region, whose parent is the answer, or the
// face around the region, which a face of the region across that edge names as its parent. The
// walk's own nodes decide where a ray from one of them could not: a node may touch another face
// of the region, and the ray then starts in that face rather than next to the walk. Null with
// found false when no side there has a face yet.
SegmentFace* FaceAroundFromNodes(SegmentEdge* start, size_t edgeCount, bool& found) {
  found = false;
  SegmentEdgeIterator walk(start, true, false, false, edgeCount, false);
  size_t steps = 0;
  bool forward = false;
  while (SegmentEdge* g = walk.Next(forward)) {
    if (++steps > 2 * edgeCount) throw SegmentGraphError("bad topology");
    // The node the walk enters g by.
    SegmentNodeIterator around(g, forward, true, false, edgeCount);
    bool atFrom = false;
    while (SegmentEdge* x = around.Next(atFrom)) {
      if (x->Has(EdgeFlags::c_Dangling)) continue;
      for (const bool left : {true, false}) {
        SegmentFace* f = left ? x->leftFace : x->rightFace;
        if (!f) continue;
        const SegmentFace* other = left ? x->rightFace : x->leftFace;
        found = true;
        return other && other->parent == f ? f : f->parent;
      }
    }
  }
  return nullptr;
}

// Whether more edges meet at e's from node than the two a boundary walk takes through it.
bool SharedFromNode(SegmentEdge* e, size_t edgeCount) {
  SegmentNodeIterator around(e, true, true, false, edgeCount);
  bool atFrom = false;
  size_t ends = 0;
  while (around.Next(atFrom))
    if (++ends > 2) return true;
  return false;
}

// The face around the walk from e's right: the faces met at its nodes tell when its first node
// is shared, else (or when they tell nothing) the ray from that node, which then starts next to
// the walk.
SegmentFace* FaceAroundWalk(SegmentGraph& graph, SegmentEdge* e, size_t edgeCount) {
  bool found = false;
  SegmentFace* f = SharedFromNode(e, edgeCount) ? FaceAroundFromNodes(e, edgeCount, found) : nullptr;
  return found ? f : graph.FindContainingFace(e->fromPoint);
}

struct Unwind {
  std::function<void()> run;
  ~Unwind() { run(); }
};

}  // namespace

void SegmentGraph::BuildFaces() {
  auto scope = SetActive();
  const auto clearSweep = [this]() noexcept {
    // The entries go back to their pool one by one; the sweep segments stay until the pool's
    // next reset.
    if (m_status) {
      while (SweepEntry* entry = m_status->First()) {
        m_status->RemoveCurrent();
        delete entry;
      }
    }
    m_faceSweepEnds.clear();
  };
  clearSweep();
  if (m_sweepSegmentPool) m_sweepSegmentPool->Reset();
  if (m_is2D && m_is1D) MarkDanglingChains();
  m_faceScratch.clear();
  try {
    for (size_t i = 0; i < m_edgeCount; ++i) {
      SegmentEdge* e = m_edges[i];
      DeleteOldFaceSweepEntries(e->fromPoint);
      OnEdgeFromEvent(e);
    }
  } catch (...) {
    clearSweep();
    m_faceScratch.clear();
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetenv(FE_DFL_ENV);
    throw;
  }
  clearSweep();
  for (const FaceAssignment& a : m_faceScratch) {
    if (!a.face) continue;
    SegmentEdge* e = a.edge;
    const uint16_t label = static_cast<uint16_t>(a.face->labels & EdgeLabels::c_MaskBits);
    if (e->Has(EdgeFlags::c_Dangling)) {
      e->leftFace = e->rightFace = a.face;
      e->SetLeftLabels(label);
      e->SetRightLabels(label);
    } else if (a.right) {
      e->rightFace = a.face;
      e->SetRightLabels(label);
    } else {
      e->leftFace = a.face;
      e->SetLeftLabels(label);
    }
  }
  m_faceScratch.clear();
  // Visit marks go; the side claims stay, telling a later call which sides are done.
  constexpr uint16_t marks = EdgeFlags::c_VisitedFrom | EdgeFlags::c_VisitedTo | EdgeFlags::c_Passed | EdgeFlags::c_Visited;
  for (size_t i = 0; i < m_edgeCount; ++i) m_edges[i]->Clear(marks);
  for (SegmentFace* f : m_faces) f->flags &= static_cast<uint8_t>(~SegmentFace::c_Visited);
}

void SegmentGraph::BuildFacesFromSideLabels() {
  m_labelsFromSides = true;
  Unwind restore{[this]() { m_labelsFromSides = false; }};
  BuildFaces();
}

void SegmentGraph::DeleteOldFaceSweepEntries(const WKSPoint& p) {
  const auto later = [](const auto& a, const auto& b) { return a.first > b.first; };
  while (!m_faceSweepEnds.empty() && m_faceSweepEnds.front().first < p.X) {
    SweepSegment* s = m_faceSweepEnds.front().second;
    std::pop_heap(m_faceSweepEnds.begin(), m_faceSweepEnds.end(), later);
    m_faceSweepEnds.pop_back();
    DeleteSweepEntries(s);
  }
}

void SegmentGraph::OnEdgeFromEvent(SegmentEdge* e) {
  const bool dangling = e->Has(EdgeFlags::c_Dangling);
  if (dangling && !e->Has(EdgeFlags::c_LeftClaimed)) {
    SegmentFace* f = FindContainingFace(e->fromPoint);
    SegmentEdgeIterator walk(e, true, true, true, m_edgeCount, false);
    size_t steps = 0;
    bool forward = false;
    while (SegmentEdge* g = walk.Next(forward)) {
      if (++steps > m_edgeCount + 2) throw SegmentGraphError("infinite loop");
      g->Set(EdgeFlags::c_LeftClaimed | EdgeFlags::c_RightClaimed);
      g->leftFace = g->rightFace = f;
      if (f) {
        g->SetLeftLabels(f->labels);
        g->SetRightLabels(f->labels);
      }
    }
  }
  if (!e->Has(EdgeFlags::c_RightClaimed)) BuildFace(e);
  if (dangling) return;
  const double tol = m_tolerance;
  const WKSEnvelope box = StretchExtent(*e);
  auto* s = new SweepSegment();
  s->segment = e->segment;
  s->parent = e->parent;
  s->currentEdge = e;
  s->labels = e->labels;
  s->slabLow = SlabAt(box.YMin - tol);
  s->slabHigh = SlabAt(box.YMax + tol);
  AddSweepEntries(s);
  m_faceSweepEnds.emplace_back(box.XMax + tol, s);
  std::push_heap(m_faceSweepEnds.begin(), m_faceSweepEnds.end(),
                 [](const auto& a, const auto& b) { return a.first > b.first; });
}

void SegmentGraph::BuildFace(SegmentEdge* e) {
  // Traced on a face of its own; it enters the graph only when its area is positive.
  SegmentFace face;
  SegmentFace* neighbour = e->leftFace;
  // A neighbour found on an edge the walk does not take may be the face around the region the
  // new face belongs to, given to that side when a face of the region claimed the other side:
  // then it is the new face's parent rather than a sibling.
  bool enclosing = false;
  SegmentEdgeIterator walk(e, true, false, false, m_edgeCount, false);
  size_t steps = 0;
  bool forward = false;
  while (SegmentEdge* g = walk.Next(forward)) {
    if (++steps > 2 * m_edgeCount) throw SegmentGraphError("bad topology");
    if ((g->GetEdgeLabels() & g->GetLeftLabels() & g->GetRightLabels()) != 0)
      throw GraphResultError(VX_E_NOT_KNOWN_SIMPLE);
    if (!neighbour && !g->Has(EdgeFlags::c_Dangling)) {
      neighbour = forward ? g->leftFace : g->rightFace;
      // At the node the walk enters g by, the face across g lies between g and its next edge n
      // counter-clockwise: clockwise of n, on n's right where n leaves the node, else its left.
      const bool enterAtFrom = forward;
      if (!neighbour && g->IsBranching(enterAtFrom)) {
        SegmentEdge* n = g->NextEdgeCCW(enterAtFrom);
        const bool rightOfN = n->fromCW == g;
        SegmentFace* f = rightOfN ? n->rightFace : n->leftFace;
        if (f && !n->Has(EdgeFlags::c_Dangling)) {
          neighbour = f;
          // A face's own boundary never has one of its children across it.
          const SegmentFace* other = rightOfN ? n->leftFace : n->rightFace;
          enclosing = other && other->parent == f;
        }
      }
    }
    if (forward) {
      face.labels = static_cast<uint16_t>(face.labels | g->GetRightLabels());
      face.outsideLabels = static_cast<uint16_t>(face.outsideLabels | g->GetLeftLabels());
    } else {
      face.labels = static_cast<uint16_t>(face.labels | g->GetLeftLabels());
      face.outsideLabels = static_cast<uint16_t>(face.outsideLabels | g->GetRightLabels());
    }
  }
  face.startEdge = e;
  face.flags = SegmentFace::c_OnRightOfStart;
  face.outsideLabels = static_cast<uint16_t>(face.outsideLabels & ~face.labels);
  const double area = face.Area();
  if (area == 0.0) return;
  if (area < 0.0) {
    // The outer boundary of a region: its sides are claimed, and the linear edges on it take
    // the face around the region once the sweep is done.
    const size_t first = m_faceScratch.size();
    SegmentEdgeIterator again(e, true, false, false, m_edgeCount, false);
    steps = 0;
    while (SegmentEdge* g = again.Next(forward)) {
      if (++steps > 2 * m_edgeCount) throw SegmentGraphError("bad topology");
      g->Set(forward ? EdgeFlags::c_RightClaimed : EdgeFlags::c_LeftClaimed);
      if (g->labels & EdgeLabels::c_LineEdge) m_faceScratch.push_back({nullptr, g, forward});
    }
    if (m_faceScratch.size() > first) {
      SegmentFace* f = FaceAroundWalk(*this, e, m_edgeCount);
      for (size_t i = first; i < m_faceScratch.size(); ++i) m_faceScratch[i].face = f;
    }
    return;
  }
  SegmentFace* kept = NewFace();
  kept->labels = face.labels;
  kept->outsideLabels = face.outsideLabels;
  kept->startEdge = e;
  kept->flags = SegmentFace::c_OnRightOfStart;
  SegmentFace* parent = nullptr;
  if (neighbour) {
    parent = enclosing ? neighbour : neighbour->parent;
  } else {
    // No face across the walk yet.
    parent = FaceAroundWalk(*this, e, m_edgeCount);
  }
  // A sibling's areas came across from the faces built beside it, whose labels the walk read off
  // its sides; its parent's reach it only through them. Held as found outside while it nests,
  // they are not inherited past a face beside it that lies outside them (an island of one input
  // touching a hole of another).
  const uint16_t outside = kept->outsideLabels;
  if (neighbour && !enclosing && parent)
    kept->outsideLabels = static_cast<uint16_t>(outside | (parent->labels & ~kept->labels));
  kept->MakeChildOf(parent, m_labelsFromSides);
  kept->outsideLabels = outside;
}

SegmentFace* SegmentGraph::FindContainingFace(const WKSPoint& p) {
  if (!m_status) return nullptr;
  const double tol = m_tolerance;
  const int16_t s = SlabAt(p.Y);
  std::vector<SegmentEdge*> marked;
  marked.reserve(512);
  const auto unmark = [&marked]() noexcept {
    for (SegmentEdge* g : marked) g->Clear(EdgeFlags::c_Visited);
    marked.clear();
  };
  Unwind cleanup{unmark};
  const auto nearVertical = [tol](const SegmentEdge* g) { return std::fabs(g->fromPoint.X - g->toPoint.X) <= tol; };

  // The node fan rule: where the ray meets g at a node, the fan there decides which edge bounds
  // the face next to the ray. Upward the walk turns counter-clockwise and the face is the right
  // face of the edge taken; downward clockwise, the left face. Null: g is passed over (every end
  // of the fan leaves, or every one arrives: the ray only grazes the node).
  const auto fanEdge = [&](SegmentEdge* g, bool upward) -> SegmentEdge* {
    bool atFrom;
    if (std::fabs(g->fromPoint.X - p.X) <= tol)
      atFrom = true;
    else if (std::fabs(g->toPoint.X - p.X) <= tol)
      atFrom = false;
    else
      return g;
    const auto arrives = [&](const SegmentEdge* x, bool xAtFrom) { return !(xAtFrom || nearVertical(x)); };
    size_t fanSize = 0;
    bool someArrive = false, someLeave = false;
    {
      SegmentNodeIterator around(g, atFrom, true, false, m_edgeCount);
      bool xAtFrom = false;
      while (SegmentEdge* x = around.Next(xAtFrom)) {
        ++fanSize;
        if (!x->Has(EdgeFlags::c_Visited)) {
          x->Set(EdgeFlags::c_Visited);
          marked.push_back(x);
        }
        (arrives(x, xAtFrom) ? someArrive : someLeave) = true;
      }
    }
    if (!someArrive || !someLeave) return nullptr;
    SegmentNodeIterator around(g, atFrom, !upward, true, m_edgeCount);
    bool xAtFrom = false;
    bool inRun = false;
    SegmentEdge* last = nullptr;
    for (size_t step = 0;; ++step) {
      if (step > fanSize + 2) throw SegmentGraphError("FindContainingFace");
      SegmentEdge* x = around.Next(xAtFrom);
      if (arrives(x, xAtFrom)) {
        inRun = true;
        last = x;
      } else if (inRun) {
        return last;
      }
    }
  };

  SegmentFace* below = nullptr;  // the face just below the nearest edge above p
  SegmentFace* above = nullptr;  // the face just above the nearest edge below p
  // Upward, from the first entry of p's slab.
  {
    double best = std::numeric_limits<double>::infinity();
    int16_t lowestHigh = std::numeric_limits<int16_t>::max();
    bool found = false;
    SweepEntry key;
    key.slab = s;
    for (SweepEntry* entry = m_status->Find(&key); entry; entry = m_status->Next()) {
      if (found && entry->slab > lowestHigh) break;
      SegmentEdge* g = entry->sweepSegment->currentEdge;
      if (g->Has(EdgeFlags::c_Visited)) continue;
      g->Set(EdgeFlags::c_Visited);
      marked.push_back(g);
      if (Same(p, g->fromPoint) || Same(p, g->toPoint)) continue;
      const double y = StretchYAtX(*g, p);
      if (y == std::numeric_limits<double>::infinity() || y < p.Y || p.X - g->toPoint.X > tol || !(y < best))
        continue;
      SegmentEdge* taken = fanEdge(g, true);
      if (!taken) continue;
      below = taken->rightFace;
      best = y;
      found = true;
      lowestHigh = std::min(lowestHigh, entry->sweepSegment->slabHigh);
    }
  }
  unmark();
  // Downward, slab by slab from p's.
  {
    double best = -std::numeric_limits<double>::infinity();
    int16_t highestLow = std::numeric_limits<int16_t>::min();
    bool found = false;
    SweepEntry* lowest = m_status->First();
    const int lowestSlab = lowest ? lowest->slab : s + 1;
    for (int slab = s; slab >= lowestSlab; --slab) {
      if (found && slab < highestLow) break;
      SweepEntry key;
      key.slab = static_cast<int16_t>(slab);
      for (SweepEntry* entry = m_status->Find(&key); entry && entry->slab == slab; entry = m_status->Next()) {
        SegmentEdge* g = entry->sweepSegment->currentEdge;
        if (g->Has(EdgeFlags::c_Visited)) continue;
        g->Set(EdgeFlags::c_Visited);
        marked.push_back(g);
        if (Same(p, g->fromPoint) || Same(p, g->toPoint)) continue;
        const double y = StretchYAtX(*g, p);
        if (y == std::numeric_limits<double>::infinity() || y > p.Y || p.X > g->toPoint.X || !(y > best)) continue;
        SegmentEdge* taken = fanEdge(g, false);
        if (!taken) continue;
        above = taken->leftFace;
        best = y;
        found = true;
        highestLow = std::max(highestLow, entry->sweepSegment->slabLow);
      }
    }
  }
  unmark();
  // The innermost face around both.
  const auto depth = [](const SegmentFace* f) { return f ? f->depth : -1; };
  while (below != above) {
    const int32_t db = depth(below), da = depth(above);
    if (db >= da) below = below->parent;
    if (da >= db) above = above->parent;
  }
  return below;
}

}  // namespace KOVA
