// The ring's label point is the label point of a polygon holding a copy of the ring, so that
// rings and polygons always agree on where labels go.
#include <cmath>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Ring.h"

namespace KOVA {

// Leaves the bit clear when the polygon gives no point, or only an empty one.
void Ring::UpdateLabel() {
  if (m_flags & c_LabelValid) return;
  ComPtr<IClone> copy;
  if (FAILED(static_cast<IClone*>(this)->Clone(copy.Address()))) return;
  ComPtr<IGeometryCollection> holder;
  holder.Attach(static_cast<IGeometryCollection*>(new Polygon(static_cast<IUnknown*>(nullptr))));
  ComPtr<IGeometry> holderGeometry, part;
  if (FAILED(holderGeometry.QueryFrom(holder.Get())) || FAILED(part.QueryFrom(copy.Get()))) return;
  holderGeometry->putref_SpatialReference(m_spatialReference);
  if (FAILED(holder->AddGeometry(part.Get(), nullptr, nullptr))) return;
  ComPtr<IArea> area;
  if (FAILED(area.QueryFrom(holder.Get()))) return;
  ComPtr<IPoint> label;
  area->get_LabelPoint(label.Address());
  if (!label) return;
  WKSPoint p{c_WKSNaN, c_WKSNaN};
  label->QueryCoords(&p.X, &p.Y);
  if (std::isnan(p.X) || std::isnan(p.Y)) return;
  m_label = p;
  m_flags |= c_LabelValid;
}

HRESULT Ring::get_LabelPoint(IPoint** label) {
  if (!label) return E_POINTER;
  *label = nullptr;
  return vxGuard(this, IID_IArea, [&]() -> HRESULT {
    UpdateLabel();
    if (!(m_flags & c_LabelValid)) return Error(E_FAIL, c_msgNoLabelPoint, 0, IID_IArea);
    ComPtr<IPoint> made;
    made.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
    made->PutCoords(m_label.X, m_label.Y);
    made->putref_SpatialReference(m_spatialReference);
    *label = made.Detach();
    return S_OK;
  });
}

HRESULT Ring::QueryLabelPoint(IPoint* label) {
  if (!label) return E_POINTER;
  return vxGuard(this, IID_IArea, [&]() -> HRESULT {
    label->SetEmpty();
    UpdateLabel();
    if (!(m_flags & c_LabelValid)) return Error(E_FAIL, c_msgNoLabelPoint, 0, IID_IArea);
    label->PutCoords(m_label.X, m_label.Y);
    label->putref_SpatialReference(m_spatialReference);
    return S_OK;
  });
}

}  // namespace KOVA
