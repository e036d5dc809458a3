// Reading and writing the polyline and polygon shape buffer, its sizes and block offsets, the
// one-part point rebuilds, the envelope refresh, the no-data translation and Assign.
//
// The reader is given the buffer's length and checks every count, part start and curve record
// against it before anything changes: a refused buffer leaves the representation as it was.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <variant>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/CurveRecords.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "geometry/polycurves/core/Measures.h"
#include "geometry/polycurves/core/ShapeWriter.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

using ShapePolyBaseBits = ShapePolyBase;
constexpr uint32_t c_ZBit = ShapePolyBaseBits::c_ZBit;
constexpr uint32_t c_MBit = ShapePolyBaseBits::c_MBit;
constexpr uint32_t c_CurveBit = ShapePolyBaseBits::c_CurveBit;
constexpr uint32_t c_IDBit = ShapePolyBaseBits::c_IDBit;
// Bits of which at least one marks a general word as a writer of modifier bits; a general
// word without any is from a writer that always wrote curve records.
constexpr uint32_t c_ModifierPresenceBits = 0x3F000000u;
constexpr size_t c_HeaderBytes = 44;
// A curve record that describes no segment between its vertices.
constexpr unsigned short c_msgBadCurveRecord = 61141;
constexpr LONG c_TrueCurvesFlag = kovaShapeExportTrueCurves;
constexpr LONG c_AcceptAnyImportFlag = 0x400;
// Assign's export: every block, NaNs kept, curve records as they are.
constexpr LONG c_AssignExportFlags = 0x1 | kovaShapeExportNoNaNReplace | kovaShapeExportStripTextures |
                                     kovaShapeExportStripNormals | kovaShapeExportStripMaterials |
                                     kovaShapeExportTrueCurves;

bool IsPolygonCode(uint32_t code) {
  return code == kovaShapePolygon || code == kovaShapePolygonZ || code == kovaShapePolygonZM ||
         code == kovaShapePolygonM || code == kovaShapeGeneralPolygon;
}

bool IsPolylineCode(uint32_t code) {
  return code == kovaShapePolyline || code == kovaShapePolylineZ || code == kovaShapePolylineZM ||
         code == kovaShapePolylineM || code == kovaShapeGeneralPolyline;
}

// The type word of a kind for these modifiers: simple when only Z and M remain (both
// representations write it alike).
uint32_t TypeWordFor(bool polygon, uint32_t modifiers) { return PolyCore::ShapeTypeWord(polygon, modifiers); }

// The arrays lie at any byte offset (a buffer has no padding, and an attached one is the
// caller's): every element goes through memcpy.
template <class T>
T LoadAt(const void* base, size_t i) {
  T v;
  std::memcpy(&v, static_cast<const BYTE*>(base) + i * sizeof(T), sizeof(T));
  return v;
}
template <class T>
void StoreAt(void* base, size_t i, const T& v) {
  std::memcpy(static_cast<BYTE*>(base) + i * sizeof(T), &v, sizeof(T));
}

bool AnyNoData(const BYTE* values, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i)
    if (Shape::DoubleAt(values + 8 * i) < Shape::c_NoDataLimit) return true;
  return false;
}

// Writes only what changes: a copy just made is read once more, not written again.
void TranslateNoData(double* values, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (LoadAt<double>(values, i) < Shape::c_NoDataLimit) StoreAt(values, i, c_WKSNaN);
}

// Values as a writer under these export flags puts them (both representations write them alike).
void WriteValues(BYTE* out, const double* values, size_t count, LONG flags) {
  if (values) PolyCore::WriteShapeValues(out, values, count, (flags & kovaShapeExportNoNaNReplace) != 0);
}

// What a checked buffer holds: the kept type word, the blocks read and where they lie.
struct ShapeLayout {
  uint32_t typeWord = 0;
  uint32_t modifiers = 0;  // Z, M, curves, IDs present
  int32_t partCount = 0;
  int32_t pointCount = 0;
  int32_t curveCount = 0;
  int32_t curveBytes = 0;
  size_t zAt = 0, mAt = 0, curveAt = 0, idAt = 0;  // block offsets (range, count word)
  size_t end = 0;
};

enum class LayoutFault { None, WrongType, Malformed, UnknownCurve };

// Checks the whole form against the buffer's length, in 64-bit arithmetic; on an unknown curve
// type `end` is that record's offset.
LayoutFault CheckLayout(const BYTE* buffer, size_t length, uint32_t word, uint32_t modifiers, ShapeLayout* out) {
  ShapeLayout l;
  l.typeWord = word;
  l.modifiers = modifiers;
  if (length < c_HeaderBytes) return LayoutFault::Malformed;
  l.partCount = Shape::Int32At(buffer + 36);
  l.pointCount = Shape::Int32At(buffer + 40);
  if (l.partCount < 0 || l.pointCount < 0) return LayoutFault::Malformed;
  // Points outside every part would belong to no part.
  if (l.partCount == 0 && l.pointCount > 0) return LayoutFault::Malformed;
  const uint64_t n = static_cast<uint64_t>(l.pointCount);
  const uint64_t np = static_cast<uint64_t>(l.partCount);
  uint64_t pos = c_HeaderBytes;
  auto take = [&](uint64_t bytes) {
    if (bytes > length - pos) return false;
    pos += bytes;
    return true;
  };
  const BYTE* starts = buffer + pos;
  if (!take(4 * np) || !take(16 * n)) return LayoutFault::Malformed;
  int32_t previous = 0;
  for (uint64_t i = 0; i < np; ++i) {
    const int32_t s = Shape::Int32At(starts + 4 * i);
    if ((i == 0 && s != 0) || s < previous || s > l.pointCount) return LayoutFault::Malformed;
    previous = s;
  }
  const uint64_t valueBlock = 16 + 8 * n;
  if (l.modifiers & c_ZBit) {
    l.zAt = static_cast<size_t>(pos);
    if (!take(valueBlock)) return LayoutFault::Malformed;
  }
  if (l.modifiers & c_MBit) {
    const uint32_t code = Shape::BasicType(word);
    // A peer's Z record may end before its optional M block: the rest then has no room for it.
    const uint64_t after = (l.modifiers & c_IDBit) ? 4 * n : 0;
    if ((code == kovaShapePolylineZM || code == kovaShapePolygonZM) && valueBlock + after > length - pos) {
      l.modifiers &= ~c_MBit;
      l.typeWord = (word & ~kovaShapeBasicTypeMask & ~c_MBit) |
                   (code == kovaShapePolylineZM ? kovaShapePolylineZ : kovaShapePolygonZ);
    } else {
      l.mAt = static_cast<size_t>(pos);
      if (!take(valueBlock)) return LayoutFault::Malformed;
    }
  }
  if (l.modifiers & c_CurveBit) {
    l.curveAt = static_cast<size_t>(pos);
    if (length - pos < 4) return LayoutFault::Malformed;
    l.curveCount = Shape::Int32At(buffer + pos);
    pos += 4;
    if (l.curveCount < 0) return LayoutFault::Malformed;
    const uint64_t first = pos;
    int64_t lastIndex = -1;
    uint64_t part = 0;
    // Each record is at least 28 bytes, so the walk ends within length / 28 steps.
    for (int32_t k = 0; k < l.curveCount; ++k) {
      if (length - pos < 8) return LayoutFault::Malformed;
      const int32_t index = Shape::Int32At(buffer + pos);
      const LONG bytes = Shape::CurveRecordBytes(Shape::Int32At(buffer + pos + 4));
      if (bytes == 0) {
        l.end = static_cast<size_t>(pos);
        *out = l;
        return LayoutFault::UnknownCurve;
      }
      if (static_cast<uint64_t>(bytes) > length - pos) return LayoutFault::Malformed;
      // One record per segment, in segment order, and the segment inside one part.
      if (index <= lastIndex || static_cast<int64_t>(index) + 1 >= static_cast<int64_t>(n))
        return LayoutFault::Malformed;
      while (part + 1 < np && Shape::Int32At(starts + 4 * (part + 1)) <= index) ++part;
      const int64_t partEnd = part + 1 < np ? Shape::Int32At(starts + 4 * (part + 1)) : static_cast<int64_t>(n);
      if (static_cast<int64_t>(index) + 1 >= partEnd) return LayoutFault::Malformed;
      lastIndex = index;
      pos += static_cast<uint64_t>(bytes);
    }
    if (pos - first > static_cast<uint64_t>(INT32_MAX)) return LayoutFault::Malformed;
    l.curveBytes = static_cast<int32_t>(pos - first);
  }
  if (l.modifiers & c_IDBit) {
    l.idAt = static_cast<size_t>(pos);
    if (!take(4 * n)) return LayoutFault::Malformed;
  }
  if (pos > static_cast<uint64_t>(INT32_MAX)) return LayoutFault::Malformed;
  l.end = static_cast<size_t>(pos);
  *out = l;
  return LayoutFault::None;
}

// Copies the block (the buffer from its part starts to `end`), putting the Z and M values under
// the no-data rule on the way: one pass over the bytes.
void CopyBlock(BYTE* to, const BYTE* buffer, const ShapeLayout& l, size_t n) {
  size_t at = c_HeaderBytes;
  auto copy = [&](size_t end) {
    std::memcpy(to + (at - c_HeaderBytes), buffer + at, end - at);
    at = end;
  };
  for (size_t block : {(l.modifiers & c_ZBit) ? l.zAt : 0, (l.modifiers & c_MBit) ? l.mAt : 0}) {
    if (!block) continue;
    copy(block + 16);
    BYTE* out = to + (at - c_HeaderBytes);
    for (size_t i = 0; i < n; ++i) {
      const double v = LoadAt<double>(buffer + at, i);
      StoreAt(out, i, v < Shape::c_NoDataLimit ? c_WKSNaN : v);
    }
    at += 8 * n;
  }
  copy(l.end);
}

}  // namespace

// ---- Type words ---------------------------------------------------------------------------------

bool ShapePolyBase::GetFilteredType(uint32_t typeWord, uint32_t allowed, uint32_t* writeType, uint32_t* modifiers,
                                    bool* changed) {
  const uint32_t code = Shape::BasicType(typeWord);
  uint32_t held = 0;
  bool implied = false;
  switch (code) {
    case kovaShapePolyline:
    case kovaShapePolygon: break;
    case kovaShapePolylineZ:
    case kovaShapePolygonZ: held = c_ZBit; break;
    case kovaShapePolylineZM:
    case kovaShapePolygonZM: held = c_ZBit | c_MBit; break;
    case kovaShapePolylineM:
    case kovaShapePolygonM: held = c_MBit; break;
    case kovaShapeGeneralPolyline:
    case kovaShapeGeneralPolygon:
      held = Shape::Modifiers(typeWord);
      if (!(held & c_ModifierPresenceBits)) {
        held |= c_CurveBit;
        implied = true;
      }
      break;
    default: return false;
  }
  // A simple code fixes its Z and M blocks, has no curves, and may still carry IDs.
  if (code != kovaShapeGeneralPolyline && code != kovaShapeGeneralPolygon) held |= typeWord & c_IDBit;
  held &= allowed;
  if (modifiers) *modifiers = held;
  if (writeType) *writeType = TypeWordFor(IsPolygonCode(code), held);
  if (changed) *changed = implied;
  return true;
}

bool ShapePolyBase::IsPolygonKind() {
  kovaGeometryType type = kovaGeometryNull;
  get_GeometryType(&type);
  return type == kovaGeometryPolygon;
}

void ShapePolyBase::WrittenForm(LONG flags, uint32_t* writeType, uint32_t* modifiers) const {
  uint32_t mods = 0;
  if (!GetFilteredType(m_typeWord, Shape::AllowedModifiers(flags), nullptr, &mods, nullptr)) mods = 0;
  // A block is written only with its values; an empty geometry writes the blocks of its word.
  if (m_pointCount > 0) {
    if (!m_zs) mods &= ~c_ZBit;
    if (!m_ms) mods &= ~c_MBit;
    if (!m_ids) mods &= ~c_IDBit;
  }
  *modifiers = mods;
  *writeType = TypeWordFor(IsPolygonCode(Shape::BasicType(m_typeWord)), mods);
}

uint64_t ShapePolyBase::FormSize(uint32_t mods) const {
  const uint64_t n = static_cast<uint64_t>(m_pointCount);
  uint64_t size = c_HeaderBytes + 4ull * static_cast<uint64_t>(m_partCount) + 16 * n;
  if (mods & c_ZBit) size += 16 + 8 * n;
  if (mods & c_MBit) size += 16 + 8 * n;
  if (mods & c_CurveBit) size += 4 + static_cast<uint64_t>(m_curves ? m_curveBytes : 0);
  if (mods & c_IDBit) size += 4 * n;
  return size;
}

// ---- Sizes, offsets, the type of the last buffer ------------------------------------------------

HRESULT ShapePolyBase::get_KOVAShapeSizeEx2(LONG flags, LONG* size) {
  if (!size) return E_POINTER;
  if (!Shape::ValidExportFlags(flags)) return Error(E_INVALIDARG, c_msgExportFlags, 0, IID_IKOVAShape);
  uint32_t type = 0, mods = 0;
  WrittenForm(flags, &type, &mods);
  const uint64_t bytes = FormSize(mods);
  if (bytes > static_cast<uint64_t>(INT32_MAX)) return Error(E_OUTOFMEMORY, c_msgShapeCounts, 0, IID_IKOVAShape);
  *size = static_cast<LONG>(bytes);
  return S_OK;
}

HRESULT ShapePolyBase::QueryKOVAShapeType(LONG* type, LONG* modifiers) {
  if (!type || !modifiers) return E_POINTER;
  uint32_t mods = 0;
  if (m_attributeOffsets[c_ZOffset] != -1) mods |= c_ZBit;
  if (m_attributeOffsets[c_MOffset] != -1) mods |= c_MBit;
  if (m_attributeOffsets[c_IDOffset] != -1) mods |= c_IDBit;
  if (m_attributeOffsets[c_CurveOffset] != -1) mods |= c_CurveBit;
  const uint32_t word = TypeWordFor(IsPolygonKind(), mods);
  *type = static_cast<LONG>(Shape::BasicType(word));
  *modifiers = static_cast<LONG>(Shape::Modifiers(word));
  return S_OK;
}

// ---- Export -------------------------------------------------------------------------------------

// *size on entry is the room at buffer; on return the bytes written.
HRESULT ShapePolyBase::ExportToKOVAShapeEx2(LONG flags, LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  if (!Shape::ValidExportFlags(flags)) return Error(E_INVALIDARG, c_msgExportFlags, 0, IID_IKOVAShape2);
  uint32_t type = 0, mods = 0;
  WrittenForm(flags, &type, &mods);
  const uint64_t need = FormSize(mods);
  if (need > static_cast<uint64_t>(INT32_MAX)) return Error(E_OUTOFMEMORY, c_msgShapeCounts, 0, IID_IKOVAShape2);
  if (*size < 0 || static_cast<uint64_t>(*size) < need)
    return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IKOVAShape2);
  const size_t n = static_cast<size_t>(m_pointCount);
  BYTE* out = buffer;
  auto put = [&](const void* data, size_t bytes) {
    if (bytes) std::memcpy(out, data, bytes);
    out += bytes;
  };
  const int32_t counts[2] = {m_partCount, m_pointCount};
  put(&type, 4);
  put(&m_envelope, 32);
  put(counts, 8);
  put(m_partStarts, 4 * static_cast<size_t>(m_partCount));
  put(m_points, 16 * n);
  LONG offsets[4] = {-1, -1, -1, -1};
  auto valueBlock = [&](int slot, const double* range, const double* values) {
    offsets[slot] = static_cast<LONG>(out - buffer);
    WriteValues(out, range, 2, flags);
    out += 16;
    if (values) WriteValues(out, values, n, flags);
    out += 8 * n;
  };
  if (mods & c_ZBit) valueBlock(c_ZOffset, m_zRange, m_zs);
  if (mods & c_MBit) valueBlock(c_MOffset, m_mRange, m_ms);
  if (mods & c_CurveBit) {
    offsets[c_CurveOffset] = static_cast<LONG>(out - buffer);
    const int32_t count = m_curves ? m_curveCount : 0;
    put(&count, 4);
    BYTE* records = out;
    if (m_curves) put(m_curves, static_cast<size_t>(m_curveBytes));
    if (!(flags & c_TrueCurvesFlag) && count > 0) {
      HRESULT hr = ConvertTo91ArcFormat(records);
      if (FAILED(hr)) return hr;
    }
  }
  if (mods & c_IDBit) {
    offsets[c_IDOffset] = static_cast<LONG>(out - buffer);
    put(m_ids, 4 * n);
  }
  std::memcpy(m_attributeOffsets, offsets, sizeof offsets);
  *size = static_cast<LONG>(out - buffer);
  return S_OK;
}

HRESULT ShapePolyBase::ConvertTo91ArcFormat(BYTE* records) {
  // Rebuilt under the tolerance the parts are built under: both representations then write
  // the same older record for an arc (a nearly straight one is a line to both or to neither).
  // Only circular arcs change; an arc the record form cannot rebuild is left as it stands.
  std::optional<ToleranceScope> scope;
  size_t at = 0;
  for (int32_t k = 0; k < m_curveCount; ++k) {
    BYTE* record = records + at;
    const int32_t type = Shape::Int32At(record + 4);
    const LONG bytes = Shape::CurveRecordBytes(type);
    if (type == kovaSegmentCircularArc) {
      if (!scope) scope.emplace(m_spatialReference, false, 0);
      const int32_t index = Shape::Int32At(record);
      const WKSPoint from = LoadAt<WKSPoint>(m_points, index), to = LoadAt<WKSPoint>(m_points, index + 1);
      ArcImpl arc;
      if (CurveRecords::DecodeArc(from, to, record + 4, static_cast<size_t>(bytes - 4), &arc) ==
          CurveRecords::Decoded::Read)
        CurveRecords::EncodeArc(arc, false, record + 4);
    }
    at += static_cast<size_t>(bytes);
  }
  return S_OK;
}

// ---- Import -------------------------------------------------------------------------------------

HRESULT ShapePolyBase::ImportFromKOVAShapeEx(LONG flags, LONG* size, BYTE* buffer) {
  if (!size || !buffer) {
    if (size) *size = 0;
    return E_POINTER;
  }
  const size_t length = *size > 0 ? static_cast<size_t>(*size) : 0;
  if ((flags & ~Shape::c_ShapeImportMask) && !(flags & c_AcceptAnyImportFlag)) {
    *size = 0;
    return Error(E_INVALIDARG, c_msgImportFlags, 0, IID_IKOVAShape2);
  }
  if (length < 4) {
    *size = 0;
    return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IKOVAShape2);
  }
  const uint32_t word = static_cast<uint32_t>(Shape::Int32At(buffer));
  const bool polygon = IsPolygonKind();
  if (word == kovaShapeNull) {
    SetEmpty();
    m_typeWord = polygon ? kovaShapePolygon : kovaShapePolyline;
    for (LONG& o : m_attributeOffsets) o = -1;
    *size = 4;
    return S_OK;
  }
  uint32_t mods = 0;
  bool changed = false;
  const uint32_t code = Shape::BasicType(word);
  // A buffer of the other kind is refused: this geometry would write it back under its word.
  if (!GetFilteredType(word, Shape::c_SupportedPolyModifiers, nullptr, &mods, &changed) ||
      (polygon ? !IsPolygonCode(code) : !IsPolylineCode(code))) {
    *size = 4;
    return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IKOVAShape2);
  }
  ShapeLayout l;
  switch (CheckLayout(buffer, length, changed ? word | c_CurveBit : word, mods, &l)) {
    case LayoutFault::None: break;
    case LayoutFault::UnknownCurve:
      *size = static_cast<LONG>(l.end);
      return Error(E_FAIL, c_msgWrongType, 0, IID_IKOVAShape);
    default:
      *size = 0;
      return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IKOVAShape2);
  }
  // A record taken here is one the parts can be built from: the switch to the edit
  // representation then cannot fail on it. It is kept as its segment writes it, which is what
  // the parts write too, so that both representations save the same bytes.
  std::vector<BYTE> records;
  bool rewritten = false;
  if ((l.modifiers & c_CurveBit) && l.curveCount > 0) {
    if (HRESULT hr = CheckCurveRecords(buffer + c_HeaderBytes + 4 * static_cast<size_t>(l.partCount), l.pointCount,
                                       buffer + l.curveAt + 4, l.curveCount, static_cast<size_t>(l.curveBytes),
                                       records, rewritten);
        FAILED(hr)) {
      *size = 0;
      return hr;
    }
  }
  const bool zs = l.modifiers & c_ZBit, ms = l.modifiers & c_MBit, curves = l.modifiers & c_CurveBit,
             ids = l.modifiers & c_IDBit;
  const uint64_t n = static_cast<uint64_t>(l.pointCount);
  // The caller's buffer is never written: legacy no-data values are translated in a copy.
  // Nor is it read in place when its doubles are not aligned: those are copied.
  const bool attach = (flags & kovaShapeImportAttach) && !rewritten && !(zs && AnyNoData(buffer + l.zAt + 16, n)) &&
                      !(ms && AnyNoData(buffer + l.mAt + 16, n)) &&
                      LeadPad(buffer + c_HeaderBytes, l.partCount) == 0;
  const size_t blockBytes = l.end - c_HeaderBytes + ((l.partCount & 1) ? 4 : 0);
  BYTE* block = buffer + c_HeaderBytes;
  if (!attach) {
    // A block of the same size is reused: everything is checked, nothing can fail from here.
    size_t held = 0;
    if (m_ownsMemory && m_memory && blockBytes > 0 &&
        BlockSize(m_partCount, m_pointCount, m_zs != nullptr, m_ms != nullptr, m_curves != nullptr, m_curveBytes,
                  m_ids != nullptr, held) &&
        held == blockBytes) {
      block = m_memory;
      m_ownsMemory = false;  // kept through SetEmpty below
    } else {
      block = static_cast<BYTE*>(std::malloc(blockBytes ? blockBytes : 1));
      if (!block) return vxGuard(this, IID_IKOVAShape2, []() -> HRESULT { throw std::bad_alloc(); });
    }
    CopyBlock(block + LeadPad(block, l.partCount), buffer, l, static_cast<size_t>(n));
    if (rewritten)
      std::memcpy(block + LeadPad(block, l.partCount) + (l.curveAt + 4 - c_HeaderBytes), records.data(), records.size());
  }

  SetEmpty();
  m_typeWord = l.typeWord;
  m_partCount = l.partCount;
  m_pointCount = l.pointCount;
  m_curveCount = l.curveCount;
  m_curveBytes = l.curveBytes;
  std::memcpy(&m_envelope, buffer + 4, 32);
  m_zRange[0] = m_zRange[1] = m_mRange[0] = m_mRange[1] = c_WKSNaN;
  if (zs) {
    m_zRange[0] = Shape::ReadNoData(Shape::DoubleAt(buffer + l.zAt));
    m_zRange[1] = Shape::ReadNoData(Shape::DoubleAt(buffer + l.zAt + 8));
  }
  if (ms) {
    m_mRange[0] = Shape::ReadNoData(Shape::DoubleAt(buffer + l.mAt));
    m_mRange[1] = Shape::ReadNoData(Shape::DoubleAt(buffer + l.mAt + 8));
  }
  PointInto(block, zs, ms, curves, ids);
  m_ownsMemory = !attach;
  if (!attach) {
    // The copy holds the ranges as they are read.
    if (zs) std::memcpy(m_zs - 2, m_zRange, 16);
    if (ms) std::memcpy(m_ms - 2, m_mRange, 16);
  }
  if (m_curveCount == 0) DropFlyweights();
  m_curveCursor = m_curveCount > 0 ? m_curves : nullptr;
  m_knownSimple = !(flags & kovaShapeImportNonTrusted);
  m_attributeOffsets[c_ZOffset] = zs ? static_cast<LONG>(l.zAt) : -1;
  m_attributeOffsets[c_MOffset] = ms ? static_cast<LONG>(l.mAt) : -1;
  m_attributeOffsets[c_IDOffset] = ids ? static_cast<LONG>(l.idAt) : -1;
  m_attributeOffsets[c_CurveOffset] = curves ? static_cast<LONG>(l.curveAt) : -1;
  *size = static_cast<LONG>(l.end);
  if (m_pointCount == 1) {
    m_knownSimple = false;
    return Error(VX_E_ONE_POINT, c_msgOnePoint, 0, IID_IKOVAShape2);
  }
  return S_OK;
}

HRESULT ShapePolyBase::CheckCurveRecords(const BYTE* points, int32_t pointCount, const BYTE* records, int32_t count,
                                         size_t bytesIn, std::vector<BYTE>& written, bool& differ) {
  differ = false;
  return vxGuard(this, IID_IKOVAShape2, [&]() -> HRESULT {
    written.assign(records, records + bytesIn);
    // The tolerance the edit representation builds its parts under.
    ToleranceScope scope(m_spatialReference, false, 0);
    size_t at = 0;
    for (int32_t k = 0; k < count; ++k) {
      const BYTE* record = records + at;
      const int32_t index = Shape::Int32At(record);
      const int32_t type = Shape::Int32At(record + 4);
      const LONG bytes = Shape::CurveRecordBytes(type);
      at += static_cast<size_t>(bytes);
      if (index < 0 || index + 1 >= pointCount) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IKOVAShape2);
      const WKSPoint from = LoadAt<WKSPoint>(points, static_cast<size_t>(index));
      const WKSPoint to = LoadAt<WKSPoint>(points, static_cast<size_t>(index) + 1);
      const BYTE* body = record + 4;
      BYTE* again = written.data() + (at - static_cast<size_t>(bytes)) + 4;
      const size_t size = static_cast<size_t>(bytes) - 4;
      const bool ends = std::isfinite(from.X) && std::isfinite(from.Y) && std::isfinite(to.X) && std::isfinite(to.Y);
      // The segment the parts build from a record between these vertices, written again as the
      // parts write it: a circular arc in the form it was read in, an elliptic arc between the
      // same vertices (its own to point may have snapped onto its from point). False when it is
      // refused or empty between two points.
      auto rewrite = [&](const BYTE* in, BYTE* out) {
        CurveRecords::CurveValue value;
        if (CurveRecords::Decode(from, to, in, size, &value) != CurveRecords::Decoded::Read) return false;
        bool empty = false;
        if (ArcImpl* arc = std::get_if<ArcImpl>(&value)) {
          empty = arc->IsEmpty();
          CurveRecords::EncodeArc(*arc, (arc->m_flags & ArcImpl::FlagInterior) != 0, out);
        } else if (const BezierCurveImpl* curve = std::get_if<BezierCurveImpl>(&value)) {
          empty = curve->IsEmpty();
          CurveRecords::EncodeBezier(*curve, out);
        } else {
          const EllipticArcImpl& arc = std::get<EllipticArcImpl>(value);
          empty = arc.IsEmpty();
          if (!CurveRecords::EncodeEllipticArc(CurveRecords::EllipticArcBetween(arc, from, to), from, to, out))
            return false;
        }
        return !(ends && empty);
      };
      // What is kept reads back to itself: the parts write these bytes again, in either
      // representation and after any number of round trips. Beside a vertex that is no point
      // the segment is empty and the record is kept as it was read.
      BYTE twice[CurveRecords::c_MaxBytes];
      bool kept = size <= sizeof twice && rewrite(body, again);
      if (kept && !ends) std::memcpy(again, body, size);
      // Bytes written back as they were read read back to themselves: a second reading would
      // read the same bytes between the same vertices under the same tolerance.
      const bool same = std::memcmp(again, body, size) == 0;
      if (kept && ends && !same) kept = rewrite(again, twice) && std::memcmp(again, twice, size) == 0;
      if (!kept) return Error(VX_E_WRONG_TYPE, c_msgBadCurveRecord, 0, IID_IKOVAShape2);
      differ = differ || !same;
    }
    return S_OK;
  });
}

// ---- The owned block ----------------------------------------------------------------------------

HRESULT ShapePolyBase::EnsureOwnedBlock() {
  if (m_ownsMemory || !m_memory) return S_OK;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    if (FAILED(BasicAssign(*this))) throw std::bad_alloc();
    return S_OK;
  });
}

HRESULT ShapePolyBase::TranslateFromQZNaNs() {
  if (!m_ms) return S_OK;
  const size_t n = static_cast<size_t>(m_pointCount);
  if (!AnyNoData(reinterpret_cast<const BYTE*>(m_ms), n)) return S_OK;
  HRESULT hr = EnsureOwnedBlock();
  if (FAILED(hr)) return hr;
  TranslateNoData(m_ms, n);
  return S_OK;
}

// ---- Point rebuilds -----------------------------------------------------------------------------

HRESULT ShapePolyBase::SetWKSPoints(LONG count, WKSPoint* points) {
  return SetWKSPointsWithAttributes(count, points, false, nullptr, nullptr, nullptr, nullptr);
}

HRESULT ShapePolyBase::SetWKSPointsWithAttributes(LONG count, WKSPoint* points, bool closeRing, double* zs,
                                                  double* ms, LONG* ids, LONG* indices) {
  if (count < 0) return Error(E_INVALIDARG, c_msgBadValue, 0, IID_IGeometry);
  if (count > 0 && !points) return E_POINTER;
  const bool polygon = IsPolygonKind();
  // The type word follows the arrays given, so that an export writes what is held.
  const uint32_t mods = (zs ? c_ZBit : 0) | (ms ? c_MBit : 0) | (ids ? c_IDBit : 0);
  if (count == 0) {
    SetEmpty();
    m_typeWord = TypeWordFor(polygon, mods);
    m_knownSimple = false;
    return S_OK;
  }
  const bool closing = closeRing && (points[0].X != points[count - 1].X || points[0].Y != points[count - 1].Y);
  const int64_t total = static_cast<int64_t>(count) + (closing ? 1 : 0);
  size_t bytes = 0;
  if (total > INT32_MAX || !BlockSize(1, static_cast<int32_t>(total), zs, ms, false, 0, ids, bytes))
    return Error(E_OUTOFMEMORY, c_msgShapeCounts, 0, IID_IGeometry);
  BYTE* block = static_cast<BYTE*>(std::malloc(bytes));
  if (!block) return vxGuard(this, IID_IGeometry, []() -> HRESULT { throw std::bad_alloc(); });
  SetEmpty();
  m_typeWord = TypeWordFor(polygon, mods);
  m_partCount = 1;
  m_pointCount = static_cast<int32_t>(total);
  PointInto(block, zs, ms, false, ids);
  m_ownsMemory = true;
  StoreAt<int32_t>(m_partStarts, 0, 0);
  const size_t n = static_cast<size_t>(count);
  std::memcpy(m_points, points, 16 * n);
  if (closing) StoreAt(m_points, n, points[0]);
  m_envelope = WKS::EnvelopeOf(static_cast<long>(n), points);
  auto at = [&](size_t i) { return indices ? static_cast<size_t>(indices[i]) : i; };
  // The range is over the values that are there; NaN when none is.
  auto values = [&](const double* given, double* into, double* range) {
    range[0] = range[1] = c_WKSNaN;
    for (size_t i = 0; i < n; ++i) {
      const double v = given[at(i)];
      StoreAt(into, i, v);
      if (std::isnan(v)) continue;
      if (std::isnan(range[0]) || v < range[0]) range[0] = v;
      if (std::isnan(range[1]) || v > range[1]) range[1] = v;
    }
    if (closing) StoreAt(into, n, LoadAt<double>(into, 0));
    std::memcpy(into - 2, range, 16);
  };
  if (zs) values(zs, m_zs, m_zRange);
  if (ms) values(ms, m_ms, m_mRange);
  if (ids) {
    for (size_t i = 0; i < n; ++i) StoreAt(m_ids, i, static_cast<int32_t>(ids[at(i)]));
    if (closing) StoreAt(m_ids, n, LoadAt<int32_t>(m_ids, 0));
  }
  m_knownSimple = false;
  Inval();
  return S_OK;
}

// ---- The envelope -------------------------------------------------------------------------------

// The edit representation's box over the same arrays: each part's lines, each curve by its
// own extent, a lone vertex by itself. Called after the points changed: the caches go first.
HRESULT ShapePolyBase::UpdateEnvelope() {
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    Inval();
    PolyCore::ShapeView view;
    BuildView(view);
    std::optional<ToleranceScope> scope;
    if (m_curveCount > 0) scope.emplace(m_spatialReference, false, 0);
    m_envelope = PolyCore::Envelope(view.Poly());
    return S_OK;
  });
}

// ---- Assign -------------------------------------------------------------------------------------

// Through the other geometry's buffer: exported with every block and curves as they are, then
// imported as a copy. Each step is checked, and a failure leaves this geometry as it was.
HRESULT ShapePolyBase::Assign(IClone* source) {
  if (!source) return E_POINTER;
  IKOVAShape2* shape = nullptr;
  IGeometry* geometry = nullptr;
  if (FAILED(source->QueryInterface(IID_IKOVAShape2, reinterpret_cast<void**>(&shape))) || !shape)
    return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IClone);
  if (FAILED(source->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&geometry))) || !geometry) {
    shape->Release();
    return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IClone);
  }
  BYTE* bytes = nullptr;
  HRESULT hr = [&]() -> HRESULT {
    LONG size = 0;
    HRESULT step = shape->get_KOVAShapeSizeEx(static_cast<LONG>(Shape::c_SupportedPolyModifiers), &size);
    if (FAILED(step)) return step;
    if (size < 4) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IClone);
    bytes = static_cast<BYTE*>(std::malloc(static_cast<size_t>(size)));
    if (!bytes) return vxGuard(this, IID_IClone, []() -> HRESULT { throw std::bad_alloc(); });
    LONG written = size;
    step = shape->ExportToKOVAShapeEx2(c_AssignExportFlags, &written, bytes);
    if (FAILED(step)) return step;
    ISpatialReference* sr = nullptr;
    step = geometry->get_SpatialReference(&sr);
    if (FAILED(step)) return step;
    step = ImportFromKOVAShapeEx(1, &written, bytes);
    // A one-point geometry is copied as it is.
    if (SUCCEEDED(step) || step == VX_E_ONE_POINT) {
      putref_SpatialReference(sr);
      step = S_OK;
    }
    if (sr) sr->Release();
    return step;
  }();
  std::free(bytes);
  geometry->Release();
  shape->Release();
  return hr;
}

}  // namespace KOVA
