// Smoothing a path into Bezier curves and the chord-length tangents at its vertices, against
// tangents computed by hand from the chord-length rule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "PathQueriesFixture.h"
#include "framework/ResultCodes.h"

using vxtest::polycurves::ExpectNear;
using vxtest::polycurves::HeldPath;
using vxtest::polycurves::HeldPt;

namespace {

constexpr HRESULT kWrongSegmentKind = VX_E_WRONG_SEGMENT_KIND;

bool AllBezier(HeldPath& path) {
  for (LONG i = 0; i < path->SegmentCount(); ++i) {
    kovaGeometryType type = kovaGeometryNull;
    path->SegmentAt(i)->get_GeometryType(&type);
    if (type != kovaGeometryBezier3Curve) return false;
  }
  return true;
}

struct Tangents {
  HeldPt in, out;
  VARIANT_BOOL inFixed = 7, outFixed = 7;
  HRESULT hr;
  Tangents(HeldPath& path, LONG k) { hr = path.i()->QueryChordLengthTangents(k, in.i(), &inFixed, out.i(), &outFixed); }
};

TEST(PathSmoothTangents, ChordsOfLengthsOneAndThreeAtARightAngle) {
  // e1 = (1, 0), e2 = (0, 1): T = (3 e1 + 1 e2) / 4 at the middle vertex; the end tangents
  // make their mean with T the end chord's direction.
  HeldPath path({{0, 0}, {1, 0}, {1, 3}});
  ASSERT_EQ(path.i()->SmoothLocal(1), S_OK);
  ASSERT_TRUE(AllBezier(path));
  Tangents middle(path, 1);
  ASSERT_EQ(middle.hr, S_OK);
  ExpectNear(middle.out.xy(), {0.75, 0.25});
  ExpectNear(middle.in.xy(), {-0.75, -0.25});
  EXPECT_EQ(middle.inFixed, VARIANT_FALSE);
  EXPECT_EQ(middle.outFixed, VARIANT_FALSE);

  Tangents start(path, 0);
  ASSERT_EQ(start.hr, S_OK);
  EXPECT_TRUE(start.in.empty());
  EXPECT_EQ(start.inFixed, 7);  // not written where there is no segment
  ExpectNear(start.out.xy(), {2 - 0.75, -0.25});

  Tangents end(path, -1);  // the last vertex
  ASSERT_EQ(end.hr, S_OK);
  ExpectNear(end.in.xy(), {0.75, 0.25 - 2});
  EXPECT_TRUE(end.out.empty());
}

TEST(PathSmoothTangents, EvenCollinearVerticesStayStraight) {
  HeldPath path({{0, 0}, {1, 1}, {2, 2}});
  ASSERT_EQ(path.i()->Smooth(0), S_OK);
  ASSERT_EQ(path->SegmentCount(), 2);
  const double e = std::sqrt(0.5);
  Tangents start(path, 0), middle(path, 1), end(path, 2);
  ExpectNear(start.out.xy(), {e, e});
  ExpectNear(middle.out.xy(), {e, e});
  ExpectNear(middle.in.xy(), {-e, -e});
  ExpectNear(end.in.xy(), {-e, -e});
  double length = 0;
  path.i()->get_Length(&length);
  EXPECT_NEAR(length, 2 * std::sqrt(2.0), 1e-9);
}

TEST(PathSmooth, RemovesSegmentsWithoutLengthAndCurvesTheRest) {
  HeldPath path({{0, 0}, {1, 0}, {1, 0}, {2, 1}, {3, 0}});
  ASSERT_EQ(path.i()->Smooth(0), S_OK);
  EXPECT_EQ(path->SegmentCount(), 3);
  EXPECT_TRUE(AllBezier(path));
  // The ends stay where they were.
  WKSPoint a{}, b{};
  path->SegmentAt(0)->QueryWKSFromPoint(&a);
  path->SegmentAt(2)->QueryWKSToPoint(&b);
  ExpectNear(a, {0, 0});
  ExpectNear(b, {3, 0});

  HeldPath one({{0, 0}, {4, 3}});
  ASSERT_EQ(one.i()->Smooth(0), S_OK);
  ASSERT_EQ(one->SegmentCount(), 1);
  EXPECT_TRUE(AllBezier(one));
  Tangents straight(one, 0);
  ExpectNear(straight.out.xy(), {0.8, 0.6});

  HeldPath degenerate({{1, 1}, {1, 1}});
  EXPECT_EQ(degenerate.i()->Smooth(0), VX_E_EMPTY);
  HeldPath empty;
  EXPECT_EQ(empty.i()->Smooth(1), VX_E_EMPTY);
}

TEST(PathSmooth, GeneralizesFirstWithAnOffset) {
  HeldPath path({{0, 0}, {5, 0.1}, {10, 0}, {10, 10}});
  ASSERT_EQ(path.i()->Smooth(1), S_OK);
  EXPECT_EQ(path->SegmentCount(), 2);
  EXPECT_TRUE(AllBezier(path));
}

TEST(PathSmooth, FixedTangentsSurviveUntilReleased) {
  HeldPath path({{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 1}});
  ASSERT_EQ(path.i()->Smooth(0), S_OK);
  HeldPt in(-0.5, 0), out(0, 1);
  ASSERT_EQ(path.i()->SetChordLengthTangents(2, in.i(), out.i()), S_OK);
  ASSERT_EQ(path.i()->Smooth(0), S_OK);
  {
    Tangents t(path, 2);
    ExpectNear(t.in.xy(), {-0.5, 0});
    ExpectNear(t.out.xy(), {0, 1});
    EXPECT_EQ(t.inFixed, VARIANT_TRUE);
    EXPECT_EQ(t.outFixed, VARIANT_TRUE);
  }
  // Tangents fixed at the neighbouring vertices keep both marks of the curves between them.
  ASSERT_EQ(path.i()->SetChordLengthTangents(3, in.i(), out.i()), S_OK);
  {
    Tangents t(path, 2);
    EXPECT_EQ(t.outFixed, VARIANT_TRUE);
  }
  ASSERT_EQ(path.i()->SetChordLengthTangents(2, nullptr, nullptr), S_OK);
  ASSERT_EQ(path.i()->Smooth(0), S_OK);
  Tangents t(path, 2);
  EXPECT_EQ(t.inFixed, VARIANT_FALSE);
  EXPECT_EQ(t.outFixed, VARIANT_FALSE);
  // The chords meeting at vertex 2 are equally long: T is the mean of their directions.
  ExpectNear(t.out.xy(), {std::sqrt(0.5), 0});
}

TEST(PathSmoothLocal, IndexesOnOpenAndClosedPaths) {
  HeldPath open({{0, 0}, {1, 0}, {2, 1}, {3, 0}});
  EXPECT_EQ(open.i()->SmoothLocal(4), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(open.i()->SmoothLocal(-1), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_FALSE(AllBezier(open));

  // A closed path's index wraps: n + 1 and 1 - n are vertex 1.
  for (LONG k : {5, -3, 1}) {
    SCOPED_TRACE(k);
    HeldPath closed({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
    ASSERT_EQ(closed.i()->SmoothLocal(k), S_OK);
    EXPECT_TRUE(AllBezier(closed));  // segments k - 2 .. k + 1 wrapped: all four
    Tangents t(closed, 1);
    ExpectNear(t.out.xy(), {0.5, 0.5});
    // The closing vertex is reached through the last segment.
    Tangents first(closed, 0);
    EXPECT_FALSE(first.in.empty());
  }
  HeldPath empty;
  EXPECT_EQ(empty.i()->SmoothLocal(0), VX_E_EMPTY);
}

TEST(PathChordLengthTangents, IndexesAndSegmentKinds) {
  HeldPath path({{0, 0}, {1, 0}, {2, 1}});
  // Lines have no chord-length tangents.
  EXPECT_EQ(Tangents(path, 1).hr, kWrongSegmentKind);
  EXPECT_EQ(Tangents(path, 3).hr, VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(Tangents(path, -2).hr, VX_E_INDEX_OUT_OF_RANGE);

  // Setting passes over lines; -1 is the last vertex, -2 and n + 1 are refused.
  HeldPt t(0, 1);
  EXPECT_EQ(path.i()->SetChordLengthTangents(1, t.i(), t.i()), S_OK);
  EXPECT_EQ(path.i()->SetChordLengthTangents(-2, t.i(), t.i()), VX_E_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(path.i()->SetChordLengthTangents(3, t.i(), t.i()), VX_E_INDEX_OUT_OF_RANGE);
  ASSERT_EQ(path.i()->Smooth(0), S_OK);
  HeldPt back(-1, 0);
  ASSERT_EQ(path.i()->SetChordLengthTangents(-1, back.i(), nullptr), S_OK);
  Tangents end(path, 2);
  ExpectNear(end.in.xy(), {-1, 0});
  EXPECT_EQ(end.inFixed, VARIANT_TRUE);
}

}  // namespace
