// The polygon triangulation helper through COM only: a holed polygon as one triangles part,
// Zs taken only when every vertex has one, the caller's open ring left open, curves declined.
#include <cstring>
#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"
#include "vexa/geometry.h"
#include "vexa/multipatch.h"
#include "vexa/polycurve.h"

namespace {

// Triangulates polygons through COM and checks the multipatch that comes back. Holed lays out the
// rings, vxtest::Build turns them into shape buffer bytes, Polygon imports those, and Helper
// supplies the object whose Triangulate is under test. A fresh polygon and helper are made for
// each case, so no state passes between cases.
class LinePolygonHelperClient : public VexaClient {
 protected:
  ComPtr<IGeometry> Polygon(const std::vector<unsigned char>& shape) {
    ComPtr<IGeometry> polygon;
    EXPECT_EQ(CoCreateInstance(CLSID_Polygon, nullptr, CLSCTX_INPROC_SERVER, IID_IGeometry, polygon.VoidAddress()),
              S_OK);
    // The buffer is a local copy that ends with this call, while the polygon is used afterwards,
    // so the imported polygon must not go on reading these bytes.
    std::vector<unsigned char> bytes = shape;
    LONG n = static_cast<LONG>(bytes.size());
    EXPECT_EQ(As<IKOVAShape2>(polygon)->ImportFromKOVAShapeEx(0, &n, bytes.data()), S_OK);
    return polygon;
  }
  ComPtr<ILinePolygonHelper> Helper() {
    ComPtr<ILinePolygonHelper> helper;
    EXPECT_EQ(CoCreateInstance(CLSID_LinePolygonHelper, nullptr, CLSCTX_INPROC_SERVER, IID_ILinePolygonHelper,
                               helper.VoidAddress()),
              S_OK);
    return helper;
  }
};

// A 4 by 4 square with a 2 by 2 hole wound the other way, so the area is 16 - 4 = 12. With closed
// false only the outer ring loses its closing point; the hole keeps its own.
vxtest::Form Holed(bool closed, bool withZ, bool oneZMissing) {
  std::vector<std::vector<WKSPoint>> rings = {{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}},
                                              {{1, 1}, {3, 1}, {3, 3}, {1, 3}, {1, 1}}};
  if (!closed) rings[0].pop_back();
  vxtest::Form f;
  f.type = 51 | (withZ ? vxtest::kZ : 0);
  f.curves = true;  // the general form's curve count, 0
  f.box[0] = f.box[1] = 0;
  f.box[2] = f.box[3] = 4;
  for (const auto& r : rings) {
    // A part starts at the number of points written so far, two doubles each: 0 and 5 with the
    // outer ring closed, 0 and 4 with it open.
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    for (const WKSPoint& p : r) f.xy.insert(f.xy.end(), {p.X, p.Y});
  }
  if (withZ) {
    f.z = true;
    f.zRange[0] = f.zRange[1] = 7;
    f.zs.assign(f.xy.size() / 2, 7.0);
    if (oneZMissing) f.zs[2] = NAN;
  }
  return f;
}

TEST_F(LinePolygonHelperClient, HoledPolygonBecomesOneTrianglesPart) {
  struct Case {
    const char* name;
    bool withZ, oneZMissing;
    double z;
  };
  const Case cases[] = {
      {"without Z", false, false, 0.0},
      {"with every Z", true, false, 7.0},
      {"with one Z missing: all at 0", true, true, 0.0},
  };
  for (const Case& c : cases) {
    ComPtr<IGeometry> polygon = Polygon(vxtest::Build(Holed(true, c.withZ, c.oneZMissing)));
    ComPtr<IGeometry> out;
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(Helper()->Triangulate(polygon.Get(), out.Address(), &done), S_OK) << c.name;
    EXPECT_EQ(done, VARIANT_TRUE) << c.name;
    ASSERT_TRUE(out) << c.name;
    kovaGeometryType type = kovaGeometryNull;
    out->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryMultiPatch) << c.name;
    ComPtr<IGeneralMultiPatchInfo> info = As<IGeneralMultiPatchInfo>(out);
    LONG parts = 0, vertices = 0;
    kovaPatchType kind = kovaPatchRing;
    EXPECT_EQ(info->get_PatchCount(&parts), S_OK);
    EXPECT_EQ(parts, 1) << c.name;
    info->get_PatchType(0, &kind);
    EXPECT_EQ(kind, kovaPatchTriangles) << c.name;
    info->get_VertexCount(&vertices);
    // Eight distinct corners and one hole give 8 + 2 * 1 - 2 = 8 triangles, each with three
    // vertices of its own.
    EXPECT_EQ(vertices, 3 * 8) << c.name;
    double area = 0, zMin = -1, zMax = -1;
    EXPECT_EQ(As<IArea3D>(out)->get_Area3D(&area), S_OK);
    EXPECT_NEAR(area, 12.0, 1e-12) << c.name;
    As<IZCollection>(out)->get_ZMin(&zMin);
    As<IZCollection>(out)->get_ZMax(&zMax);
    EXPECT_EQ(zMin, c.z) << c.name;
    EXPECT_EQ(zMax, c.z) << c.name;
  }
}

TEST_F(LinePolygonHelperClient, TheCallersPolygonIsNotClosedInPlace) {
  ComPtr<IGeometry> polygon = Polygon(vxtest::Build(Holed(false, false, false)));
  LONG before = 0, after = 0;
  As<IPointCollection>(polygon)->get_PointCount(&before);
  ComPtr<IGeometry> out;
  // The done flag is optional: a null pointer for it still gives S_OK and a result.
  ASSERT_EQ(Helper()->Triangulate(polygon.Get(), out.Address(), nullptr), S_OK);
  ASSERT_TRUE(out);
  As<IPointCollection>(polygon)->get_PointCount(&after);
  // Closing the ring in the caller's polygon would raise the count by one.
  EXPECT_EQ(after, before);
  double area = 0;
  As<IArea3D>(out)->get_Area3D(&area);
  EXPECT_NEAR(area, 12.0, 1e-12);
}

TEST_F(LinePolygonHelperClient, CurvesAreDeclinedAndArgumentsChecked) {
  vxtest::Form f = Holed(true, false, false);
  f.type = 51 | vxtest::kCurves;
  f.curves = true;
  vxtest::AddArc(f, 0, 2, 2, 16);
  ComPtr<IGeometry> curved = Polygon(vxtest::Build(f));
  ComPtr<IGeometry> out;
  VARIANT_BOOL done = VARIANT_TRUE;
  // S_FALSE passes SUCCEEDED, so a caller must look at done or at the output to learn that nothing
  // was made. Done starts out true here to show that the call writes it.
  EXPECT_EQ(Helper()->Triangulate(curved.Get(), out.Address(), &done), S_FALSE);
  EXPECT_EQ(done, VARIANT_FALSE);
  EXPECT_FALSE(out);
  EXPECT_EQ(Helper()->Triangulate(nullptr, out.Address(), &done), E_POINTER);
  // The polygon is still the curved one, so E_POINTER instead of S_FALSE shows that the null
  // output is noticed before the curves are declined.
  EXPECT_EQ(Helper()->Triangulate(curved.Get(), nullptr, &done), E_POINTER);
}

}  // namespace
