// The multipatch's points: all points of all parts as one sequence, read and edited in the
// buffer's sections. Every edit is one replacement (remove a run, insert a run) that rebuilds
// the buffer once with block copies; part objects are never involved.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/PointCollectionImpl.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry3d/multipatch/MultiPatch.h"
#include "geometry3d/multipatch/MultiPatchEnumVertex.h"

namespace KOVA {

namespace MultiPatchFormat {

namespace {

void StoreInt32(BYTE* p, int32_t v) { std::memcpy(p, &v, 4); }
void StoreDouble(BYTE* p, double v) { std::memcpy(p, &v, 8); }
void StoreFloat(BYTE* p, float v) { std::memcpy(p, &v, 4); }

}  // namespace

int32_t MultiPatchBuffer::PartHolding(int64_t index) const {
  const int32_t P = m_l.parts;
  if (P == 0) return -1;
  if (index < 0 || index >= m_l.points) return P - 1;
  int32_t p = 0;
  for (int32_t i = 1; i < P && PartStart(i) <= index; ++i) p = i;
  return p;
}

int32_t MultiPatchBuffer::PartStart(int32_t part) const {
  if (part < 0 || part >= m_l.parts || !m_base) return m_l.points;
  return Shape::Int32At(m_base + m_l.partStarts + 4 * static_cast<uint64_t>(part));
}

void MultiPatchBuffer::ReadPoint(int32_t i, WKSPoint* xy, double* z, double* m, int32_t* id) const {
  const uint64_t k = static_cast<uint64_t>(i);
  if (xy) {
    xy->X = Shape::DoubleAt(m_base + m_l.xy + 16 * k);
    xy->Y = Shape::DoubleAt(m_base + m_l.xy + 16 * k + 8);
  }
  if (z) *z = Shape::ReadNoData(Shape::DoubleAt(m_base + m_l.zs + 8 * k));
  if (m) *m = m_l.mCount > 0 ? Shape::ReadNoData(Shape::DoubleAt(m_base + m_l.ms + 8 * k)) : c_WKSNaN;
  if (id) *id = m_l.idCount > 0 ? Shape::Int32At(m_base + m_l.ids + 4 * k) : 0;
}

bool MultiPatchBuffer::WritePoint(int32_t i, const WKSPoint& xy, double z, const double* m, const int32_t* id) {
  if (!MakeOwn()) return false;
  const uint64_t k = static_cast<uint64_t>(i);
  StoreDouble(m_base + m_l.xy + 16 * k, xy.X);
  StoreDouble(m_base + m_l.xy + 16 * k + 8, xy.Y);
  StoreDouble(m_base + m_l.zs + 8 * k, z);
  if (m && m_l.mCount > 0) StoreDouble(m_base + m_l.ms + 8 * k, *m);
  if (id && m_l.idCount > 0) StoreInt32(m_base + m_l.ids + 4 * k, *id);
  RecomputeRanges();
  return true;
}

bool MultiPatchBuffer::SplicePoints(int32_t part, int32_t position, int32_t removed, const NewPoints& in, bool addMs,
                                    bool addIDs, int32_t keepParts) {
  const Layout& o = m_l;
  const int64_t N = o.points, n = in.count, m = removed;
  const int64_t newN = N - m + n;
  if (newN < 0 || newN > std::numeric_limits<int32_t>::max() / 24 || !m_base) return false;
  const uint64_t K = static_cast<uint64_t>(std::min(keepParts, o.parts));
  const int32_t d = static_cast<int32_t>(n - m);
  // An aware multipatch holds the section once it has points (see ReplaceParts).
  const bool ms = o.mCount > 0 || ((addMs || (m_type & kovaShapeHasMs)) && newN > 0);
  const bool ids = o.idCount > 0 || ((addIDs || (m_type & kovaShapeHasIDs)) && newN > 0);
  const bool normals = o.normalCount > 0 || ((m_type & kovaShapeHasNormals) && N == 0 && newN > 0);
  // One texture vertex per point: the texture coordinates and their part starts move with the
  // points; any other texture block is not tied to the points and stays.
  const bool perPoint = o.textureBlock && o.textureCount == N && o.textureDimension >= 1;
  const uint64_t dim = static_cast<uint64_t>(o.textureDimension);
  const uint64_t newTextureCount = perPoint ? static_cast<uint64_t>(newN) : static_cast<uint64_t>(o.textureCount);
  const uint64_t materials =
      o.materialCount > 0 ? 8 + 4 * static_cast<uint64_t>(o.materialCount) + o.materialLength : 0;
  const uint64_t NN = static_cast<uint64_t>(newN);
  const uint64_t length = c_headerBytes + 8 * K + 24 * NN + 16 + 4 + (ms ? 16 + 8 * NN : 0) + 4 + (ids ? 4 * NN : 0) +
                          4 + (normals ? 12 * NN : 0) + 4 +
                          (o.textureBlock ? 4 + 4 * K + 4 * dim * newTextureCount : 0) + 4 + materials;
  std::vector<BYTE> b;
  try {
    b.assign(static_cast<size_t>(length), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  BYTE* out = b.data();
  const BYTE* base = m_base;
  uint64_t at = 0;
  auto copy = [&](uint64_t from, uint64_t bytes) {
    if (bytes) std::memcpy(out + at, base + from, static_cast<size_t>(bytes));
    at += bytes;
  };
  const uint64_t pos = static_cast<uint64_t>(position), rem = static_cast<uint64_t>(m), ins = static_cast<uint64_t>(n);
  const uint64_t rest = static_cast<uint64_t>(N) - pos - rem;
  // A per-point section of `stride` bytes: the points before the position, room for the new
  // ones (filled by `fill(out, k)`), the points after the removed run.
  auto section = [&](uint64_t offset, uint64_t stride, auto&& fill) {
    copy(offset, stride * pos);
    for (uint64_t k = 0; k < ins; ++k) fill(out + at + stride * k, k);
    at += stride * ins;
    copy(offset + stride * (pos + rem), stride * rest);
  };
  auto starts = [&](uint64_t offset) {
    for (uint64_t i = 0; i < K; ++i) {
      int32_t s = Shape::Int32At(base + offset + 4 * i);
      if (static_cast<int64_t>(i) > part) s += d;
      StoreInt32(out + at + 4 * i, s);
    }
    at += 4 * K;
  };
  copy(0, c_headerBytes);
  StoreInt32(out + 36, static_cast<int32_t>(K));
  StoreInt32(out + 40, static_cast<int32_t>(newN));
  starts(o.partStarts);
  copy(o.descriptors, 4 * K);
  section(o.xy, 16, [&](BYTE* p, uint64_t k) {
    StoreDouble(p, in.xy[k].X);
    StoreDouble(p + 8, in.xy[k].Y);
  });
  copy(o.zRange, 16);
  section(o.zs, 8, [&](BYTE* p, uint64_t k) { StoreDouble(p, in.zs ? in.zs[k] : c_WKSNaN); });
  StoreInt32(out + at, ms ? static_cast<int32_t>(newN) : 0);
  at += 4;
  if (ms) {
    auto m_ = [&](BYTE* p, uint64_t k) { StoreDouble(p, in.ms ? in.ms[k] : c_WKSNaN); };
    if (o.mCount > 0) {
      copy(o.mRange, 16);
      section(o.ms, 8, m_);
    } else {
      // Made now: the points kept get NaN, as a new section starts.
      for (uint64_t k = 0; k < NN + 2; ++k) StoreDouble(out + at + 8 * k, c_WKSNaN);
      at += 16;
      for (uint64_t k = 0; k < ins; ++k) m_(out + at + 8 * (pos + k), k);
      at += 8 * NN;
    }
  }
  StoreInt32(out + at, ids ? static_cast<int32_t>(newN) : 0);
  at += 4;
  if (ids) {
    auto id_ = [&](BYTE* p, uint64_t k) { StoreInt32(p, in.ids ? in.ids[k] : 0); };
    if (o.idCount > 0) {
      section(o.ids, 4, id_);
    } else {
      for (uint64_t k = 0; k < ins; ++k) id_(out + at + 4 * (pos + k), k);
      at += 4 * NN;
    }
  }
  StoreInt32(out + at, normals ? static_cast<int32_t>(newN) : 0);
  at += 4;
  if (normals) section(o.normals, 12, [&](BYTE* p, uint64_t) { StoreFloat(p + 8, 1.0f); });
  StoreInt32(out + at, static_cast<int32_t>(newTextureCount));
  at += 4;
  if (o.textureBlock) {
    copy(o.textureStarts - 4, 4);  // the dimension word
    if (perPoint) {
      starts(o.textureStarts);
      section(o.textureCoords, 4 * dim, [](BYTE*, uint64_t) {});
    } else {
      copy(o.textureStarts, 4 * K);
      copy(o.textureCoords, 4 * dim * newTextureCount);
    }
  }
  StoreInt32(out + at, o.materialCount);
  at += 4;
  if (materials) copy(o.materialOffsets - 4, materials);
  Layout l;
  if (at != length || !ParseLayout(b.data(), b.size(), l)) return false;
  m_own = std::move(b);
  m_base = m_own.data();
  m_l = l;
  if (m_l.points == 0) {
    m_env = {c_WKSNaN, c_WKSNaN, c_WKSNaN, c_WKSNaN};
    m_zMin = m_zMax = m_mMin = m_mMax = c_WKSNaN;
  } else {
    RecomputeRanges();
  }
  return true;
}

}  // namespace MultiPatchFormat

// ---- The COM face ------------------------------------------------------------------------

namespace {

constexpr unsigned short c_msgNoPartForPoints = 200;
constexpr unsigned short c_msgNoPartToSet = 588;
// Conversions between point objects or records and the split arrays keep this many points on
// the stack.
constexpr LONG c_stackPoints = 20;

// The split arrays (XY pairs, Zs) of an edit's new points: on the stack for a few, else on
// the heap (which may throw std::bad_alloc).
struct SplitPoints {
  explicit SplitPoints(LONG n) : count(n) {
    if (n > c_stackPoints) {
      heapXY.resize(static_cast<size_t>(n));
      heapValues.resize(static_cast<size_t>(n));
      xy = heapXY.data();
      zs = heapValues.data();
    }
  }
  LONG count;
  WKSPoint localXY[c_stackPoints];
  double localValues[c_stackPoints];
  std::vector<WKSPoint> heapXY;
  std::vector<double> heapValues;
  WKSPoint* xy = localXY;
  double* zs = localValues;
};

}  // namespace

HRESULT MultiPatch::OutOfPoints(REFIID iid) { return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, iid); }

HRESULT MultiPatch::PreparePoint(IPoint* point) {
  ComPtr<IAttributeAwareness> aware;
  if (FAILED(aware.QueryFrom(point))) return S_OK;
  HRESULT hr = point->SetEmpty();
  if (SUCCEEDED(hr)) hr = aware->ClearAttributesAndAwareness();
  if (SUCCEEDED(hr)) hr = aware->put_AttributeAwareness(Awareness());
  if (SUCCEEDED(hr)) hr = point->putref_SpatialReference(m_sr);
  return hr;
}

HRESULT MultiPatch::FillPoint(LONG i, IPoint* point) {
  HRESULT hr = PreparePoint(point);
  if (FAILED(hr)) return hr;
  WKSPoint xy;
  double z = 0, m = 0;
  int32_t id = 0;
  m_buffer.ReadPoint(i, &xy, &z, &m, &id);
  if (FAILED(hr = point->PutCoords(xy.X, xy.Y)) || FAILED(hr = point->put_Z(z))) return hr;
  if (m_buffer.Sections().mCount > 0 && FAILED(hr = point->put_M(m))) return hr;
  if (m_buffer.Sections().idCount > 0 && FAILED(hr = point->put_ID(id))) return hr;
  return S_OK;
}

// ---- Queries -----------------------------------------------------------------------------

HRESULT MultiPatch::get_PointCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = m_buffer.Sections().points;
  return S_OK;
}

HRESULT MultiPatch::QueryPoint(LONG index, IPoint* point) {
  if (!point) return E_POINTER;
  if (index < 0 || index >= m_buffer.Sections().points) return OutOfPoints(IID_IPointCollection);
  return FillPoint(index, point);
}

HRESULT MultiPatch::get_Point(LONG index, IPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (index < 0 || index >= m_buffer.Sections().points) return OutOfPoints(IID_IPointCollection);
  Point* made = new (std::nothrow) Point(static_cast<IUnknown*>(nullptr));
  if (!made) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IPointCollection);
  IPoint* p = static_cast<IPoint*>(made);
  HRESULT hr = FillPoint(index, p);
  if (FAILED(hr)) {
    p->Release();
    return hr;
  }
  *point = p;
  return S_OK;
}

HRESULT MultiPatch::QueryPoints(LONG index, LONG count, IPoint** points) {
  if (!points) return E_POINTER;
  const LONG N = m_buffer.Sections().points;
  if (count == -1) count = N - index;
  if (index < 0 || static_cast<int64_t>(index) + count > N) return OutOfPoints(IID_IPointCollection);
  for (LONG k = 0; k < count; ++k)
    if (!points[k]) return E_POINTER;
  for (LONG k = 0; k < count; ++k) {
    HRESULT hr = FillPoint(index + k, points[k]);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

template <class Record, class Put>
HRESULT MultiPatch::QueryRecords(LONG index, LONG count, Record* records, REFIID iid, Put&& put) {
  if (!records) return E_POINTER;
  if (index < 0 || count < 0 || static_cast<int64_t>(index) + count > m_buffer.Sections().points)
    return OutOfPoints(iid);
  for (LONG k = 0; k < count; ++k) {
    WKSPoint xy;
    double z = 0;
    m_buffer.ReadPoint(index + k, &xy, &z, nullptr, nullptr);
    put(records[k], xy, z);
  }
  return S_OK;
}

HRESULT MultiPatch::QueryWKSPoints(LONG index, LONG count, WKSPoint* points) {
  return QueryRecords(index, count, points, IID_IPointCollection, [](WKSPoint& r, const WKSPoint& xy, double) { r = xy; });
}

HRESULT MultiPatch::QueryWKSPointZs(LONG index, LONG count, WKSPointZ* points) {
  return QueryRecords(index, count, points, IID_IPointCollection4, [](WKSPointZ& r, const WKSPoint& xy, double z) {
    r.X = xy.X;
    r.Y = xy.Y;
    r.Z = z;
  });
}

HRESULT MultiPatch::GetPoints(LONG, LONG, IPoint**) { return E_NOTIMPL; }
HRESULT MultiPatch::get_IndexedEnumVertices(IGeometry*, IEnumVertex** vertices) {
  if (vertices) *vertices = nullptr;
  return E_NOTIMPL;
}

HRESULT MultiPatch::get_EnumVertices(IEnumVertex** vertices) {
  if (!vertices) return E_POINTER;
  *vertices = NewMultiPatchEnumVertex(*this);
  if (!*vertices) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IPointCollection);
  return S_OK;
}

// ---- The replacement every edit is -------------------------------------------------------

HRESULT MultiPatch::ReplaceWKSPoints(LONG index, bool before, LONG n, LONG m, const WKSPoint* xy, const double* zs,
                                     IPoint** objects, bool set, REFIID iid) {
  if (n > 0 && !xy) return E_POINTER;
  const MultiPatchFormat::Layout& l = m_buffer.Sections();
  if (l.parts == 0) return Error(VX_E_NO_PARTS, set ? c_msgNoPartToSet : c_msgNoPartForPoints, 0, iid);
  const LONG N = l.points;
  // A Set leaves the first part alone, holding exactly the given points.
  const int32_t part = set ? 0 : m_buffer.PartHolding(index);
  const int64_t position = set ? 0 : index == -1 ? N : before ? index : static_cast<int64_t>(index) + 1;
  if (set) m = N;
  if (m == -1) m = static_cast<LONG>(std::max<int64_t>(0, m_buffer.PartStart(part + 1) - position));
  if (n == 0 && m == 0 && !set) return S_OK;
  if (position < 0 || position > N || n < 0 || m < 0 || position + m > N) return OutOfPoints(IID_IPointCollection);
  // A removed run is confined to the part holding the position: running on into the next
  // part would move that part's start before the position.
  if (!set && position + m > m_buffer.PartStart(part + 1)) return OutOfPoints(IID_IPointCollection);
  bool wantMs = false, wantIDs = false;
  std::vector<double> mValues;
  std::vector<int32_t> idValues;
  double* ms = nullptr;
  int32_t* ids = nullptr;
  if (objects) {
    try {
      mValues.resize(static_cast<size_t>(n));
      idValues.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, iid);
    }
    ms = mValues.data();
    ids = idValues.data();
    for (LONG k = 0; k < n; ++k) {
      double mv = c_WKSNaN;
      LONG id = 0;
      objects[k]->get_M(&mv);
      objects[k]->get_ID(&id);
      ms[k] = mv;
      ids[k] = id;
      wantMs = wantMs || !std::isnan(mv);
      wantIDs = wantIDs || id != 0;
    }
  }
  MultiPatchFormat::MultiPatchBuffer::NewPoints in;
  in.count = n;
  in.xy = xy;
  in.zs = zs;
  in.ms = ms;
  in.ids = ids;
  // The type word stays: a section made for the points' values does not make the multipatch
  // aware of it.
  if (!m_buffer.SplicePoints(part, static_cast<int32_t>(position), m, in, wantMs, wantIDs, set ? 1 : l.parts))
    return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, iid);
  Changed();
  return S_OK;
}

HRESULT MultiPatch::ReplacePointsEx(LONG index, bool before, LONG n, LONG m, IPoint** objects, bool set, REFIID iid) {
  if (n > 0 && !objects) return E_POINTER;
  if (n < 0) return OutOfPoints(IID_IPointCollection);
  for (LONG k = 0; k < n; ++k)
    if (!objects[k]) return E_POINTER;
  try {
    SplitPoints values(n);
    for (LONG k = 0; k < n; ++k) {
      values.xy[k] = PointCollectionImpl::CoordsOf(objects[k]);
      double z = c_WKSNaN;
      objects[k]->get_Z(&z);
      values.zs[k] = z;
    }
    return ReplaceWKSPoints(index, before, n, m, values.xy, values.zs, objects, set, iid);
  } catch (const std::bad_alloc&) {
    return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, iid);
  }
}

HRESULT MultiPatch::ReplaceWKSPointZs(LONG index, bool before, LONG n, LONG m, const WKSPointZ* points, bool set,
                                      REFIID iid) {
  if (n > 0 && !points) return E_POINTER;
  if (n < 0) return OutOfPoints(IID_IPointCollection);
  try {
    SplitPoints values(n);
    for (LONG k = 0; k < n; ++k) {
      values.xy[k] = {points[k].X, points[k].Y};
      values.zs[k] = points[k].Z;
    }
    return ReplaceWKSPoints(index, before, n, m, values.xy, values.zs, nullptr, set, iid);
  } catch (const std::bad_alloc&) {
    return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, iid);
  }
}

HRESULT MultiPatch::ReplaceWKSPointZs(LONG index, LONG count, LONG goingAway, WKSPointZ* points) {
  return ReplaceWKSPointZs(index, true, count, goingAway, points, false, IID_IPointCollection4);
}

// ---- Edits -------------------------------------------------------------------------------

HRESULT MultiPatch::AddWKSPoints(LONG count, WKSPoint* points) {
  return ReplaceWKSPoints(-1, true, count, 0, points, nullptr, nullptr, false, IID_IPointCollection);
}
HRESULT MultiPatch::InsertWKSPoints(LONG index, LONG count, WKSPoint* points) {
  return ReplaceWKSPoints(index, true, count, 0, points, nullptr, nullptr, false, IID_IPointCollection);
}
HRESULT MultiPatch::SetWKSPoints(LONG count, WKSPoint* points) {
  return ReplaceWKSPoints(0, true, count, -1, points, nullptr, nullptr, true, IID_IPointCollection);
}
HRESULT MultiPatch::AddWKSPointZs(LONG count, WKSPointZ* points) {
  return ReplaceWKSPointZs(-1, true, count, 0, points, false, IID_IPointCollection4);
}
HRESULT MultiPatch::InsertWKSPointZs(LONG index, LONG count, WKSPointZ* points) {
  return ReplaceWKSPointZs(index, true, count, 0, points, false, IID_IPointCollection4);
}
HRESULT MultiPatch::SetWKSPointZs(LONG count, WKSPointZ* points) {
  return ReplaceWKSPointZs(0, true, count, -1, points, true, IID_IPointCollection4);
}
HRESULT MultiPatch::AddPoints(LONG count, IPoint** points) {
  return ReplacePointsEx(-1, true, count, 0, points, false, IID_IPointCollection);
}
HRESULT MultiPatch::InsertPoints(LONG index, LONG count, IPoint** points) {
  return ReplacePointsEx(index, true, count, 0, points, false, IID_IPointCollection);
}
HRESULT MultiPatch::ReplacePoints(LONG index, LONG comingIn, LONG goingAway, IPoint** points) {
  return ReplacePointsEx(index, true, comingIn, goingAway, points, false, IID_IPointCollection);
}
HRESULT MultiPatch::SetPoints(LONG count, IPoint** points) {
  return ReplacePointsEx(0, true, count, -1, points, true, IID_IPointCollection);
}
HRESULT MultiPatch::RemovePoints(LONG index, LONG count) {
  return ReplaceWKSPoints(index, true, 0, count, nullptr, nullptr, nullptr, false, IID_IPointCollection);
}

// Every point of the collection, read before anything changes (the collection may be this one).
HRESULT MultiPatch::ReplaceFromCollection(LONG index, LONG goingAway, IPointCollection* points, bool set) {
  if (!points) return E_POINTER;
  LONG n = 0;
  HRESULT hr = points->get_PointCount(&n);
  if (FAILED(hr)) return hr;
  std::vector<ComPtr<IPoint>> held;
  std::vector<IPoint*> raw;
  try {
    held.resize(static_cast<size_t>(std::max<LONG>(n, 0)));
    raw.resize(held.size());
  } catch (const std::bad_alloc&) {
    return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IPointCollection);
  }
  for (LONG k = 0; k < n; ++k) {
    if (FAILED(hr = points->get_Point(k, held[static_cast<size_t>(k)].Address()))) return hr;
    raw[static_cast<size_t>(k)] = held[static_cast<size_t>(k)].Get();
  }
  return ReplacePointsEx(index, true, n, goingAway, raw.data(), set, IID_IPointCollection);
}

HRESULT MultiPatch::AddPointCollection(IPointCollection* points) { return InsertPointCollection(-1, points); }
HRESULT MultiPatch::InsertPointCollection(LONG index, IPointCollection* points) {
  return ReplaceFromCollection(index, 0, points, false);
}
HRESULT MultiPatch::ReplacePointCollection(LONG index, LONG goingAway, IPointCollection* points) {
  return ReplaceFromCollection(index, goingAway, points, false);
}
HRESULT MultiPatch::SetPointCollection(IPointCollection* points) { return ReplaceFromCollection(0, -1, points, true); }

HRESULT MultiPatch::AddPoint(IPoint* point, VARIANT* before, VARIANT* after) {
  if (!point) return E_POINTER;
  if (m_buffer.Sections().parts == 0) return Error(VX_E_NO_PARTS, c_msgNoPartForPoints, 0, IID_IPointCollection);
  auto given = [](const VARIANT* v) { return v && V_VT(v) != VT_ERROR; };
  const LONG N = m_buffer.Sections().points;
  LONGLONG at = 0;
  HRESULT hr = g_PositionFromVariants(before, after, N, false, &at);
  if (FAILED(hr)) return Error(hr, static_cast<unsigned short>(hr & 0xFFFF), 0, IID_IGeometryCollection);
  IPoint* one[] = {point};
  if (given(after)) {
    // After point `at - 1`: in the part holding that point, at its end when it is the last one.
    const LONGLONG index = std::min<LONGLONG>(at - 1, N);
    return ReplacePointsEx(static_cast<LONG>(index), false, 1, 0, one, false, IID_IPointCollection);
  }
  if (given(before)) return ReplacePointsEx(static_cast<LONG>(std::min<LONGLONG>(at, N)), true, 1, 0, one, false, IID_IPointCollection);
  return ReplacePointsEx(-1, true, 1, 0, one, false, IID_IPointCollection);
}

HRESULT MultiPatch::UpdatePoint(LONG index, IPoint* point) {
  if (!point) return E_POINTER;
  const MultiPatchFormat::Layout& l = m_buffer.Sections();
  if (index < 0 || index >= l.points) return OutOfPoints(IID_IPointCollection);
  const WKSPoint xy = PointCollectionImpl::CoordsOf(point);
  double z = c_WKSNaN, m = c_WKSNaN;
  LONG id = 0;
  point->get_Z(&z);
  point->get_M(&m);
  point->get_ID(&id);
  const bool wantMs = l.mCount == 0 && !std::isnan(m), wantIDs = l.idCount == 0 && id != 0;
  if ((wantMs || wantIDs) &&
      !m_buffer.SplicePoints(0, 0, 0, MultiPatchFormat::MultiPatchBuffer::NewPoints{}, wantMs, wantIDs, l.parts))
    return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IPointCollection);
  const int32_t id32 = id;
  if (!m_buffer.WritePoint(index, xy, z, &m, &id32)) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IPointCollection);
  Changed();
  return S_OK;
}

HRESULT MultiPatch::WriteVertex(LONG i, int what, double value) {
  if (i < 0 || i >= m_buffer.Sections().points) return OutOfPoints(IID_IEnumVertex);
  WKSPoint xy;
  double z = 0, m = 0;
  int32_t id = 0;
  m_buffer.ReadPoint(i, &xy, &z, &m, &id);
  switch (what) {
    case 0: xy.X = value; break;
    case 1: xy.Y = value; break;
    case 2: z = value; break;
    case 3: m = value; break;
    default: id = static_cast<int32_t>(value); break;
  }
  if (!m_buffer.WritePoint(i, xy, z, &m, &id)) return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, IID_IEnumVertex);
  Changed();
  return S_OK;
}

}  // namespace KOVA
