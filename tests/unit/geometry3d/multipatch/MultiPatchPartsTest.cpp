// Multipatch parts as values: parts replaced in the buffer, checked against the bytes of the
// format; the ring-group rules on part kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry3d/multipatch/MultiPatchBuffer.h"
#include "geometry3d/multipatch/MultiPatchRings.h"
#include "support/MultiPatchBytes.h"

namespace {

using KOVA::MultiPatchFormat::MultiPatchBuffer;
using KOVA::MultiPatchFormat::PartValues;
using KOVA::MultiPatchFormat::ReadStatus;
using KOVA::MultiPatchFormat::SectionOffsets;
using vxtest::CurrentForm;
using vxtest::MultiPatchLayout;

constexpr LONG kUnpacked = kovaShapeExportMultiPatchOwn | kovaShapeExportNoNaNReplace;

// SizeOf only has to give enough room: Write reports the bytes it used in n, and the vector is cut
// to that, so a comparison sees the written form without slack at its end. Both calls must get the
// same flags, or the size would answer for another form.
std::vector<uint8_t> Written(MultiPatchBuffer& b) {
  std::vector<uint8_t> out(static_cast<size_t>(b.SizeOf(kUnpacked)));
  uint64_t n = 0;
  SectionOffsets offsets;
  EXPECT_EQ(b.Write(kUnpacked, out.data(), out.size(), &n, &offsets), S_OK);
  out.resize(static_cast<size_t>(n));
  return out;
}

// The ms and ids hold one entry per point, three here; NaN stands for no measure.
PartValues Triangle(double x) {
  PartValues p;
  p.kind = 6;
  p.points = {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}};
  p.ms.assign(3, std::nan(""));
  p.ids.assign(3, 0);
  return p;
}

// An attached buffer is only read; the replacement lands in memory of the buffer's own.
TEST(MultiPatchPartsTest, ReplacementReadsAnAttachedBufferOnly) {
  std::vector<uint8_t> callers = CurrentForm(vxtest::ThreeParts());
  const std::vector<uint8_t> original = callers;
  MultiPatchBuffer b;
  LONG taken = 0;
  ASSERT_EQ(b.Read(callers.data(), callers.size(), 4, &taken), ReadStatus::Ok);
  // The buffer must still be the caller's at this point, otherwise finding callers unchanged after
  // the replacement would prove nothing.
  ASSERT_FALSE(b.OwnsBuffer());
  ASSERT_TRUE(b.ReplaceParts(1, 1, {Triangle(20)}));  // the fan goes, a triangle comes
  EXPECT_EQ(callers, original);
  MultiPatchLayout expected = vxtest::ThreeParts();
  // Each pair is a part's first point and its kind. The fan's four points give way to three, so
  // the last part starts at 4 + 3 = 7 instead of 8.
  expected.parts = {{0, 0}, {4, 6}, {7, 4}};
  // Three doubles a point: the fan's points 4 to 7 are the doubles 12 to 23, and the triangle's
  // nine go in at the same place.
  expected.xyz.erase(expected.xyz.begin() + 12, expected.xyz.begin() + 24);
  const double triangle[] = {20, 0, 0, 21, 0, 0, 20, 1, 0};
  expected.xyz.insert(expected.xyz.begin() + 12, std::begin(triangle), std::end(triangle));
  EXPECT_EQ(Written(b), CurrentForm(expected));
}

// Materials travel whole with the kept parts; removing every point leaves the material block.
TEST(MultiPatchPartsTest, MaterialBlockIsCarriedWhole) {
  MultiPatchLayout s = vxtest::ThreeParts();
  s.TwoMaterials();
  std::vector<uint8_t> bytes = CurrentForm(s);
  MultiPatchBuffer b;
  LONG taken = 0;
  ASSERT_EQ(b.Read(bytes.data(), bytes.size(), 0, &taken), ReadStatus::Ok);
  ASSERT_TRUE(b.ReplaceParts(0, 1, {}));
  MultiPatchLayout expected = s;
  // With the strip's four points gone, the fan moves from point 4 to 0 and the ring from 8 to 4.
  expected.parts = {{0, 1}, {4, 4}};
  expected.xyz.erase(expected.xyz.begin(), expected.xyz.begin() + 12);
  EXPECT_EQ(Written(b), CurrentForm(expected));
  EXPECT_EQ(b.Sections().materialCount, 2);
}

TEST(MultiPatchPartsTest, RingGroupRules) {
  using namespace KOVA::MultiPatchFormat;
  struct Case {
    const char* name;
    std::vector<int32_t> kinds;
    std::vector<bool> begins;
    // Narrower than begins: in {2, 3, 5} part 2 begins a group but is not listed, though the mask
    // takes kind 5, as the loose rings show.
    std::vector<int32_t> listed;     // for the mask 4 | 8 | 16
    std::vector<int32_t> followers;  // of each part
    std::vector<int32_t> leaders;    // of each part
  };
  const Case cases[] = {
      {"outer, inner, inner, first, ring", {2, 3, 3, 4, 5}, {true, false, false, true, false}, {0, 3}, {2, 0, 0, 1, 0},
       {-1, 0, 0, -1, 3}},
      {"loose rings", {5, 5}, {true, true}, {0, 1}, {0, 0}, {-1, -1}},
      {"a ring after a group", {2, 3, 5}, {true, false, true}, {0}, {1, 0, 0}, {-1, 0, -1}},
      {"a ring after a strip after a first ring", {4, 0, 5}, {true, false, true}, {0}, {0, 0, 0}, {-1, -1, -1}},
      {"an inner ring alone", {3}, {false}, {}, {0}, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t k = 0; k < c.kinds.size(); ++k) {
      const int32_t part = static_cast<int32_t>(k);
      EXPECT_EQ(BeginsGroup(c.kinds, part), c.begins[k]) << k;
      EXPECT_EQ(FollowerCount(c.kinds, part), c.followers[k]) << k;
      // Leaders are compared only for rings that begin no group; the -1 given for a strip or a
      // beginning ring is a filler. The lone inner ring is compared, and there -1 means that no
      // ring leads it.
      if (!c.begins[k] && RingTypeOfKind(c.kinds[k]) != 0) {
        EXPECT_EQ(LeaderOf(c.kinds, part), c.leaders[k]) << k;
      }
    }
    EXPECT_EQ(ListedBeginningRings(c.kinds, 28), c.listed);
  }
  EXPECT_EQ(ListedBeginningRings({2, 5, 4}, 16), (std::vector<int32_t>{0}));
  // The ring at index 2 has the same kind as the one at index 0, but it comes after the outer ring
  // and is left out.
  EXPECT_EQ(ListedBeginningRings({5, 2, 5, 4}, 8), (std::vector<int32_t>{0}));
  for (int32_t type : {4, 8, 16, 32}) EXPECT_EQ(RingTypeOfKind(KindOfRingType(type)), type);
  EXPECT_EQ(KindOfRingType(1), -1);
  // A strip has ring type 0, which the loop above relies on to pass over parts that are not rings.
  EXPECT_EQ(RingTypeOfKind(0), 0);
}

}  // namespace
