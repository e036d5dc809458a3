// The arc against the world outside it: a new spatial reference, the edge of a geographic
// system, and another arc lying on it.
#include <cmath>

#include "framework/NumericConstants.h"
#include "framework/ResultCodes.h"
#include "geometry/core/GeometryErrors.h"
#include "geometry/core/ToleranceScope.h"
#include "geometry/segments/Arc.h"

namespace KOVA {

namespace {

using namespace WKS;

constexpr double c_Pi = 3.14159265358979323846;

WKSPoint Middle(const WKSPoint& a, const WKSPoint& b) { return {0.5 * (a.X + b.X), 0.5 * (a.Y + b.Y)}; }

// The point of an arc nearest to p, and its distance along the arc.
WKSPoint Nearest(ArcImpl& a, const WKSPoint& p, double* along) {
  WKSPoint n{NumericConstants::TheNaN, NumericConstants::TheNaN};
  *along = NumericConstants::TheNaN;
  a.QueryPointAndDistance(kovaNoExtension, p, false, &n, nullptr, along, nullptr);
  return n;
}

}  // namespace

HRESULT Arc::BreakOverlap(ITopologicalSegment* other, ITopologicalSegment* source, ITopologicalSegment** pieces,
                          LONG* configuration) {
  if (!other || !pieces || !configuration) return E_POINTER;
  kovaGeometryType type = kovaGeometryNull;
  ComPtr<IKOVASegmentImpl> own;
  // Only our own arcs hand over their values; any other segment goes the generic way, through
  // its interfaces.
  if (FAILED(other->get_GeometryType(&type)) || type != kovaGeometryCircularArc || FAILED(own.QueryFrom(other)))
    return Segment::BreakOverlap(other, source, pieces, configuration);
  Arc& that = *static_cast<Arc*>(static_cast<Segment*>(own.Get()));
  for (int i = 0; i < 3; ++i) pieces[i] = nullptr;
  if (m_arc.IsEmpty() || that.m_arc.IsEmpty()) return Error(VX_E_EMPTY, c_msgEmptyGeometry, 0, IID_ITopologicalSegment);
  ArcImpl t = m_arc, o = that.m_arc;
  for (ArcImpl* a : {&t, &o}) {
    a->UpdateRadius();
    a->UpdateAngles();
  }
  const double tol = [] {
    const double raw = Vector2D::RawTolerance();
    return raw >= 0 ? raw : 0.0;  // none in force: only exact coincidence
  }();
  const auto near = [tol](const WKSPoint& p, const WKSPoint& q) { return Norm(Sub(p, q), 0) <= tol; };
  *configuration = OverlapCoincide;
  if (near(t.m_from, o.m_from) && near(t.m_to, o.m_to)) return S_OK;

  const double lo = o.Length(), lt = t.Length();
  double s = 0;
  const WKSPoint oAtFrom = Nearest(o, t.m_from, &s);
  if (near(t.m_from, o.m_from)) s = 0;

  return vxGuard(this, IID_ITopologicalSegment, [&]() -> HRESULT {
    ISpatialReference* sr = SpatialReference();
    ComPtr<ITopologicalSegment2> made[3];
    int count = 0;
    // A piece about host's center (a line host gives line arcs) in this arc's direction; its
    // length along the host tells a major piece from a collapsed one.
    const auto piece = [&](const ArcImpl& host, const WKSPoint& from, const WKSPoint& to, double length,
                           ISegment* attributes) {
      const WKSPoint center =
          host.IsLine() ? WKSPoint{NumericConstants::TheNaN, NumericConstants::TheNaN} : host.m_center;
      Arc* a = new Arc(ArcImpl(center, from, to, t.IsCCW(), !(length > c_Pi * host.m_radius)), sr);
      made[count++].Attach(static_cast<ITopologicalSegment2*>(a));
      if (attributes) a->InterpolateAttributesBetweenSegments(attributes, attributes);
    };
    ISegment* const fromThis = Self();
    ISegment* const fromOther = other;
    ISegment* const shared = source;
    LONG code = 0;
    if (s <= tol && lo > lt) {
      double at = 0;
      const WKSPoint q = Nearest(o, t.m_to, &at);
      piece(o, Middle(t.m_from, o.m_from), q, at, shared);
      piece(o, q, o.m_to, lo - at, fromOther);
      code = OverlapStartOtherLonger;
    } else if (s <= tol && lt > lo) {
      double at = 0;
      const WKSPoint q = Nearest(t, o.m_to, &at);
      piece(t, Middle(t.m_from, o.m_from), q, at, shared);
      piece(t, q, t.m_to, lt - at, fromThis);
      code = OverlapStartSelfLonger;
    } else if (s + lt < lo - tol) {
      double at = 0;
      const WKSPoint q = Nearest(o, t.m_to, &at);
      piece(o, o.m_from, oAtFrom, s, fromOther);
      piece(o, oAtFrom, q, at - s, shared);
      piece(o, q, o.m_to, lo - at, fromOther);
      code = OverlapSelfInside;
    } else if (std::fabs(s + lt - lo) <= tol) {
      piece(o, o.m_from, oAtFrom, s, fromOther);
      piece(o, oAtFrom, Middle(t.m_to, o.m_to), lo - s, shared);
      code = OverlapEnd;
    } else if (s + lt > lo + tol) {
      double at = 0;
      Nearest(t, o.m_to, &at);
      piece(o, o.m_from, oAtFrom, s, fromOther);
      piece(o, oAtFrom, o.m_to, lo - s, shared);
      piece(t, o.m_to, t.m_to, lt - at, fromThis);
      code = OverlapStaggered;
    } else {
      return E_FAIL;  // a length or distance that is not a number
    }
    for (int i = 0; i < count; ++i) pieces[i] = made[i].Detach();
    *configuration = code;
    return S_OK;
  });
}

}  // namespace KOVA
