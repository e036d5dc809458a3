// Curve queries of the edit representation: length, end points, the point, tangent and
// normal at a distance along all parts, subcurves, closure, reversal and the nearest point
// with its distance along. Distance runs over the parts in order, the end of one part and the
// start of the next lying at the same distance; each query finds the part or segment
// concerned and leaves the geometry to it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/Polyline.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/polycurves/core/Split.h"
#include "geometry/segments/Segment.h"
#include "geometry/segments/SegmentGeneric.h"
#include "kernel/KernelToleranceScope.h"
#include "kernel/Vector.h"

namespace KOVA {

namespace {

const IID& CurveFace(bool threeD) { return threeD ? IID_ICurve3D : IID_ICurve; }

bool PartIsEmpty(IPath* part) {
  VARIANT_BOOL empty = VARIANT_TRUE;
  return FAILED(part->get_IsEmpty(&empty)) || empty;
}

double Distance(IPoint* a, IPoint* b, bool threeD) {
  double ax = 0, ay = 0, bx = 0, by = 0;
  a->QueryCoords(&ax, &ay);
  b->QueryCoords(&bx, &by);
  double d2 = (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
  if (threeD) {
    double az = NumericConstants::TheNaN, bz = NumericConstants::TheNaN;
    a->get_Z(&az);
    b->get_Z(&bz);
    d2 += (az - bz) * (az - bz);
  }
  return std::sqrt(d2);
}

// A part's 2D or 3D length; a part that cannot say adds nothing.
double PartLength(IPath* part, bool threeD) {
  double length = 0.0;
  if (!threeD) return SUCCEEDED(part->get_Length(&length)) ? length : 0.0;
  ComPtr<ICurve3D> curve;
  if (FAILED(curve.QueryFrom(part)) || FAILED(curve->get_Length3D(&length))) return 0.0;
  return length;
}

}  // namespace


bool EditPolyBase::IsEmptyGeometry() {
  for (LONG i = 0; i < m_parts.Count(); ++i)
    if (!PartIsEmpty(m_parts[i])) return false;
  return true;
}

// A distance past every segment falls in the last segment met, so trailing parts without
// segments do not leave the walk without an answer. Line records are measured in place; the
// segment that answers is handed out as an object made for the query (the slot stays a record).
HRESULT EditPolyBase::AdvanceByDistance(double distance, bool asRatio, ISegment** segment, double* remainder,
                                        LONG* part) {
  *segment = nullptr;
  *remainder = NumericConstants::TheNaN;
  if (asRatio) {
    double total = 0.0;
    get_Length(&total);
    distance *= total;
  }
  return vxGuard(this, IID_IGeometry, [&]() -> HRESULT {
    double sum = 0.0, lastStart = 0.0;
    LONG lastPart = -1, lastIndex = -1;
    const auto walk = [&] {
      for (LONG p = 0; p < PartCount(); ++p) {
        PartSegments objects(*this, p);
        const PathBase* own = objects.Own();
        for (LONG j = 0; j < objects.Count(); ++j) {
          double length = 0.0;
          if (own) {
            length = own->PlanarSegmentLength(j);
          } else if (ISegment* s = objects.At(j)) {
            s->get_Length(&length);
          } else {
            continue;
          }
          lastPart = p;
          lastIndex = j;
          lastStart = sum;
          if (sum + length >= distance) return;
          sum += length;
        }
      }
    };
    walk();
    if (lastPart < 0) return S_OK;
    PartSegments objects(*this, lastPart);
    ComPtr<ISegment> answer;
    if (const PathBase* own = objects.Own())
      answer = own->QueryObject(lastIndex);
    else
      answer = objects.At(lastIndex);
    *remainder = distance - lastStart;
    if (part) *part = lastPart;
    *segment = answer.Detach();
    return S_OK;
  });
}

HRESULT EditPolyBase::get_Length(double* length) {
  if (!length) return E_POINTER;
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    UpdateLength();  // a part's curve record is promoted to be measured
    *length = m_length;
    return S_OK;
  });
}

namespace {
// The ends of the whole curve are those of its first and last non-empty parts: an empty
// part at either end has no point to give. -1: every part is empty.
LONG EndPart(const BaseArray<IPath*>& parts, bool last) {
  const LONG n = parts.Count();
  for (LONG k = 0; k < n; ++k) {
    const LONG i = last ? n - 1 - k : k;
    if (!PartIsEmpty(parts[i])) return i;
  }
  return -1;
}

// Without a part to ask, the point is made empty.
HRESULT QueryEnd(UnknownErrorBase& reporter, const BaseArray<IPath*>& parts, IPoint* point, bool atTo) {
  if (!point) return E_POINTER;
  const LONG i = EndPart(parts, atTo);
  if (i >= 0) return atTo ? parts[i]->QueryToPoint(point) : parts[i]->QueryFromPoint(point);
  point->SetEmpty();
  return reporter.Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
}
}  // namespace

HRESULT EditPolyBase::QueryFromPoint(IPoint* from) { return QueryEnd(*this, m_parts, from, false); }
HRESULT EditPolyBase::QueryToPoint(IPoint* to) { return QueryEnd(*this, m_parts, to, true); }

HRESULT EditPolyBase::get_FromPoint(IPoint** from) {
  if (!from) return E_POINTER;
  *from = nullptr;
  const LONG i = EndPart(m_parts, false);
  return i < 0 ? Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve) : m_parts[i]->get_FromPoint(from);
}

HRESULT EditPolyBase::get_ToPoint(IPoint** to) {
  if (!to) return E_POINTER;
  *to = nullptr;
  const LONG i = EndPart(m_parts, true);
  return i < 0 ? Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve) : m_parts[i]->get_ToPoint(to);
}

// The setters move the start of the whole curve and its end, not the ends of one part.
HRESULT EditPolyBase::PutEnd(IPoint* point, bool atTo) {
  if (!point) return E_POINTER;
  VARIANT_BOOL empty = VARIANT_FALSE;
  if (point->get_IsEmpty(&empty) == S_OK && empty) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    if (m_parts.Count() == 0) m_parts.Insert(CreatePart());
    InvalThis(geometryInvalAll, false);
    return atTo ? m_parts[m_parts.Count() - 1]->put_ToPoint(point) : m_parts[0]->put_FromPoint(point);
  });
}

HRESULT EditPolyBase::put_FromPoint(IPoint* from) { return PutEnd(from, false); }
HRESULT EditPolyBase::put_ToPoint(IPoint* to) { return PutEnd(to, true); }

// The selected segment applies the caller's extension to a remainder outside its own range;
// the curve adds nothing of its own, and the segment's answer is the answer. Without a
// segment the target is made empty.
namespace {
// The walk allocates (its visitor, the objects of records it reaches): guarded.
template <class Ask>
HRESULT AskSegmentAt(EditPolyBase& g, double distance, VARIANT_BOOL asRatio, IGeometry* target, Ask ask) {
  if (!target) return E_POINTER;
  return vxGuard(&g, IID_ICurve, [&]() -> HRESULT {
    ComPtr<ISegment> segment;
    double remainder = 0.0;
    if (!g.IsEmptyGeometry()) {
      HRESULT hr = g.AdvanceByDistance(distance, asRatio != VARIANT_FALSE, segment.Address(), &remainder, nullptr);
      if (FAILED(hr)) return hr;
    }
    if (!segment) {
      target->SetEmpty();
      return g.Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
    }
    return ask(segment.Get(), remainder);
  });
}
}  // namespace

HRESULT EditPolyBase::QueryPoint(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                                 IPoint* point) {
  return AskSegmentAt(*this, distance, asRatio, point, [&](ISegment* segment, double remainder) {
    return segment->QueryPoint(extension, remainder, VARIANT_FALSE, point);
  });
}

HRESULT EditPolyBase::QueryTangent(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                                   double length, ILine* tangent) {
  return AskSegmentAt(*this, distance, asRatio, tangent, [&](ISegment* segment, double remainder) {
    return segment->QueryTangent(extension, remainder, VARIANT_FALSE, length, tangent);
  });
}

HRESULT EditPolyBase::QueryNormal(kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                                  double length, ILine* normal) {
  return AskSegmentAt(*this, distance, asRatio, normal, [&](ISegment* segment, double remainder) {
    return segment->QueryNormal(extension, remainder, VARIANT_FALSE, length, normal);
  });
}

namespace {

// The parts' segments in the curve cursor's order, parts without segments passed over, each
// measured as the cursor measures it.
class SubcurvePlace {
 public:
  explicit SubcurvePlace(const std::vector<const PathBase*>& parts) : m_parts(parts) {}
  // The first segment; false for parts without any.
  bool Start() {
    for (LONG q = 0; q < static_cast<LONG>(m_parts.size()); ++q)
      if (m_parts[q]->SegmentCount() > 0) return Take(q, 0);
    return false;
  }
  // The next segment; false past the last, the place kept.
  bool Advance() {
    if (m_part < 0) return false;
    if (m_segment + 1 < m_parts[m_part]->SegmentCount()) return Take(m_part, m_segment + 1);
    for (LONG q = m_part + 1; q < static_cast<LONG>(m_parts.size()); ++q)
      if (m_parts[q]->SegmentCount() > 0) return Take(q, 0);
    return false;
  }
  bool On() const { return m_part >= 0; }
  const PathBase& Part() const { return *m_parts[m_part]; }
  LONG Segment() const { return m_segment; }
  double Length() const { return m_length; }

 private:
  bool Take(LONG part, LONG segment) {
    m_part = part;
    m_segment = segment;
    m_length = EditPolyBase::SegmentLengthOf(*m_parts[part], segment);
    return true;
  }
  const std::vector<const PathBase*>& m_parts;
  LONG m_part = -1, m_segment = 0;
  double m_length = 0.0;
};

// The segments of one sub-path on their way into its path: runs of a part's records and curve
// records copied as they are, and objects (the cuts, copies of live segments) as records where
// a record holds all they do, else as themselves.
class SubpathWriter {
 public:
  explicit SubpathWriter(PathBase& into) : m_into(into) {}
  // Segment s of part from, whole; runs of neighbours are written in one edit.
  void Whole(const PathBase& from, LONG s) {
    if (from.LiveSegmentAt(s)) {
      Flush();
      ComPtr<ISegment> copy;
      ThrowIfFailed(g_CopySegment(from.LiveSegmentAt(s), copy.Address()));
      Object(copy.Get());
      return;
    }
    if (m_from != &from || m_end != s) Flush();
    if (!m_from) {
      m_from = &from;
      m_start = s;
    }
    m_end = s + 1;
  }
  // An object made for the sub-path (one reference, the caller's).
  void Object(ISegment* piece) {
    Flush();
    ThrowIfFailed(m_into.Assimilate(piece));
    const uint8_t held = m_into.Store().Held();
    PolyCore::Ends ends{{NumericConstants::TheNaN, NumericConstants::TheNaN},
                        {NumericConstants::TheNaN, NumericConstants::TheNaN}};
    double z[2] = {NumericConstants::TheNaN, NumericConstants::TheNaN}, m[2] = {z[0], z[1]};
    int32_t id[2] = {0, 0};
    PolyCore::CurveValue curve;
    PolyCore::IncomingSpecial special;
    PolyCore::SegmentRun run;
    run.count = 1;
    run.ends = &ends;
    run.z = z;
    run.m = m;
    run.id = id;
    const ::KOVA::Segment* own = g_OwnSegment<::KOVA::Segment>(piece);
    SegmentSlots::RecordForm form;
    if (own && own->SpatialReference() == m_into.SpatialReference() &&
        SegmentSlots::RecordOf(*own, m_into.Awareness(), held, &form)) {
      ends = form.ends;
      for (int e = 0; e < 2; ++e) {
        z[e] = form.values.z[e];
        m[e] = form.values.m[e];
        id[e] = form.values.id[e];
      }
      if (form.curve) {
        curve = form.value;
        special.curve = &curve;
        run.specials = &special;
        run.specialCount = 1;
      }
      Append(run);
      return;
    }
    special = SegmentSlots::Adopt(piece);
    run.specials = &special;
    run.specialCount = 1;
    try {
      Append(run);
    } catch (...) {
      SegmentSlots::Release(special);
      throw;
    }
  }
  void Flush() {
    if (!m_from) return;
    std::vector<PolyCore::IncomingSpecial> specials;
    const PolyCore::SegmentRun run =
        PolyCore::RunOfRange(m_from->Store(), static_cast<size_t>(m_start), static_cast<size_t>(m_end - m_start),
                             specials);
    const uint8_t hold = m_from->Store().Held();
    m_from = nullptr;
    m_into.ReplaceRecords(m_into.SegmentCount(), 0, run, hold);
  }

 private:
  static void ThrowIfFailed(HRESULT hr) {
    if (FAILED(hr)) throw Failed{hr};
  }
  void Append(const PolyCore::SegmentRun& run) { m_into.ReplaceRecords(m_into.SegmentCount(), 0, run, 0); }

 public:
  struct Failed {
    HRESULT hr;
  };

 private:
  PathBase& m_into;
  const PathBase* m_from = nullptr;
  LONG m_start = 0, m_end = 0;
};

// The part of segment s between two distances along it, as an object.
ComPtr<ISegment> SubcurveCut(const PathBase& part, LONG s, double from, double to, HRESULT* hr) {
  ComPtr<ISegment> piece;
  ComPtr<ICurve> cut;
  *hr = part.QueryObject(s)->GetSubcurve(from, to, VARIANT_FALSE, cut.Address());
  if (SUCCEEDED(*hr)) *hr = piece.QueryFrom(cut.Get());
  return piece;
}

}  // namespace

// The curve cursor's cut, step for step, over the parts' records: whole segments are carried
// into the sub-paths as records, and only a segment cut at either end is read through an object.
// Null (nothing made) where the parts are not all the library's own or hold values beyond the
// awareness; the cursor then answers.
HRESULT EditPolyBase::SubcurveOfRecords(double from, double to, VARIANT_BOOL asRatio, ICurve** subcurve) {
  if (std::isnan(from) || std::isnan(to)) return S_FALSE;
  std::vector<const PathBase*> parts;
  parts.reserve(static_cast<size_t>(PartCount()));
  for (LONG i = 0; i < PartCount(); ++i) {
    const PathBase* own = PartImpl(i);
    if (!own || own->Awareness() != m_awareness || (own->Store().Held() & ~m_awareness) != 0) return S_FALSE;
    parts.push_back(own);
  }
  // What the cursor starts from: the sum of the part lengths, the tolerance in force as the
  // curve's, held below a fraction of its length, and the first segment.
  double L = 0.0;
  for (LONG i = 0; i < PartCount(); ++i) {
    double part = 0.0;
    if (SUCCEEDED(Part(i)->get_Length(&part)) && !std::isnan(part)) L += part;
  }
  SubcurvePlace place(parts);
  double T = 0.0;
  {
    UpdateLength();
    ToleranceScope scope(m_spatialReference, m_length, true, 0);
    const double tolerance = GetGlobals()->xyTolerance;
    const double floor = 1e-10 * L;
    T = tolerance <= floor ? tolerance : floor;
    place.Start();
  }
  double C = 0.0, S = 0.0;
  KernelToleranceScope scope(T * c_SULimit);
  const bool reversed = from > to;
  if (reversed) std::swap(from, to);
  if (asRatio) {
    from *= L;
    to *= L;
  }
  // The cursor moves on to from.
  if (!(std::fabs(from - C) <= T)) {
    const double d = std::clamp(from, 0.0, L);
    if (d > C + T) {
      double rest = d - C;
      if (rest <= (place.Length() - S) + T) {
        S += rest;
        C += rest;
      } else {
        double x = place.Length() - S;
        for (;;) {
          rest -= x;
          C += x;
          if (!place.Advance()) {
            L = C;
            S = place.Length();
            break;
          }
          S = 0.0;
          if (rest <= place.Length() + T) {
            S = rest;
            C += rest;
            break;
          }
          x = place.Length();
        }
      }
    }
    if (C <= T) {
      C = 0.0;
      S = 0.0;
    } else if (C > L - T) {
      C = L;
      S = place.Length();
    } else if (S <= T) {
      C -= S;
      S = 0.0;
    } else if (place.Length() - S < T) {
      C += place.Length() - S;
      S = place.Length();
    }
  }

  ComPtr<IGeometry5> line;
  line.Attach(static_cast<IGeometry5*>(new Polyline(static_cast<IUnknown*>(nullptr))));
  ComPtr<ICurve> result;
  HRESULT hr = result.QueryFrom(line.Get());
  if (FAILED(hr)) return hr;
  result->SetEmpty();
  result->putref_SpatialReference(m_spatialReference);
  ComPtr<IAttributeAwareness> aware;
  if (SUCCEEDED(aware.QueryFrom(result.Get()))) aware->put_AttributeAwareness(m_awareness);
  ComPtr<IGeometryCollection> collection;
  hr = collection.QueryFrom(result.Get());
  // One path per part met; each ends with its part at the latest.
  while (SUCCEEDED(hr) && C + T < to && C + T < L) {
    Path* made = new Path(nullptr);
    ComPtr<IGeometry> held;
    held.Attach(static_cast<IPath*>(made));
    hr = made->BuildLines(0, nullptr, nullptr, nullptr, nullptr, m_awareness, m_spatialReference);
    if (FAILED(hr)) break;
    try {
      SubpathWriter pieces(*made);
      double rest = to - C;
      if (rest > (place.Length() - S) + T) {
        double x = place.Length() - S;
        for (;;) {
          if (x > T) {
            rest -= x;
            C += x;
            if (S <= 0.0) {
              pieces.Whole(place.Part(), place.Segment());
            } else {
              ComPtr<ISegment> piece = SubcurveCut(place.Part(), place.Segment(), S, place.Length(), &hr);
              if (FAILED(hr)) return hr;
              pieces.Object(piece.Get());
            }
          }
          if (!place.Advance()) {
            S = place.Length();
            L = C;
            rest = 0.0;
            break;
          }
          S = 0.0;
          if (place.Segment() == 0) {  // a sub-path ends with its part
            rest = 0.0;
            break;
          }
          if (!(rest > place.Length() + T)) break;
          x = place.Length();
        }
      }
      if (rest != 0.0 && place.On()) {
        ComPtr<ISegment> piece = SubcurveCut(place.Part(), place.Segment(), S, S + rest, &hr);
        if (FAILED(hr)) return hr;
        pieces.Object(piece.Get());
        S += rest;
        C += rest;
      }
      pieces.Flush();
    } catch (const SubpathWriter::Failed& failed) {
      return failed.hr;
    }
    hr = collection->AddGeometry(held.Get(), nullptr, nullptr);
  }
  if (FAILED(hr)) return hr;
  if (reversed) {
    hr = result->ReverseOrientation();
    if (FAILED(hr)) return hr;
  }
  *subcurve = result.Detach();
  return S_OK;
}

// The curve walker cuts the parts and answers a new polyline, for polygons as well; over the
// library's own parts its steps run on the records.
HRESULT EditPolyBase::GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) {
  if (!subcurve) return E_POINTER;
  *subcurve = nullptr;
  if (IsEmptyGeometry()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  HRESULT hr = vxGuard(this, IID_IEnumCurve, [&]() -> HRESULT {
    return SubcurveOfRecords(fromDistance, toDistance, asRatio, subcurve);
  });
  if (hr != S_FALSE) return hr;
  ComPtr<IEnumCurve> walker;
  hr = get_EnumCurve(walker.Address());
  if (FAILED(hr)) return hr;
  ComPtr<IEnumCurve2> cutter;
  hr = cutter.QueryFrom(walker.Get());
  if (FAILED(hr)) return hr;
  return cutter->GetSubcurve(fromDistance, toDistance, asRatio, subcurve);
}

HRESULT EditPolyBase::ReverseOrientation() {
  const LONG n = m_parts.Count();
  for (LONG i = 0; i < n - 1 - i; ++i) std::swap(m_parts[i], m_parts[n - 1 - i]);
  for (LONG i = 0; i < n; ++i) m_parts[i]->ReverseOrientation();
  InvalThis(geometryInvalAttributes, true);
  PartsReversed();
  return S_OK;
}

HRESULT EditPolyBase::get_IsClosed(VARIANT_BOOL* closed) { return BasicGet_IsClosed(closed, false); }

// Closed when every part is; the first part that is not (or cannot tell) decides, with what
// it wrote. No part at all counts as closed.
HRESULT EditPolyBase::BasicGet_IsClosed(VARIANT_BOOL* closed, bool threeD) {
  if (!closed) return E_POINTER;
  for (LONG i = 0; i < m_parts.Count(); ++i) {
    *closed = VARIANT_FALSE;
    HRESULT hr;
    if (threeD) {
      ComPtr<ICurve3D> curve;
      hr = curve.QueryFrom(m_parts[i]);
      if (SUCCEEDED(hr)) hr = curve->get_IsClosed3D(closed);
    } else {
      hr = m_parts[i]->get_IsClosed(closed);
    }
    if (hr != S_OK) return S_FALSE;
  }
  *closed = VARIANT_TRUE;
  return S_OK;
}

HRESULT EditPolyBase::QueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio,
                                            IPoint* out, double* distanceAlong, double* distanceFrom,
                                            VARIANT_BOOL* rightSide) {
  return BasicQueryPointAndDistance(extension, in, asRatio, out, distanceAlong, distanceFrom, rightSide, false);
}

// The part holding the nearest segment answers for itself; the lengths of the parts before
// it place its answer along the whole curve. Only the overall ends snap.
HRESULT EditPolyBase::BasicQueryPointAndDistance(kovaSegmentExtension extension, IPoint* in, VARIANT_BOOL asRatio,
                                                 IPoint* out, double* distanceAlong, double* distanceFrom,
                                                 VARIANT_BOOL* rightSide, bool threeD) {
  if (!in) return E_POINTER;
  if (IsEmptyGeometry()) {
    if (distanceAlong) *distanceAlong = NumericConstants::TheNaN;
    if (distanceFrom) *distanceFrom = NumericConstants::TheNaN;
    if (rightSide) *rightSide = VARIANT_FALSE;
    if (out) out->SetEmpty();
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, CurveFace(threeD));
  }
  return vxGuard(this, CurveFace(threeD), [&]() -> HRESULT {
    LONG part = -1;
    VARIANT_BOOL hit = VARIANT_FALSE;
    HRESULT hr = BasicHitTest(in, -1.0, kovaGeometryPartBoundary, nullptr, nullptr, &part, nullptr, nullptr, &hit,
                              threeD);
    if (FAILED(hr)) return hr;
    // Parts of one point each hold no segment: the nearest of their vertices stands in.
    if (!hit) {
      hr = BasicHitTest(in, -1.0, kovaGeometryPartVertex, nullptr, nullptr, &part, nullptr, nullptr, &hit, threeD);
      if (FAILED(hr)) return hr;
    }
    if (!hit || part < 0 || part >= m_parts.Count()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, CurveFace(threeD));

    double before = 0.0;
    for (LONG i = 0; i < part; ++i) before += PartLength(m_parts[i], threeD);

    const auto none = static_cast<IUnknown*>(nullptr);
    Point found(none);
    IPoint* const foundFace = &found;
    {
      ToleranceScope scope(m_spatialReference, false, m_awareness & (kovaAttrZ | kovaAttrM));
      if (threeD) {
        ComPtr<ICurve3D> curve;
        hr = curve.QueryFrom(m_parts[part]);
        if (FAILED(hr)) return hr;
        curve->QueryPointAndDistance3D(extension, in, VARIANT_FALSE, foundFace, distanceAlong, distanceFrom);
      } else {
        m_parts[part]->QueryPointAndDistance(extension, in, VARIANT_FALSE, foundFace, distanceAlong, distanceFrom,
                                             rightSide);
      }
    }
    if (!distanceAlong && !out) return S_OK;

    ToleranceScope scope(m_spatialReference, false, threeD ? kovaAttrZ : 0);
    const ThreadGlobals* g = GetGlobals();
    const double xy = g->xyTolerance;
    double t = xy > 0 ? xy : 0.0;
    if (threeD) {
      const double z = (g->attributeToleranceMask & kovaAttrZ) ? g->zTolerance : 0.0;
      t = (std::isnan(xy) || std::isnan(z)) ? z : std::max(xy, z);
    }
    double along = distanceAlong ? *distanceAlong + before : 0.0;
    double total = 0.0;
    if (threeD) {
      for (LONG i = 0; i < m_parts.Count(); ++i) total += PartLength(m_parts[i], true);
    } else {
      get_Length(&total);
    }
    Point end(none);
    IPoint* const endFace = &end;
    if (SUCCEEDED(QueryFromPoint(endFace)) && Distance(foundFace, endFace, threeD) <= t) {
      static_cast<IClone*>(&found)->Assign(static_cast<IClone*>(&end));
      along = 0.0;
    } else if (SUCCEEDED(QueryToPoint(endFace)) && Distance(foundFace, endFace, threeD) <= t) {
      static_cast<IClone*>(&found)->Assign(static_cast<IClone*>(&end));
      along = total;
    }
    if (distanceAlong) *distanceAlong = asRatio ? along / total : along;
    if (out) {
      ComPtr<IClone> target;
      hr = target.QueryFrom(out);
      if (FAILED(hr)) return hr;
      hr = target->Assign(static_cast<IClone*>(&found));
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  });
}

}  // namespace KOVA
