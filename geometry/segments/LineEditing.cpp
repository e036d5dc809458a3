// The lines a line makes of itself (pieces, subcurves) and the constructions that set it from
// other geometry. Every new line carries one reference for the caller.
#include <cmath>
#include <variant>
#include <vector>

#include "framework/NumericConstants.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/NewSegments.h"
#include "geometry/segments/OverlapSegments.h"
#include "kernel/Vector.h"

namespace KOVA {

namespace {

const double c_NaN = NumericConstants::TheNaN;

// Both messages belong to ConstructExtended: the first answers a source whose ends coincide, the
// second a source without a spatial reference.
enum : unsigned short {
  c_msgNoExtension = 215,
  c_msgNoReference = 280,
};

// New lines between consecutive points, held until handed out, sharing the segment's own
// spatial reference (no query per line).
void MakeLines(const std::vector<WKSPoint>& points, ISpatialReference2* sr, NewSegments<Line>& made) {
  // Comparing i + 1 with the size keeps the unsigned arithmetic from wrapping on an empty list; n
  // + 1 points give n lines.
  for (size_t i = 0; i + 1 < points.size(); ++i) made.Make(points[i], points[i + 1], Segment::Share(sr));
}

}  // namespace

HRESULT Line::Densify(LONG maxSegments, double, LONG* count, ILine** lines) {
  if (!count || !lines) return E_POINTER;
  *count = 0;
  // The caller's array holds max(1, maxSegments) entries; beyond the limit nothing is made.
  LONG n = maxSegments > 0 ? maxSegments : 1;
  if (n > c_MaxPieces) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    // The outer points are copied from the line, not computed, so rounding cannot move its ends.
    std::vector<WKSPoint> points(static_cast<size_t>(n) + 1);
    double step = 1.0 / n;
    points[0] = m_from;
    points[n] = m_to;
    const Vector2D::Tolerance tolerance = Vector2D::ReadTolerance();
    for (LONG i = 1; i < n; ++i)
      points[i] = Vector2D::QueryPoint(tolerance, m_from, m_to, kovaNoExtension, i * step, true);
    NewSegments<Line> made(static_cast<size_t>(n));
    MakeLines(points, SpatialReference(), made);
    // The first ratio is where the first cut lies, the second the spacing of the cuts after it;
    // here they are equal, in SplitDivideLength they can differ.
    InterpolateAttributesForSplitDivide(step, step, true, made.Segments().data(), n, false);
    for (LONG i = 0; i < n; ++i) lines[i] = made[static_cast<size_t>(i)].AsLine();
    // Ownership passes to the caller here, after the attributes are set: should that step throw,
    // the holder still owns the lines.
    made.HandOut();
    *count = n;
    return S_OK;
  });
}

// The distance is not turned into a ratio here: the point query and the attribute split both take
// it as given, together with its asRatio flag.
HRESULT Line::SplitAtDistance(double distance, VARIANT_BOOL asRatio, ISegment** fromPart, ISegment** toPart) {
  if (!fromPart || !toPart) return E_POINTER;
  *fromPart = *toPart = nullptr;
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    WKSPoint p = Vector2D::QueryPoint(m_from, m_to, kovaNoExtension, distance, asRatio != 0);
    NewSegments<Line> made(2);
    MakeLines({m_from, p, m_to}, SpatialReference(), made);
    InterpolateAttributesForSplit(distance, asRatio != 0, made[0], made[1]);
    *fromPart = made.Segment(0);
    *toPart = made.Segment(1);
    made.HandOut();
    return S_OK;
  });
}

// Works in ratios of the length: o is the end of the first piece, n the size of those that follow,
// r the tolerance. A line of length 10 with offset 2 and length 3 has o = 0.2 and n = 0.3, so it
// is cut at 0.2, 0.5 and 0.8 into pieces of 2, 3, 3 and 2. The caller's array must have room for
// them all, as the count is known only afterwards.
HRESULT Line::SplitDivideLength(double offset, double length, VARIANT_BOOL asRatio, LONG* count, ISegment** pieces) {
  if (!count || !pieces) return E_POINTER;
  *count = 0;
  double l = c_NaN;
  {
    ErrorRecordScope keep;  // an empty line measures NaN: one piece
    Self()->get_Length(&l);
  }
  double tolerance = Vector2D::RawTolerance();
  double e = std::isnan(tolerance) ? l * 1e-8 : tolerance;
  double o = 1, n = 0, r = 0;
  // When the length is NaN or within the tolerance this is false, and the starting values o = 1
  // and n = 0 lead to a single piece.
  if (l > e) {
    r = e / l;
    o = asRatio ? offset : offset / l;
    n = asRatio ? length : length / l;
  }
  // Values within the tolerance of 0 or 1 are snapped, so no sliver is cut at either end. An
  // offset of zero or less takes the piece length instead, making the first piece like the others.
  if (n < r)
    n = 0;
  else if (n > 1 - r)
    n = 1;
  if (o > 1 - r)
    o = 1;
  else if (o <= r)
    o = n;
  // A piece cannot be longer than what follows the offset: o = 0.7 with n = 0.5 makes n 0.3, which
  // gives two pieces.
  if (n > 1 - o) n = 1 - o;
  double k = 1;
  if (!(o >= 1 || n >= 1)) {
    // With a cut inside the line but no piece length, the walk would never reach the end. Below, r
    // is taken off the remainder so that rounding adds no extra piece: o = n = 0.25 gives just
    // under 3, rounded up to 3, plus the first piece makes 4.
    if (n <= 0) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
    // In doubles, before anything is made: NaN and counts beyond the limit are refused alike.
    k = std::trunc(std::ceil((1 - r - o) / n)) + 1;
    if (!(k <= c_MaxPieces)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
  }
  LONG pieceCount = static_cast<LONG>(k);
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    std::vector<WKSPoint> points(static_cast<size_t>(pieceCount) + 1);
    points[0] = m_from;
    points[pieceCount] = m_to;
    const Vector2D::Tolerance inForce = Vector2D::ReadTolerance();
    for (LONG i = 1; i < pieceCount; ++i)
      points[i] = Vector2D::QueryPoint(inForce, m_from, m_to, kovaExtendEmbedded, o + (i - 1) * n, true);
    NewSegments<Line> made(static_cast<size_t>(pieceCount));
    MakeLines(points, SpatialReference(), made);
    std::vector<ISegment*> segments = made.Segments();
    InterpolateAttributesForSplitDivide(o, n, true, segments.data(), pieceCount, false);
    for (LONG i = 0; i < pieceCount; ++i) pieces[i] = segments[static_cast<size_t>(i)];
    made.HandOut();
    *count = pieceCount;
    return S_OK;
  });
}

HRESULT Line::GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) {
  if (!subcurve) return E_POINTER;
  *subcurve = nullptr;
  if (IsEmptyLine()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    ComPtr<ILine2> part;
    part.Attach((new Line(static_cast<ISpatialReference*>(SpatialReference())))->AsLine2());
    // Opened before the tolerance is read and the points are queried, so that both happen inside
    // the scope.
    ToleranceScope scope(static_cast<IGeometry*>(Self()), false, Awareness(), false);
    double r1 = fromDistance, r2 = toDistance;
    if (!asRatio) {
      double l = 0;
      get_Length(&l);
      // A line not longer than the tolerance gives a subcurve of no length at its from point.
      double tolerance = Vector2D::RawTolerance();
      bool measurable = l > (std::isnan(tolerance) ? 0.0 : tolerance);
      r1 = measurable ? fromDistance / l : 0;
      r2 = measurable ? toDistance / l : 0;
    }
    WKSPoint a = Vector2D::QueryPoint(m_from, m_to, kovaNoExtension, r1, true);
    WKSPoint b = Vector2D::QueryPoint(m_from, m_to, kovaNoExtension, r2, true);
    part->PutWKSCoords(&a, &b);
    if (Attributes()) {
      ComPtr<ISegment> s;
      // This call takes a start and an extent, not two end ratios: distances 5 and 15 on a line of
      // length 20 give 0.25 and 0.5.
      s.QueryFrom(part.Get());
      InterpolateAttributesForSubsegment(r1, true, r2 - r1, true, true, s.Get(), false);
    }
    *subcurve = part.Detach();
    return S_OK;
  });
}

HRESULT Line::ConstructAngleBisector(IPoint* from, IPoint* through, IPoint* to, double length,
                                     VARIANT_BOOL useAcuteAngle) {
  if (!from || !through || !to) return E_POINTER;
  ErrorRecordScope keep;  // an empty point's coordinates are NaN: no bisector, no failure
  WKSPoint a{c_NaN, c_NaN}, v{c_NaN, c_NaN}, b{c_NaN, c_NaN};
  from->QueryCoords(&a.X, &a.Y);
  through->QueryCoords(&v.X, &v.Y);
  to->QueryCoords(&b.X, &b.Y);
  WKSPoint end = Vector2D::ConstructAngleBisector(a, v, b, length, useAcuteAngle != 0);
  // The line is emptied, so its former points do not outlive a construction without a result.
  if (std::isnan(end.X) || std::isnan(v.X)) {
    MakeEmpty();
    return S_FALSE;
  }
  return keep.Finish(vxGuard(this, IID_IConstructLine, [&]() -> HRESULT {
    // Both ends take the attributes of the through point, since the far end is computed and has
    // none of its own.
    PutEndPointAttributes(through, through);
    SetPoints(v, end);
    return S_OK;
  }));
}

// The source must be another line, because this one is emptied before the source's points are
// read.
HRESULT Line::ConstructExtended(ILine* source, kovaSegmentExtension extension) {
  if (!source) return E_POINTER;
  ComPtr<ILine2> line;
  ComPtr<ISegment> segment;
  // Both interfaces are obtained before anything changes, so an unsuitable source leaves this line
  // as it was.
  if (FAILED(line.QueryFrom(source)) || FAILED(segment.QueryFrom(source))) return E_INVALIDARG;
  ErrorRecordScope keep;
  MakeEmpty();
  LONG awareness = 0;
  ComPtr<IAttributeAwareness> aware;
  if (SUCCEEDED(aware.QueryFrom(source))) aware->get_AttributeAwareness(&awareness);
  HRESULT hr = static_cast<IAttributeAwareness*>(this)->put_AttributeAwareness(awareness);
  if (FAILED(hr)) return keep.Finish(hr);
  ComPtr<ISpatialReference> sr;
  source->get_SpatialReference(sr.Address());
  SetSpatialReference(sr.Get());
  VARIANT_BOOL empty = VARIANT_TRUE;
  source->get_IsEmpty(&empty);
  if (empty) return keep.Finish(Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_IConstructLine));
  // The reference is required because its domain is what bounds the extended line.
  if (!SpatialReference())
    return keep.Finish(Error(VX_E_NO_GEOGRAPHIC_SYSTEM, c_msgNoReference, 0, IID_IConstructLine));
  WKSPoint a{c_NaN, c_NaN}, b{c_NaN, c_NaN};
  line->QueryWKSCoords(&a, &b);
  if (a.X == b.X && a.Y == b.Y) return keep.Finish(Error(VX_E_ZERO_LENGTH, c_msgNoExtension, 0, IID_IConstructLine));
  WKSEnvelope domain{c_NaN, c_NaN, c_NaN, c_NaN};
  SpatialReference()->GetDomain(&domain.XMin, &domain.XMax, &domain.YMin, &domain.YMax);
  // ClipLine changes a and b in place. When it answers false the line stays empty, though it
  // already has the source's awareness and reference.
  if (!Vector2D::ClipLine(a, b, static_cast<ULONG>(extension), domain, nullptr, nullptr)) return S_FALSE;
  SetPoints(a, b);
  if (Attributes())
    return keep.Finish(vxGuard(this, IID_IConstructLine, [&]() -> HRESULT {
      InterpolateAttributesBetweenSegments(segment.Get(), segment.Get());
      return S_OK;
    }));
  return S_OK;
}

}  // namespace KOVA

namespace KOVA {

// Only a pair of lines is handled here; other pairs go to the base class before the test for
// emptiness.
HRESULT Line::BreakOverlap(ITopologicalSegment* other, ITopologicalSegment* source, ITopologicalSegment** pieces,
                           LONG* configuration) {
  if (!other || !pieces || !configuration) return E_POINTER;
  kovaGeometryType type = kovaGeometryNull;
  ComPtr<ILine2> otherLine;
  // Another segment's points are read through its interfaces: a pair of lines is one whose
  // other side says so and answers ILine2.
  if (FAILED(other->get_GeometryType(&type)) || type != kovaGeometryLine || FAILED(otherLine.QueryFrom(other)))
    return Segment::BreakOverlap(other, source, pieces, configuration);
  VARIANT_BOOL empty = VARIANT_TRUE;
  other->get_IsEmpty(&empty);
  if (empty || IsEmptyLine()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ITopologicalSegment);
  *configuration = 1;
  return vxGuard(this, IID_ITopologicalSegment, [&]() -> HRESULT {
    BreakLinePair(other, otherLine.Get(), source, pieces, configuration);
    return S_OK;
  });
}

void Line::BreakLinePair(ITopologicalSegment* other, ILine2* otherLine, ITopologicalSegment* source,
                         ITopologicalSegment** pieces, LONG* configuration) {
  // The ends are copied before either object is reversed, so the cut works on its own values.
  Ends self{m_from, m_to}, that{};
  otherLine->QueryWKSCoords(&that.from, &that.to);
  // The one turned for the cut is turned as an object too while the pieces take their
  // attributes from it, and turned back after.
  const OverlapTurn turn = g_LineOverlapTurn(self, that);
  ISegment* turned = turn == OverlapTurn::Self ? Self() : turn == OverlapTurn::Other ? other : nullptr;
  if (turned) turned->ReverseOrientation();
  // The destructor turns the segment back on an exception too. Being declared before the pieces
  // and their sources, it runs after those are gone.
  struct TurnBack {
    ISegment* s;
    ~TurnBack() {
      if (s) s->ReverseOrientation();
    }
  } turnBack{turned};

  OverlapPieces cut;
  g_BreakOverlapLiLi(self, that, cut);
  OverlapSegmentSources sources;
  sources.attributes[0] = Self();
  sources.attributes[1] = other;
  sources.attributes[2] = source;
  sources.sr = SpatialReference();
  g_HandOutOverlapPieces(cut, sources, pieces, configuration);
}

}  // namespace KOVA
