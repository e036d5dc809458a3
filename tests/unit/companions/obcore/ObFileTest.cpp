#include "obcore/obfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

struct TempFolder {
  TempFolder() {
    char pattern[] = "/tmp/vexa-obfile-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::wstring Wide(const std::string& name = "") const {
    fs::path p = name.empty() ? fs::path(path) : fs::path(path) / name;
    return p.wstring();
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(fs::path(path) / name, std::ios::binary) << bytes;
  }
  std::string path;
};

// Restores an environment variable on the way out.
struct EnvScope {
  explicit EnvScope(const char* name) : name(name) {
    if (const char* v = std::getenv(name)) saved = v, had = true;
  }
  ~EnvScope() {
    if (had) setenv(name, saved.c_str(), 1);
    else unsetenv(name);
  }
  const char* name;
  std::string saved;
  bool had = false;
};

TEST(FileSystemPath, AppendsWithOneSeparatorAndFindsTheLastComponentsExtension) {
  struct Case {
    const wchar_t* start;
    const wchar_t* name;
    const wchar_t* joined;
    const wchar_t* extension;
  } cases[] = {
      {L"", L"a.gtf", L"a.gtf", L".gtf"},
      {L"/x", L"b.GTF", L"/x/b.GTF", L".GTF"},
      {L"/x/", L"c", L"/x/c", L""},
      {L"/x.d", L"e", L"/x.d/e", L""},  // a dot in a folder is no extension of the file
      {L"/x", L"/f.tar.gz", L"/x/f.tar.gz", L".gz"},
  };
  for (const Case& c : cases) {
    FileSystemPath path{std::wstring(c.start)};
    path.AppendFile(c.name);
    EXPECT_EQ(path.Text(), c.joined);
    EXPECT_EQ(path.GetExtension(), c.extension) << c.joined;
  }
}

TEST(DirectoryCursor, ListsOneFolderLevelAndNothingForAMissingFolder) {
  TempFolder folder;
  folder.Write("a.gtf", "1");
  folder.Write("B.GTF", "2");
  fs::create_directory(fs::path(folder.path) / "sub");
  folder.Write("sub/inner.gtf", "3");

  std::set<std::wstring> names;
  int dots = 0;
  DirectoryCursor cursor{FileSystemPath(folder.Wide())};
  while (cursor.Next()) {
    if (cursor.IsDots()) {
      ++dots;
      continue;
    }
    names.insert(cursor.GetName());
    EXPECT_EQ(cursor.GetPathName().Text(), folder.Wide(fs::path(cursor.GetName()).string()));
  }
  cursor.Close();
  EXPECT_FALSE(cursor.Next());
  EXPECT_EQ(dots, 2);
  EXPECT_EQ(names, (std::set<std::wstring>{L"a.gtf", L"B.GTF", L"sub"}));

  DirectoryCursor missing{FileSystemPath(folder.Wide("nowhere"))};
  EXPECT_FALSE(missing.Next());
  DirectoryCursor empty{FileSystemPath()};
  EXPECT_FALSE(empty.Next());
}

TEST(ObUserConfigFolder, PrefersAnAbsoluteXdgConfigHomeThenHome) {
  EnvScope xdg("XDG_CONFIG_HOME"), home("HOME");
  setenv("XDG_CONFIG_HOME", "/cfg/here", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(ObUserConfigFolder(), L"/cfg/here");
  setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // ignored, as relative values are
  EXPECT_EQ(ObUserConfigFolder(), L"/home/someone/.config");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(ObUserConfigFolder(), L"/home/someone/.config");
  unsetenv("HOME");
  EXPECT_EQ(ObUserConfigFolder(), L"");
}

TEST(ObReadWholeFile, ReadsRegularFilesUpToTheCapAndRefusesEverythingElse) {
  TempFolder folder;
  folder.Write("small", std::string("ab\0c", 4));
  folder.Write("large", std::string(100, 'x'));
  fs::create_directory(fs::path(folder.path) / "dir");
  ASSERT_EQ(mkfifo((folder.path + "/fifo").c_str(), 0600), 0);

  std::vector<char> bytes;
  ASSERT_EQ(ObReadWholeFile(folder.Wide("small"), 4, bytes), S_OK);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("ab\0c", 4));

  struct Case {
    std::wstring path;
    size_t cap;
    HRESULT expected;
  } cases[] = {
      {folder.Wide("large"), 99, HRESULT_FROM_WIN32(223L)},
      {folder.Wide("missing"), 1000, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {folder.Wide("dir"), 1000, E_INVALIDARG},
      {folder.Wide("fifo"), 1000, E_INVALIDARG},  // refused without blocking on the open
      {folder.Wide("small") + std::wstring(1, L'\0') + L"x", 1000, E_INVALIDARG},
      {L"", 1000, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    std::vector<char> kept{'k'};
    EXPECT_EQ(ObReadWholeFile(c.path, c.cap, kept), c.expected);
    EXPECT_EQ(kept, std::vector<char>{'k'});  // unchanged on failure
  }
  std::vector<char> exact;
  EXPECT_EQ(ObReadWholeFile(folder.Wide("large"), 100, exact), S_OK);
  EXPECT_EQ(exact.size(), 100u);
}

TEST(ObWriteWholeFile, ReplacesTheFileWholeAndLeavesNoTemporary) {
  TempFolder folder;
  const std::wstring target = folder.Wide("out.prj");
  ASSERT_EQ(ObWriteWholeFile(target, "first text", 10), S_OK);
  chmod((folder.path + "/out.prj").c_str(), 0640);
  ASSERT_EQ(ObWriteWholeFile(target, "2nd", 3), S_OK);
  std::vector<char> bytes;
  ASSERT_EQ(ObReadWholeFile(target, 1024, bytes), S_OK);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "2nd");
  struct stat info {};
  stat((folder.path + "/out.prj").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);  // a replaced file keeps its permissions
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()), 1);

  EXPECT_EQ(ObWriteWholeFile(folder.Wide("no/such/x"), "x", 1), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(ObWriteWholeFile(target + std::wstring(1, L'\0') + L"x", "x", 1), E_INVALIDARG);
}

TEST(ObCreateStreamOnBytes, StreamsACopyOfTheBytes) {
  std::vector<char> bytes{'a', 'b', 'c'};
  IStream* stream = nullptr;
  ASSERT_EQ(ObCreateStreamOnBytes(bytes, &stream), S_OK);
  bytes[0] = 'z';
  char read[4] = {};
  ULONG got = 0;
  ASSERT_EQ(stream->Read(read, 4, &got), S_OK);
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(std::string(read, got), "abc");
  stream->Release();
  EXPECT_EQ(ObCreateStreamOnBytes(bytes, nullptr), E_POINTER);
}

}  // namespace
