// Calibration and M sequences: Ms assigned from outside information (calibration points, two
// vertices with their wanted Ms, an origin) and spread linearly between them, by 2D length or
// in proportion to the old M steps. Several parts go along shortest routes through the parts
// that touch, on the planar segment graph above this layer (its operations interface); without
// the class table (a unit test of this layer) those forms fail and change nothing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/GraphRoads.h"
#include "geometry/polycurves/PathBase.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

// Messages of the vertex-range checks.
enum : unsigned short {
  c_msgVertexRange = 345,
  c_msgFromPartRange = 346,
  c_msgToPartRange = 347,
};

// Bits of the update mask.
enum : LONG { c_Interpolate = 1, c_ExtrapolateBefore = 2, c_ExtrapolateAfter = 4 };

double LengthOf(ISegment* s) {
  double l = 0;
  if (FAILED(s->get_Length(&l)) || std::isnan(l)) return 0.0;
  return l;
}

// The M sequences are computed over a simple curve: one that is not known simple is refused.
HRESULT RequireKnownSimple(EditPolyBase& poly) {
  VARIANT_BOOL simple = VARIANT_FALSE;
  ErrorRecordScope keep;  // the question itself may record nothing but its answer
  if (poly.get_IsKnownSimple(&simple) == S_OK && simple) return S_OK;
  return keep.Finish(poly.Error(VX_E_NOT_KNOWN_SIMPLE, c_msgNotKnownSimple, 0, IID_IMSegmentation2));
}

// Every segment of the representation in walk order, by its place: each part's first flat
// index. The library's own paths are read and written in place (records in their side arrays,
// the objects their slots hold through those); a part of another origin through the segments it
// lends, one step at a time.
class FlatSegments {
 public:
  explicit FlatSegments(const EditPolyBase& poly) : m_poly(poly) {
    const LONG parts = poly.PartCount();
    m_firstOfPart.reserve(static_cast<size_t>(parts) + 1);
    m_own.reserve(static_cast<size_t>(parts));
    LONG total = 0;
    for (LONG p = 0; p < parts; ++p) {
      m_firstOfPart.push_back(total);
      EditPolyBase::PartSegments part(poly, p);
      m_own.push_back(const_cast<PathBase*>(part.Own()));
      total += part.Count();
    }
    m_firstOfPart.push_back(total);
  }
  LONG Count() const { return m_firstOfPart.back(); }
  // The part of segment flat.
  LONG PartOf(LONG flat) const {
    auto it = std::upper_bound(m_firstOfPart.begin(), m_firstOfPart.end() - 1, flat);
    return static_cast<LONG>(it - m_firstOfPart.begin()) - 1;
  }
  // The flat index of the segment starting at vertex of part; minus one is the one ending there.
  LONG StartingAt(LONG part, LONG vertex) const { return m_firstOfPart[static_cast<size_t>(part)] + vertex; }
  // The 2D length, 0 where a segment has none.
  double Length(LONG flat) const {
    LONG part, j;
    PathBase* own = Locate(flat, &part, &j);
    if (own) {
      const double l = own->PlanarSegmentLength(j);
      return std::isnan(l) ? 0.0 : l;
    }
    ISegment* s = m_poly.PartSegment(part, j);
    return s ? LengthOf(s) : 0.0;
  }
  void Ms(LONG flat, double* from, double* to) const {
    *from = *to = NAN;
    LONG part, j;
    if (PathBase* own = Locate(flat, &part, &j)) {
      own->EndAttributeAt(j, kovaAttrM, from, to);
    } else if (ISegment* s = m_poly.PartSegment(part, j)) {
      s->QueryVertexAttributes(kovaAttrM, from, to);
    }
  }
  double MStep(LONG flat) const {
    double from = NAN, to = NAN;
    Ms(flat, &from, &to);
    return std::fabs(to - from);
  }
  // A segment's end (the origin where it cannot say, as a segment's query leaves it).
  WKSPoint End(LONG flat, bool atTo) const {
    LONG part, j;
    PathBase* own = Locate(flat, &part, &j);
    if (own && !own->LiveSegmentAt(j)) {
      const PolyCore::Ends& e = own->Store().Records()[static_cast<size_t>(j)];
      if (!std::isnan(e.from.X)) return atTo ? e.to : e.from;
    }
    WKSPoint p{};
    if (ISegment* s = own ? own->SegmentAt(j) : m_poly.PartSegment(part, j))
      atTo ? s->QueryWKSToPoint(&p) : s->QueryWKSFromPoint(&p);
    return p;
  }
  // Writes the Ms of both ends.
  void PutMs(LONG flat, double from, double to) const {
    LONG part, j;
    if (PathBase* own = Locate(flat, &part, &j)) {
      own->PutEndAttribute(j, 0, kovaAttrM, from);
      own->PutEndAttribute(j, 1, kovaAttrM, to);
    } else if (ISegment* s = m_poly.PartSegment(part, j)) {
      s->PutVertexAttributes(kovaAttrM, from, to);
    }
  }
  // The gap between the last vertex of segment `left` and the first of segment `entered`
  // (their order along the curve does not matter).
  double Gap(bool byDistance, LONG left, LONG entered) const {
    LONG a = left < entered ? left : entered, b = left < entered ? entered : left;
    if (byDistance) {
      const WKSPoint p = End(a, true), q = End(b, false);
      return std::hypot(q.X - p.X, q.Y - p.Y);
    }
    double unused = NAN, m1 = NAN, m2 = NAN;
    Ms(a, &unused, &m1);
    Ms(b, &m2, &unused);
    return std::fabs(m2 - m1);
  }

 private:
  PathBase* Locate(LONG flat, LONG* part, LONG* j) const {
    *part = PartOf(flat);
    *j = flat - m_firstOfPart[static_cast<size_t>(*part)];
    return m_own[static_cast<size_t>(*part)];
  }

  const EditPolyBase& m_poly;
  std::vector<LONG> m_firstOfPart;  // and the count at the end
  std::vector<PathBase*> m_own;     // each part's own path; null for another origin
};

// Walks flat segments first..last, forward or backward, writing b + s x d at each vertex, d
// measured from the walk's start; nothing when the start lies beyond the end.
void WalkMs(const FlatSegments& flat, bool forward, bool ignoreGaps, bool byDistance, LONG first, LONG last, double s,
            double b) {
  if (first < 0 || last < 0 || first >= flat.Count() || last >= flat.Count()) return;
  if (forward ? first > last : first < last) return;
  LONG step = forward ? 1 : -1;
  double d = 0;
  for (LONG i = first;; i += step) {
    if (i != first && flat.PartOf(i) != flat.PartOf(i - step) && !ignoreGaps) d += flat.Gap(byDistance, i - step, i);
    double measure = byDistance ? flat.Length(i) : flat.MStep(i);
    double near = b + s * d;
    d += measure;
    double far = b + s * d;
    if (forward)
      flat.PutMs(i, near, far);
    else
      flat.PutMs(i, far, near);
    if (i == last) break;
  }
}

}  // namespace

// ---- The walks -------------------------------------------------------------------------------

void EditPolyBase::InterpolateSegmentsForward(bool ignoreGaps, bool byDistance, LONG fromPart, LONG fromSegment,
                                              LONG toPart, LONG toSegment, double s, double b) {
  FlatSegments flat(*this);
  if (fromPart < 0 || fromPart >= PartCount()) return;
  LONG first = flat.StartingAt(fromPart, fromSegment);
  LONG last = toPart < 0 ? flat.Count() - 1 : (toPart < PartCount() ? flat.StartingAt(toPart, toSegment) : -1);
  WalkMs(flat, true, ignoreGaps, byDistance, first, last, s, b);
}

void EditPolyBase::InterpolateSegmentsBackward(bool ignoreGaps, bool byDistance, LONG fromPart, LONG fromSegment,
                                               LONG toPart, LONG toSegment, double s, double b) {
  FlatSegments flat(*this);
  if (fromPart < 0 || fromPart >= PartCount() || toPart < 0 || toPart >= PartCount()) return;
  LONG first = fromSegment < 0 ? flat.StartingAt(fromPart, 0) - 1 : flat.StartingAt(fromPart, fromSegment);
  LONG last = flat.StartingAt(toPart, toSegment);
  WalkMs(flat, false, ignoreGaps, byDistance, first, last, s, b);
}

double EditPolyBase::CalibrateSumGaps(bool byDistance, LONG fromPart, LONG toPart) {
  FlatSegments flat(*this);
  LONG a = fromPart < toPart ? fromPart : toPart, b = fromPart < toPart ? toPart : fromPart;
  double sum = 0;
  for (LONG i = 1; i < flat.Count(); ++i) {
    LONG left = flat.PartOf(i - 1), entered = flat.PartOf(i);
    if (left != entered && left >= a && entered <= b) sum += flat.Gap(byDistance, i - 1, i);
  }
  return sum;
}

void EditPolyBase::PutVertexM(LONG part, LONG vertex, double m) {
  ComPtr<IPointCollection> points;
  if (FAILED(points.QueryFrom(Part(part)))) return;
  ComPtr<IPoint> p;
  p.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
  if (FAILED(points->QueryPoint(vertex, p.Get()))) return;
  ComPtr<IMAware> aware;
  if (SUCCEEDED(aware.QueryFrom(p.Get()))) aware->put_MAware(VARIANT_TRUE);
  p->put_M(m);
  points->UpdatePoint(vertex, p.Get());
}

// ---- Two vertices ----------------------------------------------------------------------------

HRESULT EditPolyBase::UpdateMsByDistance(LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint, double fromM,
                                         double toM, LONG updateHow, VARIANT_BOOL ignoreGaps) {
  return UpdateMSequence(true, fromPart, fromPoint, toPart, toPoint, fromM, toM, updateHow, ignoreGaps != 0);
}

HRESULT EditPolyBase::UpdateMsByMs(LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint, double fromM,
                                   double toM, LONG updateHow) {
  return UpdateMSequence(false, fromPart, fromPoint, toPart, toPoint, fromM, toM, updateHow, false);
}

HRESULT EditPolyBase::UpdateMSequence(bool byDistance, LONG fromPart, LONG fromPoint, LONG toPart, LONG toPoint,
                                      double fromM, double toM, LONG updateHow, bool ignoreGaps) {
  if (HRESULT hr = RequireKnownSimple(*this); FAILED(hr)) return hr;
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation2);
  if (fromPart < 0 || fromPart >= PartCount()) return Error(E_INVALIDARG, c_msgFromPartRange, 0, IID_IMSegmentation2);
  if (toPart < 0 || toPart >= PartCount()) return Error(E_INVALIDARG, c_msgToPartRange, 0, IID_IMSegmentation2);
  return vxGuard(this, IID_IMSegmentation2, [&]() -> HRESULT {
    if (SegmentTotal() == 0) return S_OK;  // empty
    if (!byDistance) {
      {
        ErrorRecordScope keep;  // the filling is a best effort; the test below decides
        CalculateNonSimpleMs();
      }
      UpdateAttributes();
      if (!(m_simpleAttributes & kovaAttrM)) return Error(VX_E_M_RANGE_EMPTY, 266, 0, IID_IMSegmentation2);
    }
    HRESULT hr = PartCount() == 1
                     ? UpdateMSequenceSinglePart(byDistance, fromPoint, toPoint, fromM, toM, updateHow)
                     : UpdateMSequenceThroughGraph(byDistance, fromPart, fromPoint, toPart, toPoint, fromM, toM,
                                                   updateHow, ignoreGaps);
    if (hr != S_OK) return hr;
    // Only Ms changed: the shape stays known simple. The walks wrote the parts' segments
    // directly, so the parts' own summaries are stale too.
    InvalThis(geometryInvalAttributes, true);
    return S_OK;
  });
}

HRESULT EditPolyBase::UpdateMSequenceSinglePart(bool byDistance, LONG fromPoint, LONG toPoint, double fromM,
                                                double toM, LONG updateHow) {
  FlatSegments flat(*this);
  LONG n = flat.Count();
  LONG lo = fromPoint < toPoint ? fromPoint : toPoint, hi = fromPoint < toPoint ? toPoint : fromPoint;
  if (lo < 0 || lo >= n || hi > n) return Error(E_INVALIDARG, c_msgVertexRange, 0, IID_IMSegmentation2);
  updateHow &= c_Interpolate | c_ExtrapolateBefore | c_ExtrapolateAfter;
  if (updateHow == 0) return S_OK;
  double measure = 0;
  if (byDistance) {
    for (LONG i = lo; i < hi; ++i) measure += flat.Length(i);
  } else {
    double unused = NAN, mLo = NAN, mHi = NAN;
    flat.Ms(lo, &mLo, &unused);
    flat.Ms(hi - 1 < lo ? lo : hi - 1, &unused, &mHi);
    measure = hi > lo ? std::fabs(mHi - mLo) : 0.0;
  }
  // A slope over nothing would write infinities or NaNs.
  if (!(measure != 0) || std::isnan(measure)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IMSegmentation2);
  double slope = (toM - fromM) / measure;
  if (fromPoint < toPoint) {
    if (updateHow & c_ExtrapolateBefore) WalkMs(flat, false, true, byDistance, fromPoint - 1, 0, -slope, fromM);
    if (updateHow & c_Interpolate) WalkMs(flat, true, true, byDistance, fromPoint, toPoint - 1, slope, fromM);
    if (updateHow & c_ExtrapolateAfter) WalkMs(flat, true, true, byDistance, toPoint, n - 1, slope, toM);
  } else {
    if (updateHow & c_ExtrapolateBefore) WalkMs(flat, true, true, byDistance, fromPoint, n - 1, -slope, fromM);
    if (updateHow & c_Interpolate) WalkMs(flat, false, true, byDistance, fromPoint - 1, toPoint, slope, fromM);
    if (updateHow & c_ExtrapolateAfter) WalkMs(flat, false, true, byDistance, toPoint - 1, 0, slope, toM);
  }
  if (updateHow & (c_Interpolate | c_ExtrapolateBefore)) PutVertexM(0, fromPoint, fromM);
  if (updateHow & (c_Interpolate | c_ExtrapolateAfter)) PutVertexM(0, toPoint, toM);
  return S_OK;
}

// Several parts: the shortest paths through the parts that touch.
HRESULT EditPolyBase::UpdateMSequenceThroughGraph(bool byDistance, LONG fromPart, LONG fromPoint, LONG toPart,
                                                  LONG toPoint, double fromM, double toM, LONG updateHow,
                                                  bool ignoreGaps) {
  ComPtr<ISegmentGraphOperations> roads;
  HRESULT hr = g_GraphOperations(roads);
  if (FAILED(hr)) return hr;
  ComPtr<IPolycurve> self;
  if (FAILED(hr = QueryInterface(IID_IPolycurve, self.VoidAddress()))) return hr;
  return roads->UpdateMs(self.Get(), byDistance ? VARIANT_TRUE : VARIANT_FALSE, fromPart, fromPoint, toPart, toPoint,
                         fromM, toM, updateHow, ignoreGaps ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT EditPolyBase::SetMsThroughGraph(IPoint* origin, double scale, double offset, bool ignoreGaps, bool byMs) {
  ComPtr<ISegmentGraphOperations> roads;
  HRESULT hr = g_GraphOperations(roads);
  if (FAILED(hr)) return hr;
  ComPtr<IPolycurve> self;
  if (FAILED(hr = QueryInterface(IID_IPolycurve, self.VoidAddress()))) return hr;
  return roads->SetMs(self.Get(), origin, scale, offset, ignoreGaps ? VARIANT_TRUE : VARIANT_FALSE,
                      byMs ? VARIANT_TRUE : VARIANT_FALSE);
}

// ---- From an origin --------------------------------------------------------------------------

void EditPolyBase::SetMsFromNearerEnd(IPoint* origin, double scale, double offset, bool byDistance) {
  FlatSegments flat(*this);
  if (flat.Count() == 0) return;
  double x = NAN, y = NAN;
  origin->QueryCoords(&x, &y);
  const WKSPoint first = flat.End(0, false), last = flat.End(flat.Count() - 1, true);
  double toFirst = (first.X - x) * (first.X - x) + (first.Y - y) * (first.Y - y);
  double toLast = (last.X - x) * (last.X - x) + (last.Y - y) * (last.Y - y);
  if (toLast <= toFirst)
    WalkMs(flat, false, true, byDistance, flat.Count() - 1, 0, scale, offset);
  else
    WalkMs(flat, true, true, byDistance, 0, flat.Count() - 1, scale, offset);
}

HRESULT EditPolyBase::SetMsAsDistance2(IPoint* origin, double scale, double offset, VARIANT_BOOL ignoreGaps) {
  if (HRESULT hr = RequireKnownSimple(*this); FAILED(hr)) return hr;
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation);
  if (!origin) return E_POINTER;
  return vxGuard(this, IID_IMSegmentation2, [&]() -> HRESULT {
    if (PartCount() == 0) return S_OK;
    if (PartCount() != 1) {
      HRESULT hr = SetMsThroughGraph(origin, scale, offset, ignoreGaps == VARIANT_TRUE, false);
      if (FAILED(hr)) return hr;
    } else {
      SetMsFromNearerEnd(origin, scale, offset, true);
    }
    InvalThis(geometryInvalAttributes, true);
    return S_OK;
  });
}

HRESULT EditPolyBase::UpdateAllMsByMs(IPoint* origin, double scale, double offset, VARIANT_BOOL ignoreGaps) {
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation);
  if (!origin) return E_POINTER;
  return vxGuard(this, IID_IMSegmentation2, [&]() -> HRESULT {
    if (PartCount() == 0) return S_OK;
    if (PartCount() != 1) {
      HRESULT hr = SetMsThroughGraph(origin, scale, offset, ignoreGaps == VARIANT_TRUE, true);
      if (FAILED(hr)) return hr;
    } else {
      SetMsFromNearerEnd(origin, scale, offset, false);
    }
    InvalThis(geometryInvalAttributes, true);
    return S_OK;
  });
}

// ---- Calibration -----------------------------------------------------------------------------

HRESULT EditPolyBase::CalibrateByDistance(IEnumVertex* points, LONG updateHow, VARIANT_BOOL ignoreGaps, double cutoff,
                                          IEnumSplitPoint** splitPoints) {
  return Calibrate(true, points, updateHow, ignoreGaps != 0, cutoff, splitPoints);
}

HRESULT EditPolyBase::CalibrateByMs(IEnumVertex* points, LONG updateHow, double cutoff,
                                    IEnumSplitPoint** splitPoints) {
  return Calibrate(false, points, updateHow, true, cutoff, splitPoints);
}

HRESULT EditPolyBase::Calibrate(bool byDistance, IEnumVertex* points, LONG updateHow, bool ignoreGaps, double cutoff,
                                IEnumSplitPoint** splitPoints) {
  if (splitPoints) *splitPoints = nullptr;
  if (HRESULT hr = RequireKnownSimple(*this); FAILED(hr)) return hr;
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation2);
  if (!points) return E_POINTER;
  return vxGuard(this, IID_IMSegmentation2, [&]() -> HRESULT {
    ComPtr<IEnumSplitPoint> records;
    HRESULT hr = SplitAtPoints(points, VARIANT_TRUE, VARIANT_FALSE, cutoff, records.Address());
    if (FAILED(hr)) return hr;
    if (!records) return E_OUTOFMEMORY;
    // The records in the order of the calibration points.
    struct Record {
      double m, distance, oldM;
      LONG part, vertex;
    };
    std::vector<Record> sequence;
    records->Reset();
    for (;;) {
      ComPtr<IPoint> p;
      Record r{NAN, NAN, NAN, 0, 0};
      if (records->NextInSequence(p.Address(), &r.part, &r.vertex) != S_OK || !p) break;
      p->get_M(&r.m);
      records->get_SplitDistance(&r.distance);
      records->get_OldM(&r.oldM);
      sequence.push_back(r);
    }
    auto precedes = [](const Record& p, const Record& q) {
      return p.part < q.part || (p.part == q.part && p.vertex < q.vertex);
    };
    // Every slope is known before any M is written: a pair without a usable measure fails.
    auto slopeOf = [&](const Record& p, const Record& q, double* slope) -> bool {
      double separation = byDistance ? q.distance - p.distance : q.oldM - p.oldM;
      if (!ignoreGaps) separation += CalibrateSumGaps(byDistance, p.part, q.part);
      separation = std::fabs(separation);
      if (std::isnan(separation) || separation == 0) return false;
      *slope = (q.m - p.m) / separation;
      return true;
    };
    size_t n = sequence.size();
    std::vector<double> slopes(n > 1 ? n - 1 : 0);
    if (updateHow & (c_Interpolate | c_ExtrapolateBefore | c_ExtrapolateAfter))
      for (size_t i = 0; i + 1 < n; ++i)
        if (!slopeOf(sequence[i], sequence[i + 1], &slopes[i]))
          return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IMSegmentation2);
    auto ending = [&](const Record& r) { return r.vertex - 1; };  // the segment ending at the vertex
    if ((updateHow & c_ExtrapolateBefore) && n >= 2) {
      const Record &p = sequence[0], &q = sequence[1];
      if (precedes(p, q))
        InterpolateSegmentsBackward(ignoreGaps, byDistance, p.part, ending(p), 0, 0, -slopes[0], p.m);
      else
        InterpolateSegmentsForward(ignoreGaps, byDistance, p.part, p.vertex, -1, 0, -slopes[0], p.m);
    }
    if (updateHow & c_Interpolate)
      for (size_t i = 0; i + 1 < n; ++i) {
        const Record &p = sequence[i], &q = sequence[i + 1];
        if (precedes(p, q)) {
          // Vertex 0 of a part ends the last segment of the part before: flat indexes run on.
          InterpolateSegmentsForward(ignoreGaps, byDistance, p.part, p.vertex, q.part, ending(q), slopes[i], p.m);
        } else {
          InterpolateSegmentsBackward(ignoreGaps, byDistance, p.part, ending(p), q.part, q.vertex, slopes[i], p.m);
        }
      }
    if ((updateHow & c_ExtrapolateAfter) && n >= 2) {
      const Record &p = sequence[n - 2], &q = sequence[n - 1];
      if (precedes(p, q))
        InterpolateSegmentsForward(ignoreGaps, byDistance, q.part, q.vertex, -1, 0, slopes[n - 2], q.m);
      else
        InterpolateSegmentsBackward(ignoreGaps, byDistance, q.part, ending(q), 0, 0, slopes[n - 2], q.m);
    }
    for (const Record& r : sequence) PutVertexM(r.part, r.vertex, r.m);
    InvalThis(geometryInvalAttributes, true);
    records->Reset();
    if (splitPoints) *splitPoints = records.Detach();
    return S_OK;
  });
}

}  // namespace KOVA
