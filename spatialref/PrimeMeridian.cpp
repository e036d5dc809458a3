/*
 * Reads and defines a prime meridian, an engine structure made from a name and a longitude. Define
 * converts its variants into strings and an optional number and passes them to DefineEx, which
 * builds a new structure and hands it to TakeDefinition. Names, texts and error records are
 * handled by the component base, which is given a table of engine functions and traits.
 */
#include "spatialref/PrimeMeridian.h"

#include "vexa/clsid.h"

namespace KOVA {

namespace {
const QvKindFunctions c_primemKind = VX_QV_KIND_FUNCTIONS(primem, QV_KIND_PRIMEM);
const SpatialReferenceComponent::Traits c_primemTraits = {&c_primemKind,       L"PrimeMeridian",
                                                          L"\"kova.PrimeMeridian\"", &CLSID_PrimeMeridian,
                                                          &IID_IPrimeMeridian, {1, 1, 1, 1},
                                                          4096,                true};
}  // namespace

PrimeMeridian::PrimeMeridian(IUnknown* outer, LONG factoryCode, qv_struct_t* primem)
    : ComponentClass(outer, factoryCode, primem, c_primemTraits) {
  // While aggregated the definition belongs to the aggregating object, so this object must not own
  // it.
  m_ownsDefinition = outer == nullptr;
}

HRESULT PrimeMeridian::get_Longitude(double* longitude) {
  return vxAnswer(longitude, qv_primem_longitude(m_definition));
}

HRESULT PrimeMeridian::DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, double* longitude) {
  return vxGuard(this, IID_IPrimeMeridianEdit, [&]() -> HRESULT {
    // A null longitude keeps the current one, so a call that gives only a name does not reset it.
    double value = longitude ? *longitude : qv_primem_longitude(m_definition);
    // A longitude the engine refuses (not finite) leaves the prime meridian as it was.
    return TakeDefinition(qv_primem_new(NewName(name, "PrimeM").text, value), alias, abbreviation, remarks,
                          IID_IPrimeMeridianEdit);
  });
}

HRESULT PrimeMeridian::Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks,
                              VARIANT* longitude) {
  DefineStrings<4> strings;
  HRESULT hr = ConvertStrings(strings, {name, alias, abbreviation, remarks},
                              {VX_MSG_PRIMEM_NAME, VX_MSG_PRIMEM_ALIAS, VX_MSG_PRIMEM_ABBREVIATION,
                               VX_MSG_PRIMEM_REMARKS},
                              IID_IPrimeMeridianEdit);
  if (FAILED(hr)) return hr;
  // The flag is kept apart from the value because 0 is itself a longitude; without a number
  // DefineEx gets null.
  double value = 0;
  bool hasValue = false;
  if (FAILED(vxVariantToDouble(longitude, value, hasValue)))
    return Error(E_INVALIDARG, VX_MSG_PRIMEM_LONGITUDE, 0, IID_IPrimeMeridianEdit);
  return DefineEx(strings.Arg(0), strings.Arg(1), strings.Arg(2), strings.Arg(3), hasValue ? &value : nullptr);
}

}  // namespace KOVA
