// Rectangles, circles, moves and transformations of the edit representation: the figures are
// made in a new part first and replace the parts only when made; the moves go part by part.
#include <utility>

#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/EditPolyBase.h"

namespace KOVA {

// The figure's spatial reference and awareness are the envelope's; an empty envelope empties
// the geometry. A figure that cannot be made leaves everything as it was.
HRESULT EditPolyBase::SetRectangle(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    ComPtr<ISpatialReference> sr;
    envelope->get_SpatialReference(sr.Address());
    LONG awareness = 0;
    ComPtr<IAttributeAwareness> aware;
    if (SUCCEEDED(aware.QueryFrom(envelope))) aware->get_AttributeAwareness(&awareness);
    awareness &= kovaAttrZ | kovaAttrM | kovaAttrPointID;
    VARIANT_BOOL empty = VARIANT_FALSE;
    if (envelope->get_IsEmpty(&empty) == S_OK && empty) {
      StoreSpatialReference(sr.Get());
      m_awareness = static_cast<uint8_t>(awareness);
      return SetEmpty();
    }
    ComPtr<IPath> figure;
    figure.Attach(CreatePart());
    figure->putref_SpatialReference(sr.Get());
    ComPtr<IAttributeAwareness> partAware;
    if (SUCCEEDED(partAware.QueryFrom(figure.Get()))) partAware->put_AttributeAwareness(awareness);
    ComPtr<ISegmentCollection> segments;
    HRESULT hr = segments.QueryFrom(figure.Get());
    if (SUCCEEDED(hr)) hr = segments->SetRectangle(envelope);
    if (FAILED(hr)) return hr;
    {
      IPath* one = figure.Get();
      ReplaceAllParts(1, &one);
    }
    StoreSpatialReference(sr.Get());
    m_awareness = static_cast<uint8_t>(awareness);
    InvalThis(geometryInvalAll, false);
    SetSimplified();
    return hr;
  });
}

// The circle keeps the representation's spatial reference and awareness; an empty center
// empties the geometry. The part's refusal (a bad radius; a success code other than S_OK
// included) leaves everything as it was.
HRESULT EditPolyBase::SetCircle(IPoint* center, double radius) {
  if (!center) return E_POINTER;
  return vxGuard(this, IID_ISegmentCollection, [&]() -> HRESULT {
    VARIANT_BOOL empty = VARIANT_FALSE;
    if (center->get_IsEmpty(&empty) == S_OK && empty) return SetEmpty();
    ComPtr<IPath> figure;
    figure.Attach(CreatePart());
    ComPtr<ISegmentCollection> segments;
    HRESULT hr = segments.QueryFrom(figure.Get());
    if (SUCCEEDED(hr)) hr = segments->SetCircle(center, radius);
    if (hr != S_OK) return hr;
    {
      IPath* one = figure.Get();
      ReplaceAllParts(1, &one);
    }
    InvalThis(geometryInvalAll, false);
    SetSimplified();
    return S_OK;
  });
}

// A move changes neither length nor shape: only the envelope is stale.
HRESULT EditPolyBase::Move(double dx, double dy) {
  for (LONG i = 0; i < m_parts.Count(); ++i) {
    ComPtr<ITransform2D> part;
    if (SUCCEEDED(part.QueryFrom(m_parts[i]))) part->Move(dx, dy);
  }
  InvalThis(geometryInvalEnvelope, false);
  return S_OK;
}

HRESULT EditPolyBase::Move3D(double dx, double dy, double dz) {
  for (LONG i = 0; i < m_parts.Count(); ++i) {
    ComPtr<ITransform3D> part;
    if (SUCCEEDED(part.QueryFrom(m_parts[i]))) part->Move3D(dx, dy, dz);
  }
  InvalThis(geometryInvalEnvelope, false);
  return S_OK;
}

// Every part is transformed as a copy; the copies replace the parts only when all of them
// were transformed, so a part the transformation refuses leaves the geometry as it was and
// its failure is the answer.
HRESULT EditPolyBase::Transform(kovaTransformDirection direction, ITransformation* transformation) {
  if (!transformation) return E_POINTER;
  return vxGuard(this, IID_ITransform2D, [&]() -> HRESULT {
    const LONG n = m_parts.Count();
    BaseArray<IPath*> copies;
    if (n > 0) copies.Reserve(n);
    struct Held {
      BaseArray<IPath*>& parts;
      ~Held() { EditPolyBase::ReleaseParts(parts); }
    } held{copies};
    for (LONG i = 0; i < n; ++i) {
      IPath* copy = nullptr;
      HRESULT hr = ClonePart(m_parts[i], &copy);
      if (FAILED(hr)) return hr;
      copies.Insert(copy);
      ComPtr<ITransform2D> part;
      hr = part.QueryFrom(copy);
      if (SUCCEEDED(hr)) hr = part->Transform(direction, transformation);
      if (FAILED(hr)) return hr;
    }
    for (LONG i = 0; i < n; ++i) std::swap(m_parts[i], copies[i]);
    InvalThis(geometryInvalAll, false);
    return S_OK;
  });
}

}  // namespace KOVA
