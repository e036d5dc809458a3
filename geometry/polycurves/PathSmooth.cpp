// Smoothing into cubic Bezier curves and the chord-length tangents at the vertices. The curve
// mathematics is the Bezier class's; here the path decides which segments become curves and
// which tangent each vertex gets: the mean of the two chords' unit directions, each weighted
// by the other chord's share of their summed length.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/PathBase.h"
#include "geometry/segments/BezierCurve.h"
#include "geometry/segments/SegmentGeneric.h"

namespace KOVA {

namespace {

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
  if (otherFixed && !own->Value().IsPoint()) own->Value().m_flags |= otherMark;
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

}  // namespace

void PathBase::SegmentsAtVertex(LONG k, bool closed, LONG* before, LONG* after) const {
  const LONG n = SegmentCount();
  *before = k > 0 ? k - 1 : closed ? n - 1 : -1;
  *after = k < n ? k : closed ? 0 : -1;
}

void PathBase::SmoothBezierTangents(LONG vertexIndex) {
  const LONG n = SegmentCount();
  if (n < 2) return;
  const bool closed = n > 2 && (vertexIndex <= 1 || vertexIndex >= n - 1) && IsClosedPath(false);
  LONGLONG k = vertexIndex;
  if (k < 0 || k > n) k = ((k % n) + n) % n;
  enum { Interior, Start, End } kind = Interior;
  LONG a = static_cast<LONG>(k) - 1, b = static_cast<LONG>(k);
  if (closed) {
    if (k == 0) a = n - 1;
    if (k == n) b = 0;
  } else if (k == 0) {
    a = 0, b = 1, kind = Start;
  } else if (k == n) {
    a = n - 2, b = n - 1, kind = End;
  }
  ComPtr<IBezierCurve> A = BezierOf(SegmentAt(a)), B = BezierOf(SegmentAt(b));
  if (!A || !B) return;
  WKSPoint pa[4], pb[4];
  if (FAILED(A->QueryWKSCoords(pa)) || FAILED(B->QueryWKSCoords(pb))) return;
  const WKSPoint p0 = pa[0], p1 = pa[3], p2 = pb[3];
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
  switch (kind) {
    case Interior:
      WriteFreeTangent(B.Get(), true, T);
      WriteFreeTangent(A.Get(), false, {-T.X, -T.Y});
      break;
    case Start:  // its mean with T is the first chord's direction
      WriteFreeTangent(A.Get(), true, {2 * d1.X / L1 - T.X, 2 * d1.Y / L1 - T.Y});
      break;
    case End:  // points back into the curve; the mean of its opposite and T is the last chord's direction
      WriteFreeTangent(B.Get(), false, {T.X - 2 * d2.X / L2, T.Y - 2 * d2.Y / L2});
      break;
  }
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
    const LONGLONG first = closed ? k - 2 : std::max<LONGLONG>(k - 2, 0);
    const LONGLONG last = closed ? k + 1 : std::min<LONGLONG>(k + 2, n) - 1;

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
    {
      std::vector<LONG> at;
      std::vector<ISegment*> curves;
      at.reserve(made.size());
      curves.reserve(made.size());
      for (const Made& x : made) {
        at.push_back(x.index);
        curves.push_back(x.curve);
      }
      ExchangeLiveSlots(at.data(), curves.data(), at.size());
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
      const LONG v = static_cast<LONG>(k);
      SmoothBezierTangents(v);
      if (closed || v > 0) SmoothBezierTangents(v - 1);
      if (closed || v < n) SmoothBezierTangents(v + 1);
      // The end tangents depend on the tangent next to them.
      if (!closed && v == 2) SmoothBezierTangents(0);
      if (!closed && v == n - 2) SmoothBezierTangents(n);
    }
    InvalThis(geometryInvalAll);
    return S_OK;
  });
}

HRESULT PathBase::Smooth(double maxAllowableOffset) {
  return vxGuard(this, IID_IPath, [&]() -> HRESULT {
    if (maxAllowableOffset > 0) {
      HRESULT hr = static_cast<IPath*>(this)->Generalize(maxAllowableOffset);
      if (FAILED(hr)) return hr;
    } else {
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
    for (LONG k = 1; k <= n; k += 3) {
      HRESULT hr = static_cast<IPath*>(this)->SmoothLocal(k);
      if (FAILED(hr)) return hr;
    }
    if (n % 3 == 0 && !IsClosedPath(false)) {
      HRESULT hr = static_cast<IPath*>(this)->SmoothLocal(n);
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
