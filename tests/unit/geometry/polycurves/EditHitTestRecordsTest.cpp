// The hit test read from records: a geometry of plain records and the same geometry with every
// segment an object answer alike, bit for bit, and the winner's own object confirms the
// distance and point; a 10^5-segment part is searched without an object per segment; and the
// polygon's centroid test answers the failure of a centroid it cannot bring up to date.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "client/AllocationHooks.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/Ring.h"
#include "SameAnswerFixture.h"
#include "support/ErrorRecord.h"
#include "support/ObjectCounts.h"
#include "support/PolyShapeBytes.h"
#include "vexa/results.h"

using KOVA::ComPtr;

namespace {

using vxtest::polycurves::Bits;
using vxtest::polycurves::Form;

ComPtr<IPoint> HitRecordsPoint(double x, double y) {
  ComPtr<IPoint> p;
  p.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
  if (!std::isnan(x)) p->PutCoords(x, y);
  return p;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct HitAnswer {
  HRESULT hr = E_UNEXPECTED;
  double x = -7, y = -7, z = -7, m = -7, distance = -7;
  LONG part = -7, segment = -7;
  VARIANT_BOOL right = 7, hit = 7;
};

HitAnswer AskHit(const vxtest::polycurves::Geometry& g, WKSPoint q, double radius, LONG types) {
  HitAnswer a;
  ComPtr<IPoint> query = HitRecordsPoint(q.X, q.Y), out = HitRecordsPoint(NAN, NAN);
  a.hr = g.Face<IHitTest>()->HitTest(query.Get(), radius, types, out.Get(), &a.distance, &a.part, &a.segment,
                                     &a.right, &a.hit);
  out->QueryCoords(&a.x, &a.y);
  ComPtr<IZAware> za;
  VARIANT_BOOL aware = VARIANT_FALSE;
  if (SUCCEEDED(za.QueryFrom(out.Get())) && za->get_ZAware(&aware) == S_OK && aware) out->get_Z(&a.z);
  ComPtr<IMAware> ma;
  if (SUCCEEDED(ma.QueryFrom(out.Get())) && ma->get_MAware(&aware) == S_OK && aware) out->get_M(&a.m);
  return a;
}

void ExpectSameHit(const HitAnswer& a, const HitAnswer& b) {
  EXPECT_EQ(a.hr, b.hr);
  EXPECT_EQ(a.hit, b.hit);
  EXPECT_TRUE(SameBits(a.x, b.x)) << Bits(a.x) << " " << Bits(b.x);
  EXPECT_TRUE(SameBits(a.y, b.y)) << Bits(a.y) << " " << Bits(b.y);
  EXPECT_TRUE(SameBits(a.z, b.z)) << Bits(a.z) << " " << Bits(b.z);
  EXPECT_TRUE(SameBits(a.m, b.m)) << Bits(a.m) << " " << Bits(b.m);
  EXPECT_TRUE(SameBits(a.distance, b.distance)) << Bits(a.distance) << " " << Bits(b.distance);
  EXPECT_EQ(a.part, b.part);
  EXPECT_EQ(a.segment, b.segment);
  EXPECT_EQ(a.right, b.right);
}

// A polyline of uneven lines with Z and M in two parts, an empty part and a one-point part
// between them.
Form HitRecordsPolyline() {
  Form f = vxtest::polycurves::Shape(false, {0, 4, 4, 5}, {0.1, 0.3, 3.7, 1.9, 4.05, -2.2, 9.3, 0.7, 12, 5, 20.5, 0,
                                                  20.25, 7.125, 26.75, 3.5});
  f.type = 50 | vxtest::kZ | vxtest::kM | vxtest::kCurves;
  f.z = f.m = f.curves = true;  // an empty curve block
  f.zs = {1, 2.5, NAN, 4, 9, 3, 7, 11};
  f.ms = {0.25, 1, 2, -1e300, 5, 6, 7.5, 8};
  f.zRange[0] = 1, f.zRange[1] = 11, f.mRange[0] = 0.25, f.mRange[1] = 8;
  return f;
}

struct HitQuery {
  WKSPoint q;
  double radius;
};

// Records, and the same geometry with an object in every slot, answer every search alike; the
// winning segment's own object measures the same distance and nearest point.
TEST(EditHitTestRecords, RecordsAnswerAsObjectsBitForBit) {
  const struct {
    const char* name;
    bool polygon;
    Form form;
  } shapes[] = {
      {"lines with Z and M", false, HitRecordsPolyline()},
      {"curved ring around a hole", true, vxtest::polycurves::CurvedRing()},
      {"attributed rings", true, vxtest::polycurves::AttributedRings()},
  };
  const HitQuery queries[] = {
      {{2.3, 1.4}, -1},      {{4.05, -2.2}, 0.5}, {{6.6, -0.31}, 3},   {{0, 10}, -1},     {{10.2, 9.7}, 1e-3},
      {{5, 5}, -1},          {{1.5, 1.5}, 0.7},   {{20.4, 3.1}, -1},   {{-3, -3}, 2},      {{3, 4}, 2.5},
      {{12, 5}, 0},          {{8.25, 2.5}, -1},   {{2.9999, 1}, 1e-3}, {{100, -50}, -1},
  };
  const LONG kinds[] = {kovaGeometryPartVertex, kovaGeometryPartMidpoint, kovaGeometryPartBoundary};
  int hits = 0;
  for (const auto& shape : shapes) {
    vxtest::polycurves::Geometry records(shape.polygon, vxtest::polycurves::WithOwnBox(shape.form), true);
    vxtest::polycurves::Geometry objects(shape.polygon, vxtest::polycurves::WithOwnBox(shape.form), true);
    objects.PromoteEverySegment();
    for (const HitQuery& q : queries) {
      for (LONG kind : kinds) {
        SCOPED_TRACE(std::string(shape.name) + " kind " + std::to_string(kind) + " at " + std::to_string(q.q.X) +
                     "," + std::to_string(q.q.Y));
        const HitAnswer a = AskHit(records, q.q, q.radius, kind);
        ExpectSameHit(a, AskHit(objects, q.q, q.radius, kind));
        hits += a.hr == S_OK;
        if (kind != kovaGeometryPartBoundary || a.hr != S_OK) continue;
        ComPtr<IGeometry> part;
        ASSERT_EQ(objects.Face<IGeometryCollection>()->get_Geometry(a.part, part.Address()), S_OK);
        ComPtr<ISegmentCollection> segments;
        ASSERT_EQ(segments.QueryFrom(part.Get()), S_OK);
        ComPtr<ISegment> winner;
        ASSERT_EQ(segments->get_Segment(a.segment, winner.Address()), S_OK);
        ComPtr<IPoint> query = HitRecordsPoint(q.q.X, q.q.Y), nearest = HitRecordsPoint(NAN, NAN);
        double d = NAN;
        winner->QueryPointAndDistance(kovaNoExtension, query.Get(), VARIANT_FALSE, nearest.Get(), nullptr, &d,
                                      nullptr);
        double x = NAN, y = NAN;
        nearest->QueryCoords(&x, &y);
        EXPECT_TRUE(SameBits(d, a.distance)) << Bits(d) << " " << Bits(a.distance);
        EXPECT_TRUE(SameBits(x, a.x) && SameBits(y, a.y));
      }
    }
  }
  EXPECT_GT(hits, 60);  // most searches find something: the table tests answers, not misses
}

// A zigzag of 10^5 lines searched for its midpoints and its boundary: a fixed handful of
// objects and allocations, the winner's object among them.
TEST(EditHitTestRecords, SearchesMakeNoObjectPerSegment) {
  constexpr int n = 100000;
  Form f = vxtest::polycurves::Shape(false, {0}, {});
  for (int i = 0; i < n; ++i) {
    f.xy.push_back(i);
    f.xy.push_back(i % 2 ? 1.0 : 0.0);
  }
  vxtest::polycurves::Geometry g(false, vxtest::polycurves::WithOwnBox(f), true);
  for (LONG kind : {LONG(kovaGeometryPartMidpoint), LONG(kovaGeometryPartBoundary)}) {
    SCOPED_TRACE(kind);
    ComPtr<IPoint> query = HitRecordsPoint(76543.5, 0.4), out = HitRecordsPoint(NAN, NAN);
    ComPtr<IHitTest> hit = g.Face<IHitTest>();
    double distance = 0;
    LONG part = -1, segment = -1;
    VARIANT_BOOL right = VARIANT_FALSE, found = VARIANT_FALSE;
    vxtest::CountObjects objects;
    vxtest::CountAllocations allocations;
    ASSERT_EQ(hit->HitTest(query.Get(), -1, kind, out.Get(), &distance, &part, &segment, &right, &found), S_OK);
    EXPECT_LE(objects.MadeCount(), 8u);
    EXPECT_LE(allocations.Calls(), 64u);
    EXPECT_EQ(segment, 76543);
    EXPECT_EQ(found, VARIANT_TRUE);
  }
}

// A ring that refuses to measure its area: the polygon's centroid cannot be brought up to date.
class HitCentroidFailingRing : public KOVA::Ring {
 public:
  HitCentroidFailingRing() : Ring(static_cast<IUnknown*>(nullptr)) {}
  // Not one of the library's own paths to the polygon, which then asks it through IArea.
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IMSegmentationInternal)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return Ring::InternalQueryInterface(iid, out);
  }
  HRESULT get_Area(double*) override {
    return Error(VX_E_KERNEL_FAILURE, L"The ring cannot measure itself.", 0, IID_IArea);
  }
};

ComPtr<IGeometry> HitCentroidSquare(KOVA::Ring* ring, double x0) {
  ComPtr<IGeometry> held;
  held.Attach(static_cast<IGeometry*>(static_cast<IPath*>(static_cast<IRing2*>(ring))));
  const WKSPoint square[] = {{x0, 0}, {x0, 2}, {x0 + 2, 2}, {x0 + 2, 0}, {x0, 0}};
  ComPtr<IPointCollection4> points;
  EXPECT_EQ(points.QueryFrom(held.Get()), S_OK);
  EXPECT_EQ(points->AddWKSPoints(5, const_cast<WKSPoint*>(square)), S_OK);
  return held;
}

// Before the failing ring comes in, the centroid of the square is found and held; afterwards the
// test answers the ring's failure with its record, not the stale centroid.
TEST(EditHitTestRecords, CentroidTestAnswersAFailedCentroid) {
  vxtest::polycurves::Geometry polygon(true);
  ComPtr<IGeometryCollection> rings = polygon.Face<IGeometryCollection>();
  ComPtr<IGeometry> good = HitCentroidSquare(new KOVA::Ring(static_cast<IUnknown*>(nullptr)), 0);
  ASSERT_EQ(rings->AddGeometry(good.Get(), nullptr, nullptr), S_OK);
  ComPtr<IPoint> query = HitRecordsPoint(1.25, 1), out = HitRecordsPoint(NAN, NAN);
  double distance = NAN;
  VARIANT_BOOL hit = VARIANT_FALSE;
  ASSERT_EQ(polygon.Face<IHitTest>()->HitTest(query.Get(), 1, kovaGeometryPartCentroid, out.Get(), &distance, nullptr,
                                              nullptr, nullptr, &hit),
            S_OK);
  EXPECT_EQ(distance, 0.25);

  ComPtr<IGeometry> bad = HitCentroidSquare(new HitCentroidFailingRing, 10);
  ASSERT_EQ(rings->AddGeometry(bad.Get(), nullptr, nullptr), S_OK);
  hit = VARIANT_TRUE;
  distance = -1;
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(polygon.Face<IHitTest>()->HitTest(query.Get(), 1, kovaGeometryPartCentroid, out.Get(), &distance,
                                              nullptr, nullptr, nullptr, &hit),
            VX_E_KERNEL_FAILURE);
  EXPECT_EQ(vxtest::ErrorDescription(), L"The ring cannot measure itself.");
  EXPECT_EQ(hit, VARIANT_FALSE);
  EXPECT_EQ(distance, -1);
}

}  // namespace
