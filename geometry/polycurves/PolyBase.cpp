// The polycurve facade: construction, forwarding to the representation, the counts, the
// awareness answers and the segment index flags.
#include "geometry/polycurves/PolyBase.h"

#include "geometry/core/GeometryErrors.h"

namespace KOVA {

PolyBase::PolyBase(IUnknown* outer) : Unknown(outer) {}

PolyBase::PolyBase(const PolyBase& source)
    : Unknown(nullptr), m_mode(source.m_mode), m_allowIndexing(source.m_allowIndexing) {}

PolyBase::~PolyBase() {
  Invalidate();
  DeleteRingOrientation();
  if (m_rep) m_rep->InternalRelease();
}

// ---- IGeometry5: what either representation answers ----------------------------------------------

HRESULT PolyBase::get_GeometryType(kovaGeometryType* type) { return m_rep->get_GeometryType(type); }
HRESULT PolyBase::get_Dimension(kovaGeometryDimension* dimension) { return m_rep->get_Dimension(dimension); }
HRESULT PolyBase::get_SpatialReference(ISpatialReference** sr) { return m_rep->get_SpatialReference(sr); }
HRESULT PolyBase::putref_SpatialReference(ISpatialReference* sr) { return m_rep->putref_SpatialReference(sr); }
HRESULT PolyBase::get_IsEmpty(VARIANT_BOOL* empty) { return m_rep->get_IsEmpty(empty); }
HRESULT PolyBase::get_Envelope(IEnvelope** envelope) { return m_rep->get_Envelope(envelope); }
HRESULT PolyBase::GeoNormalizeFromLongitude(double longitude) { return m_rep->GeoNormalizeFromLongitude(longitude); }

HRESULT PolyBase::SetEmpty() {
  Invalidate();
  return m_rep->SetEmpty();
}

HRESULT PolyBase::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  return m_rep->QueryEnvelope(envelope);
}

// ---- Counts -------------------------------------------------------------------------------------

LONG PolyBase::PointCount() {
  if (ShapePolyBase* s = Shape()) return s->m_pointCount;
  LONG count = 0;
  get_PointCount(&count);
  return count;
}

// The edit representation's part count comes with it.
LONG PolyBase::PartCount() {
  if (ShapePolyBase* s = Shape()) return s->m_partCount;
  return 0;
}

HRESULT PolyBase::get_GeometryCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = PartCount();
  return S_OK;
}

// ---- ISpatialIndex2 -------------------------------------------------------------------------------

HRESULT PolyBase::put_AllowIndexing(VARIANT_BOOL allow) {
  m_allowIndexing = allow != 0;
  if (!allow) Invalidate();
  return S_OK;
}

HRESULT PolyBase::get_AllowIndexing(VARIANT_BOOL* allow) {
  if (!allow) return E_POINTER;
  *allow = m_allowIndexing ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// The segment index comes with the spatial index manager; until then there is never one.
HRESULT PolyBase::Invalidate() {
  m_spatialIndex = nullptr;
  return S_OK;
}

// ---- IVRXShape --------------------------------------------------------------------------------------

HRESULT PolyBase::DbgIsSlowMode(VARIANT_BOOL* slow) {
  bool edit = m_mode == c_EditMode;
  if (slow) *slow = edit ? VARIANT_TRUE : VARIANT_FALSE;
  return edit ? S_OK : S_FALSE;
}

}  // namespace KOVA
