// How the registry replaces its file: durably, once per batch, and never half-way.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "registry_fixture.h"

// The test program's fsync and rename stand in front of the C library's for the platform
// library, so a test sees which files are synced and renamed, in what order, and can make
// one step fail.
namespace {

// None matches no recorded call, because both hooks below pass one of the other three; watching
// with None therefore records everything and fails nothing.
enum class Step { None, SyncFile, Rename, SyncFolder };

// Shared by the hooks and the fixture. The registry may call the hooks from any thread, so the
// other fields are touched only with the mutex held.
struct FileOps {
  std::mutex mutex;
  bool watching = false;
  std::vector<std::string> calls;
  Step failing = Step::None;
};

// Built on first use, so a hook that runs during static initialisation still finds a constructed
// mutex and list.
FileOps& Ops() {
  static FileOps ops;
  return ops;
}

// fsync is handed only a descriptor, so the path comes from its /proc link. readlink adds no
// terminator, hence the explicit length; a failed lookup gives "?".
std::string FdPath(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string("?");
}

// Records a call while a test watches; true when the test wants this step to fail.
bool Record(Step step, const std::string& call) {
  FileOps& ops = Ops();
  std::lock_guard<std::mutex> lock(ops.mutex);
  if (!ops.watching) return false;
  // Stored before the verdict, so a step made to fail still shows up in the list.
  ops.calls.push_back(call);
  return ops.failing == step;
}

}  // namespace

// Being defined in the program, this is found before the C library's fsync. RTLD_NEXT looks past
// it to the real one; calling fsync by name here would recurse.
extern "C" __attribute__((visibility("default"))) int fsync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  struct stat st;
  // Files and folders are synced through the same call, so the descriptor's type decides which
  // step this is.
  bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  if (Record(folder ? Step::SyncFolder : Step::SyncFile, "fsync " + FdPath(fd))) {
    // Fails as the real call would, with errno set and -1 returned, and without reaching the real
    // function.
    errno = EIO;
    return -1;
  }
  return real(fd);
}

// An injected failure returns before the real rename, so the temporary file and the target both
// keep their names.
extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) __THROW {
  static auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  if (Record(Step::Rename, std::string("rename ") + from + " " + to)) {
    errno = EIO;
    return -1;
  }
  return real(from, to);
}

namespace {

class RegistryWrite : public PrivateRegistry {
 protected:
  void TearDown() override {
    // A fatal assertion leaves a test before its own Watch(false), so the hooks are switched off
    // here, before the base class cleans up.
    Watch(false);
    PrivateRegistry::TearDown();
  }
  void Watch(bool on, Step failing = Step::None) {
    FileOps& ops = Ops();
    std::lock_guard<std::mutex> lock(ops.mutex);
    ops.watching = on;
    ops.failing = failing;
    // Cleared only when watching starts, so Calls() and Renames() still work after Watch(false).
    if (on) ops.calls.clear();
  }
  std::vector<std::string> Calls() {
    FileOps& ops = Ops();
    std::lock_guard<std::mutex> lock(ops.mutex);
    return ops.calls;
  }
  size_t Renames() {
    size_t n = 0;
    // rfind with position 0 matches only at the start of the string, and the resulting bool adds 0
    // or 1. Renames made to fail count too.
    for (const std::string& call : Calls()) n += call.rfind("rename ", 0) == 0;
    return n;
  }
  // Sorted because readdir promises no order. A folder that can't be opened gives an empty list,
  // which fails the comparisons in the tests.
  std::vector<std::string> FolderEntries() {
    std::vector<std::string> names;
    DIR* dir = opendir(path_.substr(0, path_.rfind('/')).c_str());
    if (!dir) return names;
    while (dirent* e = readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
  }
  static LONG SetBytes(HKEY key, const wchar_t* name, size_t size) {
    std::vector<BYTE> bytes(size, 0x5A);
    return RegSetValueExW(key, name, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(size));
  }
  static bool HasValue(HKEY key, const wchar_t* name) {
    return RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  }
  static bool HasKey(const wchar_t* path) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
};

TEST_F(RegistryWrite, SyncsTheTemporaryFileRenamesItThenSyncsTheFolder) {
  Watch(true);
  HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Durable");
  ASSERT_EQ(SetBytes(key, L"v", 3000), ERROR_SUCCESS);
  RegCloseKey(key);
  Watch(false);
  std::vector<std::string> calls = Calls();
  ASSERT_EQ(calls.size(), 6u);  // two writes, three steps each
  std::string folder = path_.substr(0, path_.rfind('/'));
  // The create and the value write each take one group: i is 0, then 3.
  for (size_t i = 0; i < calls.size(); i += 3) {
    // Drops the six characters of "fsync ", leaving the temporary file's full path. Its suffix
    // isn't known in advance, so the rename is checked against the very file that was synced.
    std::string synced = calls[i].substr(6);
    EXPECT_EQ(calls[i].rfind("fsync " + path_ + ".tmp.", 0), 0u) << calls[i];
    EXPECT_EQ(calls[i + 1], "rename " + synced + " " + path_);
    EXPECT_EQ(calls[i + 2], "fsync " + folder);
  }
  // The file renamed in is complete: a fresh read finds every byte.
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"registry", "registry.lock"}));
  VxRegistryReload();
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"Software\\Durable", &key), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, L"v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 3000u);
  RegCloseKey(key);
}

TEST_F(RegistryWrite, AFailedStepReportsTheErrorAndLeavesTheOldFile) {
  struct Case {
    const char* name;
    Step failing;         // injected; Step::None: the temporary write itself fails (file size limit)
    bool batched;         // the change is the end of a batch
    // True only for the folder sync, which comes after the rename: the caller gets an error
    // although the new content is already visible.
    bool replaced;        // the new file is in place even so
  } cases[] = {
      {"temporary write", Step::None, false, false},  {"temporary file sync", Step::SyncFile, false, false},
      {"rename", Step::Rename, false, false},          {"folder sync", Step::SyncFolder, false, true},
      {"batch: temporary write", Step::None, true, false}, {"batch: rename", Step::Rename, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the tree so that "new" or "after" from an earlier case can't satisfy this one's
    // checks.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, nullptr), ERROR_SUCCESS);
    HKEY key = Create(HKEY_CURRENT_USER, L"Software\\Kept");
    ASSERT_EQ(SetBytes(key, L"old", 100), ERROR_SUCCESS);
    const std::string before = FileText();

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error instead.
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    if (c.failing == Step::None) {
      rlimit small = saved;
      // Only the soft limit is lowered; the hard limit stays, so the saved value can be put back
      // below.
      small.rlim_cur = before.size() + 64;  // the old file fits, the new one does not
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    Watch(true, c.failing);
    LONG rc;
    if (c.batched) {
      ASSERT_EQ(VxRegistryBeginBatch(), ERROR_SUCCESS);
      // Inside a batch the single changes succeed even though the file can't be written; the error
      // comes from ending the batch.
      EXPECT_EQ(SetBytes(key, L"new", 4000), ERROR_SUCCESS);
      EXPECT_EQ(SetBytes(key, L"more", 10), ERROR_SUCCESS);
      rc = VxRegistryEndBatch(TRUE);
    } else {
      rc = SetBytes(key, L"new", 4000);
    }
    // Injection and limit are lifted before the checks, because the "after" write must succeed.
    // The limit goes first and the signal handling second, so no write meets the small limit with
    // the default action back in force.
    Watch(false);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_EQ(rc, ERROR_CANTWRITE);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"registry", "registry.lock"}));  // no temporary left
    if (c.replaced) {
      EXPECT_NE(FileText(), before);
    } else {
      EXPECT_EQ(FileText(), before);
    }
    // What the calls read afterwards is what the file holds.
    EXPECT_TRUE(HasValue(key, L"old"));
    EXPECT_EQ(HasValue(key, L"new"), c.replaced);
    // The next write goes through.
    EXPECT_EQ(SetBytes(key, L"after", 8), ERROR_SUCCESS);
    EXPECT_NE(FileText().find("\"after\"="), std::string::npos);
    RegCloseKey(key);
  }
}

TEST_F(RegistryWrite, ABatchWritesTheFileOnceAtItsEnd) {
  RegCloseKey(Create(HKEY_CURRENT_USER, L"Software\\Before"));
  const std::string before = FileText();
  Watch(true);
  ASSERT_EQ(VxRegistryBeginBatch(), ERROR_SUCCESS);
  // Fifty creates and fifty value writes, then two deletions: 102 changes that must end in a
  // single rename.
  for (int i = 0; i < 50; ++i) {
    HKEY key = Create(HKEY_CURRENT_USER, (L"Software\\Batch\\K" + std::to_wstring(i)).c_str());
    EXPECT_EQ(SetBytes(key, L"v", 16), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Batch\\K7"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Before"), ERROR_SUCCESS);
  // The batch's own reads see its changes; the file does not have them yet.
  EXPECT_TRUE(HasKey(L"Software\\Batch\\K49"));
  EXPECT_FALSE(HasKey(L"Software\\Batch\\K7"));
  EXPECT_EQ(Renames(), 0u);
  EXPECT_EQ(FileText(), before);
  ASSERT_EQ(VxRegistryEndBatch(TRUE), ERROR_SUCCESS);
  Watch(false);
  EXPECT_EQ(Renames(), 1u);

  // Reloaded so that the checks cover what was committed, deletions included.
  VxRegistryReload();
  EXPECT_TRUE(HasKey(L"Software\\Batch\\K0"));
  EXPECT_TRUE(HasKey(L"Software\\Batch\\K49"));
  EXPECT_FALSE(HasKey(L"Software\\Batch\\K7"));
  EXPECT_FALSE(HasKey(L"Software\\Before"));
}

TEST_F(RegistryWrite, ABatchEndedWithoutCommitWritesNothing) {
  RegCloseKey(Create(HKEY_CURRENT_USER, L"Software\\Before"));
  const std::string before = FileText();
  EXPECT_EQ(VxRegistryEndBatch(TRUE), ERROR_INVALID_FUNCTION);  // none open
  Watch(true);
  // Plain: dropped.
  ASSERT_EQ(VxRegistryBeginBatch(), ERROR_SUCCESS);
  RegCloseKey(Create(HKEY_CURRENT_USER, L"Software\\Dropped"));
  EXPECT_EQ(VxRegistryEndBatch(FALSE), ERROR_SUCCESS);
  EXPECT_FALSE(HasKey(L"Software\\Dropped"));
  // Nested: the inner drop fails the outer commit.
  ASSERT_EQ(VxRegistryBeginBatch(), ERROR_SUCCESS);
  RegCloseKey(Create(HKEY_CURRENT_USER, L"Software\\Outer"));
  ASSERT_EQ(VxRegistryBeginBatch(), ERROR_SUCCESS);
  RegCloseKey(Create(HKEY_CURRENT_USER, L"Software\\Inner"));
  EXPECT_EQ(VxRegistryEndBatch(FALSE), ERROR_SUCCESS);
  // Dropping the inner batch doesn't undo the outer one's changes at once; they go when the
  // outermost end is reached.
  EXPECT_TRUE(HasKey(L"Software\\Outer"));  // still open
  EXPECT_EQ(VxRegistryEndBatch(TRUE), ERROR_CANTWRITE);
  // The failed commit closed the batch all the same, so there is nothing left to end.
  EXPECT_EQ(VxRegistryEndBatch(TRUE), ERROR_INVALID_FUNCTION);
  Watch(false);
  EXPECT_EQ(Renames(), 0u);
  EXPECT_EQ(FileText(), before);
  EXPECT_FALSE(HasKey(L"Software\\Outer"));
  EXPECT_FALSE(HasKey(L"Software\\Inner"));
  EXPECT_TRUE(HasKey(L"Software\\Before"));
}

TEST_F(RegistryWrite, OtherThreadsWaitForTheBatchAndKeepTheirChanges) {
  ASSERT_EQ(VxRegistryBeginBatch(), ERROR_SUCCESS);
  RegCloseKey(Create(HKEY_CURRENT_USER, L"Software\\FromBatch"));
  std::atomic<bool> done{false};
  std::thread other([&] {
    // A batch belongs to the thread that began it: this call is refused at once, while the create
    // below has to wait.
    EXPECT_EQ(VxRegistryEndBatch(TRUE), ERROR_INVALID_FUNCTION);  // not its batch
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\FromThread", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    done = true;
  });
  // Long enough for the other thread to finish its create if nothing held it back.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(done);  // waiting for the batch
  EXPECT_FALSE(HasKey(L"Software\\FromThread"));
  ASSERT_EQ(VxRegistryEndBatch(TRUE), ERROR_SUCCESS);
  other.join();
  // The thread's write came after the commit, so finding both keys shows that neither write
  // overwrote the other.
  VxRegistryReload();
  EXPECT_TRUE(HasKey(L"Software\\FromBatch"));
  EXPECT_TRUE(HasKey(L"Software\\FromThread"));
}

}  // namespace
