// Splitting: vertices inserted, or a polyline cut into more parts, at distances along the
// curve or at the curve's points nearest to given points. A split inside a segment replaces
// it by the two halves the segment makes, which interpolate Z, M and ID at the new vertex.
// Every request is checked before anything changes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditEnumerators.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "kernel/Vector.h"
#include "vexa/platform/winapi.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

IGeometry* AsGeometry(EditPolyBase* poly) { return static_cast<IGeometry*>(static_cast<IPolycurve*>(poly)); }

ComPtr<ISegmentCollection> Segments(IPath* part) {
  ComPtr<ISegmentCollection> segments;
  segments.QueryFrom(part);
  return segments;
}

LONG SegmentCountOf(IPath* part) {
  LONG n = 0;
  ComPtr<ISegmentCollection> segments = Segments(part);
  if (!segments || FAILED(segments->get_SegmentCount(&n))) return 0;
  return n;
}

// Ascending with NaN after every number, so that sorting always has a total order.
bool DistanceBefore(double a, double b) {
  if (std::isnan(a)) return false;
  return std::isnan(b) || a < b;
}

// The nearest point of the boundary to a query point: the first segment at the least
// distance, in part and segment order.
struct Nearest {
  LONG part = -1;
  LONG segment = -1;
  double along = 0;         // along the whole curve, 2D
  double alongSegment = 0;  // along the segment found
  double from = std::numeric_limits<double>::infinity();
  _kovaPointAttributes attributes{NumericConstants::TheNaN, NumericConstants::TheNaN, 0, 0};
  bool Found() const { return part >= 0; }
};

HRESULT FindNearest(EditPolyBase& poly, IPoint* query, Nearest& out) {
  Point hit(static_cast<IUnknown*>(nullptr));
  double before = 0;
  for (LONG p = 0; p < poly.PartCount(); ++p) {
    ComPtr<ISegmentCollection> segments = Segments(poly.Part(p));
    LONG n = 0;
    if (!segments || FAILED(segments->get_SegmentCount(&n))) continue;
    for (LONG s = 0; s < n; ++s) {
      ComPtr<ISegment> segment;
      HRESULT hr = segments->get_Segment(s, segment.Address());
      if (FAILED(hr)) return hr;
      double along = 0, from = 0, length = 0;
      VARIANT_BOOL right = VARIANT_FALSE;
      hr = segment->QueryPointAndDistance(kovaNoExtension, query, VARIANT_FALSE, &hit, &along, &from, &right);
      if (FAILED(hr)) return hr;
      segment->get_Length(&length);
      if (from < out.from) {
        out.part = p;
        out.segment = s;
        out.along = before + along;
        out.alongSegment = along;
        out.from = from;
        hit.QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &out.attributes);
      }
      before += length;
    }
  }
  return S_OK;
}

// Frees split records the enumerator did not take.
struct SplitRecords {
  SplitPoint* records = nullptr;
  SplitPoint** view = nullptr;
  LONG count = 0;
  explicit SplitRecords(size_t room) {
    const SIZE_T n = room ? room : 1;
    records = static_cast<SplitPoint*>(HeapAlloc(GetProcessHeap(), 0, n * sizeof(SplitPoint)));
    view = static_cast<SplitPoint**>(HeapAlloc(GetProcessHeap(), 0, n * sizeof(SplitPoint*)));
    if (!records || !view) {
      Free();
      throw std::bad_alloc();
    }
  }
  SplitRecords(const SplitRecords&) = delete;
  SplitRecords& operator=(const SplitRecords&) = delete;
  ~SplitRecords() {
    for (LONG i = 0; i < count; ++i)
      if (records[i].point) records[i].point->Release();
    Free();
  }
  void Free() {
    if (records) HeapFree(GetProcessHeap(), 0, records);
    if (view) HeapFree(GetProcessHeap(), 0, view);
    records = nullptr;
    view = nullptr;
  }
  void Release() {  // the enumerator took both arrays and the points
    records = nullptr;
    view = nullptr;
    count = 0;
  }
};

}  // namespace

HRESULT EditPolyBase::CheckSplit(VARIANT_BOOL createPart, REFIID iid) {
  VARIANT_BOOL empty = VARIANT_TRUE;
  HRESULT hr = get_IsEmpty(&empty);
  if (FAILED(hr)) return hr;
  if (empty) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, iid);
  kovaGeometryType type = kovaGeometryNull;
  hr = get_GeometryType(&type);
  if (FAILED(hr)) return hr;
  if (createPart && type != kovaGeometryPolyline) return Error(VX_E_NOT_A_POLYLINE, c_msgNotAPolyline, 0, iid);
  return S_OK;
}

HRESULT EditPolyBase::SplitSegment(LONG p, LONG s, double d, double length, double tolerance, VARIANT_BOOL createPart,
                                   VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) {
  IPath* part = Part(p);
  ComPtr<ISegmentCollection> segments = Segments(part);
  if (!segments) return Error(E_NOINTERFACE, VX_MSG_MISSING_INTERFACE, 0, IID_IPolycurve);
  const LONG n = SegmentCountOf(part);
  bool inside = true;
  LONG vertex = s;
  if (std::fabs(d) <= tolerance) {
    inside = false;
  } else if (std::fabs(d - length) <= tolerance) {
    inside = false;
    vertex = s + 1;
  }
  const bool makePart = createPart && (inside || (vertex > 0 && vertex < n));
  *splitHappened = VARIANT_FALSE;
  *newPartIndex = p;
  *newSegmentIndex = vertex;
  if (!inside && !makePart) return S_OK;

  ComPtr<ISegment> first, second;
  if (inside) {
    ComPtr<ISegment> segment;
    HRESULT hr = segments->get_Segment(s, segment.Address());
    if (FAILED(hr)) return hr;
    hr = segment->SplitAtDistance(d, VARIANT_FALSE, first.Address(), second.Address());
    if (FAILED(hr)) return hr;
  }
  if (!makePart) {
    ISegment* halves[2] = {first.Get(), second.Get()};
    HRESULT hr = segments->ReplaceSegments(s, 2, 1, halves);
    if (FAILED(hr)) return hr;
    *newSegmentIndex = s + 1;
  } else {
    // The tail goes to a new part inserted after this one; it is complete before this part
    // loses anything.
    const LONG tailStart = inside ? s + 1 : vertex;
    const LONG tail = n - tailStart;
    constexpr LONG c_LocalTail = 20;
    ISegment* local[c_LocalTail];
    std::vector<ISegment*> heap;
    ISegment** moved = local;
    if (tail > c_LocalTail) {
      heap.resize(static_cast<size_t>(tail));
      moved = heap.data();
    }
    HRESULT hr = tail > 0 ? segments->QuerySegments(tailStart, tail, moved) : S_OK;
    if (FAILED(hr)) return hr;
    struct Held {
      ISegment** items;
      LONG count;
      ~Held() {
        for (LONG i = 0; i < count; ++i) items[i]->Release();
      }
    } held{moved, tail};
    ComPtr<IPath> made;
    made.Attach(CreatePart());
    ComPtr<ISegmentCollection> madeSegments = Segments(made.Get());
    if (!madeSegments) return Error(E_NOINTERFACE, VX_MSG_MISSING_INTERFACE, 0, IID_IPolycurve);
    if (inside) {
      ISegment* secondHalf = second.Get();
      hr = madeSegments->AddSegments(1, &secondHalf);
    }
    if (SUCCEEDED(hr) && tail > 0) hr = madeSegments->AddSegments(tail, moved);
    if (FAILED(hr)) return hr;
    IGeometry* inserted = made.Get();
    hr = InsertGeometries(p + 1, 1, &inserted);
    if (FAILED(hr)) return hr;
    const LONG cutFrom = inside ? s : tailStart;
    hr = segments->RemoveSegments(cutFrom, n - cutFrom, VARIANT_FALSE);
    if (SUCCEEDED(hr) && inside) hr = segments->AddSegment(first.Get(), nullptr, nullptr);
    if (FAILED(hr)) return hr;
    *newPartIndex = p + 1;
    *newSegmentIndex = 0;
  }
  *splitHappened = VARIANT_TRUE;
  // Length and envelope stay; the new vertex's attributes and the indexes over the segments
  // do not.
  InvalThis(geometryInvalAttributes, false);
  return S_OK;
}

HRESULT EditPolyBase::SplitAtDistance(double distance, VARIANT_BOOL asRatio, VARIANT_BOOL createPart,
                                      VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) {
  if (!splitHappened || !newPartIndex || !newSegmentIndex) return E_POINTER;
  HRESULT hr = CheckSplit(createPart, IID_IPolycurve);
  if (FAILED(hr)) return hr;
  return vxGuard(this, IID_IPolycurve, [&]() -> HRESULT {
    UpdateLength();
    const double total = m_length;
    if (asRatio) distance *= total;
    ToleranceScope scope(AsGeometry(this), true, 0, true);
    const double tolerance = Vector2D::ToleranceInForce(0);
    *splitHappened = VARIANT_FALSE;
    if (std::fabs(distance) <= tolerance) {
      *newPartIndex = 0;
      *newSegmentIndex = 0;
      return S_OK;
    }
    if (std::fabs(distance - total) <= tolerance) {
      *newPartIndex = PartCount() - 1;
      *newSegmentIndex = SegmentCountOf(Part(PartCount() - 1));
      return S_OK;
    }
    if (!(distance >= 0 && distance <= total))
      return Error(VX_E_DISTANCE_OFF_CURVE, c_msgDistanceOffCurve, 0, IID_IPolycurve);
    double sum = 0;
    for (LONG p = 0; p < PartCount(); ++p) {
      ComPtr<ISegmentCollection> segments = Segments(Part(p));
      const LONG n = SegmentCountOf(Part(p));
      for (LONG s = 0; s < n; ++s) {
        ComPtr<ISegment> segment;
        HRESULT got = segments->get_Segment(s, segment.Address());
        if (FAILED(got)) return got;
        double length = 0;
        segment->get_Length(&length);
        if (distance <= sum + length + tolerance)
          return SplitSegment(p, s, distance - sum, length, tolerance, createPart, splitHappened, newPartIndex,
                              newSegmentIndex);
        sum += length;
      }
    }
    return Error(VX_E_DISTANCE_OFF_CURVE, c_msgDistanceOffCurve, 0, IID_IPolycurve);
  });
}

HRESULT EditPolyBase::SplitAtPoint(IPoint* splitPoint, VARIANT_BOOL projectOnto, VARIANT_BOOL createPart,
                                   VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) {
  if (!splitPoint || !newPartIndex || !newSegmentIndex) return E_POINTER;
  if (!splitHappened) return E_POINTER;
  HRESULT hr = CheckSplit(createPart, IID_IPolycurve);
  if (FAILED(hr)) return hr;
  return vxGuard(this, IID_IPolycurve, [&]() -> HRESULT {
    Nearest nearest;
    HRESULT found = FindNearest(*this, splitPoint, nearest);
    if (FAILED(found)) return found;
    // Without a segment (one-point parts only) the point meets the start, which splits nothing.
    found = SplitAtDistance(nearest.Found() ? nearest.along : 0.0, VARIANT_FALSE, createPart, splitHappened,
                            newPartIndex, newSegmentIndex);
    if (found != S_OK || projectOnto || !*splitHappened) return found;
    if (createPart) {
      found = Part(*newPartIndex)->put_FromPoint(splitPoint);
      if (SUCCEEDED(found) && *newPartIndex > 0) found = Part(*newPartIndex - 1)->put_ToPoint(splitPoint);
    } else {
      ComPtr<IPointCollection> points;
      found = points.QueryFrom(Part(*newPartIndex));
      if (SUCCEEDED(found)) found = points->UpdatePoint(*newSegmentIndex, splitPoint);
    }
    InvalThis(geometryInvalAll, false);
    return found;
  });
}

HRESULT EditPolyBase::_SplitAtPoint(IPoint* point, VARIANT_BOOL createPart, VARIANT_BOOL* splitHappened,
                                    LONG* newPartIndex, LONG* newSegmentIndex) {
  if (!point || !splitHappened || !newPartIndex || !newSegmentIndex) return E_POINTER;
  HRESULT hr = CheckSplit(createPart, IID_IPolycurve);
  if (FAILED(hr)) return hr;
  Nearest nearest;
  hr = FindNearest(*this, point, nearest);
  if (FAILED(hr)) return hr;
  if (!nearest.Found()) {
    *splitHappened = VARIANT_FALSE;
    *newPartIndex = 0;
    *newSegmentIndex = 0;
    return S_OK;
  }
  ComPtr<ISegment> segment;
  hr = Segments(Part(nearest.part))->get_Segment(nearest.segment, segment.Address());
  if (FAILED(hr)) return hr;
  double length = 0;
  segment->get_Length(&length);
  return SplitSegment(nearest.part, nearest.segment, nearest.alongSegment, length, Vector2D::ToleranceInForce(0),
                      createPart, splitHappened, newPartIndex, newSegmentIndex);
}

HRESULT EditPolyBase::SplitAtPoints(IEnumVertex* points, VARIANT_BOOL projectOnto, VARIANT_BOOL createParts,
                                    double cutoff, IEnumSplitPoint** splitPoints) {
  if (!points) return E_POINTER;
  if (splitPoints) *splitPoints = nullptr;
  HRESULT hr = CheckSplit(createParts, IID_IPolycurve2);
  if (FAILED(hr)) return hr;
  return vxGuard(this, IID_IPolycurve2, [&]() -> HRESULT {
    ToleranceScope scope(AsGeometry(this), true, 0, false);
    // The points taken, in the enumerator's order.
    std::vector<SplitPoint> taken;
    struct Points {
      std::vector<SplitPoint>& items;
      ~Points() {
        for (auto& r : items)
          if (r.point) r.point->Release();
      }
    } holder{taken};
    HRESULT step = points->Reset();
    if (FAILED(step)) return step;
    for (;;) {
      ComPtr<IPoint> point;
      LONG partIndex = 0, vertexIndex = 0;
      step = points->Next(point.Address(), &partIndex, &vertexIndex);
      if (FAILED(step)) return step;
      if (step != S_OK || !point) break;
      Nearest nearest;
      step = FindNearest(*this, point.Get(), nearest);
      if (FAILED(step)) return step;
      if (!nearest.Found() || (cutoff >= 0 && !(nearest.from <= cutoff))) continue;
      taken.reserve(taken.size() + 1);
      taken.push_back({point.Detach(), nearest.along, nearest.part, nearest.segment, VARIANT_FALSE, nearest.attributes});
    }
    SplitRecords records(taken.size());
    for (size_t i = 0; i < taken.size(); ++i) {
      records.records[i] = taken[i];
      records.view[i] = &records.records[i];
    }
    records.count = static_cast<LONG>(taken.size());
    taken.clear();  // the records hold the points now
    SplitPoint** first = records.view;
    SplitPoint** last = records.view + records.count;
    std::sort(first, last, [](const SplitPoint* a, const SplitPoint* b) {
      if (a->partIndex != b->partIndex) return a->partIndex < b->partIndex;
      if (a->vertexIndex != b->vertexIndex) return a->vertexIndex < b->vertexIndex;
      return DistanceBefore(a->distance, b->distance);
    });
    for (SplitPoint** r = first; r != last; ++r) {
      VARIANT_BOOL happened = VARIANT_FALSE;
      LONG part = (*r)->partIndex, vertex = (*r)->vertexIndex;
      if (SUCCEEDED(_SplitAtPoint((*r)->point, createParts, &happened, &part, &vertex))) {
        (*r)->splitHappened = happened;
        (*r)->partIndex = part;
        (*r)->vertexIndex = vertex;
      }
    }
    std::sort(first, last, [](const SplitPoint* a, const SplitPoint* b) {
      if (a->partIndex != b->partIndex) return a->partIndex < b->partIndex;
      return a->vertexIndex < b->vertexIndex;
    });
    if (!projectOnto && records.count > 0) {
      for (SplitPoint** r = first; r != last; ++r) {
        const SplitPoint& record = **r;
        if (record.partIndex < 0 || record.partIndex >= PartCount()) continue;
        IPath* part = Part(record.partIndex);
        if (!createParts) {
          ComPtr<IPointCollection> vertices;
          if (SUCCEEDED(vertices.QueryFrom(part))) vertices->UpdatePoint(record.vertexIndex, record.point);
        } else if (record.vertexIndex == 0) {
          part->put_FromPoint(record.point);
          if (record.splitHappened && record.partIndex > 0) Part(record.partIndex - 1)->put_ToPoint(record.point);
        } else {
          part->put_ToPoint(record.point);
        }
      }
      InvalThis(geometryInvalAll, false);
    }
    if (!splitPoints) return S_OK;
    IEnumSplitPoint* out = NewSplitPointEnumVertex(records.count, records.records, records.view);
    if (!out) throw std::bad_alloc();  // the enumerator's factory could not make one
    records.Release();
    *splitPoints = out;
    return S_OK;
  });
}

HRESULT EditPolyBase::SplitAtDistances(LONG count, double* distances, VARIANT_BOOL asRatio, VARIANT_BOOL createParts,
                                       IEnumSplitPoint** splitPoints) {
  if (!distances || !splitPoints) return E_POINTER;
  *splitPoints = nullptr;
  if (count < 0) return Error(E_INVALIDARG, c_msgNegativeCount, 0, IID_IPolycurve2);
  HRESULT hr = CheckSplit(createParts, IID_IPolycurve2);
  if (FAILED(hr)) return hr;
  return vxGuard(this, IID_IPolycurve2, [&]() -> HRESULT {
    // Every distance must lie on the curve (within the tolerance of its ends) before the
    // caller's array is sorted or anything is split.
    {
      UpdateLength();
      const double total = m_length;
      ToleranceScope scope(AsGeometry(this), true, 0, true);
      const double tolerance = Vector2D::ToleranceInForce(0);
      for (LONG i = 0; i < count; ++i) {
        const double d = asRatio ? distances[i] * total : distances[i];
        if (!(d >= -tolerance && d <= total + tolerance))
          return Error(VX_E_DISTANCE_OFF_CURVE, c_msgDistanceOffCurve, 0, IID_IPolycurve2);
      }
    }
    SplitRecords records(static_cast<size_t>(count));
    std::sort(distances, distances + count);
    for (LONG i = 0; i < count; ++i) {
      SplitPoint& r = records.records[i];
      r = {nullptr, distances[i], 0, 0, VARIANT_FALSE,
           {NumericConstants::TheNaN, NumericConstants::TheNaN, 0, 0}};
      ++records.count;
      HRESULT split = SplitAtDistance(distances[i], asRatio, createParts, &r.splitHappened, &r.partIndex,
                                      &r.vertexIndex);
      if (FAILED(split)) return split;
    }
    for (LONG i = 0; i < count; ++i) {
      SplitPoint& r = records.records[i];
      ComPtr<IPointCollection> vertices;
      HRESULT read = vertices.QueryFrom(Part(r.partIndex));
      if (SUCCEEDED(read)) read = vertices->get_Point(r.vertexIndex, &r.point);
      if (FAILED(read)) return read;
    }
    IEnumSplitPoint* out = NewSplitPointEnumVertex(records.count, records.records);
    if (!out) throw std::bad_alloc();  // the enumerator's factory could not make one
    // The view array is not handed over in this form.
    HeapFree(GetProcessHeap(), 0, records.view);
    records.view = nullptr;
    records.Release();
    *splitPoints = out;
    return S_OK;
  });
}

bool EditPolyBase::SplitAtDiscontinousParts() {
  bool cut = false;
  ComPtr<ISpatialReference> sr(m_spatialReference);
  for (LONG p = PartCount() - 1; p >= 0; --p) {
    ComPtr<ISegmentCollection> segments = Segments(Part(p));
    const LONG n = SegmentCountOf(Part(p));
    if (!segments || n == 0) return cut;
    for (LONG s = n - 2; s >= 0; --s) {
      ComPtr<ISegment> a, b;
      if (FAILED(segments->get_Segment(s, a.Address())) || FAILED(segments->get_Segment(s + 1, b.Address()))) continue;
      WKSPoint to{}, from{};
      a->QueryWKSToPoint(&to);
      b->QueryWKSFromPoint(&from);
      if (to.X == from.X && to.Y == from.Y) continue;
      const LONG current = SegmentCountOf(Part(p));
      ComPtr<IPath> made;
      made.Attach(CreatePart());
      ComPtr<ISegmentCollection> madeSegments = Segments(made.Get());
      if (!madeSegments || FAILED(madeSegments->InsertSegmentCollectionEx(0, s + 1, current - s - 1, segments.Get())))
        continue;
      segments->RemoveSegments(s + 1, current - s - 1, VARIANT_FALSE);
      if (SUCCEEDED(AddGeometry(made.Get(), nullptr, nullptr))) cut = true;
    }
  }
  return cut;
}

LONG EditPolyBase::ValidateSegmentOrientationAndConnectivity(double) {
  kovaGeometryDimension dimension = kovaGeometryNoDimension;
  get_Dimension(&dimension);
  for (LONG p = PartCount() - 1; p >= 0; --p) {
    ComPtr<ISegmentCollection> segments = Segments(Part(p));
    const LONG n = SegmentCountOf(Part(p));
    if (!segments || n == 0) return 6;
    WKSPoint previousTo{}, firstFrom{};
    for (LONG s = 0; s < n; ++s) {
      ComPtr<ISegment> segment;
      if (FAILED(segments->get_Segment(s, segment.Address()))) return 2;
      WKSPoint from{}, to{};
      segment->QueryWKSFromPoint(&from);
      segment->QueryWKSToPoint(&to);
      if (s == 0)
        firstFrom = from;
      else if (!(from.X == previousTo.X && from.Y == previousTo.Y))
        return 2;
      previousTo = to;
    }
    if (dimension == kovaGeometry2Dimension && !(firstFrom.X == previousTo.X && firstFrom.Y == previousTo.Y)) return 5;
  }
  return 0;
}

}  // namespace KOVA
