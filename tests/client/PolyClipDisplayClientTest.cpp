// Drawing a polygon within a polygon display extent: the drawing is cut along the extent's own
// outline (not its box grown a tenth), held against GEOS. Whole-unit coordinates keep every
// drawn vertex exact, so the drawn area is the cut's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "EditAttributesClient.h"
#include "support/GeosBuild.h"

namespace {

using namespace vxtest::client;

using Ring = std::vector<WKSPoint>;

// Clockwise outer ring with a square bay cut from the top, and a counter-clockwise hole.
const std::vector<Ring> c_bay = {{{0, 0}, {0, 6}, {3, 6}, {3, 3}, {5, 3}, {5, 6}, {8, 6}, {8, 0}, {0, 0}},
                                 {{1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}}};

class PolyClipDisplayCom : public EditAttributesClient {
 protected:
  ComPtr<IUnknown> Polygon(const std::vector<Ring>& rings) {
    std::vector<CPart> parts;
    for (const Ring& r : rings) {
      CPart part;
      for (const WKSPoint& p : r) part.push_back(CV{p.X, p.Y, kNaN, kNaN, 0});
      parts.push_back(part);
    }
    return Make(true, parts, 0);
  }
  // The drawing's area from its compact record (kind, parts, points, the parts' point counts,
  // then the points), and whether anything was drawn.
  static double DrawnArea(IUnknown* g, IUnknown* extent, bool* drawn) {
    ComPtr<IWin32Shape2> draw = As<IWin32Shape2>(g);
    std::vector<BYTE> room(1 << 16);
    BYTE* buffer = room.data();
    LONG size = static_cast<LONG>(room.size());
    EXPECT_EQ(draw->ExportToWin32ShapeEx(0, nullptr, As<IGeometry>(extent).Get(), &size, &buffer, 0, nullptr), S_OK);
    std::vector<int32_t> w(static_cast<size_t>(size) / 4);
    if (size > 0) std::memcpy(w.data(), buffer, w.size() * 4);
    if (buffer != room.data()) CoTaskMemFree(buffer);
    *drawn = !w.empty();
    if (w.size() < 3) return 0;
    const size_t parts = static_cast<size_t>(w[1]);
    size_t at = 3 + parts;
    double twice = 0;
    for (size_t p = 0; p < parts; ++p) {
      const size_t n = static_cast<size_t>(w[3 + p]);
      EXPECT_LE(at + 2 * n, w.size());
      if (at + 2 * n > w.size()) return NAN;
      for (size_t i = 0; i + 1 < n; ++i) {
        const double x0 = w[at + 2 * i], y0 = w[at + 2 * i + 1], x1 = w[at + 2 * i + 2], y1 = w[at + 2 * i + 3];
        twice += x0 * y1 - x1 * y0;
      }
      at += 2 * n;
    }
    return std::fabs(twice) / 2;
  }
};

TEST_F(PolyClipDisplayCom, PolygonExtentCutsAlongItsOutlineBesideGeos) {
  struct Case {
    const char* what;
    Ring extent;
    bool drawn;
  } cases[] = {
      {"across the bay and the hole", {{1, 2}, {1, 5}, {6, 5}, {6, 2}, {1, 2}}, true},
      {"holds it", {{-5, -5}, {-5, 20}, {20, 20}, {20, -5}, {-5, -5}}, true},
      // A diagonal side: the box of the triangle would keep much more.
      {"a triangle", {{0, 0}, {6, 6}, {6, 0}, {0, 0}}, true},
      {"misses it", {{30, 30}, {30, 40}, {40, 40}, {40, 30}, {30, 30}}, false},
  };
  vxtest::Context h;
  const vxtest::Geom bay(h, vxtest::Polygon(h, c_bay));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IUnknown> g = Polygon(c_bay), extent = Polygon({c.extent});
    const vxtest::Geom other(h, vxtest::Polygon(h, std::vector<Ring>{c.extent}));
    const vxtest::Geom cut(h, GEOSIntersection_r(h, bay, other));
    double want = 0;
    GEOSArea_r(h, cut, &want);
    bool drawn = false;
    EXPECT_NEAR(DrawnArea(g.Get(), extent.Get(), &drawn), want, 1e-9);
    EXPECT_EQ(drawn, c.drawn);
    // The geometry drawn stays whole.
    double area = 0;
    As<IArea>(g.Get())->get_Area(&area);
    EXPECT_DOUBLE_EQ(area, 8 * 6 - 2 * 3 - 1);
  }
}

TEST_F(PolyClipDisplayCom, ASourceNotKnownSimpleIsCutAsASimplifiedCopy) {
  // Two squares overlapping: not simple as given. Simplified, their overlap lies inside two
  // rings and drops out (the rings' parity), so the extent keeps 9 + 9 - 2 x 4.
  ComPtr<IUnknown> g = Polygon({{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}, {{2, 2}, {2, 6}, {6, 6}, {6, 2}, {2, 2}}});
  As<ITopologicalOperator2>(g.Get())->put_IsKnownSimple(VARIANT_FALSE);
  ComPtr<IClone> copy;
  ASSERT_EQ(As<IClone>(g.Get())->Clone(copy.Address()), S_OK);
  ASSERT_EQ(As<ITopologicalOperator>(copy.Get())->Simplify(), S_OK);
  double simplified = 0;
  As<IArea>(copy.Get())->get_Area(&simplified);
  EXPECT_DOUBLE_EQ(simplified, 16 + 16 - 2 * 4);
  ComPtr<IUnknown> extent = Polygon({{{1, 1}, {1, 5}, {5, 5}, {5, 1}, {1, 1}}});
  bool drawn = false;
  EXPECT_NEAR(DrawnArea(g.Get(), extent.Get(), &drawn), 9 + 9 - 2 * 4, 1e-9);
  EXPECT_TRUE(drawn);
  VARIANT_BOOL known = VARIANT_TRUE;
  As<ITopologicalOperator2>(g.Get())->get_IsKnownSimple(&known);
  EXPECT_EQ(known, VARIANT_FALSE);  // the copy was simplified, not the geometry
}

}  // namespace

namespace {

TEST_F(PolyClipDisplayCom, ABoxExtentClipsASourceNotKnownSimpleAsASimplifiedCopy) {
  // The two overlapping squares again, drawn in a box whose tenth-grown window, (-18, -18) to
  // (4, 4), cuts both at x = 4 and y = 4. Clipped as given, the two rings' pieces add up to
  // 16 + 4; the simplified copy keeps the first square less the overlap.
  const Ring first = {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}, second = {{2, 2}, {2, 6}, {6, 6}, {6, 2}, {2, 2}};
  ComPtr<IUnknown> g = Polygon({first, second});
  As<ITopologicalOperator2>(g.Get())->put_IsKnownSimple(VARIANT_FALSE);
  ComPtr<IEnvelope> box = New<IEnvelope>(CLSID_Envelope);
  ASSERT_EQ(box->PutCoords(-17, -17, 3, 3), S_OK);
  vxtest::Context h;
  const vxtest::Geom a(h, vxtest::Polygon(h, std::vector<Ring>{first}));
  const vxtest::Geom b(h, vxtest::Polygon(h, std::vector<Ring>{second}));
  const vxtest::Geom simple(h, GEOSSymDifference_r(h, a, b));
  const vxtest::Geom clipped(h, GEOSClipByRect_r(h, simple, -18, -18, 4, 4));
  double want = 0;
  GEOSArea_r(h, clipped, &want);
  EXPECT_DOUBLE_EQ(want, 12);
  bool drawn = false;
  EXPECT_NEAR(DrawnArea(g.Get(), box.Get(), &drawn), want, 1e-9);
  EXPECT_TRUE(drawn);
  VARIANT_BOOL known = VARIANT_TRUE;
  As<ITopologicalOperator2>(g.Get())->get_IsKnownSimple(&known);
  EXPECT_EQ(known, VARIANT_FALSE);
  double area = 0;
  As<IArea>(g.Get())->get_Area(&area);
  EXPECT_DOUBLE_EQ(area, 16 + 16);  // the geometry drawn keeps its rings
}

}  // namespace
