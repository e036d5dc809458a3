// A polyline of the hint tests' own: its copies record the projections asked of them and
// answer an explore run (hint 8) with what the test says; the original answers every
// projection with E_UNEXPECTED and counts it, since a hint never projects the caller's geometry.
#pragma once

#include <memory>
#include <vector>

#include "framework/Unknown.h"
#include "vexa/geometry.h"
#include "vexa/spatialref.h"

namespace vxtest::spatialref {
inline namespace trial_geometry_h {

struct Call {
  ISpatialReference* sr;
  kovaTransformDirection direction;
  IUnknown* transformation;
  LONG hint;
};

// What every copy of one trial geometry shares: the calls made on copies, the calls made on
// the original, and the answer of an explore run.
struct TrialLog {
  std::vector<Call> copyCalls;
  int originalCalls = 0;
  int clones = 0;
  HRESULT exploreAnswer = S_OK;
};

// A non-empty polyline that only clones and projects.
class TrialPolyline : public IGeometry5, public IClone {
 public:
  TrialPolyline(std::shared_ptr<TrialLog> log, bool copy) : m_log(std::move(log)), m_copy(copy) {}
  virtual ~TrialPolyline() = default;

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IGeometry) || IsEqualGUID(iid, IID_IGeometry2) ||
        IsEqualGUID(iid, IID_IGeometry3) || IsEqualGUID(iid, IID_IGeometry4) || IsEqualGUID(iid, IID_IGeometry5))
      *out = static_cast<IGeometry5*>(this);
    else if (IsEqualGUID(iid, IID_IClone))
      *out = static_cast<IClone*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }

  HRESULT get_GeometryType(kovaGeometryType* type) override {
    *type = kovaGeometryPolyline;
    return S_OK;
  }
  HRESULT get_Dimension(kovaGeometryDimension*) override { return E_NOTIMPL; }
  HRESULT get_SpatialReference(ISpatialReference** sr) override {
    *sr = nullptr;
    return S_OK;
  }
  HRESULT putref_SpatialReference(ISpatialReference*) override { return S_OK; }
  HRESULT get_IsEmpty(VARIANT_BOOL* empty) override {
    *empty = VARIANT_FALSE;
    return S_FALSE;
  }
  HRESULT SetEmpty() override { return E_NOTIMPL; }
  HRESULT QueryEnvelope(IEnvelope*) override { return E_NOTIMPL; }
  HRESULT get_Envelope(IEnvelope**) override { return E_NOTIMPL; }
  HRESULT Project(ISpatialReference*) override { return Original(); }
  HRESULT SnapToSpatialReference() override { return E_NOTIMPL; }
  HRESULT GeoNormalize() override { return E_NOTIMPL; }
  HRESULT GeoNormalizeFromLongitude(double) override { return E_NOTIMPL; }
  HRESULT ProjectEx(ISpatialReference*, kovaTransformDirection, IUnknown*, VARIANT_BOOL, double, double) override {
    return Original();
  }
  HRESULT QueryWKSEnvelope(WKSEnvelope*) override { return E_NOTIMPL; }
  HRESULT get_Changed(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_Changed(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT Project5(ISpatialReference*, LONG) override { return Original(); }
  HRESULT ProjectEx5(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation, VARIANT_BOOL,
                     double, double, LONG hint) override {
    if (!m_copy) return Original();
    m_log->copyCalls.push_back({sr, direction, transformation, hint});
    return hint == 8 ? m_log->exploreAnswer : S_OK;
  }
  HRESULT get_CentroidEx(IPoint**) override { return E_NOTIMPL; }

  HRESULT Clone(IClone** copy) override {
    ++m_log->clones;
    *copy = new TrialPolyline(m_log, true);
    (*copy)->AddRef();
    return S_OK;
  }
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }

 private:
  HRESULT Original() {
    ++m_log->originalCalls;
    return E_UNEXPECTED;
  }
  std::shared_ptr<TrialLog> m_log;
  bool m_copy;
  ULONG m_refs = 0;
};

// A new original over log, one reference for the caller.
inline KOVA::ComPtr<IGeometry> NewTrialPolyline(const std::shared_ptr<TrialLog>& log) {
  KOVA::ComPtr<IGeometry> g;
  g.Attach(new TrialPolyline(log, false));
  g->AddRef();
  return g;
}

}  // namespace trial_geometry_h
}  // namespace vxtest::spatialref
