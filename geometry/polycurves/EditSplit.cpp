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
#include "framework/VectorRoom.h"
#include "geometry/core/GeometryInterfaces.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditEnumerators.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/polycurves/core/Split.h"
#include "geometry/segments/Segment.h"
#include "geometry/segments/SegmentGeneric.h"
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


// Segment s's 2D length as its get_Length answers it (0 when it writes nothing): a line
// measured in place.
double SegmentLength(const PathBase& path, LONG s) {
  if (const PolyCore::Ends* line = PolyCore::LineEndsInPlace(path.Store(), static_cast<size_t>(s)))
    return PolyCore::LineLength(*line);
  double length = 0;
  path.QueryObject(s)->get_Length(&length);
  return length;
}

// Lines are measured in place; any other segment answers through its object. The attributes of
// the point found are read from the winning segment's object once, at the end.
HRESULT FindNearest(EditPolyBase& poly, IPoint* query, Nearest& out) {
  Point hit(static_cast<IUnknown*>(nullptr));
  WKSPoint q{NumericConstants::TheNaN, NumericConstants::TheNaN};
  bool queryRead = false;
  bool attributesPending = false;
  double before = 0;
  for (LONG p = 0; p < poly.PartCount(); ++p) {
    const PathBase* own = poly.PartImpl(p);
    ComPtr<ISegmentCollection> segments;
    LONG n = 0;
    if (own) {
      n = own->SegmentCount();
    } else {
      segments = Segments(poly.Part(p));
      if (!segments || FAILED(segments->get_SegmentCount(&n))) continue;
    }
    for (LONG s = 0; s < n; ++s) {
      double along = 0, from = 0, length = 0;
      const PolyCore::Ends* line = own ? PolyCore::LineEndsInPlace(own->Store(), static_cast<size_t>(s)) : nullptr;
      if (line) {
        if (!queryRead) {
          query->QueryCoords(&q.X, &q.Y);
          queryRead = true;
        }
        PolyCore::NearestOnLine(*line, q, &along, &from);
        length = PolyCore::LineLength(*line);
        if (from < out.from) attributesPending = true;
      } else {
        ComPtr<ISegment> segment;
        if (own) {
          segment = own->QueryObject(s);
        } else {
          HRESULT hr = segments->get_Segment(s, segment.Address());
          if (FAILED(hr)) return hr;
        }
        VARIANT_BOOL right = VARIANT_FALSE;
        HRESULT hr = segment->QueryPointAndDistance(kovaNoExtension, query, VARIANT_FALSE, &hit, &along, &from, &right);
        if (FAILED(hr)) return hr;
        segment->get_Length(&length);
        if (from < out.from) {
          hit.QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &out.attributes);
          attributesPending = false;
        }
      }
      if (from < out.from) {
        out.part = p;
        out.segment = s;
        out.along = before + along;
        out.alongSegment = along;
        out.from = from;
      }
      before += length;
    }
  }
  if (attributesPending) {
    ComPtr<ISegment> segment = poly.PartImpl(out.part)->QueryObject(out.segment);
    double along = 0, from = 0;
    VARIANT_BOOL right = VARIANT_FALSE;
    HRESULT hr = segment->QueryPointAndDistance(kovaNoExtension, query, VARIANT_FALSE, &hit, &along, &from, &right);
    if (FAILED(hr)) return hr;
    hit.QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &out.attributes);
  }
  return S_OK;
}

// Segments a split made (its halves) on their way into a path's store: each as a record where
// a record holds all it does, else adopted as the object it is. What no store took is given
// back when the run goes.
class MadeRun {
 public:
  // held: the side arrays the receiving store holds when the run goes in.
  MadeRun(const PathBase& into, ISegment* const* made, size_t n, uint8_t held) : m_count(n) {
    for (size_t k = 0; k < n; ++k) {
      m_ends[k] = PolyCore::Ends{{NumericConstants::TheNaN, NumericConstants::TheNaN},
                                 {NumericConstants::TheNaN, NumericConstants::TheNaN}};
      for (size_t e = 0; e < 2; ++e) {
        m_z[2 * k + e] = NumericConstants::TheNaN;
        m_m[2 * k + e] = NumericConstants::TheNaN;
        m_id[2 * k + e] = 0;
      }
      const Segment* own = g_OwnSegment<Segment>(made[k]);
      SegmentSlots::RecordForm form;
      if (own && own->SpatialReference() == into.SpatialReference() &&
          SegmentSlots::RecordOf(*own, into.Awareness(), held, &form)) {
        m_ends[k] = form.ends;
        for (size_t e = 0; e < 2; ++e) {
          m_z[2 * k + e] = form.values.z[e];
          m_m[2 * k + e] = form.values.m[e];
          m_id[2 * k + e] = form.values.id[e];
        }
        if (form.curve) {
          m_curves[k] = form.value;
          PolyCore::IncomingSpecial in;
          in.index = k;
          in.curve = &m_curves[k];
          m_specials[m_specialCount++] = in;
        }
        continue;
      }
      PolyCore::IncomingSpecial in = SegmentSlots::Adopt(made[k]);
      in.index = k;
      m_specials[m_specialCount++] = in;
    }
  }
  MadeRun(const MadeRun&) = delete;
  MadeRun& operator=(const MadeRun&) = delete;
  ~MadeRun() {
    for (size_t k = 0; k < m_specialCount; ++k)
      if (!m_specials[k].curve) SegmentSlots::Release(m_specials[k]);
  }
  PolyCore::SegmentRun Run() const {
    PolyCore::SegmentRun run;
    run.count = m_count;
    run.ends = m_ends;
    run.z = m_z;
    run.m = m_m;
    run.id = m_id;
    run.specials = m_specials;
    run.specialCount = m_specialCount;
    return run;
  }
  // The store took the adopted references.
  void Taken() noexcept { m_specialCount = 0; }

 private:
  static constexpr size_t c_Room = 2;
  size_t m_count;
  PolyCore::Ends m_ends[c_Room];
  double m_z[2 * c_Room], m_m[2 * c_Room];
  int32_t m_id[2 * c_Room];
  PolyCore::CurveValue m_curves[c_Room];
  PolyCore::IncomingSpecial m_specials[c_Room];
  size_t m_specialCount = 0;
};

// A range of one own part's segments carried into another as they are: records and curve
// records copied, the objects of live slots shared (each adopted with a reference of its own,
// after the receiving part gave it its awareness and reference, as joining it would).
class CarriedRun {
 public:
  CarriedRun(const PathBase& from, const PathBase& into, LONG at, LONG count) {
    const PolyCore::PartStore& store = from.Store();
    m_run = PolyCore::RunOfRange(store, static_cast<size_t>(at), static_cast<size_t>(count), m_specials);
    // The source's slots hold no reference of this run's: none is kept past this loop, so that
    // only what was adopted is ever given back.
    std::vector<ISegment*> objects(m_specials.size(), nullptr);
    for (size_t k = 0; k < m_specials.size(); ++k) {
      if (m_specials[k].curve) continue;
      objects[k] = SegmentSlots::ObjectOf(m_specials[k].live);
      m_specials[k].live = PolyCore::LiveSlot{};
    }
    for (size_t k = 0; k < m_specials.size(); ++k) {
      if (!objects[k]) continue;
      m_failed = into.Assimilate(objects[k]);
      if (FAILED(m_failed)) return;
      const size_t index = m_specials[k].index;
      m_specials[k] = SegmentSlots::Adopt(objects[k]);
      m_specials[k].index = index;
    }
    m_ready = true;
  }
  CarriedRun(const CarriedRun&) = delete;
  CarriedRun& operator=(const CarriedRun&) = delete;
  ~CarriedRun() {
    for (const PolyCore::IncomingSpecial& in : m_specials) SegmentSlots::Release(in);
  }
  // S_OK, or the failure of giving a live object the receiving part's awareness.
  HRESULT Status() const { return m_ready ? S_OK : m_failed; }
  const PolyCore::SegmentRun& Run() const { return m_run; }
  void Taken() noexcept { m_specials.clear(); }

 private:
  std::vector<PolyCore::IncomingSpecial> m_specials;
  PolyCore::SegmentRun m_run;
  HRESULT m_failed = S_OK;
  bool m_ready = false;
};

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

namespace {

// Where a split at distance d along segment s of a part of n segments falls: inside the segment,
// or on its from vertex (s) or to vertex (s + 1) within the tolerance; and whether it makes a new
// part (asked for, and not at either end of the part).
struct SplitPlace {
  bool inside;
  LONG vertex;
  bool makePart;
};

SplitPlace PlaceOfSplit(LONG s, double d, double length, double tolerance, LONG n, VARIANT_BOOL createPart) {
  SplitPlace place{true, s, false};
  if (std::fabs(d) <= tolerance) {
    place.inside = false;
  } else if (std::fabs(d - length) <= tolerance) {
    place.inside = false;
    place.vertex = s + 1;
  }
  place.makePart = createPart && (place.inside || (place.vertex > 0 && place.vertex < n));
  return place;
}

}  // namespace

// The part's records are edited in place: the segment split is read once (its object, or one
// made from its record for the split only) and its halves go in as records where a record
// holds all they do; a tail that becomes a new part is carried over as records, the objects
// of live slots shared as they were. No object is made for the other segments.
HRESULT EditPolyBase::SplitOwnSegment(PathBase& own, LONG p, LONG s, double d, double length, double tolerance,
                                      VARIANT_BOOL createPart, VARIANT_BOOL* splitHappened, LONG* newPartIndex,
                                      LONG* newSegmentIndex) {
  const LONG n = own.SegmentCount();
  const SplitPlace place = PlaceOfSplit(s, d, length, tolerance, n, createPart);
  const bool inside = place.inside, makePart = place.makePart;
  const LONG vertex = place.vertex;
  *splitHappened = VARIANT_FALSE;
  *newPartIndex = p;
  *newSegmentIndex = vertex;
  if (!inside && !makePart) return S_OK;

  ComPtr<ISegment> first, second;
  if (inside) {
    HRESULT hr = own.QueryObject(s)->SplitAtDistance(d, VARIANT_FALSE, first.Address(), second.Address());
    if (FAILED(hr)) return hr;
    // The halves join the path as any segment handed in does.
    hr = own.Assimilate(first.Get());
    if (SUCCEEDED(hr)) hr = own.Assimilate(second.Get());
    if (FAILED(hr)) return hr;
  }
  if (!makePart) {
    ISegment* halves[2] = {first.Get(), second.Get()};
    MadeRun run(own, halves, 2, own.Store().Held());
    own.ReplaceRecords(s, 1, run.Run(), 0);
    run.Taken();
    *newSegmentIndex = s + 1;
  } else {
    // The tail goes to a new part inserted after this one; it is complete before this part
    // loses anything.
    const LONG tailStart = inside ? s + 1 : vertex;
    const LONG tail = n - tailStart;
    ComPtr<IPath> made;
    made.Attach(CreatePart());
    PathBase* fresh = PathBase::OwnOf(made.Get());
    if (!fresh) return Error(E_NOINTERFACE, VX_MSG_MISSING_INTERFACE, 0, IID_IPolycurve);
    // The new part keeps every value the carried segments hold.
    const uint8_t hold = own.Store().Held();
    if (inside) {
      ISegment* secondHalf = second.Get();
      HRESULT hr = fresh->Assimilate(secondHalf);
      if (FAILED(hr)) return hr;
      MadeRun run(*fresh, &secondHalf, 1, static_cast<uint8_t>(fresh->Store().Held() | hold));
      fresh->ReplaceRecords(0, 0, run.Run(), hold);
      run.Taken();
    }
    if (tail > 0) {
      CarriedRun carried(own, *fresh, tailStart, tail);
      HRESULT hr = carried.Status();
      if (FAILED(hr)) return hr;
      fresh->ReplaceRecords(fresh->SegmentCount(), 0, carried.Run(), hold);
      carried.Taken();
    }
    ISegment* firstHalf = first.Get();
    MadeRun kept(own, &firstHalf, inside ? 1 : 0, own.Store().Held());
    IGeometry* inserted = made.Get();
    HRESULT hr = InsertGeometries(p + 1, 1, &inserted);
    if (FAILED(hr)) return hr;
    const LONG cutFrom = inside ? s : tailStart;
    own.ReplaceRecords(cutFrom, n - cutFrom, kept.Run(), 0);
    kept.Taken();
    *newPartIndex = p + 1;
    *newSegmentIndex = 0;
  }
  *splitHappened = VARIANT_TRUE;
  // Length and envelope stay; the new vertex's attributes and the indexes over the segments
  // do not.
  InvalThis(geometryInvalAttributes, false);
  return S_OK;
}

HRESULT EditPolyBase::SplitSegment(LONG p, LONG s, double d, double length, double tolerance, VARIANT_BOOL createPart,
                                   VARIANT_BOOL* splitHappened, LONG* newPartIndex, LONG* newSegmentIndex) {
  if (PathBase* own = PartImpl(p))
    return SplitOwnSegment(*own, p, s, d, length, tolerance, createPart, splitHappened, newPartIndex, newSegmentIndex);
  // A part of another origin: through its segment collection.
  IPath* part = Part(p);
  ComPtr<ISegmentCollection> segments = Segments(part);
  if (!segments) return Error(E_NOINTERFACE, VX_MSG_MISSING_INTERFACE, 0, IID_IPolycurve);
  const LONG n = SegmentCountOf(part);
  const SplitPlace place = PlaceOfSplit(s, d, length, tolerance, n, createPart);
  const bool inside = place.inside, makePart = place.makePart;
  const LONG vertex = place.vertex;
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
      const PathBase* own = PartImpl(p);
      ComPtr<ISegmentCollection> segments;
      if (!own) segments = Segments(Part(p));
      const LONG n = own ? own->SegmentCount() : SegmentCountOf(Part(p));
      for (LONG s = 0; s < n; ++s) {
        double length = 0;
        if (own) {
          length = SegmentLength(*own, s);
        } else {
          ComPtr<ISegment> segment;
          HRESULT got = segments->get_Segment(s, segment.Address());
          if (FAILED(got)) return got;
          segment->get_Length(&length);
        }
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
  double length = 0;
  if (const PathBase* own = PartImpl(nearest.part)) {
    length = SegmentLength(*own, nearest.segment);
  } else {
    ComPtr<ISegment> segment;
    hr = Segments(Part(nearest.part))->get_Segment(nearest.segment, segment.Address());
    if (FAILED(hr)) return hr;
    segment->get_Length(&length);
  }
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
      ReserveMore(taken, 1);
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

namespace {

// The ends of segment s of an own part as its QueryWKSFromPoint and QueryWKSToPoint answer
// them: a line record's in place, any other slot's through its object.
PolyCore::Ends SlotEnds(const PathBase& path, LONG s) {
  if (path.IsLineRecord(s)) return path.Store().Records()[static_cast<size_t>(s)];
  WKSPoint from{}, to{};
  ComPtr<ISegment> segment = path.QueryObject(s);
  segment->QueryWKSFromPoint(&from);
  segment->QueryWKSToPoint(&to);
  return {from, to};
}

}  // namespace

double EditPolyBase::SegmentLengthOf(const PathBase& path, LONG s) { return SegmentLength(path, s); }

// An own part's pieces are carried as records into the new parts; another's through its
// segment collection.
bool EditPolyBase::SplitAtDiscontinousParts() {
  bool cut = false;
  ComPtr<ISpatialReference> sr(m_spatialReference);
  for (LONG p = PartCount() - 1; p >= 0; --p) {
    PathBase* own = PartImpl(p);
    ComPtr<ISegmentCollection> segments = Segments(Part(p));
    const LONG n = SegmentCountOf(Part(p));
    if (!segments || n == 0) return cut;
    for (LONG s = n - 2; s >= 0; --s) {
      WKSPoint to{}, from{};
      if (own) {
        try {
          to = SlotEnds(*own, s).to;
          from = SlotEnds(*own, s + 1).from;
        } catch (const std::bad_alloc&) {
          continue;
        }
      } else {
        ComPtr<ISegment> a, b;
        if (FAILED(segments->get_Segment(s, a.Address())) || FAILED(segments->get_Segment(s + 1, b.Address())))
          continue;
        a->QueryWKSToPoint(&to);
        b->QueryWKSFromPoint(&from);
      }
      if (to.X == from.X && to.Y == from.Y) continue;
      const LONG current = SegmentCountOf(Part(p));
      ComPtr<IPath> made;
      made.Attach(CreatePart());
      PathBase* fresh = own ? PathBase::OwnOf(made.Get()) : nullptr;
      if (fresh) {
        try {
          CarriedRun carried(*own, *fresh, s + 1, current - s - 1);
          if (FAILED(carried.Status())) continue;
          fresh->ReplaceRecords(0, 0, carried.Run(), own->Store().Held());
          carried.Taken();
          own->ReplaceRecords(s + 1, current - s - 1, PolyCore::SegmentRun{}, 0);
        } catch (const std::bad_alloc&) {
          continue;
        }
      } else {
        ComPtr<ISegmentCollection> madeSegments = Segments(made.Get());
        if (!madeSegments ||
            FAILED(madeSegments->InsertSegmentCollectionEx(0, s + 1, current - s - 1, segments.Get())))
          continue;
        segments->RemoveSegments(s + 1, current - s - 1, VARIANT_FALSE);
      }
      if (SUCCEEDED(AddGeometry(made.Get(), nullptr, nullptr))) cut = true;
    }
  }
  return cut;
}

// An own part's ends are read from its records; another's through its segments.
LONG EditPolyBase::ValidateSegmentOrientationAndConnectivity(double) {
  kovaGeometryDimension dimension = kovaGeometryNoDimension;
  get_Dimension(&dimension);
  for (LONG p = PartCount() - 1; p >= 0; --p) {
    const PathBase* own = PartImpl(p);
    ComPtr<ISegmentCollection> segments = Segments(Part(p));
    const LONG n = SegmentCountOf(Part(p));
    if (!segments || n == 0) return 6;
    WKSPoint previousTo{}, firstFrom{};
    for (LONG s = 0; s < n; ++s) {
      WKSPoint from{}, to{};
      if (own) {
        try {
          const PolyCore::Ends ends = SlotEnds(*own, s);
          from = ends.from;
          to = ends.to;
        } catch (const std::bad_alloc&) {
          return 2;
        }
      } else {
        ComPtr<ISegment> segment;
        if (FAILED(segments->get_Segment(s, segment.Address()))) return 2;
        segment->QueryWKSFromPoint(&from);
        segment->QueryWKSToPoint(&to);
      }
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
