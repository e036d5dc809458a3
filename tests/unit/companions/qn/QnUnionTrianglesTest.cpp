// The union of triangles by one cascaded union against the general union of the same inputs:
// the same area on the grid, vertex for vertex equal up to GEOS's topology, valid as written,
// triangles that collapse on the grid dropped, and its refusals.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <cmath>
#include <random>
#include <vector>

#include "qn/qn.h"
#include "qn/qn_triangles.h"

namespace vxtest::qn {
namespace {

const int32_t c_oneRing[1] = {0};

class QnUnionTriangles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(QN_Context_Open(&m_context), QN_OK); }
  void TearDown() override { QN_Context_Close(m_context); }

  // Triangles as closed rings of four points each.
  static std::vector<QN_Paths> Views(const std::vector<double>& rings) {
    std::vector<QN_Paths> views(rings.size() / 8);
    for (size_t t = 0; t < views.size(); ++t) {
      views[t].partCount = 1;
      views[t].partStarts = c_oneRing;
      views[t].pointCount = 4;
      views[t].xy = rings.data() + 8 * t;
    }
    return views;
  }
  void* m_context = nullptr;
};

// What an odd number of the result's rings encloses (exteriors and holes alike).
GEOSGeometry* ToGeos(GEOSContextHandle_t h, const QN_PathsResult& r) {
  GEOSGeometry* all = GEOSGeom_createEmptyPolygon_r(h);
  for (size_t p = 0; p < r.partStarts.size() && all; ++p) {
    const size_t from = static_cast<size_t>(r.partStarts[p]);
    const size_t to = p + 1 < r.partStarts.size() ? static_cast<size_t>(r.partStarts[p + 1]) : r.xy.size() / 2;
    GEOSGeometry* ring = GEOSGeom_createPolygon_r(
        h,
        GEOSGeom_createLinearRing_r(
            h, GEOSCoordSeq_copyFromBuffer_r(h, r.xy.data() + 2 * from, static_cast<unsigned>(to - from), 0, 0)),
        nullptr, 0);
    GEOSGeometry* next = GEOSSymDifference_r(h, all, ring);
    GEOSGeom_destroy_r(h, ring);
    GEOSGeom_destroy_r(h, all);
    all = next;
  }
  return all;
}

// The result as it is written: each clockwise ring opens a polygon, the rings after it are its
// holes.
GEOSGeometry* AsWritten(GEOSContextHandle_t h, const QN_PathsResult& r) {
  std::vector<GEOSGeometry*> polygons;
  std::vector<std::vector<GEOSGeometry*>> holes;
  std::vector<GEOSGeometry*> shells;
  for (size_t p = 0; p < r.partStarts.size(); ++p) {
    const size_t from = static_cast<size_t>(r.partStarts[p]);
    const size_t to = p + 1 < r.partStarts.size() ? static_cast<size_t>(r.partStarts[p + 1]) : r.xy.size() / 2;
    GEOSCoordSequence* points =
        GEOSCoordSeq_copyFromBuffer_r(h, r.xy.data() + 2 * from, static_cast<unsigned>(to - from), 0, 0);
    char ccw = 0;
    GEOSCoordSeq_isCCW_r(h, points, &ccw);
    GEOSGeometry* ring = GEOSGeom_createLinearRing_r(h, points);
    if (!ccw || shells.empty()) {
      shells.push_back(ring);
      holes.emplace_back();
    } else {
      holes.back().push_back(ring);
    }
  }
  for (size_t i = 0; i < shells.size(); ++i)
    polygons.push_back(GEOSGeom_createPolygon_r(h, shells[i], holes[i].data(), static_cast<unsigned>(holes[i].size())));
  return GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, polygons.data(), static_cast<unsigned>(polygons.size()));
}

struct Field {
  const char* what;
  uint32_t seed;
  int count;
  double spread, size;  // where the triangles lie, how large they are
  double units;         // the grid's
  // Relative, for the areas and for the area between the two: on a coarse grid the clusters'
  // answers round differently.
  double areaTolerance, apartTolerance;
};

std::vector<double> Triangles(const Field& f) {
  std::mt19937 rng(f.seed);
  std::uniform_real_distribution<double> at(0, f.spread), side(-f.size, f.size);
  std::vector<double> rings;
  for (int i = 0; i < f.count; ++i) {
    const double x = at(rng), y = at(rng);
    double p[6] = {x, y, x + side(rng), y + side(rng), x + side(rng), y + side(rng)};
    if (i % 13 == 4) p[4] = 2 * p[2] - p[0], p[5] = 2 * p[3] - p[1];  // in a line: no area
    rings.insert(rings.end(), {p[0], p[1], p[2], p[3], p[4], p[5], p[0], p[1]});
  }
  return rings;
}

TEST_F(QnUnionTriangles, SameAnswerAsTheGeneralUnion) {
  const Field fields[] = {
      {"one dense cluster off the grid", 3, 300, 20, 3, 1000, 1e-6, 2e-6},
      {"many clusters and lone triangles", 5, 300, 400, 4, 1000, 1e-6, 2e-6},
      {"triangles that collapse on a coarse grid", 7, 200, 30, 0.6, 2, 3e-2, 0.1},
      {"no grid", 9, 200, 25, 3, 0, 1e-9, 1e-9},
  };
  GEOSContextHandle_t h = GEOS_init_r();
  for (const Field& f : fields) {
    const std::vector<double> rings = Triangles(f);
    const std::vector<QN_Paths> views = Views(rings);
    const QN_Grid grid{-1.25, 0.5, f.units};
    QN_PathsResult ours, general;
    ASSERT_EQ(QN_Shape_UnionTriangles(m_context, grid, views.data(), f.count, &ours).code, 0) << f.what;
    ASSERT_EQ(QN_Shape_UnionAreas(m_context, grid, views.data(), f.count, false, &general).code, 0) << f.what;
    ASSERT_FALSE(ours.xy.empty()) << f.what;
    // On a grid, valid as written: most clusters' answers are written without a validity pass.
    if (f.units > 0) {
      GEOSGeometry* written = AsWritten(h, ours);
      ASSERT_NE(written, nullptr) << f.what;
      EXPECT_EQ(GEOSisValid_r(h, written), 1) << f.what << ": " << GEOSisValidReason_r(h, written);
      GEOSGeom_destroy_r(h, written);
    }
    GEOSGeometry* a = ToGeos(h, ours);
    GEOSGeometry* b = ToGeos(h, general);
    ASSERT_NE(a, nullptr) << f.what;
    ASSERT_NE(b, nullptr) << f.what;
    double areaA = 0, areaB = 0;
    GEOSArea_r(h, a, &areaA);
    GEOSArea_r(h, b, &areaB);
    EXPECT_NEAR(areaA, areaB, f.areaTolerance * areaB) << f.what;
    // Not only the same area: the same place, up to what the grid may move.
    GEOSGeometry* apart = GEOSSymDifference_r(h, a, b);
    double areaApart = -1;
    ASSERT_NE(apart, nullptr) << f.what;
    GEOSArea_r(h, apart, &areaApart);
    EXPECT_LE(areaApart, f.apartTolerance * areaB) << f.what;
    GEOSGeom_destroy_r(h, apart);
    GEOSGeom_destroy_r(h, a);
    GEOSGeom_destroy_r(h, b);
  }
  GEOS_finish_r(h);
}

TEST_F(QnUnionTriangles, RefusesWhatIsNotATriangle) {
  const double xy[] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
  const int32_t twoRings[2] = {0, 2};
  QN_Paths square{1, c_oneRing, 5, xy}, split{2, twoRings, 4, xy}, triangle{1, c_oneRing, 4, xy};
  const double far[] = {0, 0, NAN, 1, 1, 1, 0, 0};
  QN_Paths notFinite{1, c_oneRing, 4, far};
  QN_PathsResult r;
  struct Case {
    const char* what;
    void* context;
    const QN_Paths* inputs;
    int32_t count;
    int32_t category, code;
  } cases[] = {
      {"five points", m_context, &square, 1, 2, 13},
      {"two rings", m_context, &split, 1, 2, 13},
      {"a coordinate not a number", m_context, &notFinite, 1, 2, 13},
      {"a negative count", m_context, &triangle, -1, 2, 13},
      {"no inputs", m_context, nullptr, 1, 2, 13},
      {"no context", nullptr, &triangle, 1, 3, 1},
  };
  for (const Case& c : cases) {
    const QN_Status s = QN_Shape_UnionTriangles(c.context, {0, 0, 1000}, c.inputs, c.count, &r);
    EXPECT_EQ(s.category, c.category) << c.what;
    EXPECT_EQ(s.code, c.code) << c.what;
  }
  EXPECT_EQ(QN_Shape_UnionTriangles(m_context, {0, 0, 1000}, &triangle, 1, nullptr).code, 13);
  ASSERT_EQ(QN_Shape_UnionTriangles(m_context, {0, 0, 1000}, &triangle, 0, &r).code, 0);
  EXPECT_TRUE(r.xy.empty());
}

}  // namespace
}  // namespace vxtest::qn
