// The facade's 2D transformations. Straight shape buffers are transformed in place, through one
// call of the transformation for the whole coordinate array; curved ones need the edit
// representation.
#include <cmath>
#include <new>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/PointTransform.h"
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

// A geographic transformation moves longitudes and latitudes: a geometry without a spatial
// reference takes the end it starts from, a projected one goes into its geographic system first,
// and the result is in the other end's geographic system. An affine transformation defined in
// another spatial reference applies as a copy re-expressed in the geometry's. A step that fails
// leaves the geometry as it was and is answered.
HRESULT PolyBase::Transform(kovaTransformDirection direction, ITransformation* transformation) {
  if (!transformation) return E_POINTER;
  ComPtr<ISpatialReference> own;
  m_rep->get_SpatialReference(own.Address());
  PointTransformEnds ends;
  g_PointTransformEnds(direction, transformation, &ends);
  if (ends.geographic) {
    if (!own && ends.input) {
      own = ends.input;
      putref_SpatialReference(own.Get());
    }
    if (ComPtr<ISpatialReference> gcs = g_GeographicPartOf(own.Get())) {
      HRESULT hr = Project(gcs.Get());
      if (FAILED(hr)) return hr;
    }
    HRESULT hr = BasicTransform(direction, transformation);
    if (FAILED(hr)) return hr;
    if (ends.output) putref_SpatialReference(ends.output.Get());
    return hr;
  }
  ComPtr<ITransformation> adapted;
  HRESULT hr = g_PointTransformFor(transformation, own.Get(), &adapted);
  if (FAILED(hr)) return hr;
  return BasicTransform(direction, adapted.Get());
}

namespace {

constexpr unsigned short c_msgOriginLost = 278;

// The origin's coordinates in the geometry's spatial reference: a copy of an origin in another
// one is projected there (the caller's origin untouched); one the projection loses is refused.
HRESULT OriginCoords(PolyBase* self, IPoint* origin, double& x, double& y) {
  ComPtr<ISpatialReference> own, theirs;
  self->get_SpatialReference(own.Address());
  origin->get_SpatialReference(theirs.Address());
  HRESULT hr = origin->QueryCoords(&x, &y);
  if (FAILED(hr) || g_SpatialReferencesAreEqual(own.Get(), theirs.Get(), false, false)) return hr;
  ComPtr<IPoint> copy;
  copy.Attach(new (std::nothrow) Point(x, y, theirs.Get()));
  if (!copy) return E_OUTOFMEMORY;
  copy->Project(own.Get());
  VARIANT_BOOL empty = VARIANT_TRUE;
  copy->get_IsEmpty(&empty);
  if (empty || FAILED(copy->QueryCoords(&x, &y)) || std::isnan(x) || std::isnan(y))
    return self->Error(VX_E_POINT_LOST_IN_PROJECTION, c_msgOriginLost, 0, IID_ITransform2D);
  return S_OK;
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
