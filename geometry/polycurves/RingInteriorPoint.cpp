// A point a small fraction of the XY tolerance off the ring on a chosen side, for callers that
// test where a ring lies. It reads the tolerance in force and opens no scope of its own. Line
// records are measured in place; the two or three segments it asks for more are lent as the
// objects promotion would make, and the slots stay records.
#include "framework/ThreadGlobals.h"
#include "geometry/core/Point.h"
#include "geometry/polycurves/Ring.h"
#include "geometry/segments/Line.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

bool IsLine(ISegment* s) {
  kovaGeometryType type = kovaGeometryNull;
  return SUCCEEDED(s->get_GeometryType(&type)) && type == kovaGeometryLine;
}

// Whether p lies on the right of the corner a, b, c: inside the angle of a right turn, outside
// that of a left one (on the right of either line).
bool RightOfCorner(const WKSPoint& a, const WKSPoint& b, const WKSPoint& c, const WKSPoint& p, bool rightTurn) {
  const bool first = WKS::Cross(WKS::Sub(b, a), WKS::Sub(p, a)) < 0;
  const bool second = WKS::Cross(WKS::Sub(c, b), WKS::Sub(p, b)) < 0;
  return rightTurn ? first && second : first || second;
}

}  // namespace

HRESULT Ring::QueryInnerRingPoint(VARIANT_BOOL rightSide, IPoint* point) {
  if (!point) return E_POINTER;
  return vxGuard(this, IID_IRingImpl, [&]() -> HRESULT {
    const ThreadGlobals* g = GetGlobals();
    const double tolerance = g->xyToleranceSet ? g->xyTolerance : NumericConstants::TheNaN;
    const double offset = 0.3 * tolerance;
    const bool right = rightSide != VARIANT_FALSE;
    const LONG n = SegmentCount();

    // The bisector of the first corner, when the ring starts with two lines that turn.
    const ComPtr<ISegment> s0 = n >= 3 ? QueryObject(0) : ComPtr<ISegment>();
    const ComPtr<ISegment> s1 = n >= 3 ? QueryObject(1) : ComPtr<ISegment>();
    if (n >= 3 && IsLine(s0.Get()) && IsLine(s1.Get())) {
      LONG turn = 0;
      if (SUCCEEDED(s0->ReturnTurnDirection(s1.Get(), &turn))) {
        if (turn == kovaTurnStraight) turn = kovaTurnRight;
        if (turn == kovaTurnRight || turn == kovaTurnLeft) {
          Point a(static_cast<IUnknown*>(nullptr)), b(static_cast<IUnknown*>(nullptr)),
              c(static_cast<IUnknown*>(nullptr));
          ComPtr<IConstructPoint> construct;
          VARIANT_BOOL empty = VARIANT_TRUE;
          if (SUCCEEDED(s0->QueryFromPoint(&a)) && SUCCEEDED(s0->QueryToPoint(&b)) && SUCCEEDED(s1->QueryToPoint(&c)) &&
              SUCCEEDED(construct.QueryFrom(point))) {
            const bool acute = (turn == kovaTurnLeft) != right;
            if (SUCCEEDED(construct->ConstructAngleBisector(&a, &b, &c, offset, acute ? VARIANT_TRUE : VARIANT_FALSE)) &&
                SUCCEEDED(point->get_IsEmpty(&empty)) && !empty) {
              // The bisector's flag picks a side by the point class's rule; the side asked for
              // is the ring's promise, so a point on the other side is mirrored through b.
              WKSPoint pa = a, pb = b, pc = c, got;
              point->QueryCoords(&got.X, &got.Y);
              if (RightOfCorner(pa, pb, pc, got, turn == kovaTurnRight) != right)
                point->PutCoords(2 * pb.X - got.X, 2 * pb.Y - got.Y);
              return S_OK;
            }
          }
        }
      }
    }

    // Else the normal at the middle of the first segment longer than five tolerances; a NaN
    // tolerance finds none.
    for (LONG i = 0; i < n; ++i) {
      double length = 0.0;
      if (IsLineRecord(i)) {
        length = PlanarSegmentLength(i);  // NaN for an empty line, which get_Length refuses
      } else if (FAILED(QueryObject(i)->get_Length(&length))) {
        continue;
      }
      if (!(length > 5.0 * tolerance)) continue;
      WKSPoint origin{0.0, 0.0};
      Line normal(origin, origin, static_cast<ISpatialReference*>(nullptr));
      HRESULT hr = QueryObject(i)->QueryNormal(kovaNoExtension, 0.5, VARIANT_TRUE, right ? offset : -offset,
                                             static_cast<ILine*>(&normal));
      if (FAILED(hr)) return hr;
      return normal.QueryToPoint(point);
    }
    return S_FALSE;
  });
}

}  // namespace KOVA
