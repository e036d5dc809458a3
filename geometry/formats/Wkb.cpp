#include "geometry/formats/Wkb.h"

#include <cstring>

namespace KOVA::Wkb {

namespace {

uint64_t Load(const BYTE* p, int bytes, bool bigEndian) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[bigEndian ? bytes - 1 - i : i]) << (8 * i);
  return v;
}

void Store(BYTE* p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

}  // namespace

Fault Reader::ReadByteOrder() {
  if (!Has(1)) return Fault::Truncated;
  BYTE order = m_data[m_position];
  if (order > 1) return Fault::ByteOrder;
  m_bigEndian = order == 0;
  ++m_position;
  return Fault::None;
}

Fault Reader::ReadHeader(std::initializer_list<uint32_t> accepted, uint32_t* type) {
  if (!Has(c_HeaderSize)) return Fault::Truncated;
  const size_t start = m_position;
  const bool wasBigEndian = m_bigEndian;
  Fault f = ReadByteOrder();
  if (f != Fault::None) return f;
  uint32_t word = 0;
  ReadUInt32(word);
  for (uint32_t t : accepted) {
    if (t != word) continue;
    if (type) *type = word;
    return Fault::None;
  }
  m_position = start;
  m_bigEndian = wasBigEndian;
  return Fault::Type;
}

bool Reader::ReadUInt32(uint32_t& v) {
  if (!Has(4)) return false;
  v = static_cast<uint32_t>(Load(m_data + m_position, 4, m_bigEndian));
  m_position += 4;
  return true;
}

bool Reader::ReadDouble(double& v) {
  if (!Has(8)) return false;
  uint64_t bits = Load(m_data + m_position, 8, m_bigEndian);
  std::memcpy(&v, &bits, 8);
  m_position += 8;
  return true;
}

Fault Reader::ReadCount(uint64_t elementSize, uint32_t* count) {
  if (!Has(c_CountSize)) return Fault::Truncated;
  uint32_t n = static_cast<uint32_t>(Load(m_data + m_position, 4, m_bigEndian));
  // Divided rather than multiplied: no element size can make the bound wrap.
  if (elementSize != 0 && n > (Remaining() - c_CountSize) / elementSize) return Fault::Count;
  m_position += c_CountSize;
  *count = n;
  return Fault::None;
}

bool Reader::ReadXYs(uint64_t count, double* xy) {
  if (count > Remaining() / c_XYSize) return false;
  const size_t bytes = static_cast<size_t>(count * c_XYSize);
  if (bytes) std::memcpy(xy, m_data + m_position, bytes);
  if (m_bigEndian) {
    for (uint64_t i = 0; i < 2 * count; ++i) {
      uint64_t bits;
      std::memcpy(&bits, xy + i, 8);
      bits = __builtin_bswap64(bits);
      std::memcpy(xy + i, &bits, 8);
    }
  }
  m_position += bytes;
  return true;
}

bool Writer::WriteHeader(uint32_t type) {
  if (!Room(c_HeaderSize)) return false;
  m_buffer[m_position++] = 1;
  return WriteUInt32(type);
}

bool Writer::WriteUInt32(uint32_t v) {
  if (!Room(4)) return false;
  Store(m_buffer + m_position, v, 4);
  m_position += 4;
  return true;
}

bool Writer::WriteDouble(double v) {
  if (!Room(8)) return false;
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  Store(m_buffer + m_position, bits, 8);
  m_position += 8;
  return true;
}

bool Writer::WritePoint(double x, double y) {
  if (!Room(c_PointSize)) return false;
  WriteHeader(c_Point);
  WriteDouble(x);
  return WriteDouble(y);
}

bool Writer::WriteXYs(const double* xy, uint64_t count) {
  if (count > (m_capacity - m_position) / c_XYSize) return false;
  const size_t bytes = static_cast<size_t>(count * c_XYSize);
  if (bytes) std::memcpy(m_buffer + m_position, xy, bytes);
  m_position += bytes;
  return true;
}

}  // namespace KOVA::Wkb
