// The shape buffer's common parts, shared by every geometry that reads or writes one: the
// type word and its modifier bits, the export and import flag words, the no-data rule, and
// bounded little-endian readers and writers that never step past the buffer they are given.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "obcore/wks.h"
#include "vexa/geometry.h"
#include "vexa/segments.h"

namespace KOVA::Shape {

inline constexpr uint32_t c_SupportedPointModifiers = 0xD0000000u;
inline constexpr uint32_t c_SupportedEnvelopeModifiers = 0xC0000000u;
inline constexpr uint32_t c_SupportedPolyModifiers = 0xF0000000u;
inline constexpr uint32_t c_SupportedMultiPatchModifiers = 0xDD000000u;

inline constexpr LONG c_ShapeExportMask = 0xFFF;
inline constexpr LONG c_DenseExportMask = 6;
inline constexpr LONG c_ShapeImportMask = 7;

// Written for NaN unless the export flags keep NaNs; anything read below the limit is NaN.
inline constexpr double c_NoDataValue = -DBL_MAX;
inline constexpr double c_NoDataLimit = -1e38;

// Loads at any byte offset (a buffer has no padding), for a caller that has checked the room;
// the host is little-endian, as the format.
inline int32_t Int32At(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint32_t UInt32At(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline double DoubleAt(const uint8_t* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}

// A polycurve curve record's size, its vertex index and type word included; 0 for a type a
// buffer never holds.
inline LONG CurveRecordBytes(int32_t type) {
  switch (type) {
    case kovaSegmentCircularArc: return 28;
    case kovaSegmentBezier: return 40;
    case kovaSegmentEllipticArc: return 52;
    default: return 0;
  }
}

inline uint32_t BasicType(uint32_t typeWord) { return typeWord & kovaShapeBasicTypeMask; }
inline uint32_t Modifiers(uint32_t typeWord) { return typeWord & kovaShapeModifierMask; }

inline bool ValidExportFlags(LONG flags) { return (flags & ~c_ShapeExportMask) == 0; }

// The modifiers a writer may emit under these export flags (before and-ing with what the
// geometry holds).
uint32_t AllowedModifiers(LONG exportFlags);
// The export flags that stand for an older entry point's modifier mask.
LONG FlagsFromModifiers(LONG modifiers);
// Awareness bits (Z 128, M 64, ID 16) as modifier bits.
inline uint32_t ModifiersFromAwareness(LONG awareness) { return static_cast<uint32_t>(awareness & 0xFF) << 24; }
inline LONG AwarenessFromModifiers(uint32_t modifiers) { return static_cast<LONG>((modifiers >> 24) & 0xD0); }

inline double ReadNoData(double v) { return v < c_NoDataLimit ? c_WKSNaN : v; }
inline double WriteNoData(double v, LONG exportFlags) {
  return (std::isnan(v) && !(exportFlags & kovaShapeExportNoNaNReplace)) ? c_NoDataValue : v;
}

// Reads little-endian values from a buffer of known length; every read checks the length
// first and fails (leaving the output alone) when the buffer is too short.
class Reader {
 public:
  Reader(const BYTE* data, size_t size) : m_data(data), m_size(data ? size : 0) {}
  size_t Position() const { return m_pos; }
  size_t Remaining() const { return m_size - m_pos; }
  bool Has(size_t bytes) const { return bytes <= Remaining(); }
  bool Skip(size_t bytes) {
    if (!Has(bytes)) return false;
    m_pos += bytes;
    return true;
  }
  bool ReadUInt32(uint32_t& v) { return Read(v); }
  bool ReadInt32(int32_t& v) { return Read(v); }
  bool ReadDouble(double& v) { return Read(v); }
  // A coordinate, Z or M under the no-data rule.
  bool ReadCoordinate(double& v) {
    double raw;
    if (!Read(raw)) return false;
    v = ReadNoData(raw);
    return true;
  }

 private:
  template <class T>
  bool Read(T& v) {
    if (!Has(sizeof(T))) return false;
    std::memcpy(&v, m_data + m_pos, sizeof(T));  // the host is little-endian, as the format
    m_pos += sizeof(T);
    return true;
  }
  const BYTE* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

class Writer {
 public:
  Writer(BYTE* data, size_t size) : m_data(data), m_size(data ? size : 0) {}
  size_t Position() const { return m_pos; }
  bool Failed() const { return m_failed; }
  void WriteUInt32(uint32_t v) { Write(v); }
  void WriteInt32(int32_t v) { Write(v); }
  void WriteDouble(double v) { Write(v); }
  void WriteCoordinate(double v, LONG exportFlags) { Write(WriteNoData(v, exportFlags)); }

 private:
  template <class T>
  void Write(const T& v) {
    if (m_failed || sizeof(T) > m_size - m_pos) {
      m_failed = true;
      return;
    }
    std::memcpy(m_data + m_pos, &v, sizeof(T));
    m_pos += sizeof(T);
  }
  BYTE* m_data;
  size_t m_size;
  size_t m_pos = 0;
  bool m_failed = false;
};

// Z records of peers (types 11, 13, 15, 18, 31) may end before their optional M block, and
// the record's length is what tells: the block is there when the rest of the buffer holds
// all of it, for `count` values, led by the M range (two doubles) where the form has one.
// A shorter rest is no M block; the geometry read then has no M.
inline bool HasOptionalMeasures(const Reader& r, uint64_t count, bool withRange) {
  const uint64_t limit = (UINT64_MAX - 16) / 8;
  if (count > limit) return false;
  return r.Has(static_cast<size_t>((withRange ? 16 : 0) + 8 * count));
}

// One rule for every reader of a point: X or Y NaN is an empty point.
inline bool IsEmptyPoint(double x, double y) { return std::isnan(x) || std::isnan(y); }

static_assert(std::endian::native == std::endian::little, "shape buffers are read in host order");

// ---- The point form ------------------------------------------------------------------------

// What a point form holds; attributes are meaningful by `written` (awareness bits).
struct PointRecord {
  double x;
  double y;
  double z;
  double m;
  int32_t id;
  LONG written;  // Z 128, M 64, ID 16
  bool nullShape;  // type word 0: nothing but the word
  bool Empty() const { return nullShape || IsEmptyPoint(x, y); }
};

// Offsets of the blocks a point form holds; -1 when absent.
struct PointBlockOffsets {
  LONG z = -1, m = -1, id = -1;
};

// The type word and size of the point form that writes these attributes.
uint32_t PointTypeWord(LONG written);
LONG PointFormSize(LONG written);

// Writes the point form; `capacity` is the caller's buffer size. Fails (writing nothing
// beyond the buffer) when it is too small.
HRESULT WritePoint(const PointRecord& record, LONG exportFlags, BYTE* buffer, size_t capacity, LONG* written,
                   PointBlockOffsets* offsets);
// Reads a point form from `size` bytes: E_INVALIDARG for a buffer shorter than its form,
// VX_E_WRONG_TYPE for a type word that is no point form; the record is only written on success.
// A type 11 record of 28 to 35 bytes is a peer's point Z without its M.
HRESULT ReadPoint(const BYTE* buffer, size_t size, PointRecord* record, LONG* bytesRead);

}  // namespace KOVA::Shape
