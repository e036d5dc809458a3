// The edges made at the sweep's nodes: the table of two-piece nodes, the merged nodes of three
// or more pieces with their radial sort, and the failures where the sweep gives up. Sweep
// segments and events are made by hand inside the graph's scope; every ring is checked by its
// members' names (A, A' for a's edges into and out of the node, B, B' for b's) and by the
// directions of its ends, which must turn once clockwise around the node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GraphFixture.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/GraphRecords.h"
#include "kernel/WKSOps.h"

namespace {

using KOVA::ComplexIntersectionEvent;
using KOVA::DynamicSnapError;
using KOVA::GraphSegment;
using KOVA::SegmentEdge;
using KOVA::SegmentValue;
using KOVA::SimpleIntersectionEvent;
using KOVA::SweepSegment;
using KOVA::EdgeFlags::c_ParentClosed;
using KOVA::EdgeFlags::c_ToEndSet;
using vxtest::graph::GraphTest;

constexpr double c_Pi = 3.14159265358979323846;
constexpr uint32_t c_Line1 = 1u << KOVA::EdgeLabels::c_EdgeShift;
constexpr WKSPoint c_Origin{0, 0};

// The circle of radius 1 about (-s, s), s = 1 / sqrt 2, runs through the origin tangent to
// y = x; this stretch of it, counter-clockwise over the origin at its middle, lies above that
// line on both sides of the origin.
KOVA::ArcImpl TouchingArc() {
  const double s = std::sqrt(0.5);
  return KOVA::ArcImpl({-s, s}, 1.0, -c_Pi / 4 - 0.3, 0.6);
}

struct End {
  SegmentEdge* edge;
  bool atFrom;
};

class IncidentEdgesTest : public GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    m_scope.emplace(graph);
  }
  void TearDown() override {
    m_scope.reset();
    GraphTest::TearDown();
  }

  SweepSegment* Piece(const SegmentValue& value, uint32_t labels = c_Line1, const GraphSegment* parent = nullptr) {
    auto* s = new SweepSegment();
    s->segment = graph.AddSegment(value, 0, 0, 0, false, parent);
    s->parent = parent;
    s->labels = labels;
    return s;
  }
  SweepSegment* Line(WKSPoint from, WKSPoint to) { return Piece(KOVA::Ends{from, to}); }

  static SimpleIntersectionEvent* Simple(WKSPoint p, SweepSegment* a, SweepSegment* b, double ta, double tb,
                                         bool touch = false) {
    auto* e = new SimpleIntersectionEvent();
    e->kind = 4;
    e->point = p;
    e->a = a;
    e->b = b;
    e->ta = ta;
    e->tb = tb;
    e->touch = touch;
    return e;
  }
  ComplexIntersectionEvent* Complex(const SimpleIntersectionEvent& e) {
    return graph.Keep(new ComplexIntersectionEvent(e));
  }

  // An edge of s's piece made by hand, as an earlier node would have left it, in the array.
  SegmentEdge* EdgeOnPiece(SweepSegment* s, double t0, WKSPoint from) {
    SegmentEdge* e = graph.NewEdge();
    e->segment = s->segment;
    e->labels = s->labels;
    e->fromParam = t0;
    e->fromPoint = from;
    graph.AppendEdge(e);
    return e;
  }

  // The ends met walking around the node from `start`.
  std::vector<End> Walk(End start, bool clockwise) {
    std::vector<End> met;
    KOVA::SegmentNodeIterator walk(start.edge, start.atFrom, clockwise, false, graph.EdgeArray().size());
    bool atFrom = false;
    while (SegmentEdge* e = walk.Next(atFrom)) met.push_back({e, atFrom});
    return met;
  }

  // A, A', B, B' (C, C' for a third piece): whose piece and which end.
  std::string Names(const std::vector<End>& ends, const std::vector<SweepSegment*>& pieces) {
    std::string out;
    for (const End& x : ends) {
      std::string name = "?";
      for (size_t i = 0; i < pieces.size(); ++i)
        if (pieces[i]->segment == x.edge->segment) name = std::string(1, static_cast<char>('A' + i));
      if (x.atFrom) name += "'";
      out += (out.empty() ? "" : " ") + name;
    }
    return out;
  }

  // The end named `name` among the ends at p.
  End Find(const std::string& name, WKSPoint p, const std::vector<SweepSegment*>& pieces) {
    for (SegmentEdge* e : graph.EdgeArray())
      for (bool atFrom : {true, false}) {
        const End x{e, atFrom};
        const WKSPoint& q = e->EndPoint(atFrom);
        const bool here = q.X == p.X && q.Y == p.Y && (atFrom || e->Has(c_ToEndSet));
        if (here && Names({x}, pieces) == name) return x;
      }
    ADD_FAILURE() << "no end " << name << " at the node";
    return {nullptr, false};
  }

  // The ring names clockwise from the end named first in `expected`, checked the other way
  // round too, every end lying at p exactly and their directions turning once clockwise.
  std::string Ring(const std::string& expected, WKSPoint p, const std::vector<SweepSegment*>& pieces) {
    const End start = Find(expected.substr(0, expected.find(' ')), p, pieces);
    if (!start.edge) return "";
    const std::vector<End> cw = Walk(start, true);
    std::vector<End> ccw = Walk(start, false);
    if (ccw.size() > 1) std::reverse(ccw.begin() + 1, ccw.end());
    EXPECT_EQ(Names(ccw, pieces), Names(cw, pieces)) << "counter-clockwise";
    for (const End& x : cw) {
      EXPECT_EQ(x.edge->EndPoint(x.atFrom).X, p.X);
      EXPECT_EQ(x.edge->EndPoint(x.atFrom).Y, p.Y);
    }
    ExpectTurnsClockwise(cw, p);
    return Names(cw, pieces);
  }

  // The direction from the node into each end's edge, a little way along its piece.
  static double Outward(const End& x, WKSPoint p) {
    const SegmentEdge* e = x.edge;
    const double here = x.atFrom ? e->fromParam : e->toParam;
    const double there = x.atFrom ? (e->Has(c_ToEndSet) ? e->toParam : 1.0) : e->fromParam;
    const WKSPoint q = KOVA::SegmentPointAt(*e->segment, here + 0.01 * (there - here));
    return std::atan2(q.Y - p.Y, q.X - p.X);
  }
  static void ExpectTurnsClockwise(const std::vector<End>& ring, WKSPoint p) {
    if (ring.size() < 3) return;
    double turned = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
      double step = Outward(ring[i], p) - Outward(ring[(i + 1) % ring.size()], p);
      while (step < 0) step += 2 * c_Pi;
      turned += step;
    }
    EXPECT_NEAR(turned, 2 * c_Pi, 1e-9) << "the ring does not go once clockwise around the node";
  }

  void Publish() {
    graph.PublishEdges();
    ExpectRingsConsistent();
  }

 private:
  std::optional<KOVA::GraphScope> m_scope;
};

// ---- nodes of two pieces ----

TEST_F(IncidentEdgesTest, EveryPlaceOfTheNodeOnTwoPiecesMakesItsEdgesAndRing) {
  using KOVA::Ends;
  struct Row {
    const char* name;
    SegmentValue a, b;  // a above b just left of the origin (just right where one starts there)
    double ta, tb;
    bool touch;
    const char* ring;  // clockwise
    size_t edges;      // made at the node
  };
  const Row rows[] = {
      {"a ends, b passes", Ends{{-1, 1}, {0, 0}}, Ends{{-1, -1}, {1, 1}}, 1, 0.5, false, "A B' B", 3},
      {"a ends, b starts", Ends{{-1, 0}, {0, 0}}, Ends{{0, 0}, {1, 1}}, 1, 0, false, "A B'", 2},
      {"both end", Ends{{-1, 1}, {0, 0}}, Ends{{-1, -1}, {0, 0}}, 1, 1, false, "A B", 2},
      {"both pass, crossing", Ends{{-1, 1}, {1, -1}}, Ends{{-1, -1}, {1, 1}}, 0.5, 0.5, false, "A B' A' B", 4},
      {"both pass, touching", TouchingArc(), Ends{{-1, -1}, {1, 1}}, 0.5, 0.5, true, "A A' B' B", 4},
      {"a passes, b ends", Ends{{-1, 1}, {1, -1}}, Ends{{-1, -1}, {0, 0}}, 0.5, 1, false, "A A' B", 3},
      {"a passes, b starts", Ends{{-1, -1}, {1, 1}}, Ends{{0, 0}, {1, -1}}, 0.5, 0, false, "A A' B'", 3},
      {"a starts, b ends", Ends{{0, 0}, {1, 1}}, Ends{{-1, -1}, {0, 0}}, 0, 1, false, "B A'", 2},
      {"a starts, b passes", Ends{{0, 0}, {1, 1}}, Ends{{-1, 1}, {1, -1}}, 0, 0.5, false, "B A' B'", 3},
      {"both start", Ends{{0, 0}, {1, 1}}, Ends{{0, 0}, {1, -1}}, 0, 0, false, "A' B'", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    graph.SetEmpty();
    graph.PreflightMemory(64);
    graph.AddInput(this);
    SweepSegment* a = Piece(row.a);
    SweepSegment* b = Piece(row.b);
    graph.EmitIncidentEdges(Simple(c_Origin, a, b, row.ta, row.tb, row.touch));
    EXPECT_EQ(graph.EdgeArray().size(), row.edges);
    EXPECT_EQ(Ring(row.ring, c_Origin, {a, b}), row.ring);
    Publish();
    // Each piece goes on with the edge that leaves the node, or keeps the one that ends there.
    for (SweepSegment* s : {a, b}) {
      const double t = s == a ? row.ta : row.tb;
      ASSERT_NE(s->currentEdge, nullptr);
      if (t == 1) {
        EXPECT_TRUE(s->currentEdge->Has(c_ToEndSet));
        EXPECT_EQ(s->currentEdge->toParam, 1.0);
      } else {
        EXPECT_EQ(s->currentEdge->fromParam, t);
        EXPECT_FALSE(s->currentEdge->Has(c_ToEndSet));
      }
    }
  }
}

TEST_F(IncidentEdgesTest, APieceEndingWhereAnotherStartsMakesARingOfTwoNamingEachOtherBothWays) {
  SweepSegment* a = Line({-1, 0}, {0, 0});
  SweepSegment* b = Line({0, 0}, {1, 1});
  graph.EmitIncidentEdges(Simple(c_Origin, a, b, 1, 0));
  SegmentEdge* A = a->currentEdge;
  SegmentEdge* B = b->currentEdge;
  EXPECT_EQ(A->toCW, B);
  EXPECT_EQ(A->toCCW, B);
  EXPECT_EQ(B->fromCW, A);
  EXPECT_EQ(B->fromCCW, A);
  EXPECT_EQ(A->fromParam, 0.0);
  EXPECT_EQ(A->fromPoint.X, -1.0);
  EXPECT_FALSE(A->IsLinked(true));
  Publish();
}

// The queue may hand over a node at a piece's end, or inside it, before the node at its start:
// the piece then has an edge from its start already, which the start node takes in, in or out
// of tracing. Its from point began a hair off the node, at the piece's own start.
TEST_F(IncidentEdgesTest, APieceThatStartsAtTheNodeWithAnEdgeAlreadyJoinsItThere) {
  struct Case {
    const char* name;
    double ta, tb;
    bool aStarts;  // else b is the piece that starts here with an edge
    const char* ring;
  };
  const Case cases[] = {
      {"(1, 0): b starts", 1, 0, false, "A B'"},
      {"(0, inside): a starts", 0, 0.5, true, "B A' B'"},
      {"(0, 0): a starts", 0, 0, true, "A' B'"},
      {"(0, 0): b starts", 0, 0, false, "A' B'"},
  };
  const WKSPoint p{0, 2e-10};
  for (bool tracing : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(tracing ? "tracing" : "not tracing");
      graph.SetTracing(tracing);
      // a the upper one: just right of the node where one starts, else just left of it.
      SweepSegment* a = c.ta == 1 ? Line({-1, 0.5}, p) : Line({c.aStarts ? 1e-10 : 0, 0}, {1, 1});
      SweepSegment* b = c.tb == 0.5 ? Line({-1, 0}, {1, 4e-10}) : Line({c.aStarts ? 0 : 1e-10, 0}, {1, -1});
      SweepSegment* starting = c.aStarts ? a : b;
      SegmentEdge* first = EdgeOnPiece(starting, 0, starting->segment->ends.from);
      starting->currentEdge = first;
      graph.EmitIncidentEdges(Simple(p, a, b, c.ta, c.tb));
      EXPECT_EQ(Ring(c.ring, p, {a, b}), c.ring);
      EXPECT_EQ(starting->currentEdge, first);
      EXPECT_EQ(first->fromPoint.X, p.X);  // moved onto the node
      EXPECT_EQ(first->fromPoint.Y, p.Y);
      EXPECT_EQ(first->fromParam, 0.0);
      Publish();
    }
  // Refused: the edge from the piece's start meets another node there already, or the piece
  // starts farther than the tolerance from this node.
  for (bool linked : {true, false}) {
    SCOPED_TRACE(linked ? "first edge linked at its start" : "piece start beyond the tolerance");
    SweepSegment* a = Line({-1, 0.5}, {0, 0});
    SweepSegment* b = Line(linked ? WKSPoint{0, 0} : WKSPoint{1e-3, 0}, {1, 1});
    SegmentEdge* first = EdgeOnPiece(b, 0, b->segment->ends.from);
    if (linked) {
      SegmentEdge* other = EdgeOnPiece(Line({0, 0}, {1, -1}), 0, {0, 0});
      first->fromCW = first->fromCCW = other;
      other->fromCW = other->fromCCW = first;
    }
    b->currentEdge = first;
    try {
      graph.EmitIncidentEdges(Simple(c_Origin, a, b, 1, 0));
      ADD_FAILURE() << "accepted";
    } catch (const DynamicSnapError& e) {
      EXPECT_EQ(e.Where().X, 0.0);
      EXPECT_EQ(e.Where().Y, 0.0);
    }
  }
}

TEST_F(IncidentEdgesTest, APieceStartingAtTheNodeWithEdgesAlreadyJoinsWithItsFirstEdge) {
  // a's edges were made at nodes met before its start (a runs down, almost vertically, within
  // the tolerance in x): the first runs from a's start, the current one from a later node.
  graph.SetTolerance(1e-6);
  SweepSegment* a = Line({0, 0}, {1e-7, -1});
  SweepSegment* b = Line({-1, -1}, {0, 0});
  SweepSegment* c = Line({-1, -0.5}, {1, -0.5});
  SegmentEdge* first = EdgeOnPiece(a, 0, {0, 0});
  SegmentEdge* current = EdgeOnPiece(a, 0.5, {5e-8, -0.5});
  first->toPoint = current->fromPoint;
  first->toParam = 0.5;
  first->Set(c_ToEndSet);
  SegmentEdge* other = EdgeOnPiece(c, 0.5, current->fromPoint);
  // A ring of three at the later node.
  first->toCW = current;
  first->toCCW = other;
  current->fromCW = other;
  current->fromCCW = first;
  other->fromCW = first;
  other->fromCCW = current;
  a->currentEdge = current;
  graph.EmitIncidentEdges(Simple(c_Origin, a, b, 0, 1));
  EXPECT_EQ(Ring("B A'", c_Origin, {a, b}), "B A'");
  EXPECT_EQ(b->currentEdge->toCW, first);
  EXPECT_EQ(a->currentEdge, current);
  Publish();
}

TEST_F(IncidentEdgesTest, AnEdgeClosedToItsPieceEndAndCrossedInsideIsCutWithTheFrontPartInItsPlace) {
  // a's edge R runs from a node at a quarter of a to a's end, linked at both; then the crossing
  // at a's middle is met.
  SweepSegment* a = Line({-1, 1}, {1, -1});
  SweepSegment* b = Line({-1, -1}, {1, 1});
  SweepSegment* y = Line({-0.5, 0.5}, {0, 2});  // meets R's from node
  SweepSegment* x = Line({1, -1}, {2, 0});      // meets R's to node
  SegmentEdge* r = EdgeOnPiece(a, 0.25, {-0.5, 0.5});
  r->toPoint = {1, -1};
  r->toParam = 1;
  r->Set(c_ToEndSet);
  SegmentEdge* ey = EdgeOnPiece(y, 0, {-0.5, 0.5});
  SegmentEdge* ex = EdgeOnPiece(x, 0, {1, -1});
  r->fromCW = r->fromCCW = ey;
  ey->fromCW = ey->fromCCW = r;
  r->toCW = r->toCCW = ex;
  ex->fromCW = ex->fromCCW = r;
  a->currentEdge = r;
  const size_t before = graph.EdgeArray().size();
  graph.EmitIncidentEdges(Simple(c_Origin, a, b, 0.5, 0.5));
  EXPECT_EQ(Ring("A B' A' B", c_Origin, {a, b}), "A B' A' B");
  EXPECT_EQ(graph.EdgeArray().size(), before + 3);  // A, B, B'
  EXPECT_EQ(a->currentEdge, r);
  // The front part starts where R started, at R's parameter there, and took its place.
  SegmentEdge* front = graph.EdgeArray()[before];
  EXPECT_EQ(front->segment, a->segment);
  EXPECT_EQ(front->fromParam, 0.25);
  EXPECT_EQ(front->fromPoint.X, -0.5);
  EXPECT_EQ(front->toParam, 0.5);
  EXPECT_EQ(ey->fromCW, front);
  EXPECT_EQ(ey->fromCCW, front);
  EXPECT_EQ(front->fromCW, ey);
  // R goes on from the node, still linked at a's end.
  EXPECT_EQ(r->fromParam, 0.5);
  EXPECT_EQ(r->fromPoint.X, 0.0);
  EXPECT_EQ(r->toCW, ex);
  EXPECT_EQ(ex->fromCCW, r);
  Publish();

  // b's edge closed the same way is cut the same way.
  SweepSegment* c = Line({-1, 0.5}, {1, 0.5});
  SweepSegment* d = Line({-1, 1.5}, {1, -0.5});
  SegmentEdge* closed = EdgeOnPiece(c, 0, {-1, 0.5});
  closed->toPoint = {1, 0.5};
  closed->toParam = 1;
  closed->Set(c_ToEndSet);
  c->currentEdge = closed;
  graph.EmitIncidentEdges(Simple({0, 0.5}, d, c, 0.5, 0.5));
  EXPECT_EQ(Ring("A B' A' B", {0, 0.5}, {d, c}), "A B' A' B");
  EXPECT_EQ(c->currentEdge, closed);
  EXPECT_EQ(closed->fromParam, 0.5);
  EXPECT_EQ(closed->toParam, 1.0);
  Publish();
}

TEST_F(IncidentEdgesTest, PiecesOfAClosedSegmentMarkTheirEdgesWhereTheyMeet) {
  // A full circle cut at its start (1, 0) into its upper and lower halves, both running from
  // (-1, 0) to (1, 0); a chord's halves for contrast.
  const GraphSegment* circle = graph.AddSegment(KOVA::ArcImpl({0, 0}, 1.0, 0, 2 * c_Pi), 0, 0, 0, false, nullptr);
  const GraphSegment* chord = graph.AddSegment(KOVA::Ends{{-1, 0}, {1, 0}}, 0, 0, 0, false, nullptr);
  EXPECT_TRUE(KOVA::SegmentIsClosed(*circle));
  EXPECT_FALSE(KOVA::SegmentIsClosed(*chord));
  EXPECT_FALSE(KOVA::SegmentIsClosed(*graph.AddSegment(KOVA::ArcImpl({0, 0}, 1.0, 0, c_Pi), 0, 0, 0, false, nullptr)));
  SweepSegment* upper = Piece(KOVA::ArcImpl({0, 0}, 1.0, c_Pi, -c_Pi), c_Line1, circle);
  SweepSegment* lower = Piece(KOVA::ArcImpl({0, 0}, 1.0, -c_Pi, c_Pi), c_Line1, circle);
  graph.EmitIncidentEdges(Simple({1, 0}, upper, lower, 1, 1));
  EXPECT_TRUE(upper->currentEdge->Has(c_ParentClosed));
  EXPECT_TRUE(lower->currentEdge->Has(c_ParentClosed));
  EXPECT_EQ(upper->currentEdge->parent, circle);

  SweepSegment* left = Piece(KOVA::Ends{{-1, 0}, {0, 0}}, c_Line1, chord);
  SweepSegment* right = Piece(KOVA::Ends{{0, 0}, {1, 0}}, c_Line1, chord);
  graph.EmitIncidentEdges(Simple(c_Origin, left, right, 1, 0));
  EXPECT_FALSE(left->currentEdge->Has(c_ParentClosed));
  EXPECT_FALSE(right->currentEdge->Has(c_ParentClosed));
  EXPECT_EQ(right->currentEdge->parent, chord);
}

// ---- merged nodes ----

TEST_F(IncidentEdgesTest, MergeMovesTheNodeHalfwayOnlyTowardsEarlierCrossingsOfNewPieces) {
  struct Row {
    const char* name;
    WKSPoint p;
    bool newA, newB, touch;
    bool moved;
    WKSPoint node;
    size_t entries;
  };
  const Row rows[] = {
      {"before in x", {-2e-10, 5e-10}, true, false, false, true, {-1e-10, 2.5e-10}, 3},
      {"same x, below", {0, -4e-10}, false, true, false, true, {0, -2e-10}, 3},
      {"after in x", {2e-10, -5e-10}, true, false, false, false, {0, 0}, 3},
      {"same point", {0, 0}, true, true, false, false, {0, 0}, 4},
      {"touch, both new", {1e-10, 0}, true, true, true, false, {0, 0}, 6},
      {"both present", {-2e-10, 0}, false, false, false, false, {0, 0}, 2},
  };
  SweepSegment* a = Line({-1, 1}, {1, -1});
  SweepSegment* b = Line({-1, -1}, {1, 1});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ComplexIntersectionEvent* node = Complex(*Simple(c_Origin, a, b, 0.5, 0.5));
    EXPECT_EQ(node->kind, 8);
    SweepSegment* c = row.newA ? Line({-1, 0}, {1, 0}) : a;
    SweepSegment* d = row.newB ? Line({0, -1}, {0, 1}) : b;
    EXPECT_EQ(node->Merge(row.p, c, d, 0.25, 0.75, row.touch), row.moved);
    EXPECT_EQ(node->point.X, row.node.X);
    EXPECT_EQ(node->point.Y, row.node.Y);
    ASSERT_EQ(node->entries.size(), row.entries);
    EXPECT_EQ(node->entries[0].segment, a);
    EXPECT_EQ(node->entries[1].segment, b);
    if (row.newA) {
      EXPECT_EQ(node->entries[2].segment, c);
    }
    if (row.touch) {
      EXPECT_EQ(node->entries[3].segment, c);
    }
  }
  // A touch is recorded twice from the start.
  ComplexIntersectionEvent* touch = Complex(*Simple(c_Origin, a, b, 0.5, 0.5, true));
  ASSERT_EQ(touch->entries.size(), 4u);
  EXPECT_EQ(touch->entries[2].segment, a);
  EXPECT_EQ(touch->entries[3].segment, b);
}

TEST_F(IncidentEdgesTest, MergingANodeTakesItsNewPiecesWithEveryCopyAndMovesOnlyTowardsAnEarlierNode) {
  struct Row {
    const char* name;
    WKSPoint other;  // the other node's point
    bool shared;     // the other node's first piece is one of this node's already
    bool touch;      // the other node records its pieces twice
    bool moved;
    WKSPoint node;
    size_t entries;
  };
  const Row rows[] = {
      {"earlier node of new pieces", {-4e-10, 2e-10}, false, false, true, {-2e-10, 1e-10}, 4},
      {"later node of new pieces", {4e-10, -2e-10}, false, false, false, {0, 0}, 4},
      {"a touch: both copies come", {0, -4e-10}, false, true, true, {0, -2e-10}, 6},
      {"a piece present already is dropped with its copies", {-4e-10, 0}, true, true, true, {-2e-10, 0}, 4},
  };
  SweepSegment* a = Line({-1, 1}, {1, -1});
  SweepSegment* b = Line({-1, -1}, {1, 1});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ComplexIntersectionEvent* node = Complex(*Simple(c_Origin, a, b, 0.5, 0.5));
    SweepSegment* c = row.shared ? a : Line({-1, 0}, {1, 0});
    SweepSegment* d = Line({0, -1}, {0, 1});
    const ComplexIntersectionEvent* other = Complex(*Simple(row.other, c, d, 0.25, 0.75, row.touch));
    EXPECT_EQ(node->Merge(*other), row.moved);
    EXPECT_EQ(node->point.X, row.node.X);
    EXPECT_EQ(node->point.Y, row.node.Y);
    ASSERT_EQ(node->entries.size(), row.entries);
    EXPECT_EQ(node->entries[0].t, 0.5);  // a's own parameter stays where it is shared
    for (size_t i = 2; i < row.entries; ++i) {
      const bool isC = !row.shared && (i == 2 || (row.touch && i == 4));
      EXPECT_EQ(node->entries[i].segment, isC ? c : d) << i;
      EXPECT_EQ(node->entries[i].t, isC ? 0.25 : 0.75) << i;
    }
  }
  // A node of no new piece changes nothing, not even an earlier point.
  ComplexIntersectionEvent* node = Complex(*Simple(c_Origin, a, b, 0.5, 0.5));
  EXPECT_FALSE(node->Merge(*Complex(*Simple({-4e-10, 0}, b, a, 0.5, 0.5))));
  EXPECT_EQ(node->point.X, 0.0);
  EXPECT_EQ(node->entries.size(), 2u);
}

TEST_F(IncidentEdgesTest, ThreeLinesCrossingWithinTheToleranceBecomeOneNodeOfSixEdgeEndsClockwise) {
  SweepSegment* a = Line({-1, 1}, {1, -1});
  SweepSegment* b = Line({-1, -1}, {1, 1});
  SweepSegment* c = Line({-1, 4e-10}, {1, 4e-10});
  ComplexIntersectionEvent* node = Complex(*Simple(c_Origin, a, b, 0.5, 0.5));
  EXPECT_TRUE(node->Merge({-4e-10, 4e-10}, c, a, 0.5 - 2e-10, 0.5 + 2e-10, false));
  EXPECT_FALSE(node->Merge({4e-10, 4e-10}, c, b, 0.5 + 2e-10, 0.5 + 2e-10, false));
  const WKSPoint p = node->point;
  graph.EmitIncidentEdges(node);
  ASSERT_EQ(graph.EdgeArray().size(), 6u);
  // The edges from the pieces' starts come first, then those from the node.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(graph.EdgeArray()[i]->fromParam == 0.0, i < 3) << i;
  // South-west round: b arrives, then c from the west, a from the north-west, b leaves north-
  // east, c east, a south-east.
  EXPECT_EQ(Ring("B C A B' C' A'", p, {a, b, c}), "B C A B' C' A'");
  for (SweepSegment* s : {a, b, c}) {
    EXPECT_EQ(s->currentEdge->fromPoint.X, p.X);
    EXPECT_FALSE(s->currentEdge->Has(c_ToEndSet));
  }
  Publish();
}

TEST_F(IncidentEdgesTest, TheRadialSortKeysAVerticalPieceAtPiAndZeroAndCreatesItsEdges) {
  SweepSegment* v = Line({0, -1}, {0, 1});
  SweepSegment* h = Line({-1, 0}, {1, 0});
  ComplexIntersectionEvent* node = Complex(*Simple(c_Origin, h, v, 0.5, 0.5));
  std::vector<ComplexIntersectionEvent::RadialSortElement> sorted;
  node->SortRadial(graph, sorted);
  ASSERT_EQ(sorted.size(), 4u);
  const double keys[] = {c_Pi, c_Pi / 2, 0, -c_Pi / 2};
  const SweepSegment* pieces[] = {v, h, v, h};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(sorted[i].angle, keys[i]);
    EXPECT_EQ(sorted[i].edge->segment, pieces[i]->segment);
    EXPECT_EQ(sorted[i].atFrom, i >= 2);
    EXPECT_EQ(sorted[i].createdToNode, i < 2);
    EXPECT_EQ(sorted[i].createdFromNode, i >= 2);
  }
  EXPECT_EQ(sorted[0].angle, c_Pi);
  EXPECT_EQ(sorted[2].angle, 0.0);
  EXPECT_TRUE(graph.EdgeArray().empty());  // the caller appends them
}

TEST_F(IncidentEdgesTest, AnEndArrivingFromDueNorthStaysLastOfTheArrivingEnds) {
  // A curve reaching (1, 0) from above with its tangent a hair past vertical, a lower arc from
  // below and a line through: south, west, north, then east.
  KOVA::BezierCurveImpl curve;
  const WKSPoint controls[] = {{0, 1}, {1 - 1e-3, 1}, {1 + 1e-13, 0.5}, {1, 0}};
  curve.PutCoords(4, controls);
  SweepSegment* north = Piece(curve);
  SweepSegment* south = Piece(KOVA::ArcImpl({0, 0}, 1.0, -c_Pi / 2, c_Pi / 2));
  SweepSegment* line = Line({0, 0}, {2, 0});
  const WKSPoint p{1, 0};
  ComplexIntersectionEvent* node = Complex(*Simple(p, north, line, 1, 0.5));
  node->Merge(p, south, line, 1, 0.5, false);
  graph.EmitIncidentEdges(node);
  EXPECT_EQ(Ring("B C A C'", p, {north, south, line}), "B C A C'");
  Publish();
}

TEST_F(IncidentEdgesTest, NearTangentEndsAreOrderedByThePiecesWhicheverWayTheNodeListsThem) {
  // An arc leaving the origin at 0.0005 rad above the line's direction, within the keys'
  // margin: the pieces' order decides, and clockwise the line arrives from the west, then the
  // arc leaves before the line does.
  const double lift = 0.0005;
  const KOVA::ArcImpl arc({-std::sin(lift), std::cos(lift)}, 1.0, -c_Pi / 2 + lift, 0.5);
  struct Row {
    const char* name;
    KOVA::Ends line;
  };
  const Row rows[] = {
      {"level line", {{-1, 0}, {1, 0}}},
      // It starts higher than the arc, but well before it.
      {"line falling a little", {{-1, 0.0003}, {1, -0.0003}}},
  };
  for (const Row& row : rows)
    for (bool arcFirst : {false, true}) {
      SCOPED_TRACE(::testing::Message() << row.name << (arcFirst ? ", arc listed first" : ", line listed first"));
      graph.SetEmpty();
      graph.PreflightMemory(64);
      graph.AddInput(this);
      SweepSegment* line = Piece(row.line);
      SweepSegment* curve = Piece(arc);
      ComplexIntersectionEvent* node = arcFirst ? Complex(*Simple(c_Origin, curve, line, 0, 0.5))
                                                : Complex(*Simple(c_Origin, line, curve, 0.5, 0));
      graph.EmitIncidentEdges(node);
      EXPECT_EQ(Ring("A B' A'", c_Origin, {line, curve}), "A B' A'");
      Publish();
    }
}

TEST_F(IncidentEdgesTest, ATouchAtAMergedNodeGivesEachPieceOneEdgeInAndOneOut) {
  // Two circles touching at the origin from either side of y = x; the node lists each arc twice.
  const double s = std::sqrt(0.5);
  SweepSegment* upper = Piece(TouchingArc());
  SweepSegment* lower = Piece(KOVA::ArcImpl({s, -s}, 1.0, 3 * c_Pi / 4 + 0.3, -0.6));
  ComplexIntersectionEvent* node = Complex(*Simple(c_Origin, upper, lower, 0.5, 0.5, true));
  ASSERT_EQ(node->entries.size(), 4u);
  graph.EmitIncidentEdges(node);
  EXPECT_EQ(graph.EdgeArray().size(), 4u);
  EXPECT_EQ(Ring("A A' B' B", c_Origin, {upper, lower}), "A A' B' B");
  Publish();
}

TEST_F(IncidentEdgesTest, AMergedNodeGivesUpWhereItCannotBuildARing) {
  struct Row {
    const char* name;
    std::function<ComplexIntersectionEvent*()> node;
  };
  const KOVA::ArcImpl arc({0, 1}, 1.0, -c_Pi / 2, 0.5);
  const Row rows[] = {
      {"an arc leaves tangent to a line: their order is undecided",
       [&] { return Complex(*Simple(c_Origin, Line({-1, 0}, {1, 0}), Piece(arc), 0.5, 0)); }},
      {"two copies of one arc leave together: their order is undecided",
       [&] { return Complex(*Simple(c_Origin, Piece(arc), Piece(arc), 0, 0)); }},
      {"an area piece reaches the node inside without an edge",
       [&] {
         SweepSegment* area = Piece(KOVA::Ends{{-1, 1}, {1, -1}}, c_Line1 | KOVA::EdgeLabels::c_AreaEdge);
         return Complex(*Simple(c_Origin, area, Line({-1, -1}, {1, 1}), 0.5, 0.5));
       }},
      {"a piece starting on the node is said to pass it: the ring does not close",
       [&] { return Complex(*Simple(c_Origin, Line({0, 0}, {1, 1}), Line({-1, 0}, {1, 0}), 0.5, 0.5)); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ComplexIntersectionEvent* node = row.node();
    try {
      graph.EmitIncidentEdges(node);
      ADD_FAILURE() << "accepted";
    } catch (const DynamicSnapError& e) {
      EXPECT_EQ(e.Where().X, 0.0);
      EXPECT_EQ(e.Where().Y, 0.0);
    }
  }
}

TEST_F(IncidentEdgesTest, AMergedNodeAtAPieceStartJoinsItsFirstEdgeAndLeavesItsOtherNodesAlone) {
  // a runs down almost vertically from the origin; a node at its middle was met first.
  graph.SetTolerance(1e-6);
  SweepSegment* a = Line({0, 0}, {1e-7, -1});
  SweepSegment* b = Line({-1, -1}, {0, 0});
  SweepSegment* c = Line({-1, 1}, {0, 0});
  SweepSegment* d = Line({-1, -0.5}, {1, -0.5});
  SegmentEdge* first = EdgeOnPiece(a, 0, {0, 0});
  SegmentEdge* current = EdgeOnPiece(a, 0.5, {5e-8, -0.5});
  SegmentEdge* other = EdgeOnPiece(d, 0.5, current->fromPoint);
  first->toPoint = current->fromPoint;
  first->toParam = 0.5;
  first->Set(c_ToEndSet);
  first->toCW = current;
  first->toCCW = other;
  current->fromCW = other;
  current->fromCCW = first;
  other->fromCW = first;
  other->fromCCW = current;
  a->currentEdge = current;
  ComplexIntersectionEvent* node = Complex(*Simple(c_Origin, c, a, 1, 0));
  node->Merge(c_Origin, b, a, 1, 0, false);
  graph.EmitIncidentEdges(node);
  EXPECT_EQ(Ring("B C A'", c_Origin, {a, b, c}), "B C A'");
  EXPECT_EQ(current->fromCCW, first);
  EXPECT_EQ(other->fromCW, first);
  EXPECT_EQ(a->currentEdge, current);
  Publish();
}

}  // namespace
