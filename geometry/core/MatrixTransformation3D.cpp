/*
 * Builds affine matrices for a turn about an axis or a scale about a point, and applies a matrix
 * to (X, Y, Z) triples behind a COM transformation interface. The private interface answered by
 * QueryInterface lets g_OwnMatrix3D recognise such an object and read its matrix.
 */
#include "geometry/core/MatrixTransformation3D.h"

#include <cmath>
#include <limits>

namespace KOVA {

bool g_RotationAboutAxis(IVector3D* axis, double angle, AffineMatrix3D& m) {
  double x = 0, y = 0, z = 0;
  axis->QueryComponents(&x, &y, &z);
  VARIANT_BOOL empty = VARIANT_FALSE;
  // S_OK from get_IsEmpty means empty. The negated comparison also refuses a NaN in y or z, since
  // NaN > 0 is false.
  if (axis->get_IsEmpty(&empty) == S_OK || std::isnan(x) || !(x * x + y * y + z * z > 0)) return false;
  m = AffineMatrix3D();
  m.Rotate(angle, x, y, z);
  return true;
}

bool g_ScaleAboutPoint(IPoint* origin, double sx, double sy, double sz, AffineMatrix3D& m) {
  double ox = 0, oy = 0, oz = std::numeric_limits<double>::quiet_NaN();
  origin->QueryCoords(&ox, &oy);
  origin->get_Z(&oz);
  if (std::isnan(oz)) return false;
  m = AffineMatrix3D();
  // The origin is moved to zero, scaled about and moved back: with ox 10 and sx 2, x = 12 becomes
  // 2, then 4, then 14.
  m.Move(-ox, -oy, -oz);
  m.Scale(sx, sy, sz);
  m.Move(ox, oy, oz);
  return true;
}

const AffineMatrix3D* g_OwnMatrix3D(IUnknown* t) {
  if (!t) return nullptr;
  void* own = nullptr;
  if (FAILED(t->QueryInterface(IID_IKOVAAffineMatrix3DImpl, &own)) || !own) return nullptr;
  auto* impl = static_cast<IKOVAAffineMatrix3DImpl*>(own);
  const AffineMatrix3D* m = impl->QueryMatrix3D();
  // The reference is dropped before returning, so the matrix pointer is good only while the caller
  // keeps t alive.
  impl->Release();
  return m;
}

HRESULT MatrixTransformation3D::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITransformation)) {
    *object = static_cast<ITransformation*>(this);
    return S_OK;
  }
  if (IsEqualIID(iid, IID_IKOVAAffineMatrix3DImpl)) {
    *object = static_cast<IKOVAAffineMatrix3DImpl*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT MatrixTransformation3D::TransformPointsFF(kovaTransformDirection direction, LONG count, double* in,
                                                  double* out) {
  if (count > 0 && (!in || !out)) return E_POINTER;
  return m_matrix.TransformPoints(direction != kovaTransformForward, count, in, out) ? S_OK : S_FALSE;
}

HRESULT MatrixTransformation3D::TransformPointsFI(kovaTransformDirection direction, LONG count, double* in,
                                                  LONG* out) {
  if (count > 0 && (!in || !out)) return E_POINTER;
  return m_matrix.TransformPoints(direction != kovaTransformForward, count, in, out) ? S_OK : S_FALSE;
}

}  // namespace KOVA
