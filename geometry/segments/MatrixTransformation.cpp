#include "geometry/segments/MatrixTransformation.h"

namespace KOVA {

namespace {

template <class Out>
HRESULT Points(const AffineMatrix& m, kovaTransformDirection direction, LONG count, const double* in, Out* out) {
  if (count <= 0) return S_OK;
  if (!in || !out) return E_POINTER;
  return m.TransformPoints(direction != kovaTransformForward, count, in, out) ? S_OK : S_FALSE;
}

}  // namespace

HRESULT MatrixTransformation::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ITransformation)) {
    *object = static_cast<ITransformation*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT MatrixTransformation::TransformPointsFF(kovaTransformDirection direction, LONG count, double* in,
                                                double* out) {
  return Points(m_matrix, direction, count, in, out);
}

HRESULT MatrixTransformation::TransformPointsFI(kovaTransformDirection direction, LONG count, double* in,
                                                LONG* out) {
  return Points(m_matrix, direction, count, in, out);
}

}  // namespace KOVA
