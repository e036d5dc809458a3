// Reads the material block of a multipatch in place and writes re-encoded copies of it. Owns no
// memory of the block: every pointer points into the caller's arrays, bounded by the lengths
// the caller gives. A block that fails validation binds as none, so queries answer defaults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry3d/multipatch/MaterialBlock.h"
#include "vexa/patches.h"
#include "vexa/platform/windows.h"

namespace KOVA {

class MultiPatchUtility {
 public:
  MultiPatchUtility() { Clear(); }

  void Clear();
  // Binds to a multipatch shape buffer of type 31, 32 or 54 (others bind as none), finding the
  // material block by walking its sections within length. A buffer that ends early or holds a
  // bad block: VX_E_WRONG_TYPE, bound as none.
  HRESULT Init(const unsigned char* buffer, size_t length);
  // Binds to a block already split into its table (count + 1 entries) and data area.
  HRESULT InitMaterialInfo(LONG count, const int32_t* offsets, const unsigned char* data, size_t dataLength);

  LONG MaterialCount() const { return m_count; }
  const int32_t* Offsets() const { return m_offsets; }
  const unsigned char* Data() const { return m_data; }
  size_t DataLength() const { return m_dataLength; }

  // The material's first record of the type, or null; at most 11 records are looked at.
  // FindByMaterialType treats the first revision's types 7 and 8 as unlisted.
  const unsigned char* FindMaterialType(LONG material, MaterialBlock::RecordType type) const;
  const unsigned char* FindByMaterialType(LONG material, MaterialBlock::RecordType type) const;

  // red + 256 green + 65536 blue; 0 without a colour record.
  ULONG GetMaterialColor(LONG material) const;
  LONG GetMaterialTransparency(LONG material) const;
  bool GetMaterialCullBackFaces(LONG material) const;
  // From the material's texture record, or from the one a shared-texture record names (one
  // level only); all 0 without one.
  void GetMaterialTextureInfo(LONG material, LONG& columns, LONG& rows, LONG& bytesPerPixel) const;
  // The stored length, the compression type and the stored bytes; 0, 2 and null without one.
  void GetMaterialTextureMap(LONG material, LONG& length, LONG& type, const unsigned char*& data) const;

  bool HasMaterialTextures() const;
  static bool IsTextureCompressed(const unsigned char* record);
  bool IsMaterialBlockCompressed() const;
  // 1 to 3 are taken, other values ignored.
  void PutTextureCompressionType(LONG type) {
    if (type >= 1 && type <= 3) m_compressionType = type;
  }
  LONG GetTextureCompressionType() const { return m_compressionType; }

  // The data area's length once every texture is raw (without a leading length word); -1 when
  // a texture's raw length does not fit 31 bits.
  int64_t UncompressedDataLength() const;

  // Writes the re-encoded block into the caller's table (count + 1 entries) and data area of
  // capacity bytes. A texture that fails to decode, scale or encode, or would not shrink, is
  // written as it was. False, with nothing promised of the outputs, for missing arguments, a
  // raw target type (Compress), a non-finite factor below 1 (Scale) or an output that would not
  // fit the capacity.
  bool CompressMaterialBlocks(int32_t* offsets, unsigned char* data, size_t capacity,
                              ITextureCompression* codec) const;
  bool UnCompressMaterialBlocks(int32_t* offsets, unsigned char* data, size_t capacity,
                                ITextureCompression* codec) const;
  bool ScaleMaterialBlocks(int32_t* offsets, unsigned char* data, size_t capacity, ITextureCompression* codec,
                           double factor) const;
  bool ReCompressMaterialBlocks(int32_t* offsets, unsigned char* data, size_t capacity,
                                ITextureCompression* codec) const;

  // Shared-texture references of the materials from first on move up by first (the union puts
  // the second operand's materials after the first's). The arrays are the caller's, writable.
  HRESULT UpdateSharedTextures(LONG first, LONG count, int32_t* offsets, unsigned char* data, size_t dataLength);

  // A first-revision type-54 buffer in the current material layout. S_OK with `converted`
  // filled; S_FALSE when there is nothing to convert (not type 54, no materials); a buffer that
  // ends early, an empty material or a record type it does not know: VX_E_WRONG_TYPE.
  static HRESULT ConvertFromRev1(const unsigned char* buffer, size_t size, std::vector<unsigned char>& converted);

 private:
  enum class Walk { Current, Rev1 };
  const unsigned char* Find(LONG material, MaterialBlock::RecordType type, bool rev1Types) const;
  const unsigned char* TextureOf(LONG material) const;
  // One block operation: per material, `recode` writes the material's texture anew or answers
  // false to copy it unchanged.
  template <class Recode>
  bool Rewrite(int32_t* offsets, unsigned char* data, size_t capacity, bool lengthWord, Recode&& recode) const;

  LONG m_count;
  const int32_t* m_offsets;
  const unsigned char* m_data;
  size_t m_dataLength;
  LONG m_compressionType;
  // Init's own copy of the table: a buffer's table may sit unaligned.
  std::vector<int32_t> m_table;
};

}  // namespace KOVA
