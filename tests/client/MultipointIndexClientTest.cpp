// The multipoint's indexed vertex walk through COM: when it uses the grid, what the grid lists,
// and that every change of the points is seen by the next walk.
#include <vector>

#include "ClientFixture.h"
#include "vexa/enumerators.h"
#include "vexa/geometry.h"
#include "vexa/multipoint.h"

namespace {

class MultipointIndexClient : public VexaClient {
 protected:
  // n points over (0, 0)-(40, 40), so that cells are squares of side 1: point 0 at the origin,
  // points 1 to n - 2 along the bottom row at x = i - 0.5 (column i - 1), the last at (40, 40).
  ComPtr<IPointCollection> NewMultipoint(int n, bool allowIndexing) {
    ComPtr<IPointCollection> mp = New<IPointCollection>(CLSID_Multipoint);
    std::vector<WKSPoint> points = {{0, 0}};
    for (int i = 1; i + 1 < n; ++i) points.push_back({i - 0.5, 0.5});
    points.push_back({40, 40});
    EXPECT_EQ(mp->AddWKSPoints(static_cast<LONG>(points.size()), points.data()), S_OK);
    EXPECT_EQ(As<ISpatialIndex>(mp)->put_AllowIndexing(allowIndexing ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    return mp;
  }
  ComPtr<IGeometry> Box(double xmin, double ymin, double xmax, double ymax) {
    ComPtr<IEnvelope> e = New<IEnvelope>(CLSID_Envelope);
    EXPECT_EQ(e->PutCoords(xmin, ymin, xmax, ymax), S_OK);
    return As<IGeometry>(e);
  }
  // The X of each vertex the walk hands out, with the vertex index it gives.
  struct Walked {
    std::vector<double> xs;
    std::vector<LONG> vertexIndexes;
  };
  static Walked Walk(IPointCollection* mp, IGeometry* query) {
    Walked w;
    ComPtr<IEnumVertex> vertices;
    EXPECT_EQ(As<IPointCollection4>(mp)->get_IndexedEnumVertices(query, vertices.Address()), S_OK);
    if (!vertices) return w;
    ComPtr<IPoint> p;
    LONG part = -1, vertex = -1;
    while (vertices->Next(p.Address(), &part, &vertex) == S_OK) {
      double x = 0, y = 0;
      p->QueryCoords(&x, &y);
      w.xs.push_back(x);
      w.vertexIndexes.push_back(vertex);
      p.Reset();
    }
    return w;
  }
  static std::vector<double> AllXs(int n) {
    std::vector<double> xs = {0};
    for (int i = 1; i + 1 < n; ++i) xs.push_back(i - 0.5);
    xs.push_back(40);
    return xs;
  }
};

TEST_F(MultipointIndexClient, SmallOrUnindexedMultipointsWalkEveryPoint) {
  struct Case {
    const char* name;
    int points;
    VARIANT_BOOL allow;
  };
  // 2 is not VARIANT_TRUE's lowest bit: indexing stays off.
  for (const Case& c : {Case{"29 points", 29, VARIANT_TRUE}, Case{"indexing not allowed", 30, VARIANT_FALSE},
                        Case{"allowed by 2", 30, 2}}) {
    ComPtr<IPointCollection> mp = NewMultipoint(c.points, false);
    ASSERT_EQ(As<ISpatialIndex>(mp)->put_AllowIndexing(c.allow), S_OK);
    Walked w = Walk(mp.Get(), Box(0, 0, 1, 1).Get());
    EXPECT_EQ(w.xs, AllXs(c.points)) << c.name;
    EXPECT_EQ(w.vertexIndexes.back(), c.points - 1) << c.name;
  }
}

TEST_F(MultipointIndexClient, IndexedWalkListsTheTouchedCellsCandidates) {
  ComPtr<IPointCollection> mp = NewMultipoint(30, true);
  VARIANT_BOOL allowed = VARIANT_FALSE;
  EXPECT_EQ(As<ISpatialIndex>(mp)->get_AllowIndexing(&allowed), S_OK);
  EXPECT_EQ(allowed, VARIANT_TRUE);
  struct Case {
    const char* name;
    WKSEnvelope box;
    std::vector<double> xs;
  };
  const std::vector<Case> cases = {
      // Cell (0, 0) holds points 0 and 1: the later first, and the origin although the box
      // leaves it out.
      {"the first cell", {0.4, 0.4, 0.6, 0.6}, {0.5, 0}},
      {"two cells, column by column", {0.1, 0.1, 1.6, 0.6}, {0.5, 0, 1.5}},
      {"the top cell", {39.5, 39.5, 41, 41}, {40}},
      {"an empty cell", {5.1, 5.1, 5.9, 5.9}, {}},
      {"beside the multipoint", {100, 100, 101, 101}, {}},
  };
  for (const Case& c : cases) {
    Walked w = Walk(mp.Get(), Box(c.box.XMin, c.box.YMin, c.box.XMax, c.box.YMax).Get());
    EXPECT_EQ(w.xs, c.xs) << c.name;
    // The vertex index is the place in the walk.
    for (size_t i = 0; i < w.vertexIndexes.size(); ++i) EXPECT_EQ(w.vertexIndexes[i], static_cast<LONG>(i)) << c.name;
  }
  // A point query lists its own cell.
  ComPtr<IPoint> at = New<IPoint>(CLSID_Point);
  at->PutCoords(1.5, 0.5);
  EXPECT_EQ(Walk(mp.Get(), As<IGeometry>(at).Get()).xs, std::vector<double>{1.5});
  // The whole walk goes cell by cell, every point once.
  std::vector<double> cellOrder = AllXs(30);
  std::swap(cellOrder[0], cellOrder[1]);
  EXPECT_EQ(Walk(mp.Get(), Box(-1e300, -1e300, 1e300, 1e300).Get()).xs, cellOrder);

  ComPtr<IEnumVertex> none;
  EXPECT_EQ(As<IPointCollection4>(mp)->get_IndexedEnumVertices(Box(0, 0, 1, 1).Get(), nullptr), E_POINTER);
  EXPECT_EQ(As<IPointCollection4>(mp)->get_IndexedEnumVertices(nullptr, none.Address()), E_POINTER);
  EXPECT_EQ(none.Get(), nullptr);
}

TEST_F(MultipointIndexClient, EveryChangeDropsTheIndex) {
  ComPtr<IPointCollection> mp = NewMultipoint(30, true);
  ComPtr<IGeometry> firstCell = Box(0.4, 0.4, 0.6, 0.6);
  ASSERT_EQ(Walk(mp.Get(), firstCell.Get()).xs, (std::vector<double>{0.5, 0}));
  // A point moved into the first cell is listed there, as the latest of its points.
  ComPtr<IPoint> moved = New<IPoint>(CLSID_Point);
  moved->PutCoords(0.55, 0.45);
  ASSERT_EQ(mp->UpdatePoint(5, moved.Get()), S_OK);
  EXPECT_EQ(Walk(mp.Get(), firstCell.Get()).xs, (std::vector<double>{0.55, 0.5, 0}));
  // Moving the whole multipoint takes the points away from the cell the query names.
  ASSERT_EQ(As<ITransform2D>(mp)->Move(100, 0), S_OK);
  EXPECT_EQ(Walk(mp.Get(), firstCell.Get()).xs, std::vector<double>{});
  EXPECT_EQ(Walk(mp.Get(), Box(100.4, 0.4, 100.6, 0.6).Get()).xs, (std::vector<double>{100.55, 100.5, 100}));
  // Switching indexing off and on again builds a new grid; removing points below the threshold
  // walks them all.
  ASSERT_EQ(As<ISpatialIndex>(mp)->put_AllowIndexing(VARIANT_FALSE), S_OK);
  EXPECT_EQ(Walk(mp.Get(), firstCell.Get()).xs.size(), 30u);
  ASSERT_EQ(As<ISpatialIndex>(mp)->put_AllowIndexing(VARIANT_TRUE), S_OK);
  ASSERT_EQ(mp->RemovePoints(0, 1), S_OK);
  EXPECT_EQ(Walk(mp.Get(), firstCell.Get()).xs.size(), 29u);
}

}  // namespace
