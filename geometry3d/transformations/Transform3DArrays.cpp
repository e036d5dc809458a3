/*
 * Validates a SAFEARRAY against the requested kind, then locks it and records its data pointer and
 * counts. The checks run before the lock, so a refused array is left unlocked, and the destructor
 * gives back whatever lock was taken.
 */
#include "geometry3d/transformations/Transform3DArrays.h"

#include <limits>

#include "obcore/wks.h"

namespace KOVA {

HRESULT LockedArray::Open(SAFEARRAY** array, ArrayKind kind) {
  if (!array || !*array) return E_POINTER;
  SAFEARRAY* a = *array;
  if (SafeArrayGetDim(a) != 1) return E_INVALIDARG;
  VARTYPE vt = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(a, &vt))) return E_INVALIDARG;
  const UINT size = SafeArrayGetElemsize(a);
  const ULONG elements = a->rgsabound[0].cElements;
  constexpr LONG c_most = std::numeric_limits<LONG>::max();
  if (elements > static_cast<ULONG>(c_most)) return E_INVALIDARG;
  LONG count = static_cast<LONG>(elements), values = count;
  switch (kind) {
    case ArrayKind::Doubles:
      if (vt != VT_R8 || size != sizeof(double)) return E_INVALIDARG;
      break;
    case ArrayKind::Integers:
      if (vt != VT_I4 || size != sizeof(LONG)) return E_INVALIDARG;
      break;
    case ArrayKind::Objects:
      if ((vt != VT_UNKNOWN && vt != VT_DISPATCH) || size != sizeof(void*)) return E_INVALIDARG;
      break;
    case ArrayKind::PointZ:
      if (vt == VT_R8 && size == sizeof(double)) {
        // Twelve doubles make 4 points while the value count stays 12; 7 doubles are refused
        // because they do not form whole triples.
        if (count % 3 != 0) return E_INVALIDARG;
        count /= 3;
      } else if (vt == VT_RECORD && size == sizeof(WKSPointZ)) {
        // Dividing first keeps 3 * count within a LONG, so at most 715827882 records pass.
        if (count > c_most / 3) return E_INVALIDARG;
        values = 3 * count;
      } else {
        return E_INVALIDARG;
      }
      break;
  }
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(a, &data))) return E_INVALIDARG;
  // Stored before the null check below, so that the destructor also unlocks an array whose lock
  // succeeded without giving any data.
  m_array = a;
  m_data = data;
  if (!data && count > 0) return E_POINTER;
  m_count = count;
  m_values = values;
  return S_OK;
}

}  // namespace KOVA
