// The facade's operations that only the edit representation serves: each switches a
// shape-mode geometry to its parts and goes on there. Those that change segments drop the
// segment index first.
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PolyBase.h"

namespace KOVA {

// Brings the geometry to its edit representation and returns that representation, borrowed: no
// reference is added here, so the caller must not release it. The outcome of the switch is written
// to hr on both paths, and hr is dereferenced unchecked, so it must not be null. When the switch
// fails the result is null, and hr tells why.
EditPolyBase* PolyBase::EditRep(HRESULT* hr) {
  *hr = SwitchRepresentation();
  // m_rep is read only after the switch, because the switch may put another object there; a
  // representation pointer taken earlier must not be used past this point. GeoNormalizeEx relies
  // on the same order when it calls m_rep a second time after switching.
  return SUCCEEDED(*hr) ? m_rep->AsEdit() : nullptr;
}

// Even a plain read leaves shape mode. Afterwards Shape() has no buffer to offer, so DensePoints,
// for one, exports into a scratch geometry instead of reading the points in place. Code that must
// keep shape mode should not come through here.
HRESULT PolyBase::get_Point(LONG index, IPoint** point) {
  // The lambda captures its arguments by reference, so it is valid only while this call runs. It
  // must not be stored or run later; the same holds for the other forwarders below.
  return OnEdit([&](EditPolyBase* e) { return e->get_Point(index, point); });
}

HRESULT PolyBase::AddPoint(IPoint* point, VARIANT* before, VARIANT* after) {
  return OnEdit([&](EditPolyBase* e) { return e->AddPoint(point, before, after); });
}

HRESULT PolyBase::UpdatePoint(LONG index, IPoint* point) {
  return OnEdit([&](EditPolyBase* e) { return e->UpdatePoint(index, point); });
}

HRESULT PolyBase::QueryPoints(LONG index, LONG count, IPoint** points) {
  return OnEdit([&](EditPolyBase* e) { return e->QueryPoints(index, count, points); });
}

HRESULT PolyBase::InsertPoints(LONG index, LONG count, IPoint** points) {
  return OnEdit([&](EditPolyBase* e) { return e->InsertPoints(index, count, points); });
}

HRESULT PolyBase::InsertPointCollection(LONG index, IPointCollection* points) {
  return OnEdit([&](EditPolyBase* e) { return e->InsertPointCollection(index, points); });
}

HRESULT PolyBase::AddPoints(LONG count, IPoint** points) {
  return OnEdit([&](EditPolyBase* e) { return e->AddPoints(count, points); });
}

HRESULT PolyBase::AddPointCollection(IPointCollection* points) {
  return OnEdit([&](EditPolyBase* e) { return e->AddPointCollection(points); });
}

HRESULT PolyBase::SetPoints(LONG count, IPoint** points) {
  return OnEdit([&](EditPolyBase* e) { return e->SetPoints(count, points); });
}

HRESULT PolyBase::SetPointCollection(IPointCollection* points) {
  return OnEdit([&](EditPolyBase* e) { return e->SetPointCollection(points); });
}

HRESULT PolyBase::RemovePoints(LONG index, LONG count) {
  return OnEdit([&](EditPolyBase* e) { return e->RemovePoints(index, count); });
}

HRESULT PolyBase::get_EnumVertices(IEnumVertex** vertices) {
  return OnEdit([&](EditPolyBase* e) { return e->get_EnumVertices(vertices); });
}

// The points are a bare array of X and Y pairs, 16 bytes each, so a count of 3 means 48 readable
// bytes. Neither the count nor the pointer is checked in this method.
HRESULT PolyBase::AddWKSPoints(LONG count, WKSPoint* points) {
  return OnEdit([&](EditPolyBase* e) { return e->AddWKSPoints(count, points); });
}

HRESULT PolyBase::InsertWKSPoints(LONG index, LONG count, WKSPoint* points) {
  return OnEdit([&](EditPolyBase* e) { return e->InsertWKSPoints(index, count, points); });
}

// The number coming in stands before the number going away, and both are LONG, so swapped
// arguments still compile. ReplacePointCollection takes only the second of the two.
HRESULT PolyBase::ReplacePoints(LONG index, LONG comingIn, LONG goingAway, IPoint** points) {
  return OnEdit([&](EditPolyBase* e) { return e->ReplacePoints(index, comingIn, goingAway, points); });
}

HRESULT PolyBase::ReplacePointCollection(LONG index, LONG goingAway, IPointCollection* points) {
  return OnEdit([&](EditPolyBase* e) { return e->ReplacePointCollection(index, goingAway, points); });
}

// The caller supplies the point object here, whereas get_Point hands one out through an IPoint**,
// which under COM's rules the caller then releases.
HRESULT PolyBase::QueryPoint(LONG index, IPoint* point) {
  return OnEdit([&](EditPolyBase* e) { return e->QueryPoint(index, point); });
}

HRESULT PolyBase::GetPoints(LONG index, LONG count, IPoint** points) {
  return OnEdit([&](EditPolyBase* e) { return e->GetPoints(index, count, points); });
}

HRESULT PolyBase::get_IndexedEnumVertices(IGeometry* query, IEnumVertex** vertices) {
  return OnEdit([&](EditPolyBase* e) { return e->get_IndexedEnumVertices(query, vertices); });
}

HRESULT PolyBase::AddWKSPointZs(LONG count, WKSPointZ* points) {
  return OnEdit([&](EditPolyBase* e) { return e->AddWKSPointZs(count, points); });
}

HRESULT PolyBase::SetWKSPointZs(LONG count, WKSPointZ* points) {
  return OnEdit([&](EditPolyBase* e) { return e->SetWKSPointZs(count, points); });
}

// The array is the caller's and receives the values, so it needs room for count elements of
// WKSPointZ; a WKSPoint array is of another type and will not do.
HRESULT PolyBase::QueryWKSPointZs(LONG index, LONG count, WKSPointZ* points) {
  return OnEdit([&](EditPolyBase* e) { return e->QueryWKSPointZs(index, count, points); });
}

HRESULT PolyBase::InsertWKSPointZs(LONG index, LONG count, WKSPointZ* points) {
  return OnEdit([&](EditPolyBase* e) { return e->InsertWKSPointZs(index, count, points); });
}

// SetRingOrientation fetches the rings of a curved polygon through this method to ask for their
// areas. Its indices start at zero: with three rings it asks for 2, 1 and 0.
HRESULT PolyBase::get_Geometry(LONG index, IGeometry** geometry) {
  return OnEdit([&](EditPolyBase* e) { return e->get_Geometry(index, geometry); });
}

HRESULT PolyBase::AddGeometry(IGeometry* geometry, VARIANT* before, VARIANT* after) {
  return OnEdit([&](EditPolyBase* e) { return e->AddGeometry(geometry, before, after); });
}

HRESULT PolyBase::QueryGeometries(LONG index, LONG count, IGeometry** geometries) {
  return OnEdit([&](EditPolyBase* e) { return e->QueryGeometries(index, count, geometries); });
}

HRESULT PolyBase::AddGeometries(LONG count, IGeometry** geometries) {
  return OnEdit([&](EditPolyBase* e) { return e->AddGeometries(count, geometries); });
}

HRESULT PolyBase::AddGeometryCollection(IGeometryCollection* geometries) {
  return OnEdit([&](EditPolyBase* e) { return e->AddGeometryCollection(geometries); });
}

HRESULT PolyBase::InsertGeometries(LONG index, LONG count, IGeometry** geometries) {
  return OnEdit([&](EditPolyBase* e) { return e->InsertGeometries(index, count, geometries); });
}

HRESULT PolyBase::InsertGeometryCollection(LONG index, IGeometryCollection* geometries) {
  return OnEdit([&](EditPolyBase* e) { return e->InsertGeometryCollection(index, geometries); });
}

HRESULT PolyBase::SetGeometries(LONG count, IGeometry** geometries) {
  return OnEdit([&](EditPolyBase* e) { return e->SetGeometries(count, geometries); });
}

HRESULT PolyBase::SetGeometryCollection(IGeometryCollection* geometries) {
  return OnEdit([&](EditPolyBase* e) { return e->SetGeometryCollection(geometries); });
}

// This method does not itself adjust m_ringOrientation. SetRingOrientation compares the set's size
// with the ring count and makes a new one when they differ, for example a set of 3 when 2 rings
// remain.
HRESULT PolyBase::RemoveGeometries(LONG index, LONG count) {
  return OnEdit([&](EditPolyBase* e) { return e->RemoveGeometries(index, count); });
}

HRESULT PolyBase::GeometriesChanged() {
  return OnEdit([&](EditPolyBase* e) { return e->GeometriesChanged(); });
}

// A shape buffer has no segment objects to give, so the request has to reach the parts. Comparing
// by values, as EqualByValues does, avoids making such objects for plain lines.
HRESULT PolyBase::get_Segment(LONG index, ISegment** segment) {
  return OnEdit([&](EditPolyBase* e) { return e->get_Segment(index, segment); });
}

HRESULT PolyBase::QuerySegments(LONG index, LONG count, ISegment** segments) {
  return OnEdit([&](EditPolyBase* e) { return e->QuerySegments(index, count, segments); });
}

HRESULT PolyBase::AddSegment(ISegment* segment, VARIANT* before, VARIANT* after) {
  // The index goes before the edit and whatever its outcome. Dropping it only on success could
  // leave an index describing the old segments after an edit that stopped partway.
  Invalidate();
  return OnEdit([&](EditPolyBase* e) { return e->AddSegment(segment, before, after); });
}

HRESULT PolyBase::AddSegments(LONG count, ISegment** segments) {
  Invalidate();
  return OnEdit([&](EditPolyBase* e) { return e->AddSegments(count, segments); });
}

HRESULT PolyBase::AddSegmentCollection(ISegmentCollection* source) {
  Invalidate();
  return OnEdit([&](EditPolyBase* e) { return e->AddSegmentCollection(source); });
}

HRESULT PolyBase::InsertSegments(LONG index, LONG count, ISegment** segments) {
  Invalidate();
  return OnEdit([&](EditPolyBase* e) { return e->InsertSegments(index, count, segments); });
}

HRESULT PolyBase::InsertSegmentCollection(LONG index, ISegmentCollection* source) {
  Invalidate();
  return OnEdit([&](EditPolyBase* e) { return e->InsertSegmentCollection(index, source); });
}

// Three LONG arguments stand side by side, so a wrong order compiles without a warning; keep
// index, start, count when calling or forwarding.
HRESULT PolyBase::InsertSegmentCollectionEx(LONG index, LONG start, LONG count, ISegmentCollection* source) {
  Invalidate();
  return OnEdit([&](EditPolyBase* e) { return e->InsertSegmentCollectionEx(index, start, count, source); });
}

// As in ReplacePoints, the incoming count precedes the outgoing one.
HRESULT PolyBase::ReplaceSegments(LONG index, LONG comingIn, LONG goingAway, ISegment** segments) {
  Invalidate();
  return OnEdit([&](EditPolyBase* e) { return e->ReplaceSegments(index, comingIn, goingAway, segments); });
}

HRESULT PolyBase::ReplaceSegmentCollection(LONG index, LONG goingAway, ISegmentCollection* source) {
  Invalidate();
  return OnEdit([&](EditPolyBase* e) { return e->ReplaceSegmentCollection(index, goingAway, source); });
}

// closeGap is a VARIANT_BOOL, whose true value is -1: pass VARIANT_TRUE rather than 1.
HRESULT PolyBase::RemoveSegments(LONG index, LONG count, VARIANT_BOOL closeGap) {
  Invalidate();
  return OnEdit([&](EditPolyBase* e) { return e->RemoveSegments(index, count, closeGap); });
}

// No segment is passed in, yet the geometry's segments change, so the index must go here too, as
// it does in SetRectangle.
HRESULT PolyBase::SetCircle(IPoint* center, double radius) {
  Invalidate();
  return OnEdit([&](EditPolyBase* e) { return e->SetCircle(center, radius); });
}

HRESULT PolyBase::SetRectangle(IEnvelope* envelope) {
  Invalidate();
  return OnEdit([&](EditPolyBase* e) { return e->SetRectangle(envelope); });
}

HRESULT PolyBase::SetSegments(LONG count, ISegment** segments) {
  Invalidate();
  return OnEdit([&](EditPolyBase* e) { return e->SetSegments(count, segments); });
}

HRESULT PolyBase::SetSegmentCollection(ISegmentCollection* source) {
  Invalidate();
  return OnEdit([&](EditPolyBase* e) { return e->SetSegmentCollection(source); });
}

HRESULT PolyBase::SynchronizeEmptyAttributes() {
  return OnEdit([&](EditPolyBase* e) { return e->SynchronizeEmptyAttributes(); });
}

// A query, but one that switches the representation. Where only the awareness mask is wanted,
// m_rep->get_AttributeAwareness gives it without leaving shape mode, as BeginClipTolerances and
// BaseIsEqual do.
HRESULT PolyBase::get_MSimple(VARIANT_BOOL* simple) {
  return OnEdit([&](EditPolyBase* e) { return e->get_MSimple(simple); });
}

HRESULT PolyBase::DropMs() {
  return OnEdit([&](EditPolyBase* e) { return e->DropMs(); });
}

HRESULT PolyBase::get_ZSimple(VARIANT_BOOL* simple) {
  return OnEdit([&](EditPolyBase* e) { return e->get_ZSimple(simple); });
}

HRESULT PolyBase::DropZs() {
  return OnEdit([&](EditPolyBase* e) { return e->DropZs(); });
}

HRESULT PolyBase::get_PointIDSimple(VARIANT_BOOL* simple) {
  return OnEdit([&](EditPolyBase* e) { return e->get_PointIDSimple(simple); });
}

HRESULT PolyBase::DropPointIDs() {
  return OnEdit([&](EditPolyBase* e) { return e->DropPointIDs(); });
}

// Unlike Buffer, this method does not clear its outputs itself, so callers should set both
// pointers to null beforehand and look at the result code before using them. The geometry being
// cut goes over to its parts as well, although the pieces are handed out separately.
HRESULT PolyBase::Cut(IPolycurve* cutter, IGeometry** left, IGeometry** right) {
  return OnEdit([&](EditPolyBase* e) { return e->Cut(cutter, left, right); });
}

}  // namespace KOVA
