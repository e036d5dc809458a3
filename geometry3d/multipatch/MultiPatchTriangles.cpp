/*
 * Expands the parts of a multipatch into triangles and drawing records and hands both out. Data
 * runs from the buffer through a PartReader, which copies values out and bounds the parts, to
 * EstimateTriangles, which counts from part sizes alone, and BuildTriangles, which expands strips,
 * fans and triples and gives ring groups to the tessellator. TriangleCache keeps the finished
 * list, so TriangleList builds again only after the cache was dropped or a build failed. The
 * drawing path shares the reader but not the ring grouping, and DrawingSize has to size the buffer
 * before WriteDrawing fills it unchecked.
 */
#include "geometry3d/multipatch/MultiPatchTriangles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

#include "geometry/core/GeometryErrors.h"
#include "geometry/formats/DrawingRecord.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry3d/multipatch/MultiPatch.h"
#include "ladex/Tessellator.h"

namespace KOVA::MultiPatchGeometry {

namespace {

using namespace MultiPatchFormat;

template <class T>
T TriLoad(const BYTE* base, int64_t index) {
  T v;
  std::memcpy(&v, base + sizeof(T) * static_cast<size_t>(index), sizeof v);
  return v;
}

// Compared exactly, without a tolerance: a vertex finds its input point when the tessellator hands
// X and Y back unchanged.
struct XYKey {
  double x, y;
  bool operator==(const XYKey& o) const { return x == o.x && y == o.y; }
};
struct XYHash {
  size_t operator()(const XYKey& k) const {
    uint64_t a, b;
    std::memcpy(&a, &k.x, 8);
    std::memcpy(&b, &k.y, 8);
    return static_cast<size_t>(a * 0x9E3779B97F4A7C15ull ^ (b + 0x7F4A7C15ull + (a << 6)));
  }
};

// One ring group through the tessellator, its triangles appended to `out`.
TriangleStatus AddRingGroup(const PartReader& parts, int32_t first, int32_t last, std::vector<Ladex::TessPoint>& store,
                            std::vector<int32_t>& ringEnds, std::vector<Ladex::TessPoint>& triangles,
                            std::vector<WKSPointZ>& out) {
  store.clear();
  ringEnds.clear();
  bool noDataZ = false;
  for (int32_t r = first; r <= last; ++r) {
    int32_t from = parts.Begin(r), to = parts.End(r);
    // The closing point is left out: the tessellator closes every contour itself.
    if (to - from >= 2) {
      // A ring of 5 points whose last repeats the first goes in with 4. Two NaN Zs count as equal
      // here, because NaN compares unequal to itself; a last point that differs in Z alone is
      // kept.
      const WKSPointZ a = parts.Point(from), b = parts.Point(to - 1);
      if (a.X == b.X && a.Y == b.Y && (a.Z == b.Z || (std::isnan(a.Z) && std::isnan(b.Z)))) --to;
    }
    for (int32_t i = from; i < to; ++i) {
      const WKSPointZ p = parts.Point(i);
      noDataZ = noDataZ || std::isnan(p.Z);
      store.push_back(Ladex::TessPoint{p.X, p.Y, p.Z});
    }
    // The entry is the index behind the ring's last point in store: rings of 4 and 3 points give 4
    // and 7. The first entry is therefore also the first ring's point count.
    ringEnds.push_back(static_cast<int32_t>(store.size()));
  }
  // A Z without a value cannot be interpolated: the group is tessellated with 0 there and the
  // vertices that came from such a point get their NaN back.
  std::unordered_map<XYKey, double, XYHash> noData;
  if (noDataZ) {
    for (Ladex::TessPoint& p : store)
      if (std::isnan(p.z)) {
        noData.emplace(XYKey{p.x, p.y}, p.z);
        p.z = 0.0;
      }
  }
  // Has to follow the replacement above, so that no NaN Z enters the normal.
  const Ladex::TessPoint normal = Ladex::RingNormal(store.data(), ringEnds.empty() ? 0 : ringEnds[0]);
  Ladex::TessResult result = Ladex::TriangulateRings(store.data(), static_cast<int32_t>(store.size()),
                                                     ringEnds.data(), static_cast<int32_t>(ringEnds.size()), normal,
                                                     triangles);
  if (result == Ladex::TessResult::OutOfMemory) return TriangleStatus::OutOfMemory;
  if (result != Ladex::TessResult::Ok) return TriangleStatus::Failed;
  for (const Ladex::TessPoint& t : triangles) {
    double z = t.z;
    // A replaced Z went in as 0, so a vertex with another Z needs no lookup. One at 0 takes the
    // NaN if its X and Y are those of a saved point and otherwise stays 0.
    if (noDataZ && z == 0.0) {
      auto hit = noData.find(XYKey{t.x, t.y});
      if (hit != noData.end()) z = hit->second;
    }
    out.push_back(WKSPointZ{t.x, t.y, z});
  }
  return TriangleStatus::Ok;
}

}  // namespace

PartReader::PartReader(const MultiPatchBuffer& buffer) {
  const Layout& l = buffer.Sections();
  const BYTE* base = buffer.Base();
  // A buffer without a base or parts leaves the member defaults, 0 parts and 0 points, so walks
  // over the parts end at once.
  if (!base || l.parts <= 0 || l.points < 0) return;
  m_parts = l.parts;
  m_points = l.points;
  m_starts = base + l.partStarts;
  m_descriptors = base + l.descriptors;
  m_xy = base + l.xy;
  m_zs = l.zs ? base + l.zs : nullptr;
}

PartReader::PartReader(const int32_t* starts, const int32_t* descriptors, int32_t parts, const WKSPoint* xy,
                       const double* zs, int32_t points)
    : m_starts(reinterpret_cast<const BYTE*>(starts)),
      m_descriptors(reinterpret_cast<const BYTE*>(descriptors)),
      m_xy(reinterpret_cast<const BYTE*>(xy)),
      m_zs(reinterpret_cast<const BYTE*>(zs)),
      m_parts(starts && descriptors && parts > 0 ? parts : 0),
      m_points(xy && points > 0 ? points : 0) {}

int32_t PartReader::Kind(int32_t part) const {
  // Masking drops the higher bits of the descriptor, and the xor with the subtraction extends the
  // sign of the 4 bits left: 3 gives 11 - 8 = 3, 8 gives 0 - 8 = -8 and 15 gives 7 - 8 = -1.
  const uint32_t d = static_cast<uint32_t>(TriLoad<int32_t>(m_descriptors, part)) & 0xFu;
  return static_cast<int32_t>(d ^ 8u) - 8;
}

int32_t PartReader::Begin(int32_t part) const {
  return std::clamp(TriLoad<int32_t>(m_starts, part), int32_t{0}, m_points);
}

int32_t PartReader::End(int32_t part) const {
  // The next part's start closes this one: with 10 points and starts 0 and 4 the parts run from 0
  // to 4 and from 4 to 10, ends excluded. Begin as the lower limit keeps Count from going
  // negative.
  return part + 1 < m_parts ? std::clamp(TriLoad<int32_t>(m_starts, part + 1), Begin(part), m_points) : m_points;
}

WKSPoint PartReader::XY(int32_t i) const { return TriLoad<WKSPoint>(m_xy, i); }
double PartReader::Z(int32_t i) const { return m_zs ? TriLoad<double>(m_zs, i) : 0.0; }
WKSPointZ PartReader::Point(int32_t i) const {
  const WKSPoint p = XY(i);
  return WKSPointZ{p.X, p.Y, Z(i)};
}

int32_t LastRingOfGroup(const PartReader& parts, int32_t part) {
  int32_t last = part;
  while (last + 1 < parts.Parts()) {
    const int32_t kind = parts.Kind(last + 1);
    if (kind != c_ring && kind != c_innerRing) break;
    ++last;
  }
  return last;
}

// Reads kinds and point counts but no coordinate, so a size can be answered without building the
// list.
TriangleStatus EstimateTriangles(const PartReader& parts, int64_t& triangles) {
  triangles = 0;
  bool inGroup = false;
  for (int32_t i = 0; i < parts.Parts(); ++i) {
    const int64_t n = parts.Count(i);
    int64_t add = 0;
    switch (parts.Kind(i)) {
      case c_triangleStrip:
      case c_triangleFan:
        add = n - 2;
        inGroup = false;
        break;
      case c_outerRing:
      case c_firstRing:
        add = n - 2;
        inGroup = true;
        break;
      case c_innerRing:
        if (!inGroup) return TriangleStatus::LoneInnerRing;
        // A hole of n points adds n + 2 triangles to its polygon: a square with a square hole
        // comes to 4 - 2 + 4 + 2 = 8. Closing points are counted too, so closed rings of 5 and 5
        // give 3 + 7 = 10, above the 8 needed.
        add = n + 2;
        break;
      case c_ring:
        add = inGroup ? n + 2 : n - 2;
        break;
      case c_triangles:
        add = n / 3;
        inGroup = false;
        break;
      // Other kinds add nothing and leave inGroup as it was, so an inner ring behind one gets past
      // this count; BuildTriangles refuses it, because there such a part ends the group.
      default:
        break;
    }
    triangles += std::max<int64_t>(add, 0);
  }
  return TriangleStatus::Ok;
}

TriangleStatus BuildTriangles(const PartReader& parts, std::vector<WKSPointZ>& triangles) {
  triangles.clear();
  int64_t estimate = 0;
  TriangleStatus status = EstimateTriangles(parts, estimate);
  if (status != TriangleStatus::Ok) return status;
  try {
    triangles.reserve(static_cast<size_t>(3 * estimate));
    std::vector<Ladex::TessPoint> store, tessellated;
    std::vector<int32_t> ringEnds;
    for (int32_t i = 0; i < parts.Parts(); ++i) {
      const int32_t begin = parts.Begin(i), end = parts.End(i);
      switch (parts.Kind(i)) {
        case c_triangleStrip:
          // k is the triangle's last point and j its number from 0. Points 0 to 3 give (0, 1, 2),
          // then for j = 1 (2, 1, 3): the swap undoes the flip between neighbours in a strip.
          for (int32_t k = begin + 2, j = 0; k < end; ++k, ++j) {
            triangles.push_back(parts.Point(j % 2 ? k - 1 : k - 2));
            triangles.push_back(parts.Point(j % 2 ? k - 2 : k - 1));
            triangles.push_back(parts.Point(k));
          }
          break;
        case c_triangleFan:
          for (int32_t k = begin + 2; k < end; ++k) {
            triangles.push_back(parts.Point(begin));
            triangles.push_back(parts.Point(k - 1));
            triangles.push_back(parts.Point(k));
          }
          break;
        case c_triangles:
          // Whole triples only: a trailing one or two points make no triangle.
          for (int32_t k = begin; k + 2 < end; k += 3) {
            triangles.push_back(parts.Point(k));
            triangles.push_back(parts.Point(k + 1));
            triangles.push_back(parts.Point(k + 2));
          }
          break;
        case c_outerRing:
        case c_firstRing:
        case c_ring: {
          const int32_t last = parts.Kind(i) == c_ring ? i : LastRingOfGroup(parts, i);
          status = AddRingGroup(parts, i, last, store, ringEnds, tessellated, triangles);
          if (status != TriangleStatus::Ok) {
            triangles.clear();
            return status;
          }
          // The loop's own increment then moves behind the group; without this its inner rings
          // would be met again and refused.
          i = last;
          break;
        }
        case c_innerRing:
          // The estimate refused a lone inner ring; one met here follows a group it ended.
          triangles.clear();
          return TriangleStatus::LoneInnerRing;
        default:
          break;
      }
    }
  } catch (const std::bad_alloc&) {
    triangles.clear();
    triangles.shrink_to_fit();
    return TriangleStatus::OutOfMemory;
  }
  return TriangleStatus::Ok;
}

}  // namespace KOVA::MultiPatchGeometry

namespace KOVA::MultiPatchGeometry {

TriangleStatus TriangleCache::Build(const PartReader& parts) {
  Drop();
  int64_t estimate = 0;
  TriangleStatus status = EstimateTriangles(parts, estimate);
  if (status != TriangleStatus::Ok) return status;
  std::vector<WKSPointZ> list;
  if ((status = BuildTriangles(parts, list)) != TriangleStatus::Ok) return status;
  try {
    const size_t triangles = list.size() / 3;
    // Filled up to the estimate, so the block is no smaller than the size
    // get_TriangulatedShapeSize announces. With an estimate of 10 and a list of 8 triangles it
    // grows from 24 to 30 vertices, while m_triangles stays at the real 8.
    list.resize(3 * std::max(static_cast<size_t>(estimate), triangles), WKSPointZ{0, 0, 0});
    m_triangles = static_cast<int64_t>(triangles);
  } catch (const std::bad_alloc&) {
    return TriangleStatus::OutOfMemory;
  }
  m_vertices = std::move(list);
  m_valid = true;
  return TriangleStatus::Ok;
}

namespace {

void PutWord(BYTE*& out, int32_t word) {
  std::memcpy(out, &word, 4);
  out += 4;
}

// The last part of the drawing's ring group that `part` opens.
int32_t LastDrawnRing(const PartReader& parts, int32_t part) {
  // Grouping differs from LastRingOfGroup: an outer ring joins the group here instead of ending
  // it. Kinds outer, inner, outer, ring give 2 from part 0, and the final ring opens a record of
  // its own.
  const bool first = parts.Kind(part) == c_firstRing;
  int32_t last = part;
  while (last + 1 < parts.Parts()) {
    const int32_t kind = parts.Kind(last + 1);
    if (first ? kind != c_ring : kind != c_outerRing && kind != c_innerRing) break;
    ++last;
  }
  return last;
}

bool IsRing(int32_t kind) { return kind >= c_outerRing && kind <= c_ring; }

bool OpenInXY(const PartReader& parts, int32_t part) {
  // An empty ring counts as closed, since it has no first point to repeat. The test uses map
  // coordinates, so ends that merely round to the same device point still count as open.
  if (parts.Count(part) == 0) return false;
  const WKSPoint a = parts.XY(parts.Begin(part)), b = parts.XY(parts.End(part) - 1);
  return !(a.X == b.X && a.Y == b.Y);
}

constexpr int32_t c_drawPolygon = 3, c_drawPolygonSet = 1, c_drawEnd = 13;
constexpr int64_t c_stripThreshold = 500;

}  // namespace

int64_t DrawingSize(const PartReader& parts) {
  int64_t size = 4;
  for (int32_t i = 0; i < parts.Parts(); ++i) {
    const int64_t n = parts.Count(i);
    const int32_t kind = parts.Kind(i);
    if (kind == c_triangleStrip || kind == c_triangleFan) {
      // Eight words make a triangle's record: the type, the count 3 and three coordinate pairs, 32
      // bytes.
      size += 32 * std::max<int64_t>(n - 2, 0);
    } else if (kind == c_triangles) {
      size += 32 * (n / 3);
    } else if (IsRing(kind)) {
      const int32_t last = LastDrawnRing(parts, i);
      int64_t rings = 0, points = 0;
      for (; i <= last; ++i) ++rings, points += parts.Count(i);
      --i;
      // Three header words, a count per ring and 8 bytes per point, with a spare point per ring in
      // case it has to be closed. An open ring of 4 points takes 12 + 4 + 40 = 56 bytes, exactly
      // the bound; a closed ring of 5 also takes 56, under a bound of 64.
      size += 12 + 4 * rings + 8 * (points + rings);
    }
  }
  return size;
}

// Writes without checking for room: out must hold what DrawingSize gives for the same parts.
// device is indexed by a point's place in the whole buffer, not in its part.
int64_t WriteDrawing(const PartReader& parts, const LONG* device, BYTE* out) {
  BYTE* const start = out;
  auto polygon = [&](int32_t a, int32_t b, int32_t c) {
    PutWord(out, c_drawPolygon);
    PutWord(out, 3);
    for (int32_t k : {a, b, c}) PutWord(out, device[2 * k]), PutWord(out, device[2 * k + 1]);
  };
  for (int32_t i = 0; i < parts.Parts(); ++i) {
    const int32_t begin = parts.Begin(i), end = parts.End(i), kind = parts.Kind(i);
    if (kind == c_triangleStrip) {
      // No swap for odd triangles, unlike in BuildTriangles: four points give (0, 1, 2) and (1, 2,
      // 3).
      for (int32_t j = begin; j + 2 < end; ++j) polygon(j, j + 1, j + 2);
    } else if (kind == c_triangleFan) {
      for (int32_t k = begin + 1; k + 1 < end; ++k) polygon(begin, k, k + 1);
    } else if (kind == c_triangles) {
      for (int32_t k = begin; k + 2 < end; k += 3) polygon(k, k + 1, k + 2);
    } else if (IsRing(kind)) {
      const int32_t last = LastDrawnRing(parts, i);
      const int32_t rings = last - i + 1;
      // The header's place is skipped and filled last, because thinning may still lower the ring
      // and point counts.
      BYTE* header = out;
      out += 12;
      BYTE* countBytes = out;
      out += 4 * static_cast<size_t>(rings);
      BYTE* pointBytes = out;
      int64_t total = 0;
      for (int32_t r = i; r <= last; ++r) {
        const bool open = OpenInXY(parts, r);
        const int32_t n = parts.Count(r) + (open ? 1 : 0);
        std::memcpy(countBytes + 4 * static_cast<size_t>(r - i), &n, 4);
        for (int32_t k = parts.Begin(r); k < parts.End(r); ++k) PutWord(out, device[2 * k]), PutWord(out, device[2 * k + 1]);
        if (open) PutWord(out, device[2 * parts.Begin(r)]), PutWord(out, device[2 * parts.Begin(r) + 1]);
        total += n;
      }
      int32_t keptRings = rings;
      if (total > c_stripThreshold) {
        // In place: kept points and counts only ever move toward the front.
        BYTE* read = pointBytes;
        BYTE* write = countBytes;  // the points follow the kept counts directly
        // Saved first, since the kept counts and points are written over the same bytes.
        std::vector<int32_t> ringCounts(static_cast<size_t>(rings));
        std::memcpy(ringCounts.data(), countBytes, 4 * static_cast<size_t>(rings));
        std::vector<int32_t> keptCounts;
        std::vector<LONG> keptPoints;
        keptPoints.reserve(static_cast<size_t>(2 * total));
        for (int32_t r = 0; r < rings; ++r) {
          const size_t mark = keptPoints.size();
          for (int32_t k = 0; k < ringCounts[static_cast<size_t>(r)]; ++k, read += 8) {
            LONG xy[2];
            std::memcpy(xy, read, 8);
            // A run of equal points shrinks to one. The test k > 0 exempts a ring's first point,
            // which would otherwise be compared with the previous ring's last or read from an
            // empty vector.
            if (k > 0 && xy[0] == keptPoints[keptPoints.size() - 2] && xy[1] == keptPoints.back()) continue;
            keptPoints.push_back(xy[0]);
            keptPoints.push_back(xy[1]);
          }
          const int32_t kept = static_cast<int32_t>((keptPoints.size() - mark) / 2);
          if (kept > 2)
            keptCounts.push_back(kept);
          else
            keptPoints.resize(mark);
        }
        keptRings = static_cast<int32_t>(keptCounts.size());
        total = static_cast<int64_t>(keptPoints.size() / 2);
        // With no ring left the record stays as a header with 0 rings and 0 points, and nothing is
        // copied.
        if (!keptCounts.empty()) std::memcpy(write, keptCounts.data(), 4 * keptCounts.size());
        write += 4 * keptCounts.size();
        if (!keptPoints.empty()) std::memcpy(write, keptPoints.data(), 4 * keptPoints.size());
        out = write + 4 * keptPoints.size();
      }
      BYTE* h = header;
      PutWord(h, c_drawPolygonSet);
      PutWord(h, keptRings);
      PutWord(h, static_cast<int32_t>(total));
      i = last;
    }
  }
  PutWord(out, c_drawEnd);
  return out - start;
}

}  // namespace KOVA::MultiPatchGeometry

// ---- the multipatch's triangle list ------------------------------------------------------

namespace KOVA {

namespace {
constexpr unsigned short c_msgLoneInnerRing = 471;
}  // namespace

// Builds on first use, then answers from the cache. Either output may be null, and both stay
// unwritten on failure. The vertices belong to the cache, so dropping it ends the pointer's life.
HRESULT MultiPatch::TriangleList(const WKSPointZ** vertices, int64_t* triangles, REFIID iid) {
  if (!m_triangles.Valid()) {
    switch (m_triangles.Build(MultiPatchGeometry::PartReader(m_buffer))) {
      case MultiPatchGeometry::TriangleStatus::Ok:
        break;
      case MultiPatchGeometry::TriangleStatus::LoneInnerRing:
        return Error(E_FAIL, c_msgLoneInnerRing, 0, iid);
      case MultiPatchGeometry::TriangleStatus::OutOfMemory:
        return Error(E_OUTOFMEMORY, c_outOfMemoryText, 0, iid);
      case MultiPatchGeometry::TriangleStatus::Failed:
        return Error(E_FAIL, c_msgNoTriangles, 0, iid);
    }
  }
  if (vertices) *vertices = m_triangles.Vertices();
  if (triangles) *triangles = m_triangles.Triangles();
  return S_OK;
}

HRESULT MultiPatch::get_TriangulatedShapeSize(LONG* size) {
  if (!size) return E_POINTER;
  *size = 0;
  int64_t estimate = 0;
  if (MultiPatchGeometry::EstimateTriangles(MultiPatchGeometry::PartReader(m_buffer), estimate) !=
      MultiPatchGeometry::TriangleStatus::Ok)
    return Error(E_FAIL, c_msgLoneInnerRing, 0, IID_ITriangulatedShape);
  // A triangle takes 72 bytes, three vertices of three doubles. The product is formed in 64 bits
  // so that it can be compared with the LONG limit, which allows 29826161 triangles.
  const int64_t bytes = estimate * static_cast<int64_t>(3 * sizeof(WKSPointZ));
  if (bytes > INT32_MAX) return Error(E_OUTOFMEMORY, c_msgTooLargeForm, 0, IID_ITriangulatedShape);
  *size = static_cast<LONG>(bytes);
  return S_OK;
}

HRESULT MultiPatch::ExportToTriangulatedShape(LONG* triangleCount, BYTE** vertices, LONG* size, short* allocated) {
  if (!triangleCount || !vertices || !size || !allocated) return E_POINTER;
  return vxGuard(this, IID_ITriangulatedShape, [&]() -> HRESULT {
    // Called to fill the cache; the values are read from it after the size test, so a refusal
    // leaves the outputs untouched.
    HRESULT hr = TriangleList(nullptr, nullptr, IID_ITriangulatedShape);
    if (FAILED(hr)) return hr;
    if (m_triangles.BlockBytes() > INT32_MAX) return Error(E_OUTOFMEMORY, c_msgTooLargeForm, 0, IID_ITriangulatedShape);
    // The block stays the multipatch's, valid until the buffer changes.
    *triangleCount = static_cast<LONG>(m_triangles.Triangles());
    *vertices = reinterpret_cast<BYTE*>(const_cast<WKSPointZ*>(m_triangles.Vertices()));
    *size = static_cast<LONG>(m_triangles.BlockBytes());
    *allocated = VARIANT_FALSE;
    return S_OK;
  });
}

// ---- the drawing exports -----------------------------------------------------------------

HRESULT MultiPatch::get_OpenGLShapeSize(LONG* size) {
  if (!size) return E_POINTER;
  // A failing ShapeSize is answered with 0 and S_OK. The header's bytes come off because
  // ExportToOpenGLShape points behind the header.
  LONG n = 0;
  if (SUCCEEDED(ShapeSize(kovaShapeExportDistanceDensify | kovaShapeExportNoNaNReplace, &n, IID_IOpenGLShape)))
    *size = n > MultiPatchFormat::c_headerBytes ? n - MultiPatchFormat::c_headerBytes : 0;
  else
    *size = 0;
  return S_OK;
}

HRESULT MultiPatch::ExportToOpenGLShape(LONG* modifiers, LONG* partCount, LONG* pointCount, BYTE** buffer, LONG* size,
                                        short* allocated) {
  if (!modifiers || !partCount || !pointCount || !buffer || !size || !allocated) return E_POINTER;
  const MultiPatchFormat::Layout& l = m_buffer.Sections();
  uint32_t written = 0, kept = 0;
  if (m_buffer.FilteredType(Shape::c_SupportedMultiPatchModifiers, &written, &kept)) kept = kovaShapeHasZs;
  *modifiers = static_cast<LONG>(kept | kovaShapeHasZs);
  *partCount = l.parts;
  *pointCount = l.points;
  *allocated = VARIANT_FALSE;
  BYTE* base = m_buffer.MutableBase();
  // Without the length test the subtraction below would wrap in unsigned arithmetic for a buffer
  // shorter than its header.
  if (!base || l.points <= 0 || l.length <= static_cast<uint64_t>(MultiPatchFormat::c_headerBytes)) {
    *buffer = nullptr;
    *size = 0;
    return S_OK;
  }
  // The buffer stays the multipatch's, valid until it changes.
  *buffer = base + MultiPatchFormat::c_headerBytes;
  *size = static_cast<LONG>(l.length - MultiPatchFormat::c_headerBytes);
  return S_OK;
}

HRESULT MultiPatch::ExportToWin32Shape(ITransformation* transformation, IEnvelope*, LONG* size, BYTE** buffer, short,
                                       short* allocated) {
  if (!size || !buffer) return E_POINTER;
  return vxGuard(this, IID_IWin32Shape, [&]() -> HRESULT {
    const MultiPatchGeometry::PartReader parts(m_buffer);
    if (parts.Points() == 0) {
      *size = 0;
      return S_OK;
    }
    const int64_t need = MultiPatchGeometry::DrawingSize(parts);
    if (need > INT32_MAX) return Error(E_OUTOFMEMORY, c_msgTooLargeForm, 0, IID_IWin32Shape);
    // Sized by the buffer's points rather than those drawn, because WriteDrawing looks them up by
    // their place in the buffer.
    const size_t n = static_cast<size_t>(parts.Points());
    std::vector<LONG> device(2 * n);
    if (transformation) {
      std::vector<double> xy(2 * n);
      for (size_t i = 0; i < n; ++i) {
        const WKSPoint p = parts.XY(static_cast<int32_t>(i));
        xy[2 * i] = p.X, xy[2 * i + 1] = p.Y;
      }
      HRESULT hr = Drawing::TransformToDevice(transformation, parts.Points(), xy.data(), device.data());
      if (FAILED(hr)) return hr;
    } else {
      for (size_t i = 0; i < n; ++i) {
        const WKSPoint p = parts.XY(static_cast<int32_t>(i));
        device[2 * i] = Drawing::Rounded(p.X), device[2 * i + 1] = Drawing::Rounded(p.Y);
      }
    }
    BYTE* target = *buffer;
    // On entry *size is the room in the caller's buffer, which has to hold the bound and not just
    // the bytes finally written. With a need of 60 and a size of 40 a new buffer is made.
    const bool fresh = !target || *size < need;
    if (fresh) {
      target = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<SIZE_T>(need)));
      if (!target) return E_OUTOFMEMORY;
    }
    const int64_t bytes = MultiPatchGeometry::WriteDrawing(parts, device.data(), target);
    // A buffer made here is the caller's to free.
    if (fresh) *buffer = target;
    if (allocated) *allocated = fresh ? VARIANT_TRUE : VARIANT_FALSE;
    *size = static_cast<LONG>(bytes);
    return S_OK;
  });
}

}  // namespace KOVA
