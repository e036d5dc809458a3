#include "spatialref/PrimeMeridian.h"

#include "vexa/clsid.h"

namespace {
const QvKindFunctions c_primemKind = VX_QV_KIND_FUNCTIONS(primem, QV_KIND_PRIMEM);
const SpatialReferenceComponent::Traits c_primemTraits = {&c_primemKind,       L"PrimeMeridian",
                                                          L"\"kova.PrimeMeridian\"", &CLSID_PrimeMeridian,
                                                          &IID_IPrimeMeridian, {1, 1, 1, 1},
                                                          4096,                true};
}  // namespace

PrimeMeridian::PrimeMeridian(IUnknown* outer, LONG factoryCode, qv_struct_t* primem)
    : SpatialReferenceComponent(outer, factoryCode, primem, c_primemTraits) {
  m_ownsDefinition = outer == nullptr;
}

HRESULT PrimeMeridian::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IPrimeMeridian, ISpatialReferenceInfo, IPrimeMeridianEdit>(this, iid, out);
  if (hr != S_FALSE) return hr;
  return SpatialReferenceComponent::InternalQueryInterface(iid, out);
}

SpatialReferenceComponent* PrimeMeridian::NewCopy(qv_struct_t* definition, LONG factoryCode) {
  return new (std::nothrow) PrimeMeridian(nullptr, factoryCode, definition);
}

HRESULT PrimeMeridian::get_Longitude(double* longitude) {
  if (!longitude) return E_POINTER;
  *longitude = qv_primem_longitude(m_definition);
  return S_OK;
}

HRESULT PrimeMeridian::DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, double* longitude) {
  char text[QV_NAME_SIZE];
  vxComponentName(name, DefinitionName().c_str(), "PrimeM", text);
  double value = longitude ? *longitude : qv_primem_longitude(m_definition);
  // A longitude the engine refuses (not finite) leaves the prime meridian as it was.
  qv_struct_t* definition = qv_primem_new(text, value);
  if (!definition) return Error(VX_E_DEFINE_REFUSED, VX_MSG_DEFINE_REFUSED, 0, IID_IPrimeMeridianEdit);
  ReplaceDefinition(definition);
  SetStrings(alias, abbreviation, remarks);
  return S_OK;
}

HRESULT PrimeMeridian::Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks,
                              VARIANT* longitude) {
  DefineStrings<4> strings;
  const unsigned short messages[4] = {VX_MSG_PRIMEM_NAME, VX_MSG_PRIMEM_ALIAS, VX_MSG_PRIMEM_ABBREVIATION,
                                      VX_MSG_PRIMEM_REMARKS};
  int failed = strings.Convert({name, alias, abbreviation, remarks});
  if (failed >= 0) return Error(E_INVALIDARG, messages[failed], 0, IID_IPrimeMeridianEdit);
  double value = 0;
  bool hasValue = false;
  if (FAILED(vxVariantToDouble(longitude, value, hasValue)))
    return Error(E_INVALIDARG, VX_MSG_PRIMEM_LONGITUDE, 0, IID_IPrimeMeridianEdit);
  return DefineEx(strings.Arg(0), strings.Arg(1), strings.Arg(2), strings.Arg(3), hasValue ? &value : nullptr);
}
