// The material block of a multipatch buffer, its record layout and the bounded walk every
// reader of it uses.
//
// As stored (the last section of a buffer): int32 material count C; when C >= 1, an int32
// texture compression type, C + 1 int32 offsets and offsets[C] bytes of data. offsets[i] is
// where material i's records start within the data, measured from its start; material i runs
// to offsets[i + 1]. Blocks whose textures went through the compressing writers begin their
// data with an int32 uncompressed length and have offsets[0] = 4.
//
// A material is a run of records, each opened by its type byte; multi-byte fields are
// little-endian and unaligned:
//   1 colour          4 bytes   red, green, blue
//   2 texture        14 + size  bytes per pixel (u8), columns (i16), rows (i16), size (i32),
//                               compression type (i32), the stored pixels
//   3 transparency    2 bytes   percent (u8)
//   4                 2 bytes   one byte, skipped
//   5 shared texture  5 bytes   index of the material whose texture is used (i32)
//   6 cull back faces 1 byte
//   7 compressed texture of the first revision: 10 + size (no compression type field)
//   8 shared compressed texture of the first revision: 5 bytes
//   9                 4 bytes, 10  2 bytes: skipped
// Compression types 1 and 2 store raw pixels (rows * columns * bytes per pixel); any other
// value is compressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vexa/platform/windows.h"

namespace KOVA {

namespace MaterialBlock {

enum RecordType : uint8_t {
  c_Color = 1,
  c_Texture = 2,
  c_Transparency = 3,
  c_Record4 = 4,
  c_SharedTexture = 5,
  c_CullBackFaces = 6,
  c_CompressedTextureRev1 = 7,
  c_SharedCompressedTextureRev1 = 8,
  c_Record9 = 9,
  c_Record10 = 10,
};

// Field positions of a texture record, from its type byte.
inline constexpr size_t c_TextureBytesPerPixel = 1;
inline constexpr size_t c_TextureColumns = 2;
inline constexpr size_t c_TextureRows = 4;
inline constexpr size_t c_TextureHeadLength = 6;   // type, bytes per pixel, columns, rows
inline constexpr size_t c_TextureSize = 6;
inline constexpr size_t c_TextureCompression = 10;
inline constexpr size_t c_TextureData = 14;
inline constexpr size_t c_Rev1TextureData = 10;

// The raw texture types; every other value counts as compressed.
inline constexpr int32_t c_RawRev1 = 1;
inline constexpr int32_t c_Raw = 2;
inline constexpr int32_t c_Codec = 3;  // our own lossless form: the raw pixels deflated
inline bool IsCompressedType(int32_t type) { return type != c_Raw && type != c_RawRev1; }

inline int32_t ReadInt32(const unsigned char* p) {
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return static_cast<int32_t>(v);
}
inline int16_t ReadInt16(const unsigned char* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
inline void WriteInt32(unsigned char* p, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline void WriteInt16(unsigned char* p, int16_t value) {
  uint16_t v = static_cast<uint16_t>(value);
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// Raw pixel bytes of a texture, in 64 bits; negative dimensions give -1.
inline int64_t RawTextureLength(int bytesPerPixel, int columns, int rows) {
  if (bytesPerPixel < 0 || columns < 0 || rows < 0) return -1;
  return int64_t(bytesPerPixel) * int64_t(columns) * int64_t(rows);
}

// The length of the record at p, which has `available` bytes up to its material's end; 0 when
// the type is not listed (0, above 10, or 7 and 8 unless rev1Types) or the record would pass the
// end. Never reads past p + available.
size_t RecordLength(const unsigned char* p, size_t available, bool rev1Types);

// Validates a material section as it is stored: bytes start at its count word and `length`
// bytes follow from there. On S_OK, *used (may be null) is the section's length. Refused
// (VX_E_WRONG_TYPE): a negative count; a table or data area past the length; offsets that do
// not ascend from 0 or more; a record that is unlisted or passes its material's end; a texture
// whose stored raw pixels are fewer than rows * columns * bytes per pixel (in 64 bits), or
// whose dimensions or size are negative.
HRESULT Validate(const unsigned char* bytes, size_t length, size_t* used = nullptr);

// The same checks on a block already split into its table and data area.
HRESULT ValidateMaterials(long count, const int32_t* offsets, const unsigned char* data, size_t dataLength);

}  // namespace MaterialBlock

}  // namespace KOVA
