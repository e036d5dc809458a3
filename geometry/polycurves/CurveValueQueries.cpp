/*
 * Answers length, midpoint and nearest-point queries for a curve held as an untyped value plus its
 * kind. The kind picks the type the pointer is cast to, with no check that they match, so the
 * caller must pass a true pair. Empty curves are turned away first; Bezier and elliptic values
 * then get a tolerance scope that must stay open through the kernel calls. Results gather in
 * locals, and the caller's outputs are written only once no refusal or miss can follow. Straight
 * lines get the refusal answer of each function.
 */
#include "geometry/polycurves/CurveValueQueries.h"

#include <cmath>

#include "framework/NumericConstants.h"
#include "geometry/core/ToleranceScope.h"
#include "kernel/Vector.h"

namespace KOVA::CurveValueQueries {

namespace {

using PolyCore::SegKind;

// Locals start from this, so a result that the kernel leaves unwritten reads as NaN; the square
// root of a NaN is NaN too.
const double c_NaN = NumericConstants::TheNaN;
// Shares no bit with either mask below, so a query made with it is not refused on account of its
// extension.
constexpr ULONG c_NoExtension = 0;
// A Bezier curve has no embedded extensions (2 and 8); a point has no tangent (1 and 4).
constexpr ULONG c_EmbeddedBits = 2 | 8;
constexpr ULONG c_TangentBits = 1 | 4;

// A circular arc is asked through a copy, as its object holds one: its queries refresh caches.
ArcImpl ArcOf(const void* v) { return *static_cast<const ArcImpl*>(v); }
// Unlike the arc's, this is a reference to the caller's value, which must outlive every use of it.
const BezierCurveImpl& BezierOf(const void* v) { return *static_cast<const BezierCurveImpl*>(v); }
const EllipticArcImpl& EllipticOf(const void* v) { return *static_cast<const EllipticArcImpl*>(v); }

// The scope the Bezier curve class opens, sized by its control polygon (the elliptic arc's is
// its ScopeExtent).
double BezierMagnitude(const BezierCurveImpl& v) { return v.LengthControlPoints(0); }

// With X from 0 to 10 and best 2, an X of 12 still holds and 12.5 does not. A NaN coordinate fails
// every comparison, so the answer is then false.
bool GrownBoxHolds(WKSEnvelope e, const WKSPoint& q, double best) {
  WKS::Normalize(e);  // as the envelope object keeps it
  return q.X >= e.XMin - best && q.X <= e.XMax + best && q.Y >= e.YMin - best && q.Y <= e.YMax + best;
}

// The output point's coordinates: a point with a NaN coordinate leaves it empty.
WKSPoint AsOutput(const WKSPoint& n) {
  // One NaN coordinate makes both NaN, so a half-valid point never gets out.
  return std::isnan(n.X) || std::isnan(n.Y) ? WKSPoint{c_NaN, c_NaN} : n;
}

// The Bezier curve's nearest point on a value whose flags are the object's at the call.
bool BezierPointAndDistance(const BezierCurveImpl& v, ULONG extension, const WKSPoint& q, WKSPoint* nearest,
                            double* along, double* from, bool* right) {
  // Both refusals come before any output is written, so on false the caller's variables are as
  // they were.
  if ((extension & c_EmbeddedBits) || v.IsEmpty()) return false;
  double squared = c_NaN, a = c_NaN;
  bool side = false;
  WKSPoint n{c_NaN, c_NaN};
  if (v.IsPoint()) {
    if (extension & c_TangentBits) return false;
    n = v.m_controlPoints[0];
    const double dx = q.X - n.X, dy = q.Y - n.Y;
    // A control point at (1, 1) and q at (4, 5) give 9 + 16 = 25, so the distance handed back is
    // 5. The side stays false.
    squared = dx * dx + dy * dy;
    a = 0;
  } else {
    // The distance along is asked for whenever the nearest point is, even if the caller wants only
    // the point. PointAndDistance does the same for the other kinds.
    v.QueryPointAndDistance(extension, q, false, nearest ? &n : nullptr, &squared, along || nearest ? &a : nullptr,
                            right ? &side : nullptr);
  }
  if (nearest) *nearest = AsOutput(n);
  if (along) *along = a;
  *from = std::sqrt(squared);
  if (right) *right = side;
  return true;
}

}  // namespace

double Length(SegKind kind, const void* value, ISpatialReference* sr) {
  switch (kind) {
    case SegKind::Arc: {
      ArcImpl v = ArcOf(value);
      return v.IsEmpty() ? c_NaN : v.Length();
    }
    case SegKind::Bezier: {
      const BezierCurveImpl& v = BezierOf(value);
      // Emptiness is settled before the scope, so an empty curve is never asked for its size.
      if (v.IsEmpty()) return c_NaN;
      const ToleranceScope scope(sr, BezierMagnitude(v), false, 0);
      return v.Length(0, 1);
    }
    case SegKind::Elliptic: {
      const EllipticArcImpl& v = EllipticOf(value);
      if (v.IsEmpty()) return c_NaN;
      const ToleranceScope scope(sr, v.ScopeExtent(), false, 0);
      return v.Length(c_NaN, c_NaN, false);
    }
    case SegKind::Line: break;
  }
  return c_NaN;
}

bool Midpoint(SegKind kind, const void* value, ISpatialReference* sr, WKSPoint* point) {
  switch (kind) {
    case SegKind::Arc: {
      ArcImpl v = ArcOf(value);
      if (v.IsEmpty()) return false;
      *point = v.QueryPoint(c_NoExtension, 0.5, true);
      return true;
    }
    case SegKind::Bezier: {
      const BezierCurveImpl& v = BezierOf(value);
      if (v.IsEmpty()) return false;
      const ToleranceScope scope(sr, BezierMagnitude(v), false, 0);
      *point = v.IsPoint() ? v.m_controlPoints[0] : v.QueryPoint(c_NoExtension, 0.5, true);
      return true;
    }
    case SegKind::Elliptic: {
      const EllipticArcImpl& v = EllipticOf(value);
      if (v.IsEmpty()) return false;
      const ToleranceScope scope(sr, v.ScopeExtent(), false, 0);
      WKSPoint p{c_NaN, c_NaN};
      v.QueryPoint(false, c_NoExtension, 0.5, true, p);
      *point = p;
      return true;
    }
    case SegKind::Line: break;
  }
  return false;
}

Measured BoundaryDistance(SegKind kind, const void* value, ISpatialReference* sr, const WKSPoint& q, double best,
                          double noLimit, double* distance, bool* right) {
  // An exact comparison with the caller's own marker: passing the same value as best and noLimit
  // turns the box test off. A NaN marker would never compare equal, so every call would count as
  // limited.
  const bool limited = best != noLimit;
  switch (kind) {
    case SegKind::Arc: {
      ArcImpl v = ArcOf(value);
      if (v.IsEmpty()) return Measured::AskObject;
      // A miss returns before the costlier distance query and leaves *distance and *right
      // unwritten.
      if (limited && !GrownBoxHolds(v.Envelope(), q, best)) return Measured::Miss;
      double squared = c_NaN;
      bool side = false;
      v.QueryPointAndDistance(c_NoExtension, q, false, nullptr, &squared, nullptr, right ? &side : nullptr);
      *distance = std::sqrt(squared);
      if (right) *right = side;
      return Measured::Distance;
    }
    case SegKind::Bezier: {
      // The envelope query settles whether the curve counts as a point under the tolerance in
      // force, and the object measures with that answer: so does its copy here.
      BezierCurveImpl v = BezierOf(value);
      if (v.IsEmpty()) return Measured::AskObject;
      const ToleranceScope scope(sr, BezierMagnitude(v), false, 0);
      if (limited) {
        // Needs the scope above already open, because the point test that follows compares the
        // fresh envelope with the tolerance in force. The flag changes touch only the local copy;
        // without a limit the flags stay as the value holds them.
        v.UpdateEnvelope();
        if (WKS::MaxDimension(v.m_envelope) <= Vector2D::RawTolerance())
          v.m_flags |= BezierCurveImpl::FlagPoint;
        else
          v.m_flags &= ~BezierCurveImpl::FlagPoint;
        if (!GrownBoxHolds(v.m_envelope, q, best)) return Measured::Miss;
      }
      return BezierPointAndDistance(v, c_NoExtension, q, nullptr, nullptr, distance, right) ? Measured::Distance
                                                                                          : Measured::AskObject;
    }
    case SegKind::Elliptic: {
      const EllipticArcImpl& v = EllipticOf(value);
      if (v.IsEmpty() || !std::isfinite(q.X) || !std::isfinite(q.Y)) return Measured::AskObject;
      const ToleranceScope scope(sr, v.ScopeExtent(), false, 0);
      // The box test only rules curves out: a point inside the grown box can still be farther away
      // than best, so the caller must compare the distance itself.
      if (limited && !GrownBoxHolds(v.Envelope(false), q, best)) return Measured::Miss;
      double squared = c_NaN;
      bool side = false;
      v.QueryPointAndDistance(false, c_NoExtension, &q, false, nullptr, &squared, nullptr, right ? &side : nullptr);
      *distance = std::sqrt(squared);
      if (right) *right = side;
      return Measured::Distance;
    }
    case SegKind::Line: break;
  }
  return Measured::AskObject;
}

bool PointAndDistance(SegKind kind, const void* value, ISpatialReference* sr, ULONG extension, const WKSPoint& q,
                      WKSPoint* nearest, double* along, double* from, bool* right) {
  double squared = c_NaN, a = c_NaN;
  bool side = false;
  WKSPoint n{c_NaN, c_NaN};
  WKSPoint* const nearestOut = nearest ? &n : nullptr;
  double* const alongOut = along || nearest ? &a : nullptr;
  bool* const sideOut = right ? &side : nullptr;
  switch (kind) {
    case SegKind::Arc: {
      ArcImpl v = ArcOf(value);
      if (v.IsEmpty()) return false;
      v.QueryPointAndDistance(extension, q, false, nearestOut, &squared, alongOut, sideOut);
      break;
    }
    case SegKind::Bezier: {
      const BezierCurveImpl& v = BezierOf(value);
      if (v.IsEmpty()) return false;
      const ToleranceScope scope(sr, BezierMagnitude(v), false, 0);
      // The helper fills the outputs itself, so this case skips the common ending below, and the
      // scope lasts until it returns.
      return BezierPointAndDistance(v, extension, q, nearest, along, from, right);
    }
    case SegKind::Elliptic: {
      const EllipticArcImpl& v = EllipticOf(value);
      if (v.IsEmpty() || !std::isfinite(q.X) || !std::isfinite(q.Y)) return false;
      const ToleranceScope scope(sr, v.ScopeExtent(), false, 0);
      v.QueryPointAndDistance(false, extension, &q, false, nearestOut, &squared, alongOut, sideOut);
      break;
    }
    case SegKind::Line: return false;
  }
  // Common ending for circular and elliptic arcs. It only copies locals, so it may run after the
  // elliptic scope has closed.
  if (nearest) *nearest = AsOutput(n);
  if (along) *along = a;
  *from = std::sqrt(squared);
  if (right) *right = side;
  return true;
}

}  // namespace KOVA::CurveValueQueries
