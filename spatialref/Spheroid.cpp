/*
 * Implements a spheroid as a component over an engine definition that stores a semi-major axis and
 * a flattening. The getters read that definition directly and derive the semi-minor axis on
 * demand. Editing runs one way: Define converts its variants and calls DefineEx, which builds a
 * new definition and hands it to TakeDefinition.
 */
#include "spatialref/Spheroid.h"

#include <cmath>

#include "vexa/clsid.h"

namespace KOVA {

namespace {
const QvKindFunctions c_spheroidKind = VX_QV_KIND_FUNCTIONS(spheroid, QV_KIND_SPHEROID);
// Points at the function table above, so that table must be declared first and live as long as
// these traits.
const SpatialReferenceComponent::Traits c_spheroidTraits = {
    &c_spheroidKind, L"Spheroid", L"\"kova.Spheroid\"", &CLSID_Spheroid, &IID_ISpheroid, {1, 1, 1, 1}, 4100, false};
}  // namespace

Spheroid::Spheroid(IUnknown* outer, LONG factoryCode, qv_struct_t* spheroid)
    : ComponentClass(outer, factoryCode, spheroid, c_spheroidTraits) {
  // An aggregated spheroid's definition belongs to the aggregating object.
  m_ownsDefinition = outer == nullptr;
}

HRESULT Spheroid::get_SemiMajorAxis(double* axis) { return vxAnswer(axis, qv_spheroid_axis(m_definition)); }

HRESULT Spheroid::get_Flattening(double* flattening) {
  return vxAnswer(flattening, qv_spheroid_flattening(m_definition));
}

HRESULT Spheroid::get_SemiMinorAxis(double* axis) {
  // b = (1 - f) * a. With a = 6378137 and f = 1/298.257223563 this gives about 6356752.314; a
  // flattening of 0 gives back a itself.
  return vxAnswer(axis, (1 - qv_spheroid_flattening(m_definition)) * qv_spheroid_axis(m_definition));
}

HRESULT Spheroid::DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, double* semiMajorAxis,
                           double* flattening) {
  return vxGuard(this, IID_ISpheroidEdit, [&]() -> HRESULT {
    // A null pointer means keep the current value, so passing only a flattening leaves the axis
    // unchanged.
    double a = semiMajorAxis ? *semiMajorAxis : qv_spheroid_axis(m_definition);
    double f = flattening ? *flattening : qv_spheroid_flattening(m_definition);
    // Checked before a definition is built, so a refused call leaves the present one in place.
    if (std::isnan(a) || std::isnan(f)) return Error(VX_E_DEFINE_REFUSED, VX_MSG_DEFINE_REFUSED, 0, IID_ISpheroidEdit);
    // Values the engine refuses leave the spheroid as it was.
    return TakeDefinition(qv_spheroid_new(NewName(name, "Spheroid").text, a, f), alias, abbreviation, remarks,
                          IID_ISpheroidEdit);
  });
}

HRESULT Spheroid::Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks,
                         VARIANT* semiMajorAxis, VARIANT* flattening) {
  DefineStrings<4> strings;
  HRESULT hr = ConvertStrings(strings, {name, alias, abbreviation, remarks},
                              {VX_MSG_SPHEROID_NAME, VX_MSG_SPHEROID_ALIAS, VX_MSG_SPHEROID_ABBREVIATION,
                               VX_MSG_SPHEROID_REMARKS},
                              IID_ISpheroidEdit);
  if (FAILED(hr)) return hr;
  // The flags tell an omitted number from a given zero: a flattening of 0 is passed on, while an
  // omitted one becomes null and keeps the current value.
  double a = 0, f = 0;
  bool hasA = false, hasF = false;
  if (FAILED(vxVariantToDouble(semiMajorAxis, a, hasA)))
    return Error(E_INVALIDARG, VX_MSG_SPHEROID_AXIS, 0, IID_ISpheroidEdit);
  if (FAILED(vxVariantToDouble(flattening, f, hasF)))
    return Error(E_INVALIDARG, VX_MSG_SPHEROID_FLATTENING, 0, IID_ISpheroidEdit);
  // Reached only once the conversions have succeeded, so a bad argument changes nothing.
  return DefineEx(strings.Arg(0), strings.Arg(1), strings.Arg(2), strings.Arg(3), hasA ? &a : nullptr,
                  hasF ? &f : nullptr);
}

}  // namespace KOVA
