// The reshape operators on small planarized graphs: a polyline's new middle along a path, the
// parts the path touches or leaves alone, a ring's longest portion kept and the path in place of
// the others, and a ring divided into the faces left and right of a path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/graph/GraphOutput.h"
#include "geometry/graph/PolylineReshapeOperator.h"
#include "geometry/graph/RingReshapeExOperator.h"
#include "geometry/graph/RingReshapeOperator.h"
#include "geometry/graph/SegmentGraph.h"
#include "geometry/polycurves/core/Measures.h"
#include "geometry/polycurves/core/PolyView.h"
#include "PartArrays.h"
#include "vexa/results.h"

namespace vxtest::graph::reshape_operators_test {

using KOVA::GraphOutput;
using KOVA::SegmentGraph;
using KOVA::PolyCore::PartView;
using KOVA::PolyCore::PolyView;
using InputKind = SegmentGraph::InputKind;

constexpr uint8_t c_Z = KOVA::PolyCore::c_AwareZ;

struct Vertex {
  double x, y, z = NAN;
};
using Part = std::vector<Vertex>;

// Parts held as the view loading reads (a ring's last vertex repeats its first).
class Input {
 public:
  Input(std::vector<Part> parts, uint8_t awareness) {
    for (const Part& part : parts) {
      Arrays& a = m_arrays.emplace_back();
      for (const Vertex& v : part) {
        a.xy.push_back({v.x, v.y});
        a.z.push_back(v.z);
        a.m.push_back(NAN);
        a.id.push_back(0);
      }
    }
    for (const Arrays& a : m_arrays) {
      PartView v = a.View();
      m_views.push_back(v);
    }
    m_view.parts = m_views.data();
    m_view.partCount = static_cast<int32_t>(m_views.size());
    m_view.awareness = awareness;
  }
  const PolyView& View() const { return m_view; }

 private:
  using Arrays = PartArrays;
  std::vector<Arrays> m_arrays;
  std::vector<PartView> m_views;
  PolyView m_view;
};

// An output part's vertices and the Z each segment gives its ends.
struct OutPart {
  std::vector<WKSPoint> points;
  std::vector<double> zFrom, zTo;
};

std::vector<OutPart> Parts(const GraphOutput& out) {
  std::vector<OutPart> parts;
  for (size_t p = 0; p < out.PartCount(); ++p) {
    const KOVA::PolyCore::PartStore& store = out.Part(p);
    OutPart part;
    for (size_t i = 0; i < store.Count(); ++i) {
      const KOVA::Ends& e = store.Records()[i];
      if (i == 0) part.points.push_back(e.from);
      EXPECT_TRUE(e.from.X == part.points.back().X && e.from.Y == part.points.back().Y) << "part " << p;
      part.points.push_back(e.to);
      part.zFrom.push_back(store.Zs() ? store.Zs()[2 * i] : NAN);
      part.zTo.push_back(store.Zs() ? store.Zs()[2 * i + 1] : NAN);
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

std::vector<WKSPoint> Points(std::vector<Vertex> v) {
  std::vector<WKSPoint> out;
  for (const Vertex& p : v) out.push_back({p.x, p.y});
  return out;
}

void ExpectPoints(const std::vector<WKSPoint>& got, const std::vector<WKSPoint>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_DOUBLE_EQ(got[i].X, want[i].X) << "vertex " << i;
    EXPECT_DOUBLE_EQ(got[i].Y, want[i].Y) << "vertex " << i;
  }
}

double Area(const GraphOutput& out) {
  double sum = 0;
  KOVA::PolyCore::Workspace ws;
  for (size_t p = 0; p < out.PartCount(); ++p) sum += KOVA::PolyCore::RingArea(out.Part(p), ws);
  return sum;
}

class ReshapeOperatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    m_saved = {g->xyTolerance, g->zTolerance, g->attributeToleranceMask, g->xyToleranceSet};
    g->xyTolerance = 1e-9;
    g->xyToleranceSet = true;
    g->zTolerance = 1e-3;
    g->attributeToleranceMask = c_Z;
  }
  void TearDown() override {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    g->xyTolerance = m_saved.xy;
    g->zTolerance = m_saved.z;
    g->attributeToleranceMask = m_saved.mask;
    g->xyToleranceSet = m_saved.set;
  }

  // The target (input 0) and the path (input 1), planarized.
  void Build(const Input& target, InputKind kind, const Input& path) {
    const bool area = kind == InputKind::Ring;
    graph.SetEmpty();
    graph.PreflightMemory(64);
    graph.SetTolerance(1e-9);
    graph.SetEnvelope({-100, -100, 100, 100});
    graph.Load(target.View(), kind, area, &m_owners[0]);
    graph.Load(path.View(), InputKind::Path, false, &m_owners[1]);
    graph.Planarize();
  }

  SegmentGraph graph;

 private:
  int m_owners[2] = {};
  struct {
    double xy, z;
    ULONG mask;
    bool set;
  } m_saved{};
};

// ---- polyline ----

TEST_F(ReshapeOperatorTest, APathCrossingAPolylineTwiceReplacesTheStretchBetweenTheCrossings) {
  // Along y = 0; the path comes down through (2, 0), runs below and goes up through (8, 0).
  const Input line({{{0, 0}, {10, 0}}}, 0);
  const Input path({{{2, 2}, {2, -3}, {8, -3}, {8, 2}}}, 0);
  Build(line, InputKind::Polyline, path);
  KOVA::PolylineReshapeOperator reshape(graph);
  GraphOutput out;
  ASSERT_TRUE(reshape.Extract(out, true));
  const std::vector<OutPart> parts = Parts(out);
  ASSERT_EQ(parts.size(), 1u);
  ExpectPoints(parts[0].points, Points({{0, 0}, {2, 0}, {2, -3}, {8, -3}, {8, 0}, {10, 0}}));
  int32_t first = -1, last = -1;
  reshape.GetReshapeLimits(first, last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 4);
}

TEST_F(ReshapeOperatorTest, APathEndingAlongThePolylineCountsForTheLimitsUpToItsLastOwnSegment) {
  // Off the polyline at (1, 0), over and down to (5, 0), then along it to (8, 0).
  const Input line({{{0, 0}, {10, 0}}}, 0);
  const Input path({{{1, 0}, {1, 3}, {5, 3}, {5, 0}, {8, 0}}}, 0);
  Build(line, InputKind::Polyline, path);
  KOVA::PolylineReshapeOperator reshape(graph);
  GraphOutput out;
  ASSERT_TRUE(reshape.Extract(out, true));
  const std::vector<OutPart> parts = Parts(out);
  ASSERT_EQ(parts.size(), 1u);
  ExpectPoints(parts[0].points, Points({{0, 0}, {1, 0}, {1, 3}, {5, 3}, {5, 0}, {8, 0}, {10, 0}}));
  int32_t first = -1, last = -1;
  reshape.GetReshapeLimits(first, last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 4);
}

TEST_F(ReshapeOperatorTest, APathThatMissesThePolylineLeavesNothingToWrite) {
  const Input line({{{0, 0}, {10, 0}}}, 0);
  const Input path({{{2, 2}, {8, 2}}}, 0);
  Build(line, InputKind::Polyline, path);
  KOVA::PolylineReshapeOperator reshape(graph);
  GraphOutput out;
  EXPECT_FALSE(reshape.Extract(out, true));
  EXPECT_EQ(out.PartCount(), 0u);
}

TEST_F(ReshapeOperatorTest, APathFromTheFirstVertexKeepsThePolylinesValuesThere) {
  // The path starts at the polyline's first vertex and comes back to it at (6, 0).
  const Input line({{{0, 0, 5}, {10, 0, 15}}}, c_Z);
  const Input path({{{0, 0, 100}, {3, 4, 100}, {6, 0, 100}, {6, -2, 100}}}, c_Z);
  Build(line, InputKind::Polyline, path);
  KOVA::PolylineReshapeOperator reshape(graph);
  GraphOutput out(c_Z);
  ASSERT_TRUE(reshape.Extract(out, true));
  const std::vector<OutPart> parts = Parts(out);
  ASSERT_EQ(parts.size(), 1u);
  ExpectPoints(parts[0].points, Points({{0, 0}, {3, 4}, {6, 0}, {10, 0}}));
  EXPECT_DOUBLE_EQ(parts[0].zFrom.front(), 5);  // the polyline's start, not the path's
  EXPECT_DOUBLE_EQ(parts[0].zFrom.back(), 11);  // the polyline's Z where the path left it
  KOVA::PointAttributes a{}, b{};
  reshape.GetReshapeAtts(&a, &b);
  EXPECT_DOUBLE_EQ(a.z, 100);
  EXPECT_DOUBLE_EQ(b.z, 100);
}

TEST_F(ReshapeOperatorTest, APathToTheLastVertexEndsThePartWithThePolylinesValuesThere) {
  // From (5, 0) round to the polyline's last vertex, (10, 0).
  const Input line({{{0, 0, 5}, {10, 0, 15}}}, c_Z);
  const Input path({{{5, 0, 100}, {5, 5, 100}, {10, 5, 100}, {10, 0, 100}}}, c_Z);
  Build(line, InputKind::Polyline, path);
  KOVA::PolylineReshapeOperator reshape(graph);
  GraphOutput out(c_Z);
  ASSERT_TRUE(reshape.Extract(out, true));
  const std::vector<OutPart> parts = Parts(out);
  ASSERT_EQ(parts.size(), 1u);
  ExpectPoints(parts[0].points, Points({{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 0}}));
  EXPECT_DOUBLE_EQ(parts[0].zTo.back(), 15);
  EXPECT_DOUBLE_EQ(parts[0].zFrom[1], 100);
}

TEST_F(ReshapeOperatorTest, OtherPartsStayWhenUntouchedAndGoWhenTouched) {
  // Part 0 is crossed twice; the path then runs on to part 2 and crosses it at (20, 2), its tail
  // beyond leading nowhere. Part 1 lies apart; part 3 continues it end to end.
  const Input lines({{{0, 0}, {10, 0}}, {{0, 20}, {10, 20}}, {{20, -10}, {20, 10}}, {{10, 20}, {10, 30}}}, 0);
  const Input path({{{2, 2}, {2, -3}, {8, -3}, {8, 2}, {30, 2}}}, 0);
  Build(lines, InputKind::Polyline, path);
  KOVA::PolylineReshapeOperator reshape(graph);
  GraphOutput out;
  ASSERT_TRUE(reshape.Extract(out, true));
  const std::vector<OutPart> parts = Parts(out);
  ASSERT_EQ(parts.size(), 3u);
  // Part 0's beginning, the path to its last junction, part 2's continuation; the rest of parts
  // 0 and 2 goes.
  ExpectPoints(parts[0].points, Points({{0, 0}, {2, 0}, {2, -3}, {8, -3}, {8, 0}, {8, 2}, {20, 2}, {20, 10}}));
  // Two untouched parts that meet end to end stay two parts, each once.
  ExpectPoints(parts[1].points, Points({{0, 20}, {10, 20}}));
  ExpectPoints(parts[2].points, Points({{10, 20}, {10, 30}}));
}

TEST_F(ReshapeOperatorTest, APathRunningFromOnePartToAnotherJoinsThem) {
  const Input lines({{{0, 0}, {10, 0}}, {{0, 10}, {10, 10}}}, 0);
  const Input path({{{4, -2}, {4, 12}}}, 0);
  Build(lines, InputKind::Polyline, path);
  KOVA::PolylineReshapeOperator reshape(graph);
  GraphOutput out;
  ASSERT_TRUE(reshape.Extract(out, true));
  const std::vector<OutPart> parts = Parts(out);
  ASSERT_EQ(parts.size(), 1u);
  ExpectPoints(parts[0].points, Points({{0, 0}, {4, 0}, {4, 10}, {10, 10}}));
}

// ---- ring ----

// A square ring, clockwise, from (0, 0) up the left side; Z 1 to 4 at its corners.
const Input& Square() {
  static const Input square({{{0, 0, 1}, {0, 10, 2}, {10, 10, 3}, {10, 0, 4}, {0, 0, 1}}}, c_Z);
  return square;
}

TEST_F(ReshapeOperatorTest, ARingKeepsItsLongestPortionAndThePathReplacesTheOther) {
  // The path cuts the lower right corner off: the portion round the other three corners stays.
  const Input path({{{6, -2, 50}, {6, 4, 50}, {12, 4, 50}}}, c_Z);
  Build(Square(), InputKind::Ring, path);
  KOVA::RingReshapeOperator reshape(graph);
  GraphOutput out(c_Z);
  ASSERT_TRUE(reshape.Extract(out));
  const std::vector<OutPart> parts = Parts(out);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_DOUBLE_EQ(std::fabs(Area(out)), 100 - 16);
  // Every corner but (10, 0) is still there, and the path's two inner vertices.
  for (WKSPoint p : Points({{0, 0}, {0, 10}, {10, 10}, {6, 4}, {10, 4}, {6, 0}}))
    EXPECT_NE(std::find_if(parts[0].points.begin(), parts[0].points.end(),
                           [&](const WKSPoint& q) { return q.X == p.X && q.Y == p.Y; }),
              parts[0].points.end())
        << p.X << ", " << p.Y;
  // The junctions carry the ring's Z there, not the path's.
  int32_t first = -1, last = -1;
  reshape.GetReshapeLimits(first, last);
  KOVA::PointAttributes a{}, b{};
  reshape.GetReshapeAtts(&a, &b);
  const WKSPoint j0 = parts[0].points[static_cast<size_t>(first)];
  const WKSPoint j1 = parts[0].points[static_cast<size_t>(last)];
  const auto ringZ = [](const WKSPoint& p) { return p.X == 10 ? 3 + (10 - p.Y) / 10 : 4 - 3 * (10 - p.X) / 10; };
  EXPECT_NEAR(a.z, ringZ(j0), 1e-12);
  EXPECT_NEAR(b.z, ringZ(j1), 1e-12);
  EXPECT_NE(j0.X == j1.X && j0.Y == j1.Y, true);
}

TEST_F(ReshapeOperatorTest, APathTouchingARingAtOnePointLeavesItAlone) {
  const Input path({{{-5, 5}, {0, 5}, {-5, 8}}}, 0);
  Build(Square(), InputKind::Ring, path);
  KOVA::RingReshapeOperator reshape(graph);
  GraphOutput out(c_Z);
  EXPECT_FALSE(reshape.Extract(out));
  EXPECT_EQ(out.PartCount(), 0u);
}

// ---- ring division ----

TEST_F(ReshapeOperatorTest, APathAcrossARingDividesItIntoTheFacesOnItsTwoSides) {
  struct Case {
    const char* name;
    std::vector<Vertex> path;
    double leftArea, rightArea;
  };
  // Upwards along x = 4: the left face is the part west of the path. Downwards: the other way.
  const std::vector<Case> cases = {
      {"up", {{4, -5}, {4, 15}}, 40, 60},
      {"down", {{4, 15}, {4, -5}}, 60, 40},
      {"bent", {{4, -5}, {4, 5}, {12, 5}}, 40 + 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(Square(), InputKind::Ring, Input({c.path}, 0));
    KOVA::RingReshapeExOperator divide(graph);
    GraphOutput left(c_Z), right(c_Z);
    ASSERT_EQ(divide.Extract(left, right), S_OK);
    EXPECT_EQ(left.PartCount(), 1u);
    EXPECT_EQ(right.PartCount(), 1u);
    // Rings of polygons: clockwise, positive.
    EXPECT_NEAR(Area(left), c.leftArea, 1e-9);
    EXPECT_NEAR(Area(right), c.rightArea, 1e-9);
  }
}

TEST_F(ReshapeOperatorTest, APathThatMissesTheRingDividesNothing) {
  Build(Square(), InputKind::Ring, Input({{{20, 0}, {20, 10}}}, 0));
  KOVA::RingReshapeExOperator divide(graph);
  GraphOutput left, right;
  EXPECT_EQ(divide.Extract(left, right), S_OK);
  EXPECT_EQ(left.PartCount(), 0u);
  EXPECT_EQ(right.PartCount(), 0u);
}

}  // namespace vxtest::graph::reshape_operators_test
