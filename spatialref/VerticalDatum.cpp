/*
 * Builds a vertical datum's engine definition from texts: Define turns its VARIANTs into strings
 * and hands them to DefineEx, which makes a new definition from the name and passes it to
 * TakeDefinition with the other texts.
 */
#include "spatialref/VerticalDatum.h"

#include "vexa/clsid.h"

namespace KOVA {

namespace {
const QvKindFunctions c_vdatumKind = VX_QV_KIND_FUNCTIONS(vdatum, QV_KIND_VDATUM);
// Documents of versions 0 and 1 cannot hold a vertical datum: their stream version is -1.
const SpatialReferenceComponent::Traits c_vdatumTraits = {&c_vdatumKind,       L"VerticalDatum",
                                                          L"\"kova.VerticalDatum\"", &CLSID_VerticalDatum,
                                                          &IID_IVerticalDatum, {-1, -1, 1, 1},
                                                          4096,                false};
}  // namespace

VerticalDatum::VerticalDatum(IUnknown* outer, LONG factoryCode, qv_struct_t* vdatum)
    : ComponentClass(outer, factoryCode, vdatum, c_vdatumTraits) {}

HRESULT VerticalDatum::DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks) {
  return vxGuard(this, IID_IVerticalDatumEdit, [&]() -> HRESULT {
    // The NewName temporary lives until the full expression ends, so its text is still valid while
    // qv_vdatum_new reads it.
    return TakeDefinition(qv_vdatum_new(NewName(name, "VerticalDatum").text), alias, abbreviation, remarks,
                          IID_IVerticalDatumEdit);
  });
}

HRESULT VerticalDatum::Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks) {
  DefineStrings<4> strings;
  // Arguments and messages are matched by position, so both lists must keep the same order.
  HRESULT hr = ConvertStrings(strings, {name, alias, abbreviation, remarks},
                              {VX_MSG_VDATUM_NAME, VX_MSG_VDATUM_ALIAS, VX_MSG_VDATUM_ABBREVIATION,
                               VX_MSG_VDATUM_REMARKS},
                              IID_IVerticalDatumEdit);
  // A failed conversion returns before DefineEx, leaving the present definition untouched.
  if (FAILED(hr)) return hr;
  return DefineEx(strings.Arg(0), strings.Arg(1), strings.Arg(2), strings.Arg(3));
}

}  // namespace KOVA
