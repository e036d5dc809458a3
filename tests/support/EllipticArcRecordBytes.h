// The type-5 curve record of an elliptic arc as plain bytes, for the tests that write records
// by hand and read back what an arc exported: type word, five doubles, flag word.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "vexa/platform/windows.h"

namespace vxtest {
inline namespace elliptic_arc_record_bytes_h {

// n bytes appended to a record being built.
inline void Append(std::vector<BYTE>& out, const void* bytes, size_t n) {
  const BYTE* b = static_cast<const BYTE*>(bytes);
  out.insert(out.end(), b, b + n);
}

struct EllipticArcRecordBody {
  int32_t type = 5;
  double d[5] = {};
  uint32_t flags = 0;
};

inline std::vector<BYTE> EllipticArcRecord(const EllipticArcRecordBody& b) {
  std::vector<BYTE> out(48);
  std::memcpy(out.data(), &b.type, 4);
  std::memcpy(out.data() + 4, b.d, 40);
  std::memcpy(out.data() + 44, &b.flags, 4);
  return out;
}

inline EllipticArcRecordBody ParseEllipticArcRecord(const std::vector<BYTE>& bytes) {
  EllipticArcRecordBody b;
  std::memcpy(&b.type, bytes.data(), 4);
  std::memcpy(b.d, bytes.data() + 4, 40);
  std::memcpy(&b.flags, bytes.data() + 44, 4);
  return b;
}

}  // namespace elliptic_arc_record_bytes_h
}  // namespace vxtest
