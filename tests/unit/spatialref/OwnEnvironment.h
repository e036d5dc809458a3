// A spatial-reference environment of the test's own, installed as the thread's for the test
// and taken out again after it, so that the coordinate systems a test makes give their cache
// entries back to it and nothing outlives the test.
#pragma once

#include <gtest/gtest.h>

#include "framework/ThreadGlobals.h"
#include "spatialref/SpatialReferenceEnvironment.h"

class OwnEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    m_savedFactory = g->spatialReferenceFactory;
    m_savedManager = g->spatialReferenceSingletonManager;
    m_env = new KOVA::SpatialReferenceEnvironment(nullptr);
    m_env->QueryInterface(IID_ISpatialReferenceFactory2, reinterpret_cast<void**>(&g->spatialReferenceFactory));
    m_env->QueryInterface(IID_ISpatialReferenceSingletonManager,
                          reinterpret_cast<void**>(&g->spatialReferenceSingletonManager));
  }
  void TearDown() override {
    KOVA::ThreadGlobals* g = KOVA::GetGlobals();
    g->spatialReferenceFactory->Release();
    g->spatialReferenceSingletonManager->Release();
    g->spatialReferenceFactory = m_savedFactory;
    g->spatialReferenceSingletonManager = m_savedManager;
    m_env->Release();
  }

  KOVA::SpatialReferenceEnvironment* m_env = nullptr;

 private:
  ISpatialReferenceFactory2* m_savedFactory = nullptr;
  ISpatialReferenceSingletonManager* m_savedManager = nullptr;
};
