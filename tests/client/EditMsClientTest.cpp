// M values of polylines and polygons in edit mode through COM only: monotonicity, Ms set from
// distance and between two values, reversal, the first and last M, orientation by Ms, and the
// refusal of every M operation on a geometry without Ms.
#include <functional>

#include "EditAttributesClient.h"

namespace {

using namespace vxtest::client;
constexpr LONG kM = kovaAttrM, kZ = kovaAttrZ;

class EditMsCom : public EditAttributesClient {};

TEST_F(EditMsCom, MonotonicityOverPartsAndSteps) {
  struct Case {
    const char* what;
    std::vector<CPart> parts;
    kovaMMonotonicEnum monotonic;
    LONG monotonicity;
  };
  // The two answers are checked side by side: one summary for the line, and one value that says
  // what was met. Parts that each rise (1) with a fall from M 3 to M 2 between them (falling alone
  // is 4) give 5, so the joint between parts counts as a step too. A level step or an empty M is
  // enough to make the line not monotonic.
  const std::vector<Case> cases = {
      {"rising", {Ms({1, 2, 3})}, kovaMAscending, 1},
      {"falling", {Ms({3, 2, 1})}, kovaMDescending, 4},
      {"a level step", {Ms({1, 2, 2, 3})}, kovaMNotMonotonic, 3},
      {"an empty M", {Ms({1, kNaN, 3})}, kovaMNotMonotonic, 9},
      {"falling from part to part", {Ms({1, 2, 3}), Ms({2, 3, 4}, 5)}, kovaMNotMonotonic, 5},
      {"rising from part to part", {Ms({1, 2}), Ms({3, 4}, 5)}, kovaMAscending, 1},
  };
  for (const Case& c : cases) {
    ComPtr<IUnknown> g = Line(c.parts, kM);
    kovaMMonotonicEnum monotonic = kovaMAscending;
    LONG monotonicity = -1;
    EXPECT_EQ(As<IMSegmentation>(g.Get())->get_MMonotonic(&monotonic), S_OK) << c.what;
    EXPECT_EQ(As<IMSegmentation3>(g.Get())->get_MMonotonicity(&monotonicity), S_OK) << c.what;
    EXPECT_EQ(monotonic, c.monotonic) << c.what;
    EXPECT_EQ(monotonicity, c.monotonicity) << c.what;
  }
  // A polygon answers the first of the M interfaces too.
  ComPtr<IUnknown> g = Gon({{{0, 0, kNaN, 1}, {0, 1, kNaN, 2}, {1, 1, kNaN, 3}, {0, 0, kNaN, 4}}}, kM);
  // The ring closes on its first position but with M 4 instead of 1, so its Ms rise all the way
  // round. Starting from the opposite answer shows that the call wrote the result.
  kovaMMonotonicEnum monotonicOfGon = kovaMNotMonotonic;
  EXPECT_EQ(As<IMSegmentation>(g.Get())->get_MMonotonic(&monotonicOfGon), S_OK);
  EXPECT_EQ(monotonicOfGon, kovaMAscending);
}

TEST_F(EditMsCom, MsFromDistanceAndBetweenTwoValues) {
  struct Case {
    VARIANT_BOOL asRatio;
    std::vector<double> want;
  };
  // The parts are 3 and 4 long and the gap between them adds nothing: the second part starts at 3
  // again and ends at 7. As a ratio the same distances are divided by 7.
  for (const Case& c : {Case{VARIANT_FALSE, {0, 3, 3, 7}}, Case{VARIANT_TRUE, {0, 3.0 / 7, 3.0 / 7, 1}}}) {
    ComPtr<IUnknown> g = Line({{{0, 0}, {3, 0}}, {{10, 0}, {10, 4}}}, kM);
    EXPECT_EQ(As<IMSegmentation>(g.Get())->SetMsAsDistance(c.asRatio), S_OK);
    EXPECT_TRUE(SameValues(Values(g.Get(), kM), c.want)) << c.asRatio;
  }
  ComPtr<IUnknown> g = Line({{{0, 0}, {1, 0}}}, kM);
  ComPtr<IMSegmentation> ms = As<IMSegmentation>(g.Get());
  ExpectFailure(ms->SetAndInterpolateMsBetween(kNaN, 1), VX_E_BAD_VALUE, IID_IMSegmentation,
                L"The value is out of range, or the record does not describe a valid segment.");
  EXPECT_EQ(ms->SetAndInterpolateMsBetween(5, 9), S_OK);
  // Reading the minimum after the set shows that the M summary follows the new values and is not
  // left over from before.
  double lo = 0;
  EXPECT_EQ(ms->get_MMin(&lo), S_OK);
  EXPECT_EQ(lo, 5);
  EXPECT_TRUE(SameValues(Values(g.Get(), kM), {5, 9}));
  // Three parts between the two values; the joints keep one M on both sides.
  ComPtr<IUnknown> three = Line({Ms({kNaN, kNaN}), Ms({kNaN, kNaN}, 1), Ms({kNaN, kNaN}, 2)}, kM);
  // Each part takes a third of the span of 30, so the values run 0 to 10, 10 to 20 and 20 to 30.
  EXPECT_EQ(As<IMSegmentation>(three.Get())->SetAndInterpolateMsBetween(0, 30), S_OK);
  EXPECT_TRUE(SameValues(Values(three.Get(), kM), {0, 10, 10, 20, 20, 30}));
}

TEST_F(EditMsCom, ReversalFirstLastAndOrientation) {
  ComPtr<IUnknown> g = Line({Ms({1, 2}), Ms({kNaN, 5}, 4)}, kM);
  // The order is turned over the whole line. Part by part it would give 2, 1, 5, NaN. The empty M
  // moves along like a value.
  EXPECT_EQ(As<IMSegmentation>(g.Get())->ReverseMsOrder(), S_OK);
  EXPECT_TRUE(SameValues(Values(g.Get(), kM), {5, kNaN, 2, 1}));

  struct Case {
    std::vector<CPart> parts;
    double first, last;
  };
  // Empty Ms are passed over from both ends, within a part as well as over whole parts. Only a
  // line with no M at all answers NaN twice.
  const std::vector<Case> cases = {
      {{Ms({kNaN, kNaN}), Ms({3, 4}, 5), Ms({kNaN, kNaN}, 9)}, 3, 4},
      {{Ms({kNaN, 2}), Ms({6, 7}, 5)}, 2, 7},
      {{Ms({kNaN, kNaN})}, kNaN, kNaN},
  };
  for (const Case& c : cases) {
    ComPtr<IUnknown> h = Line(c.parts, kM);
    double first = 0, last = 0;
    EXPECT_EQ(As<IMSegmentation3>(h.Get())->QueryFirstLastM(&first, &last), S_OK);
    EXPECT_TRUE(SameValues({first, last}, {c.first, c.last}));
  }

  // To rise from end to end, the falling first part has to be reversed and the second part moved
  // in front of it: 1, 3 and then 5, 7, 10.
  ComPtr<IUnknown> o = Line({Ms({10, 7, 5}), Ms({1, 3}, 5)}, kM);
  ComPtr<IMSegmentation3> ms = As<IMSegmentation3>(o.Get());
  EXPECT_EQ(ms->OrientByMs(), S_OK);
  EXPECT_TRUE(SameValues(Values(o.Get(), kM), {1, 3, 5, 7, 10}));
  kovaMMonotonicEnum monotonic = kovaMNotMonotonic;
  EXPECT_EQ(ms->get_MMonotonic(&monotonic), S_OK);
  EXPECT_EQ(monotonic, kovaMAscending);
  // The coordinates went with their Ms: the first part now starts at the old second part.
  ComPtr<IGeometry> part;
  As<IGeometryCollection>(o.Get())->get_Geometry(0, part.Address());
  // QueryFromPoint fills a point that the caller supplies, so one has to exist beforehand.
  ComPtr<IPoint> start = New<IPoint>(CLSID_Point);
  As<ICurve>(part.Get())->QueryFromPoint(start.Get());
  double x = -1;
  start->get_X(&x);
  EXPECT_EQ(x, 5);
}

TEST_F(EditMsCom, EveryMOperationNeedsMs) {
  // The line has Zs but no Ms, so the refusals are about Ms and not about having only x and y.
  ComPtr<IUnknown> g = Line({{{0, 0, 1}, {1, 0, 2}}}, kZ);
  ComPtr<IMSegmentation3> ms = As<IMSegmentation3>(g.Get());
  double d = 0;
  kovaMMonotonicEnum monotonic;
  LONG l = 0;
  VARIANT_BOOL b = VARIANT_FALSE;
  // The calls are stored and run one by one in the loop. COM keeps a single current error object
  // per thread, so each text must be taken before the next call can replace it.
  const std::function<HRESULT()> calls[] = {
      [&] { return ms->get_MMin(&d); },
      [&] { return ms->MultiplyMs(2); },
      [&] { return ms->OffsetMs(1); },
      [&] { return ms->get_MMonotonic(&monotonic); },
      [&] { return ms->InterpolateMsBetween(0, 0, 0, 1); },
      [&] { return ms->ExtrapolateMs(kovaExtrapolateAfter, 0, 0, 0, 1); },
      [&] { return ms->CalculateNonSimpleMs(); },
      [&] { return ms->SetAndInterpolateMsBetween(0, 1); },
      [&] { return ms->SetMsAsDistance(VARIANT_TRUE); },
      [&] { return ms->InsertMAtDistance(1, 0.5, VARIANT_FALSE, VARIANT_FALSE, &b, &l, &l); },
      [&] { return ms->ReverseMsOrder(); },
      [&] { return ms->get_MMonotonicity(&l); },
      [&] { return ms->QueryFirstLastM(&d, &d); },
      [&] { return ms->OrientByMs(); },
  };
  for (const auto& call : calls) {
    EXPECT_EQ(call(), VX_E_NOT_M_AWARE);
    EXPECT_EQ(TakeErrorText(), L"The geometry is not aware of M values.");
  }
  // The geometry still has no Ms, yet the answer is E_POINTER: null outputs are checked before M
  // awareness.
  EXPECT_EQ(ms->get_MMonotonic(nullptr), E_POINTER);
  EXPECT_EQ(ms->InsertMAtDistance(1, 0.5, VARIANT_FALSE, VARIANT_FALSE, &b, nullptr, &l), E_POINTER);
}

}  // namespace
