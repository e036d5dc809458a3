// The SAFEARRAY side of the 3D transformation's automation forms: every array is checked
// (one dimension, element type and size, counts) before its data is touched, and the data is
// held locked only for the length of one call.
#pragma once

#include "vexa/platform/oleauto.h"
#include "vexa/platform/windows.h"

namespace KOVA {

// What an array is checked for.
enum class ArrayKind {
  Doubles,   // VT_R8, 8-byte elements
  Integers,  // VT_I4, 4-byte elements
  Objects,   // VT_UNKNOWN or VT_DISPATCH, pointer-sized elements
  PointZ,    // WKSPointZ records: VT_R8 triples (element count a multiple of 3) or 24-byte records
};

// A one-dimensional array of the kind asked, with its data accessed (locked) until the end of
// the scope. Check answers E_POINTER for a null pointer or array, E_INVALIDARG for the wrong
// dimensions, element type or size, S_OK with the data otherwise.
class LockedArray {
 public:
  LockedArray() = default;
  ~LockedArray() {
    if (m_array) SafeArrayUnaccessData(m_array);
  }
  LockedArray(const LockedArray&) = delete;
  LockedArray& operator=(const LockedArray&) = delete;

  // E_POINTER, E_INVALIDARG or S_OK as above; on S_OK Data() and Count() are valid.
  HRESULT Open(SAFEARRAY** array, ArrayKind kind);
  // The elements (for PointZ: the points).
  LONG Count() const { return m_count; }
  // The values the elements hold: doubles for PointZ.
  LONG Values() const { return m_values; }
  void* Data() const { return m_data; }

 private:
  SAFEARRAY* m_array = nullptr;
  void* m_data = nullptr;
  LONG m_count = 0;
  LONG m_values = 0;
};

}  // namespace KOVA
