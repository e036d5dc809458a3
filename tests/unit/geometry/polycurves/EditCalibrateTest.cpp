// M sequences on a one-part edit polyline built directly: two vertices with their wanted Ms
// spread by distance or by the old Ms, extrapolated before and after; Ms from the end nearer an
// origin; the argument checks, and measures of nothing refused before any M is written.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EditMFixture.h"
#include "geometry/core/Point.h"
#include "vexa/results.h"

using KOVA::ComPtr;

using vxtest::polycurves::HeldM;
using vxtest::polycurves::PartSpec;

namespace {

// Unit spacing makes a vertex's index equal its distance from the start, so the expected Ms in the
// tables below can be worked out from the indexes.
const std::vector<WKSPoint> kFourUnits = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};

// In the distance rows every old M is 100, a value no spread there yields, so a 100 in the result
// marks a vertex that was left alone. The rows given from vertex 3 to vertex 1 expect the same Ms
// as those from 1 to 3: the order of the two addresses must not matter as long as each M stays
// with its vertex.
TEST(EditCalibrateSequence, UpdatesBetweenTwoVertices) {
  struct Case {
    const char* name;
    bool byDistance;
    std::vector<double> ms;
    LONG fromPoint, toPoint;
    double fromM, toM;
    // A bit mask: 1 writes the vertices between the two, 2 those before, 4 those after. A set bit
    // also writes the given vertex that bounds its stretch, so 2 sets vertex 1 to 10 and leaves
    // vertex 3 at 100, while 1 writes both.
    LONG how;
    std::vector<double> expected;
  };
  // By distance, 10 at vertex 1 and 30 at vertex 3 give 10 per unit, hence 0 at vertex 0 and 40 at
  // vertex 4. The slope needs both Ms even when one is not written, as in the row with 4. By the
  // old Ms, 0 to 4 is mapped onto 0 to 8, a factor of 2: old 1 and 3 become 2 and 6, and the last
  // vertex's 6 becomes 12 when extrapolated.
  const std::vector<Case> cases = {
      {"interpolate", true, {100, 100, 100, 100, 100}, 1, 3, 10, 30, 1, {100, 10, 20, 30, 100}},
      {"and extrapolate both ways", true, {100, 100, 100, 100, 100}, 1, 3, 10, 30, 7, {0, 10, 20, 30, 40}},
      {"from above", true, {100, 100, 100, 100, 100}, 3, 1, 30, 10, 1, {100, 10, 20, 30, 100}},
      {"from above, extrapolated", true, {100, 100, 100, 100, 100}, 3, 1, 30, 10, 7, {0, 10, 20, 30, 40}},
      {"only before", true, {100, 100, 100, 100, 100}, 1, 3, 10, 30, 2, {0, 10, 100, 100, 100}},
      {"only after", true, {100, 100, 100, 100, 100}, 1, 3, 10, 30, 4, {100, 100, 100, 30, 40}},
      {"nothing asked", true, {100, 100, 100, 100, 100}, 1, 3, 10, 30, 0, {100, 100, 100, 100, 100}},
      {"by the old Ms", false, {0, 1, 3, 4, 6}, 0, 3, 0, 8, 1, {0, 2, 6, 8, 6}},
      {"by the old Ms, extrapolated", false, {0, 1, 3, 4, 6}, 0, 3, 0, 8, 5, {0, 2, 6, 8, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Calibration writes in place, so each case gets a fresh polyline.
    HeldM poly({{kFourUnits, c.ms}});
    HRESULT hr = c.byDistance
                     ? poly->UpdateMsByDistance(0, c.fromPoint, 0, c.toPoint, c.fromM, c.toM, c.how, VARIANT_FALSE)
                     : poly->UpdateMsByMs(0, c.fromPoint, 0, c.toPoint, c.fromM, c.toM, c.how);
    ASSERT_EQ(hr, S_OK);
    std::vector<double> got = poly->Ms(0);
    // A size mismatch has to stop the test here, because the loop indexes both vectors by the same
    // i.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-12) << i;
  }
}

// The calls ask for all three stretches with Ms 1 to 9, so a write made before the refusal would
// show in the comparison afterwards.
TEST(EditCalibrateSequence, RefusesBadArgumentsWithoutWriting) {
  struct Case {
    const char* name;
    bool byDistance;
    std::vector<double> ms;
    LONG fromPart, fromPoint, toPart, toPoint;
    HRESULT expected;
  };
  const std::vector<double> level = {5, 5, 5, 5, 5};
  // Vertex 4 exists but is refused as a from vertex with E_INVALIDARG, whereas vertex 2 given
  // twice passes the address checks and fails as VX_E_BAD_VALUE for want of a length. Level old Ms
  // fail the same way, their span being 5 - 5 = 0; old Ms that are all NaN have a code of their
  // own.
  const std::vector<Case> cases = {
      {"from part past the end", true, level, 1, 0, 0, 2, E_INVALIDARG},
      {"negative to part", true, level, 0, 0, -1, 2, E_INVALIDARG},
      {"to vertex past the end", true, level, 0, 1, 0, 5, E_INVALIDARG},
      {"negative vertex", true, level, 0, -1, 0, 2, E_INVALIDARG},
      {"from vertex at the end", true, level, 0, 4, 0, 4, E_INVALIDARG},
      {"one vertex twice", true, level, 0, 2, 0, 2, VX_E_BAD_VALUE},
      {"level old Ms", false, level, 0, 0, 0, 3, VX_E_BAD_VALUE},
      {"no old Ms", false, {NAN, NAN, NAN, NAN, NAN}, 0, 0, 0, 3, VX_E_M_RANGE_EMPTY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldM poly({{kFourUnits, c.ms}});
    std::vector<double> before = poly->Ms(0);
    HRESULT hr = c.byDistance
                     ? poly->UpdateMsByDistance(c.fromPart, c.fromPoint, c.toPart, c.toPoint, 1, 9, 7, VARIANT_FALSE)
                     : poly->UpdateMsByMs(c.fromPart, c.fromPoint, c.toPart, c.toPoint, 1, 9, 7);
    EXPECT_EQ(hr, c.expected);
    std::vector<double> after = poly->Ms(0);
    ASSERT_EQ(after.size(), before.size());
    // NaN compares unequal to itself, so an M that was empty before and after needs the second
    // test.
    for (size_t i = 0; i < after.size(); ++i)
      EXPECT_TRUE(after[i] == before[i] || (std::isnan(after[i]) && std::isnan(before[i]))) << i;
  }
}

// Several parts go to the segment graph, which this layer reaches only through the library's
// class table: without it the call fails and no M is touched.
TEST(EditCalibrateSequence, SeveralPartsLeaveTheMsAloneWithoutTheSegmentGraph) {
  HeldM poly({{{{0, 0}, {1, 0}}, {0, 1}}, {{{2, 0}, {3, 0}}, {2, 3}}});
  // Just the failure is checked, not a particular code.
  EXPECT_TRUE(FAILED(poly->UpdateMsByDistance(0, 0, 1, 1, 0, 10, 1, VARIANT_FALSE)));
  EXPECT_TRUE(FAILED(poly->UpdateMsByMs(0, 0, 1, 1, 0, 10, 1)));
  ComPtr<IPoint> origin;
  origin.Attach(static_cast<IPoint*>(new KOVA::Point(0, 0, nullptr)));
  EXPECT_TRUE(FAILED(poly->SetMsAsDistance2(origin.Get(), 1, 0, VARIANT_FALSE)));
  EXPECT_TRUE(FAILED(poly->UpdateAllMsByMs(origin.Get(), 1, 0, VARIANT_FALSE)));
  // Exact comparison is right here, since untouched Ms have been through no arithmetic.
  EXPECT_EQ(poly->Ms(0), (std::vector<double>{0, 1}));
  EXPECT_EQ(poly->Ms(1), (std::vector<double>{2, 3}));
}

// The nearer end of the line gets the offset as its M, and the others get offset + scale *
// distance from that end, or scale * old M in place of distance.
TEST(EditCalibrateOrigin, MsGrowFromTheNearerEnd) {
  struct Case {
    const char* name;
    bool byDistance;
    std::vector<double> ms;
    WKSPoint origin;
    double scale, offset;
    std::vector<double> expected;
  };
  const std::vector<WKSPoint> line = {{0, 0}, {4, 0}, {10, 0}};
  // From (5, 3) both ends are equally far, and the tie goes to the last vertex, giving 10, 6, 0.
  // With scale 2 and offset 5 the distances 0, 4 and 10 become 5, 13 and 25. The old Ms 0, 1 and 3
  // with scale 2 and offset 1 become 1, 3 and 7.
  const std::vector<Case> cases = {
      {"origin past the end", true, {0, 0, 0}, {11, 0}, 1, 0, {10, 6, 0}},
      {"equally far: from the end", true, {0, 0, 0}, {5, 3}, 1, 0, {10, 6, 0}},
      {"scaled from the start", true, {0, 0, 0}, {-1, 0}, 2, 5, {5, 13, 25}},
      {"by the old Ms", false, {0, 1, 3}, {0, 0}, 2, 1, {1, 3, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldM poly({{line, c.ms}});
    ComPtr<IPoint> origin;
    origin.Attach(static_cast<IPoint*>(new KOVA::Point(c.origin.X, c.origin.Y, nullptr)));
    HRESULT hr = c.byDistance ? poly->SetMsAsDistance2(origin.Get(), c.scale, c.offset, VARIANT_FALSE)
                              : poly->UpdateAllMsByMs(origin.Get(), c.scale, c.offset, VARIANT_FALSE);
    ASSERT_EQ(hr, S_OK);
    std::vector<double> got = poly->Ms(0);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-12) << i;
  }
  // The missing origin is tried while the polyline is still M aware, so E_POINTER cannot be
  // mistaken for the awareness refusal tested next.
  HeldM poly({{line, {0, 0, 0}}});
  EXPECT_EQ(poly->SetMsAsDistance2(nullptr, 1, 0, VARIANT_FALSE), E_POINTER);
  // Awareness is cleared directly in the field, and the next call passes a valid origin, which
  // leaves awareness as the reason to refuse.
  poly->m_awareness = 0;
  ComPtr<IPoint> origin;
  origin.Attach(static_cast<IPoint*>(new KOVA::Point(0, 0, nullptr)));
  EXPECT_EQ(poly->UpdateAllMsByMs(origin.Get(), 1, 0, VARIANT_FALSE), VX_E_NOT_M_AWARE);
}

}  // namespace

namespace {

using vxtest::polycurves::SplitSpec;

// Calibration spreads Ms between the split records; the fixture's split answers records of
// vertices the polyline already has, so what is judged here is the M assignment.
TEST(EditCalibratePoints, SpreadsMsBetweenTheRecords) {
  struct Case {
    const char* name;
    bool byDistance, ignoreGaps;
    std::vector<PartSpec> parts;
    // In these rows a record reads as wanted M, part, vertex, distance along the parts without
    // gaps, and old M. The last vertex of the second part is thus at 2 + 5 = 7, although the gap
    // of 3 puts it at 10.
    std::vector<SplitSpec> records;
    LONG how;
    std::vector<std::vector<double>> expected;
  };
  const std::vector<WKSPoint> line = {{0, 0}, {2, 0}, {8, 0}, {10, 0}};
  // Along the line, 100 at distance 2 and 400 at 8 give 50 per unit, so the ends become 0 and 500;
  // records in reverse order give the same. By the old Ms, 30 over 3 gives 10 per old unit. A
  // counted gap makes the second part start at distance 5 and M 50; an ignored one makes it start
  // at distance 2, with the 20 that ended the first part.
  const std::vector<Case> cases = {
      {"along, both ways", true, false, {{line, {9, 9, 9, 9}}}, {{100, 0, 1, 2, 9}, {400, 0, 2, 8, 9}}, 7,
       {{0, 100, 400, 500}}},
      {"against the curve", true, false, {{line, {9, 9, 9, 9}}}, {{400, 0, 2, 8, 9}, {100, 0, 1, 2, 9}}, 7,
       {{0, 100, 400, 500}}},
      {"between only", true, false, {{line, {9, 9, 9, 9}}}, {{100, 0, 1, 2, 9}, {400, 0, 2, 8, 9}}, 1,
       {{9, 100, 400, 9}}},
      {"by the old Ms", false, true, {{line, {0, 1, 3, 4}}}, {{10, 0, 0, 0, 0}, {40, 0, 2, 8, 3}}, 5,
       {{10, 20, 40, 50}}},
      {"a gap counts", true, false, {{{{0, 0}, {2, 0}}, {0, 0}}, {{{5, 0}, {10, 0}}, {0, 0}}},
       {{0, 0, 0, 0, 0}, {100, 1, 1, 7, 0}}, 1, {{0, 20}, {50, 100}}},
      {"a gap ignored", true, true, {{{{0, 0}, {2, 0}}, {0, 0}}, {{{5, 0}, {10, 0}}, {0, 0}}},
       {{0, 0, 0, 0, 0}, {70, 1, 1, 7, 0}}, 1, {{0, 20}, {20, 70}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldM poly(c.parts);
    // The records must be in place before the call, which asks the fixture's split for them.
    poly->splitRecords = c.records;
    ComPtr<IEnumVertex> points;
    ComPtr<IPointCollection> source;
    // Part 0's own vertices serve as the points even in the two-part rows, because the scripted
    // records decide where the Ms go.
    source.QueryFrom(poly->Part(0));
    ASSERT_EQ(source->get_EnumVertices(points.Address()), S_OK);
    ComPtr<IEnumSplitPoint> handedOut;
    // CalibrateByMs takes no gap argument, so ignoreGaps has no effect in the row by the old Ms.
    HRESULT hr = c.byDistance ? poly->CalibrateByDistance(points.Get(), c.how, c.ignoreGaps ? VARIANT_TRUE : VARIANT_FALSE,
                                                          1, handedOut.Address())
                              : poly->CalibrateByMs(points.Get(), c.how, 1, handedOut.Address());
    ASSERT_EQ(hr, S_OK);
    EXPECT_TRUE(handedOut);
    for (size_t p = 0; p < c.expected.size(); ++p) {
      std::vector<double> got = poly->Ms(static_cast<LONG>(p));
      ASSERT_EQ(got.size(), c.expected[p].size());
      for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[p][i], 1e-12) << p << " " << i;
    }
  }
}

// Both records lie at distance 2 but want 100 and 400, a rise of 300 over no length, so there is
// no slope to spread. The call must fail before it writes an M or hands out an enumerator.
TEST(EditCalibratePoints, RecordsWithoutASeparationChangeNothing) {
  HeldM poly({{{{0, 0}, {2, 0}, {8, 0}, {10, 0}}, {9, 9, 9, 9}}});
  poly->splitRecords = {{100, 0, 1, 2, 9}, {400, 0, 1, 2, 9}};
  ComPtr<IPointCollection> source;
  source.QueryFrom(poly->Part(0));
  ComPtr<IEnumVertex> points;
  ASSERT_EQ(source->get_EnumVertices(points.Address()), S_OK);
  ComPtr<IEnumSplitPoint> handedOut;
  EXPECT_EQ(poly->CalibrateByDistance(points.Get(), 7, VARIANT_FALSE, 1, handedOut.Address()), VX_E_BAD_VALUE);
  EXPECT_FALSE(handedOut);
  EXPECT_EQ(poly->Ms(0), (std::vector<double>{9, 9, 9, 9}));
  EXPECT_EQ(poly->CalibrateByDistance(nullptr, 7, VARIANT_FALSE, 1, handedOut.Address()), E_POINTER);
}

}  // namespace
