// Relations through the engine: linear pairs away from the tolerance agree with GEOS's
// predicates, contacts within the tolerance count, curves are related as curves, the cheap
// filters decide without a run, failures are failures, and the N x M relation equals the loop
// of single relations with its pairs kept (index in first, index in second).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "geometry/engine/EngineOverlay.h"
#include "geometry/engine/EngineRelations.h"
#include "qn/qn_relate.h"
#include "support/GeosBuild.h"
#include "support/PolyShapeBytes.h"
#include "unit/geometry/polycurves/ContainmentFixture.h"

using KOVA::ComPtr;
using vxtest::polycurves::Make;
using vxtest::polycurves::NewPoly;
using vxtest::polycurves::Rings;
using vxtest::polycurves::Square;

namespace vxtest::engine {
namespace {

// Our geometry and GEOS's of one WKT text (polygons normalized: exteriors clockwise).
struct Both {
  ComPtr<IGeometry> ours;
  vxtest::Geom geos;
};

// Flattens a geometry into plain point lists: an exterior ring, then its holes, then the next
// member. Which ring belongs to which polygon isn't recorded, so a two-part multipolygon of
// squares gives two lists of five points, the closing point included.
Rings PartsOf(GEOSContextHandle_t h, const GEOSGeometry* g) {
  Rings parts;
  auto add = [&](const GEOSGeometry* line) {
    // The sequence still belongs to the line it was taken from, so its points are copied out and
    // nothing is destroyed here.
    const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(h, line);
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(h, s, &n);
    std::vector<WKSPoint> pts(n);
    for (unsigned i = 0; i < n; ++i) GEOSCoordSeq_getXY_r(h, s, i, &pts[i].X, &pts[i].Y);
    parts.push_back(pts);
  };
  // GEOS reports a single geometry as a collection of one and hands back the geometry itself as
  // member 0, so simple and multi types share this loop.
  for (int k = 0; k < GEOSGetNumGeometries_r(h, g); ++k) {
    const GEOSGeometry* m = GEOSGetGeometryN_r(h, g, k);
    if (GEOSGeomTypeId_r(h, m) == GEOS_POLYGON) {
      add(GEOSGetExteriorRing_r(h, m));
      for (int r = 0; r < GEOSGetNumInteriorRings_r(h, m); ++r) add(GEOSGetInteriorRingN_r(h, m, r));
    } else {
      add(m);
    }
  }
  return parts;
}

Both FromWkt(GEOSContextHandle_t h, const char* wkt) {
  GEOSGeometry* g = GEOSGeomFromWKT_r(h, wkt);
  EXPECT_NE(g, nullptr) << wkt;
  // Normalizing happens in place and before the rings are read, so our geometry and GEOS's start
  // from the same vertices in the same order.
  GEOSNormalize_r(h, g);
  const int type = GEOSGeomTypeId_r(h, g);
  const bool polygon = type == GEOS_POLYGON || type == GEOS_MULTIPOLYGON;
  // Braced initializers are evaluated left to right: the points are copied out of g before g is
  // handed to the Geom.
  return {NewPoly(PartsOf(h, g), polygon), vxtest::Geom(h, g)};
}

// The geometry's shape buffer, curves and all.
std::vector<BYTE> Bytes(IGeometry* g) {
  // Tests take these bytes before and after a relation and compare them, which shows a change to
  // any exported vertex or curve. The size is asked for first, as the export fills a buffer the
  // caller has allocated.
  ComPtr<IKOVAShape2> shape;
  EXPECT_TRUE(SUCCEEDED(shape.QueryFrom(g)));
  LONG n = 0;
  EXPECT_TRUE(SUCCEEDED(shape->get_KOVAShapeSizeEx2(kovaShapeExportDefaults, &n)));
  std::vector<BYTE> b(static_cast<size_t>(n));
  EXPECT_TRUE(SUCCEEDED(shape->ExportToKOVAShapeEx2(kovaShapeExportDefaults, &n, b.data())));
  return b;
}

bool Relation(int32_t option, IGeometry* a, IGeometry* b) {
  // Starts as true, so a false result has to have been written by the call. A failed status is
  // reported with its option number, but the test goes on.
  bool answer = true;
  const QN_Status status = KOVA::g_QNRelation(option, a, b, &answer);
  EXPECT_EQ(status.code, 0) << "option " << option;
  return answer;
}

// The default grid's tolerance about the unit square's size, which the tests' geometries
// without a spatial reference run on.
double DefaultTolerance(const WKSEnvelope& box) { return KOVA::g_EngineRunGrid(nullptr, 0, box).xyTolerance; }

TEST(EngineRelations, LinearPairsAgreeWithGeos) {
  vxtest::Context h;
  struct Case {
    const char* name;
    const char* a;
    const char* b;
  };
  const char* square = "POLYGON((0 0,0 10,10 10,10 0,0 0))";
  const std::vector<Case> cases = {
      {"lines crossing", "LINESTRING(0 0,10 10)", "LINESTRING(0 10,10 0)"},
      {"lines touching end to end", "LINESTRING(0 0,5 5)", "LINESTRING(5 5,10 0)"},
      {"a line ending on another's middle", "LINESTRING(5 5,5 9)", "LINESTRING(0 5,10 5)"},
      {"a line within a line", "LINESTRING(2 2,4 4)", "LINESTRING(0 0,10 10)"},
      {"lines overlapping", "LINESTRING(0 0,6 6)", "LINESTRING(4 4,10 10)"},
      {"lines apart", "LINESTRING(0 0,1 1)", "LINESTRING(5 0,6 1)"},
      {"a line crossing a polygon", "LINESTRING(-5 5,15 5)", square},
      {"a line within a polygon", "LINESTRING(2 2,8 8)", square},
      {"a line along a polygon's side", "LINESTRING(0 2,0 8)", square},
      {"a line touching a polygon from outside", "LINESTRING(10 5,15 5)", square},
      {"a line in a polygon's hole", "LINESTRING(4 4,6 6)", "POLYGON((0 0,0 10,10 10,10 0,0 0),(3 3,7 3,7 7,3 7,3 3))"},
      {"a polygon and a line crossing it", square, "LINESTRING(-5 5,15 5)"},
      {"polygons overlapping", square, "POLYGON((5 5,5 15,15 15,15 5,5 5))"},
      {"polygons sharing a side", square, "POLYGON((10 0,10 10,20 10,20 0,10 0))"},
      {"polygons touching at a corner", square, "POLYGON((10 10,10 20,20 20,20 10,10 10))"},
      {"a polygon within a polygon", "POLYGON((2 2,2 4,4 4,4 2,2 2))", square},
      {"polygons apart", square, "POLYGON((20 0,20 5,25 5,25 0,20 0))"},
      {"two-part polygons meeting in one part", "MULTIPOLYGON(((0 0,0 1,1 1,1 0,0 0)),((5 5,5 6,6 6,6 5,5 5)))",
       "POLYGON((5.5 5.5,5.5 8,8 8,8 5.5,5.5 5.5))"},
  };
  // Each pair in the shape form it was read into and in the edit form, which relations read
  // from their own storage in different ways.
  for (const Case& c : cases) {
    for (bool edit : {false, true}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(edit ? "edit form" : "shape form");
      // Both geometries are built afresh for each form, because switching the representation
      // changes the object itself.
      Both a = FromWkt(h, c.a), b = FromWkt(h, c.b);
      for (IGeometry* g : {a.ours.Get(), b.ours.Get()}) {
        KOVA::PolyBase* own = KOVA::PolyBase::OwnOf(g);
        ASSERT_NE(own, nullptr);
        if (edit) {
          ASSERT_EQ(own->SwitchRepresentation(), S_OK);
        }
        // Checks the premise of the loop: a new geometry starts in shape form and one switch takes
        // it to edit form. Without this, both passes could test the same storage unnoticed.
        ASSERT_EQ(own->InShapeMode(), !edit);
      }
      // GEOS predicates return 1 for true, 0 for false and 2 for an exception, so comparing with 1
      // makes a plain bool and counts an exception as false.
      EXPECT_EQ(Relation(QN_RELATE_TOUCHES, a.ours.Get(), b.ours.Get()), GEOSTouches_r(h, a.geos, b.geos) == 1);
      EXPECT_EQ(Relation(QN_RELATE_WITHIN, a.ours.Get(), b.ours.Get()), GEOSWithin_r(h, a.geos, b.geos) == 1);
      // Within is asked both ways because it isn't symmetric: the 2..4 square is within the 0..10
      // square, but not the reverse.
      EXPECT_EQ(Relation(QN_RELATE_WITHIN, b.ours.Get(), a.ours.Get()), GEOSWithin_r(h, b.geos, a.geos) == 1);
      EXPECT_EQ(Relation(QN_RELATE_OVERLAPS, a.ours.Get(), b.ours.Get()), GEOSOverlaps_r(h, a.geos, b.geos) == 1);
      EXPECT_EQ(Relation(QN_RELATE_CROSSES, a.ours.Get(), b.ours.Get()), GEOSCrosses_r(h, a.geos, b.geos) == 1);
      EXPECT_EQ(Relation(QN_RELATE_INTERSECTS, a.ours.Get(), b.ours.Get()), GEOSIntersects_r(h, a.geos, b.geos) == 1);
      EXPECT_EQ(Relation(QN_RELATE_DISJOINT, a.ours.Get(), b.ours.Get()), GEOSDisjoint_r(h, a.geos, b.geos) == 1);
      // The pattern asks that the interiors meet and ignores the other eight cells of the matrix.
      // Two polygons sharing a side intersect, yet fail this one, since just their boundaries
      // meet.
      EXPECT_EQ(Relation(QN_RELATE_INTERIORS, a.ours.Get(), b.ours.Get()),
                GEOSRelatePattern_r(h, a.geos, b.geos, "T********") == 1);
    }
  }
}

TEST(EngineRelations, ContactsWithinTheToleranceCount) {
  // The box spans the two 10-unit squares placed side by side, x from 0 to 20.
  const double t = DefaultTolerance({0, 0, 20, 10});
  // With a zero tolerance the gap would be zero too, and the cases would test exact contact
  // instead.
  ASSERT_GT(t, 0);
  // Well inside one tolerance, so these gaps have to count as contact; the last case uses 50
  // tolerances, which has to count as apart.
  const double gap = 0.4 * t;
  struct Case {
    const char* name;
    ComPtr<IGeometry> a, b;
    bool touches, disjoint, within;
  };
  const std::vector<Case> cases = {
      {"a line ending short of another's middle", NewPoly({{{5, 5 + gap}, {5, 9}}}, false),
       NewPoly({{{0, 5}, {10, 5}}}, false), true, false, false},
      {"polygons a gap apart", NewPoly({Square(0, 0, 10)}), NewPoly({Square(10 + gap, 0, 10)}), true, false, false},
      {"a line a gap outside a polygon's side, along it", NewPoly({{{-gap, 2}, {-gap, 8}}}, false),
       NewPoly({Square(0, 0, 10)}), true, false, false},
      {"polygons far beyond the tolerance", NewPoly({Square(0, 0, 10)}), NewPoly({Square(10 + 50 * t, 0, 10)}),
       false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Relation(QN_RELATE_TOUCHES, c.a.Get(), c.b.Get()), c.touches);
    EXPECT_EQ(Relation(QN_RELATE_DISJOINT, c.a.Get(), c.b.Get()), c.disjoint);
    // Intersects has no column of its own: it is expected to be the exact opposite of disjoint.
    EXPECT_EQ(Relation(QN_RELATE_INTERSECTS, c.a.Get(), c.b.Get()), !c.disjoint);
    // False throughout, even for the line lying a gap outside the side: it counts as lying on the
    // boundary, and a line that meets no interior isn't within.
    EXPECT_EQ(Relation(QN_RELATE_WITHIN, c.a.Get(), c.b.Get()), c.within);
  }
}

// A circle of radius r about (cx, cy): one full arc.
ComPtr<IGeometry> Circle(double cx, double cy, double r) {
  ComPtr<IGeometry> circle = Make<KOVA::Polygon, IGeometry>();
  ComPtr<IPoint> centre = Make<KOVA::Point, IPoint>();
  centre->PutCoords(cx, cy);
  ComPtr<ISegmentCollection> segments;
  // This is a second interface on the same polygon, so setting the circle through it fills the
  // geometry that is returned.
  segments.QueryFrom(circle.Get());
  EXPECT_EQ(segments->SetCircle(centre.Get(), r), S_OK);
  return circle;
}

TEST(EngineRelations, CurvesAreRelatedAsCurves) {
  // Radius 5 puts points with whole coordinates exactly on the arc: (3, 4) since 9 + 16 = 25, and
  // (0, 5) at the top. A chord between other points of the arc would pass inside them, so treating
  // the circle as chords could change the answers.
  ComPtr<IGeometry> circle = Circle(0, 0, 5);
  struct Case {
    const char* name;
    ComPtr<IGeometry> other;
    bool within, crosses, touches;  // other to the circle
  };
  const std::vector<Case> cases = {
      {"a radius ending on the arc", NewPoly({{{0, 0}, {3, 4}}}, false), true, false, false},
      {"a diameter beyond the arc", NewPoly({{{0, -10}, {0, 10}}}, false), false, true, false},
      {"a line ending on the arc from outside", NewPoly({{{3, 4}, {6, 8}}}, false), false, false, true},
      {"a line tangent at the top", NewPoly({{{-5, 5}, {5, 5}}}, false), false, false, true},
      {"a square the circle lies in", NewPoly({Square(-10, -10, 20)}), false, false, false},
  };
  // Taken before the first relation, so the comparison at the end covers all the runs on this one
  // circle.
  std::vector<BYTE> before = Bytes(circle.Get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Relation(QN_RELATE_WITHIN, c.other.Get(), circle.Get()), c.within);
    EXPECT_EQ(Relation(QN_RELATE_CROSSES, c.other.Get(), circle.Get()), c.crosses);
    EXPECT_EQ(Relation(QN_RELATE_TOUCHES, c.other.Get(), circle.Get()), c.touches);
  }
  // Asks the reverse of the last case, so the enclosing square has to stay last in the list.
  EXPECT_TRUE(Relation(QN_RELATE_WITHIN, circle.Get(), cases.back().other.Get()));
  // The run cut copies where lines crossed the arc: the circle is one arc as before.
  EXPECT_EQ(Bytes(circle.Get()), before);
}

TEST(EngineRelations, CheapFiltersDecideWithoutARun) {
  // One polygon serves several cases; the ComPtr copies refer to the same object.
  ComPtr<IGeometry> big = NewPoly({Square(0, 0, 100)});
  const double t = DefaultTolerance({0, 0, 100, 100});
  struct Case {
    const char* name;
    int32_t option;
    ComPtr<IGeometry> a, b;
    bool answer;
    // Whether the engine is expected to run, which is checked apart from the answer: a right
    // answer reached by a needless run still fails.
    bool run;
  };
  // What decides without a run: an area can't lie in a line; boxes ending at x = 1 and starting at
  // x = 5 can't meet; a line reaching x = 150 leaves a box ending at 100; and small shapes far
  // from any side are wholly inside, or wholly in the 30..70 hole. A gap of half a tolerance and
  // an end on the side x = 100 are too close to call, so those two run.
  const std::vector<Case> cases = {
      {"within of a polygon in a polyline", QN_RELATE_WITHIN, NewPoly({Square(1, 1, 1)}),
       NewPoly({{{0, 0}, {10, 10}}}, false), false, false},
      {"overlaps of boxes far apart", QN_RELATE_OVERLAPS, NewPoly({Square(0, 0, 1)}), NewPoly({Square(5, 0, 1)}),
       false, false},
      {"disjoint of boxes far apart", QN_RELATE_DISJOINT, NewPoly({Square(0, 0, 1)}), NewPoly({Square(5, 0, 1)}),
       true, false},
      {"boxes apart by less than the tolerance", QN_RELATE_DISJOINT, NewPoly({Square(0, 0, 1)}),
       NewPoly({Square(1 + 0.5 * t, 0, 1)}), false, true},
      {"within a polygon, the box reaching out", QN_RELATE_WITHIN, NewPoly({{{50, 50}, {150, 50}}}, false), big,
       false, false},
      {"within a polygon, small and far from its sides", QN_RELATE_WITHIN,
       NewPoly({{{40, 40}, {45, 42}, {41, 47}}}, false), big, true, false},
      {"within a polygon's hole, far from every side", QN_RELATE_WITHIN, NewPoly({{{48, 48}, {52, 52}}}, false),
       NewPoly({Square(0, 0, 100), Square(30, 30, 40, true)}), false, false},
      {"within a polygon, ending on a side", QN_RELATE_WITHIN, NewPoly({{{50, 50}, {100, 50}}}, false), big, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counter is a running total, so the test looks at its growth across one call. No other
    // relation may run between the two reads.
    const uint64_t runs = KOVA::g_QNRelationRuns();
    EXPECT_EQ(Relation(c.option, c.a.Get(), c.b.Get()), c.answer);
    EXPECT_EQ(KOVA::g_QNRelationRuns() - runs, c.run ? 1u : 0u);
  }
}

TEST(EngineRelations, MisuseAndFailuresAreStatuses) {
  ComPtr<IGeometry> a = NewPoly({Square(0, 0, 1)}), b = NewPoly({Square(0.5, 0.5, 1)});
  // Set to true so that the check below proves a refused call writes false.
  bool answer = true;
  EXPECT_NE(KOVA::g_QNRelation(99, a.Get(), b.Get(), &answer).code, 0);
  EXPECT_FALSE(answer);
  EXPECT_NE(KOVA::g_QNRelation(QN_RELATE_TOUCHES, a.Get(), nullptr, &answer).code, 0);
  EXPECT_NE(KOVA::g_QNRelation(QN_RELATE_TOUCHES, a.Get(), b.Get(), nullptr).code, 0);
  // A coordinate the grid cannot hold is the engine's refusal, not "false".
  ComPtr<IGeometry> wild = NewPoly({{{0, 0}, {0, 1}, {1e300, 1}, {1, 0}, {0, 0}}});
  // Set again, because the first refused call has already left it false.
  answer = true;
  // The two boxes overlap (x from 0.5 to 1.5 lies within 0 to 1e300), so a comparison of boxes
  // can't settle the answer before the coordinates reach the grid.
  const QN_Status status = KOVA::g_QNRelation(QN_RELATE_OVERLAPS, wild.Get(), b.Get(), &answer);
  EXPECT_NE(status.code, 0);
  EXPECT_FALSE(answer);
  // Holds a stale pair, so an empty vector afterwards shows that a refused call clears its output.
  std::vector<kovaRelationPair> pairs{{7, 7}};
  IGeometry* one[] = {a.Get()};
  EXPECT_NE(KOVA::g_QNRelationNxM(QN_RELATE_TOUCHES, nullptr, one, -1, one, 1, pairs).code, 0);
  EXPECT_TRUE(pairs.empty());
  // A null array with a count of 2 is refused, as the negative count was.
  EXPECT_NE(KOVA::g_QNRelationNxM(QN_RELATE_TOUCHES, nullptr, nullptr, 2, one, 1, pairs).code, 0);
  EXPECT_NE(KOVA::g_QNRelationNxM(5, nullptr, one, 1, one, 1, pairs).code, 0);
}

// Seeded sets of small squares, triangles and polylines over a 100 x 100 field.
std::vector<ComPtr<IGeometry>> Seeded(unsigned seed, size_t n, bool lines) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> at(0, 100), size(0.5, 4);
  std::vector<ComPtr<IGeometry>> out;
  for (size_t i = 0; i < n; ++i) {
    // The draws happen in this order, x, y, then d, so reordering them changes the whole set for a
    // given seed.
    const double x = at(random), y = at(random), d = size(random);
    // The kind follows the index. With lines, i = 0, 1, 2 give a square, a triangle and a
    // polyline, and so on in turn; without, i % 2 never reaches the default, so the set holds
    // polygons alone.
    switch (lines ? i % 3 : i % 2) {
      case 0: out.push_back(NewPoly({Square(x, y, d)})); break;
      case 1: out.push_back(NewPoly({{{x, y}, {x + d / 2, y + d}, {x + d, y}, {x, y}}})); break;
      default: out.push_back(NewPoly({{{x, y}, {x + d, y + d / 3}, {x + d / 2, y + d}}}, false)); break;
    }
  }
  return out;
}

// The pointers are borrowed: the vector of ComPtrs has to outlive the result.
std::vector<IGeometry*> Raw(const std::vector<ComPtr<IGeometry>>& v) {
  std::vector<IGeometry*> r;
  for (const auto& g : v) r.push_back(g.Get());
  return r;
}

TEST(EngineRelations, NxMEqualsTheLoopOfSingleRelations) {
  // Different seeds keep the sets from coinciding. Polylines are in the first set alone, which
  // gives crosses something to find, as two polygons never cross.
  const std::vector<ComPtr<IGeometry>> first = Seeded(7, 1000, true), second = Seeded(11, 1000, false);
  const std::vector<IGeometry*> a = Raw(first), b = Raw(second);
  for (int32_t option : {QN_RELATE_INTERSECTS, QN_RELATE_DISJOINT, QN_RELATE_TOUCHES, QN_RELATE_WITHIN,
                         QN_RELATE_OVERLAPS, QN_RELATE_CROSSES, QN_RELATE_INTERIORS}) {
    SCOPED_TRACE(option);
    const int32_t n = 1000;
    std::vector<kovaRelationPair> pairs;
    ASSERT_EQ(KOVA::g_QNRelationNxM(option, nullptr, a.data(), n, b.data(), n, pairs).code, 0);
    std::vector<kovaRelationPair> loop;
    // A million single relations per option. Running i outside and j inside lists the pairs by
    // left index, then right, so the comparison below also fixes the order in which the N x M
    // relation returns them.
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j)
        if (Relation(option, a[static_cast<size_t>(i)], b[static_cast<size_t>(j)])) loop.push_back({i, j});
    // Stops here on a mismatch, since the loop below indexes both vectors with one counter.
    ASSERT_EQ(pairs.size(), loop.size());
    for (size_t k = 0; k < pairs.size(); ++k) {
      EXPECT_EQ(pairs[k].leftIndex, loop[k].leftIndex);
      EXPECT_EQ(pairs[k].rightIndex, loop[k].rightIndex);
    }
    // Guards against an empty success: two empty lists would compare equal as well.
    if (option == QN_RELATE_INTERSECTS) {
      EXPECT_GT(pairs.size(), 100u);
    }
  }
}

TEST(EngineRelations, NxMPairsKeepTheirSidesWhenTheSetsSwap) {
  // The counts differ on purpose of the index checks below: a left index of 150 to 199 can't pass
  // for an index into the areas.
  const std::vector<ComPtr<IGeometry>> lines = Seeded(3, 200, true), areas = Seeded(5, 150, false);
  const std::vector<IGeometry*> a = Raw(lines), b = Raw(areas);
  // These relations are symmetric, so swapping the sets has to give the same pairs. Within would
  // not.
  for (int32_t option : {QN_RELATE_INTERSECTS, QN_RELATE_TOUCHES, QN_RELATE_CROSSES, QN_RELATE_DISJOINT}) {
    SCOPED_TRACE(option);
    std::vector<kovaRelationPair> ab, ba;
    ASSERT_EQ(KOVA::g_QNRelationNxM(option, nullptr, a.data(), 200, b.data(), 150, ab).code, 0);
    ASSERT_EQ(KOVA::g_QNRelationNxM(option, nullptr, b.data(), 150, a.data(), 200, ba).code, 0);
    for (auto& p : ba) std::swap(p.leftIndex, p.rightIndex);
    // Swapping the indices back leaves the pairs ordered by area. For example (0, 7), (1, 2)
    // become (7, 0), (2, 1), and sorting gives (2, 1), (7, 0), the order of ab.
    std::sort(ba.begin(), ba.end(), [](const auto& x, const auto& y) {
      return x.leftIndex != y.leftIndex ? x.leftIndex < y.leftIndex : x.rightIndex < y.rightIndex;
    });
    ASSERT_EQ(ab.size(), ba.size());
    for (size_t k = 0; k < ab.size(); ++k) {
      EXPECT_EQ(ab[k].leftIndex, ba[k].leftIndex);
      EXPECT_EQ(ab[k].rightIndex, ba[k].rightIndex);
      EXPECT_LT(ab[k].leftIndex, 200);
      EXPECT_LT(ab[k].rightIndex, 150);
    }
  }
}

TEST(EngineRelations, NxMReadsItsMembersOnly) {
  // The line passes through the circle at (-5, 0) and (5, 0), so both members have places where a
  // run could cut them.
  ComPtr<IGeometry> circle = Circle(0, 0, 5), line = NewPoly({{{-10, 0}, {10, 0}}}, false);
  const std::vector<BYTE> circleBefore = Bytes(circle.Get()), lineBefore = Bytes(line.Get());
  IGeometry* a[] = {line.Get()};
  IGeometry* b[] = {circle.Get()};
  std::vector<kovaRelationPair> pairs;
  ASSERT_EQ(KOVA::g_QNRelationNxM(QN_RELATE_CROSSES, nullptr, a, 1, b, 1, pairs).code, 0);
  // The pair has to be found, or the unchanged bytes below would say nothing about a relation that
  // met the arc.
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(Bytes(circle.Get()), circleBefore);
  EXPECT_EQ(Bytes(line.Get()), lineBefore);
}

}  // namespace
}  // namespace vxtest::engine
