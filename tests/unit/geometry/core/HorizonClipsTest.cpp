// The horizon clips and pole helpers: a polyline or polygon in geographic coordinates cut to a
// projection's geographic horizon copy by copy across whole turns, the clip to a projected
// horizon with the relation it reports, the pole cut's box test and the poles in a polygon.
// Horizons and poles are set on small fake systems; the thread's projection values must be
// as they were after every case.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "geometry/core/Point.h"
#include "geometry/core/ProjectionOperators.h"
#include "unit/geometry/core/HorizonFakes.h"
#include "unit/geometry/polycurves/ShapeCoordsFixture.h"
#include "framework/ThreadGlobals.h"
#include "framework/Unknown.h"
#include "support/FakeTopologyEngine.h"
#include "support/ServeClass.h"
#include "vexa/engine.h"
#include "vexa/results.h"

using KOVA::ComPtr;
using KOVA::DeleteGlobals;

using KOVA::GeometryEnvironmentStatics;
using vxtest::core::FakeGCS;
using vxtest::core::FakePCS;
using vxtest::core::ProjectionValuesWatch;
using vxtest::core::Systems;
using vxtest::CoordsEnvelope;
using vxtest::CoordsParts;
using vxtest::CoordsPolygon;
using vxtest::CoordsPolyline;
using Relation = GeometryEnvironmentStatics::PoPbRelationEnum;

namespace {

// Reads back every part's vertices, so a test can check each copy's piece on its own, where the
// geometry's envelope would only show them together.
std::vector<std::vector<WKSPoint>> PartsOf(IGeometry* g) {
  std::vector<std::vector<WKSPoint>> out;
  ComPtr<IGeometryCollection> parts;
  EXPECT_EQ(parts.QueryFrom(g), S_OK);
  LONG n = 0;
  parts->get_GeometryCount(&n);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IGeometry> part;
    parts->get_Geometry(i, part.Address());
    ComPtr<IPointCollection> points;
    EXPECT_EQ(points.QueryFrom(part.Get()), S_OK);
    LONG k = 0;
    points->get_PointCount(&k);
    std::vector<WKSPoint> v(static_cast<size_t>(k));
    if (k > 0) points->QueryWKSPoints(0, k, v.data());
    out.push_back(v);
  }
  return out;
}

WKSEnvelope Extent(const std::vector<WKSPoint>& v) {
  return WKS::EnvelopeOf(static_cast<long>(v.size()), v.data());
}

// The geometry's own envelope, asked through the interface, where Extent computes one from
// vertices read back. The box starts empty, so a query that writes nothing leaves an empty box.
WKSEnvelope ExtentOf(IGeometry* g) {
  WKSEnvelope e = WKS::EmptyEnvelope();
  ComPtr<IGeometry3> g3;
  EXPECT_EQ(g3.QueryFrom(g), S_OK);
  g3->QueryWKSEnvelope(&e);
  return e;
}

bool IsEmpty(IGeometry* g) {
  VARIANT_BOOL empty = VARIANT_FALSE;
  g->get_IsEmpty(&empty);
  return empty != VARIANT_FALSE;
}

// The fixed 4.0 is the step at which cuts along the horizon's edge are densified. A null pcs
// selects the geographic system's own horizon.
HRESULT ClipGcs(IGeometry* g, IGeographicCoordinateSystem2* gcs, IProjectedCoordinateSystem2* pcs, bool* clipped) {
  ComPtr<IGeometry3> g3;
  EXPECT_EQ(g3.QueryFrom(g), S_OK);
  return GeometryEnvironmentStatics::s_ClipToGCSHorizon(g3.Get(), gcs, pcs, 4.0, clipped);
}

CoordsParts Line(std::vector<WKSPoint> points) { return {{0}, std::move(points)}; }
// The ring runs clockwise and repeats its first corner at the end. The projected clip's test tells
// polygons from lines by that repeated point.
CoordsParts Box(double x0, double y0, double x1, double y1) {
  return {{0}, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}};
}

void ExpectExtent(const WKSEnvelope& got, const WKSEnvelope& expected, double tol, const char* what) {
  EXPECT_NEAR(got.XMin, expected.XMin, tol) << what;
  EXPECT_NEAR(got.YMin, expected.YMin, tol) << what;
  EXPECT_NEAR(got.XMax, expected.XMax, tol) << what;
  EXPECT_NEAR(got.YMax, expected.YMax, tol) << what;
}

class ClipToGCSHorizon : public vxtest::core::PolycurveClasses {};
class HorizonClipsThreads : public vxtest::core::PolycurveClasses {};

TEST_F(ClipToGCSHorizon, PolylineAcrossTheHorizonsEdgeIsCutAndTheSecondCopyMovedBack) {
  Systems s;
  // A horizon of 350 degrees leaves a gap of 10 between its copies: copy 0 ends at 170 and copy 1
  // runs from 180 to 530. Of the line from 160 to 200, the stretch from 170 to 180 is lost, and
  // 180 to 200 less one turn is -180 to -160.
  s.pcs->geoHorizon = {-180, -80, 170, 84};
  ProjectionValuesWatch watch;
  CoordsPolyline line(Line({{160, 10}, {200, 10}}));
  line->putref_SpatialReference(s.GSR());
  bool clipped = false;
  ASSERT_EQ(ClipGcs(line.g(), s.G(), s.P(), &clipped), S_OK);
  EXPECT_TRUE(clipped);
  auto parts = PartsOf(line.g());
  ASSERT_EQ(parts.size(), 2u);
  ExpectExtent(Extent(parts[0]), {160, 10, 170, 10}, 1e-9, "copy 0");
  ExpectExtent(Extent(parts[1]), {-180, 10, -160, 10}, 1e-9, "copy 1, one turn back");
}

TEST_F(ClipToGCSHorizon, TurnsFollowTheAngularUnit) {
  // Grads: a half turn of 200; the horizon [-200, 189] and a line from 178 to 222.
  FakeGCS* grads = new FakeGCS(4807, 200);
  FakePCS* pcs = new FakePCS("EPSG:32633", 32633, grads);
  // A turn is 400 here, so copy 1 runs from 200 to 589 and takes 200 to 222, which less 400 is
  // -200 to -178. Reckoned with 360, the copy would start at 160 and the split would come out
  // differently.
  pcs->geoHorizon = {-200, -88, 189, 93};
  {
    ProjectionValuesWatch watch;
    CoordsPolyline line(Line({{178, 10}, {222, 10}}));
    line->putref_SpatialReference(static_cast<IGeographicCoordinateSystem2*>(grads));
    bool clipped = false;
    ASSERT_EQ(ClipGcs(line.g(), grads, pcs, &clipped), S_OK);
    EXPECT_TRUE(clipped);
    auto parts = PartsOf(line.g());
    ASSERT_EQ(parts.size(), 2u);
    ExpectExtent(Extent(parts[0]), {178, 10, 189, 10}, 1e-9, "copy 0");
    ExpectExtent(Extent(parts[1]), {-200, 10, -178, 10}, 1e-9, "copy 1, a turn of 400 back");
  }
  pcs->Release();
  grads->Release();
}

TEST_F(HorizonClipsThreads, ThreadsClipWithTheirOwnSystemsAtOnce) {
  auto work = [](double halfTurn, int* failures) {
    FakeGCS* gcs = new FakeGCS(4326, halfTurn);
    FakePCS* pcs = new FakePCS("EPSG:32633", 32633, gcs);
    // Scales the case to the unit: 1 for degrees, 10/9 for a half turn of 200, where the horizon
    // runs from -200 to about 188.9 and the line from about 177.8 to 222.2. The latitude of 10
    // needs no scaling, being inside either horizon.
    const double f = halfTurn / 180;
    pcs->geoHorizon = {-180 * f, -80 * f, 170 * f, 84 * f};
    for (int i = 0; i < 50; ++i) {
      ProjectionValuesWatch watch;
      CoordsPolyline line(Line({{160 * f, 10}, {200 * f, 10}}));
      line->putref_SpatialReference(static_cast<IGeographicCoordinateSystem2*>(gcs));
      bool clipped = false;
      if (ClipGcs(line.g(), gcs, pcs, &clipped) != S_OK || !clipped) ++*failures;
      auto parts = PartsOf(line.g());
      // The count is tested first, since a clip that went wrong may leave no second part to look
      // at. The second part must start at the thread's own horizon edge, -180 or -200, which a
      // half turn taken from the other thread would miss.
      if (parts.size() != 2 || std::fabs(Extent(parts[1]).XMin + 180 * f) > 1e-9) ++*failures;
    }
    pcs->Release();
    gcs->Release();
    DeleteGlobals();  // no library entry here to do it at thread exit
  };
  int failures[2] = {0, 0};
  std::thread a(work, 180.0, &failures[0]);
  std::thread b(work, 200.0, &failures[1]);
  a.join();
  b.join();
  EXPECT_EQ(failures[0], 0);
  EXPECT_EQ(failures[1], 0);
}

TEST_F(ClipToGCSHorizon, GeometriesInsideAHorizonOrACopyOfItStayUnclipped) {
  Systems s;
  // clipped must be false in each case, even where the coordinates change: moving by whole turns
  // cuts nothing off. 190 to 200 lies in the copy from 180 to 530 and comes back as -170 to -160;
  // 730 and -710 both reach 10 by two turns of 360.
  struct Case {
    const char* name;
    WKSEnvelope horizon;
    bool projected;
    std::vector<WKSPoint> line;
    WKSEnvelope expected;
  } cases[] = {
      {"inside", {-75, -80, 105, 84}, true, {{10, 0}, {20, 5}}, {10, 0, 20, 5}},
      {"one turn east: moved back", {-180, -80, 170, 84}, true, {{190, 0}, {200, 5}}, {-170, 0, -160, 5}},
      {"two turns east: normalized", {-75, -80, 105, 84}, true, {{730, 0}, {740, 5}}, {10, 0, 20, 5}},
      {"two turns west: normalized", {-75, -80, 105, 84}, true, {{-710, 0}, {-700, 5}}, {10, 0, 20, 5}},
      {"a full-turn horizon", {-180, -90, 180, 90}, true, {{160, -90}, {200, 90}}, {160, -90, 200, 90}},
      {"the system's own horizon", {0, 0, 0, 0}, false, {{-170, -90}, {170, 90}}, {-170, -90, 170, 90}},
  };
  for (const Case& c : cases) {
    ProjectionValuesWatch watch;
    s.pcs->geoHorizon = c.horizon;
    CoordsPolyline line(Line(c.line));
    line->putref_SpatialReference(s.GSR());
    bool clipped = true;
    ASSERT_EQ(ClipGcs(line.g(), s.G(), c.projected ? s.P() : nullptr, &clipped), S_OK) << c.name;
    EXPECT_FALSE(clipped) << c.name;
    auto parts = PartsOf(line.g());
    ASSERT_EQ(parts.size(), 1u) << c.name;
    ExpectExtent(Extent(parts[0]), c.expected, 1e-9, c.name);
  }
}

TEST_F(ClipToGCSHorizon, LatitudeIsClippedAtTheHorizonAndPushedPastThePoles) {
  Systems s;
  ProjectionValuesWatch watch;
  // 360 degrees wide: no copies, only the latitude is cut.
  s.pcs->geoHorizon = {-180, -80, 180, 84};
  // The line goes up at longitude 10 and then east at latitude 88. Above 84 everything goes, the
  // eastward leg included, so only the upright piece is left.
  CoordsPolyline line(Line({{10, 0}, {10, 88}, {300, 88}}));
  line->putref_SpatialReference(s.GSR());
  bool clipped = false;
  ASSERT_EQ(ClipGcs(line.g(), s.G(), s.P(), &clipped), S_OK);
  EXPECT_TRUE(clipped);
  auto parts = PartsOf(line.g());
  ASSERT_EQ(parts.size(), 1u);
  ExpectExtent(Extent(parts[0]), {10, 0, 10, 84}, 1e-9, "cut at 84");
  // Reaching past a full turn east, the geometry is first moved a turn west.
  CoordsPolyline far(Line({{10, 0}, {10, 88}, {400, 88}}));
  far->putref_SpatialReference(s.GSR());
  ASSERT_EQ(ClipGcs(far.g(), s.G(), s.P(), &clipped), S_OK);
  parts = PartsOf(far.g());
  ASSERT_EQ(parts.size(), 1u);
  ExpectExtent(Extent(parts[0]), {-350, 0, -350, 84}, 1e-9, "moved and cut");

  // A horizon reaching the pole keeps the vertices at the pole.
  s.pcs->geoHorizon = {-180, -90, 170, 90};
  // The horizon's top is the pole itself, so the box is cut only on the east side, from 175 to
  // 170. It ends short of the next copy at 180, so there is one ring.
  CoordsPolygon cap(Box(100, 60, 175, 90));
  cap->putref_SpatialReference(s.GSR());
  ASSERT_EQ(ClipGcs(cap.g(), s.G(), s.P(), &clipped), S_OK);
  EXPECT_TRUE(clipped);
  parts = PartsOf(cap.g());
  ASSERT_EQ(parts.size(), 1u);
  ExpectExtent(Extent(parts[0]), {100, 60, 170, 90}, 1e-9, "pole kept");
}

TEST_F(ClipToGCSHorizon, PolygonAcrossTheEdgeBecomesTwoRingsOfTheRightArea) {
  Systems s;
  ProjectionValuesWatch watch;
  s.pcs->geoHorizon = {-180, -80, 170, 84};
  CoordsPolygon square(Box(160, 0, 200, 10));
  square->putref_SpatialReference(s.GSR());
  bool clipped = false;
  ASSERT_EQ(ClipGcs(square.g(), s.G(), s.P(), &clipped), S_OK);
  EXPECT_TRUE(clipped);
  auto parts = PartsOf(square.g());
  ASSERT_EQ(parts.size(), 2u);
  ExpectExtent(Extent(parts[0]), {160, 0, 170, 10}, 1e-9, "copy 0");
  ExpectExtent(Extent(parts[1]), {-180, 0, -160, 10}, 1e-9, "copy 1");
  ComPtr<IArea> area;
  ASSERT_EQ(area.QueryFrom(square.g()), S_OK);
  double a = 0;
  ASSERT_EQ(area->get_Area(&a), S_OK);
  // 10 by 10 from copy 0 and 20 by 10 from copy 1: the strip between 170 and 180, 100 of the
  // square's 400, falls in the gap.
  EXPECT_NEAR(a, 300, 1e-9);
  // The cut along the horizon's edge is densified every 4 degrees: 10 degrees in 3 pieces.
  size_t onEdge = 0;
  // The new vertices must lie exactly on the edge. 10 / 4 rounded up gives 3 pieces and so 4
  // vertices; a ring that starts on the edge repeats one of them, so there may be 5.
  for (const WKSPoint& p : parts[0]) onEdge += p.X == 170;
  EXPECT_GE(onEdge, 4u);
}

TEST_F(ClipToGCSHorizon, WithoutAProjectionTheCopiesStayWhereTheyMet) {
  Systems s;
  ProjectionValuesWatch watch;
  CoordsPolyline line(Line({{160, 10}, {200, 10}}));
  line->putref_SpatialReference(s.GSR());
  bool clipped = false;
  // A null projection selects the system's full turn, -180 to 180, so the copies meet at 180 with
  // no gap. The line is split there, which counts as clipped, but the second part is not moved
  // back.
  ASSERT_EQ(ClipGcs(line.g(), s.G(), nullptr, &clipped), S_OK);
  EXPECT_TRUE(clipped);
  auto parts = PartsOf(line.g());
  ASSERT_EQ(parts.size(), 2u);
  ExpectExtent(Extent(parts[0]), {160, 10, 180, 10}, 1e-9, "copy 0");
  ExpectExtent(Extent(parts[1]), {180, 10, 200, 10}, 1e-9, "copy 1");
}

TEST_F(ClipToGCSHorizon, WhollyOutsideEmptiesWithTheOutsideCode) {
  Systems s;
  // The copies nearest the shapes are -75 to 105 and 285 to 465, so 120 to 130 falls between them.
  // The geometry is emptied, and the code tells this apart from a clip that leaves something and
  // answers S_OK.
  s.pcs->geoHorizon = {-75, -80, 105, 84};
  for (bool polygon : {false, true}) {
    ProjectionValuesWatch watch;
    CoordsPolyline line(Line({{120, 0}, {130, 5}}));
    CoordsPolygon area(Box(120, 0, 130, 5));
    IGeometry* g = polygon ? area.g() : line.g();
    g->putref_SpatialReference(s.GSR());
    bool clipped = false;
    EXPECT_EQ(ClipGcs(g, s.G(), s.P(), &clipped), VX_S_OUTSIDE_HORIZON);
    EXPECT_TRUE(clipped);
    EXPECT_TRUE(IsEmpty(g));
  }
}

TEST_F(ClipToGCSHorizon, RefusalsLeaveTheGeometryAlone) {
  Systems s;
  s.pcs->geoHorizon = {-75, -80, 105, 84};
  ProjectionValuesWatch watch;
  // Spanning a million turns: refused rather than clipped copy by copy.
  CoordsPolyline wide(Line({{0, 0}, {3.6e8, 0}}));
  wide->putref_SpatialReference(s.GSR());
  bool clipped = true;
  // 3.6e8 / 360 is a million copies. The refusal comes before any change: clipped is set to false
  // and the line keeps its coordinates to the last digit.
  EXPECT_EQ(ClipGcs(wide.g(), s.G(), s.P(), &clipped), E_INVALIDARG);
  EXPECT_FALSE(clipped);
  ExpectExtent(ExtentOf(wide.g()), {0, 0, 3.6e8, 0}, 0, "unchanged");
  // A point is no polyline or polygon.
  KOVA::Point* point = new KOVA::Point(150, 0, s.GSR());
  ComPtr<IGeometry> held;
  held.Attach(static_cast<IPoint*>(point));
  ComPtr<IGeometry3> p3;
  ASSERT_EQ(p3.QueryFrom(held.Get()), S_OK);
  EXPECT_EQ(GeometryEnvironmentStatics::s_ClipToGCSHorizon(p3.Get(), s.G(), s.P(), 4, nullptr), VX_E_WRONG_TYPE);
  EXPECT_EQ(GeometryEnvironmentStatics::s_ClipToGCSHorizon(nullptr, s.G(), s.P(), 4, nullptr), E_POINTER);
}

TEST_F(ClipToGCSHorizon, HorizonPolygonDecidesWhatContainmentCan) {
  Systems s;
  s.pcs->geoHorizon = {-30, -30, 30, 30};
  // A diamond: its corners are outside although its envelope is the horizon's.
  CoordsPolygon* diamond = new CoordsPolygon({{0}, {{-30, 0}, {0, 30}, {30, 0}, {0, -30}, {-30, 0}}});
  // The system is destroyed after the diamond is deleted, so it needs a reference of its own to
  // the horizon polygon.
  diamond->g()->AddRef();
  s.pcs->SetGeoHorizonPolygon(diamond->g());
  // The diamond holds the points with |x| + |y| up to 30. (5, 5) sums to 10 and is inside; (20,
  // 20) sums to 40 and is outside, though the envelope holds it. 340 to 350 less a turn is -20 to
  // -10, inside with y up to 5, and the line keeps its coordinates; 355 to 365 comes back as -5 to
  // 5 and reports clipped.
  struct Case {
    const char* name;
    std::vector<WKSPoint> line;
    HRESULT expected;
    bool clipped, empty;
    WKSEnvelope after;
  } cases[] = {
      {"inside", {{-5, -5}, {5, 5}}, S_OK, false, false, {-5, -5, 5, 5}},
      {"inside a copy one turn east", {{340, -5}, {350, 5}}, S_OK, false, false, {340, -5, 350, 5}},
      {"inside once a turn west", {{355, -5}, {365, 5}}, S_OK, true, false, {-5, -5, 5, 5}},
      {"in the envelope, outside the diamond: the engine's intersection, absent here", {{20, 20}, {25, 25}}, E_NOTIMPL, false,
       false, {20, 20, 25, 25}},
      {"meeting no copy", {{100, 0}, {110, 5}}, S_OK, true, true, {}},
  };
  for (const Case& c : cases) {
    ProjectionValuesWatch watch;
    CoordsPolyline line(Line(c.line));
    line->putref_SpatialReference(s.GSR());
    // Starts as the opposite of what is expected, so a value left unwritten fails.
    bool clipped = !c.clipped;
    EXPECT_EQ(ClipGcs(line.g(), s.G(), s.P(), &clipped), c.expected) << c.name;
    EXPECT_EQ(IsEmpty(line.g()), c.empty) << c.name;
    EXPECT_EQ(clipped, c.clipped) << c.name;
    if (!c.empty) ExpectExtent(ExtentOf(line.g()), c.after, 1e-9, c.name);
  }
  delete diamond;
}

TEST(ClipToPCSHorizon, PolylinesAndPolygonsReportHowTheyMetTheHorizon) {
  Systems s;
  s.pcs->pcsHorizon = {0, 0, 1000, 1000};
  // The line from 500 to 1500 ends at the edge, 1000, and the box from -500 starts at 0. A
  // polyline or polygon is changed in place and inGeometry comes back false, whatever the
  // relation.
  struct Case {
    const char* name;
    CoordsParts shape;
    Relation relation;
    WKSEnvelope after;  // empty for an emptied geometry
  } cases[] = {
      {"inside", Line({{100, 100}, {200, 200}}), GeometryEnvironmentStatics::c_PoPbInside, {100, 100, 200, 200}},
      {"across", Line({{500, 500}, {1500, 500}}), GeometryEnvironmentStatics::c_PoPbCrosses, {500, 500, 1000, 500}},
      {"outside", Line({{2000, 0}, {3000, 10}}), GeometryEnvironmentStatics::c_PoPbDisjoint, WKS::EmptyEnvelope()},
      {"polygon across", Box(-500, 100, 500, 200), GeometryEnvironmentStatics::c_PoPbCrosses, {0, 100, 500, 200}},
  };
  for (const Case& c : cases) {
    CoordsPolyline line;
    CoordsPolygon polygon;
    // The shape has no type of its own: a closed one goes into the polygon, an open one into the
    // line. Both objects exist each time and only the chosen one is filled.
    const bool isPolygon = c.shape.points.front().X == c.shape.points.back().X &&
                           c.shape.points.front().Y == c.shape.points.back().Y;
    IGeometry* g = isPolygon ? polygon.g() : line.g();
    if (isPolygon)
      polygon.Fill(c.shape, false);
    else
      line.Fill(c.shape, false);
    g->putref_SpatialReference(s.PSR());
    bool inGeometry = true;
    Relation relation = GeometryEnvironmentStatics::c_PoPbCovers;
    EXPECT_EQ(GeometryEnvironmentStatics::s_ClipToPCSHorizon(g, nullptr, &inGeometry, &relation), S_OK) << c.name;
    EXPECT_EQ(relation, c.relation) << c.name;
    EXPECT_FALSE(inGeometry) << c.name;
    if (WKS::IsEmpty(c.after)) {
      EXPECT_TRUE(IsEmpty(g)) << c.name;
    } else {
      ExpectExtent(ExtentOf(g), c.after, 1e-9, c.name);
    }
  }
}

TEST(ClipToPCSHorizon, EnvelopesAreCutToTheHorizonBox) {
  Systems s;
  s.pcs->pcsHorizon = {0, 0, 1000, 1000};
  // A box cut by a box is a box, so the envelope itself can hold each result and inGeometry is
  // true throughout. 500 to 1500 by -100 to 100 becomes 500 to 1000 by 0 to 100.
  struct Case {
    const char* name;
    WKSEnvelope box;
    Relation relation;
    WKSEnvelope after;
  } cases[] = {
      {"covers", {-10, -10, 2000, 2000}, GeometryEnvironmentStatics::c_PoPbCovers, {0, 0, 1000, 1000}},
      {"inside", {10, 10, 20, 20}, GeometryEnvironmentStatics::c_PoPbInside, {10, 10, 20, 20}},
      {"across", {500, -100, 1500, 100}, GeometryEnvironmentStatics::c_PoPbCrosses, {500, 0, 1000, 100}},
      {"outside", {2000, 0, 3000, 10}, GeometryEnvironmentStatics::c_PoPbDisjoint, WKS::EmptyEnvelope()},
  };
  for (const Case& c : cases) {
    CoordsEnvelope e(c.box.XMin, c.box.YMin, c.box.XMax, c.box.YMax);
    e.get()->putref_SpatialReference(s.PSR());
    bool inGeometry = false;
    Relation relation = GeometryEnvironmentStatics::c_PoPbInside;
    EXPECT_EQ(GeometryEnvironmentStatics::s_ClipToPCSHorizon(e.get(), nullptr, &inGeometry, &relation), S_OK)
        << c.name;
    EXPECT_EQ(relation, c.relation) << c.name;
    EXPECT_TRUE(inGeometry) << c.name;
    if (WKS::IsEmpty(c.after)) {
      EXPECT_TRUE(IsEmpty(e.get())) << c.name;
    } else {
      ExpectExtent(ExtentOf(e.get()), c.after, 0, c.name);
    }
  }
}

TEST(ClipToPCSHorizon, EnvelopeAgainstAHorizonPolygonFillsThePolygonResult) {
  Systems s;
  s.pcs->pcsHorizon = {-30, -30, 30, 30};
  CoordsPolygon* diamond = new CoordsPolygon({{0}, {{-30, 0}, {0, 30}, {30, 0}, {0, -30}, {-30, 0}}});
  diamond->g()->AddRef();
  s.pcs->planePolygon = diamond->g();
  // The diamond has the area 2 * 30 * 30 = 1800, and its half right of x = 0 has 900. An envelope
  // cannot hold such shapes, so they go to the polygon result and inGeometry is false. The box
  // from (20, 20) meets the horizon's envelope, but its nearest corner sums to 40, past the 30 of
  // the diamond's edge. An area of 0 means that the result polygon is not looked at.
  struct Case {
    const char* name;
    WKSEnvelope box;
    Relation relation;
    bool inGeometry;
    double area;  // of the polygon result
  } cases[] = {
      {"covers", {-40, -40, 40, 40}, GeometryEnvironmentStatics::c_PoPbCovers, false, 1800},
      {"inside", {-5, -5, 5, 5}, GeometryEnvironmentStatics::c_PoPbInside, true, 0},
      {"the right half", {0, -40, 40, 40}, GeometryEnvironmentStatics::c_PoPbCrosses, false, 900},
      {"a corner off the diamond", {20, 20, 30, 30}, GeometryEnvironmentStatics::c_PoPbDisjoint, true, 0},
  };
  for (const Case& c : cases) {
    CoordsEnvelope e(c.box.XMin, c.box.YMin, c.box.XMax, c.box.YMax);
    e.get()->putref_SpatialReference(s.PSR());
    CoordsPolygon result;
    bool inGeometry = !c.inGeometry;
    Relation relation = GeometryEnvironmentStatics::c_PoPbInside;
    EXPECT_EQ(GeometryEnvironmentStatics::s_ClipToPCSHorizon(e.get(), result.g(), &inGeometry, &relation), S_OK)
        << c.name;
    EXPECT_EQ(relation, c.relation) << c.name;
    EXPECT_EQ(inGeometry, c.inGeometry) << c.name;
    if (c.area > 0) {
      ComPtr<IArea> area;
      ASSERT_EQ(area.QueryFrom(result.g()), S_OK);
      double a = 0;
      area->get_Area(&a);
      EXPECT_NEAR(a, c.area, 1e-6) << c.name;
    }
    if (c.relation == GeometryEnvironmentStatics::c_PoPbDisjoint) {
      EXPECT_TRUE(IsEmpty(e.get())) << c.name;
    }
  }
  // A polyline against a horizon polygon: inside is decided, a crossing needs the engine's
  // intersection, which a layer's unit test has no class for; the polyline stays as it was.
  CoordsPolyline inside(Line({{-5, 0}, {5, 0}}));
  inside->putref_SpatialReference(s.PSR());
  Relation relation = GeometryEnvironmentStatics::c_PoPbCovers;
  EXPECT_EQ(GeometryEnvironmentStatics::s_ClipToPCSHorizon(inside.g(), nullptr, nullptr, &relation), S_OK);
  EXPECT_EQ(relation, GeometryEnvironmentStatics::c_PoPbInside);
  CoordsPolyline across(Line({{-5, 0}, {50, 0}}));
  across->putref_SpatialReference(s.PSR());
  EXPECT_EQ(GeometryEnvironmentStatics::s_ClipToPCSHorizon(across.g(), nullptr, nullptr, &relation), E_NOTIMPL);
  ExpectExtent(ExtentOf(across.g()), {-5, 0, 50, 0}, 0, "unchanged");
  delete diamond;
}

TEST(ClipToPCSHorizon, RefusesWhatItCannotClip) {
  Systems s;
  CoordsPolyline line(Line({{0, 0}, {1, 1}}));
  line->putref_SpatialReference(s.GSR());
  // The projected clip finds its horizon through the geometry's own reference, so a geographic one
  // gives it nothing to clip to.
  EXPECT_EQ(GeometryEnvironmentStatics::s_ClipToPCSHorizon(line.g(), nullptr, nullptr, nullptr), E_FAIL);
  KOVA::Point* point = new KOVA::Point(1, 1, s.PSR());
  ComPtr<IGeometry> held;
  held.Attach(static_cast<IPoint*>(point));
  EXPECT_EQ(GeometryEnvironmentStatics::s_ClipToPCSHorizon(held.Get(), nullptr, nullptr, nullptr), E_NOTIMPL);
}

TEST(CutPoleNeighborhood, BoxesMissingTheGeometryLeaveItAlone) {
  Systems s;
  // The poles stand in plane coordinates, and the box cut around each reaches one unit every way.
  // The square from 100 to 200 misses both, -1 to 1 and 4999 to 5001, so even with both bits set
  // there is nothing to cut.
  s.pcs->northPole = {0, 0};
  s.pcs->southPole = {5000, 5000};
  CoordsPolygon square(Box(100, 100, 200, 200));
  square->putref_SpatialReference(s.PSR());
  EXPECT_EQ(GeometryEnvironmentStatics::s_CutPoleNeighborhood(square.g(), 3), S_OK);
  ExpectExtent(ExtentOf(square.g()), {100, 100, 200, 200}, 0, "unchanged");
  // A box that meets the geometry needs the engine's difference, which a layer's unit test
  // has no class for: the geometry stays as it was.
  CoordsPolygon around(Box(-10, -10, 10, 10));
  around->putref_SpatialReference(s.PSR());
  // Bit 2 asks for the south pole, far off at 5000, and there is nothing to do; bit 1 asks for the
  // north pole, inside the box, and this one needs the engine.
  EXPECT_EQ(GeometryEnvironmentStatics::s_CutPoleNeighborhood(around.g(), 2), S_OK);
  EXPECT_EQ(GeometryEnvironmentStatics::s_CutPoleNeighborhood(around.g(), 1), E_NOTIMPL);
  ExpectExtent(ExtentOf(around.g()), {-10, -10, 10, 10}, 0, "unchanged");
  around->putref_SpatialReference(s.GSR());
  // The poles belong to the geometry's projected system, so with a geographic reference the call
  // fails.
  EXPECT_EQ(GeometryEnvironmentStatics::s_CutPoleNeighborhood(around.g(), 1), E_FAIL);
}

TEST(PolesInPolygon, PolesCountInsideAnyRing) {
  Systems s;
  s.pcs->northPole = {0, 0};
  s.pcs->northGeometry = kovaSRPolePoint;
  s.pcs->northLocation = kovaSRPoleCenter;
  s.pcs->southPole = {1000, 0};
  s.pcs->southGeometry = kovaSRPolePoint;
  s.pcs->southLocation = kovaSRPoleInside;
  // geometry is a bit set of the poles found in the polygon, 1 for the north and 2 for the south,
  // so both give 3. location counts the north pole, placed as kovaSRPoleCenter, but not the south
  // pole, placed as kovaSRPoleInside, and stays 1 with both. In the last shape the slanted side
  // passes x = 0 at y = 0.5, so the pole at (0, 0) is just outside the triangle.
  struct Case {
    const char* name;
    CoordsParts shape;
    int location, geometry;
  } cases[] = {
      {"around the north pole", Box(-10, -10, 10, 10), 1, 1},
      {"the north pole in a hole", {{0, 5}, {{-10, -10}, {-10, 10}, {10, 10}, {10, -10}, {-10, -10},
                                            {-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}}}, 1, 1},
      {"around the south pole", Box(990, -10, 1010, 10), 0, 2},
      {"both", {{0, 5}, {{-10, -10}, {-10, 10}, {10, 10}, {10, -10}, {-10, -10},
                        {990, -10}, {990, 10}, {1010, 10}, {1010, -10}, {990, -10}}}, 1, 3},
      {"in the envelope, outside the ring", {{0}, {{-10, -9}, {-10, 10}, {10, 10}, {-10, -9}}}, 0, 0},
  };
  for (const Case& c : cases) {
    CoordsPolygon polygon(c.shape);
    polygon->putref_SpatialReference(s.PSR());
    int location = -1, geometry = -1;
    EXPECT_EQ(GeometryEnvironmentStatics::s_PolesInPolygon(polygon.g(), s.P(), &location, &geometry), S_OK);
    EXPECT_EQ(location, c.location) << c.name;
    EXPECT_EQ(geometry, c.geometry) << c.name;
  }
  int location = -1, geometry = -1;
  EXPECT_EQ(GeometryEnvironmentStatics::s_PolesInPolygon(nullptr, s.P(), &location, &geometry), S_OK);
  // No polygon is no error: the answer is S_OK with both values taken from -1 to 0. Their or is 0
  // only if both are.
  EXPECT_EQ(location | geometry, 0);
}

}  // namespace

namespace {

// A scripted engine in place of the bridge (which lies above the core): it records each
// overlay and answers with the script's failure or a copy of the script's geometry.
struct EngineScript {
  // a is kept only to compare pointers: no reference is taken, so it must not be followed after
  // the run. b is kept as its extent, since the box may be gone when the test looks.
  struct Call {
    LONG option;
    IGeometry* a;
    WKSEnvelope b;
  };
  std::vector<Call> calls;
  HRESULT answer = S_OK;
  std::vector<IGeometry*> results;  // one per call, the last repeated
} g_engine;

class ScriptedEngine : public vxtest::FakeTopologyEngine {
 public:
  using FakeTopologyEngine::FakeTopologyEngine;
  HRESULT Overlay(LONG option, IGeometry* a, IGeometry* b, kovaGeometryDimension, REFIID,
                  IGeometry** result) override {
    *result = nullptr;
    g_engine.calls.push_back({option, a, ExtentOf(b)});
    if (FAILED(g_engine.answer)) return g_engine.answer;
    // With two results, runs 1, 2 and 3 take elements 0, 1 and 1. A script that answers success
    // must give at least one result, or there is no element to take; one that fails needs none.
    IGeometry* give = g_engine.results[std::min(g_engine.calls.size(), g_engine.results.size()) - 1];
    ComPtr<IClone> source, copy;
    source.QueryFrom(give);
    // The caller gets a clone, so it may change or release it while the script's geometry stays as
    // it was for a later run.
    source->Clone(copy.Address());
    return copy->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(result));
  }
};

class HorizonEngineRuns : public vxtest::core::PolycurveClasses {
 protected:
  void SetUp() override {
    PolycurveClasses::SetUp();
    g_engine = EngineScript{};
    m_saved = ObGetLocalClassSource();
    // Installed after the base set-up, with the earlier source kept, so TearDown can undo the
    // steps in reverse order.
    ObSetLocalClassSource(&WithEngine);
  }
  void TearDown() override {
    // The thread keeps its roads: the scripted engine must not serve the next test.
    vxtest::ForgetThreadRoads();
    ObSetLocalClassSource(m_saved);
    PolycurveClasses::TearDown();
  }
  static HRESULT WithEngine(REFCLSID clsid, REFIID iid, void** out) {
    if (IsEqualGUID(clsid, CLSID_TopologyEngine)) return vxtest::ServeClass<ScriptedEngine>(iid, out);
    return Serve(clsid, iid, out);
  }
  ObClassSourceProc m_saved = nullptr;
};

// The pole's box goes out by the engine's difference, the boxes one after the other, each run
// on the last one's result; a failed run is the answer and the geometry stays as it was.
TEST_F(HorizonEngineRuns, ThePoleCutIsTheEnginesDifference) {
  Systems s;
  s.pcs->northPole = {0, 0};
  s.pcs->southPole = {5, 5};
  CoordsPolygon first(Box(-10, -10, -5, -5)), second(Box(1, 1, 2, 2));
  // The results bear no relation to a real difference: they are markers that show whose output
  // ended up where. The first lies at -10 to -5, clear of the south box at 4 to 6, and the second
  // run still takes place, so a run's result does not decide whether the next box is cut.
  g_engine.results = {first.g(), second.g()};
  CoordsPolygon around(Box(-10, -10, 10, 10));
  around->putref_SpatialReference(s.PSR());
  ASSERT_EQ(GeometryEnvironmentStatics::s_CutPoleNeighborhood(around.g(), 3), S_OK);
  ASSERT_EQ(g_engine.calls.size(), 2u);
  EXPECT_EQ(g_engine.calls[0].option, 49);
  EXPECT_EQ(g_engine.calls[0].a, around.g());
  ExpectExtent(g_engine.calls[0].b, {-1, -1, 1, 1}, 0, "north box");
  EXPECT_EQ(g_engine.calls[1].option, 49);
  EXPECT_NE(g_engine.calls[1].a, around.g());
  ExpectExtent(g_engine.calls[1].b, {4, 4, 6, 6}, 0, "south box");
  ExpectExtent(ExtentOf(around.g()), {1, 1, 2, 2}, 0, "the last run's result");
  ComPtr<ISpatialReference> sr;
  around->get_SpatialReference(sr.Address());
  // The scripted results were given no reference, so the cut has to keep the geometry's own.
  EXPECT_EQ(sr.Get(), s.PSR());

  g_engine = EngineScript{};
  g_engine.answer = E_OUTOFMEMORY;
  CoordsPolygon kept(Box(-10, -10, 10, 10));
  kept->putref_SpatialReference(s.PSR());
  EXPECT_EQ(GeometryEnvironmentStatics::s_CutPoleNeighborhood(kept.g(), 1), E_OUTOFMEMORY);
  ExpectExtent(ExtentOf(kept.g()), {-10, -10, 10, 10}, 0, "unchanged");
}

// A polyline or polygon crossing a projected horizon polygon is intersected with it; a polygon
// that the horizon lies in (an empty difference of the horizon and it) becomes the horizon; an
// empty intersection empties the geometry. A failed run leaves it as it was.
TEST_F(HorizonEngineRuns, APlaneHorizonPolygonIsIntersectedByTheEngine) {
  Systems s;
  s.pcs->pcsHorizon = {-30, -30, 30, 30};
  CoordsPolygon* diamond = new CoordsPolygon({{0}, {{-30, 0}, {0, 30}, {30, 0}, {0, -30}, {-30, 0}}});
  diamond->g()->AddRef();
  s.pcs->planePolygon = diamond->g();
  CoordsPolyline inside(Line({{-5, 0}, {30, 0}}));
  CoordsPolygon part(Box(0, 0, 10, 10)), none(CoordsParts{});
  CoordsPolyline noLine(CoordsParts{});
  // A line takes one run, 17 for the intersection. A polygon takes a second, 49 for the
  // difference, whose empty answer means the horizon lies within it: the geometry then becomes the
  // whole diamond, -30 to 30, and the intersection's 0 to 10 is dropped. The box from -25 does not
  // really hold the diamond; the scripted answer alone decides.
  struct Case {
    const char* name;
    bool polygon;
    CoordsParts shape;
    std::vector<IGeometry*> results;
    HRESULT answer;
    std::vector<LONG> options;
    Relation relation;
    WKSEnvelope after;
  } cases[] = {
      {"a line across", false, Line({{-5, 0}, {50, 0}}), {inside.g()}, S_OK, {17},
       GeometryEnvironmentStatics::c_PoPbCrosses, {-5, 0, 30, 0}},
      {"a polygon across", true, Box(0, 0, 40, 40), {part.g(), part.g()}, S_OK, {17, 49},
       GeometryEnvironmentStatics::c_PoPbCrosses, {0, 0, 10, 10}},
      {"a polygon over the horizon", true, Box(-25, -25, 40, 40), {part.g(), none.g()}, S_OK, {17, 49},
       GeometryEnvironmentStatics::c_PoPbCovers, {-30, -30, 30, 30}},
      {"a line meeting the box only", false, Line({{20, 20}, {40, 20}}), {noLine.g()}, S_OK, {17},
       GeometryEnvironmentStatics::c_PoPbDisjoint, WKS::EmptyEnvelope()},
      {"a failed run", true, Box(0, 0, 40, 40), {part.g()}, E_FAIL, {17}, GeometryEnvironmentStatics::c_PoPbInside,
       {0, 0, 40, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_engine = EngineScript{};
    g_engine.results = c.results;
    g_engine.answer = c.answer;
    CoordsPolyline line;
    CoordsPolygon polygon;
    IGeometry* g = c.polygon ? polygon.g() : line.g();
    if (c.polygon)
      polygon.Fill(c.shape, false);
    else
      line.Fill(c.shape, false);
    g->putref_SpatialReference(s.PSR());
    // The failed case expects this same value back: a run that fails leaves the relation
    // unwritten.
    Relation relation = GeometryEnvironmentStatics::c_PoPbInside;
    EXPECT_EQ(GeometryEnvironmentStatics::s_ClipToPCSHorizon(g, nullptr, nullptr, &relation), c.answer);
    std::vector<LONG> options;
    for (const auto& call : g_engine.calls) options.push_back(call.option);
    EXPECT_EQ(options, c.options);
    EXPECT_EQ(relation, c.relation);
    if (WKS::IsEmpty(c.after)) {
      EXPECT_TRUE(IsEmpty(g));
    } else {
      ExpectExtent(ExtentOf(g), c.after, 0, c.name);
    }
  }
  delete diamond;
}

// A geographic horizon polygon that neither holds the geometry nor misses it: the geometry is
// intersected with the copy it meets, on a copy of it; a failed run leaves it as it was, its
// spatial reference included.
TEST_F(HorizonEngineRuns, AGeographicHorizonPolygonIsIntersectedOnACopy) {
  Systems s;
  s.pcs->geoHorizon = {-30, -30, 30, 30};
  CoordsPolygon* diamond = new CoordsPolygon({{0}, {{-30, 0}, {0, 30}, {30, 0}, {0, -30}, {-30, 0}}});
  diamond->g()->AddRef();
  s.pcs->SetGeoHorizonPolygon(diamond->g());
  CoordsPolyline inside(Line({{10, 10}, {15, 15}}));
  for (HRESULT answer : {S_OK, E_FAIL}) {
    SCOPED_TRACE(answer);
    g_engine = EngineScript{};
    g_engine.results = {inside.g()};
    g_engine.answer = answer;
    ProjectionValuesWatch watch;
    // (10, 10) sums to 20 and (25, 25) to 50, either side of the diamond's 30, so neither
    // containment nor a miss settles the case.
    CoordsPolyline line(Line({{10, 10}, {25, 25}}));
    line->putref_SpatialReference(s.GSR());
    bool clipped = false;
    EXPECT_EQ(ClipGcs(line.g(), s.G(), s.P(), &clipped), answer);
    ASSERT_EQ(g_engine.calls.size(), 1u);
    EXPECT_EQ(g_engine.calls[0].option, 17);
    EXPECT_NE(g_engine.calls[0].a, line.g());
    ExpectExtent(ExtentOf(line.g()), SUCCEEDED(answer) ? WKSEnvelope{10, 10, 15, 15} : WKSEnvelope{10, 10, 25, 25},
                 0, "after");
    ComPtr<ISpatialReference> sr;
    line->get_SpatialReference(sr.Address());
    ComPtr<ISpatialReference> horizonReference;
    diamond->g()->get_SpatialReference(horizonReference.Address());
    // On success the line takes the reference of the horizon polygon along with the new
    // coordinates; on failure it keeps the one it came with.
    EXPECT_EQ(sr.Get(), SUCCEEDED(answer) ? horizonReference.Get() : s.GSR());
  }
  delete diamond;
}

}  // namespace
