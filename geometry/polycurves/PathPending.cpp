// What the path base and the path do not do yet: each operation answers E_NOTIMPL with an
// error record until its source file takes it over. Grouped by the file that will own each.
#include "geometry/polycurves/Path.h"

namespace KOVA {

// ==== PathQueries.cpp ====

HRESULT PathBase::QueryPoint(kovaSegmentExtension, double, VARIANT_BOOL, IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::QueryPointAndDistance(kovaSegmentExtension, IPoint*, VARIANT_BOOL, IPoint*, double*, double*, VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::QueryTangent(kovaSegmentExtension, double, VARIANT_BOOL, double, ILine*) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::QueryNormal(kovaSegmentExtension, double, VARIANT_BOOL, double, ILine*) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::GetSubcurve(double, double, VARIANT_BOOL, ICurve**) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::Generalize(double) { return PendingAnswer(this, IID_IPath); }
HRESULT PathBase::QueryPoint3D(kovaSegmentExtension, double, VARIANT_BOOL, IPoint*) { return PendingAnswer(this, IID_ICurve3D); }
HRESULT PathBase::GetSubcurve3D(double, double, VARIANT_BOOL, ICurve3D**) { return PendingAnswer(this, IID_ICurve3D); }
HRESULT PathBase::QueryPointAndDistance3D(kovaSegmentExtension, IPoint*, VARIANT_BOOL, IPoint*, double*, double*) { return PendingAnswer(this, IID_ICurve3D); }
HRESULT PathBase::get_MaxDenseSegments(double, LONG*) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::BasicQueryPoint(kovaSegmentExtension, double, VARIANT_BOOL, IPoint*, bool) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::BasicQueryPointAndDistance(kovaSegmentExtension, IPoint*, VARIANT_BOOL, IPoint*, double*, double*, VARIANT_BOOL*, bool) { return PendingAnswer(this, IID_ICurve); }
HRESULT PathBase::BasicGeneralize(double, bool) { return PendingAnswer(this, IID_ICurve); }

// ==== end PathQueries.cpp ====

// ==== PathSmooth.cpp ====

HRESULT PathBase::Smooth(double) { return PendingAnswer(this, IID_IPath); }
HRESULT PathBase::SmoothLocal(LONG) { return PendingAnswer(this, IID_IPath); }
HRESULT PathBase::QueryChordLengthTangents(LONG, IPoint*, VARIANT_BOOL*, IPoint*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IPath); }
HRESULT PathBase::SetChordLengthTangents(LONG, IPoint*, IPoint*) { return PendingAnswer(this, IID_IPath); }
void PathBase::SmoothBezierTangents(LONG) {}

// ==== end PathSmooth.cpp ====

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
