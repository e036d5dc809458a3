// The engine's overlay and union on coordinate arrays: seeded pairs beside GEOS's own set
// operations, each result vertex's source and values (exact at input vertices, interpolated at
// new ones), line results merged in their input's direction, point results, the edge cases of
// position (disjoint, touching, identical, nested, empty), statuses, and runs on many threads.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "qn/qn.h"
#include "qn/qn_shape.h"

namespace vxtest::qn {
namespace {

// Z and M are affine in the position, so a value interpolated along a straight input edge has a
// closed form at every point of it.
double ZAt(double x, double y) { return 2 * x + 3 * y + 1; }
double MAt(double x, double y) { return x - 0.5 * y; }

struct Parts {
  std::vector<int32_t> starts;
  std::vector<double> xy, z, m;
  std::vector<int32_t> id;
  void Add(const std::vector<double>& part) {
    starts.push_back(static_cast<int32_t>(xy.size() / 2));
    xy.insert(xy.end(), part.begin(), part.end());
  }
  // Z and M from the closed forms, IDs 1 + the part's index.
  void Values() {
    z.clear();
    m.clear();
    id.clear();
    for (size_t i = 0; i < xy.size() / 2; ++i) {
      z.push_back(ZAt(xy[2 * i], xy[2 * i + 1]));
      m.push_back(MAt(xy[2 * i], xy[2 * i + 1]));
      const auto part = std::upper_bound(starts.begin(), starts.end(), static_cast<int32_t>(i)) - starts.begin();
      id.push_back(static_cast<int32_t>(part));
    }
  }
  QN_Paths View() const {
    QN_Paths p;
    p.partCount = static_cast<int32_t>(starts.size());
    p.partStarts = starts.data();
    p.pointCount = static_cast<int32_t>(xy.size() / 2);
    p.xy = xy.data();
    p.z = z.empty() ? nullptr : z.data();
    p.m = m.empty() ? nullptr : m.data();
    p.id = id.empty() ? nullptr : id.data();
    return p;
  }
};

std::vector<double> Square(double x, double y, double s) { return {x, y, x, y + s, x + s, y + s, x + s, y, x, y}; }

// A star-shaped ring around (cx, cy): simple whatever the radii. Clockwise unless turned.
std::vector<double> Star(std::mt19937& rng, double cx, double cy, double r, int n, bool clockwise) {
  std::uniform_real_distribution<double> radius(0.5 * r, r);
  std::vector<double> ring;
  for (int i = 0; i < n; ++i) {
    const double a = (clockwise ? -1 : 1) * 2 * M_PI * i / n;
    const double k = radius(rng);
    ring.push_back(cx + k * std::cos(a));
    ring.push_back(cy + k * std::sin(a));
  }
  ring.push_back(ring[0]);
  ring.push_back(ring[1]);
  return ring;
}

// A polygon, with a hole inside every radius, or a random walk of a path.
Parts SeededArea(std::mt19937& rng, double cx, double cy, bool hole) {
  Parts p;
  p.Add(Star(rng, cx, cy, 10, 24, true));
  if (hole) p.Add(Star(rng, cx, cy, 4, 9, false));
  p.Values();
  return p;
}
Parts SeededPath(std::mt19937& rng, double x, double y) {
  std::uniform_real_distribution<double> step(-6, 6);
  Parts p;
  std::vector<double> walk{x, y};
  for (int i = 0; i < 12; ++i) walk.insert(walk.end(), {walk[walk.size() - 2] + step(rng), walk.back() + step(rng)});
  p.Add(walk);
  p.Values();
  return p;
}

struct Range {
  size_t begin, end;
};
Range PartRange(const std::vector<int32_t>& starts, size_t points, size_t p) {
  return {static_cast<size_t>(starts[p]), p + 1 < starts.size() ? static_cast<size_t>(starts[p + 1]) : points};
}

double ResultArea(const QN_PathsResult& r) {
  double a = 0;
  for (size_t p = 0; p < r.partStarts.size(); ++p) {
    const Range k = PartRange(r.partStarts, r.xy.size() / 2, p);
    for (size_t i = k.begin; i + 1 < k.end; ++i) a += r.xy[2 * i + 2] * r.xy[2 * i + 1] - r.xy[2 * i] * r.xy[2 * i + 3];
  }
  return a / 2;  // clockwise exteriors count positive
}
double ResultLength(const QN_PathsResult& r) {
  double l = 0;
  for (size_t p = 0; p < r.partStarts.size(); ++p) {
    const Range k = PartRange(r.partStarts, r.xy.size() / 2, p);
    for (size_t i = k.begin; i + 1 < k.end; ++i) l += std::hypot(r.xy[2 * i + 2] - r.xy[2 * i], r.xy[2 * i + 3] - r.xy[2 * i + 1]);
  }
  return l;
}
double Perimeter(const Parts& s) {
  double l = 0;
  for (size_t p = 0; p < s.starts.size(); ++p) {
    const Range k = PartRange(s.starts, s.xy.size() / 2, p);
    for (size_t i = k.begin; i + 1 < k.end; ++i) l += std::hypot(s.xy[2 * i + 2] - s.xy[2 * i], s.xy[2 * i + 3] - s.xy[2 * i + 1]);
  }
  return l;
}

using Vertex = std::pair<double, double>;
std::set<Vertex> VertexSet(const std::vector<double>& xy) {
  std::set<Vertex> s;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) s.insert({xy[i], xy[i + 1]});
  return s;
}

// Equal counts, and each vertex of one within reach of one of the other.
bool SameVertices(const std::set<Vertex>& a, const std::set<Vertex>& b, double reach) {
  if (a.size() != b.size()) return false;
  for (const Vertex& v : a) {
    bool near = false;
    for (auto it = b.lower_bound({v.first - reach, -INFINITY}); it != b.end() && it->first <= v.first + reach && !near; ++it)
      near = std::fabs(it->second - v.second) <= reach;
    if (!near) return false;
  }
  return true;
}

// GEOS's own answer on the same coordinates, for comparison.
class Reference {
 public:
  Reference() : m_h(GEOS_init_r()) {}
  ~Reference() { GEOS_finish_r(m_h); }
  GEOSGeometry* Make(const Parts& s, bool area) {
    std::vector<GEOSGeometry*> parts;
    for (size_t p = 0; p < s.starts.size(); ++p) {
      const Range k = PartRange(s.starts, s.xy.size() / 2, p);
      GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(m_h, s.xy.data() + 2 * k.begin, static_cast<unsigned>(k.end - k.begin), 0, 0);
      parts.push_back(area ? GEOSGeom_createLinearRing_r(m_h, seq) : GEOSGeom_createLineString_r(m_h, seq));
    }
    if (!area) return GEOSGeom_createCollection_r(m_h, GEOS_MULTILINESTRING, parts.data(), static_cast<unsigned>(parts.size()));
    return GEOSGeom_createPolygon_r(m_h, parts[0], parts.data() + 1, static_cast<unsigned>(parts.size() - 1));
  }
  struct Answer {
    double area = 0, length = 0;
    std::set<Vertex> vertices;
  };
  Answer Of(GEOSGeometry* g, bool lines) {
    Answer a;
    GEOSArea_r(m_h, g, &a.area);
    if (lines) {
      // only the lines of a mixed answer
      const int n = GEOSGetNumGeometries_r(m_h, g);
      for (int i = 0; i < n; ++i) {
        const GEOSGeometry* member = GEOSGetGeometryN_r(m_h, g, i);
        if (GEOSGeomTypeId_r(m_h, member) != GEOS_LINESTRING && GEOSGeomTypeId_r(m_h, member) != GEOS_MULTILINESTRING) continue;
        double l = 0;
        GEOSLength_r(m_h, member, &l);
        a.length += l;
        Collect(member, a.vertices);
      }
    } else {
      Collect(g, a.vertices);
    }
    GEOSGeom_destroy_r(m_h, g);
    return a;
  }
  GEOSContextHandle_t H() const { return m_h; }

 private:
  void Collect(const GEOSGeometry* g, std::set<Vertex>& out) {
    GEOSGeometry* points = GEOSGeom_extractUniquePoints_r(m_h, g);
    const int n = GEOSGetNumGeometries_r(m_h, points);
    for (int i = 0; i < n; ++i) {
      double x = 0, y = 0;
      const GEOSGeometry* p = GEOSGetGeometryN_r(m_h, points, i);
      GEOSGeomGetX_r(m_h, p, &x);
      GEOSGeomGetY_r(m_h, p, &y);
      out.insert({x, y});
    }
    GEOSGeom_destroy_r(m_h, points);
  }
  GEOSContextHandle_t m_h;
};

// Whether some edge of the open paths passes through (x, y) running the way (dx, dy) does.
bool Along(const Parts& paths, double x, double y, double dx, double dy) {
  for (size_t p = 0; p < paths.starts.size(); ++p) {
    const Range k = PartRange(paths.starts, paths.xy.size() / 2, p);
    for (size_t i = k.begin; i + 1 < k.end; ++i) {
      const double* e = paths.xy.data() + 2 * i;
      const double ex = e[2] - e[0], ey = e[3] - e[1];
      const double t = ((x - e[0]) * ex + (y - e[1]) * ey) / (ex * ex + ey * ey);
      if (t < 0 || t > 1 || std::hypot(e[0] + t * ex - x, e[1] + t * ey - y) > 1e-9) continue;
      if (ex * dx + ey * dy > 0) return true;
    }
  }
  return false;
}

class QnOverlay : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(QN_Context_Open(&m_context), QN_OK); }
  void TearDown() override { QN_Context_Close(m_context); }

  QN_PathsResult Overlay(const Parts& a, int32_t ka, const Parts& b, int32_t kb, int32_t option, int32_t kind,
                         QN_Grid grid = {}) {
    QN_PathsResult r;
    const QN_Status st = QN_Shape_Overlay(m_context, grid, a.View(), ka, b.View(), kb, option, kind, &r);
    EXPECT_EQ(st.code, 0) << st.category;
    return r;
  }
  QN_PathsResult Union(const std::vector<Parts>& in, bool symmetric, QN_Grid grid = {}) {
    std::vector<QN_Paths> views;
    for (const Parts& p : in) views.push_back(p.View());
    QN_PathsResult r;
    const QN_Status st = QN_Shape_UnionAreas(m_context, grid, views.data(), static_cast<int32_t>(views.size()), symmetric, &r);
    EXPECT_EQ(st.code, 0) << st.category;
    return r;
  }

  // Every vertex's source: an image (t = 0) is the input vertex bit for bit with its values;
  // else the vertex lies at fraction t along the named edge, Z and M the closed forms there,
  // the ID the edge's ends' shared one. reach: how far snapping may move a vertex off its edge.
  static void CheckSources(const QN_PathsResult& r, const std::vector<const Parts*>& inputs,
                           const std::vector<bool>& rings, double reach, const char* what) {
    const size_t n = r.xy.size() / 2;
    ASSERT_EQ(r.source.size(), n) << what;
    ASSERT_EQ(r.z.size(), n) << what;
    ASSERT_EQ(r.m.size(), n) << what;
    ASSERT_EQ(r.id.size(), n) << what;
    for (size_t i = 0; i < n; ++i) {
      const QN_Source& s = r.source[i];
      ASSERT_GE(s.input, 0) << what << " vertex " << i;
      ASSERT_LT(static_cast<size_t>(s.input), inputs.size()) << what;
      const Parts& in = *inputs[static_cast<size_t>(s.input)];
      const size_t v = static_cast<size_t>(s.vertex);
      ASSERT_LT(v, in.xy.size() / 2) << what;
      const double x = r.xy[2 * i], y = r.xy[2 * i + 1];
      if (s.t == 0) {
        EXPECT_EQ(x, in.xy[2 * v]) << what << " vertex " << i;
        EXPECT_EQ(y, in.xy[2 * v + 1]) << what;
        EXPECT_EQ(r.z[i], in.z[v]) << what;
        EXPECT_EQ(r.m[i], in.m[v]) << what;
        EXPECT_EQ(r.id[i], in.id[v]) << what;
        continue;
      }
      ASSERT_GT(s.t, 0) << what;
      ASSERT_LT(s.t, 1) << what;
      const auto part = static_cast<size_t>(std::upper_bound(in.starts.begin(), in.starts.end(), s.vertex) - in.starts.begin() - 1);
      const Range k = PartRange(in.starts, in.xy.size() / 2, part);
      size_t w = v + 1;
      if (w == k.end) {
        ASSERT_TRUE(rings[static_cast<size_t>(s.input)]) << what;
        w = k.begin;
      }
      const double px = in.xy[2 * v] + s.t * (in.xy[2 * w] - in.xy[2 * v]);
      const double py = in.xy[2 * v + 1] + s.t * (in.xy[2 * w + 1] - in.xy[2 * v + 1]);
      EXPECT_LE(std::hypot(px - x, py - y), reach) << what << " vertex " << i;
      EXPECT_NEAR(r.z[i], ZAt(px, py), 1e-9 * (1 + std::fabs(r.z[i]))) << what;
      EXPECT_NEAR(r.m[i], MAt(px, py), 1e-9 * (1 + std::fabs(r.m[i]))) << what;
      EXPECT_EQ(r.id[i], in.id[v] == in.id[w] ? in.id[v] : 0) << what;
    }
  }

  void* m_context = nullptr;
};

TEST_F(QnOverlay, SeededAreaPairsBesideGeos) {
  std::mt19937 rng(20261231);
  std::uniform_real_distribution<double> shift(-12, 12);
  Reference geos;
  struct Op {
    int32_t option;
    GEOSGeometry* (*reference)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);
  };
  const Op ops[] = {{QN_OPTION_INTERSECTION, GEOSIntersection_r},
                    {QN_OPTION_CLIP, GEOSIntersection_r},
                    {QN_OPTION_DIFFERENCE, GEOSDifference_r},
                    {QN_OPTION_SYMMETRIC_DIFFERENCE, GEOSSymDifference_r},
                    {-1, GEOSUnion_r}};  // -1: the union of the two
  for (int pair = 0; pair < 12; ++pair) {
    const Parts a = SeededArea(rng, 0, 0, pair % 2 == 0);
    const Parts b = SeededArea(rng, shift(rng), shift(rng), pair % 3 == 0);
    const double tolerance = 1e-9 * (Perimeter(a) + Perimeter(b));
    GEOSGeometry* ga = geos.Make(a, true);
    GEOSGeometry* gb = geos.Make(b, true);
    for (const Op& op : ops) {
      const QN_PathsResult r = op.option < 0 ? Union({a, b}, false)
                                             : Overlay(a, QN_SHAPE_AREA, b, QN_SHAPE_AREA, op.option, QN_SHAPE_AREA);
      const Reference::Answer want = geos.Of(op.reference(geos.H(), ga, gb), false);
      EXPECT_NEAR(ResultArea(r), want.area, tolerance) << "pair " << pair << " option " << op.option;
      EXPECT_EQ(VertexSet(r.xy), want.vertices) << "pair " << pair << " option " << op.option;
      CheckSources(r, {&a, &b}, {true, true}, 1e-9, "areas");
      // On a grid the areas agree within the grid's reach along the boundary.
      const QN_Grid grid{-3, 7, 1e4};
      const QN_PathsResult onGrid = op.option < 0 ? Union({a, b}, false, grid)
                                                  : Overlay(a, QN_SHAPE_AREA, b, QN_SHAPE_AREA, op.option, QN_SHAPE_AREA, grid);
      EXPECT_NEAR(ResultArea(onGrid), want.area, 1e-4 * (Perimeter(a) + Perimeter(b))) << "grid, pair " << pair;
      CheckSources(onGrid, {&a, &b}, {true, true}, 1e-4, "areas on a grid");
      // On a coarse grid crossings land near other edges: still valid on it, the area near.
      const QN_Grid coarse{0.3, 0.1, 4};
      const QN_PathsResult rough = op.option < 0 ? Union({a, b}, false, coarse)
                                                 : Overlay(a, QN_SHAPE_AREA, b, QN_SHAPE_AREA, op.option, QN_SHAPE_AREA, coarse);
      EXPECT_NEAR(ResultArea(rough), want.area, 0.25 * (Perimeter(a) + Perimeter(b))) << "coarse, pair " << pair;
      QN_Paths back;
      back.partCount = static_cast<int32_t>(rough.partStarts.size());
      back.partStarts = rough.partStarts.data();
      back.pointCount = static_cast<int32_t>(rough.xy.size() / 2);
      back.xy = rough.xy.data();
      int32_t reason = -1;
      EXPECT_EQ(QN_Shape_Validate(m_context, coarse, back, QN_SHAPE_AREA, &reason).code, 0);
      EXPECT_EQ(reason, QN_REASON_SIMPLE) << "coarse, pair " << pair << " option " << op.option;
    }
    GEOSGeom_destroy_r(geos.H(), ga);
    GEOSGeom_destroy_r(geos.H(), gb);
  }
}

// The result's rings as written (each exterior clockwise, followed by its holes) as GEOS polygons;
// null where a ring runs the wrong way.
GEOSGeometry* AsWritten(GEOSContextHandle_t h, const QN_PathsResult& r) {
  std::vector<GEOSGeometry*> polygons, holes;
  GEOSGeometry* shell = nullptr;
  auto close = [&] {
    if (shell) polygons.push_back(GEOSGeom_createPolygon_r(h, shell, holes.data(), static_cast<unsigned>(holes.size())));
    shell = nullptr;
    holes.clear();
  };
  bool turned = false;
  for (size_t p = 0; p < r.partStarts.size(); ++p) {
    const Range k = PartRange(r.partStarts, r.xy.size() / 2, p);
    double twice = 0;
    for (size_t i = k.begin; i + 1 < k.end; ++i) twice += r.xy[2 * i] * r.xy[2 * i + 3] - r.xy[2 * i + 2] * r.xy[2 * i + 1];
    GEOSGeometry* ring = GEOSGeom_createLinearRing_r(
        h, GEOSCoordSeq_copyFromBuffer_r(h, r.xy.data() + 2 * k.begin, static_cast<unsigned>(k.end - k.begin), 0, 0));
    if (twice < 0) {
      close();
      shell = ring;
    } else if (shell) {
      holes.push_back(ring);
    } else {
      turned = true;
      GEOSGeom_destroy_r(h, ring);
    }
  }
  close();
  GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, polygons.data(), static_cast<unsigned>(polygons.size()));
  if (!turned) return all;
  GEOSGeom_destroy_r(h, all);
  return nullptr;
}

TEST_F(QnOverlay, AnswersOffTheGridValidAsWritten) {
  // Input vertices take back their exact coordinates unless that would make the answer invalid
  // or turn a ring over: on fine and coarse grids the answer, in the coordinates it was given, is
  // valid with its exteriors clockwise and its holes counter-clockwise.
  std::mt19937 rng(4545);
  std::uniform_real_distribution<double> shift(-12, 12);
  Reference geos;
  const QN_Grid grids[] = {{-3, 7, 1e4}, {0.3, 0.1, 4}, {0.05, 0.02, 1.5}};
  for (int pair = 0; pair < 12; ++pair) {
    const Parts a = SeededArea(rng, 0, 0, pair % 2 == 0);
    const Parts b = SeededArea(rng, shift(rng), shift(rng), pair % 3 == 0);
    for (const QN_Grid& grid : grids)
      for (int32_t option : {int32_t{QN_OPTION_INTERSECTION}, int32_t{QN_OPTION_DIFFERENCE}, int32_t{QN_OPTION_SYMMETRIC_DIFFERENCE}, int32_t{-1}}) {
        SCOPED_TRACE(::testing::Message() << "pair " << pair << " units " << grid.units << " option " << option);
        const QN_PathsResult r = option < 0 ? Union({a, b}, false, grid)
                                            : Overlay(a, QN_SHAPE_AREA, b, QN_SHAPE_AREA, option, QN_SHAPE_AREA, grid);
        GEOSGeometry* written = AsWritten(geos.H(), r);
        ASSERT_NE(written, nullptr) << "a ring runs the wrong way";
        EXPECT_EQ(GEOSisValid_r(geos.H(), written), 1) << GEOSisValidReason_r(geos.H(), written);
        GEOSGeom_destroy_r(geos.H(), written);
      }
  }
}

TEST_F(QnOverlay, SeededPathPairsBesideGeos) {
  std::mt19937 rng(7);
  Reference geos;
  for (int pair = 0; pair < 12; ++pair) {
    const Parts path = SeededPath(rng, -5, -5);
    const Parts other = SeededPath(rng, 5, -5);
    const Parts area = SeededArea(rng, 0, 0, pair % 2 == 0);
    GEOSGeometry* gp = geos.Make(path, false);
    GEOSGeometry* go = geos.Make(other, false);
    GEOSGeometry* ga = geos.Make(area, true);
    struct Case {
      const char* what;
      const Parts* a;
      int32_t ka;
      const Parts* b;
      int32_t kb;
      int32_t option;
      GEOSGeometry* want;  // GEOS's answer
      int32_t direction;   // the input whose direction the pieces keep
    };
    const Case cases[] = {
        {"path in area", &path, QN_SHAPE_PATHS, &area, QN_SHAPE_AREA, QN_OPTION_INTERSECTION,
         GEOSIntersection_r(geos.H(), gp, ga), 0},
        {"area clipping a path", &area, QN_SHAPE_AREA, &path, QN_SHAPE_PATHS, QN_OPTION_INTERSECTION,
         GEOSIntersection_r(geos.H(), gp, ga), 1},
        {"path outside area", &path, QN_SHAPE_PATHS, &area, QN_SHAPE_AREA, QN_OPTION_DIFFERENCE,
         GEOSDifference_r(geos.H(), gp, ga), 0},
        {"path less path", &path, QN_SHAPE_PATHS, &other, QN_SHAPE_PATHS, QN_OPTION_DIFFERENCE,
         GEOSDifference_r(geos.H(), gp, go), 0},
        {"paths' symmetric difference", &path, QN_SHAPE_PATHS, &other, QN_SHAPE_PATHS,
         QN_OPTION_SYMMETRIC_DIFFERENCE, GEOSSymDifference_r(geos.H(), gp, go), -1},
    };
    for (const Case& c : cases) {
      const QN_PathsResult r = Overlay(*c.a, c.ka, *c.b, c.kb, c.option, QN_SHAPE_PATHS);
      const Reference::Answer want = geos.Of(c.want, true);
      EXPECT_NEAR(ResultLength(r), want.length, 1e-9 * (Perimeter(*c.a) + Perimeter(*c.b))) << c.what << " " << pair;
      EXPECT_EQ(VertexSet(r.xy), want.vertices) << c.what << " " << pair;
      CheckSources(r, {c.a, c.b}, {c.ka == QN_SHAPE_AREA, c.kb == QN_SHAPE_AREA}, 1e-9, c.what);
      // Each segment runs as an edge of the direction's input under it runs.
      for (size_t p = 0; p < r.partStarts.size(); ++p) {
        const Range k = PartRange(r.partStarts, r.xy.size() / 2, p);
        for (size_t i = k.begin; i + 1 < k.end; ++i) {
          const double mx = (r.xy[2 * i] + r.xy[2 * i + 2]) / 2, my = (r.xy[2 * i + 1] + r.xy[2 * i + 3]) / 2;
          const double dx = r.xy[2 * i + 2] - r.xy[2 * i], dy = r.xy[2 * i + 3] - r.xy[2 * i + 1];
          EXPECT_TRUE(Along(c.direction == 1 ? *c.b : *c.a, mx, my, dx, dy) ||
                      (c.direction < 0 && Along(*c.b, mx, my, dx, dy)))
              << c.what << " " << pair << " segment " << i;
        }
      }
    }
    for (GEOSGeometry* g : {gp, go, ga}) GEOSGeom_destroy_r(geos.H(), g);
  }
}

TEST_F(QnOverlay, LinePiecesMergedInTheirDirection) {
  // A path cut by another at (5, 0): the difference keeps it whole, one part from (0, 0) with the
  // crossing as a new vertex; a path run backwards through a square comes out backwards.
  Parts path;
  path.Add({0, 0, 10, 0});
  path.Values();
  Parts cut;
  cut.Add({5, -1, 5, 1});
  cut.Values();
  QN_PathsResult r = Overlay(path, QN_SHAPE_PATHS, cut, QN_SHAPE_PATHS, QN_OPTION_DIFFERENCE, QN_SHAPE_PATHS);
  ASSERT_EQ(r.partStarts.size(), 1u);
  EXPECT_EQ(r.xy, (std::vector<double>{0, 0, 5, 0, 10, 0}));
  EXPECT_EQ(r.z[1], ZAt(5, 0));
  EXPECT_EQ(r.source[1].t, 0.5);

  Parts back;
  back.Add({12, 2, 8, 2, 4, 2, -2, 2});
  back.Values();
  Parts box;
  box.Add(Square(0, 0, 6));
  box.Values();
  r = Overlay(box, QN_SHAPE_AREA, back, QN_SHAPE_PATHS, QN_OPTION_INTERSECTION, QN_SHAPE_PATHS);
  ASSERT_EQ(r.partStarts.size(), 1u);
  EXPECT_EQ(r.xy, (std::vector<double>{6, 2, 4, 2, 0, 2}));
  // the square's side first (input 0), where both inputs pass
  EXPECT_EQ(r.source[0].input, 0);
  EXPECT_EQ(r.source[1].input, 1);
  EXPECT_EQ(r.z[0], ZAt(6, 2));

  // A closed path broken by a touching line comes back as one closed path.
  Parts loop;
  loop.Add(Square(0, 0, 4));
  loop.Values();
  Parts touch;
  touch.Add({4, 2, 8, 2});
  touch.Values();
  r = Overlay(loop, QN_SHAPE_PATHS, touch, QN_SHAPE_PATHS, QN_OPTION_DIFFERENCE, QN_SHAPE_PATHS);
  ASSERT_EQ(r.partStarts.size(), 1u);
  EXPECT_EQ(r.xy.size(), 12u);  // five corners and the touch, closed
  EXPECT_EQ(r.xy[0], r.xy[10]);
  EXPECT_EQ(r.xy[1], r.xy[11]);
}

TEST_F(QnOverlay, ValuesAtNewVertices) {
  // A path cut twice: on its first edge (Z 0 to 10, M 1 to 2, IDs 5 and 5) at a quarter, on its
  // second (Z 10 to none, M 2 to 3, IDs 5 and 7) halfway.
  Parts path;
  path.Add({0, 0, 8, 0, 8, 8});
  path.z = {0, 10, std::numeric_limits<double>::quiet_NaN()};
  path.m = {1, 2, 3};
  path.id = {5, 5, 7};
  Parts cuts;
  cuts.Add({2, -1, 2, 1});
  cuts.Add({7, 4, 9, 4});
  const QN_PathsResult r = Overlay(path, QN_SHAPE_PATHS, cuts, QN_SHAPE_PATHS, QN_OPTION_DIFFERENCE, QN_SHAPE_PATHS);
  ASSERT_EQ(r.xy, (std::vector<double>{0, 0, 2, 0, 8, 0, 8, 4, 8, 8}));
  ASSERT_EQ(r.z.size(), 5u);
  EXPECT_EQ(r.z[1], 2.5);
  EXPECT_EQ(r.m[1], 1.25);
  EXPECT_EQ(r.id[1], 5);
  EXPECT_TRUE(std::isnan(r.z[3]));
  EXPECT_EQ(r.m[3], 2.5);
  EXPECT_EQ(r.id[3], 0);
  EXPECT_EQ(r.id[4], 7);  // an input vertex keeps its own
  EXPECT_TRUE(std::isnan(r.z[4]));
  EXPECT_EQ(r.source[3].vertex, 1);
  EXPECT_EQ(r.source[3].t, 0.5);
}

TEST_F(QnOverlay, PointResultsAreIsolatedCrossingsAndTouches) {
  struct Case {
    const char* what;
    std::vector<double> a, b;
    std::set<Vertex> points;
  };
  const Case cases[] = {
      {"crossing", {0, 0, 4, 4}, {0, 4, 4, 0}, {{2, 2}}},
      {"touch at an end", {0, 0, 2, 0}, {2, 0, 2, 3}, {{2, 0}}},
      {"overlap gives none, its crossing one", {0, 0, 6, 0, 6, 6}, {2, 0, 4, 0, 4, 3, 8, 3}, {{6, 3}}},
      {"apart", {0, 0, 1, 0}, {0, 1, 1, 1}, {}},
  };
  for (const Case& c : cases) {
    Parts a, b;
    a.Add(c.a);
    a.Values();
    b.Add(c.b);
    b.Values();
    const QN_PathsResult r = Overlay(a, QN_SHAPE_PATHS, b, QN_SHAPE_PATHS, QN_OPTION_INTERSECTION, QN_SHAPE_POINTS);
    EXPECT_EQ(VertexSet(r.xy), c.points) << c.what;
    EXPECT_EQ(r.partStarts.size(), c.points.size()) << c.what;  // each point a part
    CheckSources(r, {&a, &b}, {false, false}, 1e-12, c.what);
  }
  // Two squares' boundaries meet in two points.
  Parts s, t;
  s.Add(Square(0, 0, 2));
  t.Add(Square(1, 1, 2));
  const QN_PathsResult r = Overlay(s, QN_SHAPE_AREA, t, QN_SHAPE_AREA, QN_OPTION_INTERSECTION, QN_SHAPE_POINTS);
  EXPECT_EQ(VertexSet(r.xy), (std::set<Vertex>{{1, 2}, {2, 1}}));
}

TEST_F(QnOverlay, PositionsOfTwoSquares) {
  // Areas of intersection, difference, symmetric difference and union by closed forms.
  struct Case {
    const char* what;
    std::vector<std::vector<double>> a, b;
    double both, aOnly, either, all;
  };
  const Case cases[] = {
      {"disjoint", {Square(0, 0, 2)}, {Square(5, 5, 1)}, 0, 4, 5, 5},
      {"touching along a side", {Square(0, 0, 2)}, {Square(2, 0, 2)}, 0, 4, 8, 8},
      {"touching at a corner", {Square(0, 0, 2)}, {Square(2, 2, 2)}, 0, 4, 8, 8},
      {"identical", {Square(0, 0, 2)}, {Square(0, 0, 2)}, 4, 0, 0, 4},
      {"nested", {Square(0, 0, 4)}, {Square(1, 1, 1)}, 1, 15, 15, 16},
      {"in the hole", {Square(0, 0, 4), {1, 1, 3, 1, 3, 3, 1, 3, 1, 1}}, {Square(1.5, 1.5, 1)}, 0, 12, 13, 13},
      {"first empty", {}, {Square(0, 0, 2)}, 0, 0, 4, 4},
      {"both empty", {}, {}, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Parts a, b;
    for (const auto& ring : c.a) a.Add(ring);
    for (const auto& ring : c.b) b.Add(ring);
    a.Values();
    b.Values();
    const std::pair<int32_t, double> expected[] = {{QN_OPTION_INTERSECTION, c.both},
                                                   {QN_OPTION_DIFFERENCE, c.aOnly},
                                                   {QN_OPTION_SYMMETRIC_DIFFERENCE, c.either}};
    for (const auto& [option, area] : expected) {
      const QN_PathsResult r = Overlay(a, QN_SHAPE_AREA, b, QN_SHAPE_AREA, option, QN_SHAPE_AREA);
      EXPECT_NEAR(ResultArea(r), area, 1e-12) << c.what << " option " << option;
      CheckSources(r, {&a, &b}, {true, true}, 1e-12, c.what);
    }
    const QN_PathsResult u = Union({a, b}, false);
    EXPECT_NEAR(ResultArea(u), c.all, 1e-12) << c.what;
    CheckSources(u, {&a, &b}, {true, true}, 1e-12, c.what);
  }
}

TEST_F(QnOverlay, ResultsGroupedClockwiseWithHolesAfter) {
  // A frame less a square at its centre: one exterior (clockwise) and then its hole.
  Parts frame, middle;
  frame.Add(Square(0, 0, 6));
  middle.Add(Square(2, 2, 2));
  QN_PathsResult r = Overlay(frame, QN_SHAPE_AREA, middle, QN_SHAPE_AREA, QN_OPTION_DIFFERENCE, QN_SHAPE_AREA);
  ASSERT_EQ(r.partStarts.size(), 2u);
  auto ringArea = [&](size_t p) {
    const Range k = PartRange(r.partStarts, r.xy.size() / 2, p);
    double a = 0;
    for (size_t i = k.begin; i + 1 < k.end; ++i) a += r.xy[2 * i] * r.xy[2 * i + 3] - r.xy[2 * i + 2] * r.xy[2 * i + 1];
    return a / 2;
  };
  EXPECT_EQ(ringArea(0), -36);
  EXPECT_EQ(ringArea(1), 4);
  // Without Z, M or IDs in the inputs none come out; the sources do.
  EXPECT_TRUE(r.z.empty());
  EXPECT_TRUE(r.m.empty());
  EXPECT_TRUE(r.id.empty());
  EXPECT_EQ(r.source.size(), r.xy.size() / 2);
}

TEST_F(QnOverlay, StatusesBeforeGeos) {
  Parts good;
  good.Add(Square(0, 0, 1));
  Parts bad = good;
  bad.xy[2] = std::numeric_limits<double>::quiet_NaN();
  Parts misstarted = good;
  misstarted.starts = {1};
  struct Case {
    const char* what;
    const Parts* a;
    int32_t ka;
    const Parts* b;
    int32_t kb;
    int32_t option, kind;
  };
  const Case cases[] = {
      {"NaN coordinate", &good, QN_SHAPE_AREA, &bad, QN_SHAPE_AREA, QN_OPTION_INTERSECTION, QN_SHAPE_AREA},
      {"malformed starts", &misstarted, QN_SHAPE_AREA, &good, QN_SHAPE_AREA, QN_OPTION_INTERSECTION, QN_SHAPE_AREA},
      {"unknown option", &good, QN_SHAPE_AREA, &good, QN_SHAPE_AREA, 18, QN_SHAPE_AREA},
      {"area result of a path", &good, QN_SHAPE_PATHS, &good, QN_SHAPE_AREA, QN_OPTION_INTERSECTION, QN_SHAPE_AREA},
      {"points as an input kind", &good, QN_SHAPE_POINTS, &good, QN_SHAPE_AREA, QN_OPTION_INTERSECTION, QN_SHAPE_PATHS},
      {"unknown result kind", &good, QN_SHAPE_AREA, &good, QN_SHAPE_AREA, QN_OPTION_INTERSECTION, 4},
  };
  for (const Case& c : cases) {
    QN_PathsResult r;
    r.xy = {42};
    const QN_Status st = QN_Shape_Overlay(m_context, {}, c.a->View(), c.ka, c.b->View(), c.kb, c.option, c.kind, &r);
    EXPECT_EQ(st.category, 2) << c.what;
    EXPECT_EQ(st.code, 13) << c.what;
    EXPECT_EQ(r.xy, std::vector<double>{42}) << c.what;  // untouched
  }
  QN_PathsResult r;
  EXPECT_EQ(QN_Shape_Overlay(nullptr, {}, good.View(), QN_SHAPE_AREA, good.View(), QN_SHAPE_AREA,
                             QN_OPTION_INTERSECTION, QN_SHAPE_AREA, &r).category, 3);
  EXPECT_EQ(QN_Shape_Overlay(m_context, {}, good.View(), QN_SHAPE_AREA, good.View(), QN_SHAPE_AREA,
                             QN_OPTION_INTERSECTION, QN_SHAPE_AREA, nullptr).code, 13);
  // Beyond the grid's range.
  Parts far;
  far.Add(Square(1e6, 0, 1));
  EXPECT_EQ(QN_Shape_Overlay(m_context, {0, 0, 1e12}, far.View(), QN_SHAPE_AREA, good.View(), QN_SHAPE_AREA,
                             QN_OPTION_INTERSECTION, QN_SHAPE_AREA, &r).code, 13);
  // The union's refusals.
  const QN_Paths views[] = {good.View(), bad.View()};
  EXPECT_EQ(QN_Shape_UnionAreas(m_context, {}, views, 2, false, &r).code, 13);
  EXPECT_EQ(QN_Shape_UnionAreas(m_context, {}, views, -1, false, &r).code, 13);
  EXPECT_EQ(QN_Shape_UnionAreas(m_context, {}, nullptr, 1, false, &r).code, 13);
  EXPECT_EQ(QN_Shape_UnionAreas(nullptr, {}, views, 1, false, &r).category, 3);
  EXPECT_EQ(QN_Shape_UnionAreas(m_context, {}, views, 0, false, &r).code, 0);
  EXPECT_TRUE(r.xy.empty());
}

// Overlapping seeded polygons in loose groups: clusters, lone inputs and empties among them.
std::vector<Parts> SeededField(uint32_t seed, int count, double spread) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> at(0, spread);
  std::vector<Parts> field;
  for (int i = 0; i < count; ++i) field.push_back(i % 17 == 5 ? Parts{} : SeededArea(rng, at(rng), at(rng), i % 5 == 0));
  for (Parts& p : field) p.Values();
  return field;
}

TEST_F(QnOverlay, UnionOfManyBesideGeos) {
  Reference geos;
  for (const double spread : {60.0, 400.0}) {  // one dense cluster; many clusters and lone inputs
    const std::vector<Parts> field = SeededField(11, 160, spread);
    std::vector<GEOSGeometry*> members;
    double perimeter = 0;
    for (const Parts& p : field)
      if (!p.starts.empty()) {
        members.push_back(geos.Make(p, true));
        perimeter += Perimeter(p);
      }
    GEOSGeometry* all = GEOSGeom_createCollection_r(geos.H(), GEOS_MULTIPOLYGON, members.data(), static_cast<unsigned>(members.size()));
    const Reference::Answer want = geos.Of(GEOSUnaryUnion_r(geos.H(), all), false);
    GEOSGeom_destroy_r(geos.H(), all);
    const QN_PathsResult r = Union(field, false);
    EXPECT_NEAR(ResultArea(r), want.area, 1e-9 * perimeter) << spread;
    // Crossings found in another order differ from GEOS's by a few ulps.
    EXPECT_TRUE(SameVertices(VertexSet(r.xy), want.vertices, 1e-12 * spread)) << spread;
    std::vector<const Parts*> inputs;
    for (const Parts& p : field) inputs.push_back(&p);
    CheckSources(r, inputs, std::vector<bool>(field.size(), true), 1e-9, "union");
  }
}

TEST_F(QnOverlay, SymmetricDifferenceOfMany) {
  // Three squares in a row, each overlapping the next by half: what an odd number covers.
  std::vector<Parts> row(3);
  for (int i = 0; i < 3; ++i) {
    row[static_cast<size_t>(i)].Add(Square(2.0 * i, 0, 4));
    row[static_cast<size_t>(i)].Values();
  }
  // covered once: [0,2] and [6,8] (8 + 8); twice: [2,4] and [4,6]; the middle [2,6] by
  // two squares except nowhere three: total odd-covered area 16
  const QN_PathsResult r = Union(row, true);
  EXPECT_NEAR(ResultArea(r), 16, 1e-12);
  Parts apart;
  apart.Add(Square(20, 0, 1));
  apart.Values();
  row.push_back(apart);
  EXPECT_NEAR(ResultArea(Union(row, true)), 17, 1e-12);  // a lone input taken whole
}

TEST_F(QnOverlay, LoneInputsComeBackWhole) {
  // A lone valid input is not overlaid: its vertices come back exactly, exterior clockwise.
  Parts ccw;
  ccw.Add({0, 0, 3, 0, 3, 3, 0, 3, 0, 0});
  ccw.Values();
  Parts bowtie;  // invalid: taken in its valid form
  bowtie.Add({10, 0, 10, 2, 12, 0, 12, 2, 10, 0});
  bowtie.Values();
  const QN_PathsResult r = Union({ccw, bowtie}, false);
  EXPECT_NEAR(ResultArea(r), 9 + 2, 1e-12);
  EXPECT_EQ(r.partStarts.size(), 3u);
  CheckSources(r, {&ccw, &bowtie}, {true, true}, 1e-12, "lone");
}

TEST_F(QnOverlay, InvalidMembersTakeTheirValidForm) {
  // A bow-tie (two triangles of area 1 meeting at (1, 1)) with a square over its right half, and
  // a ring given twice: each input counts in its simplified form.
  Parts bowtie;
  bowtie.Add({0, 0, 0, 2, 2, 0, 2, 2, 0, 0});
  Parts square;
  square.Add(Square(1.5, 0, 2));
  Parts twice;
  twice.Add(Square(-3, 0, 2));
  twice.Add(Square(-3, 0, 2));
  Parts neighbour;
  neighbour.Add(Square(-2, 0, 1));
  // right triangle (x from 1 to 2, |y - 1| <= x - 1) less the square's part x >= 1.5: the
  // triangle's area left of 1.5 is 0.25; square 4; the left triangle 1
  EXPECT_NEAR(ResultArea(Union({bowtie, square}, false)), 1 + 0.25 + 4, 1e-12);
  // a ring given twice is kept once (as simplification keeps it), the neighbour half inside it
  EXPECT_NEAR(ResultArea(Union({twice, neighbour}, false)), 4, 1e-12);
  EXPECT_NEAR(ResultArea(Union({twice}, false)), 4, 1e-12);  // alone
}

// The answers of one thread, to compare with those of many.
std::vector<std::vector<double>> Answers(void* context) {
  std::vector<std::vector<double>> out;
  const std::vector<Parts> field = SeededField(3, 160, 120);
  std::vector<QN_Paths> views;
  for (const Parts& p : field) views.push_back(p.View());
  for (bool symmetric : {false, true}) {
    QN_PathsResult r;
    if (QN_Shape_UnionAreas(context, {0, 0, 1e6}, views.data(), static_cast<int32_t>(views.size()), symmetric, &r).code != 0) return {};
    out.push_back(r.xy);
    out.push_back(r.z);
  }
  for (size_t i = 0; i + 1 < field.size(); i += 7)
    for (int32_t option : {QN_OPTION_INTERSECTION, QN_OPTION_DIFFERENCE, QN_OPTION_SYMMETRIC_DIFFERENCE}) {
      QN_PathsResult r;
      if (QN_Shape_Overlay(context, {0, 0, 1e6}, views[i], QN_SHAPE_AREA, views[i + 1], QN_SHAPE_AREA, option,
                           QN_SHAPE_AREA, &r).code != 0)
        return {};
      out.push_back(r.xy);
      out.push_back(r.m);
    }
  return out;
}

TEST(QnOverlayThreads, EachThreadMatchesOneThread) {
  void* context = nullptr;
  ASSERT_EQ(QN_Context_Open(&context), QN_OK);
  const std::vector<std::vector<double>> once = Answers(context);
  QN_Context_Close(context);
  ASSERT_FALSE(once.empty());
  constexpr int c_threads = 8;
  std::vector<std::vector<std::vector<double>>> got(c_threads);
  std::vector<std::thread> threads;
  for (int t = 0; t < c_threads; ++t)
    threads.emplace_back([t, &got] {
      void* own = nullptr;
      if (QN_Context_Open(&own) != QN_OK) return;
      got[static_cast<size_t>(t)] = Answers(own);
      QN_Context_Close(own);
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < c_threads; ++t) {
    const auto& g = got[static_cast<size_t>(t)];
    ASSERT_EQ(g.size(), once.size()) << t;
    for (size_t k = 0; k < once.size(); ++k) {
      ASSERT_EQ(g[k].size(), once[k].size()) << t << " " << k;
      // NaN-aware bit comparison (an empty answer has no data to compare)
      if (!once[k].empty()) {
        EXPECT_EQ(0, std::memcmp(g[k].data(), once[k].data(), once[k].size() * sizeof(double))) << t << " " << k;
      }
    }
  }
}

}  // namespace
}  // namespace vxtest::qn
