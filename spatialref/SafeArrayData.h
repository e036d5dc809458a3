// A SAFEARRAY's data locked for a scope, for the coordinate systems' array forms.
#pragma once

#include <limits>

#include "obcore/wks.h"
#include "vexa/platform/oleauto.h"

namespace KOVA {

// Locks the data on construction and unlocks it on every way out. A failed lock, or a lock
// that yields no data, leaves Data() null (and nothing to unlock), so callers test one thing.
class SafeArrayData {
 public:
  explicit SafeArrayData(SAFEARRAY* array) : m_array(array) {
    if (FAILED(SafeArrayAccessData(array, &m_data)) || !m_data) {
      if (m_data) SafeArrayUnaccessData(array);
      m_data = nullptr;
      m_array = nullptr;
    }
  }
  ~SafeArrayData() {
    if (m_array) SafeArrayUnaccessData(m_array);
  }
  SafeArrayData(const SafeArrayData&) = delete;
  SafeArrayData& operator=(const SafeArrayData&) = delete;
  void* Data() const { return m_data; }

 private:
  SAFEARRAY* m_array;
  void* m_data = nullptr;
};

// One dimension of 16-byte point records: arrays of records, or of 16-byte plain cells without
// references, as the other point forms of the library take them.
inline bool vxIsPointVector(SAFEARRAY* a) {
  if (SafeArrayGetDim(a) != 1 || SafeArrayGetElemsize(a) != sizeof(WKSPoint)) return false;
  if (a->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT)) return false;
  VARTYPE vt = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(a, &vt))) return (a->fFeatures & FADF_HAVEVARTYPE) == 0;
  return vt == VT_RECORD || vt == VT_DECIMAL;
}

// The element count of a one-dimensional array, -1 when it does not fit a LONG.
inline LONG vxArrayCount(SAFEARRAY* a) {
  ULONG n = a->rgsabound[0].cElements;
  return n > static_cast<ULONG>(std::numeric_limits<LONG>::max()) ? -1 : static_cast<LONG>(n);
}

// The automation form of a point-array operation: call(count, points) on the locked data of a
// point vector; E_POINTER without an array, E_INVALIDARG for any other array.
template <class F>
HRESULT vxWithPointArray(SAFEARRAY** points, F&& call) {
  if (!points || !*points) return E_POINTER;
  SAFEARRAY* array = *points;
  if (!vxIsPointVector(array)) return E_INVALIDARG;
  LONG n = vxArrayCount(array);
  if (n < 0) return E_INVALIDARG;
  SafeArrayData access(array);
  if (!access.Data()) return E_INVALIDARG;
  return call(n, static_cast<WKSPoint*>(access.Data()));
}

}  // namespace KOVA
