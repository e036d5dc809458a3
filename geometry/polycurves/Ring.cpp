// The ring's identity, interface table, copies, forwarders and invalidation, and the ring
// forms of path operations: closing, closedness, subcurves through the start vertex, moves and
// reversal that keep the caches, the closing vertex as one and ranges that wrap past it.
#include "geometry/polycurves/Ring.h"

#include <cmath>
#include <cstdint>

#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "kernel/WKSOps.h"
#include "vexa/clsid.h"
#include "vexa/results.h"
#include "xml/GeometryXmlTypes.h"
#include "xml/xml.h"

namespace KOVA {

Ring::Ring(IUnknown* outer) : PathBase(outer) { m_store = PolyCore::PartStore(0, true); }

HRESULT Ring::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualGUID(iid, IID_ISegmentCollection)) {
    *out = static_cast<ISegmentCollection*>(this);
  } else if (IsEqualGUID(iid, IID_IGeometry)) {
    *out = static_cast<IPath*>(static_cast<PathBase*>(this));
  } else if (IsEqualGUID(iid, IID_ICurve) || IsEqualGUID(iid, IID_IRing) || IsEqualGUID(iid, IID_IRing2) ||
             IsEqualGUID(iid, IID_IPath)) {
    *out = static_cast<IRing2*>(this);
  } else if (IsEqualGUID(iid, IID_ICurve3D)) {
    *out = static_cast<ICurve3D*>(this);
  } else if (IsEqualGUID(iid, IID_IRingImpl)) {
    *out = static_cast<IRingImpl*>(this);
  } else if (IsEqualGUID(iid, IID_IArea)) {
    *out = static_cast<IArea*>(this);
  } else {
    HRESULT hr = QueryPathFaces(iid, out);
    return hr == S_OK ? hr : Unknown::InternalQueryInterface(iid, out);
  }
  AddRef();
  return S_OK;
}

HRESULT Ring::GetCLSID(CLSID* out) {
  if (!out) return E_POINTER;
  *out = CLSID_Ring;
  return S_OK;
}

HRESULT Ring::get_GeometryType(kovaGeometryType* type) {
  if (!type) return E_POINTER;
  *type = kovaGeometryRing;
  return S_OK;
}

HRESULT Ring::get_Dimension(kovaGeometryDimension* dimension) {
  if (!dimension) return E_POINTER;
  *dimension = kovaGeometry2Dimension;
  return S_OK;
}

HRESULT Ring::IsIdentical(IClone* other, VARIANT_BOOL* identical) {
  if (!other || !identical) return E_POINTER;
  bool same = other == static_cast<IClone*>(this);
  *identical = same ? VARIANT_TRUE : VARIANT_FALSE;
  return same ? S_OK : S_FALSE;
}

HRESULT Ring::Clone(IClone** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    // Made empty and then copied, so that a copy that fails is reported, not handed out empty.
    Ring* made = new Ring(static_cast<IUnknown*>(nullptr));
    HRESULT hr = made->Assign(static_cast<IClone*>(static_cast<PathBase*>(this)));
    if (FAILED(hr)) {
      static_cast<IClone*>(made)->Release();
      return hr;
    }
    *copy = static_cast<IClone*>(made);
    return S_OK;
  });
}

// Attributes do not change the area.
void Ring::InvalThis(geometryInvalWhatEnum what) {
  if (what == geometryInvalAttributes)
    m_flags &= static_cast<uint16_t>(~(c_CentroidValid | c_LabelValid));
  else
    m_flags &= static_cast<uint16_t>(~c_RingCaches);
  PathBase::InvalThis(what);
}

// The ring answers these on its IRing2 face as the base does on its IPath face.
HRESULT Ring::get_SpatialReference(ISpatialReference** sr) { return PathBase::get_SpatialReference(sr); }
HRESULT Ring::putref_SpatialReference(ISpatialReference* sr) { return PathBase::putref_SpatialReference(sr); }
HRESULT Ring::get_IsEmpty(VARIANT_BOOL* empty) { return PathBase::get_IsEmpty(empty); }
HRESULT Ring::SetEmpty() { return PathBase::SetEmpty(); }
HRESULT Ring::QueryEnvelope(IEnvelope* envelope) { return PathBase::QueryEnvelope(envelope); }
HRESULT Ring::get_Envelope(IEnvelope** envelope) { return PathBase::get_Envelope(envelope); }
HRESULT Ring::Project(ISpatialReference* sr) { return PathBase::Project(sr); }
HRESULT Ring::SnapToSpatialReference() { return PathBase::SnapToSpatialReference(); }
HRESULT Ring::GeoNormalize() { return E_NOTIMPL; }
HRESULT Ring::GeoNormalizeFromLongitude(double) { return E_NOTIMPL; }
HRESULT Ring::get_Length(double* length) { return PathBase::get_Length(length); }
HRESULT Ring::get_FromPoint(IPoint** from) { return PathBase::get_FromPoint(from); }
HRESULT Ring::put_FromPoint(IPoint* from) { return PathBase::put_FromPoint(from); }
HRESULT Ring::QueryFromPoint(IPoint* from) { return PathBase::QueryFromPoint(from); }
HRESULT Ring::get_ToPoint(IPoint** to) { return PathBase::get_ToPoint(to); }
HRESULT Ring::put_ToPoint(IPoint* to) { return PathBase::put_ToPoint(to); }
HRESULT Ring::QueryToPoint(IPoint* to) { return PathBase::QueryToPoint(to); }
HRESULT Ring::QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, IPoint* point) {
  return PathBase::QueryPoint(extension, distance, asRatio, point);
}
HRESULT Ring::QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio, IPoint* out,
                                    double* distanceAlong, double* distanceFrom, VARIANT_BOOL* rightSide) {
  return PathBase::QueryPointAndDistance(extension, in, asRatio, out, distanceAlong, distanceFrom, rightSide);
}
HRESULT Ring::QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                           ILine* tangent) {
  return PathBase::QueryTangent(extension, distance, asRatio, length, tangent);
}
HRESULT Ring::QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio, double length,
                          ILine* normal) {
  return PathBase::QueryNormal(extension, distance, asRatio, length, normal);
}
HRESULT Ring::GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) {
  return PathBase::GetSubcurve(fromDistance, toDistance, asRatio, subcurve);
}
HRESULT Ring::Generalize(double maxAllowableOffset) { return PathBase::Generalize(maxAllowableOffset); }
HRESULT Ring::Smooth(double maxAllowableOffset) { return PathBase::Smooth(maxAllowableOffset); }
HRESULT Ring::SmoothLocal(LONG vertexIndex) { return PathBase::SmoothLocal(vertexIndex); }
HRESULT Ring::QueryChordLengthTangents(LONG vertexIndex, IPoint* inTangent, VARIANT_BOOL* inFixed, IPoint* outTangent,
                                       VARIANT_BOOL* outFixed) {
  return PathBase::QueryChordLengthTangents(vertexIndex, inTangent, inFixed, outTangent, outFixed);
}
HRESULT Ring::SetChordLengthTangents(LONG vertexIndex, IPoint* inTangent, IPoint* outTangent) {
  return PathBase::SetChordLengthTangents(vertexIndex, inTangent, outTangent);
}

// ---- Copies -------------------------------------------------------------------------------

HRESULT Ring::Assign(IClone* source) {
  if (!source) return E_POINTER;
  ComPtr<IGeometry> geometry;
  kovaGeometryType type = kovaGeometryNull;
  if (FAILED(geometry.QueryFrom(source)) || FAILED(geometry->get_GeometryType(&type)) || type != kovaGeometryRing)
    return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometry);
  HRESULT hr = PathBase::Assign(source);
  // Nothing of the source's caches is taken over, whatever the base copy did.
  m_flags &= static_cast<uint16_t>(~c_RingCaches);
  return hr;
}

HRESULT Ring::IsEqual(IClone* other, VARIANT_BOOL* equal) {
  if (!other || !equal) return E_POINTER;
  *equal = VARIANT_FALSE;
  ComPtr<IRing> ring;
  if (FAILED(ring.QueryFrom(other))) return S_FALSE;
  return PathBaseEqual(ring.Get(), *equal);
}

// ---- Closing and closedness ---------------------------------------------------------------

// Line records are read in place; a curve record is promoted (may throw).
void Ring::QueryEnds(WKSPoint& start, WKSPoint& end) const {
  const LONG last = SegmentCount() - 1;
  if (ISegment* s = SegmentUnlessLineRecord(0))
    s->QueryWKSFromPoint(&start);
  else
    start = Store().Records()[0].from;
  if (ISegment* s = SegmentUnlessLineRecord(last))
    s->QueryWKSToPoint(&end);
  else
    end = Store().Records()[last].to;
}

HRESULT Ring::Close() {
  if (SegmentCount() == 0) return S_OK;
  return vxGuard(this, IID_IRing, [&]() -> HRESULT {
    WKSPoint a, b;
    QueryEnds(a, b);
    if (a.X == b.X && a.Y == b.Y) return S_OK;
    const ThreadGlobals* g = GetGlobals();
    if (g->xyToleranceSet && !(WKS::Norm(WKS::Sub(b, a), 0) > g->xyTolerance)) {
      // Within the tolerance in force the first vertex moves onto the last; it keeps its
      // attributes.
      Point start(static_cast<IUnknown*>(nullptr));
      HRESULT hr = FillSlotEnd(0, false, &start);
      if (SUCCEEDED(hr)) hr = start.PutCoords(b.X, b.Y);
      if (SUCCEEDED(hr)) {
        const VertexValue value = ValueOfPoint(&start);
        PrepareEndWrite(0, false, value);
        hr = WriteEnd(0, false, &start, value);
      }
      if (FAILED(hr)) return hr;
      InvalThis(geometryInvalAll);
      return S_OK;
    }
    // Else a line from the last vertex to the first closes the ring: a record, as the line the
    // ring would make and give its awareness (no values at either end).
    PolyCore::Ends closing{b, a};
    if (std::isnan(a.X) || std::isnan(a.Y) || std::isnan(b.X) || std::isnan(b.Y))
      closing = PolyCore::Ends{{NumericConstants::TheNaN, NumericConstants::TheNaN},
                               {NumericConstants::TheNaN, NumericConstants::TheNaN}};
    PolyCore::SegmentRun run;
    run.count = 1;
    run.ends = &closing;
    m_store.Replace(m_store.Count(), 0, run);
    InvalThis(geometryInvalAll);
    return S_OK;
  });
}

HRESULT Ring::get_IsClosed(VARIANT_BOOL* closed) {
  if (!closed) return E_POINTER;
  *closed = VARIANT_TRUE;
  if (SegmentCount() == 0) return S_OK;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    WKSPoint a, b;
    QueryEnds(a, b);
    // The tolerance in force, else the spatial reference's, else the default grid's for the
    // ring's extent; the scope puts the thread's state back.
    ToleranceScope scope(m_spatialReference, false, 0);
    const ThreadGlobals* g = GetGlobals();
    if (!g->xyToleranceSet) {
      UpdateEnvelope();
      WKSEnvelope extent = m_envelope;
      scope.SetByEnvelope(extent);
    }
    const double tolerance = g->xyToleranceSet ? g->xyTolerance : 0.0;
    // An ordered comparison: a NaN gap counts as closed.
    const bool open = WKS::Norm(WKS::Sub(b, a), 0) > tolerance;
    *closed = open ? VARIANT_FALSE : VARIANT_TRUE;
    return open ? S_FALSE : S_OK;
  });
}

// ---- Subcurves ----------------------------------------------------------------------------

namespace {

// Folds a distance into [0, length] with one remainder: below 0 it is raised, above length
// lowered, by whole multiples of length; 0 and length themselves stay.
double FoldDistance(double d, double length) {
  if (d < 0.0) {
    double r = std::fmod(d, length);
    return r < 0.0 ? r + length : 0.0;
  }
  if (d > length) {
    double r = std::fmod(d, length);
    return r == 0.0 ? length : r;
  }
  return d;
}

}  // namespace

HRESULT Ring::GetSubcurveEx(double fromDistance, double toDistance, VARIANT_BOOL asRatio,
                            VARIANT_BOOL counterClockwise, VARIANT_BOOL keepOrientation, ICurve** subcurve) {
  if (!subcurve) return E_POINTER;
  *subcurve = nullptr;
  if (SegmentCount() == 0) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IRing);
  return vxGuard(this, IID_IRing, [&]() -> HRESULT {
    UpdateLength(false);
    const double length = m_length;
    // Folding needs a positive, finite length.
    if (!(length > 0.0) || !std::isfinite(length)) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IRing);
    double from = fromDistance, to = toDistance;
    if (asRatio) {
      from *= length;
      to *= length;
    }
    from = FoldDistance(from, length);
    to = FoldDistance(to, length);
    UpdateArea();
    const bool exchanged = (counterClockwise != VARIANT_FALSE) != (m_area < 0.0);
    if (exchanged) std::swap(from, to);

    ComPtr<IEnumCurve> walker;
    HRESULT hr = get_EnumCurve(walker.Address());
    if (FAILED(hr)) return hr;
    ComPtr<IEnumCurve2> pieces;
    if (FAILED(hr = pieces.QueryFrom(walker.Get()))) return hr;
    ComPtr<ICurve> result;
    if (to > from) {
      if (FAILED(hr = pieces->GetSubcurve(from, to, VARIANT_FALSE, result.Address()))) return hr;
    } else {
      // Through the start vertex: the piece up to the ring's end, then the piece from its start.
      ComPtr<ICurve> head;
      if (FAILED(hr = pieces->GetSubcurve(from, length, VARIANT_FALSE, result.Address()))) return hr;
      if (FAILED(hr = pieces->GetSubcurve(0.0, to, VARIANT_FALSE, head.Address()))) return hr;
      ComPtr<ISegmentCollection> tail, start;
      if (FAILED(hr = tail.QueryFrom(result.Get())) || FAILED(hr = start.QueryFrom(head.Get()))) return hr;
      if (FAILED(hr = tail->AddSegmentCollection(start.Get()))) return hr;
    }
    if (exchanged && !keepOrientation && FAILED(hr = result->ReverseOrientation())) return hr;
    *subcurve = result.Detach();
    return S_OK;
  });
}

// ---- Moves and reversal keep the caches ---------------------------------------------------

HRESULT Ring::Move(double dx, double dy) {
  const uint16_t caches = m_flags & c_RingCaches;
  HRESULT hr = PathBase::Move(dx, dy);
  if (FAILED(hr)) return hr;
  // The area does not change and the centroid and label point move with the ring.
  m_flags |= caches;
  if (caches & c_CentroidValid) m_centroid = {m_centroid.X + dx, m_centroid.Y + dy};
  if (caches & c_LabelValid) m_label = {m_label.X + dx, m_label.Y + dy};
  return hr;
}

HRESULT Ring::ReverseOrientation() {
  const uint16_t caches = m_flags & c_RingCaches;
  HRESULT hr = PathBase::ReverseOrientation();
  if (FAILED(hr)) return hr;
  m_flags |= caches;
  if (caches & c_AreaValid) m_area = -m_area;
  return hr;
}

// ---- The closing vertex as one ------------------------------------------------------------

HRESULT Ring::UpdatePoint(LONG index, IPoint* point) {
  if (!point) return E_POINTER;
  const LONG n = SegmentCount();
  if (IsOnePoint()) {
    if (index != 0) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IPointCollection);
    ComPtr<IClone> source;
    HRESULT hr = source.QueryFrom(point);
    if (SUCCEEDED(hr)) hr = m_point.Assign(source.Get());
    if (FAILED(hr)) return hr;
    InvalThis(geometryInvalAll);
    return S_OK;
  }
  if (index == -1) index = n;
  if (n == 0 || index < 0 || index > n)
    return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IPointCollection);
  // The ends move in place, as whoever shares the segments sees; any object a move needs is
  // made first. One segment closes on itself: both of its ends move at once, through its object.
  const bool inner = index > 0 && index < n;
  const LONG before = inner ? index - 1 : n - 1, after = inner ? index : 0;
  VertexValue value;
  HRESULT hr = vxGuard(this, IID_IPointCollection, [&]() -> HRESULT {
    if (n == 1) {
      SegmentAt(0);
      return S_OK;
    }
    value = ValueOfPoint(point);
    PrepareEndWrite(before, true, value);
    PrepareEndWrite(after, false, value);
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  if (n == 1) {
    ComPtr<ICurve2> curve;
    hr = curve.QueryFrom(SegmentAt(0));
    if (SUCCEEDED(hr)) hr = curve->PutCoordsEx(point, point);
  } else if (inner) {
    hr = WriteEnd(before, true, point, value);
    if (SUCCEEDED(hr)) hr = WriteEnd(after, false, point, value);
  } else {
    hr = WriteEnd(after, false, point, value);
    if (SUCCEEDED(hr)) hr = WriteEnd(before, true, point, value);
  }
  InvalThis(geometryInvalAll);
  return hr;
}

// ---- Ranges that wrap past the closing vertex ---------------------------------------------

// A range of `count` items from `from` that ends beyond `limit` (the vertex or segment count)
// runs on from index 0: `part(from, count, offset)` does one piece, `offset` being the place
// of its first item in the caller's array. The wrapped pieces are (from, n - from + extra)
// and (0, count - (n - from)); a wrapped range must start inside the ring and, when
// `bounded`, may not come back past its own start (a removal that would overlap itself).
template <class Part>
HRESULT Ring::WrapRange(LONG from, LONG count, LONG limit, LONG extra, bool bounded, REFIID iid, const Part& part) {
  const int64_t n = SegmentCount();
  if (n == 0 || static_cast<int64_t>(from) + count <= limit) return part(from, count, 0);
  const int64_t head = n - from;
  const int64_t rest = static_cast<int64_t>(count) - head;
  if (from < 0 || head < 0 || (bounded && rest > from))
    return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, iid);
  HRESULT first = part(from, static_cast<LONG>(head + extra), 0);
  HRESULT second = part(0, static_cast<LONG>(rest), static_cast<LONG>(head));
  return FAILED(first) ? first : second;
}

HRESULT Ring::QueryPoints(LONG index, LONG count, IPoint** points) {
  if (!points) return E_POINTER;
  return WrapRange(index, count, SegmentCount() + 1, 0, false, IID_IPointCollection,
                   [&](LONG from, LONG c, LONG offset) { return PathBase::QueryPoints(from, c, points + offset); });
}

HRESULT Ring::QueryWKSPoints(LONG index, LONG count, WKSPoint* points) {
  return WrapRange(index, count, SegmentCount() + 1, 0, false, IID_IPointCollection,
                   [&](LONG from, LONG c, LONG offset) {
                     return PathBase::QueryWKSPoints(from, c, points ? points + offset : nullptr);
                   });
}

HRESULT Ring::RemovePoints(LONG index, LONG count) {
  // The tail goes first, through the closing vertex, so the head keeps its indexes.
  return WrapRange(index, count, SegmentCount() + 1, 1, true, IID_IPointCollection,
                   [&](LONG from, LONG c, LONG) { return PathBase::RemovePoints(from, c); });
}

HRESULT Ring::QuerySegments(LONG index, LONG count, ISegment** segments) {
  return WrapRange(index, count, SegmentCount(), 0, false, IID_ISegmentCollection,
                   [&](LONG from, LONG c, LONG offset) {
                     return PathBase::QuerySegments(from, c, segments ? segments + offset : nullptr);
                   });
}

HRESULT Ring::RemoveSegments(LONG index, LONG count, VARIANT_BOOL closeGap) {
  const LONG n = SegmentCount();
  if (n == 0 || static_cast<int64_t>(index) + count <= n) return PathBase::RemoveSegments(index, count, closeGap);
  HRESULT hr = WrapRange(index, count, n, 0, true, IID_ISegmentCollection, [&](LONG from, LONG c, LONG) {
    return PathBase::RemoveSegments(from, c, VARIANT_FALSE);
  });
  if (FAILED(hr) || !closeGap) return hr;
  return Close();
}

// ---- Attributes and the XML form ----------------------------------------------------------

HRESULT Ring::SynchronizeEmptyAttributes() {
  HRESULT hr = PathBase::SynchronizeEmptyAttributes();
  if (FAILED(hr)) return hr;
  const LONG n = SegmentCount();
  if (n < 2) return hr;
  // The closing vertex carries one set of values too.
  return SynchronizeEmptyPair(n - 1, 0);
}

HRESULT Ring::Serialize(IXMLSerializeData* data) {
  if (!data) return E_POINTER;
  HRESULT hr = data->SetTypeName(c_bstr_xml_type_Ring);
  if (SUCCEEDED(hr)) hr = data->SetTypeNamespace(c_bstr_xml_ns_kova);
  return FAILED(hr) ? hr : PathBase::Serialize(data);
}

}  // namespace KOVA
