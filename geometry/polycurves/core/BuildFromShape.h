// Parts built straight into a store from plain values: what a builder that has computed a
// part's segments writes in one edit, with no segment object made for any of them.
#pragma once

#include <cstddef>

#include "geometry/polycurves/core/CoreTypes.h"
#include "geometry/polycurves/core/PartStore.h"

namespace KOVA::PolyCore {

// The curves appended after the store's last segment as curve records, in one edit: each
// record its value's ends, the entries of the side arrays the store holds empty. Throws
// std::bad_alloc having changed nothing.
void AppendCurveRecords(PartStore& store, const CurveValue* curves, size_t n);

}  // namespace KOVA::PolyCore
