#include "geometry/core/MatrixTransformation3D.h"

namespace KOVA {

const AffineMatrix3D* g_OwnMatrix3D(IUnknown* t) {
  if (!t) return nullptr;
  void* own = nullptr;
  if (FAILED(t->QueryInterface(IID_IKOVAAffineMatrix3DImpl, &own)) || !own) return nullptr;
  auto* impl = static_cast<IKOVAAffineMatrix3DImpl*>(own);
  const AffineMatrix3D* m = impl->QueryMatrix3D();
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
