// vexa-register [--unregister] [--registry FILE] [LIBRARY]
//
// Loads the in-process server and calls its DllRegisterServer or DllUnregisterServer, so a
// COM host can then create the library's classes by identifier. LIBRARY defaults to the
// libVexa.so of this installation (<bindir>/../lib); FILE replaces the registry file that the
// platform layer would choose (VEXA_REGISTRY, else the user's configuration folder).
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vexa/platform/utf8.h"
#include "vexa/vexa.h"

namespace {

int Usage(const char* why) {
  if (why) std::fprintf(stderr, "vexa-register: %s\n", why);
  std::fprintf(stderr, "usage: vexa-register [--unregister] [--registry FILE] [LIBRARY]\n");
  return 2;
}

// `path` with its folder made absolute and clean; the file name stays as given, so a SONAME
// link is registered as that link. A bare name is left to the loader's search, which
// reports an absolute path to the library itself.
std::string WithAbsoluteFolder(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  char resolved[PATH_MAX];
  if (!realpath(folder.c_str(), resolved)) return path;  // the load reports what is missing
  std::string out = resolved;
  if (out.back() != '/') out += '/';
  return out + path.substr(slash + 1);
}

// The server of this command's own installation.
std::string DefaultLibrary() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return VEXA_SERVER_FILE;
  std::string path(self, static_cast<size_t>(n));
  path.erase(path.rfind('/') + 1);
  return path + VEXA_BIN_TO_LIB "/" VEXA_SERVER_FILE;
}

std::string RegistryName() {
  const char* file = std::getenv("VEXA_REGISTRY");
  if (file && *file) return file;
  return "the user's registry";
}

// The calling thread's error record as text, taken; empty when there is none.
std::string TakeErrorText() {
  IErrorInfo* info = nullptr;
  if (GetErrorInfo(0, &info) != S_OK || !info) return {};
  BSTR description = nullptr;
  std::string text;
  if (SUCCEEDED(info->GetDescription(&description)) && description &&
      !vx::AppendUtf8(description, SysStringLen(description), text))
    text = "(error text is not valid Unicode)";
  SysFreeString(description);
  info->Release();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  const char* registry = nullptr;
  const char* library = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--unregister") == 0) {
      unregister = true;
    } else if (std::strcmp(argv[i], "--registry") == 0) {
      if (++i == argc) return Usage("--registry needs a file");
      registry = argv[i];
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      Usage(nullptr);
      return 0;
    } else if (argv[i][0] == '-' || library) {
      return Usage((std::string("unexpected argument ") + argv[i]).c_str());
    } else {
      library = argv[i];
    }
  }
  // Before the library loads: the platform reads the variable on each registry access.
  if (registry && setenv("VEXA_REGISTRY", registry, 1) != 0) return Usage("cannot set VEXA_REGISTRY");
  std::string path = WithAbsoluteFolder(library ? library : DefaultLibrary());

  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "vexa-register: cannot load %s: %s\n", path.c_str(), dlerror());
    return 1;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto call = reinterpret_cast<HRESULT (*)()>(dlsym(handle, entry));
  if (!call) {
    std::fprintf(stderr, "vexa-register: %s has no %s: it is not an in-process server\n", path.c_str(), entry);
    dlclose(handle);
    return 1;
  }
  HRESULT hr = call();
  int status = 0;
  if (SUCCEEDED(hr)) {
    std::printf("%s %s %s %s\n", unregister ? "unregistered" : "registered", path.c_str(),
                unregister ? "from" : "in", RegistryName().c_str());
  } else {
    std::string text = TakeErrorText();
    std::fprintf(stderr, "vexa-register: %s failed for %s (0x%08X)%s%s\n", entry, path.c_str(),
                 static_cast<unsigned>(hr), text.empty() ? "" : ": ", text.c_str());
    status = 1;
  }
  dlclose(handle);
  return status;
}
