/*
 * Reads, holds and writes multipatch geometry as one contiguous byte buffer, with a Layout of byte
 * offsets telling where each section lies. Read works on a staged buffer: it unpacks deflated
 * input or converts the classic form when needed, lets ReadCurrent and ParseLayout check the
 * result, and swaps it in at the end, so refused input leaves the old contents alone. The bytes
 * belong either to m_own or, when attached, to the caller; m_base points at whichever is in use
 * and must agree with m_l. Write goes the other way: FilteredType picks the form and the sections,
 * SizeOf bounds the room, and WriteClassic or WriteCurrent lays out the bytes, which are then
 * deflated unless the flags ask for the plain form.
 */
#include "geometry3d/multipatch/MultiPatchBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "geometry/formats/ShapeBuffer.h"
#include "geometry3d/multipatch/MaterialBlock.h"
#include "kernel/PropertyEncoding3D.h"
#include "zl/zl.h"

namespace KOVA::MultiPatchFormat {

namespace {

using Shape::DoubleAt;
using Shape::Int32At;

// Lengths and counts are stored in the format as signed 32-bit words, so a longer buffer could not
// be described by its own header.
constexpr uint64_t c_int32Max = 0x7FFFFFFF;

// Sections start at multiples of four, not of eight, so a double may sit on an unaligned address:
// with one part the points begin at 44 + 8 = 52. Copying the bytes works at any address.
void PutInt32(BYTE* p, int32_t v) { std::memcpy(p, &v, 4); }
void PutDouble(BYTE* p, double v) { std::memcpy(p, &v, 8); }

// A cursor that claims bytes of a buffer of known length; every claim is checked in 64 bits.
class Cursor {
 public:
  // The position must not be past the size, or the unsigned subtractions below wrap round. Both
  // users check the header size before building a cursor.
  Cursor(uint64_t size, uint64_t pos) : m_size(size), m_pos(pos) {}
  // Claims count * each bytes; false when they run past the end.
  bool Claim(uint64_t count, uint64_t each, uint64_t* at) {
    // Dividing the bytes left avoids the multiplication that could overflow: with 100 bytes left
    // and 16 each, 6 items pass and 7 fail. Since count * each then fits in what is left, m_pos
    // never passes m_size. A count of zero succeeds and yields the current position.
    if (each != 0 && count > (m_size - m_pos) / each) return false;
    *at = m_pos;
    m_pos += count * each;
    return true;
  }
  uint64_t Position() const { return m_pos; }
  uint64_t Remaining() const { return m_size - m_pos; }

 private:
  uint64_t m_size;
  uint64_t m_pos;
};

// Comparisons with NaN are false, so a test of minimum against maximum would let such a box
// through; it has to be asked for separately.
bool IsAnyNaN(const WKSEnvelope& e) {
  return std::isnan(e.XMin) || std::isnan(e.YMin) || std::isnan(e.XMax) || std::isnan(e.YMax);
}

// The box of the points whose x and y are both numbers. With no such point, the result stays all
// NaN.
WKSEnvelope EnvelopeOf(const BYTE* points, int32_t n) {
  WKSEnvelope e{c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN};
  bool first = true;
  for (int32_t i = 0; i < n; ++i) {
    const double x = DoubleAt(points + 16 * static_cast<uint64_t>(i));
    const double y = DoubleAt(points + 16 * static_cast<uint64_t>(i) + 8);
    if (std::isnan(x) || std::isnan(y)) continue;
    // The first usable point replaces the NaN box outright, because std::min and std::max against
    // a NaN start would keep the NaN.
    if (first) {
      e = {x, y, x, y};
      first = false;
      continue;
    }
    e.XMin = std::min(e.XMin, x);
    e.YMin = std::min(e.YMin, y);
    e.XMax = std::max(e.XMax, x);
    e.YMax = std::max(e.YMax, y);
  }
  return e;
}

// Copies n Zs or Ms: one block move, then the no-data values mended in the output. Values below
// the no-data limit are NaN wherever they are read, so the buffer keeps them as they came (an
// attached buffer is never rewritten); written, a NaN is NaN or the no-data value by the flags.
void CopyValues(BYTE* out, const BYTE* in, uint64_t n, LONG flags) {
  if (n == 0) return;
  std::memcpy(out, in, 8 * n);
  const double nan = (flags & kovaShapeExportNoNaNReplace) ? c_WKSNaN : Shape::c_NoDataValue;
  for (uint64_t i = 0; i < n; ++i) {
    BYTE* p = out + 8 * i;
    const double v = DoubleAt(p);
    // The negated comparison is true for NaN as well as for values below the limit. With the
    // no-replace flag a NaN goes back as it came and a value below the limit becomes c_WKSNaN;
    // without it both become the no-data value.
    if (!(v >= Shape::c_NoDataLimit)) PutDouble(p, std::isnan(v) && (flags & kovaShapeExportNoNaNReplace) ? v : nan);
  }
}

// The type codes this code reads. Read sends 31 and 32 to ReadClassic, treats 56 as packed even
// without the packed bit, and hands the others to ReadCurrent; only 54 has the modifiers of its
// type word taken into account.
bool AcceptedCode(uint32_t code) {
  return code == 31 || code == 32 || code == 41 || code == 42 || code == 54 || code == 56;
}

}  // namespace

// For 100 packed bytes the limit is 100 * 1032 + 64 = 103264. Unpack tests the claimed length
// against it before allocating, so a short input cannot ask for a huge block.
uint64_t MaxUnpackedLength(uint64_t packedLength) {
  // Deflate expands at most 1032 to 1; a claim beyond that is no deflate stream of these bytes.
  return std::min<uint64_t>(c_int32Max, packedLength * 1032 + 64);
}

// Walks the sections in stored order, claiming each before anything in it is read, and records
// their offsets from the start of data. False means the bytes cannot be used, and l may then be
// partly filled. Nothing is written to data, so this serves attached and copied bytes alike.
bool ParseLayout(const BYTE* data, uint64_t size, Layout& l) {
  l = Layout{};
  if (size < c_headerBytes) return false;
  // The header ends with these two counts, after the type word at 0 and the box of four doubles at
  // 4 to 36.
  const int32_t parts = Int32At(data + 36), points = Int32At(data + 40);
  if (parts < 0 || points < 0) return false;
  l.parts = parts;
  l.points = points;
  const uint64_t P = static_cast<uint64_t>(parts), N = static_cast<uint64_t>(points);
  Cursor c(size, c_headerBytes);
  if (!c.Claim(P, 4, &l.partStarts) || !c.Claim(P, 4, &l.descriptors) || !c.Claim(N, 16, &l.xy) ||
      !c.Claim(2, 8, &l.zRange) || !c.Claim(N, 8, &l.zs))
    return false;
  // Part starts must begin at 0, never fall and never pass the point count, so that the end of a
  // part can be taken from the next start without a negative length. For 10 points, 0, 4, 4, 10 is
  // accepted: equal starts make an empty part.
  for (uint64_t i = 0; i < P; ++i) {
    const int32_t start = Int32At(data + l.partStarts + 4 * i);
    const int32_t previous = i == 0 ? 0 : Int32At(data + l.partStarts + 4 * (i - 1));
    if ((i == 0 && start != 0) || start < previous || start > points) return false;
    const int32_t kind = KindOf(Int32At(data + l.descriptors + 4 * i));
    if (kind > c_triangles) return false;
  }
  uint64_t at = 0;
  if (!c.Claim(1, 4, &at)) return false;
  l.mCount = Int32At(data + at);
  // An optional per-point section is there for all points or for none. The count word itself is
  // always present, so an absent section still takes four bytes. IDs and normals below follow the
  // same rule.
  if (l.mCount != 0 && l.mCount != points) return false;
  if (l.mCount > 0 && (!c.Claim(2, 8, &l.mRange) || !c.Claim(N, 8, &l.ms))) return false;
  if (!c.Claim(1, 4, &at)) return false;
  l.idCount = Int32At(data + at);
  if (l.idCount != 0 && l.idCount != points) return false;
  if (l.idCount > 0 && !c.Claim(N, 4, &l.ids)) return false;
  if (!c.Claim(1, 4, &at)) return false;
  l.normalCount = Int32At(data + at);
  if (l.normalCount != 0 && l.normalCount != points) return false;
  if (l.normalCount > 0 && !c.Claim(N, 12, &l.normals)) return false;
  if (!c.Claim(1, 4, &at)) return false;
  l.textureCount = Int32At(data + at);
  if (l.textureCount < 0) return false;
  // The block can exist with no texture vertices: when the type word has the texture bit, a
  // dimension and the part starts follow even a count of 0. Going by the count alone would take
  // the dimension for the material count.
  l.textureBlock = (Int32At(data) & static_cast<int32_t>(kovaShapeHasTextures)) != 0 || l.textureCount != 0;
  if (l.textureBlock) {
    if (!c.Claim(1, 4, &at)) return false;
    l.textureDimension = Int32At(data + at);
    // A dimension of 0 is accepted only where there are no coordinates to measure with it.
    const bool dimensionOk = l.textureCount == 0 ? l.textureDimension >= 0 && l.textureDimension <= 3
                                                 : l.textureDimension >= 1 && l.textureDimension <= 3;
    if (!dimensionOk || !c.Claim(P, 4, &l.textureStarts)) return false;
    for (uint64_t i = 0; i < P; ++i) {
      const int32_t start = Int32At(data + l.textureStarts + 4 * i);
      const int32_t previous = i == 0 ? 0 : Int32At(data + l.textureStarts + 4 * (i - 1));
      // Texture starts count texture vertices, not points, so they are bounded by textureCount.
      if (start < previous || start > l.textureCount) return false;
    }
    const uint64_t floats = static_cast<uint64_t>(l.textureDimension) * static_cast<uint64_t>(l.textureCount);
    if (!c.Claim(floats, 4, &l.textureCoords)) return false;
  }
  if (!c.Claim(1, 4, &at)) return false;
  l.materialCount = Int32At(data + at);
  if (l.materialCount < 0) return false;
  if (l.materialCount > 0) {
    if (!c.Claim(1, 4, &at)) return false;
    l.compressionType = Int32At(data + at);
    const uint64_t C = static_cast<uint64_t>(l.materialCount);
    // One offset more than there are materials: the last one is the end of the data. Offsets 0,
    // 120, 300 describe two materials of 120 and 180 bytes and a data length of 300.
    if (!c.Claim(C + 1, 4, &l.materialOffsets)) return false;
    int32_t previous = 0;
    for (uint64_t i = 0; i <= C; ++i) {
      const int32_t offset = Int32At(data + l.materialOffsets + 4 * i);
      if (offset < previous) return false;
      previous = offset;
    }
    l.materialLength = static_cast<uint32_t>(previous);
    if (!c.Claim(l.materialLength, 1, &l.materialData)) return false;
    // Every record inside its material, textures' stored pixels within their records: the
    // material layout's own checks, over the bytes from the count word on.
    const uint64_t countWord = l.materialOffsets - 8;
    if (FAILED(MaterialBlock::Validate(data + countWord, static_cast<size_t>(size - countWord)))) return false;
  }
  // The input may be longer than the multipatch. The length found here is what gets copied and
  // what Read reports as consumed, so the caller can go on after it.
  l.length = c.Position();
  return true;
}

// ---- The buffer ----------------------------------------------------------------------------

MultiPatchBuffer::MultiPatchBuffer()
    : m_env{c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN}, m_mMin(c_WKSNaN), m_mMax(c_WKSNaN) {}

// A copy always owns its bytes, even when the source is attached to a caller's buffer. The layout
// can be taken over unchanged because it holds offsets rather than pointers; only m_base must be
// set to the new storage.
MultiPatchBuffer::MultiPatchBuffer(const MultiPatchBuffer& other)
    : m_l(other.m_l),
      m_type(other.m_type),
      m_env(other.m_env),
      m_zMin(other.m_zMin),
      m_zMax(other.m_zMax),
      m_mMin(other.m_mMin),
      m_mMax(other.m_mMax) {
  if (other.m_base) {
    m_own.assign(other.m_base, other.m_base + other.m_l.length);
    m_base = m_own.data();
  }
}

MultiPatchBuffer& MultiPatchBuffer::operator=(const MultiPatchBuffer& other) {
  if (this != &other) {
    // The copy is made first, so a failed allocation throws before this object has changed.
    MultiPatchBuffer copy(other);
    Swap(copy);
  }
  return *this;
}

// Swapping vectors exchanges their storage without moving the bytes, so each m_base stays valid
// beside the vector it points into. Every member has to be exchanged here: one left out would pair
// bytes with the wrong layout or ranges.
void MultiPatchBuffer::Swap(MultiPatchBuffer& other) noexcept {
  m_own.swap(other.m_own);
  std::swap(m_base, other.m_base);
  std::swap(m_l, other.m_l);
  std::swap(m_type, other.m_type);
  std::swap(m_env, other.m_env);
  std::swap(m_zMin, other.m_zMin);
  std::swap(m_zMax, other.m_zMax);
  std::swap(m_mMin, other.m_mMin);
  std::swap(m_mMax, other.m_mMax);
}

// Drops the bytes and the layout but leaves m_type alone, so the multipatch keeps its awareness of
// Ms, IDs and the rest.
void MultiPatchBuffer::SetEmpty() {
  // Swapping with a temporary frees the storage, which clear() would keep as capacity.
  std::vector<BYTE>().swap(m_own);
  m_base = nullptr;
  m_l = Layout{};
  m_zMin = m_zMax = 0.0;
  m_mMin = m_mMax = c_WKSNaN;
}

// Takes over storage only. The caller must see to it that m_l describes these bytes, since the
// accessors add its offsets to m_base without checking.
void MultiPatchBuffer::AdoptOwn(std::vector<BYTE>&& bytes) {
  m_own = std::move(bytes);
  m_base = m_own.data();
}

// The accessors return pointers into the buffer itself, which end with the storage: a new Read, an
// assignment or SetEmpty makes them stale. Null means there is no buffer or, for Ms and IDs, no
// such section.
const int32_t* MultiPatchBuffer::PartStarts() const {
  return m_base ? reinterpret_cast<const int32_t*>(m_base + m_l.partStarts) : nullptr;
}
const int32_t* MultiPatchBuffer::Descriptors() const {
  return m_base ? reinterpret_cast<const int32_t*>(m_base + m_l.descriptors) : nullptr;
}
const WKSPoint* MultiPatchBuffer::Points() const {
  return m_base ? reinterpret_cast<const WKSPoint*>(m_base + m_l.xy) : nullptr;
}
const double* MultiPatchBuffer::Zs() const { return m_base ? reinterpret_cast<const double*>(m_base + m_l.zs) : nullptr; }
const double* MultiPatchBuffer::Ms() const {
  return m_base && m_l.mCount > 0 ? reinterpret_cast<const double*>(m_base + m_l.ms) : nullptr;
}
const int32_t* MultiPatchBuffer::IDs() const {
  return m_base && m_l.idCount > 0 ? reinterpret_cast<const int32_t*>(m_base + m_l.ids) : nullptr;
}

// Makes a ring without a leading first ring into a first ring. A first ring starts a group, later
// rings belong to it, and any other kind of part ends it. The flag stays set after a change, so
// each ring of a stray run becomes a first ring of its own: ring, ring, triangles, ring turns into
// first, first, triangles, first.
void MultiPatchBuffer::RepairRings(int32_t* descriptors, int32_t parts) {
  bool open = true;
  for (int32_t i = 0; i < parts; ++i) {
    int32_t d;
    std::memcpy(&d, descriptors + i, 4);
    const int32_t kind = KindOf(d);
    if (kind == c_firstRing) {
      open = false;
    } else if (kind == c_ring) {
      if (open) {
        // Only the low four bits hold the kind; the bits above them in the descriptor are kept.
        d = (d & ~0xF) | c_firstRing;
        std::memcpy(descriptors + i, &d, 4);
      }
    } else {
      open = true;
    }
  }
}

// The same walk as RepairRings without writing, true at the first ring that would be changed. The
// two must keep the same rule, because ReadCurrent relies on this answer to keep RepairRings from
// writing into a caller's bytes.
bool MultiPatchBuffer::RingsNeedRepair(const int32_t* descriptors, int32_t parts) {
  bool open = true;
  for (int32_t i = 0; i < parts; ++i) {
    int32_t d;
    std::memcpy(&d, descriptors + i, 4);
    const int32_t kind = KindOf(d);
    if (kind == c_firstRing) {
      open = false;
    } else if (kind == c_ring) {
      if (open) return true;
    } else {
      open = true;
    }
  }
  return false;
}

// Inflates a packed buffer: a type word, the unpacked length, the packed length, then the deflated
// bytes. On success consumed counts the header and the deflated bytes only, so whatever follows
// them is left to the caller.
bool Unpack(const BYTE* data, uint64_t size, std::vector<BYTE>& bytes, uint64_t* consumed) {
  if (size <= c_packedHeaderBytes) return false;
  const int32_t unpacked = Int32At(data + 4), packedLength = Int32At(data + 8);
  // The unpacked length must exceed the packed header size, which also lets Read take the inner
  // type word without another size check. The packed length is tested for its sign before it is
  // cast, as a negative one would become a huge unsigned number.
  if (unpacked <= c_packedHeaderBytes || packedLength < 0 ||
      static_cast<uint64_t>(packedLength) > size - c_packedHeaderBytes ||
      static_cast<uint64_t>(unpacked) > MaxUnpackedLength(static_cast<uint64_t>(packedLength))) {
    return false;
  }
  try {
    bytes.resize(static_cast<size_t>(unpacked));
  } catch (const std::bad_alloc&) {
    return false;
  }
  uint64_t length = bytes.size();
  // The stream must fill the claimed length exactly; a shorter result would leave the tail of the
  // vector as zeros that look like data.
  if (ZlUncompress(data + c_packedHeaderBytes, static_cast<uint64_t>(packedLength), bytes.data(), &length) != ZL_OK ||
      length != bytes.size()) {
    return false;
  }
  *consumed = c_packedHeaderBytes + static_cast<uint64_t>(packedLength);
  return true;
}

// Replaces the contents with the multipatch at data and sets taken to the bytes used. On a refusal
// taken is 0 and this buffer is as before. Classic input of two points or fewer is parsed in full
// but accepted only with takeFewPoints, and TooFewPoints is returned in either case.
ReadStatus MultiPatchBuffer::Read(BYTE* data, uint64_t size, LONG importFlags, LONG* taken, bool takeFewPoints) {
  MultiPatchBuffer staged;
  staged.m_type = kovaShapeHasZs | c_currentCode;
  *taken = 0;
  ReadStatus status = ReadStatus::Ok;
  uint64_t consumed = 0;  // of the caller's bytes
  // Input this short is not an error: it reads as an empty multipatch without Zs, and all of it
  // counts as taken.
  if (size <= c_packedHeaderBytes) {
    staged.m_type = c_currentCode;
    *taken = static_cast<LONG>(size);
  } else {
    const uint32_t word = Shape::UInt32At(data);
    const uint32_t code = Shape::BasicType(word);
    const bool packed = (word & c_packedBit) != 0 || code == 56;
    // Unknown bits are refused rather than ignored, since they could announce content this reader
    // would misplace.
    if ((word & ~(Shape::c_SupportedMultiPatchModifiers | c_packedTag | kovaShapeBasicTypeMask)) != 0 || !AcceptedCode(code)) {
      return ReadStatus::Malformed;
    }
    if (packed) {
      std::vector<BYTE> bytes;
      if (!Unpack(data, size, bytes, &consumed)) return ReadStatus::Malformed;
      const uint32_t inner = Shape::UInt32At(bytes.data());
      const uint32_t innerCode = Shape::BasicType(inner);
      // Packing goes one level deep: the unpacked bytes may not be packed again.
      if ((inner & c_packedBit) || innerCode == 56 || !AcceptedCode(innerCode)) {
        return ReadStatus::Malformed;
      }
      if (innerCode == 31 || innerCode == 32) {
        if (inner != innerCode) {
          return ReadStatus::Malformed;
        }
        // ReadClassic reports how far it got in the unpacked bytes, which means nothing to the
        // caller. What counts is the packed length that Unpack has already put into consumed.
        uint64_t ignored = 0;
        status = staged.ReadClassic(bytes.data(), bytes.size(), &ignored);
      } else {
        // The inner modifiers count only for a 54 inside something other than a 56. Otherwise
        // ReadCurrent starts from Zs alone and turns on the sections that the counts show.
        const uint32_t bits = code == 56 || innerCode != 54 ? kovaShapeHasZs : Shape::Modifiers(inner);
        // Read in place, then the unpacked bytes become the buffer's own: a vector's move keeps
        // its storage, so the sections stay where they were found.
        status = staged.ReadCurrent(bytes.data(), bytes.size(), true, bits);
        if (status != ReadStatus::Malformed) staged.m_own = std::move(bytes);
      }
    } else if (code == 31 || code == 32) {
      // The classic codes take no modifiers at all, so the word must equal the code.
      if (word != code) {
        return ReadStatus::Malformed;
      }
      status = staged.ReadClassic(data, size, &consumed);
    } else {
      const uint32_t bits = code == 54 ? Shape::Modifiers(word) : kovaShapeHasZs;
      const bool attach = (importFlags & kovaShapeImportAttach) != 0;
      // A copy goes into the storage this buffer already has: the bytes are checked before
      // they are copied, and a vector's assignment that must grow keeps the old storage
      // whole when it fails, so a refusal still leaves everything as it was.
      if (!attach) staged.m_own.swap(m_own);
      status = staged.ReadCurrent(data, size, attach, bits, true);
      if (status != ReadStatus::Ok && !attach) staged.m_own.swap(m_own);
      consumed = staged.m_l.length;
    }
    // A classic buffer of two points or fewer is refused like a malformed one: nothing is taken,
    // unless the caller takes it all the same.
    if (status == ReadStatus::Malformed || (status == ReadStatus::TooFewPoints && !takeFewPoints)) return status;
    *taken = static_cast<LONG>(consumed);
  }
  // Up to here a refusal could still return without touching the contents. The old contents now
  // move into staged and are released with it.
  Swap(staged);
  return status;
}

// Checks the bytes, then either points at them or copies them, and sets the type, box and ranges
// from what was found. With attach the bytes must outlive this buffer, or be moved into m_own by
// the calling method as Read and ReadClassic do with their vectors.
ReadStatus MultiPatchBuffer::ReadCurrent(BYTE* data, uint64_t size, bool attach, uint32_t bits, bool callersBytes) {
  Layout l;
  if (!ParseLayout(data, size, l)) return ReadStatus::Malformed;
  if (attach && callersBytes && RingsNeedRepair(reinterpret_cast<const int32_t*>(data + l.descriptors), l.parts))
    attach = false;  // the repair below writes: into a copy, never into the caller's bytes
  if (attach) {
    m_base = data;
  } else {
    try {
      // Copies l.length bytes, not size, so trailing bytes of the input are not kept.
      m_own.assign(data, data + l.length);
    } catch (const std::bad_alloc&) {
      return ReadStatus::Malformed;
    }
    m_base = m_own.data();
  }
  m_l = l;
  BYTE* b = m_base;
  // Sections a count does not back cannot be had, whatever the type word says; an empty
  // multipatch keeps its awareness.
  auto keep = [&](uint32_t bit, bool present) {
    // With 10 points and no Ms the M bit is cleared even if the type word has it; with no points a
    // set bit stays, because a count of 0 is then what an M-aware multipatch has too.
    if (present || (l.points == 0 && (bits & bit)))
      bits |= bit;
    else
      bits &= ~bit;
  };
  bits |= kovaShapeHasZs;
  keep(kovaShapeHasMs, l.mCount > 0);
  keep(kovaShapeHasIDs, l.idCount > 0);
  keep(kovaShapeHasNormals, l.normalCount > 0);
  if (l.textureBlock)
    bits |= kovaShapeHasTextures;
  else
    bits &= ~kovaShapeHasTextures;
  if (l.materialCount > 0)
    bits |= kovaShapeHasMaterials;
  else
    bits &= ~kovaShapeHasMaterials;
  // The type code comes from the bytes, the modifiers from bits. ReadClassic therefore writes a
  // current type word into its converted buffer before calling here.
  m_type = (Shape::UInt32At(b) & kovaShapeBasicTypeMask) | (bits & Shape::c_SupportedMultiPatchModifiers);
  m_env = {DoubleAt(b + 4), DoubleAt(b + 12), DoubleAt(b + 20), DoubleAt(b + 28)};
  // A box that is none (NaN, or a minimum above its maximum) is measured: kept, it would choose
  // the footprint's grid and the box filters.
  if (IsAnyNaN(m_env) || m_env.XMin > m_env.XMax || m_env.YMin > m_env.YMax) m_env = EnvelopeOf(b + l.xy, l.points);
  m_zMin = Shape::ReadNoData(DoubleAt(b + l.zRange));
  m_zMax = Shape::ReadNoData(DoubleAt(b + l.zRange + 8));
  if (l.mCount > 0) {
    m_mMin = Shape::ReadNoData(DoubleAt(b + l.mRange));
    m_mMax = Shape::ReadNoData(DoubleAt(b + l.mRange + 8));
  } else {
    m_mMin = m_mMax = c_WKSNaN;
  }
  // Attached caller's bytes reach this line only if RingsNeedRepair found nothing to change, so
  // the call writes nothing to them.
  RepairRings(reinterpret_cast<int32_t*>(b + l.descriptors), l.parts);
  return ReadStatus::Ok;
}

// Turns the classic form into the current one in a new vector and lets ReadCurrent read that, so
// the other methods deal with a single layout. The classic form ends after the Zs or the Ms and
// has no count words.
ReadStatus MultiPatchBuffer::ReadClassic(const BYTE* data, uint64_t size, uint64_t* consumed) {
  if (size < c_headerBytes) return ReadStatus::Malformed;
  const int32_t parts = Int32At(data + 36), points = Int32At(data + 40);
  if (parts < 0 || points < 0) return ReadStatus::Malformed;
  const uint64_t P = static_cast<uint64_t>(parts), N = static_cast<uint64_t>(points);
  Cursor c(size, c_headerBytes);
  uint64_t starts = 0, descriptors = 0, xy = 0, zRange = 0, zs = 0;
  if (!c.Claim(P, 4, &starts) || !c.Claim(P, 4, &descriptors) || !c.Claim(N, 16, &xy) || !c.Claim(2, 8, &zRange) ||
      !c.Claim(N, 8, &zs))
    return ReadStatus::Malformed;
  for (uint64_t i = 0; i < P; ++i) {
    const int32_t start = Int32At(data + starts + 4 * i);
    const int32_t previous = i == 0 ? 0 : Int32At(data + starts + 4 * (i - 1));
    if ((i == 0 && start != 0) || start < previous || start > points) return ReadStatus::Malformed;
    // The whole descriptor word is compared, not just its kind bits: the classic form allows
    // nothing beside the kind, and no triangles parts.
    const int32_t kind = Int32At(data + descriptors + 4 * i);
    if (kind < 0 || kind > c_ring) return ReadStatus::Malformed;
  }
  // The M block is there when the bytes after the Zs hold all of it.
  Shape::Reader rest(data + c.Position(), static_cast<size_t>(c.Remaining()));
  const bool hasMs = Shape::HasOptionalMeasures(rest, N, true);
  uint64_t mRange = 0;
  // Two doubles for the M minimum and maximum, then one M per point.
  if (hasMs) c.Claim(N + 2, 8, &mRange);
  *consumed = c.Position();

  // The current layout: the leading sections as they are, then the count words.
  const uint64_t lead = zs + 8 * N;
  // The M count word, the M block if there is one, and four more count words. One part and four
  // points with Ms give a lead of 44 + 8 + 64 + 16 + 32 = 164 and a length of 164 + 4 + 48 + 16 =
  // 232.
  const uint64_t length = lead + 4 + (hasMs ? 16 + 8 * N : 0) + 16;
  if (length > c_int32Max) return ReadStatus::Malformed;
  std::vector<BYTE> bytes;
  try {
    // Filling with zeros matters: the four last count words are never written and must read as 0.
    bytes.assign(static_cast<size_t>(length), 0);
  } catch (const std::bad_alloc&) {
    return ReadStatus::Malformed;
  }
  std::memcpy(bytes.data(), data, static_cast<size_t>(lead));
  BYTE* p = bytes.data() + lead;
  PutInt32(p, hasMs ? points : 0);
  p += 4;
  if (hasMs) {
    std::memcpy(p, data + mRange, static_cast<size_t>(16 + 8 * N));
    p += 16 + 8 * N;
  }
  // ID, normal, texture vertex and material counts: 0.
  const uint32_t type = kovaShapeHasZs | (hasMs ? kovaShapeHasMs : 0u) | c_currentCode;
  PutInt32(bytes.data(), static_cast<int32_t>(type));
  ReadStatus status = ReadCurrent(bytes.data(), bytes.size(), true, type);
  if (status == ReadStatus::Malformed) return status;
  // ReadCurrent has set m_base to this vector's storage. The move keeps that storage, so m_base
  // stays right, and the bytes now live as long as the buffer.
  m_own = std::move(bytes);
  // Comes after ReadCurrent because it looks at the M range set there.
  if (hasMs && !UnpackMeasures()) return ReadStatus::Malformed;
  return points <= 2 ? ReadStatus::TooFewPoints : ReadStatus::Ok;
}

// A classic buffer's Ms may carry normals or two-dimensional texture coordinates packed into
// them, as its M minimum or maximum shows; they become sections of their own, the Ms stay.
bool MultiPatchBuffer::UnpackMeasures() {
  double x = 0, y = 0, z = 0;
  // Either end of the M range is enough, since one of them may be an ordinary or missing M while
  // the other still decodes.
  const bool normals = PropertyEncoding3D::s_UnPackNormal(m_mMin, &x, &y, &z, nullptr) == S_OK ||
                       PropertyEncoding3D::s_UnPackNormal(m_mMax, &x, &y, &z, nullptr) == S_OK;
  const bool textures = PropertyEncoding3D::s_UnPackTexture2D(m_mMin, &x, &y, nullptr) == S_OK ||
                        PropertyEncoding3D::s_UnPackTexture2D(m_mMax, &x, &y, nullptr) == S_OK;
  if (!normals && !textures) return true;
  if (!Rebuild(false, false, normals, textures, textures ? 2 : 0)) return false;
  m_type |= (normals ? kovaShapeHasNormals : 0u) | (textures ? kovaShapeHasTextures : 0u);
  for (int32_t i = 0; i < m_l.points; ++i) {
    const double m = DoubleAt(m_base + m_l.ms + 8 * static_cast<uint64_t>(i));
    if (normals) {
      // A point whose M does not decode gets a zero normal; the texture coordinates below are
      // handled alike. Every point thus has an entry, as the section needs one per point.
      float n[3] = {0, 0, 0};
      if (PropertyEncoding3D::s_UnPackNormal(m, &x, &y, &z, nullptr) == S_OK)
        n[0] = static_cast<float>(x), n[1] = static_cast<float>(y), n[2] = static_cast<float>(z);
      std::memcpy(m_base + m_l.normals + 12 * static_cast<uint64_t>(i), n, 12);
    }
    if (textures) {
      float t[2] = {0, 0};
      if (PropertyEncoding3D::s_UnPackTexture2D(m, &x, &y, nullptr) == S_OK)
        t[0] = static_cast<float>(x), t[1] = static_cast<float>(y);
      std::memcpy(m_base + m_l.textureCoords + 8 * static_cast<uint64_t>(i), t, 8);
    }
  }
  return true;
}

// ---- Writing -------------------------------------------------------------------------------

bool MultiPatchBuffer::FilteredType(uint32_t requested, uint32_t* written, uint32_t* kept) const {
  requested &= Shape::c_SupportedMultiPatchModifiers;
  const uint32_t code = Shape::BasicType(m_type);
  // A request for none of IDs, normals, textures or materials is met by the classic form, which
  // holds Zs and perhaps Ms. Zs stay in even when they were not asked for.
  if (!(requested & (kovaShapeHasIDs | kovaShapeHasNormals | kovaShapeHasTextures | kovaShapeHasMaterials))) {
    *kept = kovaShapeHasZs | (m_l.mCount > 0 && (m_type & kovaShapeHasMs) ? kovaShapeHasMs : 0u);
    *kept &= requested | kovaShapeHasZs;
    *written = c_classicCode;
    return false;
  }
  if (!AcceptedCode(code)) return true;
  if (code == 54) {
    *kept = (Shape::Modifiers(m_type) | kovaShapeHasZs) & requested;
  } else {
    // For the other codes a section is kept only if its count shows it, so an empty multipatch
    // exports none of them. A 54 above goes by its modifiers and keeps its awareness.
    uint32_t k = kovaShapeHasZs;
    if (m_l.mCount > 0 && (m_type & kovaShapeHasMs)) k |= kovaShapeHasMs;
    if (m_l.idCount > 0 && (m_type & kovaShapeHasIDs)) k |= kovaShapeHasIDs;
    if (m_l.normalCount > 0) k |= kovaShapeHasNormals;
    if (m_l.textureCount > 0) k |= kovaShapeHasTextures;
    if (m_l.materialCount > 0) k |= kovaShapeHasMaterials;
    *kept = k & requested;
  }
  *written = *kept | c_currentCode;
  return false;
}

// A triangles part of 9 points becomes 3 fans in the classic form, so 2 parts more than the buffer
// has. A part with fewer than 3 points is counted as no change although WriteClassic drops it,
// which errs towards too much room.
uint64_t MultiPatchBuffer::ClassicExtraParts() const {
  uint64_t extra = 0;
  const int32_t* starts = PartStarts();
  const int32_t* descriptors = Descriptors();
  for (int32_t i = 0; i < m_l.parts; ++i) {
    if (KindOf(descriptors[i]) != c_triangles) continue;
    const int32_t end = i + 1 < m_l.parts ? starts[i + 1] : m_l.points;
    const int32_t n = end - starts[i];
    if (n >= 3) extra += static_cast<uint64_t>(n / 3 - 1);
  }
  return extra;
}

// An upper bound of the bytes Write needs, or 0 when the export is refused. Packed output that
// fits may be shorter.
uint64_t MultiPatchBuffer::SizeOf(LONG flags) const {
  uint32_t written = 0, kept = 0;
  if (FilteredType(Shape::AllowedModifiers(flags), &written, &kept)) return 0;
  const uint64_t P = static_cast<uint64_t>(m_l.parts), N = static_cast<uint64_t>(m_l.points);
  // 44 bytes of header, 16 of Z range and five count words of 4 make 80. A part takes a start and
  // a descriptor, a point 16 bytes of x and y and 8 of Z. The classic form has no count words, so
  // its result is at least 20 bytes too large.
  uint64_t size = 80 + 8 * P + 24 * N;
  if ((kept & kovaShapeHasMs) && m_l.mCount > 0) size += 16 + 8 * N;
  if (written == c_classicCode) return size + 8 * ClassicExtraParts();
  if ((kept & kovaShapeHasIDs) && m_l.idCount > 0) size += 4 * N;
  if ((kept & kovaShapeHasNormals) && m_l.normalCount > 0) size += 12 * N;
  if (kept & kovaShapeHasTextures)
    size += 4 + 4 * P + 4 * static_cast<uint64_t>(m_l.textureDimension) * static_cast<uint64_t>(m_l.textureCount);
  // Beyond the count word: 4 for the compression type, 4 for the extra closing offset and 4 spare.
  // The spare bytes are what allow WriteCurrent to take a replacement up to 4 bytes longer than
  // the stored data.
  if ((kept & kovaShapeHasMaterials) && m_l.materialCount > 0)
    size += 12 + 4 * static_cast<uint64_t>(m_l.materialCount) + m_l.materialLength;
  return size;
}

// Writes the form chosen by FilteredType. The current form goes straight to out when the flags ask
// for it; otherwise it is built in memory and deflated, with the plain bytes as fallback. Offsets
// always refer to the unpacked bytes, also when the output is packed.
HRESULT MultiPatchBuffer::Write(LONG flags, BYTE* out, uint64_t capacity, uint64_t* written, SectionOffsets* offsets,
                                const MaterialSection* materials) {
  *written = 0;
  uint32_t type = 0, kept = 0;
  if (FilteredType(Shape::AllowedModifiers(flags), &type, &kept)) return E_INVALIDARG;
  if (type == c_classicCode) return WriteClassic(flags, kept, out, capacity, written, offsets);
  const uint64_t size = SizeOf(flags);
  if (flags & kovaShapeExportMultiPatchOwn) {
    if (size > capacity) return E_INVALIDARG;
    return WriteCurrent(flags, type, kept, out, capacity, written, offsets, materials);
  }
  std::vector<BYTE> plain;
  try {
    plain.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  uint64_t length = 0;
  SectionOffsets recorded;
  HRESULT hr = WriteCurrent(flags, type, kept, plain.data(), plain.size(), &length, &recorded, materials);
  if (FAILED(hr)) return hr;
  if (capacity > c_packedHeaderBytes) {
    uint64_t packed = capacity - c_packedHeaderBytes;
    // Packed starts as the room left and comes back as the length used. Any failure but lack of
    // memory falls through to the plain copy, which overwrites whatever was put into out.
    const int rc = ZlCompress(plain.data(), length, out + c_packedHeaderBytes, &packed, ZL_DEFAULT_LEVEL);
    if (rc == ZL_OK && packed <= c_int32Max - c_packedHeaderBytes) {
      PutInt32(out, static_cast<int32_t>(Shape::Modifiers(type) | c_packedTag | c_currentCode));
      PutInt32(out + 4, static_cast<int32_t>(length));
      PutInt32(out + 8, static_cast<int32_t>(packed));
      *written = packed + c_packedHeaderBytes;
      *offsets = recorded;
      return S_OK;
    }
    if (rc == ZL_E_MEMORY) return E_OUTOFMEMORY;
  }
  // Packed bytes that do not fit: the unpacked form, which the size query promised room for.
  if (length > capacity) return E_INVALIDARG;
  std::memcpy(out, plain.data(), static_cast<size_t>(length));
  *written = length;
  *offsets = recorded;
  return S_OK;
}

HRESULT MultiPatchBuffer::WriteCurrent(LONG flags, uint32_t type, uint32_t kept, BYTE* out, uint64_t capacity,
                                       uint64_t* written, SectionOffsets* offsets,
                                       const MaterialSection* replacement) const {
  const Layout& l = m_l;
  const uint64_t P = static_cast<uint64_t>(l.parts), N = static_cast<uint64_t>(l.points);
  if (SizeOf(flags) > capacity) return E_INVALIDARG;
  SectionOffsets o;
  BYTE* p = out;
  PutInt32(p, static_cast<int32_t>(type));
  PutDouble(p + 4, m_env.XMin);
  PutDouble(p + 12, m_env.YMin);
  PutDouble(p + 20, m_env.XMax);
  PutDouble(p + 28, m_env.YMax);
  PutInt32(p + 36, l.parts);
  PutInt32(p + 40, l.points);
  p += c_headerBytes;
  // An empty buffer has no bytes to copy from. Its counts are 0, so the steps of p below add
  // nothing and the header, Z range and count words still come out whole.
  if (m_base) {
    std::memcpy(p, m_base + l.partStarts, static_cast<size_t>(4 * P));
    std::memcpy(p + 4 * P, m_base + l.descriptors, static_cast<size_t>(4 * P));
    std::memcpy(p + 8 * P, m_base + l.xy, static_cast<size_t>(16 * N));
  }
  p += 8 * P + 16 * N;
  o.z = static_cast<LONG>(p - out);
  PutDouble(p, Shape::WriteNoData(m_zMin, flags));
  PutDouble(p + 8, Shape::WriteNoData(m_zMax, flags));
  p += 16;
  if (m_base) CopyValues(p, m_base + l.zs, N, flags);
  p += 8 * N;
  // Needs both the request and the stored section. The same test in SizeOf decides the room, so
  // the two have to change together.
  const bool ms = (kept & kovaShapeHasMs) && l.mCount > 0;
  PutInt32(p, ms ? l.mCount : 0);
  p += 4;
  if (ms) {
    o.m = static_cast<LONG>(p - out);
    PutDouble(p, Shape::WriteNoData(m_mMin, flags));
    PutDouble(p + 8, Shape::WriteNoData(m_mMax, flags));
    CopyValues(p + 16, m_base + l.ms, N, flags);
    p += 16 + 8 * N;
  }
  const bool ids = (kept & kovaShapeHasIDs) && l.idCount > 0;
  PutInt32(p, ids ? l.idCount : 0);
  p += 4;
  // The offset is recorded whenever IDs are kept, even with a count of 0, and then marks the place
  // right after the count word. Normals do the same, while the M offset is set only when Ms are
  // written.
  if (kept & kovaShapeHasIDs) o.ids = static_cast<LONG>(p - out);
  if (ids) {
    std::memcpy(p, m_base + l.ids, static_cast<size_t>(4 * N));
    p += 4 * N;
  }
  const bool normals = (kept & kovaShapeHasNormals) && l.normalCount > 0;
  PutInt32(p, normals ? l.normalCount : 0);
  p += 4;
  if (kept & kovaShapeHasNormals) o.normals = static_cast<LONG>(p - out);
  if (normals) {
    std::memcpy(p, m_base + l.normals, static_cast<size_t>(12 * N));
    p += 12 * N;
  }
  // Unlike the other sections, the kept bit alone decides: the type word then carries the texture
  // bit, and ParseLayout expects the block behind it even for a count of 0.
  const bool textures = (kept & kovaShapeHasTextures) != 0;
  PutInt32(p, textures ? l.textureCount : 0);
  p += 4;
  if (textures) {
    o.textures = static_cast<LONG>(p - out);
    PutInt32(p, l.textureDimension);
    p += 4;
    const uint64_t coords = static_cast<uint64_t>(l.textureDimension) * static_cast<uint64_t>(l.textureCount);
    if (l.textureBlock) {
      std::memcpy(p, m_base + l.textureStarts, static_cast<size_t>(4 * P));
      std::memcpy(p + 4 * P, m_base + l.textureCoords, static_cast<size_t>(4 * coords));
    } else {
      // Without a stored block there are no starts to copy, yet the reader expects one per part;
      // zeros are valid for a texture count of 0.
      std::memset(p, 0, static_cast<size_t>(4 * P));
    }
    p += 4 * P + 4 * coords;
  }
  const bool materials = (kept & kovaShapeHasMaterials) && l.materialCount > 0;
  PutInt32(p, materials ? l.materialCount : 0);
  p += 4;
  if (materials) {
    PutInt32(p, l.compressionType);
    p += 4;
    o.materials = static_cast<LONG>(p - out);
    const uint64_t block = 4 * (static_cast<uint64_t>(l.materialCount) + 1) + l.materialLength;
    // A replacement is used only if it has the same number of materials and its data fits the room
    // counted by SizeOf. Otherwise the stored materials are written, with no error to tell the
    // caller.
    if (replacement && replacement->offsets.size() == static_cast<size_t>(l.materialCount) + 1 &&
        replacement->data.size() <= uint64_t(l.materialLength) + 4) {
      std::memcpy(p, replacement->offsets.data(), 4 * replacement->offsets.size());
      p += 4 * replacement->offsets.size();
      if (!replacement->data.empty()) std::memcpy(p, replacement->data.data(), replacement->data.size());
      p += replacement->data.size();
    } else {
      std::memcpy(p, m_base + l.materialOffsets, static_cast<size_t>(block));
      p += block;
    }
  }
  *written = static_cast<uint64_t>(p - out);
  *offsets = o;
  return S_OK;
}

// The classic form: Zs and optionally Ms, triangles parts as one fan per complete triangle; a
// triangles part's one or two trailing points have no triangle and are left out.
HRESULT MultiPatchBuffer::WriteClassic(LONG flags, uint32_t kept, BYTE* out, uint64_t capacity, uint64_t* written,
                                       SectionOffsets* offsets) {
  const Layout& l = m_l;
  // One part as written: its first point in the output numbering, its number of points and its
  // kind.
  struct Run {
    int32_t first, count, kind;
  };
  std::vector<Run> runs;  // written parts
  std::vector<std::pair<int32_t, int32_t>> kept_points;  // [first, end) of the points written
  const int32_t* starts = PartStarts();
  // The classic form has no group rule: a ring that follows no first ring is written as one.
  // The multipatch keeps its own kinds (an attached buffer is the caller's).
  std::vector<int32_t> kinds;
  // Counts the points written so far, which gives each part its new start once points have been
  // left out.
  int32_t n = 0;
  try {
    kinds.assign(Descriptors(), Descriptors() + l.parts);
    RepairRings(kinds.data(), l.parts);
    const int32_t* descriptors = kinds.data();
    for (int32_t i = 0; i < l.parts; ++i) {
      const int32_t begin = starts[i], end = i + 1 < l.parts ? starts[i + 1] : l.points;
      const int32_t kind = KindOf(descriptors[i]);
      if (kind == c_triangles) {
        // A triangles part of 8 points gives two fans, at n and n + 3, and points 0 to 5 of the
        // part are copied. The next part then starts at n + 6 rather than n + 8.
        const int32_t triangles = (end - begin) / 3;
        for (int32_t t = 0; t < triangles; ++t) runs.push_back({n + 3 * t, 3, c_triangleFan});
        kept_points.emplace_back(begin, begin + 3 * triangles);
        n += 3 * triangles;
      } else {
        runs.push_back({n, end - begin, kind});
        kept_points.emplace_back(begin, end);
        n += end - begin;
      }
    }
    // Points before the first part belong to none, yet a buffer without parts keeps them all.
    if (l.parts == 0 && l.points > 0) {
      kept_points.emplace_back(0, l.points);
      n = l.points;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  const bool ms = (kept & kovaShapeHasMs) && l.mCount > 0;
  const uint64_t P = runs.size(), N = static_cast<uint64_t>(n);
  // The exact size, known only now that the parts are split. The check comes before the first byte
  // is written to out.
  const uint64_t size = c_headerBytes + 8 * P + 24 * N + 16 + (ms ? 16 + 8 * N : 0);
  if (size > capacity) return E_INVALIDARG;
  SectionOffsets o;
  BYTE* p = out;
  PutInt32(p, static_cast<int32_t>(c_classicCode));
  PutDouble(p + 4, m_env.XMin);
  PutDouble(p + 12, m_env.YMin);
  PutDouble(p + 20, m_env.XMax);
  PutDouble(p + 28, m_env.YMax);
  PutInt32(p + 36, static_cast<int32_t>(P));
  PutInt32(p + 40, n);
  p += c_headerBytes;
  for (uint64_t i = 0; i < P; ++i) {
    PutInt32(p + 4 * i, runs[i].first);
    PutInt32(p + 4 * (P + i), runs[i].kind);
  }
  p += 8 * P;
  // Copies the kept points of one section and moves p past them. Points, Zs and Ms all use the
  // same ranges, so the values of a point stay together in the output; values selects the no-data
  // handling that Zs and Ms need.
  auto copyRuns = [&](uint64_t section, uint64_t each, bool values) {
    for (const auto& [first, end] : kept_points) {
      const uint64_t count = static_cast<uint64_t>(end - first);
      const BYTE* from = m_base + section + each * static_cast<uint64_t>(first);
      if (values)
        CopyValues(p, from, count, flags);
      else if (count)
        std::memcpy(p, from, static_cast<size_t>(each * count));
      p += each * count;
    }
  };
  copyRuns(l.xy, 16, false);
  o.z = static_cast<LONG>(p - out);
  PutDouble(p, Shape::WriteNoData(m_zMin, flags));
  PutDouble(p + 8, Shape::WriteNoData(m_zMax, flags));
  p += 16;
  copyRuns(l.zs, 8, true);
  if (ms) {
    o.m = static_cast<LONG>(p - out);
    PutDouble(p, Shape::WriteNoData(m_mMin, flags));
    PutDouble(p + 8, Shape::WriteNoData(m_mMax, flags));
    p += 16;
    copyRuns(l.ms, 8, true);
  }
  *written = static_cast<uint64_t>(p - out);
  *offsets = o;
  return S_OK;
}

}  // namespace KOVA::MultiPatchFormat
