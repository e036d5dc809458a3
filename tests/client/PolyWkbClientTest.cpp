// Well-known binary of polylines and polygons through the class factory and COM only, beside
// GEOS: GEOS reads our forms and writes the same bytes back, GEOS's normalized forms come
// back byte for byte, either byte order reads alike, refused forms change nothing, empty
// geometries write GEOS's empty forms, and curves are written densified.
#include <geos_c.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/GeosBuild.h"
#include "support/PolyShapeBytes.h"
#include "support/ShapeWkbReads.h"
#include "vexa/geometry.h"
#include "vexa/polycurve.h"

namespace {

using Bytes = std::vector<BYTE>;

// A shape buffer form of parts given as x y runs (rings closed by the caller).
vxtest::Form Parts(bool polygon, const std::vector<std::vector<double>>& parts) {
  vxtest::Form f;
  f.type = polygon ? 5 : 3;
  f.box[0] = f.box[1] = 1e300;
  f.box[2] = f.box[3] = -1e300;
  for (const auto& p : parts) {
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    for (size_t i = 0; i < p.size(); i += 2) {
      f.box[0] = std::min(f.box[0], p[i]);
      f.box[1] = std::min(f.box[1], p[i + 1]);
      f.box[2] = std::max(f.box[2], p[i]);
      f.box[3] = std::max(f.box[3], p[i + 1]);
    }
    f.xy.insert(f.xy.end(), p.begin(), p.end());
  }
  return f;
}

// Clockwise (exterior) and counter-clockwise (hole) squares.
std::vector<double> Clockwise(double x, double y, double s) { return {x, y, x, y + s, x + s, y + s, x + s, y, x, y}; }
std::vector<double> Counter(double x, double y, double s) { return {x, y, x + s, y, x + s, y + s, x, y + s, x, y}; }

struct Shape {
  const char* name;
  bool polygon;
  std::vector<std::vector<double>> parts;
};

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {"polyline", false, {{0, 0, 3, 4, 7, 1.5}}},
      {"two-part polyline", false, {{0, 0, 3, 4}, {10, 10, 11, 12, 13, 10}}},
      {"square", true, {Clockwise(0, 0, 10)}},
      {"square with two holes", true, {Clockwise(0, 0, 10), Counter(1, 1, 2), Counter(5, 5, 3)}},
      {"two squares", true, {Clockwise(0, 0, 10), Clockwise(20, 0, 5)}},
      {"squares with holes", true, {Clockwise(0, 0, 10), Counter(1, 1, 2), Clockwise(20, 0, 5), Counter(21, 1, 1)}},
      // The holes stored after the wrong exterior ring: written with their own.
      {"holes out of place", true, {Clockwise(0, 0, 10), Clockwise(20, 0, 5), Counter(1, 1, 2), Counter(21, 1, 1)}},
      // An island in a hole, with a hole of its own stored before it: that hole lies inside
      // the outer shell too, but belongs to the island (GEOS finds nested holes invalid).
      {"island with a hole stored late", true,
       {Clockwise(0, 0, 100), Counter(10, 10, 80), Counter(30, 30, 40), Clockwise(20, 20, 60)}},
  };
  return shapes;
}

class PolyWkbClient : public VexaClient {
 protected:

  ComPtr<IWkb> Make(bool polygon) { return New<IWkb>(polygon ? CLSID_Polygon : CLSID_Polyline); }

  // A geometry from a shape buffer, left in shape mode or switched to the edit form.
  ComPtr<IWkb> FromShape(bool polygon, const vxtest::Form& form, bool edit) {
    ComPtr<IWkb> w = Make(polygon);
    vxtest::ReadShape(w.Get(), form, edit);
    return w;
  }

  static Bytes Write(IWkb* w) { return vxtest::WkbOf(w); }

  // The shape buffer the geometry writes with these export flags.
  static Bytes ShapeOf(IWkb* w, LONG flags) {
    ComPtr<IKOVAShape2> s;
    EXPECT_EQ(w->QueryInterface(IID_IKOVAShape2, s.VoidAddress()), S_OK);
    LONG size = 0;
    EXPECT_EQ(s->get_KOVAShapeSizeEx2(flags, &size), S_OK);
    Bytes out(static_cast<size_t>(size));
    EXPECT_EQ(s->ExportToKOVAShapeEx2(flags, &size, out.data()), S_OK);
    out.resize(static_cast<size_t>(size));
    return out;
  }

  static HRESULT Read(IWkb* w, Bytes& b, LONG* read = nullptr) {
    LONG size = static_cast<LONG>(b.size());
    HRESULT hr = w->ImportFromWkb(&size, b.data());
    if (read) *read = size;
    return hr;
  }

  // GEOS's little-endian (or big-endian) 2D WKB of a GEOS geometry.
  Bytes GeosWrite(GEOSGeometry* g, bool bigEndian = false) {
    GEOSWKBWriter* writer = GEOSWKBWriter_create_r(m_geos);
    GEOSWKBWriter_setByteOrder_r(m_geos, writer, bigEndian ? GEOS_WKB_XDR : GEOS_WKB_NDR);
    GEOSWKBWriter_setOutputDimension_r(m_geos, writer, 2);
    size_t n = 0;
    unsigned char* wkb = GEOSWKBWriter_write_r(m_geos, writer, g, &n);
    Bytes out(wkb, wkb + n);
    GEOSFree_r(m_geos, wkb);
    GEOSWKBWriter_destroy_r(m_geos, writer);
    return out;
  }

  GEOSGeometry* GeosRead(const Bytes& b) {
    GEOSWKBReader* reader = GEOSWKBReader_create_r(m_geos);
    GEOSGeometry* g = GEOSWKBReader_read_r(m_geos, reader, b.data(), b.size());
    GEOSWKBReader_destroy_r(m_geos, reader);
    return g;
  }

  GEOSGeometry* GeosWkt(const char* wkt) {
    GEOSGeometry* g = vxtest::ReadWkt(m_geos, wkt);
    return g;
  }

  vxtest::Context m_geos;
};

TEST_F(PolyWkbClient, GeosReadsOurFormsAndWritesTheSameBytes) {
  for (const Shape& shape : Shapes()) {
    for (bool edit : {false, true}) {
      SCOPED_TRACE(std::string(shape.name) + (edit ? " edit" : " shape"));
      ComPtr<IWkb> w = FromShape(shape.polygon, Parts(shape.polygon, shape.parts), edit);
      const Bytes ours = Write(w.Get());
      GEOSGeometry* g = GeosRead(ours);
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(GeosWrite(g), ours);
      if (shape.polygon) {
        EXPECT_EQ(GEOSisValid_r(m_geos, g), 1);
      }
      GEOSGeom_destroy_r(m_geos, g);
    }
  }
}

// The multi form only for several parts or exterior rings, and each hole in its own polygon.
TEST_F(PolyWkbClient, PolygonsGroupHolesWithTheirExteriorRing) {
  struct Case {
    const char* shape;
    const char* wkt;
  } cases[] = {
      {"square with two holes", "POLYGON((0 0,0 10,10 10,10 0,0 0),(1 1,3 1,3 3,1 3,1 1),(5 5,8 5,8 8,5 8,5 5))"},
      {"holes out of place",
       "MULTIPOLYGON(((0 0,0 10,10 10,10 0,0 0),(1 1,3 1,3 3,1 3,1 1)),((20 0,20 5,25 5,25 0,20 0),(21 1,22 1,22 2,21 "
       "2,21 1)))"},
      {"polyline", "LINESTRING(0 0,3 4,7 1.5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    for (const Shape& shape : Shapes()) {
      if (std::string(shape.name) != c.shape) continue;
      ComPtr<IWkb> w = FromShape(shape.polygon, Parts(shape.polygon, shape.parts), false);
      GEOSGeometry* g = GeosWkt(c.wkt);
      EXPECT_EQ(Write(w.Get()), GeosWrite(g));
      GEOSGeom_destroy_r(m_geos, g);
    }
  }
}

// Normalized GEOS geometry has clockwise shells, as ours are: it comes back byte for byte, in
// either mode, and from big-endian bytes too, which stay as they were given.
TEST_F(PolyWkbClient, GeosNormalizedFormsComeBackByteForByteInEitherOrder) {
  const char* wkts[] = {
      "LINESTRING(0 0,3 4,7 1.5)",
      "MULTILINESTRING((0 0,3 4),(10 10,11 12,13 10))",
      "POLYGON((0 0,10 0,10 10,0 10,0 0),(1 1,1 3,3 3,3 1,1 1))",
      "MULTIPOLYGON(((0 0,10 0,10 10,0 10,0 0),(1 1,1 3,3 3,3 1,1 1),(5 5,5 8,8 8,8 5,5 5)),"
      "((20 0,25 0,25 5,20 5,20 0)),((30 0,40 0,40 10,30 10,30 0),(31 1,31 2,32 2,32 1,31 1)))",
  };
  for (const char* wkt : wkts) {
    SCOPED_TRACE(wkt);
    GEOSGeometry* g = GeosWkt(wkt);
    ASSERT_EQ(GEOSNormalize_r(m_geos, g), 0);
    const bool polygon = std::string(wkt).find("POLYGON") != std::string::npos;
    const Bytes little = GeosWrite(g);
    const Bytes big = GeosWrite(g, true);
    GEOSGeom_destroy_r(m_geos, g);
    for (const Bytes* given : {&little, &big}) {
      for (bool edit : {false, true}) {
        ComPtr<IWkb> w = Make(polygon);
        if (edit) {
          ComPtr<IPolycurve> switched;
          ASSERT_EQ(w->QueryInterface(IID_IPolycurve, switched.VoidAddress()), S_OK);
        }
        Bytes in = *given;
        LONG read = 0;
        ASSERT_EQ(Read(w.Get(), in, &read), S_OK);
        EXPECT_EQ(read, static_cast<LONG>(in.size()));
        EXPECT_EQ(in, *given);
        EXPECT_EQ(Write(w.Get()), little);
        // Read forms are taken as simple.
        ComPtr<IGeometry> geometry;
        ASSERT_EQ(w->QueryInterface(IID_IGeometry, geometry.VoidAddress()), S_OK);
      }
    }
  }
}

// Each member of a multi form carries its own byte order.
TEST_F(PolyWkbClient, NestedByteOrdersAreEachHonoured) {
  GEOSGeometry* a = GeosWkt("POLYGON((0 0,0 10,10 10,10 0,0 0),(1 1,3 1,3 3,1 3,1 1))");
  GEOSGeometry* b = GeosWkt("POLYGON((20 0,20 5,25 5,25 0,20 0))");
  GEOSGeometry* parts[] = {GEOSGeom_clone_r(m_geos, a), GEOSGeom_clone_r(m_geos, b)};
  GEOSGeometry* both = GEOSGeom_createCollection_r(m_geos, GEOS_MULTIPOLYGON, parts, 2);
  const Bytes expected = GeosWrite(both);
  Bytes mixed = {0, 0, 0, 0, 6, 0, 0, 0, 2};
  const Bytes first = GeosWrite(a, false), second = GeosWrite(b, true);
  mixed.insert(mixed.end(), first.begin(), first.end());
  mixed.insert(mixed.end(), second.begin(), second.end());
  ComPtr<IWkb> w = Make(true);
  ASSERT_EQ(Read(w.Get(), mixed), S_OK);
  EXPECT_EQ(Write(w.Get()), expected);
  for (GEOSGeometry* g : {a, b, both}) GEOSGeom_destroy_r(m_geos, g);
}

TEST_F(PolyWkbClient, EmptyGeometriesWriteGeosEmptyForms) {
  for (bool polygon : {false, true}) {
    SCOPED_TRACE(polygon ? "polygon" : "polyline");
    GEOSGeometry* g = GeosWkt(polygon ? "POLYGON EMPTY" : "LINESTRING EMPTY");
    const Bytes empty = GeosWrite(g);
    GEOSGeom_destroy_r(m_geos, g);
    ASSERT_EQ(empty.size(), 9u);
    for (bool edit : {false, true}) {
      ComPtr<IWkb> w = Make(polygon);
      if (edit) {
        ComPtr<IPolycurve> switched;
        ASSERT_EQ(w->QueryInterface(IID_IPolycurve, switched.VoidAddress()), S_OK);
      }
      EXPECT_EQ(Write(w.Get()), empty);
      // An empty form read over content empties the geometry.
      Bytes content = Write(FromShape(polygon, Parts(polygon, {Clockwise(0, 0, 1)}), edit).Get());
      ASSERT_EQ(Read(w.Get(), content), S_OK);
      Bytes in = empty;
      ASSERT_EQ(Read(w.Get(), in), S_OK);
      ComPtr<IGeometry> geometry;
      ASSERT_EQ(w->QueryInterface(IID_IGeometry, geometry.VoidAddress()), S_OK);
      VARIANT_BOOL isEmpty = VARIANT_FALSE;
      geometry->get_IsEmpty(&isEmpty);
      EXPECT_EQ(isEmpty, VARIANT_TRUE);
      EXPECT_EQ(Write(w.Get()), empty);
    }
  }
}

Bytes U32(uint32_t v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes XYs(std::initializer_list<double> values) {
  Bytes out;
  for (double v : values) {
    BYTE b[8];
    std::memcpy(b, &v, 8);
    out.insert(out.end(), b, b + 8);
  }
  return out;
}

TEST_F(PolyWkbClient, RefusedFormsLeaveGeometryAndBytesAsTheyWere) {
  const Bytes ring = Cat({U32(5), XYs({0, 0, 0, 1, 1, 1, 1, 0, 0, 0})});
  const Bytes line = Cat({U32(2), XYs({0, 0, 1, 1})});
  struct Case {
    const char* name;
    bool polygon;
    Bytes bytes;
  } cases[] = {
      {"no bytes", true, {}},
      {"header cut short", true, {1, 3, 0}},
      {"ring count past the end", true, Cat({{1}, U32(3), U32(2), ring})},
      {"point count past the end", false, Cat({{1}, U32(2), U32(3), XYs({0, 0, 1, 1})})},
      // 16 x 2^28 wraps to 0 in 32 bits.
      {"point count that wraps", false, Cat({{1}, U32(2), U32(0x10000000)})},
      {"huge polygon count", true, Cat({{1}, U32(6), U32(0xFFFFFFFF), {1}, U32(3), U32(1), ring})},
      {"byte order 2", true, Cat({{2}, U32(3), U32(1), ring})},
      {"nested byte order 7", false, Cat({{1}, U32(5), U32(1), {7}, U32(2), line})},
      {"line string to a polygon", true, Cat({{1}, U32(2), line})},
      {"polygon to a polyline", false, Cat({{1}, U32(3), U32(1), ring})},
      {"point", false, Cat({{1}, U32(1), XYs({0, 0})})},
      // Five vertices of 16 bytes are there; five of 24 are not.
      {"Z ring shorter than its count", true, Cat({{1}, U32(1003), U32(1), ring})},
      {"M line string shorter than its count", false, Cat({{1}, U32(2002), line})},
      {"ZM line string one value short", false, Cat({{1}, U32(3002), U32(2), XYs({0, 0, 1, 2, 1, 1, 3})})},
      {"ISO code with the Z flag", true, Cat({{1}, U32(0x80000000 | 1003), U32(1), ring})},
      {"a high bit no writer sets", false, Cat({{1}, U32(0x10000002), line})},
      // The geometry has no spatial reference; 4326 is not its own.
      {"an SRID not its own", true, Cat({{1}, U32(0x20000003), U32(4326), U32(1), ring})},
      {"an SRID on a member", false, Cat({{1}, U32(5), U32(1), {1}, U32(0x20000002), U32(0), line})},
      {"plain member in a Z multilinestring", false, Cat({{1}, U32(1005), U32(1), {1}, U32(2), line, XYs({0, 0})})},
      {"Z member in a plain multipolygon", true,
       Cat({{1}, U32(6), U32(1), {1}, U32(1003), U32(1), U32(4), XYs({0, 0, 9, 0, 1, 9, 1, 1, 9, 0, 0, 9})})},
      {"M member in a Z multilinestring", false,
       Cat({{1}, U32(0x80000005), U32(1), {1}, U32(0x40000002), U32(2), XYs({0, 0, 1, 1, 1, 2})})},
      {"Z vertex whose Y is not a number", false, Cat({{1}, U32(1002), U32(2), XYs({0, 0, 1, 1, NAN, 2})})},
      {"line string in a multipolygon", true, Cat({{1}, U32(6), U32(1), {1}, U32(2), line})},
      {"polygon in a multilinestring", false, Cat({{1}, U32(5), U32(1), {1}, U32(3), U32(1), ring})},
      {"open ring", true, Cat({{1}, U32(3), U32(1), U32(4), XYs({0, 0, 0, 1, 1, 1, 1, 0})})},
      {"ring of three vertices", true, Cat({{1}, U32(3), U32(1), U32(3), XYs({0, 0, 0, 1, 0, 0})})},
      {"line string of one vertex", false, Cat({{1}, U32(2), U32(1), XYs({0, 0})})},
      // A vertex that is not a finite number would not read back as written.
      {"vertex not a number", false, Cat({{1}, U32(2), U32(3), XYs({0, 0, NAN, 1, 2, 2})})},
      {"infinite vertex", true,
       Cat({{1}, U32(3), U32(1), U32(4), XYs({0, 0, 0, INFINITY, 1, 1, 0, 0})})},
      {"second member cut short", false, Cat({{1}, U32(5), U32(2), {1}, U32(2), line, {1}, U32(2)})},
  };
  for (const Case& c : cases) {
    for (bool edit : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (edit ? " edit" : " shape"));
      const Shape& held = Shapes()[c.polygon ? 5 : 1];
      ComPtr<IWkb> w = FromShape(c.polygon, Parts(c.polygon, held.parts), edit);
      const Bytes before = Write(w.Get());
      // A byte past the form given keeps the buffer a real one when the form is empty.
      Bytes in = c.bytes;
      in.push_back(0xEE);
      SetErrorInfo(0, nullptr);
      LONG size = static_cast<LONG>(c.bytes.size());
      EXPECT_EQ(w->ImportFromWkb(&size, in.data()), E_INVALIDARG);
      EXPECT_FALSE(TakeErrorText().empty());
      in.pop_back();
      EXPECT_EQ(in, c.bytes);
      EXPECT_EQ(Write(w.Get()), before);
    }
  }
}

// WKB carries no Z: a Z-aware geometry stays aware, its read vertices without values.
TEST_F(PolyWkbClient, ReadingKeepsTheAttributeAwareness) {
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit" : "shape");
    ComPtr<IWkb> w = FromShape(true, Parts(true, Shapes()[2].parts), edit);
    ComPtr<IZAware> z;
    ASSERT_EQ(w->QueryInterface(IID_IZAware, z.VoidAddress()), S_OK);
    ASSERT_EQ(z->put_ZAware(VARIANT_TRUE), S_OK);
    Bytes form = Write(FromShape(true, Parts(true, Shapes()[3].parts), false).Get());
    const Bytes given = form;
    ASSERT_EQ(Read(w.Get(), form), S_OK);
    VARIANT_BOOL aware = VARIANT_FALSE, simple = VARIANT_TRUE;
    EXPECT_EQ(z->get_ZAware(&aware), S_OK);
    EXPECT_EQ(aware, VARIANT_TRUE);
    z->get_ZSimple(&simple);
    EXPECT_EQ(simple, VARIANT_FALSE);
    EXPECT_EQ(Write(w.Get()), given);
  }
}

// A Z or M form reads as the shape buffer of the same vertices and values does: the values,
// no-data values empty, the range over the values there, the awareness of what the form
// carries and nothing else (an ID-aware polygon is no longer one); it writes the 2D form.
TEST_F(PolyWkbClient, ZAndMFormsReadAsTheirShapeBufferWould) {
  const double lowest = -1.7976931348623157e308;
  const std::vector<double> xy = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0, 1, 1, 3, 1, 3, 3, 1, 3, 1, 1};
  const std::vector<double> zs = {1, 2, 3, lowest, 1, 5, 5, 5, 5, 5};
  const std::vector<double> ms = {NAN, 7, 8, 9, NAN, 0, 1, 2, 3, 0};
  struct Case {
    const char* name;
    uint32_t word;
    bool z, m;
    uint32_t shapeType;
  } cases[] = {
      {"ISO Z", 1003, true, false, 19},
      {"ISO M", 2003, false, true, 25},
      {"ISO ZM", 3003, true, true, 15},
      {"extended Z, the old 2.5D code", 0x80000003, true, false, 19},
      {"extended M", 0x40000003, false, true, 25},
      {"extended ZM", 0xC0000003, true, true, 15},
  };
  for (const Case& c : cases) {
    Bytes wkb = Cat({{1}, U32(c.word), U32(2)});
    for (int ring = 0; ring < 2; ++ring) {
      wkb = Cat({wkb, U32(5)});
      for (int i = 5 * ring; i < 5 * ring + 5; ++i) {
        wkb = Cat({wkb, XYs({xy[2 * i], xy[2 * i + 1]})});
        if (c.z) wkb = Cat({wkb, XYs({zs[i]})});
        if (c.m) wkb = Cat({wkb, XYs({ms[i]})});
      }
    }
    vxtest::Form form = Parts(true, {std::vector<double>(xy.begin(), xy.begin() + 10),
                                        std::vector<double>(xy.begin() + 10, xy.end())});
    form.type = c.shapeType;
    form.z = c.z;
    form.m = c.m;
    form.zRange[0] = 1;
    form.zRange[1] = 5;
    form.mRange[0] = 0;
    form.mRange[1] = 9;
    form.zs = zs;
    form.ms = ms;
    for (bool edit : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (edit ? " edit" : " shape"));
      ComPtr<IWkb> w = Make(true);
      ComPtr<IAttributeAwareness> aware;
      ASSERT_EQ(w->QueryInterface(IID_IAttributeAwareness, aware.VoidAddress()), S_OK);
      ASSERT_EQ(aware->put_AttributeAwareness(kovaAttrPointID), S_OK);
      if (edit) {
        ComPtr<IPolycurve> switched;
        ASSERT_EQ(w->QueryInterface(IID_IPolycurve, switched.VoidAddress()), S_OK);
      }
      Bytes in = wkb;
      LONG read = 0;
      ASSERT_EQ(Read(w.Get(), in, &read), S_OK);
      EXPECT_EQ(read, static_cast<LONG>(wkb.size()));
      LONG awareness = 0;
      aware->get_AttributeAwareness(&awareness);
      EXPECT_EQ(awareness, (c.z ? kovaAttrZ : 0) | (c.m ? kovaAttrM : 0));
      ComPtr<IWkb> reference = FromShape(true, form, edit);
      for (LONG flags : {0, 8}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(ShapeOf(w.Get(), flags), ShapeOf(reference.Get(), flags));
      }
      EXPECT_EQ(Write(w.Get()), Write(reference.Get()));
    }
  }
}

// Rings keep the orientation they were written with. A shell written counter-clockwise, as
// most writers do, is a hole here and a clockwise hole an exterior ring: the area is negative,
// and a lone such shell has no exterior ring to write. Turning every ring (ReverseOrientation)
// gives the library's order, which writes GEOS's normalized form.
TEST_F(PolyWkbClient, CounterClockwiseShellsReadAsHolesUntilTurned) {
  struct Case {
    const char* wkt;
    double area;
  } cases[] = {
      {"POLYGON((0 0,10 0,10 10,0 10,0 0),(1 1,1 3,3 3,3 1,1 1))", 96},
      {"POLYGON((0 0,10 0,10 10,0 10,0 0))", 100},
  };
  for (const Case& c : cases) {
    GEOSGeometry* g = GeosWkt(c.wkt);
    const Bytes given = GeosWrite(g);
    ASSERT_EQ(GEOSNormalize_r(m_geos, g), 0);
    const Bytes normalized = GeosWrite(g);
    GEOSGeom_destroy_r(m_geos, g);
    for (bool edit : {false, true}) {
      SCOPED_TRACE(std::string(c.wkt) + (edit ? " edit" : " shape"));
      ComPtr<IWkb> w = Make(true);
      if (edit) {
        ComPtr<IPolycurve> switched;
        ASSERT_EQ(w->QueryInterface(IID_IPolycurve, switched.VoidAddress()), S_OK);
      }
      Bytes in = given;
      ASSERT_EQ(Read(w.Get(), in), S_OK);
      ComPtr<IArea> area;
      ASSERT_EQ(w->QueryInterface(IID_IArea, area.VoidAddress()), S_OK);
      double a = 0;
      ASSERT_EQ(area->get_Area(&a), S_OK);
      EXPECT_EQ(a, -c.area);
      LONG size = 0;
      if (c.area == 100) {
        EXPECT_EQ(w->get_WkbSize(&size), VX_E_NOT_KNOWN_SIMPLE);
      }
      ComPtr<ICurve> curve;
      ASSERT_EQ(w->QueryInterface(IID_ICurve, curve.VoidAddress()), S_OK);
      ASSERT_EQ(curve->ReverseOrientation(), S_OK);
      ASSERT_EQ(area->get_Area(&a), S_OK);
      EXPECT_EQ(a, c.area);
      EXPECT_EQ(Write(w.Get()), normalized);
      ComPtr<ITopologicalOperator> topo;
      ASSERT_EQ(w->QueryInterface(IID_ITopologicalOperator, topo.VoidAddress()), S_OK);
    }
  }
}

// *size is the room: a small buffer is refused untouched, an exact one is filled.
TEST_F(PolyWkbClient, ExportTakesTheSizeAsTheRoom) {
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit" : "shape");
    ComPtr<IWkb> w = FromShape(true, Parts(true, Shapes()[3].parts), edit);
    LONG need = 0;
    ASSERT_EQ(w->get_WkbSize(&need), S_OK);
    EXPECT_EQ(need, 9 + 3 * 4 + 15 * 16);
    Bytes buffer(static_cast<size_t>(need), 0xCD);
    LONG room = need - 1;
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(w->ExportToWkb(&room, buffer.data()), E_INVALIDARG);
    EXPECT_FALSE(TakeErrorText().empty());
    EXPECT_EQ(buffer, Bytes(static_cast<size_t>(need), 0xCD));
    room = need + 100;
    EXPECT_EQ(w->ExportToWkb(&room, buffer.data()), S_OK);
    EXPECT_EQ(room, need);
    EXPECT_EQ(w->ExportToWkb(nullptr, buffer.data()), E_POINTER);
    EXPECT_EQ(w->ExportToWkb(&room, nullptr), E_POINTER);
    EXPECT_EQ(w->get_WkbSize(nullptr), E_POINTER);
  }
}

// A geometry not known simple is not written.
TEST_F(PolyWkbClient, NotKnownSimpleIsRefused) {
  ComPtr<IWkb> w = FromShape(true, Parts(true, Shapes()[2].parts), false);
  ComPtr<IGeometry> geometry;
  ASSERT_EQ(w->QueryInterface(IID_IGeometry, geometry.VoidAddress()), S_OK);
  ComPtr<IPolycurve> edit;
  ASSERT_EQ(w->QueryInterface(IID_IPolycurve, edit.VoidAddress()), S_OK);
  ComPtr<IPointCollection> points;
  ASSERT_EQ(w->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
  WKSPoint p{5, 20};
  ASSERT_EQ(points->InsertWKSPoints(2, 1, &p), S_OK);
  LONG size = 0;
  EXPECT_EQ(w->get_WkbSize(&size), VX_E_NOT_KNOWN_SIMPLE);
  Bytes buffer(400);
  size = 400;
  EXPECT_EQ(w->ExportToWkb(&size, buffer.data()), VX_E_NOT_KNOWN_SIMPLE);
}

// A circle of one arc is written as a ring of many vertices on the circle, a valid polygon
// to GEOS, and the geometry keeps its arc.
TEST_F(PolyWkbClient, CurvesAreWrittenDensifiedOnACopy) {
  const double r = 10;
  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit" : "shape");
    ComPtr<IWkb> w = Make(true);
    ComPtr<ISegmentCollection> circle;
    ASSERT_EQ(w->QueryInterface(IID_ISegmentCollection, circle.VoidAddress()), S_OK);
    ComPtr<IPoint> center = New<IPoint>(CLSID_Point);
    center->PutCoords(0, 0);
    ASSERT_EQ(circle->SetCircle(center.Get(), r), S_OK);
    // A circle is simple; saying so stands in for a simplification.
    ComPtr<ITopologicalOperator2> topology;
    ASSERT_EQ(w->QueryInterface(IID_ITopologicalOperator2, topology.VoidAddress()), S_OK);
    ASSERT_EQ(topology->put_IsKnownSimple(VARIANT_TRUE), S_OK);
    if (!edit) {
      // The same circle as a shape buffer's arc record, read into a geometry left in shape mode.
      ComPtr<IKOVAShape2> shape;
      ASSERT_EQ(w->QueryInterface(IID_IKOVAShape2, shape.VoidAddress()), S_OK);
      LONG size = 0;
      ASSERT_EQ(shape->get_KOVAShapeSize(&size), S_OK);
      Bytes buffer(static_cast<size_t>(size));
      ASSERT_TRUE(SUCCEEDED(shape->ExportToKOVAShape(&size, buffer.data())));
      w = Make(true);
      ASSERT_EQ(w->QueryInterface(IID_IKOVAShape2, shape.VoidAddress()), S_OK);
      ASSERT_EQ(shape->ImportFromKOVAShapeEx(0, &size, buffer.data()), S_OK);
      ASSERT_EQ(w->QueryInterface(IID_ITopologicalOperator2, topology.VoidAddress()), S_OK);
      VARIANT_BOOL simple = VARIANT_FALSE;
      EXPECT_EQ(topology->get_IsKnownSimple(&simple), S_OK);
      ASSERT_EQ(topology->put_IsKnownSimple(VARIANT_TRUE), S_OK);
    }
    const Bytes ours = Write(w.Get());
    GEOSGeometry* g = GeosRead(ours);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(GEOSisValid_r(m_geos, g), 1);
    const GEOSGeometry* shell = GEOSGetExteriorRing_r(m_geos, g);
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(m_geos, shell);
    unsigned int n = 0;
    GEOSCoordSeq_getSize_r(m_geos, seq, &n);
    EXPECT_GT(n, 16u);
    double worst = 0, px = 0, py = 0;
    for (unsigned int i = 0; i < n; ++i) {
      double x = 0, y = 0;
      GEOSCoordSeq_getXY_r(m_geos, seq, i, &x, &y);
      EXPECT_NEAR(std::hypot(x, y), r, 1e-9 * r);
      // The chord's distance from the arc at its middle.
      if (i > 0) worst = std::max(worst, r - std::hypot((x + px) / 2, (y + py) / 2));
      px = x;
      py = y;
    }
    EXPECT_LT(worst, 0.01 * r);
    GEOSGeom_destroy_r(m_geos, g);
    ComPtr<IGeometry> geometry;
    ASSERT_EQ(w->QueryInterface(IID_IGeometry, geometry.VoidAddress()), S_OK);
    ComPtr<ISegmentCollection> segments;
    ASSERT_EQ(w->QueryInterface(IID_ISegmentCollection, segments.VoidAddress()), S_OK);
    VARIANT_BOOL curves = VARIANT_FALSE;
    EXPECT_EQ(segments->HasNonLinearSegments(&curves), S_OK);
    EXPECT_EQ(curves, VARIANT_TRUE);
    EXPECT_EQ(Write(w.Get()), ours);
  }
}

}  // namespace
