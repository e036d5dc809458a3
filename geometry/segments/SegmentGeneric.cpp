#include "geometry/segments/SegmentGeneric.h"

#include <cmath>
#include <new>

#include "framework/Messages.h"
#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/EnvironmentRoads.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/Point.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/core/VertexEnumerators.h"
#include "geometry/segments/MatrixTransformation.h"
#include "geometry/segments/OverlapSegments.h"
#include "geometry/segments/Segment.h"
#include "geometry/segments/SegmentPairDispatch.h"
#include "geometry/segments/TurnDirection.h"
#include "kernel/AffineMatrix.h"
#include "kernel/Vector.h"

namespace KOVA {

namespace {

// The coordinates of an origin or vector end. VX_E_EMPTY for an empty point, so that nothing is
// moved to NaN; a failure of the point is passed on.
HRESULT OriginCoords(UnknownErrorBase* reporter, IPoint* origin, WKSPoint& at) {
  VARIANT_BOOL empty = VARIANT_TRUE;
  HRESULT hr = origin->get_IsEmpty(&empty);
  if (FAILED(hr)) return hr;
  if (hr == S_OK) return g_SegmentError(reporter, VX_E_EMPTY, c_msgEmptyGeometry, IID_ITransform2D);
  return origin->QueryCoords(&at.X, &at.Y);
}

}  // namespace

HRESULT g_SegmentError(UnknownErrorBase* reporter, HRESULT hr, unsigned short message, REFIID iid) {
  return reporter ? reporter->Error(hr, message, 0, iid) : hr;
}

// ---- ITransform2D ---------------------------------------------------------------------------

namespace {

// Moves the origin to the coordinate origin, applies the step, moves it back, and hands the
// map to the segment's own Transform.
template <class Step>
HRESULT TransformAbout(UnknownErrorBase* reporter, ITransform2D* segment, IPoint* origin, Step step) {
  WKSPoint at;
  HRESULT hr = OriginCoords(reporter, origin, at);
  if (FAILED(hr)) return hr;
  AffineMatrix matrix;
  matrix.Move(-at.X, -at.Y);
  step(matrix);
  matrix.Move(at.X, at.Y);
  MatrixTransformation transformation(matrix);
  return segment->Transform(kovaTransformForward, &transformation);
}

}  // namespace

HRESULT g_SegmentRotate(UnknownErrorBase* reporter, ITransform2D* segment, IPoint* origin, double angle) {
  if (!segment || !origin) return E_POINTER;
  if (angle == 0) return S_OK;
  return TransformAbout(reporter, segment, origin, [angle](AffineMatrix& m) { m.Rotate(angle); });
}

HRESULT g_SegmentScale(UnknownErrorBase* reporter, ITransform2D* segment, IPoint* origin, double sx, double sy) {
  if (!segment || !origin) return E_POINTER;
  return TransformAbout(reporter, segment, origin, [sx, sy](AffineMatrix& m) { m.Scale(sx, sy); });
}

HRESULT g_SegmentMoveVector(UnknownErrorBase* reporter, IGeometry* segment, ITransform2D* transform, ILine* vector) {
  if (!segment || !transform || !vector) return E_POINTER;
  ComPtr<ISpatialReference> own;
  HRESULT hr = segment->get_SpatialReference(own.Address());
  if (FAILED(hr)) return hr;
  WKSPoint d;
  if (FAILED(hr = g_LineMoveVector(reporter, own.Get(), vector, &d))) return hr;
  return transform->Move(d.X, d.Y);
}

// ---- ICurve ---------------------------------------------------------------------------------

HRESULT g_SegmentQueryNormal(ICurve* segment, kovaSegmentExtension extension, double distance, VARIANT_BOOL asRatio,
                             double length, ILine* normal) {
  if (!segment || !normal) return E_POINTER;
  HRESULT hr = segment->QueryTangent(extension, distance, asRatio, length, normal);
  if (FAILED(hr)) return hr;
  Point a(nullptr), b(nullptr);
  normal->QueryCoords(&a, &b);
  const WKSPoint pa = a, pb = b;
  // A quarter turn clockwise: right of the direction of travel for a positive length.
  const WKSPoint end = WKS::Add(pa, WKS::Perp(WKS::Sub(pb, pa), true));
  _kovaPointAttributes values{NumericConstants::TheNaN, NumericConstants::TheNaN, 0, 0};
  a.QueryAttributes(VARIANT_TRUE, VARIANT_FALSE, &values);
  b.PutAttributes(VARIANT_TRUE, VARIANT_FALSE, &values);
  b.PutCoords(end.X, end.Y);
  normal->PutCoords(&a, &b);
  return S_OK;
}

// ---- IProximityOperator ---------------------------------------------------------------------

HRESULT g_SegmentReturnDistance(UnknownErrorBase* reporter, IGeometry* self, IGeometry* other, double* distance) {
  if (!distance) return E_POINTER;
  *distance = NumericConstants::TheNaN;
  if (!other) return E_POINTER;
  ThreadGlobals* g = GetGlobals();
  if (!g_EnsureEnvironment(g)) return g_SegmentError(reporter, E_NOTIMPL, VX_MSG_NOT_IMPLEMENTED, IID_IProximityOperator);
  return g->environmentDistances->ReturnDistance(self, other, distance);
}

// ---- ICurve3::QueryPointsAndDistances ------------------------------------------------------

namespace {

// A copy of the point (one reference), at `at` when given.
IPoint* CopyOfPoint(IPoint* point, const WKSPoint* at) {
  ComPtr<IClone> source, copy;
  if (FAILED(source.QueryFrom(point)) || FAILED(source->Clone(copy.Address()))) throw std::bad_alloc();
  ComPtr<IPoint> out;
  if (FAILED(out.QueryFrom(copy.Get()))) throw std::bad_alloc();
  if (at) out->PutCoords(at->X, at->Y);
  return out.Detach();
}

}  // namespace

HRESULT g_SegmentQueryPointsAndDistances(UnknownErrorBase* reporter, ICurve* curve, kovaSegmentExtension extension,
                                         double searchRadius, IPoint* query, VARIANT_BOOL asRatio,
                                         double* distanceFrom, IEnumPointAndDistance** points,
                                         const SecondNearest& second) {
  if (!query || !points) return E_POINTER;
  *points = nullptr;
  if (distanceFrom) *distanceFrom = NumericConstants::TheNaN;
  return vxGuard(reporter, IID_ICurve3, [&]() -> HRESULT {
    ToleranceScope scope(curve, false, 0, false);
    ComPtr<IPoint> nearest = Segment::NewPoint();
    double along = NumericConstants::TheNaN, from = NumericConstants::TheNaN;
    VARIANT_BOOL right = VARIANT_FALSE;
    HRESULT hr = curve->QueryPointAndDistance(extension, query, asRatio, nearest.Get(), &along, &from, &right);
    if (FAILED(hr)) return hr;
    const double t = GetGlobals()->xyTolerance;
    NearestFound found{{}, {}, along, from, t > 0 ? t : 0, asRatio != VARIANT_FALSE};
    // A NaN radius or distance finds nothing.
    if (!(from <= searchRadius + found.tolerance)) return S_OK;
    query->QueryCoords(&found.query.X, &found.query.Y);
    nearest->QueryCoords(&found.nearest.X, &found.nearest.Y);
    NearestSecond more;
    if (second && FAILED(hr = second(found, more))) return hr;
    const uint8_t side = right ? 2 : 0;
    const LONG count = more.found ? 2 : 1;
    PointAndDistance* records = RecordArrays::HeapArray<PointAndDistance>(count);
    LONG made = 0;
    try {
      records[0] = {0, 0, along, 0, CopyOfPoint(nearest.Get(), nullptr), static_cast<uint8_t>(side | (more.continuousFirst ? 1 : 0))};
      made = 1;
      if (more.found) {
        records[1] = {0, 0, more.along, 0, CopyOfPoint(nearest.Get(), &more.at), side};
        made = 2;
      }
    } catch (...) {
      RecordArrays::FreeRecords(records, made);
      throw;
    }
    IEnumPointAndDistance* e = NewPointAndDistanceEnumVertex(count, records);
    if (!e) {
      RecordArrays::FreeRecords(records, made);
      return E_OUTOFMEMORY;
    }
    *points = e;
    if (distanceFrom) *distanceFrom = from;
    return S_OK;
  });
}

// ---- ISegment -------------------------------------------------------------------------------

HRESULT g_SegmentEnvelopeIntersection(IKOVASegmentImpl* segment, IEnvelope* envelope, VARIANT_BOOL option,
                                      double* alongSegment, double* alongBoundary, LONG* count, LONG* relation) {
  if (!segment) return E_POINTER;
  return segment->BasicEnvelopeIntersection(envelope, option, alongSegment, alongBoundary, count, relation,
                                            VARIANT_FALSE);
}

HRESULT g_SegmentReturnTurnDirection(UnknownErrorBase* reporter, ISegment* segment, ISegment* next,
                                     LONG* direction) {
  return g_ReturnTurnDirection(segment, next, direction, reporter);
}

// ---- Overlap breaking -----------------------------------------------------------------------

namespace {

using Piece = ComPtr<ITopologicalSegment>;

struct Ends {
  WKSPoint from;
  WKSPoint to;
};

HRESULT ReadEnds(ISegment* s, Ends& e) {
  HRESULT hr = s->QueryWKSFromPoint(&e.from);
  return FAILED(hr) ? hr : s->QueryWKSToPoint(&e.to);
}

WKSPoint Midpoint(const WKSPoint& a, const WKSPoint& b) { return WKS::Mul(0.5, WKS::Add(a, b)); }

// Reverses a segment back when the operation ends, whichever way it ends.
class ReversedFor {
 public:
  ReversedFor() = default;
  ReversedFor(const ReversedFor&) = delete;
  ReversedFor& operator=(const ReversedFor&) = delete;
  ~ReversedFor() {
    if (m_segment) m_segment->ReverseOrientation();
  }
  HRESULT Reverse(ICurve* s) {
    HRESULT hr = s->ReverseOrientation();
    if (SUCCEEDED(hr)) m_segment = s;
    return hr;
  }

 private:
  ICurve* m_segment = nullptr;
};

class OverlapBreaker {
 public:
  OverlapBreaker(ITopologicalSegment* source, double tolerance) : m_source(source), m_tolerance(tolerance) {}

  HRESULT Break(ITopologicalSegment* a, ITopologicalSegment* b, ITopologicalSegment** pieces, LONG* configuration,
                bool mayRepeat);

 private:
  bool Near(const WKSPoint& p, const WKSPoint& q) const { return WKS::Norm(WKS::Sub(p, q), 0) <= m_tolerance; }

  // p projected onto s (no extension): the point and its ratio along s.
  static HRESULT Project(ITopologicalSegment* s, const WKSPoint& p, WKSPoint& onto, double& ratio);
  // The position of p along a vertical s: p itself, and the ratio s gives for it.
  static HRESULT ProjectVertical(ITopologicalSegment* s, const WKSPoint& p, WKSPoint& onto, double& ratio);
  // The part of s before (first) or after the ratio.
  static HRESULT Part(ITopologicalSegment* s, double ratio, bool first, Piece& part);
  static HRESULT Copy(ITopologicalSegment* s, Piece& copy);
  // Moves one end of s to p, keeping that end's attribute values.
  static HRESULT MoveEnd(ITopologicalSegment* s, bool from, const WKSPoint& p);
  // A copy of s running from p to q.
  static HRESULT CopyBetween(ITopologicalSegment* s, const WKSPoint& p, const WKSPoint& q, Piece& copy);

  // Both start at `start`, `shorter` ending on `longer`: the common part is a copy of the shorter
  // up to its end projected onto the longer, then the longer runs on beyond it.
  HRESULT CommonStart(ITopologicalSegment* shorter, const WKSPoint& shorterEnd, ITopologicalSegment* longer,
                      const WKSPoint& longerEnd, const WKSPoint& start, LONG code, ITopologicalSegment** pieces,
                      LONG* configuration) const;

  // Hands the pieces out, each with the attributes of the segment it came from.
  HRESULT HandOut(LONG code, Piece* made, ITopologicalSegment* const* origins, int n, ITopologicalSegment** pieces,
                  LONG* configuration) const;

  ITopologicalSegment* m_source;
  double m_tolerance;
};

HRESULT OverlapBreaker::Project(ITopologicalSegment* s, const WKSPoint& p, WKSPoint& onto, double& ratio) {
  Point in(p, nullptr), out(nullptr);
  double from = 0;
  VARIANT_BOOL right = VARIANT_FALSE;
  ratio = NumericConstants::TheNaN;
  HRESULT hr = s->QueryPointAndDistance(kovaNoExtension, &in, VARIANT_TRUE, &out, &ratio, &from, &right);
  onto = out;
  return hr;
}

HRESULT OverlapBreaker::ProjectVertical(ITopologicalSegment* s, const WKSPoint& p, WKSPoint& onto, double& ratio) {
  WKSPoint ignored;
  onto = p;
  return Project(s, p, ignored, ratio);
}

HRESULT OverlapBreaker::Part(ITopologicalSegment* s, double ratio, bool first, Piece& part) {
  ComPtr<ISegment> before, after;
  HRESULT hr = s->SplitAtDistance(ratio, VARIANT_TRUE, before.Address(), after.Address());
  if (FAILED(hr)) return hr;
  hr = part.QueryFrom(first ? before.Get() : after.Get());
  return FAILED(hr) ? hr : S_OK;
}

HRESULT OverlapBreaker::Copy(ITopologicalSegment* s, Piece& copy) {
  ComPtr<IClone> original, clone;
  HRESULT hr = original.QueryFrom(s);
  if (SUCCEEDED(hr)) hr = original->Clone(clone.Address());
  if (SUCCEEDED(hr)) hr = copy.QueryFrom(clone.Get());
  return FAILED(hr) ? hr : S_OK;
}

HRESULT OverlapBreaker::MoveEnd(ITopologicalSegment* s, bool from, const WKSPoint& p) {
  Point end(nullptr);
  HRESULT hr = from ? s->QueryFromPoint(&end) : s->QueryToPoint(&end);
  if (SUCCEEDED(hr)) hr = end.PutCoords(p.X, p.Y);
  if (SUCCEEDED(hr)) hr = from ? s->put_FromPoint(&end) : s->put_ToPoint(&end);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT OverlapBreaker::CopyBetween(ITopologicalSegment* s, const WKSPoint& p, const WKSPoint& q, Piece& copy) {
  HRESULT hr = Copy(s, copy);
  if (SUCCEEDED(hr)) hr = MoveEnd(copy.Get(), true, p);
  if (SUCCEEDED(hr)) hr = MoveEnd(copy.Get(), false, q);
  return hr;
}

HRESULT OverlapBreaker::HandOut(LONG code, Piece* made, ITopologicalSegment* const* origins, int n,
                                ITopologicalSegment** pieces, LONG* configuration) const {
  for (int i = 0; i < n && m_source; ++i) Segment::SetAttributes(origins[i], made[i].Get());
  for (int i = 0; i < n; ++i) pieces[i] = made[i].Detach();
  *configuration = code;
  return S_OK;
}

HRESULT OverlapBreaker::CommonStart(ITopologicalSegment* shorter, const WKSPoint& shorterEnd,
                                    ITopologicalSegment* longer, const WKSPoint& longerEnd, const WKSPoint& start,
                                    LONG code, ITopologicalSegment** pieces, LONG* configuration) const {
  Piece made[2];
  WKSPoint end;
  double ratio = 0;
  HRESULT hr = Project(longer, shorterEnd, end, ratio);
  if (FAILED(hr)) return hr;
  if (Near(end, longerEnd)) return HandOut(OverlapCoincide, made, nullptr, 0, pieces, configuration);
  if (FAILED(hr = Part(longer, ratio, false, made[1])) || FAILED(hr = CopyBetween(shorter, start, end, made[0])))
    return hr;
  ITopologicalSegment* const origins[] = {m_source, longer};
  return HandOut(code, made, origins, 2, pieces, configuration);
}

HRESULT OverlapBreaker::Break(ITopologicalSegment* a, ITopologicalSegment* b, ITopologicalSegment** pieces,
                              LONG* configuration, bool mayRepeat) {
  Ends ea, eb;
  HRESULT hr = ReadEnds(a, ea);
  if (SUCCEEDED(hr)) hr = ReadEnds(b, eb);
  if (FAILED(hr)) return hr;
  const bool verticalA = std::fabs(ea.from.X - ea.to.X) == 0;
  const bool verticalB = std::fabs(eb.from.X - eb.to.X) == 0;

  // Against each other: one is run backwards for the operation (the other, unless only this one
  // is vertical) and its ends read again, so that every comparison sees the geometry the
  // projections and splits work on.
  ReversedFor reversal;
  if (WKS::Dot(WKS::Sub(ea.to, ea.from), WKS::Sub(eb.to, eb.from)) < 0) {
    const bool reverseA = verticalA && !verticalB;
    ITopologicalSegment* r = reverseA ? a : b;
    if (FAILED(hr = reversal.Reverse(r)) || FAILED(hr = ReadEnds(r, reverseA ? ea : eb))) return hr;
  }

  double la = NumericConstants::TheNaN, lb = NumericConstants::TheNaN;
  if (FAILED(hr = a->get_Length(&la)) || FAILED(hr = b->get_Length(&lb))) return hr;
  double d = WKS::Norm(WKS::Sub(ea.from, eb.from), 2);
  if (Near(ea.from, eb.from)) {
    d = 0;
    if (Near(ea.to, eb.to)) la = lb;
  }

  Piece made[3];
  WKSPoint p4, p5;
  double r4 = 0, r5 = 0;
  const auto projectOntoB = [&](const WKSPoint& p, WKSPoint& onto, double& ratio) {
    return verticalB ? ProjectVertical(b, {eb.from.X, p.Y}, onto, ratio) : Project(b, p, onto, ratio);
  };

  if (d == 0) {
    const WKSPoint start = Midpoint(ea.from, eb.from);
    if (la == lb) return HandOut(OverlapCoincide, made, nullptr, 0, pieces, configuration);
    if (lb > la) return CommonStart(a, ea.to, b, eb.to, start, OverlapStartOtherLonger, pieces, configuration);
    if (la > lb) return CommonStart(b, eb.to, a, ea.to, start, OverlapStartSelfLonger, pieces, configuration);
    return E_FAIL;  // a length that is not a number
  }

  const double e = la + d - lb;
  if (std::fabs(e) <= m_tolerance) {  // the ends meet
    if (FAILED(hr = projectOntoB(ea.from, p4, r4))) return hr;
    if (Near(p4, eb.from)) return HandOut(OverlapCoincide, made, nullptr, 0, pieces, configuration);
    const WKSPoint end = verticalB ? eb.to : Midpoint(ea.to, eb.to);
    if (FAILED(hr = Part(b, r4, true, made[0])) || FAILED(hr = CopyBetween(a, p4, end, made[1]))) return hr;
    ITopologicalSegment* const origins[] = {b, m_source};
    return HandOut(OverlapEnd, made, origins, 2, pieces, configuration);
  }
  if (lb > la + d) {  // the other runs on beyond this one
    if (FAILED(hr = projectOntoB(ea.from, p4, r4)) || FAILED(hr = projectOntoB(ea.to, p5, r5))) return hr;
    if (FAILED(hr = CopyBetween(a, p4, p5, made[1]))) return hr;
    // This one starts off the other's start but projects onto it: decided again from there.
    if (mayRepeat && Near(p4, eb.from)) return Break(made[1].Get(), b, pieces, configuration, false);
    if (FAILED(hr = Part(b, r4, true, made[0])) || FAILED(hr = Part(b, r5, false, made[2]))) return hr;
    ITopologicalSegment* const origins[] = {b, m_source, b};
    return HandOut(OverlapSelfInside, made, origins, 3, pieces, configuration);
  }
  if (la + d > lb) {  // this one runs on beyond the other
    if (FAILED(hr = Project(b, ea.from, p4, r4))) return hr;
    if (mayRepeat && Near(p4, eb.from)) {
      Piece moved;
      if (FAILED(hr = Copy(a, moved)) || FAILED(hr = MoveEnd(moved.Get(), true, p4))) return hr;
      return Break(moved.Get(), b, pieces, configuration, false);
    }
    WKSPoint onA;
    double rb1 = 0;
    if (FAILED(hr = Part(b, r4, true, made[0])) || FAILED(hr = Part(b, r4, false, made[1])) ||
        FAILED(hr = Project(a, eb.to, onA, rb1)) || FAILED(hr = Part(a, rb1, false, made[2])) ||
        FAILED(hr = MoveEnd(made[2].Get(), true, eb.to)))
      return hr;
    ITopologicalSegment* const origins[] = {b, m_source, a};
    return HandOut(OverlapStaggered, made, origins, 3, pieces, configuration);
  }
  return E_FAIL;  // a length or distance that is not a number
}

}  // namespace

HRESULT g_SegmentBreakOverlap(ITopologicalSegment* segment, ITopologicalSegment* other, ITopologicalSegment* source,
                              ITopologicalSegment** pieces, LONG* configuration) {
  if (!segment || !other || !pieces || !configuration) return E_POINTER;
  for (int i = 0; i < 3; ++i) pieces[i] = nullptr;
  // Two of our own segments are broken on their values, read once; the pieces are copies and
  // parts of the two, as the interfaces' clones and splits would make them.
  SegmentOperand a, b;
  const Segment* ownA = g_ReadOwnSegment(segment, a);
  const Segment* ownB = ownA ? g_ReadOwnSegment(other, b) : nullptr;
  if (ownB) {
    try {
      OverlapPieces cut;
      const HRESULT hr = g_BreakOverlapGeneric(a.ref, b.ref, cut);
      if (FAILED(hr)) return hr;
      // Without a source the common part is what the copy or split of its segment would be:
      // that segment's values at its ends, like every other piece.
      if (!source)
        for (int i = 0; i < cut.count; ++i)
          if (cut.origins[i] == OverlapOrigin::Shared) cut.origins[i] = cut.hosts[i];
      OverlapSegmentSources sources;
      sources.attributes[0] = segment;
      sources.attributes[1] = other;
      sources.attributes[2] = source;
      sources.hosts[0] = ownA;
      sources.hosts[1] = ownB;
      g_HandOutOverlapPieces(cut, sources, pieces, configuration);
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  // Without a tolerance in force only exact coincidences meet: NaN would make every test fail
  // and send equal segments down the paths for distinct ones.
  double tolerance = Vector2D::RawTolerance();
  if (!(tolerance >= 0)) tolerance = 0;
  return OverlapBreaker(source, tolerance).Break(segment, other, pieces, configuration, true);
}

HRESULT g_CopySegment(ISegment* segment, ISegment** copy) {
  *copy = nullptr;
  IClone* source = nullptr;
  HRESULT hr = segment->QueryInterface(IID_IClone, reinterpret_cast<void**>(&source));
  if (FAILED(hr)) return hr;
  IClone* clone = nullptr;
  hr = source->Clone(&clone);
  source->Release();
  if (FAILED(hr)) return hr;
  hr = clone->QueryInterface(IID_ISegment, reinterpret_cast<void**>(copy));
  clone->Release();
  return hr;
}

}  // namespace KOVA
