#include "geometry/polycurves/VertexSide.h"

#include <cmath>

#include "framework/Unknown.h"
#include "framework/NumericConstants.h"
#include "geometry/segments/Line.h"

namespace KOVA {

namespace {

// The direction in which a segment leaves its from point (atTo false) or reaches its to
// point: a line's chord, a curve's tangent there. (0, 0) when it has none.
WKSPoint EndDirection(ISegment* segment, bool atTo) {
  kovaGeometryType type = static_cast<kovaGeometryType>(0);
  segment->get_GeometryType(&type);
  WKSPoint a{0, 0}, b{0, 0};
  if (type == kovaGeometryLine) {
    segment->QueryWKSFromPoint(&a);
    segment->QueryWKSToPoint(&b);
  } else {
    ComPtr<ILine> tangent;
    tangent.Attach(static_cast<ILine*>(new Line(static_cast<IUnknown*>(nullptr))));
    ComPtr<ISegment> line;
    if (FAILED(segment->QueryTangent(kovaNoExtension, atTo ? 1.0 : 0.0, VARIANT_TRUE, 1.0, tangent.Get())) ||
        FAILED(line.QueryFrom(tangent.Get())))
      return {0, 0};
    line->QueryWKSFromPoint(&a);
    line->QueryWKSToPoint(&b);
  }
  const WKSPoint d{b.X - a.X, b.Y - a.Y};
  return std::isfinite(d.X) && std::isfinite(d.Y) ? d : WKSPoint{0, 0};
}

}  // namespace

int NearestEnd(ISegment* segment, IPoint* query) {
  double along = NumericConstants::TheNaN;
  segment->QueryPointAndDistance(kovaNoExtension, query, VARIANT_TRUE, nullptr, &along, nullptr, nullptr);
  if (along >= 1) return 1;
  if (along <= 0) return 0;
  return -1;
}

bool SideAtJoin(ISegment* segment, ISegment* neighbour, bool atTo, bool own, IPoint* query) {
  VARIANT_BOOL right = VARIANT_FALSE;
  if (FAILED(neighbour->QueryPointAndDistance(kovaNoExtension, query, VARIANT_FALSE, nullptr, nullptr, nullptr,
                                              &right)))
    return own;
  const bool theirs = right == VARIANT_TRUE;
  if (theirs == own) return own;
  ISegment* in = atTo ? segment : neighbour;
  ISegment* out = atTo ? neighbour : segment;
  const WKSPoint t1 = EndDirection(in, true), t2 = EndDirection(out, false);
  const double turn = t1.X * t2.Y - t1.Y * t2.X;
  if (turn < 0) return false;  // right turn: right of one of them only
  if (turn > 0) return true;   // left turn: right of one of them is enough
  return own;
}

}  // namespace KOVA
