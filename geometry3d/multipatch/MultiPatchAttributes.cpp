// The multipatch's attribute sections: rebuilt when one comes or goes, edited in place
// otherwise (after an attached buffer has been copied into memory of the multipatch's own).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "geometry/formats/ShapeBuffer.h"
#include "geometry3d/multipatch/MultiPatchBuffer.h"

namespace KOVA::MultiPatchFormat {

namespace {

// The memcpy lets a value be written at an offset that isn't aligned for its type; the caller must
// have sized the buffer first, as nothing is checked here.
void PutInt32(std::vector<BYTE>& b, uint64_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
void PutFloat(std::vector<BYTE>& b, uint64_t at, float v) { std::memcpy(b.data() + at, &v, 4); }
void PutDouble(BYTE* p, double v) { std::memcpy(p, &v, 8); }
double DoubleAt(const BYTE* p) { return Shape::DoubleAt(p); }

}  // namespace

// An attached buffer is recognised by a set m_base with an empty m_own. With no buffer at all this
// also returns true, so a caller that goes on to use m_base has to test it itself.
bool MultiPatchBuffer::MakeOwn() {
  if (!m_base || !m_own.empty()) return true;
  try {
    m_own.assign(m_base, m_base + m_l.length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The offsets in m_l count from the start of the buffer, so they hold for the copy unchanged.
  m_base = m_own.data();
  return true;
}

// ms and ids can only add a section, since existing Ms and IDs are kept whatever is passed.
// normals and textures decide outright: false leaves that section out of the new buffer.
bool MultiPatchBuffer::Rebuild(bool ms, bool ids, bool normals, bool textures, int32_t dimension) {
  const Layout& o = m_l;
  const uint64_t P = static_cast<uint64_t>(o.parts), N = static_cast<uint64_t>(o.points);
  const bool hasMs = o.mCount > 0 || (ms && N > 0), hasIDs = o.idCount > 0 || (ids && N > 0);
  const bool hasNormals = normals && N > 0;
  if (!textures) dimension = 0;
  const int32_t textureCount = textures ? (o.textureBlock ? o.textureCount : o.points) : 0;
  const uint64_t oldCoords = o.textureBlock ? static_cast<uint64_t>(o.textureDimension) * o.textureCount : 0;
  const uint64_t newCoords = static_cast<uint64_t>(dimension) * static_cast<uint64_t>(textureCount);
  const uint64_t lead = c_headerBytes + 8 * P + 24 * N + 16;
  const uint64_t materials = o.materialCount > 0 ? 8 + 4 * static_cast<uint64_t>(o.materialCount) + o.materialLength : 0;
  // The five section counts take 4 bytes each even when their section is empty. With 10 points, Ms
  // add 16 + 80 = 96 bytes, IDs 40 and normals 120.
  const uint64_t length = lead + 4 + (hasMs ? 16 + 8 * N : 0) + 4 + (hasIDs ? 4 * N : 0) + 4 +
                          (hasNormals ? 12 * N : 0) + 4 + (textures ? 4 + 4 * P + 4 * newCoords : 0) + 4 + materials;
  std::vector<BYTE> b;
  try {
    // The zero fill is relied on below: added IDs, the first two floats of added normals and extra
    // texture coordinates are never written separately.
    b.assign(static_cast<size_t>(length), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (m_base) std::memcpy(b.data(), m_base, static_cast<size_t>(lead));
  PutInt32(b, 36, o.parts);
  PutInt32(b, 40, o.points);
  uint64_t at = lead;
  PutInt32(b, at, hasMs ? o.points : 0);
  at += 4;
  if (hasMs) {
    if (o.mCount > 0) {
      std::memcpy(b.data() + at, m_base + o.mRange, static_cast<size_t>(16 + 8 * N));
    } else {
      // N + 2 covers the two range doubles ahead of the values: 3 points give 5 doubles, or 40
      // bytes, which equals 16 + 8 * 3.
      for (uint64_t i = 0; i < N + 2; ++i) PutDouble(b.data() + at + 8 * i, c_WKSNaN);
      m_mMin = m_mMax = c_WKSNaN;
    }
    at += 16 + 8 * N;
  }
  PutInt32(b, at, hasIDs ? o.points : 0);
  at += 4;
  if (hasIDs) {
    if (o.idCount > 0) std::memcpy(b.data() + at, m_base + o.ids, static_cast<size_t>(4 * N));
    at += 4 * N;
  }
  PutInt32(b, at, hasNormals ? o.points : 0);
  at += 4;
  if (hasNormals) {
    if (o.normalCount > 0) {
      std::memcpy(b.data() + at, m_base + o.normals, static_cast<size_t>(12 * N));
    } else {
      // Only the third float of each normal is set, giving (0, 0, 1); for point 2 it lies 32 bytes
      // into the block.
      for (uint64_t i = 0; i < N; ++i) PutFloat(b, at + 12 * i + 8, 1.0f);
    }
    at += 12 * N;
  }
  PutInt32(b, at, textureCount);
  at += 4;
  if (textures) {
    PutInt32(b, at, dimension);
    at += 4;
    if (o.textureBlock) {
      std::memcpy(b.data() + at, m_base + o.textureStarts, static_cast<size_t>(4 * P));
    } else {
      // One texture vertex per point: the texture parts start where the parts do.
      std::memcpy(b.data() + at, m_base + o.partStarts, static_cast<size_t>(4 * P));
    }
    at += 4 * P;
    // The old floats in their order, read in the new dimension; none read past the old block.
    if (oldCoords) std::memcpy(b.data() + at, m_base + o.textureCoords, static_cast<size_t>(4 * std::min(oldCoords, newCoords)));
    at += 4 * newCoords;
  }
  PutInt32(b, at, o.materialCount);
  at += 4;
  // The copy starts 4 bytes before the offsets, because materials also counts the word in front of
  // them.
  if (materials) std::memcpy(b.data() + at, m_base + o.materialOffsets - 4, static_cast<size_t>(materials));
  // The stored type word tells whether an empty texture block is there.
  PutInt32(b, 0, static_cast<int32_t>((m_type & ~kovaShapeHasTextures) | (textures ? kovaShapeHasTextures : 0u)));
  Layout l;
  // The new bytes must parse before m_own, m_base and m_l are replaced. m_base may point into
  // m_own, so all copying has to be finished by then.
  if (!ParseLayout(b.data(), b.size(), l)) return false;
  m_own = std::move(b);
  m_base = m_own.data();
  m_l = l;
  return true;
}

bool MultiPatchBuffer::TransformValues(bool ms, double factor, double offset) {
  // True when there is no buffer, as there is nothing to change; false only when the copy could
  // not be allocated.
  if (!MakeOwn() || !m_base) return m_base == nullptr;
  const uint64_t at = ms ? m_l.ms : m_l.zs;
  const int32_t n = ms ? m_l.mCount : m_l.points;
  for (int32_t i = 0; i < n; ++i) {
    BYTE* p = m_base + at + 8 * static_cast<uint64_t>(i);
    // A value read as NaN stays NaN through the arithmetic, so a missing value does not become a
    // number.
    PutDouble(p, Shape::ReadNoData(DoubleAt(p)) * factor + offset);
  }
  double& lo = ms ? m_mMin : m_zMin;
  double& hi = ms ? m_mMax : m_zMax;
  double a = lo * factor + offset, b = hi * factor + offset;
  // A negative factor reverses the order: the range 2 to 5 times -1 gives -2 and -5, swapped to -5
  // and -2.
  if (factor < 0) std::swap(a, b);
  lo = a;
  hi = b;
  return true;
}

// The section and its count stay; only the values and the cached range become NaN.
bool MultiPatchBuffer::ClearMs() {
  if (!MakeOwn()) return false;
  for (int32_t i = 0; i < m_l.mCount; ++i) PutDouble(m_base + m_l.ms + 8 * static_cast<uint64_t>(i), c_WKSNaN);
  m_mMin = m_mMax = c_WKSNaN;
  return true;
}

bool MultiPatchBuffer::ClearIDs() {
  if (!MakeOwn()) return false;
  if (m_l.idCount > 0) std::memset(m_base + m_l.ids, 0, 4 * static_cast<size_t>(m_l.idCount));
  return true;
}

// True when there are no points. The M and ID versions likewise return true for an absent section,
// so callers check the count first.
bool MultiPatchBuffer::ZsSimple() const {
  for (int32_t i = 0; i < m_l.points; ++i)
    if (std::isnan(Shape::ReadNoData(DoubleAt(m_base + m_l.zs + 8 * static_cast<uint64_t>(i))))) return false;
  return true;
}
bool MultiPatchBuffer::MsSimple() const {
  for (int32_t i = 0; i < m_l.mCount; ++i)
    if (std::isnan(Shape::ReadNoData(DoubleAt(m_base + m_l.ms + 8 * static_cast<uint64_t>(i))))) return false;
  return true;
}
// An ID of 0 counts as not set, which is what ClearIDs and a newly added section leave behind.
bool MultiPatchBuffer::IDsSimple() const {
  for (int32_t i = 0; i < m_l.idCount; ++i)
    if (Shape::Int32At(m_base + m_l.ids + 4 * static_cast<uint64_t>(i)) == 0) return false;
  return true;
}
bool MultiPatchBuffer::AnyID() const {
  for (int32_t i = 0; i < m_l.idCount; ++i)
    if (Shape::Int32At(m_base + m_l.ids + 4 * static_cast<uint64_t>(i)) != 0) return true;
  return false;
}

}  // namespace KOVA::MultiPatchFormat
