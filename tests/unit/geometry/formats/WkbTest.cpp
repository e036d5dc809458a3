// The shared WKB reader and writer: every fault it reports on damaged input, both byte
// orders, the writer's capacity, and the point, multipoint and envelope forms byte for byte
// beside GEOS's writer, read by GEOS's reader, and read back from GEOS's forms of them.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geometry/core/Envelope.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "geometry/formats/Wkb.h"
#include "support/ErrorRecord.h"
#include "support/GeosBuild.h"

namespace KOVA {
namespace {

using Bytes = std::vector<BYTE>;
using Wkb::Fault;

// Joins byte runs so that a form can be spelled field by field: Bytes{1} + U32(1) + F64(1.0) +
// F64(-2.0) is 1 + 4 + 8 + 8 = 21 bytes. The left side is taken by value, so named operands such
// as point stay unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Shifting makes the result independent of the host's byte order. 0x01020304 gives 04 03 02 01,
// and with bigEndian the index is mirrored to give 01 02 03 04.
Bytes U32(uint32_t v, bool bigEndian = false) {
  Bytes b(4);
  for (int i = 0; i < 4; ++i) b[bigEndian ? 3 - i : i] = static_cast<BYTE>(v >> (8 * i));
  return b;
}

// Copies the bit pattern instead of converting the value, so -0.0 and NaN keep their exact bits.
// The bytes are then laid out as in U32, mirrored over eight places for big-endian.
Bytes F64(double d, bool bigEndian = false) {
  uint64_t v;
  std::memcpy(&v, &d, 8);
  Bytes b(8);
  for (int i = 0; i < 8; ++i) b[bigEndian ? 7 - i : i] = static_cast<BYTE>(v >> (8 * i));
  return b;
}

// The reader is asked for a point or a multipoint, so a well-formed word of another type is a Type
// fault. In the last row the bytes 01 00 00 00 after order byte 0 read as 0x01000000, which names
// no type. In the SRID row the flag promises four more bytes and only two follow, hence Truncated.
TEST(WkbReader, HeaderFaults) {
  struct Case {
    const char* name;
    Bytes bytes;
    Fault fault;
  } cases[] = {
      {"little-endian point", Bytes{1} + U32(1), Fault::None},
      {"big-endian point", Bytes{0} + U32(1, true), Fault::None},
      {"big-endian multipoint", Bytes{0} + U32(4, true), Fault::None},
      {"nothing", {}, Fault::Truncated},
      {"order byte only", {1}, Fault::Truncated},
      {"type word cut short", {1, 1, 0, 0}, Fault::Truncated},
      {"SRID flagged but cut short", Bytes{1} + U32(0x20000001) + Bytes{0xE6, 0x10}, Fault::Truncated},
      {"order byte 2", Bytes{2} + U32(1), Fault::ByteOrder},
      {"order byte 0xFF", Bytes{0xFF} + U32(1), Fault::ByteOrder},
      {"line string", Bytes{1} + U32(2), Fault::Type},
      {"Z line string", Bytes{1} + U32(1002), Fault::Type},
      {"little-endian word read big-endian", Bytes{0} + U32(1), Fault::Type},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wkb::Reader r(c.bytes.data(), c.bytes.size());
    // 77 is no WKB type, so finding it afterwards shows that a refused header wrote nothing, and
    // not finding it shows that an accepted one did.
    Wkb::Header h{77, {true, true}, true, 5};
    EXPECT_EQ(r.ReadHeader({Wkb::c_Point, Wkb::c_MultiPoint}, &h), c.fault);
    if (c.fault == Fault::None) {
      // One order byte and a four-byte type word; none of the accepted rows carries an SRID, which
      // would add four more.
      EXPECT_EQ(r.Position(), 5u);
      EXPECT_NE(h.type, 77u);
    } else {
      // A refused header leaves the reader where it was and the answer untouched.
      EXPECT_EQ(r.Position(), 0u);
      EXPECT_EQ(h.type, 77u);
    }
  }
}

// Every flavour peers write: ISO codes, the extended flags (the Z flag alone is also the old
// 2.5D code) with or without an SRID; nothing that mixes them or names no type.
TEST(WkbReader, TypeWordsOfEveryFlavour) {
  // In the ISO rows the thousands give the dimensions and the rest the type: 3006 is Z and M with
  // type 6, while 1000 leaves type 0 and 3008 type 8, both refused. In the extended rows the top
  // bits are flags, 0x80000000 for Z, 0x40000000 for M and 0x20000000 for an SRID, so 0xE0000001
  // is all three on type 1.
  struct Case {
    uint32_t word;
    bool taken;
    uint32_t type;
    bool z, m, srid;
  } cases[] = {
      {1, true, 1, false, false, false},
      {1001, true, 1, true, false, false},
      {2002, true, 2, false, true, false},
      {3003, true, 3, true, true, false},
      {3006, true, 6, true, true, false},
      {1007, true, 7, true, false, false},
      {0x80000003, true, 3, true, false, false},
      {0x40000004, true, 4, false, true, false},
      {0xC0000005, true, 5, true, true, false},
      {0x20000006, true, 6, false, false, true},
      {0xE0000001, true, 1, true, true, true},
      {0, false, 0, false, false, false},
      {8, false, 0, false, false, false},
      {15, false, 0, false, false, false},
      {1000, false, 0, false, false, false},
      {4001, false, 0, false, false, false},
      {3008, false, 0, false, false, false},
      {0x80000000 | 1001, false, 0, false, false, false},  // both flavours at once
      {0x20000000 | 2001, false, 0, false, false, false},
      {0x10000001, false, 0, false, false, false},  // no writer sets this bit
      {0x01000001, false, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Starts from a type that no row expects, so a refused word can be seen to leave the old
    // answer in place.
    Wkb::TypeCode code{99, {true, true}, true};
    ASSERT_EQ(Wkb::DecodeType(c.word, &code), c.taken);
    if (!c.taken) {
      EXPECT_EQ(code.type, 99u);
      continue;
    }
    EXPECT_EQ(code.type, c.type);
    EXPECT_EQ(code.dims.z, c.z);
    EXPECT_EQ(code.dims.m, c.m);
    EXPECT_EQ(code.hasSrid, c.srid);
  }
}

// The SRID after a flagged word is read in the form's byte order; a member must carry its
// holder's Z and M in either flavour and no SRID, and a refused member moves nothing.
TEST(WkbReader, SridsAndMembersOfAFlavour) {
  for (bool be : {false, true}) {
    SCOPED_TRACE(be ? "big-endian" : "little-endian");
    const BYTE order = be ? 0 : 1;
    // 0xA0000004 is the Z flag 0x80000000 and the SRID flag 0x20000000 on type 4. Both numbers
    // follow the order byte, so a reader that swapped only the type word would get the SRID wrong
    // in one of the two rounds.
    Bytes b = Bytes{order} + U32(0xA0000004, be) + U32(4326, be);
    Wkb::Reader r(b.data(), b.size());
    Wkb::Header h;
    ASSERT_EQ(r.ReadHeader({Wkb::c_MultiPoint}, &h), Fault::None);
    // One order byte, four bytes of type word and four of SRID.
    EXPECT_EQ(r.Position(), 9u);
    EXPECT_TRUE(h.hasSrid);
    EXPECT_EQ(h.srid, 4326u);
    // The inner parentheses keep the comma in the braces from splitting the macro's argument in
    // two.
    EXPECT_TRUE(h.dims == (Wkb::Dims{true, false}));
  }
  // The holder has Z and no M. A point with other dimensions is a Dims fault, whichever flavour it
  // is written in. A wrong type or an SRID is a Type fault, even where the Z agrees.
  const Wkb::Dims z{true, false};
  struct Case {
    const char* name;
    Bytes member;
    Fault fault;
  } members[] = {
      {"ISO Z point", Bytes{1} + U32(1001), Fault::None},
      {"extended Z point, big-endian", Bytes{0} + U32(0x80000001, true), Fault::None},
      {"plain point", Bytes{1} + U32(1), Fault::Dims},
      {"ZM point", Bytes{1} + U32(3001), Fault::Dims},
      {"M point", Bytes{1} + U32(0x40000001), Fault::Dims},
      {"Z point with an SRID", Bytes{1} + U32(0xA0000001) + U32(4326), Fault::Type},
      {"Z line string", Bytes{1} + U32(1002), Fault::Type},
  };
  for (const Case& c : members) {
    SCOPED_TRACE(c.name);
    Wkb::Reader r(c.member.data(), c.member.size());
    EXPECT_EQ(r.ReadMemberHeader(Wkb::c_Point, z), c.fault);
    // A good member header moves the reader by its five bytes, to where the coordinates would
    // start. A refused one leaves it at 0, although the order byte and the word could be read.
    EXPECT_EQ(r.Position(), c.fault == Fault::None ? 5u : 0u);
  }
}

// A member point form is read whole or not at all: its size follows its dimensions.
TEST(WkbReader, MemberPointsOfEachDimension) {
  const Wkb::Dims dims[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Wkb::Dims& d : dims) {
    // The trace number tells the four rounds apart: 20 for plain, 30 for Z, 31 for M and 41 for
    // both. Adding m is needed because Z and M points both have three ordinates.
    SCOPED_TRACE(d.Ordinates() * 10 + d.m);
    // Builds the ISO code: 1, 1001, 2001 or 3001.
    const uint32_t word = 1 + (d.z ? 1000 : 0) + (d.m ? 2000 : 0);
    Bytes b = Bytes{0} + U32(word, true);
    for (uint32_t i = 0; i < d.Ordinates(); ++i) b = b + F64(1.5 + i, true);
    // Five header bytes and eight for each ordinate, so 21 bytes for plain, 29 for Z or M alone
    // and 37 for both.
    ASSERT_EQ(b.size(), Wkb::PointSize(d));
    double v[4] = {9, 9, 9, 9};
    // Only the last byte is missing, so the header and the earlier ordinates could be read. The
    // point must still be refused as a whole, with v and the position left alone.
    Wkb::Reader cut(b.data(), b.size() - 1);
    EXPECT_EQ(cut.ReadPoint(d, v), Fault::Truncated);
    EXPECT_EQ(cut.Position(), 0u);
    EXPECT_EQ(v[0], 9);
    Wkb::Reader r(b.data(), b.size());
    ASSERT_EQ(r.ReadPoint(d, v), Fault::None);
    EXPECT_EQ(r.Position(), b.size());
    // The ordinates were written as 1.5, 2.5, 3.5 and 4.5, so a swapped or skipped one would show.
    for (uint32_t i = 0; i < d.Ordinates(); ++i) EXPECT_EQ(v[i], 1.5 + i);
  }
}

// With null as the second argument an SRID of 0 counts as the geometry's own and 4326 does not.
// The import rows below that carry 4326 expect E_INVALIDARG.
TEST(WkbReader, SridsTheGeometryOwns) {
  EXPECT_TRUE(Wkb::SridIsOwn(0, nullptr));
  EXPECT_FALSE(Wkb::SridIsOwn(4326, nullptr));
}

TEST(WkbReader, AttributeValuesAsTheShapeBufferTakesThem) {
  for (double v : {-1.7976931348623157e308, -2e38}) {
    const double read = Wkb::AttributeValue(v);
    // Both values lie below -1e38 and turn into c_WKSNaN itself. The bytes are compared because a
    // NaN is unequal even to itself.
    EXPECT_EQ(std::memcmp(&read, &c_WKSNaN, 8), 0);
  }
  // A NaN with other payload bits than usual. It has to come through with those bits, not be
  // replaced by c_WKSNaN.
  const uint64_t other = 0x7FF8DEAD0000BEEFull;
  double payload;
  std::memcpy(&payload, &other, 8);
  // -1e38 is kept while -2e38 above is not, so the bound itself still counts as a value. Infinity
  // and ordinary negative numbers pass through as well.
  for (double v : {payload, -1e38, static_cast<double>(INFINITY), -0.5}) {
    const double read = Wkb::AttributeValue(v);
    EXPECT_EQ(std::memcmp(&read, &v, 8), 0);
  }
}

// A count is accepted only if that many 21-byte points can follow, which keeps a damaged count
// from driving a huge allocation or loop. Two points need 42 bytes, so 41 is a Count fault.
// 0x0C30C30D times 21 is 2^32 + 17; in 32 bits that wraps to 17 and would seem to fit the 21 bytes
// present.
TEST(WkbReader, CountsAreBoundedByWhatFollows) {
  const Bytes head = Bytes{1} + U32(4);
  struct Case {
    const char* name;
    Bytes rest;
    Fault fault;
  } cases[] = {
      {"two points present", U32(2) + Bytes(42), Fault::None},
      {"none", U32(0), Fault::None},
      {"one byte short of two points", U32(2) + Bytes(41), Fault::Count},
      {"largest count", U32(0xFFFFFFFF) + Bytes(21), Fault::Count},
      {"count that wraps 32-bit sizes", U32(0x0C30C30D) + Bytes(21), Fault::Count},
      {"count cut short", {2, 0, 0}, Fault::Truncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = head + c.rest;
    Wkb::Reader r(b.data(), b.size());
    Wkb::Header h;
    ASSERT_EQ(r.ReadHeader({Wkb::c_MultiPoint}, &h), Fault::None);
    uint32_t n = 99;
    EXPECT_EQ(r.ReadCount(Wkb::c_PointSize, &n), c.fault);
    // After the five header bytes a good count moves the reader to 9. A refused one, cut short or
    // too large, leaves it before the count and n at 99.
    EXPECT_EQ(r.Position(), c.fault == Fault::None ? 9u : 5u);
    if (c.fault != Fault::None) {
      EXPECT_EQ(n, 99u);
    }
  }
}

TEST(WkbReader, NumbersInEitherOrderAndNeverPastTheEnd) {
  for (bool be : {false, true}) {
    SCOPED_TRACE(be ? "big-endian" : "little-endian");
    // The three bytes at the end are too few for either kind of number. The cast is needed because
    // braces do not allow an int that is not a constant to narrow to BYTE.
    Bytes b = Bytes{static_cast<BYTE>(be ? 0 : 1)} + U32(0x01020304, be) + F64(-2.5, be) + Bytes{0, 0, 0};
    Wkb::Reader r(b.data(), b.size());
    // The order byte has to be read first, since it decides how the numbers after it are put
    // together.
    ASSERT_EQ(r.ReadByteOrder(), Fault::None);
    uint32_t u = 0;
    double d = 0;
    ASSERT_TRUE(r.ReadUInt32(u));
    EXPECT_EQ(u, 0x01020304u);
    ASSERT_TRUE(r.ReadDouble(d));
    EXPECT_EQ(d, -2.5);
    // Both reads fail without using up the three bytes left, and u keeps the value read before.
    EXPECT_FALSE(r.ReadUInt32(u));
    EXPECT_FALSE(r.ReadDouble(d));
    EXPECT_EQ(r.Remaining(), 3u);
    EXPECT_EQ(u, 0x01020304u);
  }
  // A null buffer is treated as holding nothing whatever length comes with it, so the result is
  // Truncated and the pointer is not followed.
  Wkb::Reader none(nullptr, 100);
  EXPECT_EQ(none.ReadByteOrder(), Fault::Truncated);
}

TEST(WkbWriter, WritesLittleEndianAndNothingPastItsCapacity) {
  Bytes b(30, 0xAB);
  // The capacity of 25 is one 21-byte point and one four-byte number. The buffer is five bytes
  // longer, so a write past the capacity would land on the 0xAB filler and be seen.
  Wkb::Writer w(b.data(), 25);
  ASSERT_TRUE(w.WritePoint(1.0, -2.0));
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 21), Bytes{1} + U32(1) + F64(1.0) + F64(-2.0));
  EXPECT_TRUE(w.WriteUInt32(7));
  // The capacity is full: a refused write changes nothing.
  EXPECT_FALSE(w.WriteUInt32(8));
  EXPECT_FALSE(w.WriteDouble(3.0));
  // A point is refused as a whole; no part of its header may be left behind.
  EXPECT_FALSE(w.WritePoint(3.0, 4.0));
  EXPECT_EQ(w.Position(), 25u);
  // The number 7 fills the last four bytes of the capacity and the five filler bytes after it are
  // still as they were.
  EXPECT_EQ(Bytes(b.begin() + 21, b.end()), U32(7) + Bytes(5, 0xAB));
}

// ---- The geometries' forms beside GEOS ------------------------------------------------------

class GeosWkb : public ::testing::Test {
 protected:
  GEOSGeometry* Point(double x, double y) { return GEOSGeom_createPointFromXY_r(m_h, x, y); }
  // The collection takes ownership of the member geometries, so they are not destroyed here. The
  // array holding the pointers stays ours and goes with the vector.
  GEOSGeometry* MultiPoint(const std::vector<WKSPoint>& points) {
    std::vector<GEOSGeometry*> parts;
    for (const WKSPoint& p : points) parts.push_back(Point(p.X, p.Y));
    return GEOSGeom_createCollection_r(m_h, GEOS_MULTIPOINT, parts.data(), static_cast<unsigned>(parts.size()));
  }
  // The envelope's ring: from the lower left corner up the left side, clockwise.
  GEOSGeometry* Box(const WKSEnvelope& b) {
    const std::vector<WKSPoint> ring = {{b.XMin, b.YMin}, {b.XMin, b.YMax}, {b.XMax, b.YMax}, {b.XMax, b.YMin}, {b.XMin, b.YMin}};
    // The ring ends on its first point, as GEOS requires of a polygon's ring, so a box has five
    // points.
    return vxtest::Polygon(m_h, vxtest::Ring(m_h, ring));
  }
  // GEOS's WKB of g in the byte order asked (GEOS_WKB_NDR little, GEOS_WKB_XDR big); takes g.
  Bytes Write(GEOSGeometry* g, int order, int dimension = 2) {
    GEOSWKBWriter* writer = GEOSWKBWriter_create_r(m_h);
    GEOSWKBWriter_setByteOrder_r(m_h, writer, order);
    GEOSWKBWriter_setOutputDimension_r(m_h, writer, dimension);
    size_t n = 0;
    unsigned char* wkb = GEOSWKBWriter_write_r(m_h, writer, g, &n);
    Bytes out(wkb, wkb + n);
    GEOSFree_r(m_h, wkb);
    GEOSWKBWriter_destroy_r(m_h, writer);
    // Destroying g here lets callers pass a freshly made geometry straight in. One that needs its
    // geometry afterwards has to pass a clone.
    GEOSGeom_destroy_r(m_h, g);
    return out;
  }

  vxtest::Context m_h;
};

// Makes a geometry and gives its reference back when the scope ends, which also covers a test left
// early by a failed ASSERT. p is used directly where a function wants the interface pointer.
template <class T>
struct Held {
  T* p = new T(static_cast<IUnknown*>(nullptr));
  ~Held() { p->Release(); }
  T* operator->() const { return p; }
};

// The size announced by get_WkbSize has to be the size written. n goes in as the room and must
// come back unchanged, so a form shorter than announced fails here.
Bytes ExportWkb(IWkb* w) {
  LONG n = 0;
  EXPECT_EQ(w->get_WkbSize(&n), S_OK);
  Bytes b(static_cast<size_t>(n));
  EXPECT_EQ(w->ExportToWkb(&n, b.data()), S_OK);
  EXPECT_EQ(static_cast<size_t>(n), b.size());
  return b;
}

TEST_F(GeosWkb, PointBytesAreGeosBytes) {
  // The class needs its namespace because inside this fixture Point names the GEOS helper.
  Held<KOVA::Point> p;
  p->PutCoords(1.5, -2.25);
  // GEOS_WKB_NDR is little-endian, so equality also fixes the byte order that our export uses.
  EXPECT_EQ(ExportWkb(p.p), Write(Point(1.5, -2.25), GEOS_WKB_NDR));

  Bytes be = Write(Point(-7, 1e300), GEOS_WKB_XDR);
  Held<KOVA::Point> q;
  LONG n = static_cast<LONG>(be.size());
  ASSERT_EQ(q->ImportFromWkb(&n, be.data()), S_OK);
  // One order byte, four bytes of type and two doubles of eight.
  EXPECT_EQ(n, 21);
  double x = 0, y = 0;
  q->QueryCoords(&x, &y);
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, 1e300);
}

TEST_F(GeosWkb, MultipointBytesAreGeosBytes) {
  // 1e-300 and -0.0 are here because a conversion or an addition on the way could change them
  // without being noticed in ordinary values.
  const std::vector<WKSPoint> points = {{1, 2}, {-3.5, 4}, {1e-300, -0.0}};
  Held<Multipoint> mp;
  mp->AddWKSPoints(3, const_cast<WKSPoint*>(points.data()));
  EXPECT_EQ(ExportWkb(mp.p), Write(MultiPoint(points), GEOS_WKB_NDR));

  Bytes be = Write(MultiPoint(points), GEOS_WKB_XDR);
  Held<Multipoint> back;
  LONG n = static_cast<LONG>(be.size());
  ASSERT_EQ(back->ImportFromWkb(&n, be.data()), S_OK);
  // The header is order byte, type and count, 9 bytes, and each member is a complete 21-byte point
  // form of its own: 72 bytes in all.
  EXPECT_EQ(n, 9 + 3 * 21);
  std::vector<WKSPoint> read(3);
  ASSERT_EQ(back->QueryWKSPoints(0, 3, read.data()), S_OK);
  // Compares bytes because -0.0 equals 0.0 as a number, and a lost sign would pass.
  EXPECT_EQ(std::memcmp(read.data(), points.data(), sizeof(WKSPoint) * 3), 0);
}

TEST_F(GeosWkb, EnvelopeBytesAreGeosPolygonBytes) {
  const WKSEnvelope box{-1.5, 2, 3, 4.25};
  Held<Envelope> e;
  e->PutCoords(box.XMin, box.YMin, box.XMax, box.YMax);
  EXPECT_EQ(ExportWkb(e.p), Write(Box(box), GEOS_WKB_NDR));

  Bytes be = Write(Box(box), GEOS_WKB_XDR);
  Held<Envelope> back;
  LONG n = static_cast<LONG>(be.size());
  ASSERT_EQ(back->ImportFromWkb(&n, be.data()), S_OK);
  // Order byte, type, ring count and point count take 1 + 4 + 4 + 4 = 13 bytes, and five points of
  // 16 take 80.
  EXPECT_EQ(n, 93);
  WKSEnvelope read{};
  back->QueryWKSCoords(&read);
  EXPECT_EQ(std::memcmp(&read, &box, sizeof box), 0);
}

// Every geometry's reader goes through the same checks: a bad order byte, a wrong type, a
// cut form, a part of a multipoint, each refused with the geometry's own result and the
// geometry left as it was.
TEST(WkbImports, RefuseDamagedFormsAndKeepTheGeometry) {
  const Bytes point = Bytes{1} + U32(1) + F64(1) + F64(2);
  const Bytes multipoint = Bytes{1} + U32(4) + U32(1) + point;
  const Bytes pointZ = Bytes{1} + U32(1001) + F64(1) + F64(2) + F64(3);
  // Our own export of the box 0 0 1 1. The ring count starts at byte 5, the point count at 9 and
  // the points at 13, so the Y of the closing point starts at 13 + 4 * 16 + 8 = 85.
  Bytes envelope(93);
  {
    Held<Envelope> e;
    e->PutCoords(0, 0, 1, 1);
    LONG n = 93;
    e->ExportToWkb(&n, envelope.data());
  }
  // Takes the form by value, so each row damages a copy. In the multipoint, byte 5 starts the
  // count, byte 9 is the member's order byte and byte 10 starts its type. Setting byte 85 of the
  // envelope to 9 turns the closing Y from 0 into a tiny positive number, enough to open the ring.
  auto with = [](Bytes b, size_t at, BYTE v) {
    b[at] = v;
    return b;
  };
  auto cut = [](Bytes b, size_t n) {
    b.resize(n);
    return b;
  };
  enum Kind { kPoint, kMultipoint, kEnvelope };
  // Some rows are padded so that only the intended check can refuse them. The plain point in a Z
  // multipoint has 8 more bytes, 29 in all, so the count fits and the member's dimensions are at
  // fault. Setting byte 4 of the Z point to 0x80 puts the Z flag on top of the ISO code 1001,
  // which mixes the two flavours.
  struct Case {
    const char* name;
    Kind kind;
    Bytes bytes;
    HRESULT hr;
  } cases[] = {
      {"point: order byte 2", kPoint, with(point, 0, 2), E_FAIL},
      {"point: line string", kPoint, with(point, 1, 2), E_FAIL},
      {"point: cut short", kPoint, cut(point, 20), E_INVALIDARG},
      {"multipoint: order byte 2", kMultipoint, with(multipoint, 0, 2), E_INVALIDARG},
      {"multipoint: part order byte 2", kMultipoint, with(multipoint, 9, 2), E_INVALIDARG},
      {"multipoint: part not a point", kMultipoint, with(multipoint, 10, 4), E_INVALIDARG},
      {"multipoint: count beyond the length", kMultipoint, with(multipoint, 5, 2), E_INVALIDARG},
      {"multipoint: header cut short", kMultipoint, cut(multipoint, 4), E_INVALIDARG},
      {"point: Z point cut short", kPoint, cut(pointZ, 28), E_INVALIDARG},
      {"point: ISO code with the Z flag", kPoint, with(pointZ, 4, 0x80), E_FAIL},
      {"point: an SRID not its own", kPoint, Bytes{1} + U32(0x20000001) + U32(4326) + F64(1) + F64(2), E_INVALIDARG},
      {"multipoint: Z point in a plain multipoint", kMultipoint, Bytes{1} + U32(4) + U32(1) + pointZ, E_INVALIDARG},
      {"multipoint: plain point in a Z multipoint", kMultipoint, Bytes{1} + U32(1004) + U32(1) + point + Bytes(8),
       E_INVALIDARG},
      // Two 21-byte points would fit; two 29-byte Z points do not.
      {"multipoint: count past the end of Z points", kMultipoint,
       Bytes{1} + U32(1004) + U32(2) + pointZ + Bytes(21), E_INVALIDARG},
      {"multipoint: an SRID not its own", kMultipoint, Bytes{1} + U32(0xA0000004) + U32(4326) + U32(1) + pointZ,
       E_INVALIDARG},
      {"envelope: order byte 2", kEnvelope, with(envelope, 0, 2), E_INVALIDARG},
      {"envelope: two rings", kEnvelope, with(envelope, 5, 2), E_INVALIDARG},
      {"envelope: three points", kEnvelope, with(envelope, 9, 3), E_INVALIDARG},
      {"envelope: ring not closed", kEnvelope, with(envelope, 85, 9), E_INVALIDARG},
      {"envelope: cut short", kEnvelope, cut(envelope, 92), E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = c.bytes;
    LONG n = static_cast<LONG>(b.size());
    // Geometries are compared by their extent. The two multipoint points and the envelope both
    // span 7 7 8 8; the point case replaces this with 7 7 7 7, as a point has no width or height.
    WKSEnvelope before{7, 7, 8, 8}, after{};
    switch (c.kind) {
      case kPoint: {
        Held<KOVA::Point> p;
        p->PutCoords(7, 7);
        EXPECT_EQ(p->ImportFromWkb(&n, b.data()), c.hr);
        // A refused import reports no bytes consumed, although n came in as the full length.
        EXPECT_EQ(n, 0);
        p->QueryWKSEnvelope(&after);
        before = {7, 7, 7, 7};
        break;
      }
      case kMultipoint: {
        Held<Multipoint> mp;
        WKSPoint keep[2] = {{7, 7}, {8, 8}};
        mp->AddWKSPoints(2, keep);
        EXPECT_EQ(mp->ImportFromWkb(&n, b.data()), c.hr);
        mp->QueryWKSEnvelope(&after);
        break;
      }
      case kEnvelope: {
        Held<Envelope> e;
        e->PutCoords(7, 7, 8, 8);
        EXPECT_EQ(e->ImportFromWkb(&n, b.data()), c.hr);
        EXPECT_EQ(n, 0);
        e->QueryWKSCoords(&after);
        break;
      }
    }
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    // The import is given a writable pointer, so this checks that it left the caller's bytes
    // alone.
    EXPECT_EQ(b, c.bytes);
  }
}

// The empty envelope is GEOS's empty polygon (no ring, 9 bytes) both ways; the writer's
// boxes are valid polygons to GEOS.
TEST_F(GeosWkb, EmptyEnvelopeIsGeosEmptyPolygon) {
  Held<Envelope> e;
  Bytes ours = ExportWkb(e.p);
  Bytes geos = Write(GEOSGeom_createEmptyPolygon_r(m_h), GEOS_WKB_NDR);
  EXPECT_EQ(ours, geos);
  // Order byte, type and a ring count of 0; no point count follows as there is no ring.
  ASSERT_EQ(ours.size(), 9u);

  GEOSWKBReader* reader = GEOSWKBReader_create_r(m_h);
  GEOSGeometry* g = GEOSWKBReader_read_r(m_h, reader, ours.data(), ours.size());
  ASSERT_NE(g, nullptr);
  // GEOS predicates return 1 for true, 0 for false and 2 for an error, so the test asks for
  // exactly 1. Taking any nonzero value as true would hide an error.
  EXPECT_EQ(GEOSisEmpty_r(m_h, g), 1);
  GEOSGeom_destroy_r(m_h, g);
  e->PutCoords(-1, 2, 3, 5);
  Bytes box = ExportWkb(e.p);
  g = GEOSWKBReader_read_r(m_h, reader, box.data(), box.size());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GEOSisValid_r(m_h, g), 1);
  // Four corners and the first one repeated to close the ring.
  EXPECT_EQ(GEOSGetNumCoordinates_r(m_h, g), 5);
  double area = 0;
  GEOSArea_r(m_h, g, &area);
  // The box is 3 - (-1) = 4 wide and 5 - 2 = 3 high.
  EXPECT_EQ(area, 12);
  GEOSGeom_destroy_r(m_h, g);
  GEOSWKBReader_destroy_r(m_h, reader);

  // GEOS's empty polygon, in either byte order, empties a box and keeps its Z.
  for (int order : {GEOS_WKB_NDR, GEOS_WKB_XDR}) {
    Bytes b = Write(GEOSGeom_createEmptyPolygon_r(m_h), order);
    Held<Envelope> back;
    back->PutCoords(1, 1, 2, 2);
    back->put_ZAware(VARIANT_TRUE);
    back->put_ZMin(4);
    LONG n = 93;  // the caller's buffer may be longer than the form
    // Pads the 9-byte form with zeros up to 93, the length of a full box. The import has to stop
    // at the ring count of 0 and report 9, not the length it was given.
    b.resize(93);
    ASSERT_EQ(back->ImportFromWkb(&n, b.data()), S_OK);
    EXPECT_EQ(n, 9);
    VARIANT_BOOL empty = VARIANT_FALSE;
    back->get_IsEmpty(&empty);
    EXPECT_EQ(empty, VARIANT_TRUE);
    double z = 0;
    back->get_ZMin(&z);
    // Emptying the box clears its X and Y extent but leaves the Z set before the import.
    EXPECT_EQ(z, 4);
  }
}

// Peers write a box as a closed ring from any corner in either direction, or as four points
// without the closing one; any other ring is no box, and its error record says so.
TEST(EnvelopeWkbRings, BoxesFromAnyCornerAndNoOtherRing) {
  // Writes the ring just as given, with its real length as the point count and no closing point
  // added, so open and closed rings both reach the importer as the row spells them.
  auto polygon = [](std::vector<WKSPoint> ring) {
    Bytes b = Bytes{1} + U32(3) + U32(1) + U32(static_cast<uint32_t>(ring.size()));
    for (const WKSPoint& p : ring) b = b + F64(p.X) + F64(p.Y);
    return b;
  };
  const WKSPoint ll{0, 0}, ul{0, 2}, ur{3, 2}, lr{3, 0};
  const struct {
    const char* name;
    std::vector<WKSPoint> ring;
    bool box;
  } cases[] = {
      {"clockwise from lower left", {ll, ul, ur, lr, ll}, true},
      {"counter-clockwise from upper right", {ur, ul, ll, lr, ur}, true},
      {"four points, not closed", {ll, lr, ur, ul}, true},
      {"four points from another corner", {lr, ur, ul, ll}, true},
      {"degenerate: a line of zero height", {{0, 1}, {0, 1}, {3, 1}, {3, 1}, {0, 1}}, true},
      {"diagonal edge", {ll, ur, ul, lr, ll}, false},
      {"open five points", {ll, ul, ur, lr, ul}, false},
      {"rotated square", {{1, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 0}}, false},
      {"a point off the box", {ll, ul, {3, 3}, lr, ll}, false},
      {"triangle", {ll, ul, ur, ll}, false},
      {"NaN corner", {ll, {0, NAN}, ur, lr, ll}, false},
      {"six points", {ll, ul, ur, lr, ll, ll}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = polygon(c.ring);
    Held<Envelope> e;
    e->PutCoords(7, 7, 8, 8);
    LONG n = static_cast<LONG>(b.size());
    // Clears the thread's error record so that one left by an earlier row cannot satisfy the
    // description check below.
    SetErrorInfo(0, nullptr);
    HRESULT hr = e->ImportFromWkb(&n, b.data());
    WKSEnvelope read{};
    e->QueryWKSCoords(&read);
    if (c.box) {
      ASSERT_EQ(hr, S_OK);
      EXPECT_EQ(n, static_cast<LONG>(b.size()));
      EXPECT_EQ(read.XMin, 0);
      EXPECT_EQ(read.XMax, 3);
      // Only the ring of zero height starts at Y = 1, and its top is 1 as well. The other boxes
      // reach up to 2.
      EXPECT_EQ(read.YMax, c.ring[0].Y == 1 ? 1 : 2);
      continue;
    }
    EXPECT_EQ(hr, E_INVALIDARG);
    // The box held before is still 7 7 8 8: nothing of the refused ring may have been stored.
    EXPECT_EQ(read.XMin, 7);
    EXPECT_EQ(read.YMax, 8);
    EXPECT_NE(vxtest::ErrorDescription().find(L"box"), std::wstring::npos);
  }
}

// ---- GEOS reads our forms, and we read GEOS's forms of what it read ---------------------------

enum class WkbKind { Point, Multipoint, Envelope };

// Returns the new geometry with a reference that the caller gives back by Release; the tests use
// it where the class is chosen by a row and Held cannot be.
IWkb* NewWkbOf(WkbKind kind) {
  switch (kind) {
    case WkbKind::Point: return new KOVA::Point(static_cast<IUnknown*>(nullptr));
    case WkbKind::Multipoint: return new Multipoint(static_cast<IUnknown*>(nullptr));
    case WkbKind::Envelope: return new Envelope(static_cast<IUnknown*>(nullptr));
  }
  return nullptr;
}

// Our WKB of each geometry, empty and attribute-aware ones included, is what GEOS reads as the
// WKT given; GEOS's WKB of what it read, in either byte order, reads back to our bytes.
TEST_F(GeosWkb, GeosReadsOurFormsAndWeReadItsFormsOfThem) {
  const struct {
    const char* name;
    WkbKind kind;
    std::function<void(IWkb*)> make;
    const char* wkt;
  } cases[] = {
      {"point", WkbKind::Point, [](IWkb* g) { static_cast<KOVA::Point*>(g)->PutCoords(1.5, -2.25); },
       "POINT (1.5 -2.25)"},
      {"point aware of Z and M: its WKB is two-dimensional", WkbKind::Point,
       [](IWkb* g) {
         // The cast down is valid because NewWkbOf made this class for the row's kind, so kind and
         // cast belong together.
         auto* p = static_cast<KOVA::Point*>(g);
         p->PutCoords(-7, 123456.75);
         p->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
         p->put_Z(3);
         p->put_M(4);
       },
       "POINT (-7 123456.75)"},
      {"empty point", WkbKind::Point, [](IWkb*) {}, "POINT EMPTY"},
      {"multipoint", WkbKind::Multipoint,
       [](IWkb* g) {
         WKSPoint p[3] = {{1, 2}, {-3.5, 4}, {0.25, -8}};
         static_cast<Multipoint*>(g)->AddWKSPoints(3, p);
       },
       "MULTIPOINT (1 2, -3.5 4, 0.25 -8)"},
      {"multipoint aware of Z", WkbKind::Multipoint,
       [](IWkb* g) {
         auto* mp = static_cast<Multipoint*>(g);
         mp->put_AttributeAwareness(kovaAttrZ);
         WKSPoint p[2] = {{1, 2}, {3, 4}};
         mp->AddWKSPoints(2, p);
       },
       "MULTIPOINT (1 2, 3 4)"},
      {"multipoint with an empty member", WkbKind::Multipoint,
       [](IWkb* g) {
         // The NaN pair is an empty member. It still takes a place in the list, so GEOS reads two
         // members and prints the second as EMPTY.
         WKSPoint p[2] = {{1, 2}, {c_WKSNaN, c_WKSNaN}};
         static_cast<Multipoint*>(g)->AddWKSPoints(2, p);
       },
       "MULTIPOINT (1 2, EMPTY)"},
      {"empty multipoint", WkbKind::Multipoint, [](IWkb*) {}, "MULTIPOINT EMPTY"},
      {"envelope", WkbKind::Envelope, [](IWkb* g) { static_cast<Envelope*>(g)->PutCoords(-1.5, 2, 3, 4.25); },
       "POLYGON ((-1.5 2, -1.5 4.25, 3 4.25, 3 2, -1.5 2))"},
      {"envelope aware of Z and M", WkbKind::Envelope,
       [](IWkb* g) {
         auto* e = static_cast<Envelope*>(g);
         e->PutCoords(0, 0, 1, 1);
         e->put_AttributeAwareness(kovaAttrZ | kovaAttrM);
         e->PutZCoords(5, 6);
         e->PutMCoords(7, 8);
       },
       "POLYGON ((0 0, 0 1, 1 1, 1 0, 0 0))"},
      {"empty envelope", WkbKind::Envelope, [](IWkb*) {}, "POLYGON EMPTY"},
  };
  GEOSWKBReader* reader = GEOSWKBReader_create_r(m_h);
  GEOSWKTWriter* wkt = GEOSWKTWriter_create_r(m_h);
  GEOSWKTWriter_setTrim_r(m_h, wkt, 1);
  // The writer may print a Z, so the rows aware of Z show by their two-dimensional text that none
  // was written.
  GEOSWKTWriter_setOutputDimension_r(m_h, wkt, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IWkb* ours = NewWkbOf(c.kind);
    c.make(ours);
    const Bytes wkb = ExportWkb(ours);
    // The exported bytes stand on their own, so the geometry can be released before GEOS reads
    // them.
    ours->Release();

    GEOSGeometry* g = GEOSWKBReader_read_r(m_h, reader, wkb.data(), wkb.size());
    ASSERT_NE(g, nullptr);
    char* text = GEOSWKTWriter_write_r(m_h, wkt, g);
    EXPECT_EQ(std::string(text ? text : ""), c.wkt);
    GEOSFree_r(m_h, text);
    for (int order : {GEOS_WKB_NDR, GEOS_WKB_XDR}) {
      SCOPED_TRACE(order == GEOS_WKB_NDR ? "little-endian" : "big-endian");
      // Write destroys the geometry it is given, and g is needed for the second byte order too, so
      // it gets a clone.
      Bytes theirs = Write(GEOSGeom_clone_r(m_h, g), order);
      IWkb* back = NewWkbOf(c.kind);
      LONG n = static_cast<LONG>(theirs.size());
      EXPECT_EQ(back->ImportFromWkb(&n, theirs.data()), S_OK);
      EXPECT_EQ(n, static_cast<LONG>(theirs.size()));
      // The imported geometry is exported again and compared with our first bytes. Big-endian
      // input therefore has to come out the same as little-endian.
      EXPECT_EQ(ExportWkb(back), wkb);
      back->Release();
    }
    GEOSGeom_destroy_r(m_h, g);
  }
  GEOSWKTWriter_destroy_r(m_h, wkt);
  GEOSWKBReader_destroy_r(m_h, reader);
}

// A box has no room for Z: GEOS's Z polygons, in either flavour, are refused and the envelope
// keeps what it held.
TEST_F(GeosWkb, BoxesRefuseZFormsAndChangeNothing) {
  GEOSWKTReader* reader = GEOSWKTReader_create_r(m_h);
  for (int flavor : {GEOS_WKB_EXTENDED, GEOS_WKB_ISO}) {
    SCOPED_TRACE(flavor);
    GEOSGeometry* g = GEOSWKTReader_read_r(m_h, reader, "POLYGON Z ((0 0 1, 0 1 1, 1 1 1, 1 0 1, 0 0 1))");
    // The writer is set up here because Write has no way to choose the flavour. The extended one
    // marks Z by a flag, 0x80000003 for a polygon, and the ISO one by the code 1003.
    GEOSWKBWriter* writer = GEOSWKBWriter_create_r(m_h);
    GEOSWKBWriter_setOutputDimension_r(m_h, writer, 3);
    GEOSWKBWriter_setFlavor_r(m_h, writer, flavor);
    size_t n = 0;
    unsigned char* wkb = GEOSWKBWriter_write_r(m_h, writer, g, &n);
    Bytes theirs(wkb, wkb + n);
    GEOSFree_r(m_h, wkb);
    GEOSWKBWriter_destroy_r(m_h, writer);
    GEOSGeom_destroy_r(m_h, g);
    Held<Envelope> e;
    e->PutCoords(7, 7, 8, 8);
    const Bytes before = ExportWkb(e.p);
    LONG size = static_cast<LONG>(theirs.size());
    EXPECT_EQ(e->ImportFromWkb(&size, theirs.data()), E_INVALIDARG);
    // The export holds all four bounds, so equal bytes mean that the box is still 7 7 8 8.
    EXPECT_EQ(ExportWkb(e.p), before);
  }
  GEOSWKTReader_destroy_r(m_h, reader);
}

// GEOS's Z point and multipoint read with their Zs, the geometry aware of Z and nothing else;
// what they write is the two-dimensional form.
TEST_F(GeosWkb, PointsAndMultipointsTakeGeosZForms) {
  GEOSWKTReader* reader = GEOSWKTReader_create_r(m_h);
  Bytes point = Write(GEOSWKTReader_read_r(m_h, reader, "POINT Z (1 2 3)"), GEOS_WKB_XDR, 3);
  Held<KOVA::Point> p;
  // The point starts out aware of M and point IDs but not of Z, so the check below shows that the
  // import replaces the awareness and does not add to it.
  p->put_AttributeAwareness(kovaAttrM | kovaAttrPointID);
  LONG n = static_cast<LONG>(point.size());
  ASSERT_EQ(p->ImportFromWkb(&n, point.data()), S_OK);
  // Five header bytes and three doubles.
  EXPECT_EQ(n, 29);
  double z = 0;
  LONG aware = 0;
  p->get_Z(&z);
  p->get_AttributeAwareness(&aware);
  EXPECT_EQ(z, 3);
  EXPECT_EQ(aware, kovaAttrZ);
  EXPECT_EQ(ExportWkb(p.p), Write(Point(1, 2), GEOS_WKB_NDR));

  Bytes multi = Write(GEOSWKTReader_read_r(m_h, reader, "MULTIPOINT Z ((1 2 3), (4 5 6))"), GEOS_WKB_NDR, 3);
  Held<Multipoint> mp;
  n = static_cast<LONG>(multi.size());
  ASSERT_EQ(mp->ImportFromWkb(&n, multi.data()), S_OK);
  // The count is followed by two Z points of 29 bytes, each with its own header, so 67 bytes are
  // consumed.
  EXPECT_EQ(n, 9 + 2 * 29);
  WKSPointZ read[2] = {};
  ASSERT_EQ(mp->QueryWKSPointZs(0, 2, read), S_OK);
  EXPECT_EQ(read[0].Z, 3);
  EXPECT_EQ(read[1].X, 4);
  EXPECT_EQ(read[1].Z, 6);
  // The Zs were read but are not written: the export equals GEOS's form of the same points without
  // Z.
  EXPECT_EQ(ExportWkb(mp.p), Write(MultiPoint({{1, 2}, {4, 5}}), GEOS_WKB_NDR));
  GEOSWKTReader_destroy_r(m_h, reader);
}

}  // namespace
}  // namespace KOVA
