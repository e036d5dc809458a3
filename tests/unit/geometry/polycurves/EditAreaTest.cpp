// Area and centroid of seeded polygons with holes against GEOS's, and the label point
// against GEOS's point on surface of the same rings.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "PolygonFromShape.h"
#include "support/GeosBuild.h"

using namespace KOVA;

namespace {

constexpr double c_pi = 3.14159265358979323846;

// A star-shaped ring of n vertices about (cx, cy), radii in [r/2, r], closed; clockwise when
// asked (exterior rings of this library run clockwise).
std::vector<WKSPoint> Star(std::mt19937& rng, double cx, double cy, double r, int n, bool clockwise) {
  std::uniform_real_distribution<double> radius(0.5 * r, r);
  std::vector<WKSPoint> ring;
  for (int i = 0; i < n; ++i) {
    const double a = (clockwise ? -1 : 1) * 2 * c_pi * i / n;
    const double q = radius(rng);
    ring.push_back({cx + q * std::cos(a), cy + q * std::sin(a)});
  }
  ring.push_back(ring.front());
  return ring;
}

struct Figure {
  std::vector<std::vector<WKSPoint>> rings;  // shell, then its holes
};

// A shell far from the origin with holes on a circle well inside its smallest radius.
Figure Seeded(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> offset(-1e5, 1e5);
  const double cx = 3e5 + offset(rng), cy = -2e5 + offset(rng), r = 1000;
  Figure f;
  f.rings.push_back(Star(rng, cx, cy, r, 200 + static_cast<int>(seed % 50), true));
  const int holes = 1 + static_cast<int>(seed % 4);
  for (int h = 0; h < holes; ++h) {
    const double a = 2 * c_pi * h / holes;
    f.rings.push_back(Star(rng, cx + 250 * std::cos(a), cy + 250 * std::sin(a), 90, 30, false));
  }
  return f;
}

IArea* Read(const Figure& figure) {
  vxtest::Form f;
  f.type = 5;
  for (const auto& ring : figure.rings) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    for (const WKSPoint& p : ring) {
      f.xy.push_back(p.X);
      f.xy.push_back(p.Y);
    }
  }
  return vxtest::polycurves::ReadPolygon<IArea>(f, IID_IArea);
}

TEST(EditArea, SeededPolygonsWithHolesAgreeWithGeos) {
  vxtest::Context h;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const Figure figure = Seeded(seed);
    IArea* polygon = Read(figure);
    const vxtest::Geom peer(h, vxtest::Polygon(h, figure.rings));
    ASSERT_EQ(GEOSisValid_r(h, peer), 1) << seed;
    double expected = 0, area = 0, gx = 0, gy = 0, x = 0, y = 0;
    GEOSArea_r(h, peer, &expected);
    const vxtest::Geom c(h, GEOSGetCentroid_r(h, peer));
    GEOSGeomGetX_r(h, c, &gx);
    GEOSGeomGetY_r(h, c, &gy);
    EXPECT_EQ(polygon->get_Area(&area), S_OK);
    EXPECT_NEAR(area, expected, 1e-12 * expected) << seed;
    IPoint* centroid = nullptr;
    ASSERT_EQ(polygon->get_Centroid(&centroid), S_OK);
    centroid->QueryCoords(&x, &y);
    EXPECT_NEAR(x, gx, 1e-12 * std::fabs(gx)) << seed;
    EXPECT_NEAR(y, gy, 1e-12 * std::fabs(gy)) << seed;
    centroid->Release();

    // The label point is GEOS's point on surface of the same figure, and lies inside it.
    IPoint* label = nullptr;
    ASSERT_EQ(polygon->get_LabelPoint(&label), S_OK);
    label->QueryCoords(&x, &y);
    label->Release();
    const vxtest::Geom onSurface(h, GEOSPointOnSurface_r(h, peer));
    GEOSGeomGetX_r(h, onSurface, &gx);
    GEOSGeomGetY_r(h, onSurface, &gy);
    EXPECT_EQ(x, gx) << seed;
    EXPECT_EQ(y, gy) << seed;
    const vxtest::Geom at(h, GEOSGeom_createPointFromXY_r(h, x, y));
    EXPECT_EQ(GEOSContains_r(h, peer, at), 1) << seed;
    polygon->Release();
  }
}

}  // namespace
