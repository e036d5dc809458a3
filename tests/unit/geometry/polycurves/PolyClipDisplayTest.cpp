// The geometry a box display extent leaves to draw, held against GEOS: the box grown a tenth
// about its centre clips it (polygon extents, which need the pair table: PolyClipDisplayClientTest).
#include <geos_c.h>
#include <gtest/gtest.h>

#include <vector>

#include "geometry/polycurves/Polygon.h"
#include "support/GeosBuild.h"
#include "unit/geometry/polycurves/ShapeCoordsFixture.h"

using KOVA::ComPtr;

using vxtest::CoordsParts;
using vxtest::CoordsPolygon;

namespace {

// Clockwise outer ring with a notch from the top and a counter-clockwise hole.
CoordsParts NotchedWithHole() {
  return {{0, 9},
          {{0, 0}, {0, 6}, {3, 6}, {4, 3}, {5, 6}, {8, 6}, {8, 0}, {4, 1}, {0, 0},
           {1, 1.5}, {2.5, 1.5}, {2.5, 4}, {1, 4}, {1, 1.5}}};
}

double AreaOf(IGeometry* g) {
  ComPtr<IArea> area;
  EXPECT_EQ(area.QueryFrom(g), S_OK);
  double a = NAN;
  EXPECT_EQ(area->get_Area(&a), S_OK);
  return a;
}

// The GEOS polygon of the same rings.
GEOSGeometry* GeosOf(GEOSContextHandle_t h, const CoordsParts& in) {
  std::vector<std::vector<WKSPoint>> rings;
  for (size_t p = 0; p < in.parts.size(); ++p) {
    const size_t to = p + 1 < in.parts.size() ? static_cast<size_t>(in.parts[p + 1]) : in.points.size();
    rings.emplace_back(in.points.begin() + in.parts[p], in.points.begin() + static_cast<std::ptrdiff_t>(to));
  }
  return vxtest::Polygon(h, rings);
}

struct Drawn {
  KOVA::PolyBase* g = nullptr;
  HRESULT hr = E_FAIL;
  ~Drawn() {
    if (g) static_cast<IGeometry5*>(g)->Release();
  }
};

TEST(PolyClipDisplay, BoxExtentsBesideGeosRectangleClip) {
  const CoordsParts shape = NotchedWithHole();
  vxtest::Context h;
  const vxtest::Geom geos(h, GeosOf(h, shape));
  struct Case {
    const char* what;
    double x0, y0, x1, y1;
  } cases[] = {
      {"through the notch and the hole", 2, 2, 6, 5},
      {"one corner", -1, -1, 3, 2},
      {"a strip across", -1, 2.5, 9, 3.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CoordsPolygon polygon(shape);
    // A box: clipped by the box a tenth larger about its centre.
    vxtest::CoordsEnvelope box(c.x0, c.y0, c.x1, c.y1);
    const double gx = 0.05 * (c.x1 - c.x0), gy = 0.05 * (c.y1 - c.y0);
    const vxtest::Geom grown(h, GEOSClipByRect_r(h, geos, c.x0 - gx, c.y0 - gy, c.x1 + gx, c.y1 + gy));
    double want = 0;
    GEOSArea_r(h, grown, &want);
    Drawn byBox;
    byBox.g = polygon->ClipToDisplayExtent(box.get(), &byBox.hr);
    EXPECT_EQ(byBox.hr, S_OK);
    ASSERT_NE(byBox.g, nullptr);
    EXPECT_NE(byBox.g, polygon.p);
    EXPECT_NEAR(AreaOf(static_cast<IGeometry5*>(byBox.g)), want, 1e-9);

    EXPECT_EQ(polygon.shape()->m_pointCount, static_cast<int32_t>(shape.points.size()));  // left as it was
  }

  // An empty extent leaves the whole geometry to draw: the geometry itself.
  CoordsPolygon polygon(shape);
  vxtest::CoordsEnvelope empty;
  Drawn all;
  all.g = polygon->ClipToDisplayExtent(empty.get(), &all.hr);
  EXPECT_EQ(all.hr, S_OK);
  EXPECT_EQ(all.g, polygon.p);
}

}  // namespace
