// Awareness, the attribute cache and the generic vertex-attribute walks of the edit
// representation, on representations built directly from parts.
#include <gtest/gtest.h>

#include "EditAttributesFixture.h"
#include "geometry/core/GeometryErrors.h"
#include "vexa/results.h"

namespace {

using namespace vxtest::polycurves;
constexpr uint8_t kZ = kovaAttrZ, kM = kovaAttrM, kID = kovaAttrPointID;

TEST(EditAttributes, AwarenessMaskKeepsOnlyAttributeBits) {
  struct Case {
    LONG put;
    HRESULT hr;
    LONG stored;
  };
  const Case cases[] = {
      {0x100, E_INVALIDARG, 0x40}, {-1, E_INVALIDARG, 0x40}, {0xFF, S_OK, 0xD0}, {0x0F, S_OK, 0}, {0x90, S_OK, 0x90}};
  for (const Case& c : cases) {
    Line p({AlongX({0, 1}, {}, kM)}, kM);
    EXPECT_EQ(p->put_AttributeAwareness(c.put), c.hr) << c.put;
    LONG mask = -1;
    EXPECT_EQ(p->get_AttributeAwareness(&mask), c.stored ? S_OK : S_FALSE);
    EXPECT_EQ(mask, c.stored) << c.put;
    // The parts follow a stored mask.
    LONG partMask = -1;
    IAttributeAwareness* part = nullptr;
    ASSERT_EQ(p->Part(0)->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&part)), S_OK);
    part->get_AttributeAwareness(&partMask);
    part->Release();
    EXPECT_EQ(partMask, c.stored) << c.put;
  }
}

TEST(EditAttributes, DropRefusesOnlyBitsThatAreNoAttribute) {
  struct Case {
    LONG mask;
    HRESULT hr;
  };
  const Case cases[] = {{0x100, S_OK}, {32, E_INVALIDARG}, {1, E_INVALIDARG}, {8, E_INVALIDARG},
                        {kZ, S_OK},    {kID, S_OK},        {kM | kZ, S_OK}};
  for (const Case& c : cases) {
    Line p({AlongX({0, 1, 2}, {1, 2, 3}, kZ)}, kZ | kM);
    EXPECT_EQ(p->DropAttribute(c.mask), c.hr) << c.mask;
  }
  Line p({AlongX({0, 1, 2}, {1, 2, 3}, kZ)}, kZ);
  double z = 0;
  ASSERT_EQ(p->get_ZMin(&z), S_OK);
  EXPECT_EQ(z, 1);
  ASSERT_EQ(p->DropZs(), S_OK);
  // The valid cache is corrected in place; the values are gone and awareness stays.
  EXPECT_TRUE(std::isnan((p->get_ZMax(&z), z)));
  LONG defined = -1, simple = -1;
  EXPECT_EQ(p->get_AttributeDefined(&defined), S_FALSE);
  p->get_AttributeSimple(&simple);
  EXPECT_EQ(simple & kZ, 0);
  EXPECT_TRUE(SameValues(p.Values(kZ), {kNaN, kNaN, kNaN}));
  VARIANT_BOOL aware = VARIANT_FALSE;
  EXPECT_EQ(p->get_ZAware(&aware), S_OK);
}

TEST(EditAttributes, DefinedAndSimpleMasksFollowTheParts) {
  {  // aware without parts: nothing defined, everything aware simple
    Line p({}, kZ | kM);
    LONG defined = -1, simple = -1;
    EXPECT_EQ(p->get_AttributeDefined(&defined), S_FALSE);
    EXPECT_EQ(defined, 0);
    EXPECT_EQ(p->get_AttributeSimple(&simple), S_OK);
    EXPECT_EQ(simple, kZ | kM);
  }
  {  // aware of nothing
    Line p({AlongX({0, 1}, {1, 2}, kZ)}, 0);
    LONG defined = -1, simple = -1;
    EXPECT_EQ(p->get_AttributeDefined(&defined), S_FALSE);
    EXPECT_EQ(p->get_AttributeSimple(&simple), S_FALSE);
    EXPECT_EQ(defined | simple, 0);
  }
  {  // one empty Z in the second part: Z defined, not simple; M simple
    PartSpec a = AlongX({0, 1}, {1, 2}, kZ), b = AlongX({5, 6}, {7, kNaN}, kZ);
    for (Vtx& v : a) v.m = 1;
    for (Vtx& v : b) v.m = 2;
    Line p({a, b}, kZ | kM);
    LONG defined = -1, simple = -1;
    EXPECT_EQ(p->get_AttributeDefined(&defined), S_OK);
    EXPECT_EQ(defined, kZ | kM);
    p->get_AttributeSimple(&simple);
    EXPECT_EQ(simple, kM);
    double lo = 0, hi = 0;
    p->get_ZMin(&lo);
    p->get_ZMax(&hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 7);
  }
}

TEST(EditAttributes, AwarenessFamiliesRefuseWhatIsNotAware) {
  Line p({AlongX({0, 1}, {1, 2}, kM)}, kM);
  double d = 0;
  VARIANT_BOOL b = VARIANT_FALSE;
  EXPECT_EQ(p->get_ZMin(&d), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(p->MultiplyZs(2), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(p->get_ZVertical(&b), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(p->get_ZVertical(nullptr), E_POINTER);
  EXPECT_EQ(p->SetConstantZ(1), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(p->CalculateNonSimpleZs(), VX_E_NOT_Z_AWARE);
  EXPECT_EQ(p->get_PointIDSimple(&b), VX_E_NOT_ID_AWARE);
  EXPECT_EQ(p->DropPointIDs(), VX_E_NOT_ID_AWARE);
  // Turning Z on makes the next readers recompute.
  EXPECT_EQ(p->get_ZAware(&b), S_FALSE);
  LONG defined = 0;
  p->get_AttributeDefined(&defined);
  EXPECT_EQ(defined, kM);
  ASSERT_EQ(p->put_ZAware(VARIANT_TRUE), S_OK);
  EXPECT_EQ(p->get_ZSimple(&b), S_FALSE);
  EXPECT_EQ(p->get_ZMin(&d), S_OK);
  EXPECT_TRUE(std::isnan(d));
}

TEST(EditAttributes, MultiplyAndOffsetAdjustTheCachedRangeInPlace) {
  struct Case {
    double factor, offset, lo, hi;
  };
  const Case cases[] = {{-2, 0, -10, -2}, {3, 1, 4, 16}, {0, 0, 0, 0}, {kNaN, kNaN, 1, 5}};
  for (const Case& c : cases) {
    Line p({AlongX({0, 1}, {1, 3}, kZ), AlongX({2, 3}, {5, kNaN}, kZ)}, kZ);
    double lo = 0, hi = 0;
    p->get_ZMin(&lo);  // the cache is valid from here on
    EXPECT_EQ(p->MultiplyZs(c.factor), S_OK);
    EXPECT_EQ(p->OffsetZs(c.offset), S_OK);
    p->get_ZMin(&lo);
    p->get_ZMax(&hi);
    EXPECT_EQ(lo, c.lo) << c.factor;
    EXPECT_EQ(hi, c.hi) << c.factor;
    // The values moved the same way.
    const double f = std::isnan(c.factor) ? 1 : c.factor, o = std::isnan(c.offset) ? 0 : c.offset;
    EXPECT_TRUE(SameValues(p.Values(kZ), {f * 1 + o, f * 3 + o, f * 5 + o, kNaN})) << c.factor;
  }
}

TEST(EditAttributes, VerticalSegmentsAreSeenOnlyWhenZAware) {
  Line vertical({{{0, 0, 1}, {1, 0, 2}, {1, 0, 5}}}, kZ);
  VARIANT_BOOL b = VARIANT_FALSE;
  EXPECT_EQ(vertical->get_ZVertical(&b), S_OK);
  EXPECT_EQ(b, VARIANT_TRUE);
  Line slanted({{{0, 0, 1}, {1, 0, 2}, {1, 1, 5}}}, kZ);
  EXPECT_EQ(slanted->get_ZVertical(&b), S_FALSE);
  EXPECT_EQ(b, VARIANT_FALSE);
}

// Segment lengths 1, 1, 2, then a second part of lengths 1, 1 starting where the first ends.
TEST(EditAttributes, InterpolationBetweenTwoVerticesByDistance) {
  struct Case {
    const char* what;
    std::vector<double> first, second;
    LONG fp, fv, tp, tv;
    std::vector<double> want;
  };
  const std::vector<double> gap = {0, kNaN, kNaN, 8}, tail = {kNaN, kNaN, 4};
  const std::vector<Case> cases = {
      {"forward", gap, tail, 0, 0, 0, 3, {0, 2, 4, 8, kNaN, kNaN, 4}},
      {"backward", gap, tail, 0, 3, 0, 0, {0, 2, 4, 8, kNaN, kNaN, 4}},
      {"across parts", {0, kNaN, 8, kNaN}, tail, 0, 2, 1, 2, {0, kNaN, 8, 6, 6, 5, 4}},
      {"neighbours", gap, tail, 0, 0, 0, 1, {0, kNaN, kNaN, 8, kNaN, kNaN, 4}},
      {"joint to joint", gap, tail, 0, 3, 1, 0, {0, kNaN, kNaN, 8, kNaN, kNaN, 4}},
  };
  for (const Case& c : cases) {
    PartSpec a = AlongX({0, 1, 2, 4}, {}, kZ), b = AlongX({4, 5, 6}, {}, kZ);
    for (size_t i = 0; i < a.size(); ++i) a[i].z = c.first[i];
    for (size_t i = 0; i < b.size(); ++i) b[i].z = c.second[i];
    Line p({a, b}, kZ);
    EXPECT_EQ(p->InterpolateZsBetween(c.fp, c.fv, c.tp, c.tv), S_OK) << c.what;
    EXPECT_TRUE(SameValues(p.Values(kZ), c.want)) << c.what;
  }
}

TEST(EditAttributes, OnePointAndEmptyPartsTakePartInTheWalks) {
  // A one-point part and an empty part between two parts: the joints have no length.
  Line p({AlongX({0, 1}, {0, kNaN}, kZ), AlongX({1}, {kNaN}, kZ), {}, AlongX({1, 3}, {kNaN, 4}, kZ)}, kZ);
  EXPECT_EQ(p->InterpolateZsBetween(0, 0, 3, 1), S_OK);
  EXPECT_TRUE(SameValues(p.Values(kZ), {0, 4.0 / 3, 4.0 / 3, 4.0 / 3, 4}));
  EXPECT_EQ(p->InterpolateZsBetween(0, 0, 2, 0), VX_E_INDEX_OUT_OF_RANGE);  // the empty part has no vertex
  // Walking back over the joints from the last part finds the first vertex's Z again.
  p->PutVertexValue({0, 0}, kZ, kNaN);
  EXPECT_EQ(p->ExtrapolateVertexAttributes(kovaAttrZ, 3, 0, 1), S_OK);
  EXPECT_TRUE(SameValues(p.Values(kZ), {0, 4.0 / 3, 4.0 / 3, 4.0 / 3, 4}));
}

TEST(EditAttributes, InterpolatedIdsBetweenTwoVerticesBecomeZero) {
  Line p({AlongX({0, 1, 2, 3}, {5, 6, 7, 9}, kID)}, kID);
  EXPECT_EQ(p->InterpolateVertexAttributesBetween(kovaAttrPointID, 0, 0, 0, 3), S_OK);
  EXPECT_TRUE(SameValues(p.Values(kID), {5, 0, 0, 9}));
  // The ID range leaves the empty IDs out.
  double lo = -1, hi = -1;
  EXPECT_EQ(p->get_VertexAttributeMin(kovaAttrPointID, &lo), S_OK);
  EXPECT_EQ(p->get_VertexAttributeMax(kovaAttrPointID, &hi), S_OK);
  EXPECT_EQ(lo, 5);
  EXPECT_EQ(hi, 9);
  Line none({AlongX({0, 1}, {0, 0}, kID)}, kID);
  EXPECT_EQ(none->get_VertexAttributeMax(kovaAttrPointID, &hi), S_OK);
  EXPECT_EQ(hi, 0);
}

TEST(EditAttributes, InterpolationRefusesBadAddressesEmptyEndsAndNoLength) {
  struct Case {
    const char* what;
    LONG fp, fv, tp, tv;
    HRESULT hr;
  };
  const Case cases[] = {
      {"negative point", 0, -1, 0, 3, VX_E_INDEX_OUT_OF_RANGE},
      {"part past the end", 0, 0, 2, 0, VX_E_INDEX_OUT_OF_RANGE},
      {"point past its part", 0, 0, 0, 9, VX_E_INDEX_OUT_OF_RANGE},
      {"empty from", 0, 1, 0, 3, VX_E_BAD_VALUE},
      {"empty to", 0, 0, 1, 1, VX_E_BAD_VALUE},
      {"no length", 1, 0, 1, 3, VX_E_BAD_VALUE},
  };
  for (const Case& c : cases) {
    Line p({AlongX({0, 1, 2, 4}, {0, kNaN, kNaN, 8}, kZ), AlongX({7, 7, 7, 7}, {1, kNaN, kNaN, 2}, kZ)}, kZ);
    EXPECT_EQ(p->InterpolateZsBetween(c.fp, c.fv, c.tp, c.tv), c.hr) << c.what;
    EXPECT_TRUE(SameValues(p.Values(kZ), {0, kNaN, kNaN, 8, 1, kNaN, kNaN, 2})) << c.what;
  }
  Line none({}, kZ);
  EXPECT_EQ(none->InterpolateZsBetween(0, 0, 5, 5), S_OK);
}

TEST(EditAttributes, ExtrapolationContinuesTheSlopeOutward) {
  struct Case {
    const char* what;
    kovaExtrapolationEnum how;
    LONG fp, fv, tp, tv;
    std::vector<double> want;
  };
  const std::vector<Case> cases = {
      {"both", kovaExtrapolateBeforeAndAfter, 0, 1, 0, 2, {0, 1, 2, 3, 3, 5}},
      {"before", kovaExtrapolateBefore, 0, 1, 0, 2, {0, 1, 2, kNaN, kNaN, kNaN}},
      {"after", kovaExtrapolateAfter, 0, 1, 0, 2, {kNaN, 1, 2, 3, 3, 5}},
      {"neither", static_cast<kovaExtrapolationEnum>(2), 0, 1, 0, 2, {kNaN, 1, 2, kNaN, kNaN, kNaN}},
  };
  for (const Case& c : cases) {
    // Unit steps, a second part starting where the first ends, then a step of 2.
    Line p({AlongX({0, 1, 2, 3}, {kNaN, 1, 2, kNaN}, kM), AlongX({3, 5}, {}, kM)}, kM);
    EXPECT_EQ(p->ExtrapolateMs(c.how, c.fp, c.fv, c.tp, c.tv), S_OK) << c.what;
    EXPECT_TRUE(SameValues(p.Values(kM), c.want)) << c.what;
  }
  Line p({AlongX({0, 1, 2, 3}, {kNaN, 1, 2, kNaN}, kM), AlongX({3, 3}, {5, 6}, kM)}, kM);
  EXPECT_EQ(p->ExtrapolateMs(kovaExtrapolateAfter, 0, 2, 0, 1), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(p->ExtrapolateMs(kovaExtrapolateAfter, 0, 1, 0, 1), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(p->ExtrapolateMs(kovaExtrapolateAfter, 0, 0, 0, 1), VX_E_BAD_VALUE);
  EXPECT_EQ(p->ExtrapolateMs(kovaExtrapolateAfter, 1, 0, 1, 1), VX_E_BAD_VALUE);  // no length between
  EXPECT_TRUE(SameValues(p.Values(kM), {kNaN, 1, 2, kNaN, 5, 6}));
  // The interface's four-argument form works within one part, both ways.
  EXPECT_EQ(p->ExtrapolateVertexAttributes(kovaAttrM, 0, 1, 2), S_OK);
  EXPECT_TRUE(SameValues(p.Values(kM), {0, 1, 2, 3, 3, 3}));
}

TEST(EditAttributes, FillingEmptyValues) {
  struct Case {
    const char* what;
    std::vector<double> in;
    VARIANT_BOOL extrapolate, fromSingle;
    HRESULT hr;
    std::vector<double> want;
  };
  const std::vector<Case> cases = {
      {"inside and by the overall slope", {kNaN, 2, kNaN, 4, kNaN}, VARIANT_FALSE, VARIANT_FALSE, S_OK, {1, 2, 3, 4, 5}},
      {"by the end slopes", {kNaN, 2, 3, 5, kNaN}, VARIANT_TRUE, VARIANT_FALSE, S_OK, {1, 2, 3, 5, 7}},
      {"by the overall slope", {kNaN, 2, 3, 5, kNaN}, VARIANT_FALSE, VARIANT_FALSE, S_OK, {0.5, 2, 3, 5, 6.5}},
      {"single kept", {kNaN, 4, kNaN, kNaN, kNaN}, VARIANT_FALSE, VARIANT_FALSE, S_OK, {kNaN, 4, kNaN, kNaN, kNaN}},
      {"single spread", {kNaN, 4, kNaN, kNaN, kNaN}, VARIANT_FALSE, VARIANT_TRUE, S_OK, {4, 4, 4, 4, 4}},
      {"none", {kNaN, kNaN, kNaN, kNaN, kNaN}, VARIANT_TRUE, VARIANT_TRUE, S_OK, {kNaN, kNaN, kNaN, kNaN, kNaN}},
      {"nothing empty", {1, 2, 3, 4, 6}, VARIANT_FALSE, VARIANT_FALSE, S_OK, {1, 2, 3, 4, 6}},
  };
  for (const Case& c : cases) {
    PartSpec part;
    for (size_t i = 0; i < c.in.size(); ++i) part.push_back({static_cast<double>(i), 0, c.in[i]});
    Line p({part}, kZ);
    EXPECT_EQ(p->CalculateNonSimpleVertexAttributes2(kovaAttrZ, c.extrapolate, c.fromSingle), c.hr) << c.what;
    EXPECT_TRUE(SameValues(p.Values(kZ), c.want)) << c.what;
  }
  // An end vertex alone in its part gives no end slope.
  Line p({AlongX({0, 1}, {kNaN, kNaN}, kZ), AlongX({1}, {3}, kZ), AlongX({1, 2, 3}, {4, kNaN, kNaN}, kZ)}, kZ);
  EXPECT_EQ(p->CalculateNonSimpleVertexAttributes2(kovaAttrZ, VARIANT_TRUE, VARIANT_FALSE), VX_E_CANNOT_EXTRAPOLATE);
}

TEST(EditAttributes, ReplacingValues) {
  Line p({AlongX({0, 1, 2, 3}, {1, 2, kNaN, 1}, kZ)}, kZ);
  EXPECT_EQ(p->ReplaceVertexAttributes(kovaAttrZ, 1, 9), S_OK);
  EXPECT_TRUE(SameValues(p.Values(kZ), {9, 2, kNaN, 9}));
  EXPECT_EQ(p->SetNonSimpleZs(7), S_OK);
  EXPECT_TRUE(SameValues(p.Values(kZ), {9, 2, 7, 9}));
  EXPECT_EQ(p->SetConstantZ(4), S_OK);
  EXPECT_TRUE(SameValues(p.Values(kZ), {4, 4, 4, 4}));
  // A one-point part holds its value in its point.
  Line q({AlongX({0, 1}, {kNaN, 2}, kZ), AlongX({5}, {kNaN}, kZ)}, kZ);
  EXPECT_EQ(q->SetNonSimpleZs(3), S_OK);
  EXPECT_TRUE(SameValues(q.Values(kZ), {3, 2, 3}));
}

TEST(EditAttributes, TransferTakesTheSourceValuesAtTheSameShareOfLength) {
  // The source runs twice as long with Ms rising by 1 per unit; this polyline's middle
  // vertex (by length) gets the source's middle M.
  KOVA::Path* source = new KOVA::Path(static_cast<IUnknown*>(nullptr));
  WKSPoint xy[] = {{0, 0}, {8, 0}};
  double ms[] = {10, 18};
  ASSERT_EQ(source->BuildLines(2, xy, nullptr, ms, nullptr, kM, nullptr), S_OK);
  Line p({AlongX({0, 1, 2}, {}, kM), AlongX({2, 4}, {}, kM)}, kM);
  EXPECT_EQ(p->TransferAttributes(static_cast<IPath*>(source), kM), S_OK);
  EXPECT_TRUE(SameValues(p.Values(kM), {10, 12, 14, 14, 18}));
  EXPECT_EQ(p->TransferAttributes(nullptr, kM), E_POINTER);
  static_cast<IPath*>(source)->Release();
}

TEST(EditAttributes, PolygonFillsZsAroundEachRing) {
  // A unit square whose corners from the start vertex (which closes the ring) carry
  // NaN, 0, NaN, 3: the gap at the start is filled from the last corner round to the second.
  Gon g({{{0, 0, kNaN}, {0, 1, 0}, {1, 1, kNaN}, {1, 0, 3}, {0, 0, kNaN}}}, kZ);
  EXPECT_EQ(g->CalculateNonSimpleZs(), S_OK);
  EXPECT_TRUE(SameValues(g.Values(kZ), {1.5, 0, 1.5, 3, 1.5}));
  // One Z fills its ring; a ring without any Z fails, after the rings behind it were filled.
  Gon h({{{0, 0, kNaN}, {0, 1, kNaN}, {1, 1, kNaN}, {0, 0, kNaN}}, {{5, 5, kNaN}, {5, 6, 2}, {6, 6, kNaN}, {5, 5, kNaN}}},
        kZ);
  EXPECT_EQ(h->CalculateNonSimpleZs(), VX_E_NO_Z_TO_FILL);
  EXPECT_TRUE(SameValues(h.Values(kZ), {kNaN, kNaN, kNaN, kNaN, 2, 2, 2, 2}));
}

}  // namespace
