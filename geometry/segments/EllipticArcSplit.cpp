// The segments an elliptic arc makes of itself: chords within a deviation (or a parameter step
// in angle mode), arcs cut at distances or into equal lengths, the piece between two distances,
// the pieces on which x is monotone for the planar sweep, and the pieces into which two
// overlapping arcs of one ellipse break. Every new segment carries one reference for the caller
// and the arc's spatial reference; the ends' Z, M and ID values are interpolated by the segment
// base. Counts are fixed before anything is made, and a failure part-way hands out nothing.
#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "framework/ThreadGlobals.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/DenseAttributes.h"
#include "geometry/segments/EllipticArc.h"
#include "geometry/segments/Line.h"
#include "geometry/segments/NewSegments.h"
#include "geometry/segments/SegmentGeneric.h"
#include "geometry/segments/OverlapSegments.h"
#include "kernel/WKSOps.h"

namespace KOVA {

namespace {

constexpr unsigned short c_msgBadDivision = 350;
// The most pieces SplitDivideLength makes; more are refused before the caller's array is
// written, as the count alone would overrun any array a caller could size for it.
constexpr double c_MaxDividePieces = Line::c_MaxPieces;

// The XY tolerance in force; none counts as 0, so that only exact coincidence is within it.
double ToleranceOrZero() {
  const double t = Vector2D::RawTolerance();
  return t >= 0 ? t : 0;
}

// The extent of an arc's tolerance scope: twice its semi-major axis.
double Extent(const EllipticArcImpl& a) {
  a.UpdateAxesClassic();
  return 2 * a.m_semiMajor;
}

// Whether the ends carry values worth interpolating: a mask at either end, and not both ends
// entirely empty (Z and M NaN, ID 0).
bool HasAttributeValues(const SegmentAttributes* r) { return DenseAttributes::Carried(r); }


}  // namespace

HRESULT EllipticArc::Densify(LONG capacity, double maxDeviation, LONG* count, ILine** lines) {
  if (!count || !lines) return E_POINTER;
  *count = 0;
  // The caller's array holds capacity entries: none to clear when it holds none.
  if (capacity <= 0) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
  lines[0] = nullptr;
  if (!(maxDeviation >= 0)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ISegment);
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    ISpatialReference2* sr = SpatialReference();
    if (m_arc.IsPoint()) {
      Line* line = new Line(m_arc.m_from, m_arc.m_to, static_cast<ISpatialReference*>(sr));
      ISegment* one = static_cast<ITopologicalSegment2*>(line);
      InterpolateAttributesForSplitDivide(1, 1, true, &one, 1, false);
      lines[0] = line->AsLine();
      *count = 1;
      return S_OK;
    }
    ToleranceScope scope(sr, Extent(m_arc), false, Awareness());
    m_arc.UpdateVs();
    m_arc.UpdateEllipseEnd(false);
    if (m_arc.IsLine()) {
      // The chord itself, with the arc's end values: the line divides itself.
      NewSegments<Line> held(1);
      Line& chord = held.Make(m_arc.m_from, m_arc.m_to, static_cast<ISpatialReference*>(sr));
      if (HasAttributeValues(Attributes())) {
        _kovaPointAttributes f{}, t{};
        QueryAttributes(VARIANT_TRUE, VARIANT_TRUE, &f, &t);
        chord.PutAttributes(VARIANT_TRUE, VARIANT_TRUE, &f, &t);
      }
      return chord.Densify(capacity, maxDeviation, count, lines);
    }
    // The places first (the value's, p points), then the lines between the ones computed.
    const bool byAngle = GetGlobals()->densifyByAngle;
    const double chords = m_arc.DenseChordCount(capacity, maxDeviation, byAngle);
    if (!(chords <= Line::c_MaxPieces)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ISegment);
    const ULONG p = static_cast<ULONG>(chords) + 1;
    std::vector<WKSPoint> points(p);
    const bool values = HasAttributeValues(Attributes());
    std::vector<double> vs(values || maxDeviation == 0 ? p : 0);
    m_arc.DensePoints(p, maxDeviation == 0, points.data(), vs.empty() ? nullptr : vs.data());
    NewSegments<Line> held(p - 1);
    // The ends' ratios along the arc, for the attribute values alone.
    const bool keepRatios = values || maxDeviation == 0;
    std::vector<double> ratios;
    if (keepRatios) {
      ratios.reserve(p);
      ratios.push_back(0);
    }
    const double length = values && maxDeviation != 0 ? m_arc.Length(NAN, NAN, false) : 0;
    ULONG last = 0;
    for (ULONG k = 1; k < p; ++k) {
      if (std::isnan(points[k].X)) continue;
      held.Make(points[last], points[k], Share(sr));
      if (maxDeviation == 0)
        ratios.push_back(vs[k]);
      else if (values)
        ratios.push_back(k + 1 == p || !(length > 0) ? 1 : m_arc.Length(m_arc.m_fromV, vs[k], true) / length);
      last = k;
    }
    const ULONG made = static_cast<ULONG>(held.size());
    if (values) {
      std::vector<ISegment*> segments(made);
      for (ULONG i = 0; i < made; ++i) segments[i] = held.Segment(i);
      InterpolateAttributesAtDistances(made, ratios.data(), true, segments.data());
    }
    for (ULONG i = 0; i < made; ++i) lines[i] = held[i].AsLine();
    held.HandOut();
    *count = static_cast<LONG>(made);
    return S_OK;
  });
}

HRESULT EllipticArc::SplitDivideLength(double offset, double length, VARIANT_BOOL asRatio, LONG* count,
                                      ISegment** pieces) {
  if (!count || !pieces) return E_POINTER;
  *count = 0;
  if (m_arc.IsEmpty()) {
    pieces[0] = nullptr;
    return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ISegment);
  }
  if (m_arc.IsPoint() && !asRatio) return Error(VX_S_NO_POINT, c_msgNoDirection, 0, IID_ISegment);
  return vxGuard(this, IID_ISegment, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), Extent(m_arc), false, Awareness());
    m_arc.UpdateVs();
    const double L = m_arc.Length(NAN, NAN, false);
    const double tol = ToleranceOrZero();
    const double total = asRatio ? 1 : L;
    // Ends within the tolerance of the to point are at it, in the caller's units.
    const double slack = !(L >= tol) || !(L > 0) ? 0 : asRatio ? tol / L : tol;
    if (!(offset >= 0) || !(length > 0) || !(offset <= total + slack))
      return Error(E_INVALIDARG, c_msgBadDivision, 0, IID_ISegment);
    // Counted in doubles before anything is made or written: NaN and huge counts alike.
    double n = std::ceil((total - slack - offset) / length) + 1;
    if (!(n >= 1)) n = 1;
    if (!(n <= c_MaxDividePieces)) return Error(E_INVALIDARG, c_msgBadDivision, 0, IID_ISegment);
    const LONG k = static_cast<LONG>(n);
    // The pieces' bounds as sweeps from the from parameter, in the arc's direction.
    std::vector<double> bounds(static_cast<size_t>(k) + 1);
    bounds[0] = 0;
    for (LONG i = 1; i < k; ++i) {
      const double V = m_arc.GetVAtDistance(m_arc.m_fromV, offset + (i - 1) * length, asRatio != 0);
      const double sweep = i == 1 && offset == 0 ? 0 : m_arc.DeltaVFromStart(V);
      bounds[size_t(i)] = std::fabs(sweep) < std::fabs(bounds[size_t(i) - 1]) ? bounds[size_t(i) - 1] : sweep;
    }
    bounds[size_t(k)] = m_arc.m_centralV;
    NewSegments<EllipticArc> held(static_cast<size_t>(k));
    ISpatialReference* sr = SpatialReference();
    for (LONG i = 0; i < k; ++i) {
      EllipticArc& piece = held.Make(sr);
      // The pieces join exactly and start and end where the arc does.
      const WKSPoint from = i == 0 ? m_arc.m_from : held[size_t(i) - 1].m_arc.m_to;
      if (!m_arc.PartOf(bounds[size_t(i)], bounds[size_t(i) + 1], &from, i + 1 == k ? &m_arc.m_to : nullptr,
                  m_arc.IsCCW(), piece.m_arc))
        return Error(E_UNEXPECTED, c_msgBadValue, 0, IID_ISegment);
    }
    std::vector<ISegment*> segments(static_cast<size_t>(k));
    for (LONG i = 0; i < k; ++i) segments[size_t(i)] = held.Segment(size_t(i));
    // In ratios: the length is known here, whatever the segment's own measure answers.
    if (asRatio || L > 0)
      InterpolateAttributesForSplitDivide(asRatio ? offset : offset / L, asRatio ? length : length / L, true,
                                          segments.data(), k, false);
    for (LONG i = 0; i < k; ++i) pieces[i] = segments[size_t(i)];
    held.HandOut();
    *count = k;
    return S_OK;
  });
}

HRESULT EllipticArc::SplitAtDistance(double distance, VARIANT_BOOL asRatio, ISegment** fromPart, ISegment** toPart) {
  if (!fromPart || !toPart) return E_POINTER;
  *fromPart = *toPart = nullptr;
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ISegment);
  // A piece length of at least the arc's own leaves room for one cut only: two pieces at most.
  double pieceLength = 2;
  if (!asRatio) {
    ToleranceScope scope(SpatialReference(), Extent(m_arc), false, 0);
    pieceLength = std::fmax(5 * m_arc.m_semiMajor, 2 * m_arc.Length(NAN, NAN, false));
    if (!(pieceLength > 0)) pieceLength = 1;
  }
  ISegment* two[2] = {nullptr, nullptr};
  LONG count = 0;
  const HRESULT hr = SplitDivideLength(distance, pieceLength, asRatio, &count, two);
  if (FAILED(hr) || count == 0) {
    for (ISegment* s : two)
      if (s) s->Release();
    return hr;
  }
  *fromPart = two[0];
  *toPart = count > 1 ? two[1] : nullptr;
  return hr;
}

HRESULT EllipticArc::GetSubcurve(double fromDistance, double toDistance, VARIANT_BOOL asRatio, ICurve** subcurve) {
  if (!subcurve) return E_POINTER;
  *subcurve = nullptr;  // nothing is handed out on failure
  if (m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ICurve);
  if (std::isnan(fromDistance) || std::isnan(toDistance)) return Error(VX_E_BAD_VALUE, c_msgBadValue, 0, IID_ICurve);
  const double d1 = std::fmax(fromDistance, 0), d2 = std::fmax(toDistance, 0);
  return vxGuard(this, IID_ICurve, [&]() -> HRESULT {
    NewSegments<EllipticArc> held(1);
    EllipticArc& part = held.Make(static_cast<ISpatialReference*>(SpatialReference()));
    ToleranceScope scope(SpatialReference(), Extent(m_arc), false, Awareness());
    m_arc.UpdateVs();
    HRESULT hr = S_OK;
    if (m_arc.IsPoint() && !asRatio) {
      // No length to measure on: the whole point ellipse.
      part.m_arc.PutCoordsByAngle(true, m_arc.m_center, m_arc.m_fromV, 2 * 3.14159265358979323846, m_arc.m_rotation,
                                  0, m_arc.m_axisRatio, true);
      hr = VX_S_NO_POINT;
    } else {
      const double L = m_arc.Length(NAN, NAN, false);
      const double tol = ToleranceOrZero();
      // The point at a distance and its sweep from the from parameter, in the arc's direction.
      const auto at = [&](double d, WKSPoint& p) {
        if (d == 0) {
          p = m_arc.m_from;
          return 0.0;
        }
        if (asRatio ? d == 1 : std::fabs(d - L) <= tol) {
          p = m_arc.m_to;
          return m_arc.m_centralV;
        }
        const double V = m_arc.GetVAtDistance(m_arc.m_fromV, d, asRatio != 0);
        m_arc.GetPointAtV(V, p);
        m_arc.TransformFromEllipseStd(p);
        return m_arc.DeltaVFromStart(V);
      };
      WKSPoint start{}, end{};
      const double b1 = at(d1, start), b2 = at(d2, end);
      // The orientation is the arc's, reversed when to < from.
      if (!m_arc.PartOf(b1, b2, &start, &end, m_arc.IsCCW() != (d2 < d1), part.m_arc))
        return Error(E_UNEXPECTED, c_msgBadValue, 0, IID_ICurve);
      if (asRatio || L > 0)
        InterpolateAttributesForSubsegment(asRatio ? d1 : d1 / L, true, asRatio ? d2 - d1 : (d2 - d1) / L, true, true,
                                           part.AsSegment(), false);
    }
    *subcurve = static_cast<ICurve3*>(&part);
    held.HandOut();
    return hr;
  });
}

HRESULT EllipticArc::SplitYMonotonic(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed) {
  return SplitYMonotonicEx(count, pieces, reversed, nullptr);
}

HRESULT EllipticArc::SplitYMonotonicEx(LONG* count, ITopologicalSegment** pieces, VARIANT_BOOL* reversed,
                                       ITopologicalSegment2** parents) {
  if (!count || !pieces || !reversed) return E_POINTER;
  *count = 0;
  if (m_arc.IsEmpty()) return EmptyError(IID_ITopologicalSegment);
  return vxGuard(this, IID_ITopologicalSegment, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), ScopeExtent(), false, 0);
    EllipticArcImpl parts[EllipticArcImpl::c_YMonotonicRoom];
    bool turned[EllipticArcImpl::c_YMonotonicRoom] = {};
    const LONG n = m_arc.SplitYMonotonic(parts, turned);
    if (n < 0) return Error(E_UNEXPECTED, c_msgBadValue, 0, IID_ITopologicalSegment);
    if (n == 0) return S_OK;  // a point arc: nothing to sweep
    if (n == 1) {
      // Already monotone: the arc itself, turned in place when it runs against the sweep
      // (callers expect the segment they passed, reoriented).
      if (turned[0]) ReverseOrientation();
      reversed[0] = turned[0] ? VARIANT_TRUE : VARIANT_FALSE;
      pieces[0] = static_cast<ITopologicalSegment2*>(this);
      AddRef();
      if (parents) parents[0] = nullptr;
      *count = 1;
      return S_OK;
    }
    NewSegments<EllipticArc> held(static_cast<size_t>(n));
    ISpatialReference* sr = SpatialReference();
    for (LONG i = 0; i < n; ++i) held.Make(sr).m_arc = parts[i];
    for (LONG i = 0; i < n; ++i) {
      reversed[i] = turned[i] ? VARIANT_TRUE : VARIANT_FALSE;
      pieces[i] = held.Topological(static_cast<size_t>(i));
      if (parents) {
        parents[i] = static_cast<ITopologicalSegment2*>(this);
        AddRef();
      }
    }
    held.HandOut();
    *count = n;
    return S_OK;
  });
}

HRESULT EllipticArc::BreakOverlap(ITopologicalSegment* other, ITopologicalSegment* source, ITopologicalSegment** pieces,
                                  LONG* configuration) {
  if (!other || !pieces || !configuration) return E_POINTER;
  kovaGeometryType type = kovaGeometryNull;
  EllipticArc* that = nullptr;
  // Only our own elliptic arcs hand over their values; any other segment goes the generic way,
  // through its interfaces.
  if (FAILED(other->get_GeometryType(&type)) || type != kovaGeometryEllipticArc ||
      !(that = g_OwnSegment<EllipticArc>(other)))
    return Segment::BreakOverlap(other, source, pieces, configuration);
  for (int i = 0; i < 3; ++i) pieces[i] = nullptr;
  if (m_arc.IsEmpty() || that->m_arc.IsEmpty()) return EmptyError(IID_ITopologicalSegment);

  return vxGuard(this, IID_ITopologicalSegment, [&]() -> HRESULT {
    ToleranceScope scope(SpatialReference(), ScopeExtent(), false, Awareness());
    OverlapPieces cut;
    const HRESULT hr = g_BreakOverlapElarcElarc(m_arc, that->m_arc, cut);
    if (hr == E_NOTIMPL) return PendingAnswer(this, IID_ITopologicalSegment);
    if (FAILED(hr)) return Error(hr, c_msgBadValue, 0, IID_ITopologicalSegment);
    // Without a source no piece takes any values.
    OverlapSegmentSources sources;
    if (source) {
      sources.attributes[0] = Self();
      sources.attributes[1] = that->Self();
      sources.attributes[2] = source;
    }
    sources.sr = SpatialReference();
    g_HandOutOverlapPieces(cut, sources, pieces, configuration);
    return S_OK;
  });
}

}  // namespace KOVA
