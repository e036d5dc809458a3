// The graph's pooled records besides the edges, and how any pooled record finds its memory.
// Each record kind has its pool in the thread's record (the graph scope of the graph at work
// installs the pools and its arena there); a record the pool cannot hold comes from the arena.
// Records are never freed one by one, but for sweep entries, which go back to where they came
// from: their own pool, or the arena. Everything goes when the graph is emptied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "obcore/wks.h"

namespace KOVA {

struct GraphSegment;
struct SegmentEdge;
class SegmentGraph;

// A block of `bytes` from the pool in `slot` of the thread's record, or from the arena there.
// Throws SegmentGraphError "no graph is active" when no graph scope is open, std::bad_alloc when
// the arena cannot grow.
void* AllocateGraphRecord(FixedBlockHeap* ThreadGlobals::*slot, size_t bytes);
// A block back to the owner it came from: the pool in `slot` when the pool holds it, else the
// arena of the active graph when the block lies there. Any other block is left alone (it belongs
// to a graph that frees it with everything else).
void FreeGraphRecord(FixedBlockHeap* ThreadGlobals::*slot, void* block, size_t bytes) noexcept;

// A pooled record kind: memory from its own pool, freed with the graph.
template <FixedBlockHeap* ThreadGlobals::*Slot>
struct GraphPooled {
  static void* operator new(size_t bytes) { return AllocateGraphRecord(Slot, bytes); }
  static void operator delete(void*) noexcept {}
};

// The sweep's records. Segments are the graph's own records.
struct QueueEvent {
  int32_t kind;  // 1 start, 2 end, 4 simple intersection, 8 complex intersection, 16 finished edge
  WKSPoint point;
};

struct FromEvent : QueueEvent, GraphPooled<&ThreadGlobals::fromEventHeap> {
  uint32_t labels = 0;
  const GraphSegment* segment = nullptr;
  const GraphSegment* parent = nullptr;
};

struct SweepSegment : GraphPooled<&ThreadGlobals::sweepSegmentHeap> {
  const GraphSegment* segment = nullptr;
  const GraphSegment* parent = nullptr;
  SegmentEdge* currentEdge = nullptr;
  uint32_t labels = 0;
  int16_t slabLow = 0, slabHigh = 0;
  uint8_t flags = 0;
  uint64_t entryOrder = 0;  // the order of its sweep-status entries, one for all its slabs
};

struct ToEvent : QueueEvent, GraphPooled<&ThreadGlobals::toEventHeap> {
  SweepSegment* sweepSegment = nullptr;
};

struct SimpleIntersectionEvent : QueueEvent, GraphPooled<&ThreadGlobals::simpleIntersectionEventHeap> {
  SweepSegment* a = nullptr;
  SweepSegment* b = nullptr;
  double ta = 0, tb = 0;
  bool touch = false;
};

// An edge the end handling finished whole (kind 16): it reaches the edge array in the x order of
// its from point. From the ordinary heap; deleted when the intersection phase takes it.
struct FinishedEdgeEvent : QueueEvent {
  SegmentEdge* edge = nullptr;
};

// Several crossings within the tolerance merged into one node (kind 8): every sweep segment that
// passes through or ends at the node, with the node's parameter on it (a segment may appear
// more than once). Made with plain new and handed to the graph (SegmentGraph::Keep), which
// frees it when it is emptied; it outlives the sweep step that handles it.
struct ComplexIntersectionEvent : QueueEvent {
  struct Entry {
    SweepSegment* segment;
    double t;
  };
  // One edge end at the node, as the radial sort answers it.
  struct RadialSortElement {
    SegmentEdge* edge = nullptr;
    double angle = 0;              // the sort key in radians
    bool atFrom = false;           // the edge's from end lies at the node
    bool createdToNode = false;    // the sort made this edge from its segment's start to the node
    bool createdFromNode = false;  // the sort made this edge starting at the node
  };

  // Kind 8 at e's point with e's two entries (each twice when e is a touch).
  explicit ComplexIntersectionEvent(const SimpleIntersectionEvent& e);
  // Adds the crossing p of a and b (a segment already present is dropped, each one kept twice
  // for a touch); true when the node point moved (halfway towards an earlier p), and the
  // caller must queue the event again at its new place.
  bool Merge(const WKSPoint& p, SweepSegment* a, SweepSegment* b, double ta, double tb, bool touch);
  // Takes in another node that stands within the tolerance: its entries of segments not present
  // yet, each copy of them, and the node point moves as for a crossing at the other's point.
  // True when it moved.
  bool Merge(const ComplexIntersectionEvent& other);
  // Creates and closes the edges of the node's segments in `graph` and answers the edge ends at
  // the node in clockwise order. Throws DynamicSnapError at the node point.
  void SortRadial(SegmentGraph& graph, std::vector<RadialSortElement>& out);

  std::vector<Entry> entries;

 private:
  // Halfway towards p when p comes first (x, then y); true when the point moved.
  bool MoveTowards(const WKSPoint& p);
};

// Deleted one by one as the sweep status changes: back to its own pool or the arena.
struct SweepEntry {
  SweepSegment* sweepSegment = nullptr;
  int16_t slab = 0;
  // Newer entries of a slab have greater orders and stand first; a key left at the greatest
  // order finds the slab's first entry.
  uint64_t order = UINT64_MAX;

  static void* operator new(size_t bytes) { return AllocateGraphRecord(&ThreadGlobals::sweepEntryHeap, bytes); }
  static void operator delete(void* block, size_t bytes) noexcept {
    FreeGraphRecord(&ThreadGlobals::sweepEntryHeap, block, bytes);
  }
};

// Where a linear input's part starts, for the chain operations.
struct GraphRoot {
  WKSPoint start{};
  double startAngle = 0;  // radians in (-pi, pi], the first segment's tangent at its start
  int32_t part = 0;
  uint32_t label = 0;
  SegmentEdge* edge = nullptr;  // the edge where the part starts; null until resolved
  const GraphSegment* firstSegment = nullptr;
  uint8_t flags = 0;  // bit 0 the part starts at the edge's from end; bit 1 used; bit 2 closed
};

}  // namespace KOVA
