// What the polyline does not do yet: each block goes to the source file it is named for.
#include "geometry/polycurves/Polyline.h"

namespace KOVA {

// ==== Polyline.cpp ====

HRESULT Polyline::Assign(IClone*) { return PendingAnswer(this, IID_IClone); }
HRESULT Polyline::IsEqual(IClone*, VARIANT_BOOL*) { return PendingAnswer(this, IID_IClone); }
HRESULT Polyline::ExportToNetworkShape(kovaGeometryNetworkVertexInfo*) { return PendingAnswer(this, IID_INetworkShape); }
void Polyline::SplitAtDiscontinuousParts() {}

// ==== end Polyline.cpp ====

// ==== PolylineClip.cpp ====

HRESULT Polyline::QueryClippedDenseEx(IEnvelope*, double, short, IGeometry*, short) { return PendingAnswer(this, IID_IGeometry); }
HRESULT Polyline::Clip(IEnvelope*) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT Polyline::QueryClipped(IEnvelope*, IGeometry*) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT Polyline::QueryClippedDense(IEnvelope*, double, IGeometry*) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT Polyline::ClipDense(IEnvelope*, double) { return PendingAnswer(this, IID_ITopologicalOperator); }
HRESULT Polyline::get_Boundary(IGeometry**) { return PendingAnswer(this, IID_ITopologicalOperator); }

// ==== end PolylineClip.cpp ====


}  // namespace KOVA
