/*
 * Exposes one engine parameter as a COM object: value and name calls go to the engine definition,
 * and an engine refusal comes back as an error. The static copy routine builds such objects from a
 * slot array, each owning its own clone, so editing one leaves the source slots alone.
 */
#include "spatialref/Parameter.h"

#include <new>

#include "vexa/clsid.h"

namespace KOVA {

namespace {
const QvKindFunctions c_parameterKind = VX_QV_KIND_FUNCTIONS(parameter, QV_KIND_PARAMETER);
const SpatialReferenceComponent::Traits c_parameterTraits = {&c_parameterKind, L"Parameter", L"\"kova.Parameter\"",
                                                             &CLSID_Parameter, &IID_IParameter, {1, 1, 1, 1},
                                                             4096,             true};
constexpr unsigned short c_msgParameterIncorrect = 87;
}  // namespace

Parameter::Parameter(IUnknown* outer, LONG factoryCode, qv_struct_t* parameter, bool owns)
    : ComponentClass(outer, parameter ? factoryCode : 0, parameter ? parameter : qv_parameter_new("new parameter", 0.0),
                     c_parameterTraits) {
  // Without a given definition the constructor has just made one, so it is owned whatever owns
  // says, and factoryCode gives way to 0.
  m_ownsDefinition = parameter ? owns : true;
}

HRESULT Parameter::put_Value(double value) {
  // The engine keeps only finite values; a refused one is reported, not dropped silently.
  if (qv_parameter_value_set(m_definition, value) != 0)
    return Error(E_INVALIDARG, c_msgParameterIncorrect, 0, IID_IParameter);
  return S_OK;
}

HRESULT Parameter::get_Value(double* value) { return vxAnswer(value, qv_parameter_value(m_definition)); }

HRESULT Parameter::get_Index(LONG* index) { return vxAnswer(index, qv_parameter_index(m_definition)); }

HRESULT Parameter::put_Name(BSTR name) {
  return vxGuard(this, IID_IParameterEdit, [&]() -> HRESULT {
    std::string text;
    vxWideToUtf8(name, QV_NAME_SIZE - 1, true, text);
    if (qv_parameter_name_set(m_definition, text.c_str()) != 0)
      return Error(E_INVALIDARG, c_msgParameterIncorrect, 0, IID_IParameterEdit);
    return S_OK;
  });
}

// Stores nothing: -1 is accepted without effect and other values fail.
HRESULT Parameter::put_Index(LONG index) { return index == -1 ? S_OK : E_FAIL; }

// The caller's array needs room for QV_PARAMETER_SLOTS pointers. Filled slots are packed to the
// front in order: with only slots 0 and 2 filled, entries 0 and 1 are set and the rest stay null.
HRESULT Parameter::s_CopyOut(qv_struct_t* const* slots, IParameter** parameters) {
  for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) parameters[i] = nullptr;
  int next = 0;
  for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) {
    if (!slots[i]) continue;
    qv_struct_t* copy = qv_parameter_clone(slots[i]);
    Parameter* object = copy ? new (std::nothrow) Parameter(nullptr, -1, copy, true) : nullptr;
    if (!object) {
      qv_parameter_del(copy);
      // All or nothing: objects already handed out are released and nulled, so after a failure the
      // caller has nothing to release.
      for (int j = 0; j < next; ++j) {
        parameters[j]->Release();
        parameters[j] = nullptr;
      }
      return E_OUTOFMEMORY;
    }
    // The reference of construction passes to the caller's array.
    parameters[next++] = static_cast<IParameter*>(static_cast<IParameterEdit*>(object));
  }
  return S_OK;
}

}  // namespace KOVA
