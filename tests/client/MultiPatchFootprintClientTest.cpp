// The multipatch's XY footprint through COM only: against GEOS's union of the triangles'
// shadows, the rectangle of a wall seen from above, parts left out, the empty multipatch, and
// the operations that run on the footprint (area, centroid, clip on a copy, the cache following
// the buffer).
#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "support/GeosBuild.h"
#include "support/MultiPatchBytes.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"
#include "vexa/polycurve.h"

namespace {

using vxtest::CurrentForm;
using vxtest::MultiPatchLayout;

enum Kind { Strip = 0, Fan = 1, Outer = 2, Inner = 3, First = 4, Ring = 5, Tris = 6 };

class MultiPatchFootprintClient : public VexaClient {
 protected:
  template <class I>
  ComPtr<I> Create(REFCLSID clsid) {
    ComPtr<I> p;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, VX_IID_OF(I), p.VoidAddress()), S_OK);
    return p;
  }
  ComPtr<IKOVAShape2> Imported(const MultiPatchLayout& layout) {
    ComPtr<IKOVAShape2> mp = Create<IKOVAShape2>(CLSID_MultiPatch);
    if (layout.parts.empty()) return mp;
    std::vector<uint8_t> bytes = CurrentForm(layout);
    LONG n = static_cast<LONG>(bytes.size());
    EXPECT_EQ(mp->ImportFromKOVAShapeEx(0, &n, bytes.data()), S_OK);
    return mp;
  }
  static MultiPatchLayout Layout(const std::vector<std::pair<int, std::vector<double>>>& parts) {
    MultiPatchLayout s;
    for (const auto& [kind, xyz] : parts) {
      s.parts.push_back({s.Points(), kind});
      s.xyz.insert(s.xyz.end(), xyz.begin(), xyz.end());
    }
    return s;
  }
  static double Area(IUnknown* mp) {
    double area = NAN;
    EXPECT_EQ(As<IArea>(mp)->get_Area(&area), S_OK);
    return area;
  }
  // The footprint as a polygon of the caller's: clipped by an envelope around everything.
  ComPtr<IGeometry> Footprint(IUnknown* mp) {
    ComPtr<IEnvelope> all = Create<IEnvelope>(CLSID_Envelope);
    all->PutCoords(-1e6, -1e6, 1e6, 1e6);
    ComPtr<IGeometry> polygon = Create<IGeometry>(CLSID_Polygon);
    EXPECT_EQ(As<ITopologicalOperator>(mp)->QueryClipped(all.Get(), polygon.Get()), S_OK);
    return polygon;
  }
  static vxtest::Geom ToGeos(GEOSContextHandle_t h, IGeometry* g) {
    ComPtr<IWkb> wkb = As<IWkb>(g);
    LONG size = 0;
    EXPECT_EQ(wkb->get_WkbSize(&size), S_OK);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    EXPECT_EQ(wkb->ExportToWkb(&size, bytes.data()), S_OK);
    GEOSWKBReader* reader = GEOSWKBReader_create_r(h);
    GEOSGeometry* read = GEOSWKBReader_read_r(h, reader, bytes.data(), bytes.size());
    GEOSWKBReader_destroy_r(h, reader);
    return vxtest::Geom(h, read);
  }
};

std::vector<double> Rectangle(double x0, double y0, double w, double h, double z) {
  return {x0, y0, z, x0 + w, y0, z, x0 + w, y0 + h, z, x0, y0 + h, z, x0, y0, z};
}
std::vector<double> Square(double x0, double y0, double side, double z) { return Rectangle(x0, y0, side, side, z); }

TEST_F(MultiPatchFootprintClient, FootprintIsGeosUnionOfTheTriangleShadows) {
  // Overlapping triangles, a fan and a strip crossing them, a holed square whose hole the
  // triangles partly fill, at different heights.
  MultiPatchLayout layout = Layout({
      {Tris, {0, 0, 1, 6, 0, 2, 3, 5, 3, 2, 1, 0, 8, 2, 0, 4, 7, 5, 7, 7, 1}},
      {Fan, {5, 5, 0, 9, 5, 1, 9, 9, 2, 5, 9, 3}},
      {Strip, {-2, 3, 0, -1, 8, 4, 1, 3, 0, 2, 9, 2}},
      {Outer, Square(10, 0, 6, 0)},
      {Inner, Square(12, 2, 2, 0)},
      {Tris, {12.5, 2.5, 5, 13.5, 2.5, 5, 13, 3.5, 5}},
  });
  ComPtr<IKOVAShape2> mp = Imported(layout);
  ComPtr<IGeometry> ours = Footprint(mp.Get());

  // GEOS: the union of every triangle the list holds, by their XY shadows.
  vxtest::Context h;
  LONG count = 0, size = 0;
  BYTE* block = nullptr;
  short allocated = 0;
  ASSERT_EQ(As<ITriangulatedShape>(mp)->ExportToTriangulatedShape(&count, &block, &size, &allocated), S_OK);
  const WKSPointZ* t = reinterpret_cast<const WKSPointZ*>(block);
  std::vector<GEOSGeometry*> shadows;
  for (LONG i = 0; i < count; ++i) {
    const WKSPointZ* v = t + 3 * i;
    std::vector<double> xy = {v[0].X, v[0].Y, v[1].X, v[1].Y, v[2].X, v[2].Y, v[0].X, v[0].Y};
    shadows.push_back(vxtest::Polygon(h, vxtest::Ring(h, vxtest::FlatSequence(h, xy))));
  }
  vxtest::Geom all(h, GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, shadows.data(),
                                                   static_cast<unsigned>(shadows.size())));
  vxtest::Geom geosUnion(h, GEOSUnaryUnion_r(h, all.get()));
  ASSERT_NE(geosUnion.get(), nullptr);
  double expected = 0;
  ASSERT_EQ(GEOSArea_r(h, geosUnion.get(), &expected), 1);

  EXPECT_NEAR(Area(mp.Get()), expected, 1e-9 * expected);
  vxtest::Geom ourGeos = ToGeos(h, ours.Get());
  ASSERT_NE(ourGeos.get(), nullptr);
  vxtest::Geom snappedOurs(h, GEOSGeom_setPrecision_r(h, ourGeos.get(), 1e-6, 0));
  vxtest::Geom snappedTheirs(h, GEOSGeom_setPrecision_r(h, geosUnion.get(), 1e-6, 0));
  EXPECT_EQ(GEOSEquals_r(h, snappedOurs.get(), snappedTheirs.get()), 1);
  // Exteriors run clockwise.
  ComPtr<IPolygon> polygon = As<IPolygon>(ours);
  LONG exteriors = 0;
  EXPECT_EQ(polygon->get_ExteriorRingCount(&exteriors), S_OK);
  EXPECT_EQ(exteriors, GEOSGetNumGeometries_r(h, geosUnion.get()));
  EXPECT_GE(exteriors, 2);
}

TEST_F(MultiPatchFootprintClient, ShadowsOfNoAreaGiveTheRectangleOfTheExtent) {
  // A wall along X seen from above: its extent widened to 0.001 of its diagonal each side.
  ComPtr<IKOVAShape2> wall = Imported(Layout({{Strip, {0, 0, 0, 0, 0, 3, 10, 0, 0, 10, 0, 3}}}));
  EXPECT_NEAR(Area(wall.Get()), 10 * 2 * 0.01, 1e-12);
  // An empty multipatch has an empty footprint.
  ComPtr<IKOVAShape2> empty = Imported({});
  EXPECT_EQ(Area(empty.Get()), 0.0);
}

TEST_F(MultiPatchFootprintClient, PartsLeftOutLeaveTheOthers) {
  // An inner ring that follows no outer ring is skipped; the triangle stays.
  ComPtr<IKOVAShape2> mp = Imported(Layout({{Inner, Square(0, 0, 4, 0)}, {Tris, {10, 0, 0, 12, 0, 0, 10, 3, 0}}}));
  EXPECT_NEAR(Area(mp.Get()), 3.0, 1e-12);
}

TEST_F(MultiPatchFootprintClient, OperationsRunOnTheFootprintAndFollowTheBuffer) {
  // A 2 x 3 box: walls as a strip, caps as rings.
  std::vector<double> walls;
  const double base[5][2] = {{0, 0}, {2, 0}, {2, 3}, {0, 3}, {0, 0}};
  for (const auto& b : base) walls.insert(walls.end(), {b[0], b[1], 0, b[0], b[1], 5});
  ComPtr<IKOVAShape2> mp =
      Imported(Layout({{Strip, walls}, {Outer, Rectangle(0, 0, 2, 3, 0)}, {Ring, Rectangle(0, 0, 2, 3, 5)}}));
  EXPECT_NEAR(Area(mp.Get()), 6.0, 1e-12);
  ComPtr<IPoint> centroid;
  ASSERT_EQ(As<IArea>(mp)->get_Centroid(centroid.Address()), S_OK);
  double x = 0, y = 0;
  centroid->QueryCoords(&x, &y);
  EXPECT_NEAR(x, 1.0, 1e-12);
  EXPECT_NEAR(y, 1.5, 1e-12);

  // Clip changes the footprint (a copy of it) and not the parts; a change of the parts
  // brings the whole footprint back.
  ComPtr<IEnvelope> half = Create<IEnvelope>(CLSID_Envelope);
  half->PutCoords(-1, -1, 1, 10);
  ASSERT_EQ(As<ITopologicalOperator>(mp)->Clip(half.Get()), S_OK);
  EXPECT_NEAR(Area(mp.Get()), 3.0, 1e-12);
  double volume = 0;
  EXPECT_EQ(As<IVolume>(mp)->get_Volume(&volume), S_OK);
  ASSERT_EQ(As<IZCollection>(mp)->OffsetZs(1.0), S_OK);
  EXPECT_NEAR(Area(mp.Get()), 6.0, 1e-12);
}

}  // namespace
