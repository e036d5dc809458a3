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

// ==== PrecisionModel.cpp ====
PrecisionModel::PrecisionModel(UnknownErrorBase* owner, PrecisionPolicy* policy) : m_owner(owner), m_policy(policy), m_pair{}, m_tolerance{} {}
PrecisionModel::~PrecisionModel() {}
HRESULT PrecisionModel::CopyFrom(const PrecisionModel& /*source*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::CopyPairFrom(const HxCoordRefEx* /*pair*/) { return E_NOTIMPL; }
void PrecisionModel::DropGrid() {  }
HRESULT PrecisionModel::get_PrecisionImpl(LONG_PTR* /*impl*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::get_PrecisionExImpl(LONG_PTR* /*impl*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::HasXYPrecision(VARIANT_BOOL* /*has*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::HasZPrecision(VARIANT_BOOL* /*has*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::HasMPrecision(VARIANT_BOOL* /*has*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::IsPrecisionEqual(ISpatialReference* /*other*/, VARIANT_BOOL* /*equal*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::SetFalseOriginAndUnits(double /*falseX*/, double /*falseY*/, double /*xyUnits*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::SetZFalseOriginAndUnits(double /*falseZ*/, double /*zUnits*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::SetMFalseOriginAndUnits(double /*falseM*/, double /*mUnits*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::GetFalseOriginAndUnits(double* /*falseX*/, double* /*falseY*/, double* /*xyUnits*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::GetZFalseOriginAndUnits(double* /*falseZ*/, double* /*zUnits*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::GetMFalseOriginAndUnits(double* /*falseM*/, double* /*mUnits*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::GetDomain(double* /*xMin*/, double* /*xMax*/, double* /*yMin*/, double* /*yMax*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::SetDomain(double /*xMin*/, double /*xMax*/, double /*yMin*/, double /*yMax*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::GetZDomain(double* /*zMin*/, double* /*zMax*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::SetZDomain(double /*zMin*/, double /*zMax*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::GetMDomain(double* /*mMin*/, double* /*mMax*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::SetMDomain(double /*mMin*/, double /*mMax*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::IsXYPrecisionEqual(ISpatialReference* /*other*/, VARIANT_BOOL* /*equal*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::IsMPrecisionEqual(ISpatialReference* /*other*/, VARIANT_BOOL* /*equal*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::IsZPrecisionEqual(ISpatialReference* /*other*/, VARIANT_BOOL* /*equal*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::ApplyXYPrecision(LONG /*count*/, WKSPoint* /*points*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::ApplyPrecision(LONG /*count*/, WKSPoint* /*points*/, double* /*ms*/, double* /*zs*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::ApplyXYPrecision(SAFEARRAY** /*points*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::ApplyPrecision(SAFEARRAY** /*points*/, SAFEARRAY** /*ms*/, SAFEARRAY** /*zs*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::get_UsePrecision(VARIANT_BOOL* /*use*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::put_UsePrecision(VARIANT_BOOL /*use*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::get_IsHighPrecision(VARIANT_BOOL* /*high*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::put_IsHighPrecision(VARIANT_BOOL /*high*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::get_PrecisionLocked(VARIANT_BOOL* /*locked*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::put_PrecisionLocked(VARIANT_BOOL /*locked*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::SetDefaultXYTolerance() { return E_NOTIMPL; }
HRESULT PrecisionModel::SetMinimumXYTolerance() { return E_NOTIMPL; }
HRESULT PrecisionModel::get_XYTolerance(double* /*tolerance*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::put_XYTolerance(double /*tolerance*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::SetDefaultZTolerance() { return E_NOTIMPL; }
HRESULT PrecisionModel::SetMinimumZTolerance() { return E_NOTIMPL; }
HRESULT PrecisionModel::get_ZTolerance(double* /*tolerance*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::put_ZTolerance(double /*tolerance*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::SetDefaultMTolerance() { return E_NOTIMPL; }
HRESULT PrecisionModel::SetMinimumMTolerance() { return E_NOTIMPL; }
HRESULT PrecisionModel::get_MTolerance(double* /*tolerance*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::put_MTolerance(double /*tolerance*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::get_XYToleranceValid(kovaSRToleranceEnum* /*valid*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::get_ZToleranceValid(kovaSRToleranceEnum* /*valid*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::get_MToleranceValid(kovaSRToleranceEnum* /*valid*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::IsXYToleranceEqual(ISpatialReference* /*other*/, VARIANT_BOOL* /*equal*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::IsMToleranceEqual(ISpatialReference* /*other*/, VARIANT_BOOL* /*equal*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::IsZToleranceEqual(ISpatialReference* /*other*/, VARIANT_BOOL* /*equal*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::put_XYResolution(VARIANT_BOOL /*standardUnits*/, double /*resolution*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::get_XYResolution(VARIANT_BOOL /*standardUnits*/, double* /*resolution*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::SetDefaultXYResolution() { return E_NOTIMPL; }
HRESULT PrecisionModel::put_ZResolution(VARIANT_BOOL /*standardUnits*/, double /*resolution*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::get_ZResolution(VARIANT_BOOL /*standardUnits*/, double* /*resolution*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::SetDefaultZResolution() { return E_NOTIMPL; }
HRESULT PrecisionModel::put_MResolution(double /*resolution*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::get_MResolution(double* /*resolution*/) { return E_NOTIMPL; }
HRESULT PrecisionModel::SetDefaultMResolution() { return E_NOTIMPL; }
// ==== end PrecisionModel.cpp ====
