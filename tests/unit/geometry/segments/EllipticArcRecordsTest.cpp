// The elliptic arc's type-5 curve record byte for byte (its refusals are the client test's), the
// dense-segment count and the drawing record through a display transformation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/ResultCodes.h"
#include "geometry/segments/EllipticArc.h"
#include "support/EllipticArcRecordBytes.h"
#include "support/ScaleTransformation.h"
#include "unit/kernel/EllipticArcTestForms.h"
#include "unit/kernel/KernelFixture.h"

using KOVA::GetGlobals;

using KOVA::EllipticArc;
using KOVA::EllipticArcImpl;
namespace F = KOVA::EllipticArcFlags;
using vxtest::kernel::ArcByV;
using vxtest::kernel::kPi;

namespace {

// NaN compares unequal to everything, itself included, so a stale field that reaches a record
// shows up in the isfinite and bitwise checks.
const double c_NaN = std::nan("");
// The flag bits that define the arc rather than cache a value.
constexpr ULONG kDefining = F::Empty | F::IsLine | F::IsPoint | F::IsCircular | F::ToAtCenter | F::FromAtCenter |
                            F::IsCCW | F::IsMinor | F::IsClosed;

// Owns the one reference that new hands out and gives it back in the destructor. Copying is
// deleted because two holders of the same arc would release it twice.
struct HeldEllipticArc {
  EllipticArc* arc;
  HeldEllipticArc() : arc(new EllipticArc(static_cast<ISpatialReference*>(nullptr))) {}
  // Delegates to the empty constructor and then overwrites the value, so flags and cached
  // parameters arrive exactly as the test prepared them, stale ones included.
  explicit HeldEllipticArc(const EllipticArcImpl& value) : HeldEllipticArc() { arc->Value() = value; }
  HeldEllipticArc(const HeldEllipticArc&) = delete;
  HeldEllipticArc& operator=(const HeldEllipticArc&) = delete;
  ~HeldEllipticArc() { arc->Release(); }
  EllipticArc* operator->() const { return arc; }
};

using Body = vxtest::EllipticArcRecordBody;

std::vector<BYTE> RecordOf(const Body& b) { return vxtest::EllipticArcRecord(b); }
Body BodyOf(const std::vector<BYTE>& bytes) { return vxtest::ParseEllipticArcRecord(bytes); }

// The count goes in as the buffer's capacity and comes back as the bytes written. The 0xEE fill
// keeps a byte the export skipped from passing as a written zero.
std::vector<BYTE> Export(EllipticArc* arc) {
  std::vector<BYTE> out(48, 0xEE);
  LONG written = 48;
  EXPECT_EQ(arc->ExportToKOVASegment(out.data(), &written), S_OK);
  EXPECT_EQ(written, 48);
  return out;
}

class EllipticArcSegmentRecords : public vxtest::kernel::KernelTest {};

TEST_F(EllipticArcSegmentRecords, QuarterEllipseRecordAndItsImport) {
  // Counter-clockwise quarter of a = 2, b = 1 about (10, 20), from (12, 20) to (10, 21).
  HeldEllipticArc arc(ArcByV({10, 20}, 2, 0.5, 0, 0, kPi / 2));
  LONG size = 0;
  EXPECT_EQ(arc->get_KOVASegmentSize(&size), S_OK);
  // The reported size is four more than the 48 bytes the export writes, so the two numbers are not
  // interchangeable.
  EXPECT_EQ(size, 52);
  const std::vector<BYTE> bytes = Export(arc.arc);
  const Body b = BodyOf(bytes);
  EXPECT_EQ(b.type, 5);
  // Center X and Y come first, and the last two values are the semi-major axis 2 and the ratio
  // 0.5. Five doubles take 40 of the 48 bytes; the type and the flags share the other eight.
  const double expected[5] = {10, 20, 0, 2, 0.5};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(b.d[i], expected[i], 1e-15) << i;
  EXPECT_TRUE(b.flags & F::IsCCW);
  EXPECT_TRUE(b.flags & F::IsMinor);
  EXPECT_EQ(b.flags & ~F::All, 0u);

  HeldEllipticArc back;
  // The record of this arc holds its center, axes and flags but not its ends, so the import has to
  // be given both end points separately.
  WKSPoint from = arc->Value().m_from, to = arc->Value().m_to;
  LONG read = 0;
  std::vector<BYTE> record = bytes;
  ASSERT_EQ(back->ImportFromKOVASegment(&from, &to, nullptr, nullptr, nullptr, 48, record.data(), &read), S_OK);
  EXPECT_EQ(read, 48);
  EXPECT_TRUE(back->Value().IsEqual(arc->Value()));
  // The import runs under a scoped tolerance: the caller's state is as before.
  EXPECT_FALSE(GetGlobals()->xyToleranceSet);
}

TEST_F(EllipticArcSegmentRecords, ExportRefreshesParametersOfTheAtCenterAndLineForms) {
  SetTolerance(1e-9);
  // The value's parameters are left stale (unset) after an edit that only placed the fields:
  // the record must still carry the arc's own V0 and sweep.
  EllipticArcImpl toCenter = vxtest::kernel::ArcByEnds({1, 1}, {1, 3}, {1, 1}, kPi / 2, 0, false, true);
  EllipticArcImpl line = ArcByV({0, 0}, 3, 0, 0.5, 0.25, kPi);
  // The flags are cleared together with the values. NaN parameters under a set VsCached would
  // claim to be valid, and the export would have no sign that it must work them out again.
  line.m_flags &= ~(F::VsCached | F::VsNormalized);
  line.m_fromV = line.m_centralV = c_NaN;
  for (const EllipticArcImpl& value : {toCenter, line}) {
    HeldEllipticArc arc(value);
    const Body b = BodyOf(Export(arc.arc));
    for (double d : b.d) EXPECT_TRUE(std::isfinite(d));
    HeldEllipticArc back;
    WKSPoint from = arc->Value().m_from, to = arc->Value().m_to;
    // The record is rebuilt from the parsed body rather than reused, so what gets imported is
    // exactly the fields that were checked above.
    std::vector<BYTE> record = RecordOf(b);
    ASSERT_EQ(back->ImportFromKOVASegment(&from, &to, nullptr, nullptr, nullptr, 48, record.data(), nullptr), S_OK);
    // The semi-major axis is recomputed from the ends; everything else reads back as written.
    const Body again = BodyOf(Export(back.arc));
    // Bitwise comparison is stricter than ==, since it also tells 0.0 from -0.0. Only index 3, the
    // semi-major axis, gets a tolerance, relative to its own size.
    for (int i = 0; i < 5; ++i) {
      if (i == 3)
        EXPECT_NEAR(again.d[i], b.d[i], 1e-14 * b.d[i]);
      else
        EXPECT_EQ(std::memcmp(&again.d[i], &b.d[i], 8), 0) << i;
    }
    // Masked to the defining bits because the two arcs have been asked different things, so their
    // cache bits may differ.
    EXPECT_EQ(again.flags & kDefining, b.flags & kDefining);
  }
}

TEST_F(EllipticArcSegmentRecords, EmptyArcWritesZerosAndReadsBackEmpty) {
  HeldEllipticArc arc;
  arc->Value().m_center = {c_NaN, 7};  // stale fields never reach the record
  arc->Value().m_rotation = c_NaN;
  const Body b = BodyOf(Export(arc.arc));
  // Comparing bytes rather than values means that a negative zero would fail here too.
  for (double d : b.d) EXPECT_EQ(std::memcmp(&d, "\0\0\0\0\0\0\0\0", 8), 0);
  EXPECT_EQ(b.flags, F::Empty);
  // The target starts as a real arc, so its emptiness afterwards must come from the import. The
  // NaN end points show that an empty record is accepted whatever ends accompany it.
  HeldEllipticArc back(ArcByV({0, 0}, 1, 0.5, 0, 0, 1));
  WKSPoint from{c_NaN, c_NaN}, to{c_NaN, c_NaN};
  std::vector<BYTE> record = RecordOf(b);
  EXPECT_EQ(back->ImportFromKOVASegment(&from, &to, nullptr, nullptr, nullptr, 48, record.data(), nullptr), S_OK);
  EXPECT_TRUE(back->Value().IsEmpty());
}

TEST_F(EllipticArcSegmentRecords, ExportReadsItsCountAsCapacity) {
  HeldEllipticArc arc(ArcByV({0, 0}, 2, 0.5, 0, 0, 1));
  // One byte short of the 48 the record needs. The 0xA5 fill shows that the refusal comes before
  // anything is written, not after a partial copy.
  std::vector<BYTE> small(47, 0xA5);
  LONG written = 47;
  EXPECT_EQ(arc->ExportToKOVASegment2(0, small.data(), &written), VX_E_BAD_VALUE);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(small, std::vector<BYTE>(47, 0xA5));
  // The refusal above has left written at 0, so this call has neither a buffer nor capacity.
  // E_POINTER shows that the null pointer is the error reported.
  EXPECT_EQ(arc->ExportToKOVASegment(nullptr, &written), E_POINTER);
}

// By angle, the deviation is a step of the parameter: half a turn in steps of 0.1 is 31.4, rounded
// up to 32. Zero deviation on an empty arc gives E_INVALIDARG, so the argument is judged before
// emptiness. The last case would need about 6e300 pieces, far more than a LONG can count.
TEST_F(EllipticArcSegmentRecords, DenseSegmentCounts) {
  struct Case {
    const char* what;
    EllipticArcImpl value;
    double deviation;
    bool byAngle;
    HRESULT hr;
    LONG count;
  } const cases[] = {
      {"quarter circle", ArcByV({0, 0}, 1, 1, 0, 0, kPi / 2), 0.01, false, S_OK, 28},
      {"minor arc, deviation above a", ArcByV({0, 0}, 1, 0.5, 0, 0, 1), 5, false, S_OK, 2},
      {"major arc, deviation above a", ArcByV({0, 0}, 1, 0.5, 0, 0, 4), 5, false, S_OK, 3},
      {"half ellipse by angle", ArcByV({0, 0}, 3, 0.5, 0.2, 0, kPi), 0.1, true, S_OK, 32},
      {"line arc", ArcByV({0, 0}, 3, 0, 0, 0, kPi), 1e-6, false, S_OK, 3},
      {"point arc", ArcByV({1, 1}, 0, 0.5, 0, 0, 1), 1e-6, false, S_OK, 1},
      {"zero deviation on an empty arc", EllipticArcImpl(), 0, false, E_INVALIDARG, 0},
      {"empty arc", EllipticArcImpl(), 1, false, VX_E_EMPTY, 0},
      {"beyond the piece limit", ArcByV({0, 0}, 1e6, 0.5, 0, 0, 6), 1e-300, true, VX_E_BAD_VALUE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The mode is read from the thread's globals, not passed as an argument, so it has to be set
    // before the call in each case.
    GetGlobals()->densifyByAngle = c.byAngle;
    HeldEllipticArc arc(c.value);
    LONG count = -1;
    EXPECT_EQ(arc->get_MaxDenseSegments(c.deviation, &count), c.hr);
    EXPECT_EQ(count, c.count);
  }
  // Other tests on this thread would otherwise inherit the mode of the last case, which counts by
  // angle.
  GetGlobals()->densifyByAngle = false;
}

// Bytes carries the room in and the size used out. The buffer is one word longer than the room,
// and its -7 fill marks words that were not written.
std::vector<int32_t> Draw(EllipticArc* arc, ITransformation* transformation, LONG room, LONG* bytes) {
  std::vector<int32_t> words(static_cast<size_t>(room / 4) + 1, -7);
  BYTE* cursor = reinterpret_cast<BYTE*>(words.data());
  *bytes = room;
  EXPECT_EQ(arc->ExportToWin32Shape(transformation, nullptr, bytes, &cursor, 0, nullptr), S_OK);
  return words;
}

TEST_F(EllipticArcSegmentRecords, DrawingRecordsThroughATransformation) {
  vxtest::ScaleTransformation scale(10, -1);
  // Axes along the device axes: the box of the transformed corners, ordered on the device.
  HeldEllipticArc aligned(ArcByV({10, 5}, 2, 0.5, 0, 0, kPi / 2));
  LONG bytes = 0;
  std::vector<int32_t> words = Draw(aligned.arc, &scale, 552, &bytes);
  // Nine words of four bytes. The box 8 to 12 by 4 to 6 becomes 80, -4, 120, -6; the ends (12, 5)
  // and (10, 6) become (120, -5) and (100, -6).
  EXPECT_EQ(bytes, 36);
  const std::vector<int32_t> expected = {7, 80, -4, 120, -6, 120, -5, 100, -6};
  EXPECT_EQ(std::vector<int32_t>(words.begin(), words.begin() + 9), expected);
  // Rotated: the 65-point polyline, its ends the transformed arc ends.
  HeldEllipticArc rotated(ArcByV({10, 5}, 2, 0.5, kPi / 4, 0, kPi));
  words = Draw(rotated.arc, &scale, 552, &bytes);
  // Two leading words and 65 points of two words each make 132 words, or 528 bytes. The last point
  // therefore starts at word 2 + 2 * 64.
  EXPECT_EQ(bytes, 528);
  EXPECT_EQ(words[0], 2);
  EXPECT_EQ(words[1], 65);
  const WKSPoint f = rotated->Value().m_from, t = rotated->Value().m_to;
  EXPECT_EQ(words[2], std::lround(10 * f.X));
  EXPECT_EQ(words[3], std::lround(-f.Y));
  EXPECT_EQ(words[2 + 2 * 64], std::lround(10 * t.X));
  EXPECT_EQ(words[3 + 2 * 64], std::lround(-t.Y));
  // A transformation that refuses: its failure, nothing drawn.
  vxtest::ScaleTransformation refusing(1, 1, true);
  // The call is made directly because Draw expects S_OK. The buffer must keep its fill and the
  // byte count must drop from 552 to 0.
  std::vector<int32_t> untouched(140, -7);
  BYTE* cursor = reinterpret_cast<BYTE*>(untouched.data());
  bytes = 552;
  EXPECT_TRUE(FAILED(rotated->ExportToWin32Shape(&refusing, nullptr, &bytes, &cursor, 0, nullptr)));
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(untouched, std::vector<int32_t>(140, -7));
}

}  // namespace
