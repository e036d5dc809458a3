// The path base's construction and builders, copy, caches, emptiness, envelope, lengths,
// spatial reference, projection and snapping.
#include "geometry/polycurves/PathBase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/NumericConstants.h"
#include "geometry/core/Envelope.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/OwnLine.h"
#include "geometry/polycurves/core/MagnitudeSum.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/SegmentFactory.h"
#include "obcore/wks.h"

using WKS::EmptyEnvelope;
using WKS::Union;

namespace KOVA {

namespace {

// Stored Ms below this are the no-data value of outside forms: empty.
constexpr double c_NoDataM = -1e38;
double ReadM(double m) { return m < c_NoDataM ? NumericConstants::TheNaN : m; }

// Segments held while an operation makes them; released unless taken.
class HeldSegments {
 public:
  explicit HeldSegments(LONG n) { m_items.reserve(static_cast<size_t>(n)); }
  ~HeldSegments() {
    for (ISegment* s : m_items) s->Release();
  }
  HeldSegments(const HeldSegments&) = delete;
  HeldSegments& operator=(const HeldSegments&) = delete;
  void Add(ISegment* s) { m_items.push_back(s); }  // room reserved: never throws
  ISegment* operator[](size_t i) const { return m_items[i]; }
  size_t size() const { return m_items.size(); }
  void Forget() { m_items.clear(); }

 private:
  std::vector<ISegment*> m_items;
};

// A copy of the segment, as the caller's one reference.
HRESULT CopyOf(ISegment* segment, ISegment** copy) {
  *copy = nullptr;
  IClone* clone = nullptr;
  HRESULT hr = segment->QueryInterface(IID_IClone, reinterpret_cast<void**>(&clone));
  if (FAILED(hr)) return hr;
  IClone* made = nullptr;
  hr = clone->Clone(&made);
  clone->Release();
  if (FAILED(hr)) return hr;
  hr = made->QueryInterface(IID_ISegment, reinterpret_cast<void**>(copy));
  made->Release();
  return hr;
}

}  // namespace

PathAttributeState::PathAttributeState()
    : zMin(NumericConstants::TheNaN),
      mMin(NumericConstants::TheNaN),
      zMax(NumericConstants::TheNaN),
      mMax(NumericConstants::TheNaN),
      firstM(NumericConstants::TheNaN),
      lastM(NumericConstants::TheNaN) {}

PathBase::PathBase(IUnknown* outer) : Unknown(outer), m_segments(16), m_point(nullptr), m_envelope(EmptyEnvelope()) {}

PathBase::~PathBase() {
  for (LONG i = 0; i < m_segments.Count(); ++i) m_segments[i]->Release();
  delete m_attributes;
  if (m_spatialReference) m_spatialReference->Release();
}

void PathBase::StoreSpatialReference(ISpatialReference* sr) {
  ISpatialReference2* kept = nullptr;
  if (sr && FAILED(sr->QueryInterface(IID_ISpatialReference2, reinterpret_cast<void**>(&kept)))) kept = nullptr;
  if (m_spatialReference) m_spatialReference->Release();
  m_spatialReference = kept;
}

HRESULT PathBase::get_SpatialReference(ISpatialReference** sr) {
  if (!sr) return E_POINTER;
  *sr = m_spatialReference;
  if (*sr) (*sr)->AddRef();
  return S_OK;
}

HRESULT PathBase::putref_SpatialReference(ISpatialReference* sr) {
  for (LONG i = 0; i < m_segments.Count(); ++i) m_segments[i]->putref_SpatialReference(sr);
  if (IsOnePoint()) m_point.putref_SpatialReference(sr);
  StoreSpatialReference(sr);
  return S_OK;
}

HRESULT PathBase::get_IsEmpty(VARIANT_BOOL* empty) {
  if (!empty) return E_POINTER;
  bool isEmpty = m_segments.Count() == 0 && !IsOnePoint();
  *empty = isEmpty ? VARIANT_TRUE : VARIANT_FALSE;
  return isEmpty ? S_OK : S_FALSE;
}

HRESULT PathBase::SetEmpty() {
  for (LONG i = 0; i < m_segments.Count(); ++i) m_segments[i]->Release();
  m_segments.RemoveAll();
  m_flags &= static_cast<uint16_t>(~c_OnePoint);
  InvalThis(geometryInvalAll);
  return S_OK;
}

void PathBase::InvalThis(geometryInvalWhatEnum what) {
  switch (what) {
    case geometryInvalEnvelope: m_flags &= static_cast<uint16_t>(~(c_EnvelopeValid | c_OnlyOwnLines)); break;
    case geometryInvalGeometry:
      m_flags &= static_cast<uint16_t>(~(c_EnvelopeValid | c_OnlyOwnLines | c_LengthValid | c_Length3DValid));
      break;
    case geometryInvalAttributes: m_flags &= static_cast<uint16_t>(~c_AttributesValid); break;
    case geometryInvalAll:
      m_flags &= static_cast<uint16_t>(
          ~(c_EnvelopeValid | c_OnlyOwnLines | c_AttributesValid | c_LengthValid | c_Length3DValid));
      break;
  }
}

void PathBase::UpdateEnvelope() {
  if (m_flags & c_EnvelopeValid) return;
  m_flags &= static_cast<uint16_t>(~c_OnlyOwnLines);
  if (IsOnePoint()) {
    WKSPoint p;
    m_point.QueryCoords(&p.X, &p.Y);
    m_envelope = {p.X, p.Y, p.X, p.Y};
  } else {
    m_envelope = EmptyEnvelope();
    // The library's own lines are read directly: a path of straight segments is the common
    // case, and one virtual call per segment dominated the walk.
    const OwnLineProbe probe;
    LinesBox lines;
    bool onlyLines = true;
    const LONG count = m_segments.Count();
    for (LONG i = 0; i < count; ++i) {
      if (i + OwnLineProbe::c_Ahead < count) probe.Prefetch(m_segments[i + OwnLineProbe::c_Ahead]);
      const Line* line = probe(m_segments[i]);
      onlyLines = onlyLines && line;
      if (line && !std::isnan(line->From().X + line->From().Y + line->To().X + line->To().Y)) {
        lines.Add(line->From(), line->To());
        continue;
      }
      WKSEnvelope e;
      if (SUCCEEDED(m_segments[i]->QueryWKSEnvelope(&e))) m_envelope = Union(m_envelope, e);
    }
    if (lines.any) m_envelope = Union(m_envelope, lines.Envelope());
    if (onlyLines) m_flags |= c_OnlyOwnLines;
  }
  m_flags |= c_EnvelopeValid;
}

int PathBase::CompareDoubles(const void* a, const void* b) { return PolyCore::CompareMagnitudes(a, b); }

double PathBase::SumSmallestFirst(double* terms, LONG n) { return SumSmallestFirst(terms, n, nullptr); }

double PathBase::SumSmallestFirst(double* terms, LONG n, double* scratch) {
  return PolyCore::MagnitudeSum(terms, n > 0 ? static_cast<size_t>(n) : 0, scratch);
}

// The library's own lines are measured without a call, with the arithmetic of their get_Length
// (an empty line holds NaN coordinates and measures NaN).
void PathBase::UpdateLength(bool threeD) {
  uint16_t bit = threeD ? c_Length3DValid : c_LengthValid;
  if (m_flags & bit) return;
  LONG n = m_segments.Count();
  // The lengths, then the sort's scratch.
  double local[100];
  std::unique_ptr<double[]> heap;
  double* lengths = local;
  if (n > 50) {
    heap.reset(new double[2 * static_cast<size_t>(n)]);
    lengths = heap.get();
  }
  const OwnLineProbe ownLine;
  for (LONG i = 0; i < n; ++i) {
    double length = 0.0;
    if (threeD) {
      ICurve3D* curve = nullptr;
      if (SUCCEEDED(m_segments[i]->QueryInterface(IID_ICurve3D, reinterpret_cast<void**>(&curve)))) {
        curve->get_Length3D(&length);
        curve->Release();
      }
    } else {
      length = PlanarLength(m_segments[i], ownLine);
    }
    lengths[i] = length;
  }
  (threeD ? m_length3D : m_length) = SumSmallestFirst(lengths, n, lengths + n);
  m_flags |= bit;
}

HRESULT PathBase::get_Length(double* length) {
  if (!length) return E_POINTER;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    UpdateLength(false);
    *length = m_length;
    return S_OK;
  });
}

HRESULT PathBase::get_Length3D(double* length) {
  if (!length) return E_POINTER;
  return vxGuard(this, IID_ICurve3D, [&]() -> HRESULT {
    UpdateLength(true);
    *length = m_length3D;
    return S_OK;
  });
}

HRESULT PathBase::QueryEnvelope(IEnvelope* envelope) {
  if (!envelope) return E_POINTER;
  UpdateEnvelope();
  HRESULT hr = envelope->PutWKSCoords(&m_envelope);
  if (FAILED(hr)) return hr;
  envelope->putref_SpatialReference(m_spatialReference);
  IAttributeAwareness* aware = nullptr;
  if (SUCCEEDED(envelope->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&aware)))) {
    aware->ClearAttributesAndAwareness();
    if (m_attributes) {
      aware->put_AttributeAwareness(m_attributes->awareness & c_SupportedEnvelopeAttributes);
      UpdateAttributes();
      if (m_attributes->awareness & 128) {
        envelope->put_ZMin(m_attributes->zMin);
        envelope->put_ZMax(m_attributes->zMax);
      }
      if (m_attributes->awareness & 64) {
        envelope->put_MMin(m_attributes->mMin);
        envelope->put_MMax(m_attributes->mMax);
      }
    }
    aware->Release();
  }
  return S_OK;
}

HRESULT PathBase::get_Envelope(IEnvelope** envelope) {
  if (!envelope) return E_POINTER;
  *envelope = nullptr;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    Envelope* made = new Envelope(static_cast<IUnknown*>(nullptr));
    *envelope = made;
    return QueryEnvelope(made);
  });
}

HRESULT PathBase::GeoNormalize() { return E_NOTIMPL; }
HRESULT PathBase::GeoNormalizeFromLongitude(double) { return E_NOTIMPL; }
HRESULT PathBase::GetPoints(LONG, LONG, IPoint**) { return E_NOTIMPL; }
HRESULT PathBase::get_IndexedEnumVertices(IGeometry*, IEnumVertex** vertices) {
  if (vertices) *vertices = nullptr;
  return E_NOTIMPL;
}
HRESULT PathBase::get_IndexedEnumSegments(IGeometry*, IEnumSegment** segments) {
  if (segments) *segments = nullptr;
  return E_NOTIMPL;
}

HRESULT PathBase::Assimilate(ISegment* segment) const {
  IAttributeAwareness* aware = nullptr;
  HRESULT hr = segment->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&aware));
  if (SUCCEEDED(hr)) {
    hr = aware->put_AttributeAwareness(Awareness());
    aware->Release();
    if (FAILED(hr)) return hr;
  }
  return segment->putref_SpatialReference(m_spatialReference);
}

ISegment* PathBase::MakeAssimilatedSegment(const WKSPoint& from, const WKSPoint& to, const double* zs,
                                           const double* ms, const LONG* ids) {
  Line* line = new Line(from, to, m_spatialReference);
  ISegment* segment = static_cast<ITopologicalSegment2*>(line);
  if (!m_attributes) return segment;
  line->put_AttributeAwareness(m_attributes->awareness);
  if (zs) line->PutVertexAttributes(kovaAttrZ, zs[0], zs[1]);
  if (ms) {
    line->PutVertexAttributes(kovaAttrM, ReadM(ms[0]), ReadM(ms[1]));
  }
  if (ids) line->PutVertexAttributes(kovaAttrPointID, static_cast<double>(ids[0]), static_cast<double>(ids[1]));
  return segment;
}

void PathBase::CleanGeometry(IGeometry* g) const {
  IAttributeAwareness* aware = nullptr;
  if (SUCCEEDED(g->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&aware)))) {
    aware->ClearAttributesAndAwareness();
    if (m_attributes) aware->put_AttributeAwareness(m_attributes->awareness);
    aware->Release();
  }
  g->SetEmpty();
  g->putref_SpatialReference(m_spatialReference);
}

HRESULT PathBase::QueryPathFaces(REFIID iid, void** out) {
  if (IsEqualGUID(iid, IID_IGeometry) || IsEqualGUID(iid, IID_ICurve) || IsEqualGUID(iid, IID_IPath)) {
    *out = static_cast<IPath*>(this);
    static_cast<IPath*>(this)->AddRef();
    return S_OK;
  }
  if (IsEqualGUID(iid, IID_IPointCollection) || IsEqualGUID(iid, IID_IPointCollection4)) {
    *out = static_cast<IPointCollection4*>(this);
    static_cast<IPath*>(this)->AddRef();
    return S_OK;
  }
  return vxQueryInterfaces<ICurve3D, ITransform2D, ITransform3D, ISegmentCollection, IConstructPath, IClone, IMAware,
                           IZAware, IPointIDAware, IAttributeAwareness, IVertexAttribute, IMSegmentationInternal,
                           IXMLSerialize>(this, iid, out);
}

HRESULT PathBase::get_SegmentCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = m_segments.Count();
  return S_OK;
}

HRESULT PathBase::get_Segment(LONG index, ISegment** segment) {
  if (!segment) return E_POINTER;
  LONG n = m_segments.Count();
  if (index == -1) index = n - 1;
  if (index < 0 || index >= n) {
    *segment = nullptr;
    return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_ISegmentCollection);
  }
  *segment = m_segments[index];
  (*segment)->AddRef();
  return S_OK;
}

void PathBase::SetBuiltAwareness(uint8_t attributeFlags) {
  if (!attributeFlags) {
    delete m_attributes;
    m_attributes = nullptr;
    return;
  }
  if (!m_attributes) m_attributes = new PathAttributeState;
  m_attributes->awareness = attributeFlags;
}

HRESULT PathBase::BuildLines(LONG pointCount, const WKSPoint* points, const double* zs, const double* ms,
                             const LONG* ids, uint8_t attributeFlags, ISpatialReference* sr) {
  if (pointCount != 1) {
    LONG unused = 0;
    return BuildCurves(pointCount, points, zs, ms, ids, attributeFlags, 0, nullptr, nullptr, sr, &unused);
  }
  if (!points) return E_POINTER;
  HRESULT hr = vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    SetEmpty();
    SetBuiltAwareness(attributeFlags);
    StoreSpatialReference(sr);
    m_point = points[0];  // drops what the vertex held before
    m_point.putref_SpatialReference(m_spatialReference);
    if (attributeFlags) {
      // The lone vertex keeps its values, as a vertex of a longer path would.
      HRESULT set = m_point.put_AttributeAwareness(attributeFlags & c_SupportedPointPolyAttributes);
      _kovaPointAttributes values{zs ? zs[0] : NumericConstants::TheNaN,
                                  ms ? ReadM(ms[0]) : NumericConstants::TheNaN, ids ? ids[0] : 0, 0};
      if (SUCCEEDED(set)) set = m_point.PutAttributes(VARIANT_TRUE, VARIANT_FALSE, &values);
      if (FAILED(set)) return set;
    }
    m_flags |= c_OnePoint;
    return S_OK;
  });
  if (FAILED(hr)) SetEmpty();
  return hr;
}

HRESULT PathBase::BuildCurves(LONG pointCount, const WKSPoint* points, const double* zs, const double* ms,
                              const LONG* ids, uint8_t attributeFlags, LONG firstPointIndex, const BYTE* records,
                              const BYTE* recordsEnd, ISpatialReference* sr, LONG* curveBytesUsed) {
  if (!curveBytesUsed) return E_POINTER;
  *curveBytesUsed = 0;
  if (pointCount < 0 || (!records) != (!recordsEnd) || recordsEnd < records) return E_INVALIDARG;
  if (pointCount > 0 && !points) return E_POINTER;
  HRESULT hr = vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    SetEmpty();
    SetBuiltAwareness(attributeFlags);
    StoreSpatialReference(sr);
    if (pointCount < 2) return S_OK;
    m_segments.Reserve(pointCount - 1);
    const BYTE* cursor = records;
    auto malformed = [&] { return Error(VX_E_WRONG_TYPE, c_msgBadValue, 0, IID_IGeometry); };
    // The start vertex of the record at the cursor; false when the section ends inside it.
    auto startAt = [&](LONGLONG* start) {
      if (recordsEnd - cursor < 4) return false;
      int32_t word = 0;
      std::memcpy(&word, cursor, 4);
      *start = word;
      return true;
    };
    for (LONG i = 0; i + 1 < pointCount; ++i) {
      const double* z = zs ? zs + i : nullptr;
      const LONG* id = ids ? ids + i : nullptr;
      ISegment* segment = nullptr;
      if (cursor < recordsEnd) {
        LONGLONG start = 0;
        const LONGLONG vertex = static_cast<LONGLONG>(firstPointIndex) + i;
        // Records ascend: one naming a vertex already passed would never be read.
        if (!startAt(&start) || start < vertex) return malformed();
        if (start == vertex) {
          const LONGLONG left = recordsEnd - cursor - 4;
          const LONG room = static_cast<LONG>(std::min<LONGLONG>(left, c_MaxSegmentModifierBytes));
          const double m[2] = {ms ? ReadM(ms[i]) : 0.0, ms ? ReadM(ms[i + 1]) : 0.0};
          LONG read = 0;
          HRESULT made = g_CreateSegment(points[i], points[i + 1], z, ms ? m : nullptr, id, room, cursor + 4,
                                         m_spatialReference, &segment, &read);
          if (made == E_OUTOFMEMORY) return made;
          if (made == VX_E_WRONG_TYPE) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometry);
          if (FAILED(made)) return malformed();
          m_segments.Insert(segment);  // room reserved: the path holds it from here
          IAttributeAwareness* aware = nullptr;
          if (SUCCEEDED(segment->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&aware)))) {
            made = aware->put_AttributeAwareness(attributeFlags);
            aware->Release();
            if (FAILED(made)) return made;
          }
          cursor += 4 + read;
          continue;
        }
      }
      m_segments.Insert(MakeAssimilatedSegment(points[i], points[i + 1], z, ms ? ms + i : nullptr, id));
    }
    // What is left belongs to later parts, whose vertices follow this part's last one; a record
    // naming a vertex of this part would be read by nobody.
    LONGLONG start = 0;
    if (cursor < recordsEnd && (!startAt(&start) || start < static_cast<LONGLONG>(firstPointIndex) + pointCount))
      return malformed();
    *curveBytesUsed = static_cast<LONG>(cursor - records);
    InvalThis(geometryInvalAll);
    return S_OK;
  });
  if (FAILED(hr)) {
    SetEmpty();
    *curveBytesUsed = 0;
  }
  return hr;
}

HRESULT PathBase::Assign(IClone* source) {
  if (!source) return E_POINTER;
  return vxGuard(this, IID_IClone, [&]() -> HRESULT {
    // Everything is read and copied first: a source that fails half-way leaves this path as it was.
    IGeometry* geometry = nullptr;
    HRESULT hr = source->QueryInterface(IID_IGeometry, reinterpret_cast<void**>(&geometry));
    if (FAILED(hr)) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometry);
    ISpatialReference* sr = nullptr;
    geometry->get_SpatialReference(&sr);
    VARIANT_BOOL empty = VARIANT_TRUE;
    geometry->get_IsEmpty(&empty);
    geometry->Release();
    std::unique_ptr<ISpatialReference, void (*)(ISpatialReference*)> heldReference(sr, [](ISpatialReference* r) {
      if (r) r->Release();
    });
    // A source that cannot say what it is aware of leaves the awareness as it is, as one
    // without the interface does.
    bool hasAwareness = false;
    LONG awareness = 0;
    IAttributeAwareness* aware = nullptr;
    if (SUCCEEDED(source->QueryInterface(IID_IAttributeAwareness, reinterpret_cast<void**>(&aware)))) {
      hasAwareness = SUCCEEDED(aware->get_AttributeAwareness(&awareness));
      aware->Release();
    }
    if (hasAwareness && (awareness & ~0xFF))
      return Error(E_INVALIDARG, c_msgAwarenessBits, 0, IID_IAttributeAwareness);
    LONG n = 0;
    ComPtr<ISegmentCollection> collection;
    if (!empty) {
      if (FAILED(collection.QueryFrom(source))) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometry);
      hr = collection->get_SegmentCount(&n);
      if (FAILED(hr) || n < 0) return FAILED(hr) ? hr : Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IClone);
    }
    HeldSegments copies(n);
    for (LONG i = 0; i < n && SUCCEEDED(hr); ++i) {
      ISegment* segment = nullptr;
      hr = collection->get_Segment(i, &segment);
      if (FAILED(hr)) break;
      ISegment* copy = nullptr;
      hr = CopyOf(segment, &copy);
      segment->Release();
      if (SUCCEEDED(hr)) copies.Add(copy);
    }
    if (FAILED(hr)) return hr;
    // The attribute record the awareness needs is made here, so that nothing can fail once
    // the path is emptied.
    std::unique_ptr<PathAttributeState> record;
    if (hasAwareness && (awareness & c_SupportedPointPolyAttributes) && !m_attributes)
      record = std::make_unique<PathAttributeState>();
    BaseArray<ISegment*> staged(n);
    // Not empty and no segment: the one vertex, read through the point collection.
    const bool onePoint = !empty && n == 0;
    if (onePoint) {
      ComPtr<IPointCollection> points;
      if (FAILED(points.QueryFrom(source))) return Error(VX_E_WRONG_TYPE, c_msgWrongType, 0, IID_IGeometry);
      Point* vertex = new Point(static_cast<IUnknown*>(nullptr));
      ComPtr<IPoint> heldVertex;
      heldVertex.Attach(vertex);  // the reference it was made with
      IPoint* into[1] = {vertex};
      hr = points->QueryPoints(0, 1, into);
      if (FAILED(hr)) return hr;
      m_point = *vertex;  // may allocate: before anything else changes
    }
    SetEmpty();
    StoreSpatialReference(sr);
    if (hasAwareness) {
      if (record) m_attributes = record.release();
      hr = put_AttributeAwareness(awareness);
      if (FAILED(hr)) return hr;
    }
    if (onePoint) {
      m_flags |= c_OnePoint;
      return S_OK;
    }
    for (size_t i = 0; i < copies.size(); ++i) staged.Insert(copies[i]);  // within the room made
    m_segments = std::move(staged);
    copies.Forget();
    return S_OK;
  });
}

HRESULT PathBase::ChangeOnCopies(bool project, ISpatialReference* sr) {
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    auto change = [&](IGeometry* g) { return project ? g->Project(sr) : g->SnapToSpatialReference(); };
    const LONG n = m_segments.Count();
    HRESULT answer = S_OK;
    Point* vertex = IsOnePoint() ? new Point(m_point) : nullptr;
    ComPtr<IPoint> heldVertex;
    heldVertex.Attach(vertex);  // the reference it was made with
    HeldSegments copies(n);
    if (vertex) {
      answer = change(static_cast<IPoint*>(vertex));
      if (FAILED(answer)) return answer;
    }
    // From the last segment to the first, as a projection reports its first failure.
    for (LONG i = n - 1; i >= 0; --i) {
      ISegment* copy = nullptr;
      HRESULT hr = CopyOf(m_segments[i], &copy);
      if (FAILED(hr)) return hr;
      copies.Add(copy);
      hr = change(copy);
      if (FAILED(hr)) return hr;
      if (hr != S_OK && answer == S_OK) answer = hr;
    }
    // Every copy succeeded: take them all.
    if (vertex) m_point = *vertex;
    for (LONG i = 0; i < n; ++i) {
      ISegment* old = m_segments[i];
      m_segments[i] = copies[static_cast<size_t>(n - 1 - i)];
      old->Release();
    }
    copies.Forget();
    if (project) StoreSpatialReference(sr);
    InvalThis(geometryInvalAll);
    return answer;
  });
}

HRESULT PathBase::Project(ISpatialReference* sr) { return ChangeOnCopies(true, sr); }

HRESULT PathBase::SnapToSpatialReference() { return ChangeOnCopies(false, nullptr); }

HRESULT PathBase::SynchronizeEmptyAttributes() {
  const LONG n = m_segments.Count();
  if (n < 2) return S_OK;
  HRESULT hr = S_OK;
  for (LONG i = 1; i < n && SUCCEEDED(hr); ++i) hr = m_segments[i - 1]->SynchronizeEmptyAttributes(m_segments[i]);
  InvalThis(geometryInvalAttributes);  // also after a failure: the pairs before it changed
  return hr;
}

}  // namespace KOVA
