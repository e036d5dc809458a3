// A geographic coordinate system: longitudes and latitudes on a datum, in an angular unit,
// with a longitude window, the precision model and an optional vertical coordinate system.
// The definition lives in a cache entry shared by equal objects of the thread.
#pragma once

#include "framework/Unknown.h"
#include "spatialref/CoordSysDeclarations.h"
#include "spatialref/CoordSysEntry.h"
#include "spatialref/PrecisionImpl.h"
#include "spatialref/PrecisionModel.h"
#include "vexa/coordsys.h"

namespace KOVA {

class ProjectedCoordinateSystem;

class GeographicCoordinateSystem : public Unknown,
                                   public IGeographicCoordinateSystem2,
                                   VX_COORDSYS_SHARED_BASES(IGeographicCoordinateSystemEdit,
                                                            IGeographicCoordinateSystemImpl) {
 public:
  // ---- GeographicCoordinateSystem.cpp: object, identity, accessors, window, definition ----
  VX_COORDSYS_OPENING(GeographicCoordinateSystem)

  // IGeographicCoordinateSystem, IGeographicCoordinateSystem2
  HRESULT get_Usage(BSTR* usage) override;
  HRESULT get_Datum(IDatum** datum) override;
  HRESULT get_PrimeMeridian(IPrimeMeridian** primeMeridian) override;
  HRESULT get_CoordinateUnit(IAngularUnit** unit) override;
  HRESULT GetGCSParams(double* halfTurn, double* smallAngle) override;
  HRESULT GetHorizon(WKSEnvelope* horizon) override;
  HRESULT get_AngularConversionFactor(IGeographicCoordinateSystem2* other, double* factor) override;
  HRESULT get_LeftLongitude(VARIANT_BOOL inDegrees, double* longitude) override;
  HRESULT put_LeftLongitude(VARIANT_BOOL inDegrees, double longitude) override;
  HRESULT get_RightLongitude(VARIANT_BOOL inDegrees, double* longitude) override;
  HRESULT put_RightLongitude(VARIANT_BOOL inDegrees, double longitude) override;
  HRESULT put_ExtentHint(WKSEnvelope* extent) override;
  // IGeographicCoordinateSystemEdit
  HRESULT DefineEx(wchar_t* name, wchar_t* alias, wchar_t* abbreviation, wchar_t* remarks, wchar_t* usage,
                   IDatum* datum, IPrimeMeridian* primeMeridian, IAngularUnit* geographicUnit) override;
  HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks, VARIANT* usage,
                 VARIANT* datum, VARIANT* primeMeridian, VARIANT* geographicUnit) override;
  // IGeographicCoordinateSystemImpl
  HRESULT CoordsFromMGRS(wchar_t* text, kovaMGRSModeEnum mode, double* x, double* y) override;
  HRESULT MGRSFromCoords(double x, double y, int precision, short roundUp, kovaMGRSModeEnum mode,
                         BSTR* text) override;
  // ISpatialReferenceAuthority
  VX_DECLARE_ISPATIALREFERENCEAUTHORITY
  // IClone, ICompareCoordinateSystems
  VX_DECLARE_ICLONE_AND_COMPARE
  // ISpatialReferenceResolution
  HRESULT ConstructFromHorizon() override;

  HRESULT BasicIsEqual(IClone* other, VARIANT_BOOL* equal, bool compareVertical);
  // Half turn and small angle from the angular unit: computed on first need and again
  // whenever the definition's unit is no longer the one they were computed from (a window
  // already set keeps its place in degrees then).
  void UpdateGCSParams();
  bool LeftLongitudeMaxOverlap(double xmin, double xmax, const double candidates[3], unsigned* mask);
  void ReleaseCoordSys();
  void CreateOwnedCS() { g_CreateOwnedCS(m_entry); }
  QV_COORDSYS_EX* Entry() const { return m_entry; }
  // The PCS whose geographic part this is (set by the PCS when it builds the part; null else).
  void SetOwner(ProjectedCoordinateSystem* owner) { m_owner = owner; }
  bool HasOwner() const { return m_owner != nullptr; }
  void ClearExplicitPrecision() { m_explicitPrecision = false; }
  // ---- end GeographicCoordinateSystem.cpp ----

  // ---- CoordSysForms.cpp: text, PRJ, stream and XML forms ----
  VX_DECLARE_COORDSYS_FORMS

  // ---- CoordSysHints.cpp: projection hints (ProjectionHint: in the opening) ----
  // The default geographic transformation from this system to target's geographic system.
  void FindGeoTransformation(ISpatialReference* target, kovaTransformDirection* direction,
                             ITransformation** transformation);
  // ---- end CoordSysHints.cpp ----

 private:
  // ---- GeographicCoordinateSystem.cpp: precision policy ----
  double XYNativePerStandard() override;
  double DefaultXYResolution(bool highPrecision) override;
  double DefaultXYTolerance() override;
  WKSPoint HorizonOrigin() override { return m_horizonOrigin; }
  void BeforeSetXYGrid() override;
  void BeforeGetXYGrid() override;
  bool RaiseToleranceAfterSetXY(double tolerance, double units) override;
  unsigned short SetFalseOriginMessage(HRESULT hr) override;
  double ZMetersPerUnit() override;
  bool ComparableGrid(ISpatialReference* other) override;

  // Radians per angular unit of the definition, NaN without one.
  double UnitFactor() const;
  // Installs a new definition with the given texts, in place when the entry is this object's
  // alone, else on a new private entry; false (nothing changed, definition freed) when out of
  // memory.
  bool InstallDefinition(qv_struct_t* definition, const wchar_t* alias, const wchar_t* abbreviation,
                         const wchar_t* remarks, const wchar_t* usage);
  // The radians per unit the half turn and small angle were computed from.
  double m_unitFactor;
  // ---- end GeographicCoordinateSystem.cpp ----
 public:
  // Members other parts of the class read and write (the forms, the hints, the PCS).
  double m_halfTurn;
  double m_smallAngle;
  double m_leftLongitude;
  double m_rightLongitude;
  WKSPoint m_horizonOrigin;
  QV_COORDSYS_EX* m_entry = nullptr;
  PrecisionModel m_precision;
  ProjectedCoordinateSystem* m_owner = nullptr;  // never followed, never owning
  IVerticalCoordinateSystem* m_vcs = nullptr;
  bool m_explicitPrecision = false;
};

}  // namespace KOVA
