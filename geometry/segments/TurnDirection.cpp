#include "geometry/segments/TurnDirection.h"

#include "framework/Messages.h"
#include "framework/ResultCodes.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/SegmentGeneric.h"

namespace KOVA {

namespace {

// Both extensions of both lines: the corner may lie beyond either end.
constexpr ULONG c_InfiniteLine = kovaExtendTangents;

HRESULT Fail(UnknownErrorBase* reporter, HRESULT hr, unsigned short message) {
  return g_SegmentError(reporter, hr, message, IID_ISegment);
}

// A line's end points: its stored points when it is one of ours, else what its ISegment says.
HRESULT LineEnds(ISegment* line, WKSPoint& from, WKSPoint& to) {
  ComPtr<IKOVASegmentImpl> own;
  if (SUCCEEDED(own.QueryFrom(line))) return own->QueryStoredEndPoints(&from, &to);
  HRESULT hr = line->QueryWKSFromPoint(&from);
  return FAILED(hr) ? hr : line->QueryWKSToPoint(&to);
}

// True for a segment that reports itself empty; a failure of the question is passed on.
HRESULT AskEmpty(ISegment* s, bool& empty) {
  VARIANT_BOOL answer = VARIANT_FALSE;
  HRESULT hr = s->get_IsEmpty(&answer);
  empty = hr == S_OK;
  return FAILED(hr) ? hr : S_OK;
}

}  // namespace

bool g_QueryTurnLiLi(const WKSPoint& a0, const WKSPoint& a1, const WKSPoint& b0, const WKSPoint& b1,
                     LONG* direction) {
  WKSPoint corner = a1;
  if (!(a1.X == b0.X && a1.Y == b0.Y)) {
    const IntersectResult r = Vector2D::Intersection(a0, a1, c_InfiniteLine, b0, b1, c_InfiniteLine, &corner,
                                                     nullptr, nullptr);
    if (IntersectCount(r) == 0) return false;
  }
  *direction = Vector2D::ReturnTurnDirection(a0, corner, b1);
  return true;
}

HRESULT g_ReturnTurnDirection(ISegment* first, ISegment* next, LONG* direction, UnknownErrorBase* reporter) {
  if (!first || !next || !direction) return E_POINTER;
  ISegment* const pair[2] = {first, next};
  for (ISegment* s : pair) {
    bool empty = false;
    HRESULT hr = AskEmpty(s, empty);
    if (FAILED(hr)) return hr;
    if (empty) return Fail(reporter, VX_E_EMPTY, c_msgEmptyGeometry);
  }
  kovaGeometryType types[2] = {kovaGeometryNull, kovaGeometryNull};
  for (int i = 0; i < 2; ++i) {
    HRESULT hr = pair[i]->get_GeometryType(&types[i]);
    if (FAILED(hr)) return hr;
  }
  const auto known = [](kovaGeometryType t) { return t == kovaGeometryLine || t == kovaGeometryCircularArc; };
  if (!known(types[0]) || !known(types[1])) return Fail(reporter, E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED);

  if (types[0] == kovaGeometryLine && types[1] == kovaGeometryLine) {
    WKSPoint a0, a1, b0, b1;
    HRESULT hr = LineEnds(first, a0, a1);
    if (SUCCEEDED(hr)) hr = LineEnds(next, b0, b1);
    if (FAILED(hr)) return hr;
    return g_QueryTurnLiLi(a0, a1, b0, b1, direction) ? S_OK : c_TurnNoCorner;
  }
  // An arc's turn needs its value, which only our own arcs can hand over; the kernel works on
  // copies, so the callers' caches stay as they were.
  ArcImpl arcs[2];
  WKSPoint ends[2][2];
  for (int i = 0; i < 2; ++i) {
    if (types[i] == kovaGeometryCircularArc) {
      Arc* arc = g_OwnSegment<Arc>(pair[i]);
      if (!arc) return Fail(reporter, E_INVALIDARG, c_msgNoSegmentInterface);
      arcs[i] = arc->Value();
    } else {
      HRESULT hr = LineEnds(pair[i], ends[i][0], ends[i][1]);
      if (FAILED(hr)) return hr;
    }
  }
  LONG turn = 0;
  if (types[0] == kovaGeometryCircularArc && types[1] == kovaGeometryCircularArc)
    turn = arcs[0].ReturnTurnDirection(arcs[1]);
  else if (types[0] == kovaGeometryCircularArc)
    turn = arcs[0].ReturnTurnDirection(ends[1][0], ends[1][1], true);
  else
    turn = arcs[1].ReturnTurnDirection(ends[0][0], ends[0][1], false);
  if (turn == 0) return c_TurnNoCorner;
  *direction = turn;
  return S_OK;
}

}  // namespace KOVA
