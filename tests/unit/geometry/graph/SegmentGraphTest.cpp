// The graph object: sizing, emptying, labels, the pools and the scope that installs them, the
// edge and face bookkeeping, and what a graph allocates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "GraphFixture.h"
#include "geometry/graph/GraphErrors.h"
#include "client/AllocationHooks.h"

namespace {

using KOVA::EdgeFlags::c_Deleted;
using KOVA::EdgeFlags::c_Visited;
using KOVA::GraphScope;
using KOVA::SegmentEdge;
using KOVA::SegmentFace;
using KOVA::SegmentGraph;
using KOVA::SweepEntry;
using vxtest::graph::GraphTest;

// Returns the slots by value, so a snapshot taken before a scope opens can be compared with the
// state after it closes.
GraphScope::Slots ThreadSlots() { return GraphScope::Read(*KOVA::GetGlobals()); }

// No slot names a pool; only an arena (one that lives) may be named.
void ExpectNoPoolNamed(const GraphScope::Slots& s) {
  EXPECT_EQ(s.fromEvents, nullptr);
  EXPECT_EQ(s.toEvents, nullptr);
  EXPECT_EQ(s.sweepSegments, nullptr);
  EXPECT_EQ(s.simpleIntersections, nullptr);
  EXPECT_EQ(s.edges, nullptr);
  EXPECT_EQ(s.sweepEntries, nullptr);
}

// Each case runs on a graph of its own, and the same block of checks follows all of them, so a new
// kind of graph state needs a line in the fullest case and a check after SetEmpty.
TEST(SegmentGraphLifecycle, EmptyingLeavesTheConstructedStateWhateverCameBefore) {
  int owner = 0;
  struct Case {
    const char* name;
    std::function<void(SegmentGraph&)> before;
  };
  const Case cases[] = {
      {"never preflighted", [](SegmentGraph&) {}},
      {"preflighted", [](SegmentGraph& g) { g.PreflightMemory(100); }},
      {"preflighted twice", [](SegmentGraph& g) {
         g.PreflightMemory(100);
         // The second call asks for less than the first, so emptying also has to cope with pools
         // that were already replaced or resized once.
         g.PreflightMemory(10);
       }},
      {"loaded and built", [&owner](SegmentGraph& g) {
         g.PreflightMemory(10);
         g.SetOwner(SegmentGraph::Ownership::Graph);
         // The same owner added twice takes two labels and moves the label bit from 1 to 4, so the
         // check for 1 after emptying would notice a bit that was not reset.
         g.AddInput(&owner);
         g.AddInput(&owner);
         const KOVA::GraphSegment* s = g.AddSegment(KOVA::ArcImpl({0, 0}, {1, 0}, {0, 1}, true, true), 0, 0, 0, true, nullptr);
         SegmentEdge* e = g.NewEdge();
         e->segment = s;
         g.AppendEdge(e);
         g.PublishEdges();
         g.AddReorientationMarker(0, s);
         g.NewFace()->startEdge = e;
         g.Roots().push_back({});
         // The test holds no pointer to this vector and never deletes it; it is handed over to the
         // graph.
         g.Keep(new std::vector<int>(50));
         g.SetSplitPieces();
         g.Set2D(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SegmentGraph g;
    // Tolerance and envelope are both set before the case runs, because emptying treats them
    // differently: the tolerance survives and the envelope becomes invalid.
    g.SetTolerance(0.5);
    g.SetEnvelope({0, 0, 1, 1});
    c.before(g);
    g.SetEmpty();
    // The label bit is the one the next input will take: 1 with no inputs, and doubled by each
    // input added.
    EXPECT_EQ(g.LabelBit(), 1u);
    EXPECT_EQ(g.GetOwnership(), SegmentGraph::Ownership::Inputs);
    EXPECT_FALSE(g.Preflighted());
    EXPECT_EQ(g.EdgeCount(), 0u);
    EXPECT_EQ(g.EdgeArray().size(), 0u);
    EXPECT_EQ(g.InputCount(), 0u);
    EXPECT_EQ(g.FaceCount(), 0u);
    EXPECT_EQ(g.SegmentCount(), 0u);
    EXPECT_TRUE(g.Roots().empty());
    EXPECT_FALSE(g.Is2D());
    EXPECT_FALSE(g.SplitPieces());
    EXPECT_EQ(g.Arena().ChunkCount(), 0u);
    EXPECT_FALSE(g.EnvelopeValid());
    EXPECT_EQ(g.GetTolerance(), 0.5);  // kept
    ExpectNoPoolNamed(ThreadSlots());
    // And it takes inputs again from the first label on.
    EXPECT_EQ(g.AddInput(&owner), 0u);
    EXPECT_EQ(g.GetLabel(0), 1);
  }
}

TEST(SegmentGraphLifecycle, PreflightSizesThePoolsAndEmptiesAGraphPreflightedBefore) {
  SegmentGraph g;
  EXPECT_TRUE(std::isnan(g.GetTolerance()));  // no default
  g.PreflightMemory(1000);
  ASSERT_TRUE(g.Preflighted());
  // One and a half edge blocks per expected segment: 1000 gives 1500. The edge array reserves at
  // least as many, so appending up to that number does not move it.
  EXPECT_EQ(g.EdgePool()->Capacity(), 1500u);
  // 33 * 33 = 1089 is the largest square not above 1100, so the capacity is 165 + 100 = 265.
  EXPECT_EQ(g.SweepEntryPool()->Capacity(), 5u * 33 + 100);  // 5 floor(sqrt(1100)) + 100
  EXPECT_GE(g.EdgeArray().capacity(), 1500u);
  int owner = 0;
  g.AddInput(&owner);
  SegmentEdge* e = g.NewEdge();
  EXPECT_TRUE(g.EdgePool()->Owns(e));
  g.AppendEdge(e);
  g.PublishEdges();
  // Used only before the next preflight, which may replace the pool and leave this pointer
  // dangling.
  const ::FixedBlockHeap* first = g.EdgePool();
  EXPECT_EQ(first->InUse(), 1u);
  g.PreflightMemory(0);
  EXPECT_EQ(g.EdgeCount(), 0u);
  EXPECT_EQ(g.InputCount(), 0u);
  EXPECT_EQ(g.LabelBit(), 1u);
  EXPECT_EQ(g.EdgePool()->InUse(), 0u);
  // Sizing for no segments still leaves one edge block, not an empty pool.
  EXPECT_EQ(g.EdgePool()->Capacity(), 1u);
  EXPECT_EQ(g.SweepEntryPool()->Capacity(), 100u);
}

TEST(SegmentGraphLabels, InputsTakeOneLabelBitEachAndAreFoundByTheirOwner) {
  SegmentGraph g;
  int a = 0, b = 0, c = 0, never = 0;
  // An owner that is not found gives the number of inputs, which is 0 here and also a valid index
  // later. A caller has to compare the result with InputCount before using it.
  EXPECT_EQ(g.FindIndex(&a), 0u);  // none recorded: 0
  EXPECT_EQ(g.AddInput(&a), 0u);
  EXPECT_EQ(g.AddInput(&b), 1u);
  EXPECT_EQ(g.AddInput(&a), 2u);  // loaded twice: found under its first label
  g.AddInput(&c);
  EXPECT_EQ(g.LabelBit(), 16u);
  EXPECT_EQ(g.FindLabel(&a), 1);
  EXPECT_EQ(g.FindLabel(&b), 2);
  EXPECT_EQ(g.FindLabel(&c), 8);
  // An unknown owner gives 255, which has all eight label bits set; used as a mask unchecked, it
  // would match every input.
  EXPECT_EQ(g.FindLabel(&never), 255);
  EXPECT_EQ(g.FindIndex(&never), 4u);
  EXPECT_EQ(g.GetLabel(2), 4);
  EXPECT_EQ(g.GetOwner(1), &b);
  // Past the last input GetOwner answers null, while GetLabel throws for the same index.
  EXPECT_EQ(g.GetOwner(4), nullptr);
  EXPECT_THROW(g.GetLabel(4), KOVA::SegmentGraphError);
  // Nine inputs: the ninth label does not fit the association's 8 bits.
  for (int i = 0; i < 5; ++i) g.AddInput(&never);
  // Index i has the label 1 << i: index 7 gives 128, and index 8 would give 256, which is cut to 0
  // in eight bits.
  EXPECT_EQ(g.GetLabel(7), 128);
  EXPECT_EQ(g.GetLabel(8), 0);
}

TEST(SegmentGraphLabels, ReorientationMarkersAreSettledOnce) {
  SegmentGraph g;
  int a = 0, b = 0, never = 0;
  g.AddInput(&a);
  g.AddInput(&b);
  const KOVA::GraphSegment* s1 = g.AddSegment(KOVA::Ends{{0, 0}, {1, 0}}, 0, 0, 0, true, nullptr);
  const KOVA::GraphSegment* s2 = g.AddSegment(KOVA::Ends{{1, 0}, {1, 1}}, 0, 0, 1, true, nullptr);
  g.AddReorientationMarker(0, s1);
  g.AddReorientationMarker(0, s2);
  // The second segment is marked for both inputs. Markers are held per input, so settling those of
  // the first must not depend on those of the second.
  g.AddReorientationMarker(1, s2);
  // An owner without a label settles nothing and leaves the markers pending, as the count of 2 in
  // the next call shows.
  EXPECT_EQ(g.ApplyReorientationMarkers(&never), 0u);
  std::vector<int32_t> turned;
  // The callback gets each marked segment of that owner's input in the order the markers were
  // added, and the return value is their number.
  EXPECT_EQ(g.ApplyReorientationMarkers(&a, [&](const KOVA::GraphSegment& s) { turned.push_back(s.index); }), 2u);
  EXPECT_EQ(turned, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(g.ApplyReorientationMarkers(&a), 0u);  // nothing pending any more
  // Forgetting discards the marker without settling it, so the call after it finds nothing to
  // turn.
  g.ForgetReorientationMarkers(&b);
  EXPECT_EQ(g.ApplyReorientationMarkers(&b), 0u);
}

TEST_F(GraphTest, EdgeBookkeepingRunsOverThePublishedEdges) {
  // The edge's own labels start at bit 20 of the label word, so 1u << 20 is read back as label 1.
  SegmentEdge* a = LineEdge({0, 0}, {1, 0}, 1u << 20);
  SegmentEdge* b = LineEdge({1, 0}, {2, 0}, 2u << 20);
  SegmentEdge* c = LineEdge({2, 0}, {3, 0}, 1u << 20);
  SegmentEdge* unpublished = graph.NewEdge();
  graph.AppendEdge(unpublished);
  for (SegmentEdge* e : {a, b, c}) e->flags = 0x3F | KOVA::EdgeFlags::c_Loop;
  unpublished->flags = c_Visited;
  // Label 1 is replaced by 4 on the first and third edge; the second carries 2 and is left as it
  // was.
  graph.UpdateEdgeLabels(1, 4, false);
  EXPECT_EQ(a->GetEdgeLabels(), 4);
  EXPECT_EQ(b->GetEdgeLabels(), 2);
  EXPECT_EQ(c->GetEdgeLabels(), 4);
  graph.ClearVisitedFlag();
  // 0x3F less 0x20 is 0x1F: a single bit is cleared, and the other marks stay.
  EXPECT_EQ(a->flags, 0x1F | KOVA::EdgeFlags::c_Loop);
  EXPECT_EQ(unpublished->flags, c_Visited);  // beyond the edge count
  SegmentFace* f = graph.NewFace();
  f->flags = SegmentFace::c_Visited | SegmentFace::c_ColoredLeft;
  graph.ClearAllVisitedFlags();
  // Here all six low bits go, but the loop mark stays, and a face likewise keeps its colour.
  EXPECT_EQ(b->flags, KOVA::EdgeFlags::c_Loop);
  EXPECT_EQ(f->flags, SegmentFace::c_ColoredLeft);
  // The argument is not the new value of Is2D, which is true afterwards. The call also turns the
  // published edges into area edges.
  graph.Set2D(false);
  EXPECT_TRUE(a->IsAreaEdge() && b->IsAreaEdge() && c->IsAreaEdge());
  EXPECT_FALSE(unpublished->IsAreaEdge());
  EXPECT_TRUE(graph.Is2D());
}

TEST_F(GraphTest, CompressionDropsDeletedEdgesInOrderAndOnlyThenForgetsTheEnvelope) {
  std::vector<SegmentEdge*> edges;
  for (int i = 0; i < 5; ++i) edges.push_back(LineEdge({double(i), 0}, {double(i) + 1, 0}));
  // Appended but not published, so it lies beyond the edge count. Compression has to carry it
  // along behind the edges it keeps.
  SegmentEdge* pending = graph.NewEdge();
  graph.AppendEdge(pending);
  graph.UpdateEnvelope();
  EXPECT_EQ(graph.Envelope().XMax, 5);
  KOVA::GraphRoot root;
  for (SegmentEdge* e : edges) {
    e->flags = KOVA::EdgeFlags::c_RightClaimed | KOVA::EdgeFlags::c_Visited | KOVA::EdgeFlags::c_VisitedFrom;
    e->root = &root;
  }
  graph.CompressEdgeArray(false);  // nothing deleted: all stays
  EXPECT_TRUE(graph.EnvelopeValid());
  EXPECT_EQ(edges[0]->root, &root);
  edges[1]->Set(c_Deleted);
  edges[3]->Set(c_Deleted);
  graph.CompressEdgeArray(true);
  EXPECT_FALSE(graph.EnvelopeValid());
  ASSERT_EQ(graph.EdgeCount(), 3u);
  EXPECT_EQ(graph.EdgeArray(), (std::vector<SegmentEdge*>{edges[0], edges[2], edges[4], pending}));
  // Of the three flags set above only c_VisitedFrom survives a compression that drops edges, and
  // the root pointer is cleared with the others.
  EXPECT_EQ(edges[2]->flags, KOVA::EdgeFlags::c_VisitedFrom);
  EXPECT_EQ(edges[2]->root, nullptr);
  graph.UpdateEnvelope();
  // The last edge still ends at x = 5, so the new box has the same XMax as the old one. Only
  // EnvelopeValid shows that the old box was dropped.
  EXPECT_EQ(graph.Envelope().XMax, 5);
}

TEST_F(GraphTest, TheEnvelopeCoversWholeSegmentsNotTheirStretches) {
  const KOVA::GraphSegment* half =
      graph.AddSegment(KOVA::ArcImpl({0, 0}, {10, 0}, {-10, 0}, true, false), 0, 0, 0, false, nullptr);
  // The edge uses only the first tenth of the half circle and never gets near x = -10, yet the box
  // has to reach there.
  EdgeOn(half, 0, 0.1);
  graph.UpdateEnvelope();
  EXPECT_NEAR(graph.Envelope().XMin, -10, 1e-9);
  EXPECT_NEAR(graph.Envelope().YMax, 10, 1e-9);
  // An envelope set by the caller stands until the edges change.
  graph.SetEnvelope({0, 0, 1, 1});
  // The envelope is valid, so this changes nothing: XMin stays 0 and does not go back to -10.
  graph.UpdateEnvelope();
  EXPECT_EQ(graph.Envelope().XMin, 0);
}

TEST_F(GraphTest, TheFaceResetDropsFacesAndTheSideLabelsOfLinearEdges) {
  // The label word holds the right labels from bit 0, the left ones from bit 10 and the edge's own
  // from bit 20.
  SegmentEdge* area = LineEdge({0, 0}, {1, 0}, KOVA::EdgeLabels::c_AreaEdge | (1u << 20) | (1u << 10));
  SegmentEdge* line = LineEdge({1, 0}, {2, 0}, KOVA::EdgeLabels::c_LineEdge | (2u << 20) | 1u | (1u << 10));
  SegmentFace* f = graph.NewFace();
  area->leftFace = line->rightFace = f;
  graph.DeleteFaces();
  EXPECT_EQ(graph.FaceCount(), 0u);
  // The pointers must be cleared, because the next face made takes the same block, and an old
  // pointer would then silently name the new face.
  EXPECT_EQ(area->leftFace, nullptr);
  EXPECT_EQ(line->rightFace, nullptr);
  EXPECT_EQ(area->GetLeftLabels(), 1);
  EXPECT_EQ(line->GetLeftLabels(), 0);
  EXPECT_EQ(line->GetRightLabels(), 0);
  EXPECT_EQ(line->GetEdgeLabels(), 2);
  // A face made after the reset reuses the block of one dropped.
  EXPECT_EQ(graph.NewFace(), f);
}

TEST_F(GraphTest, TheIndexFindsTheEdgesABoxMeetsAndGoesWhenTheEdgesChange) {
  std::vector<SegmentEdge*> all;
  // A 30 by 30 grid of short edges with gaps between them, kept in the order of appending, which
  // is also the order the query results are compared in.
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 30; ++j) all.push_back(LineEdge({i * 1.0, j * 1.0}, {i + 0.5, j + 0.25}));
  // A curve reaches beyond its nodes: its box is its whole segment's.
  const KOVA::GraphSegment* bulge =
      graph.AddSegment(KOVA::ArcImpl({15, 15}, {15, 5}, {15, 25}, false, false), 0, 0, 0, false, nullptr);
  // The arc runs clockwise about (15, 15) from (15, 5) to (15, 25), so it passes through (5, 15).
  // Both nodes are at x = 15; a box made from them alone would miss the query around x = 5.
  all.push_back(EdgeOn(bulge, 0, 1));
  graph.BuildIndex();
  ASSERT_TRUE(graph.HasIndex());
  // The third box lies outside everything and must give an empty result; the fourth touches the
  // arc's leftmost point.
  for (const WKSEnvelope& box : {WKSEnvelope{3.2, 4.1, 7.9, 9.3}, WKSEnvelope{24.9, 0, 26, 0.1},
                                 WKSEnvelope{-5, -5, -1, -1}, WKSEnvelope{4.8, 14, 5.2, 16}}) {
    std::vector<SegmentEdge*> expected;
    for (SegmentEdge* e : all)
      if (WKS::Intersects(KOVA::SegmentExtent(*e->segment), box)) expected.push_back(e);
    std::vector<SegmentEdge*> found;
    graph.QueryEdges(box, found);
    // The expected list comes from testing every edge in turn, so the index must return the same
    // edges, without duplicates and in array order.
    EXPECT_EQ(found, expected);
  }
  std::vector<SegmentEdge*> nearBulge;
  graph.QueryEdges({4.8, 14, 5.2, 16}, nearBulge);
  EXPECT_NE(std::find(nearBulge.begin(), nearBulge.end(), all.back()), nearBulge.end());
  graph.CompressEdgeArray(false);  // nothing dropped: the index stays
  EXPECT_TRUE(graph.HasIndex());
  all[7]->Set(c_Deleted);
  graph.CompressEdgeArray(false);
  // An index kept past this point could still return the edge just dropped. Callers build it again
  // after each change to the edges.
  EXPECT_FALSE(graph.HasIndex());
  graph.BuildIndex();
  LineEdge({100, 100}, {101, 101});
  EXPECT_FALSE(graph.HasIndex());
}

// ---- pools and scopes ----

TEST(SegmentGraphPools, TheScopeInstallsTheGraphsPoolsAndRestoresThemOnEveryExit) {
  SegmentGraph outer, inner;
  outer.PreflightMemory(10);
  inner.PreflightMemory(10);
  const GraphScope::Slots before = ThreadSlots();
  {
    GraphScope o(outer);
    const GraphScope::Slots outerSlots = ThreadSlots();
    EXPECT_EQ(outerSlots.edges, outer.EdgePool());
    try {
      GraphScope i(inner);
      EXPECT_EQ(ThreadSlots().edges, inner.EdgePool());
      // Leaving by an exception tests the scope's destructor: unwinding has to put back the outer
      // graph's slots, not clear them.
      throw std::runtime_error("the operation fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ThreadSlots(), outerSlots);
    // Edges of two graphs on one thread, made in turn, each from its own pool.
    SegmentEdge* a = outer.NewEdge();
    // NewEdge takes the block from its own graph's pool even while another graph's scope is open,
    // whereas a plain new follows the open scope.
    SegmentEdge* b = inner.NewEdge();
    SegmentEdge* c = new SegmentEdge();  // under the open scope: the outer graph's
    EXPECT_TRUE(outer.EdgePool()->Owns(a));
    EXPECT_TRUE(inner.EdgePool()->Owns(b));
    EXPECT_TRUE(outer.EdgePool()->Owns(c));
    EXPECT_EQ(ThreadSlots(), outerSlots);
  }
  EXPECT_EQ(ThreadSlots(), before);
  // Outside every scope a pooled record has nowhere to come from.
  EXPECT_THROW(new SegmentEdge(), KOVA::SegmentGraphError);
}

TEST(SegmentGraphPools, NoSlotNamesAPoolThatEmptyingOrResizingDestroyed) {
  SegmentGraph g;
  g.PreflightMemory(10);
  {
    GraphScope scope(g);
    g.SetEmpty();  // inside an operation of the same graph
    // The scope is still open while its pools are destroyed, so the slots have to be cleared at
    // once; a plain new would otherwise write into freed memory. The arena slot can stay, as the
    // arena lives as long as the graph.
    ExpectNoPoolNamed(ThreadSlots());
    EXPECT_EQ(ThreadSlots().arena, &g.Arena());
    g.PreflightMemory(20);
    // A preflight inside the open scope installs the new pools right away, without a new scope.
    EXPECT_EQ(ThreadSlots().edges, g.EdgePool());
    {
      // This scope saves slots naming the current pools, and SetEmpty then destroys them. Its exit
      // must not put those saved pointers back.
      GraphScope nested(g);
      g.SetEmpty();
    }
    ExpectNoPoolNamed(ThreadSlots());
    g.PreflightMemory(30);
    SegmentEdge* e = new SegmentEdge();
    EXPECT_TRUE(g.EdgePool()->Owns(e));
  }
  ExpectNoPoolNamed(ThreadSlots());
  EXPECT_EQ(ThreadSlots().arena, nullptr);
}

// A graph loaded again and again keeps its committed pools through Recycle: the next preflight
// takes each one that has the room, emptied, and makes the others anew.
TEST(SegmentGraphPools, RecycledPoolsServeTheNextPreflightWhenTheyHaveTheRoom) {
  SegmentGraph g;
  g.PreflightMemory(1000);
  // Kept only for their addresses: equal pointers after the next preflight show that the pools
  // were reused.
  const ::FixedBlockHeap* edges = g.EdgePool();
  const ::FixedBlockHeap* entries = g.SweepEntryPool();
  {
    GraphScope scope(g);
    g.AppendEdge(g.NewEdge());
    g.PublishEdges();
    g.Recycle();
    EXPECT_FALSE(g.Preflighted());
    EXPECT_EQ(g.EdgeCount(), 0u);
    ExpectNoPoolNamed(ThreadSlots());  // kept aside, never installed
  }
  // 500 segments need 750 edge blocks, and the kept pool has 1500.
  g.PreflightMemory(500);
  EXPECT_EQ(g.EdgePool(), edges);
  EXPECT_EQ(g.SweepEntryPool(), entries);
  EXPECT_EQ(g.EdgePool()->InUse(), 0u);
  {
    GraphScope scope(g);
    EXPECT_TRUE(g.EdgePool()->Owns(g.NewEdge()));
  }
  g.Recycle();
  g.PreflightMemory(4000);  // beyond the kept room: new pools
  EXPECT_GE(g.EdgePool()->Capacity(), 6000u);
  g.Recycle();
  g.SetEmpty();  // frees the kept pools too
  g.PreflightMemory(10);
  // The exact size proves the kept pools were freed: one with 6000 blocks would have had room and
  // been used again.
  EXPECT_EQ(g.EdgePool()->Capacity(), 15u);
}

TEST(SegmentGraphPools, RecordsBeyondThePoolComeFromTheArena) {
  SegmentGraph g;
  g.PreflightMemory(1);  // one edge block
  SegmentEdge* first = g.NewEdge();
  SegmentEdge* second = g.NewEdge();
  EXPECT_TRUE(g.EdgePool()->Owns(first));
  EXPECT_FALSE(g.EdgePool()->Owns(second));
  EXPECT_TRUE(g.Arena().Contains(second));
  // Never preflighted: everything from the arena.
  SegmentGraph bare;
  // Without a preflight NewEdge still works; pools are an optimisation, not a precondition.
  EXPECT_TRUE(bare.Arena().Contains(bare.NewEdge()));
}

TEST(SegmentGraphPools, ASweepEntryGoesBackToWhereItCameFrom) {
  SegmentGraph g;
  g.PreflightMemory(0);  // room for 100 sweep entries
  const ::FixedBlockHeap* pool = g.SweepEntryPool();
  ASSERT_EQ(pool->Capacity(), 100u);
  GraphScope scope(g);
  std::vector<SweepEntry*> entries;
  // One more than the pool holds, so the last entry spills into the arena.
  for (int i = 0; i < 101; ++i) entries.push_back(new SweepEntry());
  EXPECT_EQ(pool->InUse(), 100u);
  SweepEntry* spilled = entries.back();
  EXPECT_FALSE(pool->Owns(spilled));
  EXPECT_TRUE(g.Arena().Contains(spilled));
  // Each delete has to find out where its block came from, since the entries are a mix of pool and
  // arena blocks.
  for (SweepEntry* e : entries) delete e;
  EXPECT_EQ(pool->InUse(), 0u);
  // The pool's blocks come back first; once they are taken again, the arena's block is reused.
  for (int i = 0; i < 100; ++i) entries[size_t(i)] = new SweepEntry();
  EXPECT_EQ(new SweepEntry(), spilled);
  // A block of another graph's arena is never handed to this one's.
  SegmentGraph other;
  SweepEntry* foreign = nullptr;
  {
    GraphScope o(other);
    foreign = new SweepEntry();
  }
  delete foreign;  // under g's scope: not g's block, left to its own graph
  SweepEntry* next = new SweepEntry();
  // The pool is full and the spilled block is in use again, so this entry needs another arena
  // block. Had the foreign block joined this graph's free blocks, it would be handed out here and
  // belong to two graphs.
  EXPECT_NE(next, foreign);
  EXPECT_TRUE(g.Arena().Contains(next));
}

TEST(SegmentGraphPools, AGraphOfHandMadeEdgesAllocatesNothingPerEdge) {
  // Both sizes face the same limit on allocations, so a cost that grew with the number of edges
  // would fail at the larger one.
  for (size_t n : {1000u, 20000u}) {
    SCOPED_TRACE(n);
    SegmentGraph g;
    g.PreflightMemory(n);
    g.AddInput(nullptr);
    // Counting starts after the preflight, so the memory reserved there is not included.
    vxtest::CountAllocations count;
    for (size_t i = 0; i < n; ++i) {
      const double x = static_cast<double>(i);
      KOVA::SegmentValue value = KOVA::Ends{{x, 0}, {x + 1, 0}};
      // Every fourth segment is a half circle of radius 0.5 over the same span, so curved segments
      // are held to the limit as well as lines.
      if (i % 4 == 0) value = KOVA::ArcImpl({x + 0.5, 0}, {x, 0}, {x + 1, 0}, false, true);
      const KOVA::GraphSegment* s = g.AddSegment(value, 0, 0, static_cast<int32_t>(i), false, nullptr);
      SegmentEdge* e = g.NewEdge();
      e->segment = s;
      e->toParam = 1;
      g.AppendEdge(e);
    }
    g.PublishEdges();
    // A few arena chunks, growing geometrically: nothing in proportion to the edges.
    EXPECT_LE(count.Calls(), 12u);
    EXPECT_EQ(g.EdgePool()->InUse(), n);
  }
}

TEST(SegmentGraphThreads, GraphsOnSeveralThreadsUseTheirOwnPools) {
  std::vector<std::thread> threads;
  // Ints, not bools: a std::vector<bool> packs its elements into shared words, and threads writing
  // neighbouring ones would race.
  std::vector<int> ok(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &ok] {
      SegmentGraph g;
      g.PreflightMemory(500);
      bool all = true;
      for (int i = 0; i < 500; ++i) all = all && g.EdgePool()->Owns(g.NewEdge());
      ok[size_t(t)] = all && g.EdgePool()->InUse() == 500;
      // The graph is destroyed only at the end of the lambda, after the thread's globals are gone,
      // so it is emptied while they still exist.
      g.SetEmpty();
      KOVA::DeleteGlobals();
    });
  // The results are read only after every thread has been joined.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(ok, std::vector<int>(4, 1));
}

}  // namespace
