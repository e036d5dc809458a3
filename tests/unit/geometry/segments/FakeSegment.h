// A straight segment for the tests of the generic segment operations: it answers the segment
// chain, ILine2, ITransform2D, IClone and IAttributeAwareness, and routes the generic methods
// to the generic functions exactly as the segment base does, so that each function is seen
// working through nothing but interfaces. What a test needs to observe (calls of Transform and
// Move, the envelope flag) is counted; what a class could do wrong (ignore a new from point,
// fail a split) can be switched on. Methods no test reaches answer E_NOTIMPL.
#pragma once

#include <cmath>
#include <utility>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "framework/Unknown.h"
#include "geometry/core/Point.h"
#include "geometry/segments/SegmentGeneric.h"
#include "kernel/Vector.h"
#include "vexa/segments.h"
#include "vexa/transformation.h"

namespace vxtest::segments {
// The namespace is inline, so its names are also reached as members of vxtest::segments, without
// naming the inner one.
inline namespace fake_segment_h {

using KOVA::Point;

// Serves two purposes: an undefined Z or M, and, in the X of the from point, an empty segment. NaN
// is unequal even to itself, so tests for it must go through std::isnan.
inline const double kNaN = KOVA::NumericConstants::TheNaN;

// Z, M and ID of one end, with the segment's awareness beside them.
struct EndValues {
  // NaN in Z or M and 0 in the ID mean "not set"; get_AttributeDefined tests for exactly these
  // values, so the defaults here and the tests there must change together.
  double z = kNaN;
  double m = kNaN;
  LONG id = 0;
};

class FakeSegment : public KOVA::Unknown,
                    public ITopologicalSegment2,
                    public ILine2,
                    public ITransform2D,
                    public IClone,
                    public IAttributeAwareness,
                    public KOVA::IKOVASegmentImpl {
 public:
  FakeSegment(WKSPoint from, WKSPoint to) : KOVA::Unknown(nullptr), m_from(from), m_to(to) {}
  // The copy takes the switches, both ends with their values and the awareness. The call counters
  // and lastEnvelopeFlag are left out on purpose of the list and start afresh, so calls made on a
  // copy or a split part are not mixed with those of its source.
  FakeSegment(const FakeSegment& o)
      : KOVA::Unknown(nullptr),
        type(o.type),
        ours(o.ours),
        ignoresNewFrom(o.ignoresNewFrom),
        failsSplit(o.failsSplit),
        lineOnly(o.lineOnly),
        m_from(o.m_from),
        m_to(o.m_to),
        m_ends{o.m_ends[0], o.m_ends[1]},
        m_awareness(o.m_awareness) {
    // At this point m_sr is still null from its initializer, so nothing is released, and the copy
    // gains a reference of its own that its destructor gives back.
    putref_SpatialReference(o.m_sr);
  }
  ~FakeSegment() override {
    if (m_sr) m_sr->Release();
  }

  // ---- what a test sets and reads ----
  kovaGeometryType type = kovaGeometryLine;
  bool ours = true;             // answers IKOVASegmentImpl
  bool ignoresNewFrom = false;  // put_FromPoint keeps the old point, as a bad class might
  // Makes SplitAtDistance return E_FAIL before it creates anything, leaving both out pointers
  // untouched. Clones and split parts inherit the switch.
  bool failsSplit = false;
  bool lineOnly = false;        // answers ILine but not the segment chain, as a line of no segment kind
  int transformCalls = 0;
  int moveCalls = 0;
  // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a test can tell "no flag received
  // yet" from either flag.
  VARIANT_BOOL lastEnvelopeFlag = 7;

  WKSPoint From() const { return m_from; }
  WKSPoint To() const { return m_to; }
  // Each end has its own values, but there is one awareness mask for the whole segment.
  void SetEnds(const EndValues& from, const EndValues& to, LONG awareness) {
    m_ends[0] = from;
    m_ends[1] = to;
    m_awareness = awareness;
  }
  const EndValues& End(int i) const { return m_ends[i]; }
  LONG Awareness() const { return m_awareness; }

  // These accessors add no reference. Going through the named base picks the same interface
  // pointer that InternalQueryInterface hands out for the segment chain, ICurve and IGeometry.
  ITopologicalSegment* Topo() { return static_cast<ITopologicalSegment2*>(this); }
  ISegment* Seg() { return static_cast<ITopologicalSegment2*>(this); }
  ILine* Line() { return static_cast<ILine2*>(this); }
  ICurve* Curve() { return static_cast<ITopologicalSegment2*>(this); }
  IGeometry* Geometry() { return static_cast<ITopologicalSegment2*>(this); }
  ITransform2D* Transform2D() { return this; }

  VX_DELEGATE_IUNKNOWN
  const wchar_t* GetProgID() override { return L"\"kova.FakeSegment\""; }
  const wchar_t* GetHelpFile() override { return KOVA::c_vexaHelpFile; }
  HRESULT InternalQueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // Answered even with lineOnly set: such an object is still a geometry and a curve, and only
    // the three segment interfaces below are withheld.
    if (IsEqualGUID(iid, IID_IGeometry) || IsEqualGUID(iid, IID_ICurve))
      return Hand(static_cast<ITopologicalSegment2*>(this), out);
    if (!lineOnly && (IsEqualGUID(iid, IID_ISegment) || IsEqualGUID(iid, IID_ITopologicalSegment) ||
                      IsEqualGUID(iid, IID_ITopologicalSegment2)))
      return Hand(static_cast<ITopologicalSegment2*>(this), out);
    if (IsEqualGUID(iid, IID_ILine) || IsEqualGUID(iid, IID_ILine2)) return Hand(static_cast<ILine2*>(this), out);
    if (IsEqualGUID(iid, IID_ITransform2D)) return Hand(static_cast<ITransform2D*>(this), out);
    if (IsEqualGUID(iid, IID_IClone)) return Hand(static_cast<IClone*>(this), out);
    if (IsEqualGUID(iid, IID_IAttributeAwareness)) return Hand(static_cast<IAttributeAwareness*>(this), out);
    // With ours off, the query falls through to the base, and a caller sees a segment that does
    // not offer the internal interface.
    if (ours && IsEqualGUID(iid, KOVA::IID_IKOVASegmentImpl))
      return Hand(static_cast<KOVA::IKOVASegmentImpl*>(this), out);
    return KOVA::Unknown::InternalQueryInterface(iid, out);
  }

  // ---- IGeometry ----
  HRESULT get_GeometryType(kovaGeometryType* t) override { return *t = type, S_OK; }
  // The comma operator binds weakest: the assignment happens first, then S_OK becomes the returned
  // value. The other one-line getters work the same way.
  HRESULT get_Dimension(kovaGeometryDimension* d) override { return *d = kovaGeometry1Dimension, S_OK; }
  HRESULT get_SpatialReference(ISpatialReference** sr) override {
    // The caller receives a counted reference and must release it; without a spatial reference it
    // gets null and still S_OK.
    if (m_sr) m_sr->AddRef();
    return *sr = m_sr, S_OK;
  }
  HRESULT putref_SpatialReference(ISpatialReference* sr) override {
    // The new reference is added before the old one is released. In the other order, putting the
    // object already held could destroy it in between if this were its last reference.
    if (sr) sr->AddRef();
    if (m_sr) m_sr->Release();
    m_sr = sr;
    return S_OK;
  }
  HRESULT get_IsEmpty(VARIANT_BOOL* e) override {
    *e = IsEmpty() ? VARIANT_TRUE : VARIANT_FALSE;
    // S_FALSE is a success code too, so SUCCEEDED does not tell the two answers apart; callers
    // must read the flag or compare with S_OK.
    return IsEmpty() ? S_OK : S_FALSE;
  }
  // Marking the X of the from point is enough, because IsEmpty looks at nothing else. The to
  // point, the Z, M and ID values and the awareness stay as they were.
  HRESULT SetEmpty() override { return m_from.X = kNaN, S_OK; }
  HRESULT QueryEnvelope(IEnvelope*) override { return E_NOTIMPL; }
  HRESULT get_Envelope(IEnvelope**) override { return E_NOTIMPL; }
  HRESULT Project(ISpatialReference*) override { return E_NOTIMPL; }
  HRESULT SnapToSpatialReference() override { return E_NOTIMPL; }
  HRESULT GeoNormalize() override { return E_NOTIMPL; }
  HRESULT GeoNormalizeFromLongitude(double) override { return E_NOTIMPL; }

  // ---- ICurve ----
  HRESULT get_Length(double* l) override { return *l = WKS::Distance(m_from, m_to), S_OK; }
  HRESULT get_FromPoint(IPoint**) override { return E_NOTIMPL; }
  HRESULT get_ToPoint(IPoint**) override { return E_NOTIMPL; }
  HRESULT put_FromPoint(IPoint* p) override { return PutEnd(0, p); }
  HRESULT put_ToPoint(IPoint* p) override { return PutEnd(1, p); }
  HRESULT QueryFromPoint(IPoint* p) override { return Fill(p, m_from, m_ends[0]); }
  HRESULT QueryToPoint(IPoint* p) override { return Fill(p, m_to, m_ends[1]); }
  HRESULT QueryPoint(kovaSegmentExtension e, double distance, VARIANT_BOOL asRatio, IPoint* p) override {
    // The ratio for Z, M and ID is worked out from the resulting point, not from the distance
    // argument, so the values fit wherever the extension let the point fall. On a segment from (0,
    // 0) to (10, 0), the point (2.5, 0) gives 25 / 100 = 0.25.
    const WKSPoint at = KOVA::Vector2D::QueryPoint(m_from, m_to, e, distance, asRatio != 0);
    return Fill(p, at, ValuesAt(Ratio(at)));
  }
  HRESULT QueryPointAndDistance(kovaSegmentExtension e, IPoint* in, VARIANT_BOOL asRatio, IPoint* out, double* along,
                                double* from, VARIANT_BOOL* right) override {
    WKSPoint q{kNaN, kNaN}, nearest{kNaN, kNaN};
    in->QueryCoords(&q.X, &q.Y);
    double squared = kNaN, t = kNaN;
    bool isRight = false;
    // The position is requested as a ratio whatever the caller wants, since ValuesAt needs one. It
    // becomes a distance only on the way out: 0.25 on a segment of length 10 is reported as 2.5.
    KOVA::Vector2D::QueryPointAndDistance(e, q, m_from, m_to, true, &nearest, &squared, &t, &isRight);
    if (along) *along = asRatio ? t : t * WKS::Distance(m_from, m_to);
    // The helper delivers the squared distance, hence the root. The three number outputs may be
    // null; the out point may not.
    if (from) *from = std::sqrt(squared);
    if (right) *right = isRight ? VARIANT_TRUE : VARIANT_FALSE;
    return Fill(out, nearest, ValuesAt(t));
  }
  HRESULT QueryTangent(kovaSegmentExtension e, double distance, VARIANT_BOOL asRatio, double length,
                       ILine* tangent) override {
    if (IsEmpty()) return VX_E_EMPTY;
    WKSPoint a, b;
    KOVA::Vector2D::QueryTangent(m_from, m_to, e, distance, asRatio != 0, length, &a, &b);
    Point pa(nullptr), pb(nullptr);
    // Each tangent end gets values for its own place. An end beyond the segment has a ratio
    // outside 0 to 1, and its Z and M are extrapolated.
    Fill(&pa, a, ValuesAt(Ratio(a)));
    Fill(&pb, b, ValuesAt(Ratio(b)));
    return tangent->PutCoords(&pa, &pb);
  }
  HRESULT QueryNormal(kovaSegmentExtension e, double distance, VARIANT_BOOL asRatio, double length,
                      ILine* normal) override {
    return KOVA::g_SegmentQueryNormal(Curve(), e, distance, asRatio, length, normal);
  }
  HRESULT GetSubcurve(double, double, VARIANT_BOOL, ICurve**) override { return E_NOTIMPL; }
  HRESULT ReverseOrientation() override {
    // Points and values are swapped together, so each Z, M and ID stays with its coordinates.
    std::swap(m_from, m_to);
    std::swap(m_ends[0], m_ends[1]);
    return S_OK;
  }
  HRESULT get_IsClosed(VARIANT_BOOL* c) override { return *c = VARIANT_FALSE, S_FALSE; }

  // ---- ISegment ----
  HRESULT QueryAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* from,
                          _kovaPointAttributes* to) override {
    _kovaPointAttributes* r[2] = {from, to};
    for (int i = 0; i < 2; ++i) {
      // Either end may be null when the caller wants just the other one.
      if (!r[i]) continue;
      if (values) r[i]->z = m_ends[i].z, r[i]->m = m_ends[i].m, r[i]->id = m_ends[i].id;
      // The mask is narrowed to its low eight bits here, and both ends report the same one.
      if (awareness) r[i]->awareness = static_cast<BYTE>(m_awareness);
    }
    return S_OK;
  }
  HRESULT PutAttributes(VARIANT_BOOL values, VARIANT_BOOL awareness, _kovaPointAttributes* from,
                        _kovaPointAttributes* to) override {
    _kovaPointAttributes* r[2] = {from, to};
    for (int i = 0; i < 2; ++i) {
      if (!r[i]) continue;
      if (values) m_ends[i] = {r[i]->z, r[i]->m, r[i]->id};
      // There is a single mask for the segment, so when both ends are given, the awareness of the
      // to end is the one that remains.
      if (awareness) m_awareness = r[i]->awareness;
    }
    return S_OK;
  }
  HRESULT get_VertexAttributeAware(kovaGeometryAttributes, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_VertexAttributeAware(kovaGeometryAttributes, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT HasVertexAttributes(kovaGeometryAttributes, VARIANT_BOOL*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT VertexAttributeOn(kovaGeometryAttributes, double, LONG*) override { return E_NOTIMPL; }
  HRESULT QueryVertexAttributes(kovaGeometryAttributes, double*, double*) override { return E_NOTIMPL; }
  HRESULT PutVertexAttributes(kovaGeometryAttributes, double, double) override { return E_NOTIMPL; }
  HRESULT GetVertexAttributeAtDistance(kovaGeometryAttributes, double, VARIANT_BOOL, double*) override {
    return E_NOTIMPL;
  }
  HRESULT GetDistanceAtVertexAttribute(kovaGeometryAttributes, double, VARIANT_BOOL, double*) override {
    return E_NOTIMPL;
  }
  HRESULT SplitAtVertexAttribute(kovaGeometryAttributes, double, ISegment**, ISegment**) override { return E_NOTIMPL; }
  HRESULT GetPointsAtVertexAttribute(kovaGeometryAttributes, double, double, IPointCollection**) override {
    return E_NOTIMPL;
  }
  HRESULT GetSubSegmentBetweenVertexAttributes(kovaGeometryAttributes, double, double, ISegment**) override {
    return E_NOTIMPL;
  }
  HRESULT InterpolateVertexAttributes(double, VARIANT_BOOL, IPoint*) override { return E_NOTIMPL; }
  HRESULT SynchronizeEmptyAttributes(ISegment*) override { return E_NOTIMPL; }
  HRESULT QueryCurvature(double, VARIANT_BOOL, double*, ILine*) override { return E_NOTIMPL; }
  HRESULT ReturnTurnDirection(ISegment* next, LONG* direction) override {
    return KOVA::g_SegmentReturnTurnDirection(this, Seg(), next, direction);
  }
  HRESULT EnvelopeIntersection(IEnvelope* envelope, VARIANT_BOOL option, double* alongSegment, double* alongBoundary,
                               LONG* count, LONG* relation) override {
    return KOVA::g_SegmentEnvelopeIntersection(this, envelope, option, alongSegment, alongBoundary, count, relation);
  }
  HRESULT QueryAreaCorrection(double*) override { return E_NOTIMPL; }
  HRESULT QueryCentroidCorrection(double*, double*, double*) override { return E_NOTIMPL; }
  HRESULT QueryWKSEnvelope(WKSEnvelope*) override { return E_NOTIMPL; }
  HRESULT HorizontalIntersectionCount(WKSPoint*, VARIANT_BOOL*, LONG*) override { return E_NOTIMPL; }
  HRESULT SplitAtDistance(double distance, VARIANT_BOOL asRatio, ISegment** fromPart, ISegment** toPart) override {
    if (failsSplit) return E_FAIL;
    // Brings both ways of asking to a ratio: distance 4 on a segment of length 10 gives 0.4, and
    // with asRatio set 0.4 is taken as it is.
    const double t = asRatio ? distance : distance / WKS::Distance(m_from, m_to);
    const WKSPoint at = KOVA::Vector2D::QueryPoint(m_from, m_to, 0, t, true);
    const EndValues mid = ValuesAt(t);
    // Both parts begin as full copies, and each then has one end replaced by the same point and
    // the same values, so they meet exactly. With Z from 0 to 10 and a ratio of 0.4, the first
    // part ends and the second starts at Z 4. Switches, type, awareness and spatial reference
    // carry over.
    FakeSegment* first = new FakeSegment(*this);
    FakeSegment* second = new FakeSegment(*this);
    first->m_to = at;
    first->m_ends[1] = mid;
    second->m_from = at;
    second->m_ends[0] = mid;
    *fromPart = first->Seg();
    *toPart = second->Seg();
    // Each part leaves with the one reference from its creation, which now belongs to the caller.
    return S_OK;
  }
  HRESULT SplitDivideLength(double, double, VARIANT_BOOL, LONG*, ISegment**) override { return E_NOTIMPL; }
  HRESULT Densify(LONG, double, LONG*, ILine**) override { return E_NOTIMPL; }
  HRESULT MaxDistanceFromLine(WKSPoint*, WKSPoint*, double, double, double, double*, double*, WKSPoint*) override {
    return E_NOTIMPL;
  }
  HRESULT ConvertDistanceMeasureToRatio(double, double*) override { return E_NOTIMPL; }
  HRESULT QueryWKSFromPoint(WKSPoint* p) override { return *p = m_from, S_OK; }
  HRESULT QueryWKSToPoint(WKSPoint* p) override { return *p = m_to, S_OK; }
  HRESULT GeographicShift(double) override { return E_NOTIMPL; }

  // ---- ITopologicalSegment, ITopologicalSegment2 ----
  HRESULT get_YAtX(WKSPoint*, double*) override { return E_NOTIMPL; }
  HRESULT BreakOverlap(ITopologicalSegment* other, ITopologicalSegment* source, ITopologicalSegment** pieces,
                       LONG* configuration) override {
    return KOVA::g_SegmentBreakOverlap(Topo(), other, source, pieces, configuration);
  }
  HRESULT SplitYMonotonic(LONG*, ITopologicalSegment**, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_IsShort(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_IsCounterClockwise2(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT SplitYMonotonicEx(LONG*, ITopologicalSegment**, VARIANT_BOOL*, ITopologicalSegment2**) override {
    return E_NOTIMPL;
  }

  // ---- ILine, ILine2 ----
  HRESULT PutCoords(IPoint* from, IPoint* to) override {
    // Starting from VARIANT_TRUE means that a point whose get_IsEmpty fails without writing an
    // answer counts as empty.
    VARIANT_BOOL e1 = VARIANT_TRUE, e2 = VARIANT_TRUE;
    from->get_IsEmpty(&e1);
    to->get_IsEmpty(&e2);
    // One empty point makes the whole segment empty; the other point is then not stored.
    if (e1 || e2) return SetEmpty();
    // With ignoresNewFrom set, this call too keeps the old from coordinates, though it takes over
    // the Z, M and ID of the new point.
    PutEnd(0, from);
    return PutEnd(1, to);
  }
  HRESULT QueryCoords(IPoint* from, IPoint* to) override {
    QueryFromPoint(from);
    return QueryToPoint(to);
  }
  HRESULT get_Angle(double*) override { return E_NOTIMPL; }
  HRESULT PutWKSCoords(WKSPoint* from, WKSPoint* to) override {
    // Coordinates are written straight to the fields: Z, M and ID remain, and ignoresNewFrom has
    // no effect here.
    m_from = *from;
    m_to = *to;
    return S_OK;
  }
  HRESULT QueryWKSCoords(WKSPoint* from, WKSPoint* to) override {
    *from = m_from;
    *to = m_to;
    return S_OK;
  }

  // ---- ITransform2D ----
  HRESULT Move(double dx, double dy) override {
    // Move shifts the ends itself and does not go through Transform, so the two counters show
    // separately which way a generic function chose.
    ++moveCalls;
    m_from = WKS::Add(m_from, {dx, dy});
    m_to = WKS::Add(m_to, {dx, dy});
    return S_OK;
  }
  HRESULT MoveVector(ILine* v) override { return KOVA::g_SegmentMoveVector(this, Geometry(), this, v); }
  HRESULT Scale(IPoint* origin, double sx, double sy) override {
    return KOVA::g_SegmentScale(this, this, origin, sx, sy);
  }
  HRESULT Rotate(IPoint* origin, double angle) override { return KOVA::g_SegmentRotate(this, this, origin, angle); }
  HRESULT Transform(kovaTransformDirection direction, ITransformation* t) override {
    // Counted before the transformation runs, so a call that fails is counted as well.
    ++transformCalls;
    // Both ends are packed as x, y, x, y and mapped in place in one call. The buffer is written
    // back whatever the result is, and the result code goes to the caller unchanged. Z, M and ID
    // are not touched.
    double xy[4] = {m_from.X, m_from.Y, m_to.X, m_to.Y};
    HRESULT hr = t->TransformPointsFF(direction, 2, xy, xy);
    m_from = {xy[0], xy[1]};
    m_to = {xy[2], xy[3]};
    return hr;
  }

  // ---- IClone ----
  HRESULT Clone(IClone** copy) override {
    *copy = new FakeSegment(*this);
    // The new copy carries one reference, owned by the caller.
    return S_OK;
  }
  HRESULT Assign(IClone*) override { return E_NOTIMPL; }
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }

  // ---- IAttributeAwareness ----
  HRESULT get_AttributeAwareness(LONG* mask) override { return *mask = m_awareness, S_OK; }
  HRESULT put_AttributeAwareness(LONG mask) override { return m_awareness = mask, S_OK; }
  HRESULT get_AttributeDefined(LONG* mask) override {
    *mask = 0;
    // One end with a value is enough to set the bit: Z 5 at the from end and NaN at the to end
    // still reports kovaAttrZ. The awareness mask plays no part.
    for (const EndValues& v : m_ends) {
      if (!std::isnan(v.z)) *mask |= kovaAttrZ;
      if (!std::isnan(v.m)) *mask |= kovaAttrM;
      if (v.id != 0) *mask |= kovaAttrPointID;
    }
    return S_OK;
  }
  HRESULT get_AttributeSimple(LONG*) override { return E_NOTIMPL; }
  HRESULT DropAttribute(LONG) override { return E_NOTIMPL; }
  HRESULT ClearAttributesAndAwareness() override { return E_NOTIMPL; }

  // ---- IKOVASegmentImpl ----
  HRESULT QueryStoredEndPoints(WKSPoint* from, WKSPoint* to) override { return QueryWKSCoords(from, to); }
  HRESULT BasicEnvelopeIntersection(IEnvelope* envelope, VARIANT_BOOL, double*, double*, LONG* count, LONG*,
                                    VARIANT_BOOL flag) override {
    if (!envelope) return E_POINTER;
    // Recorded after the null check, so a refused call leaves the earlier flag in place. The fixed
    // count of 2 is a canned answer; no intersection is computed, and the distance and relation
    // outputs are not written.
    lastEnvelopeFlag = flag;
    if (count) *count = 2;
    return S_OK;
  }

 private:
  // The template keeps the static type of the interface up to the conversion to void*, so the
  // address stored is that of the base the caller chose. The object has several bases at different
  // addresses, and passing plain this would give the wrong one.
  template <class I>
  static HRESULT Hand(I* p, void** out) {
    // A query must return a counted reference; the caller releases it.
    p->AddRef();
    *out = p;
    return S_OK;
  }
  bool IsEmpty() const { return std::isnan(m_from.X); }

  // The ratio of a point of the segment along it.
  double Ratio(const WKSPoint& p) const {
    // Projects the point onto the line through the ends. From (1, 1) to (5, 1), the point (4, 3)
    // gives (3 * 4 + 2 * 0) / 16 = 0.75. The result is not clamped, so points past an end give
    // less than 0 or more than 1.
    const WKSPoint d = WKS::Sub(m_to, m_from);
    const double l2 = WKS::Dot(d, d);
    // The comparison is false for a zero length and also for NaN, so a segment of no length and an
    // empty one both yield 0.
    return l2 > 0 ? WKS::Dot(WKS::Sub(p, m_from), d) / l2 : 0;
  }
  // Z and M linear in the ratio; the ID of an end at that end, else the common one or none.
  EndValues ValuesAt(double t) const {
    const EndValues& a = m_ends[0];
    const EndValues& b = m_ends[1];
    // The end IDs apply only at ratios of exactly 0 and 1. With IDs 7 and 9, the middle gets 0,
    // which means no ID; with 7 at both ends it gets 7.
    const LONG id = t == 0 ? a.id : (t == 1 ? b.id : (a.id == b.id ? a.id : 0));
    // With Z 0 and 4, ratio 0.25 gives 1 and ratio 1.5 gives 6. NaN at either end makes the result
    // NaN at every ratio, since NaN carries through the product even when t is 0.
    return {a.z + t * (b.z - a.z), a.m + t * (b.m - a.m), id};
  }

  HRESULT Fill(IPoint* p, const WKSPoint& at, const EndValues& v) const {
    // Emptied first, so that for a NaN position the caller gets an empty point with S_OK instead
    // of one that still holds its former coordinates.
    p->SetEmpty();
    if (std::isnan(at.X)) return S_OK;
    p->PutCoords(at.X, at.Y);
    KOVA::ComPtr<IPointAttributes> attributes;
    // A point that does not offer IPointAttributes simply receives its coordinates; that is not an
    // error.
    if (SUCCEEDED(attributes.QueryFrom(p))) {
      _kovaPointAttributes r{v.z, v.m, v.id, static_cast<BYTE>(m_awareness)};
      // Values and awareness are both written, so the point takes on the segment's awareness along
      // with its Z, M and ID.
      attributes->PutAttributes(VARIANT_TRUE, VARIANT_TRUE, &r);
    }
    return S_OK;
  }

  HRESULT PutEnd(int i, IPoint* p) {
    if (!p) return E_POINTER;
    // Preset to NaN, so coordinates the point does not write stay NaN; for the from point that
    // makes the segment empty.
    WKSPoint at{kNaN, kNaN};
    p->QueryCoords(&at.X, &at.Y);
    // The switch holds back the coordinates only. The values further down are still stored, and
    // the call reports S_OK as if the point had been accepted.
    if (i == 0 && !ignoresNewFrom) m_from = at;
    if (i == 1) m_to = at;
    KOVA::ComPtr<IPointAttributes> attributes;
    if (SUCCEEDED(attributes.QueryFrom(p))) {
      _kovaPointAttributes r{kNaN, kNaN, 0, 0};
      // Only the values are requested. The awareness of the point is not taken over, so
      // m_awareness changes solely through SetEnds, PutAttributes and put_AttributeAwareness.
      attributes->QueryAttributes(VARIANT_TRUE, VARIANT_FALSE, &r);
      m_ends[i] = {r.z, r.m, r.id};
    }
    return S_OK;
  }

  // A counted reference or null: putref_SpatialReference adds it, and the destructor releases it.
  ISpatialReference* m_sr = nullptr;
  WKSPoint m_from;
  WKSPoint m_to;
  // Index 0 belongs to m_from and index 1 to m_to; PutEnd and the attribute methods rely on this
  // order.
  EndValues m_ends[2];
  LONG m_awareness = 0;
};

// A new fake with the one reference of its creation, held.
inline KOVA::ComPtr<FakeSegment> MakeSegment(WKSPoint from, WKSPoint to) {
  KOVA::ComPtr<FakeSegment> s;
  // Attach takes over the reference that creation already counted. Adding another one here would
  // keep the fake alive after its last holder let go.
  s.Attach(new FakeSegment(from, to));
  return s;
}

// The fake behind a segment pointer a generic function handed out.
inline FakeSegment* AsFake(ITopologicalSegment* s) {
  // Reverses the cast in Topo() step by step. Nothing is checked at run time, so the pointer must
  // really come from a FakeSegment. No reference is added, and the result is valid only as long as
  // the caller holds the segment.
  return static_cast<FakeSegment*>(static_cast<ITopologicalSegment2*>(s));
}

}  // namespace fake_segment_h
}  // namespace vxtest::segments
