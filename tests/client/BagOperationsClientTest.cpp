// The geometry operations of a bag through COM only: projection refused whole when a member cannot
// project, moves handed to the members that move, simplification and clipping that drop members,
// buffers into a new bag, the weighted centroid of the members of the highest dimension, and the
// division of a polyline into pieces by length in each mode.
#include <cmath>
#include <vector>

#include "ClientFixture.h"
#include "vexa/bag.h"
#include "vexa/environment.h"
#include "vexa/envelope.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"
#include "vexa/path.h"
#include "vexa/polycurve.h"
#include "vexa/results.h"
#include "vexa/segments.h"
#include "vexa/spatialref.h"

namespace {

// Drives a geometry bag through its COM interfaces and reads the members back by count, type,
// length, area and part. The New helpers build the geometries and NewBag fills a bag with them;
// the static readers then query a member through whichever interface holds the answer. The tests
// work on the shared bag field and assign a new bag when they need other members, so a result
// belongs to the bag stored last.
class BagOperationsClient : public VexaClient {
 protected:
  // The fixture object, and with it the field, is destroyed after TearDown returns, so the bag and
  // its members have to be released here to be gone before the base teardown runs.
  void TearDown() override {
    bag.Reset();
    VexaClient::TearDown();
  }

  // List order becomes member order, which the tests count on when they read by index: the point
  // passed first in the move test is read back as member 0.
  ComPtr<IGeometryCollection> NewBag(const std::vector<ComPtr<IGeometry>>& members) {
    ComPtr<IGeometryCollection> b = New<IGeometryCollection>(CLSID_GeometryBag);
    for (const ComPtr<IGeometry>& g : members) EXPECT_EQ(b->AddGeometry(g.Get(), nullptr, nullptr), S_OK);
    return b;
  }
  ComPtr<IGeometry> NewPoint(double x, double y) {
    ComPtr<IPoint> p = New<IPoint>(CLSID_Point);
    EXPECT_EQ(p->PutCoords(x, y), S_OK);
    return As<IGeometry>(p.Get());
  }
  // An empty list skips the add, so the geometry stays as it was created; that is how the simplify
  // test gets its empty polygon. The const_cast is needed because the call takes a non-const
  // pointer.
  ComPtr<IGeometry> NewPoints(CLSID clsid, const std::vector<WKSPoint>& points) {
    ComPtr<IPointCollection> c = New<IPointCollection>(clsid);
    if (!points.empty()) {
      EXPECT_EQ(c->AddWKSPoints(static_cast<LONG>(points.size()), const_cast<WKSPoint*>(points.data())), S_OK);
    }
    return As<IGeometry>(c.Get());
  }
  // The ring goes up, across, down and back, clockwise with y upward, and repeats its first corner
  // to close: (0, 0, 1) gives (0,0), (0,1), (1,1), (1,0), (0,0).
  ComPtr<IGeometry> NewSquare(double x, double y, double s) {
    return NewPoints(CLSID_Polygon, {{x, y}, {x, y + s}, {x + s, y + s}, {x + s, y}, {x, y}});
  }
  ComPtr<IGeometry> NewEnvelope(double x0, double y0, double x1, double y1) {
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    EXPECT_EQ(e->PutCoords(x0, y0, x1, y1), S_OK);
    return As<IGeometry>(e.Get());
  }

  // Starting at -1 keeps a failed call from passing for an empty collection.
  static LONG Count(IGeometryCollection* c) {
    LONG n = -1;
    EXPECT_EQ(c->get_GeometryCount(&n), S_OK);
    return n;
  }
  static ComPtr<IGeometry> Member(IGeometryCollection* c, LONG i) {
    ComPtr<IGeometry> g;
    EXPECT_EQ(c->get_Geometry(i, g.Address()), S_OK);
    return g;
  }
  static kovaGeometryType TypeOf(IGeometry* g) {
    kovaGeometryType t = kovaGeometryNull;
    g->get_GeometryType(&t);
    return t;
  }
  // NaN compares unequal to everything, so a length that was not written cannot match an expected
  // one.
  static double LengthOf(IGeometry* g) {
    double length = NAN;
    EXPECT_EQ(As<ICurve>(g)->get_Length(&length), S_OK);
    return length;
  }
  // A member polyline is itself a collection of its paths, so the count used for the bag also
  // counts a member's parts.
  static LONG PartsOf(IGeometry* g) { return Count(As<IGeometryCollection>(g).Get()); }
  static LONG SegmentsOf(IGeometry* g) {
    LONG n = -1;
    EXPECT_EQ(As<ISegmentCollection>(g)->get_SegmentCount(&n), S_OK);
    return n;
  }

  ComPtr<IGeometryCollection> bag;
};

TEST_F(BagOperationsClient, ProjectionIsRefusedWholeWhenAMemberCannotProject) {
  // The path is the member that cannot project. It comes after a point that can, so the bag meets
  // a willing member first and must still refuse the whole call.
  ComPtr<IGeometry> path = As<IGeometry>(New<IPath>(CLSID_Path).Get());
  bag = NewBag({NewPoint(1, 2), path});
  ComPtr<ISpatialReference> target = As<ISpatialReference>(New<IUnknownCoordinateSystem>(CLSID_UnknownCoordinateSystem).Get());
  EXPECT_EQ(As<IGeometry>(bag.Get())->Project(target.Get()), E_NOINTERFACE);
  ComPtr<ISpatialReference> sr;
  As<IGeometry>(bag.Get())->get_SpatialReference(sr.Address());
  EXPECT_FALSE(sr);
  EXPECT_EQ(As<IGeometry>(bag.Get())->Project(nullptr), E_POINTER);
  // Members that all project: the bag takes the target.
  bag = NewBag({NewPoint(1, 2)});
  EXPECT_EQ(As<IGeometry>(bag.Get())->Project(target.Get()), S_OK);
  As<IGeometry>(bag.Get())->get_SpatialReference(sr.Address());
  // Pointer equality: the bag hands back the very object it was given, not an equal one.
  EXPECT_EQ(sr.Get(), target.Get());
}

TEST_F(BagOperationsClient, MovesReachTheMembersAndTheEnvelopeFollows) {
  bag = NewBag({NewPoint(0, 0), NewSquare(10, 10, 2)});
  ComPtr<IEnvelope> before;
  ASSERT_EQ(As<IGeometry>(bag.Get())->get_Envelope(before.Address()), S_OK);  // caches the envelope
  ASSERT_EQ(As<ITransform2D>(bag.Get())->Move(5, -1), S_OK);
  double x = NAN, y = NAN;
  As<IPoint>(Member(bag.Get(), 0).Get())->QueryCoords(&x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, -1);
  ComPtr<IEnvelope> after;
  // The envelope is asked for a second time after the move; one kept from before would still read
  // (0, 0) to (12, 12).
  ASSERT_EQ(As<IGeometry>(bag.Get())->get_Envelope(after.Address()), S_OK);
  double x0, y0, x1, y1;
  after->QueryCoords(&x0, &y0, &x1, &y1);
  // The point goes to (5, -1) and the square from 10..12 on both axes to x 15..17, y 9..11, so
  // together they span (5, -1) to (17, 11).
  EXPECT_EQ(x0, 5);
  EXPECT_EQ(y0, -1);
  EXPECT_EQ(x1, 17);
  EXPECT_EQ(y1, 11);
}

TEST_F(BagOperationsClient, SimplifyAndClipDropMembers) {
  // An envelope has no simplification; an empty polygon comes out empty.
  bag = NewBag({NewEnvelope(0, 0, 1, 1), NewSquare(0, 0, 1), NewPoints(CLSID_Polygon, {})});
  ASSERT_EQ(As<ITopologicalOperator>(bag.Get())->Simplify(), S_OK);
  ASSERT_EQ(Count(bag.Get()), 1);
  EXPECT_EQ(TypeOf(Member(bag.Get(), 0).Get()), kovaGeometryPolygon);

  bag = NewBag({NewSquare(0, 0, 1), NewSquare(10, 0, 1), NewSquare(20, 0, 1)});
  // The window covers x 9..12 and y -1..2, which holds the square at 10..11 whole. The first ends
  // at x = 1 and the third starts at x = 20, so one member stays with its full area of 1.
  ComPtr<IEnvelope> middle = As<IEnvelope>(NewEnvelope(9, -1, 12, 2).Get());
  ASSERT_EQ(As<ITopologicalOperator>(bag.Get())->Clip(middle.Get()), S_OK);
  ASSERT_EQ(Count(bag.Get()), 1);
  double area = 0;
  As<IArea>(Member(bag.Get(), 0).Get())->get_Area(&area);
  EXPECT_DOUBLE_EQ(area, 1);
  ComPtr<IEnvelope> nowhere = As<IEnvelope>(NewEnvelope(100, 100, 101, 101).Get());
  // Clipping every member away is a success that leaves an empty bag, not an error.
  EXPECT_EQ(As<ITopologicalOperator>(bag.Get())->Clip(nowhere.Get()), S_OK);
  EXPECT_EQ(Count(bag.Get()), 0);
  // A member without clipping refuses the whole call before anything changes.
  bag = NewBag({NewSquare(0, 0, 1), NewEnvelope(0, 0, 1, 1)});
  // This window would have removed the square, so a count of 2 shows that the refusal came before
  // any member was clipped.
  EXPECT_EQ(As<ITopologicalOperator>(bag.Get())->Clip(nowhere.Get()), E_NOINTERFACE);
  EXPECT_EQ(Count(bag.Get()), 2);
}

TEST_F(BagOperationsClient, BufferMakesANewBagAndSetOperationsAreNotOffered) {
  bag = NewBag({NewPoint(0, 0), NewPoint(10, 0)});
  ComPtr<IGeometry> out;
  ASSERT_EQ(As<ITopologicalOperator>(bag.Get())->Buffer(1.0, out.Address()), S_OK);
  ComPtr<IGeometryCollection> buffers = As<IGeometryCollection>(out.Get());
  ASSERT_EQ(Count(buffers.Get()), 2);
  for (LONG i = 0; i < 2; ++i) {
    ComPtr<IGeometry> b = Member(buffers.Get(), i);
    EXPECT_EQ(TypeOf(b.Get()), kovaGeometryPolygon);
    double area = 0;
    As<IArea>(b.Get())->get_Area(&area);
    // A disc of radius 1 has area pi. The tolerance rules out a coarse outline: an inscribed
    // polygon of 360 sides would already be short by about 1.6e-4.
    EXPECT_NEAR(area, M_PI, 1e-6);
  }
  // The source bag still holds its point, so the buffers did not replace the members.
  EXPECT_EQ(TypeOf(Member(bag.Get(), 0).Get()), kovaGeometryPoint);
  ComPtr<ITopologicalOperator> topology = As<ITopologicalOperator>(bag.Get());
  ComPtr<IGeometry> none;
  EXPECT_EQ(topology->Union(NewPoint(1, 1).Get(), none.Address()), E_NOTIMPL);
  EXPECT_EQ(topology->ConvexHull(none.Address()), E_NOTIMPL);
  // The odd start value shows that the 0 expected below was written by the call.
  LONG_PTR cache = 7;
  EXPECT_EQ(topology->get_TopologyCache(&cache), S_OK);
  EXPECT_EQ(cache, 0);
}

TEST_F(BagOperationsClient, CentroidWeighsTheMembersOfTheHighestDimension) {
  struct Case {
    const char* what;
    std::vector<ComPtr<IGeometry>> members;
    double x, y;  // NaN: the empty point
  };
  // Point members weigh by their number of points: (1 + 3 + 5 + 7) / 4 = 4, where one weight per
  // member would give 5. Polygons weigh by area: centres (0.5, 0.5) and (11, 1) with areas 1 and 4
  // give (8.9, 0.9). Beside a square, a point has no weight at all.
  const Case cases[] = {
      {"two points", {NewPoint(0, 0), NewPoint(4, 0)}, 2, 0},
      {"a square and a far point", {NewSquare(0, 0, 1), NewPoint(100, 100)}, 0.5, 0.5},
      {"a multipoint and a point", {NewPoints(CLSID_Multipoint, {{1, 1}, {3, 3}, {5, 5}}), NewPoint(7, 7)}, 4, 4},
      {"two squares of areas 1 and 4", {NewSquare(0, 0, 1), NewSquare(10, 0, 2)}, (0.5 + 4 * 11) / 5, (0.5 + 4 * 1) / 5},
      {"nothing", {}, NAN, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bag = NewBag(c.members);
    ComPtr<IPoint> centroid;
    ASSERT_EQ(As<IGeometry5>(bag.Get())->get_CentroidEx(centroid.Address()), S_OK);
    VARIANT_BOOL empty = VARIANT_FALSE;
    centroid->get_IsEmpty(&empty);
    // NaN marks the row that expects an empty point; it has no coordinates to compare, so the loop
    // moves on.
    if (std::isnan(c.x)) {
      EXPECT_EQ(empty, VARIANT_TRUE);
      continue;
    }
    double x = NAN, y = NAN;
    centroid->QueryCoords(&x, &y);
    EXPECT_NEAR(x, c.x, 1e-12);
    EXPECT_NEAR(y, c.y, 1e-12);
  }
}

TEST_F(BagOperationsClient, DivisionByLengthInEachMode) {
  ComPtr<IGeometry> ten = NewPoints(CLSID_Polyline, {{0, 0}, {10, 0}});
  ComPtr<IGeometry> eight = NewPoints(CLSID_Polyline, {{0, 0}, {8, 0}});
  ComPtr<IGeometry> nine = NewPoints(CLSID_Polyline, {{0, 0}, {4, 0}, {4, 5}});
  bag = NewBag({});
  // One bag takes every division in turn, and each call replaces what the one before left: four
  // members after the first, one after the second.
  ComPtr<IConstructGeometryCollection> divide = As<IConstructGeometryCollection>(bag.Get());
  auto lengths = [&] {
    std::vector<double> out;
    for (LONG i = 0; i < Count(bag.Get()); ++i) out.push_back(LengthOf(Member(bag.Get(), i).Get()));
    return out;
  };
  // Mode 2 makes each piece a member of its own. Ten units cut by 3 give three full pieces and the
  // remainder of 1 at the end.
  ASSERT_EQ(divide->ConstructDivideLength(As<IPolyline>(ten.Get()).Get(), 3, VARIANT_FALSE, static_cast<kovaConstructDivideEnum>(2)), S_OK);
  EXPECT_EQ(lengths(), (std::vector<double>{3, 3, 3, 1}));
  // Mode 0 gives one polyline with a single part, and the cuts show only as its four segments.
  ASSERT_EQ(divide->ConstructDivideLength(As<IPolyline>(ten.Get()).Get(), 3, VARIANT_FALSE, static_cast<kovaConstructDivideEnum>(0)), S_OK);
  ASSERT_EQ(Count(bag.Get()), 1);
  EXPECT_EQ(SegmentsOf(Member(bag.Get(), 0).Get()), 4);
  EXPECT_EQ(PartsOf(Member(bag.Get(), 0).Get()), 1);
  // Mode 1 also gives one polyline, but each piece becomes a part of it.
  ASSERT_EQ(divide->ConstructDivideLength(As<IPolyline>(ten.Get()).Get(), 3, VARIANT_FALSE, static_cast<kovaConstructDivideEnum>(1)), S_OK);
  ASSERT_EQ(Count(bag.Get()), 1);
  EXPECT_EQ(PartsOf(Member(bag.Get(), 0).Get()), 4);
  // With VARIANT_TRUE the length is a fraction of the whole: 0.25 of 8 is 2, which leaves no
  // remainder.
  ASSERT_EQ(divide->ConstructDivideLength(As<IPolyline>(eight.Get()).Get(), 0.25, VARIANT_TRUE, static_cast<kovaConstructDivideEnum>(2)), S_OK);
  EXPECT_EQ(lengths(), (std::vector<double>{2, 2, 2, 2}));
  // The line runs 4 along x and then 5 up, 9 in all. The middle piece covers 3 to 6 and passes the
  // corner at 4, so it has one unit along x and two along y.
  ASSERT_EQ(divide->ConstructDivideEqual(As<IPolyline>(nine.Get()).Get(), 3, static_cast<kovaConstructDivideEnum>(2)), S_OK);
  EXPECT_EQ(lengths(), (std::vector<double>{3, 3, 3}));
  // The piece across the corner keeps both of its sides.
  EXPECT_EQ(SegmentsOf(Member(bag.Get(), 1).Get()), 2);
  // 1e-9 is a valid length but would cut 10 units into 1e10 pieces; zero, negative and NaN lengths
  // get the same error. The bag still holds three pieces on the first pass, so the count of 0
  // shows that a refused call empties it.
  for (double bad : {0.0, -1.0, std::nan(""), 1e-9}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(divide->ConstructDivideLength(As<IPolyline>(ten.Get()).Get(), bad, VARIANT_FALSE, static_cast<kovaConstructDivideEnum>(2)),
              VX_E_TOO_MANY_PIECES);
    EXPECT_EQ(Count(bag.Get()), 0);
  }
  EXPECT_EQ(divide->ConstructDivideLength(nullptr, 1, VARIANT_FALSE, static_cast<kovaConstructDivideEnum>(0)), E_POINTER);
}

}  // namespace
