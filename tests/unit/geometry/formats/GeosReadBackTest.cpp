// Our WKB of points, multipoints and envelopes, empty ones and attribute-aware ones included,
// as GEOS reads it (its WKT compared), and GEOS's WKB of what it read, in either byte order,
// read back by our importers to the same bytes. GEOS's Z forms are no form we read.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/core/Envelope.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"

namespace KOVA {
namespace {

using Bytes = std::vector<BYTE>;

template <class T>
struct Held {
  T* p = new T(static_cast<IUnknown*>(nullptr));
  ~Held() { p->Release(); }
  T* operator->() const { return p; }
};

// Asks for the size first, then exports into a buffer of just that length. n is the room on the
// way in and is read back as the length written, so the final resize leaves only written bytes for
// the comparisons.
Bytes ExportWkb(IWkb* w) {
  LONG n = 0;
  EXPECT_EQ(w->get_WkbSize(&n), S_OK);
  Bytes b(static_cast<size_t>(n));
  EXPECT_EQ(w->ExportToWkb(&n, b.data()), S_OK);
  b.resize(static_cast<size_t>(n));
  return b;
}

enum class Kind { Point, Multipoint, Envelope };

// A new geometry of the kind, as its WKB.
IWkb* NewOf(Kind kind) {
  // The cast types the null as IUnknown*, which picks the constructor taking that one pointer. The
  // caller owns the reference of the object returned and gives it back with Release.
  switch (kind) {
    case Kind::Point: return new KOVA::Point(static_cast<IUnknown*>(nullptr));
    case Kind::Multipoint: return new Multipoint(static_cast<IUnknown*>(nullptr));
    case Kind::Envelope: return new Envelope(static_cast<IUnknown*>(nullptr));
  }
  return nullptr;
}

// Each test gets its own GEOS context with one WKB reader and one WKT writer made from it. The _r
// calls take that handle, so what SetUp makes is freed through it and the context is finished
// last.
class GeosReadBack : public ::testing::Test {
 protected:
  void SetUp() override {
    m_h = GEOS_init_r();
    m_reader = GEOSWKBReader_create_r(m_h);
    m_wkt = GEOSWKTWriter_create_r(m_h);
    // Trimming drops trailing zeros, so 1.5 prints as 1.5 and the expected texts can be written in
    // their short form.
    GEOSWKTWriter_setTrim_r(m_h, m_wkt, 1);
    // Three output dimensions let a Z show in the text if our WKB carried one. With two, the rows
    // aware of Z would pass either way.
    GEOSWKTWriter_setOutputDimension_r(m_h, m_wkt, 3);
  }
  void TearDown() override {
    GEOSWKTWriter_destroy_r(m_h, m_wkt);
    GEOSWKBReader_destroy_r(m_h, m_reader);
    GEOS_finish_r(m_h);
  }

  // The text is GEOS's allocation, so it is copied and then freed with GEOSFree_r. A null result
  // becomes an empty string, which matches none of the expected texts and so fails the comparison
  // without a crash.
  std::string Wkt(const GEOSGeometry* g) {
    char* text = GEOSWKTWriter_write_r(m_h, m_wkt, g);
    std::string out = text ? text : "";
    GEOSFree_r(m_h, text);
    return out;
  }
  // Dimension 2 leaves a Z out, and 3 writes it where g has one. g is only read here, so the
  // caller still owns it and can ask for the other byte order next.
  Bytes GeosWkb(const GEOSGeometry* g, int order, int dimension) {
    GEOSWKBWriter* writer = GEOSWKBWriter_create_r(m_h);
    GEOSWKBWriter_setByteOrder_r(m_h, writer, order);
    GEOSWKBWriter_setOutputDimension_r(m_h, writer, dimension);
    size_t n = 0;
    unsigned char* wkb = GEOSWKBWriter_write_r(m_h, writer, g, &n);
    Bytes out(wkb, wkb + n);
    GEOSFree_r(m_h, wkb);
    GEOSWKBWriter_destroy_r(m_h, writer);
    return out;
  }

  GEOSContextHandle_t m_h = nullptr;
  GEOSWKBReader* m_reader = nullptr;
  GEOSWKTWriter* m_wkt = nullptr;
};

TEST_F(GeosReadBack, GeosReadsOurWkbAndWeReadGeosWkbOfIt) {
  struct Case {
    const char* name;
    Kind kind;
    std::function<void(IWkb*)> make;
    const char* wkt;  // as GEOS reads our bytes
  } cases[] = {
      {"point", Kind::Point, [](IWkb* g) { static_cast<KOVA::Point*>(g)->PutCoords(1.5, -2.25); }, "POINT (1.5 -2.25)"},
      {"point aware of Z and M: its WKB is two-dimensional", Kind::Point,
       [](IWkb* g) {
         // The downcast holds because NewOf built this class for the row's kind. A row's kind and
         // the cast in its lambda have to change together.
         auto* p = static_cast<KOVA::Point*>(g);
         p->PutCoords(-7, 123456.75);
         p->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
         p->put_Z(3);
         p->put_M(4);
       },
       "POINT (-7 123456.75)"},
      {"empty point", Kind::Point, [](IWkb*) {}, "POINT EMPTY"},
      {"multipoint", Kind::Multipoint,
       [](IWkb* g) {
         WKSPoint p[3] = {{1, 2}, {-3.5, 4}, {0.25, -8}};
         static_cast<Multipoint*>(g)->AddWKSPoints(3, p);
       },
       "MULTIPOINT (1 2, -3.5 4, 0.25 -8)"},
      {"multipoint aware of Z", Kind::Multipoint,
       [](IWkb* g) {
         auto* mp = static_cast<Multipoint*>(g);
         mp->put_AttributeAwareness(kovaAttrZ);
         WKSPoint p[2] = {{1, 2}, {3, 4}};
         mp->AddWKSPoints(2, p);
       },
       "MULTIPOINT (1 2, 3 4)"},
      {"multipoint with an empty member", Kind::Multipoint,
       [](IWkb* g) {
         // A pair of NaNs is how an empty member is put into the list; GEOS prints it as EMPTY
         // beside the other point.
         WKSPoint p[2] = {{1, 2}, {c_WKSNaN, c_WKSNaN}};
         static_cast<Multipoint*>(g)->AddWKSPoints(2, p);
       },
       "MULTIPOINT (1 2, EMPTY)"},
      {"empty multipoint", Kind::Multipoint, [](IWkb*) {}, "MULTIPOINT EMPTY"},
      {"envelope", Kind::Envelope, [](IWkb* g) { static_cast<Envelope*>(g)->PutCoords(-1.5, 2, 3, 4.25); },
       "POLYGON ((-1.5 2, -1.5 4.25, 3 4.25, 3 2, -1.5 2))"},
      {"envelope aware of Z and M", Kind::Envelope,
       [](IWkb* g) {
         auto* e = static_cast<Envelope*>(g);
         e->PutCoords(0, 0, 1, 1);
         e->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
         e->PutZCoords(5, 6);
         e->PutMCoords(7, 8);
       },
       "POLYGON ((0 0, 0 1, 1 1, 1 0, 0 0))"},
      {"empty envelope", Kind::Envelope, [](IWkb*) {}, "POLYGON EMPTY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IWkb* ours = NewOf(c.kind);
    c.make(ours);
    const Bytes wkb = ExportWkb(ours);
    ours->Release();

    GEOSGeometry* g = GEOSWKBReader_read_r(m_h, m_reader, wkb.data(), wkb.size());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Wkt(g), c.wkt);
    for (int order : {GEOS_WKB_NDR, GEOS_WKB_XDR}) {
      SCOPED_TRACE(order == GEOS_WKB_NDR ? "little-endian" : "big-endian");
      Bytes theirs = GeosWkb(g, order, 2);
      IWkb* back = NewOf(c.kind);
      // n goes in as the bytes available and comes back as the bytes consumed, which here has to
      // be the whole form.
      LONG n = static_cast<LONG>(theirs.size());
      EXPECT_EQ(back->ImportFromWkb(&n, theirs.data()), S_OK);
      EXPECT_EQ(n, static_cast<LONG>(theirs.size()));
      // Both byte orders must lead back to the same bytes, so the order a form was read in leaves
      // no trace in the geometry.
      EXPECT_EQ(ExportWkb(back), wkb);
      back->Release();
    }
    GEOSGeom_destroy_r(m_h, g);
  }
}

// Our WKB is two-dimensional; GEOS's Z forms (type words with the Z flag) are refused and the
// geometry keeps what it held.
TEST_F(GeosReadBack, GeosZFormsAreRefusedAndChangeNothing) {
  GEOSWKTReader* reader = GEOSWKTReader_create_r(m_h);
  const struct {
    Kind kind;
    const char* wkt;
  } cases[] = {
      {Kind::Point, "POINT Z (1 2 3)"},
      {Kind::Multipoint, "MULTIPOINT Z ((1 2 3), (4 5 6))"},
      {Kind::Envelope, "POLYGON Z ((0 0 1, 0 1 1, 1 1 1, 1 0 1, 0 0 1))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wkt);
    GEOSGeometry* g = GEOSWKTReader_read_r(m_h, reader, c.wkt);
    ASSERT_NE(g, nullptr);
    Bytes theirs = GeosWkb(g, GEOS_WKB_NDR, 3);
    // theirs is a copy of the bytes, so the GEOS geometry can go before the import runs.
    GEOSGeom_destroy_r(m_h, g);
    IWkb* ours = NewOf(c.kind);
    // Something to keep.
    if (c.kind == Kind::Envelope) static_cast<Envelope*>(ours)->PutCoords(7, 7, 8, 8);
    if (c.kind == Kind::Point) static_cast<KOVA::Point*>(ours)->PutCoords(7, 7);
    if (c.kind == Kind::Multipoint) {
      WKSPoint p{7, 7};
      static_cast<Multipoint*>(ours)->AddWKSPoints(1, &p);
    }
    // The snapshot is our own WKB, which carries X and Y only, so those are what the comparison
    // after the import covers.
    const Bytes before = ExportWkb(ours);
    LONG n = static_cast<LONG>(theirs.size());
    EXPECT_TRUE(FAILED(ours->ImportFromWkb(&n, theirs.data())));
    EXPECT_EQ(ExportWkb(ours), before);
    ours->Release();
  }
  GEOSWKTReader_destroy_r(m_h, reader);
}

}  // namespace
}  // namespace KOVA
