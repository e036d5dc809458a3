// Chord-length tangents: an inner control point read and set as a vector in units of a third
// of the chord, so that it does not depend on the curve's size; and the curve from two tangent
// lines.
#include <cmath>

#include "geometry/segments/BezierTangents.h"

#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/segments/BezierCurve.h"
#include "kernel/WKSOps.h"

namespace KOVA {

using WKS::Add;
using WKS::Mul;
using WKS::Norm;
using WKS::Sub;

namespace {

bool Finite(const WKSPoint& p) { return std::isfinite(p.X) && std::isfinite(p.Y); }

ULONG ChordMark(bool atFrom) {
  return atFrom ? BezierCurveImpl::FlagChordTangentFrom : BezierCurveImpl::FlagChordTangentTo;
}

}  // namespace

double ChordUnit(const BezierCurveImpl& curve) {
  return Norm(Sub(curve.m_controlPoints[0], curve.m_controlPoints[3]), 2) / 3;
}

ChordTangentSet SetChordTangent(BezierCurveImpl& curve, const WKSPoint* tangent, bool isChordLength, bool atFrom) {
  const ULONG mark = ChordMark(atFrom);
  curve.m_flags &= ~mark;
  if (!tangent) return ChordTangentSet::Released;
  if (!Finite(*tangent)) return ChordTangentSet::BadValue;
  WKSPoint* P = curve.m_controlPoints;
  const WKSPoint& end = atFrom ? P[0] : P[3];
  (atFrom ? P[1] : P[2]) = Add(end, Mul(ChordUnit(curve), *tangent));
  // No tolerance scope: the classification uses the caller's. It clears both marks.
  curve.UpdateIsPointClosedSimple(true);
  if (isChordLength) curve.m_flags |= mark;
  return ChordTangentSet::Set;
}

void RestoreChordMark(BezierCurveImpl& curve, bool atFrom) {
  if (!curve.IsPoint()) curve.m_flags |= ChordMark(atFrom);
}

ChordTangentSet SetFreeChordTangent(BezierCurveImpl& curve, const WKSPoint& tangent, bool atFrom) {
  const bool otherFixed = (curve.m_flags & ChordMark(!atFrom)) != 0;
  // A NaN coordinate makes the point that carries the tangent empty: no tangent.
  const bool none = std::isnan(tangent.X) || std::isnan(tangent.Y);
  const ChordTangentSet set = SetChordTangent(curve, none ? nullptr : &tangent, false, atFrom);
  if (otherFixed) RestoreChordMark(curve, !atFrom);
  return set;
}

HRESULT BezierCurve::QueryChordLengthTangentAtFrom(IPoint* tangent, VARIANT_BOOL* isChordLength) {
  if (m_curve.IsEmpty()) return S_OK;
  if (tangent) {
    tangent->SetEmpty();
    const double c = ChordUnit(m_curve);
    // A unit that is not a number counts as not 0: the point then carries NaN.
    if (c != 0) {
      const WKSPoint t = Mul(1 / c, Sub(m_curve.m_controlPoints[1], m_curve.m_controlPoints[0]));
      HRESULT hr = tangent->PutCoords(t.X, t.Y);
      if (FAILED(hr)) return hr;
      hr = InterpolateVertexAttributes(Norm(t, 2), VARIANT_FALSE, tangent);
      if (FAILED(hr)) return hr;
    }
  }
  if (isChordLength)
    *isChordLength = (m_curve.m_flags & BezierCurveImpl::FlagChordTangentFrom) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT BezierCurve::QueryChordLengthTangentAtTo(IPoint* tangent, VARIANT_BOOL* isChordLength) {
  if (m_curve.IsEmpty()) return S_OK;
  if (tangent) {
    tangent->SetEmpty();
    const double c = ChordUnit(m_curve);
    if (c != 0) {
      const WKSPoint t = Mul(1 / c, Sub(m_curve.m_controlPoints[2], m_curve.m_controlPoints[3]));
      HRESULT hr = tangent->PutCoords(t.X, t.Y);
      if (FAILED(hr)) return hr;
      // The length is wanted only where there are attributes to interpolate; without them the
      // point's attributes and awareness are cleared at any distance.
      const SegmentAttributes* a = Attributes();
      const bool hasEnds = a && (a->from.awareness != 0 || a->to.awareness != 0);
      const double along = hasEnds ? m_curve.Length(0, 1) - Norm(t, 2) : 0;
      hr = InterpolateVertexAttributes(along, VARIANT_FALSE, tangent);
      if (FAILED(hr)) return hr;
    }
  }
  if (isChordLength)
    *isChordLength = (m_curve.m_flags & BezierCurveImpl::FlagChordTangentTo) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// Both setters read the point and leave the rest to the value's setter. An empty curve has no
// chord to measure by; a tangent that cannot be read releases the end, as no tangent does.
static HRESULT SetChordTangent(BezierCurve& curve, IPoint* tangent, VARIANT_BOOL isChordLength, bool atFrom) {
  BezierCurveImpl& v = curve.Value();
  if (v.IsEmpty()) return curve.Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IBezierCurve);
  VARIANT_BOOL empty = VARIANT_TRUE;
  if (!tangent || tangent->get_IsEmpty(&empty) == S_OK) {
    SetChordTangent(v, nullptr, false, atFrom);
    return S_FALSE;
  }
  WKSPoint t{};
  HRESULT hr = tangent->QueryCoords(&t.X, &t.Y);
  if (FAILED(hr)) {
    SetChordTangent(v, nullptr, false, atFrom);
    return hr;
  }
  switch (SetChordTangent(v, &t, isChordLength != VARIANT_FALSE, atFrom)) {
    case ChordTangentSet::Set: return S_OK;
    case ChordTangentSet::Released: return S_FALSE;
    case ChordTangentSet::BadValue: break;
  }
  return curve.Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IBezierCurve);
}

HRESULT BezierCurve::SetChordLengthTangentAtFrom(IPoint* tangent, VARIANT_BOOL isChordLength) {
  return SetChordTangent(*this, tangent, isChordLength, true);
}

HRESULT BezierCurve::SetChordLengthTangentAtTo(IPoint* tangent, VARIANT_BOOL isChordLength) {
  return SetChordTangent(*this, tangent, isChordLength, false);
}

HRESULT BezierCurve::ConstructTangentsAtEndpoints(ILine* fromTangent, ILine* toTangent) {
  if (!fromTangent || !toTangent) return E_POINTER;
  ComPtr<ILine2> fromLine, toLine;
  HRESULT hr = fromLine.QueryFrom(fromTangent);
  if (SUCCEEDED(hr)) hr = toLine.QueryFrom(toTangent);
  if (FAILED(hr)) return hr;
  WKSPoint p0{}, a{}, b{}, p3{};
  if (FAILED(hr = fromLine->QueryWKSCoords(&p0, &a))) return hr;
  if (FAILED(hr = toLine->QueryWKSCoords(&b, &p3))) return hr;
  // An empty line has no ends to build from.
  if (!Finite(p0) || !Finite(a) || !Finite(b) || !Finite(p3))
    return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_IConstructBezierCurve);
  return vxGuard(this, IID_IConstructBezierCurve, [&]() -> HRESULT {
    ComPtr<IPoint> fromEnd, toEnd;
    fromEnd = Segment::NewPoint();
    toEnd = Segment::NewPoint();
    HRESULT got = fromTangent->QueryFromPoint(fromEnd.Get());
    if (SUCCEEDED(got)) got = toTangent->QueryToPoint(toEnd.Get());
    if (FAILED(got)) return got;
    PutEndPointAttributes(fromEnd.Get(), toEnd.Get());  // may allocate: before the value changes
    // The derivative at each end is its line's vector.
    const WKSPoint points[4] = {p0, Add(p0, Mul(1.0 / 3, Sub(a, p0))), Add(p3, Mul(1.0 / 3, Sub(b, p3))), p3};
    m_curve.PutCoords(4, points);
    return S_OK;
  });
}

}  // namespace KOVA
