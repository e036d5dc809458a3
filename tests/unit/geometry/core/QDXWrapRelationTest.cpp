// Relations through the shape library's bridge: the relation string is taken with its true
// length and refused when it is not printable ASCII, holds a zero or exceeds the cap; empty
// geometries stand in no relation; the predicate form treats an empty second geometry as
// contained; the pair export puts both geometries on one grid and hands out nothing on failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/core/QDXWrap.h"
#include "unit/geometry/polycurves/ContainmentFixture.h"
#include "vexa/platform/oleauto.h"
#include "vexa/results.h"

using KOVA::ComPtr;
using vxtest::polycurves::NewPoly;
using vxtest::polycurves::Square;

namespace vxtest::core {
namespace {

// Owns one BSTR made from the string's size, so zeros inside it survive. Copying is off because
// two owners would free the same BSTR.
struct Text {
  BSTR b;
  explicit Text(const std::wstring& s) : b(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
  ~Text() { SysFreeString(b); }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
};

TEST(QDXWrapRelation, RelationStringsAreTakenWithTheirTrueLength) {
  // Square takes the low corner and the side, so these two share the area from 5 to 10 on both
  // axes.
  ComPtr<IGeometry> a = NewPoly({Square(0, 0, 10)}), b = NewPoly({Square(5, 5, 10)});
  struct Case {
    const char* name;
    std::wstring text;
    int status;
    short answer;
  };
  const std::wstring pattern = L"T*T***T**";  // overlapping areas
  // The entry with a zero inside needs its length of 9 spelled out, or the literal would end at
  // the zero. In the "junk" entry the text before the zero is a valid pattern, so reading up to
  // the zero would wrongly accept it. The pattern has 9 characters: cap - 9 spaces plus it is just
  // allowed, cap spaces plus it is too long.
  const std::vector<Case> cases = {
      {"a bare pattern that holds", pattern, 0, VARIANT_TRUE},
      {"a bare pattern that does not", L"FF*FF****", 0, VARIANT_FALSE},
      {"the relate form", L"RELATE(G1, G2, \"" + pattern + L"\")", 0, VARIANT_TRUE},
      {"a zero inside", std::wstring(L"T*T*\0*T**", 9), HX_SHAPE_E_RELATION_SYNTAX, 7},
      {"a zero after the pattern", pattern + std::wstring(1, L'\0') + L"junk", HX_SHAPE_E_RELATION_SYNTAX, 7},
      {"a letter beyond ASCII", L"T*T***T*\u00e9", HX_SHAPE_E_RELATION_SYNTAX, 7},
      {"a character beyond the basic plane", L"T*T***T*\U0001F600", HX_SHAPE_E_RELATION_SYNTAX, 7},
      {"over the cap", std::wstring(HX_RELATION_TEXT_CAP, L' ') + pattern, HX_SHAPE_E_RELATION_LENGTH, 7},
      {"exactly at the cap", std::wstring(HX_RELATION_TEXT_CAP - 9, L' ') + pattern, 0, VARIANT_TRUE},
      {"malformed", L"RELATE(G1, G2, T*T***T**)", HX_SHAPE_E_RELATION_SYNTAX, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Text text(c.text);
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so finding it again shows that a
    // refused call left the answer alone.
    short answer = 7;
    const int status = KOVA::g_DelegateGeneralRelationOpToQDX(a.Get(), b.Get(), text.b, nullptr, &answer);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(answer, c.answer);
    if (status != 0) {
      // Syntax and length refusals end in the same result code, so the difference shows only in
      // the status.
      EXPECT_EQ(KOVA::g_ErrorQDXToOB(status), VX_E_KERNEL_FAILURE);
    }
  }
  short answer = 7;
  // A null BSTR counts as a syntax error, not as an empty pattern that holds.
  EXPECT_EQ(KOVA::g_DelegateGeneralRelationOpToQDX(a.Get(), b.Get(), nullptr, nullptr, &answer),
            HX_SHAPE_E_RELATION_SYNTAX);
  EXPECT_EQ(answer, 7);
}

TEST(QDXWrapRelation, EmptyGeometriesStandInNoRelation) {
  ComPtr<IGeometry> a = NewPoly({Square(0, 0, 10)}), empty = NewPoly({});
  // Nine wildcards hold for whatever two shapes meet, so the answer below comes from the emptiness
  // and not from the pattern.
  Text any(L"*********");
  short answer = 7;
  EXPECT_EQ(KOVA::g_DelegateGeneralRelationOpToQDX(a.Get(), empty.Get(), any.b, nullptr, &answer), 0);
  EXPECT_EQ(answer, VARIANT_FALSE);
  // A malformed string is refused all the same.
  Text bad(L"T*");
  answer = 7;
  // The string is checked before emptiness settles the answer; otherwise this would return 0 with
  // VARIANT_FALSE.
  EXPECT_EQ(KOVA::g_DelegateGeneralRelationOpToQDX(empty.Get(), a.Get(), bad.b, nullptr, &answer),
            HX_SHAPE_E_RELATION_SYNTAX);
  EXPECT_EQ(answer, 7);
}

// Says yes to whatever it is given. The table still expects VARIANT_FALSE for it with an empty
// second geometry, so its answer is not used there and the "contained" rule belongs to
// HxShapeIsContaining alone.
int Other(const _HxShapeRecord*, const _HxShapeRecord*) { return 1; }

TEST(QDXWrapRelation, PredicatesOfPairs) {
  ComPtr<IGeometry> outer = NewPoly({Square(0, 0, 10)}), inner = NewPoly({Square(2, 2, 2)}),
                    apart = NewPoly({Square(20, 0, 2)}), empty = NewPoly({});
  struct Case {
    const char* name;
    IGeometry* a;
    IGeometry* b;
    KOVA::HxPredicate predicate;
    short answer;
  };
  const std::vector<Case> cases = {
      {"contains an inner square", outer.Get(), inner.Get(), &HxShapeIsContaining, VARIANT_TRUE},
      {"contains no square apart", outer.Get(), apart.Get(), &HxShapeIsContaining, VARIANT_FALSE},
      {"an empty second is contained", outer.Get(), empty.Get(), &HxShapeIsContaining, VARIANT_TRUE},
      {"an empty second, another predicate", outer.Get(), empty.Get(), &Other, VARIANT_FALSE},
      {"an empty first", empty.Get(), inner.Get(), &HxShapeIsContaining, VARIANT_FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    short answer = 7;
    EXPECT_EQ(KOVA::g_DelegateRelOpToQDX(c.a, c.b, nullptr, &answer, c.predicate), 0);
    EXPECT_EQ(answer, c.answer);
  }
}

TEST(QDXWrapRelation, PairExportAndImport) {
  ComPtr<IGeometry> a = NewPoly({Square(0, 0, 10)}), b = NewPoly({Square(100, 100, 1)});
  _HxShapeRecord* ra = nullptr;
  _HxShapeRecord* rb = nullptr;
  ASSERT_EQ(KOVA::g_ExportOBToQDX(a.Get(), b.Get(), 124, nullptr, &ra, &rb), HX_SHAPE_OK);
  // One grid over both envelopes.
  _HxCoordRefRecord* ga = nullptr;
  _HxCoordRefRecord* gb = nullptr;
  HxCoordRefCreate(&ga);
  HxCoordRefCreate(&gb);
  HxShapeGetCoordRef(ra, ga);
  HxShapeGetCoordRef(rb, gb);
  // The squares lie apart, at 0 to 10 and 100 to 101, so grids fitted to each one separately would
  // differ.
  EXPECT_NE(HxCoordRefIsEqual(ga, gb), 0);
  // The test created these two and HxShapeGetCoordRef filled them in; they are freed apart from
  // the records.
  HxCoordRefFree(ga);
  HxCoordRefFree(gb);
  // b's record read back into a: a takes b's figure.
  EXPECT_EQ(KOVA::g_ExportQDXToOB(rb, a.Get()), HX_SHAPE_OK);
  WKSEnvelope box{};
  ComPtr<IGeometry3> g3;
  ASSERT_TRUE(SUCCEEDED(g3.QueryFrom(a.Get())));
  g3->QueryWKSEnvelope(&box);
  EXPECT_DOUBLE_EQ(box.XMin, 100);
  EXPECT_DOUBLE_EQ(box.YMax, 101);
  HxShapeFree(ra);
  HxShapeFree(rb);
  // Refusals hand out nothing.
  ra = rb = reinterpret_cast<_HxShapeRecord*>(&ra);
  EXPECT_EQ(KOVA::g_ExportOBToQDX(a.Get(), nullptr, 124, nullptr, &ra, &rb), HX_SHAPE_E_NULL);
  EXPECT_EQ(ra, nullptr);
  EXPECT_EQ(rb, nullptr);
  // The first export's flags are refused here, and no record is left for the caller to free,
  // unlike in the form that takes a single geometry.
  EXPECT_NE(KOVA::g_ExportOBToQDX(a.Get(), b.Get(), 0x10000, nullptr, &ra, &rb), HX_SHAPE_OK);
  EXPECT_EQ(ra, nullptr);
  EXPECT_EQ(rb, nullptr);
}

}  // namespace
}  // namespace vxtest::core
