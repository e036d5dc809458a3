#include "spatialref/Datum.h"

#include "spatialref/Spheroid.h"
#include "vexa/clsid.h"

namespace {
const QvKindFunctions c_datumKind = VX_QV_KIND_FUNCTIONS(datum, QV_KIND_DATUM);
const SpatialReferenceComponent::Traits c_datumTraits = {
    &c_datumKind, L"Datum", L"\"kova.Datum\"", &CLSID_Datum, &IID_IDatum, {1, 1, 1, 1}, 4096, true};
}  // namespace

Datum::Datum(IUnknown* outer, LONG factoryCode, qv_struct_t* datum)
    : SpatialReferenceComponent(outer, factoryCode, datum, c_datumTraits) {}

HRESULT Datum::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IDatum, ISpatialReferenceInfo, IHVDatum, IDatumEdit>(this, iid, out);
  if (hr != S_FALSE) return hr;
  return SpatialReferenceComponent::InternalQueryInterface(iid, out);
}

SpatialReferenceComponent* Datum::NewCopy(qv_struct_t* definition, LONG factoryCode) {
  return new (std::nothrow) Datum(nullptr, factoryCode, definition);
}

HRESULT Datum::ImportParseFailure() {
  return Error(E_INVALIDARG, VX_MSG_DATUM_TEXT, 0, IID_IKOVASpatialReference);
}

HRESULT Datum::get_Spheroid(ISpheroid** spheroid) {
  if (!spheroid) return E_POINTER;
  *spheroid = nullptr;
  qv_struct_t* own = qv_datum_spheroid(m_definition);
  qv_struct_t* copy = own ? qv_spheroid_clone(own) : nullptr;
  if (own && !copy) return E_OUTOFMEMORY;
  Spheroid* object = new (std::nothrow) Spheroid(nullptr, -1, copy);
  if (!object) {
    qv_spheroid_del(copy);
    return E_OUTOFMEMORY;
  }
  HRESULT hr = object->QueryInterface(IID_ISpheroid, reinterpret_cast<void**>(spheroid));
  object->Release();
  return hr;
}

HRESULT Datum::DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, ISpheroid* spheroid) {
  char text[QV_NAME_SIZE];
  vxComponentName(name, DefinitionName().c_str(), "Datum", text);
  qv_struct_t* source = nullptr;
  if (spheroid) {
    // Only a spheroid of this library is read through its definition.
    bool isComponent = false;
    source = vxComponentDefinition(spheroid, QV_KIND_SPHEROID, &isComponent);
    if (!isComponent) return Error(E_INVALIDARG, VX_MSG_FOREIGN_COMPONENT, 0, IID_IDatumEdit);
  } else {
    source = qv_datum_spheroid(m_definition);
  }
  if (!source) return Error(VX_E_DEFINE_REFUSED, VX_MSG_DEFINE_REFUSED, 0, IID_IDatumEdit);
  qv_struct_t* copy = qv_spheroid_clone(source);
  if (!copy) return E_OUTOFMEMORY;
  qv_struct_t* definition = qv_datum_new(text, copy);  // takes over the copy, also when it refuses
  if (!definition) return Error(VX_E_DEFINE_REFUSED, VX_MSG_DEFINE_REFUSED, 0, IID_IDatumEdit);
  ReplaceDefinition(definition);
  SetStrings(alias, abbreviation, remarks);
  return S_OK;
}

HRESULT Datum::Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks, VARIANT* spheroid) {
  DefineStrings<4> strings;
  const unsigned short messages[4] = {VX_MSG_DATUM_NAME, VX_MSG_DATUM_ALIAS, VX_MSG_DATUM_ABBREVIATION,
                                      VX_MSG_DATUM_REMARKS};
  int failed = strings.Convert({name, alias, abbreviation, remarks});
  if (failed >= 0) return Error(E_INVALIDARG, messages[failed], 0, IID_IDatumEdit);
  ComPtr<ISpheroid> object;
  bool present = false;
  if (FAILED(vxVariantToInterface(spheroid, IID_ISpheroid, object.VoidAddress(), present)))
    return Error(E_INVALIDARG, VX_MSG_DATUM_SPHEROID, 0, IID_IDatumEdit);
  return DefineEx(strings.Arg(0), strings.Arg(1), strings.Arg(2), strings.Arg(3), object.Get());
}

HRESULT Datum::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IDatum> datum;
  if (FAILED(datum.QueryFrom(other)) || !datum) return S_FALSE;
  // Only a datum of this library is read; a foreign one is unequal.
  bool isComponent = false;
  qv_struct_t* definition = vxComponentDefinition(other, QV_KIND_DATUM, &isComponent);
  if (!isComponent) return S_FALSE;
  if (qv_datum_eq(m_definition, definition)) *equal = VARIANT_TRUE;
  return S_OK;
}
