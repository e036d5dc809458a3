// The strip indexes of a polyline or polygon: which segments each strip lists and in what
// order the queries answer them, the boundary strips' partition, the facade's wiring (when it
// builds, reuses and drops the index) and the kernels' bands against the plain walk.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "geometry/core/SpatialIndexMgr.h"
#include "unit/geometry/polycurves/ContainmentFixture.h"
#include "geometry/polycurves/Containment.h"
#include "vexa/results.h"

using KOVA::ComPtr;

using namespace vxtest::polycurves;

namespace {

// The polygon's index, built as a forced get_IndexedEnumSegments builds it.
KOVA::SpatialIndexMgr* ForcedIndex(IGeometry* g) {
  ComPtr<ISegmentCollection> segments;
  EXPECT_EQ(g->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
  EXPECT_EQ(segments->get_IndexedEnumSegments(nullptr, nullptr), S_OK);
  return Facade(g)->get_SpatialIndexMgr();
}

Pairs Query(IGeometry* polycurve, IGeometry* query) {
  ComPtr<ISegmentCollection> segments;
  EXPECT_EQ(polycurve->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
  ComPtr<IEnumSegment> e;
  EXPECT_EQ(segments->get_IndexedEnumSegments(query, e.Address()), S_OK);
  return e ? Walk(e.Get()) : Pairs{};
}

// One part of n unit steps along X, or of n steps up a sawtooth.
std::vector<WKSPoint> Sawtooth(int n, double y0 = 0) {
  std::vector<WKSPoint> points;
  for (int i = 0; i <= n; ++i) points.push_back({static_cast<double>(i), y0 + (i % 2)});
  return points;
}

}  // namespace

// The bands' crossing parity and boundary test against the strip walk's, at points on a grid
// of quarter steps from -15 to 15, so that vertices and edges are hit. The polygon has one
// part, so counting only part 0 (the walk that filters by part) answers all of it the same.
void ExpectBandsAgreeWithTheStripWalk(KOVA::SpatialIndexMgr* index, std::mt19937& random, int samples) {
  std::uniform_int_distribution<int> grid(-60, 60);
  for (int i = 0; i < samples; ++i) {
    WKSPoint p{grid(random) / 4.0, grid(random) / 4.0};
    KOVA::SpatialIndexMgr::Crossings c, part0;
    ASSERT_TRUE(index->PointCrossings(p, -1, c));
    ASSERT_TRUE(index->PointCrossings(p, 0, part0));
    ASSERT_EQ(std::tie(c.count, c.onBoundary, c.part, c.segment),
              std::tie(part0.count, part0.onBoundary, part0.part, part0.segment))
        << p.X << " " << p.Y;
    ComPtr<IEnumSegment> strip;
    ASSERT_EQ(index->QueryPiP(NewPoint(p.X, p.Y).Get(), strip.Address()), S_OK);
    short on = 0;
    const LONG count = KOVA::g_HorizontalIntersection(&p, strip.Get(), &on);
    ASSERT_EQ(c.onBoundary, on != 0) << p.X << " " << p.Y;
    if (!on) {
      ASSERT_EQ(c.count & 1, count & 1) << p.X << " " << p.Y;
    }
  }
}

TEST(SpatialIndexStrips, SquareStripListing) {
  ComPtr<IGeometry> square = NewPoly({Square(0, 0, 10)});
  KOVA::SpatialIndexMgr* index = ForcedIndex(square.Get());
  ASSERT_NE(index, nullptr);
  index->BuildPiPIndex();
  std::vector<std::vector<int>> strips(4);  // per side, the strips listing it
  for (const KOVA::PiPStripElement& e : index->m_stripElements) {
    EXPECT_EQ(e.part, 0);
    strips[static_cast<size_t>(e.segment)].push_back(e.strip);
  }
  std::vector<int> all;
  for (int s = 0; s <= 60; ++s) all.push_back(s);
  EXPECT_EQ(strips[0], all);  // left
  EXPECT_EQ(strips[1], std::vector<int>{60});  // top
  EXPECT_EQ(strips[2], all);  // right
  EXPECT_EQ(strips[3], std::vector<int>{0});  // bottom
}

TEST(SpatialIndexStrips, PointAndLineQueriesOfASquare) {
  ComPtr<IGeometry> square = NewPoly({Square(0, 0, 10)});
  ASSERT_NE(ForcedIndex(square.Get()), nullptr);
  struct Case {
    const char* name;
    ComPtr<IGeometry> query;
    Pairs expected;
  } cases[] = {
      {"point in the middle", NewPoint(5, 5), {{0, 2}}},
      {"point level with the middle, left of the square", NewPoint(-5, 5), {{0, 0}, {0, 2}}},
      {"point exactly at the right side's X", NewPoint(10, 5), {{0, 2}}},
      {"point right of the square", NewPoint(10.5, 5), {}},
      {"point far above the extent", NewPoint(5, 1e300), {}},
      // strips 12 to 21: each vertical side once per strip, in strip order, duplicates kept
      {"short line left of the square",
       NewLine({-1, 2.05}, {-1, 3.55}),
       {{0, 0}, {0, 2}, {0, 0}, {0, 2}, {0, 0}, {0, 2}, {0, 0}, {0, 2}, {0, 0}, {0, 2},
        {0, 0}, {0, 2}, {0, 0}, {0, 2}, {0, 0}, {0, 2}, {0, 0}, {0, 2}, {0, 0}, {0, 2}}},
      {"line over the full height: more than 50 pairs, each once by part and segment",
       NewLine({-1, -1}, {-1, 11}),
       {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Query(square.Get(), c.query.Get()), c.expected);
  }
}

TEST(SpatialIndexStrips, StripNumbersOutOfRangeGiveTheLowest) {
  ComPtr<IGeometry> square = NewPoly({Square(0, 0, 10)});
  KOVA::SpatialIndexMgr* index = ForcedIndex(square.Get());
  ASSERT_NE(index, nullptr);
  const struct {
    double y;
    int strip;
  } cases[] = {{0, 0}, {5, 30}, {10, 60}, {-0.1, 0}, {-1, -6}, {1e10, -32768}, {-1e10, -32768}, {std::nan(""), -32768}};
  for (const auto& c : cases) EXPECT_EQ(index->StripOf(c.y), c.strip) << c.y;
}

// A flat extent puts every segment into the lowest strip: a point gets every segment whose
// largest X reaches its own.
TEST(SpatialIndexStrips, FlatExtentListsByLargestX) {
  ComPtr<IGeometry> line = NewPoly({{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, false);
  ASSERT_NE(ForcedIndex(line.Get()), nullptr);
  EXPECT_EQ(Query(line.Get(), NewPoint(1.5, 0).Get()), (Pairs{{0, 1}, {0, 2}}));
}

TEST(SpatialIndexStrips, BoundaryStripPartition) {
  struct Case {
    const char* name;
    Rings parts;
    std::vector<LONG> lastSegments;  // per strip
  } cases[] = {
      {"100 segments in one part: 4 strips of 25", {Sawtooth(100)}, {24, 49, 74, 99}},
      {"three parts of 10 segments", {Sawtooth(10), Sawtooth(10, 5), Sawtooth(10, 10)}, {9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometry> g = NewPoly(c.parts, false);
    KOVA::SpatialIndexMgr* index = ForcedIndex(g.Get());
    ASSERT_NE(index, nullptr);
    KOVA::BoundaryStripElement e{};
    EXPECT_EQ(index->get_BoundaryStripElement(0, e), E_INVALIDARG);  // not built yet
    ASSERT_EQ(index->BoundaryStripCount(), static_cast<LONG>(c.lastSegments.size()));
    for (size_t i = 0; i < c.lastSegments.size(); ++i) {
      ASSERT_EQ(index->get_BoundaryStripElement(static_cast<LONG>(i), e), S_OK);
      EXPECT_EQ(e.lastSegment, c.lastSegments[i]);
    }
    EXPECT_EQ(index->get_BoundaryStripElement(-1, e), E_INVALIDARG);
    EXPECT_EQ(index->get_BoundaryStripElement(static_cast<LONG>(c.lastSegments.size()), e), E_INVALIDARG);
    ComPtr<IEnumSegment> none;
    EXPECT_EQ(index->QueryBoundary(static_cast<LONG>(c.lastSegments.size()), none.Address()), E_INVALIDARG);
  }
}

TEST(SpatialIndexStrips, ThousandSegmentsMakeThirtyOneStrips) {
  ComPtr<IGeometry> g = NewPoly({Sawtooth(1000)}, false);
  KOVA::SpatialIndexMgr* index = ForcedIndex(g.Get());
  ASSERT_EQ(index->BoundaryStripCount(), 31);
  KOVA::BoundaryStripElement e{};
  ASSERT_EQ(index->get_BoundaryStripElement(30, e), S_OK);
  EXPECT_EQ(e.firstSegment, 990);
  EXPECT_EQ(e.lastSegment, 999);
  ComPtr<IEnumSegment> strip;
  ASSERT_EQ(index->QueryBoundary(30, strip.Address()), S_OK);
  Pairs expected;
  for (LONG i = 990; i < 1000; ++i) expected.emplace_back(0, i);
  EXPECT_EQ(Walk(strip.Get()), expected);
}

// Every segment of a strip that meets the box comes, in enumeration order, each once, also
// those whose own envelope misses the box.
TEST(SpatialIndexStrips, EnvelopeQueryGivesWholeStrips) {
  ComPtr<IGeometry> g = NewPoly({Sawtooth(100)}, false);
  Pairs expected;
  for (LONG i = 25; i < 50; ++i) expected.emplace_back(0, i);
  ASSERT_NE(ForcedIndex(g.Get()), nullptr);
  EXPECT_EQ(Query(g.Get(), NewEnvelope(30, -1, 31, 2).Get()), expected);
  expected.clear();
  for (LONG i = 0; i < 50; ++i) expected.emplace_back(0, i);
  EXPECT_EQ(Query(g.Get(), NewEnvelope(24.5, 0.2, 25.5, 0.3).Get()), expected);
  EXPECT_EQ(Query(g.Get(), NewEnvelope(30, 5, 31, 6).Get()), Pairs{});
}

// ---- The facade's wiring --------------------------------------------------------------------------

TEST(SpatialIndexStrips, FacadeBuildsOnlyWhenAllowedAndLargeEnough) {
  struct Case {
    const char* name;
    int segments;
    bool allow;
    bool indexed;
  } cases[] = {
      {"indexing off", 80, false, false},
      {"49 segments", 49, true, false},
      {"50 segments", 50, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometry> g = NewPoly({Sawtooth(c.segments)}, false, c.allow);
    Pairs all = Query(g.Get(), NewPoint(1000, 1000).Get());
    EXPECT_EQ(Facade(g.Get())->get_SpatialIndexMgr() != nullptr, c.indexed);
    EXPECT_EQ(all.size(), c.indexed ? 0u : static_cast<size_t>(c.segments));
    if (c.indexed) {
      KOVA::SpatialIndexMgr* first = Facade(g.Get())->get_SpatialIndexMgr();
      Query(g.Get(), NewPoint(0, 0).Get());
      EXPECT_EQ(Facade(g.Get())->get_SpatialIndexMgr(), first);  // reused
    }
  }
}

TEST(SpatialIndexStrips, OtherQueryTypesFail) {
  ComPtr<IGeometry> g = NewPoly({Sawtooth(60)}, false);
  ComPtr<ISegmentCollection> segments;
  ASSERT_EQ(g->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
  for (IGeometry* query : {static_cast<IGeometry*>(nullptr), NewPoly({Square(0, 0, 1)}).Detach()}) {
    ComPtr<IEnumSegment> e;
    EXPECT_EQ(segments->get_IndexedEnumSegments(query, e.Address()), VX_E_WRONG_TYPE);
    EXPECT_FALSE(e);
    if (query) query->Release();
  }
}

// Every change of the geometry drops the index: the next query sees the new segments (an
// index of the old ones, all left of x = 60, would answer nothing right of it).
TEST(SpatialIndexStrips, AnyEditDropsTheIndex) {
  struct Case {
    const char* name;
    void (*edit)(IGeometry*);
  } cases[] = {
      {"move", [](IGeometry* g) {
         ComPtr<ITransform2D> t;
         ASSERT_EQ(g->QueryInterface(IID_ITransform2D, t.VoidAddress()), S_OK);
         ASSERT_EQ(t->Move(100, 0), S_OK);
       }},
      {"new points", [](IGeometry* g) {
         ComPtr<IPointCollection4> p;
         ASSERT_EQ(g->QueryInterface(IID_IPointCollection4, p.VoidAddress()), S_OK);
         std::vector<WKSPoint> moved = Sawtooth(60);
         for (WKSPoint& q : moved) q.X += 100;
         ASSERT_EQ(p->SetWKSPoints(static_cast<LONG>(moved.size()), moved.data()), S_OK);
       }},
      {"edit-mode vertex update", [](IGeometry* g) {
         ComPtr<IPointCollection> p;
         ASSERT_EQ(g->QueryInterface(IID_IPointCollection, p.VoidAddress()), S_OK);
         ComPtr<IGeometry> far = NewPoint(200, 0.5);
         ComPtr<IPoint> q;
         far->QueryInterface(IID_IPoint, q.VoidAddress());
         ASSERT_EQ(p->UpdatePoint(60, q.Get()), S_OK);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometry> g = NewPoly({Sawtooth(60)}, false);
    EXPECT_EQ(Query(g.Get(), NewPoint(130, 0.5).Get()), Pairs{});
    ASSERT_NE(Facade(g.Get())->get_SpatialIndexMgr(), nullptr);
    c.edit(g.Get());
    EXPECT_FALSE(Query(g.Get(), NewPoint(130, 0.5).Get()).empty());
  }
  ComPtr<IGeometry> g = NewPoly({Sawtooth(60)}, false);
  ForcedIndex(g.Get());
  ComPtr<ISpatialIndex> s;
  ASSERT_EQ(g->QueryInterface(IID_ISpatialIndex, s.VoidAddress()), S_OK);
  s->put_AllowIndexing(VARIANT_FALSE);
  EXPECT_EQ(Facade(g.Get())->get_SpatialIndexMgr(), nullptr);
}

// ---- The kernels' bands ----------------------------------------------------------------------------

// The bands' crossing answer equals the walk of the point's strip enumerator, in shape mode
// (raw coordinates) and in edit mode (segments read once), with and without a tolerance.
TEST(SpatialIndexStrips, BandsAgreeWithTheStripWalk) {
  std::mt19937 random(7);
  std::vector<WKSPoint> ring;
  for (int i = 0; i < 400; ++i) {
    const double a = -2 * M_PI * i / 400;
    const double r = 10 * (1 + 0.3 * std::sin(9 * a)) * std::uniform_real_distribution<double>(0.95, 1.05)(random);
    ring.push_back({std::round(r * std::cos(a) * 4) / 4, std::round(r * std::sin(a) * 4) / 4});
  }
  ring.push_back(ring.front());
  for (bool edit : {false, true}) {
    ComPtr<IGeometry> polygon = NewPoly({ring});
    if (edit) {
      ComPtr<IPolycurve> curve;  // the edit representation serves this one
      ASSERT_EQ(polygon->QueryInterface(IID_IPolycurve, curve.VoidAddress()), S_OK);
    }
    for (double tolerance : {0.01, std::nan("")}) {
      SCOPED_TRACE(edit ? "edit mode" : "shape mode");
      XYTolerance scope(tolerance);
      KOVA::SpatialIndexMgr* index = ForcedIndex(polygon.Get());
      ASSERT_NE(index, nullptr);
      ExpectBandsAgreeWithTheStripWalk(index, random, 3000);
    }
  }
}

// Short and tall segments in one ring: a fine zigzag along the bottom, a comb of tall teeth and
// long sides. The teeth are listed apart from the short steps; the crossings still agree with
// the strip walk everywhere, and a vertex two of them share names the one reaching further
// right, wherever each is listed.
TEST(SpatialIndexStrips, ShortAndTallSegmentsAgreeWithTheStripWalk) {
  std::vector<WKSPoint> ring;
  for (int i = 0; i <= 2000; ++i) ring.push_back({-12 + 0.01 * i, -10 + 0.002 * (i % 2)});
  // Segment 2000 is the first tooth, from the zigzag's last vertex (8, -10).
  for (int k = 1; k <= 200; ++k) ring.push_back({8 + 0.02 * k, k % 2 ? 12.0 : -10.0});
  ring.push_back({12, 12});
  ring.push_back({-12, 12});
  ring.push_back(ring.front());
  for (double tolerance : {0.01, std::nan("")}) {
    SCOPED_TRACE(tolerance);
    ComPtr<IGeometry> polygon = NewPoly({ring});
    XYTolerance scope(tolerance);
    KOVA::SpatialIndexMgr* index = ForcedIndex(polygon.Get());
    ASSERT_NE(index, nullptr);
    std::mt19937 random(11);
    ExpectBandsAgreeWithTheStripWalk(index, random, 3000);
    // (8, -10) ends the zigzag's last step, in the finest level, and starts the first tooth,
    // listed higher up, which reaches further right.
    KOVA::SpatialIndexMgr::Crossings c;
    ASSERT_TRUE(index->PointCrossings({8, -10}, -1, c));
    EXPECT_TRUE(c.onBoundary);
    EXPECT_EQ(c.segment, 2000);
  }
}

// A tolerance wider than the one the bands were built for sends the kernels back to the
// strip enumerator.
TEST(SpatialIndexStrips, BandsRefuseAWiderTolerance) {
  ComPtr<IGeometry> polygon = NewPoly({Sawtooth(60)});
  KOVA::SpatialIndexMgr::Crossings c;
  KOVA::SpatialIndexMgr* index = nullptr;
  {
    XYTolerance narrow(0.001);
    index = ForcedIndex(polygon.Get());
    EXPECT_TRUE(index->PointCrossings({3, 0.5}, -1, c));
  }
  XYTolerance wide(0.1);
  EXPECT_FALSE(index->PointCrossings({3, 0.5}, -1, c));
}

// Vertices with a NaN coordinate give band entries and strip elements whose largest X is NaN;
// with more of them than a sort handles by insertion, the bands still list the others by
// largest X descending, so the kernels' answer stays the strip walk's. The point and line
// queries list the same candidates in shape and edit mode.
TEST(SpatialIndexStrips, NaNVerticesKeepTheBandsOrdered) {
  const double nan = std::nan("");
  const struct {
    const char* name;
    bool nanX, nanY;
  } cases[] = {{"NaN X", true, false}, {"NaN Y", false, true}, {"NaN X and Y", true, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::mt19937 random(11);
    std::vector<WKSPoint> ring;
    for (int i = 0; i < 400; ++i) {
      const double a = -2 * M_PI * i / 400;
      const double r = 10 * (1 + 0.3 * std::sin(9 * a));
      WKSPoint v{std::round(r * std::cos(a) * 4) / 4, std::round(r * std::sin(a) * 4) / 4};
      if (i % 7 == 3) {
        if (k.nanX) v.X = nan;
        if (k.nanY) v.Y = nan;
      }
      ring.push_back(v);
    }
    ring.push_back(ring.front());
    for (bool edit : {false, true}) {
      SCOPED_TRACE(edit ? "edit mode" : "shape mode");
      ComPtr<IGeometry> polygon = NewPoly({ring});
      if (edit) {
        ComPtr<IPolycurve> curve;
        ASSERT_EQ(polygon->QueryInterface(IID_IPolycurve, curve.VoidAddress()), S_OK);
      }
      XYTolerance scope(0.01);
      KOVA::SpatialIndexMgr* index = ForcedIndex(polygon.Get());
      ASSERT_NE(index, nullptr);
      ExpectBandsAgreeWithTheStripWalk(index, random, 2000);
      ComPtr<IEnumSegment> e;
      EXPECT_EQ(index->QueryPiPRange(NewLine({-20, -12}, {-20, 12}).Get(), e.Address()), S_OK);
    }
  }
}

// A NaN Y does not change how many bands the others are spread over: a sawtooth of tall
// segments keeps a few bands, each tooth listed a few times, instead of a band per segment
// with every tooth in half of them.
TEST(SpatialIndexStrips, NaNEndKeepsTheBandCountOfTheOthers) {
  const int teeth = 1200;
  for (bool withNaN : {false, true}) {
    SCOPED_TRACE(withNaN ? "one NaN Y" : "no NaN");
    std::vector<WKSPoint> ring = Sawtooth(teeth);
    if (withNaN) ring[teeth / 2].Y = std::nan("");
    ring.push_back({static_cast<double>(teeth), -1});
    ring.push_back({0, -1});
    ring.push_back(ring.front());
    ComPtr<IGeometry> polygon = NewPoly({ring});
    XYTolerance scope(0.001);
    KOVA::SpatialIndexMgr* index = ForcedIndex(polygon.Get());
    ASSERT_NE(index, nullptr);
    EXPECT_LE(index->FineEntryCount(), 8u * ring.size());
  }
}

// A shape buffer's box is taken as it stands: one far lower than the segments leaves each
// segment in the extent's strips only, not in the thousands of strips its height would cover.
TEST(SpatialIndexStrips, LowStoredBoxKeepsTheStripListShort) {
  std::vector<WKSPoint> ring = Sawtooth(60);
  ring.push_back({60, -1});
  ring.push_back({0, -1});
  ring.push_back(ring.front());
  vxtest::Form f = vxtest::FormOf({ring}, true);
  f.box[3] = f.box[1] + 0.004;  // strips of 1/15000: a tooth would reach 15000 of them
  std::vector<unsigned char> bytes = vxtest::Build(f);
  ComPtr<IKOVAShape2> shape = Make<KOVA::Polygon, IKOVAShape2>();
  LONG size = static_cast<LONG>(bytes.size());
  ASSERT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  ComPtr<IGeometry> polygon;
  ASSERT_EQ(shape->QueryInterface(IID_IGeometry, polygon.VoidAddress()), S_OK);
  KOVA::SpatialIndexMgr* index = ForcedIndex(polygon.Get());
  ASSERT_NE(index, nullptr);
  index->BuildPiPIndex();
  EXPECT_LE(index->m_stripElements.size(), 61u * ring.size());
}
