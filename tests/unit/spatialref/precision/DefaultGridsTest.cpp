// The shared default grids chosen by extent, the grids of their own beyond them, and the two
// densification deviations, which never change the spatial reference they are read from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "UcsTestUtil.h"
#include "framework/Unknown.h"
#include "obcore/wks.h"

using KOVA::ComPtr;
using KOVA::g_DefineDensificationTolerances;
using KOVA::g_SelectDefaultGrid;

using namespace vxtest::spatialref;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

double P2(int k) { return std::ldexp(1.0, k); }

ComPtr<ISpatialReference> Select(const WKSEnvelope& extent) {
  ComPtr<ISpatialReference> grid;
  g_SelectDefaultGrid(extent, grid.Address());
  EXPECT_NE(grid.Get(), nullptr);
  return grid;
}

struct Domains {
  double x0, x1, y0, y1, z0, z1, m0, m1;
};

Domains DomainsOf(ISpatialReference* grid) {
  Domains d{};
  EXPECT_EQ(grid->GetDomain(&d.x0, &d.x1, &d.y0, &d.y1), S_OK);
  EXPECT_EQ(grid->GetZDomain(&d.z0, &d.z1), S_OK);
  EXPECT_EQ(grid->GetMDomain(&d.m0, &d.m1), S_OK);
  return d;
}

double XYTolerance(ISpatialReference* sr) {
  ComPtr<ISpatialReferenceTolerance> t;
  EXPECT_EQ(t.QueryFrom(sr), S_OK);
  double v = 0;
  t->get_XYTolerance(&v);
  return v;
}

// Each extent takes the first square that holds it, the same object every time, with the
// square's Z and M domains and the tolerance of its grid (twice the 64-bit resolution).
TEST(DefaultGrids, TheFirstSquareThatHoldsTheExtent) {
  struct Row {
    WKSEnvelope extent;
    int k;
  } rows[] = {
      {{0, 0, 1000, 1000}, 33},
      {{-P2(33), -P2(33), P2(33), P2(33)}, 33},  // the square's own border is inside
      {{0, 0, P2(33) * 1.0000001, 1}, 37},
      {{0, 0, P2(40), 1}, 41},
      {{0, -P2(44), 1, 0}, 45},
      {{-P2(48), 0, 0, 1}, 49},
      {{0, 0, P2(49), P2(49)}, 49},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.k);
    ComPtr<ISpatialReference> grid = Select(r.extent);
    ASSERT_NE(grid.Get(), nullptr);
    EXPECT_EQ(Select(r.extent).Get(), grid.Get());
    const double s = P2(r.k);
    const Domains d = DomainsOf(grid.Get());
    EXPECT_EQ(d.x0, -s);
    EXPECT_EQ(d.x1, s);
    EXPECT_EQ(d.y0, -s);
    EXPECT_EQ(d.y1, s);
    EXPECT_EQ(d.z0, -s);
    EXPECT_EQ(d.z1, s);
    EXPECT_EQ(d.m0, -s);
    EXPECT_EQ(d.m1, s);
    EXPECT_DOUBLE_EQ(XYTolerance(grid.Get()), 2 * (2 * s / N64));
  }
}

// Beyond the largest square an extent gets a grid of its own, set from the extent (one wider
// than a 64-bit grid can span starts at its lower left); the shared squares stay exactly as they
// were for every geometry that holds one.
TEST(DefaultGrids, BeyondTheSquaresAGridOfItsOwn) {
  const ComPtr<ISpatialReference> largest = Select({0, 0, 1, P2(48)});
  const Domains before = DomainsOf(largest.Get());
  const double toleranceBefore = XYTolerance(largest.Get());
  struct Row {
    WKSEnvelope extent;
    bool held;
    bool zmAsX;
  } rows[] = {
      {{0, 0, P2(50), P2(50)}, true, true},
      {{-P2(51), 3, P2(51), 5}, true, true},
      {{-1e16, -1e16, 1e16, 1e16}, false, true},
      {{P2(60), 5, P2(60) + 10, 7}, true, false},  // small, far out: X range without width
  };
  for (const Row& r : rows) {
    const WKSEnvelope& e = r.extent;
    ComPtr<ISpatialReference> own = Select(e);
    ASSERT_NE(own.Get(), nullptr);
    EXPECT_NE(own.Get(), largest.Get());
    EXPECT_NE(Select(e).Get(), own.Get());  // never shared
    const Domains d = DomainsOf(own.Get());
    EXPECT_EQ(d.x0, e.XMin);
    EXPECT_EQ(d.y0, e.YMin);
    if (r.held) {
      EXPECT_GE(d.x1, e.XMax);
      EXPECT_GE(d.y1, e.YMax);
    }
    if (r.zmAsX) {
      EXPECT_EQ(d.z0, d.x0);
      EXPECT_EQ(d.z1, d.x1);
      EXPECT_EQ(d.m0, d.x0);
      EXPECT_EQ(d.m1, d.x1);
    } else {
      EXPECT_EQ(d.z0, -P2(49));
      EXPECT_EQ(d.m1, P2(49));
    }
  }
  const Domains after = DomainsOf(largest.Get());
  EXPECT_EQ(std::memcmp(&before, &after, sizeof(Domains)), 0);
  EXPECT_EQ(XYTolerance(largest.Get()), toleranceBefore);
  EXPECT_EQ(Select({0, 0, 1, P2(48)}).Get(), largest.Get());
}

// An extent with no finite bounds has nothing to fit: the largest square, unmoved.
TEST(DefaultGrids, NaNAndInfiniteExtentsTakeTheLargestSquare) {
  const ComPtr<ISpatialReference> largest = Select({0, 0, 1, P2(48)});
  const WKSEnvelope extents[] = {
      {kNaN, kNaN, kNaN, kNaN},
      {0, 0, kNaN, 1},
      {-kInf, 0, 1, 1},
      {0, 0, kInf, kInf},
  };
  for (const WKSEnvelope& e : extents) {
    ComPtr<ISpatialReference> grid = Select(e);
    EXPECT_EQ(grid.Get(), largest.Get());
  }
  const Domains d = DomainsOf(largest.Get());
  EXPECT_EQ(d.x0, -P2(49));
  EXPECT_EQ(d.x1, P2(49));
  EXPECT_EQ(d.z0, -P2(49));
}

// A grid of resolution 0.001 has the default XY tolerance 0.002 (twice its resolution).
struct Tolerances {
  double given, fine, coarse;
};

// The tolerance read without the lock is the tolerance of the grid the selection hands out,
// for extents in each square, on a square's border, beyond them all, empty and not numbers; and
// a changed tolerance of a shared grid is read as it now is, not as it was.
TEST(DefaultGrids, TheLockFreeToleranceIsTheChosenGrids) {
  const WKSEnvelope extents[] = {
      {0, 0, 1000, 1000},
      {-P2(33), -P2(33), P2(33), P2(33)},
      {0, 0, P2(33) * 1.0000001, 1},
      {0, -P2(44), 1, 0},
      {0, 0, P2(49), P2(49)},
      {0, 0, P2(52), 1},  // a grid of its own
      {-P2(60), -P2(60), P2(60), P2(60)},
      WKS::EmptyEnvelope(),
      {kNaN, kNaN, kNaN, kNaN},
      {-kInf, 0, 1, 1},
  };
  for (const WKSEnvelope& e : extents) {
    SCOPED_TRACE(testing::Message() << e.XMin << " " << e.YMin << " " << e.XMax << " " << e.YMax);
    ComPtr<ISpatialReference> grid = Select(e);
    ASSERT_NE(grid.Get(), nullptr);
    const double want = XYTolerance(grid.Get());
    EXPECT_GT(want, 0);
    EXPECT_EQ(KOVA::g_DefaultGridXYTolerance(e), want);
  }
  ComPtr<ISpatialReference> shared = Select({0, 0, 1, 1});
  ComPtr<ISpatialReferenceTolerance> t;
  ASSERT_EQ(t.QueryFrom(shared.Get()), S_OK);
  const double was = XYTolerance(shared.Get());
  ASSERT_EQ(t->put_XYTolerance(was * 4), S_OK);
  EXPECT_EQ(KOVA::g_DefaultGridXYTolerance({0, 0, 1, 1}), was * 4);
  ASSERT_EQ(t->put_XYTolerance(was), S_OK);
  EXPECT_EQ(KOVA::g_DefaultGridXYTolerance({0, 0, 1, 1}), was);
}

TEST(DensificationTolerances, FromTheToleranceAndTheDefault) {
  const Tolerances rows[] = {
      {0.001, 0.0005, 0.002},
      {0.004, 0.001, 0.004},
      {0.002, 0.001, 0.002},
      {kNaN, 0.001, 0.002},
  };
  for (const Tolerances& r : rows) {
    SCOPED_TRACE(r.given);
    Ucs o;
    ASSERT_EQ(o->SetFalseOriginAndUnits(-1000, -1000, 1000), S_OK);
    ASSERT_EQ(o->put_XYTolerance(r.given), S_OK);
    const std::vector<uint8_t> saved = SavedBytes(o.get());
    double fine = 0, coarse = 0;
    g_DefineDensificationTolerances(o.sr(), fine, coarse);
    EXPECT_DOUBLE_EQ(fine, r.fine);
    EXPECT_DOUBLE_EQ(coarse, r.coarse);
    // The caller's spatial reference is untouched: its tolerance bit for bit, its stored form.
    double after = 0;
    o->get_XYTolerance(&after);
    EXPECT_EQ(std::memcmp(&after, &r.given, sizeof(double)), 0);
    EXPECT_EQ(SavedBytes(o.get()), saved);
  }
}

// The shared grids are read the same way and stay as they are.
TEST(DensificationTolerances, OfADefaultGrid) {
  const ComPtr<ISpatialReference> grid = Select({0, 0, 1000, 1000});
  const double before = XYTolerance(grid.Get());
  double fine = 0, coarse = 0;
  g_DefineDensificationTolerances(grid.Get(), fine, coarse);
  // The grid's own tolerance (about 2^-18) is finer than the default 0.001.
  EXPECT_DOUBLE_EQ(fine, 0.5 * before);
  EXPECT_DOUBLE_EQ(coarse, 0.001);
  EXPECT_EQ(XYTolerance(grid.Get()), before);
}

TEST(DensificationTolerances, NoSpatialReference) {
  double fine = 1, coarse = 1;
  g_DefineDensificationTolerances(nullptr, fine, coarse);
  EXPECT_TRUE(std::isnan(fine));
  EXPECT_TRUE(std::isnan(coarse));
}

}  // namespace
