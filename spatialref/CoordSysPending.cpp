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

// ==== ProjectedCoordinateSystem.cpp ====
ProjectedCoordinateSystem::ProjectedCoordinateSystem(IUnknown* outer) : Unknown(outer), m_precision(this, this) {}
ProjectedCoordinateSystem::ProjectedCoordinateSystem(QV_COORDSYS_EX* /*entry*/, IVerticalCoordinateSystem* /*vcs*/) : Unknown(nullptr), m_precision(this, this) {}
ProjectedCoordinateSystem::ProjectedCoordinateSystem(const ProjectedCoordinateSystem& /*source*/) : Unknown(nullptr), m_precision(this, this) {}
ProjectedCoordinateSystem::~ProjectedCoordinateSystem() {}
HRESULT ProjectedCoordinateSystem::InternalQueryInterface(REFIID /*iid*/, void** /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetCLSID(CLSID* /*out*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_Name(BSTR* /*name*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_Alias(BSTR* /*alias*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_Abbreviation(BSTR* /*abbreviation*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_Remarks(BSTR* /*remarks*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_FactoryCode(LONG* /*code*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_SpatialReferenceImpl(LONG_PTR* /*impl*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_ZCoordinateUnit(ILinearUnit** /*unit*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_ZCoordinateUnit(ILinearUnit* /*unit*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::Changed() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_VerticalCoordinateSystem(IVerticalCoordinateSystem** /*vcs*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::putref_VerticalCoordinateSystem(IVerticalCoordinateSystem* /*vcs*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_Usage(BSTR* /*usage*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_GeographicCoordinateSystem(IGeographicCoordinateSystem** /*gcs*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_Projection(IProjection** /*projection*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetParameters(IParameter** /*parameters*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetParameters(SAFEARRAY** /*parameters*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_CoordinateUnit(ILinearUnit** /*unit*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::Forward(LONG /*count*/, WKSPoint* /*points*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::Forward(SAFEARRAY** /*points*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::Inverse(LONG /*count*/, WKSPoint* /*points*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::Inverse(SAFEARRAY** /*points*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::InverseWithShift(double /*shift*/, LONG /*count*/, WKSPoint* /*points*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::InverseWithShift(double /*shift*/, SAFEARRAY** /*points*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_CentralMeridian(VARIANT_BOOL /*inDegrees*/, double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_CentralMeridian(VARIANT_BOOL /*inDegrees*/, double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_LongitudeOfOrigin(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_LongitudeOfOrigin(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_LatitudeOf1st(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_LatitudeOf1st(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_LatitudeOf2nd(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_LatitudeOf2nd(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_FalseEasting(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_FalseEasting(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_FalseNorthing(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_FalseNorthing(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_CentralParallel(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_CentralParallel(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_StandardParallel1(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_StandardParallel1(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_StandardParallel2(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_StandardParallel2(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_LongitudeOf1st(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_LongitudeOf1st(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_LongitudeOf2nd(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_LongitudeOf2nd(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_ScaleFactor(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_ScaleFactor(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_Azimuth(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_Azimuth(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_LongitudeOfCenter(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_LongitudeOfCenter(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_LatitudeOfCenter(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_LatitudeOfCenter(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_PseudoStandardParallel1(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_PseudoStandardParallel1(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_XScaleFactor(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_XScaleFactor(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_YScaleFactor(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_YScaleFactor(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_Rotation(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_Rotation(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_LatitudeOfOrigin(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_LatitudeOfOrigin(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_Height(double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::put_Height(double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetGCSParams(double* /*halfTurn*/, double* /*smallAngle*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::PutLinearAndAngularUnits(ILinearUnit* /*linear*/, IAngularUnit* /*angular*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::IsEqualNoNames(IProjectedCoordinateSystem* /*other*/, VARIANT_BOOL* /*equal*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::GetMeter(double* /*unitsPerMeter*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::DefineEx(wchar_t* /*name*/, wchar_t* /*alias*/, wchar_t* /*abbreviation*/, wchar_t* /*remarks*/, wchar_t* /*usage*/, IGeographicCoordinateSystem* /*gcs*/, ILinearUnit* /*projectedUnit*/, IProjection* /*projection*/, IParameter** /*parameters*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::Define(VARIANT* /*name*/, VARIANT* /*alias*/, VARIANT* /*abbreviation*/, VARIANT* /*remarks*/, VARIANT* /*usage*/, VARIANT* /*gcs*/, VARIANT* /*projectedUnit*/, VARIANT* /*projection*/, VARIANT* /*parameters*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_AuthorityName(BSTR* /*name*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_Version(BSTR* /*version*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::get_Code(LONG* /*code*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::Define(BSTR /*authorityName*/, LONG /*code*/, BSTR /*version*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::Clone(IClone** /*copy*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::Assign(IClone* /*source*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::IsEqual(IClone* /*other*/, VARIANT_BOOL* /*equal*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::IsIdentical(IClone* /*other*/, VARIANT_BOOL* /*identical*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::IsEqualNoVCS(ISpatialReference* /*other*/, VARIANT_BOOL* /*equal*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::IsEqualLeftLongitude(ISpatialReference* /*other*/, VARIANT_BOOL /*compare*/, VARIANT_BOOL* /*equal*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::BasicIsEqual(IClone* /*other*/, VARIANT_BOOL* /*equal*/, bool /*compareVertical*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::UpdateGCS() { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
void ProjectedCoordinateSystem::InvalidateGCS() {  }
HRESULT ProjectedCoordinateSystem::GetParameter(unsigned short /*slot*/, const char* /*name*/, double* /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
HRESULT ProjectedCoordinateSystem::SetParameter(unsigned short /*slot*/, const char* /*name*/, double /*value*/) { return Error(E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, 0, IID_IProjectedCoordinateSystem); }
double ProjectedCoordinateSystem::XYNativePerStandard() { return 0; }
double ProjectedCoordinateSystem::DefaultXYResolution(bool /*highPrecision*/) { return 0; }
double ProjectedCoordinateSystem::DefaultXYTolerance() { return 0; }
void ProjectedCoordinateSystem::BeforeSetXYGrid() {  }
bool ProjectedCoordinateSystem::RaiseToleranceAfterSetXY(double /*tolerance*/, double /*units*/) { return false; }
unsigned short ProjectedCoordinateSystem::SetFalseOriginMessage(HRESULT /*hr*/) { return 0; }
double ProjectedCoordinateSystem::ZMetersPerUnit() { return 0; }
bool ProjectedCoordinateSystem::ComparableGrid(ISpatialReference* /*other*/) { return false; }
// ==== end ProjectedCoordinateSystem.cpp ====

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
