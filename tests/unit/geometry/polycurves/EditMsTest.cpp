// The M operations of the edit representation, on representations built directly from parts.
#include <gtest/gtest.h>

#include "EditAttributesFixture.h"
#include "geometry/polycurves/MIndexMgr.h"
#include "vexa/results.h"

namespace {

using namespace vxtest::polycurves;
constexpr uint8_t kM = kovaAttrM, kZ = kovaAttrZ;

// The monotonicity is a sum of marks: 1 for a rise, 2 for a level step, 4 for a fall and 8 for an
// empty M. Ms 1, 2, 2, 3 give 1 + 2 = 3. The polycurve counts as ascending at exactly 1 and
// descending at exactly 4, and the other sums here are not monotonic.
TEST(EditMs, MonotonicityOfOneAndOfSeveralParts) {
  struct Case {
    const char* what;
    std::vector<PartSpec> parts;
    kovaMMonotonicEnum monotonic;
    LONG monotonicity;
  };
  // The joint between parts is a step like those inside a part: 3 followed by 2 adds a fall, and 2
  // followed by 2 a level step. An empty M does not break the comparison, since 1, NaN, 3 still
  // records the rise from 1 to 3 and gives 1 + 8 = 9.
  const std::vector<Case> cases = {
      {"rising", {Ms({1, 2, 3})}, kovaMAscending, 1},
      {"falling", {Ms({3, 2, 1})}, kovaMDescending, 4},
      {"with a level step", {Ms({1, 2, 2, 3})}, kovaMNotMonotonic, 3},
      {"with an empty M", {Ms({1, kNaN, 3})}, kovaMNotMonotonic, 9},
      {"falling between parts", {Ms({1, 2, 3}), Ms({2, 3, 4}, 5)}, kovaMNotMonotonic, 5},
      {"rising between parts", {Ms({1, 2}), Ms({3, 4}, 5)}, kovaMAscending, 1},
      {"level between parts", {Ms({1, 2}), Ms({2, 4}, 5)}, kovaMNotMonotonic, 3},
  };
  for (const Case& c : cases) {
    Line p(c.parts, kM);
    kovaMMonotonicEnum monotonic = kovaMAscending;
    LONG monotonicity = -1;
    EXPECT_EQ(p->get_MMonotonic(&monotonic), S_OK) << c.what;
    EXPECT_EQ(monotonic, c.monotonic) << c.what;
    EXPECT_EQ(p->get_MMonotonicity(&monotonicity), S_OK) << c.what;
    EXPECT_EQ(monotonicity, c.monotonicity) << c.what;
  }
}

TEST(EditMs, EveryMOperationRefusesAPolycurveWithoutMs) {
  Line p({AlongX({0, 1}, {1, 2}, kZ)}, kZ);
  double d = 0;
  VARIANT_BOOL b = VARIANT_FALSE;
  kovaMMonotonicEnum mono;
  LONG l = 0;
  // The polycurve has Z but no M, so having some attribute is not enough. The calls run in the
  // order listed, because a braced initialiser is evaluated from left to right.
  const HRESULT results[] = {p->get_MSimple(&b),
                             p->DropMs(),
                             p->get_MMin(&d),
                             p->get_MMax(&d),
                             p->MultiplyMs(2),
                             p->OffsetMs(2),
                             p->get_MMonotonic(&mono),
                             p->get_MMonotonicity(&l),
                             p->InterpolateMsBetween(0, 0, 0, 1),
                             p->ExtrapolateMs(kovaExtrapolateAfter, 0, 0, 0, 1),
                             p->CalculateNonSimpleMs(),
                             p->SetAndInterpolateMsBetween(1, 2),
                             p->SetMsAsDistance(VARIANT_FALSE),
                             p->InsertMAtDistance(1, 0.5, VARIANT_FALSE, VARIANT_FALSE, &b, &l, &l),
                             p->ReverseMsOrder(),
                             p->QueryFirstLastM(&d, &d),
                             p->OrientByMs()};
  for (HRESULT hr : results) EXPECT_EQ(hr, VX_E_NOT_M_AWARE);
  // The pointer tests come first where the out-pointer is the answer.
  EXPECT_EQ(p->get_MMonotonic(nullptr), E_POINTER);
  EXPECT_EQ(p->get_MMonotonicity(nullptr), E_POINTER);
  EXPECT_EQ(p->InsertMAtDistance(1, 0.5, VARIANT_FALSE, VARIANT_FALSE, nullptr, &l, &l), E_POINTER);
  // The return code carries the answer as well: S_FALSE while the polycurve is not M-aware, S_OK
  // once it is.
  EXPECT_EQ(p->get_MAware(&b), S_FALSE);
  EXPECT_EQ(p->put_MAware(VARIANT_TRUE), S_OK);
  EXPECT_EQ(p->get_MAware(&b), S_OK);
}

TEST(EditMs, NegativeFactorTurnsTheRangeAndTheDirection) {
  Line p({Ms({1, 2, 3, 4})}, kM);
  kovaMMonotonicEnum mono = kovaMNotMonotonic;
  // Asking for the direction before the change means that an answer kept from here would still say
  // ascending after the multiplication.
  ASSERT_EQ(p->get_MMonotonic(&mono), S_OK);
  ASSERT_EQ(mono, kovaMAscending);
  // An index is put in place by hand so that its removal can be seen. The polyline owns this
  // reference, and the operation that changes the Ms has to drop it.
  p->m_mIndex = new KOVA::MIndexMgr(*p.poly);
  EXPECT_EQ(p->MultiplyMs(-1), S_OK);
  EXPECT_EQ(p->m_mIndex, nullptr);  // the index held the old Ms
  double lo = 0, hi = 0;
  p->get_MMin(&lo);
  p->get_MMax(&hi);
  // A negative factor swaps the ends of the range: the old maximum 4 becomes the minimum -4, and
  // the old minimum 1 the maximum -1.
  EXPECT_EQ(lo, -4);
  EXPECT_EQ(hi, -1);
  EXPECT_EQ(p->get_MMonotonic(&mono), S_OK);
  EXPECT_EQ(mono, kovaMDescending);
  p->m_mIndex = new KOVA::MIndexMgr(*p.poly);
  EXPECT_EQ(p->OffsetMs(10), S_OK);
  EXPECT_EQ(p->m_mIndex, nullptr);
  // The Ms were -1, -2, -3, -4 after the multiplication, and adding 10 gives these values.
  EXPECT_TRUE(SameValues(p.Values(kM), {9, 8, 7, 6}));
}

TEST(EditMs, MsFromDistanceAcrossParts) {
  struct Case {
    VARIANT_BOOL asRatio;
    std::vector<double> want;
  };
  // The parts have lengths 3 and 4. The gap between them, from (3,0) to (10,0), adds nothing, so
  // both vertices at the joint get 3 and the last gets 3 + 4 = 7. As ratios the same values are
  // divided by the total 7.
  const Case cases[] = {{VARIANT_FALSE, {0, 3, 3, 7}}, {VARIANT_TRUE, {0, 3.0 / 7, 3.0 / 7, 1}}};
  for (const Case& c : cases) {
    Line p({{{0, 0}, {3, 0}}, {{10, 0}, {10, 4}}}, kM);
    EXPECT_EQ(p->SetMsAsDistance(c.asRatio), S_OK);
    EXPECT_TRUE(SameValues(p.Values(kM), c.want)) << c.asRatio;
  }
  Line p({{{0, 0}, {1, 0}}}, kM);
  // A NaN at either end would spread to the interpolated Ms; here the first one is NaN and the
  // call is refused.
  EXPECT_EQ(p->SetAndInterpolateMsBetween(kNaN, 1), VX_E_BAD_VALUE);
  EXPECT_EQ(p->SetAndInterpolateMsBetween(5, 9), S_OK);
  EXPECT_TRUE(SameValues(p.Values(kM), {5, 9}));
  double lo = 0;
  EXPECT_EQ(p->get_MMin(&lo), S_OK);
  EXPECT_EQ(lo, 5);
  // Without length there is no share to give: nothing is written.
  Line flat({{{1, 1, kNaN, 4}, {1, 1, kNaN, 4}, {1, 1, kNaN, 4}}}, kM);
  // The three vertices coincide, so the total length is 0 and a ratio would be 0 / 0. The old Ms
  // must survive the refusal.
  EXPECT_EQ(flat->SetMsAsDistance(VARIANT_TRUE), VX_E_BAD_VALUE);
  EXPECT_TRUE(SameValues(flat.Values(kM), {4, 4, 4}));
}

TEST(EditMs, ReversalSwapsMsOverAllParts) {
  Line p({Ms({1, 2, 5})}, kM);
  EXPECT_EQ(p->ReverseMsOrder(), S_OK);
  EXPECT_TRUE(SameValues(p.Values(kM), {5, 2, 1}));
  // The Ms are reversed as one sequence while the parts keep their vertex counts of 2 and 3. The
  // unequal counts make values cross the joint: the first part ends with 6, 4 and the second with
  // NaN, 2, 1. The empty M takes part in the exchange like a number.
  Line q({Ms({1, 2}), Ms({kNaN, 4, 6}, 5)}, kM);
  EXPECT_EQ(q->ReverseMsOrder(), S_OK);
  EXPECT_TRUE(SameValues(q.Values(kM), {6, 4, kNaN, 2, 1}));
}

TEST(EditMs, FirstAndLastMSkipPartsWithoutThem) {
  struct Case {
    std::vector<PartSpec> parts;
    double first, last;
  };
  // Empty Ms are passed over inside a part too: NaN, 2 followed by 7, NaN gives 2 and 7. Where no
  // M exists, and also for a polyline without parts, the call succeeds and both results are NaN.
  const std::vector<Case> cases = {
      {{Ms({kNaN, kNaN}), Ms({3, 4}, 5), Ms({kNaN, kNaN}, 9)}, 3, 4},
      {{Ms({kNaN, 2}), Ms({7, kNaN}, 5)}, 2, 7},
      {{Ms({kNaN, kNaN})}, kNaN, kNaN},
      {{}, kNaN, kNaN},
  };
  for (const Case& c : cases) {
    Line p(c.parts, kM);
    // Starting from 0 shows that the NaN results are really written.
    double first = 0, last = 0;
    EXPECT_EQ(p->QueryFirstLastM(&first, &last), S_OK);
    EXPECT_TRUE(SameValues({first, last}, {c.first, c.last}));
    EXPECT_EQ(p->QueryFirstLastM(nullptr, &last), S_OK);
  }
}

TEST(EditMs, OrientationTurnsFallingPartsAndOrdersThem) {
  // The falling part is first turned to 5, 7, 10. The parts are then ordered by their last M, 3
  // before 10, which puts the second part in front.
  Line p({Ms({10, 7, 5}), Ms({1, 3}, 5)}, kM);
  EXPECT_EQ(p->OrientByMs(), S_OK);
  EXPECT_TRUE(SameValues(p.Values(kM), {1, 3, 5, 7, 10}));
  // After the ordering the Ms also rise over the joint, from 3 to 5, and the flag records this for
  // the whole polyline.
  EXPECT_NE(p->m_flags & KOVA::EditPolyBase::c_MsAscend, 0);
  // Equal last Ms are ordered by the first M; a part without Ms goes first.
  Line ties({Ms({4, 5}), Ms({kNaN, kNaN}, 3), Ms({2, 5}, 6)}, kM);
  EXPECT_EQ(ties->OrientByMs(), S_OK);
  EXPECT_TRUE(SameValues(ties.Values(kM), {kNaN, kNaN, 2, 5, 4, 5}));
  // A part that both rises and falls stops the reordering, and the Ms are not ascending.
  Line mixed({Ms({5, 6}), Ms({1, 3, 2}, 5)}, kM);
  EXPECT_EQ(mixed->OrientByMs(), S_OK);
  EXPECT_TRUE(SameValues(mixed.Values(kM), {5, 6, 1, 3, 2}));
  EXPECT_EQ(mixed->m_flags & KOVA::EditPolyBase::c_MsAscend, 0);
}

// The split is scripted to report a place and a result, so the cases test only where the M is
// written. It adds no vertex: the five vertices stay five, and want lists them over both parts.
TEST(EditMs, InsertedMGoesToTheSplitVertexAndItsTwin) {
  struct Case {
    const char* what;
    VARIANT_BOOL createPart, happened;
    LONG part, segment;
    HRESULT split;
    std::vector<double> want;
  };
  // Segment is used as the index of the vertex that gets the 9. At a joint the neighbouring vertex
  // of the other part gets it as well: part 1, vertex 0 pairs with part 0, vertex 2, in both
  // directions. This holds even if no split happened, because the vertex was already there. Inside
  // a part there is no twin, so only one value changes.
  const std::vector<Case> cases = {
      {"new part", VARIANT_TRUE, VARIANT_TRUE, 1, 0, S_OK, {1, 2, 9, 9, 4}},
      {"first vertex of a later part", VARIANT_FALSE, VARIANT_FALSE, 1, 0, S_OK, {1, 2, 9, 9, 4}},
      {"last vertex before another part", VARIANT_FALSE, VARIANT_FALSE, 0, 2, S_OK, {1, 2, 9, 9, 4}},
      {"inside a part", VARIANT_FALSE, VARIANT_TRUE, 0, 1, S_OK, {1, 9, 3, 3, 4}},
      {"split refused", VARIANT_FALSE, VARIANT_FALSE, 0, 1, S_FALSE, {1, 2, 3, 3, 4}},
  };
  for (const Case& c : cases) {
    auto* made = new ScriptedSplitPolyline;
    made->splitResult = c.split;
    made->splitHappened = c.happened;
    made->partIndex = c.part;
    made->segmentIndex = c.segment;
    Held<ScriptedSplitPolyline, KOVA::Path> p(made, {Ms({1, 2, 3}), Ms({3, 4}, 2)}, kM);
    VARIANT_BOOL happened = VARIANT_FALSE;
    LONG part = -1, segment = -1;
    // The result of the split is passed on to the caller, and with S_FALSE the Ms must stay as
    // they were.
    EXPECT_EQ(p->InsertMAtDistance(9, 1.5, VARIANT_FALSE, c.createPart, &happened, &part, &segment), c.split)
        << c.what;
    EXPECT_TRUE(SameValues(p.Values(kM), c.want)) << c.what;
  }
}

}  // namespace
