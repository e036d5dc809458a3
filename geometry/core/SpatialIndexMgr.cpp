// Construction and lifetime of the spatial index, and its grid.
#include "geometry/core/SpatialIndexMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "geometry/core/IndexedEnumGeometry.h"
#include "geometry/core/Multipoint.h"
#include "hx/hx.h"
#include "obcore/wks.h"
#include "vexa/envelope.h"

namespace KOVA {

namespace {

// Grid cells of an extent cut into 40 steps per axis (41 cells: the largest coordinate
// falls into the 41st).
void GridCells(const WKSEnvelope& e, double& height, double& width) {
  height = (e.YMax - e.YMin) / 40.0;
  width = (e.XMax - e.XMin) / 40.0;
}

constexpr double c_LastCell = SpatialIndexMgr::c_GridCells - 1;

// The cells [first, last] that [lo, hi] covers on one axis whose cells start at origin and are
// `size` wide. Everything stays in double until the range is known to lie in the grid, so no
// coordinate, however far out or however small the cells, reaches an integer conversion out of
// range. A cell size of 0 (an extent without width) puts every coordinate into cell 0.
bool AxisCells(double lo, double hi, double origin, double size, bool entering, int32_t& first, int32_t& last) {
  if (std::isnan(lo) || std::isnan(hi)) return false;
  double a = 0.0, b = 0.0;
  if (size != 0.0) {
    a = std::trunc((lo - origin) / size);
    b = std::trunc((hi - origin) / size);
    if (std::isnan(a) || std::isnan(b)) return false;  // an empty extent, or infinities met
  }
  if (entering) {
    a = std::clamp(a, 0.0, c_LastCell);
    b = std::clamp(b, 0.0, c_LastCell);
  } else {
    if (a > c_LastCell || b < 0.0) return false;
    a = std::max(a, 0.0);
    b = std::min(b, c_LastCell);
  }
  first = static_cast<int32_t>(a);
  last = static_cast<int32_t>(b);
  return first <= last;
}

}  // namespace

SpatialIndexMgr::SpatialIndexMgr(SpatialIndexPolycurve& polycurve)
    : m_polycurve(&polycurve), m_triangulatedShape(polycurve.IndexTriangulatedShape()), m_kindAndFlags(c_Polycurve) {
  m_stripElements.reserve(3);
  m_extent = WKS::EmptyEnvelope();
  if (IGeometry* g = polycurve.IndexGeometry()) {
    IEnvelope* e = nullptr;
    if (SUCCEEDED(g->get_Envelope(&e)) && e) {
      e->QueryWKSCoords(&m_extent);
      e->Release();
    }
  }
  m_partCount = polycurve.IndexPartCount();
  m_segmentCount = polycurve.IndexSegmentCount();
  m_stripHeight = (m_extent.YMax - m_extent.YMin) / 60.0;
  m_cellHeight = m_cellWidth = m_kept = c_WKSNaN;
}

SpatialIndexMgr::SpatialIndexMgr(SpatialIndexCollection& bag) : m_bag(&bag), m_kindAndFlags(c_Bag) {
  m_stripElements.reserve(3);
  m_extent = WKS::EmptyEnvelope();
  bag.IndexEnvelope(&m_extent);
  GridCells(m_extent, m_cellHeight, m_cellWidth);
  m_stripHeight = m_kept = c_WKSNaN;
}

SpatialIndexMgr::SpatialIndexMgr(Multipoint& multipoint) : m_multipoint(&multipoint), m_kindAndFlags(c_Multipoint) {
  m_stripElements.reserve(3);
  m_extent = WKS::EmptyEnvelope();
  static_cast<IGeometry5&>(multipoint).QueryWKSEnvelope(&m_extent);
  GridCells(m_extent, m_cellHeight, m_cellWidth);
  m_stripHeight = m_kept = c_WKSNaN;
}

SpatialIndexMgr::SpatialIndexMgr(std::vector<SegmentIndex2>& records, double kept, const WKSEnvelope& box)
    : m_records(&records), m_kindAndFlags(c_SegmentRecords), m_extent(box) {
  m_stripElements.reserve(3);
  GridCells(m_extent, m_cellHeight, m_cellWidth);
  m_stripHeight = c_WKSNaN;
  m_kept = kept;
}

SpatialIndexMgr::SpatialIndexMgr(SpatialIndexItems& items, const WKSEnvelope& box)
    : m_items(&items), m_kindAndFlags(c_SegmentGraph), m_extent(box) {
  GridCells(m_extent, m_cellHeight, m_cellWidth);
  m_stripHeight = m_kept = c_WKSNaN;
}

SpatialIndexMgr::SpatialIndexMgr(ITriangulatedShape* shape) : m_triangulatedShape(shape), m_kindAndFlags(c_Polycurve) {
  m_stripElements.reserve(3);
  m_extent = WKS::EmptyEnvelope();
  IGeometry* g = nullptr;
  if (shape && SUCCEEDED(shape->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&g))) && g) {
    IEnvelope* e = nullptr;
    if (SUCCEEDED(g->get_Envelope(&e)) && e) {
      e->QueryWKSCoords(&m_extent);
      e->Release();
    }
    g->Release();
  }
  m_stripHeight = (m_extent.YMax - m_extent.YMin) / 60.0;
  m_cellHeight = m_cellWidth = m_kept = c_WKSNaN;
}

SpatialIndexMgr::~SpatialIndexMgr() {
  if (m_topologyCache) HxShapeFree(m_topologyCache);
}

SpatialIndexAttachment* SpatialIndexMgr::Attachment(const void* key) const {
  for (const auto& [k, a] : m_attachments)
    if (k == key) return a.get();
  return nullptr;
}

void SpatialIndexMgr::Attach(const void* key, std::unique_ptr<SpatialIndexAttachment> attachment) {
  for (auto& [k, a] : m_attachments)
    if (k == key) {
      a = std::move(attachment);
      return;
    }
  m_attachments.emplace_back(key, std::move(attachment));
}

// ---- The grid ----------------------------------------------------------------------------

SpatialIndexMgr::CellRange SpatialIndexMgr::CellsOf(const WKSEnvelope& box, bool entering) const {
  CellRange r{0, -1, 0, -1};
  if (!AxisCells(box.XMin, box.XMax, m_extent.XMin, m_cellWidth, entering, r.column0, r.column1) ||
      !AxisCells(box.YMin, box.YMax, m_extent.YMin, m_cellHeight, entering, r.row0, r.row1))
    return CellRange{0, -1, 0, -1};
  return r;
}

LONG SpatialIndexMgr::GridItemCount() const {
  switch (Kind()) {
    case c_Bag: return std::max<LONG>(0, m_bag->IndexItemCount());
    case c_Multipoint: return m_multipoint->Points().Count();
    case c_SegmentRecords: return static_cast<LONG>(std::min<size_t>(m_records->size(), 0x7FFFFFFF));
    case c_SegmentGraph: return std::max<LONG>(0, m_items->IndexItemCount());
    default: return 0;
  }
}

WKSEnvelope SpatialIndexMgr::GridItemBox(LONG item) const {
  WKSEnvelope box = WKS::EmptyEnvelope();
  switch (Kind()) {
    case c_Bag:
      m_bag->IndexItemEnvelope(item, &box);
      break;
    case c_Multipoint: {
      const WKSPoint p = PointCollectionImpl::CoordsOf(m_multipoint->Points().PointAt(item));
      box = WKSEnvelope{p.X, p.Y, p.X, p.Y};
      break;
    }
    case c_SegmentRecords:
      if (ISegment* segment = (*m_records)[static_cast<size_t>(item)].segment) segment->QueryWKSEnvelope(&box);
      break;
    case c_SegmentGraph:
      box = m_items->IndexItemEnvelope(item);
      break;
    default:
      break;
  }
  return box;
}

// Built once: the flag is set first, so a source of no items is not walked again.
void SpatialIndexMgr::BuildGridIndex() {
  if (m_kindAndFlags & c_GridBuilt) return;
  m_kindAndFlags |= c_GridBuilt;
  const uint8_t kind = Kind();
  if (kind != c_Bag && kind != c_Multipoint && !KeepsBoxes()) return;  // strips and triangles serve them
  const LONG n = GridItemCount();
  m_cellHeads.assign(static_cast<size_t>(c_GridCells) * c_GridCells, -1);
  m_cellRecords.clear();
  m_cellRecords.reserve(static_cast<size_t>(n) * 4);
  if (kind != c_Multipoint) {
    m_visited.assign(static_cast<size_t>(n), 0);
    m_epoch = 0;
  }
  std::vector<WKSEnvelope> boxes;
  if (KeepsBoxes()) boxes.resize(static_cast<size_t>(n));
  for (LONG item = 0; item < n; ++item) {
    const WKSEnvelope box = GridItemBox(item);
    if (KeepsBoxes()) boxes[static_cast<size_t>(item)] = box;
    const CellRange r = CellsOf(box, true);
    for (int32_t column = r.column0; column <= r.column1; ++column) {
      for (int32_t row = r.row0; row <= r.row1; ++row) {
        int32_t& head = m_cellHeads[static_cast<size_t>(column) * c_GridCells + static_cast<size_t>(row)];
        m_cellRecords.emplace_back(item, head);
        head = static_cast<int32_t>(m_cellRecords.size() - 1);
      }
    }
  }
  // The records are laid out again cell by cell, each cell's list in its own order, so that a
  // query reads them in sequence; the record boxes follow the same order.
  std::vector<std::pair<int32_t, int32_t>> laid;
  laid.reserve(m_cellRecords.size());
  if (KeepsBoxes()) m_recordBoxes.reserve(m_cellRecords.size());
  for (int32_t& head : m_cellHeads) {
    int32_t at = head;
    if (at < 0) continue;
    head = static_cast<int32_t>(laid.size());
    for (; at >= 0; at = m_cellRecords[static_cast<size_t>(at)].second) {
      const int32_t item = m_cellRecords[static_cast<size_t>(at)].first;
      const bool last = m_cellRecords[static_cast<size_t>(at)].second < 0;
      laid.emplace_back(item, last ? -1 : static_cast<int32_t>(laid.size() + 1));
      if (KeepsBoxes()) m_recordBoxes.push_back(boxes[static_cast<size_t>(item)]);
    }
  }
  m_cellRecords.swap(laid);
}

void SpatialIndexMgr::NextEpoch() {
  if (++m_epoch == 0) {  // wrapped: stamps of 2^32 queries ago would read as this one's
    std::fill(m_visited.begin(), m_visited.end(), 0u);
    m_epoch = 1;
  }
}

// The marked set is sorted: ascending order costs the candidates, not a pass over every item.
void SpatialIndexMgr::MarkCells(const CellRange& r) {
  m_marked.clear();
  ForEachListed(r, [this](int32_t item) {
    uint32_t& stamp = m_visited[static_cast<size_t>(item)];
    if (stamp != m_epoch) {
      stamp = m_epoch;
      m_marked.push_back(item);
    }
  });
  std::sort(m_marked.begin(), m_marked.end());
}

WKSEnvelope SpatialIndexMgr::EnvelopeOfQuery(IGeometry* query) {
  WKSEnvelope box = WKS::EmptyEnvelope();
  IEnvelope* e = nullptr;
  if (SUCCEEDED(query->get_Envelope(&e)) && e) {
    VARIANT_BOOL empty = VARIANT_TRUE;
    if (SUCCEEDED(e->get_IsEmpty(&empty)) && !empty) e->QueryWKSCoords(&box);
    e->Release();
  }
  return box;
}

// The members come out ascending whatever order the cells listed them in.
HRESULT SpatialIndexMgr::Query(IGeometry* query, IEnumGeometry** members) {
  if (!members) return E_POINTER;
  *members = nullptr;
  if (!query || Kind() != c_Bag) return E_POINTER;
  try {
    BuildGridIndex();
    NextEpoch();
    const WKSEnvelope box = EnvelopeOfQuery(query);
    m_marked.clear();
    if (WKS::Intersects(box, m_extent)) MarkCells(CellsOf(box, false));
    LONG* items = static_cast<LONG*>(std::malloc(std::max<size_t>(1, m_marked.size()) * sizeof(LONG)));
    if (!items) return E_OUTOFMEMORY;
    std::copy(m_marked.begin(), m_marked.end(), items);
    return IndexedEnumGeometry::Create(m_bag->IndexCollection(), static_cast<LONG>(m_marked.size()), items,
                                       IID_IEnumGeometry, reinterpret_cast<void**>(members));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Every point of every cell the query's envelope covers, cell by cell (columns, then rows),
// each cell from its latest point to its earliest: candidates, not tested against the query.
HRESULT SpatialIndexMgr::Query(IGeometry* query, IEnumVertex** points) {
  if (!points) return E_POINTER;
  *points = nullptr;
  if (!query || Kind() != c_Multipoint) return E_POINTER;
  try {
    BuildGridIndex();
    const CellRange r = CellsOf(EnvelopeOfQuery(query), false);
    // Counted first, so that the array is allocated once at its size.
    size_t count = 0;
    ForEachListed(r, [&count](int32_t) { ++count; });
    LONG* items = static_cast<LONG*>(std::malloc(std::max<size_t>(1, count) * sizeof(LONG)));
    if (!items) return E_OUTOFMEMORY;
    count = 0;
    ForEachListed(r, [&](int32_t item) { items[count++] = item; });
    return IndexedEnumGeometry::Create(static_cast<IGeometryCollection*>(m_multipoint), static_cast<LONG>(count),
                                       items, IID_IEnumVertex, reinterpret_cast<void**>(points));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// The caller's array is appended to, not emptied, so that a caller can collect across boxes.
// Only items whose envelopes meet the box are marked, which gives the same items as marking
// every listed one and filtering after, and sorts fewer.
void SpatialIndexMgr::MarkBoxes(const WKSEnvelope& box) {
  BuildGridIndex();
  NextEpoch();
  m_marked.clear();
  const CellRange r = CellsOf(box, false);
  for (int32_t column = r.column0; column <= r.column1; ++column) {
    for (int32_t row = r.row0; row <= r.row1; ++row) {
      for (int32_t at = m_cellHeads[static_cast<size_t>(column) * c_GridCells + static_cast<size_t>(row)]; at >= 0;
           at = m_cellRecords[static_cast<size_t>(at)].second) {
        if (!WKS::Intersects(m_recordBoxes[static_cast<size_t>(at)], box)) continue;
        const int32_t item = m_cellRecords[static_cast<size_t>(at)].first;
        uint32_t& stamp = m_visited[static_cast<size_t>(item)];
        if (stamp != m_epoch) {
          stamp = m_epoch;
          m_marked.push_back(item);
        }
      }
    }
  }
  std::sort(m_marked.begin(), m_marked.end());
}

void SpatialIndexMgr::Query(const WKSEnvelope& box, std::vector<SegmentIndex2*>& out) {
  if (Kind() != c_SegmentRecords) return;
  MarkBoxes(box);
  for (int32_t item : m_marked) out.push_back(&(*m_records)[static_cast<size_t>(item)]);
}

void SpatialIndexMgr::Query(const WKSEnvelope& box, std::vector<int32_t>& out) {
  if (Kind() != c_SegmentGraph) return;
  MarkBoxes(box);
  out.insert(out.end(), m_marked.begin(), m_marked.end());
}

}  // namespace KOVA
