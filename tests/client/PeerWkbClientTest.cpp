// Well-known binary as the peers write it, read through COM by the point, multipoint, polyline
// and polygon: OGR's and Shapely's bytes (tests/support/PeerWkbFixtures.h, made by
// make_peer_wkb_fixtures.py) and GEOS's writer called here in each of its flavours, byte orders,
// dimensions and with an SRID. Every vertex read is compared with what the peer was given, in
// shape and edit mode; the Z and M read survive a shape-buffer save and load; what the geometry
// writes back is the two-dimensional form of the same vertices.
#include <geos_c.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "support/GeosBuild.h"
#include "support/PeerWkbFixtures.h"
#include "vexa/coordsys.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/polycurve.h"
#include "vexa/srfactory.h"

namespace {

using Bytes = std::vector<BYTE>;
using vxtest::Vertex;

constexpr HRESULT kNotKnownSimple = VX_E_NOT_KNOWN_SIMPLE;

// One peer form and what the peer was given.
struct Given {
  std::string name;
  int type = 0;  // 1 point ... 6 multipolygon
  bool z = false, m = false, srid = false;
  Bytes bytes;
  std::vector<int> parts;       // vertices in each part (a point each of a multipoint's)
  std::vector<Vertex> vertices; // Z and M NaN where the form carries none
};

// The flags of the type word, in the form's byte order.
void FlagsOf(Given& g) {
  uint32_t word = 0;
  const bool big = g.bytes[0] == 0;
  for (int i = 0; i < 4; ++i) word |= uint32_t(g.bytes[big ? 4 - i : 1 + i]) << (8 * i);
  const uint32_t iso = (word & 0x1FFFFFFF) / 1000;
  g.z = iso == 1 || iso == 3 || (word & 0x80000000);
  g.m = iso == 2 || iso == 3 || (word & 0x40000000);
  g.srid = (word & 0x20000000) != 0;
}

Given FromFixture(const vxtest::Fixture& f) {
  Given g;
  g.name = std::string(f.name) + " (" + f.wkt + ", " + f.writer + ")";
  g.type = f.type;
  g.bytes.assign(f.bytes, f.bytes + f.size);
  g.parts.assign(f.partSizes, f.partSizes + f.parts);
  size_t n = 0;
  for (int p : g.parts) n += static_cast<size_t>(p);
  g.vertices.assign(f.vertices, f.vertices + n);
  FlagsOf(g);
  EXPECT_EQ(g.z, f.z) << g.name;
  EXPECT_EQ(g.m, f.m) << g.name;
  return g;
}

enum class Kind { Point, Multipoint, Polyline, Polygon };

std::vector<Kind> KindsReading(int type) {
  switch (type) {
    case 1: return {Kind::Point, Kind::Multipoint};
    case 4: return {Kind::Multipoint};
    case 2:
    case 5: return {Kind::Polyline};
    default: return {Kind::Polygon};
  }
}

const char* NameOf(Kind k) {
  switch (k) {
    case Kind::Point: return "point";
    case Kind::Multipoint: return "multipoint";
    case Kind::Polyline: return "polyline";
    default: return "polygon";
  }
}

// What a shape buffer holds, read by its layout: the parts, the vertices and the awareness of
// the blocks it has. A multipoint's or point's empty points are left out, as in Given.
struct Held {
  std::vector<int> parts;
  std::vector<Vertex> vertices;
};

double At(const Bytes& b, size_t offset) {
  double v = NAN;
  if (offset + 8 <= b.size()) std::memcpy(&v, b.data() + offset, 8);
  return v;
}

int32_t I32At(const Bytes& b, size_t offset) {
  int32_t v = -1;
  if (offset + 4 <= b.size()) std::memcpy(&v, b.data() + offset, 4);
  return v;
}

Held Parse(const Bytes& b, Kind kind, bool z, bool m) {
  Held h;
  if (b.size() < 4 || I32At(b, 0) == 0) return h;
  auto keep = [&](double x, double y, double zv, double mv, bool point) {
    if (point && (std::isnan(x) || std::isnan(y))) return;
    h.vertices.push_back({x, y, z ? zv : NAN, m ? mv : NAN});
    if (point) h.parts.push_back(1);
  };
  if (kind == Kind::Point) {
    keep(At(b, 4), At(b, 12), At(b, 20), At(b, z ? 28 : 20), true);
    return h;
  }
  if (kind == Kind::Multipoint) {
    const size_t n = static_cast<size_t>(I32At(b, 36));
    const size_t zAt = 40 + 16 * n + 16, mAt = zAt + (z ? 8 * n + 16 : 0);
    for (size_t i = 0; i < n; ++i) keep(At(b, 40 + 16 * i), At(b, 48 + 16 * i), At(b, zAt + 8 * i), At(b, mAt + 8 * i), true);
    return h;
  }
  const size_t parts = static_cast<size_t>(I32At(b, 36)), n = static_cast<size_t>(I32At(b, 40));
  const size_t xyAt = 44 + 4 * parts, zAt = xyAt + 16 * n + 16, mAt = zAt + (z ? 8 * n + 16 : 0);
  for (size_t i = 0; i < parts; ++i) {
    const int32_t end = i + 1 < parts ? I32At(b, 48 + 4 * i) : static_cast<int32_t>(n);
    h.parts.push_back(end - I32At(b, 44 + 4 * i));
  }
  for (size_t i = 0; i < n; ++i) keep(At(b, xyAt + 16 * i), At(b, xyAt + 16 * i + 8), At(b, zAt + 8 * i), At(b, mAt + 8 * i), false);
  return h;
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void ExpectVertices(const Held& h, const Given& g, bool xyOnly) {
  ASSERT_EQ(h.parts, g.parts);
  ASSERT_EQ(h.vertices.size(), g.vertices.size());
  for (size_t i = 0; i < h.vertices.size(); ++i) {
    SCOPED_TRACE(i);
    const Vertex& a = h.vertices[i];
    const Vertex& e = g.vertices[i];
    EXPECT_EQ(a.x, e.x);
    EXPECT_EQ(a.y, e.y);
    if (xyOnly) continue;
    EXPECT_TRUE(Same(a.z, e.z)) << a.z << " read, " << e.z << " given";
    EXPECT_TRUE(Same(a.m, e.m)) << a.m << " read, " << e.m << " given";
  }
}

class PeerWkb : public VexaClient {
 protected:
  static const CLSID& ClassOf(Kind k) {
    switch (k) {
      case Kind::Point: return CLSID_Point;
      case Kind::Multipoint: return CLSID_Multipoint;
      case Kind::Polyline: return CLSID_Polyline;
      default: return CLSID_Polygon;
    }
  }

  ComPtr<IWkb> Make(Kind k, bool edit) {
    ComPtr<IWkb> w = New<IWkb>(ClassOf(k));
    if (edit) {
      ComPtr<IPolycurve> switched;
      EXPECT_EQ(w->QueryInterface(IID_IPolycurve, switched.VoidAddress()), S_OK);
    }
    return w;
  }

  static LONG Awareness(IWkb* w) {
    ComPtr<IAttributeAwareness> a;
    EXPECT_EQ(w->QueryInterface(IID_IAttributeAwareness, a.VoidAddress()), S_OK);
    LONG aware = -1;
    if (a) a->get_AttributeAwareness(&aware);
    return aware;
  }

  // The shape buffer with NaN kept as NaN.
  static Bytes Shape(IWkb* w) {
    ComPtr<IKOVAShape2> s;
    EXPECT_EQ(w->QueryInterface(IID_IKOVAShape2, s.VoidAddress()), S_OK);
    LONG size = 0;
    EXPECT_EQ(s->get_KOVAShapeSizeEx2(8, &size), S_OK);
    Bytes out(static_cast<size_t>(size));
    EXPECT_EQ(s->ExportToKOVAShapeEx2(8, &size, out.data()), S_OK);
    out.resize(static_cast<size_t>(size));
    return out;
  }

  ComPtr<ISpatialReference> Wgs84() {
    ComPtr<ISpatialReferenceFactory> env = New<ISpatialReferenceFactory>(CLSID_SpatialReferenceEnvironment);
    ComPtr<IGeographicCoordinateSystem> g;
    EXPECT_EQ(env->CreateGeographicCoordinateSystem(4326, g.Address()), S_OK);
    ComPtr<ISpatialReference> sr;
    EXPECT_EQ(g->QueryInterface(IID_ISpatialReference, sr.VoidAddress()), S_OK);
    return sr;
  }

  // Reads the form in each class and mode that takes it and checks what it holds.
  void Check(const Given& g) {
    for (Kind kind : KindsReading(g.type)) {
      const bool poly = kind == Kind::Polyline || kind == Kind::Polygon;
      for (bool edit : {false, true}) {
        if (edit && !poly) continue;
        SCOPED_TRACE(g.name + ", read by a " + NameOf(kind) + (edit ? " in edit mode" : ""));
        CheckOne(g, kind, edit);
      }
    }
  }

  void CheckOne(const Given& g, Kind kind, bool edit) {
    ComPtr<IWkb> w = Make(kind, edit);
    ComPtr<IGeometry> geometry;
    ASSERT_EQ(w->QueryInterface(IID_IGeometry, geometry.VoidAddress()), S_OK);
    Bytes in = g.bytes;
    LONG size = static_cast<LONG>(in.size());
    if (g.srid) {
      // 4326 is not the spatial reference of a geometry that has none: refused, unchanged.
      const Bytes before = Shape(w.Get());
      SetErrorInfo(0, nullptr);
      EXPECT_EQ(w->ImportFromWkb(&size, in.data()), E_INVALIDARG);
      EXPECT_NE(TakeErrorText().find(L"SRID"), std::wstring::npos);
      EXPECT_EQ(Shape(w.Get()), before);
      ASSERT_EQ(geometry->putref_SpatialReference(Wgs84().Get()), S_OK);
      size = static_cast<LONG>(in.size());
    }
    ASSERT_EQ(w->ImportFromWkb(&size, in.data()), S_OK);
    EXPECT_EQ(size, static_cast<LONG>(g.bytes.size()));
    EXPECT_EQ(in, g.bytes);
    const LONG aware = (g.z ? kovaAttrZ : 0) | (g.m ? kovaAttrM : 0);
    EXPECT_EQ(Awareness(w.Get()), aware);
    const Bytes shape = Shape(w.Get());
    ExpectVertices(Parse(shape, kind, g.z, g.m), g, false);
    VARIANT_BOOL empty = VARIANT_FALSE;
    geometry->get_IsEmpty(&empty);
    // A multipoint keeps an empty point it reads as a member (POINT EMPTY): it is not empty.
    if (kind != Kind::Multipoint) {
      EXPECT_EQ(empty == VARIANT_TRUE, g.vertices.empty());
    }

    // The shape buffer keeps the Z and M read: loaded into a new geometry, it writes the same.
    ComPtr<IWkb> loaded = Make(kind, edit);
    ComPtr<IKOVAShape2> loader;
    ASSERT_EQ(loaded->QueryInterface(IID_IKOVAShape2, loader.VoidAddress()), S_OK);
    Bytes copy = shape;
    size = static_cast<LONG>(copy.size());
    ASSERT_EQ(loader->ImportFromKOVAShape(&size, copy.data()), S_OK);
    EXPECT_EQ(Shape(loaded.Get()), shape);
    EXPECT_EQ(Awareness(loaded.Get()), aware);

    // What it writes is the two-dimensional form of the same vertices. A polygon whose only
    // ring runs counter-clockwise holds a hole and no exterior ring: it has no form to write.
    LONG need = 0;
    const HRESULT sized = w->get_WkbSize(&need);
    if (g.name.find("CounterClockwise") != std::string::npos) {
      EXPECT_EQ(sized, kNotKnownSimple);
      return;
    }
    ASSERT_EQ(sized, S_OK);
    Bytes out(static_cast<size_t>(need));
    ASSERT_EQ(w->ExportToWkb(&need, out.data()), S_OK);
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out[0], 1);
    EXPECT_LE(out[1], 6);
    EXPECT_EQ(out[2] | out[3] | out[4], 0);
    ComPtr<IWkb> back = Make(kind, false);
    size = static_cast<LONG>(out.size());
    ASSERT_EQ(back->ImportFromWkb(&size, out.data()), S_OK);
    EXPECT_EQ(Awareness(back.Get()), 0);
    ExpectVertices(Parse(Shape(back.Get()), kind, false, false), g, true);
  }
};

TEST_F(PeerWkb, OgrAndShapelyFormsReadVertexByVertex) {
  for (const vxtest::Fixture& f : vxtest::kFixtures) Check(FromFixture(f));
}

// ---- GEOS's writer, live ----------------------------------------------------------------------

class GeosWriter {
 public:
  GEOSGeometry* Read(const char* wkt) { return vxtest::ReadWkt(m_h, wkt); }

  Bytes Write(const GEOSGeometry* g, int flavor, int order, int dims, bool srid) {
    GEOSWKBWriter* w = GEOSWKBWriter_create_r(m_h);
    GEOSWKBWriter_setFlavor_r(m_h, w, flavor);
    GEOSWKBWriter_setByteOrder_r(m_h, w, order);
    GEOSWKBWriter_setOutputDimension_r(m_h, w, dims);
    GEOSWKBWriter_setIncludeSRID_r(m_h, w, srid ? 1 : 0);
    size_t n = 0;
    unsigned char* wkb = GEOSWKBWriter_write_r(m_h, w, g, &n);
    Bytes out;
    if (wkb) out.assign(wkb, wkb + n);
    GEOSFree_r(m_h, wkb);
    GEOSWKBWriter_destroy_r(m_h, w);
    return out;
  }

  // The parts and vertices of g as GEOS holds them (empty points left out).
  void Vertices(const GEOSGeometry* g, bool z, Given& out) {
    const int type = GEOSGeomTypeId_r(m_h, g);
    if (type == GEOS_POLYGON) {
      if (GEOSisEmpty_r(m_h, g)) return;
      Sequence(GEOSGeom_getCoordSeq_r(m_h, GEOSGetExteriorRing_r(m_h, g)), z, out);
      for (int i = 0; i < GEOSGetNumInteriorRings_r(m_h, g); ++i)
        Sequence(GEOSGeom_getCoordSeq_r(m_h, GEOSGetInteriorRingN_r(m_h, g, i)), z, out);
    } else if (type == GEOS_MULTIPOINT || type == GEOS_MULTILINESTRING || type == GEOS_MULTIPOLYGON) {
      for (int i = 0; i < GEOSGetNumGeometries_r(m_h, g); ++i) Vertices(GEOSGetGeometryN_r(m_h, g, i), z, out);
    } else if (!GEOSisEmpty_r(m_h, g)) {
      Sequence(GEOSGeom_getCoordSeq_r(m_h, g), z, out);
    }
  }

  vxtest::Context m_h;

 private:
  void Sequence(const GEOSCoordSequence* s, bool z, Given& out) {
    unsigned int n = 0;
    GEOSCoordSeq_getSize_r(m_h, s, &n);
    if (n == 0) return;
    for (unsigned int i = 0; i < n; ++i) {
      double x = 0, y = 0, zv = NAN;
      GEOSCoordSeq_getXY_r(m_h, s, i, &x, &y);
      if (z) GEOSCoordSeq_getZ_r(m_h, s, i, &zv);
      out.vertices.push_back({x, y, zv, NAN});
    }
    out.parts.push_back(static_cast<int>(n));
  }
};

TEST_F(PeerWkb, GeosFormsOfEveryFlavourReadVertexByVertex) {
  struct Case {
    const char* wkt;
    int type;
  } cases[] = {
      {"POINT Z (1.5 -2.25 3)", 1},
      {"POINT (1.5 -2.25)", 1},
      {"POINT EMPTY", 1},
      {"MULTIPOINT Z ((1 2 5), (-3.5 4 6), (0.25 -8 -1))", 4},
      {"MULTIPOINT Z EMPTY", 4},
      {"LINESTRING Z (0 0 1, 3 4 2, 7 1.5 3)", 2},
      {"LINESTRING Z EMPTY", 2},
      {"MULTILINESTRING Z ((0 0 1, 3 4 2), (10 10 3, 11 12 4, 13 10 5))", 5},
      {"POLYGON Z ((0 0 5, 0 10 6, 10 10 7, 10 0 8, 0 0 5), (1 1 1, 3 1 1, 3 3 1, 1 3 1, 1 1 1))", 3},
      {"POLYGON Z EMPTY", 3},
      {"MULTIPOLYGON Z (((0 0 0, 0 10 1, 10 10 2, 10 0 3, 0 0 0)), ((20 0 4, 20 5 5, 25 5 6, 25 0 7, 20 0 4)))", 6},
      {"MULTIPOLYGON EMPTY", 6},
  };
  GeosWriter geos;
  for (const Case& c : cases) {
    GEOSGeometry* g = geos.Read(c.wkt);
    ASSERT_NE(g, nullptr) << c.wkt;
    GEOSSetSRID_r(geos.m_h, g, 4326);
    for (int flavor : {GEOS_WKB_EXTENDED, GEOS_WKB_ISO}) {
      for (int order : {GEOS_WKB_NDR, GEOS_WKB_XDR}) {
        for (int dims : {2, 3}) {
          for (bool srid : {false, true}) {
            // The ISO flavour has no SRID.
            if (srid && flavor == GEOS_WKB_ISO) continue;
            Given given;
            given.name = std::string("GEOS ") + c.wkt + (flavor == GEOS_WKB_ISO ? " ISO" : " extended") +
                         (order == GEOS_WKB_XDR ? " big-endian" : "") + (dims == 3 ? " 3D" : " 2D") +
                         (srid ? " with SRID" : "");
            given.type = c.type;
            given.bytes = geos.Write(g, flavor, order, dims, srid);
            ASSERT_GE(given.bytes.size(), 5u) << given.name;
            FlagsOf(given);
            EXPECT_EQ(given.srid, srid) << given.name;
            geos.Vertices(g, given.z, given);
            Check(given);
          }
        }
      }
    }
    GEOSGeom_destroy_r(geos.m_h, g);
  }
}

}  // namespace
