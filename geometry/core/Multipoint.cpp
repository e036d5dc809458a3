/*
 * Implements a multipoint as a COM object over one point collection, m_points, adding error
 * records, state flags, a spatial index built on demand and conversions to shape buffers, WKB,
 * streams and XML. Edits run in the collection first and then pass through Edit or Edited, which
 * drop the index, raise the changed flag and, where asked, end known simplicity. Importers fill a
 * staged collection and swap it in once the input has been read, so a failure keeps the old
 * points. The stream and the byte form of XML carry the shape buffer, so WriteShape and
 * ImportShape must agree on its layout.
 */
#include "geometry/core/Multipoint.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/formats/GeometryXml.h"
#include "geometry/core/Point.h"
#include "geometry/core/PointXmlValue.h"
#include "geometry/core/PointTransform.h"
#include "geometry/core/SpatialIndexMgr.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/formats/StreamFrame.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/core/VertexEnumerators.h"
#include "kernel/WKSOps.h"
#include "geometry/formats/DrawingRecord.h"
#include "geometry/formats/Wkb.h"
#include "obcore/obcore.h"
#include "xml/GeometryXmlTypes.h"
#include "vexa/arrays.h"
#include "vexa/clsid.h"
#include "xml/xml.h"

namespace KOVA {

namespace {

// Start value for coordinates and attributes about to be read: where the read delivers nothing,
// the value stays NaN instead of becoming a plausible 0.
const double c_NaN = NumericConstants::TheNaN;

enum : unsigned short {
  c_msgWkbType = 378,
  c_msgXmlPointArray = 479,
  c_msgIndexRange = 60320,
  c_msgBadCount = 60321,
  c_msgNotAPoint = 60322,
  c_msgBothPositions = 60323,
  c_msgWkbPart = 60324,
  c_msgMissingInterface = VX_MSG_MISSING_INTERFACE,
  c_msgBadPosition = 60326,
};

// Stream shape buffers are read in pieces, so that a length the data does not back costs no
// more memory than the data that really follows.

VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace

// ---- Construction ------------------------------------------------------------------------

Multipoint::Multipoint(IUnknown* outer) : Unknown(outer) {}

Multipoint::Multipoint(LONG count, const WKSPoint* points)
    : Unknown(nullptr), m_points(count, points, nullptr, nullptr, nullptr, 0, nullptr) {}

// Throws, as the collection's copy does, when a point cannot be copied.
Multipoint::Multipoint(const Multipoint& other) : Unknown(nullptr), m_points(other.m_points) {}

// The index was built over this object, so it is released while the points still exist.
Multipoint::~Multipoint() {
  if (m_spatialIndex) m_spatialIndex->Release();
  m_points.SetEmpty();
}

// Invalidate runs only after a successful copy, so a failed one leaves the index and the changed
// flag as they were.
HRESULT Multipoint::AssignFrom(IPointCollection* source) {
  HRESULT hr = m_points.CopyFrom(source);
  if (SUCCEEDED(hr)) Invalidate();
  return hr;
}

// Asks in a fixed order: the interfaces common to geometries, the point collection chain, the
// listed interfaces, and last the base class. The five point collection identifiers share one
// pointer because each later version extends the earlier one. A new interface must be added to the
// list here, or callers cannot reach it.
HRESULT Multipoint::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (AnswerGeometryFamily(this, iid, out) == S_OK) return S_OK;
  if (IsEqualGUID(iid, IID_IPointCollection) || IsEqualGUID(iid, IID_IPointCollection2) ||
      IsEqualGUID(iid, IID_IPointCollection3) || IsEqualGUID(iid, IID_IPointCollection4) ||
      IsEqualGUID(iid, IID_IPointCollection5)) {
    *out = static_cast<IPointCollection5*>(this);
    // The pointer was stored by hand on this path, so the reference the caller will release has to
    // be taken by hand too.
    AddRef();
    return S_OK;
  }
  HRESULT hr = vxQueryInterfaces<IMultipoint, IMAware, IMCollection, IZAware, IZCollection, IPointIDAware,
                                 IVertexAttribute, IGeometryCollection, IWkb, IKOVAShape2, IKOVAShape, IWin32Shape,
                                 IRelationalOperator, IProximityOperator, ITopologicalOperator2,
                                 ITopologicalOperator, IConstructMultipoint, IHitTest, IPersistStream, IPersist,
                                 IClone, ITransform2D, IAttributeAwareness, ISpatialIndex, IMSnap, IXMLSerialize,
                                 IProximityOperator3D, IRelationalOperator3D, IXMLVersionSupport>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT Multipoint::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Multipoint;
  return S_OK;
}

// A failure passed on from the collection, recorded for the interface of the call. The
// collection's codes get texts of their own; awareness masks were recorded where refused.
HRESULT Multipoint::Fail(HRESULT hr, REFIID iid) {
  // Codes without a case of their own use their low 16 bits as the message number: E_OUTOFMEMORY,
  // 0x8007000E, gives message 14. E_POINTER and E_INVALIDARG leave before Error is called, so that
  // no record is written, or an existing one is not overwritten.
  unsigned short message = 0;
  switch (hr) {
    case VX_E_INDEX_OUT_OF_RANGE: message = c_msgIndexRange; break;
    case VX_E_BAD_VALUE: message = c_msgBadCount; break;
    case VX_E_NOT_A_POINT: message = c_msgNotAPoint; break;
    case VX_E_EMPTY: message = c_msgEmptyGeometry; break;
    case VX_E_WRONG_TYPE: message = c_msgWrongType; break;
    case VX_E_NOT_Z_AWARE: message = c_msgNotZAware; break;
    case VX_E_Z_RANGE_EMPTY: message = c_msgZRangeEmpty; break;
    case VX_E_SNAP_REFUSED: message = c_msgSnapRefused; break;
    case DISP_E_BADPARAMCOUNT: message = c_msgBothPositions; break;
    case DISP_E_TYPEMISMATCH:  // a position VARIANT that is no number
    case DISP_E_OVERFLOW: message = c_msgBadPosition; break;
    case E_NOINTERFACE: message = c_msgMissingInterface; break;
    case E_NOTIMPL: message = VX_MSG_NOT_IMPLEMENTED; break;
    case E_POINTER:  // null arguments: no record
    case E_INVALIDARG:  // recorded by the collection
      return hr;
    default: message = static_cast<unsigned short>(hr & 0xFFFF); break;
  }
  return Error(hr, message, 0, iid);
}

// Every edit drops what was derived from the old points; some also end known simplicity.
void Multipoint::Edited(bool notSimple) {
  // Invalidate raises c_Changed and drops the index for each edit. Known simplicity is separate
  // because some edits keep it: Move, Scale and Rotate pass false.
  Invalidate();
  if (notSimple) m_state &= static_cast<uint8_t>(~c_KnownSimple);
}

// The result of an edit made: only one that succeeded marks the geometry changed, so a
// refused edit leaves the multipoint as it was, flags included.
HRESULT Multipoint::Edit(HRESULT hr, bool notSimple, REFIID iid) {
  // The collection call is an argument, so it has already run when this test is made; Edit only
  // books its outcome. Success codes other than S_OK, such as S_FALSE, count as an edit made and
  // are handed on unchanged.
  if (FAILED(hr)) return Fail(hr, iid);
  Edited(notSimple);
  return hr;
}

// ---- IGeometry5 --------------------------------------------------------------------------

HRESULT Multipoint::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryMultipoint;
  return S_OK;
}
HRESULT Multipoint::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = kovaGeometry0Dimension;
  return S_OK;
}
HRESULT Multipoint::get_SpatialReference(ISpatialReference** sr) { return Done(m_points.get_SpatialReference(sr), IID_IGeometry); }
HRESULT Multipoint::putref_SpatialReference(ISpatialReference* sr) {
  return Done(m_points.putref_SpatialReference(sr), IID_IGeometry);
}
HRESULT Multipoint::get_IsEmpty(VARIANT_BOOL* empty) { return Done(m_points.get_IsEmpty(empty), IID_IGeometry); }
// The known-simple bit needs no change here: get_IsKnownSimple answers yes for zero points
// whatever the bit says, and points added later through AddPoint clear it in Edit.
HRESULT Multipoint::SetEmpty() {
  Invalidate();
  return m_points.SetEmpty();
}
HRESULT Multipoint::QueryEnvelope(IEnvelope* envelope) { return Done(m_points.QueryEnvelope(envelope), IID_IGeometry); }

HRESULT Multipoint::get_Envelope(IEnvelope** envelope) {
  if (!envelope) return E_POINTER;
  *envelope = nullptr;
  // The envelope starts with one reference, which passes to the caller on success. On failure it
  // is released here and *envelope stays null.
  Envelope* e = new (std::nothrow) Envelope(static_cast<IUnknown*>(nullptr));
  if (!e) return Error(E_OUTOFMEMORY, c_msgEmptyGeometry, 0, IID_IGeometry);
  IEnvelope* out = static_cast<IEnvelope3*>(e);
  HRESULT hr = m_points.QueryEnvelope(out);
  if (FAILED(hr)) {
    out->Release();
    return Fail(hr, IID_IGeometry);
  }
  *envelope = out;
  return S_OK;
}

// The shorter projection calls end in ProjectEx5, so the marking of the edit and the special case
// for hint 16 stand in one place. This one projects forward, with no transformation and no
// densifying.
HRESULT Multipoint::Project(ISpatialReference* sr) { return ProjectEx5(sr, kovaTransformForward, nullptr, 0, 0, 0, 7); }
HRESULT Multipoint::ProjectEx(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                              VARIANT_BOOL densify, double maxSegmentLength, double maxDeviation) {
  return ProjectEx5(sr, direction, transformation, densify, maxSegmentLength, maxDeviation, 7);
}
HRESULT Multipoint::Project5(ISpatialReference* sr, LONG hint) {
  return ProjectEx5(sr, kovaTransformForward, nullptr, 0, 0, 0, hint);
}
HRESULT Multipoint::ProjectEx5(ISpatialReference* sr, kovaTransformDirection direction, IUnknown* transformation,
                               VARIANT_BOOL densify, double maxSegmentLength, double maxDeviation, LONG hint) {
  if (hint == 16) {
    // Only the label changes: the points keep theirs.
    m_points.SetSpatialReferenceOnly(sr);
    // Leaves without going through Edit: no coordinate changed, so the index, the changed flag and
    // known simplicity keep their values.
    return S_OK;
  }
  return Edit(m_points.ProjectEx(sr, direction, transformation, densify, maxSegmentLength, maxDeviation, hint), true,
              IID_IGeometry);
}

// Unlike the edits that go through Edit, a failure is returned as it came, with no record added
// here. Success ends known simplicity, since snapping can bring separate points onto the same
// coordinates.
HRESULT Multipoint::SnapToSpatialReference() {
  HRESULT hr = m_points.SnapToSpatialReference();
  if (SUCCEEDED(hr)) Edited(true);
  return hr;
}
HRESULT Multipoint::GeoNormalize() { return S_OK; }
HRESULT Multipoint::GeoNormalizeFromLongitude(double) { return S_OK; }

HRESULT Multipoint::QueryWKSEnvelope(WKSEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  // CachedEnvelope hands out a stored value, so UpdateEnvelope has to run first; otherwise the
  // extent could still describe points from before the last edit.
  m_points.UpdateEnvelope();
  *envelope = m_points.CachedEnvelope();
  return S_OK;
}
HRESULT Multipoint::get_Changed(VARIANT_BOOL* changed) {
  if (!changed) return E_POINTER;
  *changed = Bool(m_state & c_Changed);
  return S_OK;
}
// Touches nothing but the flag. The index and the known-simple bit stay, so this is no substitute
// for GeometriesChanged after points were altered.
HRESULT Multipoint::put_Changed(VARIANT_BOOL changed) {
  if (changed)
    m_state |= c_Changed;
  else
    m_state &= static_cast<uint8_t>(~c_Changed);
  return S_OK;
}
HRESULT Multipoint::get_CentroidEx(IPoint** centroid) { return Done(m_points.get_Centroid(centroid), IID_IGeometry); }

// ---- Awareness and attribute ranges ------------------------------------------------------

HRESULT Multipoint::NotAware(LONG attribute, REFIID iid) {
  // Whatever is neither M nor Z is reported as missing point IDs, so callers may pass only one of
  // the three single attribute bits, not a mask of several.
  if (attribute == kovaAttrM) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, iid);
  if (attribute == kovaAttrZ) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, iid);
  return Error(VX_E_NOT_ID_AWARE, c_msgNotIDAware, 0, iid);
}

// The simplicity query tests awareness first, so that an unaware multipoint answers with the error
// of that attribute, recorded for the interface in use. Reading or setting the awareness itself
// needs no such test.
#define VX_AWARE_OPS(Name, attr, Iface)                                                              \
  HRESULT Multipoint::get_##Name##Aware(VARIANT_BOOL* aware) {                                       \
    return Done(m_points.get_VertexAttributeAware(attr, aware), IID_##Iface);                        \
  }                                                                                                  \
  HRESULT Multipoint::put_##Name##Aware(VARIANT_BOOL aware) {                                        \
    return Done(m_points.put_VertexAttributeAware(attr, aware), IID_##Iface);                        \
  }                                                                                                  \
  HRESULT Multipoint::get_##Name##Simple(VARIANT_BOOL* simple) {                                     \
    if (!(m_points.Awareness() & attr)) return NotAware(attr, IID_##Iface);                          \
    return Done(m_points.get_VertexAttributeSimple(attr, simple), IID_##Iface);                      \
  }

// These lines define get_MAware, put_MAware, get_MSimple and their Z and PointID counterparts; a
// text search for those names finds no other definition here.
VX_AWARE_OPS(M, kovaAttrM, IMAware)
VX_AWARE_OPS(Z, kovaAttrZ, IZAware)
VX_AWARE_OPS(PointID, kovaAttrPointID, IPointIDAware)
#undef VX_AWARE_OPS

HRESULT Multipoint::DropMs() {
  // Dropping an attribute the multipoint is not aware of is an error, not a silent success.
  // DropAttribute further down takes a mask and makes no such test of its own.
  if (!(m_points.Awareness() & kovaAttrM)) return NotAware(kovaAttrM, IID_IMAware);
  return Done(m_points.DropAttribute(kovaAttrM), IID_IMAware);
}
HRESULT Multipoint::DropZs() {
  if (!(m_points.Awareness() & kovaAttrZ)) return NotAware(kovaAttrZ, IID_IZAware);
  return Done(m_points.DropAttribute(kovaAttrZ), IID_IZAware);
}
HRESULT Multipoint::DropPointIDs() {
  if (!(m_points.Awareness() & kovaAttrPointID)) return NotAware(kovaAttrPointID, IID_IPointIDAware);
  return Done(m_points.DropAttribute(kovaAttrPointID), IID_IPointIDAware);
}

// The four calls share one pattern: refuse through NotAware when the attribute is missing,
// otherwise let the collection do the work. IMCollection and IZCollection name the interface in
// the error record, which is why the macro takes it as an argument.
#define VX_RANGE_OPS(Name, attr, Iface)                                                              \
  HRESULT Multipoint::get_##Name##Min(double* v) {                                                   \
    if (!(m_points.Awareness() & attr)) return NotAware(attr, IID_##Iface);                          \
    return Done(m_points.get_VertexAttributeMin(attr, v), IID_##Iface);                              \
  }                                                                                                  \
  HRESULT Multipoint::get_##Name##Max(double* v) {                                                   \
    if (!(m_points.Awareness() & attr)) return NotAware(attr, IID_##Iface);                          \
    return Done(m_points.get_VertexAttributeMax(attr, v), IID_##Iface);                              \
  }                                                                                                  \
  HRESULT Multipoint::Multiply##Name##s(double factor) {                                             \
    if (!(m_points.Awareness() & attr)) return NotAware(attr, IID_##Iface);                          \
    return Done(m_points.MultiplyVertexAttributes(attr, factor), IID_##Iface);                       \
  }                                                                                                  \
  HRESULT Multipoint::Offset##Name##s(double offset) {                                               \
    if (!(m_points.Awareness() & attr)) return NotAware(attr, IID_##Iface);                          \
    return Done(m_points.OffsetVertexAttributes(attr, offset), IID_##Iface);                         \
  }

VX_RANGE_OPS(M, kovaAttrM, IMCollection)
VX_RANGE_OPS(Z, kovaAttrZ, IZCollection)
#undef VX_RANGE_OPS

HRESULT Multipoint::get_VertexAttributeSimple(kovaGeometryAttributes a, VARIANT_BOOL* simple) {
  // In this group the attribute is an argument, and any check of it is left to the collection;
  // NotAware is not consulted as it is in the M and Z calls above.
  return Done(m_points.get_VertexAttributeSimple(a, simple), IID_IVertexAttribute);
}
HRESULT Multipoint::get_VertexAttributeMin(kovaGeometryAttributes a, double* value) {
  return Done(m_points.get_VertexAttributeMin(a, value), IID_IVertexAttribute);
}
HRESULT Multipoint::get_VertexAttributeMax(kovaGeometryAttributes a, double* value) {
  return Done(m_points.get_VertexAttributeMax(a, value), IID_IVertexAttribute);
}
HRESULT Multipoint::MultiplyVertexAttributes(kovaGeometryAttributes a, double factor) {
  return Done(m_points.MultiplyVertexAttributes(a, factor), IID_IVertexAttribute);
}
HRESULT Multipoint::OffsetVertexAttributes(kovaGeometryAttributes a, double offset) {
  return Done(m_points.OffsetVertexAttributes(a, offset), IID_IVertexAttribute);
}
HRESULT Multipoint::InterpolateVertexAttributesBetween(kovaGeometryAttributes, LONG, LONG, LONG, LONG) { return E_NOTIMPL; }
HRESULT Multipoint::ExtrapolateVertexAttributes(kovaGeometryAttributes, LONG, LONG, LONG) { return E_NOTIMPL; }
HRESULT Multipoint::CalculateNonSimpleVertexAttributes(kovaGeometryAttributes) { return E_NOTIMPL; }
HRESULT Multipoint::TransferAttributes(IGeometry*, LONG) { return E_NOTIMPL; }

HRESULT Multipoint::get_AttributeAwareness(LONG* mask) { return Done(m_points.get_AttributeAwareness(mask), IID_IAttributeAwareness); }
HRESULT Multipoint::put_AttributeAwareness(LONG mask) { return Done(m_points.put_AttributeAwareness(mask), IID_IAttributeAwareness); }
HRESULT Multipoint::get_AttributeDefined(LONG* mask) { return Done(m_points.get_AttributeDefined(mask), IID_IAttributeAwareness); }
HRESULT Multipoint::get_AttributeSimple(LONG* mask) { return Done(m_points.get_AttributeSimple(mask), IID_IAttributeAwareness); }
HRESULT Multipoint::DropAttribute(LONG mask) { return Done(m_points.DropAttribute(mask), IID_IAttributeAwareness); }
HRESULT Multipoint::ClearAttributesAndAwareness() {
  return Done(m_points.ClearAttributesAndAwareness(), IID_IAttributeAwareness);
}

// ---- IPointCollection5 -------------------------------------------------------------------

HRESULT Multipoint::get_PointCount(LONG* count) { return Done(m_points.get_GeometryCount(count), IID_IPointCollection); }
HRESULT Multipoint::get_Point(LONG i, IPoint** p) { return Done(m_points.get_Point(i, p), IID_IPointCollection); }
HRESULT Multipoint::QueryPoint(LONG i, IPoint* p) { return Done(m_points.QueryPoint(i, p), IID_IPointCollection); }
HRESULT Multipoint::QueryPoints(LONG i, LONG n, IPoint** p) { return Done(m_points.QueryPoints(i, n, p), IID_IPointCollection); }
HRESULT Multipoint::GetPoints(LONG i, LONG n, IPoint** p) { return Done(m_points.GetPoints(i, n, p), IID_IPointCollection); }
HRESULT Multipoint::QueryWKSPoints(LONG i, LONG n, WKSPoint* p) {
  return Done(m_points.QueryWKSPoints(i, n, p), IID_IPointCollection);
}
HRESULT Multipoint::QueryWKSPointZs(LONG i, LONG n, WKSPointZ* p) {
  return Done(m_points.QueryWKSPointZs(i, n, p), IID_IPointCollection);
}
HRESULT Multipoint::QueryWKSPointVA(LONG i, LONG n, _WKSPointVA* p) {
  return Done(m_points.QueryWKSPointVA(i, n, p), IID_IPointCollection);
}

// Shares AddGeometry with the IGeometryCollection form. The optional positions are VARIANTs; Fail
// has texts for a call that gives both and for a position that is no number.
HRESULT Multipoint::AddPoint(IPoint* p, VARIANT* before, VARIANT* after) {
  return Edit(m_points.AddGeometry(p, before, after), true, IID_IPointCollection);
}
HRESULT Multipoint::UpdatePoint(LONG i, IPoint* p) {
  return Edit(m_points.UpdatePoint(i, p), false, IID_IPointCollection);
}
// Array edits are all BasicReplacePoints(iid, index, number in, number out, items). Inserting
// takes 0 out; the iid tells which interface the items have, and the cast to IUnknown** relies on
// that interface deriving singly from IUnknown, so that the pointers have the same value.
HRESULT Multipoint::InsertPoints(LONG i, LONG n, IPoint** p) {
  return Edit(m_points.BasicReplacePoints(IID_IPoint, i, n, 0, reinterpret_cast<IUnknown**>(p)), true,
              IID_IPointCollection);
}
// An index of -1 stands for the end, here and in the other Add forms.
HRESULT Multipoint::AddPoints(LONG n, IPoint** p) { return InsertPoints(-1, n, p); }
// Starts at 0 and passes -1 as the number to take out, which stands for all present points, so the
// new array replaces the whole content in one edit.
HRESULT Multipoint::SetPoints(LONG n, IPoint** p) {
  return Edit(m_points.BasicReplacePoints(IID_IPoint, 0, n, -1, reinterpret_cast<IUnknown**>(p)), true,
              IID_IPointCollection);
}
// Puts nothing in, hence the null array: RemovePoints(2, 3) becomes index 2, 0 in, 3 out.
HRESULT Multipoint::RemovePoints(LONG i, LONG n) {
  return Edit(m_points.BasicReplacePoints(IID_IPoint, i, 0, n, nullptr), true, IID_IPointCollection);
}
// Insertion and removal in one call: with i = 1, in = 2 and away = 3, a multipoint of 5 points
// loses those at 1, 2 and 3 and ends with 4.
HRESULT Multipoint::ReplacePoints(LONG i, LONG in, LONG away, IPoint** p) {
  return Edit(m_points.BasicReplacePoints(IID_IPoint, i, in, away, reinterpret_cast<IUnknown**>(p)), true,
              IID_IPointCollection);
}
HRESULT Multipoint::InsertPointCollection(LONG i, IPointCollection* pc) {
  return Edit(m_points.InsertPointCollection(i, pc), true, IID_IPointCollection);
}
HRESULT Multipoint::AddPointCollection(IPointCollection* pc) { return InsertPointCollection(-1, pc); }
HRESULT Multipoint::SetPointCollection(IPointCollection* pc) {
  return Edit(m_points.SetPointCollection(pc), true, IID_IPointCollection);
}
HRESULT Multipoint::ReplacePointCollection(LONG i, LONG away, IPointCollection* pc) {
  return Edit(m_points.ReplacePointCollection(i, away, pc), true, IID_IPointCollection);
}
HRESULT Multipoint::AddWKSPoints(LONG n, WKSPoint* p) { return InsertWKSPoints(-1, n, p); }
HRESULT Multipoint::InsertWKSPoints(LONG i, LONG n, WKSPoint* p) {
  return Edit(m_points.InsertWKSPoints(i, n, p), true, IID_IPointCollection);
}
HRESULT Multipoint::SetWKSPoints(LONG n, WKSPoint* p) {
  return Edit(m_points.SetWKSPoints(n, p), true, IID_IPointCollection);
}
// The Z and attribute-record forms are edits like any other: they drop the derived state and
// known simplicity too, so nothing derived from the old points survives them.
HRESULT Multipoint::AddWKSPointZs(LONG n, WKSPointZ* p) { return InsertWKSPointZs(-1, n, p); }
HRESULT Multipoint::InsertWKSPointZs(LONG i, LONG n, WKSPointZ* p) {
  return Edit(m_points.InsertWKSPointZs(i, n, p), true, IID_IPointCollection);
}
HRESULT Multipoint::SetWKSPointZs(LONG n, WKSPointZ* p) {
  return Edit(m_points.SetWKSPointZs(n, p), true, IID_IPointCollection);
}
HRESULT Multipoint::AddWKSPointVA(LONG n, _WKSPointVA* p) { return InsertWKSPointVA(-1, n, p); }
HRESULT Multipoint::InsertWKSPointVA(LONG i, LONG n, _WKSPointVA* p) {
  return Edit(m_points.InsertWKSPointVA(i, n, p), true, IID_IPointCollection);
}
HRESULT Multipoint::SetWKSPointVA(LONG n, _WKSPointVA* p) {
  return Edit(m_points.SetWKSPointVA(n, p), true, IID_IPointCollection);
}
// The enumerator keeps the multipoint alive and tells it of its writes.
HRESULT Multipoint::get_EnumVertices(IEnumVertex** vertices) {
  if (!vertices) return E_POINTER;
  *vertices = nullptr;
  // The allocation can throw, and an exception must not cross a COM boundary, so it runs inside
  // vxGuard. *vertices is already null should it fail.
  return vxGuard(this, IID_IPointCollection, [&]() -> HRESULT {
    *vertices = new PointCollectionImplEnumVertex(m_points, Outer());
    return S_OK;
  });
}
// Candidates by the grid: every point of the cells the query's envelope covers. Small
// multipoints, and those that may not be indexed, walk all their points.
HRESULT Multipoint::get_IndexedEnumVertices(IGeometry* query, IEnumVertex** vertices) {
  if (!vertices) return E_POINTER;
  *vertices = nullptr;
  // The tests come in this order on purpose to be kept: the two fallbacks ignore the query, so a
  // null query is refused only when the index would really be used.
  if (!(m_state & c_AllowIndexing)) return get_EnumVertices(vertices);
  // An index that already exists is used without looking at the number of points; the minimum only
  // decides whether building one is worthwhile.
  if (!m_spatialIndex && m_points.Count() < SpatialIndexMgr::s_cMinPointsForIndexing) return get_EnumVertices(vertices);
  if (!query) return E_POINTER;
  return vxGuard(this, IID_IPointCollection, [&]() -> HRESULT {
    // Built by the first query that needs it and kept for later ones until Invalidate drops it. If
    // the constructor throws, the assignment does not happen and the member stays null, so the
    // next query can try again.
    if (!m_spatialIndex) m_spatialIndex = new SpatialIndexMgr(*this);
    return m_spatialIndex->Query(query, vertices);
  });
}

// ---- IGeometryCollection -----------------------------------------------------------------

HRESULT Multipoint::get_GeometryCount(LONG* count) { return Done(m_points.get_GeometryCount(count), IID_IGeometryCollection); }
HRESULT Multipoint::get_Geometry(LONG i, IGeometry** g) { return Done(m_points.get_Geometry(i, g), IID_IGeometryCollection); }
HRESULT Multipoint::QueryGeometries(LONG i, LONG n, IGeometry** g) {
  return Done(m_points.QueryGeometries(i, n, g), IID_IGeometryCollection);
}
HRESULT Multipoint::AddGeometry(IGeometry* g, VARIANT* before, VARIANT* after) {
  return Edit(m_points.AddGeometry(g, before, after), true, IID_IGeometryCollection);
}
HRESULT Multipoint::AddGeometries(LONG n, IGeometry** g) { return InsertGeometries(-1, n, g); }
HRESULT Multipoint::InsertGeometries(LONG i, LONG n, IGeometry** g) {
  return Edit(m_points.BasicReplacePoints(IID_IGeometry, i, n, 0, reinterpret_cast<IUnknown**>(g)), true,
              IID_IGeometryCollection);
}
// Same full replacement as SetPoints; the items are announced as IGeometry, and one that turns out
// not to be a point is a failure for which Fail has its own text.
HRESULT Multipoint::SetGeometries(LONG n, IGeometry** g) {
  return Edit(m_points.BasicReplacePoints(IID_IGeometry, 0, n, -1, reinterpret_cast<IUnknown**>(g)), true,
              IID_IGeometryCollection);
}
HRESULT Multipoint::RemoveGeometries(LONG i, LONG n) {
  // No items go in, so there is no item interface to name and GUID_NULL takes its place.
  return Edit(m_points.BasicReplacePoints(GUID_NULL, i, 0, n, nullptr), true, IID_IGeometryCollection);
}
HRESULT Multipoint::AddGeometryCollection(IGeometryCollection* gc) { return InsertGeometryCollection(-1, gc); }
HRESULT Multipoint::InsertGeometryCollection(LONG i, IGeometryCollection* gc) {
  return Edit(m_points.InsertGeometryCollection(i, gc), true, IID_IGeometryCollection);
}
HRESULT Multipoint::SetGeometryCollection(IGeometryCollection* gc) {
  return Edit(m_points.SetGeometryCollection(gc), true, IID_IGeometryCollection);
}
HRESULT Multipoint::GeometriesChanged() {
  // The multipoint drops its own derived state before it tells the collection, and so does this
  // whatever the collection then returns.
  Edited(true);
  return m_points.GeometriesChanged();
}

// ---- ITransform2D ------------------------------------------------------------------------

HRESULT Multipoint::Move(double dx, double dy) { return Edit(m_points.Move(dx, dy), false, IID_ITransform2D); }
HRESULT Multipoint::MoveVector(ILine* v) {
  WKSPoint d;
  HRESULT hr = g_LineMoveVector(this, m_points.SpatialReference(), v, &d);
  // Only S_OK carries a vector to move by. Another answer, S_FALSE included, is returned as it is,
  // with d unused and the points unmoved.
  return hr == S_OK ? Move(d.X, d.Y) : hr;
}
HRESULT Multipoint::Scale(IPoint* origin, double sx, double sy) {
  return Edit(m_points.Scale(origin, sx, sy), false, IID_ITransform2D);
}
HRESULT Multipoint::Rotate(IPoint* origin, double angle) {
  return Edit(m_points.Rotate(origin, angle), false, IID_ITransform2D);
}
// A refusal of the transformation itself (or of its re-expression in the multipoint's spatial
// reference) keeps the record it wrote; only the collection's own allocation failures get one here.
HRESULT Multipoint::Transform(kovaTransformDirection direction, ITransformation* t) {
  if (!t) return E_POINTER;
  HRESULT hr = m_points.Transform(direction, t);
  if (hr == E_OUTOFMEMORY) return Fail(hr, IID_ITransform2D);
  // An arbitrary transformation may map separate points onto one place, so known simplicity ends
  // here, unlike in Move.
  if (SUCCEEDED(hr)) Edited(true);
  return hr;
}

// ---- IClone ------------------------------------------------------------------------------

HRESULT Multipoint::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  // The copy gets the points but not the state: the flags in m_state are not carried over, and it
  // builds an index of its own when first queried.
  Multipoint* m = new (std::nothrow) Multipoint(static_cast<IUnknown*>(nullptr));
  if (!m) return Fail(E_OUTOFMEMORY, IID_IClone);
  // A point that cannot be copied fails the clone rather than going missing from it.
  HRESULT hr = m->m_points.CopyFrom(m_points);
  if (FAILED(hr)) {
    // The unfinished copy has a single reference, so this Release destroys it together with the
    // points already copied.
    static_cast<IClone*>(m)->Release();
    return Fail(hr, IID_IClone);
  }
  *copy = static_cast<IClone*>(m);
  return S_OK;
}

HRESULT Multipoint::Assign(IClone* source) {
  if (!source) return E_POINTER;
  ComPtr<IGeometry> g;
  kovaGeometryType type = kovaGeometryNull;
  // The operands depend on their order: g is used only after QueryFrom has filled it. The test
  // asks for the geometry type, so a polyline, which is a geometry and a point collection too, is
  // refused before m_points is touched.
  if (FAILED(g.QueryFrom(source)) || FAILED(g->get_GeometryType(&type)) || type != kovaGeometryMultipoint)
    return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometry);
  HRESULT hr = m_points.Assign(source);
  if (FAILED(hr)) return Fail(hr, IID_IClone);
  Invalidate();
  return hr;
}

HRESULT Multipoint::IsIdentical(IClone* other, VARIANT_BOOL* same) {
  if (!other || !same) return E_POINTER;
  // Two interface pointers of one object may differ in value, but COM promises one IUnknown
  // pointer per object, so both sides are queried for it before they are compared. Equal
  // coordinates in two objects do not make them identical.
  ComPtr<IUnknown> a, b;
  a.QueryFrom(static_cast<IClone*>(this));
  b.QueryFrom(other);
  *same = Bool(a.Get() == b.Get());
  return *same ? S_OK : S_FALSE;
}

HRESULT Multipoint::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IMultipoint> mp;
  // Something that is no multipoint is unequal rather than an error: S_FALSE, with *equal already
  // set to false.
  if (FAILED(mp.QueryFrom(other))) return S_FALSE;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    // The scope is a named local so that it lasts until the comparison has returned; as a
    // temporary it would end before IsEqual runs.
    ToleranceScope scope(static_cast<IGeometry5*>(this), true, 0, true);
    return Done(m_points.IsEqual(other, equal), IID_IClone);
  });
}

// ---- ITopologicalOperator2: known simplicity ---------------------------------------------

HRESULT Multipoint::get_IsKnownSimple(VARIANT_BOOL* knownSimple) {
  if (!knownSimple) return E_POINTER;
  // With no points there is nothing to be non-simple, so an empty multipoint counts as known
  // simple even when the bit is clear. S_FALSE is a success code, so callers must compare with
  // S_OK or read *knownSimple.
  bool known = (m_state & c_KnownSimple) || m_points.Count() == 0;
  *knownSimple = Bool(known);
  return known ? S_OK : S_FALSE;
}
// The caller's word is taken without checking the points; the claim lasts until the next edit that
// passes true for notSimple.
HRESULT Multipoint::put_IsKnownSimple(VARIANT_BOOL knownSimple) {
  if (knownSimple)
    m_state |= c_KnownSimple;
  else
    m_state &= static_cast<uint8_t>(~c_KnownSimple);
  return S_OK;
}

// ---- ISpatialIndex, IMSnap ---------------------------------------------------------------

// The flag is the lowest bit of the value, so 2 allows nothing; a cleared flag drops the index.
HRESULT Multipoint::put_AllowIndexing(VARIANT_BOOL allow) {
  // VARIANT_TRUE is -1, with all bits set, so it passes, as does a plain 1. Allowing builds
  // nothing yet; that waits for the first query.
  if (allow & 1) {
    m_state |= c_AllowIndexing;
    return S_OK;
  }
  m_state &= static_cast<uint8_t>(~c_AllowIndexing);
  // Goes through Invalidate to release the index, which also marks the geometry as changed
  // although no point moved.
  return Invalidate();
}
HRESULT Multipoint::get_AllowIndexing(VARIANT_BOOL* allow) {
  if (!allow) return E_POINTER;
  *allow = Bool(m_state & c_AllowIndexing);
  return S_OK;
}
// Every change of the points comes here: the index no longer describes them.
HRESULT Multipoint::Invalidate() {
  // Dropping the index does not upset an IndexedEnumGeometry already handed out: that holds its
  // own list and a reference on the collection.
  m_state |= c_Changed;
  // The pointer is cleared after the release because get_IndexedEnumVertices takes a null pointer
  // as the sign to build a new index.
  if (m_spatialIndex) {
    m_spatialIndex->Release();
    m_spatialIndex = nullptr;
  }
  return S_OK;
}
HRESULT Multipoint::Snap() {
  HRESULT hr = m_points.Snap();
  if (SUCCEEDED(hr)) Edited(true);
  return hr;
}

// ---- Shape buffer ------------------------------------------------------------------------

LONGLONG Multipoint::s_ShapeSize(LONGLONG n, LONG written) {
  // 40 bytes are the type word (4), the envelope (32) and the count (4); each point adds 16. A Z
  // or M block has two extremes and 8 bytes per point, IDs 4 per point without extremes. Three
  // points with Z and M take 40 + 48 + 40 + 40 = 168 bytes, with IDs 180. The 64-bit type keeps
  // large counts from overflowing.
  LONGLONG size = 40 + 16 * n;
  if (written & kovaAttrZ) size += 16 + 8 * n;
  if (written & kovaAttrM) size += 16 + 8 * n;
  if (written & kovaAttrPointID) size += 4 * n;
  return size;
}

LONG Multipoint::WrittenAttributes(LONG flags) const {
  // An attribute is written only when the flags allow it and the multipoint is aware of it. Size,
  // writer and buffer check all start from this mask, so they cannot disagree.
  uint32_t written = Shape::AllowedModifiers(flags) & Shape::ModifiersFromAwareness(m_points.Awareness());
  return Shape::AwarenessFromModifiers(written);
}

HRESULT Multipoint::get_KOVAShapeSizeEx2(LONG flags, LONG* size) {
  if (!size) return E_POINTER;
  if (!Shape::ValidExportFlags(flags)) return Error(E_INVALIDARG, c_msgExportFlags, 0, IID_IKOVAShape2);
  LONGLONG n = s_ShapeSize(m_points.Count(), WrittenAttributes(flags));
  // Sizes are reported as LONG. With X and Y only, 134217725 points still fit, as 40 + 16 *
  // 134217725 is 2147483640; one more point does not.
  if (n > 0x7FFFFFFF) return Error(E_OUTOFMEMORY, c_msgShortBuffer, 0, IID_IKOVAShape2);
  *size = static_cast<LONG>(n);
  return S_OK;
}

HRESULT Multipoint::WriteShape(LONG flags, BYTE* buffer, size_t capacity, LONG* written) {
  const LONG attrs = WrittenAttributes(flags);
  const LONG n = m_points.Count();
  const LONGLONG need = s_ShapeSize(n, attrs);
  // Tested before the first byte is written, so a short buffer stays untouched. The range test
  // stands first because the cast to size_t could cut a larger value on a 32-bit build.
  if (need > 0x7FFFFFFF || static_cast<size_t>(need) > capacity)
    return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IKOVAShape);
  // The envelope and the attribute extremes precede the values in the buffer and come from the
  // collection's caches, so both are refreshed before any writing.
  m_points.UpdateEnvelope();
  m_points.UpdateAttributes();
  Shape::Writer w(buffer, capacity);
  uint32_t word;
  // Point IDs have no basic type of their own: with them the general type is written and modifier
  // bits tell which of Z, M and IDs follow. Without IDs one of four basic types says it alone.
  if (attrs & kovaAttrPointID)
    word = kovaShapeGeneralMultipoint | Shape::ModifiersFromAwareness(attrs);
  else if ((attrs & kovaAttrZ) && (attrs & kovaAttrM))
    word = kovaShapeMultipointZM;
  else if (attrs & kovaAttrZ)
    word = kovaShapeMultipointZ;
  else if (attrs & kovaAttrM)
    word = kovaShapeMultipointM;
  else
    word = kovaShapeMultipoint;
  w.WriteUInt32(word);
  const WKSEnvelope& e = m_points.CachedEnvelope();
  w.WriteDouble(e.XMin);
  w.WriteDouble(e.YMin);
  w.WriteDouble(e.XMax);
  w.WriteDouble(e.YMax);
  w.WriteInt32(n);
  // The coordinates of all points come first, then the Z block, the M block and the IDs.
  // ImportShape reads in the same order, so a change here must be made there too.
  for (LONG i = 0; i < n; ++i) {
    const WKSPoint xy = PointCollectionImpl::CoordsOf(m_points.PointAt(i));
    w.WriteDouble(xy.X);
    w.WriteDouble(xy.Y);
  }
  // Writes one Z or M block and records where it starts, at the extremes and not at the first
  // value. For three points with both, Z starts at 40 + 48 = 88 and M at 128. An offset of -1
  // means the block is absent.
  auto block = [&](LONG attribute, LONG& offset) {
    if (!(attrs & attribute)) {
      offset = -1;
      return;
    }
    offset = static_cast<LONG>(w.Position());
    double lo = c_NaN, hi = c_NaN;
    m_points.get_VertexAttributeMin(attribute, &lo);
    m_points.get_VertexAttributeMax(attribute, &hi);
    w.WriteCoordinate(lo, flags);
    w.WriteCoordinate(hi, flags);
    ErrorRecordScope keep;  // empty members read as NaN without a record
    for (LONG i = 0; i < n; ++i) {
      double v = c_NaN;
      m_points.PointAt(i)->get_VertexAttribute(static_cast<kovaGeometryAttributes>(attribute), &v);
      w.WriteCoordinate(v, flags);
    }
  };
  block(kovaAttrZ, m_zOffset);
  block(kovaAttrM, m_mOffset);
  // The IDs stay outside the helper because they are 32-bit integers with no minimum and maximum
  // before them.
  if (attrs & kovaAttrPointID) {
    m_idOffset = static_cast<LONG>(w.Position());
    ErrorRecordScope keep;
    for (LONG i = 0; i < n; ++i) {
      LONG id = 0;
      m_points.PointAt(i)->get_ID(&id);
      w.WriteInt32(id);
    }
  } else {
    m_idOffset = -1;
  }
  // The writer remembers a failure, so one test after the last write covers every write above.
  // *written is set only when it passes.
  if (w.Failed()) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IKOVAShape);
  *written = static_cast<LONG>(w.Position());
  return S_OK;
}

HRESULT Multipoint::ExportToKOVAShapeEx2(LONG flags, LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  if (!Shape::ValidExportFlags(flags)) return Error(E_INVALIDARG, c_msgExportFlags, 0, IID_IKOVAShape);
  // *size is the room in the buffer on entry and the bytes used on return; a negative value counts
  // as no room. After a failure it keeps the caller's value.
  size_t capacity = *size > 0 ? static_cast<size_t>(*size) : 0;
  LONG written = 0;
  HRESULT hr = WriteShape(flags, buffer, capacity, &written);
  if (SUCCEEDED(hr)) *size = written;
  return hr;
}

// Answers from the offsets WriteShape left behind, so it describes the last buffer written and not
// the present awareness. A block absent there, because the flags disallowed it, is absent here
// too.
HRESULT Multipoint::QueryKOVAShapeType(LONG* type, LONG* modifiers) {
  if (!type || !modifiers) return E_POINTER;
  bool z = m_zOffset != -1, m = m_mOffset != -1;
  // Mirrors the choice of type word in WriteShape: without IDs the basic type says everything and
  // the modifiers are 0; with IDs the type is the general one and the bits carry the rest.
  if (m_idOffset == -1) {
    *modifiers = 0;
    *type = z && m ? kovaShapeMultipointZM : z ? kovaShapeMultipointZ : m ? kovaShapeMultipointM : kovaShapeMultipoint;
  } else {
    *type = kovaShapeGeneralMultipoint;
    *modifiers = static_cast<LONG>(kovaShapeHasIDs | (z ? kovaShapeHasZs : 0u) | (m ? kovaShapeHasMs : 0u));
  }
  return S_OK;
}

HRESULT Multipoint::GetModifierOffset(LONG modifier, LONG* offset) {
  if (!offset) return E_POINTER;
  // Modifiers live in the top byte of the type word, so a value with any of the low 24 bits set is
  // no modifier and is refused. A modifier a multipoint does not support is no error, but gets -1.
  if (modifier & 0x00FFFFFF) return Error(E_INVALIDARG, c_msgModifier, 0, IID_IKOVAShape);
  uint32_t mod = static_cast<uint32_t>(modifier);
  if (!(mod & Shape::c_SupportedPointModifiers))
    *offset = -1;
  else if (mod == kovaShapeHasMs)
    *offset = m_mOffset;
  else if (mod == kovaShapeHasIDs)
    *offset = m_idOffset;
  else
    *offset = m_zOffset;
  return S_OK;
}

// Reads the whole form into a staged collection; the multipoint takes it only when every
// count, length and type has been checked.
HRESULT Multipoint::ImportShape(const BYTE* buffer, size_t size, LONG* bytesRead) {
  // Replaces the points but neither drops the index nor sets the flags: the caller has to call
  // Edited on the multipoint that ends up with them, as the shape, stream and XML readers do.
  Shape::Reader r(buffer, size);
  uint32_t word = 0;
  // The type word is needed before anything else can be decided, so fewer than 4 bytes fail at
  // once.
  if (!r.ReadUInt32(word)) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IKOVAShape);
  const uint32_t basic = Shape::BasicType(word);
  ISpatialReference2* sr = m_points.SpatialReference();
  PointCollectionImpl staged;
  // The stage gets the current spatial reference before the swap, because the swap exchanges the
  // whole collection and the multipoint would otherwise lose it.
  staged.SetSpatialReferenceOnly(sr);
  if (word == kovaShapeNull) {
    // A null shape: an empty multipoint without awareness.
    m_points.Swap(staged);
    *bytesRead = 4;
    return S_OK;
  }
  const bool multipointForm = basic == kovaShapeMultipoint || basic == kovaShapeMultipointZM ||
                              basic == kovaShapeMultipointZ || basic == kovaShapeMultipointM ||
                              basic == kovaShapeGeneralMultipoint;
  // A single point is accepted as well and becomes a multipoint of one member.
  const bool pointForm = basic == kovaShapePoint || basic == kovaShapePointZ || basic == kovaShapePointZM ||
                         basic == kovaShapePointM || basic == kovaShapeGeneralPoint;
  // Modifier bits a multipoint cannot hold (curves, textures, ...) are a type it cannot read.
  if ((!multipointForm && !pointForm) || (Shape::Modifiers(word) & ~Shape::c_SupportedPointModifiers))
    return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IKOVAShape);

  if (pointForm) {
    Shape::PointRecord rec;
    LONG read = 0;
    // Reads the record again from its start, type word included, so the position of r plays no
    // part on this path and the length comes back in read.
    HRESULT hr = Shape::ReadPoint(buffer, size, &rec, &read);
    if (hr == E_INVALIDARG) return Error(hr, c_msgShortBuffer, 0, IID_IKOVAShape);
    if (FAILED(hr)) return Error(hr, c_msgWrongType, 0, IID_IKOVAShape);
    // The awareness is set while the stage is empty, so it is in place when the point is adopted.
    staged.put_AttributeAwareness(rec.written);
    // The point of a point form is empty by the rule of every reader, as in the multipoint form.
    PointBatch made;
    if (FAILED(made.Add(PointCollectionImpl::NewPoint(WKSPoint{rec.x, rec.y}, sr, rec.written))))
      return Fail(E_OUTOFMEMORY, IID_IKOVAShape);
    const LONG id = rec.id;
    // A null pointer tells PutAttributes that the record has no such value, which differs from
    // passing a value that happens to be 0 or NaN.
    PointCollectionImpl::PutAttributes(made[0], rec.written & kovaAttrZ ? &rec.z : nullptr,
                                       rec.written & kovaAttrM ? &rec.m : nullptr,
                                       rec.written & kovaAttrPointID ? &id : nullptr);
    if (FAILED(staged.Adopt(made))) return Fail(E_OUTOFMEMORY, IID_IKOVAShape);
    m_points.Swap(staged);
    *bytesRead = read;
    return S_OK;
  }

  LONG aware = 0;
  // Z and M can be announced in two ways, by the basic type or by a modifier bit, and either is
  // enough. IDs are announced by their bit only.
  if (basic == kovaShapeMultipointZM || basic == kovaShapeMultipointZ || (word & kovaShapeHasZs)) aware |= kovaAttrZ;
  if (basic == kovaShapeMultipointZM || basic == kovaShapeMultipointM || (word & kovaShapeHasMs)) aware |= kovaAttrM;
  if (word & kovaShapeHasIDs) aware |= kovaAttrPointID;
  int32_t n = 0;
  // The 32 bytes skipped are the stored envelope: four doubles that are not taken over, since the
  // extent follows from the points. Without them the count would be read from the wrong place.
  if (!r.Skip(32) || !r.ReadInt32(n)) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IKOVAShape);
  // The count is signed in the buffer; a negative one would make the size computed below too small
  // and let the length check pass.
  if (n < 0) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IKOVAShape);
  // The M part of a Z record with M is optional: a record that ends before it has no M.
  if (word == kovaShapeMultipointZM && s_ShapeSize(n, aware) > static_cast<LONGLONG>(size) &&
      s_ShapeSize(n, kovaAttrZ) <= static_cast<LONGLONG>(size))
    aware = kovaAttrZ;
  // The count must fit the buffer before anything is allocated.
  if (s_ShapeSize(n, aware) > static_cast<LONGLONG>(size))
    return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IKOVAShape);
  // The mask is final only now. With three points a Z and M record needs 168 bytes; one of 128 to
  // 167 bytes was taken above as having Z only, so the stage must not be told about M.
  staged.put_AttributeAwareness(aware);
  PointBatch made;
  HRESULT hr = made.Reserve(n);
  // The loop ends at the first point that cannot be made. The reads need no checks, since the
  // length was compared with the count beforehand.
  for (int32_t i = 0; i < n && SUCCEEDED(hr); ++i) {
    double x = c_NaN, y = c_NaN;
    r.ReadDouble(x);
    r.ReadDouble(y);
    hr = made.Add(PointCollectionImpl::NewPoint(WKSPoint{x, y}, sr, aware));
  }
  if (FAILED(hr)) return Fail(hr, IID_IKOVAShape);
  // Blocks must be read in the order WriteShape writes them, as the reader only moves forward; an
  // attribute that is not in the mask takes no bytes and is skipped without reading.
  auto readBlock = [&](LONG attribute) {
    if (!(aware & attribute)) return;
    r.Skip(16);  // the stored extremes: recomputed from the points instead
    for (int32_t i = 0; i < n; ++i) {
      double v = c_NaN;
      r.ReadCoordinate(v);
      PointCollectionImpl::PutAttributes(made[i], attribute == kovaAttrZ ? &v : nullptr,
                                         attribute == kovaAttrM ? &v : nullptr, nullptr);
    }
  };
  readBlock(kovaAttrZ);
  readBlock(kovaAttrM);
  if (aware & kovaAttrPointID) {
    for (int32_t i = 0; i < n; ++i) {
      int32_t id = 0;
      r.ReadInt32(id);
      const LONG value = id;
      PointCollectionImpl::PutAttributes(made[i], nullptr, nullptr, &value);
    }
  }
  // Adopting can still fail, so it is done on the stage. The swap after it is the step that
  // changes the multipoint, and the old points go away with the stage.
  if (FAILED(hr = staged.Adopt(made))) return Fail(hr, IID_IKOVAShape);
  m_points.Swap(staged);
  *bytesRead = static_cast<LONG>(r.Position());
  return S_OK;
}

HRESULT Multipoint::ImportFromKOVAShapeEx(LONG, LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  // *size is the number of bytes available on entry and the number read on return, so a caller can
  // go on behind the shape. It is changed only on success.
  size_t available = *size > 0 ? static_cast<size_t>(*size) : 0;
  LONG read = 0;
  HRESULT hr = ImportShape(buffer, available, &read);
  if (FAILED(hr)) return hr;
  // ImportShape only swapped the points, so the index built over the old ones is dropped here and
  // known simplicity ended.
  Edited(true);
  *size = read;
  return S_OK;
}

// ---- Drawing record ----------------------------------------------------------------------

HRESULT Multipoint::ExportToWin32Shape(ITransformation* transformation, IEnvelope*, LONG* size, BYTE** buffer,
                                       short, short*) {
  if (!size || !buffer) return E_POINTER;
  // The capacity is saved before *size is cleared, so each later failure reports 0 bytes. An empty
  // multipoint returns before *buffer is looked at and may be given a null one.
  const LONG capacity = *size;
  *size = 0;
  const LONG n = m_points.Count();
  if (n == 0) return S_OK;
  if (!*buffer) return E_POINTER;
  // Written straight as integers: the record needs no more room than it reports.
  const LONGLONG need = Drawing::PolyPointsSize(n);
  // Checked once for both ways of writing below, as the record has the same size with and without
  // a transformation.
  if (!Drawing::Fits(capacity, need)) return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IWin32Shape);
  ErrorRecordScope keep;  // empty members are written as NaN, not failed
  auto pointAt = [this](LONG i) {
    WKSPoint p{c_NaN, c_NaN};
    m_points.PointAt(i)->QueryCoords(&p.X, &p.Y);
    return p;
  };
  // Without a transformation the coordinates go into the record directly, one point at a time,
  // with no array in between.
  if (!transformation) {
    Drawing::WritePolyPoints(*buffer, n, pointAt);
    *size = static_cast<LONG>(need);
    return S_OK;
  }
  // The transformation's integers go into a staging array: the record has no room for the
  // doubles it is given.
  return keep.Finish(vxGuard(this, IID_IWin32Shape, [&]() -> HRESULT {
    // These allocations can throw, which is why this part runs inside the guard. Each point takes
    // two neighbouring slots: point 3 sits at 6 and 7 in both arrays.
    std::vector<double> xy(2 * static_cast<size_t>(n));
    std::vector<LONG> device(2 * static_cast<size_t>(n));
    for (LONG i = 0; i < n; ++i) {
      const WKSPoint p = pointAt(i);
      xy[2 * i] = p.X;
      xy[2 * i + 1] = p.Y;
    }
    HRESULT hr = Drawing::TransformToDevice(transformation, n, xy.data(), device.data());
    // The record is written after this test, so when the transformation fails the caller's buffer
    // is untouched and *size is still 0.
    if (FAILED(hr)) return hr;
    Drawing::WriteDevicePolyPoints(*buffer, n, device.data());
    *size = static_cast<LONG>(need);
    return S_OK;
  }));
}

// ---- WKB ---------------------------------------------------------------------------------

HRESULT Multipoint::get_WkbSize(LONG* size) {
  if (!size) return E_POINTER;
  // Computed in 64 bits and compared before the cast, so that a large count is reported as an
  // error and not as a small or negative size.
  uint64_t n = Wkb::MultiPointSize(static_cast<uint64_t>(m_points.Count()));
  if (n > 0x7FFFFFFF) return Error(E_OUTOFMEMORY, c_msgShortBuffer, 0, IID_IWkb);
  *size = static_cast<LONG>(n);
  return S_OK;
}

HRESULT Multipoint::ExportToWkb(LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  const LONG n = m_points.Count();
  const uint64_t need = Wkb::MultiPointSize(static_cast<uint64_t>(n));
  // *size is the capacity on entry. The limit is tested first, so the later cast of need to LONG
  // cannot overflow.
  if (need > 0x7FFFFFFF || *size < static_cast<LONGLONG>(need)) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IWkb);
  // The writer gets the computed size and not the caller's larger capacity, so it cannot run past
  // the bytes that will be reported.
  Wkb::Writer w(buffer, static_cast<size_t>(need));
  w.WriteHeader(Wkb::c_MultiPoint);
  w.WriteUInt32(static_cast<uint32_t>(n));
  for (LONG i = 0; i < n; ++i) {
    const WKSPoint xy = PointCollectionImpl::CoordsOf(m_points.PointAt(i));
    // Only X and Y go into this form. Z, M and IDs are left out even when the multipoint is aware
    // of them.
    w.WritePoint(xy.X, xy.Y);
  }
  *size = static_cast<LONG>(need);
  return S_OK;
}

// Takes the multipoint and point forms in every flavour peers write. The plain form keeps the
// multipoint's awareness; a Z or M form makes it aware of what the form carries, as the shape
// buffer's multipoint of the same attributes does, and its values are read the same way. A
// point with a NaN coordinate (peers write POINT EMPTY so) is an empty point, as in every
// reader. The multipoint changes only once the whole form has been read.
HRESULT Multipoint::ImportFromWkb(LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  Wkb::Reader r(buffer, *size > 0 ? static_cast<size_t>(*size) : 0);
  Wkb::Header h;
  // A header cut short and a header of another geometry type get different messages, so the
  // truncation is tested first and any remaining fault is put down to the type.
  const Wkb::Fault head = r.ReadHeader({Wkb::c_Point, Wkb::c_MultiPoint}, &h);
  if (head == Wkb::Fault::Truncated) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IWkb);
  if (head != Wkb::Fault::None) return Error(E_INVALIDARG, c_msgWkbType, 0, IID_IWkb);
  ISpatialReference2* sr = m_points.SpatialReference();
  // A form without an identifier is accepted as it is; one that names a spatial reference must
  // match the multipoint's own, since no coordinates are projected here.
  if (h.hasSrid && !Wkb::SridIsOwn(h.srid, sr)) return Error(E_INVALIDARG, c_msgWkbSrid, 0, IID_IWkb);
  const bool multi = h.type == Wkb::c_MultiPoint;
  // The point form has no count, so it stays 1. For the multipoint form ReadCount is told the size
  // of one member and refuses a count the remaining bytes cannot hold.
  uint32_t n = 1;
  if (multi && r.ReadCount(Wkb::PointSize(h.dims), &n) != Wkb::Fault::None)
    return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IWkb);
  const LONG aware = h.dims.Plain() ? m_points.Awareness()
                                    : (h.dims.z ? kovaAttrZ : 0) | (h.dims.m ? kovaAttrM : 0);
  // The points are made straight from the bytes; an empty multipoint has none to make.
  PointBatch made;
  // The cast is in range: each member takes several bytes, and the input length came from a LONG.
  HRESULT hr = made.Reserve(static_cast<LONG>(n));
  for (uint32_t i = 0; i < n && SUCCEEDED(hr); ++i) {
    // X, Y and then Z and M as far as the form has them; slots it does not fill stay NaN. In the
    // multipoint form each member brings its own header, which is why it can fail in more ways
    // than the bare ordinates of the point form.
    double v[4] = {c_NaN, c_NaN, c_NaN, c_NaN};
    if (multi) {
      // The count was checked against the length, so only a part's header can be wrong.
      const Wkb::Fault f = r.ReadPoint(h.dims, v);
      if (f == Wkb::Fault::Truncated) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IWkb);
      if (f == Wkb::Fault::Dims) return Error(E_INVALIDARG, c_msgWkbMemberDims, 0, IID_IWkb);
      if (f != Wkb::Fault::None) return Error(E_INVALIDARG, c_msgWkbPart, 0, IID_IWkb);
    } else if (!r.ReadDoubles(h.dims.Ordinates(), v)) {
      return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IWkb);
    }
    IPoint* point = PointCollectionImpl::NewPoint(WKSPoint{v[0], v[1]}, sr, aware);
    hr = made.Add(point);
    if (SUCCEEDED(hr) && !h.dims.Plain()) {
      // M follows Z when there is one and otherwise takes its slot. A point with M only, (1, 2,
      // 7), has its M in v[2]; with Z as well, (1, 2, 5, 7), it is in v[3]. The z computed for an
      // M-only form is not passed on.
      const double z = Wkb::AttributeValue(v[2]), m = Wkb::AttributeValue(v[h.dims.z ? 3 : 2]);
      PointCollectionImpl::PutAttributes(point, h.dims.z ? &z : nullptr, h.dims.m ? &m : nullptr, nullptr);
    }
  }
  PointCollectionImpl staged;
  staged.SetSpatialReferenceOnly(sr);
  staged.put_AttributeAwareness(aware);
  // hr may still hold a failure from the loop. It then skips the adoption and is recorded by the
  // Fail below, with the multipoint unchanged.
  if (SUCCEEDED(hr)) hr = staged.Adopt(made);
  if (FAILED(hr)) return Fail(hr, IID_IWkb);
  m_points.Swap(staged);
  Edited(true);
  *size = static_cast<LONG>(r.Position());
  return S_OK;
}

// ---- IPersistStream ----------------------------------------------------------------------

HRESULT Multipoint::Save(IStream* stream, BOOL clearDirty) {
  return vxGuard(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    LONG n = 0;
    // The size is asked first to allocate the buffer. n then serves as the capacity and comes back
    // as the bytes written, which is the length put into the stream.
    HRESULT hr = get_KOVAShapeSize(&n);
    if (FAILED(hr)) return hr;
    std::vector<BYTE> shape;
    try {
      shape.resize(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    hr = ExportToKOVAShape(&n, shape.data());
    if (FAILED(hr)) return hr;
    hr = StreamFrame::WriteHeader(stream, cCurVers, shape.data(), static_cast<ULONG>(n));
    if (FAILED(hr)) return hr;
    // Written also when there is no spatial reference, because Load reads this part whenever the
    // version is 2 or higher.
    return StreamFrame::WriteSpatialReference(stream, m_points.SpatialReference(), clearDirty);
  });
}

HRESULT Multipoint::Load(IStream* stream) {
  return vxGuard(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    short version = 0;
    HRESULT hr = StreamFrame::ReadVersion(stream, &version);
    if (FAILED(hr)) return hr;
    // S_FALSE from the version read is not a failure: the multipoint becomes empty and S_FALSE is
    // passed on. No further part of the frame is read.
    if (hr == S_FALSE) {
      SetEmpty();
      return S_FALSE;
    }
    // Refused before the shape is read, since the layout behind a higher version number is not
    // known here.
    if (version >= 3) return Error(E_FAIL, c_msgStreamVersion, 0, IID_IPersistStream);
    std::vector<BYTE> shape;
    // The smallest length accepted is 4 because a shape has at least its type word, as the null
    // shape does.
    hr = StreamFrame::ReadShape(stream, 4, 0x7FFFFFFF, shape);
    if (hr == STG_E_INVALIDHEADER) return Error(hr, c_msgFrameLength, 0, IID_IPersistStream);
    if (hr == E_OUTOFMEMORY) return Error(hr, c_outOfMemoryText, 0, IID_IPersistStream);
    if (FAILED(hr)) return hr;
    const LONG length = static_cast<LONG>(shape.size());
    ComPtr<ISpatialReference> sr;
    // Streams below version 2 have no spatial reference; the points then get the one the
    // multipoint already has, and nothing is read for it.
    if (version >= 2) {
      hr = StreamFrame::ReadSpatialReference(stream, sr.Address());
      if (FAILED(hr)) return hr;
    } else {
      sr = m_points.SpatialReference();
    }
    // Everything is read: only now does the multipoint take it, its points in the stored system.
    Multipoint staged(static_cast<IUnknown*>(nullptr));
    // Set before the import, because ImportShape gives each point it makes the spatial reference
    // of the collection it reads into.
    staged.m_points.SetSpatialReferenceOnly(sr.Get());
    LONG n = length;
    hr = staged.ImportShape(shape.data(), shape.size(), &n);
    if (FAILED(hr)) return hr;
    // The shape must fill its frame exactly. One point with X and Y takes 56 bytes, so a frame
    // that claims 60 is refused although the shape itself could be read.
    if (n != length) return Error(STG_E_INVALIDHEADER, c_msgFrameLength, 0, IID_IPersistStream);
    m_points.Swap(staged.m_points);
    Edited(true);
    return S_OK;
  });
}

HRESULT Multipoint::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  LONG n = 0;
  HRESULT hr = get_KOVAShapeSize(&n);
  if (FAILED(hr)) return hr;
  // Version, length, shape buffer, then the spatial reference (its marker when there is none).
  ULONGLONG sr = 0;
  if (FAILED(hr = SpatialReferenceSizeMax(m_points.SpatialReference(), &sr))) return hr;
  // For two points with X and Y and no other attribute this is 2 + 4 + 72 = 78 bytes plus the
  // spatial reference. It must follow the layout Save writes, or callers will provide too little
  // room.
  size->QuadPart = 2 + 4 + static_cast<ULONGLONG>(n) + sr;
  return S_OK;
}

// ---- XML ---------------------------------------------------------------------------------

HRESULT Multipoint::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  bool binary = false;
  HRESULT hr = OpenGeometryElement(data, &binary);
  if (FAILED(hr)) return hr;
  ISpatialReference2* sr = m_points.SpatialReference();
  if (binary) {
    if (FAILED(hr = WriteShapeBytesElement(data, c_bstr_xml_type_MultipointB, this))) return hr;
    // The byte form has no room for the spatial reference: it follows as an element.
    return WriteSpatialReferenceElement(data, sr);
  }
  hr = data->SetTypeName(c_bstr_xml_type_MultipointN);
  if (FAILED(hr)) return hr;
  // The flags come before the points so that a reader can set the awareness before it takes the
  // first point, as Deserialize does.
  LONG aware = m_points.Awareness();
  if (FAILED(hr = data->WriteBooleanElement(c_bstr_xml_element_HasID, Bool(aware & kovaAttrPointID)))) return hr;
  if (FAILED(hr = data->WriteBooleanElement(c_bstr_xml_element_HasZ, Bool(aware & kovaAttrZ)))) return hr;
  if (FAILED(hr = data->WriteBooleanElement(c_bstr_xml_element_HasM, Bool(aware & kovaAttrM)))) return hr;
  // The points are written without their spatial references, which this element carries;
  // the flag is put back so that later geometries of the document keep theirs.
  FlagScope noSR(data, c_bstr_xml_serialize_NoSpatialReference);
  // The extent is written under the same scope as the points, so it leaves out its spatial
  // reference too.
  ComPtr<IEnvelope> extent;
  if (FAILED(hr = get_Envelope(extent.Address()))) return hr;
  if (FAILED(hr = data->WriteObjectElement(c_bstr_xml_element_Extent, extent.Get()))) return hr;
  // The points as values into the framework's own data; object by object elsewhere.
  hr = S_FALSE;
  {
    std::vector<XmlPointValue> values(static_cast<size_t>(m_points.Count()));
    bool own = true;
    // Stops at the first point that cannot be given as a plain value. hr then keeps the S_FALSE it
    // was set to, and the whole array is written as objects below; the two ways are not mixed.
    for (LONG i = 0; i < m_points.Count() && own; ++i) own = g_PointXmlValue(m_points.PointAt(i), values[static_cast<size_t>(i)]);
    if (own) hr = VxXmlWritePointValues(data, c_bstr_xml_element_PointArray, values.data(), values.size());
    if (FAILED(hr)) return hr;
  }
  // Reached when a point was not expressible as a value, or when the value writer itself answered
  // S_FALSE. S_OK means the element is already there and must not be written twice.
  if (hr == S_FALSE) {
    ComPtr<IPointArray> array;
    hr = ObCreateInstance(CLSID_PointArray, nullptr, CLSCTX_INPROC_SERVER, IID_IPointArray, array.VoidAddress());
    if (FAILED(hr) || !array) return Error(FAILED(hr) ? hr : E_FAIL, c_msgXmlPointArray, 0, IID_IXMLSerialize);
    for (LONG i = 0; i < m_points.Count(); ++i)
      if (FAILED(hr = array->Add(m_points.PointAt(i)))) return hr;
    if (FAILED(hr = data->WriteObjectElement(c_bstr_xml_element_PointArray, array.Get()))) return hr;
  }
  // WasSet tells whether the flag was up before this scope raised it. If so, an enclosing element
  // already carries the spatial reference and it is left out here; testing the flag itself would
  // always find it set.
  if (sr && !noSR.WasSet()) {
    if (FAILED(hr = data->WriteObjectElement(c_bstr_xml_element_SpatialReference, sr))) return hr;
  }
  return S_OK;
}

HRESULT Multipoint::Deserialize(IXMLSerializeData* data) {
  return vxGuard(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    LONG index = -1;
    HRESULT hr;
    ComPtr<ISpatialReference> sr;
    bool hasSR = false;
    // Read everything into a stage; the multipoint takes it only when all of it was read.
    Multipoint staged(static_cast<IUnknown*>(nullptr));
    // The presence of the byte element decides between the two forms Serialize writes; with it,
    // the flags, extent and point array are not looked for.
    if (data->FindElement(c_bstr_xml_element_Bytes, &index) == S_OK) {
      std::vector<BYTE> bytes;
      if (FAILED(hr = ReadShapeBytesElement(data, index, bytes))) return hr;
      // S_FALSE would pass a FAILED test, so it is caught separately and reported as missing data.
      if (hr == S_FALSE) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IXMLSerialize);
      LONG read = 0;
      if (FAILED(hr = staged.ImportShape(bytes.data(), bytes.size(), &read))) return hr;
      // Read after the shape, so the imported points do not have it yet; they get it at the end,
      // after the swap.
      if (FAILED(hr = ReadSpatialReferenceElement(data, sr, &hasSR))) return hr;
    } else {
      LONG aware = 0;
      struct Flag {
        BSTR name;
        LONG bit;
      } flags[] = {{c_bstr_xml_element_HasID, kovaAttrPointID}, {c_bstr_xml_element_HasZ, kovaAttrZ},
                   {c_bstr_xml_element_HasM, kovaAttrM}};
      for (const Flag& f : flags) {
        // A missing flag element is no error and counts as false, so the multipoint is simply not
        // aware of that attribute.
        if (data->FindElement(f.name, &index) != S_OK) continue;
        VARIANT_BOOL v = VARIANT_FALSE;
        if (FAILED(hr = data->ReadBooleanElement(index, &v))) return hr;
        if (v) aware |= f.bit;
      }
      staged.m_points.put_AttributeAwareness(aware);
      if (data->FindElement(c_bstr_xml_element_Extent, &index) == S_OK) {
        // Read to check it, but the extent is recomputed from the points.
        ComPtr<IUnknown> extent;
        if (FAILED(hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova, c_bstr_xml_type_Envelope, extent.Address())))
          return hr;
      }
      std::vector<WKSPoint> xys;
      // Points of X and Y only into a multipoint aware of nothing are read as values.
      if (data->FindElement(c_bstr_xml_element_PointArray, &index) == S_OK && aware == 0 &&
          (hr = VxXmlReadPointXYs(data, index, xys)) == S_OK) {
        // An empty list leaves the stage empty without a call, as data() of an empty vector may be
        // null.
        if (!xys.empty() &&
            FAILED(hr = staged.m_points.InsertWKSPoints(-1, static_cast<LONG>(xys.size()), xys.data())))
          return Fail(hr, IID_IXMLSerialize);
      } else if (data->FindElement(c_bstr_xml_element_PointArray, &index) == S_OK) {
        ComPtr<IUnknown> object;
        if (FAILED(hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova, c_bstr_xml_type_ArrayOfPoint,
                                                object.Address())))
          return hr;
        ComPtr<IPointArray> array;
        // The element may be read successfully and still hold no object, so object is tested
        // before it is queried.
        if (!object || FAILED(array.QueryFrom(object.Get())))
          return Error(E_FAIL, c_msgXmlPointArray, 0, IID_IXMLSerialize);
        LONG n = 0;
        array->get_Count(&n);
        for (LONG i = 0; i < n; ++i) {
          ComPtr<IPoint> p;
          if (FAILED(hr = array->get_Element(i, p.Address())) || !p)
            return Error(FAILED(hr) ? hr : E_FAIL, c_msgXmlPointArray, 0, IID_IXMLSerialize);
          IUnknown* item = p.Get();
          // Appends one point: index -1, 1 in, 0 out. An error leaves only the stage half filled.
          if (FAILED(hr = staged.m_points.BasicReplacePoints(IID_IPoint, -1, 1, 0, &item))) return Fail(hr, IID_IXMLSerialize);
        }
      }
      if (FAILED(hr = ReadSpatialReferenceElement(data, sr, &hasSR))) return hr;
    }
    // After this swap the stage holds what the multipoint had before, its spatial reference
    // included. That is where the fallback below finds the old one, so the two steps cannot change
    // places.
    m_points.Swap(staged.m_points);
    // Points read get the multipoint's spatial reference: the one read, else the one it had.
    m_points.putref_SpatialReference(hasSR ? sr.Get() : staged.m_points.SpatialReference());
    // The collection is told first that its points changed, then Edited drops the multipoint's
    // index and ends known simplicity.
    m_points.GeometriesChanged();
    Edited(true);
    return S_OK;
  });
}

}  // namespace KOVA
