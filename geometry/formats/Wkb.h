// Well-known binary: the byte order byte, the geometry type word and the counts that every
// geometry's form starts with, read and written in one place with one set of checks. Each
// geometry reports a fault with its own result code and message, as its callers know it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "vexa/platform/windows.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the point reader loads little-endian words as they lie");

namespace KOVA::Wkb {

// The type words the library reads and writes: two-dimensional forms only, so a Z or M word
// (1001, 0x80000001, ...) is a wrong type.
enum : uint32_t { c_Point = 1, c_LineString = 2, c_Polygon = 3, c_MultiPoint = 4, c_MultiLineString = 5,
                  c_MultiPolygon = 6 };

inline constexpr uint64_t c_HeaderSize = 5;                  // byte order, type word
inline constexpr uint64_t c_CountSize = 4;
inline constexpr uint64_t c_PointSize = c_HeaderSize + 16;   // header, X, Y

// A multipoint of n points: header, count and n point forms.
inline constexpr uint64_t MultiPointSize(uint64_t n) { return c_HeaderSize + c_CountSize + c_PointSize * n; }
// X and Y of one vertex inside a line string or ring.
inline constexpr uint64_t c_XYSize = 16;
// A line string of n points, or a polygon's header and ring count.
inline constexpr uint64_t LineStringSize(uint64_t n) { return c_HeaderSize + c_CountSize + c_XYSize * n; }
inline constexpr uint64_t c_PolygonHeadSize = c_HeaderSize + c_CountSize;
// A polygon of one ring of n points.
inline constexpr uint64_t SingleRingPolygonSize(uint64_t n) { return c_HeaderSize + 2 * c_CountSize + 16 * n; }

enum class Fault {
  None,
  Truncated,  // fewer bytes left than the next field needs
  ByteOrder,  // an order byte other than 0 (big-endian) or 1 (little-endian)
  Type,       // a type word the caller does not take
  Count,      // more elements than the bytes left can hold
};

// Reads from the caller's bytes without changing them. Every read checks the length first;
// a failed read moves nothing.
class Reader {
 public:
  Reader(const BYTE* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

  uint64_t Remaining() const { return m_size - m_position; }
  bool Has(uint64_t bytes) const { return bytes <= Remaining(); }
  size_t Position() const { return m_position; }

  // An order byte; the numbers after it are read in that order.
  Fault ReadByteOrder();
  // An order byte and a type word that must be one of `accepted`.
  Fault ReadHeader(std::initializer_list<uint32_t> accepted, uint32_t* type = nullptr);
  bool ReadUInt32(uint32_t& v);
  bool ReadDouble(double& v);
  // A count of elements of elementSize bytes each: refused unless all of them can follow.
  Fault ReadCount(uint64_t elementSize, uint32_t* count);
  // A whole point form (order byte, type word 1, X, Y) in one step, as the vertex loops of
  // multipart forms need it; a fault moves nothing and leaves x and y as they were.
  inline Fault ReadPoint(double& x, double& y);
  // count X, Y pairs into xy (2 count doubles) in the order in force; the length is checked
  // first, and a short buffer moves nothing.
  bool ReadXYs(uint64_t count, double* xy);
  // Passes over bytes that are there; refused whole when fewer are left.
  bool Skip(uint64_t bytes) {
    if (!Has(bytes)) return false;
    m_position += static_cast<size_t>(bytes);
    return true;
  }

 private:
  const BYTE* m_data;
  size_t m_size;
  size_t m_position = 0;
  bool m_bigEndian = false;
};

Fault Reader::ReadPoint(double& x, double& y) {
  if (!Has(c_PointSize)) return Fault::Truncated;
  const BYTE* p = m_data + m_position;
  if (p[0] > 1) return Fault::ByteOrder;
  const bool big = p[0] == 0;
  uint32_t word;
  uint64_t bx, by;
  std::memcpy(&word, p + 1, 4);
  std::memcpy(&bx, p + 5, 8);
  std::memcpy(&by, p + 13, 8);
  if (big) {
    word = __builtin_bswap32(word);
    bx = __builtin_bswap64(bx);
    by = __builtin_bswap64(by);
  }
  if (word != c_Point) return Fault::Type;
  std::memcpy(&x, &bx, 8);
  std::memcpy(&y, &by, 8);
  m_bigEndian = big;
  m_position += c_PointSize;
  return Fault::None;
}

// Writes little-endian forms into the caller's buffer; nothing goes past its capacity (a
// write that would is refused whole). Callers check the capacity against the form's size
// first, so that a small buffer is refused before anything is written.
class Writer {
 public:
  Writer(BYTE* buffer, size_t capacity) : m_buffer(buffer), m_capacity(buffer ? capacity : 0) {}

  bool WriteHeader(uint32_t type);
  bool WriteUInt32(uint32_t v);
  bool WriteDouble(double v);
  // A whole point form.
  bool WritePoint(double x, double y);
  // count X, Y pairs from xy, as the vertices of a line string or ring.
  bool WriteXYs(const double* xy, uint64_t count);
  size_t Position() const { return m_position; }

 private:
  bool Room(size_t bytes) const { return bytes <= m_capacity - m_position; }

  BYTE* m_buffer;
  size_t m_capacity;
  size_t m_position = 0;
};

}  // namespace KOVA::Wkb
