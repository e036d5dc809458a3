#include "geometry/graph/GraphSegment.h"

#include <algorithm>
#include <cmath>

#include "geometry/core/PointAttributes.h"
#include "geometry/polycurves/core/Clip.h"
#include "geometry/segments/SegmentPairs.h"
#include "geometry/segments/SegmentValues.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

// Copies: the kernel values' queries refresh their caches, and the graph's records are read
// as they were stored.
ArcImpl ArcOf(const GraphSegment& s) { return *static_cast<const ArcImpl*>(s.curve); }
const BezierCurveImpl& BezierOf(const GraphSegment& s) { return *static_cast<const BezierCurveImpl*>(s.curve); }
const EllipticArcImpl& EllipticOf(const GraphSegment& s) { return *static_cast<const EllipticArcImpl*>(s.curve); }

}  // namespace

WKSEnvelope CurveExtent(const GraphSegment& s) {
  switch (s.kind) {
    case SegKind::Arc: return ArcOf(s).Envelope();
    case SegKind::Bezier: return BezierOf(s).Envelope();
    case SegKind::Elliptic: return EllipticOf(s).Envelope(false);
    case SegKind::Line: break;
  }
  WKSEnvelope e = WKS::EmptyEnvelope();
  WKS::AddPoint(e, s.ends.from);
  WKS::AddPoint(e, s.ends.to);
  return e;
}

double SegmentLength(const GraphSegment& s) { return g_SegmentLength(s.Ref()); }

bool SegmentIsClosed(const GraphSegment& s) {
  switch (s.kind) {
    case SegKind::Arc: return ArcOf(s).IsClosed();
    case SegKind::Bezier: return !BezierOf(s).IsEmpty() && BezierOf(s).IsClosed();
    case SegKind::Elliptic: {
      const EllipticArcImpl& arc = EllipticOf(s);
      if (arc.IsEmpty()) return false;
      arc.UpdateVs();
      return arc.IsClosed();
    }
    case SegKind::Line: break;
  }
  return false;
}

WKSPoint SegmentPointAt(const GraphSegment& s, double ratio) {
  ratio = std::clamp(ratio, 0.0, 1.0);
  switch (s.kind) {
    case SegKind::Arc: {
      ArcImpl arc = ArcOf(s);
      return arc.IsLine() ? WKS::Add(arc.m_from, WKS::Mul(ratio, WKS::Sub(arc.m_to, arc.m_from)))
                          : arc.QueryPoint(0, ratio, true);
    }
    case SegKind::Bezier: return BezierOf(s).QueryPoint(0, ratio, true);
    case SegKind::Elliptic: {
      WKSPoint p{};
      EllipticOf(s).QueryPoint(false, 0, ratio, true, p);
      return p;
    }
    case SegKind::Line: break;
  }
  if (ratio == 0) return s.ends.from;
  if (ratio == 1) return s.ends.to;
  return WKS::Add(s.ends.from, WKS::Mul(ratio, WKS::Sub(s.ends.to, s.ends.from)));
}

SegmentValue SegmentPiece(const GraphSegment& s, double t0, double t1, const WKSPoint& from, const WKSPoint& to) {
  if (s.kind == SegKind::Line) return Ends{from, to};
  // Cut in the segment's own direction, then turned when the stretch runs against it.
  const bool against = t1 < t0;
  SegmentValue piece = g_SegmentValueOf(s.Ref());
  // A sweep the ellipse cannot make keeps the whole arc: its ends still become the nodes.
  g_SegmentPart(s.Ref(), against ? t1 : t0, against ? t0 : t1, against ? to : from, against ? from : to, piece);
  if (against) g_ReverseSegment(piece);
  return piece;
}

PolyCore::EndAttributes SegmentAttributesAt(const GraphSegment& s, double ratio) {
  if (!s.attributes) return {NAN, NAN, 0};
  const PolyCore::AttributeTolerances tolerances{PointAttributes::s_GetAttributeTolerance(kovaAttrZ),
                                                 PointAttributes::s_GetAttributeTolerance(kovaAttrM)};
  return PolyCore::AttributesAt(s.attributes->ends, ratio, tolerances);
}

GraphAttributes StretchAttributes(const GraphSegment& host, const GraphSegment& stretch) {
  GraphAttributes out = *host.attributes;
  const SegmentRef whole = host.Ref();
  const double length = SegmentLength(host);
  // Which way the stretch runs along host, told away from its ends.
  const bool along = g_SegmentNearestRatio(whole, SegmentPointAt(stretch, 0.25)) <=
                     g_SegmentNearestRatio(whole, SegmentPointAt(stretch, 0.75));
  double r0 = along ? 0.0 : 1.0, r1 = 1.0 - r0;
  if (length > 0 && std::isfinite(length)) {
    const double middle = g_SegmentNearestRatio(whole, SegmentPointAt(stretch, 0.5));
    const double half = SegmentLength(stretch) / length / 2;
    if (std::isfinite(middle) && std::isfinite(half)) {
      r0 = along ? middle - half : middle + half;
      r1 = along ? middle + half : middle - half;
    }
  }
  // An end on one of host's ends takes that end's values exactly (its ID among them); at the
  // closure of a closed host the direction tells which. Rounding off host's ends is no place
  // inside it.
  const auto place = [&](const WKSPoint& p, double r, bool start) {
    const bool atFrom = p.X == host.ends.from.X && p.Y == host.ends.from.Y;
    const bool atTo = p.X == host.ends.to.X && p.Y == host.ends.to.Y;
    if (atFrom && atTo) return start == along ? 0.0 : 1.0;
    if (atFrom) return 0.0;
    if (atTo) return 1.0;
    constexpr double c_Rounding = 1e-9;
    return r <= c_Rounding ? 0.0 : r >= 1 - c_Rounding ? 1.0 : r;
  };
  out.ends[0] = SegmentAttributesAt(host, place(stretch.ends.from, r0, true));
  out.ends[1] = SegmentAttributesAt(host, place(stretch.ends.to, r1, false));
  return out;
}

}  // namespace KOVA
