// The planar affine transformation a client creates: a COM shell over the kernel's AffineMatrix
// with a spatial reference, a move origin, a Z shift and the residuals of the last fit. It
// answers IKOVAAffineMatrixImpl, so this library's code (composition here, the geometries'
// reflection test) reads its matrix instead of sampling it.
#pragma once

#include <vector>

#include "framework/Unknown.h"
#include "geometry/segments/MatrixTransformation.h"
#include "kernel/AffineMatrix.h"
#include "vexa/spatialref.h"
#include "vexa/transform2d.h"

struct _HxCoordRefRecord;

namespace KOVA {

class AffineTransformation2D : public Unknown,
                               public IAffineTransformation2D3,
                               public IAffineTransformation2D3GEN,
                               public ITransformationGEN,
                               public IZShift,
                               public IClone,
                               public IKOVAAffineMatrixImpl {
 public:
  explicit AffineTransformation2D(IUnknown* outer);
  AffineTransformation2D(const AffineTransformation2D& other);
  AffineTransformation2D& operator=(const AffineTransformation2D&) = delete;
  ~AffineTransformation2D() override;

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"AffineTransformation2D"; }
  const wchar_t* GetProgID() override { return L"\"kova.AFfineTransformation2D\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }
  HRESULT GetCLSID(CLSID* out) override;

  // ---- ITransformation ----
  HRESULT TransformMeasuresFF(kovaTransformDirection, LONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  // S_OK; S_FALSE with nothing written for a reverse without inverse. in may be out.
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG n, double* in, double* out) override;
  HRESULT TransformPointsFI(kovaTransformDirection direction, LONG n, double* in, LONG* out) override;
  HRESULT TransformPointsIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformPointsII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }

  // ---- IAffineTransformation2D ----
  HRESULT putref_SpatialReference(ISpatialReference* sr) override;
  HRESULT get_SpatialReference(ISpatialReference** sr) override;
  HRESULT Reset() override;
  HRESULT DefineFromControlPointsEx(LONG n, WKSPoint* from, WKSPoint* to) override;
  HRESULT DefineFromControlPoints(LONG n, IPoint** from, IPoint** to) override;
  HRESULT DefineFromEnvelopes(IEnvelope* from, IEnvelope* to) override;
  HRESULT DefineFromEnvelopesEx(IEnvelope* from, IEnvelope* to, IEnvelope* adjusted, short scaleAboutOrigin,
                                short keepAspect, short flipY) override;
  HRESULT DefineReflection(ILine* line) override;
  HRESULT GetRMSError(double* reverseRMS, double* forwardRMS) override;
  HRESULT GetControlPointError(LONG index, double* reverseError, double* forwardError) override;
  HRESULT get_XScale(double* scale) override;
  HRESULT get_YScale(double* scale) override;
  HRESULT get_XTranslation(double* dx) override;
  HRESULT get_YTranslation(double* dy) override;
  HRESULT get_Rotation(double* angle) override;
  HRESULT Scale(double sx, double sy) override;
  HRESULT put_MoveOrigin(IPoint* origin) override;
  HRESULT MoveVector(ILine* line) override;
  HRESULT Move(double dx, double dy) override;
  HRESULT Rotate(double angle) override;
  HRESULT PostMultiply(IAffineTransformation2D* other) override;
  HRESULT PreMultiply(IAffineTransformation2D* other) override;
  HRESULT get_IsReflective(VARIANT_BOOL* reflective) override;
  HRESULT Project(ISpatialReference* sr) override;
  // ---- IAffineTransformation2D2, IAffineTransformation2D3 ----
  HRESULT get_MoveOrigin(IPoint** origin) override;
  HRESULT DefineConformalFromControlPointsEx(LONG n, WKSPoint* from, WKSPoint* to) override;
  HRESULT DefineConformalFromControlPoints(LONG n, IPoint** from, IPoint** to) override;
  HRESULT QueryLinearCoefficients(kovaTransformDirection direction, double* c) override;
  HRESULT SetLinearCoefficients(kovaTransformDirection direction, double* c) override;

  // ---- IAffineTransformation2D3GEN and ITransformationGEN (the rest are the plain ones) ----
  HRESULT TransformMeasuresFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformMeasuresFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformMeasuresIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformMeasuresII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT DefineFromControlPoints(SAFEARRAY** from, SAFEARRAY** to) override;
  HRESULT PostMultiply(IAffineTransformation2D3GEN* other) override;
  HRESULT PreMultiply(IAffineTransformation2D3GEN* other) override;
  HRESULT DefineConformalFromControlPoints(SAFEARRAY** from, SAFEARRAY** to) override;
  HRESULT QueryLinearCoefficients(kovaTransformDirection direction, SAFEARRAY** c) override;
  HRESULT SetLinearCoefficients(kovaTransformDirection direction, SAFEARRAY** c) override;

  // ---- IZShift ----
  HRESULT PutZShift(double originZ, double zOffset) override;
  HRESULT GetZShift(double* originZ, double* zOffset) override;

  // ---- IClone: Clone only ----
  HRESULT Clone(IClone** copy) override;
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }

  const AffineMatrix* QueryMatrix() override { return &m_matrix; }

  // The skew of the axes' images, in (-pi/2, pi/2]; no interface carries it.
  virtual HRESULT get_SkewAngle(double* angle);

  // Whether t reverses orientation over extent (MatrixTransformation::IsReflective).
  static bool IsReflective(ITransformation* t, const WKSEnvelope& extent);
  // Snaps points (and Zs, Ms where not null) to the record's grid in place; false, nothing
  // written, when a value lies off the grid's range.
  static bool SnapToGrid(WKSPoint* points, LONG n, _HxCoordRefRecord* grid);
  static bool SnapToGrid(WKSPoint* points, double* zs, double* ms, LONG n, _HxCoordRefRecord* grid);

 private:
  // The fit of p parameters (4 or 6); records name iid.
  HRESULT DefineFromPairs(int p, LONG n, WKSPoint* from, WKSPoint* to, REFIID iid);
  HRESULT DefineFromPointObjects(int p, LONG n, IPoint** from, IPoint** to, REFIID iid);
  HRESULT DefineFromPointArrays(int p, SAFEARRAY** from, SAFEARRAY** to, REFIID iid);
  // Reads the matrix of one of this library's affine transformations; E_INVALIDARG for others.
  HRESULT OwnMatrix(IUnknown* other, AffineMatrix* matrix);
  void ClearFit();

  ISpatialReference* m_spatialReference = nullptr;
  LONG m_controlPoints = 0;
  WKSPoint m_moveOrigin{0, 0};
  double m_originZ;
  double m_zOffset;
  std::vector<double> m_reverseResiduals;
  std::vector<double> m_forwardResiduals;
  AffineMatrix m_matrix;
  double m_reverseRMS = 0;
  double m_forwardRMS = 0;
};

}  // namespace KOVA
