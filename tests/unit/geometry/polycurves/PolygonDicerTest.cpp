// The trapezoidal dicer on small display lists, word for word (rectangles, trapezoids, holes,
// crossings), the lists it leaves alone (curves, malformed counts), growth into buffers of its
// own, its exact integer helpers, and areas against GEOS on random star polygons.
#include "geometry/polycurves/PolygonDicer.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "support/GeosBuild.h"
#include "support/TrapezoidList.h"
#include "vexa/platform/windows.h"

using KOVA::PolygonDicer;

namespace {

using WordList = std::vector<int32_t>;

struct Diced {
  int32_t answer = -2;
  WordList words;
  bool moved = false;
};

// Dices the list in a caller buffer of capacity bytes (at least the list).
Diced Dice(const WordList& list, LONG capacity = 4096) {
  std::vector<BYTE> mine(std::max<size_t>(static_cast<size_t>(capacity), list.size() * 4));
  std::memcpy(mine.data(), list.data(), list.size() * 4);
  BYTE* buffer = mine.data();
  LONG size = 0;
  PolygonDicer dicer;
  Diced d;
  d.answer = dicer.Dice(&buffer, static_cast<LONG>(mine.size()), static_cast<LONG>(list.size() * 4), &size);
  d.words.resize(static_cast<size_t>(size) / 4);
  std::memcpy(d.words.data(), buffer, d.words.size() * 4);
  d.moved = buffer != mine.data();
  if (d.moved) CoTaskMemFree(buffer);
  return d;
}

TEST(PolygonDicer, SmallLists) {
  struct Case {
    const char* name;
    WordList list;
    WordList want;
  } cases[] = {
      {"an axis-parallel square is one rectangle",
       {2, 4, 0, 0, 0, 10, 10, 10, 10, 0, 13},
       {14, 1, 0, 0, 10, 0, 10, 10, 0, 10, 13}},
      {"a triangle splits at its apex",
       {2, 3, 0, 0, 10, 10, 20, 0, 13},
       {14, 2, 0, 0, 0, 0, 10, 10, 10, 0, 10, 0, 10, 10, 20, 0, 20, 0, 13}},
      {"a square with a square hole leaves the hole empty",
       {1, 2, 8, 4, 4, 0, 0, 0, 10, 10, 10, 10, 0, 3, 3, 3, 6, 6, 6, 6, 3, 13},
       // Rectangles left and right of the hole, below and above it.
       {14, 4, 0, 0, 3, 0, 3, 10, 0, 10, 3, 0, 6, 0, 6, 3, 3, 3, 3, 6, 6, 6, 6, 10, 3, 10, 6, 0, 10, 0, 10, 10, 6, 10,
        13}},
      {"a ring of one point and runs along y give nothing",
       {2, 1, 5, 5, 3, 2, 7, 0, 7, 9, 13},
       {14, 0, 13}},
      {"brackets and moves are passed over",
       {4, 11, 0, 0, 3, 4, 0, 0, 0, 10, 10, 10, 10, 0, 5, 13},
       {14, 1, 0, 0, 10, 0, 10, 10, 0, 10, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Diced d = Dice(c.list);
    EXPECT_EQ(d.answer, 1);
    EXPECT_FALSE(d.moved);
    EXPECT_EQ(d.words, c.want);
  }
}

TEST(PolygonDicer, ListsItDoesNotDiceStayAsTheyAre) {
  const WordList lists[] = {
      {4, 11, 0, 0, 7, 0, 0, 0, 0, 10, 10, 10, 10, 5, 13},  // a curve record
      {2, 4, 0, 0, 0, 10},                                  // counts beyond the list
      {2, -1, 13},                                          // a negative count
      {1, 2, 4, 3, 3, 0, 0, 0, 10, 10, 10, 10, 0, 13},       // part counts beyond the total
      {2, 3, 0, 0, 10, 10, 20, 0},                          // no end word
      {1, 1, 0x7FFFFFFF, 3, 13},                            // a total no list holds
  };
  for (const WordList& list : lists) {
    SCOPED_TRACE(testing::PrintToString(list));
    Diced d = Dice(list);
    EXPECT_EQ(d.answer, 0);
    EXPECT_EQ(d.words, list);
  }
}

TEST(PolygonDicer, CrossingRingsAreCutAtTheCrossing) {
  // A figure eight: the ring crosses itself at (10, 5); both lobes are filled.
  Diced d = Dice({2, 4, 0, 0, 20, 10, 20, 0, 0, 10, 13});
  ASSERT_EQ(d.answer, 1);
  EXPECT_EQ(d.words, (WordList{14, 2, 0, 0, 0, 10, 10, 5, 10, 5, 10, 5, 10, 5, 20, 10, 20, 0, 13}));
  EXPECT_DOUBLE_EQ(vxtest::TrapezoidListArea(d.words), 100);
}

TEST(PolygonDicer, OutgrowingTheBufferMovesToOneOfItsOwn) {
  // A saw of 60 teeth over a flat base: a trapezoid for each flank.
  WordList list = {2, 0};
  for (int i = 0; i < 60; ++i) list.insert(list.end(), {20 * i, 0, 20 * i + 10, 100});
  list.insert(list.end(), {1200, 0});
  list[1] = static_cast<int32_t>((list.size() - 2) / 2);
  list.push_back(13);
  for (LONG capacity : {0, 300, 600}) {
    SCOPED_TRACE(capacity);
    Diced d = Dice(list, capacity);
    ASSERT_EQ(d.answer, 1);
    EXPECT_TRUE(d.moved);
    ASSERT_GE(d.words.size(), 3u);
    EXPECT_EQ(d.words.size(), 3 + 8 * static_cast<size_t>(d.words[1]));
    EXPECT_EQ(d.words.back(), 13);
    EXPECT_DOUBLE_EQ(vxtest::TrapezoidListArea(d.words), 60 * 1000.0);  // every intercept falls on a vertex
  }
  // A buffer that cannot hold one trapezoid under the guard is not written at all.
  Diced square = Dice({2, 4, 0, 0, 0, 10, 10, 10, 10, 0, 13}, 44);
  EXPECT_EQ(square.answer, 1);
  EXPECT_TRUE(square.moved);
  EXPECT_EQ(square.words, (WordList{14, 1, 0, 0, 10, 0, 10, 10, 0, 10, 13}));
}

TEST(PolygonDicer, ExactIntegerHelpers) {
  struct Ratio {
    int64_t a, b, c, want;
  } ratios[] = {{3, 5, 2, 8},           {-3, 5, 2, -8},         {3, -5, -2, 8},       {1, 1, 3, 0},
                {2, 1, 3, 1},           {5, 0, 7, 0},           {7, 9, 0, 0},         {1, 5, 2, 3},
                {-1, 5, 2, -3},         {65535, 65535, 65535, 65535},
                {4000000000LL, 3000000000LL, 6000000000LL, 2000000000LL},
                {4000000000LL, 4000000000LL, 1, INT32_MAX}};
  for (const Ratio& r : ratios) {
    SCOPED_TRACE(testing::Message() << r.a << " * " << r.b << " / " << r.c);
    EXPECT_EQ(PolygonDicer::ABoverC(r.a, r.b, r.c), r.want);
  }
  struct Products {
    int64_t a, b, c, d;
    int want;
  } products[] = {{2, 3, 1, 6, 1},
                  {-2, 3, 1, 1, 0},
                  {-2, -3, 1, 5, 2},
                  {-2, 3, -1, 7, 2},
                  {65536, 65536, 65535, 65537, 2},
                  {4294967296LL, 4294967295LL, 4294967295LL, 4294967296LL, 1},
                  {4294967296LL, 4294967297LL, 4294967297LL, 4294967295LL, 2}};
  for (const Products& p : products) {
    SCOPED_TRACE(testing::Message() << p.a << " * " << p.b << " vs " << p.c << " * " << p.d);
    EXPECT_EQ(PolygonDicer::QuadCmp(p.a, p.b, p.c, p.d), p.want);
  }
}

TEST(PolygonDicer, AreasOfStarPolygonsMatchGeos) {
  std::mt19937 random(7);
  vxtest::Context h;
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    // Vertices by ascending angle about the origin: a simple polygon.
    const int n = 3 + static_cast<int>(random() % 200);
    std::vector<double> angles(static_cast<size_t>(n));
    std::uniform_real_distribution<double> angle(0, 2 * 3.14159265358979323846), radius(10, 100000);
    for (double& a : angles) a = angle(random);
    std::sort(angles.begin(), angles.end());
    WordList list = {2, n};
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(n + 1), 2);
    for (int i = 0; i < n; ++i) {
      const double r = radius(random);
      const double x = std::round(r * std::cos(angles[static_cast<size_t>(i)]));
      const double y = std::round(r * std::sin(angles[static_cast<size_t>(i)]));
      list.insert(list.end(), {static_cast<int32_t>(x), static_cast<int32_t>(y)});
      GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), x, y);
    }
    GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(n), list[2], list[3]);
    list.push_back(13);
    const vxtest::Geom polygon(h, vxtest::Polygon(h, vxtest::Ring(h, seq)));
    double want = 0;
    ASSERT_EQ(GEOSArea_r(h, polygon, &want), 1);
    Diced d = Dice(list, 1 << 16);
    ASSERT_EQ(d.answer, 1);
    // Only intercepts between vertices are rounded, by half a unit at most.
    EXPECT_NEAR(vxtest::TrapezoidListArea(d.words), want, 1e-3 * want);
  }
}

}  // namespace
