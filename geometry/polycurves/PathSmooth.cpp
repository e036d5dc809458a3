// Smoothing into cubic Bezier curves and the chord-length tangents at the vertices. The curve
// mathematics is the Bezier value's (BezierTangents.h); here the path decides which segments
// become curves and which tangent each vertex gets: the mean of the two chords' unit
// directions, each weighted by the other chord's share of their summed length.
//
// A line record becomes a curve record and a curve record takes its tangents on its value, so
// smoothing a part of records makes no object; a slot that holds an object (or a neighbourhood
// with a segment a record cannot stand in for) goes through the objects, as a client's segment
// must, with the same values bit for bit.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/polycurves/SegmentSlots.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/BezierTangents.h"
#include "geometry/segments/SegmentGeneric.h"

namespace KOVA {

namespace {

using PolyCore::SegKind;

bool IsBezier(ISegment* s) {
  kovaGeometryType type = kovaGeometryNull;
  return SUCCEEDED(s->get_GeometryType(&type)) && type == kovaGeometryBezier3Curve;
}

ComPtr<IBezierCurve> BezierOf(ISegment* s) {
  ComPtr<IBezierCurve> curve;
  if (IsBezier(s)) curve.QueryFrom(s);
  return curve;
}

// Sets the tangent at one end of a curve. The curve's classification drops the mark of its
// other end, which would release a tangent fixed there: the mark is put back.
HRESULT SetTangent(IBezierCurve* curve, bool atFrom, IPoint* tangent, VARIANT_BOOL fixed) {
  BezierCurve* own = g_OwnSegment<BezierCurve>(curve);
  const ULONG otherMark = atFrom ? BezierCurveImpl::FlagChordTangentTo : BezierCurveImpl::FlagChordTangentFrom;
  const bool otherFixed = own && (own->Value().m_flags & otherMark);
  HRESULT hr = atFrom ? curve->SetChordLengthTangentAtFrom(tangent, fixed)
                      : curve->SetChordLengthTangentAtTo(tangent, fixed);
  if (otherFixed) RestoreChordMark(own->Value(), !atFrom);
  return hr;
}

bool IsFixed(IBezierCurve* curve, bool atFrom) {
  VARIANT_BOOL fixed = VARIANT_FALSE;
  HRESULT hr = atFrom ? curve->QueryChordLengthTangentAtFrom(nullptr, &fixed)
                      : curve->QueryChordLengthTangentAtTo(nullptr, &fixed);
  return SUCCEEDED(hr) && fixed;
}

// Writes a computed tangent where the curve's own is not fixed.
void WriteFreeTangent(IBezierCurve* curve, bool atFrom, const WKSPoint& t) {
  if (IsFixed(curve, atFrom)) return;
  ComPtr<IPoint> p = Segment::NewPoint();
  p->PutCoords(t.X, t.Y);
  SetTangent(curve, atFrom, p.Get(), VARIANT_FALSE);
}

// The tangents smoothing writes at the vertex p1 between the chords p0 -> p1 and p1 -> p2: on
// `after`'s from end, `before`'s to end, or both at an inner vertex (after's first).
struct TangentWrite {
  bool onAfter, atFrom;
  WKSPoint tangent;
};
enum class VertexPlace { Interior, Start, End };

int SmoothingTangents(const WKSPoint& p0, const WKSPoint& p1, const WKSPoint& p2, VertexPlace place,
                      TangentWrite writes[2]) {
  const WKSPoint d1{p1.X - p0.X, p1.Y - p0.Y}, d2{p2.X - p1.X, p2.Y - p1.Y};
  double L1 = std::hypot(d1.X, d1.Y), L2 = std::hypot(d2.X, d2.Y);
  WKSPoint T;
  if (L1 != 0 && L2 != 0) {
    const double t = L1 / (L1 + L2);
    T = {(1 - t) / L1 * d1.X + t / L2 * d2.X, (1 - t) / L1 * d1.Y + t / L2 * d2.Y};
  } else if (L1 != 0 || L2 != 0) {
    // The direction of the chord that has one.
    T = {(d1.X + d2.X) / (L1 + L2), (d1.Y + d2.Y) / (L1 + L2)};
    (L1 == 0 ? L1 : L2) = 1.0;
  } else {
    T = d1;
    L1 = L2 = 1.0;
  }
  switch (place) {
    case VertexPlace::Interior:
      writes[0] = {true, true, T};
      writes[1] = {false, false, {-T.X, -T.Y}};
      return 2;
    case VertexPlace::Start:  // its mean with T is the first chord's direction
      writes[0] = {false, true, {2 * d1.X / L1 - T.X, 2 * d1.Y / L1 - T.Y}};
      return 1;
    case VertexPlace::End:  // points back into the curve; the mean of its opposite and T is the last chord's direction
      writes[0] = {true, false, {T.X - 2 * d2.X / L2, T.Y - 2 * d2.Y / L2}};
      return 1;
  }
  return 0;
}

bool FiniteEnds(const PolyCore::Ends& e) {
  return std::isfinite(e.from.X) && std::isfinite(e.from.Y) && std::isfinite(e.to.X) && std::isfinite(e.to.Y);
}

}  // namespace

const BezierCurveImpl* PathBase::BezierRecordAt(LONG i) const {
  const PolyCore::Special* s = m_store.FindSpecial(static_cast<size_t>(i));
  if (!s || s->Live() || s->Kind() != SegKind::Bezier) return nullptr;
  return &std::get<BezierCurveImpl>(m_store.Curve(*s));
}

void PathBase::WriteSmoothingTangent(LONG i, bool atFrom, const WKSPoint& t) {
  if (const BezierCurveImpl* record = BezierRecordAt(i)) {
    if (record->m_flags & (atFrom ? BezierCurveImpl::FlagChordTangentFrom : BezierCurveImpl::FlagChordTangentTo))
      return;
    BezierCurveImpl curve = *record;
    // A tangent the value refuses goes to the curve's object, which records why.
    if (SetFreeChordTangent(curve, t, atFrom) != ChordTangentSet::BadValue) {
      m_store.SetCurve(*m_store.FindSpecial(static_cast<size_t>(i)), curve);
      return;
    }
  }
  if (ComPtr<IBezierCurve> curve = BezierOf(SegmentAt(i))) WriteFreeTangent(curve.Get(), atFrom, t);
}

void PathBase::SegmentsAtVertex(LONG k, bool closed, LONG* before, LONG* after) const {
  const LONG n = SegmentCount();
  *before = k > 0 ? k - 1 : closed ? n - 1 : -1;
  *after = k < n ? k : closed ? 0 : -1;
}

void PathBase::SmoothBezierTangents(LONG vertexIndex, bool pathCloses) {
  const LONG n = SegmentCount();
  if (n < 2) return;
  const bool closed = pathCloses && (vertexIndex <= 1 || vertexIndex >= n - 1);
  LONGLONG k = vertexIndex;
  if (k < 0 || k > n) k = ((k % n) + n) % n;
  VertexPlace place = VertexPlace::Interior;
  LONG a = static_cast<LONG>(k) - 1, b = static_cast<LONG>(k);
  if (closed) {
    if (k == 0) a = n - 1;
    if (k == n) b = 0;
  } else if (k == 0) {
    a = 0, b = 1, place = VertexPlace::Start;
  } else if (k == n) {
    a = n - 2, b = n - 1, place = VertexPlace::End;
  }
  // Both must be curves before either is read: a curve record answers from its value (an empty
  // one through its object, which records why it cannot), an object through its interfaces; a
  // line record is no curve.
  auto isCurve = [&](LONG i) {
    if (IsLineRecord(i)) return false;
    return BezierRecordAt(i) || IsBezier(SegmentAt(i));
  };
  auto controlPoints = [&](LONG i, WKSPoint* p) {
    const BezierCurveImpl* record = BezierRecordAt(i);
    if (record && !record->IsEmpty()) {
      std::copy(record->m_controlPoints, record->m_controlPoints + 4, p);
      return true;
    }
    ComPtr<IBezierCurve> curve = BezierOf(SegmentAt(i));
    return curve && SUCCEEDED(curve->QueryWKSCoords(p));
  };
  WKSPoint pa[4], pb[4];
  if (!isCurve(a) || !isCurve(b) || !controlPoints(a, pa) || !controlPoints(b, pb)) return;
  TangentWrite writes[2];
  const int count = SmoothingTangents(pa[0], pa[3], pb[3], place, writes);
  for (int w = 0; w < count; ++w) WriteSmoothingTangent(writes[w].onAfter ? b : a, writes[w].atFrom, writes[w].tangent);
}

bool PathBase::StraightCurveRecords(LONGLONG first, LONGLONG last) {
  const LONG n = SegmentCount();
  // The neighbourhood's lines, ascending; each must be a record with finite ends. Values of an
  // attribute the part is not aware of stay with the objects' way, which decides what a
  // curve keeps of them.
  if (m_store.Held() & ~m_store.Awareness()) return false;
  LONG lines[4];
  size_t count = 0;
  for (LONGLONG j = first; j <= last; ++j) {
    const LONG i = static_cast<LONG>(((j % n) + n) % n);
    if (std::find(lines, lines + count, i) != lines + count) continue;
    if (IsLineRecord(i)) {
      if (!FiniteEnds(m_store.Records()[i])) return false;
      lines[count++] = i;
    } else if (!BezierRecordAt(i)) {
      ISegment* live = LiveSegmentAt(i);
      if (!live || !IsBezier(live)) return false;
    }
  }
  if (count == 0) return true;
  // Ascending: a closed path's neighbourhood wraps from its last segments to its first.
  for (size_t c = 1; c < count; ++c)
    for (size_t d = c; d > 0 && lines[d - 1] > lines[d]; --d) std::swap(lines[d - 1], lines[d]);

  // Each line's curve as the curve class makes it from the line's ends: an empty curve's
  // tolerance in the path's reference, the curve's attributes the line's.
  PolyCore::CurveValue curves[4];
  {
    ToleranceScope scope(m_spatialReference, BezierCurveImpl().LengthControlPoints(0), false, 0);
    for (size_t c = 0; c < count; ++c) {
      const PolyCore::Ends& e = m_store.Records()[lines[c]];
      BezierCurveImpl curve;
      curve.PutCoordsEx(&e.from, &e.to);
      curves[c] = curve;
    }
  }
  // Room first, so that the runs' edits cannot fail once the first is made.
  m_store.ReserveCurves(count);
  const double* zs = m_store.Zs();
  const double* ms = m_store.Ms();
  const int32_t* ids = m_store.Ids();
  for (size_t c = 0; c < count;) {
    size_t end = c + 1;
    while (end < count && lines[end] == lines[end - 1] + 1) ++end;
    const size_t at = static_cast<size_t>(lines[c]), runCount = end - c;
    PolyCore::IncomingSpecial specials[4];
    double z[8], m[8];
    int32_t id[8];
    for (size_t r = 0; r < runCount; ++r) {
      specials[r].index = r;
      specials[r].curve = &curves[c + r];
    }
    if (zs) std::copy(zs + 2 * at, zs + 2 * (at + runCount), z);
    if (ms) std::copy(ms + 2 * at, ms + 2 * (at + runCount), m);
    if (ids) std::copy(ids + 2 * at, ids + 2 * (at + runCount), id);
    PolyCore::SegmentRun run;
    run.count = runCount;
    run.z = zs ? z : nullptr;
    run.m = ms ? m : nullptr;
    run.id = ids ? id : nullptr;
    run.specials = specials;
    run.specialCount = runCount;
    m_store.Replace(at, runCount, run);
    c = end;
  }
  return true;
}

HRESULT PathBase::StraightCurveObjects(LONGLONG first, LONGLONG last) {
  const LONG n = SegmentCount();
  // The curves for the neighbourhood are made before any segment is replaced.
  struct Made {
    LONG index;
    ISegment* curve;
  };
  std::vector<Made> made;
  struct Releaser {
    std::vector<Made>& m;
    ~Releaser() {
      for (Made& x : m)
        if (x.curve) x.curve->Release();
    }
  } releaser{made};
  for (LONGLONG j = first; j <= last; ++j) {
    const LONG i = static_cast<LONG>(((j % n) + n) % n);
    ISegment* old = SegmentAt(i);
    bool listed = false;
    for (const Made& x : made) listed = listed || x.index == i;
    if (listed || IsBezier(old)) continue;
    made.push_back({i, nullptr});
    BezierCurve* curve = new BezierCurve(m_spatialReference);
    made.back().curve = curve->AsSegment();
    if (m_attributes) curve->put_AttributeAwareness(m_attributes->awareness);
    ComPtr<IPoint> from = Segment::NewPoint(), to = Segment::NewPoint();
    HRESULT hr = old->QueryFromPoint(from.Get());
    if (SUCCEEDED(hr)) hr = old->QueryToPoint(to.Get());
    if (SUCCEEDED(hr)) hr = curve->PutCoordsEx(from.Get(), to.Get());
    if (FAILED(hr)) return hr;
  }
  // The neighbourhood's slots hold objects (promoted above): the curves take their places in
  // exchanges that cannot fail once all are adopted.
  std::vector<LONG> at;
  std::vector<ISegment*> curves;
  at.reserve(made.size());
  curves.reserve(made.size());
  for (const Made& x : made) {
    at.push_back(x.index);
    curves.push_back(x.curve);
  }
  ExchangeLiveSlots(at.data(), curves.data(), at.size());
  return S_OK;
}

bool PathBase::DropLengthlessRecords() {
  const size_t n = m_store.Count();
  const PolyCore::Ends* records = m_store.Records();
  for (const PolyCore::Special& s : m_store.Specials())
    if (s.Live()) return false;
  // A line record is measured as its line measures itself; an empty one has no length to
  // give, and its line says so in an error record: those go the objects' way.
  for (size_t i = 0; i < n; ++i)
    if (std::isnan(records[i].from.X)) return false;
  std::vector<size_t> gone;
  const auto specials = m_store.Specials();
  size_t next = 0;  // the next special
  for (size_t i = 0; i < n; ++i) {
    double length = 0;
    if (next < specials.size() && static_cast<size_t>(specials[next].index) == i) {
      // A curve record on its value, as its object measures itself; an empty one has no length
      // to give, and its object says so in an error record: it goes the objects' way.
      length = PlanarSegmentLength(static_cast<LONG>(i));
      if (std::isnan(length)) return false;
      ++next;
    } else {
      const double dx = records[i].to.X - records[i].from.X, dy = records[i].to.Y - records[i].from.Y;
      length = std::sqrt(dx * dx + dy * dy);
    }
    if (length == 0) gone.push_back(i);
  }
  if (gone.empty()) {
    InvalThis(geometryInvalAll);
    return true;
  }

  // The kept segments in one edit, records and curve records as they are.
  const size_t kept = n - gone.size();
  std::vector<PolyCore::Ends> ends;
  std::vector<double> z, m;
  std::vector<int32_t> id;
  // The curves are copied out: the edit reuses the places of those that go.
  std::vector<PolyCore::CurveValue> curves;
  std::vector<PolyCore::IncomingSpecial> incoming;
  curves.reserve(specials.size());
  incoming.reserve(specials.size());
  ends.reserve(kept);
  const double* zs = m_store.Zs();
  const double* ms = m_store.Ms();
  const int32_t* ids = m_store.Ids();
  if (zs) z.reserve(2 * kept);
  if (ms) m.reserve(2 * kept);
  if (ids) id.reserve(2 * kept);
  next = 0;
  for (size_t i = 0, g = 0; i < n; ++i) {
    const bool special = next < specials.size() && static_cast<size_t>(specials[next].index) == i;
    if (g < gone.size() && gone[g] == i) {
      ++g;
      next += special;
      continue;
    }
    if (special) {
      curves.push_back(m_store.Curve(specials[next++]));
      PolyCore::IncomingSpecial in;
      in.index = ends.size();
      in.curve = &curves.back();
      incoming.push_back(in);
    }
    ends.push_back(records[i]);
    if (zs) z.insert(z.end(), zs + 2 * i, zs + 2 * i + 2);
    if (ms) m.insert(m.end(), ms + 2 * i, ms + 2 * i + 2);
    if (ids) id.insert(id.end(), ids + 2 * i, ids + 2 * i + 2);
  }
  PolyCore::SegmentRun run;
  run.count = kept;
  run.ends = ends.data();
  run.z = zs ? z.data() : nullptr;
  run.m = ms ? m.data() : nullptr;
  run.id = ids ? id.data() : nullptr;
  run.specials = incoming.data();
  run.specialCount = incoming.size();
  m_store.Replace(0, n, run);
  InvalThis(geometryInvalAll);
  return true;
}

HRESULT PathBase::SmoothAround(LONG k, bool closed) {
  const LONG n = SegmentCount();
  const LONGLONG first = closed ? LONGLONG{k} - 2 : std::max<LONGLONG>(LONGLONG{k} - 2, 0);
  const LONGLONG last = closed ? LONGLONG{k} + 1 : std::min<LONGLONG>(LONGLONG{k} + 2, n) - 1;
  if (!StraightCurveRecords(first, last)) {
    HRESULT hr = StraightCurveObjects(first, last);
    if (FAILED(hr)) return hr;
  }

  if (n == 1) {
    // One curve is only straightened, whatever its marks.
    ComPtr<IBezierCurve> curve = BezierOf(SegmentAt(0));
    WKSPoint p[4];
    if (curve && SUCCEEDED(curve->QueryWKSCoords(p))) {
      const WKSPoint step{(p[3].X - p[0].X) / 3, (p[3].Y - p[0].Y) / 3};
      p[1] = {p[0].X + step.X, p[0].Y + step.Y};
      p[2] = {p[1].X + step.X, p[1].Y + step.Y};
      curve->PutWKSCoords(p);
    }
  } else {
    SmoothBezierTangents(k, closed);
    if (closed || k > 0) SmoothBezierTangents(k - 1, closed);
    if (closed || k < n) SmoothBezierTangents(k + 1, closed);
    // The end tangents depend on the tangent next to them.
    if (!closed && k == 2) SmoothBezierTangents(0, closed);
    if (!closed && k == n - 2) SmoothBezierTangents(n, closed);
  }
  InvalThis(geometryInvalAll);
  return S_OK;
}

HRESULT PathBase::SmoothLocal(LONG vertexIndex) {
  return vxGuard(this, IID_IPath, [&]() -> HRESULT {
    const LONG n = SegmentCount();
    if (n == 0) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IPath);
    const bool closed = n > 2 && IsClosedPath(false);
    LONGLONG k = vertexIndex;
    if (!closed && (k < 0 || k > n)) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IPath);
    // A closed path's vertices repeat every n.
    if (closed) k = ((k % n) + n) % n;
    return SmoothAround(static_cast<LONG>(k), closed);
  });
}

HRESULT PathBase::Smooth(double maxAllowableOffset) {
  return vxGuard(this, IID_IPath, [&]() -> HRESULT {
    if (maxAllowableOffset > 0) {
      HRESULT hr = static_cast<IPath*>(this)->Generalize(maxAllowableOffset);
      if (FAILED(hr)) return hr;
    } else if (!DropLengthlessRecords()) {
      // Without an offset only the segments without length go; the others keep their place.
      std::vector<ISegment*> kept;
      kept.reserve(static_cast<size_t>(SegmentCount()));
      for (LONG i = 0; i < SegmentCount(); ++i) {
        double length = 0;
        ISegment* s = SegmentAt(i);
        s->get_Length(&length);
        if (length != 0) kept.push_back(s);
      }
      if (static_cast<LONG>(kept.size()) < SegmentCount())
        ReplaceSlots(0, SegmentCount(), kept.data(), static_cast<LONG>(kept.size()));
      InvalThis(geometryInvalAll);
    }
    const LONG n = SegmentCount();
    if (n == 0) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IPath);
    // The local smoothing at every third vertex. Whether the path closes is asked once: no
    // step moves an end.
    const bool closed = n > 2 && IsClosedPath(false);
    // Room for every line record to become a curve record, taken once for all the steps.
    m_store.ReserveCurves(m_store.Count() - m_store.Specials().size());
    for (LONG k = 1; k <= n; k += 3) {
      HRESULT hr = SmoothAround(closed ? k % n : k, closed);
      if (FAILED(hr)) return hr;
    }
    if (n % 3 == 0 && !closed) {
      HRESULT hr = SmoothAround(n, closed);
      if (FAILED(hr)) return hr;
    }
    InvalThis(geometryInvalAll);
    return S_OK;
  });
}

HRESULT PathBase::QueryChordLengthTangents(LONG vertexIndex, IPoint* inTangent, VARIANT_BOOL* inFixed,
                                           IPoint* outTangent, VARIANT_BOOL* outFixed) {
  return vxGuard(this, IID_IPath, [&]() -> HRESULT {
    const LONG n = SegmentCount();
    const LONG k = vertexIndex == -1 ? n : vertexIndex;
    if (k < 0 || k > n) return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IPath);
    const bool closed = n > 0 && (k <= 1 || k >= n - 1) && IsClosedPath(false);
    LONG before, after;
    SegmentsAtVertex(k, closed, &before, &after);
    // Both sides are checked before either is read.
    ComPtr<IBezierCurve> in, out;
    if (before >= 0 && !(in = BezierOf(SegmentAt(before))))
      return Error(VX_E_WRONG_SEGMENT_KIND, c_msgWrongSegmentKind, 0, IID_IPath);
    if (after >= 0 && !(out = BezierOf(SegmentAt(after))))
      return Error(VX_E_WRONG_SEGMENT_KIND, c_msgWrongSegmentKind, 0, IID_IPath);
    HRESULT hr = S_OK;
    if (in)
      hr = in->QueryChordLengthTangentAtTo(inTangent, inFixed);
    else if (inTangent)
      CleanGeometry(inTangent);
    if (FAILED(hr)) return hr;
    if (out) return out->QueryChordLengthTangentAtFrom(outTangent, outFixed);
    if (outTangent) CleanGeometry(outTangent);
    return S_OK;
  });
}

HRESULT PathBase::SetChordLengthTangents(LONG vertexIndex, IPoint* inTangent, IPoint* outTangent) {
  return vxGuard(this, IID_IPath, [&]() -> HRESULT {
    const LONG n = SegmentCount();
    if (vertexIndex < -1 || vertexIndex > n)
      return Error(VX_E_INDEX_OUT_OF_RANGE, c_msgOutOfCollection, 0, IID_IPath);
    // -1 is the last vertex, as in the query.
    const LONG k = vertexIndex == -1 ? n : vertexIndex;
    const bool closed = n > 0 && (k <= 1 || k >= n - 1) && IsClosedPath(false);
    LONG before, after;
    SegmentsAtVertex(k, closed, &before, &after);
    // A null tangent only releases the fixed one.
    if (before >= 0)
      if (ComPtr<IBezierCurve> in = BezierOf(SegmentAt(before))) {
        HRESULT hr = SetTangent(in.Get(), false, inTangent, inTangent ? VARIANT_TRUE : VARIANT_FALSE);
        if (FAILED(hr)) return hr;
      }
    if (after >= 0)
      if (ComPtr<IBezierCurve> out = BezierOf(SegmentAt(after))) {
        HRESULT hr = SetTangent(out.Get(), true, outTangent, outTangent ? VARIANT_TRUE : VARIANT_FALSE);
        if (FAILED(hr)) return hr;
      }
    InvalThis(geometryInvalAll);
    return S_OK;
  });
}

}  // namespace KOVA
