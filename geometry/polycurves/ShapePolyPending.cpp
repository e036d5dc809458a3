// What the shape representation does not do yet: each block goes to the source file it is
// named for.
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/polycurves/ShapePolyBase.h"

namespace KOVA {

// ==== ShapePolyImport.cpp ====

HRESULT ShapePolyBase::SetWKSPoints(LONG, WKSPoint*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT ShapePolyBase::QueryKOVAShapeType(LONG*, LONG*) { return PendingAnswer(this, IID_IKOVAShape); }
HRESULT ShapePolyBase::GetModifierOffset(LONG, LONG*) { return PendingAnswer(this, IID_IKOVAShape); }
HRESULT ShapePolyBase::get_KOVAShapeSizeEx2(LONG, LONG*) { return PendingAnswer(this, IID_IKOVAShape2); }
HRESULT ShapePolyBase::ExportToKOVAShapeEx2(LONG, LONG*, BYTE*) { return PendingAnswer(this, IID_IKOVAShape2); }
HRESULT ShapePolyBase::ImportFromKOVAShapeEx(LONG, LONG*, BYTE*) { return PendingAnswer(this, IID_IKOVAShape2); }
HRESULT ShapePolyBase::Assign(IClone*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT ShapePolyBase::UpdateEnvelope() { return PendingAnswer(this, IID_IGeometry); }
HRESULT ShapePolyBase::SetWKSPointsWithAttributes(LONG, WKSPoint*, bool, double*, double*, LONG*, LONG*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT ShapePolyBase::TranslateFromQZNaNs() { return PendingAnswer(this, IID_IGeometry); }

// ==== end ShapePolyImport.cpp ====


}  // namespace KOVA
