// Queries along a path: points at distances, nearest points with their tie rules, tangents,
// subcurves and the generalization; nearest points beside GEOS on the same line strings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "PathQueriesFixture.h"
#include "framework/ResultCodes.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/Line.h"
#include "support/GeosBuild.h"

using vxtest::polycurves::ExpectNear;
using vxtest::polycurves::HeldPath;
using vxtest::polycurves::HeldPt;

namespace {

// Out-variables start as NaN because a comparison with NaN fails: a call that returns S_OK without
// writing its result is caught by the next EXPECT_NEAR. It also serves as a bad input value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr HRESULT kWrongSegmentKind = VX_E_WRONG_SEGMENT_KIND;

// (0,0) - (10,0) - (10,10) - (20,10): three lines of length 10.
HeldPath* Staircase() { return new HeldPath({{0, 0}, {10, 0}, {10, 10}, {20, 10}}); }

// Holds the reference that QueryInterface takes and gives it back on destruction. The pointer is
// used unchecked, so u must answer IID_IZAware. As a temporary it lives to the end of the full
// expression, long enough for one call through the arrow.
struct ComPtrZ {
  IZAware* z = nullptr;
  explicit ComPtrZ(IUnknown* u) { u->QueryInterface(IID_IZAware, reinterpret_cast<void**>(&z)); }
  ~ComPtrZ() { z->Release(); }
  IZAware* operator->() const { return z; }
};

// Callers pass the new object straight to Append and keep no pointer to release. The cast goes
// through one named base of Line to reach its ISegment.
ISegment* NewLine(double fx, double fy, double tx, double ty) {
  return static_cast<ITopologicalSegment2*>(new KOVA::Line(WKSPoint{fx, fy}, WKSPoint{tx, ty}, nullptr));
}

// Only a pointer to the first point is passed on, not the list's length, so the caller must supply
// all the control points itself; both uses give four.
ISegment* NewBezier(std::initializer_list<WKSPoint> p) {
  return (new KOVA::BezierCurve(3, p.begin(), nullptr))->AsSegment();
}

// The staircase is 30 long with vertices at distances 10 and 20. Distance 15 uses up the first
// line and goes 5 into the second, giving (10,5); ratio 0.5 is 0.5 * 30 = 15 and must give the
// same point. Without the matching extension bit, -5 and 35 are clamped to the path's ends.
TEST(PathQueryPoint, DistancesAlongThePath) {
  struct Case {
    kovaSegmentExtension extension;
    double distance;
    bool ratio;
    WKSPoint want;
  } cases[] = {
      {kovaNoExtension, 5, false, {5, 0}},
      {kovaNoExtension, 15, false, {10, 5}},
      {kovaNoExtension, 0.5, true, {10, 5}},
      {kovaNoExtension, 30, false, {20, 10}},
      // Extension only at the path's own ends, and only by the bits of that end.
      {kovaExtendTangentAtFrom, -5, false, {-5, 0}},
      {kovaExtendTangentAtTo, -5, false, {0, 0}},
      {kovaExtendTangentAtTo, 35, false, {25, 10}},
      {kovaExtendTangentAtFrom, 35, false, {20, 10}},
      {kovaNoExtension, 35, false, {20, 10}},
  };
  std::unique_ptr<HeldPath> path(Staircase());
  for (const Case& c : cases) {
    // Distances repeat among the rows (35 occurs three times), so the trace narrows a failure down
    // but the expected point is needed to identify the row.
    SCOPED_TRACE(c.distance);
    HeldPt out;
    ASSERT_EQ(path->i()->QueryPoint(c.extension, c.distance, c.ratio ? VARIANT_TRUE : VARIANT_FALSE, out.i()), S_OK);
    ExpectNear(out.xy(), c.want);
  }
}

TEST(PathQueryPoint, DistanceAtAVertexTakesTheEarlierSegment) {
  // A gap between the segments tells which one answered.
  HeldPath path;
  // The first line ends at (10,0) and the second starts at (10,5). The gap of 5 adds nothing to
  // the distance along: 10.5 is 0.5 into the second line, hence (10.5,5).
  path->Append(NewLine(0, 0, 10, 0));
  path->Append(NewLine(10, 5, 20, 5));
  HeldPt out;
  ASSERT_EQ(path.i()->QueryPoint(kovaNoExtension, 10, VARIANT_FALSE, out.i()), S_OK);
  ExpectNear(out.xy(), {10, 0});
  ASSERT_EQ(path.i()->QueryPoint(kovaNoExtension, 10.5, VARIANT_FALSE, out.i()), S_OK);
  ExpectNear(out.xy(), {10.5, 5});
}

TEST(PathQueryPoint, EmptyOnePointAndNullPaths) {
  HeldPath empty;
  // The point starts with coordinates so that the check below shows that the refused query emptied
  // it.
  HeldPt out(1, 1);
  EXPECT_EQ(empty.i()->QueryPoint(kovaNoExtension, 0, VARIANT_FALSE, out.i()), VX_E_EMPTY);
  EXPECT_TRUE(out.empty());
  // The null out-point is reported ahead of the emptiness: this path would otherwise answer
  // VX_E_EMPTY.
  EXPECT_EQ(empty.i()->QueryPoint(kovaNoExtension, 0, VARIANT_FALSE, nullptr), E_POINTER);

  HeldPath one({{3, 4}});
  HeldPt at;
  EXPECT_EQ(one.i()->QueryPoint(kovaNoExtension, 0, VARIANT_FALSE, at.i()), S_OK);
  ExpectNear(at.xy(), {3, 4});
  // Only distance 0 lies on a path of a single vertex. Any other distance succeeds with an empty
  // point, and since the point still holds (3,4) from the call before, the call must clear it.
  EXPECT_EQ(one.i()->QueryPoint(kovaNoExtension, 5, VARIANT_FALSE, at.i()), S_OK);
  EXPECT_TRUE(at.empty());
  EXPECT_EQ(one.i()->QueryPoint(kovaNoExtension, kNaN, VARIANT_FALSE, at.i()), S_OK);
  EXPECT_TRUE(at.empty());
}

// One row of input and expected answers for the nearest-point query. The path is chosen by number
// because each row builds a fresh one.
struct NearCase {
  const char* name;
  int path;  // 0: the staircase, 1: its first two segments, 2: a closed square
  WKSPoint in;
  kovaSegmentExtension extension;
  bool ratio;
  WKSPoint want;
  // The distance along is measured from the path's start and leaves the range 0 to length when an
  // end is extended: -4 before the start, 34 beyond the end of the 30 long staircase. With ratio
  // set it is divided by the length; the distance from the path is not.
  double along, from;
  bool right;
};

// Seen from (-4,3), the unextended start is sqrt(16 + 9) = 5 away, while the extended first line
// passes below at distance 3. For the tie, (8,2) is 2 from (8,0) on segment 0 and 2 from (10,2) on
// segment 1, so only the order of examination decides between along 8 and along 12.
TEST(PathQueryPointAndDistance, NearestPointsAndTieRules) {
  const NearCase cases[] = {
      {"left of the first", 0, {5, 3}, kovaNoExtension, false, {5, 0}, 5, 3, false},
      {"right of the first", 0, {5, -3}, kovaNoExtension, false, {5, 0}, 5, 3, true},
      {"as ratio", 0, {5, 3}, kovaNoExtension, true, {5, 0}, 5.0 / 30, 3, false},
      {"before the start", 0, {-4, 3}, kovaNoExtension, false, {0, 0}, 0, 5, false},
      {"start extended", 0, {-4, 3}, kovaExtendTangentAtFrom, false, {-4, 0}, -4, 3, false},
      {"to bits leave the start", 0, {-4, 3}, kovaExtendTangentAtTo, false, {0, 0}, 0, 5, false},
      {"end extended", 0, {24, 13}, kovaExtendTangents, false, {24, 10}, 34, 3, false},
      // Equally near segments 0 and 1: the interior segment is examined first and wins.
      {"tie, interior wins", 0, {8, 2}, kovaNoExtension, false, {10, 2}, 12, 2, false},
      // With two segments there is no interior one: segment 0 comes first.
      {"tie, first wins", 1, {8, 2}, kovaNoExtension, false, {8, 0}, 8, 2, false},
      // A closed path is never extended.
      {"closed", 2, {-4, -3}, kovaExtendTangents, false, {0, 0}, 0, 5, false},
  };
  for (const NearCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<HeldPath> path(c.path == 0   ? Staircase()
                                   : c.path == 1 ? new HeldPath({{0, 0}, {10, 0}, {10, 10}})
                                                 : new HeldPath({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    HeldPt in(c.in.X, c.in.Y), out;
    double along = kNaN, from = kNaN;
    // 7 is nonzero, so the rows that expect the left side fail if the call does not write the
    // flag.
    VARIANT_BOOL right = 7;
    ASSERT_EQ(path->i()->QueryPointAndDistance(c.extension, in.i(), c.ratio ? VARIANT_TRUE : VARIANT_FALSE, out.i(),
                                               &along, &from, &right),
              S_OK);
    ExpectNear(out.xy(), c.want);
    EXPECT_NEAR(along, c.along, 1e-9);
    EXPECT_NEAR(from, c.from, 1e-9);
    EXPECT_EQ(right != 0, c.right);
  }
}

TEST(PathQueryPointAndDistance, EmptyAndOnePointPaths) {
  // All outputs start with plausible values, so the checks for NaN, VARIANT_FALSE and an empty
  // point show that the refusal itself reset them.
  HeldPt in(3, 4), out(1, 1);
  double along = 1, from = 1;
  VARIANT_BOOL right = VARIANT_TRUE;
  HeldPath empty;
  EXPECT_EQ(empty.i()->QueryPointAndDistance(kovaNoExtension, in.i(), VARIANT_FALSE, out.i(), &along, &from, &right),
            VX_E_EMPTY);
  EXPECT_TRUE(std::isnan(along));
  EXPECT_TRUE(std::isnan(from));
  EXPECT_EQ(right, VARIANT_FALSE);
  EXPECT_TRUE(out.empty());

  HeldPath one({{0, 0}});
  // The empty path's query has just set this to VARIANT_FALSE; it is raised again so that the next
  // check tests the one-point answer.
  right = VARIANT_TRUE;
  EXPECT_EQ(one.i()->QueryPointAndDistance(kovaNoExtension, in.i(), VARIANT_FALSE, out.i(), &along, &from, &right),
            VX_S_NO_POINT);
  // The only vertex is still given as the nearest point, with its distance sqrt(9 + 16) = 5,
  // although the return code says that there was no curve to measure along.
  ExpectNear(out.xy(), {0, 0});
  EXPECT_EQ(along, 0);
  EXPECT_DOUBLE_EQ(from, 5);
  EXPECT_EQ(right, VARIANT_FALSE);
  // Every out-pointer may be null; the in point may not.
  EXPECT_EQ(one.i()->QueryPointAndDistance(kovaNoExtension, in.i(), VARIANT_FALSE, nullptr, nullptr, nullptr, nullptr),
            VX_S_NO_POINT);
  EXPECT_EQ(one.i()->QueryPointAndDistance(kovaNoExtension, nullptr, VARIANT_FALSE, out.i(), &along, &from, &right),
            E_POINTER);
}

// The nearest point and the distance along beside GEOS's projection on the same line string.
TEST(PathQueryPointAndDistance, AgreesWithGeos) {
  // Declared first so that it is destroyed last: the GEOS geometries below are made with this
  // context and need it for their own clean-up.
  const vxtest::Context h;
  const std::vector<std::vector<WKSPoint>> paths = {
      {{0, 0}, {10, 0}, {10, 10}, {20, 10}},
      {{-3.5, 2.25}, {4, 7}, {9.75, -1}, {15, 3}, {12, 12}, {1, 9}},
      {{100, 100}, {100.001, 250}, {-40, 260}},
  };
  // The queries lie beside segments as well as past the ends. On the staircase, (13,4) projects
  // into the middle line, while (50,50) is nearest to the end vertex (20,10).
  const WKSPoint queries[] = {{5, 3}, {13, 4}, {0, 20}, {-7, -7}, {50, 50}, {11, 6.5}};
  for (const auto& v : paths) {
    HeldPath path(v);
    const vxtest::Geom line(h, vxtest::LineString(h, v));
    for (const WKSPoint& q : queries) {
      HeldPt in(q.X, q.Y), out;
      double along = kNaN, from = kNaN;
      ASSERT_EQ(path.i()->QueryPointAndDistance(kovaNoExtension, in.i(), VARIANT_FALSE, out.i(), &along, &from, nullptr),
                S_OK);
      const vxtest::Geom p(h, vxtest::Point(h, q.X, q.Y));
      double geosDistance = 0;
      GEOSDistance_r(h, line, p, &geosDistance);
      EXPECT_NEAR(from, geosDistance, 1e-9);
      // GEOS returns a pair of points, the first on the first geometry given. As line comes before
      // p, index 0 is the point on the path. The caller owns the sequence and must destroy it.
      GEOSCoordSequence* nearest = GEOSNearestPoints_r(h, line, p);
      double nx = 0, ny = 0;
      GEOSCoordSeq_getXY_r(h, nearest, 0, &nx, &ny);
      ExpectNear(out.xy(), {nx, ny}, 1e-9);
      // GEOSProject_r gives the distance from the line's start to the projected point, which is
      // the same measure as along without the ratio flag.
      EXPECT_NEAR(along, GEOSProject_r(h, line, p), 1e-9);
      GEOSCoordSeq_destroy_r(h, nearest);
    }
  }
}

TEST(PathQuery3D, ZAwarenessAndCurves) {
  // The first segment rises 12 over a plan length of 5, so its 3D length is 13; the second is
  // level and 5 long, which makes 18 in all. Distance 6.5 is therefore halfway up the first
  // segment: (1.5,2) with Z 6. A plan distance of 6.5 would already be on the second segment.
  const double zs[] = {0, 12, 12};
  HeldPath path({{0, 0}, {3, 4}, {6, 8}}, zs, 128);
  HeldPt out;
  ASSERT_EQ(static_cast<ICurve3D*>(path.path)->QueryPoint3D(kovaNoExtension, 6.5, VARIANT_FALSE, out.i()), S_OK);
  ExpectNear(out.xy(), {1.5, 2});
  double z = kNaN;
  out.i()->get_Z(&z);
  EXPECT_NEAR(z, 6, 1e-9);
  HeldPt in(3, 4);
  // The query point needs its own Z to be compared in space. With Z 12 it coincides with the
  // middle vertex, at 13 of 18 along.
  ComPtrZ(in.i())->put_ZAware(VARIANT_TRUE);
  in.i()->put_Z(12);
  double along = kNaN, from = kNaN;
  ASSERT_EQ(static_cast<ICurve3D*>(path.path)->QueryPointAndDistance3D(kovaNoExtension, in.i(), VARIANT_TRUE, out.i(),
                                                                       &along, &from),
            S_OK);
  EXPECT_NEAR(along, 13.0 / 18, 1e-9);

  // Built without Zs, so the 3D calls refuse it even though the plan geometry is a plain line.
  HeldPath flat({{0, 0}, {1, 0}});
  EXPECT_EQ(static_cast<ICurve3D*>(flat.path)->QueryPoint3D(kovaNoExtension, 0, VARIANT_FALSE, out.i()),
            VX_E_NOT_Z_AWARE);
  ICurve3D* sub = nullptr;
  EXPECT_EQ(static_cast<ICurve3D*>(flat.path)->GetSubcurve3D(0, 1, VARIANT_FALSE, &sub), VX_E_NOT_Z_AWARE);

  // A curve answers no 3D face: the walk refuses before it writes anything.
  path->SetSegment(1, NewBezier({{3, 4}, {4, 6}, {5, 6}, {6, 8}}));
  // Distance 1 lies on the first segment, which is still a line. The refusal shows that a curve
  // anywhere in the path is enough, and the untouched (9,9) that nothing was written.
  HeldPt kept(9, 9);
  EXPECT_EQ(static_cast<ICurve3D*>(path.path)->QueryPoint3D(kovaNoExtension, 1, VARIANT_FALSE, kept.i()),
            kWrongSegmentKind);
  ExpectNear(kept.xy(), {9, 9});
  EXPECT_EQ(static_cast<ICurve3D*>(path.path)->QueryPointAndDistance3D(kovaNoExtension, in.i(), VARIANT_FALSE,
                                                                       kept.i(), &along, &from),
            kWrongSegmentKind);
  ExpectNear(kept.xy(), {9, 9});
}

TEST(PathQueryTangent, TangentsNormalsAndSegmentFailures) {
  std::unique_ptr<HeldPath> path(Staircase());
  // One line object is refilled by each query and released once at the end through its ILine
  // pointer.
  KOVA::Line* line = new KOVA::Line(static_cast<IUnknown*>(nullptr));
  ILine* l = line;
  WKSPoint a{}, b{};
  // Distance 15 is (10,5) on the upward segment, and the tangent gets the requested length 2, so
  // it ends at (10,7).
  ASSERT_EQ(path->i()->QueryTangent(kovaNoExtension, 15, VARIANT_FALSE, 2, l), S_OK);
  line->QueryWKSCoords(&a, &b);
  ExpectNear(a, {10, 5});
  ExpectNear(b, {10, 7});
  // Ratio 0.25 of 30 is 7.5, on the first segment, which runs towards positive X; its right side
  // is therefore negative Y.
  ASSERT_EQ(path->i()->QueryNormal(kovaNoExtension, 0.25, VARIANT_TRUE, 1, l), S_OK);
  line->QueryWKSCoords(&a, &b);
  ExpectNear(a, {7.5, 0});
  ExpectNear(b, {7.5, -1});  // to the right
  // Beyond the end the last segment answers, extended.
  ASSERT_EQ(path->i()->QueryTangent(kovaExtendTangentAtTo, 35, VARIANT_FALSE, 1, l), S_OK);
  line->QueryWKSCoords(&a, &b);
  ExpectNear(a, {25, 10});

  // A segment without length has no direction: its refusal is the path's answer.
  HeldPath degenerate({{2, 2}, {2, 2}});
  EXPECT_EQ(degenerate.i()->QueryTangent(kovaNoExtension, 0, VARIANT_FALSE, 1, l), VX_E_ZERO_LENGTH);
  EXPECT_EQ(degenerate.i()->QueryNormal(kovaNoExtension, 0, VARIANT_FALSE, 1, l), VX_E_ZERO_LENGTH);
  HeldPath empty;
  EXPECT_EQ(empty.i()->QueryTangent(kovaNoExtension, 0, VARIANT_FALSE, 1, l), VX_E_EMPTY);
  // As with the point query, the null argument is reported before the emptiness of the path.
  EXPECT_EQ(empty.i()->QueryNormal(kovaNoExtension, 0, VARIANT_FALSE, 1, nullptr), E_POINTER);
  l->Release();
}

// The end points and the length of a subcurve, read through its segments.
struct Ends {
  WKSPoint from, to;
  double length;
  LONG segments;
};

// Works through the public interfaces because a subcurve arrives as a plain ICurve. Each segment
// fetched is a counted reference and is released after its end point is read.
Ends EndsOf(ICurve* curve) {
  Ends e{{kNaN, kNaN}, {kNaN, kNaN}, kNaN, 0};
  ISegmentCollection* c = nullptr;
  EXPECT_EQ(curve->QueryInterface(IID_ISegmentCollection, reinterpret_cast<void**>(&c)), S_OK);
  c->get_SegmentCount(&e.segments);
  curve->get_Length(&e.length);
  // An empty curve keeps the NaN end points; without this test the last index would be -1.
  if (e.segments) {
    ISegment* s = nullptr;
    c->get_Segment(0, &s);
    s->QueryWKSFromPoint(&e.from);
    s->Release();
    c->get_Segment(e.segments - 1, &s);
    s->QueryWKSToPoint(&e.to);
    s->Release();
  }
  c->Release();
  return e;
}

// From 5 to 25 takes 5 of the first line, all 10 of the second and 5 of the third: three pieces,
// length 20. Swapped distances give the same stretch run backwards. A cut exactly at the vertex at
// 10 leaves no zero-length piece, distances outside 0 to 30 are clamped, and equal distances give
// an empty path.
TEST(PathGetSubcurve, PiecesBetweenTwoDistances) {
  struct Case {
    double from, to;
    bool ratio;
    Ends want;
  } cases[] = {
      {5, 25, false, {{5, 0}, {15, 10}, 20, 3}},
      {25, 5, false, {{15, 10}, {5, 0}, 20, 3}},
      {0, 10, false, {{0, 0}, {10, 0}, 10, 1}},
      {0.5, 1, true, {{10, 5}, {20, 10}, 15, 2}},
      {-10, 100, false, {{0, 0}, {20, 10}, 30, 3}},
      {12, 12, false, {{kNaN, kNaN}, {kNaN, kNaN}, 0, 0}},
  };
  std::unique_ptr<HeldPath> path(Staircase());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    ICurve* sub = nullptr;
    ASSERT_EQ(path->i()->GetSubcurve(c.from, c.to, c.ratio ? VARIANT_TRUE : VARIANT_FALSE, &sub), S_OK);
    kovaGeometryType type = kovaGeometryNull;
    sub->get_GeometryType(&type);
    EXPECT_EQ(type, kovaGeometryPath);
    const Ends e = EndsOf(sub);
    EXPECT_EQ(e.segments, c.want.segments);
    EXPECT_NEAR(e.length, c.want.length, 1e-9);
    // An empty result has no end points, and its NaN placeholders would fail the comparison.
    if (c.want.segments) {
      ExpectNear(e.from, c.want.from);
      ExpectNear(e.to, c.want.to);
    }
    sub->Release();
  }
  // The source is not changed.
  double length = 0;
  path->i()->get_Length(&length);
  EXPECT_EQ(length, 30);
}

TEST(PathGetSubcurve, EmptyAndOnePointPaths) {
  HeldPath empty;
  ICurve* sub = nullptr;
  EXPECT_EQ(empty.i()->GetSubcurve(0, 1, VARIANT_FALSE, &sub), VX_E_EMPTY);
  EXPECT_EQ(sub, nullptr);
  EXPECT_EQ(empty.i()->GetSubcurve(0, 1, VARIANT_FALSE, nullptr), E_POINTER);
  // A single vertex has no stretch: an empty path, never a null one.
  HeldPath one({{1, 1}});
  ASSERT_EQ(one.i()->GetSubcurve(0, 1, VARIANT_FALSE, &sub), S_OK);
  ASSERT_NE(sub, nullptr);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  sub->get_IsEmpty(&isEmpty);
  EXPECT_TRUE(isEmpty);
  sub->Release();
}

// Each straight line counts as 1, so the staircase gives 3, and an empty path is a valid question
// with the answer 0.
TEST(PathMaxDenseSegments, SumsTheSegmentsCounts) {
  std::unique_ptr<HeldPath> path(Staircase());
  LONG count = 0;
  ASSERT_EQ(path->path->get_MaxDenseSegments(0.1, &count), S_OK);
  EXPECT_EQ(count, 3);
  HeldPath empty;
  ASSERT_EQ(empty->get_MaxDenseSegments(0.1, &count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(empty->get_MaxDenseSegments(0.1, nullptr), E_POINTER);
}

TEST(PathGeneralize, RefusedOffsetsLeaveThePath) {
  std::unique_ptr<HeldPath> path(Staircase());
  // NaN has its own place in the list because it compares false with everything: a bare test for
  // offset <= 0 would let it through. The path is shared by the three rounds, so its count of 3
  // must survive each of them.
  for (double offset : {0.0, -1.0, kNaN}) {
    EXPECT_EQ(path->i()->Generalize(offset), E_INVALIDARG);
    EXPECT_EQ(path->path->SegmentCount(), 3);
  }
  HeldPath empty;
  EXPECT_EQ(empty.i()->Generalize(1), VX_E_EMPTY);
}

TEST(PathGeneralize, KeepsTheVerticesBeyondTheOffset) {
  // The zigzag's middle vertices deviate by 0.5 from the chord; the corner by 10.
  HeldPath path({{0, 0}, {5, 0.5}, {10, 0}, {15, 0.5}, {20, 0}, {20, 10}});
  ASSERT_EQ(path.i()->Generalize(1), S_OK);
  // With offset 1 the vertices that deviate by 0.5 go, which leaves (0,0) to (20,0) and (20,0) to
  // (20,10), lengths 20 and 10.
  ASSERT_EQ(path->SegmentCount(), 2);
  WKSPoint a{}, b{};
  path->SegmentAt(0)->QueryWKSFromPoint(&a);
  path->SegmentAt(0)->QueryWKSToPoint(&b);
  ExpectNear(a, {0, 0});
  ExpectNear(b, {20, 0});
  double length = 0;
  path.i()->get_Length(&length);
  EXPECT_NEAR(length, 30, 1e-12);

  HeldPath straight({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
  ASSERT_EQ(straight.i()->Generalize(0.01), S_OK);
  EXPECT_EQ(straight->SegmentCount(), 1);
}

TEST(PathGeneralize, KeepsZAtTheKeptPlaces) {
  // The vertex with Z 2 is only 0.001 off the chord and is dropped. The remaining lines must carry
  // Z 1 to 3 and 3 to 4: each Z stays with its vertex and does not shift to the next free place.
  const double zs[] = {1, 2, 3, 4};
  HeldPath path({{0, 0}, {1, 0.001}, {2, 0}, {2, 5}}, zs, 128);
  ASSERT_EQ(path.i()->Generalize(0.1), S_OK);
  ASSERT_EQ(path->SegmentCount(), 2);
  ISegmentZ* z = nullptr;
  ASSERT_EQ(path->SegmentAt(1)->QueryInterface(IID_ISegmentZ, reinterpret_cast<void**>(&z)), S_OK);
  double from = kNaN, to = kNaN;
  z->GetZs(&from, &to);
  EXPECT_EQ(from, 3);
  EXPECT_EQ(to, 4);
  z->Release();
  ASSERT_EQ(path->SegmentAt(0)->QueryInterface(IID_ISegmentZ, reinterpret_cast<void**>(&z)), S_OK);
  z->GetZs(&from, &to);
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 3);
  z->Release();
}

TEST(PathGeneralize, RaisesAnOffsetThatNeedsTooManyLines) {
  // A wide arch needs far more than 100 x 1 + 1000 lines within 1e-9: the offset is raised
  // ten-fold until the curve's count fits, and the answer says so.
  HeldPath path;
  path->Append(NewBezier({{0, 0}, {1e5, 2e5}, {2e5, 2e5}, {3e5, 0}}));
  // S_FALSE still counts as success, so the path has been changed, only with a larger offset than
  // the one asked for.
  ASSERT_EQ(path.i()->Generalize(1e-9), S_FALSE);
  const LONG n = path->SegmentCount();
  EXPECT_GT(n, 1);
  // 1100 is 100 for the single source segment plus 1000. The end points must stay exactly those of
  // the curve, whatever offset was finally used.
  EXPECT_LE(n, 1100);
  WKSPoint a{}, b{};
  path->SegmentAt(0)->QueryWKSFromPoint(&a);
  path->SegmentAt(n - 1)->QueryWKSToPoint(&b);
  ExpectNear(a, {0, 0});
  ExpectNear(b, {3e5, 0});
}

}  // namespace
