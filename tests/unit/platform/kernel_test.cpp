/*
 * Checks the platform layer's versions of Win32 kernel calls: modules, string tables, language
 * ids, environment variables, paths, UTF-8 conversion and basic COM memory. Many checks concern
 * return values when a buffer is too small, where the functions differ: some cut the text and
 * report the buffer size, others return the size that is needed. Tests that change process-wide
 * state, such as environment variables or registered string tables, undo it before they end,
 * because later tests run in the same process.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "vexa/platform/windows.h"

namespace {

TEST(Modules, FileNameOfTheTestProgram) {
  char exe[PATH_MAX];
  // readlink writes no terminator, so the path is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  std::wstring expected(exe, exe + n);
  wchar_t buf[PATH_MAX];
  EXPECT_EQ(GetModuleFileNameW(nullptr, buf, PATH_MAX), expected.size());
  EXPECT_EQ(std::wstring(buf), expected);
  HMODULE self = VxModuleFromAddress(reinterpret_cast<const void*>(&GetModuleFileNameW));  // the platform library
  ASSERT_NE(self, nullptr);
  ASSERT_GT(GetModuleFileNameW(self, buf, PATH_MAX), 0u);
  EXPECT_NE(std::wstring(buf).find(L"libVexaPlatform.so"), std::wstring::npos);
  HMODULE program = VxModuleFromAddress(reinterpret_cast<const void*>(&expected));
  EXPECT_EQ(program, nullptr);  // a stack address is in no module
  // A static variable lies in the data of the executable itself, so its address must resolve to
  // the test program.
  static int inProgram;
  program = VxModuleFromAddress(&inProgram);
  ASSERT_NE(program, nullptr);
  GetModuleFileNameW(program, buf, PATH_MAX);
  EXPECT_EQ(std::wstring(buf), expected);
  EXPECT_EQ(program, VxModuleFromAddress(&inProgram));  // cached

  wchar_t small[5];
  // Four characters and a terminator fill the five slots. The return value equals the buffer size,
  // and the last error is what marks the result as cut.
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::wstring(small), expected.substr(0, 4));
  EXPECT_NE(GetProcAddress(self, "SysAllocString"), nullptr);
  EXPECT_EQ(GetProcAddress(self, "NoSuchSymbol"), nullptr);
}

TEST(Modules, LoadLibraryMapsNamesAndCounts) {
  // Clears the last error so that the code checked below can only come from this load.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(L"NoSuchVexaLibrary.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(LoadLibraryW(L"/nonexistent/Thing.dll"), nullptr);

  wchar_t path[PATH_MAX];
  HMODULE self = VxModuleFromAddress(reinterpret_cast<const void*>(&LoadLibraryW));
  ASSERT_GT(GetModuleFileNameW(self, path, PATH_MAX), 0u);
  std::wstring dir(path);
  // The + 1 keeps the slash, so a file name can be appended directly.
  dir = dir.substr(0, dir.rfind(L'/') + 1);
  // "VexaPlatform.DLL" in a folder is libVexaPlatform.so there.
  HMODULE a = LoadLibraryW((dir + L"VexaPlatform.DLL").c_str());
  ASSERT_NE(a, nullptr);
  // Loads the same file by its real path. The handle is equal but the load is counted again, so
  // two FreeLibrary calls succeed and the third fails.
  HMODULE b = LoadLibraryW(path);
  EXPECT_EQ(a, b);
  wchar_t name[PATH_MAX];
  ASSERT_GT(GetModuleFileNameW(a, name, PATH_MAX), 0u);
  EXPECT_EQ(std::wstring(name), std::wstring(path));
  EXPECT_EQ(GetProcAddress(a, "LoadLibraryW"), reinterpret_cast<FARPROC>(&LoadLibraryW));
  EXPECT_TRUE(FreeLibrary(a));
  EXPECT_TRUE(FreeLibrary(b));
  EXPECT_FALSE(FreeLibrary(a));  // the record is gone
}

// Knows only id 7 and returns null for other ids, which LoadStringW reports as length 0.
const wchar_t* Strings(UINT id) { return id == 7 ? L"seven characters" : nullptr; }

TEST(Modules, LoadStringFromRegisteredTable) {
  static int anchor;  // a handle of its own: tables other code registered stay untouched
  HMODULE module = reinterpret_cast<HMODULE>(&anchor);
  VxRegisterModuleStrings(module, Strings);
  wchar_t buf[6];
  // Six slots hold five characters and the terminator, so "seven characters" is cut to "seven" and
  // the return value leaves the terminator out.
  EXPECT_EQ(LoadStringW(module, 7, buf, 6), 5);
  EXPECT_STREQ(buf, L"seven");
  EXPECT_EQ(LoadStringW(module, 8, buf, 6), 0);
  VxUnregisterModuleStrings(module);
  EXPECT_EQ(LoadStringW(module, 7, buf, 6), 0);
}

// Saves and clears the variables that decide the language, so the machine's own settings cannot
// affect the results. They are put back after the test.
class Environment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"VEXA_LANGID", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* old = getenv(v);
      // The one-byte marker stands for a variable that was not set, which differs from one set to
      // an empty text. TearDown unsets such a variable again.
      saved_.emplace_back(v, old ? old : "\x01");
      unsetenv(v);
    }
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value == "\x01") unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
  }
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(Environment, LanguageIdFromSettings) {
  struct Case {
    const char* var;
    const char* value;
    LANGID expected;
  } cases[] = {
      {nullptr, nullptr, 0x0409},        {"LANG", "de_DE.UTF-8", 0x0407}, {"LANG", "fr", 0x040C},
      {"LANG", "C", 0x0409},             {"LANG", "POSIX", 0x0409},       {"LANG", "xx_YY", 0x0409},
      {"LANG", "nb_NO", 0x0414},         {"LC_ALL", "ja_JP", 0x0411},     {"LC_MESSAGES", "pt_BR", 0x0416},
      {"VEXA_LANGID", "0x0C0A", 0x0C0A}, {"VEXA_LANGID", "1031", 0x0407}, {"LANG", "ZH_cn", 0x0404},
  };
  // Each row sets a single variable and removes it afterwards, so no row sees another's setting.
  // Unset, neutral and unknown locales all give 0x0409. VEXA_LANGID may be hex or decimal: 1031 is
  // 0x0407.
  for (const auto& c : cases) {
    if (c.var) setenv(c.var, c.value, 1);
    EXPECT_EQ(GetUserDefaultLangID(), c.expected) << (c.value ? c.value : "unset");
    EXPECT_EQ(GetUserDefaultLCID(), c.expected);
    if (c.var) unsetenv(c.var);
  }
  setenv("LANG", "it_IT", 1);
  setenv("LC_ALL", "ru_RU", 1);  // LC_ALL wins
  EXPECT_EQ(GetUserDefaultLangID(), 0x0419);
  setenv("VEXA_LANGID", "junk", 1);  // ignored when not a number
  EXPECT_EQ(GetUserDefaultLangID(), 0x0419);
}

TEST(EnvironmentVariables, Win32ReturnSemantics) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"VEXA_TEST_VAR", L"value\x00E9"));
  wchar_t buf[16];
  // Lengths are in wide characters: the accented letter counts once although it takes two bytes in
  // UTF-8.
  EXPECT_EQ(GetEnvironmentVariableW(L"VEXA_TEST_VAR", buf, 16), 6u);
  EXPECT_STREQ(buf, L"value\x00E9");
  EXPECT_EQ(GetEnvironmentVariableW(L"VEXA_TEST_VAR", buf, 6), 7u);  // needs the terminator too
  // A null value deletes the variable instead of making it empty.
  ASSERT_TRUE(SetEnvironmentVariableW(L"VEXA_TEST_VAR", nullptr));
  EXPECT_EQ(GetEnvironmentVariableW(L"VEXA_TEST_VAR", buf, 16), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));

  const char* old = getenv("TMPDIR");
  std::string saved = old ? old : "";
  setenv("TMPDIR", "/var/tmpx", 1);
  // The nine characters of the folder gain a trailing slash, which gives 10. With too small a
  // buffer the result is the space needed, 10 + 1 = 11.
  EXPECT_EQ(GetTempPathW(16, buf), 10u);
  EXPECT_STREQ(buf, L"/var/tmpx/");
  EXPECT_EQ(GetTempPathW(5, buf), 11u);
  if (old) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
}

TEST(Paths, SplitAndMake) {
  struct Case {
    const wchar_t* path;
    const wchar_t* dir;
    const wchar_t* fname;
    const wchar_t* ext;
  } cases[] = {
      {L"/usr/lib/libVexa.so", L"/usr/lib/", L"libVexa", L".so"},
      {L"name.tar.gz", L"", L"name.tar", L".gz"},
      {L"/dir.d/plain", L"/dir.d/", L"plain", L""},
      {L"/trailing/", L"/trailing/", L"", L""},
      {L"", L"", L"", L""},
  };
  for (const auto& c : cases) {
    // The drive starts as "x", so finding it empty afterwards proves that the call wrote it.
    wchar_t drive[_MAX_DRIVE] = L"x", dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _wsplitpath(c.path, drive, dir, fname, ext);
    EXPECT_STREQ(drive, L"");
    EXPECT_STREQ(dir, c.dir);
    EXPECT_STREQ(fname, c.fname);
    EXPECT_STREQ(ext, c.ext);
    wchar_t joined[_MAX_PATH];
    _wmakepath(joined, nullptr, dir, fname, ext);
    // The folder keeps its trailing slash and the extension its dot, so joining the parts restores
    // the path exactly.
    EXPECT_STREQ(joined, c.path);
  }
  wchar_t fname[_MAX_FNAME];
  _wsplitpath(L"/a/b.c", nullptr, nullptr, fname, nullptr);  // null outputs are skipped
  EXPECT_STREQ(fname, L"b");
  wchar_t joined[_MAX_PATH];
  // Here the slash and the dot are missing from the parts, and _wmakepath adds them.
  _wmakepath(joined, nullptr, L"/a", L"b", L"txt");
  EXPECT_STREQ(joined, L"/a/b.txt");
  std::wstring longName(_MAX_FNAME + 100, L'n');
  _wsplitpath(longName.c_str(), nullptr, nullptr, fname, nullptr);
  // An overlong name is cut to leave room for the terminator instead of overrunning the buffer.
  EXPECT_EQ(std::wstring(fname).size(), static_cast<size_t>(_MAX_FNAME - 1));
}

TEST(Utf8, ConversionStopsBeforeSplittingAndRejectsBadInput) {
  const wchar_t* wide = L"a\x00E9\x4E2D\x1F600";  // 1 + 2 + 3 + 4 bytes
  // With a null destination the call only counts the bytes, without the terminator.
  EXPECT_EQ(Mwwcstombs(nullptr, wide, 0), 10u);
  char buf[16];
  EXPECT_EQ(Mwwcstombs(buf, wide, 16), 10u);
  EXPECT_STREQ(buf, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  std::memset(buf, 'X', sizeof buf);
  // The first two characters take 1 + 2 = 3 bytes, and the next would end at byte 6 of 5, so the
  // conversion stops there and terminates.
  EXPECT_EQ(Mwwcstombs(buf, wide, 5), 3u);  // the 3-byte sequence does not fit
  EXPECT_EQ(buf[3], '\0');
  // Refilled so that a write beyond the limit would show.
  std::memset(buf, 'X', sizeof buf);
  EXPECT_EQ(Mwwcstombs(buf, wide, 3), 3u);  // exactly full: no room for the terminator
  EXPECT_EQ(buf[3], 'X');
  const wchar_t surrogate[] = {L'a', static_cast<wchar_t>(0xD800), 0};
  EXPECT_EQ(Mwwcstombs(buf, surrogate, 16), static_cast<size_t>(-1));

  wchar_t out[8];
  EXPECT_EQ(Mwmbstowcs(nullptr, "a\xC3\xA9\xF0\x9F\x98\x80", 0), 3u);
  EXPECT_EQ(Mwmbstowcs(out, "a\xC3\xA9\xF0\x9F\x98\x80", 8), 3u);
  EXPECT_EQ(out[2], static_cast<wchar_t>(0x1F600));
  EXPECT_EQ(out[3], L'\0');
  EXPECT_EQ(Mwmbstowcs(out, "abc", 2), 2u);
  // In order: a lead byte with nothing after it, a lead byte followed by a plain character, an
  // overlong form, an encoded surrogate, a code point above U+10FFFF, and a byte that UTF-8 never
  // uses.
  for (const char* bad : {"\xC3", "\xC3\x28", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"})
    EXPECT_EQ(Mwmbstowcs(out, bad, 8), static_cast<size_t>(-1)) << bad;
}

TEST(ComBasics, InitializeAndTaskMemory) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  // Both initialisations succeeded, so each needs its own CoUninitialize.
  CoUninitialize();
  CoUninitialize();
  void* p = CoTaskMemAlloc(10);
  ASSERT_NE(p, nullptr);
  p = CoTaskMemRealloc(p, 1000);
  ASSERT_NE(p, nullptr);
  CoTaskMemFree(p);
  CoTaskMemFree(nullptr);
}

}  // namespace
