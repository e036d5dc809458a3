/*
 * Checks the life of the per-thread settings record: GetGlobals creates it with defaults on first
 * use, PeekGlobals looks without creating, and DeleteGlobals or a thread detach frees it. Most
 * tests work in a short-lived thread, so that no record left on the main thread can affect them.
 * The detach tests register DllMain for the module first and unregister it once their threads have
 * been joined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "module/InProcServer.h"
#include "framework/ClassFactory.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/Point.h"

using KOVA::DeleteGlobals;
using KOVA::GetGlobals;
using KOVA::NumericConstants;
using KOVA::PeekGlobals;
using KOVA::SingletonClassFactory;
using KOVA::ThreadGlobals;
using KOVA::vxLockCount;

namespace {

void ExpectDefaults(const ThreadGlobals& g) {
  EXPECT_FALSE(g.shuttingDown);
  // An unset tolerance is NaN, which needs isnan because an equality check would always fail.
  EXPECT_TRUE(std::isnan(g.xyTolerance));
  EXPECT_FALSE(g.xyToleranceSet);
  EXPECT_EQ(g.attributeToleranceMask, 0u);
  EXPECT_EQ(g.zTolerance, 0);
  // Pi / 18 radians is 10 degrees.
  EXPECT_EQ(g.angularAutoDensifyTolerance, NumericConstants::Pi / 18);
  EXPECT_EQ(g.noDiceLimit, 20000);
  EXPECT_TRUE(g.dicingEnabled);
  EXPECT_TRUE(g.diceWithTrapezoids);
  EXPECT_FALSE(g.expandSubPixelParts);
  EXPECT_EQ(g.pre81Compatibility, VARIANT_TRUE);
  EXPECT_EQ(g.useAlternativeTopoOps, VARIANT_TRUE);
  EXPECT_TRUE(std::isnan(g.projectionLongitudeShift));
  EXPECT_EQ(g.segmentEdgeHeap, nullptr);
  EXPECT_EQ(g.graphArena, nullptr);
  EXPECT_EQ(g.topologyEngineContext, nullptr);
  EXPECT_EQ(g.spatialReferenceFactory, nullptr);
}

}  // namespace

TEST(ThreadGlobals, NewRecordHasTheDefaults) {
  std::thread([] {
    ThreadGlobals* g = GetGlobals();
    ASSERT_NE(g, nullptr);
    // A second call on the same thread must return the same record, not build another.
    EXPECT_EQ(GetGlobals(), g);
    ExpectDefaults(*g);
    DeleteGlobals();
  }).join();
}

TEST(ThreadGlobals, RecordsArePerThread) {
  GetGlobals()->noDiceLimit = 5;
  std::thread([] {
    EXPECT_EQ(GetGlobals()->noDiceLimit, 20000);
    DeleteGlobals();
  }).join();
  // The other thread has created and deleted its own record by now, and neither step may touch
  // this one.
  EXPECT_EQ(GetGlobals()->noDiceLimit, 5);
  DeleteGlobals();
}

TEST(ThreadGlobals, DeleteThenGetStartsAgainFromTheDefaults) {
  std::thread([] {
    DeleteGlobals();  // never had one: nothing happens
    EXPECT_EQ(PeekGlobals(), nullptr);
    ThreadGlobals* g = GetGlobals();
    // Three fields are moved off their defaults, so a record that was reused rather than rebuilt
    // would fail the check below.
    g->xyTolerance = 0.5;
    g->xyToleranceSet = true;
    g->dicingEnabled = false;
    DeleteGlobals();
    EXPECT_EQ(PeekGlobals(), nullptr);
    ExpectDefaults(*GetGlobals());
    DeleteGlobals();
  }).join();
}

TEST(ThreadGlobals, ThreadDetachFreesTheRecord) {
  // The library's entry receives thread detach from the platform; leak checking verifies
  // that the records of these threads are freed.
  HMODULE self = VxModuleFromAddress(reinterpret_cast<const void*>(&GetGlobals));
  // From here on a thread that ends reaches DllMain with a thread detach. The threads below rely
  // on this, as they never call DeleteGlobals.
  VxRegisterDllMain(self, &DllMain);
  for (int i = 0; i < 4; ++i)
    std::thread([] {
      ThreadGlobals* g = GetGlobals();
      g->noDiceLimit = 1;
    }).join();
  VxUnregisterDllMain(self);
}

TEST(ThreadGlobals, RecordsDoNotKeepTheLibraryLoaded) {
  // The count is compared with its earlier value rather than with 0, since other objects in the
  // program may hold locks.
  LONG before = vxLockCount();
  std::thread([] {
    GetGlobals();
    GetScratchPoint(0);
    DeleteGlobals();
  }).join();
  GetGlobals();
  // Read while this thread's record still exists, so a live record must not add to the count any
  // more than a deleted one.
  EXPECT_EQ(vxLockCount(), before);
  DeleteGlobals();
}

TEST(ThreadGlobals, ThreadDetachDropsTheThreadsSingletons) {
  HMODULE self = VxModuleFromAddress(reinterpret_cast<const void*>(&GetGlobals));
  VxRegisterDllMain(self, &DllMain);
  auto* factory = new SingletonClassFactory<KOVA::Point>();
  for (int i = 0; i < 3; ++i)
    std::thread([&] {
      IPoint* point = nullptr;
      ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPoint, reinterpret_cast<void**>(&point)), S_OK);
      // Gives up only the caller's reference. The count of 0 after the loop shows that the factory
      // keeps no instance for a thread that has ended.
      point->Release();
    }).join();
  VxUnregisterDllMain(self);
  EXPECT_EQ(factory->InstanceCount(), 0);
  // Drops the test's own reference, after the last use of the factory.
  factory->Release();
}
