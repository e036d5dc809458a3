// The multipoint and its point collection: editing positions, growth, flags, and the
// shape-buffer, WKB, drawing-record and stream forms with their readers' checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "framework/ResultCodes.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "vexa/platform/windows.h"
#include "unit/geometry/core/multipoint/MultipointTesting.h"
#include "support/TestStreams.h"

namespace {

using KOVA::Multipoint;

// Drives multipoints and their point collections through their interfaces and checks results,
// error codes and the exact bytes of the exported forms. The format tests turn a small multipoint
// into bytes, look at sizes and fields at fixed offsets, and read the bytes back. The
// damaged-input tests first store a point (7,7) in the target and look for it after the refused
// read, because a failed read must not alter the multipoint. Objects made with new start with one
// reference, which the test gives up by hand or through the destructor of Mp.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using vxtest::core::Coords;
using vxtest::core::Mp;

// Exports in two calls: the first asks for the size under the given flags, the second fills a
// buffer of just that size. Both calls need the same flags, since stripping an attribute changes
// the size. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value.
std::vector<BYTE> Shape(Multipoint* mp, LONG flags = 0) {
  LONG n = 0;
  EXPECT_EQ(mp->get_KOVAShapeSizeEx2(flags, &n), S_OK);
  std::vector<BYTE> b(static_cast<size_t>(n));
  EXPECT_EQ(mp->ExportToKOVAShapeEx2(flags, &n, b.data()), S_OK);
  EXPECT_EQ(static_cast<size_t>(n), b.size());
  return b;
}

// The caller owns the one reference of the new point and has to release it, even after adding the
// point to a multipoint.
IPoint* NewPoint(double x, double y) { return static_cast<IPoint*>(new KOVA::Point(x, y, nullptr)); }

VARIANT I4(LONG v) {
  VARIANT r;
  VariantInit(&r);
  V_VT(&r) = VT_I4;
  V_I4(&r) = v;
  return r;
}

// Capacity stays above the count, so reaching a step already grows the array: 15 points fit in 16,
// the 16th makes it 32. Below 256 points the step is 16 and from there on 256, which is why 240
// gives 256, 256 gives 512 and 512 gives 768.
TEST(PointCollection, CapacityGrowsInSteps) {
  KOVA::PointCollectionImpl pc;
  EXPECT_EQ(pc.Capacity(), 0);
  struct Step {
    LONG count, capacity;
  } steps[] = {{1, 16}, {15, 16}, {16, 32}, {32, 48}, {240, 256}, {256, 512}, {511, 512}, {512, 768}};
  // The count carries over from one step to the next, so the table must list rising counts; each
  // step adds just the missing points, one per call, to a single collection.
  LONG at = 0;
  for (const Step& s : steps) {
    for (; at < s.count; ++at) {
      WKSPoint p{static_cast<double>(at), 0};
      ASSERT_EQ(pc.InsertWKSPoints(-1, 1, &p), S_OK);
    }
    EXPECT_EQ(pc.Capacity(), s.capacity) << "after " << s.count << " points";
  }
}

// An M of -2e38 is read as "no value" and comes back as NaN, the same as an M that was NaN from
// the start. The ordinary 5 between them shows that the mapping is made per point.
TEST(PointCollection, ConstructionFromArraysMapsNoDataM) {
  WKSPoint xy[3] = {{0, 0}, {1, 1}, {2, 2}};
  double ms[3] = {-2e38, 5, kNaN};
  KOVA::PointCollectionImpl pc(3, xy, nullptr, ms, nullptr, kovaAttrM, nullptr);
  double m[3];
  for (int i = 0; i < 3; ++i) pc.PointAt(i)->get_M(&m[i]);
  EXPECT_TRUE(std::isnan(m[0]));
  EXPECT_EQ(m[1], 5);
  EXPECT_TRUE(std::isnan(m[2]));
}

// Positions of AddPoint on a collection of (0,0) and (1,1); the new point is (9,9).
TEST(Multipoint, AddPointPositions) {
  // "After i" lands where "before i + 1" would: after 0 gives index 1 and after -1 gives index 0.
  // "Before -1" is the exception and appends. Naming both positions is an error even if each is
  // valid alone. Because -1 is a meaningful position, "not given" needs another marker, -100.
  struct Case {
    const char* name;
    int before;  // -100: not given
    int after;
    HRESULT hr;
    LONG at;  // where (9,9) lands
  } cases[] = {
      {"append", -100, -100, S_OK, 2},   {"before 0", 0, -100, S_OK, 0},     {"after 0", -100, 0, S_OK, 1},
      {"before -1", -1, -100, S_OK, 2},  {"after -1", -100, -1, S_OK, 0},    {"after last", -100, 1, S_OK, 2},
      {"before 3", 3, -100, VX_E_INDEX_OUT_OF_RANGE, -1}, {"both", 0, 0, DISP_E_BADPARAMCOUNT, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mp mp;
    WKSPoint two[2] = {{0, 0}, {1, 1}};
    mp->AddWKSPoints(2, two);
    IPoint* p = NewPoint(9, 9);
    VARIANT b = I4(c.before), a = I4(c.after);
    // The marker becomes a null pointer here, so the method sees an omitted argument and not a
    // VARIANT that holds -100.
    EXPECT_EQ(mp->AddPoint(p, c.before == -100 ? nullptr : &b, c.after == -100 ? nullptr : &a), c.hr);
    std::vector<WKSPoint> got = Coords(mp.p);
    // A refused insert must leave the two starting points alone; the size tells whether the new
    // point slipped in before the error was returned.
    if (c.at < 0) {
      EXPECT_EQ(got.size(), 2u);
    } else {
      ASSERT_EQ(got.size(), 3u);
      EXPECT_EQ(got[static_cast<size_t>(c.at)].X, 9);
    }
    p->Release();
  }
}

// A position may arrive as text: the string "1" is converted and acts like the number 1, putting
// the new point between the two existing ones.
TEST(Multipoint, AddPointBeforeAsTextAndSharedObjects) {
  Mp mp;
  WKSPoint two[2] = {{0, 0}, {1, 1}};
  mp->AddWKSPoints(2, two);
  IPoint* p = NewPoint(9, 9);
  VARIANT text;
  VariantInit(&text);
  V_VT(&text) = VT_BSTR;
  V_BSTR(&text) = SysAllocString(L"1");
  EXPECT_EQ(mp->AddPoint(p, &text, nullptr), S_OK);
  // Frees the string allocated above; the multipoint has finished with the position once AddPoint
  // returns.
  VariantClear(&text);
  EXPECT_EQ(Coords(mp.p)[1].X, 9);
  // The stored object is the caller's: a change through it shows in the multipoint.
  p->PutCoords(7, 7);
  EXPECT_EQ(Coords(mp.p)[1].X, 7);
  p->Release();
}

// The first item is a valid point and the second a multipoint, so the bad member is met only after
// a good one. The count must still be 1: the call takes the whole array or nothing of it.
TEST(Multipoint, NonPointMemberLeavesCollectionUnchanged) {
  Mp mp, other;
  WKSPoint one{0, 0};
  mp->AddWKSPoints(1, &one);
  IGeometry* items[2] = {nullptr, static_cast<IGeometry5*>(other.p)};
  IPoint* p = NewPoint(1, 1);
  // QueryInterface adds a reference of its own, hence the separate releases of items[0] and p at
  // the end.
  p->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&items[0]));
  EXPECT_EQ(mp->AddGeometries(2, items), VX_E_NOT_A_POINT);
  EXPECT_EQ(Coords(mp.p).size(), 1u);
  items[0]->Release();
  p->Release();
}

// Adding points ends the known-simple state, while replacing a point or moving the whole
// multipoint keeps it. The four edits have the changed flag in common.
TEST(Multipoint, EditsSetChangedAndEndKnownSimplicity) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    HRESULT (*edit)(Multipoint*);
    bool stillKnownSimple;
  } cases[] = {
      {"AddWKSPoints", [](Multipoint* m) { WKSPoint p{5, 5}; return m->AddWKSPoints(1, &p); }, false},
      {"AddWKSPointZs", [](Multipoint* m) { WKSPointZ p{5, 5, 1}; return m->AddWKSPointZs(1, &p); }, false},
      {"UpdatePoint", [](Multipoint* m) { IPoint* p = NewPoint(5, 5); HRESULT hr = m->UpdatePoint(0, p); p->Release(); return hr; }, true},
      {"Move", [](Multipoint* m) { return m->Move(1, 1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mp mp;
    WKSPoint one{0, 0};
    mp->AddWKSPoints(1, &one);
    mp->put_IsKnownSimple(VARIANT_TRUE);
    // Cleared last, after the setup calls, so that a flag found set below can only come from the
    // edit under test.
    mp->put_Changed(VARIANT_FALSE);
    ASSERT_EQ(c.edit(mp.p), S_OK);
    VARIANT_BOOL changed = VARIANT_FALSE, simple = VARIANT_FALSE;
    mp->get_Changed(&changed);
    mp->get_IsKnownSimple(&simple);
    EXPECT_EQ(changed, VARIANT_TRUE);
    EXPECT_EQ(simple != 0, c.stillKnownSimple);
  }
}

// The point (11,12) is (1,2) away from the origin (10,10). Doubling gives (2,4), hence (12,14). A
// quarter turn counterclockwise makes that (-4,2), hence (6,12), and the move ends at (7,10).
TEST(Multipoint, MoveScaleRotate) {
  Mp mp;
  WKSPoint p{11, 12};
  mp->AddWKSPoints(1, &p);
  IPoint* origin = NewPoint(10, 10);
  EXPECT_EQ(mp->Scale(origin, 2, 2), S_OK);
  EXPECT_EQ(Coords(mp.p)[0].X, 12);
  EXPECT_EQ(Coords(mp.p)[0].Y, 14);
  EXPECT_EQ(mp->Rotate(origin, std::acos(-1.0) / 2), S_OK);
  // The sine and cosine of a computed angle are not exact, so from here on the results are
  // compared with a tolerance.
  EXPECT_NEAR(Coords(mp.p)[0].X, 6, 1e-12);
  EXPECT_NEAR(Coords(mp.p)[0].Y, 12, 1e-12);
  EXPECT_EQ(mp->Move(1, -2), S_OK);
  WKSEnvelope e;
  // With a single point the envelope's minimum is the point itself, so this also shows that the
  // extent follows the edits.
  mp->QueryWKSEnvelope(&e);
  EXPECT_NEAR(e.XMin, 7, 1e-12);
  EXPECT_NEAR(e.YMin, 10, 1e-12);
  origin->Release();
}

TEST(Multipoint, AttributeAwarenessAndMultiply) {
  Mp mp;
  // A bit above the low byte makes the whole mask invalid, whereas the unused bit 0x20 in 0xF0 is
  // silently dropped and leaves 0xD0. DropAttribute judges the same two bits the other way round:
  // 0x20 is refused and 0x100 accepted.
  EXPECT_EQ(mp->put_AttributeAwareness(0x1D0), E_INVALIDARG);
  EXPECT_EQ(mp->put_AttributeAwareness(0xF0), S_OK);
  LONG mask = 0;
  mp->get_AttributeAwareness(&mask);
  EXPECT_EQ(mask, 0xD0);
  EXPECT_EQ(mp->DropAttribute(0x20), E_INVALIDARG);
  EXPECT_EQ(mp->DropAttribute(0x100), S_OK);
  _WKSPointVA va[2] = {{0, 0, kNaN, 1, 0}, {1, 1, kNaN, 3, 0}};
  mp->AddWKSPointVA(2, va);
  // A negative factor swaps the ends of the range: Ms of 1 and 3 become -2 and -6, so the old
  // maximum supplies the new minimum.
  EXPECT_EQ(mp->MultiplyMs(-2), S_OK);
  double lo = 0, hi = 0;
  mp->get_MMin(&lo);
  mp->get_MMax(&hi);
  EXPECT_EQ(lo, -6);
  EXPECT_EQ(hi, -2);
  Mp plain;
  EXPECT_EQ(plain->get_ZMin(&lo), VX_E_NOT_Z_AWARE);
}

// The header takes 4 bytes of type, 32 of envelope and 4 of point count. With no points nothing
// follows it, and the count at offset 36 is 0.
TEST(Multipoint, EmptyShapeIsFortyBytes) {
  Mp mp;
  std::vector<BYTE> b = Shape(mp.p);
  ASSERT_EQ(b.size(), 40u);
  int32_t type, n;
  std::memcpy(&type, b.data(), 4);
  std::memcpy(&n, b.data() + 36, 4);
  EXPECT_EQ(type, 8);
  EXPECT_EQ(n, 0);
  LONG t = 0, m = 1;
  mp->QueryKOVAShapeType(&t, &m);
  EXPECT_EQ(t, 8);
  EXPECT_EQ(m, 0);
}

// Two points with Z take 104 bytes: 40 of header, 32 of coordinates, 16 of Z range and 16 of Zs.
// The range therefore starts at 72 and the Zs at 88.
TEST(Multipoint, ZShapeFormAndRoundTrip) {
  Mp mp;
  mp->put_ZAware(VARIANT_TRUE);
  WKSPointZ p[2] = {{1, 2, 5}, {3, 4, kNaN}};
  mp->AddWKSPointZs(2, p);
  std::vector<BYTE> b = Shape(mp.p);
  ASSERT_EQ(b.size(), 104u);
  int32_t type;
  double env[4], zr[2], zs[2];
  std::memcpy(&type, b.data(), 4);
  std::memcpy(env, b.data() + 4, 32);
  std::memcpy(zr, b.data() + 72, 16);
  std::memcpy(zs, b.data() + 88, 16);
  EXPECT_EQ(type, 20);
  EXPECT_EQ(env[0], 1);
  EXPECT_EQ(env[3], 4);
  // The NaN takes no part in the range, so both ends are 5; among the Zs it is written as the
  // lowest finite double.
  EXPECT_EQ(zr[0], 5);
  EXPECT_EQ(zr[1], 5);
  EXPECT_EQ(zs[1], -1.7976931348623157e308);
  LONG off = 0;
  // The offset answers for the latest export, so it has to be asked before the next one. After the
  // export without Zs the same question gives -1.
  mp->GetModifierOffset(static_cast<LONG>(0x80000000u), &off);
  EXPECT_EQ(off, 72);
  EXPECT_EQ(Shape(mp.p, kovaShapeExportStripZs).size(), 72u);
  mp->GetModifierOffset(static_cast<LONG>(0x80000000u), &off);
  EXPECT_EQ(off, -1);

  Mp back;
  LONG n = static_cast<LONG>(b.size());
  ASSERT_EQ(back->ImportFromKOVAShape(&n, b.data()), S_OK);
  EXPECT_EQ(n, 104);
  // Equal bytes prove that the stored lowest double was read back as "no value": taken as a
  // number, it would have become the lower end of the Z range.
  EXPECT_EQ(Shape(back.p), b);
}

TEST(Multipoint, ExportRefusesShortBuffer) {
  Mp mp;
  WKSPoint p[2] = {{1, 2}, {3, 4}};
  mp->AddWKSPoints(2, p);
  // Two points need 72 bytes, so this buffer is one short. The 0xAB filling reveals a partial
  // write: the size must be checked before the first byte is stored.
  std::vector<BYTE> b(71, 0xAB);
  LONG n = 71;
  EXPECT_EQ(mp->ExportToKOVAShape(&n, b.data()), E_INVALIDARG);
  EXPECT_EQ(std::count(b.begin(), b.end(), 0xAB), 71);
}

// Readers that are handed damaged buffers fail and leave the multipoint as it was.
TEST(Multipoint, ShapeReaderRefusesDamagedBuffers) {
  // The undamaged form has 72 bytes, with the type in the low byte at 0, modifier bits in byte 3
  // and the count at 36. Faults in the type give the wrong-type code, faults in count or length an
  // invalid argument.
  Mp src;
  WKSPoint p[2] = {{1, 2}, {3, 4}};
  src->AddWKSPoints(2, p);
  std::vector<BYTE> good = Shape(src.p);
  struct Case {
    const char* name;
    void (*damage)(std::vector<BYTE>&);
    HRESULT hr;
  } cases[] = {
      {"low byte 3", [](std::vector<BYTE>& b) { b[0] = 3; }, VX_E_WRONG_TYPE},
      {"curve modifier", [](std::vector<BYTE>& b) { b[3] = 0x20; }, VX_E_WRONG_TYPE},
      {"count beyond length", [](std::vector<BYTE>& b) { int32_t n = 0x7FFFFFF0; std::memcpy(&b[36], &n, 4); }, E_INVALIDARG},
      // 16 x 2^28 wraps to 0 in 32 bits: the count would seem to fit the 40-byte header.
      {"count that wraps in 32 bits", [](std::vector<BYTE>& b) { b.resize(40); int32_t n = 0x10000000; std::memcpy(&b[36], &n, 4); }, E_INVALIDARG},
      {"type above the last", [](std::vector<BYTE>& b) { b[0] = 54; }, VX_E_WRONG_TYPE},
      {"negative count", [](std::vector<BYTE>& b) { int32_t n = -1; std::memcpy(&b[36], &n, 4); }, E_INVALIDARG},
      {"cut short", [](std::vector<BYTE>& b) { b.pop_back(); }, E_INVALIDARG},
      {"ID bit, no ID block", [](std::vector<BYTE>& b) { b[3] = 0x10; }, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case damages a fresh copy, so the faults never add up.
    std::vector<BYTE> b = good;
    c.damage(b);
    Mp mp;
    WKSPoint keep{7, 7};
    mp->AddWKSPoints(1, &keep);
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(mp->ImportFromKOVAShape(&n, b.data()), c.hr);
    ASSERT_EQ(Coords(mp.p).size(), 1u);
    EXPECT_EQ(Coords(mp.p)[0].X, 7);
  }
}

TEST(Multipoint, ImportRecomputesTheExtent) {
  Mp src;
  WKSPoint p[2] = {{1, 2}, {3, 4}};
  src->AddWKSPoints(2, p);
  std::vector<BYTE> b = Shape(src.p);
  // Overwrites the envelope behind the type with a far larger one. The reader has to take the
  // extent from the points, giving 1 and 4 where the buffer claims -100 and 100.
  double lie[4] = {-100, -100, 100, 100};
  std::memcpy(&b[4], lie, 32);
  Mp mp;
  LONG n = static_cast<LONG>(b.size());
  ASSERT_EQ(mp->ImportFromKOVAShape(&n, b.data()), S_OK);
  WKSEnvelope e;
  mp->QueryWKSEnvelope(&e);
  EXPECT_EQ(e.XMin, 1);
  EXPECT_EQ(e.YMax, 4);
}

// Builds the reference bytes by hand, independently of the exporter: 9 bytes of header and 21 for
// each of the points (1,2) and (3,4), 51 in all. The swaps assume a little-endian machine.
std::vector<BYTE> TwoPointWkb(bool bigEndian) {
  std::vector<BYTE> b;
  auto u32 = [&](uint32_t v) {
    if (bigEndian) v = __builtin_bswap32(v);
    BYTE t[4];
    std::memcpy(t, &v, 4);
    b.insert(b.end(), t, t + 4);
  };
  auto f64 = [&](double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    // Swapped as an integer, since reversed bytes held in a double could form a NaN and be altered
    // on the way.
    if (bigEndian) v = __builtin_bswap64(v);
    BYTE t[8];
    std::memcpy(t, &v, 8);
    b.insert(b.end(), t, t + 8);
  };
  b.push_back(bigEndian ? 0 : 1);
  u32(4);
  u32(2);
  for (double x : {1.0, 3.0}) {
    b.push_back(bigEndian ? 0 : 1);
    u32(1);
    f64(x);
    f64(x + 1);
  }
  return b;
}

TEST(Multipoint, WkbBothByteOrdersAndCallersBytesUntouched) {
  Mp src;
  WKSPoint p[2] = {{1, 2}, {3, 4}};
  src->AddWKSPoints(2, p);
  LONG n = 0;
  src->get_WkbSize(&n);
  ASSERT_EQ(n, 51);
  std::vector<BYTE> out(51);
  ASSERT_EQ(src->ExportToWkb(&n, out.data()), S_OK);
  EXPECT_EQ(out, TwoPointWkb(false));
  for (bool be : {false, true}) {
    std::vector<BYTE> in = TwoPointWkb(be), copy = in;
    Mp mp;
    n = static_cast<LONG>(in.size());
    ASSERT_EQ(mp->ImportFromWkb(&n, in.data()), S_OK);
    EXPECT_EQ(n, 51);
    // A reader that swapped big-endian numbers in place would pass the coordinate check but change
    // the caller's buffer; the copy catches that.
    EXPECT_EQ(in, copy);
    EXPECT_EQ(Coords(mp.p)[1].Y, 4);
  }
}

// The first point fills bytes 9 to 29, so the second has its byte order at 30 and its type at 31.
// Byte 8 is the top byte of the little-endian count. Damaging the second point shows that the
// reader checks beyond the first.
TEST(Multipoint, WkbReaderChecksEveryPart) {
  struct Case {
    const char* name;
    void (*damage)(std::vector<BYTE>&);
  } cases[] = {
      {"line string", [](std::vector<BYTE>& b) { b[1] = 2; }},
      {"part not a point", [](std::vector<BYTE>& b) { b[31] = 2; }},
      {"part byte order", [](std::vector<BYTE>& b) { b[30] = 7; }},
      {"count beyond length", [](std::vector<BYTE>& b) { b[8] = 0x7F; }},
      {"cut short", [](std::vector<BYTE>& b) { b.resize(50); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> b = TwoPointWkb(false);
    c.damage(b);
    Mp mp;
    WKSPoint keep{7, 7};
    mp->AddWKSPoints(1, &keep);
    LONG n = static_cast<LONG>(b.size());
    EXPECT_EQ(mp->ImportFromWkb(&n, b.data()), E_INVALIDARG);
    EXPECT_EQ(Coords(mp.p).size(), 1u);
  }
}

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3. The record is five 32-bit
// integers, so 20 bytes suffice and 19 are refused.
TEST(Multipoint, DrawingRecordFitsItsReportedSize) {
  Mp mp;
  WKSPoint p{2.5, -2.5};
  mp->AddWKSPoints(1, &p);
  std::vector<BYTE> b(20);
  BYTE* buffer = b.data();
  LONG n = 20;
  ASSERT_EQ(mp->ExportToWin32Shape(nullptr, nullptr, &n, &buffer, 0, nullptr), S_OK);
  EXPECT_EQ(n, 20);
  int32_t v[5];
  std::memcpy(v, b.data(), 20);
  EXPECT_EQ(v[0], 12);
  EXPECT_EQ(v[1], 1);
  EXPECT_EQ(v[2], 3);
  EXPECT_EQ(v[3], -3);
  EXPECT_EQ(v[4], 13);
  n = 19;
  EXPECT_EQ(mp->ExportToWin32Shape(nullptr, nullptr, &n, &buffer, 0, nullptr), E_INVALIDARG);
}

// Returns a stream the caller must release; its memory goes with the last reference. Writing
// leaves the position at the end, so it is set back for the reader.
IStream* StreamOf(const std::vector<BYTE>& b) {
  IStream* s = nullptr;
  CreateStreamOnHGlobal(nullptr, TRUE, &s);
  ULONG w = 0;
  if (!b.empty()) s->Write(b.data(), static_cast<ULONG>(b.size()), &w);
  LARGE_INTEGER zero{};
  s->Seek(zero, STREAM_SEEK_SET, nullptr);
  return s;
}

// An empty multipoint takes 62 bytes: 2 of version, 4 of length, 40 of shape and 16 that mark the
// absent spatial reference. The second half saves Z, M and ID values, one Z being NaN, and
// compares the bytes of a second save.
TEST(Multipoint, StreamFormRoundTrips) {
  Mp mp;
  IStream* s = StreamOf({});
  ASSERT_EQ(mp->Save(s, TRUE), S_OK);
  std::vector<BYTE> empty = vxtest::Contents(s);
  ASSERT_EQ(empty.size(), 2u + 4 + 40 + 16);
  EXPECT_EQ(empty[0], 2);
  EXPECT_EQ(empty[2], 40);
  ULARGE_INTEGER max{};
  mp->GetSizeMax(&max);
  EXPECT_EQ(max.QuadPart, empty.size());  // the null marker of the spatial reference counts
  s->Release();

  mp->put_AttributeAwareness(0xD0);
  _WKSPointVA va[2] = {{1, 2, 3, 4, 5}, {6, 7, kNaN, 9, 10}};
  mp->AddWKSPointVA(2, va);
  s = StreamOf({});
  ASSERT_EQ(mp->Save(s, TRUE), S_OK);
  std::vector<BYTE> saved = vxtest::Contents(s);
  Mp back;
  // Reads the stream that Contents has just looked through, so it relies on that helper leaving
  // the position at the start.
  ASSERT_EQ(back->Load(s), S_OK);
  IStream* again = StreamOf({});
  back->Save(again, TRUE);
  EXPECT_EQ(vxtest::Contents(again), saved);
  again->Release();
  s->Release();
}

// A length of 0x7FFFFFFF with four bytes behind it must end as a read fault, as must a length cut
// after its first byte. A stream with nothing in it is no error and gives S_FALSE.
TEST(Multipoint, StreamReaderRefusesDamagedFrames) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    HRESULT hr;
  } cases[] = {
      {"version 3", {3, 0, 40, 0, 0, 0}, E_FAIL},
      {"length far beyond the data", {2, 0, 0xFF, 0xFF, 0xFF, 0x7F, 8, 0, 0, 0}, STG_E_READFAULT},
      {"cut inside the length", {2, 0, 40}, STG_E_READFAULT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mp mp;
    WKSPoint keep{7, 7};
    mp->AddWKSPoints(1, &keep);
    IStream* s = StreamOf(c.bytes);
    EXPECT_EQ(mp->Load(s), c.hr);
    EXPECT_EQ(Coords(mp.p).size(), 1u);
    s->Release();
  }
  Mp mp;
  IStream* s = StreamOf({});
  EXPECT_EQ(mp->Load(s), S_FALSE);
  s->Release();
}

TEST(Multipoint, CloneCopiesPointsAndClearsFlags) {
  Mp mp;
  WKSPoint p[2] = {{1, 2}, {3, 4}};
  mp->AddWKSPoints(2, p);
  mp->put_IsKnownSimple(VARIANT_TRUE);
  IClone* copy = nullptr;
  ASSERT_EQ(mp->Clone(&copy), S_OK);
  auto* c = static_cast<Multipoint*>(copy);
  // Both flags start as the opposite of what is expected, so a getter that wrote nothing would
  // fail the test.
  VARIANT_BOOL changed = VARIANT_TRUE, simple = VARIANT_TRUE, equal = VARIANT_FALSE;
  c->get_Changed(&changed);
  c->get_IsKnownSimple(&simple);
  EXPECT_EQ(changed, VARIANT_FALSE);
  EXPECT_EQ(simple, VARIANT_FALSE);
  EXPECT_EQ(mp->IsEqual(copy, &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  IPoint *a = nullptr, *b = nullptr;
  mp->get_Point(0, &a);
  c->get_Point(0, &b);
  // The points are equal but are different objects, so editing one through the clone cannot reach
  // the original.
  EXPECT_NE(a, b);
  a->Release();
  b->Release();
  IClone* point = static_cast<IClone*>(new KOVA::Point(1, 2, nullptr));
  EXPECT_EQ(mp->Assign(point), VX_E_WRONG_TYPE);
  EXPECT_EQ(mp->IsEqual(point, &equal), S_FALSE);
  point->Release();
  copy->Release();
}

}  // namespace
