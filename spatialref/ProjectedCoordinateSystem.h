// A projected coordinate system: a geographic system, a projection with its parameters and a
// linear unit, with the precision model, an optional vertical coordinate system and the values
// derived lazily from the definition (geographic part, horizons, poles, central-longitude
// vertices). The definition lives in a cache entry shared by equal objects of the thread.
#pragma once

#include <vector>

#include "framework/Unknown.h"
#include "spatialref/CoordSysDeclarations.h"
#include "spatialref/CoordSysEntry.h"
#include "spatialref/PrecisionImpl.h"
#include "spatialref/PrecisionModel.h"
#include "vexa/coordsys.h"

namespace KOVA {

class GeographicCoordinateSystem;

class ProjectedCoordinateSystem : public Unknown,
                                  public IProjectedCoordinateSystem5,
                                  public IProjectedCoordinateSystem4GEN,
                                  VX_COORDSYS_SHARED_BASES(IProjectedCoordinateSystemEdit,
                                                           IProjectedCoordinateSystemImpl) {
 public:
  // ---- ProjectedCoordinateSystem.cpp: object, identity, accessors, definition, points ----
  VX_COORDSYS_OPENING(ProjectedCoordinateSystem)

  // IProjectedCoordinateSystem to 5 and the automation form
  HRESULT get_Usage(BSTR* usage) override;
  HRESULT get_GeographicCoordinateSystem(IGeographicCoordinateSystem** gcs) override;
  HRESULT get_Projection(IProjection** projection) override;
  HRESULT GetParameters(IParameter** parameters) override;
  HRESULT GetParameters(SAFEARRAY** parameters) override;
  HRESULT get_CoordinateUnit(ILinearUnit** unit) override;
  HRESULT Forward(LONG count, WKSPoint* points) override;
  HRESULT Forward(SAFEARRAY** points) override;
  HRESULT Inverse(LONG count, WKSPoint* points) override;
  HRESULT Inverse(SAFEARRAY** points) override;
  HRESULT InverseWithShift(double shift, LONG count, WKSPoint* points) override;
  HRESULT InverseWithShift(double shift, SAFEARRAY** points) override;
  HRESULT get_CentralMeridian(VARIANT_BOOL inDegrees, double* value) override;
  HRESULT put_CentralMeridian(VARIANT_BOOL inDegrees, double value) override;
  HRESULT get_LongitudeOfOrigin(double* value) override;
  HRESULT put_LongitudeOfOrigin(double value) override;
  HRESULT get_LatitudeOf1st(double* value) override;
  HRESULT put_LatitudeOf1st(double value) override;
  HRESULT get_LatitudeOf2nd(double* value) override;
  HRESULT put_LatitudeOf2nd(double value) override;
  HRESULT get_FalseEasting(double* value) override;
  HRESULT put_FalseEasting(double value) override;
  HRESULT get_FalseNorthing(double* value) override;
  HRESULT put_FalseNorthing(double value) override;
  HRESULT get_CentralParallel(double* value) override;
  HRESULT put_CentralParallel(double value) override;
  HRESULT get_StandardParallel1(double* value) override;
  HRESULT put_StandardParallel1(double value) override;
  HRESULT get_StandardParallel2(double* value) override;
  HRESULT put_StandardParallel2(double value) override;
  HRESULT get_LongitudeOf1st(double* value) override;
  HRESULT put_LongitudeOf1st(double value) override;
  HRESULT get_LongitudeOf2nd(double* value) override;
  HRESULT put_LongitudeOf2nd(double value) override;
  HRESULT get_ScaleFactor(double* value) override;
  HRESULT put_ScaleFactor(double value) override;
  HRESULT get_Azimuth(double* value) override;
  HRESULT put_Azimuth(double value) override;
  HRESULT get_LongitudeOfCenter(double* value) override;
  HRESULT put_LongitudeOfCenter(double value) override;
  HRESULT get_LatitudeOfCenter(double* value) override;
  HRESULT put_LatitudeOfCenter(double value) override;
  HRESULT get_PseudoStandardParallel1(double* value) override;
  HRESULT put_PseudoStandardParallel1(double value) override;
  HRESULT get_XScaleFactor(double* value) override;
  HRESULT put_XScaleFactor(double value) override;
  HRESULT get_YScaleFactor(double* value) override;
  HRESULT put_YScaleFactor(double value) override;
  HRESULT get_Rotation(double* value) override;
  HRESULT put_Rotation(double value) override;
  HRESULT get_LatitudeOfOrigin(double* value) override;
  HRESULT put_LatitudeOfOrigin(double value) override;
  HRESULT get_Height(double* value) override;
  HRESULT put_Height(double value) override;
  HRESULT GetGCSParams(double* halfTurn, double* smallAngle) override;
  HRESULT PutLinearAndAngularUnits(ILinearUnit* linear, IAngularUnit* angular) override;
  HRESULT IsEqualNoNames(IProjectedCoordinateSystem* other, VARIANT_BOOL* equal) override;
  HRESULT GetMeter(double* unitsPerMeter) override;
  // IProjectedCoordinateSystemEdit
  HRESULT DefineEx(wchar_t* name, wchar_t* alias, wchar_t* abbreviation, wchar_t* remarks, wchar_t* usage,
                   IGeographicCoordinateSystem* gcs, ILinearUnit* projectedUnit, IProjection* projection,
                   IParameter** parameters) override;
  HRESULT Define(VARIANT* name, VARIANT* alias, VARIANT* abbreviation, VARIANT* remarks, VARIANT* usage,
                 VARIANT* gcs, VARIANT* projectedUnit, VARIANT* projection, VARIANT* parameters) override;
  // ISpatialReferenceAuthority
  VX_DECLARE_ISPATIALREFERENCEAUTHORITY
  // IClone, ICompareCoordinateSystems
  VX_DECLARE_ICLONE_AND_COMPARE

  HRESULT BasicIsEqual(IClone* other, VARIANT_BOOL* equal, bool compareVertical);
  // Builds the geographic part on first need; releases it.
  HRESULT UpdateGCS();
  void InvalidateGCS();
  HRESULT GetParameter(unsigned short slot, const char* name, double* value);
  HRESULT SetParameter(unsigned short slot, const char* name, double value);
  void ReleaseCoordSys();
  void CreateOwnedCS();
  QV_COORDSYS_EX* Entry() const { return m_entry; }

 private:
  void InitDerived();
  // Drops every value derived from the definition (Changed, Assign).
  void DropDerived();
  // Releases the cached horizons; frees the central-longitude arrays (new[] arrays).
  void DropHorizons();
  void DropCentralLongitudeVertices();
  // Before the entry is edited: a shared or cached entry is exchanged for a private copy.
  // False when out of memory (nothing changed then).
  bool OwnEntry();
  double RadiansPerAngularUnit() const;
  double MetersPerUnit() const;
  // The central longitude InverseWithShift centres on (NaN when none is known).
  double CentralLongitudeForShift();
  static void ShiftLongitudes(double shift, double centre, double halfTurn, double smallAngle, LONG count,
                              WKSPoint* points);
  friend struct ProjectedCoordinateSystemTestAccess;

 public:
  // ---- end ProjectedCoordinateSystem.cpp ----

  // ---- ProjectedCoordinateSystemHorizon.cpp: poles, horizons, central-longitude vertices ----
  HRESULT get_HorizonCount(LONG* count) override;
  HRESULT get_Horizon(LONG index, kovaSRHorizon* horizon) override;
  HRESULT GetHorizon(WKSEnvelope* envelope, VARIANT_BOOL* flag, IGeometry** polygon) override;
  HRESULT GetShiftedHorizon(int shift, IGeometry** polygon) override;
  HRESULT GetPCSHorizon(WKSEnvelope* envelope, VARIANT_BOOL* flag, IGeometry** polygon) override;
  HRESULT GetCentralLongitude(double* longitude) override;
  HRESULT GetNorthPole(WKSPoint* pole) override;
  HRESULT GetSouthPole(WKSPoint* pole) override;
  HRESULT GetNorthPoleLocation(kovaSRPoleLocation* location) override;
  HRESULT GetSouthPoleLocation(kovaSRPoleLocation* location) override;
  HRESULT GetNorthPoleGeometry(kovaSRPoleGeometry* geometry) override;
  HRESULT GetSouthPoleGeometry(kovaSRPoleGeometry* geometry) override;
  HRESULT IsHorizonEdgeDuplicated(VARIANT_BOOL* answer) override;
  HRESULT IsHorizonConvexHull(VARIANT_BOOL* answer) override;
  HRESULT IsHorizonEntireWorld(VARIANT_BOOL* answer) override;
  HRESULT IsCentralLongitudeVertical(VARIANT_BOOL* answer) override;
  HRESULT GetCentralLongitudeVertices(LONG* count, WKSPoint** vertices, LONG* partCount, LONG** partSizes,
                                      VARIANT_BOOL* vertical) override;
  HRESULT ConstructFromHorizon() override;
  HRESULT UpdatePCSInfo(int flags);
  HRESULT UpdatePCSHorizon();
  // UpdatePCSHorizon on the given records (null: the engine gave none); the list stays the caller's.
  HRESULT ApplyPCSHorizon(const qv_horizon_t* list);
  HRESULT BuildPCSHorizonPolygon(const qv_horizon_t* list, double halfMeter, double metersPerUnit);
  HRESULT UpdateGCSHorizon();
  HRESULT BuildExcludingHorizon(const std::vector<WKSPoint>& vertices, int replicate, double halfTurn,
                                ISpatialReference* sr, IGeometry3* polygon);
  HRESULT UpdateCentralLongitudeVertices();
  // The XY false origin and units ConstructFromHorizon derives from the projection's extent.
  HRESULT HorizonGrid(WKSPoint* origin, double* units);
  // Frees the projection information and everything this file derives from the definition
  // (poles, both horizons, central-longitude vertices): Changed and the destructor call it.
  void FreePCSInfo();

 private:
  const qv_struct_t* HorizonDefinition() const;
  double HorizonHalfTurn() const;       // 180 degrees in the geographic unit, from the definition
  double HorizonMetersPerUnit() const;  // of the linear unit; NaN when unusable
  bool HorizonIsHighPrecision();
  HRESULT InfoFlag(unsigned char bit, VARIANT_BOOL* answer);
  // The two-bit pole code at `shift` of the projection information, as the enumeration E.
  template <class E>
  HRESULT PoleCode(int shift, E* code) {
    if (!code) return E_POINTER;
    HRESULT hr = UpdatePCSInfo(0);
    if (FAILED(hr)) return hr;
    *code = static_cast<E>((PoleBits() >> shift) & 3);
    return S_OK;
  }
  unsigned PoleBits() const;
  HRESULT PoleImage(bool north, WKSPoint* pole);
  void FreeCentralLongitudeVertices();
  // A private copy of the geographic part carrying the horizon polygon's domain.
  HRESULT MakeWorkingReference(double halfTurn, ISpatialReference** reference);
  WKSPoint m_horizonCorners[2] = {};  // what get_Horizon's record points to

 public:
  // ---- end ProjectedCoordinateSystemHorizon.cpp ----

  // ---- CoordSysForms.cpp: text, PRJ, stream and XML forms ----
  VX_DECLARE_COORDSYS_FORMS

 private:
  // ---- ProjectedCoordinateSystem.cpp: precision policy ----
  double XYNativePerStandard() override;
  double DefaultXYResolution(bool highPrecision) override;
  double DefaultXYTolerance() override;
  WKSPoint HorizonOrigin() override { return m_horizonOrigin; }
  void BeforeSetXYGrid() override;
  bool RaiseToleranceAfterSetXY(double tolerance, double units) override;
  unsigned short SetFalseOriginMessage(HRESULT hr) override;
  double ZMetersPerUnit() override;
  bool ComparableGrid(ISpatialReference* other) override;

  // ---- end ProjectedCoordinateSystem.cpp ----
 public:
  // Members other parts of the class read and write.
  QV_COORDSYS_EX* m_entry = nullptr;
  GeographicCoordinateSystem* m_gcs = nullptr;  // the geographic part, counted
  IVerticalCoordinateSystem* m_vcs = nullptr;
  PrecisionModel m_precision;
  bool m_geographicHorizonValid = false;
  bool m_projectedHorizonValid = false;
  bool m_centralLongitudeVerticesValid = false;
  WKSEnvelope m_geographicHorizon;
  WKSEnvelope m_projectedHorizon;
  LONG m_centralLongitudeVertexCount = 0;
  WKSPoint* m_centralLongitudeVertices = nullptr;
  LONG m_centralLongitudePartCount = 0;
  LONG* m_centralLongitudePartStarts = nullptr;
  WKSPoint m_horizonOrigin;
  IGeometry* m_shiftedHorizons[5] = {};  // index shift + 2; 2 is the unshifted horizon
  IGeometry* m_projectedHorizonPolygon = nullptr;
  double m_gcsHalfTurn = 0;
  double m_unitsPerMeter = 0;  // 0 = not computed
  WKSPoint m_northPole;
  WKSPoint m_southPole;
  qv_pcsinfo_t* m_pcsInfo = nullptr;  // the engine's projection information, owned
};

}  // namespace KOVA
