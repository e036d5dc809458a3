// The edit representation's shape-buffer writer on representations built directly: the bytes
// of every attribute combination and export flag against the format, the parts it leaves out,
// the room it is given, curve records, offsets and type words.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

#include "EditShapeFixture.h"
#include "support/PolyShapeBytes.h"
#include "unit/geometry/segments/FakeSegment.h"
#include "vexa/results.h"

namespace {

using namespace vxtest::polycurves;
using vxtest::Form;

// Exports directly built edit representations to shape buffers and compares them with hand-laid
// bytes, or with a second export of equal geometry. EditHolder supplies the parts and the
// envelope, and its Export asks for the size estimate first, then trims the buffer to the size
// written. Type words and modifier offsets are mostly queried after an export, since they are
// checked against what it wrote. An export that includes curve records answers this nonnegative
// code, a success that is not S_OK.
constexpr HRESULT c_hrCurvesWritten = static_cast<HRESULT>(0x233);

// Part A (three points), a one-point part, an empty part, part D (two points).
void FillFourParts(EditHolder& h) {
  // The NaNs sit at different points, the third Z and the second M, so a mix-up of the two arrays
  // would show.
  PartSpec a{{{0, 0}, {1, 1}, {2, 0}}, {1, 2, kNaN}, {5, kNaN, 7}, {1, 2, 3}, {}};
  PartSpec single{{{9, 9}}, {99}, {99}, {9}, {}};
  PartSpec d{{{3, 3}, {4, 5}}, {4, 5}, {8, 9}, {4, 5}, {}};
  const uint8_t aware = h.poly->m_awareness;
  for (PartSpec* s : {&a, &single, &d}) {
    // An emptied array reaches the part builder as a null pointer, so a part gets no values its
    // awareness does not name.
    if (!(aware & kovaAttrZ)) s->zs.clear();
    if (!(aware & kovaAttrM)) s->ms.clear();
    if (!(aware & kovaAttrPointID)) s->ids.clear();
  }
  h.Add(a);
  h.Add(single);
  h.Add(PartSpec{});
  h.Add(d);
  // The box also covers the one-point part at (9, 9). The tests expect it unchanged in the header,
  // although the written points reach only (4, 5).
  h.Envelope(0, 0, 9, 9);
}

TEST(EditShapeWriter, WritesEveryAttributeCombinationAndFlagAsTheFormLaysItOut) {
  struct Case {
    bool polygon;
    uint8_t awareness;
    LONG flags;
    uint32_t type;  // the word written
  };
  const uint8_t Z = kovaAttrZ, M = kovaAttrM, ID = kovaAttrPointID;
  // The flags drop attributes from the type word: with Z, M and IDs, 0x10 leaves M and IDs, while
  // 0x20 with 0x40 leaves Z alone and so the plain type 10.
  const Case cases[] = {
      {false, 0, 0, 3},
      {false, Z, 0, 10},
      {false, M, 0, 23},
      {false, Z | M, 0, 13},
      {false, Z | M, 8, 13},
      {false, ID, 0, 50 | vxtest::kIDs},
      {false, Z | M | ID, 8, 50 | vxtest::kZ | vxtest::kM | vxtest::kIDs},
      {false, Z | M | ID, 0x10, 50 | vxtest::kM | vxtest::kIDs},
      {false, Z | M | ID, 0x20 | 0x40, 10},
      {true, 0, 0, 5},
      {true, Z, 0, 19},
      {true, M, 0, 25},
      {true, Z | M, 0x400, 15},
      {true, Z | M, 0x10, 25},
      {true, Z, 0x10, 5},
      {true, Z | M | ID, 0x8, 51 | vxtest::kZ | vxtest::kM | vxtest::kIDs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "polygon " << c.polygon << " awareness " << int{c.awareness} << " flags "
                                      << c.flags);
    EditHolder h(c.polygon, c.awareness);
    FillFourParts(h);
    const bool keepNaN = c.flags & 8;
    // Flag 8 keeps an empty value as NaN; without it the most negative double stands in.
    const double none = keepNaN ? kNaN : -DBL_MAX;
    Form f;
    f.type = c.type;
    f.box[0] = 0;
    f.box[1] = 0;
    f.box[2] = 9;
    f.box[3] = 9;
    // The one-point and empty parts add neither a start nor points, so part D begins at point 3.
    f.parts = {0, 3};
    f.xy = {0, 0, 1, 1, 2, 0, 3, 3, 4, 5};
    f.z = c.type & vxtest::kZ || c.type == 10 || c.type == 13 || c.type == 15 || c.type == 19;
    f.m = c.type & vxtest::kM || c.type == 23 || c.type == 13 || c.type == 15 || c.type == 25;
    f.ids = c.type & vxtest::kIDs;
    // The ranges skip the empty values and the 99 of the part left out: the Zs 1, 2, 4, 5 give 1
    // to 5.
    f.zRange[0] = 1;
    f.zRange[1] = 5;
    f.zs = {1, 2, none, 4, 5};
    f.mRange[0] = 5;
    f.mRange[1] = 9;
    f.ms = {5, none, 7, 8, 9};
    f.idValues = {1, 2, 3, 4, 5};
    const std::vector<BYTE> expected = vxtest::Build(f);
    const std::vector<BYTE> written = h.Export(c.flags);
    // The sizes must agree before the bytes are compared, because memcmp reads expected.size()
    // bytes from both buffers.
    ASSERT_EQ(written.size(), expected.size());
    // NaNs are compared as bytes: the writer keeps the quiet NaN it holds.
    EXPECT_EQ(std::memcmp(written.data(), expected.data(), expected.size()), 0);

    LONG type = 0, modifiers = 0;
    ASSERT_EQ(h.poly->QueryKOVAShapeType(&type, &modifiers), S_OK);
    EXPECT_EQ(static_cast<uint32_t>(type) | static_cast<uint32_t>(modifiers), c.type);
    LONG zAt = 0, mAt = 0, idAt = 0, curveAt = 0;
    h.poly->GetModifierOffset(static_cast<LONG>(vxtest::kZ), &zAt);
    h.poly->GetModifierOffset(static_cast<LONG>(vxtest::kM), &mAt);
    h.poly->GetModifierOffset(static_cast<LONG>(vxtest::kIDs), &idAt);
    h.poly->GetModifierOffset(static_cast<LONG>(vxtest::kCurves), &curveAt);
    // Header, two part starts and five points: 44 + 8 + 80 = 132. An attribute block with a range
    // takes 16 + 5 * 8 = 56 bytes, so with Z, M and IDs the offsets are 132, 188 and 244.
    const LONG afterPoints = 44 + 8 + 5 * 16;
    EXPECT_EQ(zAt, f.z ? afterPoints : -1);
    EXPECT_EQ(mAt, f.m ? afterPoints + (f.z ? 56 : 0) : -1);
    EXPECT_EQ(idAt, f.ids ? afterPoints + (f.z ? 56 : 0) + (f.m ? 56 : 0) : -1);
    EXPECT_EQ(curveAt, -1);
  }
}

TEST(EditShapeWriter, EmptyValuesAndEmptyGeometries) {
  // A Z-aware polyline whose Zs are all empty: the most negative double, or NaN with flag 8.
  for (LONG flags : {0, 8}) {
    EditHolder h(false, kovaAttrZ);
    h.Add(PartSpec{{{0, 0}, {1, 0}}, {kNaN, kNaN}, {}, {}, {}});
    h.Envelope(0, 0, 1, 0);
    const std::vector<BYTE> b = h.Export(flags);
    // Header, one part start, two points, the Z range and two Zs make 112 bytes. The loop starts
    // at the range, which must hold the empty value as well.
    ASSERT_EQ(b.size(), 44u + 4 + 32 + 16 + 16);
    for (size_t at = 44 + 4 + 32; at < b.size(); at += 8) {
      const double v = vxtest::GetD(b, at);
      if (flags == 8)
        EXPECT_TRUE(std::isnan(v)) << at;
      else
        EXPECT_EQ(v, -DBL_MAX) << at;
    }
  }
  // An empty polyline without awareness is the header alone, all offsets absent.
  EditHolder empty(false);
  empty.Envelope(kNaN, kNaN, kNaN, kNaN);
  const std::vector<BYTE> b = empty.Export(0);
  ASSERT_EQ(b.size(), 44u);
  int32_t type = 0, parts = -1, points = -1;
  std::memcpy(&type, b.data(), 4);
  std::memcpy(&parts, b.data() + 36, 4);
  std::memcpy(&points, b.data() + 40, 4);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(parts, 0);
  EXPECT_EQ(points, 0);
  EXPECT_TRUE(std::isnan(vxtest::GetD(b, 4)));
  // The starting values differ from the expected answers, so a query that wrote nothing would
  // fail.
  LONG t = 0, m = -1, offset = 0;
  EXPECT_EQ(empty.poly->QueryKOVAShapeType(&t, &m), S_OK);
  EXPECT_EQ(t, 3);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(empty.poly->GetModifierOffset(static_cast<LONG>(0xC0000000u), &offset), S_OK);
  EXPECT_EQ(offset, -1);
}

TEST(EditShapeWriter, TheRoomGivenIsNeverExceeded) {
  EditHolder h(false, kovaAttrZ | kovaAttrPointID);
  FillFourParts(h);
  LONG estimate = 0;
  ASSERT_EQ(h.poly->get_KOVAShapeSizeEx2(0, &estimate), S_OK);
  const std::vector<BYTE> exact = h.Export(0);
  // The estimate counts the parts and points the writer leaves out.
  EXPECT_GE(static_cast<size_t>(estimate), exact.size());
  // The successful export above has set these offsets; a refused one must not disturb them.
  const LONG before[4] = {h.poly->m_attributeOffsets[0], h.poly->m_attributeOffsets[1],
                          h.poly->m_attributeOffsets[2], h.poly->m_attributeOffsets[3]};
  // 43 is one byte short of the header alone, and the third value is one byte short of the whole
  // buffer.
  for (LONG room : {LONG{0}, LONG{43}, static_cast<LONG>(exact.size()) - 1, LONG{-5}}) {
    SCOPED_TRACE(room);
    std::vector<BYTE> buffer(exact.size() + 16, 0xAB);
    LONG size = room;
    EXPECT_EQ(h.poly->ExportToKOVAShapeEx2(0, &size, buffer.data()), E_INVALIDARG);
    for (BYTE v : buffer) ASSERT_EQ(v, 0xAB);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(h.poly->m_attributeOffsets[k], before[k]);
  }
  std::vector<BYTE> buffer(exact.size());
  // The room needed is the size really written, not the larger estimate.
  LONG size = static_cast<LONG>(exact.size());
  EXPECT_EQ(h.poly->ExportToKOVAShapeEx2(0, &size, buffer.data()), S_OK);
  EXPECT_EQ(buffer, exact);
}

TEST(EditShapeWriter, ACurveRecordStartsWithItsFromPointsIndexInTheWrittenPoints) {
  for (LONG flags : {0, 0x400}) {
    SCOPED_TRACE(flags);
    EditHolder h(false, kovaAttrZ | kovaAttrM);
    h.Add(PartSpec{{{0, 0}, {1, 0}}, {1, 1}, {1, 1}, {}, {}});
    h.Add(PartSpec{{{7, 7}}, {1}, {1}, {}, {}});  // not written: the index skips it
    PartSpec arc{{{3, 0}, {5, 0}, {6, 0}}, {1, 2, 3}, {4, 5, 6}, {}, {}};
    // The arc runs from (3, 0) to (5, 0) about (4, 0). The line after it needs no record, so the
    // count below is 1.
    AddArcRecord(arc, 0, 4, 0);
    h.Add(arc);
    h.Envelope(0, -1, 7, 7);
    const std::vector<BYTE> b = h.Export(flags, c_hrCurvesWritten);
    int32_t type = 0;
    std::memcpy(&type, b.data(), 4);
    // Curves move the word from the plain type 13 to the general type 50 with modifier bits.
    EXPECT_EQ(static_cast<uint32_t>(type), 50u | vxtest::kZ | vxtest::kM | vxtest::kCurves);
    LONG curveAt = 0;
    ASSERT_EQ(h.poly->GetModifierOffset(static_cast<LONG>(vxtest::kCurves), &curveAt), S_OK);
    // 44 + 8 + 80 + 2 * 56 = 244: the curves follow the Z and M blocks.
    EXPECT_EQ(curveAt, 44 + 8 + 5 * 16 + 2 * (16 + 5 * 8));
    int32_t count = 0, index = -1, kind = 0;
    std::memcpy(&count, b.data() + curveAt, 4);
    std::memcpy(&index, b.data() + curveAt + 4, 4);
    std::memcpy(&kind, b.data() + curveAt + 8, 4);
    EXPECT_EQ(count, 1);
    // The first part holds written points 0 and 1, so the arc starts at 2; counting the one-point
    // part would give 3.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(b.size(), static_cast<size_t>(curveAt) + 4 + vxtest::kArcRecord);
    LONG t = 0, m = 0;
    ASSERT_EQ(h.poly->QueryKOVAShapeType(&t, &m), S_OK);
    EXPECT_EQ(t, 50);
    EXPECT_EQ(static_cast<uint32_t>(m), vxtest::kZ | vxtest::kM | vxtest::kCurves);
  }
}

// Records, the objects a record is promoted to, and another maker's segment of the same ends
// and values write the same buffer: the writer reads live segments through their objects.
TEST(EditShapeWriter, LiveAndForeignSegmentsWriteAsTheirRecordsWould) {
  for (LONG flags : {0, 0x400, 8}) {
    SCOPED_TRACE(flags);
    PartSpec spec{{{0, 0}, {2, 0}, {4, 0}, {6, 1}}, {1, 2, kNaN, 4}, {}, {}, {}};
    AddArcRecord(spec, 1, 3, -1);
    EditHolder records(false, kovaAttrZ), live(false, kovaAttrZ);
    for (EditHolder* h : {&records, &live}) {
      h->Add(spec);
      h->Add(PartSpec{{{9, 9}, {9, 10}}, {5, 6}, {}, {}, {}});
      h->Envelope(0, -1, 9, 10);
    }
    KOVA::PathBase* path = live.poly->PartImpl(0);
    ASSERT_NE(path->SegmentAt(1), nullptr);  // the arc, promoted to its object
    auto* foreign = new vxtest::segments::FakeSegment(WKSPoint{4, 0}, WKSPoint{6, 1});
    foreign->ours = false;
    // These Zs repeat the spec's third and fourth values, NaN and 4; any others would change the
    // buffer.
    foreign->SetEnds({kNaN, kNaN, 0}, {4, kNaN, 0}, kovaAttrZ);
    path->SetSegment(2, foreign->Seg());
    foreign->Seg()->Release();
    // Neither segment may still be a line record, or the comparison could pass without reading the
    // objects.
    ASSERT_FALSE(path->IsLineRecord(1));
    ASSERT_FALSE(path->IsLineRecord(2));
    // Byte vectors are compared, so equal NaNs match under flag 8.
    EXPECT_EQ(live.Export(flags, c_hrCurvesWritten), records.Export(flags, c_hrCurvesWritten));
  }
}

TEST(EditShapeWriter, RefusesBadArguments) {
  EditHolder h(false);
  FillFourParts(h);
  // 1000 bytes is ample for this geometry's 132, so a refusal comes from the argument under test
  // and not from the room.
  LONG size = 1000;
  std::vector<BYTE> buffer(1000);
  EXPECT_EQ(h.poly->get_KOVAShapeSizeEx2(0, nullptr), E_POINTER);
  EXPECT_EQ(h.poly->ExportToKOVAShapeEx2(0, nullptr, buffer.data()), E_POINTER);
  EXPECT_EQ(h.poly->ExportToKOVAShapeEx2(0, &size, nullptr), E_POINTER);
  EXPECT_EQ(h.poly->get_KOVAShapeSizeEx2(0x1000, &size), E_INVALIDARG);
  EXPECT_EQ(h.poly->ExportToKOVAShapeEx2(0x1000, &size, buffer.data()), E_INVALIDARG);
  LONG offset = 0;
  // 1 is refused as a modifier, while the next mask is accepted and answers -1, its block being
  // absent as nothing has been exported.
  EXPECT_EQ(h.poly->GetModifierOffset(1, &offset), E_INVALIDARG);
  EXPECT_EQ(h.poly->GetModifierOffset(static_cast<LONG>(0x08000000u), &offset), S_OK);
  EXPECT_EQ(offset, -1);
  EXPECT_EQ(h.poly->GetModifierOffset(0, nullptr), E_POINTER);
  LONG t = 0;
  EXPECT_EQ(h.poly->QueryKOVAShapeType(&t, nullptr), E_POINTER);
}

}  // namespace
