// An ITransformation over a 4x4 affine matrix for the length of one call: points, point
// collections and paths build it on their stack to move, scale and turn themselves in space
// through their own Transform3D. It is neither created by class identifier nor counted as a
// live object; AddRef and Release never free it, so whoever is handed its interface must not
// keep it past the call. Its point forms read and write (X, Y, Z) triples.
#pragma once

#include "kernel/AffineMatrix3D.h"
#include "vexa/geometry.h"
#include "vexa/geometry3d.h"
#include "vexa/transformation.h"

namespace KOVA {

// {7B4E2D19-C35A-4F08-9E61-2A8D0C5B3F74}: what this library's own 3D affine transformations
// answer, so that composing two of them reads the other's matrix, never a foreign object's.
VX_DEFINE_GUID(IID_IKOVAAffineMatrix3DImpl, 0x7B4E2D19, 0xC35A, 0x4F08, 0x9E, 0x61, 0x2A, 0x8D, 0x0C, 0x5B, 0x3F, 0x74);
struct IKOVAAffineMatrix3DImpl : public IUnknown {
  // The matrix the transformation applies forward; never null, valid while the object lives.
  virtual const AffineMatrix3D* QueryMatrix3D() = 0;  // 3
};

}  // namespace KOVA

VX_INTERFACE_IID(KOVA::IKOVAAffineMatrix3DImpl, KOVA::IID_IKOVAAffineMatrix3DImpl);

namespace KOVA {

// The matrix behind t when t is one of this library's 3D affine transformations, else null.
const AffineMatrix3D* g_OwnMatrix3D(IUnknown* t);

// The matrix of a turn by angle about axis through the origin, as the geometries' RotateVector3D
// applies it; false when the axis is empty or has no length (it turns nothing).
bool g_RotationAboutAxis(IVector3D* axis, double angle, AffineMatrix3D& m);
// The matrix of a scale by (sx, sy, sz) about origin; false when the origin has no Z.
bool g_ScaleAboutPoint(IPoint* origin, double sx, double sy, double sz, AffineMatrix3D& m);

class MatrixTransformation3D final : public ITransformation, public IKOVAAffineMatrix3DImpl {
 public:
  explicit MatrixTransformation3D(const AffineMatrix3D& matrix) : m_matrix(matrix) {}
  MatrixTransformation3D(const MatrixTransformation3D&) = delete;
  MatrixTransformation3D& operator=(const MatrixTransformation3D&) = delete;

  // Answers IUnknown, ITransformation and IKOVAAffineMatrix3DImpl.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  HRESULT TransformMeasuresFF(kovaTransformDirection, LONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresFI(kovaTransformDirection, LONG, double*, LONG*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformMeasuresII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }
  // S_OK; S_FALSE with nothing written for a reverse without inverse; E_POINTER for a null
  // array when count > 0.
  HRESULT TransformPointsFF(kovaTransformDirection direction, LONG count, double* in, double* out) override;
  HRESULT TransformPointsFI(kovaTransformDirection direction, LONG count, double* in, LONG* out) override;
  HRESULT TransformPointsIF(kovaTransformDirection, LONG, LONG*, double*) override { return E_NOTIMPL; }
  HRESULT TransformPointsII(kovaTransformDirection, LONG, LONG*, LONG*) override { return E_NOTIMPL; }

  const AffineMatrix3D* QueryMatrix3D() override { return &m_matrix; }

 private:
  const AffineMatrix3D& m_matrix;
};

}  // namespace KOVA
