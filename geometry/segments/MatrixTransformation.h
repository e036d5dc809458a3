// An ITransformation over an affine matrix for the length of one call: the segments build it
// on their stack to rotate or scale themselves through their own Transform. It is neither
// created by class identifier nor counted as a live object; AddRef and Release never free it,
// so whoever is handed its interface must not keep it past the call.
#pragma once

#include "kernel/AffineMatrix.h"
#include "vexa/transformation.h"

namespace KOVA {

class MatrixTransformation final : public ITransformation {
 public:
  explicit MatrixTransformation(const AffineMatrix& matrix) : m_matrix(matrix) {}
  MatrixTransformation(const MatrixTransformation&) = delete;
  MatrixTransformation& operator=(const MatrixTransformation&) = delete;

  // Answers IUnknown and ITransformation.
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

 private:
  const AffineMatrix& m_matrix;
};

}  // namespace KOVA
