// Construction and lifetime of the spatial index, and its grid.
#include "geometry/core/SpatialIndexMgr.h"

#include <cmath>

#include "obcore/wks.h"
#include "vexa/envelope.h"
#include "geometry/core/Multipoint.h"
#include "hx/hx.h"

namespace KOVA {

namespace {

// Grid cells of an extent cut into 40 steps per axis (41 cells: the largest coordinate
// falls into the 41st).
void GridCells(const WKSEnvelope& e, double& height, double& width) {
  height = (e.YMax - e.YMin) / 40.0;
  width = (e.XMax - e.XMin) / 40.0;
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

}  // namespace KOVA
