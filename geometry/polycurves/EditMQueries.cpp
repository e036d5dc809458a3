// Queries by M: the points at an M, the subcurves between two Ms, the distances at which an M
// occurs and the Ms found at a distance. Each walks the segments in part order; the points
// and subcurves may take their candidates from the M index instead, and both roads feed the
// same walkers (MIndexMgr.h), so the index changes the cost, never the answer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/VectorRoom.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Multipoint.h"
#include "geometry/core/Point.h"
#include "geometry/core/PointAttributes.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/MIndexMgr.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "kernel/Vector.h"
#include "vexa/clsid.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

constexpr double c_NaNValue = NumericConstants::TheNaN;

// The per-thread tolerances the scopes install; none in force counts as 0.
double MTolerance() {
  double t = PointAttributes::s_GetAttributeTolerance(kovaAttrM);
  return std::isnan(t) || t < 0 ? 0.0 : t;
}
double XYTolerance() {
  double t = Vector2D::RawTolerance();
  return std::isnan(t) || t < 0 ? 0.0 : t;
}

// Beyond the range by at least the tolerance (an M just outside, within it, is still sought).
bool AboveRange(double m, double max, double tolerance) { return m > max && m - max >= tolerance; }
bool BelowRange(double m, double min, double tolerance) { return m < min && min - m >= tolerance; }

double LengthOf(ISegment* s) {
  double l = 0;
  if (FAILED(s->get_Length(&l)) || std::isnan(l)) return 0.0;
  return l;
}

// A result geometry takes the polycurve's spatial reference and, where asked, its awareness.
void Adopt(IUnknown* result, ISpatialReference* sr, LONG awareness) {
  ErrorRecordScope keep;
  ComPtr<IGeometry> g;
  if (SUCCEEDED(g.QueryFrom(result)) && sr) g->putref_SpatialReference(sr);
  ComPtr<IAttributeAwareness> aa;
  if (awareness >= 0 && SUCCEEDED(aa.QueryFrom(result))) aa->put_AttributeAwareness(awareness);
}

// A VT_ARRAY | VT_R8 of the values.
HRESULT ToDoubleArray(const std::vector<double>& values, VARIANT* out) {
  SAFEARRAY* sa = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
  if (!sa) return E_OUTOFMEMORY;
  if (!values.empty()) {
    void* data = nullptr;
    HRESULT hr = SafeArrayAccessData(sa, &data);
    if (FAILED(hr)) {
      SafeArrayDestroy(sa);
      return hr;
    }
    std::memcpy(data, values.data(), values.size() * sizeof(double));
    SafeArrayUnaccessData(sa);
  }
  V_VT(out) = VT_ARRAY | VT_R8;
  V_ARRAY(out) = sa;
  return S_OK;
}

// Holds the M index for the length of one query.
class HeldIndex {
 public:
  explicit HeldIndex(MIndexMgr* index) : m_index(index) { m_index->AddRef(); }
  ~HeldIndex() { m_index->Release(); }
  HeldIndex(const HeldIndex&) = delete;
  HeldIndex& operator=(const HeldIndex&) = delete;
  MIndexMgr* operator->() const { return m_index; }

 private:
  MIndexMgr* m_index;
};

// A segment as the M queries read it. A line record of one of the library's paths is read in
// place: its values as the line made from it would hold them, its length as that line measures
// it. Any other slot is read through an object: the one the slot holds, else a temporary made
// from its record (a query promotes nothing), else the one a part of another origin lends.
struct ReadSegment {
  MWalkSegment walk{nullptr, -1, -1, -1, {}};
  const PathBase* own = nullptr;  // a line record's path
  bool lineRecord = false;
  bool hasAttributes = false;  // whether the record's line would hold attributes at all
  uint8_t awareness = 0;       // the record's path's
  SegmentSlots::EndValues values{};

  // The attributes the record's line would hold (made when a test needs them).
  SegmentAttributes Attributes() const {
    SegmentAttributes a(PointAttributes::Empty(), PointAttributes::Empty());
    SegmentSlots::RecordAttributesOf(awareness, values, &a);
    return a;
  }

  // A line record's 2D length, NaN when it is empty.
  double RecordLength() const { return own->PlanarSegmentLength(walk.index); }
  // LengthOf's answer: 0 where there is no length.
  double Length() const {
    if (!lineRecord) return LengthOf(walk.segment);
    const double length = RecordLength();
    return std::isnan(length) ? 0.0 : length;
  }
  // GetDistanceAtVertexAttribute(M, m, not as a ratio); tolerance as for MayHoldM.
  double DistanceAtM(double m, double tolerance) const {
    if (!lineRecord) {
      double d = c_NaNValue;
      ErrorRecordScope quiet;
      walk.segment->GetDistanceAtVertexAttribute(kovaAttrM, m, VARIANT_FALSE, &d);
      return d;
    }
    if (!hasAttributes || std::isnan(m)) return c_NaNValue;
    const double a = values.m[0], b = values.m[1];
    if (!std::isnan(a) && !std::isnan(b) && !Within(m, std::fmin(a, b), std::fmax(a, b), tolerance))
      return c_NaNValue;
    double ratio = c_NaNValue;
    Attributes().AttributeAsRatio(kovaAttrM, m, &ratio);
    if (std::isnan(ratio) || std::isinf(ratio)) return ratio;
    return ratio * RecordLength();
  }
  // GetVertexAttributeAtDistance(M, r, not as a ratio).
  double MAtDistance(double r) const {
    double m = c_NaNValue;
    if (!lineRecord) {
      walk.segment->GetVertexAttributeAtDistance(kovaAttrM, r, VARIANT_FALSE, &m);
      return m;
    }
    if (!hasAttributes) return c_NaNValue;
    const double length = RecordLength();
    const double t = !std::isnan(length) && length != 0 ? r / length : 0.0;
    return Attributes().InterpolateAttribute(kovaAttrM, t);
  }
  // Whether the segment can have a point at m (GetPointsAtVertexAttribute gives none
  // otherwise); an object is asked. tolerance: the M tolerance in force, which lets a record
  // whose Ms lie clearly away from m go without the segments' finer test.
  bool MayHoldM(double m, double tolerance) const {
    if (walk.segment) return true;
    const double a = values.m[0], b = values.m[1];
    if (!hasAttributes || (std::isnan(a) && std::isnan(b))) return false;
    if (!std::isnan(a) && !std::isnan(b) && !Within(m, std::fmin(a, b), std::fmax(a, b), tolerance)) return false;
    double ratio = c_NaNValue;
    return Attributes().AttributeAsRatio(kovaAttrM, m, &ratio);
  }
  // m inside lo..hi widened by more than the tolerance and a rounding's worth.
  static bool Within(double m, double lo, double hi, double tolerance) {
    const double margin = 2 * tolerance + 1e-9 * (std::fabs(m) + std::fabs(lo) + std::fabs(hi));
    return !(m < lo - margin) && !(m > hi + margin);
  }
  // Whether the segment can have a piece between the Ms (GetSubSegmentBetweenVertexAttributes).
  bool MayHoldBetween(double fromM, double toM) const {
    if (walk.segment) return true;
    double r1 = c_NaNValue, r2 = c_NaNValue;
    return hasAttributes && !std::isnan(values.m[0]) && !std::isnan(values.m[1]) &&
           Attributes().AttributesAsRatios(kovaAttrM, fromM, toM, &r1, &r2);
  }
  // A line record's object, made when a walker is to read it (throws std::bad_alloc).
  void MakeObject(const EditPolyBase& poly) {
    if (!walk.segment) MIndexMgr::s_Resolve(poly, walk);
  }
};

// Every segment of every part in order until visit answers false; a foreign part's segment that
// cannot be had is passed over (its flat index counted), as WalkSegments does.
template <class Visit>
void WalkRead(const EditPolyBase& poly, Visit&& visit) {
  LONG flat = 0;
  for (LONG p = 0; p < poly.PartCount(); ++p) {
    EditPolyBase::PartSegments part(poly, p);
    const PathBase* own = part.Own();
    for (LONG j = 0; j < part.Count(); ++j, ++flat) {
      ReadSegment s;
      s.walk.part = p;
      s.walk.index = j;
      s.walk.flat = flat;
      if (own && own->IsLineRecord(j)) {
        s.own = own;
        s.lineRecord = true;
        s.values = SegmentSlots::ValuesOf(own->Store(), static_cast<size_t>(j));
        s.awareness = own->Awareness();
        // As an object made from the record: attributes with any awareness or any value.
        const SegmentSlots::EndValues& v = s.values;
        s.hasAttributes = (s.awareness & PolyCore::c_AwareAll) != 0 || !std::isnan(v.z[0]) || !std::isnan(v.z[1]) ||
                          !std::isnan(v.m[0]) || !std::isnan(v.m[1]) || v.id[0] != 0 || v.id[1] != 0;
      } else if (own) {
        MIndexMgr::s_Resolve(poly, s.walk);
      } else {
        s.walk.segment = part.At(j);
        if (!s.walk.segment) continue;
        s.walk.held = s.walk.segment;
      }
      if (!visit(s)) return;
    }
  }
}

// The Ms at the ends of segment j of a part: a record's and a held object's read in place.
void EndMs(const EditPolyBase& poly, LONG part, LONG j, double* from, double* to) {
  if (const PathBase* own = poly.PartImpl(part)) {
    own->EndAttributeAt(j, kovaAttrM, from, to);
    return;
  }
  EditPolyBase::PartSegments segments(poly, part);
  if (ISegment* s = segments.At(j)) s->QueryVertexAttributes(kovaAttrM, from, to);
}

// The walkers fed with the segments that may answer, in walk order; those that cannot are
// passed over, which the walkers take as segments without an answer (and which end the walk
// where such a segment would). The segment taken last stays made while the next is read: the
// points walker looks back at it.
template <class Walk, class May>
void FeedWalker(const EditPolyBase& poly, Walk& walk, May may) {
  MWalkSegment previous{nullptr, -1, -1, -1, {}};
  WalkRead(poly, [&](ReadSegment& s) {
    if (!may(s)) return !walk.Over();
    s.MakeObject(poly);
    if (!s.walk.segment) return true;
    if (!walk.Take(s.walk)) return false;
    previous = std::move(s.walk);
    return true;
  });
}

}  // namespace

// ---- Segment access --------------------------------------------------------------------------

EditPolyBase::PartSegments::PartSegments(const EditPolyBase& poly, LONG part) : m_impl(poly.PartImpl(part)) {
  if (m_impl) {
    m_count = m_impl->SegmentCount();
    return;
  }
  ErrorRecordScope keep;
  if (SUCCEEDED(m_collection.QueryFrom(poly.Part(part))) && FAILED(m_collection->get_SegmentCount(&m_count)))
    m_count = 0;
}

ISegment* EditPolyBase::PartSegments::ForeignAt(LONG j) {
  // The one before stays held too: a walker may still look at it.
  m_previous = std::move(m_held);
  ErrorRecordScope keep;
  if (FAILED(m_collection->get_Segment(j, m_held.Address()))) return nullptr;
  return m_held.Get();
}

MIndexMgr* EditPolyBase::GetMIndex() {
  if (!m_mIndex) m_mIndex = new MIndexMgr(*this);
  return m_mIndex;
}

bool EditPolyBase::UseMIndex() {
  if (m_flags & c_MEmpty) return false;
  ErrorRecordScope keep;
  ComPtr<ISpatialIndex> index;
  if (FAILED(index.QueryFrom(static_cast<IPolycurve4*>(this)))) return false;
  VARIANT_BOOL allow = VARIANT_FALSE;
  return SUCCEEDED(index->get_AllowIndexing(&allow)) && allow != VARIANT_FALSE;
}

// ---- The walkers -----------------------------------------------------------------------------

bool PointsAtMWalk::NoPoints() {
  m_previousAtEnd = false;
  return !(m_found && m_monotonic);
}

bool PointsAtMWalk::Take(const MWalkSegment& s) {
  if (s.flat != m_lastFlat + 1 && !NoPoints()) return false;  // what was skipped held no point
  if (s.part != m_lastPart) m_previousAtEnd = false;
  ComPtr<IPointCollection> points;
  LONG n = 0;
  {
    ErrorRecordScope keep;  // a segment that cannot answer contributes nothing
    if (SUCCEEDED(s.segment->GetPointsAtVertexAttribute(kovaAttrM, m_m, m_offset, points.Address())) && points &&
        FAILED(points->get_PointCount(&n)))
      n = 0;
  }
  bool goOn = true;
  if (n > 0) {
    bool atStart = true, atEnd = true;
    if (n != 2) {
      double ratio = c_NaNValue;
      s.segment->GetDistanceAtVertexAttribute(kovaAttrM, m_m, VARIANT_TRUE, &ratio);
      atStart = ratio == 0.0;
      atEnd = ratio == 1.0;
    }
    if (atStart && m_previousAtEnd) {
      // The vertex the previous segment ended with is this one's start: report it once.
      LONG count = 0;
      m_result->get_PointCount(&count);
      if (count > 0) m_result->RemovePoints(count - 1, 1);
      if (m_offset != 0.0) {
        ComPtr<IPoint> first;
        first.Attach(static_cast<IPoint*>(new Point(static_cast<IUnknown*>(nullptr))));
        if (SUCCEEDED(points->QueryPoint(0, first.Get())) &&
            SUCCEEDED(s_OffsetAtVertex(m_offset, m_previous, s.segment, first.Get())))
          points->UpdatePoint(0, first.Get());
      }
    }
    HRESULT hr = m_result->AddPointCollection(points.Get());
    if (FAILED(hr)) m_hr = hr, goOn = false;
    m_found = true;
    m_previousAtEnd = atEnd;
  } else {
    goOn = NoPoints();
  }
  m_previous = s.segment;
  m_lastFlat = s.flat;
  m_lastPart = s.part;
  return goOn;
}

HRESULT PointsAtMWalk::s_OffsetAtVertex(double offset, ISegment* previous, ISegment* current, IPoint* point) {
  ComPtr<ILine2> before, after;
  HRESULT hr = before.CreateInstance(CLSID_Line);
  if (SUCCEEDED(hr)) hr = after.CreateInstance(CLSID_Line);
  if (FAILED(hr)) return hr;
  if ((hr = previous->QueryNormal(kovaNoExtension, 1.0, VARIANT_TRUE, 1.0, before.Get())) != S_OK ||
      (hr = current->QueryNormal(kovaNoExtension, 0.0, VARIANT_TRUE, 1.0, after.Get())) != S_OK)
    return FAILED(hr) ? hr : E_FAIL;
  WKSPoint vertex{}, a{}, b0{}, b{};
  before->QueryWKSCoords(&vertex, &a);
  after->QueryWKSCoords(&b0, &b);
  double nx = a.X - vertex.X, ny = a.Y - vertex.Y;
  double dx = (nx + (b.X - b0.X)) / 2, dy = (ny + (b.Y - b0.Y)) / 2;
  double length = std::hypot(dx, dy);
  if (!(length > XYTolerance())) dx = nx, dy = ny, length = std::hypot(nx, ny);
  if (!(length > 0)) return E_FAIL;
  return point->PutCoords(vertex.X + dx * (offset / length), vertex.Y + dy * (offset / length));
}

SubcurveWalk::~SubcurveWalk() {
  for (ISegment* piece : m_pieces) piece->Release();
}

bool SubcurveWalk::Take(const MWalkSegment& s) {
  if (s.flat != m_lastFlat + 1 && m_found && m_monotonic) return false;  // what was skipped had no piece
  m_lastFlat = s.flat;
  ComPtr<ISegment> piece;
  {
    ErrorRecordScope keep;  // a segment that cannot answer contributes nothing
    if (FAILED(s.segment->GetSubSegmentBetweenVertexAttributes(kovaAttrM, m_fromM, m_toM, piece.Address())))
      piece.Reset();
  }
  if (!piece) return !(m_found && m_monotonic);
  bool against = m_against;
  if (!m_monotonic) {
    double from = c_NaNValue, to = c_NaNValue;
    s.segment->QueryVertexAttributes(kovaAttrM, &from, &to);
    against = (to - from) * (m_toM - m_fromM) < 0;
  }
  double from = c_NaNValue, to = c_NaNValue;
  piece->QueryVertexAttributes(kovaAttrM, &from, &to);
  bool continues = !m_pieces.empty() && s.part == m_lastPart && s.index == m_lastIndex + 1 &&
                   against == m_pathAgainst && (against ? to == m_pieceFromM : from == m_pieceToM);
  if (!continues) {
    if (FAILED(m_hr = FlushPath())) return false;
    m_pathAgainst = against;
  }
  ReserveMore(m_pieces, 1);
  m_pieces.push_back(piece.Detach());
  m_pieceFromM = from;
  m_pieceToM = to;
  m_lastPart = s.part;
  m_lastIndex = s.index;
  m_found = true;
  return true;
}

HRESULT SubcurveWalk::FlushPath() {
  if (m_pieces.empty()) return S_OK;
  // Pieces running against the curve were found from the path's end back to its start.
  if (m_pathAgainst) std::reverse(m_pieces.begin(), m_pieces.end());
  ComPtr<IPath> path;
  path.Attach(static_cast<IPath*>(new Path(static_cast<IUnknown*>(nullptr))));
  Adopt(path.Get(), m_sr, m_awareness);
  ComPtr<ISegmentCollection> segments;
  HRESULT hr = segments.QueryFrom(path.Get());
  if (SUCCEEDED(hr)) hr = segments->AddSegments(static_cast<LONG>(m_pieces.size()), m_pieces.data());
  for (ISegment* piece : m_pieces) piece->Release();
  m_pieces.clear();
  if (FAILED(hr)) return hr;
  ComPtr<IGeometry> part;
  if (FAILED(hr = part.QueryFrom(path.Get()))) return hr;
  return m_result->AddGeometry(part.Get(), nullptr, nullptr);
}

HRESULT SubcurveWalk::Finish() {
  if (FAILED(m_hr)) return m_hr;
  return m_hr = FlushPath();
}

// ---- The queries -----------------------------------------------------------------------------

HRESULT EditPolyBase::GetPointsAtM(double m, double lateralOffset, IGeometryCollection** points) {
  if (!points) return E_POINTER;
  *points = nullptr;
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation);
  return vxGuard(this, IID_IMSegmentation, [&]() -> HRESULT {
    ComPtr<IPointCollection> result;
    result.Attach(static_cast<IPointCollection*>(new Multipoint(static_cast<IUnknown*>(nullptr))));
    Adopt(result.Get(), m_spatialReference, m_awareness);
    UpdateAttributes();
    if (!std::isnan(m) && PartCount() > 0 && (m_definedAttributes & kovaAttrM)) {
      AttributeToleranceScope scope(m_awareness, static_cast<IPolycurve4*>(this), false);
      double tolerance = MTolerance();
      if (!AboveRange(m, m_mMax, tolerance) && !BelowRange(m, m_mMin, tolerance)) {
        LONG marks = m_flags & (c_MIncreases | c_MDecreases | c_MLevel);
        PointsAtMWalk walk(m, lateralOffset, marks == c_MIncreases || marks == c_MDecreases, result.Get());
        if (UseMIndex()) {
          HeldIndex index(GetMIndex());
          std::vector<MWalkSegment> candidates;
          index->Candidates(m, m, tolerance, candidates);
          for (const MWalkSegment& c : candidates)
            if (!walk.Take(c)) break;
        } else {
          FeedWalker(*this, walk, [&](const ReadSegment& s) { return s.MayHoldM(m, tolerance); });
        }
        if (FAILED(walk.Result())) return walk.Result();
      }
    }
    return result->QueryInterface(IID_IGeometryCollection, reinterpret_cast<void**>(points));
  });
}

HRESULT EditPolyBase::GetSubcurveBetweenMs(double fromM, double toM, IGeometryCollection** subcurves) {
  return GetSubcurveBetweenMsEx(fromM, toM, nullptr, nullptr, subcurves);
}

HRESULT EditPolyBase::GetSubcurveBetweenMsEx(double fromM, double toM, LONG* fromDetails, LONG* toDetails,
                                             IGeometryCollection** subcurves) {
  if (!subcurves) return E_POINTER;
  *subcurves = nullptr;
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation2);
  return vxGuard(this, IID_IMSegmentation2, [&]() -> HRESULT {
    ComPtr<IGeometryCollection> result;
    HRESULT hr = result.CreateInstance(CLSID_Polyline);
    if (FAILED(hr)) return hr;
    Adopt(result.Get(), m_spatialReference, m_awareness);
    LONG fromCode = 0, toCode = 0;
    bool extract = false;
    if (std::isnan(fromM)) {
      fromCode = 48;
      if (std::isnan(toM)) toCode = 48;
    } else if (std::isnan(toM)) {
      toCode = 48;
    } else {
      UpdateAttributes();
      bool empty = SegmentTotal() == 0;
      bool defined = (m_definedAttributes & kovaAttrM) != 0;
      if (empty) fromCode |= 16, toCode |= 16;
      if (!defined) fromCode |= 32, toCode |= 32;
      extract = !empty && defined;
    }
    if (extract) {
      AttributeToleranceScope scope(m_awareness, static_cast<IPolycurve4*>(this), false);
      double tolerance = MTolerance();
      auto classify = [&](double value) -> LONG {
        if (AboveRange(value, m_mMax, tolerance)) return 3;
        return BelowRange(value, m_mMin, tolerance) ? 2 : 1;
      };
      fromCode = classify(fromM);
      toCode = classify(toM);
      bool nothing = fromM == toM || std::fabs(fromM - toM) < tolerance || (fromCode == 2 && toCode == 2) ||
                     (fromCode == 3 && toCode == 3);
      if (!nothing) {
        LONG marks = m_flags & (c_MIncreases | c_MDecreases | c_MLevel | c_MEmpty);
        bool monotonic = marks == c_MIncreases || marks == c_MDecreases;
        bool against = marks == c_MIncreases ? toM < fromM : toM > fromM;
        SubcurveWalk walk(fromM, toM, monotonic, against, m_spatialReference, m_awareness, result.Get());
        if (UseMIndex()) {
          HeldIndex index(GetMIndex());
          std::vector<MWalkSegment> candidates;
          index->Candidates(std::fmin(fromM, toM), std::fmax(fromM, toM), tolerance, candidates);
          for (const MWalkSegment& c : candidates)
            if (!walk.Take(c)) break;
        } else {
          FeedWalker(*this, walk, [&](const ReadSegment& s) { return s.MayHoldBetween(fromM, toM); });
        }
        if (FAILED(hr = walk.Finish())) return hr;
      }
    }
    if (fromDetails) *fromDetails = fromCode;
    if (toDetails) *toDetails = toCode;
    *subcurves = result.Detach();
    return S_OK;
  });
}

// One line per point at m: from the point on the curve to the same point moved length
// sideways. Both ends come from the points query, whose walk reports a shared vertex once and
// moves it along the bisector of the two normals, so the two lists pair up in order.
HRESULT EditPolyBase::GetNormalsAtM(double m, double length, IGeometryCollection** normals) {
  if (!normals) return E_POINTER;
  *normals = nullptr;
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation2);
  return vxGuard(this, IID_IMSegmentation2, [&]() -> HRESULT {
    // The bag is reached by class identifier: it lives above this layer.
    ComPtr<IGeometryCollection> bag;
    HRESULT hr = bag.CreateInstance(CLSID_GeometryBag);
    if (FAILED(hr)) return hr;
    Adopt(bag.Get(), m_spatialReference, -1);
    ComPtr<IGeometryCollection> onCurve, moved;
    if (FAILED(hr = GetPointsAtM(m, 0.0, onCurve.Address())) || FAILED(hr = GetPointsAtM(m, length, moved.Address())))
      return hr;
    ComPtr<IPointCollection> from, to;
    if (FAILED(hr = from.QueryFrom(onCurve.Get())) || FAILED(hr = to.QueryFrom(moved.Get()))) return hr;
    LONG n = 0, k = 0;
    from->get_PointCount(&n);
    to->get_PointCount(&k);
    for (LONG i = 0; i < n && i < k; ++i) {
      ComPtr<IPoint> a, b;
      if (FAILED(hr = from->get_Point(i, a.Address())) || FAILED(hr = to->get_Point(i, b.Address()))) return hr;
      ComPtr<ILine> line;
      if (FAILED(hr = line.CreateInstance(CLSID_Line)) || FAILED(hr = line->PutCoords(a.Get(), b.Get()))) return hr;
      ComPtr<IGeometry> g;
      if (FAILED(hr = g.QueryFrom(line.Get()))) return hr;
      if (m_spatialReference) g->putref_SpatialReference(m_spatialReference);
      if (FAILED(hr = bag->AddGeometry(g.Get(), nullptr, nullptr))) return hr;
    }
    *normals = bag.Detach();
    return S_OK;
  });
}

HRESULT EditPolyBase::GetDistancesAtM(VARIANT_BOOL asRatio, double m, VARIANT* distances) {
  if (!distances) return E_POINTER;
  VariantInit(distances);
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation);
  return vxGuard(this, IID_IMSegmentation, [&]() -> HRESULT {
    if (std::isnan(m)) return S_OK;
    UpdateAttributes();
    if (!(m_definedAttributes & kovaAttrM)) return S_OK;
    double length = 0;
    if (SegmentTotal() == 0) return S_OK;  // no segment
    if (asRatio) WalkRead(*this, [&](const ReadSegment& s) { return length += s.Length(), true; });
    AttributeToleranceScope scope(kovaAttrM, static_cast<IPolycurve4*>(this), false);
    const double tolerance = MTolerance();
    std::vector<double> kept;
    kept.reserve(24);
    double start = 0, last = -1;
    auto keep = [&](double d) {
      if (asRatio) d = length > 0 ? d / length : 0.0;
      if (d > last) kept.push_back(last = d);
    };
    WalkRead(*this, [&](const ReadSegment& s) {
      double segmentLength = s.Length();
      double d = s.DistanceAtM(m, tolerance);
      if (std::isinf(d) && d > 0) {
        keep(start);
        keep(start + segmentLength);
      } else if (!std::isnan(d)) {
        keep(start + d);
      }
      start += segmentLength;
      return true;
    });
    return ToDoubleArray(kept, distances);
  });
}

HRESULT EditPolyBase::GetMsAtDistance(double distance, VARIANT_BOOL asRatio, VARIANT* ms) {
  if (!ms) return E_POINTER;
  VariantInit(ms);
  if (!(m_awareness & kovaAttrM)) return Error(VX_E_NOT_M_AWARE, c_msgNotMAware, 0, IID_IMSegmentation);
  return vxGuard(this, IID_IMSegmentation, [&]() -> HRESULT {
    if (std::isnan(distance)) return S_OK;
    double length = 0;
    if (SegmentTotal() == 0) return S_OK;  // no segment
    WalkRead(*this, [&](const ReadSegment& s) { return length += s.Length(), true; });
    if (asRatio) distance *= length;
    if (distance < 0 || distance > length) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IMSegmentation);
    ToleranceScope scope(static_cast<IPolycurve4*>(this), false, m_awareness, true);
    double tolerance = XYTolerance();
    // The segment holding the distance: the first that ends at or beyond it (the last when
    // rounding leaves the distance past every end).
    ReadSegment holding;
    double start = 0, r = 0, segmentLength = 0;
    WalkRead(*this, [&](const ReadSegment& s) {
      segmentLength = s.Length();
      r = distance - start;
      start += segmentLength;
      holding = s;
      return distance > start;
    });
    if (holding.walk.part < 0) return S_OK;  // every segment lent by another origin failed
    const LONG part = holding.walk.part, index = holding.walk.index;
    r = std::fmin(std::fmax(r, 0.0), segmentLength);
    std::vector<double> values;
    values.reserve(8);
    values.push_back(holding.MAtDistance(r));
    // At the joint of two parts both parts' Ms are there.
    auto neighbour = [&](LONG step) -> LONG {
      for (LONG p = part + step; p >= 0 && p < PartCount(); p += step)
        if (PartSegments(*this, p).Count() > 0) return p;
      return -1;
    };
    double other = c_NaNValue, unused = c_NaNValue;
    LONG p = -1;
    if (index == 0 && r <= tolerance && (p = neighbour(-1)) >= 0) {
      EndMs(*this, p, PartSegments(*this, p).Count() - 1, &unused, &other);
      values.insert(values.begin(), other);
    } else if (index == PartSegments(*this, part).Count() - 1 && segmentLength - r <= tolerance &&
               (p = neighbour(1)) >= 0) {
      EndMs(*this, p, 0, &other, &unused);
      values.push_back(other);
    }
    return ToDoubleArray(values, ms);
  });
}

}  // namespace KOVA
