/*
 * Answers questions about a segment from its value alone and changes such values in place, with no
 * segment object involved. Code that only reads takes a SegmentRef view and switches on its kind.
 * Code that changes takes an owned SegmentValue and casts the variant's index to SegKind, so the
 * order of the alternatives must match that enum. In each switch the line case breaks out and is
 * handled below it. Circular arcs are copied before their cached radius and angles are refreshed,
 * while elliptic arcs refresh theirs through a const reference.
 */
#include "geometry/segments/SegmentValues.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/segments/SegmentPairs.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

// The chord counts only for a line arc or a minor arc. With s = 0.01, an almost full circle of
// radius 100 whose ends lie 0.001 apart skips that test and then fails on its radius.
bool IsShortArc(ArcImpl v, double s) {
  if (v.IsEmpty()) return false;
  if (v.IsPoint()) return true;
  if ((v.IsLine() || v.IsMinor()) && WKS::Norm(WKS::Sub(v.m_from, v.m_to), MetricL1) <= s) return true;
  if (v.IsLine()) return false;
  v.UpdateRadius();
  return v.m_radius <= s && v.Length() <= s;
}

bool IsShortElliptic(const EllipticArcImpl& v, double s) {
  if (v.IsEmpty()) return false;
  v.UpdateVs();
  v.UpdateAxesClassic();
  if (v.IsPoint()) return true;
  // The chord is the same in standard position.
  if (v.IsMinor() && WKS::Distance(v.m_from, v.m_to) <= s) return true;
  // Comparing the semi-major axis first avoids measuring the length of an ellipse that is already
  // too large.
  if (s < v.m_semiMajor) return false;
  return !(s < v.Length(NumericConstants::TheNaN, NumericConstants::TheNaN, false));
}

}  // namespace

bool g_IsShort(SegmentRef segment) {
  switch (segment.kind) {
    case SegKind::Arc: return IsShortArc(segment.AsArc(), GetGlobals()->shortSegmentLength);
    case SegKind::Bezier: {
      const BezierCurveImpl& v = segment.AsBezier();
      // With no tolerance in force the NaN default comes back, and the comparison fails for it.
      return !v.IsEmpty() && v.LengthControlPoints(0) <= Vector2D::ToleranceInForce(NumericConstants::TheNaN);
    }
    case SegKind::Elliptic: return IsShortElliptic(segment.AsElliptic(), GetGlobals()->shortSegmentLength);
    case SegKind::Line: break;
  }
  // NaN on either side is not short: the comparison fails for it.
  const Ends& e = segment.AsLine();
  // The L1 length is never below the Euclidean one: ends 3 and 4 apart measure 7 here, but 5 in
  // g_SegmentLength.
  return std::fabs(e.from.X - e.to.X) + std::fabs(e.from.Y - e.to.Y) <= GetGlobals()->shortSegmentLength;
}

bool g_LineRunsAgainstSweep(const Ends& line) {
  double t = Vector2D::RawTolerance();
  // Left as NaN, the tolerance would fail both comparisons below and even an exactly vertical line
  // would never count as turned.
  if (std::isnan(t)) t = 0;
  const double d = line.from.X - line.to.X;
  // With t = 0.1, a line from (5.05, 2) to (5, 1) counts as vertical and is turned because it
  // starts higher.
  return d > t || (std::fabs(d) <= t && line.from.Y > line.to.Y);
}

bool g_MoveSegmentEnd(SegmentValue& value, const WKSPoint& p, bool from) {
  if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
  switch (static_cast<SegKind>(value.index())) {
    case SegKind::Arc: std::get<ArcImpl>(value).UpdateCenterKeepTangent(p, from); return true;
    case SegKind::Bezier: std::get<BezierCurveImpl>(value).MoveEnd(p, from); return true;
    case SegKind::Elliptic: {
      // The refit runs on a copy, so a failure leaves the caller's value as it was.
      EllipticArcImpl next = std::get<EllipticArcImpl>(value);
      if (!next.UpdateCenterKeepTangent(p, from)) return false;
      value = next;
      return true;
    }
    case SegKind::Line: break;
  }
  Ends& e = std::get<Ends>(value);
  (from ? e.from : e.to) = p;
  return true;
}

PointAttributes g_SegmentAttributesAt(const SegmentAttributes& ends, double ratio) {
  PointAttributes out = PointAttributes::Empty();
  ends.InterpolateAttributes(ratio, true, out);
  return out;
}

WKSPoint g_SegmentNearestPlace(SegmentRef segment, const SegmentAttributes& ends, const WKSPoint& point,
                               PointAttributes& attributes) {
  WKSPoint nearest{c_WKSNaN, c_WKSNaN};
  const double ratio = g_SegmentNearestRatio(segment, point, &nearest);
  // A Bezier curve that is a point takes the start's attributes directly, and the ratio is not
  // used.
  attributes = segment.kind == SegKind::Bezier && segment.AsBezier().IsPoint() ? ends.from
                                                                                : g_SegmentAttributesAt(ends, ratio);
  return nearest;
}

SegmentValue g_SegmentValueOf(SegmentRef segment) {
  switch (segment.kind) {
    case SegKind::Arc: return segment.AsArc();
    case SegKind::Bezier: return segment.AsBezier();
    case SegKind::Elliptic: return segment.AsElliptic();
    case SegKind::Line: break;
  }
  return segment.AsLine();
}

bool g_IsEmptyCurve(SegmentRef segment) {
  switch (segment.kind) {
    case SegKind::Arc: return segment.AsArc().IsEmpty();
    case SegKind::Bezier: return segment.AsBezier().IsEmpty();
    case SegKind::Elliptic: return segment.AsElliptic().IsEmpty();
    case SegKind::Line: break;
  }
  return false;
}

double g_SegmentLength(SegmentRef segment) {
  switch (segment.kind) {
    case SegKind::Arc: {
      ArcImpl arc = segment.AsArc();  // its queries refresh the caches of a copy
      return arc.Length();
    }
    case SegKind::Bezier: return segment.AsBezier().Length(0, 1);
    case SegKind::Elliptic: return segment.AsElliptic().Length(NumericConstants::TheNaN, NumericConstants::TheNaN, false);
    case SegKind::Line: break;
  }
  return WKS::Norm(WKS::Sub(segment.AsLine().to, segment.AsLine().from), MetricEuclidean);
}

// Only the geometry turns. Attributes of the ends are kept apart from the value, so a caller
// holding them must swap them itself.
void g_ReverseSegment(SegmentValue& value) {
  switch (static_cast<SegKind>(value.index())) {
    case SegKind::Arc: std::get<ArcImpl>(value).ReverseOrientation(); return;
    case SegKind::Bezier: std::get<BezierCurveImpl>(value).ReverseOrientation(); return;
    case SegKind::Elliptic: std::get<EllipticArcImpl>(value).ReverseOrientation(); return;
    case SegKind::Line: break;
  }
  Ends& e = std::get<Ends>(value);
  std::swap(e.from, e.to);
}

bool g_SegmentPart(SegmentRef segment, double t0, double t1, const WKSPoint& from, const WKSPoint& to,
                   SegmentValue& part) {
  // The lower bound for hi is lo, so the part never runs backwards: t0 = 0.7 with t1 = 0.4 gives
  // 0.7 for both.
  const double lo = std::clamp(t0, 0.0, 1.0), hi = std::clamp(t1, lo, 1.0);
  switch (segment.kind) {
    case SegKind::Arc: {
      ArcImpl host = segment.AsArc();
      host.UpdateRadius();
      host.UpdateAngles();
      // On a circle, length and angle are proportional: ratios 0.25 to 0.75 of a half turn give a
      // quarter turn. The angles must be refreshed before m_centralAngle is read.
      part = ArcImpl::Piece(host, from, to, (hi - lo) * host.m_centralAngle);
      return true;
    }
    case SegKind::Bezier: {
      const BezierCurveImpl& host = segment.AsBezier();
      // Ratios of length are not curve parameters, so each is converted first. The whole range
      // copies the host and avoids that rounding.
      BezierCurveImpl piece = lo == 0 && hi == 1 ? host : host.PartOf(host.Parameter(lo, true), host.Parameter(hi, true));
      piece.PutCoordsEx(&from, &to);
      part = piece;
      return true;
    }
    case SegKind::Elliptic: {
      const EllipticArcImpl& host = segment.AsElliptic();
      host.UpdateVs();
      // The sweep from the from parameter to the point at a ratio of the length.
      const auto sweepAt = [&host](double ratio) {
        // Both ends of the range are answered exactly, without the conversion from distance to
        // parameter.
        if (ratio <= 0) return 0.0;
        if (ratio >= 1) return host.m_centralV;
        return host.DeltaVFromStart(host.GetVAtDistance(host.m_fromV, ratio, true));
      };
      EllipticArcImpl piece = host;
      // The result goes to a local piece, and part is assigned only on success.
      if (!host.PartOf(sweepAt(lo), sweepAt(hi), &from, &to, host.IsCCW(), piece)) return false;
      part = piece;
      return true;
    }
    case SegKind::Line: break;
  }
  part = Ends{from, to};
  return true;
}

}  // namespace KOVA
