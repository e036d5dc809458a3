// The Bezier curve's type-4 curve record byte for byte and back, the records it refuses without
// changing the curve or its attributes, and the kind-8 drawing record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "framework/ResultCodes.h"
#include "geometry/segments/BezierCurve.h"
#include "support/ScaleTransformation.h"

using KOVA::BezierCurve;
using KOVA::BezierCurveImpl;

namespace {

// Builds small curves, has them written as 36-byte curve records and 40-byte drawing records, and
// compares the buffers with values worked out by hand. RecordOf makes the expected curve record,
// Export the actual one, and Import feeds a record back along with the two end points, which the
// record itself does not carry. Many output buffers start filled with 0xEE, so a write where none
// is due shows up. Size arguments run both ways: the room goes in and the bytes used come out.
const double c_NaN = std::nan("");
const double c_Inf = std::numeric_limits<double>::infinity();

// Owns one reference to the curve and gives it back in the destructor. Copying is deleted because
// two holders would release the same reference. The point constructor first delegates to the
// default one, so the curve exists before PutCoords fills it; a single point makes a point curve.
struct HeldBezier {
  BezierCurve* curve;
  HeldBezier() : curve(new BezierCurve(static_cast<ISpatialReference*>(nullptr))) {}
  explicit HeldBezier(std::initializer_list<WKSPoint> points) : HeldBezier() {
    curve->Value().PutCoords(static_cast<LONG>(points.size()), points.begin());
  }
  HeldBezier(const HeldBezier&) = delete;
  HeldBezier& operator=(const HeldBezier&) = delete;
  ~HeldBezier() { curve->Release(); }
  BezierCurve* operator->() const { return curve; }
};

// A record as the curve writes it: type word and the two inner control points.
std::vector<BYTE> RecordOf(int32_t type, std::initializer_list<double> body) {
  // A 4-byte type word and 8 bytes for each double: four doubles give 4 + 32 = 36 bytes. The
  // copies go through memcpy because the doubles start at offset 4, which is not aligned for them.
  std::vector<BYTE> out(4 + 8 * body.size());
  std::memcpy(out.data(), &type, 4);
  std::memcpy(out.data() + 4, body.begin(), 8 * body.size());
  return out;
}

// Uses EXPECT rather than ASSERT because a fatal assertion can only return from a void function.
// After a failure the test goes on with whatever the buffer holds.
std::vector<BYTE> Export(BezierCurve* c) {
  std::vector<BYTE> out(36, 0xEE);
  LONG written = 36;
  EXPECT_EQ(c->ExportToKOVASegment(out.data(), &written), S_OK);
  EXPECT_EQ(written, 36);
  return out;
}

// The room is passed apart from the vector's own size, so a test can announce less than the buffer
// holds, or even a negative count. Attribute arrays left out go in as null.
HRESULT Import(BezierCurve* c, WKSPoint from, WKSPoint to, std::vector<BYTE> bytes, LONG room, LONG* read = nullptr,
               double* zs = nullptr, double* ms = nullptr, LONG* ids = nullptr) {
  return c->ImportFromKOVASegment(&from, &to, zs, ms, ids, room, bytes.data(), read);
}

// The size is in bytes and must not exceed the buffer, since the copy does not check it.
std::vector<LONG> Words(const std::vector<BYTE>& bytes, LONG size) {
  std::vector<LONG> out(static_cast<size_t>(size) / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

// The announced segment size is 40 even for an empty curve, while the record that Export checks is
// 36 bytes, so the two numbers are not interchangeable.
TEST(BezierRecords, SizesAndNoWkbForm) {
  HeldBezier empty;
  LONG bytes = 0;
  EXPECT_EQ(empty->get_KOVASegmentSize(&bytes), S_OK);
  EXPECT_EQ(bytes, 40);
  EXPECT_EQ(empty->GetWin32ShapeSize(), 0);
  HeldBezier tiny({{0.1, 0.1}, {0.2, 0.1}, {0.3, 0.2}, {0.4, 0.1}});  // drawn as nothing, still announced
  EXPECT_EQ(tiny->GetWin32ShapeSize(), 40);
  BYTE buffer[64] = {};
  LONG n = 64;
  EXPECT_EQ(tiny->get_WkbSegmentSize(&n), E_NOTIMPL);
  EXPECT_EQ(tiny->ExportToWkbSegment(&n, buffer), E_NOTIMPL);
  WKSPoint f{0, 0}, t{1, 1};
  EXPECT_EQ(tiny->ImportFromWkbSegment(&f, &t, nullptr, nullptr, nullptr, 64, buffer, &n), E_NOTIMPL);
  // The refused calls leave the caller's count alone, unlike the refused curve records further
  // down, which set it to 0.
  EXPECT_EQ(n, 64);
}

TEST(BezierRecords, ExportImportExportIsTheSameBytes) {
  // The values include very large, very small and inexact decimals. They are compared for
  // equality, since the record must carry the doubles bit for bit.
  const WKSPoint curves[][4] = {
      {{0, 0}, {1, 2}, {3, 2}, {4, 0}},
      {{-1e9, 3}, {0.1, 1e-300}, {7.25, -2}, {1e9, 3}},
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}},  // a line curve
      {{5, 5}, {6, 7}, {4, 7}, {5, 5}},  // closed
  };
  for (const auto& p : curves) {
    HeldBezier c({p[0], p[1], p[2], p[3]});
    const std::vector<BYTE> first = Export(c.curve);
    EXPECT_EQ(first, RecordOf(4, {p[1].X, p[1].Y, p[2].X, p[2].Y}));
    // Two bytes cannot even hold the type word. The refusal must report 0 bytes written and leave
    // both bytes as they were.
    std::vector<BYTE> two(2, 0xEE);
    LONG written = 2;
    EXPECT_EQ(c->ExportToKOVASegment2(1, two.data(), &written), VX_E_BAD_VALUE);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(two, std::vector<BYTE>(2, 0xEE));
    std::vector<BYTE> option(36);
    written = 36;
    EXPECT_EQ(c->ExportToKOVASegment2(1, option.data(), &written), S_OK);
    EXPECT_EQ(option, first);

    // Starts from an empty curve, so every control point found later came from the import: the
    // outer two from the arguments, the inner two from the record.
    HeldBezier back;
    LONG read = 0;
    ASSERT_EQ(Import(back.curve, p[0], p[3], first, 36, &read), S_OK);
    EXPECT_EQ(read, 36);
    EXPECT_FALSE(back->Value().IsEmpty());
    EXPECT_EQ(Export(back.curve), first);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(back->Value().m_controlPoints[i].X, c->Value().m_controlPoints[i].X);
      EXPECT_EQ(back->Value().m_controlPoints[i].Y, c->Value().m_controlPoints[i].Y);
    }
  }
}

TEST(BezierRecords, ImportSetsTheAttributesGiven) {
  HeldBezier c;
  // One value for each end, from first. The M array stays null in the same call, so the curve must
  // become aware of Z and not of M.
  double zs[2] = {7, 8};
  ASSERT_EQ(Import(c.curve, {0, 0}, {4, 0}, RecordOf(4, {1, 2, 3, 2}), 36, nullptr, zs), S_OK);
  VARIANT_BOOL aware = VARIANT_FALSE;
  c->get_VertexAttributeAware(kovaAttrZ, &aware);
  EXPECT_EQ(aware, VARIANT_TRUE);
  c->get_VertexAttributeAware(kovaAttrM, &aware);
  EXPECT_EQ(aware, VARIANT_FALSE);
  double z0 = 0, z1 = 0;
  EXPECT_EQ(c->QueryVertexAttributes(kovaAttrZ, &z0, &z1), S_OK);
  EXPECT_EQ(z0, 7);
  EXPECT_EQ(z1, 8);
  // A record without arrays drops them.
  ASSERT_EQ(Import(c.curve, {0, 0}, {4, 0}, RecordOf(4, {1, 2, 3, 2}), 36), S_OK);
  c->get_VertexAttributeAware(kovaAttrZ, &aware);
  EXPECT_EQ(aware, VARIANT_FALSE);
}

TEST(BezierRecords, RefusedRecordsChangeNothing) {
  struct Case {
    const char* name;
    std::vector<BYTE> record;
    LONG room;
    HRESULT hr;
  };
  // A full record takes 36 bytes, so a room of 35 is the nearest miss, and 3 stops short of the
  // type word. The cases with bad numbers have the full room, so only their content can be the
  // reason for refusal.
  const Case cases[] = {
      {"wrong type", RecordOf(1, {1, 2, 3, 2}), 36, VX_E_WRONG_TYPE},
      {"no room for the type", RecordOf(4, {1, 2, 3, 2}), 3, VX_E_BAD_VALUE},
      {"no room", RecordOf(4, {1, 2, 3, 2}), 0, VX_E_BAD_VALUE},
      {"negative room", RecordOf(4, {1, 2, 3, 2}), -40, VX_E_BAD_VALUE},
      {"one byte short", RecordOf(4, {1, 2, 3, 2}), 35, VX_E_BAD_VALUE},
      {"NaN body", RecordOf(4, {1, c_NaN, 3, 2}), 36, VX_E_BAD_VALUE},
      {"infinite body", RecordOf(4, {1, 2, 3, -c_Inf}), 36, VX_E_BAD_VALUE},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    HeldBezier c({{1, 1}, {2, 3}, {4, 3}, {5, 1}});
    // Gives the curve Z values of 7 and 8 before the bad record arrives with 1 and 2. Attributes
    // stored before the record is checked would show up as the new pair.
    double zs[2] = {7, 8};
    ASSERT_EQ(Import(c.curve, {1, 1}, {5, 1}, RecordOf(4, {2, 3, 4, 3}), 36, nullptr, zs), S_OK);
    const std::vector<BYTE> before = Export(c.curve);
    double newZs[2] = {1, 2};
    // Starts at -1 so that the 0 expected below must have been written by the refused import.
    LONG read = -1;
    EXPECT_EQ(Import(c.curve, {10, 10}, {20, 20}, k.record, k.room, &read, newZs), k.hr);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(Export(c.curve), before);
    // The exported bytes hold only the inner control points, so the from point needs a check of
    // its own.
    EXPECT_EQ(c->Value().m_controlPoints[0].X, 1);
    double z0 = 0, z1 = 0;
    EXPECT_EQ(c->QueryVertexAttributes(kovaAttrZ, &z0, &z1), S_OK);
    EXPECT_EQ(z0, 7);
    EXPECT_EQ(z1, 8);
  }
}

TEST(BezierRecords, DrawingRecordRoundsHalvesAwayFromZeroAndSaturates) {
  struct Case {
    const char* name;
    WKSPoint p[4];
    std::vector<LONG> words;
    LONG size;
  };
  const LONG lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  // Each expected row is two leading words and four x, y pairs: 10 words, 40 bytes. In the first,
  // -0.5 becomes -1, 1.49 becomes 1 and -2.5 becomes -3. In the second, 3e9 is above the largest
  // 32-bit value, 2147483647, and stops there. In the third all coordinates round to 0, so the
  // reported size is 0 although the words are still in the buffer.
  const Case cases[] = {
      {"rounded", {{0.5, -0.5}, {1.49, 2.5}, {-2.5, 3}, {4, 4}}, {8, 4, 1, -1, 1, 3, -3, 3, 4, 4}, 40},
      {"saturated", {{-1e12, 0}, {0, 3e9}, {1, 1}, {5e10, -7e20}}, {8, 4, lo, 0, 0, hi, 1, 1, hi, lo}, 40},
      {"one device point", {{0.1, 0.1}, {0.2, 0.4}, {-0.4, 0.2}, {0.4, -0.1}}, {8, 4, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    HeldBezier c({k.p[0], k.p[1], k.p[2], k.p[3]});
    std::vector<BYTE> out(40, 0xEE);
    BYTE* at = out.data();
    LONG size = 40;
    ASSERT_EQ(c->ExportToWin32Shape(nullptr, nullptr, &size, &at, 0, nullptr), S_OK);
    EXPECT_EQ(size, k.size);
    EXPECT_EQ(at, out.data());  // the caller moves on
    EXPECT_EQ(Words(out, 40), k.words);
  }
}

TEST(BezierRecords, DrawingRecordThroughTheTransformation) {
  HeldBezier c({{1, 2}, {3, 5}, {5, 6}, {7, 8}});
  // Multiplies x by 10 and y by -1, so (3, 5) must come out as 30, -5.
  vxtest::ScaleTransformation scale(10, -1);
  std::vector<BYTE> out(40);
  BYTE* at = out.data();
  LONG size = 40;
  ASSERT_EQ(c->ExportToWin32Shape(&scale, nullptr, &size, &at, 0, nullptr), S_OK);
  EXPECT_EQ(size, 40);
  EXPECT_EQ(Words(out, 40), (std::vector<LONG>{8, 4, 10, -2, 30, -5, 50, -6, 70, -8}));
  // A transformation that fails passes its own error code up through the export, and the size
  // drops to 0 so the caller does not count a record.
  vxtest::ScaleTransformation refusing(1, 1, true);
  size = 40;
  EXPECT_EQ(c->ExportToWin32Shape(&refusing, nullptr, &size, &at, 0, nullptr), E_UNEXPECTED);
  EXPECT_EQ(size, 0);
}

TEST(BezierRecords, DrawingRecordWritesNothingItHasNoRoomFor) {
  HeldBezier c({{0, 0}, {1, 2}, {3, 2}, {4, 0}});
  std::vector<BYTE> out(40, 0xEE);
  BYTE* at = out.data();
  // One byte less than the record needs.
  LONG size = 39;
  EXPECT_EQ(c->ExportToWin32Shape(nullptr, nullptr, &size, &at, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(out, std::vector<BYTE>(40, 0xEE));
  // Empty and point curves draw nothing, whatever the room.
  HeldBezier empty;
  HeldBezier point({{2, 2}});
  // The buffer still holds 0xEE from the refused call above, so the same comparison shows that
  // these successful calls write nothing either. The list only borrows the pointers; the holders
  // release them.
  for (BezierCurve* quiet : {empty.curve, point.curve}) {
    size = 40;
    EXPECT_EQ(quiet->ExportToWin32Shape(nullptr, nullptr, &size, &at, 0, nullptr), S_OK);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(out, std::vector<BYTE>(40, 0xEE));
  }
}

}  // namespace
