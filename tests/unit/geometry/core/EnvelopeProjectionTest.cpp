// The envelope's projection: the image's extremes against the boundary of the box projected
// point by point by PROJ, the cases with nothing to do, horizons, windows and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "geometry/core/Envelope.h"
#include "unit/geometry/polycurves/PolygonFromShape.h"
#include "client/GeometryProjectionFakes.h"
#include "unit/geometry/core/UtmFakes.h"
#include "vexa/results.h"

using KOVA::DeleteGlobals;

using KOVA::Envelope;
using vxtest::client::FakeGCS;
using vxtest::client::FakePCS;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The base is built first, so gcs is already set when the initializer of polar reads it. The
// destructor body runs before the base's, so polar is released while the base is still whole.
struct Systems : vxtest::core::UtmSystems {
  FakePCS* polar = new FakePCS("EPSG:3413", 3413, gcs);  // polar stereographic north
  Systems() : UtmSystems(true) { polar->centralLongitude = -45; }
  ~Systems() { polar->Release(); }
};

// Holds the one reference to a new envelope and releases it at the end of the scope, also when an
// ASSERT leaves the test early. An Env must not be copied, since both copies would release the
// same envelope.
struct Env {
  Envelope* e = new Envelope(static_cast<IUnknown*>(nullptr));
  Env(const WKSEnvelope& box, ISpatialReference* sr) {
    WKSEnvelope b = box;
    e->PutWKSCoords(&b);
    e->putref_SpatialReference(sr);
  }
  ~Env() { e->Release(); }
  Envelope* operator->() const { return e; }
  WKSEnvelope Box() const {
    WKSEnvelope b;
    e->QueryWKSCoords(&b);
    return b;
  }
};

// The extremes of the box's boundary sampled at n points and projected by PROJ.
WKSEnvelope BoundaryImage(PJ* pj, PJ_DIRECTION direction, const WKSEnvelope& box, int n) {
  std::vector<WKSPoint> points;
  points.reserve(static_cast<size_t>(n));
  const int perSide = n / 4;
  for (int side = 0; side < 4; ++side)
    for (int i = 0; i < perSide; ++i) {
      const double s = static_cast<double>(i) / perSide;
      switch (side) {
        case 0: points.push_back({box.XMin + s * (box.XMax - box.XMin), box.YMin}); break;
        case 1: points.push_back({box.XMax, box.YMin + s * (box.YMax - box.YMin)}); break;
        case 2: points.push_back({box.XMax - s * (box.XMax - box.XMin), box.YMax}); break;
        default: points.push_back({box.XMin, box.YMax - s * (box.YMax - box.YMin)}); break;
      }
    }
  // PROJ writes the results over the input. X and Y lie interleaved in the points, so both strides
  // are the size of a whole WKSPoint, and the null arrays of length 0 leave out height and time.
  proj_trans_generic(pj, direction, &points[0].X, sizeof(WKSPoint), points.size(), &points[0].Y, sizeof(WKSPoint),
                     points.size(), nullptr, 0, 0, nullptr, 0, 0);
  // Starts inside out, so the first usable point sets all four sides. If no point is usable, the
  // inverted box comes back as it is.
  WKSEnvelope e{1e300, 1e300, -1e300, -1e300};
  for (const WKSPoint& p : points) {
    // PROJ marks a point it cannot transform with HUGE_VAL in its coordinates, so looking at X is
    // enough to drop the pair.
    if (!std::isfinite(p.X) || std::fabs(p.X) > 1e30) continue;
    e.XMin = std::min(e.XMin, p.X);
    e.YMin = std::min(e.YMin, p.Y);
    e.XMax = std::max(e.XMax, p.X);
    e.YMax = std::max(e.YMax, p.Y);
  }
  return e;
}

void ExpectBox(const WKSEnvelope& got, const WKSEnvelope& expected, double tol, const char* what) {
  EXPECT_NEAR(got.XMin, expected.XMin, tol) << what;
  EXPECT_NEAR(got.YMin, expected.YMin, tol) << what;
  EXPECT_NEAR(got.XMax, expected.XMax, tol) << what;
  EXPECT_NEAR(got.YMax, expected.YMax, tol) << what;
}

TEST(EnvelopeProjection, GeographicBoxToProjectedMatchesItsProjectedBoundary) {
  Systems s;
  // The bottom edge's lowest point lies on the central meridian, between the corners.
  const WKSEnvelope boxes[] = {{10, 40, 20, 60}, {-30, -70, 60, 75}, {14.9, 0.1, 15.1, 0.2}, {0, -10, 30, 10}};
  for (const WKSEnvelope& box : boxes) {
    Env e(box, s.G());
    ASSERT_EQ(e->Project(s.P()), S_OK);
    const WKSEnvelope expected = BoundaryImage(s.utm->Operation(), PJ_FWD, box, 100000);
    // 10^5 samples miss an extreme by far less than a centimetre on these boxes.
    ExpectBox(e.Box(), expected, 0.01, "utm");
    ISpatialReference* sr = nullptr;
    e->get_SpatialReference(&sr);
    EXPECT_NE(sr, nullptr);
    if (sr) sr->Release();
  }
}

TEST(EnvelopeProjection, ProjectedBoxToGeographicMatchesItsInverseBoundary) {
  Systems s;
  // Both boxes are centred on x = 500000, the easting of a UTM central meridian, so the highest
  // latitude lies in the middle of the top edge and not at a corner.
  const WKSEnvelope boxes[] = {{300000, 4500000, 700000, 6500000}, {-200000, 1000000, 1200000, 2000000}};
  for (const WKSEnvelope& box : boxes) {
    Env e(box, s.P());
    ASSERT_EQ(e->Project(s.G()), S_OK);
    const WKSEnvelope expected = BoundaryImage(s.utm->Operation(), PJ_INV, box, 100000);
    // One centimetre in degrees.
    ExpectBox(e.Box(), expected, 1e-6, "geographic");
  }
}

TEST(EnvelopeProjection, NothingToDoKeepsTheBoxAndSwapsTheReference) {
  Systems s;
  // A second object with the same definition as the source: equality must be found by content, as
  // the pointers differ.
  FakeGCS* twin = new FakeGCS();
  const WKSEnvelope box{10, 40, 20, 60};
  struct Case {
    const char* name;
    ISpatialReference* from;
    ISpatialReference* to;
  } cases[] = {
      {"no source", nullptr, s.P()},
      {"no target", s.G(), nullptr},
      {"equal definitions", s.G(), static_cast<IGeographicCoordinateSystem2*>(twin)},
  };
  for (const Case& c : cases) {
    Env e(box, c.from);
    EXPECT_EQ(e->Project(c.to), S_FALSE) << c.name;
    ExpectBox(e.Box(), box, 0, c.name);
    ISpatialReference* sr = nullptr;
    e->get_SpatialReference(&sr);
    // The reference follows the target even when there was nothing to project: without a target
    // the envelope ends with none.
    EXPECT_EQ(sr != nullptr, c.to != nullptr) << c.name;
    if (sr) sr->Release();
  }
  Env empty({kNaN, kNaN, kNaN, kNaN}, s.G());
  EXPECT_EQ(empty->Project(s.P()), S_FALSE);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  empty->get_IsEmpty(&isEmpty);
  EXPECT_EQ(isEmpty, VARIANT_TRUE);
  twin->Release();
}

TEST(EnvelopeProjection, HintsAndDensificationArgumentsDoNotChangeTheBox) {
  Systems s;
  const WKSEnvelope box{10, 40, 20, 60};
  Env reference(box, s.G());
  reference->Project(s.P());
  for (LONG hint : {0, 1, 2, 4, 7, 16, 255}) {
    Env e(box, s.G());
    e->Project5(s.P(), hint);
    ExpectBox(e.Box(), reference.Box(), 0, "Project5");
  }
  Env e(box, s.G());
  e->ProjectEx(s.P(), kovaTransformForward, nullptr, VARIANT_TRUE, 1.0, 0.5);
  ExpectBox(e.Box(), reference.Box(), 0, "ProjectEx");
}

TEST(EnvelopeProjection, APointProjectsAsAPoint) {
  Systems s;
  Env e({15, 52, 15, 52}, s.G());
  ASSERT_EQ(e->Project(s.P()), S_OK);
  // A box of no width and height has no edges to search, so its image is the one point PROJ gives,
  // repeated for both corners.
  std::vector<WKSPoint> p{{15, 52}};
  proj_trans_generic(s.utm->Operation(), PJ_FWD, &p[0].X, sizeof(WKSPoint), 1, &p[0].Y, sizeof(WKSPoint), 1, nullptr,
                     0, 0, nullptr, 0, 0);
  ExpectBox(e.Box(), {p[0].X, p[0].Y, p[0].X, p[0].Y}, 1e-6, "point");
  // Outside the target's horizon: empty.
  Env outside({150, 10, 150, 10}, s.G());
  // Being beyond the horizon is no failure: the answer is S_OK with an empty envelope, unlike a
  // failing projection, which answers VX_E_EMPTY.
  EXPECT_EQ(outside->Project(s.P()), S_OK);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  outside->get_IsEmpty(&isEmpty);
  EXPECT_EQ(isEmpty, VARIANT_TRUE);
}

TEST(EnvelopeProjection, WholeWorldGivesTheTargetsHorizon) {
  Systems s;
  // Round figures that are no image of the world's edges, compared with tolerance 0, so they can
  // only have come from the horizon itself.
  s.utm->pcsHorizon = {-5e6, -9e6, 6e6, 9.5e6};
  Env world({-180, -90, 180, 90}, s.G());
  ASSERT_EQ(world->Project(s.P()), S_OK);
  ExpectBox(world.Box(), s.utm->pcsHorizon, 0, "projected target");
  FakeGCS* other = new FakeGCS(4269);
  // With its left edge at 0 the target's window runs from 0 to 360, and the whole world has to
  // come out in that window instead of -180 to 180.
  other->left = 0;
  Env world2({-180, -90, 180, 90}, s.G());
  ASSERT_EQ(world2->Project(static_cast<IGeographicCoordinateSystem2*>(other)), S_OK);
  ExpectBox(world2.Box(), {0, -90, 360, 90}, 0, "geographic target");
  other->Release();
}

TEST(EnvelopeProjection, ABoxWestOfTheWindowMovesEastByWholeTurns) {
  Systems s;
  const WKSEnvelope box{10, 40, 20, 60};
  Env reference(box, s.G());
  reference->Project(s.P());
  // Three turns west puts the box at -1070 to -1060, two turns east at 730 to 740. Both must land
  // on the image of 10 to 20.
  for (double turns : {-3.0, -1.0, 2.0, 5.0}) {
    Env e({box.XMin + 360 * turns, box.YMin, box.XMax + 360 * turns, box.YMax}, s.G());
    ASSERT_EQ(e->Project(s.P()), S_OK) << turns;
    ExpectBox(e.Box(), reference.Box(), 0.01, "moved");
  }
}

TEST(EnvelopeProjection, TheTargetHorizonCutsTheImage) {
  Systems s;
  s.utm->geoHorizon = {-30, -80, 60, 84};
  // The part of the box east of the horizon (60) is cut away before the forward projection.
  const WKSEnvelope box{40, 10, 80, 30};
  Env e(box, s.G());
  ASSERT_EQ(e->Project(s.P()), S_OK);
  const WKSEnvelope expected = BoundaryImage(s.utm->Operation(), PJ_FWD, {40, 10, 60, 30}, 100000);
  ExpectBox(e.Box(), expected, 0.01, "cut");
  Env outside({120, 10, 150, 30}, s.G());
  EXPECT_TRUE(SUCCEEDED(outside->Project(s.P())));
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  outside->get_IsEmpty(&isEmpty);
  EXPECT_EQ(isEmpty, VARIANT_TRUE);
}

TEST(EnvelopeProjection, AProjectedBoxOutsideItsHorizonIsEmpty) {
  Systems s;
  s.utm->pcsHorizon = {0, 0, 1000000, 9000000};
  Env e({2e6, 1e6, 3e6, 2e6}, s.P());
  EXPECT_EQ(e->Project(s.G()), S_OK);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  e->get_IsEmpty(&isEmpty);
  EXPECT_EQ(isEmpty, VARIANT_TRUE);
}

TEST(EnvelopeProjection, PointsWithoutAnInverseNeverEnterTheExtremes) {
  Systems s;
  const WKSEnvelope box{300000, 4500000, 700000, 6500000};
  s.utm->lostBeyondX = 600000;  // the east side and part of the others have no pre-image
  Env e(box, s.P());
  ASSERT_EQ(e->Project(s.G()), S_OK);
  const WKSEnvelope b = e.Box();
  for (double v : {b.XMin, b.YMin, b.XMax, b.YMax}) EXPECT_TRUE(std::isfinite(v));
  const WKSEnvelope full = BoundaryImage(s.utm->Operation(), PJ_INV, box, 100000);
  // The full image includes the lost corners at x = 700000, so the cut one must end further west,
  // while the west side at 300000 is still there to bound XMin.
  EXPECT_LT(b.XMax, full.XMax);
  EXPECT_GE(b.XMin, full.XMin - 1e-6);
}

TEST(EnvelopeProjection, FailuresEmptyTheEnvelopeAndStillSwapTheReference) {
  Systems s;
  s.utm->failForward = true;
  Env e({10, 40, 20, 60}, s.G());
  EXPECT_EQ(e->Project(s.P()), VX_E_EMPTY);
  VARIANT_BOOL isEmpty = VARIANT_FALSE;
  e->get_IsEmpty(&isEmpty);
  EXPECT_EQ(isEmpty, VARIANT_TRUE);
  ISpatialReference* sr = nullptr;
  e->get_SpatialReference(&sr);
  EXPECT_NE(sr, nullptr);
  if (sr) sr->Release();
  // Switched off again, so that the next answer comes from the infinite coordinate alone.
  s.utm->failForward = false;
  Env infinite({10, 40, std::numeric_limits<double>::infinity(), 60}, s.G());
  EXPECT_EQ(infinite->Project(s.P()), E_INVALIDARG);
  infinite->get_IsEmpty(&isEmpty);
  EXPECT_EQ(isEmpty, VARIANT_TRUE);
}

TEST(EnvelopeProjection, ImagesOfMoreThanTwentyRingsWidenTheLastBoxInsteadOfVanishing) {
  Systems s;
  // A horizon of 25 islands, every one a degree square; the box covers the whole horizon, so
  // the image is the islands themselves.
  vxtest::Form f;
  f.type = 5;
  for (int i = 0; i < 25; ++i) {
    // The islands step 5 degrees east and cycle through five rows: the first is at (-60, -20), the
    // last starts at (60, 0) and ends at (61, 1), which gives the box set below.
    const double x = -60 + 5.0 * i, y = -20 + (i % 5) * 5.0;
    // A part is the index of its ring's first point, and xy holds two numbers a point: 0, 5, 10
    // and so on for closed rings of five points.
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    const double ring[] = {x, y, x, y + 1, x + 1, y + 1, x + 1, y, x, y};
    f.xy.insert(f.xy.end(), std::begin(ring), std::end(ring));
  }
  f.box[0] = -60;
  f.box[1] = -20;
  f.box[2] = 61;
  f.box[3] = 1;
  s.utm->SetGeoHorizonPolygon(vxtest::polycurves::ReadPolygon<IGeometry>(f, IID_IGeometry));
  s.utm->geoHorizon = {-60, -20, 61, 1};
  s.utm->pcsHorizon = {0, 0, 1, 1};
  Env e({-1, -1, 2, 2}, s.P());
  WKSEnvelope list[Envelope::c_MaxProjectedEnvelopes];
  LONG count = 0;
  ASSERT_EQ(e->ProjectExImpl(s.G(), kovaTransformForward, nullptr, 7, &count, list), S_OK);
  // A geographic target keeps room for a split pair: 19 boxes, the islands beyond the
  // nineteenth in the last one.
  ASSERT_EQ(count, Envelope::c_MaxProjectedEnvelopes - 1);
  // Taken in order, eighteen islands have a box each and the last box spans the other seven, from
  // x = 30 to 61.
  EXPECT_NEAR(list[count - 1].XMax, 61, 1e-9);
  EXPECT_NEAR(list[0].XMin, -60, 1e-9);
  ASSERT_EQ(e->Project(s.G()), S_OK);
  ExpectBox(e.Box(), {-60, -20, 61, 1}, 1e-9, "union");
}

TEST(EnvelopeProjection, GeoNormalizeFromLongitude) {
  Systems s;
  // Normalizing from -180 turns -170 to 170 into 170 to 190: the old right edge becomes the left
  // one, and the old left edge comes a turn later, -170 + 360. The box 10 to 20 moves to 10 - 360
  // = -350 and 20 - 360 = -340.
  struct Case {
    WKSEnvelope in;
    WKSEnvelope out;
  } cases[] = {
      {{-170, 0, 170, 10}, {170, 0, 190, 10}},
      {{-20, 0, -10, 10}, {-20, 0, -10, 10}},
      {{10, 0, 20, 10}, {-350, 0, -340, 10}},  // wholly past the cut: a whole turn back, width kept
  };
  for (const Case& c : cases) {
    Env e(c.in, s.G());
    EXPECT_EQ(e->GeoNormalizeFromLongitude(-180), S_OK);
    const WKSEnvelope b = e.Box();
    EXPECT_EQ(b.XMin, c.out.XMin) << c.in.XMin;
    EXPECT_EQ(b.XMax, c.out.XMax) << c.in.XMin;
  }
  Env none({0, 0, 1, 1}, nullptr);
  EXPECT_EQ(none->GeoNormalizeFromLongitude(0), VX_E_NO_GEOGRAPHIC_SYSTEM);
}

TEST(EnvelopeProjectionThreads, EachThreadProjectsWithItsOwnWorkingValues) {
  // The projection writes the thread's working values; threads with their own systems must
  // not see each other's.
  const WKSEnvelope box{10, 40, 20, 60};
  WKSEnvelope expected;
  {
    Systems s;
    Env e(box, s.G());
    e->Project(s.P());
    expected = e.Box();
  }
  std::vector<std::thread> threads;
  // One counter a thread, so no two threads write the same element. They are read only after the
  // joins.
  std::vector<int> bad(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      Systems s;
      for (int i = 0; i < 20; ++i) {
        Env e(box, s.G());
        e->Project(s.P());
        const WKSEnvelope b = e.Box();
        if (std::fabs(b.XMin - expected.XMin) > 1e-6 || std::fabs(b.YMax - expected.YMax) > 1e-6) ++bad[t];
      }
      DeleteGlobals();  // no library entry here to do it at thread exit
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(bad[t], 0) << t;
}

}  // namespace
