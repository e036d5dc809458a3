// The path base's construction, caches, emptiness, envelope, lengths and spatial reference.
#include "geometry/polycurves/PathBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "framework/NumericConstants.h"
#include "geometry/core/Envelope.h"
#include "geometry/segments/Line.h"
#include "obcore/wks.h"

using WKS::EmptyEnvelope;
using WKS::Union;

namespace KOVA {

PathAttributeState::PathAttributeState()
    : zMin(NumericConstants::TheNaN),
      mMin(NumericConstants::TheNaN),
      zMax(NumericConstants::TheNaN),
      mMax(NumericConstants::TheNaN),
      firstM(NumericConstants::TheNaN),
      lastM(NumericConstants::TheNaN) {}

PathBase::PathBase(IUnknown* outer) : Unknown(outer), m_segments(16), m_point(nullptr), m_envelope(EmptyEnvelope()) {}

PathBase::PathBase(const PathBase& source) : PathBase(static_cast<IUnknown*>(nullptr)) {
  Assign(const_cast<IClone*>(static_cast<const IClone*>(&source)));
}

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
    case geometryInvalEnvelope: m_flags &= static_cast<uint16_t>(~c_EnvelopeValid); break;
    case geometryInvalGeometry:
      m_flags &= static_cast<uint16_t>(~(c_EnvelopeValid | c_LengthValid | c_Length3DValid));
      break;
    case geometryInvalAttributes: m_flags &= static_cast<uint16_t>(~c_AttributesValid); break;
    case geometryInvalAll:
      m_flags &= static_cast<uint16_t>(~(c_EnvelopeValid | c_AttributesValid | c_LengthValid | c_Length3DValid));
      break;
  }
}

void PathBase::UpdateEnvelope() {
  if (m_flags & c_EnvelopeValid) return;
  if (IsOnePoint()) {
    WKSPoint p;
    m_point.QueryCoords(&p.X, &p.Y);
    m_envelope = {p.X, p.Y, p.X, p.Y};
  } else {
    m_envelope = EmptyEnvelope();
    for (LONG i = 0; i < m_segments.Count(); ++i) {
      WKSEnvelope e;
      if (SUCCEEDED(m_segments[i]->QueryWKSEnvelope(&e))) m_envelope = Union(m_envelope, e);
    }
  }
  m_flags |= c_EnvelopeValid;
}

int PathBase::CompareDoubles(const void* a, const void* b) {
  double x = std::fabs(*static_cast<const double*>(a)), y = std::fabs(*static_cast<const double*>(b));
  if (x > y) return 1;
  if (y > x) return -1;
  return 0;
}

namespace {

// The bits of |x|: for every double that is not NaN their order as integers is the order of
// the magnitudes.
inline uint64_t MagnitudeKey(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits & 0x7FFFFFFFFFFFFFFFull;
}

// A stable least-significant-digit radix sort of a[0, n) by magnitude, `Bits` bits a pass;
// tmp holds n doubles, hist the counts of every pass. Digits that every key shares (the high
// ones of terms of one scale) get neither a count nor a pass.
template <int Bits>
void RadixSortByMagnitude(double* a, double* tmp, size_t n, uint32_t* hist) {
  constexpr int c_passes = (63 + Bits - 1) / Bits;
  constexpr size_t c_buckets = size_t{1} << Bits;
  constexpr uint64_t c_mask = c_buckets - 1;
  uint64_t any = 0, all = ~uint64_t{0};
  for (size_t i = 0; i < n; ++i) {
    uint64_t k = MagnitudeKey(a[i]);
    any |= k;
    all &= k;
  }
  int shifts[c_passes];
  int active = 0;
  for (int d = 0; d < c_passes; ++d)
    if (((any ^ all) >> (d * Bits)) & c_mask) shifts[active++] = d * Bits;
  std::fill(hist, hist + active * c_buckets, 0u);
  for (size_t i = 0; i < n; ++i) {
    uint64_t k = MagnitudeKey(a[i]);
    for (int d = 0; d < active; ++d) ++hist[d * c_buckets + ((k >> shifts[d]) & c_mask)];
  }
  double* src = a;
  double* dst = tmp;
  for (int d = 0; d < active; ++d) {
    uint32_t* h = hist + d * c_buckets;
    const int shift = shifts[d];
    uint32_t start = 0;
    for (size_t b = 0; b < c_buckets; ++b) {
      uint32_t c = h[b];
      h[b] = start;
      start += c;
    }
    for (size_t i = 0; i < n; ++i) dst[h[(MagnitudeKey(src[i]) >> shift) & c_mask]++] = src[i];
    std::swap(src, dst);
  }
  if (src != a) std::memcpy(a, src, n * sizeof(double));
}

}  // namespace

// The order is CompareDoubles' with ties kept in their given order (a stable sort), so the sum
// is that of a stable comparison sort, reached by radix sorting. Exact zeros change no sum
// that starts at +0 and a NaN makes every order's sum NaN, so neither enters the sort.
double PathBase::SumSmallestFirst(double* terms, LONG n) {
  size_t m = 0;
  for (LONG i = 0; i < n; ++i) {
    double t = terms[i];
    if (std::isnan(t)) return t;
    if (t != 0.0) terms[m++] = t;
  }
  if (m <= 32) {
    for (size_t i = 1; i < m; ++i) {
      double t = terms[i];
      uint64_t k = MagnitudeKey(t);
      size_t j = i;
      for (; j > 0 && MagnitudeKey(terms[j - 1]) > k; --j) terms[j] = terms[j - 1];
      terms[j] = t;
    }
  } else {
    std::unique_ptr<double[]> tmp(new double[m]);
    if (m < 20000) {
      uint32_t hist[8 * 256];
      RadixSortByMagnitude<8>(terms, tmp.get(), m, hist);
    } else {
      std::unique_ptr<uint32_t[]> hist(new uint32_t[6 * 2048]);
      RadixSortByMagnitude<11>(terms, tmp.get(), m, hist.get());
    }
  }
  double sum = 0.0;
  for (size_t i = 0; i < m; ++i) sum += terms[i];
  return sum;
}

void PathBase::UpdateLength(bool threeD) {
  uint16_t bit = threeD ? c_Length3DValid : c_LengthValid;
  if (m_flags & bit) return;
  LONG n = m_segments.Count();
  double local[50];
  std::unique_ptr<double[]> heap;
  double* lengths = local;
  if (n > 50) {
    heap.reset(new double[static_cast<size_t>(n)]);
    lengths = heap.get();
  }
  for (LONG i = 0; i < n; ++i) {
    double length = 0.0;
    if (threeD) {
      ICurve3D* curve = nullptr;
      if (SUCCEEDED(m_segments[i]->QueryInterface(IID_ICurve3D, reinterpret_cast<void**>(&curve)))) {
        curve->get_Length3D(&length);
        curve->Release();
      }
    } else {
      m_segments[i]->get_Length(&length);
    }
    lengths[i] = length;
  }
  (threeD ? m_length3D : m_length) = SumSmallestFirst(lengths, n);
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
    double m0 = ms[0] < -1e38 ? NumericConstants::TheNaN : ms[0];
    double m1 = ms[1] < -1e38 ? NumericConstants::TheNaN : ms[1];
    line->PutVertexAttributes(kovaAttrM, m0, m1);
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

HRESULT PathBase::BuildLines(LONG pointCount, const WKSPoint* points, const double* zs, const double* ms,
                             const LONG* ids, uint8_t attributeFlags, ISpatialReference* sr) {
  if (pointCount < 0 || (pointCount > 0 && !points)) return E_INVALIDARG;
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    SetEmpty();
    if (attributeFlags) {
      if (!m_attributes) m_attributes = new PathAttributeState;
      m_attributes->awareness = attributeFlags;
    }
    StoreSpatialReference(sr);
    if (pointCount == 1 && !attributeFlags && !zs && !ms && !ids) {
      m_point.PutCoords(points[0].X, points[0].Y);
      m_point.putref_SpatialReference(m_spatialReference);
      m_flags |= c_OnePoint;
      return S_OK;
    }
    m_segments.Reserve(pointCount);
    for (LONG i = 0; i + 1 < pointCount; ++i) {
      ISegment* s = MakeAssimilatedSegment(points[i], points[i + 1], zs ? zs + i : nullptr, ms ? ms + i : nullptr,
                                           ids ? ids + i : nullptr);
      m_segments.Insert(s);
    }
    InvalThis(geometryInvalAll);
    return S_OK;
  });
}

}  // namespace KOVA
