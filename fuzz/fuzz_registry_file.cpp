// Feeds arbitrary bytes to the registry as its file, then walks every key and value.
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "vexa/platform/windows.h"

namespace {

// The static initializer runs once per process, so the first input makes the directory and sets
// VEXA_REGISTRY, and later inputs reuse the same path.
const std::string& RegistryFile() {
  static const std::string path = [] {
    char dir[] = "/tmp/vexa-fuzz-registry-XXXXXX";
    if (!mkdtemp(dir)) abort();
    std::string file = std::string(dir) + "/registry";
    setenv("VEXA_REGISTRY", file.c_str(), 1);
    return file;
  }();
  return path;
}

// Reads the key's values, then recurses into its subkeys. Roots start at depth 0, so a key at
// depth 12 still has its values read but is not descended into.
void Walk(HKEY key, int depth) {
  for (DWORD i = 0; i < 64; ++i) {
    wchar_t name[256];
    DWORD length = 256, type = 0, size = 0;
    unsigned char data[64];
    LONG rc = RegEnumValueW(key, i, name, &length, nullptr, &type, nullptr, &size);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) continue;
    // The enumeration stored the value's data size here, so it is set back to the buffer's
    // capacity before the read.
    size = sizeof data;
    RegQueryValueExW(key, name, nullptr, &type, data, &size);
  }
  if (depth >= 12) return;
  for (DWORD i = 0; i < 64; ++i) {
    wchar_t name[256];
    DWORD length = 256;
    LONG rc = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) continue;
    HKEY sub;
    if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
      Walk(sub, depth + 1);
      RegCloseKey(sub);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string& path = RegistryFile();
  // Mode "wb" truncates, so even an empty input clears the previous one's bytes.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(bytes, 1, size, f);
  std::fclose(f);
  // Comes after fclose, which flushes the buffered bytes to the file.
  VxRegistryReload();
  for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS}) Walk(root, 0);
  HKEY key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, KEY_READ, &key) == ERROR_SUCCESS) RegCloseKey(key);
  return 0;
}
