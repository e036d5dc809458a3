// A polygon's nearest point in space is on the surface its triangles make, holes left open:
// a tilted holed square against closed forms.
#include <cmath>
#include <cstdint>
#include <vector>

#include "ClientFixture.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

// Builds a polygon on a sloping plane as a raw shape buffer, imports it, and compares nearest
// points, distances and surface area with values worked out by hand. TiltedHoledSquare gives the
// tests a new polygon per call, with or without Zs, so no state passes between them. The tests
// reach it through its proximity, area and segment interfaces, covering ordinary answers,
// refusals, the empty polygon and a repeat after a segment has been taken.
class PolygonNearestPoint3DClient : public VexaClient {
 protected:
  // The square [0, 10]^2 less the square [4, 6]^2, lying in the plane z = x; without Zs when flat.
  ComPtr<IGeometry> TiltedHoledSquare(bool zAware = true) {
    // The outer ring runs clockwise and the hole counter-clockwise; each repeats its first point,
    // giving five points per ring.
    const std::vector<WKSPoint> xy = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0},
                                      {4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}};
    std::vector<uint8_t> b;
    // Appends bytes as they lie in memory, so the order of the calls below is the layout of the
    // buffer.
    auto raw = [&](const void* p, size_t n) {
      const auto* c = static_cast<const uint8_t*>(p);
      b.insert(b.end(), c, c + n);
    };
    const int32_t type = zAware ? kovaShapePolygonZ : kovaShapePolygon;
    const double box[] = {0, 0, 10, 10};
    // Two rings and ten points, then the index at which each ring starts: 0 and 5.
    const int32_t counts[] = {2, 10, 0, 5};
    raw(&type, 4);
    raw(box, sizeof box);
    raw(counts, sizeof counts);
    raw(xy.data(), 16 * xy.size());
    if (zAware) {
      const double range[] = {0, 10};
      raw(range, sizeof range);
      // On the plane z = x each point's Z equals its X, so X is written again as the Z array, and
      // the range above is 0 to 10.
      for (const WKSPoint& p : xy) raw(&p.X, 8);
    }
    ComPtr<IKOVAShape2> polygon = New<IKOVAShape2>(CLSID_Polygon);
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(polygon->ImportFromKOVAShape(&n, b.data()), S_OK);
    return As<IGeometry>(polygon);
  }
};

TEST_F(PolygonNearestPoint3DClient, NearestPointsOnTheTiltedSurfaceAndItsEdges) {
  ComPtr<IProximityOperator3D> polygon = As<IProximityOperator3D>(TiltedHoledSquare());
  struct Case {
    const char* what;
    WKSPointZ query, nearest;
  };
  // The foot of the normal to z = x has x and z both at the mean of the query's: (5, 2, 10) gives
  // (5 + 10) / 2 = 7.5. For (12, 12, 0) that mean is 6, and y = 12 is then held to the edge at 10.
  // In the hole, y = 4.5 is 0.5 from the edge y = 4, nearer than the other three.
  const Case cases[] = {
      {"above the surface: the foot of the normal", {5, 2, 10}, {7.5, 2, 7.5}},
      {"on the surface", {2, 2, 2}, {2, 2, 2}},
      {"in the plane beyond the outer ring", {-5, 5, -5}, {0, 5, 0}},
      {"in the plane inside the hole", {5, 4.5, 5}, {5, 4, 5}},
      {"below, beyond an edge", {12, 12, 0}, {6, 10, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IPoint> query = PointZ(c.query.X, c.query.Y, c.query.Z);
    ComPtr<IPoint> nearest = New<IPoint>(CLSID_Point);
    ASSERT_EQ(polygon->QueryNearestPoint3D(query.Get(), kovaNoExtension, nearest.Get()), S_OK);
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(nearest->QueryCoords(&x, &y), S_OK);
    ASSERT_EQ(nearest->get_Z(&z), S_OK);
    EXPECT_NEAR(x, c.nearest.X, 1e-9);
    EXPECT_NEAR(y, c.nearest.Y, 1e-9);
    EXPECT_NEAR(z, c.nearest.Z, 1e-9);
    ComPtr<IPoint> made;
    // The form that creates its point must agree exactly with the one that fills a given point,
    // hence no tolerance below.
    ASSERT_EQ(polygon->ReturnNearestPoint3D(query.Get(), kovaNoExtension, made.Address()), S_OK);
    double mx = 0, my = 0, mz = 0;
    made->QueryCoords(&mx, &my);
    made->get_Z(&mz);
    EXPECT_EQ(mx, x);
    EXPECT_EQ(my, y);
    EXPECT_EQ(mz, z);
    // The distance in space agrees with the point found.
    double distance = 0;
    ASSERT_EQ(polygon->ReturnDistance3D(As<IGeometry>(query).Get(), &distance), S_OK);
    EXPECT_NEAR(distance, std::hypot(c.query.X - x, c.query.Y - y, c.query.Z - z), 1e-9);
  }
}

TEST_F(PolygonNearestPoint3DClient, RefusalsAndTheEmptyPolygon) {
  ComPtr<IProximityOperator3D> polygon = As<IProximityOperator3D>(TiltedHoledSquare());
  ComPtr<IPoint> nearest = New<IPoint>(CLSID_Point);
  ComPtr<IPoint> flat = New<IPoint>(CLSID_Point);
  ASSERT_EQ(flat->PutCoords(1, 1), S_OK);
  // The query point was given only x and y, so it has no Z to measure from.
  EXPECT_EQ(polygon->QueryNearestPoint3D(flat.Get(), kovaNoExtension, nearest.Get()), VX_E_Z_RANGE_EMPTY);
  EXPECT_EQ(polygon->QueryNearestPoint3D(nullptr, kovaNoExtension, nearest.Get()), E_POINTER);

  // Here the query has a Z and the polygon has none, which gives a different code.
  ComPtr<IProximityOperator3D> plain = As<IProximityOperator3D>(TiltedHoledSquare(false));
  EXPECT_EQ(plain->QueryNearestPoint3D(PointZ(1, 1, 1).Get(), kovaNoExtension, nearest.Get()), VX_E_NOT_Z_AWARE);

  ComPtr<IGeometry> empty = New<IGeometry>(CLSID_Polygon);
  // Made Z-aware so that this case tests emptiness and not the refusal just above.
  As<IZAware>(empty)->put_ZAware(VARIANT_TRUE);
  ASSERT_EQ(As<IProximityOperator3D>(empty)->QueryNearestPoint3D(PointZ(1, 1, 1).Get(), kovaNoExtension,
                                                                  nearest.Get()),
            S_OK);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  ASSERT_EQ(nearest->get_IsEmpty(&isEmpty), S_OK);
  EXPECT_EQ(isEmpty, VARIANT_TRUE);
}

// The surface the nearest point is found on is the one get_Area3D measures, in either form.
TEST_F(PolygonNearestPoint3DClient, TheSurfaceAreaInShapeAndEditForm) {
  ComPtr<IGeometry> polygon = TiltedHoledSquare();
  // The flat area is 100 - 4 = 96, and the slope z = x stretches it by sqrt(1 + 1), to about
  // 135.76.
  const double want = 96 * std::sqrt(2.0);
  double area = 0;
  ASSERT_EQ(As<IArea3D>(polygon)->get_Area3D(&area), S_OK);
  EXPECT_NEAR(area, want, 1e-12 * want);
  ComPtr<ISegment> first;
  // A segment is taken between the two area readings; the second must still match the first's
  // expected value.
  ASSERT_EQ(As<ISegmentCollection>(polygon)->get_Segment(0, first.Address()), S_OK);
  VARIANT_BOOL slow = VARIANT_FALSE;
  ASSERT_EQ(As<IVRXShape>(polygon)->DbgIsSlowMode(&slow), S_OK);
  ASSERT_EQ(As<IArea3D>(polygon)->get_Area3D(&area), S_OK);
  EXPECT_NEAR(area, want, 1e-12 * want);
  ComPtr<IPoint> nearest = New<IPoint>(CLSID_Point);
  // The same query inside the hole as before: y = 4 is the hole's edge, while 4.5 would mean the
  // hole had been filled.
  ASSERT_EQ(As<IProximityOperator3D>(polygon)->QueryNearestPoint3D(PointZ(5, 4.5, 5).Get(), kovaNoExtension,
                                                                    nearest.Get()),
            S_OK);
  double x = 0, y = 0;
  nearest->QueryCoords(&x, &y);
  EXPECT_NEAR(y, 4, 1e-9);
}

}  // namespace
