// Every point of a polyline nearest to a query point, with its distance along the polyline,
// the prolongations before the start and past the end included on request. The hit test finds
// the nearest distance; each segment then lists its points at that distance, which are put on
// the polyline's distance scale, sorted by part and distance, and freed of repeats.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditEnumerators.h"
#include "geometry/polycurves/EditPolyline.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/core/Split.h"
#include "vexa/platform/winapi.h"

namespace KOVA {

namespace {

constexpr uint8_t c_ContinuousAfter = 1, c_RightSide = 2;

// One point a segment reports, measured along that segment.
struct SegmentPoint {
  ComPtr<IPoint> point;
  double along;
  uint8_t flags;
};

double XYTolerance() {
  const ThreadGlobals* g = GetGlobals();
  return g->xyToleranceSet ? g->xyTolerance : 0.0;
}

// The segment's own list of its points within radius of query. A segment that does not list
// them yet answers its nearest point when that lies within the radius (plus the tolerance), as a
// line does. *distance receives the distance of the points (NaN when none).
HRESULT SegmentPoints(ISegment* segment, LONG extension, double radius, IPoint* query, ISpatialReference* sr,
                      double* distance, std::vector<SegmentPoint>& out) {
  out.clear();
  *distance = NumericConstants::TheNaN;
  const auto ext = static_cast<kovaSegmentExtension>(extension);
  ComPtr<ICurve3> listing;
  if (SUCCEEDED(listing.QueryFrom(segment))) {
    ErrorRecordScope keep;
    ComPtr<IEnumPointAndDistance> found;
    HRESULT hr = listing->QueryPointsAndDistances(ext, radius, query, VARIANT_FALSE, distance, found.Address());
    if (hr != E_NOTIMPL) {
      keep.Finish(hr);
      if (FAILED(hr) || !found) return hr;
      ComPtr<IPoint> p;
      LONG part = 0, index = 0;
      while (found->Next(p.Address(), &part, &index) == S_OK) {
        SegmentPoint s{p, 0.0, 0};
        found->get_DistanceAlongCurve(&s.along);
        VARIANT_BOOL flag = VARIANT_FALSE;
        if (found->get_ContinuousSectionAfter(&flag) == S_OK && flag) s.flags |= c_ContinuousAfter;
        if (found->get_OnRightSide(&flag) == S_OK && flag) s.flags |= c_RightSide;
        out.push_back(s);
        p = ComPtr<IPoint>();
      }
      return S_OK;
    }
    *distance = NumericConstants::TheNaN;
  }
  ComPtr<IPoint> nearest;
  nearest.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
  double along = 0.0, from = 0.0;
  VARIANT_BOOL right = VARIANT_FALSE;
  HRESULT hr = segment->QueryPointAndDistance(ext, query, VARIANT_FALSE, nearest.Get(), &along, &from, &right);
  if (FAILED(hr)) return hr;
  if (radius != -1.0 && !(from <= radius + XYTolerance())) return S_OK;
  nearest->putref_SpatialReference(sr);
  out.push_back({nearest, along, static_cast<uint8_t>(right ? c_RightSide : 0)});
  *distance = from;
  return S_OK;
}

double LengthOf(ISegment* segment) {
  double length = 0.0;
  segment->get_Length(&length);
  return length;
}

// The position on the segment as a share of its length; its end within the tolerance is 1.
double ParameterOf(double along, double length, double tolerance) {
  if (std::fabs(along - length) <= tolerance) return 1.0;
  return length > 0.0 ? along / length : 0.0;
}

PointAndDistance Record(LONG part, LONG segment, double distance, double parameter, SegmentPoint& s) {
  return PointAndDistance{part, segment, distance, parameter, s.point.Detach(), s.flags};
}

void ReleaseAll(std::vector<PointAndDistance>& records) {
  for (PointAndDistance& r : records)
    if (r.point) r.point->Release();
  records.clear();
}

// Frees the records' points whatever happens; the enumerator takes them over when it is made.
struct RecordGuard {
  std::vector<PointAndDistance>& records;
  ~RecordGuard() { ReleaseAll(records); }
};

// The records found, in order and without near duplicates, handed out as the enumerator that
// takes them over (it holds their points from then on): the one before the first past the
// curve's end is marked continuous when the end is, distances become ratios when asked, and
// neighbours of one part closer than ten tolerances are one point, the one nearer a segment's
// start staying (a segment's end reads as the next one's start). Throws std::bad_alloc.
IEnumPointAndDistance* HandOutPointsAndDistances(std::vector<PointAndDistance>& records, double tolerance,
                                                 double total, bool asRatio, bool continuousAtEnd) {
  if (continuousAtEnd) {
    size_t k = 0;
    while (k < records.size() && !(records[k].distanceAlongCurve > total)) ++k;
    if (k > 0) records[k - 1].flags |= c_ContinuousAfter;
  }
  if (asRatio)
    for (PointAndDistance& r : records) r.distanceAlongCurve /= total;
  std::stable_sort(records.begin(), records.end(), [](const PointAndDistance& a, const PointAndDistance& b) {
    if (a.partIndex != b.partIndex) return a.partIndex < b.partIndex;
    return a.distanceAlongCurve < b.distanceAlongCurve;
  });
  for (size_t i = 1; i < records.size();) {
    PointAndDistance& a = records[i - 1];
    PointAndDistance& b = records[i];
    if (a.partIndex != b.partIndex || std::fabs(a.distanceAlongCurve - b.distanceAlongCurve) > 10.0 * tolerance) {
      ++i;
      continue;
    }
    const double pa = a.orderingValue == 1.0 ? 0.0 : a.orderingValue;
    const double pb = b.orderingValue == 1.0 ? 0.0 : b.orderingValue;
    const size_t drop = pb > pa ? i : i - 1;
    if (records[drop].point) records[drop].point->Release();
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(drop));
    i = 1;
  }

  const LONG count = static_cast<LONG>(records.size());
  PointAndDistance* owned =
      static_cast<PointAndDistance*>(HeapAlloc(GetProcessHeap(), 0, sizeof(PointAndDistance) * records.size()));
  if (!owned) throw std::bad_alloc();
  std::copy(records.begin(), records.end(), owned);
  IEnumPointAndDistance* made = NewPointAndDistanceEnumVertex(count, owned);
  if (!made) {
    HeapFree(GetProcessHeap(), 0, owned);
    throw std::bad_alloc();
  }
  records.clear();  // the enumerator holds the points now
  return made;
}

}  // namespace

HRESULT EditPolyline::QueryPointsAndDistances(kovaSegmentExtension extension, double searchRadius, IPoint* point,
                                              VARIANT_BOOL asRatio, double* distanceFrom,
                                              IEnumPointAndDistance** points) {
  if (!point || !points) return E_POINTER;
  if (searchRadius < 0.0 && searchRadius != -1.0) return Error(E_INVALIDARG, c_msgBadSearchRadius, 0, IID_ICurve3);
  if (distanceFrom) *distanceFrom = NumericConstants::TheNaN;
  *points = nullptr;
  return vxGuard(this, IID_ICurve3, [&]() -> HRESULT {
    ToleranceScope scope(static_cast<IGeometry*>(static_cast<IPolycurve4*>(this)), false, m_awareness, false);
    const double tolerance = XYTolerance();
    double d = NumericConstants::TheNaN;
    HRESULT hr = HitTest(point, searchRadius, kovaGeometryPartBoundary, nullptr, &d, nullptr, nullptr, nullptr, nullptr);
    if (FAILED(hr)) return hr;
    bool extensionOnly = false;
    if (hr != S_OK) {
      extensionOnly = true;
      d = searchRadius;
    }
    std::vector<PointAndDistance> records;
    RecordGuard guard{records};
    records.reserve(2);
    size_t place = 0;
    std::vector<SegmentPoint> found;
    double segmentDistance = NumericConstants::TheNaN;

    // Before the start: the first segment of the first part, prolonged.
    if (PartCount() > 0 && (extension & 3) && PartSegmentCount(0) > 0) {
      ISegment* first = PartSegment(0, 0);
      hr = SegmentPoints(first, extension & 3, d, point, m_spatialReference, &segmentDistance, found);
      if (FAILED(hr)) return hr;
      if (!found.empty()) {
        if (d - tolerance > segmentDistance) extensionOnly = true;
        d = segmentDistance;
        const double length = LengthOf(first);
        for (SegmentPoint& s : found)
          if (s.along < 0.0) records.push_back(Record(0, 0, s.along, ParameterOf(s.along, length, tolerance), s));
        if (!extensionOnly) place = records.size();
      }
    }

    double total = 0.0;
    get_Length(&total);
    bool continuousAtEnd = false;

    // Past the end: the last segment of the last part, prolonged (a one-part polyline too).
    const LONG lastPart = PartCount() - 1;
    if (lastPart >= 0 && (extension & 12) && PartSegmentCount(lastPart) > 0) {
      const LONG lastIndex = PartSegmentCount(lastPart) - 1;
      ISegment* last = PartSegment(lastPart, lastIndex);
      hr = SegmentPoints(last, extension & 12, d, point, m_spatialReference, &segmentDistance, found);
      if (FAILED(hr)) return hr;
      if (!found.empty()) {
        if (d - tolerance > segmentDistance) {
          ReleaseAll(records);
          place = 0;
          extensionOnly = true;
        }
        d = segmentDistance;
        const double length = LengthOf(last);
        for (SegmentPoint& s : found) {
          if (s.along <= length) {
            continuousAtEnd = (s.flags & c_ContinuousAfter) != 0;
            continue;
          }
          records.push_back(
              Record(lastPart, lastIndex, total + (s.along - length), ParameterOf(s.along, length, tolerance), s));
        }
      }
    }

    // The polyline itself, between the two prolongations. A line farther than the radius
    // lists nothing, which its ends tell in place; any other segment is asked.
    if (!extensionOnly) {
      double walked = 0.0;
      WKSPoint q{NumericConstants::TheNaN, NumericConstants::TheNaN};
      point->QueryCoords(&q.X, &q.Y);
      const double reach = d + tolerance;
      for (LONG part = 0; part < PartCount(); ++part) {
        const PathBase* own = PartImpl(part);
        EditPolyBase::PartSegments segments(*this, part);
        const LONG n = segments.Count();
        for (LONG index = 0; index < n; ++index) {
          double length = 0.0;
          const PolyCore::Ends* line =
              own ? PolyCore::LineEndsInPlace(own->Store(), static_cast<size_t>(index)) : nullptr;
          if (line) {
            double along = 0.0, from = 0.0;
            PolyCore::NearestOnLine(*line, q, &along, &from);
            length = PolyCore::LineLength(*line);
            if (d != -1.0 && !(from <= reach)) {
              walked += length;
              continue;
            }
          }
          ComPtr<ISegment> segment = own ? own->QueryObject(index) : ComPtr<ISegment>(segments.At(index));
          length = LengthOf(segment.Get());
          double ignored = 0.0;
          HRESULT step = SegmentPoints(segment.Get(), kovaNoExtension, d, point, m_spatialReference, &ignored, found);
          if (FAILED(step)) return step;
          const bool lastOfPart = index == n - 1;
          for (SegmentPoint& s : found) {
            if (s.along == length && !lastOfPart) continue;  // the next segment reports it at 0
            const double parameter = s.along == 0.0 ? 0.0 : ParameterOf(s.along, length, tolerance);
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(place++),
                           Record(part, index, walked + s.along, parameter, s));
          }
          walked += length;
        }
      }
    }

    if (records.empty()) return S_OK;
    if (distanceFrom) *distanceFrom = d;
    *points = HandOutPointsAndDistances(records, tolerance, total, asRatio != VARIANT_FALSE, continuousAtEnd);
    return S_OK;
  });
}

}  // namespace KOVA
