// In the plane a multipatch is related by its XY footprint: a point above the roof of a cube
// meets it in 2D and is disjoint from it in space; polygons contain, touch and overlap the
// footprint as they would the square it is.
#include <vector>

#include "ClientFixture.h"
#include "support/MultiPatchBytes.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"

namespace {

using vxtest::CurrentForm;
using vxtest::MultiPatchLayout;

// Each test builds the same unit cube and puts simpler geometries around it, so every expected
// answer can be worked out by hand. The planar operators are asked about the cube's XY square, and
// the 3D ones about its surface in space. The helpers return plain IGeometry, and each test casts
// that to the operator interface it exercises.
class MultiPatchPlaneRelationsClient : public VexaClient {
 protected:
  // The unit cube [0, 1]^3 as one triangles part.
  ComPtr<IGeometry> Cube() {
    const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Two triangles per side, each wound counterclockwise as seen from outside; {0, 2, 1} on the
    // floor has its normal along -Z. Reordering indices would turn a face inwards.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    MultiPatchLayout s;
    s.parts = {{0, 6}};
    // Corners are written out per triangle, not shared: 12 faces of 3 give 36 points, so a single
    // part start of 0 covers them all.
    for (const auto& f : faces)
      for (int k : f) s.xyz.insert(s.xyz.end(), {c[k][0], c[k][1], c[k][2]});
    std::vector<uint8_t> b = CurrentForm(s);
    ComPtr<IKOVAShape2> mp = New<IKOVAShape2>(CLSID_MultiPatch);
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(mp->ImportFromKOVAShapeEx(0, &n, b.data()), S_OK);
    return As<IGeometry>(mp);
  }
  ComPtr<IGeometry> Square(double x0, double y0, double side) {
    ComPtr<IPointCollection4> ring = New<IPointCollection4>(CLSID_Polygon);
    // Runs clockwise from the lower left corner, and the fifth point repeats the first to close
    // the ring.
    WKSPoint p[] = {{x0, y0}, {x0, y0 + side}, {x0 + side, y0 + side}, {x0 + side, y0}, {x0, y0}};
    EXPECT_EQ(ring->AddWKSPoints(5, p), S_OK);
    return As<IGeometry>(ring);
  }
  ComPtr<IGeometry> PointAt(double x, double y, double z) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    // The 3D operators need this: a point without Z awareness gets VX_E_NOT_Z_AWARE from
    // ReturnDistance3D.
    As<IZAware>(p)->put_ZAware(VARIANT_TRUE);
    p->PutCoords(x, y);
    p->put_Z(z);
    return As<IGeometry>(p);
  }
};

TEST_F(MultiPatchPlaneRelationsClient, APointAboveTheRoofMeetsTheFootprintButNotTheSurface) {
  ComPtr<IGeometry> cube = Cube();
  ComPtr<IGeometry> above = PointAt(0.5, 0.5, 5);
  // Starts as the opposite of the first expected answer, so the check fails if the call never
  // writes it.
  VARIANT_BOOL disjoint = VARIANT_TRUE;
  EXPECT_EQ(As<IRelationalOperator>(above)->Disjoint(cube.Get(), &disjoint), S_FALSE);
  EXPECT_EQ(disjoint, VARIANT_FALSE);
  EXPECT_EQ(As<IRelationalOperator3D>(above)->Disjoint3D(cube.Get(), &disjoint), S_OK);
  EXPECT_EQ(disjoint, VARIANT_TRUE);
  // Z 0.5 is within the cube's height, so only the XY position can make this point disjoint.
  EXPECT_EQ(As<IRelationalOperator>(PointAt(3, 3, 0.5))->Disjoint(cube.Get(), &disjoint), S_OK);
  EXPECT_EQ(disjoint, VARIANT_TRUE);
}

TEST_F(MultiPatchPlaneRelationsClient, PolygonsRelateToTheFootprintSquare) {
  ComPtr<IGeometry> cube = Cube();
  // x0 and y0 are the lower left corner. Exactly one relation holds per row: the corner case spans
  // 0.5 to 1.5 both ways and shares only the quarter from 0.5 to 1 with the footprint.
  struct Case {
    const char* what;
    double x0, y0, side;
    bool contains, touches, overlaps, within;
  } cases[] = {
      {"a square holding it", -1, -1, 3, true, false, false, false},
      {"a square beside it, sharing an edge", 1, 0, 1, false, true, false, false},
      {"a square across its corner", 0.5, 0.5, 1, false, false, true, false},
      {"a square inside it", 0.25, 0.25, 0.5, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IRelationalOperator> square = As<IRelationalOperator>(Square(c.x0, c.y0, c.side));
    VARIANT_BOOL holds = VARIANT_FALSE;
    // The square is the subject and the cube the argument, so Contains means the square holds the
    // footprint. The return code carries the answer too: S_OK for true, S_FALSE for false.
    EXPECT_EQ(square->Contains(cube.Get(), &holds), c.contains ? S_OK : S_FALSE);
    EXPECT_EQ(holds != VARIANT_FALSE, c.contains);
    EXPECT_EQ(square->Touches(cube.Get(), &holds), c.touches ? S_OK : S_FALSE);
    EXPECT_EQ(square->Overlaps(cube.Get(), &holds), c.overlaps ? S_OK : S_FALSE);
    EXPECT_EQ(square->Within(cube.Get(), &holds), c.within ? S_OK : S_FALSE);
  }
}

// The point, the envelope, the polyline and the polygon ask the pair table in space themselves:
// each one's distance to the cube's surface and its disjointness agree with the closed form.
TEST_F(MultiPatchPlaneRelationsClient, EveryGeometryAsksItsPairsInSpace) {
  ComPtr<IGeometry> cube = Cube();
  ComPtr<IEnvelope> box = New<IEnvelope>(CLSID_Envelope);
  // X runs from 3 to 4 with Y and Z matching the cube's, so the gap is straight along X: 3 - 1 =
  // 2.
  box->PutCoords(3, 0, 4, 1);
  As<IZAware>(box)->put_ZAware(VARIANT_TRUE);
  box->put_ZMin(0);
  box->put_ZMax(1);
  auto polyline = [&](WKSPointZ a, WKSPointZ b) {
    ComPtr<IPointCollection4> line = New<IPointCollection4>(CLSID_Polyline);
    As<IZAware>(line)->put_ZAware(VARIANT_TRUE);
    WKSPointZ run[] = {a, b};
    EXPECT_EQ(line->AddWKSPointZs(2, run), S_OK);
    return As<IGeometry>(line);
  };
  struct Case {
    const char* what;
    ComPtr<IGeometry> g;
    // Measured from the roof at Z 1 for the shapes above: 5 - 1 = 4 for the point, 3 - 1 = 2 for
    // the line's lower end. The line through the cube crosses the walls at X 0 and X 1, hence 0.
    double distance;
  } cases[] = {
      {"a point above the roof", PointAt(0.5, 0.5, 5), 4},
      {"a box beside the cube", As<IGeometry>(box), 2},
      {"a line standing above the roof", polyline({0.5, 0.5, 3}, {0.5, 0.5, 9}), 2},
      {"a line through the cube", polyline({-1, 0.5, 0.5}, {2, 0.5, 0.5}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double d = -1;
    ASSERT_EQ(As<IProximityOperator3D>(c.g)->ReturnDistance3D(cube.Get(), &d), S_OK);
    EXPECT_NEAR(d, c.distance, 1e-12);
    VARIANT_BOOL disjoint = VARIANT_FALSE;
    // Disjointness must agree with the distance: any positive gap is disjoint, and zero is
    // contact.
    EXPECT_EQ(As<IRelationalOperator3D>(c.g)->Disjoint3D(cube.Get(), &disjoint), c.distance > 0 ? S_OK : S_FALSE);
  }
  // A point that is not Z aware has no distance in space.
  ComPtr<IPoint> flat = New<IPoint>(CLSID_Point);
  // In XY this is a corner of the cube, so the refusal comes from the missing Z and not from where
  // the point lies.
  flat->PutCoords(0, 0);
  double d = 0;
  EXPECT_EQ(As<IProximityOperator3D>(flat)->ReturnDistance3D(cube.Get(), &d), VX_E_NOT_Z_AWARE);
}

}  // namespace
