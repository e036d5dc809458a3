// The spatial index through COM: the grid as the multipoint's indexed walk shows it at its
// edges, and the triangle table as the polygon's surface area reads it.
#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/results.h"

namespace {

class SpatialIndexClient : public VexaClient {
 protected:
  ComPtr<IPointCollection> NewIndexedMultipoint(const std::vector<WKSPoint>& points) {
    ComPtr<IPointCollection> mp = New<IPointCollection>(CLSID_Multipoint);
    std::vector<WKSPoint> copy = points;
    EXPECT_EQ(mp->AddWKSPoints(static_cast<LONG>(copy.size()), copy.data()), S_OK);
    EXPECT_EQ(As<ISpatialIndex>(mp)->put_AllowIndexing(VARIANT_TRUE), S_OK);
    return mp;
  }
  // The query's envelope; an empty envelope when asked with NaN.
  ComPtr<IGeometry> Box(const WKSEnvelope& b) {
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    if (!std::isnan(b.XMin)) {
      EXPECT_EQ(e->PutCoords(b.XMin, b.YMin, b.XMax, b.YMax), S_OK);
    }
    return As<IGeometry>(e);
  }
  std::vector<WKSPoint> Walk(IPointCollection* mp, IGeometry* query) {
    std::vector<WKSPoint> out;
    ComPtr<IEnumVertex> vertices;
    EXPECT_EQ(As<IPointCollection4>(mp)->get_IndexedEnumVertices(query, vertices.Address()), S_OK);
    if (!vertices) return out;
    ComPtr<IPoint> point = New<IPoint>(CLSID_Point);
    while (vertices->QueryNext(point.Get(), nullptr, nullptr) == S_OK) {
      WKSPoint p{};
      point->QueryCoords(&p.X, &p.Y);
      out.push_back(p);
    }
    // The walk ends with the caller's point emptied.
    VARIANT_BOOL empty = VARIANT_FALSE;
    point->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE);
    return out;
  }
  // A Z-aware polygon read from its shape buffer: rings of (x, y) with z = slope * x + lift.
  ComPtr<IArea3D> PolygonZ(const std::vector<std::vector<WKSPoint>>& rings, double slope, double lift) {
    vxtest::Form f;
    f.type = 15;
    f.z = true;
    double zMin = 1e300, zMax = -1e300;
    for (const auto& ring : rings) {
      f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
      for (const WKSPoint& p : ring) {
        f.xy.push_back(p.X);
        f.xy.push_back(p.Y);
        const double z = slope * p.X + lift;
        f.zs.push_back(z);
        zMin = std::min(zMin, z), zMax = std::max(zMax, z);
      }
    }
    f.box[0] = f.box[1] = 0;
    f.box[2] = f.box[3] = 10;
    f.zRange[0] = zMin;
    f.zRange[1] = zMax;
    std::vector<unsigned char> bytes = vxtest::Build(f);
    ComPtr<IUnknown> polygon = New<IUnknown>(CLSID_Polygon);
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(As<IKOVAShape>(polygon)->ImportFromKOVAShape(&size, bytes.data()), S_OK);
    return As<IArea3D>(polygon);
  }
  static std::vector<double> Ys(const std::vector<WKSPoint>& points) {
    std::vector<double> ys;
    for (const WKSPoint& p : points) ys.push_back(p.Y);
    return ys;
  }
};

TEST_F(SpatialIndexClient, GridEdgesThroughTheMultipoint) {
  // Thirty points on the line x = 5: no width, so every point stands in column 0, and rows of
  // 29/40 hold one point each.
  std::vector<WKSPoint> column;
  for (int i = 0; i < 30; ++i) column.push_back({5, static_cast<double>(i)});
  ComPtr<IPointCollection> mp = NewIndexedMultipoint(column);
  const double nan = std::nan("");
  struct Case {
    const char* name;
    WKSEnvelope box;
    std::vector<double> ys;
  };
  const std::vector<Case> cases = {
      {"around one point", {4.9, 9.9, 5.1, 10.1}, {10}},
      {"the same rows far to the side", {1000, 9.9, 2000, 10.1}, {10}},
      {"two rows", {4, 20.1, 6, 21.5}, {20, 21}},
      {"the top row and beyond", {4, 28.9, 6, 1e300}, {29}},
      {"below the grid", {4, -20, 6, -10}, {}},
      {"an empty query", {nan, nan, nan, nan}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Ys(Walk(mp.Get(), Box(c.box).Get())), c.ys) << c.name;
  EXPECT_EQ(Walk(mp.Get(), Box({-1e300, -1e300, 1e300, 1e300}).Get()).size(), 30u);
}

TEST_F(SpatialIndexClient, SurfaceAreaSumsTheTriangleTable) {
  const std::vector<WKSPoint> square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  const std::vector<WKSPoint> hole = {{2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}};
  struct Case {
    const char* name;
    std::vector<std::vector<WKSPoint>> rings;
    double slope;
    double area;  // the plane's stretch over the footprint: sqrt(1 + slope^2)
  };
  const std::vector<Case> cases = {
      {"level", {square}, 0.0, 100.0},
      {"tilted by one half", {square}, 0.5, 100.0 * std::sqrt(1.25)},
      {"steep", {square}, 3.0, 100.0 * std::sqrt(10.0)},
      {"tilted with a hole", {square, hole}, 0.5, 84.0 * std::sqrt(1.25)},
  };
  for (const Case& c : cases) {
    ComPtr<IArea3D> polygon = PolygonZ(c.rings, c.slope, 7.0);
    double area = -1;
    ASSERT_EQ(polygon->get_Area3D(&area), S_OK) << c.name;
    EXPECT_NEAR(area, c.area, 1e-12 * c.area) << c.name;
    // Asked again, the answer is the same.
    double again = -1;
    EXPECT_EQ(polygon->get_Area3D(&again), S_OK);
    EXPECT_EQ(again, area) << c.name;
  }
  // A polygon read without Zs has no surface to measure.
  ComPtr<IArea3D> flat = New<IArea3D>(CLSID_Polygon);
  double area = -1;
  EXPECT_EQ(flat->get_Area3D(&area), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(flat->get_Area3D(nullptr), E_POINTER);
}

}  // namespace
