// The engine's operations over several shapes: integration (vertices within the tolerance
// merged, clusters made vertices of the segments they lie near, crossings made vertices of both
// sides, seeded paths beside GEOS's noding of the same input snapped) and the area split along
// lines (pieces inside the polygon only, their areas, dangles and lines beyond it ignored).
#include <gtest/gtest.h>

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "qn/qn.h"
#include "qn/qn_graph.h"
#include "support/GeosBuild.h"

namespace vxtest::qn {
namespace {

using Flat = std::vector<double>;

// Keeps one shape's parts end to end in a flat x, y array. Each start is the index of a part's
// first point, taken before its coordinates are appended.
struct Shape {
  std::vector<int32_t> starts;
  Flat xy;
  void Add(const Flat& part) {
    starts.push_back(static_cast<int32_t>(xy.size() / 2));
    xy.insert(xy.end(), part.begin(), part.end());
  }
  // Lends out pointers into the vectors; a later Add or the end of the Shape makes the view
  // invalid.
  QN_Paths View() const {
    QN_Paths p;
    p.partCount = static_cast<int32_t>(starts.size());
    p.partStarts = starts.data();
    p.pointCount = static_cast<int32_t>(xy.size() / 2);
    p.xy = xy.data();
    return p;
  }
};

Shape Of(std::initializer_list<Flat> parts) {
  Shape s;
  for (const Flat& p : parts) s.Add(p);
  return s;
}

// Holds an engine context for one test and closes it on the way out, also when an assertion
// returns early. Copying is barred because two holders would close the same context twice.
class Engine {
 public:
  Engine() { QN_Context_Open(&m_context); }
  ~Engine() { QN_Context_Close(m_context); }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  void* get() const { return m_context; }

 private:
  void* m_context = nullptr;
};

// Turns the shapes into views and passes them on with one kind per shape. Just the number of views
// is handed over, so kinds must have at least as many entries as shapes. The views borrow from
// shapes, which outlives the call.
QN_Status Integrate(const Engine& e, const std::vector<Shape>& shapes, const std::vector<int32_t>& kinds, double tol,
                    std::vector<QN_PathsResult>& out, std::vector<uint8_t>& changed, QN_Grid grid = {}) {
  std::vector<QN_Paths> views;
  for (const Shape& s : shapes) views.push_back(s.View());
  return QN_Graph_Integrate(e.get(), grid, views.data(), kinds.data(), static_cast<int32_t>(views.size()), tol, &out,
                            &changed);
}

TEST(QnIntegrate, MergesNearVerticesSnapsToSegmentsAndInsertsCrossings) {
  const Engine engine;
  constexpr int32_t A = QN_SHAPE_AREA, P = QN_SHAPE_PATHS;
  struct Case {
    const char* name;
    std::vector<Shape> shapes;
    std::vector<int32_t> kinds;
    std::vector<uint8_t> changed;
    std::vector<Flat> expected;  // each shape's coordinates after the run
  };
  // Merged vertices take the position of the first one in input order, so in the first case only
  // the second path is marked changed. Where a vertex lies near a segment, the segment gains that
  // vertex and the vertex stays: (5, 0.0004) enters the long line as it is. The ring crossed at x
  // = 2 gains (2, 4) and (2, 0), and the path gains the same two points.
  const Case cases[] = {
      {"an end within the tolerance of another's end",
       {Of({{0, 0, 10, 0}}), Of({{10.0004, 0.0003, 10, 10}})},
       {P, P},
       {0, 1},
       {{0, 0, 10, 0}, {10, 0, 10, 10}}},
      {"a vertex within the tolerance of a segment",
       {Of({{0, 0, 10, 0}}), Of({{5, 0.0004, 5, 10}})},
       {P, P},
       {1, 0},
       {{0, 0, 5, 0.0004, 10, 0}, {5, 0.0004, 5, 10}}},
      {"two paths crossing", {Of({{0, 0, 10, 0}}), Of({{5, -5, 5, 5}})}, {P, P}, {1, 1}, {{0, 0, 5, 0, 10, 0}, {5, -5, 5, 0, 5, 5}}},
      {"apart beyond the tolerance", {Of({{0, 0, 10, 0}}), Of({{0, 0.01, 10, 0.01}})}, {P, P}, {0, 0}, {{0, 0, 10, 0}, {0, 0.01, 10, 0.01}}},
      {"a ring crossed by a path",
       {Of({{0, 0, 0, 4, 4, 4, 4, 0, 0, 0}}), Of({{2, -1, 2, 5}})},
       {A, P},
       {1, 1},
       {{0, 0, 0, 4, 2, 4, 4, 4, 4, 0, 2, 0, 0, 0}, {2, -1, 2, 0, 2, 4, 2, 5}}},
      // Three vertices in a chain, each within the tolerance of the next: one cluster.
      {"a chain of near vertices",
       {Of({{0, 0, 1, 1}}), Of({{1.0008, 1, 3, 3}}), Of({{1.0016, 1, 5, 0}})},
       {P, P, P},
       {0, 1, 1},
       {{0, 0, 1, 1}, {1, 1, 3, 3}, {1, 1, 5, 0}}},
      // A ring smaller than the tolerance collapses and goes.
      {"a ring that collapses", {Of({{0, 0, 0, 0.0001, 0.0001, 0.0001, 0, 0}}), Of({{5, 5, 6, 6}})}, {A, P}, {1, 0}, {{}, {5, 5, 6, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<QN_PathsResult> out;
    std::vector<uint8_t> changed;
    // At this tolerance the chain's outer vertices, 0.0016 apart, would not merge by themselves;
    // they do because the middle one is 0.0008 from each.
    const QN_Status s = Integrate(engine, c.shapes, c.kinds, 0.001, out, changed);
    ASSERT_EQ(s.code, 0);
    // A collapsed ring keeps its place with no coordinates, so results still match inputs by
    // index.
    ASSERT_EQ(out.size(), c.shapes.size());
    EXPECT_EQ(changed, c.changed);
    for (size_t i = 0; i < out.size(); ++i) {
      // The coordinates are compared exactly: merging must reuse an input position, not an average
      // of the cluster.
      EXPECT_EQ(out[i].xy, c.expected[i]) << i;
      // There is one source entry per point, not per coordinate.
      EXPECT_EQ(out[i].source.size(), out[i].xy.size() / 2) << i;
    }
  }
}

TEST(QnIntegrate, RefusesWhatItCannotTake) {
  const Engine engine;
  const Shape line = Of({{0, 0, 1, 1}}), bad = Of({{0, 0, NAN, 1}});
  std::vector<QN_PathsResult> out;
  std::vector<uint8_t> changed;
  // One bad coordinate refuses the whole call, even though the first shape is fine.
  EXPECT_EQ(Integrate(engine, {line, bad}, {QN_SHAPE_PATHS, QN_SHAPE_PATHS}, 0.001, out, changed).code, QN_BadInput.code);
  EXPECT_EQ(Integrate(engine, {line}, {QN_SHAPE_POINTS}, 0.001, out, changed).code, QN_BadInput.code);
  EXPECT_EQ(Integrate(engine, {line}, {QN_SHAPE_PATHS}, -1, out, changed).code, QN_BadInput.code);
  // No refused call may leave results behind.
  EXPECT_TRUE(out.empty());
}

// Seeded random walks, some of whose vertices are copies of others moved by less than a
// quarter of the tolerance: the integrated paths hold every node that GEOS's noding finds in the
// same input with those copies snapped back, no two of them cross away from a shared vertex
// (noding them again finds nothing new) and their length is the snapped input's.
TEST(QnIntegrate, SeededPathsMatchGeosNodingOfTheSnappedInput) {
  const Engine engine;
  // The handle for the GEOS calls, separate from the engine under test.
  const Context h;
  const double tol = 1e-3;
  for (int seed = 0; seed < 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(4500 + seed);
    // Each axis moves by up to a quarter of the tolerance, so a copy lies within 0.00036 of its
    // original and two copies of one vertex within 0.00071 of each other, both under 0.001.
    std::uniform_real_distribution<double> at(0, 100), nudge(-tol / 4, tol / 4);
    std::vector<Shape> shapes, snapped;
    for (int k = 0; k < 8; ++k) {
      Flat walk, exact;
      for (int i = 0; i < 10; ++i) {
        double x = at(rng), y = at(rng);
        double ex = x, ey = y;
        // Vertices 0, 3, 6 and 9 become copies, so path ends are covered as well. The first path
        // has no earlier one to copy from. As originals come first in the input, their clusters
        // should settle on the unmoved position that the snapped set holds.
        if (k > 0 && i % 3 == 0) {
          // a copy of an earlier path's vertex, moved within the tolerance
          const Flat& other = snapped[static_cast<size_t>(rng() % static_cast<unsigned>(k))].xy;
          // Doubling a random point index gives the even position where its x is stored.
          const size_t v = 2 * (rng() % (other.size() / 2));
          // Taking the unmoved value keeps copies of copies from drifting away from the original.
          ex = other[v];
          ey = other[v + 1];
          x = ex + nudge(rng);
          y = ey + nudge(rng);
        }
        walk.insert(walk.end(), {x, y});
        exact.insert(exact.end(), {ex, ey});
      }
      shapes.push_back(Of({walk}));
      snapped.push_back(Of({exact}));
    }
    std::vector<QN_PathsResult> out;
    std::vector<uint8_t> changed;
    ASSERT_EQ(Integrate(engine, shapes, std::vector<int32_t>(shapes.size(), QN_SHAPE_PATHS), tol, out, changed).code, 0);

    // Builds a multiline from whatever paths the callback feeds to the inner function, so both
    // sides are assembled alike. The collection takes over the line strings, which is why they are
    // not freed here.
    auto lines = [&](auto&& each) {
      std::vector<GEOSGeometry*> parts;
      each([&](const Flat& xy) { parts.push_back(LineString(h, FlatSequence(h, xy))); });
      return Geom(h, GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, parts.data(), static_cast<unsigned>(parts.size())));
    };
    const Geom theirs = lines([&](auto add) {
      for (const Shape& s : snapped) add(s.xy);
    });
    const Geom ours = lines([&](auto add) {
      for (const QN_PathsResult& r : out) add(r.xy);
    });
    const Geom noded(h, GEOSNode_r(h, theirs));
    // Noding the engine's own output is the test for leftover crossings: one away from a vertex
    // would show up as a node that vertices does not hold.
    const Geom again(h, GEOSNode_r(h, ours));
    // Noded lines are cut at each node, so the first and last points of the pieces are the nodes.
    auto ends = [&](const GEOSGeometry* g) {
      std::vector<std::pair<double, double>> pts;
      for (int i = 0; i < GEOSGetNumGeometries_r(h, g); ++i) {
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h, GEOSGetGeometryN_r(h, g, i));
        unsigned n = 0;
        GEOSCoordSeq_getSize_r(h, seq, &n);
        for (unsigned k : {0u, n - 1}) {
          double x = 0, y = 0;
          GEOSCoordSeq_getXY_r(h, seq, k, &x, &y);
          pts.emplace_back(x, y);
        }
      }
      return pts;
    };
    std::vector<std::pair<double, double>> vertices;
    for (const QN_PathsResult& r : out)
      for (size_t i = 0; i + 1 < r.xy.size(); i += 2) vertices.emplace_back(r.xy[i], r.xy[i + 1]);
    // The bound of 1e-9 allows for rounding alone; it is a million times smaller than the
    // tolerance, so an unmerged copy would not normally pass.
    auto near = [&](const std::pair<double, double>& p, const std::vector<std::pair<double, double>>& in) {
      return std::any_of(in.begin(), in.end(), [&](const auto& q) { return std::hypot(p.first - q.first, p.second - q.second) <= 1e-9; });
    };
    for (const auto& node : ends(noded)) EXPECT_TRUE(near(node, vertices)) << node.first << " " << node.second;
    for (const auto& node : ends(again)) EXPECT_TRUE(near(node, vertices)) << node.first << " " << node.second;
    double a = 0, b = 0;
    GEOSLength_r(h, theirs, &a);
    GEOSLength_r(h, ours, &b);
    // Relative to the total length, this catches a segment that was dropped, doubled or pulled out
    // of place.
    EXPECT_NEAR(a, b, 1e-9 * a);
  }
}

// Sums the cross products over each closed part with the sign turned, so holes running
// counter-clockwise lower the total. The square with its hole would give 100 - 4 = 96.
double Area(const QN_PathsResult& r) {
  double a = 0;
  for (size_t p = 0; p < r.partStarts.size(); ++p) {
    const size_t begin = static_cast<size_t>(r.partStarts[p]);
    const size_t end = p + 1 < r.partStarts.size() ? static_cast<size_t>(r.partStarts[p + 1]) : r.xy.size() / 2;
    for (size_t i = begin; i + 1 < end; ++i) a += r.xy[2 * i + 2] * r.xy[2 * i + 1] - r.xy[2 * i] * r.xy[2 * i + 3];
  }
  return a / 2;  // clockwise exteriors positive
}

TEST(QnSplit, PiecesInsideThePolygonOnly) {
  const Engine engine;
  // The square runs clockwise and the hole counter-clockwise, the directions Area counts as plus
  // and minus.
  const Flat square{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}, hole{4, 4, 6, 4, 6, 6, 4, 6, 4, 4};
  struct Case {
    const char* name;
    Shape polygon, lines;
    std::vector<double> areas;  // ascending
  };
  // The line at x = 3 cuts 100 into 30 and 70, and the one at x = 5 halves the 96 around the hole.
  // The dangle stops at the middle and separates nothing, so one piece of 100 remains. The inner
  // loop splits off its 2 by 2 square, and the rest keeps 96, with that square as a hole.
  const Case cases[] = {
      {"one line across", Of({square}), Of({{3, -1, 3, 11}}), {30, 70}},
      {"across the hole", Of({square, hole}), Of({{5, -1, 5, 11}}), {48, 48}},
      // A closed loop beyond the polygon makes a face the polygon does not hold.
      {"a loop beyond it", Of({square}), Of({{3, -1, 3, 11}, {20, 0, 20, 5, 25, 5, 20, 0}}), {30, 70}},
      {"a dangle inside", Of({square}), Of({{-1, 5, 5, 5}}), {100}},
      {"a loop inside", Of({square}), Of({{2, 2, 2, 4, 4, 4, 4, 2, 2, 2}}), {4, 96}},
      {"an empty polygon", Shape{}, Of({{0, 0, 1, 1}}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<QN_PathsResult> pieces;
    ASSERT_EQ(QN_Areas_Split_With_Lines(engine.get(), {}, c.polygon.View(), c.lines.View(), &pieces).code, 0);
    std::vector<double> areas;
    for (const QN_PathsResult& p : pieces) {
      areas.push_back(Area(p));
      EXPECT_EQ(p.source.size(), p.xy.size() / 2);
    }
    // The order of the pieces is not part of the check, so the areas are sorted to match the
    // ascending lists.
    std::sort(areas.begin(), areas.end());
    ASSERT_EQ(areas.size(), c.areas.size());
    for (size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.areas[i], 1e-9);
  }
  std::vector<QN_PathsResult> pieces;
  const Shape bad = Of({{0, 0, 0, NAN, 1, 1, 0, 0}});
  // A NaN in the polygon refuses the call, as it does for integration.
  EXPECT_EQ(QN_Areas_Split_With_Lines(engine.get(), {}, bad.View(), Of({{0, 0, 1, 1}}).View(), &pieces).code,
            QN_BadInput.code);
}

}  // namespace
}  // namespace vxtest::qn
