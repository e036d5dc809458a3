// The segment index of polylines and polygons as a client meets it: get_IndexedEnumSegments
// answers the strip candidates of a point, a line and an envelope, refuses other queries with
// an error record, and forgets the index at every change.
#include "StripsClient.h"
#include "vexa/results.h"

namespace {

class SpatialIndexStripsClient : public StripsClient {};

}  // namespace

TEST_F(SpatialIndexStripsClient, CandidatesOfASquare) {
  ComPtr<ISegmentCollection> square = Read({Square(0, 0, 10)}, true);
  ASSERT_EQ(square->get_IndexedEnumSegments(nullptr, nullptr), S_OK);  // forced: only 4 segments
  struct Case {
    const char* name;
    ComPtr<IGeometry> query;
    Pairs expected;
  } cases[] = {
      {"point inside", Point(5, 5), {{0, 2}}},
      {"point left of the square", Point(-5, 5), {{0, 0}, {0, 2}}},
      {"point on the right side's X", Point(10, 5), {{0, 2}}},
      {"short line over ten strips", Line({-1, 2.05}, {-1, 3.55}), {}},
      {"line over the full height", Line({-1, -1}, {-1, 11}), {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
      {"envelope", Box(2, 2, 3, 3), {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
  };
  for (int i = 0; i < 10; ++i) cases[3].expected.insert(cases[3].expected.end(), {{0, 0}, {0, 2}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Query(square.Get(), c.query.Get()), c.expected);
  }
}

TEST_F(SpatialIndexStripsClient, SmallOrUnindexedGeometryGetsEverySegment) {
  std::vector<WKSPoint> run;
  for (int i = 0; i <= 80; ++i) run.push_back({static_cast<double>(i), static_cast<double>(i % 2)});
  ComPtr<ISegmentCollection> off = Read({run}, false, false);
  EXPECT_EQ(Query(off.Get(), Point(1000, 1000).Get()).size(), 80u);
  ComPtr<ISegmentCollection> on = Read({run}, false, true);
  EXPECT_EQ(Query(on.Get(), Point(1000, 1000).Get()), Pairs{});  // indexed: nothing there
}

TEST_F(SpatialIndexStripsClient, OtherQueryTypesFailWithARecord) {
  ComPtr<ISegmentCollection> square = Read({Square(0, 0, 10)}, true);
  ASSERT_EQ(square->get_IndexedEnumSegments(nullptr, nullptr), S_OK);
  ComPtr<ISegmentCollection> other = Read({Square(1, 1, 2)}, true);
  ComPtr<IGeometry> polygon;
  other->QueryInterface(IID_IGeometry, polygon.VoidAddress());
  SetErrorInfo(0, nullptr);
  ComPtr<IEnumSegment> e;
  const HRESULT hr = square->get_IndexedEnumSegments(polygon.Get(), e.Address());
  EXPECT_EQ(hr, VX_E_WRONG_TYPE);
  EXPECT_FALSE(e);
  ErrorRecordTaken r = TakeErrorRecord(hr);
  EXPECT_TRUE(IsEqualGUID(r.iid, IID_ISegmentCollection));
  EXPECT_EQ(r.description, L"The geometry type or shape type is wrong for this operation.");
}

// After each change the candidates are those of the new segments.
TEST_F(SpatialIndexStripsClient, EveryChangeDropsTheIndex) {
  ComPtr<ISegmentCollection> square = Read({Square(0, 0, 10)}, true);
  ASSERT_EQ(square->get_IndexedEnumSegments(nullptr, nullptr), S_OK);
  EXPECT_EQ(Query(square.Get(), Point(105, 5).Get()), Pairs{});
  ComPtr<ITransform2D> move;
  ASSERT_EQ(square->QueryInterface(IID_ITransform2D, move.VoidAddress()), S_OK);
  ASSERT_EQ(move->Move(100, 0), S_OK);
  ASSERT_EQ(square->get_IndexedEnumSegments(nullptr, nullptr), S_OK);
  EXPECT_EQ(Query(square.Get(), Point(105, 5).Get()), (Pairs{{0, 2}}));
  // An edit through the edit representation: the right side moves to x = 120.
  ComPtr<IPointCollection> points;
  ASSERT_EQ(square->QueryInterface(IID_IPointCollection, points.VoidAddress()), S_OK);
  for (LONG i : {2, 3}) {
    ComPtr<IPoint> p;
    ASSERT_EQ(points->get_Point(i, p.Address()), S_OK);
    double x = 0, y = 0;
    p->QueryCoords(&x, &y);
    p->PutCoords(120, y);
    ASSERT_EQ(points->UpdatePoint(i, p.Get()), S_OK);
  }
  ASSERT_EQ(square->get_IndexedEnumSegments(nullptr, nullptr), S_OK);
  EXPECT_EQ(Query(square.Get(), Point(115, 5).Get()), (Pairs{{0, 2}}));
}
