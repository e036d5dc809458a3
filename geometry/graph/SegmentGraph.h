// The planar graph of the segments of several inputs. Each input gets one label bit; every edge
// is a stretch of one of the graph's segment records and carries the labels of the inputs it
// lies on and of the inputs whose area lies on its left and on its right. This is the object:
// its sizing, pools, labels, extent, the bookkeeping over edges and faces, and emptying. Loading,
// the sweep and the operators are built on it.
//
// Values, never objects: the graph holds its own segment records (GraphSegment) and never makes,
// holds, walks or changes an input's segment objects. What loading turned against an input is
// state kept per input (its reorientation markers), settled by the caller through
// ApplyReorientationMarkers or ForgetReorientationMarkers.
//
// Memory: six fixed-block pools sized by PreflightMemory for the expected segment count, and an
// arena for everything the pools cannot hold, for the segment records and their curve values and
// for faces. Every operation runs inside a GraphScope, which installs the graph's pools and
// arena in the thread's record (where the pooled records' operator new finds them) and puts back
// what was there on every way out. SetEmpty frees all of it at once.
//
// One thread uses a graph from preflight to destruction; several graphs may live on one thread.
// Failures throw: std::bad_alloc, or a SegmentGraphError (GraphErrors.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "framework/BlockArena.h"
#include "framework/SkipList.h"
#include "framework/ThreadGlobals.h"
#include "geometry/graph/GraphRecords.h"
#include "geometry/graph/GraphSegment.h"
#include "geometry/graph/SegmentEdge.h"
#include "geometry/graph/SegmentFace.h"
#include "geometry/polycurves/core/PolyView.h"
#include "geometry/segments/SegmentPairs.h"
#include "kernel/SegmentValue.h"
#include "obcore/obheap.h"
#include "obcore/wks.h"

struct IGeometry;
struct IEnumGeometry;

namespace KOVA {

class SegmentGraph;
class SpatialIndexMgr;

// The graph's pools and arena in the thread's record for as long as it lives; what was there
// before comes back when it ends. Scopes of one graph nest: an inner scope that emptied or
// re-sized the graph leaves the graph's current pools in place, never ones it destroyed.
class GraphScope {
 public:
  explicit GraphScope(SegmentGraph& graph);
  ~GraphScope();
  GraphScope(const GraphScope&) = delete;
  GraphScope& operator=(const GraphScope&) = delete;

  // The seven graph slots of the thread's record.
  struct Slots {
    FixedBlockHeap* fromEvents;
    FixedBlockHeap* toEvents;
    FixedBlockHeap* sweepSegments;
    FixedBlockHeap* simpleIntersections;
    FixedBlockHeap* edges;
    FixedBlockHeap* sweepEntries;
    BlockArena* arena;
    bool operator==(const Slots&) const = default;
  };
  static Slots Read(const ThreadGlobals& g) noexcept;
  static void Write(ThreadGlobals& g, const Slots& slots) noexcept;

 private:
  SegmentGraph& m_graph;
  ThreadGlobals* m_globals;
  Slots m_saved;
  bool m_nested;  // the saved slots were this graph's own
};

// The orders of the sweep's three lists, on the graph's cluster tolerance (callers put the same
// in force on the thread). Each answers negative, 0 or positive for key against element.
//   event queue          x with the tolerance, then y exactly; two start events of one segment
//                        throw DuplicateSegmentError
//   intersection queue   0 within the tolerance (norm metric 0), else as the event queue
//   sweep status         by slab, then newest first: a segment's entries are found by its own
//                        order, not by a walk over its slabs
struct EventOrder {
  const SegmentGraph* graph;
  int operator()(const QueueEvent* key, const QueueEvent* element, SkipListIterator<QueueEvent>*) const;
};
struct IntersectionOrder {
  const SegmentGraph* graph;
  int operator()(const QueueEvent* key, const QueueEvent* element, SkipListIterator<QueueEvent>*) const;
};
struct SlabOrder {
  int operator()(const SweepEntry* key, const SweepEntry* element, SkipListIterator<SweepEntry>*) const {
    if (key->slab != element->slab) return key->slab < element->slab ? -1 : 1;
    return key->order > element->order ? -1 : key->order < element->order ? 1 : 0;
  }
};

class SegmentGraph {
 public:
  using EventQueue = SkipList<QueueEvent, SkipListStorage::Pointers, EventOrder>;
  using IntersectionQueue = SkipList<QueueEvent, SkipListStorage::Pointers, IntersectionOrder>;
  using SweepStatus = SkipList<SweepEntry, SkipListStorage::Pointers, SlabOrder>;

  // Who the edges' segments belong to; the mode the callers set, kept for them.
  enum class Ownership : int32_t { Graph = 0, Inputs = 1 };

  // One loaded input.
  struct LabelAssociation {
    const void* owner = nullptr;  // the input's identity, as the loader recorded it
    uint8_t label = 0;            // its label bit, in 8 bits
    // Records loading turned against the input and not yet settled.
    std::vector<const GraphSegment*> markers;
    // Attributes through the graph: the input's awareness as loading read it (PolyCore::c_Aware*
    // bits), which the operators' frame reads in place of asking the input.
    uint8_t awareness = 0;
  };

  // The growth step of the pools: blocks committed at a time.
  static constexpr size_t c_PoolStep = 5000;

  SegmentGraph();
  ~SegmentGraph();
  SegmentGraph(const SegmentGraph&) = delete;
  SegmentGraph& operator=(const SegmentGraph&) = delete;

  // ---- construction and sizing ----
  // Pools for about n segments: 1.1 n events, 1.5 n edges and 5 sqrt(1.1 n) + 100 sweep
  // entries, committed in steps of at most c_PoolStep blocks; the edge array reserved for
  // 1.5 n. A graph preflighted before is emptied first.
  void PreflightMemory(size_t n);
  bool Preflighted() const noexcept { return m_edgePool != nullptr; }
  // The scope every operation runs in (see GraphScope).
  [[nodiscard]] GraphScope SetActive() { return GraphScope(*this); }
  void SetTolerance(double tolerance) noexcept { m_tolerance = tolerance; }
  double GetTolerance() const noexcept { return m_tolerance; }  // NaN until set
  void SetOwner(Ownership ownership) noexcept { m_ownership = ownership; }
  Ownership GetOwnership() const noexcept { return m_ownership; }
  void SetEnvelope(const WKSEnvelope& envelope) noexcept {
    m_envelope = envelope;
    m_envelopeValid = true;
  }
  const WKSEnvelope& Envelope() const noexcept { return m_envelope; }
  bool EnvelopeValid() const noexcept { return m_envelopeValid; }
  void Set1D() noexcept { m_is1D = true; }
  // Marks every edge an area edge; with clearVisited also clears their visited marks.
  void Set2D(bool clearVisited) noexcept;
  bool Is1D() const noexcept { return m_is1D; }
  bool Is2D() const noexcept { return m_is2D; }
  void SetPlanarizeMode(int32_t mode) noexcept { m_planarizeMode = mode; }
  int32_t PlanarizeMode() const noexcept { return m_planarizeMode; }
  bool Halted() const noexcept { return m_halted; }
  void SetHalted(bool halted) noexcept { m_halted = halted; }
  // Some input segment was split into y-monotone pieces.
  void SetSplitPieces() noexcept { m_split = true; }
  bool SplitPieces() const noexcept { return m_split; }
  void SetOverlapFavoursFirst(bool on) noexcept { m_overlap = on; }
  bool OverlapFavoursFirst() const noexcept { return m_overlap; }
  void SetTracing(bool on) noexcept { m_tracing = on; }
  bool Tracing() const noexcept { return m_tracing; }
  void SetPartIndex(int32_t part) noexcept { m_partIndex = part; }
  int32_t PartIndex() const noexcept { return m_partIndex; }

  // ---- labels and inputs ----
  // The label bit the next input gets: 1 after construction and emptying, doubled per input.
  uint32_t LabelBit() const noexcept { return m_labelBit; }
  void SetLabelBit(uint32_t bit) noexcept { m_labelBit = bit; }
  // Records an input under the next label bit and doubles the bit; answers its index.
  size_t AddInput(const void* owner);
  size_t InputCount() const noexcept { return m_inputs.size(); }
  // The label of the first input recorded with this owner, or 255 when there is none.
  uint8_t FindLabel(const void* owner) const noexcept;
  // Its index, or the number of inputs when there is none.
  size_t FindIndex(const void* owner) const noexcept;
  // The label of input `index`; throws SegmentGraphError "no such input" past the end.
  uint8_t GetLabel(size_t index) const;
  // The owner of input `index`, or null past the end.
  const void* GetOwner(size_t index) const noexcept { return index < m_inputs.size() ? m_inputs[index].owner : nullptr; }
  const LabelAssociation& Input(size_t index) const { return m_inputs.at(index); }
  // Every edge whose edge labels are exactly `from` gets `to`; clearVisited clears every edge's
  // visited mark.
  void UpdateEdgeLabels(uint8_t from, uint8_t to, bool clearVisited) noexcept;
  // A record loading turned against input `index`.
  void AddReorientationMarker(size_t index, const GraphSegment* segment);
  // Settles the pending markers of the first input with this owner: each goes to turnBack (the
  // caller turns back what it made of that record), then none is pending. Answers how many
  // there were; nothing happens for an owner not loaded.
  template <class F>
  size_t ApplyReorientationMarkers(const void* owner, F&& turnBack) {
    const size_t i = FindIndex(owner);
    if (i == m_inputs.size()) return 0;
    std::vector<const GraphSegment*> markers;
    markers.swap(m_inputs[i].markers);
    for (const GraphSegment* s : markers) turnBack(*s);
    return markers.size();
  }
  size_t ApplyReorientationMarkers(const void* owner) {
    return ApplyReorientationMarkers(owner, [](const GraphSegment&) {});
  }
  // Drops them unsettled: the caller replaces what was made of them.
  void ForgetReorientationMarkers(const void* owner) noexcept;

  // ---- segments, edges, faces and extent ----
  // A segment record holding a copy of the value (a curve's in the arena).
  GraphSegment* AddSegment(const SegmentValue& value, size_t input, int32_t part, int32_t index, bool reversed,
                           const GraphSegment* parent);
  size_t SegmentCount() const noexcept { return m_segmentCount; }
  // A new edge from the edge pool, alone at both nodes; not yet in the edge array.
  SegmentEdge* NewEdge();
  // Into the edge array after every other (beyond the published edges until PublishEdges).
  void AppendEdge(SegmentEdge* edge) { m_edges.push_back(edge); }
  // Every edge of the array becomes part of the graph (an index over fewer is dropped).
  void PublishEdges() noexcept {
    if (m_edgeCount != m_edges.size()) DropIndex();
    m_edgeCount = m_edges.size();
  }
  size_t EdgeCount() const noexcept { return m_edgeCount; }
  SegmentEdge* Edge(size_t i) const noexcept { return m_edges[i]; }
  const std::vector<SegmentEdge*>& EdgeArray() const noexcept { return m_edges; }
  // A new face (every field 0) appended to the faces.
  SegmentFace* NewFace();
  size_t FaceCount() const noexcept { return m_faces.size(); }
  SegmentFace* Face(size_t i) const noexcept { return m_faces[i]; }
  std::vector<GraphRoot>& Roots() noexcept { return m_roots; }

  // Takes over a record the graph frees when it is emptied (the sweep's merged intersection
  // nodes); answers it.
  template <class T>
  T* Keep(T* record) {
    std::unique_ptr<T> held(record);
    m_kept.push_back({record, [](void* p) noexcept { delete static_cast<T*>(p); }});
    return held.release();
  }

  // When the envelope is not valid: the union of the whole segments of the edges.
  void UpdateEnvelope();
  // The spatial index over the edges (each by its whole segment's extent), when there is none;
  // it is dropped when the edges change (compression, emptying).
  void BuildIndex();
  bool HasIndex() const noexcept { return m_index != nullptr; }
  // The edges whose boxes meet the box, in edge-array order, appended (the index is built first).
  void QueryEdges(const WKSEnvelope& box, std::vector<SegmentEdge*>& out);
  void ClearVisitedFlag() noexcept;
  // Clears visited marks, side claims and the passed mark of every edge, and every face's
  // visited mark.
  void ClearAllVisitedFlags() noexcept;
  // Drops the deleted edges, keeping the order of the others; resetMarks also clears the kept
  // edges' side claims, passed and visited marks and root links. When an edge went, the
  // envelope is no longer valid.
  void CompressEdgeArray(bool resetMarks) noexcept;
  // The face reset: no faces; every edge loses its faces, and its side labels unless it is an
  // area edge.
  void DeleteFaces() noexcept;

  // ---- loading inputs (GraphLoading.cpp) ----
  // Loading turns inputs into start events of the sweep: each segment is read as a value,
  // short runs are merged, each segment is cut into y-monotone pieces, and each piece becomes a
  // record (AddSegment) and one start event carrying its label word. A linear part also leaves
  // a root. Nothing of an input is changed; a piece turned against its input is marked on it.
  // An input with a coordinate that is not a number is refused as a whole before anything of
  // it is recorded or queued: GraphResultError with VX_E_PLANARIZE_FAILED. Loading needs a
  // preflighted graph with its tolerance set (else SegmentGraphError).
  enum class InputKind : uint8_t { Polyline, Polygon, Path, Ring, Envelope, Other };
  // No input: records of a load without a label association.
  static constexpr size_t c_NoInput = 0xFFFFFFFF;
  // One input of the kind from its parts (a path or ring: one part) under the next label bit,
  // recorded with owner; isArea loads it as an area whose inside lies on the right of its
  // segments. Kinds that hold no segments load nothing but still take a label bit. Answers the
  // input's index.
  size_t Load(const PolyCore::PolyView& input, InputKind kind, bool isArea, const void* owner);
  // An envelope: its four sides (lower left to upper left, to upper right, to lower right, back
  // to lower left) as an area, inside on the right. An empty envelope loads nothing.
  size_t LoadEnvelope(const WKSEnvelope& box, const void* owner);
  // The COM edge: any maker's geometry, read once (the library's own polycurves in place, any
  // other through its shape buffer), recorded under its IGeometry identity.
  size_t Load(IGeometry* input, bool isArea);
  // One part under `label` (low 10 bits), its records and markers for input `input` (c_NoInput:
  // none), at the graph's part index. areaOnRight false puts an area's labels on the other
  // side. markers records the pieces turned against the input.
  // awareness (PolyCore::c_Aware* bits, the input's): with any, the ends' Z, M and ID are read and
  // kept with the records.
  void LoadSegments(const PolyCore::PartView& part, bool isArea, bool areaOnRight, uint32_t label, size_t input,
                    bool markers, uint8_t awareness = 0);
  // A segment of a part and where it stands in it.
  struct PartSegment {
    SegmentValue value;
    int32_t index;  // in the part as read; a merged run takes the index the merge gave it
    // Its ends' attributes as read (a merged run's from its first and last segments); null for
    // an input aware of nothing.
    const PolyCore::EndAttributes* fromAttributes = nullptr;
    const PolyCore::EndAttributes* toAttributes = nullptr;
  };
  // The same over values, which MergeShortSegments changes first.
  void LoadSegments(std::vector<PartSegment>& segments, bool isArea, bool areaOnRight, uint32_t label, size_t input,
                    bool markers, uint8_t awareness = 0);
  // Runs of short segments (g_IsShort) of one part, taken as closed, merged in place under the
  // thread's short-segment length and the graph's tolerance: a run that strays beyond the
  // short-segment length from its start becomes one line; a run between neighbours that touch
  // it collapses to the midpoint of its ends (the neighbours become copies moved there) or
  // becomes the line across; any other run is dropped. A part whose segments are all short and
  // stay near its start becomes empty. Answers whether the count changed.
  bool MergeShortSegments(std::vector<PartSegment>& segments) const;
  // Every geometry of the enumeration, each part of a polyline or polygon loaded under label 1
  // (a polygon) or 2 (anything else); areas loads polygons as areas. Records and markers go to
  // input `input` (c_NoInput: none). The label bit is left at the last label used.
  void LoadNoIdentity(IEnumGeometry* geometries, bool areas, size_t input);
  // The graph holds no counted references, so taking over an input's segments is only the
  // markers' part: the input's pending markers are dropped (nothing is turned back for it).
  void BecomeSegmentOwner(const void* owner) noexcept;

  // ---- attributes through the graph (GraphLoading.cpp) ----
  // Records carry the Z, M and ID of their ends (GraphSegment::attributes) when their input is
  // aware of any; what is cut from a record takes the record's, interpolated (StretchAttributes).
  // A copy of the attributes in the arena, for a record to point at.
  const GraphAttributes* KeepAttributes(const GraphAttributes& attributes);
  // A record of a stretch cut from `from` (a piece of an overlap): from's input, part, index,
  // reversed mark and parent, and from's attributes at the stretch's ends.
  GraphSegment* AddStretch(const SegmentValue& value, const GraphSegment& from);

  // ---- loading without planarizing, and the joins of chain ends (the measure operators) ----
  // The segments of a part as values, and their ends' attributes (into `attributes`, which the
  // values point into) when awareness has any.
  static void ReadPartSegments(const PolyCore::PartView& part, uint8_t awareness, std::vector<PartSegment>& segments,
                       std::vector<PolyCore::EndAttributes>& attributes);
  // A part whose short runs merged, with its merged segments: the caller rewrites its own part.
  using NonPlanarRewrite = std::function<void(int32_t part, const std::vector<PartSegment>& merged)>;
  // A curve's parts as they are, as chains of whole-segment edges: nothing is cut and no crossing
  // is computed. Each segment (short runs merged, as for the sweep) is one record, with the
  // curve's attributes, and one edge over all of it (parameters 0 and 1) whose label word is its
  // part's index; consecutive edges of a part share their node, the first has the chain-first
  // mark, the last the chain-last mark. Each part leaves two roots, at its start (at-from) and at
  // its end, both closed when the two lie within the tolerance; a part with no segment left
  // leaves no edge and no root. With a rewrite, the records of a merged part name the merged
  // positions. The graph owns what it loaded. Needs a preflighted graph with its tolerance set;
  // a coordinate that is not a number refuses the whole curve (GraphResultError,
  // VX_E_PLANARIZE_FAILED). Answers the input's index.
  size_t LoadNonPlanar(const PolyCore::PolyView& curve, const void* owner, const NonPlanarRewrite& rewrite = {});
  // Any maker's polyline or polygon, read once as Load reads it.
  size_t LoadNonPlanar(IGeometry* curve, const NonPlanarRewrite& rewrite = {});
  // Joins every free chain end of a graph loaded so that lies within the tolerance of an edge of
  // another part to that edge, cutting the edge where the end touches its inside; crossings stay
  // uncut. Each root's edge links back to its root; the edges the cuts make join the graph
  // (which drops its index), and every visited mark is cleared.
  void WeakPlanarize();

  // ---- the sweep ----
  // The sweep's lists, made by PreflightMemory (null before): start and end events, then the
  // crossings found and the finished edges, and the active pieces bucketed by slab.
  EventQueue* Events() noexcept { return m_events.get(); }
  IntersectionQueue* Intersections() noexcept { return m_intersections.get(); }
  SweepStatus* Status() noexcept { return m_status.get(); }

  // Turns the loaded pieces into the planar graph: the start and end phase, then the
  // intersection phase, the open ends closed for a linear graph, the faces for an area graph.
  // Throws SegmentGraphError (DynamicSnapError when the sweep gives up).
  void Planarize();
  void OnFromEvent(FromEvent* e);
  void OnToEvent(ToEvent* e);
  void AddSweepEntries(SweepSegment* s);
  void DeleteSweepEntries(SweepSegment* s);
  void ApplySweepChanges();
  // The intersection scratch into events between the upper and the lower piece.
  void AddIntersectionEvents(SweepSegment* upper, SweepSegment* lower);
  // True when s was consumed (replaced by queued pieces or absorbed into t).
  bool BreakOverlap(FromEvent* e, SweepSegment* t, SweepSegment* s);
  void DeleteIntersectionEvents(SweepSegment* p, const WKSPoint& limit, bool atFrom);
  void DeleteToEvent(SweepSegment* p);

  // ---- the node merge: no two queued nodes within the tolerance ----
  // The queued nodes (simple and merged intersections) are indexed beside the intersection
  // queue by place: columns one tolerance wide, then y, then x, all exactly. The queue's own
  // order, tolerant in x, does not bound where a node near a point stands in it; this one does.
  struct NodePlaceOrder {
    double tolerance;
    double Column(const QueueEvent* e) const noexcept;
    int operator()(const QueueEvent* key, const QueueEvent* element, SkipListIterator<QueueEvent>*) const;
  };
  using NodeIndex = SkipList<QueueEvent, SkipListStorage::Pointers, NodePlaceOrder>;
  // The index the sweep keeps while it runs (a call outside a sweep indexes the queue itself).
  class NodeIndexScope {
   public:
    NodeIndexScope(SegmentGraph& graph, NodeIndex& index) noexcept : m_graph(graph) { graph.m_nodes = &index; }
    ~NodeIndexScope() { m_graph.m_nodes = nullptr; }
    NodeIndexScope(const NodeIndexScope&) = delete;
    NodeIndexScope& operator=(const NodeIndexScope&) = delete;

   private:
    SegmentGraph& m_graph;
  };
  // A queued node other than `except` within the tolerance of p, or null.
  QueueEvent* QueuedNodeNear(const WKSPoint& p, const QueueEvent* except);
  // Into both lists, or out of both (at the point it went in with).
  void QueueNode(QueueEvent* node);
  void UnqueueNode(QueueEvent* node);
  // Every other queued node within the tolerance of the crossing p, or of the node's point as
  // it moves, joins the node, which then stands queued at its final point (queued: it stands
  // queued already, at the point it went in with).
  void MergeNodesNear(ComplexIntersectionEvent* node, const WKSPoint& p, bool queued);

  // One node into graph structure: the open edges cut there, the edges on from it, the ring.
  void EmitIncidentEdges(SimpleIntersectionEvent* e);
  void EmitIncidentEdges(ComplexIntersectionEvent* e);
  // Builds the faces of an area graph.
  void BuildFaces();

  // What the last segment-pair intersection of the sweep found (the graph's wrapper of the pair
  // kernels fills it): the points, the ratios along the first and the second piece, one flag
  // bit per point.
  struct IntersectionScratch {
    short count = 0;
    WKSPoint points[c_SegmentPairRoom]{};
    double first[c_SegmentPairRoom]{};
    double second[c_SegmentPairRoom]{};
    LONG flags = 0;
  };
  IntersectionScratch& Scratch() noexcept { return m_scratch; }
  // The two pieces intersected into the scratch, without extension; S_OK when a point was
  // found. A line and a circular arc meeting twice report no flags.
  HRESULT IntersectSegments(const GraphSegment& first, const GraphSegment& second);

  // The slabs of the sweep status (set by Planarize).
  int16_t SlabCount() const noexcept { return m_slabCount; }
  double SlabBase() const noexcept { return m_slabBase; }
  double SlabHeight() const noexcept { return m_slabHeight; }

  // ---- the planarizing sweep's slabs ----
  // The slabs that the extent of s's piece, grown by the tolerance, touches, into s: numbers
  // from 0 to the slab count, held in range before they are converted.
  void PlaceInSlabs(SweepSegment* s) const;
  // The slab of a y, held to 0 .. slab count (0 for all while no sweep has laid the slabs out).
  int16_t SlabAt(double y) const noexcept;
  // Slabs of equal height over the envelope, unless most pieces would crowd into one of them
  // (a few pieces reaching far beyond the rest): then slabs holding as many lower ends each.
  void LayOutSlabs();

  // ---- chains and roots ----
  // What planarizing leaves more finely cut than the operators want: the y-monotone pieces of
  // one segment, chains of linear edges hanging free, and the edges where loaded parts start.
  // Walks along a chain or around a node take at most edge count + 2 steps; a longer one means
  // a broken ring and throws SegmentGraphError "infinite loop".
  static constexpr uint8_t c_RootAtFrom = 1;  // the part starts at its edge's from end
  static constexpr uint8_t c_RootUsed = 2;    // read by the operators
  static constexpr uint8_t c_RootClosed = 4;  // the part ends where it starts
  // Rejoins the edges of one split segment where nothing else meets them (only when some
  // segment was split): the joined edge lies on the parent, with its parameters there. A closed
  // parent is never joined across its own start; an edge that comes round to its start gets the
  // loop flag.
  void MergeYMonotonicEdges();
  // Moves e and the edges after it on e's piece, walking along e (forward) or against it, onto
  // the parent: their record becomes the parent and their parameters the parent's.
  void ReparameterizeChain(SegmentEdge* e, const GraphSegment* parent, bool forward);
  // Marks the chains of non-area edges that hang free (from a free end to a branch node or
  // another free end) as dangling, and moves them to their from-point places in the edge array.
  void MarkDanglingChains();
  // Removes the runs of edges with matching edge labels that hang from a free end; true when
  // anything was removed. The removed edges leave the array at the next CompressEdgeArray.
  bool UnlinkDanglingChains(uint8_t label, LabelContainment mode);
  // Sorts the roots and finds each unresolved root's edge; with reorient, turns each resolved
  // chain to point away from its root.
  void ResolveRoots(bool reorient);
  void ReorientChain(GraphRoot& root);
  // Drops the roots without an edge.
  void RemoveUnresolvedRoots();
  // The edges by from point, x then y, exactly; the roots by label, then part.
  static bool s_EdgeFromCompare(const SegmentEdge* a, const SegmentEdge* b) noexcept;
  static bool s_RootCompare(const GraphRoot& a, const GraphRoot& b) noexcept;

  // ---- face building ----
  // One step of the face sweep, at the from point of e: a dangling chain takes the face that
  // contains it, the face on e's right is traced when nobody has claimed it, and e joins the
  // sweep status.
  void OnEdgeFromEvent(SegmentEdge* e);
  // Traces the walk on e's right; keeps it as a face when its area is positive (at most one).
  // Throws GraphResultError(VX_E_NOT_KNOWN_SIMPLE) when an edge of the walk carries an input's
  // label on itself and on both sides, SegmentGraphError "bad topology" when the walk is longer
  // than twice the edge count.
  void BuildFace(SegmentEdge* e);
  // The innermost face that contains the point, by a vertical ray up and down through the sweep
  // status; null for the unbounded outside.
  SegmentFace* FindContainingFace(const WKSPoint& p);

  // ---- emptying ----
  // Frees everything loaded and built, pools and arena included; the graph can be preflighted
  // and loaded again. Tolerance, envelope (no longer valid), 1D, overlap and halted flags,
  // planarize mode and part index stay.
  void SetEmpty() noexcept;
  // Empties as SetEmpty does but keeps the six pools aside, committed, for the next
  // PreflightMemory, which takes each one that is large enough: a graph loaded again and again
  // (the COM Load) does not give its pages back to the system and fault them in anew each time.
  // SetEmpty and destruction free them.
  void Recycle() noexcept;

  // For tests and checks: the pools and arena.
  const FixedBlockHeap* EdgePool() const noexcept { return m_edgePool.get(); }
  const FixedBlockHeap* SweepEntryPool() const noexcept { return m_sweepEntryPool.get(); }
  const BlockArena& Arena() const noexcept { return m_arena; }

  // ---- face rebuild from side labels (the polygon difference) ----
  // BuildFaces on a graph whose edge sides already carry the labels of the faces that will lie
  // there (faces relabelled, then the edges between two unlabelled ones unlinked): each face takes
  // the labels on its side of its boundary, inheriting nothing from its parent and carrying
  // nothing across its edges, which relabelled areas no longer follow.
  void BuildFacesFromSideLabels();

 private:
  bool m_labelsFromSides = false;  // BuildFacesFromSideLabels is running
  // ---- end face rebuild from side labels ----

 private:
  friend class GraphScope;
  GraphScope::Slots OwnSlots() noexcept;
  // Where one of this graph's scopes is open on the thread, its current pools go into the slots.
  void Reinstall() noexcept;

  void DropIndex() noexcept;

  // The edges as the index's items.
  class EdgeItems;
  struct IndexRelease {
    void operator()(SpatialIndexMgr* index) const noexcept;
  };

  struct KeptRecord {
    void* record;
    void (*destroy)(void*) noexcept;
  };

  // Face building's scratch: the face assignments applied when the face sweep is done (side
  // true: the edge's right), and the face sweep's segments by the x of their right ends.
  struct FaceAssignment {
    SegmentFace* face;
    SegmentEdge* edge;
    bool right;
  };
  std::vector<FaceAssignment> m_faceScratch;
  std::vector<std::pair<double, SweepSegment*>> m_faceSweepEnds;
  // Takes the face sweep's segments that end left of p out of the status.
  void DeleteOldFaceSweepEntries(const WKSPoint& p);

  std::unique_ptr<EventQueue> m_events;
  std::unique_ptr<IntersectionQueue> m_intersections;
  std::unique_ptr<SweepStatus> m_status;
  IntersectionScratch m_scratch;
  int16_t m_slabCount = 40;
  double m_slabBase = 0;
  double m_slabHeight = 0;
  uint64_t m_entryOrder = 0;
  // Where slabs 1, 2, ... start when the pieces lay them out (empty: slabs of equal height).
  std::vector<double> m_slabStarts;  // the last order given to a segment's sweep-status entries
  // The sweep segments the current start event marked, and those whose registration changes.
  std::vector<SweepSegment*> m_eventScratch;
  std::vector<SweepSegment*> m_sweepChanges;
  double m_tolerance;
  WKSEnvelope m_envelope;
  std::vector<SegmentEdge*> m_edges;
  size_t m_edgeCount = 0;
  std::vector<SegmentFace*> m_faces;
  std::vector<LabelAssociation> m_inputs;
  std::vector<GraphRoot> m_roots;
  std::vector<KeptRecord> m_kept;
  size_t m_segmentCount = 0;
  uint32_t m_labelBit = 1;
  Ownership m_ownership = Ownership::Inputs;
  int32_t m_planarizeMode = 0;
  int32_t m_partIndex = 0;
  bool m_split = false;
  bool m_is2D = false;
  bool m_is1D = false;
  bool m_overlap = false;
  bool m_halted = false;
  bool m_envelopeValid = false;
  bool m_tracing = false;
  // Pools kept by Recycle for the next PreflightMemory (none in use, nothing installed).
  std::vector<std::unique_ptr<FixedBlockHeap>> m_sparePools;
  std::unique_ptr<FixedBlockHeap> m_fromEventPool;
  std::unique_ptr<FixedBlockHeap> m_toEventPool;
  std::unique_ptr<FixedBlockHeap> m_sweepSegmentPool;
  std::unique_ptr<FixedBlockHeap> m_simpleIntersectionPool;
  std::unique_ptr<FixedBlockHeap> m_edgePool;
  std::unique_ptr<FixedBlockHeap> m_sweepEntryPool;
  BlockArena m_arena;
  std::unique_ptr<EdgeItems> m_items;
  std::unique_ptr<SpatialIndexMgr, IndexRelease> m_index;

  // The node merge's index while a sweep runs.
  NodeIndex* m_nodes = nullptr;
};

}  // namespace KOVA
