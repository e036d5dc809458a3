// Stub bodies of operations not written yet; each block goes when its file is written.
#include "framework/Messages.h"
#include "spatialref/GeographicCoordinateSystem.h"
#include "spatialref/ProjectedCoordinateSystem.h"
#include "spatialref/PrecisionModel.h"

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
