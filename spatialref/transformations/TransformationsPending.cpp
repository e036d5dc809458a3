// Stub bodies of what is not built yet; each block goes when its file is written.
#include "framework/Messages.h"
#include "spatialref/transformations/CompositeGeoTransformation.h"
#include "spatialref/transformations/GeoTransformationMethods.h"
#include "spatialref/transformations/GeoTransformationOperationSet.h"


// ==== CompositeGeoTransformation.cpp ====
// ==== end CompositeGeoTransformation.cpp ====

// ==== CompositeGeoTransformationForms.cpp ====
// ==== end CompositeGeoTransformationForms.cpp ====

// ==== CompositeGeoTransformation.cpp ====
CompositeGeoTransformation::CompositeGeoTransformation(IUnknown* outer) : Unknown(outer) {}
CompositeGeoTransformation::~CompositeGeoTransformation() {}
HRESULT CompositeGeoTransformation::InternalQueryInterface(REFIID iid, void** out) { return Unknown::InternalQueryInterface(iid, out); }
HRESULT CompositeGeoTransformation::GetCLSID(CLSID* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformMeasuresFF(kovaTransformDirection /*direction*/, LONG /*count*/, double* /*in*/, double* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformMeasuresFI(kovaTransformDirection /*direction*/, LONG /*count*/, double* /*in*/, LONG* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformMeasuresIF(kovaTransformDirection /*direction*/, LONG /*count*/, LONG* /*in*/, double* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformMeasuresII(kovaTransformDirection /*direction*/, LONG /*count*/, LONG* /*in*/, LONG* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformPointsFF(kovaTransformDirection /*direction*/, LONG /*count*/, double* /*in*/, double* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformPointsFI(kovaTransformDirection /*direction*/, LONG /*count*/, double* /*in*/, LONG* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformPointsIF(kovaTransformDirection /*direction*/, LONG /*count*/, LONG* /*in*/, double* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformPointsII(kovaTransformDirection /*direction*/, LONG /*count*/, LONG* /*in*/, LONG* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformMeasuresFF(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformMeasuresFI(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformMeasuresIF(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformMeasuresII(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformPointsFF(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformPointsFI(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformPointsIF(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::TransformPointsII(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::get_Name(BSTR* /*name*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::put_Name(BSTR /*name*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::GetSpatialReferences(ISpatialReference** /*from*/, ISpatialReference** /*to*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::PutSpatialReferences(ISpatialReference* /*from*/, ISpatialReference* /*to*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::Add(kovaTransformDirection /*direction*/, IGeoTransformation* /*transformation*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::get_GeoTransformation(LONG /*index*/, IGeoTransformation** /*transformation*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::get_TransformationDirection(LONG /*index*/, kovaTransformDirection* /*direction*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::get_Count(LONG* /*count*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::SetEmpty() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::Clone(IClone** /*copy*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::Assign(IClone* /*source*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::IsEqual(IClone* /*other*/, VARIANT_BOOL* /*equal*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::IsIdentical(IClone* /*other*/, VARIANT_BOOL* /*identical*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::get_GeoTransformationImpl(LONG_PTR* /*impl*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::get_PrimeMeridianDelta(double* /*delta*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::GetGCSs(IGeographicCoordinateSystem** /*from*/, IGeographicCoordinateSystem** /*to*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
// ==== end CompositeGeoTransformation.cpp ====

// ==== CompositeGeoTransformationForms.cpp ====
HRESULT CompositeGeoTransformation::GetClassID(CLSID* /*clsid*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::IsDirty() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::Load(IStream* /*stream*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::Save(IStream* /*stream*/, BOOL /*clearDirty*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::GetSizeMax(ULARGE_INTEGER* /*size*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::Serialize(IXMLSerializeData* /*data*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::Deserialize(IXMLSerializeData* /*data*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
HRESULT CompositeGeoTransformation::get_MinNamespaceSupported(BSTR* /*ns*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_ICompositeGeoTransformation); }
// ==== end CompositeGeoTransformationForms.cpp ====

// ==== GeoTransformationClasses.cpp ====
bool vxIsGeoTransformationClass(REFCLSID /*clsid*/) { return false; }
HRESULT vxCreateGeoTransformationByClass(REFCLSID /*clsid*/, IGeoTransformation** transformation) {
  if (transformation) *transformation = nullptr;
  return E_NOTIMPL;
}
// ==== end GeoTransformationClasses.cpp ====

// ==== GeoTransformationOperationSet.cpp ====
GeoTransformationOperationSet::GeoTransformationOperationSet(IUnknown* outer) : Unknown(outer) {}
GeoTransformationOperationSet::~GeoTransformationOperationSet() {}
HRESULT GeoTransformationOperationSet::InternalQueryInterface(REFIID iid, void** out) { return Unknown::InternalQueryInterface(iid, out); }
HRESULT GeoTransformationOperationSet::GetCLSID(CLSID* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformationOperationSet); }
HRESULT GeoTransformationOperationSet::Set(kovaTransformDirection /*direction*/, IGeoTransformation* /*transformation*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformationOperationSet); }
HRESULT GeoTransformationOperationSet::Get(IGeographicCoordinateSystem* /*from*/, IGeographicCoordinateSystem* /*to*/, kovaTransformDirection* /*direction*/, IGeoTransformation** /*transformation*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformationOperationSet); }
HRESULT GeoTransformationOperationSet::Find(kovaTransformDirection /*direction*/, IGeoTransformation* /*transformation*/, VARIANT_BOOL* /*found*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformationOperationSet); }
HRESULT GeoTransformationOperationSet::Remove(kovaTransformDirection /*direction*/, IGeoTransformation* /*transformation*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformationOperationSet); }
HRESULT GeoTransformationOperationSet::RemoveByKey(IGeographicCoordinateSystem* /*from*/, IGeographicCoordinateSystem* /*to*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformationOperationSet); }
HRESULT GeoTransformationOperationSet::Next(kovaTransformDirection* /*direction*/, IGeoTransformation** /*transformation*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformationOperationSet); }
HRESULT GeoTransformationOperationSet::Reset() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformationOperationSet); }
HRESULT GeoTransformationOperationSet::RemoveAll() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformationOperationSet); }
HRESULT GeoTransformationOperationSet::get_Count(LONG* /*count*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformationOperationSet); }
int32_t GeoTransformationOperationSet::FindXForm(IGeographicCoordinateSystem* /*from*/, IGeographicCoordinateSystem* /*to*/) { return -1; }
int32_t GeoTransformationOperationSet::FindXForm(kovaTransformDirection /*direction*/, IGeoTransformation* /*transformation*/) { return -1; }
bool GeoTransformationOperationSet::s_SpatialReferencesAreEqualFast(ISpatialReference* /*a*/, ISpatialReference* /*b*/) { return false; }
// ==== end GeoTransformationOperationSet.cpp ====


