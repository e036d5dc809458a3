// A client as a user writes it: it links only the platform library and reaches the geometry
// library through the registry. With "registered" a point must be created by class
// identifier, the library loaded by the platform's activation, not by this program; with
// "unregistered" the class must be unknown.
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <string>

#include "vexa/platform/utf8.h"
#include "vexa/vexa.h"

namespace {

bool ServerMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("/libVexa.so") != std::string::npos) return true;
  return false;
}

// The server file the registry names for the class, as UTF-8; empty when none.
std::string RegisteredServer(REFCLSID clsid) {
  wchar_t key[64] = L"CLSID\\";
  StringFromGUID2(clsid, key + 6, 40);
  wcscat(key, L"\\InprocServer32");
  HKEY server = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &server) != ERROR_SUCCESS) return {};
  wchar_t path[4097] = {};
  DWORD size = sizeof path - sizeof(wchar_t);
  DWORD type = 0;
  LONG rc = RegQueryValueExW(server, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
  RegCloseKey(server);
  std::string text;
  if (rc != ERROR_SUCCESS || type != REG_SZ || !vx::AppendUtf8(path, wcslen(path), text)) return {};
  return text;
}

int Fail(const char* what, HRESULT hr) {
  std::fprintf(stderr, "client: %s (0x%08X)\n", what, static_cast<unsigned>(hr));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: client registered|unregistered", E_INVALIDARG);
  bool registered = std::strcmp(argv[1], "registered") == 0;
  if (ServerMapped()) return Fail("the library was loaded before activation", E_UNEXPECTED);
  IPoint* point = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_Point, nullptr, CLSCTX_INPROC_SERVER, IID_IPoint,
                                reinterpret_cast<void**>(&point));
  if (!registered) {
    if (hr != REGDB_E_CLASSNOTREG) return Fail("expected REGDB_E_CLASSNOTREG", hr);
    if (point) return Fail("a refused creation handed out an object", hr);
    std::printf("client: CLSID_Point is not registered\n");
    return 0;
  }
  if (hr != S_OK || !point) return Fail("CoCreateInstance(CLSID_Point)", hr);
  double x = 0, y = 0;
  hr = point->PutCoords(3.5, -2);
  if (SUCCEEDED(hr)) hr = point->QueryCoords(&x, &y);
  point->Release();
  if (hr != S_OK || x != 3.5 || y != -2) return Fail("the point did not keep its coordinates", hr);
  if (!ServerMapped()) return Fail("the point came from somewhere other than the library", E_UNEXPECTED);
  std::printf("client: made a point through the registry from %s\n", RegisteredServer(CLSID_Point).c_str());
  return 0;
}
