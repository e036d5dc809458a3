// The extrusion's reader of polyline and polygon shape buffers against cut and damaged bytes,
// and the rule per vertex for every kind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry3d/multipatch/MultiPatchExtrusion.h"

namespace {

using KOVA::MultiPatchFormat::ExtrusionInfo;
using KOVA::MultiPatchFormat::ExtrudeVertex;
using KOVA::MultiPatchFormat::PolyVertices;
using KOVA::MultiPatchFormat::ReadPolyShape;

// A general polygon of two parts (3 and 2 vertices) with Zs, Ms and IDs.
std::vector<BYTE> GeneralPolygon() {
  // Byte positions: type word at 0, four doubles at 4, part count at 36, point count at 40, starts
  // at 44 and 48, points from 52, Zs from 148, Ms from 204, IDs from 244, 264 bytes in all. The
  // damage table in the next test relies on the positions up to 48, so a change of order here must
  // be carried over there.
  std::vector<BYTE> b;
  auto raw = [&](const void* p, size_t n) {
    const auto* c = static_cast<const BYTE*>(p);
    b.insert(b.end(), c, c + n);
  };
  auto i32 = [&](int32_t v) { raw(&v, 4); };
  auto f64 = [&](double v) { raw(&v, 8); };
  // Combined as unsigned because the top bit does not fit a positive int32_t, then cast for the
  // signed writer.
  i32(static_cast<int32_t>(51u | 0x80000000u | 0x40000000u | 0x10000000u));
  for (int i = 0; i < 4; ++i) f64(0);
  i32(2);
  i32(5);
  i32(0);
  i32(3);
  // Each section counts up from its own base, so a value shows both its section and its vertex:
  // vertex 4 is X 4, Y 14, Z 24, M 34 and ID 44.
  for (int i = 0; i < 5; ++i) {
    f64(i);
    f64(10 + i);
  }
  f64(0);
  f64(0);
  for (int i = 0; i < 5; ++i) f64(20 + i);
  f64(0);
  f64(0);
  for (int i = 0; i < 5; ++i) f64(30 + i);
  for (int i = 0; i < 5; ++i) i32(40 + i);
  return b;
}

TEST(MultiPatchExtrusionTest, ReadsEverySectionAndRefusesCutOrDamagedBytes) {
  std::vector<BYTE> b = GeneralPolygon();
  PolyVertices v;
  ASSERT_TRUE(ReadPolyShape(b.data(), b.size(), v));
  ASSERT_EQ(v.starts, (std::vector<int32_t>{0, 3}));
  ASSERT_EQ(v.points.size(), 5u);
  EXPECT_EQ(v.points[4].X, 4);
  EXPECT_EQ(v.points[4].Y, 14);
  EXPECT_EQ(v.points[4].Z, 24);
  EXPECT_EQ(v.ms[4], 34);
  EXPECT_EQ(v.ids[4], 44);
  // Even a cut inside the last ID must be refused, not read as a shape without IDs.
  for (size_t n = 0; n < b.size(); ++n) EXPECT_FALSE(ReadPolyShape(b.data(), n, v)) << n << " bytes";

  struct Damage {
    const char* what;
    size_t at;
    int32_t value;
  };
  const Damage damages[] = {
      {"negative part count", 36, -1},    {"negative point count", 40, -1},   {"huge point count", 40, 0x7FFFFFFF},
      {"first start not 0", 44, 1},       {"start past the points", 48, 6},   {"starts going back", 48, -1},
      {"a multipatch type", 0, 54},       {"curve records", 0, static_cast<int32_t>(51u | 0x20000000u)},
  };
  for (const Damage& d : damages) {
    // Starts from the good bytes each time, so one damage alone causes the refusal.
    std::vector<BYTE> c = b;
    std::memcpy(c.data() + d.at, &d.value, 4);
    EXPECT_FALSE(ReadPolyShape(c.data(), c.size(), v)) << d.what;
  }
}

TEST(MultiPatchExtrusionTest, RulePerVertex) {
  struct Case {
    const char* what;
    int32_t from, to, offset;
    double fromValue, toValue, dx, dy;
    WKSPointZ base, top;  // expected from the vertex (1, 2, 3)
    bool known;
  };
  // From and to kinds are numbered separately: to kind 2 adds to the vertex's Z (3 + 5 = 8), while
  // to kind 0 takes the value itself (4). Offset kind 1 moves only the top, from (1, 2) by (3, -2)
  // to (4, 0).
  const Case cases[] = {
      {"own Z plus", 0, 2, 0, 0, 5, 0, 0, {1, 2, 3}, {1, 2, 8}, true},
      {"values", 1, 0, 0, -1, 4, 0, 0, {1, 2, -1}, {1, 2, 4}, true},
      {"shifted", 0, 2, 1, 0, 1, 3, -2, {1, 2, 3}, {4, 0, 4}, true},
      {"unknown from kind", 7, 0, 0, 0, 0, 0, 0, {}, {}, false},
      {"unknown to kind", 0, 9, 0, 0, 0, 0, 0, {}, {}, false},
      {"unknown offset kind", 0, 0, 4, 0, 0, 0, 0, {}, {}, false},
  };
  for (const Case& c : cases) {
    ExtrusionInfo r;
    r.fromKind = c.from;
    r.toKind = c.to;
    r.offsetKind = c.offset;
    r.from = c.fromValue;
    r.to = c.toValue;
    r.dx = c.dx;
    r.dy = c.dy;
    // base goes in as the vertex and comes back with its Z replaced by the rule.
    WKSPointZ base{1, 2, 3}, top{};
    ASSERT_EQ(ExtrudeVertex(r, base, top), c.known) << c.what;
    if (!c.known) continue;
    EXPECT_EQ(base.Z, c.base.Z) << c.what;
    EXPECT_EQ(top.X, c.top.X) << c.what;
    EXPECT_EQ(top.Y, c.top.Y) << c.what;
    EXPECT_EQ(top.Z, c.top.Z) << c.what;
  }
}

}  // namespace
