// Shape records: the checks on the buffers they take, the copy they keep, the grid over a
// rectangle and the label point, set against GEOS's point on surface of the same figure.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "hx/hx.h"
#include "support/GeosBuild.h"
#include "support/GeosPointOnSurface.h"
#include "support/PolyShapeBytes.h"

namespace {

using vxtest::Form;

// A unique_ptr calls its deleter only for a pointer that is not null, so a record whose creation
// failed is not passed to HxShapeFree.
struct RecordDeleter {
  void operator()(_HxShapeRecord* r) const { HxShapeFree(r); }
};
using Record = std::unique_ptr<_HxShapeRecord, RecordDeleter>;

struct GridDeleter {
  void operator()(_HxCoordRefRecord* r) const { HxCoordRefFree(r); }
};
using Grid = std::unique_ptr<_HxCoordRefRecord, GridDeleter>;

// Each call gives a new grid with the same settings. The copy test relies on this when it compares
// a record's grid with a freshly made one.
Grid MakeGrid() {
  _HxCoordRefRecord* g = nullptr;
  // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions that return
  // void.
  EXPECT_EQ(HxCoordRefCreate(&g), HX_OK);
  EXPECT_EQ(HxCoordRefSetPrecision(g, 64), HX_OK);
  EXPECT_EQ(HxCoordRefSetXY(g, -1000, -1000, 1e6), HX_OK);
  return Grid(g);
}

// The grid is only borrowed. The record works from its own copy, so the caller goes on owning the
// grid and may change it afterwards.
Record MakeRecord(const _HxCoordRefRecord* grid) {
  _HxShapeRecord* r = nullptr;
  EXPECT_EQ(HxShapeCreate(grid, &r), HX_SHAPE_OK);
  return Record(r);
}

// Rings as the library writes them: closed, exterior rings clockwise.
Form Polygon(const std::vector<std::vector<WKSPoint>>& rings) {
  Form f;
  f.type = 5;
  for (const auto& ring : rings) {
    // Taken before the ring's own points are added, this is the index of its first point. Two
    // rings of 5 points give parts 0 and 5.
    f.parts.push_back(static_cast<int32_t>(f.xy.size() / 2));
    for (const WKSPoint& p : ring) {
      f.xy.push_back(p.X);
      f.xy.push_back(p.Y);
    }
  }
  return f;
}

std::vector<WKSPoint> Square(double x0, double y0, double side, bool clockwise) {
  // Up the left side first is clockwise with y pointing up. The other order goes along the bottom
  // first. Both repeat the start, so a square has 5 points.
  std::vector<WKSPoint> r = {{x0, y0}, {x0, y0 + side}, {x0 + side, y0 + side}, {x0 + side, y0}, {x0, y0}};
  if (!clockwise) r = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}};
  return r;
}

// The status is handed back unchecked, because some callers expect a refusal.
int Load(_HxShapeRecord* r, const std::vector<unsigned char>& bytes) {
  int32_t read = -1;
  return HxShapeFromBinary(bytes.data(), static_cast<int32_t>(bytes.size()), &read, r);
}

// Each case starts from a record that already holds a good shape, so a refusal that had cleared or
// half replaced it would show in the size or the point count.
TEST(HxShape, RefusedBuffersLeaveTheRecordAsItWas) {
  // The offsets below follow from this layout: type word at 0, box of four doubles at 4, part
  // count at 36, point count at 40, part starts at 44 and 48, points from 52. With 10 points of 16
  // bytes the buffer is 212 bytes long, so a count of 11 already asks for more than there is.
  const std::vector<unsigned char> good = vxtest::Build(Polygon({Square(0, 0, 4, true), Square(1, 1, 1, false)}));
  // Changes one 32-bit word in a fresh copy, so each case has a single fault and good stays usable
  // for the comparison.
  auto with = [&](size_t at, int32_t v) {
    std::vector<unsigned char> b = good;
    vxtest::PutI32(b, at, v);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    int status;
  };
  const Case cases[] = {
      {"shorter than a type word", {5, 0, 0}, HX_SHAPE_E_BADBUFFER},
      {"multipatch", with(0, 32), HX_SHAPE_E_TYPE},
      {"unknown type", with(0, 77), HX_SHAPE_E_TYPE},
      {"header cut short", std::vector<unsigned char>(good.begin(), good.begin() + 40), HX_SHAPE_E_BADBUFFER},
      {"negative part count", with(36, -1), HX_SHAPE_E_BADBUFFER},
      {"negative point count", with(40, -3), HX_SHAPE_E_BADBUFFER},
      {"points beyond the buffer", with(40, 11), HX_SHAPE_E_BADBUFFER},
      {"huge point count", with(40, 0x7FFFFFFF), HX_SHAPE_E_BADBUFFER},
      {"parts beyond the buffer", with(36, 0x40000000), HX_SHAPE_E_BADBUFFER},
      {"points without parts", with(36, 0), HX_SHAPE_E_BADBUFFER},
      {"first part not at 0", with(44, 1), HX_SHAPE_E_BADBUFFER},
      {"part start going back", with(48, -1), HX_SHAPE_E_BADBUFFER},
      {"part start past the points", with(48, 10), HX_SHAPE_E_BADBUFFER},
      {"cut inside the points", std::vector<unsigned char>(good.begin(), good.end() - 1), HX_SHAPE_E_BADBUFFER},
  };
  Grid grid = MakeGrid();
  for (const Case& c : cases) {
    Record r = MakeRecord(grid.get());
    ASSERT_EQ(Load(r.get(), good), HX_SHAPE_OK);
    EXPECT_EQ(Load(r.get(), c.bytes), c.status) << c.what;
    int32_t size = 0, points = 0;
    EXPECT_EQ(HxShapeGetBinarySize(r.get(), &size), HX_SHAPE_OK);
    EXPECT_EQ(size, static_cast<int32_t>(good.size())) << c.what;
    EXPECT_EQ(HxShapeGetNumPoints(r.get(), 0, 0, &points), HX_SHAPE_OK);
    // Both squares with their closing points: 5 + 5.
    EXPECT_EQ(points, 10) << c.what;
  }
}

TEST(HxShape, KeepsACopyOfTheBufferAndItsGrid) {
  Grid grid = MakeGrid();
  Record r = MakeRecord(grid.get());
  int32_t type = -1, size = 0;
  EXPECT_EQ(HxShapeGetType(r.get(), &type), HX_SHAPE_OK);
  EXPECT_EQ(type, 0);  // a fresh record holds the null shape
  std::vector<unsigned char> bytes = vxtest::Build(Polygon({Square(0, 0, 4, true)}));
  ASSERT_EQ(Load(r.get(), bytes), HX_SHAPE_OK);
  const std::vector<unsigned char> original = bytes;
  // With one part the points start at byte 48, so this byte lies in the first X. A record that
  // only kept the pointer would give the changed byte back below.
  bytes[50] ^= 0xFF;  // the caller's buffer is not the record's
  ASSERT_EQ(HxShapeGetBinarySize(r.get(), &size), HX_SHAPE_OK);
  std::vector<unsigned char> out(static_cast<size_t>(size));
  // One byte too few is refused with a status of its own. The count of bytes written is optional,
  // as the null here shows.
  EXPECT_EQ(HxShapeToBinary(r.get(), size - 1, nullptr, out.data()), HX_SHAPE_E_SIZE);
  int32_t written = 0;
  EXPECT_EQ(HxShapeToBinary(r.get(), size, &written, out.data()), HX_SHAPE_OK);
  EXPECT_EQ(written, size);
  EXPECT_EQ(out, original);

  // The grid is a copy: changing the creator's leaves the record's alone.
  ASSERT_EQ(HxCoordRefSetXY(grid.get(), 5, 5, 10), HX_OK);
  Grid copy = MakeGrid();
  // Moved away from MakeGrid's settings first, so that the equality below can only come from
  // HxShapeGetCoordRef filling it in.
  ASSERT_EQ(HxCoordRefSetXY(copy.get(), 0, 0, 1), HX_OK);
  EXPECT_EQ(HxShapeGetCoordRef(r.get(), copy.get()), HX_SHAPE_OK);
  Grid expected = MakeGrid();
  EXPECT_TRUE(HxCoordRefIsEqual(copy.get(), expected.get()));
  EXPECT_EQ(HxShapeGetNumPoints(r.get(), 1, 0, &size), HX_SHAPE_E_TYPE);
}

// Several type words share one base type, and flag bits above the low byte must not disturb it: 51
// with the top bit set still reads as 5.
TEST(HxShape, TypeIsTheBaseOfTheTypeWord) {
  struct Case {
    uint32_t typeWord;
    int32_t base;
  };
  const Case cases[] = {{5, 5},  {15, 5}, {19, 5}, {25, 5}, {51 | 0x80000000u, 5}, {3, 3},
                        {13, 3}, {50, 3}, {1, 1},  {11, 1}, {8, 8},               {28, 8}};
  Grid grid = MakeGrid();
  for (const Case& c : cases) {
    Form f = Polygon({Square(0, 0, 1, true)});
    std::vector<unsigned char> bytes;
    // Points and multipoints have no part list, so their bytes are written by hand. A point is the
    // type word, X and Y, without a box.
    if (c.base == 1) {
      vxtest::Bytes b;
      b.U32(c.typeWord);
      b.D(1);
      b.D(2);
      bytes = b.data;
    } else if (c.base == 8) {
      vxtest::Bytes b;
      b.U32(c.typeWord);
      // The box is left at zero although the point is (1, 2): loading is expected to succeed all
      // the same.
      for (int i = 0; i < 4; ++i) b.D(0);
      b.I32(1);
      b.D(1);
      b.D(2);
      bytes = b.data;
    } else {
      f.type = c.typeWord;
      bytes = vxtest::Build(f);
    }
    Record r = MakeRecord(grid.get());
    ASSERT_EQ(Load(r.get(), bytes), HX_SHAPE_OK) << c.typeWord;
    int32_t type = -1;
    EXPECT_EQ(HxShapeGetType(r.get(), &type), HX_SHAPE_OK);
    EXPECT_EQ(type, c.base) << c.typeWord;
  }
}

TEST(HxShape, GridOverARectangleHoldsItsCorners) {
  struct Case {
    double box[4];
    int status;
  };
  const Case cases[] = {
      {{0, 0, 10, 5}, HX_OK},
      {{-1e7, 3e6, 2e7, 3.5e6}, HX_OK},
      {{7, 7, 7, 7}, HX_OK},  // a point still gets a grid around it
      {{1e300, -1e300, 1e300, -1e300}, HX_OK},
      {{0, 0, NAN, 1}, HX_E_BADVALUE},
      {{0, 0, INFINITY, 1}, HX_E_BADVALUE},
      {{5, 0, 1, 1}, HX_E_BADVALUE},
  };
  for (const Case& c : cases) {
    for (int bits : {32, 64}) {
      Grid g = MakeGrid();
      ASSERT_EQ(HxCoordRefSetPrecision(g.get(), bits), HX_OK);
      // Known settings to start from, so that a refused rectangle can be told by the units still
      // being 3.
      ASSERT_EQ(HxCoordRefSetXY(g.get(), 1, 2, 3), HX_OK);
      EXPECT_EQ(HxCoordRefSetXYByEnvelope(g.get(), c.box[0], c.box[1], c.box[2], c.box[3]), c.status);
      double fx = 0, fy = 0, units = 0;
      HxCoordRefGetXY(g.get(), &fx, &fy, &units);
      if (c.status != HX_OK) {
        EXPECT_EQ(units, 3);  // refused: unchanged
        continue;
      }
      EXPECT_EQ(fx, c.box[0]);
      EXPECT_EQ(fy, c.box[1]);
      // The two opposite corners are the extremes of the rectangle. Snapping them successfully
      // shows that the grid's range reaches both, at 32 bits as well as 64.
      WKSPoint corners[2] = {{c.box[0], c.box[1]}, {c.box[2], c.box[3]}};
      EXPECT_EQ(HxCoordRefSnapPointArray(g.get(), corners, nullptr, nullptr, 2), HX_OK) << c.box[2];
    }
  }
}

// GEOS's own answer for the figure of the record, built from text.
WKSPoint GeosPointOnSurface(const char* wkt) {
  const vxtest::Context h;
  // Declared after the context it is built with, so it is destroyed before it.
  const vxtest::Geom g(h, vxtest::ReadWkt(h, wkt));
  const auto xy = vxtest::TakeXY(h, GEOSPointOnSurface_r(h, g));
  return {xy.first, xy.second};
}

// The expected points come from GEOS and are compared exactly. In the first case the line y = 2
// meets the figure only at x 0 to 1 and 3 to 4, so the centre of the square would be a wrong
// answer. In the second, the hole cuts the 4 wide square to stretches of 1, and the first square's
// stretch of 2 wins; a hole left out or given to the wrong shell would move the label.
TEST(HxShape, LabelPointIsGeosPointOnSurfaceOfTheRings) {
  struct Case {
    const char* what;
    Form form;
    const char* peer;  // the same figure as GEOS text
  };
  const Case cases[] = {
      {"square with a hole across its middle line",
       Polygon({Square(0, 0, 4, true), Square(1, 1, 2, false)}),
       "POLYGON((0 0,0 4,4 4,4 0,0 0),(1 1,3 1,3 3,1 3,1 1))"},
      {"two squares, the hole in the second, listed before it",
       Polygon({Square(0, 0, 2, true), Square(11, 11, 2, false), Square(10, 10, 4, true)}),
       "MULTIPOLYGON(((0 0,0 2,2 2,2 0,0 0)),((10 10,10 14,14 14,14 10,10 10),(11 11,13 11,13 13,11 13,11 11)))"},
      {"two equal squares: the first one's stretch wins the tie",
       Polygon({Square(0, 0, 2, true), Square(5, 0, 2, true)}),
       "MULTIPOLYGON(((0 0,0 2,2 2,2 0,0 0)),((5 0,5 2,7 2,7 0,5 0)))"},
      {"a counter-clockwise ring not simplified yet", Polygon({Square(0, 0, 3, false)}),
       "POLYGON((0 0,3 0,3 3,0 3,0 0))"},
      {"an open ring", Polygon({{{0, 0}, {0, 2}, {6, 2}, {6, 0}}}), "POLYGON((0 0,0 2,6 2,6 0,0 0))"},
  };
  Grid grid = MakeGrid();
  for (const Case& c : cases) {
    Record r = MakeRecord(grid.get());
    ASSERT_EQ(Load(r.get(), vxtest::Build(c.form)), HX_SHAPE_OK) << c.what;
    // NaN equals nothing, so a label that was never written cannot pass the comparison.
    WKSPoint label{NAN, NAN};
    EXPECT_EQ(HxShapeGenerateLabelPoint(r.get(), &label), HX_SHAPE_OK) << c.what;
    const WKSPoint peer = GeosPointOnSurface(c.peer);
    EXPECT_EQ(label.X, peer.X) << c.what;
    EXPECT_EQ(label.Y, peer.Y) << c.what;
  }
}

// The nesting is polygon, ring, point, with the shell first in each polygon and its holes after
// it.
WKSPoint GeosPointOnSurface(const std::vector<std::vector<std::vector<WKSPoint>>>& polygons) {
  vxtest::PeerPolygons rings;
  for (const auto& polygon : polygons) {
    rings.emplace_back();
    for (const auto& ring : polygon) {
      rings.back().emplace_back();
      for (const WKSPoint& p : ring) rings.back().back().insert(rings.back().back().end(), {p.X, p.Y});
    }
  }
  const auto xy = vxtest::PointOnSurface(rings);
  return {xy.first, xy.second};
}

// Seeded figures of every kind the label meets: jagged stars, their vertices often on the
// scan's heights (coordinates on a coarse grid), holes crossing the scan line or not, and
// several shells of which the widest stretch must win. The label is GEOS's point to the bit.
TEST(HxShape, LabelPointAgreesWithGeosOnSeededFigures) {
  // The fixed seed gives the same figures on each run, so the trial number in a failure is enough
  // to find the figure again. The state must not be 0, since the shifts and xors would keep it
  // there.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&]() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The shift leaves 53 bits, which a double holds exactly, and dividing by 2^53 gives a value
    // from 0 up to but not including 1.
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  auto star = [&](double cx, double cy, double r, int n, bool clockwise, bool coarse) {
    std::vector<WKSPoint> ring;
    for (int i = 0; i < n; ++i) {
      const double a = (clockwise ? -1 : 1) * 6.283185307179586 * i / n;
      // The angles go round in order and only the radius varies, between 0.4 r and r.
      const double q = r * (0.4 + 0.6 * next());
      double x = cx + q * std::cos(a), y = cy + q * std::sin(a);
      if (coarse) {
        x = std::round(x);
        y = std::round(y);
      }
      ring.push_back({x, y});
    }
    // Copies the first point instead of computing it again at a full turn, so the ring closes to
    // the bit.
    ring.push_back(ring.front());
    return ring;
  };
  Grid grid = MakeGrid();
  for (int trial = 0; trial < 3000; ++trial) {
    const bool coarse = trial % 3 == 0;
    // One to four shells. As 3 and 4 have no common factor, each number of shells is met with both
    // coarse and fine coordinates.
    const int shells = 1 + trial % 4;
    std::vector<std::vector<std::vector<WKSPoint>>> polygons;
    std::vector<std::vector<WKSPoint>> rings;
    for (int s = 0; s < shells; ++s) {
      // The shells stay apart: one reaches at most 1000 s + 100 + 320, and the next begins no
      // further left than 1000 s + 680.
      const double cx = 1000.0 * s + 100 * next(), cy = 50 * next(), r = 20 + 300 * next();
      std::vector<std::vector<WKSPoint>> polygon = {star(cx, cy, r, 3 + static_cast<int>(40 * next()), true, coarse)};
      if (next() < 0.6) polygon.push_back(star(cx + 0.1 * r * (next() - 0.5), cy, 0.3 * r, 3 + trial % 9, false, coarse));
      // The record gets a flat list of rings and has to work out which hole belongs to which
      // shell, while GEOS is given the grouping.
      for (const auto& ring : polygon) rings.push_back(ring);
      polygons.push_back(polygon);
    }
    Record record = MakeRecord(grid.get());
    ASSERT_EQ(Load(record.get(), vxtest::Build(Polygon(rings))), HX_SHAPE_OK);
    WKSPoint label{NAN, NAN};
    ASSERT_EQ(HxShapeGenerateLabelPoint(record.get(), &label), HX_SHAPE_OK) << trial;
    const WKSPoint peer = GeosPointOnSurface(polygons);
    ASSERT_EQ(label.X, peer.X) << trial;
    ASSERT_EQ(label.Y, peer.Y) << trial;
  }
}

TEST(HxShape, LabelPointRefusesWhatIsNoPolygonOfArea) {
  Grid grid = MakeGrid();
  Form line = Polygon({Square(0, 0, 1, true)});
  // The same closed square under the polyline type: the type decides, not whether the points
  // enclose an area.
  line.type = 3;
  Form flat = Polygon({{{0, 0}, {1, 1}, {2, 2}, {0, 0}}});
  Form none;
  none.type = 5;
  struct Case {
    const char* what;
    Form form;
    int status;
  };
  const Case cases[] = {{"polyline", line, HX_SHAPE_E_TYPE},
                        {"ring of no area", flat, HX_SHAPE_E_EMPTY},
                        {"no points", none, HX_SHAPE_E_EMPTY}};
  for (const Case& c : cases) {
    Record r = MakeRecord(grid.get());
    ASSERT_EQ(Load(r.get(), vxtest::Build(c.form)), HX_SHAPE_OK) << c.what;
    WKSPoint label{7, 7};
    EXPECT_EQ(HxShapeGenerateLabelPoint(r.get(), &label), c.status) << c.what;
    // A refused call leaves the caller's point as it was.
    EXPECT_EQ(label.X, 7) << c.what;
  }
  Record fresh = MakeRecord(grid.get());
  WKSPoint label{};
  // A fresh record holds the null shape, so it is refused for its type and not as an empty
  // polygon.
  EXPECT_EQ(HxShapeGenerateLabelPoint(fresh.get(), &label), HX_SHAPE_E_TYPE);
  EXPECT_EQ(HxShapeGenerateLabelPoint(nullptr, &label), HX_SHAPE_E_NULL);
  // Any pointer that is not null will do, as it is never followed. It shows that a failed create
  // sets the output to null.
  _HxShapeRecord* out = reinterpret_cast<_HxShapeRecord*>(&label);
  EXPECT_EQ(HxShapeCreate(nullptr, &out), HX_SHAPE_E_NULL);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
