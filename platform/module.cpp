// Modules: loaded libraries (dlopen, reference counted) and borrowed records for code that
// is already mapped (found by address, never freed). Also the modules' message tables.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>

#include "internal.h"

// What an HMODULE points to. `refs` counts LoadLibraryW calls and stays 1 in borrowed records.
struct VxModuleRecord {
  std::string path;
  void* handle;  // null for borrowed records
  long refs;
  bool borrowed;
  bool program;
};

namespace {

std::mutex& ModuleMutex() {
  // Not recursive: a function holding it must not call another that locks it.
  static std::mutex m;
  return m;
}
// Records live for the process once borrowed; loaded ones until their last FreeLibrary.
struct ModuleTables {
  std::map<void*, VxModuleRecord*> loaded;         // by dlopen handle
  std::map<std::string, VxModuleRecord*> borrowed;  // by path
  // Every record that exists, loaded or borrowed. A handle is looked up here before it is
  // dereferenced, since a freed one may point anywhere.
  std::unordered_set<VxModuleRecord*> live;
  std::map<HMODULE, VxStringLookupProc> strings;
};
ModuleTables& Tables() {
  // Never deleted, so the tables remain usable by code that runs during process exit.
  static auto* t = new ModuleTables();
  return *t;
}

std::string ProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink writes no terminator, so the returned count sets the length; a failure gives an empty
  // path.
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Only `s` is folded, so the suffix must be given in lower case.
bool EndsWithNoCase(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char c = s[s.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// "Name.dll" and "Name" become libName.so (in the same folder when one is given); shared
// object names are used as they are.
std::string MapLibraryName(const std::string& name) {
  size_t slash = name.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  // "plugins/Foo.DLL" becomes "plugins/libFoo.so" and "Foo" becomes "libFoo.so", while
  // "libfoo.so.1" has a dot and stays. Only the file part is examined, so dots in the folder do
  // not matter.
  if (EndsWithNoCase(file, ".dll")) {
    file = "lib" + file.substr(0, file.size() - 4) + ".so";
  } else if (file.find('.') == std::string::npos) {
    file = "lib" + file + ".so";
  }
  return folder + file;
}

struct AddressSearch {
  const void* address = nullptr;
  bool found = false;
  bool program = false;
  std::string path;
};

// Called by dl_iterate_phdr for each mapped object; a non-zero answer ends the walk.
int FindObject(struct dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<AddressSearch*>(data);
  auto a = reinterpret_cast<ElfW(Addr)>(search->address);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    // p_vaddr is relative to the object's load address. The range is half open, so an address just
    // past the segment does not match.
    ElfW(Addr) start = info->dlpi_addr + ph.p_vaddr;
    if (a >= start && a < start + ph.p_memsz) {
      search->found = true;
      // The loader reports the main program with an empty name; its path then has to come from
      // ProgramPath.
      search->program = !info->dlpi_name || !*info->dlpi_name;
      if (!search->program) search->path = info->dlpi_name;
      return 1;
    }
  }
  return 0;
}

// The caller must hold ModuleMutex. One path always gives the same record, so handles for the same
// object compare equal.
VxModuleRecord* Borrow(const std::string& path, bool program) {
  ModuleTables& t = Tables();
  auto it = t.borrowed.find(path);
  if (it != t.borrowed.end()) return it->second;
  auto* record = new VxModuleRecord{path, nullptr, 1, true, program};
  t.borrowed.emplace(path, record);
  t.live.insert(record);
  return record;
}

}  // namespace

VXAPI HMODULE LoadLibraryW(LPCWSTR fileName) {
  std::string name;
  if (!fileName || !*fileName || !vxp::WideToUtf8(fileName, name)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::string mapped = MapLibraryName(name);
  // Done before the mutex is taken, because the library's constructors run inside dlopen and may
  // call functions here that lock it.
  void* handle = dlopen(mapped.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(ModuleMutex());
  ModuleTables& t = Tables();
  // dlopen returns the same handle for a library that is already open, which makes the handle a
  // usable key.
  auto it = t.loaded.find(handle);
  if (it != t.loaded.end()) {
    // However often a library is loaded, the record keeps one loader reference and counts the rest
    // in `refs`, so FreeLibrary needs a single dlclose at zero.
    dlclose(handle);  // our record holds one reference of the loader's
    ++it->second->refs;
    return it->second;
  }
  std::string path = mapped;
  struct link_map* map = nullptr;
  // A bare name may have been found through the loader's search path; the link map tells which
  // file was really opened. If realpath fails, that name is kept.
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name) path = map->l_name;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved)) path = resolved;
  auto* record = new VxModuleRecord{path, handle, 1, false, false};
  t.loaded.emplace(handle, record);
  t.live.insert(record);
  return record;
}

VXAPI BOOL FreeLibrary(HMODULE module) {
  std::lock_guard<std::mutex> lock(ModuleMutex());
  ModuleTables& t = Tables();
  if (!module || !t.live.count(module)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Succeeds without counting, as the borrower never held a loader reference to give back.
  if (module->borrowed) return TRUE;
  if (--module->refs > 0) return TRUE;
  t.loaded.erase(module->handle);
  t.live.erase(module);
  // The lookup function may lie in the library about to be unmapped, so its entry has to go before
  // dlclose.
  t.strings.erase(module);
  dlclose(module->handle);
  delete module;
  return TRUE;
}

// A null module stands for the program. Borrowed records have no handle, so one is opened for the
// lookup and closed again.
VXAPI FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* handle = nullptr;
  bool closeAfter = false;
  {
    std::lock_guard<std::mutex> lock(ModuleMutex());
    if (module && !Tables().live.count(module)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (!module || module->program) {
      handle = dlopen(nullptr, RTLD_NOW);
      closeAfter = true;
    } else if (module->borrowed) {
      // RTLD_NOLOAD yields a handle only when the object is already in memory, so a lookup never
      // loads a library.
      handle = dlopen(module->path.c_str(), RTLD_NOW | RTLD_NOLOAD);
      closeAfter = true;
    } else {
      handle = module->handle;
    }
  }
  void* symbol = handle ? dlsym(handle, name) : nullptr;
  // Gives back only the reference taken above, not those that keep the object mapped.
  if (closeAfter && handle) dlclose(handle);
  if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
  return symbol;
}

// Answers the length without the terminator when the path fits. Otherwise it stores a cut,
// terminated path and answers `size`: "/a/bc" with size 4 gives "/a/" and 4.
VXAPI DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(ModuleMutex());
    if (module && !Tables().live.count(module)) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = module ? module->path : ProgramPath();
  }
  std::wstring wide = vxp::Utf8ToWideLenient(path);
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (wide.size() < size) {
    std::wmemcpy(buffer, wide.data(), wide.size());
    buffer[wide.size()] = L'\0';
    return static_cast<DWORD>(wide.size());
  }
  std::wmemcpy(buffer, wide.data(), size - 1);
  buffer[size - 1] = L'\0';
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

// The handle holds no loader reference and needs no FreeLibrary. It comes from the borrowed table,
// so it differs from the one LoadLibraryW returns for the same file.
VXAPI HMODULE VxModuleFromAddress(const void* address) {
  if (!address) return nullptr;
  AddressSearch search;
  search.address = address;
  dl_iterate_phdr(FindObject, &search);
  if (!search.found) return nullptr;
  std::string path = search.program ? ProgramPath() : search.path;
  if (!search.program) {
    char resolved[PATH_MAX];
    // Resolving links gives one object reached by different names the same key in the borrowed
    // table.
    if (realpath(path.c_str(), resolved)) path = resolved;
  }
  std::lock_guard<std::mutex> lock(ModuleMutex());
  return Borrow(path, search.program);
}

VXAPI void VxRegisterModuleStrings(HMODULE module, VxStringLookupProc lookup) {
  std::lock_guard<std::mutex> lock(ModuleMutex());
  if (lookup) Tables().strings[module] = lookup;
  else Tables().strings.erase(module);
}

VXAPI void VxUnregisterModuleStrings(HMODULE module) {
  std::lock_guard<std::mutex> lock(ModuleMutex());
  Tables().strings.erase(module);
}

VXAPI INT LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, INT size) {
  if (!buffer || size <= 0) return 0;
  // Set early, so each later failure leaves an empty string and not old contents.
  buffer[0] = L'\0';
  // The pointer is copied under the mutex and used after its release: GetProcAddress locks the
  // same mutex, and the lookup itself may call back into these functions.
  VxStringLookupProc lookup = nullptr;
  {
    std::lock_guard<std::mutex> lock(ModuleMutex());
    auto it = Tables().strings.find(module);
    if (it != Tables().strings.end()) lookup = it->second;
  }
  // A registered lookup takes precedence; the module's exported one is tried only when none is
  // registered.
  if (!lookup) lookup = reinterpret_cast<VxStringLookupProc>(GetProcAddress(module, VX_RESOURCE_STRINGS_EXPORT));
  if (!lookup) return 0;
  const wchar_t* text = lookup(id);
  if (!text) return 0;
  size_t n = std::wcslen(text);
  // Text that is too long is cut to leave room for the terminator: "Hello" with size 4 stores
  // "Hel" and answers 3.
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::wmemcpy(buffer, text, n);
  buffer[n] = L'\0';
  return static_cast<INT>(n);
}
