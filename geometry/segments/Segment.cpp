/*
 * Holds what segments of different shapes share: a counted spatial reference and an optional
 * record of attributes at the two ends. No record means no values and no awareness, and several
 * setters drop a record that has become bare. Questions that depend on the shape, such as length,
 * end points or splitting, go through Self() to the concrete class, and the answers are joined
 * with the attributes here. Distances along the segment are turned into ratios of its length
 * before the record is interpolated. Methods that return new objects fill them first and hand them
 * out only on success.
 */
#include "geometry/segments/Segment.h"

#include <cmath>
#include <new>
#include <utility>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/formats/ShapeBuffer.h"
#include "geometry/segments/DenseAttributes.h"
#include "geometry/segments/SegmentValues.h"
#include "kernel/WKSOps.h"
#include "vexa/clsid.h"
#include "vexa/multipoint.h"

namespace KOVA {

namespace {

const double c_NaN = NumericConstants::TheNaN;
constexpr LONG c_ZM = kovaAttrZ | kovaAttrM;

VARIANT_BOOL Bool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

PointAttributes FromRecord(const _kovaPointAttributes& r) {
  PointAttributes p = PointAttributes::Empty();
  p.z = r.z;
  p.m = r.m;
  p.id = r.id;
  p.awareness = r.awareness;
  return p;
}

_kovaPointAttributes ToRecord(const PointAttributes& p) { return _kovaPointAttributes{p.z, p.m, p.id, p.awareness}; }

bool AllValuesEmpty(const SegmentAttributes& a) { return a.from.DefinedMask() == 0 && a.to.DefinedMask() == 0; }
// Bare is stricter than empty, as awareness counts too. An end that is aware of Z but has no Z
// value holds only empty values, yet its record must stay or the awareness would be lost.
bool IsBare(const SegmentAttributes& a) { return a.from.awareness == 0 && a.to.awareness == 0 && AllValuesEmpty(a); }

// The defined mask of a point (0 when null or without IAttributeAwareness).
LONG DefinedMaskOf(IPoint* point) {
  if (!point) return 0;
  ComPtr<IAttributeAwareness> aa;
  if (FAILED(aa.QueryFrom(point))) return 0;
  LONG mask = 0;
  aa->get_AttributeDefined(&mask);
  return mask;
}

// The attribute record of a point (empty values and no awareness without IPointAttributes).
PointAttributes AttributesOf(IPoint* point) {
  // The record is preset to empty values and no awareness, so a point that is null or offers no
  // attribute interface reads as one without attributes.
  _kovaPointAttributes r{c_NaN, c_NaN, 0, 0};
  ComPtr<IPointAttributes> pa;
  if (point && SUCCEEDED(pa.QueryFrom(point))) pa->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &r);
  return FromRecord(r);
}

// The point of `onto`, extended along its own geometry at both ends, nearest to `p`, carrying
// the attributes `onto` interpolates there. A curve that cannot be extended along itself (a
// Bezier curve refuses it) is projected onto as it stands: its values would be lost otherwise.
ComPtr<IPoint> ProjectOnto(ICurve* onto, IPoint* p) {
  ComPtr<IPoint> q = Segment::NewPoint();
  double along = 0, from = 0;
  VARIANT_BOOL right = VARIANT_FALSE;
  if (FAILED(onto->QueryPointAndDistance(kovaExtendEmbedded, p, VARIANT_FALSE, q.Get(), &along, &from, &right)))
    onto->QueryPointAndDistance(kovaNoExtension, p, VARIANT_FALSE, q.Get(), &along, &from, &right);
  return q;
}

}  // namespace

ComPtr<IPoint> Segment::NewPoint() {
  ComPtr<IPoint> holder;
  // Attach takes over the reference the new point starts with and adds none, so the holder's
  // release is the one that frees it.
  holder.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
  return holder;
}

// ---- Construction ------------------------------------------------------------------------

Segment::HeldReference Segment::Hold(ISpatialReference* sr) {
  // Detach leaves the count that QueryFrom added, so the result is an owned reference that must be
  // released. A null sr, or one that does not offer ISpatialReference2, gives null and is treated
  // as no reference.
  ComPtr<ISpatialReference2> held;
  if (sr) held.QueryFrom(sr);
  return HeldReference{held.Detach()};
}

// The copy gets an attribute record of its own but shares the spatial reference, which is why the
// count is raised here.
Segment::Segment(const Segment& other)
    : Unknown(nullptr),
      m_attributes(other.m_attributes ? new SegmentAttributes(*other.m_attributes) : nullptr),
      m_spatialReference(other.m_spatialReference) {
  if (m_spatialReference) m_spatialReference->AddRef();
}

void Segment::ReleaseHeld(SegmentAttributes* attributes, ISpatialReference2* sr) noexcept {
  delete attributes;
  if (sr) sr->Release();
}

// Afterwards both segments share the spatial reference and hold separate, equal records. There are
// three cases for the record: the source has none and ours is deleted; only the source has one and
// the copy made beforehand is taken; both have one and ours is overwritten in place without an
// allocation.
Segment& Segment::AssignSegment(const Segment& other) {
  if (this == &other) return *this;
  // The copy is made first, so that no memory leaves this segment half assigned.
  SegmentAttributes* fresh =
      other.m_attributes && !m_attributes ? new SegmentAttributes(*other.m_attributes) : nullptr;
  if (m_spatialReference != other.m_spatialReference) {
    if (other.m_spatialReference) other.m_spatialReference->AddRef();
    if (m_spatialReference) m_spatialReference->Release();
    m_spatialReference = other.m_spatialReference;
  }
  if (!other.m_attributes) {
    delete m_attributes;
    m_attributes = nullptr;
  } else if (fresh) {
    m_attributes = fresh;
  } else {
    *m_attributes = *other.m_attributes;
  }
  return *this;
}

void Segment::SetSpatialReference(ISpatialReference* sr) {
  // The new reference is held before the old one is released. If sr is the reference already set
  // and this segment has its last count, releasing first would destroy it.
  ISpatialReference2* held = Hold(sr).sr;
  if (m_spatialReference) m_spatialReference->Release();
  m_spatialReference = held;
}

// Allocates on first use and may throw. The interface setters that need it call it inside vxGuard,
// while PutEndAttributes and PutEndPointAttributes leave an exception to their callers.
SegmentAttributes& Segment::EnsureAttributes() {
  if (!m_attributes) m_attributes = new SegmentAttributes(static_cast<const SegmentAttributes*>(nullptr));
  return *m_attributes;
}

// Takes ownership of the record, which must come from new; null leaves the segment without one. It
// must not be the record already held, since that is deleted first.
void Segment::ReplaceAttributes(SegmentAttributes* record) {
  delete m_attributes;
  m_attributes = record;
}

// Replaces the whole record, so nothing of the old one is merged in when only some of the arrays
// are given. With none given the record goes.
void Segment::SetEndValues(const double* zs, const double* ms, const int32_t* ids) {
  if (!zs && !ms && !ids) {
    ReplaceAttributes(nullptr);
    return;
  }
  if (m_attributes)
    *m_attributes = SegmentAttributes(zs, ms, ids);
  else
    m_attributes = new SegmentAttributes(zs, ms, ids);
}

void Segment::FreeIfBare() {
  // The clearing is a virtual call through the interface, so a derived class that overrides it has
  // its own version run. The other places that clear through the interface rely on the same.
  if (m_attributes && IsBare(*m_attributes)) static_cast<IAttributeAwareness*>(this)->ClearAttributesAndAwareness();
}

// False means the length cannot be used: the class refused, the 3D interface is absent, or the
// result is NaN. A length of zero counts as a success, so callers that divide by it test for zero
// themselves.
bool Segment::SegmentLength(bool use3D, double* length) {
  ErrorRecordScope keep;  // an empty segment's refusal is no failure of the caller
  double l = c_NaN;
  HRESULT hr = E_NOINTERFACE;
  if (use3D) {
    ComPtr<ICurve3D> c3;
    if (SUCCEEDED(c3.QueryFrom(Self()))) hr = c3->get_Length3D(&l);
  } else {
    hr = Self()->get_Length(&l);
  }
  *length = l;
  return SUCCEEDED(hr) && !std::isnan(l);
}


// ---- IGeometry and ICurve ----------------------------------------------------------------

HRESULT Segment::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = kovaGeometry1Dimension;
  return S_OK;
}

HRESULT Segment::get_SpatialReference(ISpatialReference** sr) {
  if (!sr) return E_POINTER;
  *sr = m_spatialReference;
  if (*sr) (*sr)->AddRef();
  return S_OK;
}

HRESULT Segment::putref_SpatialReference(ISpatialReference* sr) {
  SetSpatialReference(sr);
  return S_OK;
}

namespace {
// A new result object, filled by the class's query and handed out only when that succeeds.
template <class I, class Fill>
HRESULT HandOutFilled(I** out, ComPtr<I> object, Fill fill) {
  // A success code other than S_OK passes through together with the object. On a failure *out is
  // not touched, which is why the callers set it to null first.
  HRESULT hr = fill(object.Get());
  if (FAILED(hr)) return hr;
  *out = object.Detach();
  return hr;
}
}  // namespace

HRESULT Segment::get_Envelope(IEnvelope** envelope) {
  if (!envelope) return E_POINTER;
  *envelope = nullptr;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    ComPtr<IEnvelope> e;
    e.Attach(static_cast<IEnvelope3*>(new Envelope(static_cast<IUnknown*>(nullptr))));
    return HandOutFilled(envelope, e, [&](IEnvelope* x) { return Self()->QueryEnvelope(x); });
  });
}

HRESULT Segment::get_FromPoint(IPoint** from) { return HandOutEndPoint(from, true); }
HRESULT Segment::get_ToPoint(IPoint** to) { return HandOutEndPoint(to, false); }

HRESULT Segment::HandOutEndPoint(IPoint** point, bool from) {
  if (!point) return E_POINTER;
  *point = nullptr;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    return HandOutFilled(point, Segment::NewPoint(), [&](IPoint* p) {
      return from ? Self()->QueryFromPoint(p) : Self()->QueryToPoint(p);
    });
  });
}

HRESULT Segment::QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                             ILine* normal) {
  return g_SegmentQueryNormal(Self(), extension, distance, asRatio, length, normal);
}

// ---- IProximityOperator, IClone, ITransform2D ---------------------------------------------

HRESULT Segment::ReturnNearestPoint(IProximityOperator* self, IPoint* p, kovaSegmentExtension extension,
                                    IPoint** nearest) {
  if (!p || !nearest) return E_POINTER;
  *nearest = nullptr;
  return vxGuard(this, IID_IProximityOperator, [&]() -> HRESULT {
    return HandOutFilled(nearest, Segment::NewPoint(), [&](IPoint* out) {
      return self->QueryNearestPoint(p, extension, out);
    });
  });
}

HRESULT Segment::ReturnDistance(IGeometry* other, double* distance) {
  return g_SegmentReturnDistance(this, static_cast<ITopologicalSegment2*>(this), other, distance);
}

// Tests for the same object, not for equal content: two equal lines at different addresses give
// VARIANT_FALSE. The S_FALSE that goes with it is a success code.
HRESULT Segment::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!other || !identical) return E_POINTER;
  bool same = other == static_cast<IClone*>(this);
  *identical = Bool(same);
  return same ? S_OK : S_FALSE;
}

HRESULT Segment::MoveVector(ILine* vector) { return g_SegmentMoveVector(this, Self(), this, vector); }
HRESULT Segment::Scale(IPoint* origin, double sx, double sy) { return g_SegmentScale(this, this, origin, sx, sy); }
HRESULT Segment::Rotate(IPoint* origin, double angle) { return g_SegmentRotate(this, this, origin, angle); }

HRESULT Segment::ReturnTurnDirection(ISegment* next, LONG* direction) {
  return g_SegmentReturnTurnDirection(this, Self(), next, direction);
}

HRESULT Segment::EnvelopeIntersection(IEnvelope* envelope, VARIANT_BOOL option, double* alongSegment,
                                      double* alongBoundary, LONG* count, LONG* relation) {
  return g_SegmentEnvelopeIntersection(this, envelope, option, alongSegment, alongBoundary, count, relation);
}

HRESULT Segment::BreakOverlap(ITopologicalSegment* other, ITopologicalSegment* source, ITopologicalSegment** pieces,
                              LONG* configuration) {
  return g_SegmentBreakOverlap(static_cast<ITopologicalSegment2*>(this), other, source, pieces, configuration);
}

// True means there is no geometry to copy: the source is null, is no geometry, or is empty. For an
// empty geometry sr is still asked for, so the assigning class can take over its reference. The
// flag starts as true, so a source that does not answer the question also reads as empty.
bool Segment::ReadAssignedGeometry(IClone* source, ComPtr<ISpatialReference>& sr) {
  ComPtr<IGeometry> g;
  if (!source || FAILED(g.QueryFrom(source))) return true;
  g->get_SpatialReference(sr.Address());
  VARIANT_BOOL empty = VARIANT_TRUE;
  g->get_IsEmpty(&empty);
  return empty != VARIANT_FALSE;
}

// ---- Output geometries -------------------------------------------------------------------

void Segment::CleanGeometry(IGeometry* output) const {
  if (!output) return;
  ComPtr<IAttributeAwareness> aa;
  // Old attributes are cleared first and this segment's awareness is put afterwards; the reverse
  // order would wipe it out again. The from end's mask stands for both ends, as the awareness
  // setters below write the two alike.
  if (SUCCEEDED(aa.QueryFrom(output))) {
    aa->ClearAttributesAndAwareness();
    if (m_attributes) aa->put_AttributeAwareness(m_attributes->from.awareness);
  }
  output->SetEmpty();
  output->putref_SpatialReference(m_spatialReference);
}

// Passes on awareness only: unlike CleanGeometry it neither empties the output nor changes its
// spatial reference. False means nothing was put, because this segment has no record or the output
// has no awareness interface.
bool Segment::AssimilateGeometry(IGeometry* output) const {
  if (!m_attributes || !output) return false;
  ComPtr<IAttributeAwareness> aa;
  if (FAILED(aa.QueryFrom(output))) return false;
  aa->put_AttributeAwareness(m_attributes->from.awareness);
  return true;
}

// ---- Equality of the segment-level state ---------------------------------------------------

bool Segment::IsSegmentEqual(const Segment& other) const {
  if (this == &other) return true;
  if (!g_SpatialReferencesAreEqual(m_spatialReference, other.m_spatialReference, false, false)) return false;
  // A bare record counts as no record, so a segment that once held attributes can equal one that
  // never did. When either side is free the answer is settled by whether both are; the bitwise
  // comparison is for two records with content.
  bool mineFree = !m_attributes || IsBare(*m_attributes);
  bool theirsFree = !other.m_attributes || IsBare(*other.m_attributes);
  if (mineFree || theirsFree) return mineFree == theirsFree;
  return m_attributes->from.BitwiseEqual(other.m_attributes->from) &&
         m_attributes->to.BitwiseEqual(other.m_attributes->to);
}

namespace {
// The other segment's two ends, or false when it is no segment.
bool OtherEnds(IClone* other, PointAttributes& from, PointAttributes& to) {
  ComPtr<ISegment> s;
  if (!other || FAILED(s.QueryFrom(other))) return false;
  _kovaPointAttributes f{c_NaN, c_NaN, 0, 0}, t{c_NaN, c_NaN, 0, 0};
  s->QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &f, &t);
  from = FromRecord(f);
  to = FromRecord(t);
  return true;
}

bool EndFree(const PointAttributes& p) { return p.awareness == 0 && p.DefinedMask() == 0; }
}  // namespace

// Compares the end attributes only; the spatial reference is left out, unlike in the two
// IsSegmentEqual overloads. Without a record here, the other segment must have neither values nor
// awareness at either end.
bool Segment::IsSegmentEqualTol(IClone* other) const {
  PointAttributes f = PointAttributes::Empty(), t = PointAttributes::Empty();
  if (!OtherEnds(other, f, t)) return false;
  if (!m_attributes) return EndFree(f) && EndFree(t);
  return f.Compare(m_attributes->from, true) == 0 && t.Compare(m_attributes->to, true) == 0;
}

// Reads the other side through its interfaces, so it need not be a Segment of this library. An
// object that is no geometry or no segment is simply unequal. The spatial references are compared
// first, then both ends.
bool Segment::IsSegmentEqual(IClone* other) const {
  ComPtr<IGeometry> g;
  if (!other || FAILED(g.QueryFrom(other))) return false;
  ComPtr<ISpatialReference> sr;
  g->get_SpatialReference(sr.Address());
  if (!g_SpatialReferencesAreEqual(m_spatialReference, sr.Get(), false, false)) return false;
  PointAttributes f = PointAttributes::Empty(), t = PointAttributes::Empty();
  if (!OtherEnds(other, f, t)) return false;
  if (!m_attributes) return EndFree(f) && EndFree(t);
  return f.IsEqual(m_attributes->from) && t.IsEqual(m_attributes->to);
}

// ---- ISegment: end attributes ---------------------------------------------------------------

HRESULT Segment::QueryAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* from,
                                 _kovaPointAttributes* to) {
  // Only the fields asked for are written: with values but not awareness, out->awareness keeps
  // what the caller had there. Without a record the values are empty and the awareness is set to 0
  // explicitly, whatever Empty() brings along.
  auto give = [&](const PointAttributes* source, _kovaPointAttributes* out) {
    if (!out) return;
    PointAttributes p = source ? *source : PointAttributes::Empty();
    if (!source) p.awareness = 0;
    if (values) {
      out->z = p.z;
      out->m = p.m;
      out->id = p.id;
    }
    if (awareness) out->awareness = p.awareness;
  };
  give(m_attributes ? &m_attributes->from : nullptr, from);
  give(m_attributes ? &m_attributes->to : nullptr, to);
  return S_OK;
}

// Values are written end by end, and a null end keeps its own. Awareness goes to both ends at
// once, even when only one is passed. Finally a record that this has left bare is dropped.
HRESULT Segment::PutAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* from,
                               _kovaPointAttributes* to) {
  if (!from && !to) return S_OK;
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    // Without a record, one is made only if there is something to keep: a defined value or a
    // nonzero awareness that the flags let through. Putting empty values on a plain segment
    // therefore allocates nothing.
    if (!m_attributes) {
      auto wanted = [&](const _kovaPointAttributes* r) {
        return r && ((values && FromRecord(*r).DefinedMask() != 0) || (awareness && r->awareness != 0));
      };
      if (!wanted(from) && !wanted(to)) return S_OK;
    }
    SegmentAttributes& a = EnsureAttributes();
    if (values) {
      if (from) a.from.SetAttributes(FromRecord(*from));
      if (to) a.to.SetAttributes(FromRecord(*to));
    }
    if (awareness) {
      // A missing end counts as all ones, so the other decides alone: from 3 and to 1 give 3 & 1 =
      // 1, while from 3 without a to end gives 3 & 255 = 3.
      uint8_t mask = static_cast<uint8_t>((from ? from->awareness : 0xFF) & (to ? to->awareness : 0xFF));
      a.from.awareness = a.to.awareness = mask;
    }
    FreeIfBare();
    return S_OK;
  });
}

HRESULT Segment::get_VertexAttributeAware(kovaGeometryAttributes attribute, VARIANT_BOOL* aware) {
  return AnswerAware(Awareness(), attribute, aware);
}

HRESULT Segment::put_VertexAttributeAware(kovaGeometryAttributes attribute, VARIANT_BOOL aware) {
  // Switching awareness off on a segment without a record changes nothing, so no record is created
  // for it.
  if (!m_attributes && !aware) return S_OK;
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    SegmentAttributes& a = EnsureAttributes();
    a.from.SetAware(attribute, aware != 0);
    a.to.SetAware(attribute, aware != 0);
    // Switching off the last awareness of a record without values leaves it bare, and it is
    // dropped here.
    FreeIfBare();
    return S_OK;
  });
}

// S_OK needs the attribute at one end only. Whoever needs it at both ends must read both flags, as
// BothEndsHave does. Either flag may be null.
HRESULT Segment::HasVertexAttributes(kovaGeometryAttributes attribute, VARIANT_BOOL* atFrom, VARIANT_BOOL* atTo) {
  bool f = m_attributes && !m_attributes->from.GetAttributeEmpty(attribute);
  bool t = m_attributes && !m_attributes->to.GetAttributeEmpty(attribute);
  if (atFrom) *atFrom = Bool(f);
  if (atTo) *atTo = Bool(t);
  return f || t ? S_OK : S_FALSE;
}

namespace {
bool IsAttributeCode(LONG attribute) {
  return attribute == kovaAttrZ || attribute == kovaAttrM || attribute == kovaAttrPointID;
}
}  // namespace

HRESULT Segment::QueryVertexAttributes(kovaGeometryAttributes attribute, double* from, double* to) {
  // Without a record the attribute's own empty value is given, so reading never creates a record
  // and never fails.
  double f = m_attributes ? m_attributes->from.GetAttribute(attribute) : PointAttributes::s_GetEmptyAttribute(attribute);
  double t = m_attributes ? m_attributes->to.GetAttribute(attribute) : PointAttributes::s_GetEmptyAttribute(attribute);
  if (from) *from = f;
  if (to) *to = t;
  return S_OK;
}

HRESULT Segment::PutVertexAttributes(kovaGeometryAttributes attribute, double from, double to) {
  // A code other than Z, M or point ID is ignored with S_OK and not refused.
  if (!IsAttributeCode(attribute)) return S_OK;
  if (!m_attributes && PointAttributes::s_IsAttributeEmpty(attribute, from) &&
      PointAttributes::s_IsAttributeEmpty(attribute, to))
    return S_OK;
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    EnsureAttributes().SetAttributes(attribute, from, to);
    FreeIfBare();
    return S_OK;
  });
}

// Reconciles the joint between this segment's to end and the from end of next. Our end is changed
// in place; theirs is a copy, so it has to be written back, and only when it changed. Values alone
// are exchanged, not awareness.
HRESULT Segment::SynchronizeEmptyAttributes(ISegment* next) {
  if (!next) return E_POINTER;
  LONG aware = 0;
  static_cast<IAttributeAwareness*>(this)->get_AttributeAwareness(&aware);
  // This segment leads: when it has no awareness or no record nothing happens, even if next has
  // values to offer.
  if (aware == 0 || !m_attributes) return S_OK;
  _kovaPointAttributes r{c_NaN, c_NaN, 0, 0};
  next->QueryAttributes(VARIANT_TRUE, VARIANT_FALSE, &r, nullptr);
  PointAttributes theirs = FromRecord(r);
  bool mineChanged = false, theirsChanged = false;
  m_attributes->to.OverrideNaNs(theirs, &mineChanged, &theirsChanged);
  if (theirsChanged) {
    _kovaPointAttributes back = ToRecord(theirs);
    next->PutAttributes(VARIANT_TRUE, VARIANT_FALSE, &back, nullptr);
  }
  return S_OK;
}

// ---- ISegmentZ, ISegmentM, ISegmentID ---------------------------------------------------------

HRESULT Segment::GetZs(double* from, double* to) { return Self()->QueryVertexAttributes(kovaAttrZ, from, to); }
// Like the other Z, M and ID accessors this goes through Self(), so a class that overrides the
// general attribute methods covers these as well.
HRESULT Segment::SetZs(double from, double to) { return Self()->PutVertexAttributes(kovaAttrZ, from, to); }
HRESULT Segment::GetMs(double* from, double* to) { return Self()->QueryVertexAttributes(kovaAttrM, from, to); }
HRESULT Segment::SetMs(double from, double to) { return Self()->PutVertexAttributes(kovaAttrM, from, to); }

// IDs travel as doubles, which hold every 32-bit integer exactly. The way back uses a saturating
// conversion, because a plain cast is undefined for a double outside the range of LONG.
HRESULT Segment::GetIDs(LONG* from, LONG* to) {
  double f = 0, t = 0;
  HRESULT hr = Self()->QueryVertexAttributes(kovaAttrPointID, &f, &t);
  if (from) *from = WKS::SaturatingInt32(f);
  if (to) *to = WKS::SaturatingInt32(t);
  return hr;
}

HRESULT Segment::SetIDs(LONG from, LONG to) {
  return Self()->PutVertexAttributes(kovaAttrPointID, static_cast<double>(from), static_cast<double>(to));
}

// ---- IAttributeAwareness --------------------------------------------------------------------

HRESULT Segment::get_AttributeAwareness(LONG* mask) {
  if (!mask) return E_POINTER;
  *mask = Awareness();
  return *mask ? S_OK : S_FALSE;
}

// Bits above the low eight are an error, while unsupported bits within them are dropped silently.
// If no supported bit is left, a record with values loses only its awareness, and one without
// values is cleared away.
HRESULT Segment::put_AttributeAwareness(LONG mask) {
  if (mask & ~0xFF) return Error(E_INVALIDARG, c_msgAwarenessBits, 0, IID_IAttributeAwareness);
  LONG supported = mask & c_SupportedPointPolyAttributes;
  if (supported == 0) {
    if (!m_attributes) return S_OK;
    if (AllValuesEmpty(*m_attributes)) return static_cast<IAttributeAwareness*>(this)->ClearAttributesAndAwareness();
    m_attributes->from.awareness = m_attributes->to.awareness = 0;
    return S_OK;
  }
  return vxGuard(this, IID_IAttributeAwareness, [&]() -> HRESULT {
    SegmentAttributes& a = EnsureAttributes();
    a.from.awareness = a.to.awareness = static_cast<uint8_t>(supported);
    return S_OK;
  });
}

// The union of the two ends: with Z and M at the from end and only Z at the to end the answer is Z
// and M. S_FALSE goes with an empty mask.
HRESULT Segment::get_AttributeDefined(LONG* mask) {
  if (!mask) return E_POINTER;
  *mask = m_attributes ? (m_attributes->from.DefinedMask() | m_attributes->to.DefinedMask()) : 0;
  return *mask ? S_OK : S_FALSE;
}

// The intersection of the two ends: in the same case, Z and M against Z alone, the answer is Z.
// Only these attributes have a value at both ends.
HRESULT Segment::get_AttributeSimple(LONG* mask) {
  if (!mask) return E_POINTER;
  *mask = m_attributes ? (m_attributes->from.DefinedMask() & m_attributes->to.DefinedMask()) : 0;
  return *mask ? S_OK : S_FALSE;
}

// When DropAttributes returns true the whole record is cleared; otherwise it stays with whatever
// it still holds.
HRESULT Segment::DropAttribute(LONG mask) {
  if (m_attributes && m_attributes->DropAttributes(mask))
    static_cast<IAttributeAwareness*>(this)->ClearAttributesAndAwareness();
  return S_OK;
}

HRESULT Segment::ClearAttributesAndAwareness() {
  ReplaceAttributes(nullptr);
  return S_OK;
}

// ---- End attributes for the classes -------------------------------------------------------

void Segment::SetAttributesEmpty() {
  if (!m_attributes) return;
  // Without awareness an emptied record would be bare, so it is removed altogether. With awareness
  // it must stay, and only the values go.
  if (m_attributes->from.awareness == 0 && m_attributes->to.awareness == 0) {
    static_cast<IAttributeAwareness*>(this)->ClearAttributesAndAwareness();
    return;
  }
  m_attributes->from.SetAttributesEmpty(c_SupportedPointPolyAttributes);
  m_attributes->to.SetAttributesEmpty(c_SupportedPointPolyAttributes);
}

void Segment::ReverseAttributes() {
  if (!m_attributes || AllValuesEmpty(*m_attributes)) return;
  // The copy is needed because the next line overwrites the from end, whose values the to end is
  // still to receive.
  PointAttributes f = m_attributes->from;
  m_attributes->from.SetAttributes(m_attributes->to);
  m_attributes->to.SetAttributes(f);
}

// Gives the point both values and awareness of the chosen end. A segment without a record leaves
// the point as it is and does not clear it.
void Segment::GetEndPointAttributes(IPoint* point, bool from) const {
  if (!m_attributes || !point) return;
  ComPtr<IPointAttributes> pa;
  if (FAILED(pa.QueryFrom(point))) return;
  _kovaPointAttributes r = ToRecord(from ? m_attributes->from : m_attributes->to);
  pa->PutAttributes(VARIANT_TRUE, VARIANT_TRUE, &r);
}

// A point with at least one defined attribute writes to the chosen end, creating the record if
// need be. A point with none empties that end; if the other end is empty too and neither end has
// awareness, the whole record goes.
void Segment::PutEndAttributes(IPoint* point, bool from) {
  ErrorRecordScope keep;  // reading an attribute the point is not aware of is no failure here
  if (DefinedMaskOf(point) != 0) {
    SegmentAttributes& a = EnsureAttributes();
    (from ? a.from : a.to).SetAttributes(point);
    return;
  }
  if (!m_attributes) return;
  PointAttributes& end = from ? m_attributes->from : m_attributes->to;
  const PointAttributes& other = from ? m_attributes->to : m_attributes->from;
  if (m_attributes->from.awareness == 0 && m_attributes->to.awareness == 0 && other.DefinedMask() == 0)
    static_cast<IAttributeAwareness*>(this)->ClearAttributesAndAwareness();
  else
    end.SetAttributesEmpty(c_SupportedPointPolyAttributes);
}

void Segment::PutEndPointAttributes(IPoint* from, IPoint* to) {
  ErrorRecordScope keep;
  // One point with a defined attribute is enough for a record. When neither has any, the old
  // values are emptied but awareness is kept, and a segment without a record stays without.
  if (DefinedMaskOf(from) == 0 && DefinedMaskOf(to) == 0) {
    if (m_attributes) SetAttributesEmpty();
    return;
  }
  SegmentAttributes& a = EnsureAttributes();
  a.from.SetAttributes(from);
  a.to.SetAttributes(to);
}

// Bounds are written only for attributes the from end is aware of; for the others the envelope
// keeps what it had. Awareness without values still writes, with whatever the record's minimum and
// maximum give.
void Segment::ApplyAttributeBounds(IEnvelope* envelope) const {
  if (!m_attributes || !envelope) return;
  if (m_attributes->from.awareness & kovaAttrZ) {
    envelope->put_ZMin(m_attributes->_Min(kovaAttrZ));
    envelope->put_ZMax(m_attributes->_Max(kovaAttrZ));
  }
  if (m_attributes->from.awareness & kovaAttrM) {
    envelope->put_MMin(m_attributes->_Min(kovaAttrM));
    envelope->put_MMax(m_attributes->_Max(kovaAttrM));
  }
}

// ---- ISegment: vertex-attribute queries ----------------------------------------------------------

HRESULT Segment::GetVertexAttributeAtDistance(kovaGeometryAttributes attribute, double distance, VARIANT_BOOL asRatio,
                                              double* value) {
  if (!value) return E_POINTER;
  if (!m_attributes) {
    *value = PointAttributes::s_GetEmptyAttribute(attribute);
    return S_OK;
  }
  double t = distance;
  if (!asRatio) {
    double length = 0;
    bool measured = SegmentLength(false, &length);
    // A distance of 5 on a length of 20 gives the ratio 0.25. A segment that cannot be measured or
    // has zero length has no such ratio, and the value at ratio 0 is given.
    t = measured && length != 0 ? distance / length : 0.0;
  }
  *value = m_attributes->InterpolateAttribute(attribute, t);
  return S_OK;
}

// The reverse of the query above: from a value to its place. NaN with S_OK means that no place was
// found, whether for want of a record or because the value is the empty one.
HRESULT Segment::GetDistanceAtVertexAttribute(kovaGeometryAttributes attribute, double value, VARIANT_BOOL asRatio,
                                              double* distance) {
  if (!distance) return E_POINTER;
  *distance = c_NaN;
  if (!m_attributes || PointAttributes::s_IsAttributeEmpty(attribute, value)) return S_OK;
  double ratio = c_NaN;
  m_attributes->AttributeAsRatio(attribute, value, &ratio);
  // NaN and infinity are handed back unscaled even when a distance is wanted, since other methods
  // here read infinity as a value found along the whole segment. A finite ratio is scaled: 0.25 on
  // a length of 40 gives 10.
  if (asRatio || std::isnan(ratio) || std::isinf(ratio)) {
    *distance = ratio;
    return S_OK;
  }
  double length = c_NaN;
  SegmentLength(false, &length);
  *distance = ratio * length;
  return S_OK;
}

namespace {
bool BothEndsHave(ISegment* s, kovaGeometryAttributes attribute) {
  VARIANT_BOOL f = VARIANT_FALSE, t = VARIANT_FALSE;
  s->HasVertexAttributes(attribute, &f, &t);
  return f && t;
}
}  // namespace

// Answers 0 when an end lacks the attribute or the value does not occur, 1 for a finite ratio and
// 2 for an infinite one, where no single place can be named.
HRESULT Segment::VertexAttributeOn(kovaGeometryAttributes attribute, double value, LONG* where) {
  if (!where) return E_POINTER;
  *where = 0;
  if (!BothEndsHave(Self(), attribute)) return S_OK;
  double ratio = c_NaN;
  if (!m_attributes->AttributeAsRatio(attribute, value, &ratio)) return S_OK;
  *where = std::isinf(ratio) ? 2 : 1;
  return S_OK;
}

// S_OK with both parts null means there is no single place to split at: an end lacks the
// attribute, or the ratio is NaN or infinite. Callers must test the pointers and not only the
// code.
HRESULT Segment::SplitAtVertexAttribute(kovaGeometryAttributes attribute, double value, ISegment** fromPart,
                                        ISegment** toPart) {
  if (!fromPart || !toPart) return E_POINTER;
  *fromPart = *toPart = nullptr;
  if (!BothEndsHave(Self(), attribute)) return S_OK;
  double ratio = c_NaN;
  Self()->GetDistanceAtVertexAttribute(attribute, value, VARIANT_TRUE, &ratio);
  if (std::isnan(ratio) || std::isinf(ratio)) return S_OK;
  HRESULT hr = Self()->SplitAtDistance(ratio, VARIANT_TRUE, fromPart, toPart);
  if (FAILED(hr)) {
    // Nothing half made stays with the caller.
    for (ISegment** part : {fromPart, toPart})
      if (*part) (*part)->Release(), *part = nullptr;
  }
  return hr;
}

// A null part with S_OK is a regular answer here as well: an end lacks the attribute, the range
// gives no ratios, or the subcurve is no segment. Only a failure of GetSubcurve itself is reported
// as one.
HRESULT Segment::GetSubSegmentBetweenVertexAttributes(kovaGeometryAttributes attribute, double from, double to,
                                                      ISegment** part) {
  if (!part) return E_POINTER;
  *part = nullptr;
  if (!BothEndsHave(Self(), attribute)) return S_OK;
  double r1 = c_NaN, r2 = c_NaN;
  if (!m_attributes->AttributesAsRatios(attribute, from, to, &r1, &r2)) return S_OK;
  ComPtr<ICurve> curve;
  HRESULT hr = Self()->GetSubcurve(r1, r2, VARIANT_TRUE, curve.Address());
  if (FAILED(hr)) return hr;
  ComPtr<ISegment> s;
  if (curve) s.QueryFrom(curve.Get());
  *part = s.Detach();
  return S_OK;
}

HRESULT Segment::GetPointsAtVertexAttribute(kovaGeometryAttributes attribute, double value, double lateralOffset,
                                            IPointCollection** points) {
  if (!points) return E_POINTER;
  *points = nullptr;
  VARIANT_BOOL f = VARIANT_FALSE, t = VARIANT_FALSE;
  Self()->HasVertexAttributes(attribute, &f, &t);
  // One end with the attribute is enough to go on here, where the splitting and subsegment methods
  // ask for both. Without any, the caller gets S_OK and a null collection.
  if (!f && !t) return S_OK;
  double ratio = c_NaN;
  if (!m_attributes || !m_attributes->AttributeAsRatio(attribute, value, &ratio)) return S_OK;
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    ComPtr<IPointCollection> collection;
    Multipoint* mp = new Multipoint(static_cast<IUnknown*>(nullptr));
    collection.Attach(static_cast<IPointCollection*>(mp));
    ComPtr<IAttributeAwareness> aa;
    if (SUCCEEDED(aa.QueryFrom(collection.Get()))) aa->put_AttributeAwareness(Awareness());
    // The second entry is preset for the infinite case. A ratio of 0.3 gives one point at 0.3; an
    // infinite ratio gives two, at 0 and at 1, so the ends stand for the whole segment.
    double ratios[2] = {ratio, 1.0};
    int n = 1;
    if (std::isinf(ratio)) ratios[0] = 0.0, n = 2;
    for (int i = 0; i < n; ++i) {
      ComPtr<IPoint> p;
      HRESULT hr = S_OK;
      if (lateralOffset == 0.0) {
        p = Segment::NewPoint();
        hr = Self()->QueryPoint(kovaNoExtension, ratios[i], VARIANT_TRUE, p.Get());
      } else {
        // The offset point is the far end of a normal whose length is the offset. As it comes from
        // that helper line and not from this segment's own point query, the requested value is put
        // on it explicitly.
        ComPtr<ILine> normal;
        if (FAILED(hr = normal.CreateInstance(CLSID_Line))) return hr;
        hr = Self()->QueryNormal(kovaNoExtension, ratios[i], VARIANT_TRUE, lateralOffset, normal.Get());
        if (hr == S_OK) {
          p = Segment::NewPoint();
          normal->QueryToPoint(p.Get());
          p->put_VertexAttribute(attribute, value);
        }
      }
      // S_FALSE ends the call as well, so a caller can receive a success code together with a null
      // collection.
      if (hr != S_OK) return hr;  // the collection goes with the holder: nothing is handed out
      collection->AddPoint(p.Get(), nullptr, nullptr);
    }
    *points = collection.Detach();
    return S_OK;
  });
}

// The public entry measures in the plane (false); distances along a 3D length reach the shared
// method below through its last argument.
HRESULT Segment::InterpolateVertexAttributes(double distance, VARIANT_BOOL asRatio, IPoint* point) {
  return BasicInterpolateVertexAttributes(distance, asRatio, point, false);
}

// ---- Interpolation onto points and pieces -------------------------------------------------------

HRESULT Segment::BasicInterpolateVertexAttributes(double distance, VARIANT_BOOL asRatio, IPoint* point, bool use3D) {
  if (!point) return E_POINTER;
  ComPtr<IPointAttributes> pa;
  if (FAILED(pa.QueryFrom(point))) return S_OK;
  // With no awareness at either end there is nothing to pass on, and the point is cleared.
  // Otherwise a reused point's old attributes would pass for interpolated ones.
  if (!m_attributes || (m_attributes->from.awareness == 0 && m_attributes->to.awareness == 0)) {
    pa->ClearAttributesAndAwareness();
    return S_OK;
  }
  double t = distance;
  if (!asRatio) {
    double length = 0;
    // No ratio can be formed, so the point keeps the attributes it came with and the call still
    // succeeds. A caller that wants none there must have cleaned the point before.
    if (!SegmentLength(use3D, &length) || length == 0) return S_OK;
    t = distance / length;
  }
  _kovaPointAttributes r = ToRecord(g_SegmentAttributesAt(*m_attributes, t));
  return pa->PutAttributes(VARIANT_TRUE, VARIANT_TRUE, &r);
}

// The first part runs from this segment's from end to the split, the second from there to its to
// end. Both receive the same interpolated record m, so their values agree exactly at the joint. A
// distance of 3 on a length of 12 is the ratio 0.25.
void Segment::InterpolateAttributesForSplit(double distance, bool asRatio, Segment& fromPart, Segment& toPart) {
  if (!m_attributes || AllValuesEmpty(*m_attributes)) return;
  AssimilateGeometry(fromPart.Self());
  AssimilateGeometry(toPart.Self());
  double t = distance;
  if (!asRatio) {
    double length = 0;
    if (!SegmentLength(false, &length) || length == 0) return;
    t = distance / length;
  }
  PointAttributes m = PointAttributes::Empty();
  m_attributes->InterpolateAttributes(t, false, m);
  auto give = [](Segment& part, const PointAttributes& a, const PointAttributes& b) {
    // The awareness put on the part above may already have created its record; then only the ends
    // are set. A part still without one, as when the from end has no awareness, gets a new record.
    if (part.m_attributes) {
      part.m_attributes->from.SetAttributes(a);
      part.m_attributes->to.SetAttributes(b);
    } else {
      part.m_attributes = new SegmentAttributes(a, b);
    }
  };
  give(fromPart, m_attributes->from, m);
  give(toPart, m, m_attributes->to);
}

// Start and length have unit flags of their own: a start of 0.5 as a ratio with a length of 5 on a
// segment of 20 gives t0 = 0.5 and t1 = 0.25. The segment is measured only if one of them is a
// distance. Note that t1 is a share of the length and not the position of the end.
void Segment::InterpolateAttributesForSubsegment(double fromDistance, bool fromAsRatio, double length,
                                                 bool lengthAsRatio, bool assimilate, ISegment* part, bool use3D) {
  if (!m_attributes || !part) return;
  if (assimilate) AssimilateGeometry(part);
  if (m_attributes->from.awareness == 0 && m_attributes->to.awareness == 0) return;
  double t0 = fromDistance, t1 = length;
  if (!fromAsRatio || !lengthAsRatio) {
    double l = 0;
    if (!SegmentLength(use3D, &l) || l == 0) return;
    if (!fromAsRatio) t0 /= l;
    if (!lengthAsRatio) t1 /= l;
  }
  PointAttributes a, b;
  DenseAttributes::Subsegment(*m_attributes, t0, t1, a, b);
  _kovaPointAttributes ra = ToRecord(a), rb = ToRecord(b);
  // Values only: the part's awareness must come from the assimilation above or from an earlier
  // CleanGeometry, as in Line::QueryTangent.
  part->PutAttributes(VARIANT_TRUE, VARIANT_FALSE, &ra, &rb);
}

void Segment::InterpolateAttributesForSplitDivide(double first, double step, bool asRatio, ISegment** pieces,
                                                  LONG count, bool use3D) {
  if (!DenseAttributes::Carried(m_attributes) || count <= 0 || !pieces) return;
  // A first of zero means that the first piece is as long as the others: first 0 and step 5 on a
  // length of 20 both become 0.25. This must precede the division, which turns both into ratios.
  if (first == 0) first = step;
  if (!asRatio) {
    double l = 0;
    if (!SegmentLength(use3D, &l) || l == 0) return;
    first /= l;
    step /= l;
  }
  DenseAttributes::Divided(*m_attributes, first, step, count,
                           [&](LONG k, const PointAttributes& start, const PointAttributes& end) {
                             _kovaPointAttributes rs = ToRecord(start), re = ToRecord(end);
                             ISegment* piece = pieces[k];
                             // A null entry is skipped without disturbing the others, as the
                             // values come by index and not from the piece before.
                             if (!piece) return;
                             if (k == 0) {
                               AssimilateGeometry(piece);
                               piece->PutAttributes(VARIANT_TRUE, VARIANT_FALSE, &rs, &re);
                               return;
                             }
                             // The first piece has been given this segment's awareness. A later
                             // one keeps any awareness it already has, and takes it along with the
                             // values only when it has none.
                             LONG aware = 0;
                             ComPtr<IAttributeAwareness> aa;
                             if (SUCCEEDED(aa.QueryFrom(piece))) aa->get_AttributeAwareness(&aware);
                             piece->PutAttributes(VARIANT_TRUE, aware == 0 ? VARIANT_TRUE : VARIANT_FALSE, &rs, &re);
                           });
}

// The distances need count + 1 entries, since piece i runs from entry i to entry i + 1. Real
// distances are overwritten with ratios, so the caller must not use them as distances afterwards:
// 0, 5, 20 on a length of 20 become 0, 0.25, 1 for two pieces.
void Segment::InterpolateAttributesAtDistances(ULONG count, double* distances, bool asRatio, ISegment** pieces) {
  if (!DenseAttributes::Carried(m_attributes) || count == 0 || !distances || !pieces) return;
  if (!asRatio) {
    double l = 0;
    if (!SegmentLength(false, &l) || l == 0) return;
    for (ULONG i = 0; i <= count; ++i) distances[i] /= l;
  }
  for (ULONG i = 0; i < count; ++i) {
    if (!pieces[i]) continue;
    _kovaPointAttributes a = ToRecord(DenseAttributes::LinearAt(*m_attributes, distances[i]));
    _kovaPointAttributes b = ToRecord(DenseAttributes::LinearAt(*m_attributes, distances[i + 1]));
    pieces[i]->PutAttributes(VARIANT_TRUE, VARIANT_TRUE, &a, &b);
  }
}

// Takes the from end's attributes from one neighbour and the to end's from the other. The same
// segment may be passed for both, as the overlap code does to draw both ends from one source. If
// either offers no awareness interface nothing is changed.
void Segment::InterpolateAttributesBetweenSegments(ISegment* before, ISegment* after) {
  ComPtr<IAttributeAwareness> b, a;
  if (!before || !after || FAILED(b.QueryFrom(before)) || FAILED(a.QueryFrom(after))) return;
  ErrorRecordScope keep;
  LONG bm = 0, am = 0;
  b->get_AttributeAwareness(&bm);
  a->get_AttributeAwareness(&am);
  // Both neighbours' awareness is joined and put before any values, so each end is aware of what
  // either side carries.
  static_cast<IAttributeAwareness*>(this)->put_AttributeAwareness(bm | am);
  auto endFrom = [&](IAttributeAwareness* source, ICurve* onto, bool fromEnd) {
    LONG defined = 0;
    source->get_AttributeDefined(&defined);
    if (defined <= 63) return;
    ComPtr<IPoint> p = Segment::NewPoint();
    if (fromEnd)
      Self()->QueryFromPoint(p.Get());
    else
      Self()->QueryToPoint(p.Get());
    // The end is projected onto the neighbour, and the projected point returns with the attributes
    // the neighbour interpolates there. The neighbour therefore need not end exactly where this
    // segment does.
    ComPtr<IPoint> q = ProjectOnto(onto, p.Get());
    if (fromEnd)
      PutFromPointAttributes(q.Get());
    else
      PutToPointAttributes(q.Get());
  };
  endFrom(b.Get(), before, true);
  endFrom(a.Get(), after, false);
}

// Works on its two arguments alone; this segment's own record is not used. The target always takes
// the source's awareness, but values only when the source has Z or M both defined and aware.
void Segment::SetAttributes(ITopologicalSegment* source, ITopologicalSegment* target) {
  ComPtr<IAttributeAwareness> s, t;
  if (!source || !target || FAILED(s.QueryFrom(source)) || FAILED(t.QueryFrom(target))) return;
  ErrorRecordScope keep;
  LONG aware = 0, defined = 0;
  s->get_AttributeAwareness(&aware);
  s->get_AttributeDefined(&defined);
  t->put_AttributeAwareness(aware);
  if (!(defined & aware & c_ZM)) return;
  ComPtr<IPoint> from = Segment::NewPoint(), to = Segment::NewPoint();
  target->QueryFromPoint(from.Get());
  target->QueryToPoint(to.Get());
  // Each end of the target is projected onto the source and takes the attributes found there, so
  // the two segments may differ in extent. Awareness has been put above and is left out of the
  // final call.
  _kovaPointAttributes rf = ToRecord(AttributesOf(ProjectOnto(source, from.Get()).Get()));
  _kovaPointAttributes rt = ToRecord(AttributesOf(ProjectOnto(source, to.Get()).Get()));
  target->PutAttributes(VARIANT_TRUE, VARIANT_FALSE, &rf, &rt);
}

// The type word is consumed even when it does not match, so the reader stands behind it on return.
// A read that fails and a type that differs give different errors, and only the second names the
// caller's interface.
HRESULT Segment::ReadCurveRecordType(Shape::Reader& reader, int32_t expected, REFIID wrongTypeIid) {
  int32_t type = 0;
  if (!reader.ReadInt32(type)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IKOVASegment);
  if (type != expected) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, wrongTypeIid);
  return S_OK;
}

}  // namespace KOVA
