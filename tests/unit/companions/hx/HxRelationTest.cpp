// Relation strings of the shape library: every valid pattern of a generated table matches the
// pair's matrix exactly as GEOS's pattern match does, the RELATE form and its transposed order
// among them; malformed and oversized texts are refused without a code; containment is GEOS's.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "hx/hx.h"
#include "support/GeosBuild.h"
#include "support/PolyShapeBytes.h"

namespace vxtest::hx {
namespace {

struct RecordDeleter {
  void operator()(_HxShapeRecord* r) const { HxShapeFree(r); }
};
using Record = std::unique_ptr<_HxShapeRecord, RecordDeleter>;
struct CodeDeleter {
  void operator()(_HxRelationCode* c) const { HxCodeFree(c); }
};
using Code = std::unique_ptr<_HxRelationCode, CodeDeleter>;

// A record of one polyline or polygon part (a polygon's ring clockwise).
Record Shape(const std::vector<double>& xy, bool polygon) {
  // Type 5 is a polygon and 3 a polyline; the single part starts at point 0.
  vxtest::Form f;
  f.type = polygon ? 5 : 3;
  f.parts = {0};
  f.xy = xy;
  const std::vector<unsigned char> bytes = vxtest::Build(f);
  _HxCoordRefRecord* grid = nullptr;
  EXPECT_EQ(HxCoordRefCreate(&grid), HX_OK);
  // Coordinates used in these tests must stay within -100 to 100 on both axes.
  EXPECT_EQ(HxCoordRefSetXYByEnvelope(grid, -100, -100, 100, 100), HX_OK);
  _HxShapeRecord* r = nullptr;
  EXPECT_EQ(HxShapeCreate(grid, &r), HX_SHAPE_OK);
  // The caller's grid handle goes before the coordinates are read, so the import also relies on
  // the record working without it.
  HxCoordRefFree(grid);
  EXPECT_EQ(HxShapeFromBinary(bytes.data(), static_cast<int32_t>(bytes.size()), nullptr, r), HX_SHAPE_OK);
  return Record(r);
}

// count spaces, then a pattern.
std::string Padded(size_t count) {
  std::vector<char> text(count, ' ');
  for (char c : std::string_view("T********")) text.push_back(c);
  return std::string(text.begin(), text.end());
}

// On failure the holder comes back empty and the test goes on, so a caller must check it before
// relying on the code.
Code Compile(const std::string& text) {
  _HxRelationCode* c = nullptr;
  EXPECT_EQ(HxCompareCompile(text.c_str(), &c), HX_SHAPE_OK) << text;
  return Code(c);
}

// Patterns: each position alone, then a seeded table of mixed ones.
std::vector<std::string> Patterns() {
  const char alphabet[] = "TF*012";
  std::vector<std::string> out;
  // Gives 9 x 6 = 54 patterns, each with one position set and the rest left open: i = 4 and k = 0
  // make "****T****".
  for (int i = 0; i < 9; ++i)
    for (int k = 0; k < 6; ++k) {
      std::string p(9, '*');
      p[static_cast<size_t>(i)] = alphabet[k];
      out.push_back(p);
    }
  // The fixed seed keeps the table the same from run to run with a given standard library, so a
  // failing pattern can be found again.
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> pick(0, 5);
  for (int n = 0; n < 3000; ++n) {
    std::string p(9, '*');
    // The range 0 to 5 covers the six letters and leaves out the array's terminating null.
    for (char& c : p) c = alphabet[pick(random)];
    out.push_back(p);
  }
  return out;
}

// GEOS is the reference only for the pattern match: the matrices come from the library under test,
// and both matchers read the same one.
TEST(HxRelation, PatternsMatchAsGeosMatchesThem) {
  vxtest::Context h;
  // Rings are closed, with the first point repeated last, and run clockwise.
  const std::vector<double> square = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
  struct Pair {
    const char* name;
    Record a, b;
  };
  std::vector<Pair> pairs;
  pairs.push_back({"polygons overlapping", Shape(square, true), Shape({5, 5, 5, 15, 15, 15, 15, 5, 5, 5}, true)});
  pairs.push_back({"a line crossing a polygon", Shape({-5, 5, 15, 5}, false), Shape(square, true)});
  pairs.push_back({"a line within a polygon", Shape({2, 2, 8, 8}, false), Shape(square, true)});
  pairs.push_back({"lines touching", Shape({0, 0, 5, 5}, false), Shape({5, 5, 10, 0}, false)});
  pairs.push_back({"polygons apart", Shape(square, true), Shape({20, 0, 20, 5, 25, 5, 25, 0, 20, 0}, true)});
  const std::vector<std::string> patterns = Patterns();
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.name);
    HxRelationRecord relation{};
    // Starts at -1 so that a call that leaves it untouched fails the check for 0 below.
    int32_t flags = -1;
    ASSERT_EQ(HxShapeFindRelation(p.a.get(), p.b.get(), &relation, &flags), HX_SHAPE_OK);
    EXPECT_EQ(flags, 0);
    // The transposed matrix is the pair's other way round.
    HxRelationRecord reverse{};
    ASSERT_EQ(HxShapeFindRelation(p.b.get(), p.a.get(), &reverse, nullptr), HX_SHAPE_OK);
    for (const std::string& pattern : patterns) {
      // GEOS answers 1 for a match, 0 for none and 2 for an error, so an error counts as no match
      // here.
      const bool geos = GEOSRelatePatternMatch_r(h, relation.matrix, pattern.c_str()) == 1;
      const bool geosReverse = GEOSRelatePatternMatch_r(h, reverse.matrix, pattern.c_str()) == 1;
      Code bare = Compile(pattern);
      Code forward = Compile("RELATE(G1, G2, \"" + pattern + "\")");
      // Naming G2 first asks about the pair the other way round, yet the code is evaluated against
      // the forward matrix below. A pattern "**F******" must therefore test entry 6 of that
      // matrix, the transpose of entry 2. The lower case and uneven spaces check that neither
      // matters.
      Code swapped = Compile(" relate ( g2 ,g1, \"" + pattern + "\" ) ");
      std::string small = pattern;
      // Only T and F have a lower case; the digits and the star stay as they are.
      for (char& ch : small) ch = ch == 'T' ? 't' : ch == 'F' ? 'f' : ch;
      Code lower = Compile(small);
      // Compile reports a failure but does not stop the test, so this does, before an empty code
      // reaches the evaluation.
      ASSERT_TRUE(bare && forward && swapped && lower);
      EXPECT_EQ(HxEvaluateRelation(0, 0, flags, &relation, lower.get()), geos ? 1 : 0) << small;
      EXPECT_EQ(HxEvaluateRelation(0, 0, flags, &relation, bare.get()), geos ? 1 : 0) << pattern;
      EXPECT_EQ(HxEvaluateRelation(0, 0, flags, &relation, forward.get()), geos ? 1 : 0) << pattern;
      EXPECT_EQ(HxEvaluateRelation(0, 0, flags, &relation, swapped.get()), geosReverse ? 1 : 0) << pattern;
    }
  }
}

// A refusal has to give the right status and also leave no code behind. Bad syntax, excess length
// and null arguments have separate statuses.
TEST(HxRelation, MalformedTextsAreRefused) {
  struct Case {
    const char* name;
    std::string text;
    int status;
  };
  const std::vector<Case> cases = {
      {"empty", "", HX_SHAPE_E_RELATION_SYNTAX},
      {"eight characters", "T*******", HX_SHAPE_E_RELATION_SYNTAX},
      {"ten characters", "T*********", HX_SHAPE_E_RELATION_SYNTAX},
      {"a letter outside the alphabet", "T*X******", HX_SHAPE_E_RELATION_SYNTAX},
      {"a dimension the matrix has not", "3********", HX_SHAPE_E_RELATION_SYNTAX},
      {"one geometry twice", "RELATE(G1, G1, \"T********\")", HX_SHAPE_E_RELATION_SYNTAX},
      {"a third geometry", "RELATE(G1, G3, \"T********\")", HX_SHAPE_E_RELATION_SYNTAX},
      {"a missing comma", "RELATE(G1 G2, \"T********\")", HX_SHAPE_E_RELATION_SYNTAX},
      {"an unquoted pattern", "RELATE(G1, G2, T********)", HX_SHAPE_E_RELATION_SYNTAX},
      {"an open parenthesis", "RELATE(G1, G2, \"T********\"", HX_SHAPE_E_RELATION_SYNTAX},
      {"text after the end", "RELATE(G1, G2, \"T********\") OR", HX_SHAPE_E_RELATION_SYNTAX},
      {"another keyword", "RELATES(G1, G2, \"T********\")", HX_SHAPE_E_RELATION_SYNTAX},
      {"a control character", "T***\x01****", HX_SHAPE_E_RELATION_SYNTAX},
      {"a byte beyond ASCII", "T********\xC3\xA9", HX_SHAPE_E_RELATION_SYNTAX},
      {"a line break", "T********\n", HX_SHAPE_E_RELATION_SYNTAX},
      {"over the cap", Padded(HX_RELATION_TEXT_CAP), HX_SHAPE_E_RELATION_LENGTH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as a non-null value, its own address, so that the null check proves the refusal
    // cleared it. The value is never dereferenced.
    _HxRelationCode* code = reinterpret_cast<_HxRelationCode*>(&code);
    EXPECT_EQ(HxCompareCompile(c.text.c_str(), &code), c.status);
    EXPECT_EQ(code, nullptr);
  }
  // Exactly at the cap is taken.
  const std::string atCap = Padded(HX_RELATION_TEXT_CAP - 9);
  // Padded adds nine pattern characters to the spaces, so cap - 9 spaces make a text of exactly
  // the cap, while the refused case above is nine over it. Leading spaces count towards the length
  // but not towards the pattern.
  EXPECT_TRUE(Compile(atCap));
  _HxRelationCode* code = nullptr;
  EXPECT_EQ(HxCompareCompile(nullptr, &code), HX_SHAPE_E_NULL);
  EXPECT_EQ(HxCompareCompile("T********", nullptr), HX_SHAPE_E_NULL);
}

// The evaluation has three kinds of answer: 1 when the relation holds, 0 when it does not, and a
// negative value when an argument is unusable. A plain truth test would take the last for a match.
TEST(HxRelation, EvaluationRefusesWhatItCannotRead) {
  Code code = Compile("T********");
  HxRelationRecord bad{};
  // Ten bytes are the nine entries and the terminating null.
  std::memcpy(bad.matrix, "T1F0F1FF2", 10);  // 'T' is no matrix entry
  EXPECT_LT(HxEvaluateRelation(0, 0, 0, &bad, code.get()), 0);
  EXPECT_LT(HxEvaluateRelation(0, 0, 0, nullptr, code.get()), 0);
  HxRelationRecord good{};
  std::memcpy(good.matrix, "212101212", 10);
  EXPECT_LT(HxEvaluateRelation(0, 0, 0, &good, nullptr), 0);
  // The pattern asks only that the first entry be 0, 1 or 2; here it is 2, so the relation holds.
  EXPECT_EQ(HxEvaluateRelation(0, 0, 0, &good, code.get()), 1);
  // A pair with an empty shape holds no relation.
  EXPECT_EQ(HxEvaluateRelation(0, 0, 1, &good, code.get()), 0);
}

TEST(HxRelation, ContainmentIsGeosContains) {
  vxtest::Context h;
  const std::vector<double> square = {0, 0, 0, 10, 10, 10, 10, 0, 0, 0};
  // Each case states one geometry twice, as coordinates for the library and as WKT for GEOS;
  // change both together.
  struct Case {
    const char* name;
    std::vector<double> inner;
    bool polygon;
    const char* wkt;
  };
  // The boundary line separates containment from mere covering: it lies wholly in the closed
  // square but never meets its interior, so GEOS answers that it is not contained.
  const std::vector<Case> cases = {
      {"a line inside", {2, 2, 8, 8}, false, "LINESTRING(2 2,8 8)"},
      {"a line along the boundary", {0, 2, 0, 8}, false, "LINESTRING(0 2,0 8)"},
      {"a line leaving", {5, 5, 15, 5}, false, "LINESTRING(5 5,15 5)"},
      {"a polygon inside", {2, 2, 2, 4, 4, 4, 4, 2, 2, 2}, true, "POLYGON((2 2,2 4,4 4,4 2,2 2))"},
  };
  Record outer = Shape(square, true);
  vxtest::Geom geosOuter(h, GEOSGeomFromWKT_r(h, "POLYGON((0 0,0 10,10 10,10 0,0 0))"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record inner = Shape(c.inner, c.polygon);
    vxtest::Geom g(h, GEOSGeomFromWKT_r(h, c.wkt));
    // Both sides are reduced to true or false first, since GEOS may also answer 2 for an error,
    // which counts here as not contained.
    EXPECT_EQ(HxShapeIsContaining(outer.get(), inner.get()) != 0, GEOSContains_r(h, geosOuter, g) == 1);
  }
  // A null shape gives 0, the same answer as a shape that is not contained, not a separate error.
  EXPECT_EQ(HxShapeIsContaining(outer.get(), nullptr), 0);
}

}  // namespace
}  // namespace vxtest::hx
