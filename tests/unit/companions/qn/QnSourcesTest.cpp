// Where a grid point lies on the inputs' edges: the lowest input with an edge within the grid's
// reach, its nearest edge, ties to the earlier edge; else the nearest edge of any input. The
// search passes over runs of edges by their boxes; held here against every edge's distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "qn/qn_work.h"

namespace vxtest::qn {
namespace {

using KOVA::qn::Grid;
using KOVA::qn::RunInput;
using KOVA::qn::Sources;

struct Expected {
  bool found = false;
  QN_Source source;
  double dx = 0, dy = 0;
};

// Every edge considered, in input, part and edge order.
Expected EveryEdge(const std::vector<RunInput>& inputs, double reach, double gx, double gy, int32_t only) {
  struct Best {
    double d = INFINITY, t = 0;
    int32_t input = -1;
    size_t part = 0, k = 0;
  } near, any;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const auto& parts = inputs[i].placed.parts;
    for (size_t p = 0; p < parts.size(); ++p)
      for (size_t k = 0; k + 3 < parts[p].size(); k += 2) {
        if (only >= 0 && static_cast<int32_t>(i) != only) continue;
        const double* xy = parts[p].data() + k;
        const double ex = xy[2] - xy[0], ey = xy[3] - xy[1], len2 = ex * ex + ey * ey;
        const double t = std::clamp(len2 > 0 ? ((gx - xy[0]) * ex + (gy - xy[1]) * ey) / len2 : 0, 0.0, 1.0);
        const double px = gx - (xy[0] + t * ex), py = gy - (xy[1] + t * ey), d = px * px + py * py;
        const Best here{d, t, static_cast<int32_t>(i), p, k / 2};
        // Strictly nearer only: the earlier edge keeps a tie.
        if (d <= reach * reach && near.input < 0) near = here;
        if (d <= reach * reach && near.input == here.input && d < near.d) near = here;
        if (any.input < 0 || d < any.d) any = here;
      }
  }
  const Best& b = near.input >= 0 ? near : any;
  Expected e;
  if (b.input < 0) return e;
  const auto& s = inputs[static_cast<size_t>(b.input)].placed;
  e.found = true;
  e.source = b.t >= 1 ? QN_Source{b.input, s.first[b.part][b.k + 1], 0.0}
                      : QN_Source{b.input, b.t > 0 ? s.last[b.part][b.k] : s.first[b.part][b.k], b.t};
  e.dx = s.parts[b.part][2 * b.k + 2] - s.parts[b.part][2 * b.k];
  e.dy = s.parts[b.part][2 * b.k + 3] - s.parts[b.part][2 * b.k + 1];
  return e;
}

TEST(QnSources, OnEdgeChoosesAsEveryEdgeWould) {
  // A seeded zigzag ring of many edge runs, and a path that follows a stretch of it vertex for
  // vertex (the lower input must win there) and then leaves it.
  std::mt19937 random(45);
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  std::vector<double> ring, path;
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    const double a = -2 * 3.14159265358979 * i / n, r = 100 * (1 + 0.05 * std::sin(7 * a)) + jitter(random);
    ring.insert(ring.end(), {r * std::cos(a), r * std::sin(a)});
  }
  ring.insert(ring.end(), {ring[0], ring[1]});
  path.assign(ring.begin() + 200, ring.begin() + 400);
  path.insert(path.end(), {0.0, 0.0, -150.0, 20.0});
  const std::vector<int32_t> starts{0};
  QN_Paths area, line;
  area.partCount = line.partCount = 1;
  area.partStarts = line.partStarts = starts.data();
  area.pointCount = static_cast<int32_t>(ring.size() / 2);
  area.xy = ring.data();
  line.pointCount = static_cast<int32_t>(path.size() / 2);
  line.xy = path.data();

  for (double units : {1000.0, 0.0}) {
    SCOPED_TRACE(units);
    QN_Grid raw;
    raw.xOrigin = -3.5;
    raw.yOrigin = 1.25;
    raw.units = units;
    const Grid grid(raw);
    std::vector<RunInput> inputs(2);
    inputs[0].paths = &area;
    inputs[0].rings = true;
    inputs[1].paths = &line;
    ASSERT_TRUE(Place(grid, area, true, inputs[0].placed));
    ASSERT_TRUE(Place(grid, line, false, inputs[1].placed));
    // The reach: three quarters of a cell, or without a grid 1e-9 of the largest coordinate.
    double size = 1;
    for (const RunInput& in : inputs)
      for (const auto& xy : in.placed.parts)
        for (double v : xy) size = std::max(size, std::fabs(v));
    const double reach = units > 0 ? 0.75 * grid.GridSize() : 1e-9 * size;
    // Points: vertices (two edges at distance 0), points along edges, near misses within and
    // beyond the reach, the path's shared stretch, and points anywhere, far ones included.
    std::vector<std::pair<double, double>> points;
    std::uniform_real_distribution<double> anywhere(-400, 400), along(0, 1), off(-2 * reach, 2 * reach);
    for (const RunInput& in : inputs)
      for (const auto& xy : in.placed.parts)
        for (size_t k = 0; k + 3 < xy.size(); k += 26) {
          const double t = along(random);
          points.push_back({xy[k], xy[k + 1]});
          points.push_back({xy[k] + t * (xy[k + 2] - xy[k]), xy[k + 1] + t * (xy[k + 3] - xy[k + 1])});
          points.push_back({points.back().first + off(random), points.back().second + off(random)});
        }
    for (int i = 0; i < 200; ++i) points.push_back({anywhere(random), anywhere(random)});
    points.push_back({1e6, -1e6});
    for (int32_t only : {-1, 0, 1}) {
      SCOPED_TRACE(only);
      Sources sources(grid, inputs);
      for (const auto& [gx, gy] : points) {
        const Expected e = EveryEdge(inputs, reach, gx, gy, only);
        QN_Source s;
        double dx = 0, dy = 0;
        ASSERT_EQ(sources.OnEdge(gx, gy, only, s, &dx, &dy), e.found) << gx << ' ' << gy;
        EXPECT_EQ(s.input, e.source.input) << gx << ' ' << gy;
        EXPECT_EQ(s.vertex, e.source.vertex) << gx << ' ' << gy;
        EXPECT_EQ(s.t, e.source.t) << gx << ' ' << gy;
        EXPECT_EQ(dx, e.dx);
        EXPECT_EQ(dy, e.dy);
      }
    }
  }
}

}  // namespace
}  // namespace vxtest::qn
