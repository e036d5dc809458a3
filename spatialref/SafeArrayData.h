// A SAFEARRAY's data locked for a scope, for the coordinate systems' array forms.
#pragma once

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

}  // namespace KOVA
