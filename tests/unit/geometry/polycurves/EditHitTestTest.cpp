// The hit test of the edit representation on polylines built from parts: each search and the
// polyline's end-point test, their radius rules and their order among equal candidates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EditCurveFixture.h"

using vxtest::polycurves::Held;
using vxtest::polycurves::Pt;

namespace {

// Part 0: (0,0) (4,0) (10,0); part 1: (20,0) (20,30).
void TwoParts(Held& h) {
  // The parts leave a gap from x = 10 to x = 20, so a query at (15,0) lies 5 from both and serves
  // as the tie between parts.
  h->AddLines({{0, 0}, {4, 0}, {10, 0}});
  h->AddLines({{20, 0}, {20, 30}});
}

// A negative radius sets no limit, and types is a bit mask: 1 asks for vertices, 4 for the
// boundary, 8 for midpoints. For a vertex hit, segment holds the vertex index, so (10,0) is
// expected as 2 although part 0 has only segments 0 and 1.
struct HitCase {
  const char* what;
  WKSPoint query;
  double radius;
  LONG types;
  bool hit;
  WKSPoint point;
  double distance;
  LONG part, segment;
  VARIANT_BOOL right;
};

TEST(EditHitTest, SearchesFindTheirKindAndKeepTheFirstOfEqualCandidates) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  // With several bits set, one search decides the answer. Types 12 at (7,1) gives the midpoint,
  // and types 5 at (7,0.5) with radius 1 is a miss: the nearest vertex is about 3 away, and the
  // boundary, only 0.5 away, is not tried.
  const HitCase cases[] = {
      {"vertex", {4, 1}, 2, 1, true, {4, 0}, 1, 0, 1, VARIANT_FALSE},
      {"vertex on the radius", {4, 1}, 1, 1, true, {4, 0}, 1, 0, 1, VARIANT_FALSE},
      {"vertex beyond the radius", {4, 1}, 0.5, 1, false, {}, none, -1, -1, VARIANT_FALSE},
      {"equal vertices: the earlier", {15, 0}, -1, 1, true, {10, 0}, 5, 0, 2, VARIANT_FALSE},
      {"midpoint", {7, 1}, -1, 8, true, {7, 0}, 1, 0, 1, VARIANT_FALSE},
      {"midpoint before boundary", {7, 1}, -1, 12, true, {7, 0}, 1, 0, 1, VARIANT_FALSE},
      {"boundary, right side", {21, 5}, -1, 4, true, {20, 5}, 1, 1, 0, VARIANT_TRUE},
      {"boundary, left side", {8, 2}, 3, 4, true, {8, 0}, 2, 0, 1, VARIANT_FALSE},
      {"boundary at a shared vertex: the earlier segment", {4, -1}, -1, 4, true, {4, 0}, 1, 0, 0, VARIANT_TRUE},
      {"boundary tie between parts: the earlier", {15, 0}, -1, 4, true, {10, 0}, 5, 0, 1, VARIANT_FALSE},
      {"vertex and boundary search vertices only", {7, 0.5}, 1, 5, false, {}, none, -1, -1, VARIANT_FALSE},
      {"no searchable kind", {7, 0}, -1, 2, false, {}, none, -1, -1, VARIANT_FALSE},
  };
  Held h;
  TwoParts(h);
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pt q(c.query.X, c.query.Y), p;
    double distance = none;
    LONG part = -1, segment = -1;
    // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a flag that the call leaves
    // unwritten shows up in the comparisons below.
    VARIANT_BOOL right = 7, hit = 7;
    const HRESULT hr = h->HitTest(q.i(), c.radius, c.types, p.i(), &distance, &part, &segment, &right, &hit);
    EXPECT_EQ(hr, c.hit ? S_OK : S_FALSE);
    EXPECT_EQ(hit, c.hit ? VARIANT_TRUE : VARIANT_FALSE);
    if (!c.hit) {
      EXPECT_EQ(part, -1);
      EXPECT_EQ(right, 7);  // nothing but the hit flag is written
      continue;
    }
    EXPECT_NEAR(p.xy().X, c.point.X, 1e-12);
    EXPECT_NEAR(p.xy().Y, c.point.Y, 1e-12);
    EXPECT_NEAR(distance, c.distance, 1e-12);
    EXPECT_EQ(part, c.part);
    EXPECT_EQ(segment, c.segment);
    // The side follows the direction of the segment: part 1 runs upwards, so (21,5) is on its
    // right, while part 0 runs along x, so (8,2) is on its left. Vertex hits must write
    // VARIANT_FALSE too, not leave the 7.
    EXPECT_EQ(right, c.right);
  }
}

// The end-point test answers when types is exactly 16 and differs from the vertex search in two
// ways. An end whose distance equals the radius is a miss, and segment names a segment that
// touches the end, so (10,0) gives 1 here and not the vertex index 2.
TEST(EditHitTest, PolylineEndPointsOnlyAsTheWholeRequest) {
  Held h;
  TwoParts(h);
  struct {
    const char* what;
    WKSPoint query;
    double radius;
    LONG types;
    HRESULT result;
    WKSPoint point;
    LONG part, segment;
  } cases[] = {
      {"to point of part 0: its last segment", {10, 1}, -1, 16, S_OK, {10, 0}, 0, 1},
      {"from point of part 1", {19, -1}, 5, 16, S_OK, {20, 0}, 1, 0},
      {"to point of part 1", {20, 29}, -1, 16, S_OK, {20, 30}, 1, 0},
      {"end exactly on the radius is no hit", {10, 1}, 1, 16, S_FALSE, {}, -1, -1},
      {"inner vertex is no end", {4, 0.1}, 1, 16, S_FALSE, {}, -1, -1},
      {"with another bit: the base's vertices", {4, 0.1}, 1, 17, S_OK, {4, 0}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pt q(c.query.X, c.query.Y), p;
    LONG part = -1, segment = -1;
    VARIANT_BOOL hit = 7;
    EXPECT_EQ(h->HitTest(q.i(), c.radius, c.types, p.i(), nullptr, &part, &segment, nullptr, &hit), c.result);
    EXPECT_EQ(hit, c.result == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(part, c.part);
    EXPECT_EQ(segment, c.segment);
    if (c.result == S_OK) {
      EXPECT_EQ(p.xy().X, c.point.X);
      EXPECT_EQ(p.xy().Y, c.point.Y);
    }
  }
  // A closed part answers with its from point.
  Held ring({{{0, 0}, {1, 0}, {1, 1}, {0, 0}}});
  Pt q(0.1, 0.1);
  LONG segment = -1;
  // The from and to points of the ring coincide at (0,0) and are equally near. The from point
  // wins, so the segment is 0 and not the last one, 2.
  EXPECT_EQ(ring->HitTest(q.i(), -1, 16, nullptr, nullptr, nullptr, &segment, nullptr, nullptr), S_OK);
  EXPECT_EQ(segment, 0);
}

TEST(EditHitTest, NothingIsFoundOnEmptyInput) {
  Held h;
  TwoParts(h);
  Pt emptyQuery;
  // Starts as true, so a miss has to clear it.
  VARIANT_BOOL hit = VARIANT_TRUE;
  EXPECT_EQ(h->HitTest(emptyQuery.i(), -1, 4, nullptr, nullptr, nullptr, nullptr, nullptr, &hit), S_FALSE);
  EXPECT_EQ(hit, VARIANT_FALSE);
  Pt nan(std::nan(""), 0);
  EXPECT_EQ(h->HitTest(nan.i(), -1, 1, nullptr, nullptr, nullptr, nullptr, nullptr, &hit), S_FALSE);
  Held empty;
  Pt q(1, 1);
  for (LONG types : {1, 4, 8, 16})
    EXPECT_EQ(empty->HitTest(q.i(), -1, types, nullptr, nullptr, nullptr, nullptr, nullptr, &hit), S_FALSE) << types;
  EXPECT_EQ(h->HitTest(nullptr, -1, 4, nullptr, nullptr, nullptr, nullptr, nullptr, &hit), E_POINTER);
}

}  // namespace
