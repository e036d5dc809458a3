// Constructions that replace the whole content from another polycurve: the Bezier fit of its
// vertices, the simplified copy every extension starts from, and the offset, whose arguments are
// checked here and which is built beside the topology engine.
#include <cmath>
#include <utility>
#include <vector>

#include "framework/Messages.h"
#include "geometry/core/EngineRoads.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/core/BuildFromShape.h"
#include "geometry/segments/BezierCurve.h"
#include "kernel/BezierCurveImpl.h"
#include "vexa/platform/oleauto.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

bool IsMissing(const VARIANT* v) { return !v || V_VT(v) == VT_ERROR; }

// The fit runs over a snapshot of the input's parts, so a source that is this geometry (or
// shares nothing) reads the same content whatever emptying this geometry does.
struct FitInput {
  ComPtr<ISpatialReference> sr;
  kovaGeometryType type = kovaGeometryNull;
  std::vector<std::vector<WKSPoint>> parts;
  std::vector<bool> closed;
};

// The vertices and closure of one part.
HRESULT ReadFitPart(IUnknown* part, FitInput& out) {
  ComPtr<IPointCollection> points;
  HRESULT hr = points.QueryFrom(part);
  if (FAILED(hr)) return hr;
  LONG n = 0;
  hr = points->get_PointCount(&n);
  if (FAILED(hr)) return hr;
  std::vector<WKSPoint> xy(static_cast<size_t>(n > 1 ? n : 0));
  bool isClosed = false;
  if (n > 1) {
    hr = points->QueryWKSPoints(0, n, xy.data());
    if (FAILED(hr)) return hr;
    ComPtr<ICurve> curve;
    VARIANT_BOOL c = VARIANT_FALSE;
    isClosed = SUCCEEDED(curve.QueryFrom(part)) && curve->get_IsClosed(&c) == S_OK && c;
  }
  out.parts.push_back(std::move(xy));
  out.closed.push_back(isClosed);
  return S_OK;
}

HRESULT ReadFitInput(IPolycurve* input, FitInput& out) {
  HRESULT hr = input->get_GeometryType(&out.type);
  if (FAILED(hr)) return hr;
  hr = input->get_SpatialReference(out.sr.Address());
  if (FAILED(hr)) return hr;
  // One of this library's polylines or polygons is read from its parts directly.
  ComPtr<IPolycurve4> edit;
  if (SUCCEEDED(edit.QueryFrom(input))) {
    PolyBase* poly = PolyBase::OwnOf(edit.Get());
    if (EditPolyBase* own = poly && poly->Representation() ? poly->Representation()->AsEdit() : nullptr) {
      for (LONG i = 0; i < own->PartCount(); ++i) {
        hr = ReadFitPart(own->Part(i), out);
        if (FAILED(hr)) return hr;
      }
      return S_OK;
    }
  }
  ComPtr<IGeometryCollection> parts;
  hr = parts.QueryFrom(input);
  if (FAILED(hr)) return hr;
  LONG count = 0;
  hr = parts->get_GeometryCount(&count);
  if (FAILED(hr)) return hr;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IGeometry> part;
    hr = parts->get_Geometry(i, part.Address());
    if (SUCCEEDED(hr)) hr = ReadFitPart(part.Get(), out);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT EditPolyBase::ConstructOffset(IPolycurve* input, double distance, VARIANT* offsetHow, VARIANT* bevelRatio) {
  if (!input) return E_POINTER;
  LONG how = 0;
  if (!IsMissing(offsetHow)) {
    if (V_VT(offsetHow) != VT_I4) return Error(E_INVALIDARG, c_msgOffsetHowType, 0, IID_IConstructCurve);
    how = V_I4(offsetHow);
  }
  if (!IsMissing(bevelRatio) && V_VT(bevelRatio) != VT_R8)
    return Error(E_INVALIDARG, c_msgBevelRatioType, 0, IID_IConstructCurve);
  // The join kind ignores the lowest bit, which asks for loop removal.
  const LONG join = how & ~1L;
  if (join != 0 && join != 2 && join != 4 && join != 8)
    return Error(VX_E_BAD_VALUE, c_msgInconsistentValues, 0, IID_IConstructCurve);
  // A distance that is not a number would pass every tolerance test and copy the source.
  if (!std::isfinite(distance)) return Error(E_INVALIDARG, c_msgBadValue, 0, IID_IConstructCurve);
  const double ratio = IsMissing(bevelRatio) ? 0.0 : V_R8(bevelRatio);
  // The offset and its loop removal are built above the polycurves, beside the topology engine.
  ITopologyEngineOperations* roads = g_EngineOperations();
  if (!roads) return PendingAnswer(this, IID_IConstructCurve);
  ComPtr<IGeometry> self, source;
  HRESULT hr = self.QueryFrom(static_cast<IPolycurve4*>(this));
  if (SUCCEEDED(hr)) hr = source.QueryFrom(input);
  if (FAILED(hr)) return Error(E_INVALIDARG, VX_MSG_MISSING_INTERFACE, 0, IID_IConstructCurve);
  hr = roads->ConstructOffset(self.Get(), source.Get(), distance, how, ratio, IID_IConstructCurve);
  if (hr == E_INVALIDARG) return Error(hr, c_msgWrongType, 0, IID_IConstructCurve);
  return hr;
}

// The copy every extension starts from: the source curve, simplified. A copy known simple
// needs nothing more; any other is simplified (for a polygon by the topology engine), and
// when that fails the representation goes back to what it held and the failure is the answer:
// nothing is extended from a copy that is not simple.
HRESULT EditPolyBase::ConstructExtended(ICurve* from, ICurve* to, LONG flags, VARIANT_BOOL* performed) {
  if (!from || !to || !performed) return E_POINTER;
  if ((flags & 2) && (flags & 4)) return Error(E_INVALIDARG, c_msgExtensionFlags, 0, IID_IConstructCurve);
  *performed = VARIANT_FALSE;
  ComPtr<IClone> source;
  if (FAILED(source.QueryFrom(from))) return Error(E_NOINTERFACE, VX_MSG_MISSING_INTERFACE, 0, IID_IConstructCurve);
  // The target is read through its segments only: a single segment is no target.
  ComPtr<ISegmentCollection> target;
  if (FAILED(target.QueryFrom(to))) return Error(E_NOINTERFACE, VX_MSG_MISSING_INTERFACE, 0, IID_IConstructCurve);
  return vxGuard(this, IID_IConstructCurve, [&]() -> HRESULT {
    ComPtr<ITopologicalOperator> topology;
    VARIANT_BOOL simple = VARIANT_FALSE;
    const bool knownSimple = SUCCEEDED(topology.QueryFrom(from)) && topology->get_IsKnownSimple(&simple) == S_OK;
    ComPtr<IClone> held;
    if (!knownSimple) {
      ComPtr<IClone> self;
      HRESULT chr = self.QueryFrom(static_cast<IPolycurve4*>(this));
      if (SUCCEEDED(chr)) chr = self->Clone(held.Address());
      if (FAILED(chr)) return chr;
    }
    HRESULT hr = Assign(source.Get());
    if (FAILED(hr) || knownSimple) return hr;
    hr = Simplify();
    if (SUCCEEDED(hr)) return S_OK;
    Assign(held.Get());
    return hr;
  });
}

HRESULT EditPolyBase::ConstructExtendedEx(ICurve*, ICurve*, LONG, VARIANT_BOOL*, IEnumSegment**) {
  return PendingAnswer(this, IID_IConstructCurve3);
}

HRESULT EditPolyBase::ApproximateByBeziers(IPolycurve* input, VARIANT* fitTolerance, VARIANT* periodicWhenClosed) {
  if (!input) return E_POINTER;
  return vxGuard(this, IID_IPolycurve, [&]() -> HRESULT {
    kovaGeometryType ownType = kovaGeometryNull;
    HRESULT hr = get_GeometryType(&ownType);
    if (FAILED(hr)) return hr;
    for (LONG p = 0; p < PartCount(); ++p) {
      VARIANT_BOOL curves = VARIANT_FALSE;
      ComPtr<ISegmentCollection> segments;
      if (SUCCEEDED(segments.QueryFrom(Part(p))) && segments->HasNonLinearSegments(&curves) == S_OK && curves)
        return Error(VX_E_HOLDS_CURVES, c_msgHoldsCurves, 0, IID_IPolycurve);
    }
    double tolerance = 0.0;
    if (!IsMissing(fitTolerance)) {
      VARIANT r8;
      VariantInit(&r8);
      if (SUCCEEDED(VariantChangeType(&r8, fitTolerance, 0, VT_R8))) tolerance = V_R8(&r8);
      VariantClear(&r8);
    }
    bool periodic = true;
    if (!IsMissing(periodicWhenClosed)) {
      VARIANT b;
      VariantInit(&b);
      hr = VariantChangeType(&b, periodicWhenClosed, 0, VT_BOOL);
      if (FAILED(hr)) return hr;
      periodic = V_BOOL(&b) != VARIANT_FALSE;
      VariantClear(&b);
    }
    FitInput source;
    hr = ReadFitInput(input, source);
    if (FAILED(hr)) return hr;
    const bool polygon = ownType == kovaGeometryPolygon;
    if (polygon || source.type == kovaGeometryPolygon) periodic = true;
    // A polygon takes closed parts only; refused before anything is emptied.
    if (polygon) {
      for (size_t i = 0; i < source.parts.size(); ++i)
        if (source.parts[i].size() > 1 && !source.closed[i])
          return Error(VX_E_NOT_A_POLYGON, c_msgNotAPolygon, 0, IID_IPolycurve);
    }
    ComPtr<IGeometry> inputGeometry;
    hr = inputGeometry.QueryFrom(input);
    if (FAILED(hr)) return hr;
    ToleranceScope scope(inputGeometry.Get(), true, 0, false);
    hr = SetEmpty();
    if (FAILED(hr)) return hr;
    hr = putref_SpatialReference(source.sr.Get());
    if (FAILED(hr)) return hr;
    size_t largest = 0;
    for (const auto& part : source.parts) largest = part.size() > largest ? part.size() : largest;
    std::vector<BezierCurveImpl> fitted(largest);
    for (auto& part : source.parts) {
      const LONG n = static_cast<LONG>(part.size());
      if (n <= 1) continue;
      const LONG k = BezierCurveImpl::ConstructApproximation(n, part.data(), tolerance, periodic, n, fitted.data());
      if (k <= 0) continue;
      ComPtr<IPath> made;
      made.Attach(CreatePart());
      // The fitted curves become curve records of the new part in one edit; an object is made
      // only for a slot a client asks for.
      if (PathBase* fresh = PathBase::OwnOf(made.Get())) {
        const std::vector<PolyCore::CurveValue> values(fitted.begin(), fitted.begin() + k);
        PolyCore::PartStore out(fresh->Store().Awareness(), fresh->Store().IsRing());
        PolyCore::AppendCurveRecords(out, values.data(), values.size());
        fresh->TakeStore(std::move(out));
        hr = AddGeometry(made.Get(), nullptr, nullptr);
        if (FAILED(hr)) return hr;
        continue;
      }
      ComPtr<ISegmentCollection> segments;
      hr = segments.QueryFrom(made.Get());
      if (FAILED(hr)) return hr;
      for (LONG i = 0; i < k; ++i) {
        ComPtr<ISegment> curve;
        curve.Attach((new BezierCurve(fitted[static_cast<size_t>(i)], m_spatialReference))->AsSegment());
        hr = segments->AddSegment(curve.Get(), nullptr, nullptr);
        if (FAILED(hr)) return hr;
      }
      hr = AddGeometry(made.Get(), nullptr, nullptr);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

}  // namespace KOVA
