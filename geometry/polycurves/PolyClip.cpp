// Clipping services of the facade: to the spatial reference's domain, to a display extent,
// and the opening that every window clip shares. A window that cuts the geometry is clipped
// by the concrete class's QueryClippedDenseEx, which writes the result's parts.
#include "framework/Unknown.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/polycurves/PolyResults.h"
#include "geometry/polycurves/Polygon.h"
#include "geometry/polycurves/Polyline.h"
#include "kernel/Vector.h"

#include <cmath>

namespace KOVA {

// The domain shrunk by one hundred resolution steps on every side.
HRESULT PolyBase::ClipToDomain() {
  ComPtr<ISpatialReference> sr;
  m_rep->get_SpatialReference(sr.Address());
  if (!sr) return S_OK;
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0, falseX = 0, falseY = 0, units = 0;
  HRESULT hr = sr->GetDomain(&xMin, &xMax, &yMin, &yMax);
  if (SUCCEEDED(hr)) hr = sr->GetFalseOriginAndUnits(&falseX, &falseY, &units);
  if (FAILED(hr)) return hr;
  // Without a resolution there is no margin to keep.
  const double m = units > 0 ? 100.0 / units : 0.0;
  return vxGuard(this, IID_ITopologicalOperator5, [&]() -> HRESULT {
    ComPtr<IEnvelope> domain;
    domain.Attach(static_cast<IEnvelope*>(new Envelope(static_cast<IUnknown*>(nullptr))));
    HRESULT phr = domain->PutCoords(xMin + m, yMin + m, xMax - m, yMax - m);
    if (FAILED(phr)) return phr;
    return static_cast<ITopologicalOperator5*>(this)->Clip(domain.Get());
  });
}

HRESULT PolyBase::QueryClippedIni(const WKSEnvelope& clip, IGeometry* result, IGeometryCollection** parts) {
  if (parts) *parts = nullptr;
  if (!result || !parts) return E_POINTER;
  IGeometry* self = static_cast<IGeometry5*>(this);
  ComPtr<IUnknown> selfIdentity, resultIdentity;
  selfIdentity.QueryFrom(self);
  resultIdentity.QueryFrom(result);
  const bool inPlace = selfIdentity.Get() == resultIdentity.Get();
  if (!inPlace) {
    LONG awareness = 0;
    m_rep->get_AttributeAwareness(&awareness);
    auto bit = [awareness](LONG b) { return (awareness & b) ? VARIANT_TRUE : VARIANT_FALSE; };
    ComPtr<IZAware> z;
    ComPtr<IMAware> m;
    ComPtr<IPointIDAware> id;
    if (SUCCEEDED(z.QueryFrom(result))) z->put_ZAware(bit(kovaAttrZ));
    if (SUCCEEDED(m.QueryFrom(result))) m->put_MAware(bit(kovaAttrM));
    if (SUCCEEDED(id.QueryFrom(result))) id->put_PointIDAware(bit(kovaAttrPointID));
    result->SetEmpty();
    ComPtr<ISpatialReference> sr;
    m_rep->get_SpatialReference(sr.Address());
    result->putref_SpatialReference(sr.Get());
  }
  if (WKS::IsEmpty(clip)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ITopologicalOperator);
  if ((clip.XMax - clip.XMin) * (clip.YMax - clip.YMin) == 0.0)
    return Error(VX_E_DEGENERATE, c_msgZeroAreaWindow, 0, IID_ITopologicalOperator);
  // A polygon in edit mode that is not known simple is refused here; shape mode has none.

  WKSEnvelope own = WKS::EmptyEnvelope();
  m_rep->QueryWKSEnvelope(&own);
  if (!WKS::IsEmpty(own) && WKS::Contains(clip, own)) {
    if (inPlace) return S_OK;
    ComPtr<IClone> target;
    if (FAILED(target.QueryFrom(result))) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_ITopologicalOperator);
    return target->Assign(static_cast<IClone*>(this));
  }
  if (WKS::IsEmpty(own) || !WKS::Intersects(clip, own)) {
    if (inPlace) {
      Invalidate();
      return m_rep->SetEmpty();
    }
    return S_OK;
  }
  IGeometryCollection* collection = nullptr;
  if (FAILED(result->QueryInterface(IID_IGeometryCollection, reinterpret_cast<void**>(&collection))) || !collection)
    return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_ITopologicalOperator);
  *parts = collection;
  return S_FALSE;
}

double PolyBase::BeginClipTolerances(IEnvelope* clipper, const WKSEnvelope& window, bool forDisplay, bool attributes,
                                     std::optional<AttributeToleranceScope>& attributeScope,
                                     std::optional<ToleranceScope>& xyScope) {
  IGeometry* self = static_cast<IGeometry5*>(this);
  ComPtr<IGeometry> clipGeometry;
  clipGeometry.QueryFrom(clipper);
  if (attributes) {
    // The geometry's own awareness read from its representation: asking its interface would
    // switch shape mode to the edit representation, for nothing but a mask.
    LONG own = 0;
    m_rep->get_AttributeAwareness(&own);
    const LONG bits =
        (AttributeToleranceScope::s_GetAware(clipGeometry.Get(), nullptr) | own) & (kovaAttrZ | kovaAttrM);
    attributeScope.emplace(bits, self, false);
    attributeScope->SetByGeometries(attributeScope->Mask(), clipGeometry.Get(), self, false);
  }
  xyScope.emplace(clipGeometry.Get(), self, forDisplay, 0, false);
  double t = Vector2D::RawTolerance();
  if (!WKS::IsEmpty(window) &&
      (forDisplay || t > 0.1 * std::fmin(WKS::Width(window), WKS::Height(window)) || std::isnan(t))) {
    xyScope->SetByEnvelope(const_cast<WKSEnvelope&>(window));
    t = Vector2D::RawTolerance();
  }
  return std::isnan(t) ? 0.0 : t;
}

namespace {

// The geometry itself when it is known simple, else a simplified copy: the overlay refuses
// operands not known simple, and drawing must not change the geometry.
HRESULT SimpleOperand(PolyBase* g, ComPtr<IGeometry>& operand) {
  VARIANT_BOOL knownSimple = VARIANT_FALSE;
  g->get_IsKnownSimple(&knownSimple);
  if (knownSimple) return operand.QueryFrom(static_cast<IGeometry5*>(g));
  ComPtr<IClone> copy;
  HRESULT hr = g->Clone(copy.Address());
  ComPtr<ITopologicalOperator> topology;
  if (SUCCEEDED(hr)) hr = topology.QueryFrom(copy.Get());
  if (SUCCEEDED(hr)) hr = topology->Simplify();
  if (SUCCEEDED(hr)) hr = operand.QueryFrom(copy.Get());
  return hr;
}

}  // namespace

PolyBase* PolyBase::ClipToDisplayExtent(IGeometry* extent, HRESULT* hr) {
  if (hr) *hr = S_OK;
  auto self = [this]() {
    AddRef();
    return this;
  };
  if (!extent) return self();
  WKSEnvelope own = WKS::EmptyEnvelope(), window = WKS::EmptyEnvelope();
  m_rep->QueryWKSEnvelope(&own);
  ComPtr<IGeometry3> extent3;
  if (SUCCEEDED(extent3.QueryFrom(extent))) extent3->QueryWKSEnvelope(&window);
  if (WKS::IsEmpty(window)) return self();
  // A tenth more room about the centre, so that strokes at the edge are not cut.
  const double growX = 0.05 * (window.XMax - window.XMin), growY = 0.05 * (window.YMax - window.YMin);
  WKS::Expand(window, growX, growY);
  if (WKS::IsEmpty(own) || !WKS::Intersects(window, own)) return nullptr;
  kovaGeometryType type = kovaGeometryNull;
  extent->get_GeometryType(&type);
  // A polygon extent cuts along its own outline: the intersection, which wants a simple operand.
  if (type == kovaGeometryPolygon) {
    PolyBase* out = nullptr;
    HRESULT cut = vxGuard(this, IID_IWin32Shape, [&]() -> HRESULT {
      ComPtr<IGeometry> operand;
      HRESULT phr = SimpleOperand(this, operand);
      if (FAILED(phr)) return phr;
      ComPtr<ITopologicalOperator> topology;
      phr = topology.QueryFrom(operand.Get());
      ComPtr<IGeometry> drawn;
      if (SUCCEEDED(phr)) phr = topology->Intersect(extent, kovaGeometryNoDimension, drawn.Address());
      if (FAILED(phr)) return phr;
      out = OwnOf(drawn.Get());
      if (!out) return E_FAIL;
      drawn.Detach();
      return S_OK;
    });
    if (hr) *hr = cut;
    return out;
  }
  if (WKS::Contains(window, own)) return self();
  // A copy clipped with the display's tolerance rules; the geometry itself stays as it is. The
  // window clip, like the intersection, reads rings as simple ones: a source not known simple is
  // clipped as its simplified copy.
  PolyBase* out = nullptr;
  HRESULT clipped = vxGuard(this, IID_IWin32Shape, [&]() -> HRESULT {
    ComPtr<IGeometry> operand;
    HRESULT phr = SimpleOperand(this, operand);
    if (FAILED(phr)) return phr;
    PolyBase* source = OwnOf(operand.Get());
    if (!source) return E_FAIL;
    ComPtr<IEnvelope> box;
    box.Attach(static_cast<IEnvelope*>(new Envelope(static_cast<IUnknown*>(nullptr))));
    phr = box->PutCoords(window.XMin, window.YMin, window.XMax, window.YMax);
    if (FAILED(phr)) return phr;
    PolyBase* copy = NewEmptyOfKind();
    ComPtr<IGeometry> held;
    held.Attach(static_cast<IGeometry5*>(copy));
    phr = source->QueryClippedDenseEx(box.Get(), 0.0, 1, held.Get(), 0);
    if (FAILED(phr)) return phr;
    held.Detach();
    out = copy;
    return S_OK;
  });
  if (hr) *hr = clipped;
  return out;
}

HRESULT PolyBase::Clip(IEnvelope* clipper) {
  Invalidate();
  return QueryClippedDenseEx(clipper, 0.0, 0, static_cast<IGeometry5*>(this), 0);
}

HRESULT PolyBase::QueryClipped(IEnvelope* clipper, IGeometry* result) {
  return QueryClippedDenseEx(clipper, 0.0, 0, result, 0);
}

HRESULT PolyBase::QueryClippedDense(IEnvelope* clipper, double densifyDistance, IGeometry* result) {
  return QueryClippedDenseEx(clipper, densifyDistance, 0, result, 0);
}

HRESULT PolyBase::ClipDense(IEnvelope* clipper, double densifyDistance) {
  return QueryClippedDenseEx(clipper, densifyDistance, 0, static_cast<IGeometry5*>(this), 0);
}

}  // namespace KOVA
