// The triangle table and the topology cache of the spatial index.
#include <algorithm>
#include <cstring>
#include <new>

#include "geometry/core/PointBox.h"
#include "geometry/core/QDXWrap.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "hx/hx.h"
#include "obcore/wks.h"
#include "vexa/platform/windows.h"

namespace KOVA {

namespace {

constexpr LONG c_TopologyExportFlags = 76;

// Touching boxes meet; so does any box with a NaN bound on an axis, which that axis cannot
// separate.
bool Meets(const WKSEnvelopeZ& a, const WKSEnvelopeZ& b) {
  return !(a.XMax < b.XMin || b.XMax < a.XMin || a.YMax < b.YMin || b.YMax < a.YMin || a.ZMax < b.ZMin ||
           b.ZMax < a.ZMin);
}

}  // namespace

// A failed export builds nothing, so the next query asks the shape again.
HRESULT SpatialIndexMgr::BuildTriangleIndex() {
  if (m_kindAndFlags & c_TrianglesBuilt) return S_OK;
  if (!m_triangulatedShape) return E_UNEXPECTED;
  LONG count = 0, size = 0;
  BYTE* buffer = nullptr;
  short mustFree = 0;
  HRESULT hr = m_triangulatedShape->ExportToTriangulatedShape(&count, &buffer, &size, &mustFree);
  // The export's own answer is checked against its buffer before a byte of it is read.
  const int64_t bytes = int64_t{count} * static_cast<int64_t>(sizeof(WKSTriangleZ));
  // The byte count was formed in 64 bits, so a large count cannot wrap to a small value and pass
  // the size test. A count of zero passes even with a null buffer and builds an empty table.
  if (SUCCEEDED(hr) && (count < 0 || (count > 0 && (!buffer || bytes > size)))) hr = E_UNEXPECTED;
  if (SUCCEEDED(hr)) {
    try {
      // The tables grow in locals and are swapped into the members once complete, so running out
      // of memory here leaves the index as it was, with its flag clear.
      std::vector<WKSTriangleZ> triangles(static_cast<size_t>(count));
      std::vector<WKSEnvelopeZ> envelopes(static_cast<size_t>(count));
      if (count > 0) std::memcpy(triangles.data(), buffer, static_cast<size_t>(bytes));
      PointBox corners;
      for (size_t i = 0; i < triangles.size(); ++i) {
        triangles[i].QueryWKSEnvelopeZ(&envelopes[i]);
        for (const WKSPointZ& corner : triangles[i].corners) corners.Add(corner);
      }
      m_triangleBox = corners.Box();
      m_triangles.swap(triangles);
      m_triangleEnvelopes.swap(envelopes);
      m_triangleCount = count;
      m_kindAndFlags |= c_TrianglesBuilt;
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    }
  }
  // Reached on success, refusal and bad_alloc alike, so each path releases the exported buffer;
  // the triangles are copies by now.
  if (mustFree && buffer) CoTaskMemFree(buffer);
  return FAILED(hr) ? hr : S_OK;
}

// Copies out the triangles whose envelopes meet the box, by a linear scan; a null box selects the
// whole table. Both arrays come from new[] and pass to the caller, who must free them with
// delete[].
HRESULT SpatialIndexMgr::Query(const WKSEnvelopeZ* box, LONG* count, WKSTriangleZ** triangles,
                               WKSEnvelopeZ** envelopes) {
  HRESULT hr = BuildTriangleIndex();
  if (FAILED(hr)) return hr;
  if (!triangles) return E_POINTER;
  *triangles = nullptr;
  if (envelopes) *envelopes = nullptr;
  const size_t n = m_triangles.size();
  // Sized for the whole table, since the number of matches is not known before the scan. An empty
  // table still gets a non-null pointer from new[], so it is not mistaken for a failed allocation.
  WKSTriangleZ* outTriangles = new (std::nothrow) WKSTriangleZ[n];
  WKSEnvelopeZ* outEnvelopes = envelopes ? new (std::nothrow) WKSEnvelopeZ[n] : nullptr;
  if (!outTriangles || (envelopes && !outEnvelopes)) {
    delete[] outTriangles;
    delete[] outEnvelopes;
    return E_OUTOFMEMORY;
  }
  size_t copied = 0;
  for (size_t i = 0; i < n; ++i) {
    // A query with X from 0 to 10 keeps a triangle with X from 10 to 12 if Y and Z overlap too,
    // and skips one with X from 10.5 to 12.
    if (box && !Meets(*box, m_triangleEnvelopes[i])) continue;
    outTriangles[copied] = m_triangles[i];
    if (outEnvelopes) outEnvelopes[copied] = m_triangleEnvelopes[i];
    ++copied;
  }
  *triangles = outTriangles;
  if (envelopes) *envelopes = outEnvelopes;
  if (count) *count = static_cast<LONG>(copied);
  return S_OK;
}

// Lends pointers into the member tables rather than copies, so the caller must not free them and
// may use them only while the index and its tables stay unchanged.
HRESULT SpatialIndexMgr::TriangleTable(LONG* count, const WKSTriangleZ** triangles,
                                       const WKSEnvelopeZ** envelopes, WKSEnvelopeZ* box) {
  if (!count || !triangles || !envelopes || !box) return E_POINTER;
  *count = 0;
  *triangles = nullptr;
  *envelopes = nullptr;
  HRESULT hr = BuildTriangleIndex();
  if (FAILED(hr)) return hr;
  *count = static_cast<LONG>(m_triangles.size());
  *triangles = m_triangles.data();
  *envelopes = m_triangleEnvelopes.data();
  *box = m_triangleBox;
  return S_OK;
}

// Made once, on first request: a failed export leaves no record and is not tried again.
void SpatialIndexMgr::BuildTopologyCache() {
  if (m_kindAndFlags & c_TopologyCacheBuilt) return;
  m_kindAndFlags |= c_TopologyCacheBuilt;
  IGeometry* source = m_polycurve ? m_polycurve->IndexGeometry() : nullptr;
  IGeometry* asked = nullptr;
  if (!source && m_triangulatedShape &&
      SUCCEEDED(m_triangulatedShape->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&asked))))
    source = asked;
  if (source) {
    _HxShapeRecord* record = nullptr;
    if (g_ExportOBToQDX(source, c_TopologyExportFlags, &record, nullptr, 0.0) == 0)
      m_topologyCache = record;
    else if (record)
      HxShapeFree(record);
  }
  // Balances the QueryInterface above; the polycurve's geometry is borrowed and gets no Release.
  if (asked) asked->Release();
}

LONG_PTR SpatialIndexMgr::GetTopologyCache() {
  BuildTopologyCache();
  return reinterpret_cast<LONG_PTR>(m_topologyCache);
}

}  // namespace KOVA
