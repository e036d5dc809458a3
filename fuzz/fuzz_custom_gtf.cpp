// Custom transformation files over arbitrary bytes: the input is written as the one ".gtf"
// file of a scratch custom folder (the process's XDG_CONFIG_HOME), which the environment then
// lists and reads. A file is either skipped or gives a transformation that saves and loads
// back to the same bytes.
//
// The predefined set would first make every transformation of the database on each input, so
// the target calls the folder reader that set ends with (AddCustomGTs) on the environment the
// class factory hands out, reached through its own interface pointer as the library's unload
// does; the file reader and everything it creates are the same as in the predefined set.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FuzzLibrary.h"
#include "framework/Set.h"
#include "spatialref/SpatialReferenceEnvironment.h"
#include "vexa/geotransformation.h"
#include "vexa/srfactory.h"

using KOVA::Set;
using KOVA::SpatialReferenceEnvironment;

namespace {

using namespace vxfuzz;

// The scratch configuration folder, made on first use and named to the library.
const std::filesystem::path& CustomFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("vexa-fuzz-gtf-" + std::to_string(getpid()));
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::filesystem::path custom = config / "KOVA" / "Quillmarsh" / "CustomTransformations";
    std::filesystem::create_directories(custom);
    return custom;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20) + 64) return 0;
  {
    std::ofstream file(CustomFolder() / "input.gtf", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Ref<ISpatialReferenceSingletonManager> manager =
      Create<ISpatialReferenceSingletonManager>(CLSID_SpatialReferenceEnvironment, IID_ISpatialReferenceSingletonManager);
  auto* env = static_cast<SpatialReferenceEnvironment*>(manager.get());

  Ref<ISet> set(new Set(nullptr));
  env->AddCustomGTs(set.get());
  LONG count = -1;
  Check(set->get_Count(&count) == S_OK && (count == 0 || count == 1));
  if (count == 1) {
    // Larger than the cap is never read.
    Check(size <= (1u << 20));
    Ref<IUnknown> member;
    Check(set->Next(member.out()) == S_OK);
    Ref<IGeoTransformation> transformation = Query<IGeoTransformation>(member.get(), IID_IGeoTransformation);
    Ref<IPersistStream> persist = Query<IPersistStream>(member.get(), IID_IPersistStream);
    CLSID clsid{};
    Check(persist->GetClassID(&clsid) == S_OK);
    CheckStreamRoundTrip(clsid, persist.get());
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
