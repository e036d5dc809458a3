// Attribute awareness, Z and IDs, and the generic vertex-attribute operations of the edit
// representation. The values live in the parts' segments (each holds both of its ends; a
// one-point part keeps its vertex as a point), so the walks here read and write segment ends
// directly and leave the parts' caches to InvalThis. Every walk checks its addresses, its end
// values and its lengths before it writes anything.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/CurveValueQueries.h"
#include "geometry/polycurves/EditPolygon.h"
#include "geometry/polycurves/MIndexMgr.h"
#include "vexa/environment.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

// The empty value of Z and M. It equals nothing, itself included, so emptiness is tested with
// isnan or s_IsAttributeEmpty and not with ==. An empty ID is 0 instead.
constexpr double c_NaN = NumericConstants::TheNaN;
// The M bits that are cleared together before a new summary. MarkMSteps only adds bits to the flag
// word, so a mark left over from earlier Ms would otherwise survive.
constexpr uint16_t c_MMarks = EditPolyBase::c_MIncreases | EditPolyBase::c_MDecreases | EditPolyBase::c_MLevel |
                              EditPolyBase::c_MEmpty | EditPolyBase::c_MsAscend;
// Bits DropAttribute refuses: none of them is a vertex attribute, and 32 was one once.
constexpr LONG c_NotDroppable = 1 | 2 | 4 | 8 | 32;
constexpr LONG c_Attributes[3] = {kovaAttrZ, kovaAttrM, kovaAttrPointID};

// Every code other than Z and M lands in slot 2, the ID's, so a caller must pass one of the three
// codes: VertexValue asks IsAttributeCode first, the others loop over c_Attributes.
int Slot(LONG attribute) { return attribute == kovaAttrZ ? 0 : attribute == kovaAttrM ? 1 : 2; }

// All three values are copied whether empty or not; the returned mask tells which of them count. A
// record with z 5, m NaN and id 0 gives {5, NaN, 0} and the mask kovaAttrZ alone.
LONG DefinedOf(const _kovaPointAttributes& r, double values[3]) {
  values[0] = r.z;
  values[1] = r.m;
  values[2] = r.id;
  return (std::isnan(r.z) ? 0 : kovaAttrZ) | (std::isnan(r.m) ? 0 : kovaAttrM) | (r.id == 0 ? 0 : kovaAttrPointID);
}

// A failed measurement becomes NaN, which carries through every sum it enters. The isfinite tests
// on the summed lengths then refuse the operation.
double SegmentLength(ISegment* s) {
  double length = c_NaN;
  return SUCCEEDED(s->get_Length(&length)) ? length : c_NaN;
}

// The result of the query is not reported: a part without the interface shows up as an empty
// pointer, which callers test before use.
template <class I>
ComPtr<I> Face(IUnknown* part) {
  ComPtr<I> face;
  face.QueryFrom(part);
  return face;
}

// True for exactly one of the three codes. A mask that combines several of them is not a code
// here.
bool IsAttributeCode(LONG attribute) {
  return attribute == kovaAttrZ || attribute == kovaAttrM || attribute == kovaAttrPointID;
}

}  // namespace

// ---- Vertex access -------------------------------------------------------------------------

// An own part's record is promoted (may throw std::bad_alloc); the reads below take records
// in place instead.
ISegment* EditPolyBase::PartSegment(LONG part, LONG i) const {
  // The returned pointer is borrowed on both branches: the caller must not release it and should
  // not keep it past a change to the part. Null means there is no such segment.
  if (PathBase* impl = PartImpl(part)) return impl->SegmentAt(i);
  ComPtr<ISegmentCollection> segments = Face<ISegmentCollection>(m_parts[part]);
  ISegment* s = nullptr;
  if (!segments || FAILED(segments->get_Segment(i, &s)) || !s) return nullptr;
  s->Release();  // the part keeps its own reference
  return s;
}

// A part of n segments has n + 1 vertices. Vertex k below n is the from end of segment k, and
// vertex n is the to end of the last segment. With three segments, vertex 3 is read as the to end
// of segment 2.
LONG EditPolyBase::VertexDefined(VertexAt v, double values[3]) const {
  LONG n = PartSegmentCount(v.part);
  // Both records start out empty, so a read that fails leaves the vertex reported as having no
  // attributes instead of returning stray numbers.
  _kovaPointAttributes from{c_NaN, c_NaN, 0, 0}, to{c_NaN, c_NaN, 0, 0};
  // Without segments the only vertex a part can have is its single point, so the values come from
  // the point object.
  if (n == 0) {
    ComPtr<IPointCollection> pc = Face<IPointCollection>(m_parts[v.part]);
    ComPtr<IPoint> p;
    if (pc && SUCCEEDED(pc->get_Point(0, p.Address())) && p) {
      p->get_VertexAttribute(kovaAttrZ, &from.z);
      p->get_VertexAttribute(kovaAttrM, &from.m);
      p->get_ID(&from.id);
    }
    return DefinedOf(from, values);
  }
  const LONG i = v.point < n ? v.point : n - 1;
  if (PathBase* impl = PartImpl(v.part)) {
    impl->EndValuesAt(i, &from, &to);
  } else if (ISegment* s = PartSegment(v.part, i)) {
    s->QueryAttributes(VARIANT_TRUE, VARIANT_FALSE, &from, &to);
  }
  return DefinedOf(v.point < n ? from : to, values);
}

// Reads one attribute by the same choice of segment end as VertexDefined. If the segment cannot be
// reached, the answer is the attribute's own empty value, NaN or 0.
double EditPolyBase::VertexValue(VertexAt v, LONG attribute) const {
  double value = PointAttributes::s_GetEmptyAttribute(attribute);
  LONG n = PartSegmentCount(v.part);
  if (n == 0) {
    double values[3];
    VertexDefined(v, values);
    return IsAttributeCode(attribute) ? values[Slot(attribute)] : value;
  }
  double from = value, to = value;
  const LONG i = v.point < n ? v.point : n - 1;
  if (PathBase* impl = PartImpl(v.part)) {
    impl->EndAttributeAt(i, static_cast<kovaGeometryAttributes>(attribute), &from, &to);
  } else if (ISegment* s = PartSegment(v.part, i)) {
    s->QueryVertexAttributes(static_cast<kovaGeometryAttributes>(attribute), &from, &to);
  }
  return v.point < n ? from : to;
}

// An inner vertex is held by two segments and must be written in both, or its neighbours would
// disagree about it. With three segments, vertex 0 goes to segment 0's from end, vertex 1 to
// segment 0's to end and segment 1's from end, and vertex 3 to segment 2's to end. The caches are
// not touched: the caller runs InvalThis once its walk is done.
void EditPolyBase::PutVertexValue(VertexAt v, LONG attribute, double value) {
  const auto code = static_cast<kovaGeometryAttributes>(attribute);
  LONG n = PartSegmentCount(v.part);
  if (n == 0) {
    ComPtr<IPointCollection> pc = Face<IPointCollection>(m_parts[v.part]);
    ComPtr<IPoint> p;
    // The changed point is handed back through UpdatePoint, so the write does not depend on
    // get_Point giving out the part's own object.
    if (pc && SUCCEEDED(pc->get_Point(0, p.Address())) && p && SUCCEEDED(p->put_VertexAttribute(code, value)))
      pc->UpdatePoint(0, p.Get());
    return;
  }
  if (PathBase* impl = PartImpl(v.part)) {
    // Records take the value in place; an object there is written through.
    if (v.point > 0) impl->PutEndAttribute(v.point - 1, 1, code, value);
    // The last vertex, v.point == n, has no segment leaving it, so only the write to the segment
    // before it applies.
    if (v.point < n) impl->PutEndAttribute(v.point, 0, code, value);
    return;
  }
  double from = c_NaN, to = c_NaN;
  if (v.point > 0) {
    if (ISegment* s = PartSegment(v.part, v.point - 1)) {
      // PutVertexAttributes sets both ends at once. The far end's present value is read first and
      // passed back unchanged, or writing this vertex would wipe its neighbour.
      s->QueryVertexAttributes(code, &from, &to);
      s->PutVertexAttributes(code, from, value);
    }
  }
  if (v.point < n) {
    if (ISegment* s = PartSegment(v.part, v.point)) {
      s->QueryVertexAttributes(code, &from, &to);
      s->PutVertexAttributes(code, value, to);
    }
  }
}

// A line or curve record measures as its segment would, without an object: the attribute
// summary measures every segment, which must not make one a curve.
double EditPolyBase::PartSegmentLength(LONG part, LONG i) const {
  // Only parts with a PathBase behind them can hold records; others are measured through their
  // segment object. A segment that cannot be had measures NaN, not 0, since 0 would count as a
  // vertical segment in UpdateAttributes.
  PathBase* impl = PartImpl(part);
  if (impl && (impl->IsLineRecord(i) || CurveValueQueries::CurveRecordAt(impl->Store(), static_cast<size_t>(i))))
    return impl->PlanarSegmentLength(i);
  ISegment* s = PartSegment(part, i);
  return s ? SegmentLength(s) : c_NaN;
}

// Steps to the following vertex and reports the length covered. Moving to the next part that has
// points costs 0 and sets acrossParts. Parts of 3 and 2 points are walked as (0,0), (0,1), (0,2),
// (1,0), (1,1). After the last vertex the result is false and v, step and acrossParts keep what
// they held.
bool EditPolyBase::NextVertex(VertexAt& v, double* step, bool* acrossParts) const {
  if (v.point + 1 < PartPointCount(v.part)) {
    *step = PartSegmentLength(v.part, v.point);
    *acrossParts = false;
    // The segment leaving a vertex has the vertex's index, so the length has to be taken before
    // the index moves on.
    ++v.point;
    return true;
  }
  for (LONG p = v.part + 1; p < PartCount(); ++p) {
    if (PartPointCount(p) > 0) {
      v = {p, 0};
      *step = 0.0;
      *acrossParts = true;
      return true;
    }
  }
  return false;
}

// The mirror of NextVertex, with the same zero step between parts and the same untouched outputs
// at the end of the walk.
bool EditPolyBase::PreviousVertex(VertexAt& v, double* step, bool* acrossParts) const {
  if (v.point > 0) {
    // The segment that joins vertices k - 1 and k has index k - 1, so here the index moves first
    // and the length is taken after.
    --v.point;
    *step = PartSegmentLength(v.part, v.point);
    *acrossParts = false;
    return true;
  }
  for (LONG p = v.part - 1; p >= 0; --p) {
    LONG n = PartPointCount(p);
    if (n > 0) {
      v = {p, n - 1};
      *step = 0.0;
      *acrossParts = true;
      return true;
    }
  }
  return false;
}

// Parts without points are passed over. False means that the whole polycurve has no vertex, and v
// is then left as it was; callers use this as their test for emptiness.
bool EditPolyBase::FirstVertex(VertexAt& v) const {
  for (LONG p = 0; p < PartCount(); ++p) {
    if (PartPointCount(p) > 0) {
      v = {p, 0};
      return true;
    }
  }
  return false;
}

bool EditPolyBase::LastVertex(VertexAt& v) const {
  for (LONG p = PartCount() - 1; p >= 0; --p) {
    LONG n = PartPointCount(p);
    if (n > 0) {
      v = {p, n - 1};
      return true;
    }
  }
  return false;
}

// A point index past its part's last vertex names no vertex: it is refused like any other
// index outside the collection rather than moved onto a vertex the caller did not name.
HRESULT EditPolyBase::CheckVertex(VertexAt v, REFIID iid) {
  // The order matters: the part index is tested before PartPointCount is asked about that part,
  // and || stops at the first test that holds.
  if (v.part < 0 || v.part >= PartCount() || v.point < 0 || v.point >= PartPointCount(v.part))
    return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, iid);
  return S_OK;
}

void EditPolyBase::ReleaseMIndexForMs() {
  if (m_mIndex) {
    MIndexMgr* index = m_mIndex;
    // The member is cleared before the release, so whatever the release sets off finds no index
    // here instead of one that is going away.
    m_mIndex = nullptr;
    index->Release();
  }
}

// ---- IAttributeAwareness --------------------------------------------------------------------

HRESULT EditPolyBase::get_AttributeAwareness(LONG* mask) {
  if (!mask) return E_POINTER;
  *mask = m_awareness;
  // An empty mask is answered with S_FALSE, which still passes SUCCEEDED; a caller that cares must
  // compare the code or look at the mask.
  return m_awareness ? S_OK : S_FALSE;
}

HRESULT EditPolyBase::put_AttributeAwareness(LONG mask) {
  // Bits above the low byte are an error, as the mask is stored in a uint8_t. Bits inside the byte
  // that are not supported are dropped silently on the next line.
  if (mask & ~0xFF) return Error(E_INVALIDARG, c_msgAwarenessBits, 0, IID_IAttributeAwareness);
  mask &= c_SupportedPointPolyAttributes;
  if (mask == m_awareness) return S_OK;
  // The exclusive or leaves the bits that differ, so the M index goes when M awareness is switched
  // on or off and stays when only Z or ID awareness changes.
  if ((mask ^ m_awareness) & kovaAttrM) ReleaseMIndexForMs();
  m_awareness = static_cast<uint8_t>(mask);
  // The summary covers just the attributes the polycurve is aware of, so a new mask makes the old
  // one useless even though no value has changed.
  m_flags &= static_cast<uint16_t>(~c_AttributesValid);
  for (LONG p = 0; p < PartCount(); ++p)
    if (ComPtr<IAttributeAwareness> a = Face<IAttributeAwareness>(m_parts[p])) a->put_AttributeAwareness(mask);
  return S_OK;
}

HRESULT EditPolyBase::get_AttributeDefined(LONG* mask) {
  if (!mask) return E_POINTER;
  // UpdateAttributes can throw, for instance when MarkMSteps fails and its exception is passed on,
  // so it runs inside the guard.
  return vxGuard(this, IID_IAttributeAwareness, [&]() -> HRESULT {
    UpdateAttributes();
    *mask = m_definedAttributes;
    return *mask ? S_OK : S_FALSE;
  });
}

HRESULT EditPolyBase::get_AttributeSimple(LONG* mask) {
  if (!mask) return E_POINTER;
  return vxGuard(this, IID_IAttributeAwareness, [&]() -> HRESULT {
    UpdateAttributes();
    *mask = m_simpleAttributes;
    return *mask ? S_OK : S_FALSE;
  });
}

// Empties the values in the parts and leaves awareness as it is. A valid cache is then patched to
// match the emptied values, which spares a full pass over the parts.
HRESULT EditPolyBase::DropAttribute(LONG mask) {
  if (mask & c_NotDroppable) return Error(E_INVALIDARG, c_msgDropAttributeBits, 0, IID_IAttributeAwareness);
  // Only attribute bits reach the parts, which refuse any other.
  const LONG partMask = mask & c_SupportedPointPolyAttributes;
  bool empty = true;
  for (LONG p = 0; p < PartCount(); ++p) {
    if (PartPointCount(p) > 0) empty = false;
    // With no supported bit to drop, the loop still runs to the end because it also finds out
    // whether the polycurve has any vertex.
    if (!partMask) continue;
    if (ComPtr<IAttributeAwareness> a = Face<IAttributeAwareness>(m_parts[p])) a->DropAttribute(partMask);
  }
  if (mask & kovaAttrM) ReleaseMIndexForMs();
  if (partMask) m_changed = true;
  // A summary that is not valid needs no patching: the next UpdateAttributes rebuilds it from the
  // parts.
  if (!(m_flags & c_AttributesValid)) return S_OK;
  if (mask & kovaAttrZ) {
    m_zMin = m_zMax = c_NaN;
    m_flags &= static_cast<uint16_t>(~c_ZVertical);
  }
  if (mask & kovaAttrM) {
    m_mMin = m_mMax = c_NaN;
    m_flags &= static_cast<uint16_t>(~c_MMarks);
    // Only a polycurve with vertices can have vertices that lack an M. An empty one gets no such
    // mark and, by the same reasoning, keeps its simple bits below.
    if (!empty) m_flags |= c_MEmpty;
  }
  m_definedAttributes = static_cast<uint8_t>(m_definedAttributes & ~mask);
  if (!empty) m_simpleAttributes = static_cast<uint8_t>(m_simpleAttributes & ~mask);
  return S_OK;
}

// Unlike DropAttribute, this also ends the awareness. The valid flag goes too, so that awareness
// switched on later starts from a fresh summary and not from the ranges of the old values.
HRESULT EditPolyBase::ClearAttributesAndAwareness() {
  m_awareness = m_definedAttributes = m_simpleAttributes = 0;
  m_flags &= static_cast<uint16_t>(~c_AttributesValid);
  for (LONG p = 0; p < PartCount(); ++p)
    if (ComPtr<IAttributeAwareness> a = Face<IAttributeAwareness>(m_parts[p])) a->ClearAttributesAndAwareness();
  ReleaseMIndexForMs();
  m_changed = true;
  return S_OK;
}

// ---- IZAware, IPointIDAware ------------------------------------------------------------------

HRESULT EditPolyBase::get_ZAware(VARIANT_BOOL* aware) {
  if (!aware) return E_POINTER;
  *aware = (m_awareness & kovaAttrZ) ? VARIANT_TRUE : VARIANT_FALSE;
  return *aware ? S_OK : S_FALSE;
}

// The change goes through put_AttributeAwareness so that the parts, the M index and the cache
// follow it. The other awareness bits are passed along unchanged.
HRESULT EditPolyBase::put_ZAware(VARIANT_BOOL aware) {
  return put_AttributeAwareness(aware ? (m_awareness | kovaAttrZ) : (m_awareness & ~kovaAttrZ));
}

HRESULT EditPolyBase::get_ZSimple(VARIANT_BOOL* simple) {
  // Awareness is checked before the out pointer, so a polycurve that is not Z aware answers
  // VX_E_NOT_Z_AWARE even when simple is null.
  if (!(m_awareness & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IZAware);
  return get_VertexAttributeSimple(kovaAttrZ, simple);
}

// The vertices lose their Zs but the polycurve stays Z aware, so afterwards it counts as having
// empty Zs, not as having no use for them.
HRESULT EditPolyBase::DropZs() {
  if (!(m_awareness & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IZAware);
  return DropAttribute(kovaAttrZ);
}

HRESULT EditPolyBase::get_PointIDAware(VARIANT_BOOL* aware) {
  if (!aware) return E_POINTER;
  *aware = (m_awareness & kovaAttrPointID) ? VARIANT_TRUE : VARIANT_FALSE;
  return *aware ? S_OK : S_FALSE;
}

HRESULT EditPolyBase::put_PointIDAware(VARIANT_BOOL aware) {
  return put_AttributeAwareness(aware ? (m_awareness | kovaAttrPointID) : (m_awareness & ~kovaAttrPointID));
}

HRESULT EditPolyBase::get_PointIDSimple(VARIANT_BOOL* simple) {
  if (!(m_awareness & kovaAttrPointID)) return Error(VX_E_NOT_ID_AWARE, c_msgNotIDAware, 0, IID_IPointIDAware);
  return get_VertexAttributeSimple(kovaAttrPointID, simple);
}

// As with DropZs, only the values go: the IDs return to 0 and the awareness bit stays set.
HRESULT EditPolyBase::DropPointIDs() {
  if (!(m_awareness & kovaAttrPointID)) return Error(VX_E_NOT_ID_AWARE, c_msgNotIDAware, 0, IID_IPointIDAware);
  return DropAttribute(kovaAttrPointID);
}

// ---- IZ2 ----------------------------------------------------------------------------------------

HRESULT EditPolyBase::get_ZMin(double* z) {
  // Here missing awareness is an error. The generic call below would answer NaN with S_OK, which
  // could not be told from a polycurve that is aware but has no Zs.
  if (!(m_awareness & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IZCollection);
  return get_VertexAttributeMin(kovaAttrZ, z);
}

HRESULT EditPolyBase::get_ZMax(double* z) {
  if (!(m_awareness & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IZCollection);
  return get_VertexAttributeMax(kovaAttrZ, z);
}

HRESULT EditPolyBase::MultiplyZs(double factor) {
  if (!(m_awareness & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IZCollection);
  return MultiplyVertexAttributes(kovaAttrZ, factor);
}

HRESULT EditPolyBase::OffsetZs(double offset) {
  if (!(m_awareness & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IZCollection);
  return OffsetVertexAttributes(kovaAttrZ, offset);
}

// The flag means that at least one segment has a length of exactly 0 in the plane, as
// UpdateAttributes finds it. It does not say that all segments are like that.
HRESULT EditPolyBase::get_ZVertical(VARIANT_BOOL* vertical) {
  if (!vertical) return E_POINTER;
  if (!(m_awareness & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IZ);
  return vxGuard(this, IID_IZ, [&]() -> HRESULT {
    UpdateAttributes();
    *vertical = (m_flags & c_ZVertical) ? VARIANT_TRUE : VARIANT_FALSE;
    return *vertical ? S_OK : S_FALSE;
  });
}

HRESULT EditPolyBase::InterpolateZsBetween(LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint) {
  if (!(m_awareness & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IZ);
  return InterpolateVertexAttributesBetween(kovaAttrZ, fromPart, fromPoint, toPart, toPoint);
}

HRESULT EditPolyBase::CalculateNonSimpleZs() {
  if (!(m_awareness & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IZ);
  return CalculateNonSimpleVertexAttributes(kovaAttrZ);
}

// Written through the parts' segments: one pass, no vertex enumerator needed.
HRESULT EditPolyBase::SetConstantZ(double z) {
  if (!(m_awareness & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IZ);
  return vxGuard(this, IID_IZ2, [&]() -> HRESULT {
    for (LONG p = 0; p < PartCount(); ++p) {
      LONG n = PartSegmentCount(p);
      // A one-point part has no segment for the loop below to write through, so its vertex is set
      // as a point.
      if (n == 0 && PartPointCount(p) == 1) PutVertexValue({p, 0}, kovaAttrZ, z);
      PathBase* impl = PartImpl(p);
      // Both ends of every segment get the value. An inner vertex is thereby written twice with
      // the same number, which keeps the two segments that share it in agreement.
      for (LONG i = 0; i < n; ++i) {
        if (impl) {
          impl->PutEndAttribute(i, 0, kovaAttrZ, z);
          impl->PutEndAttribute(i, 1, kovaAttrZ, z);
        } else if (ISegment* s = PartSegment(p, i)) {
          s->PutVertexAttributes(kovaAttrZ, z, z);
        }
      }
    }
    InvalThis(geometryInvalAttributes, true);
    return S_OK;
  });
}

// The polycurve cut to the surface's domain, then every vertex lifted onto the surface. The
// coordinates are read part by part as arrays; the surface is asked once per vertex.
HRESULT EditPolyBase::InterpolateFromSurface(IFunctionalSurface* surface) {
  if (!surface) return E_POINTER;
  if (!(m_awareness & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IZ);
  return vxGuard(this, IID_IZ, [&]() -> HRESULT {
    ComPtr<IEnvelope> domain;
    HRESULT hr = surface->get_Domain(domain.Address());
    // A call that succeeds but gives no domain is turned into a failure, since the domain is used
    // without another test further down.
    if (SUCCEEDED(hr) && !domain) hr = E_POINTER;
    if (FAILED(hr)) return Error(hr, static_cast<unsigned short>(hr & 0xFFFF), 0, IID_IZ);
    // The facade is the operand the environment's table knows; the cut keeps this kind.
    ComPtr<ITopologicalOperator> topology;
    ComPtr<IGeometry> self, cut, domainGeometry;
    hr = topology.QueryFrom(Outer());
    if (SUCCEEDED(hr)) hr = self.QueryFrom(Outer());
    if (SUCCEEDED(hr)) hr = domainGeometry.QueryFrom(domain.Get());
    // The intersection is asked for in this geometry's own dimension, so the result is of the same
    // kind and Assign can take it.
    kovaGeometryDimension dimension = kovaGeometry1Dimension;
    if (SUCCEEDED(hr)) hr = self->get_Dimension(&dimension);
    if (SUCCEEDED(hr)) hr = topology->Intersect(domainGeometry.Get(), dimension, cut.Address());
    if (SUCCEEDED(hr) && !cut) hr = E_FAIL;
    if (FAILED(hr)) return Error(hr, static_cast<unsigned short>(hr & 0xFFFF), 0, IID_IZ);
    ComPtr<IClone> cutClone;
    hr = cutClone.QueryFrom(cut.Get());
    // Into this representation directly: the facade's Assign may replace it while it runs.
    if (SUCCEEDED(hr)) hr = Assign(cutClone.Get());
    if (FAILED(hr)) return hr;
    // The overlay may hand back a cut without Zs; the heights below are what was asked for.
    if (!(m_awareness & kovaAttrZ)) {
      // This also passes the awareness on to the parts that Assign has just brought in.
      hr = put_ZAware(VARIANT_TRUE);
      if (FAILED(hr)) return hr;
    }
    std::vector<WKSPoint> xy;
    // Assign has replaced the parts, so counts and part pointers may only be taken from here on.
    // The coordinate buffer is reused from part to part and resized to each one's point count.
    for (LONG p = 0; p < PartCount(); ++p) {
      const LONG n = PartPointCount(p);
      if (n <= 0) continue;
      xy.resize(static_cast<size_t>(n));
      if (PathBase* impl = PartImpl(p)) {
        hr = impl->QueryWKSPoints(0, n, xy.data());
      } else {
        ComPtr<IPointCollection4> points = Face<IPointCollection4>(m_parts[p]);
        hr = points ? points->QueryWKSPoints(0, n, xy.data()) : E_NOINTERFACE;
      }
      if (FAILED(hr)) return hr;
      for (LONG k = 0; k < n; ++k) {
        // Where the surface has no height the vertex gets none, not its neighbour's.
        double z = c_NaN;
        if (FAILED(surface->get_Z(xy[static_cast<size_t>(k)].X, xy[static_cast<size_t>(k)].Y, &z))) z = c_NaN;
        PutVertexValue({p, k}, kovaAttrZ, z);
      }
    }
    InvalThis(geometryInvalAttributes, true);
    return S_OK;
  });
}

// NaN as the old value picks the vertices without a Z and leaves the rest alone: Zs of 1, NaN, 3
// with z = 0 become 1, 0, 3.
HRESULT EditPolyBase::SetNonSimpleZs(double z) {
  if (!(m_awareness & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IZ);
  return ReplaceVertexAttributes(kovaAttrZ, c_NaN, z);
}

// ---- IVertexAttribute2 --------------------------------------------------------------------------

HRESULT EditPolyBase::get_VertexAttributeSimple(kovaGeometryAttributes attribute, VARIANT_BOOL* simple) {
  // The bits are tested with &, so a combined mask answers true as soon as one of its attributes
  // is simple. An attribute outside the awareness is never simple, because the summary starts from
  // the awareness mask.
  if (!simple) return E_POINTER;
  return vxGuard(this, IID_IVertexAttribute, [&]() -> HRESULT {
    UpdateAttributes();
    *simple = (attribute & m_simpleAttributes) ? VARIANT_TRUE : VARIANT_FALSE;
    return *simple ? S_OK : S_FALSE;
  });
}

// The cache keeps the ranges of Z and M; IDs are looked up at the vertices (their empty value
// 0 where no vertex has one), any other code answers NaN.
HRESULT EditPolyBase::AttributeExtreme(LONG attribute, bool max, double* value) {
  if (!value) return E_POINTER;
  return vxGuard(this, IID_IVertexAttribute, [&]() -> HRESULT {
    UpdateAttributes();
    // An attribute the polycurve is not aware of answers NaN with S_OK; the callers that want an
    // error for it check the awareness themselves.
    if (attribute == kovaAttrZ) {
      *value = !(m_awareness & kovaAttrZ) ? c_NaN : max ? m_zMax : m_zMin;
    } else if (attribute == kovaAttrM) {
      *value = !(m_awareness & kovaAttrM) ? c_NaN : max ? m_mMax : m_mMin;
    } else if (attribute == kovaAttrPointID) {
      *value = 0.0;
      VertexAt v{0, 0};
      double step;
      bool across;
      for (bool more = FirstVertex(v); more; more = NextVertex(v, &step, &across)) {
        const double id = VertexValue(v, kovaAttrPointID);
        // Here 0 stands for nothing found yet, so the first real ID is taken whatever its size and
        // vertices without one are skipped. IDs 0, 7, 3 give a minimum of 3 and a maximum of 7.
        if (id != 0.0 && (*value == 0.0 || (max ? id > *value : id < *value))) *value = id;
      }
    } else {
      *value = c_NaN;
    }
    return S_OK;
  });
}

HRESULT EditPolyBase::get_VertexAttributeMin(kovaGeometryAttributes attribute, double* value) {
  return AttributeExtreme(attribute, false, value);
}

HRESULT EditPolyBase::get_VertexAttributeMax(kovaGeometryAttributes attribute, double* value) {
  return AttributeExtreme(attribute, true, value);
}

// A valid cache follows the change in place: the values are scaled, not moved among vertices.
HRESULT EditPolyBase::MultiplyVertexAttributes(kovaGeometryAttributes attribute, double factor) {
  // A NaN factor would turn every value into the empty one, so it is taken as nothing to do.
  if (std::isnan(factor)) return S_OK;
  for (LONG p = 0; p < PartCount(); ++p)
    if (ComPtr<IVertexAttribute> a = Face<IVertexAttribute>(m_parts[p])) a->MultiplyVertexAttributes(attribute, factor);
  m_changed = true;
  if (attribute == kovaAttrM) ReleaseMIndexForMs();
  if (!(m_flags & c_AttributesValid)) return S_OK;
  double* lo = attribute == kovaAttrZ ? &m_zMin : attribute == kovaAttrM ? &m_mMin : nullptr;
  double* hi = attribute == kovaAttrZ ? &m_zMax : attribute == kovaAttrM ? &m_mMax : nullptr;
  // The cache holds no range for IDs or other codes, so for them the work ends with the parts.
  if (!lo) return S_OK;
  if (factor >= 0) {
    *lo *= factor;
    *hi *= factor;
  } else {
    // A negative factor swaps the ends of the range, and the old minimum must be saved because it
    // is overwritten first. A range of 2 to 5 times -2 becomes -10 to -4.
    double oldLo = *lo;
    *lo = factor * *hi;
    *hi = factor * oldLo;
  }
  if (attribute == kovaAttrM) {
    // Both marks are read before the flag word is rewritten, so that one exchange does not feed on
    // the other's result.
    const uint16_t up = m_flags & c_MIncreases, down = m_flags & c_MDecreases;
    if (factor < 0) {
      // Every step turns round: what rose now falls.
      m_flags = static_cast<uint16_t>((m_flags & ~(c_MIncreases | c_MDecreases)) | (up ? c_MDecreases : 0) |
                                      (down ? c_MIncreases : 0));
    } else if (factor == 0 && (up || down)) {
      // Times 0 all Ms become equal, so rising and falling steps turn into level ones.
      m_flags = static_cast<uint16_t>((m_flags & ~(c_MIncreases | c_MDecreases)) | c_MLevel);
    }
  }
  return S_OK;
}

// The same shift for every value moves both ends of the range alike and keeps the differences
// between vertices, so the M marks of a valid cache need no change.
HRESULT EditPolyBase::OffsetVertexAttributes(kovaGeometryAttributes attribute, double offset) {
  if (std::isnan(offset)) return S_OK;
  for (LONG p = 0; p < PartCount(); ++p)
    if (ComPtr<IVertexAttribute> a = Face<IVertexAttribute>(m_parts[p])) a->OffsetVertexAttributes(attribute, offset);
  m_changed = true;
  if (attribute == kovaAttrM) ReleaseMIndexForMs();
  if (!(m_flags & c_AttributesValid)) return S_OK;
  if (attribute == kovaAttrZ) {
    m_zMin += offset;
    m_zMax += offset;
  } else if (attribute == kovaAttrM) {
    m_mMin += offset;
    m_mMax += offset;
  }
  return S_OK;
}

// Fills the vertices strictly between two given ones in proportion to the length walked. With
// segments of 2, 3 and 5 and end values 10 and 20, the vertices between get 12 at 2/10 and 15 at
// 5/10. The mask may hold several attributes at once, and values already present in between are
// overwritten.
HRESULT EditPolyBase::InterpolateVertexAttributesBetween(kovaGeometryAttributes attribute, LONG fromPart,
                                                         LONG fromPoint, LONG toPart, LONG toPoint) {
  const LONG mask = attribute;
  if (PartCount() == 0 || mask == 0) return S_OK;
  VertexAt from{fromPart, fromPoint}, to{toPart, toPoint};
  HRESULT hr = CheckVertex(from, IID_IVertexAttribute);
  if (SUCCEEDED(hr)) hr = CheckVertex(to, IID_IVertexAttribute);
  if (FAILED(hr)) return hr;
  // The ends may come in either order. After the swap from is the earlier one, which the forward
  // walks below rely on to reach to.
  if (to.part < from.part || (to.part == from.part && to.point < from.point)) std::swap(from, to);

  double fromValues[3], toValues[3];
  const LONG definedFrom = VertexDefined(from, fromValues) & mask;
  if (!definedFrom) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IVertexAttribute);

  // First walk: the length between, and whether some vertex lies strictly inside it (after a
  // segment and before one) and so needs a ratio of that length.
  double length = 0.0;
  // segments counts the lengths walked and between the vertices passed; firstInnerTaken is the
  // segment count at the first passed vertex that has a segment behind it, and stays 0 if there is
  // none.
  LONG segments = 0, between = 0, firstInnerTaken = 0;
  for (VertexAt v = from; !(v == to);) {
    double step;
    bool across;
    if (!NextVertex(v, &step, &across)) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IVertexAttribute);
    if (!across) {
      length += step;
      ++segments;
    }
    if (v == to) break;
    ++between;
    if (segments > 0 && firstInnerTaken == 0) firstInnerTaken = segments;
  }
  // With nothing between the ends the call succeeds before the second end's values are even read.
  if (between == 0) return S_OK;
  // Only attributes that both ends have can be blended; the others in the mask are left as they
  // are at the vertices between.
  const LONG set = definedFrom & VertexDefined(to, toValues);
  if (!set) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IVertexAttribute);
  // If A has two points and B one, the walk from A0 to B0 passes A1 with segments and
  // firstInnerTaken both 1. A1 sits on the end side without a segment between and takes B0's
  // values, so no ratio is needed and a zero length does no harm.
  const bool needsRatio = firstInnerTaken > 0 && firstInnerTaken < segments;
  if (needsRatio && !(length > 0.0 && std::isfinite(length)))
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IVertexAttribute);

  // Second walk: vertices joined to an end without a segment between take that end's values.
  double d = 0.0;
  LONG taken = 0;
  for (VertexAt v = from;;) {
    // The walk ends before the last vertex, so a step always follows; set for the optimizer.
    double step = 0.0;
    bool across = false;
    NextVertex(v, &step, &across);
    if (!across) {
      d += step;
      ++taken;
    }
    if (v == to) break;
    // The division is reached only by vertices with segments on both sides, which is the case
    // whose length was checked above. The two end cases use exact constants and never divide.
    const double t = taken == 0 ? 0.0 : taken == segments ? 1.0 : d / length;
    for (LONG attr : c_Attributes) {
      // IDs are not blended: a vertex with segments on both sides gets the empty ID 0, while one
      // joined to an end without a segment takes that end's ID.
      if (!(set & attr)) continue;
      const int k = Slot(attr);
      double value;
      if (taken == 0)
        value = fromValues[k];
      else if (taken == segments)
        value = toValues[k];
      else
        value = attr == kovaAttrPointID ? 0.0 : fromValues[k] * (1.0 - t) + toValues[k] * t;
      PutVertexValue(v, attr, value);
    }
  }
  InvalThis(geometryInvalAttributes, true);
  return S_OK;
}

// The interface's form extrapolates from two vertices of one part, both ways.
HRESULT EditPolyBase::ExtrapolateVertexAttributes(kovaGeometryAttributes attribute, LONG part, LONG fromPoint,
                                                  LONG toPoint) {
  return ExtrapolateAttribute(attribute, kovaExtrapolateBeforeAndAfter, part, fromPoint, part, toPoint);
}

// Carries the line through two vertices outward, up to the ends of the whole polycurve and across
// parts. Vertices between the two are not written, while those outside are overwritten even if
// they have a value. All refusals come before the first write.
HRESULT EditPolyBase::ExtrapolateAttribute(kovaGeometryAttributes attribute, kovaExtrapolationEnum how,
                                           LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint) {
  if (PartCount() == 0) return S_OK;
  const VertexAt from{fromPart, fromPoint}, to{toPart, toPoint};
  HRESULT hr = CheckVertex(from, IID_IVertexAttribute);
  if (SUCCEEDED(hr)) hr = CheckVertex(to, IID_IVertexAttribute);
  if (FAILED(hr)) return hr;
  // Unlike the interpolation, the ends are not swapped, and equal ends are refused as well because
  // they give no slope.
  if (to.part < from.part || (to.part == from.part && to.point <= from.point))
    return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IVertexAttribute);
  const double fromValue = VertexValue(from, attribute);
  if (PointAttributes::s_IsAttributeEmpty(attribute, fromValue))
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IVertexAttribute);
  double length = 0.0;
  for (VertexAt v = from; !(v == to);) {
    // The walk ends before the last vertex, so a step always follows; set for the optimizer.
    double step = 0.0;
    bool across = false;
    NextVertex(v, &step, &across);
    length += step;
  }
  const double toValue = VertexValue(to, attribute);
  if (PointAttributes::s_IsAttributeEmpty(attribute, toValue) || !(length > 0.0 && std::isfinite(length)))
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IVertexAttribute);
  const bool after = how == kovaExtrapolateAfter || how == kovaExtrapolateBeforeAndAfter;
  const bool before = how == kovaExtrapolateBefore || how == kovaExtrapolateBeforeAndAfter;
  if (!after && !before) return S_OK;

  // The stretches written must have lengths too, or the values there would be no numbers.
  auto reach = [&](VertexAt v, bool forward) {
    // Sums the lengths from a vertex to the end of the polycurve. One segment without a length
    // makes the sum NaN, and the test below then refuses the call before anything is written.
    double sum = 0.0, step;
    bool across;
    while (forward ? NextVertex(v, &step, &across) : PreviousVertex(v, &step, &across)) sum += step;
    return sum;
  };
  if ((after && !std::isfinite(reach(to, true))) || (before && !std::isfinite(reach(from, false))))
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IVertexAttribute);

  // Value per unit of length. From 10 to 18 over a length of 4 the slope is 2, so a vertex 3
  // beyond to gets 24 and one 5 before from gets 0.
  const double slope = (toValue - fromValue) / length;
  double step, d;
  bool across;
  if (after) {
    d = 0.0;
    // A step between parts adds 0 to the distance, so the first vertex of the next part gets the
    // same value as the last vertex of this one.
    for (VertexAt v = to; NextVertex(v, &step, &across);) {
      d += step;
      PutVertexValue(v, attribute, toValue + slope * d);
    }
  }
  if (before) {
    d = 0.0;
    for (VertexAt v = from; PreviousVertex(v, &step, &across);) {
      d += step;
      PutVertexValue(v, attribute, fromValue - slope * d);
    }
  }
  InvalThis(geometryInvalAttributes, true);
  return S_OK;
}

HRESULT EditPolyBase::CalculateNonSimpleVertexAttributes(kovaGeometryAttributes attribute) {
  return CalculateNonSimpleVertexAttributes2(attribute, VARIANT_FALSE, VARIANT_FALSE);
}

// One walk finds the vertices with a value and interpolates each gap between two of them as soon
// as it closes; empty vertices before the first and after the last are dealt with afterwards.
HRESULT EditPolyBase::CalculateNonSimpleVertexAttributes2(kovaGeometryAttributes attribute, VARIANT_BOOL extrapolate,
                                                          VARIANT_BOOL fillFromSingle) {
  VertexAt v{0, 0};
  if (!FirstVertex(v)) return S_OK;
  return vxGuard(this, IID_IVertexAttribute2, [&]() -> HRESULT {
    SynchronizeEmptyAttributes();
    // first and latest are the outermost vertices with a value found so far. emptyBefore notes
    // empty vertices ahead of first, and emptySince those passed after latest.
    VertexAt first{-1, -1}, latest{-1, -1};
    bool emptyBefore = false, emptySince = false;
    LONG found = 0;
    double step;
    bool across;
    do {
      const double value = VertexValue(v, attribute);
      if (PointAttributes::s_IsAttributeEmpty(attribute, value)) {
        (found ? emptySince : emptyBefore) = true;
        // In a do loop, continue jumps to the condition, so NextVertex still moves v on.
        continue;
      }
      if (found && emptySince) {
        // The gap lies wholly behind v, so filling it does not disturb the rest of the walk.
        // Values 1, empty, empty, 4 at equal steps become 1, 2, 3, 4.
        HRESULT hr = InterpolateVertexAttributesBetween(attribute, latest.part, latest.point, v.part, v.point);
        if (FAILED(hr)) return hr;
      }
      if (!found) first = v;
      latest = v;
      emptySince = false;
      ++found;
    } while (NextVertex(v, &step, &across));

    if (found == 0) return S_OK;
    // A single value gives no slope. It is either copied to all empty vertices or, without
    // fillFromSingle, left as the only one.
    if (found == 1) {
      return fillFromSingle ? ReplaceVertexAttributes(attribute, c_NaN, VertexValue(first, attribute)) : S_OK;
    }
    if (!emptyBefore && !emptySince) return S_OK;
    if (!extrapolate) {
      // The slope is taken over the whole stretch from first to latest. For vertices at distances
      // 0, 1, 2, 5 with values empty, 10, 20, 26 it is 16 / 4 = 4, so the first gets 6. With
      // extrapolate set, the segment from 10 to 20 decides instead and the first gets 0. Asking
      // for both directions is harmless, as a side without empty vertices has none beyond it.
      return ExtrapolateAttribute(attribute, kovaExtrapolateBeforeAndAfter, first.part, first.point, latest.part,
                                  latest.point);
    }
    // The slopes of the end segments continue outward; each end needs a segment of its part.
    bool ok = true;
    // The neighbour of first inside its part already has a value here: it was found in the walk or
    // filled when its gap closed.
    if (emptyBefore) {
      ok = first.point + 1 < PartPointCount(first.part) &&
           SUCCEEDED(ExtrapolateAttribute(attribute, kovaExtrapolateBefore, first.part, first.point, first.part,
                                          first.point + 1));
    }
    if (ok && emptySince) {
      ok = latest.point > 0 && SUCCEEDED(ExtrapolateAttribute(attribute, kovaExtrapolateAfter, latest.part,
                                                              latest.point - 1, latest.part, latest.point));
    }
    return ok ? S_OK : Error(VX_E_CANNOT_EXTRAPOLATE, c_msgCannotExtrapolate, 0, IID_IVertexAttribute2);
  });
}

HRESULT EditPolyBase::ReplaceVertexAttributes(kovaGeometryAttributes attribute, double oldValue, double newValue) {
  return vxGuard(this, IID_IVertexAttribute2, [&]() -> HRESULT {
    if (PartCount() > 0) SynchronizeEmptyAttributes();
    // NaN names the empty value, which for IDs is 0.
    const bool emptyOld = std::isnan(oldValue);
    bool changed = false;
    VertexAt v{0, 0};
    double step;
    bool across;
    for (bool more = FirstVertex(v); more; more = NextVertex(v, &step, &across)) {
      const double value = VertexValue(v, attribute);
      if (emptyOld ? PointAttributes::s_IsAttributeEmpty(attribute, value) : value == oldValue) {
        PutVertexValue(v, attribute, newValue);
        changed = true;
      }
    }
    // If nothing matched, the caches stay valid.
    if (changed) InvalThis(geometryInvalAttributes, true);
    return S_OK;
  });
}

// The source is read as a curve: each vertex takes the attributes in the mask from the point
// of the source at the same share of its length.
HRESULT EditPolyBase::TransferAttributes(IGeometry* source, LONG attributes) {
  if (!source) return E_POINTER;
  ComPtr<ICurve> curve;
  if (FAILED(curve.QueryFrom(source))) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IVertexAttribute);
  const LONG mask = attributes & c_SupportedPointPolyAttributes;
  return vxGuard(this, IID_IVertexAttribute, [&]() -> HRESULT {
    VertexAt v{0, 0}, last{0, 0};
    if (!mask || !FirstVertex(v)) return S_OK;
    LastVertex(last);
    double length = 0.0, step;
    bool across;
    // The total must be known before the first vertex is written, since each position on the
    // source is a share of it.
    for (VertexAt w = v; NextVertex(w, &step, &across);) length += step;
    // Without length there are no shares, so the vertices are left alone. A NaN total does not
    // equal 0 and goes on to the finite test below.
    if (length == 0.0) return S_OK;
    double sourceLength = c_NaN;
    curve->get_Length(&sourceLength);
    if (!std::isfinite(length) || !std::isfinite(sourceLength))
      return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IVertexAttribute);
    // Turns a distance along this polycurve into one along the source. With lengths of 10 here and
    // 25 there the ratio is 2.5, and the vertex at 4 reads the source at 10.
    const double ratio = sourceLength / length;
    ComPtr<IPoint> at;
    at.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
    // The same point object is refilled for every vertex. If the point does not deliver an
    // attribute, the vertex is given that attribute's empty value.
    auto take = [&](const VertexAt& w) {
      for (LONG attr : c_Attributes) {
        if (!(mask & attr)) continue;
        double value = PointAttributes::s_GetEmptyAttribute(attr);
        at->get_VertexAttribute(static_cast<kovaGeometryAttributes>(attr), &value);
        PutVertexValue(w, attr, value);
      }
    };
    HRESULT hr = curve->QueryFromPoint(at.Get());
    if (FAILED(hr)) return hr;
    take(v);
    double d = 0.0;
    while (NextVertex(v, &step, &across)) {
      d += step;
      // The last vertex reads the source's end point directly, so rounding in the summed distance
      // cannot make it fall short of the end.
      hr = v == last ? curve->QueryToPoint(at.Get()) : curve->QueryPoint(kovaNoExtension, d * ratio, VARIANT_FALSE, at.Get());
      if (FAILED(hr)) break;
      take(v);
    }
    // This runs after a failed query too, because vertices before it have already been written and
    // the cached summary no longer fits them.
    InvalThis(geometryInvalAttributes, true);
    return hr;
  });
}

// ---- The attribute cache ----------------------------------------------------------------------

void EditPolyBase::UpdateAttributes() {
  // Without awareness both masks are zero by definition, and no part has to be asked.
  if (m_awareness == 0) {
    m_definedAttributes = m_simpleAttributes = 0;
    return;
  }
  if (m_flags & c_AttributesValid) return;
  // The two masks grow in opposite ways: defined collects what some part has, while simple starts
  // full and loses what some part lacks. If one part has Z and M and another only Z, defined is
  // both and simple is Z.
  LONG simple = m_awareness, defined = 0;
  const bool zAware = (m_awareness & kovaAttrZ) != 0, mAware = (m_awareness & kovaAttrM) != 0;
  // The marks are built in a copy and stored together with the valid bit, so the flag word does
  // not claim validity before the ranges and masks are in place.
  uint16_t flags = m_flags;
  if (zAware) {
    flags &= static_cast<uint16_t>(~c_ZVertical);
    m_zMin = m_zMax = c_NaN;
    // One segment of zero length settles the question, so the outer condition ends the search as
    // soon as the flag is set.
    for (LONG p = 0; p < PartCount() && !(flags & c_ZVertical); ++p) {
      for (LONG i = 0, n = PartSegmentCount(p); i < n; ++i) {
        if (PartSegmentLength(p, i) == 0.0) {
          flags |= c_ZVertical;
          break;
        }
      }
    }
  }
  if (mAware) {
    m_mMin = m_mMax = c_NaN;
    flags &= static_cast<uint16_t>(~c_MMarks);
  }
  auto widen = [](double partMin, double partMax, double& lo, double& hi) {
    // NaN means that no part has contributed yet, and comparisons with it are false, so it needs
    // its own test. Parts ranging over 3 to 8 and 1 to 5 give 1 to 8.
    if (std::isnan(lo)) {
      lo = hi = partMin;
    } else if (partMin < lo) {
      lo = partMin;
    }
    if (partMax > hi || std::isnan(hi)) hi = partMax;
  };
  for (LONG p = 0; p < PartCount(); ++p) {
    LONG partDefined = 0, partSimple = 0;
    if (ComPtr<IAttributeAwareness> a = Face<IAttributeAwareness>(m_parts[p])) {
      a->get_AttributeDefined(&partDefined);
      a->get_AttributeSimple(&partSimple);
    }
    defined |= partDefined;
    simple &= partSimple;
    ComPtr<IVertexAttribute> va = Face<IVertexAttribute>(m_parts[p]);
    if (!va) continue;
    double lo = c_NaN, hi = c_NaN;
    // A part without any Z is not asked for its range, so its missing values do not enter the
    // total.
    if (zAware && (partDefined & kovaAttrZ)) {
      va->get_VertexAttributeMin(kovaAttrZ, &lo);
      va->get_VertexAttributeMax(kovaAttrZ, &hi);
      widen(lo, hi, m_zMin, m_zMax);
    }
    if (mAware && (partDefined & kovaAttrM)) {
      va->get_VertexAttributeMin(kovaAttrM, &lo);
      va->get_VertexAttributeMax(kovaAttrM, &hi);
      widen(lo, hi, m_mMin, m_mMax);
    }
  }
  // The cache is valid from here on: the tolerance scope asks this polycurve for its
  // envelope, whose Z and M ranges come from the cache.
  m_definedAttributes = static_cast<uint8_t>(defined);
  m_simpleAttributes = static_cast<uint8_t>(simple);
  m_flags = static_cast<uint16_t>(flags | c_AttributesValid);
  if (mAware) {
    try {
      MarkMSteps();
    } catch (...) {
      // The summary was declared valid before the M marks existed. If marking fails the claim is
      // withdrawn, and the next call computes everything again.
      m_flags &= static_cast<uint16_t>(~c_AttributesValid);
      throw;
    }
  }
}

// The M marks of the flag word: the parts' own steps and the steps from part to part.
void EditPolyBase::MarkMSteps() {
  uint16_t flags = m_flags;
  const LONG simple = m_simpleAttributes;
  {
    AttributeToleranceScope scope(m_awareness, static_cast<IPolycurve4*>(this), false);
    // The tolerance is read while the scope is alive; the braces end the scope before the marks
    // are stored.
    const double tolerance = PointAttributes::s_GetAttributeTolerance(kovaAttrM);
    if (!(simple & kovaAttrM)) flags |= c_MEmpty;
    bool havePrevious = false;
    double previousLast = c_NaN;
    for (LONG p = 0; p < PartCount(); ++p) {
      LONG partDefined = 0, monotonicity = 0;
      if (ComPtr<IAttributeAwareness> a = Face<IAttributeAwareness>(m_parts[p])) a->get_AttributeDefined(&partDefined);
      ComPtr<IMSegmentationInternal> ms = Face<IMSegmentationInternal>(m_parts[p]);
      if (!ms) continue;
      ms->get_MMonotonicity(&monotonicity);
      // The part's answer is a set of bits, so one part can contribute several marks: 1 is rising,
      // 4 falling and 2 level.
      if (monotonicity & 1) flags |= c_MIncreases;
      if (monotonicity & 4) flags |= c_MDecreases;
      if (monotonicity & 2) flags |= c_MLevel;
      // A part without Ms has no first or last M, so the next part that has them is compared with
      // the one before the gap.
      if (!(partDefined & kovaAttrM)) continue;
      double firstM = c_NaN, lastM = c_NaN;
      ms->QueryFirstLastM(&firstM, &lastM);
      if (havePrevious) {
        // The test for equality comes first because a tolerance of 0 would make the second test
        // fail even for equal Ms. With a tolerance of 0.001, a step from 10 to 10.0005 is level
        // and one from 10 to 12 rises.
        if (firstM == previousLast || std::fabs(firstM - previousLast) < tolerance)
          flags |= c_MLevel;
        else
          flags |= firstM > previousLast ? c_MIncreases : c_MDecreases;
      }
      havePrevious = true;
      previousLast = lastM;
    }
  }
  m_flags = flags;
}

// ---- The polygon's ring-wise Z filling ------------------------------------------------------------

// A ring's gaps are filled around the ring: the gap at the start vertex takes its values from
// the last Z before the closing vertex and the first one after the start.
HRESULT EditPolygon::CalculateNonSimpleZs() {
  if (!(m_awareness & kovaAttrZ)) return Error(VX_E_NOT_Z_AWARE, c_msgNotZAware, 0, IID_IZ);
  VertexAt any{0, 0};
  if (!FirstVertex(any)) return S_OK;
  return vxGuard(this, IID_IZ, [&]() -> HRESULT {
    SynchronizeEmptyAttributes();
    std::vector<double> z, length;
    for (LONG r = PartCount() - 1; r >= 0; --r) {
      const LONG n = PartSegmentCount(r);
      if (n == 0) continue;
      // The n slots stand for vertices 0 to n - 1. The closing vertex n is the start vertex again
      // and gets no slot of its own.
      z.assign(n, c_NaN);
      length.assign(n, c_NaN);
      for (LONG i = 0; i < n; ++i) {
        // A segment's from-Z is the vertex's; records are read in place.
        const double from = VertexValue({r, i}, kovaAttrZ);
        length[i] = PartSegmentLength(r, i);
        z[i] = from;
        if (i == 0 && std::isnan(from)) z[0] = VertexValue({r, n}, kovaAttrZ);
      }
      LONG start = -1;
      bool anyEmpty = false;
      for (LONG i = 0; i < n; ++i) {
        if (std::isnan(z[i]))
          anyEmpty = true;
        else if (start < 0)
          start = i;
      }
      if (!anyEmpty) continue;
      // A ring without a single Z offers nothing to fill from, so the call ends with an error.
      if (start < 0) return Error(VX_E_NO_Z_TO_FILL, c_msgNoZToFill, 0, IID_IZ);
      // Every gap runs from a vertex with a Z to the next one round the ring (itself when it is
      // the only one); its values are worked out before any is written.
      std::vector<double> filled(z);
      // Starting at a vertex with a Z means the inner loop must stop, at the latest back at that
      // vertex. The spans add up to n. With Zs empty, 10, empty, 20 and lengths 2, 3, 5, 3, the
      // gap at 2 has slope 10 / 8 and gets 13.75; the one at 0 has slope -10 / 5 and gets 14.
      for (LONG a = start, visited = 0; visited < n;) {
        LONG b = (a + 1) % n;
        double total = length[a];
        LONG span = 1;
        while (std::isnan(z[b])) {
          total += length[b];
          b = (b + 1) % n;
          ++span;
        }
        // A span of 1 means that the next vertex has its own Z and nothing lies between, so its
        // length is not checked.
        if (span > 1) {
          if (!(total > 0.0 && std::isfinite(total))) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IZ);
          const double slope = (z[b] - z[a]) / total;
          double d = 0.0;
          // j trails k by one vertex, so length[j] is the segment that leads to k. If a and b are
          // the same vertex the slope is 0 and the whole ring takes its Z.
          for (LONG k = (a + 1) % n, j = a; k != b; j = k, k = (k + 1) % n) {
            d += length[j];
            filled[k] = z[a] + slope * d;
          }
        }
        visited += span;
        a = b;
      }
      for (LONG i = 0; i < n; ++i) {
        if (!std::isnan(z[i])) continue;
        PutVertexValue({r, i}, kovaAttrZ, filled[i]);
        // The closing vertex is stored apart, at the to end of the last segment, and must be given
        // the start vertex's new Z or the ring would end at another height than it began.
        if (i == 0) PutVertexValue({r, n}, kovaAttrZ, filled[i]);
      }
      InvalThis(geometryInvalAttributes, true);
    }
    return S_OK;
  });
}

}  // namespace KOVA
