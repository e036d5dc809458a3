// The polyline set operator: the points where two linear inputs cross or touch and the pieces
// they share, with attributes from the input asked for; and the walk through a planarized raw
// offset that steps around the loop a corner makes, for both values of the side flag.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SetOperatorsFixture.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/PolylineSetOperator.h"
#include "geometry/polycurves/Path.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"

namespace vxtest::graph::polyline_set_test {

using KOVA::GraphPoint;
using KOVA::PolylineSetOperator;

class PolylineSetTest : public SetOperatorTest {};

// ---- intersections ----

struct IntersectionCase {
  const char* name;
  std::vector<std::vector<Vertex>> a, b;
  std::vector<WKSPoint> points;               // in discovery order
  std::vector<std::vector<WKSPoint>> shared;  // the paths, each in either direction
};

bool SamePath(const std::vector<Vertex>& got, std::vector<WKSPoint> want) {
  const auto equal = [&]() {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i].x != want[i].X || got[i].y != want[i].Y) return false;
    return true;
  };
  if (equal()) return true;
  std::reverse(want.begin(), want.end());
  return equal();
}

TEST_F(PolylineSetTest, CrossingsBecomePointsAndOverlapsBecomePaths) {
  const IntersectionCase cases[] = {
      {"crossing once", {{{0, 0}, {10, 10}}}, {{{0, 10}, {10, 0}}}, {{5, 5}}, {}},
      {"touching at an end", {{{0, 0}, {10, 0}}}, {{{5, 0}, {5, 8}}}, {{5, 0}}, {}},
      // The overlap's ends carry a shared edge and give no point; the crossing gives one.
      {"overlapping and crossing",
       {{{0, 0}, {10, 0}, {10, 10}}},
       {{{3, 0}, {6, 0}, {12, 6}}},
       {{10, 4}},
       {{{3, 0}, {6, 0}}}},
      // Input 0 crossing itself alone gives nothing there.
      {"input 0 crossing itself", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, {{{20, 0}, {20, 10}}}, {}, {}},
      {"apart", {{{0, 0}, {10, 0}}}, {{{0, 5}, {10, 5}}}, {}, {}},
  };
  for (const IntersectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Shape a, b;
    for (const auto& p : c.a) a.Part(p, false);
    for (const auto& p : c.b) b.Part(p, false);
    Build({&a, &b}, false);
    PolylineSetOperator op(graph);
    op.SetInterpolate(true, 0);
    GraphOutput lines;
    std::vector<GraphPoint> points;
    op.ExtractIntersection(&lines, &points);
    ASSERT_EQ(points.size(), c.points.size());
    for (size_t i = 0; i < points.size(); ++i) {
      EXPECT_NEAR(points[i].point.X, c.points[i].X, 1e-12);
      EXPECT_NEAR(points[i].point.Y, c.points[i].Y, 1e-12);
      EXPECT_TRUE(std::isnan(points[i].attributes.z));
    }
    ASSERT_EQ(lines.PartCount(), c.shared.size());
    for (size_t i = 0; i < c.shared.size(); ++i) EXPECT_TRUE(SamePath(Vertices(lines.Part(i)), c.shared[i]));
  }
}

TEST_F(PolylineSetTest, ACrossingTakesZAndMFromTheInputAskedForOnlyWithAMask) {
  // Input 0 has Z = x and M = 2 y along its diagonal; input 1 is unaware.
  struct Case {
    const char* name;
    bool viaInput0;
    int32_t mask;
    bool carried;
  };
  const Case cases[] = {
      {"input 0 with a mask", true, c_ZM, true},
      {"input 0 without a mask", true, 0, false},
      {"input 1, which has none", false, c_ZM, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shape a(c_ZM), b;
    a.Part({{0, 0, 0, 0}, {10, 10, 10, 20}}, false);
    b.Part({{0, 4}, {10, 4}}, false);
    Build({&a, &b}, false);
    PolylineSetOperator op(graph);
    op.SetInterpolate(c.viaInput0, c.mask);
    std::vector<GraphPoint> points;
    op.ExtractIntersection(nullptr, &points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].point.X, 4, 1e-12);
    EXPECT_NEAR(points[0].point.Y, 4, 1e-12);
    if (c.carried) {
      EXPECT_NEAR(points[0].attributes.z, 4, 1e-12);
      EXPECT_NEAR(points[0].attributes.m, 8, 1e-12);
    } else {
      EXPECT_TRUE(std::isnan(points[0].attributes.z));
      EXPECT_TRUE(std::isnan(points[0].attributes.m));
    }
  }
}

TEST_F(PolylineSetTest, WithoutAnInterpolationLabelPointsCarryOnlyXY) {
  Shape a(c_ZM), b;
  a.Part({{0, 0, 0, 0}, {10, 10, 10, 20}}, false);
  b.Part({{0, 4}, {10, 4}}, false);
  Build({&a, &b}, false);
  PolylineSetOperator op(graph);
  op.SetInterpolate(c_ZM);
  EXPECT_EQ(op.InterpolationLabel(), 255);
  std::vector<GraphPoint> points;
  op.ExtractIntersection(nullptr, &points);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_TRUE(std::isnan(points[0].attributes.z));
}

// ---- offset parts ----

// A raw offset loaded as the offset clean-up loads it: one linear part, the side flag passed on.
class OffsetPartTest : public SetOperatorTest {
 protected:
  std::vector<Vertex> Walk(const std::vector<Vertex>& raw, bool side) {
    Shape s(c_ZM);
    s.Part(raw, false);
    graph.SetEmpty();
    graph.PreflightMemory(raw.size());
    graph.SetTolerance(1e-9);
    graph.SetEnvelope(s.Envelope());
    graph.Set1D();
    const size_t input = graph.AddInput(&s);
    const auto& view = s.View();
    graph.LoadSegments(view.parts[0], false, side, graph.GetLabel(input), input, false, c_ZM);
    graph.Planarize();
    PolylineSetOperator op(graph);
    op.SetInterpolate(c_ZM);
    GraphOutput out(c_ZM);
    out.BeginPart(false);
    op.ExtractOffsetPart(side, out);
    EXPECT_EQ(out.PartCount(), 1u);
    return Vertices(out.Part(0));
  }
};

std::vector<WKSPoint> XY(const std::vector<Vertex>& v) {
  std::vector<WKSPoint> p;
  for (const Vertex& x : v) p.push_back({x.x, x.y});
  return p;
}
void ExpectPath(const std::vector<Vertex>& got, const std::vector<WKSPoint>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].X, 1e-12) << "vertex " << i;
    EXPECT_NEAR(got[i].y, want[i].Y, 1e-12) << "vertex " << i;
  }
}

TEST_F(OffsetPartTest, TheLoopAtAnInnerCornerIsSteppedAroundOnTheSideTheFlagNames) {
  // The raw offsets of a corner at (10, 0), one unit off: on the left of a left turn (east, then
  // north) and on the right of a right turn (east, then south). Each joins its two offset lines
  // through the corner's inner side, crossing itself at (9, +-1).
  const std::vector<Vertex> left = {{0, 1}, {10, 1}, {9, 0}, {9, 10}};
  const std::vector<Vertex> right = {{0, -1}, {10, -1}, {9, 0}, {9, -10}};
  struct Case {
    const char* name;
    const std::vector<Vertex>* raw;
    bool side;  // true: the walk turns clockwise, the offset lies on the left
    std::vector<WKSPoint> want;
  };
  const Case cases[] = {
      {"left loop, left side", &left, true, {{0, 1}, {9, 1}, {9, 10}}},
      {"right loop, right side", &right, false, {{0, -1}, {9, -1}, {9, -10}}},
      // Turning the other way runs round the loop, against it, before going on.
      {"left loop, right side", &left, false, {{0, 1}, {9, 1}, {9, 0}, {10, 1}, {9, 1}, {9, 10}}},
      {"right loop, left side", &right, true, {{0, -1}, {9, -1}, {9, 0}, {10, -1}, {9, -1}, {9, -10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPath(Walk(*c.raw, c.side), c.want);
  }
}

TEST_F(OffsetPartTest, AnOffsetWithoutCrossingsComesOutWholeWithItsAttributes) {
  const std::vector<Vertex> raw = {{0, 1, 5, 0}, {10, 1, 5, 10}, {11, 0, 5, 11}, {11, -10, 5, 21}};
  for (bool side : {true, false}) {
    SCOPED_TRACE(side ? "clockwise" : "counter-clockwise");
    const std::vector<Vertex> got = Walk(raw, side);
    ExpectPath(got, XY(raw));
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].z, raw[i].z);
      EXPECT_EQ(got[i].m, raw[i].m);
    }
  }
}

TEST_F(OffsetPartTest, AGraphWithoutEdgesLeavesThePartEmpty) {
  graph.PreflightMemory(4);
  graph.SetTolerance(1e-9);
  PolylineSetOperator op(graph);
  GraphOutput out;
  out.BeginPart(false);
  EXPECT_NO_THROW(op.ExtractOffsetPart(true, out));
  EXPECT_EQ(out.Part(0).Count(), 0u);
}

TEST_F(OffsetPartTest, TheWalkIsAppendedToAPathInOneStep) {
  const std::vector<Vertex> left = {{0, 1}, {10, 1}, {9, 0}, {9, 10}};
  Shape s;
  s.Part(left, false);
  graph.PreflightMemory(left.size());
  graph.SetTolerance(1e-9);
  graph.SetEnvelope(s.Envelope());
  graph.Set1D();
  const size_t input = graph.AddInput(&s);
  graph.LoadSegments(s.View().parts[0], false, true, graph.GetLabel(input), input, false);
  graph.Planarize();
  KOVA::ComPtr<IPath> path;
  path.Attach(static_cast<IPath*>(new KOVA::Path(static_cast<IUnknown*>(nullptr))));
  PolylineSetOperator op(graph);
  op.SetInterpolate(0);
  op.ExtractOffsetPart(true, path.Get());
  KOVA::ComPtr<IPointCollection> points;
  ASSERT_EQ(points.QueryFrom(path.Get()), S_OK);
  LONG count = 0;
  points->get_PointCount(&count);
  ASSERT_EQ(count, 3);
  WKSPoint got[3];
  points->QueryWKSPoints(0, 3, got);
  const WKSPoint want[3] = {{0, 1}, {9, 1}, {9, 10}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(got[i].X, want[i].X, 1e-12);
    EXPECT_NEAR(got[i].Y, want[i].Y, 1e-12);
  }
  // A second walk on the same graph emits nothing new and leaves the path as it is.
  op.ExtractOffsetPart(true, path.Get());
  points->get_PointCount(&count);
  EXPECT_EQ(count, 3);
}

}  // namespace vxtest::graph::polyline_set_test
