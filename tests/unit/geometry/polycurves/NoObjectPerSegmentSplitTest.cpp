// Splits of a polyline of 10^5 vertices switched to the edit representation: finding the
// place, cutting the segment there and carrying the rest of the part into a new part make a
// fixed handful of objects and allocations, and the parts keep their segments as records.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "client/AllocationHooks.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/PolycurveRepresentation.h"
#include "geometry/segments/Line.h"
#include "support/ObjectCounts.h"
#include "support/PolyShapeBytes.h"
#include "PathCoreFixture.h"
#include "SameAnswerFixture.h"

using KOVA::ComPtr;

namespace {

constexpr int c_SplitVertices = 100000;

// A zigzag of c_SplitVertices vertices in one part, with Zs and Ms when asked.
vxtest::Form SplitZigzag(bool attributes) {
  vxtest::Form f;
  f.type = 3;
  f.parts = {0};
  for (int i = 0; i < c_SplitVertices; ++i) {
    f.xy.push_back(i);
    f.xy.push_back(i % 2 ? 1.0 : 0.0);
  }
  if (attributes) {
    f.type = 50 | vxtest::kZ | vxtest::kM | vxtest::kCurves;
    f.z = f.m = f.curves = true;  // an empty curve block
    for (int i = 0; i < c_SplitVertices; ++i) {
      f.zs.push_back(i % 7);
      f.ms.push_back(i);
    }
    f.zRange[1] = 6;
    f.mRange[1] = c_SplitVertices - 1;
  }
  return f;
}

// What one split place may make, however long the part: the segment cut and its halves with
// their attribute records, a new part, the point of a split record.
constexpr uint64_t c_MostObjectsPerPlace = 12;

struct LongSplit {
  const char* name;
  LONG places;
  LONG parts;  // afterwards
  std::function<void(IPolycurve2*)> run;
};

HRESULT SplitAtLongPoint(IPolycurve2* poly, double x, double y, VARIANT_BOOL createPart, LONG* part) {
  ComPtr<IPoint> at;
  at.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
  at->PutCoords(x, y);
  VARIANT_BOOL happened = VARIANT_FALSE;
  LONG vertex = -1;
  HRESULT hr = poly->SplitAtPoint(at.Get(), VARIANT_TRUE, createPart, &happened, part, &vertex);
  EXPECT_EQ(happened, VARIANT_TRUE);
  return hr;
}

std::vector<LongSplit> LongSplits() {
  return {
      {"SplitAtDistanceInPlace", 1, 1,
       [](IPolycurve2* poly) {
         VARIANT_BOOL happened = VARIANT_FALSE;
         LONG part = -1, vertex = -1;
         ASSERT_EQ(poly->SplitAtDistance(0.5, VARIANT_TRUE, VARIANT_FALSE, &happened, &part, &vertex), S_OK);
         EXPECT_EQ(happened, VARIANT_TRUE);
         EXPECT_EQ(vertex, c_SplitVertices / 2);
       }},
      {"SplitAtDistanceNewPart", 1, 2,
       [](IPolycurve2* poly) {
         VARIANT_BOOL happened = VARIANT_FALSE;
         LONG part = -1, vertex = -1;
         ASSERT_EQ(poly->SplitAtDistance(0.3, VARIANT_TRUE, VARIANT_TRUE, &happened, &part, &vertex), S_OK);
         EXPECT_EQ(part, 1);
       }},
      {"SplitAtPointNewPart", 1, 2,
       [](IPolycurve2* poly) {
         LONG part = -1;
         ASSERT_EQ(SplitAtLongPoint(poly, 70000.25, 0.5, VARIANT_TRUE, &part), S_OK);
         EXPECT_EQ(part, 1);
       }},
      {"SplitAtDistancesNewParts", 3, 4,
       [](IPolycurve2* poly) {
         double ratios[] = {0.75, 0.25, 0.5};
         ComPtr<IEnumSplitPoint> records;
         ASSERT_EQ(poly->SplitAtDistances(3, ratios, VARIANT_TRUE, VARIANT_TRUE, records.Address()), S_OK);
       }},
      {"SplitAtPointsNewParts", 2, 3,
       [](IPolycurve2* poly) {
         vxtest::polycurves::PathHeld<> points;
         const WKSPoint at[] = {{80000.5, 0.6}, {20000.5, 0.4}};
         ASSERT_EQ(points->BuildLines(2, at, nullptr, nullptr, nullptr, 0, nullptr), S_OK);
         ComPtr<IEnumVertex> vertices;
         ASSERT_EQ(points->get_EnumVertices(vertices.Address()), S_OK);
         ComPtr<IEnumSplitPoint> records;
         ASSERT_EQ(poly->SplitAtPoints(vertices.Get(), VARIANT_TRUE, VARIANT_TRUE, -1, records.Address()), S_OK);
       }},
  };
}

// The counts of a first split: every segment object a split made and left in a slot would be
// in them.
TEST(NoObjectPerSegmentSplit, EachSplitMakesAFixedHandful) {
  for (const LongSplit& split : LongSplits()) {
    for (bool attributes : {false, true}) {
      SCOPED_TRACE(std::string(split.name) + (attributes ? " ZM" : ""));
      vxtest::polycurves::Geometry g(false, SplitZigzag(attributes), true);
      ComPtr<IPolycurve2> poly = g.Face<IPolycurve2>();
      ASSERT_TRUE(poly);
      {
        vxtest::CountObjects objects;
        vxtest::CountAllocations allocations;
        split.run(poly.Get());
        EXPECT_LE(objects.MadeCount(), 4 + c_MostObjectsPerPlace * split.places);  // 4: the records' enumerator
        EXPECT_LE(allocations.Calls(), 128u);
      }
      KOVA::EditPolyBase* edit = g.Poly().m_rep->AsEdit();
      ASSERT_TRUE(edit);
      ASSERT_EQ(edit->PartCount(), split.parts);
      LONG segments = 0;
      for (LONG p = 0; p < edit->PartCount(); ++p) {
        const KOVA::PathBase* part = edit->PartImpl(p);
        ASSERT_TRUE(part);
        EXPECT_TRUE(part->Store().Specials().empty()) << "part " << p << " holds objects";
        segments += part->SegmentCount();
      }
      // Every split here falls inside a segment, which becomes two.
      EXPECT_EQ(segments, c_SplitVertices - 1 + (split.parts == 1 ? 1 : split.parts - 1)) << "segments";
    }
  }
}

// A break in the middle of the long part is found and cut from the records: the one line
// that makes the break is the only object either makes or keeps.
TEST(NoObjectPerSegmentSplit, ABreakIsFoundAndCutFromTheRecords) {
  for (bool attributes : {false, true}) {
    SCOPED_TRACE(attributes ? "ZM" : "XY");
    vxtest::polycurves::Geometry g(false, SplitZigzag(attributes), true);
    KOVA::EditPolyBase* edit = g.Poly().m_rep->AsEdit();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->ValidateSegmentOrientationAndConnectivity(0), 0);
    ComPtr<ISegmentCollection> segments;
    ASSERT_EQ(segments.QueryFrom(edit->Part(0)), S_OK);
    ComPtr<ISegment> line;
    line.Attach(static_cast<ITopologicalSegment2*>(
        new KOVA::Line(WKSPoint{60000, 5}, WKSPoint{60001, 5}, static_cast<ISpatialReference*>(nullptr))));
    ISegment* raw = line.Get();
    ASSERT_EQ(segments->ReplaceSegments(60000, 1, 1, &raw), S_OK);
    vxtest::CountObjects objects;
    vxtest::CountAllocations allocations;
    EXPECT_EQ(edit->ValidateSegmentOrientationAndConnectivity(0), 2);
    EXPECT_TRUE(edit->SplitAtDiscontinousParts());
    EXPECT_LE(objects.MadeCount(), 8u);
    EXPECT_LE(allocations.Calls(), 64u);
    // Cut before and after the line: the head stays, the pieces after it come last first.
    ASSERT_EQ(edit->PartCount(), 3);
    EXPECT_EQ(edit->PartImpl(0)->SegmentCount(), 60000);
    EXPECT_EQ(edit->PartImpl(1)->SegmentCount(), c_SplitVertices - 1 - 60001);
    EXPECT_EQ(edit->PartImpl(2)->SegmentCount(), 1);
    ComPtr<ISegmentCollection> last;
    ASSERT_EQ(last.QueryFrom(edit->Part(2)), S_OK);
    ComPtr<ISegment> held;
    ASSERT_EQ(last->get_Segment(0, held.Address()), S_OK);
    EXPECT_EQ(held.Get(), line.Get());
    for (LONG p = 0; p < 2; ++p) EXPECT_TRUE(edit->PartImpl(p)->Store().Specials().empty()) << p;
  }
}

// A subcurve of most of the long part: the whole segments go over as records; only the two
// cut at its ends are objects, and no slot of the source is promoted.
TEST(NoObjectPerSegmentSplit, ASubcurveCarriesTheRecords) {
  for (bool attributes : {false, true}) {
    SCOPED_TRACE(attributes ? "ZM" : "XY");
    vxtest::polycurves::Geometry g(false, SplitZigzag(attributes), true);
    ComPtr<ICurve> curve = g.Face<ICurve>();
    ASSERT_TRUE(curve);
    ComPtr<ICurve> sub;
    {
      vxtest::CountObjects objects;
      vxtest::CountAllocations allocations;
      ASSERT_EQ(curve->GetSubcurve(0.1, 0.9, VARIANT_TRUE, sub.Address()), S_OK);
      EXPECT_LE(objects.MadeCount(), 16u);
      EXPECT_LE(allocations.Calls(), 128u);
    }
    ComPtr<IGeometryCollection> parts;
    ASSERT_EQ(parts.QueryFrom(sub.Get()), S_OK);
    LONG count = 0;
    ASSERT_EQ(parts->get_GeometryCount(&count), S_OK);
    ASSERT_EQ(count, 1);
    ComPtr<IGeometry> part;
    ASSERT_EQ(parts->get_Geometry(0, part.Address()), S_OK);
    ComPtr<ISegmentCollection> segments;
    ASSERT_EQ(segments.QueryFrom(part.Get()), S_OK);
    LONG n = 0;
    segments->get_SegmentCount(&n);
    EXPECT_EQ(n, 80001);  // segments 9999 to 89999: the two cut and the whole ones between
    KOVA::EditPolyBase* edit = g.Poly().m_rep->AsEdit();
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->PartImpl(0)->Store().Specials().empty());
  }
}

// The points of the long part nearest to a query point are listed from its records: beyond
// what the hit test that finds the nearest distance makes itself (the same call, counted
// alone), objects only for the segments within that distance and the points listed.
TEST(NoObjectPerSegmentSplit, NearestPointsAreListedFromTheRecords) {
  for (bool attributes : {false, true}) {
    SCOPED_TRACE(attributes ? "ZM" : "XY");
    vxtest::polycurves::Geometry g(false, SplitZigzag(attributes), true);
    ComPtr<IPolyline5> line = g.Face<IPolyline5>();
    ComPtr<IHitTest> hitTest = g.Face<IHitTest>();
    ASSERT_TRUE(line && hitTest);
    ComPtr<IPoint> query;
    query.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
    query->PutCoords(50000.25, 0.5);
    uint64_t hitObjects = 0, hitAllocations = 0;
    {
      vxtest::CountObjects objects;
      vxtest::CountAllocations allocations;
      double distance = 0;
      LONG part = -1, segment = -1;
      VARIANT_BOOL right = VARIANT_FALSE, hit = VARIANT_FALSE;
      ASSERT_EQ(hitTest->HitTest(query.Get(), -1, kovaGeometryPartBoundary, nullptr, &distance, &part, &segment,
                                 &right, &hit),
                S_OK);
      hitObjects = objects.MadeCount();
      hitAllocations = allocations.Calls();
    }
    double from = 0;
    ComPtr<IEnumPointAndDistance> found;
    {
      vxtest::CountObjects objects;
      vxtest::CountAllocations allocations;
      ASSERT_EQ(line->QueryPointsAndDistances(kovaNoExtension, -1, query.Get(), VARIANT_FALSE, &from,
                                              found.Address()),
                S_OK);
      EXPECT_LE(objects.MadeCount(), hitObjects + 16);
      EXPECT_LE(allocations.Calls(), hitAllocations + 128);
    }
    ASSERT_TRUE(found);
    ComPtr<IPoint> point;
    LONG part = -1, index = -1;
    ASSERT_EQ(found->Next(point.Address(), &part, &index), S_OK);
    EXPECT_EQ(index, 50000);
  }
}

}  // namespace
