// The intersection of every dimension of a polycurve and another geometry: always a bag, the
// points first, then the lines; pairs it does not serve are refused.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "vexa/bag.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

class IntersectMultidimension : public VexaClient {
 protected:
  ComPtr<IGeometry> Make(REFCLSID clsid, std::vector<std::vector<WKSPoint>> parts) {
    ComPtr<IGeometryCollection> g = New<IGeometryCollection>(clsid);
    for (auto& part : parts) {
      ComPtr<IPointCollection> path =
          New<IPointCollection>(IsEqualGUID(clsid, CLSID_Polygon) ? CLSID_Ring : CLSID_Path);
      EXPECT_EQ(path->AddWKSPoints(static_cast<LONG>(part.size()), part.data()), S_OK);
      EXPECT_EQ(g->AddGeometry(As<IGeometry>(path).Get(), nullptr, nullptr), S_OK);
    }
    EXPECT_EQ(As<ITopologicalOperator>(g)->Simplify(), S_OK);
    return As<IGeometry>(g);
  }
  ComPtr<IGeometry> Square() { return Make(CLSID_Polygon, {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}}); }
  static std::vector<kovaGeometryType> Types(IGeometryBag* bag) {
    ComPtr<IGeometryCollection> members = As<IGeometryCollection>(bag);
    LONG n = 0;
    EXPECT_EQ(members->get_GeometryCount(&n), S_OK);
    std::vector<kovaGeometryType> types;
    for (LONG i = 0; i < n; ++i) {
      ComPtr<IGeometry> g;
      EXPECT_EQ(members->get_Geometry(i, g.Address()), S_OK);
      kovaGeometryType t = kovaGeometryNull;
      g->get_GeometryType(&t);
      types.push_back(t);
    }
    return types;
  }
};

// A line through the square and another touching its corner: the points where they meet (the
// crossings of the boundary and the touching corner), then the line inside, in either order of
// the operands.
TEST_F(IntersectMultidimension, LineAndPolygonGivePointsThenLines) {
  ComPtr<IGeometry> line = Make(CLSID_Polyline, {{{-5, 5}, {15, 5}}, {{14, 14}, {10, 10}}});
  ComPtr<IGeometry> square = Square();
  for (bool lineFirst : {true, false}) {
    SCOPED_TRACE(lineFirst);
    ComPtr<IGeometryBag> bag;
    IGeometry* a = lineFirst ? line.Get() : square.Get();
    IGeometry* b = lineFirst ? square.Get() : line.Get();
    ASSERT_EQ(As<ITopologicalOperator2>(a)->IntersectMultidimension(b, bag.Address()), S_OK);
    ASSERT_TRUE(bag);
    ASSERT_EQ(Types(bag.Get()), std::vector<kovaGeometryType>({kovaGeometryMultipoint, kovaGeometryPolyline}));
    ComPtr<IGeometry> points, lines;
    As<IGeometryCollection>(bag.Get())->get_Geometry(0, points.Address());
    As<IGeometryCollection>(bag.Get())->get_Geometry(1, lines.Address());
    LONG n = 0;
    As<IPointCollection>(points)->get_PointCount(&n);
    ASSERT_EQ(n, 3);
    std::vector<WKSPoint> met(3);
    As<IPointCollection>(points)->QueryWKSPoints(0, 3, met.data());
    std::sort(met.begin(), met.end(), [](WKSPoint p, WKSPoint q) { return p.X < q.X || (p.X == q.X && p.Y < q.Y); });
    const WKSPoint expected[] = {{0, 5}, {10, 5}, {10, 10}};
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(met[k].X, expected[k].X, 1e-9);
      EXPECT_NEAR(met[k].Y, expected[k].Y, 1e-9);
    }
    double length = 0;
    As<ICurve>(lines)->get_Length(&length);
    EXPECT_NEAR(length, 10, 1e-9);
  }
}

// A point operand gives its points in a bag of one member; nothing in common an empty bag;
// pairs of polylines or polygons, bags and null pointers are refused.
TEST_F(IntersectMultidimension, PointsInABagAndRefusals) {
  ComPtr<IGeometry> line = Make(CLSID_Polyline, {{{0, 0}, {10, 0}}});
  ComPtr<IPointCollection> points = New<IPointCollection>(CLSID_Multipoint);
  WKSPoint xy[] = {{5, 0}, {5, 5}};
  ASSERT_EQ(points->AddWKSPoints(2, xy), S_OK);
  ComPtr<IGeometryBag> bag;
  ASSERT_EQ(As<ITopologicalOperator2>(line)->IntersectMultidimension(As<IGeometry>(points).Get(), bag.Address()), S_OK);
  ASSERT_EQ(Types(bag.Get()), std::vector<kovaGeometryType>({kovaGeometryMultipoint}));

  ComPtr<IGeometry> far = Make(CLSID_Polygon, {{{50, 50}, {50, 60}, {60, 60}, {60, 50}, {50, 50}}});
  ASSERT_EQ(As<ITopologicalOperator2>(line)->IntersectMultidimension(far.Get(), bag.Address()), S_OK);
  EXPECT_TRUE(Types(bag.Get()).empty());

  ComPtr<IGeometry> square = Square();
  ComPtr<IGeometry> emptyBag = As<IGeometry>(New<IGeometryBag>(CLSID_GeometryBag));
  struct Case {
    const char* name;
    IGeometry* a;
    IGeometry* b;
    HRESULT hr;
  } cases[] = {
      {"two polylines", line.Get(), line.Get(), E_NOTIMPL},
      {"two polygons", far.Get(), square.Get(), E_NOTIMPL},
      {"a bag", line.Get(), emptyBag.Get(), E_NOTIMPL},
      {"no other", line.Get(), nullptr, E_POINTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IGeometryBag> out;
    EXPECT_EQ(As<ITopologicalOperator2>(c.a)->IntersectMultidimension(c.b, out.Address()), c.hr);
    EXPECT_FALSE(out);
  }
}

}  // namespace
