/*
 * Sizes, fills, indexes and empties the storage of a planar segment graph, and orders the events
 * of its sweep. PreflightMemory makes the pools and the sweep lists, AddInput and AddSegment
 * record what is loaded, and edges come from the edge pool through a GraphScope, which puts the
 * graph's pools and arena into the thread's record. Bookkeeping over edges walks only the
 * published ones, those below m_edgeCount. The lists point into the pools, so emptying takes the
 * lists down first, and whatever replaces the pools refreshes the thread's slots through
 * Reinstall.
 */
#include "geometry/graph/SegmentGraph.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <variant>

#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/graph/GraphErrors.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

// A pool's room for `blocks` records, committed c_PoolStep at a time (or `step` when smaller).
std::unique_ptr<FixedBlockHeap> MakePool(size_t blockSize, size_t blocks, size_t step) {
  // Blocks are held first because they are the upper bound of the step: with at least 1 block, the
  // second clamp never gets a range whose top lies below its bottom.
  blocks = std::clamp<size_t>(blocks, 1, ObBlockRange::kMaxBlocks);
  step = std::clamp<size_t>(step, 1, blocks);
  return std::make_unique<FixedBlockHeap>(blockSize, blocks, step);
}

// Truncated toward zero, and held where a pool can count.
size_t Count(double x) {
  // Written as a negation so that NaN answers 0 too. The upper bound is tested before the cast
  // because converting a double that size_t cannot hold is undefined.
  if (!(x > 0)) return 0;
  if (x >= static_cast<double>(ObBlockRange::kMaxBlocks)) return ObBlockRange::kMaxBlocks;
  return static_cast<size_t>(x);
}

}  // namespace

// ---- scope ----

GraphScope::Slots GraphScope::Read(const ThreadGlobals& g) noexcept {
  // The values are matched to Slots by position. Six of the seven have the same type, so a swapped
  // pair would compile and send records to the wrong pool.
  return {g.fromEventHeap, g.toEventHeap, g.sweepSegmentHeap, g.simpleIntersectionEventHeap,
          g.segmentEdgeHeap, g.sweepEntryHeap, g.graphArena};
}

void GraphScope::Write(ThreadGlobals& g, const Slots& s) noexcept {
  g.fromEventHeap = s.fromEvents;
  g.toEventHeap = s.toEvents;
  g.sweepSegmentHeap = s.sweepSegments;
  g.simpleIntersectionEventHeap = s.simpleIntersections;
  g.segmentEdgeHeap = s.edges;
  g.sweepEntryHeap = s.sweepEntries;
  g.graphArena = s.arena;
}

GraphScope::GraphScope(SegmentGraph& graph) : m_graph(graph), m_globals(GetGlobals()) {
  m_saved = Read(*m_globals);
  const Slots own = graph.OwnSlots();
  // The arena tells whose slots these are: it is a member with one address for the graph's whole
  // life, while the pools change with each preflight.
  m_nested = m_saved.arena == own.arena;
  Write(*m_globals, own);
}

GraphScope::~GraphScope() {
  // Within another scope of the same graph, the graph's pools as they are now: this scope may
  // have destroyed the ones it found.
  Write(*m_globals, m_nested ? m_graph.OwnSlots() : m_saved);
}

// ---- graph ----

class SegmentGraph::EdgeItems final : public SpatialIndexItems {
 public:
  explicit EdgeItems(const SegmentGraph& graph) : m_graph(graph) {}
  // Held to the largest LONG, the type in which the index counts its items.
  LONG IndexItemCount() override { return static_cast<LONG>(std::min<size_t>(m_graph.EdgeCount(), 0x7FFFFFFF)); }
  WKSEnvelope IndexItemEnvelope(LONG item) override {
    const GraphSegment* s = m_graph.Edge(static_cast<size_t>(item))->segment;
    // An edge without a segment still answers, with an empty box, so that item numbers stay equal
    // to positions in the edge array.
    return s ? SegmentExtent(*s) : WKS::EmptyEnvelope();
  }

 private:
  const SegmentGraph& m_graph;
};

// Defined here because the header only forward-declares SpatialIndexMgr; the index is given up by
// Release, not by delete.
void SegmentGraph::IndexRelease::operator()(SpatialIndexMgr* index) const noexcept { index->Release(); }

SegmentGraph::SegmentGraph() : m_tolerance(c_WKSNaN), m_envelope(WKS::EmptyEnvelope()) {}

SegmentGraph::~SegmentGraph() {
  SetEmpty();
  // SetEmpty has already put null pools into the slots if they named this graph; the arena is a
  // member and dies with it, so its slot is cleared last.
  if (ThreadGlobals* g = PeekGlobals(); g && g->graphArena == &m_arena) g->graphArena = nullptr;
}

void SegmentGraph::Reinstall() noexcept {
  // The arena slot names this graph exactly while one of its scopes is open on the thread.
  if (ThreadGlobals* g = PeekGlobals(); g && g->graphArena == &m_arena) GraphScope::Write(*g, OwnSlots());
}

GraphScope::Slots SegmentGraph::OwnSlots() noexcept {
  return {m_fromEventPool.get(), m_toEventPool.get(), m_sweepSegmentPool.get(), m_simpleIntersectionPool.get(),
          m_edgePool.get(),      m_sweepEntryPool.get(), &m_arena};
}

void SegmentGraph::PreflightMemory(size_t n) {
  // After Recycle the edge pool is null, so this branch is skipped and the spare pools survive to
  // be used below. SetEmpty would free them.
  if (Preflighted()) SetEmpty();
  // A pool kept by Recycle serves again when its records are of the size and it has the room.
  const auto MakePool = [this](size_t blockSize, size_t blocks, size_t step) {
    // Spares are matched by record size and room, not by the list they once served. One that was
    // handed out is null afterwards and is passed over by later calls.
    for (auto& spare : m_sparePools)
      if (spare && spare->BlockSize() == blockSize && spare->Capacity() >= std::clamp<size_t>(blocks, 1, ObBlockRange::kMaxBlocks)) {
        spare->Reset();
        return std::move(spare);
      }
    return KOVA::MakePool(blockSize, blocks, step);
  };
  // For n = 10000 this gives 11000 events, 15000 edges and 5 * 104 + 100 = 620 sweep entries, 104
  // being the whole part of the square root of 11000.
  const double segments = static_cast<double>(n);
  const size_t events = Count(1.1 * segments);
  const size_t edges = Count(1.5 * segments);
  const size_t entries = Count(5.0 * std::floor(std::sqrt(static_cast<double>(events))) + 100);
  // Made aside and taken over together: a failure leaves the graph as it was.
  auto fromEvents = MakePool(sizeof(FromEvent), events, std::min(events, c_PoolStep));
  auto toEvents = MakePool(sizeof(ToEvent), events, std::min(events, c_PoolStep));
  auto edgePool = MakePool(sizeof(SegmentEdge), edges, std::min(edges, c_PoolStep));
  auto sweepSegments = MakePool(sizeof(SweepSegment), events, std::min(events, c_PoolStep));
  auto simple = MakePool(sizeof(SimpleIntersectionEvent), events, std::min(events, c_PoolStep));
  auto sweepEntries = MakePool(sizeof(SweepEntry), entries, std::min(entries, c_PoolStep));
  auto status = std::make_unique<SweepStatus>(SlabOrder{}, 100);
  auto queue = std::make_unique<EventQueue>(EventOrder{this}, 5000);
  auto crossings = std::make_unique<IntersectionQueue>(IntersectionOrder{this}, 5000);
  // The last step that can throw; the moves below cannot, so the members change together.
  m_edges.reserve(edges);
  m_status = std::move(status);
  m_events = std::move(queue);
  m_intersections = std::move(crossings);
  m_fromEventPool = std::move(fromEvents);
  m_toEventPool = std::move(toEvents);
  m_edgePool = std::move(edgePool);
  m_sweepSegmentPool = std::move(sweepSegments);
  m_simpleIntersectionPool = std::move(simple);
  m_sweepEntryPool = std::move(sweepEntries);
  // Spares that were too small or of another record size are freed here.
  m_sparePools.clear();
  // With a scope of this graph open, the thread's slots must name the new pools before the next
  // record is allocated.
  Reinstall();
}

void SegmentGraph::Set2D(bool clearVisited) noexcept {
  m_is2D = true;
  for (size_t i = 0; i < m_edgeCount; ++i) {
    SegmentEdge* e = m_edges[i];
    e->labels |= EdgeLabels::c_AreaEdge;
    if (clearVisited) e->Clear(EdgeFlags::c_Visited);
  }
}

size_t SegmentGraph::AddInput(const void* owner) {
  LabelAssociation input;
  input.owner = owner;
  // The label keeps the low 8 bits of the label bit: after emptying, the first eight inputs get 1,
  // 2, 4 and so on up to 128.
  input.label = static_cast<uint8_t>(m_labelBit);
  m_inputs.push_back(std::move(input));
  m_labelBit <<= 1;
  return m_inputs.size() - 1;
}

uint8_t SegmentGraph::FindLabel(const void* owner) const noexcept {
  const size_t i = FindIndex(owner);
  // 255 can stand for "none" because no single label bit has that value.
  return i < m_inputs.size() ? m_inputs[i].label : 255;
}

size_t SegmentGraph::FindIndex(const void* owner) const noexcept {
  size_t i = 0;
  while (i < m_inputs.size() && m_inputs[i].owner != owner) ++i;
  return i;
}

uint8_t SegmentGraph::GetLabel(size_t index) const {
  if (index >= m_inputs.size()) throw SegmentGraphError("no such input");
  return m_inputs[index].label;
}

void SegmentGraph::UpdateEdgeLabels(uint8_t from, uint8_t to, bool clearVisited) noexcept {
  for (size_t i = 0; i < m_edgeCount; ++i) {
    SegmentEdge* e = m_edges[i];
    // Each edge is tested once against its labels as they stand. From 1 to 2, an edge labelled 1
    // becomes 2, while one labelled 3 is left as it is.
    if (e->HasEdgeLabels(from, LabelContainment::Exact)) e->SetEdgeLabels(to);
    if (clearVisited) e->Clear(EdgeFlags::c_Visited);
  }
}

void SegmentGraph::AddReorientationMarker(size_t index, const GraphSegment* segment) {
  m_inputs.at(index).markers.push_back(segment);
}

void SegmentGraph::ForgetReorientationMarkers(const void* owner) noexcept {
  const size_t i = FindIndex(owner);
  // Swapping with an empty vector gives the storage back, which clear() would not promise.
  if (i < m_inputs.size()) std::vector<const GraphSegment*>().swap(m_inputs[i].markers);
}

GraphSegment* SegmentGraph::AddSegment(const SegmentValue& value, size_t input, int32_t part, int32_t index,
                                       bool reversed, const GraphSegment* parent) {
  auto* s = new (m_arena.Allocate(sizeof(GraphSegment), alignof(GraphSegment))) GraphSegment();
  s->kind = KindOf(value);
  s->reversed = reversed;
  s->input = static_cast<uint32_t>(input);
  s->part = part;
  s->index = index;
  s->parent = parent;
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        s->ends = EndsOf(v);
        // A straight segment is fully described by its ends, so only the other kinds get a copy of
        // their value. Record and copy both lie in the arena and last until the graph is emptied.
        if constexpr (!std::is_same_v<T, Ends>) s->curve = new (m_arena.Allocate(sizeof(T), alignof(T))) T(v);
      },
      value);
  ++m_segmentCount;
  return s;
}

SegmentEdge* SegmentGraph::NewEdge() {
  // The edge's operator new takes its block from the pool named in the thread's record, so the
  // graph's pools must be installed even when the caller has no scope open.
  GraphScope scope(*this);
  return new SegmentEdge();
}

SegmentFace* SegmentGraph::NewFace() {
  // Room is made first so that push_back cannot fail once the face has been allocated.
  m_faces.reserve(m_faces.size() + 1);
  auto* f = new (m_arena.Allocate(sizeof(SegmentFace), alignof(SegmentFace))) SegmentFace();
  m_faces.push_back(f);
  return f;
}

void SegmentGraph::UpdateEnvelope() {
  // An envelope given through SetEnvelope counts as valid too, and is then kept instead of the
  // union.
  if (m_envelopeValid) return;
  WKSEnvelope e = WKS::EmptyEnvelope();
  for (size_t i = 0; i < m_edgeCount; ++i)
    if (const GraphSegment* s = m_edges[i]->segment) e = WKS::Union(e, SegmentExtent(*s));
  m_envelope = e;
  m_envelopeValid = true;
}

void SegmentGraph::BuildIndex() {
  if (m_index) return;
  UpdateEnvelope();
  // The adapter reads the graph's current edges on each call, so it is made once and outlives
  // every dropped index.
  if (!m_items) m_items = std::make_unique<EdgeItems>(*this);
  m_index.reset(new SpatialIndexMgr(*m_items, m_envelope));
}

// Boxes are those of whole segments, so an edge can be answered although its own stretch of the
// segment lies outside the box.
void SegmentGraph::QueryEdges(const WKSEnvelope& box, std::vector<SegmentEdge*>& out) {
  BuildIndex();
  std::vector<int32_t> items;
  m_index->Query(box, items);
  out.reserve(out.size() + items.size());
  // Items are positions in the edge array, which is why an index must not outlive a change of
  // those positions.
  for (int32_t i : items) out.push_back(m_edges[static_cast<size_t>(i)]);
}

void SegmentGraph::DropIndex() noexcept { m_index.reset(); }

void SegmentGraph::ClearVisitedFlag() noexcept {
  for (size_t i = 0; i < m_edgeCount; ++i) m_edges[i]->Clear(EdgeFlags::c_Visited);
}

void SegmentGraph::ClearAllVisitedFlags() noexcept {
  constexpr uint16_t marks = EdgeFlags::c_VisitedFrom | EdgeFlags::c_VisitedTo | EdgeFlags::c_RightClaimed |
                             EdgeFlags::c_LeftClaimed | EdgeFlags::c_Passed | EdgeFlags::c_Visited;
  for (size_t i = 0; i < m_edgeCount; ++i) m_edges[i]->Clear(marks);
  for (SegmentFace* f : m_faces) f->flags &= static_cast<uint8_t>(~SegmentFace::c_Visited);
}

void SegmentGraph::CompressEdgeArray(bool resetMarks) noexcept {
  // The from and to visited marks are not in this set, unlike in ClearAllVisitedFlags: kept edges
  // carry them on.
  constexpr uint16_t marks =
      EdgeFlags::c_RightClaimed | EdgeFlags::c_LeftClaimed | EdgeFlags::c_Passed | EdgeFlags::c_Visited;
  size_t write = 0;
  for (size_t read = 0; read < m_edgeCount; ++read) {
    SegmentEdge* e = m_edges[read];
    if (e->Has(EdgeFlags::c_Deleted)) continue;
    if (resetMarks) {
      e->Clear(marks);
      e->root = nullptr;
    }
    // The write position never passes the read position, so no edge is overwritten before it has
    // been looked at.
    m_edges[write++] = e;
  }
  // With nothing deleted the positions are unchanged, so index and envelope stay good; the marks
  // have been reset all the same.
  if (write == m_edgeCount) return;
  // Edges appended beyond the published ones move down behind the kept ones.
  m_edges.erase(m_edges.begin() + static_cast<std::ptrdiff_t>(write),
                m_edges.begin() + static_cast<std::ptrdiff_t>(m_edgeCount));
  // With 5 published edges, 2 of them deleted, and 1 appended but unpublished, the count becomes 3
  // and the unpublished edge moves from position 5 to 3.
  m_edgeCount = write;
  m_envelopeValid = false;
  DropIndex();
}

void SegmentGraph::DeleteFaces() noexcept {
  for (size_t i = 0; i < m_edgeCount; ++i) {
    SegmentEdge* e = m_edges[i];
    e->leftFace = e->rightFace = nullptr;
    if (!e->IsAreaEdge()) {
      e->SetLeftLabels(0);
      e->SetRightLabels(0);
    }
  }
  // The edges dropped their face pointers above, before the memory goes back to the arena.
  for (SegmentFace* f : m_faces) m_arena.Recycle(f, sizeof(SegmentFace));
  m_faces.clear();
}

void SegmentGraph::Recycle() noexcept {
  std::unique_ptr<FixedBlockHeap>* const pools[] = {&m_fromEventPool,          &m_toEventPool,  &m_sweepEntryPool,
                                                    &m_sweepSegmentPool,       &m_edgePool,     &m_simpleIntersectionPool};
  std::vector<std::unique_ptr<FixedBlockHeap>> spare;
  try {
    // Room for all six is reserved up front so that the push_backs below cannot throw in a
    // noexcept function. If even this fails, the graph is simply emptied and no pool is kept.
    spare.reserve(std::size(pools));
  } catch (...) {
    SetEmpty();
    return;
  }
  // The lists hold pointers into the pools: they go before the pools are taken aside.
  m_intersections.reset();
  m_events.reset();
  m_status.reset();
  for (auto* pool : pools)
    if (*pool) spare.push_back(std::move(*pool));
  // The pools wait in the local vector because SetEmpty clears m_sparePools; the members moved
  // from are null, so its resets free nothing of them.
  SetEmpty();
  m_sparePools = std::move(spare);
}

void SegmentGraph::SetEmpty() noexcept {
  m_sparePools.clear();
  // Nothing is allocated here, so no scope is needed; slots that name this graph's pools are
  // moved off them below, before anything could allocate from a destroyed pool.
  DropIndex();
  m_envelopeValid = false;
  m_tracing = false;
  std::vector<GraphRoot>().swap(m_roots);
  // Nothing of an input was changed, so pending markers have nothing to turn back.
  std::vector<LabelAssociation>().swap(m_inputs);
  std::vector<SegmentEdge*>().swap(m_edges);
  m_edgeCount = 0;
  // Kept records are destroyed newest first, while the pools and the arena still stand.
  for (size_t i = m_kept.size(); i-- > 0;) m_kept[i].destroy(m_kept[i].record);
  std::vector<KeptRecord>().swap(m_kept);
  std::vector<SegmentFace*>().swap(m_faces);
  // The lists hold pointers into the pools: they go first.
  m_intersections.reset();
  m_events.reset();
  m_status.reset();
  m_eventScratch.clear();
  m_sweepChanges.clear();
  m_fromEventPool.reset();
  m_toEventPool.reset();
  m_sweepEntryPool.reset();
  m_sweepSegmentPool.reset();
  m_edgePool.reset();
  m_simpleIntersectionPool.reset();
  m_arena.Reset();
  // Runs after the resets, so an open scope of this graph now sees null pools until the next
  // PreflightMemory.
  Reinstall();
  m_segmentCount = 0;
  m_labelBit = 1;
  m_ownership = Ownership::Inputs;
  m_split = false;
  m_is2D = false;
}

// With a tolerance of 0.01, x values 1.000 and 1.005 count as equal and y decides, however small
// its difference.
int EventOrder::operator()(const QueueEvent* key, const QueueEvent* element, SkipListIterator<QueueEvent>*) const {
  const double tol = graph->GetTolerance();
  const double dx = key->point.X - element->point.X;
  if (dx > tol) return 1;
  if (dx < -tol) return -1;
  if (key->point.Y > element->point.Y) return 1;
  if (key->point.Y < element->point.Y) return -1;
  // Kind 1 is a start event, and both kinds are checked before the casts to FromEvent. The throw
  // comes out of whichever list operation made the comparison.
  if (key->kind == 1 && element->kind == 1) {
    const GraphSegment* segment = static_cast<const FromEvent*>(key)->segment;
    if (segment == static_cast<const FromEvent*>(element)->segment) throw DuplicateSegmentError(segment);
  }
  return 0;
}

int IntersectionOrder::operator()(const QueueEvent* key, const QueueEvent* element,
                                  SkipListIterator<QueueEvent>*) const {
  const double tol = graph->GetTolerance();
  // Tested before x and y so that nearness in y also counts as equal: with a tolerance of 0.01,
  // (1, 2.000) and (1, 2.004) are one place here, while EventOrder would set them apart by y.
  if (WKS::Norm(WKS::Sub(key->point, element->point), 0) <= tol) return 0;
  const double dx = key->point.X - element->point.X;
  if (dx > tol) return 1;
  if (dx < -tol) return -1;
  if (key->point.Y > element->point.Y) return 1;
  if (key->point.Y < element->point.Y) return -1;
  return 0;
}

}  // namespace KOVA
