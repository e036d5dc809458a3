// Linework built as a client builds it, for the targets that turn bytes into segments: points,
// lines and circular arcs made through their COM interfaces and added to a part.
#pragma once

#include "FuzzLibrary.h"

namespace vxfuzz {

inline Ref<IPoint> NewPoint(const WKSPoint& p) {
  Ref<IPoint> point = Create<IPoint>(CLSID_Point, IID_IPoint);
  Check(point->PutCoords(p.X, p.Y) == S_OK);
  return point;
}

// A segment from `from` to `to`: a line, or an arc about `center` when `arc` is set (an arc the
// points fix none of is left out).
inline void AddSegment(ISegmentCollection* part, const WKSPoint& from, const WKSPoint& to, bool arc,
                       const WKSPoint& center, bool ccw) {
  Ref<ISegment> segment;
  if (arc) {
    Ref<ICircularArc> a = Create<ICircularArc>(CLSID_CircularArc, IID_ICircularArc);
    Ref<IPoint> c = NewPoint(center), f = NewPoint(from), t = NewPoint(to);
    if (FAILED(a->PutCoords(c.get(), f.get(), t.get(), ccw ? kovaArcCounterClockwise : kovaArcClockwise))) return;
    segment = Query<ISegment>(a.get(), IID_ISegment);
  } else {
    Ref<ILine> line = Create<ILine>(CLSID_Line, IID_ILine);
    Ref<IPoint> f = NewPoint(from), t = NewPoint(to);
    Check(line->PutCoords(f.get(), t.get()) == S_OK);
    segment = Query<ISegment>(line.get(), IID_ISegment);
  }
  const HRESULT hr = part->AddSegment(segment.get(), nullptr, nullptr);
  Check(SUCCEEDED(hr) || hr == E_OUTOFMEMORY);
}

}  // namespace vxfuzz
