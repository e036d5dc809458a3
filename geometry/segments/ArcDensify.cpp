// The segments an arc makes of itself: chords within a deviation, arcs cut at distances or
// into equal lengths, the piece between two distances and the pieces that run left to right.
// Every new segment carries one reference for the caller and the arc's spatial reference; the
// ends' Z, M and ID values are interpolated along the arc by the segment base.
#include <cmath>
#include <utility>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/NewSegments.h"
#include "kernel/Conic.h"

namespace KOVA {

namespace {

using namespace WKS;

constexpr double c_Pi = 3.14159265358979323846;

// The scale an arc's tolerance scope falls back on: the chord of a line arc, else the radius.
double Magnitude(ArcImpl& a) {
  if (a.IsLine()) return Norm(Sub(a.m_to, a.m_from), 2);
  a.UpdateRadius();
  return a.m_radius;
}

// The point of the arc's circle reached by turning its from point about the center: exact at
// angle 0 and free of the averaged radius.
WKSPoint Rotated(const WKSPoint& v, double c, double s) { return {v.X * c - v.Y * s, v.X * s + v.Y * c}; }
WKSPoint Turned(const ArcImpl& a, double angle) {
  return Add(a.m_center, Rotated(Sub(a.m_from, a.m_center), std::cos(angle), std::sin(angle)));
}

}  // namespace

HRESULT Arc::Densify(LONG capacity, double maxDeviation, LONG* count, ILine** lines) {
  if (!count || !lines) return E_POINTER;
  *count = 0;
  if (capacity < 1 || !(maxDeviation >= 0)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ISegment);
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), Magnitude(m_arc), false, 0);
    // Counted in doubles and bounded before anything is made.
    const ThreadGlobals* g = GetGlobals();
    const double n = m_arc.DenseChordCount(capacity, maxDeviation, g->densifyByAngle, g->angularAutoDensifyTolerance);
    if (!(n <= Line::c_MaxPieces)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
    const LONG pieces = static_cast<LONG>(n);
    return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
      std::vector<WKSPoint> points(static_cast<size_t>(pieces) + 1);
      m_arc.DensePoints(pieces, points.data());
      NewSegments<Line> made(static_cast<size_t>(pieces));
      ISpatialReference2* sr = SpatialReference();
      const double step = 1.0 / pieces;
      for (LONG k = 0; k < pieces; ++k) made.Make(points[k], points[k + 1], Share(sr));  // no query per line
      if (Attributes()) InterpolateAttributesForSplitDivide(step, step, true, made.Segments().data(), pieces, false);
      for (LONG k = 0; k < pieces; ++k) lines[k] = made[static_cast<size_t>(k)].AsLine();
      made.HandOut();
      *count = pieces;
      return S_OK;
    });
  });
}

HRESULT Arc::SplitAtDistance(double distance, VARIANT_BOOL asRatio, ISegment** fromPart, ISegment** toPart) {
  if (!fromPart || !toPart) return E_POINTER;
  *fromPart = *toPart = nullptr;
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ISegment);
  m_arc.UpdateRadius();
  m_arc.UpdateAngles();
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    // Inside the guard: the scope allocates, and its failure is an answer like any other.
    ToleranceScope scope(SpatialReference(), Magnitude(m_arc), false, Awareness());
    const double tol = Vector2D::ToleranceOrZero();
    const double length = m_arc.Length();
    const double snap = length > tol ? tol / length : 1e-8;
    double t = distance;
    if (!asRatio && distance > 0) {
      if (!(length > tol)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
      t = distance / length;
    }
    if (std::isnan(t)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
    if (t < snap) t = 0;
    else if (t > 1 - snap) t = 1;
    NewSegments<Arc> made(2);
    Arc& first = made.Make(*this);
    Arc& second = made.Make(*this);
    ArcImpl& a = first.m_arc;
    ArcImpl& b = second.m_arc;
    a.m_flags &= ~ArcImpl::FlagInterior;
    b.m_flags &= ~ArcImpl::FlagInterior;
    const double c = m_arc.m_centralAngle;
    if (m_arc.IsPoint()) {
      // The angles are the point arc's data: they are what is cut.
      a.m_centralAngle = c * t;
      b.m_fromAngle = ArcImpl::WrapAngle(b.m_fromAngle + a.m_centralAngle);
      b.m_centralAngle = c * (1 - t);
      for (ArcImpl* p : {&a, &b}) {
        if (std::fabs(p->m_centralAngle) <= c_Pi) p->m_flags |= ArcImpl::FlagMinor;
        else p->m_flags &= ~ArcImpl::FlagMinor;
      }
    } else {
      WKSPoint at = t == 0 ? m_arc.m_from : t == 1 ? m_arc.m_to : WKSPoint{};
      if (t != 0 && t != 1)
        at = m_arc.IsLine() ? Add(m_arc.m_from, Mul(t, Sub(m_arc.m_to, m_arc.m_from))) : Turned(m_arc, t * c);
      a.m_to = at;
      b.m_from = at;
      if (!m_arc.IsLine()) {
        const double head = std::fabs(t * c);
        a.m_flags = head < c_Pi ? (a.m_flags | ArcImpl::FlagMinor) : (a.m_flags & ~ArcImpl::FlagMinor);
        b.m_flags = std::fabs(c) - head < c_Pi ? (b.m_flags | ArcImpl::FlagMinor) : (b.m_flags & ~ArcImpl::FlagMinor);
        a.m_flags &= ~ArcImpl::FlagAnglesCached;
        b.m_flags &= ~ArcImpl::FlagAnglesCached;
      }
    }
    InterpolateAttributesForSplit(t, true, first, second);
    *fromPart = first.AsSegment();
    *toPart = second.AsSegment();
    made.HandOut();
    return S_OK;
  });
}

HRESULT Arc::SplitDivideLength(double offset, double length, VARIANT_BOOL asRatio, LONG* count, ISegment** pieces) {
  if (!count || !pieces) return E_POINTER;
  *count = 0;
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ISegment);
  m_arc.UpdateRadius();
  m_arc.UpdateAngles();
  const double L = m_arc.Length();
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    // Inside the guard: the scope allocates, and its failure is an answer like any other.
    ToleranceScope scope(SpatialReference(), m_arc.IsLine() ? L : m_arc.m_radius, false, Awareness());
    const double tol = Vector2D::ToleranceOrZero();
    if (!(L > tol)) {
      // Too short to cut: the arc itself, once.
      pieces[0] = (new Arc(*this))->AsSegment();
      *count = 1;
      return S_OK;
    }
    // Ratios from here on; ends within the tolerance of the arc's ends move onto them.
    const double snap = tol / L;
    double first = asRatio ? offset : offset / L;
    double step = asRatio ? length : length / L;
    if (step < snap) step = 0;
    else if (step > 1 - snap) step = 1;
    if (first > 1 - snap) first = 1;
    else if (first <= snap) first = step;  // a cut at the very start moves one piece on
    if (step > 1 - first) step = 1 - first;
    double n = 1;
    if (!(first >= 1 || step >= 1)) {
      if (step <= 0) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
      // In doubles, before anything is made: NaN and counts beyond the limit are refused alike.
      n = std::ceil((1 - snap - first) / step) + 1;
      if (!(n <= Line::c_MaxPieces)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
    }
    const LONG k = static_cast<LONG>(n);
    NewSegments<Segment> made(static_cast<size_t>(k));
    ISpatialReference2* sr = SpatialReference();
    if (k == 1) {
      made.Make<Arc>(*this);  // one piece is the arc itself, whatever its sweep
    } else {
      const double c = m_arc.m_centralAngle;
      WKSPoint previous = m_arc.m_from;
      double at = 0;
      for (LONG i = 0; i < k; ++i) {
        const double cut = i + 1 < k ? first + i * step : 1;
        WKSPoint next = m_arc.m_to;
        if (i + 1 < k)
          next = m_arc.IsLine() ? Vector2D::QueryPoint(m_arc.m_from, m_arc.m_to, kovaExtendEmbedded, cut, true)
                                : m_arc.QueryPoint(kovaExtendEmbedded, cut, true);
        if (m_arc.IsLine())
          made.Make<Line>(previous, next, Share(sr));
        else
          made.Make<Arc>(ArcImpl::Piece(m_arc, previous, next, (cut - at) * c), sr);
        previous = next;
        at = cut;
      }
    }
    std::vector<ISegment*> segments = made.Segments();
    InterpolateAttributesForSplitDivide(first, step, true, segments.data(), k, false);
    for (LONG i = 0; i < k; ++i) pieces[i] = segments[static_cast<size_t>(i)];
    made.HandOut();
    *count = k;
    return S_OK;
  });
}

HRESULT Arc::GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) {
  if (!subcurve) return E_POINTER;
  *subcurve = nullptr;
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  if (std::isnan(fromDistance) || std::isnan(toDistance)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ICurve);
  const bool swapped = toDistance < fromDistance;
  double d1 = std::fmax(swapped ? toDistance : fromDistance, 0.0);
  double d2 = std::fmax(swapped ? fromDistance : toDistance, 0.0);
  m_arc.UpdateRadius();
  m_arc.UpdateAngles();
  bool ratio = asRatio != 0;
  if (m_arc.IsPoint() && !ratio) {
    // A point arc has no length: any distance past its start is its end.
    d1 = d1 > 0 ? 1 : 0;
    d2 = d2 > 0 ? 1 : 0;
    ratio = true;
  }
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    NewSegments<Arc> made(1);
    Arc& part = made.Make(static_cast<ISpatialReference*>(SpatialReference()));
    ArcImpl& p = part.m_arc;
    const double L = m_arc.Length();
    double r1 = d1, r2 = d2;
    {
      ToleranceScope scope(SpatialReference(), Magnitude(m_arc), false, Awareness());
      const double tol = Vector2D::ToleranceOrZero();
      if (!ratio) {
        const bool measurable = L > tol;
        r1 = measurable ? d1 / L : 0;
        r2 = measurable ? d2 / L : 0;
      }
      r1 = std::fmin(r1, 1.0);
      r2 = std::fmin(r2, 1.0);
      if (m_arc.IsLine()) {
        p = m_arc;
        p.m_from = Add(m_arc.m_from, Mul(r1, Sub(m_arc.m_to, m_arc.m_from)));
        p.m_to = Add(m_arc.m_from, Mul(r2, Sub(m_arc.m_to, m_arc.m_from)));
        p.m_flags = ArcImpl::FlagLine;
      } else {
        const double c = m_arc.m_centralAngle;
        double o1 = 0, o2 = 0;
        if (c != 0) {
          o1 = ratio ? std::fmin(d1, 1.0) * c : std::fmin(d1, L) / std::copysign(m_arc.m_radius, c);
          o2 = ratio ? std::fmin(d2, 1.0) * c : std::fmin(d2, L) / std::copysign(m_arc.m_radius, c);
        }
        p.PutCoordsByAngle(m_arc.m_center, m_arc.m_fromAngle + o1, o2 - o1, m_arc.m_radius);
        // No sweep tells no direction: the piece keeps the arc's.
        if (o2 == o1) p.m_flags = (p.m_flags & ~ArcImpl::FlagCCW) | (m_arc.m_flags & ArcImpl::FlagCCW);
      }
    }
    if (m_arc.IsLine() || m_arc.m_radius > 0) {
      // Ends within the tolerance of the arc's ends become those ends.
      ToleranceScope scope(SpatialReference(), m_arc.IsLine() ? L : m_arc.m_radius, false, 0);
      const double tol = Vector2D::ToleranceOrZero();
      const bool isShort = Norm(Sub(p.m_to, p.m_from), 2) <= tol;
      bool snapped = false;
      for (const bool atFrom : {true, false}) {
        const WKSPoint& end = atFrom ? m_arc.m_from : m_arc.m_to;
        WKSPoint& near = atFrom ? p.m_from : p.m_to;
        if (ArcImpl::SamePoint(near, end) || !(Norm(Sub(near, end), 0) <= tol)) continue;
        near = end;
        if (isShort) (atFrom ? p.m_to : p.m_from) = end;
        (atFrom ? r1 : r2) = atFrom ? 0 : 1;
        snapped = true;
      }
      if (snapped && !isShort) p.UpdateCenterFromEndpoints(-1.0);
    }
    InterpolateAttributesForSubsegment(r1, true, r2 - r1, true, true, part.AsSegment(), false);
    if (swapped) {
      p.ReverseOrientation();
      part.ReverseAttributes();
    }
    if ((m_arc.m_flags & ArcImpl::FlagInterior) && !p.IsLine()) {
      double along = NumericConstants::TheNaN;
      p.QueryPointAndDistance(kovaNoExtension, m_arc.m_interior, true, nullptr, nullptr, &along, nullptr);
      p.m_interior = along > 0 && along < 1 ? m_arc.m_interior : p.QueryPoint(kovaNoExtension, 0.5, true);
      p.m_flags |= ArcImpl::FlagInterior;
    }
    *subcurve = static_cast<ICurve3*>(&part);
    made.HandOut();
    return S_OK;
  });
}

HRESULT Arc::SplitYMonotonicEx(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed,
                               ITopologicalSegment2** parents) {
  if (!count || !pieces || !reversed) return E_POINTER;
  *count = 0;
  return vxGuard(this, IID_ITopologicalSegment, [&]() -> HRESULT {
    ArcImpl parts[ArcImpl::c_YMonotonicRoom];
    bool turned[ArcImpl::c_YMonotonicRoom] = {};
    double bounds[ArcImpl::c_YMonotonicRoom + 1];
    int n = 0;
    if (!m_arc.IsLine() && !m_arc.IsPoint() && !m_arc.IsEmpty()) {
      // Only a proper arc is cut: under the spatial reference's tolerance where none is in force.
      m_arc.UpdateRadius();
      ToleranceScope scope(SpatialReference(), m_arc.m_radius, false, 0);
      n = m_arc.SplitYMonotonic(parts, turned, bounds);
    } else {
      n = m_arc.SplitYMonotonic(parts, turned, bounds);
    }
    if (n == 1) {
      // Nothing to cut: the arc itself, turned in place when it runs right to left (callers
      // expect the segment they passed, reoriented).
      if (turned[0]) {
        m_arc = parts[0];
        ReverseAttributes();
      }
      reversed[0] = turned[0] ? VARIANT_TRUE : VARIANT_FALSE;
      pieces[0] = static_cast<ITopologicalSegment2*>(this);
      AddRef();
      if (parents) parents[0] = nullptr;
      *count = 1;
      return S_OK;
    }
    // Made in order along the arc; handed out as from -> first cut, last cut -> to, then the
    // piece between the cuts.
    NewSegments<Arc> made(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      ArcImpl along = parts[i];
      if (turned[i]) along.ReverseOrientation();
      Arc& piece = made.Make(along, SpatialReference());
      InterpolateAttributesForSubsegment(bounds[i], true, bounds[i + 1] - bounds[i], true, true, piece.AsSegment(),
                                         false);
      if (turned[i]) {
        piece.m_arc = parts[i];
        piece.ReverseAttributes();
      }
    }
    const int order[3] = {0, n - 1, 1};
    for (int i = 0; i < n; ++i) {
      const int k = order[i];
      reversed[i] = turned[k] ? VARIANT_TRUE : VARIANT_FALSE;
      pieces[i] = static_cast<ITopologicalSegment2*>(&made[static_cast<size_t>(k)]);
      if (parents) {
        parents[i] = static_cast<ITopologicalSegment2*>(this);
        AddRef();
      }
    }
    made.HandOut();
    *count = n;
    return S_OK;
  });
}

}  // namespace KOVA
