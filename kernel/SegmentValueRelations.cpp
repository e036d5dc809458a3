/*
 * Each function switches on the kind in a SegmentRef and hands the typed value to the matching
 * routine: lines go to the static functions of Vector2D, curves to members of their own value
 * class. Circular arcs are copied to a local before they are queried, so the borrowed value is
 * left untouched. A pair of segments is first put in kind order, which leaves one routine to serve
 * both argument orders. Where no routine applies, a distance is NaN and a meeting test answers
 * disjoint.
 */
#include "kernel/SegmentValueRelations.h"

#include <cmath>
#include <utility>

#include "kernel/Vector.h"

namespace KOVA {

bool g_DisjointPtSegValue(const WKSPoint& point, SegmentRef segment) {
  ULONG r = 0;
  switch (segment.kind) {
    case SegKind::Line:
      r = Vector2D::FindRelation(point, segment.AsLine().from, segment.AsLine().to, RelationSideAndPosition, false);
      break;
    case SegKind::Arc: {
      ArcImpl arc = segment.AsArc();  // its queries fill caches
      r = arc.FindRelation(point, RelationSideAndPosition);
      break;
    }
    case SegKind::Bezier: r = segment.AsBezier().FindRelation(point, RelationSideAndPosition); break;
    case SegKind::Elliptic: r = segment.AsElliptic().FindRelation(false, &point, RelationSideAndPosition); break;
  }
  // Both bits must be set for the point to meet the segment. A point on the line's continuation
  // past its end gives OnLine and BeyondEnd, 1 + 64 = 65; masked with 9 that leaves 1, so it is
  // disjoint.
  return (r & (RelationOnLine | RelationWithin)) != (RelationOnLine | RelationWithin);
}

bool g_DisjointEnvSegValue(const WKSEnvelope& envelope, SegmentRef segment) {
  switch (segment.kind) {
    case SegKind::Line: return Vector2D::Disjoint(segment.AsLine().from, segment.AsLine().to, envelope);
    case SegKind::Arc: {
      ArcImpl arc = segment.AsArc();
      return arc.Disjoint(envelope, false);
    }
    case SegKind::Bezier: return segment.AsBezier().Disjoint(envelope);
    case SegKind::Elliptic: return segment.AsElliptic().Disjoint(envelope, false, 0);
  }
  return true;
}

double g_DistancePtSegValue(const WKSPoint& point, SegmentRef segment) {
  switch (segment.kind) {
    case SegKind::Line:
      return Vector2D::Distance(point, segment.AsLine().from, segment.AsLine().to, 0, MetricEuclidean, nullptr);
    case SegKind::Arc: {
      ArcImpl arc = segment.AsArc();  // its queries fill caches
      return arc.Distance(point, 0, MetricEuclidean, nullptr);
    }
    case SegKind::Bezier: {
      // The routine reports a squared distance, hence the root below; starting from NaN keeps an
      // unwritten result from passing as a distance of 0.
      double squared = c_WKSNaN;
      segment.AsBezier().QueryPointAndDistance(0, point, false, nullptr, &squared, nullptr, nullptr);
      return std::sqrt(squared);
    }
    case SegKind::Elliptic: return segment.AsElliptic().Distance(false, point);
  }
  return c_WKSNaN;
}

double g_DistanceEnvSegValue(const WKSEnvelope& envelope, SegmentRef segment) {
  switch (segment.kind) {
    case SegKind::Line: return Vector2D::Distance(segment.AsLine().from, segment.AsLine().to, envelope);
    case SegKind::Arc: {
      ArcImpl arc = segment.AsArc();
      return arc.Distance(envelope);
    }
    case SegKind::Bezier: return segment.AsBezier().Distance(envelope);
    case SegKind::Elliptic: return segment.AsElliptic().Distance(false, envelope);
  }
  return c_WKSNaN;
}

double g_DistanceSegSegValue(SegmentRef a, SegmentRef b) {
  // Canonical order: line, circular arc, Bezier curve, elliptic arc.
  if (static_cast<int>(a.kind) > static_cast<int>(b.kind)) std::swap(a, b);
  // After the swap b's kind is never below a's, so each case handles only its own kind and later
  // ones. An (Elliptic, Line) call arrives here as (Line, Elliptic).
  switch (a.kind) {
    case SegKind::Line: {
      const Ends& l = a.AsLine();
      switch (b.kind) {
        case SegKind::Line: return Vector2D::Distance(l.from, l.to, b.AsLine().from, b.AsLine().to);
        case SegKind::Arc: {
          ArcImpl arc = b.AsArc();
          return arc.Distance(l.from, l.to);
        }
        case SegKind::Bezier: return b.AsBezier().Distance(l.from, l.to);
        case SegKind::Elliptic: return b.AsElliptic().Distance(false, &l.from, &l.to);
      }
      break;
    }
    case SegKind::Arc: {
      ArcImpl arc = a.AsArc();
      if (b.kind == SegKind::Arc) {
        ArcImpl other = b.AsArc();
        return arc.Distance(other);
      }
      if (b.kind == SegKind::Bezier) return b.AsBezier().Distance(arc);
      break;
    }
    case SegKind::Bezier:
      if (b.kind == SegKind::Bezier) return a.AsBezier().Distance(b.AsBezier());
      break;
    // An elliptic arc in first place means the second is elliptic too, and that pair ends in the
    // NaN below, as does a circular arc with an elliptic one.
    case SegKind::Elliptic: break;
  }
  return c_WKSNaN;  // no kernel: the table holds no row for these pairs
}

}  // namespace KOVA
