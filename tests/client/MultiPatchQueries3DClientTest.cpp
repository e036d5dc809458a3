// The multipatch's 3D distance, nearest point and disjointness for points and multipoints,
// on the surface of an extruded unit cube against closed forms.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "ClientFixture.h"
#include "support/MultiPatchBytes.h"
#include "support/TriangleDistance.h"
#include "vexa/coordsys.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/srfactory.h"

namespace {

// Checks 3D answers of a multipatch against values worked out by hand or by brute force. Three of
// the tests start from Cube, which imports a square polygon from a hand-built shape buffer and
// extrudes it; two of them then scale it through ITransform3D. The last test imports 600 random
// triangles instead and compares with its own scan of them. The interfaces used on a multipatch
// are all queried from the one object, so a scaling, a Z offset or a new spatial reference set
// through one interface has to show in the answers given through another.
class MultiPatchQueries3DClient : public VexaClient {
 protected:
  // The unit cube [0, 1]^3 as walls, a top and a bottom.
  ComPtr<IGeometry> Cube() {
    ComPtr<IKOVAShape2> square = New<IKOVAShape2>(CLSID_Polygon);
    std::vector<uint8_t> b;
    // Appends the fields one after another, so the buffer has no padding between the 4-byte
    // integers and the doubles: 4 + 32 + 12 + 80 + 56 = 184 bytes.
    auto raw = [&](const void* p, size_t n) {
      const auto* c = static_cast<const uint8_t*>(p);
      b.insert(b.end(), c, c + n);
    };
    const int32_t head[] = {kovaShapePolygonZ};
    const double box[] = {0, 0, 1, 1};
    const int32_t counts[] = {1, 5, 0};
    // The ring is closed, its first point repeated as the fifth, which is why the point count
    // above is 5 for a square.
    const double xy[] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0};
    // Seven values for five points: the Z minimum and maximum come first, then one Z per point.
    const double zs[] = {0, 0, 0, 0, 0, 0, 0};
    raw(head, 4);
    raw(box, sizeof box);
    raw(counts, sizeof counts);
    raw(xy, sizeof xy);
    raw(zs, sizeof zs);
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(square->ImportFromKOVAShape(&n, b.data()), S_OK);
    ComPtr<IConstructMultiPatch> mp = New<IConstructMultiPatch>(CLSID_MultiPatch);
    // The square lies at Z 0, so an extrusion by 1 puts the top at Z 1 and completes the unit
    // cube.
    EXPECT_EQ(mp->ConstructExtrude(1, As<IGeometry>(square).Get()), S_OK);
    return As<IGeometry>(mp);
  }
};

TEST_F(MultiPatchQueries3DClient, NearestPointsAndDistancesOnTheSurface) {
  ComPtr<IGeometry> cube = Cube();
  ComPtr<IProximityOperator3D> proximity = As<IProximityOperator3D>(cube);
  ComPtr<IRelationalOperator3D> relation = As<IRelationalOperator3D>(cube);
  const double r3 = std::sqrt(3.0);
  struct Case {
    const char* what;
    WKSPointZ query, nearest;
    double distance;
  };
  // The expected values take the cube as a surface, not a solid: (0.9, 0.5, 0.5) lies inside, yet
  // it is 0.1 from the wall at X = 1 rather than at distance 0. Each query has a single nearest
  // point, so the coordinates can be compared; the cube's centre would tie between six faces.
  const Case cases[] = {
      {"beside a wall", {2, 0.5, 0.5}, {1, 0.5, 0.5}, 1},
      {"above the top", {0.25, 0.75, 3}, {0.25, 0.75, 1}, 2},
      {"below the bottom", {0.5, 0.5, -0.5}, {0.5, 0.5, 0}, 0.5},
      {"beyond a corner", {2, 2, 2}, {1, 1, 1}, r3},
      {"inside, nearer one wall", {0.9, 0.5, 0.5}, {1, 0.5, 0.5}, 0.1},
      {"on a face", {0.5, 0, 0.25}, {0.5, 0, 0.25}, 0},
  };
  for (const Case& c : cases) {
    ComPtr<IPoint> q = PointZ(c.query.X, c.query.Y, c.query.Z);
    ComPtr<IPoint> nearest;
    ASSERT_EQ(proximity->ReturnNearestPoint3D(q.Get(), kovaNoExtension, nearest.Address()), S_OK) << c.what;
    double x = 0, y = 0, z = 0;
    nearest->QueryCoords(&x, &y);
    nearest->get_Z(&z);
    EXPECT_NEAR(x, c.nearest.X, 1e-12) << c.what;
    EXPECT_NEAR(y, c.nearest.Y, 1e-12) << c.what;
    EXPECT_NEAR(z, c.nearest.Z, 1e-12) << c.what;
    // No distance is negative, so -1 shows up if the call succeeds without writing its result.
    double d = -1;
    ASSERT_EQ(proximity->ReturnDistance3D(As<IGeometry>(q).Get(), &d), S_OK) << c.what;
    EXPECT_NEAR(d, c.distance, 1e-12) << c.what;
    VARIANT_BOOL disjoint = VARIANT_FALSE;
    // The answer comes back twice, as S_OK or S_FALSE and as the VARIANT_BOOL. Both codes count as
    // success, so the exact value is compared. The point inside the cube is disjoint too, since it
    // does not touch the surface.
    EXPECT_EQ(relation->Disjoint3D(As<IGeometry>(q).Get(), &disjoint), c.distance > 0 ? S_OK : S_FALSE) << c.what;
    EXPECT_EQ(disjoint, c.distance > 0 ? VARIANT_TRUE : VARIANT_FALSE) << c.what;
  }

  // A multipoint is as near as its nearest point.
  ComPtr<IPointCollection4> points = New<IPointCollection4>(CLSID_Multipoint);
  As<IZAware>(points)->put_ZAware(VARIANT_TRUE);
  // The first point is sqrt(48), about 6.93, from the corner (1, 1, 1); the second is 1.25 - 1 =
  // 0.25 above the top and decides the result.
  WKSPointZ two[] = {{5, 5, 5}, {0.5, 0.5, 1.25}};
  ASSERT_EQ(points->AddWKSPointZs(2, two), S_OK);
  double d = -1;
  ASSERT_EQ(proximity->ReturnDistance3D(As<IGeometry>(points).Get(), &d), S_OK);
  EXPECT_NEAR(d, 0.25, 1e-12);

  // A query without Z has no place in space; other geometries go to the pairs in space, which
  // refuse an empty one.
  ComPtr<IPoint> flat = New<IPoint>(CLSID_Point);
  flat->PutCoords(2, 2);
  ComPtr<IPoint> out = New<IPoint>(CLSID_Point);
  EXPECT_EQ(proximity->QueryNearestPoint3D(flat.Get(), kovaNoExtension, out.Get()), E_INVALIDARG);
  ComPtr<IGeometry> polyline = New<IGeometry>(CLSID_Polyline);
  EXPECT_EQ(proximity->ReturnDistance3D(polyline.Get(), &d), VX_E_EMPTY);
  EXPECT_EQ(proximity->ReturnDistance3D(nullptr, &d), E_POINTER);
}

TEST_F(MultiPatchQueries3DClient, CentroidAndLabelPointStandOnTheHighestZ) {
  ComPtr<IGeometry> cube = Cube();
  // Scaling about the origin keeps one corner there, so the box spans 0 to 4 in X, 0 to 2 in Y and
  // 0 to 10 in Z. The centroid is then expected over the middle of the footprint, (2, 1), at Z 10
  // and not at the mid-height of 5.
  ASSERT_EQ(As<ITransform3D>(cube)->Scale3D(PointZ(0, 0, 0).Get(), 4, 2, 10), S_OK);
  ComPtr<IArea3D> area = As<IArea3D>(cube);
  ComPtr<IPoint> centroid, label;
  ASSERT_EQ(area->get_Centroid3D(centroid.Address()), S_OK);
  ASSERT_EQ(area->get_LabelPoint3D(label.Address()), S_OK);
  double x = 0, y = 0, z = 0;
  centroid->QueryCoords(&x, &y);
  centroid->get_Z(&z);
  EXPECT_NEAR(x, 2, 1e-12);
  EXPECT_NEAR(y, 1, 1e-12);
  EXPECT_EQ(z, 10);
  label->QueryCoords(&x, &y);
  label->get_Z(&z);
  // The label point's place is left open: anywhere strictly inside the footprint passes, and only
  // its Z is fixed.
  EXPECT_GT(x, 0);
  EXPECT_LT(x, 4);
  EXPECT_GT(y, 0);
  EXPECT_LT(y, 2);
  EXPECT_EQ(z, 10);
  // The Query form fills a point the caller has created, while the get_ forms above hand one back.
  ComPtr<IPoint> filled = New<IPoint>(CLSID_Point);
  ASSERT_EQ(area->QueryCentroid3D(filled.Get()), S_OK);
  filled->get_Z(&z);
  EXPECT_EQ(z, 10);
}

TEST_F(MultiPatchQueries3DClient, AQueryPointInAnotherReferenceIsSearchedInTheMultipatchs) {
  ComPtr<ISpatialReferenceFactory> factory = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
  ComPtr<IGeographicCoordinateSystem> g;
  ComPtr<IProjectedCoordinateSystem> p;
  ASSERT_EQ(factory->CreateGeographicCoordinateSystem(4326, g.Address()), S_OK);
  ASSERT_EQ(factory->CreateProjectedCoordinateSystem(3857, p.Address()), S_OK);
  ComPtr<IGeometry> cube = Cube();
  ASSERT_EQ(As<ITransform3D>(cube)->Scale3D(PointZ(0, 0, 0).Get(), 1000, 1000, 1000), S_OK);
  ASSERT_EQ(cube->putref_SpatialReference(As<ISpatialReference>(p).Get()), S_OK);
  // The point 2000 m east of the cube's middle, given in degrees.
  const double R = 6378137, pi = std::acos(-1.0);
  // The inverse spherical Mercator of x = 2000, y = 500, about 0.018 and 0.0045 degrees.
  // Projected, the point is 1000 from the wall at X = 1000. Were the degrees read as metres, it
  // would fall inside the cube, about 0.0045 from the wall at Y = 0, so the expected 1000 proves
  // the conversion.
  const double lon = 2000 / R * 180 / pi, lat = (2 * std::atan(std::exp(500 / R)) - pi / 2) * 180 / pi;
  ComPtr<IPoint> q = PointZ(lon, lat, 500);
  ASSERT_EQ(q->putref_SpatialReference(As<ISpatialReference>(g).Get()), S_OK);
  double d = 0;
  ASSERT_EQ(As<IProximityOperator3D>(cube)->ReturnDistance3D(As<IGeometry>(q).Get(), &d), S_OK);
  EXPECT_NEAR(d, 1000, 1e-6);
  // The caller's point keeps its reference and coordinates.
  double x = 0, y = 0;
  q->QueryCoords(&x, &y);
  EXPECT_EQ(x, lon);
  ComPtr<ISpatialReference> sr;
  q->get_SpatialReference(sr.Address());
  // Compares interface pointers, so the point must still hold the very same reference object, not
  // merely an equal one.
  EXPECT_EQ(sr.Get(), As<ISpatialReference>(g).Get());
}

// A soup of scattered triangles: distances and disjointness of points and of a multipoint
// against a scan of every triangle, before and after the multipatch moves.
TEST_F(MultiPatchQueries3DClient, PointQueriesAgreeWithAScanOfEveryTriangle) {
  // The fixed seed repeats the same triangles and queries on every run with a given standard
  // library.
  std::mt19937 random(51);
  // Queries range wider than the first corners, -10 to 60 against 0 to 50, so points outside the
  // soup are covered as well.
  std::uniform_real_distribution<double> at(0, 50), step(-2, 2), q(-10, 60);
  vxtest::MultiPatchLayout soup;
  soup.parts = {{0, 6}};
  for (int i = 0; i < 600; ++i) {
    const double x = at(random), y = at(random), z = at(random) / 5;
    // A braced list is evaluated left to right, so the draws keep a defined order. Each triangle
    // adds nine numbers, three corners within 2 of the first in every axis.
    soup.xyz.insert(soup.xyz.end(), {x, y, z, x + step(random), y + step(random), z + step(random), x + step(random),
                                     y + step(random), z + step(random)});
  }
  ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_MultiPatch);
  std::vector<uint8_t> bytes = vxtest::CurrentForm(soup);
  LONG size = static_cast<LONG>(bytes.size());
  ASSERT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  ComPtr<IProximityOperator3D> proximity = As<IProximityOperator3D>(shape);
  ComPtr<IRelationalOperator3D> relation = As<IRelationalOperator3D>(shape);
  // The reference answer. soup.xyz keeps the original coordinates when the multipatch moves, so
  // the caller passes the offset in dz and it is added to each corner's Z.
  auto scan = [&](const WKSPointZ& p, double dz) {
    double best = std::numeric_limits<double>::infinity();
    for (size_t t = 0; t + 8 < soup.xyz.size(); t += 9) {
      auto corner = [&](size_t k) {
        const double* c = &soup.xyz[t + 3 * k];
        return WKSPointZ{c[0], c[1], c[2] + dz};
      };
      // Squared distances order the same way as distances, so one root at the end is enough.
      best = std::min(best, vxtest::SquaredDistanceToTriangle(p, corner(0), corner(1), corner(2)));
    }
    return std::sqrt(best);
  };
  // The order matters: the first pass queries the multipatch where it was imported, the second
  // after a move of 4 in Z, so anything kept from the earlier queries would give wrong distances
  // here.
  for (double dz : {0.0, 4.0}) {
    if (dz > 0) {
      ASSERT_EQ(As<IZCollection>(shape)->OffsetZs(dz), S_OK);
    }
    std::vector<WKSPointZ> queries;
    for (int k = 0; k < 200; ++k) queries.push_back({q(random), q(random), q(random) / 5});
    for (const WKSPointZ& w : queries) {
      ComPtr<IPoint> p = PointZ(w.X, w.Y, w.Z);
      const double expected = scan(w, dz);
      double d = -1;
      ASSERT_EQ(proximity->ReturnDistance3D(As<IGeometry>(p).Get(), &d), S_OK);
      EXPECT_NEAR(d, expected, 1e-9 * (1 + expected)) << w.X << ", " << w.Y << ", " << w.Z << " dz " << dz;
      ComPtr<IPoint> nearest;
      ASSERT_EQ(proximity->ReturnNearestPoint3D(p.Get(), kovaNoExtension, nearest.Address()), S_OK);
      double x = 0, y = 0, z = 0;
      nearest->QueryCoords(&x, &y);
      nearest->get_Z(&z);
      // Checks how far the returned point is instead of where it is, because two triangles may be
      // equally near. The tolerance grows with the distance: 1e-8 for an expected 9.
      EXPECT_NEAR(std::hypot(x - w.X, y - w.Y, z - w.Z), expected, 1e-9 * (1 + expected));
    }
    // A multipoint is as near as its nearest point; one holding a corner of the soup touches it.
    ComPtr<IPointCollection4> points = New<IPointCollection4>(CLSID_Multipoint);
    As<IZAware>(points)->put_ZAware(VARIANT_TRUE);
    ASSERT_EQ(points->AddWKSPointZs(static_cast<LONG>(queries.size()), queries.data()), S_OK);
    double expected = std::numeric_limits<double>::infinity();
    for (const WKSPointZ& w : queries) expected = std::min(expected, scan(w, dz));
    double d = -1;
    ASSERT_EQ(proximity->ReturnDistance3D(As<IGeometry>(points).Get(), &d), S_OK);
    EXPECT_NEAR(d, expected, 1e-9 * (1 + expected));
    VARIANT_BOOL disjoint = VARIANT_FALSE;
    EXPECT_EQ(relation->Disjoint3D(As<IGeometry>(points).Get(), &disjoint), S_OK);
    EXPECT_EQ(disjoint, VARIANT_TRUE);
    // The second corner of triangle 300, at indices 2703 to 2705, raised to where the multipatch
    // now stands.
    WKSPointZ corner{soup.xyz[9 * 300 + 3], soup.xyz[9 * 300 + 4], soup.xyz[9 * 300 + 5] + dz};
    // Added to the 200 points already there: a single touching point is enough to end the
    // disjointness of the whole multipoint.
    ASSERT_EQ(points->AddWKSPointZs(1, &corner), S_OK);
    EXPECT_EQ(relation->Disjoint3D(As<IGeometry>(points).Get(), &disjoint), S_FALSE);
    EXPECT_EQ(disjoint, VARIANT_FALSE);
    // The corner where the soup was before it moved touches it no more.
    if (dz > 0) {
      WKSPointZ old{corner.X, corner.Y, corner.Z - dz};
      // Another triangle of the moved soup could happen to pass through the old place, so the scan
      // decides which code is expected.
      EXPECT_EQ(relation->Disjoint3D(As<IGeometry>(PointZ(old.X, old.Y, old.Z)).Get(), &disjoint), scan(old, dz) > 0 ? S_OK : S_FALSE);
    }
  }
}

}  // namespace
