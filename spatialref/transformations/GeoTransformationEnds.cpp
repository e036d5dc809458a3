// The two ends of a geographic transformation: the spatial references a caller gives, the
// geographic objects made from the definition, and the difference of their prime meridians.
#include <cmath>
#include <memory>
#include <new>

#include "framework/Messages.h"
#include "spatialref/CoordSysCommon.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/transformations/GeoTransformation.h"

namespace KOVA {

namespace {

// What PutSpatialReferences learns of one end before anything changes.
struct End {
  ComPtr<IProjectedCoordinateSystem> projected;
  ComPtr<IGeographicCoordinateSystem> geographic;
  OwnedDefinition geogcs;  // a copy of the end's engine geographic system
};

// The end's projected and geographic objects and a copy of its engine geographic system.
// E_POINTER for a spatial reference without an entry (nothing is kept then); E_INVALIDARG for
// one that is not this library's, whose entry pointer must not be followed.
HRESULT ReadEnd(GeoTransformation* self, ISpatialReference* reference, End& end) {
  end.projected.QueryFrom(reference);
  end.geographic.QueryFrom(reference);
  ComPtr<IKOVAPrecisionImpl> ours;
  if (FAILED(ours.QueryFrom(reference)) || !ours)
    return self->Error(E_INVALIDARG, VX_MSG_GT_FOREIGN_REFERENCE, 0, IID_IGeoTransformation);
  LONG_PTR value = 0;
  if (FAILED(reference->get_SpatialReferenceImpl(&value)) || !value) return E_POINTER;
  const auto* entry = reinterpret_cast<const QV_COORDSYS_EX*>(value);
  if (end.projected) {
    end.geogcs.reset(qv_geogcs_clone(qv_projcs_geogcs(entry->coordSys)));
    end.geographic.Reset();
    end.projected->get_GeographicCoordinateSystem(end.geographic.Address());
  } else {
    end.geogcs.reset(qv_geogcs_clone(entry->coordSys));
  }
  return S_OK;
}

// A geographic object over a new entry for a copy of `geogcs`, committed to the thread's
// cache, where an equal definition's entry takes its place. Null without a system.
ComPtr<IGeographicCoordinateSystem> MakeGeographic(const qv_struct_t* geogcs) {
  ComPtr<IGeographicCoordinateSystem> result;
  if (!geogcs) return result;
  qv_struct_t* copy = qv_geogcs_clone(geogcs);
  if (!copy) throw std::bad_alloc();
  QV_COORDSYS_EX* entry = vxCSNewEntry(copy, -1, nullptr);
  if (!entry) throw std::bad_alloc();
  GeographicCoordinateSystem* gcs = nullptr;
  try {
    gcs = new GeographicCoordinateSystem(entry, nullptr);
  } catch (...) {
    vxCSReleaseEntry(entry);
    throw;
  }
  // The object is the entry's only holder from here on.
  vxCSReleaseEntry(entry);
  gcs->Changed();
  gcs->QueryInterface(IID_IGeographicCoordinateSystem, result.VoidAddress());
  gcs->Release();
  return result;
}

template <class I>
void Hold(I*& field, I* value) {
  if (value) value->AddRef();
  if (field) field->Release();
  field = value;
}

}  // namespace

void GeoTransformation::ClearSpatialReferences() {
  Hold<IGeographicCoordinateSystem>(m_fromGCS, nullptr);
  Hold<IGeographicCoordinateSystem>(m_toGCS, nullptr);
  Hold<IProjectedCoordinateSystem>(m_fromProjected, nullptr);
  Hold<IProjectedCoordinateSystem>(m_toProjected, nullptr);
}

void GeoTransformation::UpdateSpatialReferences() {
  if (!m_definition) return;
  // Both are made before either is kept, so that a failure keeps the fields as they were.
  ComPtr<IGeographicCoordinateSystem> from = MakeGeographic(qv_geogtran_geogcs1(m_definition));
  ComPtr<IGeographicCoordinateSystem> to = MakeGeographic(qv_geogtran_geogcs2(m_definition));
  Hold(m_fromGCS, from.Get());
  Hold(m_toGCS, to.Get());
}

HRESULT GeoTransformation::PutSpatialReferences(ISpatialReference* from, ISpatialReference* to) {
  if (!from || !to) return E_POINTER;
  return vxGuard(this, IID_IGeoTransformation, [&]() -> HRESULT {
    End ends[2];
    HRESULT hr = ReadEnd(this, from, ends[0]);
    if (SUCCEEDED(hr)) hr = ReadEnd(this, to, ends[1]);
    if (FAILED(hr)) return hr;
    if (!m_definition) return Error(E_FAIL, VX_MSG_GT_UNDEFINED, 0, IID_IGeoTransformation);

    char name[QV_NAME_SIZE] = {};
    if (qv_geogtran_name(m_definition, name) != 0) name[0] = 0;
    name[QV_NAME_SIZE - 1] = 0;
    qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
    qv_geogtran_parameters(m_definition, slots);
    for (qv_struct_t*& slot : slots)
      if (slot) slot = qv_parameter_clone(slot);
    // The engine takes the parts over, also when it refuses; then the old definition stays.
    OwnedDefinition rebuilt(qv_geogtran_new(name, ends[0].geogcs.release(), ends[1].geogcs.release(),
                                            qv_method_clone(qv_geogtran_method(m_definition)), slots));
    if (!rebuilt) return Error(E_FAIL, VX_MSG_GT_DEFINITION_REFUSED, 0, IID_IGeoTransformation);

    ReplaceDefinition(rebuilt.release());
    Hold(m_fromProjected, ends[0].projected.Get());
    Hold(m_toProjected, ends[1].projected.Get());
    Hold(m_fromGCS, ends[0].geographic.Get());
    Hold(m_toGCS, ends[1].geographic.Get());
    return S_OK;
  });
}

HRESULT GeoTransformation::GetSpatialReferences(ISpatialReference** from, ISpatialReference** to) {
  if (!from || !to) return E_POINTER;
  *from = *to = nullptr;
  return vxGuard(this, IID_IGeoTransformation, [&]() -> HRESULT {
    if (!m_fromGCS) UpdateSpatialReferences();
    ISpatialReference* ends[2] = {
        m_fromProjected ? static_cast<ISpatialReference*>(m_fromProjected) : m_fromGCS,
        m_toProjected ? static_cast<ISpatialReference*>(m_toProjected) : m_toGCS};
    for (ISpatialReference* end : ends)
      if (end) end->AddRef();
    *from = ends[0];
    *to = ends[1];
    return S_OK;
  });
}

HRESULT GeoTransformation::GetGCSs(IGeographicCoordinateSystem** from, IGeographicCoordinateSystem** to) {
  if (!from || !to) return E_POINTER;
  *from = *to = nullptr;
  return vxGuard(this, IID_IGeoTransformationImpl, [&]() -> HRESULT {
    if (!m_fromGCS) UpdateSpatialReferences();
    if (m_fromGCS) m_fromGCS->AddRef();
    if (m_toGCS) m_toGCS->AddRef();
    *from = m_fromGCS;
    *to = m_toGCS;
    return S_OK;
  });
}

namespace {

// The longitude of a system's prime meridian in degrees; NaN when it cannot be read.
double PrimeMeridianLongitude(IGeographicCoordinateSystem* gcs) {
  double longitude = NumericConstants::TheNaN;
  ComPtr<IPrimeMeridian> meridian;
  if (gcs && SUCCEEDED(gcs->get_PrimeMeridian(meridian.Address())) && meridian &&
      FAILED(meridian->get_Longitude(&longitude)))
    longitude = NumericConstants::TheNaN;
  return longitude;
}

}  // namespace

HRESULT GeoTransformation::get_PrimeMeridianDelta(double* delta) {
  if (!delta) return E_POINTER;
  *delta = NumericConstants::TheNaN;
  return vxGuard(this, IID_IGeoTransformationImpl, [&]() -> HRESULT {
    if (!m_definition) return Error(E_FAIL, VX_MSG_GT_UNDEFINED, 0, IID_IGeoTransformationImpl);
    if (std::isnan(m_primeMeridianDelta)) {
      ErrorRecordScope quiet;  // the ends' own answers are not this operation's failures
      if (!m_fromGCS) UpdateSpatialReferences();
      m_primeMeridianDelta = PrimeMeridianLongitude(m_fromGCS) - PrimeMeridianLongitude(m_toGCS);
    }
    *delta = m_primeMeridianDelta;
    return S_OK;
  });
}

}  // namespace KOVA
