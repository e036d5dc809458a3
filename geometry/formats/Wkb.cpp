/*
 * Reads and writes well-known binary geometry over a bounded buffer. The reader keeps a position
 * and the byte order set by the latest header, and the counts and ordinates that follow are
 * decoded in that order. A read that fails puts both back, so the caller can try another type at
 * the same place. The writer produces little-endian data only and checks the room before it stores
 * anything.
 */
#include "geometry/formats/Wkb.h"

#include <cstring>

#include "obcore/wks.h"
#include "vexa/spatialref.h"

namespace KOVA::Wkb {

namespace {

uint64_t Load(const BYTE* p, int bytes, bool bigEndian) {
  uint64_t v = 0;
  // Byte i of the value has weight 8 * i bits, and big-endian data is taken from its far end: 00
  // 00 00 01 loads as 1.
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
  // Refused before the order or the position changes.
  if (order > 1) return Fault::ByteOrder;
  m_bigEndian = order == 0;
  ++m_position;
  return Fault::None;
}

bool DecodeType(uint32_t word, TypeCode* code) {
  const uint32_t flags = word & (c_ZFlag | c_MFlag | c_SridFlag);
  const uint32_t low = word & ~(c_ZFlag | c_MFlag | c_SridFlag);
  // 0x10000000 and the like are no flag any writer sets; the ISO thousands stay below them.
  if (low > 3007) return false;
  // The thousands give the dimensions and the rest the type: 3001 is a point with Z and M, 1007 a
  // collection with Z.
  const uint32_t iso = low / 1000, type = low % 1000;
  if (type < 1 || type > 7) return false;
  // The two notations don't mix: 1001 is refused when any flag is set, the SRID flag included.
  if (iso != 0 && flags != 0) return false;
  TypeCode c;
  c.type = type;
  c.dims.z = iso == 1 || iso == 3 || (flags & c_ZFlag);
  c.dims.m = iso == 2 || iso == 3 || (flags & c_MFlag);
  c.hasSrid = (flags & c_SridFlag) != 0;
  *code = c;
  return true;
}

// An SRID of 0 fits any reference, even a null one. Any other value needs a positive factory code
// equal to it; testing the sign first keeps a negative code from matching a large SRID after the
// cast.
bool SridIsOwn(uint32_t srid, ISpatialReference* own) {
  if (srid == 0) return true;
  LONG code = 0;
  return own && own->get_FactoryCode(&code) == S_OK && code > 0 && static_cast<uint32_t>(code) == srid;
}

// A NaN fails the comparison and is returned as it is.
double AttributeValue(double v) { return v < -1e38 ? c_WKSNaN : v; }

Fault Reader::ReadHeader(std::initializer_list<uint32_t> accepted, Header* header) {
  if (!Has(c_HeaderSize)) return Fault::Truncated;
  const size_t start = m_position;
  const bool wasBigEndian = m_bigEndian;
  // The byte order is restored with the position, since a refused member header may have switched
  // it while the enclosing geometry still needs its own.
  auto refuse = [&](Fault f) {
    m_position = start;
    m_bigEndian = wasBigEndian;
    return f;
  };
  Fault f = ReadByteOrder();
  // ReadByteOrder changes nothing when it fails, so there is nothing to restore.
  if (f != Fault::None) return f;
  uint32_t word = 0;
  ReadUInt32(word);
  TypeCode code;
  bool taken = false;
  if (DecodeType(word, &code)) {
    for (uint32_t t : accepted) taken = taken || t == code.type;
  }
  if (!taken) return refuse(Fault::Type);
  uint32_t srid = 0;
  if (code.hasSrid && !ReadUInt32(srid)) return refuse(Fault::Truncated);
  if (header) *header = Header{code.type, code.dims, code.hasSrid, srid};
  return Fault::None;
}

Fault Reader::ReadPlainHeader(std::initializer_list<uint32_t> accepted) {
  const size_t start = m_position;
  const bool wasBigEndian = m_bigEndian;
  Header h;
  Fault f = ReadHeader(accepted, &h);
  // ReadHeader has succeeded and moved on by now, so the restoring is done here.
  if (f == Fault::None && (h.hasSrid || !h.dims.Plain())) {
    m_position = start;
    m_bigEndian = wasBigEndian;
    f = Fault::Type;
  }
  return f;
}

Fault Reader::ReadMemberHeader(uint32_t type, Dims dims) {
  const size_t start = m_position;
  const bool wasBigEndian = m_bigEndian;
  Header h;
  Fault f = ReadHeader({type}, &h);
  if (f == Fault::None && (h.hasSrid || !(h.dims == dims))) {
    m_position = start;
    m_bigEndian = wasBigEndian;
    // An SRID on a member is a type fault even if its dimensions differ too.
    f = h.hasSrid ? Fault::Type : Fault::Dims;
  }
  return f;
}

// ordinates must have room for dims.Ordinates() doubles. If they can't be read, the header already
// taken is given back as well.
Fault Reader::ReadPoint(Dims dims, double* ordinates) {
  if (!Has(PointSize(dims))) return Fault::Truncated;
  const size_t start = m_position;
  const bool wasBigEndian = m_bigEndian;
  Fault f = ReadMemberHeader(c_Point, dims);
  if (f != Fault::None) return f;
  if (!ReadDoubles(dims.Ordinates(), ordinates)) {
    m_position = start;
    m_bigEndian = wasBigEndian;
    return Fault::Truncated;
  }
  return Fault::None;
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

bool Reader::ReadDoubles(uint64_t count, double* values) {
  // Dividing here also keeps count * 8 below from wrapping.
  if (count > Remaining() / 8) return false;
  const size_t bytes = static_cast<size_t>(count * 8);
  // memcpy may not be given a null pointer even for zero bytes, so an empty run skips it.
  if (bytes) std::memcpy(values, m_data + m_position, bytes);
  // The copy above takes the bytes as stored, which suits little-endian data; big-endian values
  // are then swapped in place.
  if (m_bigEndian) {
    for (uint64_t i = 0; i < count; ++i) {
      uint64_t bits;
      std::memcpy(&bits, values + i, 8);
      bits = __builtin_bswap64(bits);
      std::memcpy(values + i, &bits, 8);
    }
  }
  m_position += bytes;
  return true;
}

bool Writer::WriteHeader(uint32_t type) {
  // Room for the order byte and the type word is checked together, so no order byte is left
  // without its type.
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
  // The whole point is checked at once, so the writes below need no tests and no partial point is
  // left behind.
  if (!Room(c_PointSize)) return false;
  WriteHeader(c_Point);
  WriteDouble(x);
  return WriteDouble(y);
}

bool Writer::WriteXYs(const double* xy, uint64_t count) {
  if (count > (m_capacity - m_position) / c_XYSize) return false;
  const size_t bytes = static_cast<size_t>(count * c_XYSize);
  // Copied in host order, which has to be little-endian to match the order byte 1 from
  // WriteHeader.
  if (bytes) std::memcpy(m_buffer + m_position, xy, bytes);
  m_position += bytes;
  return true;
}

}  // namespace KOVA::Wkb
