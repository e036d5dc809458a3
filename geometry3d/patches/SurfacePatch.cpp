/*
 * Implements the triangle strip, triangle fan and triangles patches as one template over a single
 * point set, m_points. Nearly every COM method forwards to m_points and sends the result through
 * Done, which attaches error information for the interface the caller used. Edits that take arrays
 * of points or geometries, and removals, meet in Replace. The Kind parameter supplies the geometry
 * type, the class id, the XML type name and the wrong-type error. The patch itself adds the rule
 * that Z awareness cannot be turned off, and checks it before a request reaches m_points.
 */
#include "geometry3d/patches/SurfacePatch.h"

#include <new>

#include "framework/Messages.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/VertexEnumerators.h"
#include "obcore/obpersist.h"
#include "vexa/arrays.h"
#include "vexa/clsid.h"
#include "vexa/results.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"

namespace KOVA {

namespace {

// Message numbers handed to Error beside the HRESULT. They are used where the patch itself refuses
// a call; failures coming from m_points get their number from Done instead.
enum : unsigned short {
  c_msgNotZAwareable = 370,
  c_msgPatchNotM = 265,
  c_msgPatchNotID = 264,
  c_msgMaskWithoutZ = 343,
  c_msgDropZ = 344,
  c_msgNotAGeometry = 249,
  c_msgXmlPointArray = 479,
};

constexpr HRESULT c_NotMAware = VX_E_NOT_M_AWARE;
constexpr HRESULT c_NotIDAware = VX_E_NOT_ID_AWARE;
// Assigned from an object that is no geometry.
constexpr HRESULT c_NotAGeometry = VX_E_ONE_POINT;

VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// The general template has no body, so a kind without its own specialization fails to link rather
// than reporting a wrong class id.
template <class Kind>
const CLSID& ClassOf();
template <>
const CLSID& ClassOf<TriangleStripKind>() { return CLSID_TriangleStrip; }
template <>
const CLSID& ClassOf<TriangleFanKind>() { return CLSID_TriangleFan; }
template <>
const CLSID& ClassOf<TrianglesKind>() { return CLSID_Triangles; }

// Works like ClassOf: each kind must have a specialization. Serialize writes this name as the type
// of the element.
template <class Kind>
BSTR XmlTypeOf();
template <>
BSTR XmlTypeOf<TriangleStripKind>() { return c_bstr_xml_type_TriangleStrip; }
template <>
BSTR XmlTypeOf<TriangleFanKind>() { return c_bstr_xml_type_TriangleFan; }
template <>
BSTR XmlTypeOf<TrianglesKind>() { return c_bstr_xml_type_Triangles; }

}  // namespace

// ---- Construction and identity -----------------------------------------------------------

template <class Kind>
SurfacePatch<Kind>::SurfacePatch(IUnknown* outer) : Unknown(outer) {
  // Z awareness is on from the start. get_ZAware answers true without asking the point set, so the
  // two agree only if this is done before any other call.
  m_points.put_AttributeAwareness(kovaAttrZ);
}

// Builds a patch from plain arrays. The awareness mask goes to the point set as given, without the
// Z check of put_AttributeAwareness, so the caller must include kovaAttrZ itself.
template <class Kind>
SurfacePatch<Kind>::SurfacePatch(LONG count, const WKSPoint* points, double* zs, double* ms, LONG* ids,
                                 LONG awareness, ISpatialReference* sr)
    : Unknown(nullptr), m_points(count, points, zs, ms, ids, awareness, sr) {}

// Used by Clone. The copy starts with no outer object even when the source is aggregated, so it
// stands as a COM object of its own.
template <class Kind>
SurfacePatch<Kind>::SurfacePatch(const SurfacePatch& other) : Unknown(nullptr), m_points(other.m_points) {}

template <class Kind>
SurfacePatch<Kind>::~SurfacePatch() {
  m_points.SetEmpty();
}

template <class Kind>
HRESULT SurfacePatch<Kind>::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // IPointCollection2 and 3 are reached through IPointCollection4 only.
  HRESULT hr = vxQueryInterfaces<vxPart<IGeometry2, IGeometry>, ITransform2D, ITransform3D,
                                 vxPart<IPointCollection4, IPointCollection>, IGeometryCollection, IClone, IMAware,
                                 IZAware, IPointIDAware, IAttributeAwareness, IVertexAttribute,
                                 typename Kind::Interface, IXMLSerialize>(this, iid, out);
  // Only S_OK ends the search here. The base class gets the last word on every other interface id.
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

template <class Kind>
HRESULT SurfacePatch<Kind>::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = ClassOf<Kind>();
  return S_OK;
}

// Success codes pass through untouched, S_FALSE included, and so does E_POINTER, for which no
// error information is set. For other failures the low 16 bits of the HRESULT serve as the message
// number: E_INVALIDARG, 0x80070057, gives 0x57, or 87.
template <class Kind>
HRESULT SurfacePatch<Kind>::Done(HRESULT hr, REFIID iid) {
  if (SUCCEEDED(hr) || hr == E_POINTER) return hr;
  return Error(hr, static_cast<unsigned short>(hr & 0xFFFF), 0, iid);
}

// The shared path for edits by array and for removals. The first id, kind, says what the items
// are; the last, iid, only names the interface an error is reported for. Callers pass index -1 to
// append and removeCount -1 to replace everything.
template <class Kind>
HRESULT SurfacePatch<Kind>::Replace(REFIID kind, LONG index, LONG insertCount, LONG removeCount, IUnknown** items,
                                    REFIID iid) {
  return Done(m_points.BasicReplacePoints(kind, index, insertCount, removeCount, items), iid);
}

// ---- IGeometry ---------------------------------------------------------------------------

template <class Kind>
HRESULT SurfacePatch<Kind>::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = Kind::c_type;
  return S_OK;
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = static_cast<kovaGeometryDimension>(5);
  return S_OK;
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_SpatialReference(ISpatialReference** sr) {
  return Done(m_points.get_SpatialReference(sr), IID_IGeometry);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::putref_SpatialReference(ISpatialReference* sr) {
  return Done(m_points.putref_SpatialReference(sr), IID_IGeometry);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_IsEmpty(VARIANT_BOOL* empty) {
  return Done(m_points.get_IsEmpty(empty), IID_IGeometry);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::SetEmpty() {
  return Done(m_points.SetEmpty(), IID_IGeometry);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::QueryEnvelope(IEnvelope* envelope) {
  return Done(m_points.QueryEnvelope(envelope), IID_IGeometry);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_Envelope(IEnvelope** envelope) {
  // The result is set to null first and filled last, so a failure on the way leaves the caller
  // with null and not with a half-made envelope.
  if (!envelope) return E_POINTER;
  *envelope = nullptr;
  ComPtr<IEnvelope> e;
  HRESULT hr = ObCreateInstance(CLSID_Envelope, nullptr, CLSCTX_INPROC_SERVER, IID_IEnvelope, e.VoidAddress());
  if (FAILED(hr)) return Done(hr, IID_IGeometry);
  // Until Detach the local pointer owns the envelope and releases it on this early return. After
  // Detach the reference belongs to the caller.
  if (FAILED(hr = Done(m_points.QueryEnvelope(e.Get()), IID_IGeometry))) return hr;
  *envelope = e.Detach();
  return hr;
}
// The same call as ProjectEx with the choices fixed: forward direction, no transformation, no
// angular densifying, and zero for both limits. The last argument must stay the same in both if
// they are to behave alike.
template <class Kind>
HRESULT SurfacePatch<Kind>::Project(ISpatialReference* sr) {
  return Done(m_points.ProjectEx(sr, kovaTransformForward, nullptr, VARIANT_FALSE, 0.0, 0.0, 7), IID_IGeometry);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::ProjectEx(ISpatialReference* sr, kovaTransformDirection direction,
                                      IUnknown* transformation, VARIANT_BOOL angularDensify, double maxSegmentLength,
                                      double maxDeviation) {
  return Done(m_points.ProjectEx(sr, direction, transformation, angularDensify, maxSegmentLength, maxDeviation, 7),
              IID_IGeometry);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::SnapToSpatialReference() {
  return m_points.SnapToSpatialReference();
}
// This method and the next return the bare code without going through Done, so no error
// information is attached.
template <class Kind>
HRESULT SurfacePatch<Kind>::GeoNormalize() {
  return E_NOTIMPL;
}
template <class Kind>
HRESULT SurfacePatch<Kind>::GeoNormalizeFromLongitude(double) {
  return E_NOTIMPL;
}

// ---- ITransform2D, ITransform3D ----------------------------------------------------------

template <class Kind>
HRESULT SurfacePatch<Kind>::Move(double dx, double dy) {
  return Done(m_points.Move(dx, dy), IID_ITransform2D);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::MoveVector(ILine* v) {
  return Done(m_points.MoveVector(v), IID_ITransform2D);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::Scale(IPoint* origin, double sx, double sy) {
  return Done(m_points.Scale(origin, sx, sy), IID_ITransform2D);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::Rotate(IPoint* origin, double angle) {
  return Done(m_points.Rotate(origin, angle), IID_ITransform2D);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::Transform(kovaTransformDirection direction, ITransformation* transformation) {
  return Done(m_points.Transform(direction, transformation), IID_ITransform2D);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::Move3D(double dx, double dy, double dz) {
  return Done(m_points.Move3D(dx, dy, dz), IID_ITransform3D);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::MoveVector3D(IVector3D* v) {
  return Done(m_points.MoveVector3D(v), IID_ITransform3D);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::Scale3D(IPoint* origin, double sx, double sy, double sz) {
  return Done(m_points.Scale3D(origin, sx, sy, sz), IID_ITransform3D);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::RotateVector3D(IVector3D* axis, double angle) {
  return Done(m_points.RotateVector3D(axis, angle), IID_ITransform3D);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::Transform3D(kovaTransformDirection direction, IUnknown* transformation) {
  return Done(m_points.Transform3D(direction, transformation), IID_ITransform3D);
}

// Through a multipatch that holds this patch alone, so that both answer alike.
template <class Kind>
HRESULT SurfacePatch<Kind>::ProjectToPlane(IPoint* origin, IVector3D* xAxis, IVector3D* normal, IGeometry** result) {
  // The result is cleared before anything can fail, so each early return below leaves null there.
  if (!result) return E_POINTER;
  *result = nullptr;
  ComPtr<IGeometry> multipatch;
  HRESULT hr = ObCreateInstance(CLSID_MultiPatch, nullptr, CLSCTX_INPROC_SERVER, IID_IGeometry,
                                multipatch.VoidAddress());
  if (FAILED(hr)) return hr;
  ComPtr<IAttributeAwareness> awareness;
  ComPtr<IGeometryCollection> parts;
  ComPtr<ITransform3D> transform;
  // All the interfaces are fetched before the multipatch is changed, so the steps below can use
  // them without further checks.
  if (FAILED(hr = awareness.QueryFrom(multipatch.Get())) || FAILED(hr = parts.QueryFrom(multipatch.Get())) ||
      FAILED(hr = transform.QueryFrom(multipatch.Get())))
    return hr;
  // The empty multipatch is given the patch's spatial reference and awareness before the patch
  // goes in, so that it is already set up alike when the part arrives.
  multipatch->putref_SpatialReference(m_points.SpatialReference());
  awareness->put_AttributeAwareness(m_points.Awareness());
  // The patch adds itself, not a clone. The multipatch is local and is released when this method
  // returns.
  parts->AddGeometry(static_cast<IGeometry2*>(this), nullptr, nullptr);
  return transform->ProjectToPlane(origin, xAxis, normal, result);
}

// ---- IPointCollection --------------------------------------------------------------------

template <class Kind>
HRESULT SurfacePatch<Kind>::get_PointCount(LONG* count) {
  // In the point set each point is one geometry, so the point count and the geometry count are the
  // same number.
  return Done(m_points.get_GeometryCount(count), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_Point(LONG index, IPoint** point) {
  return Done(m_points.get_Point(index, point), IID_IPointCollection);
}
// A point is added by the same call as in AddGeometry below. Only the interface named in an error
// differs.
template <class Kind>
HRESULT SurfacePatch<Kind>::AddPoint(IPoint* point, VARIANT* before, VARIANT* after) {
  return Done(m_points.AddGeometry(point, before, after), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::UpdatePoint(LONG index, IPoint* point) {
  return Done(m_points.UpdatePoint(index, point), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::QueryPoints(LONG index, LONG count, IPoint** points) {
  return Done(m_points.QueryPoints(index, count, points), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::InsertPoints(LONG index, LONG count, IPoint** points) {
  // The array is passed as IUnknown pointers, and IID_IPoint tells the receiver what it really
  // holds. The cast works because a COM interface pointer can be used as an IUnknown pointer
  // without adjustment.
  return Replace(IID_IPoint, index, count, 0, reinterpret_cast<IUnknown**>(points), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::InsertPointCollection(LONG index, IPointCollection* points) {
  return Done(m_points.InsertPointCollection(index, points), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::AddPoints(LONG count, IPoint** points) {
  // Index -1 stands for the end of the point list, as it does in the other Add methods that pass
  // an index.
  return Replace(IID_IPoint, -1, count, 0, reinterpret_cast<IUnknown**>(points), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::AddPointCollection(IPointCollection* points) {
  return Done(m_points.InsertPointCollection(-1, points), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::SetPoints(LONG count, IPoint** points) {
  // Starts at 0 and removes with a count of -1, meaning all points, so old and new are exchanged
  // in one edit and not by a clear followed by an insert.
  return Replace(IID_IPoint, 0, count, -1, reinterpret_cast<IUnknown**>(points), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::SetPointCollection(IPointCollection* points) {
  return Done(m_points.SetPointCollection(points), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::RemovePoints(LONG index, LONG count) {
  // A removal is a replacement with nothing coming in, so the item array may be null.
  return Replace(IID_IPoint, index, 0, count, nullptr, IID_IPointCollection);
}
// The enumerator keeps the patch alive and tells it of its writes.
template <class Kind>
HRESULT SurfacePatch<Kind>::get_EnumVertices(IEnumVertex** vertices) {
  if (!vertices) return E_POINTER;
  *vertices = nullptr;
  // The enumerator is given Outer() and not this as the object to hold: when the patch is
  // aggregated, its lifetime follows the outer object's reference count.
  return vxGuard(this, IID_IPointCollection, [&]() -> HRESULT {
    *vertices = new PointCollectionImplEnumVertex(m_points, Outer());
    return S_OK;
  });
}
template <class Kind>
HRESULT SurfacePatch<Kind>::AddWKSPoints(LONG count, WKSPoint* points) {
  return Done(m_points.InsertWKSPoints(-1, count, points), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::SetWKSPoints(LONG count, WKSPoint* points) {
  return Done(m_points.SetWKSPoints(count, points), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::QueryWKSPoints(LONG index, LONG count, WKSPoint* points) {
  return Done(m_points.QueryWKSPoints(index, count, points), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::InsertWKSPoints(LONG index, LONG count, WKSPoint* points) {
  return Done(m_points.InsertWKSPoints(index, count, points), IID_IPointCollection);
}
// Removal and insertion happen at the same index. With index 2, comingIn 3 and goingAway 1, a
// patch of 10 points is asked to give up one and take three, which makes 12.
template <class Kind>
HRESULT SurfacePatch<Kind>::ReplacePoints(LONG index, LONG comingIn, LONG goingAway, IPoint** points) {
  return Replace(IID_IPoint, index, comingIn, goingAway, reinterpret_cast<IUnknown**>(points),
                 IID_IPointCollection);
}
// There is no incoming count here: the collection that is passed in sets how many points arrive.
template <class Kind>
HRESULT SurfacePatch<Kind>::ReplacePointCollection(LONG index, LONG goingAway, IPointCollection* points) {
  return Done(m_points.ReplacePointCollection(index, goingAway, points), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::QueryPoint(LONG index, IPoint* point) {
  return Done(m_points.QueryPoint(index, point), IID_IPointCollection);
}
// Not offered on a patch. The arguments are not looked at, so the caller's array stays as it was.
// QueryPoints is the call that reads a range.
template <class Kind>
HRESULT SurfacePatch<Kind>::GetPoints(LONG, LONG, IPoint**) {
  return E_NOTIMPL;
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_IndexedEnumVertices(IGeometry*, IEnumVertex**) {
  return E_NOTIMPL;
}
// The WKSPointZ methods mirror the WKSPoint ones above, with the same index rules, but each vertex
// brings its Z along.
template <class Kind>
HRESULT SurfacePatch<Kind>::AddWKSPointZs(LONG count, WKSPointZ* points) {
  return Done(m_points.InsertWKSPointZs(-1, count, points), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::SetWKSPointZs(LONG count, WKSPointZ* points) {
  return Done(m_points.SetWKSPointZs(count, points), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::QueryWKSPointZs(LONG index, LONG count, WKSPointZ* points) {
  return Done(m_points.QueryWKSPointZs(index, count, points), IID_IPointCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::InsertWKSPointZs(LONG index, LONG count, WKSPointZ* points) {
  return Done(m_points.InsertWKSPointZs(index, count, points), IID_IPointCollection);
}

// ---- IGeometryCollection -----------------------------------------------------------------

template <class Kind>
HRESULT SurfacePatch<Kind>::get_GeometryCount(LONG* count) {
  return Done(m_points.get_GeometryCount(count), IID_IGeometryCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_Geometry(LONG index, IGeometry** geometry) {
  return Done(m_points.get_Geometry(index, geometry), IID_IGeometryCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::AddGeometry(IGeometry* geometry, VARIANT* before, VARIANT* after) {
  return Done(m_points.AddGeometry(geometry, before, after), IID_IGeometryCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::QueryGeometries(LONG index, LONG count, IGeometry** geometries) {
  return Done(m_points.QueryGeometries(index, count, geometries), IID_IGeometryCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::AddGeometries(LONG count, IGeometry** geometries) {
  // Same append as AddPoints, but the items are announced as IGeometry, because the caller's array
  // holds that interface and not IPoint.
  return Replace(IID_IGeometry, -1, count, 0, reinterpret_cast<IUnknown**>(geometries), IID_IGeometryCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::AddGeometryCollection(IGeometryCollection* geometries) {
  return Done(m_points.InsertGeometryCollection(-1, geometries), IID_IGeometryCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::InsertGeometries(LONG index, LONG count, IGeometry** geometries) {
  return Replace(IID_IGeometry, index, count, 0, reinterpret_cast<IUnknown**>(geometries), IID_IGeometryCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::InsertGeometryCollection(LONG index, IGeometryCollection* geometries) {
  return Done(m_points.InsertGeometryCollection(index, geometries), IID_IGeometryCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::SetGeometries(LONG count, IGeometry** geometries) {
  // As in SetPoints, 0 and -1 replace the whole content in one edit.
  return Replace(IID_IGeometry, 0, count, -1, reinterpret_cast<IUnknown**>(geometries), IID_IGeometryCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::SetGeometryCollection(IGeometryCollection* geometries) {
  return Done(m_points.SetGeometryCollection(geometries), IID_IGeometryCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::RemoveGeometries(LONG index, LONG count) {
  // No items come in, so there is no item interface to name and GUID_NULL takes its place.
  return Replace(GUID_NULL, index, 0, count, nullptr, IID_IGeometryCollection);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::GeometriesChanged() {
  return Done(m_points.GeometriesChanged(), IID_IGeometryCollection);
}

// ---- IClone ------------------------------------------------------------------------------

template <class Kind>
HRESULT SurfacePatch<Kind>::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  // The copy is made by the copy constructor, so it has the same kind and its own point set. The
  // output was nulled beforehand and stays null if the construction fails.
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    *copy = static_cast<IClone*>(new SurfacePatch(*this));
    return S_OK;
  });
}

// Takes over the content of another patch of exactly the same kind: a fan cannot be assigned to a
// strip, although both are lists of points. Every check comes before m_points is touched, so a
// refused source leaves this patch unchanged.
template <class Kind>
HRESULT SurfacePatch<Kind>::Assign(IClone* source) {
  if (!source) return E_POINTER;
  ComPtr<IGeometry> g;
  if (FAILED(g.QueryFrom(source))) return Error(c_NotAGeometry, c_msgNotAGeometry, 0, IID_IClone);
  // Starting from the null type means that a source which fails to report its type does not match
  // and is refused below.
  kovaGeometryType type = kovaGeometryNull;
  g->get_GeometryType(&type);
  // The code and the message come from the kind, so each patch type reports the mismatch in its
  // own terms.
  if (type != Kind::c_type) return Error(Kind::c_wrongType, Kind::c_wrongTypeMessage, 0, IID_IClone);
  return Done(m_points.Assign(source), IID_IClone);
}

// Another type, or an object that is no geometry, is an answer and not an error: the result is
// VARIANT_FALSE with S_FALSE. Only objects of the same kind get as far as the comparison of
// points.
template <class Kind>
HRESULT SurfacePatch<Kind>::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IGeometry> g;
  if (FAILED(g.QueryFrom(other))) return S_FALSE;
  kovaGeometryType type = kovaGeometryNull;
  if (FAILED(g->get_GeometryType(&type)) || type != Kind::c_type) return S_FALSE;
  return Done(m_points.IsEqual(other, equal), IID_IClone);
}

// Asks whether both are the same object, whatever their content. COM promises one fixed pointer
// per object only for IUnknown, so both sides are asked for that first; comparing the IClone
// pointers directly could tell one object apart from itself.
template <class Kind>
HRESULT SurfacePatch<Kind>::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!other || !identical) return E_POINTER;
  ComPtr<IUnknown> a, b;
  a.QueryFrom(static_cast<IClone*>(this));
  b.QueryFrom(other);
  *identical = Bool(a.Get() == b.Get());
  // The answer is given twice, in the output and in the return code: S_OK for the same object,
  // S_FALSE for a different one.
  return *identical ? S_OK : S_FALSE;
}

// ---- Awareness: Z always -----------------------------------------------------------------

template <class Kind>
HRESULT SurfacePatch<Kind>::get_MAware(VARIANT_BOOL* aware) {
  return Done(m_points.get_VertexAttributeAware(kovaAttrM, aware), IID_IMAware);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::put_MAware(VARIANT_BOOL aware) {
  return Done(m_points.put_VertexAttributeAware(kovaAttrM, aware), IID_IMAware);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_MSimple(VARIANT_BOOL* simple) {
  // Whether M values are simple has meaning only while the patch is M aware. Testing the bit here
  // gives the caller the patch's own message in place of a general one.
  if (!(m_points.Awareness() & kovaAttrM)) return Error(c_NotMAware, c_msgPatchNotM, 0, IID_IMAware);
  return Done(m_points.get_VertexAttributeSimple(kovaAttrM, simple), IID_IMAware);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::DropMs() {
  // Dropping M values from a patch that is not M aware is an error, not a silent success. Callers
  // that cannot know should ask get_MAware first.
  if (!(m_points.Awareness() & kovaAttrM)) return Error(c_NotMAware, c_msgPatchNotM, 0, IID_IMAware);
  return Done(m_points.DropAttribute(kovaAttrM), IID_IMAware);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_ZAware(VARIANT_BOOL* aware) {
  // A constant answer. It stays true because the default constructor turns Z on and the methods
  // that change awareness refuse to turn it off.
  if (!aware) return E_POINTER;
  *aware = VARIANT_TRUE;
  return S_OK;
}
template <class Kind>
HRESULT SurfacePatch<Kind>::put_ZAware(VARIANT_BOOL aware) {
  // Any nonzero value succeeds and changes nothing, since Z is on already. Only zero is refused.
  return aware ? S_OK : Error(E_FAIL, c_msgNotZAwareable, 0, IID_IZAware);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_ZSimple(VARIANT_BOOL* simple) {
  // No awareness test is needed here, unlike in get_MSimple, because a patch is Z aware at all
  // times.
  return Done(m_points.get_VertexAttributeSimple(kovaAttrZ, simple), IID_IZAware);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::DropZs() {
  // Z values cannot be removed from a patch, so this fails whatever the patch holds.
  return Error(E_FAIL, c_msgNotZAwareable, 0, IID_IZAware);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_PointIDAware(VARIANT_BOOL* aware) {
  return Done(m_points.get_VertexAttributeAware(kovaAttrPointID, aware), IID_IPointIDAware);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::put_PointIDAware(VARIANT_BOOL aware) {
  return Done(m_points.put_VertexAttributeAware(kovaAttrPointID, aware), IID_IPointIDAware);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_PointIDSimple(VARIANT_BOOL* simple) {
  // The same rule as for M: without point id awareness the question is an error, with its own code
  // and message.
  if (!(m_points.Awareness() & kovaAttrPointID)) return Error(c_NotIDAware, c_msgPatchNotID, 0, IID_IPointIDAware);
  return Done(m_points.get_VertexAttributeSimple(kovaAttrPointID, simple), IID_IPointIDAware);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::DropPointIDs() {
  if (!(m_points.Awareness() & kovaAttrPointID)) return Error(c_NotIDAware, c_msgPatchNotID, 0, IID_IPointIDAware);
  return Done(m_points.DropAttribute(kovaAttrPointID), IID_IPointIDAware);
}

template <class Kind>
HRESULT SurfacePatch<Kind>::get_AttributeAwareness(LONG* mask) {
  return Done(m_points.get_AttributeAwareness(mask), IID_IAttributeAwareness);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::put_AttributeAwareness(LONG mask) {
  // The mask replaces the whole awareness, so it must name Z again each time. kovaAttrZ |
  // kovaAttrM is accepted; kovaAttrM alone is refused, and the old awareness stays.
  if (!(mask & kovaAttrZ)) return Error(E_INVALIDARG, c_msgMaskWithoutZ, 0, IID_IAttributeAwareness);
  return Done(m_points.put_AttributeAwareness(mask), IID_IAttributeAwareness);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_AttributeDefined(LONG* mask) {
  return Done(m_points.get_AttributeDefined(mask), IID_IAttributeAwareness);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_AttributeSimple(LONG* mask) {
  return Done(m_points.get_AttributeSimple(mask), IID_IAttributeAwareness);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::DropAttribute(LONG mask) {
  // One forbidden bit refuses the whole mask: asked to drop M and Z together, the patch drops
  // neither.
  if (mask & kovaAttrZ) return Error(E_INVALIDARG, c_msgDropZ, 0, IID_IAttributeAwareness);
  return Done(m_points.DropAttribute(mask), IID_IAttributeAwareness);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::ClearAttributesAndAwareness() {
  // Values are dropped while the patch is still aware of them, and only then is the awareness
  // narrowed to Z. Z is left out of the drop mask, so the heights survive.
  m_points.DropAttribute(kovaAttrM | kovaAttrPointID);
  m_points.put_AttributeAwareness(kovaAttrZ);
  return S_OK;
}

// ---- IVertexAttribute --------------------------------------------------------------------

template <class Kind>
HRESULT SurfacePatch<Kind>::get_VertexAttributeSimple(kovaGeometryAttributes attribute, VARIANT_BOOL* simple) {
  return Done(m_points.get_VertexAttributeSimple(attribute, simple), IID_IVertexAttribute);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_VertexAttributeMin(kovaGeometryAttributes attribute, double* value) {
  return Done(m_points.get_VertexAttributeMin(attribute, value), IID_IVertexAttribute);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::get_VertexAttributeMax(kovaGeometryAttributes attribute, double* value) {
  return Done(m_points.get_VertexAttributeMax(attribute, value), IID_IVertexAttribute);
}
// This method and the offset below change the stored values of one attribute. With kovaAttrZ they
// alter the heights while the patch stays Z aware.
template <class Kind>
HRESULT SurfacePatch<Kind>::MultiplyVertexAttributes(kovaGeometryAttributes attribute, double factor) {
  return Done(m_points.MultiplyVertexAttributes(attribute, factor), IID_IVertexAttribute);
}
template <class Kind>
HRESULT SurfacePatch<Kind>::OffsetVertexAttributes(kovaGeometryAttributes attribute, double offset) {
  return Done(m_points.OffsetVertexAttributes(attribute, offset), IID_IVertexAttribute);
}
// From here to TransferAttributes the methods return E_NOTIMPL without reading their arguments, so
// the points stay as they are.
template <class Kind>
HRESULT SurfacePatch<Kind>::InterpolateVertexAttributesBetween(kovaGeometryAttributes, LONG, LONG, LONG, LONG) {
  return E_NOTIMPL;
}
template <class Kind>
HRESULT SurfacePatch<Kind>::ExtrapolateVertexAttributes(kovaGeometryAttributes, LONG, LONG, LONG) {
  return E_NOTIMPL;
}
template <class Kind>
HRESULT SurfacePatch<Kind>::CalculateNonSimpleVertexAttributes(kovaGeometryAttributes) {
  return E_NOTIMPL;
}
template <class Kind>
HRESULT SurfacePatch<Kind>::TransferAttributes(IGeometry*, LONG) {
  return E_NOTIMPL;
}

// ---- IXMLSerialize: one point array ------------------------------------------------------

template <class Kind>
HRESULT SurfacePatch<Kind>::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  // The type name and its namespace are set before any content is written. Deserialize does not
  // read them back; it looks only for the point array.
  HRESULT hr = data->SetTypeName(XmlTypeOf<Kind>());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = data->SetTypeNamespace(c_bstr_xml_ns_kova))) return hr;
  ComPtr<IPointArray> array;
  hr = ObCreateInstance(CLSID_PointArray, nullptr, CLSCTX_INPROC_SERVER, IID_IPointArray, array.VoidAddress());
  // A success code that comes with no object also counts as a failure. Since hr holds no error
  // then, E_FAIL is reported instead.
  if (FAILED(hr) || !array) return Error(FAILED(hr) ? hr : E_FAIL, c_msgXmlPointArray, 0, IID_IXMLSerialize);
  // The array holds the patch's own points, not copies.
  for (LONG i = 0; i < m_points.Count(); ++i)
    if (FAILED(hr = array->Add(m_points.PointAt(i)))) return hr;
  // An empty patch still writes the element, with an array of no points. Deserialize needs this,
  // since it treats a missing element as an error.
  return data->WriteObjectElement(c_bstr_xml_element_PointArray, array.Get());
}

// Appends the points read: the patch is not emptied first.
template <class Kind>
HRESULT SurfacePatch<Kind>::Deserialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  LONG index = -1;
  // Anything but S_OK means there is no point array, so S_FALSE, which FAILED would let through,
  // is caught as well.
  if (data->FindElement(c_bstr_xml_element_PointArray, &index) != S_OK)
    return Error(E_FAIL, c_msgXmlPointArray, 0, IID_IXMLSerialize);
  ComPtr<IUnknown> object;
  HRESULT hr = data->ReadObjectElement(index, c_bstr_xml_ns_kova, c_bstr_xml_type_ArrayOfPoint, object.Address());
  if (FAILED(hr)) return hr;
  ComPtr<IPointArray> array;
  // The object read may be missing or of some other class. Both cases end here with the same
  // message, before any point is added.
  if (!object || FAILED(array.QueryFrom(object.Get()))) return Error(E_FAIL, c_msgXmlPointArray, 0, IID_IXMLSerialize);
  LONG n = 0;
  if (FAILED(hr = array->get_Count(&n))) return hr;
  for (LONG i = 0; i < n; ++i) {
    ComPtr<IPoint> p;
    if (FAILED(hr = array->get_Element(i, p.Address())) || !p)
      return Error(FAILED(hr) ? hr : E_FAIL, c_msgXmlPointArray, 0, IID_IXMLSerialize);
    // Points go in one at a time at the end, with no before or after given. If the sixth of ten is
    // refused, the first five remain in the patch and the error goes back to the caller.
    if (FAILED(hr = Done(m_points.AddGeometry(p.Get(), nullptr, nullptr), IID_IXMLSerialize))) return hr;
  }
  return S_OK;
}

// The method bodies are in this source file, so other files can link only to the kinds
// instantiated here. A new kind needs a line here as well as its own ClassOf and XmlTypeOf.
template class SurfacePatch<TriangleStripKind>;
template class SurfacePatch<TriangleFanKind>;
template class SurfacePatch<TrianglesKind>;

}  // namespace KOVA
