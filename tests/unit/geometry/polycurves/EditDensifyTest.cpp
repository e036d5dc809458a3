// Densification of the edit representation: long lines cut by length, arcs replaced by chords within the
// deviation or the turn (against the closed forms of the circle), the mapping records of the
// Ex forms and how they are freed, zero-length segments and parts dropped, and the refusals
// that leave the geometry as it was.
#include <cmath>
#include <vector>

#include "EditSplitFixture.h"
#include "vexa/platform/winapi.h"

using KOVA::ComPtr;

namespace {

using namespace vxtest::polycurves;

constexpr double kPi = 3.14159265358979323846;

// Each chord of the result: its ends on the circle, its middle within the deviation of it.
void ExpectChordsOfCircle(const std::vector<ComPtr<ISegment>>& lines, double cx, double cy, double r,
                                   double deviation, double maxTurn) {
    for (const auto& s : lines) {
      kovaGeometryType type = kovaGeometryNull;
      s->get_GeometryType(&type);
      EXPECT_EQ(type, kovaGeometryLine);
      WKSPoint a{}, b{};
      s->QueryWKSFromPoint(&a);
      s->QueryWKSToPoint(&b);
      EXPECT_NEAR(std::hypot(a.X - cx, a.Y - cy), r, 1e-9);
      EXPECT_NEAR(std::hypot(b.X - cx, b.Y - cy), r, 1e-9);
      const double sagitta = r - std::hypot((a.X + b.X) / 2 - cx, (a.Y + b.Y) / 2 - cy);
      EXPECT_LE(sagitta, deviation + 1e-12);
      const double turn = 2 * std::asin(std::hypot(b.X - a.X, b.Y - a.Y) / (2 * r));
      EXPECT_LE(turn, maxTurn + 1e-12);
    }
  }

void Free(LONG count, kovaOriginalSegmentMapping* records) {
    for (LONG i = 0; i < count; ++i) records[i].segment->Release();
    CoTaskMemFree(records);
}

TEST(EditDensify, LinesAreCutByLengthIntoEqualPieces) {
  // Lengths 10, 10.5 and 20 under a limit of 10: kept, two pieces, three pieces.
  Poly line(false);
    Fill(line, {{0, 0, 10, 0, 20.5, 0, 40.5, 0}}, true);
  ASSERT_EQ(line->Densify(10, 0), S_OK);
  auto parts = Vertices(line);
  ASSERT_EQ(parts.size(), 1u);
  const double xs[] = {0, 10, 15.25, 20.5, 20.5 + 20.0 / 3, 20.5 + 40.0 / 3, 40.5};
  const double ms[] = {0, 1, 1.5, 2, 2 + 1.0 / 3, 2 + 2.0 / 3, 3};
  ASSERT_EQ(parts[0].size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_NEAR(parts[0][i].x, xs[i], 1e-9) << i;
    EXPECT_NEAR(parts[0][i].m, ms[i], 1e-9) << i;
    EXPECT_NEAR(parts[0][i].z, 10 * ms[i], 1e-9) << i;
  }
  EXPECT_NEAR(Length(line), 40.5, 1e-9);
  // Without a length limit lines stay.
  ASSERT_EQ(line->Densify(0, 0.5), S_OK);
  EXPECT_EQ(Vertices(line)[0].size(), 7u);
}

TEST(EditDensify, ArcsBecomeChordsWithinTheDeviationOrTheTurn) {
  // A quarter circle of radius 10 about the origin.
  const double r = 10, sweep = kPi / 2;
  struct Case {
    bool byAngle;
    double deviation;
    LONG pieces;  // the closed form's count
    double maxSagitta, maxTurn;
  } cases[] = {
      // Each chord of n over the sweep has sagitta r (1 - cos(sweep / 2n)).
      {false, 0.01, static_cast<LONG>(std::ceil(sweep / (2 * std::acos(1 - 0.01 / r)))), 0.01, kPi / 18},
      // A loose deviation is still bounded by the default turn of pi / 18 a chord.
      {false, 0.5, 9, 0.5, kPi / 18},
      {true, kPi / 36, 18, r, kPi / 36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "angle " << c.byAngle << " deviation " << c.deviation);
    Poly curve(false);
    FillCurved(curve, {10, 0, 0, 10}, {{0, 0, 0}});
    ASSERT_NEAR(Length(curve), r * sweep, 1e-9);
    ASSERT_EQ(c.byAngle ? curve->DensifyByAngle(0, c.deviation) : curve->Densify(0, c.deviation), S_OK);
    auto lines = SegmentsOf(curve);
    EXPECT_EQ(static_cast<LONG>(lines.size()), c.pieces);
    ExpectChordsOfCircle(lines, 0, 0, r, c.maxSagitta, c.maxTurn);
  }
}

TEST(EditDensify, DensifyExMapsEachInputSegmentToItsReplacement) {
  // A line of 10, a quarter arc of radius 10, a line of 2.
  const LONG firsts[] = {0, 3, 21};
  const LONG counts[] = {3, 18, 1};
  const kovaGeometryType kinds[] = {kovaGeometryLine, kovaGeometryCircularArc, kovaGeometryLine};
  for (bool reportUnchanged : {false, true}) {
    SCOPED_TRACE(reportUnchanged);
    Poly curve(false);
    FillCurved(curve, {0, 0, 10, 0, 20, 10, 22, 10}, {{1, 10, 10}});
    LONG count = -1;
    kovaOriginalSegmentMapping* records = nullptr;
    ASSERT_EQ(curve->DensifyEx(4, 0.01, reportUnchanged ? VARIANT_TRUE : VARIANT_FALSE, &count, &records), S_OK);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(count, reportUnchanged ? 3 : 2);
    for (LONG i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      kovaGeometryType type = kovaGeometryNull;
      records[i].segment->get_GeometryType(&type);
      EXPECT_EQ(type, kinds[i]);
      EXPECT_EQ(records[i].partIndex, 0);
      EXPECT_EQ(records[i].firstSegmentIndex, firsts[i]);
      EXPECT_EQ(records[i].segmentCount, counts[i]);
    }
    auto lines = SegmentsOf(curve);
    EXPECT_EQ(lines.size(), 22u);
    // The arc's chords are the ones its record names.
    ExpectChordsOfCircle(std::vector<ComPtr<ISegment>>(lines.begin() + 3, lines.begin() + 21), 10, 10, 10, 0.01,
                         kPi / 18);
    Free(count, records);
  }
}

TEST(EditDensify, AStraightArcBecomesALineCutByLength) {
  struct Case {
    double maxLength, maxDeviation;
    bool reportUnchanged;
    LONG records, pieces;
  } cases[] = {
      {4, 0, false, 1, 3},   // replaced, so reported even without reportUnchanged
      {0, 0.1, false, 0, 1},
      {0, 0.1, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.maxLength << " " << c.maxDeviation << " " << c.reportUnchanged);
    Poly curve(false);
    FillCurved(curve, {0, 0, 10, 0}, {{0, 5, 5}}, 32);
    LONG count = -1;
    kovaOriginalSegmentMapping* records = nullptr;
    ASSERT_EQ(curve->DensifyEx(c.maxLength, c.maxDeviation, c.reportUnchanged ? VARIANT_TRUE : VARIANT_FALSE, &count,
                               &records),
              S_OK);
    ASSERT_EQ(count, c.records);
    if (count) {
      EXPECT_EQ(vxtest::polycurves::TypeOf(records[0].segment), kovaGeometryLine);
      EXPECT_EQ(records[0].segmentCount, c.pieces);
    }
    Free(count, records);
    auto lines = SegmentsOf(curve);
    ASSERT_EQ(static_cast<LONG>(lines.size()), c.pieces);
    for (const auto& s : lines) EXPECT_EQ(vxtest::polycurves::TypeOf(s.Get()), kovaGeometryLine);
  }
}

TEST(EditDensify, KnownSimpleSurvivesOnlyWhereEverySegmentWasALine) {
  Poly lines(false);
  Fill(lines, {{0, 0, 10, 0, 10, 10}}, false);
  lines->SetSimplified();
  ASSERT_EQ(lines->Densify(3, 0), S_OK);
  VARIANT_BOOL simple = VARIANT_FALSE;
  lines->get_IsKnownSimple(&simple);
  EXPECT_TRUE(simple);

  Poly curve(false);
  FillCurved(curve, {10, 0, 0, 10}, {{0, 0, 0}});
  curve->SetSimplified();
  ASSERT_EQ(curve->Densify(0, 0.1), S_OK);
  simple = VARIANT_TRUE;
  curve->get_IsKnownSimple(&simple);
  EXPECT_FALSE(simple);
}

TEST(EditDensify, ZeroLengthSegmentsAndTheirPartsDisappear) {
  Poly line(false);
    Fill(line, {{5, 5, 5, 5}, {0, 0, 10, 0, 10, 0, 20, 0}}, false);
  LONG count = -1;
  kovaOriginalSegmentMapping* records = nullptr;
  ASSERT_EQ(line->DensifyEx(0, 0, VARIANT_TRUE, &count, &records), S_OK);
  auto parts = Vertices(line);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].size(), 3u);
  ASSERT_EQ(count, 2);
  // The part that vanished moved the later one's index down.
  EXPECT_EQ(records[0].partIndex, 0);
  EXPECT_EQ(records[1].partIndex, 0);
  EXPECT_EQ(records[1].firstSegmentIndex, 1);
  Free(count, records);
}

TEST(EditDensify, RefusalsLeaveTheGeometryAsItWas) {
  Poly line(false);
    Fill(line, {{0, 0, 1e7, 0}}, false);
  LONG count = 0;
  kovaOriginalSegmentMapping* records = nullptr;
  EXPECT_EQ(line->DensifyEx(1, 0, VARIANT_TRUE, nullptr, &records), E_POINTER);
  EXPECT_EQ(line->DensifyEx(1, 0, VARIANT_TRUE, &count, nullptr), E_POINTER);
  EXPECT_EQ(line->DensifyByAngleEx(1, 0, VARIANT_TRUE, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(Vertices(line)[0].size(), 2u);
  // More pieces than a line can make.
  EXPECT_TRUE(FAILED(line->Densify(1e-3, 0)));
  EXPECT_EQ(Vertices(line)[0].size(), 2u);
  // An empty geometry gives an empty, freeable array.
  Poly empty(false);
  ASSERT_EQ(empty->DensifyEx(1, 0, VARIANT_TRUE, &count, &records), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_NE(records, nullptr);
  Free(count, records);
}

}  // namespace
