// The stream form of the geographic transformation over arbitrary bytes: the first byte
// chooses the document version, the rest is the stream. A load either fails and leaves the
// object as it was, or gives an object that saves for every document version and loads back
// from what it saved to the same bytes.
#include <cstring>

#include "FuzzLibrary.h"
#include "vexa/geotransformation.h"

namespace {

using namespace vxfuzz;

// A definition to start from, so that a refused load can be seen to keep it.
constexpr const char c_seedText[] =
    "GEOGTRAN[\"Fuzz_Seed\",GEOGCS[\"GCS_North_American_1927\",DATUM[\"D_North_American_1927\","
    "SPHEROID[\"Clarke_1866\",6378206.4,294.9786982]],PRIMEM[\"Greenwich\",0.0],"
    "UNIT[\"Degree\",0.0174532925199433]],GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
    "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
    "UNIT[\"Degree\",0.0174532925199433]],METHOD[\"Geocentric_Translation\"],"
    "PARAMETER[\"X_Axis_Translation\",-8.0],PARAMETER[\"Y_Axis_Translation\",160.0],"
    "PARAMETER[\"Z_Axis_Translation\",176.0]]";

Ref<IPersistStream> Seeded() {
  Ref<IPersistStream> o = Create<IPersistStream>(CLSID_GeoTransformation, IID_IPersistStream);
  std::vector<uint8_t> bytes(6);
  const short version = 1;
  const int length = static_cast<int>(sizeof c_seedText - 1);
  std::memcpy(bytes.data(), &version, 2);
  std::memcpy(bytes.data() + 2, &length, 4);
  bytes.insert(bytes.end(), c_seedText, c_seedText + length);
  LoadBytes(o.get(), bytes.data(), bytes.size());
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  int version = data[0] & 3;
  Ref<IPersistStream> o = Seeded();
  if (FuzzLoad(CLSID_GeoTransformation, o.get(), data + 1, size - 1, version)) {
    for (int d = 0; d <= 3; ++d) CheckStreamRoundTrip(CLSID_GeoTransformation, o.get(), d);
    CheckSizeBound(o.get(), Saved(o.get()).size());
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
