// The polygon's curve and ring-structure operations (ICurve to IPolygon4): each switches a
// shape-mode polygon to its rings and goes on there.
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/Polygon.h"

namespace KOVA {

namespace {

// call(the polygon's edit representation) after the switch; a failed switch is the answer.
template <class Call>
HRESULT OnRings(Polygon& polygon, Call&& call) {
  // static_cast makes no run-time check, so OnEdit must hand a polygon's call an EditPolygon; an
  // edit representation of another type would be undefined behaviour here. The callers' lambdas
  // hold their arguments by reference, so the call has to run before OnEdit returns: kept for
  // later, it would read parameters that are gone.
  return polygon.OnEdit([&](EditPolyBase* edit) { return call(static_cast<EditPolygon*>(edit)); });
}

}  // namespace

// Even a plain read goes through the switch, so a shape-mode polygon comes out of it in ring mode,
// and a reference to its former representation must not be relied on across the call. length is
// not tested here: a null one reaches the edit method, after the switch has been made.
HRESULT Polygon::get_Length(double* length) {
  return OnRings(*this, [&](EditPolygon* e) { return e->get_Length(length); });
}

// Unlike Cut2, nothing here sets the output to null first. When the switch fails the lambda does
// not run and *from keeps its old value, so the HRESULT has to be checked before the pointer is
// used.
HRESULT Polygon::get_FromPoint(IPoint** from) {
  return OnRings(*this, [&](EditPolygon* e) { return e->get_FromPoint(from); });
}

HRESULT Polygon::put_FromPoint(IPoint* from) {
  return OnRings(*this, [&](EditPolygon* e) { return e->put_FromPoint(from); });
}

HRESULT Polygon::QueryFromPoint(IPoint* from) {
  return OnRings(*this, [&](EditPolygon* e) { return e->QueryFromPoint(from); });
}

HRESULT Polygon::get_ToPoint(IPoint** to) {
  return OnRings(*this, [&](EditPolygon* e) { return e->get_ToPoint(to); });
}

HRESULT Polygon::put_ToPoint(IPoint* to) {
  return OnRings(*this, [&](EditPolygon* e) { return e->put_ToPoint(to); });
}

HRESULT Polygon::QueryToPoint(IPoint* to) {
  return OnRings(*this, [&](EditPolygon* e) { return e->QueryToPoint(to); });
}

HRESULT Polygon::QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) {
  return OnRings(*this, [&](EditPolygon* e) { return e->QueryPoint(extension, distance, asRatio, point); });
}

// distanceAlong and distanceFrom have the same type: exchanged in the forwarding, they would still
// compile and the two answers would trade places.
HRESULT Polygon::QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out, double* distanceAlong, double* distanceFrom, VARIANT_BOOL* rightSide) {
  return OnRings(*this, [&](EditPolygon* e) { return e->QueryPointAndDistance(extension, in, asRatio, out, distanceAlong, distanceFrom, rightSide); });
}

HRESULT Polygon::QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length, ILine* tangent) {
  return OnRings(*this, [&](EditPolygon* e) { return e->QueryTangent(extension, distance, asRatio, length, tangent); });
}

HRESULT Polygon::QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length, ILine* normal) {
  return OnRings(*this, [&](EditPolygon* e) { return e->QueryNormal(extension, distance, asRatio, length, normal); });
}

HRESULT Polygon::GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) {
  return OnRings(*this, [&](EditPolygon* e) { return e->GetSubcurve(fromDistance, toDistance, asRatio, subcurve); });
}

// The e-> is essential: the lambda captures this as well, so a bare ReverseOrientation() would
// compile, call this same method again and recurse without end. The other forwarders here depend
// on it in the same way.
HRESULT Polygon::ReverseOrientation() {
  return OnRings(*this, [&](EditPolygon* e) { return e->ReverseOrientation(); });
}

HRESULT Polygon::get_IsClosed(VARIANT_BOOL* closed) {
  return OnRings(*this, [&](EditPolygon* e) { return e->get_IsClosed(closed); });
}

// There is no result argument: the edit is made on the polygon's own rings, which is why the
// switch has to come first.
HRESULT Polygon::Densify(double maxSegmentLength, double maxDeviation) {
  return OnRings(*this, [&](EditPolygon* e) { return e->Densify(maxSegmentLength, maxDeviation); });
}

HRESULT Polygon::Weed(double maxOffsetFactor) {
  return OnRings(*this, [&](EditPolygon* e) { return e->Weed(maxOffsetFactor); });
}

HRESULT Polygon::Generalize(double maxAllowableOffset) {
  return OnRings(*this, [&](EditPolygon* e) { return e->Generalize(maxAllowableOffset); });
}

HRESULT Polygon::Smooth(double maxAllowableOffset) {
  return OnRings(*this, [&](EditPolygon* e) { return e->Smooth(maxAllowableOffset); });
}

HRESULT Polygon::SplitAtPoint(IPoint* splitPoint, VARIANT_BOOL projectOnto, VARIANT_BOOL createPart, VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) {
  return OnRings(*this, [&](EditPolygon* e) { return e->SplitAtPoint(splitPoint, projectOnto, createPart, splitHappened, newPartIndex, newSegmentIndex); });
}

// distance is passed on unconverted, and asRatio must travel with it to say how it is read.
// asRatio and createPart are neighbours of one type, so the compiler does not notice if they are
// swapped.
HRESULT Polygon::SplitAtDistance(double distance, VARIANT_BOOL asRatio, VARIANT_BOOL createPart, VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) {
  return OnRings(*this, [&](EditPolygon* e) { return e->SplitAtDistance(distance, asRatio, createPart, splitHappened, newPartIndex, newSegmentIndex); });
}

HRESULT Polygon::SimplifyPreserveFromTo() {
  return OnRings(*this, [&](EditPolygon* e) { return e->SimplifyPreserveFromTo(); });
}

HRESULT Polygon::FindExteriorRing(IRing* interiorRing, IRing** exteriorRing) {
  return OnRings(*this, [&](EditPolygon* e) { return e->FindExteriorRing(interiorRing, exteriorRing); });
}

HRESULT Polygon::get_ExteriorRingCount(LONG* count) {
  return OnRings(*this, [&](EditPolygon* e) { return e->get_ExteriorRingCount(count); });
}

// No array length is passed, so rings must already have room for the exterior rings.
// get_ExteriorRingCount gives the number, which holds only until the rings are edited.
HRESULT Polygon::QueryExteriorRings(IRing** rings) {
  return OnRings(*this, [&](EditPolygon* e) { return e->QueryExteriorRings(rings); });
}

HRESULT Polygon::get_InteriorRingCount(IRing* exteriorRing, LONG* count) {
  return OnRings(*this, [&](EditPolygon* e) { return e->get_InteriorRingCount(exteriorRing, count); });
}

// The room needed depends on the exterior ring: size the array with get_InteriorRingCount for this
// same exteriorRing.
HRESULT Polygon::QueryInteriorRings(IRing* exteriorRing, IRing** rings) {
  return OnRings(*this, [&](EditPolygon* e) { return e->QueryInteriorRings(exteriorRing, rings); });
}

HRESULT Polygon::Close() {
  return OnRings(*this, [&](EditPolygon* e) { return e->Close(); });
}

// count is forwarded untested, so a negative or too small one is for the edit method to answer.
HRESULT Polygon::QueryExteriorRingsEx(LONG count, IRing** rings) {
  return OnRings(*this, [&](EditPolygon* e) { return e->QueryExteriorRingsEx(count, rings); });
}

HRESULT Polygon::QueryInteriorRingsEx(IRing* exteriorRing, LONG count, IRing** rings) {
  return OnRings(*this, [&](EditPolygon* e) { return e->QueryInteriorRingsEx(exteriorRing, count, rings); });
}

HRESULT Polygon::GetConnectedComponents(LONG count, IPolygon** components) {
  return OnRings(*this, [&](EditPolygon* e) { return e->GetConnectedComponents(count, components); });
}

HRESULT Polygon::GetOutermostComponents(LONG count, IPolygon** components, VARIANT_BOOL* more) {
  return OnRings(*this, [&](EditPolygon* e) { return e->GetOutermostComponents(count, components, more); });
}

HRESULT Polygon::SimplifySpaghetti() {
  return OnRings(*this, [&](EditPolygon* e) { return e->SimplifySpaghetti(); });
}

// The three flags share one type, so only their order tells them apart. reserved is handed on
// rather than dropped.
HRESULT Polygon::SimplifyEx(VARIANT_BOOL preserveFromTo, VARIANT_BOOL closeRings, VARIANT_BOOL reserved) {
  return OnRings(*this, [&](EditPolygon* e) { return e->SimplifyEx(preserveFromTo, closeRings, reserved); });
}

HRESULT Polygon::get_ExteriorRingBag(IGeometryBag** bag) {
  return OnRings(*this, [&](EditPolygon* e) { return e->get_ExteriorRingBag(bag); });
}

HRESULT Polygon::get_InteriorRingBag(IRing* exteriorRing, IGeometryBag** bag) {
  return OnRings(*this, [&](EditPolygon* e) { return e->get_InteriorRingBag(exteriorRing, bag); });
}

HRESULT Polygon::get_ConnectedComponentBag(IGeometryBag** bag) {
  return OnRings(*this, [&](EditPolygon* e) { return e->get_ConnectedComponentBag(bag); });
}

// The signature equals that of get_ConnectedComponentBag, so the name after e-> alone decides
// which bag the caller gets.
HRESULT Polygon::get_OutermostComponentBag(IGeometryBag** bag) {
  return OnRings(*this, [&](EditPolygon* e) { return e->get_OutermostComponentBag(bag); });
}

}  // namespace KOVA
