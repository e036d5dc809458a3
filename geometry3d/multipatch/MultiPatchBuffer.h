// The multipatch shape buffer as values: where each section of a current-form buffer lies, the
// bounded reader of every form (current, classic, outdated, packed), the size rule and the two
// writers. No COM object is involved; the MultiPatch class holds one MultiPatchBuffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "obcore/wks.h"
#include "vexa/geometry.h"
#include "vexa/platform/windows.h"

namespace KOVA::MultiPatchFormat {

inline constexpr uint32_t c_packedBit = 0x00800000u;
inline constexpr uint32_t c_packedTag = 0x00F00000u;
inline constexpr uint32_t c_currentCode = 54;
inline constexpr uint32_t c_classicCode = 31;
inline constexpr LONG c_headerBytes = 44;
inline constexpr LONG c_packedHeaderBytes = 12;
inline constexpr int32_t c_defaultCompressionType = 3;

// The modifier bits every multipatch section stands for.
inline constexpr uint32_t c_sectionBits =
    kovaShapeHasMs | kovaShapeHasIDs | kovaShapeHasNormals | kovaShapeHasTextures | kovaShapeHasMaterials;
// Dropping all four of these writes the classic form.
inline constexpr LONG c_classicFlags = kovaShapeExportStripIDs | kovaShapeExportStripTextures |
                                       kovaShapeExportStripNormals | kovaShapeExportStripMaterials;

enum PartKind : int32_t {
  c_triangleStrip = 0,
  c_triangleFan = 1,
  c_outerRing = 2,
  c_innerRing = 3,
  c_firstRing = 4,
  c_ring = 5,
  c_triangles = 6,
};
inline int32_t KindOf(int32_t descriptor) { return descriptor & 0xF; }
inline int32_t MaterialOf(int32_t descriptor) { return static_cast<int32_t>(static_cast<uint32_t>(descriptor) >> 16); }

// Byte offsets (from the type word) of the sections of a current-form buffer and the counts
// that size them. Offsets of absent sections are 0.
struct Layout {
  int32_t parts = 0;
  int32_t points = 0;
  uint64_t partStarts = c_headerBytes, descriptors = c_headerBytes, xy = c_headerBytes, zRange = 0, zs = 0;
  int32_t mCount = 0;
  uint64_t mRange = 0, ms = 0;
  int32_t idCount = 0;
  uint64_t ids = 0;
  int32_t normalCount = 0;
  uint64_t normals = 0;
  bool textureBlock = false;
  int32_t textureCount = 0, textureDimension = 0;
  uint64_t textureStarts = 0, textureCoords = 0;
  int32_t materialCount = 0, compressionType = c_defaultCompressionType;
  uint64_t materialOffsets = 0, materialData = 0;
  uint32_t materialLength = 0;
  uint64_t length = 0;  // of the whole buffer
};

// Byte offsets of the sections the last writer wrote; -1 for what it did not write.
struct SectionOffsets {
  LONG z = -1, m = -1, ids = -1, curves = -1, textures = -1, normals = -1, materials = -1;
};

// A material block apart from a buffer: count + 1 offsets and the data area they index.
struct MaterialSection {
  std::vector<int32_t> offsets;
  std::vector<BYTE> data;
};

// Why a read failed.
enum class ReadStatus {
  Ok,
  Malformed,     // a count, offset or length the bytes do not back, or a type no multipatch has
  TooFewPoints,  // a classic buffer of two points or fewer: read, yet refused
};

// One part as values: its kind and its points (X, Y, Z), Ms and IDs, one each per point.
struct PartValues {
  int32_t kind = c_triangleStrip;
  std::vector<WKSPointZ> points;
  std::vector<double> ms;
  std::vector<int32_t> ids;
};

// The multipatch's buffer: a current-form buffer (header included) in memory of its own or, once
// attached, in the caller's memory. The header's type word and envelope live in fields, so an
// attached buffer's header is never rewritten.
class MultiPatchBuffer {
 public:
  MultiPatchBuffer();
  MultiPatchBuffer(const MultiPatchBuffer& other);
  MultiPatchBuffer& operator=(const MultiPatchBuffer& other);
  void Swap(MultiPatchBuffer& other) noexcept;

  // Empties the content; the awareness bits of the type word stay.
  void SetEmpty();

  // Reads `size` bytes of any multipatch form. Attach (import flag 4) of an unpacked current
  // form keeps the caller's bytes; anything else is copied. `taken` is the count of the caller's
  // bytes read (the packed header and packed bytes, for packed input). A refused read (Malformed) leaves the buffer as it was:
  // the content is built aside and taken only once it is whole. A classic buffer of two points
  // or fewer (TooFewPoints) is taken only when `takeFewPoints` says so.
  ReadStatus Read(BYTE* data, uint64_t size, LONG importFlags, LONG* taken, bool takeFewPoints = false);

  // The size query: an upper bound of what Write produces under these flags (the unpacked
  // length). Flags are checked by the caller.
  uint64_t SizeOf(LONG exportFlags) const;
  // Writes under the flags into `capacity` bytes, nothing past them. Packed output that does
  // not fit is written unpacked; E_INVALIDARG when even that does not fit, E_OUTOFMEMORY when
  // the packer has no memory. `materials`, when given, is written in place of the buffer's own
  // material offsets and data (a re-encoded copy of the same count, at most 4 bytes longer:
  // the room the size query keeps); the buffer keeps its own.
  HRESULT Write(LONG exportFlags, BYTE* out, uint64_t capacity, uint64_t* written, SectionOffsets* offsets,
                const MaterialSection* materials = nullptr);

  uint32_t TypeWord() const { return m_type; }
  void SetTypeWord(uint32_t type) { m_type = type; }
  const Layout& Sections() const { return m_l; }
  const WKSEnvelope& Envelope() const { return m_env; }
  double ZMin() const { return m_zMin; }
  double ZMax() const { return m_zMax; }
  double MMin() const { return m_mMin; }
  double MMax() const { return m_mMax; }
  bool OwnsBuffer() const { return !m_own.empty() || m_base == nullptr; }
  const BYTE* Base() const { return m_base; }
  BYTE* MutableBase() { return m_base; }

  // Section views. Zs and Ms are as read: a value below the no-data limit is NaN to every
  // reader (Shape::ReadNoData), so an attached buffer is taken without a pass over its values.
  const int32_t* PartStarts() const;
  const int32_t* Descriptors() const;
  const WKSPoint* Points() const;
  const double* Zs() const;
  const double* Ms() const;
  const int32_t* IDs() const;

  // The type word a writer puts out under the requested modifiers, and the modifiers kept.
  // False when the type code is not accepted.
  bool FilteredType(uint32_t requested, uint32_t* written, uint32_t* kept) const;

  // ---- MultiPatchAttributes.cpp: the attribute sections, edited in place or rebuilt ----
  // Lays the buffer out again with the sections asked for: a missing M section is made of
  // NaNs, IDs of 0, normals of (0, 0, 1), texture coordinates of 0 in `dimension`; normals and
  // textures not asked for go, Ms and IDs stay (their awareness is the type word's). The
  // buffer becomes the multipatch's own. False when there is no memory; nothing changed then.
  bool Rebuild(bool ms, bool ids, bool normals, bool textures, int32_t dimension);
  // Copies an attached buffer into memory of its own. False when there is no memory.
  bool MakeOwn();
  // Zs (or Ms) become v * factor + offset, the range with them; the buffer is made its own.
  bool TransformValues(bool ms, double factor, double offset);
  // Every M NaN (and the range), or every ID 0.
  bool ClearMs();
  bool ClearIDs();
  // A single pass that stops at the first NaN Z or M (below the no-data limit counts), or 0 ID.
  bool ZsSimple() const;
  bool MsSimple() const;
  bool IDsSimple() const;
  bool AnyID() const;
  // ---- end MultiPatchAttributes.cpp ----

  // ---- MultiPatchPoints.cpp: the points of all parts as one sequence ----
  // What a point edit brings: count XY pairs; Zs and Ms may be null (NaN), IDs too (0).
  struct NewPoints {
    int32_t count = 0;
    const WKSPoint* xy = nullptr;
    const double* zs = nullptr;
    const double* ms = nullptr;
    const int32_t* ids = nullptr;
  };
  // The part holding point index: the last part whose start is at or below it (of equal starts
  // the later), the last part for -1 or an index at or beyond the point count; -1 without parts.
  int32_t PartHolding(int64_t index) const;
  // The start of part p, the point count for p at or beyond the part count.
  int32_t PartStart(int32_t part) const;
  // Replaces `removed` points from `position` by the new ones, in one new buffer of the
  // multipatch's own: the parts after `part` (the one holding the position) start d = count -
  // removed points later, and parts from `keepParts` on go (their points with them, the caller
  // counts them in `removed`). A missing M or ID section is made when asked (Ms NaN, IDs 0 for
  // the points kept); new points get normals (0, 0, 1) and texture coordinates 0. Texture
  // coordinates follow the points, and texture part starts the part starts, when there is one
  // texture vertex per point; otherwise the texture block stays as it is. The material block
  // comes through whole. The caller has checked the range; false when there is no memory or
  // the point count would overflow, and nothing changed then. The ranges are recomputed.
  bool SplicePoints(int32_t part, int32_t position, int32_t removed, const NewPoints& in, bool addMs, bool addIDs,
                    int32_t keepParts);
  // Point i's values (each out-pointer may be null): Zs and Ms as every reader sees them, M NaN
  // without the section, ID 0 without it.
  void ReadPoint(int32_t i, WKSPoint* xy, double* z, double* m, int32_t* id) const;
  // Writes point i in place, into memory of the multipatch's own; m and id only where their
  // section exists (null: kept). False when there is no memory. The ranges are recomputed.
  bool WritePoint(int32_t i, const WKSPoint& xy, double z, const double* m, const int32_t* id);
  // ---- end MultiPatchPoints.cpp ----

  // ---- MultiPatchTransform.cpp: all coordinates changed at once ----
  // The sections lie on 4-byte boundaries, so coordinates travel through aligned copies: XY
  // pairs, XYZ triples (Zs as read), Ms as read, normals widened to doubles.
  void GatherXY(double* xy) const;
  void GatherXYZ(double* xyz) const;
  void GatherMs(double* ms) const;
  void GatherNormals(double* normals) const;
  // Write the copies back into memory of the multipatch's own (false when there is none to be
  // had: nothing changed then). The ranges are not touched; RecomputeRanges brings them up.
  bool ScatterXY(const double* xy);
  bool ScatterXYZ(const double* xyz);
  bool ScatterMs(const double* ms);
  bool ScatterNormals(const double* normals);
  // Adds (dx, dy, dz) to every vertex; the envelope and the Z range move along.
  bool Translate(double dx, double dy, double dz);
  // The XY envelope, the Z range and the M range from the values (NaN without points).
  void RecomputeRanges();
  // ---- end MultiPatchTransform.cpp ----

  // ---- MultiPatchParts.cpp: parts as values ----
  // One part's points with their attributes (Ms NaN and IDs 0 where the sections are absent).
  void ReadPart(int32_t part, PartValues& out) const;
  // Removes `remove` parts at `index` and inserts `incoming` there as new parts (descriptor
  // the kind alone; rings then repaired as every read repairs them, so the buffer reads back
  // with the kinds it holds), in one rebuild of every section: kept points keep their normals and
  // texture coordinates, new points get normals (0, 0, 1) and one zero texture vertex each;
  // the material block is carried whole. An M or ID section is made when an incoming part
  // carries an M or a non-zero ID. The type word (the awareness) stays; the ranges are
  // recomputed. False when the counts do not fit a buffer or there is no memory: nothing
  // changed then. Index and counts are the caller's to check.
  bool ReplaceParts(int32_t index, int32_t remove, const std::vector<PartValues>& incoming);
  int32_t DescriptorOf(int32_t part) const;
  // One point's X, Y and Z (PartStart above gives a part's first point).
  WKSPointZ PointZ(int32_t index) const;
  // Applies RepairRings to the descriptors, as every read of the current form does. False
  // without memory.
  bool RepairRingKinds();
  // Sets part's descriptor (after an attached buffer has been copied). False without memory.
  bool SetDescriptor(int32_t part, int32_t descriptor);
  // ---- end MultiPatchParts.cpp ----

  // ---- MultiPatchSimplicity.cpp: closing rings ----
  // Whether some ring part with points ends elsewhere than it starts (X, Y, Z compared exactly;
  // a NaN differs).
  bool HasUnclosedRings() const;
  // Closes every such ring with a copy of its first point (its M, ID and normal, and its first
  // texture vertex when it has texture vertices), in one rebuild; the ranges stay. `closed`
  // receives the number of rings closed. False without memory or room: nothing changed then.
  bool CloseRings(int32_t* closed);
  // ---- end MultiPatchSimplicity.cpp ----

  // Kinds 5 that follow no first ring (with only rings between) become first rings.
  static void RepairRings(int32_t* descriptors, int32_t parts);
  // Whether RepairRings would change any of the descriptors.
  static bool RingsNeedRepair(const int32_t* descriptors, int32_t parts);

 private:
  // Reads in place with attach; callersBytes says the bytes are the caller's, which are never
  // rewritten: rings to repair are repaired in a copy of the buffer's own.
  ReadStatus ReadCurrent(BYTE* data, uint64_t size, bool attach, uint32_t startBits, bool callersBytes = false);
  ReadStatus ReadClassic(const BYTE* data, uint64_t size, uint64_t* consumed);
  bool UnpackMeasures();
  uint64_t ClassicExtraParts() const;
  HRESULT WriteCurrent(LONG flags, uint32_t type, uint32_t kept, BYTE* out, uint64_t capacity, uint64_t* written,
                       SectionOffsets* offsets, const MaterialSection* replacement) const;
  HRESULT WriteClassic(LONG flags, uint32_t kept, BYTE* out, uint64_t capacity, uint64_t* written,
                       SectionOffsets* offsets);
  void AdoptOwn(std::vector<BYTE>&& bytes);

  std::vector<BYTE> m_own;
  BYTE* m_base = nullptr;
  Layout m_l;
  uint32_t m_type = kovaShapeHasZs | c_currentCode;
  WKSEnvelope m_env;
  double m_zMin = 0.0, m_zMax = 0.0, m_mMin, m_mMax;
};

// Parses a current-form layout from `size` bytes: every count and offset checked against the
// byte count in 64 bits. `layout.length` is the length taken.
bool ParseLayout(const BYTE* data, uint64_t size, Layout& layout);

// Unpacks a packed buffer (type word, unpacked length, packed length, packed bytes) of `size`
// bytes: both lengths checked against the bytes and against each other, the unpacked length
// equal to zlib's. `consumed` is the packed header and bytes. False for anything else.
bool Unpack(const BYTE* data, uint64_t size, std::vector<BYTE>& bytes, uint64_t* consumed);

// The largest unpacked length a packed buffer may claim: what deflate can expand its bytes to.
uint64_t MaxUnpackedLength(uint64_t packedLength);

}  // namespace KOVA::MultiPatchFormat
