// The point's scales and rotations in the plane and its moves, scales, rotations and
// transformations in space: each builds its affine matrix on the stack and applies it to the
// point's coordinates in one call.
#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/MatrixTransformation3D.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "kernel/AffineMatrix.h"
#include "kernel/Vector3D.h"
#include "vexa/geometry3d.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

enum : unsigned short { c_msgNaNInput = 375, c_msgDegenerateAxis = 376 };

// The origin's X and Y in the point's spatial reference: a copy of an origin in another one is
// projected there first.
HRESULT OriginIn(ISpatialReference* own, IPoint* origin, WKSPoint* out) {
  ComPtr<ISpatialReference> theirs;
  origin->get_SpatialReference(theirs.Address());
  if (!g_SpatialReferencesAreEqual(theirs.Get(), own, false, false)) {
    ComPtr<IClone> clone, copy;
    // Project rewrites the object it is called on, so it runs on a clone and the caller's origin
    // keeps its coordinates.
    if (SUCCEEDED(clone.QueryFrom(origin)) && SUCCEEDED(clone->Clone(copy.Address())) && copy) {
      ComPtr<IPoint> projected;
      if (SUCCEEDED(projected.QueryFrom(copy.Get()))) {
        projected->Project(own);
        return projected->QueryCoords(&out->X, &out->Y);
      }
    }
  }
  return origin->QueryCoords(&out->X, &out->Y);
}

}  // namespace

// Moves the origin to zero, scales there and moves back; the order matters, since scaling first
// would also scale the distance to the origin. With the origin at X 10 and sx 2, a point at X 13
// goes to 3, then 6, then 16.
HRESULT Point::Scale(IPoint* origin, double sx, double sy) {
  if (!origin) return E_POINTER;
  WKSPoint o{0, 0};
  origin->QueryCoords(&o.X, &o.Y);
  AffineMatrix m;
  m.Move(-o.X, -o.Y);
  m.Scale(sx, sy);
  m.Move(o.X, o.Y);
  double xy[2] = {m_x, m_y};
  m.TransformPoints(false, 1, xy, xy);
  m_x = xy[0];
  m_y = xy[1];
  m_changed = true;
  return S_OK;
}

// Same three steps as Scale, with the origin first brought into this point's spatial reference, so
// that both are measured in one system before the turn.
HRESULT Point::Rotate(IPoint* origin, double angle) {
  if (!origin) return E_POINTER;
  WKSPoint o{0, 0};
  OriginIn(m_spatialReference, origin, &o);
  AffineMatrix m;
  m.Move(-o.X, -o.Y);
  m.Rotate(angle);
  m.Move(o.X, o.Y);
  double xy[2] = {m_x, m_y};
  m.TransformPoints(false, 1, xy, xy);
  m_x = xy[0];
  m_y = xy[1];
  m_changed = true;
  return S_OK;
}

HRESULT Point::MoveVector3D(IVector3D* v) {
  if (!v) return E_POINTER;
  double dx = 0, dy = 0, dz = 0;
  v->QueryComponents(&dx, &dy, &dz);
  return Move3D(dx, dy, dz);
}

HRESULT Point::Scale3D(IPoint* origin, double sx, double sy, double sz) {
  if (!origin) return E_POINTER;
  AffineMatrix3D m;
  if (!g_ScaleAboutPoint(origin, sx, sy, sz, m)) return Error(VX_E_Z_RANGE_EMPTY, c_msgZRangeEmpty, 0, IID_ITransform3D);
  // The transformation lives on the stack. Transform3D gives back the reference it takes before it
  // returns, so the object outlives its use; nothing called from there may keep it.
  MatrixTransformation3D t(m);
  return Transform3D(kovaTransformForward, static_cast<ITransformation*>(&t));
}

HRESULT Point::RotateVector3D(IVector3D* axis, double angle) {
  if (!axis) return E_POINTER;
  AffineMatrix3D m;
  // An empty axis or one of no length turns nothing.
  if (!g_RotationAboutAxis(axis, angle, m)) return Error(E_INVALIDARG, 327, 0, IID_ITransform3D);
  MatrixTransformation3D t(m);
  return Transform3D(kovaTransformForward, static_cast<ITransformation*>(&t));
}

// Scale3D and RotateVector3D end here, so they share its demands: the point must be Z-aware, not
// empty, and have a Z that is a number.
HRESULT Point::Transform3D(kovaTransformDirection direction, IUnknown* transformation) {
  if (!transformation) return E_POINTER;
  if (!HasAware(kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_ITransform3D);
  if (m_empty || !m_attributes || std::isnan(m_attributes->attributes.z))
    return Error(VX_E_Z_RANGE_EMPTY, c_msgZRangeEmpty, 0, IID_ITransform3D);
  ComPtr<ITransformation> t;
  HRESULT hr = t.QueryFrom(transformation);
  if (FAILED(hr)) return hr;
  // Works on a local array, and the members are written only after S_OK. A failure or an S_FALSE
  // therefore leaves the point where it was and does not mark it changed.
  double xyz[3] = {m_x, m_y, m_attributes->attributes.z};
  hr = t->TransformPointsFF(direction, 1, xyz, xyz);
  if (hr != S_OK) return hr;
  m_x = xyz[0];
  m_y = xyz[1];
  m_attributes->attributes.z = xyz[2];
  m_changed = true;
  return S_OK;
}

// Answers a new point whose X and Y are this point's position measured in the plane: X along xAxis
// and Y along the cross product of normal and xAxis, both from origin. The distance from the plane
// is dropped, and this point is not altered.
HRESULT Point::ProjectToPlane(IPoint* origin, IVector3D* xAxis, IVector3D* normal, IGeometry** result) {
  if (!origin || !xAxis || !normal || !result) return E_POINTER;
  *result = nullptr;
  if (!HasAware(kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_ITransform3D);
  if (m_empty) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ITransform3D);
  if (!m_attributes || std::isnan(m_attributes->attributes.z))
    return Error(VX_E_Z_RANGE_EMPTY, c_msgZRangeEmpty, 0, IID_ITransform3D);
  // Prefilled with NaN so that a component the calls below do not answer is caught by the NaN
  // check.
  WKSPointZ o{NumericConstants::TheNaN, NumericConstants::TheNaN, NumericConstants::TheNaN};
  WKSPointZ a = o, n = o;
  origin->QueryCoords(&o.X, &o.Y);
  origin->get_Z(&o.Z);
  xAxis->QueryComponents(&a.X, &a.Y, &a.Z);
  normal->QueryComponents(&n.X, &n.Y, &n.Z);
  for (double v : {o.X, o.Y, o.Z, a.X, a.Y, a.Z, n.X, n.Y, n.Z})
    if (std::isnan(v)) return Error(E_INVALIDARG, c_msgNaNInput, 0, IID_ITransform3D);
  // The scope must be in place before the tolerance is read from the globals on the next line.
  ToleranceScope scope(static_cast<IGeometry*>(static_cast<IGeometry5*>(this)), true, 0, false);
  const double tol = GetGlobals()->xyTolerance;
  const double aa = Vector3DKernel::DotProduct(a, a, nullptr), nn = Vector3DKernel::DotProduct(n, n, nullptr);
  // Squared lengths are compared, and the negated form also refuses NaN. Past this check the
  // divisions by the square roots are sound.
  if (!(aa > tol) || !(nn > tol)) return Error(E_INVALIDARG, c_msgDegenerateAxis, 0, IID_ITransform3D);
  const WKSPointZ p{m_x, m_y, m_attributes->attributes.z};
  double x = 0, y = 0;
  // The plane is already the XY plane with its X axis in place, so X and Y are taken over exactly,
  // without rounding from the general formula.
  if (o.X == 0 && o.Y == 0 && o.Z == 0 && a.X > 0 && a.Y == 0 && a.Z == 0 && n.X == 0 && n.Y == 0 && n.Z > 0) {
    x = p.X, y = p.Y;
  } else {
    const WKSPointZ u = WKS::Mul(1 / std::sqrt(aa), a), m = WKS::Mul(1 / std::sqrt(nn), n);
    if (std::fabs(Vector3DKernel::DotProduct(u, m, nullptr)) > tol)
      return Error(VX_E_BAD_VALUE, c_msgInconsistentValues, 0, IID_ITransform3D);
    const WKSPointZ v = Vector3DKernel::CrossProduct(m, u);
    // The quotients reduce to (p - o) dot u and (p - o) dot v. With o (1,0,0), u (0,1,0), m
    // (0,0,1) and p (3,4,5), v is (-1,0,0), d is (-2,-4,-5), c is (-4,2,0) and D is 1, giving x =
    // 4 and y = -2.
    const WKSPointZ d = WKS::Sub(o, p), c = Vector3DKernel::CrossProduct(d, m);
    const double D = Vector3DKernel::DotProduct(Vector3DKernel::CrossProduct(v, m), u, nullptr);
    x = Vector3DKernel::DotProduct(v, c, nullptr) / D;
    y = -Vector3DKernel::DotProduct(u, c, nullptr) / D;
  }
  ComPtr<IPoint> copy;
  copy.Attach(new (std::nothrow) Point(*this));
  if (!copy) return E_OUTOFMEMORY;
  copy->PutCoords(x, y);
  copy->put_Z(0);
  ComPtr<IAttributeAwareness> aware;
  if (SUCCEEDED(aware.QueryFrom(copy.Get()))) {
    LONG mask = 0;
    aware->get_AttributeAwareness(&mask);
    // Only the Z bit is cleared, so the copy stays aware of whatever else it was aware of.
    aware->put_AttributeAwareness(mask & ~static_cast<LONG>(kovaAttrZ));
  }
  return copy->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(result));
}

}  // namespace KOVA
