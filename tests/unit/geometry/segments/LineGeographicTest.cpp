// The line across the edge of a geographic system: the shift by a full turn, and the geodesic
// densification against GeographicLib's geodesic line at equal arc lengths, over the poles
// and across the edge of the longitude range. Each case leaves the thread's projection values
// as it found them.
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "client/GeometryProjectionFakes.h"
#include "framework/ProjectionScope.h"
#include "framework/ThreadGlobals.h"
#include "geometry/segments/Line.h"
#include "support/ErrorRecord.h"
#include "unit/geometry/segments/Held.h"
#include "unit/geometry/segments/LineThreadValues.h"
#include "vexa/results.h"

using KOVA::ComPtr;
using KOVA::DeleteGlobals;
using KOVA::ProjectionValuesScope;

using KOVA::Line;
using vxtest::client::FakeGCS;
using vxtest::client::FakePCS;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kPi = std::acos(-1.0);
const double kDegree = kPi / 180;
const double kWgsA = 6378137.0;
const double kWgsF = 1 / 298.257223563;
const double kWgsE2 = (2 - kWgsF) * kWgsF;

using vxtest::segments::Values;

WKSPoint From(Line* l) {
  WKSPoint a{}, b{};
  l->QueryWKSCoords(&a, &b);
  return a;
}
WKSPoint To(Line* l) {
  WKSPoint a{}, b{};
  l->QueryWKSCoords(&a, &b);
  return b;
}

// ---- GeographicShift ------------------------------------------------------------------------

TEST(LineGeographicShift, EndsWestOfTheLongitudeMoveByATurn) {
  FakeGCS* degrees = new FakeGCS(4326, 180);
  FakeGCS* radians = new FakeGCS(104000, kPi);
  const struct {
    FakeGCS* gcs;
    WKSPoint from, to;
    double at;
    HRESULT hr;
    WKSPoint wantFrom, wantTo;
  } cases[] = {
      {degrees, {-10, 0}, {-5, 0}, 0, S_OK, {350, 0}, {355, 0}},
      {degrees, {10, 0}, {20, 0}, 0, S_OK, {10, 0}, {20, 0}},
      {degrees, {-10, 0}, {10, 0}, 0, E_FAIL, {-10, 0}, {10, 0}},
      {degrees, {-170, 0}, {175, 0}, 0, S_OK, {190, 0}, {175, 0}},
      {degrees, {175, 5}, {-170, 6}, 0, S_OK, {175, 5}, {190, 6}},
      // The longitude itself is not west; ends exactly a half turn apart wrap.
      {degrees, {0, 0}, {30, 0}, 0, S_OK, {0, 0}, {30, 0}},
      {degrees, {-90, 0}, {90, 0}, 0, S_OK, {270, 0}, {90, 0}},
      {radians, {-3, 0.5}, {-2.5, 0.5}, 0, S_OK, {-3 + 2 * kPi, 0.5}, {-2.5 + 2 * kPi, 0.5}},
      {radians, {-3, 0}, {3, 0}, 0, S_OK, {-3 + 2 * kPi, 0}, {3, 0}},
      {radians, {-0.5, 0}, {0.5, 0}, 0, E_FAIL, {-0.5, 0}, {0.5, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.X);
    vxtest::HeldLine l(new Line(c.from, c.to, static_cast<IGeographicCoordinateSystem2*>(c.gcs)));
    const Values before = Values::Now();
    EXPECT_EQ(l->GeographicShift(c.at), c.hr);
    EXPECT_TRUE(Values::Now() == before);
    EXPECT_DOUBLE_EQ(From(l.line).X, c.wantFrom.X);
    EXPECT_DOUBLE_EQ(From(l.line).Y, c.wantFrom.Y);
    EXPECT_DOUBLE_EQ(To(l.line).X, c.wantTo.X);
    EXPECT_DOUBLE_EQ(To(l.line).Y, c.wantTo.Y);
  }
  radians->Release();
  degrees->Release();
}

TEST(LineGeographicShift, HalfTurnComesFromTheCallerOrTheLinesOwnSystem) {
  // Without a geographic or projected system and without a caller's half turn: refused.
  {
    vxtest::HeldLine bare(-10, 0, -5, 0);
    const Values before = Values::Now();
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(bare->GeographicShift(0), VX_E_NO_GEOGRAPHIC_SYSTEM);
    EXPECT_EQ(vxtest::ErrorDescription(), L"The geometry has no geographic coordinate system.");
    EXPECT_TRUE(Values::Now() == before);
    EXPECT_EQ(From(bare.line).X, -10);
  }
  // A caller's half turn serves a line without a system, and stays the caller's.
  {
    vxtest::HeldLine bare(-1, 0, -0.5, 0);
    ProjectionValuesScope caller;
    caller.SetGCSParams(kPi, 1e-9);
    const Values before = Values::Now();
    EXPECT_EQ(bare->GeographicShift(0), S_OK);
    EXPECT_TRUE(Values::Now() == before);
    EXPECT_DOUBLE_EQ(From(bare.line).X, -1 + 2 * kPi);
  }
  // A projected system gives its geographic system's half turn.
  {
    FakeGCS* gcs = new FakeGCS(4326, 180);
    FakePCS* pcs = new FakePCS("EPSG:32633", 32633, gcs);
    vxtest::HeldLine l(new Line(WKSPoint{-20, 1}, WKSPoint{-15, 1}, static_cast<IProjectedCoordinateSystem5*>(pcs)));
    const Values before = Values::Now();
    EXPECT_EQ(l->GeographicShift(0), S_OK);
    EXPECT_TRUE(Values::Now() == before);
    EXPECT_DOUBLE_EQ(From(l.line).X, 340);
    EXPECT_DOUBLE_EQ(To(l.line).X, 345);
    l->SetEmpty();
    pcs->Release();
    gcs->Release();
  }
}

// ---- GeodesicDensify ------------------------------------------------------------------------

// The lines of one densification, released at the end.
struct Pieces {
  LONG count = -1;
  ILine** lines = reinterpret_cast<ILine**>(1);
  ~Pieces() {
    if (count > 0 && lines)
      for (LONG i = 0; i < count; ++i) lines[i]->Release();
    if (count > 0) delete[] lines;
  }
  WKSPoint From(LONG i) const { return End(i, true); }
  WKSPoint To(LONG i) const { return End(i, false); }
  WKSPoint End(LONG i, bool from) const {
    WKSPoint p{kNaN, kNaN};
    ComPtr<ISegment> s;
    if (SUCCEEDED(s.QueryFrom(lines[i]))) from ? s->QueryWKSFromPoint(&p) : s->QueryWKSToPoint(&p);
    return p;
  }
};

// The caller's projection values for a geographic system in degrees with the given window.
struct DegreeValues {
  ProjectionValuesScope scope;
  explicit DegreeValues(double left) {
    scope.SetGCSParams(180, 2e-7 / kDegree);
    scope.SetLeftLongitude(left);
  }
};

void Densify(const WKSPoint& a, const WKSPoint& b, double e2, double maxLength, Pieces& out) {
  vxtest::HeldLine l(new Line(a, b, nullptr));
  const Values before = Values::Now();
  l->GeodesicDensify(kWgsA, e2, kDegree, maxLength, &out.count, &out.lines);
  EXPECT_TRUE(Values::Now() == before);
}

TEST(LineGeodesicDensify, VerticesLieOnTheGeodesicAtEqualArcLengths) {
  const GeographicLib::Geodesic wgs(kWgsA, kWgsF);
  const struct {
    double left;
    WKSPoint from, to;
    double pieces;  // D / max, away from a whole number
  } cases[] = {
      {-180, {10, 20}, {80, 50}, 7.5},
      {-180, {-73.8, 40.6}, {2.55, 49.0}, 12.3},
      {-180, {151.2, -33.9}, {-118.4, 33.9}, 20.6},  // across the edge of the range
      {0, {350, 10}, {370, 12}, 4.4},                  // a window from 0: continuous past 360
      {-180, {0.001, 0}, {0.002, 0.0005}, 2.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.X);
    DegreeValues values(c.left);
    double distance = 0, azimuth = 0, back = 0;
    wgs.Inverse(c.from.Y, c.from.X, c.to.Y, c.to.X, distance, azimuth, back);
    const GeographicLib::GeodesicLine line = wgs.Line(c.from.Y, c.from.X, azimuth);
    Pieces p;
    Densify(c.from, c.to, kWgsE2, distance / c.pieces, p);
    const LONG n = static_cast<LONG>(std::ceil(c.pieces));
    ASSERT_EQ(p.count, n);
    EXPECT_EQ(p.From(0).X, c.from.X);
    EXPECT_EQ(p.From(0).Y, c.from.Y);
    EXPECT_EQ(p.To(n - 1).X, c.to.X);
    EXPECT_EQ(p.To(n - 1).Y, c.to.Y);
    for (LONG i = 1; i < n; ++i) {
      double lat = 0, lon = 0;
      line.Position(distance * i / n, lat, lon);
      const WKSPoint v = p.From(i);
      // The walk is continuous from the from point: the peer's longitude a whole turn away.
      const double turns = std::round((v.X - lon) / 360);
      EXPECT_NEAR(v.X, lon + 360 * turns, 1e-9) << i;
      EXPECT_NEAR(v.Y, lat, 1e-9) << i;
      EXPECT_LT(std::fabs(v.X - p.From(i - 1).X), 90) << i;
      EXPECT_EQ(p.To(i - 1).X, v.X);
      EXPECT_EQ(p.To(i - 1).Y, v.Y);
    }
  }
}

TEST(LineGeodesicDensify, QuarterOfTheEquatorOnASphere) {
  DegreeValues values(-180);
  const double quarter = kWgsA * kPi / 2;  // (0, 0) to (90, 0) on the sphere of radius a
  Pieces p;
  Densify({0, 0}, {90, 0}, 0, quarter / 4 * 1.01, p);
  ASSERT_EQ(p.count, 4);
  const double inner[] = {22.5, 45, 67.5};
  for (LONG i = 0; i < 3; ++i) {
    EXPECT_NEAR(p.To(i).X, inner[i], 1e-9);
    EXPECT_NEAR(p.To(i).Y, 0, 1e-9);
    EXPECT_EQ(p.From(i + 1).X, p.To(i).X);
  }
}

TEST(LineGeodesicDensify, APoleCrossedEitherWayIsWalkedOver) {
  const struct {
    WKSPoint from, to;
    double pole;
  } cases[] = {
      {{10, 80}, {-170, 80}, 90},
      {{-170, 80}, {10, 80}, 90},
      {{-10, -75}, {170, -75}, -90},
      {{170, -75}, {-10, -75}, -90},
  };
  const GeographicLib::Geodesic wgs(kWgsA, kWgsF);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.X);
    DegreeValues values(-180);
    double distance = 0, azimuth = 0, back = 0;
    wgs.Inverse(c.from.Y, c.from.X, c.to.Y, c.to.X, distance, azimuth, back);
    Pieces p;
    const double pieces = 6.5;  // the pole falls inside the fourth of seven steps
    Densify(c.from, c.to, kWgsE2, distance / pieces, p);
    ASSERT_EQ(p.count, 7 + 3);
    // Geodesic points before the pole, then up, along the pole line and down.
    LONG up = -1;
    for (LONG i = 0; i < p.count; ++i)
      if (p.To(i).Y == c.pole) {
        up = i;
        break;
      }
    ASSERT_EQ(up, 3);
    const WKSPoint before = p.From(3), after = p.To(6);
    EXPECT_EQ(p.To(3).X, before.X);
    EXPECT_EQ(p.To(4).X, (before.X + after.X) / 2);
    EXPECT_EQ(p.To(4).Y, c.pole);
    EXPECT_EQ(p.To(5).X, after.X);
    EXPECT_EQ(p.To(5).Y, c.pole);
    EXPECT_NE(after.Y, c.pole);
    // The points on either side of the pole are the geodesic's, on their own meridians.
    EXPECT_NEAR(before.X, c.from.X, 1e-9);
    EXPECT_NEAR(after.X, c.to.X, 1e-9);
    const GeographicLib::GeodesicLine line = wgs.Line(c.from.Y, c.from.X, azimuth);
    double lat = 0, lon = 0;
    line.Position(distance * 4 / 7, lat, lon);
    EXPECT_NEAR(after.Y, lat, 1e-9);
    for (LONG i = 0; i + 1 < p.count; ++i) EXPECT_EQ(p.To(i).X, p.From(i + 1).X);
    EXPECT_EQ(p.To(p.count - 1).X, c.to.X);
  }
}

TEST(LineGeodesicDensify, PiecesShareTheLinesAttributesEvenly) {
  DegreeValues values(-180);
  vxtest::HeldLine l(new Line(WKSPoint{0, 0}, WKSPoint{0, 40}, nullptr));
  l->put_AttributeAwareness(kovaAttrZ);
  ASSERT_EQ(l->SetZs(0, 80), S_OK);
  double distance = 0;
  GeographicLib::Geodesic(kWgsA, kWgsF).Inverse(0, 0, 40, 0, distance);
  Pieces p;
  l->GeodesicDensify(kWgsA, kWgsE2, kDegree, distance / 7.6, &p.count, &p.lines);
  ASSERT_EQ(p.count, 8);
  for (LONG i = 0; i < p.count; ++i) {
    ComPtr<ISegmentZ2> z;
    ASSERT_EQ(z.QueryFrom(p.lines[i]), S_OK);
    double a = kNaN, b = kNaN;
    ASSERT_EQ(z->GetZs(&a, &b), S_OK);
    EXPECT_NEAR(a, 10.0 * i, 1e-9);
    EXPECT_NEAR(b, 10.0 * (i + 1), 1e-9);
    ComPtr<IGeometry> g;
    ASSERT_EQ(g.QueryFrom(p.lines[i]), S_OK);
    ComPtr<ISpatialReference> sr;
    g->get_SpatialReference(sr.Address());
    EXPECT_FALSE(sr);
  }
}

TEST(LineGeodesicDensify, UnusableLengthsAndCountsMakeNothing) {
  DegreeValues values(-180);
  double distance = 0;
  GeographicLib::Geodesic(kWgsA, kWgsF).Inverse(0, 0, 40, 30, distance);
  const struct {
    WKSPoint from, to;
    double maxLength;
  } cases[] = {
      {{0, 0}, {30, 40}, kNaN},
      {{0, 0}, {30, 40}, 0},
      {{0, 0}, {30, 40}, -1000},
      {{0, 0}, {30, 40}, distance / 1.5e7},  // beyond ten million pieces
      {{0, 0}, {30, 40}, distance / 1e300},
      {{12, 34}, {12, 34}, 1000},   // no length
      {{0, 0}, {30, 95}, 1000},     // beyond the pole: no geodesic
      {{kNaN, 0}, {30, 40}, 1000},  // empty
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxLength);
    Pieces p;
    Densify(c.from, c.to, kWgsE2, c.maxLength, p);
    EXPECT_EQ(p.count, 0);
    EXPECT_EQ(p.lines, nullptr);
  }
  // An unusable spheroid or unit makes nothing either.
  vxtest::HeldLine l(new Line(WKSPoint{0, 0}, WKSPoint{30, 40}, nullptr));
  for (const double e2 : {-0.1, 1.0, kNaN}) {
    Pieces p;
    l->GeodesicDensify(kWgsA, e2, kDegree, 1000, &p.count, &p.lines);
    EXPECT_EQ(p.count, 0);
  }
  Pieces p;
  l->GeodesicDensify(kWgsA, kWgsE2, 0, 1000, &p.count, &p.lines);
  EXPECT_EQ(p.count, 0);
}

}  // namespace

namespace {

// Each thread walks with its own window: the values one thread sets never reach another.
TEST(LineGeodesicDensifyThreads, EachThreadWalksInItsOwnWindow) {
  const GeographicLib::Geodesic wgs(kWgsA, kWgsF);
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const double left = t % 2 ? 0 : -180;  // the same line, seen from two windows
      const WKSPoint from{t % 2 ? 350.0 : -10.0, 10}, to{t % 2 ? 370.0 : 10.0, 12};
      double distance = 0, azimuth = 0, back = 0;
      wgs.Inverse(from.Y, from.X, to.Y, to.X, distance, azimuth, back);
      const GeographicLib::GeodesicLine line = wgs.Line(from.Y, from.X, azimuth);
      for (int round = 0; round < 200; ++round) {
        DegreeValues values(left);
        Pieces p;
        vxtest::HeldLine l(new Line(from, to, nullptr));
        l->GeodesicDensify(kWgsA, kWgsE2, kDegree, distance / 5.5, &p.count, &p.lines);
        if (p.count != 6) {
          ++wrong;
          continue;
        }
        for (LONG i = 1; i < p.count; ++i) {
          double lat = 0, lon = 0;
          line.Position(distance * i / 6, lat, lon);
          const WKSPoint v = p.From(i);
          const double expectedX = lon + 360 * std::round((from.X - lon) / 360);
          if (!(std::fabs(v.X - expectedX) <= 1e-9) || !(std::fabs(v.Y - lat) <= 1e-9)) ++wrong;
        }
      }
      DeleteGlobals();  // no library entry here to do it at thread exit
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
