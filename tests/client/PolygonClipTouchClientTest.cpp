// Dense window clipping of polygons whose rings meet the window's boundary without crossing it
// there: vertices on the boundary touched from inside or from outside, edges along it, rings
// lying on it. The clipped areas and boundary lengths are held against GEOS's intersection of
// the same rings with the window, in shape mode and in edit mode, plain and densified. The
// polyline clip is held likewise for lines that touch the boundary or run along it inside.
#include <geos_c.h>

#include <cmath>
#include <string>
#include <vector>

#include "EditSplitClient.h"
#include "PolycurveClient.h"
#include "support/GeosBuild.h"

namespace {

using Ring = std::vector<WKSPoint>;  // closed: the last vertex repeats the first

struct Box {
  double x0, y0, x1, y1;
};

class PolygonClipTouchClient : public EditClient {
 protected:
  ComPtr<IEnvelope> Window(const Box& b) {
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    e->PutCoords(b.x0, b.y0, b.x1, b.y1);
    return e;
  }

  // A polygon (or polyline) read from a shape buffer, left in shape mode or switched to edit
  // mode by asking for an edit interface.
  ComPtr<ITopologicalOperator> Import(const std::vector<Ring>& rings, bool polygon, bool edit) {
    vxtest::Form f;
    f.type = polygon ? 5u : 3u;
    f.box[0] = f.box[1] = HUGE_VAL;
    f.box[2] = f.box[3] = -HUGE_VAL;
    for (const Ring& r : rings) {
      f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
      for (const WKSPoint& p : r) {
        f.xy.push_back(p.X);
        f.xy.push_back(p.Y);
        f.box[0] = std::fmin(f.box[0], p.X);
        f.box[1] = std::fmin(f.box[1], p.Y);
        f.box[2] = std::fmax(f.box[2], p.X);
        f.box[3] = std::fmax(f.box[3], p.Y);
      }
    }
    ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(polygon ? CLSID_Polygon : CLSID_Polyline);
    std::vector<unsigned char> bytes = vxtest::Build(f);
    LONG size = static_cast<LONG>(bytes.size());
    EXPECT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
    if (edit) {
      ComPtr<IPolycurve3> switched;
      EXPECT_EQ(shape->QueryInterface(IID_IPolycurve3, switched.VoidAddress()), S_OK);
    }
    ComPtr<ITopologicalOperator> topo;
    EXPECT_EQ(shape->QueryInterface(IID_ITopologicalOperator, topo.VoidAddress()), S_OK);
    EXPECT_EQ(PolycurveInShapeMode(topo.Get()), !edit);
    return topo;
  }

  static double Area(IUnknown* g) {
    ComPtr<IArea> area;
    EXPECT_EQ(g->QueryInterface(IID_IArea, area.VoidAddress()), S_OK);
    double a = NAN;
    if (area) area->get_Area(&a);
    return a;
  }
  static double Length(IUnknown* g) {
    ComPtr<ICurve> curve;
    EXPECT_EQ(g->QueryInterface(IID_ICurve, curve.VoidAddress()), S_OK);
    double l = NAN;
    if (curve) curve->get_Length(&l);
    return l;
  }
  static bool IsEmpty(IUnknown* g) {
    ComPtr<IGeometry> geometry;
    EXPECT_EQ(g->QueryInterface(IID_IGeometry, geometry.VoidAddress()), S_OK);
    VARIANT_BOOL empty = VARIANT_FALSE;
    if (geometry) geometry->get_IsEmpty(&empty);
    return empty != VARIANT_FALSE;
  }

  // GEOS's view of the rings: the points lying inside an odd number of them (each ring as a
  // polygon of its own, whatever its orientation), cut by the window.
  GEOSGeometry* GeosClipped(const std::vector<Ring>& rings, const Box& b, bool polygon) {
    GEOSGeometry* all = nullptr;
    for (const Ring& r : rings) {
      GEOSGeometry* g = polygon ? vxtest::Polygon(m_geos, vxtest::Ring(m_geos, r)) : vxtest::LineString(m_geos, r);
      if (!all) {
        all = g;
      } else {
        GEOSGeometry* joined = polygon ? GEOSSymDifference_r(m_geos, all, g) : GEOSUnion_r(m_geos, all, g);
        GEOSGeom_destroy_r(m_geos, all);
        GEOSGeom_destroy_r(m_geos, g);
        all = joined;
      }
    }
    GEOSGeometry* box = GEOSGeom_createRectangle_r(m_geos, b.x0, b.y0, b.x1, b.y1);
    GEOSGeometry* clipped = GEOSIntersection_r(m_geos, all, box);
    GEOSGeom_destroy_r(m_geos, box);
    GEOSGeom_destroy_r(m_geos, all);
    return clipped;
  }
  // Area and length of the intersection's members of the clip's own dimension: a ring that
  // only touches the window may leave GEOS a line or a point of no account.
  double GeosArea(GEOSGeometry* g) { return GeosMeasure(g, true, true); }
  double GeosLength(GEOSGeometry* g, bool polygon) { return GeosMeasure(g, polygon, false); }
  double GeosMeasure(const GEOSGeometry* g, bool polygon, bool area) {
    const int n = GEOSGetNumGeometries_r(m_geos, g);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      const GEOSGeometry* member = GEOSGetGeometryN_r(m_geos, g, i);
      const int type = GEOSGeomTypeId_r(m_geos, member);
      if (type != (polygon ? GEOS_POLYGON : GEOS_LINESTRING)) {
        if (type >= GEOS_MULTIPOINT) sum += GeosMeasure(member, polygon, area);
        continue;
      }
      double v = 0;
      if (area)
        GEOSArea_r(m_geos, member, &v);
      else
        GEOSLength_r(m_geos, member, &v);
      sum += v;
    }
    return sum;
  }

  vxtest::Context m_geos;
};

// Outer rings clockwise, holes counter-clockwise.
Ring Square(double x0, double y0, double x1, double y1, bool hole = false) {
  if (hole) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
}
Ring Diamond(double cx, double cy, double r, bool hole = false) {
  if (hole) return {{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}, {cx + r, cy}};
  return {{cx, cy + r}, {cx + r, cy}, {cx, cy - r}, {cx - r, cy}, {cx, cy + r}};
}

struct PolygonCase {
  const char* what;
  std::vector<Ring> rings;
  Box window;
};

const std::vector<PolygonCase>& PolygonCases() {
  static const std::vector<PolygonCase> cases = {
      // Vertices at two corners and in the right side, all from inside: 900, not 2700.
      {"diamond with vertices on the window's corners and side", {Diamond(0, 0, 30)}, {0, -30, 30, 30}},
      // Vertices on the top, right and bottom sides from inside, the left side crossed: 959.
      {"diamond touching three sides and crossing the fourth", {Diamond(0, 0, 30)}, {-1, -30, 30, 30}},
      {"diamond touching all four sides, with a ring that crosses",
       {Diamond(0, 0, 30), Square(20, 25, 28, 40)},
       {-30, -30, 30, 30}},
      {"diamond through the window's corners from outside", {Diamond(0, 0, 30)}, {-15, -15, 15, 15}},
      {"convex square over a corner", {Square(-5, -5, 5, 5)}, {0, 0, 10, 10}},
      {"crossing the boundary at vertices on it",
       {{{-5, 5}, {0, 8}, {5, 5}, {0, 2}, {-5, 5}}},
       {0, 0, 10, 10}},
      {"concave ring dipping to the bottom side from inside",
       {{{1, 1}, {1, 12}, {9, 12}, {9, 1}, {5, 0}, {1, 1}}},
       {0, 0, 10, 10}},
      {"concave ring touching the right side from outside and crossing the top",
       {{{2, 2}, {2, 15}, {14, 15}, {10, 8}, {14, 2}, {2, 2}}},
       {0, 0, 10, 10}},
      {"concave notch whose vertex touches the bottom side from outside",
       {{{-5, -5}, {-5, 5}, {15, 5}, {15, -5}, {10, -5}, {5, 0}, {0, -5}, {-5, -5}}},
       {0, 0, 10, 10}},
      {"edge along the left side", {Square(0, 0, 10, 10)}, {0, 5, 20, 20}},
      {"edges along two sides, the rest outside", {Square(0, 0, 20, 10)}, {0, 0, 10, 10}},
      {"ring outside with an edge on the window's side, another crossing",
       {Square(-10, 0, 0, 10), Square(5, 5, 15, 15)},
       {0, 0, 10, 10}},
      {"ring lying on the window's boundary, another outside",
       {Square(0, 0, 10, 10), Square(20, 0, 30, 10)},
       {0, 0, 10, 10}},
      {"hole lying on the window's boundary", {Square(-10, -10, 20, 20), Square(0, 0, 10, 10, true)}, {0, 0, 10, 10}},
      {"hole touching two sides from inside",
       {Square(-20, -20, 20, 20), Diamond(5, 0, 5, true)},
       {0, -10, 10, 10}},
      {"hole touching the left side from outside",
       {Square(-20, -20, 20, 20), Diamond(-5, 0, 5, true)},
       {0, -10, 10, 10}},
      {"hole with an edge along the left side", {Square(-20, -20, 20, 20), Square(0, -2, 5, 2, true)}, {0, -10, 10, 10}},
      {"hole touching a side from inside while the outer ring crosses",
       {Square(-20, -8, 20, 20), Diamond(5, 0, 5, true)},
       {0, -10, 10, 10}},
      {"hole crossing the boundary at vertices on it",
       {Square(-20, -20, 20, 20), {{-4, 0}, {0, -3}, {4, 0}, {0, 3}, {-4, 0}}},
       {0, -10, 10, 10}},
  };
  return cases;
}

TEST_F(PolygonClipTouchClient, AreasAgreeWithAnIndependentIntersection) {
  for (const PolygonCase& c : PolygonCases()) {
    GEOSGeometry* expected = GeosClipped(c.rings, c.window, true);
    ASSERT_NE(expected, nullptr) << c.what;
    const double area = GeosArea(expected), length = GeosLength(expected, true);
    GEOSGeom_destroy_r(m_geos, expected);
    for (bool edit : {false, true}) {
      for (double densify : {0.0, 1.0}) {
        SCOPED_TRACE(std::string(c.what) + (edit ? ", edit mode" : ", shape mode") +
                     (densify > 0 ? ", densified" : ""));
        ComPtr<ITopologicalOperator> topo = Import(c.rings, true, edit);
        ASSERT_TRUE(topo);
        ComPtr<IGeometry> result = New<IGeometry>(CLSID_Polygon);
        ASSERT_EQ(topo->QueryClippedDense(Window(c.window).Get(), densify, result.Get()), S_OK);
        if (area == 0) {
          EXPECT_TRUE(IsEmpty(result.Get()));
          continue;
        }
        EXPECT_NEAR(Area(result.Get()), area, 1e-6 * area);
        // A window edge walked twice, or a spike along the boundary, shows in the length.
        EXPECT_NEAR(Length(result.Get()), length, 1e-6 * length);
        // In place, the polygon becomes the same.
        ASSERT_EQ(topo->ClipDense(Window(c.window).Get(), densify), S_OK);
        EXPECT_NEAR(Area(topo.Get()), area, 1e-6 * area);
      }
    }
  }
}

TEST_F(PolygonClipTouchClient, PolylinesTouchingOrFollowingTheBoundary) {
  struct Case {
    const char* what;
    std::vector<Ring> paths;
    LONG pieces;
  } cases[] = {
      {"vertex on the right side from inside", {{{2, 2}, {10, 5}, {2, 8}}}, 1},
      {"vertex on the right side from outside", {{{15, 2}, {10, 5}, {15, 8}}}, 0},
      {"from outside to a vertex on the side, then inside", {{{15, 5}, {10, 5}, {5, 5}}}, 1},
      {"from inside to a vertex on the side, then outside", {{{5, 5}, {10, 5}, {15, 5}}}, 1},
      {"through a corner from inside", {{{5, 5}, {10, 10}, {15, 15}}}, 1},
      {"in, along the left side, in again", {{{5, 2}, {0, 2}, {0, 8}, {5, 8}}}, 1},
      {"out at a vertex on the top side and back in at another", {{{2, 5}, {2, 10}, {5, 15}, {8, 10}, {8, 5}}}, 2},
      {"along the bottom side from outside, then up inside", {{{-5, 0}, {5, 0}, {5, 5}}}, 1},
  };
  const Box window{0, 0, 10, 10};
  for (const Case& c : cases) {
    GEOSGeometry* expected = GeosClipped(c.paths, window, false);
    ASSERT_NE(expected, nullptr) << c.what;
    const double length = GeosLength(expected, false);
    GEOSGeom_destroy_r(m_geos, expected);
    for (bool edit : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (edit ? ", edit mode" : ", shape mode"));
      ComPtr<ITopologicalOperator> topo = Import(c.paths, false, edit);
      ASSERT_TRUE(topo);
      ComPtr<IGeometry> result = New<IGeometry>(CLSID_Polyline);
      ASSERT_EQ(topo->QueryClipped(Window(window).Get(), result.Get()), S_OK);
      EXPECT_EQ(PartCount(result.Get()), c.pieces);
      if (c.pieces == 0) {
        EXPECT_TRUE(IsEmpty(result.Get()));
      } else {
        EXPECT_NEAR(Length(result.Get()), length, 1e-9 * length);
      }
    }
  }
}

}  // namespace
