// Pieces of a Bezier curve without inflections, tangent lines through a point, y-monotone
// pieces and the order of two y-monotone pieces from a common start.
#include <algorithm>
#include <cfloat>

#include "framework/NumericConstants.h"
#include "kernel/BezierCurveImpl.h"
#include "kernel/Polynomial.h"

namespace KOVA {

using namespace WKS;

namespace {

constexpr double c_Pi = 3.14159265358979323846;
constexpr double c_OneDegree = c_Pi / 180;
constexpr double c_TenthDegree = c_Pi / 1800;
// The common-normal search steps by 1 % of the common angle range from each end (so at most
// 101 probes reach the other end) and then bisects.
constexpr int c_NormalScanSteps = 101;
constexpr int c_NormalBisections = 29;

// The tangent-through-point function is zero to this fraction of its two products.
constexpr double c_TangentZero = 1e-10;

bool Same(const WKSPoint& a, const WKSPoint& b) { return a.X == b.X && a.Y == b.Y; }

// The value of D x T and whether it counts as zero against its two products.
double TangentCross(const BezierCurveImpl& curve, const WKSPoint& point, double u, bool* zero) {
  const WKSPoint D = Sub(curve.QueryPointAtU(u), point);
  const WKSPoint T = curve.Tangent(u, NumericConstants::TheNaN);
  const double a = D.Y * T.X, b = D.X * T.Y;
  if (zero) *zero = std::fabs(a - b) <= c_TangentZero * (std::fabs(a) + std::fabs(b));
  return a - b;
}

// Cuts the curve at the given increasing parameters (params[1] ...) with the several-cuts
// subdivision; params[0] = 0 and params[result] = 1.
int CutAt(const BezierCurveImpl& curve, int count, double* params, BezierCurveImpl* pieces) {
  const int k = curve.SubDivide(count, params + 1, pieces);
  params[0] = 0;
  params[k + 1] = 1;
  return k + 1;
}

// One end of the curve (0 the start, 3 the end) moved exactly onto p; the caches that depend
// on it are dropped.
void PutEnd(BezierCurveImpl& c, int end, const WKSPoint& p) {
  c.m_controlPoints[end] = p;
  c.m_flags &= ~(BezierCurveImpl::FlagEnvelopeCached | BezierCurveImpl::FlagLengthCached |
                 BezierCurveImpl::FlagAreaCached);
}

// Turns a piece to run toward increasing x (upwards when vertical), exactly; true when turned.
bool TurnRightwards(BezierCurveImpl& c) {
  const WKSPoint& a = c.m_controlPoints[0];
  const WKSPoint& b = c.m_controlPoints[3];
  const bool turn = a.X > b.X || (a.X == b.X && a.Y > b.Y);
  if (turn) c.ReverseOrientation();
  return turn;
}

}  // namespace

// ---- pieces without inflections, tangents through a point ----------------------------------

int BezierCurveImpl::InflectionFreeSubCurves(BezierCurveImpl* pieces, double* params) const {
  params[0] = 0;
  if (IsEmpty() || IsPoint()) {
    pieces[0] = *this;
    params[1] = 1;
    return 1;
  }
  bool cusp = false;
  if (IsClosed() || IsSelfIntersecting(true, &cusp, nullptr) || cusp) return DivideAtMaxOffsets(pieces, params);
  double u[3];
  const int n = InflectionPoints(u);
  if (n > 0) {
    std::copy(u, u + n, params + 1);
    return CutAt(*this, n, params, pieces);
  }
  // Inner points on both sides of the chord bend the curve both ways even where the inflection
  // search found nothing: cut where the tangent runs along P1 - P2. The side test uses a
  // tolerance relative to the chord, handed to the kernel rather than put in force.
  const WKSPoint* P = m_controlPoints;
  const Vector2D::Tolerance chordTolerance{1e-8 * Norm(Sub(P[0], P[3]), 0), true};
  const ULONG side1 = Vector2D::FindRelation(chordTolerance, P[1], P[0], P[3], RelationSideOnly, false);
  const ULONG side2 = Vector2D::FindRelation(chordTolerance, P[2], P[0], P[3], RelationSideOnly, false);
  double v[2];
  if (side1 != side2 && UOfDirection(0, Sub(P[1], P[2]), v, false) == 1) {
    params[1] = v[0];
    return CutAt(*this, 1, params, pieces);
  }
  pieces[0] = *this;
  params[1] = 1;
  return 1;
}

double BezierCurveImpl::s_ConstructTangentFun(double u, void* context) {
  const auto* c = static_cast<const TangentThroughPoint*>(context);
  return TangentCross(*c->curve, c->point, u, nullptr);
}

LONG BezierCurveImpl::ConstructTangentsForNiceCurve(const WKSPoint& point, WKSPoint* points, double* params) const {
  const double tol = XYTolerance();
  const double h = ParameterSnap();
  const WKSPoint* P = m_controlPoints;
  double d2 = 0;
  bool right = false;
  const double r = QueryPointAndDistance(5, point, true, &points[0], &d2, nullptr, &right);
  if (d2 <= tol * tol && r >= 0 && r <= 1) {
    params[0] = r;
    return 1;
  }
  if (d2 > tol * tol) {
    // A point on the inner side of the bend sees no tangent.
    bool flat = false;
    const double zero = LengthControlPoints(0) * tol;
    const double c = Inflection(0, &flat, &zero);
    if (!flat && (c < 0) == right) return 0;
  }
  TangentThroughPoint context{this, point};
  bool zero0 = false, zero1 = false;
  const double f0 = TangentCross(*this, point, 0, &zero0), f1 = TangentCross(*this, point, 1, &zero1);
  if (!zero0 && !zero1 && ((f0 < 0 && f1 > 0) || (f0 > 0 && f1 < 0))) {
    const double u = RootFinders::FindRealRoot(0, 1, 0, s_ConstructTangentFun, 0.1 * h, 30, &context);
    params[0] = u;
    if (std::isnan(u)) return 0;
    points[0] = QueryPointAtU(u);
    return 1;
  }
  // Two roots at most, on either side of the nearest point, or of the point where the curve
  // runs along its chord when the point and the bend lie on different sides of the chord.
  double middle = r;
  const WKSPoint inner = Mul(0.5, Add(P[1], P[2]));
  if (Vector2D::FindRelation(point, P[0], P[3], RelationSideOnly, false) !=
      Vector2D::FindRelation(inner, P[0], P[3], RelationSideOnly, false)) {
    double v[2];
    middle = UOfDirection(0, Sub(P[0], P[3]), v, false) > 0 ? v[0] : NumericConstants::TheNaN;
  }
  const double brackets[3] = {0, middle, 1};
  LONG n = 0;
  for (int k = 0; k < 2; ++k) {
    double u = RootFinders::FindRealRoot(brackets[k], brackets[k + 1], 0, s_ConstructTangentFun, 0.1 * h, 30, &context);
    if (!(u >= -h && u <= 1 + h)) continue;
    if (u <= h)
      u = 0;
    else if (1 - u <= h)
      u = 1;
    params[n] = u;
    points[n++] = QueryPointAtU(u);
  }
  return n;
}

LONG BezierCurveImpl::ConstructTangent(const WKSPoint& point, WKSPoint* points, double* params) const {
  if (IsEmpty() || IsPoint() || IsLine()) return 0;
  BezierCurveImpl pieces[3];
  double bounds[4];
  const int n = InflectionFreeSubCurves(pieces, bounds);
  WKSPoint found[6];
  double at[6];
  LONG count = 0;
  for (int i = 0; i < n; ++i) {
    WKSPoint p[2];
    double u[2];
    const LONG m = pieces[i].ConstructTangentsForNiceCurve(point, p, u);
    for (LONG j = 0; j < m && count < 6; ++j, ++count) {
      found[count] = p[j];
      at[count] = (1 - u[j]) * bounds[i] + u[j] * bounds[i + 1];
    }
  }
  // In the kernel's point order, then the duplicates a joint of two pieces gives dropped.
  int order[6];
  for (int i = 0; i < count; ++i) order[i] = i;
  std::sort(order, order + count, [&](int a, int b) {
    const WKSPoint* pa = &found[a];
    const WKSPoint* pb = &found[b];
    return Vector2D::s_CompareWKSPoints(&pa, &pb) < 0;
  });
  for (int i = 0; i < count; ++i) {
    points[i] = found[order[i]];
    params[i] = at[order[i]];
  }
  IntersectResult result = IntersectWithCount(0, static_cast<ULONG>(count));
  Vector2D::SelectUniqueWKSPoints(result, points, params, nullptr);
  return static_cast<LONG>(IntersectCount(result));
}

// ---- pieces that do not cross themselves ----------------------------------------------------

int BezierCurveImpl::SimpleSubCurves(BezierCurveImpl* pieces, bool* /*flag*/, double* params) const {
  if (params) {
    params[0] = 0;
    params[1] = 1;
  }
  if (IsEmpty() || IsPoint() || IsLine() || IsClosed()) return 0;
  bool cusp = false;
  if (!IsSelfIntersecting(false, &cusp, nullptr) && !cusp) return 0;
  BezierCurveImpl halves[3];
  double bounds[4];
  if (DivideAtMaxOffsets(halves, bounds) != 2) return 0;
  const double us = bounds[1];
  if (cusp) {
    for (int i = 0; i < 2; ++i) {
      pieces[i] = halves[i];
      pieces[i].UpdateIsPointClosedSimple(false);
    }
    if (params) {
      params[1] = us;
      params[2] = 1;
    }
    return 2;
  }
  WKSPoint points[c_CurveIntersectionRoom];
  double t0[c_CurveIntersectionRoom], t1[c_CurveIntersectionRoom];
  const IntersectResult r = halves[0].Intersection(0, halves[1], 0, points, t0, t1, true);
  // The halves always meet at their joint; the loop closes at another of their common points.
  const ULONG count = std::min<ULONG>(IntersectCount(r), c_CurveIntersectionRoom);
  ULONG k = 0;
  while (k < count && t0[k] == 1 && t1[k] == 0) ++k;
  if (count < 2 || k == count) return 0;
  const WKSPoint X = points[k];
  const double a = t0[k] * us, b = us + t1[k] * (1 - us);
  const double h = ParameterSnap();
  const bool useA = a > h, useB = b < 1 - h;
  double cuts[2];
  int n = 0;
  if (useA) cuts[n++] = a;
  if (useB) cuts[n++] = b;
  const int result = SubDivide(n, cuts, pieces) + 1;
  if (params) {
    for (int i = 0; i + 1 < result; ++i) params[i + 1] = cuts[i];
    params[result] = 1;
  }
  // The joints meet exactly at the crossing; the loop piece is closed.
  WKSPoint* first = pieces[0].m_controlPoints;
  if (result == 3) {
    first[3] = X;
    pieces[1].m_controlPoints[0] = pieces[1].m_controlPoints[3] = X;
    pieces[2].m_controlPoints[0] = X;
  } else if (result == 2) {
    WKSPoint* second = pieces[1].m_controlPoints;
    if (!useA)
      first[3] = second[0] = m_controlPoints[0];
    else if (!useB)
      first[3] = second[0] = second[3];
  }
  for (int i = 0; i < result; ++i) pieces[i].UpdateIsPointClosedSimple(false);
  return result;
}

// ---- y-monotone pieces ---------------------------------------------------------------------

int BezierCurveImpl::SplitYMonotonicSimple(BezierCurveImpl* pieces, bool* reversed) const {
  const double tol = XYTolerance();
  const double h = ParameterSnap();
  const WKSPoint* P = m_controlPoints;
  double u[2];
  int n = IsEmpty() || IsPoint() || IsLine() ? 0 : static_cast<int>(UOfDirection(0, {0, 1}, u, false));
  const auto nearEnd = [&](double t, const WKSPoint& end) { return Norm(Sub(end, QueryPointAtU(t)), 0) < tol; };
  if (n >= 1 && (u[n - 1] > 1 - h || nearEnd(u[n - 1], P[3]))) --n;
  if (n >= 1 && (u[0] < h || nearEnd(u[0], P[0]))) {
    u[0] = u[1];
    --n;
  }
  if (n == 1) {
    // A vertical inflection tangent: x stops there but keeps its direction.
    bool flat = false;
    const double zero = LengthControlPoints(0) * tol;
    Curvature(u[0], &flat, &zero);
    if (flat) n = 0;
  }
  // The several-cuts subdivision makes the joints bit-identical.
  const int count = n == 0 ? (pieces[0] = *this, 1) : SubDivide(n, u, pieces) + 1;
  for (int i = 0; i < count; ++i) reversed[i] = TurnRightwards(pieces[i]);
  return count;
}

int BezierCurveImpl::SplitYMonotonic(BezierCurveImpl* pieces, bool* reversed, int* sourceIndex,
                                     BezierCurveImpl* simpleParts) const {
  bool traced = false;  // never set: every piece is traced to the whole curve
  const int m = SimpleSubCurves(simpleParts, &traced, nullptr);
  if (m == 0) {
    const int n = SplitYMonotonicSimple(pieces, reversed);
    std::fill(sourceIndex, sourceIndex + n, -1);
    return n;
  }
  int total = 0;
  for (int k = 0; k < m; ++k) {
    BezierCurveImpl local[3];
    bool flags[3];
    int c = simpleParts[k].SplitYMonotonicSimple(local, flags);
    // A cubic has two vertical tangents at most; rounding near a double root must not let the
    // sub-curves find more than the caller's five places hold.
    if (total + c > c_YMonotonicRoom - (m - 1 - k)) {
      local[0] = simpleParts[k];
      flags[0] = TurnRightwards(local[0]);
      c = 1;
    }
    for (int j = 0; j < c; ++j, ++total) {
      pieces[total] = local[j];
      reversed[total] = flags[j];
      sourceIndex[total] = traced ? (c == 1 ? -2 : k) : -1;
    }
  }
  return total;
}

// ---- order of y-monotone pieces ------------------------------------------------------------

int BezierCurveImpl::ProjectToInnerYMonotonic(const WKSPoint& point, double* distance, double* u) const {
  double d2 = 0;
  bool right = false;
  const double t = QueryPointAndDistance(0, point, false, nullptr, &d2, nullptr, &right);
  if (distance) *distance = t > 0 && t < 1 ? std::sqrt(d2) : DBL_MAX;
  if (u) *u = t;
  if (d2 == 0) return 0;
  return right ? 1 : -1;
}

double BezierCurveImpl::SimpleAngleRange(double* low, double* high) const {
  double a0 = Angle(Tangent(0, NumericConstants::TheNaN));
  double a1 = Angle(Tangent(1, NumericConstants::TheNaN));
  const double k0 = Curvature(0.0, nullptr, nullptr), k1 = Curvature(1.0, nullptr, nullptr);
  const double k = std::isnan(k0) || std::fabs(k1) > std::fabs(k0) ? k1 : k0;
  if (k > 0 && a0 > a1)
    a1 += 2 * c_Pi;
  else if (k < 0 && a1 > a0)
    a0 += 2 * c_Pi;
  if (low) *low = std::min(a0, a1);
  if (high) *high = std::max(a0, a1);
  return a1 - a0;
}

double BezierCurveImpl::InnerProductSimpleYMonotonic(const BezierCurveImpl& a, const BezierCurveImpl& b,
                                                     double angle, WKSPoint& pa, WKSPoint& pb) {
  const WKSPoint d{std::cos(angle), std::sin(angle)};
  double u[2];
  if (a.UOfDirection(0, d, u, false) < 1) return 2.0;
  pa = a.QueryPointAtU(u[0]);
  if (b.UOfDirection(0, d, u, false) < 1) return 2.0;
  pb = b.QueryPointAtU(u[0]);
  if (Same(pa, pb)) return 2.0;
  return Dot(Unit(Sub(pa, pb), 2), d);
}

int BezierCurveImpl::CompareSimpleYMonotonicSegments1(const BezierCurveImpl& a, const BezierCurveImpl& b,
                                                      const WKSPoint& pa, const WKSPoint& pb, double cosine) {
  const double tol = XYTolerance();
  if (Norm(Sub(pa, pb), 2) <= tol) return 0;
  // Facing across a normal, b's point tells the side; else b's end does.
  const WKSPoint& probe = std::fabs(cosine) < 0.5 ? pb : b.m_controlPoints[3];
  double d2 = 0;
  bool right = false;
  a.QueryPointAndDistance(0, probe, false, nullptr, &d2, nullptr, &right);
  if (d2 < tol * tol || d2 == 0) return 0;
  return right ? 1 : -1;
}

bool BezierCurveImpl::TrimSimpleYMonotonicSegments(BezierCurveImpl& a, BezierCurveImpl& b) {
  const auto onto = [](const BezierCurveImpl& c, const WKSPoint& p) {
    return c.QueryPointAndDistance(0, p, false, nullptr, nullptr, nullptr, nullptr);
  };
  // Each curve's start and end cut the other, the curve cut first re-read for its end.
  for (int k = 0; k < 2; ++k) {
    BezierCurveImpl& cut = k == 0 ? b : a;
    const BezierCurveImpl& by = k == 0 ? a : b;
    double u = onto(cut, by.m_controlPoints[0]);
    if (u >= 1) return false;
    if (u > 0) cut.SubDivide(u, false);
    u = onto(cut, by.m_controlPoints[3]);
    if (u <= 0) return false;
    if (u < 1) cut.SubDivide(u, true);
  }
  return true;
}

int BezierCurveImpl::CompareSimpleYMonotonicSegments(const BezierCurveImpl& other) const {
  BezierCurveImpl A(*this), B(other);
  if (!TrimSimpleYMonotonicSegments(A, B)) return 0;
  double loA = 0, hiA = 0, loB = 0, hiB = 0;
  A.SimpleAngleRange(&loA, &hiA);
  B.SimpleAngleRange(&loB, &hiB);
  double lo = std::max(loA, loB), hi = std::min(hiA, hiB);
  if (!(lo <= hi)) return 0;  // no tangent direction on both, or none defined
  const double step = 0.01 * (hi - lo);
  WKSPoint pa{}, pb{}, pa2{}, pb2{};

  double ipLo = InnerProductSimpleYMonotonic(A, B, lo, pa, pb);
  for (int i = 0; i < c_NormalScanSteps && ipLo == 2.0 && lo <= hi; ++i) {
    lo += step;
    ipLo = InnerProductSimpleYMonotonic(A, B, lo, pa, pb);
  }
  if (ipLo == 2.0 || lo > hi) return 0;
  if (std::fabs(ipLo) < c_OneDegree || hi - lo <= c_TenthDegree)
    return CompareSimpleYMonotonicSegments1(A, B, pa, pb, ipLo);

  double ipHi = InnerProductSimpleYMonotonic(A, B, hi, pa2, pb2);
  for (int i = 0; i < c_NormalScanSteps && ipHi == 2.0 && lo <= hi; ++i) {
    hi -= step;
    ipHi = InnerProductSimpleYMonotonic(A, B, hi, pa2, pb2);
  }
  if (ipHi == 2.0 || lo > hi) return 0;
  if (std::fabs(ipHi) < c_OneDegree || hi - lo <= c_TenthDegree)
    return CompareSimpleYMonotonicSegments1(A, B, pa2, pb2, ipHi);
  if ((ipLo > 0) == (ipHi > 0)) return 0;

  double ipMid = DBL_MAX;
  for (int i = 0; i < c_NormalBisections && hi - lo > c_TenthDegree && std::fabs(ipMid) > c_OneDegree; ++i) {
    const double mid = 0.5 * (lo + hi);
    ipMid = InnerProductSimpleYMonotonic(A, B, mid, pa, pb);
    if ((ipMid > 0) != (ipLo > 0))
      hi = mid;
    else
      lo = mid;
  }
  return CompareSimpleYMonotonicSegments1(A, B, pa, pb, ipMid);
}

int BezierCurveImpl::CompareYMonotonicSegments(const BezierCurveImpl& other, bool* noOrder) const {
  bool local = false;
  bool& flag = noOrder ? *noOrder : local;
  flag = false;
  return CompareYMonotonicSegments(other, flag, 0);
}

int BezierCurveImpl::CompareYMonotonicSegments(const BezierCurveImpl& other, bool& noOrder, int depth) const {
  const double tol = XYTolerance();
  const WKSPoint origin = m_controlPoints[0];
  BezierCurveImpl A(*this, origin), B(other, origin);
  WKSPoint* a = A.m_controlPoints;
  WKSPoint* b = B.m_controlPoints;
  if (!Same(a[0], b[0])) {
    double d2 = 0;
    const double u = A.QueryPointAndDistance(0, b[0], true, nullptr, &d2, nullptr, nullptr);
    if (std::sqrt(d2) <= tol) {
      if (u > 0) A.SubDivide(u, false);
      PutEnd(A, 0, b[0]);
    } else {
      const double v = B.QueryPointAndDistance(0, a[0], true, nullptr, &d2, nullptr, nullptr);
      if (v > 0) B.SubDivide(v, false);
      PutEnd(B, 0, a[0]);
    }
  }
  double pA[c_CurveIntersectionRoom], pB[c_CurveIntersectionRoom];
  const IntersectResult r = A.Intersection(0, B, 0, nullptr, pA, pB, true);
  if (r & c_IntersectOverlap) return 0;
  // Touching points leave the order as it was; crossings in their order along A.
  int crossing[c_CurveIntersectionRoom];
  int n = 0;
  const int count = static_cast<int>(std::min<ULONG>(IntersectCount(r), c_CurveIntersectionRoom));
  for (int i = 0; i < count; ++i)
    if (!IntersectPointFlag(r, i)) crossing[n++] = i;
  std::stable_sort(crossing, crossing + n, [&](int x, int y) { return pA[x] < pA[y]; });
  if (!(n <= 2 && Norm(Sub(a[3], b[3]), 0) <= tol)) {
    double doneA = 0, doneB = 0;
    for (int i = 0; i < n; ++i) {
      const double p0 = pA[crossing[i]], q0 = pB[crossing[i]];
      const double p = (p0 - doneA) / (1 - doneA), q = (q0 - doneB) / (1 - doneB);
      // The common start, and crossings behind the stretch already passed.
      if (!(p > 0 && p < 1 && q > 0 && q < 1)) continue;
      BezierCurveImpl A1, B1;
      A.SubDivide(p, true, A1);
      B.SubDivide(q, true, B1);
      const WKSPoint m = Mul(0.5, Add(A1.m_controlPoints[3], B1.m_controlPoints[3]));
      PutEnd(A1, 3, m);
      PutEnd(B1, 3, m);
      // Past the depth cap the stretch is ordered by its ends and its pieces, without
      // looking for crossings once more.
      bool inner = false;
      const int order = depth < RecursionDepthLimit() ? A1.CompareYMonotonicSegments(B1, inner, depth + 1)
                                                    : CompareByEnds(A1, B1);
      if (order != 0) return order;
      noOrder = true;
      A.SubDivide(p, false);
      B.SubDivide(q, false);
      PutEnd(A, 0, m);
      PutEnd(B, 0, m);
      doneA = p0;
      doneB = q0;
    }
  }
  return CompareByEnds(A, B);
}

int BezierCurveImpl::CompareByEnds(const BezierCurveImpl& A, const BezierCurveImpl& B) {
  const double tol = XYTolerance();
  const WKSPoint& a3 = A.m_controlPoints[3];
  const WKSPoint& b3 = B.m_controlPoints[3];
  const double e = Norm(Sub(a3, b3), 2);
  double dA = 0, dB = 0;
  const int rA = A.ProjectToInnerYMonotonic(b3, &dA, nullptr);
  const int rB = B.ProjectToInnerYMonotonic(a3, &dB, nullptr);
  int r = rA;
  double d = dA == DBL_MAX ? e : dA;
  if (dA > dB) {
    r = -rB;
    d = dB;
  }
  if (d > tol) return r;
  // An end lies on the other curve: the inflection-free pieces tell.
  BezierCurveImpl piecesA[3], piecesB[3];
  double boundsA[4], boundsB[4];
  const int na = A.InflectionFreeSubCurves(piecesA, boundsA), nb = B.InflectionFreeSubCurves(piecesB, boundsB);
  for (int i = 0; i < na; ++i)
    for (int j = 0; j < nb; ++j)
      if (const int order = piecesA[i].CompareSimpleYMonotonicSegments(piecesB[j])) return order;
  return 0;
}

int BezierCurveImpl::CompareYMonotonicSegments(WKSPoint a, WKSPoint b, bool* noOrder) const {
  bool local = false;
  bool& flag = noOrder ? *noOrder : local;
  flag = false;
  const double tol = XYTolerance();
  const WKSPoint dir = Sub(b, a);
  const WKSPoint origin = m_controlPoints[0];
  BezierCurveImpl C(*this, origin);
  const WKSPoint* P = C.m_controlPoints;
  a = Sub(a, origin);
  b = Sub(b, origin);
  if (!Same(a, P[0])) {
    double d2 = 0;
    Vector2D::QueryPointAndDistance(0, P[0], a, b, true, nullptr, &d2, nullptr, nullptr);
    if (std::sqrt(d2) <= tol) {
      a = P[0];
    } else {
      const double u = C.QueryPointAndDistance(0, a, true, nullptr, &d2, nullptr, nullptr);
      if (u > 0) C.SubDivide(u, false);
      PutEnd(C, 0, a);
    }
  }
  double u[2];
  const LONG n = C.UOfDirection(0, dir, u, false);
  for (LONG i = 0; i < n; ++i) {
    if (u[i] == 0) continue;
    const WKSPoint q = C.QueryPointAtU(u[i]);
    double d2 = 0, along = 0;
    bool right = false;
    Vector2D::QueryPointAndDistance(0, q, a, b, true, nullptr, &d2, &along, &right);
    if (!(along > 0 && along < 1)) continue;
    if (std::sqrt(d2) > tol) return right ? -1 : 1;
    WKSPoint points[c_LineIntersectionRoom];
    if (IntersectCount(C.Intersection(0, a, b, 0, points, nullptr, nullptr, false)) > 1) flag = true;
  }
  const double e = Norm(Sub(b, P[3]), 2);
  if (e <= tol) return 0;
  double d2 = 0, along = 0;
  bool right = false;
  Vector2D::QueryPointAndDistance(0, P[3], a, b, true, nullptr, &d2, &along, &right);
  const bool beside = along > 0 && along < 1;
  if (beside && std::sqrt(d2) <= tol) return 0;
  const double v = beside ? std::sqrt(d2) : e;
  const int s = right ? -1 : 1;
  double dP = 0;
  const int rP = C.ProjectToInnerYMonotonic(b, &dP, nullptr);
  if (dP <= tol) return 0;
  return dP < v ? rP : s;
}

}  // namespace KOVA
