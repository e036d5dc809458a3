// The ring groups of a multipatch as rules on its part kinds: which rings begin a group, which
// follow one, and the beginning rings a listing names. No COM object is involved.
#pragma once

#include <cstdint>
#include <vector>

namespace KOVA::MultiPatchFormat {

// The ring type (4, 8, 16, 32) of a part kind; 0 for a part that is no ring.
int32_t RingTypeOfKind(int32_t kind);
// The part kind of a ring type; -1 for a value that names no ring type.
int32_t KindOfRingType(int32_t type);
// Whether the ring part begins a group: outer and first rings do, inner rings never; a ring
// (kind 5) does unless the rings right before it, read backwards, are rings up to a first ring.
bool BeginsGroup(const std::vector<int32_t>& kinds, int32_t part);
// The beginning rings a listing names for the mask, in part order: outer rings (mask 16) and
// first rings (mask 4); rings (mask 8) only while no outer or first ring has come before them.
std::vector<int32_t> ListedBeginningRings(const std::vector<int32_t>& kinds, int32_t mask);
// The rings right after a beginning ring of the follower kind (inner rings after an outer ring,
// rings after a first ring); none for a beginning ring of kind 5.
int32_t FollowerCount(const std::vector<int32_t>& kinds, int32_t part);
// The leader of a following ring: walking back over its own kind to the first part of the
// leader kind; -1 when another kind or the first part comes first.
int32_t LeaderOf(const std::vector<int32_t>& kinds, int32_t part);

}  // namespace KOVA::MultiPatchFormat
