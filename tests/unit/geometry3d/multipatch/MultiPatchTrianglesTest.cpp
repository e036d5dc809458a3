// The multipatch's triangle list on plain part arrays: hand-counted triangles of strips, fans
// and triangle parts with their vertex order, the estimate that sizes the list, and ring groups
// through the tessellator (holes, rings stored closed or open, either winding, crossings,
// vertical planes, Zs without a value).
#include "geometry3d/multipatch/MultiPatchTriangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using KOVA::MultiPatchGeometry::BuildTriangles;
using KOVA::MultiPatchGeometry::EstimateTriangles;
using KOVA::MultiPatchGeometry::PartReader;
using KOVA::MultiPatchGeometry::TriangleCache;
using KOVA::MultiPatchGeometry::TriangleStatus;

enum Kind { Strip = 0, Fan = 1, Outer = 2, Inner = 3, First = 4, Ring = 5, Tris = 6 };

// Parts laid out as arrays, the way a buffer holds them.
struct Parts {
  std::vector<int32_t> starts, descriptors;
  std::vector<WKSPoint> xy;
  std::vector<double> zs;

  Parts& Add(int32_t kind, const std::vector<WKSPointZ>& points) {
    starts.push_back(static_cast<int32_t>(xy.size()));
    descriptors.push_back(kind);
    for (const WKSPointZ& p : points) {
      xy.push_back({p.X, p.Y});
      zs.push_back(p.Z);
    }
    return *this;
  }
  PartReader Reader() const {
    return PartReader(starts.data(), descriptors.data(), static_cast<int32_t>(starts.size()), xy.data(), zs.data(),
                      static_cast<int32_t>(xy.size()));
  }
  std::vector<WKSPointZ> Triangles(TriangleStatus expected = TriangleStatus::Ok) const {
    std::vector<WKSPointZ> t;
    EXPECT_EQ(BuildTriangles(Reader(), t), expected);
    return t;
  }
};

// Points numbered along X so that a vertex names its index: point i is (i, i * i, -i).
std::vector<WKSPointZ> Numbered(int n) {
  std::vector<WKSPointZ> p;
  for (int i = 0; i < n; ++i) p.push_back({double(i), double(i * i), double(-i)});
  return p;
}

std::vector<WKSPointZ> Square(double x0, double y0, double side, bool counterClockwise, bool closed, double z = 0) {
  std::vector<WKSPointZ> p = {{x0, y0, z}, {x0 + side, y0, z}, {x0 + side, y0 + side, z}, {x0, y0 + side, z}};
  if (!counterClockwise) std::swap(p[1], p[3]);
  if (closed) p.push_back(p.front());
  return p;
}

double SignedXYArea(const WKSPointZ* t) {
  return 0.5 * ((t[1].X - t[0].X) * (t[2].Y - t[0].Y) - (t[2].X - t[0].X) * (t[1].Y - t[0].Y));
}

// Sum of the triangles' signed XY areas; also checks that no triangle turns against `sign`
// (the tessellator may leave a triangle of no area where rings cross).
double SummedArea(const std::vector<WKSPointZ>& t, int sign) {
  EXPECT_EQ(t.size() % 3, 0u);
  double sum = 0;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    double a = SignedXYArea(&t[i]);
    if (sign) {
      EXPECT_GE(a * sign, 0) << "triangle " << i / 3;
    }
    sum += a;
  }
  return sum;
}

// Each triangle as the indexes of the numbered points it is made of.
std::vector<std::vector<int>> Indexes(const std::vector<WKSPointZ>& t) {
  std::vector<std::vector<int>> out;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    std::vector<int> tri;
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(t[i + k].Y, t[i + k].X * t[i + k].X);
      EXPECT_EQ(t[i + k].Z, -t[i + k].X);
      tri.push_back(static_cast<int>(t[i + k].X));
    }
    out.push_back(tri);
  }
  return out;
}

struct DirectCase {
  const char* name;
  int kind;
  int points;
  std::vector<std::vector<int>> triangles;
};

TEST(MultiPatchTriangles, StripsFansAndTrianglePartsGiveTheirTrianglesInOrder) {
  const DirectCase cases[] = {
      {"strip of 5 keeps its orientation", Strip, 5, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
      {"fan of 5", Fan, 5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
      {"triangles part of 7 leaves the seventh point out", Tris, 7, {{0, 1, 2}, {3, 4, 5}}},
      {"triangles part of 2", Tris, 2, {}},
      {"strip of 2", Strip, 2, {}},
      {"fan of 1", Fan, 1, {}},
      {"an unknown kind", 7, 6, {}},
      {"a negative kind", 12, 6, {}},
  };
  for (const DirectCase& c : cases) {
    Parts parts;
    parts.Add(c.kind, Numbered(c.points));
    EXPECT_EQ(Indexes(parts.Triangles()), c.triangles) << c.name;
  }
}

TEST(MultiPatchTriangles, PartsFollowOneAnotherInTheList) {
  // Each part reads only its own points: the fan after the strip starts at the fan's start.
  Parts parts;
  std::vector<WKSPointZ> all = Numbered(9);
  parts.Add(Strip, {all.begin(), all.begin() + 4}).Add(Fan, {all.begin() + 4, all.begin() + 7});
  parts.Add(Tris, {all.begin() + 7, all.end()});
  std::vector<std::vector<int>> expected = {{0, 1, 2}, {2, 1, 3}, {4, 5, 6}};
  EXPECT_EQ(Indexes(parts.Triangles()), expected);
}

struct EstimateCase {
  const char* name;
  std::vector<std::pair<int, int>> parts;  // kind, point count
  TriangleStatus status;
  int64_t estimate;
};

TEST(MultiPatchTriangles, EstimateCountsEveryKind) {
  const EstimateCase cases[] = {
      {"empty", {}, TriangleStatus::Ok, 0},
      {"strip and fan", {{Strip, 5}, {Fan, 4}}, TriangleStatus::Ok, 5},
      {"short strip adds nothing and takes nothing", {{Strip, 1}, {Fan, 3}}, TriangleStatus::Ok, 1},
      {"closed square ring", {{Ring, 5}}, TriangleStatus::Ok, 3},
      {"outer with two inner rings", {{Outer, 5}, {Inner, 5}, {Inner, 4}}, TriangleStatus::Ok, 3 + 7 + 6},
      {"first ring with rings", {{First, 5}, {Ring, 5}, {Ring, 5}}, TriangleStatus::Ok, 3 + 7 + 7},
      {"a ring after a strip stands alone", {{First, 5}, {Strip, 3}, {Ring, 5}}, TriangleStatus::Ok, 3 + 1 + 3},
      {"triangles part", {{Tris, 8}}, TriangleStatus::Ok, 2},
      {"lone inner ring", {{Inner, 5}}, TriangleStatus::LoneInnerRing, 0},
      {"inner ring after a strip", {{Outer, 5}, {Strip, 4}, {Inner, 5}}, TriangleStatus::LoneInnerRing, 0},
  };
  for (const EstimateCase& c : cases) {
    Parts parts;
    for (auto [kind, n] : c.parts) parts.Add(kind, Numbered(n));
    int64_t estimate = -1;
    EXPECT_EQ(EstimateTriangles(parts.Reader(), estimate), c.status) << c.name;
    if (c.status == TriangleStatus::Ok) {
      EXPECT_EQ(estimate, c.estimate) << c.name;
    }
    if (c.status == TriangleStatus::LoneInnerRing) {
      std::vector<WKSPointZ> t;
      EXPECT_EQ(BuildTriangles(parts.Reader(), t), TriangleStatus::LoneInnerRing) << c.name;
      EXPECT_TRUE(t.empty()) << c.name;
    }
  }
}

TEST(MultiPatchTriangles, RingGroupsKeepTheirRingsWindingAndHoles) {
  struct Case {
    const char* name;
    bool counterClockwise, closed, holeSameWay;
  };
  const Case cases[] = {
      {"counterclockwise, closed", true, true, false},
      {"counterclockwise, open", true, false, false},
      {"clockwise, closed", false, true, false},
      {"clockwise, hole turning the same way", false, true, true},
  };
  for (const Case& c : cases) {
    for (int kinds = 0; kinds < 2; ++kinds) {
      Parts parts;
      parts.Add(kinds ? First : Outer, Square(0, 0, 4, c.counterClockwise, c.closed));
      parts.Add(kinds ? Ring : Inner, Square(1, 1, 2, c.holeSameWay == c.counterClockwise, c.closed));
      std::vector<WKSPointZ> t = parts.Triangles();
      // Four vertices each, one hole: 4 + 4 + 2 - 2 triangles.
      EXPECT_EQ(t.size(), 24u) << c.name;
      const int sign = c.counterClockwise ? 1 : -1;
      EXPECT_DOUBLE_EQ(SummedArea(t, sign), sign * 12.0) << c.name;
    }
  }
}

TEST(MultiPatchTriangles, ClosedAndOpenRingsGiveTheSameTriangles) {
  Parts closed, open;
  closed.Add(Ring, Square(0, 0, 1, true, true, 3));
  open.Add(Ring, Square(0, 0, 1, true, false, 3));
  std::vector<WKSPointZ> a = closed.Triangles(), b = open.Triangles();
  ASSERT_EQ(a.size(), 6u);
  ASSERT_EQ(b.size(), a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].X, b[i].X);
    EXPECT_EQ(a[i].Y, b[i].Y);
    EXPECT_EQ(a[i].Z, 3.0);
  }
}

TEST(MultiPatchTriangles, RingsInAVerticalPlaneRunAsTheRingDoes) {
  // A wall in the XZ plane: the triangles' normals point where the ring's area normal does.
  for (int way = 0; way < 2; ++way) {
    std::vector<WKSPointZ> ring = {{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {0, 0, 3}};
    if (way) std::swap(ring[1], ring[3]);
    Parts parts;
    parts.Add(Ring, ring);
    std::vector<WKSPointZ> t = parts.Triangles();
    ASSERT_EQ(t.size(), 6u);
    // The Y component of the summed (p_k - p0) x (p_k+1 - p0): twice the area, signed.
    const double ringNormalY = way ? 12.0 : -12.0;
    double summedY = 0;
    for (size_t i = 0; i < t.size(); i += 3) {
      const double ax = t[i + 1].X - t[i].X, az = t[i + 1].Z - t[i].Z;
      const double bx = t[i + 2].X - t[i].X, bz = t[i + 2].Z - t[i].Z;
      const double y = az * bx - ax * bz;
      EXPECT_GT(y * ringNormalY, 0);
      summedY += y;
    }
    EXPECT_DOUBLE_EQ(summedY, ringNormalY);
  }
}

TEST(MultiPatchTriangles, RepeatedFirstPointsDoNotTurnTheNormal) {
  std::vector<WKSPointZ> ring = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}};
  Parts parts;
  parts.Add(First, ring);
  EXPECT_DOUBLE_EQ(SummedArea(parts.Triangles(), 0), 9.0);
}

TEST(MultiPatchTriangles, CrossingRingsAreSplitAtTheirCrossings) {
  // Two overlapping squares of one group: by the odd rule the overlap is a hole.
  Parts parts;
  parts.Add(First, Square(0, 0, 2, true, true, 1)).Add(Ring, Square(1, 1, 2, true, true, 1));
  std::vector<WKSPointZ> t = parts.Triangles();
  EXPECT_NEAR(SummedArea(t, 1), 8.0 - 2.0, 1e-12);
  for (const WKSPointZ& p : t) EXPECT_DOUBLE_EQ(p.Z, 1.0);
  // A bow tie crosses itself: both lobes come out.
  Parts bow;
  bow.Add(Ring, {{0, 0, 0}, {2, 2, 2}, {2, 0, 2}, {0, 2, 0}});
  double unsigned_ = 0;
  std::vector<WKSPointZ> b = bow.Triangles();
  for (size_t i = 0; i < b.size(); i += 3) unsigned_ += std::fabs(SignedXYArea(&b[i]));
  EXPECT_NEAR(unsigned_, 2.0, 1e-12);
}

TEST(MultiPatchTriangles, RingGroupsOfUnusableCoordinatesFailTheList) {
  Parts parts;
  parts.Add(Strip, Numbered(3)).Add(Ring, {{0, 0, 0}, {INFINITY, 0, 0}, {1, 1, 0}});
  std::vector<WKSPointZ> t = parts.Triangles(TriangleStatus::Failed);
  EXPECT_TRUE(t.empty());
}

TEST(MultiPatchTriangles, AZWithoutAValueStaysOnItsVertex) {
  Parts parts;
  parts.Add(Ring, {{0, 0, 1}, {2, 0, NAN}, {2, 2, 1}, {0, 2, 1}});
  std::vector<WKSPointZ> t = parts.Triangles();
  ASSERT_EQ(t.size(), 6u);
  for (const WKSPointZ& p : t) {
    if (p.X == 2 && p.Y == 0) {
      EXPECT_TRUE(std::isnan(p.Z));
    } else {
      EXPECT_EQ(p.Z, 1.0);
    }
  }
}

TEST(MultiPatchTriangles, TheCacheBlockHoldsTheEstimateOrTheListWhicheverIsLarger) {
  Parts square;
  square.Add(Ring, Square(0, 0, 1, true, true));
  TriangleCache cache;
  ASSERT_EQ(cache.Build(square.Reader()), TriangleStatus::Ok);
  EXPECT_TRUE(cache.Valid());
  EXPECT_EQ(cache.Triangles(), 2);
  EXPECT_EQ(cache.BlockBytes(), 3 * 72);
  const WKSPointZ* tail = cache.Vertices() + 6;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tail[i].X, 0.0);

  // Crossings add vertices: the bow tie's two triangles pass its estimate of two only when
  // split, so the block grows with the list.
  Parts crossing;
  crossing.Add(First, Square(0, 0, 2, true, false)).Add(Ring, {{1, -1, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}});
  ASSERT_EQ(cache.Build(crossing.Reader()), TriangleStatus::Ok);
  EXPECT_GE(cache.BlockBytes(), cache.Triangles() * 72);

  Parts lone;
  lone.Add(Inner, Square(0, 0, 1, true, true));
  EXPECT_EQ(cache.Build(lone.Reader()), TriangleStatus::LoneInnerRing);
  EXPECT_FALSE(cache.Valid());
  EXPECT_EQ(cache.Vertices(), nullptr);
}

}  // namespace
