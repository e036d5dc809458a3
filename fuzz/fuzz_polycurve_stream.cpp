// The stream load of polylines and polygons over arbitrary bytes. The first byte chooses the
// class and the document version the stream reports (0 to 3); the object is seeded with a
// two-point buffer first, so that a refusal can be seen to leave it as it was, and an
// acceptance saves within its size bound and loads back to the same bytes.
#include <cstring>
#include <vector>

#include "FuzzForms.h"

namespace {

// A polyline (type 3) or polygon (type 5) of one part through (1, 2) and (3, 4), closed for
// the polygon.
std::vector<BYTE> SeedBuffer(bool polygon) {
  const int32_t type = polygon ? 5 : 3, parts = 1, start = 0;
  const double points[][2] = {{1, 2}, {3, 4}, {1, 4}, {1, 2}};
  const int32_t count = polygon ? 4 : 2;
  const double box[4] = {1, 2, 3, 4};
  std::vector<BYTE> out(4 + 32 + 8 + 4 + 16 * static_cast<size_t>(count));
  BYTE* p = out.data();
  std::memcpy(p, &type, 4);
  std::memcpy(p + 4, box, 32);
  std::memcpy(p + 36, &parts, 4);
  std::memcpy(p + 40, &count, 4);
  std::memcpy(p + 44, &start, 4);
  std::memcpy(p + 48, points, 16 * static_cast<size_t>(count));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vxfuzz;
  if (size < 1 || size > (1u << 20)) return 0;
  const bool polygon = data[0] & 1;
  const int version = (data[0] >> 1) & 3;
  const CLSID& clsid = polygon ? CLSID_Polygon : CLSID_Polyline;
  Ref<IUnknown> object = Create<IUnknown>(clsid, IID_IUnknown);
  std::vector<BYTE> seed = SeedBuffer(polygon);
  LONG n = static_cast<LONG>(seed.size());
  Check(Query<IKOVAShape2>(object.get(), IID_IKOVAShape2)->ImportFromKOVAShape(&n, seed.data()) == S_OK);
  Ref<IPersistStream> persist = Query<IPersistStream>(object.get(), IID_IPersistStream);
  std::optional<std::vector<uint8_t>> saved = FuzzLoad(clsid, persist.get(), data + 1, size - 1, version);
  if (saved) CheckSizeBound(persist.get(), saved->size());
  SetErrorInfo(0, nullptr);
  return 0;
}
