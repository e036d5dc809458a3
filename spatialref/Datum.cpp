/*
 * Wraps an engine datum as an object, on top of the component base that owns the definition and is
 * steered here by a traits table. The spheroid is not kept as an object of its own: reading it
 * clones the one inside the engine datum, and defining it builds a new engine datum from a name
 * and a spheroid copy. Define turns its variants into strings and an interface and leaves the rest
 * to DefineEx.
 */
#include "spatialref/Datum.h"

#include "spatialref/Spheroid.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {
const QvKindFunctions c_datumKind = VX_QV_KIND_FUNCTIONS(datum, QV_KIND_DATUM);
const SpatialReferenceComponent::Traits c_datumTraits = {
    &c_datumKind, L"Datum", L"\"kova.Datum\"", &CLSID_Datum, &IID_IDatum, {1, 1, 1, 1}, 4096, true};
}  // namespace

Datum::Datum(IUnknown* outer, LONG factoryCode, qv_struct_t* datum)
    : ComponentClass(outer, factoryCode, datum, c_datumTraits) {}

HRESULT Datum::ImportParseFailure() {
  return Error(E_INVALIDARG, VX_MSG_DATUM_TEXT, 0, IID_IKOVASpatialReference);
}

HRESULT Datum::get_Spheroid(ISpheroid** spheroid) {
  return vxGuard(this, IID_IDatum, [&]() -> HRESULT {
    if (!spheroid) return E_POINTER;
    *spheroid = nullptr;
    qv_struct_t* own = qv_datum_spheroid(m_definition);
    qv_struct_t* copy = own ? qv_spheroid_clone(own) : nullptr;
    // A datum without a spheroid is told apart from a clone that failed: the first goes on with a
    // null copy, the second ends in E_OUTOFMEMORY.
    if (own && !copy) return E_OUTOFMEMORY;
    return vxHandOut(new (std::nothrow) Spheroid(nullptr, -1, copy), copy, IID_ISpheroid,
                     reinterpret_cast<void**>(spheroid));
  });
}

HRESULT Datum::DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, ISpheroid* spheroid) {
  return vxGuard(this, IID_IDatumEdit, [&]() -> HRESULT {
    const qv_struct_t* source = nullptr;
    // The present spheroid is passed along with the argument; a source that is still null
    // afterwards is refused before anything is built.
    HRESULT hr = PartDefinition(spheroid, QV_KIND_SPHEROID, qv_datum_spheroid(m_definition), IID_IDatumEdit, source);
    if (FAILED(hr)) return hr;
    if (!source) return Error(VX_E_DEFINE_REFUSED, VX_MSG_DEFINE_REFUSED, 0, IID_IDatumEdit);
    NameBuffer newName = NewName(name, "Datum");  // before the copy: nothing throws past it
    qv_struct_t* copy = qv_spheroid_clone(source);
    if (!copy) return E_OUTOFMEMORY;
    // The engine takes over the copy, also when it refuses.
    return TakeDefinition(qv_datum_new(newName.text, copy), alias, abbreviation, remarks, IID_IDatumEdit);
  });
}

HRESULT Datum::Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks, VARIANT* spheroid) {
  // Stays in scope until DefineEx has returned, since the arguments passed on are taken from it.
  DefineStrings<4> strings;
  HRESULT hr = ConvertStrings(strings, {name, alias, abbreviation, remarks},
                              {VX_MSG_DATUM_NAME, VX_MSG_DATUM_ALIAS, VX_MSG_DATUM_ABBREVIATION, VX_MSG_DATUM_REMARKS},
                              IID_IDatumEdit);
  if (FAILED(hr)) return hr;
  ComPtr<ISpheroid> object;
  bool present = false;
  if (FAILED(vxVariantToInterface(spheroid, IID_ISpheroid, object.VoidAddress(), present)))
    return Error(E_INVALIDARG, VX_MSG_DATUM_SPHEROID, 0, IID_IDatumEdit);
  return DefineEx(strings.Arg(0), strings.Arg(1), strings.Arg(2), strings.Arg(3), object.Get());
}

}  // namespace KOVA
