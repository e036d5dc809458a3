// Ring groups through TriangulateRings: the ear clipping's answers (count, area, turn, vertices)
// on a table of rings, crossing and touching rings left to the tessellator, and random rings
// beside the tessellator alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ladex/RingEars.h"
#include "ladex/Tessellator.h"

namespace {

using Ladex::EarResult;
using Ladex::TessPoint;
using Ladex::TessResult;
using Ring = std::vector<TessPoint>;

TessPoint Sub(const TessPoint& a, const TessPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TessPoint Cross(const TessPoint& a, const TessPoint& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const TessPoint& a, const TessPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const TessPoint& a) { return std::sqrt(Dot(a, a)); }

// The area of a planar ring, from its vector area.
double RingArea(const Ring& ring) {
  TessPoint sum{0, 0, 0};
  for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const TessPoint c = Cross(ring[j], ring[i]);
    sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
  }
  return 0.5 * Length(sum);
}

// The first ring's area less its holes'.
double GroupArea(const std::vector<Ring>& rings) {
  double area = RingArea(rings[0]);
  for (size_t r = 1; r < rings.size(); ++r) area -= RingArea(rings[r]);
  return area;
}

double TrianglesArea(const std::vector<TessPoint>& t) {
  double sum = 0;
  for (size_t k = 0; k + 2 < t.size(); k += 3) sum += 0.5 * Length(Cross(Sub(t[k + 1], t[k]), Sub(t[k + 2], t[k])));
  return sum;
}

struct Flat {
  std::vector<TessPoint> points;
  std::vector<int32_t> ends;
};
Flat Flatten(const std::vector<Ring>& rings) {
  Flat f;
  for (const Ring& r : rings) {
    f.points.insert(f.points.end(), r.begin(), r.end());
    f.ends.push_back(static_cast<int32_t>(f.points.size()));
  }
  return f;
}

TessResult Triangulate(const std::vector<Ring>& rings, const TessPoint& normal, std::vector<TessPoint>& out) {
  const Flat f = Flatten(rings);
  return Ladex::TriangulateRings(f.points.data(), static_cast<int32_t>(f.points.size()), f.ends.data(),
                                 static_cast<int32_t>(f.ends.size()), normal, out);
}
TessResult Tessellate(const std::vector<Ring>& rings, const TessPoint& normal, std::vector<TessPoint>& out) {
  const Flat f = Flatten(rings);
  return Ladex::TessellateRings(f.points.data(), static_cast<int32_t>(f.points.size()), f.ends.data(),
                                static_cast<int32_t>(f.ends.size()), normal, out);
}
EarResult Ears(const std::vector<Ring>& rings, const TessPoint& normal) {
  const Flat f = Flatten(rings);
  std::vector<TessPoint> out;
  return Ladex::ClipRingEars(f.points.data(), static_cast<int32_t>(f.points.size()), f.ends.data(),
                             static_cast<int32_t>(f.ends.size()), normal, out);
}

bool IsInput(const std::vector<Ring>& rings, const TessPoint& p) {
  for (const Ring& r : rings)
    for (const TessPoint& q : r)
      if (q.x == p.x && q.y == p.y && q.z == p.z) return true;
  return false;
}

// Every triangle turns counter-clockwise about the normal and is made of input points only.
void ExpectTurnsAndVertices(const std::vector<Ring>& rings, const TessPoint& normal, const std::vector<TessPoint>& t,
                            const std::string& name) {
  for (size_t k = 0; k + 2 < t.size(); k += 3) {
    EXPECT_GT(Dot(Cross(Sub(t[k + 1], t[k]), Sub(t[k + 2], t[k])), normal), 0) << name << ", triangle " << k / 3;
    for (size_t i = k; i < k + 3; ++i) EXPECT_TRUE(IsInput(rings, t[i])) << name << ", vertex " << i;
  }
}

Ring Polygon(std::initializer_list<std::pair<double, double>> xy) {
  Ring r;
  for (const auto& [x, y] : xy) r.push_back({x, y, 0});
  return r;
}

Ring Reversed(Ring r) {
  std::reverse(r.begin(), r.end());
  return r;
}

// n points alternately at radius outer and inner about (cx, cy), counter-clockwise.
Ring Star(int n, double outer, double inner, double cx = 0, double cy = 0) {
  Ring r;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n, radius = i % 2 ? inner : outer;
    r.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), 0});
  }
  return r;
}

// A square of side s at (x, y), counter-clockwise.
Ring Square(double x, double y, double s) { return Polygon({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}); }

// Each side of the ring cut into parts equal parts.
Ring Subdivided(const Ring& ring, int parts) {
  Ring r;
  for (size_t i = 0; i < ring.size(); ++i) {
    const TessPoint &a = ring[i], &b = ring[(i + 1) % ring.size()];
    for (int k = 0; k < parts; ++k) {
      const double t = double(k) / parts;
      r.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)});
    }
  }
  return r;
}

// teeth teeth of width 1 and depth 5 over a bar of height 1.
Ring Comb(int teeth) {
  Ring r{{0, 0, 0}, {2.0 * teeth - 1, 0, 0}};
  for (int i = teeth - 1; i >= 0; --i) {
    r.push_back({2.0 * i + 1, 6, 0});
    r.push_back({2.0 * i, 6, 0});
    if (i > 0) {
      r.push_back({2.0 * i, 1, 0});
      r.push_back({2.0 * i - 1, 1, 0});
    }
  }
  return r;
}

// The rings on the plane z = 0.3 x - 0.2 y + 4.
std::vector<Ring> Tilted(std::vector<Ring> rings) {
  for (Ring& r : rings)
    for (TessPoint& p : r) p.z = 0.3 * p.x - 0.2 * p.y + 4;
  return rings;
}

// The rings turned into the plane x = 2 (x, y) -> (2, x, y).
std::vector<Ring> Upright(std::vector<Ring> rings) {
  for (Ring& r : rings)
    for (TessPoint& p : r) p = {2, p.x, p.y};
  return rings;
}

struct EarCase {
  const char* name;
  std::vector<Ring> rings;
  TessPoint normal;
  size_t triangles;  // n - 2 + 2h, a point repeated next to itself counted once
};

}  // namespace

TEST(RingTriangles, EarClippingCoversTheGroupCounterClockwise) {
  const TessPoint up{0, 0, 1}, down{0, 0, -1};
  const Ring l = Polygon({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}});
  // Holes in rows and columns: their bridges run along the holes' own edges, and the outer
  // ring's sides are runs of points in line.
  std::vector<Ring> aligned{Subdivided(Square(0, 0, 10), 20)};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) aligned.push_back(Reversed(Square(1 + 3 * i, 1 + 3 * j, 2)));
  const std::vector<EarCase> cases = {
      {"convex", {Star(6, 2, 2)}, up, 4},
      {"concave", {l}, up, 4},
      {"concave, clockwise about the normal", {Reversed(l)}, up, 4},
      {"concave, clockwise and the normal down", {Reversed(l)}, down, 4},
      {"star", {Star(40, 10, 3)}, up, 38},
      {"star of many points", {Star(2000, 100, 60)}, up, 1998},
      {"comb", {Comb(30)}, up, 4 * 30 - 2},
      {"hole", {Square(0, 0, 10), Reversed(Square(3, 3, 2))}, up, 4 + 4 - 2 + 2},
      {"hole turned as the outer ring", {Square(0, 0, 10), Square(3, 3, 2)}, up, 8},
      {"several holes", {Star(200, 100, 80), Reversed(Square(-30, -30, 20)), Reversed(Star(12, 15, 7, 30, 20)),
                         Reversed(Square(-20, 25, 10))},
       up, 200 + 4 + 12 + 4 - 2 + 6},
      {"holes in rows and columns", aligned, up, 80 + 36 - 2 + 18},
      {"holes in a star of many points", {Star(600, 100, 90), Reversed(Star(50, 20, 10, -40, 0)),
                                          Reversed(Star(50, 20, 10, 40, 0))},
       up, 700 - 2 + 4},
      {"repeated points", {Polygon({{0, 0}, {3, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 0}})}, up, 2},
      {"collinear runs", {Polygon({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {1.5, 2}, {0, 2}, {0, 1}})}, up, 7},
      {"tilted, with a hole", Tilted({Star(30, 8, 5), Reversed(Square(-1, -1, 2))}), {-0.3, 0.2, 1}, 30 + 4 - 2 + 2},
      {"upright, the normal along x", Upright({l, Reversed(Square(0.25, 0.25, 0.5))}), {1, 0, 0}, 6 + 4 - 2 + 2},
      {"upright, the normal along -x", Upright({Reversed(l)}), {-1, 0, 0}, 4},
  };
  for (const EarCase& c : cases) {
    EXPECT_EQ(Ears(c.rings, c.normal), EarResult::Ok) << c.name;
    std::vector<TessPoint> t;
    ASSERT_EQ(Triangulate(c.rings, c.normal, t), TessResult::Ok) << c.name;
    EXPECT_EQ(t.size(), 3 * c.triangles) << c.name;
    const double area = GroupArea(c.rings);
    EXPECT_NEAR(TrianglesArea(t), area, 1e-12 * area) << c.name;
    ExpectTurnsAndVertices(c.rings, c.normal, t, c.name);
  }
}

TEST(RingTriangles, CrossingTouchingAndNestedRingsGoToTheTessellator) {
  const TessPoint up{0, 0, 1};
  struct Case {
    const char* name;
    std::vector<Ring> rings;
    double area;  // by the odd rule
  };
  const Ring pentagram = [] {
    Ring r;
    for (int i = 0; i < 5; ++i) r.push_back({std::cos(4 * M_PI * i / 5), std::sin(4 * M_PI * i / 5), 0});
    return r;
  }();
  // The pentagram's points only: its whole star less the pentagon inside.
  const double inner = std::cos(2 * M_PI / 5) / std::cos(M_PI / 5);
  const double pentagon = 2.5 * inner * inner * std::sin(2 * M_PI / 5);
  const double star = 5 * inner * std::sin(M_PI / 5);  // ten triangles (centre, point, inner corner)
  const std::vector<Case> cases = {
      {"bow tie", {Polygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}})}, 2},
      {"pentagram", {pentagram}, star - pentagon},
      {"hole across the outer ring", {Square(0, 0, 4), Reversed(Square(3, 1, 2))}, 16 - 2 + 2},
      {"hole touching the outer ring at a point", {Square(0, 0, 4), Polygon({{0, 2}, {2, 1}, {2, 3}})}, 16 - 2},
      {"hole touching the outer ring along an edge", {Square(0, 0, 4), Reversed(Square(0, 1, 1))}, 15},
      {"ring touching itself", {Polygon({{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}})}, 8},
      {"two outer rings overlapping", {Square(0, 0, 2), Square(1, 1, 2)}, 8 - 2},
      {"two outer rings apart", {Square(0, 0, 2), Square(5, 0, 2)}, 8},
      {"an island in a hole", {Square(0, 0, 10), Reversed(Square(2, 2, 6)), Square(4, 4, 2)}, 100 - 36 + 4},
      {"a hole in a hole", {Square(0, 0, 10), Reversed(Square(2, 2, 6)), Reversed(Square(4, 4, 2))}, 100 - 36 + 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ears(c.rings, up), EarResult::Declined) << c.name;
    std::vector<TessPoint> t, glu;
    ASSERT_EQ(Triangulate(c.rings, up, t), TessResult::Ok) << c.name;
    ASSERT_EQ(Tessellate(c.rings, up, glu), TessResult::Ok) << c.name;
    EXPECT_EQ(t.size(), glu.size()) << c.name;
    // The tessellator places a crossing by weights it keeps in single precision.
    EXPECT_NEAR(TrianglesArea(t), c.area, 1e-7 * c.area) << c.name;
  }
}

TEST(RingTriangles, DegenerateRingsGiveTheTessellatorsArea) {
  const TessPoint up{0, 0, 1};
  const std::vector<std::vector<Ring>> cases = {
      {Polygon({{0, 0}, {1, 1}, {2, 2}})},              // collinear
      {Polygon({{0, 0}, {2, 0}, {1, 0}})},              // back over itself
      {Polygon({{1, 1}, {1, 1}, {1, 1}, {1, 1}})},      // one point
      {Polygon({{0, 0}, {3, 0}, {3, 3}}), Polygon({{1, 1}, {1, 1}})},  // a hole of one point
      {},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    std::vector<TessPoint> t, glu;
    ASSERT_EQ(Triangulate(cases[i], up, t), Tessellate(cases[i], up, glu)) << i;
    EXPECT_NEAR(TrianglesArea(t), TrianglesArea(glu), 1e-12) << i;
  }
}

namespace {

// Whether the rings are simple and apart, edge against edge: the sweep's brute-force twin, for
// integer coordinates, where these products are exact.
double Orient(const TessPoint& a, const TessPoint& b, const TessPoint& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
bool OnSegment(const TessPoint& a, const TessPoint& b, const TessPoint& p) {
  return Orient(a, b, p) == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}
bool SegmentsMeet(const TessPoint& a, const TessPoint& b, const TessPoint& c, const TessPoint& d) {
  const double o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
  if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) return true;
  return OnSegment(a, b, c) || OnSegment(a, b, d) || OnSegment(c, d, a) || OnSegment(c, d, b);
}
bool SimpleAndApart(const std::vector<Ring>& rings) {
  std::vector<Ring> clean;
  for (const Ring& r : rings) {
    Ring c;
    for (const TessPoint& p : r)
      if (c.empty() || p.x != c.back().x || p.y != c.back().y) c.push_back(p);
    while (c.size() > 1 && c.back().x == c.front().x && c.back().y == c.front().y) c.pop_back();
    if (c.size() < 3) return false;
    clean.push_back(c);
  }
  struct Edge {
    TessPoint a, b;
    size_t ring, index, size;
  };
  std::vector<Edge> edges;
  for (size_t r = 0; r < clean.size(); ++r)
    for (size_t i = 0; i < clean[r].size(); ++i)
      edges.push_back({clean[r][i], clean[r][(i + 1) % clean[r].size()], r, i, clean[r].size()});
  for (size_t e = 0; e < edges.size(); ++e)
    for (size_t f = e + 1; f < edges.size(); ++f) {
      const Edge &p = edges[e], &q = edges[f];
      const bool next = p.ring == q.ring && (q.index == (p.index + 1) % p.size || p.index == (q.index + 1) % p.size);
      if (next) {
        // Neighbours share one point; they meet elsewhere only by running back along each other.
        const TessPoint& s = q.index == (p.index + 1) % p.size ? p.b : p.a;
        const TessPoint& u = q.index == (p.index + 1) % p.size ? p.a : p.b;
        const TessPoint& v = q.index == (p.index + 1) % p.size ? q.b : q.a;
        if (Orient(s, u, v) == 0 && (u.x - s.x) * (v.x - s.x) + (u.y - s.y) * (v.y - s.y) > 0) return false;
        continue;
      }
      if (SegmentsMeet(p.a, p.b, q.a, q.b)) return false;
    }
  return true;
}

// A ring through points at random angles about (cx, cy), radii in [r0, r1], snapped to the grid
// of step grid when it is not 0 (repeats, runs in line, touches and crossings follow).
Ring RandomRing(std::mt19937& rng, int n, double cx, double cy, double r0, double r1, double grid) {
  std::uniform_real_distribution<double> angle(0, 2 * M_PI), radius(r0, r1);
  std::vector<double> angles(static_cast<size_t>(n));
  for (double& a : angles) a = angle(rng);
  std::sort(angles.begin(), angles.end());
  Ring r;
  for (double a : angles) {
    const double d = radius(rng);
    double x = cx + d * std::cos(a), y = cy + d * std::sin(a);
    if (grid > 0) x = grid * std::round(x / grid), y = grid * std::round(y / grid);
    r.push_back({x, y, 0.01 * x});
  }
  return r;
}

}  // namespace

TEST(RingTriangles, RandomRingsBesideTheTessellator) {
  std::mt19937 rng(53);
  std::uniform_int_distribution<int> small(3, 40), large(100, 400), holes(0, 3), coin(0, 1);
  int clipped = 0, declined = 0;
  for (int round = 0; round < 1500; ++round) {
    // Star-shaped outer rings with holes about the centre, exact or on a coarse grid.
    const double grid = round % 3 == 0 ? 0.0 : (round % 3 == 1 ? 1.0 : 4.0);
    // Every fourth group large enough for the ear tests' grid.
    const auto count = [&] { return round % 4 == 3 ? large(rng) : small(rng); };
    std::vector<Ring> rings{RandomRing(rng, count(), 0, 0, 20, 40, grid)};
    const int h = holes(rng);
    for (int k = 0; k < h; ++k) {
      const double a = 2 * M_PI * k / 3;
      Ring hole = RandomRing(rng, count() / 3 + 3, 10 * std::cos(a), 10 * std::sin(a), 2, 8, grid);
      rings.push_back(coin(rng) ? Reversed(hole) : hole);
    }
    if (round % 5 == 4) rings.push_back(RandomRing(rng, 5, 0, 0, 0, 60, 1.0));  // anywhere: often crossing
    const TessPoint normal = coin(rng) ? TessPoint{0, 0, 1} : TessPoint{0, 0, -1};
    const std::string name = "round " + std::to_string(round);
    const EarResult ears = Ears(rings, normal);
    std::vector<TessPoint> t, glu;
    ASSERT_EQ(Triangulate(rings, normal, t), TessResult::Ok) << name;
    ASSERT_EQ(Tessellate(rings, normal, glu), TessResult::Ok) << name;
    const double area = TrianglesArea(glu);
    EXPECT_NEAR(TrianglesArea(t), area, 1e-11 * std::max(area, 1.0)) << name;
    if (ears == EarResult::Ok) {
      ++clipped;
      if (grid > 0) {
        EXPECT_TRUE(SimpleAndApart(rings)) << name;
      }
      ExpectTurnsAndVertices(rings, normal, t, name);
    } else {
      ++declined;
      EXPECT_EQ(t.size(), glu.size()) << name;
    }
  }
  // Both roads are taken often enough for the comparison to mean something.
  EXPECT_GT(clipped, 500);
  EXPECT_GT(declined, 200);
}

// Rings of a few points on a 5 x 5 grid: crossings, touches, runs in line and vertical edges
// everywhere. The ear clipping answers exactly when the rings are simple and apart (a single
// simple ring always has ears), and then covers what the tessellator covers.
TEST(RingTriangles, SmallGridRingsAreClippedExactlyWhenSimple) {
  std::mt19937 rng(530);
  std::uniform_int_distribution<int> coordinate(0, 4), count(3, 8), rings(1, 2);
  const TessPoint up{0, 0, 1};
  int simple = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<Ring> group(static_cast<size_t>(rings(rng)));
    for (Ring& r : group) {
      const int n = count(rng);
      for (int i = 0; i < n; ++i) r.push_back({double(coordinate(rng)), double(coordinate(rng)), 0});
    }
    const std::string name = "round " + std::to_string(round);
    const bool apart = SimpleAndApart(group);
    const EarResult ears = Ears(group, up);
    if (ears == EarResult::Ok) {
      EXPECT_TRUE(apart) << name;
    } else if (group.size() == 1) {
      EXPECT_FALSE(apart) << name;
    }
    simple += apart;
    std::vector<TessPoint> t, glu;
    ASSERT_EQ(Triangulate(group, up, t), TessResult::Ok) << name;
    ASSERT_EQ(Tessellate(group, up, glu), TessResult::Ok) << name;
    EXPECT_NEAR(TrianglesArea(t), TrianglesArea(glu), 1e-6) << name;
    if (ears == EarResult::Ok) ExpectTurnsAndVertices(group, up, t, name);
  }
  EXPECT_GT(simple, 400);
}
