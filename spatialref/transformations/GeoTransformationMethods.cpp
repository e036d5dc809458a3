// What the ten method classes share beyond the templates of the header: default definitions,
// the class check, parameter slots, and the choice of a class by method name.
#include "spatialref/transformations/GeoTransformationMethods.h"

#include <cstring>

#include "framework/Messages.h"

namespace KOVA {

namespace {

// Engine parameter codes of the parameter-based methods, in slot order (the Molodensky-Badekas
// rotation origin follows the scale difference; there is no parameter 100047 among them).
constexpr int c_parameterCodes[] = {100040, 100041, 100042, 100043, 100044,
                                    100045, 100046, 100048, 100049, 100050};

// The member's default systems: NAD 1927 to NAD 1983.
constexpr int c_defaultFromGCS = 4267;
constexpr int c_defaultToGCS = 4269;

// Slot of the longitude rotation.
constexpr int c_rotationSlot = 5;

}  // namespace

qv_struct_t* vxDefaultGeoTransformation(GeoTransformationDefault kind, int code, int parameterCount) {
  if (kind == GeoTransformationDefault::Predefined) return qv_factory_geogtran(code);
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  const int count = parameterCount < 0 ? 0 : (parameterCount > 10 ? 10 : parameterCount);
  for (int i = 0; i < count; ++i) {
    slots[i] = qv_factory_parameter(c_parameterCodes[i]);
    if (slots[i]) qv_parameter_value_set(slots[i], 0.0);
  }
  bool complete = true;
  for (int i = 0; i < count; ++i) complete = complete && slots[i];
  if (!complete) {
    for (qv_struct_t* p : slots)
      if (p) qv_parameter_del(p);
    return nullptr;
  }
  // qv_geogtran_new takes every part over, also when it refuses one of them.
  return qv_geogtran_new("undefined", qv_factory_geogcs(c_defaultFromGCS), qv_factory_geogcs(c_defaultToGCS),
                         qv_factory_method(code), slots);
}

HRESULT vxCheckGeoTransformationClass(GeoTransformation* self, IClone* other, REFCLSID clsid,
                                      unsigned short message) {
  ComPtr<IPersistStream> persist;
  if (FAILED(persist.QueryFrom(other))) return self->Error(E_INVALIDARG, VX_MSG_GT_NOT_PERSISTABLE, 0, IID_IClone);
  CLSID otherClass = GUID_NULL;
  if (FAILED(persist->GetClassID(&otherClass)) || !IsEqualGUID(otherClass, clsid))
    return self->Error(E_INVALIDARG, message, 0, IID_IClone);
  return S_OK;
}

bool vxSameComIdentity(IUnknown* self, IClone* other) {
  if (!other) return false;
  ComPtr<IUnknown> a, b;
  if (FAILED(a.QueryFrom(self)) || FAILED(b.QueryFrom(other))) return false;
  return a.Get() == b.Get();
}

namespace {

// The answer for an operation on a member without a definition.
HRESULT NoDefinition(GeoTransformation* self, REFIID iid, bool missingIsPointer) {
  return missingIsPointer ? E_POINTER : self->Error(E_FAIL, VX_MSG_GT_UNDEFINED, 0, iid);
}

}  // namespace

HRESULT GeoTransformationParameterAccess::Put(GeoTransformation* self, REFIID iid, bool missingIsPointer,
                                              const double* values, int count) {
  if (!self->Definition()) return NoDefinition(self, iid, missingIsPointer);
  return vxGuard(self, iid, [&]() -> HRESULT {
    // The values go into a copy that then replaces the definition, so that nothing derived
    // from the old values (the factory code, prepared arithmetic) outlives them.
    qv_struct_t* edited = qv_geogtran_clone(self->Definition());
    if (!edited) return E_OUTOFMEMORY;
    qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
    qv_geogtran_parameters(edited, slots);
    for (int i = 0; i < count; ++i) {
      if (!slots[i]) {
        qv_geogtran_del(edited);
        return self->Error(E_FAIL, VX_MSG_GT_PARAMETER_SLOT_EMPTY, 0, iid);
      }
    }
    bool changed = false;
    for (int i = 0; i < count; ++i) {
      changed = changed || qv_parameter_value(slots[i]) != values[i];
      // A value the engine refuses (one no text can carry) fails the whole call, so that no
      // slot keeps an old value while the caller is told it holds the new one.
      if (qv_parameter_value_set(slots[i], values[i]) != 0) {
        qv_geogtran_del(edited);
        return self->Error(E_INVALIDARG, VX_MSG_GT_PARAMETER_VALUE, 0, iid);
      }
    }
    // Other values are no longer the authority's transformation: its code would make the XML
    // form read back the authority's values instead of these.
    if (changed) qv_geogtran_authority_set(edited, nullptr);
    self->ReplaceDefinition(edited);
    return S_OK;
  });
}

HRESULT GeoTransformationParameterAccess::Get(GeoTransformation* self, REFIID iid, bool missingIsPointer,
                                              double* const* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!values[i]) return E_POINTER;
  if (!self->Definition()) return NoDefinition(self, iid, missingIsPointer);
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  qv_geogtran_parameters(self->Definition(), slots);
  // An empty slot (a definition adopted or loaded with fewer parameters) reads as NaN.
  for (int i = 0; i < count; ++i) *values[i] = slots[i] ? qv_parameter_value(slots[i]) : NumericConstants::TheNaN;
  return S_OK;
}

HRESULT LongitudeRotationTransformation::get_Rotation(double* rotation) {
  if (!rotation) return E_POINTER;
  if (!m_definition) return Error(E_POINTER, VX_MSG_GT_UNDEFINED, 0, IID_ILongitudeRotationTransformation);
  qv_struct_t* slots[QV_PARAMETER_SLOTS] = {};
  qv_geogtran_parameters(m_definition, slots);
  *rotation = slots[c_rotationSlot] ? qv_parameter_value(slots[c_rotationSlot]) : NumericConstants::TheNaN;
  return S_OK;
}

HRESULT MolodenskyBadekasTransformation::PutParameters(double dx, double dy, double dz, double rx, double ry,
                                                       double rz, double ds, double ox, double oy, double oz) {
  const double v[] = {dx, dy, dz, rx, ry, rz, ds, ox, oy, oz};
  return GeoTransformationParameterAccess::Put(this, IID_IMolodenskyBadekasTransformation, Traits::missingIsPointer,
                                               v, 10);
}

HRESULT MolodenskyBadekasTransformation::GetParameters(double* dx, double* dy, double* dz, double* rx, double* ry,
                                                       double* rz, double* ds, double* ox, double* oy,
                                                       double* oz) {
  double* v[] = {dx, dy, dz, rx, ry, rz, ds, ox, oy, oz};
  return GeoTransformationParameterAccess::Get(this, IID_IMolodenskyBadekasTransformation, Traits::missingIsPointer,
                                               v, 10);
}

HRESULT MolodenskyBadekasTransformation::IsSupportedAtVersion(LONG version, VARIANT_BOOL* supported) {
  if (!supported) return E_POINTER;
  *supported = version != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT MolodenskyBadekasTransformation::ConvertToSupportedObject(LONG /*version*/, IUnknown** object) {
  if (!object) return E_POINTER;
  *object = nullptr;  // no older form of the method exists
  return S_OK;
}

bool MolodenskyBadekasTransformation::QueryExtra(REFIID iid, void** out) {
  if (!IsEqualGUID(iid, IID_IDocumentVersionSupport)) return false;
  IDocumentVersionSupport* part = this;
  part->AddRef();
  *out = part;
  return true;
}

namespace {

template <class T>
GeoTransformation* NewMember(qv_struct_t* definition) {
  return new (std::nothrow) T(definition);
}

struct MethodClass {
  const char* methodName;
  GeoTransformation* (*make)(qv_struct_t*);
};

// Compared exactly and in this order; the first equal name picks the class.
constexpr MethodClass c_methodClasses[] = {
    {"Position_Vector", &NewMember<PositionVectorTransformation>},
    {"Bursa_Wolf", &NewMember<PositionVectorTransformation>},
    {"Geocentric_Translation", &NewMember<GeocentricTranslation>},
    {"Coordinate_Frame", &NewMember<CoordinateFrameTransformation>},
    {"Molodensky", &NewMember<MolodenskyTransformation>},
    {"Molodensky_Abridged", &NewMember<AbridgedMolodenskyTransformation>},
    {"Molodensky_Badekas", &NewMember<MolodenskyBadekasTransformation>},
    {"Longitude_Rotation", &NewMember<LongitudeRotationTransformation>},
    {"NADCON", &NewMember<NADCONTransformation>},
    {"HARN", &NewMember<HARNTransformation>},
    {"NTv2", &NewMember<NTv2Transformation>},
};

}  // namespace

GeoTransformation* vxNewGeoTransformationForMethod(qv_struct_t* definition) {
  if (!definition) return nullptr;
  const qv_struct_t* method = qv_geogtran_method(definition);
  if (!method) return nullptr;
  char name[QV_NAME_SIZE] = {};
  if (qv_method_name(method, name) < 0) return nullptr;
  name[QV_NAME_SIZE - 1] = '\0';
  for (const MethodClass& entry : c_methodClasses)
    if (std::strcmp(entry.methodName, name) == 0) return entry.make(definition);
  return nullptr;
}

}  // namespace KOVA
