// The edit representation's projection entry points and its shift at a longitude. Both change
// copies of the parts and take them only when every part (every segment) succeeded, so a
// refused projection or shift leaves the geometry and its spatial reference as they were.
#include <cmath>
#include <vector>

#include "framework/ProjectionScope.h"
#include "geometry/core/GeographicParams.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PolyResults.h"
#include "obcore/wks.h"
#include "vexa/coordsys.h"
#include "vexa/iids.h"

namespace KOVA {

namespace {

constexpr unsigned short c_msgNotFiniteLongitude = 61053;

// Clones of parts, released unless taken.
class PartCopies {
 public:
  PartCopies() = default;
  PartCopies(const PartCopies&) = delete;
  PartCopies& operator=(const PartCopies&) = delete;
  ~PartCopies() {
    for (IPath* part : m_parts) part->Release();
  }
  void Reserve(LONG count) { m_parts.reserve(static_cast<size_t>(count)); }
  // Takes the caller's reference.
  void Add(IPath* part) { m_parts.push_back(part); }
  IPath* const* Data() const { return m_parts.data(); }
  LONG Count() const { return static_cast<LONG>(m_parts.size()); }

 private:
  std::vector<IPath*> m_parts;
};

// Clones every part of poly into copies; the first failure is the answer.
HRESULT CloneParts(const EditPolyBase& poly, PartCopies& copies) {
  copies.Reserve(poly.PartCount());
  for (LONG p = 0; p < poly.PartCount(); ++p) {
    IPath* copy = nullptr;
    HRESULT hr = EditPolyBase::ClonePart(poly.Part(p), &copy);
    if (FAILED(hr)) return hr;
    copies.Add(copy);
  }
  return S_OK;
}

// The cut longitude: longitude + h brought to the greatest value not beyond h + e that lies
// whole turns from it. Closed form of "while L > h + e, L -= 2h", with a last step either way
// for the rounding of the multiple.
double CutLongitude(double longitude, double h, double e) {
  const double t = 2 * h, limit = h + e;
  double cut = longitude + h;
  if (cut > limit) {
    cut -= std::ceil((cut - limit) / t) * t;
    if (cut > limit) cut -= t;
    if (cut + t <= limit) cut += t;
  }
  return cut;
}

}  // namespace

HRESULT EditPolyBase::Project(ISpatialReference* sr) {
  return ProjectEx(sr, kovaTransformForward, nullptr, VARIANT_FALSE, 0.0, 0.0);
}

// The facade drives every projection (horizons, windows, poles); the representation only
// hands the call up.
HRESULT EditPolyBase::ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                                VARIANT_BOOL angularDensify, double maxSegmentLength, double maxDeviation) {
  ComPtr<IGeometry2> outer;
  if (FAILED(outer.QueryFrom(static_cast<IPolycurve4*>(this)))) return PendingAnswer(this, IID_IGeometry2);
  return outer->ProjectEx(sr, direction, transformation, angularDensify, maxSegmentLength, maxDeviation);
}

HRESULT EditPolyBase::BasicProject(kovaTransformDirection, ISpatialReference* sr, double) {
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    PartCopies copies;
    HRESULT hr = CloneParts(*this, copies);
    if (FAILED(hr)) return hr;
    // A part that loses a segment (S_FALSE) stops the walk as a failure does: a result mixing
    // projected and unprojected parts is never stored.
    for (LONG p = 0; p < copies.Count(); ++p) {
      hr = copies.Data()[p]->Project(sr);
      if (hr != S_OK) return hr;
    }
    ReplaceAllParts(copies.Count(), copies.Data());
    StoreSpatialReference(sr);
    InvalThis(geometryInvalGeometry, false);
    return S_OK;
  });
}

HRESULT EditPolyBase::GeoNormalize() { return GeoNormalizeEx(nullptr, 0.0, nullptr); }

HRESULT EditPolyBase::GeoNormalizeFromLongitude(double longitude) {
  UpdateEnvelope();
  if (WKS::IsEmpty(m_envelope)) return VX_S_EMPTY_NORMALIZE;
  double h = 0, e = 0;
  if (!g_GetGCSParams(m_spatialReference, &h, &e))
    return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicCS, 0, IID_IGeometry);
  if (!std::isfinite(longitude) || !std::isfinite(m_envelope.XMin) || !std::isfinite(m_envelope.XMax))
    return Error(E_INVALIDARG, c_msgNotFiniteLongitude, 0, IID_IGeometry);
  ProjectionValuesScope values;
  values.SetGCSParams(h, e);
  const double cut = CutLongitude(longitude, h, e);
  if (!(m_envelope.XMin < -h || (m_envelope.XMin < cut && cut < m_envelope.XMax))) return S_OK;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    // Every segment is shifted on a copy first: one that cannot be shifted leaves all as they were.
    PartCopies copies;
    HRESULT hr = CloneParts(*this, copies);
    if (FAILED(hr)) return hr;
    HRESULT last = E_FAIL;  // no segment at all
    for (LONG p = 0; p < copies.Count(); ++p) {
      // The library's own copies shift their line records in place.
      if (PathBase* own = PathBase::OwnOf(copies.Data()[p])) {
        if (own->SegmentCount() == 0) continue;
        last = own->GeographicShiftSegments(cut);
        if (FAILED(last)) return last;
        own->SegmentsChanged();
        continue;
      }
      ComPtr<ISegmentCollection> segments;
      hr = segments.QueryFrom(copies.Data()[p]);
      if (FAILED(hr)) return hr;
      LONG n = 0;
      hr = segments->get_SegmentCount(&n);
      if (FAILED(hr)) return hr;
      for (LONG i = 0; i < n; ++i) {
        ComPtr<ISegment> segment;
        hr = segments->get_Segment(i, segment.Address());
        if (FAILED(hr)) return hr;
        last = segment->GeographicShift(cut);
        if (FAILED(last)) return last;
      }
      if (n > 0) segments->SegmentsChanged();
    }
    if (FAILED(last)) return last;
    ReplaceAllParts(copies.Count(), copies.Data());
    InvalThis(geometryInvalGeometry, true);
    return last;
  });
}

}  // namespace KOVA
