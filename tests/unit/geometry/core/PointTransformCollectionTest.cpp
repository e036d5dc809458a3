// The multipoint's Transform over its point collection: every point moves in one call of the
// transformation, empty points stay empty, a geographic transformation gives the collection
// and its points the other end, and a refusing one leaves every point where it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "client/GeometryProjectionFakes.h"
#include "geometry/core/Multipoint.h"
#include "support/ErrorRecord.h"
#include "unit/geometry/core/PointTransformFakes.h"
#include "unit/geometry/core/multipoint/MultipointTesting.h"
#include "vexa/results.h"

using KOVA::ComPtr;
using vxtest::core::Coords;
using vxtest::core::Mp;
using vxtest::core::Shift;
using vxtest::client::FakeGCS;
using vxtest::client::FakePCS;
using vxtest::client::SameObject;

namespace {

// Each test fills a multipoint under a reference from Systems, runs Transform with a fake whose
// results are plain sums, and reads coordinates, references and extent back through the public
// interfaces. The fake counts its calls and keeps the last point count, which shows how the
// collection was handed over. A pair of NaN coordinates stands for an empty point.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Owns one creation reference to each system and drops it in the destructor. g1 must stay declared
// before utm, because members are initialised in declaration order and utm's initialiser reads g1.
struct Systems {
  FakeGCS* g1 = new FakeGCS(4267);
  FakeGCS* g2 = new FakeGCS(4326);
  FakePCS* utm = new FakePCS("EPSG:32633", 32633, g1);
  Systems() {
    utm->centralLongitude = 15;
    // The horizon reaches 90 degrees to either side of the central longitude: 15 - 90 = -75 and 15
    // + 90 = 105.
    utm->geoHorizon = {-75, -80, 105, 84};
  }
  ~Systems() {
    utm->Release();
    g2->Release();
    g1->Release();
  }
  ISpatialReference* G1() const { return static_cast<IGeographicCoordinateSystem2*>(g1); }
  ISpatialReference* G2() const { return static_cast<IGeographicCoordinateSystem2*>(g2); }
  ISpatialReference* P() const { return static_cast<IProjectedCoordinateSystem5*>(utm); }
};

// Takes the vector by value so that SetWKSPoints gets a writable buffer even when the caller's
// vector is const. A failed ASSERT leaves only this helper, not the test that called it.
void Fill(Mp& mp, std::vector<WKSPoint> points, ISpatialReference* sr) {
  mp->putref_SpatialReference(sr);
  ASSERT_EQ(mp->SetWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
}

// Gives back a borrowed pointer: its count is dropped before the return, so it may be used only
// while someone else, here Systems, still holds the object. Null means that the geometry has no
// reference.
ISpatialReference* ReferenceOf(IGeometry* g) {
  ISpatialReference* sr = nullptr;
  g->get_SpatialReference(&sr);
  if (sr) sr->Release();
  return sr;
}

ISpatialReference* PointReference(Mp& mp, LONG i) {
  IPoint* p = nullptr;
  mp->get_Point(i, &p);
  ISpatialReference* sr = ReferenceOf(p);
  p->Release();
  return sr;
}

bool PointEmpty(Mp& mp, LONG i) {
  IPoint* p = nullptr;
  mp->get_Point(i, &p);
  // Starts as false, so a call that writes nothing reads as "not empty" and fails the check for an
  // empty point.
  VARIANT_BOOL e = VARIANT_FALSE;
  p->get_IsEmpty(&e);
  p->Release();
  return e != VARIANT_FALSE;
}

WKSEnvelope Extent(Mp& mp) {
  WKSEnvelope e{};
  IEnvelope* env = nullptr;
  mp->get_Envelope(&env);
  env->QueryCoords(&e.XMin, &e.YMin, &e.XMax, &e.YMax);
  env->Release();
  return e;
}

TEST(PointTransformCollection, GeographicTransformationMovesEveryPointInOneCall) {
  Systems s;
  Mp mp;
  Fill(mp, {{10, 48}, {11, 49}, {kNaN, kNaN}, {12, 50}}, s.G1());
  EXPECT_DOUBLE_EQ(Extent(mp).XMax, 12);  // the cached extent must not survive
  Shift t(s.G1(), s.G2(), 0.5, -0.25);
  ASSERT_EQ(mp->Transform(kovaTransformForward, t.T()), S_OK);
  EXPECT_EQ(t->calls, 1);
  // The empty point is counted too. NaN + 0.5 is still NaN, so it can travel with the others and
  // every point keeps its index.
  EXPECT_EQ(t->lastCount, 4);
  const std::vector<WKSPoint> got = Coords(mp.p);
  const WKSPoint expected[] = {{10.5, 47.75}, {11.5, 48.75}, {kNaN, kNaN}, {12.5, 49.75}};
  ASSERT_EQ(got.size(), 4u);
  for (size_t i = 0; i < got.size(); ++i) {
    // NaN equals nothing, itself included, so the empty point is checked by its state and not by
    // its coordinates.
    if (std::isnan(expected[i].X)) {
      EXPECT_TRUE(PointEmpty(mp, static_cast<LONG>(i)));
      continue;
    }
    EXPECT_DOUBLE_EQ(got[i].X, expected[i].X);
    EXPECT_DOUBLE_EQ(got[i].Y, expected[i].Y);
  }
  // 12 + 0.5; a 12 here would be the extent read before the move.
  EXPECT_DOUBLE_EQ(Extent(mp).XMax, 12.5);
  EXPECT_TRUE(SameObject(ReferenceOf(static_cast<IGeometry5*>(mp.p)), s.G2()));
  // The points handed out must agree with the collection, the empty one at index 2 included.
  for (LONG i = 0; i < 4; ++i) EXPECT_TRUE(SameObject(PointReference(mp, i), s.G2()));
}

TEST(PointTransformCollection, ProjectedPointsMoveThroughTheirGeographicSystem) {
  Systems s;
  std::vector<WKSPoint> start{{500000, 5761038}, {450000, 5500000}};
  std::vector<WKSPoint> geographic = start;
  // Works out the expected longitudes and latitudes in place with the projection's own inverse. X
  // and Y lie interleaved in the WKSPoint array, hence the stride of one whole point for both.
  proj_trans_generic(s.utm->Operation(), PJ_INV, &geographic[0].X, sizeof(WKSPoint), 2, &geographic[0].Y,
                     sizeof(WKSPoint), 2, nullptr, 0, 0, nullptr, 0, 0);
  Mp mp;
  Fill(mp, start, s.P());
  Shift t(s.G1(), s.G2(), 0.001, 0.002);
  ASSERT_EQ(mp->Transform(kovaTransformForward, t.T()), S_OK);
  const std::vector<WKSPoint> got = Coords(mp.p);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].X, geographic[i].X + 0.001, 1e-9);
    EXPECT_NEAR(got[i].Y, geographic[i].Y + 0.002, 1e-9);
  }
  EXPECT_TRUE(SameObject(ReferenceOf(static_cast<IGeometry5*>(mp.p)), s.G2()));
}

TEST(PointTransformCollection, RefusingTransformationLeavesEveryPoint) {
  Systems s;
  // The projected case matters most: its points need unprojecting before the transformation is
  // asked, and a refusal must not leave those interim values behind.
  for (ISpatialReference* sr : {s.G1(), s.P()}) {
    Mp mp;
    const std::vector<WKSPoint> start{{10, 48}, {11, 49}};
    Fill(mp, start, sr);
    Shift t(s.G1(), s.G2(), 1, 1);
    t->refuse = true;
    EXPECT_EQ(mp->Transform(kovaTransformForward, t.T()), t->c_refusal);
    const std::vector<WKSPoint> got = Coords(mp.p);
    for (size_t i = 0; i < got.size(); ++i) {
      // Exact equality on purpose: the coordinates must be untouched, not projected back to nearly
      // the same place.
      EXPECT_EQ(got[i].X, start[i].X);
      EXPECT_EQ(got[i].Y, start[i].Y);
    }
    EXPECT_TRUE(SameObject(ReferenceOf(static_cast<IGeometry5*>(mp.p)), sr));
  }
}

TEST(PointTransformCollection, ClientTransformationKeepsTheReference) {
  Systems s;
  Mp mp;
  Fill(mp, {{1, 2}, {3, 4}}, s.G1());
  Shift t(nullptr, nullptr, 10, 20);
  // The fake now denies IGeoTransformation, so its null ends play no part.
  t->geographic = false;
  ASSERT_EQ(mp->Transform(kovaTransformReverse, t.T()), S_OK);
  const std::vector<WKSPoint> got = Coords(mp.p);
  // The reverse direction subtracts: 3 - 10 = -7 and 4 - 20 = -16.
  EXPECT_DOUBLE_EQ(got[1].X, -7);
  EXPECT_DOUBLE_EQ(got[1].Y, -16);
  EXPECT_TRUE(SameObject(ReferenceOf(static_cast<IGeometry5*>(mp.p)), s.G1()));
}

TEST(PointTransformCollection, EmptyCollectionTakesTheOtherEndWithoutACall) {
  Systems s;
  Mp mp;
  mp->putref_SpatialReference(s.G1());
  Shift t(s.G1(), s.G2(), 1, 1);
  ASSERT_EQ(mp->Transform(kovaTransformForward, t.T()), S_OK);
  // No points means nothing to ask, yet the reference still moves from G1 to G2.
  EXPECT_EQ(t->calls, 0);
  EXPECT_TRUE(SameObject(ReferenceOf(static_cast<IGeometry5*>(mp.p)), s.G2()));
}

// The Z shift moves every point's Z in the one call that moves their coordinates.
TEST(PointTransformCollection, ZShiftMovesTheZOfEveryPoint) {
  Systems s;
  Mp mp;
  Fill(mp, {{1, 2}, {3, 4}}, s.G1());
  mp->put_ZAware(VARIANT_TRUE);
  double z[2] = {10, 20};
  ComPtr<IPointCollection> points;
  ASSERT_EQ(points.QueryFrom(static_cast<IGeometry5*>(mp.p)), S_OK);
  for (LONG i = 0; i < 2; ++i) {
    ComPtr<IPoint> p;
    points->get_Point(i, p.Address());
    p->put_Z(z[i]);
    // Hands the changed point back, so the collection itself holds the Z before the transformation
    // runs.
    points->UpdatePoint(i, p.Get());
  }
  // Moves X by 1 and Z by -3, so 10 becomes 7 and 20 becomes 17. The fake's TransformPointsFF
  // writes X and Y only; the Z change has to come from the multipoint applying the offset that
  // IZShift reports.
  vxtest::core::ZShiftMove t(1, 0, 0, -3);
  ASSERT_EQ(mp->Transform(kovaTransformForward, t.T()), S_OK);
  EXPECT_EQ(t.calls, 1);
  for (LONG i = 0; i < 2; ++i) {
    ComPtr<IPoint> p;
    points->get_Point(i, p.Address());
    double got = 0;
    p->get_Z(&got);
    EXPECT_EQ(got, z[i] - 3) << i;
  }
  EXPECT_DOUBLE_EQ(Coords(mp.p)[1].X, 4);
  EXPECT_EQ(mp->Transform(kovaTransformForward, nullptr), E_POINTER);
}

}  // namespace
