// Polygons' triangles and polylines' and polygons' 3D-library paths through COM only.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/PolyShapeBytes.h"
#include "support/RecordingVrxEngine.h"

namespace {

using Calls = std::vector<std::string>;

// Packs lists of points into a shape buffer, imports it into a geometry, and lets the tests
// compare what that geometry exports as triangles or as path calls on a recording engine. Import
// returns a bool so that callers can wrap it in ASSERT_TRUE and stop before they judge an export
// of a shape that was not loaded. It writes straight parts only; the curved shapes get their bytes
// from vxtest::Build.
class PolycurveExportsClient : public VexaClient {
 protected:
  // A shape buffer of type 5 or 3 with these parts, imported.
  bool Import(IUnknown* geometry, LONG type, const std::vector<std::vector<WKSPoint>>& parts) {
    // Layout: type (4 bytes), box (32), part count (4), point count (4), a 4-byte start for each
    // part, then 16 bytes for each point. c_outer with c_hole takes 44 + 8 + 160 = 212 bytes.
    std::vector<BYTE> buffer;
    auto put = [&](const void* p, size_t n) {
      const BYTE* b = static_cast<const BYTE*>(p);
      buffer.insert(buffer.end(), b, b + n);
    };
    int32_t points = 0;
    // The box starts inside out, so the first point replaces all four sides. Starting from zeros
    // would pull the origin into every extent.
    WKSEnvelope box{1e300, 1e300, -1e300, -1e300};
    for (const auto& part : parts)
      for (const WKSPoint& p : part) {
        ++points;
        box = {std::min(box.XMin, p.X), std::min(box.YMin, p.Y), std::max(box.XMax, p.X), std::max(box.YMax, p.Y)};
      }
    int32_t partCount = static_cast<int32_t>(parts.size());
    put(&type, 4);
    put(&box, 32);
    put(&partCount, 4);
    put(&points, 4);
    int32_t start = 0;
    // A part's start is the number of points before it: two rings of five points write 0 and 5.
    for (const auto& part : parts) {
      put(&start, 4);
      start += static_cast<int32_t>(part.size());
    }
    // Copying a whole part at once relies on WKSPoint being two doubles, X then Y, without
    // padding.
    for (const auto& part : parts) put(part.data(), 16 * part.size());
    ComPtr<IKOVAShape> shape;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and don't
    // compile in a function that returns bool.
    EXPECT_EQ(geometry->QueryInterface(IID_IKOVAShape, shape.VoidAddress()), S_OK);
    LONG size = static_cast<LONG>(buffer.size());
    HRESULT hr = shape->ImportFromKOVAShape(&size, buffer.data());
    EXPECT_EQ(hr, S_OK);
    return hr == S_OK;
  }
};

// The shell runs clockwise and the hole counter-clockwise, and each ring repeats its first point
// at the end. Their areas are 100 and 16.
const std::vector<WKSPoint> c_outer = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
const std::vector<WKSPoint> c_hole = {{2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}};

TEST_F(PolycurveExportsClient, EmptyGeometriesGiveNoTrianglesAndNoPath) {
  ComPtr<ITriangulatedShape> triangles = New<ITriangulatedShape>(CLSID_Polygon);
  LONG size = -1, count = -1;
  ASSERT_EQ(triangles->get_TriangulatedShapeSize(&size), S_OK);
  EXPECT_EQ(size, 0);  // never negative
  BYTE* buffer = nullptr;
  // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the check below passes only if the
  // call wrote the flag.
  short allocated = 5;
  EXPECT_EQ(triangles->ExportToTriangulatedShape(&count, &buffer, &size, &allocated), S_FALSE);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(allocated, VARIANT_FALSE);
  EXPECT_EQ(buffer, nullptr);

  for (const CLSID* clsid : {&CLSID_Polygon, &CLSID_Polyline}) {
    ComPtr<IVRXShape> vrx = New<IVRXShape>(*clsid);
    vxtest::Engine engine;
    // A bogus address shows that the export itself clears the result, although it succeeds and has
    // nothing to return.
    IUnknown* out = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(vrx->ExportToVRXShape(static_cast<IVRXEngine*>(&engine), nullptr, 0, 0, &out), S_OK);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(engine.log->calls.empty());
    // The missing result pointer is refused even for an empty geometry, whose export otherwise
    // succeeds.
    EXPECT_EQ(vrx->ExportToVRXShape(static_cast<IVRXEngine*>(&engine), nullptr, 0, 0, nullptr), E_POINTER);
  }
}

TEST_F(PolycurveExportsClient, HoledPolygonTrianglesCoverItsArea) {
  ComPtr<ITriangulatedShape> triangles = New<ITriangulatedShape>(CLSID_Polygon);
  ASSERT_TRUE(Import(triangles.Get(), 5, {c_outer, c_hole}));
  LONG bound = 0;
  ASSERT_EQ(triangles->get_TriangulatedShapeSize(&bound), S_OK);
  // A triangle takes 72 bytes: three WKSPointZ of three doubles. The figure has 8 distinct
  // vertices and one hole, which triangulate into 8 + 2 * 1 - 2 = 8 triangles.
  EXPECT_EQ(bound, 72 * 8);
  BYTE* buffer = nullptr;
  LONG size = 0, count = 0;
  short allocated = 0;
  // With a null buffer and size 0 the export allocates the memory itself and says so in allocated;
  // the caller then owns it and must release it with CoTaskMemFree.
  ASSERT_EQ(triangles->ExportToTriangulatedShape(&count, &buffer, &size, &allocated), S_OK);
  ASSERT_EQ(allocated, VARIANT_TRUE);
  EXPECT_EQ(size, bound);
  EXPECT_EQ(count, 8);
  double area = 0;
  for (LONG t = 0; t < count; ++t) {
    WKSPointZ p[3];
    std::memcpy(p, buffer + 72 * t, 72);
    // fabs makes the sum independent of each triangle's winding. An overlap or a triangle across
    // the hole would raise the sum above 84, and a gap would lower it.
    area += 0.5 * std::fabs((p[1].X - p[0].X) * (p[2].Y - p[0].Y) - (p[2].X - p[0].X) * (p[1].Y - p[0].Y));
    for (const WKSPointZ& v : p) EXPECT_EQ(v.Z, 0.0);
  }
  EXPECT_NEAR(area, 100 - 16, 1e-9);
  CoTaskMemFree(buffer);
}

TEST_F(PolycurveExportsClient, PathsOfPolygonsAndPolylines) {
  struct Case {
    const CLSID* clsid;
    LONG type;
    Calls calls;
  };
  // Both cases send the same 10 points in 2 parts, starting at points 0 and 5. The expected calls
  // differ only in the number after each slash, 1 for the polygon and 0 for the polyline.
  const std::vector<Case> cases = {
      {&CLSID_Polygon, 5,
       {"CreateGeometry", "Begin", "SelectPathForm 1", "Reserve 10 2 buffer (nil) flags 0x0",
        "Linear 10 2: 0 0, 0 10, 10 10, 10 0, 0 0, 2 2, 6 2, 6 6, 2 6, 2 2 | 0/1 5/1",
        "Linear Extent 0 0 10 10 kind 2", "End"}},
      {&CLSID_Polyline, 3,
       {"CreateGeometry", "Begin", "SelectPathForm 1", "Reserve 10 2 buffer (nil) flags 0x0",
        "Linear 10 2: 0 0, 0 10, 10 10, 10 0, 0 0, 2 2, 6 2, 6 6, 2 6, 2 2 | 0/0 5/0",
        "Linear Extent 0 0 10 10 kind 2", "End"}},
  };
  for (const Case& c : cases) {
    ComPtr<IVRXShape> vrx = New<IVRXShape>(*c.clsid);
    ASSERT_TRUE(Import(vrx.Get(), c.type, {c_outer, c_hole}));
    vxtest::Engine engine;
    IUnknown* out = nullptr;
    ASSERT_EQ(vrx->ExportToVRXShape(static_cast<IVRXEngine*>(&engine), nullptr, 0, 0, &out), S_OK);
    ASSERT_NE(out, nullptr);
    // A polygon's path is marked simple exactly when the polygon is known simple.
    Calls calls;
    // The flags call is taken out of the list because its value depends on the polygon's state.
    // "none" stays if no such call was logged, which is what the polyline must show.
    std::string flags = "none";
    for (const std::string& call : engine.log->calls) {
      if (call.rfind("Linear Flags", 0) == 0) flags = call;
      else calls.push_back(call);
    }
    EXPECT_EQ(calls, c.calls);
    ComPtr<ITopologicalOperator> topology;
    ASSERT_EQ(vrx->QueryInterface(IID_ITopologicalOperator, topology.VoidAddress()), S_OK);
    VARIANT_BOOL known = VARIANT_FALSE;
    ASSERT_EQ(topology->get_IsKnownSimple(&known), S_OK);
    if (c.type == 5) EXPECT_EQ(flags, known ? "Linear Flags 0x10000" : "Linear Flags 0x0");
    else EXPECT_EQ(flags, "none");
    out->Release();
    // Outside the clip: nothing.
    vxtest::Engine apart;
    const WKSEnvelope clip{20, 20, 30, 30};
    // The figure ends at 10 and the clip starts at 20. out still holds the address released above,
    // so a null afterwards proves that the call cleared it.
    EXPECT_EQ(vrx->ExportToVRXShape(static_cast<IVRXEngine*>(&apart), const_cast<WKSEnvelope*>(&clip), 0, 0, &out),
              S_OK);
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(apart.log->calls.empty());
  }
}

TEST_F(PolycurveExportsClient, CurvedPolygonWithIDsGoesFigureByFigure) {
  // A half circle below (1, 0), then three straight edges home; IDs on some vertices.
  std::vector<unsigned char> bytes = vxtest::Build(vxtest::HalfDiscSquare(true));
  ComPtr<IKOVAShape> shape = New<IKOVAShape>(CLSID_Polygon);
  LONG size = static_cast<LONG>(bytes.size());
  ASSERT_EQ(shape->ImportFromKOVAShape(&size, bytes.data()), S_OK);
  ComPtr<IVRXShape> vrx;
  ASSERT_EQ(shape->QueryInterface(IID_IVRXShape, vrx.VoidAddress()), S_OK);
  vxtest::Engine engine;
  IUnknown* out = nullptr;
  ASSERT_EQ(vrx->ExportToVRXShape(static_cast<IVRXEngine*>(&engine), nullptr, 0, 0, &out), S_OK);
  ASSERT_NE(out, nullptr);
  Calls figures;
  // Extent and flag calls are dropped, so that the comparison covers only the order of the figure
  // calls.
  for (const std::string& call : engine.log->calls)
    if (call.find("Extent") == std::string::npos && call.find("Flags") == std::string::npos) figures.push_back(call);
  EXPECT_EQ(figures, (Calls{"CreateGeometry", "Begin", "SelectPathForm 0", "MoveTo 0 0",
                            "ArcTo 2 0 radii 1 1 center 1 0 rotation 0 ccw kind 1", "PolylineTo 2 -2, 0 -2, 0 0",
                            "CloseFigure", "CloseAllOpenFigures", "End"}));
  // Five values for five vertices, the closing one included; the first and last agree because they
  // are the same corner.
  EXPECT_EQ(vxtest::AsGeometry(out)->simple.ids, (std::vector<int>{1, 0, 0, 1, 1}));
  out->Release();

  // Its triangles come from the densified rings: the square less the half disc, the curve kept.
  ComPtr<ITriangulatedShape> triangles;
  ASSERT_EQ(shape->QueryInterface(IID_ITriangulatedShape, triangles.VoidAddress()), S_OK);
  BYTE* buffer = nullptr;
  LONG room = 0, count = -1;
  short allocated = 5;
  ASSERT_EQ(triangles->ExportToTriangulatedShape(&count, &buffer, &room, &allocated), S_OK);
  EXPECT_EQ(allocated, VARIANT_TRUE);
  // The ring's four corners alone would give 2 triangles, so more than 4 shows that the arc was
  // split into chords.
  ASSERT_GT(count, 4);
  // For a curved ring the reported size is only an upper bound, unlike the straight case, where it
  // matches the triangles exactly.
  ASSERT_LE(72 * count, room);
  double area = 0;
  for (LONG t = 0; t < count; ++t) {
    WKSPointZ p[3];
    std::memcpy(p, buffer + 72 * t, 72);
    area += 0.5 * std::fabs((p[1].X - p[0].X) * (p[2].Y - p[0].Y) - (p[2].X - p[0].X) * (p[1].Y - p[0].Y));
  }
  // The square of side 2 less a half disc of radius 1 is 4 - 1.5708 = 2.4292. The tolerance allows
  // for chords standing in for the arc.
  EXPECT_NEAR(area, 4 - std::acos(-1.0) / 2, 0.02);
  CoTaskMemFree(buffer);
  ComPtr<ISegmentCollection> segments;
  ASSERT_EQ(shape->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
  // Densifying must work on a copy: the polygon still has its arc after the export.
  VARIANT_BOOL curved = VARIANT_FALSE;
  EXPECT_EQ(segments->HasNonLinearSegments(&curved), S_OK);
  EXPECT_EQ(curved, VARIANT_TRUE);
}

// A geometry in its edit form exports what its shape form exports, and stays in its edit form.
TEST_F(PolycurveExportsClient, EditedGeometriesExportAsTheirShapeForm) {
  const std::vector<unsigned char> curvedBytes = vxtest::Build(vxtest::HalfDiscSquare(true));
  struct Case {
    const char* what;
    const CLSID* clsid;
    LONG type;  // 0: the curved polygon with IDs
  };
  const Case cases[] = {{"holed polygon", &CLSID_Polygon, 5},
                        {"two-part polyline", &CLSID_Polyline, 3},
                        {"curved polygon with IDs", &CLSID_Polygon, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IVRXShape> vrx = New<IVRXShape>(*c.clsid);
    if (c.type) {
      ASSERT_TRUE(Import(vrx.Get(), c.type, {c_outer, c_hole}));
    } else {
      ComPtr<IKOVAShape> shape;
      ASSERT_EQ(vrx->QueryInterface(IID_IKOVAShape, shape.VoidAddress()), S_OK);
      LONG size = static_cast<LONG>(curvedBytes.size());
      ASSERT_EQ(shape->ImportFromKOVAShape(&size, const_cast<unsigned char*>(curvedBytes.data())), S_OK);
    }
    const WKSEnvelope clip{-1, -1, 1, 1};
    // Each export gets its own engine, so two logs can be compared whole. The calls and IDs are
    // copied out before the engine goes away.
    auto exported = [&](const WKSEnvelope* box) {
      vxtest::Engine engine;
      IUnknown* out = nullptr;
      EXPECT_EQ(vrx->ExportToVRXShape(static_cast<IVRXEngine*>(&engine), const_cast<WKSEnvelope*>(box), 0, 0, &out),
                S_OK);
      std::vector<int> ids;
      if (out) {
        ids = vxtest::AsGeometry(out)->simple.ids;
        out->Release();
      }
      return std::make_pair(engine.log->calls, ids);
    };
    // Both references are recorded before a segment is requested, while the geometry is still in
    // its shape form.
    const auto whole = exported(nullptr), clipped = exported(&clip);
    // Without this, two empty logs would compare equal and the test would prove nothing.
    ASSERT_FALSE(whole.first.empty());
    ComPtr<ISegmentCollection> segments;
    ASSERT_EQ(vrx->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
    ComPtr<ISegment> first;
    // Asking for a segment is what moves the geometry into its edit form.
    ASSERT_EQ(segments->get_Segment(0, first.Address()), S_OK);
    VARIANT_BOOL slow = VARIANT_FALSE;
    ASSERT_EQ(vrx->DbgIsSlowMode(&slow), S_OK);  // the edit form now
    EXPECT_EQ(exported(nullptr), whole);
    EXPECT_EQ(exported(&clip), clipped);
    // Asked again after both exports, since an export could have turned the geometry back into its
    // shape form. The answer is read from the HRESULT; slow is not compared.
    EXPECT_EQ(vrx->DbgIsSlowMode(&slow), S_OK);
  }
}

}  // namespace
