// The polygon's area, centroid and label point, each cached under its own bit. Area and
// centroid come from the rings' own caches (the core's ring measures over their records) in
// part order; the label point from the shape library, on the polygon as simplification leaves
// it.
#include <cmath>
#include <vector>

#include "framework/NumericConstants.h"
#include "geometry/core/Point.h"
#include "geometry/core/QDXWrap.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/Ring.h"
#include "geometry/polycurves/core/Measures.h"

namespace KOVA {

namespace {

// Curves densified, NaNs kept, no Z, M or IDs: the label needs the plane figure only.
constexpr LONG c_LabelExportFlags = kovaShapeExportDeviationDensify | kovaShapeExportNoNaNReplace |
                                    kovaShapeExportStripZs | kovaShapeExportStripMs | kovaShapeExportStripIDs;

// A new point at (x, y) on sr; NaN coordinates leave it empty.
HRESULT MakePoint(double x, double y, ISpatialReference* sr, IPoint** out) {
  ComPtr<IPoint> made;
  made.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
  if (!std::isnan(x) || !std::isnan(y)) made->PutCoords(x, y);
  made->putref_SpatialReference(sr);
  *out = made.Detach();
  return S_OK;
}

// Part i's ring, null for a part of another origin (reached through IArea then).
Ring* RingAt(const EditPolygon& polygon, LONG i) { return dynamic_cast<Ring*>(polygon.PartImpl(i)); }

// Part i's signed area: a ring's from its cache, filled in the polygon's workspace (may
// throw std::bad_alloc); any other part's through IArea.
HRESULT RingArea(const EditPolygon& polygon, LONG i, PolyCore::Workspace& ws, double* a) {
  *a = 0.0;
  if (Ring* ring = RingAt(polygon, i)) {
    *a = ring->AreaValue(ws);
    return S_OK;
  }
  ComPtr<IArea> area;
  if (FAILED(area.QueryFrom(polygon.Part(i)))) return S_OK;  // a part without an area adds none
  return area->get_Area(a);
}

}  // namespace

// Signed ring areas (holes negative) added in part order.
HRESULT EditPolygon::UpdateArea() {
  if (m_flags & c_AreaValid) return S_OK;
  double sum = 0.0;
  if (!IsEmptyGeometry()) {
    PolyCore::Workspace ws;
    const LONG n = PartCount();
    for (LONG i = 0; i < n; ++i) {
      double a = 0.0;
      const HRESULT hr = RingArea(*this, i, ws, &a);
      if (FAILED(hr)) return hr;
      sum += a;
    }
  }
  m_area = sum;
  m_flags |= c_AreaValid;
  return S_OK;
}

// Ring centroids weighted by their signed areas; rings of no area are not asked for theirs.
HRESULT EditPolygon::UpdateCenter() {
  if (m_flags & c_CentroidValid) return S_OK;
  double cx = NumericConstants::TheNaN, cy = NumericConstants::TheNaN;
  if (!IsEmptyGeometry()) {
    HRESULT hr = UpdateArea();
    if (FAILED(hr)) return hr;
    PolyCore::Workspace ws;
    PolyCore::CentroidSum sum;
    ComPtr<IPoint> c;
    const LONG n = PartCount();
    for (LONG i = 0; i < n; ++i) {
      double a = 0.0;
      if (FAILED(hr = RingArea(*this, i, ws, &a))) return hr;
      if (a == 0.0) continue;
      WKSPoint ringCentroid{NumericConstants::TheNaN, NumericConstants::TheNaN};
      if (Ring* ring = RingAt(*this, i)) {
        ringCentroid = ring->CentroidValue(ws);
      } else {
        ComPtr<IArea> area;
        if (SUCCEEDED(area.QueryFrom(Part(i)))) {
          if (!c) c.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
          if (FAILED(hr = area->QueryCentroid(c.Get()))) return hr;
          c->QueryCoords(&ringCentroid.X, &ringCentroid.Y);
        }
      }
      sum.Add(a, ringCentroid);
    }
    const WKSPoint centroid = sum.Over(m_area);
    cx = centroid.X;
    cy = centroid.Y;
  }
  m_centroidX = cx;
  m_centroidY = cy;
  m_flags |= c_CentroidValid;
  return S_OK;
}

// Simplification first, whatever it answers: a polygon it cannot simplify yet is labelled as
// it stands, and a failed simplification leaves the polygon untouched.
HRESULT EditPolygon::UpdateLabel() {
  if (m_flags & c_LabelValid) return S_OK;
  Simplify();
  ComPtr<IGeometry> self;
  QueryInterface(IID_IGeometry, self.VoidAddress());
  _HxShapeRecord* record = nullptr;
  // Rings of lines alone, the common case, are read in one walk; the general export would
  // walk them twice, once for the size and once to write.
  std::vector<BYTE> plane;
  WKSEnvelope extent;
  const int status = WritePlaneOfOwnLines(kovaShapePolygon, plane, extent)
                         ? g_RecordOfShapeBuffer(self.Get(), plane.data(), static_cast<LONG>(plane.size()), extent, &record)
                         : g_ExportOBToQDX(self.Get(), c_LabelExportFlags, &record, nullptr, 0.0);
  if (status != HX_SHAPE_OK) {
    HxShapeFree(record);
    const HRESULT hr = g_ErrorQDXToOB(status);
    return Error(hr, static_cast<unsigned short>(hr & 0xFFFF), 0, IID_ITopologicalOperator);
  }
  WKSPoint label{NumericConstants::TheNaN, NumericConstants::TheNaN};
  HxShapeGenerateLabelPoint(record, &label);
  HxShapeFree(record);
  m_labelX = label.X;
  m_labelY = label.Y;
  m_flags |= c_LabelValid;
  return S_OK;
}

HRESULT EditPolygon::get_Area(double* area) {
  if (!area) return E_POINTER;
  return vxGuard(this, IID_IArea, [&]() -> HRESULT {
    const HRESULT hr = UpdateArea();
    if (FAILED(hr)) return hr;
    *area = m_area;
    return S_OK;
  });
}

HRESULT EditPolygon::QueryCentroid(IPoint* centroid) {
  if (!centroid) return E_POINTER;
  return vxGuard(this, IID_IArea, [&]() -> HRESULT {
    const HRESULT hr = UpdateCenter();
    if (FAILED(hr)) return hr;
    centroid->SetEmpty();
    if (!std::isnan(m_centroidX) || !std::isnan(m_centroidY)) centroid->PutCoords(m_centroidX, m_centroidY);
    centroid->putref_SpatialReference(m_spatialReference);
    return S_OK;
  });
}

// A failure hands out nothing: an empty polygon answers its error with a null point, as a
// polygon of no area does, so a caller that sees a failure has nothing to release.
HRESULT EditPolygon::get_Centroid(IPoint** centroid) {
  if (!centroid) return E_POINTER;
  *centroid = nullptr;
  return vxGuard(this, IID_IArea, [&]() -> HRESULT {
    if (IsEmptyGeometry()) {
      m_centroidX = m_centroidY = NumericConstants::TheNaN;
      return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IArea);
    }
    const HRESULT hr = UpdateCenter();
    if (FAILED(hr)) return hr;
    if (std::isnan(m_centroidX) && std::isnan(m_centroidY))
      return Error(VX_E_ZERO_LENGTH, c_msgNoCentroid, 0, IID_IArea);
    return MakePoint(m_centroidX, m_centroidY, m_spatialReference, centroid);
  });
}

HRESULT EditPolygon::QueryLabelPoint(IPoint* labelPoint) {
  if (!labelPoint) return E_POINTER;
  return vxGuard(this, IID_IArea, [&]() -> HRESULT {
    labelPoint->SetEmpty();
    labelPoint->putref_SpatialReference(m_spatialReference);
    const HRESULT hr = UpdateLabel();
    if (FAILED(hr)) return hr;
    if (!std::isnan(m_labelX) || !std::isnan(m_labelY)) labelPoint->PutCoords(m_labelX, m_labelY);
    return S_OK;
  });
}

HRESULT EditPolygon::get_LabelPoint(IPoint** labelPoint) {
  if (!labelPoint) return E_POINTER;
  *labelPoint = nullptr;
  return vxGuard(this, IID_IArea, [&]() -> HRESULT {
    if (IsEmptyGeometry()) {
      m_centroidX = m_centroidY = NumericConstants::TheNaN;
      return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IArea);
    }
    const HRESULT hr = UpdateLabel();
    if (FAILED(hr)) return hr;
    return MakePoint(m_labelX, m_labelY, m_spatialReference, labelPoint);
  });
}

}  // namespace KOVA
