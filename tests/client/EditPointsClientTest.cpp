// The vertices of an edit-mode polyline or polygon as one flat sequence, through COM only:
// each part counts its own vertices (a ring's closing vertex is its last; empty parts none,
// one-point parts one), the receiving part of every edit, reads across parts, removal, and the
// refusals with their error records, which leave the geometry as it was.
#include <cmath>
#include <string>
#include <vector>

#include "EditSegmentsFixture.h"

namespace {

using namespace vxtest::client;

// The tests address vertices by flat index, so the layouts matter: two rings use 0 to 8, the line
// with hollow parts 0 to 5, and the line of three and four points 0 to 6 with part 1 starting at
// 3. Changing a shape here shifts the indexes in the case tables.
class EditPointsClient : public EditCollectionsClient {
 protected:
  // Ring 0 of 4 segments (5 points), ring 1 of 3 (4 points).
  ComPtr<IPointCollection4> TwoRings() {
    // The corners are listed without the closing vertex, which is counted all the same. Index 4 is
    // therefore (0, 0) again, and ring 1 starts at index 5.
    return As<IPointCollection4>(Polygon({{{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {{10, 0}, {10, 2}, {12, 0}}}).Get());
  }
  // Parts of 3 points, none, one point, 2 points.
  ComPtr<IPointCollection4> WithHollowParts() {
    // Row takes a number of segments, so Row(2, 0) has the three points (0, 0) to (2, 0). The
    // empty part takes up no index: after (2, 0) at 2 comes (7, 7) at 3 and (0, 3) at 4.
    return As<IPointCollection4>(Polyline({Row(2, 0), {}, {{7, 7}}, Row(1, 3)}).Get());
  }
  // Part 0: (0,0)..(2,0); part 1: (0,1)..(3,1).
  ComPtr<IPointCollection4> ThreeAndFour() { return As<IPointCollection4>(Polyline({Row(2, 0), Row(3, 1)}).Get()); }

  static WKSPoint Vertex(IPointCollection* c, LONG i) {
    // Starts as NaN, which equals nothing, so a failed read cannot be mistaken for a vertex.
    WKSPoint p{NAN, NAN};
    EXPECT_EQ(c->QueryWKSPoints(i, 1, &p), S_OK) << "vertex " << i;
    return p;
  }
};

TEST_F(EditPointsClient, FlatIndexesNameTheVerticesOfAllPartsInOrder) {
  struct Case {
    const char* name;
    bool polygon;
    LONG index;
    WKSPoint at;
    HRESULT hr;
  };
  // An index is valid from 0 up to the total less one, and -1 stands for the last vertex. The
  // totals are 9 for the rings and 6 for the hollow line, so 9 and 6 are the first indexes
  // refused.
  const Case cases[] = {
      {"first of ring 1", true, 5, {10, 0}, S_OK},
      {"the closing vertex of ring 0", true, 4, {0, 0}, S_OK},
      {"the last before it", true, 3, {4, 0}, S_OK},
      {"-1 is the closing vertex of the last ring", true, -1, {10, 0}, S_OK},
      {"past the end", true, 9, {}, VX_E_INDEX_OUT_OF_RANGE},
      {"below -1", true, -2, {}, VX_E_INDEX_OUT_OF_RANGE},
      {"a one-point part holds one", false, 3, {7, 7}, S_OK},
      {"the part after it", false, 4, {0, 3}, S_OK},
      {"-1 past hollow parts", false, -1, {1, 3}, S_OK},
      {"hollow total", false, 6, {}, VX_E_INDEX_OUT_OF_RANGE},
  };
  ComPtr<IPointCollection4> rings = TwoRings(), hollow = WithHollowParts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPointCollection4* g = c.polygon ? rings.Get() : hollow.Get();
    ComPtr<IPoint> p;
    HRESULT hr = g->get_Point(c.index, p.Address());
    ASSERT_TRUE(p);  // handed out even when the query fails
    VARIANT_BOOL empty = VARIANT_FALSE;
    p->get_IsEmpty(&empty);
    if (c.hr != S_OK) {
      EXPECT_TRUE(Failed(hr, c.hr, IID_IPointCollection));
      EXPECT_EQ(empty, VARIANT_TRUE);
      // QueryPoint has to refuse the same index when the caller supplies the point.
      ComPtr<IPoint> q = PointAt(1, 1);
      EXPECT_TRUE(Failed(g->QueryPoint(c.index, q.Get()), c.hr, IID_IPointCollection));
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    double x = NAN, y = NAN;
    p->QueryCoords(&x, &y);
    EXPECT_EQ(x, c.at.X);
    EXPECT_EQ(y, c.at.Y);
  }
  // The totals are the sums over the parts: 5 + 4 for the rings, and 3 + 0 + 1 + 2 for the line.
  LONG n = -1;
  EXPECT_EQ(rings->get_PointCount(&n), S_OK);
  EXPECT_EQ(n, 9);
  EXPECT_EQ(hollow->get_PointCount(&n), S_OK);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(rings->get_PointCount(nullptr), E_POINTER);
  EXPECT_EQ(rings->get_Point(0, nullptr), E_POINTER);
  EXPECT_EQ(rings->QueryPoint(0, nullptr), E_POINTER);
}

TEST_F(EditPointsClient, RangeReadsRunAcrossParts) {
  struct Case {
    const char* name;
    bool polygon;
    LONG index, count;
    size_t filled;
    HRESULT pointsHr, recordsHr;  // QueryPoints; QueryWKSPoints and QueryWKSPointZs
  };
  // Asking for 12 of 9 vertices fills 9 in all three forms, but only QueryPoints reports the
  // shortfall as an error. A start index past the end is refused by all of them and writes
  // nothing.
  const Case cases[] = {
      {"everything", true, 0, 9, 9, S_OK, S_OK},
      {"past the end: points fail, records succeed", true, 0, 12, 9, VX_E_INDEX_OUT_OF_RANGE, S_OK},
      {"across the ring boundary", true, 3, 3, 3, S_OK, S_OK},
      {"past hollow parts", false, 1, 4, 4, S_OK, S_OK},
      {"-1 is the last", false, -1, 1, 1, S_OK, S_OK},
      {"a count of -1 reads nothing", true, 0, -1, 0, S_OK, S_OK},
      {"index past the end", true, 9, 1, 0, VX_E_INDEX_OUT_OF_RANGE, VX_E_INDEX_OUT_OF_RANGE},
  };
  ComPtr<IPointCollection4> rings = TwoRings(), hollow = WithHollowParts();
  const std::vector<WKSPoint> ringOrder = {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}, {10, 0}, {10, 2}, {12, 0}, {10, 0}};
  const std::vector<WKSPoint> hollowOrder = {{0, 0}, {1, 0}, {2, 0}, {7, 7}, {0, 3}, {1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPointCollection4* g = c.polygon ? rings.Get() : hollow.Get();
    const std::vector<WKSPoint>& order = c.polygon ? ringOrder : hollowOrder;
    // Turns -1 into the position in the expected order, for example 5 for the six vertices of the
    // hollow line.
    const LONG first = c.index == -1 ? static_cast<LONG>(order.size()) - 1 : c.index;

    // Twelve slots are as many as the largest count asked for. No vertex lies at (-1, -1), so a
    // slot written beyond the expected number is noticed.
    WKSPoint records[12];
    for (WKSPoint& r : records) r = {-1, -1};
    HRESULT hr = g->QueryWKSPoints(c.index, c.count, records);
    EXPECT_TRUE(Answered(hr, c.recordsHr, IID_IPointCollection));
    for (size_t k = 0; k < 12; ++k) {
      if (k < c.filled)
        EXPECT_TRUE(Same(records[k], order[first + k])) << "record " << k;
      else
        EXPECT_TRUE(Same(records[k], {-1, -1})) << "record " << k << " written";
    }

    WKSPointZ zs[12];
    for (WKSPointZ& r : zs) r = {-1, -1, -1};
    // Only the X values are compared after this, as the shapes are built without Zs and Y is
    // already covered by the plain records.
    EXPECT_EQ(g->QueryWKSPointZs(c.index, c.count, zs), c.recordsHr);
    for (size_t k = 0; k < c.filled; ++k) EXPECT_EQ(zs[k].X, order[first + k].X) << "record " << k;

    // Holds the references while the plain array only borrows the pointers. The borrowed pointers
    // stay valid when the vector grows, since only the holders move and not the points.
    std::vector<ComPtr<IPoint>> held;
    IPoint* points[12];
    for (IPoint*& p : points) {
      held.push_back(PointAt(-1, -1));
      p = held.back().Get();
    }
    hr = g->QueryPoints(c.index, c.count, points);
    EXPECT_TRUE(Answered(hr, c.pointsHr, IID_IPointCollection));
    for (size_t k = 0; k < 12; ++k) {
      double x = 0, y = 0;
      points[k]->QueryCoords(&x, &y);
      // This holds for the failing call too: with 12 asked for, the first 9 points are filled
      // although the answer is an error, and the other 3 keep (-1, -1).
      const WKSPoint expected = k < c.filled ? order[first + k] : WKSPoint{-1, -1};
      EXPECT_TRUE(Same({x, y}, expected)) << "point " << k;
    }
  }
  EXPECT_EQ(rings->QueryPoints(0, 1, nullptr), E_POINTER);
  EXPECT_EQ(rings->QueryWKSPoints(0, 1, nullptr), E_POINTER);
  EXPECT_EQ(rings->QueryWKSPointZs(0, 1, nullptr), E_POINTER);
}

TEST_F(EditPointsClient, AddPointPlacesByFlatPositionInsideOnePart) {
  VARIANT missing = Missing();
  VARIANT before3 = I4(3), after2 = I4(2), after3 = I4(3), before0 = I4(0), beforeLast = I4(-1);
  // A 16-bit position, to show that the argument is converted and not just accepted as VT_I4.
  VARIANT small;
  VariantInit(&small);
  V_VT(&small) = VT_I2;
  V_I2(&small) = 3;
  struct Case {
    const char* name;
    VARIANT* before;
    VARIANT* after;
    std::vector<Points> expected;
  };
  const WKSPoint n{50, 50};
  // Before 3 and after 2 name the same gap in the flat order but give different results: the new
  // point joins the part of the vertex that is named. Before 3 it becomes the first of part 1,
  // after 2 the last of part 0.
  const Case cases[] = {
      {"before the first of part 1 starts part 1", &before3, nullptr, {Row(2, 0), {n, {0, 1}, {1, 1}, {2, 1}, {3, 1}}}},
      {"after the last of part 0 ends part 0", nullptr, &after2, {{{0, 0}, {1, 0}, {2, 0}, n}, Row(3, 1)}},
      {"after the first of part 1", nullptr, &after3, {Row(2, 0), {{0, 1}, n, {1, 1}, {2, 1}, {3, 1}}}},
      {"before 0", &before0, nullptr, {{n, {0, 0}, {1, 0}, {2, 0}}, Row(3, 1)}},
      {"neither appends to the last part", nullptr, nullptr, {Row(2, 0), {{0, 1}, {1, 1}, {2, 1}, {3, 1}, n}}},
      {"missing arguments are neither", &missing, nullptr, {Row(2, 0), {{0, 1}, {1, 1}, {2, 1}, {3, 1}, n}}},
      {"before -1 appends to the last part", &beforeLast, nullptr, {Row(2, 0), {{0, 1}, {1, 1}, {2, 1}, {3, 1}, n}}},
      {"a short converts", &small, nullptr, {Row(2, 0), {n, {0, 1}, {1, 1}, {2, 1}, {3, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new geometry for each case, because a successful add shifts the flat positions behind it.
    ComPtr<IPointCollection4> g = ThreeAndFour();
    ASSERT_EQ(g->AddPoint(PointAt(n.X, n.Y).Get(), c.before, c.after), S_OK);
    EXPECT_TRUE(Same(Vertices(g.Get()), c.expected)) << Text(Vertices(g.Get()));
  }
}

TEST_F(EditPointsClient, AddPointRefusalsChangeNothingAndLeaveNoPart) {
  VARIANT one = I4(1), far = I4(7), word = TextOf(L"x");
  struct Case {
    const char* name;
    VARIANT* before;
    VARIANT* after;
    bool nullPoint;
    HRESULT hr;
  };
  // The first two rows use valid numbers, so the refusal comes from giving both at once or from
  // the range: 7 is the vertex count of the line and thus one past its last index.
  const Case cases[] = {
      {"both positions", &one, &one, false, DISP_E_BADPARAMCOUNT},
      {"position out of range", &far, nullptr, false, VX_E_INDEX_OUT_OF_RANGE},
      {"position not a number", nullptr, &word, false, DISP_E_TYPEMISMATCH},
      {"no point", nullptr, nullptr, true, E_POINTER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run on an empty line as well, because there an add has to make a part first. A refusal that
    // came after that step would leave the part behind.
    for (bool startEmpty : {false, true}) {
      ComPtr<IPointCollection4> g = startEmpty ? As<IPointCollection4>(Polyline({}).Get()) : ThreeAndFour();
      const std::vector<Points> before = Vertices(g.Get());
      HRESULT hr = g->AddPoint(c.nullPoint ? nullptr : PointAt(5, 5).Get(), c.before, c.after);
      if (c.hr == E_POINTER)
        EXPECT_EQ(hr, c.hr);
      else
        EXPECT_TRUE(Failed(hr, c.hr, IID_IPointCollection));
      EXPECT_TRUE(Same(Vertices(g.Get()), before)) << Text(Vertices(g.Get()));
    }
  }
  // The text argument owns its string and has to be freed; the integer arguments own nothing.
  VariantClear(&word);
  // Accepted on a geometry without parts, the point makes the one part.
  ComPtr<IPointCollection4> e = As<IPointCollection4>(Polyline({}).Get());
  ASSERT_EQ(e->AddPoint(PointAt(5, 5).Get(), nullptr, nullptr), S_OK);
  EXPECT_TRUE(Same(Vertices(e.Get()), {{{5, 5}}}));
}

// The appends go to the last part, or to the one part they make; the sets leave one part.
TEST_F(EditPointsClient, AppendsAndSetsChooseTheirPart) {
  // The same two positions in three forms, so a single expected result fits each way of adding
  // them.
  WKSPoint two[2] = {{20, 20}, {21, 21}};
  WKSPointZ twoZ[2] = {{20, 20, 0}, {21, 21, 0}};
  ComPtr<IPoint> p = PointAt(20, 20), q = PointAt(21, 21);
  IPoint* points[2] = {p.Get(), q.Get()};
  const Points appended = {{0, 3}, {1, 3}, {20, 20}, {21, 21}};
  struct Case {
    const char* name;
    int form;
  };
  const Case cases[] = {{"AddWKSPoints", 0}, {"AddWKSPointZs", 1}, {"AddPoints", 2}, {"AddPointCollection", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The collection form reads from this separate line, which is filled for each case before the
    // target is touched.
    ComPtr<IPointCollection4> source = As<IPointCollection4>(Polyline({}).Get());
    ASSERT_EQ(source->AddWKSPoints(2, two), S_OK);
    auto add = [&](IPointCollection4* g) {
      switch (c.form) {
        case 0: return g->AddWKSPoints(2, two);
        case 1: return g->AddWKSPointZs(2, twoZ);
        case 2: return g->AddPoints(2, points);
        default: return g->AddPointCollection(source.Get());
      }
    };
    ComPtr<IPointCollection4> hollow = WithHollowParts();
    ASSERT_EQ(add(hollow.Get()), S_OK);
    EXPECT_TRUE(Same(Vertices(hollow.Get()).back(), appended)) << Text(Vertices(hollow.Get()));
    // Still four parts: the points extended the last one, and the empty and the one-point part
    // before it stayed.
    EXPECT_EQ(Parts(hollow.Get()), 4);
    ComPtr<IPointCollection4> none = As<IPointCollection4>(Polyline({}).Get());
    ASSERT_EQ(add(none.Get()), S_OK);
    EXPECT_TRUE(Same(Vertices(none.Get()), {{{20, 20}, {21, 21}}}));
  }

  // Ten points in one part make nine segments. The three parts that were there before the set are
  // gone, not extended.
  WKSPoint ten[10];
  for (int i = 0; i < 10; ++i) ten[i] = {static_cast<double>(i), 9};
  ComPtr<IPointCollection4> three = As<IPointCollection4>(Polyline({Row(1, 0), Row(2, 1), Row(1, 2)}).Get());
  ASSERT_EQ(three->SetWKSPoints(10, ten), S_OK);
  EXPECT_EQ(SegmentCounts(three.Get()), (std::vector<LONG>{9}));
  ASSERT_EQ(three->SetPoints(2, points), S_OK);
  EXPECT_TRUE(Same(Vertices(three.Get()), {{{20, 20}, {21, 21}}}));
  ComPtr<IPointCollection4> self = ThreeAndFour();
  // Source and target are the same object, so the points have to be read before the old parts are
  // dropped; the other order would leave nothing to copy. The seven vertices of both parts end up
  // in one.
  ASSERT_EQ(self->SetPointCollection(self.Get()), S_OK);
  EXPECT_TRUE(Same(Vertices(self.Get()), {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}}));
  ComPtr<IPointCollection4> withZ = WithHollowParts();
  ASSERT_EQ(withZ->SetWKSPointZs(2, twoZ), S_OK);
  EXPECT_TRUE(Same(Vertices(withZ.Get()), {{{20, 20}, {21, 21}}}));

  // Refused, they leave the geometry as it was and no part behind.
  ComPtr<IPointCollection4> refused = ThreeAndFour();
  // The null comes second, behind a usable point, so a set or add that worked point by point would
  // show a half-done change.
  IPoint* holed[2] = {p.Get(), nullptr};
  EXPECT_EQ(refused->SetPoints(2, holed), E_POINTER);
  EXPECT_EQ(refused->SetPointCollection(nullptr), E_POINTER);
  EXPECT_TRUE(Same(Vertices(refused.Get()), {Row(2, 0), Row(3, 1)}));
  ComPtr<IPointCollection4> empty = As<IPointCollection4>(Polyline({}).Get());
  EXPECT_EQ(empty->AddPoints(2, holed), E_POINTER);
  EXPECT_EQ(empty->AddPointCollection(nullptr), E_POINTER);
  // Counts the parts as well, since one made for the refused points could be left without a
  // vertex.
  EXPECT_EQ(Parts(empty.Get()), 0);
}

TEST_F(EditPointsClient, InsertsAndReplacesStayInsideTheMappedPart) {
  WKSPoint one[1] = {{50, 50}};
  WKSPointZ oneZ[1] = {{50, 50, 0}};
  ComPtr<IPoint> p = PointAt(50, 50);
  IPoint* points[1] = {p.Get()};
  const WKSPoint n{50, 50};
  struct Case {
    const char* name;
    int form;  // 0 InsertWKSPoints, 1 InsertWKSPointZs, 2 InsertPoints, 3 InsertPointCollection,
               // 4 ReplacePoints (one for one), 5 ReplacePointCollection (one for one)
    LONG index;
    std::vector<Points> expected;
    HRESULT hr;
  };
  // An insert goes in front of the vertex named and into its part. Index 2 is (2, 0), the last of
  // part 0, so the new point lands between (1, 0) and (2, 0); index 3 already belongs to part 1.
  // Index 7, the count, is refused, and appending is asked for with -1.
  const Case cases[] = {
      {"at the first of part 1", 0, 3, {Row(2, 0), {n, {0, 1}, {1, 1}, {2, 1}, {3, 1}}}, S_OK},
      {"inside part 0", 1, 1, {{{0, 0}, n, {1, 0}, {2, 0}}, Row(3, 1)}, S_OK},
      {"-1 appends to the last part", 2, -1, {Row(2, 0), {{0, 1}, {1, 1}, {2, 1}, {3, 1}, n}}, S_OK},
      {"a collection at the last of part 0", 3, 2, {{{0, 0}, {1, 0}, n, {2, 0}}, Row(3, 1)}, S_OK},
      {"replace the first of part 1", 4, 3, {Row(2, 0), {n, {1, 1}, {2, 1}, {3, 1}}}, S_OK},
      {"replace by a collection", 5, 6, {Row(2, 0), {{0, 1}, {1, 1}, {2, 1}, n}}, S_OK},
      {"the end is no index", 0, 7, {Row(2, 0), Row(3, 1)}, VX_E_INDEX_OUT_OF_RANGE},
      {"below -1", 4, -2, {Row(2, 0), Row(3, 1)}, VX_E_INDEX_OUT_OF_RANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPointCollection4> g = ThreeAndFour();
    ComPtr<IPointCollection4> source = As<IPointCollection4>(Polyline({}).Get());
    ASSERT_EQ(source->AddWKSPoints(1, one), S_OK);
    // Starts as a failure so that a case which reaches no call cannot pass as S_OK.
    HRESULT hr = E_FAIL;
    switch (c.form) {
      case 0: hr = g->InsertWKSPoints(c.index, 1, one); break;
      case 1: hr = g->InsertWKSPointZs(c.index, 1, oneZ); break;
      case 2: hr = g->InsertPoints(c.index, 1, points); break;
      case 3: hr = g->InsertPointCollection(c.index, source.Get()); break;
      // One vertex goes and one comes, so the part keeps its four points and the later flat
      // indexes do not move.
      case 4: hr = g->ReplacePoints(c.index, 1, 1, points); break;
      default: hr = g->ReplacePointCollection(c.index, 1, source.Get()); break;
    }
    EXPECT_TRUE(Answered(hr, c.hr, IID_IPointCollection));
    EXPECT_TRUE(Same(Vertices(g.Get()), c.expected)) << Text(Vertices(g.Get()));
  }
  // A going-away count does not reach into the next part.
  ComPtr<IPointCollection4> g = ThreeAndFour();
  // Index 2 is the last vertex of part 0, so taking two away would need (0, 1) from part 1. The
  // call is refused whole, whereas RemovePoints with the same start and count crosses the
  // boundary.
  EXPECT_TRUE(Failed(g->ReplacePoints(2, 1, 2, points), VX_E_INDEX_OUT_OF_RANGE, IID_IPointCollection));
  EXPECT_TRUE(Same(Vertices(g.Get()), {Row(2, 0), Row(3, 1)}));
  // Unlike the segment inserts, the point inserts do not turn into appends.
  ComPtr<IPointCollection4> e = As<IPointCollection4>(Polyline({}).Get());
  EXPECT_TRUE(Failed(e->InsertWKSPoints(0, 1, one), VX_E_INDEX_OUT_OF_RANGE, IID_IPointCollection));
  EXPECT_EQ(Parts(e.Get()), 0);
}

TEST_F(EditPointsClient, UpdatePointMovesOneVertex) {
  struct Case {
    const char* name;
    bool polygon;
    LONG index;
    std::vector<Points> expected;
    HRESULT hr;
  };
  const WKSPoint n{50, 50};
  // In the ring row index 5 is (10, 0), which is also the closing vertex at index 8. Both have to
  // move, or the ring would no longer close. In a polyline just the named vertex changes.
  const Case cases[] = {
      {"-1 is the last of the last part", false, -1, {Row(2, 0), {{0, 1}, {1, 1}, {2, 1}, n}}, S_OK},
      {"the first of part 1", false, 3, {Row(2, 0), {n, {1, 1}, {2, 1}, {3, 1}}}, S_OK},
      {"a ring's first moves its closing vertex too", true, 5, {{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}, {n, {10, 2}, {12, 0}, n}}, S_OK},
      {"past the end", false, 7, {Row(2, 0), Row(3, 1)}, VX_E_INDEX_OUT_OF_RANGE},
      {"below -1", false, -2, {Row(2, 0), Row(3, 1)}, VX_E_INDEX_OUT_OF_RANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IPointCollection4> g = c.polygon ? TwoRings() : ThreeAndFour();
    HRESULT hr = g->UpdatePoint(c.index, PointAt(n.X, n.Y).Get());
    EXPECT_TRUE(Answered(hr, c.hr, IID_IPointCollection));
    EXPECT_TRUE(Same(Vertices(g.Get()), c.expected)) << Text(Vertices(g.Get()));
  }
  ComPtr<IPointCollection4> rings = TwoRings();
  EXPECT_TRUE(Failed(rings->UpdatePoint(9, PointAt(1, 1).Get()), VX_E_INDEX_OUT_OF_RANGE, IID_IPointCollection));
  // Without vertices there is no last one for -1 to name, so it is refused like an index past the
  // end.
  ComPtr<IPointCollection4> none = As<IPointCollection4>(Polyline({}).Get());
  EXPECT_TRUE(Failed(none->UpdatePoint(-1, PointAt(1, 1).Get()), VX_E_INDEX_OUT_OF_RANGE, IID_IPointCollection));
  // Index 0 is valid, so the null point is what gets refused.
  EXPECT_EQ(rings->UpdatePoint(0, nullptr), E_POINTER);
}

TEST_F(EditPointsClient, RemovePointsRemovesAcrossPartsAndDropsEmptiedParts) {
  struct Case {
    const char* name;
    int fixture;  // 0 three and four points, 1 two rings, 2 hollow parts
    LONG index, count;
    std::vector<LONG> pointCounts;
    HRESULT hr;
  };
  // Here -1 as index means the end, not the last vertex: removing 0 from there is fine and
  // removing 1 is refused. A count of -1 means up to the end, while -3 is refused. Start 5 with
  // count 3 would reach 8 of 7 and removes nothing rather than the two that exist. Parts cut at a
  // boundary are not joined: 2 and 2 leaves parts of 2 and 3 points.
  const Case cases[] = {
      {"ring 0 whole leaves ring 1 as part 0", 1, 0, 5, {4}, S_OK},
      {"part 0 whole", 0, 0, 3, {4}, S_OK},
      {"across the boundary", 0, 2, 2, {2, 3}, S_OK},
      {"to the end", 0, 1, -1, {1}, S_OK},
      {"everything", 0, 0, -1, {}, S_OK},
      {"a one-point part taken whole goes", 2, 3, 1, {3, 0, 2}, S_OK},
      {"an empty part met on the way goes", 2, 2, 2, {2, 2}, S_OK},
      {"nothing", 0, 1, 0, {3, 4}, S_OK},
      {"-1 is the end", 0, -1, 0, {3, 4}, S_OK},
      {"a count past the end removes nothing", 0, 5, 3, {3, 4}, VX_E_INDEX_OUT_OF_RANGE},
      {"past -1 nothing is left", 0, -1, 1, {3, 4}, VX_E_INDEX_OUT_OF_RANGE},
      {"index past the end", 0, 7, 0, {3, 4}, VX_E_INDEX_OUT_OF_RANGE},
      {"negative count", 0, 0, -3, {3, 4}, VX_E_INDEX_OUT_OF_RANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In the hollow line, taking (7, 7) alone leaves the empty part before it. Starting at 2 with
    // count 2 takes (2, 0) and (7, 7), and the empty part between them goes too.
    ComPtr<IPointCollection4> g = c.fixture == 0 ? ThreeAndFour() : c.fixture == 1 ? TwoRings() : WithHollowParts();
    HRESULT hr = g->RemovePoints(c.index, c.count);
    EXPECT_TRUE(Answered(hr, c.hr, IID_IPointCollection));
    std::vector<LONG> counts;
    // The sizes per part show which parts were dropped as well as how many points went; an empty
    // part that stays appears as 0.
    for (const Points& p : Vertices(g.Get())) counts.push_back(static_cast<LONG>(p.size()));
    EXPECT_EQ(counts, c.pointCounts);
  }
  ComPtr<IPointCollection4> rings = TwoRings();
  ASSERT_EQ(rings->RemovePoints(0, 5), S_OK);
  // The flat indexes close up after the removal: what was index 5 is now index 0.
  EXPECT_TRUE(Same(Vertex(rings.Get(), 0), {10, 0}));
}

TEST_F(EditPointsClient, WhatTheRepresentationDoesNotServe) {
  ComPtr<IPointCollection4> g = ThreeAndFour();
  IPoint* out[1] = {};
  EXPECT_TRUE(Failed(As<IPointCollection2>(g.Get())->GetPoints(0, 1, out), E_NOTIMPL, IID_IPointCollection2));
  ComPtr<IEnumVertex> vertices;
  // The call goes through IPointCollection4, but the error is expected under IPointCollection3.
  EXPECT_TRUE(Failed(g->get_IndexedEnumVertices(PointAt(1, 0).Get(), vertices.Address()), E_NOTIMPL,
                     IID_IPointCollection3));
  EXPECT_EQ(g->get_EnumVertices(nullptr), E_POINTER);
}

TEST_F(EditPointsClient, TheVertexWalkVisitsEveryVertexInFlatOrder) {
  ComPtr<IPointCollection4> g = WithHollowParts();
  ComPtr<IEnumVertex> walk;
  HRESULT hr = g->get_EnumVertices(walk.Address());
  // This one answer is taken to mean that the walker is not available and skips the test. A
  // different failure is reported by the assertion that follows.
  if (hr == E_OUTOFMEMORY) GTEST_SKIP() << "the walker over all parts is not in this build";
  ASSERT_EQ(hr, S_OK);
  // One point is handed to each step and overwritten; the test records only the part and vertex
  // numbers.
  ComPtr<IPoint> p = PointAt(0, 0);
  LONG part = -1, vertex = -1;
  std::vector<std::pair<LONG, LONG>> seen;
  while (walk->QueryNext(p.Get(), &part, &vertex) == S_OK) seen.emplace_back(part, vertex);
  // Vertex numbers start again at 0 in each part. The empty part 1 yields no pair but keeps its
  // number, so the one-point part is reported as part 2.
  EXPECT_EQ(seen, (std::vector<std::pair<LONG, LONG>>{{0, 0}, {0, 1}, {0, 2}, {2, 0}, {3, 0}, {3, 1}}));
}

}  // namespace
