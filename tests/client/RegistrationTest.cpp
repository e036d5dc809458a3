// Registration as a client sees it in the registry.
#include <pthread.h>
#include <sys/inotify.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "ClientFixture.h"

namespace {

// Every key below root as "path" -> {value name -> text}, names compared as stored.
using Dump = std::map<std::wstring, std::map<std::wstring, std::wstring>>;

// The entry for the path is made before any value is read, so a key without values still appears
// in the dump. A key's default value has the empty name.
void DumpKey(HKEY key, const std::wstring& path, Dump& out) {
  auto& values = out[path];
  for (DWORD i = 0;; ++i) {
    wchar_t name[512];
    // The lengths are set anew on each pass because the call replaces them with the sizes it
    // found.
    DWORD nameLength = 512;
    BYTE data[8192];
    DWORD size = sizeof data;
    DWORD type = 0;
    if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
    values[name] = type == REG_SZ ? std::wstring(reinterpret_cast<wchar_t*>(data)) : L"<binary>";
  }
  for (DWORD i = 0;; ++i) {
    wchar_t name[512];
    DWORD nameLength = 512;
    if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY sub = nullptr;
    ASSERT_EQ(RegOpenKeyExW(key, name, 0, KEY_READ, &sub), ERROR_SUCCESS);
    // Keys directly below the root get no leading backslash, so paths look like "CLSID\\{...}".
    DumpKey(sub, path.empty() ? name : path + L"\\" + name, out);
    RegCloseKey(sub);
  }
}

Dump DumpClassesRoot() {
  Dump out;
  DumpKey(HKEY_CLASSES_ROOT, L"", out);
  return out;
}

// Gives different marks for a missing key and a missing value, so a failed comparison tells which
// one it was.
std::wstring Value(const Dump& dump, const std::wstring& key, const std::wstring& name = L"") {
  auto k = dump.find(key);
  if (k == dump.end()) return L"<no key>";
  auto v = k->second.find(name);
  return v == k->second.end() ? L"<no value>" : v->second;
}

// How many times the registry file in `dir` is replaced (renamed into place) while `run`
// runs, as the kernel reports it; -1 when the count is lost.
template <class F>
int Replacements(const std::filesystem::path& dir, F&& run) {
  // The descriptor does not block, so reading stops once the queue is empty. The watch is set
  // before the work starts, and the work has finished before the first read.
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // Moves out of the temporary names are watched too: the kernel merges an event into an
  // identical one still unread, so renames in a row would otherwise count as one.
  if (fd < 0 || inotify_add_watch(fd, dir.c_str(), IN_MOVED_FROM | IN_MOVED_TO) < 0) return -1;
  run();
  int count = 0;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // An overflow means events were dropped. The count then stays at -1, since the next line
      // adds only to counts that are not negative.
      if (event->mask & IN_Q_OVERFLOW) count = -1;
      if (count >= 0 && (event->mask & IN_MOVED_TO) && event->len && std::string(event->name) == "registry") ++count;
      // Records vary in length: a name of event->len bytes, padding included, follows each fixed
      // header.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  close(fd);
  return count;
}

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

using Registration = VexaClient;

// Each call covers every class yet must put the file in place just once. The second registration
// shows that this also holds when there is nothing new to write. An ASSERT that fails inside the
// lambda leaves only the lambda.
TEST_F(Registration, RegisterAndUnregisterEachReplaceTheFileOnce) {
  EXPECT_EQ(Replacements(m_dir, [&] { ASSERT_EQ(registerServer(), S_OK); }), 1);
  EXPECT_EQ(Replacements(m_dir, [&] { ASSERT_EQ(registerServer(), S_OK); }), 1);
  EXPECT_EQ(Replacements(m_dir, [&] { ASSERT_EQ(unregisterServer(), S_OK); }), 1);
  std::set<std::string> files;  // no temporary file is left behind
  for (const auto& entry : std::filesystem::directory_iterator(m_dir)) files.insert(entry.path().filename());
  EXPECT_EQ(files, (std::set<std::string>{"registry", "registry.lock"}));
}

TEST_F(Registration, ADamagedRegistryFailsBothWaysAndIsKept) {
  for (const std::string& text : {std::string(), std::string("VEXA-REGISTRY 1\n[HKCR\\CLSID\\{6A3")}) {
    SCOPED_TRACE(text);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the server reads the file. The two texts are an empty file and one cut off in the middle of
    // a key.
    std::ofstream(m_dir / "registry", std::ios::binary | std::ios::trunc) << text;
    EXPECT_EQ(registerServer(), HRESULT_FROM_WIN32(ERROR_REGISTRY_CORRUPT));
    EXPECT_EQ(unregisterServer(), HRESULT_FROM_WIN32(ERROR_REGISTRY_CORRUPT));
    EXPECT_EQ(FileText(m_dir / "registry"), text);
  }
}

TEST_F(Registration, WritesTheKeysOfEveryClass) {
  ASSERT_EQ(registerServer(), S_OK);
  Dump dump = DumpClassesRoot();
  std::wstring libid = GuidText(LIBID_kovaGeometry);
  std::wstring module(VEXA_LIBRARY_PATH, VEXA_LIBRARY_PATH + strlen(VEXA_LIBRARY_PATH));
  // The empty path is the root itself, which the dump records like any other key.
  std::set<std::wstring> expected = {L"", L"CLSID", L"Component Categories"};
  for (const ClientClass& c : c_clientClasses) {
    SCOPED_TRACE(c.name);
    std::wstring p = std::wstring(L"kovaGeometry.") + c.name;
    std::wstring v = p + L".1";
    std::wstring cls = L"CLSID\\" + GuidText(*c.clsid);
    EXPECT_EQ(Value(dump, p), p);
    EXPECT_EQ(Value(dump, p + L"\\CLSID"), GuidText(*c.clsid));
    EXPECT_EQ(Value(dump, p + L"\\CurVer"), v);
    EXPECT_EQ(Value(dump, v), p);
    EXPECT_EQ(Value(dump, v + L"\\CLSID"), GuidText(*c.clsid));
    EXPECT_EQ(Value(dump, cls), p);
    // Compared as canonical paths, so a link or a relative part in either spelling makes no
    // difference.
    EXPECT_EQ(std::filesystem::canonical(Value(dump, cls + L"\\InprocServer32")),
              std::filesystem::canonical(module));
    EXPECT_EQ(Value(dump, cls + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_EQ(Value(dump, cls + L"\\VersionIndependentProgID"), p);
    EXPECT_EQ(Value(dump, cls + L"\\ProgID"), v);
    EXPECT_EQ(Value(dump, cls + L"\\TypeLib"), libid);
    // Both categories, through the platform's category manager.
    EXPECT_NE(dump.count(cls + L"\\Implemented Categories\\" + GuidText(CATID_Tarvessa)), 0u);
    EXPECT_NE(dump.count(cls + L"\\Implemented Categories\\" + GuidText(CATID_Programmable)), 0u);
    // Parent keys are listed as well, because the comparison below covers all keys and fails on an
    // extra one just as on a missing one.
    for (const auto& key : {p, p + L"\\CLSID", p + L"\\CurVer", v, v + L"\\CLSID", cls, cls + L"\\InprocServer32",
                            cls + L"\\VersionIndependentProgID", cls + L"\\ProgID", cls + L"\\TypeLib",
                            cls + L"\\Implemented Categories",
                            cls + L"\\Implemented Categories\\" + GuidText(CATID_Tarvessa),
                            cls + L"\\Implemented Categories\\" + GuidText(CATID_Programmable)})
      expected.insert(key);
  }
  std::wstring category = L"Component Categories\\" + GuidText(CATID_Tarvessa);
  EXPECT_EQ(Value(dump, category, L"409"), L"Tarvessa Objects");
  expected.insert(category);
  // Nothing else is written.
  std::set<std::wstring> actual;
  for (const auto& [key, values] : dump) actual.insert(key);
  EXPECT_EQ(actual, expected);

  // The registered name resolves back to the class.
  CLSID found{};
  EXPECT_EQ(CLSIDFromProgID(L"kovaGeometry.CircularArc", &found), S_OK);
  EXPECT_TRUE(IsEqualGUID(found, CLSID_CircularArc));
  LPOLESTR progID = nullptr;
  // The name without a version leads to the class, but the class leads back to the versioned name,
  // hence the ".1". The caller frees the returned string.
  ASSERT_EQ(ProgIDFromCLSID(CLSID_GeometryServerImpl, &progID), S_OK);
  EXPECT_STREQ(progID, L"kovaGeometry.GeometryServerImpl.1");
  CoTaskMemFree(progID);
}

TEST_F(Registration, RegisteringTwiceLeavesTheSameContent) {
  ASSERT_EQ(registerServer(), S_OK);
  Dump once = DumpClassesRoot();
  ASSERT_EQ(registerServer(), S_OK);
  EXPECT_EQ(DumpClassesRoot(), once);
}

TEST_F(Registration, UnregisterRemovesEveryClassAndIsRepeatable) {
  ASSERT_EQ(registerServer(), S_OK);
  ASSERT_EQ(unregisterServer(), S_OK);
  Dump dump = DumpClassesRoot();
  for (const auto& [key, values] : dump) {
    EXPECT_EQ(key.find(L"kovaGeometry."), std::wstring::npos) << std::string(key.begin(), key.end());
    // Looks for the prefix with its backslash, so the CLSID key itself may stay while nothing may
    // remain below it.
    EXPECT_NE(key.rfind(L"CLSID\\", 0), 0u) << std::string(key.begin(), key.end());
  }
  // The category itself stays registered.
  EXPECT_EQ(Value(dump, L"Component Categories\\" + GuidText(CATID_Tarvessa), L"409"), L"Tarvessa Objects");
  // A class that is wholly absent is not an error. The next test shows that one found only in part
  // is.
  EXPECT_EQ(unregisterServer(), S_OK);
}

TEST_F(Registration, MissingKeyFailsButTheOtherClassesAreStillRemoved) {
  ASSERT_EQ(registerServer(), S_OK);
  // Damage one class: its version-independent key goes, its class key stays.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"kovaGeometry.Polyline", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // RegDeleteKeyW refuses a key that still has subkeys, so the children go first.
  ASSERT_EQ(RegDeleteKeyW(key, L"CLSID"), ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(key, L"CurVer"), ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L"kovaGeometry.Polyline"), ERROR_SUCCESS);

  // The failure is reported only after all classes have been handled: the damaged class also loses
  // its class key and its ".1" key.
  EXPECT_EQ(unregisterServer(), SELFREG_E_CLASS);
  Dump dump = DumpClassesRoot();
  for (const ClientClass& c : c_clientClasses) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dump.count(L"CLSID\\" + GuidText(*c.clsid)), 0u);
    EXPECT_EQ(dump.count(std::wstring(L"kovaGeometry.") + c.name + L".1"), 0u);
  }
}

TEST_F(Registration, AClassKeyNestedDeepIsRemovedWithinASmallStack) {
  ASSERT_EQ(registerServer(), S_OK);
  // 500 levels below the class key: within what a registry file may hold.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, (L"CLSID\\" + GuidText(CLSID_Point)).c_str(), 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  // Steps down one level at a time, closing the parent once its child is open, so only one handle
  // is held at any depth.
  for (int i = 0; i < 500; ++i) {
    HKEY sub = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key, L"a", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
    key = sub;
  }
  RegCloseKey(key);

  // Unregistered on a thread of 1 MB of stack, so that a page of stack per level cannot pass.
  struct Call {
    VxDllUnregisterServerProc unregister;
    HRESULT hr = E_FAIL;
  } call{unregisterServer};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // 500 levels at a 4096-byte page each need about 2 MB, twice this stack.
  pthread_attr_setstacksize(&attributes, 1 << 20);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* p) -> void* {
                  auto* c = static_cast<Call*>(p);
                  c->hr = c->unregister();
                  return nullptr;
                },
                &call),
            0);
  // The thread uses a structure on this function's stack, so it must end before the function does.
  // Joining also makes its result readable without a lock.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(call.hr, S_OK);
  EXPECT_EQ(DumpClassesRoot().count(L"CLSID\\" + GuidText(CLSID_Point)), 0u);
}
