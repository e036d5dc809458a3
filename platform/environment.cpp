// Environment variables, the user's language, debug output and path helpers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "internal.h"

namespace {

// Copies text into a buffer of `size` characters, Win32 style: the length without the
// terminator when it fits, else the size needed with the terminator.
DWORD CopyOut(const std::wstring& text, LPWSTR buffer, DWORD size) {
  // The strict comparison keeps room for the terminator: "abc" with size 4 is copied and answers
  // 3, while size 3 or a null buffer copies nothing and answers 4.
  if (buffer && size > text.size()) {
    std::wmemcpy(buffer, text.data(), text.size());
    buffer[text.size()] = L'\0';
    return static_cast<DWORD>(text.size());
  }
  return static_cast<DWORD>(text.size() + 1);
}

struct LanguageCode {
  const char* code;
  unsigned short primary;
};

// Searched from the front by exact match, so codes must be lower case and at most three letters,
// the longest LangIdFromLocale builds. Several codes may share one number, as "he" and "iw" do.
constexpr LanguageCode kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"iw", 0x0D},
    {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"no", 0x14},
    {"nb", 0x14}, {"nn", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"rm", 0x17}, {"ro", 0x18}, {"ru", 0x19},
    {"hr", 0x1A}, {"sr", 0x1A}, {"bs", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E},
    {"tr", 0x1F}, {"ur", 0x20}, {"id", 0x21}, {"in", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24},
    {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27}, {"tg", 0x28}, {"fa", 0x29}, {"vi", 0x2A}, {"hy", 0x2B},
    {"az", 0x2C}, {"eu", 0x2D}, {"mk", 0x2F}, {"st", 0x30}, {"ts", 0x31}, {"tn", 0x32}, {"xh", 0x34},
    {"zu", 0x35}, {"af", 0x36}, {"ka", 0x37}, {"fo", 0x38}, {"hi", 0x39}, {"mt", 0x3A}, {"se", 0x3B},
    {"ga", 0x3C}, {"ms", 0x3E}, {"kk", 0x3F}, {"ky", 0x40}, {"sw", 0x41}, {"tk", 0x42}, {"uz", 0x43},
    {"tt", 0x44}, {"bn", 0x45}, {"pa", 0x46}, {"gu", 0x47}, {"or", 0x48}, {"ta", 0x49}, {"te", 0x4A},
    {"kn", 0x4B}, {"ml", 0x4C}, {"as", 0x4D}, {"mr", 0x4E}, {"sa", 0x4F}, {"mn", 0x50}, {"bo", 0x51},
    {"cy", 0x52}, {"km", 0x53}, {"lo", 0x54}, {"gl", 0x56}, {"si", 0x5B}, {"am", 0x5E}, {"ne", 0x61},
    {"fy", 0x62}, {"ps", 0x63}, {"fil", 0x64}, {"tl", 0x64}, {"ha", 0x68}, {"yo", 0x6A}, {"ig", 0x70},
    {"kl", 0x6F}, {"lb", 0x6E}, {"br", 0x7E}, {"oc", 0x82}, {"co", 0x83}, {"gd", 0x91}};

// Built like the table results: (1 << 10) | 0x09, the number listed for "en".
constexpr LANGID kEnglish = 0x0409;

bool ParseLangId(const char* text, LANGID& id) {
  if (!text || !*text) return false;
  char* end = nullptr;
  // strtoul sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  // The base is chosen here instead of passing 0, which would read a leading zero as octal: "010"
  // is ten, "0x10" is sixteen.
  int base = (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ? 16 : 10;
  // strtoul accepts a sign and wraps negative numbers into large unsigned ones, so signed text is
  // refused first.
  if (text[0] == '-' || text[0] == '+') return false;
  unsigned long v = std::strtoul(text, &end, base);
  // Refuses overflow, text without digits, trailing characters, zero and whatever does not fit 16
  // bits. A bare "0x" fails too, because parsing stops at the x.
  if (errno || end == text || *end || v == 0 || v > 0xFFFF) return false;
  id = static_cast<LANGID>(v);
  return true;
}

LANGID LangIdFromLocale(const char* locale) {
  std::string lang;
  // Only the language part counts: "de_AT.UTF-8" and "de-DE" both give "de", so the region does
  // not influence the result.
  for (const char* p = locale; *p && *p != '_' && *p != '.' && *p != '@' && *p != '-'; ++p) {
    char c = *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    lang += c;
    // No table code is longer than three letters, so a name such as "POSIX" ends here at its
    // fourth letter.
    if (lang.size() > 3) return kEnglish;
  }
  // The 1 above bit 10 is the default sublanguage; "de" gives 0x0400 | 0x07 = 0x0407.
  for (const auto& l : kLanguages)
    if (lang == l.code) return static_cast<LANGID>((1u << 10) | l.primary);
  return kEnglish;  // C, POSIX and unknown languages
}

// Cuts text that is too long and still terminates it. The capacity counts the terminator and must
// be at least 1, or the subtraction wraps; a null target is skipped.
void CopyBounded(wchar_t* out, const wchar_t* from, size_t length, size_t capacity) {
  if (!out) return;
  if (length > capacity - 1) length = capacity - 1;
  std::wmemcpy(out, from, length);
  out[length] = L'\0';
}

}  // namespace

VXAPI DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  std::string key;
  // The environment stores entries as name=value, so a name containing '=' could not be told apart
  // from its value.
  if (!name || !*name || !vxp::WideToUtf8(name, key) || key.find('=') != std::string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* value = std::getenv(key.c_str());
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  // A variable that is set but empty also answers 0 when the buffer has room, and leaves the last
  // error alone; only an unset one reports ERROR_ENVVAR_NOT_FOUND.
  return CopyOut(vxp::Utf8ToWideLenient(value), buffer, size);
}

VXAPI BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value) {
  std::string key, text;
  if (!name || !*name || !vxp::WideToUtf8(name, key) || key.find('=') != std::string::npos ||
      (value && !vxp::WideToUtf8(value, text))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A null value removes the variable, while an empty string keeps it with empty text. Removing a
  // name that is not set succeeds.
  int rc = value ? setenv(key.c_str(), text.c_str(), 1) : unsetenv(key.c_str());
  if (rc != 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  return TRUE;
}

// VEXA_LANGID wins when it parses, and is otherwise ignored. Then the first non-empty locale
// variable decides alone: an unknown language in LC_ALL gives English and LANG is not consulted.
VXAPI LANGID GetUserDefaultLangID(void) {
  LANGID id;
  if (ParseLangId(std::getenv("VEXA_LANGID"), id)) return id;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (value && *value) return LangIdFromLocale(value);
  }
  return kEnglish;
}

VXAPI LCID GetUserDefaultLCID(void) { return GetUserDefaultLangID(); }

namespace {
bool DebugOn() {
  // Read again on each call, so a change takes effect at once. Any non-empty value turns output
  // on, "0" included.
  const char* v = std::getenv("VEXA_DEBUG");
  return v && *v;
}
}  // namespace

VXAPI void OutputDebugStringA(LPCSTR text) {
  if (text && DebugOn()) std::fputs(text, stderr);
}

VXAPI void OutputDebugStringW(LPCWSTR text) {
  if (!text || !DebugOn()) return;
  std::string utf8;
  for (const wchar_t* p = text; *p; ++p) {
    std::string one;
    // Converting one character at a time confines a failure to that character, which prints as
    // U+FFFD, instead of losing the whole text.
    if (!vxp::WideToUtf8(p, 1, one)) one = "\xEF\xBF\xBD";
    utf8 += one;
  }
  std::fputs(utf8.c_str(), stderr);
}

// Splits "/a.b/c.tar.gz" into "/a.b/", "c.tar" and ".gz"; the folder keeps its slash and the
// extension its dot. Any output may be null, and the drive is always empty.
VXAPI void _wsplitpath(const wchar_t* path, wchar_t* drive, wchar_t* dir, wchar_t* fname, wchar_t* ext) {
  if (drive) drive[0] = L'\0';
  if (!path) path = L"";
  size_t length = std::wcslen(path);
  const wchar_t* slash = std::wcsrchr(path, L'/');
  size_t nameStart = slash ? static_cast<size_t>(slash - path) + 1 : 0;
  // The search starts after the last slash, so a dot in a folder name is not taken for an
  // extension.
  const wchar_t* dot = std::wcsrchr(path + nameStart, L'.');
  size_t extStart = dot ? static_cast<size_t>(dot - path) : length;
  CopyBounded(dir, path, nameStart, _MAX_DIR);
  CopyBounded(fname, path + nameStart, extStart - nameStart, _MAX_FNAME);
  CopyBounded(ext, path + extStart, length - extStart, _MAX_EXT);
}

// Adds a separator only where one is missing: "/a", "b" and "txt" give "/a/b.txt", as do "/a/",
// "b" and ".txt". The drive argument is ignored, and the target must hold _MAX_PATH characters.
VXAPI void _wmakepath(wchar_t* path, const wchar_t*, const wchar_t* dir, const wchar_t* fname, const wchar_t* ext) {
  if (!path) return;
  std::wstring out;
  if (dir && *dir) {
    out += dir;
    if (out.back() != L'/') out += L'/';
  }
  if (fname) out += fname;
  if (ext && *ext) {
    if (*ext != L'.') out += L'.';
    out += ext;
  }
  CopyBounded(path, out.data(), out.size(), _MAX_PATH);
}

VXAPI DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  const char* dir = std::getenv("TMPDIR");
  std::wstring text = vxp::Utf8ToWideLenient(dir && *dir ? dir : "/tmp/");
  // back() needs non-empty text, which holds because an empty TMPDIR falls back to "/tmp/" and the
  // lenient conversion yields at least one character for non-empty input.
  if (text.back() != L'/') text += L'/';
  return CopyOut(text, buffer, size);
}
