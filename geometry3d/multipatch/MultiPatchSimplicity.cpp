// The multipatch's simplicity: simple when every ring part is closed; Simplify closes them.
#include <cstring>
#include <new>
#include <vector>

#include "framework/Messages.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry3d/multipatch/MultiPatch.h"
#include "geometry3d/multipatch/MultiPatchBuffer.h"

namespace KOVA::MultiPatchFormat {

namespace {

// The bytes are copied, so p may lie at an address that is not aligned for an int32_t.
int32_t Int32At(const BYTE* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A single range test, so it holds only while the ring kinds are numbered without a gap from
// c_outerRing up to c_ring.
bool IsRingKind(int32_t kind) { return kind >= c_outerRing && kind <= c_ring; }

}  // namespace

// Stops at the first open ring. The ends are compared in X, Y and Z only; differing Ms, IDs or
// normals do not make a ring open.
bool MultiPatchBuffer::HasUnclosedRings() const {
  const Layout& l = m_l;
  for (int32_t k = 0; k < l.parts; ++k) {
    if (!IsRingKind(KindOf(DescriptorOf(k)))) continue;
    // With part starts 0 and 5, part 0 holds points 0 to 4 and its ends are points 0 and 4.
    const int32_t first = PartStart(k), last = PartStart(k + 1) - 1;
    // An empty part gives last = first - 1 and has no ends to compare.
    if (last < first) continue;
    const WKSPointZ a = PointZ(first), b = PointZ(last);
    // Exact: a NaN makes the ends differ.
    if (!(a.X == b.X && a.Y == b.Y && a.Z == b.Z)) return true;
  }
  return false;
}

// Finds the open rings first, then builds a whole new buffer in out, because each added point
// shifts all later sections. The present buffer is replaced only after the new one has parsed, so
// a return of false leaves it as it was.
bool MultiPatchBuffer::CloseRings(int32_t* closed) {
  *closed = 0;
  const Layout& o = m_l;
  const uint64_t P = static_cast<uint64_t>(o.parts), N = static_cast<uint64_t>(o.points);
  std::vector<bool> open(static_cast<size_t>(P), false);
  uint64_t r = 0;
  for (uint64_t k = 0; k < P; ++k) {
    const int32_t part = static_cast<int32_t>(k);
    if (!IsRingKind(KindOf(DescriptorOf(part)))) continue;
    const int32_t first = PartStart(part), last = PartStart(part + 1) - 1;
    if (last < first) continue;
    const WKSPointZ a = PointZ(first), b = PointZ(last);
    if (!(a.X == b.X && a.Y == b.Y && a.Z == b.Z)) {
      open[static_cast<size_t>(k)] = true;
      ++r;
    }
  }
  // With no open ring the buffer is neither copied nor replaced.
  if (r == 0) return true;
  const bool textures = o.textureBlock && o.textureCount > 0;
  const uint64_t D = textures ? static_cast<uint64_t>(o.textureDimension) : 0, Nt = static_cast<uint64_t>(o.textureCount);
  // The stored array has one start per part; for k = P the total stands in, so textureStart(k + 1)
  // is also the end of the last part.
  auto textureStart = [&](uint64_t k) -> uint64_t {
    return k < P ? static_cast<uint64_t>(Int32At(m_base + o.textureStarts + 4 * k)) : Nt;
  };
  uint64_t addedTextures = 0;
  if (textures)
    for (uint64_t k = 0; k < P; ++k)
      if (open[static_cast<size_t>(k)] && textureStart(k) < textureStart(k + 1)) ++addedTextures;
  // Tested before anything is built; the bound also keeps the later casts of N + r to int32_t in
  // range.
  if (N + r > 0x05FFFFFF) return false;

  std::vector<BYTE> out;
  try {
    // An open ring adds at most 48 bytes: XY 16, Z 8, M 8, ID 4 and normal 12. A ring with texture
    // coordinates adds one more of D floats, 4 * D bytes.
    out.reserve(static_cast<size_t>(o.length + r * 48 + addedTextures * 4 * D));
    // resize and copy rather than insert: GCC 12 at -O3 misreads the inlined insert as an overflow
    auto raw = [&](const BYTE* p, uint64_t n) {
      const size_t at = out.size();
      out.resize(at + static_cast<size_t>(n));
      if (n) std::memcpy(out.data() + at, p, static_cast<size_t>(n));
    };
    auto word = [&](int32_t v) { raw(reinterpret_cast<const BYTE*>(&v), 4); };
    // One section of per-point elements of e bytes: each open ring gains a copy of its first.
    auto perPoint = [&](uint64_t at, uint64_t e) {
      // With starts 0 and 4, 7 points and only part 0 open, the points written are 0 1 2 3 0 4 5
      // 6. Open parts are never empty, so the element at first exists.
      for (uint64_t k = 0; k < P; ++k) {
        const uint64_t first = static_cast<uint64_t>(PartStart(static_cast<int32_t>(k)));
        const uint64_t end = static_cast<uint64_t>(PartStart(static_cast<int32_t>(k) + 1));
        if (end > first) raw(m_base + at + e * first, e * (end - first));
        if (open[static_cast<size_t>(k)]) raw(m_base + at + e * first, e);
      }
    };
    // The envelope, like the Z and M ranges below, is carried over unchanged: every added point
    // repeats one already within it.
    raw(m_base, 36);  // the type word and the envelope
    word(o.parts);
    word(static_cast<int32_t>(N + r));
    int32_t shift = 0;
    for (uint64_t k = 0; k < P; ++k) {
      // shift counts the points added before part k, so it grows only after the part's own start
      // is written. Starts 0, 4, 9 with the first two parts open become 0, 5, 11.
      word(PartStart(static_cast<int32_t>(k)) + shift);
      if (open[static_cast<size_t>(k)]) ++shift;
    }
    raw(m_base + o.descriptors, 4 * P);
    perPoint(o.xy, 16);
    raw(m_base + o.zRange, 16);
    perPoint(o.zs, 8);
    // The count word is written even without Ms; a zero tells the parser that no range and values
    // follow. IDs and normals do the same.
    word(o.mCount > 0 ? static_cast<int32_t>(N + r) : 0);
    if (o.mCount > 0) {
      raw(m_base + o.mRange, 16);
      perPoint(o.ms, 8);
    }
    word(o.idCount > 0 ? static_cast<int32_t>(N + r) : 0);
    if (o.idCount > 0) perPoint(o.ids, 4);
    word(o.normalCount > 0 ? static_cast<int32_t>(N + r) : 0);
    if (o.normalCount > 0) perPoint(o.normals, 12);
    word(static_cast<int32_t>(Nt + addedTextures));
    if (o.textureBlock) {
      word(o.textureDimension);
      int32_t t = 0;
      for (uint64_t k = 0; k < P; ++k) {
        // t moves on only for open rings that have texture coordinates, the same test that gave
        // addedTextures, so starts and total agree.
        word(static_cast<int32_t>(textureStart(k)) + t);
        if (textures && open[static_cast<size_t>(k)] && textureStart(k) < textureStart(k + 1)) ++t;
      }
      for (uint64_t k = 0; k < P && textures; ++k) {
        const uint64_t first = textureStart(k), end = textureStart(k + 1);
        if (end <= first) continue;
        raw(m_base + o.textureCoords + 4 * D * first, 4 * D * (end - first));
        if (open[static_cast<size_t>(k)]) raw(m_base + o.textureCoords + 4 * D * first, 4 * D);
      }
    }
    word(o.materialCount);
    if (o.materialCount > 0)
      raw(m_base + o.materialOffsets - 4, 8 + 4 * static_cast<uint64_t>(o.materialCount) + o.materialLength);
    Layout l;
    if (!ParseLayout(out.data(), out.size(), l)) return false;
    m_own = std::move(out);
    m_base = m_own.data();
    // o refers to m_l, so the new layout is stored last, once nothing reads the old sections
    // through o.
    m_l = l;
  } catch (const std::bad_alloc&) {
    return false;
  }
  *closed = static_cast<int32_t>(r);
  return true;
}

}  // namespace KOVA::MultiPatchFormat

namespace KOVA {

namespace {

enum : LONG { c_reasonSimple = 0, c_reasonUnclosedRing = 5 };

}  // namespace

HRESULT MultiPatch::get_IsSimple(VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  return get_IsSimpleEx(nullptr, simple);
}

HRESULT MultiPatch::get_IsSimpleEx(kovaNonSimpleReasonEnum* reason, VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  // Only a positive answer is remembered; an open multipatch is scanned again on each call. One
  // without a buffer counts as simple.
  if (!m_knownSimple && m_buffer.Base() && m_buffer.HasUnclosedRings()) {
    if (reason) *reason = c_reasonUnclosedRing;
    *simple = VARIANT_FALSE;
    return S_OK;
  }
  if (reason) *reason = c_reasonSimple;
  m_knownSimple = true;
  *simple = VARIANT_TRUE;
  return S_OK;
}

HRESULT MultiPatch::Simplify() {
  if (m_knownSimple || !m_buffer.Base()) return S_OK;
  int32_t closed = 0;
  if (!m_buffer.CloseRings(&closed)) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_ITopologicalOperator);
  if (closed == 0) return S_OK;
  Changed();
  // Set after Changed, so the flag ends up true whatever Changed does to it.
  m_knownSimple = true;
  return S_OK;
}

}  // namespace KOVA
