// The arc's curve record in its three forms, byte for byte and back, the records it refuses
// without changing the arc, the dense-segment bound and the integer drawing record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/segments/Arc.h"
#include "support/ErrorRecord.h"
#include "support/ScaleTransformation.h"

using KOVA::GetGlobals;

using KOVA::Arc;
using KOVA::ArcImpl;

namespace {

const double c_NaN = std::nan("");
const double c_Pi = std::acos(-1.0);
constexpr ULONG c_Caches = ArcImpl::FlagAnglesCached | ArcImpl::FlagRadiusCached;

struct HeldArc {
  Arc* arc;
  explicit HeldArc(Arc* a) : arc(a) {}
  HeldArc() : HeldArc(new Arc(static_cast<ISpatialReference*>(nullptr))) {}
  HeldArc(WKSPoint center, WKSPoint from, WKSPoint to, bool ccw) : HeldArc(new Arc(center, from, to, ccw, nullptr)) {}
  HeldArc(const HeldArc&) = delete;
  HeldArc& operator=(const HeldArc&) = delete;
  ~HeldArc() { arc->Release(); }
  Arc* operator->() const { return arc; }
};

// A record as the arc writes it: type word, A, B, flag word.
struct Record {
  int32_t type = 1;
  double a = 0, b = 0;
  uint32_t flags = 0;
  std::vector<BYTE> Bytes() const {
    std::vector<BYTE> out(24);
    std::memcpy(out.data(), &type, 4);
    std::memcpy(out.data() + 4, &a, 8);
    std::memcpy(out.data() + 12, &b, 8);
    std::memcpy(out.data() + 20, &flags, 4);
    return out;
  }
  static Record Of(const std::vector<BYTE>& bytes) {
    Record r;
    std::memcpy(&r.type, bytes.data(), 4);
    std::memcpy(&r.a, bytes.data() + 4, 8);
    std::memcpy(&r.b, bytes.data() + 12, 8);
    std::memcpy(&r.flags, bytes.data() + 20, 4);
    return r;
  }
};

std::vector<BYTE> Export(Arc* a, short option = 0) {
  std::vector<BYTE> out(24, 0xEE);
  LONG written = 24;
  EXPECT_EQ(option ? a->ExportToKOVASegment2(option, out.data(), &written) : a->ExportToKOVASegment(out.data(), &written),
            S_OK);
  EXPECT_EQ(written, 24);
  return out;
}

HRESULT Import(Arc* a, WKSPoint from, WKSPoint to, std::vector<BYTE> bytes, LONG* read = nullptr, double* zs = nullptr,
               LONG room = 24) {
  return a->ImportFromKOVASegment(&from, &to, zs, nullptr, nullptr, room, bytes.data(), read);
}

// Everything the arc holds that a caller can see: its record and its Z awareness and values.
struct State {
  std::vector<BYTE> record;
  VARIANT_BOOL zAware;
  double z0, z1;
  bool operator==(const State& o) const {
    return record == o.record && zAware == o.zAware && std::memcmp(&z0, &o.z0, 8) == 0 &&
           std::memcmp(&z1, &o.z1, 8) == 0;
  }
};
State StateOf(Arc* a) {
  State s{Export(a), VARIANT_FALSE, 0, 0};
  a->get_VertexAttributeAware(kovaAttrZ, &s.zAware);
  a->GetZs(&s.z0, &s.z1);
  return s;
}

// ---- The three forms -----------------------------------------------------------------------

TEST(ArcRecords, CenterFormWritesTheCenterAndReadsBackTheSameArc) {
  HeldArc a(WKSPoint{0, 0}, WKSPoint{1, 0}, WKSPoint{0, 1}, true);
  const std::vector<BYTE> bytes = Export(a.arc);
  const Record r = Record::Of(bytes);
  EXPECT_EQ(r.type, 1);
  EXPECT_EQ(r.a, 0.0);
  EXPECT_EQ(r.b, 0.0);
  EXPECT_TRUE(r.flags & ArcImpl::FlagCCW);
  EXPECT_FALSE(r.flags & ArcImpl::FlagInterior);

  HeldArc back;
  LONG read = 0;
  ASSERT_EQ(Import(back.arc, {1, 0}, {0, 1}, bytes, &read), S_OK);
  EXPECT_EQ(read, 24);
  EXPECT_EQ(Export(back.arc), bytes);
  EXPECT_EQ(r.flags & c_Caches, 0u);  // caches are no data of a proper arc's record

  // Cache bits a record claims do not make stale fields count: the angles come from the ends.
  Record claimed = r;
  claimed.flags |= c_Caches;
  HeldArc stale;
  stale->Value().m_centralAngle = 3;
  ASSERT_EQ(Import(stale.arc, {1, 0}, {0, 1}, claimed.Bytes()), S_OK);
  EXPECT_NEAR(stale->Value().m_centralAngle, c_Pi / 2, 1e-15);
  EXPECT_EQ(Export(stale.arc), bytes);
  double length = 0;
  back->get_Length(&length);
  EXPECT_NEAR(length, c_Pi / 2, 1e-15);
}

TEST(ArcRecords, InteriorFormWritesTheMidPointAndCachesIt) {
  HeldArc a(WKSPoint{0, 0}, WKSPoint{1, 0}, WKSPoint{0, 1}, true);
  const std::vector<BYTE> bytes = Export(a.arc, 1);
  const Record r = Record::Of(bytes);
  EXPECT_NEAR(r.a, std::cos(c_Pi / 4), 1e-15);
  EXPECT_NEAR(r.b, std::sin(c_Pi / 4), 1e-15);
  EXPECT_TRUE(r.flags & ArcImpl::FlagInterior);
  EXPECT_TRUE(a->Value().m_flags & ArcImpl::FlagInterior);
  // The center form of the same arc still writes the center, without the bit.
  EXPECT_FALSE(Record::Of(Export(a.arc)).flags & ArcImpl::FlagInterior);

  // Read back through the three points, written again to the same bytes.
  HeldArc back;
  ASSERT_EQ(Import(back.arc, {1, 0}, {0, 1}, bytes), S_OK);
  EXPECT_NEAR(back->Value().m_center.X, 0, 1e-15);
  EXPECT_NEAR(back->Value().m_center.Y, 0, 1e-15);
  EXPECT_TRUE(back->Value().IsCCW());
  EXPECT_EQ(Export(back.arc, 1), bytes);
}

TEST(ArcRecords, PointArcKeepsItsAngles) {
  Record r;
  r.a = 1;
  r.b = -2;
  r.flags = ArcImpl::FlagPoint | ArcImpl::FlagMinor;
  HeldArc a;
  ASSERT_EQ(Import(a.arc, {3, 4}, {3, 4}, r.Bytes()), S_OK);
  const ArcImpl& v = a->Value();
  EXPECT_TRUE(v.IsPoint());
  EXPECT_EQ(v.m_fromAngle, 1);
  EXPECT_EQ(v.m_centralAngle, -2);
  EXPECT_EQ(v.m_radius, 0);
  EXPECT_EQ(v.m_center.X, 3);
  EXPECT_EQ(v.m_center.Y, 4);
  const Record out = Record::Of(Export(a.arc));
  EXPECT_EQ(out.a, 1);
  EXPECT_EQ(out.b, -2);
  EXPECT_TRUE(out.flags & ArcImpl::FlagPoint);
  EXPECT_EQ(Export(a.arc, 1), Export(a.arc));  // a point arc has one form
}

TEST(ArcRecords, FlagWordsOfEmptyAndLineArcsAndForeignBits) {
  struct {
    const char* name;
    double a, b;
    uint32_t flags;
    bool empty, line;
  } const cases[] = {
      {"empty", 5, 6, ArcImpl::FlagEmpty, true, false},
      {"empty with NaN doubles", c_NaN, c_NaN, ArcImpl::FlagEmpty | ArcImpl::FlagInterior, true, false},
      {"line whatever A and B", c_NaN, INFINITY, ArcImpl::FlagLine | ArcImpl::FlagInterior, false, true},
      {"bits above the low byte", 0, 0, 0xABCD0000u | ArcImpl::FlagCCW, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Record r{1, c.a, c.b, c.flags};
    HeldArc a;
    ASSERT_EQ(Import(a.arc, {1, 0}, {0, 1}, r.Bytes()), S_OK);
    EXPECT_EQ(a->Value().IsEmpty(), c.empty);
    EXPECT_EQ(a->Value().IsLine(), c.line);
    EXPECT_EQ(a->Value().m_flags & ~0xFFu, 0u);
    EXPECT_FALSE(a->Value().m_flags & ArcImpl::FlagInterior);
    if (c.line) {
      double length = 0;
      a->get_Length(&length);
      EXPECT_NEAR(length, std::sqrt(2.0), 1e-15);
    }
    // What was read is written again to the same bytes (with the foreign bits gone).
    HeldArc again;
    ASSERT_EQ(Import(again.arc, {1, 0}, {0, 1}, Export(a.arc)), S_OK);
    EXPECT_EQ(Export(again.arc), Export(a.arc));
  }
}

TEST(ArcRecords, EndsAndCentersThatAreNoPointsGiveNoFalseCircle) {
  // An end that is no point makes an empty arc, as it makes an empty line.
  HeldArc a;
  ASSERT_EQ(Import(a.arc, {c_NaN, 0}, {0, 1}, Record{1, 0, 0, 8}.Bytes()), S_OK);
  EXPECT_TRUE(a->Value().IsEmpty());

  // Three points on a line have no circle: the line arc between the ends.
  HeldArc straight;
  ASSERT_EQ(Import(straight.arc, {0, 0}, {2, 2}, Record{1, 1, 1, ArcImpl::FlagInterior}.Bytes()), S_OK);
  EXPECT_TRUE(straight->Value().IsLine());

  // An arc whose mid point is no finite point writes its center form, which it can read back.
  HeldArc far;
  ASSERT_EQ(Import(far.arc, {INFINITY, 0}, {0, 1}, Record{1, 0, 0, 8}.Bytes()), S_OK);
  const std::vector<BYTE> written = Export(far.arc, 1);
  EXPECT_FALSE(Record::Of(written).flags & ArcImpl::FlagInterior);
  HeldArc back;
  EXPECT_EQ(Import(back.arc, {INFINITY, 0}, {0, 1}, written), S_OK);
}

TEST(ArcRecords, GivenAttributePairsSetTheAwareness) {
  HeldArc a(WKSPoint{0, 0}, WKSPoint{1, 0}, WKSPoint{0, 1}, true);
  double zs[2] = {5, 6};
  ASSERT_EQ(Import(a.arc, {1, 0}, {0, 1}, Export(a.arc), nullptr, zs), S_OK);
  VARIANT_BOOL z = VARIANT_FALSE, m = VARIANT_TRUE;
  a->get_VertexAttributeAware(kovaAttrZ, &z);
  a->get_VertexAttributeAware(kovaAttrM, &m);
  EXPECT_EQ(z, VARIANT_TRUE);
  EXPECT_EQ(m, VARIANT_FALSE);
  double z0 = 0, z1 = 0;
  a->GetZs(&z0, &z1);
  EXPECT_EQ(z0, 5);
  EXPECT_EQ(z1, 6);
  // Without pairs the attributes go.
  ASSERT_EQ(Import(a.arc, {1, 0}, {0, 1}, Export(a.arc)), S_OK);
  a->get_VertexAttributeAware(kovaAttrZ, &z);
  EXPECT_EQ(z, VARIANT_FALSE);
}

// ---- Refused records leave the arc as it was ---------------------------------------------------

TEST(ArcRecords, RefusedRecordsLeaveArcAndAttributesAlone) {
  const Record good{1, 0, 0, ArcImpl::FlagCCW | ArcImpl::FlagMinor};
  struct {
    const char* name;
    Record record;
    LONG room;
    HRESULT expected;
  } const cases[] = {
      {"no room", good, 0, VX_E_BAD_VALUE},
      {"room short of the type word", good, 3, VX_E_BAD_VALUE},
      {"room for the type word only", good, 4, VX_E_BAD_VALUE},
      {"room one byte short", good, 23, VX_E_BAD_VALUE},
      {"negative room", good, -24, VX_E_BAD_VALUE},
      {"Bezier type", {4, 0, 0, 8}, 24, VX_E_WRONG_TYPE},
      {"line type", {0, 0, 0, 8}, 24, VX_E_WRONG_TYPE},
      {"NaN center X", {1, c_NaN, 0, 8}, 24, VX_E_BAD_VALUE},
      {"infinite center Y", {1, 0, -INFINITY, 8}, 24, VX_E_BAD_VALUE},
      {"NaN interior point", {1, 0.5, c_NaN, 8 | ArcImpl::FlagInterior}, 24, VX_E_BAD_VALUE},
      {"NaN point-arc angle", {1, c_NaN, 1, ArcImpl::FlagPoint}, 24, VX_E_BAD_VALUE},
      {"infinite point-arc sweep", {1, 0, INFINITY, ArcImpl::FlagPoint}, 24, VX_E_BAD_VALUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeldArc a(WKSPoint{0, 0}, WKSPoint{2, 0}, WKSPoint{0, -2}, false);
    a->put_VertexAttributeAware(kovaAttrZ, VARIANT_TRUE);
    a->SetZs(7, 8);
    const State before = StateOf(a.arc);
    std::vector<BYTE> bytes = c.record.Bytes();
    bytes.resize(static_cast<size_t>(std::max<LONG>(c.room, 0)));  // exactly the room: ASan sees overreads
    WKSPoint from{1, 0}, to{0, 1};
    LONG read = -1;
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(a->ImportFromKOVASegment(&from, &to, nullptr, nullptr, nullptr, c.room,
                                       bytes.empty() ? reinterpret_cast<BYTE*>(&read) : bytes.data(), &read),
              c.expected);
    EXPECT_EQ(read, 0);
    EXPECT_FALSE(vxtest::ErrorDescription().empty());
    EXPECT_TRUE(StateOf(a.arc) == before);
  }
}

TEST(ArcRecords, ExportNeedsRoomForTheWholeRecord) {
  HeldArc a(WKSPoint{0, 0}, WKSPoint{1, 0}, WKSPoint{0, 1}, true);
  std::vector<BYTE> out(24, 0xA5);
  for (LONG room : {0, 4, 23}) {
    LONG written = room;
    EXPECT_EQ(a->ExportToKOVASegment2(1, out.data(), &written), VX_E_BAD_VALUE);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(out, std::vector<BYTE>(24, 0xA5));
  }
  EXPECT_FALSE(a->Value().m_flags & ArcImpl::FlagInterior);  // a refused export caches nothing
  LONG written = 0, size = 0;
  EXPECT_EQ(a->ExportToKOVASegment(nullptr, &written), E_POINTER);
  EXPECT_EQ(a->get_KOVASegmentSize(&size), S_OK);
  EXPECT_EQ(size, 28);
}

TEST(ArcRecords, WkbSegmentsAreNotImplementedWithoutARecord) {
  HeldArc a(WKSPoint{0, 0}, WKSPoint{1, 0}, WKSPoint{0, 1}, true);
  LONG size = 5, read = 0;
  BYTE buffer[8] = {};
  WKSPoint f{}, t{};
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(a->get_WkbSegmentSize(&size), E_NOTIMPL);
  EXPECT_EQ(a->ImportFromWkbSegment(&f, &t, nullptr, nullptr, nullptr, 8, buffer, &read), E_NOTIMPL);
  EXPECT_EQ(a->ExportToWkbSegment(&size, buffer), E_NOTIMPL);
  EXPECT_TRUE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(size, 5);
}

// ---- Dense-segment bound -----------------------------------------------------------------------

TEST(ArcRecords, MaxDenseSegmentsBoundsTheChords) {
  auto* g = GetGlobals();
  const double savedAngle = g->angularAutoDensifyTolerance;
  g->angularAutoDensifyTolerance = c_Pi / 18;
  // Steps divide the full circle: the chords of one circle share their vertices.
  auto countOf = [](double sweep, double angle) {
    const double step = (c_Pi + c_Pi) / std::floor((c_Pi + c_Pi) / angle);
    return static_cast<LONG>(std::floor(sweep / step)) + 2;
  };
  // The half circle of radius 10 with deviation 0.1: the chord-height angle, then the cap of
  // the angular tolerance.
  HeldArc half(new Arc(WKSPoint{0, 0}, 10, 0, c_Pi, nullptr));
  LONG count = 0;
  g->angularAutoDensifyTolerance = 10;
  ASSERT_EQ(half->get_MaxDenseSegments(0.1, &count), S_OK);
  EXPECT_EQ(count, countOf(c_Pi, 2 * std::acos(0.99)));
  g->angularAutoDensifyTolerance = c_Pi / 18;
  ASSERT_EQ(half->get_MaxDenseSegments(0.1, &count), S_OK);
  EXPECT_EQ(count, countOf(c_Pi, c_Pi / 18));
  // A deviation beyond the radius: the angular cap alone, else at least 3 for a major arc.
  HeldArc major(new Arc(WKSPoint{0, 0}, 1, 0, 1.5 * c_Pi, nullptr));
  ASSERT_EQ(major->get_MaxDenseSegments(5, &count), S_OK);
  EXPECT_EQ(count, countOf(1.5 * c_Pi, c_Pi / 18));
  g->angularAutoDensifyTolerance = 10;
  ASSERT_EQ(major->get_MaxDenseSegments(5, &count), S_OK);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(half->get_MaxDenseSegments(50, &count), S_OK);
  EXPECT_EQ(count, 2);
  // By angle the deviation is the step itself, without a minimum.
  g->densifyByAngle = true;
  ASSERT_EQ(half->get_MaxDenseSegments(c_Pi / 4, &count), S_OK);
  EXPECT_EQ(count, countOf(c_Pi, c_Pi / 4));
  g->densifyByAngle = false;

  // Refused: no deviation, and a count beyond the piece limit; empty arcs have no chords.
  for (double deviation : {0.0, -1.0, 1e-300}) {
    count = -1;
    EXPECT_EQ(half->get_MaxDenseSegments(deviation, &count), E_INVALIDARG) << deviation;
    EXPECT_EQ(count, 0);
  }
  g->angularAutoDensifyTolerance = savedAngle;
  HeldArc empty;
  EXPECT_EQ(empty->get_MaxDenseSegments(1, &count), VX_E_EMPTY);
  EXPECT_EQ(count, 0);
}

// ---- Drawing record ----------------------------------------------------------------------------

std::vector<int32_t> Drawn(Arc* a, LONG* bytes, ITransformation* t = nullptr) {
  std::vector<int32_t> words(9, -77);
  BYTE* cursor = reinterpret_cast<BYTE*>(words.data());
  BYTE* const start = cursor;
  *bytes = 36;
  EXPECT_EQ(a->ExportToWin32Shape(t, nullptr, bytes, &cursor, 0, nullptr), S_OK);
  EXPECT_EQ(cursor, start);  // the caller's cursor stays
  return words;
}

TEST(ArcRecords, DrawingRecordsRoundHalvesAwayAndSaturate) {
  LONG bytes = 0;
  HeldArc cw(WKSPoint{10, 10}, WKSPoint{12.5, 10}, WKSPoint{10, 7.5}, false);
  EXPECT_EQ(Drawn(cw.arc, &bytes), (std::vector<int32_t>{6, 8, 13, 13, 8, 13, 10, 10, 8}));
  EXPECT_EQ(bytes, 36);
  EXPECT_EQ(cw->GetWin32ShapeSize(), 36);

  // Box and ends saturate alike at the 32-bit range.
  HeldArc huge(WKSPoint{0, 0}, WKSPoint{3e9, 0}, WKSPoint{0, 3e9}, true);
  EXPECT_EQ(Drawn(huge.arc, &bytes),
            (std::vector<int32_t>{7, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, 0, 0, INT32_MAX}));

  // A minor arc whose ends meet in one device point draws nothing; a full circle still draws.
  HeldArc tiny(WKSPoint{0, 0}, WKSPoint{100, 0.1}, WKSPoint{100, 0.2}, true);
  Drawn(tiny.arc, &bytes);
  EXPECT_EQ(bytes, 0);
  HeldArc circle(new Arc(WKSPoint{0, 0}, 5, 0, 2 * c_Pi, nullptr));
  EXPECT_EQ(Drawn(circle.arc, &bytes), (std::vector<int32_t>{7, -5, 5, 5, -5, 5, 0, 5, 0}));
  EXPECT_EQ(bytes, 36);

  // A line arc writes the two-point record.
  Record line{1, 0, 0, ArcImpl::FlagLine};
  HeldArc l;
  ASSERT_EQ(Import(l.arc, {1.5, -1.5}, {4, 5}, line.Bytes()), S_OK);
  std::vector<int32_t> words = Drawn(l.arc, &bytes);
  words.resize(6);
  EXPECT_EQ(words, (std::vector<int32_t>{2, 2, 2, -2, 4, 5}));
  EXPECT_EQ(bytes, 24);
  // With a transformation the line's device points are the transformation's.
  vxtest::ScaleTransformation twice(2, 2);
  words = Drawn(l.arc, &bytes, &twice);
  words.resize(6);
  EXPECT_EQ(words, (std::vector<int32_t>{2, 2, 3, -3, 8, 10}));
  vxtest::ScaleTransformation refusing(1, 1, true);
  BYTE* cursor = reinterpret_cast<BYTE*>(words.data());
  bytes = 36;
  EXPECT_EQ(l->ExportToWin32Shape(&refusing, nullptr, &bytes, &cursor, 0, nullptr), E_UNEXPECTED);
  EXPECT_EQ(bytes, 0);
}

// A proper arc drawn through a transformation is the arc the transformation makes of it, drawn
// as it then is: a uniform scale gives the record of the scaled arc; a mirror keeps the
// record's kind (the source's orientation) while the box and ends follow the image.
TEST(ArcRecords, DrawingThroughATransformationDrawsTheImage) {
  LONG bytes = 0;
  HeldArc ccw(WKSPoint{10, 10}, WKSPoint{12.5, 10}, WKSPoint{10, 12.5}, true);
  HeldArc scaled(WKSPoint{20, 20}, WKSPoint{25, 20}, WKSPoint{20, 25}, true);
  vxtest::ScaleTransformation twice(2, 2);
  EXPECT_EQ(Drawn(ccw.arc, &bytes, &twice), Drawn(scaled.arc, &bytes));
  EXPECT_EQ(bytes, 36);

  vxtest::ScaleTransformation mirror(1, -1);
  const std::vector<int32_t> mirrored = Drawn(ccw.arc, &bytes, &mirror);
  EXPECT_EQ(bytes, 36);
  const std::vector<int32_t> plain = Drawn(ccw.arc, &bytes);
  EXPECT_EQ(mirrored[0], plain[0]);
  HeldArc image(WKSPoint{10, -10}, WKSPoint{12.5, -10}, WKSPoint{10, -12.5}, false);
  const std::vector<int32_t> direct = Drawn(image.arc, &bytes);
  EXPECT_EQ(std::vector<int32_t>(mirrored.begin() + 1, mirrored.end()),
            std::vector<int32_t>(direct.begin() + 1, direct.end()));

  // A transformation that refuses leaves nothing written.
  vxtest::ScaleTransformation refusing(1, 1, true);
  std::vector<int32_t> words(9, -77);
  BYTE* cursor = reinterpret_cast<BYTE*>(words.data());
  bytes = 36;
  EXPECT_TRUE(FAILED(ccw->ExportToWin32Shape(&refusing, nullptr, &bytes, &cursor, 0, nullptr)));
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(words, std::vector<int32_t>(9, -77));
}

TEST(ArcRecords, DrawingRecordsOfNothingAndShortBuffers) {
  LONG bytes = 0;
  HeldArc empty;
  Drawn(empty.arc, &bytes);
  EXPECT_EQ(bytes, 0);
  Record point{1, 0, 1, ArcImpl::FlagPoint};
  HeldArc p;
  ASSERT_EQ(Import(p.arc, {3, 3}, {3, 3}, point.Bytes()), S_OK);
  Drawn(p.arc, &bytes);
  EXPECT_EQ(bytes, 0);

  HeldArc a(WKSPoint{10, 10}, WKSPoint{12.5, 10}, WKSPoint{10, 7.5}, false);
  std::vector<int32_t> words(9, -77);
  BYTE* cursor = reinterpret_cast<BYTE*>(words.data());
  bytes = 35;
  EXPECT_EQ(a->ExportToWin32Shape(nullptr, nullptr, &bytes, &cursor, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(bytes, 0);
  EXPECT_EQ(words, std::vector<int32_t>(9, -77));
}

}  // namespace
