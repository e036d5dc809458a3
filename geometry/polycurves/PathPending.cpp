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

// ==== PathAttributes.cpp ====

HRESULT PathBase::get_MAware(VARIANT_BOOL*) { return PendingAnswer(this, IID_IMAware); }
HRESULT PathBase::put_MAware(VARIANT_BOOL) { return PendingAnswer(this, IID_IMAware); }
HRESULT PathBase::get_MSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_IMAware); }
HRESULT PathBase::DropMs() { return PendingAnswer(this, IID_IMAware); }
HRESULT PathBase::get_ZAware(VARIANT_BOOL*) { return PendingAnswer(this, IID_IZAware); }
HRESULT PathBase::put_ZAware(VARIANT_BOOL) { return PendingAnswer(this, IID_IZAware); }
HRESULT PathBase::get_ZSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_IZAware); }
HRESULT PathBase::DropZs() { return PendingAnswer(this, IID_IZAware); }
HRESULT PathBase::get_PointIDAware(VARIANT_BOOL*) { return PendingAnswer(this, IID_IPointIDAware); }
HRESULT PathBase::put_PointIDAware(VARIANT_BOOL) { return PendingAnswer(this, IID_IPointIDAware); }
HRESULT PathBase::get_PointIDSimple(VARIANT_BOOL*) { return PendingAnswer(this, IID_IPointIDAware); }
HRESULT PathBase::DropPointIDs() { return PendingAnswer(this, IID_IPointIDAware); }
HRESULT PathBase::get_AttributeAwareness(LONG*) { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT PathBase::put_AttributeAwareness(LONG) { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT PathBase::get_AttributeDefined(LONG*) { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT PathBase::get_AttributeSimple(LONG*) { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT PathBase::DropAttribute(LONG) { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT PathBase::ClearAttributesAndAwareness() { return PendingAnswer(this, IID_IAttributeAwareness); }
HRESULT PathBase::get_VertexAttributeSimple(kovaGeometryAttributes, VARIANT_BOOL*) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT PathBase::get_VertexAttributeMin(kovaGeometryAttributes, double*) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT PathBase::get_VertexAttributeMax(kovaGeometryAttributes, double*) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT PathBase::InterpolateVertexAttributesBetween(kovaGeometryAttributes, LONG, LONG, LONG, LONG) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT PathBase::ExtrapolateVertexAttributes(kovaGeometryAttributes, LONG, LONG, LONG) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT PathBase::CalculateNonSimpleVertexAttributes(kovaGeometryAttributes) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT PathBase::TransferAttributes(IGeometry*, LONG) { return PendingAnswer(this, IID_IVertexAttribute); }
HRESULT PathBase::get_MMonotonicity(LONG*) { return PendingAnswer(this, IID_IMSegmentationInternal); }
HRESULT PathBase::QueryFirstLastM(double*, double*) { return PendingAnswer(this, IID_IMSegmentationInternal); }
HRESULT PathBase::OrientByMs() { return PendingAnswer(this, IID_IMSegmentationInternal); }
void PathBase::UpdateAttributes() {}

// ==== end PathAttributes.cpp ====

// ==== PathXml.cpp ====

HRESULT PathBase::Serialize(IXMLSerializeData*) { return PendingAnswer(this, IID_IXMLSerialize); }
HRESULT PathBase::Deserialize(IXMLSerializeData*) { return PendingAnswer(this, IID_IXMLSerialize); }
HRESULT PathBase::PathBaseEqual(IPath*, VARIANT_BOOL&) { return PendingAnswer(this, IID_IClone); }

// ==== end PathXml.cpp ====

}  // namespace KOVA
