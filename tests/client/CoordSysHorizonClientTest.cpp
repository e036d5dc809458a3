// Poles, horizons, central-longitude vertices and projection hints of projected systems as a
// client meets them: systems by EPSG code from the spatial-reference environment. The pole
// images are where the EPSG definitions put them (polar aspects without false origin map their
// pole to the origin).
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/srfactory.h"

namespace {

// Asks projected systems for their poles, horizons, central meridian and projection hints, and
// checks the answers against the known shape of each projection. Pcs makes a system from its code,
// and the tests then query it through its COM interfaces. The codes stand for different shapes:
// polar, cylindrical, transverse, conic and oblique, with horizons that are plain rectangles or
// polygons. Many out parameters start with a value the test would reject, so a call that succeeds
// without writing is noticed. The last test runs the same queries on four threads.
class CoordSysHorizonClient : public VexaClient {
 protected:
  // Gives null after a recorded failure, so each caller checks the pointer before using it. Every
  // call makes a new environment and asks it for a system; the hint test calls it twice with one
  // code to get an equal system.
  ComPtr<IProjectedCoordinateSystem5> Pcs(LONG code) {
    ComPtr<ISpatialReferenceFactory> env = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IProjectedCoordinateSystem> pcs;
    EXPECT_EQ(env->CreateProjectedCoordinateSystem(code, pcs.Address()), S_OK);
    ComPtr<IProjectedCoordinateSystem5> out;
    if (pcs) {
      EXPECT_EQ(pcs.As(&out), S_OK);
    }
    return out;
  }
};

TEST_F(CoordSysHorizonClient, PolarAspectsHaveTheirPoleAtTheCentre) {
  const struct {
    LONG code;
    bool north;
  } cases[] = {{3413, true}, {3995, true}, {3031, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ComPtr<IProjectedCoordinateSystem5> pcs = Pcs(c.code);
    ASSERT_TRUE(pcs);
    // Each variable starts with the answer expected of the other one, so neither check can pass
    // unless its call writes.
    kovaSRPoleLocation centre = kovaSRPoleOutside, far = kovaSRPoleCenter;
    // The flag says which pole is the centre. For 3413 the north pole is asked as centre and the
    // south as far; for 3031 the calls change places.
    ASSERT_EQ(c.north ? pcs->GetNorthPoleLocation(&centre) : pcs->GetSouthPoleLocation(&centre), S_OK);
    ASSERT_EQ(c.north ? pcs->GetSouthPoleLocation(&far) : pcs->GetNorthPoleLocation(&far), S_OK);
    EXPECT_EQ(centre, kovaSRPoleCenter);
    EXPECT_EQ(far, kovaSRPoleOutside);
    kovaSRPoleGeometry geometry = kovaSRPoleNone;
    ASSERT_EQ(c.north ? pcs->GetNorthPoleGeometry(&geometry) : pcs->GetSouthPoleGeometry(&geometry), S_OK);
    EXPECT_EQ(geometry, kovaSRPolePoint);
    // NAN is near nothing, so the comparisons with 0 fail unless the call fills in both
    // coordinates.
    WKSPoint pole{NAN, NAN};
    ASSERT_EQ(c.north ? pcs->GetNorthPole(&pole) : pcs->GetSouthPole(&pole), S_OK);
    EXPECT_NEAR(pole.X, 0.0, 1e-6);
    EXPECT_NEAR(pole.Y, 0.0, 1e-6);
    WKSPoint none{0, 0};
    // A pole without an image is S_FALSE with NaN coordinates. S_FALSE is a success code, so a
    // client that tests only with SUCCEEDED would go on to calculate with NaN.
    EXPECT_EQ(c.north ? pcs->GetSouthPole(&none) : pcs->GetNorthPole(&none), S_FALSE);
    EXPECT_TRUE(std::isnan(none.X) && std::isnan(none.Y));

    // The central meridian's image runs straight into the pole.
    ComPtr<IProjectedCoordinateSystemImpl> impl;
    ASSERT_EQ(pcs.As(&impl), S_OK);
    LONG count = 0, parts = 0;
    WKSPoint* vertices = nullptr;
    LONG* sizes = nullptr;
    VARIANT_BOOL vertical = VARIANT_TRUE;
    ASSERT_EQ(impl->GetCentralLongitudeVertices(&count, &vertices, &parts, &sizes, &vertical), S_OK);
    ASSERT_EQ(parts, 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(sizes[0], 2);
    // The run goes from south to north: a north pole is its last vertex, a south pole its first.
    const WKSPoint& atPole = c.north ? vertices[1] : vertices[0];
    EXPECT_NEAR(atPole.X, 0.0, 1e-6);
    EXPECT_NEAR(atPole.Y, 0.0, 1e-6);
  }
}

TEST_F(CoordSysHorizonClient, MercatorPolesLieOutsideItsPlane) {
  ComPtr<IProjectedCoordinateSystem5> pcs = Pcs(3857);
  ASSERT_TRUE(pcs);
  kovaSRPoleLocation north = kovaSRPoleCenter, south = kovaSRPoleCenter;
  ASSERT_EQ(pcs->GetNorthPoleLocation(&north), S_OK);
  ASSERT_EQ(pcs->GetSouthPoleLocation(&south), S_OK);
  EXPECT_EQ(north, kovaSRPoleOutside);
  EXPECT_EQ(south, kovaSRPoleOutside);
  // The second round asks the same object again, so the answer must hold for repeated calls and
  // not only for the first.
  for (int round = 0; round < 2; ++round) {
    WKSPoint pole{1, 1};
    EXPECT_EQ(pcs->GetNorthPole(&pole), S_FALSE);
    EXPECT_TRUE(std::isnan(pole.X));
    EXPECT_EQ(pcs->GetSouthPole(&pole), S_FALSE);
  }
  VARIANT_BOOL answer = VARIANT_FALSE;
  ComPtr<IProjectedCoordinateSystemImpl> impl;
  ASSERT_EQ(pcs.As(&impl), S_OK);
  // Starting at -1 shows that the call writes the zeros itself. A meridian without vertices is
  // S_OK with both counts 0, not a failure, so clients must look at the counts before touching the
  // arrays.
  LONG count = -1, parts = -1;
  WKSPoint* vertices = nullptr;
  LONG* sizes = nullptr;
  ASSERT_EQ(impl->GetCentralLongitudeVertices(&count, &vertices, &parts, &sizes, &answer), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(parts, 0);
}

TEST_F(CoordSysHorizonClient, UtmHorizonsAreRectangles) {
  for (LONG code : {32633, 32660, 32733}) {
    SCOPED_TRACE(code);
    ComPtr<IProjectedCoordinateSystem5> pcs = Pcs(code);
    ASSERT_TRUE(pcs);
    WKSEnvelope plane{};
    VARIANT_BOOL flag = VARIANT_FALSE;
    ComPtr<IGeometry> polygon;
    ASSERT_EQ(pcs->GetPCSHorizon(&plane, &flag, polygon.Address()), S_OK);
    // A set flag with no polygon means that the rectangle is the whole horizon. The cap test below
    // meets the other case, where a polygon comes back.
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_FALSE(polygon);
    // A transverse aspect is valid about its central meridian: the false easting lies inside.
    EXPECT_LT(plane.XMin, 500000.0);
    EXPECT_GT(plane.XMax, 500000.0);
    EXPECT_LT(plane.YMin, plane.YMax);

    WKSEnvelope earth{};
    ASSERT_EQ(pcs->GetHorizon(&earth, &flag, polygon.Address()), S_OK);
    EXPECT_FALSE(polygon);
    double central = NAN;
    ASSERT_EQ(pcs->GetCentralLongitude(&central), S_OK);
    // The zone number is the last two digits of the code and zones are 6 degrees wide. For 32633
    // that is 33 * 6 - 183 = 15, for 32660 it is 60 * 6 - 183 = 177, and 32733, the southern half
    // of zone 33, gives 15 again.
    const double zoneCentre = (code % 100) * 6.0 - 183.0;
    EXPECT_NEAR(central, zoneCentre, 1e-9);
    EXPECT_LT(earth.XMin, zoneCentre);
    EXPECT_GT(earth.XMax, zoneCentre);
    EXPECT_GE(earth.YMin, -90.0);
    EXPECT_LE(earth.YMax, 90.0);
    LONG count = 0;
    ASSERT_EQ(pcs->get_HorizonCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    kovaSRHorizon record{};
    ASSERT_EQ(pcs->get_Horizon(0, &record), S_OK);
    EXPECT_EQ(record.kind, 1);
    // The record keeps the rectangle as two opposite corners, the lower left first and the upper
    // right second. One coordinate of each is compared, exactly, with the rectangle from
    // GetHorizon.
    ASSERT_EQ(record.pointCount, 2);
    EXPECT_EQ(record.points[0].X, earth.XMin);
    EXPECT_EQ(record.points[1].Y, earth.YMax);
    // Index 1 lies past the only record. The end is told by S_FALSE, not by an error code.
    EXPECT_EQ(pcs->get_Horizon(1, &record), S_FALSE);
    ComPtr<IGeometry> shifted;
    // A rectangular horizon has no polygon to move, so a shift by one turn gives S_FALSE and
    // leaves the pointer null.
    EXPECT_EQ(pcs->GetShiftedHorizon(1, shifted.Address()), S_FALSE);
    EXPECT_FALSE(shifted);
  }
}

TEST_F(CoordSysHorizonClient, HintsDecidedWithoutATrial) {
  ComPtr<IProjectedCoordinateSystem5> utm = Pcs(32633);
  ComPtr<IProjectedCoordinateSystem5> same = Pcs(32633);
  ComPtr<IProjectedCoordinateSystem5> mercator = Pcs(3857);
  ASSERT_TRUE(utm && same && mercator);
  ComPtr<ISpatialReference3> source;
  ASSERT_EQ(utm.As(&source), S_OK);
  // self is the very object that is asked, equal is a second object made from the same code. Both
  // must give 16, so the decision cannot rest on pointer identity alone.
  ComPtr<ISpatialReference> self, equal, other;
  ASSERT_EQ(utm.As(&self), S_OK);
  ASSERT_EQ(same.As(&equal), S_OK);
  ASSERT_EQ(mercator.As(&other), S_OK);
  ComPtr<IGeometry> empty = New<IGeometry>(CLSID_Polygon);
  ASSERT_TRUE(empty);
  const struct {
    const char* name;
    IGeometry* geometry;
    ISpatialReference* target;
    LONG expected;
  } cases[] = {
      {"no target", empty.Get(), nullptr, 16},
      {"itself", empty.Get(), self.Get(), 16},
      {"an equal system", empty.Get(), equal.Get(), 16},
      {"no geometry", nullptr, other.Get(), 7},
      {"an empty geometry", empty.Get(), other.Get(), 7},
  };
  for (const auto& c : cases) {
    // The hint goes in and comes out. Two different incoming values show that the answer replaces
    // what was there and does not depend on it.
    for (LONG incoming : {0, 4}) {
      SCOPED_TRACE(std::string(c.name) + " hint " + std::to_string(incoming));
      kovaTransformDirection direction = kovaTransformReverse;
      ITransformation* transformation = nullptr;
      LONG hint = incoming;
      EXPECT_EQ(source->ProjectionHint(c.geometry, c.target, &direction, &transformation, &hint), S_OK);
      EXPECT_EQ(hint, c.expected);
      EXPECT_EQ(direction, kovaTransformForward);
      EXPECT_EQ(transformation, nullptr);
    }
  }
}

TEST_F(CoordSysHorizonClient, CapHorizonIsAPolygonWithShiftedCopies) {
  // An oblique stereographic projection is valid on a cap about its centre.
  ComPtr<IProjectedCoordinateSystem5> pcs = Pcs(28992);
  ASSERT_TRUE(pcs);
  ComPtr<IGeographicCoordinateSystem> part;
  // Held only for the identity check further down, where the polygon's reference must turn out to
  // be a different object.
  ASSERT_EQ(pcs->get_GeographicCoordinateSystem(part.Address()), S_OK);
  WKSEnvelope earth{};
  VARIANT_BOOL flag = VARIANT_FALSE;
  ComPtr<IGeometry> horizon;
  ASSERT_EQ(pcs->GetHorizon(&earth, &flag, horizon.Address()), S_OK);
  ASSERT_TRUE(horizon);
  double central = NAN;
  ASSERT_EQ(pcs->GetCentralLongitude(&central), S_OK);
  EXPECT_LT(earth.XMin, central);
  EXPECT_GT(earth.XMax, central);
  WKSEnvelope own{};
  ASSERT_EQ(As<IGeometry3>(horizon.Get())->QueryWKSEnvelope(&own), S_OK);
  // The rectangle from GetHorizon is the polygon's own envelope, so the values are compared
  // exactly and without a tolerance.
  EXPECT_EQ(own.XMin, earth.XMin);
  EXPECT_EQ(own.YMax, earth.YMax);
  // The polygon lives on a reference of its own, not on the part a client holds.
  ComPtr<ISpatialReference> polygonReference;
  ASSERT_EQ(horizon->get_SpatialReference(polygonReference.Address()), S_OK);
  ASSERT_TRUE(polygonReference);
  // COM promises one pointer per object only for IUnknown. Two other interface pointers could
  // differ and still belong to the same object, so both sides are asked for IUnknown first.
  EXPECT_NE(As<IUnknown>(polygonReference.Get(), IID_IUnknown).Get(), As<IUnknown>(part.Get(), IID_IUnknown).Get());

  LONG count = -1;
  ASSERT_EQ(pcs->get_HorizonCount(&count), S_OK);
  // Unlike the UTM rectangles with their single record, a horizon given as a polygon has none, and
  // even index 0 is past the end.
  EXPECT_EQ(count, 0);
  kovaSRHorizon record{};
  EXPECT_EQ(pcs->get_Horizon(0, &record), S_FALSE);

  ComPtr<IGeometry> zero, east, eastAgain, far, farAgain, west;
  ASSERT_EQ(pcs->GetShiftedHorizon(0, zero.Address()), S_OK);
  // No shift gives the horizon object itself, not a copy.
  EXPECT_EQ(zero.Get(), horizon.Get());
  ASSERT_EQ(pcs->GetShiftedHorizon(1, east.Address()), S_OK);
  ASSERT_EQ(pcs->GetShiftedHorizon(1, eastAgain.Address()), S_OK);
  // One turn gives the same object each time, while three turns give a new one on each call. A
  // client that changes the polygon for one turn therefore changes what the next caller receives.
  EXPECT_EQ(east.Get(), eastAgain.Get());
  ASSERT_EQ(pcs->GetShiftedHorizon(3, far.Address()), S_OK);
  ASSERT_EQ(pcs->GetShiftedHorizon(3, farAgain.Address()), S_OK);
  EXPECT_NE(far.Get(), farAgain.Get());
  ASSERT_EQ(pcs->GetShiftedHorizon(-2, west.Address()), S_OK);
  const struct {
    IGeometry* polygon;
    double turns;
  } shifts[] = {{east.Get(), 1}, {far.Get(), 3}, {west.Get(), -2}};
  for (const auto& c : shifts) {
    SCOPED_TRACE(c.turns);
    WKSEnvelope moved{};
    ASSERT_EQ(As<IGeometry3>(c.polygon)->QueryWKSEnvelope(&moved), S_OK);
    // A shift counts whole turns: 3 moves the horizon by 1080 degrees and -2 by -720. Latitudes
    // take no part in it and must stay exactly equal.
    EXPECT_NEAR(moved.XMin, earth.XMin + 360.0 * c.turns, 1e-9);
    EXPECT_NEAR(moved.XMax, earth.XMax + 360.0 * c.turns, 1e-9);
    EXPECT_EQ(moved.YMin, earth.YMin);
    EXPECT_EQ(moved.YMax, earth.YMax);
  }
}

TEST_F(CoordSysHorizonClient, ExcludingHorizonIsTheWorldWithTheAntipodalCapCutOut) {
  // The cap of the Lambert azimuthal projection of Europe holds both poles; what it leaves out
  // is a small cap about the antipode of its centre (10 E, 52 N), here and a turn west, inside
  // the window of a turn and a tenth of a degree.
  ComPtr<IProjectedCoordinateSystem5> pcs = Pcs(3035);
  ASSERT_TRUE(pcs);
  WKSEnvelope earth{};
  VARIANT_BOOL flag = VARIANT_FALSE;
  ComPtr<IGeometry> horizon;
  ASSERT_EQ(pcs->GetHorizon(&earth, &flag, horizon.Address()), S_OK);
  ASSERT_TRUE(horizon);
  EXPECT_NEAR(earth.XMin, -360.1, 1e-9);
  EXPECT_NEAR(earth.XMax, 360.1, 1e-9);
  EXPECT_NEAR(earth.YMin, -90.0, 1e-9);
  EXPECT_NEAR(earth.YMax, 90.0, 1e-9);
  LONG count = -1;
  EXPECT_EQ(pcs->get_HorizonCount(&count), S_OK);
  EXPECT_EQ(count, 0);

  ComPtr<IGeometryCollection> rings = As<IGeometryCollection>(horizon);
  LONG ringCount = 0;
  ASSERT_EQ(rings->get_GeometryCount(&ringCount), S_OK);
  // One outer ring for the window and one hole for each of the two images of the antipode.
  ASSERT_EQ(ringCount, 3);
  std::vector<WKSEnvelope> holes;
  for (LONG r = 0; r < ringCount; ++r) {
    ComPtr<IGeometry> ring;
    ASSERT_EQ(rings->get_Geometry(r, ring.Address()), S_OK);
    double area = 0;
    ASSERT_EQ(As<IArea>(ring)->get_Area(&area), S_OK);
    WKSEnvelope e{};
    ComPtr<IEnvelope> box;
    ASSERT_EQ(ring->get_Envelope(box.Address()), S_OK);
    ASSERT_EQ(box->QueryCoords(&e.XMin, &e.YMin, &e.XMax, &e.YMax), S_OK);
    // The sign of the area tells the rings apart: the outer ring is positive, holes are not. The
    // outer one must fill the window, 720.2 by 180 degrees, or 129636.
    if (area > 0) {
      EXPECT_NEAR(area, 720.2 * 180.0, 1e-6);
    } else {
      holes.push_back(e);
    }
  }
  ASSERT_EQ(holes.size(), 2u);
  for (const WKSEnvelope& e : holes) {
    const double centre = 0.5 * (e.XMin + e.XMax);
    // The antipode of 10 E is 10 + 180 = 190, and a turn west of that is -170. Either order of the
    // holes is accepted.
    EXPECT_TRUE(std::fabs(centre - 190.0) < 1e-6 || std::fabs(centre + 170.0) < 1e-6) << centre;
    EXPECT_NEAR(0.5 * (e.YMin + e.YMax), -52.0, 1e-6);
    EXPECT_LT(e.YMax - e.YMin, 2.0);
  }
  // The horizon counts for the points: the antipode falls outside the clipped projection,
  // Europe inside.
  ComPtr<IPoint> inside = New<IPoint>(CLSID_Point), antipode = New<IPoint>(CLSID_Point);
  ComPtr<ISpatialReference> wgs84;
  ASSERT_EQ(pcs->get_GeographicCoordinateSystem(reinterpret_cast<IGeographicCoordinateSystem**>(wgs84.Address())),
            S_OK);
  inside->PutCoords(10.0, 52.0);
  // The centre of the western hole found above.
  antipode->PutCoords(-170.0, -52.0);
  for (IPoint* p : {inside.Get(), antipode.Get()}) {
    p->putref_SpatialReference(wgs84.Get());
    // Projects the points in place. A point outside the horizon is no failure: the call still
    // gives S_OK and the point ends up empty.
    ASSERT_EQ(As<IGeometry5>(p)->Project5(As<ISpatialReference>(pcs).Get(), 2), S_OK);
  }
  // Starts as the wrong answer for the first point. The first call must turn it to false, which is
  // in turn the wrong answer for the antipode, so both calls have to write.
  VARIANT_BOOL empty = VARIANT_TRUE;
  inside->get_IsEmpty(&empty);
  EXPECT_FALSE(empty);
  antipode->get_IsEmpty(&empty);
  EXPECT_TRUE(empty);
}

TEST_F(CoordSysHorizonClient, FlagsAndPoleCodesFollowTheProjectionsShape) {
  const struct {
    LONG code;
    const char* what;
    bool fullTurn, entireWorld, verticalMeridian;
    kovaSRPoleLocation northLocation;
    kovaSRPoleGeometry northGeometry;
  } cases[] = {
      {3857, "Mercator: a full turn, the poles at infinity", true, false, true, kovaSRPoleOutside, kovaSRPoleNone},
      {4087, "equidistant cylinder: the whole world, poles as its top and bottom edges", true, true, true,
       kovaSRPoleBoundary, kovaSRPoleLine},
      {32633, "transverse Mercator: a band about the meridian, the poles its ends", false, false, true,
       kovaSRPoleBoundary, kovaSRPolePoint},
      {2154, "conformal conic: a full turn, the north pole its apex", true, false, true, kovaSRPoleCenter,
       kovaSRPolePoint},
      {3413, "north polar stereographic: a full turn about the pole", true, false, true, kovaSRPoleCenter,
       kovaSRPolePoint},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IProjectedCoordinateSystem5> pcs = Pcs(c.code);
    ASSERT_TRUE(pcs);
    // The three questions share one signature, so pointers to members let a single loop ask them
    // all. The Get() in the call is needed because ->* is applied to the plain interface pointer.
    const struct {
      HRESULT (IProjectedCoordinateSystem5::*query)(VARIANT_BOOL*);
      bool expected;
    } flags[] = {{&IProjectedCoordinateSystem5::IsHorizonEdgeDuplicated, c.fullTurn},
                 {&IProjectedCoordinateSystem5::IsHorizonEntireWorld, c.entireWorld},
                 {&IProjectedCoordinateSystem5::IsCentralLongitudeVertical, c.verticalMeridian}};
    for (const auto& f : flags) {
      // 5 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, which is 0, so an answer left
      // unwritten fails in both cases.
      VARIANT_BOOL answer = 5;
      // The answer comes twice, as the result code and in the variable, and the two must agree. A
      // no is S_FALSE, which SUCCEEDED also accepts, so clients must compare with S_OK or read the
      // variable.
      EXPECT_EQ((pcs.Get()->*f.query)(&answer), f.expected ? S_OK : S_FALSE);
      EXPECT_EQ(answer, f.expected ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // No row of the table expects either starting value, so both must be overwritten.
    kovaSRPoleLocation location = kovaSRPoleInside;
    kovaSRPoleGeometry geometry = kovaSRPoleCurve;
    ASSERT_EQ(pcs->GetNorthPoleLocation(&location), S_OK);
    ASSERT_EQ(pcs->GetNorthPoleGeometry(&geometry), S_OK);
    EXPECT_EQ(location, c.northLocation);
    EXPECT_EQ(geometry, c.northGeometry);
    EXPECT_EQ(pcs->IsHorizonConvexHull(nullptr), E_POINTER);
    EXPECT_EQ(pcs->IsHorizonEntireWorld(nullptr), E_POINTER);
  }
}

TEST_F(CoordSysHorizonClient, ConicApexIsTheNorthVertexOfItsMeridian) {
  // The far pole of a conformal conic is at infinity: the run ends at the plane horizon's edge.
  ComPtr<IProjectedCoordinateSystem5> pcs = Pcs(2154);
  ASSERT_TRUE(pcs);
  ComPtr<IProjectedCoordinateSystemImpl> impl;
  ASSERT_EQ(pcs.As(&impl), S_OK);
  LONG count = 0, parts = 0;
  WKSPoint* vertices = nullptr;
  LONG* sizes = nullptr;
  VARIANT_BOOL vertical = VARIANT_FALSE;
  ASSERT_EQ(impl->GetCentralLongitudeVertices(&count, &vertices, &parts, &sizes, &vertical), S_OK);
  EXPECT_EQ(vertical, VARIANT_TRUE);
  ASSERT_EQ(count, 2);
  WKSPoint apex{NAN, NAN};
  ASSERT_EQ(pcs->GetNorthPole(&apex), S_OK);
  // Exact equality: the meridian must end in the very coordinates that GetNorthPole gives, not in
  // a second result close to them.
  EXPECT_EQ(vertices[1].X, apex.X);
  EXPECT_EQ(vertices[1].Y, apex.Y);
  double easting = NAN;
  ASSERT_EQ(pcs->get_FalseEasting(&easting), S_OK);
  EXPECT_NEAR(apex.X, easting, 1e-6);  // on the central meridian
  WKSEnvelope plane{};
  ComPtr<IGeometry> polygon;
  // The flag variable is used again here; its meridian answer has been checked already.
  ASSERT_EQ(pcs->GetPCSHorizon(&plane, &vertical, polygon.Address()), S_OK);
  EXPECT_EQ(vertices[0].X, easting);
  // The southern end is the first vertex. It lies on the lower edge of the plane horizon, at the
  // false easting.
  EXPECT_EQ(vertices[0].Y, plane.YMin);
}

// The suite TSan runs: each thread its own environment, cache and systems.
class CoordSysHorizonThreads : public CoordSysHorizonClient {};

TEST_F(CoordSysHorizonThreads, PolesAndHorizonsOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while threads run. The failures counter
    // is shared by reference and is atomic for that reason.
    threads.emplace_back([&, t] {
      {
        // t picks the code, so there must be at least as many codes as threads. The four cover two
        // polar systems, a rectangle and a cap polygon.
        const LONG codes[] = {3413, 3031, 32633, 28992};
        ComPtr<IProjectedCoordinateSystem5> pcs = Pcs(codes[t]);
        for (int round = 0; round < 20 && pcs; ++round) {
          WKSEnvelope earth{}, plane{};
          VARIANT_BOOL flag;
          ComPtr<IGeometry> polygon;
          WKSPoint pole{};
          if (pcs->GetHorizon(&earth, &flag, polygon.Address()) != S_OK) ++failures;
          if (pcs->GetPCSHorizon(&plane, &flag, polygon.Address()) != S_OK) ++failures;
          // Only real errors count for this call and the shifted one, as S_FALSE is a proper
          // answer to both: 3031 has no image of the north pole, and 32633 has no polygon to
          // shift.
          if (FAILED(pcs->GetNorthPole(&pole))) ++failures;
          ComPtr<IGeometry> shifted;
          if (FAILED(pcs->GetShiftedHorizon(1, shifted.Address()))) ++failures;
        }
        // Without a system the loop above does not run at all, which would look like success; this
        // counts it as a failure.
        if (!pcs) ++failures;
      }
    });
  }
  // All threads must end before the counter is read, and before the vector and the counter they
  // refer to go out of scope.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
