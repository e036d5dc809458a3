// Well-known binary: the byte order byte, the geometry type word and the counts that every
// geometry's form starts with, read and written in one place with one set of checks. Each
// geometry reports a fault with its own result code and message, as its callers know it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "vexa/platform/windows.h"

struct ISpatialReference;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the reader copies little-endian doubles as they lie");

namespace KOVA::Wkb {

// The base types the library reads and writes. Its writers write them two-dimensional; its
// readers also take the Z, M and ZM flavours peers write (see DecodeType).
enum : uint32_t { c_Point = 1, c_LineString = 2, c_Polygon = 3, c_MultiPoint = 4, c_MultiLineString = 5,
                  c_MultiPolygon = 6 };

// The extended type word's flags; the Z flag alone on a plain type is also the old 2.5D code.
inline constexpr uint32_t c_ZFlag = 0x80000000u;
inline constexpr uint32_t c_MFlag = 0x40000000u;
inline constexpr uint32_t c_SridFlag = 0x20000000u;

// The Z and M a form carries beside X and Y, as its type word says.
struct Dims {
  bool z = false;
  bool m = false;
  constexpr uint32_t Ordinates() const { return 2u + (z ? 1u : 0u) + (m ? 1u : 0u); }
  constexpr bool Plain() const { return !z && !m; }
  bool operator==(const Dims&) const = default;
};

// What a type word says: the base type, its Z and M, and whether a 4-byte SRID follows it.
struct TypeCode {
  uint32_t type = 0;
  Dims dims;
  bool hasSrid = false;
};

// Decodes a type word of any flavour: ISO (type + 1000 for Z, + 2000 for M, + 3000 for ZM) or
// extended (the flags above on the plain type). A word that mixes the two, carries another
// high bit or names no base type from 1 to 7 is refused (false, nothing written).
bool DecodeType(uint32_t word, TypeCode* code);

// A header as read: the decoded type word and, when flagged, the SRID that followed it.
struct Header {
  uint32_t type = 0;
  Dims dims;
  bool hasSrid = false;
  uint32_t srid = 0;
};

inline constexpr uint64_t c_HeaderSize = 5;                  // byte order, type word
inline constexpr uint64_t c_CountSize = 4;
inline constexpr uint64_t c_PointSize = c_HeaderSize + 16;   // header, X, Y

// A whole point form of these dimensions, as a multipoint's members are.
inline constexpr uint64_t PointSize(Dims d) { return c_HeaderSize + 8 * static_cast<uint64_t>(d.Ordinates()); }
// A multipoint of n points: header, count and n point forms.
inline constexpr uint64_t MultiPointSize(uint64_t n) { return c_HeaderSize + c_CountSize + c_PointSize * n; }
// X and Y of one vertex inside a line string or ring.
inline constexpr uint64_t c_XYSize = 16;
// One vertex of these dimensions inside a line string or ring.
inline constexpr uint64_t VertexSize(Dims d) { return 8 * static_cast<uint64_t>(d.Ordinates()); }
// A line string of n points, or a polygon's header and ring count.
inline constexpr uint64_t LineStringSize(uint64_t n) { return c_HeaderSize + c_CountSize + c_XYSize * n; }
inline constexpr uint64_t c_PolygonHeadSize = c_HeaderSize + c_CountSize;
// A polygon of one ring of n points.
inline constexpr uint64_t SingleRingPolygonSize(uint64_t n) { return c_HeaderSize + 2 * c_CountSize + 16 * n; }

// Whether a form's SRID may be read into a geometry of spatial reference `own`: 0 names none,
// any other must be own's factory code. Skipping an SRID that names another system would put
// the coordinates into the wrong one, so the readers refuse it and the caller chooses.
bool SridIsOwn(uint32_t srid, ISpatialReference* own);

// A Z or M value as the shape buffer's readers take it: the no-data values below -1e38 that
// older writers use become the library's NaN; everything else, NaN included, stays as written.
double AttributeValue(double v);

enum class Fault {
  None,
  Truncated,  // fewer bytes left than the next field needs
  ByteOrder,  // an order byte other than 0 (big-endian) or 1 (little-endian)
  Type,       // a type word the caller does not take
  Count,      // more elements than the bytes left can hold
  Dims,       // a member whose Z and M are not those of the form that holds it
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
  // An order byte and a type word of any flavour whose base type is one of `accepted`, and
  // the SRID when the word flags one; a fault moves nothing and leaves `header` as it was.
  Fault ReadHeader(std::initializer_list<uint32_t> accepted, Header* header);
  // The same for a reader whose form has no room for Z or M (a box): only two-dimensional
  // words without an SRID are taken.
  Fault ReadPlainHeader(std::initializer_list<uint32_t> accepted);
  // The header of a member of a multipart form: its own order byte, the base type given and
  // the holder's dimensions (in either flavour), no SRID.
  Fault ReadMemberHeader(uint32_t type, Dims dims);
  bool ReadUInt32(uint32_t& v);
  bool ReadDouble(double& v);
  // A count of elements of elementSize bytes each: refused unless all of them can follow.
  Fault ReadCount(uint64_t elementSize, uint32_t* count);
  // A whole member point form (order byte, a point type word of these dimensions, its
  // ordinates) in one step, as the vertex loops of multipart forms need it; a fault moves
  // nothing and leaves `ordinates` as it was.
  Fault ReadPoint(Dims dims, double* ordinates);
  // count doubles in the order in force; the length is checked first, and a short buffer
  // moves nothing.
  bool ReadDoubles(uint64_t count, double* values);
  // count X, Y pairs into xy (2 count doubles), as ReadDoubles.
  bool ReadXYs(uint64_t count, double* xy) { return count <= Remaining() / c_XYSize && ReadDoubles(2 * count, xy); }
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
