// What the multipatch's part-by-part reads keep beside its buffer: a MultiPatchUtility bound
// to the current material block before each query (a block that does not validate answers
// defaults), its aligned copy of the offsets table, and the last decoded texture, keyed by
// material index and dropped whenever the buffer changes.
#pragma once

#include <cstring>
#include <vector>

#include "geometry3d/multipatch/MultiPatchBuffer.h"
#include "geometry3d/multipatch/MultiPatchUtility.h"
#include "geometry3d/multipatch/PatchInfo.h"

namespace KOVA {

class MultiPatchInfoReader {
 public:
  MultiPatchInfoReader() = default;
  // A copy starts empty: it decodes from its own buffer.
  MultiPatchInfoReader(const MultiPatchInfoReader&) {}
  MultiPatchInfoReader& operator=(const MultiPatchInfoReader&) {
    Drop();
    return *this;
  }

  // The buffer changed.
  void Drop() { m_saved.Clear(); }

  static PatchInfo Sections(const MultiPatchFormat::MultiPatchBuffer& buffer);
  const MultiPatchUtility& Materials(const MultiPatchFormat::MultiPatchBuffer& buffer);
  // The pixel's bytes (the first in bits 0-7); 0 off the texture or for one that cannot be decoded.
  ULONG Pixel(const MultiPatchFormat::MultiPatchBuffer& buffer, LONG material, LONG row, LONG column);

 private:
  MultiPatchUtility m_materials;
  std::vector<int32_t> m_table;
  SavedTexture m_saved;
};

}  // namespace KOVA
