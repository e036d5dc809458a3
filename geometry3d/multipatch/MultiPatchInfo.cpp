/*
 * Casts the byte offsets of a parsed layout to typed pointers, and answers material and pixel
 * queries from the same bytes. A pixel query binds the material table first, decodes the texture
 * only when the saved one has another material index, then reads from the saved copy. That index
 * is the whole key, so Drop has to run between a buffer change and the next pixel query. The
 * section pointers lead into the buffer and hold only while its bytes stay in place.
 */
#include "geometry3d/multipatch/MultiPatchInfo.h"

#include "geometry3d/multipatch/Compression.h"

namespace KOVA {

PatchInfo MultiPatchInfoReader::Sections(const MultiPatchFormat::MultiPatchBuffer& buffer) {
  const MultiPatchFormat::Layout& l = buffer.Sections();
  const BYTE* base = buffer.Base();
  PatchSections s;
  if (!base) return PatchInfo(s);
  // Offset 0 stands for an absent section; it must become null, since base + 0 would point at the
  // header.
  auto at = [base](uint64_t offset) { return offset ? base + offset : nullptr; };
  s.parts = l.parts;
  s.points = l.points;
  s.partStarts = reinterpret_cast<const int32_t*>(at(l.partStarts));
  s.descriptors = reinterpret_cast<const int32_t*>(at(l.descriptors));
  s.xy = reinterpret_cast<const WKSPoint*>(at(l.xy));
  s.zs = reinterpret_cast<const double*>(at(l.zs));
  s.mCount = l.mCount;
  s.ms = reinterpret_cast<const double*>(at(l.ms));
  s.idCount = l.idCount;
  s.ids = reinterpret_cast<const int32_t*>(at(l.ids));
  s.normalCount = l.normalCount;
  s.normals = reinterpret_cast<const float*>(at(l.normals));
  if (l.textureBlock) {
    s.textureCount = l.textureCount;
    s.textureDimension = l.textureDimension;
    s.textureStarts = reinterpret_cast<const int32_t*>(at(l.textureStarts));
    s.textureCoords = reinterpret_cast<const float*>(at(l.textureCoords));
  }
  return PatchInfo(s);
}

const MultiPatchUtility& MultiPatchInfoReader::Materials(const MultiPatchFormat::MultiPatchBuffer& buffer) {
  const MultiPatchFormat::Layout& l = buffer.Sections();
  const BYTE* base = buffer.Base();
  if (!base || l.materialCount < 1) {
    m_materials.Clear();
    return m_materials;
  }
  // The table may sit unaligned in the buffer.
  m_table.resize(size_t(l.materialCount) + 1);
  // The table has one entry more than there are materials: 3 materials copy 4 offsets, 16 bytes.
  std::memcpy(m_table.data(), base + l.materialOffsets, m_table.size() * sizeof(int32_t));
  m_materials.InitMaterialInfo(l.materialCount, m_table.data(), base + l.materialData, l.materialLength);
  return m_materials;
}

ULONG MultiPatchInfoReader::Pixel(const MultiPatchFormat::MultiPatchBuffer& buffer, LONG material, LONG row,
                                  LONG column) {
  const MultiPatchUtility& materials = Materials(buffer);
  if (material < 0 || material >= materials.MaterialCount()) return 0;
  if (m_saved.Id() != material) {
    Compression codec(nullptr);
    m_saved.Decode(materials, material, &codec);
  }
  return m_saved.GetPixel(row, column);
}

}  // namespace KOVA
