// The ring order a polygon's well-known binary is written in, through COM only: the polygon
// puts its own rings in canonical order first, in shape mode and in edit mode alike, and the
// bytes follow its parts. GEOS, reading the bytes, finds the polygon's rings in the same order.
#include <geos_c.h>

#include <string>
#include <vector>

#include "PolygonRings.h"
#include "support/GeosBuild.h"
#include "support/ShapeWkbReads.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"

namespace {

using vxtest::client::Hole;
using vxtest::client::Shell;
using vxtest::client::Square;
using Bytes = std::vector<BYTE>;
using Vertices = std::vector<std::vector<double>>;

class PolyWkbRingOrder : public vxtest::client::RingsClient {
 protected:
  static void ToEditMode(IUnknown* polygon) {
    ComPtr<IPolycurve> edit;
    ASSERT_EQ(polygon->QueryInterface(IID_IPolycurve, edit.VoidAddress()), S_OK);
  }

  static Bytes Export(IUnknown* polygon) { return vxtest::WkbOf(As<IWkb>(polygon).Get()); }

  // The polygon's rings as x y runs, in part order.
  static Vertices PartsOf(IUnknown* polygon) {
    Vertices out;
    for (const ComPtr<IRing>& ring : RingsOf(polygon)) {
      ComPtr<IPointCollection> points = As<IPointCollection>(ring.Get());
      LONG n = 0;
      points->get_PointCount(&n);
      std::vector<WKSPoint> xy(static_cast<size_t>(n));
      if (n > 0) points->QueryWKSPoints(0, n, xy.data());
      std::vector<double> run;
      for (const WKSPoint& p : xy) run.insert(run.end(), {p.X, p.Y});
      out.push_back(run);
    }
    return out;
  }

  // What GEOS reads: each polygon's shell, then its holes, as x y runs.
  Vertices GeosRings(const Bytes& bytes, bool* valid) {
    GEOSWKBReader* reader = GEOSWKBReader_create_r(m_geos);
    GEOSGeometry* g = GEOSWKBReader_read_r(m_geos, reader, bytes.data(), bytes.size());
    GEOSWKBReader_destroy_r(m_geos, reader);
    Vertices out;
    *valid = false;
    if (!g) return out;
    *valid = GEOSisValid_r(m_geos, g) == 1;
    auto run = [&](const GEOSGeometry* ring) {
      const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(m_geos, ring);
      unsigned int n = 0;
      GEOSCoordSeq_getSize_r(m_geos, seq, &n);
      std::vector<double> xy;
      for (unsigned int i = 0; i < n; ++i) {
        double x = 0, y = 0;
        GEOSCoordSeq_getXY_r(m_geos, seq, i, &x, &y);
        xy.insert(xy.end(), {x, y});
      }
      out.push_back(xy);
    };
    const int polygons = GEOSGeomTypeId_r(m_geos, g) == GEOS_MULTIPOLYGON ? GEOSGetNumGeometries_r(m_geos, g) : 1;
    for (int k = 0; k < polygons; ++k) {
      const GEOSGeometry* p = polygons > 1 || GEOSGeomTypeId_r(m_geos, g) == GEOS_MULTIPOLYGON
                                  ? GEOSGetGeometryN_r(m_geos, g, k)
                                  : g;
      run(GEOSGetExteriorRing_r(m_geos, p));
      for (int h = 0; h < GEOSGetNumInteriorRings_r(m_geos, p); ++h) run(GEOSGetInteriorRingN_r(m_geos, p, h));
    }
    GEOSGeom_destroy_r(m_geos, g);
    return out;
  }

  vxtest::Context m_geos;
};

// One exterior ring is swapped into the first slot (no other ring moves); holes stored after
// the wrong one of several exterior rings join their own. The same order in both modes, the
// bytes of both modes alike, and a second export writes them again.
TEST_F(PolyWkbRingOrder, ExportPutsThePolygonsOwnRingsInCanonicalOrder) {
  struct Case {
    const char* name;
    std::vector<Square> stored;
    std::vector<int> canonical;  // stored index of each ring after the export
    int polygons;
  } cases[] = {
      {"one exterior last", {Hole(1, 1, 2), Hole(5, 5, 3), Shell(0, 0, 10)}, {2, 1, 0}, 1},
      {"one exterior between holes", {Hole(1, 1, 2), Shell(0, 0, 10), Hole(5, 5, 3)}, {1, 0, 2}, 1},
      {"two exteriors, holes after the wrong one",
       {Hole(21, 1, 1), Shell(0, 0, 10), Hole(1, 1, 2), Shell(20, 0, 5)},
       {1, 2, 3, 0},
       2},
      {"canonical already", {Shell(0, 0, 10), Hole(1, 1, 2), Shell(20, 0, 5)}, {0, 1, 2}, 2},
  };
  for (const Case& c : cases) {
    Vertices expected;
    for (int k : c.canonical) expected.push_back(vxtest::client::Coords(c.stored[static_cast<size_t>(k)]));
    Bytes first;
    for (bool edit : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (edit ? " edit" : " shape"));
      ComPtr<IPolygon4> polygon = Squares(c.stored);
      if (edit) ToEditMode(polygon.Get());
      const Bytes bytes = Export(polygon.Get());
      EXPECT_EQ(PartsOf(polygon.Get()), expected);
      bool valid = false;
      EXPECT_EQ(GeosRings(bytes, &valid), expected);
      EXPECT_TRUE(valid);
      EXPECT_EQ(bytes[1], c.polygons > 1 ? 6 : 3);
      EXPECT_EQ(Export(polygon.Get()), bytes);
      if (!edit) first = bytes;
      else EXPECT_EQ(bytes, first);
    }
  }
}

// A polygon over the caller's buffer takes its own copy to reorder: the caller's bytes stay.
TEST_F(PolyWkbRingOrder, AnAttachedBufferIsNotWrittenByTheOrdering) {
  const std::vector<Square> stored = {Hole(1, 1, 2), Shell(0, 0, 10)};
  std::vector<std::vector<double>> parts;
  for (const Square& s : stored) parts.push_back(vxtest::client::Coords(s));
  Bytes buffer = vxtest::Build(vxtest::client::FormOf(parts));
  const Bytes given = buffer;
  ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polygon);
  LONG size = static_cast<LONG>(buffer.size());
  ASSERT_EQ(shape->ImportFromKOVAShapeEx(kovaShapeImportAttach, &size, buffer.data()), S_OK);
  Export(shape.Get());
  EXPECT_EQ(buffer, given);
  EXPECT_EQ(PartsOf(shape.Get()), (Vertices{parts[1], parts[0]}));
}

// The ring swapped into the first slot takes its Zs, Ms and IDs with it.
TEST_F(PolyWkbRingOrder, AttributesMoveWithTheirRings) {
  vxtest::Form f = vxtest::client::FormOf({vxtest::client::Coords(Hole(1, 1, 2)), vxtest::client::Coords(Hole(5, 5, 3)),
                                     vxtest::client::Coords(Shell(0, 0, 10))});
  f.type = 51 | vxtest::kZ | vxtest::kM | vxtest::kIDs;
  f.z = f.m = f.ids = true;
  // Each vertex's values say where it stands: Z and M from its coordinates, the ID its index.
  for (size_t i = 0; i < f.xy.size(); i += 2) {
    f.zs.push_back(100 * f.xy[i] + f.xy[i + 1]);
    f.ms.push_back(-f.zs.back());
    f.idValues.push_back(static_cast<int32_t>(1000 * f.xy[i] + f.xy[i + 1]));
  }
  f.zRange[0] = 0, f.zRange[1] = 1010;
  f.mRange[0] = -1010, f.mRange[1] = 0;
  Bytes buffer = vxtest::Build(f);
  ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polygon);
  LONG size = static_cast<LONG>(buffer.size());
  ASSERT_EQ(shape->ImportFromKOVAShapeEx(0, &size, buffer.data()), S_OK);
  Export(shape.Get());
  ASSERT_EQ(PartsOf(shape.Get()), (Vertices{vxtest::client::Coords(Shell(0, 0, 10)), vxtest::client::Coords(Hole(5, 5, 3)),
                                            vxtest::client::Coords(Hole(1, 1, 2))}));
  ComPtr<IPointCollection> points = As<IPointCollection>(shape.Get());
  LONG n = 0;
  points->get_PointCount(&n);
  ASSERT_EQ(n, 15);
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IPoint> p;
    ASSERT_EQ(points->get_Point(i, p.Address()), S_OK);
    const auto [x, y, z, m, id] = vxtest::ValuesOf(p.Get());
    EXPECT_EQ(z, 100 * x + y) << i;
    EXPECT_EQ(m, -z) << i;
    EXPECT_EQ(id, static_cast<LONG>(1000 * x + y)) << i;
  }
}

// A polygon with a curve is written from a densified copy; its own rings still take the order
// the bytes are written in.
TEST_F(PolyWkbRingOrder, ACurvedPolygonIsOrderedItselfNotOnlyItsCopy) {
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit" : "shape");
    // The hole first, then the exterior ring whose right side is a half circle bulging out.
    vxtest::Form f = vxtest::client::FormOf({vxtest::client::Coords(Hole(1, 1, 2)), {0, 0, 0, 10, 10, 10, 10, 0, 0, 0}});
    f.type = 51 | vxtest::kCurves;
    f.box[2] = 15;
    f.curves = true;
    vxtest::AddArc(f, 7, 10, 5);
    Bytes buffer = vxtest::Build(f);
    ComPtr<IKOVAShape2> shape = New<IKOVAShape2>(CLSID_Polygon);
    LONG size = static_cast<LONG>(buffer.size());
    ASSERT_EQ(shape->ImportFromKOVAShapeEx(0, &size, buffer.data()), S_OK);
    if (edit) ToEditMode(shape.Get());
    const Bytes bytes = Export(shape.Get());
    const Vertices parts = PartsOf(shape.Get());
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], (std::vector<double>{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}));
    EXPECT_EQ(parts[1], vxtest::client::Coords(Hole(1, 1, 2)));
    bool valid = false;
    const Vertices read = GeosRings(bytes, &valid);
    EXPECT_TRUE(valid);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_GT(read[0].size(), parts[0].size());  // the arc densified
    EXPECT_EQ(read[1], parts[1]);
  }
}

// What the size query answers is what the export then writes, before and after the order.
TEST_F(PolyWkbRingOrder, SizeQueryAgreesWithTheExportWhateverTheOrder) {
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit" : "shape");
    ComPtr<IPolygon4> polygon = Squares({Hole(21, 1, 1), Hole(1, 1, 2), Shell(0, 0, 10), Shell(20, 0, 5)});
    if (edit) ToEditMode(polygon.Get());
    LONG size = 0;
    ASSERT_EQ(As<IWkb>(polygon.Get())->get_WkbSize(&size), S_OK);
    EXPECT_EQ(size, 9 + 2 * 9 + 4 * 4 + 20 * 16);
    EXPECT_EQ(Export(polygon.Get()).size(), static_cast<size_t>(size));
  }
}

// Rings of which none is exterior have no polygon to be written in: refused in both modes, the
// rings as they were.
TEST_F(PolyWkbRingOrder, HolesWithoutAnExteriorRingAreRefusedAndKeepTheirOrder) {
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit" : "shape");
    ComPtr<IPolygon4> polygon = Squares({Hole(5, 5, 3), Hole(1, 1, 2)});
    if (edit) ToEditMode(polygon.Get());
    ComPtr<IWkb> w = As<IWkb>(polygon.Get());
    Bytes buffer(400);
    LONG size = 400;
    EXPECT_TRUE(Fails(w->ExportToWkb(&size, buffer.data()), vxtest::client::kNotKnownSimple, IID_IPolygon,
                      vxtest::client::kNotSimpleText));
    EXPECT_EQ(PartsOf(polygon.Get()), (Vertices{vxtest::client::Coords(Hole(5, 5, 3)), vxtest::client::Coords(Hole(1, 1, 2))}));
  }
}

}  // namespace
