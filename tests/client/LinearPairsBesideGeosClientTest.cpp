// Seeded pairs of polylines on a whole-number grid, and of polylines and polygons, beside GEOS:
// the relations, the distance and the lengths of the overlays agree.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/GeosBuild.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/spatialref.h"

namespace {

using Path = std::vector<WKSPoint>;

// Runs the same random pairs through the library and through GEOS and compares the answers. Make
// builds the library's operand, Holds asks one relation and Length measures an overlay result,
// while the test builds the GEOS twins from the same points.
class LinearPairsBesideGeos : public VexaClient {
 protected:
  // Both operands under one reference of a fine grid, so that the overlays' new vertices lie
  // where GEOS puts them.
  void SetUp() override {
    VexaClient::SetUp();
    sr = New<ISpatialReference>(CLSID_UnknownCoordinateSystem);
    ASSERT_EQ(As<ISpatialReferenceResolution>(sr)->put_XYResolution(VARIANT_TRUE, 1e-10), S_OK);
    ASSERT_EQ(As<ISpatialReferenceTolerance>(sr)->put_XYTolerance(1e-9), S_OK);
  }
  void TearDown() override {
    // Released before the base fixture's teardown, so the member holds no library object while
    // that runs.
    sr.Reset();
    VexaClient::TearDown();
  }
  // The reference goes in before the points and before Simplify, so that simplifying already works
  // on the fine grid from SetUp.
  ComPtr<IGeometry> Make(REFCLSID clsid, const Path& points) {
    ComPtr<IPointCollection> g = New<IPointCollection>(clsid);
    EXPECT_EQ(As<IGeometry>(g)->putref_SpatialReference(sr.Get()), S_OK);
    EXPECT_EQ(g->AddWKSPoints(static_cast<LONG>(points.size()), const_cast<WKSPoint*>(points.data())), S_OK);
    EXPECT_EQ(As<ITopologicalOperator>(g)->Simplify(), S_OK);
    return As<IGeometry>(g);
  }
  static double Length(IGeometry* g) {
    VARIANT_BOOL empty = VARIANT_TRUE;
    g->get_IsEmpty(&empty);
    // Operands that meet in no stretch give an empty overlay, which counts as length 0 without
    // asking the curve.
    if (empty) return 0;
    double length = -1;
    EXPECT_EQ(As<ICurve>(g)->get_Length(&length), S_OK);
    return length;
  }
  // Whether the relation holds, asked of a about b.
  static bool Holds(IGeometry* a, IGeometry* b, HRESULT (IRelationalOperator::*relation)(IGeometry*, VARIANT_BOOL*)) {
    VARIANT_BOOL holds = VARIANT_FALSE;
    // S_FALSE is an ordinary answer here, so both success codes are accepted and the result is
    // read from holds, not from the return value.
    const HRESULT hr = (As<IRelationalOperator>(a).Get()->*relation)(b, &holds);
    EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
    return holds != VARIANT_FALSE;
  }

  ComPtr<ISpatialReference> sr;
};

TEST_F(LinearPairsBesideGeos, RelationsDistancesAndOverlayLengths) {
  vxtest::Context h;
  // The fixed seed repeats the run, but how a distribution maps the numbers is left to each
  // standard library, so the pairs may differ between toolchains.
  std::mt19937 random(4848);
  std::uniform_int_distribution<int> at(0, 20);
  auto path = [&](int n) {
    Path p;
    for (int i = 0; i < n; ++i) p.push_back({static_cast<double>(at(random)), static_cast<double>(at(random))});
    return p;
  };
  int meeting = 0;
  for (int i = 0; i < 120; ++i) {
    SCOPED_TRACE(i);
    // Every third pair, 40 of the 120, sets a polyline against a polygon.
    const bool withPolygon = i % 3 == 2;
    Path pa = path(3), pb;
    if (withPolygon) {
      // The divisions are between integers, so the corners stay whole numbers; the side runs from
      // 2 to 12 and the square never collapses.
      const double x = at(random) / 2, y = at(random) / 2, s = 2 + at(random) / 2;
      pb = {{x, y}, {x, y + s}, {x + s, y + s}, {x + s, y}, {x, y}};
    } else {
      pb = path(3);
    }
    ComPtr<IGeometry> a = Make(CLSID_Polyline, pa), b = Make(withPolygon ? CLSID_Polygon : CLSID_Polyline, pb);
    vxtest::Geom ga(h, vxtest::LineString(h, pa));
    vxtest::Geom gb(h, withPolygon ? vxtest::Polygon(h, std::vector<Path>{pb}) : vxtest::LineString(h, pb));
    ASSERT_TRUE(ga && gb);

    // GEOS predicates answer 1 for true, 0 for false and 2 on an exception, hence the comparison
    // with 1.
    EXPECT_EQ(Holds(a.Get(), b.Get(), &IRelationalOperator::Disjoint), GEOSDisjoint_r(h, ga, gb) == 1);
    EXPECT_EQ(Holds(a.Get(), b.Get(), &IRelationalOperator::Touches), GEOSTouches_r(h, ga, gb) == 1);
    EXPECT_EQ(Holds(a.Get(), b.Get(), &IRelationalOperator::Crosses), GEOSCrosses_r(h, ga, gb) == 1);
    EXPECT_EQ(Holds(a.Get(), b.Get(), &IRelationalOperator::Within), GEOSWithin_r(h, ga, gb) == 1);
    // Overlaps is defined for operands of one dimension, so line and polygon pairs are left out.
    if (!withPolygon) {
      EXPECT_EQ(Holds(a.Get(), b.Get(), &IRelationalOperator::Overlaps), GEOSOverlaps_r(h, ga, gb) == 1);
    }
    if (GEOSIntersects_r(h, ga, gb) == 1) ++meeting;

    double expected = -1, distance = -1;
    ASSERT_EQ(GEOSDistance_r(h, ga, gb, &expected), 1);
    ASSERT_EQ(As<IProximityOperator>(a)->ReturnDistance(b.Get(), &distance), S_OK);
    // The bound is relative above 1 and absolute below: a distance of 10 may differ by 1e-11, one
    // of 0 by 1e-12.
    EXPECT_NEAR(distance, expected, 1e-12 * std::max(expected, 1.0));

    // The overlays' lengths: the part of a inside b, and what is left of a.
    ComPtr<ITopologicalOperator> topo = As<ITopologicalOperator>(a);
    ComPtr<IGeometry> inside, outside;
    // Only one-dimensional parts are asked for. Where the lines merely cross, GEOS returns points,
    // whose length is 0, and that matches the empty result here.
    ASSERT_EQ(topo->Intersect(b.Get(), kovaGeometry1Dimension, inside.Address()), S_OK);
    ASSERT_EQ(topo->Difference(b.Get(), outside.Address()), S_OK);
    vxtest::Geom gi(h, GEOSIntersection_r(h, ga, gb)), gd(h, GEOSDifference_r(h, ga, gb));
    double li = 0, ld = 0;
    ASSERT_EQ(GEOSLength_r(h, gi, &li), 1);
    ASSERT_EQ(GEOSLength_r(h, gd, &ld), 1);
    EXPECT_NEAR(Length(inside.Get()), li, 1e-9 * std::max(li, 1.0));
    EXPECT_NEAR(Length(outside.Get()), ld, 1e-9 * std::max(ld, 1.0));
  }
  EXPECT_GT(meeting, 30);  // the seeds give pairs that meet as well as pairs apart
}

}  // namespace
