// Splitting the edit representation: at distances and at points, with and without new parts,
// the ends within the tolerance, the refusals, and the Z, M and ID each new vertex takes from
// the segment it splits.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "EditSplitFixture.h"
#include "geometry/polycurves/Path.h"
#include "support/ErrorRecord.h"

using KOVA::ComPtr;

namespace {

using namespace vxtest::polycurves;

// Expected whenever a distance lies outside the curve or is no number. On the 30 long test line
// that covers -1, 31, the ratio 1.5 and NaN, and a list of distances is refused whole when one of
// them is off the curve.
constexpr HRESULT c_hrOffCurve = VX_E_DISTANCE_OFF_CURVE;
// Only the request for a new part brings this refusal: the same polygon and distance are accepted
// once createPart is false.
constexpr HRESULT c_hrPartsOnlyInPolylines = VX_E_NOT_A_POLYLINE;

// Three segments of length 10 along the x axis.
const std::vector<std::vector<double>> kStraight = {{0, 0, 10, 0, 20, 0, 30, 0}};

// Each row runs on a fresh line with vertices at x 0, 10, 20 and 30. Distance 15 falls inside
// segment 1, so a vertex goes in at index 2 and the part grows from 4 to 5 points. With createPart
// the same place becomes the end of part 0 and vertex 0 of part 1, counted in both, hence 3 and 3.
TEST(EditSplit, SplitAtDistanceNamesTheSplitVertexAndCutsOnlyWhereAsked) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double distance;
    bool asRatio, createPart;
    HRESULT hr;
    bool split;
    LONG part, vertex;
    // Points per part after the call. A cut adds one point more than the split alone, because both
    // parts hold the vertex where they meet.
    std::vector<size_t> counts;
  } cases[] = {
      {0, false, false, S_OK, false, 0, 0, {4}},
      {1e-12, false, true, S_OK, false, 0, 0, {4}},       // within the tolerance of the start
      {30, false, true, S_OK, false, 0, 3, {4}},          // the end: never a new part
      {30 - 1e-12, false, false, S_OK, false, 0, 3, {4}},
      {15, false, false, S_OK, true, 0, 2, {5}},
      {0.5, true, false, S_OK, true, 0, 2, {5}},
      {10, false, false, S_OK, false, 0, 1, {4}},         // an interior vertex: nothing to insert
      {10, false, true, S_OK, true, 1, 0, {2, 3}},        // ... but a place to cut
      {15, false, true, S_OK, true, 1, 0, {3, 3}},
      {-1, false, false, c_hrOffCurve, false, -7, -7, {4}},
      {31, false, false, c_hrOffCurve, false, -7, -7, {4}},
      {1.5, true, false, c_hrOffCurve, false, -7, -7, {4}},
      {nan, false, false, c_hrOffCurve, false, -7, -7, {4}},
  };
  // The ratio is taken of the whole length: 0.5 of 30 is 15, so that row expects the same as
  // distance 15.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "distance " << c.distance << " ratio " << c.asRatio << " part " << c.createPart);
    Poly line(false);
    Fill(line, kStraight, true);
    // The outputs start with values that no accepted row expects together, so a call that succeeds
    // without splitting must still write VARIANT_FALSE and the index of the vertex it found.
    VARIANT_BOOL split = VARIANT_TRUE;
    LONG part = -7, vertex = -7;
    HRESULT hr = line->SplitAtDistance(c.distance, c.asRatio ? VARIANT_TRUE : VARIANT_FALSE,
                                       c.createPart ? VARIANT_TRUE : VARIANT_FALSE, &split, &part, &vertex);
    EXPECT_EQ(hr, c.hr);
    // Outputs are compared for accepted distances only; a refusal has to leave an error
    // description instead.
    if (SUCCEEDED(c.hr)) {
      EXPECT_EQ(split != VARIANT_FALSE, c.split);
      EXPECT_EQ(part, c.part);
      EXPECT_EQ(vertex, c.vertex);
    } else {
      EXPECT_FALSE(vxtest::ErrorDescription().empty());
    }
    EXPECT_EQ(PointCounts((line)), c.counts);
    // Holds for every row, refused ones included: a vertex put on a straight segment, or a cut
    // there, adds no length.
    EXPECT_DOUBLE_EQ(Length(line), 30);
  }
}

TEST(EditSplit, TheNewVertexTakesTheSplitSegmentsAttributes) {
  // Segment 0 joins IDs 1 and 1, segment 1 IDs 1 and 2: an ID survives only where both ends agree.
  struct Case {
    double distance;
    bool createPart;
    double x, z, m;
    LONG id;
  } cases[] = {
      {2.5, false, 2.5, 2.5, 0.25, 1},
      {12.5, false, 12.5, 12.5, 1.25, 0},
      {12.5, true, 12.5, 12.5, 1.25, 0},
      {27.5, false, 27.5, 27.5, 2.75, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    Poly line(false);
    Fill(line, kStraight, true);
    VARIANT_BOOL split = VARIANT_FALSE;
    LONG part = -1, vertex = -1;
    ASSERT_EQ(line->SplitAtDistance(c.distance, VARIANT_FALSE, c.createPart ? VARIANT_TRUE : VARIANT_FALSE, &split,
                                    &part, &vertex),
              S_OK);
    ASSERT_TRUE(split);
    auto parts = Vertices(line);
    // The casts also catch the starting value -1, which becomes a huge size_t and stops the test
    // before the vectors are indexed.
    ASSERT_LT(static_cast<size_t>(part), parts.size());
    ASSERT_LT(static_cast<size_t>(vertex), parts[part].size());
    const Vertex& v = parts[part][vertex];
    EXPECT_DOUBLE_EQ(v.x, c.x);
    EXPECT_DOUBLE_EQ(v.y, 0);
    EXPECT_NEAR(v.z, c.z, 1e-9);
    EXPECT_NEAR(v.m, c.m, 1e-9);
    EXPECT_EQ(v.id, c.id);
    if (c.createPart) {
      // The part before ends where the new one begins, with the same values.
      const Vertex& end = parts[part - 1].back();
      EXPECT_DOUBLE_EQ(end.x, c.x);
      EXPECT_NEAR(end.z, c.z, 1e-9);
      EXPECT_NEAR(end.m, c.m, 1e-9);
    }
  }
}

// After each group of refusals the point counts must be the ones from before, so arguments have to
// be checked before any vertex is inserted.
TEST(EditSplit, SplitRefusalsLeaveTheGeometryAlone) {
  VARIANT_BOOL split = VARIANT_FALSE;
  LONG part = 0, vertex = 0;
  Poly polygon(true);
    // Five points, the last repeating the first, since the ring is closed; the accepted split
    // below makes them six.
    Fill(polygon, {{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}}, false);
  EXPECT_EQ(polygon->SplitAtDistance(5, VARIANT_FALSE, VARIANT_TRUE, &split, &part, &vertex), c_hrPartsOnlyInPolylines);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(PointCounts((polygon)), std::vector<size_t>{5});
  // Without new parts a polygon takes vertices like a polyline.
  EXPECT_EQ(polygon->SplitAtDistance(5, VARIANT_FALSE, VARIANT_FALSE, &split, &part, &vertex), S_OK);
  EXPECT_TRUE(split);
  EXPECT_EQ(PointCounts((polygon)), std::vector<size_t>{6});

  Poly line(false);
    Fill(line, kStraight, false);
  // The line, distance and flags are all valid here, so the missing output pointer alone causes
  // the refusal. Distance 5 would otherwise insert a vertex and show up in the count below.
  EXPECT_EQ(line->SplitAtDistance(5, VARIANT_FALSE, VARIANT_FALSE, nullptr, &part, &vertex), E_POINTER);
  EXPECT_EQ(line->SplitAtPoint(nullptr, VARIANT_TRUE, VARIANT_FALSE, &split, &part, &vertex), E_POINTER);
  double distances[] = {5};
  EXPECT_EQ(line->SplitAtDistances(1, distances, VARIANT_FALSE, VARIANT_FALSE, nullptr), E_POINTER);
  EXPECT_EQ(line->SplitAtPoints(nullptr, VARIANT_FALSE, VARIANT_FALSE, -1, nullptr), E_POINTER);
  EXPECT_EQ(PointCounts((line)), std::vector<size_t>{4});

  Poly empty(false);
  // Distance 0 is accepted on a line that has segments, but an empty geometry has no start to
  // name, so it gets its own error code.
  EXPECT_EQ(empty->SplitAtDistance(0, VARIANT_FALSE, VARIANT_FALSE, &split, &part, &vertex), VX_E_EMPTY);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
}

// The point (15, 2) is nearest the curve at (15, 0). With projectOnto the new vertex stays there;
// without it the vertex goes to (15, 2) itself and bends the line. Points nearest an end of the
// line neither split nor move anything, even when a part is asked for, as with (-5, -5).
TEST(EditSplit, SplitAtPointProjectsOntoTheCurveOrMovesTheVertexToThePoint) {
  struct Case {
    double x, y;
    bool projectOnto, createPart;
    bool split;
    LONG part, vertex;
    double vx, vy;
    std::vector<size_t> counts;
  } cases[] = {
      {15, 2, true, false, true, 0, 2, 15, 0, {5}},
      {15, 2, false, false, true, 0, 2, 15, 2, {5}},
      {15, 2, false, true, true, 1, 0, 15, 2, {3, 3}},
      {1e-12, 3, false, false, false, 0, 0, 0, 0, {4}},  // nearest the start: no split, no move
      {-5, -5, false, true, false, 0, 0, 0, 0, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " project " << c.projectOnto << " part " << c.createPart);
    Poly line(false);
    Fill(line, kStraight, true);
    VARIANT_BOOL split = VARIANT_FALSE;
    LONG part = -1, vertex = -1;
    ComPtr<IPoint> at = NewPoint(c.x, c.y);
    ASSERT_EQ(line->SplitAtPoint(at.Get(), c.projectOnto ? VARIANT_TRUE : VARIANT_FALSE,
                                 c.createPart ? VARIANT_TRUE : VARIANT_FALSE, &split, &part, &vertex),
              S_OK);
    EXPECT_EQ(split != VARIANT_FALSE, c.split);
    EXPECT_EQ(part, c.part);
    EXPECT_EQ(vertex, c.vertex);
    auto parts = Vertices(line);
    EXPECT_EQ(PointCounts(parts), c.counts);
    ASSERT_LT(static_cast<size_t>(part), parts.size());
    EXPECT_DOUBLE_EQ(parts[part][vertex].x, c.vx);
    EXPECT_DOUBLE_EQ(parts[part][vertex].y, c.vy);
    // The end of the earlier part has to move along with the start of the new one, or the two
    // would no longer meet at the cut.
    if (c.createPart && c.split) {
      EXPECT_DOUBLE_EQ(parts[part - 1].back().x, c.vx);
      EXPECT_DOUBLE_EQ(parts[part - 1].back().y, c.vy);
    }
  }
}

TEST(EditSplit, SplitAtDistancesChecksAllFirstThenSplitsInOrder) {
  Poly line(false);
    Fill(line, kStraight, true);
  // 25 and 5 are valid and come before 40, which is past the end. A call that split as it went
  // would have inserted two vertices before it met the bad value.
  double bad[] = {25, 5, 40};
  IEnumSplitPoint* none = nullptr;
  EXPECT_EQ(line->SplitAtDistances(3, bad, VARIANT_FALSE, VARIANT_FALSE, &none), c_hrOffCurve);
  EXPECT_EQ(none, nullptr);
  // Nothing was split, and the caller's array was not sorted.
  EXPECT_EQ(PointCounts((line)), std::vector<size_t>{4});
  EXPECT_EQ(bad[0], 25);
  EXPECT_EQ(bad[2], 40);
  // NaN needs a case of its own because it compares false with both limits of the range.
  double nan[] = {5, std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(line->SplitAtDistances(2, nan, VARIANT_FALSE, VARIANT_FALSE, &none), c_hrOffCurve);
  EXPECT_EQ(PointCounts((line)), std::vector<size_t>{4});

  // Out of order on purpose: an accepted call sorts the caller's own array in place. 20 is already
  // a vertex, so four distances add three points to the four.
  double distances[] = {25, 5, 15, 20};
  ComPtr<IEnumSplitPoint> records;
  HRESULT hr = line->SplitAtDistances(4, distances, VARIANT_FALSE, VARIANT_FALSE, records.Address());
  // The split-record enumerator may not exist yet; the geometry is split all the same.
  ASSERT_TRUE(hr == S_OK || hr == E_OUTOFMEMORY) << std::hex << hr;
  EXPECT_EQ(distances[0], 5);
  EXPECT_EQ(distances[1], 15);
  EXPECT_EQ(distances[2], 20);
  EXPECT_EQ(distances[3], 25);
  auto parts = Vertices(line);
  ASSERT_EQ(PointCounts(parts), std::vector<size_t>{7});
  const double xs[] = {0, 5, 10, 15, 20, 25, 30};
  const double ms[] = {0, 0.5, 1, 1.5, 2, 2.5, 3};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_DOUBLE_EQ(parts[0][i].x, xs[i]) << i;
    EXPECT_NEAR(parts[0][i].z, 10 * ms[i], 1e-9) << i;
    EXPECT_NEAR(parts[0][i].m, ms[i], 1e-9) << i;
  }
  // Without the enumerator only the geometry can be checked, and that is done by now.
  if (hr != S_OK) return;
  ASSERT_TRUE(records);
  // Indices in the finished line, whose vertices are at 0, 5, 10, 15, 20, 25 and 30. Going
  // upwards, later insertions do not shift indices already recorded. The 20 has a record too,
  // though nothing was inserted for it.
  const LONG vertices[] = {1, 3, 4, 5};
  for (size_t i = 0; i < 4; ++i) {
    ComPtr<IPoint> point;
    LONG part = -1, vertex = -1;
    ASSERT_EQ(records->Next(point.Address(), &part, &vertex), S_OK) << i;
    // The distance belongs to the record that Next delivered last, so it is read before the next
    // step.
    double distance = 0;
    EXPECT_EQ(records->get_SplitDistance(&distance), S_OK);
    EXPECT_EQ(distance, distances[i]);
    EXPECT_EQ(part, 0);
    EXPECT_EQ(vertex, vertices[i]);
    double x = 0, y = 0;
    point->QueryCoords(&x, &y);
    EXPECT_DOUBLE_EQ(x, distances[i]);
  }
}

TEST(EditSplit, SplitAtDistancesCutsAPolylineIntoParts) {
  Poly line(false);
    Fill(line, kStraight, true);
  // Ratios of the whole line, not of what remains after a cut: 1/6 is 5 and 0.5 is 15. The parts
  // run over x 0, 5, then 5, 10, 15, then 15, 20, 30, which gives 2, 3 and 3 points.
  double distances[] = {0.5, 1.0 / 6};
  ComPtr<IEnumSplitPoint> records;
  HRESULT hr = line->SplitAtDistances(2, distances, VARIANT_TRUE, VARIANT_TRUE, records.Address());
  ASSERT_TRUE(hr == S_OK || hr == E_OUTOFMEMORY) << std::hex << hr;
  auto parts = Vertices(line);
  ASSERT_EQ(PointCounts(parts), (std::vector<size_t>{2, 3, 3}));
  EXPECT_DOUBLE_EQ(parts[1][0].x, 5);
  EXPECT_DOUBLE_EQ(parts[2][0].x, 15);
  EXPECT_NEAR(parts[2][0].m, 1.5, 1e-9);
}

// (12, 1) lies 1 from the line and (28, 8) lies 8 from it. A cutoff of 5 therefore drops the
// second, while -1 sets no limit and both split. Without projection the new vertices keep the
// points' own y values, 1 and 8.
TEST(EditSplit, SplitAtPointsTakesPointsWithinTheCutoff) {
  struct Case {
    double cutoff;
    bool projectOnto;
    std::vector<double> xs, ys;  // the split part's vertices afterwards
  } cases[] = {
      {5, true, {0, 10, 12, 20, 30}, {0, 0, 0, 0, 0}},
      {-1, true, {0, 10, 12, 20, 28, 30}, {0, 0, 0, 0, 0, 0}},
      {-1, false, {0, 10, 12, 20, 28, 30}, {0, 0, 1, 0, 8, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cutoff " << c.cutoff << " project " << c.projectOnto);
    Poly line(false);
    Fill(line, kStraight, true);
    // The points come through a path's vertex enumerator, the far one first.
    vxtest::polycurves::PathHeld<> points;
    // The order differs from that along the line, yet the vertices must end up sorted by their
    // place on it.
    const WKSPoint at[] = {{28, 8}, {12, 1}};
    ASSERT_EQ(points->BuildLines(2, at, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
    ComPtr<IEnumVertex> vertices;
    ASSERT_EQ(points->get_EnumVertices(vertices.Address()), S_OK);
    ComPtr<IEnumSplitPoint> records;
    HRESULT hr = line->SplitAtPoints(vertices.Get(), c.projectOnto ? VARIANT_TRUE : VARIANT_FALSE, VARIANT_FALSE,
                                     c.cutoff, records.Address());
    ASSERT_TRUE(hr == S_OK || hr == E_OUTOFMEMORY) << std::hex << hr;
    auto parts = Vertices(line);
    ASSERT_EQ(parts.size(), 1u);
    ASSERT_EQ(parts[0].size(), c.xs.size());
    for (size_t i = 0; i < c.xs.size(); ++i) {
      EXPECT_DOUBLE_EQ(parts[0][i].x, c.xs[i]) << i;
      EXPECT_DOUBLE_EQ(parts[0][i].y, c.ys[i]) << i;
    }
    // The vertex at x 12 was interpolated on segment 1, between M 1 and 2.
    if (c.projectOnto) {
      // Index 2 in both projecting rows, since the vertex at x 28 comes after it. It lies 0.2
      // along segment 1, so m is 1.2 and z is 12.
      EXPECT_NEAR(parts[0][2].m, 1.2, 1e-9);
      EXPECT_NEAR(parts[0][2].z, 12, 1e-9);
    }
  }
}

}  // namespace
