// Stream load of the typed arrays: the first byte chooses the class and the document version,
// the rest is the stream. The object arrays read persisted objects of any class of the table,
// so nested objects are reached too. A refusal leaves the array as it was; an acceptance saves
// and loads back to the same bytes.
#include "FuzzLibrary.h"

namespace {

const CLSID* const c_arrays[] = {
    &CLSID_PointArray, &CLSID_SegmentArray,  &CLSID_PathArray,           &CLSID_RingArray,
    &CLSID_GeometryArray, &CLSID_RelationResultArray, &CLSID_SurfacePatchArray, &CLSID_PolylineArray,
    &CLSID_PolygonArray,
};
constexpr int c_arrayCount = sizeof c_arrays / sizeof c_arrays[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxfuzz;
  if (size < 1 || size > (1u << 20)) return 0;
  const CLSID& clsid = *c_arrays[data[0] % c_arrayCount];
  int version = (data[0] / c_arrayCount) % 4;
  Ref<IPersistStream> array;
  // A class still pending in the table has nothing to read.
  if (CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStream, array.outVoid()) != S_OK) return 0;
  FuzzLoad(clsid, array.get(), data + 1, size - 1, version);
  SetErrorInfo(0, nullptr);
  return 0;
}
