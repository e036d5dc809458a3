// The triangulated form: the rings' vertices handed to the tessellator, independent triangles
// of three XYZ points back. Curve records are not read: a ring is taken as its vertices.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "ladex/Tessellator.h"
#include "vexa/platform/windows.h"

namespace KOVA {
namespace {

constexpr int64_t c_triangleBytes = 3 * sizeof(WKSPointZ);

}  // namespace

// Upper estimate of the output in bytes. Without its closing points a polygon has pointCount -
// partCount vertices, and each hole adds two triangles, which gives pointCount + partCount - 4. A
// closed square (5 points, 1 part) gives 2 triangles. The sum is widened to 64 bits before it can
// overflow.
int64_t ShapePolyBase::TriangleBound(int32_t pointCount, int32_t partCount) {
  int64_t bytes = c_triangleBytes * (int64_t{pointCount} + partCount - 4);
  return bytes > 0 ? bytes : 0;
}

WKSPoint ShapePolyBase::PointAt(int32_t i) const {
  WKSPoint p;
  // Copied bytewise because the buffer's arrays may sit off their alignment.
  std::memcpy(&p, reinterpret_cast<const BYTE*>(m_points) + sizeof(WKSPoint) * static_cast<size_t>(i), sizeof p);
  return p;
}

double ShapePolyBase::ZAt(int32_t i) const {
  double z;
  std::memcpy(&z, reinterpret_cast<const BYTE*>(m_zs) + sizeof(double) * static_cast<size_t>(i), sizeof z);
  return z;
}

// Yields the half-open range [from, to). Clamping keeps a bad part start inside the vertex arrays
// and to never below from; starts 0 and 5 over 9 points give [0, 5) and [5, 9).
void ShapePolyBase::PartPoints(int32_t part, int32_t& from, int32_t& to) const {
  from = std::clamp(m_partStarts[part], int32_t{0}, m_pointCount);
  to = part + 1 < m_partCount ? std::clamp(m_partStarts[part + 1], from, m_pointCount) : m_pointCount;
}

HRESULT ShapePolyBase::ExportToTriangulatedShape(LONG* triangleCount, BYTE** buffer, LONG* size, short* allocated) {
  if (!triangleCount || !buffer || !size || !allocated) return E_POINTER;
  *triangleCount = 0;
  *allocated = VARIANT_FALSE;
  int64_t need = TriangleBound(m_pointCount, m_partCount);
  // Too few points for a triangle: the caller's buffer and size stay untouched.
  if (need == 0) return S_FALSE;
  return vxGuard(this, IID_ITriangulatedShape, [&]() -> HRESULT {
    // The vertex store: every ring without its closing point, Z 0 without Zs.
    std::vector<Ladex::TessPoint> store;
    std::vector<int32_t> ringEnds;
    store.reserve(static_cast<size_t>(m_pointCount));
    ringEnds.reserve(static_cast<size_t>(m_partCount));
    for (int32_t part = 0; part < m_partCount; ++part) {
      int32_t from = 0, to = 0;
      PartPoints(part, from, to);
      if (to - from >= 2) {
        const WKSPoint a = PointAt(from), b = PointAt(to - 1);
        // Exact comparison, Z included when present: a ring whose ends differ only in Z keeps both
        // points.
        if (a.X == b.X && a.Y == b.Y && (!m_zs || ZAt(from) == ZAt(to - 1))) --to;
      }
      for (int32_t i = from; i < to; ++i) {
        const WKSPoint p = PointAt(i);
        store.push_back(Ladex::TessPoint{p.X, p.Y, m_zs ? ZAt(i) : 0.0});
      }
      // Ends are cumulative indexes into the store: two closed squares give 4 and 8.
      ringEnds.push_back(static_cast<int32_t>(store.size()));
    }
    int32_t firstRing = ringEnds.empty() ? 0 : ringEnds[0];
    // The first ring alone sets the normal for the whole triangulation.
    Ladex::TessPoint normal = Ladex::RingNormal(store.data(), firstRing);

    std::vector<Ladex::TessPoint> triangles;
    Ladex::TessResult result = Ladex::TriangulateRings(store.data(), static_cast<int32_t>(store.size()),
                                                       ringEnds.data(), static_cast<int32_t>(ringEnds.size()), normal,
                                                       triangles);
    if (result == Ladex::TessResult::OutOfMemory) return E_OUTOFMEMORY;
    if (result != Ladex::TessResult::Ok) return Error(E_FAIL, c_msgNoTriangles, 0, IID_ITriangulatedShape);

    // Crossings add vertices, so the triangles may pass the bound: the room is the larger.
    int64_t bytes = static_cast<int64_t>(triangles.size()) * static_cast<int64_t>(sizeof(WKSPointZ));
    int64_t room = std::max(need, bytes);
    if (room > INT32_MAX) return Error(E_OUTOFMEMORY, c_msgTooLargeForm, 0, IID_ITriangulatedShape);
    BYTE* target = *buffer;
    // The caller's buffer is reused only if it holds the full room, even when the triangles need
    // less. Otherwise the new block goes to the caller, who frees it with CoTaskMemFree; the old
    // one is not freed here.
    bool fresh = !target || *size < room;
    if (fresh) {
      target = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<SIZE_T>(room)));
      if (!target) return E_OUTOFMEMORY;
    }
    // Relies on TessPoint having the same layout as WKSPointZ.
    if (bytes > 0) std::memcpy(target, triangles.data(), static_cast<size_t>(bytes));
    if (fresh) {
      *buffer = target;
      *size = static_cast<LONG>(room);
      *allocated = VARIANT_TRUE;
    }
    *triangleCount = static_cast<LONG>(triangles.size() / 3);
    return S_OK;
  });
}

}  // namespace KOVA
