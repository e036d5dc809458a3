/*
 * Calls the library's DllMain directly, as a loader would, and checks which data folder the attach
 * chooses: the text stored in the registry, or a folder beside the module when there is no usable
 * text. The fixture points the registry at a temporary file, a helper stores the value, and Attach
 * runs one attach and detach around reading the result. The remaining tests check that process
 * detach frees the calling thread's record, and that class lookup works only between static
 * initialisation and teardown.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "module/ClassTable.h"
#include "module/InProcServer.h"
#include "framework/ThreadGlobals.h"
#include "qv/qv.h"
#include "xml/GeometryXmlTypes.h"
#include "vexa/clsid.h"

using KOVA::DeleteGlobals;
using KOVA::GetGlobals;
using KOVA::ObGetClassObject;
using KOVA::PeekGlobals;
using KOVA::c_classCount;
using KOVA::g_components;
using KOVA::vxStaticDestroy;
using KOVA::vxStaticInitialize;

namespace {

// Runs process attach for this test program as the library's module, with a registry file
// of the test's own.
class LibraryEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs in parallel from sharing a file. A leftover of
    // the same name is removed, so each test starts without the key.
    m_registry = std::filesystem::temp_directory_path() /
                 ("vexa-entry-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove(m_registry);
    setenv("VEXA_REGISTRY", m_registry.c_str(), 1);
    // DllMain is linked into this program, so the module found from its address is the test
    // executable, and the fallback folder lies beside that.
    m_module = VxModuleFromAddress(reinterpret_cast<const void*>(&DllMain));
  }
  void TearDown() override {
    std::filesystem::remove(m_registry);
    unsetenv("VEXA_REGISTRY");
  }

  // The size is in bytes and is passed on unchanged, which lets a test store text without its
  // terminator. The return type is void because the ASSERT macros return from the function without
  // a value.
  void SetDataValue(DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SoftWare\\KOVA\\CoreRuntime", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, L"qvdata", 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  std::string Attach() {
    EXPECT_TRUE(DllMain(m_module, DLL_PROCESS_ATTACH, nullptr));
    const char* home = qv_datahome_get();
    // The path is copied before the detach, so the result does not depend on the library's pointer
    // outliving it.
    std::string result = home ? home : "<none>";
    EXPECT_TRUE(DllMain(m_module, DLL_PROCESS_DETACH, nullptr));
    return result;
  }

  std::string BesideModule() {
    // One element more than the size passed below, and zeroed, so the text is always terminated.
    // The narrowing further down converts character by character, which suits ASCII paths.
    wchar_t path[4097] = {};
    GetModuleFileNameW(m_module, path, 4096);
    std::wstring w(path);
    std::string narrow(w.begin(), w.end());
    return std::filesystem::path(narrow).parent_path().string() + "/qvdatahome";
  }

  std::filesystem::path m_registry;
  HMODULE m_module = nullptr;
};

}  // namespace

TEST_F(LibraryEntry, DataFolderBesideTheLibraryWithoutRegistryKey) { EXPECT_EQ(Attach(), BesideModule()); }

TEST_F(LibraryEntry, DataFolderFromTheRegistryValue) {
  const wchar_t value[] = L"/opt/vexa/qvdata";
  SetDataValue(REG_SZ, value, sizeof value);
  EXPECT_EQ(Attach(), "/opt/vexa/qvdata");
}

TEST_F(LibraryEntry, UnterminatedRegistryTextIsCutAtItsSize) {
  const wchar_t value[] = {L'/', L'q', L'v', L'X', L'X'};
  // Only the first three characters are stored and no terminator. An X in the result would mean
  // that reading ran past the stored size.
  SetDataValue(REG_SZ, value, 3 * sizeof(wchar_t));
  EXPECT_EQ(Attach(), "/qv");
}

TEST_F(LibraryEntry, RegistryValueOfAnotherTypeOrTooLongIsNotUsed) {
  DWORD number = 42;
  SetDataValue(REG_DWORD, &number, sizeof number);
  EXPECT_EQ(Attach(), BesideModule());
  std::wstring longText(1100, L'a');  // 4404 bytes with the terminator
  SetDataValue(REG_SZ, longText.c_str(), static_cast<DWORD>((longText.size() + 1) * sizeof(wchar_t)));
  EXPECT_EQ(Attach(), BesideModule());
}

TEST_F(LibraryEntry, ProcessDetachFreesTheCallingThreadsRecord) {
  ASSERT_TRUE(DllMain(m_module, DLL_PROCESS_ATTACH, nullptr));
  // A value other than the default tells a record that survived the detach from a new one.
  GetGlobals()->noDiceLimit = 3;
  ASSERT_TRUE(DllMain(m_module, DLL_PROCESS_DETACH, nullptr));
  EXPECT_EQ(PeekGlobals(), nullptr);
  // GetGlobals makes a fresh record here, after the detach that would have freed it, so the test
  // deletes it itself.
  EXPECT_EQ(GetGlobals()->noDiceLimit, 20000);
  DeleteGlobals();
}

TEST(ClassTable, LookupAndTeardown) {
  vxStaticInitialize();
  IClassFactory* factory = nullptr;
  EXPECT_EQ(ObGetClassObject(CLSID_Point, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  ASSERT_NE(factory, nullptr);
  factory->Release();
  EXPECT_EQ(g_components[c_classCount].clsid, nullptr);  // the closing entry
  EXPECT_TRUE(g_components[24].isSingleton && g_components[50].isSingleton && g_components[61].isSingleton);
  vxStaticDestroy();
  // A marker that is compared but never dereferenced: a failed lookup must leave the caller's
  // pointer untouched.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(ObGetClassObject(CLSID_Point, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(out, reinterpret_cast<void*>(1));
}
