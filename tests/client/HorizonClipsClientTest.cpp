// The horizon work as a client meets it, with systems made by code: an envelope's longitudes
// normalized from a given longitude in its own geographic system, a box of a polar plane
// around its pole unprojected over the pole (against PROJ), and a box of a projected
// plane whose horizon is a polygon projected only where the polygon holds (against PROJ on
// the boundary of that part; skipped while the plane horizons are rectangles), and lines and
// geographic boxes cut to a plane's geographic horizon polygon.
#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"
#include "vexa/srfactory.h"

namespace {

class HorizonClipsClient : public VexaClient {
 protected:
  ComPtr<ISpatialReference> ByCode(LONG code) {
    ComPtr<ISpatialReferenceFactory2> factory = New<ISpatialReferenceFactory2>(CLSID_SpatialReferenceEnvironment);
    ComPtr<ISpatialReference> sr;
    if (!factory || FAILED(factory->CreateSpatialReference(code, sr.Address()))) return nullptr;
    return sr;
  }
};

// The rings of a polygon, as a client reads them.
std::vector<std::vector<WKSPoint>> RingsOf(IGeometry* polygon) {
  std::vector<std::vector<WKSPoint>> rings;
  ComPtr<IGeometryCollection> parts = As<IGeometryCollection>(polygon);
  LONG n = 0;
  if (!parts || parts->get_GeometryCount(&n) != S_OK) return rings;
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IGeometry> ring;
    parts->get_Geometry(i, ring.Address());
    ComPtr<IPointCollection> points = As<IPointCollection>(ring.Get());
    LONG k = 0;
    points->get_PointCount(&k);
    std::vector<WKSPoint> v(static_cast<size_t>(k));
    if (k > 0) points->QueryWKSPoints(0, k, v.data());
    rings.push_back(v);
  }
  return rings;
}

bool InRings(const std::vector<std::vector<WKSPoint>>& rings, const WKSPoint& p) {
  bool inside = false;
  for (const auto& r : rings)
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
      if ((r[i].Y > p.Y) != (r[j].Y > p.Y) && p.X < (r[j].X - r[i].X) * (p.Y - r[i].Y) / (r[j].Y - r[i].Y) + r[i].X)
        inside = !inside;
  return inside;
}

// The boundary of the part of the box inside the rings, densely: the box's sides inside them, the
// rings' sides inside the box, and the crossings of the two.
std::vector<WKSPoint> BoundaryInside(const std::vector<std::vector<WKSPoint>>& rings, const WKSEnvelope& box) {
  std::vector<WKSPoint> boundary;
  const WKSPoint corners[5] = {{box.XMin, box.YMin}, {box.XMin, box.YMax}, {box.XMax, box.YMax},
                               {box.XMax, box.YMin}, {box.XMin, box.YMin}};
  for (int side = 0; side < 4; ++side)
    for (int i = 0; i <= 20000; ++i) {
      const double s = i / 20000.0;
      const WKSPoint p{corners[side].X + s * (corners[side + 1].X - corners[side].X),
                       corners[side].Y + s * (corners[side + 1].Y - corners[side].Y)};
      if (InRings(rings, p)) boundary.push_back(p);
    }
  for (const auto& r : rings)
    for (size_t i = 0; i + 1 < r.size(); ++i)
      for (int k = 0; k < 200; ++k) {
        const double s = k / 200.0;
        const WKSPoint p{r[i].X + s * (r[i + 1].X - r[i].X), r[i].Y + s * (r[i + 1].Y - r[i].Y)};
        if (p.X >= box.XMin && p.X <= box.XMax && p.Y >= box.YMin && p.Y <= box.YMax) boundary.push_back(p);
      }
  // Where the box's sides cross the rings, exactly.
  for (int side = 0; side < 4; ++side) {
    const WKSPoint a = corners[side], b = corners[side + 1];
    for (const auto& r : rings)
      for (size_t i = 0; i + 1 < r.size(); ++i) {
        const WKSPoint c = r[i], d = r[i + 1];
        const double den = (b.X - a.X) * (d.Y - c.Y) - (b.Y - a.Y) * (d.X - c.X);
        if (den == 0) continue;
        const double t = ((c.X - a.X) * (d.Y - c.Y) - (c.Y - a.Y) * (d.X - c.X)) / den;
        const double u = ((c.X - a.X) * (b.Y - a.Y) - (c.Y - a.Y) * (b.X - a.X)) / den;
        if (t >= 0 && t <= 1 && u >= 0 && u <= 1) boundary.push_back({a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)});
      }
  }
  return boundary;
}

TEST_F(HorizonClipsClient, EnvelopeLongitudesNormalizeFromALongitude) {
  ComPtr<ISpatialReference> wgs84 = ByCode(4326), utm = ByCode(32660);
  ASSERT_TRUE(wgs84 && utm);
  const struct {
    const char* name;
    ISpatialReference* sr;
    double from;
    WKSEnvelope in, out;
  } cases[] = {
      {"across the cut: read the other way round", wgs84.Get(), -180, {-170, 0, 170, 10}, {170, 0, 190, 10}},
      {"inside the range", wgs84.Get(), -180, {-20, 0, -10, 10}, {-20, 0, -10, 10}},
      {"wholly past the cut: a turn back", wgs84.Get(), -180, {10, 0, 20, 10}, {-350, 0, -340, 10}},
      {"a projected system's geographic part", utm.Get(), -180, {-170, 0, 170, 10}, {170, 0, 190, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    ASSERT_EQ(e->PutCoords(c.in.XMin, c.in.YMin, c.in.XMax, c.in.YMax), S_OK);
    ASSERT_EQ(e->putref_SpatialReference(c.sr), S_OK);
    ASSERT_EQ(e->GeoNormalizeFromLongitude(c.from), S_OK);
    double xmin = NAN, ymin = NAN, xmax = NAN, ymax = NAN;
    ASSERT_EQ(e->QueryCoords(&xmin, &ymin, &xmax, &ymax), S_OK);
    EXPECT_EQ(xmin, c.out.XMin);
    EXPECT_EQ(xmax, c.out.XMax);
    EXPECT_EQ(ymin, c.out.YMin);
    EXPECT_EQ(ymax, c.out.YMax);
  }
  // Without a spatial reference there is no geographic system to normalize in.
  ComPtr<IEnvelope> bare = New<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(bare->PutCoords(0, 0, 1, 1), S_OK);
  EXPECT_EQ(bare->GeoNormalizeFromLongitude(0), VX_E_NO_GEOGRAPHIC_SYSTEM);
}

TEST_F(HorizonClipsClient, PolarBoxAroundItsPoleUnprojectsOverThePole) {
  const struct {
    LONG plane;
    const char* code;
    bool north;
    WKSEnvelope box;
  } cases[] = {
      {3413, "EPSG:3413", true, {-1000000, -1500000, 1200000, 900000}},
      {3031, "EPSG:3031", false, {-800000, -700000, 900000, 1100000}},
  };
  ComPtr<ISpatialReference> wgs84 = ByCode(4326);
  ASSERT_TRUE(wgs84);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ComPtr<ISpatialReference> plane = ByCode(c.plane);
    ASSERT_TRUE(plane);
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    ASSERT_EQ(e->PutCoords(c.box.XMin, c.box.YMin, c.box.XMax, c.box.YMax), S_OK);
    ASSERT_EQ(e->putref_SpatialReference(plane.Get()), S_OK);
    ASSERT_EQ(e->Project(wgs84.Get()), S_OK);
    double xmin = NAN, ymin = NAN, xmax = NAN, ymax = NAN;
    ASSERT_EQ(e->QueryCoords(&xmin, &ymin, &xmax, &ymax), S_OK);

    // The box's boundary unprojected by PROJ: its latitude nearest the equator bounds the
    // image; the pole inside makes it reach the pole and every longitude.
    std::vector<WKSPoint> boundary;
    const WKSPoint corners[5] = {{c.box.XMin, c.box.YMin}, {c.box.XMin, c.box.YMax}, {c.box.XMax, c.box.YMax},
                                 {c.box.XMax, c.box.YMin}, {c.box.XMin, c.box.YMin}};
    for (int side = 0; side < 4; ++side)
      for (int i = 0; i < 25000; ++i) {
        const double s = i / 25000.0;
        boundary.push_back({corners[side].X + s * (corners[side + 1].X - corners[side].X),
                            corners[side].Y + s * (corners[side + 1].Y - corners[side].Y)});
      }
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4326", c.code, nullptr);
    PJ* op = raw ? proj_normalize_for_visualization(ctx, raw) : nullptr;
    proj_destroy(raw);
    ASSERT_NE(op, nullptr);
    proj_trans_generic(op, PJ_INV, &boundary[0].X, sizeof(WKSPoint), boundary.size(), &boundary[0].Y,
                       sizeof(WKSPoint), boundary.size(), nullptr, 0, 0, nullptr, 0, 0);
    proj_destroy(op);
    proj_context_destroy(ctx);
    double nearest = c.north ? 90 : -90;
    for (const WKSPoint& p : boundary) nearest = c.north ? std::fmin(nearest, p.Y) : std::fmax(nearest, p.Y);
    EXPECT_NEAR(xmin, -180, 1e-9);
    EXPECT_NEAR(xmax, 180, 1e-9);
    if (c.north) {
      EXPECT_NEAR(ymax, 90, 1e-9);
      EXPECT_NEAR(ymin, nearest, 1e-6);
    } else {
      EXPECT_NEAR(ymin, -90, 1e-9);
      EXPECT_NEAR(ymax, nearest, 1e-6);
    }
  }
}

TEST_F(HorizonClipsClient, PolarBoxAroundItsPoleProjectsIntoAnotherPolarPlane) {
  ComPtr<ISpatialReference> from = ByCode(3413), to = ByCode(3995);
  ASSERT_TRUE(from && to);
  const WKSEnvelope box{-1000000, -1500000, 1200000, 900000};
  ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(e->PutCoords(box.XMin, box.YMin, box.XMax, box.YMax), S_OK);
  ASSERT_EQ(e->putref_SpatialReference(from.Get()), S_OK);
  ASSERT_EQ(e->Project(to.Get()), S_OK);
  double xmin = NAN, ymin = NAN, xmax = NAN, ymax = NAN;
  ASSERT_EQ(e->QueryCoords(&xmin, &ymin, &xmax, &ymax), S_OK);
  // Both planes are polar aspects of one datum: the image is bounded by the image of the
  // box's boundary, which PROJ carries across directly.
  std::vector<WKSPoint> boundary;
  const WKSPoint corners[5] = {{box.XMin, box.YMin}, {box.XMin, box.YMax}, {box.XMax, box.YMax},
                               {box.XMax, box.YMin}, {box.XMin, box.YMin}};
  for (int side = 0; side < 4; ++side)
    for (int i = 0; i < 25000; ++i) {
      const double s = i / 25000.0;
      boundary.push_back({corners[side].X + s * (corners[side + 1].X - corners[side].X),
                          corners[side].Y + s * (corners[side + 1].Y - corners[side].Y)});
    }
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:3413", "EPSG:3995", nullptr);
  PJ* op = raw ? proj_normalize_for_visualization(ctx, raw) : nullptr;
  proj_destroy(raw);
  ASSERT_NE(op, nullptr);
  proj_trans_generic(op, PJ_FWD, &boundary[0].X, sizeof(WKSPoint), boundary.size(), &boundary[0].Y,
                     sizeof(WKSPoint), boundary.size(), nullptr, 0, 0, nullptr, 0, 0);
  proj_destroy(op);
  proj_context_destroy(ctx);
  WKSEnvelope expected{1e300, 1e300, -1e300, -1e300};
  for (const WKSPoint& p : boundary) {
    expected.XMin = std::fmin(expected.XMin, p.X);
    expected.YMin = std::fmin(expected.YMin, p.Y);
    expected.XMax = std::fmax(expected.XMax, p.X);
    expected.YMax = std::fmax(expected.YMax, p.Y);
  }
  // A millimetre.
  EXPECT_NEAR(xmin, expected.XMin, 1e-3);
  EXPECT_NEAR(ymin, expected.YMin, 1e-3);
  EXPECT_NEAR(xmax, expected.XMax, 1e-3);
  EXPECT_NEAR(ymax, expected.YMax, 1e-3);
}

TEST_F(HorizonClipsClient, PlaneBoxReachingPastTheCapProjectsThePartInside) {
  ComPtr<ISpatialReference> plane = ByCode(28992), earth = ByCode(4289);
  ASSERT_TRUE(plane && earth);
  ComPtr<IProjectedCoordinateSystem5> pcs = As<IProjectedCoordinateSystem5>(plane.Get());
  WKSEnvelope cap{};
  VARIANT_BOOL keep = VARIANT_FALSE;
  ComPtr<IGeometry> capPolygon;
  ASSERT_EQ(pcs->GetPCSHorizon(&cap, &keep, capPolygon.Address()), S_OK);
  if (!capPolygon) GTEST_SKIP() << "the plane horizon is a rectangle";
  const auto rings = RingsOf(capPolygon.Get());
  ASSERT_FALSE(rings.empty());

  // East of the cap's centre, reaching a fifth of its width past its eastern edge.
  const double w = cap.XMax - cap.XMin, hgt = cap.YMax - cap.YMin;
  const WKSEnvelope box{cap.XMin + 0.5 * w, cap.YMin + 0.4 * hgt, cap.XMax + 0.2 * w, cap.YMin + 0.6 * hgt};
  ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(e->PutCoords(box.XMin, box.YMin, box.XMax, box.YMax), S_OK);
  ASSERT_EQ(e->putref_SpatialReference(plane.Get()), S_OK);
  ASSERT_EQ(e->Project(earth.Get()), S_OK);
  double xmin = NAN, ymin = NAN, xmax = NAN, ymax = NAN;
  ASSERT_EQ(e->QueryCoords(&xmin, &ymin, &xmax, &ymax), S_OK);

  std::vector<WKSPoint> boundary = BoundaryInside(rings, box);
  ASSERT_FALSE(boundary.empty());
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4289", "EPSG:28992", nullptr);
  PJ* op = raw ? proj_normalize_for_visualization(ctx, raw) : nullptr;
  proj_destroy(raw);
  ASSERT_NE(op, nullptr);
  proj_trans_generic(op, PJ_INV, &boundary[0].X, sizeof(WKSPoint), boundary.size(), &boundary[0].Y,
                     sizeof(WKSPoint), boundary.size(), nullptr, 0, 0, nullptr, 0, 0);
  proj_destroy(op);
  proj_context_destroy(ctx);
  WKSEnvelope expected{1e300, 1e300, -1e300, -1e300};
  for (const WKSPoint& p : boundary) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
    expected.XMin = std::fmin(expected.XMin, p.X);
    expected.YMin = std::fmin(expected.YMin, p.Y);
    expected.XMax = std::fmax(expected.XMax, p.X);
    expected.YMax = std::fmax(expected.YMax, p.Y);
  }
  // The cap's rings are straight between their vertices in the plane: a hundredth of a degree.
  EXPECT_NEAR(xmin, expected.XMin, 1e-2);
  EXPECT_NEAR(ymin, expected.YMin, 1e-2);
  EXPECT_NEAR(xmax, expected.XMax, 1e-2);
  EXPECT_NEAR(ymax, expected.YMax, 1e-2);

  // A box past the cap's corner, inside its envelope but off the cap, projects to nothing.
  ComPtr<IEnvelope> off = New<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(off->PutCoords(cap.XMax - 0.02 * w, cap.YMax - 0.02 * hgt, cap.XMax, cap.YMax), S_OK);
  ASSERT_EQ(off->putref_SpatialReference(plane.Get()), S_OK);
  ASSERT_EQ(off->Project(earth.Get()), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  ASSERT_EQ(off->get_IsEmpty(&empty), S_OK);
  EXPECT_EQ(empty, VARIANT_TRUE);
}

// A line in geographic coordinates projected into a plane whose geographic horizon is a
// polygon (a cap about the plane's centre): the part inside is intersected out by the engine.
// Along a meridian, the cut end lies where the meridian crosses the cap's ring, interpolated
// on the ring's straight edge; a line inside stays as it is and one beyond the cap empties.
TEST_F(HorizonClipsClient, LinesAreCutToAGeographicHorizonPolygon) {
  ComPtr<ISpatialReference> plane = ByCode(28992), earth = ByCode(4289);
  ASSERT_TRUE(plane && earth);
  ComPtr<IProjectedCoordinateSystem5> pcs = As<IProjectedCoordinateSystem5>(plane.Get());
  WKSEnvelope h{};
  VARIANT_BOOL keep = VARIANT_FALSE;
  ComPtr<IGeometry> cap;
  ASSERT_EQ(pcs->GetHorizon(&h, &keep, cap.Address()), S_OK);
  ASSERT_TRUE(cap) << "the plane's geographic horizon is a cap";
  const auto rings = RingsOf(cap.Get());
  ASSERT_EQ(rings.size(), 1u);
  // The southern crossing of the meridian x with the ring.
  auto crossing = [&](double x) {
    double y = 1e300;
    const auto& r = rings[0];
    for (size_t i = 0; i + 1 < r.size(); ++i)
      if ((r[i].X - x) * (r[i + 1].X - x) < 0)
        y = std::fmin(y, r[i].Y + (x - r[i].X) * (r[i + 1].Y - r[i].Y) / (r[i + 1].X - r[i].X));
    return y;
  };
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4289", "EPSG:28992", nullptr);
  PJ* op = raw ? proj_normalize_for_visualization(ctx, raw) : nullptr;
  proj_destroy(raw);
  ASSERT_NE(op, nullptr);
  struct Case {
    const char* name;
    WKSPoint from, to;
    bool empty;
    WKSPoint end;  // the result's last vertex, back in geographic coordinates
  } cases[] = {
      {"across the cap's edge", {40.5, 30}, {40.5, -85}, false, {40.5, crossing(40.5)}},
      {"inside", {10, 50}, {10, 20}, false, {10, 20}},
      {"beyond the cap", {40.5, -86}, {40.5, -89}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPointCollection4> line = New<IPointCollection4>(CLSID_Polyline);
    WKSPoint points[2] = {c.from, c.to};
    ASSERT_EQ(line->SetWKSPoints(2, points), S_OK);
    ComPtr<IGeometry> g = As<IGeometry>(line.Get());
    ASSERT_EQ(g->putref_SpatialReference(earth.Get()), S_OK);
    ASSERT_TRUE(SUCCEEDED(g->Project(plane.Get())));
    VARIANT_BOOL empty = VARIANT_FALSE;
    ASSERT_TRUE(SUCCEEDED(g->get_IsEmpty(&empty)));
    ASSERT_EQ(empty != VARIANT_FALSE, c.empty);
    if (c.empty) continue;
    LONG n = 0;
    ASSERT_EQ(line->get_PointCount(&n), S_OK);
    std::vector<WKSPoint> got(static_cast<size_t>(n));
    ASSERT_EQ(line->QueryWKSPoints(0, n, got.data()), S_OK);
    WKSPoint ends[2] = {got.front(), got.back()};
    proj_trans_generic(op, PJ_INV, &ends[0].X, sizeof(WKSPoint), 2, &ends[0].Y, sizeof(WKSPoint), 2, nullptr, 0, 0,
                       nullptr, 0, 0);
    EXPECT_NEAR(ends[0].X, c.from.X, 1e-7);
    EXPECT_NEAR(ends[0].Y, c.from.Y, 1e-7);
    EXPECT_NEAR(ends[1].X, c.end.X, 1e-7);
    EXPECT_NEAR(ends[1].Y, c.end.Y, 1e-7);
  }
  proj_destroy(op);
  proj_context_destroy(ctx);
}

// A geographic box reaching past the edge of a plane's geographic horizon cap projects to the
// extent of its part inside the cap (the engine's intersection of the box's rings with the
// cap): against PROJ on the boundary of that part, the box's sides inside the cap and the cap's
// ring inside the box, densely.
TEST_F(HorizonClipsClient, GeographicBoxReachingPastTheCapProjectsThePartInside) {
  ComPtr<ISpatialReference> plane = ByCode(28992), earth = ByCode(4289);
  ASSERT_TRUE(plane && earth);
  ComPtr<IProjectedCoordinateSystem5> pcs = As<IProjectedCoordinateSystem5>(plane.Get());
  WKSEnvelope h{};
  VARIANT_BOOL keep = VARIANT_FALSE;
  ComPtr<IGeometry> cap;
  ASSERT_EQ(pcs->GetHorizon(&h, &keep, cap.Address()), S_OK);
  ASSERT_TRUE(cap);
  const auto rings = RingsOf(cap.Get());
  const WKSEnvelope box{30, -80, 50, -50};
  ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(e->PutCoords(box.XMin, box.YMin, box.XMax, box.YMax), S_OK);
  ASSERT_EQ(e->putref_SpatialReference(earth.Get()), S_OK);
  ASSERT_EQ(e->Project(plane.Get()), S_OK);
  double xmin = NAN, ymin = NAN, xmax = NAN, ymax = NAN;
  ASSERT_EQ(e->QueryCoords(&xmin, &ymin, &xmax, &ymax), S_OK);

  std::vector<WKSPoint> boundary = BoundaryInside(rings, box);
  ASSERT_FALSE(boundary.empty());
  PJ_CONTEXT* ctx = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(ctx, "EPSG:4289", "EPSG:28992", nullptr);
  PJ* op = raw ? proj_normalize_for_visualization(ctx, raw) : nullptr;
  proj_destroy(raw);
  ASSERT_NE(op, nullptr);
  proj_trans_generic(op, PJ_FWD, &boundary[0].X, sizeof(WKSPoint), boundary.size(), &boundary[0].Y,
                     sizeof(WKSPoint), boundary.size(), nullptr, 0, 0, nullptr, 0, 0);
  proj_destroy(op);
  proj_context_destroy(ctx);
  WKSEnvelope expected{1e300, 1e300, -1e300, -1e300};
  for (const WKSPoint& p : boundary) {
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
    expected.XMin = std::fmin(expected.XMin, p.X);
    expected.YMin = std::fmin(expected.YMin, p.Y);
    expected.XMax = std::fmax(expected.XMax, p.X);
    expected.YMax = std::fmax(expected.YMax, p.Y);
  }
  // The extremes are searched to a centimetre.
  const double tolerance = 0.02;
  EXPECT_NEAR(xmin, expected.XMin, tolerance);
  EXPECT_NEAR(ymin, expected.YMin, tolerance);
  EXPECT_NEAR(xmax, expected.XMax, tolerance);
  EXPECT_NEAR(ymax, expected.YMax, tolerance);
}

}  // namespace
