// PRJ files of arbitrary bytes: the input is written to a temporary file that the environment
// reads; what it yields must write a PRJ file of its engine text that reads back equal.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "FuzzLibrary.h"
#include "vexa/srfactory.h"

namespace {

using vxfuzz::Check;
using vxfuzz::Create;
using vxfuzz::Query;
using vxfuzz::Ref;

// An unset or empty TMPDIR falls back to /tmp. The process id keeps parallel fuzzing processes
// apart, while successive inputs in one process reuse the same names.
std::string TempPath(const char* name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/vexa-fuzz-prj-" + std::to_string(getpid()) + name;
}

// Widens byte by byte without decoding, which suits ASCII paths; the caller frees the result.
BSTR Wide(const std::string& path) {
  std::wstring w(path.begin(), path.end());
  return SysAllocString(w.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 21)) return 0;
  const std::string in = TempPath(".prj"), out = TempPath("-out.prj");
  {
    // Mode "wb" truncates, so no tail of a longer earlier input survives.
    FILE* f = std::fopen(in.c_str(), "wb");
    Check(f != nullptr);
    if (size) Check(std::fwrite(data, 1, size, f) == size);
    // Closing flushes the buffered bytes before the environment opens the file by name.
    std::fclose(f);
  }
  Ref<ISpatialReferenceFactory3> env =
      Create<ISpatialReferenceFactory3>(CLSID_SpatialReferenceEnvironment, IID_ISpatialReferenceFactory3);
  BSTR inPath = Wide(in), outPath = Wide(out);
  Ref<ISpatialReference> sr;
  HRESULT hr = env->CreateKOVASpatialReferenceFromPRJFile(inPath, sr.out());
  // A refusal must leave the out pointer null; it then skips the round trip but still reaches the
  // cleanup.
  if (FAILED(hr)) Check(!sr);
  if (sr) {
    Check(env->ExportKOVASpatialReferenceToPRJFile(outPath, sr.get()) == S_OK);
    Ref<ISpatialReference> back;
    Check(env->CreateKOVASpatialReferenceFromPRJFile(outPath, back.out()) == S_OK && back);
    VARIANT_BOOL equal = VARIANT_FALSE;
    Check(Query<IClone>(sr.get(), IID_IClone)->IsEqual(Query<IClone>(back.get(), IID_IClone).get(), &equal) == S_OK &&
          equal == VARIANT_TRUE);
  }
  SysFreeString(inPath);
  SysFreeString(outPath);
  std::remove(in.c_str());
  // This file may not exist when nothing was exported, so the result is ignored.
  std::remove(out.c_str());
  SetErrorInfo(0, nullptr);
  return 0;
}
