// What the relational and distance dispatchers share: the reads every dispatcher makes of its
// operands, the call of a table row under the exception guard, and the refusals' records.
#pragma once

#include "geometry/operators/PairTable.h"
#include "vexa/geometry.h"

namespace KOVA::PairDispatch {

inline constexpr const wchar_t* c_source = c_PairDispatchSource;

// The type code; 0 when the geometry does not answer.
int TypeOf(IGeometry* g);
// get_IsEmpty's HRESULT is the answer: S_OK means empty.
bool IsEmpty(IGeometry* g);
// The geometry's box (empty for an empty geometry).
WKSEnvelope BoxOf(IGeometry* g);

// The row's kernel on the operands in its order, guarded: an exception becomes E_OUTOFMEMORY or
// E_FAIL with a record for iid; a kernel's E_INVALIDARG (another maker's curve) and E_FAIL get
// theirs. A row without a kernel answers E_NOTIMPL with its record. The operands' facts (may
// be null), in the caller's order, reach the kernel in its own.
HRESULT CallRow(const PairRow& row, IGeometry* a, IGeometry* b, bool is3D, REFIID iid, PairAnswer& answer,
                const PairFacts* factsA = nullptr, const PairFacts* factsB = nullptr);

}  // namespace KOVA::PairDispatch
