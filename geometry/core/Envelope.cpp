/*
 * Implements an axis-aligned rectangle as a geometry: one box, a spatial reference, and an
 * optional pair of attribute records that hold the Z and M ranges. Record 0 is the minimum and
 * record 1 the maximum; they are allocated only when an attribute or awareness is first set, so
 * code must allow for their absence. Binary operations first settle the spatial reference, then
 * combine the boxes, then the ranges. Operations that allocate or can fail midway tend to prepare
 * their result aside and commit it at the end. Changes never project coordinates.
 */
#include "geometry/core/Envelope.h"

#include <cmath>
#include <cstring>
#include <new>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "framework/ProjectionScope.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/core/ToleranceScope.h"
#include "kernel/WKSOps.h"
#include "obcore/obcore.h"
#include "vexa/clsid.h"
#include "vexa/coordsys.h"
#include "xml/xml.h"

namespace KOVA {

namespace {

// NaN is the mark of an undefined value throughout: an unset z or m, or a coordinate that a query
// did not fill.
const double c_NaN = NumericConstants::TheNaN;

enum : unsigned short {
  c_msgSpatialReferencesDiffer = 231,
  c_msgMRangeEmpty = 266,
  c_msgRotateUnsupported = 275,
  c_msgTransformUnsupported = 279,
  c_msgNoGeographicSystem = 280,
  c_msgArrayDimensions = 353,
};

// The conversion is needed because VARIANT_TRUE is -1, not 1, and callers may compare against it.
VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

// A record with nothing defined: z and m are NaN, the id is 0 and no awareness bit is set.
PointAttributes EmptyRecord() { return PointAttributes{c_NaN, c_NaN, 0, 0}; }

// Any bit other than kovaAttrZ selects m, so pass only the Z or M bit. The result refers into the
// record and the records must exist; ValueOf is the form that tolerates their absence.
double& RangeValue(PointAttributes* mm, int index, LONG bit) { return bit == kovaAttrZ ? mm[index].z : mm[index].m; }
// NaN without records.
double ValueOf(const PointAttributes* mm, int index, LONG bit) {
  return mm ? (bit == kovaAttrZ ? mm[index].z : mm[index].m) : c_NaN;
}

// Expansion of one axis: the half width grows by d (or is multiplied by it); a half width
// at or below 0 collapses the range to its centre.
void ExpandRange(double& lo, double& hi, double d, bool asRatio) {
  // Worked case for 0..10, centre 5 and half width 5: adding 2 gives -2..12, so the full width
  // grows by twice d. A ratio of 0.5 gives 2.5..7.5. Adding -6 gives a half width of -1, and the
  // range collapses to 5..5.
  double c = (lo + hi) * 0.5;
  double h = hi - c;
  double h2 = asRatio ? h * d : h + d;
  // A NaN half width takes this branch on purpose: both ends become NaN, where the other branch
  // would turn an undefined amount into a collapse to the centre.
  if (h2 > 0 || std::isnan(h2)) {
    lo = c - h2;
    hi = c + h2;
  } else {
    lo = hi = c;
  }
}

// ---- Box helpers ------------------------------------------------------------------------

void AddPoint(WKSEnvelope& box, double x, double y) {
  // A point with either coordinate undefined adds nothing, not even its good coordinate. This is
  // how empty points drop out of the Define methods and the constructors.
  if (std::isnan(x) || std::isnan(y)) return;
  // An empty box has no edges to extend, so the first real point replaces it and gives a box of
  // zero width and height.
  if (WKS::IsEmpty(box)) {
    box = {x, y, x, y};
    return;
  }
  box.XMin = std::fmin(box.XMin, x);
  box.YMin = std::fmin(box.YMin, y);
  box.XMax = std::fmax(box.XMax, x);
  box.YMax = std::fmax(box.YMax, y);
}

// Corners are numbered clockwise from the lower left: 0 lower left, 1 upper left, 2 upper right, 3
// lower right. PutCorner and the named corner properties depend on the same numbering.
WKSPoint Corner(const WKSEnvelope& box, LONG corner) {
  switch (corner) {
    case 0: return {box.XMin, box.YMin};
    case 1: return {box.XMin, box.YMax};
    case 2: return {box.XMax, box.YMax};
    default: return {box.XMax, box.YMin};
  }
}

// A corner takes the point; an empty box becomes the point.
void PutCorner(WKSEnvelope& box, LONG corner, double x, double y) {
  if (WKS::IsEmpty(box)) {
    box = {x, y, x, y};
    return;
  }
  // Corners 0 and 1 lie on the left edge, 0 and 3 on the bottom edge. Moving corner 0 of a 0..4
  // box to x = 6 gives XMin 6 with XMax still 4, which is why the box is normalized afterwards.
  if (corner == 0 || corner == 1) box.XMin = x; else box.XMax = x;
  if (corner == 0 || corner == 3) box.YMin = y; else box.YMax = y;
  WKS::Normalize(box);
}

// A new point on the heap handed out as IPoint with one reference.
HRESULT HandOutPoint(Point* p, IPoint** out) {
  // Takes ownership of p in every case. The query adds the caller's reference and Release drops
  // the one from construction; when the query fails, that release destroys the point. A null p is
  // a failed nothrow allocation.
  if (!p) return E_OUTOFMEMORY;
  HRESULT hr = p->QueryInterface(IID_IPoint, reinterpret_cast<void**>(out));
  p->Release();
  return hr;
}

// The caller passes the base pointer for the wanted face, because the class has several interface
// bases and each has its own address. The reference is added only on a match.
template <class I>
bool Match(REFIID iid, I* part, void** out) {
  if (!IsEqualGUID(iid, VX_IID_OF(I))) return false;
  *out = part;
  part->AddRef();
  return true;
}

// The other envelope's records as a copy (null without records).
struct RecordsOf {
  // Owns the block that get_MinMaxAttributes allocates and frees it in the destructor, which
  // accepts null. Copying is disabled because two owners would free the same block. Get() is valid
  // only while this object lives.
  _kovaPointAttributes* records = nullptr;
  explicit RecordsOf(IEnvelope* e) {
    if (e) e->get_MinMaxAttributes(&records);
  }
  ~RecordsOf() { CoTaskMemFree(records); }
  RecordsOf(const RecordsOf&) = delete;
  RecordsOf& operator=(const RecordsOf&) = delete;
  const PointAttributes* Get() const { return reinterpret_cast<const PointAttributes*>(records); }
};

// The records cross the interface by cast and memcpy, so both structures must agree in size and in
// where the awareness byte lies. A change to either one stops the build here.
static_assert(sizeof(_kovaPointAttributes) == sizeof(PointAttributes), "attribute record layout");
static_assert(offsetof(_kovaPointAttributes, awareness) == offsetof(PointAttributes, awareness),
              "attribute record layout");

// A null object, or one that does not answer IAttributeAwareness, counts as aware of nothing.
LONG AwarenessOf(IUnknown* g) {
  ComPtr<IAttributeAwareness> aa;
  LONG mask = 0;
  if (g && SUCCEEDED(aa.QueryFrom(g))) aa->get_AttributeAwareness(&mask);
  return mask;
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------

Envelope::Envelope(IUnknown* outer) : Unknown(outer), m_box(WKS::EmptyEnvelope()) {}

// The edges may come in any order, since the box is normalized. The constructors that take a ready
// WKS box store it as it is.
Envelope::Envelope(double xmin, double ymin, double xmax, double ymax, ISpatialReference* sr)
    : Unknown(nullptr), m_box{xmin, ymin, xmax, ymax} {
  WKS::Normalize(m_box);
  SetSpatialReference(sr);
}

// The two points may be any opposite corners, because the box is grown from them. If one of them
// has an undefined coordinate, the box is just the other point.
Envelope::Envelope(const WKSPoint& a, const WKSPoint& b, ISpatialReference* sr)
    : Unknown(nullptr), m_box(WKS::EmptyEnvelope()) {
  AddPoint(m_box, a.X, a.Y);
  AddPoint(m_box, b.X, b.Y);
  SetSpatialReference(sr);
}

Envelope::Envelope(const WKSEnvelope& box, const PointAttributes* minMax, ISpatialReference* sr)
    : Unknown(nullptr), m_box(box) {
  if (minMax) {
    // The records are allocated before the spatial reference is taken. If the allocation throws,
    // the destructor does not run for the unfinished object, but no reference is held yet that
    // could leak.
    PointAttributes* mm = EnsureMinMax();
    mm[0] = minMax[0];
    mm[1] = minMax[1];
  }
  SetSpatialReference(sr);
}

Envelope::Envelope(const WKSEnvelopeZ& box, ISpatialReference* sr)
    : Unknown(nullptr), m_box{box.XMin, box.YMin, box.XMax, box.YMax} {
  PointAttributes* mm = EnsureMinMax();
  mm[0].z = box.ZMin;
  mm[1].z = box.ZMax;
  // A Z box makes the envelope Z aware even when its z values are NaN. The M values stay
  // undefined.
  mm[0].awareness = mm[1].awareness = kovaAttrZ;
  SetSpatialReference(sr);
}

Envelope::Envelope(ISpatialReference* sr) : Unknown(nullptr), m_box(WKS::EmptyEnvelope()) { SetSpatialReference(sr); }

Envelope::Envelope(LONG count, const WKSPoint* points, ISpatialReference* sr)
    : Unknown(nullptr), m_box(WKS::EmptyEnvelope()) {
  // A null array gives an empty envelope whatever the count says.
  for (LONG i = 0; points && i < count; ++i) AddPoint(m_box, points[i].X, points[i].Y);
  SetSpatialReference(sr);
}

// The copy is a separate object with its own reference count and no outer object; only the value
// state is taken over, by the assignment operator.
Envelope::Envelope(const Envelope& other) : Unknown(nullptr), m_box(WKS::EmptyEnvelope()) { *this = other; }

Envelope::~Envelope() {
  ReleaseMinMax();
  if (m_spatialReference) m_spatialReference->Release();
}

// Fresh records carry no awareness, so a value written through this alone is stored but does not
// make the envelope aware. Allocation can throw, so interface methods that may reach it run under
// vxGuard.
PointAttributes* Envelope::EnsureMinMax() {
  if (!m_minMax) {
    m_minMax = new PointAttributes[2];
    m_minMax[0] = m_minMax[1] = EmptyRecord();
  }
  return m_minMax;
}

void Envelope::ReleaseMinMax() {
  delete[] m_minMax;
  m_minMax = nullptr;
}

void Envelope::SetSpatialReference(ISpatialReference* sr) {
  ISpatialReference2* held = nullptr;
  // The new reference is obtained before the old one is released, so that passing the object
  // already held cannot destroy it in between. An object that does not answer ISpatialReference2
  // leaves the envelope with no spatial reference. The query's own reference is the one kept.
  if (sr && FAILED(sr->QueryInterface(IID_ISpatialReference2, reinterpret_cast<void**>(&held)))) held = nullptr;
  if (m_spatialReference) m_spatialReference->Release();
  m_spatialReference = held;
}

Envelope::operator WKSEnvelopeZ() const {
  return {m_box.XMin, m_box.YMin, ValueOf(m_minMax, 0, kovaAttrZ),
          m_box.XMax, m_box.YMax, ValueOf(m_minMax, 1, kovaAttrZ)};
}

// A plain box has no Z or M, so the records go and awareness with them. The spatial reference
// stays.
Envelope& Envelope::operator=(const WKSEnvelope& box) {
  m_box = box;
  ReleaseMinMax();
  return *this;
}

Envelope& Envelope::operator=(const Envelope& other) {
  if (this == &other) return *this;
  // Allocated before anything changes, so that a failure leaves this envelope as it was.
  PointAttributes* fresh = other.m_minMax && !m_minMax ? new PointAttributes[2] : nullptr;
  if (m_spatialReference != other.m_spatialReference) {
    // The incoming reference is counted before the old one is released, so the shared object
    // survives even if both sides were its only holders.
    if (other.m_spatialReference) other.m_spatialReference->AddRef();
    if (m_spatialReference) m_spatialReference->Release();
    m_spatialReference = other.m_spatialReference;
  }
  m_box = other.m_box;
  if (other.m_minMax) {
    // Existing records are overwritten in place; the new pair is needed only where this envelope
    // had none.
    if (fresh) m_minMax = fresh;
    m_minMax[0] = other.m_minMax[0];
    m_minMax[1] = other.m_minMax[1];
  } else {
    ReleaseMinMax();
  }
  return *this;
}

// The outcome is lost here, because the operator can only return the envelope. Call AssignFrom
// where a failed query must be noticed.
Envelope& Envelope::operator=(IClone* source) {
  AssignFrom(source);
  return *this;
}

HRESULT Envelope::AssignFrom(IClone* source) {
  ComPtr<IEnvelope> other;
  HRESULT hr = other.QueryFrom(source);
  if (FAILED(hr)) return hr;
  // Emptied before the source is read, so source must be a different object. SetEmpty keeps the
  // records and their awareness, which is why an empty source leaves this envelope's awareness in
  // place.
  SetEmpty();
  ComPtr<ISpatialReference> sr;
  other->get_SpatialReference(sr.Address());
  SetSpatialReference(sr.Get());
  VARIANT_BOOL empty = VARIANT_TRUE;
  other->get_IsEmpty(&empty);
  if (empty) {
    m_box = WKS::EmptyEnvelope();
    return S_OK;
  }
  other->QueryWKSCoords(&m_box);
  LONG aware = AwarenessOf(other.Get());
  // Records are copied only from a source that is aware of something. An unaware source takes the
  // records away, so the target loses awareness it had before.
  if (aware) {
    RecordsOf records(other.Get());
    PointAttributes* mm = EnsureMinMax();
    if (records.Get()) {
      mm[0] = records.Get()[0];
      mm[1] = records.Get()[1];
    } else {
      mm[0] = mm[1] = EmptyRecord();
    }
  } else {
    ReleaseMinMax();
  }
  return S_OK;
}

HRESULT Envelope::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  IGeometry5* g = this;
  IEnvelope3* e = this;
  IPersistStream* ps = this;
  // Asking for the pair facts also announces this object to the thread as one of the library's
  // envelopes, before the face is handed out.
  if (IsEqualGUID(iid, IID_IKOVAPairFacts)) g_EnterOwnGeometry(this, OwnClassKind::Envelope);
  // Faces reachable by more than one inheritance path are answered from one fixed base: all
  // IGeometry versions from g, all IEnvelope versions from e, and IPersist with IPersistStream
  // from ps. Keep that choice when adding a face, so that a given interface always has the same
  // address. Anything not listed goes to the base class.
  if (Match<IKOVAPairFacts>(iid, this, out) || Match<IAttributeAwareness>(iid, this, out) || Match<IGeometry>(iid, g, out) ||
      Match<IGeometry2>(iid, g, out) || Match<IGeometry3>(iid, g, out) || Match<IGeometry4>(iid, g, out) ||
      Match<IGeometry5>(iid, g, out) || Match<IClone>(iid, this, out) || Match<IEnvelope>(iid, e, out) ||
      Match<IEnvelope2>(iid, e, out) || Match<IEnvelope3>(iid, e, out) || Match<IEnvelope3D>(iid, this, out) ||
      Match<IArea>(iid, this, out) || Match<IKOVAShape>(iid, this, out) || Match<IKOVAShape2>(iid, this, out) ||
      Match<IWkb>(iid, this, out) || Match<IVRXShape>(iid, this, out) || Match<IWin32Shape>(iid, this, out) ||
      Match<IRelationalOperator>(iid, this, out) || Match<IRelationalOperator3D>(iid, this, out) ||
      Match<IProximityOperator>(iid, this, out) || Match<IProximityOperator3D>(iid, this, out) ||
      Match<ITransform2D>(iid, this, out) || Match<IPersistStream>(iid, ps, out) || Match<IPersist>(iid, ps, out) ||
      Match<IHitTest>(iid, this, out) || Match<IMAware>(iid, this, out) || Match<IZAware>(iid, this, out) ||
      Match<IXMLSerialize>(iid, this, out) || Match<IXMLVersionSupport>(iid, this, out) ||
      Match<IEnvelopeGEN>(iid, this, out))
    return S_OK;
  return Unknown::InternalQueryInterface(iid, out);
}

HRESULT Envelope::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Envelope;
  return S_OK;
}

// The point takes the envelope's spatial reference. The nothrow allocation returns null, which
// HandOutPoint turns into E_OUTOFMEMORY.
HRESULT Envelope::NewPoint(const WKSPoint& at, IPoint** p) {
  return HandOutPoint(new (std::nothrow) Point(at, m_spatialReference), p);
}

// ---- IGeometry ---------------------------------------------------------------------------

HRESULT Envelope::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryEnvelope;
  return S_OK;
}

// Gives the pairwise operations everything they need in one call instead of several interface
// queries. An envelope never supplies a point, so both point flags are cleared.
void Envelope::ReadPairFacts(bool, PairFacts* f) {
  f->type = kovaGeometryEnvelope;
  f->empty = WKS::IsEmpty(m_box);
  f->zAware = HasAware(kovaAttrZ);
  f->spatialReference = m_spatialReference;
  f->box = m_box;
  f->hasPoint = f->hasPointZ = false;
}

HRESULT Envelope::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = kovaGeometry2Dimension;
  return S_OK;
}

HRESULT Envelope::get_SpatialReference(ISpatialReference** sr) {
  if (!sr) return E_POINTER;
  *sr = m_spatialReference;
  if (m_spatialReference) m_spatialReference->AddRef();
  return S_OK;
}

// Only the label changes: the coordinates are neither projected nor snapped to the new reference.
HRESULT Envelope::putref_SpatialReference(ISpatialReference* sr) {
  SetSpatialReference(sr);
  return S_OK;
}

HRESULT Envelope::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  bool e = WKS::IsEmpty(m_box);
  *empty = Bool(e);
  // The answer is also in the result code: S_OK for empty, S_FALSE for not empty. Both are success
  // codes, so a test with SUCCEEDED does not tell them apart; compare with S_OK, as put_Vertex
  // does.
  return e ? S_OK : S_FALSE;
}

// Clears values but keeps the records, so the envelope stays Z or M aware and holds on to its
// spatial reference. ClearAttributesAndAwareness is the one that removes the records.
HRESULT Envelope::SetEmpty() {
  m_box = WKS::EmptyEnvelope();
  if (m_minMax) {
    for (int i = 0; i < 2; ++i) {
      m_minMax[i].z = m_minMax[i].m = c_NaN;
      m_minMax[i].id = 0;
    }
  }
  return S_OK;
}

HRESULT Envelope::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  ComPtr<IClone> target;
  HRESULT hr = target.QueryFrom(envelope);
  if (FAILED(hr)) return hr;
  // Goes through the target's own Assign, so the target need not be this class, and it receives
  // the spatial reference and ranges along with the box.
  return target->Assign(static_cast<IClone*>(this));
}

HRESULT Envelope::get_Envelope(IEnvelope** envelope) {
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    if (!envelope) return E_POINTER;
    *envelope = nullptr;
    Envelope* copy = new Envelope(*this);  // the copy allocates too: the guard reports either
    HRESULT hr = copy->QueryInterface(IID_IEnvelope, reinterpret_cast<void**>(envelope));
    // Drops the reference from construction. The caller's reference came from the query, and if
    // that failed the copy is destroyed here.
    copy->Release();
    return hr;
  });
}

HRESULT Envelope::SnapToSpatialReference() {
  // Without a reference that uses precision there is no grid, and doing nothing counts as success.
  if (!UsesPrecision(m_spatialReference, false, IID_IControlPrecision3)) return S_OK;
  WKSPoint corners[2] = {{m_box.XMin, m_box.YMin}, {m_box.XMax, m_box.YMax}};
  HRESULT hr = m_spatialReference->ApplyXYPrecision(2, corners);
  // The corners and both records are snapped in local copies. The members are written only after
  // every step has succeeded, so a refusal leaves the envelope unsnapped as a whole instead of
  // half on the grid.
  PointAttributes snapped[2];
  if (SUCCEEDED(hr) && m_minMax) {
    snapped[0] = m_minMax[0];
    snapped[1] = m_minMax[1];
    hr = snapped[0].SnapToGrid(m_spatialReference);
    if (SUCCEEDED(hr)) hr = snapped[1].SnapToGrid(m_spatialReference);
  }
  if (FAILED(hr)) return Error(VX_E_SNAP_REFUSED, c_msgSnapRefused, 0, IID_IGeometry);
  m_box = {corners[0].X, corners[0].Y, corners[1].X, corners[1].Y};
  if (m_minMax) {
    m_minMax[0] = snapped[0];
    m_minMax[1] = snapped[1];
  }
  return S_OK;
}

// Accepted as a successful no-op. Only the form with a given longitude moves the box.
HRESULT Envelope::GeoNormalize() { return S_OK; }

void Envelope::NormalizeLongitudes(WKSEnvelope& box, double longitude, double halfTurn, double tolerance) {
  // The box is left alone when it is empty or when the longitude or half turn is unusable. The
  // half turn must be above zero because it is divided by below.
  if (WKS::IsEmpty(box) || !std::isfinite(longitude) || !(halfTurn > 0) || !std::isfinite(halfTurn)) return;
  double turn = 2 * halfTurn;
  // The cut lies opposite the longitude, taken into the range ending at one half turn.
  double cut = longitude + halfTurn;
  // With a half turn of 180 and no tolerance, longitude 90 puts the cut at 270. That is 90 past
  // the limit, ceil(90 / 360) is 1, and the cut becomes -90. A cut within the tolerance of 180
  // stays, so rounding noise does not throw it a whole turn away.
  if (cut > halfTurn + tolerance) cut -= std::ceil((cut - halfTurn - tolerance) / turn) * turn;
  if (!std::isfinite(box.XMin) || !std::isfinite(box.XMax)) return;
  // With the cut at 180, a box of 190..200 gives floor(10 / 360) + 1 = 1 turn and becomes
  // -170..-160. An XMin exactly on the cut also moves back, to -180. Boxes wholly before the cut
  // are not changed.
  if (box.XMin >= cut) {
    // Wholly past the cut: back by whole turns, the box keeps its width.
    double turns = std::floor((box.XMin - cut) / turn) + 1;
    box.XMin -= turns * turn;
    box.XMax -= turns * turn;
  } else if (box.XMax > cut) {
    // Across the cut: the box is read the other way round.
    double xmin = box.XMin;
    box.XMin = box.XMax;
    box.XMax = xmin + turn;
  }
}

// Longitudes normalize only in a geographic system, the envelope's own or that of its
// projected system; the semicircle and tolerance pass through the thread's working values.
HRESULT Envelope::GeoNormalizeFromLongitude(double longitude) {
  // The code starts as a failure, so one test below covers no spatial reference, a reference of
  // neither kind, and a system that refuses its parameters.
  double halfTurn = c_NaN, tolerance = c_NaN;
  HRESULT hr = E_FAIL;
  ComPtr<IGeographicCoordinateSystem2> gcs;
  ComPtr<IProjectedCoordinateSystem2> pcs;
  if (m_spatialReference && SUCCEEDED(gcs.QueryFrom(m_spatialReference)))
    hr = gcs->GetGCSParams(&halfTurn, &tolerance);
  else if (m_spatialReference && SUCCEEDED(pcs.QueryFrom(m_spatialReference)))
    hr = pcs->GetGCSParams(&halfTurn, &tolerance);
  if (FAILED(hr)) return Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoGeographicSystem, 0, IID_IGeometry);
  // The working values hold for this call only; the scope gives the caller's back.
  ProjectionValuesScope values;
  values.SetGCSParams(halfTurn, tolerance);
  // An undefined tolerance counts as zero, since NaN would make the comparison in the cut
  // calculation false and leave the cut out of range.
  NormalizeLongitudes(m_box, longitude, values.HalfTurn(), std::isfinite(values.Tolerance()) ? values.Tolerance() : 0);
  return S_OK;
}

HRESULT Envelope::QueryWKSEnvelope(WKSEnvelope* envelope) { return QueryWKSCoords(envelope); }
HRESULT Envelope::get_Changed(VARIANT_BOOL*) { return E_NOTIMPL; }
HRESULT Envelope::put_Changed(VARIANT_BOOL) { return E_NOTIMPL; }
HRESULT Envelope::get_CentroidEx(IPoint** centroid) { return get_Centroid(centroid); }

// ---- Box coordinates -----------------------------------------------------------------------

#define VX_BOX_GETTER(Name, expr)                                                     \
  HRESULT Envelope::Name(double* v) {                                                 \
    if (!v) return E_POINTER;                                                         \
    *v = (expr);                                                                      \
    if (WKS::IsEmpty(m_box)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IEnvelope); \
    return S_OK;                                                                      \
  }
// Each getter writes its value before testing for emptiness, so an empty envelope both fills the
// output and fails with VX_E_EMPTY. Callers that only want the numbers use QueryCoords, which does
// not fail on an empty box.
VX_BOX_GETTER(get_XMin, m_box.XMin)
VX_BOX_GETTER(get_YMin, m_box.YMin)
VX_BOX_GETTER(get_XMax, m_box.XMax)
VX_BOX_GETTER(get_YMax, m_box.YMax)
VX_BOX_GETTER(get_Width, WKS::Width(m_box))
VX_BOX_GETTER(get_Height, WKS::Height(m_box))
#undef VX_BOX_GETTER

HRESULT Envelope::put_XMin(double v) { return m_box.XMin = v, S_OK; }
// The single-edge setters store the edge as given, without normalizing, so edges can be set one
// after another in any order. PutCoords sets all four at once and normalizes.
HRESULT Envelope::put_YMin(double v) { return m_box.YMin = v, S_OK; }
HRESULT Envelope::put_XMax(double v) { return m_box.XMax = v, S_OK; }
HRESULT Envelope::put_YMax(double v) { return m_box.YMax = v, S_OK; }

// Width and height change about the centre.
HRESULT Envelope::put_Width(double width) {
  if (WKS::IsEmpty(m_box)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IEnvelope);
  // The centre is computed before either edge changes. For 2..6 and a new width of 10 the centre
  // is 4 and the box becomes -1..9.
  double c = (m_box.XMin + m_box.XMax) * 0.5;
  m_box.XMin = c - width * 0.5;
  m_box.XMax = c + width * 0.5;
  return S_OK;
}

HRESULT Envelope::put_Height(double height) {
  if (WKS::IsEmpty(m_box)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IEnvelope);
  double c = (m_box.YMin + m_box.YMax) * 0.5;
  m_box.YMin = c - height * 0.5;
  m_box.YMax = c + height * 0.5;
  return S_OK;
}

HRESULT Envelope::QueryCoords(double* xmin, double* ymin, double* xmax, double* ymax) {
  if (!xmin || !ymin || !xmax || !ymax) return E_POINTER;
  *xmin = m_box.XMin;
  *ymin = m_box.YMin;
  *xmax = m_box.XMax;
  *ymax = m_box.YMax;
  return S_OK;
}

HRESULT Envelope::PutCoords(double xmin, double ymin, double xmax, double ymax) {
  m_box = {xmin, ymin, xmax, ymax};
  WKS::Normalize(m_box);
  return S_OK;
}

HRESULT Envelope::QueryWKSCoords(WKSEnvelope* e) {
  if (!e) return E_POINTER;
  *e = m_box;
  return S_OK;
}

HRESULT Envelope::PutWKSCoords(WKSEnvelope* e) {
  if (!e) return E_POINTER;
  m_box = *e;
  WKS::Normalize(m_box);
  return S_OK;
}

HRESULT Envelope::get_LowerLeft(IPoint** p) { return get_Vertex(0, p); }
HRESULT Envelope::get_UpperLeft(IPoint** p) { return get_Vertex(1, p); }
HRESULT Envelope::get_UpperRight(IPoint** p) { return get_Vertex(2, p); }
HRESULT Envelope::get_LowerRight(IPoint** p) { return get_Vertex(3, p); }
HRESULT Envelope::put_LowerLeft(IPoint* p) { return put_Vertex(0, p); }
HRESULT Envelope::put_UpperLeft(IPoint* p) { return put_Vertex(1, p); }
HRESULT Envelope::put_UpperRight(IPoint* p) { return put_Vertex(2, p); }
HRESULT Envelope::put_LowerRight(IPoint* p) { return put_Vertex(3, p); }

HRESULT Envelope::get_Vertex(LONG corner, IPoint** p) {
  if (!p) return E_POINTER;
  // A corner number outside 0..3 is accepted without effect: the result is S_OK and *p is not
  // written, so set it to null beforehand.
  if (corner < 0 || corner > 3) return S_OK;
  HRESULT hr = NewPoint(Corner(m_box, corner), p);
  // An empty envelope still hands out a point, emptied but carrying the spatial reference.
  if (SUCCEEDED(hr) && WKS::IsEmpty(m_box)) (*p)->SetEmpty();
  return hr;
}

HRESULT Envelope::put_Vertex(LONG corner, IPoint* p) {
  if (!p) return E_POINTER;
  VARIANT_BOOL empty = VARIANT_FALSE;
  // Compared with S_OK because a point that is not empty also answers a success code, S_FALSE.
  if (p->get_IsEmpty(&empty) == S_OK) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IEnvelope);
  ComPtr<ISpatialReference> sr;
  p->get_SpatialReference(sr.Address());
  // An empty envelope has no coordinates to conflict with, so it adopts the point's spatial
  // reference. Otherwise the references must agree, since the new corner would be in other units
  // than the remaining ones.
  if (WKS::IsEmpty(m_box)) {
    SetSpatialReference(sr.Get());
  } else if (!g_SpatialReferencesAreEqual(m_spatialReference, sr.Get(), false, false)) {
    return Error(VX_E_SPATIAL_REFERENCES_DIFFER, c_msgSpatialReferencesDiffer, 0, IID_IEnvelope);
  }
  if (corner < 0 || corner > 3) return S_OK;
  double x = c_NaN, y = c_NaN;
  p->QueryCoords(&x, &y);
  PutCorner(m_box, corner, x, y);
  return S_OK;
}

HRESULT Envelope::Offset(double dx, double dy) {
  if (WKS::IsEmpty(m_box)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IEnvelope);
  m_box = {m_box.XMin + dx, m_box.YMin + dy, m_box.XMax + dx, m_box.YMax + dy};
  return S_OK;
}

// The same shift as Offset; the difference is the interface the error record names, which lets
// callers see which face refused.
HRESULT Envelope::Move(double dx, double dy) {
  if (WKS::IsEmpty(m_box)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ITransform2D);
  m_box = {m_box.XMin + dx, m_box.YMin + dy, m_box.XMax + dx, m_box.YMax + dy};
  return S_OK;
}

HRESULT Envelope::Expand(double dx, double dy, VARIANT_BOOL asRatio) {
  if (WKS::IsEmpty(m_box)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IEnvelope);
  // Each axis is handled on its own, so a strong negative dx can collapse the width to the centre
  // line while the height still changes normally.
  ExpandRange(m_box.XMin, m_box.XMax, dx, asRatio != 0);
  ExpandRange(m_box.YMin, m_box.YMax, dy, asRatio != 0);
  return S_OK;
}

HRESULT Envelope::CenterAt(IPoint* p) {
  if (!p) return E_POINTER;
  VARIANT_BOOL empty = VARIANT_FALSE;
  // Both the point and the envelope must have content: an empty point has no position, and an
  // empty box has no size to keep.
  if (p->get_IsEmpty(&empty) == S_OK || WKS::IsEmpty(m_box))
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IEnvelope);
  double x = c_NaN, y = c_NaN;
  p->QueryCoords(&x, &y);
  // The half sizes are taken from the old box, so moving keeps width and height. The point's
  // spatial reference is not compared with the envelope's.
  double hw = (m_box.XMax - m_box.XMin) * 0.5, hh = (m_box.YMax - m_box.YMin) * 0.5;
  m_box = {x - hw, y - hh, x + hw, y + hh};
  return S_OK;
}

HRESULT Envelope::DefineFromWKSPoints(LONG count, WKSPoint* points) {
  if (count > 0 && !points) return E_POINTER;
  // Only the box is rebuilt. The spatial reference and the attribute records stay, because raw
  // points carry neither.
  m_box = WKS::EmptyEnvelope();
  for (LONG i = 0; i < count; ++i) AddPoint(m_box, points[i].X, points[i].Y);
  return S_OK;
}

HRESULT Envelope::DefineFromPoints(LONG count, IPoint** points) {
  if (count > 0 && !points) return E_POINTER;
  // Checked first so that a bad list leaves the envelope as it was.
  for (LONG i = 0; i < count; ++i)
    if (!points[i]) return E_POINTER;
  // The old box and ranges are given up only after the list has been checked. An empty list ends
  // here with an empty envelope that keeps its spatial reference.
  SetEmpty();
  if (count < 1) return S_OK;
  ComPtr<ISpatialReference> sr;
  // The first point decides the spatial reference, even if it is empty. The references of the
  // later points are not compared, so the caller must pass points of one system.
  points[0]->get_SpatialReference(sr.Address());
  SetSpatialReference(sr.Get());
  ErrorRecordScope keep;  // empty points add nothing and leave no record
  for (LONG i = 0; i < count; ++i) {
    double x = c_NaN, y = c_NaN;
    points[i]->QueryCoords(&x, &y);
    AddPoint(m_box, x, y);
  }
  return S_OK;
}

HRESULT Envelope::DefineFromWKSPoints(SAFEARRAY** points) {
  if (!points || !*points) return E_POINTER;
  SAFEARRAY* array = *points;
  // The dimension and element size are checked before the data is read as a run of WKSPoint;
  // rgsabound[0] describes the whole array only when there is one dimension.
  if (SafeArrayGetDim(array) != 1) return Error(E_INVALIDARG, c_msgArrayDimensions, 0, IID_IEnvelope);
  if (SafeArrayGetElemsize(array) != sizeof(WKSPoint)) return Error(E_INVALIDARG, c_msgArrayDimensions, 0, IID_IEnvelope);
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data)) || !data) return E_POINTER;
  HRESULT hr = DefineFromWKSPoints(static_cast<LONG>(array->rgsabound[0].cElements), static_cast<WKSPoint*>(data));
  // Balances SafeArrayAccessData, which locks the array. It has to run whatever the definition
  // answered, or the owner could not resize or destroy the array.
  SafeArrayUnaccessData(array);
  return hr;
}

HRESULT Envelope::DefineFromPoints(SAFEARRAY** points) {
  if (!points || !*points) return E_POINTER;
  SAFEARRAY* array = *points;
  if (SafeArrayGetDim(array) != 1) return Error(E_INVALIDARG, c_msgArrayDimensions, 0, IID_IEnvelope);
  if (SafeArrayGetElemsize(array) != sizeof(IUnknown*)) return Error(E_INVALIDARG, c_msgArrayDimensions, 0, IID_IEnvelope);
  // Doubles, integers or strings of pointer size are no interface pointers: calling them
  // would jump through whatever their bits point at.
  VARTYPE vt = VT_EMPTY;
  if (SUCCEEDED(SafeArrayGetVartype(array, &vt)) && vt != VT_UNKNOWN && vt != VT_DISPATCH)
    return Error(E_INVALIDARG, c_msgArrayDimensions, 0, IID_IEnvelope);
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data)) || !data) return E_POINTER;
  ULONG n = array->rgsabound[0].cElements;
  IUnknown** elements = static_cast<IUnknown**>(data);
  // At least one slot is allocated, so an empty array still has a valid list to pass on.
  IPoint** list = new (std::nothrow) IPoint*[n ? n : 1];
  HRESULT hr = E_OUTOFMEMORY;
  if (list) {
    for (ULONG i = 0; i < n; ++i) {
      list[i] = nullptr;
      // An element that is null or not a point becomes a null entry. The list form then refuses
      // the whole call with E_POINTER before changing anything.
      if (elements[i] && FAILED(elements[i]->QueryInterface(IID_IPoint, reinterpret_cast<void**>(&list[i]))))
        list[i] = nullptr;
    }
    hr = DefineFromPoints(static_cast<LONG>(n), list);
    // The list holds one reference per successful query. They are released on success and on
    // failure alike, before the list itself goes.
    for (ULONG i = 0; i < n; ++i)
      if (list[i]) list[i]->Release();
    delete[] list;
  }
  SafeArrayUnaccessData(array);
  return hr;
}

HRESULT Envelope::SpatialReferencesAgree(IGeometry* other, REFIID iid) {
  ComPtr<ISpatialReference> common;
  if (!g_SpatialReferencesAreEqual(static_cast<IGeometry5*>(this), other, common.Address(), false, false))
    return Error(VX_E_SPATIAL_REFERENCES_DIFFER, c_msgSpatialReferencesDiffer, 0, iid);
  // The comparison can name a common reference, which the envelope then adopts. This happens
  // before the callers look at the boxes, so combining with an empty envelope may still change the
  // spatial reference.
  if (common) SetSpatialReference(common.Get());
  return S_OK;
}

HRESULT Envelope::Union(IEnvelope* other) {
  if (!other) return E_POINTER;
  HRESULT hr = SpatialReferencesAgree(other, IID_IEnvelope);
  if (FAILED(hr)) return hr;
  WKSEnvelope box = WKS::EmptyEnvelope();
  other->QueryWKSCoords(&box);
  // An empty partner adds neither area nor range. The test is needed before UnionAttributes too,
  // since an empty envelope may still carry records.
  if (WKS::IsEmpty(box)) return S_OK;
  m_box = WKS::Union(m_box, box);
  UnionAttributes(other, false);
  return S_OK;
}

HRESULT Envelope::Intersect(IEnvelope* other) {
  if (!other) return E_POINTER;
  HRESULT hr = SpatialReferencesAgree(other, IID_IEnvelope);
  if (FAILED(hr)) return hr;
  // An empty envelope stays empty whatever it is intersected with, so the partner is not read.
  if (WKS::IsEmpty(m_box)) return S_OK;
  WKSEnvelope box = WKS::EmptyEnvelope();
  other->QueryWKSCoords(&box);
  // Goes through SetEmpty instead of only clearing the box, so the Z and M ranges are cleared as
  // well while awareness remains.
  if (WKS::IsEmpty(box)) return SetEmpty();
  m_box = WKS::Intersect(m_box, box);
  IntersectAttributes(other);
  return S_OK;
}

HRESULT Envelope::Scale(IPoint* origin, double sx, double sy) {
  if (!origin) return E_POINTER;
  if (WKS::IsEmpty(m_box)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ITransform2D);
  double x0 = c_NaN, y0 = c_NaN;
  {
    // Asking an empty origin for its coordinates leaves an error record; the scope keeps it from
    // reaching the caller.
    ErrorRecordScope keep;
    origin->QueryCoords(&x0, &y0);
  }
  // Move to the origin, scale, move back: the composition the affine transformation applies.
  m_box = {(m_box.XMin - x0) * sx + x0, (m_box.YMin - y0) * sy + y0, (m_box.XMax - x0) * sx + x0,
           (m_box.YMax - y0) * sy + y0};
  // A negative factor reverses the edges: 2..5 scaled by -1 about 0 gives -2 as XMin and -5 as
  // XMax, so the box is normalized again.
  WKS::Normalize(m_box);
  return S_OK;
}

// A turned rectangle is in general no longer axis-aligned, so this box cannot represent it. Rotate
// and Transform refuse without touching the envelope.
HRESULT Envelope::Rotate(IPoint*, double) {
  return Error(VX_E_ROTATE_UNSUPPORTED, c_msgRotateUnsupported, 0, IID_IGeometry);
}
HRESULT Envelope::Transform(kovaTransformDirection, ITransformation*) {
  return Error(VX_E_TRANSFORM_UNSUPPORTED, c_msgTransformUnsupported, 0, IID_IGeometry);
}
HRESULT Envelope::MoveVector(ILine* line) {
  WKSPoint d;
  HRESULT hr = g_LineMoveVector(this, m_spatialReference, line, &d);
  // Only S_OK brings a usable vector. Any other code, other success codes included, is passed on
  // and the envelope does not move.
  return hr == S_OK ? Move(d.X, d.Y) : hr;
}

// ---- IArea -------------------------------------------------------------------------------

HRESULT Envelope::get_Area(double* area) {
  if (!area) return E_POINTER;
  *area = WKS::Width(m_box) * WKS::Height(m_box);
  // As with the coordinate getters, the product is written first and an empty envelope then
  // answers VX_E_EMPTY.
  if (WKS::IsEmpty(m_box)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IArea);
  return S_OK;
}

HRESULT Envelope::get_Centroid(IPoint** p) {
  if (!p) return E_POINTER;
  *p = nullptr;
  if (WKS::IsEmpty(m_box)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IArea);
  return NewPoint(WKS::Center(m_box), p);
}

HRESULT Envelope::QueryCentroid(IPoint* p) {
  if (!p) return E_POINTER;
  // The point is reset and given the spatial reference before the emptiness test, so after a
  // VX_E_EMPTY answer it is an empty point and holds no stale coordinates.
  p->SetEmpty();
  p->putref_SpatialReference(m_spatialReference);
  if (WKS::IsEmpty(m_box)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IArea);
  WKSPoint c = WKS::Center(m_box);
  return p->PutCoords(c.X, c.Y);
}

HRESULT Envelope::get_LabelPoint(IPoint** p) { return get_Centroid(p); }
HRESULT Envelope::QueryLabelPoint(IPoint* p) { return QueryCentroid(p); }

// ---- IClone ------------------------------------------------------------------------------

HRESULT Envelope::Clone(IClone** copy) {
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    // Copies box, records and spatial reference into an independent object. A null m_minMax is
    // passed through and leaves the copy without records.
    Envelope* e = new Envelope(m_box, m_minMax, m_spatialReference);
    HRESULT hr = e->QueryInterface(IID_IClone, reinterpret_cast<void**>(copy));
    e->Release();
    return hr;
  });
}

HRESULT Envelope::Assign(IClone* source) {
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    if (!source) return E_POINTER;
    ComPtr<IGeometry> g;
    kovaGeometryType type = kovaGeometryNull;
    // The source is judged by its reported geometry type, so another implementation's envelope is
    // accepted, while a different geometry is refused before anything changes.
    if (FAILED(g.QueryFrom(source)) || FAILED(g->get_GeometryType(&type)) || type != kovaGeometryEnvelope)
      return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometry);
    if (source == static_cast<IClone*>(this)) return S_OK;
    // Staged: the assignment from an interface allocates after it has begun to change.
    Envelope staged(*this);  // an empty source keeps this envelope's awareness
    // All reading from the foreign object happens on the staged copy. The final assignment
    // allocates its records before it changes anything, so a failure at any point leaves this
    // envelope as it was.
    HRESULT hr = staged.AssignFrom(source);
    if (FAILED(hr)) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometry);
    *this = staged;
    return S_OK;
  });
}

// Compares the cheap and decisive things first: type, emptiness, spatial reference, attributes,
// then the coordinates. The answer is preset to false, so each early S_FALSE already has its
// output in place.
HRESULT Envelope::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  if (other == static_cast<IClone*>(this)) {
    *equal = VARIANT_TRUE;
    return S_OK;
  }
  *equal = VARIANT_FALSE;
  ComPtr<IGeometry> g;
  if (FAILED(g.QueryFrom(other))) return S_FALSE;
  kovaGeometryType type = kovaGeometryNull;
  g->get_GeometryType(&type);
  if (type != kovaGeometryEnvelope) return S_FALSE;
  ComPtr<IEnvelope> e;
  if (FAILED(e.QueryFrom(other))) return S_FALSE;
  VARIANT_BOOL otherEmpty = VARIANT_FALSE;
  e->get_IsEmpty(&otherEmpty);
  bool empty = WKS::IsEmpty(m_box);
  if (empty != (otherEmpty != 0)) return S_FALSE;
  ComPtr<ISpatialReference> sr;
  e->get_SpatialReference(sr.Address());
  if (!g_SpatialReferencesAreEqual(m_spatialReference, sr.Get(), false, false)) return S_FALSE;

  LONG otherAware = AwarenessOf(other);
  // Ranges count only when both sides are aware of some attribute; an aware envelope can therefore
  // equal an unaware one with the same box. Awareness lives in the records, so a non-zero value
  // means m_minMax can be read.
  if (Awareness() && otherAware) {
    RecordsOf records(e.Get());
    PointAttributes mine[2] = {m_minMax[0], m_minMax[1]};
    PointAttributes theirs[2] = {EmptyRecord(), EmptyRecord()};
    if (records.Get()) {
      theirs[0] = records.Get()[0];
      theirs[1] = records.Get()[1];
    }
    if (!mine[0].IsEqual(theirs[0]) || !mine[1].IsEqual(theirs[1])) return S_FALSE;
  }
  // Two empty envelopes that passed the checks above are equal; their coordinates carry no meaning
  // and are not compared.
  if (empty) {
    *equal = VARIANT_TRUE;
    return S_OK;
  }
  WKSEnvelope box = WKS::EmptyEnvelope();
  e->QueryWKSCoords(&box);
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    bool same;
    {
      // The scope sets the thread's tolerance from this envelope and must still be alive when
      // xyTolerance is read. The inner block ends it before the result is returned.
      ToleranceScope scope(static_cast<IGeometry5*>(this), true, 0, false);
      double t = GetGlobals()->xyTolerance;
      if (std::isnan(t)) {
        // No tolerance at all (no spatial reference and no default grid): equal boxes are
        // still equal.
        same = m_box.XMin == box.XMin && m_box.XMax == box.XMax && m_box.YMin == box.YMin && m_box.YMax == box.YMax;
      } else {
        // Each edge is compared on its own. With a tolerance of 0.001, an XMin of 10 matches
        // 10.0005 but not 10.002.
        same = std::fabs(m_box.XMin - box.XMin) <= t && std::fabs(m_box.XMax - box.XMax) <= t &&
               std::fabs(m_box.YMin - box.YMin) <= t && std::fabs(m_box.YMax - box.YMax) <= t;
      }
    }
    *equal = Bool(same);
    return same ? S_OK : S_FALSE;
  });
}

// ---- Attributes ----------------------------------------------------------------------------

HRESULT Envelope::get_AttributeAwareness(LONG* mask) {
  if (!mask) return E_POINTER;
  *mask = Awareness();
  return *mask ? S_OK : S_FALSE;
}

HRESULT Envelope::put_AttributeAwareness(LONG mask) {
  return vxGuard(this, IID_IAttributeAwareness, [&]() -> HRESULT {
    // Bits above the low byte are refused because the awareness field is a single byte. Bits
    // within it that an envelope does not support are dropped without an error.
    if (mask & ~0xFF) return Error(E_INVALIDARG, c_msgAwarenessBits, 0, IID_IAttributeAwareness);
    LONG m = mask & c_SupportedEnvelopeAttributes;
    if (m) {
      PointAttributes* mm = EnsureMinMax();
      // Both records always carry the same awareness. Other methods read it from one record only.
      mm[0].awareness = mm[1].awareness = static_cast<uint8_t>(m);
    } else if (m_minMax) {
      const PointAttributes& lo = m_minMax[0];
      // When awareness is turned off, records without values are freed. If the lower record still
      // has a value, both are kept with awareness 0, so turning awareness on again brings the old
      // ranges back.
      if (std::isnan(lo.z) && std::isnan(lo.m) && lo.id == 0)
        ReleaseMinMax();
      else
        m_minMax[0].awareness = m_minMax[1].awareness = 0;
    }
    return S_OK;
  });
}

HRESULT Envelope::get_AttributeDefined(LONG* mask) {
  if (!mask) return E_POINTER;
  *mask = m_minMax ? (m_minMax[0].DefinedMask() | m_minMax[1].DefinedMask()) : 0;
  return *mask ? S_OK : S_FALSE;
}

HRESULT Envelope::get_AttributeSimple(LONG* mask) {
  if (!mask) return E_POINTER;
  // An empty envelope has no values that could be missing, so every supported attribute counts as
  // simple.
  if (WKS::IsEmpty(m_box)) {
    *mask = c_SupportedPointPolyAttributes;
    return S_OK;
  }
  *mask = m_minMax ? (m_minMax[0].DefinedMask() & m_minMax[1].DefinedMask()) : 0;
  return *mask ? S_OK : S_FALSE;
}

HRESULT Envelope::DropAttribute(LONG mask) {
  if (m_minMax) {
    m_minMax[0].SetAttributesEmpty(mask);
    m_minMax[1].SetAttributesEmpty(mask);
  }
  return S_OK;
}

// Absent records mean neither values nor awareness, so freeing them does both at once.
// DropAttribute works on the values of records that stay allocated.
HRESULT Envelope::ClearAttributesAndAwareness() {
  ReleaseMinMax();
  return S_OK;
}

HRESULT Envelope::put_ZAware(VARIANT_BOOL aware) {
  LONG mask = Awareness();
  // Only the Z bit changes; the rest of the mask is passed back as it was, so M awareness
  // survives.
  return put_AttributeAwareness(aware ? (mask | kovaAttrZ) : (mask & ~kovaAttrZ));
}

HRESULT Envelope::put_MAware(VARIANT_BOOL aware) {
  LONG mask = Awareness();
  return put_AttributeAwareness(aware ? (mask | kovaAttrM) : (mask & ~kovaAttrM));
}

HRESULT Envelope::get_ZSimple(VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  // Simple means that both ends are defined, or that the box is empty. Awareness is not asked, so
  // stored values count even while the envelope is not Z aware.
  bool s = WKS::IsEmpty(m_box) || (m_minMax && !std::isnan(m_minMax[0].z) && !std::isnan(m_minMax[1].z));
  *simple = Bool(s);
  return s ? S_OK : S_FALSE;
}

HRESULT Envelope::get_MSimple(VARIANT_BOOL* simple) {
  if (!simple) return E_POINTER;
  bool s = WKS::IsEmpty(m_box) || (m_minMax && !std::isnan(m_minMax[0].m) && !std::isnan(m_minMax[1].m));
  *simple = Bool(s);
  return s ? S_OK : S_FALSE;
}

HRESULT Envelope::DropZs() {
  // The awareness test also guards the pointer, since an aware envelope has records. Only the
  // values go: the envelope is still Z aware afterwards, with an undefined range.
  if (!HasAware(kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IZAware);
  m_minMax[0].z = m_minMax[1].z = c_NaN;
  return S_OK;
}

HRESULT Envelope::DropMs() {
  if (!HasAware(kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMAware);
  m_minMax[0].m = m_minMax[1].m = c_NaN;
  return S_OK;
}

// An undefined bound is answered as NaN with S_OK, unlike the box getters, which fail on an empty
// envelope.
HRESULT Envelope::get_ZMin(double* v) { return v ? (*v = ValueOf(m_minMax, 0, kovaAttrZ), S_OK) : E_POINTER; }
HRESULT Envelope::get_ZMax(double* v) { return v ? (*v = ValueOf(m_minMax, 1, kovaAttrZ), S_OK) : E_POINTER; }
HRESULT Envelope::get_MMin(double* v) { return v ? (*v = ValueOf(m_minMax, 0, kovaAttrM), S_OK) : E_POINTER; }
HRESULT Envelope::get_MMax(double* v) { return v ? (*v = ValueOf(m_minMax, 1, kovaAttrM), S_OK) : E_POINTER; }

// A setter never leaves the minimum above the maximum: past the other end it moves both.
HRESULT Envelope::PutRangeMin(LONG bit, double v) {
  return vxGuard(this, IID_IEnvelope, [&]() -> HRESULT {
    PointAttributes* mm = EnsureMinMax();
    double& lo = RangeValue(mm, 0, bit);
    double& hi = RangeValue(mm, 1, bit);
    // With a range of 2..5, a minimum of 7 gives 7..7 and a minimum of 3 gives 3..5. When the
    // maximum is undefined both ends take the value, so the first setter call already yields a
    // complete range.
    if (std::isnan(hi) || v > hi) lo = hi = v; else lo = v;
    return S_OK;
  });
}

HRESULT Envelope::PutRangeMax(LONG bit, double v) {
  return vxGuard(this, IID_IEnvelope, [&]() -> HRESULT {
    PointAttributes* mm = EnsureMinMax();
    double& lo = RangeValue(mm, 0, bit);
    double& hi = RangeValue(mm, 1, bit);
    // The mirror case: with 2..5, a maximum of 1 gives 1..1. An undefined minimum is filled from
    // the maximum.
    if (std::isnan(lo) || lo > v) lo = hi = v; else hi = v;
    return S_OK;
  });
}

HRESULT Envelope::put_ZMin(double v) { return PutRangeMin(kovaAttrZ, v); }
HRESULT Envelope::put_ZMax(double v) { return PutRangeMax(kovaAttrZ, v); }
HRESULT Envelope::put_MMin(double v) { return PutRangeMin(kovaAttrM, v); }
HRESULT Envelope::put_MMax(double v) { return PutRangeMax(kovaAttrM, v); }

HRESULT Envelope::PutZCoords(double zmin, double zmax) {
  return vxGuard(this, IID_IZAware, [&]() -> HRESULT {
    // The values may come in either order. A NaN compares false and is stored where it was given.
    // Awareness is not changed by setting the range.
    if (zmin > zmax) std::swap(zmin, zmax);
    PointAttributes* mm = EnsureMinMax();
    mm[0].z = zmin;
    mm[1].z = zmax;
    return S_OK;
  });
}

HRESULT Envelope::PutMCoords(double mmin, double mmax) {
  return vxGuard(this, IID_IMAware, [&]() -> HRESULT {
    if (mmin > mmax) std::swap(mmin, mmax);
    PointAttributes* mm = EnsureMinMax();
    mm[0].m = mmin;
    mm[1].m = mmax;
    return S_OK;
  });
}

HRESULT Envelope::QueryZCoords(double* zmin, double* zmax) {
  // Either output may be null when only one end is wanted. Undefined values come back as NaN.
  if (zmin) *zmin = ValueOf(m_minMax, 0, kovaAttrZ);
  if (zmax) *zmax = ValueOf(m_minMax, 1, kovaAttrZ);
  return S_OK;
}

HRESULT Envelope::QueryMCoords(double* mmin, double* mmax) {
  if (mmin) *mmin = ValueOf(m_minMax, 0, kovaAttrM);
  if (mmax) *mmax = ValueOf(m_minMax, 1, kovaAttrM);
  return S_OK;
}

HRESULT Envelope::get_MinMaxAttributes(_kovaPointAttributes** records) {
  if (!records) return E_POINTER;
  *records = nullptr;
  // No records is a success with a null block, so callers must test the pointer. A returned block
  // holds two records, minimum first, and is freed with CoTaskMemFree.
  if (!m_minMax) return S_OK;
  // A copy the caller owns: the envelope's own records may go away with its next change.
  auto* copy = static_cast<_kovaPointAttributes*>(CoTaskMemAlloc(2 * sizeof(_kovaPointAttributes)));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, m_minMax, 2 * sizeof(_kovaPointAttributes));
  *records = copy;
  return S_OK;
}

HRESULT Envelope::put_MinMaxAttributes(_kovaPointAttributes* records) {
  return vxGuard(this, IID_IEnvelope, [&]() -> HRESULT {
    if (!records) return E_POINTER;
    PointAttributes* mm = EnsureMinMax();
    // The caller must supply two records, minimum first. They are copied whole, so their awareness
    // bytes replace the envelope's own, and the values are neither checked nor ordered.
    std::memcpy(static_cast<void*>(mm), records, 2 * sizeof(_kovaPointAttributes));
    return S_OK;
  });
}

// Call this only after CheckRange has refused: it does not test the range again but assumes that
// an aware envelope failed for lack of values. The order matters, because an unaware envelope
// should be reported as such, whatever it stores.
HRESULT Envelope::RangeError(LONG bit, REFIID iid) {
  if (bit == kovaAttrZ) {
    if (!HasAware(kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, iid);
    return Error(VX_E_Z_RANGE_EMPTY, c_msgZRangeEmpty, 0, iid);
  }
  if (!HasAware(kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, iid);
  return Error(VX_E_M_RANGE_EMPTY, c_msgMRangeEmpty, 0, iid);
}

// S_OK when aware of the attribute with both ends defined, else S_FALSE.
HRESULT Envelope::CheckRange(LONG bit, REFIID) const {
  if (!HasAware(bit)) return S_FALSE;
  return (std::isnan(ValueOf(m_minMax, 0, bit)) || std::isnan(ValueOf(m_minMax, 1, bit))) ? S_FALSE : S_OK;
}

HRESULT Envelope::get_Depth(double* depth) {
  if (!depth) return E_POINTER;
  // After this check both ends are known to exist, so the records can be read directly. The other
  // range methods below rely on the same guard.
  if (CheckRange(kovaAttrZ, IID_IEnvelope) != S_OK) return RangeError(kovaAttrZ, IID_IEnvelope);
  *depth = m_minMax[1].z - m_minMax[0].z;
  return S_OK;
}

HRESULT Envelope::put_Depth(double depth) {
  if (CheckRange(kovaAttrZ, IID_IEnvelope) != S_OK) return RangeError(kovaAttrZ, IID_IEnvelope);
  // The range changes about its middle: 10..20 with a new depth of 4 becomes 13..17.
  double c = (m_minMax[0].z + m_minMax[1].z) * 0.5;
  m_minMax[0].z = c - 0.5 * depth;
  m_minMax[1].z = c + 0.5 * depth;
  return S_OK;
}

HRESULT Envelope::OffsetZ(double dz) {
  if (CheckRange(kovaAttrZ, IID_IEnvelope) != S_OK) return RangeError(kovaAttrZ, IID_IEnvelope);
  m_minMax[0].z += dz;
  m_minMax[1].z += dz;
  return S_OK;
}

HRESULT Envelope::OffsetM(double dm) {
  if (CheckRange(kovaAttrM, IID_IEnvelope) != S_OK) return RangeError(kovaAttrM, IID_IEnvelope);
  m_minMax[0].m += dm;
  m_minMax[1].m += dm;
  return S_OK;
}

HRESULT Envelope::ExpandZ(double dz, VARIANT_BOOL asRatio) {
  if (CheckRange(kovaAttrZ, IID_IEnvelope) != S_OK) return RangeError(kovaAttrZ, IID_IEnvelope);
  // Uses the same arithmetic as the box axes, so an amount that would turn the range inside out
  // collapses it to its middle value.
  ExpandRange(m_minMax[0].z, m_minMax[1].z, dz, asRatio != 0);
  return S_OK;
}

HRESULT Envelope::ExpandM(double dm, VARIANT_BOOL asRatio) {
  if (CheckRange(kovaAttrM, IID_IEnvelope) != S_OK) return RangeError(kovaAttrM, IID_IEnvelope);
  ExpandRange(m_minMax[0].m, m_minMax[1].m, dm, asRatio != 0);
  return S_OK;
}

// With keepAware false, only attributes both envelopes are aware of are merged, and this
// envelope's awareness stays. With keepAware true, it first becomes aware of everything either
// side is aware of, and records are created if needed.
void Envelope::UnionAttributes(IEnvelope* other, bool keepAware) {
  if (!m_minMax && !keepAware) return;
  RecordsOf records(other);
  const PointAttributes* theirs = records.Get();
  if (!theirs) return;
  LONG own = Awareness(), their = theirs[0].awareness;
  LONG m = keepAware ? (own | their) : (own & their);
  if (!m) return;
  if (keepAware) {
    PointAttributes* mm = EnsureMinMax();
    if (mm[0].awareness != m) mm[0].awareness = mm[1].awareness = static_cast<uint8_t>(m);
  }
  // Limits the merge to attributes the partner has defined at both ends, so its NaN bounds never
  // reach the comparisons below.
  m &= theirs[0].DefinedMask() & theirs[1].DefinedMask();
  for (LONG bit : {static_cast<LONG>(kovaAttrZ), static_cast<LONG>(kovaAttrM)}) {
    if (!(m & bit)) continue;
    double& lo = RangeValue(m_minMax, 0, bit);
    double& hi = RangeValue(m_minMax, 1, bit);
    double olo = ValueOf(theirs, 0, bit), ohi = ValueOf(theirs, 1, bit);
    // An undefined own bound takes the partner's; otherwise the range widens. For example, 2..5
    // merged with 4..9 gives 2..9.
    if (std::isnan(lo) || lo > olo) lo = olo;
    if (std::isnan(hi) || hi < ohi) hi = ohi;
  }
}

void Envelope::IntersectAttributes(IEnvelope* other) {
  if (!m_minMax) return;
  RecordsOf records(other);
  const PointAttributes* theirs = records.Get();
  if (!theirs) return;
  LONG m = Awareness() & theirs[0].awareness;
  // A range is cut only when both envelopes are aware of it and all four bounds are defined.
  // Otherwise the own range stays as it is.
  m &= m_minMax[0].DefinedMask() & m_minMax[1].DefinedMask() & theirs[0].DefinedMask() & theirs[1].DefinedMask();
  for (LONG bit : {static_cast<LONG>(kovaAttrZ), static_cast<LONG>(kovaAttrM)}) {
    if (!(m & bit)) continue;
    double& a = RangeValue(m_minMax, 0, bit);
    double& b = RangeValue(m_minMax, 1, bit);
    double c = ValueOf(theirs, 0, bit), d = ValueOf(theirs, 1, bit);
    // Ranges that are apart or only touch have no common extent: 0..5 with 5..9 leaves the
    // attribute undefined at both ends. Overlapping ranges are trimmed, so 0..6 with 4..9 becomes
    // 4..6.
    if (b <= c || d <= a) {
      m_minMax[0].SetAttributeEmpty(bit);
      m_minMax[1].SetAttributeEmpty(bit);
    } else {
      if (c > a) a = c;
      if (d < b) b = d;
    }
  }
}

// Also hands the partner's IEnvelope2 back through e2, since the caller needs that face to read
// the Z range. It changes nothing in this envelope and must pass before m_minMax is read directly.
HRESULT Envelope::ZAwarePartner(IEnvelope* other, ComPtr<IEnvelope2>& e2) {
  ComPtr<IZAware> za;
  VARIANT_BOOL otherZ = VARIANT_FALSE;
  if (SUCCEEDED(za.QueryFrom(other))) za->get_ZAware(&otherZ);
  if (!HasAware(kovaAttrZ) || !otherZ || FAILED(e2.QueryFrom(other)))
    return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IEnvelope3D);
  return S_OK;
}

HRESULT Envelope::Union3D(IEnvelope* other) {
  if (!other) return E_POINTER;
  ComPtr<IEnvelope2> e2;
  HRESULT zHr = ZAwarePartner(other, e2);
  if (FAILED(zHr)) return zHr;
  // Checked before the spatial reference is adopted, so a failure changes nothing.
  ComPtr<ISpatialReference> common;
  if (!g_SpatialReferencesAreEqual(static_cast<IGeometry5*>(this), other, common.Address(), false, false))
    return Error(VX_E_SPATIAL_REFERENCES_DIFFER, c_msgSpatialReferencesDiffer, 0, IID_IEnvelope3D);
  WKSEnvelopeZ theirs = WKS::EmptyEnvelopeZ();
  WKSEnvelope box = WKS::EmptyEnvelope();
  other->QueryWKSCoords(&box);
  bool otherEmpty = WKS::IsEmpty(box);
  e2->QueryZCoords(&theirs.ZMin, &theirs.ZMax);
  // Z awareness alone is not enough: all four bounds must be defined, or the combined range would
  // rest on NaN. An empty partner is exempt, because nothing of it is merged.
  if (!otherEmpty && (std::isnan(m_minMax[0].z) || std::isnan(m_minMax[1].z) || std::isnan(theirs.ZMin) ||
                      std::isnan(theirs.ZMax)))
    return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IEnvelope3D);
  if (common) SetSpatialReference(common.Get());
  if (otherEmpty) return S_OK;
  theirs.XMin = box.XMin;
  theirs.YMin = box.YMin;
  theirs.XMax = box.XMax;
  theirs.YMax = box.YMax;
  // The conversion operator joins the box with the Z range from the records, so the union runs
  // over three axes at once and is then split back into box and records.
  WKSEnvelopeZ mine = *this;
  WKSEnvelopeZ u = WKS::Union(mine, theirs);
  m_box = {u.XMin, u.YMin, u.XMax, u.YMax};
  PutZCoords(u.ZMin, u.ZMax);
  // The Z range already covers the partner's at this point, so this call leaves it alone and only
  // M can still widen.
  UnionAttributes(other, false);
  return S_OK;
}

HRESULT Envelope::Intersect3D(IEnvelope* other) {
  if (!other) return E_POINTER;
  ComPtr<IEnvelope2> e2;
  HRESULT zHr = ZAwarePartner(other, e2);
  if (FAILED(zHr)) return zHr;
  HRESULT hr = SpatialReferencesAgree(other, IID_IEnvelope3D);
  if (FAILED(hr)) return hr;
  // The same rules as in the plane: an empty envelope stays empty, and an empty partner empties
  // this one. Neither case needs a defined Z range.
  if (WKS::IsEmpty(m_box)) return S_OK;
  WKSEnvelope box = WKS::EmptyEnvelope();
  other->QueryWKSCoords(&box);
  if (WKS::IsEmpty(box)) return SetEmpty();
  WKSEnvelopeZ theirs{box.XMin, box.YMin, c_NaN, box.XMax, box.YMax, c_NaN};
  e2->QueryZCoords(&theirs.ZMin, &theirs.ZMax);
  WKSEnvelopeZ mine = *this;
  if (std::isnan(mine.ZMin) || std::isnan(mine.ZMax) || std::isnan(theirs.ZMin) || std::isnan(theirs.ZMax))
    return Error(VX_E_NOT_Z_AWARE, c_msgZRangeEmpty, 0, IID_IEnvelope3D);
  WKSEnvelopeZ r = WKS::Intersect(mine, theirs);
  m_box = {r.XMin, r.YMin, r.XMax, r.YMax};
  PutZCoords(r.ZMin, r.ZMax);
  IntersectAttributes(other);
  return S_OK;
}

}  // namespace KOVA
