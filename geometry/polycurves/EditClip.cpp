// Window clipping of polyline segments and dense clipping of polygon rings through the segment
// objects, for what the records' clips (core/Clip) do not take: held curves, another maker's
// segments, a curve piece no record holds, and attributes whose tolerance a cut would take from
// each segment's own extent; and the answers of the curve records those clips ask, by objects
// made for the query, through the same per-segment steps. The segments are cut with their own
// subcurve operation, so curves stay curves and the segments interpolate the attributes at the
// cuts; the pieces go into new paths that replace the result's parts in one call. The source is
// only read: its segments are walked, cloned or cut, never changed.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/VectorRoom.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/polycurves/ClipViews.h"
#include "geometry/polycurves/EditPolyBase.h"
#include "geometry/polycurves/Path.h"
#include "geometry/polycurves/Ring.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/polycurves/core/Clip.h"
#include "geometry/segments/Line.h"
#include "kernel/Vector.h"
#include "geometry/segments/SegmentGeneric.h"

namespace KOVA {

namespace {

// The largest crossing count a segment kernel answers (the Bezier curve's 12), a leading 0
// and a trailing 1.
constexpr int c_CrossingRoom = 16;
constexpr LONG c_BatchRoom = 1000;

// Where the segment crosses the window's boundary, ascending, without touching pairs: two
// equal values are a touch and go together, so a run of equal values loses them in pairs and
// an odd run keeps one. Values that are not numbers are dropped.
LONG WindowCrossings(ISegment* segment, IEnvelope* window, bool exactWindow, double* t) {
  LONG count = 0;
  IKOVASegmentImpl* own = nullptr;
  HRESULT hr;
  if (SUCCEEDED(segment->QueryInterface(IID_IKOVASegmentImpl, reinterpret_cast<void**>(&own))) && own) {
    hr = own->BasicEnvelopeIntersection(window, VARIANT_TRUE, t, nullptr, &count, nullptr,
                                        exactWindow ? VARIANT_TRUE : VARIANT_FALSE);
    own->Release();
  } else {
    hr = segment->EnvelopeIntersection(window, VARIANT_TRUE, t, nullptr, &count, nullptr);
  }
  if (FAILED(hr)) return 0;
  return PolyCore::TidyCrossings(t, count, c_CrossingRoom);
}

// The output path being built: its segments gather in a batch that goes to the path in one
// call, and finished paths are kept for the result.
class PathCollector {
 public:
  PathCollector(ISpatialReference* sr, LONG awareness) : m_sr(sr), m_awareness(awareness) {}
  ~PathCollector() {
    for (ISegment* s : m_batch) s->Release();
    for (IGeometry* g : m_paths) g->Release();
  }
  PathCollector(const PathCollector&) = delete;
  PathCollector& operator=(const PathCollector&) = delete;

  // Takes over the piece's reference.
  HRESULT Add(ISegment* piece) {
    if (!m_path) {
      m_path.Attach(static_cast<IPath*>(new Path(static_cast<IUnknown*>(nullptr))));
      ComPtr<IAttributeAwareness> aware;
      if (SUCCEEDED(aware.QueryFrom(m_path.Get()))) aware->put_AttributeAwareness(m_awareness);
      if (m_sr) m_path->putref_SpatialReference(m_sr);
    }
    if (!m_batch.empty() && m_batch.size() % c_BatchRoom == 0) {
      HRESULT hr = Flush();
      if (FAILED(hr)) {
        piece->Release();
        return hr;
      }
    }
    ReserveMore(m_batch, 1);
    m_batch.push_back(piece);
    return S_OK;
  }
  bool Open() const { return m_path.Get() != nullptr; }
  HRESULT Finish() {
    if (!m_path) return S_OK;
    HRESULT hr = Flush();
    if (FAILED(hr)) return hr;
    ComPtr<IGeometry> part;
    if (FAILED(hr = part.QueryFrom(m_path.Get()))) return hr;
    ReserveMore(m_paths, 1);
    m_paths.push_back(part.Detach());
    m_path.Reset();
    return S_OK;
  }
  HRESULT Deliver(IGeometryCollection* result) {
    if (m_paths.empty()) {
      ComPtr<IGeometry> g;
      HRESULT hr = g.QueryFrom(result);
      return SUCCEEDED(hr) ? g->SetEmpty() : hr;
    }
    return result->SetGeometries(static_cast<LONG>(m_paths.size()), m_paths.data());
  }

 private:
  HRESULT Flush() {
    if (m_batch.empty()) return S_OK;
    ComPtr<ISegmentCollection> segments;
    HRESULT hr = segments.QueryFrom(m_path.Get());
    if (SUCCEEDED(hr)) hr = segments->AddSegments(static_cast<LONG>(m_batch.size()), m_batch.data());
    for (auto it = m_batch.rbegin(); it != m_batch.rend(); ++it) (*it)->Release();
    m_batch.clear();
    return hr;
  }

  ISpatialReference* m_sr;
  LONG m_awareness;
  ComPtr<IPath> m_path;
  std::vector<ISegment*> m_batch;
  std::vector<IGeometry*> m_paths;
};

HRESULT Subsegment(ISegment* segment, double from, double to, ISegment** piece) {
  ComPtr<ICurve> curve;
  HRESULT hr = segment->GetSubcurve(from, to, VARIANT_TRUE, curve.Address());
  if (SUCCEEDED(hr)) hr = curve->QueryInterface(IID_ISegment, reinterpret_cast<void**>(piece));
  return hr;
}

// What a record of the awareness holds of a piece the clip cut or moved: a line's ends or a
// curve's value, and its ends' attributes as the piece holds them. False for a piece no such
// record stands for.
bool PieceRecord(ISegment* piece, uint8_t awareness, PolyCore::CurvePiece* out) {
  const Segment* own = g_OwnSegment<Segment>(piece);
  SegmentSlots::RecordForm form;
  if (!own || !SegmentSlots::RecordOf(*own, awareness, awareness, &form)) return false;
  out->curve = form.curve;
  out->ends = form.ends;
  out->value = form.value;
  const SegmentSlots::EndValues& v = form.values;
  for (int e = 0; e < 2; ++e) out->attrs[e] = PolyCore::EndAttributes{v.z[e], v.m[e], v.id[e]};
  return true;
}

// ---- What the ring clip asks of one segment, for segment objects and curve records alike ----

// Where the segment meets the window's boundary: ratios along it and distances along the
// boundary, their count (0 when it cannot tell).
LONG SegmentBoundaryCrossings(ISegment* segment, IEnvelope* window, double* ratios, double* distances) {
  LONG count = 0;
  if (FAILED(segment->EnvelopeIntersection(window, VARIANT_FALSE, ratios, distances, &count, nullptr))) return 0;
  return count;
}

// The segment's point p at a ratio and the end q of its unit tangent there, written into the
// line tangent (whose ISegment is line), and its length when asked; false when it has none.
bool SegmentTangentAt(ISegment* segment, double ratio, ILine* tangent, ISegment* line, WKSPoint& p, WKSPoint& q,
                      double* length) {
  if (FAILED(segment->QueryTangent(kovaNoExtension, ratio, VARIANT_TRUE, 1.0, tangent)) ||
      (length && FAILED(segment->get_Length(length))))
    return false;
  line->QueryWKSFromPoint(&p);
  line->QueryWKSToPoint(&q);
  return true;
}

// How often the half-line from p towards increasing X crosses the segment.
LONG SegmentHorizontalCrossings(ISegment* segment, WKSPoint p) {
  LONG count = 0;
  VARIANT_BOOL on = VARIANT_FALSE;
  return SUCCEEDED(segment->HorizontalIntersectionCount(&p, &on, &count)) ? count : 0;
}

// Moves one end of a piece onto the window, keeping the end's attributes.
void MoveEnd(ISegment* piece, bool from, const WKSPoint& xy) {
  ComPtr<IPoint> end;
  if (FAILED(from ? piece->get_FromPoint(end.Address()) : piece->get_ToPoint(end.Address())) || !end) return;
  end->PutCoords(xy.X, xy.Y);
  if (from)
    piece->put_FromPoint(end.Get());
  else
    piece->put_ToPoint(end.Get());
}

// The segment's piece of a result ring from one ratio to another (a copy for 0 to 1), its ends
// moved onto the window where newFrom or newTo are given; null when the segment gives none.
ComPtr<ISegment> SegmentRingPiece(ISegment* segment, double fromRatio, double toRatio, const WKSPoint* newFrom,
                                  const WKSPoint* newTo) {
  ComPtr<ISegment> piece;
  if (fromRatio == 0.0 && toRatio == 1.0)
    g_CopySegment(segment, piece.Address());
  else if (toRatio > fromRatio)
    Subsegment(segment, fromRatio, toRatio, piece.Address());
  if (piece && newFrom) MoveEnd(piece.Get(), true, *newFrom);
  if (piece && newTo) MoveEnd(piece.Get(), false, *newTo);
  return piece;
}

// A line made for tangents to be written into.
ComPtr<ILine> NewTangentLine(ComPtr<ISegment>& segment) {
  ComPtr<ILine> tangent;
  tangent.Attach(static_cast<ILine*>(new Line(static_cast<IUnknown*>(nullptr))));
  segment.QueryFrom(tangent.Get());
  return tangent;
}

}  // namespace

ISegment* RecordClipCurves::Object(int32_t part, const PolyCore::SpecialView& s) {
  if (part != m_part || s.index != m_index) {
    m_object.Reset();
    m_part = part;
    m_index = s.index;
    // The record's attributes go with it, for its pieces to interpolate as its segment does.
    const PolyCore::EndAttributes* a = s.attrs;
    const SegmentSlots::EndValues values{{a[0].z, a[1].z}, {a[0].m, a[1].m}, {a[0].id, a[1].id}};
    m_object.Attach(SegmentSlots::MakeFromCurve(PolyCore::CurveOf(s), m_sr, m_awareness, &values));
  }
  return m_object.Get();
}

int32_t RecordClipCurves::Crossings(int32_t part, const PolyCore::SpecialView& s, double* t) {
  ISegment* segment = Object(part, s);
  return segment ? WindowCrossings(segment, m_window, m_exactWindow, t) : 0;
}

PolyCore::PieceAnswer RecordClipCurves::Piece(int32_t part, const PolyCore::SpecialView& s, double from, double to,
                                              PolyCore::CurvePiece* piece) {
  ISegment* segment = Object(part, s);
  if (!segment) return PolyCore::PieceAnswer::NoRecord;
  ComPtr<ISegment> cut;
  // A segment that gives no piece contributes nothing, as when it cuts itself.
  if (FAILED(Subsegment(segment, from, to, cut.Address()))) return PolyCore::PieceAnswer::None;
  return PieceRecord(cut.Get(), m_awareness, piece) ? PolyCore::PieceAnswer::Made : PolyCore::PieceAnswer::NoRecord;
}

int32_t RecordClipCurves::BoundaryCrossings(int32_t part, const PolyCore::SpecialView& s, double* ratios,
                                            double* distances) {
  ISegment* segment = Object(part, s);
  return segment ? SegmentBoundaryCrossings(segment, m_window, ratios, distances) : 0;
}

bool RecordClipCurves::TangentAt(int32_t part, const PolyCore::SpecialView& s, double ratio, WKSPoint* p,
                                 WKSPoint* q, double* length) {
  ISegment* segment = Object(part, s);
  if (!segment) return false;
  if (!m_tangent) m_tangent = NewTangentLine(m_tangentSegment);
  return m_tangentSegment && SegmentTangentAt(segment, ratio, m_tangent.Get(), m_tangentSegment.Get(), *p, *q, length);
}

int32_t RecordClipCurves::HorizontalCrossings(int32_t part, const PolyCore::SpecialView& s, const WKSPoint& p) {
  ISegment* segment = Object(part, s);
  return segment ? SegmentHorizontalCrossings(segment, p) : 0;
}

PolyCore::PieceAnswer RecordClipCurves::RingPiece(int32_t part, const PolyCore::SpecialView& s, double from,
                                                  double to, const WKSPoint* newFrom, const WKSPoint* newTo,
                                                  PolyCore::CurvePiece* piece) {
  ISegment* segment = Object(part, s);
  if (!segment) return PolyCore::PieceAnswer::NoRecord;
  const ComPtr<ISegment> cut = SegmentRingPiece(segment, from, to, newFrom, newTo);
  if (!cut) return PolyCore::PieceAnswer::None;
  return PieceRecord(cut.Get(), m_awareness, piece) ? PolyCore::PieceAnswer::Made : PolyCore::PieceAnswer::NoRecord;
}

HRESULT EditPolyBase::ClipSegmentsToWindow(IEnumSegment* segments, IEnvelope* window, double tolerance,
                                          bool exactWindow, ISpatialReference* sr, LONG awareness,
                                          IGeometryCollection* result) {
  if (!segments || !window || !result) return E_POINTER;
  WKSEnvelope w = WKS::EmptyEnvelope();
  HRESULT hr = window->QueryWKSCoords(&w);
  if (FAILED(hr)) return hr;
  const double t = std::isnan(tolerance) ? 0.0 : tolerance;
  WKSEnvelope inner = w, outer = w;
  WKS::Expand(inner, -t, -t);
  WKS::Expand(outer, t, t);
  PathCollector out(sr, awareness);
  bool startInside = false;
  segments->Reset();
  for (;;) {
    _kovaSegmentInfo info{};
    if (segments->NextEx(&info) != S_OK || !info.segment) break;
    ComPtr<ISegment> segment;
    segment.Attach(info.segment);
    if (info.segmentIndex == 0) {
      if (FAILED(hr = out.Finish())) return hr;
      WKSPoint from{};
      segment->QueryWKSFromPoint(&from);
      startInside = WKS::ContainsPoint(inner, from);
    }
    WKSEnvelope box = WKS::EmptyEnvelope();
    segment->QueryWKSEnvelope(&box);
    if (WKS::Contains(outer, box)) {
      ISegment* copy = nullptr;
      // A segment that cannot be copied contributes nothing.
      if (SUCCEEDED(g_CopySegment(segment.Get(), &copy)) && FAILED(hr = out.Add(copy))) return hr;
      WKSPoint to{};
      segment->QueryWKSToPoint(&to);
      startInside = WKS::ContainsPoint(inner, to);
    } else {
      double p[c_CrossingRoom];
      LONG n = 0;
      if (startInside) p[n++] = 0.0;
      const LONG crossings = WindowCrossings(segment.Get(), window, exactWindow, p + n);
      if (crossings == 0 || p[0] > 0.0) {
        if (FAILED(hr = out.Finish())) return hr;
      }
      n = PolyCore::InsidePieces(p, n, crossings, &startInside);
      for (LONG k = 0; k + 1 < n; k += 2) {
        ISegment* piece = nullptr;
        if (SUCCEEDED(Subsegment(segment.Get(), p[k], p[k + 1], &piece)) && FAILED(hr = out.Add(piece))) return hr;
        // The line leaves the window there.
        if (p[k + 1] < 1.0 && FAILED(hr = out.Finish())) return hr;
      }
    }
    if (info.lastInPart && out.Open() && FAILED(hr = out.Finish())) return hr;
  }
  if (FAILED(hr = out.Finish())) return hr;
  return out.Deliver(result);
}

// ---- Polygon rings -------------------------------------------------------------------------

namespace {

using PolyCore::PointOnWindow;
using PolyCore::RingRun;
using PolyCore::WindowCrossing;
using RingParts = std::vector<std::vector<ComPtr<ISegment>>>;
using RingSegments = std::vector<ComPtr<ISegment>>;

// The window edges the result walks along, as lines no longer than the step (one line when
// the step is 0); the last one ends exactly at to.
void AddWindowEdge(const WKSPoint& from, const WKSPoint& to, double step, std::vector<ComPtr<ISegment>>& ring) {
  PolyCore::WindowEdgeLines(from, to, step, Line::c_MaxPieces, [&](const WKSPoint& at, const WKSPoint& next) {
    ComPtr<ILine> line;
    line.Attach(static_cast<ILine*>(new Line(static_cast<IUnknown*>(nullptr))));
    ComPtr<ISegment> segment;
    segment.QueryFrom(line.Get());
    ComPtr<IPoint> a, b;
    segment->get_FromPoint(a.Address());
    segment->get_ToPoint(b.Address());
    a->PutCoords(at.X, at.Y);
    b->PutCoords(next.X, next.Y);
    line->PutCoords(a.Get(), b.Get());
    ring.push_back(segment);
  });
}

// Whether the ring's segments wind an odd number of times about p (ray to the right).
bool RingContains(const std::vector<ComPtr<ISegment>>& ring, WKSPoint p) {
  LONG sum = 0;
  for (const ComPtr<ISegment>& s : ring) sum += SegmentHorizontalCrossings(s.Get(), p);
  return (sum & 1) != 0;
}

// The slope of a crossing against the direction of its side, for crossings at one place.
double Slope(const RingParts& parts, const WindowCrossing& c, int side) {
  ISegment* s = parts[static_cast<size_t>(c.part)][static_cast<size_t>(c.segment)].Get();
  ComPtr<ISegment> line;
  const ComPtr<ILine> tangent = NewTangentLine(line);
  WKSPoint a{}, b{};
  if (!line || !SegmentTangentAt(s, c.ratio, tangent.Get(), line.Get(), a, b, nullptr)) return 0;
  return PolyCore::CrossingSlope(c, side, a, b);
}

// How the ring of segments runs between crossings a and b (PolyCore::RunBetween), each piece
// asked for its tangent and length.
RingRun RunBetween(const std::vector<ComPtr<ISegment>>& segs, const WindowCrossing& a, const WindowCrossing& b,
                   bool wraps, const WKSEnvelope& w, double t) {
  // One scratch tangent serves every piece.
  ComPtr<ISegment> line;
  const ComPtr<ILine> tangent = NewTangentLine(line);
  if (!line) return RingRun::Undecided;
  return PolyCore::RunBetween(static_cast<int32_t>(segs.size()), a, b, wraps, w, t,
                              [&](int32_t j, double ratio, WKSPoint& p, WKSPoint& q, double& length) {
                                return SegmentTangentAt(segs[static_cast<size_t>(j)].Get(), ratio, tangent.Get(),
                                                        line.Get(), p, q, &length);
                              });
}

// Copies of the rings' segments, by part: the source's may be shared views of its buffer, and
// the result takes the copies over.
HRESULT CopyRingSegments(IEnumSegment* segments, RingParts& parts) {
  segments->Reset();
  for (;;) {
    _kovaSegmentInfo info{};
    if (segments->NextEx(&info) != S_OK || !info.segment) break;
    ComPtr<ISegment> segment;
    segment.Attach(info.segment);
    while (parts.size() <= static_cast<size_t>(info.partIndex)) parts.emplace_back();
    ComPtr<ISegment> copy;
    HRESULT hr = g_CopySegment(segment.Get(), copy.Address());
    if (FAILED(hr)) return hr;
    parts[static_cast<size_t>(info.partIndex)].push_back(copy);
  }
  return S_OK;
}

// Where ring p meets the window's boundary, in ring order: by segment, and by ratio within a
// segment.
void AppendRingCrossings(const RingSegments& ring, LONG p, IEnvelope* window, double perimeter,
                         std::vector<WindowCrossing>& crossings) {
  for (size_t j = 0; j < ring.size(); ++j) {
    double ratios[PolyCore::c_SegmentCrossingRoom], distances[PolyCore::c_SegmentCrossingRoom];
    const LONG count = SegmentBoundaryCrossings(ring[j].Get(), window, ratios, distances);
    PolyCore::AppendSegmentCrossings(static_cast<int32_t>(p), static_cast<int32_t>(j), ratios, distances, count,
                                     perimeter, crossings);
  }
}

// The window itself as a clockwise ring.
void AppendWindowRing(const WKSEnvelope& w, double step, RingParts& rings) {
  rings.emplace_back();
  for (int k = 0; k < 4; ++k) AddWindowEdge(WKS::Corner(w, k), WKS::Corner(w, k + 1), step, rings.back());
}

// The ring from crossing cr to crossing cx of the same ring: the rest of cr's segment, whole
// segments, the start of cx's; its ends moved onto the boundary.
void AppendRingBetween(const RingParts& parts, const WindowCrossing& cr, const WindowCrossing& cx,
                       const WKSEnvelope& w, RingSegments& ring) {
  const auto& segs = parts[static_cast<size_t>(cr.part)];
  const WKSPoint from = PointOnWindow(w, cr.windowDistance), to = PointOnWindow(w, cx.windowDistance);
  PolyCore::ForEachPieceBetween(static_cast<int32_t>(segs.size()), cr, cx,
                                [&](int32_t j, double fromRatio, double toRatio, bool first, bool last) {
                                  ComPtr<ISegment> piece =
                                      SegmentRingPiece(segs[static_cast<size_t>(j)].Get(), fromRatio, toRatio,
                                                       first ? &from : nullptr, last ? &to : nullptr);
                                  if (piece) ring.push_back(piece);
                                  return bool(piece);
                                });
}

// The result's rings as new rings of the result, in one call; an empty result without any.
HRESULT DeliverRings(RingParts& rings, ISpatialReference* sr, LONG awareness, IGeometryCollection* result) {
  std::vector<ComPtr<IGeometry>> made;
  std::vector<IGeometry*> faces;
  for (auto& segments : rings) {
    if (segments.empty()) continue;
    Ring* ring = new Ring(static_cast<IUnknown*>(nullptr));
    ComPtr<IGeometry> face;
    face.Attach(static_cast<IGeometry*>(static_cast<IRing2*>(ring)));
    ComPtr<IAttributeAwareness> aware;
    if (SUCCEEDED(aware.QueryFrom(face.Get()))) aware->put_AttributeAwareness(awareness);
    if (sr) face->putref_SpatialReference(sr);
    std::vector<ISegment*> raw;
    for (auto& s : segments) raw.push_back(s.Get());
    ComPtr<ISegmentCollection> collection;
    HRESULT hr = collection.QueryFrom(face.Get());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = collection->AddSegments(static_cast<LONG>(raw.size()), raw.data()))) return hr;
    faces.push_back(face.Get());
    made.push_back(face);
  }
  if (faces.empty()) {
    ComPtr<IGeometry> g;
    HRESULT hr = g.QueryFrom(result);
    return SUCCEEDED(hr) ? g->SetEmpty() : hr;
  }
  return result->SetGeometries(static_cast<LONG>(faces.size()), faces.data());
}

// Rings of segment objects for PolyCore::ClipRings: the result's rings gather as segments.
class SegmentRings {
 public:
  SegmentRings(const RingParts& parts, IEnvelope* window, const WKSEnvelope& w, double t, double step)
      : m_parts(parts), m_window(window), m_w(w), m_t(t), m_step(step) {}

  int32_t Count() const { return static_cast<int32_t>(m_parts.size()); }
  bool Skips(int32_t) const { return false; }
  int32_t Segments(int32_t p) const { return static_cast<int32_t>(Ring(p).size()); }
  void AppendCrossings(int32_t p, double perimeter, std::vector<WindowCrossing>& crossings) const {
    AppendRingCrossings(Ring(p), p, m_window, perimeter, crossings);
  }
  RingRun Run(int32_t p, const WindowCrossing& a, const WindowCrossing& b, bool wraps) const {
    return RunBetween(Ring(p), a, b, wraps, m_w, m_t);
  }
  WKSEnvelope Box(int32_t p) const {
    WKSEnvelope all = WKS::EmptyEnvelope();
    for (const ComPtr<ISegment>& s : Ring(p)) {
      WKSEnvelope e = WKS::EmptyEnvelope();
      s->QueryWKSEnvelope(&e);
      all = WKS::IsEmpty(all) ? e : WKS::Union(all, e);
    }
    return all;
  }
  bool Contains(int32_t p, const WKSPoint& point) const { return RingContains(Ring(p), point); }
  double Slope(const WindowCrossing& c, int side) const { return KOVA::Slope(m_parts, c, side); }

  void WindowRing() { AppendWindowRing(m_w, m_step, m_rings); }
  void Begin() { m_ring.clear(); }
  void AlongRing(const WindowCrossing& cr, const WindowCrossing& cx) {
    AppendRingBetween(m_parts, cr, cx, m_w, m_ring);
  }
  void Edge(const WKSPoint& a, const WKSPoint& b) { AddWindowEdge(a, b, m_step, m_ring); }
  void End() { m_rings.push_back(std::move(m_ring)); }
  void Whole(int32_t p) {
    m_rings.emplace_back();
    for (const ComPtr<ISegment>& s : Ring(p)) {
      ComPtr<ISegment> copy;
      if (SUCCEEDED(g_CopySegment(s.Get(), copy.Address()))) m_rings.back().push_back(copy);
    }
  }

  RingParts& Result() { return m_rings; }

 private:
  const RingSegments& Ring(int32_t p) const { return m_parts[static_cast<size_t>(p)]; }

  const RingParts& m_parts;
  IEnvelope* m_window;
  const WKSEnvelope m_w;
  const double m_t, m_step;
  RingSegments m_ring;
  RingParts m_rings;
};

}  // namespace

// The rings are copied, their crossings with the window's boundary found and sorted out ring by
// ring, linked along the rings and along the boundary, and the result's rings traced; rings that
// do not cross are kept whole or decide whether the window itself is the result.
HRESULT EditPolyBase::ClipRingsToWindow(IEnumSegment* segments, IEnvelope* window, double tolerance, double densify,
                                       bool carriesAttributes, ISpatialReference* sr, LONG awareness,
                                       IGeometryCollection* result) {
  if (!segments || !window || !result) return E_POINTER;
  WKSEnvelope w = WKS::EmptyEnvelope();
  HRESULT hr = window->QueryWKSCoords(&w);
  if (FAILED(hr)) return hr;
  (void)carriesAttributes;  // the segments carry their own through the cuts
  RingParts parts;
  if (FAILED(hr = CopyRingSegments(segments, parts))) return hr;
  const double t = std::isnan(tolerance) ? 0.0 : tolerance;
  SegmentRings rings(parts, window, w, t, std::fabs(densify));
  switch (PolyCore::ClipRings(rings, w, t)) {
    case PolyCore::RingClip::NotSimple: return E_FAIL;
    case PolyCore::RingClip::Failed:
    case PolyCore::RingClip::NoRecord:  // not met here: segments hold their own pieces
      return VX_E_KERNEL_FAILURE;
    case PolyCore::RingClip::Done: break;
  }
  return DeliverRings(rings.Result(), sr, awareness, result);
}

}  // namespace KOVA
