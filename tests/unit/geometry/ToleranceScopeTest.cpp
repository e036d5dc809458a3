// Tolerance scopes nest and give back what was in force, on each thread for itself.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "framework/ThreadGlobals.h"
#include "unit/geometry/FakeSpatialReference.h"
#include "geometry/core/Point.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/ToleranceScope.h"

using namespace KOVA;

namespace {

// Owns the single reference a new fake is born with and drops it at scope end. Scopes and points
// that use it must be declared later, so that they are destroyed first.
struct SR {
  FakeSpatialReference* sr = new FakeSpatialReference();
  ~SR() { sr->Release(); }
  ISpatialReference* get() { return static_cast<ISpatialReference2*>(sr); }
  FakeSpatialReference* operator->() { return sr; }
};

// Fetches the calling thread's globals anew each time, so every check sees the current values.
ThreadGlobals* G() { return GetGlobals(); }

TEST(ToleranceScope, NestedScopesKeepOrReplaceAndRestore) {
  SR outer, inner;
  outer->xyTolerance = 0.1;
  inner->xyTolerance = 0.5;
  {
    // Scope a puts 0.1 in force. The unforced b keeps it although its reference says 0.5, while
    // the forced c replaces it with 0.5 and gives 0.1 back when it ends.
    ToleranceScope a(outer.get(), false, 0);
    EXPECT_EQ(G()->xyTolerance, 0.1);
    {
      ToleranceScope b(inner.get(), false, 0);
      EXPECT_EQ(G()->xyTolerance, 0.1);
    }
    {
      ToleranceScope c(inner.get(), true, 0);
      EXPECT_EQ(G()->xyTolerance, 0.5);
      c.SetByEnvelope(*std::make_unique<WKSEnvelope>(WKSEnvelope{0, 0, 1, 1}));
      // Clearing the tolerance inside c must not damage what c restores: the next check finds 0.1
      // and the set flag again.
      EXPECT_FALSE(G()->xyToleranceSet);  // no default grid in this build
    }
    EXPECT_EQ(G()->xyTolerance, 0.1);
    EXPECT_TRUE(G()->xyToleranceSet);
  }
  EXPECT_FALSE(G()->xyToleranceSet);
  // With no scope open, the unset state is a cleared flag together with NaN.
  EXPECT_TRUE(std::isnan(G()->xyTolerance));
}

TEST(ToleranceScope, MagnitudeFallback) {
  SR none;
  // The reference is given no tolerance here, so the magnitude decides: 2147483645 yields 1.0.
  ToleranceScope s(none.get(), 2147483645.0, false, 0);
  EXPECT_EQ(G()->xyTolerance, 1.0);
}

TEST(ToleranceScope, ForcedInnerScopeGivesBackTheOuterZTolerance) {
  SR outer, inner;
  outer->zTolerance = 0.25;
  inner->zTolerance = 0.75;
  {
    // Bit 128 selects the z tolerance. While a scope holds it, the bit is set in the thread's mask
    // and zTolerance is valid.
    ToleranceScope a(outer.get(), false, 128);
    EXPECT_EQ(G()->attributeToleranceMask & 128u, 128u);
    EXPECT_EQ(G()->zTolerance, 0.25);
    {
      ToleranceScope unforced(inner.get(), false, 128);
      EXPECT_EQ(G()->zTolerance, 0.25);
    }
    EXPECT_EQ(G()->zTolerance, 0.25);
    {
      ToleranceScope forced(inner.get(), true, 128);
      EXPECT_EQ(G()->zTolerance, 0.75);
    }
    EXPECT_EQ(G()->attributeToleranceMask & 128u, 128u);
    EXPECT_EQ(G()->zTolerance, 0.25);
    EXPECT_EQ(PointAttributes::s_GetAttributeTolerance(128), 0.25);
  }
  // When the outermost scope ends the bit is cleared, and the lookup by attribute then answers
  // 0.0, not the last value.
  EXPECT_EQ(G()->attributeToleranceMask & 128u, 0u);
  EXPECT_EQ(PointAttributes::s_GetAttributeTolerance(128), 0.0);
}

TEST(ToleranceScope, AttributeScopeTakesOnlyWhatIsNotInForce) {
  SR z, both;
  z->zTolerance = 0.5;
  both->zTolerance = 9;
  both->mTolerance = 0.125;
  Point a(0, 0, z.get()), b(0, 0, both.get());
  ToleranceScope s(static_cast<IGeometry5*>(&a), false, 128, false);
  {
    // 192 is 128 + 64, z and m. Since z is already in force, the scope takes just 64: m becomes
    // 0.125, and z stays 0.5 although this point's reference says 9.
    AttributeToleranceScope m(192, static_cast<IGeometry5*>(&b), false);
    EXPECT_EQ(m.Mask(), 64);
    EXPECT_EQ(G()->zTolerance, 0.5);
    EXPECT_EQ(G()->mTolerance, 0.125);
  }
  EXPECT_EQ(G()->attributeToleranceMask, 128u);
}

TEST(ToleranceScope, GeometryWithoutReferenceUsesTheDefaultGrid) {
  SR grid;
  grid->xyTolerance = 0.002;
  // The lambda captures nothing, so it reaches the grid through a static variable.
  static ISpatialReference* s_grid;
  s_grid = grid.get();
  g_defaultGridSelector = [](WKSEnvelope&, ISpatialReference** out) {
    *out = s_grid;
    // The selector hands out a counted reference, which its caller releases.
    s_grid->AddRef();
    return S_OK;
  };
  Point p(1, 1, nullptr);
  {
    ToleranceScope s(static_cast<IGeometry5*>(&p), false, 0, false);
    EXPECT_EQ(G()->xyTolerance, 0.002);
  }
  // Removed before the grid goes out of scope. A selector left behind would hand out a dead
  // pointer and break tests that expect no default grid.
  g_defaultGridSelector = nullptr;
}

TEST(ToleranceScope, ScopesOnSeveralThreadsDoNotMeet) {
  std::vector<std::thread> threads;
  // One slot per thread, so the counters need no lock. They are read after the joins.
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &failures] {
      FakeSpatialReference* sr = new FakeSpatialReference();
      sr->xyTolerance = 0.001 * (t + 1);
      sr->zTolerance = 0.01 * (t + 1);
      for (int i = 0; i < 2000; ++i) {
        ToleranceScope outer(static_cast<ISpatialReference2*>(sr), false, 128);
        // No reference and not forced: the outer scope's values must stay, not the fallback from
        // magnitude 1.0. Exact comparison works because both sides compute the same expression,
        // 0.001 * 8 for t = 7, for example.
        ToleranceScope inner(static_cast<ISpatialReference*>(nullptr), 1.0, false, 128);
        if (GetGlobals()->xyTolerance != 0.001 * (t + 1) || GetGlobals()->zTolerance != 0.01 * (t + 1))
          ++failures[t];
      }
      if (GetGlobals()->xyToleranceSet || GetGlobals()->attributeToleranceMask) ++failures[t];
      sr->Release();
      // Frees this thread's globals, after the last check that reads them.
      DeleteGlobals();
    });
  }
  for (auto& th : threads) th.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

TEST(SpatialReferenceEquality, MissingReferencesAndCommonReference) {
  SR a, b;
  Point pa(0, 0, a.get()), pb(0, 0, b.get()), none(0, 0, nullptr);
  ISpatialReference* common = nullptr;
  // Two missing references count as equal with nothing in common. One missing reference matches
  // whatever the other has, and that one is handed back, counted.
  EXPECT_TRUE(g_SpatialReferencesAreEqual(static_cast<IGeometry5*>(&none), static_cast<IGeometry5*>(&none), &common,
                                          false, false));
  EXPECT_EQ(common, nullptr);
  EXPECT_TRUE(g_SpatialReferencesAreEqual(static_cast<IGeometry5*>(&none), static_cast<IGeometry5*>(&pa), &common,
                                          false, false));
  EXPECT_EQ(common, a.get());
  common->Release();
  EXPECT_FALSE(g_SpatialReferencesAreEqual(static_cast<IGeometry5*>(&pa), static_cast<IGeometry5*>(&pb), &common,
                                           false, false));
  // common still held the pointer from the call before, so null here shows that a mismatch clears
  // it.
  EXPECT_EQ(common, nullptr);
  // Makes a report itself equal to b. Of two equal but distinct references, the first geometry's
  // is returned.
  a->equalTo = b.get();
  EXPECT_TRUE(g_SpatialReferencesAreEqual(static_cast<IGeometry5*>(&pa), static_cast<IGeometry5*>(&pb), &common,
                                          false, false));
  EXPECT_EQ(common, a.get());
  common->Release();
}

}  // namespace
