/*
 * Checks the WKS point and envelope helpers, from the NaN that marks emptiness through measures
 * and normalizing to union, intersection, growth and containment. Empty shapes carry NaN
 * coordinates, which spread through arithmetic and fail every ordered comparison, so the tests ask
 * IsEmpty or Same where plain equality would not do.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "obcore/obcore.h"

namespace {

const double N = c_WKSNaN;

// Two empty envelopes count as the same although their NaN fields are unequal; otherwise the four
// fields must match exactly, with no tolerance.
bool Same(const WKSEnvelope& a, const WKSEnvelope& b) {
  if (WKS::IsEmpty(a) || WKS::IsEmpty(b)) return WKS::IsEmpty(a) && WKS::IsEmpty(b);
  return a.XMin == b.XMin && a.YMin == b.YMin && a.XMax == b.XMax && a.YMax == b.YMax;
}

}  // namespace

TEST(WKS, EmptyIsTheLibraryNaN) {
  EXPECT_EQ(std::bit_cast<uint64_t>(c_WKSNaN), 0x7FF8000000000001ull);
  WKSEnvelopeZ e{1, 2, 3, 4, 5, 6};
  EXPECT_FALSE(WKS::IsEmpty(e));
  WKS::SetEmpty(e);
  const double* fields = &e.XMin;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(std::bit_cast<uint64_t>(fields[i]), 0x7FF8000000000001ull);
  EXPECT_TRUE(WKS::IsEmpty(e));
  WKSPoint p{1, N};
  // One NaN coordinate is enough to make a point empty.
  EXPECT_TRUE(WKS::IsEmpty(p));
  // Field order is the wire order later records rely on.
  WKSEnvelope env{1, 2, 3, 4};
  double raw[4];
  std::memcpy(raw, &env, sizeof raw);
  // Slot 1 holding 2 and slot 2 holding 3 fix the order as XMin, YMin, XMax, YMax, not both x
  // values first.
  EXPECT_EQ(raw[1], 2);
  EXPECT_EQ(raw[2], 3);
}

TEST(WKS, EnvelopeMeasures) {
  WKSEnvelope e{-1, 2, 3, 8};
  EXPECT_EQ(WKS::Width(e), 4);
  EXPECT_EQ(WKS::Height(e), 6);
  WKSPoint c = WKS::Center(e);
  EXPECT_EQ(c.X, 1);
  EXPECT_EQ(c.Y, 5);
  WKSEnvelope empty = WKS::EmptyEnvelope();
  // The NaN corners carry into the result, so the width of nothing is NaN, not 0.
  EXPECT_TRUE(std::isnan(WKS::Width(empty)));
  EXPECT_TRUE(WKS::IsEmpty(WKS::Center(empty)));
  WKSPointZ cz = WKS::Center(WKSEnvelopeZ{0, 0, -4, 2, 2, 0});
  // The Z range is -4 to 0, its middle -2.
  EXPECT_EQ(cz.Z, -2);

  WKSEnvelope flipped{3, 8, -1, 2};
  // Each axis is put in order by itself: x from 3, -1 to -1, 3 and y from 8, 2 to 2, 8.
  WKS::Normalize(flipped);
  EXPECT_TRUE(Same(flipped, e));
}

TEST(WKS, EnvelopePairs) {
  const WKSEnvelope E = WKS::EmptyEnvelope();
  struct Case {
    const char* name;
    WKSEnvelope a, b;
    WKSEnvelope uni, inter;
    bool intersects, aContainsB;
  };
  const Case cases[] = {
      {"overlap", {0, 0, 4, 4}, {2, 2, 6, 6}, {0, 0, 6, 6}, {2, 2, 4, 4}, true, false},
      {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, {0, 0, 10, 10}, {2, 3, 4, 5}, true, true},
      {"equal", {1, 1, 2, 2}, {1, 1, 2, 2}, {1, 1, 2, 2}, {1, 1, 2, 2}, true, true},
      {"touching edge", {0, 0, 1, 1}, {1, 0, 2, 1}, {0, 0, 2, 1}, {1, 0, 1, 1}, true, false},
      {"apart in x", {0, 0, 1, 1}, {2, 0, 3, 1}, {0, 0, 3, 1}, E, false, false},
      {"apart in y only", {0, 0, 1, 1}, {0, 5, 1, 6}, {0, 0, 1, 6}, E, false, false},
      {"b empty", {0, 0, 1, 1}, E, {0, 0, 1, 1}, E, false, false},
      {"a empty", E, {0, 0, 1, 1}, {0, 0, 1, 1}, E, false, false},
      {"both empty", E, E, E, E, false, false},
  };
  // Union and Intersects must not depend on argument order, so both run each way; Contains is
  // asked one way. Touching counts as intersecting: the shared edge x = 1 gives an envelope of
  // zero width. An empty operand leaves a union unchanged and makes an intersection empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Same(WKS::Union(c.a, c.b), c.uni));
    EXPECT_TRUE(Same(WKS::Union(c.b, c.a), c.uni));
    EXPECT_TRUE(Same(WKS::Intersect(c.a, c.b), c.inter));
    EXPECT_EQ(WKS::Intersects(c.a, c.b), c.intersects);
    EXPECT_EQ(WKS::Intersects(c.b, c.a), c.intersects);
    EXPECT_EQ(WKS::Contains(c.a, c.b), c.aContainsB);
  }
}

TEST(WKS, ExpandAndPointContainment) {
  WKSEnvelope e{0, 0, 2, 2};
  // The amounts are applied on each side, so the width grows by 2 and the height by 1.
  WKS::Expand(e, 1, 0.5);
  EXPECT_TRUE(Same(e, WKSEnvelope{-1, -0.5, 3, 2.5}));
  WKS::Expand(e, -2.5, 0);  // shrinks past nothing
  // The x range -1..3 pulled in by 2.5 per side would run from 1.5 to 0.5; a crossed range becomes
  // empty instead of flipped.
  EXPECT_TRUE(WKS::IsEmpty(e));

  const WKSEnvelope box{0, 0, 2, 2};
  EXPECT_TRUE(WKS::ContainsPoint(box, WKSPoint{1, 1}));
  EXPECT_TRUE(WKS::ContainsPoint(box, WKSPoint{2, 0}));  // boundary
  EXPECT_FALSE(WKS::ContainsPoint(box, WKSPoint{2.0000001, 1}));
  EXPECT_FALSE(WKS::ContainsPoint(box, WKSPoint{1, N}));
  EXPECT_FALSE(WKS::ContainsPoint(WKS::EmptyEnvelope(), WKSPoint{0, 0}));

  WKSEnvelopeZ z{0, 0, 0, 1, 1, 1};
  EXPECT_FALSE(WKS::ContainsPoint(z, WKSPointZ{0.5, 0.5, 2}));
  // The Z range grows from 0..1 to -1..2, so the point at Z = 2 now lies on the boundary, which
  // counts as inside.
  WKS::Expand(z, 0, 0, 1);
  EXPECT_TRUE(WKS::ContainsPoint(z, WKSPointZ{0.5, 0.5, 2}));
  // X and Y coincide, but the Z ranges -1..2 and 3..4 are apart, which alone settles the answer.
  EXPECT_FALSE(WKS::Intersects(z, WKSEnvelopeZ{0, 0, 3, 1, 1, 4}));
  WKSEnvelopeZ u = WKS::Union(z, WKSEnvelopeZ{0, 0, 3, 1, 1, 4});
  EXPECT_EQ(u.ZMax, 4);
  EXPECT_EQ(u.ZMin, -1);
}
