// Points the registry at a private temporary file for the duration of a test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "vexa/platform/windows.h"

class PrivateRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vexa-reg-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder_ = dir;
    path_ = folder_ + "/sub/registry";  // the folder of the file is created on first write
    const char* old = getenv("VEXA_REGISTRY");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("VEXA_REGISTRY", path_.c_str(), 1);
    VxRegistryReload();
  }
  void TearDown() override {
    if (hadOld_) setenv("VEXA_REGISTRY", old_.c_str(), 1);
    else unsetenv("VEXA_REGISTRY");
    VxRegistryReload();
    std::string cmd = "rm -rf '" + folder_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }

  std::string folder_, path_;

 private:
  std::string old_;
  bool hadOld_ = false;
};
