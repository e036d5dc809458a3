// Geographic normalization of polygons and polylines held as parts, through COM: rings moved
// by whole turns into the window, rings across its edge copied and clipped, parts a turn
// apart made continuous, rings around a pole closed over it, and refusals that leave the
// geometry as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ClientFixture.h"
#include "PolycurveClient.h"
#include "vexa/coordsys.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/srfactory.h"

namespace {

using Points = std::vector<WKSPoint>;
// The top bit is clear, so this is a success code and SUCCEEDED() cannot tell it from S_OK; the
// empty case has to compare the exact value.
constexpr HRESULT c_EmptyNormalize = static_cast<HRESULT>(0x00040248);

class EditGeoNormalizeClient : public VexaClient {
 protected:
  // Codes 4326 and 32633 are the EPSG numbers of geographic WGS 84 and of UTM zone 33 north, a
  // projected system. The results are not checked here; a test calls VX_NEED_SYSTEMS, which looks
  // at the two pointers and skips if either is null.
  void SetUp() override {
    VexaClient::SetUp();
    ComPtr<ISpatialReferenceFactory2> factory = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    if (factory) {
      factory->CreateSpatialReference(4326, wgs84.Address());
      factory->CreateSpatialReference(32633, utm33.Address());
    }
  }
  // The references are dropped before the base class tears down; left to the fixture's destructor,
  // they would be released after it.
  void TearDown() override {
    wgs84 = nullptr;
    utm33 = nullptr;
    VexaClient::TearDown();
  }

  // A polygon (or polyline) of the parts given, in sr, held as parts (edit mode).
  ComPtr<IGeometry> Make(const std::vector<Points>& parts, bool polygon, ISpatialReference* sr) {
    // Each part is built as its own ring or path and then added to the collection. A null sr is
    // allowed and leaves the geometry without a system, which one of the refusal cases uses.
    ComPtr<IGeometry> g = New<IGeometry>(polygon ? CLSID_Polygon : CLSID_Polyline);
    ComPtr<IGeometryCollection> collection = As<IGeometryCollection>(g.Get());
    for (const Points& p : parts) {
      ComPtr<IPointCollection> part = New<IPointCollection>(polygon ? CLSID_Ring : CLSID_Path);
      // AddWKSPoints takes a pointer to non-const points, so it gets a copy and the caller's list
      // stays const.
      Points copy = p;
      EXPECT_EQ(part->AddWKSPoints(static_cast<LONG>(copy.size()), copy.data()), S_OK);
      EXPECT_EQ(collection->AddGeometry(As<IGeometry>(part.Get()).Get(), nullptr, nullptr), S_OK);
    }
    g->putref_SpatialReference(sr);
    // Guards the premise of these tests: a geometry still in shape mode would not exercise the
    // normalization of parts.
    EXPECT_FALSE(PolycurveInShapeMode(g.Get()));
    return g;
  }
  // A part made of separate lines, so that consecutive ones need not meet.
  ComPtr<IGeometry> MakeFromLines(const std::vector<std::pair<WKSPoint, WKSPoint>>& lines, bool polygon) {
    // The points of a line are created anew, so the end of one line and the start of the next are
    // separate coordinates and can lie 360 degrees apart. A list of points could not express that.
    ComPtr<IGeometry> g = New<IGeometry>(polygon ? CLSID_Polygon : CLSID_Polyline);
    ComPtr<ISegmentCollection> part = New<ISegmentCollection>(polygon ? CLSID_Ring : CLSID_Path);
    for (const auto& [a, b] : lines) {
      ComPtr<ILine> line = New<ILine>(CLSID_Line);
      ComPtr<IPoint> from = New<IPoint>(CLSID_Point), to = New<IPoint>(CLSID_Point);
      from->PutCoords(a.X, a.Y);
      to->PutCoords(b.X, b.Y);
      line->PutCoords(from.Get(), to.Get());
      EXPECT_EQ(part->AddSegment(As<ISegment>(line.Get()).Get(), nullptr, nullptr), S_OK);
    }
    EXPECT_EQ(As<IGeometryCollection>(g.Get())->AddGeometry(As<IGeometry>(part.Get()).Get(), nullptr, nullptr), S_OK);
    g->putref_SpatialReference(wgs84.Get());
    return g;
  }

  static std::vector<Points> Parts(IGeometry* g) {
    ComPtr<IGeometryCollection> parts = As<IGeometryCollection>(g);
    LONG n = 0;
    parts->get_GeometryCount(&n);
    std::vector<Points> out;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> part;
      parts->get_Geometry(i, part.Address());
      ComPtr<IPointCollection> points = As<IPointCollection>(part.Get());
      LONG k = 0;
      points->get_PointCount(&k);
      Points v(static_cast<size_t>(k));
      // An empty part skips the call, since data() of an empty vector may be null.
      if (k > 0) points->QueryWKSPoints(0, k, v.data());
      out.push_back(v);
    }
    return out;
  }
  static WKSEnvelope Extent(IUnknown* g) {
    WKSEnvelope e{};
    As<IGeometry3>(g)->QueryWKSEnvelope(&e);
    return e;
  }
  static WKSEnvelope Extent(const Points& p) {
    // The box starts inside out, so the first point sets all four sides. An empty list leaves it
    // inside out.
    WKSEnvelope e{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const WKSPoint& q : p) {
      e.XMin = std::fmin(e.XMin, q.X);
      e.YMin = std::fmin(e.YMin, q.Y);
      e.XMax = std::fmax(e.XMax, q.X);
      e.YMax = std::fmax(e.YMax, q.Y);
    }
    return e;
  }
  static double Area(IGeometry* g) {
    // If the call fails and writes nothing, the NaN makes the comparison in the test fail as well.
    double a = NAN;
    EXPECT_EQ(As<IArea>(g)->get_Area(&a), S_OK);
    return a;
  }
  // The window centred on longitude 0.
  static HRESULT Normalize(IGeometry* g) { return g->GeoNormalize(); }

  // Either may be null when the factory could not create it. The tests lend the raw pointers to
  // geometries and case tables, so both must stay set until TearDown.
  ComPtr<ISpatialReference> wgs84, utm33;
};

// GTEST_SKIP returns from the function it stands in, so this has to be used directly in a test
// body, ahead of anything that needs the systems; in a helper it would end just the helper.
#define VX_NEED_SYSTEMS() \
  if (!wgs84 || !utm33) GTEST_SKIP() << "the coordinate systems cannot be defined by code in this build"

// The sides are checked with EXPECT, so a failure reports every side that is off.
void ExpectEnvelope(const WKSEnvelope& got, const WKSEnvelope& want, double tolerance = 1e-9) {
  EXPECT_NEAR(got.XMin, want.XMin, tolerance);
  EXPECT_NEAR(got.YMin, want.YMin, tolerance);
  EXPECT_NEAR(got.XMax, want.XMax, tolerance);
  EXPECT_NEAR(got.YMax, want.YMax, tolerance);
}

// A clockwise (exterior) box ring from x0 to x1, y0 to y1.
Points Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}; }

// A ring once around the globe at latitude y, from x0 to x0 + sweep in steps of a quarter turn
// or less; its ends lie a turn apart.
Points AroundTheGlobe(double x0, double sweep, double y) {
  Points p;
  // Nine points in eight equal steps: a sweep of -360 from 180 gives 180, 135, 90 and so on down
  // to -180. The first and last point are the same place on the globe but differ by 360 in X.
  for (int i = 0; i <= 8; ++i) p.push_back({x0 + sweep * i / 8.0, y});
  return p;
}

TEST_F(EditGeoNormalizeClient, ClosedRingsAreMovedByWholeTurnsIntoTheWindow) {
  VX_NEED_SYSTEMS();
  // The product is about 3.96e14, well below 2^53, so it and the small offsets added to it are
  // exact in a double. That is what allows the exact comparison after the shift.
  const double big = 360.0 * 1099511627776.0;  // 2^40 turns: only a closed form gets there
  struct Case {
    const char* what;
    Points ring;
    // The whole turns expected to be added: -550 to -540 needs two, +720, to land on 170 to 180. A
    // box that starts at 180 just touches the window and moves to -180 to -175.
    double shift;
  } const cases[] = {
      {"east of the window", Box(200, 10, 210, 20), -360},
      {"west of the window", Box(-550, -30, -540, -20), 720},
      {"inside", Box(-10, 0, 10, 5), 0},
      {"at its east edge, outside by less than the tolerance", Box(180, 0, 185, 5), -360},
      {"2^40 turns away", Box(big + 15, 0, big + 25, 5), -big},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IGeometry> g = Make({c.ring}, true, wgs84.Get());
    ASSERT_EQ(Normalize(g.Get()), S_OK);
    const std::vector<Points> parts = Parts(g.Get());
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(parts[0].size(), c.ring.size());
    for (size_t i = 0; i < c.ring.size(); ++i) {
      EXPECT_EQ(parts[0][i].X, c.ring[i].X + c.shift) << i;
      EXPECT_EQ(parts[0][i].Y, c.ring[i].Y) << i;
    }
  }
}

TEST_F(EditGeoNormalizeClient, RingAcrossTheWindowEdgeIsCopiedAndClippedIntoTwoPieces) {
  VX_NEED_SYSTEMS();
  // The part from 170 to 180 stays, and the part from 180 to 190 reappears at -180 to -170. The
  // two pieces of 10 by 10 keep the area of 200.
  ComPtr<IGeometry> g = Make({Box(170, 10, 190, 20)}, true, wgs84.Get());
  ASSERT_EQ(Normalize(g.Get()), S_OK);
  std::vector<Points> parts = Parts(g.Get());
  ASSERT_EQ(parts.size(), 2u);
  std::vector<WKSEnvelope> boxes = {Extent(parts[0]), Extent(parts[1])};
  // The order of the two pieces is not part of the expectation, so they are sorted from west to
  // east first.
  if (boxes[0].XMin > boxes[1].XMin) std::swap(boxes[0], boxes[1]);
  ExpectEnvelope(boxes[0], {-180, 10, -170, 20});
  ExpectEnvelope(boxes[1], {170, 10, 180, 20});
  // Nothing lost, nothing doubled.
  EXPECT_NEAR(Area(g.Get()), 200.0, 1e-9);

  // Across the west edge: the copy goes a turn east.
  ComPtr<IGeometry> west = Make({Box(-190, 10, -175, 20)}, true, wgs84.Get());
  // Here -190 to -180 reappears at 170 to 180 and -180 to -175 stays, so the area is 15 * 10 =
  // 150.
  ASSERT_EQ(Normalize(west.Get()), S_OK);
  parts = Parts(west.Get());
  ASSERT_EQ(parts.size(), 2u);
  boxes = {Extent(parts[0]), Extent(parts[1])};
  if (boxes[0].XMin > boxes[1].XMin) std::swap(boxes[0], boxes[1]);
  ExpectEnvelope(boxes[0], {-180, 10, -175, 20});
  ExpectEnvelope(boxes[1], {170, 10, 180, 20});
  EXPECT_NEAR(Area(west.Get()), 150.0, 1e-9);

  // Polylines are placed, never copied.
  ComPtr<IGeometry> line = Make({{{170, 5}, {190, 6}}}, false, wgs84.Get());
  // The line keeps its one part and still reaches 190, past the window's edge.
  ASSERT_EQ(Normalize(line.Get()), S_OK);
  parts = Parts(line.Get());
  ASSERT_EQ(parts.size(), 1u);
  ExpectEnvelope(Extent(parts[0]), {170, 5, 190, 6});
}

TEST_F(EditGeoNormalizeClient, SegmentsATurnApartBecomeContinuous) {
  VX_NEED_SYSTEMS();
  // The first case adds one turn to the second line: -170 becomes 190, where the first line ended,
  // and -160 becomes 200. In the second, the side at -700 gains two turns and lands on 20, between
  // its neighbours.
  struct Case {
    const char* what;
    bool polygon;
    std::vector<std::pair<WKSPoint, WKSPoint>> lines;
    Points expected;
  } const cases[] = {
      {"polyline: a segment ending at 190 and the next one starting at -170",
       false,
       {{{170, 0}, {190, 0}}, {{-170, 0}, {-160, 5}}},
       {{170, 0}, {190, 0}, {200, 5}}},
      {"polygon: one side of a box two turns west",
       true,
       {{{10, 0}, {10, 10}}, {{10, 10}, {20, 10}}, {{-700, 10}, {-700, 0}}, {{20, 0}, {10, 0}}},
       {{10, 0}, {10, 10}, {20, 10}, {20, 0}, {10, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IGeometry> g = MakeFromLines(c.lines, c.polygon);
    ASSERT_EQ(Normalize(g.Get()), S_OK);
    const std::vector<Points> parts = Parts(g.Get());
    ASSERT_EQ(parts.size(), 1u);
    // The size also shows that the ends now meet: four lines give five points, with one shared
    // vertex at each joint.
    ASSERT_EQ(parts[0].size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_NEAR(parts[0][i].X, c.expected[i].X, 1e-12) << i;
      EXPECT_NEAR(parts[0][i].Y, c.expected[i].Y, 1e-12) << i;
    }
  }
}

TEST_F(EditGeoNormalizeClient, RingsAroundTheGlobeAreClosedOverAPole) {
  VX_NEED_SYSTEMS();
  // The direction picks the pole, because the interior of a clockwise ring lies to its right:
  // northward when heading west, southward when heading east. Areas are in square degrees: 360 *
  // (90 - 80) = 3600 above latitude 80, 360 * (80 + 90) = 61200 below it, and 360 * (90 - 60) =
  // 10800 below -60. The rings starting at 540 and at 0 must also be brought into the window.
  struct Case {
    const char* what;
    Points ring;
    WKSEnvelope extent;
    double area;
  } const cases[] = {
      {"westward at 80: the north pole", AroundTheGlobe(180, -360, 80), {-180, 80, 180, 90}, 3600},
      {"eastward at 80: the south pole", AroundTheGlobe(-180, 360, 80), {-180, -90, 180, 80}, 61200},
      {"westward a turn east of the window", AroundTheGlobe(540, -360, 80), {-180, 80, 180, 90}, 3600},
      {"eastward from 0", AroundTheGlobe(0, 360, -60), {-180, -90, 180, -60}, 10800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IGeometry> g = Make({c.ring}, true, wgs84.Get());
    ASSERT_EQ(Normalize(g.Get()), S_OK);
    ExpectEnvelope(Extent(g.Get()), c.extent, 1e-9);
    EXPECT_NEAR(Area(g.Get()), c.area, 1e-6);
    // The pole is on the boundary.
    bool reachesPole = false;
    for (const Points& part : Parts(g.Get()))
      for (const WKSPoint& p : part) reachesPole = reachesPole || std::fabs(p.Y) == 90;
    EXPECT_TRUE(reachesPole);
  }
}

TEST_F(EditGeoNormalizeClient, RefusalsLeaveTheGeometryAsItWas) {
  VX_NEED_SYSTEMS();
  // The rings start at longitude 200, outside the window, so a move made before the refusal would
  // show in the coordinates.
  struct Case {
    const char* what;
    Points ring;
    ISpatialReference* sr;
    HRESULT hr;
    bool record;
  } const cases[] = {
      {"an infinite longitude", {{200, 0}, {200, 10}, {INFINITY, 10}, {200, 0}}, wgs84.Get(), VX_E_BAD_VALUE, true},
      {"an infinite latitude", {{200, 0}, {200, -INFINITY}, {210, 10}, {200, 0}}, wgs84.Get(), VX_E_BAD_VALUE, true},
      {"a projected system", Box(200, 0, 210, 5), utm33.Get(), VX_E_NO_GEOGRAPHIC_SYSTEM, true},
      {"no system", Box(200, 0, 210, 5), nullptr, VX_E_NO_GEOGRAPHIC_SYSTEM, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IGeometry> g = Make({c.ring}, true, c.sr);
    const std::vector<Points> before = Parts(g.Get());
    // Clears any record left over from building the geometry, so the text read after the call
    // belongs to the refusal.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(Normalize(g.Get()), c.hr);
    EXPECT_EQ(!TakeErrorText().empty(), c.record);
    const std::vector<Points> after = Parts(g.Get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
      ASSERT_EQ(after[i].size(), before[i].size());
      for (size_t j = 0; j < before[i].size(); ++j) {
        // Compares the bytes, which also tells 0 from -0, so the coordinates must be untouched and
        // not just equal in value.
        EXPECT_EQ(std::memcmp(&after[i][j], &before[i][j], sizeof(WKSPoint)), 0) << i << "," << j;
      }
    }
  }
  ComPtr<IGeometry> empty = New<IGeometry>(CLSID_Polygon);
  empty->putref_SpatialReference(wgs84.Get());
  // An empty polygon with a valid system is no refusal: it answers with its own success code.
  EXPECT_EQ(Normalize(empty.Get()), c_EmptyNormalize);
}

}  // namespace
