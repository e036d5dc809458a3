// The shape representation's coordinate operations: moves, transformations and snaps run on
// the arrays in place; projection and longitude normalization wait for the coordinate
// systems, except for what they answer without one.
#include <cmath>

#include "framework/Unknown.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/polycurves/PolyResults.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "vexa/spatialref.h"
#include "vexa/transformation.h"

namespace KOVA {

namespace {

// An attached buffer belongs to the caller: whatever writes coordinates takes a private copy
// of the block first.
HRESULT OwnBlock(ShapePolyBase& s, REFIID iid) {
  if (s.m_ownsMemory || !s.m_memory) return S_OK;
  HRESULT hr = s.BasicAssign(s);
  return FAILED(hr) ? s.Error(hr, c_outOfMemoryText, 0, iid) : hr;
}

// The Z range stands both in the fields and in the block before the Zs.
void StoreZRange(ShapePolyBase& s) {
  if (!s.m_zs) return;
  s.m_zs[-2] = s.m_zRange[0];
  s.m_zs[-1] = s.m_zRange[1];
}

}  // namespace

HRESULT ShapePolyBase::Move(double dx, double dy) {
  if (m_pointCount == 0) return S_OK;
  HRESULT hr = OwnBlock(*this, IID_IGeometry);
  if (FAILED(hr)) return hr;
  for (int32_t i = 0; i < m_pointCount; ++i) {
    m_points[i].X += dx;
    m_points[i].Y += dy;
  }
  WKS::Move(m_envelope, dx, dy);
  return S_OK;
}

HRESULT ShapePolyBase::Move3D(double dx, double dy, double dz) {
  HRESULT hr = Move(dx, dy);
  if (FAILED(hr) || !m_zs || m_pointCount == 0) return hr;
  for (int32_t i = 0; i < m_pointCount; ++i) m_zs[i] += dz;
  m_zRange[0] += dz;
  m_zRange[1] += dz;
  StoreZRange(*this);
  return S_OK;
}

// The transformation's first failure is handed on; the envelope follows whatever it wrote.
HRESULT ShapePolyBase::Transform(kovaTransformDirection direction, ITransformation* transformation) {
  if (!transformation) return E_POINTER;
  m_knownSimple = false;
  if (m_pointCount == 0) return S_OK;
  HRESULT hr = OwnBlock(*this, IID_IGeometry);
  if (FAILED(hr)) return hr;
  double* xy = reinterpret_cast<double*>(m_points);
  hr = transformation->TransformPointsFF(direction, m_pointCount, xy, xy);
  m_envelope = WKS::EnvelopeOf(m_pointCount, m_points);
  Inval();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT ShapePolyBase::SnapToSpatialReference() {
  if (!UsesPrecision(m_spatialReference, false)) return S_OK;
  ComPtr<ISpatialReference2> sr;
  if (FAILED(sr.QueryFrom(m_spatialReference))) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
  if (m_pointCount == 0) return S_OK;
  HRESULT hr = OwnBlock(*this, IID_IGeometry);
  if (FAILED(hr)) return hr;
  // ApplyPrecision takes the Ms third and the Zs fourth.
  hr = m_zs ? sr->ApplyPrecision(m_pointCount, m_points, nullptr, m_zs)
            : sr->ApplyXYPrecision(m_pointCount, m_points);
  if (FAILED(hr)) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
  m_envelope = WKS::EnvelopeOf(m_pointCount, m_points);
  Inval();
  return S_OK;
}

// The M snap. The M range is left as stored.
HRESULT ShapePolyBase::Snap() {
  if (!UsesPrecision(m_spatialReference, true) || !m_ms || m_pointCount == 0) return S_OK;
  ComPtr<ISpatialReference2> sr;
  if (FAILED(sr.QueryFrom(m_spatialReference))) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
  HRESULT hr = OwnBlock(*this, IID_IGeometry);
  if (FAILED(hr)) return hr;
  // Stored no-data Ms are not values to snap.
  for (int32_t i = 0; i < m_pointCount; ++i)
    if (m_ms[i] < -1e38) m_ms[i] = c_WKSNaN;
  hr = sr->ApplyPrecision(m_pointCount, nullptr, m_ms, nullptr);
  if (FAILED(hr)) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
  return S_OK;
}

// ---- Projection and longitudes: with the coordinate systems -----------------------------------

HRESULT ShapePolyBase::Project(ISpatialReference* sr) { return ProjectEx(sr, kovaTransformForward, nullptr, 0, 0.0, 0.0); }

// The facade drives every projection; the representation only hands the call up.
HRESULT ShapePolyBase::ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                                 VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation) {
  ComPtr<IGeometry2> outer;
  if (FAILED(outer.QueryFrom(static_cast<IUnknown*>(this)))) return PendingAnswer(this, IID_IGeometry2);
  HRESULT hr = outer->ProjectEx(sr, direction, transformation, angularDensify, maxSegmentLength, maxDeviation);
  Inval();
  return hr;
}

HRESULT ShapePolyBase::GeoNormalize() { return GeoNormalizeEx(nullptr, 0.0, nullptr); }

// The semicircle and angular tolerance come from the geographic coordinate system.
HRESULT ShapePolyBase::GeoNormalizeEx(ISpatialReference*, double, BitSet*) {
  if (WKS::IsEmpty(m_envelope)) return VX_S_EMPTY_NORMALIZE;
  return PendingAnswer(this, IID_ITopologicalOperator5);
}

// Without a spatial reference, or with one that is known to be neither geographic nor
// projected, there is no longitude span to cut.
HRESULT ShapePolyBase::GeoNormalizeFromLongitude(double) {
  ComPtr<IUnknownCoordinateSystem> unknownSystem;
  if (!m_spatialReference || SUCCEEDED(unknownSystem.QueryFrom(m_spatialReference)))
    return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicCS, 0, IID_IGeometry);
  return PendingAnswer(this, IID_IGeometry);
}

}  // namespace KOVA
