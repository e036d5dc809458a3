// A polyline moved through a geographic transformation: it starts from the transformation's
// source system when it has none, goes into the geographic system of a projected reference
// first, and ends in the target system, each vertex where a point taking the same road ends.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/geotransformation.h"
#include "vexa/multipoint.h"
#include "vexa/srfactory.h"

namespace {

class PolycurveGeoClient : public VexaClient {
 protected:
  void SetUp() override {
    VexaClient::SetUp();
    ComPtr<ISpatialReferenceFactory> env = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IGeographicCoordinateSystem> g;
    ASSERT_EQ(env->CreateGeographicCoordinateSystem(4267, g.Address()), S_OK);
    ASSERT_EQ(g.As(&nad27), S_OK);
    // Released before g takes the second system; nad27 holds its own reference to the first.
    g.Reset();
    ASSERT_EQ(env->CreateGeographicCoordinateSystem(4326, g.Address()), S_OK);
    ASSERT_EQ(g.As(&wgs84), S_OK);
    ComPtr<IProjectedCoordinateSystem> p;
    ASSERT_EQ(env->CreateProjectedCoordinateSystem(26715, p.Address()), S_OK);  // NAD27 / UTM 15N
    ASSERT_EQ(p.As(&utm), S_OK);
    ComPtr<IGeocentricTranslation> shift = New<IGeocentricTranslation>(CLSID_GeocentricTranslation);
    // The source comes first and the target second, so the forward direction used by these tests
    // runs from nad27 to wgs84. The projected system above is built on the source system, which
    // lets its coordinates reach the transformation.
    ASSERT_EQ(shift->PutSpatialReferences(nad27.Get(), wgs84.Get()), S_OK);
    ASSERT_EQ(shift->PutParameters(-8, 160, 176), S_OK);
    ASSERT_EQ(shift.As(&transformation), S_OK);
  }

  // Where a point at (x, y) in sr ends after the transformation.
  WKSPoint PointRoad(double x, double y, ISpatialReference* sr) {
    // Gives the expected place of one vertex by sending a lone point through the same
    // transformation. A null sr leaves the point without a reference, as the polyline is left in
    // the matching case.
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    if (sr) p->putref_SpatialReference(sr);
    ComPtr<ITransform2D> moves;
    EXPECT_EQ(p.As(&moves), S_OK);
    EXPECT_EQ(moves->Transform(kovaTransformForward, transformation.Get()), S_OK);
    WKSPoint out{};
    p->QueryCoords(&out.X, &out.Y);
    return out;
  }

  ComPtr<ISpatialReference> nad27, wgs84, utm;
  ComPtr<ITransformation> transformation;
};

TEST_F(PolycurveGeoClient, VerticesTakeThePointsRoadAndEndInTheTargetSystem) {
  struct Case {
    const char* name;
    // A plain pointer, not counted: the fixture's members own the systems and outlive the cases.
    ISpatialReference* sr;
    std::vector<WKSPoint> vertices;
  };
  const Case cases[] = {
      {"geographic", nad27.Get(), {{-93, 45}, {-92.5, 45.5}}},
      {"none", nullptr, {{-93, 45}, {-92.5, 45.5}}},
      {"projected", utm.Get(), {{500000, 4980000}, {540000, 5030000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPointCollection> line = New<IPointCollection>(CLSID_Polyline);
    ComPtr<IGeometry> geometry;
    ASSERT_EQ(line.As(&geometry), S_OK);
    if (c.sr) geometry->putref_SpatialReference(c.sr);
    // A copy is handed over, so c.vertices keep the starting coordinates that the loop below
    // needs.
    std::vector<WKSPoint> v = c.vertices;
    ASSERT_EQ(line->AddWKSPoints(static_cast<LONG>(v.size()), v.data()), S_OK);
    ComPtr<ITransform2D> moves;
    ASSERT_EQ(line.As(&moves), S_OK);
    ASSERT_EQ(moves->Transform(kovaTransformForward, transformation.Get()), S_OK);
    ComPtr<ISpatialReference> sr;
    geometry->get_SpatialReference(sr.Address());
    // Two interface pointers to one COM object may differ, but its IUnknown pointer is the same
    // each time. Comparing those shows that the line ends with the very wgs84 object given to the
    // transformation.
    ComPtr<IUnknown> a, b;
    sr.As(&a);
    wgs84.As(&b);
    EXPECT_EQ(a.Get(), b.Get());
    for (size_t i = 0; i < c.vertices.size(); ++i) {
      // Each vertex starts again from its original coordinates and the case's reference, so errors
      // cannot build up from one vertex to the next.
      const WKSPoint expected = PointRoad(c.vertices[i].X, c.vertices[i].Y, c.sr);
      ComPtr<IPoint> p;
      line->get_Point(static_cast<LONG>(i), p.Address());
      WKSPoint got{};
      p->QueryCoords(&got.X, &got.Y);
      EXPECT_NEAR(got.X, expected.X, 1e-9) << i;
      EXPECT_NEAR(got.Y, expected.Y, 1e-9) << i;
      // Without this check the test would also pass if neither the line nor the lone point had
      // been moved at all.
      EXPECT_GT(std::abs(got.X - c.vertices[i].X) + std::abs(got.Y - c.vertices[i].Y), 1e-6);  // it moved
    }
  }
}

}  // namespace
