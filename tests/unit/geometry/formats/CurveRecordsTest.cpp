// The curve-record codec against the segment classes: for a table of circular arcs (minor,
// major, half, point, line and empty, in the center and the interior-point form, a flag word
// with bits above the low byte), Bezier curves and elliptic arcs, the codec writes the bytes the
// class exports, reads them back to the value the class imports, and what it reads writes the
// same bytes again. The older arc form (the center form an interior-point record is turned
// into) describes the same arc. Every refusal has its status, and the class's HRESULT for it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/ResultCodes.h"
#include "geometry/formats/CurveRecords.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "support/EllipticArcRecordBytes.h"

namespace {

namespace CR = KOVA::CurveRecords;
using CR::Decoded;
using KOVA::Arc;
using KOVA::ArcImpl;
using KOVA::BezierCurve;
using KOVA::BezierCurveImpl;
using KOVA::EllipticArc;
using KOVA::EllipticArcImpl;
using Bytes = std::vector<BYTE>;

// Written out from acos because the case tables need exact-looking sweeps such as a quarter (c_Pi
// / 2) and a whole turn (2 * c_Pi).
const double c_Pi = std::acos(-1.0);
const double c_NaN = std::nan("");

// A segment object of the library's own, released at the end of the scope.
template <class T>
struct Held {
  T* p;
  // Takes over the reference a newly made object starts with and adds none, so the one Release in
  // the destructor balances it. Pass only an object made with new, never a borrowed pointer.
  explicit Held(T* made) : p(made) {}
  // A copy would release the same single reference a second time, so copying is ruled out.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // The cast goes through ITopologicalSegment2 to name one path to ISegment, which stays
  // unambiguous even where a class reaches ISegment along several bases.
  ~Held() { static_cast<ISegment*>(static_cast<ITopologicalSegment2*>(p))->Release(); }
  T* operator->() const { return p; }
};

// The buffer starts as 0xEE so that a byte the export leaves alone shows up in a comparison
// instead of passing for a zero. The length goes in as the room and comes back as the count
// written, and both must be the full record size.
template <class T>
Bytes ClassExport(T* segment, short option, size_t bytes) {
  Bytes out(bytes, 0xEE);
  LONG written = static_cast<LONG>(bytes);
  EXPECT_EQ(segment->ExportToKOVASegment2(option, out.data(), &written), S_OK);
  EXPECT_EQ(written, static_cast<LONG>(bytes));
  return out;
}

// Returns the HRESULT unchecked, since the refusal cases expect failures. The record is taken by
// value because the call gets a writable pointer, and the caller's bytes are compared again later.
// The room is separate from the record's size so that a test can announce fewer bytes than the
// buffer holds.
template <class T>
HRESULT ClassImport(T* segment, WKSPoint from, WKSPoint to, Bytes record, LONG room) {
  LONG read = 0;
  return segment->ImportFromKOVASegment(&from, &to, nullptr, nullptr, nullptr, room, record.data(), &read);
}

// Builds the 24 bytes by hand: type word at 0, two doubles at 4 and 12, flag word at 20. The flags
// decide whether a and b are the center or the interior point. memcpy is needed because a double
// at offset 4 is not aligned.
Bytes ArcRecord(double a, double b, uint32_t flags) {
  Bytes out(CR::c_ArcBytes);
  const int32_t type = CR::c_TypeArc;
  std::memcpy(out.data(), &type, 4);
  std::memcpy(out.data() + 4, &a, 8);
  std::memcpy(out.data() + 12, &b, 8);
  std::memcpy(out.data() + 20, &flags, 4);
  return out;
}

// The flag word is the last four bytes of an arc record, at the offset ArcRecord writes it to.
uint32_t ArcFlagWord(const Bytes& record) {
  uint32_t flags = 0;
  std::memcpy(&flags, record.data() + 20, 4);
  return flags;
}

// The arc is a copy, so whatever encoding does to it cannot reach the caller's value, which is
// often encoded again in the other form. The 0xEE filling serves as in ClassExport.
Bytes Encoded(ArcImpl arc, bool interiorForm) {
  Bytes out(CR::c_ArcBytes, 0xEE);
  CR::EncodeArc(arc, interiorForm, out.data());
  return out;
}

// Equal from and to stand for a full circle here; ccw picks one of the two arcs that share a
// center and both ends.
struct ArcCase {
  const char* what;
  WKSPoint center, from, to;
  bool ccw;
};

// Arcs made by geometry, not from records: the class's export is the reference.
TEST(CurveRecords, ArcsWriteTheClassBytesInBothFormsAndReadBackToThem) {
  // The same center and ends give the minor arc one way and the major arc the other: from (1,0) to
  // (0,1) is 90 degrees counter-clockwise and 270 clockwise. In the last case doubles near 4e6 are
  // about 5e-10 apart, so a codec that rounded differently from the class would show in the bytes.
  const ArcCase cases[] = {
      {"minor, counter-clockwise", {0, 0}, {1, 0}, {0, 1}, true},
      {"minor, clockwise", {10, -3}, {10, 2}, {15, -3}, false},
      {"major", {0, 0}, {1, 0}, {0, 1}, false},
      {"half circle", {2, 2}, {0, 2}, {4, 2}, true},
      {"full circle", {5, 5}, {6, 5}, {6, 5}, true},
      {"far from the origin", {4e6, -3e6}, {4e6 + 250, -3e6}, {4e6, -3e6 + 250}, true},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.what);
    Held<Arc> arc(new Arc(c.center, c.from, c.to, c.ccw, nullptr));
    for (short option : {short{0}, short{1}}) {
      SCOPED_TRACE(option ? "interior-point form" : "center form");
      const Bytes exported = ClassExport(arc.p, option, CR::c_ArcBytes);
      // Compared byte for byte, without a tolerance: the codec must do the same arithmetic in the
      // same order as the class, not just come close.
      EXPECT_EQ(Encoded(arc->Value(), option != 0), exported);
      // Read back between the same ends: the class and the codec take one value, which writes
      // the same bytes again.
      ArcImpl read;
      ASSERT_EQ(CR::DecodeArc(c.from, c.to, exported.data(), exported.size(), &read), Decoded::Read);
      // The cast gives the null pointer a type, which selects the constructor taking only a
      // spatial reference; the arc's value then comes from the import alone.
      Held<Arc> again(new Arc(static_cast<ISpatialReference*>(nullptr)));
      ASSERT_EQ(ClassImport(again.p, c.from, c.to, exported, static_cast<LONG>(exported.size())), S_OK);
      // This line shows that codec and class agree after reading; the next shows that neither has
      // drifted from the bytes first exported. Either could fail without the other.
      EXPECT_EQ(Encoded(read, option != 0), ClassExport(again.p, option, CR::c_ArcBytes));
      EXPECT_EQ(Encoded(read, option != 0), exported);
    }
  }
}

// Arcs only a record makes (point, line, empty), and flag words with bits above the low byte,
// which no arc keeps.
TEST(CurveRecords, RecordFormsOfArcsReadAsTheClassReadsThem) {
  struct Case {
    const char* what;
    WKSPoint from, to;
    Bytes record;
  };
  const uint32_t minorCcw = ArcImpl::FlagMinor | ArcImpl::FlagCCW;
  // Three cases give an interior point that fixes the shape: (1,0) through (0,1) to (-1,0) is a
  // half circle, (1,0) through (-1,0) to (0,-1) turns 270 degrees, and (0,0), (2,0), (4,0) lie on
  // one line, so no circle passes through them. The last case has an end that is not a number and
  // is still read: the ends come from the caller, not from the record.
  const Case cases[] = {
      {"center form", {1, 0}, {0, 1}, ArcRecord(0, 0, minorCcw)},
      {"center form with the 1024 bit", {1, 0}, {0, 1}, ArcRecord(0, 0, minorCcw | 1024)},
      {"bits of every higher byte", {1, 0}, {0, 1}, ArcRecord(0, 0, minorCcw | 0xFFFFFF00u)},
      {"interior-point form", {1, 0}, {-1, 0}, ArcRecord(0, 1, ArcImpl::FlagInterior)},
      {"interior point off the chord, major", {1, 0}, {0, -1}, ArcRecord(-1, 0, ArcImpl::FlagInterior | 1024)},
      {"line arc", {0, 0}, {3, 4}, ArcRecord(7, 7, ArcImpl::FlagLine)},
      {"interior point on the chord", {0, 0}, {4, 0}, ArcRecord(2, 0, ArcImpl::FlagInterior)},
      {"point arc", {2, 3}, {2, 3}, ArcRecord(0.5, c_Pi, ArcImpl::FlagPoint | ArcImpl::FlagCCW)},
      {"three coinciding points", {2, 3}, {2, 3}, ArcRecord(2, 3, ArcImpl::FlagInterior)},
      {"empty", {1, 0}, {0, 1}, ArcRecord(9, 9, ArcImpl::FlagEmpty)},
      {"ends that are no points", {c_NaN, 0}, {0, 1}, ArcRecord(0, 0, minorCcw)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ArcImpl read;
    ASSERT_EQ(CR::DecodeArc(c.from, c.to, c.record.data(), c.record.size(), &read), Decoded::Read);
    Held<Arc> arc(new Arc(static_cast<ISpatialReference*>(nullptr)));
    ASSERT_EQ(ClassImport(arc.p, c.from, c.to, c.record, static_cast<LONG>(c.record.size())), S_OK);
    for (bool interior : {false, true}) {
      const Bytes written = Encoded(read, interior);
      EXPECT_EQ(written, ClassExport(arc.p, interior ? 1 : 0, CR::c_ArcBytes));
      // Bits above the low byte must be gone from what is written, even for the record that set
      // all of them with 0xFFFFFF00.
      EXPECT_EQ(ArcFlagWord(written) & ~0xFFu, 0u);
      // What it writes reads back to itself.
      ArcImpl back;
      ASSERT_EQ(CR::DecodeArc(c.from, c.to, written.data(), written.size(), &back), Decoded::Read);
      // The comparison is with the bytes just written and not with c.record, because a first
      // reading may drop bits or change the form. From then on the bytes must stay fixed.
      EXPECT_EQ(Encoded(back, interior), written);
    }
  }
}

// The older form: an interior-point record written in the center form describes the same arc,
// and a reader of either form writes the same center form.
TEST(CurveRecords, TheOlderArcFormDescribesTheSameArc) {
  struct Case {
    WKSPoint from, interior, to;
  };
  // The third arc is the least regular: its chord is 2 long and the interior point 1.2 above it,
  // which puts the center about 0.183 above the chord with radius about 1.017. It therefore turns
  // clockwise through more than half a circle.
  const Case cases[] = {{{1, 0}, {0, 1}, {-1, 0}}, {{1, 0}, {-1, 0}, {0, -1}}, {{3, 3}, {4, 4.2}, {5, 3}}};
  for (const Case& c : cases) {
    const Bytes newer = ArcRecord(c.interior.X, c.interior.Y, ArcImpl::FlagInterior);
    ArcImpl read;
    ASSERT_EQ(CR::DecodeArc(c.from, c.to, newer.data(), newer.size(), &read), Decoded::Read);
    const Bytes older = Encoded(read, false);
    // With the interior bit clear, a reader takes the two doubles as a center, so a bit left
    // behind would change the meaning of the whole record.
    EXPECT_EQ(ArcFlagWord(older) & ArcImpl::FlagInterior, 0u);
    ArcImpl back;
    ASSERT_EQ(CR::DecodeArc(c.from, c.to, older.data(), older.size(), &back), Decoded::Read);
    EXPECT_EQ(Encoded(back, false), older);
    // Both radii are brought up to date before m_radius and m_center are read below.
    back.UpdateRadius();
    read.UpdateRadius();
    EXPECT_NEAR(back.m_radius, read.m_radius, 1e-12 * read.m_radius);
    // Center, radius and ends are shared by two arcs, one each way round, so direction and size
    // have to be compared as well.
    EXPECT_EQ(back.IsCCW(), read.IsCCW());
    EXPECT_EQ(back.IsMinor(), read.IsMinor());
    // The interior point lies on the arc read back from the older form.
    EXPECT_NEAR(std::hypot(c.interior.X - back.m_center.X, c.interior.Y - back.m_center.Y), back.m_radius,
                1e-12 * back.m_radius);
  }
}

// A Bezier record is 36 bytes: the type word and 32 bytes, enough for the two inner control
// points. The curve's ends are passed in by the caller, which is why points[0] and points[3] go to
// both readers.
TEST(CurveRecords, BezierCurvesWriteTheClassBytesAndReadBackToThem) {
  struct Case {
    const char* what;
    WKSPoint points[4];
  };
  const Case cases[] = {
      {"s-curve", {{0, 0}, {1, 2}, {3, -2}, {4, 0}}},
      {"loop", {{0, 0}, {4, 3}, {-1, 3}, {3, 0}}},
      {"straight", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"closed", {{1, 1}, {5, 1}, {5, 5}, {1, 1}}},
      {"a point", {{2, 2}, {2, 2}, {2, 2}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The 3 is the degree, which goes with four control points.
    Held<BezierCurve> curve(new BezierCurve(3, c.points, nullptr));
    const Bytes exported = ClassExport(curve.p, 0, CR::c_BezierBytes);
    Bytes written(CR::c_BezierBytes);
    CR::EncodeBezier(curve->Value(), written.data());
    EXPECT_EQ(written, exported);
    BezierCurveImpl read;
    ASSERT_EQ(CR::DecodeBezier(c.points[0], c.points[3], exported.data(), exported.size(), &read), Decoded::Read);
    Held<BezierCurve> again(new BezierCurve(static_cast<ISpatialReference*>(nullptr)));
    ASSERT_EQ(ClassImport(again.p, c.points[0], c.points[3], exported, static_cast<LONG>(exported.size())), S_OK);
    EXPECT_EQ(read.m_flags, again->Value().m_flags);
    // memcmp compares the bits of all control points, which is stricter than comparing doubles: it
    // tells 0 from -0.
    EXPECT_EQ(std::memcmp(read.m_controlPoints, again->Value().m_controlPoints, sizeof read.m_controlPoints), 0);
    CR::EncodeBezier(read, written.data());
    EXPECT_EQ(written, exported);
  }
}

TEST(CurveRecords, EllipticArcsWriteTheClassBytesAndReadBackToThem) {
  struct Case {
    const char* what;
    WKSPoint center;
    double semiMajor, ratio, fromParameter, centralParameter, rotation;
  };
  // The sweep's sign and size choose the kind of arc: 4.5 is more than pi and so major, -1.5 runs
  // clockwise, and 2 * c_Pi closes the ellipse so that both ends coincide. A ratio of 1 makes the
  // arc circular.
  const Case cases[] = {
      {"quarter", {0, 0}, 2, 0.5, 0, c_Pi / 2, 0},
      {"major, turned", {10, 20}, 5, 0.3, 0.4, 4.5, 0.7},
      {"clockwise", {-3, 4}, 1, 0.8, 2, -1.5, -0.3},
      {"circular", {1, 1}, 3, 1, 0.2, 1, 0},
      {"whole ellipse", {0, 0}, 4, 0.25, 1, 2 * c_Pi, 0.1},
      {"far from the origin", {5e5, 4e6}, 300, 0.6, 0.1, 2.5, 1.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Held<EllipticArc> arc(
        new EllipticArc(c.center, c.semiMajor, c.ratio, c.fromParameter, c.centralParameter, c.rotation, nullptr));
    const EllipticArcImpl& v = arc->Value();
    const Bytes exported = ClassExport(arc.p, 0, CR::c_EllipticArcBytes);
    Bytes written(CR::c_EllipticArcBytes, 0xEE);
    // EllipticArcBetween first fits the value to the given ends, and the encoder gets those same
    // ends. Here they are the arc's own, so the result must equal the plain export.
    ASSERT_TRUE(CR::EncodeEllipticArc(CR::EllipticArcBetween(v, v.m_from, v.m_to), v.m_from, v.m_to, written.data()));
    EXPECT_EQ(written, exported);
    EllipticArcImpl read;
    ASSERT_EQ(CR::DecodeEllipticArc(v.m_from, v.m_to, exported.data(), exported.size(), &read), Decoded::Read);
    ASSERT_TRUE(CR::EncodeEllipticArc(read, read.m_from, read.m_to, written.data()));
    EXPECT_EQ(written, exported);
    // Between other ends (the next segment's start a little away) the codec writes what the
    // class writes between them.
    const WKSPoint to{v.m_to.X + 1e-3, v.m_to.Y - 1e-3};
    Bytes between(CR::c_EllipticArcBytes, 0xEE);
    LONG room = static_cast<LONG>(between.size());
    const HRESULT hr = arc->ExportRecordBetween(v.m_from, to, between.data(), &room);
    Bytes codec(CR::c_EllipticArcBytes, 0xEE);
    const bool settled = CR::EncodeEllipticArc(CR::EllipticArcBetween(v, v.m_from, to), v.m_from, to, codec.data());
    // Fitting to moved ends may fail, and that is an accepted outcome as long as codec and class
    // fail together. The bytes are compared only when the codec has settled.
    EXPECT_EQ(settled, SUCCEEDED(hr));
    if (settled) {
      EXPECT_EQ(codec, between);
    }
  }
}

// Each refusal has its status; the class answers it with its HRESULT and stays as it was.
TEST(CurveRecords, RefusalsAndTheirCodes) {
  const WKSPoint from{1, 0}, to{0, 1};
  const uint32_t minorCcw = ArcImpl::FlagMinor | ArcImpl::FlagCCW;
  struct Case {
    const char* what;
    int32_t kind;  // the class that reads it: 1 arc, 4 Bezier, 5 elliptic arc
    Bytes record;
    // The room announced to the reader, often one byte less than the record needs: 23 of 24, 35 of
    // 36, 47 of 48. The buffer behind it stays full size.
    size_t room;
    Decoded status;
    // Coarser than the status: Short, Refused and Inconsistent all become VX_E_BAD_VALUE, and only
    // WrongType has a code of its own.
    HRESULT hr;
  };
  Bytes bezier(CR::c_BezierBytes, 0);
  const int32_t bezierType = CR::c_TypeBezier;
  std::memcpy(bezier.data(), &bezierType, 4);
  Bytes bezierNaN = bezier;
  // After the type word the first inner point takes bytes 4 to 19, so offset 20 is the X of the
  // second one. The infinity below goes to offset 4, the X of the first, so both points are
  // covered.
  std::memcpy(bezierNaN.data() + 20, &c_NaN, 8);
  Bytes bezierInfinite = bezier;
  const double inf = HUGE_VAL;
  std::memcpy(bezierInfinite.data() + 4, &inf, 8);
  vxtest::EllipticArcRecordBody body;
  body.d[3] = 1;
  body.d[4] = c_Pi / 2;
  body.flags = KOVA::EllipticArcFlags::IsCircular | KOVA::EllipticArcFlags::IsCCW | KOVA::EllipticArcFlags::IsMinor;
  vxtest::EllipticArcRecordBody nan = body;
  nan.d[3] = c_NaN;
  // Starts from a fresh body, not from the circular one above. Its values are all finite, so it
  // gets past the check for numbers and fails only because 1e6 cannot fit ends that are 2 apart.
  vxtest::EllipticArcRecordBody inconsistent;
  inconsistent.d[3] = 1e6;
  inconsistent.d[4] = c_Pi;
  inconsistent.flags =
      KOVA::EllipticArcFlags::IsLine | KOVA::EllipticArcFlags::VsCached | KOVA::EllipticArcFlags::IsCCW;
  vxtest::EllipticArcRecordBody ellipticAsArc = body;
  ellipticAsArc.type = CR::c_TypeArc;
  // The order of checks differs by reader. The Bezier reader given a 24-byte arc record answers
  // WrongType, though 24 is also too short for it, so the type comes first. The elliptic reader
  // given 47 bytes with an arc's type word answers Short, so there the room comes first. Swapping
  // the checks would change the answers.
  const Case cases[] = {
      {"arc: no room for the type word", 1, ArcRecord(0, 0, minorCcw), 3, Decoded::Short, VX_E_BAD_VALUE},
      {"arc: a Bezier's type word", 1, bezier, bezier.size(), Decoded::WrongType, VX_E_WRONG_TYPE},
      {"arc: room ends in the body", 1, ArcRecord(0, 0, minorCcw), 23, Decoded::Short, VX_E_BAD_VALUE},
      {"arc: a center that is no number", 1, ArcRecord(c_NaN, 0, minorCcw), 24, Decoded::Refused, VX_E_BAD_VALUE},
      {"arc: an infinite interior point", 1, ArcRecord(inf, 0, ArcImpl::FlagInterior), 24, Decoded::Refused,
       VX_E_BAD_VALUE},
      {"arc: empty and a line", 1, ArcRecord(0, 0, ArcImpl::FlagEmpty | ArcImpl::FlagLine), 24, Decoded::Refused,
       VX_E_BAD_VALUE},
      {"arc: empty and a point", 1, ArcRecord(0, 0, ArcImpl::FlagEmpty | ArcImpl::FlagPoint), 24, Decoded::Refused,
       VX_E_BAD_VALUE},
      {"Bezier: an arc's type word", 4, ArcRecord(0, 0, minorCcw), 24, Decoded::WrongType, VX_E_WRONG_TYPE},
      {"Bezier: room ends in the body", 4, bezier, 35, Decoded::Short, VX_E_BAD_VALUE},
      {"Bezier: a control point that is no number", 4, bezierNaN, 36, Decoded::Refused, VX_E_BAD_VALUE},
      {"Bezier: an infinite control point", 4, bezierInfinite, 36, Decoded::Refused, VX_E_BAD_VALUE},
      {"elliptic arc: room ends in the body", 5, vxtest::EllipticArcRecord(body), 47, Decoded::Short, VX_E_BAD_VALUE},
      {"elliptic arc: short room before the type word", 5, vxtest::EllipticArcRecord(ellipticAsArc), 47,
       Decoded::Short, VX_E_BAD_VALUE},
      {"elliptic arc: an arc's type word", 5, vxtest::EllipticArcRecord(ellipticAsArc), 48, Decoded::WrongType,
       VX_E_WRONG_TYPE},
      {"elliptic arc: a value that is no number", 5, vxtest::EllipticArcRecord(nan), 48, Decoded::Refused,
       VX_E_BAD_VALUE},
      {"elliptic arc: a line far beyond its ends", 5, vxtest::EllipticArcRecord(inconsistent), 48,
       Decoded::Inconsistent, VX_E_BAD_VALUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The inconsistent line needs ends on a straight stretch, (1,0) to (-1,0); the other cases use
    // the shared quarter-circle ends.
    const WKSPoint f = c.kind == 5 && c.status == Decoded::Inconsistent ? WKSPoint{1, 0} : from;
    const WKSPoint t = c.kind == 5 && c.status == Decoded::Inconsistent ? WKSPoint{-1, 0} : to;
    const LONG room = static_cast<LONG>(c.room);
    if (c.kind == 1) {
      ArcImpl out;
      // An arbitrary mark: if the decoder touched its output before refusing, the flags would no
      // longer be 12345.
      out.m_flags = 12345;
      EXPECT_EQ(CR::DecodeArc(f, t, c.record.data(), c.room, &out), c.status);
      EXPECT_EQ(out.m_flags, 12345u);  // written only when read
      Held<Arc> arc(new Arc(WKSPoint{0, 0}, from, to, true, nullptr));
      // The object holds a good arc before the import, so equal exports before and after show that
      // a refused record left it unchanged.
      const Bytes before = ClassExport(arc.p, 0, CR::c_ArcBytes);
      EXPECT_EQ(ClassImport(arc.p, f, t, c.record, room), c.hr);
      EXPECT_EQ(ClassExport(arc.p, 0, CR::c_ArcBytes), before);
    } else if (c.kind == 4) {
      BezierCurveImpl out;
      EXPECT_EQ(CR::DecodeBezier(f, t, c.record.data(), c.room, &out), c.status);
      const WKSPoint points[4] = {{0, 0}, {1, 2}, {3, -2}, {4, 0}};
      Held<BezierCurve> curve(new BezierCurve(3, points, nullptr));
      const Bytes before = ClassExport(curve.p, 0, CR::c_BezierBytes);
      EXPECT_EQ(ClassImport(curve.p, f, t, c.record, room), c.hr);
      EXPECT_EQ(ClassExport(curve.p, 0, CR::c_BezierBytes), before);
    } else {
      EllipticArcImpl out;
      EXPECT_EQ(CR::DecodeEllipticArc(f, t, c.record.data(), c.room, &out), c.status);
      Held<EllipticArc> arc(new EllipticArc(WKSPoint{0, 0}, 2, 0.5, 0, c_Pi / 2, 0, nullptr));
      EXPECT_EQ(ClassImport(arc.p, f, t, c.record, room), c.hr);
    }
    // The dispatch by type word answers the same for a record of the kind; a room without a
    // type word is of no kind.
    CR::CurveValue value;
    // Decode picks the reader from the record's own type word and knows nothing of c.kind. With a
    // room of 3 there is no type word, so it answers WrongType where DecodeArc answers Short.
    // Where the word names another kind than the case's, the two answers are not comparable and
    // nothing is checked.
    const Decoded any = CR::Decode(f, t, c.record.data(), c.room, &value);
    int32_t type = 0;
    if (!CR::TypeOf(c.record.data(), c.room, &type)) {
      EXPECT_EQ(any, Decoded::WrongType);
    } else if (type == c.kind) {
      EXPECT_EQ(any, c.status);
    }
  }
  CR::CurveValue value;
  const Bytes line = ArcRecord(0, 0, 0);
  // An otherwise well-formed 24-byte record whose type word is replaced by 2, a type with no
  // reader here, so only the type can cause the refusal.
  Bytes unknown = line;
  const int32_t lineType = 2;
  std::memcpy(unknown.data(), &lineType, 4);
  EXPECT_EQ(CR::Decode(from, to, unknown.data(), unknown.size(), &value), Decoded::WrongType);
  // Zero is the answer for a type without a record, so a caller must test for it before using the
  // size. The known sizes are 24, 36 and 48 bytes, type word included.
  EXPECT_EQ(CR::RecordBytes(2), 0u);
  EXPECT_EQ(CR::RecordBytes(CR::c_TypeArc) + 4, 28u);
  EXPECT_EQ(CR::RecordBytes(CR::c_TypeBezier) + 4, 40u);
  EXPECT_EQ(CR::RecordBytes(CR::c_TypeEllipticArc) + 4, 52u);
}

}  // namespace
