// The multipatch buffer as values: ring repair, the bound on claimed unpacked lengths, and the
// rebuilds that add or drop sections, checked against the bytes the writer then gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry3d/multipatch/MultiPatchBuffer.h"
#include "support/MultiPatchBytes.h"

namespace {

using KOVA::MultiPatchFormat::MultiPatchBuffer;
using KOVA::MultiPatchFormat::ReadStatus;
using KOVA::MultiPatchFormat::SectionOffsets;

constexpr LONG kUnpacked = kovaShapeExportMultiPatchOwn | kovaShapeExportNoNaNReplace;

std::vector<uint8_t> Written(MultiPatchBuffer& b, LONG flags = kUnpacked) {
  std::vector<uint8_t> out(static_cast<size_t>(b.SizeOf(flags)));
  uint64_t n = 0;
  SectionOffsets offsets;
  EXPECT_EQ(b.Write(flags, out.data(), out.size(), &n, &offsets), S_OK);
  out.resize(static_cast<size_t>(n));
  return out;
}

MultiPatchBuffer Read(std::vector<uint8_t>& bytes) {
  MultiPatchBuffer b;
  LONG taken = 0;
  EXPECT_EQ(b.Read(bytes.data(), bytes.size(), 0, &taken), ReadStatus::Ok);
  return b;
}

TEST(MultiPatchBufferTest, RingsThatFollowNoFirstRingBecomeFirstRings) {
  struct Case {
    std::vector<int32_t> before, after;
  };
  const Case cases[] = {
      {{0, 5, 5}, {0, 4, 4}},
      {{4, 5, 5}, {4, 5, 5}},
      {{5, 4, 5}, {4, 4, 5}},
      {{4, 5, 2, 5}, {4, 5, 2, 4}},
      {{2, 3, 5}, {2, 3, 4}},
      // Priority and material bits stay.
      {{(3 << 16) | (1 << 10) | 5}, {(3 << 16) | (1 << 10) | 4}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> d = c.before;
    MultiPatchBuffer::RepairRings(d.data(), static_cast<int32_t>(d.size()));
    EXPECT_EQ(d, c.after);
  }
}

TEST(MultiPatchBufferTest, ClaimedUnpackedLengthIsBoundedByTheBytes) {
  EXPECT_EQ(KOVA::MultiPatchFormat::MaxUnpackedLength(0), 64u);
  EXPECT_EQ(KOVA::MultiPatchFormat::MaxUnpackedLength(100), 100u * 1032 + 64);
  EXPECT_EQ(KOVA::MultiPatchFormat::MaxUnpackedLength(1u << 30), 0x7FFFFFFFu);
}

// Sections made by a rebuild hold their start values; sections kept keep their bytes.
TEST(MultiPatchBufferTest, RebuildsMakeAndDropSections) {
  vxtest::MultiPatchLayout s = vxtest::ThreeParts();
  s.ids = true;
  std::vector<uint8_t> input = vxtest::CurrentForm(s);
  MultiPatchBuffer b = Read(input);
  const size_t P = s.parts.size(), N = static_cast<size_t>(s.Points());
  ASSERT_TRUE(b.Rebuild(false, true, true, true, 2));
  b.SetTypeWord(b.TypeWord() | kovaShapeHasNormals | kovaShapeHasTextures);
  const std::vector<uint8_t> out = Written(b);
  const size_t ids = 44 + 8 * P + 24 * N + 16 + 4 + 4;
  for (size_t i = 0; i < N; ++i) EXPECT_EQ(vxtest::Int32At(out, ids + 4 * i), 100 + static_cast<int32_t>(i));
  const size_t normals = ids + 4 * N + 4;
  ASSERT_EQ(vxtest::Int32At(out, normals - 4), static_cast<int32_t>(N));
  for (size_t i = 0; i < N; ++i) {
    float z = 0;
    std::memcpy(&z, out.data() + normals + 12 * i + 8, 4);
    EXPECT_EQ(z, 1.0f) << i;
  }
  const size_t textures = normals + 12 * N;
  EXPECT_EQ(vxtest::Int32At(out, textures), static_cast<int32_t>(N));  // one texture vertex per point
  EXPECT_EQ(vxtest::Int32At(out, textures + 4), 2);
  for (size_t i = 0; i < P; ++i) EXPECT_EQ(vxtest::Int32At(out, textures + 8 + 4 * i), s.parts[i].start);
  EXPECT_EQ(out.size(), textures + 8 + 4 * P + 4 * 2 * N + 4);

  // A larger dimension reads no float past the old block: the new ones are 0.
  ASSERT_TRUE(b.Rebuild(false, true, true, true, 3));
  const std::vector<uint8_t> wider = Written(b);
  ASSERT_EQ(vxtest::Int32At(wider, textures + 4), 3);
  for (size_t i = 2 * N; i < 3 * N; ++i) {
    float f = 1;
    std::memcpy(&f, wider.data() + textures + 8 + 4 * P + 4 * i, 4);
    EXPECT_EQ(f, 0.0f) << i;
  }

  // Dropping normals and textures gives the buffer back as read.
  ASSERT_TRUE(b.Rebuild(false, true, false, false, 0));
  b.SetTypeWord(b.TypeWord() & ~(kovaShapeHasNormals | kovaShapeHasTextures));
  EXPECT_EQ(Written(b), input);
}

TEST(MultiPatchBufferTest, AttachedBufferIsCopiedBeforeAnEdit) {
  vxtest::MultiPatchLayout s = vxtest::ThreeParts();
  s.ms = true;
  std::vector<uint8_t> input = vxtest::CurrentForm(s);
  const std::vector<uint8_t> original = input;
  MultiPatchBuffer b;
  LONG taken = 0;
  ASSERT_EQ(b.Read(input.data(), input.size(), kovaShapeImportAttach, &taken), ReadStatus::Ok);
  EXPECT_FALSE(b.OwnsBuffer());
  EXPECT_EQ(b.Base(), input.data());
  ASSERT_TRUE(b.TransformValues(false, 1.0, 10.0));
  EXPECT_TRUE(b.OwnsBuffer());
  EXPECT_EQ(input, original);
  EXPECT_EQ(b.ZMin(), 10.0);
  double z0 = 0;
  std::memcpy(&z0, b.Zs(), sizeof z0);  // the shape's sections lie on 4-byte boundaries
  EXPECT_EQ(z0, 11.0);
  ASSERT_TRUE(b.ClearMs());
  EXPECT_TRUE(std::isnan(b.MMax()));
}

// A ring that follows no first ring is read as one; taken attached, the caller's bytes stay as
// they are and the repair is made in a copy of the buffer's own.
TEST(MultiPatchBufferTest, AttachedBufferWithRingsToRepairIsReadFromACopy) {
  vxtest::MultiPatchLayout s = vxtest::ThreeParts();
  s.parts[2].descriptor = 5;  // a ring after a triangle strip: no first ring before it
  std::vector<uint8_t> input = vxtest::CurrentForm(s);
  const std::vector<uint8_t> original = input;
  for (LONG flags : {LONG{kovaShapeImportAttach}, LONG{0}}) {
    SCOPED_TRACE(flags);
    MultiPatchBuffer b;
    LONG taken = 0;
    ASSERT_EQ(b.Read(input.data(), input.size(), flags, &taken), ReadStatus::Ok);
    EXPECT_EQ(input, original);
    EXPECT_TRUE(b.OwnsBuffer());
    EXPECT_EQ(b.Descriptors()[2] & 0xF, 4);
  }
  // Nothing to repair: attached, the buffer is the caller's.
  vxtest::MultiPatchLayout plain = vxtest::ThreeParts();
  std::vector<uint8_t> bytes = vxtest::CurrentForm(plain);
  MultiPatchBuffer b;
  LONG taken = 0;
  ASSERT_EQ(b.Read(bytes.data(), bytes.size(), kovaShapeImportAttach, &taken), ReadStatus::Ok);
  EXPECT_EQ(b.Base(), bytes.data());
}

}  // namespace
