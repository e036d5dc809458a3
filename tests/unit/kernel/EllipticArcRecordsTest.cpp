/*
 * Stores elliptic arcs as records and reads them back, then checks how the import treats damaged,
 * extreme and degenerate input. QueryRecord writes the doubles and the flag word; PutRecord takes
 * those plus the two end points, which the record does not carry. Its answer is read, refused or
 * inconsistent: a refusal leaves the target as it was, while an inconsistent record empties it.
 * The last tests build elliptic arcs from circular ones and from raw ends. The tolerance in force
 * sits in the shared m_globals, so it has to be set before an arc is built or imported, unless its
 * absence is the case under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "kernel/ArcImpl.h"
#include "kernel/EllipticArcImpl.h"
#include "unit/kernel/EllipticArcTestForms.h"
#include "unit/kernel/KernelFixture.h"
#include "vexa/circulararc.h"

namespace {

using namespace vxtest::kernel;
using KOVA::ArcImpl;
using KOVA::EllipticArcImpl;
namespace F = KOVA::EllipticArcFlags;

class EllipticArcRecordsTest : public KernelTest {};

// The flag bits that must survive a round trip. Cache bits are left out because the first import
// may hold different values cached than the arc it came from.
constexpr ULONG kDefining = F::Empty | F::IsLine | F::IsPoint | F::IsCircular | F::ToAtCenter | F::FromAtCenter |
                            F::IsCCW | F::IsMinor | F::IsClosed;

// The slots change meaning with the form. An ordinary ellipse stores center X, center Y, rotation,
// semi-major axis and ratio. A line stores its from parameter in slot 2 and its sweep in slot 4.
// With ToAtCenter, slots 0 and 1 hold the from parameter and the sweep instead of the center.
struct Record {
  double d[EllipticArcImpl::c_RecordDoubles];
  ULONG flags;
};

Record Export(const EllipticArcImpl& arc) {
  Record r;
  arc.QueryRecord(r.d, r.flags);
  return r;
}

EllipticArcImpl PointArc(const WKSPoint& p) {
  EllipticArcImpl arc;
  arc.ConstructPointEllipse(p, true);
  return arc;
}

// Stricter than ==: 0.0 and -0.0 differ here, and a NaN equals itself if the bits match.
bool SameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// A record as the import takes it: the ends from the vertex array, the doubles and the word.
struct EndsAndRecord {
  const char* what;
  WKSPoint from, to;
  double d[EllipticArcImpl::c_RecordDoubles];
  ULONG flags;
};

TEST_F(EllipticArcRecordsTest, RecordsSurviveExportImportExport) {
  SetTolerance(1e-9);
  struct Case {
    const char* what;
    EllipticArcImpl arc;
    int semiMajorSlot;  // recomputed by the import: equal within rounding only
  } cases[] = {
      {"rotated", ArcByV({3, -2}, 4, 0.4, 0.7, 0.3, 1.2), 3},
      {"clockwise major", ArcByV({-1, 5}, 2, 0.8, 2.5, 5.0, -4.0), 3},
      {"whole ellipse", ArcByV({0, 0}, 3, 0.5, 1.0, 1.0, 2 * kPi), 3},
      {"circular", ArcByV({1, 1}, 2, 1, 0, 0.5, 2.0), 3},
      {"line", ArcByEnds({0, 0}, {3, 0}, {-1, 0}, 0, 0, true, true), 3},
      {"to at the center", ArcByEnds({1, 1}, {1, 3}, {1, 1}, kPi / 2, 0, false, true), 3},
      {"point", PointArc({2, 2}), 3},
      {"line to the center", [] {
         EllipticArcImpl arc;
         arc.Construct2Points({4, 1}, {1, 5}, true);
         return arc;
       }(), 3},
  };
  for (Case& c : cases) {
    const Record first = Export(c.arc);
    EllipticArcImpl back;
    // The ends must be the exported arc's own, since the import checks the doubles against them.
    ASSERT_EQ(back.PutRecord(c.arc.m_from, c.arc.m_to, first.d, first.flags), EllipticArcImpl::c_RecordRead)
        << c.what;
    const Record second = Export(back);
    for (int i = 0; i < EllipticArcImpl::c_RecordDoubles; ++i) {
      if (i == c.semiMajorSlot)
        EXPECT_NEAR(second.d[i], first.d[i], 1e-14 * std::fabs(first.d[i])) << c.what;
      else
        EXPECT_TRUE(SameBits(second.d[i], first.d[i])) << c.what << " slot " << i;
      EXPECT_TRUE(std::isfinite(first.d[i])) << c.what << " slot " << i;
    }
    EXPECT_EQ(second.flags & kDefining, first.flags & kDefining) << c.what;
    EXPECT_TRUE(back.IsEqual(c.arc)) << c.what;
    // From the second export on the bytes are stable.
    EllipticArcImpl again;
    ASSERT_EQ(again.PutRecord(back.m_from, back.m_to, second.d, second.flags), EllipticArcImpl::c_RecordRead);
    const Record third = Export(again);
    EXPECT_EQ(std::memcmp(third.d, second.d, sizeof third.d), 0) << c.what;
    // The whole word is compared here, cache bits included, because both arcs were themselves read
    // from records.
    EXPECT_EQ(third.flags, second.flags) << c.what;
  }
}

TEST_F(EllipticArcRecordsTest, ExportCarriesCurrentParameters) {
  SetTolerance(1e-9);
  // Nothing cached yet: the at-center form must not write unset parameters.
  EllipticArcImpl arc = ArcByEnds({1, 1}, {1, 3}, {1, 1}, kPi / 2, 0, false, true);
  const Record r = Export(arc);
  ASSERT_TRUE(r.flags & F::ToAtCenter);
  // The members are read after the export, which has derived them by then; before it they were
  // unset.
  EXPECT_EQ(r.d[0], arc.m_fromV);
  EXPECT_EQ(r.d[1], arc.m_centralV);
  EXPECT_TRUE(std::isfinite(r.d[0]) && std::isfinite(r.d[1]));
  // These bits describe the state of one object in memory, so they must not reach the record.
  EXPECT_EQ(r.flags & (F::LengthCached | F::AreaCached | F::SafetyCheckSuspended), 0u);
  // An empty arc writes zeros.
  const Record empty = Export(EllipticArcImpl());
  // A bit comparison also rules out -0.0, which EXPECT_EQ would accept.
  for (double d : empty.d) EXPECT_TRUE(SameBits(d, 0.0));
  EXPECT_EQ(empty.flags, F::Empty);
}

TEST_F(EllipticArcRecordsTest, ImportRefusesOrEmpties) {
  SetTolerance(1e-9);
  const EllipticArcImpl before = ArcByV({1, 1}, 2, 0.5, 0.3, 0.1, 1.0);
  const Record good = Export(before);
  const double inf = std::numeric_limits<double>::infinity();
  struct Refused {
    const char* what;
    // A slot of -1 leaves the doubles intact, so that the flag word alone causes the refusal.
    int slot;
    double value;
    ULONG flags;
  } refused[] = {
      {"NaN center", 0, kNone, good.flags},
      {"infinite ratio", 4, inf, good.flags},
      {"bit 18", -1, 0, good.flags | 0x40000},
      {"bit 31", -1, 0, good.flags | 0x80000000u},
  };
  for (const Refused& c : refused) {
    Record r = good;
    if (c.slot >= 0) r.d[c.slot] = c.value;
    // The target starts as a filled arc, so that a partly applied record would show up in the
    // comparisons below.
    EllipticArcImpl arc = before;
    EXPECT_EQ(arc.PutRecord(before.m_from, before.m_to, r.d, c.flags), EllipticArcImpl::c_RecordRefused) << c.what;
    EXPECT_EQ(arc.m_flags, before.m_flags) << c.what;
    EXPECT_TRUE(arc.IsEqual(before)) << c.what;
  }
  EllipticArcImpl arc = before;
  // The ends are checked like the doubles: a NaN coordinate refuses a record that is otherwise
  // good.
  EXPECT_EQ(arc.PutRecord({kNone, 0}, before.m_to, good.d, good.flags), EllipticArcImpl::c_RecordRefused);
  EXPECT_FALSE(arc.IsEmpty());

  struct Emptied {
    const char* what;
    // In the second case the ratio 0.5 gives b = 1, and an ellipse with a nonzero b does not pass
    // through its own center, so no end can lie there.
    double d[5];
    ULONG flags;
  } emptied[] = {
      {"negative ratio", {1, 1, 0.3, 2, -0.5}, 0},
      {"an end at the center of a proper ellipse", {0, 1, 0, 2, 0.5}, F::ToAtCenter},
  };
  for (const Emptied& c : emptied) {
    EllipticArcImpl e = before;
    EXPECT_EQ(e.PutRecord(before.m_from, before.m_to, c.d, c.flags), EllipticArcImpl::c_RecordInconsistent)
        << c.what;
    EXPECT_TRUE(e.IsEmpty()) << c.what;
  }
  EllipticArcImpl e = before;
  // Slot 0 is NaN, which was refused above. With the Empty flag the record is still read, so the
  // doubles of an empty arc do not count.
  const double zeros[5] = {kNone, 0, 0, 0, 0};
  EXPECT_EQ(e.PutRecord(before.m_from, before.m_to, zeros, F::Empty), EllipticArcImpl::c_RecordRead);
  EXPECT_TRUE(e.IsEmpty());
}

// Extreme and degenerate records under no, a zero, a NaN and a plain tolerance: each one the
// import takes writes numbers and reads back to the same value and bytes; each one it does not
// take leaves the arc empty.
TEST_F(EllipticArcRecordsTest, ExtremeAndDegenerateRecordsSettleOrAreRefused) {
  // The square of 1e244 overflows a double, and 1e-310 lies below the smallest normal one, so its
  // square underflows to 0.
  const double big = 1e244, tiny = 1e-310;
  // The equally far line has a = 3 and parameters 0.25 to 0.25 + pi. Both ends then lie 3
  // cos(0.25), about 2.907, from the center, and neither is a vertex of the axis.
  const EndsAndRecord cases[] = {
      {"huge half ellipse", {big, 0}, {-big, 0}, {0, 0, 0, big, 0.5}, F::IsCCW},
      {"huge ends, small center", {big, big}, {-big, big}, {0, 0, 0.3, 1, 0.5}, F::IsCCW | F::IsMinor},
      {"subnormal quarter", {2 * tiny, 0}, {0, tiny}, {0, 0, 0, 2 * tiny, 0.5}, F::IsCCW | F::IsMinor},
      {"subnormal line", {tiny, 0}, {-tiny, 0}, {0, 0, 0, tiny, kPi}, F::IsLine | F::VsCached | F::IsCCW},
      {"flat ellipse", {2, 0}, {-2, 1e-14}, {0, 0, 0, 2, 5e-15}, F::IsCCW},
      {"nearly closed", {2, 0}, {2, -1e-13}, {0, 0, 0, 2, 0.5}, F::IsCCW},
      {"nearly circular", {1, 0}, {0, 1 - 1e-13}, {0, 0, 0, 1, 1 - 1e-13}, F::IsCCW | F::IsMinor},
      {"line, equally far ends", {std::cos(0.5) * 3 * std::cos(0.25), std::sin(0.5) * 3 * std::cos(0.25)},
       {-std::cos(0.5) * 3 * std::cos(0.25), -std::sin(0.5) * 3 * std::cos(0.25)},
       {0, 0, 0.25, 3, kPi}, F::IsLine | F::VsCached | F::IsCCW},
      {"point", {2, 2}, {2, 2}, {0, 0, 0, 0, 1},
       F::IsPoint | F::FromAtCenter | F::ToAtCenter | F::VsCached | F::IsCircular | F::IsCCW | F::IsClosed},
      {"ratio 2 at huge scale", {0, big}, {-2 * big, 0}, {0, 0, -kPi / 2, 1, 2}, F::IsCCW | F::IsMinor},
  };
  const double nan = std::nan("");
  // NaN passed to SetTolerance means none in force. The -1.0 is not used as a tolerance; it
  // selects the branch that writes the globals directly.
  for (double tol : {nan, 0.0, 1e-9, -1.0}) {
    for (const EndsAndRecord& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " under " << tol);
      if (tol == -1.0) {
        // A NaN tolerance marked in force.
        m_globals->xyTolerance = nan;
        m_globals->xyToleranceSet = true;
      } else {
        SetTolerance(tol);
      }
      EllipticArcImpl arc;
      const LONG answer = arc.PutRecord(c.from, c.to, c.d, c.flags);
      // Which cases are taken under which tolerance is left open. A refusal would fail, because
      // these doubles are finite and the flags are known ones.
      if (answer != EllipticArcImpl::c_RecordRead) {
        EXPECT_EQ(answer, EllipticArcImpl::c_RecordInconsistent);
        EXPECT_TRUE(arc.IsEmpty());
        continue;
      }
      const Record first = Export(arc);
      for (double d : first.d) EXPECT_TRUE(std::isfinite(d));
      EllipticArcImpl back;
      ASSERT_EQ(back.PutRecord(arc.m_from, arc.m_to, first.d, first.flags), EllipticArcImpl::c_RecordRead);
      const Record second = Export(back);
      // Bytes must already match at the first export, unlike in the round trip of built arcs,
      // because this arc came from a record and its semi-major axis has been recomputed once.
      EXPECT_EQ(std::memcmp(second.d, first.d, sizeof first.d), 0);
      EXPECT_EQ(second.flags, first.flags);
      EXPECT_TRUE(back == arc);
    }
  }
}

// A query classifies the ends against the center under the tolerance in force and keeps the
// answer; the record written afterwards is the one written without the query. Line records
// whose to point lies within the tolerance of the center, at a plain and at a huge scale.
TEST_F(EllipticArcRecordsTest, RecordDoesNotDependOnEarlierQueries) {
  const ULONG line = F::IsLine | F::VsCached | F::VsNormalized | F::IsCCW | F::IsMinor;
  const double a = 8.0867252784383e+227;
  const EndsAndRecord cases[] = {
      {"quarter line ending near its center", {2, 0}, {1e-4, 0}, {0, 0, 0, 2, kPi / 2}, line},
      {"huge quarter line ending near its center", {a, -1.2069898619091802e-131}, {-8.155651979726144e-298, -3.254073169690953e-64},
       {1045.0884620375864, -587.2779096241567, 0, a, kPi / 2}, line | F::AxesCached | F::RotationNormalized},
  };
  // The first to point is 1e-4 from its center, inside 1e-3. The second is about 1199 away, inside
  // 1e213 but not inside 1e-3. Crossing the two lists also covers a tolerance larger than the
  // whole first line.
  for (double tol : {1e-3, 1e213}) {
    for (const EndsAndRecord& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " under " << tol);
      SetTolerance(tol);
      EllipticArcImpl arc;
      ASSERT_EQ(arc.PutRecord(c.from, c.to, c.d, c.flags), EllipticArcImpl::c_RecordRead);
      // The copy is taken before the query, so what the query caches stays out of the plain arc.
      EllipticArcImpl queried = arc;
      WKSPoint nearest{};
      double distanceSquared = 0, along = 0;
      queried.QueryPointAndDistance(false, 0, &c.from, true, &nearest, &distanceSquared, &along, nullptr);
      const Record plain = Export(arc), afterQuery = Export(queried);
      EXPECT_EQ(std::memcmp(plain.d, afterQuery.d, sizeof plain.d), 0);
      EXPECT_EQ(plain.flags, afterQuery.flags);
    }
  }
}

// The at-center and line forms take a from the record: one the ends cannot lie on is refused,
// and a line record whose parameters count from the other vertex keeps them.
TEST_F(EllipticArcRecordsTest, CollapsedFormsCheckTheirAxisAgainstTheEnds) {
  SetTolerance(1e-9);
  const ULONG line = F::IsLine | F::VsCached | F::IsCCW;
  const EllipticArcImpl before = ArcByV({1, 1}, 2, 0.5, 0.3, 0.1, 1.0);
  // Ends at distance 1 with parameters 0 to pi require a = 1, so 1e6 and 0.5 both fail. Starting
  // at 1.0 would put the from point at cos(1), about 0.54, instead of 1. In the at-center case a =
  // 5 at parameter 0 gives (5, 0), not (3, 0).
  const EndsAndRecord refused[] = {
      {"line, a far beyond the ends", {1, 0}, {-1, 0}, {0, 0, 0, 1e6, kPi}, line},
      {"line, a short of the ends", {1, 0}, {-1, 0}, {0, 0, 0, 0.5, kPi}, line},
      {"line, parameters off the ends", {1, 0}, {-1, 0}, {0, 0, 1.0, 1, kPi}, line},
      {"to at the center, a beyond the from point", {3, 0}, {0, 0}, {0, kPi / 2, 0, 5, 0},
       F::IsLine | F::ToAtCenter | F::VsCached | F::IsCCW | F::IsMinor},
  };
  for (const EndsAndRecord& c : refused) {
    EllipticArcImpl arc = before;
    EXPECT_EQ(arc.PutRecord(c.from, c.to, c.d, c.flags), EllipticArcImpl::c_RecordInconsistent) << c.what;
    EXPECT_TRUE(arc.IsEmpty()) << c.what;
  }
  // From V = pi (the from point at the far vertex of the ellipse turned by a half turn) to 2 pi.
  const double d[5] = {0, 0, kPi, 2, kPi};
  EllipticArcImpl arc;
  // Parameter 2 pi with a = 2 puts the to point 2 from the center; 1.9 misses that by far more
  // than the tolerance.
  ASSERT_EQ(arc.PutRecord({-2, 0}, {1.9, 0}, d, line), EllipticArcImpl::c_RecordInconsistent);
  ASSERT_EQ(arc.PutRecord({-2, 0}, {2, 0}, d, line), EllipticArcImpl::c_RecordRead);
  const Record r = Export(arc);
  // The start at pi must not be rewritten as the equivalent start at 0 with the axis turned round.
  EXPECT_TRUE(SameBits(r.d[2], kPi));
  WKSPoint p;
  // The line runs 4 units from (-2, 0), so a quarter of its length ends at (-1, 0).
  arc.QueryPoint(false, 0, 0.25, true, p);
  EXPECT_POINT_NEAR(p, -1, 0, 1e-9);
}

TEST_F(EllipticArcRecordsTest, ARatioAboveOneIsTheOtherAxis) {
  SetTolerance(1e-9);
  // (0, 1) and (-2, 0) lie on the ellipse a = 2, b = 1 about the origin, described from its
  // minor axis: rotation pi / 2 and ratio 2.
  const double d[5] = {0, 0, -kPi / 2, 1, 2};
  EllipticArcImpl arc;
  ASSERT_EQ(arc.PutRecord({0, 1}, {-2, 0}, d, F::IsCCW | F::IsMinor), EllipticArcImpl::c_RecordRead);
  // The stored axis 1 times the ratio 2 gives the longer axis 2, so the import swaps the two and
  // the ratio becomes 1 / 2.
  EXPECT_EQ(arc.m_axisRatio, 0.5);
  arc.NormalizeRotation();
  // A half turn maps an ellipse onto itself, so the rotation is compared modulo pi: a quarter turn
  // from -pi / 2 gives 0 or -pi, and both pass.
  EXPECT_NEAR(std::remainder(arc.m_rotation, kPi), 0, 1e-15);
  EXPECT_NEAR(arc.m_semiMajor, 2, 1e-12);
}

TEST_F(EllipticArcRecordsTest, ImportLeavesTheThreadToleranceAsItWas) {
  // None in force: the import reads under a fallback of its own and puts none back.
  const Record r = [] {
    EllipticArcImpl arc = ArcByV({3, -2}, 4, 0.4, 0.7, 0.3, 1.2);
    Record rec;
    arc.QueryRecord(rec.d, rec.flags);
    return rec;
  }();
  EllipticArcImpl arc;
  // The ends are computed apart from the exported arc: b = 4 * 0.4 = 1.6, and the parameters run
  // from 0.3 to 0.3 + 1.2 = 1.5.
  const WKSPoint from = EllipsePoint({3, -2}, 4, 1.6, 0.7, 0.3), to = EllipsePoint({3, -2}, 4, 1.6, 0.7, 1.5);
  EXPECT_EQ(arc.PutRecord(from, to, r.d, r.flags), EllipticArcImpl::c_RecordRead);
  // Both the mark and the value have to be put back, since a leftover fallback would change how
  // later calls on this thread compare points.
  EXPECT_FALSE(m_globals->xyToleranceSet);
  EXPECT_TRUE(std::isnan(m_globals->xyTolerance));
  SetTolerance(1e-3);
  arc.PutRecord(from, to, r.d, r.flags);
  EXPECT_EQ(m_globals->xyTolerance, 1e-3);
}

TEST_F(EllipticArcRecordsTest, CircularArcsConvertToTheSameCurve) {
  SetTolerance(1e-9);
  struct Case {
    const char* what;
    ArcImpl arc;
    bool dropCaches;
  } cases[] = {
      {"counter-clockwise minor", ArcImpl({1, 2}, {4, 2}, {1, 5}, true, true), false},
      {"clockwise major", ArcImpl({0, 0}, {2, 0}, {0, 2}, false, false), false},
      {"whole circle", ArcImpl({-3, 1}, 1.5, 0.4, 2 * kPi), false},
      {"angles and radius not cached", ArcImpl({1, 2}, {1, 5}, {-2, 2}, true, true), true},
  };
  for (Case& c : cases) {
    // Clearing the bits forces the conversion to derive the angles and the radius instead of
    // reading them.
    if (c.dropCaches) c.arc.m_flags &= ~(ArcImpl::FlagAnglesCached | ArcImpl::FlagRadiusCached);
    // Copied before the conversion, so nothing the conversion caches in its source can reach the
    // reference values.
    ArcImpl reference = c.arc;
    const EllipticArcImpl e(c.arc);
    ASSERT_FALSE(e.IsEmpty()) << c.what;
    EXPECT_TRUE(e.IsCircular()) << c.what;
    EXPECT_NEAR(e.Length(kNone, kNone, false), reference.Length(), 1e-12 * reference.Length()) << c.what;
    // Equal lengths would not reveal a reversed arc; the points at 0, 0.25, 0.75 and 1 do.
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      WKSPoint p;
      e.QueryPoint(false, 0, f, true, p);
      const WKSPoint q = reference.QueryPoint(0, f, true);
      SCOPED_TRACE(testing::Message() << c.what << " at " << f);
      EXPECT_POINT_NEAR(p, q.X, q.Y, 1e-12);
    }
    EXPECT_TRUE(e.SafetyCheck()) << c.what;
  }
}

TEST_F(EllipticArcRecordsTest, LineAndPointCircularArcs) {
  SetTolerance(1e-9);
  const ArcImpl line({kNone, kNone}, {0, 0}, {4, 0}, false, true);
  ASSERT_TRUE(line.IsLine());
  const EllipticArcImpl e(&line);
  EXPECT_TRUE(e.IsLine());
  // The center is the midpoint and a is half the length of 4. The from point (0, 0) lies at
  // parameter 0, which turns the axis by pi, and a sweep of +pi reaches (4, 0). That positive
  // sweep makes the result counter-clockwise although the source was given as clockwise.
  EXPECT_POINT_EQ(e.m_center, 2, 0);
  EXPECT_EQ(e.m_semiMajor, 2);
  EXPECT_NEAR(e.m_rotation, kPi, 1e-15);
  EXPECT_NEAR(e.m_centralV, kPi, 0);
  EXPECT_TRUE(e.IsCCW());

  ArcImpl point;
  point.ConstructPointCircle({5, 5}, true);
  const EllipticArcImpl p(point);
  EXPECT_TRUE(p.IsPoint());
  EXPECT_TRUE(p.FromAtCenter() && p.ToAtCenter());

  // The cast picks the constructor, since pointers to both arc classes are accepted.
  EXPECT_TRUE(EllipticArcImpl(static_cast<const ArcImpl*>(nullptr)).IsEmpty());
  EXPECT_TRUE(EllipticArcImpl(ArcImpl()).IsEmpty());
  const EllipticArcImpl source = ArcByV({1, 1}, 2, 0.5, 0.3, 0.1, 1.0);
  EXPECT_TRUE(EllipticArcImpl(&source) == source);
  const EllipticArcImpl built({0, 0}, {2, 0}, {0, 1}, 0, 0.5, kovaArcCounterClockwise, false);
  // The parameters are derived on demand, so they must be updated before the member is read
  // directly. On a = 2, b = 1 the ends lie at 0 and pi / 2.
  built.UpdateVs();
  EXPECT_NEAR(built.m_centralV, kPi / 2, 1e-12);
  // With rotation 0 the from point needs a = 1 and the to point a = 2, so no single ellipse fits
  // and the arc ends up empty.
  EXPECT_TRUE(EllipticArcImpl({0, 0}, {1, 0}, {-2, 0}, 0, 0.5, kovaArcCounterClockwise, false).IsEmpty());
}

}  // namespace
