// The segment graph's COM face over its plain graph: what its roots hold after a load, and the
// free-end query over roots that found no edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/collections/GeometryBag.h"
#include "geometry/core/Point.h"
#include "geometry/graph/SegmentGraphCom.h"
#include "geometry/polycurves/Polyline.h"
#include "support/PolyShapeBytes.h"
#include "vexa/enumerators.h"

namespace vxtest::graph {
namespace {

using KOVA::ComPtr;

ComPtr<IGeometry> PolylineOf(const vxtest::Form& form) {
  ComPtr<IGeometry> g;
  g.Attach(static_cast<IGeometry*>(static_cast<IGeometry5*>(new KOVA::Polyline(static_cast<IUnknown*>(nullptr)))));
  std::vector<unsigned char> bytes = vxtest::Build(form);
  LONG size = static_cast<LONG>(bytes.size());
  ComPtr<IKOVAShape2> shape;
  EXPECT_EQ(shape.QueryFrom(g.Get()), S_OK);
  EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  return g;
}

// A half circle from (0, -1) to (0, 1) through its rightmost point (1, 0): loading cuts it
// there, where it turns back in x, and the merge joins the two pieces again.
vxtest::Form HalfCircle() {
  vxtest::Form f;
  f.type = 50 | vxtest::kCurves;
  f.curves = true;
  f.parts = {0};
  f.xy = {0, -1, 0, 1};
  f.box[0] = -1, f.box[1] = -1, f.box[2] = 1, f.box[3] = 1;
  vxtest::AddArc(f, 0, 0, 0, 0);
  return f;
}

struct Loaded {
  ComPtr<ISegmentGraph> face;
  KOVA::SegmentGraphCom* graph = nullptr;
};

Loaded LoadOne(IGeometry* g) {
  Loaded r;
  r.graph = new KOVA::SegmentGraphCom(nullptr);
  r.face.Attach(static_cast<ISegmentGraph*>(r.graph));
  auto* bag = new KOVA::GeometryBag(static_cast<IUnknown*>(nullptr));
  ComPtr<IGeometryCollection> members;
  members.Attach(static_cast<IGeometryCollection*>(bag));
  EXPECT_EQ(members->AddGeometry(g, nullptr, nullptr), S_OK);
  ComPtr<IEnumGeometry> e;
  EXPECT_EQ(e.QueryFrom(members.Get()), S_OK);
  EXPECT_EQ(r.face->Load(e.Get(), VARIANT_FALSE, VARIANT_TRUE), S_OK);
  return r;
}

ComPtr<IPoint> PointAt(double x, double y) {
  ComPtr<IPoint> p;
  p.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
  p->PutCoords(x, y);
  return p;
}

TEST(SegmentGraphCom, RootsResolveToTheMergedEdges) {
  ComPtr<IGeometry> g = PolylineOf(HalfCircle());
  Loaded l = LoadOne(g.Get());
  KOVA::SegmentGraph& graph = l.graph->Graph();
  ASSERT_TRUE(graph.SplitPieces());
  ASSERT_EQ(graph.EdgeCount(), 1u);  // the two pieces joined again
  ASSERT_EQ(graph.Roots().size(), 1u);
  const KOVA::GraphRoot& root = graph.Roots().front();
  ASSERT_NE(root.edge, nullptr);
  EXPECT_EQ(root.edge, graph.Edge(0));

  ComPtr<ISegmentGraphImpl> impl;
  ASSERT_EQ(impl.QueryFrom(l.face.Get()), S_OK);
  ComPtr<IPoint> closest;
  ASSERT_EQ(impl->get_ClosestEndPoint(PointAt(0, -2).Get(), closest.Address()), S_OK);
  double x = 0, y = 0;
  closest->QueryCoords(&x, &y);
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_DOUBLE_EQ(y, -1);
}

TEST(SegmentGraphCom, ClosestEndPointPassesOverRootsWithoutAnEdge) {
  vxtest::Form line;
  line.type = 3;
  line.parts = {0};
  line.xy = {0, 0, 4, 0};
  line.box[2] = 4;
  ComPtr<IGeometry> g = PolylineOf(line);
  Loaded l = LoadOne(g.Get());
  std::vector<KOVA::GraphRoot>& roots = l.graph->Graph().Roots();
  ASSERT_EQ(roots.size(), 1u);
  KOVA::GraphRoot unresolved;
  unresolved.start = {0.5, 0};  // nearer to the query, but it found no edge
  roots.insert(roots.begin(), unresolved);

  ComPtr<ISegmentGraphImpl> impl;
  ASSERT_EQ(impl.QueryFrom(l.face.Get()), S_OK);
  ComPtr<IPoint> closest;
  ASSERT_EQ(impl->get_ClosestEndPoint(PointAt(0.5, 1).Get(), closest.Address()), S_OK);
  double x = 0, y = 0;
  closest->QueryCoords(&x, &y);
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_DOUBLE_EQ(y, 0);
}

}  // namespace
}  // namespace vxtest::graph
