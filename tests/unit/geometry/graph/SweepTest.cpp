// The planarizing sweep: start and end events queued by hand as loading queues them, the
// sweep's queues and status read back. Crossing inputs cannot yet finish Planarize (their nodes
// are emitted by a later step), so for them the start and end phase is run on its own and what
// it queued is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "GraphFixture.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/segments/SegmentOverlaps.h"

namespace {

using KOVA::DuplicateSegmentError;
using KOVA::DynamicSnapError;
using KOVA::Ends;
using KOVA::FinishedEdgeEvent;
using KOVA::FromEvent;
using KOVA::GraphSegment;
using KOVA::QueueEvent;
using KOVA::SegmentEdge;
using KOVA::SegmentGraphError;
using KOVA::SimpleIntersectionEvent;
using KOVA::SkipListIterator;
using KOVA::SweepEntry;
using KOVA::SweepSegment;
using KOVA::ToEvent;

constexpr uint32_t c_First = 1u << 20;
constexpr uint32_t c_Second = 2u << 20;
constexpr double c_Tol = 1e-9;

class Sweep : public vxtest::graph::GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    graph.AddInput(&graph);
  }

  const GraphSegment* Line(WKSPoint a, WKSPoint b) { return graph.AddSegment(Ends{a, b}, 0, 0, 0, false, nullptr); }

  // A start event as loading queues it: at the piece's from point, x lowered by twice the
  // tolerance.
  FromEvent* Start(const GraphSegment* s, uint32_t labels = c_First) {
    auto scope = graph.SetActive();
    auto* e = new FromEvent();
    e->kind = 1;
    e->labels = labels;
    e->segment = s;
    e->point = s->ends.from;
    e->point.X -= 2 * graph.GetTolerance();
    graph.Events()->Insert(e);
    return e;
  }

  // The start and end phase alone, every piece in one slab (the slabs are not cut here).
  void RunStartsAndEnds() {
    auto scope = graph.SetActive();
    while (QueueEvent* q = graph.Events()->First()) {
      graph.Events()->RemoveCurrent();
      if (q->kind == 1) graph.OnFromEvent(static_cast<FromEvent*>(q));
      else graph.OnToEvent(static_cast<ToEvent*>(q));
    }
  }

  std::vector<QueueEvent*> Crossings() {
    std::vector<QueueEvent*> out;
    SkipListIterator<QueueEvent> walk(*graph.Intersections());
    for (QueueEvent* q = walk.First(); q; q = walk.Next()) out.push_back(q);
    return out;
  }

  // What the sweep made of the inputs so far: every piece that became an edge or takes part in
  // a node, as (from x, to x, labels), in x order.
  struct Piece {
    double from, to;
    uint32_t labels;
    bool operator==(const Piece&) const = default;
  };
  std::vector<Piece> Pieces() {
    std::map<const GraphSegment*, uint32_t> seen;
    for (QueueEvent* q : Crossings()) {
      if (q->kind == 16) {
        const SegmentEdge* e = static_cast<FinishedEdgeEvent*>(q)->edge;
        seen[e->segment] |= e->labels;
      } else if (q->kind == 4) {
        auto* s = static_cast<SimpleIntersectionEvent*>(q);
        seen[s->a->segment] |= s->a->labels;
        seen[s->b->segment] |= s->b->labels;
      }
    }
    std::vector<Piece> out;
    for (auto [s, labels] : seen) out.push_back({Round(s->ends.from.X), Round(s->ends.to.X), labels});
    std::sort(out.begin(), out.end(), [](const Piece& a, const Piece& b) { return a.from < b.from; });
    return out;
  }
  static double Round(double x) { return std::round(x * 1e6) / 1e6; }

  void SetTolerance(double tol) {
    KOVA::GetGlobals()->xyTolerance = tol;
    graph.SetTolerance(tol);
  }
};

// ---- pieces that meet nothing ----

TEST_F(Sweep, DisjointPiecesBecomeOneEdgeEachInTheXOrderOfTheirStarts) {
  graph.SetEnvelope({0, 0, 10, 10});
  graph.Set1D();
  Start(Line({6, 1}, {7, 2}));
  Start(Line({0, 5}, {1, 9}));
  Start(Line({3, 0}, {4, 0}), c_Second);
  graph.Planarize();
  ASSERT_EQ(graph.EdgeCount(), 3u);
  const double xs[] = {0, 3, 6};
  for (size_t i = 0; i < 3; ++i) {
    const SegmentEdge* e = graph.Edge(i);
    EXPECT_EQ(e->fromPoint.X, xs[i]);
    EXPECT_EQ(e->fromParam, 0.0);
    EXPECT_EQ(e->toParam, 1.0);
    EXPECT_EQ(e->toPoint.X, e->segment->ends.to.X);
    EXPECT_TRUE(e->Has(KOVA::EdgeFlags::c_ToEndSet));
    EXPECT_FALSE(e->IsLinked(true) || e->IsLinked(false));
  }
  EXPECT_EQ(graph.Edge(1)->labels, c_Second);
  EXPECT_TRUE(graph.Events()->IsEmpty());
  EXPECT_TRUE(graph.Intersections()->IsEmpty());
  EXPECT_TRUE(graph.Status()->IsEmpty());
}

// ---- slabs ----

TEST_F(Sweep, AGraphWithoutHeightSweepsInOneSlab) {
  SetTolerance(0);
  graph.SetEnvelope({0, 5, 10, 5});
  graph.Set1D();
  Start(Line({0, 5}, {1, 5}));
  Start(Line({2, 5}, {3, 5}));
  graph.Planarize();
  EXPECT_EQ(graph.SlabCount(), 1);
  EXPECT_EQ(graph.EdgeCount(), 2u);
}

TEST_F(Sweep, APieceSpanningTheEnvelopesHeightHasAnEntryInEverySlab) {
  graph.SetEnvelope({0, 0, 10, 10});
  graph.SetPlanarizeMode(1);  // stop at the first crossing, with the status as it is then
  const GraphSegment* spanning = Line({0, 0}, {10, 10});
  Start(spanning);
  Start(Line({1, 9}, {9, 1}), c_Second);
  graph.Planarize();
  ASSERT_TRUE(graph.Halted());
  EXPECT_EQ(graph.SlabCount(), 40);
  std::vector<int> slabs;
  SkipListIterator<SweepEntry> walk(*graph.Status());
  for (SweepEntry* e = walk.First(); e; e = walk.Next())
    if (e->sweepSegment->segment == spanning) slabs.push_back(e->slab);
  ASSERT_EQ(slabs.size(), 41u);
  for (int i = 0; i <= 40; ++i) EXPECT_EQ(slabs[static_cast<size_t>(i)], i);
}

// One piece reaching far beyond the rest stretches the envelope: slabs of equal height would
// put every other piece into the lowest, and each start event would walk all the pieces active
// there. The slabs then hold about as many lower ends each, and the answer stays the same.
TEST_F(Sweep, PiecesCrowdingOneSlabOfTheEnvelopeGetSlabsOfTheirOwn) {
  constexpr size_t n = 2100;
  graph.SetEnvelope({0, -1, 10, 1e12});
  graph.Set1D();
  std::vector<double> lows;
  for (size_t i = 0; i < n; ++i) {
    const double y = 0.01 * static_cast<double>(i);
    Start(Line({0, y}, {10, y}));
    lows.push_back(y);
  }
  Start(Line({5, -1}, {5, 1e12}), c_Second);
  lows.push_back(-1);
  graph.Planarize();
  std::map<int, size_t> held;
  for (const double y : lows) ++held[graph.SlabAt(y)];
  for (const auto& [slab, count] : held) EXPECT_LE(count, lows.size() / 8) << "slab " << slab;
  // Each line cut in two where the long one crosses it, the long one into n + 1 pieces.
  EXPECT_EQ(graph.EdgeCount(), 2 * n + n + 1);
  EXPECT_TRUE(graph.Status()->IsEmpty());
}

TEST_F(Sweep, SlabNumbersAreHeldInRangeBeforeTheyAreConverted) {
  graph.SetEnvelope({0, 0, 1, 1});
  graph.Set1D();
  Start(Line({0, 0}, {1, 1}));
  graph.Planarize();
  const double big = 1e300, nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    WKSPoint a, b;
    int16_t low, high;
  } cases[] = {{{0, big}, {1, big}, 40, 40}, {{0, -big}, {1, -big}, 0, 0}, {{0, -big}, {1, big}, 0, 40}};
  for (const Case& c : cases) {
    SweepSegment s;
    s.segment = Line(c.a, c.b);
    graph.PlaceInSlabs(&s);
    EXPECT_EQ(s.slabLow, c.low);
    EXPECT_EQ(s.slabHigh, c.high);
  }
  GraphSegment odd;
  odd.ends = {{0, nan}, {1, nan}};
  SweepSegment s;
  s.segment = &odd;
  graph.PlaceInSlabs(&s);
  EXPECT_EQ(s.slabLow, 0);
  EXPECT_EQ(s.slabHigh, 0);
}

// ---- refusals ----

TEST_F(Sweep, APieceThatIsNotFiniteIsRefusedBeforeTheSweepStarts) {
  graph.SetEnvelope({0, 0, 10, 10});
  graph.Set1D();
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  for (WKSPoint bad : {WKSPoint{inf, 1}, WKSPoint{2, nan}}) {
    SCOPED_TRACE(bad.X);
    graph.PreflightMemory(8);
    graph.AddInput(this);
    Start(Line({0, 0}, {1, 1}));
    Start(Line({0.5, 0}, bad));
    try {
      graph.Planarize();
      ADD_FAILURE() << "planarized";
    } catch (const DynamicSnapError&) {
      ADD_FAILURE() << "gave up inside the sweep";
    } catch (const SegmentGraphError& e) {
      EXPECT_STREQ(e.what(), "a coordinate is not finite");
    }
    EXPECT_EQ(graph.Events()->Count(), 2u);
    EXPECT_EQ(graph.EdgeCount(), 0u);
  }
}

// The sweep gives up once it has taken ten events per event queued when it started, and one
// more. Here one start event meets k active pieces that start with it and run on beyond it:
// each break queues the rest of the active piece and takes the start event again.
TEST_F(Sweep, TheStartAndEndPhaseGivesUpAfterTenEventsPerStart) {
  for (int k : {2, 3}) {
    SCOPED_TRACE(k);
    graph.PreflightMemory(64);
    graph.AddInput(this);
    graph.AddInput(&graph);
    graph.SetEnvelope({0, 0, 20, 0});
    {
      auto scope = graph.SetActive();
      for (int i = 0; i < k; ++i) {
        auto* t = new SweepSegment();
        t->segment = Line({0, 0}, {4.0 + i, 0});
        t->labels = c_First;
        graph.PlaceInSlabs(t);
        graph.AddSweepEntries(t);
      }
    }
    Start(Line({0, 0}, {2, 0}), c_Second);
    try {
      graph.Planarize();
      EXPECT_EQ(k, 2);  // within the limit: on through the nodes
      EXPECT_TRUE(graph.Events()->IsEmpty());
    } catch (const DynamicSnapError& e) {
      EXPECT_EQ(k, 3);
      // The event it gave up at stays queued.
      ASSERT_NE(graph.Events()->First(), nullptr);
      EXPECT_EQ(graph.Events()->First()->point.X, e.Where().X);
      EXPECT_EQ(graph.EdgeCount(), 0u);
    } catch (const SegmentGraphError& e) {
      ADD_FAILURE() << k << ": " << e.what();
    }
  }
}

TEST_F(Sweep, TwoStartEventsOfOneSegmentAreADuplicate) {
  const GraphSegment* s = Line({0, 0}, {1, 1});
  Start(s);
  try {
    Start(s);
    ADD_FAILURE() << "queued twice";
  } catch (const DuplicateSegmentError& e) {
    EXPECT_EQ(e.Segment(), s);
  }
  EXPECT_EQ(graph.Events()->Count(), 1u);
}

TEST_F(Sweep, ACircularArcUndecidedAgainstALineAtItsStartGivesUp) {
  graph.SetEnvelope({0, 0, 2, 1});
  Start(Line({0, 0}, {2, 0}));
  // A circular arc that is a straight stretch on the line: no test tells them apart.
  const WKSPoint none{std::nan(""), std::nan("")};
  Start(graph.AddSegment(KOVA::ArcImpl(none, {0, 0}, {2, 0}, true, true), 0, 0, 1, false, nullptr), c_Second);
  try {
    graph.Planarize();
    ADD_FAILURE() << "planarized";
  } catch (const DynamicSnapError& e) {
    EXPECT_NEAR(e.Where().X, 0, 1e-12);
    EXPECT_EQ(e.Where().Y, 0);
  }
}

// ---- nodes ----

TEST_F(Sweep, APieceStartingWhereAnotherEndsIsJoinedThere) {
  const GraphSegment* first = Line({0, 0}, {1, 1});
  const GraphSegment* second = Line({1, 1}, {2, 0});
  Start(first);
  Start(second, c_Second);
  RunStartsAndEnds();
  const std::vector<QueueEvent*> queued = Crossings();
  ASSERT_EQ(queued.size(), 1u);
  ASSERT_EQ(queued[0]->kind, 4);
  auto* node = static_cast<SimpleIntersectionEvent*>(queued[0]);
  EXPECT_NEAR(node->point.X, 1, 1e-12);
  EXPECT_EQ(node->point.Y, 1);
  EXPECT_EQ(node->a->segment, second);
  EXPECT_EQ(node->ta, 0.0);
  EXPECT_EQ(node->b->segment, first);
  EXPECT_EQ(node->tb, 1.0);
  EXPECT_TRUE(graph.Status()->IsEmpty());
}

TEST_F(Sweep, TwoCrossingLinesQueueOneNodeAtTheCrossing) {
  const GraphSegment* rising = Line({0, 0}, {2, 2});
  const GraphSegment* falling = Line({0, 2}, {2, 0});
  Start(rising);
  Start(falling, c_Second);
  RunStartsAndEnds();
  const std::vector<QueueEvent*> queued = Crossings();
  ASSERT_EQ(queued.size(), 1u);  // no edge finished whole: both pieces meet a node
  ASSERT_EQ(queued[0]->kind, 4);
  auto* node = static_cast<SimpleIntersectionEvent*>(queued[0]);
  EXPECT_NEAR(node->point.X, 1, 1e-12);
  EXPECT_NEAR(node->point.Y, 1, 1e-12);
  EXPECT_EQ(node->a->segment, falling);  // above just left of the node
  EXPECT_EQ(node->b->segment, rising);
  EXPECT_NEAR(node->ta, 0.5, 1e-12);
  EXPECT_NEAR(node->tb, 0.5, 1e-12);
  EXPECT_FALSE(node->touch);
}

TEST_F(Sweep, CrossingsWithinTheToleranceJoinOneNode) {
  auto scope = graph.SetActive();
  auto* a = new SweepSegment();
  auto* b = new SweepSegment();
  a->segment = Line({0, 0}, {2, 2});
  b->segment = Line({0, 2}, {2, 0});
  // Two crossings of one pair: farther apart than the tolerance they are two nodes; closer
  // they merge into one.
  auto& scratch = graph.Scratch();
  scratch.count = 2;
  scratch.flags = 0;
  scratch.points[0] = {1, 1};
  scratch.points[1] = {1 + 10 * c_Tol, 1};
  scratch.first[0] = scratch.second[0] = 0.5;
  scratch.first[1] = scratch.second[1] = 0.5 + 5 * c_Tol;
  graph.AddIntersectionEvents(a, b);
  ASSERT_EQ(Crossings().size(), 2u);
  EXPECT_TRUE(a->flags & 2);
  EXPECT_TRUE(b->flags & 2);
  // The second pair of crossings within the tolerance: one merged node.
  scratch.points[0] = {5, 5};
  scratch.points[1] = {5 + 0.25 * c_Tol, 5};
  graph.AddIntersectionEvents(a, b);
  const std::vector<QueueEvent*> queued = Crossings();
  ASSERT_EQ(queued.size(), 3u);
  EXPECT_EQ(queued[2]->kind, 8);
  EXPECT_EQ(queued[2]->point.X, 5);  // the later crossing does not move the node
  EXPECT_EQ(static_cast<KOVA::ComplexIntersectionEvent*>(queued[2])->entries.size(), 2u);
}

// Nodes of fresh pairs of pieces queued by hand, then crossings of fresh pairs found one at a
// time, with the tolerance 1: the nodes queued after the last crossing must stand farther apart
// than the tolerance, each crossing within it of a node having joined it.
TEST_F(Sweep, ACrossingJoinsEveryNodeWithinTheToleranceAndTheNodesItsMergedNodeComesNear) {
  struct Row {
    const char* name;
    std::vector<WKSPoint> queued;     // by hand, in this order
    std::vector<WKSPoint> crossings;  // then found in this order
    size_t nodes;                     // queued after the last
    size_t entries;                   // of the node the last crossing joined
    WKSPoint at;                      // that node's point
  };
  const Row rows[] = {
      {"far from every node", {{5, 0}}, {{0, 0}}, 2, 2, {0, 0}},
      {"near one node, which moves halfway to it", {{0.5, 0}}, {{0, 0}}, 1, 4, {0.25, 0}},
      // The two nodes stand 1.5 apart; the crossing between them joins both.
      {"near two nodes", {{-0.75, 0}, {0.75, 0}}, {{0, 0}}, 1, 6, {-0.75, 0}},
      {"near two merged nodes", {}, {{0, 0}, {0.5, 0}, {2, 0}, {2.5, 0}, {1, 0}}, 1, 10, {0, 0}},
      // The node at the origin moves halfway to the crossing, within 0.875 of the one below,
      // which lies 1.3125 from both: it joins, and draws the node down halfway to it.
      {"the moved node comes near another", {{0, 0}, {-0.4375, -0.875}}, {{-0.875, 0}}, 1, 6, {-0.4375, -0.4375}},
      // Each node within the tolerance in x of the one before but lower goes before it in the
      // queue: the last stands first, beyond every x near the crossing, and the first last.
      {"the queue's order has carried the node far from its neighbours",
       {{0, 0}, {0.875, -2}, {1.75, -4}, {2.625, -6}, {3.5, -8}},
       {{0.25, 0.25}},
       5,
       4,
       {0, 0}},
  };
  // A failed assertion ends its row only.
  const auto check = [this](const Row& row) {
    graph.SetEmpty();
    graph.PreflightMemory(64);
    SetTolerance(1);
    auto scope = graph.SetActive();
    const auto pair = [this](WKSPoint p) {
      auto* a = new SweepSegment();
      auto* b = new SweepSegment();
      a->segment = Line({p.X - 10, p.Y - 10}, {p.X + 10, p.Y + 10});
      b->segment = Line({p.X - 10, p.Y + 10}, {p.X + 10, p.Y - 10});
      return std::pair{a, b};
    };
    for (const WKSPoint& p : row.queued) {
      auto* e = new SimpleIntersectionEvent();
      e->kind = 4;
      e->point = p;
      std::tie(e->a, e->b) = pair(p);
      e->ta = e->tb = 0.5;
      graph.Intersections()->Insert(e);
    }
    if (row.queued.size() > 2) {
      const std::vector<QueueEvent*> before = Crossings();
      EXPECT_EQ(before.front()->point.X, row.queued.back().X);
      EXPECT_EQ(before.back()->point.X, row.queued.front().X);
    }
    SweepSegment* last = nullptr;
    for (const WKSPoint& p : row.crossings) {
      const auto [a, b] = pair(p);
      auto& scratch = graph.Scratch();
      scratch.count = 1;
      scratch.flags = 0;
      scratch.points[0] = p;
      scratch.first[0] = scratch.second[0] = 0.5;
      graph.AddIntersectionEvents(a, b);
      last = a;
    }
    const std::vector<QueueEvent*> nodes = Crossings();
    ASSERT_EQ(nodes.size(), row.nodes);
    for (size_t i = 0; i < nodes.size(); ++i)
      for (size_t j = i + 1; j < nodes.size(); ++j)
        EXPECT_GT(std::fabs(nodes[i]->point.X - nodes[j]->point.X) + std::fabs(nodes[i]->point.Y - nodes[j]->point.Y), 1)
            << i << " " << j;
    const QueueEvent* joined = nullptr;
    for (QueueEvent* q : nodes) {
      if (q->kind == 4) {
        auto* s = static_cast<SimpleIntersectionEvent*>(q);
        if (s->a == last || s->b == last) joined = q;
      } else {
        for (const auto& entry : static_cast<KOVA::ComplexIntersectionEvent*>(q)->entries)
          if (entry.segment == last) joined = q;
      }
    }
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->kind, row.entries == 2 ? 4 : 8);
    if (joined->kind == 8) {
      EXPECT_EQ(static_cast<const KOVA::ComplexIntersectionEvent*>(joined)->entries.size(), row.entries);
    }
    EXPECT_EQ(joined->point.X, row.at.X);
    EXPECT_EQ(joined->point.Y, row.at.Y);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    check(row);
  }
}

// A count beyond the scratch's room is never read past the room.
TEST_F(Sweep, CrossingsAreReadOnlyWithinTheScratchsRoom) {
  auto scope = graph.SetActive();
  auto* a = new SweepSegment();
  auto* b = new SweepSegment();
  a->segment = Line({0, 0}, {100, 100});
  b->segment = Line({0, 100}, {100, 0});
  auto& scratch = graph.Scratch();
  scratch.count = 1000;
  scratch.flags = 0;
  for (int i = 0; i < KOVA::c_SegmentPairRoom; ++i) {
    scratch.points[i] = {static_cast<double>(i), 0};
    scratch.first[i] = scratch.second[i] = 0.5;
  }
  graph.AddIntersectionEvents(a, b);
  EXPECT_EQ(Crossings().size(), static_cast<size_t>(KOVA::c_SegmentPairRoom));
}

TEST_F(Sweep, ALineMeetingACircularArcTwiceReportsNoTouch) {
  const GraphSegment* line = Line({-2, 0.5}, {2, 0.5});
  const GraphSegment* arc =
      graph.AddSegment(KOVA::ArcImpl({0, 0}, 1.0, 0.1, 3.14159265358979 - 0.2), 0, 0, 1, false, nullptr);
  for (bool lineFirst : {true, false}) {
    graph.Scratch().flags = -1;
    const HRESULT hr = lineFirst ? graph.IntersectSegments(*line, *arc) : graph.IntersectSegments(*arc, *line);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(graph.Scratch().count, 2);
    EXPECT_EQ(graph.Scratch().flags, 0);
  }
}

// ---- overlaps ----

// Two collinear lines, the second starting while the first is active: the common stretch is
// there once, with both labels, whichever way they overlap.
TEST_F(Sweep, CollinearOverlapsLeaveTheCommonStretchOnceWithBothLabels) {
  struct Case {
    LONG code;
    double t0, t1, s0, s1;
    std::vector<Piece> expected;
  };
  const uint32_t both = c_First | c_Second;
  const Case cases[] = {
      {1, 0, 4, 0, 4, {{0, 4, both}}},
      {2, 0, 4, 0, 2, {{0, 2, both}, {2, 4, c_First}}},
      {3, 0, 2, 0, 4, {{0, 2, both}, {2, 4, c_Second}}},
      {4, 0, 4, 1, 3, {{0, 1, c_First}, {1, 3, both}, {3, 4, c_First}}},
      {5, 0, 4, 1, 4, {{0, 1, c_First}, {1, 4, both}}},
      {6, 0, 3, 1, 4, {{0, 1, c_First}, {1, 3, both}, {3, 4, c_Second}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    graph.PreflightMemory(16);
    graph.AddInput(this);
    graph.AddInput(&graph);
    const GraphSegment* t = Line({c.t0, 0}, {c.t1, 0});
    const GraphSegment* s = Line({c.s0, 0}, {c.s1, 0});
    KOVA::OverlapPieces cut;
    ASSERT_EQ(KOVA::g_BreakOverlapLiLi(s->ends, t->ends, cut), S_OK);
    EXPECT_EQ(cut.code, c.code);
    // The new piece is queued first so that, at one point, the active one is taken first.
    Start(s, c_Second);
    Start(t, c_First);
    RunStartsAndEnds();
    EXPECT_EQ(Pieces(), c.expected);
    EXPECT_TRUE(graph.Status()->IsEmpty());
  }
}

// A piece cut back to the stretch before a new piece keeps its earlier nodes where they are:
// their ratios are along the stretch now.
// Many collinear pieces of two inputs overlapping every way: after the start and end phase the
// pieces tile the inputs' union without overlapping, each with the labels of exactly the
// inputs that cover it.
TEST_F(Sweep, CollinearPiecesOfTwoInputsTileTheirUnionWithTheRightLabels) {
  unsigned seed = 7;
  const auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) % 40) / 4;  // on a grid, so ends also coincide
  };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    graph.PreflightMemory(128);
    graph.AddInput(this);
    graph.AddInput(&graph);
    struct Input {
      double a, b;
      uint32_t label;
    };
    std::vector<Input> inputs;
    const int n = 2 + round % 8;
    for (int i = 0; i < n; ++i) {
      double a = next(), b = next();
      if (a == b) b += 1;
      if (a > b) std::swap(a, b);
      const uint32_t label = i % 2 ? c_First : c_Second;
      // One input's pieces do not overlap each other: loading has merged them.
      bool clash = false;
      for (const Input& o : inputs) clash = clash || (o.label == label && a < o.b && o.a < b);
      if (clash) continue;
      inputs.push_back({a, b, label});
      Start(Line({a, a / 2}, {b, b / 2}), label);
    }
    RunStartsAndEnds();
    ASSERT_TRUE(graph.Status()->IsEmpty());
    const std::vector<Piece> pieces = Pieces();
    double covered = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const Piece& p = pieces[i];
      ASSERT_LT(p.from, p.to);
      if (i > 0) {
        EXPECT_LE(pieces[i - 1].to, p.from) << "pieces overlap at " << p.from;
      }
      const double mid = (p.from + p.to) / 2;
      uint32_t expected = 0;
      for (const Input& in : inputs)
        if (in.a < mid && mid < in.b) expected |= in.label;
      EXPECT_EQ(p.labels, expected) << "piece " << p.from << ".." << p.to;
      covered += p.to - p.from;
    }
    // The union's length, from the inputs' end points.
    std::vector<double> xs;
    for (const Input& in : inputs) xs.insert(xs.end(), {in.a, in.b});
    std::sort(xs.begin(), xs.end());
    double length = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      const double mid = (xs[i] + xs[i + 1]) / 2;
      bool in = false;
      for (const Input& input : inputs) in = in || (input.a < mid && mid < input.b);
      if (in) length += xs[i + 1] - xs[i];
    }
    EXPECT_NEAR(covered, length, 1e-6);
  }
}

TEST_F(Sweep, ANodeBeforeAnOverlapStaysAtItsPointOnThePieceCutBack) {
  const GraphSegment* active = Line({0, 0}, {4, 0});
  Start(active, c_First);
  Start(Line({0.2, -1}, {0.8, 1}), c_Second);  // crosses it at x 0.5, ratio 1/8 of the whole
  Start(Line({1, 0}, {3, 0}), c_Second);        // overlaps it from x 1: it ends there now
  RunStartsAndEnds();
  const SimpleIntersectionEvent* crossing = nullptr;
  for (QueueEvent* q : Crossings())
    if (q->kind == 4 && std::fabs(q->point.X - 0.5) < 1e-9) crossing = static_cast<SimpleIntersectionEvent*>(q);
  ASSERT_NE(crossing, nullptr);
  const bool aIsActive = crossing->a->labels & c_First;
  const SweepSegment* cut = aIsActive ? crossing->a : crossing->b;
  const double t = aIsActive ? crossing->ta : crossing->tb;
  EXPECT_NEAR(cut->segment->ends.to.X, 1, 1e-12);
  EXPECT_NEAR(t, 0.5, 1e-12);
  const WKSPoint at = KOVA::SegmentPointAt(*cut->segment, t);
  EXPECT_NEAR(at.X, crossing->point.X, 1e-12);
}

// Two identical pieces of two inputs, of each kind the overlap breaking takes on values.
TEST_F(Sweep, IdenticalPiecesOfTwoInputsPlanarizeToOneEdgeOfEachKind) {
  constexpr double pi = 3.14159265358979323846;
  KOVA::BezierCurveImpl bezier;
  const WKSPoint controls[] = {{0, 0}, {1, 2}, {3, 3}, {4, 4}};
  bezier.PutCoords(4, controls);
  const KOVA::SegmentValue values[] = {
      Ends{{0, 0}, {4, 4}},
      KOVA::ArcImpl({0, 4}, 4.0, -pi / 2, pi / 2),
      bezier,
      KOVA::EllipticArcImpl({0, 4}, 4.0, 0.5, 0, -pi / 2, pi / 2),
  };
  for (const KOVA::SegmentValue& v : values) {
    SCOPED_TRACE(v.index());
    graph.PreflightMemory(16);
    graph.AddInput(this);
    graph.AddInput(&graph);
    graph.SetEnvelope(KOVA::SegmentExtent(*graph.AddSegment(v, 0, 0, 0, false, nullptr)));
    graph.Set1D();
    Start(graph.AddSegment(v, 1, 0, 0, false, nullptr), c_Second);
    Start(graph.AddSegment(v, 0, 0, 0, false, nullptr), c_First);
    graph.Planarize();
    ASSERT_EQ(graph.EdgeCount(), 1u);
    EXPECT_EQ(graph.Edge(0)->labels, c_First | c_Second);
  }
}

// A straight Bezier curve on a line of another input, its control points unevenly spaced (its
// ratios are not the line's): the two are one stretch with both labels.
TEST_F(Sweep, AnOverlapOfTwoKindsIsOneEdgeWithBothLabels) {
  KOVA::BezierCurveImpl straight;
  const WKSPoint controls[] = {{0, 0}, {1, 1}, {2, 2}, {4, 4}};
  straight.PutCoords(4, controls);
  graph.SetEnvelope({0, 0, 4, 4});
  Start(Line({0, 0}, {4, 4}), c_First);
  Start(graph.AddSegment(straight, 1, 0, 0, false, nullptr), c_Second);
  graph.Planarize();
  ASSERT_EQ(graph.EdgeCount(), 1u);
  EXPECT_EQ(graph.Edge(0)->labels, c_First | c_Second);
}

TEST_F(Sweep, AnOverlapUnderPlanarizeModeTwoHalts) {
  graph.SetEnvelope({0, 0, 4, 0});
  graph.SetPlanarizeMode(2);
  Start(Line({1, 0}, {3, 0}), c_Second);
  Start(Line({0, 0}, {4, 0}), c_First);
  graph.Planarize();
  EXPECT_TRUE(graph.Halted());
  EXPECT_EQ(graph.EdgeCount(), 0u);
  EXPECT_EQ(graph.FaceCount(), 0u);
}

}  // namespace
