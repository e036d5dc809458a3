// The network simplification's internal results: the state it leaves, and attributes that
// follow the segments it turns.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/Path.h"
#include "geometry/segments/Line.h"

namespace {

// Runs SimplifyNetwork on small Z-aware polylines and checks the flags, attribute masks, part
// count and segment Zs it leaves. MakeZ turns each list of lines into one path, and both tests
// clear the known-simple flag before the call. Each test releases the polyline that MakeZ hands
// it.
struct Z2 {
  WKSPoint from, to;
  double zFrom, zTo;
};

// A polyline of one part per list of Z-aware lines.
KOVA::EditPolyline* MakeZ(const std::vector<std::vector<Z2>>& parts) {
  auto* poly = new KOVA::EditPolyline(static_cast<IUnknown*>(nullptr));
  EXPECT_EQ(poly->put_AttributeAwareness(kovaAttrZ), S_OK);
  for (const auto& lines : parts) {
    auto* part = new KOVA::Path(static_cast<IUnknown*>(nullptr));
    EXPECT_EQ(part->put_AttributeAwareness(kovaAttrZ), S_OK);
    for (const Z2& l : lines) {
      auto* line = new KOVA::Line(l.from, l.to, static_cast<ISpatialReference*>(nullptr));
      ISegment* segment = static_cast<ITopologicalSegment2*>(line);
      // M is NaN and the ID 0; the awareness byte names Z alone, so only the Z carries a value.
      _kovaPointAttributes a{l.zFrom, NAN, 0, static_cast<BYTE>(kovaAttrZ)};
      _kovaPointAttributes b{l.zTo, NAN, 0, static_cast<BYTE>(kovaAttrZ)};
      EXPECT_EQ(segment->PutAttributes(VARIANT_TRUE, VARIANT_TRUE, &a, &b), S_OK);
      EXPECT_EQ(part->AddSegment(segment, nullptr, nullptr), S_OK);
      // The part has taken the segment by now, so the reference from creation is dropped here, as
      // is the path's below.
      segment->Release();
    }
    IPath* face = static_cast<KOVA::PathBase*>(part);
    EXPECT_EQ(poly->AddGeometry(face, nullptr, nullptr), S_OK);
    face->Release();
  }
  return poly;
}

TEST(EditNetwork, LeavesOnlyTheKnownSimpleFlag) {
  // The parts meet at (1, 0) with Z 1 on both sides, so they can join into one.
  KOVA::EditPolyline* poly = MakeZ({{{{0, 0}, {1, 0}, 0, 1}}, {{{1, 0}, {2, 0}, 1, 2}}});
  double length = 0;
  ASSERT_EQ(poly->get_Length(&length), S_OK);  // caches the length
  ASSERT_EQ(poly->UpdateEnvelope(), S_OK);
  ASSERT_NE(poly->m_flags & KOVA::EditPolyBase::c_LengthValid, 0);
  ASSERT_EQ(poly->put_IsKnownSimple(VARIANT_FALSE), S_OK);
  ASSERT_EQ(poly->SimplifyNetwork(), S_OK);
  // The whole word is compared, not one bit: the length flag asserted above must be gone too.
  EXPECT_EQ(poly->m_flags, KOVA::EditPolyBase::c_KnownSimple);
  EXPECT_EQ(poly->m_definedAttributes, 0);
  EXPECT_EQ(poly->m_simpleAttributes, 0);
  EXPECT_EQ(poly->PartCount(), 1);
  static_cast<IPolycurve4*>(poly)->Release();
}

// A turned segment takes its Zs along; ends whose Zs differ do not meet.
TEST(EditNetwork, TurnedSegmentsKeepTheirAttributes) {
  struct Case {
    const char* name;
    std::vector<std::vector<Z2>> parts;
    LONG partsAfter;
    std::vector<double> zs;  // from, to of each segment of part 0 after
  };
  // In the first case the second line runs from x 2 to 1 with Zs 2, 1; turned, it reads 1, 2,
  // giving 0, 1, 1, 2. In the second, Z 1 meets Z 5.
  const Case cases[] = {
      {"backwards second segment", {{{{0, 0}, {1, 0}, 0, 1}, {{2, 0}, {1, 0}, 2, 1}}}, 1, {0, 1, 1, 2}},
      {"ends at one point with different Zs stay apart", {{{{0, 0}, {1, 0}, 0, 1}}, {{{1, 0}, {2, 0}, 5, 6}}},
       2, {0, 1}},
  };
  for (const Case& c : cases) {
    KOVA::EditPolyline* poly = MakeZ(c.parts);
    ASSERT_EQ(poly->put_IsKnownSimple(VARIANT_FALSE), S_OK);
    ASSERT_EQ(poly->SimplifyNetwork(), S_OK) << c.name;
    EXPECT_EQ(poly->PartCount(), c.partsAfter) << c.name;
    std::vector<double> zs;
    KOVA::EditPolyBase::PartSegments part(*poly, 0);
    for (LONG j = 0; j < part.Count(); ++j) {
      _kovaPointAttributes a{}, b{};
      part.At(j)->QueryAttributes(VARIANT_TRUE, VARIANT_FALSE, &a, &b);
      zs.push_back(a.z);
      zs.push_back(b.z);
    }
    EXPECT_EQ(zs, c.zs) << c.name;
    static_cast<IPolycurve4*>(poly)->Release();
  }
}

}  // namespace
