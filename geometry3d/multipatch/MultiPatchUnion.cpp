/*
 * Unites multipatches by appending one buffer's parts to the other's, without intersecting any
 * surfaces. Union sends another multipatch to UniteWith, which brings it into this one's spatial
 * reference, exports both sides as current-form buffers and lets UniteBuffers join them section by
 * section; the joined bytes are then imported into a new multipatch. Indices into the second
 * side's points, texture coordinates and materials are shifted by the first side's counts, so the
 * order of the operands matters throughout. ConstructUnion folds an enumeration through repeated
 * calls of Union, and a geometry of another type is united with the footprint instead.
 */
#include "geometry3d/multipatch/MultiPatchUnion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry3d/multipatch/MultiPatch.h"
#include "geometry3d/multipatch/MultiPatchNormals.h"
#include "geometry3d/multipatch/MultiPatchUtility.h"
#include "vexa/clsid.h"
#include "vexa/enumerators.h"
#include "vexa/results.h"

namespace KOVA::MultiPatchFormat {

namespace {

int32_t I32(const BYTE* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
double F64(const BYTE* p) {
  double v;
  std::memcpy(&v, p, 8);
  return v;
}

// The smaller (or larger) of two bounds, the other one where one is NaN.
double Lower(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
double Upper(double a, double b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }

// Appends without checking for room: the size worked out in UniteBuffers has to equal the sum of
// what is put here.
class Writer {
 public:
  explicit Writer(BYTE* p) : m_p(p) {}
  void I32(int32_t v) { Put(&v, 4); }
  void F64(double v) { Put(&v, 8); }
  void F32(float v) { Put(&v, 4); }
  void Put(const void* p, size_t n) {
    if (n) std::memcpy(m_p, p, n);
    m_p += n;
  }
  BYTE* At() const { return m_p; }

 private:
  BYTE* m_p;
};

// A material block without its leading length word: the offsets from 0.
struct Materials {
  int32_t count = 0, compression = c_defaultCompressionType;
  std::vector<int32_t> offsets;
  const BYTE* data = nullptr;
  uint32_t length = 0;
};

Materials MaterialsOf(const UnionOperand& o) {
  Materials m;
  const Layout& l = o.layout;
  if (l.materialCount <= 0) return m;
  m.count = l.materialCount;
  m.compression = l.compressionType;
  m.offsets.resize(static_cast<size_t>(m.count) + 1);
  for (size_t i = 0; i < m.offsets.size(); ++i) m.offsets[i] = I32(o.bytes + l.materialOffsets + 4 * i);
  // The first offset is taken off the offsets and the length and added to the data pointer.
  // Offsets 4, 104, 204 become 0, 100, 200, with the data starting 4 bytes later and 4 bytes
  // shorter.
  const int32_t lead = m.offsets[0];
  for (int32_t& v : m.offsets) v -= lead;
  m.data = o.bytes + l.materialData + lead;
  m.length = l.materialLength - static_cast<uint32_t>(lead);
  return m;
}

}  // namespace

HRESULT UniteBuffers(const UnionOperand& a, const UnionOperand& b, std::vector<BYTE>& out) {
  const Layout &la = a.layout, &lb = b.layout;
  const uint64_t P1 = uint64_t(la.parts), P2 = uint64_t(lb.parts), N1 = uint64_t(la.points),
                 N2 = uint64_t(lb.points);
  const uint64_t P = P1 + P2, N = N1 + N2;
  // A section is written for both sides as soon as one has it; the other side's points get filler
  // values.
  const bool ms = la.mCount > 0 || lb.mCount > 0, ids = la.idCount > 0 || lb.idCount > 0,
             normals = la.normalCount > 0 || lb.normalCount > 0;
  const int32_t D1 = la.textureCount > 0 ? la.textureDimension : 0;
  const int32_t D2 = lb.textureCount > 0 ? lb.textureDimension : 0;
  const int32_t D = std::max(D1, D2);
  const uint64_t Nt = uint64_t(la.textureCount > 0 ? la.textureCount : 0) +
                      uint64_t(lb.textureCount > 0 ? lb.textureCount : 0);
  const bool textures = D >= 1 && Nt >= 1;
  const Materials m1 = MaterialsOf(a), m2 = MaterialsOf(b);
  const uint64_t C = uint64_t(m1.count) + uint64_t(m2.count);

  // The 80 fixed bytes are the type word, four bounds, the part and point counts, the Z range and
  // five section words, present even when their section is not: 4 + 32 + 8 + 16 + 20. The sum has
  // to match the writes below byte for byte.
  uint64_t size = 80 + 8 * P + 24 * N;
  if (ms) size += 16 + 8 * N;
  if (ids) size += 4 * N;
  if (normals) size += 12 * N;
  if (textures) size += 4 + 4 * (uint64_t(D) * Nt + P);
  if (C > 0) size += 8 + 4 * C + uint64_t(m1.length) + m2.length;
  if (size > uint64_t(INT32_MAX) || N > uint64_t(INT32_MAX) || P > uint64_t(INT32_MAX) || C > uint64_t(INT32_MAX))
    return E_INVALIDARG;
  try {
    out.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  // The flags follow the sections written below, not the type words the two sides carry.
  uint32_t type = kovaShapeHasZs | c_currentCode;
  if (ms) type |= kovaShapeHasMs;
  if (ids) type |= kovaShapeHasIDs;
  if (normals) type |= kovaShapeHasNormals;
  if (textures) type |= kovaShapeHasTextures;
  if (C > 0) type |= kovaShapeHasMaterials;

  // A side without points has no bounds, whatever its header holds.
  const double nan = std::nan("");
  auto bound = [&](const UnionOperand& o, uint64_t at) { return o.layout.points > 0 ? F64(o.bytes + at) : nan; };
  Writer w(out.data());
  w.I32(static_cast<int32_t>(type));
  w.F64(Lower(bound(a, 4), bound(b, 4)));
  w.F64(Lower(bound(a, 12), bound(b, 12)));
  w.F64(Upper(bound(a, 20), bound(b, 20)));
  w.F64(Upper(bound(a, 28), bound(b, 28)));
  w.I32(static_cast<int32_t>(P));
  w.I32(static_cast<int32_t>(N));
  w.Put(a.bytes + la.partStarts, 4 * P1);
  // The second side's points come after the first's: behind 10 points, starts 0 and 4 become 10
  // and 14.
  for (uint64_t i = 0; i < P2; ++i) w.I32(I32(b.bytes + lb.partStarts + 4 * i) + static_cast<int32_t>(N1));
  w.Put(a.bytes + la.descriptors, 4 * P1);
  for (uint64_t i = 0; i < P2; ++i) {
    const uint32_t d = static_cast<uint32_t>(I32(b.bytes + lb.descriptors + 4 * i));
    // The upper 16 bits hold the part's material index, which moves behind the first side's
    // materials: with 3 of those, index 1 becomes 4. A side without materials gets 0, and the
    // lower 16 bits pass unchanged.
    const uint32_t material = m2.count > 0 ? ((d >> 16) + static_cast<uint32_t>(m1.count)) & 0xFFFFu : 0u;
    w.I32(static_cast<int32_t>((d & 0xFFFFu) | material << 16));
  }
  w.Put(a.bytes + la.xy, 16 * N1);
  w.Put(b.bytes + lb.xy, 16 * N2);
  w.F64(Lower(bound(a, la.zRange), bound(b, lb.zRange)));
  w.F64(Upper(bound(a, la.zRange + 8), bound(b, lb.zRange + 8)));
  w.Put(a.bytes + la.zs, 8 * N1);
  w.Put(b.bytes + lb.zs, 8 * N2);

  // Ms: a side without them counts with the other's range and lends its points the minimum.
  w.I32(ms ? static_cast<int32_t>(N) : 0);
  if (ms) {
    const double mMin = Lower(la.mCount > 0 ? F64(a.bytes + la.mRange) : nan,
                              lb.mCount > 0 ? F64(b.bytes + lb.mRange) : nan);
    const double mMax = Upper(la.mCount > 0 ? F64(a.bytes + la.mRange + 8) : nan,
                              lb.mCount > 0 ? F64(b.bytes + lb.mRange + 8) : nan);
    w.F64(mMin);
    w.F64(mMax);
    for (const UnionOperand* o : {&a, &b}) {
      const uint64_t n = uint64_t(o->layout.points);
      if (o->layout.mCount > 0) w.Put(o->bytes + o->layout.ms, 8 * n);
      else
        for (uint64_t i = 0; i < n; ++i) w.F64(mMin);
    }
  }
  w.I32(ids ? static_cast<int32_t>(N) : 0);
  if (ids)
    for (const UnionOperand* o : {&a, &b}) {
      const uint64_t n = uint64_t(o->layout.points);
      if (o->layout.idCount > 0) w.Put(o->bytes + o->layout.ids, 4 * n);
      else
        for (uint64_t i = 0; i < n; ++i) w.I32(0);
    }
  w.I32(normals ? static_cast<int32_t>(N) : 0);
  if (normals)
    for (const UnionOperand* o : {&a, &b}) {
      const Layout& l = o->layout;
      if (l.normalCount > 0) {
        w.Put(o->bytes + l.normals, 12 * uint64_t(l.points));
        continue;
      }
      // The sections lie on 4-byte boundaries: the arrays are read by copy.
      const size_t n = static_cast<size_t>(l.points), parts = static_cast<size_t>(l.parts);
      std::vector<WKSPoint> xy(n);
      std::vector<double> zs(n);
      std::vector<int32_t> starts(parts), descriptors(parts);
      if (n) {
        std::memcpy(xy.data(), o->bytes + l.xy, 16 * n);
        std::memcpy(zs.data(), o->bytes + l.zs, 8 * n);
      }
      if (parts) {
        std::memcpy(starts.data(), o->bytes + l.partStarts, 4 * parts);
        std::memcpy(descriptors.data(), o->bytes + l.descriptors, 4 * parts);
      }
      std::vector<float> made(3 * n);
      // A side without normals gets computed ones, three floats per point, which is the 12 bytes
      // per point the size counts for both sides.
      ComputePartsNormals(l.parts, starts.data(), descriptors.data(), l.points, xy.data(), zs.data(), made.data());
      w.Put(made.data(), 4 * made.size());
    }

  w.I32(textures ? static_cast<int32_t>(Nt) : 0);
  if (textures) {
    w.I32(D);
    const int32_t Nt1 = la.textureCount > 0 ? la.textureCount : 0;
    for (uint64_t i = 0; i < P1; ++i) w.I32(Nt1 > 0 ? I32(a.bytes + la.textureStarts + 4 * i) : 0);
    // Starts move behind the first side's Nt1 coordinates: with 6 of those, 0 and 4 become 6 and
    // 10. If this side has no coordinates its parts start at Nt1, the end of the list, and so are
    // empty.
    for (uint64_t i = 0; i < P2; ++i)
      w.I32((lb.textureCount > 0 ? I32(b.bytes + lb.textureStarts + 4 * i) : 0) + Nt1);
    // Each side's coordinates in the one dimension written, missing components 0.
    for (const UnionOperand* o : {&a, &b}) {
      const Layout& l = o->layout;
      if (l.textureCount <= 0) continue;
      const int32_t d = l.textureDimension;
      for (int32_t v = 0; v < l.textureCount; ++v) {
        // Read with the side's own dimension d, written with D: for d = 2 and D = 3 a pair (u, v)
        // becomes (u, v, 0).
        w.Put(o->bytes + l.textureCoords + 4 * (uint64_t(v) * uint64_t(d)), 4 * uint64_t(d));
        for (int32_t k = d; k < D; ++k) w.F32(0.0f);
      }
    }
  }

  w.I32(static_cast<int32_t>(C));
  if (C > 0) {
    // There is one compression word for the whole block, and the first side's is taken when it has
    // materials.
    w.I32(m1.count > 0 ? m1.compression : m2.compression);
    std::vector<int32_t> joined;
    joined.reserve(static_cast<size_t>(C) + 1);
    // The table needs C + 1 entries, so the first side's closing offset is left out: the second's
    // first offset, shifted by m1.length, takes its place. Offsets 0, 100, 200 with length 200 and
    // then 0, 50 give 0, 100, 200, 250.
    for (int32_t i = 0; i < m1.count; ++i) joined.push_back(m1.offsets[size_t(i)]);
    if (m2.count > 0)
      for (int32_t v : m2.offsets) joined.push_back(v + static_cast<int32_t>(m1.length));
    else
      joined.push_back(static_cast<int32_t>(m1.length));
    w.Put(joined.data(), 4 * joined.size());
    BYTE* data = w.At();
    w.Put(m1.data, m1.length);
    w.Put(m2.data, m2.length);
    if (m1.count > 0 && m2.count > 0) {
      // Records are renumbered in place; the table is read from the aligned copy.
      MultiPatchUtility utility;
      // A failure here comes after out has been filled, so the caller must go by the result and
      // not by the bytes.
      HRESULT hr = utility.UpdateSharedTextures(m1.count, static_cast<LONG>(C), joined.data(), data,
                                                size_t(m1.length) + m2.length);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

}  // namespace KOVA::MultiPatchFormat

// ---- The multipatch's Union and ConstructUnion -----------------------------------------------


namespace KOVA {

namespace {

bool IsMultiPatch(IGeometry* g) {
  kovaGeometryType type = kovaGeometryNull;
  return g && SUCCEEDED(g->get_GeometryType(&type)) && type == kovaGeometryMultiPatch;
}

// A multipatch's current-form buffer, NaNs kept, through its shape-buffer export.
HRESULT ExportCurrent(IUnknown* geometry, std::vector<BYTE>& bytes, MultiPatchFormat::Layout& layout) {
  // The layout holds offsets into bytes, so the two must be kept together. Both calls below pass
  // the same flags, because the first one sizes the buffer for the second.
  ComPtr<IKOVAShape2> shape;
  HRESULT hr = shape.QueryFrom(geometry);
  if (FAILED(hr)) return hr;
  LONG size = 0;
  if (FAILED(hr = shape->get_KOVAShapeSizeEx2(kovaShapeExportNoNaNReplace | kovaShapeExportMultiPatchOwn, &size))) return hr;
  try {
    bytes.resize(static_cast<size_t>(size > 0 ? size : 0));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (FAILED(hr = shape->ExportToKOVAShapeEx2(kovaShapeExportNoNaNReplace | kovaShapeExportMultiPatchOwn, &size, bytes.data()))) return hr;
  // The export may change size, so it is checked against the buffer before the layout is parsed.
  if (size < 0 || static_cast<size_t>(size) > bytes.size() ||
      !MultiPatchFormat::ParseLayout(bytes.data(), static_cast<uint64_t>(size), layout))
    return VX_E_WRONG_TYPE;
  return S_OK;
}

}  // namespace

HRESULT MultiPatch::Union(IGeometry* other, IGeometry** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  HRESULT hr = S_OK;
  // A null other also takes this branch, since IsMultiPatch answers false for it. The footprint
  // has to be brought up to date before its own Union is asked.
  if (!IsMultiPatch(other)) {
    if (FAILED(hr = UpdateFootprint(IID_ITopologicalOperator))) return hr;
    ComPtr<ITopologicalOperator> footprint;
    if (FAILED(footprint.QueryFrom(m_footprint.Get()))) return E_NOINTERFACE;
    return footprint->Union(other, result);
  }
  std::vector<BYTE> united;
  if (FAILED(hr = UniteWith(other, united, IID_ITopologicalOperator))) return hr;
  ComPtr<IKOVAShape2> made;
  if (FAILED(made.CreateInstance(CLSID_MultiPatch))) return E_OUTOFMEMORY;
  LONG size = static_cast<LONG>(united.size());
  if (FAILED(hr = made->ImportFromKOVAShapeEx(0, &size, united.data()))) return hr;
  ComPtr<IGeometry> geometry;
  if (FAILED(hr = geometry.QueryFrom(made.Get()))) return hr;
  // The coordinates were united in this multipatch's spatial reference, so the new one is given
  // the same.
  geometry->putref_SpatialReference(m_sr);
  *result = geometry.Detach();
  return S_OK;
}

HRESULT MultiPatch::UniteWith(IGeometry* other, std::vector<BYTE>& united, REFIID iid) {
  // The other in this multipatch's spatial reference: projected on a copy, refused when that
  // cannot be done.
  ComPtr<IGeometry> operand(other);
  ComPtr<ISpatialReference> theirs;
  other->get_SpatialReference(theirs.Address());
  if (!g_SpatialReferencesAreEqual(m_sr, theirs.Get(), false, false)) {
    ComPtr<IClone> source, copy;
    if (FAILED(source.QueryFrom(other)) || FAILED(source->Clone(copy.Address())) || FAILED(operand.QueryFrom(copy.Get())) ||
        FAILED(operand->Project(m_sr)))
      return VX_E_SPATIAL_REFERENCES_DIFFER;
  }
  MultiPatchFormat::UnionOperand a, b;
  std::vector<BYTE> mine, theirsBytes;
  HRESULT hr = S_OK;
  // The cast names one interface, since a multipatch implements several and the conversion to
  // IUnknown would otherwise be ambiguous.
  if (FAILED(hr = ExportCurrent(static_cast<IGeometry5*>(this), mine, a.layout)) ||
      FAILED(hr = ExportCurrent(operand.Get(), theirsBytes, b.layout)))
    return hr == E_OUTOFMEMORY ? hr : Error(hr, c_msgWrongType, 0, iid);
  a.bytes = mine.data();
  b.bytes = theirsBytes.data();
  return MultiPatchFormat::UniteBuffers(a, b, united);
}

// The union is folded aside and taken only when whole, so an enumeration that holds this
// multipatch unites its parts as they were; a refusal leaves it empty.
HRESULT MultiPatch::ConstructUnion(IEnumGeometry* geometries) {
  if (!geometries) return E_POINTER;
  LONG count = 0;
  HRESULT hr = geometries->get_Count(&count);
  if (FAILED(hr)) return hr;
  if (count == 0) return SetEmpty();
  // Empties this multipatch before returning. record is false where a called method failed, so
  // that its result passes through without a new error text.
  auto refuse = [&](HRESULT failure, bool record) {
    SetEmpty();
    return record ? Error(failure, c_msgWrongType, 0, IID_ITopologicalOperator) : failure;
  };
  ComPtr<IGeometry> accumulated;
  if (geometries->Next(accumulated.Address()) != S_OK || !IsMultiPatch(accumulated.Get()))
    return refuse(VX_E_WRONG_TYPE, true);
  for (;;) {
    ComPtr<IGeometry> next;
    if (geometries->Next(next.Address()) != S_OK) break;
    if (!IsMultiPatch(next.Get())) return refuse(VX_E_WRONG_TYPE, true);
    ComPtr<ITopologicalOperator> op;
    ComPtr<IGeometry> united;
    // Union makes a new multipatch at each step, so the enumeration's members stay unchanged.
    // Their parts keep the enumeration's order, and the first member's spatial reference holds for
    // the whole fold, because Union projects its argument.
    if (FAILED(hr = op.QueryFrom(accumulated.Get())) || FAILED(hr = op->Union(next.Get(), united.Address())))
      return refuse(hr, false);
    accumulated = united;
  }
  ComPtr<IClone> source, copy;
  // A copy first: Assign from this multipatch itself would read what it empties.
  if (FAILED(hr = source.QueryFrom(accumulated.Get())) || FAILED(hr = source->Clone(copy.Address())))
    return refuse(hr, false);
  return Assign(copy.Get());
}

}  // namespace KOVA
