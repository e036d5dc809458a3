// Part-by-part reading of a multipatch for renderers and exporters, on the buffer's sections as
// plain arrays: counts, each part's kind, priority and material, each vertex with its M, normal,
// texture vertex and ID, and the decoded pixels of one texture at a time.
//
// A vertex index given with a part is checked against that part's own point count, so it never
// reads into the next part; texture vertices are read with the stride of the texture dimension.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry3d/multipatch/MultiPatchUtility.h"
#include "obcore/wks.h"
#include "vexa/patches.h"

namespace KOVA {

// The sections a multipatch holds; null pointers for absent ones.
struct PatchSections {
  int32_t parts = 0, points = 0;
  const int32_t* partStarts = nullptr;
  const int32_t* descriptors = nullptr;
  const WKSPoint* xy = nullptr;
  const double* zs = nullptr;
  int32_t mCount = 0;
  const double* ms = nullptr;
  int32_t idCount = 0;
  const int32_t* ids = nullptr;
  int32_t normalCount = 0;
  const float* normals = nullptr;  // x, y, z per point
  int32_t textureCount = 0, textureDimension = 0;
  const int32_t* textureStarts = nullptr;  // one per part
  const float* textureCoords = nullptr;    // dimension per texture vertex
};

class PatchInfo {
 public:
  explicit PatchInfo(const PatchSections& s) : m_s(s) {}

  bool ValidPatch(LONG patch) const { return patch >= 0 && patch < m_s.parts && m_s.partStarts; }
  // The part's point count (the last part counts to the end); 0 for an invalid part.
  LONG PatchVertexCount(LONG patch) const;
  // Bits 0-3 of the descriptor as a signed 4-bit value; bits 10-15 as a signed 6-bit value;
  // bits 16-31 unsigned.
  LONG PatchType(LONG patch) const;
  LONG PatchPriority(LONG patch) const;
  LONG PatchMaterialIndex(LONG patch) const;
  // The vertex's absolute index when the part and the vertex within it are valid, else -1.
  LONG VertexIndex(LONG patch, LONG vertex) const;
  // Zeros (and a normal of 0, 0, 1) for whatever is out of range.
  WKSPointZ PatchVertex(LONG patch, LONG vertex) const;
  double PatchM(LONG patch, LONG vertex) const;
  LONG PatchVertexID(LONG patch, LONG vertex) const;
  void PatchNormal(LONG patch, LONG vertex, double* x, double* y, double* z) const;
  LONG PatchTextureVertexCount(LONG patch) const;
  // The first two coordinates of the texture vertex (the second 0 for dimension 1).
  WKSPoint PatchTextureVertex(LONG patch, LONG vertex) const;

 private:
  PatchSections m_s;
};

// The last decoded texture of a multipatch, keyed by its material index.
class SavedTexture {
 public:
  LONG Id() const { return m_id; }
  void Clear() {
    m_id = -1;
    m_columns = m_rows = m_bytesPerPixel = 0;
    m_pixels.clear();
  }
  // Decodes the material's texture (followed through one shared-texture record) into pixels.
  // A material without a texture, with stored bytes fewer than its raw pixels, or whose
  // decoding fails is remembered with no pixels, so its pixel queries answer 0.
  void Decode(const MultiPatchUtility& materials, LONG material, ITextureCompression* codec);
  // The pixel's bytes, the first in bits 0-7 (at most four); 0 off the texture.
  ULONG GetPixel(LONG row, LONG column) const;

 private:
  LONG m_id = -1;
  LONG m_columns = 0, m_rows = 0, m_bytesPerPixel = 0;
  std::vector<uint8_t> m_pixels;
};

}  // namespace KOVA
