// The point-array projection against PROJ called directly, its pass-through cases, horizon
// clips and windows; the envelope split at a longitude window; the poles in a box; units per
// meter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/core/ProjectionOperators.h"
#include "client/GeometryProjectionFakes.h"
#include "unit/geometry/core/UtmFakes.h"

using KOVA::GeometryEnvironmentStatics;
using KOVA::PointProjectionPlan;
using vxtest::client::FakeGCS;
using vxtest::client::FakePCS;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One fake pair for a test: WGS 84 and UTM zone 33 north over it.
struct Systems : vxtest::core::UtmSystems {
  Systems() : UtmSystems(false) {}
};

// Works on its own copy of the points, so the caller's list stays as the input to compare with. X
// and Y sit side by side in a WKSPoint, so each pointer steps by sizeof(WKSPoint) and PROJ writes
// its results back in place; the null pointers with zero counts mean no height and no time. The
// list must hold at least one point, since &points[0] is taken.
std::vector<WKSPoint> ProjTrans(PJ* pj, PJ_DIRECTION direction, std::vector<WKSPoint> points) {
  proj_trans_generic(pj, direction, &points[0].X, sizeof(WKSPoint), points.size(), &points[0].Y, sizeof(WKSPoint),
                     points.size(), nullptr, 0, 0, nullptr, 0, 0);
  return points;
}

// Projects in place and returns the count the call reports. The vector keeps its size, so after a
// clip only the first returned-count entries are meaningful and size() must not be used for them.
LONG Project(ISpatialReference* from, ISpatialReference* to, std::vector<WKSPoint>& points, LONG hint,
             bool wrap = true) {
  return GeometryEnvironmentStatics::s_ProjectWKSPoints(from, to, kovaTransformForward, nullptr,
                                                        static_cast<LONG>(points.size()), points.data(), hint, wrap);
}

TEST(ProjectWKSPoints, PassThroughCasesLeaveThePointsAlone) {
  Systems s;
  // Equality has to be found by comparing definitions here: the pointers differ, unlike in the
  // "same object" case.
  FakeGCS* twin = new FakeGCS();  // another object with the same definition
  struct Case {
    const char* name;
    ISpatialReference* from;
    ISpatialReference* to;
    LONG hint;
  } cases[] = {
      {"hint 16", s.G(), s.P(), 16},
      {"no source", nullptr, s.P(), 7},
      {"no target", s.G(), nullptr, 7},
      {"same object", s.P(), s.P(), 7},
      {"equal definitions", s.G(), static_cast<IGeographicCoordinateSystem2*>(twin), 7},
  };
  for (const Case& c : cases) {
    std::vector<WKSPoint> points{{15, 52}, {16, 53}};
    // Passing through still answers the full count of 2, not 0, so a caller can't tell from the
    // result alone that nothing was projected.
    EXPECT_EQ(Project(c.from, c.to, points, c.hint), 2) << c.name;
    EXPECT_EQ(points[0].X, 15) << c.name;
    EXPECT_EQ(points[1].Y, 53) << c.name;
  }
  // One real point stands behind a count of zero, so data() is a valid address and the check below
  // can show that the point was not touched.
  std::vector<WKSPoint> none{{1, 2}};
  EXPECT_EQ(GeometryEnvironmentStatics::s_ProjectWKSPoints(s.G(), s.P(), kovaTransformForward, nullptr, 0,
                                                           none.data(), 7, true),
            0);
  EXPECT_EQ(none[0].X, 1);
  EXPECT_EQ(s.utm->calls, 0);
  twin->Release();
}

TEST(ProjectWKSPoints, ForwardAndInverseMatchProj) {
  Systems s;
  ASSERT_TRUE(s.utm->Valid());
  // UTM zone 33 is centered on 15 degrees east and reaches 3 degrees to either side. The list
  // takes the center itself, points 5.5 degrees west and 6 degrees east of it, well past the
  // zone's edges, and one at a high latitude just off the center.
  const std::vector<WKSPoint> geographic{{15, 52}, {9.5, 47.25}, {21, 0.5}, {14.999, 80}};
  std::vector<WKSPoint> points = geographic;
  ASSERT_EQ(Project(s.G(), s.P(), points, 7), 4);
  const std::vector<WKSPoint> expected = ProjTrans(s.utm->Operation(), PJ_FWD, geographic);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(points[i].X, expected[i].X, 1e-6) << i;
    EXPECT_NEAR(points[i].Y, expected[i].Y, 1e-6) << i;
  }
  // The inverse runs on the output of the forward call, so it must lead back to the starting
  // longitudes and latitudes. The tolerance of 1e-9 degrees is about a tenth of a millimeter on
  // the ground.
  ASSERT_EQ(Project(s.P(), s.G(), points, 7), 4);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(points[i].X, geographic[i].X, 1e-9) << i;
    EXPECT_NEAR(points[i].Y, geographic[i].Y, 1e-9) << i;
  }
}

TEST(ProjectWKSPoints, InverseToGeographicStartsHalfATurnWestOfTheCentralLongitude) {
  Systems s;
  // Half a turn west of 170 is -10, so the inverse answers in a window from -10 to 350. There -175
  // becomes -175 + 360 = 185.
  s.utm->centralLongitude = 170;
  // Longitude -175 lies east of 170 across the antimeridian: it comes back as 185.
  std::vector<WKSPoint> points = ProjTrans(s.utm->Operation(), PJ_FWD, {{-175, 10}});
  // Wrapping is off so that the range chosen by the inverse itself shows; with it on, 185 would
  // already have been moved.
  ASSERT_EQ(Project(s.P(), s.G(), points, 7, false), 1);
  EXPECT_NEAR(points[0].X, 185, 1e-9);
  // The wrap flag then takes it into the target's window.
  points = ProjTrans(s.utm->Operation(), PJ_FWD, {{-175, 10}});
  // The points had to be projected afresh, because the call above replaced the eastings with
  // longitudes. Now 185 lies past the right edge of the window at 180 and comes back as 185 - 360
  // = -175.
  ASSERT_EQ(Project(s.P(), s.G(), points, 7, true), 1);
  EXPECT_NEAR(points[0].X, -175, 1e-9);
}

TEST(ProjectWKSPoints, SourceHorizonClipCompactsTheSurvivorsInOrder) {
  Systems s;
  // Listed as XMin, YMin, XMax, YMax: eastings from 0 to 1,000,000 and northings from 0 to
  // 10,000,000.
  s.utm->pcsHorizon = {0, 0, 1000000, 10000000};
  const std::vector<WKSPoint> projected = ProjTrans(s.utm->Operation(), PJ_FWD, {{15, 52}, {16, 50}, {17, 51}});
  // The two rejects stand between good points: -5 is below XMin and 2e6 is above XMax. Survivors
  // from places 0, 2 and 4 must end up in 0, 1 and 2, so a caller holding data in parallel arrays
  // can't match them by index afterwards.
  std::vector<WKSPoint> points{projected[0], {-5, 100}, projected[1], {2e6, 100}, projected[2]};
  ASSERT_EQ(Project(s.P(), s.G(), points, 1), 3);
  EXPECT_NEAR(points[0].X, 15, 1e-9);
  EXPECT_NEAR(points[1].X, 16, 1e-9);
  EXPECT_NEAR(points[2].X, 17, 1e-9);
  std::vector<WKSPoint> outside{{-5, 100}, {-6, 100}};
  // An array clipped away entirely gives 0, the same number that a failed projection gives.
  EXPECT_EQ(Project(s.P(), s.G(), outside, 1), 0);
  // Without bit 1 nothing is clipped.
  std::vector<WKSPoint> unclipped{projected[0], {-5, 100}};
  EXPECT_EQ(Project(s.P(), s.G(), unclipped, 0), 2);
}

TEST(ProjectWKSPoints, TargetHorizonWrapsOnceAndKeepsItsBounds) {
  Systems s;
  // This window is 350 degrees wide, not 360, so a longitude can miss it even after a turn. 190
  // becomes -170 and is kept; 175 is above XMax, and one turn back gives -185, below XMin, so it
  // is dropped.
  s.utm->geoHorizon = {-180, -80, 170, 84};
  struct Case {
    WKSPoint in;
    bool kept;
    double lon;  // the longitude the point is projected from
  } cases[] = {
      {{190, 10}, true, -170},   // above XMax: one turn back
      {{-180, 10}, true, -180},  // on XMin: neither moved nor dropped
      {{170, 10}, true, 170},    // on XMax
      {{175, 10}, false, 0},     // between 170 and 180: outside
      {{15, 85}, false, 0},      // above the horizon
  };
  for (const Case& c : cases) {
    std::vector<WKSPoint> points{c.in};
    LONG n = Project(s.G(), s.P(), points, 2);
    ASSERT_EQ(n, c.kept ? 1 : 0) << c.in.X;
    // A dropped point has no expected position; its lon in the table is a filler.
    if (!c.kept) continue;
    const WKSPoint expected = ProjTrans(s.utm->Operation(), PJ_FWD, {{c.lon, c.in.Y}})[0];
    EXPECT_NEAR(points[0].X, expected.X, 1e-6) << c.in.X;
    EXPECT_NEAR(points[0].Y, expected.Y, 1e-6) << c.in.X;
  }
}

TEST(ProjectWKSPoints, OneLostInverseFailsTheArrayButEachPointKeepsItsOutcome) {
  Systems s;
  const std::vector<WKSPoint> projected = ProjTrans(s.utm->Operation(), PJ_FWD, {{15, 52}, {16, 50}, {17, 51}});
  // The limit lies one meter below the easting of the third point. The points at 15 and 16 degrees
  // have smaller eastings, so they still come back.
  s.utm->lostBeyondX = projected[2].X - 1;
  std::vector<WKSPoint> points = projected;
  // One failure makes the whole call answer 0, although two of the three points could be inverted.
  EXPECT_EQ(Project(s.P(), s.G(), points, 7), 0);

  PointProjectionPlan plan;
  // Prepare fixes the two systems, the direction and the hint; RunEach then needs just the points
  // and the wrap flag.
  plan.Prepare(s.P(), s.G(), kovaTransformForward, nullptr, 7);
  points = projected;
  points.push_back({kNaN, 1});
  points.push_back({std::numeric_limits<double>::infinity(), 1});
  // Five points go in and 2 are counted as good. Nothing is compacted here: a failed point keeps
  // its place and gets NaN in both coordinates, even where its Y was a plain 1, so indices still
  // match the input.
  EXPECT_EQ(plan.RunEach(static_cast<LONG>(points.size()), points.data(), true), 2);
  EXPECT_NEAR(points[0].X, 15, 1e-9);
  EXPECT_NEAR(points[1].X, 16, 1e-9);
  EXPECT_TRUE(std::isnan(points[2].X) && std::isnan(points[2].Y));
  EXPECT_TRUE(std::isnan(points[3].X) && std::isnan(points[3].Y));
  EXPECT_TRUE(std::isnan(points[4].X) && std::isnan(points[4].Y));
}

TEST(ProjectWKSPoints, GeographicWindowIsHalfOpenAndWrapsOnce) {
  FakeGCS* from = new FakeGCS();
  FakeGCS* to = new FakeGCS();
  to->left = 0;  // the same datum, its window [0, 360)
  std::vector<WKSPoint> points{{-10, 1}, {360, 2}, {0, 3}, {359.5, 4}, {kNaN, 5}, {-180, 6}};
  // The count includes the NaN point: moving longitudes between windows neither drops nor fails
  // it.
  EXPECT_EQ(Project(static_cast<IGeographicCoordinateSystem2*>(from), static_cast<IGeographicCoordinateSystem2*>(to),
                    points, 7),
            6);
  // One turn is added below 0 and taken off from 360 on: -10 becomes 350, and 360 becomes 0
  // because the right edge is open. The list stops before the NaN, which never compares equal and
  // needs isnan.
  const double expected[] = {350, 0, 0, 359.5};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(points[static_cast<size_t>(i)].X, expected[i]) << i;
  EXPECT_TRUE(std::isnan(points[4].X));
  EXPECT_EQ(points[5].X, 180);
  // Without the wrap flag nothing moves.
  std::vector<WKSPoint> unwrapped{{-10, 1}};
  Project(static_cast<IGeographicCoordinateSystem2*>(from), static_cast<IGeographicCoordinateSystem2*>(to), unwrapped,
          7, false);
  EXPECT_EQ(unwrapped[0].X, -10);
  from->Release();
  to->Release();
}

TEST(ProjectWKSPoints, DegreesToRadiansScaleWithoutATransformationObject) {
  FakeGCS* degrees = new FakeGCS(1);
  FakeGCS* radians = new FakeGCS(2, 3.14159265358979323846);
  radians->left = -3.14159265358979323846;
  // 90 degrees is a quarter turn, so pi/2, 45 gives pi/4 and -180 gives -pi. Wrapping is off,
  // leaving the scale as the one change to the longitudes.
  std::vector<WKSPoint> points{{90, 45}, {-180, -90}};
  EXPECT_EQ(Project(static_cast<IGeographicCoordinateSystem2*>(degrees),
                    static_cast<IGeographicCoordinateSystem2*>(radians), points, 4, false),
            2);
  // Doubles near pi are about 4.4e-16 apart, so the tolerance leaves room for a couple of rounding
  // steps and no more.
  EXPECT_NEAR(points[0].X, M_PI / 2, 1e-15);
  EXPECT_NEAR(points[0].Y, M_PI / 4, 1e-15);
  EXPECT_NEAR(points[1].X, -M_PI, 1e-15);
  degrees->Release();
  radians->Release();
}

TEST(ClipToGCSHorizonEnvelope, SplitsAtTheWindowEdges) {
  FakeGCS* gcs = new FakeGCS();
  struct Case {
    WKSEnvelope in;
    int pieces;
    WKSEnvelope first, second;
  } cases[] = {
      {{170, 0, 190, 10}, 2, {-180, 0, -170, 10}, {170, 0, 180, 10}},
      {{-190, 0, -170, 10}, 2, {-180, 0, -170, 10}, {170, 0, 180, 10}},
      {{530, 0, 550, 10}, 2, {-180, 0, -170, 10}, {170, 0, 180, 10}},
      {{-20, -5, 30, 5}, 1, {-20, -5, 30, 5}, {}},
      {{1e15 + 10, 0, 1e15 + 20, 10}, -1, {}, {}},  // far away: closed-form turns, any split
  };
  for (const Case& c : cases) {
    WKSEnvelope out[2] = {};
    // The output array holds two pieces, the most a box in this table is split into. The part from
    // 180 to 190 comes back as -180 to -170 and is listed first, so pieces run from west to east
    // and not in the order of the input.
    int n = GeometryEnvironmentStatics::s_ClipToGCSHorizon(c.in, gcs, out);
    if (c.pieces < 0) {
      // Near 1e15 neighboring doubles are 0.125 apart, so exact edges can't be asked for and half
      // a degree of slack is given. Taking off one turn at a time would need some 2.8e12 steps.
      ASSERT_GE(n, 1);
      for (int i = 0; i < n; ++i) {
        EXPECT_GE(out[i].XMin, -180.5);
        EXPECT_LE(out[i].XMax, 180.5);
      }
      continue;
    }
    ASSERT_EQ(n, c.pieces) << c.in.XMin;
    const WKSEnvelope* expected[2] = {&c.first, &c.second};
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(out[i].XMin, expected[i]->XMin, 1e-9) << c.in.XMin << " piece " << i;
      EXPECT_NEAR(out[i].XMax, expected[i]->XMax, 1e-9) << c.in.XMin << " piece " << i;
      // Latitudes are compared exactly because only longitudes are shifted.
      EXPECT_EQ(out[i].YMin, c.in.YMin);
      EXPECT_EQ(out[i].YMax, c.in.YMax);
    }
  }
  WKSEnvelope out[2];
  // A bound that is NaN or infinite yields no pieces instead of an envelope with bad edges.
  EXPECT_EQ(GeometryEnvironmentStatics::s_ClipToGCSHorizon({kNaN, 0, 1, 1}, gcs, out), 0);
  EXPECT_EQ(GeometryEnvironmentStatics::s_ClipToGCSHorizon({0, 0, std::numeric_limits<double>::infinity(), 1}, gcs, out),
            0);
  gcs->Release();
}

TEST(PolesInEnvelope, CountsPolesByLocationAndGeometry) {
  Systems s;
  // The poles lie at y = 100 and y = -100 on the line x = 0, so a box from x = 50 to 60 misses
  // both, whatever its height.
  s.utm->northPole = {0, 100};
  s.utm->southPole = {0, -100};
  struct Case {
    kovaSRPoleLocation nl, sl;
    kovaSRPoleGeometry ng, sg;
    WKSEnvelope box;
    int byLocation, byGeometry;
  } cases[] = {
      {kovaSRPoleCenter, kovaSRPoleOutside, kovaSRPolePoint, kovaSRPoleLine, {-10, -10, 10, 200}, 1, 1},
      {kovaSRPoleCenter, kovaSRPoleCenter, kovaSRPolePoint, kovaSRPolePoint, {-10, -200, 10, 200}, 3, 3},
      {kovaSRPoleInside, kovaSRPoleInside, kovaSRPoleCurve, kovaSRPolePoint, {-10, -200, 10, 0}, 0, 2},
      {kovaSRPoleInside, kovaSRPoleInside, kovaSRPolePoint, kovaSRPoleCurve, {-10, -200, 10, 0}, 0, 0},
      {kovaSRPoleCenter, kovaSRPoleCenter, kovaSRPolePoint, kovaSRPolePoint, {50, -200, 60, 200}, 0, 0},
      {kovaSRPoleBoundary, kovaSRPoleBoundary, kovaSRPoleLine, kovaSRPoleLine, {-10, -200, 10, 200}, 0, 0},
  };
  for (const Case& c : cases) {
    s.utm->northLocation = c.nl;
    s.utm->southLocation = c.sl;
    s.utm->northGeometry = c.ng;
    s.utm->southGeometry = c.sg;
    // Both answers are bit sets: 1 for the north pole, 2 for the south, 3 for both. By location a
    // pole inside the box counts when it is kovaSRPoleCenter, by geometry when it is
    // kovaSRPolePoint; the third case thus gives 0 and 2. Starting from -1 shows that a zero was
    // really written.
    int l = -1, g = -1;
    EXPECT_EQ(GeometryEnvironmentStatics::s_PolesInEnvelope(&c.box, s.utm, &l, &g), S_OK);
    EXPECT_EQ(l, c.byLocation);
    EXPECT_EQ(g, c.byGeometry);
  }
}

TEST(UnitsPerMeter, ByKindOfSystem) {
  Systems s;
  // Starts as true, so the first check proves that the call clears the flag.
  bool unknown = true;
  EXPECT_DOUBLE_EQ(GeometryEnvironmentStatics::s_UnitsPerMeter(s.P(), &unknown), 1.0);
  EXPECT_FALSE(unknown);
  // A geographic system answers in degrees per meter: half a turn over 20,000 kilometers, 180 /
  // 20,000,000 = 0.000009.
  EXPECT_NEAR(GeometryEnvironmentStatics::s_UnitsPerMeter(s.G(), &unknown), 180.0 / 20000000.0, 1e-18);
  EXPECT_FALSE(unknown);
  // Without a system the answer is 1.0, the same as for a metric one, so the flag alone tells the
  // two apart.
  EXPECT_EQ(GeometryEnvironmentStatics::s_UnitsPerMeter(nullptr, &unknown), 1.0);
  EXPECT_TRUE(unknown);
}

}  // namespace
