// Points the registry at a private temporary file for the duration of a test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "vexa/platform/windows.h"

class PrivateRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/vexa-reg-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder_ = dir;
    path_ = folder_ + "/sub/registry";  // the folder of the file is created on first write
    const char* old = getenv("VEXA_REGISTRY");
    // Tells a variable that was unset from one set to an empty text, so TearDown can restore
    // either.
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("VEXA_REGISTRY", path_.c_str(), 1);
    VxRegistryReload();
  }
  void TearDown() override {
    if (hadOld_) setenv("VEXA_REGISTRY", old_.c_str(), 1);
    else unsetenv("VEXA_REGISTRY");
    // Runs after the variable is restored, so that nothing read from the private file remains
    // cached for later tests.
    VxRegistryReload();
    std::string cmd = "rm -rf '" + folder_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }

  // Returns an open key that the caller must close, or null after recording a failure. Missing
  // parents are created as well.
  HKEY Create(HKEY base, const wchar_t* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(base, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition), ERROR_SUCCESS);
    return key;
  }
  LONG Open(HKEY base, const wchar_t* path, HKEY* key) { return RegOpenKeyExW(base, path, 0, KEY_READ, key); }
  // Returns the raw bytes, or an empty string when the file cannot be opened.
  std::string FileText() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  void WriteFile(const std::string& text) {
    std::string dir = path_.substr(0, path_.rfind('/'));
    ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
  }

  std::string folder_, path_;

 private:
  std::string old_;
  bool hadOld_ = false;
};
