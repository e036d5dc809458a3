// Material sections on arbitrary bytes: a section the validator takes is walked by every query
// of every material, its textures decoded, and each block writer run within the capacity it is
// given; a section it refuses binds as none. Also the first-revision conversion of a buffer
// ending in those bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry3d/multipatch/Compression.h"
#include "geometry3d/multipatch/MaterialBlock.h"
#include "geometry3d/multipatch/MultiPatchUtility.h"

namespace {

void Walk(const KOVA::MultiPatchUtility& u, ITextureCompression* codec) {
  for (LONG i = -1; i <= u.MaterialCount(); ++i) {
    volatile ULONG sink = u.GetMaterialColor(i) + ULONG(u.GetMaterialTransparency(i)) + u.GetMaterialCullBackFaces(i);
    (void)sink;
    LONG columns, rows, bpp, length, type;
    const unsigned char* stored;
    u.GetMaterialTextureInfo(i, columns, rows, bpp);
    u.GetMaterialTextureMap(i, length, type, stored);
    int64_t raw = KOVA::MaterialBlock::RawTextureLength(bpp, columns, rows);
    if (stored && raw > 0 && raw <= (1 << 22)) {
      std::vector<BYTE> pixels(static_cast<size_t>(raw));
      codec->UncompressTexture(type, columns, rows, bpp, length, stored, LONG(raw), pixels.data());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  KOVA::Compression* component = new KOVA::Compression(nullptr);
  ITextureCompression* codec = component;
  size_t used = 0;
  if (SUCCEEDED(KOVA::MaterialBlock::Validate(data, size, &used))) {
    int32_t count = KOVA::MaterialBlock::ReadInt32(data);
    KOVA::MultiPatchUtility u;
    if (count > 0) {
      std::vector<int32_t> offsets(size_t(count) + 1);
      std::memcpy(offsets.data(), data + 8, offsets.size() * 4);
      const uint8_t* area = data + 8 + offsets.size() * 4;
      if (FAILED(u.InitMaterialInfo(count, offsets.data(), area, size_t(offsets[size_t(count)])))) __builtin_trap();
      u.PutTextureCompressionType(KOVA::MaterialBlock::ReadInt32(data + 4));
      Walk(u, codec);
      int64_t raw = u.UncompressedDataLength();
      if (raw >= 0 && raw <= (1 << 22)) {
        std::vector<int32_t> out(offsets.size());
        std::vector<uint8_t> written(size_t(raw) + 4);
        u.UnCompressMaterialBlocks(out.data(), written.data(), written.size(), codec);
        u.CompressMaterialBlocks(out.data(), written.data(), written.size(), codec);
        u.ReCompressMaterialBlocks(out.data(), written.data(), written.size(), codec);
        // A block a writer wrote is one the validator takes.
        if (u.ScaleMaterialBlocks(out.data(), written.data(), written.size(), codec, 2.0)) {
          KOVA::MultiPatchUtility again;
          if (FAILED(again.InitMaterialInfo(count, out.data(), written.data(), size_t(out[size_t(count)]))))
            __builtin_trap();
          Walk(again, codec);
        }
      }
    }
  }
  // The same bytes as the material section of a first-revision buffer of no points.
  std::vector<uint8_t> buffer(44 + 16 + 16, 0);
  buffer[0] = 54;
  buffer.insert(buffer.end(), data, data + size);
  std::vector<uint8_t> converted;
  if (KOVA::MultiPatchUtility::ConvertFromRev1(buffer.data(), buffer.size(), converted) == S_OK) {
    KOVA::MultiPatchUtility u;
    if (FAILED(u.Init(converted.data(), converted.size()))) __builtin_trap();
    Walk(u, codec);
  }
  codec->Release();
  return 0;
}
