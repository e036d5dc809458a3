// The multipatch's distance and disjointness in space against polylines, polygons, envelopes and
// other multipatches, asked of either operand, against closed forms on the unit cube's surface
// and against a brute-force scan of a large multipatch's triangles.
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "ClientFixture.h"
#include "support/MultiPatchBytes.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

using vxtest::CubeLayout;
using vxtest::CurrentForm;
using vxtest::MultiPatchLayout;

class MultiPatchPairs3DClient : public VexaClient {
 protected:
  ComPtr<IGeometry> FromLayout(const MultiPatchLayout& s) {
    std::vector<uint8_t> b = CurrentForm(s);
    ComPtr<IKOVAShape2> mp = New<IKOVAShape2>(CLSID_MultiPatch);
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(mp->ImportFromKOVAShapeEx(0, &n, b.data()), S_OK);
    return As<IGeometry>(mp);
  }
  ComPtr<IGeometry> PathOf(REFCLSID clsid, std::vector<WKSPointZ> points) {
    ComPtr<IPointCollection4> c = New<IPointCollection4>(clsid);
    As<IZAware>(c)->put_ZAware(VARIANT_TRUE);
    EXPECT_EQ(c->AddWKSPointZs(static_cast<LONG>(points.size()), points.data()), S_OK);
    return As<IGeometry>(c);
  }
  // A horizontal square ring at height z, read from its shape buffer (the triangles of a
  // polygon are its shape form's).
  ComPtr<IGeometry> Square(double x0, double y0, double side, double z) {
    std::vector<uint8_t> b;
    auto raw = [&](const void* p, size_t n) {
      const auto* c = static_cast<const uint8_t*>(p);
      b.insert(b.end(), c, c + n);
    };
    const double x1 = x0 + side, y1 = y0 + side;
    const int32_t head[] = {kovaShapePolygonZ};
    const double box[] = {x0, y0, x1, y1};
    const int32_t counts[] = {1, 5, 0};
    const double xy[] = {x0, y0, x0, y1, x1, y1, x1, y0, x0, y0};
    const double zs[] = {z, z, z, z, z, z, z};
    raw(head, 4);
    raw(box, sizeof box);
    raw(counts, sizeof counts);
    raw(xy, sizeof xy);
    raw(zs, sizeof zs);
    ComPtr<IKOVAShape2> polygon = New<IKOVAShape2>(CLSID_Polygon);
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(polygon->ImportFromKOVAShape(&n, b.data()), S_OK);
    return As<IGeometry>(polygon);
  }
  ComPtr<IGeometry> Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    e->PutCoords(x0, y0, x1, y1);
    As<IZAware>(e)->put_ZAware(VARIANT_TRUE);
    e->put_ZMin(z0);
    e->put_ZMax(z1);
    return As<IGeometry>(e);
  }

  // The distance asked of a (and of b when it is a multipatch or a multipoint, which ask the
  // same pairs); disjointness must agree with it.
  void Check(const char* what, IGeometry* a, IGeometry* b, double expected) {
    SCOPED_TRACE(what);
    double d = -1;
    ASSERT_EQ(As<IProximityOperator3D>(a)->ReturnDistance3D(b, &d), S_OK);
    EXPECT_NEAR(d, expected, 1e-9);
    VARIANT_BOOL disjoint = VARIANT_FALSE;
    EXPECT_EQ(As<IRelationalOperator3D>(a)->Disjoint3D(b, &disjoint), expected > 0 ? S_OK : S_FALSE);
    EXPECT_EQ(disjoint, expected > 0 ? VARIANT_TRUE : VARIANT_FALSE);
    kovaGeometryType type = kovaGeometryNull;
    b->get_GeometryType(&type);
    if (type == kovaGeometryMultiPatch || type == kovaGeometryMultipoint) {
      double other = -1;
      ASSERT_EQ(As<IProximityOperator3D>(b)->ReturnDistance3D(a, &other), S_OK);
      EXPECT_NEAR(other, expected, 1e-9);
      EXPECT_EQ(As<IRelationalOperator3D>(b)->Disjoint3D(a, &disjoint), expected > 0 ? S_OK : S_FALSE);
    }
  }
};

TEST_F(MultiPatchPairs3DClient, DistancesToTheCubesSurface) {
  ComPtr<IGeometry> cube = FromLayout(CubeLayout(0, 0, 0));
  const double r3 = std::sqrt(3.0), r2 = std::sqrt(2.0);
  Check("a vertical segment beside a wall", cube.Get(), PathOf(CLSID_Polyline, {{3, 0.5, 0.5}, {3, 0.5, 2}}).Get(), 2);
  Check("a segment beyond an edge", cube.Get(), PathOf(CLSID_Polyline, {{2, 2, -5}, {2, 2, 5}}).Get(), r2);
  Check("a segment piercing two walls", cube.Get(), PathOf(CLSID_Polyline, {{-1, 0.5, 0.5}, {2, 0.5, 0.5}}).Get(), 0);
  // The surface is measured, not the solid: a segment inside is as far as the nearest face.
  Check("a segment inside", cube.Get(), PathOf(CLSID_Polyline, {{0.5, 0.5, 0.2}, {0.5, 0.6, 0.7}}).Get(), 0.2);
  Check("a square above the top", cube.Get(), Square(-1, -1, 3, 4).Get(), 3);
  Check("a square cutting the walls", cube.Get(), Square(-1, -1, 3, 0.5).Get(), 0);
  Check("a square inside", cube.Get(), Square(0.25, 0.25, 0.5, 0.6).Get(), 0.25);
  Check("a box beside", cube.Get(), Box(2, 0, 0, 3, 1, 1).Get(), 1);
  Check("a box holding the cube", cube.Get(), Box(-1, -1, -1, 2, 2, 2).Get(), 0);
  Check("a multipoint", cube.Get(), PathOf(CLSID_Multipoint, {{5, 5, 5}, {0.5, 0.5, 1.25}}).Get(), 0.25);
  Check("a cube beside", cube.Get(), FromLayout(CubeLayout(3, 0, 0)).Get(), 2);
  Check("a cube beyond a corner", cube.Get(), FromLayout(CubeLayout(2, 2, 2)).Get(), r3);
  Check("an overlapping cube", cube.Get(), FromLayout(CubeLayout(0.5, 0.5, 0.5)).Get(), 0);
  Check("the same cube", cube.Get(), FromLayout(CubeLayout(0, 0, 0)).Get(), 0);
}

TEST_F(MultiPatchPairs3DClient, RefusalsOfTheDispatcher) {
  ComPtr<IGeometry> cube = FromLayout(CubeLayout(0, 0, 0));
  ComPtr<IGeometry> empty = As<IGeometry>(New<IKOVAShape2>(CLSID_MultiPatch));
  double d = 0;
  EXPECT_EQ(As<IProximityOperator3D>(cube)->ReturnDistance3D(empty.Get(), &d), VX_E_EMPTY);
  EXPECT_TRUE(std::isnan(d));
  VARIANT_BOOL disjoint = VARIANT_FALSE;
  EXPECT_EQ(As<IRelationalOperator3D>(cube)->Disjoint3D(empty.Get(), &disjoint), S_OK);
  EXPECT_EQ(disjoint, VARIANT_TRUE);
  ComPtr<ILine> segment = New<ILine>(CLSID_Line);
  ComPtr<IPoint> from = New<IPoint>(CLSID_Point), to = New<IPoint>(CLSID_Point);
  from->PutCoords(0, 0);
  to->PutCoords(1, 1);
  ASSERT_EQ(segment->PutCoords(from.Get(), to.Get()), S_OK);
  ComPtr<IGeometry> line = As<IGeometry>(segment);
  EXPECT_EQ(As<IRelationalOperator3D>(cube)->Disjoint3D(line.Get(), &disjoint), E_INVALIDARG);
  EXPECT_EQ(As<IProximityOperator3D>(cube)->ReturnDistance3D(line.Get(), &d), VX_E_WRONG_TYPE);
}

// A surface of many triangles against a polyline and a polygon: the answers of the pairs
// against a scan of every triangle's distance to each sample point of a dense polyline.
TEST_F(MultiPatchPairs3DClient, ALargeSurfaceAgreesWithAScanOfItsTriangles) {
  // A wavy sheet over [0, 40]^2 as a triangles part: 2 * 40 * 40 triangles.
  MultiPatchLayout sheet;
  sheet.parts = {{0, 6}};
  auto z = [](double x, double y) { return std::sin(0.3 * x) * std::cos(0.2 * y); };
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j) {
      const double x0 = i, y0 = j, x1 = i + 1, y1 = j + 1;
      for (const auto& p : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}})
        sheet.xyz.insert(sheet.xyz.end(), {p.first, p.second, z(p.first, p.second)});
    }
  ComPtr<IGeometry> surface = FromLayout(sheet);
  // Points above the sheet: the nearest vertex is an upper bound of the distance, the nearest
  // point on any triangle (from the point queries) the exact value.
  std::mt19937 random(53);
  std::uniform_real_distribution<double> u(2, 38), h(1.5, 4);
  for (int k = 0; k < 8; ++k) {
    const WKSPointZ a{u(random), u(random), h(random)}, b{u(random), u(random), h(random)};
    ComPtr<IGeometry> segment = PathOf(CLSID_Polyline, {a, b});
    double pairs = -1;
    ASSERT_EQ(As<IProximityOperator3D>(surface)->ReturnDistance3D(segment.Get(), &pairs), S_OK);
    // The segment sampled finely, each sample measured by the point query over all triangles.
    double scan = std::numeric_limits<double>::infinity();
    for (int s = 0; s <= 400; ++s) {
      const double t = s / 400.0;
      ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
      As<IZAware>(p)->put_ZAware(VARIANT_TRUE);
      p->PutCoords(a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y));
      p->put_Z(a.Z + t * (b.Z - a.Z));
      double d = 0;
      ASSERT_EQ(As<IProximityOperator3D>(surface)->ReturnDistance3D(As<IGeometry>(p).Get(), &d), S_OK);
      scan = std::min(scan, d);
    }
    const double step = std::hypot(b.X - a.X, b.Y - a.Y, b.Z - a.Z) / 400;
    EXPECT_LE(pairs, scan + 1e-12) << k;
    EXPECT_GE(pairs, scan - step) << k;
  }
  // A polygon under the whole sheet: as far as the sheet's lowest vertex is above it.
  double lowest = 0;
  As<IZCollection>(surface)->get_ZMin(&lowest);
  double d = -1;
  ASSERT_EQ(As<IProximityOperator3D>(surface)->ReturnDistance3D(Square(0, 0, 40, -2).Get(), &d), S_OK);
  EXPECT_NEAR(d, lowest + 2, 1e-12);
  // The surface's triangles are kept between calls and follow its edits: raised by 1, then
  // lowered by 1.5 through its points, it is that much farther and nearer.
  ASSERT_EQ(As<IZCollection>(surface)->OffsetZs(1), S_OK);
  ASSERT_EQ(As<IProximityOperator3D>(surface)->ReturnDistance3D(Square(0, 0, 40, -2).Get(), &d), S_OK);
  EXPECT_NEAR(d, lowest + 3, 1e-12);
  LONG n = 0;
  ComPtr<IPointCollection4> points = As<IPointCollection4>(surface);
  points->get_PointCount(&n);
  std::vector<WKSPointZ> all(static_cast<size_t>(n));
  ASSERT_EQ(points->QueryWKSPointZs(0, n, all.data()), S_OK);
  for (WKSPointZ& p : all) p.Z -= 1.5;
  ASSERT_EQ(points->SetWKSPointZs(n, all.data()), S_OK);
  ASSERT_EQ(As<IProximityOperator3D>(surface)->ReturnDistance3D(Square(0, 0, 40, -2).Get(), &d), S_OK);
  EXPECT_NEAR(d, lowest + 1.5, 1e-12);
}

// A polygon built point by point stays in edit mode; its triangles come from its shape buffer,
// so a multipatch measures it as the same square read from a buffer.
TEST_F(MultiPatchPairs3DClient, APolygonBuiltPointByPointAnswersAsItsShape) {
  ComPtr<IGeometry> edited = PathOf(CLSID_Polygon, {{0, 0, 2}, {0, 4, 2}, {4, 4, 2}, {4, 0, 2}, {0, 0, 2}});
  ComPtr<IGeometry> shaped = Square(0, 0, 4, 2);
  struct Case {
    const char* what;
    MultiPatchLayout cube;
    double distance;
  };
  const Case cases[] = {
      {"a cube above", CubeLayout(1, 1, 5), 3},
      {"a cube through it", CubeLayout(1, 1, 1.5), 0},
      {"a cube beside a corner", CubeLayout(7, 8, 2), 5},
      {"a cube below an edge", CubeLayout(-0.5, 1, -2), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IGeometry> cube = FromLayout(c.cube);
    double dEdit = -1, dShape = -2;
    ASSERT_EQ(As<IProximityOperator3D>(cube)->ReturnDistance3D(edited.Get(), &dEdit), S_OK);
    ASSERT_EQ(As<IProximityOperator3D>(cube)->ReturnDistance3D(shaped.Get(), &dShape), S_OK);
    EXPECT_DOUBLE_EQ(dEdit, dShape);
    EXPECT_NEAR(dEdit, c.distance, 1e-12);
    VARIANT_BOOL jEdit = 7, jShape = 8;
    EXPECT_EQ(As<IRelationalOperator3D>(cube)->Disjoint3D(edited.Get(), &jEdit), c.distance > 0 ? S_OK : S_FALSE);
    EXPECT_EQ(As<IRelationalOperator3D>(cube)->Disjoint3D(shaped.Get(), &jShape), c.distance > 0 ? S_OK : S_FALSE);
    EXPECT_EQ(jEdit, jShape);
  }
}

}  // namespace
