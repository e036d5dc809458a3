// Stub bodies of operations not written yet; each block goes when its file is written.
#include "framework/Messages.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/ProjectedCoordinateSystem.h"
#include "spatialref/PrecisionModel.h"

// ==== CoordSysForms.cpp ====
HRESULT GeographicCoordinateSystem::get_KOVASpatialReferenceSize(LONG* /*bytes*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::ImportFromKOVASpatialReference(BSTR /*text*/, LONG* /*bytesRead*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::ExportToKOVASpatialReference(wchar_t* /*buffer*/, LONG* /*bytesWritten*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::ExportToKOVASpatialReference(BSTR* /*text*/, LONG* /*bytesWritten*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::ExportToKOVASpatialReference2(BSTR* /*text*/, LONG* /*bytesWritten*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::get_PRJSpatialReferenceSize(LONG* /*bytes*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::ImportSpatialReferenceFromPRJ(wchar_t* /*text*/, LONG* /*bytesRead*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::ExportSpatialReferenceToPRJ(wchar_t* /*buffer*/, LONG* /*bytesWritten*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::ExportSpatialReferenceToPRJ(BSTR* /*text*/, LONG* /*bytesWritten*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::GetClassID(CLSID* /*clsid*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::IsDirty() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::Load(IStream* /*stream*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::Save(IStream* /*stream*/, BOOL /*clearDirty*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::GetSizeMax(ULARGE_INTEGER* /*size*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::GetPrecisionSizeMax(LONG* /*size*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::LoadPrecision(IStream* /*stream*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::SavePrecision(IStream* /*stream*/, LONG /*unused*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::Serialize(IXMLSerializeData* /*data*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::Deserialize(IXMLSerializeData* /*data*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT GeographicCoordinateSystem::get_MinNamespaceSupported(BSTR* /*ns*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_KOVASpatialReferenceSize(LONG* /*bytes*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::ImportFromKOVASpatialReference(BSTR /*text*/, LONG* /*bytesRead*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::ExportToKOVASpatialReference(wchar_t* /*buffer*/, LONG* /*bytesWritten*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::ExportToKOVASpatialReference(BSTR* /*text*/, LONG* /*bytesWritten*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::ExportToKOVASpatialReference2(BSTR* /*text*/, LONG* /*bytesWritten*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_PRJSpatialReferenceSize(LONG* /*bytes*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::ImportSpatialReferenceFromPRJ(wchar_t* /*text*/, LONG* /*bytesRead*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::ExportSpatialReferenceToPRJ(wchar_t* /*buffer*/, LONG* /*bytesWritten*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::ExportSpatialReferenceToPRJ(BSTR* /*text*/, LONG* /*bytesWritten*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetClassID(CLSID* /*clsid*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::IsDirty() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::Load(IStream* /*stream*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::Save(IStream* /*stream*/, BOOL /*clearDirty*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetSizeMax(ULARGE_INTEGER* /*size*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetPrecisionSizeMax(LONG* /*size*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::LoadPrecision(IStream* /*stream*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::SavePrecision(IStream* /*stream*/, LONG /*unused*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::Serialize(IXMLSerializeData* /*data*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::Deserialize(IXMLSerializeData* /*data*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_MinNamespaceSupported(BSTR* /*ns*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
// ==== end CoordSysForms.cpp ====

// ==== CoordSysHints.cpp ====
HRESULT GeographicCoordinateSystem::ProjectionHint(IGeometry* /*geometry*/, ISpatialReference* /*target*/, kovaTransformDirection* /*direction*/, ITransformation** /*transformation*/, LONG* /*hint*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IGeographicCoordinateSystem); }
void GeographicCoordinateSystem::FindGeoTransformation(ISpatialReference* /*target*/, kovaTransformDirection* /*direction*/, ITransformation** /*transformation*/) {  }
HRESULT ProjectedCoordinateSystem::ProjectionHint(IGeometry* /*geometry*/, ISpatialReference* /*target*/, kovaTransformDirection* /*direction*/, ITransformation** /*transformation*/, LONG* /*hint*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
// ==== end CoordSysHints.cpp ====


// ==== ProjectedCoordinateSystemHorizon.cpp ====
HRESULT ProjectedCoordinateSystem::get_HorizonCount(LONG* /*count*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_Horizon(LONG /*index*/, kovaSRHorizon* /*horizon*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetHorizon(WKSEnvelope* /*envelope*/, VARIANT_BOOL* /*flag*/, IGeometry** /*polygon*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetShiftedHorizon(int /*shift*/, IGeometry** /*polygon*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetPCSHorizon(WKSEnvelope* /*envelope*/, VARIANT_BOOL* /*flag*/, IGeometry** /*polygon*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetCentralLongitude(double* /*longitude*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetNorthPole(WKSPoint* /*pole*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetSouthPole(WKSPoint* /*pole*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetNorthPoleLocation(kovaSRPoleLocation* /*location*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetSouthPoleLocation(kovaSRPoleLocation* /*location*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetNorthPoleGeometry(kovaSRPoleGeometry* /*geometry*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetSouthPoleGeometry(kovaSRPoleGeometry* /*geometry*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::IsHorizonEdgeDuplicated(VARIANT_BOOL* /*answer*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::IsHorizonConvexHull(VARIANT_BOOL* /*answer*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::IsHorizonEntireWorld(VARIANT_BOOL* /*answer*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::IsCentralLongitudeVertical(VARIANT_BOOL* /*answer*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetCentralLongitudeVertices(LONG* /*count*/, WKSPoint** /*vertices*/, LONG* /*partCount*/, LONG** /*partSizes*/, VARIANT_BOOL* /*vertical*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::ConstructFromHorizon() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::UpdatePCSInfo(int /*flags*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::UpdatePCSHorizon() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::UpdateGCSHorizon() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::UpdateCentralLongitudeVertices() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
void ProjectedCoordinateSystem::FreePCSInfo() {  }
// ==== end ProjectedCoordinateSystemHorizon.cpp ====
