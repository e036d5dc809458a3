/*
 * Tests the registry emulation against a private file: key and value semantics, the text format,
 * refusal of damaged files, sharing between threads and processes, and the depth limit. Calls go
 * through the Win32 registry functions, which work on a cached copy of the file. VxRegistryReload
 * drops that copy, so tests use it to prove that data reached the disk or to make a replaced file
 * take effect. Names match without regard to case but keep their first spelling. Batches hold the
 * file lock across several writes and must be closed by VxRegistryEndBatch.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "registry_fixture.h"

namespace {

class Registry : public PrivateRegistry {
 protected:
  static LONG SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  // Collects names by index until the end is reported, so the order of enumeration can be compared
  // as well. Any other error also ends the loop, since it could otherwise repeat for ever.
  static std::vector<std::wstring> SubKeys(HKEY key) {
    std::vector<std::wstring> names;
    for (DWORD i = 0;; ++i) {
      wchar_t name[256];
      // Set on each pass because the call uses it both ways: it takes the capacity in and gives
      // the name's length back.
      DWORD length = 256;
      LONG rc = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      EXPECT_EQ(rc, ERROR_SUCCESS);
      if (rc != ERROR_SUCCESS) break;
      names.emplace_back(name, length);
    }
    return names;
  }
};

TEST_F(Registry, CreateOpenEnumDeleteSemantics) {
  DWORD disposition = 0;
  HKEY a = Create(HKEY_CURRENT_USER, L"Software\\Vexa\\Beta", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(a);
  // Differs only in case, so it must find the key made above instead of creating a second one.
  a = Create(HKEY_CURRENT_USER, L"SOFTWARE\\vexa\\beta", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(a);
  HKEY vexa;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"software\\VEXA", &vexa), ERROR_SUCCESS);
  RegCloseKey(Create(vexa, L"alpha"));
  RegCloseKey(Create(vexa, L"Gamma"));
  // Case-insensitive name order, names spelled as first created.
  EXPECT_EQ(SubKeys(vexa), (std::vector<std::wstring>{L"alpha", L"Beta", L"Gamma"}));

  HKEY missing = nullptr;
  EXPECT_EQ(Open(vexa, L"Delta", &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);
  HKEY same;
  // A null path opens the key itself under a new handle, and that handle needs its own close.
  ASSERT_EQ(Open(vexa, nullptr, &same), ERROR_SUCCESS);
  EXPECT_NE(same, vexa);
  RegCloseKey(same);

  // RegDeleteKeyW removes only keys without subkeys. RegDeleteTreeW below takes the whole branch.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Vexa"), ERROR_ACCESS_DENIED);  // has subkeys
  EXPECT_EQ(RegDeleteKeyW(vexa, L"Delta"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(vexa, L"BETA"), ERROR_SUCCESS);
  EXPECT_EQ(SubKeys(vexa), (std::vector<std::wstring>{L"alpha", L"Gamma"}));

  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Vexa"), ERROR_SUCCESS);
  wchar_t name[8];
  DWORD length = 8;
  // The handle outlives its key: calls through it report the deletion and do not recreate
  // anything, yet it still has to be closed once. The second close finds no such handle.
  EXPECT_EQ(RegEnumKeyExW(vexa, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(SetString(vexa, L"v", L"x"), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(vexa), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(vexa), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, ValuesQuerySizesAndEnumeration) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, L"Software\\Values");
  ASSERT_EQ(SetString(key, nullptr, L"default"), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, L"Name", L"first"), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, L"NAME", L"second"), ERROR_SUCCESS);  // same value, other case
  DWORD number = 7;
  ASSERT_EQ(RegSetValueExW(key, L"count", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4), ERROR_SUCCESS);

  DWORD type = 0, size = 0;
  // A null data pointer asks for type and size only. "second" has 6 characters, so with the
  // terminator the size is 7 * 4 = 28 bytes.
  ASSERT_EQ(RegQueryValueExW(key, L"name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, 7 * sizeof(wchar_t));
  wchar_t small[3];
  size = sizeof small;
  // The 12-byte buffer is too small, and the size is still updated to 28 so that a caller can
  // allocate and try again.
  EXPECT_EQ(RegQueryValueExW(key, L"name", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 7 * sizeof(wchar_t));
  wchar_t text[16];
  size = sizeof text;
  // An empty name and a null name mean the same value, the default one.
  ASSERT_EQ(RegQueryValueExW(key, L"", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_STREQ(text, L"default");
  EXPECT_EQ(RegQueryValueExW(key, L"absent", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

  // Enumeration: default value first, then by case-insensitive name; original spelling kept.
  std::vector<std::wstring> names;
  for (DWORD i = 0;; ++i) {
    wchar_t name[32];
    DWORD length = 32;
    if (RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  // The later write as "NAME" changed the data but not the spelling, and no second entry appeared.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"", L"count", L"Name"}));
  wchar_t tiny[5];
  DWORD length = 5;  // "Name" and its terminator
  EXPECT_EQ(RegEnumValueW(key, 2, tiny, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(length, 4u);
  length = 5;
  // "count" has five characters and needs a sixth slot for the terminator, so a capacity of 5 is
  // not enough.
  EXPECT_EQ(RegEnumValueW(key, 1, tiny, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  length = 2;
  HKEY parent;
  ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, L"Software", &parent), ERROR_SUCCESS);
  // The key name "Values" needs seven slots and only two are offered, so key enumeration reports
  // the shortage in the same way.
  EXPECT_EQ(RegEnumKeyExW(parent, 0, tiny, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  RegCloseKey(parent);

  EXPECT_EQ(RegDeleteValueW(key, L"COUNT"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(key, L"count"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(Registry, ArbitraryNamesAndBytesSurviveTheFile) {
  // Contains characters that the file format itself uses, such as quotes, brackets and the percent
  // sign, together with non-ASCII text. There is no backslash because that separates keys in a
  // path.
  std::wstring oddKey = L"k\"[]%=\x00E9\x4E2D\x1F600";
  std::wstring oddName = L"v\n\t\"\\%\x0001\xD800 end";  // even an unpaired surrogate
  std::vector<BYTE> bytes(256);
  // One of each byte value, so no byte can be lost or altered in the file without being noticed.
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<BYTE>(i);
  HKEY key = Create(HKEY_USERS, (L"Root\\" + oddKey).c_str());
  ASSERT_EQ(RegSetValueExW(key, oddName.c_str(), 0, REG_BINARY, bytes.data(), 256), ERROR_SUCCESS);
  // A value without data must come back as present with size 0, not as missing.
  ASSERT_EQ(RegSetValueExW(key, L"empty", 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
  RegCloseKey(key);
  // Keys without any values must be written to the file too, or this branch would vanish on
  // reload.
  RegCloseKey(Create(HKEY_USERS, L"Root\\Empty\\Leaf"));

  VxRegistryReload();  // read everything back from the file
  ASSERT_EQ(Open(HKEY_USERS, (L"root\\" + oddKey).c_str(), &key), ERROR_SUCCESS);
  // Larger than the stored 256 bytes, so that the returned size, not the buffer, decides what is
  // compared.
  std::vector<BYTE> back(300);
  DWORD type = 0, size = 300;
  ASSERT_EQ(RegQueryValueExW(key, oddName.c_str(), nullptr, &type, back.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  back.resize(size);
  EXPECT_EQ(back, bytes);
  size = 5;
  ASSERT_EQ(RegQueryValueExW(key, L"EMPTY", nullptr, &type, back.data(), &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 0u);
  RegCloseKey(key);
  ASSERT_EQ(Open(HKEY_USERS, L"Root\\Empty\\Leaf", &key), ERROR_SUCCESS);
  RegCloseKey(key);
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // file begins with the header.
  EXPECT_EQ(FileText().rfind("VEXA-REGISTRY 1\n", 0), 0u);
}

TEST_F(Registry, MalformedFilesAreRefusedAndKept) {
  // Each file, the place the debug message must name.
  struct Case {
    std::string text;
    const char* where;
  } files[] = {
      {"", "empty (zero bytes"},                                 // never an empty registry
      {"VEXA-REGIS", "line 1 "},                                 // truncated in the header
      {"VEXA-REGISTRY 1\n[HKCU\\Software\\Ve", "line 2 "},      // truncated mid-key
      {"VEXA-REGISTRY 1\n[HKCU\\a]\n\"Na", "line 3 "},           // truncated mid-value
      {"VEXA-REGISTRY 1\n[HKCU\\a]\n\"v\"=1:4", "line 3 "},     // truncated mid-bytes
      {"garbage\n", "line 1 "},
      {std::string(4, '\0'), "line 1 "},
      {"VEXA-REGISTRY 2\n", "line 1 "},
      {"VEXA-REGISTRY 1\n\"v\"=1:00\n", "line 2 "},                  // value before any key
      {"VEXA-REGISTRY 1\n[HKXX\\a]\n", "line 2 "},                    // unknown root
      {"VEXA-REGISTRY 1\n[HKCU\\a\\\\b]\n", "line 2 "},               // empty key name
      {"VEXA-REGISTRY 1\n[HKCU\\a]\n\"v\"=1:0\n", "line 3 "},         // odd hex
      {"VEXA-REGISTRY 1\n[HKCU\\a]\n\"v\"=1:zz\n", "line 3 "},        // not hex
      {"VEXA-REGISTRY 1\n[HKCU\\a]\n\"v\"=99999999999:\n", "line 3 "},  // type beyond 32 bits
      {"VEXA-REGISTRY 1\n[HKCU\\a]\n\"v\"=:00\n", "line 3 "},
      {"VEXA-REGISTRY 1\n[HKCU\\a]\n\"v\"=1:00\n\"V\"=1:00\n", "line 4 "},  // the same value twice
      {"VEXA-REGISTRY 1\n[HKCU\\%0000005C]\n", "line 2 "},            // a backslash inside a key name
      {"VEXA-REGISTRY 1\n[HKCU\\%00000]\n", "line 2 "},               // short escape
      {"VEXA-REGISTRY 1\n[HKCU\\a\"b]\n", "line 2 "},                 // a character that must be escaped
      {"VEXA-REGISTRY 1\n[HKCU\\\xC3\x28]\n", "line 2 "},             // invalid UTF-8
      {"VEXA-REGISTRY 1\n[HKCU\\a\n", "line 2 "},
  };
  const char* debug = getenv("VEXA_DEBUG");
  std::string oldDebug = debug ? debug : "";
  // The message naming the damaged place is checked below, so debug output is switched on for the
  // loop and restored after it.
  setenv("VEXA_DEBUG", "1", 1);
  for (const Case& c : files) {
    const std::string& text = c.text;
    SCOPED_TRACE(text);
    WriteFile(text);
    VxRegistryReload();
    HKEY key;
    // Capturing starts just before the open because that call is the one that reads the damaged
    // file and reports it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Open(HKEY_CURRENT_USER, L"a", &key), ERROR_REGISTRY_CORRUPT);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(path_ + ": "), std::string::npos) << message;
    EXPECT_NE(message.find(c.where), std::string::npos) << message;
    EXPECT_NE(message.find("damaged"), std::string::npos) << message;
    // Writes of every kind, batches too, refuse it rather than start from an empty registry.
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"b", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegSetValueExW(HKEY_CURRENT_USER, L"v", 0, REG_NONE, nullptr, 0), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, nullptr), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(VxRegistryBeginBatch(), ERROR_REGISTRY_CORRUPT);
    // The failed begin left no batch open, so ending one is an error too.
    EXPECT_EQ(VxRegistryEndBatch(TRUE), ERROR_INVALID_FUNCTION);  // no batch was opened
    // The file must still hold exactly the bytes written above, so that its content can be
    // recovered by hand.
    EXPECT_EQ(FileText(), text);
  }
  if (debug) setenv("VEXA_DEBUG", oldDebug.c_str(), 1);
  else unsetenv("VEXA_DEBUG");
  // Once the file is repaired it is read again without a reload.
  WriteFile("VEXA-REGISTRY 1\n# note\n\n[HKCU\\a]\r\n\"\"=1:4100000000000000\n");
  HKEY key;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"A", &key), ERROR_SUCCESS);
  wchar_t text[4];
  DWORD size = sizeof text;
  // The stored type 1 has eight data bytes, which make two 4-byte characters: 0x41 in
  // little-endian order, then the terminator. The text also shows that comments, blank lines and a
  // carriage return are accepted.
  ASSERT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_STREQ(text, L"A");
  RegCloseKey(key);
}

TEST_F(Registry, ConcurrentWritersKeepEveryKey) {
  constexpr int kPerWriter = 40;
  // A batched writer groups its keys by `batch`, holding the file lock across each group.
  auto writer = [this](const wchar_t* prefix, int batch = 0) {
    for (int i = 0; i < kPerWriter; ++i) {
      // With groups of 7 and 40 keys, batches begin at 0, 7 and so on up to 35. The last one holds
      // only keys 35 to 39, so the second half of the closing condition below is needed to end it.
      if (batch && i % batch == 0) {
        EXPECT_EQ(VxRegistryBeginBatch(), ERROR_SUCCESS);
      }
      HKEY key = nullptr;
      std::wstring path = L"Software\\Shared\\" + std::wstring(prefix) + std::to_wstring(i);
      // A failed create is not reported here. It shows as a missing key in the final count, which
      // also covers the child process, whose own test failures the parent never sees.
      if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
          ERROR_SUCCESS)
        RegCloseKey(key);
      if (batch && (i % batch == batch - 1 || i == kPerWriter - 1)) {
        EXPECT_EQ(VxRegistryEndBatch(TRUE), ERROR_SUCCESS);
      }
    }
  };
  // Another process writes through its own cache; the file lock and re-read keep both sides' keys.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    writer(L"p");
    writer(L"q", 7);
    // Leaves without running exit handlers or flushing buffers inherited from the parent, which
    // would otherwise act twice.
    _exit(0);
  }
  // The threads start after the fork because a child gets only the calling thread, and a lock held
  // by another one at that moment would stay locked in it.
  std::thread t1(writer, L"a", 0), t2(writer, L"b", 0), t3(writer, L"c", 6);
  t1.join();
  t2.join();
  t3.join();
  int status = 0;
  // The child must have finished before the keys are counted.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  HKEY shared;
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"Software\\Shared", &shared), ERROR_SUCCESS);
  // Five prefixes with 40 keys each make 200. A smaller number means that one writer overwrote
  // another's keys.
  EXPECT_EQ(SubKeys(shared).size(), 5u * kPerWriter);
  RegCloseKey(shared);
}

TEST_F(Registry, KeysAreNoDeeperThanTheFileReadsBack) {
  constexpr size_t kDeepest = 512;  // what the file reader takes
  // Builds names by level, so chain(3) is k0\k1\k2. A shorter chain is therefore the beginning of
  // a longer one, which lets a handle cover the first levels.
  auto chain = [](size_t levels) {
    std::wstring path;
    for (size_t i = 0; i < levels; ++i) path += (i ? L"\\k" : L"k") + std::to_wstring(i);
    return path;
  };
  // How deep the key is as a whole, and how many of its levels the handle holds already.
  struct Case {
    // `levels` is the total depth and `viaHandle` the part already opened. The limit concerns the
    // total: with 512 levels in the handle, even one more is refused although the relative path is
    // a single name.
    size_t levels, viaHandle;
    bool taken;
  } cases[] = {
      {kDeepest, 0, true},      {kDeepest + 1, 0, false},       {kDeepest, kDeepest - 1, true},
      {kDeepest + 1, kDeepest, false}, {kDeepest + 1, 1, false}, {kDeepest + 1, kDeepest - 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.levels << " levels, " << c.viaHandle << " through the handle");
    // A null path empties the root itself, so that no row finds keys left by the one before.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, nullptr), ERROR_SUCCESS);
    std::wstring full = chain(c.levels);
    HKEY base = HKEY_CURRENT_USER, key = nullptr;
    size_t split = 0;
    if (c.viaHandle) {
      std::wstring head = chain(c.viaHandle);
      // Skips the head and the backslash after it. For two levels the head k0\k1 has 5 characters,
      // so the rest begins at 6.
      split = head.size() + 1;
      base = Create(HKEY_CURRENT_USER, head.c_str());
      ASSERT_NE(base, nullptr);
    }
    LONG rc = RegCreateKeyExW(base, full.c_str() + split, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    EXPECT_EQ(rc, c.taken ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER);
    if (key) RegCloseKey(key);
    if (base != HKEY_CURRENT_USER) RegCloseKey(base);
    // Whatever the calls left in the file reads back, and the deepest key is there when it was taken.
    VxRegistryReload();
    key = nullptr;
    // A path that is too deep is refused as an invalid parameter here too, not reported as
    // missing.
    EXPECT_EQ(Open(HKEY_CURRENT_USER, full.c_str(), &key), c.taken ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER);
    if (key) RegCloseKey(key);
    // A refused create must not leave its upper levels behind. k0 exists only if the create was
    // taken or the handle's own levels were made first.
    ASSERT_EQ(Open(HKEY_CURRENT_USER, L"k0", &key), c.viaHandle || c.taken ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    if (key) RegCloseKey(key);
  }
}

// A FIFO in the file's place is no registry file: reads answer ERROR_CANTREAD at once instead of
// waiting for a writer at its other end.
TEST_F(Registry, AFifoInTheFilesPlaceIsRefusedWithoutWaiting) {
  RegCloseKey(Create(HKEY_CURRENT_USER, L"Before"));  // makes the folder
  ASSERT_EQ(unlink(path_.c_str()), 0);
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  VxRegistryReload();
  HKEY key = nullptr;
  // Runs on another thread so that a blocking open can be noticed after five seconds instead of
  // hanging the whole test run.
  auto call = std::async(std::launch::async, [&] { return Open(HKEY_CURRENT_USER, L"Before", &key); });
  bool waited = call.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
  if (waited) {
    // Opening a FIFO for both reading and writing does not block on Linux and supplies the missing
    // writer. Without it the wait below would never end.
    int other = open(path_.c_str(), O_RDWR | O_NONBLOCK);  // releases the blocked open
    call.wait();
    if (other >= 0) close(other);
  }
  EXPECT_FALSE(waited) << "the registry waited for the FIFO's other end";
  EXPECT_EQ(call.get(), ERROR_CANTREAD);
  EXPECT_EQ(key, nullptr);
}

TEST_F(Registry, FollowsTheFileNamedByTheEnvironment) {
  RegCloseKey(Create(HKEY_CURRENT_USER, L"OnlyInFirst"));
  std::string second = folder_ + "/second";
  setenv("VEXA_REGISTRY", second.c_str(), 1);
  HKEY key;
  // No reload was asked for, so the change of path must be noticed by the call itself. The second
  // file does not exist, and that reads as a registry without keys, unlike an existing file of
  // zero bytes, which is refused as damaged.
  EXPECT_EQ(Open(HKEY_CURRENT_USER, L"OnlyInFirst", &key), ERROR_FILE_NOT_FOUND);
  setenv("VEXA_REGISTRY", path_.c_str(), 1);
  // Switching back finds the key again, so the first file was not changed while the other path was
  // in use.
  ASSERT_EQ(Open(HKEY_CURRENT_USER, L"OnlyInFirst", &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

}  // namespace
