// Tolerance scopes nest and give back what was in force, on each thread for itself.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "support/FakeSpatialReference.h"
#include "geometry/core/Point.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/Path.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "spatialref/UnknownCoordinateSystem.h"

using namespace KOVA;

namespace {

// Owns the reference that comes with new and gives it back on destruction. Tests declare it before
// their scopes, so the reference outlives each scope that was opened on it. The get method lends
// the pointer without adding a reference.
struct SR {
  FakeSpatialReference* sr = new FakeSpatialReference();
  ~SR() { sr->Release(); }
  ISpatialReference* get() { return static_cast<ISpatialReference2*>(sr); }
  FakeSpatialReference* operator->() { return sr; }
};

ThreadGlobals* G() { return GetGlobals(); }

// The XY tolerance of the shared default grid that holds the extent.
double DefaultGridTolerance(const WKSEnvelope& extent) {
  // The function hands out an owned reference, so the grid is released below once its tolerance
  // has been read.
  ISpatialReference* grid = nullptr;
  g_SelectDefaultGrid(extent, &grid);
  ISpatialReferenceTolerance* t = nullptr;
  // NaN stays if no grid is selected or the grid has no tolerance interface. NaN equals nothing,
  // so a caller's equality check then fails instead of passing by accident.
  double v = NAN;
  if (grid && SUCCEEDED(grid->QueryInterface(IID_ISpatialReferenceTolerance, reinterpret_cast<void**>(&t)))) {
    t->get_XYTolerance(&v);
    t->Release();
  }
  if (grid) grid->Release();
  return v;
}

// Traces one value through the nesting: 0.1 from the outer scope, still 0.1 under an unforced
// inner one, 0.5 under a forced one, the grid's value after SetByEnvelope, then 0.1 again and
// finally unset.
TEST(ToleranceScope, NestedScopesKeepOrReplaceAndRestore) {
  SR outer, inner;
  outer->xyTolerance = 0.1;
  inner->xyTolerance = 0.5;
  {
    // The second argument is the force flag. Nothing is in force yet, so even an unforced scope
    // takes its reference's value.
    ToleranceScope a(outer.get(), false, 0);
    EXPECT_EQ(G()->xyTolerance, 0.1);
    {
      ToleranceScope b(inner.get(), false, 0);
      EXPECT_EQ(G()->xyTolerance, 0.1);
    }
    {
      ToleranceScope c(inner.get(), true, 0);
      EXPECT_EQ(G()->xyTolerance, 0.5);
      WKSEnvelope extent{0, 0, 1, 1};
      // Replaces the value of a scope that is already open. Its close must still give back 0.1,
      // the value from before it opened, and not the 0.5 it held in between.
      c.SetByEnvelope(extent);
      EXPECT_TRUE(G()->xyToleranceSet);
      EXPECT_EQ(G()->xyTolerance, DefaultGridTolerance(extent));
    }
    EXPECT_EQ(G()->xyTolerance, 0.1);
    EXPECT_TRUE(G()->xyToleranceSet);
  }
  // Closing the outermost scope clears the flag and also returns the value to NaN, so a stale
  // tolerance can't be read as a valid one.
  EXPECT_FALSE(G()->xyToleranceSet);
  EXPECT_TRUE(std::isnan(G()->xyTolerance));
}

TEST(ToleranceScope, MagnitudeFallback) {
  SR none;
  // This form also takes a magnitude. The fake's tolerance is left at its default, and with
  // 2147483645 as the magnitude the value in force must be exactly 1.
  ToleranceScope s(none.get(), 2147483645.0, false, 0);
  EXPECT_EQ(G()->xyTolerance, 1.0);
}

TEST(ToleranceScope, ForcedInnerScopeGivesBackTheOuterZTolerance) {
  SR outer, inner;
  outer->zTolerance = 0.25;
  inner->zTolerance = 0.75;
  {
    // In these masks 128 is the Z bit and 64 the M bit, so 192 asks for both.
    ToleranceScope a(outer.get(), false, 128);
    EXPECT_EQ(G()->attributeToleranceMask & 128u, 128u);
    EXPECT_EQ(G()->zTolerance, 0.25);
    {
      // The Z bit is already in force, so the inner 0.75 is passed over.
      ToleranceScope unforced(inner.get(), false, 128);
      EXPECT_EQ(G()->zTolerance, 0.25);
    }
    EXPECT_EQ(G()->zTolerance, 0.25);
    {
      ToleranceScope forced(inner.get(), true, 128);
      EXPECT_EQ(G()->zTolerance, 0.75);
    }
    // The bit must survive the forced scope's close. If that close cleared it, the outer scope
    // would lose its Z tolerance while still open.
    EXPECT_EQ(G()->attributeToleranceMask & 128u, 128u);
    EXPECT_EQ(G()->zTolerance, 0.25);
    EXPECT_EQ(PointAttributes::s_GetAttributeTolerance(128), 0.25);
  }
  EXPECT_EQ(G()->attributeToleranceMask & 128u, 0u);
  // With the bit clear the getter answers 0 and not NaN, so a caller can compare with the result
  // directly.
  EXPECT_EQ(PointAttributes::s_GetAttributeTolerance(128), 0.0);
}

TEST(ToleranceScope, AttributeScopeTakesOnlyWhatIsNotInForce) {
  SR z, both;
  z->zTolerance = 0.5;
  both->zTolerance = 9;
  both->mTolerance = 0.125;
  Point a(0, 0, z.get()), b(0, 0, both.get());
  // Puts Z in force at 0.5 before the attribute scope asks for Z and M together.
  ToleranceScope s(static_cast<IGeometry5*>(&a), false, 128, false);
  {
    AttributeToleranceScope m(192, static_cast<IGeometry5*>(&b), false);
    // Of the 192 asked for, 128 is already in force, which leaves 64. The 9 that the second
    // reference offers for Z must therefore not show up, while its M value of 0.125 does.
    EXPECT_EQ(m.Mask(), 64);
    EXPECT_EQ(G()->zTolerance, 0.5);
    EXPECT_EQ(G()->mTolerance, 0.125);
  }
  // The attribute scope takes back only the bit it added: 192 falls to 128, not to 0.
  EXPECT_EQ(G()->attributeToleranceMask, 128u);
}

TEST(ToleranceScope, GeometryWithoutReferenceUsesTheDefaultGridOfItsExtent) {
  // The far point lies at X = 2^40, about 1.1e12, which needs a coarser grid than the point at (1,
  // 1).
  Point near(1, 1, nullptr), far(std::ldexp(1.0, 40), 1, nullptr);
  double nearTolerance = NAN, farTolerance = NAN;
  {
    ToleranceScope s(static_cast<IGeometry5*>(&near), false, 0, false);
    ASSERT_TRUE(G()->xyToleranceSet);
    nearTolerance = G()->xyTolerance;
  }
  {
    // Both extents together: the grid must hold the far point too.
    ToleranceScope s(static_cast<IGeometry5*>(&near), static_cast<IGeometry5*>(&far), false, 0, false);
    farTolerance = G()->xyTolerance;
  }
  EXPECT_GT(nearTolerance, 0);
  // A point's extent is a box without size, here (1, 1) to (1, 1), and the same grid must be
  // selected for it.
  EXPECT_EQ(nearTolerance, DefaultGridTolerance(WKSEnvelope{1, 1, 1, 1}));
  EXPECT_GT(farTolerance, nearTolerance);
  EXPECT_FALSE(G()->xyToleranceSet);
}

// Segments and paths keep no plain extent record of their own (no IGeometry3): the scope
// still takes the extent of their envelope, not the largest grid.
TEST(ToleranceScope, BareSegmentsAndPathsUseTheDefaultGridOfTheirExtent) {
  // Takes over the caller's reference: the query adds one for the returned pointer, then the one
  // from new is released.
  auto geometry = [](ISegment* s) {
    ComPtr<IGeometry> g;
    EXPECT_EQ(g.QueryFrom(s), S_OK);
    s->Release();
    return g;
  };
  const WKSPoint bezier[] = {{0, 0}, {1, 3}, {3, 3}, {4, 0}};
  ComPtr<IGeometry> path;
  {
    ComPtr<ISegmentCollection> segments;
    // Attach adopts the reference from new without adding another, so the path dies with its last
    // ComPtr.
    segments.Attach(static_cast<ISegmentCollection*>(new Path(static_cast<IUnknown*>(nullptr))));
    ISegment* line = static_cast<ISegment*>(new Line(WKSPoint{0, 0}, WKSPoint{4, 3}, nullptr));
    ASSERT_EQ(segments->AddSegments(1, &line), S_OK);
    line->Release();
    ASSERT_EQ(path.QueryFrom(segments.Get()), S_OK);
  }
  struct Case {
    const char* name;
    ComPtr<IGeometry> g;
  } cases[] = {
      {"line", geometry(static_cast<ISegment*>(new Line(WKSPoint{0, 0}, WKSPoint{4, 3}, nullptr)))},
      {"circular arc", geometry(static_cast<ISegment*>(new Arc(WKSPoint{2, 0}, WKSPoint{0, 0}, WKSPoint{4, 0}, false,
                                                               nullptr)))},
      {"Bezier curve", geometry(static_cast<ISegment*>(new BezierCurve(3, bezier, nullptr)))},
      {"elliptic arc", geometry(static_cast<ISegment*>(new EllipticArc(WKSPoint{2, 0}, 2, 0.5, 0, 3, 0, nullptr)))},
      {"path", path},
  };
  // The shapes below span only a few units, so their extents are expected to select the same grid
  // as the unit box.
  const double first = DefaultGridTolerance(WKSEnvelope{0, 0, 1, 1});
  // Makes sure that the expected value is a fine one. With a coarse value here, a scope that fell
  // back to the largest grid could go unnoticed.
  ASSERT_LT(first, 1e-5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      ToleranceScope s(c.g.Get(), false, 0, false);
      ASSERT_TRUE(G()->xyToleranceSet);
      EXPECT_EQ(G()->xyTolerance, first);
    }
    {
      // The union of an extent with itself is that extent, so the two-geometry form must agree
      // with the single one.
      ToleranceScope s(c.g.Get(), c.g.Get(), false, 0, false);
      EXPECT_EQ(G()->xyTolerance, first);
    }
  }
  // The extent decides: a far line takes the coarser grid of the union of both extents, in the
  // two-geometry form and in SetByGeometries alike.
  ComPtr<IGeometry> far = geometry(static_cast<ISegment*>(new Line(WKSPoint{0, 0}, WKSPoint{std::ldexp(1.0, 40), 0},
                                                                    nullptr)));
  const double coarse = DefaultGridTolerance(WKSEnvelope{0, 0, std::ldexp(1.0, 40), 0});
  // The checks below tell the two grids apart only if their tolerances differ.
  ASSERT_GT(coarse, first);
  {
    ToleranceScope s(cases[0].g.Get(), far.Get(), false, 0, false);
    EXPECT_EQ(G()->xyTolerance, coarse);
    // Both geometries are small now, so the open scope goes back from the coarse value to the fine
    // one: the new pair replaces the old extent and does not widen it.
    s.SetByGeometries(cases[0].g.Get(), cases[1].g.Get(), false);
    EXPECT_EQ(G()->xyTolerance, first);
  }
  EXPECT_FALSE(G()->xyToleranceSet);
}

// A scope reports nothing: an empty geometry, whose extent no grid holds, takes the largest
// grid and leaves the thread's error record alone.
TEST(ToleranceScope, AnEmptyExtentLeavesNoErrorRecord) {
  ComPtr<ISegment> empty;
  empty.Attach(static_cast<ISegment*>(new Line(static_cast<IUnknown*>(nullptr))));
  ComPtr<IGeometry> g;
  ASSERT_EQ(g.QueryFrom(empty.Get()), S_OK);
  // Clears what earlier code may have left in the thread's record, so that the check below sees
  // only what the scope does.
  SetErrorInfo(0, nullptr);
  {
    ToleranceScope s(g.Get(), false, 0, false);
    // A width of 2^48 stands for the largest grid here.
    EXPECT_EQ(G()->xyTolerance, DefaultGridTolerance(WKSEnvelope{0, 0, std::ldexp(1.0, 48), 0}));
  }
  IErrorInfo* info = nullptr;
  // S_FALSE means that the thread has no error object. If there is one, the call hands over a
  // reference, which is released below even though the check has failed.
  EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
  if (info) info->Release();
}

// Two geometries: Z and M ranges widen by the second one's, and an attribute only the second
// one is aware of counts as well.
TEST(ToleranceScope, TwoGeometriesWidenZAndMRangesKeepingAwareness) {
  // The first point is aware of Z alone, the second of Z and M, so the M bit in the expected mask
  // can come only from the second.
  Point a(0, 0, nullptr), b(0, 0, nullptr);
  a.put_ZAware(VARIANT_TRUE);
  a.put_Z(0);
  b.put_AttributeAwareness(128 | 64);
  b.put_Z(c_SULimit64 * 2);
  b.put_M(5);
  {
    ToleranceScope s(static_cast<IGeometry5*>(&a), static_cast<IGeometry5*>(&b), false, 0, true);
    EXPECT_EQ(G()->attributeToleranceMask, 192u);
    // The pair's Z values run from 0 to 2 * c_SULimit64. That width divided by c_SULimit64 gives
    // the expected 2; either point alone would have a zero range.
    EXPECT_EQ(G()->zTolerance, 2.0);
    EXPECT_EQ(G()->mTolerance, 0.0);  // one M value: a zero range
    // Swapping the two must not change the result, since the union of their ranges is the same.
    s.SetByGeometries(static_cast<IGeometry5*>(&b), static_cast<IGeometry5*>(&a), true);
    EXPECT_EQ(G()->zTolerance, 2.0);
  }
  EXPECT_EQ(G()->attributeToleranceMask, 0u);
  EXPECT_TRUE(std::isnan(G()->zTolerance));
  EXPECT_TRUE(std::isnan(G()->mTolerance));
}

// Each thread nests scopes of its own references and finds its own record, as it was before
// each scope, after every close.
TEST(ToleranceScope, NestAndRestoreOnSeveralThreadsAtOnce) {
  constexpr int c_threads = 8;
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so the counters need no lock. They are checked on the
  // main thread after the joins.
  std::vector<int> failures(c_threads, 0);
  for (int t = 0; t < c_threads; ++t) {
    threads.emplace_back([t, &failures] {
      int& bad = failures[static_cast<size_t>(t)];
      auto expect = [&bad](bool ok) { bad += ok ? 0 : 1; };
      auto* outerSR = new FakeSpatialReference();
      auto* innerSR = new FakeSpatialReference();
      // The values depend on the thread number: the outer XY tolerance is 0.001 for thread 0 and
      // 0.008 for thread 7. A value leaking in from another thread's record would therefore fail
      // the comparison.
      outerSR->xyTolerance = 0.001 * (t + 1);
      outerSR->zTolerance = 0.01 * (t + 1);
      outerSR->mTolerance = 0.1 * (t + 1);
      innerSR->xyTolerance = 1.0 + t;
      innerSR->zTolerance = 2.0 + t;
      innerSR->mTolerance = 3.0 + t;
      Point loose(t, t, nullptr);
      const double grid = DefaultGridTolerance(WKSEnvelope{1.0 * t, 1.0 * t, 1.0 * t, 1.0 * t});
      // Compares the whole record exactly. The doubles should be handed through unchanged, so no
      // margin is needed.
      auto isOuter = [&] {
        ThreadGlobals* g = GetGlobals();
        return g->xyTolerance == outerSR->xyTolerance && g->xyToleranceSet && g->zTolerance == outerSR->zTolerance &&
               g->mTolerance == outerSR->mTolerance && g->attributeToleranceMask == 192u;
      };
      // Many rounds give the threads time to overlap and would let a restore error carry over into
      // the next round.
      for (int i = 0; i < 300; ++i) {
        {
          ToleranceScope outer(static_cast<ISpatialReference2*>(outerSR), false, 192);
          expect(isOuter());
          {
            ToleranceScope kept(static_cast<ISpatialReference2*>(innerSR), false, 192);
            expect(isOuter());
          }
          expect(isOuter());
          {
            ToleranceScope forced(static_cast<ISpatialReference2*>(innerSR), true, 192);
            ThreadGlobals* g = GetGlobals();
            expect(g->xyTolerance == innerSR->xyTolerance && g->zTolerance == innerSR->zTolerance &&
                   g->mTolerance == innerSR->mTolerance);
            {
              // A third level: forced, with an attribute mask of 0 and the XY tolerance taken from
              // the grid of the point's extent. Its close must bring back the inner reference's
              // value, not the outer one's.
              ToleranceScope fromGrid(static_cast<IGeometry5*>(&loose), true, 0, false);
              expect(GetGlobals()->xyTolerance == grid);
            }
            expect(GetGlobals()->xyTolerance == innerSR->xyTolerance);
          }
          expect(isOuter());
        }
        // After the outermost close the record must be as it was before the round, with flag and
        // mask clear and the three values NaN.
        ThreadGlobals* g = GetGlobals();
        expect(!g->xyToleranceSet && std::isnan(g->xyTolerance) && g->attributeToleranceMask == 0 &&
               std::isnan(g->zTolerance) && std::isnan(g->mTolerance));
      }
      innerSR->Release();
      outerSR->Release();
      // Comes after the last scope has closed and the last check has read the record, because both
      // work on it.
      DeleteGlobals();
    });
  }
  // The threads write into the vector above, so they must have ended before it is read.
  for (auto& th : threads) th.join();
  for (int t = 0; t < c_threads; ++t) EXPECT_EQ(failures[static_cast<size_t>(t)], 0) << "thread " << t;
}

// A missing reference counts as equal to anything, and the common reference is then the one that
// exists. Two different references are unequal until the fake is told otherwise.
TEST(SpatialReferenceEquality, MissingReferencesAndCommonReference) {
  SR a, b;
  Point pa(0, 0, a.get()), pb(0, 0, b.get()), none(0, 0, nullptr);
  ISpatialReference* common = nullptr;
  EXPECT_TRUE(g_SpatialReferencesAreEqual(static_cast<IGeometry5*>(&none), static_cast<IGeometry5*>(&none), &common,
                                          false, false));
  EXPECT_EQ(common, nullptr);
  EXPECT_TRUE(g_SpatialReferencesAreEqual(static_cast<IGeometry5*>(&none), static_cast<IGeometry5*>(&pa), &common,
                                          false, false));
  EXPECT_EQ(common, a.get());
  // The common reference is handed out with a reference of its own, which the caller must release.
  common->Release();
  EXPECT_FALSE(g_SpatialReferencesAreEqual(static_cast<IGeometry5*>(&pa), static_cast<IGeometry5*>(&pb), &common,
                                           false, false));
  // The variable still held the pointer released above, so this shows that the function writes
  // null when the references differ.
  EXPECT_EQ(common, nullptr);
  // Makes the first fake call itself equal to the second. The common reference is then the first
  // geometry's.
  a->equalTo = b.get();
  EXPECT_TRUE(g_SpatialReferencesAreEqual(static_cast<IGeometry5*>(&pa), static_cast<IGeometry5*>(&pb), &common,
                                          false, false));
  EXPECT_EQ(common, a.get());
  common->Release();
}

}  // namespace

// The pair form with the common reference already found: the tolerance in force wins, then the
// reference's, then the default grid of both extents together; each is given back.
TEST(ToleranceScope, PairWithCommonReferenceTakesInForceThenReferenceThenGrid) {
  Point near(1, 1, nullptr), far(std::ldexp(1.0, 40), 1, nullptr);
  IGeometry* a = static_cast<IGeometry5*>(&near);
  IGeometry* b = static_cast<IGeometry5*>(&far);
  const double grid = DefaultGridTolerance(WKSEnvelope{1, 1, std::ldexp(1.0, 40), 1});
  SR withTolerance, without, inForce;
  withTolerance->xyTolerance = 0.25;
  // NaN marks a reference without an XY tolerance, which sends the scope on to the grid.
  without->xyTolerance = NAN;
  inForce->xyTolerance = 0.125;
  struct Case {
    const char* name;
    ISpatialReference* outer;  // a scope around the pair's, or null
    ISpatialReference* common;
    double expected;
  } cases[] = {
      {"the reference's", nullptr, withTolerance.get(), 0.25},
      {"no tolerance in the reference: the grid", nullptr, without.get(), grid},
      {"no reference: the grid", nullptr, nullptr, grid},
      {"in force", inForce.get(), withTolerance.get(), 0.125},
      {"in force, no reference", inForce.get(), nullptr, 0.125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The optional opens the outer scope only for the cases that have one, and keeps it open
      // until the pair's scope has closed.
      std::optional<ToleranceScope> outer;
      if (c.outer) outer.emplace(c.outer, false, 0);
      {
        ToleranceScope pair(c.common, a, b);
        EXPECT_TRUE(G()->xyToleranceSet);
        EXPECT_EQ(G()->xyTolerance, c.expected);
      }
      // Once the pair's scope has closed, a tolerance is in force only if the outer scope put one
      // there.
      EXPECT_EQ(G()->xyToleranceSet, c.outer != nullptr);
      if (c.outer) {
        EXPECT_EQ(G()->xyTolerance, 0.125);
      }
    }
    EXPECT_FALSE(G()->xyToleranceSet);
  }
}
