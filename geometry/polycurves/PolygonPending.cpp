// What the polygon does not do yet: the curve and ring-structure operations (ICurve to
// IPolygon4) wait for the edit representation, the cut for the topology-engine bridge.
#include "geometry/polycurves/Polygon.h"

namespace KOVA {

// ==== PolygonPending.cpp ====

HRESULT Polygon::Cut2(IPolyline*, IGeometryCollection**) { return PendingAnswer(this, IID_ITopologicalOperator4); }
HRESULT Polygon::get_Length(double*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Polygon::get_FromPoint(IPoint**) { return PendingAnswer(this, IID_ICurve); }
HRESULT Polygon::put_FromPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Polygon::QueryFromPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Polygon::get_ToPoint(IPoint**) { return PendingAnswer(this, IID_ICurve); }
HRESULT Polygon::put_ToPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Polygon::QueryToPoint(IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Polygon::QueryPoint(kovaSegmentExtension, double, VARIANT_BOOL, IPoint*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Polygon::QueryPointAndDistance(kovaSegmentExtension, IPoint*, VARIANT_BOOL, IPoint*, double*, double*, VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Polygon::QueryTangent(kovaSegmentExtension, double, VARIANT_BOOL, double, ILine*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Polygon::QueryNormal(kovaSegmentExtension, double, VARIANT_BOOL, double, ILine*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Polygon::GetSubcurve(double, double, VARIANT_BOOL, ICurve**) { return PendingAnswer(this, IID_ICurve); }
HRESULT Polygon::ReverseOrientation() { return PendingAnswer(this, IID_ICurve); }
HRESULT Polygon::get_IsClosed(VARIANT_BOOL*) { return PendingAnswer(this, IID_ICurve); }
HRESULT Polygon::Densify(double, double) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT Polygon::Weed(double) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT Polygon::Generalize(double) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT Polygon::Smooth(double) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT Polygon::SplitAtPoint(IPoint*, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL*, LONG*, LONG*) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT Polygon::SplitAtDistance(double, VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL*, LONG*, LONG*) { return PendingAnswer(this, IID_IPolycurve); }
HRESULT Polygon::SimplifyPreserveFromTo() { return PendingAnswer(this, IID_IPolygon); }
HRESULT Polygon::FindExteriorRing(IRing*, IRing**) { return PendingAnswer(this, IID_IPolygon); }
HRESULT Polygon::get_ExteriorRingCount(LONG*) { return PendingAnswer(this, IID_IPolygon); }
HRESULT Polygon::QueryExteriorRings(IRing**) { return PendingAnswer(this, IID_IPolygon); }
HRESULT Polygon::get_InteriorRingCount(IRing*, LONG*) { return PendingAnswer(this, IID_IPolygon); }
HRESULT Polygon::QueryInteriorRings(IRing*, IRing**) { return PendingAnswer(this, IID_IPolygon); }
HRESULT Polygon::Close() { return PendingAnswer(this, IID_IPolygon); }
HRESULT Polygon::QueryExteriorRingsEx(LONG, IRing**) { return PendingAnswer(this, IID_IPolygon2); }
HRESULT Polygon::QueryInteriorRingsEx(IRing*, LONG, IRing**) { return PendingAnswer(this, IID_IPolygon2); }
HRESULT Polygon::GetConnectedComponents(LONG, IPolygon**) { return PendingAnswer(this, IID_IPolygon2); }
HRESULT Polygon::GetOutermostComponents(LONG, IPolygon**, VARIANT_BOOL*) { return PendingAnswer(this, IID_IPolygon2); }
HRESULT Polygon::SimplifySpaghetti() { return PendingAnswer(this, IID_IPolygon3); }
HRESULT Polygon::SimplifyEx(VARIANT_BOOL, VARIANT_BOOL, VARIANT_BOOL) { return PendingAnswer(this, IID_IPolygon3); }
HRESULT Polygon::get_ExteriorRingBag(IGeometryBag**) { return PendingAnswer(this, IID_IPolygon4); }
HRESULT Polygon::get_InteriorRingBag(IRing*, IGeometryBag**) { return PendingAnswer(this, IID_IPolygon4); }
HRESULT Polygon::get_ConnectedComponentBag(IGeometryBag**) { return PendingAnswer(this, IID_IPolygon4); }
HRESULT Polygon::get_OutermostComponentBag(IGeometryBag**) { return PendingAnswer(this, IID_IPolygon4); }

// ==== end PolygonPending.cpp ====


}  // namespace KOVA
