// The facade's 2D transformations. Straight shape buffers are transformed in place; curved
// ones need the edit representation. Transformations whose spatial reference is not the
// geometry's, and geographic ones, wait for the coordinate systems.
#include <cmath>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/PolyBase.h"
#include "geometry/segments/MatrixTransformation.h"
#include "kernel/AffineMatrix.h"
#include "vexa/iids.h"

namespace KOVA {

// Known simple survives only a map that keeps the orientation of rings and whose image of a
// simple geometry is simple: an affine one that does not reflect.
HRESULT PolyBase::BasicTransform(kovaTransformDirection direction, ITransformation* transformation) {
  Invalidate();
  if (InShapeMode() && !StraightShape()) {
    HRESULT hr = SwitchRepresentation();
    if (FAILED(hr)) return hr;
  }
  VARIANT_BOOL knownSimple = VARIANT_FALSE;
  m_rep->get_IsKnownSimple(&knownSimple);
  bool keep = false;
  if (knownSimple && (vxAnswers(transformation, IID_IKOVAAffineMatrixImpl) ||
                      vxAnswers(transformation, IID_IAffineTransformation2D))) {
    WKSEnvelope extent = WKS::EmptyEnvelope();
    m_rep->QueryWKSEnvelope(&extent);
    keep = !MatrixTransformation::IsReflective(transformation, extent);
  }
  HRESULT hr = m_rep->Transform(direction, transformation);
  m_rep->put_IsKnownSimple(keep && SUCCEEDED(hr) ? VARIANT_TRUE : VARIANT_FALSE);
  return hr;
}

HRESULT PolyBase::Transform(kovaTransformDirection direction, ITransformation* transformation) {
  if (!transformation) return E_POINTER;
  if (vxAnswers(transformation, IID_IGeoTransformation)) return PendingAnswer(this, IID_ITransform2D);
  // Another library's affine transformation may carry a spatial reference this one cannot
  // read yet; only a geometry without one is sure to share it.
  if (vxAnswers(transformation, IID_IAffineTransformation2D) && !vxAnswers(transformation, IID_IKOVAAffineMatrixImpl)) {
    ComPtr<ISpatialReference> sr;
    m_rep->get_SpatialReference(sr.Address());
    if (sr) return PendingAnswer(this, IID_ITransform2D);
  }
  return BasicTransform(direction, transformation);
}

namespace {

// The origin's coordinates, when it shares the geometry's spatial reference.
HRESULT OriginCoords(PolyBase* self, IPoint* origin, double& x, double& y) {
  ComPtr<ISpatialReference> own, theirs;
  self->get_SpatialReference(own.Address());
  origin->get_SpatialReference(theirs.Address());
  if (!g_SpatialReferencesAreEqual(own.Get(), theirs.Get(), false, false)) return PendingAnswer(self, IID_ITransform2D);
  return origin->QueryCoords(&x, &y);
}

}  // namespace

HRESULT PolyBase::Rotate(IPoint* origin, double angle) {
  if (!origin) return E_POINTER;
  if (angle == 0.0) return S_OK;
  double x = 0.0, y = 0.0;
  HRESULT hr = OriginCoords(this, origin, x, y);
  if (FAILED(hr)) return hr;
  AffineMatrix matrix;
  matrix.Move(-x, -y);
  matrix.Rotate(angle);
  matrix.Move(x, y);
  MatrixTransformation t(matrix);
  return BasicTransform(kovaTransformForward, &t);
}

HRESULT PolyBase::Scale(IPoint* origin, double sx, double sy) {
  if (!origin) return E_POINTER;
  if (sx == 1.0 && sy == 1.0) return S_OK;
  double x = 0.0, y = 0.0;
  HRESULT hr = OriginCoords(this, origin, x, y);
  if (FAILED(hr)) return hr;
  AffineMatrix matrix;
  const bool atOrigin = x == 0.0 && y == 0.0;
  if (!atOrigin) matrix.Move(-x, -y);
  matrix.Scale(sx, sy);
  if (!atOrigin) matrix.Move(x, y);
  MatrixTransformation t(matrix);
  return BasicTransform(kovaTransformForward, &t);
}

// In three dimensions when the geometry is Z aware and the vector has Z at both ends.
HRESULT PolyBase::MoveVector(ILine* v) {
  ComPtr<ISpatialReference> own;
  get_SpatialReference(own.Address());
  WKSPoint offset;
  HRESULT hr = g_LineMoveVector(this, own.Get(), v, &offset);
  if (FAILED(hr)) return hr;
  LONG awareness = 0;
  m_rep->get_AttributeAwareness(&awareness);
  ComPtr<ISegmentZ> z;
  double from = c_WKSNaN, to = c_WKSNaN;
  if ((awareness & kovaAttrZ) && SUCCEEDED(z.QueryFrom(v)) && SUCCEEDED(z->GetZs(&from, &to)) && !std::isnan(from) &&
      !std::isnan(to))
    return Move3D(offset.X, offset.Y, to - from);
  return Move(offset.X, offset.Y);
}

// ---- ITransform3D: with the 3D vector and the 3D affine transformation ------------------------

HRESULT PolyBase::MoveVector3D(IVector3D* v) {
  if (!v) return E_POINTER;
  return PendingAnswer(this, IID_ITransform3D);
}

HRESULT PolyBase::Scale3D(IPoint* origin, double, double, double) {
  if (!origin) return E_POINTER;
  return PendingAnswer(this, IID_ITransform3D);
}

HRESULT PolyBase::RotateVector3D(IVector3D* axis, double) {
  if (!axis) return E_POINTER;
  return PendingAnswer(this, IID_ITransform3D);
}

HRESULT PolyBase::Transform3D(kovaTransformDirection, IUnknown* transformation) {
  if (!transformation) return E_POINTER;
  return PendingAnswer(this, IID_ITransform3D);
}

HRESULT PolyBase::ProjectToPlane(IPoint*, IVector3D*, IVector3D*, IGeometry** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  return PendingAnswer(this, IID_ITransform3D);
}

}  // namespace KOVA
