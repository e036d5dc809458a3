// The simple polyline operator end to end: linework loaded with its vertex attributes,
// planarized, and emitted as simple chains: paths that end at crossings and branch nodes, rings
// without a branch node, breaks where attributes jump, Z and M carried through crossings and
// overlaps, and the result written into a polyline once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/graph/GraphErrors.h"
#include "geometry/graph/SegmentGraph.h"
#include "geometry/graph/SimplePolylineOperator.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/core/PolyView.h"
#include "GraphTolerances.h"
#include "PartArrays.h"
#include "support/PolyShapeBytes.h"
#include "vexa/polycurve.h"

namespace vxtest::graph::simple_polyline_test {

using KOVA::GraphOutput;
using KOVA::SegmentGraph;
using KOVA::SimplePolylineOperator;
using KOVA::PolyCore::PartView;
using KOVA::PolyCore::PolyView;
using InputKind = SegmentGraph::InputKind;

constexpr uint8_t c_ZM = KOVA::PolyCore::c_AwareZ | KOVA::PolyCore::c_AwareM;
constexpr uint8_t c_ZMID = c_ZM | KOVA::PolyCore::c_AwareID;

// One part's vertices with a Z, an M and an ID each (as a shape buffer holds them).
struct Vertex {
  double x, y, z = NAN, m = NAN;
  int32_t id = 0;
};

// A polyline of such parts, held as the view loading reads.
class Linework {
 public:
  Linework(std::vector<std::vector<Vertex>> parts, uint8_t awareness) : m_parts(std::move(parts)) {
    for (const auto& part : m_parts) {
      Arrays a;
      for (const Vertex& v : part) {
        a.xy.push_back({v.x, v.y});
        a.z.push_back(v.z);
        a.m.push_back(v.m);
        a.id.push_back(v.id);
      }
      m_arrays.push_back(std::move(a));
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
  const std::vector<std::vector<Vertex>>& Parts() const { return m_parts; }

 private:
  using Arrays = PartArrays;
  std::vector<std::vector<Vertex>> m_parts;
  std::vector<Arrays> m_arrays;
  std::vector<PartView> m_views;
  PolyView m_view;
};

// A path as it came out: its vertices with the attributes its segments hold at each end.
struct OutVertex {
  WKSPoint at;
  KOVA::PolyCore::EndAttributes before, after;  // the ends of the segments into and out of it
};
using OutPath = std::vector<OutVertex>;

std::vector<OutPath> Paths(const GraphOutput& out) {
  std::vector<OutPath> paths;
  for (size_t p = 0; p < out.PartCount(); ++p) {
    const KOVA::PolyCore::PartStore& part = out.Part(p);
    const auto attrs = [&](size_t i, int end) {
      const size_t k = 2 * i + static_cast<size_t>(end);
      return KOVA::PolyCore::EndAttributes{part.Zs() ? part.Zs()[k] : NAN, part.Ms() ? part.Ms()[k] : NAN,
                                           part.Ids() ? part.Ids()[k] : 0};
    };
    OutPath path;
    const KOVA::PolyCore::EndAttributes none{NAN, NAN, 0};
    for (size_t i = 0; i < part.Count(); ++i) {
      const KOVA::Ends& e = part.Records()[i];
      if (i == 0) {
        path.push_back({e.from, none, attrs(i, 0)});
      } else {
        EXPECT_TRUE(e.from.X == path.back().at.X && e.from.Y == path.back().at.Y) << "path " << p;
        path.back().after = attrs(i, 0);
      }
      path.push_back({e.to, attrs(i, 1), none});
    }
    paths.push_back(std::move(path));
  }
  return paths;
}

bool At(const OutVertex& v, double x, double y) { return v.at.X == x && v.at.Y == y; }

class SimplePolylineTest : public ::testing::Test {
 protected:
  // Each input loaded as a polyline in order, then planarized.
  void Build(const std::vector<const Linework*>& inputs) {
    size_t n = 0;
    WKSEnvelope box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const Linework* in : inputs)
      for (const auto& part : in->Parts())
        for (const Vertex& v : part) {
          ++n;
          box = {std::min(box.XMin, v.x), std::min(box.YMin, v.y), std::max(box.XMax, v.x), std::max(box.YMax, v.y)};
        }
    graph.PreflightMemory(n);
    graph.SetTolerance(1e-9);
    graph.SetEnvelope(box);
    owners.assign(inputs.size(), 0);
    for (size_t i = 0; i < inputs.size(); ++i) graph.Load(inputs[i]->View(), InputKind::Polyline, false, &owners[i]);
    graph.Planarize();
  }

  std::vector<OutPath> Extract(bool buildRoots, int32_t mask = -1) {
    SimplePolylineOperator op(graph);
    op.SetBuildRoots(buildRoots);
    if (mask >= 0) op.SetAttributeMask(mask);
    GraphOutput out(c_ZMID);
    op.Extract(out);
    return Paths(out);
  }

  SegmentGraph graph;
  std::vector<int> owners;

 private:
  ScopedGraphTolerances m_tolerances{1e-3};
};

// ---- chains ----

TEST_F(SimplePolylineTest, APartThatCrossesItselfEndsItsPathsAtTheCrossingWithItsOwnStartFirst) {
  // Up the diagonal, down the right side, back up the other diagonal: it crosses at (5, 5).
  const Linework z({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, 0);
  for (bool roots : {true, false}) {
    SCOPED_TRACE(roots ? "by roots" : "unclaimed only");
    Build({&z});
    const size_t edges = graph.EdgeCount();
    ASSERT_EQ(edges, 5u);
    const std::vector<OutPath> paths = Extract(roots);
    // The free ends, the loop through the right side, and nothing running through the crossing.
    ASSERT_EQ(paths.size(), 3u);
    size_t segments = 0;
    for (const OutPath& path : paths) {
      segments += path.size() - 1;
      for (size_t i = 1; i + 1 < path.size(); ++i) EXPECT_FALSE(At(path[i], 5, 5)) << "a path runs through the crossing";
      EXPECT_TRUE(At(path.front(), 5, 5) || At(path.back(), 5, 5));
    }
    EXPECT_EQ(segments, edges);
    if (roots) {
      EXPECT_TRUE(At(paths[0].front(), 0, 0));
      EXPECT_TRUE(At(paths[0].back(), 5, 5));
    }
    graph.SetEmpty();
  }
}

TEST_F(SimplePolylineTest, AClosedLoopWithoutABranchNodeIsOnePathFromItsFirstEdge) {
  const Linework square({{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}}, 0);
  Build({&square});
  ASSERT_EQ(graph.EdgeCount(), 4u);
  const KOVA::SegmentEdge* first = graph.Edge(0);
  const WKSPoint start = first->fromPoint, next = first->toPoint;
  const std::vector<OutPath> paths = Extract(true);
  ASSERT_EQ(paths.size(), 1u);
  ASSERT_EQ(paths[0].size(), 5u);
  EXPECT_TRUE(At(paths[0][0], start.X, start.Y));
  EXPECT_TRUE(At(paths[0][1], next.X, next.Y));
  EXPECT_TRUE(At(paths[0][4], start.X, start.Y));
}

TEST_F(SimplePolylineTest, AnEmptyGraphGivesNoPath) {
  graph.PreflightMemory(4);
  graph.SetTolerance(1e-9);
  for (bool roots : {true, false}) EXPECT_TRUE(Extract(roots).empty());
}

// ---- attributes ----

TEST_F(SimplePolylineTest, ChainsBreakWhereTheMsOfTwoCollinearSegmentsDifferUnderAMask) {
  struct Case {
    const char* name;
    double secondM;  // at the shared vertex (1, 0); the first part ends there with M 1
    int32_t mask;    // -1: the one the input has
    size_t paths;
  };
  const Case cases[] = {
      {"Ms differ", 5, -1, 2},
      {"Ms equal within the M tolerance", 1.0005, -1, 1},
      {"Ms differ, no mask", 5, 0, 1},
      {"only Z in the mask", 5, KOVA::PolyCore::c_AwareZ, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Linework parts({{{0, 0, 0, 0}, {1, 0, 0, 1}}, {{1, 0, 0, c.secondM}, {2, 0, 0, 9}}}, c_ZM);
    Build({&parts});
    const std::vector<OutPath> paths = Extract(true, c.mask);
    ASSERT_EQ(paths.size(), c.paths);
    if (c.paths == 2) {
      // Each part keeps its own M at the vertex they share.
      EXPECT_TRUE(At(paths[0].front(), 0, 0));
      EXPECT_EQ(paths[0].back().before.m, 1);
      EXPECT_TRUE(At(paths[1].front(), 1, 0));
      EXPECT_EQ(paths[1].front().after.m, 5);
    } else {
      ASSERT_EQ(paths[0].size(), 3u);
      EXPECT_TRUE(At(paths[0].front(), 0, 0));
      EXPECT_TRUE(At(paths[0].back(), 2, 0));
    }
    graph.SetEmpty();
  }
}

TEST_F(SimplePolylineTest, ZAndMAreInterpolatedAtACrossingAndIDsKeptOnlyAtTheEnds) {
  // Two lines crossing at (5, 5), halfway along each.
  const Linework a({{{0, 0, 0, 0, 7}, {10, 10, 10, 100, 8}}}, c_ZMID);
  const Linework b({{{0, 10, 3, 40, 9}, {10, 0, 3, 60, 9}}}, c_ZMID);
  Build({&a, &b});
  const std::vector<OutPath> paths = Extract(true);
  ASSERT_EQ(paths.size(), 4u);
  for (const OutPath& path : paths) {
    ASSERT_EQ(path.size(), 2u);
    const OutVertex& node = At(path.front(), 5, 5) ? path.front() : path.back();
    const OutVertex& end = At(path.front(), 5, 5) ? path.back() : path.front();
    ASSERT_TRUE(At(node, 5, 5));
    const KOVA::PolyCore::EndAttributes& n = &node == &path.front() ? node.after : node.before;
    const KOVA::PolyCore::EndAttributes& e = &end == &path.front() ? end.after : end.before;
    SCOPED_TRACE(::testing::Message() << "from " << end.at.X << " " << end.at.Y);
    if (end.at.X == end.at.Y) {  // on a
      EXPECT_DOUBLE_EQ(n.z, 5);
      EXPECT_DOUBLE_EQ(n.m, 50);
      EXPECT_EQ(n.id, 0);  // a's ends have different IDs
      EXPECT_EQ(e.id, end.at.X == 0 ? 7 : 8);
      EXPECT_EQ(e.z, end.at.X);
    } else {
      EXPECT_DOUBLE_EQ(n.z, 3);
      EXPECT_DOUBLE_EQ(n.m, 50);
      EXPECT_EQ(n.id, 9);  // b's ends share theirs
      EXPECT_EQ(e.m, end.at.X == 0 ? 40 : 60);
    }
  }
}

TEST_F(SimplePolylineTest, TheStretchesOfAnOverlapTakeTheirSourcesZInterpolated) {
  // b runs along a from x = 5 on and beyond its end.
  const Linework a({{{0, 0, 0}, {10, 0, 10}}}, c_ZM);
  const Linework b({{{5, 0, 100}, {15, 0, 200}}}, c_ZM);
  Build({&a, &b});
  const std::vector<OutPath> paths = Extract(true);
  size_t segments = 0;
  for (const OutPath& path : paths) {
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      ++segments;
      const double x0 = path[i].at.X, x1 = path[i + 1].at.X;
      const double z0 = path[i].after.z, z1 = path[i + 1].before.z;
      const double lo = std::min(x0, x1), hi = std::max(x0, x1);
      SCOPED_TRACE(::testing::Message() << "stretch " << lo << " .. " << hi);
      if (hi <= 5) {
        EXPECT_DOUBLE_EQ(z0, x0);
        EXPECT_DOUBLE_EQ(z1, x1);
      } else if (lo >= 10) {
        EXPECT_DOUBLE_EQ(z0, 100 + 10 * (x0 - 5));
        EXPECT_DOUBLE_EQ(z1, 100 + 10 * (x1 - 5));
      } else {
        // The common stretch takes one source's values, interpolated along it.
        const bool fromA = std::fabs(z0 - x0) < 1e-9;
        EXPECT_DOUBLE_EQ(z0, fromA ? x0 : 100 + 10 * (x0 - 5));
        EXPECT_DOUBLE_EQ(z1, fromA ? x1 : 100 + 10 * (x1 - 5));
      }
    }
  }
  EXPECT_EQ(segments, 3u);
}

// ---- the polyline ----

KOVA::ComPtr<IGeometry> PolylineOf(const vxtest::Form& form) {
  KOVA::ComPtr<IGeometry> g;
  g.Attach(static_cast<IGeometry*>(static_cast<IGeometry5*>(new KOVA::Polyline(static_cast<IUnknown*>(nullptr)))));
  std::vector<unsigned char> bytes = vxtest::Build(form);
  LONG size = static_cast<LONG>(bytes.size());
  KOVA::ComPtr<IKOVAShape2> shape;
  EXPECT_EQ(shape.QueryFrom(g.Get()), S_OK);
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  return g;
}

TEST_F(SimplePolylineTest, ExtractReplacesThePolylinesContentWithItsChainsAndAttributes) {
  // Leftwards, so loading turns its one segment and marks the input; Z and M on both vertices.
  vxtest::Form f;
  f.type = 50 | vxtest::kCurves | vxtest::kZ | vxtest::kM;
  f.curves = f.z = f.m = true;
  f.parts = {0};
  f.xy = {4, 0, 0, 0};
  f.zs = {1, 2};
  f.ms = {10, 20};
  f.box[2] = 4;
  f.zRange[0] = 1, f.zRange[1] = 2, f.mRange[0] = 10, f.mRange[1] = 20;
  KOVA::ComPtr<IGeometry> input = PolylineOf(f);
  graph.PreflightMemory(4);
  graph.SetTolerance(1e-9);
  graph.SetEnvelope({0, 0, 4, 0});
  graph.Load(input.Get(), false);
  ASSERT_EQ(graph.Input(0).markers.size(), 1u);
  graph.Planarize();
  SimplePolylineOperator op(graph);
  EXPECT_EQ(op.AttributeMask(), c_ZM);
  EXPECT_TRUE(op.AttributeFlag());
  KOVA::ComPtr<IPolyline> same;
  ASSERT_EQ(same.QueryFrom(input.Get()), S_OK);
  // Written into the input itself: the graph holds its own copies of what it read.
  op.Extract(same.Get());
  EXPECT_EQ(graph.ApplyReorientationMarkers(input.Get()), 0u);
  KOVA::PolyBase* poly = KOVA::PolyBase::OwnOf(input.Get());
  ASSERT_NE(poly, nullptr);
  KOVA::EditPolyBase* edit = poly->Representation()->AsEdit();
  ASSERT_NE(edit, nullptr);
  ASSERT_EQ(edit->PartCount(), 1);
  const KOVA::PolyCore::PartStore& store = edit->PartImpl(0)->Store();
  ASSERT_EQ(store.Count(), 1u);
  ASSERT_NE(store.Zs(), nullptr);
  ASSERT_NE(store.Ms(), nullptr);
  // The root's own start first: the path runs as the input did.
  EXPECT_EQ(store.Records()[0].from.X, 4);
  EXPECT_EQ(store.Zs()[0], 1);
  EXPECT_EQ(store.Zs()[1], 2);
  EXPECT_EQ(store.Ms()[0], 10);
  EXPECT_EQ(store.Ms()[1], 20);
  EXPECT_THROW(op.Extract(nullptr), KOVA::GraphResultError);
}

TEST_F(SimplePolylineTest, AnEmptyGraphEmptiesThePolyline) {
  vxtest::Form f;
  f.parts = {0};
  f.xy = {0, 0, 4, 4};
  f.box[2] = f.box[3] = 4;
  KOVA::ComPtr<IGeometry> target = PolylineOf(f);
  graph.PreflightMemory(4);
  graph.SetTolerance(1e-9);
  SimplePolylineOperator op(graph);
  EXPECT_EQ(op.AttributeMask(), 0);
  KOVA::ComPtr<IPolyline> polyline;
  ASSERT_EQ(polyline.QueryFrom(target.Get()), S_OK);
  op.Extract(polyline.Get());
  VARIANT_BOOL empty = VARIANT_FALSE;
  target->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
}

}  // namespace vxtest::graph::simple_polyline_test
