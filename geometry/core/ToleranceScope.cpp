/*
 * Puts XY, Z and M tolerances in force on the current thread for the lifetime of a scope object
 * and restores the earlier ones when it ends. ToleranceScope handles XY and may own an
 * AttributeToleranceScope for Z and M; both write to the shared ThreadGlobals record, so nested
 * scopes must end in reverse order of creation. XY comes from a spatial reference if that yields a
 * tolerance, and in the geometry and box forms otherwise from the default grid for the extent.
 * Unless forced, constructors keep a tolerance that is already in force. PairOperand supplies
 * facts about one operand, and the equality functions yield the common reference that the pair
 * constructors accept.
 */
#include "geometry/core/ToleranceScope.h"

#include <cmath>

#include <new>

#include "framework/OwnClasses.h"
#include "framework/ThreadGlobals.h"
#include "framework/ThreadGlobalsInline.h"
#include "framework/Unknown.h"
#include "geometry/core/Envelope.h"
#include "kernel/WKSOps.h"
#include "obcore/obcore.h"
#include "spatialref/UnknownCoordinateSystem.h"
#include "vexa/segments.h"

namespace KOVA {

namespace {

// NaN stands for "no tolerance". Each write to xyTolerance here keeps xyToleranceSet equal to
// !isnan(xyTolerance), and the ToleranceScope destructor relies on that.
const double c_NaN = NumericConstants::TheNaN;

// Null when there is no reference or it lacks the interface; the setters below accept null and
// then leave the tolerance unset.
ComPtr<ISpatialReferenceTolerance> ToleranceOf(ISpatialReference* sr) {
  ComPtr<ISpatialReferenceTolerance> tolerance;
  if (sr) tolerance.QueryFrom(sr);
  return tolerance;
}

ComPtr<ISpatialReference> SpatialReferenceOf(IGeometry* g) {
  ComPtr<ISpatialReference> sr;
  if (g) g->get_SpatialReference(sr.Address());
  return sr;
}

// Block "XY from a tolerance interface".
void SetXYFromTolerance(ThreadGlobals* g, ISpatialReferenceTolerance* tolerance) {
  // Cleared first, so a null interface, a failed call or a NaN answer all end as "not set", which
  // callers test before falling back to the extent.
  g->xyToleranceSet = false;
  g->xyTolerance = c_NaN;
  double v = c_NaN;
  if (tolerance && SUCCEEDED(tolerance->get_XYTolerance(&v)) && !std::isnan(v)) g->xyTolerance = v;
  g->xyToleranceSet = !std::isnan(g->xyTolerance);
}

// The same from the reference: one of the library's coordinate systems is read without a query
// or a reference count (framework/OwnClasses.h).
void SetXYFromReference(ThreadGlobals* g, ISpatialReference* sr) {
  OwnClassKind kind = OwnClassKind::Point;
  void* own = g_OwnClassFace(sr, &kind);
  // The kind has to be tested as well as the pointer: a void* carries no type, and the cast is
  // valid for a coordinate system alone.
  if (own && kind == OwnClassKind::SpatialReference) {
    SetXYFromTolerance(g, static_cast<ISpatialReferenceTolerance*>(own));
    return;
  }
  SetXYFromTolerance(g, ToleranceOf(sr).Get());
}

// Block "XY from an extent": the default grid's tolerance. The grids' refusal of an extent
// that is not a number (the largest grid serves it) is no error of the caller's.
void SetXYFromExtent(ThreadGlobals* g, WKSEnvelope& extent) {
  const double v = g_DefaultGridXYTolerance(extent);
  g->xyTolerance = std::isnan(v) ? c_NaN : v;
  g->xyToleranceSet = !std::isnan(v);
}

// A new envelope holding the geometry's extent and attribute ranges; null when the geometry
// cannot give one.
struct EnvelopeHolder {
  // Owns one reference and releases it at the end of the block, also when QueryEnvelope failed
  // after the object was created.
  Envelope* e = nullptr;
  ~EnvelopeHolder() {
    if (e) static_cast<IEnvelope3*>(e)->Release();
  }
  IEnvelope* get() const { return static_cast<IEnvelope3*>(e); }
};

bool EnvelopeOf(IGeometry* g, EnvelopeHolder& holder) {
  if (!g) return false;
  holder.e = new (std::nothrow) Envelope(static_cast<IUnknown*>(nullptr));
  return holder.e && SUCCEEDED(g->QueryEnvelope(holder.get()));
}

// The x,y extent of the geometry's envelope (empty when it has none). Geometries that keep
// the plain record (IGeometry3) and segments (their own QueryWKSEnvelope) write the same box
// without an envelope object; any other geometry fills a new envelope. The scopes report
// nothing: a refusal on the way leaves the caller's error record alone.
WKSEnvelope ExtentOfInScope(IGeometry* g) {
  WKSEnvelope e = WKS::EmptyEnvelope();
  if (!g) return e;
  ComPtr<IGeometry3> g3;
  ComPtr<ISegment> segment;
  HRESULT hr;
  if (SUCCEEDED(g3.QueryFrom(g))) {
    hr = g3->QueryWKSEnvelope(&e);
  } else if (SUCCEEDED(segment.QueryFrom(g))) {
    hr = segment->QueryWKSEnvelope(&e);
  } else {
    EnvelopeHolder envelope;
    hr = EnvelopeOf(g, envelope) ? envelope.e->QueryWKSCoords(&e) : E_FAIL;
  }
  // A failed call may have written part of the box, so a fresh empty one is returned instead of e.
  return SUCCEEDED(hr) ? e : WKS::EmptyEnvelope();
}

WKSEnvelope ExtentOf(IGeometry* g) {
  ErrorRecordScope keep;
  return ExtentOfInScope(g);
}

// The union of both extents under one error scope.
WKSEnvelope ExtentOf(IGeometry* a, IGeometry* b) {
  ErrorRecordScope keep;
  return WKS::Union(ExtentOfInScope(a), ExtentOfInScope(b));
}

// The two-operand start: nothing while a tolerance is in force, else the common reference's,
// else the default grid's for the extent `extent()` gives, read only then.
template <class Extent>
void SetXYForPair(ThreadGlobals* g, ISpatialReference* common, Extent&& extent) {
  if (g->xyToleranceSet) return;
  if (common) {
    SetXYFromReference(g, common);
    if (g->xyToleranceSet) return;
  }
  // A named variable is needed because SetXYFromExtent takes a non-const reference, to which the
  // lambda's temporary cannot bind.
  WKSEnvelope box = extent();
  SetXYFromExtent(g, box);
}

}  // namespace

// ---- AttributeToleranceScope -------------------------------------------------------------

AttributeToleranceScope::AttributeToleranceScope(LONG attributeMask, bool force, TakeBits) {
  ThreadGlobals* g = GetGlobals();
  // m_mask holds the bits this scope may change. With a request of 3 and a thread mask of 1, the
  // unforced scope takes 2 and leaves the outer value for bit 1 alone; a forced one takes 3.
  m_mask = force ? (attributeMask & 0xFF) : (attributeMask & 0xFF & ~static_cast<LONG>(g->attributeToleranceMask));
  m_savedZTolerance = g->zTolerance;
  m_savedMTolerance = g->mTolerance;
  // Records which of the taken bits were set before. The two saved values mean something only
  // where their bit is set here.
  m_savedBits = g->attributeToleranceMask & static_cast<ULONG>(m_mask);
}

AttributeToleranceScope::AttributeToleranceScope(LONG attributeMask, IGeometry* geometry, bool force)
    : AttributeToleranceScope(attributeMask, force, TakeBits{}) {
  SetByGeometry(m_mask, geometry, false);
}

AttributeToleranceScope::~AttributeToleranceScope() {
  ThreadGlobals* g = GetGlobals();
  ULONG mine = static_cast<ULONG>(m_mask);
  // Touches the scope's own bits alone. With a thread mask of 3, mine 2 and nothing saved, the
  // result is 1: the outer scope's bit survives and this one's goes.
  g->attributeToleranceMask = (g->attributeToleranceMask & ~mine) | m_savedBits;
  if (mine & kovaAttrZ) g->zTolerance = (m_savedBits & kovaAttrZ) ? m_savedZTolerance : c_NaN;
  if (mine & kovaAttrM) g->mTolerance = (m_savedBits & kovaAttrM) ? m_savedMTolerance : c_NaN;
}

void AttributeToleranceScope::SetBySpatialReference(LONG bits, ISpatialReferenceTolerance* tolerance, bool restrict) {
  bits = Restrict(bits, restrict) & (kovaAttrZ | kovaAttrM);
  ThreadGlobals* g = GetGlobals();
  // The bits go first, so an attribute the reference gives no usable tolerance for ends up unset,
  // and a null interface simply clears them.
  g->attributeToleranceMask &= ~static_cast<ULONG>(bits);
  if (!tolerance) return;
  double v = c_NaN;
  if ((bits & kovaAttrZ) && SUCCEEDED(tolerance->get_ZTolerance(&v)) && !std::isnan(v)) {
    g->zTolerance = v;
    g->attributeToleranceMask |= kovaAttrZ;
  }
  // Reset so that the Z tolerance just read cannot be taken for M if the next call succeeds
  // without writing a value.
  v = c_NaN;
  if ((bits & kovaAttrM) && SUCCEEDED(tolerance->get_MTolerance(&v)) && !std::isnan(v)) {
    g->mTolerance = v;
    g->attributeToleranceMask |= kovaAttrM;
  }
}

void AttributeToleranceScope::SetByEnvelope(LONG bits, IEnvelope* extent, bool restrict) {
  bits = Restrict(bits, restrict) & (kovaAttrZ | kovaAttrM);
  if (!extent || !bits) return;
  ComPtr<IAttributeAwareness> aa;
  if (FAILED(aa.QueryFrom(extent))) return;
  LONG aware = 0, simple = 0;
  aa->get_AttributeAwareness(&aware);
  aa->get_AttributeSimple(&simple);
  // An attribute must be both present and simple to have a usable range. Both masks start at 0, so
  // a getter that fails without writing rules its bits out.
  bits &= aware & simple;
  ThreadGlobals* g = GetGlobals();
  double lo = c_NaN, hi = c_NaN;
  if ((bits & kovaAttrZ) && SUCCEEDED(extent->get_ZMin(&lo)) && SUCCEEDED(extent->get_ZMax(&hi))) {
    // The tolerance is the extent's range scaled down by c_SULimit64. A flat range, say Z from 5
    // to 5, gives 0, which still counts as set.
    g->zTolerance = (hi - lo) / c_SULimit64;
    g->attributeToleranceMask |= kovaAttrZ;
  }
  if ((bits & kovaAttrM) && SUCCEEDED(extent->get_MMin(&lo)) && SUCCEEDED(extent->get_MMax(&hi))) {
    g->mTolerance = (hi - lo) / c_SULimit64;
    g->attributeToleranceMask |= kovaAttrM;
  }
}

void AttributeToleranceScope::SetByGeometry(LONG bits, IGeometry* geometry, bool restrict) {
  SetByGeometries(bits, geometry, nullptr, restrict);
}

// Asks a's reference first, then fills what it left open from the envelopes. The reference of b is
// not consulted, and without a nothing changes.
void AttributeToleranceScope::SetByGeometries(LONG bits, IGeometry* a, IGeometry* b, bool restrict) {
  bits = Restrict(bits, restrict) & (kovaAttrZ | kovaAttrM);
  if (!bits || !a) return;
  ThreadGlobals* g = GetGlobals();
  if (ComPtr<ISpatialReference> sr = SpatialReferenceOf(a)) {
    SetBySpatialReference(bits, ToleranceOf(sr.Get()).Get(), false);
    // SetBySpatialReference cleared these bits before setting any, so those set now came from the
    // reference. If bits was 3 and it supplied 1, the envelope is asked for 2 alone.
    bits &= ~static_cast<LONG>(g->attributeToleranceMask);
    if (!bits) return;
  }
  EnvelopeHolder envelope;
  if (!EnvelopeOf(a, envelope)) return;
  if (b) {
    // Only the Z and M ranges widen, and an attribute either one is aware of counts.
    EnvelopeHolder other;
    if (EnvelopeOf(b, other)) envelope.e->UnionAttributes(other.get(), true);
  }
  SetByEnvelope(bits, envelope.get(), false);
}

// Joins the awareness masks of both geometries; a null one, or one that cannot answer, adds
// nothing.
LONG AttributeToleranceScope::s_GetAware(IGeometry* a, IGeometry* b) {
  LONG mask = 0;
  for (IGeometry* g : {a, b}) {
    ComPtr<IAttributeAwareness> aa;
    LONG m = 0;
    if (g && SUCCEEDED(aa.QueryFrom(g)) && SUCCEEDED(aa->get_AttributeAwareness(&m))) mask |= m;
  }
  return mask;
}

// ---- ToleranceScope ----------------------------------------------------------------------

void ToleranceScope::Begin(ISpatialReference* sr, bool force, LONG attributeMask) {
  // The reference is asked for its tolerances only when one is taken from it.
  ComPtr<ISpatialReferenceTolerance> tolerance;
  if (attributeMask) {
    tolerance = ToleranceOf(sr);
    m_attributeScope = new AttributeToleranceScope(attributeMask, force, AttributeToleranceScope::TakeBits{});
    m_attributeScope->SetBySpatialReference(m_attributeScope->m_mask, tolerance.Get(), false);
  }
  // Saved before the early return below, because the destructor writes this value back even if the
  // constructor changed nothing.
  m_savedXYTolerance = m_globals->xyTolerance;
  if (!force && m_globals->xyToleranceSet) return;
  if (!attributeMask) tolerance = ToleranceOf(sr);
  SetXYFromTolerance(m_globals, tolerance.Get());
}

ToleranceScope::ToleranceScope(ISpatialReference* sr, bool force, LONG attributeMask) : m_globals(GetGlobals()) {
  Begin(sr, force, attributeMask);
}

ToleranceScope::ToleranceScope(ISpatialReference* sr, double magnitude, bool force, LONG attributeMask)
    : m_globals(GetGlobals()) {
  Begin(sr, force, attributeMask);
  if (!m_globals->xyToleranceSet) {
    // The last resort when neither an outer scope nor the reference gave a tolerance. A NaN
    // magnitude leaves XY unset.
    m_globals->xyTolerance = magnitude / c_SULimit;
    m_globals->xyToleranceSet = !std::isnan(m_globals->xyTolerance);
  }
}

void ToleranceScope::BeginGeometries(IGeometry* a, IGeometry* b, bool force, LONG attributeMask,
                                     bool fromAwareness) {
  if (attributeMask) {
    m_attributeScope = new AttributeToleranceScope(attributeMask, force, AttributeToleranceScope::TakeBits{});
    m_attributeScope->SetByGeometries(m_attributeScope->m_mask, a, b, false);
  }
  ThreadGlobals* g = m_globals;
  m_savedXYTolerance = g->xyTolerance;
  // Awareness decides the attributes only when the caller named none; a mask of 0 creates no
  // attribute scope.
  if (fromAwareness && !m_attributeScope) {
    LONG aware = AttributeToleranceScope::s_GetAware(a, b);
    if (aware) {
      m_attributeScope = new AttributeToleranceScope(aware, force, AttributeToleranceScope::TakeBits{});
      m_attributeScope->SetByGeometries(m_attributeScope->m_mask, a, b, false);
    }
  }
  // Placed after the attribute work, so Z and M are still handled when an outer scope already
  // governs XY.
  if (!force && g->xyToleranceSet) return;
  if (ComPtr<ISpatialReference> sr = SpatialReferenceOf(a)) {
    SetXYFromReference(g, sr.Get());
    if (g->xyToleranceSet) return;
  }
  WKSEnvelope extent = b ? ExtentOf(a, b) : ExtentOf(a);
  SetXYFromExtent(g, extent);
}

ToleranceScope::ToleranceScope(IGeometry* geometry, bool force, LONG attributeMask, bool fromAwareness)
    : m_globals(GetGlobals()) {
  BeginGeometries(geometry, nullptr, force, attributeMask, fromAwareness);
}

ToleranceScope::ToleranceScope(IGeometry* a, IGeometry* b, bool force, LONG attributeMask, bool fromAwareness)
    : m_globals(GetGlobals()) {
  BeginGeometries(a, b, force, attributeMask, fromAwareness);
}

ToleranceScope::ToleranceScope(ISpatialReference* common, IGeometry* a, IGeometry* b) : m_globals(GetGlobals()) {
  m_savedXYTolerance = m_globals->xyTolerance;
  // The common reference is a's whenever a has one, so a's is not asked again.
  SetXYForPair(m_globals, common, [&] { return ExtentOf(a, b); });
}

ToleranceScope::~ToleranceScope() {
  m_globals->xyTolerance = m_savedXYTolerance;
  // The flag is derived from the saved value rather than stored: a saved NaN means no tolerance
  // was in force.
  m_globals->xyToleranceSet = !std::isnan(m_savedXYTolerance);
  delete m_attributeScope;
}

// Replaces the values in mid-scope. Nothing is saved again, so the destructor still restores what
// the constructor found. There is no grid fallback: a reference without a tolerance leaves XY
// unset.
void ToleranceScope::SetBySpatialReference(ISpatialReferenceTolerance* tolerance, bool withAttributes) {
  if (withAttributes && m_attributeScope)
    m_attributeScope->SetBySpatialReference(m_attributeScope->m_mask & 0xFF, tolerance, false);
  SetXYFromTolerance(m_globals, tolerance);
}

void ToleranceScope::SetByEnvelope(WKSEnvelope& extent) { SetXYFromExtent(m_globals, extent); }

// Unlike the unforced constructors, this overrides an XY tolerance in force. Z and M change only
// if the scope took attribute bits when it was made.
void ToleranceScope::SetByGeometries(IGeometry* a, IGeometry* b, bool withAttributes) {
  if (withAttributes && m_attributeScope) m_attributeScope->SetByGeometries(m_attributeScope->m_mask & 0xFF, a, b, false);
  ThreadGlobals* g = m_globals;
  if (ComPtr<ISpatialReference> sr = SpatialReferenceOf(a)) {
    SetXYFromReference(g, sr.Get());
    if (g->xyToleranceSet) return;
  }
  WKSEnvelope extent = ExtentOf(a, b);
  SetXYFromExtent(g, extent);
}

ToleranceScope::ToleranceScope(ISpatialReference* common, PairOperand& a, PairOperand& b) : m_globals(GetGlobals()) {
  m_savedXYTolerance = m_globals->xyTolerance;
  SetXYForPair(m_globals, common, [&] { return WKS::Union(a.BoxInScope(), b.BoxInScope()); });
}

ToleranceScope::ToleranceScope(ISpatialReference* common, const WKSEnvelope& boxA, const WKSEnvelope& boxB)
    : m_globals(GetGlobalsInline()) {
  ThreadGlobals* g = m_globals;
  m_savedXYTolerance = g->xyTolerance;
  // Small boxes without a reference: the smallest shared grid's tolerance, read inline.
  double tolerance = 0;
  // A reference outranks the grid and a tolerance in force is kept, so both are ruled out before
  // the lookup. If the lookup declines, SetXYForPair works from the union of the boxes.
  if (!common && !g->xyToleranceSet && g_DefaultGridXYToleranceOfBoxes(boxA, boxB, &tolerance)) {
    g->xyTolerance = tolerance;
    g->xyToleranceSet = !std::isnan(tolerance);
    return;
  }
  SetXYForPair(g, common, [&] { return WKS::Union(boxA, boxB); });
}

ToleranceScope::ToleranceScope(IGeometry* a, IGeometry* b, LONG attributeMask, const PairFacts* factsA,
                               const PairFacts* factsB)
    : m_globals(GetGlobals()) {
  factsA = g_FactsOf(factsA, a);
  factsB = g_FactsOf(factsB, b);
  // The short path needs facts for both operands and handles XY alone. BeginGeometries saves the
  // old tolerance itself, so returning here skips nothing the destructor needs.
  if (attributeMask || !factsA || !factsB) {
    BeginGeometries(a, b, false, attributeMask, false);
    return;
  }
  ThreadGlobals* g = m_globals;
  m_savedXYTolerance = g->xyTolerance;
  if (g->xyToleranceSet) return;
  if (factsA->spatialReference) {
    SetXYFromReference(g, factsA->spatialReference);
    if (g->xyToleranceSet) return;
  }
  WKSEnvelope extent = WKS::Union(factsA->box, factsB->box);
  SetXYFromExtent(g, extent);
}

bool g_DisjointPtPtValue(const WKSPointZ& p, const WKSPointZ& q, bool is3D) {
  const ThreadGlobals* g = GetGlobals();
  // Without a tolerance only exact equality meets: (1, 2, 0) and (1, 2, 5) meet in 2D and are
  // disjoint in 3D.
  if (!g->xyToleranceSet) return !(p.X == q.X && p.Y == q.Y && (!is3D || p.Z == q.Z));
  if (!is3D) return g_PointsApartXY({p.X, p.Y}, {q.X, q.Y}, g->xyTolerance);
  // The larger tolerance serves all three axes. With 0.001 for XY and 0.01 for Z, points 0.005
  // apart along X are not disjoint in 3D.
  const double tol = g->xyTolerance > g->zTolerance ? g->xyTolerance : g->zTolerance;
  return WKS::Norm(WKS::Sub(p, q), 0) > tol;  // a comparison with NaN meets
}

// ---- Pair operands -----------------------------------------------------------------------

PairOperand::PairOperand(IGeometry* g, bool z) : m_geometry(g) {
  if (IKOVAPairFacts* own = g_OwnPairFacts(g)) {
    own->ReadPairFacts(z, &m_facts);
    m_facts.geometry = g;
    // From here the getters answer from m_facts without calling the geometry, so later changes to
    // it go unseen by this operand.
    m_own = true;
    return;
  }
  IKOVAPairFacts* own = nullptr;
  if (g && SUCCEEDED(g->QueryInterface(IID_IKOVAPairFacts, reinterpret_cast<void**>(&own))) && own) {
    own->ReadPairFacts(z, &m_facts);
    m_facts.geometry = g;
    own->Release();  // the caller's reference keeps the geometry alive
    m_own = true;
  }
}

int PairOperand::Type() {
  if (!m_own && !m_typeRead) {
    kovaGeometryType type = kovaGeometryNull;
    m_facts.type = SUCCEEDED(m_geometry->get_GeometryType(&type)) ? static_cast<int>(type) : 0;
    // Set after a failure too, so a geometry that refuses is asked once and keeps type 0.
    m_typeRead = true;
  }
  return m_facts.type;
}

bool PairOperand::IsEmpty() {
  if (!m_own && !m_emptyRead) {
    VARIANT_BOOL empty = VARIANT_FALSE;
    // The return code is the answer: S_OK means empty, while S_FALSE or a failure means not empty.
    // The out value is not read.
    m_facts.empty = m_geometry->get_IsEmpty(&empty) == S_OK;
    m_emptyRead = true;
  }
  return m_facts.empty;
}

ISpatialReference* PairOperand::SpatialReference() {
  if (!m_own && !m_referenceRead) {
    // The held pointer keeps the reference alive, since m_facts stores just a raw pointer to it.
    m_heldReference = SpatialReferenceOf(m_geometry);
    m_facts.spatialReference = m_heldReference.Get();
    m_referenceRead = true;
  }
  return m_facts.spatialReference;
}

// The box of a foreign geometry is not cached, so each call computes it again.
WKSEnvelope PairOperand::BoxInScope() { return m_own ? m_facts.box : ExtentOf(m_geometry); }

bool g_PairReferencesAreEqual(PairOperand& a, PairOperand& b, ISpatialReference** common) {
  if (common) *common = nullptr;
  ISpatialReference* ra = a.SpatialReference();
  ISpatialReference* rb = b.SpatialReference();
  if (!ra || !rb) {
    // A missing reference agrees with any other. The pointer handed out is borrowed from its
    // operand: the caller must not release it or use it after the operand ends.
    if (common) *common = ra ? ra : rb;
    return true;
  }
  const bool equal = ra == rb || g_SpatialReferencesAreEqual(ra, rb, false, false);
  if (equal && common) *common = ra;
  return equal;
}

// ---- Spatial-reference equality ----------------------------------------------------------

bool g_SpatialReferencesAreEqual(ISpatialReference* a, ISpatialReference* b, bool leftLongitude, bool full) {
  if (!a || !b || a == b) return true;
  VARIANT_BOOL equal = VARIANT_FALSE;
  // Chooses the comparison: full without leftLongitude goes to IClone, leftLongitude to
  // IsEqualLeftLongitude with full passed on, and neither flag to IsEqualNoVCS.
  if (!leftLongitude && full) {
    ComPtr<IClone> ca, cb;
    if (FAILED(ca.QueryFrom(a)) || FAILED(cb.QueryFrom(b))) return false;
    return SUCCEEDED(ca->IsEqual(cb.Get(), &equal)) && equal != VARIANT_FALSE;
  }
  ComPtr<ICompareCoordinateSystems> compare;
  // A reference that cannot compare itself is not taken as equal to another one.
  if (FAILED(compare.QueryFrom(a))) return false;
  HRESULT hr = leftLongitude ? compare->IsEqualLeftLongitude(b, full ? VARIANT_TRUE : VARIANT_FALSE, &equal)
                             : compare->IsEqualNoVCS(b, &equal);
  return SUCCEEDED(hr) && equal != VARIANT_FALSE;
}

bool g_SpatialReferencesAreEqual(IGeometry* a, IGeometry* b, ISpatialReference** common, bool leftLongitude,
                                 bool full) {
  if (common) *common = nullptr;
  ComPtr<ISpatialReference> ra = SpatialReferenceOf(a), rb = SpatialReferenceOf(b);
  if (!ra || !rb) {
    // Detach hands the caller a counted reference to release, unlike the PairOperand form. If
    // neither geometry has one, *common is null.
    if (common) *common = ra ? ra.Detach() : rb.Detach();
    return true;
  }
  // Geometries made in one reference share its object: no comparison to make.
  bool equal = ra.Get() == rb.Get() || g_SpatialReferencesAreEqual(ra.Get(), rb.Get(), leftLongitude, full);
  if (equal && common) *common = ra.Detach();
  return equal;
}

}  // namespace KOVA
