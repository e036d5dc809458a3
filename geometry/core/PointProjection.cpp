// The point's projections, moves and MGRS conversions.
#include <cmath>

#include "framework/Messages.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ProjectionOperators.h"
#include "vexa/results.h"

namespace KOVA {

namespace {
enum : unsigned short { c_msgNoGeographicSystem = 280 };
}  // namespace

// The plain forms all end in ProjectEx5 and differ only in which arguments they fix: this one goes
// forward, with no transformation and hint 7.
HRESULT Point::Project(ISpatialReference* sr) { return ProjectEx5(sr, kovaTransformForward, nullptr, 0, 0, 0, 7); }

// The unnamed flag and the two doubles have no effect here; zeros are passed on, and ProjectEx5
// ignores those too.
HRESULT Point::ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                         VARIANT_BOOL, double, double) {
  return ProjectEx5(sr, direction, transformation, 0, 0, 0, 7);
}

HRESULT Point::Project5(ISpatialReference* sr, LONG hint) {
  return ProjectEx5(sr, kovaTransformForward, nullptr, 0, 0, 0, hint);
}

// Projects the coordinates in place and then takes sr as the reference. The answer is S_OK even
// when the projection gives no place, so a caller learns of that from the point having become
// empty, not from the result code.
HRESULT Point::ProjectEx5(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                          VARIANT_BOOL, double, double, LONG hint) {
  // With c_HintNothing, or for an empty point, the coordinates are left alone and only the
  // reference changes.
  if (hint != c_HintNothing && !m_empty) {
    ComPtr<ITransformation> t;
    if (transformation) t.QueryFrom(transformation);
    WKSPoint p{m_x, m_y};
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) {
      // No projection gives a place for a coordinate that is not a number.
      SetEmpty();
    } else if (GeometryEnvironmentStatics::s_ProjectWKSPoints(m_spatialReference, sr, direction, t.Get(), 1, &p, hint,
                                                              true) == 1 &&
               std::isfinite(p.X) && std::isfinite(p.Y)) {
      // Compared before the members are overwritten: a projection that returns the same
      // coordinates does not mark the point as changed.
      if (p.X != m_x || p.Y != m_y) m_changed = true;
      m_x = p.X;
      m_y = p.Y;
    } else {
      SetEmpty();
    }
  }
  // Must come last, because the projection above reads m_spatialReference as its source system.
  SetSpatialReference(sr);
  return S_OK;
}

// m_empty is not touched, so an empty point stays empty whatever the offsets.
HRESULT Point::Move(double dx, double dy) {
  m_x += dx;
  m_y += dy;
  // NaN counts as a move.
  if (!(dx == 0) || !(dy == 0)) m_changed = true;
  return S_OK;
}

// The vector is the line's end minus its start, read in this point's reference: a line from (2, 3)
// to (5, 7) moves the point by (3, 4). Unless the answer is exactly S_OK, the point stays where it
// was.
HRESULT Point::MoveVector(ILine* line) {
  WKSPoint d{};
  HRESULT hr = g_LineMoveVector(this, m_spatialReference, line, &d);
  return hr == S_OK ? Move(d.X, d.Y) : hr;
}

// Both refusals come before the first write, so a refused move changes nothing. Awareness alone is
// not enough: there must also be a stored z that is a number.
HRESULT Point::Move3D(double dx, double dy, double dz) {
  if (!HasAware(kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_ITransform3D);
  if (m_empty || !m_attributes || std::isnan(m_attributes->attributes.z))
    return Error(VX_E_Z_RANGE_EMPTY, c_msgZRangeEmpty, 0, IID_ITransform3D);
  m_x += dx;
  m_y += dy;
  m_attributes->attributes.z += dz;
  // Unlike Move, this marks the point as changed even when all three offsets are 0.
  m_changed = true;
  return S_OK;
}

namespace {

// The geographic system an MGRS conversion goes through, and the projected system when the
// point's reference is one.
HRESULT MgrsSystems(ISpatialReference* sr, ComPtr<IGeographicCoordinateSystem2>& gcs,
                    ComPtr<IProjectedCoordinateSystem>& pcs) {
  if (!sr) return E_FAIL;
  // pcs stays empty on this path; the callers take a filled pcs as the sign that coordinates must
  // also be projected.
  if (SUCCEEDED(gcs.QueryFrom(sr))) return S_OK;
  if (FAILED(pcs.QueryFrom(sr))) return E_FAIL;
  ComPtr<IGeographicCoordinateSystem> g;
  if (FAILED(pcs->get_GeographicCoordinateSystem(g.Address())) || !g) return E_FAIL;
  return gcs.QueryFrom(g.Get());
}

}  // namespace

// The reference is checked before the text, so a null text on a point without a geographic system
// reports the missing system rather than E_POINTER.
HRESULT Point::PutCoordsFromMGRS(BSTR text, kovaMGRSModeEnum mode) {
  ComPtr<IGeographicCoordinateSystem2> gcs;
  ComPtr<IProjectedCoordinateSystem> pcs;
  if (FAILED(MgrsSystems(m_spatialReference, gcs, pcs)))
    return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicSystem, 0, IID_IConversionMGRS);
  ComPtr<IGeographicCoordinateSystemImpl> impl;
  if (FAILED(impl.QueryFrom(gcs.Get())))
    return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicSystem, 0, IID_IConversionMGRS);
  if (!text) return E_POINTER;
  double x = 0, y = 0;
  HRESULT hr = impl->CoordsFromMGRS(text, mode, &x, &y);
  if (FAILED(hr)) return hr;
  if (!std::isfinite(x) || !std::isfinite(y)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IConversionMGRS);
  WKSPoint p{x, y};
  // The decoded x and y are in the geographic system, so a point with a projected reference needs
  // them projected forward first.
  if (pcs) {
    ComPtr<ISpatialReference> from;
    from.QueryFrom(gcs.Get());
    ComPtr<ISpatialReference> to;
    to.QueryFrom(pcs.Get());
    if (GeometryEnvironmentStatics::s_ProjectWKSPoints(from.Get(), to.Get(), kovaTransformForward, nullptr, 1, &p, 7,
                                                       true) != 1 ||
        !std::isfinite(p.X) || !std::isfinite(p.Y))
      // The point as it was: a failed conversion changes nothing.
      return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IConversionMGRS);
  }
  // The members are written only after the last step that can fail; a point that was empty gets a
  // place here.
  m_x = p.X;
  m_y = p.Y;
  m_empty = false;
  m_changed = true;
  return S_OK;
}

HRESULT Point::CreateMGRS(LONG precision, VARIANT_BOOL roundNumbers, kovaMGRSModeEnum mode, BSTR* text) {
  // Cleared before the first check, so the caller finds null after any refusal made here.
  if (text) *text = nullptr;
  ComPtr<IGeographicCoordinateSystem2> gcs;
  ComPtr<IProjectedCoordinateSystem> pcs;
  if (FAILED(MgrsSystems(m_spatialReference, gcs, pcs)))
    return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicSystem, 0, IID_IConversionMGRS);
  if (!text) return E_POINTER;
  if (m_empty || !std::isfinite(m_x) || !std::isfinite(m_y))
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IConversionMGRS);
  // Works on a copy, so writing the text never moves the point itself.
  WKSPoint p{m_x, m_y};
  if (pcs) {
    ComPtr<ISpatialReference> to;
    to.QueryFrom(gcs.Get());
    if (GeometryEnvironmentStatics::s_ProjectWKSPoints(m_spatialReference, to.Get(), kovaTransformForward, nullptr, 1,
                                                       &p, 7, true) != 1 ||
        !std::isfinite(p.X) || !std::isfinite(p.Y))
      return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IConversionMGRS);
  }
  // Half a turn in the system's own angular unit, with 180 as the fallback when the query fails or
  // gives nothing positive. Half of it bounds the latitude: with 180 the limit is 90, so a p.Y of
  // 91 is refused and 90 passes.
  double halfTurn = 180;
  double tolerance = 0;
  if (FAILED(gcs->GetGCSParams(&halfTurn, &tolerance)) || !(halfTurn > 0)) halfTurn = 180;
  if (std::fabs(p.Y) > halfTurn / 2) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IConversionMGRS);
  ComPtr<IGeographicCoordinateSystemImpl> impl;
  if (FAILED(impl.QueryFrom(gcs.Get())))
    return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicSystem, 0, IID_IConversionMGRS);
  return impl->MGRSFromCoords(p.X, p.Y, static_cast<int>(precision), roundNumbers ? 1 : 0, mode, text);
}

}  // namespace KOVA
