#include "spatialref/Spheroid.h"

#include <cmath>

#include "vexa/clsid.h"

namespace {
const QvKindFunctions c_spheroidKind = VX_QV_KIND_FUNCTIONS(spheroid, QV_KIND_SPHEROID);
const SpatialReferenceComponent::Traits c_spheroidTraits = {
    &c_spheroidKind, L"Spheroid", L"\"kova.Spheroid\"", &CLSID_Spheroid, &IID_ISpheroid, {1, 1, 1, 1}, 4100, false};
}  // namespace

Spheroid::Spheroid(IUnknown* outer, LONG factoryCode, qv_struct_t* spheroid)
    : SpatialReferenceComponent(outer, factoryCode, spheroid, c_spheroidTraits) {
  // An aggregated spheroid's definition belongs to the aggregating object.
  m_ownsDefinition = outer == nullptr;
}

HRESULT Spheroid::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<ISpheroid, ISpatialReferenceInfo, ISpheroidEdit>(this, iid, out);
  if (hr != S_FALSE) return hr;
  return SpatialReferenceComponent::InternalQueryInterface(iid, out);
}

SpatialReferenceComponent* Spheroid::NewCopy(qv_struct_t* definition, LONG factoryCode) {
  return new (std::nothrow) Spheroid(nullptr, factoryCode, definition);
}

HRESULT Spheroid::get_SemiMajorAxis(double* axis) {
  if (!axis) return E_POINTER;
  *axis = qv_spheroid_axis(m_definition);
  return S_OK;
}

HRESULT Spheroid::get_Flattening(double* flattening) {
  if (!flattening) return E_POINTER;
  *flattening = qv_spheroid_flattening(m_definition);
  return S_OK;
}

HRESULT Spheroid::get_SemiMinorAxis(double* axis) {
  if (!axis) return E_POINTER;
  double a = qv_spheroid_axis(m_definition);
  double f = qv_spheroid_flattening(m_definition);
  *axis = (1 - f) * a;
  return S_OK;
}

HRESULT Spheroid::DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, double* semiMajorAxis,
                           double* flattening) {
  char text[QV_NAME_SIZE];
  vxComponentName(name, DefinitionName().c_str(), "Spheroid", text);
  double a = semiMajorAxis ? *semiMajorAxis : qv_spheroid_axis(m_definition);
  double f = flattening ? *flattening : qv_spheroid_flattening(m_definition);
  if (std::isnan(a) || std::isnan(f)) return Error(VX_E_DEFINE_REFUSED, VX_MSG_DEFINE_REFUSED, 0, IID_ISpheroidEdit);
  // Values the engine refuses leave the spheroid as it was.
  qv_struct_t* definition = qv_spheroid_new(text, a, f);
  if (!definition) return Error(VX_E_DEFINE_REFUSED, VX_MSG_DEFINE_REFUSED, 0, IID_ISpheroidEdit);
  ReplaceDefinition(definition);
  SetStrings(alias, abbreviation, remarks);
  return S_OK;
}

HRESULT Spheroid::Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks,
                         VARIANT* semiMajorAxis, VARIANT* flattening) {
  DefineStrings<4> strings;
  const unsigned short messages[4] = {VX_MSG_SPHEROID_NAME, VX_MSG_SPHEROID_ALIAS, VX_MSG_SPHEROID_ABBREVIATION,
                                      VX_MSG_SPHEROID_REMARKS};
  int failed = strings.Convert({name, alias, abbreviation, remarks});
  if (failed >= 0) return Error(E_INVALIDARG, messages[failed], 0, IID_ISpheroidEdit);
  double a = 0, f = 0;
  bool hasA = false, hasF = false;
  if (FAILED(vxVariantToDouble(semiMajorAxis, a, hasA)))
    return Error(E_INVALIDARG, VX_MSG_SPHEROID_AXIS, 0, IID_ISpheroidEdit);
  if (FAILED(vxVariantToDouble(flattening, f, hasF)))
    return Error(E_INVALIDARG, VX_MSG_SPHEROID_FLATTENING, 0, IID_ISpheroidEdit);
  return DefineEx(strings.Arg(0), strings.Arg(1), strings.Arg(2), strings.Arg(3), hasA ? &a : nullptr,
                  hasF ? &f : nullptr);
}
