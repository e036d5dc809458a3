// The ring's signed area (positive clockwise) and centroid. Both sum their terms smallest
// magnitude first, so rings of many vertices far from the origin keep their precision.
#include <cmath>
#include <cstddef>
#include <memory>

#include "framework/NumericConstants.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/OwnLine.h"
#include "geometry/polycurves/Ring.h"

namespace KOVA {

namespace {

// Room for n doubles: on the stack up to N, else on the heap.
template <size_t N>
class TermBuffer {
 public:
  explicit TermBuffer(size_t n) : m_data(m_local) {
    if (n > N) {
      m_heap.reset(new double[n]);
      m_data = m_heap.get();
    }
  }
  double* Get() { return m_data; }
  double& operator[](size_t i) { return m_data[i]; }

 private:
  double m_local[N];
  std::unique_ptr<double[]> m_heap;
  double* m_data;
};

}  // namespace

// Shoelace terms against the last vertex: t0 wraps back to it, so an open ring counts as
// closed by the straight chord from its last vertex to its first.
void Ring::UpdateArea() {
  if (m_flags & c_AreaValid) return;
  const LONG n = SegmentCount();
  if (n == 0) {
    m_area = 0.0;
    m_flags |= c_AreaValid;
    return;
  }
  // One walk: each segment gives its end and its correction against its chord while it is in
  // the cache. Lines give no correction, which the sum drops; the library's own lines are read
  // without a call. The terms' half of the buffer is the sort's scratch after them.
  const size_t count = static_cast<size_t>(n);
  TermBuffer<40> terms(2 * count);
  std::unique_ptr<TermBuffer<20>> corrections;
  LONG k = 0;
  WKSPoint last, prev, cur, next;
  SegmentAt(n - 1)->QueryWKSToPoint(&last);
  SegmentAt(0)->QueryWKSFromPoint(&cur);
  prev = last;  // t0 wraps back to the last vertex
  const OwnLineProbe ownLine;
  for (LONG i = 0; i < n; ++i) {
    ISegment* s = SegmentAt(i);
    const Line* line = ownLine(s);
    // Vertex i + 1 is the end of segment i.
    if (line)
      next = line->To();
    else
      s->QueryWKSToPoint(&next);
    terms[static_cast<size_t>(i)] = (next.X - prev.X) * (cur.Y - last.Y);
    prev = cur;
    cur = next;
    double c = 0.0;
    if (line || FAILED(s->QueryAreaCorrection(&c)) || c == 0.0) continue;
    if (!corrections) corrections = std::make_unique<TermBuffer<20>>(count);
    (*corrections)[static_cast<size_t>(k++)] = c;
  }
  double correction = corrections ? SumSmallestFirst(corrections->Get(), k) : 0.0;
  m_area = correction + 0.5 * SumSmallestFirst(terms.Get(), n, terms.Get() + count);
  m_flags |= c_AreaValid;
}

// Triangles from the start vertex r through each segment's chord, plus each curve's region
// against its chord moved to r. A ring of zero area has no centroid: it gets the empty one.
void Ring::UpdateCenter() {
  if (m_flags & c_CentroidValid) return;
  const LONG n = SegmentCount();
  double area = 0.0;
  if (n == 0) {
    if (IsOnePoint()) {
      m_point.QueryCoords(&m_centroid.X, &m_centroid.Y);
    } else {
      m_centroid = {NumericConstants::TheNaN, NumericConstants::TheNaN};
    }
  } else {
    // One buffer for the three term arrays and the sorts' scratch.
    const size_t count = static_cast<size_t>(n);
    TermBuffer<768> buffer(4 * count);
    double* c = buffer.Get();
    double* mx = c + count;
    double* my = mx + count;
    double* scratch = my + count;
    std::unique_ptr<TermBuffer<256>> k, kx, ky;
    WKSPoint r, a, b;
    SegmentAt(0)->QueryWKSFromPoint(&r);
    LONG corrections = 0;
    const OwnLineProbe ownLine;
    for (LONG i = 0; i < n; ++i) {
      ISegment* s = SegmentAt(i);
      const Line* line = ownLine(s);
      if (line) {
        a = line->From();
        b = line->To();
      } else {
        s->QueryWKSFromPoint(&a);
        s->QueryWKSToPoint(&b);
      }
      const double ax = a.X - r.X, ay = a.Y - r.Y, bx = b.X - r.X, by = b.Y - r.Y;
      const double ci = ay * bx - ax * by;
      const size_t j = static_cast<size_t>(i);
      c[j] = ci;
      mx[j] = (ax + bx) * ci;
      my[j] = (ay + by) * ci;
      double cx = 0.0, cy = 0.0, ca = 0.0;
      if (line || FAILED(s->QueryCentroidCorrection(&cx, &cy, &ca)) || (cx == 0.0 && cy == 0.0 && ca == 0.0)) continue;
      if (!k) {
        k = std::make_unique<TermBuffer<256>>(count);
        kx = std::make_unique<TermBuffer<256>>(count);
        ky = std::make_unique<TermBuffer<256>>(count);
      }
      const size_t q = static_cast<size_t>(corrections++);
      (*k)[q] = ca;
      (*kx)[q] = cx - ca * r.X;
      (*ky)[q] = cy - ca * r.Y;
    }
    double sk = 0.0, skx = 0.0, sky = 0.0;
    if (k) {
      sk = SumSmallestFirst(k->Get(), corrections);
      skx = SumSmallestFirst(kx->Get(), corrections);
      sky = SumSmallestFirst(ky->Get(), corrections);
    }
    area = 0.5 * SumSmallestFirst(c, n, scratch) + sk;
    const double sx = SumSmallestFirst(mx, n, scratch), sy = SumSmallestFirst(my, n, scratch);
    if (area == 0.0) {
      m_centroid = {NumericConstants::TheNaN, NumericConstants::TheNaN};
    } else {
      m_centroid = {(sx / 6.0 + skx) / area + r.X, (sy / 6.0 + sky) / area + r.Y};
    }
  }
  // Whichever of the two sums ran first keeps the area.
  if (!(m_flags & c_AreaValid)) m_area = area;
  m_flags |= c_CentroidValid | c_AreaValid;
}

HRESULT Ring::get_Area(double* area) {
  if (!area) return E_POINTER;
  return vxGuard(this, IID_IArea, [&]() -> HRESULT {
    UpdateArea();
    *area = m_area;
    return S_OK;
  });
}

HRESULT Ring::get_IsExterior(VARIANT_BOOL* exterior) {
  if (!exterior) return E_POINTER;
  *exterior = VARIANT_FALSE;
  double area = 0.0;
  HRESULT hr = get_Area(&area);
  if (FAILED(hr)) return hr;
  bool outer = area > 0.0;
  *exterior = outer ? VARIANT_TRUE : VARIANT_FALSE;
  return outer ? S_OK : S_FALSE;
}

HRESULT Ring::get_Centroid(IPoint** centroid) {
  if (!centroid) return E_POINTER;
  *centroid = nullptr;
  return vxGuard(this, IID_IArea, [&]() -> HRESULT {
    ComPtr<IPoint> made;
    made.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
    HRESULT hr = QueryCentroid(made.Get());
    if (FAILED(hr)) return hr;
    *centroid = made.Detach();
    return S_OK;
  });
}

HRESULT Ring::QueryCentroid(IPoint* centroid) {
  if (!centroid) return E_POINTER;
  return vxGuard(this, IID_IArea, [&]() -> HRESULT {
    UpdateCenter();
    centroid->SetEmpty();
    if (!std::isnan(m_centroid.X) || !std::isnan(m_centroid.Y)) centroid->PutCoords(m_centroid.X, m_centroid.Y);
    centroid->putref_SpatialReference(m_spatialReference);
    return S_OK;
  });
}

}  // namespace KOVA
