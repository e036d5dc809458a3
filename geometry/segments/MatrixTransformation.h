// An ITransformation over an affine matrix for the length of one call: the segments build it
// on their stack to rotate or scale themselves through their own Transform. It is neither
// created by class identifier nor counted as a live object; AddRef and Release never free it,
// so whoever is handed its interface must not keep it past the call.
#pragma once

#include "kernel/AffineMatrix.h"
#include "vexa/transformation.h"

namespace KOVA {

// {3C1E5F0A-8B2D-4E67-A1C9-5D7F20B4E816}: what this library's own affine transformations
// answer beside ITransformation, so that its code reads their matrix instead of sampling them.
VX_DEFINE_GUID(IID_IKOVAAffineMatrixImpl, 0x3C1E5F0A, 0x8B2D, 0x4E67, 0xA1, 0xC9, 0x5D, 0x7F, 0x20, 0xB4, 0xE8, 0x16);
struct IKOVAAffineMatrixImpl : public IUnknown {
  // The matrix the transformation applies forward; never null, valid while the object lives.
  virtual const AffineMatrix* QueryMatrix() = 0;  // 3
};

class MatrixTransformation final : public ITransformation, public IKOVAAffineMatrixImpl {
 public:
  explicit MatrixTransformation(const AffineMatrix& matrix) : m_matrix(matrix) {}
  MatrixTransformation(const MatrixTransformation&) = delete;
  MatrixTransformation& operator=(const MatrixTransformation&) = delete;

  // Whether t reverses orientation, as a curve's direction of turn must follow it. One of this
  // library's affine transformations answers by the sign of its determinant (negative: true).
  // Any other is sampled: three corners of the extent (lower left, lower right, upper left)
  // when it is not empty and its area is positive, else (0, 0), (10000, 0) and (0, 10000),
  // transformed forward; true when the images turn clockwise. Whatever the transformation
  // answers is not examined: points it leaves alone keep their turn. A null t is false.
  static bool IsReflective(ITransformation* t, const WKSEnvelope& extent);

  // Answers IUnknown, ITransformation and IKOVAAffineMatrixImpl.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  // Measures pass through no affine map of the plane: all four forms are E_NOTIMPL.
  HRESULT TransformMeasuresFF(kovaTransformDirection, LONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  // S_OK; S_FALSE with nothing written for a reverse without inverse; E_POINTER for a null
  // array when count > 0.
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG count, double* in, double* out) override;
  HRESULT TransformPointsFI(kovaTransformDirection direction, LONG count, double* in, LONG* out) override;
  // Integer input is not taken.
  HRESULT TransformPointsIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformPointsII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }

  const AffineMatrix* QueryMatrix() override { return &m_matrix; }

 private:
  const AffineMatrix& m_matrix;
};

}  // namespace KOVA

VX_INTERFACE_IID(KOVA::IKOVAAffineMatrixImpl, KOVA::IID_IKOVAAffineMatrixImpl);
