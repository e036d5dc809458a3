// Geometries transformed through the planar affine transformation: one defined in another
// spatial reference applies re-expressed in the geometry's (the caller's object unchanged), its
// Z shift moves the Zs of Z-aware points, and polycurves rotate about an origin given in another
// spatial reference.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "vexa/coordsys.h"
#include "vexa/multipoint.h"
#include "vexa/srfactory.h"
#include "vexa/transform2d.h"

namespace {

// Each test gets a projected reference, mercator, and a geographic one, wgs84, with helpers that
// make points and moves in either. Expected positions are computed by projecting points with
// Project, so the tests compare two routes through the library and need no literal projected
// coordinates.
class GeometryAffineClient : public VexaClient {
 protected:
  // The base SetUp runs first. A failed ASSERT leaves this method, and GoogleTest then skips the
  // test body, so the tests use both references without checking them.
  void SetUp() override {
    VexaClient::SetUp();
    ComPtr<ISpatialReferenceFactory> env = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IProjectedCoordinateSystem> p;
    ASSERT_EQ(env->CreateProjectedCoordinateSystem(3857, p.Address()), S_OK);
    ASSERT_EQ(p.As(&mercator), S_OK);
    ComPtr<IGeographicCoordinateSystem> g;
    ASSERT_EQ(env->CreateGeographicCoordinateSystem(4326, g.Address()), S_OK);
    ASSERT_EQ(g.As(&wgs84), S_OK);
  }

  ComPtr<IPoint> NewPoint(double x, double y, ISpatialReference* sr) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    p->PutCoords(x, y);
    p->putref_SpatialReference(sr);
    return p;
  }
  // X is the longitude and Y the latitude. Project changes the point in place, so the coordinates
  // are read back only after it.
  WKSPoint ToMercator(double lon, double lat) {
    ComPtr<IPoint> p = NewPoint(lon, lat, wgs84.Get());
    p->Project(mercator.Get());
    WKSPoint out{};
    p->QueryCoords(&out.X, &out.Y);
    return out;
  }
  // A move by (dx, dy) degrees, defined in geographic coordinates.
  ComPtr<IAffineTransformation2D3> DegreeMove(double dx, double dy) {
    ComPtr<IAffineTransformation2D3> t = New<IAffineTransformation2D3>(CLSID_AffineTransformation2D);
    t->putref_SpatialReference(wgs84.Get());
    t->Move(dx, dy);
    return t;
  }
  static WKSPoint Coords(IPointCollection* points, LONG i) {
    ComPtr<IPoint> p;
    points->get_Point(i, p.Address());
    WKSPoint out{};
    p->QueryCoords(&out.X, &out.Y);
    return out;
  }

  ComPtr<ISpatialReference> mercator, wgs84;
};

// The move re-expressed in the projected system is the move between the projections of the
// transformation's origin and of its image.
TEST_F(GeometryAffineClient, ATransformationInAnotherReferenceIsReExpressedFirst) {
  // The objects are handled through the interface that defines the move, while Transform takes the
  // plainer ITransformation of the same object; t is kept so its state can be checked at the end.
  ComPtr<IAffineTransformation2D3> t = DegreeMove(1, 0.5);
  ComPtr<ITransformation> plain;
  ASSERT_EQ(t.As(&plain), S_OK);
  // One degree of longitude is about 111,319 m here and half a degree of latitude at the equator
  // about 55,660 m. That one shift is expected at a and b too: projecting (10, 20.5) afresh would
  // move a by some 59,300 m in Y, so reprojecting point by point would fail this test.
  const WKSPoint o = ToMercator(0, 0), image = ToMercator(1, 0.5);
  const WKSPoint shift{image.X - o.X, image.Y - o.Y};
  const WKSPoint a = ToMercator(10, 20), b = ToMercator(-30, 5);

  ComPtr<IPoint> point = NewPoint(a.X, a.Y, mercator.Get());
  ComPtr<ITransform2D> pointMoves;
  ASSERT_EQ(point.As(&pointMoves), S_OK);
  ASSERT_EQ(pointMoves->Transform(kovaTransformForward, plain.Get()), S_OK);
  WKSPoint moved{};
  point->QueryCoords(&moved.X, &moved.Y);
  EXPECT_NEAR(moved.X, a.X + shift.X, 1e-6);
  EXPECT_NEAR(moved.Y, a.Y + shift.Y, 1e-6);

  // Both classes take points through IPointCollection, so one body serves them. Two points at
  // different latitudes show that the shift is the same for each vertex.
  for (const CLSID* clsid : {&CLSID_Multipoint, &CLSID_Polyline}) {
    ComPtr<IPointCollection> points = New<IPointCollection>(*clsid);
    ComPtr<IGeometry> geometry;
    ASSERT_EQ(points.As(&geometry), S_OK);
    geometry->putref_SpatialReference(mercator.Get());
    for (WKSPoint p : {a, b}) points->AddPoint(NewPoint(p.X, p.Y, mercator.Get()).Get(), nullptr, nullptr);
    ComPtr<ITransform2D> moves;
    ASSERT_EQ(points.As(&moves), S_OK);
    ASSERT_EQ(moves->Transform(kovaTransformForward, plain.Get()), S_OK);
    const WKSPoint pa = Coords(points.Get(), 0), pb = Coords(points.Get(), 1);
    EXPECT_NEAR(pa.X, a.X + shift.X, 1e-6);
    EXPECT_NEAR(pa.Y, a.Y + shift.Y, 1e-6);
    EXPECT_NEAR(pb.X, b.X + shift.X, 1e-6);
    EXPECT_NEAR(pb.Y, b.Y + shift.Y, 1e-6);
  }

  // The caller's transformation is as it was.
  ComPtr<ISpatialReference> sr;
  t->get_SpatialReference(sr.Address());
  // This compares pointers, so the reference must be the very same object. The X translation must
  // likewise be exactly 1; a transformation re-expressed in place would hold about 111,319.
  EXPECT_EQ(sr.Get(), wgs84.Get());
  double dx = 0;
  t->get_XTranslation(&dx);
  EXPECT_EQ(dx, 1);
}

TEST_F(GeometryAffineClient, ATransformationThatCannotBeReExpressedMovesNothing) {
  ComPtr<IAffineTransformation2D3> t = New<IAffineTransformation2D3>(CLSID_AffineTransformation2D);
  t->putref_SpatialReference(wgs84.Get());
  // The factors differ, 2 in X and 1 in Y, which is what makes the re-expression fail. Applying
  // the scale to the raw numbers instead would turn the X of 100 into 200, so the exact
  // comparisons below would notice it.
  t->Scale(2, 1);  // no similarity
  ComPtr<ITransformation> plain;
  ASSERT_EQ(t.As(&plain), S_OK);
  ComPtr<IPoint> point = NewPoint(100, 200, mercator.Get());
  ComPtr<ITransform2D> moves;
  ASSERT_EQ(point.As(&moves), S_OK);
  EXPECT_EQ(moves->Transform(kovaTransformForward, plain.Get()), E_FAIL);
  double x = 0, y = 0;
  point->QueryCoords(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);
}

TEST_F(GeometryAffineClient, TheZShiftMovesZAwarePointsOnly) {
  ComPtr<IAffineTransformation2D3> t = New<IAffineTransformation2D3>(CLSID_AffineTransformation2D);
  // Neither the transformation nor the points carry a spatial reference, so this test involves no
  // re-expression.
  t->Move(1, 1);
  ComPtr<IZShift> shift;
  ASSERT_EQ(t.As(&shift), S_OK);
  // The expected Zs come from the second argument alone. If the NaN entered the sum, Z would be
  // NaN and equal to nothing, so EXPECT_EQ would fail.
  shift->PutZShift(std::nan(""), 5);
  ComPtr<ITransformation> plain;
  ASSERT_EQ(t.As(&plain), S_OK);
  for (bool zAware : {true, false}) {
    ComPtr<IPoint> point = NewPoint(1, 2, nullptr);
    ComPtr<IZAware> aware;
    ASSERT_EQ(point.As(&aware), S_OK);
    point->put_Z(3);
    aware->put_ZAware(zAware ? VARIANT_TRUE : VARIANT_FALSE);
    ComPtr<ITransform2D> moves;
    ASSERT_EQ(point.As(&moves), S_OK);
    ASSERT_EQ(moves->Transform(kovaTransformForward, plain.Get()), S_OK);
    double x = 0, y = 0, z = 0;
    point->QueryCoords(&x, &y);
    point->get_Z(&z);
    EXPECT_EQ(x, 2);
    // An aware point goes from 3 to 3 + 5 = 8. The other keeps its stored Z of 3, although the X
    // check above shows that the planar move reached it as well.
    EXPECT_EQ(z, zAware ? 8 : 3);
  }
  // A multipoint's points alike.
  ComPtr<IPointCollection> points = New<IPointCollection>(CLSID_Multipoint);
  ComPtr<IZAware> aware;
  ASSERT_EQ(points.As(&aware), S_OK);
  aware->put_ZAware(VARIANT_TRUE);
  for (double z : {10.0, 20.0}) {
    ComPtr<IPoint> p = NewPoint(0, 0, nullptr);
    ComPtr<IZAware> pointAware;
    p.As(&pointAware);
    // Awareness is set on each point as well as on the multipoint that receives it.
    pointAware->put_ZAware(VARIANT_TRUE);
    p->put_Z(z);
    points->AddPoint(p.Get(), nullptr, nullptr);
  }
  ComPtr<ITransform2D> moves;
  ASSERT_EQ(points.As(&moves), S_OK);
  ASSERT_EQ(moves->Transform(kovaTransformForward, plain.Get()), S_OK);
  for (LONG i = 0; i < 2; ++i) {
    ComPtr<IPoint> p;
    points->get_Point(i, p.Address());
    double z = 0;
    p->get_Z(&z);
    // The Zs 10 and 20 become 15 and 25, in the order the points were added.
    EXPECT_EQ(z, 10.0 * (i + 1) + 5) << i;
  }
}

TEST_F(GeometryAffineClient, PolycurvesRotateAndScaleAboutAnOriginInAnotherReference) {
  const WKSPoint c = ToMercator(1, 0);
  struct Case {
    bool rotate;
    WKSPoint out;
  };
  // The line runs from c to 1000 m east of it. A quarter turn counterclockwise about c takes the
  // offset (1000, 0) to (0, 1000), and scaling by 3 takes it to (3000, 0).
  for (const Case& k : {Case{true, {c.X, c.Y + 1000}}, Case{false, {c.X + 3000, c.Y}}}) {
    ComPtr<IPointCollection> line = New<IPointCollection>(CLSID_Polyline);
    ComPtr<IGeometry> geometry;
    ASSERT_EQ(line.As(&geometry), S_OK);
    geometry->putref_SpatialReference(mercator.Get());
    line->AddPoint(NewPoint(c.X, c.Y, mercator.Get()).Get(), nullptr, nullptr);
    line->AddPoint(NewPoint(c.X + 1000, c.Y, mercator.Get()).Get(), nullptr, nullptr);
    ComPtr<ITransform2D> moves;
    ASSERT_EQ(line.As(&moves), S_OK);
    // In degrees this is the same place as c. Read as metres, (1, 0) would lie about 111 km west
    // of the line, and the turned end would land near X = 1.
    ComPtr<IPoint> origin = NewPoint(1, 0, wgs84.Get());
    ASSERT_EQ(k.rotate ? moves->Rotate(origin.Get(), 3.141592653589793 / 2) : moves->Scale(origin.Get(), 3, 3), S_OK);
    // The first vertex sits on the origin and would stay put in both cases, so the second is the
    // one that tells.
    const WKSPoint end = Coords(line.Get(), 1);
    EXPECT_NEAR(end.X, k.out.X, 1e-6);
    EXPECT_NEAR(end.Y, k.out.Y, 1e-6);
    double x = 0, y = 0;
    origin->QueryCoords(&x, &y);
    EXPECT_EQ(x, 1);  // the caller's origin untouched
  }
}

}  // namespace
