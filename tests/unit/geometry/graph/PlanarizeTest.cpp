// The graph end to end through its plain interface: inputs loaded as values, Planarize, and
// the edges, node rings, labels and faces it leaves; random linework held against GEOS's noding
// and polygonizing; allocations that stay flat as the inputs grow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "GraphFixture.h"
#include "client/AllocationHooks.h"
#include "framework/ThreadGlobals.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/GraphIterators.h"
#include "geometry/graph/SegmentFace.h"
#include "geometry/graph/SegmentGraph.h"
#include "geometry/polycurves/core/PolyView.h"
#include "kernel/WKSOps.h"
#include "support/GeosBuild.h"

namespace vxtest::graph::planarize_test {

using KOVA::SegKind;
using KOVA::SegmentEdge;
using KOVA::SegmentFace;
using KOVA::SegmentGraph;
using KOVA::PolyCore::PartView;
using KOVA::PolyCore::PolyView;
using KOVA::PolyCore::SpecialView;
using InputKind = SegmentGraph::InputKind;

constexpr uint32_t c_EdgeShift = KOVA::EdgeLabels::c_EdgeShift;

// One part: its vertices, and the curves that replace some of its segments.
struct Part {
  std::vector<WKSPoint> points;
  bool ring = false;
  std::vector<std::pair<int32_t, KOVA::SegmentValue>> curves;  // by segment index, ascending
};
struct Input {
  std::vector<Part> parts;
  bool area = false;
};

// An input held as the views loading reads.
class Views {
 public:
  explicit Views(const Input& in) : m_input(in) {
    for (const Part& p : m_input.parts) {
      std::vector<SpecialView> sv;
      for (const auto& [index, value] : p.curves) {
        SpecialView s{};
        s.index = index;
        s.ends = {p.points[size_t(index)], p.points[size_t(index) + 1]};
        std::visit(
            [&](const auto& v) {
              using T = std::decay_t<decltype(v)>;
              if constexpr (std::is_same_v<T, KOVA::ArcImpl>) s.kind = SegKind::Arc;
              else if constexpr (std::is_same_v<T, KOVA::BezierCurveImpl>) s.kind = SegKind::Bezier;
              else if constexpr (std::is_same_v<T, KOVA::EllipticArcImpl>) s.kind = SegKind::Elliptic;
              else s.kind = SegKind::Line;
              s.value = &v;
            },
            value);
        sv.push_back(s);
      }
      m_specials.push_back(std::move(sv));
    }
    for (size_t i = 0; i < m_input.parts.size(); ++i) {
      const Part& p = m_input.parts[i];
      PartView v;
      v.segments = static_cast<int32_t>(p.points.size()) - 1;
      v.ends = p.points.data();
      v.stride = 1;
      v.ring = p.ring;
      v.specials = m_specials[i].data();
      v.specialCount = static_cast<int32_t>(m_specials[i].size());
      m_parts.push_back(v);
    }
    m_view.parts = m_parts.data();
    m_view.partCount = static_cast<int32_t>(m_parts.size());
  }
  const PolyView& View() const { return m_view; }

 private:
  const Input& m_input;
  std::vector<std::vector<SpecialView>> m_specials;
  std::vector<PartView> m_parts;
  PolyView m_view;
};

Input Lines(std::vector<std::vector<WKSPoint>> paths) {
  Input in;
  for (auto& p : paths) in.parts.push_back({std::move(p), false, {}});
  return in;
}
Input Polygon(std::vector<std::vector<WKSPoint>> rings) {
  Input in;
  in.area = true;
  for (auto& r : rings) in.parts.push_back({std::move(r), true, {}});
  return in;
}

// A node: the edge ends that meet at one point, in the order of its ring.
using End = std::pair<SegmentEdge*, bool>;

class Planarize : public ::testing::Test {
 protected:
  void SetUp() override {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    m_saved = {g->xyTolerance, g->xyToleranceSet};
  }
  void TearDown() override {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    g->xyTolerance = m_saved.first;
    g->xyToleranceSet = m_saved.second;
  }

  // Preflights, sets the tolerance (the thread's too) and the envelope of all inputs, loads them
  // in order and planarizes.
  void Build(const std::vector<Input>& inputs, double tol = 1e-9) {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    g->xyTolerance = tol;
    g->xyToleranceSet = true;
    size_t n = 0;
    WKSEnvelope box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    bool curves = false;
    for (const Input& in : inputs)
      for (const Part& p : in.parts) {
        n += p.points.size();
        for (const WKSPoint& q : p.points) {
          box.XMin = std::min(box.XMin, q.X);
          box.YMin = std::min(box.YMin, q.Y);
          box.XMax = std::max(box.XMax, q.X);
          box.YMax = std::max(box.YMax, q.Y);
        }
        if (!p.curves.empty()) curves = true;
      }
    // Curves may bulge beyond their ends; a larger envelope only widens the slabs.
    if (curves) box = {box.XMin - 10, box.YMin - 10, box.XMax + 10, box.YMax + 10};
    graph.SetEmpty();
    graph.PreflightMemory(n);
    graph.SetTolerance(tol);
    graph.SetEnvelope(box);
    owners.assign(inputs.size(), 0);
    for (size_t i = 0; i < inputs.size(); ++i) {
      Views v(inputs[i]);
      graph.Load(v.View(),
                 inputs[i].area ? InputKind::Polygon : InputKind::Polyline,
                 inputs[i].area, &owners[i]);
    }
    graph.Planarize();
    ExpectRingsConsistent();
  }

  std::vector<SegmentEdge*> Edges() const {
    std::vector<SegmentEdge*> out;
    for (size_t i = 0; i < graph.EdgeCount(); ++i)
      if (!graph.Edge(i)->Has(KOVA::EdgeFlags::c_Deleted)) out.push_back(graph.Edge(i));
    return out;
  }

  // Every node once, its ring walked clockwise from some end.
  std::vector<std::vector<End>> Nodes() {
    std::set<End> seen;
    std::vector<std::vector<End>> out;
    for (SegmentEdge* e : Edges())
      for (bool atFrom : {true, false}) {
        if (seen.count({e, atFrom})) continue;
        std::vector<End> ring;
        KOVA::SegmentNodeIterator walk(e, atFrom, true, false, graph.EdgeCount());
        bool at = false;
        while (SegmentEdge* x = walk.Next(at)) {
          ring.push_back({x, at});
          seen.insert({x, at});
        }
        if (ring.empty()) ring.push_back({e, atFrom}), seen.insert({e, atFrom});
        out.push_back(std::move(ring));
      }
    return out;
  }

  // The direction in which an edge leaves its end: its segment's, from the node's place on it
  // (the node's point may stand up to the tolerance away).
  static double Angle(const End& end) {
    const SegmentEdge* e = end.first;
    const double t0 = end.second ? e->fromParam : e->toParam;
    const double t1 = end.second ? e->toParam : e->fromParam;
    const WKSPoint a = KOVA::SegmentPointAt(*e->segment, t0);
    const WKSPoint b = KOVA::SegmentPointAt(*e->segment, t0 + (t1 - t0) * 1e-3);
    return std::atan2(b.Y - a.Y, b.X - a.X);
  }
  // Going clockwise the angles fall, wrapping once.
  static void ExpectClockwise(const std::vector<End>& ring) {
    int rises = 0;
    for (size_t i = 0; i < ring.size(); ++i)
      if (Angle(ring[(i + 1) % ring.size()]) > Angle(ring[i])) ++rises;
    EXPECT_LE(rises, 1) << "ring of " << ring.size() << " ends is not clockwise";
  }

  void ExpectRingsConsistent() { ExpectNodeRingsConsistent(graph); }

  static bool Near(WKSPoint a, WKSPoint b, double d = 1e-7) { return std::hypot(a.X - b.X, a.Y - b.Y) <= d; }
  std::vector<End> NodeAt(WKSPoint p, double d = 1e-7) {
    for (auto& ring : Nodes())
      if (Near(ring[0].first->EndPoint(ring[0].second), p, d)) return ring;
    return {};
  }
  static uint8_t EdgeLabels(const SegmentEdge* e) { return e->GetEdgeLabels(); }

  // The edges of every piece, in order along it. Each must run forward, start where the one
  // before ends and, together, cover the piece from 0 to 1 once.
  std::map<const KOVA::GraphSegment*, std::vector<SegmentEdge*>> ExpectPiecesCoveredInOrder() {
    std::map<const KOVA::GraphSegment*, std::vector<SegmentEdge*>> pieces;
    for (SegmentEdge* e : Edges()) pieces[e->segment].push_back(e);
    for (auto& [piece, edges] : pieces) {
      std::sort(edges.begin(), edges.end(), [](auto* a, auto* b) { return a->fromParam < b->fromParam; });
      SCOPED_TRACE(::testing::Message() << "piece from " << piece->ends.from.X << " " << piece->ends.from.Y << " to "
                                        << piece->ends.to.X << " " << piece->ends.to.Y);
      EXPECT_EQ(edges.front()->fromParam, 0.0);
      EXPECT_EQ(edges.back()->toParam, 1.0);
      for (size_t i = 0; i < edges.size(); ++i) {
        EXPECT_LT(edges[i]->fromParam, edges[i]->toParam) << "edge " << i;
        if (i) {
          EXPECT_EQ(edges[i - 1]->toParam, edges[i]->fromParam) << "edge " << i;
        }
      }
    }
    return pieces;
  }

  // Lines through about (50, 50), each line's middle up to `offset` from it in x and in y: two to
  // `lines` of them by the seed, dealt to one to three inputs.
  void BuildLinesThroughOnePoint(double tol, double offset, size_t lines, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> ang(0, std::numbers::pi), off(-offset, offset);
    const size_t n = 2 + seed % (lines - 1);
    std::vector<Input> inputs(1 + seed % 3);
    for (size_t i = 0; i < n; ++i) {
      const double cx = 50 + off(rng), cy = 50 + off(rng), a = ang(rng);
      const WKSPoint d{20 * std::cos(a), 20 * std::sin(a)};
      inputs[i % inputs.size()].parts.push_back({{{cx - d.X, cy - d.Y}, {cx + d.X, cy + d.Y}}, false, {}});
    }
    Build(inputs, tol);
  }
  // The first two nodes within the tolerance of each other (by the graph's norm), or "".
  std::string NodesWithinTolerance(double tol) {
    const auto nodes = Nodes();
    for (size_t i = 0; i < nodes.size(); ++i)
      for (size_t j = i + 1; j < nodes.size(); ++j) {
        const WKSPoint p = nodes[i][0].first->EndPoint(nodes[i][0].second);
        const WKSPoint q = nodes[j][0].first->EndPoint(nodes[j][0].second);
        if (!(WKS::Norm(WKS::Sub(p, q), 0) > tol)) {
          std::ostringstream out;
          out.precision(17);
          out << p.X << " " << p.Y << " and " << q.X << " " << q.Y;
          return out.str();
        }
      }
    return "";
  }

  SegmentGraph graph;
  std::vector<int> owners;

 private:
  std::pair<double, bool> m_saved{};
};

// ---- lines ----

TEST_F(Planarize, TwoCrossingLinesGiveFourEdgesAroundOneNodeClockwise) {
  Build({Lines({{{0, 0}, {2, 2}}}), Lines({{{0, 2}, {2, 0}}})});
  ASSERT_EQ(Edges().size(), 4u);
  const std::vector<End> ring = NodeAt({1, 1});
  ASSERT_EQ(ring.size(), 4u);
  ExpectClockwise(ring);
  // The inputs alternate around the node: A, B', A', B.
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NE(EdgeLabels(ring[i].first), EdgeLabels(ring[(i + 1) % 4].first));
  for (const End& e : ring) EXPECT_TRUE(Near(e.first->EndPoint(e.second), {1, 1}, 1e-12));
}

TEST_F(Planarize, ThreeLinesCrossingWithinTheToleranceMeetAtOneNode) {
  const double tol = 1e-3;
  Build({Lines({{{0, 0}, {2, 2}}}), Lines({{{0, 2}, {2, 0}}}), Lines({{{0, 1 + 3e-4}, {2, 1 + 3e-4}}})}, tol);
  ASSERT_EQ(Edges().size(), 6u);
  const auto nodes = Nodes();
  size_t six = 0;
  for (const auto& ring : nodes) {
    if (ring.size() == 6) {
      ++six;
      ExpectClockwise(ring);
    } else {
      EXPECT_EQ(ring.size(), 1u);
    }
  }
  EXPECT_EQ(six, 1u);
}

TEST_F(Planarize, CollinearOverlapsBecomeOneEdgeWithBothLabels) {
  Build({Lines({{{0, 0}, {3, 0}}}), Lines({{{1, 0}, {4, 0}}})});
  auto edges = Edges();
  ASSERT_EQ(edges.size(), 3u);
  std::sort(edges.begin(), edges.end(), [](auto* a, auto* b) { return a->fromPoint.X < b->fromPoint.X; });
  const uint8_t want[3] = {1, 3, 2};
  const double xs[4] = {0, 1, 3, 4};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(EdgeLabels(edges[i]), want[i]);
    EXPECT_NEAR(edges[i]->fromPoint.X, xs[i], 1e-12);
    EXPECT_NEAR(edges[i]->toPoint.X, xs[i + 1], 1e-12);
  }
}

TEST_F(Planarize, NearCoincidentCrossingsGiveTheSameGraphInEveryOrder) {
  const double tol = 1e-4;
  // Four lines through about (5, 5): some crossings within the tolerance, some just beyond.
  std::vector<Input> lines = {Lines({{{0, 0}, {10, 10}}}), Lines({{{0, 10}, {10, 0}}}),
                              Lines({{{0, 5 + 5e-5}, {10, 5 + 5e-5}}}), Lines({{{5 + 4e-4, 0}, {5 + 4e-4, 10}}})};
  std::vector<size_t> order = {0, 1, 2, 3};
  std::multiset<std::tuple<long, long, long, long>> first;
  size_t firstNodes = 0;
  do {
    std::vector<Input> in;
    for (size_t i : order) in.push_back(lines[i]);
    Build(in, tol);
    std::multiset<std::tuple<long, long, long, long>> got;
    auto r = [](double x) { return std::lround(x * 1e3); };
    for (SegmentEdge* e : Edges()) {
      WKSPoint a = e->fromPoint, b = e->toPoint;
      if (std::tie(b.X, b.Y) < std::tie(a.X, a.Y)) std::swap(a, b);
      got.insert({r(a.X), r(a.Y), r(b.X), r(b.Y)});
    }
    const size_t nodes = Nodes().size();
    if (first.empty()) {
      first = got;
      firstNodes = nodes;
    } else {
      EXPECT_EQ(got, first) << "order " << order[0] << order[1] << order[2] << order[3];
      EXPECT_EQ(nodes, firstNodes);
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

// The queue takes nodes less than the tolerance apart in x by y; along a steep falling piece
// whose own x span exceeds the tolerance that runs against the piece, and a node met after
// nodes further along must cut the edge that spans it, not run the piece back.
TEST_F(Planarize, NodesOnASteepPieceCutItInOrderWhateverOrderTheyComeIn) {
  const double tol = 1e-3;
  const auto flat = [](double y) { return Lines({{{-5, y}, {5, y}}}); };
  const auto diagonal = [](double y) { return Lines({{{-5, y - 0.5}, {5, y + 0.5}}}); };
  struct Case {
    const char* name;
    std::vector<WKSPoint> steep;
    std::vector<Input> others;
    std::vector<double> cuts;  // along the steep piece, from its left end
  };
  const Case cases[] = {
      {"falling, two crossings", {{0, 10}, {0.002, 0}}, {flat(6), flat(4)}, {0.4, 0.6}},
      {"falling, drawn upwards", {{0.002, 0}, {0, 10}}, {flat(6), flat(4)}, {0.4, 0.6}},
      {"rising, two crossings", {{0, 0}, {0.002, 10}}, {flat(6), flat(4)}, {0.4, 0.6}},
      // Crossings spread wider in x than the tolerance: partly in x order, partly in y order.
      {"falling, four crossings", {{0, 10}, {0.002, 0}}, {flat(8), flat(6), flat(4), flat(2)}, {0.2, 0.4, 0.6, 0.8}},
      {"falling, crossings in one input", {{0, 10}, {0.002, 0}}, {Lines({{{-5, 7}, {5, 7}}, {{-5, 5}, {5, 5}}, {{-5, 3}, {5, 3}}})},
       {0.3, 0.5, 0.7}},
      {"falling, slanted crossings", {{0, 10}, {0.002, 0}}, {diagonal(7), diagonal(5), diagonal(3)}, {0.3, 0.5, 0.7}},
      {"falling, ending on a crossing", {{0, 10}, {0.002, 0}}, {flat(6), flat(4), flat(0)}, {0.4, 0.6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Input> inputs = c.others;
    inputs.push_back(Lines({c.steep}));
    Build(inputs, tol);
    const auto pieces = ExpectPiecesCoveredInOrder();
    const std::vector<SegmentEdge*>* steep = nullptr;
    for (const auto& [piece, edges] : pieces)
      if (std::fabs(piece->ends.to.Y - piece->ends.from.Y) == 10) steep = &edges;
    ASSERT_NE(steep, nullptr);
    ASSERT_EQ(steep->size(), c.cuts.size() + 1);
    for (size_t i = 0; i < c.cuts.size(); ++i) EXPECT_NEAR((*steep)[i]->toParam, c.cuts[i], 1e-4) << "cut " << i;
    // Each crossing is a node of four ends, the steep piece's two among them.
    for (size_t i = 0; i < c.cuts.size(); ++i) {
      const SegmentEdge* before = (*steep)[i];
      const std::vector<End> ring = NodeAt(before->toPoint);
      EXPECT_EQ(ring.size(), 4u) << "cut " << i;
      EXPECT_NE(std::find(ring.begin(), ring.end(), End{(*steep)[i + 1], true}), ring.end()) << "cut " << i;
    }
  }
}

// A meander x = 3.0518 + 800 sin(40 pi t + 0.1), y = -1500 + 3000 t sampled at 10^5 points, near
// its left turning points, where consecutive segments rise steeply and move less than the
// tolerance in x. All its turning points stand at one x, far apart in y, and the queues take
// events less than the tolerance apart in x by y: that order is not transitive, and the nodes
// along one short piece come out of it against the piece's order, its end before its start, and
// a piece's end event may come before the start of the next. Every piece must still be cut once,
// in order, every vertex a node, with nothing left dangling between the parts.
TEST_F(Planarize, AMeandersSteepTurningPointsArePlanarizedWhateverOrderTheirNodesComeIn) {
  const double pi = std::numbers::pi;
  const auto at = [&](int i) {
    const double t = double(i) / 99999;
    return WKSPoint{3.0518 + 800 * std::sin(40 * pi * t + 0.1), -1500 + 3000 * t};
  };
  // The vertex nearest the k-th turning point, left (x minimum) or right.
  const auto turning = [&](int k, bool left) {
    return int(std::lround(((left ? 1.5 : 0.5) * pi - 0.1 + 2 * pi * k) / (40 * pi) * 99999));
  };
  const auto part = [&](int k, bool left, int from, int to) {
    std::vector<WKSPoint> p;
    for (int i = turning(k, left) + from; i < turning(k, left) + to; ++i) p.push_back(at(i));
    return p;
  };
  // A ring on the part's convex side, closed by two vertices 100 beyond its ends.
  const auto ring = [&](std::vector<WKSPoint> p, bool left) {
    const double dx = left ? 100 : -100;
    const WKSPoint first = p.front(), last = p.back();
    p.push_back({last.X + dx, last.Y});
    p.push_back({first.X + dx, first.Y});
    p.push_back(first);
    if (!left) std::reverse(p.begin(), p.end());  // clockwise, an outer ring
    return p;
  };
  const Input line = Lines({{{3.0518, -1500}, {3.0518, 1500}}});
  struct Case {
    const char* name;
    std::vector<std::vector<WKSPoint>> parts;
  };
  std::vector<Case> cases = {
      // The third left turning point's four vertices and the first's three: the node where the
      // third's second and third segments meet came first, then the one where the second starts.
      {"two parts of the third and first turning points", {part(2, true, -2, 2), part(0, true, -2, 1)}},
      {"20 vertices around each of the first five left turning points", {}},
      // Left and right in turn: the event queue hands over the end of a piece before the start
      // of the next at some vertices, which are never compared there.
      {"20 vertices around every turning point", {}},
  };
  for (int k = 0; k < 5; ++k) cases[1].parts.push_back(part(k, true, -10, 10));
  for (int k = 0; k < 20; ++k)
    for (bool left : {true, false}) cases[2].parts.push_back(part(k, left, -10, 10));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t segments = 0;
    for (const auto& p : c.parts) segments += p.size() - 1;
    for (bool withLine : {false, true}) {
      SCOPED_TRACE(withLine ? "with the line" : "alone");
      std::vector<Input> inputs = {Lines(c.parts)};
      if (withLine) inputs.push_back(line);
      Build(inputs, 1e-3);
      // No crossings: one edge per segment, each covering its piece.
      EXPECT_EQ(Edges().size(), segments + (withLine ? 1 : 0));
      ExpectPiecesCoveredInOrder();
      // Each part's inner vertices are nodes of two ends, only its two ends free.
      std::vector<WKSPoint> ends = {{3.0518, -1500}, {3.0518, 1500}};
      for (const auto& p : c.parts) ends.insert(ends.end(), {p.front(), p.back()});
      size_t free = 0;
      for (const auto& node : Nodes()) {
        EXPECT_LE(node.size(), 2u);
        if (node.size() != 1) continue;
        ++free;
        const WKSPoint q = node[0].first->EndPoint(node[0].second);
        EXPECT_TRUE(std::any_of(ends.begin(), ends.end(), [&](const WKSPoint& e) { return Near(e, q, 0); }))
            << "a free end at " << q.X << " " << q.Y;
      }
      EXPECT_EQ(free, 2 * c.parts.size() + (withLine ? 2 : 0));
    }
    // The parts as rings of one polygon's boundary: a face each, every vertex a node of two.
    std::vector<std::vector<WKSPoint>> rings;
    for (size_t i = 0; i < c.parts.size(); ++i) rings.push_back(ring(c.parts[i], c.parts[i][0].X < 0));
    Build({Polygon(rings), line}, 1e-3);
    ExpectPiecesCoveredInOrder();
    for (const auto& node : Nodes()) {
      if (node.size() == 1) continue;  // the line's ends
      EXPECT_EQ(node.size(), 2u);
    }
    EXPECT_GE(graph.FaceCount(), rings.size());
  }
}

// ---- areas ----

TEST_F(Planarize, AHoledSquareGivesItsFaceAndTheHoleBelowIt) {
  // Clockwise outside, counter-clockwise hole: the inside lies on the right.
  Build({Polygon({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}}})});
  EXPECT_EQ(Edges().size(), 8u);
  ASSERT_EQ(graph.FaceCount(), 2u);
  const SegmentFace* face = nullptr;
  const SegmentFace* hole = nullptr;
  for (size_t i = 0; i < 2; ++i) (graph.Face(i)->labels ? face : hole) = graph.Face(i);
  ASSERT_TRUE(face && hole);
  EXPECT_EQ(face->labels, 1);
  EXPECT_EQ(face->parent, nullptr);
  EXPECT_EQ(hole->parent, face);
  EXPECT_EQ(face->firstChild, hole);
  EXPECT_EQ(hole->depth, 1);
  for (SegmentEdge* e : Edges()) {
    // Every side has the polygon on exactly one side and the face there.
    EXPECT_EQ(e->GetLeftLabels() ^ e->GetRightLabels(), 1);
    EXPECT_TRUE(e->leftFace == face || e->rightFace == face);
  }
}

TEST_F(Planarize, APolylineCrossingAPolygonIsCutAndLabelledBySide) {
  Build({Polygon({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}}), Lines({{{-1, 5}, {11, 5}}})});
  const auto edges = Edges();
  EXPECT_EQ(edges.size(), 9u);
  size_t lineEdges = 0;
  for (SegmentEdge* e : edges) {
    if (EdgeLabels(e) == 2) {
      ++lineEdges;
      const bool inside = e->fromPoint.X > -1e-9 && e->toPoint.X < 10 + 1e-9 && std::abs(e->fromPoint.X + 1) > 1e-9 &&
                          std::abs(e->toPoint.X - 11) > 1e-9;
      SCOPED_TRACE(e->fromPoint.X);
      EXPECT_EQ(e->GetLeftLabels(), inside ? 1 : 0);
      EXPECT_EQ(e->GetRightLabels(), inside ? 1 : 0);
    } else {
      EXPECT_EQ(EdgeLabels(e), 1);
      EXPECT_EQ(e->GetLeftLabels() ^ e->GetRightLabels(), 1);
    }
  }
  EXPECT_EQ(lineEdges, 3u);
  ASSERT_EQ(graph.FaceCount(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(graph.Face(i)->labels, 1);
}

// ---- curves ----

TEST_F(Planarize, AFullCircleBecomesOneLoopEdgeOnceItsPiecesAreMerged) {
  KOVA::ArcImpl circle;
  circle.ConstructCircle({0, 0}, {5, 0}, true);
  Input in;
  in.parts.push_back({{{5, 0}, {5, 0}}, false, {{0, circle}}});
  Build({in});
  EXPECT_GT(Edges().size(), 1u);
  graph.MergeYMonotonicEdges();
  const auto edges = Edges();
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_TRUE(edges[0]->Has(KOVA::EdgeFlags::c_Loop));
  EXPECT_TRUE(edges[0]->segment->parent == nullptr);
  ExpectRingsConsistent();
}

TEST_F(Planarize, CurvesOfEachKindAreCutWhereALineCrossesThem) {
  // Each curve from (0, 0) to (10, 0) bulging up to about y 4; the line y = 2 crosses it twice.
  KOVA::ArcImpl arc({5, -3}, {0, 0}, {10, 0}, false, true);
  KOVA::BezierCurveImpl bezier;
  const WKSPoint control[4] = {{0, 0}, {2, 6}, {8, 6}, {10, 0}};
  bezier.PutCoords(4, control);
  KOVA::EllipticArcImpl ellipse({5, 0}, 5, 0.8, 0, std::numbers::pi, -std::numbers::pi);
  struct Case {
    const char* name;
    KOVA::SegmentValue value;
  } cases[] = {{"circular arc", arc}, {"bezier", bezier}, {"elliptic arc", ellipse}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KOVA::Ends ends = KOVA::EndsOf(KOVA::RefOf(c.value));
    Input curve;
    curve.parts.push_back({{ends.from, ends.to}, false, {{0, c.value}}});
    Build({curve, Lines({{{-1, 2}, {11, 2}}})});
    size_t crossings = 0;
    for (const auto& ring : Nodes()) {
      if (ring.size() == 4) {
        ++crossings;
        ExpectClockwise(ring);
        EXPECT_NEAR(ring[0].first->EndPoint(ring[0].second).Y, 2, 1e-7);
      } else {
        EXPECT_LE(ring.size(), 2u);
      }
    }
    EXPECT_EQ(crossings, 2u);
    // The line in three, the curve in three (and perhaps more where it was cut y-monotone).
    size_t lineEdges = 0;
    for (SegmentEdge* e : Edges()) lineEdges += EdgeLabels(e) == 2;
    EXPECT_EQ(lineEdges, 3u);
    graph.MergeYMonotonicEdges();
    size_t curveEdges = 0;
    for (SegmentEdge* e : Edges()) curveEdges += EdgeLabels(e) == 1;
    EXPECT_EQ(curveEdges, 3u);
  }
}

// Areas bounded by a curve and its chord, cut by a square of another input (and a line): each
// region once, with the labels of the areas over it.
TEST_F(Planarize, AreasBoundedByCurvesAreCutIntoLabelledFaces) {
  KOVA::ArcImpl arc({0, 0}, {-5, 0}, {5, 0}, false, true);
  KOVA::BezierCurveImpl bezier;
  const WKSPoint control[4] = {{-5, 0}, {-3, 7}, {3, 7}, {5, 0}};
  bezier.PutCoords(4, control);
  const Input square = Polygon({{{-1, -1}, {-1, 6}, {1, 6}, {1, -1}, {-1, -1}}});
  auto faceLabels = [&] {
    std::multiset<uint16_t> labels;
    for (size_t i = 0; i < graph.FaceCount(); ++i) labels.insert(graph.Face(i)->labels);
    return labels;
  };
  // Clockwise: over the top from left to right, then back along the chord.
  Input half;
  half.area = true;
  half.parts.push_back({{{-5, 0}, {5, 0}, {-5, 0}}, true, {{0, arc}}});
  Build({half, Lines({{{-6, 2}, {6, 2}}}), square});
  // The disc's sides beside the square, each cut by the line; the middle, cut too; the square
  // above the arc and below the chord.
  EXPECT_EQ(faceLabels(), (std::multiset<uint16_t>{1, 1, 1, 1, 5, 5, 4, 4}));

  Input bulge;
  bulge.area = true;
  bulge.parts.push_back({{{-5, 0}, {5, 0}, {-5, 0}}, true, {{0, bezier}}});
  Build({bulge, square});
  EXPECT_EQ(faceLabels(), (std::multiset<uint16_t>{1, 1, 3, 2, 2}));
}

// A curve lying on a line of another input, met first or second by the sweep and running with
// or against it: the stretch they share is one edge with both labels, and the rest of each is
// its own.
TEST_F(Planarize, ACurveLyingOnALineOfAnotherInputSharesOneEdgeWithIt) {
  KOVA::BezierCurveImpl bezier;
  const WKSPoint control[4] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  bezier.PutCoords(4, control);
  // An elliptic arc of a collapsed ellipse: from (1, 0) to (4, 0).
  const KOVA::EllipticArcImpl collapsed({2.5, 0}, 1.5, 0, 0, std::numbers::pi, -std::numbers::pi);
  struct Case {
    const char* name;
    KOVA::SegmentValue curve;
    std::vector<WKSPoint> line;
    bool curveFirst;  // the curve's input loaded first
  } cases[] = {
      {"bezier, line before it", bezier, {{0, 0}, {3, 0}}, true},
      {"bezier, line loaded first", bezier, {{0, 0}, {3, 0}}, false},
      {"bezier, line running against it", bezier, {{3, 0}, {0, 0}}, true},
      {"collapsed elliptic arc", collapsed, {{0, 0}, {3, 0}}, true},
      {"collapsed elliptic arc, line loaded first", collapsed, {{0, 0}, {3, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KOVA::Ends ends = KOVA::EndsOf(KOVA::RefOf(c.curve));
    Input curve;
    curve.parts.push_back({{ends.from, ends.to}, false, {{0, c.curve}}});
    const Input line = Lines({c.line});
    Build(c.curveFirst ? std::vector<Input>{curve, line} : std::vector<Input>{line, curve});
    auto edges = Edges();
    ASSERT_EQ(edges.size(), 3u);
    std::sort(edges.begin(), edges.end(), [](auto* a, auto* b) {
      return std::min(a->fromPoint.X, a->toPoint.X) < std::min(b->fromPoint.X, b->toPoint.X);
    });
    const uint8_t curveLabel = c.curveFirst ? 1 : 2, lineLabel = c.curveFirst ? 2 : 1;
    const uint8_t want[3] = {lineLabel, 3, curveLabel};
    const double xs[4] = {0, 1, 3, 4};
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(EdgeLabels(edges[i]), want[i]);
      EXPECT_NEAR(std::min(edges[i]->fromPoint.X, edges[i]->toPoint.X), xs[i], 1e-9);
      EXPECT_NEAR(std::max(edges[i]->fromPoint.X, edges[i]->toPoint.X), xs[i + 1], 1e-9);
    }
  }
}

// Lines through about one point whose crossings spread over a few tolerances. Nodes are told
// apart by the graph's own norm (the sum of the coordinate differences), as the sweep merges
// them. In the narrow spread crossings lie near two nodes that stand farther apart, and nodes
// that a merge moves come near a neighbour (seeds 5, 12, 19, 20, 24, 32, 38); in the wide one the
// queue's tolerant order also carries nodes far from their neighbours in it (718, 2939, 3119,
// 3239), and sweeps before have left two nodes within the tolerance (598, 2519, 3056, 3550, 4487,
// 4589). Each cluster must end as nodes farther apart than the tolerance, never as two within it
// joined by a short edge. A few seeds hold two lines at a tiny angle with an end of one within
// the tolerance of the other: their intersection is that end alone, the crossing farther on is
// lost, and the sweep gives up where they pass the common node side by side.
TEST_F(Planarize, NoTwoNodesStandWithinTheToleranceOfEachOther) {
  const double tol = 1e-3;
  struct Spread {
    double offset;     // of each line's middle from the common point, in x and in y
    size_t lines;      // at most
    uint32_t leading;  // seeds 1 to this, then the listed ones
    std::vector<uint32_t> listed;
    std::set<uint32_t> givingUp;
  };
  const Spread spreads[] = {
      {tol / 2, 8, 200, {}, {149}},
      {2 * tol, 13, 1000, {2132, 2519, 2781, 2939, 3056, 3119, 3239, 3550, 4487, 4589}, {2132, 2781}},
  };
  for (const Spread& spread : spreads) {
    std::vector<uint32_t> seeds(spread.leading);
    std::iota(seeds.begin(), seeds.end(), 1u);
    seeds.insert(seeds.end(), spread.listed.begin(), spread.listed.end());
    for (uint32_t seed : seeds) {
      SCOPED_TRACE(::testing::Message() << "spread " << spread.offset << ", seed " << seed);
      if (spread.givingUp.count(seed)) {
        EXPECT_THROW(BuildLinesThroughOnePoint(tol, spread.offset, spread.lines, seed), KOVA::DynamicSnapError);
        continue;
      }
      BuildLinesThroughOnePoint(tol, spread.offset, spread.lines, seed);
      EXPECT_EQ(NodesWithinTolerance(tol), "");
    }
  }
}

// ---- against GEOS ----

struct Segment {
  WKSPoint a, b;
};

bool Near(WKSPoint a, WKSPoint b, double d) { return std::hypot(a.X - b.X, a.Y - b.Y) <= d; }

// Where two segments cross, if they do (strictly inside both).
bool Cross(const Segment& s, const Segment& t, WKSPoint& at) {
  const double dx = s.b.X - s.a.X, dy = s.b.Y - s.a.Y, ex = t.b.X - t.a.X, ey = t.b.Y - t.a.Y;
  const double d = dx * ey - dy * ex;
  if (d == 0) return false;
  const double u = ((t.a.X - s.a.X) * ey - (t.a.Y - s.a.Y) * ex) / d;
  const double v = ((t.a.X - s.a.X) * dy - (t.a.Y - s.a.Y) * dx) / d;
  if (u <= 0 || u >= 1 || v <= 0 || v >= 1) return false;
  at = {s.a.X + u * dx, s.a.Y + u * dy};
  return true;
}
double PointSegmentDistance(WKSPoint p, const Segment& s) {
  const double dx = s.b.X - s.a.X, dy = s.b.Y - s.a.Y;
  double t = ((p.X - s.a.X) * dx + (p.Y - s.a.Y) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.X - s.a.X - t * dx, p.Y - s.a.Y - t * dy);
}

// n segments in the 100 square whose crossings and ends all stand at least `gap` apart from
// each other and from the other segments.
std::vector<Segment> RandomSegments(uint32_t seed, size_t n, double gap) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 100);
  for (;;) {
    std::vector<Segment> s(n);
    for (Segment& x : s) x = {{u(rng), u(rng)}, {u(rng), u(rng)}};
    std::vector<WKSPoint> points;
    bool ok = true;
    for (size_t i = 0; i < n && ok; ++i) {
      points.push_back(s[i].a);
      points.push_back(s[i].b);
      for (size_t j = 0; j < n && ok; ++j) {
        if (j == i) continue;
        ok = PointSegmentDistance(s[i].a, s[j]) > gap && PointSegmentDistance(s[i].b, s[j]) > gap;
        WKSPoint at;
        if (j > i && Cross(s[i], s[j], at)) points.push_back(at);
      }
    }
    for (size_t i = 0; i < points.size() && ok; ++i)
      for (size_t j = i + 1; j < points.size() && ok; ++j) ok = !Near(points[i], points[j], gap);
    if (ok) return s;
  }
}

// GEOS's noding of the linework: its lines, and its vertices of degree other than 2.
std::pair<size_t, size_t> GeosNodeCounts(const std::vector<Segment>& segs) {
  Context h;
  std::vector<GEOSGeometry*> lines;
  for (const Segment& s : segs) lines.push_back(LineString(h, std::vector<WKSPoint>{s.a, s.b}));
  Geom all(h, MultiLineString(h, lines));
  Geom noded(h, GEOSNode_r(h, all));
  const int count = GEOSGetNumGeometries_r(h, noded);
  std::map<std::pair<double, double>, int> degree;
  for (int i = 0; i < count; ++i) {
    const GEOSGeometry* line = GEOSGetGeometryN_r(h, noded, i);
    const GEOSCoordSequence* cs = GEOSGeom_getCoordSeq_r(h, line);
    unsigned size = 0;
    GEOSCoordSeq_getSize_r(h, cs, &size);
    for (unsigned k : {0u, size - 1}) {
      double x = 0, y = 0;
      GEOSCoordSeq_getXY_r(h, cs, k, &x, &y);
      ++degree[{x, y}];
    }
  }
  size_t odd = 0;
  for (auto& [p, d] : degree) odd += d != 2;
  return {size_t(count), odd};
}

TEST_F(Planarize, RandomLineworkIsNodedAsGeosNodesIt) {
  const double tol = 1e-6;
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    const size_t n = 4 + seed % 37;
    SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << n << " segments");
    const std::vector<Segment> segs = RandomSegments(seed, n, 3 * tol);
    // One input, or the segments dealt to two.
    std::vector<Input> inputs(seed % 2 ? 1 : 2);
    for (size_t i = 0; i < n; ++i) inputs[i % inputs.size()].parts.push_back({{segs[i].a, segs[i].b}, false, {}});
    Build(inputs, tol);
    const auto [geosLines, geosNodes] = GeosNodeCounts(segs);
    EXPECT_EQ(Edges().size(), geosLines);
    size_t nodes = 0;
    for (const auto& ring : Nodes()) nodes += ring.size() != 2;
    EXPECT_EQ(nodes, geosNodes);
  }
}

// Rings as separate areas: the graph's faces are the bounded faces of their linework.
TEST_F(Planarize, RandomRingsGiveGeosPolygonizedFaces) {
  const double tol = 1e-6;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 100);
    const size_t ringCount = 1 + seed % 7;
    std::vector<std::vector<WKSPoint>> rings;
    // Triangles turned clockwise, accepted when their sides keep the gap the linework needs.
    for (;;) {
      rings.clear();
      std::vector<Segment> sides;
      for (size_t r = 0; r < ringCount; ++r) {
        WKSPoint a{u(rng), u(rng)}, b{u(rng), u(rng)}, c{u(rng), u(rng)};
        const double cross = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
        if (cross > 0) std::swap(b, c);
        rings.push_back({a, b, c, a});
        sides.push_back({a, b});
        sides.push_back({b, c});
        sides.push_back({c, a});
      }
      bool ok = true;
      std::vector<WKSPoint> points;
      for (size_t i = 0; i < sides.size() && ok; ++i) {
        points.push_back(sides[i].a);
        for (size_t j = 0; j < sides.size() && ok; ++j) {
          if (j / 3 == i / 3) continue;
          ok = PointSegmentDistance(sides[i].a, sides[j]) > 3 * tol;
          WKSPoint at;
          if (j > i && Cross(sides[i], sides[j], at)) points.push_back(at);
        }
      }
      for (size_t i = 0; i < points.size() && ok; ++i)
        for (size_t j = i + 1; j < points.size() && ok; ++j) ok = !Near(points[i], points[j], 3 * tol);
      if (ok) break;
    }
    std::vector<Input> inputs;
    for (auto& r : rings) inputs.push_back(Polygon({r}));
    Build(inputs, tol);

    Context h;
    std::vector<GEOSGeometry*> lines;
    for (auto& r : rings) lines.push_back(LineString(h, r));
    Geom all(h, MultiLineString(h, lines));
    Geom noded(h, GEOSNode_r(h, all));
    const GEOSGeometry* parts[1] = {noded.get()};
    Geom faces(h, GEOSPolygonize_r(h, parts, 1));
    EXPECT_EQ(graph.FaceCount(), size_t(GEOSGetNumGeometries_r(h, faces)));
  }
}

// ---- allocations ----

TEST_F(Planarize, AllocationsStayFlatAsTheInputsGrow) {
  // k crossing pairs in a row: 2k segments, 4k edges, k nodes.
  auto calls = [&](size_t k) {
    std::vector<Input> inputs(2);
    for (size_t i = 0; i < k; ++i) {
      const double x = 3.0 * double(i);
      inputs[0].parts.push_back({{{x, 0}, {x + 2, 2}}, false, {}});
      inputs[1].parts.push_back({{{x, 2}, {x + 2, 0}}, false, {}});
    }
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    g->xyTolerance = 1e-9;
    g->xyToleranceSet = true;
    graph.SetEmpty();
    graph.PreflightMemory(2 * k);
    graph.SetTolerance(1e-9);
    graph.SetEnvelope({0, 0, 3.0 * double(k), 2});
    owners.assign(2, 0);
    for (size_t i = 0; i < 2; ++i) {
      Views v(inputs[i]);
      graph.Load(v.View(), InputKind::Polyline, false, &owners[i]);
    }
    CountAllocations count;
    graph.Planarize();
    const uint64_t made = count.Calls();
    EXPECT_EQ(Edges().size(), 4 * k);
    return made;
  };
  const uint64_t small = calls(500), large = calls(8000);
  EXPECT_LE(large, small + 24) << small << " allocations for 1000 segments, " << large << " for 16000";
}


TEST_F(Planarize, LinesEndingOnOthersMeetThemAtNodes) {
  // A T and a line ending on the T's crossing, an end shared with a third input.
  Build({Lines({{{0, 0}, {2, 0}}}), Lines({{{1, 0}, {1, 2}}}), Lines({{{1, 0}, {1, -2}}, {{0, 0}, {-1, -1}}})});
  EXPECT_EQ(Edges().size(), 5u);
  const std::vector<End> t = NodeAt({1, 0});
  ASSERT_EQ(t.size(), 4u);
  ExpectClockwise(t);
  EXPECT_EQ(NodeAt({0, 0}).size(), 2u);
}

TEST_F(Planarize, ALineInsideAPolygonTakesTheFaceAroundItOnBothSides) {
  Build({Polygon({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}}), Lines({{{2, 2}, {5, 5}, {3, 7}}})});
  ASSERT_EQ(graph.FaceCount(), 1u);
  const SegmentFace* face = graph.Face(0);
  size_t inner = 0;
  for (SegmentEdge* e : Edges()) {
    if (EdgeLabels(e) != 2) continue;
    ++inner;
    EXPECT_EQ(e->leftFace, face);
    EXPECT_EQ(e->rightFace, face);
    EXPECT_EQ(e->GetLeftLabels(), 1);
    EXPECT_EQ(e->GetRightLabels(), 1);
  }
  EXPECT_EQ(inner, 2u);
}

TEST_F(Planarize, AHoleTouchingItsShellAtAVertexIsAFaceBesideThePolygonsFace) {
  Build({Polygon({{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {{0, 0}, {8, 2}, {8, 8}, {2, 8}, {0, 0}}})});
  EXPECT_EQ(Edges().size(), 8u);
  EXPECT_EQ(NodeAt({0, 0}).size(), 4u);
  ASSERT_EQ(graph.FaceCount(), 2u);
  std::multiset<uint16_t> labels{graph.Face(0)->labels, graph.Face(1)->labels};
  EXPECT_EQ(labels, (std::multiset<uint16_t>{0, 1}));
}

TEST_F(Planarize, OverlappingSquaresThatTouchAtACornerGiveEveryRegionItsLabels) {
  Build({Polygon({{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}}), Polygon({{{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}}}),
         Polygon({{{0.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}, {0.5, 0.5}}})});
  std::multiset<uint16_t> labels;
  for (size_t i = 0; i < graph.FaceCount(); ++i) labels.insert(graph.Face(i)->labels);
  // The first alone, the first with the third, the third alone twice, the second with the
  // third, the second alone.
  EXPECT_EQ(labels, (std::multiset<uint16_t>{1, 5, 4, 4, 6, 2}));
}

TEST_F(Planarize, TwoArcsCrossTwiceAndShareNothingElse) {
  KOVA::ArcImpl a({0, 0}, {-5, 0}, {5, 0}, false, true);
  KOVA::ArcImpl b({0, 6}, {-5, 6}, {5, 6}, true, true);
  Input ia, ib;
  ia.parts.push_back({{{-5, 0}, {5, 0}}, false, {{0, a}}});
  ib.parts.push_back({{{-5, 6}, {5, 6}}, false, {{0, b}}});
  Build({ia, ib});
  EXPECT_EQ(Edges().size(), 6u);
  for (WKSPoint p : {WKSPoint{-4, 3}, WKSPoint{4, 3}}) {
    const std::vector<End> ring = NodeAt(p);
    ASSERT_EQ(ring.size(), 4u);
    ExpectClockwise(ring);
  }
}

TEST_F(Planarize, AGridOfSquaresEachItsOwnInputSharesItsSidesAndGivesOneFaceEach) {
  // The faces are the squares (with their own labels), the sides shared once.
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    std::vector<Input> inputs;
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) {
        const double x = i, y = j;
        inputs.push_back(Polygon({{{x, y}, {x, y + 1}, {x + 1, y + 1}, {x + 1, y}, {x, y}}}));
      }
    Build(inputs);
    EXPECT_EQ(graph.FaceCount(), size_t(k * k));
    EXPECT_EQ(Edges().size(), size_t(2 * k * (k + 1)));
    for (size_t f = 0; f < graph.FaceCount(); ++f) EXPECT_NE(graph.Face(f)->labels, 0);
  }
}

TEST_F(Planarize, ManyLinesWhoseCrossingsLieWithinTheToleranceMeetAtOneNode) {
  const double tol = 1e-3;
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> ang(0, std::numbers::pi), off(-tol / 4, tol / 4);
    const size_t n = 2 + seed % 7;
    std::vector<Input> inputs(1 + seed % 3);
    // Lines through about one point, drawn again until all their crossings lie within half the
    // tolerance of each other.
    std::vector<Segment> segs;
    for (;;) {
      segs.clear();
      for (size_t i = 0; i < n; ++i) {
        const double cx = 50 + off(rng), cy = 50 + off(rng), a = ang(rng);
        segs.push_back({{cx - 20 * std::cos(a), cy - 20 * std::sin(a)}, {cx + 20 * std::cos(a), cy + 20 * std::sin(a)}});
      }
      std::vector<WKSPoint> pts;
      bool ok = true;
      for (size_t i = 0; i < n && ok; ++i)
        for (size_t j = i + 1; j < n && ok; ++j) {
          WKSPoint at;
          ok = Cross(segs[i], segs[j], at);
          pts.push_back(at);
        }
      for (size_t i = 0; i < pts.size() && ok; ++i)
        for (size_t j = i + 1; j < pts.size() && ok; ++j) ok = Near(pts[i], pts[j], tol / 2);
      if (ok) break;
    }
    for (size_t i = 0; i < n; ++i) inputs[i % inputs.size()].parts.push_back({{segs[i].a, segs[i].b}, false, {}});
    Build(inputs, tol);
    EXPECT_EQ(Edges().size(), 2 * n);
    size_t big = 0;
    for (auto& r : Nodes()) if (r.size() > 1) { ++big; EXPECT_EQ(r.size(), 2 * n); ExpectClockwise(r); }
    EXPECT_EQ(big, 1u);
  }
}

TEST_F(Planarize, RandomPathsAreCutIntoTheSegmentsGeosNodesThemInto) {
  const double tol = 1e-6;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 100);
    // Paths whose segments keep the gap from every segment but their neighbours.
    std::vector<Segment> segs;
    std::vector<std::vector<WKSPoint>> paths;
    for (;;) {
      segs.clear(); paths.clear();
      for (size_t p = 0; p < 1 + seed % 4; ++p) {
        std::vector<WKSPoint> path;
        for (size_t v = 0; v < 2 + seed % 5; ++v) path.push_back({u(rng), u(rng)});
        for (size_t v = 0; v + 1 < path.size(); ++v) segs.push_back({path[v], path[v + 1]});
        paths.push_back(path);
      }
      bool ok = true;
      std::vector<WKSPoint> points;
      for (size_t i = 0; i < segs.size() && ok; ++i) {
        points.push_back(segs[i].a);
        for (size_t j = 0; j < segs.size() && ok; ++j) {
          if (j == i || j + 1 == i || i + 1 == j) continue;
          ok = PointSegmentDistance(segs[i].a, segs[j]) > 3 * tol && PointSegmentDistance(segs[i].b, segs[j]) > 3 * tol;
          WKSPoint at;
          if (j > i && Cross(segs[i], segs[j], at)) points.push_back(at);
        }
      }
      for (size_t i = 0; i < points.size() && ok; ++i)
        for (size_t j = i + 1; j < points.size() && ok; ++j) ok = !Near(points[i], points[j], 3 * tol);
      if (ok) break;
    }
    Input in;
    for (auto& p : paths) in.parts.push_back({p, false, {}});
    Build({in}, tol);
    Context h;
    std::vector<GEOSGeometry*> lines;
    for (auto& p : paths) lines.push_back(LineString(h, p));
    Geom all(h, MultiLineString(h, lines));
    Geom noded(h, GEOSNode_r(h, all));
    // Each noded line of GEOS's keeps the path's vertices within it: count its segments.
    size_t pieces = 0;
    for (int i = 0; i < GEOSGetNumGeometries_r(h, noded); ++i) {
      unsigned size = 0;
      GEOSCoordSeq_getSize_r(h, GEOSGeom_getCoordSeq_r(h, GEOSGetGeometryN_r(h, noded, i)), &size);
      pieces += size - 1;
    }
    EXPECT_EQ(Edges().size(), pieces);
  }
}

TEST_F(Planarize, RandomCirclesGiveTheFacesGeosPolygonizesFromTheirDenseRings) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(20, 80), ur(5, 30);
    // Circles that neither touch nor come near touching, their crossings apart.
    const size_t count = 1 + seed % 5;
    std::vector<std::tuple<double, double, double>> cs;
    for (;;) {
      cs.clear();
      for (size_t i = 0; i < count; ++i) cs.push_back({u(rng), u(rng), ur(rng)});
      bool ok = true;
      std::vector<WKSPoint> pts;
      for (size_t i = 0; i < count && ok; ++i) {
        auto [x, y, r] = cs[i];
        pts.push_back({x + r, y});
        for (size_t j = i + 1; j < count && ok; ++j) {
          auto [x2, y2, r2] = cs[j];
          const double d = std::hypot(x2 - x, y2 - y);
          ok = std::abs(d - r - r2) > 1 && std::abs(d - std::abs(r - r2)) > 1;
          if (ok && d < r + r2 && d > std::abs(r - r2)) {
            const double a = (d * d + r * r - r2 * r2) / (2 * d), h = std::sqrt(r * r - a * a);
            const double mx = x + a * (x2 - x) / d, my = y + a * (y2 - y) / d;
            pts.push_back({mx + h * (y2 - y) / d, my - h * (x2 - x) / d});
            pts.push_back({mx - h * (y2 - y) / d, my + h * (x2 - x) / d});
          }
        }
      }
      for (size_t i = 0; i < pts.size() && ok; ++i)
        for (size_t j = i + 1; j < pts.size() && ok; ++j) ok = !Near(pts[i], pts[j], 1);
      // Each circle's start (its loaded vertex) off the other circles.
      for (size_t i = 0; i < count && ok; ++i)
        for (size_t k = 0; k < count && ok; ++k) {
          if (k == i) continue;
          auto [x, y, r] = cs[i];
          auto [x2, y2, r2] = cs[k];
          ok = std::abs(std::hypot(x + r - x2, y - y2) - r2) > 1;
        }
      if (ok) break;
    }
    std::vector<Input> inputs;
    for (auto [x, y, r] : cs) {
      KOVA::ArcImpl circle;
      circle.ConstructCircle({x, y}, {x + r, y}, false);
      Input in;
      in.area = true;
      in.parts.push_back({{{x + r, y}, {x + r, y}}, true, {{0, circle}}});
      inputs.push_back(in);
    }
    Build(inputs, 1e-6);
    // GEOS sees each circle as a dense clockwise ring; its crossings stay where the circle's are.
    Context h;
    std::vector<GEOSGeometry*> lines;
    for (auto [x, y, r] : cs) {
      std::vector<WKSPoint> ring;
      for (int k = 0; k <= 720; ++k) {
        const double t = -2 * std::numbers::pi * (k % 720) / 720;
        ring.push_back({x + r * std::cos(t), y + r * std::sin(t)});
      }
      lines.push_back(LineString(h, ring));
    }
    Geom all(h, MultiLineString(h, lines));
    Geom noded(h, GEOSNode_r(h, all));
    const GEOSGeometry* parts[1] = {noded.get()};
    Geom faces(h, GEOSPolygonize_r(h, parts, 1));
    EXPECT_EQ(graph.FaceCount(), size_t(GEOSGetNumGeometries_r(h, faces)));
  }
}

// Axis-parallel pieces on a small integer grid: overlaps, shared ends and ends on other pieces,
// all exact.
TEST_F(Planarize, GridLineworkWithOverlapsIsNodedAsGeosNodesIt) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> c(0, 8);
    const size_t n = 2 + seed % 15;
    std::vector<Segment> segs;
    while (segs.size() < n) {
      const int a = c(rng), b = c(rng), k = c(rng);
      if (a == b) continue;
      if (rng() % 2) segs.push_back({{double(a), double(k)}, {double(b), double(k)}});
      else segs.push_back({{double(k), double(a)}, {double(k), double(b)}});
    }
    std::vector<Input> inputs(1 + seed % 2);
    for (size_t i = 0; i < n; ++i) inputs[i % inputs.size()].parts.push_back({{segs[i].a, segs[i].b}, false, {}});
    Build(inputs, 1e-6);
    const auto [geosLines, geosNodes] = GeosNodeCounts(segs);
    EXPECT_EQ(Edges().size(), geosLines);
    size_t nodes = 0;
    for (const auto& ring : Nodes()) nodes += ring.size() != 2;
    EXPECT_EQ(nodes, geosNodes);
  }
}

// Thin triangles as areas: tall ones, whose long sides are steep, crossed by flat ones. A steep
// falling side meets the flat sides at nodes less than the tolerance apart in x, which the queue
// takes by y, against the order along the side. Labels stay consistent and every piece is cut
// in order. Apart, the tall and the flat triangles each keep to bands of their own and are wider
// than a few tolerances where they cross; crowded, the bands overlap: the steep sides of tall
// triangles cross each other at tiny angles, so they run within the tolerance of each other for
// a long way, and flat sides cross both there at merged nodes, or cross each other near them.
TEST_F(Planarize, ThinTrianglesAsAreasAreCutInOrderAlongEverySide) {
  const double tol = 1e-3;
  // Clockwise, an outer ring.
  const auto triangle = [](WKSPoint a, WKSPoint b, WKSPoint c) {
    if ((b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X) > 0) std::swap(b, c);
    return Polygon({{a, b, c, a}});
  };
  struct Layout {
    const char* name;
    size_t fewestTall;
    double apexStep, apexSpread;  // apex x: 2 + step * i + spread * u
    double tipStep, tipSpread;    // flat tip y: 6.3 + step * i + spread * u
    bool mayGiveUp;               // pieces the sweep cannot order within the tolerance
  };
  const Layout layouts[] = {{"apart", 1, 2, 1.5, 1, 0.4, false}, {"crowded", 2, 0, 0.05, 0, 0.5, true}};
  for (const Layout& l : layouts)
    for (uint32_t seed = 1; seed <= 300; ++seed) {
      SCOPED_TRACE(l.name);
      SCOPED_TRACE(seed);
      std::mt19937 rng(seed);
      std::uniform_real_distribution<double> u(0, 1), side(-0.02, 0.02), lift(-0.1, 0.1);
      std::vector<Input> inputs;
      for (size_t i = 0, n = l.fewestTall + seed % 3; i < n; ++i) {
        const WKSPoint apex{2 + l.apexStep * double(i) + l.apexSpread * u(rng), u(rng)};
        const double s1 = side(rng), s2 = s1 + (u(rng) < 0.5 ? -1 : 1) * (0.008 + 0.01 * u(rng));
        inputs.push_back(triangle(apex, {apex.X + s1, 10}, {apex.X + s2, 10}));
      }
      for (size_t i = 0, n = 1 + seed / 3 % 3; i < n; ++i) {
        const WKSPoint tip{u(rng), 6.3 + l.tipStep * double(i) + l.tipSpread * u(rng)};
        const double w = 8 + 2 * u(rng), d1 = lift(rng), d2 = d1 + (u(rng) < 0.5 ? -1 : 1) * (0.05 + 0.1 * u(rng));
        inputs.push_back(triangle(tip, {tip.X + w, tip.Y + d1}, {tip.X + w, tip.Y + d2}));
      }
      try {
        Build(inputs, tol);
      } catch (const KOVA::DynamicSnapError& e) {
        // Given up, not mislabelled: allowed where the pieces crowd within the tolerance.
        if (!l.mayGiveUp) ADD_FAILURE() << e.what();
        continue;
      } catch (const KOVA::SegmentGraphError& e) {
        ADD_FAILURE() << e.what();
        continue;
      }
      ExpectPiecesCoveredInOrder();
    }
}

// Steep lines that come within the tolerance of each other at a merged node, but cross each
// other away from it, keep their sides through the node: their directions alone would make
// them cross there too.
TEST_F(Planarize, SteepSidesMeetingWithinTheToleranceAwayFromTheirCrossingKeepTheirSides) {
  const double tol = 1e-3;
  const auto triangle = [](WKSPoint a, WKSPoint b, WKSPoint c) { return Polygon({{a, b, c, a}}); };
  struct Case {
    const char* name;
    std::vector<Input> inputs;
  };
  const Case cases[] = {
      // A rising and a falling side cross at y 6.31; both sides of the flat triangle cross
      // both of them within the tolerance of each other a little above.
      {"two tall, one flat",
       {triangle({2.01, 0.92}, {2.03, 10}, {2.04, 10}), triangle({2.04, 0.57}, {2.02, 10}, {2.03, 10}),
        triangle({0.99, 6.36}, {9.43, 6.37}, {9.43, 6.31})}},
      {"three tall, one flat",
       {triangle({2.034, 0.846}, {2.015, 10}, {2.031, 10}), triangle({2.023, 0.489}, {2.052, 10}, {2.038, 10}),
        triangle({2.044, 0.295}, {2.025, 10}, {2.043, 10}), triangle({0.682, 6.446}, {8.968, 6.277}, {8.968, 6.357})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.inputs, tol);
    ExpectPiecesCoveredInOrder();
    EXPECT_GT(graph.FaceCount(), 0u);
  }
}

// Sides that end at a merged node side by side, within the tolerance of each other, and cross
// each other away from it. The first triangle's west side and the second's east side start at
// one corner and lie within the tolerance of each other down to the second's apex, 0.0007 from
// the first's west side, so they become one stretch; the rest of that side lies within the
// tolerance of the first's east side down to the first's apex. That tip of the first triangle,
// narrower than the tolerance, closes into one stretch with the triangle on neither side (the
// union of the two sides' labels has it on both, "inconsistent labels"), which runs alone to the
// apex (an edge left open there would end nowhere).
TEST_F(Planarize, SidesEndingWithinTheToleranceOfEachOtherKeepTheirSides) {
  const auto triangle = [](WKSPoint a, WKSPoint b, WKSPoint c) { return Polygon({{a, b, c, a}}); };
  Build({triangle({2.05, 0.41}, {2.03, 10}, {2.04, 10}), triangle({2.05, 0.73}, {2.02, 10}, {2.03, 10})}, 1e-3);
  ExpectPiecesCoveredInOrder();
  EXPECT_GT(graph.FaceCount(), 0u);
  const std::vector<End> apex = NodeAt({2.05, 0.41});
  ASSERT_EQ(apex.size(), 1u);
  const SegmentEdge* tip = apex[0].first;
  EXPECT_EQ(EdgeLabels(tip), 1u);
  EXPECT_EQ(tip->GetLeftLabels() & 1u, 0u);
  EXPECT_EQ(tip->GetRightLabels() & 1u, 0u);
}

// Tall thin triangles crowded within the tolerance of each other, each case a layout the crowded
// generator met. The sweep either builds a graph whose labels agree, every piece cut in order, or
// gives up; it never answers "inconsistent labels" for inputs that are simple.
TEST_F(Planarize, CrowdedSteepSidesAreRingedConsistentlyOrGivenUp) {
  const auto triangle = [](WKSPoint a, WKSPoint b, WKSPoint c) {
    if ((b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X) > 0) std::swap(b, c);
    return Polygon({{a, b, c, a}});
  };
  struct Case {
    const char* name;
    std::vector<Input> inputs;
    bool builds;
    WKSPoint crossing;  // a node of two crossing sides whose ring must run clockwise (builds only)
  };
  const Case cases[] = {
      // The second triangle's west side lies within the tolerance of vertical, and the sweep
      // orders it above the first's west side, which starts beside it, though it crosses that
      // side from below: the crossing is ringed by the sides' directions.
      {"a side within the tolerance of vertical crossed from above",
       {triangle({2.0197542401786435, 0.4556971348311642}, {2.0169245266473261, 10}, {2.0281428402608035, 10}),
        triangle({2.0172913370945484, 0.81488610721466903}, {2.0181253930740666, 10}, {2.0264241200190281, 10})},
       true,
       {2.017844, 6.899287}},
      // Two steep sides cross at a small angle just below the top, where a third triangle's
      // corner between their ends, though these lie farther than the tolerance apart, merges
      // them into one node: between the two nodes their edges coincide, and the node at the top
      // must give them the sides they took where they crossed, not their directions.
      {"sides crossing below a node that merged their ends",
       {triangle({2.0106177121012978, 0.51181481485403346}, {2.0037358402689787, 10}, {2.0122705358131907, 10}),
        triangle({2.0021270140773915, 0.96695537888183469}, {2.013278410041389, 10}, {2.0287119581335222, 10}),
        triangle({2.0346547875457697, 0.15257443739287027}, {2.0130956344330477, 10}, {2.0281795180781126, 10})},
       true,
       {2.012104953, 9.049456157}},
      // As above with a falling side: it starts at the merged node and crosses a rising one
      // that ends there.
      {"a side leaving a node that merged its start with the end of a side it crosses",
       {triangle({2.0450321594691458, 0.15254272786757148}, {2.0272690410480663, 10}, {2.0363605959764484, 10}),
        triangle({2.0244996743980552, 0.035197463191295707}, {2.028123563396484, 10}, {2.043643036296293, 10}),
        triangle({2.0393797816080359, 0.15691601230036889}, {2.0144309295150364, 10}, {2.0268470560019729, 10})},
       true,
       {2.027839966, 9.220177690}},
      // As above, with a third side leaving the merged node between the two in its ring, as
      // their directions put it: the pair comes together on the side it has where it crosses.
      {"a side between sides that cross below a node that merged their ends",
       {triangle({2.0295147646641065, 0.94119774567556658}, {2.0165512164006016, 10}, {2.0325452624040388, 10}),
        triangle({2.0195068453458926, 0.9223884989976131}, {2.0011116204705712, 10}, {2.016923795407692, 10}),
        triangle({2.007731843377635, 0.15435182844791354}, {2.0025935291316395, 10}, {2.0177569574382681, 10}),
        triangle({0.91429714419150288, 6.3792891124242077}, {9.6042209570114849, 6.4228210701264468},
                 {9.6042209570114849, 6.2927835331486479})},
       true,
       {2.017256, 9.507715}},
      // East sides within the tolerance of vertical that converge: within the tolerance of each
      // other near the top only, though the sweep meets them as overlapping where the later one
      // starts. No common stretch lies within the tolerance of both there.
      {"converging sides within the tolerance of each other part of the way",
       {triangle({2.0133969042248068, 0.043628970681662868}, {2.0000508262414471, 10}, {2.0139417236239012, 10}),
        triangle({2.0144663540728911, 0.76643907464955086}, {2.0024420197762396, 10}, {2.0144421367331824, 10})},
       false,
       {}},
      // The second triangle's apex lies within the tolerance of both sides of the first, which
      // pass it side by side, crossing the third's sides just above it; the second's sides end
      // there between them, crossing them farther up where no node is.
      {"an apex between sides passing side by side",
       {triangle({2.0114553847741923, 0.48358549897666714}, {2.0167514839503751, 10}, {2.0285406904040779, 10}),
        triangle({2.0122514251927499, 0.6810745358812097}, {1.9854380461056231, 10}, {2.001313987304024, 10}),
        triangle({2.0128190404753576, 0.29956178038964187}, {1.9958932663701445, 10}, {2.0051276220912975, 10})},
       false,
       {}},
      // The two tall triangles' sides that meet at the top end within the tolerance of each
      // other run on within it and cross at y 6.36, where the flat triangles' sides cross them
      // both: the pair meets at the top only, and the nodes below the crossing find them the
      // other way round.
      {"sides meeting at their ends and crossing farther on",
       {triangle({2.0461113677165628, 0.92476685187099561}, {2.0480783318439051, 10}, {2.0640368798027309, 10}),
        triangle({2.0467320964105506, 0.70673915170066559}, {2.0633606930207025, 10}, {2.0735678114164182, 10}),
        triangle({0.97941139069094474, 6.6361111590540078}, {9.0551749654401164, 6.5562191655117594},
                 {9.0551749654401164, 6.4245814179864746}),
        triangle({0.64584437789024307, 6.3412838408995924}, {8.8666765600768311, 6.2521096388391619},
                 {8.8666765600768311, 6.1681302949777574})},
       false,
       {}},
      // As above with one flat triangle, whose sides cross the tall sides where they still run
      // within the tolerance of each other, between their ends and their crossing at y 6.19.
      {"sides meeting at their ends, crossed before they cross",
       {triangle({2.0233163718776352, 0.67232808837481695}, {2.0190151871586703, 10}, {2.0354985185958054, 10}),
        triangle({2.0248106285112546, 0.96394379967745303}, {2.0346851886770447, 10}, {2.0481439577332057, 10}),
        triangle({0.34748562436458713, 6.3843138048956538}, {8.3856332665307196, 6.3875792382767616},
                 {8.3856332665307196, 6.3107486843439098})},
       false,
       {}},
      // A flat triangle's tip lies within the tolerance of both sides of the other's tip, and
      // its own sides cross those farther east, before all four cross the tall triangles'.
      {"a tip within the tolerance of a side it crosses farther on",
       {triangle({2.0301692099058521, 0.22533536466843343}, {1.9970591089259921, 10}, {2.0140364323821447, 10}),
        triangle({2.0058851642923132, 0.60244224599437068}, {2.0108828754645507, 10}, {2.0227478598774296, 10}),
        triangle({0.81125614634636789, 6.67616892970576}, {9.3868632860034769, 6.6826295348677833},
                 {9.3868632860034769, 6.5535225852250232}),
        triangle({0.84439855522775276, 6.6756378854544351}, {9.9121632029457789, 6.8056603540959957},
                 {9.9121632029457789, 6.690687605351572})},
       false,
       {}},
      // An apex within the tolerance of another triangle's side, which the apex's sides cross
      // farther up, below the flat triangle that crosses them all.
      {"an apex within the tolerance of a side its sides cross farther on",
       {triangle({2.0005253814363342, 0.11667682302803201}, {2.0094296992056169, 10}, {2.0236156386221293, 10}),
        triangle({2.0044506699839619, 0.36782585986040311}, {2.012785536775632, 10}, {2.0294401678006899, 10}),
        triangle({2.0053389840189095, 0.49387959316214669}, {2.0110504978601234, 10}, {2.0238348134500317, 10}),
        triangle({0.57897071649981402, 6.7261301462695702}, {8.9325493823795892, 6.7925002663252814},
                 {8.9325493823795892, 6.6638750140678047})},
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.builds) {
      EXPECT_THROW(Build(c.inputs, 1e-3), KOVA::DynamicSnapError);
      continue;
    }
    Build(c.inputs, 1e-3);
    ExpectPiecesCoveredInOrder();
    EXPECT_GT(graph.FaceCount(), 0u);
    const std::vector<End> ring = NodeAt(c.crossing, 1e-5);
    ASSERT_EQ(ring.size(), 4u);
    ExpectClockwise(ring);
  }
}

// Rectangles on the grid, each its own area input, sharing and overlapping sides.
TEST_F(Planarize, GridRectanglesGiveGeosPolygonizedFaces) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> c(0, 6);
    const size_t n = 1 + seed % 6;
    std::vector<std::vector<WKSPoint>> rings;
    while (rings.size() < n) {
      int x0 = c(rng), x1 = c(rng), y0 = c(rng), y1 = c(rng);
      if (x0 == x1 || y0 == y1) continue;
      if (x0 > x1) std::swap(x0, x1);
      if (y0 > y1) std::swap(y0, y1);
      const double a = x0, b = x1, d = y0, e = y1;
      rings.push_back({{a, d}, {a, e}, {b, e}, {b, d}, {a, d}});
    }
    std::vector<Input> inputs;
    for (auto& r : rings) inputs.push_back(Polygon({r}));
    Build(inputs, 1e-6);
    Context h;
    std::vector<GEOSGeometry*> lines;
    for (auto& r : rings) lines.push_back(LineString(h, r));
    Geom all(h, MultiLineString(h, lines));
    Geom noded(h, GEOSNode_r(h, all));
    const GEOSGeometry* parts[1] = {noded.get()};
    Geom faces(h, GEOSPolygonize_r(h, parts, 1));
    EXPECT_EQ(graph.FaceCount(), size_t(GEOSGetNumGeometries_r(h, faces)));
  }
}

}  // namespace vxtest::graph::planarize_test
