// The cut operators end to end on the graph: a polyline or a polygon and a cutter loaded as
// values, planarized, and read off into the two sides. Polyline pieces by their vertices; the
// polygon sides by their areas against GEOS's intersections with the half-planes, their ring
// orientation, and the Z and M of the vertices at the cut points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/graph/GraphOutput.h"
#include "geometry/graph/PolygonCutOperator.h"
#include "geometry/graph/PolygonSetOperator.h"
#include "geometry/graph/PolylineCutOperator.h"
#include "geometry/graph/SegmentGraph.h"
#include "geometry/polycurves/core/Measures.h"
#include "geometry/polycurves/core/PolyView.h"
#include "GraphTolerances.h"
#include "PartArrays.h"
#include "kernel/ArcImpl.h"
#include "support/GeosBuild.h"

namespace vxtest::graph::cut_operators_test {

using KOVA::GraphOutput;
using KOVA::SegmentGraph;
using KOVA::PolyCore::PartView;
using KOVA::PolyCore::PolyView;
using InputKind = SegmentGraph::InputKind;

constexpr uint8_t c_ZM = KOVA::PolyCore::c_AwareZ | KOVA::PolyCore::c_AwareM;

struct Vertex {
  double x, y, z = NAN, m = NAN;
};
using Points = std::vector<Vertex>;

// A circular arc in place of a part's segment.
struct Arc {
  size_t part;
  int32_t segment;
  KOVA::ArcImpl value;
};

// Parts (paths, or rings when `rings`) held as the views loading reads.
class Shape {
 public:
  Shape(std::vector<Points> parts, bool rings, uint8_t awareness = 0, std::vector<Arc> arcs = {})
      : m_parts(std::move(parts)), m_arcs(std::move(arcs)) {
    for (const Points& part : m_parts) {
      Arrays a;
      for (const Vertex& v : part) {
        a.xy.push_back({v.x, v.y});
        a.z.push_back(v.z);
        a.m.push_back(v.m);
        a.id.push_back(0);
      }
      m_arrays.push_back(std::move(a));
    }
    m_specials.resize(m_arrays.size());
    for (const Arc& arc : m_arcs) {
      KOVA::PolyCore::SpecialView sv{};
      sv.index = arc.segment;
      sv.kind = KOVA::SegKind::Arc;
      sv.value = &arc.value;
      const std::vector<WKSPoint>& xy = m_arrays[arc.part].xy;
      sv.ends = {xy[size_t(arc.segment)], xy[size_t(arc.segment) + 1]};
      sv.attrs[0] = sv.attrs[1] = {NAN, NAN, 0};
      m_specials[arc.part].push_back(sv);
    }
    for (size_t k = 0; k < m_arrays.size(); ++k) {
      const Arrays& a = m_arrays[k];
      PartView v = a.View();
      v.specials = m_specials[k].data();
      v.specialCount = static_cast<int32_t>(m_specials[k].size());
      v.ring = rings;
      m_views.push_back(v);
    }
    m_view.parts = m_views.data();
    m_view.partCount = static_cast<int32_t>(m_views.size());
    m_view.awareness = awareness;
  }
  Shape(const Shape&) = delete;
  Shape& operator=(const Shape&) = delete;
  const PolyView& View() const { return m_view; }
  const std::vector<Points>& Parts() const { return m_parts; }

 private:
  using Arrays = PartArrays;
  std::vector<Points> m_parts;
  std::vector<Arc> m_arcs;
  std::vector<Arrays> m_arrays;
  std::vector<std::vector<KOVA::PolyCore::SpecialView>> m_specials;
  std::vector<PartView> m_views;
  PolyView m_view;
};

// The vertices of each part of an output, in order.
std::vector<std::vector<WKSPoint>> Vertices(const GraphOutput& out) {
  std::vector<std::vector<WKSPoint>> parts;
  for (size_t p = 0; p < out.PartCount(); ++p) {
    const KOVA::PolyCore::PartStore& part = out.Part(p);
    std::vector<WKSPoint> v;
    for (size_t i = 0; i < part.Count(); ++i) {
      if (i == 0) v.push_back(part.Records()[i].from);
      v.push_back(part.Records()[i].to);
    }
    parts.push_back(std::move(v));
  }
  return parts;
}

double SignedArea(const KOVA::PolyCore::PartStore& ring) {
  KOVA::PolyCore::Workspace ws;
  return KOVA::PolyCore::RingArea(ring, ws);
}

double Area(const GraphOutput& out) {
  double sum = 0;
  for (size_t p = 0; p < out.PartCount(); ++p) sum += SignedArea(out.Part(p));
  return sum;
}

class CutOperatorsTest : public ::testing::Test {
 protected:
  // The geometry to cut as input 0 (an area when `area`), the cutter as input 1, planarized.
  void Build(const Shape& cut, bool area, const Shape& cutter, bool cutterArea = false) {
    size_t n = 0;
    WKSEnvelope box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const Shape* s : {&cut, &cutter})
      for (const Points& part : s->Parts())
        for (const Vertex& v : part) {
          ++n;
          box = {std::min(box.XMin, v.x), std::min(box.YMin, v.y), std::max(box.XMax, v.x), std::max(box.YMax, v.y)};
        }
    graph.SetEmpty();
    graph.SetEnvelope(box);
    graph.PreflightMemory(n);
    graph.SetOwner(SegmentGraph::Ownership::Inputs);
    graph.SetTolerance(1e-9);
    graph.Load(cut.View(), area ? InputKind::Polygon : InputKind::Polyline, area, &m_owners[0]);
    graph.Load(cutter.View(), cutterArea ? InputKind::Polygon : InputKind::Polyline, cutterArea, &m_owners[1]);
    graph.Planarize();
  }

  SegmentGraph graph;

 private:
  int m_owners[2] = {};
  ScopedGraphTolerances m_tolerances{1e-6};
};

// ---- polyline cut ----

using Piece = std::vector<WKSPoint>;

bool SamePieces(const std::vector<Piece>& got, const std::vector<Piece>& want) {
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i].size() != want[i].size()) return false;
    for (size_t k = 0; k < got[i].size(); ++k)
      if (std::fabs(got[i][k].X - want[i][k].X) > 1e-12 || std::fabs(got[i][k].Y - want[i][k].Y) > 1e-12) return false;
  }
  return true;
}

std::string Text(const std::vector<Piece>& pieces) {
  std::string s;
  for (const Piece& p : pieces) {
    s += "[";
    for (const WKSPoint& v : p) s += "(" + std::to_string(v.X) + " " + std::to_string(v.Y) + ")";
    s += "]";
  }
  return s;
}

TEST_F(CutOperatorsTest, APolylineGoesPieceByPieceToTheSideOfTheCutterItLiesOn) {
  struct Case {
    const char* name;
    std::vector<Points> polyline, cutter;
    bool touchCut;
    std::vector<Piece> left, right;
  };
  const Points line = {{0, 0}, {10, 0}};
  const Case cases[] = {
      {"one crossing, cutter going north", {line}, {{{5, -5}, {5, 5}}}, false, {{{0, 0}, {5, 0}}}, {{{5, 0}, {10, 0}}}},
      {"one crossing, cutter going south", {line}, {{{5, 5}, {5, -5}}}, false, {{{5, 0}, {10, 0}}}, {{{0, 0}, {5, 0}}}},
      {"two crossings: the first and the third piece on one side",
       {line},
       {{{3, -5}, {3, 5}, {7, 5}, {7, -5}}},
       false,
       {{{0, 0}, {3, 0}}, {{7, 0}, {10, 0}}},
       {{{3, 0}, {7, 0}}}},
      {"a touch from above does not cut", {{{0, 0}, {5, 0}, {10, 0}}}, {{{3, 5}, {5, 0}, {7, 5}}}, false, {}, {}},
      {"a touch cut splits at the touch",
       {{{0, 0}, {5, 0}, {10, 0}}},
       {{{3, 5}, {5, 0}, {7, 5}}},
       true,
       {{{5, 0}, {10, 0}}},
       {{{0, 0}, {5, 0}}}},
      {"a cutter that misses leaves both sides empty", {line}, {{{0, 5}, {10, 5}}}, false, {}, {}},
      {"a part the cutter never reaches goes left when it cuts another",
       {line, {{0, 20}, {10, 20}}},
       {{{5, -5}, {5, 5}}},
       false,
       {{{0, 0}, {5, 0}}, {{0, 20}, {10, 20}}},
       {{{5, 0}, {10, 0}}}},
      {"a piece against the alternation goes where the cutter says",
       {line},
       {{{3, -5}, {3, 5}}, {{7, -5}, {7, 5}}},
       false,
       {{{0, 0}, {3, 0}}, {{3, 0}, {7, 0}}},
       {{{7, 0}, {10, 0}}}},
      {"a stretch along the cutter is the polyline's",
       {line},
       {{{5, -5}, {5, 0}, {7, 0}, {7, 5}}},
       true,
       {{{0, 0}, {5, 0}}, {{5, 0}, {7, 0}}},
       {{{7, 0}, {10, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shape polyline(c.polyline, false), cutter(c.cutter, false);
    Build(polyline, false, cutter);
    GraphOutput left, right;
    KOVA::PolylineCutOperator op(graph);
    EXPECT_EQ(op.Extract(c.touchCut, left, right), !c.left.empty() || !c.right.empty());
    EXPECT_TRUE(SamePieces(Vertices(left), c.left)) << Text(Vertices(left));
    EXPECT_TRUE(SamePieces(Vertices(right), c.right)) << Text(Vertices(right));
  }
}

// The side is the node's, whichever way the walk arrives: the piece that ends at the crossing
// from the west lies left of a cutter running north, the one from the east right.
TEST_F(CutOperatorsTest, TheSideOfAPieceIsReadAtTheNodeItEndsAt) {
  struct Case {
    const char* name;
    Points cutter;
    int west, east;
  };
  const Case cases[] = {
      {"cutter north", {{5, -5}, {5, 5}}, KOVA::PolylineCutOperator::c_Left, KOVA::PolylineCutOperator::c_Right},
      {"cutter south", {{5, 5}, {5, -5}}, KOVA::PolylineCutOperator::c_Right, KOVA::PolylineCutOperator::c_Left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shape polyline({{{0, 0}, {10, 0}}}, false), cutter({c.cutter}, false);
    Build(polyline, false, cutter);
    KOVA::PolylineCutOperator op(graph);
    const KOVA::SegmentEdge* west = nullptr;
    const KOVA::SegmentEdge* east = nullptr;
    for (size_t i = 0; i < graph.EdgeCount(); ++i) {
      const KOVA::SegmentEdge* e = graph.Edge(i);
      if (e->GetEdgeLabels() != op.FirstLabel()) continue;
      (e->fromPoint.X == 0 || e->toPoint.X == 0 ? west : east) = e;
    }
    ASSERT_TRUE(west && east);
    // Along the polyline the west edge ends at the crossing, the east one starts there.
    EXPECT_EQ(op.FindOrientationByCutter(false, west, true), c.west);
    EXPECT_EQ(op.FindOrientationByCutter(false, east, false), c.east);
    // Their far ends meet no cutter.
    EXPECT_EQ(op.FindOrientationByCutter(false, west, false), KOVA::PolylineCutOperator::c_NoSide);
    EXPECT_EQ(op.FindOrientationByCutter(true, east, true), KOVA::PolylineCutOperator::c_NoSide);
  }
}

// A half circle over its top is split into y-monotone pieces for the sweep; the cut joins them
// again and hands out two arcs that meet where the cutter crosses.
TEST_F(CutOperatorsTest, AnArcPolylineIsCutIntoTwoArcs) {
  const Shape polyline({{{8, 0}, {2, 0}}}, false, 0, {{0, 0, KOVA::ArcImpl({5, 0}, {8, 0}, {2, 0}, true, false)}});
  const Shape cutter({{{5, -1}, {5, 5}}}, false);
  Build(polyline, false, cutter);
  GraphOutput left, right;
  KOVA::PolylineCutOperator op(graph);
  ASSERT_TRUE(op.Extract(false, left, right));
  ASSERT_EQ(left.PartCount(), 1u);
  ASSERT_EQ(right.PartCount(), 1u);
  // East of the northward cutter first, so right; then west, left.
  EXPECT_TRUE(SamePieces(Vertices(right), {{{8, 0}, {5, 3}}})) << Text(Vertices(right));
  EXPECT_TRUE(SamePieces(Vertices(left), {{{5, 3}, {2, 0}}})) << Text(Vertices(left));
  EXPECT_EQ(left.Part(0).Specials().size(), 1u);
  EXPECT_EQ(right.Part(0).Specials().size(), 1u);
}

TEST_F(CutOperatorsTest, PolylinePiecesTakeTheirOwnInterpolatedZAndMAtTheCutPoint) {
  // Z = x and M = 100 - 2 x along the polyline; the cutter has attributes of its own, which the
  // pieces never take.
  const Shape polyline({{{0, 0, 0, 100}, {10, 0, 10, 80}}}, false, c_ZM);
  const Shape cutter({{{4, -5, 50, 7}, {4, 5, 50, 7}}}, false, c_ZM);
  Build(polyline, false, cutter);
  GraphOutput left(c_ZM), right(c_ZM);
  KOVA::PolylineCutOperator op(graph);
  ASSERT_TRUE(op.Extract(false, left, right));
  ASSERT_EQ(left.PartCount(), 1u);
  ASSERT_EQ(right.PartCount(), 1u);
  const KOVA::PolyCore::PartStore& l = left.Part(0);
  const KOVA::PolyCore::PartStore& r = right.Part(0);
  ASSERT_TRUE(l.Zs() && l.Ms() && r.Zs() && r.Ms());
  EXPECT_NEAR(l.Zs()[0], 0, 1e-12);
  EXPECT_NEAR(l.Zs()[1], 4, 1e-12);
  EXPECT_NEAR(l.Ms()[1], 92, 1e-12);
  EXPECT_NEAR(r.Zs()[0], 4, 1e-12);
  EXPECT_NEAR(r.Ms()[0], 92, 1e-12);
  EXPECT_NEAR(r.Ms()[1], 80, 1e-12);
}

// ---- polygon cut ----

// The square 0..10 with the square hole 4..6 (the shell clockwise, the hole counter-clockwise).
const std::vector<Points> c_HoledSquare = {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
                                           {{4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}}};

// GEOS's area of the polygon's part on the left of the line through a and b.
double GeosLeftArea(const std::vector<Points>& rings, WKSPoint a, WKSPoint b) {
  Context h;
  std::vector<std::vector<WKSPoint>> xy;
  for (const Points& r : rings) {
    std::vector<WKSPoint> v;
    for (const Vertex& p : r) v.push_back({p.x, p.y});
    xy.push_back(std::move(v));
  }
  // Each shell with the holes after it, up to the next clockwise ring.
  std::vector<GEOSGeometry*> polygons;
  for (size_t k = 0; k < xy.size();) {
    size_t end = k + 1;
    const auto clockwise = [&](size_t i) {
      double s = 0;
      for (size_t j = 0; j + 1 < xy[i].size(); ++j) s += (xy[i][j + 1].X - xy[i][j].X) * (xy[i][j + 1].Y + xy[i][j].Y);
      return s > 0;
    };
    while (end < xy.size() && !clockwise(end)) ++end;
    std::vector<std::vector<WKSPoint>> one(xy.begin() + static_cast<ptrdiff_t>(k),
                                           xy.begin() + static_cast<ptrdiff_t>(end));
    polygons.push_back(Polygon(h, one));
    k = end;
  }
  Geom polygon(
      h, GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, polygons.data(), static_cast<unsigned>(polygons.size())));
  const double dx = b.X - a.X, dy = b.Y - a.Y, len = std::hypot(dx, dy);
  const double ux = dx / len * 1000, uy = dy / len * 1000;
  // The rectangle on the line's left, far wider and deeper than the polygons.
  const std::vector<WKSPoint> half = {{a.X - ux, a.Y - uy},
                                      {a.X - ux - uy, a.Y - uy + ux},
                                      {a.X + ux - uy, a.Y + uy + ux},
                                      {a.X + ux, a.Y + uy},
                                      {a.X - ux, a.Y - uy}};
  Geom plane(h, Polygon(h, std::vector<std::vector<WKSPoint>>{half}));
  Geom inside(h, GEOSIntersection_r(h, polygon, plane));
  double area = 0;
  GEOSArea_r(h, inside, &area);
  return area;
}

TEST_F(CutOperatorsTest, APolygonCutByALineSplitsItsAreaAsTheHalfPlanesDo) {
  struct Case {
    const char* name;
    std::vector<Points> polygon;
    Points cutter;  // a straight line, maybe with vertices along it
  };
  const Case cases[] = {
      {"square, vertical cutter north", {c_HoledSquare[0]}, {{4, -1}, {4, 11}}},
      {"square, vertical cutter south", {c_HoledSquare[0]}, {{4, 11}, {4, -1}}},
      {"holed square, cutter through the hole", c_HoledSquare, {{5, -1}, {5, 11}}},
      {"holed square, diagonal through the hole", c_HoledSquare, {{-1, -1}, {2, 2}, {11, 11}}},
      {"holed square, cutter past the hole", c_HoledSquare, {{-1, 2}, {11, 3}}},
      {"holed square, cutter along the hole's side", c_HoledSquare, {{6, -1}, {6, 11}}},
      {"square, cutter through two corners", {c_HoledSquare[0]}, {{-1, -1}, {11, 11}}},
      {"two squares, both crossed",
       {c_HoledSquare[0], {{20, 0}, {20, 10}, {30, 10}, {30, 0}, {20, 0}}},
       {{-1, 5}, {31, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Points> cutterParts = {c.cutter};
    const Shape polygon(c.polygon, true), cutter(cutterParts, false);
    Build(polygon, true, cutter);
    GraphOutput left, right;
    KOVA::PolygonCutOperator op(graph);
    ASSERT_TRUE(op.Extract(left, right));
    const WKSPoint a{c.cutter.front().x, c.cutter.front().y}, b{c.cutter.back().x, c.cutter.back().y};
    const double total = GeosLeftArea(c.polygon, a, b) + GeosLeftArea(c.polygon, b, a);
    const double wantLeft = GeosLeftArea(c.polygon, a, b);
    EXPECT_NEAR(Area(left), wantLeft, 1e-9 * total);
    EXPECT_NEAR(Area(right), total - wantLeft, 1e-9 * total);
    EXPECT_NEAR(Area(left) + Area(right), total, 1e-9 * total);
    // Each output ring is the outside of a piece (clockwise, positive) or a hole inside one.
    double outside = 0;
    for (const GraphOutput* side : {&left, &right})
      for (size_t p = 0; p < side->PartCount(); ++p) {
        EXPECT_TRUE(side->Part(p).IsRing());
        outside += std::max(0.0, SignedArea(side->Part(p)));
      }
    EXPECT_GE(outside, total - 1e-9 * total);
  }
}

TEST_F(CutOperatorsTest, AnArcCutterCutsOffTheDiskPieceItBounds) {
  struct Case {
    const char* name;
    Points ends;
    KOVA::ArcImpl arc;
    double left;  // the disk piece, on the left of a counter-clockwise arc
  };
  const double pi = 3.14159265358979323846;
  const Case cases[] = {
      {"a quarter circle between two sides", {{5, 0}, {0, 5}}, KOVA::ArcImpl({0, 0}, {5, 0}, {0, 5}, true, true),
       25 * pi / 4},
      // Over its top the arc is cut into y-monotone pieces, which the cut joins again.
      {"a half circle on one side", {{8, 0}, {2, 0}}, KOVA::ArcImpl({5, 0}, {8, 0}, {2, 0}, true, false),
       9 * pi / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shape polygon({c_HoledSquare[0]}, true);
    const Shape cutter({c.ends}, false, 0, {{0, 0, c.arc}});
    Build(polygon, true, cutter);
    GraphOutput left, right;
    KOVA::PolygonCutOperator op(graph);
    ASSERT_TRUE(op.Extract(left, right));
    EXPECT_NEAR(Area(left), c.left, 1e-9 * 100);
    EXPECT_NEAR(Area(right), 100 - c.left, 1e-9 * 100);
    size_t arcs = 0;
    for (const GraphOutput* side : {&left, &right})
      for (size_t p = 0; p < side->PartCount(); ++p) arcs += side->Part(p).Specials().size();
    // One arc on each side: the pieces are curves, not lines.
    EXPECT_EQ(arcs, 2u);
  }
}

// The walk along the cutter ends where the cutter crosses itself: only the stretch before the
// crossing cuts, the loop beyond it and the way out do not.
TEST_F(CutOperatorsTest, ACutterCrossingItselfCutsOnlyUpToItsCrossing) {
  const Shape polygon({c_HoledSquare[0]}, true);
  const Shape cutter({{{-1, 2}, {6, 2}, {6, 8}, {3, 8}, {3, -1}}}, false);
  Build(polygon, true, cutter);
  GraphOutput left, right;
  KOVA::PolygonCutOperator op(graph);
  ASSERT_TRUE(op.Extract(left, right));
  // Right of the first stretch (running east along y = 2): the corner the way out closes off.
  EXPECT_NEAR(Area(right), 6, 1e-9);
  EXPECT_NEAR(Area(left), 94, 1e-9);
}

TEST_F(CutOperatorsTest, APolygonPartTheCutterNeverReachesGoesLeft) {
  const std::vector<Points> rings = {c_HoledSquare[0], {{20, 0}, {20, 10}, {30, 10}, {30, 0}, {20, 0}}};
  for (const Points& line : {Points{{4, -1}, {4, 11}}, Points{{4, 11}, {4, -1}}}) {
    const Shape polygon(rings, true), cutter({line}, false);
    Build(polygon, true, cutter);
    GraphOutput left, right;
    KOVA::PolygonCutOperator op(graph);
    ASSERT_TRUE(op.Extract(left, right));
    const double west = line.front().y < line.back().y ? 40 : 60;
    EXPECT_NEAR(Area(left), west + 100, 1e-9);
    EXPECT_NEAR(Area(right), 100 - west, 1e-9);
  }
}

TEST_F(CutOperatorsTest, ACutterThatDividesNothingLeavesBothSidesUntouched) {
  struct Case {
    const char* name;
    std::vector<Points> cutter;
  };
  const Case cases[] = {
      {"outside", {{{20, 0}, {20, 10}}}},
      {"only in the hole", {{{4.5, 4.5}, {5.5, 5.5}}}},
      {"ends inside", {{{-1, 5}, {3, 5}}}},
      {"starts and ends inside", {{{1, 1}, {2, 2}, {1, 3}}}},
      {"along the outside boundary", {{{0, -1}, {0, 11}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shape polygon(c_HoledSquare, true), cutter(c.cutter, false);
    Build(polygon, true, cutter);
    GraphOutput left, right;
    KOVA::PolygonCutOperator op(graph);
    EXPECT_FALSE(op.Extract(left, right));
    EXPECT_EQ(left.PartCount(), 0u);
    EXPECT_EQ(right.PartCount(), 0u);
  }
}

TEST_F(CutOperatorsTest, ALoopOfTheCutterInsideThePolygonCutsOutItsInsideAndLeavesAHole) {
  // Clockwise: its inside lies on its right.
  const Shape polygon({c_HoledSquare[0]}, true);
  const Shape cutter({{{2, 2}, {2, 8}, {8, 8}, {8, 2}, {2, 2}}}, false);
  Build(polygon, true, cutter);
  GraphOutput left, right;
  KOVA::PolygonCutOperator op(graph);
  ASSERT_TRUE(op.Extract(left, right));
  EXPECT_NEAR(Area(right), 36, 1e-9);
  EXPECT_NEAR(Area(left), 64, 1e-9);
  ASSERT_EQ(left.PartCount(), 2u);
  // The square's outside ring and the loop as its hole.
  const double a0 = SignedArea(left.Part(0)), a1 = SignedArea(left.Part(1));
  EXPECT_NEAR(std::max(a0, a1), 100, 1e-9);
  EXPECT_NEAR(std::min(a0, a1), -36, 1e-9);
}

TEST_F(CutOperatorsTest, PolygonSidesTakeThePolygonsOwnZAndMAtTheCutPoints) {
  // Z = x + y, M = 2 x at every vertex: linear along each side, so a cut point's values are
  // the same formula at its place.
  Points shell;
  for (const WKSPoint p : std::vector<WKSPoint>{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}})
    shell.push_back({p.X, p.Y, p.X + p.Y, 2 * p.X});
  const Shape polygon({shell}, true, c_ZM);
  // A cutter with other attributes, slanted so that the cut points are not vertices.
  const Shape cutter({{{3, -2, -50, -50}, {7, 12, -50, -50}}}, false, c_ZM);
  Build(polygon, true, cutter);
  GraphOutput left(c_ZM), right(c_ZM);
  KOVA::PolygonCutOperator op(graph);
  ASSERT_TRUE(op.Extract(left, right));
  size_t checked = 0;
  for (const GraphOutput* side : {&left, &right}) {
    for (size_t p = 0; p < side->PartCount(); ++p) {
      const KOVA::PolyCore::PartStore& ring = side->Part(p);
      ASSERT_TRUE(ring.Zs() && ring.Ms());
      for (size_t i = 0; i < ring.Count(); ++i) {
        const KOVA::Ends& e = ring.Records()[i];
        // The polygon's own sides: horizontal or vertical.
        if (e.from.X != e.to.X && e.from.Y != e.to.Y) continue;
        for (int end = 0; end < 2; ++end) {
          const WKSPoint at = end == 0 ? e.from : e.to;
          EXPECT_NEAR(ring.Zs()[2 * i + end], at.X + at.Y, 1e-9) << at.X << " " << at.Y;
          EXPECT_NEAR(ring.Ms()[2 * i + end], 2 * at.X, 1e-9) << at.X << " " << at.Y;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 8u);
}

// GEOS's areas of the intersection and the difference of two polygons given as rings.
std::pair<double, double> GeosInsideAndOutside(const std::vector<Points>& polygon, const std::vector<Points>& cutter) {
  Context h;
  const auto make = [&](const std::vector<Points>& rings) {
    std::vector<std::vector<WKSPoint>> xy;
    for (const Points& r : rings) {
      std::vector<WKSPoint> v;
      for (const Vertex& p : r) v.push_back({p.x, p.y});
      xy.push_back(std::move(v));
    }
    return Polygon(h, xy);
  };
  Geom a(h, make(polygon)), b(h, make(cutter));
  Geom inside(h, GEOSIntersection_r(h, a, b)), outside(h, GEOSDifference_r(h, a, b));
  double in = 0, out = 0;
  GEOSArea_r(h, inside, &in);
  GEOSArea_r(h, outside, &out);
  return {in, out};
}

// A closed cutter cuts as the area it encloses: the polygon's part inside it on the right, the
// rest on the left, from the set operator on the same graph, the visit marks cleared between.
TEST_F(CutOperatorsTest, AClosedCutterPutsThePartInsideItRightAndTheRestLeft) {
  struct Case {
    const char* name;
    Points ring;  // clockwise
  };
  const Case cases[] = {
      {"inside the shell, around the hole", {{2, 2}, {2, 8}, {8, 8}, {8, 2}, {2, 2}}},
      {"across the shell's side", {{-2, 3}, {-2, 7}, {3, 7}, {3, 3}, {-2, 3}}},
      {"inside the hole", {{4.5, 4.5}, {4.5, 5.5}, {5.5, 5.5}, {5.5, 4.5}, {4.5, 4.5}}},
      {"over half of the hole", {{5, 1}, {5, 9}, {9, 9}, {9, 1}, {5, 1}}},
      {"around everything", {{-1, -1}, {-1, 11}, {11, 11}, {11, -1}, {-1, -1}}},
      {"apart", {{20, 0}, {20, 10}, {30, 10}, {30, 0}, {20, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shape polygon(c_HoledSquare, true), cutter({c.ring}, true);
    Build(polygon, true, cutter, true);
    GraphOutput left, right;
    KOVA::PolygonSetOperator set(graph);
    set.ExtractIntersection(&right, nullptr, nullptr);
    graph.ClearAllVisitedFlags();
    set.ExtractDifference(left);
    const auto [inside, outside] = GeosInsideAndOutside(c_HoledSquare, {c.ring});
    EXPECT_NEAR(Area(right), inside, 1e-9 * 96);
    EXPECT_NEAR(Area(left), outside, 1e-9 * 96);
  }
}

}  // namespace vxtest::graph::cut_operators_test
