/*
 * Exposes a projection method as a COM component on top of the shared component base, with the
 * engine definition in m_definition as its data source. Default parameters take one path: the
 * engine fills a fixed row of slots, Parameter::s_CopyOut turns them into objects, and the
 * SAFEARRAY form calls the plain form and packs its result.
 */
#include "spatialref/Projection.h"

#include "spatialref/Parameter.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {
const QvKindFunctions c_projectionKind = VX_QV_KIND_FUNCTIONS(projection, QV_KIND_PROJECTION);
const SpatialReferenceComponent::Traits c_projectionTraits = {
    &c_projectionKind, L"Projection", L"\"kova.Projection\"", &CLSID_Projection, &IID_IProjection, {1, 1, 1, 1},
    4096,              true};
}  // namespace

Projection::Projection(IUnknown* outer, LONG factoryCode, qv_struct_t* projection)
    : ComponentClass(outer, factoryCode, projection, c_projectionTraits) {}

HRESULT Projection::InternalQueryInterface(REFIID iid, void** out) {
  // Both information interfaces derive from ISpatialReferenceInfo: the IProjection part answers.
  HRESULT hr = vxQueryInterfaces<vxVia<IProjection, ISpatialReferenceInfo>>(this, iid, out);
  return hr != S_FALSE ? hr : ComponentClass::InternalQueryInterface(iid, out);
}

HRESULT Projection::get_Usage(BSTR* usage) {
  return vxGuard(this, IID_IProjection, [&]() -> HRESULT { return vxCopyString(m_usage, usage); });
}

HRESULT Projection::get_Classification(BSTR* classification) {
  return vxGuard(this, IID_IProjection, [&]() -> HRESULT {
    return vxCopyString(m_classification, classification);
  });
}

HRESULT Projection::get_ProjectionImpl(LONG_PTR* projection) {
  // Hands out the engine pointer itself as an integer, not a copy, so ownership stays with the
  // component.
  return vxAnswer(projection, reinterpret_cast<LONG_PTR>(m_definition));
}

HRESULT Projection::GetDefaultParameters(IParameter** parameters) {
  return vxGuard(this, IID_IProjection, [&]() -> HRESULT {
    if (!parameters) return E_POINTER;
    // An undefined projection has no method to take defaults from.
    if (!m_definition) return E_FAIL;
    qv_struct_t* defaults[QV_PARAMETER_SLOTS] = {};
    qv_parameter_projection_defaults(m_definition, defaults);
    return Parameter::s_CopyOut(defaults, parameters);
  });
}

HRESULT Projection::GetDefaultParameters(SAFEARRAY** parameters) {
  return vxGuard(this, IID_IProjection, [&]() -> HRESULT {
    if (!parameters) return E_POINTER;
    *parameters = nullptr;
    IParameter* local[QV_PARAMETER_SLOTS] = {};
    HRESULT hr = GetDefaultParameters(local);
    if (FAILED(hr)) return hr;
    // Counts up to the first empty slot: two parameters followed by null give an array of 2.
    ULONG count = 0;
    while (count < QV_PARAMETER_SLOTS && local[count]) ++count;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, count);
    void* data = nullptr;
    if (!array || FAILED(SafeArrayAccessData(array, &data))) {
      // The elements are not filled yet, so destroying the array releases none of the parameters;
      // the loop releases them one by one.
      if (array) SafeArrayDestroy(array);
      for (IParameter* p : local)
        if (p) p->Release();
      return E_OUTOFMEMORY;
    }
    auto* elements = static_cast<IUnknown**>(data);
    for (ULONG i = 0; i < count; ++i) elements[i] = local[i];  // the references pass to the array
    SafeArrayUnaccessData(array);
    *parameters = array;
    return S_OK;
  });
}

}  // namespace KOVA
