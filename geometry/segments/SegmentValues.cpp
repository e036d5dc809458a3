#include "geometry/segments/SegmentValues.h"

#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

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
  if (s < v.m_semiMajor) return false;
  return !(s < v.Length(NumericConstants::TheNaN, NumericConstants::TheNaN, false));
}

}  // namespace

bool g_IsShort(SegmentRef segment) {
  switch (segment.kind) {
    case SegKind::Arc: return IsShortArc(segment.AsArc(), GetGlobals()->shortSegmentLength);
    case SegKind::Bezier: {
      const BezierCurveImpl& v = segment.AsBezier();
      return !v.IsEmpty() && v.LengthControlPoints(0) <= Vector2D::ToleranceInForce(NumericConstants::TheNaN);
    }
    case SegKind::Elliptic: return IsShortElliptic(segment.AsElliptic(), GetGlobals()->shortSegmentLength);
    case SegKind::Line: break;
  }
  // NaN on either side is not short: the comparison fails for it.
  const Ends& e = segment.AsLine();
  return std::fabs(e.from.X - e.to.X) + std::fabs(e.from.Y - e.to.Y) <= GetGlobals()->shortSegmentLength;
}

bool g_LineRunsAgainstSweep(const Ends& line) {
  double t = Vector2D::RawTolerance();
  if (std::isnan(t)) t = 0;
  const double d = line.from.X - line.to.X;
  return d > t || (std::fabs(d) <= t && line.from.Y > line.to.Y);
}

bool g_MoveSegmentEnd(SegmentValue& value, const WKSPoint& p, bool from) {
  if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
  switch (static_cast<SegKind>(value.index())) {
    case SegKind::Arc: std::get<ArcImpl>(value).UpdateCenterKeepTangent(p, from); return true;
    case SegKind::Bezier: std::get<BezierCurveImpl>(value).MoveEnd(p, from); return true;
    case SegKind::Elliptic: {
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

}  // namespace KOVA
