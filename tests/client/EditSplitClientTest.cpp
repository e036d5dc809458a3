// Splitting polylines and polygons through the class factory and COM: the split vertex each
// call names, the parts it cuts, the ends within the tolerance, points moved or projected,
// distances checked before anything changes, and the refusals with their error records.
#include <cmath>
#include <limits>
#include <vector>

#include "EditSplitClient.h"
#include "support/ErrorRecord.h"

namespace {

// Builds a line of three segments through EditClient::Make, splits it by distance, ratio, point or
// array, and checks three things: the HRESULT, the part and vertex indices handed back, and the
// geometry itself, read through IGeometryCollection and IGeometry3. A successful split changes the
// line in place, so the table tests build a fresh line for every row. Failed calls are followed by
// a part count, which shows whether anything was cut before the refusal.
constexpr HRESULT c_hrOffCurve = VX_E_DISTANCE_OFF_CURVE;

// Three segments of length 10 along the x axis, with Z, M and IDs.
const std::vector<std::vector<double>> kStraight = {{0, 0, 10, 0, 20, 0, 30, 0}};

class EditSplitClient : public EditClient {};

// Part and vertex name the split vertex as it stands after the call. Distance 15 falls between
// vertex 1 at x = 10 and vertex 2 at x = 20, so the new vertex becomes vertex 2 of part 0. With
// createPart it opens the second part instead, hence part 1, vertex 0.
TEST_F(EditSplitClient, SplitAtDistanceNamesTheSplitVertexAndCutsOnlyWhereAsked) {
  struct Case {
    // With asRatio the distance is a fraction of the whole length: 0.5 of 30 is 15, so that row
    // expects the same result as the plain 15.
    double distance;
    bool asRatio, createPart;
    HRESULT hr;
    // False means the call succeeded without changing the line. Distance 10 is already vertex 1,
    // so nothing is inserted, but with createPart the line is still cut there. The two ends cannot
    // be cut, even with createPart.
    bool split;
    LONG part, vertex, parts;
  } cases[] = {
      {0, false, true, S_OK, false, 0, 0, 1},
      {1e-12, false, true, S_OK, false, 0, 0, 1},
      {30, false, true, S_OK, false, 0, 3, 1},
      {15, false, false, S_OK, true, 0, 2, 1},
      {0.5, true, false, S_OK, true, 0, 2, 1},
      {10, false, false, S_OK, false, 0, 1, 1},
      {10, false, true, S_OK, true, 1, 0, 2},
      {15, false, true, S_OK, true, 1, 0, 2},
      {-1, false, false, c_hrOffCurve, false, -7, -7, 1},
      {30.5, false, true, c_hrOffCurve, false, -7, -7, 1},
      {std::numeric_limits<double>::quiet_NaN(), false, false, c_hrOffCurve, false, -7, -7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "distance " << c.distance << " ratio " << c.asRatio << " part " << c.createPart);
    ComPtr<IPolycurve3> line = Make(kStraight, true);
    // Seeded with the opposite of what the first rows expect, and the indices below with -7, which
    // is no index, so an output left unwritten fails the row.
    VARIANT_BOOL split = VARIANT_TRUE;
    LONG part = -7, vertex = -7;
    EXPECT_EQ(line->SplitAtDistance(c.distance, c.asRatio ? VARIANT_TRUE : VARIANT_FALSE,
                                    c.createPart ? VARIANT_TRUE : VARIANT_FALSE, &split, &part, &vertex),
              c.hr);
    // The outputs are compared only when the call succeeds; a refused row must leave an error text
    // instead.
    if (SUCCEEDED(c.hr)) {
      EXPECT_EQ(split != VARIANT_FALSE, c.split);
      EXPECT_EQ(part, c.part);
      EXPECT_EQ(vertex, c.vertex);
    } else {
      EXPECT_FALSE(vxtest::ErrorDescription().empty());
    }
    // Read for refused rows too, where a count of 1 shows that nothing was cut.
    EXPECT_EQ(PartCount(line.Get()), c.parts);
  }
}

// The point (15, 2) is nearest to the line at (15, 0), so the indices match those of a split at
// distance 15. Projecting keeps the new vertex at (15, 0); otherwise it takes the point's own
// position.
TEST_F(EditSplitClient, SplitAtPointMovesTheNewVertexOntoThePointUnlessProjecting) {
  struct Case {
    bool projectOnto, createPart;
    LONG part, vertex, parts;
    double yMax;  // the extent shows where the vertex went
  } cases[] = {
      {true, false, 0, 2, 1, 0},
      {false, false, 0, 2, 1, 2},
      {true, true, 1, 0, 2, 0},
      {false, true, 1, 0, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "project " << c.projectOnto << " part " << c.createPart);
    ComPtr<IPolycurve3> line = Make(kStraight, true);
    ComPtr<IPoint> at = NewPoint(15, 2);
    VARIANT_BOOL split = VARIANT_FALSE;
    LONG part = -1, vertex = -1;
    ASSERT_EQ(line->SplitAtPoint(at.Get(), c.projectOnto ? VARIANT_TRUE : VARIANT_FALSE,
                                 c.createPart ? VARIANT_TRUE : VARIANT_FALSE, &split, &part, &vertex),
              S_OK);
    EXPECT_TRUE(split);
    EXPECT_EQ(part, c.part);
    EXPECT_EQ(vertex, c.vertex);
    EXPECT_EQ(PartCount(line.Get()), c.parts);
    // The line lies on y = 0, so its top stays 0 when the vertex is projected and rises to 2 when
    // it is moved onto the point.
    EXPECT_DOUBLE_EQ(Extent(line.Get()).YMax, c.yMax);
  }
  // A point nearest the start splits nothing.
  ComPtr<IPolycurve3> line = Make(kStraight, true);
  // The nearest place on the line is the start vertex (0, 0), so the call answers S_OK with no
  // split and names part 0, vertex 0, although a new part is asked for.
  ComPtr<IPoint> before = NewPoint(-5, -5);
  VARIANT_BOOL split = VARIANT_TRUE;
  LONG part = -1, vertex = -1;
  ASSERT_EQ(line->SplitAtPoint(before.Get(), VARIANT_FALSE, VARIANT_TRUE, &split, &part, &vertex), S_OK);
  EXPECT_FALSE(split);
  EXPECT_EQ(part, 0);
  EXPECT_EQ(vertex, 0);
  // Projection is off here, yet the start vertex is not dragged to x = -5.
  EXPECT_DOUBLE_EQ(Extent(line.Get()).XMin, 0);
}

TEST_F(EditSplitClient, SplitAtDistancesChecksEveryDistanceBeforeSortingOrSplitting) {
  ComPtr<IPolycurve3> line = Make(kStraight, true);
  ComPtr<IEnumSplitPoint> records;
  // Only the last value lies beyond the length of 30. The first element still being 25 shows that
  // the array was not sorted, and the single part shows that 5 and 25 were not cut first.
  double bad[] = {25, 5, 40};
  EXPECT_EQ(line->SplitAtDistances(3, bad, VARIANT_FALSE, VARIANT_TRUE, records.Address()), c_hrOffCurve);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  EXPECT_EQ(bad[0], 25);
  EXPECT_EQ(PartCount(line.Get()), 1);
  // NaN compares false with every number and so has no place in a sorted order; it has to be
  // caught before the sort.
  double withNaN[] = {5, std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(line->SplitAtDistances(2, withNaN, VARIANT_FALSE, VARIANT_TRUE, records.Address()), c_hrOffCurve);
  EXPECT_EQ(PartCount(line.Get()), 1);

  // As ratios, cut into parts; the caller's array comes back sorted.
  double distances[] = {0.5, 1.0 / 6, 1.0};
  // On a length of 30 the ratios are distances 15, 5 and 30. The last is the end of the line and
  // cuts nothing, so two cuts leave three parts.
  HRESULT hr = line->SplitAtDistances(3, distances, VARIANT_TRUE, VARIANT_TRUE, records.Address());
  // Until the split-record enumerator exists the call answers E_OUTOFMEMORY after splitting.
  ASSERT_TRUE(hr == S_OK || hr == E_OUTOFMEMORY) << std::hex << hr;
  // Exact comparison holds because sorting moves the values without recomputing them.
  EXPECT_EQ(distances[0], 1.0 / 6);
  EXPECT_EQ(distances[1], 0.5);
  EXPECT_EQ(distances[2], 1.0);
  EXPECT_EQ(PartCount(line.Get()), 3);
  EXPECT_DOUBLE_EQ(Extent(line.Get()).XMax, 30);
}

TEST_F(EditSplitClient, RefusalsLeaveTheGeometryAlone) {
  VARIANT_BOOL split = VARIANT_FALSE;
  LONG part = 0, vertex = 0;
  // One closed ring whose last vertex repeats the first. Distance 5 is the middle of its first
  // side, which runs from (0, 0) to (0, 10).
  ComPtr<IPolycurve3> polygon = Make({{0, 0, 0, 10, 10, 10, 10, 0, 0, 0}}, false, true);
  EXPECT_EQ(polygon->SplitAtDistance(5, VARIANT_FALSE, VARIANT_TRUE, &split, &part, &vertex), VX_E_NOT_A_POLYLINE);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
  double distances[] = {5};
  ComPtr<IEnumSplitPoint> records;
  EXPECT_EQ(polygon->SplitAtDistances(1, distances, VARIANT_FALSE, VARIANT_TRUE, records.Address()), VX_E_NOT_A_POLYLINE);
  // Only the request for a new part is refused on a polygon; inserting a vertex at the same
  // distance works and leaves the single ring.
  EXPECT_EQ(polygon->SplitAtDistance(5, VARIANT_FALSE, VARIANT_FALSE, &split, &part, &vertex), S_OK);
  EXPECT_TRUE(split);
  EXPECT_EQ(PartCount(polygon.Get()), 1);

  ComPtr<IPolycurve3> line = Make(kStraight);
  EXPECT_EQ(line->SplitAtDistance(5, VARIANT_FALSE, VARIANT_FALSE, nullptr, &part, &vertex), E_POINTER);
  EXPECT_EQ(line->SplitAtPoint(nullptr, VARIANT_TRUE, VARIANT_FALSE, &split, &part, &vertex), E_POINTER);
  EXPECT_EQ(line->SplitAtDistances(1, distances, VARIANT_FALSE, VARIANT_FALSE, nullptr), E_POINTER);
  EXPECT_EQ(line->SplitAtDistances(1, nullptr, VARIANT_FALSE, VARIANT_FALSE, records.Address()), E_POINTER);
  EXPECT_EQ(line->SplitAtPoints(nullptr, VARIANT_FALSE, VARIANT_FALSE, -1, nullptr), E_POINTER);

  // A polyline without vertices reports that it is empty, even for distance 0, rather than a
  // distance off the curve.
  ComPtr<IPolycurve3> empty = New<IPolycurve3>(CLSID_Polyline);
  EXPECT_EQ(empty->SplitAtDistance(0, VARIANT_FALSE, VARIANT_FALSE, &split, &part, &vertex), VX_E_EMPTY);
  EXPECT_FALSE(vxtest::ErrorDescription().empty());
}

}  // namespace
