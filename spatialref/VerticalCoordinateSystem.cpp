/*
 * Wraps an engine definition (a qv_struct_t held in m_definition) as a vertical coordinate system
 * object with a datum, a linear unit and two named parameters. Getters for the datum and unit hand
 * out objects built on copies, so clients never hold pointers into the definition itself. Changes
 * go two ways: a parameter setter writes into the current definition, while Assign,
 * put_CoordinateUnit and DefineEx prepare a complete new one and swap it in only once it exists.
 * Define merely converts its VARIANT arguments and forwards to DefineEx. The usage text is kept
 * beside the definition, in m_usage.
 */
#include "spatialref/VerticalCoordinateSystem.h"

#include <strings.h>

#include <cmath>

#include "spatialref/Datum.h"
#include "spatialref/Parameter.h"
#include "spatialref/Unit.h"
#include "spatialref/VerticalDatum.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {
const QvKindFunctions c_vertcsKind = VX_QV_KIND_FUNCTIONS(vertcs, QV_KIND_VERTCS);
const SpatialReferenceComponent::Traits c_vertcsTraits = {&c_vertcsKind,
                                                          L"VerticalCoordinateSystem",
                                                          L"\"kova.VerticalCoordinateSystem\"",
                                                          &CLSID_VerticalCoordinateSystem,
                                                          &IID_IVerticalCoordinateSystem,
                                                          {-1, -1, 1, 1},
                                                          4096,
                                                          true};

// Positions in the array that qv_vertcs_parameters fills and qv_vertcs_new receives. FindParameter
// checks the slot and the name together, so each slot constant must stay paired with its name
// constant.
constexpr int c_shiftSlot = 0;
constexpr int c_directionSlot = 1;
constexpr const char* c_shiftName = "Vertical_Shift";
constexpr const char* c_directionName = "Direction";

// The built-in default, in meters before it is converted to the caller's unit.
constexpr const char* c_defaultText =
    "VERTCS[\"Unknown VCS from Lumeth Workstation\",   VDATUM[\"Unknown\"],PARAMETER[\"Vertical_Shift\",0.0],"
    "PARAMETER[\"Direction\",1.0],UNIT[\"Meter\",1.0]]";

// Returns a new definition that the caller owns, or null for a null unit. The parsed meter version
// is only an intermediate and is deleted either way.
qv_struct_t* DefaultInUnit(const qv_struct_t* unit) {
  qv_struct_t* parsed = qv_vertcs_from_string(c_defaultText);
  qv_struct_t* converted = unit ? qv_vertcs_clone_alterunits(parsed, unit) : nullptr;
  qv_vertcs_del(parsed);
  return converted;
}
}  // namespace

// Starts without a definition; put_CoordinateUnit answers VX_E_UNDEFINED in that state.
VerticalCoordinateSystem::VerticalCoordinateSystem(IUnknown* outer)
    : SpatialReferenceComponent(outer, -1, nullptr, c_vertcsTraits) {}

// The object takes over vertcs, so a caller must pass a definition nobody else will delete, such
// as a fresh clone.
VerticalCoordinateSystem::VerticalCoordinateSystem(LONG factoryCode, qv_struct_t* vertcs)
    : SpatialReferenceComponent(nullptr, factoryCode, vertcs, c_vertcsTraits) {}

VerticalCoordinateSystem::VerticalCoordinateSystem(qv_struct_t* unit)
    : SpatialReferenceComponent(nullptr, -1, DefaultInUnit(unit), c_vertcsTraits) {}

// S_FALSE means that iid is not among the interfaces listed here, and only then is the base class
// asked. Any other result, success or failure, is final.
HRESULT VerticalCoordinateSystem::InternalQueryInterface(REFIID iid, void** out) {
  HRESULT hr = vxQueryInterfaces<IVerticalCoordinateSystem, ISpatialReferenceInfo, IVerticalCoordinateSystemGEN,
                                 IVerticalCoordinateSystemEdit, IDocumentVersionSupportGEN>(this, iid, out);
  if (hr != S_FALSE) return hr;
  return SpatialReferenceComponent::InternalQueryInterface(iid, out);
}

// On null no constructor has run, so the definition still belongs to the caller.
SpatialReferenceComponent* VerticalCoordinateSystem::NewCopy(qv_struct_t* definition, LONG factoryCode) {
  return new (std::nothrow) VerticalCoordinateSystem(factoryCode, definition);
}

// The result is borrowed from vcs and must not be deleted. Null does not tell a foreign object
// from one without a definition; callers that need the difference pass the isComponent flag, as
// Assign does.
qv_struct_t* VerticalCoordinateSystem::DefinitionOf(IVerticalCoordinateSystem* vcs) {
  return vxComponentDefinition(vcs, QV_KIND_VERTCS);
}

// ---- IClone ----------------------------------------------------------------------------

HRESULT VerticalCoordinateSystem::Assign(IClone* source) {
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    if (!source) return E_POINTER;
    ComPtr<IPersistStream> persist;
    if (FAILED(persist.QueryFrom(source)) || !persist)
      return Error(E_INVALIDARG, VX_MSG_SOURCE_NOT_PERSISTABLE, 0, IID_IClone);
    CLSID clsid = CLSID_NULL;
    if (FAILED(persist->GetClassID(&clsid)) || !IsEqualGUID(clsid, CLSID_VerticalCoordinateSystem))
      return Error(E_INVALIDARG, VX_MSG_SOURCE_OTHER_CLASS, 0, IID_IClone);
    // The class identifier alone proves nothing: the definition is read from this library's
    // objects only.
    bool isComponent = false;
    qv_struct_t* definition = vxComponentDefinition(source, QV_KIND_VERTCS, &isComponent);
    if (!isComponent) return Error(E_INVALIDARG, VX_MSG_FOREIGN_COMPONENT, 0, IID_IClone);
    // Covers assigning an object to itself and also the case where both sides have no definition.
    if (definition == m_definition) return S_OK;
    // The clone is made before the old definition is given up, so running out of memory leaves
    // this object unchanged. A source without a definition leaves this object without one too.
    qv_struct_t* copy = definition ? qv_vertcs_clone(definition) : nullptr;
    if (definition && !copy) return E_OUTOFMEMORY;
    ReplaceDefinition(copy);
    return S_OK;
  });
}

// Every "not equal" outcome is S_FALSE rather than an error, including a null other and an object
// of another class. The equal argument is optional, and it is set to false first so that each
// early return leaves it valid.
HRESULT VerticalCoordinateSystem::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (equal) *equal = VARIANT_FALSE;
  if (!other) return S_FALSE;
  ComPtr<IVerticalCoordinateSystem> vcs;
  if (FAILED(vcs.QueryFrom(other)) || !vcs) return S_FALSE;
  bool isComponent = false;
  qv_struct_t* definition = vxComponentDefinition(other, QV_KIND_VERTCS, &isComponent);
  if (!isComponent || !qv_vertcs_eq(m_definition, definition)) return S_FALSE;
  if (equal) *equal = VARIANT_TRUE;
  return S_OK;
}

// ---- parts -----------------------------------------------------------------------------

HRESULT VerticalCoordinateSystem::get_Usage(BSTR* usage) {
  return vxGuard(this, IID_IVerticalCoordinateSystem, [&]() -> HRESULT { return vxCopyString(m_usage, usage); });
}

// Common path of get_Datum and get_CoordinateUnit: clone the part, let make wrap the clone in an
// object, then return the requested interface. Changes a client makes to that object do not reach
// this coordinate system.
HRESULT VerticalCoordinateSystem::HandOutPart(const qv_struct_t* own, qv_struct_t* (*clone)(const qv_struct_t*),
                                              SpatialReferenceComponent* (*make)(qv_struct_t*), REFIID iid,
                                              void** out) {
  return vxGuard(this, IID_IVerticalCoordinateSystem, [&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!own) return Error(VX_E_UNDEFINED, VX_MSG_AUTHORITY_UNDEFINED, 0, IID_IVerticalCoordinateSystem);
    qv_struct_t* copy = clone(own);
    if (!copy) return E_OUTOFMEMORY;
    // The copy is passed along with the object because make returns null when memory runs out, and
    // then no object owns the copy.
    return vxHandOut(make(copy), copy, iid, out);
  });
}

HRESULT VerticalCoordinateSystem::get_Datum(IHVDatum** datum) {
  // The datum part can be of either kind, as DefineEx accepts both, so the wrapper class is chosen
  // from the copy itself.
  auto make = [](qv_struct_t* copy) -> SpatialReferenceComponent* {
    if (qv_vdatum_p(copy)) return new (std::nothrow) VerticalDatum(nullptr, -1, copy);
    return new (std::nothrow) Datum(nullptr, -1, copy);
  };
  return HandOutPart(qv_vertcs_hvdatum(m_definition), qv_hvdatum_clone, make, IID_IHVDatum,
                     reinterpret_cast<void**>(datum));
}

HRESULT VerticalCoordinateSystem::get_CoordinateUnit(ILinearUnit** unit) {
  auto make = [](qv_struct_t* copy) -> SpatialReferenceComponent* {
    return new (std::nothrow) LinearUnit(nullptr, -1, copy);
  };
  return HandOutPart(qv_vertcs_unit(m_definition), qv_unit_clone, make, IID_ILinearUnit,
                     reinterpret_cast<void**>(unit));
}

HRESULT VerticalCoordinateSystem::put_CoordinateUnit(ILinearUnit* unit) {
  return vxGuard(this, IID_IVerticalCoordinateSystem, [&]() -> HRESULT {
    if (!unit) return E_POINTER;
    bool isComponent = false;
    // Two failures are kept apart: a unit object that is not from this library, and one that is
    // but holds no definition.
    qv_struct_t* source = vxComponentDefinition(unit, QV_KIND_UNIT, &isComponent);
    if (!isComponent) return Error(E_INVALIDARG, VX_MSG_FOREIGN_COMPONENT, 0, IID_IVerticalCoordinateSystem);
    if (!source) return Error(E_INVALIDARG, VX_MSG_VCS_UNIT, 0, IID_IVerticalCoordinateSystem);
    if (!m_definition) return Error(VX_E_UNDEFINED, VX_MSG_AUTHORITY_UNDEFINED, 0, IID_IVerticalCoordinateSystem);
    // Works on a converted clone, so a refusal by the engine leaves the current unit and
    // parameters in place.
    qv_struct_t* converted = qv_vertcs_clone_alterunits(m_definition, source);
    if (!converted) return Error(VX_E_DEFINE_REFUSED, VX_MSG_DEFINE_REFUSED, 0, IID_IVerticalCoordinateSystem);
    ReplaceDefinition(converted);
    return S_OK;
  });
}

// Returns a pointer into m_definition, not a copy: SetParameter writes through it, and it must not
// be deleted or kept after the definition is replaced. Slot and name must both match, ignoring
// case. With slot 0 and "Vertical_Shift", a parameter named "vertical_shift" is found, but one
// named "Direction" in that slot gives null.
qv_struct_t* VerticalCoordinateSystem::FindParameter(int slot, const char* name) {
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  if (qv_vertcs_parameters(m_definition, slots) < 0) return nullptr;
  qv_struct_t* parameter = slots[slot];
  char text[QV_NAME_SIZE] = {};
  if (!parameter || qv_parameter_name(parameter, text) != 0) return nullptr;
  // Guarantees a terminator, so strcasecmp cannot run past the buffer even if the name fills it.
  text[QV_NAME_SIZE - 1] = 0;
  return strcasecmp(text, name) == 0 ? parameter : nullptr;
}

// On failure the caller's value is left untouched.
HRESULT VerticalCoordinateSystem::GetParameter(int slot, const char* name, double* value) {
  if (!value) return E_POINTER;
  qv_struct_t* parameter = FindParameter(slot, name);
  if (!parameter)
    return Error(VX_E_BAD_VALUE, VX_MSG_VCS_PARAMETER_MISSING, 0, IID_IVerticalCoordinateSystem);
  *value = qv_parameter_value(parameter);
  return S_OK;
}

// Changes the value in place; no new definition is built, and a missing parameter is reported
// rather than created.
HRESULT VerticalCoordinateSystem::SetParameter(int slot, const char* name, double value) {
  qv_struct_t* parameter = FindParameter(slot, name);
  if (!parameter)
    return Error(VX_E_BAD_VALUE, VX_MSG_VCS_PARAMETER_MISSING, 0, IID_IVerticalCoordinateSystem);
  // The engine keeps finite values only; a refused value is reported.
  if (qv_parameter_value_set(parameter, value) != 0)
    return Error(E_INVALIDARG, slot == c_shiftSlot ? VX_MSG_VCS_SHIFT : VX_MSG_VCS_DIRECTION, 0,
                 IID_IVerticalCoordinateSystem);
  return S_OK;
}

HRESULT VerticalCoordinateSystem::get_VerticalShift(double* shift) { return GetParameter(c_shiftSlot, c_shiftName, shift); }

HRESULT VerticalCoordinateSystem::put_VerticalShift(double shift) {
  return SetParameter(c_shiftSlot, c_shiftName, shift);
}

// The engine stores the direction as a double, so a definition may hold a fraction: 1.9 is
// returned as 1 and -0.5 as 0.
HRESULT VerticalCoordinateSystem::get_PositiveDirection(int* direction) {
  if (!direction) return E_POINTER;
  double value = 0;
  HRESULT hr = GetParameter(c_directionSlot, c_directionName, &value);
  if (FAILED(hr)) return hr;
  // Truncated toward zero; values outside int range are clamped instead of overflowing.
  double truncated = std::trunc(value);
  // The negated comparison is also true for NaN, which therefore becomes -2147483648. Written as a
  // plain less-than, it would let NaN reach the cast, whose result is then undefined.
  if (!(truncated >= -2147483648.0)) truncated = -2147483648.0;
  if (truncated > 2147483647.0) truncated = 2147483647.0;
  *direction = static_cast<int>(truncated);
  return S_OK;
}

// A double represents each 32-bit int exactly, so the getter returns the same number that was set.
HRESULT VerticalCoordinateSystem::put_PositiveDirection(int direction) {
  return SetParameter(c_directionSlot, c_directionName, static_cast<double>(direction));
}

// The caller's array must have room for QV_PARAMETER_SLOTS pointers. The local slots start as
// null, so one the engine does not fill is passed on as null.
HRESULT VerticalCoordinateSystem::GetParameters(IParameter** parameters) {
  return vxGuard(this, IID_IVerticalCoordinateSystem, [&]() -> HRESULT {
    if (!parameters) return E_POINTER;
    qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
    qv_vertcs_parameters(m_definition, slots);
    return Parameter::s_CopyOut(slots, parameters);
  });
}

HRESULT VerticalCoordinateSystem::GetParameters(SAFEARRAY** parameters) {
  return vxGuard(this, IID_IVerticalCoordinateSystem, [&]() -> HRESULT {
    if (!parameters || !*parameters) return E_POINTER;
    SAFEARRAY* array = *parameters;
    // The array must hold at least 16 interface pointers before anything is written into it.
    VARTYPE type = VT_EMPTY;
    LONG lower = 0, upper = -1;
    // The element count is computed in 64 bits because the bounds may span the whole LONG range.
    // Bounds 0 to 15 give 16 and pass; bounds 1 to 15 give 15 and are refused. Only VT_UNKNOWN
    // arrays are accepted, since the elements are released and overwritten as IUnknown pointers.
    if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_UNKNOWN ||
        SafeArrayGetElemsize(array) != sizeof(IUnknown*) || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(array, 1, &upper)) ||
        static_cast<int64_t>(upper) - static_cast<int64_t>(lower) + 1 < QV_PARAMETER_SLOTS)
      return E_INVALIDARG;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data)) || !data) return E_INVALIDARG;
    // Collected in a local array first, so that a failure leaves the caller's elements as they
    // were. The argument type selects the plain pointer overload above.
    IParameter* local[QV_PARAMETER_SLOTS] = {};
    HRESULT hr = GetParameters(local);
    if (SUCCEEDED(hr)) {
      auto* elements = static_cast<IUnknown**>(data);
      for (int i = 0; i < QV_PARAMETER_SLOTS; ++i) {
        if (elements[i]) elements[i]->Release();  // what the caller's array held is replaced
        // The reference moves from local to the array, hence no AddRef. Elements beyond
        // QV_PARAMETER_SLOTS in a longer array keep their contents.
        elements[i] = local[i];
      }
    }
    // Needed on the failure path too: an array left locked cannot be resized or destroyed by its
    // owner.
    SafeArrayUnaccessData(array);
    return hr;
  });
}

// ---- definition ------------------------------------------------------------------------

HRESULT VerticalCoordinateSystem::DefineEx(BSTR name, BSTR alias, BSTR abbreviation, BSTR remarks, BSTR usage,
                                           IHVDatum* datum, ILinearUnit* unit, double* verticalShift,
                                           int* positiveDirection) {
  // A null argument means "keep": the datum, unit, shift and direction then come from the current
  // definition, and the usage stays as it is.
  return vxGuard(this, IID_IVerticalCoordinateSystemEdit, [&]() -> HRESULT {
    const qv_struct_t* datumSource = nullptr;
    // Kind 0 is passed because two kinds of datum are acceptable; the check that follows narrows
    // it to those.
    HRESULT hr = PartDefinition(datum, 0, qv_vertcs_hvdatum(m_definition), IID_IVerticalCoordinateSystemEdit,
                                datumSource);
    if (FAILED(hr)) return hr;
    if (datum) {
      int kind = qv_kind(datumSource);
      // Dropping the source makes datumCopy null below, so a datum of the wrong kind ends in
      // VX_E_DEFINE_REFUSED.
      if (kind != QV_KIND_DATUM && kind != QV_KIND_VDATUM) datumSource = nullptr;
    }
    const qv_struct_t* unitSource = nullptr;
    hr = PartDefinition(unit, QV_KIND_UNIT, qv_vertcs_unit(m_definition), IID_IVerticalCoordinateSystemEdit,
                        unitSource);
    if (FAILED(hr)) return hr;
    // What may throw or fail comes before the parts are copied, so that nothing leaks.
    NameBuffer newName = NewName(name, "VCS");
    BString usageCopy;
    // An empty usage clears the text, while a null one leaves it alone. The copy is made now and
    // only moved into m_usage at the end, when nothing can fail any more.
    if (usage && !(usageCopy = usage[0] ? usage : L"").Get()) return E_OUTOFMEMORY;
    qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
    qv_vertcs_parameters(m_definition, slots);
    // Only the shift and direction slots are filled; the others stay null in the new definition.
    // With a shift of 2.5 given and no direction, the shift is created new with 2.5 and the
    // direction is cloned from the current definition.
    qv_struct_t* parameters[QV_PARAMETER_SLOTS] = {};
    parameters[c_shiftSlot] = verticalShift ? qv_parameter_new(c_shiftName, *verticalShift)
                                            : qv_parameter_clone(slots[c_shiftSlot]);
    parameters[c_directionSlot] = positiveDirection
                                      ? qv_parameter_new(c_directionName, static_cast<double>(*positiveDirection))
                                      : qv_parameter_clone(slots[c_directionSlot]);
    // Clones are needed because the sources still belong to the argument objects or to
    // m_definition, while qv_vertcs_new takes ownership of what it receives.
    qv_struct_t* datumCopy = datumSource ? qv_hvdatum_clone(datumSource) : nullptr;
    qv_struct_t* unitCopy = unitSource ? qv_unit_clone(unitSource) : nullptr;
    // All four parts are required. Until the engine takes them over they belong to this method, so
    // those that were made are deleted here.
    if (!datumCopy || !unitCopy || !parameters[c_shiftSlot] || !parameters[c_directionSlot]) {
      qv_struct_del(datumCopy);
      qv_struct_del(unitCopy);
      qv_struct_del(parameters[c_shiftSlot]);
      qv_struct_del(parameters[c_directionSlot]);
      return Error(VX_E_DEFINE_REFUSED, VX_MSG_DEFINE_REFUSED, 0, IID_IVerticalCoordinateSystemEdit);
    }
    // The engine takes over every part, also when it refuses; a refusal leaves the object as it was.
    hr = TakeDefinition(qv_vertcs_new(newName.text, datumCopy, parameters, unitCopy), alias, abbreviation, remarks,
                        IID_IVerticalCoordinateSystemEdit);
    if (FAILED(hr)) return hr;
    // The previous code described the definition that has just been replaced. It is reset only
    // after success, so a refused call keeps the code as well.
    m_factoryCode = 0;
    if (usage) m_usage = std::move(usageCopy);
    return S_OK;
  });
}

HRESULT VerticalCoordinateSystem::Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks,
                                         VARIANT* usage, VARIANT* datum, VARIANT* unit, VARIANT* verticalShift,
                                         VARIANT* positiveDirection) {
  // The order of the five strings here, and of their messages, must match the Arg indexes in the
  // DefineEx call.
  DefineStrings<5> strings;
  HRESULT hr = ConvertStrings(strings, {name, alias, abbreviation, remarks, usage},
                              {VX_MSG_VCS_NAME, VX_MSG_VCS_ALIAS, VX_MSG_VCS_ABBREVIATION, VX_MSG_VCS_REMARKS,
                               VX_MSG_VCS_USAGE},
                              IID_IVerticalCoordinateSystemEdit);
  if (FAILED(hr)) return hr;
  ComPtr<IHVDatum> datumObject;
  ComPtr<ILinearUnit> unitObject;
  // Filled by both conversions but not read: an absent datum or unit leaves its pointer null,
  // which DefineEx already takes as "keep".
  bool present = false;
  if (FAILED(vxVariantToInterface(datum, IID_IHVDatum, datumObject.VoidAddress(), present)))
    return Error(E_INVALIDARG, VX_MSG_VCS_DATUM, 0, IID_IVerticalCoordinateSystemEdit);
  if (FAILED(vxVariantToInterface(unit, IID_ILinearUnit, unitObject.VoidAddress(), present)))
    return Error(E_INVALIDARG, VX_MSG_VCS_UNIT, 0, IID_IVerticalCoordinateSystemEdit);
  double shift = 0;
  // A separate flag is needed because 0 is a valid shift. An absent argument becomes a null
  // pointer and keeps the old value, whereas an explicit 0 is passed by address and stored. The
  // direction works the same way.
  bool hasShift = false;
  if (FAILED(vxVariantToDouble(verticalShift, shift, hasShift)))
    return Error(E_INVALIDARG, VX_MSG_VCS_SHIFT, 0, IID_IVerticalCoordinateSystemEdit);
  int direction = 0;
  bool hasDirection = false;
  if (FAILED(vxVariantToInt(positiveDirection, direction, hasDirection)))
    return Error(E_INVALIDARG, VX_MSG_VCS_DIRECTION, 0, IID_IVerticalCoordinateSystemEdit);
  return DefineEx(strings.Arg(0), strings.Arg(1), strings.Arg(2), strings.Arg(3), strings.Arg(4), datumObject.Get(),
                  unitObject.Get(), hasShift ? &shift : nullptr, hasDirection ? &direction : nullptr);
}

}  // namespace KOVA
