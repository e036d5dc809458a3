// The shared polyline and polygon WKB pieces: the ring plans a polygon is written by, and the
// checked walk over either class's form with its faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "geometry/polycurves/PolyWkbForm.h"

namespace KOVA {
namespace {

using PolyWkb::ReadFault;

// Rings are written as stored; the polygon has put them in canonical order first.
TEST(PolyWkbForm, StoredPlansOpenAPolygonAtEachExteriorRing) {
  struct Case {
    const char* name;
    std::vector<uint8_t> exterior;
    std::vector<uint8_t> opens;
  } cases[] = {
      {"empty", {}, {}},
      {"one exterior with holes", {1, 0, 0}, {1, 0, 0}},
      {"all exterior", {1, 1, 1}, {1, 1, 1}},
      {"two exteriors with holes", {1, 0, 1, 0}, {1, 0, 1, 0}},
      // An order taken as valid that starts with a hole writes no ring outside a polygon.
      {"a hole first", {0, 0, 1}, {1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PolyWkb::RingPlan plan;
    PolyWkb::PlanStored(c.exterior, &plan);
    EXPECT_EQ(plan.opens, c.opens);
    uint32_t polygons = 0;
    for (uint8_t o : c.opens) polygons += o;
    EXPECT_EQ(plan.polygons, polygons);
  }
}

std::vector<BYTE> operator+(std::vector<BYTE> a, const std::vector<BYTE>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<BYTE> U32(uint32_t v, bool big = false) {
  std::vector<BYTE> b(4);
  for (int i = 0; i < 4; ++i) b[big ? 3 - i : i] = static_cast<BYTE>(v >> (8 * i));
  return b;
}
std::vector<BYTE> XY(double x, double y, bool big = false) {
  std::vector<BYTE> b(16);
  std::memcpy(b.data(), &x, 8);
  std::memcpy(b.data() + 8, &y, 8);
  if (big) {
    std::reverse(b.begin(), b.begin() + 8);
    std::reverse(b.begin() + 8, b.end());
  }
  return b;
}

TEST(PolyWkbForm, ScanMeasuresAndCopyHonoursEachByteOrder) {
  // A multilinestring whose first member is big-endian and whose second is empty.
  const auto form = std::vector<BYTE>{1} + U32(5) + U32(3) + std::vector<BYTE>{0} + U32(2, true) + U32(2, true) +
                    XY(1, 2, true) + XY(3, 4, true) + std::vector<BYTE>{1} + U32(2) + U32(0) +
                    std::vector<BYTE>{1} + U32(2) + U32(2) + XY(5, 6) + XY(7, 8) + std::vector<BYTE>{9};
  PolyWkb::Layout layout;
  ASSERT_EQ(PolyWkb::Scan(form.data(), form.size(), false, &layout), ReadFault::None);
  EXPECT_EQ(layout.parts, 2);
  EXPECT_EQ(layout.points, 4);
  EXPECT_EQ(layout.end, form.size() - 1);
  std::vector<int32_t> starts(2);
  std::vector<WKSPoint> points(4);
  PolyWkb::Copy(form.data(), form.size(), false, starts.data(), points.data());
  EXPECT_EQ(starts, (std::vector<int32_t>{0, 2}));
  const double expected[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(std::memcmp(points.data(), expected, sizeof expected), 0);
  // The polygon class takes none of it.
  EXPECT_EQ(PolyWkb::Scan(form.data(), form.size(), true, &layout), ReadFault::Type);
}

TEST(PolyWkbForm, SizesOfEmptySingleAndMultiForms) {
  PolyWkb::RingPlan plan;
  EXPECT_EQ(PolyWkb::PolygonSize(plan, 0), 9u);
  EXPECT_EQ(PolyWkb::PolylineSize(0, 0), 9u);
  EXPECT_EQ(PolyWkb::PolylineSize(1, 3), 57u);
  EXPECT_EQ(PolyWkb::PolylineSize(2, 5), 9u + 18 + 80);
  PolyWkb::PlanStored({1, 1}, &plan);
  EXPECT_EQ(PolyWkb::PolygonSize(plan, 10), 195u);
  EXPECT_EQ(PolyWkb::PolygonSize(2, 2, 10), 195u);
  PolyWkb::PlanStored({1}, &plan);
  EXPECT_EQ(PolyWkb::PolygonSize(plan, 5), 93u);
}

}  // namespace
}  // namespace KOVA
