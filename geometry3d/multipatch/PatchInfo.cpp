/*
 * Answers queries about a multipatch's parts and vertices from plain arrays, and keeps the pixels
 * of one decoded texture. Vertex queries pass through VertexIndex, which turns a part and a vertex
 * within it into an absolute index or -1; M, ID and normal then check that index against their own
 * section's count. Texture vertices have their own starts and counts and take a separate path.
 * PatchInfo holds only pointers, so the arrays must outlive it. SavedTexture answers 0 for each
 * pixel until Decode has succeeded.
 */
#include "geometry3d/multipatch/PatchInfo.h"

#include <cstring>
#include <new>

namespace KOVA {

namespace {
// Sign-extends the low `bits` bits.
LONG Signed(uint32_t value, int bits) {
  // Flipping the sign bit and subtracting it extends the sign: with 4 bits, 15 becomes 7 - 8 = -1
  // and 5 becomes 13 - 8 = 5. `bits` must lie between 1 and 31 for the shifts to be defined.
  uint32_t m = 1u << (bits - 1);
  value &= (1u << bits) - 1;
  return static_cast<LONG>((value ^ m)) - static_cast<LONG>(m);
}

// A double of the shape bytes: its sections lie on 4-byte boundaries, so no double is read in place.
double Load(const double* at) {
  double v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
}  // namespace

LONG PatchInfo::PatchVertexCount(LONG patch) const {
  if (!ValidPatch(patch)) return 0;
  // The 64-bit difference can't overflow, and starts that run backwards give 0. With starts 0 and
  // 4 and 10 points, part 1 has 6.
  int64_t begin = m_s.partStarts[patch];
  int64_t end = patch + 1 < m_s.parts ? m_s.partStarts[patch + 1] : m_s.points;
  return end > begin ? LONG(end - begin) : 0;
}

LONG PatchInfo::PatchType(LONG patch) const {
  return ValidPatch(patch) && m_s.descriptors ? Signed(uint32_t(m_s.descriptors[patch]), 4) : 0;
}
LONG PatchInfo::PatchPriority(LONG patch) const {
  // Signed masks off the material bits left above the priority: descriptor 0x00050C02 gives type
  // 2, priority 3 and material 5.
  return ValidPatch(patch) && m_s.descriptors ? Signed(uint32_t(m_s.descriptors[patch]) >> 10, 6) : 0;
}
LONG PatchInfo::PatchMaterialIndex(LONG patch) const {
  return ValidPatch(patch) && m_s.descriptors ? LONG(uint32_t(m_s.descriptors[patch]) >> 16) : 0;
}

LONG PatchInfo::VertexIndex(LONG patch, LONG vertex) const {
  // An invalid part has a count of 0, so this test turns it away as well, before partStarts is
  // read.
  if (vertex < 0 || vertex >= PatchVertexCount(patch)) return -1;
  int64_t i = int64_t(m_s.partStarts[patch]) + vertex;
  // The count is only a difference of starts, so it doesn't prove that the start itself lies
  // within the points: a part from 12 to 14 among 10 points has count 2, yet its vertices give -1.
  return i >= 0 && i < m_s.points ? LONG(i) : -1;
}

WKSPointZ PatchInfo::PatchVertex(LONG patch, LONG vertex) const {
  LONG i = VertexIndex(patch, vertex);
  if (i < 0 || !m_s.xy) return {0, 0, 0};
  const double* xy = reinterpret_cast<const double*>(m_s.xy) + 2 * i;
  return {Load(xy), Load(xy + 1), m_s.zs ? Load(m_s.zs + i) : 0.0};
}

double PatchInfo::PatchM(LONG patch, LONG vertex) const {
  LONG i = VertexIndex(patch, vertex);
  return i >= 0 && i < m_s.mCount && m_s.ms ? Load(m_s.ms + i) : 0.0;
}

LONG PatchInfo::PatchVertexID(LONG patch, LONG vertex) const {
  LONG i = VertexIndex(patch, vertex);
  return i >= 0 && i < m_s.idCount && m_s.ids ? m_s.ids[i] : 0;
}

void PatchInfo::PatchNormal(LONG patch, LONG vertex, double* x, double* y, double* z) const {
  *x = 0;
  *y = 0;
  *z = 1;
  // The default normal is already written, so each early return leaves 0, 0, 1. The three pointers
  // must not be null.
  LONG i = VertexIndex(patch, vertex);
  if (i < 0 || i >= m_s.normalCount || !m_s.normals) return;
  *x = m_s.normals[3 * size_t(i)];
  *y = m_s.normals[3 * size_t(i) + 1];
  *z = m_s.normals[3 * size_t(i) + 2];
}

LONG PatchInfo::PatchTextureVertexCount(LONG patch) const {
  if (m_s.textureCount < 1 || !ValidPatch(patch) || !m_s.textureStarts) return 0;
  int64_t begin = m_s.textureStarts[patch];
  int64_t end = patch + 1 < m_s.parts ? m_s.textureStarts[patch + 1] : m_s.textureCount;
  // Both ends are checked here, so PatchTextureVertex can index the coordinates without a second
  // test.
  if (begin < 0 || end > m_s.textureCount || end <= begin) return 0;
  return LONG(end - begin);
}

WKSPoint PatchInfo::PatchTextureVertex(LONG patch, LONG vertex) const {
  if (vertex < 0 || vertex >= PatchTextureVertexCount(patch) || !m_s.textureCoords || m_s.textureDimension < 1)
    return {0, 0};
  size_t t = size_t(m_s.textureStarts[patch]) + size_t(vertex);
  // With dimension 3, start 4 and vertex 2, t is 6 and the coordinates begin at float 18; the
  // third one is passed over.
  const float* c = m_s.textureCoords + t * size_t(m_s.textureDimension);
  return {c[0], m_s.textureDimension > 1 ? double(c[1]) : 0.0};
}

void SavedTexture::Decode(const MultiPatchUtility& materials, LONG material, ITextureCompression* codec) {
  Clear();
  // Set before anything can fail, so Id() names this material even when no pixels result.
  m_id = material;
  LONG columns, rows, bpp, length, type;
  const unsigned char* stored;
  materials.GetMaterialTextureInfo(material, columns, rows, bpp);
  materials.GetMaterialTextureMap(material, length, type, stored);
  int64_t raw = MaterialBlock::RawTextureLength(bpp, columns, rows);
  if (!stored || bpp < 1 || columns < 1 || rows < 1 || length < 1 || raw > INT32_MAX) return;
  // No more pixels than the stored bytes can give: raw ones one for one, deflated ones at most
  // 1032 to one (deflate's largest ratio); a hostile size never reaches the allocator.
  const int64_t most = MaterialBlock::IsCompressedType(type) ? int64_t(length) * 1032 + 64 : int64_t(length);
  // A compressed 1024 x 1024 texture of 3 bytes a pixel needs 3,145,728 bytes: 3,048 stored bytes
  // are refused, 3,049 go on.
  if (raw > most) return;
  std::vector<uint8_t> pixels;
  try {
    pixels.resize(size_t(raw));
  } catch (const std::bad_alloc&) {
    return;
  }
  if (!MaterialBlock::IsCompressedType(type)) {
    // Stored raw: only as many bytes as the record holds.
    if (length < raw) return;
    std::memcpy(pixels.data(), stored, size_t(raw));
  } else if (!codec || codec->UncompressTexture(type, columns, rows, bpp, length, stored, LONG(raw),
                                                pixels.data()) != S_OK) {
    return;
  }
  // Sizes and pixels change together, and only after success, which GetPixel relies on when it
  // indexes.
  m_columns = columns;
  m_rows = rows;
  m_bytesPerPixel = bpp;
  m_pixels.swap(pixels);
}

ULONG SavedTexture::GetPixel(LONG row, LONG column) const {
  if (m_pixels.empty() || row < 0 || row >= m_rows || column < 0 || column >= m_columns) return 0;
  // Rows follow one another without padding: at 4 columns and 3 bytes a pixel, row 1, column 2
  // begins at byte 18.
  const uint8_t* p = m_pixels.data() + (size_t(row) * size_t(m_columns) + size_t(column)) * size_t(m_bytesPerPixel);
  ULONG v = 0;
  // Bytes 0x11, 0x22, 0x33 give 0x332211; the limit of 4 keeps the shift within 32 bits.
  for (LONG k = 0; k < m_bytesPerPixel && k < 4; ++k) v |= ULONG(p[k]) << (8 * k);
  return v;
}

}  // namespace KOVA
