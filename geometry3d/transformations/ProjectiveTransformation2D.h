// The planar projective transformation a client creates: eight parameters of a rational map,
// fitted to four or more control points (a linear start refined by Gauss-Newton steps) or set
// directly. Its inverse is the inverse of the 3x3 matrix the parameters form, so it never
// depends on where sample points happen to fall (one may lie on the horizon).
#pragma once

#include <vector>

#include "framework/Unknown.h"
#include "vexa/spatialref.h"
#include "vexa/transform2d.h"

struct _HxCoordRefRecord;

namespace KOVA {

class ProjectiveTransformation2D : public Unknown,
                                   public IProjectiveTransformation2D,
                                   public ITransformationGEN,
                                   public IProjectiveTransformation2DGEN,
                                   public IClone {
 public:
  // p0..p8: x' = (p0 x + p1 y + p2) / d, y' = (p3 x + p4 y + p5) / d, d = 1 + p6 x + p7 y; no image
  // where (|p6| + |p7|) p8 >= |d|.
  using Parameters = double[9];

  explicit ProjectiveTransformation2D(IUnknown* outer);
  ProjectiveTransformation2D(const ProjectiveTransformation2D& other);
  ProjectiveTransformation2D& operator=(const ProjectiveTransformation2D&) = delete;
  ~ProjectiveTransformation2D() override;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"ProjectiveTransformation2D"; }
  const wchar_t* GetProgID() override { return L"\"kova.ProjectiveTransformation2D\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }
  HRESULT GetCLSID(CLSID* out) override;

  // ---- ITransformation ----
  HRESULT TransformMeasuresFF(kovaTransformDirection, LONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG n, double* in, double* out) override;
  HRESULT TransformPointsFI(kovaTransformDirection direction, LONG n, double* in, LONG* out) override;
  HRESULT TransformPointsIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformPointsII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }

  // ---- IProjectiveTransformation2D ----
  HRESULT putref_SpatialReference(ISpatialReference* sr) override;
  HRESULT get_SpatialReference(ISpatialReference** sr) override;
  HRESULT Reset() override;
  HRESULT DefineFromControlPointsEx(LONG n, WKSPoint* from, WKSPoint* to) override;
  HRESULT DefineFromControlPoints(LONG n, IPoint** from, IPoint** to) override;
  HRESULT GetRMSError(double* reverseRMS, double* forwardRMS) override;
  HRESULT GetControlPointError(LONG index, double* reverseError, double* forwardError) override;
  HRESULT Project(ISpatialReference*) override { return E_NOTIMPL; }
  HRESULT QueryTransformationParameters(kovaTransformDirection direction, double* p) override;
  HRESULT SetTransformationParameters(kovaTransformDirection direction, double* p) override;

  // ---- the automation forms ----
  HRESULT TransformMeasuresFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformMeasuresFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformMeasuresIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformMeasuresII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT DefineFromControlPoints(SAFEARRAY** from, SAFEARRAY** to) override;
  HRESULT QueryTransformationParameters(kovaTransformDirection direction, SAFEARRAY** p) override;
  HRESULT SetTransformationParameters(kovaTransformDirection direction, SAFEARRAY** p) override;

  // ---- IClone: Clone only ----
  HRESULT Clone(IClone** copy) override;
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }

  // The affine class's grid snapping.
  static bool SnapToGrid(WKSPoint* points, LONG n, _HxCoordRefRecord* grid);
  static bool SnapToGrid(WKSPoint* points, double* zs, double* ms, LONG n, _HxCoordRefRecord* grid);

  // The image of (x, y); NaN, NaN where it has none.
  static WKSPoint Apply(const Parameters& p, double x, double y);
  // The parameters of the inverse map (its p8 0); false for a singular matrix, or one whose
  // inverse sends the origin to the horizon (no parameters with d = 1 there).
  static bool Invert(const Parameters& p, Parameters& q);
  // The least-squares parameters p0..p7 carrying from[i] to to[i] (n >= 4; p8, the horizon
  // tolerance, is read and kept); the caller's arrays are only read. False when the points
  // determine none or a point falls on the horizon.
  static bool Solve(LONG n, const WKSPoint* from, const WKSPoint* to, Parameters& p);
  // Per pair the distance of the image of from[i] to to[i] into residuals; their RMS, or NaN
  // when an image is empty.
  static double Residuals(const Parameters& p, LONG n, const WKSPoint* from, const WKSPoint* to, double* residuals);

 private:
  HRESULT UpdateInverse();
  void ClearFit();

  ISpatialReference* m_spatialReference = nullptr;
  LONG m_controlPoints = 0;
  bool m_inverseValid = true;
  std::vector<double> m_reverseResiduals;
  std::vector<double> m_forwardResiduals;
  Parameters m_p;
  Parameters m_q;
  double m_reverseRMS = 0;
  double m_forwardRMS = 0;
};

}  // namespace KOVA
