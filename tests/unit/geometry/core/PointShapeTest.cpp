// The point's shape buffer, WKB and stream forms, byte for byte, and their readers' handling
// of damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/ResultCodes.h"
#include "framework/Unknown.h"
#include "geometry/core/Point.h"
#include "obcore/obcore.h"
#include "support/TestStreams.h"

using KOVA::Point;

namespace {

// Expected X and Y of an empty point in the shape form. It is an ordinary finite double, so isnan
// does not detect it.
constexpr double c_NoData = -DBL_MAX;

// The cast gives the null a type and so selects the constructor that takes an IUnknown pointer.
Point* NewPoint() { return new Point(static_cast<IUnknown*>(nullptr)); }

// Owns one reference to a fresh point and releases it at scope end, also when an ASSERT leaves the
// test early. Pass the holder by its raw pointer and don't copy it: two holders of one pointer
// would release it twice.
struct PointHolder {
  Point* p = NewPoint();
  ~PointHolder() { p->Release(); }
  Point* operator->() { return p; }
};

// Asks for the size first, allocates exactly that much, then exports. The checks are EXPECT rather
// than ASSERT because a gtest ASSERT returns without a value and can't be used in a function that
// returns one.
std::vector<BYTE> Export(Point* p, LONG flags) {
  LONG size = 0;
  EXPECT_EQ(p->get_KOVAShapeSizeEx2(flags, &size), S_OK);
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  // Goes in as the buffer's capacity and comes back as the number of bytes written.
  LONG written = size;
  EXPECT_EQ(p->ExportToKOVAShapeEx2(flags, &written, bytes.data()), S_OK);
  EXPECT_EQ(written, size);
  return bytes;
}

// Copies the bytes out instead of casting the pointer, since the packed forms put doubles at
// offsets such as 4 and 12, which are not multiples of 8. The offset is not checked against the
// buffer, so callers assert the size first.
template <class T>
T At(const std::vector<BYTE>& b, size_t offset) {
  T v;
  std::memcpy(&v, b.data() + offset, sizeof v);
  return v;
}

// Configures a point at (1, 2) with the given awareness and Z 3, M 4, ID 7.
void Make(Point* p, LONG awareness) {
  p->PutCoords(1, 2);
  p->put_AttributeAwareness(awareness);
  if (awareness & 128) p->put_Z(3);
  if (awareness & 64) p->put_M(4);
  if (awareness & 16) p->put_ID(7);
}

// One row of the table below: what to export and the exact layout expected. Offsets count from the
// start of the buffer, and -1 says that the attribute is absent.
struct ShapeCase {
  LONG awareness;
  LONG flags;
  // Type number and modifier bits joined, as they stand in the first four bytes. The same value
  // must come back from QueryKOVAShapeType as two parts.
  uint32_t typeWord;
  size_t size;
  LONG zOffset, mOffset, idOffset;
};

class PointShapeForms : public ::testing::TestWithParam<ShapeCase> {};

// Optional parts follow the type word and the coordinates in the order Z, M, ID. With all three, Z
// sits at 4 + 16 = 20, M at 28 and the ID at 36, for 40 bytes in total; without Z, M moves up to
// 20.
TEST_P(PointShapeForms, ExportReimportAndOffsets) {
  const ShapeCase& c = GetParam();
  PointHolder p;
  Make(p.p, c.awareness);
  std::vector<BYTE> b = Export(p.p, c.flags);
  ASSERT_EQ(b.size(), c.size);
  EXPECT_EQ(At<uint32_t>(b, 0), c.typeWord);
  EXPECT_EQ(At<double>(b, 4), 1.0);
  EXPECT_EQ(At<double>(b, 12), 2.0);
  if (c.zOffset >= 0) {
    EXPECT_EQ(At<double>(b, c.zOffset), 3.0);
  }
  if (c.mOffset >= 0) {
    EXPECT_EQ(At<double>(b, c.mOffset), 4.0);
  }
  if (c.idOffset >= 0) {
    EXPECT_EQ(At<int32_t>(b, c.idOffset), 7);
  }
  LONG offset = 0;
  // These queries must stay after the export, because they describe the form just written and not
  // the point's awareness. A point aware of Z, M and ID that was exported with flag 64 reports -1
  // for the ID.
  p->GetModifierOffset(static_cast<LONG>(0x80000000u), &offset);
  EXPECT_EQ(offset, c.zOffset);
  p->GetModifierOffset(0x40000000, &offset);
  EXPECT_EQ(offset, c.mOffset);
  p->GetModifierOffset(0x10000000, &offset);
  EXPECT_EQ(offset, c.idOffset);
  LONG type = 0, modifiers = 0;
  ASSERT_EQ(p->QueryKOVAShapeType(&type, &modifiers), S_OK);
  EXPECT_EQ(static_cast<uint32_t>(type) | static_cast<uint32_t>(modifiers), c.typeWord);

  PointHolder q;
  LONG size = static_cast<LONG>(b.size());
  ASSERT_EQ(q->ImportFromKOVAShape(&size, b.data()), S_OK);
  EXPECT_EQ(size, static_cast<LONG>(b.size()));
  // The import takes its awareness from the type word, so exporting with no flags reproduces even
  // a stripped form. A 36-byte type 11 buffer made from a point with an ID comes back as the same
  // 36 bytes.
  std::vector<BYTE> again = Export(q.p, 0);
  EXPECT_EQ(again, b);
}

const LONG Z = 128, M = 64, ID = 16;
// The first eight rows cover each combination of the three attributes without flags. The others
// show the flags at work: 64 removes the ID, 16 removes Z and 32 removes M, while the last row
// sets a group of other bits and still expects the plain Z and M layout.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, PointShapeForms,
    ::testing::Values(ShapeCase{0, 0, 1, 20, -1, -1, -1}, ShapeCase{Z, 0, 9, 28, 20, -1, -1},
                      ShapeCase{M, 0, 21, 28, -1, 20, -1}, ShapeCase{Z | M, 0, 11, 36, 20, 28, -1},
                      ShapeCase{ID, 0, 0x10000000u | 52, 24, -1, -1, 20},
                      ShapeCase{Z | ID, 0, 0x90000000u | 52, 32, 20, -1, 28},
                      ShapeCase{M | ID, 0, 0x50000000u | 52, 32, -1, 20, 28},
                      ShapeCase{Z | M | ID, 0, 0xD0000000u | 52, 40, 20, 28, 36},
                      ShapeCase{Z | M | ID, 64, 11, 36, 20, 28, -1}, ShapeCase{Z | M | ID, 16 | 64, 21, 28, -1, 20, -1},
                      ShapeCase{Z | M | ID, 16 | 32 | 64, 1, 20, -1, -1, -1},
                      ShapeCase{Z | M, 1 | 2 | 4 | 128 | 256 | 512 | 1024 | 2048, 11, 36, 20, 28, -1}));

TEST(PointShape, EmptyPointWritesNoDataOrNaNAndReadsBackEmpty) {
  PointHolder p;
  std::vector<BYTE> b = Export(p.p, 0);
  ASSERT_EQ(b.size(), 20u);
  EXPECT_EQ(At<uint32_t>(b, 0), 1u);
  EXPECT_EQ(At<double>(b, 4), c_NoData);
  EXPECT_EQ(At<double>(b, 12), c_NoData);
  // Flag 8 makes the export write NaN for an empty point instead of the no-data number.
  std::vector<BYTE> raw = Export(p.p, 8);
  EXPECT_TRUE(std::isnan(At<double>(raw, 4)));

  PointHolder q;
  // The target starts with coordinates, so its emptiness afterwards can only come from the import.
  q->PutCoords(5, 5);
  LONG size = 20;
  ASSERT_EQ(q->ImportFromKOVAShape(&size, b.data()), S_OK);
  VARIANT_BOOL empty = VARIANT_FALSE;
  // The return code carries the answer too: S_OK for an empty point, S_FALSE for one that is not.
  EXPECT_EQ(q->get_IsEmpty(&empty), S_OK);
}

// With no exported form to describe, the type is worked out from the awareness: Z and ID give type
// 52 with modifiers 0x80000000 | 0x10000000 = 0x90000000.
TEST(PointShape, TypeBeforeAnyExportFollowsAwareness) {
  PointHolder p;
  p->PutCoords(1, 2);
  p->put_ZAware(VARIANT_TRUE);
  p->put_PointIDAware(VARIANT_TRUE);
  LONG type = 0, modifiers = 0;
  ASSERT_EQ(p->QueryKOVAShapeType(&type, &modifiers), S_OK);
  EXPECT_EQ(type, 52);
  EXPECT_EQ(static_cast<uint32_t>(modifiers), 0x90000000u);
}

// A damaged or short buffer is refused, and the point keeps everything it had.
struct BadShape {
  const char* name;
  std::vector<BYTE> bytes;
  // The size told to the reader, kept apart from the vector's length. Most short cases hold a
  // complete buffer and merely claim one byte less, such as 19 of 20.
  LONG size;
  HRESULT expected;
};

// Builds a buffer of the given length that starts with the type word and is otherwise zero. It is
// made at least four bytes long for the copy and cut afterwards, so Word(1, 3) holds the first
// three bytes of the word.
std::vector<BYTE> Word(uint32_t w, size_t total) {
  std::vector<BYTE> b(total < 4 ? 4 : total, 0);
  std::memcpy(b.data(), &w, 4);
  b.resize(total);
  return b;
}

TEST(PointShape, DamagedBuffersAreRefusedAndLeaveThePointUnchanged) {
  // The wrong-type rows supply 40 bytes, the longest point form, so that length can't be the
  // reason for the refusal.
  const BadShape cases[] = {
      {"short type word", Word(1, 3), 3, E_INVALIDARG},
      {"plain point cut short", Word(1, 20), 19, E_INVALIDARG},
      {"Z point cut short", Word(9, 28), 27, E_INVALIDARG},
      {"ID point cut short", Word(0x10000000u | 52, 24), 23, E_INVALIDARG},
      {"size larger than type word allows is fine but smaller is not", Word(0xD0000000u | 52, 40), 39, E_INVALIDARG},
      {"negative size", Word(1, 20), -5, E_INVALIDARG},
      {"curve modifier", Word(0x20000000u | 52, 40), 40, VX_E_WRONG_TYPE},
      {"polyline", Word(3, 40), 40, VX_E_WRONG_TYPE},
      {"type 1 with high bits", Word(0x00010001u, 40), 40, VX_E_WRONG_TYPE},
  };
  for (const BadShape& c : cases) {
    SCOPED_TRACE(c.name);
    PointHolder p;
    // The damaged buffers hold zeros after the type word, so a reader that stored coordinates
    // before finishing its checks would turn X from 1 into 0.
    Make(p.p, 128);
    // Cleared after the setup, so that a refused import which still marks the point as changed is
    // noticed.
    p->put_Changed(VARIANT_FALSE);
    std::vector<BYTE> bytes = c.bytes;
    LONG size = c.size;
    EXPECT_EQ(p->ImportFromKOVAShape(&size, bytes.data()), c.expected);
    double x = 0, z = 0;
    p->get_X(&x);
    p->get_Z(&z);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(z, 3);
    VARIANT_BOOL changed = VARIANT_TRUE;
    p->get_Changed(&changed);
    EXPECT_EQ(changed, VARIANT_FALSE);
  }
}

TEST(PointShape, GeneralTypeIgnoresMiddleBitsAndNullShapeEmpties) {
  PointHolder p;
  // For type 52 the bits between the low byte and the modifiers are ignored, and with no modifier
  // set the record is a plain 20 bytes. Type 1 gets no such leniency: 0x00010001 is refused in the
  // test above.
  std::vector<BYTE> b = Word(0x00FFFF00u | 52, 20);
  LONG size = 20;
  EXPECT_EQ(p->ImportFromKOVAShape(&size, b.data()), S_OK);
  EXPECT_EQ(size, 20);
  p->PutCoords(1, 2);
  // Type word 0 is a complete record of four bytes. Reading it succeeds and empties the point.
  std::vector<BYTE> null = Word(0, 4);
  size = 4;
  EXPECT_EQ(p->ImportFromKOVAShape(&size, null.data()), S_OK);
  EXPECT_EQ(size, 4);
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(p->get_IsEmpty(&empty), S_OK);
}

// One rule for every reader: X or Y NaN (or no-data) is an empty point.
std::vector<BYTE> PlainShape(double x, double y) {
  std::vector<BYTE> b = Word(1, 20);
  std::memcpy(b.data() + 4, &x, 8);
  std::memcpy(b.data() + 12, &y, 8);
  return b;
}

std::vector<BYTE> PlainWkb(double x, double y) {
  // WKB begins with one byte for the byte order, 1 meaning little-endian, and a four-byte geometry
  // type, 1 meaning point. The coordinates follow at 5 and 13, which makes 21 bytes.
  std::vector<BYTE> b{1, 1, 0, 0, 0};
  b.resize(21);
  std::memcpy(b.data() + 5, &x, 8);
  std::memcpy(b.data() + 13, &y, 8);
  return b;
}

TEST(PointReaders, EmptyWhenXOrYIsNaN) {
  const double nan = std::nan("");
  const struct {
    double x, y;
    bool empty;
    bool wkbEmpty;  // WKB has no no-data value
  } cases[] = {{3, nan, true, true}, {nan, 3, true, true}, {3, c_NoData, true, false}, {nan, nan, true, true},
               {3, 4, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    PointHolder shape, wkb;
    std::vector<BYTE> b = PlainShape(c.x, c.y);
    LONG size = static_cast<LONG>(b.size());
    ASSERT_EQ(shape->ImportFromKOVAShape(&size, b.data()), S_OK);
    EXPECT_EQ(shape->IsEmptyPoint(), c.empty);
    std::vector<BYTE> w = PlainWkb(c.x, c.y);
    size = static_cast<LONG>(w.size());
    ASSERT_EQ(wkb->ImportFromWkb(&size, w.data()), S_OK);
    // The row (3, no-data) is where the readers part: the shape and stream forms give an empty
    // point, while WKB keeps the number as a real Y.
    EXPECT_EQ(wkb->IsEmptyPoint(), c.wkbEmpty);
    // The stream carries the shape form: its reader judges alike.
    std::vector<BYTE> frame(6);
    // Version 1 lets the frame end right after the shape. A version 2 frame would also need the
    // spatial reference part, or Load would fail with a read fault.
    int16_t version = 1;
    int32_t length = 20;
    std::memcpy(frame.data(), &version, 2);
    std::memcpy(frame.data() + 2, &length, 4);
    frame.insert(frame.end(), b.begin(), b.end());
    IStream* in = nullptr;
    ASSERT_EQ(VxCreateMemoryStream(frame.data(), static_cast<ULONG>(frame.size()), &in), S_OK);
    PointHolder stream;
    stream->PutCoords(1, 1);
    EXPECT_EQ(stream->Load(in), S_OK);
    in->Release();
    EXPECT_EQ(stream->IsEmptyPoint(), c.empty);
  }
}

// Peers write a point Z record (type 11) without its optional M: the length tells.
TEST(PointShape, PointZRecordWithoutMeasure) {
  std::vector<BYTE> b = Word(11, 28);
  const double x = 1, y = 2, z = 3, m = 4;
  std::memcpy(b.data() + 4, &x, 8);
  std::memcpy(b.data() + 12, &y, 8);
  std::memcpy(b.data() + 20, &z, 8);
  const struct {
    const char* name;
    size_t length;
    LONG awareness;
    LONG read;
  } cases[] = {{"without M", 28, 128, 28}, {"M cut by the length", 35, 128, 28}, {"with M", 36, 128 | 64, 36}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bytes = b;
    bytes.resize(c.length);
    // Only the 36-byte case has room for M at offset 28. At 35 bytes just seven of its eight bytes
    // are there, so the reader must take 28 bytes and report the point as having Z alone.
    if (c.length >= 36) std::memcpy(bytes.data() + 28, &m, 8);
    PointHolder p;
    // Awareness of M is set beforehand to show that the import replaces it: the records without M
    // must leave 128, not 128 | 64.
    p->put_MAware(VARIANT_TRUE);
    LONG size = static_cast<LONG>(bytes.size());
    ASSERT_EQ(p->ImportFromKOVAShape(&size, bytes.data()), S_OK);
    EXPECT_EQ(size, c.read);
    EXPECT_EQ(p->Awareness(), c.awareness);
    double v = 0;
    EXPECT_EQ(p->get_Z(&v), S_OK);
    EXPECT_EQ(v, 3);
    if (c.awareness & 64) {
      p->get_M(&v);
      EXPECT_EQ(v, 4);
    }
  }
  // Shorter than the Z form is still refused.
  PointHolder p;
  LONG size = 27;
  EXPECT_EQ(p->ImportFromKOVAShape(&size, b.data()), E_INVALIDARG);
}

TEST(PointShape, FlagAndModifierChecks) {
  PointHolder p;
  LONG size = 0, offset = 0;
  BYTE buffer[40];
  EXPECT_EQ(p->get_KOVAShapeSizeEx2(0x1000, &size), E_INVALIDARG);
  EXPECT_EQ(p->ExportToKOVAShapeEx2(0x1000, &size, buffer), E_INVALIDARG);
  // 0x80 is the awareness bit for Z and not a shape modifier, hence the refusal. The real Z
  // modifier on a point without Z is a valid question and succeeds with offset -1.
  EXPECT_EQ(p->GetModifierOffset(0x80, &offset), E_INVALIDARG);
  EXPECT_EQ(p->GetModifierOffset(static_cast<LONG>(0x80000000u), &offset), S_OK);
  EXPECT_EQ(offset, -1);
  // The older entry point: the Z modifier alone keeps Z and drops M.
  Make(p.p, 128 | 64);
  EXPECT_EQ(p->get_KOVAShapeSizeEx(static_cast<LONG>(0x80000000u), &size), S_OK);
  // 4 bytes of type, 16 of coordinates and 8 of Z.
  EXPECT_EQ(size, 28);
}

TEST(PointWin32Shape, TruncatesAndSaturates) {
  PointHolder p;
  int32_t out[2] = {};
  BYTE* buffer = reinterpret_cast<BYTE*>(out);
  LONG size = sizeof out;
  p->PutCoords(2.9, -2.9);
  ASSERT_EQ(p->ExportToWin32Shape(nullptr, nullptr, &size, &buffer, VARIANT_FALSE, nullptr), S_OK);
  EXPECT_EQ(size, 8);
  // Conversion cuts toward zero: -2.9 becomes -2, where rounding down would give -3. Values
  // outside the 32-bit range stop at its ends.
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], -2);
  p->PutCoords(1e300, -1e300);
  size = sizeof out;
  ASSERT_EQ(p->ExportToWin32Shape(nullptr, nullptr, &size, &buffer, VARIANT_FALSE, nullptr), S_OK);
  EXPECT_EQ(out[0], INT32_MAX);
  EXPECT_EQ(out[1], INT32_MIN);
}

// ---- WKB -----------------------------------------------------------------------------------

TEST(PointWkb, LittleAndBigEndianAndEmpty) {
  PointHolder p;
  p->PutCoords(1, 2);
  BYTE b[21];
  LONG size = 21;
  ASSERT_EQ(p->ExportToWkb(&size, b), S_OK);
  EXPECT_EQ(size, 21);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 1);
  double x, y;
  std::memcpy(&x, b + 5, 8);
  std::memcpy(&y, b + 13, 8);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);

  // The same point in big-endian order: a leading 0, then the type with its 1 in the last byte.
  // The loop mirrors each double separately, so be[5] takes b[12] and be[12] takes b[5].
  BYTE be[21] = {0, 0, 0, 0, 1};
  for (int i = 0; i < 8; ++i) {
    be[5 + i] = b[5 + 7 - i];
    be[13 + i] = b[13 + 7 - i];
  }
  PointHolder q;
  q->put_ZAware(VARIANT_TRUE);
  size = 21;
  ASSERT_EQ(q->ImportFromWkb(&size, be), S_OK);
  q->QueryCoords(&x, &y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  VARIANT_BOOL aware = VARIANT_TRUE;
  // WKB read here has no Z, and importing it switches off the awareness the point had.
  EXPECT_EQ(q->get_ZAware(&aware), S_FALSE);

  // An empty point writes NaN, whatever it held before.
  q->SetEmpty();
  // The size is not set again, so this call relies on the import having left it at 21 or more.
  ASSERT_EQ(q->ExportToWkb(&size, b), S_OK);
  std::memcpy(&x, b + 5, 8);
  EXPECT_TRUE(std::isnan(x));
}

TEST(PointWkb, WrongTypeAndShortBufferLeaveThePoint) {
  PointHolder p;
  p->PutCoords(4, 5);
  BYTE b[21] = {1, 2};
  LONG size = 21;
  // Type 2 is refused as a wrong geometry and the size comes back as 0. The type is then corrected
  // so that the 20-byte length is the only fault left.
  EXPECT_EQ(p->ImportFromWkb(&size, b), E_FAIL);
  EXPECT_EQ(size, 0);
  b[1] = 1;
  size = 20;
  EXPECT_EQ(p->ImportFromWkb(&size, b), E_INVALIDARG);
  double x = 0;
  p->get_X(&x);
  EXPECT_EQ(x, 4);
}

// The size an export is given is the buffer's capacity: one byte short is refused before
// anything is written.
TEST(PointExports, RefuseABufferShorterThanTheForm) {
  PointHolder p;
  p->PutCoords(1, 2);
  // Awareness alone fixes the length: M and ID are never set here, yet the full form needs 40
  // bytes.
  p->put_AttributeAwareness(128 | 64 | 16);
  p->put_Z(3);
  struct Case {
    const char* form;
    LONG need;
    HRESULT (*run)(Point*, LONG*, BYTE*);
  } cases[] = {
      {"shape", 40, [](Point* q, LONG* n, BYTE* b) { return q->ExportToKOVAShape(n, b); }},
      {"shape without attributes", 20,
       [](Point* q, LONG* n, BYTE* b) {
         return q->ExportToKOVAShapeEx2(kovaShapeExportStripZs | kovaShapeExportStripMs | kovaShapeExportStripIDs, n,
                                        b);
       }},
      {"wkb", 21, [](Point* q, LONG* n, BYTE* b) { return q->ExportToWkb(n, b); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    // The filler makes writes visible. After a refusal all 64 bytes must still be 0xAB, and after
    // a success the bytes beyond the needed length must be.
    std::vector<BYTE> buffer(64, 0xAB);
    LONG size = c.need - 1;
    EXPECT_EQ(c.run(p.p, &size, buffer.data()), E_INVALIDARG);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xAB), 64);
    size = c.need;
    EXPECT_EQ(c.run(p.p, &size, buffer.data()), S_OK);
    EXPECT_EQ(size, c.need);
    EXPECT_EQ(std::count(buffer.begin() + c.need, buffer.end(), 0xAB), 64 - c.need);
  }
}

// ---- Stream ----------------------------------------------------------------------------------

IStream* StreamOf(const std::vector<BYTE>& bytes) {
  // The caller owns the returned stream and must release it.
  IStream* s = nullptr;
  EXPECT_EQ(VxCreateMemoryStream(bytes.data(), static_cast<ULONG>(bytes.size()), &s), S_OK);
  return s;
}

TEST(PointStream, EmptyPointFrameAndRoundTrip) {
  PointHolder p;
  IStream* s = nullptr;
  ASSERT_EQ(VxCreateMemoryStream(nullptr, 0, &s), S_OK);
  ASSERT_EQ(p->Save(s, TRUE), S_OK);
  std::vector<BYTE> bytes = vxtest::Contents(s);
  s->Release();
  // Two bytes of version, four of length, the 20-byte shape and 16 for the null spatial reference.
  ASSERT_EQ(bytes.size(), 2u + 4 + 20 + 16);
  EXPECT_EQ(At<int16_t>(bytes, 0), 2);
  EXPECT_EQ(At<int32_t>(bytes, 2), 20);
  EXPECT_EQ(At<uint32_t>(bytes, 6), 1u);
  EXPECT_EQ(At<double>(bytes, 10), c_NoData);

  PointHolder q;
  q->PutCoords(1, 1);
  IStream* in = StreamOf(bytes);
  EXPECT_EQ(q->Load(in), S_OK);
  in->Release();
  VARIANT_BOOL empty = VARIANT_FALSE;
  EXPECT_EQ(q->get_IsEmpty(&empty), S_OK);
}

TEST(PointStream, ZPointRoundTripsAndSizeMax) {
  PointHolder p;
  Make(p.p, 128 | 64 | 16);
  ULARGE_INTEGER max{};
  ASSERT_EQ(p->GetSizeMax(&max), S_OK);
  EXPECT_EQ(max.QuadPart, 62u);  // version, length, 40 bytes of shape and the null reference marker
  IStream* s = nullptr;
  ASSERT_EQ(VxCreateMemoryStream(nullptr, 0, &s), S_OK);
  ASSERT_EQ(p->Save(s, TRUE), S_OK);
  // Saving leaves the stream position at the end, so it has to be rewound before loading.
  LARGE_INTEGER zero{};
  s->Seek(zero, STREAM_SEEK_SET, nullptr);
  PointHolder q;
  ASSERT_EQ(q->Load(s), S_OK);
  s->Release();
  double z = 0, m = 0;
  LONG id = 0;
  q->get_Z(&z);
  q->get_M(&m);
  q->get_ID(&id);
  EXPECT_EQ(z, 3);
  EXPECT_EQ(m, 4);
  EXPECT_EQ(id, 7);
}

// The length field is given separately from the shape, so that a frame can lie about its contents.
// With nullSR set, 16 zero bytes follow as the null reference marker.
std::vector<BYTE> Frame(int16_t version, int32_t length, const std::vector<BYTE>& shape, bool nullSR) {
  std::vector<BYTE> b(6 + shape.size() + (nullSR ? 16 : 0), 0);
  std::memcpy(b.data(), &version, sizeof version);
  std::memcpy(b.data() + sizeof version, &length, sizeof length);
  if (!shape.empty()) std::memcpy(b.data() + 6, shape.data(), shape.size());
  return b;
}

TEST(PointStream, DamagedFramesAreRefusedAndLeaveThePoint) {
  std::vector<BYTE> plain = Word(1, 20);
  const struct {
    const char* name;
    std::vector<BYTE> bytes;
    HRESULT expected;
  } cases[] = {
      {"version too new", Frame(3, 20, plain, true), E_FAIL},
      {"length beyond any point form", Frame(2, 1000000, plain, true), STG_E_INVALIDHEADER},
      {"negative length", Frame(2, -1, plain, true), STG_E_INVALIDHEADER},
      {"length shorter than the form", Frame(2, 12, std::vector<BYTE>(plain.begin(), plain.begin() + 12), true),
       E_INVALIDARG},
      {"length longer than the form", Frame(2, 24, Word(1, 24), true), STG_E_INVALIDHEADER},
      {"buffer cut off", Frame(2, 20, std::vector<BYTE>(plain.begin(), plain.begin() + 10), false), STG_E_READFAULT},
      {"spatial reference missing", Frame(2, 20, plain, false), STG_E_READFAULT},
      {"unknown type", Frame(2, 20, Word(3, 20), true), VX_E_WRONG_TYPE},
      {"half a version", std::vector<BYTE>{2}, STG_E_READFAULT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PointHolder p;
    Make(p.p, 128);
    IStream* s = StreamOf(c.bytes);
    // In the case with the missing reference the shape itself is valid and holds (0, 0), so Load
    // must read the whole frame before it changes the point.
    EXPECT_EQ(p->Load(s), c.expected);
    s->Release();
    double x = 0, z = 0;
    EXPECT_EQ(p->get_X(&x), S_OK);
    p->get_Z(&z);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(z, 3);
  }
}

TEST(PointStream, VersionOneKeepsSpatialReferenceAndEmptyStreamEmpties) {
  PointHolder p;
  p->PutCoords(1, 1);
  IStream* empty = StreamOf({});
  // A stream with no bytes is a case of its own: S_FALSE and an emptied point. A single byte, half
  // a version, is a read fault instead.
  EXPECT_EQ(p->Load(empty), S_FALSE);
  empty->Release();
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  EXPECT_EQ(p->get_IsEmpty(&isEmpty), S_OK);

  std::vector<BYTE> shape = Word(1, 20);
  double x = 8, y = 9;
  std::memcpy(shape.data() + 4, &x, 8);
  std::memcpy(shape.data() + 12, &y, 8);
  IStream* s = StreamOf(Frame(1, 20, shape, false));
  EXPECT_EQ(p->Load(s), S_OK);
  s->Release();
  p->QueryCoords(&x, &y);
  EXPECT_EQ(x, 8);
  EXPECT_EQ(y, 9);
}

}  // namespace
