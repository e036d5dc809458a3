// The affine transformation of space: a 4x4 matrix (kernel/AffineMatrix3D.h) with the COM
// interfaces around it, its automation twins and the residuals of its last fit to control
// points. Built with a null outer it lives on a caller's stack for one scope.
#pragma once

#include <vector>

#include "framework/Unknown.h"
#include "geometry/core/MatrixTransformation3D.h"
#include "kernel/AffineMatrix3D.h"
#include "vexa/geometry3d.h"
#include "vexa/spatialref.h"

namespace KOVA {

class AffineTransformation3D final : public Unknown,
                                     public ITransformation3D,
                                     public ITransformation3DGEN,
                                     public IAffineTransformation3D,
                                     public IAffineTransformation3DGEN,
                                     public IClone,
                                     public IKOVAAffineMatrix3DImpl {
 public:
  explicit AffineTransformation3D(IUnknown* outer);
  AffineTransformation3D(const AffineTransformation3D& other);

  VX_DELEGATE_IUNKNOWN
  HRESULT InternalQueryInterface(REFIID iid, void** out) override;
  const wchar_t* GetClassNameW() override { return L"AffineTransformation3D"; }
  HRESULT GetCLSID(CLSID* out) override;
  const wchar_t* GetProgID() override { return L"\"kova.AffineTransformation3D\""; }
  const wchar_t* GetHelpFile() override { return c_vexaHelpFile; }

  // IClone: copies only; the comparisons are not offered.
  HRESULT Clone(IClone** result) override;
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }

  // ITransformation on (X, Y, Z) triples; integers in and measures are not taken.
  HRESULT TransformPointsII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG count, double* in, double* out) override;
  HRESULT TransformPointsFI(kovaTransformDirection direction, LONG count, double* in, LONG* out) override;
  HRESULT TransformPointsIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresFF(kovaTransformDirection, LONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }

  // ITransformation3D and its twin
  HRESULT Reset() override;
  HRESULT Translate(IVector3D* v) override;
  HRESULT Scale(double sx, double sy, double sz) override;
  HRESULT Rotate(double angle, IVector3D* axis) override;
  // Only another of this library's 3D affine transformations can be composed: E_INVALIDARG
  // for any other implementation, whose matrix cannot be read.
  HRESULT PostMultiply(ITransformation3D* other) override;
  HRESULT PreMultiply(ITransformation3D* other) override;
  HRESULT Transform(LONG count, WKSPointZ* in, WKSPointZ* out) override;
  HRESULT Transform(SAFEARRAY** in, SAFEARRAY** out) override;

  // IAffineTransformation3D and its twin
  HRESULT DefineFromControlPointsEx(LONG n, WKSPointZ* from, WKSPointZ* to) override;
  HRESULT DefineFromControlPoints(LONG n, IPoint** from, IPoint** to) override;
  HRESULT DefineFromControlPoints(SAFEARRAY** from, SAFEARRAY** to) override;
  HRESULT GetRMSError(double* reverse, double* forward) override;
  HRESULT GetControlPointError(LONG index, double* reverse, double* forward) override;

  // ITransformationGEN: the same checks for each; the counted form's answer.
  HRESULT TransformMeasuresFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformMeasuresFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformMeasuresIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformMeasuresII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsFF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsFI(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsIF(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;
  HRESULT TransformPointsII(kovaTransformDirection direction, SAFEARRAY** in, SAFEARRAY** out) override;

  const AffineMatrix3D* QueryMatrix3D() override { return &m_matrix; }

  // ---- on no interface: for the library's own callers ----
  HRESULT Move(double dx, double dy, double dz);
  HRESULT Rotate(double xAngle, double yAngle, double zAngle);
  // About the ray's line: E_INVALIDARG (message 327) for an empty ray.
  HRESULT Rotate(IRay* ray, double angle);
  HRESULT MoveVector(ILine* line);
  HRESULT get_IsReflective(VARIANT_BOOL* reflective);
  HRESULT get_XRotation(double* v);
  HRESULT get_YRotation(double* v);
  HRESULT get_ZRotation(double* v);
  HRESULT get_XScale(double* v);
  HRESULT get_YScale(double* v);
  HRESULT get_ZScale(double* v);
  HRESULT get_XTranslation(double* v);
  HRESULT get_YTranslation(double* v);
  HRESULT get_ZTranslation(double* v);

  const AffineMatrix3D& Matrix() const { return m_matrix; }

 private:
  enum class Form { Points, Measures };
  HRESULT Wrapped(Form form, bool integerIn, bool integerOut, kovaTransformDirection direction, SAFEARRAY** in,
                  SAFEARRAY** out);
  HRESULT Compose(ITransformation3D* other, bool post);

  AffineMatrix3D m_matrix;
  LONG m_count = 0;
  std::vector<double> m_reverseResiduals;
  std::vector<double> m_forwardResiduals;
  double m_reverseRms = 0;
  double m_forwardRms = 0;
};

}  // namespace KOVA
