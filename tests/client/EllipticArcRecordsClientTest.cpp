// The elliptic arc's type-5 curve record and drawing record through COM only: records that
// survive export, import and export, refusals that leave the arc as it was with their error
// records, and the drawing records of axis-parallel and rotated arcs.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ClientFixture.h"
#include "support/EllipticArcRecordBytes.h"
#include "vexa/ellipticarc.h"
#include "vexa/geometry.h"
#include "vexa/results.h"
#include "vexa/segments.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kEmpty = 0x1, kLine = 0x40, kCircular = 0x100, kToAtCenter = 0x200, kFromAtCenter = 0x400,
                   kCCW = 0x800, kMinor = 0x1000, kClosed = 0x2000, kPoint = 0x80;
// The bits the round trip compares. Any other flag, such as the 0x8 in one refused row below, may
// differ between two exports without failing a test.
constexpr uint32_t kDefining =
    kEmpty | kLine | kPoint | kCircular | kToAtCenter | kFromAtCenter | kCCW | kMinor | kClosed;

// Type word, five doubles and the flag word: the bytes after the start-vertex index.
using Body = vxtest::EllipticArcRecordBody;

std::vector<BYTE> Record(const Body& b) { return vxtest::EllipticArcRecord(b); }
Body Parse(const std::vector<BYTE>& bytes) { return vxtest::ParseEllipticArcRecord(bytes); }

// Fills the five slots in record order under their general-form meaning: center, rotation,
// semi-major axis, minor/major ratio. Other forms reuse slots 2 and 4 for other values, so callers
// that build a line record pass those through the rotation and ratio arguments.
Body General(double cx, double cy, double rotation, double a, double ratio, uint32_t flags) {
  Body b;
  b.d[0] = cx;
  b.d[1] = cy;
  b.d[2] = rotation;
  b.d[3] = a;
  b.d[4] = ratio;
  b.flags = flags;
  return b;
}

// The point at parameter V, which is the ellipse's own parameter and not the polar angle seen from
// the center. The unrotated offset (a cos V, a ratio sin V) is turned by the rotation, then moved
// to the center: On(10, 20, 0, 2, 0.5, pi / 2) gives (10, 21).
WKSPoint On(double cx, double cy, double rotation, double a, double ratio, double V) {
  const double x = a * std::cos(V), y = a * ratio * std::sin(V);
  return {cx + x * std::cos(rotation) - y * std::sin(rotation), cy + x * std::sin(rotation) + y * std::cos(rotation)};
}

// Compares representations, so 0.0 and -0.0 differ here although == calls them equal.
bool SameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

class EllipticArcRecordsClient : public VexaClient {
 protected:
  // The record holds no end points, so they travel beside it, with zs as an optional pair of Z
  // values, from then to. The 48 bytes are a 4-byte type word, five 8-byte doubles and a 4-byte
  // flag word. A failed import is reported by EXPECT only, so the caller still gets the arc.
  ComPtr<IKOVASegment2> ArcFrom(WKSPoint from, WKSPoint to, const Body& body, double* zs = nullptr) {
    ComPtr<IKOVASegment2> arc = New<IKOVASegment2>(CLSID_EllipticArc);
    std::vector<BYTE> record = Record(body);
    LONG read = 0;
    EXPECT_EQ(arc->ImportFromKOVASegment(&from, &to, zs, nullptr, nullptr, 48, record.data(), &read), S_OK);
    EXPECT_EQ(read, 48);
    return arc;
  }

  // The count goes in as the room available and comes back as the bytes written. The 0xEE fill
  // lets a slot that the export skipped show up in the parsed body instead of passing for a zero.
  static std::vector<BYTE> Export(IKOVASegment2* arc) {
    std::vector<BYTE> out(48, 0xEE);
    LONG written = 48;
    EXPECT_EQ(arc->ExportToKOVASegment(out.data(), &written), S_OK);
    EXPECT_EQ(written, 48);
    return out;
  }

  static void Ends(IUnknown* arc, WKSPoint* from, WKSPoint* to) {
    ComPtr<ISegment> s = As<ISegment>(arc);
    s->QueryWKSFromPoint(from);
    s->QueryWKSToPoint(to);
  }
};

// Import may normalize what it is given, so the hand-written body is not compared with the first
// export. The first export is imported again and compared slot by slot, and from the second export
// on the bytes must no longer change at all.
TEST_F(EllipticArcRecordsClient, RecordsSurviveExportImportExport) {
  struct Case {
    const char* what;
    WKSPoint from, to;
    Body body;
    uint32_t form;  // the flag that chooses the record's form, 0 for the general one
  } const cases[] = {
      {"quarter of a = 2, b = 1", {12, 20}, {10, 21}, General(10, 20, 0, 2, 0.5, kCCW | kMinor), 0},
      {"rotated clockwise major", On(3, -2, 0.7, 4, 0.4, 2.0), On(3, -2, 0.7, 4, 0.4, 0.5),
       General(3, -2, 0.7, 4, 0.4, 0), 0},
      {"circular", On(1, 1, 0, 2, 1, 0.5), On(1, 1, 0, 2, 1, 2.5), General(1, 1, 0, 2, 1, kCCW | kMinor), 0},
      {"whole ellipse", On(0, 0, 1, 3, 0.5, 1), On(0, 0, 1, 3, 0.5, 1), General(0, 0, 1, 3, 0.5, kCCW), 0},
      {"line", {3, 0}, {-3, 0}, [] {
         // In the line form slot 4 holds an angle, pi, not a ratio. With a = 3 the ends fit the
         // parameters 0 and pi: 3 cos 0 = 3 and 3 cos pi = -3.
         Body b = General(0, 0, 0, 3, kPi, kLine | kCCW | kMinor);
         b.d[2] = 0;  // from parameter
         return b;
       }(), kLine},
      {"to at the center", {1, 3}, {1, 1}, General(1, 1, kPi / 2, 2, 0, kMinor), kToAtCenter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IKOVASegment2> arc = ArcFrom(c.from, c.to, c.body);
    const std::vector<BYTE> first = Export(arc.Get());
    const Body one = Parse(first);
    // The body of the last case sets only kMinor, so its kToAtCenter must be found by the arc
    // itself, from a to point equal to the center (1, 1).
    if (c.form) {
      EXPECT_TRUE(one.flags & c.form);
    }
    WKSPoint from{}, to{};
    // The second import takes the ends the arc now reports rather than those of the case, so that
    // they belong to the exported record even if the first import adjusted them.
    Ends(arc.Get(), &from, &to);
    ComPtr<IKOVASegment2> back = ArcFrom(from, to, one);
    const std::vector<BYTE> second = Export(back.Get());
    const Body two = Parse(second);
    for (int i = 0; i < 5; ++i) {
      EXPECT_TRUE(std::isfinite(one.d[i])) << "slot " << i;
      // The semi-major axis is recomputed by the import from the ends.
      if (i == 3)
        EXPECT_NEAR(two.d[i], one.d[i], 1e-14 * std::fabs(one.d[i]));
      else
        EXPECT_TRUE(SameBits(two.d[i], one.d[i])) << "slot " << i << ": " << one.d[i] << " then " << two.d[i];
    }
    EXPECT_EQ(two.flags & kDefining, one.flags & kDefining);
    // The axis in this record has already been recomputed once from these same ends, so doing it
    // again must give identical bytes. The line after it checks that exporting does not alter the
    // arc.
    ComPtr<IKOVASegment2> third = ArcFrom(from, to, two);
    EXPECT_EQ(Export(third.Get()), second);
    EXPECT_EQ(Export(back.Get()), second);
  }
}

TEST_F(EllipticArcRecordsClient, EmptyArcsWriteZerosAndReadBackEmpty) {
  ComPtr<IKOVASegment2> arc = New<IKOVASegment2>(CLSID_EllipticArc);
  LONG size = 0;
  EXPECT_EQ(arc->get_KOVASegmentSize(&size), S_OK);
  // Four bytes more than the 48 that import and export handle here: the size counts the
  // start-vertex index too.
  EXPECT_EQ(size, 52);
  const Body b = Parse(Export(arc.Get()));
  EXPECT_EQ(b.type, 5);
  for (double d : b.d) EXPECT_TRUE(SameBits(d, 0.0));
  EXPECT_EQ(b.flags, kEmpty);
  // The ends given are real and distinct, so it is the empty flag alone that makes the arc empty.
  ComPtr<IKOVASegment2> back = ArcFrom({1, 2}, {3, 4}, b);
  VARIANT_BOOL empty = VARIANT_FALSE;
  As<IGeometry>(back)->get_IsEmpty(&empty);
  EXPECT_EQ(empty, VARIANT_TRUE);
}

TEST_F(EllipticArcRecordsClient, RefusedRecordsAndTheirErrorRecords) {
  const Body good = General(10, 20, 0, 2, 0.5, kCCW | kMinor);
  // Edits a copy of the good body, so each row built with it departs from a valid record only in
  // what its lambda changes.
  auto with = [&](auto edit) {
    Body b = good;
    edit(b);
    return b;
  };
  struct Case {
    const char* what;
    Body body;
    // The byte count told to the import. The record passed is built the same way in each row, so
    // the short rows test the stated room and not a shorter buffer.
    LONG room;
    HRESULT expected;
    bool empties;  // the arc is left empty without attributes, else as it was
  } const cases[] = {
      {"room below 48", good, 47, VX_E_BAD_VALUE, false},
      {"no room at all", good, 0, VX_E_BAD_VALUE, false},
      {"NaN rotation", with([](Body& b) { b.d[2] = std::nan(""); }), 48, VX_E_BAD_VALUE, false},
      {"infinite axis", with([](Body& b) { b.d[3] = INFINITY; }), 48, VX_E_BAD_VALUE, false},
      {"bit 18", with([](Body& b) { b.flags |= 1u << 18; }), 48, VX_E_BAD_VALUE, false},
      {"bit 31", with([](Body& b) { b.flags |= 1u << 31; }), 48, VX_E_BAD_VALUE, false},
      {"Bezier type", with([](Body& b) { b.type = 4; }), 48, VX_E_WRONG_TYPE, false},
      // An empty arc is no line and has no end at its center.
      {"empty line", with([](Body& b) { b.flags = kEmpty | kLine; }), 48, VX_E_BAD_VALUE, false},
      {"empty, to at the center", with([](Body& b) { b.flags = kEmpty | kToAtCenter | kCCW; }), 48, VX_E_BAD_VALUE,
       false},
      {"negative ratio", with([](Body& b) { b.d[4] = -0.5; }), 48, VX_E_BAD_VALUE, true},
      // The line form keeps its a: one far beyond the ends describes no arc between them.
      {"line form, axis beyond the ends", General(11, 20.5, 0, 1e6, kPi, kLine | 0x8 | kCCW), 48, VX_E_BAD_VALUE,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The arc starts with Z values 7 and 8 while the refused import offers 1 and 2, so a refusal
    // that had already taken over the attributes would be seen.
    double zs[2] = {7, 8};
    ComPtr<IKOVASegment2> arc = ArcFrom({12, 20}, {10, 21}, good, zs);
    const std::vector<BYTE> before = Export(arc.Get());
    std::vector<BYTE> record = Record(c.body);
    WKSPoint from{12, 20}, to{10, 21};
    double otherZs[2] = {1, 2};
    // Starts at -1 so that the 0 expected below has to be written by the refused call.
    LONG read = -1;
    EXPECT_EQ(arc->ImportFromKOVASegment(&from, &to, otherZs, nullptr, nullptr, c.room, record.data(), &read),
              c.expected);
    EXPECT_EQ(read, 0);
    ErrorRecordTaken r = TakeErrorRecord();
    EXPECT_EQ(r.source, L"\"kova.EllipticArc\"");
    EXPECT_FALSE(r.description.empty());
    // The call goes through IKOVASegment2, yet the error record names IKOVAShape.
    EXPECT_TRUE(IsEqualGUID(r.iid, IID_IKOVAShape)) << GuidText(r.iid).c_str();
    LONG defined = -1;
    As<IAttributeAwareness>(arc)->get_AttributeDefined(&defined);
    if (c.empties) {
      VARIANT_BOOL empty = VARIANT_FALSE;
      As<IGeometry>(arc)->get_IsEmpty(&empty);
      EXPECT_EQ(empty, VARIANT_TRUE);
      // Emptying drops the attributes as well: the Z values set before the import no longer count
      // as defined.
      EXPECT_EQ(defined, 0);
    } else {
      EXPECT_EQ(Export(arc.Get()), before);
      double z0 = 0, z1 = 0;
      As<ISegmentZ>(arc)->GetZs(&z0, &z1);
      EXPECT_EQ(z0, 7);
      EXPECT_EQ(z1, 8);
    }
  }
  // Exports refuse less room than the record, writing nothing.
  ComPtr<IKOVASegment2> arc = ArcFrom({12, 20}, {10, 21}, good);
  // One byte short of the record, with a fill that shows a partial write.
  std::vector<BYTE> small(47, 0xA5);
  LONG written = 47;
  EXPECT_EQ(arc->ExportToKOVASegment(small.data(), &written), VX_E_BAD_VALUE);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(small, std::vector<BYTE>(47, 0xA5));
  // Takes away the error of the refused export, which would otherwise still be pending when the
  // check below expects none.
  TakeErrorText();
  // No well-known binary form, and no error record for it.
  LONG wkb = 0;
  EXPECT_EQ(As<IWkbSegment>(arc)->get_WkbSegmentSize(&wkb), E_NOTIMPL);
  EXPECT_EQ(TakeErrorText(L"none"), L"none");
}

TEST_F(EllipticArcRecordsClient, DenseSegmentCountOfAQuarterCircle) {
  ComPtr<IKOVASegment2> arc = ArcFrom({1, 0}, {0, 1}, General(0, 0, 0, 1, 1, kCCW | kMinor));
  LONG count = 0;
  EXPECT_EQ(arc->get_MaxDenseSegments(0.01, &count), S_OK);
  EXPECT_EQ(count, 28);
  // A zero argument is refused, and the count is reset to 0 instead of keeping the 28 from the
  // call before.
  EXPECT_EQ(arc->get_MaxDenseSegments(0, &count), E_INVALIDARG);
  EXPECT_EQ(count, 0);
}

TEST_F(EllipticArcRecordsClient, DrawingRecordsOfAxisParallelAndRotatedArcs) {
  // The ellipse a = 20, b = 10 about (100, 50), counter-clockwise from V = 0 to V = pi / 2.
  auto arcAt = [&](double rotation, double V0, double V1, uint32_t flags) {
    return As<IWin32Shape>(ArcFrom(On(100, 50, rotation, 20, 0.5, V0), On(100, 50, rotation, 20, 0.5, V1),
                                   General(100, 50, rotation, 20, 0.5, flags)));
  };
  // The buffer has 140 words, 560 bytes, more than the largest room passed below, 552. Words still
  // at -7 afterwards were not written. The count carries the room in and the bytes written out.
  auto draw = [](IWin32Shape* shape, LONG room, LONG* bytes, HRESULT expected = S_OK) {
    std::vector<int32_t> words(140, -7);
    BYTE* cursor = reinterpret_cast<BYTE*>(words.data());
    *bytes = room;
    EXPECT_EQ(shape->ExportToWin32Shape(nullptr, nullptr, bytes, &cursor, 0, nullptr), expected);
    return words;
  };
  struct Case {
    const char* what;
    double rotation;
    // Type word, box as left, top, right, bottom with the larger y as top, then the from and to
    // points. Unrotated, the box is 100 -+ 20 by 50 +- 10, giving 80, 60, 120, 40. A quarter turn
    // swaps the half-widths, giving 90, 70, 110, 30. Nine words make the 36 bytes.
    std::vector<int32_t> words;
  } const parallel[] = {
      {"major axis along x", 0, {7, 80, 60, 120, 40, 120, 50, 100, 60}},
      {"major axis along y", kPi / 2, {7, 90, 70, 110, 30, 100, 70, 90, 50}},
  };
  for (const Case& c : parallel) {
    SCOPED_TRACE(c.what);
    LONG bytes = 0;
    std::vector<int32_t> words = draw(arcAt(c.rotation, 0, kPi / 2, kCCW | kMinor).Get(), 552, &bytes);
    EXPECT_EQ(bytes, 36);
    EXPECT_EQ(std::vector<int32_t>(words.begin(), words.begin() + 9), c.words);
    EXPECT_EQ(words[9], -7);
    // Less room than the record: refused, nothing written.
    words = draw(arcAt(c.rotation, 0, kPi / 2, kCCW | kMinor).Get(), 35, &bytes, E_INVALIDARG);
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(words, std::vector<int32_t>(140, -7));
  }
  {
    SCOPED_TRACE("clockwise whole ellipse, ends coinciding");
    LONG bytes = 0;
    // Without kMinor, coinciding ends mean a full turn, so a record is written. Its type word is 6
    // for clockwise, against 7 in the counter-clockwise cases.
    std::vector<int32_t> words = draw(arcAt(0, 1, 1, 0).Get(), 36, &bytes);
    EXPECT_EQ(bytes, 36);
    EXPECT_EQ(words[0], 6);
  }
  {
    SCOPED_TRACE("minor arc whose ends round to one point");
    LONG bytes = -1;
    // At V = 0.01 the end is about (119.999, 50.1), which rounds to the from point (120, 50). A
    // record with equal ends would stand for the whole ellipse, so a minor arc this short succeeds
    // with nothing written.
    draw(arcAt(0, 0, 0.01, kCCW | kMinor).Get(), 36, &bytes);
    EXPECT_EQ(bytes, 0);
  }
  {
    SCOPED_TRACE("rotated: 65 points on the arc");
    const double rotation = kPi / 4;
    LONG bytes = 0;
    ComPtr<IWin32Shape> shape = arcAt(rotation, 0, kPi / 2, kCCW | kMinor);
    // A box parallel to the axes cannot describe a turned ellipse, so the arc is written as
    // points: a type word, a count and 65 pairs, or 132 words, exactly 528 bytes.
    std::vector<int32_t> words = draw(shape.Get(), 528, &bytes);
    EXPECT_EQ(bytes, 528);
    EXPECT_EQ(words[0], 2);
    EXPECT_EQ(words[1], 65);
    const WKSPoint from = On(100, 50, rotation, 20, 0.5, 0), to = On(100, 50, rotation, 20, 0.5, kPi / 2);
    EXPECT_EQ(words[2], std::lround(from.X));
    EXPECT_EQ(words[3], std::lround(from.Y));
    EXPECT_EQ(words[130], std::lround(to.X));
    EXPECT_EQ(words[131], std::lround(to.Y));
    // Point k sits at words 2 + 2k and 3 + 2k, so the last, k = 64, fills 130 and 131. The 64
    // steps divide the quarter turn evenly in the parameter, not in length: k = 32 is V = pi / 4.
    for (int k = 1; k < 64; ++k) {
      // Each inner point within rounding of the point at V = k pi / 128.
      const WKSPoint p = On(100, 50, rotation, 20, 0.5, k * kPi / 128);
      EXPECT_LE(std::fabs(words[2 + 2 * k] - p.X), 0.5) << k;
      EXPECT_LE(std::fabs(words[3 + 2 * k] - p.Y), 0.5) << k;
    }
    EXPECT_EQ(words[132], -7);
    draw(shape.Get(), 527, &bytes, E_INVALIDARG);
    EXPECT_EQ(bytes, 0);
  }
  {
    SCOPED_TRACE("box beyond 32 bits saturates");
    ComPtr<IWin32Shape> shape =
        As<IWin32Shape>(ArcFrom({3e9, 0}, {0, 1.5e9}, General(0, 0, 0, 3e9, 0.5, kCCW | kMinor)));
    LONG bytes = 0;
    std::vector<int32_t> words = draw(shape.Get(), 36, &bytes);
    EXPECT_EQ(bytes, 36);
    // The box reaches from -3e9 to 3e9 in x, beyond the 32-bit range, and is clamped on both
    // sides, as is the from point's x. The y values of +-1.5e9 fit and stay exact.
    const std::vector<int32_t> expected = {7, INT32_MIN, 1500000000, INT32_MAX, -1500000000, INT32_MAX, 0, 0,
                                           1500000000};
    EXPECT_EQ(std::vector<int32_t>(words.begin(), words.begin() + 9), expected);
  }
  {
    SCOPED_TRACE("empty arc");
    LONG bytes = -1;
    std::vector<int32_t> words = draw(As<IWin32Shape>(New<IKOVASegment2>(CLSID_EllipticArc)).Get(), 552, &bytes);
    // An empty arc is no error, unlike too little room: the call succeeds and reports zero bytes.
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(words[0], -7);
  }
}

}  // namespace
