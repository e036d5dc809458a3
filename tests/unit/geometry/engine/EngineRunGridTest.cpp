// The grid an engine run rounds to: the run's reference's, its origin moved by whole cells to
// the middle of the coordinates (a default grid's domain spans 2^53 cells from its corner, the
// engine takes 2^52 either way from the origin), or the default grid of the coordinates when
// the run's own cannot hold them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/engine/EngineOverlay.h"

namespace vxtest::engine {
namespace {

using KOVA::EngineInput;
using KOVA::EngineRunGrid;

constexpr double c_cells = 4503599627370496.0;  // 2^52
constexpr double c_defaultUnits = 524288.0;     // about the smallest default square's cells per unit

TEST(EngineRunGrid, TheLatticeHoldsTheCoordinatesAboutTheirMiddle) {
  // Without inputs' references the run takes the default grid of the extent.
  const WKSEnvelope box{0, 0, 2, 2};
  const EngineRunGrid none = KOVA::g_EngineRunGrid(nullptr, 0, box);
  ASSERT_TRUE(none.sr);
  EXPECT_GT(none.xyTolerance, 0);
  EXPECT_NEAR(none.grid.units, c_defaultUnits, 1e-6 * c_defaultUnits);
  struct Case {
    const char* name;
    QN_Grid grid;
    std::vector<double> xy;
    double units;  // of the lattice the run keeps
  };
  const std::vector<Case> cases = {
      {"the default square, its corner 2^52 cells away", none.grid, {0, 0, 2, 2}, c_defaultUnits},
      {"a fine grid far from its origin", {0, 0, 1e15}, {1e6, 1e6, 1e6 + 2, 1e6 + 1}, 1e15},
      {"a grid too fine for the extent", {0, 0, 1e15}, {0, 0, 100, 100}, c_defaultUnits},
      {"no grid", {0, 0, 0}, {5, 5, 7, 9}, c_defaultUnits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineRunGrid run;
    run.grid = c.grid;
    EngineInput input;
    input.xy = c.xy;
    const EngineInput* inputs[] = {&input};
    KOVA::g_EngineRunLattice(run, inputs, 1);
    EXPECT_NEAR(run.grid.units, c.units, 1e-6 * c.units);
    for (size_t i = 0; i < c.xy.size(); i += 2) {
      EXPECT_LE(std::fabs(c.xy[i] - run.grid.xOrigin) * run.grid.units, c_cells);
      EXPECT_LE(std::fabs(c.xy[i + 1] - run.grid.yOrigin) * run.grid.units, c_cells);
    }
    if (c.units == c.grid.units) {
      // The same lattice: the origin moved by whole cells.
      const double cx = (run.grid.xOrigin - c.grid.xOrigin) * c.grid.units;
      EXPECT_EQ(cx, std::nearbyint(cx));
    }
  }
}

}  // namespace
}  // namespace vxtest::engine
