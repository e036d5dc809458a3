// The environment's kept transformation sets inside the library: made once per environment,
// released by Cleanup and made afresh after it.
#include <gtest/gtest.h>

#include "framework/ThreadGlobals.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "vexa/iids.h"
#include "unit/spatialref/OwnEnvironment.h"

namespace {

// An environment of the test's own, installed as the thread's.
class SrTransformations : public OwnEnvironmentTest {};

TEST_F(SrTransformations, CleanupReleasesBothSetsAndTheNextRequestsMakeNewOnes) {
  IGeoTransformationOperationSet* defaults = nullptr;
  IGeoTransformationOperationSet* same = nullptr;
  ASSERT_EQ(m_env->get_GeoTransformationDefaults(&defaults), S_OK);
  ASSERT_EQ(m_env->get_GeoTransformationDefaults(&same), S_OK);
  EXPECT_EQ(defaults, same);
  same->Release();
  ITransformation* made = nullptr;
  ASSERT_EQ(m_env->CreateGeoTransformation(1170, &made), S_OK);
  IGeoTransformation* transformation = nullptr;
  ASSERT_EQ(made->QueryInterface(IID_IGeoTransformation, reinterpret_cast<void**>(&transformation)), S_OK);
  made->Release();
  ASSERT_EQ(defaults->Set(kovaTransformForward, transformation), S_OK);
  transformation->Release();

  LONG entered = 0;
  ASSERT_EQ(defaults->get_Count(&entered), S_OK);
  ASSERT_GT(entered, 0);
  ISet* predefined = nullptr;
  ASSERT_EQ(m_env->GetPredefinedGeographicTransformations(&predefined), S_OK);

  // The test still holds the old sets, so new ones cannot take their addresses.
  m_env->Cleanup();
  IGeoTransformationOperationSet* fresh = nullptr;
  ASSERT_EQ(m_env->get_GeoTransformationDefaults(&fresh), S_OK);
  EXPECT_NE(fresh, defaults);
  LONG count = -1;
  ASSERT_EQ(fresh->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  ISet* freshPredefined = nullptr;
  ASSERT_EQ(m_env->GetPredefinedGeographicTransformations(&freshPredefined), S_OK);
  EXPECT_NE(freshPredefined, predefined);

  // Cleanup left the old sets to their last holder: they still work.
  LONG oldCount = 0;
  ASSERT_EQ(defaults->get_Count(&oldCount), S_OK);
  EXPECT_EQ(oldCount, entered);
  m_env->Cleanup();
  m_env->Cleanup();  // nothing left to release
  for (IUnknown* p : {static_cast<IUnknown*>(defaults), static_cast<IUnknown*>(fresh),
                      static_cast<IUnknown*>(predefined), static_cast<IUnknown*>(freshPredefined)})
    p->Release();
}

TEST_F(SrTransformations, CustomFileReaderRefusesWhatItCannotRead) {
  IGeoTransformation* result = reinterpret_cast<IGeoTransformation*>(this);
  EXPECT_FALSE(m_env->GetCustomGT(L"/nonexistent/a.gtf", &result));
  EXPECT_EQ(result, nullptr);
  EXPECT_FALSE(m_env->GetCustomGT(nullptr, &result));
  EXPECT_FALSE(m_env->GetCustomGT(L"/tmp", &result));  // a folder
  EXPECT_FALSE(m_env->GetCustomGT(L"/tmp", nullptr));
  m_env->AddCustomGTs(nullptr);
}

}  // namespace
