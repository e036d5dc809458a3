// What the path base and the path do not do yet: each operation answers E_NOTIMPL with an
// error record until its source file takes it over. Grouped by the file that will own each.
#include "geometry/polycurves/Path.h"

namespace KOVA {

// ==== PathStretch.cpp ====

HRESULT PathBase::ConstructRigidStretch(IPath*, LONG, LONG, LONG, IPoint*) { return PendingAnswer(this, IID_IConstructPath); }

// ==== end PathStretch.cpp ====

// ==== PathTransform.cpp ====

HRESULT PathBase::Move(double, double) { return PendingAnswer(this, IID_ITransform2D); }
HRESULT PathBase::MoveVector(ILine*) { return PendingAnswer(this, IID_ITransform2D); }
HRESULT PathBase::Scale(IPoint*, double, double) { return PendingAnswer(this, IID_ITransform2D); }
HRESULT PathBase::Rotate(IPoint*, double) { return PendingAnswer(this, IID_ITransform2D); }
HRESULT PathBase::Transform(kovaTransformDirection, ITransformation*) { return PendingAnswer(this, IID_ITransform2D); }
HRESULT PathBase::Move3D(double, double, double) { return PendingAnswer(this, IID_ITransform3D); }
HRESULT PathBase::MoveVector3D(IVector3D*) { return PendingAnswer(this, IID_ITransform3D); }
HRESULT PathBase::Scale3D(IPoint*, double, double, double) { return PendingAnswer(this, IID_ITransform3D); }
HRESULT PathBase::RotateVector3D(IVector3D*, double) { return PendingAnswer(this, IID_ITransform3D); }
HRESULT PathBase::Transform3D(kovaTransformDirection, IUnknown*) { return PendingAnswer(this, IID_ITransform3D); }
HRESULT PathBase::ProjectToPlane(IPoint*, IVector3D*, IVector3D*, IGeometry**) { return PendingAnswer(this, IID_ITransform3D); }
HRESULT PathBase::MultiplyVertexAttributes(kovaGeometryAttributes, double) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT PathBase::OffsetVertexAttributes(kovaGeometryAttributes, double) { return PendingAnswer(this, IID_IVertexAttribute); }

// ==== end PathTransform.cpp ====

}  // namespace KOVA
