// The allow-list of transformation classes that stored chains and custom transformation files
// may name. Objects are made here, in process, never through the registry: a stored class
// identifier must not be able to load anything but the library's own transformations.
#include <new>

#include "framework/ClassFactory.h"
#include "spatialref/transformations/CompositeGeoTransformation.h"
#include "spatialref/transformations/GeoTransformationMethods.h"
#include "vexa/clsid.h"

namespace KOVA {

namespace {

template <class T>
HRESULT MakeTransformation(IGeoTransformation** out) {
  T* object = ClassCreator<T>::New(nullptr);
  if (!object) return E_OUTOFMEMORY;
  // The new object holds one reference; the query takes a second, the release drops the first.
  HRESULT hr = object->NonDelegatingUnknown()->QueryInterface(IID_IGeoTransformation, reinterpret_cast<void**>(out));
  object->NonDelegatingUnknown()->Release();
  return hr;
}

struct AllowedClass {
  const CLSID* clsid;
  HRESULT (*make)(IGeoTransformation**);
};

const AllowedClass c_allowedClasses[] = {
    {&CLSID_GeoTransformation, &MakeTransformation<GeoTransformation>},
    {&CLSID_GeocentricTranslation, &MakeTransformation<GeocentricTranslation>},
    {&CLSID_CoordinateFrameTransformation, &MakeTransformation<CoordinateFrameTransformation>},
    {&CLSID_PositionVectorTransformation, &MakeTransformation<PositionVectorTransformation>},
    {&CLSID_MolodenskyTransformation, &MakeTransformation<MolodenskyTransformation>},
    {&CLSID_AbridgedMolodenskyTransformation, &MakeTransformation<AbridgedMolodenskyTransformation>},
    {&CLSID_MolodenskyBadekasTransformation, &MakeTransformation<MolodenskyBadekasTransformation>},
    {&CLSID_NADCONTransformation, &MakeTransformation<NADCONTransformation>},
    {&CLSID_HARNTransformation, &MakeTransformation<HARNTransformation>},
    {&CLSID_NTv2Transformation, &MakeTransformation<NTv2Transformation>},
    {&CLSID_LongitudeRotationTransformation, &MakeTransformation<LongitudeRotationTransformation>},
    {&CLSID_CompositeGeoTransformation, &MakeTransformation<CompositeGeoTransformation>},
};

const AllowedClass* FindAllowed(REFCLSID clsid) {
  for (const AllowedClass& c : c_allowedClasses)
    if (IsEqualGUID(clsid, *c.clsid)) return &c;
  return nullptr;
}

}  // namespace

bool vxIsGeoTransformationClass(REFCLSID clsid) { return FindAllowed(clsid) != nullptr; }

HRESULT vxCreateGeoTransformationByClass(REFCLSID clsid, IGeoTransformation** transformation) {
  if (!transformation) return E_POINTER;
  *transformation = nullptr;
  const AllowedClass* c = FindAllowed(clsid);
  if (!c) return E_INVALIDARG;
  try {
    return c->make(transformation);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace KOVA
