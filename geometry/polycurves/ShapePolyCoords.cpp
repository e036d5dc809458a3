// The shape representation's coordinate operations: moves, transformations and snaps run on
// the arrays in place; projection and longitude normalization take their numbers from the
// coordinate systems and change the arrays only when the whole operation succeeds.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/BitSet.h"
#include "framework/ProjectionScope.h"
#include "framework/Unknown.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/PolyResults.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "geometry/polycurves/core/Measures.h"
#include "vexa/spatialref.h"
#include "vexa/transformation.h"

namespace KOVA {

namespace {

// The Z range stands both in the fields and in the block before the Zs.
void StoreZRange(ShapePolyBase& s) {
  if (!s.m_zs) return;
  s.m_zs[-2] = s.m_zRange[0];
  s.m_zs[-1] = s.m_zRange[1];
}

}  // namespace

HRESULT ShapePolyBase::Move(double dx, double dy) {
  if (m_pointCount == 0) return S_OK;
  HRESULT hr = EnsureOwnedBlock();
  if (FAILED(hr)) return hr;
  for (int32_t i = 0; i < m_pointCount; ++i) {
    m_points[i].X += dx;
    m_points[i].Y += dy;
  }
  WKS::Move(m_envelope, dx, dy);
  Inval();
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
  HRESULT hr = EnsureOwnedBlock();
  if (FAILED(hr)) return hr;
  // The block may hold the points at a 4-byte boundary (an odd count of part starts before
  // them); the transformation is handed doubles at their own alignment.
  const size_t n = static_cast<size_t>(m_pointCount);
  if (reinterpret_cast<uintptr_t>(m_points) % alignof(double) == 0) {
    double* xy = reinterpret_cast<double*>(m_points);
    hr = transformation->TransformPointsFF(direction, m_pointCount, xy, xy);
  } else {
    hr = vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
      std::vector<double> xy(2 * n);
      std::memcpy(xy.data(), m_points, 16 * n);
      HRESULT thr = transformation->TransformPointsFF(direction, m_pointCount, xy.data(), xy.data());
      std::memcpy(static_cast<void*>(m_points), xy.data(), 16 * n);
      return thr;
    });
  }
  HRESULT refreshed = UpdateEnvelope();
  Inval();
  return FAILED(hr) ? hr : refreshed;
}

HRESULT ShapePolyBase::SnapToSpatialReference() {
  if (!UsesPrecision(m_spatialReference, false)) return S_OK;
  ComPtr<ISpatialReference2> sr;
  if (FAILED(sr.QueryFrom(m_spatialReference))) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
  if (m_pointCount == 0) return S_OK;
  HRESULT hr = EnsureOwnedBlock();
  if (FAILED(hr)) return hr;
  // ApplyPrecision takes the Ms third and the Zs fourth.
  hr = m_zs ? sr->ApplyPrecision(m_pointCount, m_points, nullptr, m_zs)
            : sr->ApplyXYPrecision(m_pointCount, m_points);
  if (FAILED(hr)) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
  hr = UpdateEnvelope();
  Inval();
  return hr;
}

// The M snap. The M range is left as stored.
HRESULT ShapePolyBase::Snap() {
  if (!UsesPrecision(m_spatialReference, true) || !m_ms || m_pointCount == 0) return S_OK;
  ComPtr<ISpatialReference2> sr;
  if (FAILED(sr.QueryFrom(m_spatialReference))) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
  HRESULT hr = EnsureOwnedBlock();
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

// The whole point array goes to the engine in one call. One copy is kept aside, so that the
// points change only when every one of them was converted: an owned, aligned block is
// projected in place with the copy as the way back; otherwise the copy is projected and
// stored once it succeeded. Zs and Ms are not touched.
HRESULT ShapePolyBase::BasicProject(kovaTransformDirection direction, IProjectedCoordinateSystem2* pcs,
                                    double shift) {
  if (!pcs) return E_POINTER;
  if (m_pointCount <= 0) {
    Inval();
    return S_OK;
  }
  const size_t n = static_cast<size_t>(m_pointCount);
  const bool inPlace = m_ownsMemory && reinterpret_cast<uintptr_t>(m_points) % alignof(double) == 0;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    std::unique_ptr<WKSPoint[]> copy(new WKSPoint[n]);
    std::memcpy(static_cast<void*>(copy.get()), m_points, sizeof(WKSPoint) * n);
    WKSPoint* work = inPlace ? m_points : copy.get();
    HRESULT hr = direction == kovaTransformForward ? pcs->Forward(m_pointCount, work)
                                                   : pcs->InverseWithShift(shift, m_pointCount, work);
    if (hr != S_OK) {
      if (inPlace) std::memcpy(static_cast<void*>(m_points), copy.get(), sizeof(WKSPoint) * n);
      Inval();
      return hr;
    }
    if (!inPlace) {
      if (FAILED(hr = EnsureOwnedBlock())) return hr;
      std::memcpy(static_cast<void*>(m_points), copy.get(), sizeof(WKSPoint) * n);
    }
    hr = UpdateEnvelope();
    Inval();
    return hr;
  });
}

HRESULT ShapePolyBase::GeoNormalize() { return GeoNormalizeEx(nullptr, 0.0, nullptr); }

// The semicircle and angular tolerance come from the own geographic coordinate system, which
// GeoNormalizeSpan then works with; the thread's projection values hold them for the call.
HRESULT ShapePolyBase::GeoNormalizeEx(ISpatialReference*, double, BitSet* ringOrientation) {
  if (WKS::IsEmpty(m_envelope)) return VX_S_EMPTY_NORMALIZE;
  double semicircle = c_WKSNaN, tolerance = c_WKSNaN;
  if (!OwnGCSParams(false, &semicircle, &tolerance))
    return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicCS, 0, IID_ITopologicalOperator3);
  // Curve records keep absolute points that unwrapping the vertices would leave behind: the
  // edit representation unwraps whole segments.
  if (m_curveCount > 0) return S_FALSE;
  ProjectionValuesScope values;
  values.SetGCSParams(semicircle, tolerance);
  return GeoNormalizeSpan(semicircle, tolerance, ringOrientation);
}

HRESULT ShapePolyBase::GeoNormalizeSpan(double semicircle, double tolerance, BitSet* ringOrientation) {
  if (WKS::IsEmpty(m_envelope)) return VX_S_EMPTY_NORMALIZE;
  HRESULT hr = EnsureOwnedBlock();
  if (FAILED(hr)) return hr;
  const double span = 2 * semicircle, jump = 1.18 * semicircle;
  ToleranceScope scope(nullptr, (m_envelope.XMax - m_envelope.XMin) + (m_envelope.YMax - m_envelope.YMin), true, 0);
  kovaGeometryType type = kovaGeometryNull;
  get_GeometryType(&type);
  const bool polygon = type == kovaGeometryPolygon;
  // The rings' orientations are read through a view, whose sums may fail for memory half-way:
  // the longitudes are kept aside first and put back then.
  PolyCore::ShapeView view;
  PolyCore::Workspace ws;
  std::vector<double> before;
  if (polygon && ringOrientation) {
    hr = vxGuard(this, IID_ITopologicalOperator3, [&]() -> HRESULT {
      BuildView(view);
      before.resize(static_cast<size_t>(m_pointCount));
      for (int32_t i = 0; i < m_pointCount; ++i) before[static_cast<size_t>(i)] = m_points[i].X;
      return S_OK;
    });
    if (FAILED(hr)) return hr;
  }
  double lowest = DBL_MAX, highest = -DBL_MAX;
  bool wider = false;
  HRESULT result = S_OK;
  for (int32_t part = 0; part < m_partCount; ++part) {
    const int32_t s = m_partStarts[part];
    const int32_t e = part + 1 < m_partCount ? m_partStarts[part + 1] : m_pointCount;
    if (s < 0 || e > m_pointCount || e <= s) continue;
    double shift = 0.0;
    const double first = m_points[s].X;
    double low = first, high = first, previous = first;
    int jumps = 0;
    int32_t firstShifted = -1;
    for (int32_t i = s + 1; i < e; ++i) {
      double x = m_points[i].X + shift;
      if (std::fabs(previous - x) > jump) {
        ++jumps;
        if (shift == 0.0) firstShifted = i;
        shift += std::copysign(span, previous - x);
        x = m_points[i].X + shift;
      }
      m_points[i].X = x;
      if (x < low)
        low = x;
      else if (x > high)
        high = x;
      previous = x;
    }
    if (std::fabs(previous - first) > jump) ++jumps;
    // One jump that still closes: the ring went around the pole and back; undo it.
    if (polygon && jumps == 1 && std::fabs(first - previous) <= tolerance && firstShifted >= 0)
      for (int32_t i = firstShifted; i < e; ++i) m_points[i].X -= shift;
    if (polygon) {
      bool accepted = std::fabs(first - previous) < tolerance;
      if (accepted && ringOrientation) {
        PolyCore::Orientation o = PolyCore::Orientation::Unknown;
        hr = vxGuard(this, IID_ITopologicalOperator3, [&]() -> HRESULT {
          o = PolyCore::RingOrientation(view.Part(part), ws);
          return S_OK;
        });
        if (FAILED(hr)) {
          for (int32_t i = 0; i < m_pointCount; ++i) m_points[i].X = before[static_cast<size_t>(i)];
          return hr;
        }
        // The bit stands for an area of at least 0: a flat ring counts as clockwise.
        accepted = ringOrientation->Test(static_cast<size_t>(part)) ==
                   (o == PolyCore::Orientation::Clockwise || o == PolyCore::Orientation::Flat);
      }
      if (accepted && high - low > span + tolerance) wider = true;
      if (!accepted) result = S_FALSE;
    }
    lowest = std::fmin(lowest, low);
    highest = std::fmax(highest, high);
  }
  if (m_envelope.XMin != lowest || m_envelope.XMax != highest) {
    m_envelope.XMin = lowest;
    m_envelope.XMax = highest;
  }
  if (result == S_OK && wider) result = VX_S_WIDER_THAN_SPAN;
  Inval();
  return result;
}

bool ShapePolyBase::OwnGCSParams(bool projectedToo, double* semicircle, double* tolerance) {
  if (!m_spatialReference) return false;
  HRESULT hr = E_FAIL;
  ComPtr<IGeographicCoordinateSystem2> gcs;
  ComPtr<IProjectedCoordinateSystem2> pcs;
  if (SUCCEEDED(gcs.QueryFrom(m_spatialReference)))
    hr = gcs->GetGCSParams(semicircle, tolerance);
  else if (projectedToo && SUCCEEDED(pcs.QueryFrom(m_spatialReference)))
    hr = pcs->GetGCSParams(semicircle, tolerance);
  // A span that is not a positive finite number cuts nothing sensibly.
  return SUCCEEDED(hr) && *semicircle > 0 && std::isfinite(*semicircle) && std::isfinite(*tolerance);
}

// Points west of the cut (longitude + S, brought to at most S + T by whole turns) move one turn
// east. Every step is checked before anything moves: a cut inside a step shorter than the
// semicircle would tear that step apart, so the geometry then stays as it was (E_FAIL).
HRESULT ShapePolyBase::GeoNormalizeFromLongitude(double longitude) {
  double semicircle = c_WKSNaN, tolerance = c_WKSNaN;
  if (!OwnGCSParams(true, &semicircle, &tolerance))
    return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicCS, 0, IID_IGeometry);
  const double span = 2 * semicircle, top = semicircle + tolerance;
  double cut = longitude + semicircle;
  if (!std::isfinite(cut)) return Error(E_INVALIDARG, c_msgBadValue, 0, IID_IGeometry);
  ProjectionValuesScope values;
  values.SetGCSParams(semicircle, tolerance);
  if (cut > top) {
    // Whole turns off at once: the remainder is exact, so the cut lands in (top - F, top]
    // however far out the longitude was.
    const double rest = std::fmod(cut - top, span);
    cut = rest == 0.0 ? top : top + rest - span;
  }
  if (WKS::IsEmpty(m_envelope)) {
    HRESULT hr = UpdateEnvelope();
    if (FAILED(hr)) return hr;
    if (WKS::IsEmpty(m_envelope)) return S_OK;
  }
  if (m_envelope.XMin >= -semicircle && (m_envelope.XMax <= cut || m_envelope.XMin >= cut)) return S_OK;
  // First pass: would any step be torn, and does anything move at all.
  bool moves = false;
  for (int32_t part = 0; part < m_partCount; ++part) {
    const int32_t s = m_partStarts[part];
    const int32_t e = part + 1 < m_partCount ? m_partStarts[part + 1] : m_pointCount;
    if (s < 0 || e > m_pointCount || e <= s) continue;
    double before = m_points[s].X, after = before < cut ? before + span : before;
    moves = moves || before < cut;
    for (int32_t i = s + 1; i < e; ++i) {
      const double x = m_points[i].X, shifted = x < cut ? x + span : x;
      if (std::fabs(x - before) < semicircle && std::fabs(shifted - after) > semicircle) return E_FAIL;
      moves = moves || x < cut;
      before = x;
      after = shifted;
    }
  }
  if (!moves) return S_OK;
  // Curve records hold their own absolute points (centres, control points), which would stay
  // behind the moved vertices: the curves are the edit representation's to shift.
  if (m_curveCount > 0) return E_FAIL;
  HRESULT hr = EnsureOwnedBlock();
  if (FAILED(hr)) return hr;
  for (int32_t part = 0; part < m_partCount; ++part) {
    const int32_t s = m_partStarts[part];
    const int32_t e = part + 1 < m_partCount ? m_partStarts[part + 1] : m_pointCount;
    if (s < 0 || e > m_pointCount || e <= s) continue;
    for (int32_t i = s; i < e; ++i)
      if (m_points[i].X < cut) m_points[i].X += span;
  }
  hr = UpdateEnvelope();
  Inval();
  return hr;
}

}  // namespace KOVA
