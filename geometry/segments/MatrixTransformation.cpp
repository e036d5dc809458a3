/*
 * Transforms point arrays by an affine matrix and tells whether a transformation mirrors the
 * plane. Both point methods go through one template, which differs only in the output type.
 * QueryInterface offers the matrix through an interface of its own; IsReflective asks a
 * transformation for that first and reads the determinant, and transforms three sample points when
 * it is refused.
 */
#include "geometry/segments/MatrixTransformation.h"

#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

// A count of zero or less succeeds before the arrays are looked at, so they may be null then. Any
// direction but forward counts as reverse.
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
  if (IsEqualIID(iid, IID_IKOVAAffineMatrixImpl)) {
    *object = static_cast<IKOVAAffineMatrixImpl*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

bool MatrixTransformation::IsReflective(ITransformation* t, const WKSEnvelope& extent) {
  if (!t) return false;
  void* own = nullptr;
  if (SUCCEEDED(t->QueryInterface(IID_IKOVAAffineMatrixImpl, &own)) && own) {
    auto* impl = static_cast<IKOVAAffineMatrixImpl*>(own);
    const bool reflective = impl->QueryMatrix()->Determinant() < 0;
    impl->Release();
    return reflective;
  }
  WKSPoint corners[3] = {{0, 0}, {10000, 0}, {0, 10000}};
  if (!WKS::IsEmpty(extent) && WKS::Width(extent) * WKS::Height(extent) > 0) {
    corners[0] = WKS::Corner(extent, 0);
    corners[1] = WKS::Corner(extent, 3);
    corners[2] = WKS::Corner(extent, 1);
  }
  double xy[6];
  for (int i = 0; i < 3; ++i) {
    xy[2 * i] = corners[i].X;
    xy[2 * i + 1] = corners[i].Y;
  }
  t->TransformPointsFF(kovaTransformForward, 3, xy, xy);
  // With x mirrored to -x, the corners (0, 0), (10000, 0) and (0, 10000) give d1 = (-10000, 0) and
  // d2 = (0, 10000); their cross product is -100000000, so the answer is true.
  const WKSPoint d1{xy[2] - xy[0], xy[3] - xy[1]}, d2{xy[4] - xy[0], xy[5] - xy[1]};
  return WKS::Cross(d1, d2) < 0;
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
