/*
 * Implements a point geometry behind a family of COM interfaces, from two coordinates, an empty
 * flag, an owned spatial reference and an attribute block that exists only while there is
 * something to keep in it. The flag, not the coordinates, decides whether the point is empty:
 * emptying leaves the old numbers in the fields, so the coordinate readers look at the flag first
 * and answer NaN. Imports from streams, XML, shape buffers and WKB parse their input before they
 * touch the point, some of them through a staged copy taken over by operator=. Relations and
 * constructions read the tolerance that a scope puts in force for the thread. Many methods use
 * S_FALSE as a successful "no", so callers here test with FAILED rather than against S_OK.
 */
#include "geometry/core/Point.h"

#include <cmath>
#include <cstring>
#include <new>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "framework/ThreadGlobalsInline.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/PointPool.h"
#include "geometry/core/PointXmlValue.h"
#include "geometry/core/PointTransform.h"
#include "geometry/formats/GeometryXml.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/formats/StreamFrame.h"
#include "geometry/core/ToleranceScope.h"
#include "kernel/WKSOps.h"
#include "geometry/formats/DrawingRecord.h"
#include "geometry/formats/Wkb.h"
#include "obcore/obcore.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "xml/GeometryXmlTypes.h"
#include "vexa/clsid.h"
#include "vexa/path.h"
#include "xml/xml.h"

namespace KOVA {

namespace {

// NaN marks a coordinate or value that is not there. It compares unequal even to itself, so tests
// for it go through std::isnan.
const double c_NaN = NumericConstants::TheNaN;

enum : unsigned short {
  c_msgConstructUnion = 212,
  c_msgWkbType = 481,
  c_msgOutOfMemory = 60303,
};

// VARIANT_TRUE is -1, not 1, so a C++ bool has to be mapped and cannot simply be cast.
VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// A new point on the heap, handed out as iid with one reference.
HRESULT HandOut(Point* p, REFIID iid, void** out) {
  // Null comes from a nothrow new that found no memory. Otherwise QueryInterface adds the caller's
  // reference and Release drops the one from creation: on success one is left, and on failure the
  // object goes away here.
  if (!p) return E_OUTOFMEMORY;
  HRESULT hr = p->QueryInterface(iid, out);
  p->Release();
  return hr;
}

// The coordinates of another point. S_FALSE (coordinates NaN) when it is empty: asked first,
// so that an empty point leaves no error record behind; a failure of the other is passed on.
HRESULT OtherCoords(IPoint* p, WKSPoint* out) {
  *out = WKSPoint{c_NaN, c_NaN};
  // Starts as empty, so that a getter which succeeds without writing counts as an empty point. The
  // test below is FAILED because get_IsEmpty may answer S_FALSE for a point that has coordinates.
  VARIANT_BOOL empty = VARIANT_TRUE;
  HRESULT hr = p->get_IsEmpty(&empty);
  if (FAILED(hr)) return hr;
  if (empty) return S_FALSE;
  // Read into a local first: if QueryCoords fails half way, the caller's record still holds NaN in
  // both places.
  WKSPoint c{c_NaN, c_NaN};
  if (FAILED(hr = p->QueryCoords(&c.X, &c.Y))) return hr;
  *out = c;
  return S_OK;
}

// Orders two coordinates with slack r; NaN (nothing there) comes before every number.
LONG OrderCoordinate(double a, double b, double r) {
  // With r = 0.5, a = 1.0 against b = 1.4 gives d = -0.4 and answers 0; against b = 2.0 it gives d
  // = -1.0 and answers -1. A difference of exactly r still counts as equal.
  bool na = std::isnan(a), nb = std::isnan(b);
  // Two NaNs tie. This has to come before the subtraction, since a NaN difference fails both
  // comparisons below and would pass for equal.
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  double d = a - b;
  return d < -r ? -1 : (d > r ? 1 : 0);
}

// NaN in one coordinate and not the other: no tolerance makes the two the same.
bool NaNOnOneSide(double a, double b) { return std::isnan(a) != std::isnan(b); }

}  // namespace

// ---- Construction ------------------------------------------------------------------------

Point::Point(IUnknown* outer) : Unknown(outer), m_x(c_NaN), m_y(c_NaN) {}

// A NaN in either coordinate makes the point empty, the same rule as PutCoords and the assignment
// from a WKSPoint.
Point::Point(const WKSPoint& p, ISpatialReference* sr) : Unknown(nullptr), m_x(p.X), m_y(p.Y) {
  m_empty = std::isnan(p.X) || std::isnan(p.Y);
  SetSpatialReference(sr);
}

// Takes the coordinates as they come and never starts empty, unlike the constructor from a
// WKSPoint: a NaN here gives a point that is not empty but has no place.
Point::Point(double x, double y, ISpatialReference* sr) : Unknown(nullptr), m_x(x), m_y(y) {
  m_empty = false;
  SetSpatialReference(sr);
}

// For points the library keeps for itself, such as the scratch points. The count balances over the
// lifetime: the base adds one, the line below takes it off, the destructor adds it back and the
// base takes it off again.
Point::Point(double x, double y, ISpatialReference* sr, Uncounted) : Point(x, y, sr) {
  // The base counted this object; a point kept for the library itself must not hold the
  // library loaded.
  m_uncounted = true;
  vxCountObject(static_cast<Unknown*>(this), -1);
}

// Starts as an empty point because the assignment reads this object's own block and reference
// before it replaces them. The base is given no outer object: a copy is never part of the
// original's aggregate.
Point::Point(const Point& other) : Unknown(nullptr), m_x(c_NaN), m_y(c_NaN) {
  *this = other;
  // The assignment marks its target as changed, but a fresh copy has not been edited yet.
  m_changed = false;
}

// Points come from a pool rather than the general heap. The pool reports exhaustion with null,
// which this form must turn into bad_alloc, because a throwing operator new may not return null.
void* Point::operator new(std::size_t size) {
  if (void* block = PointPool::Allocate(size)) return block;
  throw std::bad_alloc();
}
// Passes the pool's null on, for callers such as GetScratchPoint and ReturnNearestPoint that test
// the pointer instead of catching.
void* Point::operator new(std::size_t size, const std::nothrow_t&) noexcept { return PointPool::Allocate(size); }
void Point::operator delete(void* block, std::size_t size) noexcept { PointPool::Free(block, size); }
// Only a constructor that throws after a nothrow new comes here, and only a point's block does.
void Point::operator delete(void* block, const std::nothrow_t&) noexcept { PointPool::Free(block, sizeof(Point)); }

Point::~Point() {
  DeleteStorage();
  if (m_spatialReference) m_spatialReference->Release();
  if (m_uncounted) vxCountObject(static_cast<Unknown*>(this), 1);  // the base takes one off
}

// Holds the reference as ISpatialReference2, whichever interface the caller passes. A null
// reference, or one that lacks that interface, leaves the point without any.
void Point::SetSpatialReference(ISpatialReference* sr) {
  ISpatialReference2* held = nullptr;
  if (sr) {
    HRESULT hr = sr->QueryInterface(IID_ISpatialReference2, reinterpret_cast<void**>(&held));
    // Lacking the interface is an ordinary outcome and stays quiet; another failure is reported
    // for debugging. Either way the point goes on without a reference and the caller is not told.
    if (FAILED(hr)) {
      held = nullptr;
      if (hr != E_NOINTERFACE) vxDebugQueryFailedImpl(IID_ISpatialReference2, hr);
    }
  }
  // The new reference was acquired above, before the old one goes. Passing in the reference
  // already held therefore cannot destroy it in between.
  if (m_spatialReference) m_spatialReference->Release();
  m_spatialReference = held;
}

// Copies coordinates, flag, attributes and reference. An existing block is overwritten in place
// and a new one is allocated only when this point has none, so the staged copies elsewhere in this
// file can hand over their result with at most one allocation.
Point& Point::operator=(const Point& other) {
  if (this == &other) return *this;
  // Allocated before anything changes, so that a failure leaves this point as it was.
  PointAttributeStorage* fresh =
      other.m_attributes && !m_attributes ? new PointAttributeStorage(*other.m_attributes) : nullptr;
  m_x = other.m_x;
  m_y = other.m_y;
  m_empty = other.m_empty;
  if (other.m_attributes) {
    if (fresh)
      m_attributes = fresh;
    else
      *m_attributes = *other.m_attributes;
  } else {
    // The other point has no block, so this one may not keep its own: awareness and values follow
    // the source even when that means losing them.
    DeleteStorage();
  }
  // AddRef before Release, since both points may share one reference object and this point may
  // hold its last count.
  if (other.m_spatialReference) other.m_spatialReference->AddRef();
  if (m_spatialReference) m_spatialReference->Release();
  m_spatialReference = other.m_spatialReference;
  m_changed = true;
  return *this;
}

// Replaces the place only: the attributes go, while the spatial reference stays.
// ConstructAngleIntersection stores its result this way.
Point& Point::operator=(const WKSPoint& p) {
  m_x = p.X;
  m_y = p.Y;
  DeleteStorage();
  m_empty = std::isnan(p.X) || std::isnan(p.Y);
  m_changed = true;
  return *this;
}

// Copies through interfaces, so the source may be another implementation of a point. A source that
// is null, empty or no point leaves this one empty, and nothing is reported; Assign checks the
// type beforehand for that reason. An empty source still hands over its spatial reference.
Point& Point::operator=(IClone* source) {
  DeleteStorage();
  m_empty = true;
  ComPtr<IGeometry> g;
  ComPtr<ISpatialReference> sr;
  if (source && SUCCEEDED(g.QueryFrom(source))) g->get_SpatialReference(sr.Address());
  SetSpatialReference(sr.Get());
  // Starts as true, so a source that answers no IGeometry is treated as empty and the coordinate
  // branch below is passed over.
  VARIANT_BOOL empty = VARIANT_TRUE;
  if (g) g->get_IsEmpty(&empty);
  ComPtr<IPoint> p;
  WKSPoint c{c_NaN, c_NaN};
  if (!empty && SUCCEEDED(p.QueryFrom(source)) && OtherCoords(p.Get(), &c) == S_OK) {
    m_x = c.X;
    m_y = c.Y;
    // Both masks stay 0 when the source knows no attribute awareness, and then no block is
    // allocated.
    LONG aware = 0, defined = 0;
    ComPtr<IAttributeAwareness> aa;
    if (SUCCEEDED(aa.QueryFrom(source))) {
      aa->get_AttributeAwareness(&aware);
      aa->get_AttributeDefined(&defined);
    }
    if (aware || defined) {
      PointAttributeStorage* s = EnsureStorage();
      // Awareness is stored as one byte, so the LONG mask is cut to its low eight bits.
      if (aware) s->attributes.awareness = static_cast<uint8_t>(aware & 0xFF);
      if (defined) s->attributes.SetAttributes(p.Get());
    }
    // Cleared last: if allocating the block throws, the point is left empty rather than half
    // filled.
    m_empty = false;
  }
  m_changed = true;
  return *this;
}

// Hides the coordinates an empty point still remembers; Clip and QueryClipped rely on this when
// they test against the box.
Point::operator WKSPoint() const { return m_empty ? WKSPoint{c_NaN, c_NaN} : WKSPoint{m_x, m_y}; }

}  // namespace KOVA

// The record holds the points as plain COM objects; only this class knows what they are.
KOVA::Point* GetScratchPoint(int i) {
  // Four points per thread, each made on first use. Later calls return the same object with
  // whatever its last user left in it, so a caller must set all it needs. No reference is added
  // for the caller, and null is returned for an index outside 0 to 3 or when memory runs out.
  if (i < 0 || i > 3) return nullptr;
  KOVA::ThreadGlobals* g = KOVA::GetGlobals();
  if (!g->scratchPoints[i]) {
    auto* p = new (std::nothrow) KOVA::Point(0.0, 0.0, nullptr, KOVA::Point::Uncounted{});
    if (!p) return nullptr;
    g->scratchPoints[i] = static_cast<IPoint*>(p);
  }
  // The slot was filled through the IPoint base, and the way back has to pass the same base: a
  // class with several interface bases has a different address for each.
  return static_cast<KOVA::Point*>(static_cast<IPoint*>(g->scratchPoints[i]));
}

namespace KOVA {

// Asks in four stages: the pair facts, the geometry family, the point's own interface list, and
// last the base, whose answer is the final result for an unknown iid.
HRESULT Point::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // Asked on every pairwise call: first.
  if (IsEqualGUID(iid, IID_IKOVAPairFacts)) {
    // This answer goes round the shared lookup below, so the pointer is set and the reference is
    // counted by hand.
    g_EnterOwnGeometry(this, OwnClassKind::Point);
    *out = static_cast<IKOVAPairFacts*>(this);
    AddRef();
    return S_OK;
  }
  if (AnswerGeometryFamily(this, iid, out) == S_OK) return S_OK;
  HRESULT hr = vxQueryInterfaces<IPoint, IMAware, IZAware, IPointIDAware, IConstructPoint2, IConstructPoint,
                                 IRelationalOperator, IProximityOperator, ITopologicalOperator, IHitTest, IWkb,
                                 IKOVAShape2, IKOVAShape, IWin32Shape, IPersistStream, IPersist, IClone,
                                 ITransform2D, ITransform3D, IPointAttributes2, IPointAttributes,
                                 IAttributeAwareness, IMSnap, IXMLSerialize, IConversionMGRS, IProximityOperator3D,
                                 IRelationalOperator3D, IXMLVersionSupport, IVRXShape>(this, iid, out);
  return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
}

HRESULT Point::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Point;
  return S_OK;
}

// ---- Attribute storage -------------------------------------------------------------------

PointAttributeStorage* Point::EnsureStorage() {
  // Allocates on first need and can throw. The pointer returned stays good until Cleanup or
  // DeleteStorage frees the block, so it must not be used after either.
  if (!m_attributes) m_attributes = new PointAttributeStorage(nullptr);
  return m_attributes;
}

void Point::DeleteStorage() {
  delete m_attributes;
  // Cleared after the delete because the null pointer is the sign for "no attributes" that the
  // rest of the class tests.
  m_attributes = nullptr;
}

// Frees a block that no longer says anything: no awareness and no defined value. A point aware of
// Z without a Z keeps its block, since the awareness lives there. Called after edits that may have
// removed the last of either.
void Point::Cleanup() {
  if (m_attributes && m_attributes->attributes.awareness == 0 && m_attributes->attributes.DefinedMask() == 0)
    DeleteStorage();
}

HRESULT Point::NewCopy(REFIID iid, void** out) {
  // Used by Clone, the centroid, the convex hull and the small buffer. The null check sits inside
  // the guard, so it is answered before anything is allocated.
  return vxGuard(this, iid, [&]() -> HRESULT {
    if (!out) return E_POINTER;
    *out = nullptr;
    Point* copy = new Point(*this);  // the copy allocates too: the guard reports either
    return HandOut(copy, iid, out);
  });
}

// ---- IGeometry5 --------------------------------------------------------------------------

void Point::ReadPairFacts(bool z, PairFacts* f) {
  // Fills one record so that a pair can be judged without a call per fact. The reference is lent
  // without AddRef and is valid only while this point keeps it.
  f->type = kovaGeometryPoint;
  f->empty = m_empty;
  f->zAware = HasAware(kovaAttrZ);
  f->spatialReference = m_spatialReference;
  // A point's box has its minimum equal to its maximum: (3, 4) gives 3, 4, 3, 4. An empty point
  // gives the empty box, never the one round its remembered coordinates.
  f->box = m_empty ? WKS::EmptyEnvelope() : WKSEnvelope{m_x, m_y, m_x, m_y};
  f->hasPoint = !m_empty;
  // Set for every point that is not empty when Z is asked for, whether or not the point has a Z.
  // Without a block, the attribute's empty value is filled in below.
  f->hasPointZ = z && !m_empty;
  f->point = {m_empty ? c_NaN : m_x, m_empty ? c_NaN : m_y, c_NaN};
  if (f->hasPointZ)
    f->point.Z = m_attributes ? m_attributes->attributes.GetAttribute(kovaAttrZ)
                              : PointAttributes::s_GetEmptyAttribute(kovaAttrZ);
}

HRESULT Point::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryPoint;
  return S_OK;
}

HRESULT Point::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = kovaGeometry0Dimension;
  return S_OK;
}

HRESULT Point::get_SpatialReference(ISpatialReference** sr) {
  if (!sr) return E_POINTER;
  *sr = m_spatialReference;
  // The caller receives a reference of its own and must release it.
  if (*sr) (*sr)->AddRef();
  return S_OK;
}

HRESULT Point::putref_SpatialReference(ISpatialReference* sr) {
  SetSpatialReference(sr);
  return S_OK;
}

HRESULT Point::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  *empty = Bool(m_empty);
  // Both answers are successes: S_OK for empty, S_FALSE for not. A caller that tests the result
  // against S_OK reads emptiness, not success.
  return m_empty ? S_OK : S_FALSE;
}

// Only the flag says empty; m_x and m_y keep their numbers. An aware point keeps its block with
// the values reset, so that its awareness outlives the emptying, while an unaware one has nothing
// worth keeping and loses the block.
HRESULT Point::SetEmpty() {
  m_empty = true;
  m_changed = true;
  if (m_attributes) {
    if (m_attributes->attributes.awareness)
      m_attributes->attributes.SetAttributesEmpty(0xD0);
    else
      DeleteStorage();
  }
  return S_OK;
}

// Works on the caller's envelope, which may have been used before: the reference, attributes and
// awareness are replaced first, then the box is set. A failure on the way leaves the envelope
// partly filled.
HRESULT Point::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  envelope->putref_SpatialReference(m_spatialReference);
  ComPtr<IAttributeAwareness> aa;
  if (SUCCEEDED(aa.QueryFrom(envelope))) {
    // Drops what an earlier use left, so that a point without attributes does not hand back an old
    // Z or M range.
    aa->ClearAttributesAndAwareness();
    if (m_attributes) {
      HRESULT hr = aa->put_AttributeAwareness(m_attributes->attributes.awareness);
      if (FAILED(hr)) return hr;  // no memory for the envelope's ranges
    }
  }
  if (m_empty) return envelope->SetEmpty();
  HRESULT hr = envelope->PutCoords(m_x, m_y, m_x, m_y);
  if (FAILED(hr)) return hr;
  // Dereferencing the block is sound because awareness is stored in it: a point aware of Z has
  // one. A point at (3, 4) with Z 10 gives the box 3, 4, 3, 4 with ZMin and ZMax both 10.
  if (HasAware(kovaAttrZ) && (FAILED(hr = envelope->put_ZMin(m_attributes->attributes.z)) ||
                              FAILED(hr = envelope->put_ZMax(m_attributes->attributes.z))))
    return hr;
  if (HasAware(kovaAttrM) && (FAILED(hr = envelope->put_MMin(m_attributes->attributes.m)) ||
                              FAILED(hr = envelope->put_MMax(m_attributes->attributes.m))))
    return hr;
  return S_OK;
}

HRESULT Point::get_Envelope(IEnvelope** envelope) {
  if (!envelope) return E_POINTER;
  *envelope = nullptr;
  Envelope* e = new (std::nothrow) Envelope(static_cast<IUnknown*>(nullptr));
  if (!e) return Error(E_OUTOFMEMORY, c_msgOutOfMemory, 0, IID_IGeometry);
  IEnvelope* out = static_cast<IEnvelope3*>(e);
  HRESULT hr = QueryEnvelope(out);
  // The envelope is released here on failure, so the caller receives either a filled one or null.
  if (FAILED(hr)) {
    out->Release();
    return hr;
  }
  *envelope = out;
  return S_OK;
}

// Moves X and Y onto the reference's precision grid and then the attributes. An empty point, or a
// reference that uses no precision, is left alone with S_OK and is not marked as changed.
HRESULT Point::SnapToSpatialReference() {
  if (m_empty || !UsesPrecision(m_spatialReference, false)) return S_OK;
  m_changed = true;
  // The coordinates are snapped in a local, so a refused snap leaves m_x and m_y where they were.
  WKSPoint p{m_x, m_y};
  HRESULT hr = m_spatialReference->ApplyXYPrecision(1, &p);
  if (FAILED(hr)) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
  m_x = p.X;
  m_y = p.Y;
  if (m_attributes) {
    ThreadGlobals* g = GetGlobals();
    // The flag belongs to the whole thread, so the caller's setting is saved and put back. It is
    // restored before the result is tested, which means the failure return leaves it right too.
    bool saved = g->explicitSnap;
    g->explicitSnap = false;
    hr = m_attributes->attributes.SnapToGrid(m_spatialReference);
    g->explicitSnap = saved;
    if (FAILED(hr)) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
  }
  return S_OK;
}

// Snaps the attributes only; X and Y stay as they are. It differs from SnapToSpatialReference in
// the flag it sets for the thread and in the second argument of the precision test.
HRESULT Point::Snap() {
  if (m_empty || !UsesPrecision(m_spatialReference, true)) return S_OK;
  m_changed = true;
  if (!m_attributes) return S_OK;
  ThreadGlobals* g = GetGlobals();
  bool saved = g->explicitSnap;
  g->explicitSnap = true;
  HRESULT hr = m_attributes->attributes.SnapToGrid(m_spatialReference);
  g->explicitSnap = saved;
  return FAILED(hr) ? Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry) : S_OK;
}

// Both forms succeed without doing anything: the longitude of a single point is left as it stands.
HRESULT Point::GeoNormalize() { return S_OK; }
HRESULT Point::GeoNormalizeFromLongitude(double) { return S_OK; }

HRESULT Point::QueryWKSEnvelope(WKSEnvelope* e) {
  if (!e) return E_POINTER;
  *e = m_empty ? WKS::EmptyEnvelope() : WKSEnvelope{m_x, m_y, m_x, m_y};
  return S_OK;
}

HRESULT Point::get_Changed(VARIANT_BOOL* changed) {
  if (!changed) return E_POINTER;
  *changed = Bool(m_changed);
  return S_OK;
}

HRESULT Point::put_Changed(VARIANT_BOOL changed) {
  // Any nonzero value counts as true and reads back as VARIANT_TRUE.
  m_changed = changed != 0;
  return S_OK;
}

// A point is its own centre, so the centroid is a full copy with attributes and reference. For an
// empty point it is an empty copy, not an error.
HRESULT Point::get_CentroidEx(IPoint** centroid) { return NewCopy(IID_IPoint, reinterpret_cast<void**>(centroid)); }

// ---- IPoint ------------------------------------------------------------------------------

HRESULT Point::QueryCoords(double* x, double* y) {
  if (!x || !y) return E_POINTER;
  // Asking an empty point for its coordinates is an error that leaves an error record. The outputs
  // are set to NaN all the same, so a caller that ignores the result does not read the remembered
  // numbers.
  if (m_empty) {
    *x = *y = c_NaN;
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IPoint);
  }
  *x = m_x;
  *y = m_y;
  return S_OK;
}

// One NaN is enough to empty the point: PutCoords(NaN, 5) stores both values, but the readers
// answer NaN for each. Attributes are not touched.
HRESULT Point::PutCoords(double x, double y) {
  m_x = x;
  m_y = y;
  m_empty = std::isnan(x) || std::isnan(y);
  m_changed = true;
  return S_OK;
}

HRESULT Point::get_X(double* x) {
  if (!x) return E_POINTER;
  *x = m_empty ? c_NaN : m_x;
  return m_empty ? Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IPoint) : S_OK;
}

HRESULT Point::get_Y(double* y) {
  if (!y) return E_POINTER;
  *y = m_empty ? c_NaN : m_y;
  return m_empty ? Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IPoint) : S_OK;
}

// On an empty point the other coordinate takes the same value, so that no forgotten number comes
// back to life. From empty, put_X(3) gives (3, 3), and a following put_Y(4) gives (3, 4).
HRESULT Point::put_X(double x) {
  if (m_empty) m_y = x;
  m_x = x;
  m_empty = false;
  m_changed = true;
  return S_OK;
}

// The mirror of put_X: on an empty point X takes the value of Y, so either may be set first.
HRESULT Point::put_Y(double y) {
  if (m_empty) m_x = y;
  m_y = y;
  m_empty = false;
  m_changed = true;
  return S_OK;
}

HRESULT Point::get_Z(double* z) { return get_VertexAttribute(kovaAttrZ, z); }
HRESULT Point::put_Z(double z) { return put_VertexAttribute(kovaAttrZ, z); }
HRESULT Point::get_M(double* m) { return get_VertexAttribute(kovaAttrM, m); }
HRESULT Point::put_M(double m) { return put_VertexAttribute(kovaAttrM, m); }

// An ID of 0 is also the answer for a point without a block. An empty point answers 0 with an
// error, so only the result tells the two apart.
HRESULT Point::get_ID(LONG* id) {
  if (!id) return E_POINTER;
  if (m_empty) {
    *id = 0;
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IPoint);
  }
  *id = m_attributes ? m_attributes->attributes.id : 0;
  return S_OK;
}

// A LONG has 32 bits and a double holds 53 exactly, so the ID passes through the common setter
// unchanged.
HRESULT Point::put_ID(LONG id) { return put_VertexAttribute(kovaAttrPointID, static_cast<double>(id)); }

// A missing attribute is no error: without a block the empty value of that attribute comes back
// with S_OK. Only an empty point fails.
HRESULT Point::get_VertexAttribute(kovaGeometryAttributes attribute, double* value) {
  if (!value) return E_POINTER;
  if (m_empty) {
    *value = c_NaN;
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IPoint);
  }
  *value = m_attributes ? m_attributes->attributes.GetAttribute(attribute) : PointAttributes::s_GetEmptyAttribute(attribute);
  return S_OK;
}

HRESULT Point::put_VertexAttribute(kovaGeometryAttributes attribute, double value) {
  return vxGuard(this, IID_IVertexAttribute, [&]() -> HRESULT {
    bool emptyValue = PointAttributes::s_IsAttributeEmpty(attribute, value);
    // Storing "nothing" where there is nothing changes nothing, so no block is allocated and the
    // point is not marked as changed.
    if (emptyValue && !m_attributes) return S_OK;
    PointAttributeStorage* s = EnsureStorage();
    m_changed = true;
    // A real value ends the emptiness without giving the point a place. An empty point that
    // receives Z = 5 becomes a non-empty one with X and Y NaN, and values left over from before
    // are cleared first. Equals has to allow for such points.
    if (m_empty && !emptyValue) {
      s->attributes.SetAttributesEmpty(0xD0);
      m_empty = false;
      m_x = m_y = c_NaN;
    }
    s->attributes.SetAttribute(attribute, value);
    // Storing an empty value may have removed the last thing in the block.
    Cleanup();
    return S_OK;
  });
}

// Orders by X, then Y, then the attributes, and answers -1, 0 or 1 for the coordinates. The slack
// is the XY resolution of this point's own reference, or 0 without one. With a resolution of
// 0.001, X values 5 and 5.0005 tie and Y decides.
HRESULT Point::Compare(IPoint* other, LONG* result) {
  if (!other || !result) return E_POINTER;
  double r = 0;
  ComPtr<ISpatialReferenceResolution> resolution;
  if (m_spatialReference && SUCCEEDED(resolution.QueryFrom(m_spatialReference))) {
    double v = 0;
    if (SUCCEEDED(resolution->get_XYResolution(VARIANT_FALSE, &v)) && !std::isnan(v)) r = v;
  }
  // An empty point orders before every other one, whatever coordinates it remembers.
  WKSPoint o;
  HRESULT hr = OtherCoords(other, &o);
  if (FAILED(hr)) return hr;
  // Masks the remembered coordinates, so that an empty point sorts as NaN and therefore first.
  const double x = m_empty ? c_NaN : m_x, y = m_empty ? c_NaN : m_y;
  if (LONG c = OrderCoordinate(x, o.X, r)) return *result = c, S_OK;
  if (LONG c = OrderCoordinate(y, o.Y, r)) return *result = c, S_OK;
  *result = 0;
  // An empty point's attributes have no say once the coordinates tie.
  if (m_empty || hr == S_FALSE) return S_OK;
  // Attributes break a tie only when this point is aware of some. The record starts out with no
  // values, which is what a point without IPointAttributes is compared as.
  if (m_attributes && m_attributes->attributes.awareness) {
    _kovaPointAttributes rec{c_NaN, c_NaN, 0, 0};
    ComPtr<IPointAttributes> pa;
    if (SUCCEEDED(pa.QueryFrom(other))) pa->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &rec);
    PointAttributes theirs{rec.z, rec.m, rec.id, rec.awareness};
    *result = m_attributes->attributes.Compare(theirs, false);
  }
  return S_OK;
}

// ---- Awareness ---------------------------------------------------------------------------

HRESULT Point::PutAware(LONG bit, VARIANT_BOOL aware) {
  return vxGuard(this, IID_IPoint, [&]() -> HRESULT {
    // Switching awareness on needs a block, and switching it off where there is none is already
    // done, so nothing is allocated for that. Cleanup then frees a block left with neither
    // awareness nor values.
    if (aware) {
      EnsureStorage()->attributes.SetAware(bit, true);
    } else if (m_attributes) {
      m_attributes->attributes.SetAware(bit, false);
    }
    Cleanup();
    return S_OK;
  });
}

// An empty point counts as simple. Otherwise the attribute must have a value: a point at (1, 2)
// without a block answers VARIANT_FALSE and S_FALSE.
HRESULT Point::GetSimple(LONG bit, VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  if (m_empty) return *simple = VARIANT_TRUE, S_OK;
  bool ok = m_attributes && !m_attributes->attributes.GetAttributeEmpty(bit);
  *simple = Bool(ok);
  return ok ? S_OK : S_FALSE;
}

HRESULT Point::put_MAware(VARIANT_BOOL aware) { return PutAware(kovaAttrM, aware); }
HRESULT Point::get_MSimple(VARIANT_BOOL* simple) { return GetSimple(kovaAttrM, simple); }
HRESULT Point::put_ZAware(VARIANT_BOOL aware) { return PutAware(kovaAttrZ, aware); }
HRESULT Point::get_ZSimple(VARIANT_BOOL* simple) { return GetSimple(kovaAttrZ, simple); }
HRESULT Point::put_PointIDAware(VARIANT_BOOL aware) { return PutAware(kovaAttrPointID, aware); }
HRESULT Point::get_PointIDSimple(VARIANT_BOOL* simple) { return GetSimple(kovaAttrPointID, simple); }

HRESULT Point::DropZs() {
  // The awareness test also guarantees the block that is dereferenced below.
  if (!HasAware(kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IZAware);
  m_changed = true;
  m_attributes->attributes.SetAttributeEmpty(kovaAttrZ);
  Cleanup();
  return S_OK;
}

HRESULT Point::DropMs() {
  if (!HasAware(kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMAware);
  m_changed = true;
  m_attributes->attributes.SetAttributeEmpty(kovaAttrM);
  Cleanup();
  return S_OK;
}

HRESULT Point::DropPointIDs() {
  if (!HasAware(kovaAttrPointID)) return Error(VX_E_NOT_ID_AWARE, c_msgNotIDAware, 0, IID_IPointIDAware);
  m_changed = true;
  // 0 is the empty ID. No Cleanup follows, because a point that is aware of IDs keeps its block
  // anyway.
  m_attributes->attributes.id = 0;
  return S_OK;
}

// ---- IPointAttributes2 -------------------------------------------------------------------

HRESULT Point::get_AttributeAwareness(LONG* mask) {
  if (!mask) return E_POINTER;
  *mask = Awareness();
  // S_FALSE with a mask of 0 means aware of nothing; it is not a failure.
  return *mask ? S_OK : S_FALSE;
}

HRESULT Point::put_AttributeAwareness(LONG mask) {
  return vxGuard(this, IID_IAttributeAwareness, [&]() -> HRESULT {
    // Bits above the low byte are refused as an invalid argument. Bits within the byte that points
    // do not support are dropped silently by the mask below.
    if (mask & ~0xFF) return Error(E_INVALIDARG, c_msgAwarenessBits, 0, IID_IAttributeAwareness);
    // The mask replaces the whole awareness rather than adding to it. One that holds no supported
    // bit takes the other branch and clears it.
    if (mask & c_SupportedPointPolyAttributes) {
      EnsureStorage()->attributes.awareness = static_cast<uint8_t>(mask & c_SupportedPointPolyAttributes);
    } else if (m_attributes) {
      m_attributes->attributes.awareness = 0;
      Cleanup();
    }
    return S_OK;
  });
}

HRESULT Point::get_AttributeDefined(LONG* mask) {
  if (!mask) return E_POINTER;
  *mask = m_attributes ? m_attributes->attributes.DefinedMask() : 0;
  return *mask ? S_OK : S_FALSE;
}

HRESULT Point::get_AttributeSimple(LONG* mask) {
  if (!mask) return E_POINTER;
  // An empty point has no value missing, so it reports every supported attribute as simple, in
  // line with GetSimple.
  if (m_empty) return *mask = c_SupportedPointPolyAttributes, S_OK;
  return get_AttributeDefined(mask);
}

// Unlike DropZs and DropMs it asks for no awareness: without a block there is nothing to drop, and
// that is a success.
HRESULT Point::DropAttribute(LONG mask) {
  if (!m_attributes) return S_OK;
  m_changed = true;
  m_attributes->attributes.SetAttributesEmpty(mask);
  Cleanup();
  return S_OK;
}

HRESULT Point::ClearAttributesAndAwareness() {
  if (m_attributes) {
    m_changed = true;
    DeleteStorage();
  }
  return S_OK;
}

// Fills only the parts asked for and leaves the others in the record alone. S_FALSE says there was
// no block; the requested fields have been written even then.
HRESULT Point::QueryAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* rec) {
  if (!rec) return E_POINTER;
  if (values) {
    rec->z = m_attributes ? m_attributes->attributes.z : c_NaN;
    rec->m = m_attributes ? m_attributes->attributes.m : c_NaN;
    rec->id = m_attributes ? m_attributes->attributes.id : 0;
  }
  if (awareness) rec->awareness = static_cast<BYTE>(Awareness());
  return m_attributes ? S_OK : S_FALSE;
}

HRESULT Point::PutAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* rec) {
  return vxGuard(this, IID_IPoint, [&]() -> HRESULT {
    if (!rec) return E_POINTER;
    // Neither part asked for: nothing may change, the changed flag included.
    if (!values && !awareness) return S_OK;
    // Without a block, first find out whether the record brings anything. Values that are all
    // empty together with no awareness would only create a block for Cleanup to delete, and would
    // mark the point as changed for nothing.
    if (!m_attributes) {
      PointAttributes incoming{rec->z, rec->m, rec->id, 0};
      bool noValues = !values || incoming.DefinedMask() == 0;
      bool noAwareness = !awareness || rec->awareness == 0;
      if (noValues && noAwareness) return S_OK;
    }
    PointAttributeStorage* s = EnsureStorage();
    m_changed = true;
    if (values) {
      s->attributes.z = rec->z;
      s->attributes.m = rec->m;
      s->attributes.id = rec->id;
    }
    // Taken only on request. Values stored without it stay in the block of a point that may not be
    // aware of them.
    if (awareness) s->attributes.awareness = rec->awareness;
    Cleanup();
    return S_OK;
  });
}

HRESULT Point::PutCommonAttributes(IPoint* other) {
  if (!other) return E_POINTER;
  LONG theirs = 0;
  ComPtr<IAttributeAwareness> aa;
  if (SUCCEEDED(aa.QueryFrom(other))) aa->get_AttributeAwareness(&theirs);
  // Only attributes that both points are aware of are copied. If this point knows Z and M and the
  // other Z and IDs, Z alone comes over.
  LONG common = Awareness() & theirs;
  // An empty other has no attributes to give; its getters' records are not ours.
  ErrorRecordScope keep;
  double v = c_NaN;
  // & binds tighter than &&, so the bit is tested first and the getter runs only for a shared
  // attribute.
  if (common & kovaAttrZ && SUCCEEDED(other->get_Z(&v))) put_Z(v);
  if (common & kovaAttrM && SUCCEEDED(other->get_M(&v))) put_M(v);
  LONG id = 0;
  if (common & kovaAttrPointID && SUCCEEDED(other->get_ID(&id))) put_ID(id);
  return S_OK;
}

// ---- IClone ------------------------------------------------------------------------------

HRESULT Point::Clone(IClone** copy) { return NewCopy(IID_IClone, reinterpret_cast<void**>(copy)); }

// Checks the type before anything moves, so a source that is no point leaves this one untouched.
// Because the staged copy is what gets emptied and refilled, assigning a point to itself works as
// well.
HRESULT Point::Assign(IClone* source) {
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    if (!source) return E_POINTER;
    ComPtr<IGeometry> g;
    kovaGeometryType type = kovaGeometryNull;
    if (FAILED(g.QueryFrom(source)) || FAILED(g->get_GeometryType(&type)) || type != kovaGeometryPoint)
      return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometry);
    // Staged: the assignment from an interface allocates after it has begun to change.
    Point staged(*this);
    staged = source;
    *this = staged;
    return S_OK;
  });
}

// Compares place and reference through Equals, then the attributes. Those are compared only when
// this point has a block and the other answers IPointAttributes. A source that is no geometry is
// simply unequal, not an error.
HRESULT Point::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IGeometry> g;
  if (FAILED(g.QueryFrom(other))) return S_FALSE;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    ToleranceScope scope(static_cast<IGeometry5*>(this), false, 0, true);
    VARIANT_BOOL eq = VARIANT_FALSE;
    HRESULT hr = Equals(g.Get(), &eq);
    // Both "not equal" (S_FALSE) and a failure leave here, with the output still at VARIANT_FALSE.
    if (hr != S_OK) return hr;
    ComPtr<IPointAttributes> pa;
    if (m_attributes && SUCCEEDED(pa.QueryFrom(other))) {
      _kovaPointAttributes rec{c_NaN, c_NaN, 0, 0};
      pa->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &rec);
      PointAttributes theirs{rec.z, rec.m, rec.id, rec.awareness};
      if (!m_attributes->attributes.IsEqual(theirs)) return S_FALSE;
    }
    *equal = VARIANT_TRUE;
    return S_OK;
  });
}

// ---- IRelationalOperator -----------------------------------------------------------------

HRESULT Point::Equals(IGeometry* other, VARIANT_BOOL* equals) {
  if (!other || !equals) return E_POINTER;
  // COM identity: asked for IUnknown, an object returns the same pointer every time, while its
  // other interfaces may have different addresses. Only these two pointers can tell whether both
  // are one object.
  ComPtr<IUnknown> a, b;
  a.QueryFrom(static_cast<IGeometry5*>(this));
  b.QueryFrom(other);
  if (a.Get() == b.Get()) return *equals = VARIANT_TRUE, S_OK;
  *equals = VARIANT_FALSE;
  ComPtr<ISpatialReference> sr;
  other->get_SpatialReference(sr.Address());
  kovaGeometryType type = kovaGeometryNull;
  other->get_GeometryType(&type);
  VARIANT_BOOL otherEmpty = VARIANT_TRUE;
  other->get_IsEmpty(&otherEmpty);
  // Type, emptiness and reference must agree before any coordinate is read.
  if (type != kovaGeometryPoint || (otherEmpty != 0) != m_empty ||
      !g_SpatialReferencesAreEqual(m_spatialReference, sr.Get(), false, false))
    return S_FALSE;
  // Two empty points in equal references are equal, whatever coordinates they remember.
  if (m_empty) return *equals = VARIANT_TRUE, S_OK;
  ComPtr<IPoint> p;
  if (FAILED(p.QueryFrom(other))) return S_FALSE;
  WKSPoint o;
  HRESULT hr = OtherCoords(p.Get(), &o);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) return S_FALSE;
  return vxGuard(this, IID_IRelationalOperator, [&]() -> HRESULT {
    ToleranceScope scope(m_spatialReference, 0.0, false, 0);
    // A coordinate NaN on one side only is never within tolerance (a point holding only Z is
    // no match for every point); NaN on both sides is the same.
    if (NaNOnOneSide(m_x, o.X) || NaNOnOneSide(m_y, o.Y)) return S_FALSE;
    // The test adds the two differences instead of taking the straight distance. With a tolerance
    // of 0.001, offsets of 0.0008 in X and in Y add up to 0.0016 and the points differ, though
    // each offset alone would pass. A coordinate that is NaN on both sides adds 0.
    double d = (std::isnan(m_x) ? 0.0 : std::fabs(m_x - o.X)) + (std::isnan(m_y) ? 0.0 : std::fabs(m_y - o.Y));
    if (d > GetGlobals()->xyTolerance) return S_FALSE;
    *equals = VARIANT_TRUE;
    return S_OK;
  });
}

// Another unaggregated point of ours in the same reference (or both without one) is answered as
// the pair table answers it, without the dispatch: the pair's tolerance (the one in force, else
// the reference's, else the default grid's for the two points), empty points apart, else the
// point kernel. Any other pair, or no environment yet, takes the table's road.
HRESULT Point::Disjoint(IGeometry* other, VARIANT_BOOL* disjoint) {
  OwnClassKind kind = OwnClassKind::SpatialReference;
  // The short road needs all of these: an output to write, a point that is not aggregated, another
  // point of this very class, and an environment whose relations exist. One missing condition
  // sends the pair to the table at the end.
  if (disjoint && Outer() == NonDelegatingUnknown() && g_OwnPairFacts(other, &kind) && kind == OwnClassKind::Point &&
      GetGlobalsInline()->environmentRelations) {
    // The downcast holds only because the kind was just reported as Point.
    const Point* q = static_cast<const Point*>(static_cast<IGeometry5*>(other));
    // The pointers are compared, not the references' contents: two equal but separate reference
    // objects take the table's road.
    if (q->m_spatialReference == m_spatialReference) {
      // Two points without a reference and no tolerance in force, both in the smallest shared
      // grid: its tolerance read inline, as the scope below would install it.
      double tolerance = 0;
      if (!m_spatialReference && !m_empty && !q->m_empty && !GetGlobalsInline()->xyToleranceSet &&
          g_DefaultGridXYToleranceOfBoxes({m_x, m_y, m_x, m_y}, {q->m_x, q->m_y, q->m_x, q->m_y}, &tolerance) && !std::isnan(tolerance)) {
        const bool apart = g_PointsApartXY({m_x, m_y}, {q->m_x, q->m_y}, tolerance);
        *disjoint = apart ? VARIANT_TRUE : VARIANT_FALSE;
        // As in the other relations, S_OK goes with true, here "apart", and S_FALSE with false.
        return apart ? S_OK : S_FALSE;
      }
      auto box = [](const Point* p) { return p->m_empty ? WKS::EmptyEnvelope() : WKSEnvelope{p->m_x, p->m_y, p->m_x, p->m_y}; };
      // The scope stays open while the kernel below compares the points, since its tolerance is
      // held for the thread. Empty points enter with the empty box.
      ToleranceScope scope(m_spatialReference, box(this), box(q));
      const bool apart = m_empty || q->m_empty ||
                         g_DisjointPtPtValue({m_x, m_y, c_NaN}, {q->m_x, q->m_y, c_NaN}, false);
      *disjoint = apart ? VARIANT_TRUE : VARIANT_FALSE;
      return apart ? S_OK : S_FALSE;
    }
  }
  return RelationalOperatorByTable<Point>::Disjoint(other, disjoint);
}

// ---- IProximityOperator ------------------------------------------------------------------

HRESULT Point::QueryNearestPoint(IPoint* p, kovaSegmentExtension, IPoint* nearest) {
  // A point's nearest point is the point itself, so p is only checked for null and the extension
  // is ignored. Assign copies the attributes and the reference too, and for an empty point the
  // result is empty.
  if (!p || !nearest) return E_POINTER;
  ComPtr<IClone> target;
  HRESULT hr = target.QueryFrom(nearest);
  if (FAILED(hr)) return hr;
  return target->Assign(static_cast<IClone*>(this));
}

HRESULT Point::ReturnNearestPoint(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) {
  if (!p || !nearest) return E_POINTER;
  *nearest = nullptr;
  Point* result = new (std::nothrow) Point(static_cast<IUnknown*>(nullptr));
  if (!result) return E_OUTOFMEMORY;
  HRESULT hr = QueryNearestPoint(p, extension, static_cast<IPoint*>(result));
  // The new point is still owned here, so a failure has to release it; the caller's pointer
  // remains null.
  if (FAILED(hr)) {
    result->Release();
    return hr;
  }
  *nearest = static_cast<IPoint*>(result);
  return S_OK;
}

HRESULT Point::QueryNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint* nearest) {
  // The 3D form differs only in requiring Z awareness. The answer is the same point, which carries
  // its Z through Assign.
  if (!HasAware(kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IProximityOperator3D);
  return QueryNearestPoint(p, extension, nearest);
}

HRESULT Point::ReturnNearestPoint3D(IPoint* p, kovaSegmentExtension extension, IPoint** nearest) {
  // Checked before the awareness, so a null output is answered with E_POINTER even for a point
  // without Z.
  if (!nearest) return E_POINTER;
  if (!HasAware(kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IProximityOperator3D);
  return ReturnNearestPoint(p, extension, nearest);
}

// ---- ITopologicalOperator ----------------------------------------------------------------

HRESULT Point::get_IsSimple(VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  *simple = VARIANT_TRUE;
  return S_OK;
}
HRESULT Point::get_IsKnownSimple(VARIANT_BOOL* knownSimple) { return get_IsSimple(knownSimple); }
HRESULT Point::Simplify() { return S_OK; }

HRESULT Point::Buffer(double distance, IGeometry** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  ThreadGlobals* g = GetGlobals();
  // The tolerance is sought in three places: the one in force on this thread, then the reference's
  // own, then 0.
  double tol = g->xyToleranceSet ? g->xyTolerance : c_NaN;
  if (std::isnan(tol)) {
    ComPtr<ISpatialReferenceTolerance> t;
    double v = c_NaN;
    if (m_spatialReference && SUCCEEDED(t.QueryFrom(m_spatialReference)) && SUCCEEDED(t->get_XYTolerance(&v))) tol = v;
  }
  // With 0, a distance of 0 gives a copy of the point and a distance of 5 gives a circle. A
  // negative distance is never above the tolerance and gives the copy too.
  if (std::isnan(tol)) tol = 0;
  // A distance within the tolerance (or NaN) is the point itself.
  if (!(tol < distance)) return NewCopy(IID_IGeometry, reinterpret_cast<void**>(result));
  // Beyond it, the circle about the point as a polygon, made by class identifier (the polygon
  // lives in a layer above); an empty point gives an empty polygon.
  ComPtr<ISegmentCollection> circle;
  HRESULT hr = circle.CreateInstance(CLSID_Polygon);
  if (FAILED(hr)) return hr;
  ComPtr<IGeometry> polygon;
  hr = polygon.QueryFrom(circle.Get());
  if (FAILED(hr)) return hr;
  polygon->putref_SpatialReference(m_spatialReference);
  // SetCircle needs a centre. For an empty point the polygon is handed out as made, with only its
  // reference set.
  if (!m_empty) {
    hr = circle->SetCircle(static_cast<IPoint*>(this), distance);
    if (FAILED(hr)) return hr;
  }
  *result = polygon.Detach();
  return S_OK;
}

HRESULT Point::ConvexHull(IGeometry** hull) { return NewCopy(IID_IGeometry, reinterpret_cast<void**>(hull)); }
HRESULT Point::ConstructUnion(IEnumGeometry*) {
  return Error(VX_E_UNION_UNSUPPORTED, c_msgConstructUnion, 0, IID_ITopologicalOperator);
}
HRESULT Point::Cut(IPolycurve*, IGeometry**, IGeometry**) { return E_NOTIMPL; }
// A point has no boundary: a new empty multipoint in the point's spatial reference.
HRESULT Point::get_Boundary(IGeometry** boundary) {
  if (!boundary) return E_POINTER;
  *boundary = nullptr;
  return vxGuard(this, IID_ITopologicalOperator, [&]() -> HRESULT {
    ComPtr<IGeometry5> made;
    made.Attach(static_cast<IGeometry5*>(new Multipoint(static_cast<IUnknown*>(nullptr))));
    HRESULT hr = made->putref_SpatialReference(m_spatialReference);
    if (FAILED(hr)) return hr;
    *boundary = made.Detach();
    return S_OK;
  });
}

HRESULT Point::get_TopologyCache(LONG_PTR* cache) {
  if (!cache) return E_POINTER;
  *cache = 0;
  return S_OK;
}

namespace {
// Whether the box holds the point, boundary included. The box is read as coordinates: the
// answer needs no relational operator, and an empty box holds nothing.
HRESULT EnvelopeContains(IEnvelope* clipper, const WKSPoint& point, bool* contains) {
  *contains = false;
  if (!clipper) return E_POINTER;
  // Starts as the empty box, and the point test runs only after the envelope has delivered its
  // coordinates.
  WKSEnvelope box = WKS::EmptyEnvelope();
  HRESULT hr = clipper->QueryWKSCoords(&box);
  if (FAILED(hr)) return hr;
  *contains = WKS::ContainsPoint(box, point);
  return S_OK;
}
}  // namespace

HRESULT Point::Clip(IEnvelope* clipper) {
  bool contains = false;
  // The conversion turns an empty point into NaN coordinates, so remembered numbers cannot fall
  // inside the box.
  HRESULT hr = EnvelopeContains(clipper, static_cast<WKSPoint>(*this), &contains);
  if (FAILED(hr)) return hr;
  // Clipping away keeps the awareness, as SetEmpty does, and a failing envelope returns above
  // without changing the point.
  if (!contains) SetEmpty();
  return S_OK;
}

// The extra argument has no use here: a point has no segments along which vertices could be added.
HRESULT Point::ClipDense(IEnvelope* clipper, double) { return Clip(clipper); }

// Leaves this point alone: the result becomes a copy of it or is emptied.
HRESULT Point::QueryClipped(IEnvelope* clipper, IGeometry* result) {
  if (!result) return E_POINTER;
  bool contains = false;
  HRESULT hr = EnvelopeContains(clipper, static_cast<WKSPoint>(*this), &contains);
  if (FAILED(hr)) return hr;
  if (!contains) return result->SetEmpty();
  ComPtr<IClone> target;
  hr = target.QueryFrom(result);
  return FAILED(hr) ? hr : target->Assign(static_cast<IClone*>(this));
}

HRESULT Point::QueryClippedDense(IEnvelope* clipper, double, IGeometry* result) { return QueryClipped(clipper, result); }

// ---- IHitTest ----------------------------------------------------------------------------

HRESULT Point::HitTest(IPoint* query, double radius, LONG partTypes, IPoint* hitPoint, double* hitDistance,
                       LONG* partIndex, LONG* segmentIndex, VARIANT_BOOL* rightSide, VARIANT_BOOL* hit) {
  if (!query) return E_POINTER;
  bool isHit = false;
  // The point can be hit when partTypes has at least one of the bits 1, 4, 8 or 32, which together
  // make 45.
  if (!m_empty && (partTypes & 45)) {
    WKSPoint q;
    HRESULT hr = OtherCoords(query, &q);
    if (FAILED(hr)) return hr;
    const double qx = q.X, qy = q.Y;  // an empty query is NaN away: no hit
    // A radius of -1 means no limit and becomes the largest finite double.
    if (radius == -1.0) radius = 1.7976931348623157e308;
    double d = std::hypot(qx - m_x, qy - m_y);
    // The radius is inclusive: from (0, 0) a query at (3, 4) is 5 away and hits with radius 5. A
    // NaN distance fails the comparison.
    if (radius >= d) {
      isHit = true;
      if (hitPoint) {
        ComPtr<IClone> target;
        if (SUCCEEDED(target.QueryFrom(hitPoint))) target->Assign(static_cast<IClone*>(this));
      }
      // Distance and indexes are optional and are written only on a hit, so after a miss they hold
      // what the caller put there.
      if (hitDistance) *hitDistance = d;
      if (partIndex) *partIndex = 0;
      if (segmentIndex) *segmentIndex = 0;
    }
  }
  // A point has no sides, so this is false after a hit as well.
  if (rightSide) *rightSide = VARIANT_FALSE;
  if (hit) *hit = Bool(isHit);
  return isHit ? S_OK : S_FALSE;
}

// ---- IKOVAShape2 -------------------------------------------------------------------------

LONG Point::WrittenAttributes(LONG flags) const {
  // An attribute is written when the point is aware of it and the flags allow it; whether it has a
  // value does not matter. The awareness goes through the buffer's modifier bits and back so that
  // both masks are compared in the same terms.
  if (!m_attributes) return 0;
  uint32_t written = Shape::AllowedModifiers(flags) & Shape::ModifiersFromAwareness(m_attributes->attributes.awareness);
  return Shape::AwarenessFromModifiers(written);
}

HRESULT Point::get_KOVAShapeSizeEx2(LONG flags, LONG* size) {
  if (!size) return E_POINTER;
  // The size depends on the flags, so a caller has to pass the same ones here and to the export.
  if (!Shape::ValidExportFlags(flags)) return Error(E_INVALIDARG, c_msgExportFlags, 0, IID_IKOVAShape2);
  *size = Shape::PointFormSize(WrittenAttributes(flags));
  return S_OK;
}


HRESULT Point::ExportToKOVAShapeEx2(LONG flags, LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  if (!Shape::ValidExportFlags(flags)) return Error(E_INVALIDARG, c_msgExportFlags, 0, IID_IKOVAShape2);
  LONG written = WrittenAttributes(flags);
  // The caller's size is the buffer's capacity: a smaller buffer is refused before anything
  // is written or forgotten.
  LONG capacity = *size;
  // The capacity is tested against the form for these flags and this awareness. On refusal *size
  // becomes 0, which tells the caller that nothing was written.
  if (capacity < Shape::PointFormSize(written)) {
    *size = 0;
    return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IKOVAShape2);
  }
  if (m_empty) {
    // Writing an empty point also forgets what it remembered.
    m_x = m_y = c_NaN;
    // The set of attributes to write was worked out above and stays right: the block is deleted
    // only when there is no awareness, and then nothing was to be written anyway.
    if (m_attributes) {
      if (m_attributes->attributes.awareness)
        m_attributes->attributes.SetAttributesEmpty(0xD0);
      else
        DeleteStorage();
    }
  }
  Shape::PointRecord rec{m_x, m_y, c_NaN, c_NaN, 0, written, false};
  if (m_attributes) {
    rec.z = m_attributes->attributes.z;
    rec.m = m_attributes->attributes.m;
    rec.id = m_attributes->attributes.id;
  }
  Shape::PointBlockOffsets at;
  LONG n = 0;
  // The writer gets the exact size of the form as its limit, not the larger capacity the caller
  // may have offered.
  HRESULT hr = Shape::WritePoint(rec, flags, buffer, static_cast<size_t>(Shape::PointFormSize(written)), &n, &at);
  if (FAILED(hr)) return hr;
  // Remembers where each attribute landed, for GetModifierOffset and QueryKOVAShapeType. A
  // negative offset from the writer means that the attribute was left out.
  if (m_attributes) {
    m_attributes->zOffset = at.z < 0 ? PointAttributeStorage::c_NoOffset : static_cast<uint16_t>(at.z);
    m_attributes->mOffset = at.m < 0 ? PointAttributeStorage::c_NoOffset : static_cast<uint16_t>(at.m);
    m_attributes->idOffset = at.id < 0 ? PointAttributeStorage::c_NoOffset : static_cast<uint16_t>(at.id);
    m_attributes->shapeWritten = true;
  }
  *size = n;
  return S_OK;
}


HRESULT Point::ImportFromKOVAShapeEx(LONG, LONG* size, BYTE* buffer) {
  return vxGuard(this, IID_IKOVAShape, [&]() -> HRESULT {
    if (!size || !buffer) return E_POINTER;
    // The caller's size bounds what may be read; the point changes only after a whole form
    // has been read.
    size_t available = *size > 0 ? static_cast<size_t>(*size) : 0;
    Shape::PointRecord rec;
    LONG read = 0;
    HRESULT hr = Shape::ReadPoint(buffer, available, &rec, &read);
    // The reader's two kinds of failure get different messages: an invalid argument means the
    // buffer ended too soon, anything else that it holds no point.
    if (hr == E_INVALIDARG) return Error(hr, c_msgShortBuffer, 0, IID_IKOVAShape);
    if (FAILED(hr)) return Error(hr, c_msgWrongType, 0, IID_IKOVAShape);
    m_changed = true;
    *size = read;
    // A null shape carries no coordinates or attributes, so only the empty flag is set and the
    // rest of the point stays.
    if (rec.nullShape) {
      m_empty = true;
      return S_OK;
    }
    m_x = rec.x;
    m_y = rec.y;
    m_empty = rec.Empty();
    // The buffer decides the attributes completely: a plain form leaves the point without
    // awareness, even if it had some before.
    DeleteStorage();
    if (rec.written) {
      PointAttributeStorage* s = EnsureStorage();
      s->attributes.z = rec.z;
      s->attributes.m = rec.m;
      s->attributes.id = rec.id;
      s->attributes.awareness = static_cast<uint8_t>(rec.written);
    }
    return S_OK;
  });
}


HRESULT Point::QueryKOVAShapeType(LONG* type, LONG* modifiers) {
  if (!type || !modifiers) return E_POINTER;
  const PointAttributeStorage* s = m_attributes;
  // After an export the answer comes from the offsets it stored, so it describes the buffer last
  // written and not what the awareness may have become since.
  bool z = s && s->zOffset != PointAttributeStorage::c_NoOffset;
  bool m = s && s->mOffset != PointAttributeStorage::c_NoOffset;
  bool id = s && s->idOffset != PointAttributeStorage::c_NoOffset;
  if (!s || !s->shapeWritten) {
    // Nothing written yet: the type the point's awareness would write.
    LONG written = WrittenAttributes(0);
    z = written & kovaAttrZ;
    m = written & kovaAttrM;
    id = written & kovaAttrPointID;
  }
  LONG written = (z ? kovaAttrZ : 0) | (m ? kovaAttrM : 0) | (id ? kovaAttrPointID : 0);
  uint32_t word = Shape::PointTypeWord(written);
  *type = static_cast<LONG>(Shape::BasicType(word));
  *modifiers = static_cast<LONG>(Shape::Modifiers(word));
  return S_OK;
}

HRESULT Point::GetModifierOffset(LONG modifier, LONG* offset) {
  if (!offset) return E_POINTER;
  // Only the top byte may carry modifier bits; anything in the lower 24 is refused.
  if (modifier & 0x00FFFFFF) return Error(E_INVALIDARG, c_msgModifier, 0, IID_IAttributeAwareness);
  uint32_t mod = static_cast<uint32_t>(modifier);
  // Without a block, or for a modifier that points do not write, the offset is -1 and the call
  // still succeeds. Z is the fall-through case of the branches below, so a value with several
  // supported bits ends there too.
  if (!m_attributes || !(mod & Shape::c_SupportedPointModifiers)) return *offset = -1, S_OK;
  if (mod == kovaShapeHasMs)
    *offset = PointAttributeStorage::Offset(m_attributes->mOffset);
  else if (mod == kovaShapeHasIDs)
    *offset = PointAttributeStorage::Offset(m_attributes->idOffset);
  else
    *offset = PointAttributeStorage::Offset(m_attributes->zOffset);
  return S_OK;
}

// ---- Drawing exports ---------------------------------------------------------------------

HRESULT Point::ExportToWin32Shape(ITransformation* transformation, IEnvelope*, LONG* size, BYTE** buffer, short,
                                  short*) {
  if (!size || !buffer) return E_POINTER;
  // *size is the capacity on the way in and the bytes written on the way out. It is set to 0 at
  // once, so that every early return reports nothing written; an empty point does so with S_OK.
  const LONG capacity = *size;
  *size = 0;
  if (m_empty) return S_OK;
  if (!*buffer) return E_POINTER;
  if (!Drawing::Fits(capacity, Drawing::c_pointSize))
    return Error(E_INVALIDARG, c_msgBufferTooSmall, 0, IID_IWin32Shape);
  // With a transformation the point is written in whole device units, without one in its own
  // coordinates. Both forms have the same size, so the one capacity test above covers them.
  if (transformation) {
    double xy[2] = {m_x, m_y};
    LONG device[2];
    HRESULT hr = Drawing::TransformToDevice(transformation, 1, xy, device);
    if (FAILED(hr)) return hr;
    Drawing::WriteDevicePoint(*buffer, device);
  } else {
    Drawing::WritePoint(*buffer, m_x, m_y);
  }
  *size = Drawing::c_pointSize;
  return S_OK;
}

bool Point::DrawsNothingIn(const WKSEnvelope* clip) const {
  // Without a clip box only an empty point draws nothing.
  return m_empty || (clip && !WKS::ContainsPoint(*clip, WKSPoint{m_x, m_y}));
}

void Point::GetVrxFigure(VrxFigure& figure) const {
  // Does not look at the empty flag, so it suits only a point that DrawsNothingIn has not ruled
  // out.
  figure.points[0] = WKSPoint{m_x, m_y};
  figure.pointCount = 1;
  figure.extent = WKSEnvelope{m_x, m_y, m_x, m_y};
}

// ---- IWkb --------------------------------------------------------------------------------

HRESULT Point::get_WkbSize(LONG* size) {
  // The size is fixed because the export writes the plain X and Y form, whatever attributes the
  // point has.
  if (!size) return E_POINTER;
  *size = c_WkbSize;
  return S_OK;
}

HRESULT Point::ExportToWkb(LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  if (*size < c_WkbSize) {
    *size = 0;
    return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IWkb);
  }
  Wkb::Writer w(buffer, c_WkbSize);
  // An empty point is written as NaN in both coordinates, since the point form has no count that
  // could be 0.
  w.WritePoint(m_empty ? c_NaN : m_x, m_empty ? c_NaN : m_y);
  *size = c_WkbSize;
  return S_OK;
}

// Takes the point form in every flavour peers write. A Z or M form leaves the point aware of
// what it carries, as the shape buffer's point of the same attributes does; the plain form
// clears the awareness. The point changes only once the whole form has been read.
HRESULT Point::ImportFromWkb(LONG* size, BYTE* buffer) {
  if (!size || !buffer) return E_POINTER;
  Wkb::Reader r(buffer, *size > 0 ? static_cast<size_t>(*size) : 0);
  Wkb::Header h;
  // Room for the longest form, X, Y, Z and M; the header says how many are read.
  double v[4];
  Wkb::Fault f = r.ReadHeader({Wkb::c_Point}, &h);
  if (f == Wkb::Fault::None && !r.ReadDoubles(h.dims.Ordinates(), v)) f = Wkb::Fault::Truncated;
  if (f != Wkb::Fault::None) {
    *size = 0;
    // A bad order byte is no point form either.
    if (f == Wkb::Fault::Truncated) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IWkb);
    return Error(E_FAIL, c_msgWkbType, 0, IID_IWkb);
  }
  // A form that names another reference system than the point's is refused, because its
  // coordinates would be taken without conversion.
  if (h.hasSrid && !Wkb::SridIsOwn(h.srid, m_spatialReference)) {
    *size = 0;
    return Error(E_INVALIDARG, c_msgWkbSrid, 0, IID_IWkb);
  }
  m_changed = true;
  m_x = v[0];
  m_y = v[1];
  DeleteStorage();
  m_empty = Shape::IsEmptyPoint(m_x, m_y);
  if (!h.dims.Plain()) {
    PointAttributeStorage* s = EnsureStorage();
    s->attributes.z = h.dims.z ? Wkb::AttributeValue(v[2]) : c_NaN;
    // M follows the ordinates that are present: it is the fourth value when there is a Z and the
    // third when there is none.
    s->attributes.m = h.dims.m ? Wkb::AttributeValue(v[h.dims.z ? 3 : 2]) : c_NaN;
    s->attributes.id = 0;
    s->attributes.awareness = static_cast<uint8_t>((h.dims.z ? kovaAttrZ : 0) | (h.dims.m ? kovaAttrM : 0));
  }
  *size = static_cast<LONG>(r.Position());
  return S_OK;
}

// ---- IPersistStream ----------------------------------------------------------------------

HRESULT Point::Save(IStream* stream, BOOL clearDirty) {
  // Writes the version and the shape, then the reference; Load reads them in the same order. The
  // shape comes from the normal export, so saving an empty point also makes it forget its old
  // coordinates.
  if (!stream) return E_POINTER;
  BYTE shape[c_MaxShapeSize];
  // Goes in as the capacity of the buffer above and comes back as the number of bytes written.
  LONG n = c_MaxShapeSize;
  HRESULT hr = ExportToKOVAShape(&n, shape);
  if (FAILED(hr)) return hr;
  hr = StreamFrame::WriteHeader(stream, cCurVers, shape, static_cast<ULONG>(n));
  if (FAILED(hr)) return hr;
  return StreamFrame::WriteSpatialReference(stream, m_spatialReference, clearDirty);
}

HRESULT Point::Load(IStream* stream) {
  return vxGuard(this, IID_IPersistStream, [&]() -> HRESULT {
    if (!stream) return E_POINTER;
    short version = 0;
    HRESULT hr = StreamFrame::ReadVersion(stream, &version);
    if (FAILED(hr)) return hr;
    // The reader's S_FALSE is passed on after the point has been emptied; nothing more is read
    // from the stream.
    if (hr == S_FALSE) {
      SetEmpty();
      return S_FALSE;
    }
    // A form newer than this code knows is refused before any of its content is read.
    if (version > cCurVers) return Error(E_FAIL, c_msgStreamVersion, 0, IID_IPersistStream);
    std::vector<BYTE> shape;
    hr = StreamFrame::ReadShape(stream, 4, c_MaxShapeSize, shape);
    if (hr == STG_E_INVALIDHEADER) return Error(hr, c_msgFrameLength, 0, IID_IPersistStream);
    if (hr == E_OUTOFMEMORY) return Error(hr, c_outOfMemoryText, 0, IID_IPersistStream);
    if (FAILED(hr)) return hr;
    ComPtr<ISpatialReference> sr;
    // Streams before version 2 carry no reference; such a point keeps the one it has.
    if (version >= 2) {
      hr = StreamFrame::ReadSpatialReference(stream, sr.Address());
      if (FAILED(hr)) return hr;
    }
    // Everything has been read: only now does the point take it.
    Point staged(static_cast<IUnknown*>(nullptr));
    LONG n = static_cast<LONG>(shape.size());
    hr = staged.ImportFromKOVAShape(&n, shape.data());
    if (FAILED(hr)) return hr;
    // The shape has to use up the whole frame. Bytes left over mean that length and content
    // disagree, and the point is not changed.
    if (n != static_cast<LONG>(shape.size())) return Error(STG_E_INVALIDHEADER, c_msgFrameLength, 0, IID_IPersistStream);
    // The staged point has no reference, so assigning it releases the one held here. The extra
    // count keeps that object alive until it can be set again for an old stream.
    ISpatialReference2* keep = m_spatialReference;
    if (keep) keep->AddRef();
    *this = staged;
    SetSpatialReference(version >= 2 ? sr.Get() : keep);
    if (keep) keep->Release();
    return S_OK;
  });
}

HRESULT Point::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  LONG n = 0;
  HRESULT hr = get_KOVAShapeSize(&n);
  if (FAILED(hr)) return hr;
  // Version, length, shape buffer, then the spatial reference (its marker when there is none).
  ULONGLONG sr = 0;
  if (FAILED(hr = SpatialReferenceSizeMax(m_spatialReference, &sr))) return hr;
  // 2 bytes for the version and 4 for the length: a shape of 20 bytes and a reference part of 10
  // give 36.
  size->QuadPart = 2 + 4 + static_cast<ULONGLONG>(n) + sr;
  return S_OK;
}

// ---- XML ---------------------------------------------------------------------------------

HRESULT Point::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  bool binary = false;
  HRESULT hr = OpenGeometryElement(data, &binary);
  if (FAILED(hr)) return hr;
  // The element either carries the shape as bytes or spells out the values one by one. The
  // reference follows in both cases, so it is written once, after the branch.
  if (binary) {
    if (FAILED(hr = WriteShapeBytesElement(data, c_bstr_xml_type_PointB, this))) return hr;
  } else {
    hr = data->SetTypeName(c_bstr_xml_type_PointN);
    if (FAILED(hr)) return hr;
    const XmlPointValue v = g_PointXmlValue(*this);
    if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_X, v.x))) return hr;
    if (FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_Y, v.y))) return hr;
    // Optional elements follow the awareness. The order written is M before Z; Deserialize finds
    // elements by name and does not depend on it.
    if (v.hasM && FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_M, v.m))) return hr;
    if (v.hasZ && FAILED(hr = data->WriteDoubleElement(c_bstr_xml_element_Z, v.z))) return hr;
    if (v.hasID && FAILED(hr = data->WriteIntegerElement(c_bstr_xml_element_ID, v.id))) return hr;
  }
  hr = WriteSpatialReferenceElement(data, m_spatialReference);
  return FAILED(hr) ? hr : S_OK;
}

// Collects what the element form writes. The three flags come from the awareness and not from the
// values, so an aware point without a Z still gets a Z entry.
XmlPointValue g_PointXmlValue(Point& point) {
  XmlPointValue v{c_NaN, c_NaN, c_NaN, c_NaN, 0, false, false, false};
  if (!point.IsEmptyPoint()) {
    // An empty point writes NaN; its getters' records must not outlive the success.
    ErrorRecordScope keep;
    point.get_X(&v.x);
    point.get_Y(&v.y);
  }
  const LONG aware = point.Awareness();
  const PointAttributeStorage* attributes = point.Attributes();
  if (!attributes) return v;
  v.hasM = (aware & kovaAttrM) != 0;
  v.hasZ = (aware & kovaAttrZ) != 0;
  v.hasID = (aware & kovaAttrPointID) != 0;
  // An M that holds the shape format's no-data value becomes NaN; Z is passed on as stored.
  v.m = attributes->attributes.m == Shape::c_NoDataValue ? c_NaN : attributes->attributes.m;
  v.z = attributes->attributes.z;
  v.id = attributes->attributes.id;
  return v;
}

bool g_PointXmlValue(IPoint* point, XmlPointValue& value) {
  // Null and points of other implementations both give null here; the answer is then false and
  // value stays untouched.
  auto* own = dynamic_cast<Point*>(point);
  if (!own) return false;
  value = g_PointXmlValue(*own);
  return true;
}

HRESULT Point::Deserialize(IXMLSerializeData* data) {
  return vxGuard(this, IID_IXMLSerialize, [&]() -> HRESULT {
    if (!data) return E_POINTER;
    LONG index = -1;
    // The byte form wins: when it is present, the coordinate elements are not looked at.
    if (data->FindElement(c_bstr_xml_element_Bytes, &index) == S_OK) {
      std::vector<BYTE> bytes;
      HRESULT hr = ReadShapeBytesElement(data, index, bytes);
      if (FAILED(hr)) return hr;
      if (hr == S_FALSE || bytes.empty()) return Error(E_INVALIDARG, c_msgShortBuffer, 0, IID_IXMLSerialize);
      // Read everything first, then apply it together.
      Point staged(static_cast<IUnknown*>(nullptr));
      LONG n = static_cast<LONG>(bytes.size());
      if (FAILED(hr = staged.ImportFromKOVAShape(&n, bytes.data()))) return hr;
      ComPtr<ISpatialReference> sr;
      bool present = false;
      hr = ReadSpatialReferenceElement(data, sr, &present);
      if (FAILED(hr)) return hr;
      // The same hand-over as in Load: the staged point carries no reference, so the present one
      // is held across the assignment and set again when the element brings none.
      ISpatialReference2* keep = m_spatialReference;
      if (keep) keep->AddRef();
      *this = staged;
      SetSpatialReference(present ? sr.Get() : keep);
      if (keep) keep->Release();
      return S_OK;
    }

    // Element form: read every element before changing anything, so that a failure leaves the
    // point as it was and X and Y are set together.
    double x = c_NaN, y = c_NaN, m = c_NaN, z = c_NaN;
    LONG id = 0;
    bool hasX = false, hasY = false, hasM = false, hasZ = false, hasID = false;
    HRESULT hr;
    // An absent element is no error; its flag stays false and the point's present value is kept.
    // An element that is there but cannot be read ends the call with nothing changed.
    if (data->FindElement(c_bstr_xml_element_X, &index) == S_OK) {
      if (FAILED(hr = data->ReadDoubleElement(index, &x))) return hr;
      hasX = true;
    }
    if (data->FindElement(c_bstr_xml_element_Y, &index) == S_OK) {
      if (FAILED(hr = data->ReadDoubleElement(index, &y))) return hr;
      hasY = true;
    }
    if (data->FindElement(c_bstr_xml_element_M, &index) == S_OK) {
      if (FAILED(hr = data->ReadDoubleElement(index, &m))) return hr;
      hasM = true;
    }
    if (data->FindElement(c_bstr_xml_element_Z, &index) == S_OK) {
      if (FAILED(hr = data->ReadDoubleElement(index, &z))) return hr;
      hasZ = true;
    }
    if (data->FindElement(c_bstr_xml_element_ID, &index) == S_OK) {
      if (FAILED(hr = data->ReadIntegerElement(index, &id))) return hr;
      hasID = true;
    }
    ComPtr<ISpatialReference> sr;
    bool hasSR = false;
    hr = ReadSpatialReferenceElement(data, sr, &hasSR);
    if (FAILED(hr)) return hr;

    // Applied to a copy: a value that cannot be stored (no memory) leaves this point as it was.
    Point staged(*this);
    if (hasX || hasY) {
      // A missing coordinate keeps its present value: (1, 2) with only X = 5 becomes (5, 2). An
      // empty point with only X = 5 becomes (5, 5), so that no remembered Y comes back.
      double nx = hasX ? x : m_x, ny = hasY ? y : m_y;
      if (m_empty) {
        // An element that is missing takes the other's value, as put_X / put_Y do.
        if (!hasX) nx = y;
        if (!hasY) ny = x;
      }
      // A NaN in either coordinate is an empty point, never the other coordinate twice.
      if (std::isnan(nx) || std::isnan(ny))
        staged.SetEmpty();
      else
        staged.PutCoords(nx, ny);
    }
    // An empty point takes the awareness only: storing a value would make it a point without
    // coordinates.
    if (hasM && !std::isnan(m)) {
      // Awareness is set before the value. The block then survives even when no value follows, as
      // for an empty point.
      if (FAILED(hr = staged.put_MAware(VARIANT_TRUE))) return hr;
      if (!staged.m_empty && FAILED(hr = staged.put_M(m))) return hr;
    }
    if (hasZ && !std::isnan(z)) {
      if (FAILED(hr = staged.put_ZAware(VARIANT_TRUE))) return hr;
      if (!staged.m_empty && FAILED(hr = staged.put_Z(z))) return hr;
    }
    if (hasID) {
      if (FAILED(hr = staged.put_PointIDAware(VARIANT_TRUE))) return hr;
      if (!staged.m_empty && FAILED(hr = staged.put_ID(id))) return hr;
    }
    if (hasSR) staged.SetSpatialReference(sr.Get());
    *this = staged;
    return S_OK;
  });
}

// ---- Constructions -----------------------------------------------------------------------

HRESULT Point::ConstructAngleDistance(IPoint* from, double angle, double distance) {
  if (!from) return E_POINTER;
  m_changed = true;
  WKSPoint f;
  HRESULT hr = OtherCoords(from, &f);
  // The anchor was read into a local, so from may be this very point. An empty or failing anchor
  // empties the result.
  if (hr != S_OK) {
    m_empty = true;
    return FAILED(hr) ? hr : Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IConstructPoint);
  }
  // The angle is in radians, counted from the X axis towards Y: from (1, 2), angle 0 and distance
  // 3 give (4, 2). Attributes and reference stay.
  m_x = f.X + distance * std::cos(angle);
  m_y = f.Y + distance * std::sin(angle);
  m_empty = false;
  return S_OK;
}

HRESULT Point::ConstructAngleIntersection(IPoint* p1, double angle1, IPoint* p2, double angle2) {
  if (!p1 || !p2) return E_POINTER;
  // Emptied first, so that lines without a crossing and failures alike leave an empty point. p1
  // and p2 are read after this and so must be other objects than this point.
  SetEmpty();
  WKSPoint a, b;
  HRESULT hr = OtherCoords(p1, &a);
  if (hr == S_OK) hr = OtherCoords(p2, &b);
  if (FAILED(hr)) return hr;
  if (hr == S_FALSE) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IConstructPoint);
  WKSPoint da{std::cos(angle1), std::sin(angle1)}, db{std::cos(angle2), std::sin(angle2)};
  return vxGuard(this, IID_IConstructPoint, [&]() -> HRESULT {
    ToleranceScope scope(m_spatialReference, WKS::Norm(WKS::Sub(a, b), 1), false, Awareness());
    // The crossing of two unbounded lines; parallel or coincident lines have none.
    double denom = WKS::Cross(da, db);
    double tol = GetGlobals()->xyTolerance;
    // The cross product of the two directions nears 0 as the lines become parallel. It is weighed
    // by the distance between the points, because a small angle matters more the farther they are
    // apart. No crossing is a success with an empty point.
    if (std::isnan(denom) || denom == 0 || (!std::isnan(tol) && std::fabs(denom) * (WKS::Norm(WKS::Sub(a, b), 2) + 1) <= tol))
      return S_OK;
    // Solves for the step along the first line. With a = (0, 0) at angle 0 and b = (2, -1) at a
    // right angle, the directions are (1, 0) and (0, 1), the divisor is 1 and t is 2, so the lines
    // cross at (2, 0).
    double t = WKS::Cross(WKS::Sub(b, a), db) / denom;
    *this = WKSPoint{a.X + t * da.X, a.Y + t * da.Y};
    return S_OK;
  });
}

// The anchor of a constraint: an empty one gives no line or circle to move onto.
HRESULT Point::AnchorCoords(IPoint* anchor, WKSPoint* a) {
  HRESULT hr = OtherCoords(anchor, a);
  if (hr == S_FALSE) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IPoint);
  return hr;
}

HRESULT Point::ConstrainAngle(double angle, IPoint* anchor, VARIANT_BOOL bothSides) {
  if (!anchor) return E_POINTER;
  WKSPoint a;
  HRESULT hr = AnchorCoords(anchor, &a);
  if (hr != S_OK) return hr;
  if (m_empty) return S_OK;  // nothing to move
  WKSPoint dir{std::cos(angle), std::sin(angle)};
  // Drops the point at a right angle onto the line through the anchor; t is the signed distance
  // along it. With the anchor at (0, 0), angle 0 and the point at (-2, 5), t is -2 and the result
  // is (-2, 0).
  double t = WKS::Dot(WKSPoint{m_x - a.X, m_y - a.Y}, dir);
  // With one side only, the line is a ray: a point behind the anchor ends on the anchor, (0, 0) in
  // that example.
  if (!bothSides && t < 0) t = 0;
  m_x = a.X + t * dir.X;
  m_y = a.Y + t * dir.Y;
  m_changed = true;
  return S_OK;
}

HRESULT Point::ConstrainDistance(double distance, IPoint* anchor) {
  if (!anchor) return E_POINTER;
  WKSPoint a;
  HRESULT hr = AnchorCoords(anchor, &a);
  if (hr != S_OK) return hr;
  if (m_empty) return S_OK;  // nothing to move
  double d = std::hypot(m_x - a.X, m_y - a.Y);
  return vxGuard(this, IID_IPoint, [&]() -> HRESULT {
    ToleranceScope scope(m_spatialReference, distance, false, Awareness());
    double tol = GetGlobals()->xyTolerance;
    // A point within the tolerance of the anchor stays where it is, since the direction between
    // them means too little to move along. Without a tolerance, only a distance of exactly 0 or
    // NaN stops the move.
    if (std::isnan(d) || d > tol || std::isnan(tol)) {
      if (d == 0 || std::isnan(d)) return S_OK;  // no direction to move along
      // Stretches the offset from the anchor by distance / d: with the anchor at (0, 0), (3, 4) is
      // 5 away, and a distance of 10 moves it to (6, 8).
      m_x = a.X + (m_x - a.X) * distance / d;
      m_y = a.Y + (m_y - a.Y) * distance / d;
      m_changed = true;
    }
    return S_OK;
  });
}

// ---- ITransform2D: Transform -----------------------------------------------------------------

// Everything is worked out on local values and taken only when the transformation succeeds: a
// failing one (a grid method whose grid is not installed) leaves the point as it was and its
// failure is answered, since a point relabelled without having moved would be silently wrong.
HRESULT Point::Transform(kovaTransformDirection direction, ITransformation* transformation) {
  if (!transformation) return E_POINTER;
  ComPtr<ITransformation> adapted;
  HRESULT adaptation = g_PointTransformFor(transformation, m_spatialReference, &adapted);
  if (FAILED(adaptation)) return adaptation;
  // The height shift is looked up only for a point aware of Z; for others 0 switches the step off
  // below.
  const double dz = HasAware(kovaAttrZ) ? g_PointTransformZOffset(transformation) : 0;
  return vxGuard(this, IID_ITransform2D, [&]() -> HRESULT {
    PointTransformEnds ends;
    g_PointTransformEnds(direction, transformation, &ends);
    // A point without a spatial reference is in the end the transformation starts from.
    ISpatialReference* current = m_spatialReference;
    // Borrowed pointers: the point's own reference or the one that ends keeps alive for the length
    // of this call.
    if (!current && ends.geographic) current = ends.input.Get();
    double xy[2] = {m_x, m_y};
    bool lost = false;
    if (ends.geographic && !m_empty) {
      // A geographic transformation moves longitudes and latitudes: a projected point goes into
      // its geographic system first, on a copy so that a later failure changes nothing.
      if (ComPtr<ISpatialReference> gcs = g_GeographicPartOf(current)) {
        ComPtr<IPoint> probe;
        // The probe carries the coordinates alone, so projecting it touches neither this point nor
        // its attributes.
        probe.Attach(new Point(m_x, m_y, current));
        probe->Project(gcs.Get());
        VARIANT_BOOL empty = VARIANT_TRUE;
        probe->get_IsEmpty(&empty);
        // The projection's own result is not looked at; what counts is whether the probe still has
        // coordinates afterwards. If not, NaN goes into the transformation and the point is
        // emptied at the end.
        lost = empty != VARIANT_FALSE || FAILED(probe->QueryCoords(&xy[0], &xy[1]));
        if (lost) xy[0] = xy[1] = c_NaN;
      }
    }
    // One point, transformed in place in the local array. This is the last step that can return a
    // failure, and no field has been changed before it.
    HRESULT hr = adapted->TransformPointsFF(direction, 1, xy, xy);
    if (FAILED(hr)) return hr;
    m_changed = true;
    // Shifts the height only where there is one: Z 10 with a shift of 2.5 becomes 12.5, and a
    // missing Z stays missing.
    if (dz != 0 && !m_empty) {
      double z = c_NaN;
      if (SUCCEEDED(get_Z(&z)) && !std::isnan(z)) put_Z(z + dz);
    }
    // A place outside a grid's coverage comes back as NaN: the point no longer has one, just
    // as one its projection lost.
    if (lost || std::isnan(xy[0]) || std::isnan(xy[1])) {
      SetEmpty();
    } else {
      // The empty flag is not touched, so a point that was empty stays empty even though its
      // remembered coordinates are replaced.
      m_x = xy[0];
      m_y = xy[1];
    }
    // Ends the transformation cannot tell leave the point's reference as it was.
    if (ends.output) SetSpatialReference(ends.output.Get());
    return S_OK;
  });
}

}  // namespace KOVA
