// The stream form of the geographic and projected coordinate systems over arbitrary bytes: the
// first byte chooses the class and the document version, the rest is the stream. A load either
// fails and leaves the object as it was, or gives an object that saves for every document
// version and loads back from what it saved to the same bytes.
#include "FuzzLibrary.h"
#include "vexa/coordsys.h"

namespace {

using namespace vxfuzz;

// A definition to start from, so that a refused load can be seen to keep it.
constexpr const wchar_t* c_seedTexts[2] = {
    L"GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    L"PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]",
    L"PROJCS[\"WGS_1984_UTM_Zone_33N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
    L"6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
    L"PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
    L"PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Scale_Factor\",0.9996],"
    L"PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]",
};

Ref<IPersistStream> Seeded(int projected) {
  const CLSID& clsid = projected ? CLSID_ProjectedCoordinateSystem : CLSID_GeographicCoordinateSystem;
  Ref<IPersistStream> o = Create<IPersistStream>(clsid, IID_IPersistStream);
  Ref<IKOVASpatialReference> text = Query<IKOVASpatialReference>(o.get(), IID_IKOVASpatialReference);
  BSTR seed = SysAllocString(c_seedTexts[projected]);
  LONG read = 0;
  text->ImportFromKOVASpatialReference(seed, &read);
  SysFreeString(seed);
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  int projected = data[0] & 1;
  int version = (data[0] >> 1) & 3;
  const CLSID& clsid = projected ? CLSID_ProjectedCoordinateSystem : CLSID_GeographicCoordinateSystem;
  Ref<IPersistStream> o = Seeded(projected);
  if (FuzzLoad(clsid, o.get(), data + 1, size - 1, version)) {
    for (int d = 0; d <= 3; ++d) CheckStreamRoundTrip(clsid, o.get(), d);
    CheckSizeBound(o.get(), Saved(o.get()).size());
  }
  SetErrorInfo(0, nullptr);
  return 0;
}
