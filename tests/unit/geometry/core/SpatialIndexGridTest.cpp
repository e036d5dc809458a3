// The grid of the spatial index: which items a query lists, and in which order, for the three
// sources that use it (multipoint, collection, segment records).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/core/Envelope.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/segments/Line.h"

namespace {

using KOVA::Multipoint;
using KOVA::SpatialIndexMgr;

const double c_NaN = std::numeric_limits<double>::quiet_NaN();
const double c_Far = 1e300;

// Releases a library object at the end of the test.
template <class T>
struct Held {
  T* p;
  explicit Held(T* object) : p(object) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
};

// A query geometry: an envelope box, an empty envelope for a NaN box, or a point.
IGeometry* NewQuery(const WKSEnvelope& box) {
  if (std::isnan(box.XMin) || std::isnan(box.YMin) || std::isnan(box.XMax) || std::isnan(box.YMax))
    return static_cast<IGeometry*>(static_cast<IEnvelope*>(new KOVA::Envelope(static_cast<ISpatialReference*>(nullptr))));
  if (box.XMin == box.XMax && box.YMin == box.YMax)
    return static_cast<IGeometry*>(static_cast<IPoint*>(new KOVA::Point(box.XMin, box.YMin, nullptr)));
  return static_cast<IGeometry*>(
      static_cast<IEnvelope*>(new KOVA::Envelope(box.XMin, box.YMin, box.XMax, box.YMax, nullptr)));
}

// The point numbers a multipoint query lists, found back by their X (point i lies at a distinct X).
std::vector<LONG> VertexQuery(SpatialIndexMgr& index, Multipoint* mp, const WKSEnvelope& box) {
  Held<IGeometry> query(NewQuery(box));
  IEnumVertex* raw = nullptr;
  EXPECT_EQ(index.Query(query.p, &raw), S_OK);
  Held<IEnumVertex> vertices(raw);
  std::vector<WKSPoint> coords(static_cast<size_t>(mp->Points().Count()));
  mp->QueryWKSPoints(0, static_cast<LONG>(coords.size()), coords.data());
  std::vector<LONG> out;
  IPoint* point = nullptr;
  while (vertices.p && vertices->Next(&point, nullptr, nullptr) == S_OK) {
    WKSPoint xy{};
    point->QueryCoords(&xy.X, &xy.Y);
    point->Release();
    for (size_t i = 0; i < coords.size(); ++i)
      if (coords[i].X == xy.X && coords[i].Y == xy.Y) out.push_back(static_cast<LONG>(i));
  }
  return out;
}

// 30 points over the square (0, 0)-(40, 40): cells of side 1. Points 2, 3 and 6 share cell
// (10, 5), 4 lies in (10, 6) and 5 in (11, 5); the rest stand in row 30 from column 20 on.
std::vector<WKSPoint> SquarePoints() {
  std::vector<WKSPoint> p = {{0, 0}, {40, 40}, {10.2, 5.3}, {10.9, 5.9}, {10.5, 6.5}, {11.5, 5.5}, {10.1, 5.1}};
  for (int i = 7; i < 30; ++i) p.push_back({20.25 + 0.7 * (i - 7), 30.5});
  return p;
}

struct VertexCase {
  const char* name;
  WKSEnvelope box;
  std::vector<LONG> points;
};

TEST(SpatialIndexGrid, MultipointListsEveryPointOfTheTouchedCellsCellByCell) {
  const std::vector<WKSPoint> coords = SquarePoints();
  Held<Multipoint> mp(new Multipoint(static_cast<LONG>(coords.size()), coords.data()));
  SpatialIndexMgr* index = new SpatialIndexMgr(*mp.p);
  EXPECT_EQ(index->m_cellWidth, 1.0);
  EXPECT_EQ(index->m_cellHeight, 1.0);
  std::vector<LONG> everyPoint;
  const std::vector<VertexCase> cases = {
      // Within a cell the latest point comes first; points of the cell outside the box come too.
      {"inside one cell", {10.4, 5.4, 10.6, 5.6}, {6, 3, 2}},
      {"a point", {10.5, 5.5, 10.5, 5.5}, {6, 3, 2}},
      // Columns outer, rows inner: (10, 5), (10, 6), (11, 5), (11, 6).
      {"four cells", {10.4, 5.4, 11.6, 6.6}, {6, 3, 2, 4, 5}},
      {"an empty cell", {30.1, 10.1, 30.9, 10.9}, {}},
      {"far outside", {100, 100, 200, 200}, {}},
      {"beside the grid on the left", {-20, 5, -10, 6}, {}},
      // The largest coordinate of the extent lies in the 41st cell.
      {"over the upper corner", {39.5, 39.5, c_Far, c_Far}, {1}},
      {"the lower corner reached from far below", {-c_Far, -c_Far, 0.5, 0.5}, {0}},
      {"empty", {c_NaN, c_NaN, c_NaN, c_NaN}, {}},
  };
  for (const VertexCase& c : cases) EXPECT_EQ(VertexQuery(*index, mp.p, c.box), c.points) << c.name;

  // A box far beyond the grid on every side lists every point exactly once.
  std::vector<LONG> all = VertexQuery(*index, mp.p, {-c_Far, -c_Far, c_Far, c_Far});
  std::vector<int> seen(coords.size(), 0);
  for (LONG i : all) ++seen[static_cast<size_t>(i)];
  EXPECT_EQ(seen, std::vector<int>(coords.size(), 1));
  index->Release();
}

TEST(SpatialIndexGrid, ExtentWithoutWidthPutsEveryPointIntoColumnZero) {
  std::vector<WKSPoint> coords;
  for (int i = 0; i < 30; ++i) coords.push_back({5, static_cast<double>(i)});
  Held<Multipoint> mp(new Multipoint(static_cast<LONG>(coords.size()), coords.data()));
  SpatialIndexMgr* index = new SpatialIndexMgr(*mp.p);
  EXPECT_EQ(index->m_cellWidth, 0.0);
  // Rows of 29/40: y = 10 alone in row 13, y = 0 alone in row 0, y = 29 alone in row 40.
  const std::vector<VertexCase> cases = {
      {"around one point", {4.9, 9.9, 5.1, 10.1}, {10}},
      {"the first point", {5, 0, 5, 0}, {0}},
      {"the last point", {5, 29, 5, 29}, {29}},
      // Without cells along X every X is column 0, near the points or not.
      {"the same rows far to the side", {100, 9.9, 200, 10.1}, {10}},
      {"the whole column", {5, -1, 5, 30}, {}},  // filled below
  };
  for (size_t i = 0; i + 1 < cases.size(); ++i)
    EXPECT_EQ(VertexQuery(*index, mp.p, cases[i].box), cases[i].points) << cases[i].name;
  EXPECT_EQ(VertexQuery(*index, mp.p, cases.back().box).size(), coords.size());
  index->Release();
}

// A collection source of the test's own: members' envelopes as given, a multipoint as the
// collection the enumerator hands the members from (member i is the point at X = i).
class FakeCollection final : public KOVA::SpatialIndexCollection {
 public:
  FakeCollection(WKSEnvelope extent, std::vector<WKSEnvelope> boxes) : m_extent(extent), m_boxes(std::move(boxes)) {
    std::vector<WKSPoint> p;
    for (size_t i = 0; i < m_boxes.size(); ++i) p.push_back({static_cast<double>(i), 0});
    m_members = new Multipoint(static_cast<LONG>(p.size()), p.data());
  }
  ~FakeCollection() { m_members->Release(); }
  IGeometryCollection* IndexCollection() override { return m_members; }
  LONG IndexItemCount() override { return static_cast<LONG>(m_boxes.size()); }
  void IndexItemEnvelope(LONG item, WKSEnvelope* e) override {
    ++envelopeReads;
    *e = m_boxes[static_cast<size_t>(item)];
  }
  void IndexEnvelope(WKSEnvelope* e) override { *e = m_extent; }
  int envelopeReads = 0;

 private:
  WKSEnvelope m_extent;
  std::vector<WKSEnvelope> m_boxes;
  Multipoint* m_members;
};

std::vector<LONG> MemberQuery(SpatialIndexMgr& index, const WKSEnvelope& box) {
  Held<IGeometry> query(NewQuery(box));
  IEnumGeometry* raw = nullptr;
  EXPECT_EQ(index.Query(query.p, &raw), S_OK);
  Held<IEnumGeometry> members(raw);
  std::vector<LONG> out;
  IGeometry* g = nullptr;
  while (members.p && members->Next(&g) == S_OK) {
    IPoint* point = nullptr;
    EXPECT_EQ(g->QueryInterface(IID_IPoint, reinterpret_cast<void**>(&point)), S_OK);
    double x = -1, y = -1;
    point->QueryCoords(&x, &y);
    point->Release();
    g->Release();
    out.push_back(static_cast<LONG>(x));
  }
  return out;
}

TEST(SpatialIndexGrid, CollectionListsMembersOnceAscendingWithinTheExtent) {
  // Extent (0, 0)-(10, 10), cells of 0.25. Member 2 is empty; member 4 lies outside the extent
  // and is entered into the corner cell (0, 0).
  FakeCollection bag({0, 0, 10, 10}, {{0, 0, 10, 10}, {1, 1, 2, 2}, {c_NaN, c_NaN, c_NaN, c_NaN}, {9, 9, 10, 10},
                                      {-50, -50, -40, -40}});
  SpatialIndexMgr* index = new SpatialIndexMgr(bag);
  const std::vector<VertexCase> cases = {
      {"the whole extent", {0, 0, 10, 10}, {0, 1, 3, 4}},
      {"far beyond every side", {-c_Far, -c_Far, c_Far, c_Far}, {0, 1, 3, 4}},
      {"the corner cell", {0.1, 0.1, 0.2, 0.2}, {0, 4}},
      {"a cell of member 1", {1.5, 1.5, 1.6, 1.6}, {0, 1}},
      {"a point near the top", {9.5, 9.5, 9.5, 9.5}, {0, 3}},
      // The extent test comes first: member 4's own place is not near the extent.
      {"beside the extent", {-45, -45, -44, -44}, {}},
      {"outside", {20, 20, 30, 30}, {}},
      {"empty", {c_NaN, c_NaN, c_NaN, c_NaN}, {}},
  };
  for (const VertexCase& c : cases) EXPECT_EQ(MemberQuery(*index, c.box), c.points) << c.name;
  // The grid was built once, by the first query.
  EXPECT_EQ(bag.envelopeReads, 5);
  index->Release();
}

TEST(SpatialIndexGrid, CollectionOfEmptyMembersHasNoCandidates) {
  FakeCollection bag({c_NaN, c_NaN, c_NaN, c_NaN}, {{c_NaN, c_NaN, c_NaN, c_NaN}, {c_NaN, c_NaN, c_NaN, c_NaN}});
  SpatialIndexMgr* index = new SpatialIndexMgr(bag);
  EXPECT_EQ(MemberQuery(*index, {-c_Far, -c_Far, c_Far, c_Far}), std::vector<LONG>{});
  index->Release();
}

// Segment records over (0, 0)-(100, 100), cells of 2.5.
struct RecordSet {
  std::vector<KOVA::SegmentIndex2> records;
  explicit RecordSet(const std::vector<WKSEnvelope>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const WKSEnvelope& l = lines[i];
      auto* line = new KOVA::Line(WKSPoint{l.XMin, l.YMin}, WKSPoint{l.XMax, l.YMax}, nullptr);
      records.push_back({static_cast<int32_t>(i), 0, 0, static_cast<ISegment*>(line)});
    }
  }
  ~RecordSet() {
    for (auto& r : records) r.segment->Release();
  }
  std::vector<LONG> Query(SpatialIndexMgr& index, const WKSEnvelope& box, std::vector<KOVA::SegmentIndex2*>& out) {
    index.Query(box, out);
    std::vector<LONG> numbers;
    for (auto* r : out) numbers.push_back(r->word0);
    return numbers;
  }
};

TEST(SpatialIndexGrid, RecordBoxQueryFiltersByEnvelopeAndAppends) {
  // 0 crosses the whole extent diagonally (one record per cell on its box), 1 is short, 2 lies
  // in the same cells as 1 without meeting the boxes below, 3 reaches beyond the extent.
  RecordSet set({{0, 0, 100, 100}, {10, 10, 11, 11}, {11.6, 11.6, 12.4, 12.4}, {90, 90, 300, 300}});
  SpatialIndexMgr* index = new SpatialIndexMgr(set.records, 7.0, WKSEnvelope{0, 0, 100, 100});
  struct Case {
    const char* name;
    WKSEnvelope box;
    std::vector<LONG> records;
  };
  const std::vector<Case> cases = {
      {"one cell shared by 1 and 2", {10.5, 10.5, 11.2, 11.2}, {0, 1}},
      {"touching record 1's box", {11, 11, 11.3, 11.3}, {0, 1}},
      {"record 2 alone", {12, 12, 12.2, 12.2}, {0, 2}},
      // Items reaching out lie in the border cells; a box wholly beside the grid covers none.
      {"from inside to beyond the extent", {95, 95, 250, 250}, {0, 3}},
      {"wholly beyond the extent", {200, 200, 250, 250}, {}},
      {"far beyond every side", {-c_Far, -c_Far, c_Far, c_Far}, {0, 1, 2, 3}},
      {"the whole extent", {0, 0, 100, 100}, {0, 1, 2, 3}},
      // The filter is the envelope's: the diagonal's box holds every cell.
      {"away from the diagonal", {60, 5, 70, 10}, {0}},
      {"away from every box", {-c_Far, 50, -1, 60}, {}},
      {"empty", {c_NaN, c_NaN, c_NaN, c_NaN}, {}},
  };
  for (const Case& c : cases) {
    std::vector<KOVA::SegmentIndex2*> out;
    EXPECT_EQ(set.Query(*index, c.box, out), c.records) << c.name;
  }
  // The caller's array keeps what it held; the long diagonal comes once.
  std::vector<KOVA::SegmentIndex2*> out = {&set.records[3]};
  EXPECT_EQ(set.Query(*index, {0, 0, 50, 50}, out), (std::vector<LONG>{3, 0, 1, 2}));
  index->Release();
}

TEST(SpatialIndexGrid, VisitedStampsSurviveTheirWrapAround) {
  RecordSet set({{0, 0, 100, 100}, {10, 10, 11, 11}});
  SpatialIndexMgr* index = new SpatialIndexMgr(set.records, 0.0, WKSEnvelope{0, 0, 100, 100});
  std::vector<KOVA::SegmentIndex2*> out;
  EXPECT_EQ(set.Query(*index, {10, 10, 11, 11}, out), (std::vector<LONG>{0, 1}));
  // The next query takes the last epoch before the counter wraps, the one after it the first.
  index->m_epoch = 0xFFFFFFFEu;
  for (int i = 0; i < 3; ++i) {
    out.clear();
    EXPECT_EQ(set.Query(*index, {10, 10, 11, 11}, out), (std::vector<LONG>{0, 1})) << i;
  }
  index->Release();
}

}  // namespace
