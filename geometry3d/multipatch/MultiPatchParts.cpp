// The multipatch's parts as geometries: each part handed out as a patch or ring object made
// from its values, and parts replaced in one rebuild of the buffer from values read once from
// the geometries coming in.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "framework/Messages.h"
#include "geometry/core/PointCollectionImpl.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/polycurves/Ring.h"
#include "geometry3d/multipatch/MultiPatch.h"
#include "geometry3d/multipatch/MultiPatchBuffer.h"
#include "geometry3d/patches/SurfacePatch.h"
#include "obcore/obcore.h"
#include "vexa/path.h"

namespace KOVA::MultiPatchFormat {

namespace {

// Copied rather than dereferenced, so p needs no alignment.
int32_t Int32At(const BYTE* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Appends n bytes from p.
void Append(std::vector<BYTE>& b, const void* p, size_t n) {
  const BYTE* s = static_cast<const BYTE*>(p);
  b.insert(b.end(), s, s + n);
}
void AppendInt(std::vector<BYTE>& b, int32_t v) { Append(b, &v, 4); }
void AppendDouble(std::vector<BYTE>& b, double v) { Append(b, &v, 8); }

}  // namespace

// Refills every field of `out`, so one PartValues can serve part after part. Points of a buffer
// without Ms or IDs get NaN and 0. The part index is the caller's to have checked.
void MultiPatchBuffer::ReadPart(int32_t part, PartValues& out) const {
  const Layout& l = m_l;
  const int32_t first = Int32At(m_base + l.partStarts + 4 * static_cast<uint64_t>(part));
  // A part ends where the next begins, the last one at the point count: starts {0, 4} with 10
  // points give [0, 4) and [4, 10).
  const int32_t end = part + 1 < l.parts ? Int32At(m_base + l.partStarts + 4 * static_cast<uint64_t>(part) + 4) : l.points;
  // Starts that run backwards give an empty part; the negative difference cast to size_t would ask
  // for a huge one.
  const size_t n = static_cast<size_t>(std::max(end - first, 0));
  // Only the kind is passed on; a caller that needs the whole descriptor saves it through
  // DescriptorOf, as GeometriesChanged does.
  out.kind = KindOf(Int32At(m_base + l.descriptors + 4 * static_cast<uint64_t>(part)));
  out.points.resize(n);
  out.ms.assign(n, c_WKSNaN);
  out.ids.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = static_cast<uint64_t>(first) + i;
    out.points[i].X = Shape::DoubleAt(m_base + l.xy + 16 * k);
    out.points[i].Y = Shape::DoubleAt(m_base + l.xy + 16 * k + 8);
    out.points[i].Z = Shape::ReadNoData(Shape::DoubleAt(m_base + l.zs + 8 * k));
    if (l.mCount > 0) out.ms[i] = Shape::ReadNoData(Shape::DoubleAt(m_base + l.ms + 8 * k));
    if (l.idCount > 0) out.ids[i] = Int32At(m_base + l.ids + 4 * k);
  }
}

int32_t MultiPatchBuffer::DescriptorOf(int32_t part) const {
  return Int32At(m_base + m_l.descriptors + 4 * static_cast<uint64_t>(part));
}

WKSPointZ MultiPatchBuffer::PointZ(int32_t index) const {
  const uint64_t k = static_cast<uint64_t>(index);
  return {Shape::DoubleAt(m_base + m_l.xy + 16 * k), Shape::DoubleAt(m_base + m_l.xy + 16 * k + 8),
          Shape::ReadNoData(Shape::DoubleAt(m_base + m_l.zs + 8 * k))};
}

// Works on a copy of the descriptors, so a buffer whose rings are in order is left unwritten and
// SetDescriptor never has to make it its own. False means that step failed.
bool MultiPatchBuffer::RepairRingKinds() {
  std::vector<int32_t> d(static_cast<size_t>(m_l.parts));
  for (size_t k = 0; k < d.size(); ++k) d[k] = DescriptorOf(static_cast<int32_t>(k));
  if (!RingsNeedRepair(d.data(), m_l.parts)) return true;
  RepairRings(d.data(), m_l.parts);
  for (size_t k = 0; k < d.size(); ++k)
    if (!SetDescriptor(static_cast<int32_t>(k), d[k])) return false;
  return true;
}

bool MultiPatchBuffer::SetDescriptor(int32_t part, int32_t descriptor) {
  // Comes before the address is formed: the write must go to bytes this object owns, and m_base
  // may differ afterwards.
  if (!MakeOwn()) return false;
  std::memcpy(m_base + m_l.descriptors + 4 * static_cast<uint64_t>(part), &descriptor, 4);
  return true;
}

// Rebuilds the whole buffer with parts [index, index + remove) replaced by the incoming ones. The
// range must be checked and any -1 resolved beforehand, and each PartValues needs as many ms and
// ids as points. The new bytes grow aside in `out` and are taken only once they parse, so a
// refusal up to there leaves the old buffer as it was.
bool MultiPatchBuffer::ReplaceParts(int32_t index, int32_t remove, const std::vector<PartValues>& incoming) {
  const Layout& o = m_l;
  const BYTE* base = m_base;
  const uint64_t P = static_cast<uint64_t>(o.parts), N = static_cast<uint64_t>(o.points);
  // An index past the last part answers the point count, so appending at P yields the empty range
  // [N, N) without a special case.
  auto startOf = [&](uint64_t part) -> uint64_t {
    return part < P ? static_cast<uint64_t>(Int32At(base + o.partStarts + 4 * part)) : N;
  };
  const uint64_t idx = static_cast<uint64_t>(index), rem = static_cast<uint64_t>(remove);
  // Example used below: starts {0, 4, 9}, 12 points, part 1 replaced by one part of 3 points. Then
  // a = 4 and b = 9.
  const uint64_t a = startOf(idx), b = startOf(idx + rem);  // the removed points [a, b)
  uint64_t T = 0;
  bool wantMs = false, wantIDs = false;
  // One real M or one nonzero ID among the incoming points is enough to ask for the section for
  // all points.
  for (const PartValues& p : incoming) {
    T += p.points.size();
    for (size_t i = 0; i < p.points.size(); ++i) {
      wantMs = wantMs || !std::isnan(p.ms[i]);
      wantIDs = wantIDs || p.ids[i] != 0;
    }
  }
  // In the example 3 - 1 + 1 = 3 parts and 12 - 5 + 3 = 10 points.
  const uint64_t newP = P - rem + incoming.size(), newN = N - (b - a) + T;
  // Keeps both counts within the int32 fields they are written to; the byte length has its own
  // test below.
  if (newP > 0x0FFFFFFF || newN > 0x05FFFFFF) return false;
  // Nothing is left to store, so the buffer goes to its empty state. With materials or a texture
  // block present it is rebuilt instead, which carries those blocks over.
  if (newP == 0 && newN == 0 && o.materialCount == 0 && !o.textureBlock) {
    SetEmpty();
    return true;
  }
  // An aware multipatch holds the section once it has points: one made aware while empty gives
  // its first parts' points NaN Ms, ID 0 and normals (0, 0, 1); without the section a read of
  // its own buffer would drop the awareness.
  const bool ms = o.mCount > 0 || ((wantMs || (m_type & kovaShapeHasMs)) && newN > 0);
  const bool ids = o.idCount > 0 || ((wantIDs || (m_type & kovaShapeHasIDs)) && newN > 0);
  const bool normals = (o.normalCount > 0 || (m_type & kovaShapeHasNormals)) && newN > 0;
  const bool textures = o.textureBlock;
  const uint64_t D = textures ? static_cast<uint64_t>(o.textureDimension) : 0;
  const uint64_t Nt = textures ? static_cast<uint64_t>(o.textureCount) : 0;
  // The same lookup counted in texture vertices. A part's texture start is stored apart from its
  // point start, so the two removed ranges are worked out separately.
  auto textureStartOf = [&](uint64_t part) -> uint64_t {
    return part < P ? static_cast<uint64_t>(Int32At(base + o.textureStarts + 4 * part)) : Nt;
  };
  const uint64_t ta = textures && P ? textureStartOf(idx) : 0, tb = textures && P ? textureStartOf(idx + rem) : 0;
  const uint64_t newNt = Nt - (tb - ta) + T;
  if (newNt > 0x05FFFFFF) return false;

  // The new points in order: kept prefix [0, a), the incoming parts, kept suffix [b, N).
  struct Source {
    const PartValues* part;  // null: the old buffer's points from `from`
    uint64_t from, count;
  };
  // Every per-point section below walks these same runs, which keeps XY, Z, M, ID and normal of a
  // point at the same index. In the example they are 4 old points, 3 incoming and the old points 9
  // to 11.
  std::vector<Source> runs;
  std::vector<BYTE> out;
  try {
    runs.push_back({nullptr, 0, a});
    for (const PartValues& p : incoming) runs.push_back({&p, 0, p.points.size()});
    runs.push_back({nullptr, b, N - b});
    // Must match the appends below term by term. A part costs 8 bytes (start and descriptor), a
    // point 24 (XY and Z); the 16 is the Z range and each lone 4 a section's count, written even
    // when the section is absent. The example without optional sections takes the header plus 24 +
    // 240 + 16 + 20 bytes.
    uint64_t length = c_headerBytes + 8 * newP + 24 * newN + 16 + 4 + (ms ? 16 + 8 * newN : 0) + 4 +
                      (ids ? 4 * newN : 0) + 4 + (normals ? 12 * newN : 0) + 4 +
                      (textures ? 4 + 4 * newP + 4 * D * newNt : 0) + 4 +
                      (o.materialCount > 0 ? 8 + 4 * static_cast<uint64_t>(o.materialCount) + o.materialLength : 0);
    // Tested in 64 bits before anything is allocated; the total has to fit a signed 32-bit length.
    if (length > 0x7FFFFFFF) return false;
    out.reserve(static_cast<size_t>(length));

    // The type fills bytes 0 to 3 and the envelope bytes 4 to 35; the envelope written at the end
    // relies on that position.
    AppendInt(out, static_cast<int32_t>(m_type));
    for (int i = 0; i < 4; ++i) AppendDouble(out, c_WKSNaN);  // the envelope, written below
    AppendInt(out, static_cast<int32_t>(newP));
    AppendInt(out, static_cast<int32_t>(newN));
    // Part starts and descriptors.
    std::vector<int32_t> starts, descriptors;
    starts.reserve(static_cast<size_t>(newP));
    descriptors.reserve(static_cast<size_t>(newP));
    // Parts ahead of the change keep their starts, because no point before them moves.
    for (uint64_t k = 0; k < idx; ++k) {
      starts.push_back(Int32At(base + o.partStarts + 4 * k));
      descriptors.push_back(Int32At(base + o.descriptors + 4 * k));
    }
    // Runs on from the kept prefix: in the example the incoming part starts at 4 and `at` ends at
    // 7, where the suffix begins.
    uint64_t at = a;
    for (const PartValues& p : incoming) {
      starts.push_back(static_cast<int32_t>(at));
      // The bare kind is the whole descriptor of an incoming part; a caller that wants more in it
      // sets it after the rebuild.
      descriptors.push_back(p.kind);
      at += p.points.size();
    }
    for (uint64_t k = idx + rem; k < P; ++k) {
      // Shifts a later part by the change in points before it: old start 9 becomes 9 - 9 + 7 = 7.
      // The subtraction is unsigned and needs ascending starts, so that startOf(k) is not below b.
      starts.push_back(static_cast<int32_t>(startOf(k) - b + at));
      descriptors.push_back(Int32At(base + o.descriptors + 4 * k));
    }
    // The kinds as a read of these bytes gives them: a ring that now follows no first ring
    // becomes one (both begin a group of their own), so the multipatch reads back from its
    // own buffer with the kinds it has.
    RepairRings(descriptors.data(), static_cast<int32_t>(descriptors.size()));
    Append(out, starts.data(), 4 * starts.size());
    Append(out, descriptors.data(), 4 * descriptors.size());
    // XY, Z range, Z.
    for (const Source& s : runs)
      for (uint64_t i = 0; i < s.count; ++i) {
        if (s.part) {
          AppendDouble(out, s.part->points[i].X);
          AppendDouble(out, s.part->points[i].Y);
        } else {
          // Old coordinates are copied as bytes, so kept points come through bit for bit.
          Append(out, base + o.xy + 16 * (s.from + i), 16);
        }
      }
    // Kept as an offset, not a pointer, so it still holds when the bytes have moved into m_own.
    const size_t zRange = out.size();
    AppendDouble(out, c_WKSNaN);
    AppendDouble(out, c_WKSNaN);
    for (const Source& s : runs)
      for (uint64_t i = 0; i < s.count; ++i) {
        if (s.part)
          AppendDouble(out, s.part->points[i].Z);
        else
          Append(out, base + o.zs + 8 * (s.from + i), 8);
      }
    // Ms: NaN for old points without an M section.
    AppendInt(out, ms ? static_cast<int32_t>(newN) : 0);
    size_t mRange = 0;
    if (ms) {
      mRange = out.size();
      AppendDouble(out, c_WKSNaN);
      AppendDouble(out, c_WKSNaN);
      for (const Source& s : runs)
        for (uint64_t i = 0; i < s.count; ++i) {
          if (s.part)
            AppendDouble(out, s.part->ms[i]);
          else if (o.mCount > 0)
            Append(out, base + o.ms + 8 * (s.from + i), 8);
          else
            AppendDouble(out, c_WKSNaN);
        }
    }
    // A count of 0 is how an absent section is written; the count itself is always there, so the
    // next section can be found.
    AppendInt(out, ids ? static_cast<int32_t>(newN) : 0);
    if (ids)
      for (const Source& s : runs)
        for (uint64_t i = 0; i < s.count; ++i) {
          if (s.part)
            AppendInt(out, s.part->ids[i]);
          else if (o.idCount > 0)
            Append(out, base + o.ids + 4 * (s.from + i), 4);
          else
            AppendInt(out, 0);
        }
    AppendInt(out, normals ? static_cast<int32_t>(newN) : 0);
    if (normals) {
      const float up[3] = {0.0f, 0.0f, 1.0f};
      for (const Source& s : runs)
        for (uint64_t i = 0; i < s.count; ++i) {
          // Incoming points bring no normals of their own and take the upward one, as do old
          // points when the buffer had no normals.
          if (s.part || o.normalCount == 0)
            Append(out, up, 12);
          else
            Append(out, base + o.normals + 12 * (s.from + i), 12);
        }
    }
    // Texture coordinates: the removed parts' texture vertices go, each new point brings one
    // zero vertex, later parts' texture starts shift with them.
    AppendInt(out, textures ? static_cast<int32_t>(newNt) : 0);
    if (textures) {
      // The order here is dimension, then one start for each part, then the coordinates.
      AppendInt(out, o.textureDimension);
      for (uint64_t k = 0; k < idx; ++k) AppendInt(out, static_cast<int32_t>(textureStartOf(k)));
      // Follows the pattern of the part starts: texture starts {0, 4, 9} of 12 vertices, with part
      // 1 replaced by 3 points, become {0, 4, 7} of 10.
      uint64_t t = ta;
      for (const PartValues& p : incoming) {
        AppendInt(out, static_cast<int32_t>(t));
        t += p.points.size();
      }
      for (uint64_t k = idx + rem; k < P; ++k) AppendInt(out, static_cast<int32_t>(textureStartOf(k) - tb + t));
      Append(out, base + o.textureCoords, static_cast<size_t>(4 * D * ta));
      // Zero bytes read back as 0.0f. Three new points in two dimensions add 4 * 2 * 3 = 24 bytes
      // between the kept coordinates before and after them.
      out.insert(out.end(), static_cast<size_t>(4 * D * T), 0);
      Append(out, base + o.textureCoords + 4 * D * tb, static_cast<size_t>(4 * D * (Nt - tb)));
    }
    AppendInt(out, o.materialCount);
    // Copied as one run: the 4 bytes ahead of the offsets, count + 1 offsets, and the material
    // data, hence 8 + 4 * count + length.
    if (o.materialCount > 0)
      Append(out, base + o.materialOffsets - 4, static_cast<size_t>(8 + 4 * static_cast<uint64_t>(o.materialCount) + o.materialLength));

    Layout l;
    // The new bytes pass through the layout parser before they replace anything, which also yields
    // the section offsets to store.
    if (!ParseLayout(out.data(), out.size(), l)) return false;
    // The old buffer must not be read from here on: `base` may point to freed bytes, and `o`
    // refers to m_l, which is about to hold the new layout.
    m_own = std::move(out);
    m_base = m_own.data();
    m_l = l;
    // Without points there is nothing to take a range from, so envelope, Z and M ranges are all
    // NaN.
    if (newN == 0) {
      m_env = {c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN};
      m_zMin = m_zMax = c_WKSNaN;
      m_mMin = m_mMax = c_WKSNaN;
    } else {
      RecomputeRanges();
    }
    // The bytes say what the fields say.
    const double header[4] = {m_env.XMin, m_env.YMin, m_env.XMax, m_env.YMax};
    // Fills in the envelope that was written as NaN; the Z and M ranges follow at their remembered
    // offsets.
    std::memcpy(m_base + 4, header, 32);
    const double zr[2] = {m_zMin, m_zMax};
    std::memcpy(m_base + zRange, zr, 16);
    if (ms) {
      const double mr[2] = {m_mMin, m_mMax};
      std::memcpy(m_base + mRange, mr, 16);
    }
  } catch (const std::bad_alloc&) {
    // A failed allocation gives the same answer as a size over the limits; the callers report both
    // as out of memory.
    return false;
  }
  return true;
}

}  // namespace KOVA::MultiPatchFormat

namespace KOVA {

namespace {

using MultiPatchFormat::PartValues;

enum : unsigned short {
  c_msgPartsPartRange = 239,
  c_msgPartsUnknownKind = 472,
  c_msgPartsNegativeCount = 476,
  c_msgPartsRemoveRange = 477,
  c_msgPartsPartType = 285,
  c_msgPartsBothPositions = 14,
};

// The part kind a geometry of this type becomes; -1 for a type no part takes.
int32_t KindOfGeometry(kovaGeometryType type) {
  switch (type) {
    case kovaGeometryTriangleStrip: return MultiPatchFormat::c_triangleStrip;
    case kovaGeometryTriangleFan: return MultiPatchFormat::c_triangleFan;
    case kovaGeometryTriangles: return MultiPatchFormat::c_triangles;
    // A ring always comes in as a plain ring. RepairRings in ReplaceParts then makes it a first
    // ring where it follows none.
    case kovaGeometryRing: return MultiPatchFormat::c_ring;
    default: return -1;
  }
}

// A part object for the values: a patch of the kind, or a ring for the four ring kinds.
template <class Kind>
IPointCollection* NewPatch(const PartValues& v, const std::vector<WKSPoint>& xy, std::vector<double>& zs,
                           std::vector<double>& ms, std::vector<LONG>& ids, LONG awareness, ISpatialReference* sr) {
  // The new object's reference passes to the caller, which attaches it without adding another.
  auto* patch = new SurfacePatch<Kind>(static_cast<LONG>(v.points.size()), xy.data(), zs.data(), ms.data(),
                                       ids.data(), awareness, sr);
  return static_cast<IPointCollection4*>(patch);
}

// Splits the values into the separate arrays the part classes take. On success the caller owns one
// reference; E_FAIL marks a kind that has no part class.
HRESULT MakePartObject(const PartValues& v, LONG awareness, ISpatialReference* sr, IPointCollection** out) {
  *out = nullptr;
  const size_t n = v.points.size();
  std::vector<WKSPoint> xy(n);
  std::vector<double> zs(n), ms(v.ms);
  std::vector<LONG> ids(v.ids.begin(), v.ids.end());
  for (size_t i = 0; i < n; ++i) {
    xy[i] = {v.points[i].X, v.points[i].Y};
    zs[i] = v.points[i].Z;
  }
  switch (v.kind) {
    case MultiPatchFormat::c_triangleStrip:
      *out = NewPatch<TriangleStripKind>(v, xy, zs, ms, ids, awareness, sr);
      return S_OK;
    case MultiPatchFormat::c_triangleFan:
      *out = NewPatch<TriangleFanKind>(v, xy, zs, ms, ids, awareness, sr);
      return S_OK;
    case MultiPatchFormat::c_triangles:
      *out = NewPatch<TrianglesKind>(v, xy, zs, ms, ids, awareness, sr);
      return S_OK;
    case MultiPatchFormat::c_outerRing:
    case MultiPatchFormat::c_innerRing:
    case MultiPatchFormat::c_firstRing:
    case MultiPatchFormat::c_ring: {
      // All four ring kinds become the same Ring class; which one it was stays only in the
      // buffer's descriptor.
      Ring* ring = new Ring(static_cast<IUnknown*>(nullptr));
      IPointCollection* points = static_cast<IPointCollection4*>(ring);
      HRESULT hr = ring->BuildLines(static_cast<LONG>(n), xy.data(), zs.data(), ms.data(), ids.data(),
                                    static_cast<uint8_t>(awareness), sr);
      if (FAILED(hr)) {
        // Releasing the only reference discards the half-built ring, and `out` stays null.
        points->Release();
        return hr;
      }
      *out = points;
      return S_OK;
    }
    default:
      // MakePartObjects tests for this code to pass over the part and go on with the others.
      return E_FAIL;
  }
}

// A geometry coming in as a part, read once: its type, kind and points with every attribute.
HRESULT ReadIncoming(IGeometry* g, ISpatialReference* sr, PartValues& out) {
  kovaGeometryType type = kovaGeometryNull;
  HRESULT hr = g->get_GeometryType(&type);
  if (FAILED(hr)) return hr;
  out.kind = KindOfGeometry(type);
  // Settled by type before any interface is asked for; ReplaceGeometries gives this code its part
  // type message.
  if (out.kind < 0) return VX_E_WRONG_TYPE;
  ComPtr<IPointCollection> points;
  if (FAILED(points.QueryFrom(g))) return VX_E_WRONG_TYPE;
  // The caller's geometry is projected on a copy; the caller's object stays as it was.
  PointCollectionImpl values;
  if (FAILED(hr = values.CopyFrom(points.Get()))) return hr;
  ComPtr<ISpatialReference> own;
  // The result is not checked: with `own` left null, the test below takes the coordinates as they
  // are, just as when the multipatch has no reference.
  g->get_SpatialReference(own.Address());
  if (sr && own && !g_SpatialReferencesAreEqual(sr, own.Get(), false, false)) {
    ComPtr<IClone> clone;
    ComPtr<IClone> source;
    if (FAILED(hr = source.QueryFrom(g)) || FAILED(hr = source->Clone(clone.Address()))) return hr;
    ComPtr<IGeometry> copy;
    if (FAILED(hr = copy.QueryFrom(clone.Get())) || FAILED(hr = copy->Project(sr))) return hr;
    ComPtr<IPointCollection> projected;
    if (FAILED(hr = projected.QueryFrom(copy.Get())) || FAILED(hr = values.CopyFrom(projected.Get()))) return hr;
  }
  const LONG n = values.Count();
  std::vector<_WKSPointVA> va(static_cast<size_t>(n));
  // Set to the absent values first, so an attribute the query leaves unwritten reads as no Z, no M
  // and ID 0.
  for (_WKSPointVA& p : va) {
    p.m_z = c_WKSNaN;
    p.m_m = c_WKSNaN;
    p.m_id = 0;
  }
  if (n > 0 && FAILED(hr = values.QueryWKSPointVA(0, n, va.data()))) return hr;
  out.points.resize(static_cast<size_t>(n));
  out.ms.resize(static_cast<size_t>(n));
  out.ids.resize(static_cast<size_t>(n));
  for (size_t i = 0; i < va.size(); ++i) {
    out.points[i] = {va[i].m_x, va[i].m_y, va[i].m_z};
    out.ms[i] = va[i].m_m;
    out.ids[i] = va[i].m_id;
  }
  return S_OK;
}

}  // namespace

// Fills the gaps in m_partObjects from the buffer. A part of unknown kind keeps an empty slot, and
// the rest are still made before E_FAIL is returned; another failure ends the loop at once,
// keeping the objects made so far.
HRESULT MultiPatch::MakePartObjects() {
  const LONG P = m_buffer.Sections().parts;
  // One slot for each part is what counts as in step, here and in ReplaceGeometries and
  // GeometriesChanged. Any other size throws all objects away.
  if (m_partObjects.size() != static_cast<size_t>(P)) {
    m_partObjects.clear();
    m_partObjects.resize(static_cast<size_t>(P));
  }
  HRESULT result = S_OK;
  const LONG awareness = Awareness();
  PartValues v;
  for (LONG k = 0; k < P; ++k) {
    // An existing object is kept, so repeated queries hand out the same object and edits made
    // through it are not lost.
    if (m_partObjects[static_cast<size_t>(k)]) continue;
    m_buffer.ReadPart(k, v);
    IPointCollection* made = nullptr;
    HRESULT hr = MakePartObject(v, awareness, m_sr, &made);
    if (hr == E_FAIL) {
      result = Error(E_FAIL, c_msgPartsUnknownKind, 0, IID_IGeometryCollection);
      continue;
    }
    if (FAILED(hr)) return Error(hr, c_outOfMemoryText, 0, IID_IGeometryCollection);
    // Takes over the reference MakePartObject returned; assigning would add one that nobody
    // releases.
    m_partObjects[static_cast<size_t>(k)].Attach(made);
  }
  return result;
}

HRESULT MultiPatch::get_GeometryCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = m_buffer.Sections().parts;
  return S_OK;
}

HRESULT MultiPatch::get_Geometry(LONG index, IGeometry** geometry) {
  if (!geometry) return E_POINTER;
  *geometry = nullptr;
  return QueryGeometries(index, 1, geometry);
}

// A count of -1 means everything from index on: index 2 of 5 parts gives 3. A null array is
// accepted and only makes the part objects.
HRESULT MultiPatch::QueryGeometries(LONG index, LONG count, IGeometry** geometries) {
  return vxGuard(this, IID_IGeometryCollection, [&]() -> HRESULT {
    const LONG P = m_buffer.Sections().parts;
    if (count == -1) count = P - index;
    // Added in 64 bits, because two large LONGs would overflow and could pass the test.
    if (index < 0 || count < 0 || static_cast<int64_t>(index) + count > P)
      return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgPartsPartRange, 0, IID_IGeometryCollection);
    const HRESULT made = MakePartObjects();
    // E_FAIL only says that some part has an unknown kind. The others are still handed out, and
    // the code is returned at the end, so a caller may get E_FAIL along with filled slots.
    if (FAILED(made) && made != E_FAIL) return made;
    if (geometries)
      for (LONG i = 0; i < count; ++i) {
        // Cleared first, so a part without an object comes back as null. The other slots carry a
        // reference the caller must release.
        geometries[i] = nullptr;
        IPointCollection* part = m_partObjects[static_cast<size_t>(index + i)].Get();
        if (part) part->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&geometries[i]));
      }
    return made;
  });
}

// The one path by which parts are added, inserted, set or removed. It checks the arguments, reads
// all incoming geometries into values, rebuilds the buffer once and then updates the part objects,
// so a failed check or read changes nothing.
HRESULT MultiPatch::ReplaceGeometries(LONG index, LONG n, LONG remove, IGeometry** geometries) {
  return vxGuard(this, IID_IGeometryCollection, [&]() -> HRESULT {
    if (n != 0 && !geometries) return E_POINTER;
    const LONG P = m_buffer.Sections().parts;
    if (index == -1) index = P;
    // Needs index already resolved: with 5 parts, index 0 and -1 remove all 5, while index -1 and
    // remove -1 remove none.
    if (remove == -1) remove = P - index;
    if (n < 0) return Error(E_FAIL, c_msgPartsNegativeCount, 0, IID_IGeometryCollection);
    if (index < 0 || index > P) return Error(E_FAIL, c_msgPartsPartRange, 0, IID_IGeometryCollection);
    // Compared with P - index, which cannot overflow as index + remove could; this relies on the
    // index test just before.
    if (remove < 0 || remove > P - index) return Error(E_FAIL, c_msgPartsRemoveRange, 0, IID_IGeometryCollection);
    // Applies to removals as well: with materials present, the set of parts is fixed for this
    // method.
    if (m_buffer.Sections().materialCount > 0) return Error(VX_E_WRONG_TYPE, c_msgPartsPartType, 0, IID_IGeometryCollection);
    // All types are looked at before the first geometry is read, so a wrong one late in the list
    // costs no copying or projecting.
    for (LONG i = 0; i < n; ++i) {
      if (!geometries[i]) return E_POINTER;
      kovaGeometryType type = kovaGeometryNull;
      if (FAILED(geometries[i]->get_GeometryType(&type)) || KindOfGeometry(type) < 0)
        return Error(VX_E_WRONG_TYPE, c_msgPartsPartType, 0, IID_IGeometryCollection);
    }
    // Everything is read before anything changes.
    std::vector<PartValues> incoming(static_cast<size_t>(n));
    // Holds a reference to each incoming geometry; these become the part objects if the rebuild
    // succeeds.
    std::vector<ComPtr<IPointCollection>> objects(static_cast<size_t>(n));
    for (LONG i = 0; i < n; ++i) {
      HRESULT hr = ReadIncoming(geometries[i], m_sr, incoming[static_cast<size_t>(i)]);
      if (hr == VX_E_WRONG_TYPE) return Error(hr, c_msgPartsPartType, 0, IID_IGeometryCollection);
      if (FAILED(hr)) return hr;
      if (FAILED(hr = objects[static_cast<size_t>(i)].QueryFrom(geometries[i]))) return hr;
    }
    const bool inStep = m_partObjects.size() == static_cast<size_t>(P);
    std::vector<ComPtr<IPointCollection>> kept;
    // Held aside during the rebuild and put back on failure, so pointers given out earlier still
    // belong to this multipatch.
    if (inStep) kept = std::move(m_partObjects);
    if (!m_buffer.ReplaceParts(index, remove, incoming)) {
      if (inStep) m_partObjects = std::move(kept);
      return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IGeometryCollection);
    }
    Changed();
    // The part objects stay in step: the removed parts' go, the geometries coming in are kept
    // as the new parts' objects.
    if (inStep) {
      // Erase before insert, both at index: {A, B, C} with index 1, one removed and X, Y coming in
      // goes to {A, C} and then {A, X, Y, C}.
      kept.erase(kept.begin() + index, kept.begin() + index + remove);
      kept.insert(kept.begin() + index, std::make_move_iterator(objects.begin()), std::make_move_iterator(objects.end()));
      m_partObjects = std::move(kept);
    }
    return S_OK;
  });
}

HRESULT MultiPatch::AddGeometry(IGeometry* geometry, VARIANT* before, VARIANT* after) {
  if (!geometry) return E_POINTER;
  // Read before the position is worked out, and used again below to cap it at the end.
  const LONG P = m_buffer.Sections().parts;
  LONGLONG index = 0;
  HRESULT hr = g_PositionFromVariants(before, after, P, false, &index);
  if (hr == DISP_E_BADPARAMCOUNT) return Error(hr, c_msgPartsBothPositions, 0, IID_IGeometryCollection);
  // The low 16 bits of the failure code serve as the message number.
  if (FAILED(hr)) return Error(hr, static_cast<unsigned short>(hr & 0xFFFF), 0, IID_IGeometryCollection);
  // A position past the end appends; -1 is the end.
  return ReplaceGeometries(static_cast<LONG>(std::min<LONGLONG>(index, P)), 1, 0, &geometry);
}

HRESULT MultiPatch::AddGeometries(LONG count, IGeometry** geometries) {
  return ReplaceGeometries(-1, count, 0, geometries);
}
HRESULT MultiPatch::InsertGeometries(LONG index, LONG count, IGeometry** geometries) {
  return ReplaceGeometries(index, count, 0, geometries);
}
HRESULT MultiPatch::SetGeometries(LONG count, IGeometry** geometries) {
  // Index 0 with remove -1 swaps all parts in one rebuild, so a refused geometry leaves the old
  // parts in place.
  return ReplaceGeometries(0, count, -1, geometries);
}
// The null array is allowed because n is 0; a count of -1 removes everything from index on.
HRESULT MultiPatch::RemoveGeometries(LONG index, LONG count) { return ReplaceGeometries(index, 0, count, nullptr); }

HRESULT MultiPatch::InsertGeometryCollection(LONG index, IGeometryCollection* geometries) {
  if (!geometries) return E_POINTER;
  LONG n = 0;
  HRESULT hr = geometries->get_GeometryCount(&n);
  if (FAILED(hr)) return hr;
  // An empty collection still goes through the replacement, so a bad index is reported just as it
  // would be with parts to insert.
  if (n <= 0) return ReplaceGeometries(index, 0, 0, nullptr);
  // Filled with null so that the release loop can run over the whole list even when the query
  // stopped part way.
  std::vector<IGeometry*> list(static_cast<size_t>(n), nullptr);
  hr = geometries->QueryGeometries(0, n, list.data());
  if (SUCCEEDED(hr)) hr = ReplaceGeometries(index, n, 0, list.data());
  // Gives back the references from the query on success and failure alike; the multipatch holds
  // its own by then.
  for (IGeometry* g : list)
    if (g) g->Release();
  return hr;
}

HRESULT MultiPatch::AddGeometryCollection(IGeometryCollection* geometries) {
  ComPtr<IMultiPatch> multipatch;
  ComPtr<IGeometry> other;
  // A null collection takes this way too and gets E_POINTER from InsertGeometryCollection.
  if (!geometries || FAILED(multipatch.QueryFrom(geometries)) || FAILED(other.QueryFrom(geometries)))
    return InsertGeometryCollection(-1, geometries);
  // Two multipatches unite instead of adding parts: the union's buffer is made aside and taken
  // whole, so a refusal leaves this multipatch as it was (also when the other is itself).
  return vxGuard(this, IID_IGeometryCollection, [&]() -> HRESULT {
    std::vector<BYTE> united;
    HRESULT hr = UniteWith(other.Get(), united, IID_IGeometryCollection);
    if (FAILED(hr)) return hr;
    MultiPatchFormat::MultiPatchBuffer staged;
    LONG taken = 0;
    // The union writes only what the reader takes; a refusal would be ours, and changes nothing.
    if (staged.Read(united.data(), united.size(), 0, &taken) == MultiPatchFormat::ReadStatus::Malformed)
      return E_UNEXPECTED;
    // The only change to this multipatch; the old bytes leave with `staged`.
    m_buffer.Swap(staged);
    Changed();
    return S_OK;
  });
}

HRESULT MultiPatch::SetGeometryCollection(IGeometryCollection* geometries) {
  if (!geometries) return E_POINTER;
  // Read aside first: the collection may be this multipatch itself.
  LONG n = 0;
  HRESULT hr = geometries->get_GeometryCount(&n);
  if (FAILED(hr)) return hr;
  std::vector<IGeometry*> list(static_cast<size_t>(std::max<LONG>(n, 0)), nullptr);
  if (n > 0) hr = geometries->QueryGeometries(0, n, list.data());
  // An empty collection gives n = 0 and removes all parts. When the collection is this multipatch,
  // the list keeps its part objects alive and their values are read before the buffer changes.
  if (SUCCEEDED(hr)) hr = ReplaceGeometries(0, static_cast<LONG>(list.size()), -1, list.data());
  for (IGeometry* g : list)
    if (g) g->Release();
  return hr;
}

// Carries edits made on handed-out part objects back into the buffer. All objects are read before
// the rebuild, so a failed read leaves the buffer as it was.
HRESULT MultiPatch::GeometriesChanged() {
  return vxGuard(this, IID_IGeometryCollection, [&]() -> HRESULT {
    const size_t P = static_cast<size_t>(m_buffer.Sections().parts);
    // Without a full set of slots there are no part objects to read back, and the buffer already
    // holds the parts.
    if (m_partObjects.size() != P || P == 0 || m_buffer.Sections().materialCount > 0) return S_OK;
    // Every part rebuilt from its object's current points, keeping its descriptor (a ring keeps
    // its role, priority and material); all parts in one rebuild.
    std::vector<PartValues> parts(P);
    std::vector<int32_t> descriptors(P);
    for (size_t k = 0; k < P; ++k) {
      descriptors[k] = m_buffer.DescriptorOf(static_cast<int32_t>(k));
      ComPtr<IGeometry> g;
      // An empty slot belongs to a part no object was made for; its values come from the buffer,
      // so it keeps its points through the rebuild.
      HRESULT hr = m_partObjects[k] ? g.QueryFrom(m_partObjects[k].Get()) : E_NOINTERFACE;
      if (FAILED(hr)) {
        m_buffer.ReadPart(static_cast<int32_t>(k), parts[k]);
        continue;
      }
      if (FAILED(hr = ReadIncoming(g.Get(), m_sr, parts[k]))) return hr;
    }
    std::vector<ComPtr<IPointCollection>> kept = std::move(m_partObjects);
    // Replaces all P parts by P parts, so part k before and after is the same one and its saved
    // descriptor fits by index.
    if (!m_buffer.ReplaceParts(0, static_cast<int32_t>(P), parts)) {
      m_partObjects = std::move(kept);
      return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IGeometryCollection);
    }
    // Has to follow the rebuild, which writes bare kinds: an outer ring read back from its Ring
    // object arrives as a plain ring and would lose its role.
    for (size_t k = 0; k < P; ++k) m_buffer.SetDescriptor(static_cast<int32_t>(k), descriptors[k]);
    Changed();
    // The same objects go back, so a caller can go on editing the ones it holds and call this
    // again.
    m_partObjects = std::move(kept);
    return S_OK;
  });
}

}  // namespace KOVA
