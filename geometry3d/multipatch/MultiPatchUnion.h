// The union of two multipatches as values: their parts, one after the other, in one new
// current-form buffer, every per-point section made to cover all points, the second's material
// indexes moved past the first's and the two material blocks joined.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry3d/multipatch/MultiPatchBuffer.h"

namespace KOVA::MultiPatchFormat {

// One operand: a current-form buffer and its parsed layout (ParseLayout).
struct UnionOperand {
  const BYTE* bytes = nullptr;
  Layout layout;
};

// Writes the union of a and b into out. A side without Ms gives each of its points the union's
// M minimum, without IDs 0, without normals those of its parts (ComputePartsNormals); texture
// coordinates of the lesser dimension are widened with zeros; a material block's leading length
// word is dropped from both before they are joined, so the first operand's last material ends
// where the second's first begins. E_OUTOFMEMORY when there is no memory, E_INVALIDARG when the
// result would not fit 31 bits.
HRESULT UniteBuffers(const UnionOperand& a, const UnionOperand& b, std::vector<BYTE>& out);

}  // namespace KOVA::MultiPatchFormat
