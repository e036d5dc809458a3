// Loading inputs: label words by direction and kind, envelopes, inputs that load nothing, short
// runs, reorientation markers, the y-monotone pieces of curves, the two representations of a
// polyline, and inputs that must be refused.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/Point.h"
#include "geometry/graph/SegmentGraph.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/segments/SegmentPairs.h"
#include "geometry/segments/SegmentValues.h"
#include "support/ObjectCounts.h"
#include "support/PolyShapeBytes.h"
#include "unit/geometry/segments/FakeSegment.h"
#include "vexa/enumerators.h"
#include "vexa/results.h"

namespace vxtest::graph::loading_test {

using KOVA::Ends;
using KOVA::FromEvent;
using KOVA::GraphSegment;
using KOVA::SegKind;
using KOVA::SegmentGraph;
using KOVA::PolyCore::PartView;
using KOVA::PolyCore::PolyView;
using InputKind = SegmentGraph::InputKind;

// An input's bit stands at the same offset in three fields of the label word: right side from bit
// 0, left side from bit 10, edge from bit 20. These are the first input's bits; the third input's
// edge bit is 4u << 20, that is bit 22. Bits 30 and 31 mark the kind and belong to no input.
constexpr uint32_t c_Edge1 = 1u << 20, c_Right1 = 1u, c_Left1 = 1u << 10;
constexpr uint32_t c_Line = 1u << 30, c_Area = 1u << 31;

// A graph ready to load, with the thread's tolerance and short-segment length in force.
class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    // Read before SetLengths overwrites them. The values are listed in the order of Saved's
    // fields, tolerance, short length, flag, and must stay so.
    m_saved = {g->xyTolerance, g->shortSegmentLength, g->xyToleranceSet};
    SetLengths(1e-6, 1e-3);
    graph.PreflightMemory(64);
  }
  // The globals belong to the thread and outlive the fixture, so without this the lengths of one
  // test would be in force for the next one run on it.
  void TearDown() override {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    g->xyTolerance = m_saved.tolerance;
    g->shortSegmentLength = m_saved.shortLength;
    g->xyToleranceSet = m_saved.set;
  }
  // The tolerance goes to two places, the thread's globals and the graph itself, and the graph
  // refuses to load without its own. The short length is set on the thread alone, where the
  // merging of short segments finds it.
  void SetLengths(double tolerance, double shortLength) {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    g->xyTolerance = tolerance;
    g->xyToleranceSet = true;
    g->shortSegmentLength = shortLength;
    graph.SetTolerance(tolerance);
  }

  // The start events in queue order.
  std::vector<const FromEvent*> Events() {
    std::vector<const FromEvent*> out;
    KOVA::SkipListIterator<KOVA::QueueEvent> it(*graph.Events());
    for (KOVA::QueueEvent* e = it.First(); e; e = it.Next()) {
      // The cast below checks nothing itself, so the kind is tested first: loading alone should
      // have queued nothing but start events.
      EXPECT_EQ(e->kind, 1);
      out.push_back(static_cast<const FromEvent*>(e));
    }
    return out;
  }
  // The start event of the piece of segment `index` (the first one when it was cut).
  const FromEvent* EventOf(int32_t index) {
    // Segment indices count within one input, so with several inputs loaded this finds the first
    // match of any of them in queue order. The queue is walked again on each call, so it reflects
    // what is loaded at that moment.
    for (const FromEvent* e : Events())
      if (e->segment->index == index) return e;
    // ADD_FAILURE records the failure and carries on, hence the null that callers test with
    // ASSERT_NE before they use the event.
    ADD_FAILURE() << "no event for segment " << index;
    return nullptr;
  }

  // googletest builds a new fixture object for each test, so each one starts with a graph that has
  // loaded nothing.
  SegmentGraph graph;

 private:
  struct Saved {
    double tolerance, shortLength;
    bool set;
  } m_saved{};
};

// The points as one part of lines (stride 1, as a shape buffer holds them).
struct Points {
  // n points make n - 1 segments, so a ring must repeat its first point at the end: the unit
  // square is given as five points for four sides. The view points into this object's own part and
  // vector, so a copy's view would still refer to the original, which must outlive the load.
  explicit Points(std::vector<WKSPoint> p, bool ring = false) : points(std::move(p)) {
    part.segments = static_cast<int32_t>(points.size()) - 1;
    part.ends = points.data();
    part.stride = 1;
    part.ring = ring;
    view.parts = &part;
    view.partCount = 1;
  }
  std::vector<WKSPoint> points;
  PartView part;
  PolyView view;
};

// Exact comparison, with no tolerance. Expected values that are computed must therefore use the
// same arithmetic as the code under test, and a NaN coordinate never compares equal.
bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }

// ---- labels ----

TEST_F(LoadTest, AreaLabelsLieRightOrLeftByDirectionAndALinearRingHasNone) {
  // Clockwise: the inside lies on the right of every side.
  Points ring({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, true);
  // An int serves as the input's identity: the graph is handed its address, and FindLabel later
  // looks the input up by that address. Its value plays no part.
  int owner = 0;
  graph.Load(ring.view, InputKind::Polygon, true, &owner);
  EXPECT_TRUE(graph.Is2D());
  EXPECT_TRUE(graph.Roots().empty());
  ASSERT_EQ(Events().size(), 4u);
  struct Side {
    int32_t index;
    bool reversed;
  };
  // Up and to the right keep their direction; down and to the left are turned for the sweep.
  for (Side s : {Side{0, false}, Side{1, false}, Side{2, true}, Side{3, true}}) {
    SCOPED_TRACE(s.index);
    const FromEvent* e = EventOf(s.index);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->segment->reversed, s.reversed);
    // Turning a side moves the inside to its other hand. Side 2 runs down from (1, 1) to (1, 0)
    // with the inside on its right; taken upwards, it has the same inside on its left.
    EXPECT_EQ(e->labels, c_Edge1 | c_Area | (s.reversed ? c_Left1 : c_Right1));
    // Start events stand 2 x tol left of the piece's from point.
    EXPECT_DOUBLE_EQ(e->point.X, e->segment->ends.from.X - 2e-6);
    EXPECT_EQ(e->point.Y, e->segment->ends.from.Y);
    // Equality is allowed because sides 0 and 2 are vertical; for those the sweep direction is
    // upwards.
    EXPECT_LE(e->segment->ends.from.X, e->segment->ends.to.X);
  }

  SegmentGraph& g = graph;
  g.SetEmpty();
  // A graph that was never preflighted refuses to load, so memory is given again after emptying.
  // The tolerance is not set again: the graph keeps it through SetEmpty.
  g.PreflightMemory(16);
  int other = 0;
  // The same closed ring, now as a linear input: the kind given here decides the labels, so the
  // side bits are gone although the part is still flagged as a ring.
  g.Load(ring.view, InputKind::Polyline, false, &other);
  EXPECT_TRUE(g.Is1D());
  for (const FromEvent* e : Events()) EXPECT_EQ(e->labels, c_Edge1 | c_Line);
  ASSERT_EQ(g.Roots().size(), 1u);
  EXPECT_TRUE(Same(g.Roots()[0].start, {0, 0}));
  // The first segment goes from (0, 0) straight up to (0, 1), hence a quarter turn.
  EXPECT_DOUBLE_EQ(g.Roots()[0].startAngle, std::numbers::pi / 2);
  EXPECT_EQ(g.Roots()[0].label, 1u);
  ASSERT_NE(g.Roots()[0].firstSegment, nullptr);
  EXPECT_EQ(g.Roots()[0].firstSegment->index, 0);
}

TEST_F(LoadTest, EachInputTakesTheNextLabelBitEvenWhenItLoadsNothing) {
  Points line({{0, 0}, {1, 0}});
  int point = 0, a = 0, b = 0;
  graph.Load(line.view, InputKind::Polyline, false, &a);
  // An empty view of kind Other stands in for an input such as a point, which has no segments. It
  // still uses up a bit, so the input after it gets 4 and not 2.
  graph.Load(PolyView{}, InputKind::Other, false, &point);
  const size_t events = Events().size();
  graph.Load(line.view, InputKind::Polyline, false, &b);
  EXPECT_EQ(graph.InputCount(), 3u);
  EXPECT_EQ(graph.FindLabel(&point), 2);
  // FindLabel answers with the bit, not the position: the third input gives 1 << 2 = 4.
  EXPECT_EQ(graph.FindLabel(&b), 4);
  EXPECT_EQ(events, 1u);
  EXPECT_EQ(Events().size(), 2u);
  // Input 1 queued nothing, so an event here comes from input 0 or input 2, with edge bit 1 or 4.
  for (const FromEvent* e : Events())
    EXPECT_EQ(e->labels, (e->segment->input == 0 ? 1u : 4u) << 20 | c_Line);
}

TEST_F(LoadTest, AnEnvelopeIsFourSidesInOrderWithItsInsideOnTheRight) {
  int owner = 0;
  graph.LoadEnvelope({0, 0, 2, 1}, &owner);
  const WKSPoint ll{0, 0}, ul{0, 1}, ur{2, 1}, lr{2, 0};
  // Up the left side, along the top, down the right side and back along the bottom: clockwise,
  // which puts the inside on the right of the sides in this order. The last two run down and to
  // the left, so those are the ones turned.
  const Ends sides[4] = {{ll, ul}, {ul, ur}, {ur, lr}, {lr, ll}};
  ASSERT_EQ(Events().size(), 4u);
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const FromEvent* e = EventOf(i);
    ASSERT_NE(e, nullptr);
    const GraphSegment& s = *e->segment;
    const Ends& want = sides[i];
    // The record is the side as the sweep takes it; turned back it is the side in order.
    EXPECT_TRUE(Same(s.reversed ? s.ends.to : s.ends.from, want.from));
    EXPECT_TRUE(Same(s.reversed ? s.ends.from : s.ends.to, want.to));
    EXPECT_EQ(e->labels, c_Edge1 | c_Area | (s.reversed ? c_Left1 : c_Right1));
  }
  // The two turned sides are marked, whatever the ownership.
  EXPECT_EQ(graph.Input(0).markers.size(), 2u);
  // An empty envelope takes its label and loads nothing.
  int empty = 0;
  // Four NaNs mean an empty envelope and are accepted, whereas a single infinite coordinate makes
  // LoadEnvelope throw.
  graph.LoadEnvelope({NAN, NAN, NAN, NAN}, &empty);
  EXPECT_EQ(graph.FindLabel(&empty), 2);
  EXPECT_EQ(Events().size(), 4u);
}

// ---- short segments ----

TEST_F(LoadTest, AnAllShortPartLoadsNothingButALinearPartKeepsItsRoot) {
  // The three segments are about 0.0002, 0.0002 and 0.00014 long, and the points all lie well
  // within the short length of 0.001 of one another, so no segment survives.
  Points tiny({{5, 5}, {5.0002, 5}, {5.0002, 5.0002}, {5.0001, 5.0001}});
  int line = 0, area = 0;
  graph.Load(tiny.view, InputKind::Polyline, false, &line);
  graph.Load(tiny.view, InputKind::Polygon, true, &area);
  EXPECT_TRUE(Events().empty());
  // Just the polyline leaves a root: the polygon, loaded from the same points, adds none. The root
  // keeps the part's start point but has no first segment to name.
  ASSERT_EQ(graph.Roots().size(), 1u);
  EXPECT_TRUE(Same(graph.Roots()[0].start, {5, 5}));
  EXPECT_EQ(graph.Roots()[0].firstSegment, nullptr);
  EXPECT_EQ(graph.SegmentCount(), 0u);
}

TEST_F(LoadTest, AShortRunBetweenTouchingNeighboursCollapsesToItsMidpoint) {
  // The two middle segments are 0.0004 long each and the run spans 0.0008, under the short length
  // of 0.001. Both neighbours touch it, so they are joined at its midpoint, x = 10.0004.
  Points input({{0, 0}, {10, 0}, {10.0004, 0}, {10.0008, 0}, {20, 0}});
  const std::vector<WKSPoint> before = input.points;
  graph.SetPlanarizeMode(1);
  int owner = 0;
  graph.Load(input.view, InputKind::Polyline, false, &owner);
  const auto events = Events();
  ASSERT_EQ(events.size(), 2u);
  // Written as the same expression the merge has to evaluate, because Same compares exactly and
  // the literal 10.0004 could differ in the last bit.
  const WKSPoint mid{(10 + 10.0008) * 0.5, 0};
  EXPECT_TRUE(Same(events[0]->segment->ends.from, {0, 0}));
  EXPECT_TRUE(Same(events[0]->segment->ends.to, mid));
  EXPECT_TRUE(Same(events[1]->segment->ends.from, mid));
  EXPECT_TRUE(Same(events[1]->segment->ends.to, {20, 0}));
  // Merging does not renumber: the last segment is the second one left but keeps its index 3 in
  // the input.
  EXPECT_EQ(events[1]->segment->index, 3);
  // The input is as it was; a merge under planarize mode bit 0 halts the graph.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(Same(input.points[i], before[i]));
  EXPECT_TRUE(graph.Halted());
}

TEST_F(LoadTest, ShortRunsBecomeLinesOrGapsByWhereTheyReach) {
  using Run = std::vector<SegmentGraph::PartSegment>;
  const auto line = [](WKSPoint a, WKSPoint b, int32_t i) { return SegmentGraph::PartSegment{Ends{a, b}, i}; };
  struct Case {
    const char* name;
    Run segments;
    std::vector<Ends> want;
  };
  // In the first case the run goes from x = 1 to 1.0012, which is over 0.001 though its segments
  // are 0.0006 each, so one line replaces two. In the second it spans 0.0008 but the predecessor
  // ends at x = 1, away from its start at 1.1; the predecessor stays and the successor starts at
  // 1.1004.
  const Case cases[] = {
      {"a run that strays beyond the short length becomes the line across it",
       {line({0, 0}, {1, 0}, 0), line({1, 0}, {1.0006, 0}, 1), line({1.0006, 0}, {1.0012, 0}, 2),
        line({1.0012, 0}, {2, 1}, 3)},
       {{{0, 0}, {1, 0}}, {{1, 0}, {1.0012, 0}}, {{1.0012, 0}, {2, 1}}}},
      {"a run only its successor touches: the successor alone moves to the midpoint",
       {line({0, 0}, {1, 0}, 0), line({1.1, 0}, {1.1004, 0}, 1), line({1.1004, 0}, {1.1008, 0}, 2),
        line({1.1008, 0}, {3, 0}, 3)},
       {{{0, 0}, {1, 0}}, {{(1.1 + 1.1008) * 0.5, 0}, {3, 0}}}},
      {"a run that reaches far while its neighbours do not touch it leaves a gap",
       {line({0, 0}, {1, 0}, 0), line({1.1, 0}, {1.1006, 0}, 1), line({1.1006, 0}, {1.1003, 0.0004}, 2),
        line({1.2, 0.0007}, {0, 1}, 3)},
       {{{0, 0}, {1, 0}}, {{1.2, 0.0007}, {0, 1}}}},
      {"nothing short changes nothing", {line({0, 0}, {1, 0}, 0), line({1, 0}, {2, 0}, 1)},
       {{{0, 0}, {1, 0}}, {{1, 0}, {2, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // MergeShortSegments edits the vector it is given, so it works on a copy and leaves the case's
    // own segments for the size comparison.
    Run run = c.segments;
    // The return value says whether anything was merged. In these cases a merge always lowers the
    // count, 4 to 3 or 4 to 2, so a changed size stands for true.
    EXPECT_EQ(graph.MergeShortSegments(run), c.want.size() != c.segments.size());
    ASSERT_EQ(run.size(), c.want.size());
    for (size_t i = 0; i < run.size(); ++i) {
      const Ends& e = std::get<Ends>(run[i].value);
      EXPECT_TRUE(Same(e.from, c.want[i].from) && Same(e.to, c.want[i].to)) << "segment " << i;
    }
  }
}

TEST_F(LoadTest, ACurveNeighbourMovesToTheMidpointAsItsClassMovesIt) {
  // A quarter of the unit circle about (1, 1), ending at (1, 0), where the short line begins. That
  // line is 0.0004 long, so the arc's end has to move to x = 1.0002.
  const KOVA::ArcImpl arc({1, 1}, {0, 1}, {1, 0}, false, true);
  std::vector<SegmentGraph::PartSegment> run{{arc, 0}, {Ends{{1, 0}, {1.0004, 0}}, 1}, {Ends{{1.0004, 0}, {3, 0}}, 2}};
  ASSERT_TRUE(graph.MergeShortSegments(run));
  ASSERT_EQ(run.size(), 2u);
  KOVA::SegmentValue moved = arc;
  // The expected arc is made by moving the end of a copy with the segment code's own function;
  // false selects the to end. The centre moves with the end, and going through the same function
  // allows an exact comparison.
  ASSERT_TRUE(KOVA::g_MoveSegmentEnd(moved, {1.0002, 0}, false));
  const KOVA::ArcImpl& got = std::get<KOVA::ArcImpl>(run[0].value);
  EXPECT_TRUE(Same(got.m_to, {1.0002, 0}));
  EXPECT_TRUE(Same(got.m_center, std::get<KOVA::ArcImpl>(moved).m_center));
  EXPECT_TRUE(Same(std::get<Ends>(run[1].value).from, {1.0002, 0}));
}

// ---- reorientation ----

TEST_F(LoadTest, ASinglePieceTurnedForTheSweepIsMarkedOnItsInputUnderInputOwnership) {
  // One segment runs to the left and one straight down, so both are turned and both leave a
  // marker.
  Points leftwards({{1, 0}, {0, 0}, {0, -1}});
  int owner = 0;
  graph.Load(leftwards.view, InputKind::Polyline, false, &owner);
  ASSERT_EQ(graph.Input(0).markers.size(), 2u);
  EXPECT_TRUE(graph.Input(0).markers[0]->reversed);
  EXPECT_TRUE(Same(graph.Input(0).markers[0]->ends.from, {0, 0}));
  std::vector<int32_t> turned;
  // Applying hands the turned records to the callback in load order, returns how many there were
  // and uses the markers up, so the second call finds none.
  EXPECT_EQ(graph.ApplyReorientationMarkers(&owner, [&](const GraphSegment& s) { turned.push_back(s.index); }), 2u);
  EXPECT_EQ(turned, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(graph.ApplyReorientationMarkers(&owner), 0u);

  graph.SetEmpty();
  graph.PreflightMemory(16);
  // When the graph owns the segments, turning this polyline's segments leaves no markers on the
  // input.
  graph.SetOwner(SegmentGraph::Ownership::Graph);
  graph.Load(leftwards.view, InputKind::Polyline, false, &owner);
  EXPECT_TRUE(graph.Input(0).markers.empty());
  // Taking over the segments drops whatever is pending.
  graph.SetOwner(SegmentGraph::Ownership::Inputs);
  int second = 0;
  // The graph was not emptied after the previous load, so this is input 1 and its markers are
  // looked up there.
  graph.Load(leftwards.view, InputKind::Polyline, false, &second);
  EXPECT_EQ(graph.Input(1).markers.size(), 2u);
  graph.BecomeSegmentOwner(&second);
  EXPECT_TRUE(graph.Input(1).markers.empty());
}

// ---- through the COM edge ----

// A polyline of the form's buffer, in shape mode or switched to the edit representation.
KOVA::ComPtr<IGeometry> PolylineOf(const vxtest::Form& form, bool edit) {
  // The raw pointer is kept to ask for the mode, which the interface pointers do not offer here.
  // It remains valid because g takes over the new object's first reference and is returned to the
  // caller.
  auto* p = new KOVA::Polyline(static_cast<IUnknown*>(nullptr));
  KOVA::ComPtr<IGeometry> g;
  g.Attach(static_cast<IGeometry*>(static_cast<IGeometry5*>(p)));
  std::vector<unsigned char> bytes = vxtest::Build(form);
  LONG size = static_cast<LONG>(bytes.size());
  KOVA::ComPtr<IKOVAShape2> shape;
  EXPECT_EQ(shape.QueryFrom(g.Get()), S_OK);
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  if (edit) {
    KOVA::ComPtr<IPolycurve> face;
    // Asking for the IPolycurve face is what switches the polyline to the edit representation;
    // nothing needs to be called on it. The import above leaves it in shape mode.
    EXPECT_EQ(face.QueryFrom(g.Get()), S_OK);
    EXPECT_FALSE(p->InShapeMode());
  } else {
    EXPECT_TRUE(p->InShapeMode());
  }
  return g;
}

// A polyline of a circular arc crossing its rightmost point, a Bezier curve that turns back in x
// twice, an elliptic arc over its leftmost point, and a line.
vxtest::Form CurvedPolyline() {
  vxtest::Form f;
  f.type = 50 | vxtest::kCurves;
  f.curves = true;
  f.parts = {0};
  // Five vertices, (0, -1), (0, 1), (1, 3), (1, 6) and (4, 8), make four segments. Curves are
  // attached to segments 0, 1 and 2; segment 3 has none and stays a line.
  f.xy = {0, -1, 0, 1, 1, 3, 1, 6, 4, 8};
  f.box[0] = -1, f.box[1] = -1, f.box[2] = 4, f.box[3] = 8;
  vxtest::AddArc(f, 0, 0, 0, 0);           // center (0, 0), clockwise through (1, 0)
  vxtest::AddBezier(f, 1, 4, 1.5, -3, 2.5);  // x runs 0 -> right -> left of 0 -> 1
  const double e[5] = {1, 4.5, 0, 1.5, 0.5};  // about (1, 4.5), bulging to the left
  vxtest::AddEllipticArc(f, 2, e, 0);
  return f;
}

// What a test compares of an event, held by value, so that the result of one load can be set
// against another after the graph has been emptied and loaded again.
struct EventRecord {
  WKSPoint point;
  uint32_t labels;
  SegKind kind;
  Ends ends;
  int32_t index;
  bool reversed, hasParent;
};

std::vector<EventRecord> Described(const std::vector<const FromEvent*>& events) {
  std::vector<EventRecord> out;
  for (const FromEvent* e : events)
    out.push_back({e->point, e->labels, e->segment->kind, e->segment->ends, e->segment->index, e->segment->reversed,
                   e->parent != nullptr});
  return out;
}

TEST_F(LoadTest, CurvesAreCutIntoYMonotonePiecesThatNameTheirWholeSegment) {
  KOVA::ComPtr<IGeometry> g = PolylineOf(CurvedPolyline(), false);
  graph.Load(g.Get(), false);
  EXPECT_TRUE(graph.SplitPieces());
  int counts[4] = {};
  for (const FromEvent* e : Events()) {
    const GraphSegment& s = *e->segment;
    SCOPED_TRACE(s.index);
    ++counts[s.index];
    // The slack is the tolerance in force, since the end of a cut piece is a computed point.
    EXPECT_LE(s.ends.from.X, s.ends.to.X + 1e-6);
    // The line needs no cut, so its own record is the whole segment and there is no parent to
    // name.
    if (s.index == 3) {
      EXPECT_EQ(e->parent, nullptr);
      continue;
    }
    ASSERT_NE(e->parent, nullptr);
    EXPECT_EQ(e->parent, s.parent);
    EXPECT_EQ(e->parent->kind, s.kind);
    EXPECT_EQ(e->parent->index, s.index);
    // The tree is one level deep: a piece names the whole curve, and the whole curve names
    // nothing.
    EXPECT_EQ(e->parent->parent, nullptr);
  }
  // A cut falls where x turns back: once on the arc, at (1, 0), twice on the Bezier curve and once
  // on the elliptic arc. That gives 2, 3 and 2 pieces, plus the uncut line.
  EXPECT_EQ(counts[0], 2);
  EXPECT_EQ(counts[1], 3);
  EXPECT_EQ(counts[2], 2);
  EXPECT_EQ(counts[3], 1);
  ASSERT_EQ(graph.Roots().size(), 1u);
  EXPECT_TRUE(Same(graph.Roots()[0].start, {0, -1}));
  EXPECT_NE(graph.Roots()[0].firstSegment, nullptr);
  // The root names the whole arc and not its first piece, which is why this record has no parent.
  EXPECT_EQ(graph.Roots()[0].firstSegment->parent, nullptr);
}

TEST_F(LoadTest, EveryPieceOfABezierCurveThatCrossesItselfNamesTheWholeCurve) {
  KOVA::BezierCurveImpl loop;
  // The derivative of x is proportional to 3 - 16t + 16t², which is zero at t = 0.25 and t = 0.75.
  // There x is 1 and 0, so it runs 0 to 1, back to 0 and again to 1, which needs at least three
  // pieces.
  const WKSPoint control[4] = {{0, 0}, {3, 2}, {-2, 2}, {1, 0}};
  loop.PutCoords(4, control);
  KOVA::PolyCore::SpecialView special{};
  special.index = 0;
  special.kind = SegKind::Bezier;
  special.value = &loop;
  special.ends = {control[0], control[3]};
  const WKSPoint ends[2] = {control[0], control[3]};
  // The part lists its two end points as a line would; the special entry for index 0 says that
  // this segment is a curve. The view holds pointers to these locals, which must all live until
  // Load returns.
  PartView part;
  part.segments = 1;
  part.ends = ends;
  part.stride = 1;
  part.specials = &special;
  part.specialCount = 1;
  PolyView view;
  view.parts = &part;
  view.partCount = 1;
  int owner = 0;
  graph.Load(view, InputKind::Polyline, false, &owner);
  const auto events = Events();
  ASSERT_GE(events.size(), 3u);
  for (const FromEvent* e : events) {
    ASSERT_NE(e->parent, nullptr);
    EXPECT_EQ(e->parent, events[0]->parent);
    EXPECT_EQ(e->parent->parent, nullptr);
    EXPECT_TRUE(Same(e->parent->ends.from, control[0]) && Same(e->parent->ends.to, control[3]));
    EXPECT_LE(e->segment->ends.from.X, e->segment->ends.to.X);
  }
  // The root and the pieces share one record of the whole curve, not equal copies of it.
  EXPECT_EQ(graph.Roots()[0].firstSegment, events[0]->parent);
}

TEST_F(LoadTest, APolylineLoadsTheSameInShapeModeAndInEditModeWithoutAnObjectPerSegment) {
  vxtest::Form f = CurvedPolyline();
  // Many lines after the curves, some leftwards.
  for (int i = 0; i < 40; ++i) {
    // For i = 2, 3, 4 this gives x = 6, 2.5, 8, so a step to the left comes at each multiple of
    // three. At i = 0 it repeats the last vertex (4, 8), which adds a segment of zero length that
    // cannot yield an event.
    f.xy.push_back(4 + (i % 3 == 0 ? -0.5 : 1.0) * i);
    f.xy.push_back(8 + i);
  }
  std::vector<EventRecord> loaded[2];
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit" : "shape");
    KOVA::ComPtr<IGeometry> g = PolylineOf(f, edit);
    graph.SetEmpty();
    graph.PreflightMemory(64);
    // Counting starts once the geometry is built and the graph is sized, so that just the objects
    // made by the load itself are counted.
    vxtest::CountObjects objects;
    graph.Load(g.Get(), false);
    EXPECT_EQ(objects.MadeCount(), 0u);
    // The bool is the array index: 0 holds the shape mode load, 1 the edit mode load.
    loaded[edit] = Described(Events());
    EXPECT_EQ(graph.FindLabel(g.Get()), 1);
  }
  ASSERT_EQ(loaded[0].size(), loaded[1].size());
  // Seven curve pieces, the line and the 39 added lines of non-zero length make 47. The bound
  // keeps the comparison below from passing on two short or empty lists.
  ASSERT_GT(loaded[0].size(), 45u);
  for (size_t i = 0; i < loaded[0].size(); ++i) {
    SCOPED_TRACE(i);
    const EventRecord &a = loaded[0][i], &b = loaded[1][i];
    EXPECT_TRUE(Same(a.point, b.point));
    EXPECT_EQ(a.labels, b.labels);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_TRUE(Same(a.ends.from, b.ends.from) && Same(a.ends.to, b.ends.to));
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.reversed, b.reversed);
    EXPECT_EQ(a.hasParent, b.hasParent);
  }
}

// ---- refused inputs ----

TEST_F(LoadTest, AnInputWithACoordinateThatIsNotANumberIsRefusedBeforeAnythingIsQueued) {
  int first = 0;
  Points good({{0, 0}, {1, 1}});
  // One sound input goes in first, so the checks below show that a refusal leaves earlier contents
  // alone.
  graph.Load(good.view, InputKind::Polyline, false, &first);
  for (double bad : {NAN, INFINITY}) {
    SCOPED_TRACE(bad);
    // The bad coordinate is in the third point, after a segment that could have been queued. That
    // no event of it appears shows that the coordinates are checked before queueing starts.
    Points input({{0, 0}, {1, 0}, {bad, 2}, {3, 3}});
    int owner = 0;
    // Caught by hand because the result code carried by the exception is checked as well as its
    // type.
    try {
      graph.Load(input.view, InputKind::Polygon, true, &owner);
      ADD_FAILURE() << "loaded";
    } catch (const KOVA::GraphResultError& e) {
      EXPECT_EQ(e.Code(), VX_E_PLANARIZE_FAILED);
    }
    EXPECT_EQ(graph.InputCount(), 1u);
    // The next free bit is still 2: a refused input uses up no label, unlike one that is accepted
    // and loads nothing. Its kind is not recorded either, so Is2D stays false.
    EXPECT_EQ(graph.LabelBit(), 2u);
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_EQ(graph.SegmentCount(), 1u);
    EXPECT_FALSE(graph.Is2D());
  }
  // Through the COM edge, from a shape buffer with such a vertex.
  vxtest::Form f;
  f.parts = {0};
  f.xy = {0, 0, NAN, 1, 2, 2};
  KOVA::ComPtr<IGeometry> g = PolylineOf(f, false);
  EXPECT_THROW(graph.Load(g.Get(), false), KOVA::GraphResultError);
  EXPECT_THROW(graph.LoadEnvelope({0, 0, INFINITY, 1}, &first), KOVA::GraphResultError);
  EXPECT_EQ(Events().size(), 1u);
}

TEST_F(LoadTest, AGraphThatIsNotReadyRefusesToLoad) {
  Points good({{0, 0}, {1, 1}});
  int owner = 0;
  // A graph with a tolerance but no memory, then one with memory but no tolerance of its own. The
  // thread's tolerance is in force throughout and does not make up for the missing one. The
  // exception type differs from the one for bad coordinates.
  SegmentGraph unsized;
  unsized.SetTolerance(1e-6);
  EXPECT_THROW(unsized.Load(good.view, InputKind::Polyline, false, &owner), KOVA::SegmentGraphError);
  SegmentGraph untoleranced;
  untoleranced.PreflightMemory(4);
  EXPECT_THROW(untoleranced.Load(good.view, InputKind::Polyline, false, &owner), KOVA::SegmentGraphError);
  EXPECT_EQ(untoleranced.InputCount(), 0u);
}

// ---- other inputs through the COM edge ----

// A new object's first reference, through one of its geometry faces.
template <class Face>
KOVA::ComPtr<IGeometry> Made(Face* face) {
  // The caller first casts the object to one face, which settles which IGeometry base is meant.
  // Attach then takes over the reference the object was created with, without adding another.
  KOVA::ComPtr<IGeometry> g;
  g.Attach(static_cast<IGeometry*>(face));
  return g;
}

// What the graph records an input under: the IGeometry its object answers.
const void* Identity(IUnknown* g) {
  // The reference taken here is released on return, so the result serves as a key to compare; the
  // caller's own pointer keeps the object alive.
  KOVA::ComPtr<IGeometry> id;
  EXPECT_EQ(id.QueryFrom(g), S_OK);
  return id.Get();
}

TEST_F(LoadTest, EnvelopesPointsAndPartsLoadThroughTheComEdgeByTheirType) {
  auto* box = new KOVA::Envelope(static_cast<IUnknown*>(nullptr));
  KOVA::ComPtr<IGeometry> envelope = Made(static_cast<IEnvelope*>(box));
  KOVA::ComPtr<IEnvelope> face;
  ASSERT_EQ(face.QueryFrom(envelope.Get()), S_OK);
  ASSERT_EQ(face->PutCoords(0, 0, 2, 1), S_OK);
  auto* dot = new KOVA::Point(static_cast<IUnknown*>(nullptr));
  KOVA::ComPtr<IGeometry> point = Made(static_cast<IPoint*>(dot));
  vxtest::Form f;
  f.parts = {0};
  f.xy = {5, 5, 4, 6, 6, 7};
  KOVA::ComPtr<IGeometry> polyline = PolylineOf(f, true);
  KOVA::ComPtr<IGeometryCollection> parts;
  ASSERT_EQ(parts.QueryFrom(polyline.Get()), S_OK);
  KOVA::ComPtr<IGeometry> path;
  ASSERT_EQ(parts->get_Geometry(0, path.Address()), S_OK);

  // Three kinds of object go through the same call. The point takes label 2 and queues nothing, so
  // the path gets label 4, its two segments count for input 2, and the one root is the path's.
  graph.Load(envelope.Get(), true);
  graph.Load(point.Get(), false);
  graph.Load(path.Get(), false);
  EXPECT_EQ(graph.FindLabel(Identity(envelope.Get())), 1);
  EXPECT_EQ(graph.FindLabel(Identity(point.Get())), 2);
  EXPECT_EQ(graph.FindLabel(Identity(path.Get())), 4);
  EXPECT_TRUE(graph.Is2D());
  EXPECT_TRUE(graph.Is1D());
  size_t perInput[3] = {};
  for (const FromEvent* e : Events()) ++perInput[e->segment->input];
  EXPECT_EQ(perInput[0], 4u);
  EXPECT_EQ(perInput[1], 0u);
  EXPECT_EQ(perInput[2], 2u);
  ASSERT_EQ(graph.Roots().size(), 1u);
  EXPECT_TRUE(Same(graph.Roots()[0].start, {5, 5}));
}

// Hands out the geometries it holds, in order.
class Members final : public IEnumGeometry {
 public:
  explicit Members(std::vector<IGeometry*> members) : m_members(std::move(members)) {}
  // Answers any interface with itself and counts nothing: the object lives on the test's stack, so
  // AddRef and Release return fixed numbers and never delete it.
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = this;
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // A member is handed out with a reference added for the caller, who must release it. Past the
  // last one the answer is null with S_FALSE, and the position stays put until Reset.
  HRESULT Next(IGeometry** g) override {
    if (m_at >= m_members.size()) {
      *g = nullptr;
      return S_FALSE;
    }
    *g = m_members[m_at++];
    (*g)->AddRef();
    return S_OK;
  }
  HRESULT Reset() override {
    m_at = 0;
    return S_OK;
  }
  HRESULT get_Count(LONG* count) override {
    *count = static_cast<LONG>(m_members.size());
    return S_OK;
  }

 private:
  // Borrowed pointers: the test's own ComPtrs must hold the geometries for as long as the
  // enumeration is used.
  std::vector<IGeometry*> m_members;
  size_t m_at = 0;
};

TEST_F(LoadTest, LoadingAnEnumerationLabelsByTypeAndRefusesAnyBadMemberFirst) {
  vxtest::Form square;
  square.type = 5;
  square.parts = {0};
  square.xy = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
  auto* polygon = new KOVA::Polygon(static_cast<IUnknown*>(nullptr));
  KOVA::ComPtr<IGeometry> area = Made(static_cast<IGeometry5*>(polygon));
  {
    std::vector<unsigned char> bytes = vxtest::Build(square);
    LONG size = static_cast<LONG>(bytes.size());
    KOVA::ComPtr<IKOVAShape2> shape;
    ASSERT_EQ(shape.QueryFrom(area.Get()), S_OK);
    ASSERT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  }
  vxtest::Form f;
  f.parts = {0};
  f.xy = {2, 0, 3, 0};
  KOVA::ComPtr<IGeometry> line = PolylineOf(f, false);
  auto* dot = new KOVA::Point(static_cast<IUnknown*>(nullptr));
  KOVA::ComPtr<IGeometry> point = Made(static_cast<IPoint*>(dot));
  Members members({area.Get(), line.Get(), point.Get()});
  // The members have no identity of their own in the graph; this input, added without one, is
  // where their markers are collected.
  const size_t input = graph.AddInput(nullptr);
  graph.LoadNoIdentity(&members, true, input);
  EXPECT_TRUE(graph.Is2D());
  EXPECT_TRUE(graph.Is1D());
  // Labels go by type and not by member: the polygon's sides carry edge bit 1 and the line edge
  // bit 2. The call itself does not advance the next free bit, which is 2 from the one AddInput.
  EXPECT_EQ(graph.LabelBit(), 2u);
  size_t areas = 0, lines = 0;
  for (const FromEvent* e : Events()) {
    if (e->labels & c_Area) {
      ++areas;
      // The side bits are masked out because they differ between the sides that were turned and
      // those that were not.
      EXPECT_EQ(e->labels & ~(c_Right1 | c_Left1), c_Edge1 | c_Area);
    } else {
      ++lines;
      EXPECT_EQ(e->labels, 2u << 20 | c_Line);
    }
  }
  EXPECT_EQ(areas, 4u);
  EXPECT_EQ(lines, 1u);
  EXPECT_EQ(graph.Input(input).markers.size(), 2u);

  // A member with a coordinate that is not a number: nothing of any member is queued.
  graph.SetEmpty();
  graph.PreflightMemory(16);
  vxtest::Form bad;
  bad.parts = {0};
  bad.xy = {0, 0, INFINITY, 1};
  KOVA::ComPtr<IGeometry> broken = PolylineOf(bad, false);
  // The sound line comes first. The queue still being empty afterwards shows that the members are
  // all checked before the first is queued.
  Members withBad({line.Get(), broken.Get()});
  EXPECT_THROW(graph.LoadNoIdentity(&withBad, false, SegmentGraph::c_NoInput), KOVA::GraphResultError);
  EXPECT_TRUE(Events().empty());
}

// ---- attributes ----

// Points with a Z and an M each, of the awareness given.
struct AttributedPoints : Points {
  // The Z and M arrays are attached whatever the awareness is, so a load with awareness 0 shows
  // that the flag decides and not the presence of values. As in the base, the part points into
  // this object's vectors.
  AttributedPoints(std::vector<WKSPoint> p, std::vector<double> z, std::vector<double> m, uint8_t awareness)
      : Points(std::move(p)), zs(std::move(z)), ms(std::move(m)) {
    part.z = zs.data();
    part.m = ms.data();
    view.awareness = awareness;
  }
  std::vector<double> zs, ms;
};

constexpr uint8_t c_ZM = KOVA::PolyCore::c_AwareZ | KOVA::PolyCore::c_AwareM;

TEST_F(LoadTest, AnAwareInputsRecordsKeepTheirEndsAttributesAndAnUnawareOnesNone) {
  for (uint8_t awareness : {c_ZM, uint8_t{0}}) {
    SCOPED_TRACE(awareness ? "aware" : "unaware");
    graph.SetEmpty();
    graph.PreflightMemory(16);
    // The second segment runs leftwards: loading turns it for the sweep.
    AttributedPoints input({{0, 0}, {4, 0}, {2, 3}}, {1, 2, 3}, {10, 20, 30}, awareness);
    int owner = 0;
    const size_t index = graph.Load(input.view, InputKind::Polyline, false, &owner);
    EXPECT_EQ(graph.Input(index).awareness, awareness);
    const GraphSegment& first = *EventOf(0)->segment;
    const GraphSegment& second = *EventOf(1)->segment;
    ASSERT_TRUE(second.reversed);
    if (!awareness) {
      EXPECT_EQ(first.attributes, nullptr);
      EXPECT_EQ(second.attributes, nullptr);
      continue;
    }
    ASSERT_NE(first.attributes, nullptr);
    ASSERT_NE(second.attributes, nullptr);
    EXPECT_EQ(first.attributes->awareness, c_ZM);
    EXPECT_EQ(first.attributes->ends[0].z, 1);
    EXPECT_EQ(first.attributes->ends[1].m, 20);
    // Turned, its attributes turned with it: its from end is (2, 3).
    EXPECT_EQ(second.attributes->ends[0].z, 3);
    EXPECT_EQ(second.attributes->ends[0].m, 30);
    EXPECT_EQ(second.attributes->ends[1].z, 2);
    // Halfway between 30 at the from end and 20 at the to end. The interpolation follows the
    // record as turned.
    EXPECT_EQ(KOVA::SegmentAttributesAt(second, 0.5).m, 25);
  }
}

TEST_F(LoadTest, TheYMonotonePiecesOfCurvesTakeTheirParentsAttributesWhereTheyWereCut) {
  vxtest::Form f = CurvedPolyline();
  f.type |= vxtest::kM;
  f.m = true;
  // One M per vertex, 10 apart, so a piece's end on segment i has an M of 10 i plus ten times its
  // ratio along that segment.
  f.ms = {0, 10, 20, 30, 40};
  f.mRange[1] = 40;
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit" : "shape");
    KOVA::ComPtr<IGeometry> g = PolylineOf(f, edit);
    graph.SetEmpty();
    graph.PreflightMemory(64);
    graph.Load(g.Get(), false);
    int pieces = 0;
    for (const FromEvent* e : Events()) {
      const GraphSegment& s = *e->segment;
      if (!s.parent) continue;
      ++pieces;
      SCOPED_TRACE(::testing::Message() << "segment " << s.index);
      ASSERT_NE(s.attributes, nullptr);
      ASSERT_NE(s.parent->attributes, nullptr);
      // Each end's M is its parent's where the end lies along it (10 apart from one vertex to
      // the next), whichever way the piece was turned.
      for (int end = 0; end < 2; ++end) {
        const WKSPoint& p = end ? s.ends.to : s.ends.from;
        // Finds how far along the whole curve the piece's end lies, so the check needs neither the
        // cut positions nor the direction of the piece.
        const double ratio = KOVA::g_SegmentNearestRatio(s.parent->Ref(), p);
        EXPECT_NEAR(s.attributes->ends[end].m, KOVA::SegmentAttributesAt(*s.parent, ratio).m, 1e-6);
      }
      // The half circle is cut halfway, where it turns back in x.
      if (s.index == 0) {
        // The half circle's own ends have x = 0 and the cut is at x = 1, so 0.5 tells them apart.
        const int cut = std::fabs(s.ends.from.X) > 0.5 ? 0 : 1;
        EXPECT_NEAR(s.attributes->ends[cut].m, 5, 1e-9);
        // The lower piece, (0, -1) to (1, 0), is not turned and keeps M 0 at its from end. The
        // upper one, (1, 0) to (0, 1), is turned, so its from end is (0, 1) with M 10. In both the
        // cut is the to end.
        EXPECT_EQ(s.attributes->ends[1 - cut].m, s.reversed == (cut == 1) ? 10.0 : 0.0);
      }
    }
    EXPECT_GE(pieces, 5);
  }
}

TEST_F(LoadTest, MergedShortRunsKeepTheAttributesOfTheEndsTheyJoin) {
  using Run = std::vector<SegmentGraph::PartSegment>;
  // Segment i's ends carry Ms 10 i and 10 i + 1.
  std::vector<KOVA::PolyCore::EndAttributes> ends;
  // Odd and even entries are the two ends of a segment, so an M names its source: 21 is the to end
  // of segment 2. The segments keep pointers into this vector, which must not grow after this
  // loop.
  for (int i = 0; i < 8; ++i) ends.push_back({NAN, 10.0 * (i / 2) + (i % 2), 0});
  const auto line = [&](WKSPoint a, WKSPoint b, int32_t i) {
    SegmentGraph::PartSegment s{Ends{a, b}, i};
    s.fromAttributes = &ends[2 * static_cast<size_t>(i)];
    s.toAttributes = &ends[2 * static_cast<size_t>(i) + 1];
    return s;
  };
  // A run that strays beyond the short length becomes the line across it: from the start of
  // its first segment to the end of its last.
  Run stray{line({0, 0}, {1, 0}, 0), line({1, 0}, {1.0006, 0}, 1), line({1.0006, 0}, {1.0012, 0}, 2),
            line({1.0012, 0}, {2, 1}, 3)};
  ASSERT_TRUE(graph.MergeShortSegments(stray));
  ASSERT_EQ(stray.size(), 3u);
  EXPECT_EQ(stray[1].fromAttributes->m, 10);
  EXPECT_EQ(stray[1].toAttributes->m, 21);
  // A run that collapses between two neighbours that touch it: both meet at the midpoint with
  // the predecessor's end values.
  Run collapse{line({0, 0}, {10, 0}, 0), line({10, 0}, {10.0004, 0}, 1), line({10.0004, 0}, {10.0008, 0}, 2),
               line({10.0008, 0}, {20, 0}, 3)};
  ASSERT_TRUE(graph.MergeShortSegments(collapse));
  ASSERT_EQ(collapse.size(), 2u);
  EXPECT_EQ(collapse[0].toAttributes->m, 1);
  // The successor gives up its own start value, 30, for the predecessor's end value, so that the
  // two agree where they now meet. Its far end keeps 31.
  EXPECT_EQ(collapse[1].fromAttributes->m, 1);
  EXPECT_EQ(collapse[1].toAttributes->m, 31);
}

TEST_F(LoadTest, APathHoldingAnotherMakersSegmentIsReadThroughItsShapeAndLeftAsItWas) {
  // Another maker's segment, which the path's store holds as a line whatever it is: the path is
  // read through a polyline it joins for the reading, which must not change its awareness.
  auto* path = new KOVA::Path(static_cast<IUnknown*>(nullptr));
  KOVA::ComPtr<IGeometry> g = Made(static_cast<IPath*>(path));
  KOVA::ComPtr<IAttributeAwareness> aware;
  ASSERT_EQ(aware.QueryFrom(g.Get()), S_OK);
  ASSERT_EQ(aware->put_AttributeAwareness(c_ZM), S_OK);
  auto* fake = new vxtest::segments::FakeSegment(WKSPoint{0, 0}, WKSPoint{4, 1});
  // Makes the segment pass for another maker's. It has to be set before AddSegment, when the
  // path's store takes the segment in.
  fake->ours = false;
  KOVA::ComPtr<ISegment> segment;
  segment.Attach(static_cast<ITopologicalSegment2*>(fake));
  KOVA::ComPtr<ISegmentCollection> segments;
  ASSERT_EQ(segments.QueryFrom(g.Get()), S_OK);
  ASSERT_EQ(segments->AddSegment(segment.Get(), nullptr, nullptr), S_OK);
  // Makes sure that the store did record the segment as foreign; otherwise the load below would
  // take the ordinary way and the test would prove nothing.
  ASSERT_TRUE(path->Store().Specials()[0].Foreign());
  graph.Load(g.Get(), false);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_TRUE(Same(Events()[0]->segment->ends.to, {4, 1}));
  EXPECT_EQ(graph.Input(0).awareness, c_ZM);
  // Asked of the path itself after the load, apart from what the graph noted for its input: the
  // temporary polyline must not have altered the path.
  LONG awareness = 0;
  aware->get_AttributeAwareness(&awareness);
  EXPECT_EQ(awareness, c_ZM);
}

}  // namespace vxtest::graph::loading_test
