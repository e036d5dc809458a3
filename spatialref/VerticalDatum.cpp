#include "spatialref/VerticalDatum.h"

#include "vexa/clsid.h"

namespace {
const QvKindFunctions c_vdatumKind = VX_QV_KIND_FUNCTIONS(vdatum, QV_KIND_VDATUM);
// Documents of versions 0 and 1 cannot hold a vertical datum: their stream version is -1.
const SpatialReferenceComponent::Traits c_vdatumTraits = {&c_vdatumKind,       L"VerticalDatum",
                                                          L"\"kova.VerticalDatum\"", &CLSID_VerticalDatum,
                                                          &IID_IVerticalDatum, {-1, -1, 1, 1},
                                                          4096,                false};
}  // namespace

VerticalDatum::VerticalDatum(IUnknown* outer, LONG factoryCode, qv_struct_t* vdatum)
    : SpatialReferenceComponent(outer, factoryCode, vdatum, c_vdatumTraits) {}

HRESULT VerticalDatum::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IVerticalDatum, ISpatialReferenceInfo, IHVDatum, IVerticalDatumEdit,
                                 IDocumentVersionSupportGEN>(this, iid, out);
  if (hr != S_FALSE) return hr;
  return SpatialReferenceComponent::InternalQueryInterface(iid, out);
}

SpatialReferenceComponent* VerticalDatum::NewCopy(qv_struct_t* definition, LONG factoryCode) {
  return new (std::nothrow) VerticalDatum(nullptr, factoryCode, definition);
}

HRESULT VerticalDatum::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IVerticalDatum> datum;
  if (FAILED(datum.QueryFrom(other)) || !datum) return S_FALSE;
  // Only a vertical datum of this library is read; any other object is unequal.
  bool isComponent = false;
  qv_struct_t* definition = vxComponentDefinition(other, QV_KIND_VDATUM, &isComponent);
  if (!isComponent) return S_FALSE;
  if (qv_vdatum_eq(m_definition, definition)) *equal = VARIANT_TRUE;
  return S_OK;
}

HRESULT VerticalDatum::DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks) {
  char text[QV_NAME_SIZE];
  vxComponentName(name, DefinitionName().c_str(), "VerticalDatum", text);
  qv_struct_t* definition = qv_vdatum_new(text);
  if (!definition) return Error(VX_E_DEFINE_REFUSED, VX_MSG_DEFINE_REFUSED, 0, IID_IVerticalDatumEdit);
  ReplaceDefinition(definition);
  SetStrings(alias, abbreviation, remarks);
  return S_OK;
}

HRESULT VerticalDatum::Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks) {
  DefineStrings<4> strings;
  const unsigned short messages[4] = {VX_MSG_VDATUM_NAME, VX_MSG_VDATUM_ALIAS, VX_MSG_VDATUM_ABBREVIATION,
                                      VX_MSG_VDATUM_REMARKS};
  int failed = strings.Convert({name, alias, abbreviation, remarks});
  if (failed >= 0) return Error(E_INVALIDARG, messages[failed], 0, IID_IVerticalDatumEdit);
  return DefineEx(strings.Arg(0), strings.Arg(1), strings.Arg(2), strings.Arg(3));
}

HRESULT VerticalDatum::IsSupportedAtVersion(LONG version, VARIANT_BOOL* supported) {
  if (!supported) return E_POINTER;
  *supported = version >= 2 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
