#include "geometry/segments/SegmentOverlaps.h"

#include <cmath>
#include <utility>

#include "framework/NumericConstants.h"
#include "framework/ThreadGlobals.h"
#include "geometry/segments/SegmentPairs.h"
#include "geometry/segments/SegmentValues.h"
#include "kernel/KernelToleranceScope.h"
#include "kernel/Vector.h"
#include "kernel/WKSOps.h"
#include "vexa/geometry.h"
#include "vexa/results.h"

namespace KOVA {

namespace {

constexpr double c_Pi = 3.14159265358979323846;

WKSPoint Middle(const WKSPoint& a, const WKSPoint& b) { return {0.5 * (a.X + b.X), 0.5 * (a.Y + b.Y)}; }

// ---- two lines ----

double L1(const WKSPoint& a, const WKSPoint& b) { return std::fabs(a.X - b.X) + std::fabs(a.Y - b.Y); }
double Length(const WKSPoint& a, const WKSPoint& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

// The point of a-b nearest to p, held within the segment.
WKSPoint NearestOn(const WKSPoint& a, const WKSPoint& b, const WKSPoint& p) {
  WKSPoint n{NumericConstants::TheNaN, NumericConstants::TheNaN};
  Vector2D::QueryPointAndDistance(kovaNoExtension, p, a, b, true, &n, nullptr, nullptr, nullptr);
  return n;
}

// Both run in O's direction (the caller turned one of them). `selfOrigin` is what a piece cut
// from T is told to come from: T itself, or the shared source when T stands in for the common
// stretch.
void BreakLines(const Ends& T, const Ends& O, double t, bool repeated, OverlapOrigin selfOrigin,
                OverlapPieces& out) {
  const WKSPoint &of = O.from, &ot = O.to, &tf = T.from, &tt = T.to;
  const bool vO = std::fabs(of.X - ot.X) <= t;
  const auto piece = [&](const WKSPoint& a, const WKSPoint& b, OverlapOrigin origin) { out.Add(Ends{a, b}, origin); };
  const auto handOut = [&](LONG code) { out.code = code; };
  const OverlapOrigin fromO = OverlapOrigin::Other, fromT = selfOrigin, shared = OverlapOrigin::Shared;

  const double lenO = Length(of, ot), lenT = Length(tf, tt), d = Length(of, tf);
  out.code = 1;
  if (L1(tf, of) <= t && L1(tt, ot) <= t) return;
  if (L1(tf, of) <= t) {
    const WKSPoint m = Middle(of, tf);
    if (lenO == lenT) return;
    if (lenO > lenT) {
      const WKSPoint n = NearestOn(of, ot, tt);
      if (L1(n, ot) <= t) return;
      piece(m, n, shared);
      piece(n, ot, fromO);
      return handOut(2);
    }
    const WKSPoint n = NearestOn(tf, tt, ot);
    if (L1(n, tt) <= t) return;
    piece(m, n, shared);
    piece(n, tt, fromT);
    return handOut(3);
  }
  const double s = d + lenT;
  if (std::fabs(s - lenO) <= t || s == lenO) {
    const WKSPoint p = vO ? WKSPoint{of.X, tf.Y} : NearestOn(of, ot, tf);
    const WKSPoint q = vO ? ot : Middle(ot, tt);
    if (L1(p, of) <= t) return;
    piece(of, p, fromO);
    piece(p, q, shared);
    return handOut(5);
  }
  const WKSPoint p1 = vO ? WKSPoint{of.X, tf.Y} : NearestOn(of, ot, tf);
  const bool inside = lenO > s;
  if (L1(of, p1) > t) {
    piece(of, p1, fromO);
    if (inside) {
      const WKSPoint p2 = vO ? WKSPoint{of.X, tt.Y} : NearestOn(of, ot, tt);
      piece(p1, p2, shared);
      piece(p2, ot, fromO);
      return handOut(4);
    }
    piece(p1, ot, shared);
    piece(ot, tt, fromT);
    return handOut(6);
  }
  // O's head is not longer than the tolerance: the shared stretch stands in for T and is cut
  // against O once more. A second such turn would not end: it cuts nothing.
  if (repeated) return;
  const WKSPoint end = inside ? (vO ? WKSPoint{of.X, tt.Y} : NearestOn(of, ot, tt)) : ot;
  BreakLines(Ends{p1, end}, O, t, true, OverlapOrigin::Shared, out);
}

// ---- two circular arcs ----

// The point of an arc nearest to p, and its distance along the arc.
WKSPoint Nearest(ArcImpl& a, const WKSPoint& p, double* along) {
  WKSPoint n{NumericConstants::TheNaN, NumericConstants::TheNaN};
  *along = NumericConstants::TheNaN;
  a.QueryPointAndDistance(kovaNoExtension, p, false, &n, nullptr, along, nullptr);
  return n;
}

// ---- two Bezier curves ----

// The curve parameter of the point of the curve nearest p (no extension), with that point.
double ParameterOf(const BezierCurveImpl& curve, const WKSPoint& p, WKSPoint* nearest) {
  return curve.QueryPointAndDistance(0, p, false, nearest, nullptr, nullptr, nullptr);
}

// ---- two elliptic arcs ----

// The sweep from h's from parameter to p, a point of h's ellipse within the tolerance, held to
// h's span (beyond it, the nearer end); within the tolerance of an end, that end. Where p is both
// ends of a whole ellipse, late picks the to end. Read off the parameter, not found by a search
// for the nearest point, which converges only to within the tolerance.
double SweepTo(const EllipticArcImpl& h, const WKSPoint& p, bool late, double tol) {
  const auto near = [tol](const WKSPoint& a, const WKSPoint& b) { return WKS::Norm(WKS::Sub(a, b), 0) <= tol; };
  const bool atFrom = near(p, h.m_from), atTo = near(p, h.m_to);
  if (atFrom && !(atTo && late)) return 0;
  if (atTo) return h.m_centralV;
  const double s = h.SweepOf(p), whole = std::fabs(h.m_centralV);
  if (std::fabs(s) <= whole) return s;
  return std::fabs(s) - whole < 2 * NumericConstants::Pi - std::fabs(s) ? h.m_centralV : 0;
}

// ---- any two segments ----

// The generic breaking on two values that run one way (the caller turned one of them): A, met
// second, against B. Every piece is a copy of one of them with its ends moved, or a part of one
// cut at ratios along it with its ends exactly the points compared.
class GenericBreak {
 public:
  GenericBreak(OverlapPieces& out, double tol) : m_out(out), m_tol(tol) {}

  HRESULT Break(const SegmentValue& A, const SegmentValue& B, bool vB, bool mayRepeat) {
    const SegmentRef a = RefOf(A), b = RefOf(B);
    const Ends ea = EndsOf(a), eb = EndsOf(b);
    double la = g_SegmentLength(a);
    const double lb = g_SegmentLength(b);
    double d = WKS::Norm(WKS::Sub(ea.from, eb.from), MetricEuclidean);
    if (Near(ea.from, eb.from)) {
      d = 0;
      if (Near(ea.to, eb.to)) la = lb;
    }
    using O = OverlapOrigin;
    WKSPoint p4{}, p5{};
    double r4 = 0, r5 = 0;
    // A point of A projected onto B; onto a vertical B, the point of B's line at its height.
    const auto ontoB = [&](const WKSPoint& p, WKSPoint& onto) {
      if (!vB) return g_SegmentNearestRatio(b, p, &onto);
      onto = {eb.from.X, p.Y};
      return g_SegmentNearestRatio(b, onto);
    };

    if (d == 0) {
      const WKSPoint start = Middle(ea.from, eb.from);
      if (la == lb) return Coincide();
      if (lb > la || la > lb) {
        // The shorter is copied from the common start to its end projected onto the longer, and
        // the longer runs on from there.
        const bool otherLonger = lb > la;
        const SegmentValue& shorter = otherLonger ? A : B;
        const SegmentValue& longer = otherLonger ? B : A;
        const Ends& longerEnds = otherLonger ? eb : ea;
        r5 = g_SegmentNearestRatio(RefOf(longer), (otherLonger ? ea : eb).to, &p5);
        if (Near(p5, longerEnds.to)) return Coincide();
        const O host = otherLonger ? O::Self : O::Other, beyond = otherLonger ? O::Other : O::Self;
        if (!Copy(shorter, start, p5, O::Shared, host) ||
            !Part(longer, r5, 1, p5, longerEnds.to, beyond, beyond))
          return Failed(E_UNEXPECTED);
        return Done(otherLonger ? 2 : 3);
      }
      return Failed(E_FAIL);  // a length that is not a number
    }

    const double e = la + d - lb;
    if (std::fabs(e) <= m_tol) {  // the ends meet
      r4 = ontoB(ea.from, p4);
      if (Near(p4, eb.from)) return Coincide();
      const WKSPoint end = vB ? eb.to : Middle(ea.to, eb.to);
      if (!Part(B, 0, r4, eb.from, p4, O::Other, O::Other) || !Copy(A, p4, end, O::Shared, O::Self))
        return Failed(E_UNEXPECTED);
      return Done(5);
    }
    if (lb > la + d) {  // B runs on beyond A
      r4 = ontoB(ea.from, p4);
      r5 = ontoB(ea.to, p5);
      // A starts off B's start but projects onto it: decided again from there, once.
      if (mayRepeat && Near(p4, eb.from)) return Again(A, B, &p4, &p5, vB);
      if (!Part(B, 0, r4, eb.from, p4, O::Other, O::Other) || !Copy(A, p4, p5, O::Shared, O::Self) ||
          !Part(B, r5, 1, p5, eb.to, O::Other, O::Other))
        return Failed(E_UNEXPECTED);
      return Done(4);
    }
    if (la + d > lb) {  // A runs on beyond B
      r4 = g_SegmentNearestRatio(b, ea.from, &p4);
      if (mayRepeat && Near(p4, eb.from)) return Again(A, B, &p4, nullptr, vB);
      const double rb1 = g_SegmentNearestRatio(a, eb.to);
      if (!Part(B, 0, r4, eb.from, p4, O::Other, O::Other) || !Part(B, r4, 1, p4, eb.to, O::Shared, O::Other) ||
          !Part(A, rb1, 1, eb.to, ea.to, O::Self, O::Self))
        return Failed(E_UNEXPECTED);
      return Done(6);
    }
    return Failed(E_FAIL);  // a length or distance that is not a number
  }

 private:
  bool Near(const WKSPoint& p, const WKSPoint& q) const { return WKS::Norm(WKS::Sub(p, q), MetricL1) <= m_tol; }

  HRESULT Coincide() { return Done(1); }
  HRESULT Done(LONG code) {
    m_out.code = code;
    return S_OK;
  }
  HRESULT Failed(HRESULT hr) {
    m_out = OverlapPieces{};
    return hr;
  }
  // A copy of the value running from p to q, moved there as put_FromPoint and put_ToPoint move a
  // segment's ends.
  static bool Moved(const SegmentValue& value, const WKSPoint& p, const WKSPoint* q, SegmentValue& copy) {
    copy = value;
    return g_MoveSegmentEnd(copy, p, true) && (!q || g_MoveSegmentEnd(copy, *q, false));
  }
  bool Copy(const SegmentValue& value, const WKSPoint& p, const WKSPoint& q, OverlapOrigin origin, OverlapOrigin host) {
    SegmentValue copy;
    if (!Moved(value, p, &q, copy)) return false;
    m_out.Add(copy, origin, host);
    return true;
  }
  bool Part(const SegmentValue& value, double t0, double t1, const WKSPoint& from, const WKSPoint& to,
            OverlapOrigin origin, OverlapOrigin host) {
    SegmentValue part;
    if (!g_SegmentPart(RefOf(value), t0, t1, from, to, part)) return false;
    m_out.Add(part, origin, host);
    return true;
  }
  // A moved to start at p4 (and to end at p5 where given) stands in for A, at most once: a
  // second such turn would cut nothing new.
  HRESULT Again(const SegmentValue& A, const SegmentValue& B, const WKSPoint* p4, const WKSPoint* p5, bool vB) {
    SegmentValue moved;
    if (!Moved(A, *p4, p5, moved)) return Failed(E_UNEXPECTED);
    return Break(moved, B, vB, false);
  }

  OverlapPieces& m_out;
  double m_tol;
};

}  // namespace

OverlapTurn g_LineOverlapTurn(const Ends& T, const Ends& O) {
  if ((T.to.X - T.from.X) * (O.to.X - O.from.X) + (T.to.Y - T.from.Y) * (O.to.Y - O.from.Y) >= 0)
    return OverlapTurn::None;
  const double t = Vector2D::ToleranceOrZero();
  const bool vO = std::fabs(O.from.X - O.to.X) <= t, vT = std::fabs(T.from.X - T.to.X) <= t;
  return vT && !vO ? OverlapTurn::Self : OverlapTurn::Other;
}

HRESULT g_BreakOverlapLiLi(const Ends& self, const Ends& other, OverlapPieces& out) {
  out = OverlapPieces{};
  Ends T = self, O = other;
  switch (g_LineOverlapTurn(T, O)) {
    case OverlapTurn::Self: std::swap(T.from, T.to); break;
    case OverlapTurn::Other: std::swap(O.from, O.to); break;
    case OverlapTurn::None: break;
  }
  BreakLines(T, O, Vector2D::ToleranceOrZero(), false, OverlapOrigin::Self, out);
  return S_OK;
}

HRESULT g_BreakOverlapArcArc(const ArcImpl& self, const ArcImpl& other, OverlapPieces& out) {
  out = OverlapPieces{};
  if (self.IsEmpty() || other.IsEmpty()) return VX_E_EMPTY;
  ArcImpl t = self, o = other;
  for (ArcImpl* a : {&t, &o}) {
    a->UpdateRadius();
    a->UpdateAngles();
  }
  const double tol = Vector2D::ToleranceOrZero();
  const auto near = [tol](const WKSPoint& p, const WKSPoint& q) { return WKS::Norm(WKS::Sub(p, q), 0) <= tol; };
  out.code = 1;
  if (near(t.m_from, o.m_from) && near(t.m_to, o.m_to)) return S_OK;

  const double lo = o.Length(), lt = t.Length();
  double s = 0;
  const WKSPoint oAtFrom = Nearest(o, t.m_from, &s);
  if (near(t.m_from, o.m_from)) s = 0;

  // A piece about host's center (a line host gives line arcs) in this arc's direction; its
  // length along the host tells a major piece from a collapsed one.
  const auto piece = [&](const ArcImpl& host, const WKSPoint& from, const WKSPoint& to, double length,
                         OverlapOrigin origin) {
    const WKSPoint center =
        host.IsLine() ? WKSPoint{NumericConstants::TheNaN, NumericConstants::TheNaN} : host.m_center;
    out.Add(ArcImpl(center, from, to, t.IsCCW(), !(length > c_Pi * host.m_radius)), origin);
  };
  const OverlapOrigin fromThis = OverlapOrigin::Self, fromOther = OverlapOrigin::Other,
                      shared = OverlapOrigin::Shared;
  LONG code = 0;
  if (s <= tol && lo > lt) {
    double at = 0;
    const WKSPoint q = Nearest(o, t.m_to, &at);
    piece(o, Middle(t.m_from, o.m_from), q, at, shared);
    piece(o, q, o.m_to, lo - at, fromOther);
    code = 2;
  } else if (s <= tol && lt > lo) {
    double at = 0;
    const WKSPoint q = Nearest(t, o.m_to, &at);
    piece(t, Middle(t.m_from, o.m_from), q, at, shared);
    piece(t, q, t.m_to, lt - at, fromThis);
    code = 3;
  } else if (s + lt < lo - tol) {
    double at = 0;
    const WKSPoint q = Nearest(o, t.m_to, &at);
    piece(o, o.m_from, oAtFrom, s, fromOther);
    piece(o, oAtFrom, q, at - s, shared);
    piece(o, q, o.m_to, lo - at, fromOther);
    code = 4;
  } else if (std::fabs(s + lt - lo) <= tol) {
    piece(o, o.m_from, oAtFrom, s, fromOther);
    piece(o, oAtFrom, Middle(t.m_to, o.m_to), lo - s, shared);
    code = 5;
  } else if (s + lt > lo + tol) {
    double at = 0;
    Nearest(t, o.m_to, &at);
    piece(o, o.m_from, oAtFrom, s, fromOther);
    piece(o, oAtFrom, o.m_to, lo - s, shared);
    piece(t, o.m_to, t.m_to, lt - at, fromThis);
    code = 6;
  } else {
    out = OverlapPieces{};
    return E_FAIL;  // a length or distance that is not a number
  }
  out.code = code;
  return S_OK;
}

HRESULT g_BreakOverlapBezBez(const BezierCurveImpl& A, const BezierCurveImpl& B, OverlapPieces& out) {
  out = OverlapPieces{};
  if (A.IsEmpty() || B.IsEmpty()) return VX_E_EMPTY;
  const WKSPoint a0 = A.m_controlPoints[0], a3 = A.m_controlPoints[3];
  const WKSPoint b0 = B.m_controlPoints[0], b3 = B.m_controlPoints[3];
  const double tol = [] {
    const double t = Vector2D::ToleranceInForce(0);
    return t >= 0 ? t : 0.0;
  }();
  const auto near = [tol](const WKSPoint& p, const WKSPoint& q) { return WKS::Norm(WKS::Sub(p, q), 0) <= tol; };
  const double la = A.Length(0, 1), lb = B.Length(0, 1);
  double s = NumericConstants::TheNaN;
  B.QueryPointAndDistance(0, a0, false, nullptr, nullptr, &s, nullptr);

  using O = OverlapOrigin;
  // The part of the host's value before or after u (all of it for a NaN u), the end at the cut
  // moved exactly onto `end`.
  const auto piece = [&](O host, double u, bool firstPart, const WKSPoint* end, O attributes) {
    const BezierCurveImpl& value = host == O::Self ? A : B;
    BezierCurveImpl v = value;
    if (!std::isnan(u)) value.SubDivide(u, firstPart, v);
    if (end) {
      v.m_controlPoints[firstPart ? 3 : 0] = *end;
      v.UpdateIsPointClosedSimple(true);
    }
    out.Add(v, attributes, host);
  };
  const double whole = NumericConstants::TheNaN;
  LONG code = 0;
  if (near(a0, b0) && near(a3, b3)) {
    code = 1;
  } else {
    if (near(a0, b0)) s = 0;
    // Both start together and the shorter ends on the longer: a copy of the shorter, then the
    // longer beyond the shorter's end (none when that end is the longer's too).
    const auto commonStart = [&](O shorter, O longer, LONG common) -> LONG {
      const BezierCurveImpl& S = shorter == O::Self ? A : B;
      const BezierCurveImpl& L = longer == O::Self ? A : B;
      const WKSPoint& end = S.m_controlPoints[3];
      WKSPoint n{};
      const double u = ParameterOf(L, end, &n);
      if (near(n, L.m_controlPoints[3])) return 1;
      piece(shorter, whole, true, nullptr, O::Shared);
      piece(longer, u, false, &end, longer);
      return common;
    };
    if (s <= tol && lb > la) {
      code = commonStart(O::Self, O::Other, 2);
    } else if (s <= tol && la > lb) {
      code = commonStart(O::Other, O::Self, 3);
    } else {
      const double e = s + la;
      // Closed on both sides: A ending within the tolerance of B's end is the end case.
      if (lb - tol > e) {
        const double u1 = ParameterOf(B, a0, nullptr), u2 = ParameterOf(B, a3, nullptr);
        piece(O::Other, u1, true, &a0, O::Other);
        piece(O::Self, whole, true, nullptr, O::Shared);
        piece(O::Other, u2, false, &a3, O::Other);
        code = 4;
      } else if (std::fabs(lb - e) <= tol) {
        piece(O::Other, ParameterOf(B, a0, nullptr), true, &a0, O::Other);
        piece(O::Self, whole, true, nullptr, O::Shared);
        code = 5;
      } else if (e > lb) {
        const double u2 = ParameterOf(A, b3, nullptr);
        piece(O::Other, ParameterOf(B, a0, nullptr), true, &a0, O::Other);
        piece(O::Self, u2, true, &b3, O::Shared);
        piece(O::Self, u2, false, &b3, O::Self);
        code = 6;
      } else {
        out = OverlapPieces{};
        return E_FAIL;  // a length or distance that is not a number
      }
    }
  }
  out.code = code;
  return S_OK;
}

HRESULT g_BreakOverlapElarcElarc(const EllipticArcImpl& self, const EllipticArcImpl& other, OverlapPieces& out) {
  out = OverlapPieces{};
  if (self.IsEmpty() || other.IsEmpty()) return VX_E_EMPTY;
  // T, self, starts on O, the other; both are taken to lie on one ellipse.
  EllipticArcImpl t = self, o = other;
  for (const EllipticArcImpl* a : {&t, &o}) {
    a->UpdateAxesClassic();
    a->UpdateVs();
  }
  // A collapsed ellipse has no curve to cut along.
  if (t.IsLine() || t.IsPoint() || o.IsLine() || o.IsPoint()) return E_NOTIMPL;
  // O taken the way T runs, so that every piece runs that way.
  if (o.IsCCW() != t.IsCCW()) {
    o.ReverseOrientation();
    o.UpdateVs();
  }
  const double tol = Vector2D::ToleranceOrZero();
  const auto near = [tol](const WKSPoint& p, const WKSPoint& q) { return WKS::Norm(WKS::Sub(p, q), 0) <= tol; };
  const double lt = t.Length(NAN, NAN, false), lo = o.Length(NAN, NAN, false);
  // Where T starts along O, and where it ends.
  const double start = SweepTo(o, t.m_from, false, tol);
  const double d = start == 0 ? 0 : o.Length(o.m_fromV, start, true);
  const double e = d + lt;

  using O = OverlapOrigin;
  const auto take = [&](const EllipticArcImpl& value, O attributes) { out.Add(value, attributes); };
  // The part of host between two of the four ends, at the sweeps s0 and s1 along it.
  const auto part = [&](const EllipticArcImpl& host, double s0, double s1, const WKSPoint& from, const WKSPoint& to,
                        O attributes) {
    EllipticArcImpl value;
    if (!host.PartOf(s0, s1, &from, &to, host.IsCCW(), value)) return false;
    take(value, attributes);
    return true;
  };
  // Every interval is closed: an end within the tolerance of another end meets it.
  LONG code = 0;
  bool built = true;
  if ((near(t.m_from, o.m_from) && near(t.m_to, o.m_to)) || (d <= tol && std::fabs(lo - lt) <= 2 * tol)) {
    code = 1;
  } else if (d <= tol && lo > lt) {
    take(t, O::Shared);
    built = part(o, SweepTo(o, t.m_to, true, tol), o.m_centralV, t.m_to, o.m_to, O::Other);
    code = 2;
  } else if (d <= tol && lt > lo) {
    take(o, O::Shared);
    built = part(t, SweepTo(t, o.m_to, true, tol), t.m_centralV, o.m_to, t.m_to, O::Self);
    code = 3;
  } else if (d > tol && e < lo - tol) {
    built = part(o, 0, start, o.m_from, t.m_from, O::Other);
    take(t, O::Shared);
    built = built && part(o, SweepTo(o, t.m_to, true, tol), o.m_centralV, t.m_to, o.m_to, O::Other);
    code = 4;
  } else if (d > tol && std::fabs(e - lo) <= tol) {
    built = part(o, 0, start, o.m_from, t.m_from, O::Other);
    take(t, O::Shared);
    code = 5;
  } else if (d > tol && e > lo) {
    built = part(o, 0, start, o.m_from, t.m_from, O::Other) && part(o, start, o.m_centralV, t.m_from, o.m_to, O::Shared) &&
            part(t, SweepTo(t, o.m_to, true, tol), t.m_centralV, o.m_to, t.m_to, O::Self);
    code = 6;
  } else {
    out = OverlapPieces{};
    return E_FAIL;  // a length or distance that is not a number
  }
  if (!built) {
    out = OverlapPieces{};
    return E_UNEXPECTED;
  }
  out.code = code;
  return S_OK;
}

HRESULT g_BreakOverlapGeneric(SegmentRef self, SegmentRef other, OverlapPieces& out) {
  out = OverlapPieces{};
  if (g_IsEmptyCurve(self) || g_IsEmptyCurve(other)) return VX_E_EMPTY;
  SegmentValue a = g_SegmentValueOf(self), b = g_SegmentValueOf(other);
  const Ends ea = EndsOf(self), eb = EndsOf(other);
  const bool vA = std::fabs(ea.from.X - ea.to.X) == 0, vB = std::fabs(eb.from.X - eb.to.X) == 0;
  // Heights along a vertical other stand for projections only where it is straight: a curve's
  // vertical chord is no place on it.
  const bool straightB = other.kind == SegKind::Line || (other.kind == SegKind::Arc && other.AsArc().IsLine()) ||
                         (other.kind == SegKind::Bezier && other.AsBezier().IsLine()) ||
                         (other.kind == SegKind::Elliptic && other.AsElliptic().IsLine());
  // Against each other: one is turned for the work (B, unless only A is vertical), so that the
  // pieces run its turned way and every comparison sees the ends as turned.
  if (WKS::Dot(WKS::Sub(ea.to, ea.from), WKS::Sub(eb.to, eb.from)) < 0) g_ReverseSegment(vA && !vB ? a : b);
  const double tol = Vector2D::ToleranceOrZero();
  // The comparisons read the tolerance in force; the curves' own arithmetic (nearest points,
  // parts, refitted ends) runs under one at least, as their classes' operations would.
  KernelToleranceScope scope(g_PairMagnitude(self, other));
  return GenericBreak(out, tol).Break(a, b, vB && straightB, true);
}

HRESULT g_BreakSegmentOverlap(SegmentRef self, SegmentRef other, OverlapPieces& out) {
  out = OverlapPieces{};
  if (self.kind != other.kind) return g_BreakOverlapGeneric(self, other, out);
  switch (self.kind) {
    case SegKind::Arc: return g_BreakOverlapArcArc(self.AsArc(), other.AsArc(), out);
    case SegKind::Bezier: return g_BreakOverlapBezBez(self.AsBezier(), other.AsBezier(), out);
    case SegKind::Elliptic: {
      // A collapsed ellipse has no algorithm of its own to cut along: the generic one answers.
      const HRESULT hr = g_BreakOverlapElarcElarc(self.AsElliptic(), other.AsElliptic(), out);
      return hr == E_NOTIMPL ? g_BreakOverlapGeneric(self, other, out) : hr;
    }
    case SegKind::Line: break;
  }
  return g_BreakOverlapLiLi(self.AsLine(), other.AsLine(), out);
}

}  // namespace KOVA
