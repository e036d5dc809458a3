// Walks over a polyline of 10^5 vertices read as values: in shape mode and switched to the edit
// representation, each operation makes a fixed handful of objects and allocations, however many
// segments it passes. An operation that made a segment object (or an attribute record) per
// segment would show 10^5 of them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "client/AllocationHooks.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/Containment.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/segments/Line.h"
#include "support/ObjectCounts.h"
#include "support/PolyShapeBytes.h"
#include "SameAnswerFixture.h"

using KOVA::ComPtr;

namespace {

// Runs operations on geometries of about 10^5 vertices while counters of made objects and of
// allocations are live, and checks the answers along with the counts. The first test takes a table
// of walks and gives each one a freshly built zigzag for every combination of representation and
// attributes it applies to. The second runs its measurements one after another on a single shared
// polyline of curves, and the third tests two points against a comb-shaped ring. In all three the
// input is built before the counters, so only the operation under test is charged. Expected
// coordinates and distances follow from the simple formulas that generate the shapes.
constexpr int c_Vertices = 100000;

// A zigzag of c_Vertices vertices in one part, with Zs and Ms when asked.
vxtest::Form Zigzag(bool attributes) {
  // Even vertices lie at y = 0 and odd ones at y = 1, so each of the 99,999 segments spans 1 by 1
  // and is sqrt(2) long. The walks below rely on this for their expected distances, ratios and
  // centroid.
  vxtest::Form f;
  f.type = 3;
  f.parts = {0};
  for (int i = 0; i < c_Vertices; ++i) {
    f.xy.push_back(i);
    f.xy.push_back(i % 2 ? 1.0 : 0.0);
  }
  if (attributes) {
    f.type = 50 | vxtest::kZ | vxtest::kM | vxtest::kCurves;
    f.z = f.m = f.curves = true;  // an empty curve block
    for (int i = 0; i < c_Vertices; ++i) {
      f.zs.push_back(i % 7);
      f.ms.push_back(i);
    }
    // The ranges must agree with the values pushed above: i % 7 peaks at 6, and the last M is
    // 99,999.
    f.zRange[1] = 6;
    f.mRange[1] = c_Vertices - 1;
  }
  return f;
}

// Fixes the form to the zigzag and hides the fixture class of the same name within this namespace.
// The curve test brings its own form and therefore has to name the base class in full.
class Geometry : public vxtest::polycurves::Geometry {
 public:
  Geometry(bool attributes, bool edit) : vxtest::polycurves::Geometry(false, Zigzag(attributes), edit) {}
};

// One row of the table: the body to measure, and two flags that tell the test which modes to skip
// and how many allocations to allow.
struct Walk {
  const char* name;
  bool shapeOnly;  // edit-mode segment enumerators hand out the geometry's own objects
  // A vertex read into an aware point renews the point's own attribute block (emptied with its
  // awareness, then made again), as every read of a segment's end does: one allocation a vertex
  // that is the point's, not the walk's.
  bool pointRecordPerVertex;
  // Called while the counters are live, so everything the body makes, its own query points
  // included, counts towards the bounds. An ASSERT inside it leaves only the body; the test then
  // goes on to check the counts.
  std::function<void(const Geometry&)> run;
};

void QueryEveryVertex(IEnumVertex* e, LONG expected) {
  // One point made here is refilled by each QueryNext, so the caller's side adds a single object
  // for the whole enumeration.
  ComPtr<IPoint> point;
  point.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
  LONG count = 0, part = 0, vertex = 0;
  // No vertex has x = -1, so the last check also fails if nothing was read. On a full walk it ends
  // at 99,999, the x of the last vertex.
  double lastX = -1;
  while (e->QueryNext(point.Get(), &part, &vertex) == S_OK) {
    point->get_X(&lastX);
    ++count;
  }
  EXPECT_EQ(count, expected);
  EXPECT_EQ(lastX, c_Vertices - 1);
}

std::vector<Walk> Walks() {
  return {
      {"RecyclingSegmentWalk", true, false,
       [](const Geometry& g) {
         ComPtr<IEnumSegment> e;
         ASSERT_EQ(g.Face<ISegmentCollection>()->get_EnumSegments(e.Address()), S_OK);
         ISegment* s = nullptr;
         LONG count = 0;
         while (e->Next(&s, nullptr, nullptr) == S_OK) {
           // The reference is dropped before the next call, so the body never holds more than one
           // segment at a time.
           s->Release();
           ++count;
         }
         EXPECT_EQ(count, c_Vertices - 1);
       }},
      {"VertexEnumeration", false, true,
       [](const Geometry& g) {
         ComPtr<IEnumVertex> e;
         ASSERT_EQ(g.Face<IPointCollection>()->get_EnumVertices(e.Address()), S_OK);
         QueryEveryVertex(e.Get(), c_Vertices);
       }},
      {"PartVertexEnumeration", false, true,
       [](const Geometry& g) {
         // The part is fetched inside the measured body, so whatever is made to represent it has
         // to fit within the same bound as the enumeration.
         ComPtr<IGeometry> part;
         ASSERT_EQ(g.Face<IGeometryCollection>()->get_Geometry(0, part.Address()), S_OK);
         ComPtr<IPointCollection> points;
         ASSERT_EQ(points.QueryFrom(part.Get()), S_OK);
         ComPtr<IEnumVertex> e;
         ASSERT_EQ(points->get_EnumVertices(e.Address()), S_OK);
         QueryEveryVertex(e.Get(), c_Vertices);
       }},
      {"QueryNearestPoint", false, false,
       [](const Geometry& g) {
         ComPtr<IPoint> query, nearest;
         query.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
         nearest.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
         // The rising line from (50000, 0) to (50001, 1) would meet the perpendicular at (0.25 +
         // 3) / 2 = 1.625 of its length, past its end, and the falling line after it would meet it
         // before its start. Both clamp to the shared vertex, so the answer can be compared
         // exactly.
         query->PutCoords(50000.25, 3);
         ASSERT_EQ(g.Face<IProximityOperator>()->QueryNearestPoint(query.Get(), kovaNoExtension, nearest.Get()),
                   S_OK);
         double x = 0, y = 0;
         nearest->QueryCoords(&x, &y);
         EXPECT_EQ(x, 50001);  // the vertex above, the end of the line that rises towards it
         EXPECT_EQ(y, 1);
       }},
      {"NearestPointAlongTheCurve", false, false,
       [](const Geometry& g) {
         ComPtr<IPoint> query, nearest;
         query.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
         nearest.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
         query->PutCoords(50000.25, 3);
         double along = 0, from = 0;
         VARIANT_BOOL right = VARIANT_FALSE;
         ASSERT_EQ(g.Face<ICurve>()->QueryPointAndDistance(kovaNoExtension, query.Get(), VARIANT_FALSE,
                                                           nearest.Get(), &along, &from, &right),
                   S_OK);
         double x = 0, y = 0;
         nearest->QueryCoords(&x, &y);
         EXPECT_EQ(x, 50001);
         EXPECT_EQ(y, 1);
         // 50,001 whole segments of length sqrt(2) lie before that vertex.
         EXPECT_NEAR(along, 50001 * std::sqrt(2.0), 1e-6);
         // Feeds the distance just found back in, so the two directions of measuring along the
         // curve have to agree on the same vertex.
         ASSERT_EQ(g.Face<ICurve>()->QueryPoint(kovaNoExtension, along, VARIANT_FALSE, nearest.Get()), S_OK);
         nearest->QueryCoords(&x, &y);
         EXPECT_NEAR(x, 50001, 1e-6);
       }},
      {"NearestPointInSpace", false, false,
       [](const Geometry& g) {
         ComPtr<IZAware> z;
         VARIANT_BOOL aware = VARIANT_FALSE;
         // Forms without Zs leave here: the body then measures nothing more and passes with the
         // few objects made so far.
         if (FAILED(z.QueryFrom(g.Object())) || z->get_ZAware(&aware) != S_OK || !aware) return;
         ComPtr<IPoint> query, nearest;
         query.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
         nearest.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
         ComPtr<IZAware> queryZ;
         ASSERT_EQ(queryZ.QueryFrom(query.Get()), S_OK);
         queryZ->put_ZAware(VARIANT_TRUE);
         query->PutCoords(70001, 1);
         // 70001 is odd, so y is 1, and 70001 % 7 is 1, so this is exactly the position of vertex
         // 70001 in space.
         query->put_Z(70001 % 7);
         // The distance starts at -1 so that the expected 0 has to be written by the call.
         double along = 0, from = -1;
         ASSERT_EQ(g.Face<ICurve3D>()->QueryPointAndDistance3D(kovaNoExtension, query.Get(), VARIANT_FALSE,
                                                               nearest.Get(), &along, &from),
                   S_OK);
         EXPECT_EQ(from, 0);  // the vertex itself
         double length = 0;
         EXPECT_EQ(g.Face<ICurve3D>()->get_Length3D(&length), S_OK);
         // Each segment is at least sqrt(2) long before its Z difference is added, so the total
         // must exceed the segment count.
         EXPECT_GT(length, c_Vertices - 1);
         EXPECT_EQ(g.Face<ICurve3D>()->QueryPoint3D(kovaNoExtension, 0.5, VARIANT_TRUE, nearest.Get()), S_OK);
       }},
      {"PointsAndDirectionsAlongAPart", false, false,
       [](const Geometry& g) {
         ComPtr<IGeometry> part;
         ASSERT_EQ(g.Face<IGeometryCollection>()->get_Geometry(0, part.Address()), S_OK);
         ComPtr<ICurve> curve;
         ASSERT_EQ(curve.QueryFrom(part.Get()), S_OK);
         ComPtr<IPoint> at, query;
         at.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
         query.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
         ASSERT_EQ(curve->QueryPoint(kovaNoExtension, 0.75, VARIANT_TRUE, at.Get()), S_OK);
         double x = 0;
         at->get_X(&x);
         // All segments are equally long in the plane, so a ratio of the length is the same ratio
         // of the x range: 0.75 * 99,999 = 74,999.25.
         EXPECT_NEAR(x, 0.75 * (c_Vertices - 1), 1e-6);
         ComPtr<ILine> tangent, normal;
         tangent.Attach(static_cast<ILine*>(new KOVA::Line(static_cast<IUnknown*>(nullptr))));
         normal.Attach(static_cast<ILine*>(new KOVA::Line(static_cast<IUnknown*>(nullptr))));
         EXPECT_EQ(curve->QueryTangent(kovaNoExtension, 0.5, VARIANT_TRUE, 1.0, tangent.Get()), S_OK);
         EXPECT_EQ(curve->QueryNormal(kovaNoExtension, 0.5, VARIANT_TRUE, 1.0, normal.Get()), S_OK);
         query->PutCoords(30000.5, -2);
         double from = 0;
         EXPECT_EQ(curve->QueryPointAndDistance(kovaNoExtension, query.Get(), VARIANT_FALSE, at.Get(), nullptr, &from,
                                                nullptr),
                   S_OK);
         ComPtr<IKOVASegment> dense;
         LONG pieces = 0;
         if (SUCCEEDED(dense.QueryFrom(part.Get()))) {
           EXPECT_EQ(dense->get_MaxDenseSegments(0.1, &pieces), S_OK);
           // Straight lines need no splitting whatever the tolerance, so the expected count is one
           // piece for each segment.
           EXPECT_EQ(pieces, c_Vertices - 1);
         }
       }},
      {"MaxSegmentRange", false, false,
       [](const Geometry& g) {
         double width = 0, height = 0;
         EXPECT_TRUE(g.Poly().MaxSegmentRange(&width, &height));
         EXPECT_EQ(width, 1);
         EXPECT_EQ(height, 1);
       }},
      {"IsEqualToACopy", false, false,
       [](const Geometry& g) {
         ComPtr<IClone> copy;  // a copy of arrays or records: a handful of blocks
         ASSERT_EQ(g.Face<IClone>()->Clone(copy.Address()), S_OK);
         VARIANT_BOOL equal = VARIANT_FALSE;
         ASSERT_EQ(g.Face<IClone>()->IsEqual(copy.Get(), &equal), S_OK);
         EXPECT_EQ(equal, VARIANT_TRUE);
       }},
      {"PolylineCentroidEx", false, false,
       [](const Geometry& g) {
         ComPtr<IPoint> centroid;
         ASSERT_EQ(g.Face<IGeometry5>()->get_CentroidEx(centroid.Address()), S_OK);
         double x = 0, y = 0;
         centroid->QueryCoords(&x, &y);
         // The segments have equal lengths and midpoints at y = 0.5, so the length-weighted mean
         // is the middle of the x range, 49,999.5, at height 0.5.
         EXPECT_NEAR(x, (c_Vertices - 1) / 2.0, 1e-6);
         EXPECT_NEAR(y, 0.5, 1e-9);
       }},
  };
}

// The counts of a first run: what a walk makes once (flyweights, caches) is in them, and so is
// every segment object the edit representation would promote and then keep.
TEST(NoObjectPerSegmentWalks, EachWalkMakesAFixedHandful) {
  for (const Walk& w : Walks()) {
    for (bool edit : {false, true}) {
      if (edit && w.shapeOnly) continue;
      for (bool attributes : {false, true}) {
        SCOPED_TRACE(std::string(w.name) + (edit ? " edit" : " shape") + (attributes ? " ZM" : ""));
        // A new geometry for each run keeps caches and promoted segments of one walk from lowering
        // the counts of the next. It is made before the counters, so its 10^5 vertices are not
        // charged to the walk.
        Geometry g(attributes, edit);
        vxtest::CountObjects objects;
        vxtest::CountAllocations allocations;
        w.run(g);
        EXPECT_LE(objects.MadeCount(), 16u);  // the enumerator, flyweights, points, a copy's parts
        // With attributes, a vertex walk may make 100,000 + 128 allocations. One further block per
        // segment would bring it near 200,000, so the wider bound still catches it.
        const uint64_t perVertex = attributes && w.pointRecordPerVertex ? c_Vertices : 0;
        EXPECT_LE(allocations.Calls(), 128u + perVertex);
        if (edit) {
          // The walk must also leave the geometry in the edit representation; otherwise the counts
          // would describe the other mode.
          EXPECT_FALSE(g.InShapeMode());
        }
      }
    }
  }
}

// A polyline of 10^5 curves, arcs and Bezier curves by turns, each bulging up by about 0.2,
// switched to the edit representation: its length, points at a distance, tangent, nearest
// points and hit tests measure the curve records on their values. Each makes a fixed handful of objects,
// and every slot stays a record.
TEST(NoObjectPerSegmentWalks, CurveRecordsAreMeasuredOnTheirValues) {
  vxtest::Form f;
  f.type = 50 | vxtest::kCurves;
  f.curves = true;
  f.parts = {0};
  for (int i = 0; i < c_Vertices; ++i) {
    f.xy.push_back(i);
    f.xy.push_back(0);
  }
  for (int i = 0; i + 1 < c_Vertices; ++i) {
    // Even slots hold arcs and odd slots Bezier curves, so the query points below choose the kind
    // by the parity of their whole part. An arc of centre (i + 0.5, -0.5) through (i, 0) has
    // radius sqrt(0.5) and rises to sqrt(0.5) - 0.5, about 0.207. A Bezier curve with both control
    // points at 0.3 rises to 0.75 * 0.3 = 0.225.
    if (i % 2)
      vxtest::AddBezier(f, i, i + 1 / 3.0, 0.3, i + 2 / 3.0, 0.3);
    else
      vxtest::AddArc(f, i, i + 0.5, -0.5, 16);  // clockwise, minor: over the top
  }
  vxtest::polycurves::Geometry g(false, f, true);
  ComPtr<IGeometry> part;
  ASSERT_EQ(g.Face<IGeometryCollection>()->get_Geometry(0, part.Address()), S_OK);
  ComPtr<ICurve> curve;
  ASSERT_EQ(curve.QueryFrom(part.Get()), S_OK);
  // A plain pointer into the object that part keeps alive. The cast is checked at run time, and
  // the assertion below stops the test if the part is some other class.
  const auto* path = dynamic_cast<const KOVA::PathBase*>(static_cast<IUnknown*>(part.Get()));
  ASSERT_NE(path, nullptr);
  // Sums Live() over the special slots. It is evaluated again after each run, so the first run
  // that turns a record into an object is the one reported.
  const auto liveSlots = [&] {
    size_t live = 0;
    for (const KOVA::PolyCore::Special& s : path->Store().Specials()) live += s.Live();
    return live;
  };
  // Every segment is a curve and so has a special entry; without this check, a count of zero live
  // slots could simply mean that there were no slots.
  ASSERT_EQ(path->Store().Specials().size(), size_t(c_Vertices - 1));
  ComPtr<IPoint> query, at;
  query.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
  at.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
  // The bodies share the geometry, the part and the two points, and run in the order listed. Each
  // one that needs a query position sets it first.
  const std::pair<const char*, std::function<void()>> runs[] = {
      {"Length",
       [&] {
         double length = 0;
         ASSERT_EQ(g.Face<ICurve>()->get_Length(&length), S_OK);
         // Each curve bulges away from a chord of length 1, so the total is longer than the 99,999
         // chords together.
         EXPECT_GT(length, c_Vertices - 1);
       }},
      {"PointAtADistanceOfThePart",
       [&] {
         ASSERT_EQ(curve->QueryPoint(kovaNoExtension, 0.5, VARIANT_TRUE, at.Get()), S_OK);
         double x = 0;
         at->get_X(&x);
         // Arcs and Bezier curves differ in length, so half the length is not exactly half the x
         // range; one unit of tolerance is one segment.
         EXPECT_NEAR(x, (c_Vertices - 1) / 2.0, 1);
       }},
      {"PointAtADistanceOfThePolyline",
       [&] { ASSERT_EQ(g.Face<ICurve>()->QueryPoint(kovaNoExtension, 0.25, VARIANT_TRUE, at.Get()), S_OK); }},
      {"TangentOfThePart",
       [&] {
         ComPtr<ILine> tangent;
         tangent.Attach(static_cast<ILine*>(new KOVA::Line(static_cast<IUnknown*>(nullptr))));
         EXPECT_EQ(curve->QueryTangent(kovaNoExtension, 0.75, VARIANT_TRUE, 1.0, tangent.Get()), S_OK);
       }},
      {"NearestPointOfThePart",
       [&] {
         // Slot 70000 is an arc, and its top lies straight below the query, about 2.793 away. The
         // curve runs towards growing x, so a point above it is on its left and the right-side
         // flag must be false.
         query->PutCoords(70000.5, 3);
         double along = 0, from = 0;
         VARIANT_BOOL right = VARIANT_FALSE;
         ASSERT_EQ(curve->QueryPointAndDistance(kovaNoExtension, query.Get(), VARIANT_FALSE, at.Get(), &along, &from,
                                                &right),
                   S_OK);
         double x = 0;
         at->get_X(&x);
         EXPECT_NEAR(x, 70000.5, 1e-6);  // the top of the arc there
         EXPECT_NEAR(from, 3 - (std::sqrt(0.5) - 0.5), 1e-9);
         EXPECT_EQ(right, VARIANT_FALSE);
       }},
      {"NearestPointOfThePolyline",
       [&] {
         // Slot 30001 is odd, hence a Bezier curve; its top at 0.225 leaves a distance of 1.775.
         query->PutCoords(30001.5, 2);
         double from = 0;
         ASSERT_EQ(g.Face<ICurve>()->QueryPointAndDistance(kovaNoExtension, query.Get(), VARIANT_FALSE, at.Get(),
                                                           nullptr, &from, nullptr),
                   S_OK);
         EXPECT_NEAR(from, 2 - 0.75 * 0.3, 1e-9);  // the Bezier curve's top, at its middle
       }},
      {"NearestPoint",
       [&] {
         query->PutCoords(20000.5, 1);
         ASSERT_EQ(g.Face<IProximityOperator>()->QueryNearestPoint(query.Get(), kovaNoExtension, at.Get()), S_OK);
         double x = 0, y = 0;
         at->QueryCoords(&x, &y);
         EXPECT_NEAR(x, 20000.5, 1e-6);
         EXPECT_NEAR(y, std::sqrt(0.5) - 0.5, 1e-9);
       }},
      {"HitTests",
       [&] {
         ComPtr<IHitTest> hit = g.Face<IHitTest>();
         // Straight above the top of arc 50000 by about 0.293, which is within the 1 passed in the
         // last of the three calls.
         query->PutCoords(50000.5, 0.5);
         double distance = 0;
         LONG p = -1, s = -1;
         VARIANT_BOOL right = VARIANT_FALSE, found = VARIANT_FALSE;
         ASSERT_EQ(hit->HitTest(query.Get(), -1, kovaGeometryPartMidpoint, at.Get(), &distance, &p, &s, &right, &found),
                   S_OK);
         EXPECT_EQ(s, 50000);
         ASSERT_EQ(hit->HitTest(query.Get(), -1, kovaGeometryPartBoundary, at.Get(), &distance, &p, &s, &right, &found),
                   S_OK);
         EXPECT_EQ(s, 50000);
         ASSERT_EQ(hit->HitTest(query.Get(), 1, kovaGeometryPartBoundary, at.Get(), &distance, &p, &s, &right, &found),
                   S_OK);
         EXPECT_EQ(s, 50000);
       }},
  };
  for (const auto& [name, run] : runs) {
    SCOPED_TRACE(name);
    vxtest::CountObjects objects;
    vxtest::CountAllocations allocations;
    run();
    EXPECT_LE(objects.MadeCount(), 16u);
    EXPECT_LE(allocations.Calls(), 128u);
    EXPECT_EQ(liveSlots(), 0u);
  }
}

// A ring of 10^5 vertices, a part of a switched polygon, tested for a point inside and one
// outside: its records are crossed in place.
TEST(NoObjectPerSegmentWalks, RingContainsPointReadsTheRecords) {
  vxtest::Form f;
  f.type = 5;
  f.parts = {0};
  const int n = c_Vertices;
  // The top edge runs from left to right at y = 10 for even and 11 for odd vertices.
  for (int i = 0; i < n; ++i) {  // a clockwise comb: the top edge zigzags
    f.xy.push_back(i);
    f.xy.push_back(10 + (i % 2));
  }
  // Goes down the right side, back along the bottom and up to (0, 10), which repeats the first
  // vertex and closes the ring.
  for (double xy : {double(n - 1), 0.0, 0.0, 0.0, 0.0, 10.0}) f.xy.push_back(xy);
  auto* polygon = new KOVA::Polygon(static_cast<IUnknown*>(nullptr));
  ComPtr<IGeometry> holder;
  holder.Attach(static_cast<IGeometry*>(static_cast<IGeometry5*>(polygon)));
  std::vector<unsigned char> bytes = vxtest::Build(f);
  LONG size = static_cast<LONG>(bytes.size());
  ComPtr<IKOVAShape2> shape;
  ASSERT_EQ(shape.QueryFrom(holder.Get()), S_OK);
  ASSERT_EQ(shape->ImportFromKOVAShapeEx(0, &size, bytes.data()), S_OK);
  ComPtr<IGeometryCollection> rings;
  ASSERT_EQ(rings.QueryFrom(holder.Get()), S_OK);
  ComPtr<IGeometry> ring;
  ASSERT_EQ(rings->get_Geometry(0, ring.Address()), S_OK);
  ComPtr<IPoint> inside, outside;
  inside.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
  outside.Attach(static_cast<IPoint*>(new KOVA::Point(static_cast<IUnknown*>(nullptr))));
  inside->PutCoords(500.5, 5);
  // The edge from (500, 10) to (501, 11) is at 10.5 here, so the point is outside by 0.4. It is
  // still below the ring's highest y of 11, so the bounding box alone cannot reject it and the
  // edges have to be examined.
  outside->PutCoords(500.5, 10.9);  // above the zigzag's dip there
  // The import, the ring object and both points already exist here, so the small bounds cover just
  // the two containment tests.
  vxtest::CountObjects objects;
  vxtest::CountAllocations allocations;
  EXPECT_TRUE(KOVA::g_ContainsRiPt(ring.Get(), inside.Get()));
  EXPECT_FALSE(KOVA::g_ContainsRiPt(ring.Get(), outside.Get()));
  EXPECT_LE(objects.MadeCount(), 8u);
  EXPECT_LE(allocations.Calls(), 128u);
}

}  // namespace
