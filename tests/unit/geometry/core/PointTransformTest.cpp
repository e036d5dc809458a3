// The point's Transform: any client transformation moves X and Y; a geographic one also moves
// the point between its two ends, through the geographic system of a projected point, and a
// refusing one leaves the point as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/GeometryProjectionFakes.h"
#include "geometry/core/Point.h"
#include "support/ErrorRecord.h"
#include "unit/geometry/core/PointTransformFakes.h"
#include "vexa/results.h"

using KOVA::Point;
using vxtest::core::Shift;
using vxtest::client::FakeGCS;
using vxtest::client::FakePCS;
using vxtest::client::SameObject;

namespace {

// Each test makes a Systems, then a Shift or ZShiftMove and a point held by Pt, calls Transform
// once and compares coordinates, reference and flags with worked values. The tables of cases run
// the same steps over directions, starting references and Z offsets, with a fresh point and
// transformation for each row. Systems is declared first, so it is destroyed last and the borrowed
// reference pointers stay valid throughout a test.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two datums and a UTM zone over the first.
struct Systems {
  FakeGCS* g1 = new FakeGCS(4267);
  FakeGCS* g2 = new FakeGCS(4326);
  FakePCS* utm = new FakePCS("EPSG:32633", 32633, g1);
  FakePCS* utm2 = new FakePCS("EPSG:32633", 32634, g2);
  Systems() {
    // Both zones get the same centre and horizon; they differ in the geographic system beneath
    // them, g1 for utm and g2 for utm2.
    for (FakePCS* p : {utm, utm2}) {
      p->centralLongitude = 15;
      p->geoHorizon = {-75, -80, 105, 84};
    }
  }
  ~Systems() {
    utm2->Release();
    utm->Release();
    g2->Release();
    g1->Release();
  }
  ISpatialReference* G1() const { return static_cast<IGeographicCoordinateSystem2*>(g1); }
  ISpatialReference* G2() const { return static_cast<IGeographicCoordinateSystem2*>(g2); }
  ISpatialReference* P() const { return static_cast<IProjectedCoordinateSystem5*>(utm); }
  ISpatialReference* P2() const { return static_cast<IProjectedCoordinateSystem5*>(utm2); }
};

// Owns the creation reference of one Point and releases it at the end of the scope. Copying is
// deleted because two holders would release the same reference twice.
struct Pt {
  Point* p;
  Pt(double x, double y, ISpatialReference* sr) : p(new Point(x, y, sr)) {}
  ~Pt() { p->Release(); }
  Pt(const Pt&) = delete;
  Pt& operator=(const Pt&) = delete;
  Point* operator->() const { return p; }
  WKSPoint XY() const {
    // Starts as NaN, so a query that writes nothing cannot pass for a real coordinate.
    WKSPoint q{kNaN, kNaN};
    p->QueryCoords(&q.X, &q.Y);
    return q;
  }
  bool Empty() const {
    VARIANT_BOOL e = VARIANT_FALSE;
    p->get_IsEmpty(&e);
    return e != VARIANT_FALSE;
  }
  bool Changed() const {
    VARIANT_BOOL c = VARIANT_FALSE;
    p->get_Changed(&c);
    return c != VARIANT_FALSE;
  }
  // The pointer is borrowed, its count already dropped; it serves for comparing identity while
  // Systems holds the object.
  ISpatialReference* Sr() const {
    ISpatialReference* sr = nullptr;
    p->get_SpatialReference(&sr);
    if (sr) sr->Release();
    return sr;
  }
};

// Unprojects one point with the system's own PROJ operation. The point comes by value, so the
// caller's start stays as it was for building the projected point.
WKSPoint Inverse(FakePCS* pcs, WKSPoint p) {
  proj_trans_generic(pcs->Operation(), PJ_INV, &p.X, sizeof(WKSPoint), 1, &p.Y, sizeof(WKSPoint), 1, nullptr, 0, 0,
                     nullptr, 0, 0);
  return p;
}

TEST(PointTransform, ClientTransformationMovesCoordinatesAndKeepsTheReference) {
  Systems s;
  const struct {
    kovaTransformDirection direction;
    double x, y;
  } cases[] = {{kovaTransformForward, 11.5, 48.25}, {kovaTransformReverse, 8.5, 47.75}};
  for (const auto& c : cases) {
    Shift t(s.G1(), s.G2(), 1.5, 0.25);
    t->geographic = false;
    // The values are small and the reference is projected on purpose: had the point been
    // unprojected first, the result would not be the plain sum 10 + 1.5 = 11.5.
    Pt p(10, 48, s.P());
    // Clears the flag first, so that a set flag afterwards can only come from Transform.
    p->put_Changed(VARIANT_FALSE);
    ASSERT_EQ(p->Transform(c.direction, t.T()), S_OK);
    EXPECT_DOUBLE_EQ(p.XY().X, c.x);
    EXPECT_DOUBLE_EQ(p.XY().Y, c.y);
    EXPECT_TRUE(p.Changed());
    // Not a geographic transformation: no projection first, no new reference after.
    EXPECT_TRUE(SameObject(p.Sr(), s.P()));
    EXPECT_EQ(t->lastCount, 1);
  }
}

TEST(PointTransform, GeographicTransformationMovesThePointToTheOtherEnd) {
  Systems s;
  const struct {
    kovaTransformDirection direction;
    bool withReference;  // else the point has none and starts in the end the run starts from
    double x, y;
    bool endsInG2;
  } cases[] = {
      {kovaTransformForward, true, 11, 49, true},
      {kovaTransformReverse, true, 9, 47, false},
      {kovaTransformForward, false, 11, 49, true},
      {kovaTransformReverse, false, 9, 47, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction);
    Shift t(s.G1(), s.G2(), 1, 1);
    // A forward run starts in G1 and a reverse one in G2. A point without a reference gets no
    // projection, and still ends with the reference of the end it was moved to.
    Pt p(10, 48, c.withReference ? (c.direction == kovaTransformForward ? s.G1() : s.G2()) : nullptr);
    ASSERT_EQ(p->Transform(c.direction, t.T()), S_OK);
    EXPECT_DOUBLE_EQ(p.XY().X, c.x);
    EXPECT_DOUBLE_EQ(p.XY().Y, c.y);
    EXPECT_TRUE(SameObject(p.Sr(), c.endsInG2 ? s.G2() : s.G1()));
  }
}

TEST(PointTransform, ProjectedPointMovesThroughItsGeographicSystem) {
  Systems s;
  // An easting of 500000 lies on the zone's central meridian, so the unprojected longitude is 15
  // degrees and the shifted one 15.001.
  const WKSPoint start{500000, 5761038};
  const WKSPoint geographic = Inverse(s.utm, start);
  Shift t(s.G1(), s.G2(), 0.001, -0.002);
  Pt p(start.X, start.Y, s.P());
  ASSERT_EQ(p->Transform(kovaTransformForward, t.T()), S_OK);
  EXPECT_NEAR(p.XY().X, geographic.X + 0.001, 1e-9);
  EXPECT_NEAR(p.XY().Y, geographic.Y - 0.002, 1e-9);
  EXPECT_TRUE(SameObject(p.Sr(), s.G2()));
}

TEST(PointTransform, ProjectedEndLeavesThePointInItsGeographicSystem) {
  // The transformation answers longitudes and latitudes: labelling them with a projected
  // system would misplace the point.
  Systems s;
  // Both ends are projected here, while the point starts in G1, the system beneath the first end.
  // It is shifted as degrees, 10 + 1 = 11, and takes G2, the system beneath the second end.
  Shift t(s.P(), s.P2(), 1, 1);
  Pt p(10, 48, s.G1());
  ASSERT_EQ(p->Transform(kovaTransformForward, t.T()), S_OK);
  EXPECT_DOUBLE_EQ(p.XY().X, 11);
  EXPECT_TRUE(SameObject(p.Sr(), s.G2()));
}

TEST(PointTransform, RefusingTransformationLeavesThePointAsItWas) {
  Systems s;
  const struct {
    double x, y;
    ISpatialReference* sr;
  } cases[] = {{10, 48, s.G1()}, {500000, 5761038, s.P()}, {10, 48, nullptr}};
  // The three starts are a geographic point, one that needs unprojecting first, and one without a
  // reference.
  for (const auto& c : cases) {
    Shift t(s.G1(), s.G2(), 1, 1);
    t->refuse = true;
    Pt p(c.x, c.y, c.sr);
    p->put_Changed(VARIANT_FALSE);
    EXPECT_EQ(p->Transform(kovaTransformForward, t.T()), t->c_refusal);
    EXPECT_EQ(p.XY().X, c.x);
    EXPECT_EQ(p.XY().Y, c.y);
    // In the last case this expects null: a refused run must not give the point the reference of
    // either end.
    EXPECT_TRUE(SameObject(p.Sr(), c.sr));
    // The flag was cleared above, so a refused run must not mark the point as changed.
    EXPECT_FALSE(p.Changed());
  }
}

TEST(PointTransform, PlaceOutsideCoverageEmptiesThePoint) {
  Systems s;
  // With a shift of zero, only the NaN answer can empty the point. The run still succeeds and the
  // point takes the far end's reference.
  Shift t(s.G1(), s.G2(), 0, 0);
  t->outsideCoverage = true;
  Pt p(10, 48, s.G1());
  ASSERT_EQ(p->Transform(kovaTransformForward, t.T()), S_OK);
  EXPECT_TRUE(p.Empty());
  EXPECT_TRUE(SameObject(p.Sr(), s.G2()));
}

// A transformation's Z shift reaches the Z of Z-aware points only, and only when it is finite.
TEST(PointTransform, ZShiftMovesTheZOfZAwarePoints) {
  const struct {
    bool zAware;
    double z, zOffset, expectedZ;
  } cases[] = {
      {true, 3, 5, 8},
      {true, 3, kNaN, 3},
      {true, 3, std::numeric_limits<double>::infinity(), 3},
      {true, kNaN, 5, kNaN},  // an empty Z stays empty
      {false, 3, 5, kNaN},    // not Z aware: no Z to move
  };
  for (const auto& c : cases) {
    vxtest::core::ZShiftMove t(1, 2, 0, c.zOffset);
    // The point needs no reference, since ZShiftMove does not answer IGeoTransformation. X and Y
    // move to 11 and 50 in every row, whatever becomes of the Z offset.
    Pt p(10, 48, nullptr);
    if (c.zAware) {
      // Awareness is switched on before the Z is given, so the point has a Z to hold.
      p->put_ZAware(VARIANT_TRUE);
      p->put_Z(c.z);
    }
    EXPECT_EQ(p->Transform(kovaTransformForward, t.T()), S_OK);
    EXPECT_EQ(p.XY().X, 11);
    EXPECT_EQ(p.XY().Y, 50);
    double z = 0;
    if (c.zAware) {
      p->get_Z(&z);
      // NaN compares unequal to itself, so an expected NaN needs its own test.
      if (std::isnan(c.expectedZ))
        EXPECT_TRUE(std::isnan(z));
      else
        EXPECT_EQ(z, c.expectedZ);
    }
  }
}

TEST(PointTransform, NullTransformationIsRefused) {
  Pt p(1, 2, nullptr);
  EXPECT_EQ(p->Transform(kovaTransformForward, nullptr), E_POINTER);
  // The refused call left X alone.
  EXPECT_EQ(p.XY().X, 1);
}

}  // namespace
