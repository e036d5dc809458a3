// Material sections reached the way a renderer reaches them: arbitrary bytes put as the material
// block of a multipatch of one triangle, imported, then every material, texture and pixel query
// asked through IGeneralMultiPatchInfo. A refused import is fine; an accepted one answers every
// query with S_OK.
#include "FuzzLibrary.h"
#include "vexa/multipatch.h"
#include "vexa/patches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // One triangles part of three points, Zs only; the material section is the input.
  std::vector<uint8_t> b(44 + 8 + 48 + 16 + 24 + 16, 0);
  auto put = [&b](size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put(0, static_cast<int32_t>(0x81000036u));
  put(36, 1);
  put(40, 3);
  put(48, 6);  // the part's kind
  double xy[6] = {0, 0, 1, 0, 0, 1};
  std::memcpy(b.data() + 52, xy, sizeof xy);
  b.insert(b.end(), data, data + size);
  vxfuzz::Ref<IKOVAShape2> mp = vxfuzz::Create<IKOVAShape2>(CLSID_MultiPatch, IID_IKOVAShape2);
  LONG n = static_cast<LONG>(b.size());
  if (mp->NonTrustedImportFromKOVAShape(&n, b.data()) != S_OK) return 0;
  IGeneralMultiPatchInfo* info = nullptr;
  vxfuzz::Check(mp->QueryInterface(IID_IGeneralMultiPatchInfo, reinterpret_cast<void**>(&info)) == S_OK);
  LONG count = 0;
  vxfuzz::Check(info->get_MaterialCount(&count) == S_OK);
  for (LONG m = -1; m <= count && m < 4096; ++m) {
    ULONG color;
    LONG v, rows = 0, columns = 0;
    VARIANT_BOOL flag;
    vxfuzz::Check(info->get_MaterialColor(m, &color) == S_OK);
    vxfuzz::Check(info->get_MaterialTransparencyPercent(m, &v) == S_OK);
    vxfuzz::Check(info->get_MaterialCullBackface(m, &flag) == S_OK);
    vxfuzz::Check(info->get_IsMaterialTextured(m, &flag) == S_OK);
    vxfuzz::Check(info->get_MaterialTextureRowCount(m, &rows) == S_OK);
    vxfuzz::Check(info->get_MaterialTextureColumnCount(m, &columns) == S_OK);
    vxfuzz::Check(info->get_MaterialTextureBytesPerPixel(m, &v) == S_OK);
    // The corners and one past them.
    LONG at[][2] = {{0, 0}, {rows - 1, columns - 1}, {rows, 0}, {0, columns}};
    for (auto& p : at) vxfuzz::Check(info->get_MaterialTexturePixelColor(m, p[0], p[1], &color) == S_OK);
  }
  info->Release();
  return 0;
}
