// Stub bodies of what is not built yet; each block goes when its file is written.
#include "framework/Messages.h"
#include "spatialref/transformations/CompositeGeoTransformation.h"
#include "spatialref/transformations/GeoTransformationMethods.h"
#include "spatialref/transformations/GeoTransformationOperationSet.h"

// ==== GeoTransformation.cpp ====
// ==== end GeoTransformation.cpp ====

// ==== GeoTransformationPoints.cpp ====
// ==== end GeoTransformationPoints.cpp ====

// ==== GeoTransformationForms.cpp ====
// ==== end GeoTransformationForms.cpp ====

// ==== GeoTransformationMethods.cpp ====
// ==== end GeoTransformationMethods.cpp ====

// ==== GeoTransformation.cpp ====
GeoTransformation::GeoTransformation(IUnknown* outer) : Unknown(outer) {}
GeoTransformation::GeoTransformation(qv_struct_t* /*definition*/) : Unknown(nullptr) {}
GeoTransformation::GeoTransformation(const GeoTransformation& /*other*/) : Unknown(nullptr) {}
GeoTransformation::~GeoTransformation() {}
HRESULT GeoTransformation::InternalQueryInterface(REFIID iid, void** out) { return Unknown::InternalQueryInterface(iid, out); }
HRESULT GeoTransformation::GetCLSID(CLSID* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::get_Name(BSTR* /*name*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::put_Name(BSTR /*name*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::put_GridDatasetName(BSTR /*name*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::get_GridDatasetName(BSTR* /*name*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::Load() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::Unload() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::GetClassID(CLSID* /*clsid*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::IsDirty() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::GetSizeMax(ULARGE_INTEGER* /*size*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::Clone(IClone** /*copy*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::Assign(IClone* /*source*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::IsEqual(IClone* /*other*/, VARIANT_BOOL* /*equal*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::IsIdentical(IClone* /*other*/, VARIANT_BOOL* /*identical*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::get_GeoTransformationImpl(LONG_PTR* /*impl*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::get_AuthorityName(BSTR* /*name*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::get_Version(BSTR* /*version*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::get_Code(LONG* /*code*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::Define(BSTR /*name*/, LONG /*code*/, BSTR /*version*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
int32_t GeoTransformation::GetFactoryCode() { return -1; }
HRESULT GeoTransformation::EngineFailure(int /*status*/, REFIID iid) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, iid); }
void GeoTransformation::ReplaceDefinition(qv_struct_t* /*definition*/) {  }
// ==== end GeoTransformation.cpp ====

// ==== GeoTransformationEnds.cpp ====
HRESULT GeoTransformation::GetSpatialReferences(ISpatialReference** /*from*/, ISpatialReference** /*to*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::PutSpatialReferences(ISpatialReference* /*from*/, ISpatialReference* /*to*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::get_PrimeMeridianDelta(double* /*delta*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::GetGCSs(IGeographicCoordinateSystem** /*from*/, IGeographicCoordinateSystem** /*to*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
void GeoTransformation::UpdateSpatialReferences() {  }
void GeoTransformation::ClearSpatialReferences() {  }
// ==== end GeoTransformationEnds.cpp ====

// ==== GeoTransformationPoints.cpp ====
HRESULT GeoTransformation::TransformMeasuresFF(kovaTransformDirection /*direction*/, LONG /*count*/, double* /*in*/, double* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::TransformMeasuresFI(kovaTransformDirection /*direction*/, LONG /*count*/, double* /*in*/, LONG* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::TransformMeasuresIF(kovaTransformDirection /*direction*/, LONG /*count*/, LONG* /*in*/, double* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::TransformMeasuresII(kovaTransformDirection /*direction*/, LONG /*count*/, LONG* /*in*/, LONG* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::TransformPointsFF(kovaTransformDirection /*direction*/, LONG /*count*/, double* /*in*/, double* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::TransformPointsFI(kovaTransformDirection /*direction*/, LONG /*count*/, double* /*in*/, LONG* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::TransformPointsIF(kovaTransformDirection /*direction*/, LONG /*count*/, LONG* /*in*/, double* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::TransformPointsII(kovaTransformDirection /*direction*/, LONG /*count*/, LONG* /*in*/, LONG* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::TransformMeasuresFF(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::TransformMeasuresFI(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::TransformMeasuresIF(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::TransformMeasuresII(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::TransformPointsFF(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::TransformPointsFI(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::TransformPointsIF(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::TransformPointsII(kovaTransformDirection /*direction*/, SAFEARRAY** /*in*/, SAFEARRAY** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
// ==== end GeoTransformationPoints.cpp ====

// ==== GeoTransformationForms.cpp ====
HRESULT GeoTransformation::Load(IStream* /*stream*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::Save(IStream* /*stream*/, BOOL /*clearDirty*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::Serialize(IXMLSerializeData* /*data*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::Deserialize(IXMLSerializeData* /*data*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::get_MinNamespaceSupported(BSTR* /*ns*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::IsSupportedAtVersion(LONG /*version*/, VARIANT_BOOL* /*supported*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
HRESULT GeoTransformation::ConvertToSupportedObject(LONG /*version*/, VARIANT* /*object*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeoTransformation); }
// ==== end GeoTransformationForms.cpp ====


// ==== GeoTransformationMethods.cpp ====
GeoTransformation* vxNewGeoTransformationForMethod(qv_struct_t* /*definition*/) { return nullptr; }
// ==== end GeoTransformationMethods.cpp ====
