// What the shape representation does not do yet: each block goes to the source file it is
// named for.
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/polycurves/ShapePolyBase.h"
#include "geometry/polycurves/ShapeSegmentEnumerators.h"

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

// ==== ShapePolyCoords.cpp ====

HRESULT ShapePolyBase::Project(ISpatialReference*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT ShapePolyBase::SnapToSpatialReference() { return PendingAnswer(this, IID_IGeometry); }
HRESULT ShapePolyBase::GeoNormalize() { return PendingAnswer(this, IID_IGeometry); }
HRESULT ShapePolyBase::GeoNormalizeFromLongitude(double) { return PendingAnswer(this, IID_IGeometry); }
HRESULT ShapePolyBase::ProjectEx(ISpatialReference*, kovaTransformDirection, IUnknown*, VARIANT_BOOL, double, double) { return PendingAnswer(this, IID_IGeometry2); }
HRESULT ShapePolyBase::Move(double, double) { return PendingAnswer(this, IID_IGeometry); }
HRESULT ShapePolyBase::Transform(kovaTransformDirection, ITransformation*) { return PendingAnswer(this, IID_IGeometry); }
HRESULT ShapePolyBase::Move3D(double, double, double) { return PendingAnswer(this, IID_IGeometry); }
HRESULT ShapePolyBase::Snap() { return PendingAnswer(this, IID_IGeometry); }
HRESULT ShapePolyBase::GeoNormalizeEx(ISpatialReference*, double, BitSet*) { return PendingAnswer(this, IID_ITopologicalOperator5); }

// ==== end ShapePolyCoords.cpp ====

// ==== ShapePolygonArea.cpp ====

HRESULT ShapePolygon::get_Area(double*) { return PendingAnswer(this, IID_IGeometry); }
void ShapePolygon::SetDensifiedRectangle(IEnvelope*, LONG, double, LONG) {}

// ==== end ShapePolygonArea.cpp ====

// ==== ShapePolylineNetwork.cpp ====

void ShapePolyline::ExportToNetworkShape(kovaGeometryNetworkVertexInfo*) {}

// ==== end ShapePolylineNetwork.cpp ====


// ==== ShapeSegmentEnumerators.cpp ====

HRESULT NewShapeEnumSegment(ShapePolyBase* owner, IEnumSegment** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return PendingAnswer(owner, IID_ISegmentCollection);
}

// ==== end ShapeSegmentEnumerators.cpp ====

}  // namespace KOVA
