/*
 * Checks that a material section can be walked without leaving its bounds. Validate takes the raw
 * section and ValidateMaterials takes one already split; both check the offset table first, then
 * pass each material's bytes to ValidateRecords. That walk steps by RecordLength, whose 0 means
 * the record is unusable.
 */
#include "geometry3d/multipatch/MaterialBlock.h"

#include "vexa/results.h"

namespace KOVA {

namespace MaterialBlock {

size_t RecordLength(const unsigned char* p, size_t available, bool rev1Types) {
  if (available < 1) return 0;
  size_t length = 0;
  switch (p[0]) {
    case c_Color:
    case c_Record9:
      length = 4;
      break;
    case c_Transparency:
    case c_Record4:
    case c_Record10:
      length = 2;
      break;
    case c_SharedTexture:
      length = 5;
      break;
    case c_CullBackFaces:
      length = 1;
      break;
    case c_SharedCompressedTextureRev1:
      if (!rev1Types) return 0;
      length = 5;
      break;
    case c_Texture:
    case c_CompressedTextureRev1: {
      if (p[0] == c_CompressedTextureRev1 && !rev1Types) return 0;
      size_t head = p[0] == c_Texture ? c_TextureData : c_Rev1TextureData;
      // The fixed head must fit before its size field is read. A size of 100 gives 114 bytes for
      // c_Texture and 110 for the first revision.
      if (available < head) return 0;
      int32_t size = ReadInt32(p + c_TextureSize);
      if (size < 0) return 0;
      length = head + static_cast<size_t>(size);
      break;
    }
    default:
      return 0;
  }
  return length <= available ? length : 0;
}

namespace {

HRESULT ValidateRecords(const unsigned char* p, size_t length) {
  while (length > 0) {
    size_t record = RecordLength(p, length, true);
    // Refusing 0 also guarantees progress: each pass uses up at least one byte.
    if (record == 0) return VX_E_WRONG_TYPE;
    if (p[0] == c_Texture || p[0] == c_CompressedTextureRev1) {
      int64_t raw = RawTextureLength(p[c_TextureBytesPerPixel], ReadInt16(p + c_TextureColumns),
                                     ReadInt16(p + c_TextureRows));
      if (raw < 0) return VX_E_WRONG_TYPE;
      // First-revision records have no compression field, as their pixels begin at that position,
      // so their size is not compared with the raw length.
      bool stored_raw = p[0] == c_Texture && !IsCompressedType(ReadInt32(p + c_TextureCompression));
      // A raw texture of 16 by 16 at 4 bytes per pixel needs 1024 bytes: 1000 is refused, more
      // than 1024 accepted.
      if (stored_raw && ReadInt32(p + c_TextureSize) < raw) return VX_E_WRONG_TYPE;
    }
    p += record;
    length -= record;
  }
  return S_OK;
}

}  // namespace

HRESULT ValidateMaterials(long count, const int32_t* offsets, const unsigned char* data, size_t dataLength) {
  if (count < 0) return VX_E_WRONG_TYPE;
  if (count == 0) return S_OK;
  if (!offsets || (!data && dataLength > 0)) return VX_E_WRONG_TYPE;
  if (offsets[0] < 0) return VX_E_WRONG_TYPE;
  // Reads count + 1 entries. Equal neighbours are allowed and describe a material without records.
  for (long i = 0; i < count; ++i)
    if (offsets[i + 1] < offsets[i]) return VX_E_WRONG_TYPE;
  if (static_cast<uint64_t>(offsets[count]) > dataLength) return VX_E_WRONG_TYPE;
  for (long i = 0; i < count; ++i) {
    HRESULT hr = ValidateRecords(data + offsets[i], static_cast<size_t>(offsets[i + 1] - offsets[i]));
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT Validate(const unsigned char* bytes, size_t length, size_t* used) {
  if (!bytes || length < 4) return VX_E_WRONG_TYPE;
  int32_t count = ReadInt32(bytes);
  if (count < 0) return VX_E_WRONG_TYPE;
  if (count == 0) {
    if (used) *used = 4;
    return S_OK;
  }
  // Two leading words plus count + 1 offsets: two materials make 8 + 4 * 3 = 20 bytes. The 64-bit
  // sum cannot wrap for a large count.
  uint64_t table = 8 + 4 * (uint64_t(count) + 1);
  if (table > length) return VX_E_WRONG_TYPE;
  // The table is read unaligned: the block may sit at any offset of a buffer.
  const unsigned char* raw_offsets = bytes + 8;
  int32_t previous = ReadInt32(raw_offsets);
  if (previous < 0) return VX_E_WRONG_TYPE;
  for (int32_t i = 1; i <= count; ++i) {
    int32_t next = ReadInt32(raw_offsets + 4 * size_t(i));
    if (next < previous) return VX_E_WRONG_TYPE;
    previous = next;
  }
  uint64_t data_length = static_cast<uint64_t>(previous);
  // Bytes after the section are accepted; a 20-byte table whose last offset is 30 reports 50 used.
  // On refusal *used is left as it was.
  if (table + data_length > length) return VX_E_WRONG_TYPE;
  const unsigned char* data = bytes + table;
  for (int32_t i = 0; i < count; ++i) {
    int32_t begin = ReadInt32(raw_offsets + 4 * size_t(i));
    int32_t end = ReadInt32(raw_offsets + 4 * size_t(i + 1));
    HRESULT hr = ValidateRecords(data + begin, static_cast<size_t>(end - begin));
    if (FAILED(hr)) return hr;
  }
  if (used) *used = static_cast<size_t>(table + data_length);
  return S_OK;
}

}  // namespace MaterialBlock

}  // namespace KOVA
