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
